/*
 * Converts points, boxes, outlines and rotations between world axes and the (h, v, depth) axes of
 * one view, and supplies the GDI functions that draw in it. The view code chooses which axes are
 * swapped or negated, and the box, plane and pixel conversions get this from MapPoint. Setup has
 * to come before scaling or clip tests, because they read the scale and clip rectangle it stores.
 * Drawing goes through the DesignDrawing table, whose default functions keep colour, pattern and
 * pen in one shared state and draw on whatever CurrentDrawDC returns, or do nothing without one.
 */
#include "design/ortho_view.h"

#include <algorithm>
#include <new>

#include "core/array.h"
#include "core/predicates.h"
#include "platform/gdi.h"
#include "platform/pool.h"
#include "raster/port_services.h"
#include "render/point_conversions.h"

// The view is built in place in a pool block, so it must be released with Free and not with
// delete. Null when the pool has no room.
OrthoView* OrthoView::New() {
    void* block = PoolAllocate(sizeof(OrthoView), true);
    if (!block) return nullptr;
    OrthoView* view = new (block) OrthoView{};
    view->Init();
    return view;
}

void OrthoView::Init() {
    penScaleH = 1;
    penScaleV = 1;
}

// Returns the block without running a destructor, so a field that owned something would have to be
// released before this.
void OrthoView::Free() { PoolFree(this); }

// Only sides 0 and 2 select a surface view. Another side leaves the view code alone, yet is still
// returned.
int16_t OrthoView::SetSurfaceSide(int16_t side) {
    if (side == 0) SetViewCode(VIEW_SURFACE_INSIDE);
    if (side == 2) SetViewCode(VIEW_SURFACE_OUTSIDE);
    return side;
}

// The reverse of SetSurfaceSide: a surface view dictates the side, and the argument is just the
// answer for the other views.
int16_t OrthoView::SideIndex(int16_t side) const {
    if (viewCode == VIEW_SURFACE_INSIDE) return 0;
    if (viewCode == VIEW_SURFACE_OUTSIDE) return 2;
    return side;
}

// The world axis the view looks along, numbered as AxisValue reads it: 1 is x, 2 is y, 3 is z.
// Surface views count as z.
int16_t OrthoView::DepthAxis() const {
    switch (viewCode) {
    case VIEW_FRONT:
    case VIEW_BACK: return 2;
    case VIEW_RIGHT:
    case VIEW_LEFT: return 1;
    default: return 3;
    }
}

void OrthoView::Setup(const Rect& pixels, const Rect& clip, int32_t oh, int32_t ov,
                      Fixed viewScale, int16_t display) {
    // Five extra pixels on each side, so pixelRect is larger than the rectangle passed in;
    // clipRect is kept as given.
    pixelRect = {int16_t(pixels.left - 5), int16_t(pixels.top - 5), int16_t(pixels.right + 5),
                 int16_t(pixels.bottom + 5)};
    clipRect = clip;
    originH = oh;
    originV = ov;
    scale = viewScale;
    displayClass = display;
    // Dotted fills stay fixed to the world while the view scrolls.
    DesignDrawing.setDotPattern(int16_t(oh & 0xFFFF), int16_t(ov & 0xFFFF));
}

// Here top is the larger vertical value, as v grows upward. Touching edges count as visible: with
// a clip from 0 to 100, a rectangle starting at 100 passes and one starting at 101 fails.
int16_t OrthoView::RectVisible(const Rect& r) const {
    if (r.top < clipRect.bottom || r.bottom > clipRect.top || r.left > clipRect.right ||
        r.right < clipRect.left)
        return 0;
    return 1;
}

// Mode 0 turns a world point into view order and mode 1 undoes it; another mode gives zeros. For
// example, the front view maps (1, 2, 3) to (1, 3, -2), and mode 1 brings that back to (1, 2, 3).
// The two tables must stay exact inverses.
Vec3 OrthoView::MapPoint(int16_t mode, const Vec3& p) const {
    if (mode != 0 && mode != 1) return {0, 0, 0};
    const Fixed x = p.x, y = p.y, z = p.z;
    // Mirroring h is its own inverse, so both modes share this line. Depth is dropped, so a round
    // trip through this view loses z.
    if (viewCode == VIEW_SURFACE_INSIDE) return {FixedNegate(x), y, 0};
    if (mode == 0) {
        switch (viewCode) {
        case VIEW_TOP: return {x, y, z};
        case VIEW_BOTTOM: return {FixedNegate(x), y, FixedNegate(z)};
        case VIEW_FRONT: return {x, z, FixedNegate(y)};
        case VIEW_BACK: return {FixedNegate(x), z, y};
        case VIEW_RIGHT: return {y, z, x};
        case VIEW_LEFT: return {FixedNegate(y), z, FixedNegate(x)};
        default: return p;
        }
    }
    // View order (h, v, depth) back to world order.
    switch (viewCode) {
    case VIEW_TOP: return {x, y, z};
    case VIEW_BOTTOM: return {FixedNegate(x), y, FixedNegate(z)};
    case VIEW_FRONT: return {x, FixedNegate(z), y};
    case VIEW_BACK: return {FixedNegate(x), z, y};
    case VIEW_RIGHT: return {z, x, y};
    case VIEW_LEFT: return {FixedNegate(z), FixedNegate(x), y};
    default: return p;
    }
}

// The integers are widened without scaling to 16.16. That works because MapPoint just reorders and
// negates components, which does not depend on the unit.
void OrthoView::MapTriple16(int16_t mode, const int16_t in[3], int16_t out[3]) const {
    Vec3 wide = MapPoint(mode, {Fixed(in[0]), Fixed(in[1]), Fixed(in[2])});
    out[0] = int16_t(wide.x);
    out[1] = int16_t(wide.y);
    out[2] = int16_t(wide.z);
}

// The point is taken at depth 0. With mode 1 in the front view, (h, v) becomes (h, 0, v).
Vec3 OrthoView::PlaneToWorld(int16_t mode, Fixed h, Fixed v) const { return MapPoint(mode, {h, v, 0}); }

Vec2 OrthoView::WorldToPlane(const Vec3& triple) const {
    Vec3 p = MapPoint(0, triple);
    return {p.x, p.y};
}

// Mode 0 puts the turn within the view plane last, with the sign PickComponent gives it in mode 1;
// mode 1 restores the world order. In the front view (a0, a1, a2) becomes (a2, a1, -a0) and
// returns unchanged. Surface views give zeros, so they have to use RotationForAngle instead.
Vec3 OrthoView::MapRotation(int16_t mode, const Vec3& a) const {
    const Fixed a0 = a.x, a1 = a.y, a2 = a.z;
    if (mode == 0) {
        switch (viewCode) {
        case VIEW_TOP: return {a0, a1, a2};
        case VIEW_BOTTOM: return {a0, a1, FixedNegate(a2)};
        case VIEW_FRONT: return {a2, a1, FixedNegate(a0)};
        case VIEW_BACK: return {a2, a1, a0};
        case VIEW_RIGHT: return {a2, a0, a1};
        case VIEW_LEFT: return {a2, a0, FixedNegate(a1)};
        default: return {0, 0, 0};
        }
    }
    if (mode == 1) {
        // (first, second, in-plane) back to (a0, a1, a2).
        switch (viewCode) {
        case VIEW_TOP: return {a0, a1, a2};
        case VIEW_BOTTOM: return {a0, a1, FixedNegate(a2)};
        case VIEW_FRONT: return {FixedNegate(a2), a1, a0};
        case VIEW_BACK: return {a2, a1, a0};
        case VIEW_RIGHT: return {a1, a2, a0};
        case VIEW_LEFT: return {a1, FixedNegate(a2), a0};
        default: return {0, 0, 0};
        }
    }
    return {0, 0, 0};
}

// Places an in-plane angle on the world axis the view looks along, negated in views that see this
// axis from its other end. PickComponent in mode 1 reads the same angle back, so a sign changed
// here must change there too.
Vec3 OrthoView::RotationForAngle(Fixed angle) const {
    switch (viewCode) {
    case VIEW_TOP:
    case VIEW_SURFACE_OUTSIDE: return {0, 0, angle};
    case VIEW_BOTTOM:
    case VIEW_SURFACE_INSIDE: return {0, 0, FixedNegate(angle)};
    case VIEW_FRONT: return {FixedNegate(angle), 0, 0};
    case VIEW_BACK: return {angle, 0, 0};
    case VIEW_RIGHT: return {0, angle, 0};
    case VIEW_LEFT: return {0, FixedNegate(angle), 0};
    default: return {0, 0, 0};
    }
}

// Mode 1 gives the in-plane angle as the view sees it. Mode 0 gives the component with its world
// sign, except in the inside surface view, which negates it in both modes.
Fixed OrthoView::PickComponent(const Vec3& t, int16_t mode) const {
    if (mode == 1) {
        switch (viewCode) {
        case VIEW_TOP:
        case VIEW_SURFACE_OUTSIDE: return t.z;
        case VIEW_BOTTOM:
        case VIEW_SURFACE_INSIDE: return FixedNegate(t.z);
        case VIEW_FRONT: return FixedNegate(t.x);
        case VIEW_BACK: return t.x;
        case VIEW_RIGHT: return t.y;
        case VIEW_LEFT: return FixedNegate(t.y);
        default: return 0;
        }
    }
    if (mode == 0) {
        switch (viewCode) {
        case VIEW_TOP:
        case VIEW_BOTTOM:
        case VIEW_SURFACE_OUTSIDE: return t.z;
        case VIEW_SURFACE_INSIDE: return FixedNegate(t.z);
        case VIEW_FRONT:
        case VIEW_BACK: return t.x;
        case VIEW_RIGHT:
        case VIEW_LEFT: return t.y;
        default: return 0;
        }
    }
    return 0;
}

// Whole degrees from 0 to 359. An in-plane angle of -1 radian is about -57.296 degrees: the shift
// floors it to -58, the remaining fraction of about 0.704 rounds it up to -57, and adding 360
// gives 303.
int16_t OrthoView::RotationDegrees(const Vec3& angles) const {
    constexpr Fixed RADIANS_TO_DEGREES = 0x394BB8;  // 57.2957763671875
    Fixed degrees = FixedMul(PickComponent(angles, 1), RADIANS_TO_DEGREES);
    // A fraction strictly above one half rounds up; exactly one half rounds down.
    int32_t whole = degrees >> 16;
    if ((degrees & 0xFFFF) > 0x8000) whole += 1;
    while (whole < 0) whole += 360;
    while (whole >= 360) whole -= 360;
    return int16_t(whole);
}

// Zero outside the two surface views, so a caller cannot use this as a general sign change.
Fixed OrthoView::SurfaceSign(Fixed value) const {
    if (viewCode == VIEW_SURFACE_INSIDE) return FixedNegate(value);
    if (viewCode == VIEW_SURFACE_OUTSIDE) return value;
    return 0;
}

Vec2 OrthoView::SurfacePoint(Fixed h, Fixed v) const {
    if (viewCode == VIEW_SURFACE_INSIDE) return {FixedNegate(h), v};
    if (viewCode == VIEW_SURFACE_OUTSIDE) return {h, v};
    return {0, v};
}

// Scales without MapPoint and without flipping signs, so the triple must already be in the axis
// order and direction the caller wants.
PixelQuad OrthoView::ScaleTripleRounded(const Vec3& t) const {
    return {RoundFixed(FixedMul(t.x, scale)), RoundFixed(FixedMul(t.y, scale)),
            RoundFixed(FixedMul(t.z, scale)), 0};
}

// v and depth are negated after scaling because pixel rows grow downward. In the top view at scale
// 2, (3, 4, 5) gives (6, -8, -10). The view's origin is not added, so the result is relative to
// the world origin.
PixelQuad OrthoView::WorldToPixel3(const Vec3& triple) const {
    Vec3 p = MapPoint(0, triple);
    return {FixedMulToInt(p.x, scale), -FixedMulToInt(p.y, scale), -FixedMulToInt(p.z, scale), 0};
}

PixelPair OrthoView::WorldToPixel2(const Vec3& triple) const {
    Vec3 p = MapPoint(0, triple);
    return {FixedMulToInt(p.x, scale), -FixedMulToInt(p.y, scale)};
}

// For values already in view order: the same scaling and flip as WorldToPixel2, with no axis
// mapping.
PixelPair OrthoView::ScaleToPixel2(Fixed h, Fixed v) const {
    return {FixedMulToInt(h, scale), -FixedMulToInt(v, scale)};
}

// The view reached by turning about an axis, looked up by the current code: from code 3, axis 1
// leads to 6 and axis 2 to 2. Another axis keeps the current view.
int16_t OrthoView::ViewCodeForAxis(int16_t axis) const {
    static constexpr int16_t ALONG_X[6] = {4, 3, 6, 5, 1, 2};
    static constexpr int16_t ALONG_Y[6] = {4, 3, 2, 1, 6, 5};
    // The tables have six entries, so a code outside 1 to 6 must leave before it is used as an
    // index.
    if (viewCode < 1 || viewCode > 6) return viewCode;
    if (axis == 1) return ALONG_X[viewCode - 1];
    if (axis == 2) return ALONG_Y[viewCode - 1];
    return viewCode;
}

// Splits the normal into its part along the view direction and two parts across it. In the top
// view (0, 0, 100) is facing and straight, while (3, 0, -100) is oblique without the facing bit.
// The facing signs match the depth signs of MapPoint.
int16_t OrthoView::ClassifyNormal(int16_t nx, int16_t ny, int16_t nz) const {
    int16_t depth, a, b;
    bool toward;
    switch (viewCode) {
    case VIEW_TOP: depth = nz, a = nx, b = ny, toward = nz > 0; break;
    case VIEW_BOTTOM: depth = nz, a = nx, b = ny, toward = nz < 0; break;
    case VIEW_FRONT: depth = ny, a = nx, b = nz, toward = ny < 0; break;
    case VIEW_BACK: depth = ny, a = nx, b = nz, toward = ny > 0; break;
    case VIEW_RIGHT: depth = nx, a = ny, b = nz, toward = nx > 0; break;
    case VIEW_LEFT: depth = nx, a = ny, b = nz, toward = nx < 0; break;
    default: return 0;
    }
    // Depth parts from -5 to 5 count as edge on, whatever the other two are, and this result
    // carries no facing bit.
    if (depth > -6 && depth < 6) return NORMAL_EDGE_ON;
    int16_t bits = toward ? NORMAL_FACING : 0;
    bits |= (a == 0 && b == 0) ? NORMAL_STRAIGHT : NORMAL_OBLIQUE;
    return bits;
}

// Rewrites the points in place, relative to the centre and in the outline's own axes, and returns
// that centre in world order. Without a given centre, the middle of the bounding box is used. The
// caller's view coordinates are gone afterwards.
Vec3 OrthoView::FitOutline(O_Array* points, const Vec3* centre) const {
    Vec2* p = static_cast<Vec2*>(points->Lock());
    const int32_t n = points->Count();
    Vec3 c{0, 0, 0};
    if (centre) {
        c = *centre;
    } else {
        // The range starts inside out, so that the first point replaces both ends.
        Fixed minH = 32767 * FIXED_ONE, minV = minH, maxH = -minH, maxV = -minH;
        for (int32_t i = 0; i < n; ++i) {
            if (p[i].x < minH) minH = p[i].x;
            if (p[i].x > maxH) maxH = p[i].x;
            if (p[i].y < minV) minV = p[i].y;
            if (p[i].y > maxV) maxV = p[i].y;
        }
        // An empty list keeps the centre at 0 rather than the start values' midpoint.
        if (n > 0) {
            // Each end is halved before adding, because the sum of two large 16.16 values could
            // overflow. Ends of 10 and 30 give 5 + 15 = 20.
            c.x = FixedDiv(minH, 2 * FIXED_ONE) + FixedDiv(maxH, 2 * FIXED_ONE);
            c.y = FixedDiv(minV, 2 * FIXED_ONE) + FixedDiv(maxV, 2 * FIXED_ONE);
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        Fixed h = p[i].x - c.x, v = p[i].y - c.y;
        switch (viewCode) {
        case VIEW_BOTTOM:
        case VIEW_LEFT:
        case VIEW_SURFACE_INSIDE: p[i] = {FixedNegate(h), v}; break;
        case VIEW_FRONT: p[i] = {v, h}; break;
        case VIEW_BACK: p[i] = {v, FixedNegate(h)}; break;
        default: p[i] = {h, v}; break;
        }
    }
    points->Unlock();
    // Negating one axis or swapping the two reverses the winding, so the direction is tested after
    // the rewrite. Surface views keep the order they end up with.
    if (viewCode >= 1 && viewCode <= 6 && PolygonOrientation(points) == 0) points->Reverse();
    return MapPoint(1, c);
}

// ---- Boxes

namespace {

Fixed Pick(int16_t mode, Fixed a, Fixed b) { return mode == 0 ? std::min(a, b) : std::max(a, b); }

Fixed AxisValue(const Vec3& p, int16_t axis) { return axis == 1 ? p.x : axis == 2 ? p.y : p.z; }

Vec3 Wide(const int16_t t[3]) { return {Fixed(t[0]), Fixed(t[1]), Fixed(t[2])}; }

}  // namespace

// Both points are mapped before comparing, since a negated axis swaps low and high: in the bottom
// view x values 1 and 5 become -1 and -5, and the low corner takes -5 from the second point.
Vec3 OrthoView::BoxCorner(int16_t mode, const Vec3& a, const Vec3& b) const {
    const Vec3 va = MapPoint(0, a), vb = MapPoint(0, b);
    return {Pick(mode, va.x, vb.x), Pick(mode, va.y, vb.y), Pick(mode, va.z, vb.z)};
}

void OrthoView::BoxCorner16(int16_t mode, const int16_t a[3], const int16_t b[3], int16_t out[3]) const {
    int16_t va[3], vb[3];
    MapTriple16(0, a, va);
    MapTriple16(0, b, vb);
    for (int i = 0; i < 3; ++i) out[i] = mode == 0 ? std::min(va[i], vb[i]) : std::max(va[i], vb[i]);
}

// Compares in view depth but returns the world coordinate, mode 0 for the far corner. In the front
// view, y values 2 and 8 have depths -2 and -8, so mode 0 returns 8 and another mode returns 2.
Fixed OrthoView::DepthExtreme(int16_t mode, const Vec3& a, const Vec3& b) const {
    // Depth grows toward the viewer: the far corner has the smaller depth.
    const Vec3 va = MapPoint(0, a), vb = MapPoint(0, b);
    const Vec3& corner = (mode == 0) == (va.z <= vb.z) ? a : b;
    return AxisValue(corner, DepthAxis());
}

int16_t OrthoView::DepthExtreme16(int16_t mode, const int16_t a[3], const int16_t b[3]) const {
    return int16_t(DepthExtreme(mode, Wide(a), Wide(b)));
}

// Directions can share the point mapping because it has no translation.
void OrthoView::MapDirection(int16_t mode, const int16_t in[3], int16_t out[3]) const {
    MapTriple16(mode, in, out);
}

// The clip rectangle extended to nearly the full 16.16 range in depth. Mapping may negate axes, so
// low and high are sorted again afterwards.
void OrthoView::WorldBox(Vec3* low, Vec3* high) const {
    const Fixed limit = 32767 * FIXED_ONE;
    const Vec3 a = MapPoint(1, {clipRect.left * FIXED_ONE, clipRect.bottom * FIXED_ONE, -limit});
    const Vec3 b = MapPoint(1, {clipRect.right * FIXED_ONE, clipRect.top * FIXED_ONE, limit});
    *low = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    *high = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Depth plays no part, and points exactly on the clip edges are inside.
int16_t OrthoView::ContainsWorldPoint(const Vec3& point) const {
    const Vec2 p = WorldToPlane(point);
    return (p.x >= clipRect.left * FIXED_ONE && p.x <= clipRect.right * FIXED_ONE &&
            p.y >= clipRect.bottom * FIXED_ONE && p.y <= clipRect.top * FIXED_ONE)
               ? 1
               : 0;
}

// ---- Default drawing layer: GDI on the raster's current drawing context.

namespace {

// Settings last from one call to the next, so a caller that changes one must set it back or set it
// anew before the next drawing.
struct DrawState {
    Colour fore{0, 0, 0};
    Colour back{0xFFFF, 0xFFFF, 0xFFFF};
    int16_t pattern = PATTERN_SOLID;
    int16_t penMode = PEN_COPY;
    int16_t penWidth = 1;
    int16_t penHeight = 1;
} state;

// Channels are 16 bits wide and GDI takes 8, so the high byte is kept: 0x8000 becomes 128.
COLORREF Ref(const Colour& c) { return RGB(BYTE(c.red >> 8), BYTE(c.green >> 8), BYTE(c.blue >> 8)); }

// With the not-xor mix, drawing the same shape twice restores what was there, and white changes
// nothing.
int Rop(int16_t mode) {
    switch (mode) {
    case PEN_NOT_XOR:
    case 9:
    case PEN_ANTS: return R2_NOTXORPEN;
    case PEN_MERGE_NOT: return R2_MERGEPENNOT;
    default: return R2_COPYPEN;
    }
}

// The drawing layer's 8 x 8 fill patterns, one byte a row, the left pixel in
// bit 7: set bits take the colour, clear ones stay white (so that an
// inverting pen leaves them alone).
constexpr uint8_t PATTERNS[7][8] = {
    {},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 1 solid
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 2 sparse tint
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  // 3 checkerboard
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // 4 lines
    {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},  // 5 columns
    {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 6 single dot
};

// The caller owns the returned brush and must delete it. If the pattern cell cannot be made, a
// solid brush of the same colour stands in.
HBRUSH MakeBrush(const Colour& colour) {
    if (state.pattern < 2 || state.pattern > 6) return CreateSolidBrush(Ref(colour));
    HDC screen = GetDC(0);
    HDC cell = CreateCompatibleDC(screen);
    // Made from the screen context because a new memory context holds a monochrome bitmap, and a
    // bitmap compatible with that would lose the colour.
    HBITMAP bits = CreateCompatibleBitmap(screen, 8, 8);
    HBRUSH brush = 0;
    if (cell && bits) {
        HGDIOBJ old = SelectObject(cell, bits);
        PatBlt(cell, 0, 0, 8, 8, WHITENESS);
        const uint8_t* rows = PATTERNS[state.pattern];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[y] & (0x80 >> x)) SetPixel(cell, x, y, Ref(colour));
        // The bitmap has to leave the context before it can be deleted below.
        SelectObject(cell, old);
        brush = CreatePatternBrush(bits);
    }
    if (bits) DeleteObject(bits);
    if (cell) DeleteDC(cell);
    ReleaseDC(0, screen);
    return brush ? brush : CreateSolidBrush(Ref(colour));
}

void DefaultForeColor(const Colour& c) { state.fore = c; }
void DefaultBackColor(const Colour& c) { state.back = c; }
void DefaultFillPattern(int16_t p) { state.pattern = p; }
// Hands back the previous mode so that the caller can restore it after an inverting draw.
int16_t DefaultPenMode(int16_t m) {
    int16_t previous = state.penMode;
    state.penMode = m;
    return previous;
}
void DefaultPenSize(int16_t w, int16_t h) {
    state.penWidth = w;
    state.penHeight = h;
}
// The position lives in the device context and not in the shared state, so a following line must
// be drawn on the same context.
void DefaultMoveTo(int16_t x, int16_t y) {
    if (HDC dc = CurrentDrawDC()) MoveToEx(dc, x, y, nullptr);
}
void DefaultLineTo(int16_t x, int16_t y) {
    HDC dc = CurrentDrawDC();
    if (!dc) return;
    // GDI draws PS_DOT as dots only at width 1. Widths of 0 or less are raised to 1.
    HPEN pen = CreatePen(state.penMode == PEN_ANTS ? PS_DOT : PS_SOLID,
                         state.penWidth > 1 ? state.penWidth : 1, Ref(state.fore));
    HGDIOBJ old = SelectObject(dc, pen);
    int oldRop = SetROP2(dc, Rop(state.penMode));
    ::LineTo(dc, x, y);
    SetROP2(dc, oldRop);
    // The old pen goes back first, because a pen must not be deleted while it is selected.
    SelectObject(dc, old);
    DeleteObject(pen);
}
void DefaultPaintRect(const Rect& r) {
    HDC dc = CurrentDrawDC();
    if (!dc) return;
    RECT rect{r.left, r.top, r.right, r.bottom};
    HBRUSH brush = MakeBrush(state.fore);
    if (Rop(state.penMode) == R2_COPYPEN) {
        FillRect(dc, &rect, brush);
    } else {
        // FillRect ignores the mix mode; inverting handles and rows need it.
        const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        // Without a pen no outline is drawn, which would otherwise be mixed in along with the
        // fill.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        int oldRop = SetROP2(dc, Rop(state.penMode));
        Polygon(dc, corners, 4);
        SetROP2(dc, oldRop);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
    DeleteObject(brush);
}
void DefaultFrameRect(const Rect& r) {
    HDC dc = CurrentDrawDC();
    if (!dc) return;
    RECT rect{r.left, r.top, r.right, r.bottom};
    HBRUSH brush = CreateSolidBrush(Ref(state.fore));
    ::FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}
// Patterns repeat every 8 pixels, so the low three bits are enough, also for negative origins: -3
// gives 5.
void DefaultDotPattern(int16_t h, int16_t v) {
    if (HDC dc = CurrentDrawDC()) SetBrushOrg(dc, h & 7, v & 7);
}
// Fill and frame are chosen separately by the mode bits, and both use the current mix mode. Fewer
// than two points draw nothing.
void DefaultFillPolygon(const Point* points, int32_t count, const Colour& fill, const Colour& frame,
                        int16_t mode) {
    const bool framed = (mode & POLY_FRAME) != 0;
    HDC dc = CurrentDrawDC();
    if (!dc || count < 2) return;
    POINT stack[64];
    // Up to 64 points stay on the stack; from 65 on they take a pool block, which is freed at the
    // end.
    POINT* gdiPoints = count <= 64 ? stack : static_cast<POINT*>(PoolAllocate(sizeof(POINT) * count, false));
    if (!gdiPoints) return;
    for (int32_t i = 0; i < count; ++i) gdiPoints[i] = {points[i].x, points[i].y};
    HBRUSH brush = (mode & POLY_FILL) ? MakeBrush(fill) : HBRUSH(0);
    HPEN pen = framed ? CreatePen(PS_SOLID, state.penWidth > 1 ? state.penWidth : 1, Ref(frame))
                      : HPEN(GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int oldRop = SetROP2(dc, Rop(state.penMode));
    Polygon(dc, gdiPoints, count);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    if (brush) DeleteObject(brush);
    // Without a frame the pen is a stock object, which is not ours to delete.
    if (framed) DeleteObject(pen);
    if (gdiPoints != stack) PoolFree(gdiPoints);
}

// The length is passed on, so the text needs no terminating zero. The background mode is made
// transparent so that the letters do not paint a box behind them.
void DefaultDrawTextAt(const char* text, int32_t count, int16_t x, int16_t y) {
    HDC dc = CurrentDrawDC();
    if (!dc || count <= 0) return;
    COLORREF old = SetTextColor(dc, Ref(state.fore));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    TextOut(dc, x, y, text, count);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, old);
}

// Takes points in view coordinates and draws them once converted to screen points; a null or empty
// result draws nothing.
void DefaultFillViewPolygon(const O_Array* viewPoints, const Colour& fill, const Colour& frame, int16_t mode) {
    const O_Array* screen = PointsToScreen(viewPoints, 1);
    if (screen && screen->Count() > 0) DefaultFillPolygon(screen->At<Point>(0), screen->Count(), fill, frame, mode);
}

// The private font file is the framework's; until it is installed the
// context's own font draws.
void DefaultSetTextFont(int16_t, int16_t, int16_t) {}

// The entries are matched by position, so their order must follow the fields of
// DesignDrawingTable.
constexpr DesignDrawingTable DEFAULT_DRAWING = {
    DefaultForeColor, DefaultBackColor, DefaultFillPattern, DefaultPenMode,
    DefaultPenSize,   DefaultMoveTo,    DefaultLineTo,      DefaultPaintRect,
    DefaultFrameRect, DefaultDotPattern, DefaultFillPolygon, DefaultDrawTextAt, DefaultSetTextFont,
    DefaultFillViewPolygon,
};

template <class T>
void Take(T& slot, T given, T fallback) { slot = given ? given : fallback; }

}  // namespace

// Starts with the defaults, so views can draw before anything is installed.
DesignDrawingTable DesignDrawing = DEFAULT_DRAWING;

// A null entry goes back to the default function, not to the one installed before. The returned
// copy of the old table can be installed again to undo the change. A field added to the table
// needs its own line here, or it would keep its old function.
DesignDrawingTable InstallDesignDrawing(const DesignDrawingTable& t) {
    DesignDrawingTable previous = DesignDrawing;
    const DesignDrawingTable& d = DEFAULT_DRAWING;
    Take(DesignDrawing.setForeColor, t.setForeColor, d.setForeColor);
    Take(DesignDrawing.setBackColor, t.setBackColor, d.setBackColor);
    Take(DesignDrawing.setFillPattern, t.setFillPattern, d.setFillPattern);
    Take(DesignDrawing.setPenMode, t.setPenMode, d.setPenMode);
    Take(DesignDrawing.setPenSize, t.setPenSize, d.setPenSize);
    Take(DesignDrawing.moveTo, t.moveTo, d.moveTo);
    Take(DesignDrawing.lineTo, t.lineTo, d.lineTo);
    Take(DesignDrawing.paintRect, t.paintRect, d.paintRect);
    Take(DesignDrawing.frameRect, t.frameRect, d.frameRect);
    Take(DesignDrawing.setDotPattern, t.setDotPattern, d.setDotPattern);
    Take(DesignDrawing.fillPolygon, t.fillPolygon, d.fillPolygon);
    Take(DesignDrawing.drawTextAt, t.drawTextAt, d.drawTextAt);
    Take(DesignDrawing.setTextFont, t.setTextFont, d.setTextFont);
    Take(DesignDrawing.fillViewPolygon, t.fillViewPolygon, d.fillViewPolygon);
    return previous;
}
