// Filled shapes: Polygon, Rectangle, Ellipse and the brush rectangles.
#include "platform/draw_internal.h"
#include "platform/gdi.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace gdi {
namespace {

struct SurfaceRect {
    int left, top, right, bottom;
};

// A logical rectangle in surface coordinates, corners put in order.
SurfaceRect OrderedSurfaceRect(const DcObj* dc, int left, int top, int right, int bottom) {
    SurfaceRect r{dc->SurfaceX(Coord16(left)), dc->SurfaceY(Coord16(top)),
                  dc->SurfaceX(Coord16(right)), dc->SurfaceY(Coord16(bottom))};
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

// A logical rectangle in surface coordinates as given; false when it holds
// no pixels.
bool SurfaceRectAsGiven(const DcObj* dc, const RECT* rect, SurfaceRect* out) {
    if (!rect) return false;
    *out = {dc->SurfaceX(rect->left), dc->SurfaceY(rect->top), dc->SurfaceX(rect->right),
            dc->SurfaceY(rect->bottom)};
    return out->right > out->left && out->bottom > out->top;
}

// The outline of a rectangle drawn with a styled thin pen: four lines that
// meet without painting a corner twice.
void StyledFrame(DcObj* dc, const PenPaint& pen, const SurfaceRect& r) {
    int right = r.right - 1, bottom = r.bottom - 1;
    if (right == r.left || bottom == r.top) {  // one row or column: one line
        StrokeLine(dc, pen, r.left, r.top, r.right == r.left + 1 ? r.left : r.right,
                   r.right == r.left + 1 ? r.bottom : r.top);
        return;
    }
    StrokeLine(dc, pen, r.left, r.top, right, r.top);
    StrokeLine(dc, pen, right, r.top, right, bottom);
    StrokeLine(dc, pen, right, bottom, r.left, bottom);
    StrokeLine(dc, pen, r.left, bottom, r.left, r.top);
}

// The box a shape's pen frame covers, and the inside it leaves. A thin or
// inside-frame pen keeps the frame inside the box; a wide solid pen centres
// it on the outline, width / 2 pixels outside the thin frame's pixels.
void FrameBoxes(const SurfaceRect& r, const PenPaint* pen, SurfaceRect* outer, SurfaceRect* inner) {
    const int w = pen ? pen->width : 0;
    const int out = pen && !pen->insideFrame ? w / 2 : 0;   // past the left and top edges
    const int outFar = pen && !pen->insideFrame ? (w - 1) / 2 : 0;  // past the right and bottom
    *outer = {r.left - out, r.top - out, r.right + outFar, r.bottom + outFar};
    *inner = {outer->left + w, outer->top + w, outer->right - w, outer->bottom - w};
}

// The part of a shape's area that its pen covers and the inside left for
// the brush: outer minus inner, inner.
void PaintRing(DcObj* dc, const Region& outer, const Region& inner, const PenPaint* pen,
               bool hasBrush, const SpanPaint& brush) {
    if (pen) {
        Region ring;
        ring.Combine(outer, inner, RgnOp::Diff);
        PaintRegion(dc, ring, pen->ink, pen->rop2);
    }
    if (hasBrush) PaintRegion(dc, pen ? inner : outer, brush, dc->rop2);
}

}  // namespace

void PaintRegion(DcObj* dc, const Region& region, const SpanPaint& paint, int rop2) {
    const RECT& clip = dc->clipBox;
    for (const RgnBand& band : region.Bands()) {
        int y0 = std::max(band.y0, int(clip.top)), y1 = std::min(band.y1, int(clip.bottom));
        const RgnSpan* s = region.SpansOf(band);
        for (int y = y0; y < y1; ++y)
            for (uint32_t i = 0; i < band.count; ++i) FillSpan(dc, y, s[i].x0, s[i].x1, paint, rop2);
    }
}

void PaintRect(DcObj* dc, int left, int top, int right, int bottom, const SpanPaint& paint,
               int rop2) {
    if (right <= left) return;
    int y0 = std::max(top, int(dc->clipBox.top)), y1 = std::min(bottom, int(dc->clipBox.bottom));
    for (int y = y0; y < y1; ++y) FillSpan(dc, y, left, right, paint, rop2);
}

}  // namespace gdi

using namespace gdi;

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc || !points || count < 2) return FALSE;
    std::vector<RgnPoint> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pts[size_t(i)] = {dc->SurfaceX(points[i].x), dc->SurfaceY(points[i].y)};
    SpanPaint brush;
    if (BrushPaint(dc, dc->brush, &brush)) {
        PolygonScanner scan;
        int32_t n = count;
        scan.Begin(pts.data(), &n, 1,
                   dc->polyFillMode == WINDING ? RGN_FILL_WINDING : RGN_FILL_ALTERNATE);
        int y0 = std::max(scan.Top(), int32_t(dc->clipBox.top));
        int y1 = std::min(scan.Bottom(), int32_t(dc->clipBox.bottom));
        for (int y = y0; y < y1; ++y)
            for (const RgnSpan& s : scan.Row(y)) FillSpan(dc, y, s.x0, s.x1, brush, dc->rop2);
    }
    PenPaint pen;
    if (GetPenPaint(dc, &pen)) StrokePath(dc, pen, pts.data(), count, true);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return FALSE;
    SurfaceRect r = OrderedSurfaceRect(dc, left, top, right, bottom);
    if (r.right == r.left || r.bottom == r.top) return TRUE;
    PenPaint pen;
    SpanPaint brush;
    bool hasPen = GetPenPaint(dc, &pen), hasBrush = BrushPaint(dc, dc->brush, &brush);
    if (hasPen && pen.style != PS_SOLID) {
        StyledFrame(dc, pen, r);
        hasPen = false;
    }
    SurfaceRect o, i;
    FrameBoxes(r, hasPen ? &pen : nullptr, &o, &i);
    if (!hasPen) {  // the brush alone fills the box less its right column and bottom row
        o.right -= 1;
        o.bottom -= 1;
    }
    Region outer, inner;
    outer.SetRect(o.left, o.top, o.right, o.bottom);
    inner.SetRect(i.left, i.top, i.right, i.bottom);
    PaintRing(dc, outer, inner, hasPen ? &pen : nullptr, hasBrush, brush);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return FALSE;
    SurfaceRect r = OrderedSurfaceRect(dc, left, top, right, bottom);
    PenPaint pen;
    SpanPaint brush;
    bool hasPen = GetPenPaint(dc, &pen), hasBrush = BrushPaint(dc, dc->brush, &brush);
    SurfaceRect o, i;
    FrameBoxes(r, hasPen ? &pen : nullptr, &o, &i);
    Region outer, inner;  // only the rows the clip lets through
    const int rowTop = dc->clipBox.top, rowBottom = dc->clipBox.bottom;
    outer.SetEllipse(o.left, o.top, o.right, o.bottom, rowTop, rowBottom);
    inner.SetEllipse(i.left, i.top, i.right, i.bottom, rowTop, rowBottom);
    PaintRing(dc, outer, inner, hasPen ? &pen : nullptr, hasBrush, brush);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DcObj* dc = GetDcObj(hdc);
    SpanPaint paint;
    if (!dc || !BrushPaint(dc, brush, &paint)) return FALSE;
    SurfaceRect r;
    if (SurfaceRectAsGiven(dc, rect, &r)) PaintRect(dc, r.left, r.top, r.right, r.bottom, paint, R2_COPYPEN);
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DcObj* dc = GetDcObj(hdc);
    SpanPaint paint;
    if (!dc || !BrushPaint(dc, brush, &paint)) return FALSE;
    SurfaceRect r;
    if (!SurfaceRectAsGiven(dc, rect, &r)) return TRUE;
    Region outer, inner;
    outer.SetRect(r.left, r.top, r.right, r.bottom);
    inner.SetRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    outer.Combine(outer, inner, RgnOp::Diff);
    PaintRegion(dc, outer, paint, R2_COPYPEN);
    return TRUE;
}

void InvertRect(HDC hdc, const RECT* rect) {
    DcObj* dc = GetDcObj(hdc);
    SurfaceRect r;
    if (dc && SurfaceRectAsGiven(dc, rect, &r))
        PaintRect(dc, r.left, r.top, r.right, r.bottom, SolidPaint(0), R2_NOT);
}
