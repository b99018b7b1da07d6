/*
 * Pins down how an OrthoView turns world coordinates into view coordinates (h, v, depth) and back,
 * as signed axis swaps chosen by the view code. Direction 0 maps world to view and direction 1
 * maps back. Codes 1 to 6 look along the world axes and must round trip; 7 and 8 get their own
 * expectations. Later tests build on the same mapping: normals, box corners, depth extremes,
 * pixels and the clip rectangle. Tests start from ViewOf, and those that need a clip rectangle or
 * another scale set it afterwards.
 */
#include "design/ortho_view.h"

#include <gtest/gtest.h>

#include "core/array.h"
#include "core/predicates.h"

namespace {

// Converts to 16.16 fixed point, cutting towards zero: F(1.25) is 81920, while F(0.1) is 6553 and
// slightly less than 0.1.
constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

OrthoView ViewOf(int16_t code) {
    OrthoView v{};
    v.Init();
    v.SetViewCode(code);
    v.scale = FIXED_ONE;
    return v;
}

TEST(OrthoView, MapPointRoundTripsAndOrdersByView) {
    // Three different magnitudes, so a swapped axis or a lost sign cannot pass unnoticed.
    const Vec3 p{F(3), F(4), F(5)};
    struct Case { int16_t code; Vec3 view; };
    const Case cases[] = {
        {1, {F(3), F(4), F(5)}},  {2, {F(-3), F(4), F(-5)}}, {3, {F(3), F(5), F(-4)}},
        {4, {F(-3), F(5), F(4)}}, {5, {F(4), F(5), F(3)}},   {6, {F(-4), F(5), F(-3)}},
    };
    for (const Case& c : cases) {
        OrthoView v = ViewOf(c.code);
        EXPECT_EQ(v.MapPoint(0, p), c.view) << c.code;
        EXPECT_EQ(v.MapPoint(1, v.MapPoint(0, p)), p) << c.code;
        int16_t s[3] = {3, 4, 5}, out[3];
        v.MapTriple16(0, s, out);
        // The 16-bit variant works in whole units, so its depth is scaled up before the
        // comparison.
        EXPECT_EQ(Fixed(out[2]) * FIXED_ONE, c.view.z) << c.code;
    }
    // Code 7 negates x and drops z in both directions, so depth cannot be recovered from it.
    EXPECT_EQ(ViewOf(7).MapPoint(0, p), (Vec3{F(-3), F(4), 0}));
    EXPECT_EQ(ViewOf(7).MapPoint(1, p), (Vec3{F(-3), F(4), 0}));
    EXPECT_EQ(ViewOf(8).MapPoint(1, p), p);
    // A direction other than 0 or 1 gives zeros, not the unmapped point.
    EXPECT_EQ(ViewOf(1).MapPoint(2, p), (Vec3{0, 0, 0}));
}

TEST(OrthoView, RotationMapsAreInverse) {
    const Vec3 a{F(0.1), F(0.2), F(0.3)};
    for (int16_t code = 1; code <= 6; ++code) {
        OrthoView v = ViewOf(code);
        EXPECT_EQ(v.MapRotation(1, v.MapRotation(0, a)), a) << code;
        // The in-plane angle of a turn made for this view is the angle itself.
        EXPECT_EQ(v.PickComponent(v.RotationForAngle(F(0.25)), 1), F(0.25)) << code;
    }
    EXPECT_EQ(ViewOf(7).MapRotation(0, a), (Vec3{0, 0, 0}));
}

TEST(OrthoView, RotationDegreesRoundsHalfDownAndWraps) {
    OrthoView v = ViewOf(1);
    constexpr Fixed R2D = 0x394BB8;
    // Radians whose product with the factor lands on exact degree values.
    auto degrees = [&](Fixed wantDegrees) {
        // One step of r moves the product by about 57 raw units, so an exact hit is not assured.
        // The loops leave it at the wanted value or just below.
        Fixed r = FixedDiv(wantDegrees, R2D);
        while (FixedMul(r, R2D) < wantDegrees) ++r;
        while (FixedMul(r, R2D) > wantDegrees) --r;
        return v.RotationDegrees({0, 0, r});
    };
    EXPECT_EQ(degrees(F(10.5)), 10);
    // 0x100 raw units is more than one step of r, so the product stays above 10.5 and must round
    // up.
    EXPECT_EQ(degrees(F(10.5) + 0x100), 11);
    EXPECT_EQ(degrees(F(-1)), 359);
    // -0.5 wraps to 359.5, and the half goes down to 359.
    EXPECT_EQ(degrees(F(-0.5)), 359);
    EXPECT_EQ(degrees(F(360)), 0);
}

TEST(OrthoView, ClassifyNormalAndAxisCodes) {
    OrthoView top = ViewOf(1);
    // The depth component decides: 5 still counts as edge-on, 6 is the first value that faces the
    // viewer.
    EXPECT_EQ(top.ClassifyNormal(0, 0, 5), NORMAL_EDGE_ON);
    EXPECT_EQ(top.ClassifyNormal(0, 0, 6), 5);
    EXPECT_EQ(top.ClassifyNormal(1, 0, -6), 8);
    // View 3 has depth -y, so a y of -256 becomes +256 and classifies like a positive z in view 1.
    EXPECT_EQ(ViewOf(3).ClassifyNormal(0, -256, 0), 5);
    EXPECT_EQ(ViewOf(7).ClassifyNormal(0, 0, 256), 0);
    // Indexed by code - 1: from view 5, axis 1 leads to view 1 and axis 2 to view 6.
    const int16_t alongX[6] = {4, 3, 6, 5, 1, 2}, alongY[6] = {4, 3, 2, 1, 6, 5};
    for (int16_t code = 1; code <= 6; ++code) {
        OrthoView v = ViewOf(code);
        EXPECT_EQ(v.ViewCodeForAxis(1), alongX[code - 1]);
        EXPECT_EQ(v.ViewCodeForAxis(2), alongY[code - 1]);
        EXPECT_EQ(v.ViewCodeForAxis(3), code);
    }
    // The answer is the world axis counted from 1, without its sign: view 4 has depth y, view 6
    // has depth -x.
    EXPECT_EQ(ViewOf(4).DepthAxis(), 2);
    EXPECT_EQ(ViewOf(6).DepthAxis(), 1);
    EXPECT_EQ(ViewOf(8).DepthAxis(), 3);
}

TEST(OrthoView, SidesSurfacePointsAndClip) {
    OrthoView v = ViewOf(1);
    EXPECT_EQ(v.SetSurfaceSide(1), 1);
    EXPECT_EQ(v.ViewCode(), 1);
    EXPECT_EQ(v.SideIndex(5), 5);
    // Choosing side 0 also changes the view code to 7, which is why SurfacePoint below mirrors h.
    v.SetSurfaceSide(0);
    EXPECT_EQ(v.ViewCode(), 7);
    EXPECT_EQ(v.SideIndex(5), 0);
    EXPECT_EQ(v.SurfacePoint(F(2), F(3)), (Vec2{F(-2), F(3)}));
    v.SetSurfaceSide(2);
    EXPECT_EQ(v.SideIndex(5), 2);
    EXPECT_EQ(ViewOf(1).SurfacePoint(F(2), F(3)), (Vec2{0, F(3)}));

    v.clipRect = {0, 10, 20, 0};  // v up: top is the larger v
    EXPECT_EQ(v.RectVisible({20, 12, 25, 10}), 1);  // touching edges meet
    EXPECT_EQ(v.RectVisible({21, 12, 25, 10}), 0);
    EXPECT_EQ(v.RectVisible({5, -1, 6, -3}), 0);
}

TEST(OrthoView, PixelsNegateVerticalAndRound) {
    OrthoView v = ViewOf(3);
    v.scale = F(2);
    // View 3 gives depth -y = -3, scaled to -6; the expected 6 shows that depth changes sign just
    // as v does.
    PixelQuad q = v.WorldToPixel3({F(1.25), F(3), F(-2)});
    EXPECT_EQ(q.h, 3);  // 2.5 rounds up
    EXPECT_EQ(q.v, 4);  // z = -2 is v -2, scaled -4, negated
    EXPECT_EQ(q.depth, 6);
    EXPECT_EQ(q.zero, 0);
    PixelPair p = v.ScaleToPixel2(F(1), F(1));
    EXPECT_EQ(p.h, 2);
    EXPECT_EQ(p.v, -2);
}

TEST(OrthoView, FitOutlineCentresAndKeepsWinding) {
    OrthoView v = ViewOf(1);
    O_Array* list = new O_Array;
    ASSERT_EQ(list->Init(0, sizeof(Vec2), 4), 0);
    EXPECT_EQ(v.FitOutline(list, nullptr), (Vec3{0, 0, 0}));
    const Vec2 pts[] = {{F(10), F(0)}, {F(10), F(10)}, {F(20), F(10)}, {F(20), F(0)}};
    for (const Vec2& p : pts) list->Append(&p);
    Vec3 c = v.FitOutline(list, nullptr);
    EXPECT_EQ(c, (Vec3{F(15), F(5), 0}));
    EXPECT_EQ(*list->At<Vec2>(0), (Vec2{F(-5), F(-5)}));
    // Taken after the first fit, so it is the winding FitOutline leaves behind; the reversed list
    // must end up with the same one.
    const int16_t before = PolygonOrientation(list);
    // The other winding drawn in the Top view leaves with the same winding.
    O_Array* other = new O_Array;
    ASSERT_EQ(other->Init(0, sizeof(Vec2), 4), 0);
    for (int i = 3; i >= 0; --i) other->Append(&pts[i]);
    v.FitOutline(other, nullptr);
    EXPECT_EQ(PolygonOrientation(other), before);
    list->Destroy();
    other->Destroy();
}

}  // namespace

namespace {

TEST(OrthoView, BoxCornersAndDepthExtremesInViewOrder) {
    // Neither point is the low corner, since z runs from 3 down to -6. The minimum and maximum
    // must be taken per axis after mapping: y -2..5 becomes depth -5..2.
    const Vec3 a{F(1), F(-2), F(3)}, b{F(4), F(5), F(-6)};
    // Front: (h, v, depth) = (x, z, -y).
    OrthoView front = ViewOf(VIEW_FRONT);
    EXPECT_EQ(front.BoxCorner(0, a, b), (Vec3{F(1), F(-6), F(-5)}));
    EXPECT_EQ(front.BoxCorner(1, a, b), (Vec3{F(4), F(3), F(2)}));
    const int16_t sa[3] = {1, -2, 3}, sb[3] = {4, 5, -6};
    int16_t out[3];
    front.BoxCorner16(0, sa, sb, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -6);
    EXPECT_EQ(out[2], -5);
    // The viewer is at -y: the far corner has the larger y.
    EXPECT_EQ(front.DepthExtreme(0, a, b), F(5));
    // Depth extremes come back as world coordinates, not view depths: index 0 is the far side, 1
    // the near side.
    EXPECT_EQ(front.DepthExtreme(1, a, b), F(-2));
    EXPECT_EQ(front.DepthExtreme16(0, sa, sb), 5);
    // Top looks down from +z; Bottom from -z.
    EXPECT_EQ(ViewOf(VIEW_TOP).DepthExtreme(0, a, b), F(-6));
    EXPECT_EQ(ViewOf(VIEW_BOTTOM).DepthExtreme(0, a, b), F(3));
    EXPECT_EQ(ViewOf(VIEW_LEFT).DepthExtreme(1, a, b), F(1));
}

TEST(OrthoView, DirectionsMapBothWaysIn16Bits) {
    // -32768 has no positive counterpart in 16 bits. Negation has to wrap it to itself; clamping
    // to 32767 would bring back -32767.
    const int16_t d[3] = {-32768, 7, -9};
    for (int16_t code = 1; code <= 6; ++code) {
        OrthoView v = ViewOf(code);
        int16_t there[3], back[3];
        v.MapDirection(0, d, there);
        v.MapDirection(1, there, back);
        EXPECT_EQ(back[0], d[0]) << code;
        EXPECT_EQ(back[1], d[1]) << code;
        EXPECT_EQ(back[2], d[2]) << code;
    }
    int16_t out[3];
    ViewOf(VIEW_RIGHT).MapDirection(2, d, out);
    EXPECT_EQ(out[0] | out[1] | out[2], 0);
}

TEST(OrthoView, WorldBoxCoversTheClipRectangleAtAllDepths) {
    OrthoView v = ViewOf(VIEW_BACK);  // h = -x, v = z, depth = y
    v.Setup({0, 0, 100, 100}, {-10, 20, 30, -5}, 0, 0, FIXED_ONE, 4);
    Vec3 low, high;
    v.WorldBox(&low, &high);
    // h -10..30 with h = -x gives x -30..10. The clip rectangle does not bound depth, so y spans
    // the whole range.
    EXPECT_EQ(low, (Vec3{F(-30), F(-32767), F(-5)}));
    EXPECT_EQ(high, (Vec3{F(10), F(32767), F(20)}));
    struct Case {
        Vec3 p;
        int16_t inside;
    } cases[] = {
        {{F(0), F(999), F(0)}, 1},      // any depth
        {{F(-30), F(0), F(20)}, 1},     // corners count
        {{F(-30.5), F(0), F(0)}, 0},
        {{F(0), F(0), F(-5.5)}, 0},
    };
    // Edges are inclusive, but half a unit beyond is outside: x = -30.5 gives h 30.5, which
    // cutting to whole units would wrongly accept as 30.
    for (const Case& c : cases) EXPECT_EQ(v.ContainsWorldPoint(c.p), c.inside);
}

}  // namespace
