// Region objects and DC clipping: the public region calls over the engine.
#include "platform/gdi.h"
#include "platform/region_object.h"

#include <algorithm>
#include <new>
#include <utility>

namespace gdi {
namespace {

// The cast back to RegionObj makes the delete run its destructor, which releases the band and span
// vectors.
void DestroyRegion(void* data) { delete static_cast<RegionObj*>(data); }

const GdiObjectOps kRegionOps = {DestroyRegion, nullptr};

// Each corner goes through Coord16 before the swap, so the order is settled on the values that are
// kept. Corners (10, 5, 2, 8) come out as left 2, top 5, right 10, bottom 8.
RgnBox OrderedBox(int left, int top, int right, int bottom) {
    left = Coord16(left);
    top = Coord16(top);
    right = Coord16(right);
    bottom = Coord16(bottom);
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    return {left, top, right, bottom};
}

RECT ToRect(const RgnBox& b) {
    return {int16_t(Coord16(b.left)), int16_t(Coord16(b.top)), int16_t(Coord16(b.right)),
            int16_t(Coord16(b.bottom))};
}

// The local region is copied into the new object. A box without width or height still gives a
// handle, to an empty region.
HRGN NewRectRegion(const RgnBox& b) {
    Region r;
    r.SetRect(b.left, b.top, b.right, b.bottom);
    return NewRegionHandle(&r);
}

// The kind is that of the full clip, surface and visible area included, so an application clip
// lying wholly off the surface reports the null kind.
int ClipKind(const DcObj* dc) {
    Region clip;
    DcClipRegion(dc, &clip);
    return clip.Kind();
}

// Replaces the DC's application clip (device coordinates) with region.
int SetDcClip(DcObj* dc, const Region& region) {
    // The copy is made before the old clip is freed: region may be the very object dc->clipRgn
    // holds, and a failure here leaves the old clip in force.
    HRGN h = NewRegionHandle(&region);
    if (!h) return ERROR;
    if (dc->clipRgn) FreeObject(dc->clipRgn);
    dc->clipRgn = h;
    UpdateClipBox(dc);
    return ClipKind(dc);
}

// The device-coordinate area a DC without a clip region may draw on.
void WholeDevice(const DcObj* dc, Region* out) {
    // Device coordinates count from dcOrg. With dcOrg.x 10 on a surface 100 wide, x runs over
    // [-10, 90); DcClipRegion adds the origin back.
    out->SetRect(-dc->dcOrg.x, -dc->dcOrg.y, dc->surface->width - dc->dcOrg.x,
                 dc->surface->height - dc->dcOrg.y);
}

// A logical rectangle in device coordinates; reversed ones are empty.
void DeviceRect(const DcObj* dc, int left, int top, int right, int bottom, Region* out) {
    // The mapping is a plain shift. With window origin 5 and viewport origin 20, logical x 10
    // becomes device x 25.
    int dx = dc->viewportOrg.x - dc->windowOrg.x, dy = dc->viewportOrg.y - dc->windowOrg.y;
    out->SetRect(Coord16(left) + dx, Coord16(top) + dy, Coord16(right) + dx,
                 Coord16(bottom) + dy);
}

}  // namespace

HRGN NewRegionHandle(const Region* region) {
    RegionObj* obj = new (std::nothrow) RegionObj;
    if (!obj) return 0;
    if (region) obj->region = *region;
    HRGN h = NewObject(OBJ_REGION, obj, &kRegionOps);
    // The table did not take the object, so it is still owned here.
    if (!h) delete obj;
    return h;
}

void DcClipRegion(const DcObj* dc, Region* out) {
    out->SetRect(0, 0, dc->surface->width, dc->surface->height);
    Region part;
    part.SetRect(dc->visRect.left, dc->visRect.top, dc->visRect.right, dc->visRect.bottom);
    out->Combine(*out, part, RgnOp::And);
    // The visible region is already in surface coordinates. A DC without one gets no further limit
    // from this step.
    if (const Region* vis = GetRegion(dc->visRgn)) out->Combine(*out, *vis, RgnOp::And);
    if (const Region* clip = GetRegion(dc->clipRgn)) {
        // The application clip is kept in device coordinates, so a copy is shifted and the stored
        // region stays as it was.
        part = *clip;
        part.Offset(dc->dcOrg.x, dc->dcOrg.y);
        out->Combine(*out, part, RgnOp::And);
    }
}

}  // namespace gdi

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Starting the core empties the object table, so it has to happen before the handle is made.
    EnsureStarted();
    return NewRectRegion(OrderedBox(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return 0;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // A negative count would turn into a huge size below. A count of 0 is accepted even with null
    // points.
    if (count < 0 || (count > 0 && !points)) return 0;
    EnsureStarted();
    std::vector<RgnPoint> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pts[size_t(i)] = {points[i].x, points[i].y};
    Region r;
    // Every mode other than WINDING is taken as alternate.
    r.SetPolygon(pts.data(), pts.size(), fillMode == WINDING ? RGN_FILL_WINDING : RGN_FILL_ALTERNATE);
    return NewRegionHandle(&r);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    EnsureStarted();
    // Ordering comes first so that the shrink by one hits the true right and bottom edges: corners
    // (10, 10, 0, 0) give the ellipse box (0, 0, 9, 9).
    RgnBox b = OrderedBox(left, top, right, bottom);
    Region r;
    // Like every region, one pixel inside the right and bottom edges of the
    // box an Ellipse call with the same corners fills.
    r.SetEllipse(b.left, b.top, b.right - 1, b.bottom - 1);
    return NewRegionHandle(&r);
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
    if (!rect) return 0;
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

void SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    // The region is changed in place, so the handle stays the same; a handle that is not a region
    // is ignored.
    Region* r = GetRegion(region);
    if (!r) return;
    RgnBox b = OrderedBox(left, top, right, bottom);
    r->SetRect(b.left, b.top, b.right, b.bottom);
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    Region* d = GetRegion(dst);
    const Region* ra = GetRegion(a);
    if (!d || !ra) return ERROR;
    // A copy ignores b, so it is handled before b is looked up.
    if (mode == RGN_COPY) {
        if (d != ra) *d = *ra;
        return d->Kind();
    }
    const Region* rb = GetRegion(b);
    // The range check must precede the cast, since RgnOp has just the values 1 to 4.
    if (!rb || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    d->Combine(*ra, *rb, RgnOp(mode));
    return d->Kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
    const Region* ra = GetRegion(a);
    const Region* rb = GetRegion(b);
    return ra && rb && *ra == *rb;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    const Region* r = GetRegion(region);
    return r && r->Contains(x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    const Region* r = GetRegion(region);
    return r && rect && r->IntersectsRect(rect->left, rect->top, rect->right, rect->bottom);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    Region* r = GetRegion(region);
    if (!r) return ERROR;
    r->Offset(Coord16(dx), Coord16(dy));
    return r->Kind();
}

int GetRgnBox(HRGN region, RECT* rect) {
    const Region* r = GetRegion(region);
    if (!r || !rect) return ERROR;
    *rect = ToRect(r->Box());
    return r->Kind();
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    DcObj* dc = GetDcObj(hdc);
    const Region* r = GetRegion(region);
    SpanPaint paint;
    if (!dc || !r || !BrushPaint(dc, brush, &paint)) return FALSE;
    // The region is in logical coordinates; mapping logical 0 gives the shift that brings its
    // spans onto the surface.
    int dx = dc->SurfaceX(0), dy = dc->SurfaceY(0);
    for (const RgnBand& band : r->Bands()) {
        // Rows outside the clip box are dropped before painting. Band [5, 9) with dy 10 covers
        // rows 15 to 18; a clip top of 17 leaves 17 and 18.
        int y0 = std::max(band.y0 + dy, int(dc->clipBox.top));
        int y1 = std::min(band.y1 + dy, int(dc->clipBox.bottom));
        const RgnSpan* s = r->SpansOf(band);
        for (int y = y0; y < y1; ++y)
            for (uint32_t i = 0; i < band.count; ++i)
                FillSpan(dc, y, s[i].x0 + dx, s[i].x1 + dx, paint, R2_COPYPEN);
    }
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN region) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return ERROR;
    // A zero handle removes the clip, while a nonzero handle that is no region is an error and
    // changes nothing.
    if (!region) {
        if (dc->clipRgn) FreeObject(dc->clipRgn);
        dc->clipRgn = 0;
        UpdateClipBox(dc);
        return ClipKind(dc);
    }
    const Region* r = GetRegion(region);
    return r ? SetDcClip(dc, *r) : ERROR;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return ERROR;
    Region clip;
    DeviceRect(dc, left, top, right, bottom, &clip);
    // Without an old clip the rectangle itself becomes the clip.
    if (const Region* old = GetRegion(dc->clipRgn)) clip.Combine(*old, clip, RgnOp::And);
    return SetDcClip(dc, clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return ERROR;
    Region clip, cut;
    // Cutting needs an area to cut from, so a DC without a clip starts from its whole device area.
    if (const Region* old = GetRegion(dc->clipRgn)) clip = *old;
    else WholeDevice(dc, &clip);
    DeviceRect(dc, left, top, right, bottom, &cut);
    clip.Combine(clip, cut, RgnOp::Diff);
    return SetDcClip(dc, clip);
}

int GetClipBox(HDC hdc, RECT* rect) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc || !rect) return ERROR;
    Region clip;
    DcClipRegion(dc, &clip);
    RgnBox b = clip.Box();
    // An empty clip keeps its all-zero box; shifting it would report a stray position.
    if (!clip.IsEmpty()) {
        // surface to logical
        int dx = dc->SurfaceX(0), dy = dc->SurfaceY(0);
        b = {b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
    }
    *rect = ToRect(b);
    return clip.Kind();
}
