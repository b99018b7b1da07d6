#include "raster/poly_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536); }

std::vector<FixedPoint> Clip(const O_PolySet* w, std::vector<Point> pts, int16_t margin = 0) {
    const FixedPoint* out;
    int n;
    if (w->ClipPolygon(pts.data(), int(pts.size()), &out, &n, margin) < 0) return {};
    return {out, out + n};
}

}  // namespace

TEST(PolySet, WindowSizeLimits) {
    O_PolySet* narrow = O_PolySet::InitRect({0, 0, 4, 10});
    EXPECT_EQ(narrow, nullptr);  // 3.5 pixels after the quarter-pixel shrink
    O_PolySet* w = O_PolySet::InitRect({0, 0, 5, 10});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->minX, F(0.25));
    EXPECT_EQ(w->maxX, F(4.75));
    EXPECT_EQ(w->windowPoints[2].x, F(4.75));
    EXPECT_EQ(w->windowPoints[2].y, F(9.75));
    O_PolySet::Delete(w);
    Fixed saved = O_PolySet::minimumWindowSize;
    O_PolySet::minimumWindowSize = 0x1000;  // while printing
    O_PolySet* tiny = O_PolySet::InitRect({0, 0, 1, 1});
    EXPECT_NE(tiny, nullptr);
    O_PolySet::Delete(tiny);
    O_PolySet::minimumWindowSize = saved;
}

TEST(PolySet, ClipPolygonAgainstTheWindow) {
    O_PolySet* w = O_PolySet::InitRect({0, 0, 20, 20});
    // All inside: unchanged, same order.
    std::vector<FixedPoint> in = Clip(w, {{2, 2}, {10, 3}, {5, 9}});
    EXPECT_EQ(in, (std::vector<FixedPoint>{{F(2), F(2)}, {F(10), F(3)}, {F(5), F(9)}}));
    // A square larger than the window becomes the window.
    std::vector<FixedPoint> big = Clip(w, {{-5, -5}, {30, -5}, {30, 30}, {-5, 30}});
    ASSERT_EQ(big.size(), 4u);
    for (const FixedPoint& p : big) {
        EXPECT_TRUE(p.x == F(0.25) || p.x == F(19.75));
        EXPECT_TRUE(p.y == F(0.25) || p.y == F(19.75));
    }
    // Cut by the right edge: the crossing lies exactly on it.
    std::vector<FixedPoint> cut = Clip(w, {{10, 5}, {30, 5}, {30, 15}, {10, 15}});
    ASSERT_EQ(cut.size(), 4u);
    for (const FixedPoint& p : cut) EXPECT_TRUE(p.x == F(10) || p.x == F(19.75));
    // Outside, or overlapping by no area: nothing.
    EXPECT_TRUE(Clip(w, {{25, 5}, {30, 5}, {30, 8}}).empty());
    // Margin 4: a polygon whose box overlaps the window by 4 pixels is rejected.
    O_PolySet* w2 = O_PolySet::InitRect({0, 0, 20, 20});
    std::vector<Point> sliver = {{-10, 2}, {4, 2}, {4, 10}, {-10, 10}};
    EXPECT_TRUE(Clip(w2, sliver, 4).empty());
    EXPECT_FALSE(Clip(w2, sliver, 0).empty());
    O_PolySet::Delete(w);
    O_PolySet::Delete(w2);
}

TEST(PolySet, TouchingVertexIsKeptOnce) {
    // A diamond window and a triangle whose apex lies on its edge.
    O_PolySet* base = O_PolySet::InitRect({0, 0, 40, 40});
    O_Array corners;
    corners.Init(0, sizeof(Point), 8);
    for (Point p : {Point{20, 0}, Point{40, 20}, Point{20, 40}, Point{0, 20}}) corners.Append(&p);
    O_PolySet* diamond = O_PolySet::IntersectPolygon(base, &corners);
    ASSERT_NE(diamond, nullptr);
    std::vector<FixedPoint> r = Clip(diamond, {{20, 10}, {30, 20}, {20, 20}});
    EXPECT_EQ(r.size(), 3u);
    O_PolySet::Delete(diamond);
    O_PolySet::Delete(base);
}

TEST(PolySet, ClipSegment) {
    O_PolySet* w = O_PolySet::InitRect({0, 0, 10, 10});
    FixedPoint p{F(-5), F(5)}, q{F(15), F(5)};
    EXPECT_EQ(w->ClipSegment(&p, &q), 0);
    EXPECT_EQ(p.x, F(0.25));
    EXPECT_EQ(q.x, F(9.75));
    EXPECT_EQ(p.y, F(5));
    // Starting on a window edge and leaving the window: rejected.
    FixedPoint a{F(9.75), F(5)}, b{F(15), F(5)};
    EXPECT_EQ(w->ClipSegment(&a, &b), -1);
    FixedPoint c{F(20), F(20)}, d{F(30), F(30)};
    EXPECT_EQ(w->ClipSegment(&c, &d), -1);
    O_PolySet empty;
    empty.empty = 1;
    FixedPoint e{0, 0}, f{F(1), F(1)};
    EXPECT_EQ(empty.ClipSegment(&e, &f), -1);
    O_PolySet::Delete(w);
}

TEST(PolySet, ClipSegmentToRect) {
    Rect r{0, 0, 10, 10};
    Fixed x1 = F(-5), y1 = F(3), x2 = F(20), y2 = F(3);
    EXPECT_EQ(ClipSegmentToRect(r, &x1, &y1, &x2, &y2), 0);
    EXPECT_EQ(x1, F(0.25));
    EXPECT_EQ(x2, F(9.75));
    // A segment exactly on the left side lies a quarter pixel outside.
    Fixed a1 = 0, b1 = F(1), a2 = 0, b2 = F(8);
    EXPECT_EQ(ClipSegmentToRect(r, &a1, &b1, &a2, &b2), -1);
    // A diagonal through the corner is cut on both axes.
    Fixed c1 = F(-2), d1 = F(-2), c2 = F(12), d2 = F(12);
    EXPECT_EQ(ClipSegmentToRect(r, &c1, &d1, &c2, &d2), 0);
    EXPECT_EQ(c1, F(0.25));
    EXPECT_EQ(d1, F(0.25));
    EXPECT_EQ(c2, F(9.75));
    EXPECT_EQ(d2, F(9.75));
    // The widest rectangle there is.
    Fixed e1 = F(-3), f1 = 0, e2 = F(3), f2 = 0;
    EXPECT_EQ(ClipSegmentToRect({-32768, -32768, 32767, 32767}, &e1, &f1, &e2, &f2), 0);
    EXPECT_EQ(e1, F(-3));
}
