// The region engine against first principles: grid sampling of polygons,
// pixel-centre sampling of ellipses, and set algebra checked pixel by pixel.
#include "platform/region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shape {
    const char* name;
    std::vector<RgnPoint> points;
};

// Convex, concave, self-crossing and multiply wound outlines, in both
// orientations, with edges of every slope class.
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"square ccw", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        {"triangle", {{0, 0}, {10, 10}, {0, 10}}},
        {"thin sliver", {{0, 0}, {17, 3}, {1, 1}}},
        {"steep", {{3, -5}, {5, 14}, {2, 9}}},
        {"concave arrow", {{0, 0}, {12, 6}, {0, 12}, {5, 6}}},
        {"L", {{0, 0}, {4, 0}, {4, 8}, {9, 8}, {9, 11}, {0, 11}}},
        {"level left chain", {{0, 0}, {10, 0}, {10, 5}, {5, 10}, {3, 5}, {0, 5}}},
        {"pentagram", {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}}},
        {"bowtie", {{0, 0}, {12, 9}, {12, 0}, {0, 9}}},
        {"double loop",
         {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {0, 1}, {11, 1}, {11, 11}, {1, 11}, {1, 0}}},
        {"negative coords", {{-7, -3}, {5, -9}, {2, 6}, {-4, 2}}},
        {"degenerate line", {{0, 0}, {5, 5}, {10, 10}}},
    };
    return shapes;
}

// Winding number at the grid point (x, y), the pixel's top-left corner,
// where lines run: an edge counts when its rows [top, bottom) hold y and it
// crosses that row at or left of x. Exact integer arithmetic, one pixel at a
// time.
int WindingAt(const std::vector<RgnPoint>& pts, int x, int y) {
    int w = 0;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        RgnPoint a = pts[i], b = pts[(i + 1) % n];
        int dir = a.y < b.y ? 1 : -1;
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        if (!(a.y <= y && y < b.y)) continue;
        // crossing xc = a.x + (y - a.y) * dx / dy; counted when xc <= x
        long long dy = b.y - a.y, dx = b.x - a.x;
        if (a.x * dy + (y - a.y) * dx <= x * dy) w += dir;
    }
    return w;
}

bool Reference(const std::vector<RgnPoint>& pts, int mode, int x, int y) {
    int w = WindingAt(pts, x, y);
    return mode == RGN_FILL_WINDING ? w != 0 : (w & 1) != 0;
}

Region Poly(const std::vector<RgnPoint>& pts, int mode) {
    Region r;
    r.SetPolygon(pts.data(), pts.size(), mode);
    return r;
}

Region Rect(int l, int t, int r, int b) {
    Region g;
    g.SetRect(l, t, r, b);
    return g;
}

Region Combined(const Region& a, const Region& b, RgnOp op) {
    Region r;
    r.Combine(a, b, op);
    return r;
}

std::string Rows(const Region& r, int top, int bottom, int left, int right) {
    std::string s;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) s += r.Contains(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

// Checks the canonical form: bands ascending and non-empty, spans ascending,
// non-empty and not touching, equal neighbouring bands joined, box exact.
void ExpectCanonical(const Region& r) {
    const auto& bands = r.Bands();
    RgnBox box{0, 0, 0, 0};
    for (size_t i = 0; i < bands.size(); ++i) {
        const RgnBand& b = bands[i];
        ASSERT_LT(b.y0, b.y1);
        ASSERT_GT(b.count, 0u);
        const RgnSpan* s = r.SpansOf(b);
        for (uint32_t k = 0; k < b.count; ++k) {
            ASSERT_LT(s[k].x0, s[k].x1);
            if (k) {
                ASSERT_LT(s[k - 1].x1, s[k].x0);
            }
        }
        if (i) {
            const RgnBand& p = bands[i - 1];
            ASSERT_LE(p.y1, b.y0);
            bool same = p.count == b.count &&
                        std::equal(s, s + b.count, r.SpansOf(p));
            ASSERT_FALSE(p.y1 == b.y0 && same) << "unjoined equal bands";
        }
        box = i == 0 ? RgnBox{s[0].x0, b.y0, s[b.count - 1].x1, b.y1}
                     : RgnBox{std::min(box.left, s[0].x0), box.top,
                              std::max(box.right, s[b.count - 1].x1), b.y1};
    }
    EXPECT_EQ(r.Box(), box);
}

TEST(RegionPolygon, MatchesGridSamplingForEveryShapeAndRule) {
    for (const Shape& shape : Shapes()) {
        for (int mode : {RGN_FILL_ALTERNATE, RGN_FILL_WINDING}) {
            SCOPED_TRACE(std::string(shape.name) + (mode == RGN_FILL_WINDING ? " winding" : " alternate"));
            Region r = Poly(shape.points, mode);
            ExpectCanonical(r);
            for (int y = -12; y < 24; ++y)
                for (int x = -12; x < 24; ++x)
                    ASSERT_EQ(r.Contains(x, y), Reference(shape.points, mode, x, y))
                        << "pixel " << x << "," << y;
        }
    }
}

TEST(RegionPolygon, RandomOutlinesMatchGridSampling) {
    uint32_t seed = 12345;
    auto next = [&](int lo, int hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + int((seed >> 16) % uint32_t(hi - lo + 1));
    };
    for (int k = 0; k < 60; ++k) {
        std::vector<RgnPoint> pts(size_t(next(3, 12)));
        for (RgnPoint& p : pts) p = {next(-20, 40), next(-20, 40)};
        int mode = k % 2 ? RGN_FILL_WINDING : RGN_FILL_ALTERNATE;
        Region r = Poly(pts, mode);
        ExpectCanonical(r);
        for (int y = -21; y < 42; ++y)
            for (int x = -21; x < 42; ++x)
                ASSERT_EQ(r.Contains(x, y), Reference(pts, mode, x, y))
                    << "outline " << k << " pixel " << x << "," << y;
    }
}

TEST(RegionPolygon, HandComputedPixels) {
    // Right and bottom edges are out; orientation does not matter.
    Region sq = Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, RGN_FILL_WINDING);
    EXPECT_TRUE(sq == Rect(0, 0, 10, 10));
    EXPECT_EQ(sq.Kind(), RGN_KIND_SIMPLE);
    EXPECT_TRUE(Poly({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, RGN_FILL_ALTERNATE) == sq);

    // The diagonal passes through the grid points it meets; the pixels right
    // of them lie on the right edge and stay out.
    Region tri = Poly({{0, 0}, {4, 4}, {0, 4}}, RGN_FILL_ALTERNATE);
    EXPECT_EQ(Rows(tri, 0, 4, 0, 5),
              ".....\n"
              "#....\n"
              "##...\n"
              "###..\n");
    // Mirrored, the diagonal is a left edge and its pixels are in; the apex
    // row has no width.
    Region mirrored = Poly({{4, 0}, {4, 4}, {0, 4}}, RGN_FILL_ALTERNATE);
    EXPECT_EQ(Rows(mirrored, 0, 4, 0, 5),
              ".....\n"
              "...#.\n"
              "..##.\n"
              ".###.\n");
    // A slanted triangle: each row runs from the ceiling of its left crossing
    // to before the ceiling of its right one; the top vertex's row is empty.
    Region slanted = Poly({{4, 4}, {40, 10}, {12, 34}}, RGN_FILL_WINDING);
    EXPECT_EQ(Rows(slanted, 4, 5, 0, 48), std::string(48, '.') + "\n");
    const struct {
        int y, x0, x1;
    } rows[] = {{5, 5, 10}, {10, 6, 40}, {11, 6, 39}, {20, 9, 29}, {33, 12, 14}};
    for (const auto& row : rows) {
        std::string expected(48, '.');
        for (int x = row.x0; x < row.x1; ++x) expected[size_t(x)] = '#';
        EXPECT_EQ(Rows(slanted, row.y, row.y + 1, 0, 48), expected + "\n") << "row " << row.y;
    }
    EXPECT_TRUE(Rows(slanted, 34, 35, 0, 48).find('#') == std::string::npos);
}

TEST(RegionPolygon, FillRulesDifferOnlyWhereWoundTwice) {
    const auto& star = Shapes()[8].points;  // pentagram
    Region alt = Poly(star, RGN_FILL_ALTERNATE), win = Poly(star, RGN_FILL_WINDING);
    EXPECT_FALSE(alt.Contains(10, 10));  // the centre is wound twice
    EXPECT_TRUE(win.Contains(10, 10));
    EXPECT_TRUE(alt.Contains(10, 3) && win.Contains(10, 3));  // a point of the star
    EXPECT_TRUE(Combined(win, alt, RgnOp::Diff).Contains(10, 10));
    EXPECT_TRUE(Combined(alt, win, RgnOp::Diff).IsEmpty());
}

TEST(RegionPolygon, TilesSharingEdgesMeetWithoutOverlapOrGap) {
    // A fan of triangles round an inner point tiles the hexagon; the tiles
    // share slanted edges that pass through pixel centres.
    std::vector<RgnPoint> hex = {{0, 6}, {6, 0}, {18, 0}, {24, 6}, {18, 12}, {6, 12}};
    RgnPoint c{11, 5};
    Region all = Poly(hex, RGN_FILL_WINDING);
    Region sum;
    for (size_t i = 0; i < hex.size(); ++i) {
        Region tile = Poly({c, hex[i], hex[(i + 1) % hex.size()]}, RGN_FILL_WINDING);
        EXPECT_TRUE(Combined(sum, tile, RgnOp::And).IsEmpty()) << "tile " << i;
        sum.Combine(sum, tile, RgnOp::Or);
    }
    EXPECT_TRUE(sum == all);
    // Rectangles side by side: union is one rectangle.
    EXPECT_TRUE(Combined(Rect(0, 0, 5, 5), Rect(5, 0, 9, 5), RgnOp::Or) == Rect(0, 0, 9, 5));
    EXPECT_TRUE(Combined(Rect(0, 0, 5, 5), Rect(0, 5, 5, 8), RgnOp::Or) == Rect(0, 0, 5, 8));
}

TEST(RegionPolygon, DegenerateInputIsEmpty) {
    EXPECT_TRUE(Poly({}, RGN_FILL_WINDING).IsEmpty());
    EXPECT_TRUE(Poly({{1, 1}, {5, 9}}, RGN_FILL_WINDING).IsEmpty());
    EXPECT_TRUE(Poly({{0, 3}, {9, 3}, {4, 3}}, RGN_FILL_WINDING).IsEmpty());
    EXPECT_EQ(Poly({}, RGN_FILL_WINDING).Kind(), RGN_KIND_NULL);
    EXPECT_EQ(Poly({}, RGN_FILL_WINDING).Box(), (RgnBox{0, 0, 0, 0}));
}

TEST(RegionPolygon, FullSixteenBitRangeNeedsNoWrap) {
    Region big = Poly({{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}},
                      RGN_FILL_WINDING);
    EXPECT_TRUE(big == Rect(-32768, -32768, 32767, 32767));
    Region wedge = Poly({{-32768, -32768}, {32767, 32767}, {-32768, 32767}}, RGN_FILL_WINDING);
    EXPECT_TRUE(wedge.Contains(0, 1));
    EXPECT_FALSE(wedge.Contains(1, 0));
    EXPECT_EQ(wedge.Box(), (RgnBox{-32768, -32767, 32766, 32767}));
}

TEST(RegionEllipse, SmallCasesAndSymmetry) {
    Region e;
    e.SetEllipse(0, 0, 1, 1);
    EXPECT_TRUE(e == Rect(0, 0, 1, 1));
    e.SetEllipse(0, 0, 4, 4);
    EXPECT_EQ(Rows(e, 0, 4, 0, 4),
              ".##.\n"
              "####\n"
              "####\n"
              ".##.\n");
    e.SetEllipse(2, 1, 2, 9);
    EXPECT_TRUE(e.IsEmpty());
    // Every ellipse is symmetric about both axes of its box and stays inside it.
    for (auto [w, h] : {std::pair{7, 3}, {8, 5}, {13, 13}, {1, 9}, {30, 11}}) {
        e.SetEllipse(-3, 2, -3 + w, 2 + h);
        ExpectCanonical(e);
        EXPECT_GE(e.Box().left, -3);
        EXPECT_LE(e.Box().right, -3 + w);
        EXPECT_EQ(e.Box().top, 2);
        EXPECT_EQ(e.Box().bottom, 2 + h);
        for (int y = 2; y < 2 + h; ++y)
            for (int x = -3; x < -3 + w; ++x) {
                int mx = -3 + (-3 + w) - 1 - x, my = 2 + (2 + h) - 1 - y;
                ASSERT_EQ(e.Contains(x, y), e.Contains(mx, y)) << w << "x" << h;
                ASSERT_EQ(e.Contains(x, y), e.Contains(x, my)) << w << "x" << h;
            }
    }
}

TEST(RegionEllipse, MatchesCentreTest) {
    const int l = 1, t = -2, r = 20, b = 9;
    Region e;
    e.SetEllipse(l, t, r, b);
    for (int y = t - 1; y <= b; ++y)
        for (int x = l - 1; x <= r; ++x) {
            long long w = r - l, h = b - t, u = 2 * x + 1 - l - r, v = 2 * y + 1 - t - b;
            ASSERT_EQ(e.Contains(x, y), u * u * h * h + v * v * w * w <= w * w * h * h)
                << x << "," << y;
        }
}

TEST(RegionCombine, EveryOperationAgreesWithPixelLogic) {
    const auto& star = Shapes()[8].points;
    std::vector<Region> operands = {
        Poly(star, RGN_FILL_ALTERNATE), Poly(Shapes()[5].points, RGN_FILL_WINDING),
        Rect(3, 2, 14, 9), Rect(-2, 5, 4, 30), Region(), Poly(Shapes()[10].points, RGN_FILL_WINDING)};
    for (size_t i = 0; i < operands.size(); ++i)
        for (size_t j = 0; j < operands.size(); ++j)
            for (RgnOp op : {RgnOp::And, RgnOp::Or, RgnOp::Xor, RgnOp::Diff}) {
                SCOPED_TRACE(testing::Message() << i << " op " << int(op) << " " << j);
                const Region& a = operands[i];
                const Region& b = operands[j];
                Region r = Combined(a, b, op);
                ExpectCanonical(r);
                for (int y = -5; y < 32; ++y)
                    for (int x = -5; x < 25; ++x) {
                        bool pa = a.Contains(x, y), pb = b.Contains(x, y);
                        bool want = op == RgnOp::And   ? pa && pb
                                    : op == RgnOp::Or  ? pa || pb
                                    : op == RgnOp::Xor ? pa != pb
                                                       : pa && !pb;
                        ASSERT_EQ(r.Contains(x, y), want) << x << "," << y;
                    }
            }
}

TEST(RegionCombine, OperandsMayBeTheResult) {
    Region a = Rect(0, 0, 10, 10), b = Rect(5, 5, 15, 15);
    a.Combine(a, b, RgnOp::Xor);
    EXPECT_EQ(a.Kind(), RGN_KIND_COMPLEX);
    EXPECT_FALSE(a.Contains(7, 7));
    a.Combine(a, a, RgnOp::Xor);
    EXPECT_TRUE(a.IsEmpty());
    b.Combine(b, b, RgnOp::Or);
    EXPECT_TRUE(b == Rect(5, 5, 15, 15));
}

TEST(RegionCombine, ResultKinds) {
    EXPECT_EQ(Combined(Rect(0, 0, 4, 4), Rect(4, 0, 8, 4), RgnOp::And).Kind(), RGN_KIND_NULL);
    EXPECT_EQ(Combined(Rect(0, 0, 4, 4), Rect(2, 2, 8, 8), RgnOp::And).Kind(), RGN_KIND_SIMPLE);
    EXPECT_EQ(Combined(Rect(0, 0, 4, 4), Rect(2, 2, 8, 8), RgnOp::Or).Kind(), RGN_KIND_COMPLEX);
    // A difference that leaves a rectangle is simple again.
    EXPECT_EQ(Combined(Rect(0, 0, 8, 4), Rect(4, -1, 9, 5), RgnOp::Diff).Kind(), RGN_KIND_SIMPLE);
    EXPECT_TRUE(Combined(Rect(0, 0, 8, 4), Rect(4, -1, 9, 5), RgnOp::Diff) == Rect(0, 0, 4, 4));
}

TEST(RegionQueries, PointsRectanglesOffsetAndBox) {
    Region r = Combined(Rect(0, 0, 4, 4), Rect(10, 2, 12, 6), RgnOp::Or);
    EXPECT_EQ(r.Box(), (RgnBox{0, 0, 12, 6}));
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_FALSE(r.Contains(4, 0));   // right edge out
    EXPECT_FALSE(r.Contains(0, 4));   // bottom edge out
    EXPECT_FALSE(r.Contains(6, 3));   // between the two rectangles
    EXPECT_TRUE(r.Contains(11, 5));
    EXPECT_TRUE(r.IntersectsRect(3, 3, 5, 5));
    EXPECT_FALSE(r.IntersectsRect(4, 0, 10, 6));  // the gap, touching both rectangles
    EXPECT_FALSE(r.IntersectsRect(5, 5, 3, 3));   // inverted rectangles hold no pixels
    EXPECT_FALSE(r.IntersectsRect(0, 6, 12, 9));
    r.Offset(-3, 7);
    EXPECT_EQ(r.Box(), (RgnBox{-3, 7, 9, 13}));
    EXPECT_TRUE(r.Contains(-3, 7));
    EXPECT_TRUE(r.Contains(8, 12));
    EXPECT_FALSE(r.Contains(1, 7));
    Region moved = Combined(Rect(-3, 7, 1, 11), Rect(7, 9, 9, 13), RgnOp::Or);
    EXPECT_TRUE(r == moved);
    EXPECT_FALSE(r == Rect(-3, 7, 9, 13));
    Region empty;
    empty.Offset(5, 5);
    EXPECT_EQ(empty.Box(), (RgnBox{0, 0, 0, 0}));
}

}  // namespace
