// Pens and brushes: creation, stock objects, and the paint a brush gives a span.
#include "platform/gdi_object.h"
#include "platform/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {

// Creates pens and brushes as objects behind handles, and turns a brush into the SpanPaint that is
// tiled along a row of pixels. The simpler creators fill in a LOGPEN or LOGBRUSH and pass it to
// CreatePenIndirect or CreateBrushIndirect, which check it and register the object through
// NewObject. A patterned brush keeps only an 8 by 8 cell. BrushPaint adds what depends on the DC
// at drawing time: the origin, the text and background colours and the pixel format.
int GetPen(const void* data, int size, void* out) {
    if (!out) return int(sizeof(LOGPEN));
    int n = std::min(size, int(sizeof(LOGPEN)));
    std::memcpy(out, &static_cast<const PenObj*>(data)->pen, size_t(n));
    return n;
}

int GetBrush(const void* data, int size, void* out) {
    if (!out) return int(sizeof(LOGBRUSH));
    int n = std::min(size, int(sizeof(LOGBRUSH)));
    std::memcpy(out, &static_cast<const BrushObj*>(data)->brush, size_t(n));
    return n;
}

// The objects travel as void pointers, so each table has to cast back to the very type that
// NewObject was given with it.
const GdiObjectOps PEN_OPS = {[](void* d) { delete static_cast<PenObj*>(d); }, GetPen};
const GdiObjectOps BRUSH_OPS = {[](void* d) { delete static_cast<BrushObj*>(d); }, GetBrush};

// Takes ownership of the brush: when registration fails it is deleted here, so callers have
// nothing to clean up.
HBRUSH NewBrush(BrushObj* b) {
    HBRUSH h = NewObject(OBJ_BRUSH, b, &BRUSH_OPS);
    if (!h) delete b;
    return h;
}

// Hatch cells: 0 bits are the hatch lines.
const uint8_t HATCHES[6][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF},  // horizontal
    {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7},  // vertical
    {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},  // forward diagonal
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F},  // backward diagonal
    {0xF7, 0xF7, 0xF7, 0xF7, 0x00, 0xF7, 0xF7, 0xF7},  // cross
    {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E},  // diagonal cross
};

}  // namespace

void CreateStockPensAndBrushes() {
    const COLORREF greys[5] = {RGB(255, 255, 255), RGB(0xC0, 0xC0, 0xC0), RGB(0x80, 0x80, 0x80),
                               RGB(0x40, 0x40, 0x40), RGB(0, 0, 0)};
    // The greys run from white to black in the order of the stock numbers from WHITE_BRUSH up, so
    // reordering the array would swap stock brushes.
    for (int i = 0; i < 5; ++i) SetStockObject(WHITE_BRUSH + i, CreateSolidBrush(greys[i]));
    LOGBRUSH null = {UINT(BS_NULL), 0, 0};
    SetStockObject(NULL_BRUSH, CreateBrushIndirect(&null));
    SetStockObject(WHITE_PEN, CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
    SetStockObject(BLACK_PEN, CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
    SetStockObject(NULL_PEN, CreatePen(PS_NULL, 0, 0));
}

// The value must already be a pixel of the target format, since the span writer stores it without
// conversion.
SpanPaint SolidPaint(uint32_t value) {
    SpanPaint p{};
    p.kind = SpanPaint::Solid;
    p.solid = value;
    return p;
}

bool BrushPaint(const DcObj* dc, HBRUSH brush, SpanPaint* out) {
    const BrushObj* b = Get<BrushObj>(brush);
    // A dead handle and a null brush both mean there is nothing to paint, and out is then left
    // unwritten.
    if (!b || b->brush.lbStyle == UINT(BS_NULL)) return false;
    if (b->brush.lbStyle == UINT(BS_SOLID)) {
        *out = SolidPaint(ColorToPixel(dc, b->brush.lbColor));
        return true;
    }
    SpanPaint p{};
    // The cell is anchored to the DC's origin plus its brush origin, so neighbouring fills
    // continue one pattern instead of each restarting it.
    p.orgX = dc->dcOrg.x + dc->brushOrg.x;
    p.orgY = dc->dcOrg.y + dc->brushOrg.y;
    if (b->monoPattern) {
        p.kind = SpanPaint::MonoPattern;
        std::memcpy(p.mono, b->mono, 8);
        bool hatch = b->brush.lbStyle == UINT(BS_HATCHED);
        // The 0 bits take the fore colour: a hatch brings its own, while a mono bitmap borrows the
        // DC's text colour at the time of drawing.
        p.fore = ColorToPixel(dc, hatch ? b->brush.lbColor : dc->textColor);
        p.back = ColorToPixel(dc, dc->bkColor);
        // A hatch's gaps are background: a transparent background keeps them.
        p.clearGaps = hatch && dc->bkMode == TRANSPARENT;
    } else {
        p.kind = SpanPaint::ColourPattern;
        PixelFormat to = dc->Format();
        for (int i = 0; i < 64; ++i)
            p.colour[i] = b->cellFormat == to ? b->cell[i] : RgbToPixel(to, PixelToRgb(b->cellFormat, b->cell[i]));
    }
    *out = p;
    return true;
}

}  // namespace gdi

using namespace gdi;

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    // Clamping comes before the narrowing, so a width of 40000 becomes 32767 rather than wrapping
    // to a negative number.
    LOGPEN lp = {UINT(style), {int16_t(std::clamp(width, 0, 32767)), 0}, colour};
    return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen || pen->lopnStyle > UINT(PS_INSIDEFRAME)) return 0;
    PenObj* p = new PenObj{};
    p->pen = *pen;
    if (p->pen.lopnWidth.x < 0) p->pen.lopnWidth.x = 0;
    HPEN h = NewObject(OBJ_PEN, p, &PEN_OPS);
    if (!h) delete p;
    return h;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    LOGBRUSH lb = {UINT(BS_SOLID), colour, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
    LOGBRUSH lb = {UINT(BS_HATCHED), colour, hatch};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    LOGBRUSH lb = {UINT(BS_PATTERN), 0, int32_t(bitmap)};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return 0;
    BrushObj* b = new BrushObj{};
    b->brush = *brush;
    switch (brush->lbStyle) {
    case BS_SOLID:
    case BS_NULL: b->brush.lbHatch = 0; break;
    case BS_HATCHED:
        // The range check also guards the HATCHES lookup below.
        if (brush->lbHatch < HS_HORIZONTAL || brush->lbHatch > HS_DIAGCROSS) {
            delete b;
            return 0;
        }
        b->monoPattern = true;
        std::memcpy(b->mono, HATCHES[brush->lbHatch], 8);
        break;
    case BS_PATTERN: {
        // The brush copies the cell, so the bitmap may be deleted afterwards.
        const BitmapObj* bm = brush->lbHatch > 0 && brush->lbHatch <= 0xFFFF
                                  ? Get<BitmapObj>(HBITMAP(brush->lbHatch)) : nullptr;
        if (!bm) {
            delete b;
            return 0;
        }
        b->monoPattern = bm->format == PixelFormat::Mono1;
        b->cellFormat = bm->format;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The remainders repeat a small bitmap: with a width of 4, x = 5 reads column 1.
                // Of a larger bitmap only the top left 8 by 8 pixels are used.
                uint32_t v = ReadPixel(*bm, x % bm->width, y % bm->height);
                if (b->monoPattern) {
                    // The leftmost pixel goes to the top bit, the order in which the span writer
                    // reads a mono row.
                    if (v) b->mono[y] |= uint8_t(0x80 >> x);
                } else {
                    b->cell[y * 8 + x] = v;
                }
            }
        }
        break;
    }
    default: delete b; return 0;
    }
    return NewBrush(b);
}
