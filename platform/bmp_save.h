// Saving bitmaps and the screen as BMP files, for tests and for looking.
#pragma once

#include "platform/gdi_internal.h"

#include <cstdint>
#include <vector>

namespace gdi {
// A 24-bit bottom-up BMP file of the bitmap's colours.
std::vector<uint8_t> EncodeBmp(const BitmapObj& bitmap);
}  // namespace gdi

bool SaveBitmapBmp(HBITMAP bitmap, const char* path);
bool SaveScreenBmp(const char* path);
