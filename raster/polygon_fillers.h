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

// While set, the fillers hand the spans of a fill without outline or
// screen door (window row y, pixels x0 up to x1, already clipped) to it
// instead of writing them; true when it took the span. The renderer holds
// a frame's spans so and draws them later with FillPatternSpan.
using FlatSpanHoldFn = bool (*)(PixelFormat f, const RasterSurface& s, int64_t y, int64_t x0, int64_t x1,
                                const FillRowPatterns& patterns);
extern FlatSpanHoldFn FlatSpanHold;

// One span of a fill as the fillers write it: row y, pixels x0 up to x1
// (window coordinates of the surface, inside its bitmap).
void FillPatternSpan(PixelFormat f, const RasterSurface& s, int64_t y, int64_t x0, int64_t x1,
                     const FillRowPatterns& patterns);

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

// ---- The fillers on a port ---------------------------------------------------

class O_Array;
class O_Offscreen;

// Flat filler (target, points as an O_Array of Point, fill colour, frame
// colour, flags, door) and window filler (the same with the window before the
// flags). A null colour leaves its part out. The target's own rows are written.
using FlatFillerFn = int16_t (*)(O_Offscreen* target, O_Array* points, const Colour* fill,
                                 const Colour* frame, uint16_t flags, int16_t door);
using WindowFillerFn = int16_t (*)(O_Offscreen* target, O_Array* points, const Colour* fill,
                                   const Colour* frame, const O_PolySet* window, uint16_t flags,
                                   int16_t door);

template <PixelFormat F>
int16_t FillPolygon(O_Offscreen* target, O_Array* points, const Colour* fill, const Colour* frame,
                    uint16_t flags, int16_t door);
template <PixelFormat F>
int16_t FillPolygonInWindow(O_Offscreen* target, O_Array* points, const Colour* fill,
                            const Colour* frame, const O_PolySet* window, uint16_t flags,
                            int16_t door);

#define ZS_PORT_FILLER_EXTERN(F)                                                              \
    extern template int16_t FillPolygon<F>(O_Offscreen*, O_Array*, const Colour*,             \
                                           const Colour*, uint16_t, int16_t);                 \
    extern template int16_t FillPolygonInWindow<F>(O_Offscreen*, O_Array*, const Colour*,     \
                                                   const Colour*, const O_PolySet*, uint16_t, \
                                                   int16_t);
ZS_PORT_FILLER_EXTERN(PixelFormat::Packed4)
ZS_PORT_FILLER_EXTERN(PixelFormat::Planar4)
ZS_PORT_FILLER_EXTERN(PixelFormat::Bits8)
ZS_PORT_FILLER_EXTERN(PixelFormat::Bits16)
ZS_PORT_FILLER_EXTERN(PixelFormat::Bits24)
ZS_PORT_FILLER_EXTERN(PixelFormat::Bits32)
#undef ZS_PORT_FILLER_EXTERN

inline constexpr FlatFillerFn FillPolygonPacked4 = &FillPolygon<PixelFormat::Packed4>;
inline constexpr FlatFillerFn FillPolygonPlanar4 = &FillPolygon<PixelFormat::Planar4>;
inline constexpr FlatFillerFn FillPolygon8 = &FillPolygon<PixelFormat::Bits8>;
inline constexpr FlatFillerFn FillPolygon16 = &FillPolygon<PixelFormat::Bits16>;
inline constexpr FlatFillerFn FillPolygon24 = &FillPolygon<PixelFormat::Bits24>;
inline constexpr FlatFillerFn FillPolygon32 = &FillPolygon<PixelFormat::Bits32>;
inline constexpr WindowFillerFn FillPolygonInWindowPacked4 = &FillPolygonInWindow<PixelFormat::Packed4>;
inline constexpr WindowFillerFn FillPolygonInWindowPlanar4 = &FillPolygonInWindow<PixelFormat::Planar4>;
inline constexpr WindowFillerFn FillPolygonInWindow8 = &FillPolygonInWindow<PixelFormat::Bits8>;
inline constexpr WindowFillerFn FillPolygonInWindow16 = &FillPolygonInWindow<PixelFormat::Bits16>;
inline constexpr WindowFillerFn FillPolygonInWindow24 = &FillPolygonInWindow<PixelFormat::Bits24>;
inline constexpr WindowFillerFn FillPolygonInWindow32 = &FillPolygonInWindow<PixelFormat::Bits32>;

// The current fillers, of the format of the port set up last; fillers that draw
// nothing (result 0) when that port has none.
extern FlatFillerFn FlatPolygonFiller;
extern WindowFillerFn WindowPolygonFiller;
void SelectCurrentFillers(PixelFormat f);
void ClearCurrentFillers();
