#include "core/orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct Rows {
    int16_t m[3][3];
};

void ExpectRows(const Orientation& o, const Rows& expected) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(o.rows[i][j], expected.m[i][j]) << "row " << i << " col " << j;
}

Orientation Identity() {
    Orientation o;
    memset(&o, 0x77, sizeof o);
    o.Init();
    return o;
}

const Rows IDENTITY = {{{0x4000, 0, 0}, {0, 0x4000, 0}, {0, 0, 0x4000}}};

TEST(TurnTableTest, RoundedSinesLimitedAt127AndMinus128) {
    for (int i = 0; i < 256; ++i) {
        int expected = int(std::lround(128.0 * std::sin(2 * 3.141592653589793 * i / 256)));
        expected = std::max(-128, std::min(127, expected));
        EXPECT_EQ(TURN_SINES[i], expected) << i;
    }
    EXPECT_EQ(TURN_SINES[64], 127);
    EXPECT_EQ(TURN_SINES[192], -128);
}

TEST(TurnTableTest, RotatePair) {
    struct Case {
        int16_t p, q;
        int32_t angle;
        int16_t p2, q2;
    } cases[] = {
        {1000, -1000, 0, 992, -993},       // x 127/128, rounded down
        {1000, 0, 0x1000, 0, -993},        // a quarter turn: sine 127 shrinks
        {1000, 0, 0x3000, 0, 1000},        // the other way: sine -128 does not
        {1000, 0, 0x4000 + 0x1000, 0, -993},  // the index wraps a full turn
        {1000, 0, -0x3000, 0, -993},       // negative angles index the same way
    };
    for (const Case& c : cases) {
        int16_t p = c.p, q = c.q;
        RotatePair(&p, &q, c.angle);
        EXPECT_EQ(p, c.p2) << c.angle;
        EXPECT_EQ(q, c.q2) << c.angle;
    }
}

TEST(OrientationTest, InitAndMatrixCopies) {
    Orientation o = Identity();
    EXPECT_EQ(o.GetAxisLocks(), 7);
    ExpectRows(o, IDENTITY);
    Rows m = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    o.CopyFromMatrix(m.m);
    ExpectRows(o, m);
    Rows back;
    o.CopyToMatrix(back.m);
    EXPECT_EQ(memcmp(back.m, m.m, sizeof m.m), 0);
    o.SetAxisLocks(2);
    EXPECT_EQ(o.GetAxisLocks(), 2);
}

TEST(OrientationTest, OrthonormalizeZeroAndTinyRows) {
    Orientation o = Identity();
    const Rows zero = {};
    o.CopyFromMatrix(zero.m);
    o.Orthonormalize();
    ExpectRows(o, {{{0x4000, 0, 0}, {0x4000, 0, 0}, {0, 0, 0}}});

    // Length 2 and 3: an integer root that answered 1 for 2..5 made
    // 2 x 16384 / 1 wrap to -32768.
    const Rows tiny = {{{2, 0, 0}, {0, 3, 0}, {0, 0, 0}}};
    o.CopyFromMatrix(tiny.m);
    o.Orthonormalize();
    ExpectRows(o, IDENTITY);

    // Three squares of -32768 exceed int32; length 56755.
    const Rows big = {{{-32768, -32768, -32768}, {0, 0x4000, 0}, {0, 0, 0}}};
    o.CopyFromMatrix(big.m);
    o.Orthonormalize();
    EXPECT_EQ(o.rows[0][0], -9459);
    EXPECT_EQ(o.rows[0][1], -9459);
    EXPECT_EQ(o.rows[0][2], -9459);
    int32_t dot = 0;
    for (int i = 0; i < 3; ++i) dot += o.rows[0][i] * o.rows[1][i];
    EXPECT_LT(std::abs(dot >> 14), 8);
}

TEST(OrientationTest, StepsObeyTheLocks) {
    Orientation o = Identity();
    o.SetAxisLocks(0);
    o.RotateAboutZ(0x1000);
    o.RotateAboutX(0x1000);
    o.RotateAboutY(0x1000);
    ExpectRows(o, IDENTITY);

    // Z turns components (0, 1) by -angle: a quarter turn (-0x1000 is index
    // 192, sine -128) takes x to y without shrinking.
    o.SetAxisLocks(LOCK_Z);
    o.RotateAboutZ(0x1000);
    ExpectRows(o, {{{0, 0x4000, 0}, {-0x4000, 0, 0}, {0, 0, 0x4000}}});

    // Y turns components (0, 2) by +angle (sine 127, cosine 0: shrinks).
    o.Init();
    o.SetAxisLocks(LOCK_Y);
    o.RotateAboutY(0x1000);
    ExpectRows(o, {{{0, 0, -16256}, {0, 0x4000, 0}, {0, 0, 0x4000}}});

    o.Init();
    o.SetAxisLocks(LOCK_X);
    o.RotateAboutX(-0x1000);  // -(-quarter): sine 127
    ExpectRows(o, {{{0x4000, 0, 0}, {0, 0, -16256}, {0, 0, 0x4000}}});
}

TEST(OrientationTest, EulerAngles) {
    Orientation o = Identity();
    double a, b, c;
    o.SetEuler(0, 0, 0);
    ExpectRows(o, IDENTITY);
    o.GetEuler(&a, &b, &c);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 0.0);

    // The gimbal branch: a = 0; the negative b wraps by 2 pi.
    o.SetEuler(0, -3.141592653589793 / 2, 0);
    ExpectRows(o, {{{0, 0, 0x4000}, {0, 0x4000, 0}, {-0x4000, 0, 0}}});
    o.GetEuler(&a, &b, &c);
    EXPECT_EQ(a, 0.0);
    EXPECT_DOUBLE_EQ(b, 6.283185307179586 - 3.141592653589793 / 2);
    EXPECT_EQ(c, 0.0);

    o.SetEuler(0.5, 0.25, -1.0);
    o.GetEuler(&a, &b, &c);
    EXPECT_NEAR(a, 0.5, 2e-4);
    EXPECT_NEAR(b, 0.25, 2e-4);
    EXPECT_NEAR(c, 6.283185307179586 - 1.0, 2e-4);
}

TEST(TrackballTest, DragsNearTheCentreTiltAboutZAndX) {
    // (0, 0) moving 10 right on a ball of 100: MX 1638, az 400; with only z
    // unlocked the rows turn by -400 (index 249: sine -22, cosine 126).
    Orientation o = Identity();
    o.SetAxisLocks(LOCK_Z);
    o.TrackballDrag(0, 0, 10, 0, 100);
    ExpectRows(o, {{{16140, 2818, 0}, {-2818, 16140, 0}, {0, 0, 16385}}});

    o = Identity();
    o.SetAxisLocks(LOCK_X);
    o.TrackballDrag(0, 0, 0, 10, 100);
    ExpectRows(o, {{{0x4000, 0, 0}, {0, 16140, 2818}, {0, -2818, 16140}}});
}

TEST(TrackballTest, DragsNearTheRimTwistAboutY) {
    // (90, 0) moving 10 down: X 14745, X4 3686, MY 1638; ay = -360.
    Orientation o = Identity();
    o.SetAxisLocks(LOCK_Y);
    o.TrackballDrag(90, 0, 0, 10, 100);
    ExpectRows(o, {{{16256, 0, -2048}, {0, 0x4000, 0}, {2048, 0, 16256}}});
}

TEST(TrackballTest, IgnoredPressesAndLockedAxes) {
    Orientation o = Identity();
    o.TrackballDrag(201, 0, 5, 5, 100);  // beyond 2r
    o.TrackballDrag(0, 0, 5, 5, 0);      // r = 0 used to divide by zero
    o.TrackballDrag(0, 0, 5, 5, -3);
    ExpectRows(o, IDENTITY);

    // Locks 0: nothing turns, but the rows are still re-orthonormalised.
    const Rows skewed = {{{0x2000, 0, 0}, {0x1000, 0x2000, 0}, {0, 0, 0}}};
    o.CopyFromMatrix(skewed.m);
    o.SetAxisLocks(0);
    o.TrackballDrag(0, 0, 10, 10, 100);
    ExpectRows(o, IDENTITY);
}

// A movement of 2r or more used to wrap MX to -32768 and turn the ball the
// wrong way; so did the position at the rim (X = 32768).
TEST(TrackballTest, FastMovesAndTheRimDoNotWrap) {
    Orientation o = Identity();
    o.SetAxisLocks(LOCK_Z);
    o.TrackballDrag(0, 0, 20, 0, 10);  // MX 32768, saturated
    EXPECT_GT(o.rows[0][1], 0);
    EXPECT_EQ(o.rows[0][0], -16344);
    EXPECT_EQ(o.rows[0][1], 1149);

    // x = 2r: X4 stays +8192, so the twist has the sign of the one just inside.
    for (int32_t x : {18, 20}) {
        o = Identity();
        o.SetAxisLocks(LOCK_Y);
        o.TrackballDrag(x, 0, 0, 5, 10);
        EXPECT_LT(o.rows[0][2], 0) << x;
    }
}

TEST(OrientationTest, UnusedHelpers) {
    Orientation o = Identity();
    int16_t v[3] = {100, -200, 300}, out[3];
    o.SetAxisLocks(LOCK_Z);
    o.RotateAboutZ(0x1000);  // x to y, y to -x
    o.Orthonormalize();
    o.TransformVector(v, out);
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], 300);

    Orientation twice = o;
    twice.Multiply(o);  // a half turn about z
    ExpectRows(twice, {{{-0x4000, 0, 0}, {0, -0x4000, 0}, {0, 0, 0x4000}}});

    Orientation z = Identity();
    z.RotateZByAngle(3.141592653589793 / 2);  // by 2 pi - angle, like RotateAboutZ
    EXPECT_EQ(z.rows[0][1], 0x4000);
    EXPECT_EQ(z.rows[1][0], -0x4000);
}

}  // namespace
