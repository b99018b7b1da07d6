#include "core/coverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "core/array.h"
#include "core/fixed.h"
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/pool.h"

namespace {

constexpr Fixed Fx(double v) { return Fixed(v * 65536.0); }

int LiveRegions() {
    int n = 0;
    for (uint32_t h = 1; h <= 0xFFFF; ++h)
        if (gdi::ObjectType(HGDIOBJ(h)) == gdi::OBJ_REGION) ++n;
    return n;
}

class CoverageTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (O_Array* a : arrays) a->Destroy();
        cover.DeleteRegions();
        EXPECT_EQ(LiveRegions(), regionsBefore) << "regions leaked";
    }

    // An outline of world points, in the array form the world model passes.
    const O_Array* Outline(std::initializer_list<Vec2> points) {
        O_Array* a = new O_Array;
        a->Init(0, sizeof(Vec2), 4);
        for (const Vec2& p : points) a->Append(&p);
        arrays.push_back(a);
        return a;
    }
    const O_Array* Square(double left, double top, double right, double bottom) {
        return Outline({{Fx(left), Fx(top)}, {Fx(right), Fx(top)}, {Fx(right), Fx(bottom)},
                        {Fx(left), Fx(bottom)}});
    }

    int regionsBefore = LiveRegions();
    CoverageRegion cover = {};
    std::vector<O_Array*> arrays;
};

TEST(RoundToPixelTest, HalvesGoUpAndTheRangeIsLimited) {
    struct Case {
        Fixed v;
        int16_t pixel;
    } cases[] = {
        {Fx(2.5), 3},          {Fx(-2.5), -2},         {Fx(-2.6), -3},  {Fx(2.49), 2},
        {Fx(-0.4), 0},         {Fx(7), 7},
        // 32767.5 used to round to 32768 and wrap; raw + 0x8000 overflowed.
        {Fx(32767.5), 32767},  {INT32_MAX, 32767},     {INT32_MIN, -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToPixel(c.v), c.pixel) << c.v;
}

TEST_F(CoverageTest, CoveredByItself) {
    const O_Array* square = Square(0, 0, 10, 10);
    cover.Init(square);
    EXPECT_EQ(cover.AnyUncovered(), 1);
    EXPECT_EQ(cover.Cover(square), 1);
    EXPECT_EQ(cover.AnyUncovered(), 0);
}

TEST_F(CoverageTest, DisjointAndTouchingOutlinesCoverNothing) {
    cover.Init(Square(0, 0, 10, 10));
    EXPECT_EQ(cover.Cover(Square(20, 20, 30, 30)), 0);
    // Sharing only an edge: neither takes a pixel of the other.
    EXPECT_EQ(cover.Cover(Square(10, 0, 20, 10)), 0);
    EXPECT_EQ(cover.Cover(Square(0, 10, 10, 20)), 0);
    EXPECT_EQ(cover.Cover(Square(-5, -5, 0, 0)), 0);
    EXPECT_EQ(cover.AnyUncovered(), 1);
}

TEST_F(CoverageTest, PiecesCoverOnceEachUntilNothingIsLeft) {
    cover.Init(Square(0, 0, 10, 10));
    const O_Array* left = Square(-5, -5, 5, 15);  // overlaps and sticks out
    EXPECT_EQ(cover.Cover(left), 1);
    EXPECT_EQ(cover.Cover(left), 0);  // nothing new the second time
    EXPECT_EQ(cover.AnyUncovered(), 1);
    EXPECT_EQ(cover.Cover(Square(3, 3, 4, 4)), 0);  // inside what is covered
    EXPECT_EQ(cover.Cover(Square(5, 0, 10, 10)), 1);
    EXPECT_EQ(cover.AnyUncovered(), 0);
}

TEST_F(CoverageTest, PointsRoundToWholePixels) {
    // -2.5 and 2.5 round to -2 and 3: columns -2 to 2.
    cover.Init(Outline({{Fx(-2.5), 0}, {Fx(2.5), 0}, {Fx(2.5), Fx(4)}, {Fx(-2.5), Fx(4)}}));
    EXPECT_EQ(cover.Cover(Square(-3, 0, -2, 4)), 0);
    EXPECT_EQ(cover.Cover(Square(3, 0, 4, 4)), 0);
    EXPECT_EQ(cover.Cover(Square(-2, 0, 3, 4)), 1);
    EXPECT_EQ(cover.AnyUncovered(), 0);
}

TEST_F(CoverageTest, OutlinesFillByWinding) {
    // A five-pointed star drawn in one stroke: its centre winds twice, which
    // the alternate rule would leave out.
    std::vector<Vec2> star;
    for (int k = 0; k < 5; ++k) {
        double a = (90.0 + 144.0 * k) * 3.141592653589793 / 180.0;
        star.push_back({Fx(100 + 50 * std::cos(a)), Fx(100 - 50 * std::sin(a))});
    }
    cover.Init(Outline({star[0], star[1], star[2], star[3], star[4]}));
    EXPECT_EQ(cover.Cover(Square(98, 98, 102, 102)), 1);
}

// Outlines of fewer than three points or without area are empty regions:
// nothing covers them and they cover nothing.
TEST_F(CoverageTest, DegenerateOutlinesAreEmpty) {
    const O_Array* degenerate[] = {
        Outline({}),
        Outline({{Fx(1), Fx(1)}, {Fx(5), Fx(5)}}),
        Outline({{0, 0}, {Fx(5), Fx(5)}, {Fx(10), Fx(10)}}),  // collinear
    };
    for (const O_Array* outline : degenerate) {
        CoverageRegion c = {};
        c.Init(outline);
        EXPECT_EQ(c.AnyUncovered(), 0);
        EXPECT_EQ(c.Cover(Square(0, 0, 10, 10)), 0);
        EXPECT_EQ(c.AnyUncovered(), 0);
        c.DeleteRegions();
    }
    cover.Init(Square(0, 0, 10, 10));
    for (const O_Array* outline : degenerate) EXPECT_EQ(cover.Cover(outline), 0);
    EXPECT_EQ(cover.Cover(nullptr), 0);
    EXPECT_EQ(cover.AnyUncovered(), 1);
}

TEST_F(CoverageTest, FreeDeletesTheRegionsAndTheRecord) {
    CoverageRegion* c = static_cast<CoverageRegion*>(PoolAllocate(sizeof(CoverageRegion), true));
    ASSERT_NE(c, nullptr);
    c->Init(Square(0, 0, 10, 10));
    c->Cover(Square(5, 5, 20, 20));
    EXPECT_EQ(LiveRegions(), regionsBefore + 2);
    c->Free();
    EXPECT_EQ(LiveRegions(), regionsBefore);
}

}  // namespace
