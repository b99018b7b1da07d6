// The polygon engine's point conversions into its shared work lists: screen
// points and texture coordinates as the fillers take them. Each answer is the
// shared list itself, valid until the next conversion of the same kind.
#pragma once

#include <cstdint>

class O_Array;

// 16-bit points (Point) copied into the shared screen-point list, in reverse
// order when reverse is non-zero. Null when the list cannot be made or grown.
O_Array* CopyPointsToScratch(const O_Array* points, int16_t reverse);

// 16.16 points (Vec2) copied into the shared texture-coordinate list with y
// replaced by ((height - 1) << 16) - y (texture rows run downwards in the
// bitmap), in reverse order when reverse is non-zero. Null as above.
O_Array* FixedPointsToRaster(const O_Array* points, int16_t height, int16_t reverse);

// Frees both shared lists (at graphics shutdown); they are made again on use.
void FreePointConversionLists();
