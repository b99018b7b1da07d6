/*
 * Converts between a flat world in fixed-point units, v up, and 16-bit pane pixels, v down, and
 * drives zooming, scrolling and painting from that mapping. The shared state is origin, the world
 * point at pane pixel (0,0), together with scale and its shifted inverse. Pane-relative results
 * also rest on the cached pixel origin, so a change of origin or scale has to be followed by
 * ComputePixelExtents. Zooming changes the scale and then pans to hold one point still; panning
 * recomputes the scroll range when the pane has an owner, and the scroll positions handed to Draw
 * become the next origin.
 */
#include "design/world_view.h"

#include <algorithm>
#include <cmath>

#include "app/drawing.h"
#include "app/queries.h"

namespace {

// Doublings (at most 10) until value x 2^shift reaches 512.
int16_t PrecisionShift(double value) {
    // The shift keeps small ratios precise in fixed point: 1.0 gives 9 (512.0), while 0.25 stops
    // at the cap of 10 with only 256.0. A value of 512 or more gives 0.
    int16_t shift = 0;
    while (value * double(1 << shift) < 512.0 && shift <= 9) ++shift;
    return shift;
}

int32_t Clamp32(int64_t v, int32_t low, int32_t high) { return int32_t(std::clamp<int64_t>(v, low, high)); }

// A scaled value whose integer part lies beyond the pixel limit is held at
// +-32767.0.
Fixed LimitScaled(Fixed value, int32_t high) {
    // The held value still fits the 16-bit pixel that WorldToPixel returns.
    if (high > WORLD_PIXEL_LIMIT) return WORLD_LIMIT;
    if (high < -WORLD_PIXEL_LIMIT) return -WORLD_LIMIT;
    return value;
}

}  // namespace

void O_WorldView::Init(uint16_t flags) {
    O_Pane::Init(flags);
    zoom = 1.0;
    scale = inverseScale = FIXED_ONE;
    verticalPixelShift = zoomShift = 0;
    scrollShiftH = scrollShiftV = preShiftH = preShiftV = 0;
    origin = zoomCentre = {0, 0};
    scrollUnitH = scrollUnitV = scrollFactorH = scrollFactorV = FIXED_ONE;
    background = {0xFFFF, 0xFFFF, 0xFFFF};
    // Comes last because it reads the scale and origin set above.
    ComputePixelExtents();
}

// ---- The transform

Point O_WorldView::WorldToPixel(Fixed h, Fixed v, int16_t mode) const {
    Fixed px = FixedMul(scale, h);
    // FixedHigh belongs to the product just made, so it is used before the next FixedMul.
    px = LimitScaled(px, FixedHigh);
    Fixed py = FixedMul(scale, FixedNegate(v));
    int32_t high = FixedHigh >> verticalPixelShift;
    py = LimitScaled(py >> verticalPixelShift, high);
    int32_t x = RoundFixed(px), y = RoundFixed(py);
    if (mode == 1) {
        // The subtraction is done in 64 bits and then clamped, so a far-off point lands at the
        // limit instead of wrapping when narrowed to 16 bits.
        x = Clamp32(int64_t(x) - pixelOriginH, -WORLD_PIXEL_LIMIT, WORLD_PIXEL_LIMIT);
        y = Clamp32(int64_t(y) - pixelOriginV, -WORLD_PIXEL_LIMIT, WORLD_PIXEL_LIMIT);
    }
    return {int16_t(x), int16_t(y)};
}

Vec2 O_WorldView::PixelToWorld(int32_t h, int32_t v, int16_t mode) const {
    const int16_t ph = int16_t(std::clamp<int32_t>(h, INT16_MIN, INT16_MAX));
    const int16_t pv = int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
    // inverseScale carries zoomShift doublings, so the shift goes along to take them out. At zoom
    // 2 the inverse is 512.0 with shift 10, and 100 pixels give 100 x 512 / 1024 = 50 units.
    Vec2 w{FixedMulShort(inverseScale, ph, zoomShift), FixedNegate(FixedMulShort(inverseScale, pv, zoomShift))};
    if (mode == 1) w = {FixedAdd(w.x, origin.x), FixedAdd(w.y, origin.y)};
    return w;
}

void O_WorldView::ComputePixelExtents() {
    pixelOriginH = FixedMulToInt(scale, origin.x);
    pixelOriginV = FixedMulToInt(scale, FixedNegate(origin.y));
    // Pixel distance from the world's zero to its limit. At scale 1.0 with the origin at zero it
    // is 32767, so all four sides are held at 16383 either way.
    const int64_t c = FixedMulToInt(scale, WORLD_LIMIT);
    extent.left = int16_t(std::max<int64_t>(-c - pixelOriginH, -WORLD_PIXEL_LIMIT));
    extent.top = int16_t(std::max<int64_t>(-c - pixelOriginV, -WORLD_PIXEL_LIMIT));
    extent.right = int16_t(std::min<int64_t>(c - pixelOriginH, WORLD_PIXEL_LIMIT));
    extent.bottom = int16_t(std::min<int64_t>(c - pixelOriginV, WORLD_PIXEL_LIMIT));
}

int32_t O_WorldView::LiveWidth() const { return std::min<int32_t>(visible.right - visible.left, extent.right); }
int32_t O_WorldView::LiveHeight() const { return std::min<int32_t>(visible.bottom - visible.top, extent.bottom); }

void O_WorldView::PanBy(Vec2 from, Vec2 to) {
    // With origin 0, from 30 and to 10, the origin becomes 20, and the point 30 now lies 10 units
    // into the pane, where 10 was.
    origin = {FixedAdd(origin.x, FixedSub(from.x, to.x)), FixedAdd(origin.y, FixedSub(from.y, to.y))};
    ComputePixelExtents();
    if (owner) {
        GetContentBounds(&contentBounds);
        ComputeScrollRange();
    }
}

// With a step of 10, 27 becomes 20 and -27 becomes -20.
Vec2 O_WorldView::SnapToGrid(Vec2 p, Fixed stepH, Fixed stepV) {
    // 64-bit remainders: INT32_MIN % -1 is undefined in 32 bits.
    if (stepH != 0) p.x = Fixed(int64_t(p.x) - int64_t(p.x) % stepH);
    if (stepV != 0) p.y = Fixed(int64_t(p.y) - int64_t(p.y) % stepV);
    return p;
}

Vec2 O_WorldView::ClampToVisible(Vec2 point, int16_t recentre) const {
    Point p = WorldToPixel(point.x, point.y, 1);
    const int32_t w = LiveWidth(), h = LiveHeight();
    // A visible point is returned as it came, without the rounding of a trip through pixels.
    if (p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h) return point;
    if (recentre == 1) {
        p = centre;
    } else {
        // LiveWidth can be negative when the world's edge lies left of the pane; the inner max
        // keeps the clamp's bounds in order, which std::clamp requires.
        p.x = int16_t(std::clamp<int32_t>(p.x, 0, std::max(w, 0)));
        p.y = int16_t(std::clamp<int32_t>(p.y, 0, std::max(h, 0)));
    }
    return PixelToWorld(p.x, p.y, 1);
}

// ---- Zoom

void O_WorldView::ScalePartsFor(double newZoom) {
    const double r = 1.0 / newZoom;
    zoomShift = PrecisionShift(r);
    // Above zoom 2 the shift is already at its cap and the inverse drops under 512.0: zoom 4 gives
    // 0.25 x 1024 = 256.0.
    inverseScale = ClampedFixed(r * double(1 << zoomShift));
    scale = ClampedFixed(newZoom);
}

void O_WorldView::SetZoom(double newZoom) {
    if (!std::isfinite(newZoom) || newZoom <= 0.0) return;
    zoom = newZoom;
    ApplyZoom();
}

void O_WorldView::ApplyZoom() {
    // A zoom centre that has left the pane is replaced by the world point at the pane's centre.
    zoomCentre = ClampToVisible(zoomCentre, 1);
    // Must be read under the old scale; after ScalePartsFor it would give the new pixel and
    // nothing would be held in place.
    const Point kept = WorldToPixel(zoomCentre.x, zoomCentre.y, 1);
    ScalePartsFor(zoom);
    ComputePixelExtents();
    // The zoom centre goes back to the pixel it had.
    PanBy(zoomCentre, PixelToWorld(kept.x, kept.y, 1));
    ViewChanged();
}

// Takes the scale parts as given instead of deriving them, and sets zoom from the new scale.
// Unlike ApplyZoom it keeps a zoom centre that lies outside the pane.
void O_WorldView::SetScaleParts(Fixed newScale, int16_t verticalShift, Fixed newInverse, int16_t newZoomShift) {
    const Point kept = WorldToPixel(zoomCentre.x, zoomCentre.y, 1);
    scale = newScale;
    verticalPixelShift = verticalShift;
    inverseScale = newInverse;
    zoomShift = newZoomShift;
    zoom = FixedToDouble(newScale);
    ComputePixelExtents();
    PanBy(zoomCentre, PixelToWorld(kept.x, kept.y, 1));
    editPoints[EDIT_POINT_ZOOM_CENTRE] = WorldToPixel(zoomCentre.x, zoomCentre.y, 1);
    ViewChanged();
}

// Only returns the zoom and leaves the scale alone; the caller has to apply it. The zoom centre is
// moved even when the current zoom comes back.
double O_WorldView::ZoomToRect(const Rect& r) {
    const Point middle{int16_t(r.left + (r.right - r.left) / 2), int16_t(r.top + (r.bottom - r.top) / 2)};
    editPoints[EDIT_POINT_ZOOM_CENTRE] = middle;
    zoomCentre = PixelToWorld(middle.x, middle.y, 1);
    const double w = LiveWidth(), h = LiveHeight();
    if (w <= 0 || h <= 0) return zoom;
    // The larger ratio wins so that the whole rectangle fits: 100 x 150 in a 400 x 300 pane gives
    // max(0.25, 0.5) = 0.5, which doubles the zoom.
    const double fit = std::max((r.right - r.left) / w, (r.bottom - r.top) / h);
    if (!(fit > 0.0)) return zoom;
    return zoom / fit;
}

// ---- Scrolling

ScrollPair O_WorldView::WorldToScroll(Vec2 p) const {
    // scrollFactorV is negative once ComputeScrollRange has run, so the outer minus makes v
    // positive upward, as in the world. The scroll bar's own position is the negative of it.
    return {int16_t(RoundFixed(FixedMul(p.x, scrollFactorH))), int16_t(-RoundFixed(FixedMul(p.y, scrollFactorV)))};
}

Vec2 O_WorldView::ScrollToWorld(int32_t h, int32_t v) const {
    const int64_t unitH = scrollUnitH >> scrollShiftH, unitV = scrollUnitV >> scrollShiftV;
    const int64_t limit = int64_t(WORLD_PIXEL_LIMIT) * FIXED_ONE;
    return {Fixed(std::clamp<int64_t>(h * unitH, -limit, limit)), Fixed(std::clamp<int64_t>(-int64_t(v) * unitV, -limit, limit))};
}

void O_WorldView::ComputeScrollRange() {
    ComputePixelExtents();
    hMinimum = vMinimum = -8192;
    hMaximum = vMaximum = 8191;
    scrollUnitH = scrollUnitV = scrollFactorH = scrollFactorV = FIXED_ONE;
    scrollShiftH = scrollShiftV = 0;
    const int32_t width = visible.right - visible.left, height = visible.bottom - visible.top;
    const bool wideH = width > extent.right, wideV = height > extent.bottom;
    const Vec2 size = PixelToWorld(wideH ? 0 : width, wideV ? 0 : height, 2);
    // When the pane reaches past the world's limit, the limit itself stands in for the pane's
    // size.
    const int64_t worldW = wideH ? 32767 : RoundFixed(size.x);
    const int64_t worldH = wideV ? -32767 : RoundFixed(size.y);
    auto axis = [](int64_t start, int64_t end, Fixed* unit, Fixed* factor, int16_t* shift, bool negative) {
        // A span of at least 2 keeps the division below from failing on an empty range. A span of
        // 16382 gives ratio 2, shift 8, unit 512.0 and factor 0.5.
        const double span = double(std::max<int64_t>(end - start, 2));
        const double ratio = span / 8191.0;
        *shift = PrecisionShift(ratio);
        const double u = ratio * double(1 << *shift);
        *unit = ClampedFixed(negative ? -u : u);
        *factor = ClampedFixed((negative ? -8191.0 : 8191.0) / span);
    };
    axis(std::min<int64_t>(RoundFixed(origin.x), contentBounds.left), std::max<int64_t>(worldW, contentBounds.right),
         &scrollUnitH, &scrollFactorH, &scrollShiftH, false);
    // The vertical span is measured downward like contentBounds, hence the negated origin and
    // height.
    axis(std::min<int64_t>(-int64_t(RoundFixed(origin.y)), contentBounds.top),
         std::max<int64_t>(-worldH, contentBounds.bottom), &scrollUnitV, &scrollFactorV, &scrollShiftV, true);
    // Needs the factors just computed.
    const ScrollPair at = WorldToScroll(origin);
    SetHScrollPos(at.h);
    SetVScrollPos(int16_t(-at.v));
    HScrollChanged();
    VScrollChanged();
}

namespace {

// A world size in scroll positions; 1023 when that overflows.
int16_t InPositions(Fixed world, Fixed factor) {
    // The product of two 16.16 values has 32 fraction bits; the shift brings it back to 16.16.
    const int64_t positions = (int64_t(world) * factor) >> 16;
    const int64_t whole = positions >> 16;
    if (whole > 16383 || whole < -16383) return 16383 >> 4;
    return int16_t(RoundFixed(Fixed(positions)));
}

void Steps(int16_t value, int16_t* line, int16_t* page) {
    *line = value;
    *page = int16_t(std::clamp<int32_t>(7 * int32_t(value), INT16_MIN, INT16_MAX));
    if (*line == 0) *line = *page;
    // A pane worth less than one scroll position would otherwise give a step of 0 and a bar that
    // never moves.
    if (*line == 0) *line = 1;
    if (*page == 0) *page = 1;
}

}  // namespace

int16_t O_WorldView::HScrollChanged() {
    // A line is an eighth of the live width, so the page of seven lines keeps an eighth of the old
    // picture in sight.
    const Vec2 eighth = PixelToWorld(std::min<int32_t>(visible.right - visible.left, extent.right) / 8, 0, 2);
    int16_t line, page;
    Steps(InPositions(eighth.x, scrollFactorH), &line, &page);
    lineStepH = line;
    SetHLineStep(line);
    SetHPageStep(page);
    SetHScrollUnit(12);
    return 0;
}

int16_t O_WorldView::VScrollChanged() {
    const Vec2 eighth = PixelToWorld(0, std::min<int32_t>(visible.bottom - visible.top, extent.bottom) / 8, 2);
    int16_t line, page;
    // The negated height is positive but the factor is negative, so the value is negated again
    // below to give a positive step.
    const int16_t value = InPositions(FixedNegate(eighth.y), scrollFactorV);
    Steps(int16_t(-value), &line, &page);
    lineStepV = line;
    SetVLineStep(line);
    SetVPageStep(page);
    SetVScrollUnit(12);
    return 0;
}

int16_t O_WorldView::ScrollBy(int16_t x, int16_t y) {
    const Vec2 step = ScrollToWorld(lineStepH, -lineStepV);
    const int16_t thumb = ScrollThumbSize();
    const Vec2 before = origin;
    auto move = [](Fixed* value, Fixed delta) {
        const int64_t to = int64_t(RoundFixed(*value)) + RoundFixed(delta);
        // A step that would pass the limit is refused whole, leaving the origin where it was.
        if (to < -WORLD_PIXEL_LIMIT || to > WORLD_PIXEL_LIMIT) return false;
        *value = FixedAdd(*value, delta);
        return true;
    };
    bool moved = false;
    // Scrolls only when the point is at or beyond an edge, the far one counted less the thumb
    // size. A coordinate of exactly 0 means no scrolling on that axis.
    if (x != 0 && !(x > visible.left && x < visible.right - thumb)) {
        const Fixed delta = x < 0 ? FixedNegate(std::abs(step.x)) : std::abs(step.x);
        if (move(&origin.x, delta)) {
            moved = true;
            const int16_t at = int16_t(RoundFixed(origin.x));
            // Widens the content so that the recomputed scroll range includes the new origin.
            contentBounds.left = std::min(contentBounds.left, at);
            contentBounds.right = std::max(contentBounds.right, at);
        }
    }
    if (y != 0 && !(y > visible.top && y < visible.bottom - thumb)) {
        // Below the pane the world moves down: v decreases.
        const Fixed delta = y > 0 ? FixedNegate(std::abs(step.y)) : std::abs(step.y);
        if (move(&origin.y, delta)) {
            moved = true;
            const int16_t at = int16_t(-RoundFixed(origin.y));
            contentBounds.top = std::min(contentBounds.top, at);
            contentBounds.bottom = std::max(contentBounds.bottom, at);
        }
    }
    if (!moved) return 0;
    BeginDraw();
    // Kind -2 draws from the origin already set here, ignoring the scroll arguments.
    Draw(-2, 0, 0);
    ComputeScrollRange();
    ResetScrollRange(0);
    EndDraw();
    // Edit points are pane pixels, so they move against the scroll to stay on the same world
    // points.
    const Point shift = WorldToPixel(FixedSub(before.x, origin.x), FixedSub(before.y, origin.y), 2);
    for (Point& p : editPoints) p = {int16_t(p.x + shift.x), int16_t(p.y + shift.y)};
    return 1;
}

// ---- Drawing

void O_WorldView::PaintBackground() {
    SetFillPattern(FILL_SOLID);
    SetPenMode(PEN_MODE_COPY);
    if (displayClass > 2) {
        SetForeColor(background);
        PaintRect(visible);
        SetForeColor(Colour{0, 0, 0});
    } else {
        EraseRect(visible);
    }
}

void O_WorldView::Draw(int16_t kind, int16_t scrollH, int16_t scrollV) {
    Vec2 next = origin;
    if (kind == -2)
        kind = 2;
    else
        next = ScrollToWorld(scrollH, -int32_t(scrollV));
    // Kind 10 only prepares the mapping and returns without painting. ScalePartsFor leaves zoom
    // itself untouched.
    if (kind == 10) {
        // Fit the pane's on-screen world size into the page's rectangle.
        const double worldW = FixedToDouble(PixelToWorld(frame.right, 0, 2).x);
        const double worldH = -FixedToDouble(PixelToWorld(0, frame.bottom, 2).y);
        const double fitted = std::min((visible.right - visible.left) / worldW, (visible.bottom - visible.top) / worldH);
        origin = next;
        if (std::isfinite(fitted) && fitted > 0.0) ScalePartsFor(fitted);
        ComputePixelExtents();
        return;
    }
    if (kind == 2) {
        // The zoom centre travels with the origin and so keeps its pane pixel.
        zoomCentre = {FixedAdd(zoomCentre.x, FixedSub(next.x, origin.x)), FixedAdd(zoomCentre.y, FixedSub(next.y, origin.y))};
    }
    origin = next;
    ComputePixelExtents();
    PaintBackground();
    if (kind == 11) return;
    O_Pane::Draw(kind, scrollH, scrollV);
    // Beyond the world's right or bottom limit: a grey strip and the limit line.
    SetFillPattern(FILL_CHECKER);
    // Skipped when the limit lies left of the pane.
    if (visible.right > extent.right && extent.right >= visible.left) {
        PaintRect({extent.right, visible.top, visible.right, visible.bottom});
        MoveTo(extent.right, visible.top);
        LineTo(extent.right, std::min(visible.bottom, extent.bottom));
    }
    if (visible.bottom > extent.bottom && extent.bottom >= visible.top) {
        PaintRect({visible.left, extent.bottom, visible.right, visible.bottom});
        MoveTo(visible.left, extent.bottom);
        LineTo(std::min(visible.right, extent.right), extent.bottom);
    }
    SetFillPattern(FILL_SOLID);
}

void O_WorldView::GetContentBounds(Rect* rect) {
    rect->top = int16_t(-rect->top);
    rect->bottom = int16_t(-rect->bottom);
}

void O_WorldView::OwnerResized() {
    ViewChanged();
    O_Pane::OwnerResized();
}

int16_t O_WorldView::AcceptsDrop(O_Pane*) { return 1; }
void O_WorldView::Drop(Point, O_Pane*) {}
// Empty hook for derived classes, called after a zoom change and on a resize, but not by PanBy or
// ScrollBy themselves.
void O_WorldView::ViewChanged() {}
