// Polygon fillers: one colour, solid or 2 x 2 dithered, filled completely or
// screen-door, clipped to the port (flat fillers) or to a convex window of the
// renderer (window fillers), outlined with the line drawers.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "raster/fill_spans.h"
#include "raster/pixel_format.h"

class O_PolySet;

enum : uint16_t {
    FILL_OUTLINE = 0x04,
    FILL_POLYGON = 0x08,
    FILL_DITHERED = 0x10,
};

// Row patterns of the fill from the port's fill pattern P.
FillRowPatterns FillRowPatternsFor(PixelFormat f, uint32_t pattern);

// The cores, on a surface, with the fill and frame patterns already matched
// (null leaves that part out). The result: 1 when the filler drew or tried to
// draw, 0 when it drew nothing. Every span is clipped to clip and the bitmap.
template <PixelFormat F>
int16_t FillPolygonOn(const RasterSurface& s, const Rect& clip, const Point* points, int n,
                      const uint32_t* fillPattern, const uint32_t* framePattern, uint16_t flags,
                      int16_t door);
template <PixelFormat F>
int16_t FillPolygonInWindowOn(const RasterSurface& s, const Rect& clip, const Point* points, int n,
                              const uint32_t* fillPattern, const uint32_t* framePattern,
                              const O_PolySet* window, uint16_t flags, int16_t door);

#define ZS_FILLER_EXTERN(F)                                                                   \
    extern template int16_t FillPolygonOn<F>(const RasterSurface&, const Rect&, const Point*, \
                                             int, const uint32_t*, const uint32_t*, uint16_t, \
                                             int16_t);                                        \
    extern template int16_t FillPolygonInWindowOn<F>(const RasterSurface&, const Rect&,       \
                                                     const Point*, int, const uint32_t*,      \
                                                     const uint32_t*, const O_PolySet*,       \
                                                     uint16_t, int16_t);
ZS_FILLER_EXTERN(PixelFormat::Packed4)
ZS_FILLER_EXTERN(PixelFormat::Planar4)
ZS_FILLER_EXTERN(PixelFormat::Bits8)
ZS_FILLER_EXTERN(PixelFormat::Bits16)
ZS_FILLER_EXTERN(PixelFormat::Bits24)
ZS_FILLER_EXTERN(PixelFormat::Bits32)
#undef ZS_FILLER_EXTERN
