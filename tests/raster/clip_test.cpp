// The 16.16 clipper against raster windows: repeated corners, points far
// outside the window, concave polygons that cross an edge many times, and
// texture coordinates at the cuts.
#include "raster/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/array.h"
#include "raster/poly_set.h"

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536); }
double D(Fixed v) { return v / 65536.0; }

std::vector<FixedPoint> Clip(const O_PolySet* w, const std::vector<Point>& pts, int16_t margin = 0) {
    const FixedPoint* out;
    int n;
    if (w->ClipPolygon(pts.data(), int(pts.size()), &out, &n, margin) < 0) return {};
    return {out, out + n};
}

// A diamond window inside 0..40.
O_PolySet* Diamond(O_PolySet* base) {
    O_Array corners;
    corners.Init(0, sizeof(Point), 8);
    for (Point p : {Point{20, 2}, Point{38, 20}, Point{20, 38}, Point{2, 20}}) corners.Append(&p);
    return O_PolySet::IntersectPolygon(base, &corners);
}

bool Inside(const O_PolySet* w, const FixedPoint& p) {
    return p.x >= w->minX && p.x <= w->maxX && p.y >= w->minY && p.y <= w->maxY;
}

}  // namespace

TEST(WindowClip, RepeatedCornersNeverMakeAnEdge) {
    // Consecutive repeats and a closing repeat are dropped before the edges.
    O_PolySet set;
    set.Init(0, sizeof(PolyBand), 8);
    std::vector<Point> pts = {{0, 0}, {0, 0}, {20, 0}, {20, 20}, {20, 20}, {0, 20}, {0, 0}};
    set.BuildWindow(nullptr, pts.data(), int(pts.size()));
    ASSERT_EQ(set.empty, 0);
    ASSERT_EQ(set.windowPoints.size(), 4u);
    for (const EdgeLine& e : set.windowEdges) EXPECT_TRUE(e.a != 0 || e.b != 0);
    // A polygon half across the window is cut at the true right edge.
    std::vector<FixedPoint> cut = Clip(&set, {{10, 5}, {30, 5}, {30, 15}, {10, 15}});
    ASSERT_EQ(cut.size(), 4u);
    for (const FixedPoint& p : cut) EXPECT_TRUE(p.x == F(10) || p.x == F(19.75));

    // Two distinct corners are no window at all, however large their box.
    O_PolySet line;
    line.Init(0, sizeof(PolyBand), 8);
    std::vector<Point> two = {{0, 0}, {20, 20}, {20, 20}, {0, 0}};
    line.BuildWindow(nullptr, two.data(), int(two.size()));
    EXPECT_EQ(line.empty, 1);
    EXPECT_TRUE(line.windowEdges.empty());
    // A zero-size rectangle is empty before any edge is made.
    EXPECT_EQ(O_PolySet::InitRect({5, 5, 5, 5}), nullptr);
}

TEST(WindowClip, PointsFarOutsideKeepTheirSide) {
    O_PolySet* base = O_PolySet::InitRect({0, 0, 40, 40});
    O_PolySet* diamond = Diamond(base);
    ASSERT_NE(diamond, nullptr);
    ASSERT_EQ(diamond->windowPoints.size(), 4u);
    // A triangle holding the whole window, from corners near the 16-bit
    // limits: a*x + b*y + c reaches about 45,000 there, past a Fixed.
    std::vector<FixedPoint> all = Clip(diamond, {{-32000, -32000}, {32000, -32000}, {0, 32000}});
    // Crossings on edges this long are good to a pixel or two.
    ASSERT_EQ(all.size(), 4u);
    for (const FixedPoint& corner : diamond->windowPoints) {
        double best = 1e9;
        for (const FixedPoint& p : all) best = std::min(best, std::hypot(D(p.x - corner.x), D(p.y - corner.y)));
        EXPECT_LT(best, 2.0) << D(corner.x) << "," << D(corner.y);
    }
    // Box differences near -32768 do not wrap: this polygon overlaps the window.
    EXPECT_FALSE(Clip(base, {{-32768, 5}, {30, 5}, {30, 30}}).empty());
    EXPECT_TRUE(Clip(base, {{-32768, 5}, {-32000, 5}, {-32000, 30}}).empty());
    O_PolySet::Delete(diamond);
    O_PolySet::Delete(base);
}

TEST(WindowClip, ConcavePolygonCrossingOneEdgeManyTimes) {
    // A comb whose twenty teeth cross the top edge: one pass gives far more
    // points than the polygon and the window corners together.
    O_PolySet* w = O_PolySet::InitRect({0, 0, 200, 100});
    std::vector<Point> comb = {{2, 50}};
    for (int k = 0; k < 20; ++k) {
        comb.push_back({int16_t(4 + 9 * k), -20});
        comb.push_back({int16_t(8 + 9 * k), 20});
    }
    comb.push_back({190, 50});
    std::vector<FixedPoint> out = Clip(w, comb);
    EXPECT_GT(out.size(), comb.size() + 4);
    EXPECT_EQ(out.size(), 2 + 20 * 3u);  // each tooth: two crossings and its foot
    for (const FixedPoint& p : out) EXPECT_TRUE(Inside(w, p)) << D(p.x) << "," << D(p.y);
    O_PolySet::Delete(w);
}

TEST(TexturePoint, EqualDepthsInterpolateLinearly) {
    TexVertex a{0, 0, F(0.5)}, b{F(10), 0, F(0.5)}, c{F(2.5), 0, F(0.5)};
    Vec2 t = InterpolateTexturePoint(a, {F(8), F(100)}, b, {F(16), F(60)}, F(0.25), c);
    EXPECT_EQ(t.x, F(10));
    EXPECT_EQ(t.y, F(90));
}

TEST(TexturePoint, PerspectiveCutsAtEitherEnd) {
    // Reciprocal depths: u at the cut is (uA zA (1 - t) + uB zB t) / zC.
    struct Case {
        double za, zb, t, ua, ub;
    } cases[] = {
        {0.5, 0.25, 0.5, 10, 30},
        {1.0 / 64, 1.0, 0.00366, 0, 640},  // the nearer end B has rB near 52
        {1.0, 1.0 / 64, 0.99634, 640, 0},  // the same seen from the other end
        {1.0 / 64, 1.0, 0.00366, 300, 640},
    };
    for (const Case& k : cases) {
        TexVertex a{0, 0, F(k.za)}, b{F(100), 0, F(k.zb)};
        TexVertex c{0, 0, Fixed(std::lround((k.za + (k.zb - k.za) * k.t) * 65536))};
        double zc = D(c.z), t = D(F(k.t));
        double expected = (k.ua * k.za * (1 - t) + k.ub * k.zb * t) / zc;
        Vec2 got = InterpolateTexturePoint(a, {F(k.ua), F(k.ua)}, b, {F(k.ub), F(k.ub)}, F(k.t), c);
        EXPECT_NEAR(D(got.x), expected, 0.02 * std::max(1.0, expected) + 0.5) << k.za << " " << k.ub;
        EXPECT_EQ(got.x, got.y);
    }
}

TEST(TexturedClip, CutsCarryDepthAndCoordinates) {
    O_PolySet* w = O_PolySet::InitRect({0, 0, 20, 20});
    // A square across the right edge at one depth: coordinates run with x.
    TexVertex v[4] = {{F(10), F(5), F(0.5)}, {F(30), F(5), F(0.5)}, {F(30), F(15), F(0.5)}, {F(10), F(15), F(0.5)}};
    Vec2 c[4] = {{F(0), F(0)}, {F(40), F(0)}, {F(40), F(20)}, {F(0), F(20)}};
    const TexVertex* ov;
    const Vec2* oc;
    int n;
    ASSERT_EQ(ClipTexturedPolygon(w, v, c, 4, &ov, &oc, &n, 0), 0);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(ov[i].z, F(0.5));
        EXPECT_NEAR(D(oc[i].x), 2 * (D(ov[i].x) - 10), 0.01);
        EXPECT_NEAR(D(oc[i].y), 2 * (D(ov[i].y) - 5), 0.01);
        EXPECT_LE(ov[i].x, F(19.75));
    }
    // All inside: unchanged.
    TexVertex in[3] = {{F(2), F(2), F(1)}, {F(8), F(2), F(2)}, {F(5), F(9), F(3)}};
    ASSERT_EQ(ClipTexturedPolygon(w, in, c, 3, &ov, &oc, &n, 0), 0);
    ASSERT_EQ(n, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ov[i], in[i]);
    // Outside: nothing.
    TexVertex out[3] = {{F(30), F(2), F(1)}, {F(38), F(2), F(1)}, {F(35), F(9), F(1)}};
    EXPECT_EQ(ClipTexturedPolygon(w, out, c, 3, &ov, &oc, &n, 0), -1);
    O_PolySet::Delete(w);
}
