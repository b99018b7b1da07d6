// One-pixel lines written straight into bitmap memory: a 16.16 digital
// differential analyser that sets one pixel per column (x-major) or per row
// (y-major) and leaves out the end with the larger major coordinate.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "raster/pixel_format.h"

class O_PolySet;

// The cores, on a surface and with the line's fill pattern P already matched.
// Pixels that fall outside the bitmap are dropped.
template <PixelFormat F>
void DrawLineFixedOn(const RasterSurface& s, Fixed x0, Fixed y0, Fixed x1, Fixed y1, uint32_t pattern);
template <PixelFormat F>
void DrawLineClippedOn(const RasterSurface& s, const Rect& clip, int16_t x0, int16_t y0,
                       int16_t x1, int16_t y1, uint32_t pattern);
template <PixelFormat F>
void DrawLineInWindowOn(const RasterSurface& s, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                        uint32_t pattern, const O_PolySet* window);

#define ZS_LINE_EXTERN(F)                                                                       \
    extern template void DrawLineFixedOn<F>(const RasterSurface&, Fixed, Fixed, Fixed, Fixed,   \
                                            uint32_t);                                          \
    extern template void DrawLineClippedOn<F>(const RasterSurface&, const Rect&, int16_t,       \
                                              int16_t, int16_t, int16_t, uint32_t);             \
    extern template void DrawLineInWindowOn<F>(const RasterSurface&, int16_t, int16_t, int16_t, \
                                               int16_t, uint32_t, const O_PolySet*);
ZS_LINE_EXTERN(PixelFormat::Packed4)
ZS_LINE_EXTERN(PixelFormat::Planar4)
ZS_LINE_EXTERN(PixelFormat::Bits8)
ZS_LINE_EXTERN(PixelFormat::Bits16)
ZS_LINE_EXTERN(PixelFormat::Bits24)
ZS_LINE_EXTERN(PixelFormat::Bits32)
#undef ZS_LINE_EXTERN
