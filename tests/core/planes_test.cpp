/*
 * Exercises fixed-point vector sums, plane equations, point-to-plane distances, axis rotations and
 * points laid out on a circle. Planes are built from three points and checked both by their
 * coefficients and by putting the points back into the equation. Results that pass through doubles
 * are allowed one raw unit of error where truncation can shift them, while limits, special cases
 * and copied values are compared exactly. The circle tests share a fixture that gives each of them
 * its own list.
 */
#include "core/planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/array.h"

namespace {

constexpr Fixed Fx(double v) { return Fixed(v * 65536.0); }
// Pi truncated to 16.16, 205887 raw. Expected angles are built from this constant so that they
// match to the raw unit.
constexpr Fixed FIXED_PI = 0x0003243F;

Vec3 V3(double x, double y, double z) { return {Fx(x), Fx(y), Fx(z)}; }

TEST(VectorTest, ComponentWiseSumsAndDifferencesReturnOut) {
    Vec3 out3;
    // The functions return their first argument, so the pointer itself is compared before the
    // contents.
    EXPECT_EQ(Vec3Add(&out3, V3(1, 2, 3), V3(0.5, -4, 10)), &out3);
    EXPECT_EQ(out3, V3(1.5, -2, 13));
    EXPECT_EQ(Vec3Sub(&out3, V3(1, 2, 3), V3(0.5, -4, 10)), &out3);
    EXPECT_EQ(out3, V3(0.5, 6, -7));
    Vec2 out2;
    EXPECT_EQ(Vec2Add(&out2, Vec2{Fx(1), Fx(2)}, Vec2{Fx(3), Fx(-5)}), &out2);
    EXPECT_EQ(out2, (Vec2{Fx(4), Fx(-3)}));
    EXPECT_EQ(Vec2Sub(&out2, Vec2{Fx(1), Fx(2)}, Vec2{Fx(3), Fx(-5)}), &out2);
    EXPECT_EQ(out2, (Vec2{Fx(-2), Fx(7)}));
    // Sums wrap like the fixed-point sum.
    Vec2Add(&out2, Vec2{0x7FFFFFFF, 0}, Vec2{1, 0});
    // The largest raw value plus one turns into the smallest; the sum is not limited.
    EXPECT_EQ(out2.x, INT32_MIN);
}

// Coefficients of ax + by + cz + d = 0. For z = 5 the test table expects c = -1 and d = 5, and -5
// + 5 = 0.
struct Plane {
    Fixed a, b, c, d;
};

Plane PlaneThrough(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    Plane k;
    PlaneFromPoints(p1, p2, p3, &k.a, &k.b, &k.c, &k.d);
    return k;
}

void ExpectNear(const Plane& got, const Plane& expected, const char* what) {
    // Dividing by |v| / 32767 can land one raw unit below the limit.
    EXPECT_LE(std::abs(got.a - expected.a), 1) << what;
    EXPECT_LE(std::abs(got.b - expected.b), 1) << what;
    EXPECT_LE(std::abs(got.c - expected.c), 1) << what;
    EXPECT_LE(std::abs(got.d - expected.d), 1) << what;
}

// Coefficients too large for 16.16 are brought down to 32767 by dividing all four by the same
// factor, which leaves the plane itself unchanged. Collinear points span no plane and give four
// zeros.
TEST(PlaneTest, ThroughThreePoints) {
    struct Case {
        const char* what;
        Vec3 p1, p2, p3;
        Plane expected;
    } cases[] = {
        {"z = 0", V3(1, 0, 0), V3(0, 0, 0), V3(0, 1, 0), {0, 0, Fx(-1), 0}},
        {"z = 5, in world units", V3(1, 0, 5), V3(0, 0, 5), V3(0, 1, 5), {0, 0, Fx(-1), Fx(5)}},
        {"collinear", V3(1, 1, 1), V3(2, 2, 2), V3(3, 3, 3), {0, 0, 0, 0}},
        // c = -10000, d = 1e6: scaled by d to -327.67 and 32767.
        {"scaled by d", V3(100, 0, 100), V3(0, 0, 100), V3(0, 100, 100), {0, 0, -21474181, 0x7FFF0000}},
        // c = -40000 through the origin: scaled by c.
        {"scaled by c", V3(200, 0, 0), V3(0, 0, 0), V3(0, 200, 0), {0, 0, -0x7FFF0000, 0}},
        // d = 40000 z2 first brings c to -36408, which is then limited too;
        // d ends at 32767 z2 = 29490.100006.
        {"scaled by d, then by c", {Fx(200), 0, 58982}, {0, 0, 58982}, {0, Fx(200), 58982},
         {0, 0, -0x7FFF0000, 1932663194}},
    };
    for (const auto& c : cases) ExpectNear(PlaneThrough(c.p1, c.p2, c.p3), c.expected, c.what);
}

TEST(PlaneTest, EquationHoldsForTheThreePoints) {
    const Vec3 p[3] = {V3(3.5, -2, 7), V3(-10, 4.25, 1), V3(6, 8, -3)};
    double a, b, c, d;
    PlaneFromPointsD(p[0], p[1], p[2], &a, &b, &c, &d);
    // All-zero coefficients would satisfy the equation for any point, so the normal is first shown
    // to be non-zero.
    EXPECT_GT(std::fabs(a) + std::fabs(b) + std::fabs(c), 1.0);
    for (const Vec3& q : p) {
        double value = a * FixedToDouble(q.x) + b * FixedToDouble(q.y) + c * FixedToDouble(q.z) + d;
        EXPECT_NEAR(value, 0.0, 1e-6);
    }
    // The double variant keeps the scaling but not the conversion.
    PlaneFromPointsD(V3(100, 0, 100), V3(0, 0, 100), V3(0, 100, 100), &a, &b, &c, &d);
    // Here c = -10000 and d = 1000000, so the factor is 32767 / 1000000 and c becomes -327.67. The
    // raw fixed-point value would be far larger.
    EXPECT_NEAR(c, -327.67, 1e-9);
    EXPECT_NEAR(d, 32767.0, 1e-9);
}

TEST(PlaneTest, PointPlaneDistance) {
    // The sum is divided by the length of the normal: (2 x 5 - 4) / 2 = 3. The sign tells the
    // side, so z = -1 gives -3.
    EXPECT_EQ(PointPlaneDistance(0, 0, Fx(5), 0, 0, Fx(2), Fx(-4)), Fx(3));
    EXPECT_EQ(PointPlaneDistance(0, 0, Fx(-1), 0, 0, Fx(2), Fx(-4)), Fx(-3));
    EXPECT_EQ(PointPlaneDistance(Fx(1), Fx(2), Fx(3), 0, 0, 0, Fx(7)), 0x7FFF0000);  // no plane
}

// A distance past 32768 used to wrap in the conversion: 65534 came back as
// -2.0, and a far vertex looked as if it touched the plane.
TEST(PlaneTest, FarDistancesAreLimited) {
    // 32767 + 32767 = 65534 does not fit 16.16, so the result stops at 32767, and at -32767 on the
    // other side.
    EXPECT_EQ(PointPlaneDistance(0, 0, Fx(32767), 0, 0, Fx(1), Fx(32767)), 0x7FFF0000);
    EXPECT_EQ(PointPlaneDistance(0, 0, Fx(-32767), 0, 0, Fx(1), Fx(-32767)), -0x7FFF0000);
}

// The result is the first projection's angle minus the second's, less pi: x to y gives 0 - pi/2 -
// pi. Equal projections are a case of their own and give plus pi, while a zero projection against
// the x axis, with both angles 0, gives minus pi. AXIS_X fills the y component and AXIS_Y the x
// component.
TEST(AxisRotationTest, AngleBetweenProjectionsLessPi) {
    const Vec3 x = V3(1, 0, 0), y = V3(0, 1, 0);
    Vec3 out;
    struct Case {
        const char* what;
        Vec3 first, second;
        int16_t type;
        Vec3 expected;
    } cases[] = {
        {"equal on x", V3(1, 2, 3), V3(1, 2, 3), AXIS_X, {0, FIXED_PI, 0}},
        {"equal on y", V3(1, 2, 3), V3(1, 2, 3), AXIS_Y, {FIXED_PI, 0, 0}},
        {"equal on z", V3(1, 2, 3), V3(1, 2, 3), AXIS_Z, {0, 0, FIXED_PI}},
        {"equal projections only", V3(1, 2, 3), V3(1, 2, -9), AXIS_Z, {0, 0, FIXED_PI}},
        {"opposite", V3(1, 2, 3), V3(-1, -2, 3), AXIS_Z, {0, 0, 0}},
        // -pi/2 is -102943 raw; less pi.
        {"quarter turn", x, y, AXIS_Z, {0, 0, -102943 - FIXED_PI}},
        {"zero projection has angle 0", V3(0, 0, 5), x, AXIS_Z, {0, 0, -FIXED_PI}},
        {"unknown type", x, y, 4, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Filled with nines so that components expected to be 0 must have been written, also for
        // the unknown type.
        out = V3(9, 9, 9);
        EXPECT_EQ(AxisRotationBetween(&out, c.first, c.second, c.type), &out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

class CirclePointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = new O_Array;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Init(0, sizeof(Vec2), 4), 0);
    }
    void TearDown() override { list->Destroy(); }
    Vec2 Point(int32_t i) const { return *list->At<Vec2>(i); }

    O_Array* list = nullptr;
};

TEST_F(CirclePointsTest, SquareRunsWithDecreasingAngle) {
    // Five old points are more than the four requested, so a count of 4 shows that the list is
    // replaced and not extended.
    Vec2 stale = {1, 2};
    for (int i = 0; i < 5; ++i) list->Append(&stale);
    // The return value is the angle of the starting vector (0, 2). The points then step down by a
    // quarter turn each, from the top of the circle to its right, bottom and left.
    EXPECT_EQ(CirclePoints(list, Fx(10), Fx(20), 0, Fx(2), 4), 102943);  // pi / 2
    ASSERT_EQ(list->Count(), 4);
    const Vec2 expected[4] = {{Fx(10), Fx(22)}, {Fx(12), Fx(20)}, {Fx(10), Fx(18)}, {Fx(8), Fx(20)}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(Point(i).x - expected[i].x), 1) << i;
        EXPECT_LE(std::abs(Point(i).y - expected[i].y), 1) << i;
    }
}

TEST_F(CirclePointsTest, FirstPointIsExactlyTheGivenOne) {
    // Converted back from the circle this point misses by a raw unit in x.
    const Fixed cx = -487213, cy = 10354098, vx = 2756731, vy = -1291722;
    CirclePoints(list, cx, cy, vx, vy, 5);
    ASSERT_EQ(list->Count(), 5);
    // Point 0 must be the integer sum of centre and vector, (2269518, 9062376) raw, so no
    // tolerance is given.
    EXPECT_EQ(Point(0), (Vec2{cx + vx, cy + vy}));
}

TEST_F(CirclePointsTest, ZeroRadiusGivesCopiesOfTheCentre) {
    // A zero vector has no direction; its angle is reported as 0 and the requested number of
    // points is still produced.
    EXPECT_EQ(CirclePoints(list, Fx(3), Fx(-4), 0, 0, 3), 0);
    ASSERT_EQ(list->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Point(i), (Vec2{Fx(3), Fx(-4)}));
    // The angle is returned even when no points are asked for, and the three points from the call
    // above are removed.
    EXPECT_EQ(CirclePoints(list, 0, 0, Fx(-1), 0, 0), 205887);  // pi; no points
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(CirclePointsTest, LockedTargetIsLeftAsItWas) {
    Vec2 old = {7, 8};
    list->Append(&old);
    list->Lock();
    // Neither the clearing nor the appending may take effect under the lock, so the old point has
    // to survive with its value.
    CirclePoints(list, 0, 0, Fx(1), 0, 6);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(Point(0), old);
    list->Unlock();
}

}  // namespace
