// The span writer: every shape, brush fill and glyph ends up here, painting
// runs of one row in any pixel format through a binary raster operation.
#include "platform/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {

template <PixelFormat F>
uint32_t PaintAt(const SpanPaint& p, int x, int y) {
    switch (p.kind) {
    case SpanPaint::Solid: return p.solid;
    case SpanPaint::MonoPattern: {
        int row = (y - p.orgY) & 7, col = (x - p.orgX) & 7;
        return ((p.mono[row] >> (7 - col)) & 1) ? p.back : p.fore;
    }
    case SpanPaint::ColourPattern: return p.colour[((y - p.orgY) & 7) * 8 + ((x - p.orgX) & 7)];
    }
    return 0;
}

// Copies of whole-byte pixels, the common case of every fill: one period of
// the paint (8 pixels, a pattern row; any pixels of a solid colour) is built
// once and repeated along the row.
template <PixelFormat F>
void FillCopy(uint8_t* row, int y, int x0, int x1, const SpanPaint& paint) {
    constexpr int bpp = WholeBytesPerPixel(F);
    static_assert(bpp > 0);
    if (bpp == 1 && paint.kind == SpanPaint::Solid) {
        std::memset(row + x0, int(paint.solid & 0xFF), size_t(x1 - x0));
        return;
    }
    uint8_t unit[8 * bpp];
    for (int i = 0; i < 8; ++i) Pixels<F>::Put(unit, i, 0, PaintAt<F>(paint, x0 + i, y));
    uint8_t* p = row + size_t(bpp) * size_t(x0);
    size_t n = size_t(bpp) * size_t(x1 - x0);
    for (; n >= sizeof unit; n -= sizeof unit, p += sizeof unit) std::memcpy(p, unit, sizeof unit);
    std::memcpy(p, unit, n);
}

// The other raster operations on whole-byte pixels: they work bit by bit, so
// one period of 8 pixels of paint goes through them 4 bytes at a time, with a
// mask that keeps the unused byte of 32-bit pixels 0.
template <PixelFormat F>
void FillCombine(uint8_t* row, int y, int x0, int x1, const SpanPaint& paint, int rop2) {
    constexpr int bpp = WholeBytesPerPixel(F);
    static_assert(bpp > 0);
    constexpr size_t period = 8 * bpp;  // a multiple of 4 bytes
    uint8_t unit[period], keep[period];
    for (int i = 0; i < 8; ++i) {
        Pixels<F>::Put(unit, i, 0, PaintAt<F>(paint, x0 + i, y));
        Pixels<F>::Put(keep, i, 0, Pixels<F>::MASK);
    }
    uint8_t* p = row + size_t(bpp) * size_t(x0);
    const size_t n = size_t(bpp) * size_t(x1 - x0);
    size_t i = 0;
    for (size_t k = 0; i + 4 <= n; i += 4, k = k + 4 == period ? 0 : k + 4) {
        uint32_t s, m, d;
        std::memcpy(&s, unit + k, 4);
        std::memcpy(&m, keep + k, 4);
        std::memcpy(&d, p + i, 4);
        d = ApplyRop2(rop2, s, d, m);
        std::memcpy(p + i, &d, 4);
    }
    for (; i < n; ++i) p[i] = uint8_t(ApplyRop2(rop2, unit[i % period], p[i], keep[i % period]));
}

// Pixels smaller than a byte (mono, both 4-bit layouts): the part-bytes at the
// ends pixel by pixel, the whole bytes between them a byte at a time on every
// plane. The raster operations work bit by bit, so a byte of pixel bits goes
// through one as a single value. An 8-pixel pattern row is 1 byte per plane
// (1-bit pixels) or 4 bytes (packed 4-bit): the paint of the middle is worked
// out once per period and repeated along the row.
template <PixelFormat F>
void FillSubByteSpan(uint8_t* row, int y, int x0, int x1, int wb, const SpanPaint& paint, int rop2) {
    using P = Pixels<F>;
    constexpr int bits = F == PixelFormat::Packed4 ? 4 : 1;
    constexpr int planes = F == PixelFormat::Planar4 ? 4 : 1;
    constexpr int perByte = 8 / bits;
    constexpr int period = 8 / perByte;
    const bool solidCopy = paint.kind == SpanPaint::Solid && rop2 == R2_COPYPEN;
    auto ends = [&](int from, int to) {
        if (solidCopy) {
            for (int x = from; x < to; ++x) P::Put(row, x, wb, paint.solid);
            return;
        }
        for (int x = from; x < to; ++x) {
            uint32_t d = rop2 == R2_COPYPEN ? 0 : P::Get(row, x, wb);
            P::Put(row, x, wb, ApplyRop2(rop2, PaintAt<F>(paint, x, y), d, P::MASK));
        }
    };
    const int a = std::min(x1, (x0 + perByte - 1) / perByte * perByte);
    const int b = std::max(a, x1 / perByte * perByte);
    ends(x0, a);
    const int first = a / perByte, last = b / perByte;
    auto planeBits = [](uint32_t v, int p) { return planes == 4 ? (v >> p) & 1 : v & P::MASK; };
    if (solidCopy) {
        for (int p = 0; p < planes && first < last; ++p)
            std::memset(row + size_t(p) * size_t(wb) + first, int(planeBits(paint.solid, p) * (bits == 4 ? 0x11 : 0xFF)),
                        size_t(last - first));
    } else if (first < last) {
        uint8_t src[planes][period] = {};
        if (paint.kind == SpanPaint::Solid) {
            for (int p = 0; p < planes; ++p)
                std::memset(src[p], int(planeBits(paint.solid, p) * (bits == 4 ? 0x11 : 0xFF)), period);
        } else {
            for (int i = 0; i < period; ++i)
                for (int j = 0; j < perByte; ++j) {
                    uint32_t v = PaintAt<F>(paint, (first + i) * perByte + j, y);
                    for (int p = 0; p < planes; ++p)
                        src[p][i] = uint8_t(src[p][i] | (planeBits(v, p) << (8 - bits * (j + 1))));
                }
        }
        for (int p = 0; p < planes; ++p) {
            uint8_t* q = row + size_t(p) * size_t(wb);
            bool uniform = true;
            for (int i = 1; i < period; ++i) uniform = uniform && src[p][i] == src[p][0];
            if (rop2 == R2_COPYPEN && uniform) {
                std::memset(q + first, src[p][0], size_t(last - first));
                continue;
            }
            for (int bi = first, k = 0; bi < last; ++bi, k = k + 1 == period ? 0 : k + 1)
                q[bi] = uint8_t(ApplyRop2(rop2, src[p][k], q[bi], 0xFF));
        }
    }
    ends(b, x1);
}

template <PixelFormat F>
void FillSpanOf(BitmapObj& bm, int y, int x0, int x1, const SpanPaint& paint, int rop2) {
    uint8_t* row = bm.Row(y);
    const int wb = bm.widthBytes;
    if (rop2 == R2_NOP) return;
    if constexpr (WholeBytesPerPixel(F) == 0) {
        FillSubByteSpan<F>(row, y, x0, x1, wb, paint, rop2);
    } else {
        if (rop2 == R2_COPYPEN) return FillCopy<F>(row, y, x0, x1, paint);
        FillCombine<F>(row, y, x0, x1, paint, rop2);
    }
}

template <PixelFormat F>
void MaskRow(BitmapObj& bm, int y, int x0, int x1, int maskX, const uint8_t* bits, uint32_t ink,
             uint32_t paper, bool opaque) {
    using P = Pixels<F>;
    uint8_t* row = bm.Row(y);
    for (int x = x0; x < x1; ++x) {
        int m = x - maskX;
        bool set = (bits[m >> 3] >> (7 - (m & 7))) & 1;
        if (set) P::Put(row, x, bm.widthBytes, ink);
        else if (opaque) P::Put(row, x, bm.widthBytes, paper);
    }
}

}  // namespace

void FillSpanRaw(BitmapObj& bm, int y, int x0, int x1, const SpanPaint& paint, int rop2) {
    if (x0 >= x1) return;
    WithFormat(bm.format, [&](auto tag) { FillSpanOf<decltype(tag)::value>(bm, y, x0, x1, paint, rop2); });
}

void FillSpan(DcObj* dc, int y, int x0, int x1, const SpanPaint& paint, int rop2) {
    if (paint.kind == SpanPaint::MonoPattern && paint.clearGaps) {
        // Only the pattern's 0 bits are painted, as runs of their colour.
        const SpanPaint ink = SolidPaint(paint.fore);
        const uint8_t bits = paint.mono[(y - paint.orgY) & 7];
        auto inkAt = [&](int x) { return ((bits >> (7 - ((x - paint.orgX) & 7))) & 1) == 0; };
        for (int x = x0; x < x1;) {
            if (!inkAt(x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < x1 && inkAt(x)) ++x;
            FillSpan(dc, y, start, x, ink, rop2);
        }
        return;
    }
    BitmapObj& bm = *dc->surface;
    WithFormat(bm.format, [&](auto tag) {
        ForEachClipSpan(dc, y, x0, x1, [&](int a, int b) {
            FillSpanOf<decltype(tag)::value>(bm, y, a, b, paint, rop2);
        });
    });
}

void DrawMonoMask(DcObj* dc, int x, int y, const uint8_t* bits, int stride, int width, int height,
                  uint32_t ink, uint32_t paper, bool opaque) {
    if (!bits || width <= 0 || height <= 0) return;
    BitmapObj& bm = *dc->surface;
    WithFormat(bm.format, [&](auto tag) {
        for (int r = 0; r < height; ++r) {
            const uint8_t* rowBits = bits + size_t(r) * size_t(stride);
            ForEachClipSpan(dc, y + r, x, x + width, [&](int a, int b) {
                MaskRow<decltype(tag)::value>(bm, y + r, a, b, x, rowBits, ink, paper, opaque);
            });
        }
    });
}

}  // namespace gdi
