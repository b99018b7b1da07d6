/*
 * Draws one-pixel lines straight into surface memory for each pixel format. The port functions
 * check the format and fetch surface, clip and dither pattern; the clipped and window variants cut
 * the segment first, and all end in DrawLineFixedOn. That steps along the longer axis, sampling at
 * pixel centres, and gives each pixel to LinePen, which checks the surface bounds and stores the
 * value.
 */
#include <algorithm>
#include <climits>
#include <utility>

#include "core/fixed.h"
#include "raster/line_drawers.h"
#include "raster/poly_set.h"

namespace {

// 2.5 gives 3 and -2.5 gives -2, so ties always go the same way and segments that share an end
// neither overlap nor leave a gap along their stepping axis.
int64_t RoundHalfUp(int64_t v) { return (v + 0x8000) >> 16; }
// The difference of two Fixed values can need 33 bits; narrowing saturates here instead of
// flipping the sign.
Fixed Clamp32(int64_t v) { return Fixed(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Writes the line's pixels one at a time; 4-bit values alternate by drawing order.
template <PixelFormat F>
struct LinePen {
    const RasterSurface& s;
    uint32_t p;
    int phase = 0;

    void Put(int64_t x, int64_t y) {
        uint8_t* const* rows = s.rows;
        int64_t px = x + s.originX, py = y + s.originY;
        int first = phase;
        // The phase advances before the bounds test, so pixels off the surface still count and the
        // alternation does not shift at the edge.
        phase ^= 1;
        if (px < 0 || py < 0 || px >= s.width || py >= s.height) return;
        uint8_t* row = rows[py];
        if constexpr (F == PixelFormat::Packed4 || F == PixelFormat::Planar4) {
            bool lowByte = (px & 2) == 0;
            if (F == PixelFormat::Planar4) lowByte = !lowByte;
            uint32_t byte = (p >> (lowByte ? 16 : 24)) & 0xFF;
            // A pattern byte of 0xAB gives 0xB on the first pixel drawn and 0xA on the next.
            uint32_t v = first == 0 ? (byte & 0xF) : (byte >> 4);
            if constexpr (F == PixelFormat::Packed4) {
                uint8_t& b = row[px / 2];
                // Even pixels take the high half of the byte; the neighbour's half is kept.
                b = (px & 1) ? uint8_t((b & 0xF0) | v) : uint8_t((b & 0x0F) | (v << 4));
            } else {
                uint8_t bit = uint8_t(0x80u >> (px & 7));
                // Bit k of the value goes to plane k, and the planes of one row lie widthBytes
                // apart.
                for (int k = 0; k < 4; ++k) {
                    uint8_t& b = row[k * s.widthBytes + px / 8];
                    b = ((v >> k) & 1) ? uint8_t(b | bit) : uint8_t(b & ~bit);
                }
            }
        } else if constexpr (F == PixelFormat::Bits8) {
            row[px] = uint8_t(p >> 16);
        } else if constexpr (F == PixelFormat::Bits16) {
            // Even pixels take the low half of the pattern, odd ones the high half.
            uint16_t v = uint16_t((px & 1) ? p >> 16 : p);
            std::memcpy(row + 2 * px, &v, 2);
        } else if constexpr (F == PixelFormat::Bits24) {
            std::memcpy(row + 3 * px, &p, 3);
        } else {
            std::memcpy(row + 4 * px, &p, 4);
        }
    }
};

}  // namespace

template <PixelFormat F>
void DrawLineFixedOn(const RasterSurface& s, Fixed x0, Fixed y0, Fixed x1, Fixed y1, uint32_t pattern) {
    // From here dy is never negative, so the steep branch only has to walk downwards.
    if (y0 > y1) { std::swap(x0, x1); std::swap(y0, y1); }
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    LinePen<F> pen{s, pattern};
    if ((dx < 0 ? -dx : dx) >= dy) {
        int64_t r0 = RoundHalfUp(x0), r1 = RoundHalfUp(x1);
        // The end is exclusive: 0 to 3 draws columns 0, 1, 2, and 3 to 0 draws 2, 1, 0. A zero
        // count returns before the division, so dx is not zero there.
        int64_t count = dx >= 0 ? r1 - r0 : r0 - r1;
        if (count <= 0) return;
        int64_t col = dx >= 0 ? r0 : r0 - 1, step = dx >= 0 ? 1 : -1;
        int64_t centre = (r0 << 16) + (dx >= 0 ? 0x8000 : -0x8000);
        Fixed slope = FixedDivEntry(Clamp32(dy), Clamp32(dx));
        // Moves y from the true start to the centre of the first column, so a fractional start
        // does not shift the line.
        int64_t y = int64_t(y0) + FixedMulEntry(slope, Clamp32(centre - x0));
        // Going left the slope is negative, yet each step still leads down, so its size alone is
        // added.
        int64_t ystep = slope < 0 ? -int64_t(slope) : slope;
        for (int64_t i = 0; i < count; ++i, col += step, y += ystep) pen.Put(col, y >> 16);
    } else {
        int64_t r0 = RoundHalfUp(y0), r1 = RoundHalfUp(y1);
        int64_t count = r1 - r0;
        if (count <= 0) return;
        Fixed slope = FixedDivEntry(Clamp32(dx), Clamp32(dy));
        int64_t x = int64_t(x0) + FixedMulEntry(slope, Clamp32((r0 << 16) + 0x8000 - y0));
        for (int64_t row = r0; row < r1; ++row, x += slope) pen.Put(x >> 16, row);
    }
}

template <PixelFormat F>
void DrawLineClippedOn(const RasterSurface& s, const Rect& clip, int16_t x0, int16_t y0,
                       int16_t x1, int16_t y1, uint32_t pattern) {
    if (y0 > y1) { std::swap(x0, x1); std::swap(y0, y1); }
    // After the swap one end suffices for each vertical test, while the horizontal tests need both
    // ends on the same side. Right and bottom are exclusive.
    if (y0 >= clip.bottom || y1 < clip.top) return;
    if ((x0 >= clip.right && x1 >= clip.right) || (x0 < clip.left && x1 < clip.left)) return;
    // Every int16_t fits: -32768 * 65536 is exactly INT32_MIN.
    Fixed fx0 = x0 * 65536, fy0 = y0 * 65536, fx1 = x1 * 65536, fy1 = y1 * 65536;
    if (ClipSegmentToRect(clip, &fx0, &fy0, &fx1, &fy1) < 0) return;
    DrawLineFixedOn<F>(s, fx0, fy0, fx1, fy1, pattern);
}

template <PixelFormat F>
void DrawLineInWindowOn(const RasterSurface& s, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                        uint32_t pattern, const O_PolySet* window) {
    // A missing or empty window draws nothing; it does not mean unclipped.
    if (!window || window->empty) return;
    FixedPoint p{x0 * 65536, y0 * 65536}, q{x1 * 65536, y1 * 65536};
    if (window->ClipSegment(&p, &q) < 0) return;
    DrawLineFixedOn<F>(s, p.x, p.y, q.x, q.y, pattern);
}

// The template bodies live in this file, so a new pixel format needs a line in this list and in
// the port list below, or its callers will not link.
#define ZS_LINE_INSTANTIATE(F)                                                                 \
    template void DrawLineFixedOn<F>(const RasterSurface&, Fixed, Fixed, Fixed, Fixed,         \
                                     uint32_t);                                                \
    template void DrawLineClippedOn<F>(const RasterSurface&, const Rect&, int16_t, int16_t,    \
                                       int16_t, int16_t, uint32_t);                            \
    template void DrawLineInWindowOn<F>(const RasterSurface&, int16_t, int16_t, int16_t,       \
                                        int16_t, uint32_t, const O_PolySet*);
ZS_LINE_INSTANTIATE(PixelFormat::Packed4)
ZS_LINE_INSTANTIATE(PixelFormat::Planar4)
ZS_LINE_INSTANTIATE(PixelFormat::Bits8)
ZS_LINE_INSTANTIATE(PixelFormat::Bits16)
ZS_LINE_INSTANTIATE(PixelFormat::Bits24)
ZS_LINE_INSTANTIATE(PixelFormat::Bits32)

// ---- The line drawers on a port ----------------------------------------------

#include "raster/offscreen.h"

template <PixelFormat F>
void DrawLineClipped(O_Offscreen* target, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                     const Colour& colour) {
    // F fixes how Put addresses memory, so a port of another format is left untouched.
    if (!target || !target->HasPixelFormat(F)) return;
    Rect clip;
    target->GetClipRect(&clip);
    DrawLineClippedOn<F>(target->Surface(), clip, x0, y0, x1, y1, target->DitherPattern(colour));
}

template <PixelFormat F>
void DrawLineInWindow(O_Offscreen* target, int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                      const Colour& colour, const O_PolySet* window) {
    if (!target || !target->HasPixelFormat(F)) return;
    DrawLineInWindowOn<F>(target->Surface(), x0, y0, x1, y1, target->DitherPattern(colour), window);
}

template <PixelFormat F>
void DrawLineFixed(O_Offscreen* target, Fixed x0, Fixed y0, Fixed x1, Fixed y1, const Colour& colour) {
    if (!target || !target->HasPixelFormat(F)) return;
    DrawLineFixedOn<F>(target->Surface(), x0, y0, x1, y1, target->DitherPattern(colour));
}

#define ZS_PORT_LINE_INSTANTIATE(F)                                                            \
    template void DrawLineClipped<F>(O_Offscreen*, int16_t, int16_t, int16_t, int16_t,         \
                                     const Colour&);                                           \
    template void DrawLineInWindow<F>(O_Offscreen*, int16_t, int16_t, int16_t, int16_t,        \
                                      const Colour&, const O_PolySet*);                        \
    template void DrawLineFixed<F>(O_Offscreen*, Fixed, Fixed, Fixed, Fixed, const Colour&);
ZS_PORT_LINE_INSTANTIATE(PixelFormat::Packed4)
ZS_PORT_LINE_INSTANTIATE(PixelFormat::Planar4)
ZS_PORT_LINE_INSTANTIATE(PixelFormat::Bits8)
ZS_PORT_LINE_INSTANTIATE(PixelFormat::Bits16)
ZS_PORT_LINE_INSTANTIATE(PixelFormat::Bits24)
ZS_PORT_LINE_INSTANTIATE(PixelFormat::Bits32)
