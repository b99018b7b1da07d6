// Band sets: decomposition of clockwise polygons into horizontal cuts and the
// intersection of two sets, checked against the polygons themselves.
#include "render/band_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/poly_set.h"

namespace {

using Poly = std::vector<Point>;

O_PolySet* NewSet(const Poly& p) {
    O_PolySet* s = new O_PolySet;
    s->Init(0, sizeof(PolyBand), 8);
    s->bounded = 0;
    return s->FromPolygon(p.data(), int(p.size()));
}

std::vector<PolyBand> Bands(const O_PolySet* s) {
    std::vector<PolyBand> out;
    for (int32_t i = 0; i < s->Count(); ++i) out.push_back(*s->Band(i));
    return out;
}

// The set's interval at height y (records run downwards in y), as doubles.
bool IntervalAt(const O_PolySet* s, double y, double* l, double* r) {
    for (int32_t i = 0; i + 1 < s->Count(); ++i) {
        const PolyBand &a = *s->Band(i), &b = *s->Band(i + 1);
        if (a.leftY >= y && y >= b.leftY && a.leftY > b.leftY) {
            double t = (y - a.leftY) / double(b.leftY - a.leftY);
            *l = a.leftX + t * (b.leftX - a.leftX);
            *r = a.rightX + t * (b.rightX - a.rightX);
            return true;
        }
    }
    return false;
}

// Inside a convex polygon that runs clockwise on the screen; the distance to
// its nearest edge comes out.
bool InsideConvex(const Poly& p, double x, double y, double* margin) {
    bool inside = true;
    *margin = 1e9;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point &a = p[i], &b = p[(i + 1) % p.size()];
        double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
        double side = (ex * (y - a.y) - ey * (x - a.x)) / len;  // > 0 inside (y down, clockwise)
        if (side < 0) inside = false;
        *margin = std::min(*margin, std::fabs(side));
    }
    return inside;
}

}  // namespace

TEST(BandSet, RectangleGivesItsBottomThenItsTop) {
    O_PolySet* s = NewSet({{2, 3}, {12, 3}, {12, 9}, {2, 9}});
    std::vector<PolyBand> b = Bands(s);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].leftY, 9);
    EXPECT_EQ(b[1].leftY, 3);
    for (const PolyBand& r : b) {
        EXPECT_EQ(r.leftX, 2);
        EXPECT_EQ(r.rightX, 12);
        EXPECT_EQ(r.leftIsVertex, 1);
        EXPECT_EQ(r.rightIsVertex, 1);
    }
    EXPECT_EQ(s->bounded, 1);
    EXPECT_EQ(s->bandLeftX, 2);
    EXPECT_EQ(s->bandRightX, 12);
    EXPECT_EQ(s->bandStartY, 9);
    EXPECT_EQ(s->bandEndY, 3);
    O_PolySet::Delete(s);
}

TEST(BandSet, DegeneratePolygons) {
    O_PolySet* flat = NewSet({{0, 5}, {10, 5}, {20, 5}});
    EXPECT_EQ(flat->bounded, 1);
    EXPECT_EQ(flat->Count(), 0);
    O_PolySet* two = NewSet({{0, 5}, {10, 8}});
    EXPECT_EQ(two->Count(), 0);
    EXPECT_EQ(two->bandStartY, -32000);  // inverted: every intersection rejects it
    EXPECT_EQ(two->bandEndY, 32000);
    O_PolySet* w = NewSet({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    EXPECT_EQ(O_PolySet::Intersect(w, two), nullptr);
    EXPECT_EQ(O_PolySet::Intersect(w, flat), nullptr);
    O_PolySet::Delete(w);
}

TEST(BandSet, TriangleCutsInterpolateTheOtherChain) {
    // Clockwise on the screen: the forward chain is the left side.
    O_PolySet* s = NewSet({{10, 0}, {30, 20}, {0, 30}});
    std::vector<PolyBand> b = Bands(s);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].leftY, 30);  // the bottom vertex, as both ends
    EXPECT_EQ(b[0].leftX, 0);
    EXPECT_EQ(b[0].rightX, 0);
    EXPECT_EQ(b[1].leftY, 20);  // the right vertex and the left edge there: 0 + 10 * -10 / -30, truncated
    EXPECT_EQ(b[1].leftX, 3);
    EXPECT_EQ(b[1].leftIsVertex, 0);
    EXPECT_EQ(b[1].rightX, 30);
    EXPECT_EQ(b[1].rightIsVertex, 1);
    EXPECT_EQ(b[2].leftY, 0);
    EXPECT_EQ(b[2].leftX, 10);
    O_PolySet::Delete(s);
}

TEST(BandSet, ProjectedPointsNearTheLimitsDoNotOverflow) {
    // GDI-mode polygons carry projected points up to +-32000: the edge
    // products are about 4e9, past 32 bits.
    O_PolySet* s = NewSet({{-32000, -32000}, {32000, 31000}, {-31000, 32000}});
    std::vector<PolyBand> b = Bands(s);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1].leftY, 31000);
    int64_t expected = -31000 + (int64_t(-32000) - -31000) * (31000 - 32000) / (int64_t(-32000) - 32000);
    EXPECT_EQ(b[1].leftX, expected);
    EXPECT_EQ(b[1].rightX, 32000);
    EXPECT_EQ(EdgeXAt(-32000, -32000, 32000, 32000, 31999), 31999);
    EXPECT_EQ(LineCrossing16({-32000, -32000}, {32000, 32000}, {-32000, 32000}, {32000, -32000}).x, 0);
    O_PolySet::Delete(s);
}

TEST(BandSet, IntersectionBoundsAndTouching) {
    O_PolySet* w = NewSet({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Touching along a horizontal line: disjoint.
    EXPECT_EQ(O_PolySet::Intersect(w, NewSet({{0, 10}, {10, 10}, {10, 20}, {0, 20}})), nullptr);
    // Touching along a vertical line: swept, leaving a zero-width set.
    O_PolySet* side = O_PolySet::Intersect(w, NewSet({{10, 0}, {20, 0}, {20, 10}, {10, 10}}));
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->bandLeftX, 10);
    EXPECT_EQ(side->bandRightX, 10);
    O_PolySet::Delete(side);
    // An unbounded window hands the polygon's own set back.
    O_PolySet unbounded;
    unbounded.Init(0, sizeof(PolyBand), 8);
    O_PolySet* p = NewSet({{2, 2}, {8, 2}, {5, 9}});
    EXPECT_EQ(O_PolySet::Intersect(&unbounded, p), p);
    O_PolySet::Delete(p);
    O_PolySet::Delete(w);
}

TEST(BandSet, CrossingLeftEdgesGiveARecordAtTheirHeight) {
    O_PolySet* w = NewSet({{20, 0}, {40, 40}, {0, 40}});
    O_PolySet* p = NewSet({{10, 0}, {40, 40}, {20, 40}});
    // The left edges (0,40)-(20,0) and (20,40)-(10,0) cross inside the band.
    O_PolySet* r = O_PolySet::Intersect(w, p);
    ASSERT_NE(r, nullptr);
    Point c = LineCrossing16({0, 40}, {20, 0}, {20, 40}, {10, 0});
    bool found = false;
    for (const PolyBand& b : Bands(r))
        if (b.leftY == c.y && b.leftX == c.x && b.leftIsVertex) found = true;
    EXPECT_TRUE(found) << c.x << "," << c.y;
    O_PolySet::Delete(r);
    O_PolySet::Delete(w);
}

TEST(BandSet, IntersectionCoversWhatBothPolygonsCover) {
    const Poly windows[] = {
        {{0, 0}, {60, 0}, {60, 40}, {0, 40}},
        {{30, 0}, {60, 20}, {30, 40}, {0, 20}},
        {{5, 3}, {50, 10}, {40, 38}, {2, 30}},
    };
    const Poly polygons[] = {
        {{10, -10}, {50, 5}, {20, 50}},
        {{-20, 10}, {80, 10}, {80, 30}, {-20, 30}},
        {{25, 5}, {35, 5}, {35, 35}, {25, 35}},
        {{0, 0}, {60, 40}, {0, 40}},
        {{40, -30}, {90, 60}, {-10, 70}},
        {{70, 0}, {90, 0}, {90, 40}, {70, 40}},  // beside every window
    };
    for (size_t wi = 0; wi < std::size(windows); ++wi)
        for (size_t pi = 0; pi < std::size(polygons); ++pi) {
            O_PolySet* w = NewSet(windows[wi]);
            O_PolySet* r = O_PolySet::Intersect(w, NewSet(polygons[pi]));
            int covered = 0;
            for (int y = -30; y < 70; ++y)
                for (int x = -20; x < 90; ++x) {
                    double cx = x + 0.5, cy = y + 0.5, mw, mp;
                    bool expect = InsideConvex(windows[wi], cx, cy, &mw) && InsideConvex(polygons[pi], cx, cy, &mp);
                    if (std::min(mw, mp) < 1.5) continue;
                    double l, rr;
                    bool got = r && IntervalAt(r, cy, &l, &rr) && l <= cx && cx <= rr;
                    EXPECT_EQ(got, expect) << "window " << wi << " polygon " << pi << " at " << x << "," << y;
                    covered += got;
                }
            if (pi == 5) EXPECT_EQ(r, nullptr);
            else EXPECT_GT(covered, 0);
            if (r) {
                for (int32_t i = 1; i < r->Count(); ++i) EXPECT_LE(r->Band(i)->leftY, r->Band(i - 1)->leftY);
                O_PolySet::Delete(r);
            }
            O_PolySet::Delete(w);
        }
}
