// Walk-path smoothing against points worked out by hand.
#include "walk/path_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/array.h"
#include "walk/observer.h"

namespace {

Fixed F(double v) { return Fixed(int32_t(v * 65536)); }
double D(Fixed v) { return v / 65536.0; }

// A path list of keys (x, heading); y, z and the other angles 0.
struct Keys {
    O_Array* list = NewArray(0, sizeof(O_PathPoint*), 4);
    explicit Keys(const std::vector<std::pair<double, double>>& keys) {
        for (auto [x, h] : keys) {
            O_PathPoint* p = NewPathPoint({F(x), 0, 0}, {0, 0, F(h)});
            list->Append(&p);
        }
    }
    ~Keys() { DestroyPathList(list); }
};

struct Smoothed {
    O_Array* list;
    ~Smoothed() { DestroyPathList(list); }
    int32_t Count() const { return list->Count(); }
    const O_PathPoint* At(int32_t i) const { return *list->At<O_PathPoint*>(i); }
    double X(int32_t i) const { return D(At(i)->position.x); }
    double Heading(int32_t i) const { return D(At(i)->angles.z); }
};

TEST(PathSmoothing, ThreeEvenKeysGetThreePointsPerSegmentOnTheSpline) {
    Keys keys({{0, 0}, {90, 0}, {180, 0}});
    Smoothed s{SmoothPath(keys.list, 0, 2, 2)};
    ASSERT_NE(s.list, nullptr);
    ASSERT_EQ(s.Count(), 9);
    EXPECT_EQ(s.At(1)->position.x, F(19.3359375));  // phantom key at -45
    EXPECT_EQ(s.At(6)->position.x, F(137.8125));    // phantom key at 225
    EXPECT_EQ(s.X(0), 0);
    EXPECT_EQ(s.X(4), 90);
    EXPECT_EQ(s.X(8), 180);
    // Every key is a copy, never the key itself.
    EXPECT_NE(s.At(0), *keys.list->At<O_PathPoint*>(0));
}

TEST(PathSmoothing, OneKeyGivesOneNewPointEqualToIt) {
    Keys keys({{5, 7}, {6, 7}});
    Smoothed s{SmoothPath(keys.list, 1, 1, 2)};
    ASSERT_EQ(s.Count(), 1);
    EXPECT_NE(s.At(0), *keys.list->At<O_PathPoint*>(1));
    EXPECT_EQ(s.X(0), 6);
    EXPECT_EQ(s.Heading(0), 7);
}

TEST(PathSmoothing, ABackwardRangeRunsThroughTheKeysInRangeOrder) {
    Keys keys({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}});
    Smoothed s{SmoothPath(keys.list, 4, 1, 2)};
    // Equal segments over 4 keys: 10 x 2 / (30 / 4) = 2.67, two points each.
    ASSERT_EQ(s.Count(), 4 + 3 * 2);
    std::vector<double> keysSeen;
    for (int32_t i = 0; i < s.Count(); i += 3) keysSeen.push_back(s.X(i));
    EXPECT_EQ(keysSeen, (std::vector<double>{40, 30, 20, 10}));
    // The first segment's spline over the phantom at 45: (45, 40, 30, 20) at t = 1/3.
    EXPECT_NEAR(s.X(1), 0.5 * (75 - 10.0 / 9 + 5.0 / 27), 1e-4);
}

TEST(PathSmoothing, AShortSegmentGetsNoInBetweenPoint) {
    // Distances 100 and 1; average 101 / 3; counts 5 and 0.
    Keys keys({{0, 0}, {100, 0}, {101, 0}});
    Smoothed s{SmoothPath(keys.list, 0, 2, 2)};
    ASSERT_EQ(s.Count(), 3 + 5);
    EXPECT_EQ(s.X(6), 100);
    EXPECT_EQ(s.X(7), 101);
}

TEST(PathSmoothing, HeadingsTakeTheShortWayRound) {
    Keys keys({{0, 250}, {0, 6}});
    Smoothed s{SmoothPath(keys.list, 0, 1, 2)};
    // Distance 12 over 2 keys: average 6, four in-between points.
    ASSERT_EQ(s.Count(), 6);
    for (int32_t i = 1; i < 5; ++i) {
        double h = std::fmod(s.Heading(i) + 256, 256);
        EXPECT_TRUE(h > 250 || h < 6) << i << ": " << s.Heading(i);
    }
    EXPECT_NEAR(std::fmod(s.Heading(2) + 256, 256), 252.4 + 0.0, 2.5);
}

TEST(PathSmoothing, IdenticalKeysGetNoInBetweenPoints) {
    Keys keys({{3, 9}, {3, 9}, {3, 9}});
    Smoothed s{SmoothPath(keys.list, 0, 2, 2)};
    ASSERT_NE(s.list, nullptr);
    EXPECT_EQ(s.Count(), 3);
}

TEST(PathSmoothing, RangesOutsideThePathGiveNull) {
    Keys keys({{0, 0}, {10, 0}, {20, 0}});
    const int16_t ranges[][2] = {{0, 3}, {-1, 1}, {1, -1}, {3, 2}, {2, 3}, {-1, -1}};
    for (auto& r : ranges) EXPECT_EQ(SmoothPath(keys.list, r[0], r[1], 2), nullptr) << r[0] << ".." << r[1];
}

TEST(PathSmoothing, TheSplinePiecesMatchTheirClosedForms) {
    for (double t : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        double p0 = -3, p1 = 2, p2 = 7, p3 = 30;
        double cubic = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                              (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
        EXPECT_NEAR(CatmullRom(p0, p1, p2, p3, t), cubic, 1e-9) << t;
    }
    // Across 0 the angle spline is the plain one shifted by a turn.
    EXPECT_NEAR(CatmullRomAngle(250, 254, 2, 6, 0.5), CatmullRom(250, 254, 258, 262, 0.5) - 256, 1e-9);
    // 256 stays 256 and the result is not wrapped.
    EXPECT_NEAR(CatmullRomAngle(256, 256, 256, 256, 0.5), 256, 1e-9);

    Vec3 out;
    ExtrapolatePosition(&out, {F(3), F(0), F(-1)}, {F(0), F(0), F(0)});
    EXPECT_EQ(out.x, F(-1.5));
    EXPECT_EQ(out.z, F(0.5));
    ExtrapolatePosition(&out, {Fixed(1), 0, 0}, {0, 0, 0});
    EXPECT_EQ(out.x, -1);  // -1/2 rounded toward minus infinity
    ReflectAngles(&out, {F(10), 0, 0}, {F(250), 0, 0});
    EXPECT_EQ(out.x, F(490));  // not wrapped
    EXPECT_DOUBLE_EQ(PathKeyDistance({0, 0, 0}, {0, 0, F(250)}, {F(3), F(4), 0}, {0, 0, F(256)}), std::sqrt(25.0 + 36));
}

}  // namespace
