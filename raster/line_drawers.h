// One-pixel lines written straight into bitmap memory: a 16.16 digital
// differential analyser that sets one pixel per column (x-major) or per row
// (y-major) and leaves out the end with the larger major coordinate.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "raster/pixel_format.h"

// Declares one-pixel line drawers in two layers, both templates over the pixel format. The lower
// layer takes a RasterSurface and a 32-bit pattern that is ready to write; the upper one takes a
// port and a Colour. Within a layer the variants differ in how the ends are given and in what
// limits the line: a rectangle, a polygon set or neither. The extern template lists keep files
// that include this header from instantiating the bodies, so the program needs one explicit
// instantiation of each listed function. The constants at the end give those instantiations plain
// names.
class O_PolySet;

// The cores, on a surface and with the line's fill pattern P already matched.
// Pixels that fall outside the bitmap are dropped.
template <PixelFormat F>
void DrawLineFixedOn(const RasterSurface& s, Fixed x0, Fixed y0, Fixed x1, Fixed y1, uint32_t pattern);
// The ends are whole pixels and the limit is a rectangle argument, so this core does not depend on
// any port's clip field.
template <PixelFormat F>
void DrawLineClippedOn(const RasterSurface& s, const Rect& clip, int16_t x0, int16_t y0,
                       int16_t x1, int16_t y1, uint32_t pattern);
// The limit is passed by pointer, and the forward declaration of O_PolySet is enough for that;
// code that looks inside the set needs the full type.
template <PixelFormat F>
void DrawLineInWindowOn(const RasterSurface& s, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                        uint32_t pattern, const O_PolySet* window);

// The parameter lists must repeat the template declarations exactly, because an instantiation that
// matches no template does not compile. Change both together.
#define ZS_LINE_EXTERN(F)                                                                       \
    extern template void DrawLineFixedOn<F>(const RasterSurface&, Fixed, Fixed, Fixed, Fixed,   \
                                            uint32_t);                                          \
    extern template void DrawLineClippedOn<F>(const RasterSurface&, const Rect&, int16_t,       \
                                              int16_t, int16_t, int16_t, uint32_t);             \
    extern template void DrawLineInWindowOn<F>(const RasterSurface&, int16_t, int16_t, int16_t, \
                                               int16_t, uint32_t, const O_PolySet*);
// A format missing from this list would still compile, but it would be instantiated implicitly and
// need the template body in sight. A new format therefore gets a line here and in the port list
// below.
ZS_LINE_EXTERN(PixelFormat::Packed4)
ZS_LINE_EXTERN(PixelFormat::Planar4)
ZS_LINE_EXTERN(PixelFormat::Bits8)
ZS_LINE_EXTERN(PixelFormat::Bits16)
ZS_LINE_EXTERN(PixelFormat::Bits24)
ZS_LINE_EXTERN(PixelFormat::Bits32)
#undef ZS_LINE_EXTERN

// ---- The line drawers on a port ----------------------------------------------
// Drawn in the colour's dither pattern on the target, through its own rows.

class O_Offscreen;

using LineClippedFn = void (*)(O_Offscreen* target, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                               const Colour& colour);
using LineInWindowFn = void (*)(O_Offscreen* target, int16_t x0, int16_t y0, int16_t x1,
                                int16_t y1, const Colour& colour, const O_PolySet* window);
using LineFixedFn = void (*)(O_Offscreen* target, Fixed x0, Fixed y0, Fixed x1, Fixed y1,
                             const Colour& colour);

// Takes no rectangle, unlike DrawLineClippedOn, so a caller cannot pass a limit of its own through
// this signature.
template <PixelFormat F>
void DrawLineClipped(O_Offscreen* target, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                     const Colour& colour);
// Takes a Colour where the core takes a pattern, so callers need not match colours first.
template <PixelFormat F>
void DrawLineInWindow(O_Offscreen* target, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                      const Colour& colour, const O_PolySet* window);
// The ends are 16.16 values: pixel 10 is 10 * 65536 = 655360, and half a pixel is 32768.
template <PixelFormat F>
void DrawLineFixed(O_Offscreen* target, Fixed x0, Fixed y0, Fixed x1, Fixed y1, const Colour& colour);

// Kept apart from the first macro because O_Offscreen and Colour appear in these signatures. It is
// undefined after use, so the name does not leak into files that include this header.
#define ZS_PORT_LINE_EXTERN(F)                                                                   \
    extern template void DrawLineClipped<F>(O_Offscreen*, int16_t, int16_t, int16_t, int16_t,    \
                                            const Colour&);                                      \
    extern template void DrawLineInWindow<F>(O_Offscreen*, int16_t, int16_t, int16_t, int16_t,   \
                                             const Colour&, const O_PolySet*);                   \
    extern template void DrawLineFixed<F>(O_Offscreen*, Fixed, Fixed, Fixed, Fixed, const Colour&);
ZS_PORT_LINE_EXTERN(PixelFormat::Packed4)
ZS_PORT_LINE_EXTERN(PixelFormat::Planar4)
ZS_PORT_LINE_EXTERN(PixelFormat::Bits8)
ZS_PORT_LINE_EXTERN(PixelFormat::Bits16)
ZS_PORT_LINE_EXTERN(PixelFormat::Bits24)
ZS_PORT_LINE_EXTERN(PixelFormat::Bits32)
#undef ZS_PORT_LINE_EXTERN

inline constexpr LineClippedFn DrawLineClippedPacked4 = &DrawLineClipped<PixelFormat::Packed4>;
// These are inline so that many files can include the header without duplicate definitions, and
// constexpr so that they can fill constant tables. The pointer type makes the compiler check the
// signature.
inline constexpr LineClippedFn DrawLineClippedPlanar4 = &DrawLineClipped<PixelFormat::Planar4>;
inline constexpr LineClippedFn DrawLineClipped8 = &DrawLineClipped<PixelFormat::Bits8>;
inline constexpr LineClippedFn DrawLineClipped16 = &DrawLineClipped<PixelFormat::Bits16>;
inline constexpr LineClippedFn DrawLineClipped24 = &DrawLineClipped<PixelFormat::Bits24>;
inline constexpr LineClippedFn DrawLineClipped32 = &DrawLineClipped<PixelFormat::Bits32>;
// LineInWindowFn has one more parameter than LineClippedFn, so the two families cannot share one
// table of pointers.
inline constexpr LineInWindowFn DrawLineInWindowPacked4 = &DrawLineInWindow<PixelFormat::Packed4>;
inline constexpr LineInWindowFn DrawLineInWindowPlanar4 = &DrawLineInWindow<PixelFormat::Planar4>;
inline constexpr LineInWindowFn DrawLineInWindow8 = &DrawLineInWindow<PixelFormat::Bits8>;
inline constexpr LineInWindowFn DrawLineInWindow16 = &DrawLineInWindow<PixelFormat::Bits16>;
inline constexpr LineInWindowFn DrawLineInWindow24 = &DrawLineInWindow<PixelFormat::Bits24>;
inline constexpr LineInWindowFn DrawLineInWindow32 = &DrawLineInWindow<PixelFormat::Bits32>;
// Fixed-point ends give this family its own pointer type; whole-pixel coordinates must be
// converted before a call.
inline constexpr LineFixedFn DrawLineFixedPacked4 = &DrawLineFixed<PixelFormat::Packed4>;
inline constexpr LineFixedFn DrawLineFixedPlanar4 = &DrawLineFixed<PixelFormat::Planar4>;
inline constexpr LineFixedFn DrawLineFixed8 = &DrawLineFixed<PixelFormat::Bits8>;
inline constexpr LineFixedFn DrawLineFixed16 = &DrawLineFixed<PixelFormat::Bits16>;
inline constexpr LineFixedFn DrawLineFixed24 = &DrawLineFixed<PixelFormat::Bits24>;
inline constexpr LineFixedFn DrawLineFixed32 = &DrawLineFixed<PixelFormat::Bits32>;
