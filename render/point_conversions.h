// The polygon engine's point conversions into its shared work lists: screen
// points, depth records and texture coordinates as the fillers take them. Each
// answer is the shared list itself, valid until the next conversion of the
// same kind: a caller that keeps one copies it first.
//
// Projected points are view points (16 bit, view centre 0, y up); screen
// points are window points of the drawing pane: x + centre x, centre y - y,
// held to 16 bits. Repeated consecutive points (compared before the centre is
// applied) and a closing repeat are dropped, with their depth records and
// coordinates. forward 0 takes the input in reverse order.
#pragma once

#include <cstdint>

#include "core/types.h"

class O_Array;

// The view centre of the current drawing pane (O_Pane's centre while its
// drawing scope is open); start-up installs the source that reads it, and
// without one (no drawing pane) the centre is (0, 0).
using ViewCentreSource = Point (*)();
ViewCentreSource InstallViewCentreSource(ViewCentreSource source);
Point CurrentViewCentre();

// Points (O_Array of Point) to screen points. Null when the list cannot grow.
O_Array* PointsToScreen(const O_Array* points, int16_t forward);
// The same for 16-bit vertex indices into packed projected points (uint32_t,
// x in the low half, y in the high half).
O_Array* IndexedPointsToScreen(const O_Array* projected, const O_Array* indices, int16_t forward);
// Three parallel lists: points to screen points, their depth records (any
// record size, copied whole) and texture coordinates (Vec2) with each v
// becoming ((textureHeight - 1) << 16) - v. Answers the screen points.
O_Array* TexturedPointsToScreen(const O_Array* points, const O_Array* depths, const O_Array* coords,
                                int16_t textureHeight, int16_t forward, O_Array** outDepths,
                                O_Array** outCoords);
// The vertex-index form for one side of a textured face: projected points and
// depth records are taken by vertex index, coordinates by position in the side.
void ProjectFaceVertices(const O_Array* projected, const O_Array* depths, const O_Array* coords,
                         const O_Array* indices, int16_t textureHeight, int16_t forward,
                         O_Array** outPoints, O_Array** outDepths, O_Array** outCoords);

// 16-bit points (Point) copied into the shared screen-point list, in reverse
// order when reverse is non-zero. Null when the list cannot be made or grown.
O_Array* CopyPointsToScratch(const O_Array* points, int16_t reverse);

// 16.16 points (Vec2) copied into the shared texture-coordinate list with y
// replaced by ((height - 1) << 16) - y (texture rows run downwards in the
// bitmap), in reverse order when reverse is non-zero. Null as above.
O_Array* FixedPointsToRaster(const O_Array* points, int16_t height, int16_t reverse);

// Makes the shared lists (0, or -4); FreePointConversionLists frees them (they
// are made again on use).
int16_t PointConversionStartup();
void FreePointConversionLists();
