// Pixels and block transfers: SetPixel, GetPixel, PatBlt, BitBlt, StretchBlt
// with ternary raster operations, between any two formats.
#include "platform/blit.h"
#include "platform/gdi_object.h"
#include "platform/pixel_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gdi {

namespace {

template <PixelFormat F>
void ReadRowOf(const BitmapObj& bm, int y, int x0, int n, uint32_t* out) {
    const uint8_t* row = bm.Row(y);
    for (int i = 0; i < n; ++i) out[i] = Pixels<F>::Get(row, x0 + i, bm.widthBytes);
}

template <PixelFormat F>
void WriteRowOf(BitmapObj& bm, int y, int x0, int x1, const uint32_t* src, uint8_t code,
                const SpanPaint* pattern) {
    using P = Pixels<F>;
    uint8_t* row = bm.Row(y);
    const int wb = bm.widthBytes;
    if (code == 0xCC) {
        for (int x = x0; x < x1; ++x) P::Put(row, x, wb, src[x - x0]);
        return;
    }
    for (int x = x0; x < x1; ++x) {
        uint32_t p = 0;
        if (pattern) {
            if (pattern->kind == SpanPaint::Solid) {
                p = pattern->solid;
            } else if (pattern->kind == SpanPaint::MonoPattern) {
                int r = (y - pattern->orgY) & 7, c = (x - pattern->orgX) & 7;
                p = ((pattern->mono[r] >> (7 - c)) & 1) ? pattern->back : pattern->fore;
            } else {
                p = pattern->colour[((y - pattern->orgY) & 7) * 8 + ((x - pattern->orgX) & 7)];
            }
        }
        P::Put(row, x, wb, ApplyRop3(code, p, src[x - x0], P::Get(row, x, wb)) & P::MASK);
    }
}

}  // namespace

void ReadRow(const BitmapObj& bm, int y, int x0, int n, uint32_t* out) {
    WithFormat(bm.format, [&](auto tag) { ReadRowOf<decltype(tag)::value>(bm, y, x0, n, out); });
}

void WriteRow(BitmapObj& bm, int y, int x0, int x1, const uint32_t* src, uint8_t code,
              const SpanPaint* pattern) {
    WithFormat(bm.format, [&](auto tag) {
        WriteRowOf<decltype(tag)::value>(bm, y, x0, x1, src, code, pattern);
    });
}

uint32_t ApplyRop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    switch (code) {
    case 0x00: return 0;
    case 0x11: return ~(s | d);
    case 0x22: return d & ~s;
    case 0x33: return ~s;
    case 0x44: return s & ~d;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xBB: return ~s | d;
    case 0xC0: return p & s;
    case 0xCC: return s;
    case 0xEE: return s | d;
    case 0xF0: return p;
    case 0xFF: return ~0u;
    default: break;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

int Rop3ToRop2(uint8_t code) {
    int f = 0;
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d) f |= ((code >> ((p << 2) | d)) & 1) << ((p << 1) | d);
    return f + 1;
}

SourceMap MakeSourceMap(const DcObj* src, PixelFormat srcFormat, const DcObj* dst) {
    SourceMap m{};
    m.from = srcFormat;
    m.to = dst->Format();
    if (m.from == m.to) {
        m.kind = SourceMap::Identity;
    } else if (m.from == PixelFormat::Mono1) {
        // Monochrome sources paint 0 bits in the text colour, 1 bits in the back colour.
        m.kind = SourceMap::Table;
        m.table.push_back(ColorToPixel(dst, dst->textColor));
        m.table.push_back(ColorToPixel(dst, dst->bkColor));
    } else if (m.to == PixelFormat::Mono1) {
        // Pixels of the source's back colour become white, all others black.
        m.kind = SourceMap::ToMono;
        m.bkValue = src ? ColorToPixel(src, src->bkColor) : RgbToPixel(m.from, RGB(255, 255, 255));
    } else if (FormatInfo(m.from).indexed) {
        m.kind = SourceMap::Table;
        for (uint32_t v = 0; v <= FormatInfo(m.from).valueMask; ++v)
            m.table.push_back(RgbToPixel(m.to, PixelToRgb(m.from, v)));
    } else {
        m.kind = SourceMap::ViaRgb;
    }
    return m;
}

void SourceMap::Apply(uint32_t* values, int n) const {
    switch (kind) {
    case Identity: return;
    case Table:
        for (int i = 0; i < n; ++i) values[i] = table[values[i] & (table.size() - 1)];
        return;
    case ToMono:
        for (int i = 0; i < n; ++i) values[i] = values[i] == bkValue ? 1u : 0u;
        return;
    case ViaRgb:
        for (int i = 0; i < n; ++i) values[i] = RgbToPixel(to, PixelToRgb(from, values[i]));
        return;
    }
}

bool PatternFor(const DcObj* dc, uint8_t code, SpanPaint* paint, const SpanPaint** out) {
    *out = nullptr;
    if (!RopUsesPattern(code)) return true;
    if (!BrushPaint(dc, dc->brush, paint)) return false;  // a null brush paints nothing
    *out = paint;
    return true;
}

namespace {

// The common source-and-destination operations work on the bytes themselves
// (they are bitwise); they keep the unused byte of 32-bit pixels 0.
template <class Op>
void CombineBytes(uint8_t* d, const uint8_t* s, size_t n, Op op) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, s + i, 8);
        std::memcpy(&b, d + i, 8);
        b = op(a, b);
        std::memcpy(d + i, &b, 8);
    }
    for (; i < n; ++i) d[i] = uint8_t(op(uint64_t(s[i]), uint64_t(d[i])));
}

bool CombineRaw(uint8_t code, uint8_t* d, const uint8_t* s, size_t n) {
    switch (code) {
    case 0x66: CombineBytes(d, s, n, [](uint64_t a, uint64_t b) { return a ^ b; }); return true;
    case 0x88: CombineBytes(d, s, n, [](uint64_t a, uint64_t b) { return a & b; }); return true;
    case 0xEE: CombineBytes(d, s, n, [](uint64_t a, uint64_t b) { return a | b; }); return true;
    case 0x22: CombineBytes(d, s, n, [](uint64_t a, uint64_t b) { return b & ~a; }); return true;
    case 0x44: CombineBytes(d, s, n, [](uint64_t a, uint64_t b) { return a & ~b; }); return true;
    default: return false;
    }
}

bool IsRawOperation(uint8_t code) { return code == 0x66 || code == 0x88 || code == 0xEE || code == 0x22 || code == 0x44; }

// A copy or common combining operation within one format of pixels smaller
// than a byte whose source and destination share their bit offset: whole
// bytes go at once, per plane, and the part-bytes at the ends pixel by pixel.
void BlitAlignedBits(BitmapObj& out, int y, int a, int b, const BitmapObj& src, int sy, int ox, uint8_t code) {
    const int bits = out.bitsPixel, perByte = 8 / bits;
    int a8 = std::min(b, (a + perByte - 1) / perByte * perByte), b8 = std::max(a8, b / perByte * perByte);
    uint32_t edge[8];
    auto endPixels = [&](int x0, int x1) {
        if (x0 >= x1) return;
        ReadRow(src, sy, x0 + ox, x1 - x0, edge);
        WriteRow(out, y, x0, x1, edge, code, nullptr);
    };
    auto middleBytes = [&] {
        for (int p = 0; p < out.planes && a8 < b8; ++p) {
            uint8_t* d = out.Row(y) + p * out.widthBytes + a8 / perByte;
            const uint8_t* s = src.Row(sy) + p * src.widthBytes + (a8 + ox) / perByte;
            if (code == 0xCC) std::memmove(d, s, size_t((b8 - a8) / perByte));
            else CombineRaw(code, d, s, size_t((b8 - a8) / perByte));
        }
    };
    // Within one row of one bitmap the ends must not be written before the
    // bytes that still read them: the leading end last when moving right.
    if (ox < 0) {
        endPixels(b8, b);
        middleBytes();
        endPixels(a, a8);
    } else {
        endPixels(a, a8);
        middleBytes();
        endPixels(b8, b);
    }
}

}  // namespace

void BlitBitmap(DcObj* dst, int x0, int y0, int w, int h, const BitmapObj& src, const DcObj* srcDc,
                int sx, int sy, uint8_t code) {
    BitmapObj& out = *dst->surface;
    SpanPaint paint;
    const SpanPaint* pattern;
    if (!PatternFor(dst, code, &paint, &pattern)) return;
    // Only the part whose source lies inside the source bitmap is copied.
    int ox = sx - x0, oy = sy - y0;
    int x1 = std::min(x0 + w, src.width - ox), y1 = std::min(y0 + h, src.height - oy);
    x0 = std::max(x0, -ox);
    y0 = std::max(y0, -oy);
    if (x0 >= x1 || y0 >= y1) return;
    SourceMap map = MakeSourceMap(srcDc, src.format, dst);
    // Rows run bottom-up when the source lies above on the same bitmap.
    bool up = &src == &out && oy < 0;
    std::vector<uint32_t> row(size_t(x1 - x0));
    int bpp = WholeBytesPerPixel(out.format);
    // Several clip spans of a row copied onto the same row of the same bitmap
    // would read what an earlier span wrote: such rows go through a buffer.
    bool spansMayMeet = &src == &out && oy == 0 && dst->clip;
    bool copy = code == 0xCC && map.kind == SourceMap::Identity && !spansMayMeet;
    bool fast = copy && bpp > 0;
    // Combining operations only run byte-wise from another row or bitmap: on
    // one row they would read bytes they had already combined.
    bool rawBits = map.kind == SourceMap::Identity && IsRawOperation(code) && !(&src == &out && oy == 0);
    bool aligned = (copy || rawBits) && bpp == 0 && (ox * out.bitsPixel) % 8 == 0;
    bool raw = !copy && map.kind == SourceMap::Identity && bpp > 0 && IsRawOperation(code);
    std::vector<uint8_t> bytes(raw ? size_t(x1 - x0) * size_t(bpp) : 0);
    for (int i = 0; i < y1 - y0; ++i) {
        int y = up ? y1 - 1 - i : y0 + i;
        if (fast) {
            ForEachClipSpan(dst, y, x0, x1, [&](int a, int b) {
                std::memmove(out.Row(y) + a * bpp, src.Row(y + oy) + (a + ox) * bpp, size_t(b - a) * size_t(bpp));
            });
            continue;
        }
        if (raw) {
            // The source bytes are taken first: source and destination may overlap.
            std::memcpy(bytes.data(), src.Row(y + oy) + (x0 + ox) * bpp, bytes.size());
            ForEachClipSpan(dst, y, x0, x1, [&](int a, int b) {
                CombineRaw(code, out.Row(y) + a * bpp, bytes.data() + (a - x0) * bpp, size_t(b - a) * size_t(bpp));
            });
            continue;
        }
        if (aligned) {
            ForEachClipSpan(dst, y, x0, x1, [&](int a, int b) { BlitAlignedBits(out, y, a, b, src, y + oy, ox, code); });
            continue;
        }
        ReadRow(src, y + oy, x0 + ox, x1 - x0, row.data());
        map.Apply(row.data(), x1 - x0);
        ForEachClipSpan(dst, y, x0, x1, [&](int a, int b) {
            WriteRow(out, y, a, b, row.data() + (a - x0), code, pattern);
        });
    }
}

namespace {

// Source index of destination index i when n destination pixels show sn
// source pixels: the pixel under the destination pixel's centre.
int MapIndex(int i, int n, int sn) { return int((int64_t(2 * i + 1) * sn) / (2 * int64_t(n))); }

struct Axis {
    int dst0, n;   // destination start and length, surface coordinates
    int src0, sn;  // source start and length
    bool flip;
};

// Puts a destination extent and a source extent in order; negative ones mirror.
Axis MakeAxis(int d, int dn, int s, int sn) {
    Axis a{d, dn, s, sn, false};
    if (a.n < 0) {
        a.dst0 += a.n;
        a.n = -a.n;
        a.flip = !a.flip;
    }
    if (a.sn < 0) {
        a.src0 += a.sn;
        a.sn = -a.sn;
        a.flip = !a.flip;
    }
    return a;
}

// The source range [lo, hi) of destination index i: one pixel, or every
// pixel it covers when shrinking in a combining mode.
void SourceRange(const Axis& a, int i, bool combine, int* lo, int* hi) {
    int k = a.flip ? a.n - 1 - i : i;
    if (combine && a.sn > a.n) {
        *lo = int(int64_t(k) * a.sn / a.n);
        *hi = std::max(*lo + 1, int(int64_t(k + 1) * a.sn / a.n));
    } else {
        *lo = MapIndex(k, a.n, a.sn);
        *hi = *lo + 1;
    }
    *lo += a.src0;
    *hi += a.src0;
}

}  // namespace

void StretchBitmap(DcObj* dst, int x, int y, int w, int h, const BitmapObj& src, const DcObj* srcDc,
                   int sx, int sy, int sw, int sh, uint8_t code) {
    if (&src == dst->surface) {
        // Scaling onto itself reads a copy, so no row is read after it was written.
        BitmapObj* copy = NewBitmap(src.format, src.width, src.height);
        if (!copy) return;
        std::memcpy(copy->bits, src.bits, src.bytes);
        StretchBitmap(dst, x, y, w, h, *copy, srcDc, sx, sy, sw, sh, code);
        DeleteBitmapObj(copy);
        return;
    }
    SpanPaint paint;
    const SpanPaint* pattern;
    if (!PatternFor(dst, code, &paint, &pattern)) return;
    Axis ax = MakeAxis(x, w, sx, sw), ay = MakeAxis(y, h, sy, sh);
    if (ax.n == 0 || ay.n == 0 || ax.sn == 0 || ay.sn == 0) return;
    // Shrinking in the monochrome modes keeps black (AND) or white (OR) pixels.
    int mode = dst->stretchMode;
    bool combine = mode == BLACKONWHITE || mode == WHITEONBLACK;
    SourceMap map = MakeSourceMap(srcDc, src.format, dst);
    BitmapObj& out = *dst->surface;
    const RECT& clip = dst->clipBox;
    int cx0 = std::max(ax.dst0, int(clip.left)), cx1 = std::min(ax.dst0 + ax.n, int(clip.right));
    int cy0 = std::max(ay.dst0, int(clip.top)), cy1 = std::min(ay.dst0 + ay.n, int(clip.bottom));
    if (cx0 >= cx1 || cy0 >= cy1) return;
    std::vector<uint32_t> srcRow(size_t(src.width)), row(size_t(cx1 - cx0));
    std::vector<uint8_t> valid(size_t(cx1 - cx0));
    for (int dy = cy0; dy < cy1; ++dy) {
        int r0, r1;
        SourceRange(ay, dy - ay.dst0, combine, &r0, &r1);
        r0 = std::max(r0, 0);
        r1 = std::min(r1, int(src.height));
        if (r0 >= r1) continue;
        std::fill(valid.begin(), valid.end(), 0);
        for (int r = r0; r < r1; ++r) {
            ReadRow(src, r, 0, src.width, srcRow.data());
            for (int dx = cx0; dx < cx1; ++dx) {
                int c0, c1;
                SourceRange(ax, dx - ax.dst0, combine, &c0, &c1);
                c0 = std::max(c0, 0);
                c1 = std::min(c1, int(src.width));
                size_t k = size_t(dx - cx0);
                for (int c = c0; c < c1; ++c) {
                    uint32_t v = srcRow[size_t(c)];
                    if (!valid[k]) row[k] = v;
                    else row[k] = mode == BLACKONWHITE ? (row[k] & v) : (row[k] | v);
                    valid[k] = 1;
                }
            }
        }
        map.Apply(row.data(), cx1 - cx0);
        // Runs of destination pixels that have a source, through the clip.
        int a = cx0;
        while (a < cx1) {
            while (a < cx1 && !valid[size_t(a - cx0)]) ++a;
            int b = a;
            while (b < cx1 && valid[size_t(b - cx0)]) ++b;
            if (a < b)
                ForEachClipSpan(dst, dy, a, b, [&](int p, int q) {
                    WriteRow(out, dy, p, q, row.data() + (p - cx0), code, pattern);
                });
            a = b;
        }
    }
}

}  // namespace gdi

using namespace gdi;

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0xFFFFFFFFu;
    int sx = dc->SurfaceX(Coord16(x)), sy = dc->SurfaceY(Coord16(y));
    uint32_t v = ColorToPixel(dc, colour);
    bool inside = false;
    ForEachClipSpan(dc, sy, sx, sx + 1, [&](int, int) { inside = true; });
    if (!inside) return 0xFFFFFFFFu;
    WritePixel(*dc->surface, sx, sy, v);
    return PixelToRgb(dc->Format(), v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0xFFFFFFFFu;
    int sx = dc->SurfaceX(Coord16(x)), sy = dc->SurfaceY(Coord16(y));
    bool inside = false;
    ForEachClipSpan(dc, sy, sx, sx + 1, [&](int, int) { inside = true; });
    if (!inside) return 0xFFFFFFFFu;
    return PixelToRgb(dc->Format(), ReadPixel(*dc->surface, sx, sy));
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DcObj* dc = GetDcObj(hdc);
    uint8_t code = RopCode(rop);
    if (!dc || RopUsesSource(code)) return FALSE;
    x = Coord16(x);
    y = Coord16(y);
    w = Coord16(w);
    h = Coord16(h);
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    SpanPaint paint = SolidPaint(0);
    if (RopUsesPattern(code) && !BrushPaint(dc, dc->brush, &paint)) return TRUE;
    paint.clearGaps = false;  // a raster operation combines the whole pattern
    int rop2 = Rop3ToRop2(code);
    int x0 = dc->SurfaceX(x), y0 = dc->SurfaceY(y);
    int top = std::max(y0, int(dc->clipBox.top)), bottom = std::min(y0 + h, int(dc->clipBox.bottom));
    for (int row = top; row < bottom; ++row) FillSpan(dc, row, x0, x0 + w, paint, rop2);
    return TRUE;
}

BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, DWORD rop) {
    uint8_t code = RopCode(rop);
    if (!RopUsesSource(code)) return PatBlt(hdst, x, y, w, h, rop);
    DcObj* dst = GetDcObj(hdst);
    DcObj* src = GetDcObj(hsrc);
    if (!dst || !src) return FALSE;
    w = Coord16(w);
    h = Coord16(h);
    if (w <= 0 || h <= 0) return TRUE;
    BlitBitmap(dst, dst->SurfaceX(Coord16(x)), dst->SurfaceY(Coord16(y)), w, h, *src->surface, src,
               src->SurfaceX(Coord16(sx)), src->SurfaceY(Coord16(sy)), code);
    return TRUE;
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh,
                DWORD rop) {
    uint8_t code = RopCode(rop);
    if (!RopUsesSource(code)) return PatBlt(hdst, x, y, w, h, rop);
    if (w == sw && h == sh && w > 0 && h > 0) return BitBlt(hdst, x, y, w, h, hsrc, sx, sy, rop);
    DcObj* dst = GetDcObj(hdst);
    DcObj* src = GetDcObj(hsrc);
    if (!dst || !src) return FALSE;
    StretchBitmap(dst, dst->SurfaceX(Coord16(x)), dst->SurfaceY(Coord16(y)), Coord16(w), Coord16(h),
                  *src->surface, src, src->SurfaceX(Coord16(sx)), src->SurfaceY(Coord16(sy)),
                  Coord16(sw), Coord16(sh), code);
    return TRUE;
}
