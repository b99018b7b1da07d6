// Text output: TextOut, ExtTextOut, extents and alignment.
//
// A line is painted by building one monochrome mask of its glyphs (with any
// drawn bold, slant, underline and strike-out), cut to the clip, and handing
// it to the span writer in the text colour; the background cell goes first
// in the back colour when the mode or ETO_OPAQUE asks for it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text_paint.h"

namespace gdi {
namespace {

// A half-open pixel rectangle: right and bottom lie just outside. Cutting boxes that do not meet
// gives inverted edges, which Empty also catches.
struct Box {
    int left, top, right, bottom;
    bool Empty() const { return right <= left || bottom <= top; }
    Box Cut(const RECT& r) const {
        return {std::max(left, int(r.left)), std::max(top, int(r.top)), std::min(right, int(r.right)),
                std::min(bottom, int(r.bottom))};
    }
};

// A one-bit mask over a surface box.
struct Mask {
    Box box;
    int stride;
    std::vector<uint8_t> bits;

    // The box must not be empty, since its size gives the length of bits. Rows are padded to whole
    // bytes: 10 pixels take 2 bytes.
    explicit Mask(const Box& b)
        : box(b), stride((b.right - b.left + 7) / 8), bits(size_t(stride) * (b.bottom - b.top), 0) {}
    // Pixels outside the box are dropped, so callers may draw glyphs and rules without clipping.
    // The leftmost pixel is the high bit: column 10 of the box is bit 0x20 of byte 1.
    void Set(int x, int y) {
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return;
        x -= box.left;
        bits[size_t(y - box.top) * stride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
};

// A dx entry replaces the font's own advance, but the extra spacing is added in both cases.
int Advance(const RealFont& font, const TextLine& line, int i) {
    int a = line.dx ? line.dx[i] : font.Advance(line.text[i]);
    return a + line.extra;
}

void FillBox(DcObj* dc, const Box& b, uint32_t value) {
    SpanPaint paint = SolidPaint(value);
    for (int y = b.top; y < b.bottom; ++y) FillSpan(dc, y, b.left, b.right, paint, R2_COPYPEN);
}

// Sets the ink of the line in the mask, with left and top as the uncut origin of the text, so
// clipping changes what is kept and not where glyphs fall.
void MaskGlyphs(Mask& m, const RealFont& font, int left, int top, const TextLine& line) {
    const BitmapFont& f = *font.font;
    const int h = f.pixHeight;
    int x = left;
    for (int i = 0; i < line.count && x < m.box.right; ++i) {
        const BitmapGlyph& g = f.Glyph(line.text[i]);
        int advance = Advance(font, line, i);
        // A glyph wholly left of the mask is skipped, with room allowed for slant and the bold
        // pixel; the pen still moves past it.
        if (x + g.width + 1 + font.Overhang() > m.box.left) {
            for (int y = 0; y < h; ++y) {
                // Rows shift right by one pixel for every two above the bottom: in a 16-row font
                // the top row moves 7 and the bottom row 0.
                int slant = font.italic ? (h - 1 - y) / 2 : 0;
                const uint8_t* row = f.Row(g, y);
                for (int gx = 0; gx < g.width; ++gx) {
                    if (!((row[gx >> 3] >> (7 - (gx & 7))) & 1)) continue;
                    m.Set(x + gx + slant, top + y);
                    if (font.bold) m.Set(x + gx + slant + 1, top + y);
                }
            }
        }
        if (i == line.underlined) {
            // The minimum keeps the underline inside the cell: with ascent 12 and height 13 it
            // falls on row 12, not 13.
            int uy = std::min(f.ascent + 1, h - 1);
            for (int ux = x; ux < x + advance; ++ux) m.Set(ux, top + uy);
        }
        x += advance;
    }
    auto rule = [&](int y) {
        for (int rx = left; rx < x; ++rx) m.Set(rx, top + y);
    };
    if (font.underline) rule(std::min(f.ascent + 1, h - 1));
    // A third of the way from the baseline up to the internal leading: ascent 12 and leading 3
    // give row 9.
    if (font.strikeOut) rule(f.ascent - (f.ascent - f.internalLeading) / 3);
}

}  // namespace

// Sums the advances that painting also uses, so measured and drawn widths agree within the 16-bit
// limit. Negative spacing can make the result negative.
int LineWidth(const RealFont& font, const TextLine& line) {
    long w = 0;
    for (int i = 0; i < line.count; ++i) w += Advance(font, line, i);
    return static_cast<int>(std::clamp<long>(w, -32768, 32767));
}

RECT SurfaceRect(const DcObj* dc, const RECT& r) {
    return {static_cast<int16_t>(Coord16(dc->SurfaceX(r.left))), static_cast<int16_t>(Coord16(dc->SurfaceY(r.top))),
            static_cast<int16_t>(Coord16(dc->SurfaceX(r.right))),
            static_cast<int16_t>(Coord16(dc->SurfaceY(r.bottom)))};
}

void PaintLine(DcObj* dc, const RealFont& font, int left, int top, const TextLine& line, bool opaque,
               const RECT* clip) {
    if (line.count <= 0) return;
    const int width = LineWidth(font, line);
    // The cell is the background area; a negative width counts as zero.
    Box cell{left, top, left + std::max(width, 0), top + font.Height()};
    // Ink may pass the cell's right edge by the slant overhang and the bold pixel, so the mask
    // gets that room while the background does not.
    Box limit = Box{cell.left, cell.top, cell.right + font.Overhang() + (font.bold ? 1 : 0), cell.bottom}
                    .Cut(dc->clipBox);
    if (clip) limit = limit.Cut(*clip);
    // Leaving here also keeps Mask from being built on inverted edges.
    if (limit.Empty()) return;
    if (opaque) {
        Box back = cell.Cut(dc->clipBox);
        if (clip) back = back.Cut(*clip);
        if (!back.Empty()) FillBox(dc, back, ColorToPixel(dc, dc->bkColor));
    }
    Mask m(limit);
    MaskGlyphs(m, font, left, top, line);
    DrawMonoMask(dc, m.box.left, m.box.top, m.bits.data(), m.stride, m.box.right - m.box.left,
                 m.box.bottom - m.box.top, ColorToPixel(dc, dc->textColor), 0, false);
}

namespace {

// The shared body of TextOut and ExtTextOut.
BOOL OutputText(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, int count,
                const int16_t* dx) {
    DcObj* dc = GetDcObj(hdc);
    // Null text is accepted with a count of 0, so that ExtTextOut can fill a rectangle without
    // drawing any characters.
    if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
    const RealFont& font = DcFont(dc);
    TextLine line{reinterpret_cast<const uint8_t*>(text), count, dx, dc->textCharExtra};
    const int width = LineWidth(font, line);

    const bool updateCp = dc->textAlign & TA_UPDATECP;
    // With TA_UPDATECP the caller's x and y are ignored and the current position is used.
    if (updateCp) {
        x = dc->pos.x;
        y = dc->pos.y;
    }
    int left = dc->SurfaceX(Coord16(x));
    int top = dc->SurfaceY(Coord16(y));
    // TA_CENTER includes the TA_RIGHT bit, so the whole two-bit field is compared instead of
    // testing single bits. The vertical field below works the same way.
    switch (dc->textAlign & 6) {
        case TA_CENTER: left -= width / 2; break;
        case TA_RIGHT: left -= width; break;
        default: break;
    }
    switch (dc->textAlign & 24) {
        case TA_BASELINE: top -= font.Ascent(); break;
        case TA_BOTTOM: top -= font.Height(); break;
        default: break;
    }
    if (updateCp) {
        // The position moves to the far end of the text: from 10, a width of 40 gives 50 when
        // left-aligned and -30 when right-aligned, while centred text leaves it alone. This
        // happens even if clipping hides the whole line.
        int step = (dc->textAlign & 6) == TA_LEFT ? width : (dc->textAlign & 6) == TA_RIGHT ? -width : 0;
        dc->pos.x = static_cast<int16_t>(Coord16(dc->pos.x + step));
    }

    RECT r{};
    if (rect) r = SurfaceRect(dc, *rect);
    // The rectangle is filled before the text and whatever the background mode, which separately
    // decides whether the character cell is filled.
    if (rect && (options & ETO_OPAQUE)) {
        Box b = Box{r.left, r.top, r.right, r.bottom}.Cut(dc->clipBox);
        if (!b.Empty()) FillBox(dc, b, ColorToPixel(dc, dc->bkColor));
    }
    PaintLine(dc, font, left, top, line, dc->bkMode == OPAQUE, rect && (options & ETO_CLIPPED) ? &r : nullptr);
    return TRUE;
}

}  // namespace
}  // namespace gdi

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    return gdi::OutputText(dc, x, y, 0, nullptr, text, count, nullptr);
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int16_t* dx) {
    // The limit keeps the cast to int from turning negative.
    if (count > 0x7FFF) return FALSE;
    return gdi::OutputText(dc, x, y, options, rect, text, static_cast<int>(count), dx);
}

// Measures without the overhang of slanted or bold ink. The height is that of the font even when
// count is 0.
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    if (!d || !size || count < 0 || (count > 0 && !text)) return FALSE;
    const gdi::RealFont& font = gdi::DcFont(d);
    gdi::TextLine line{reinterpret_cast<const uint8_t*>(text), count, nullptr, d->textCharExtra};
    size->cx = static_cast<int16_t>(gdi::LineWidth(font, line));
    size->cy = static_cast<int16_t>(font.Height());
    return TRUE;
}

// Width goes in the low word and height in the high word: 40 by 16 gives 0x00100028. Failure gives
// 0.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
    SIZE s{};
    if (!GetTextExtentPoint(dc, text, count, &s)) return 0;
    return MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy));
}

UINT SetTextAlign(HDC dc, UINT align) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    if (!d) return 0;
    UINT old = d->textAlign;
    // TA_CENTER and TA_BASELINE have every bit of their fields set, so this mask lets TA_RIGHT and
    // TA_BOTTOM through as well.
    d->textAlign = static_cast<uint16_t>(align & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
    return old;
}

UINT GetTextAlign(HDC dc) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    return d ? d->textAlign : 0;
}

int SetTextCharacterExtra(HDC dc, int extra) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    // 0x8000 is 32768 as an int, one above the largest spacing that can be stored, so it cannot be
    // mistaken for an old value.
    if (!d) return 0x8000;
    int old = d->textCharExtra;
    d->textCharExtra = static_cast<int16_t>(std::clamp(extra, -32768, 32767));
    return old;
}

int GetTextCharacterExtra(HDC dc) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    return d ? d->textCharExtra : 0x8000;
}
