// The raster work of the media: power-of-two texture pixmaps, thumbnails
// copied into previews, and port image blocks in and out of streams.
#pragma once

#include <cstdint>

#include "core/types.h"

class O_Offscreen;
class O_Pixmap;
class O_Stream;

// Side of a texture bitmap for a source side: the next power of two from 2,
// at most 1024.
int16_t PowerOfTwoSide(int32_t side);

// The scaled copy of the source's rectangle S into a new 8-bit pixmap of
// power-of-two sides, every pixel matched to the application palette:
// 0 with *out set, or -108 (memory, or the low-memory state).
int16_t MakePowerOfTwoPixmap(O_Offscreen* source, const Rect& S, O_Pixmap** out);

// Source copy of `fromRect` of a port into `to` of the preview, scaled.
void CopyToPreview(O_Offscreen* from, const Rect& fromRect, O_Offscreen* preview, const Rect& to);

// The level-0 image as a port image block into the stream: the image code.
int16_t WriteImageBlock(O_Stream* stream, O_Offscreen* image);
// A new, empty 8-bit pixmap for ReadImageBlock; null without memory.
O_Pixmap* NewImagePixmap();
// Reads a port image block into the pixmap: the image code.
int16_t ReadImageBlock(O_Stream* stream, O_Pixmap* image);

O_Offscreen* PixmapPort(O_Pixmap* pixmap);
void DeletePixmap(O_Pixmap* pixmap);
void LockPixmap(O_Pixmap* pixmap);
void UnlockPixmap(O_Pixmap* pixmap);
int32_t PixmapLockCount(O_Pixmap* pixmap);
void PixmapBounds(O_Pixmap* pixmap, Rect* out);
