#include "core/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536.0); }
constexpr Fixed PI_FIXED = 0x3243F;
constexpr Fixed HALF_PI_FIXED = 0x1921F;

Xform Identity() {
    Xform x{};
    x.Init();
    return x;
}

void ExpectIdentityMatrix(const Xform& x) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(x.matrix[r][c], r == c ? FIXED_ONE : 0) << r << c;
}

// The placement order: scale, shear, then a2 (x-y), a1 (y-z), a0 (z-x).
Xform Compose(const Fixed scale[3], const Fixed shear[3], const Fixed angles[3]) {
    Xform x = Identity();
    x.ApplyScale(scale[0], scale[1], scale[2]);
    x.ApplyShear(shear[0], shear[1], shear[2]);
    x.ApplyRotation(angles[2], XFORM_AXIS_XY);
    x.ApplyRotation(angles[1], XFORM_AXIS_YZ);
    x.ApplyRotation(angles[0], XFORM_AXIS_ZX);
    return x;
}

TEST(Xform, QuarterTurnsComeBackExactly) {
    for (int16_t axis : {0, 1, 2, 3}) {
        Xform x = Identity();
        for (int i = 0; i < 4; ++i) x.ApplyRotationSinCos(FIXED_ONE, 0, axis);
        ExpectIdentityMatrix(x);
        EXPECT_EQ(x.rotationChanged, 1);
        EXPECT_EQ(x.scaleShearChanged, 0);
    }
    // Truncated sine and cosine of 90 degrees snap back to exact entries.
    Xform y = Identity();
    for (int i = 0; i < 4; ++i) y.ApplyRotationSinCos(0xFFFF, 1, XFORM_AXIS_XY);
    ExpectIdentityMatrix(y);
}

TEST(Xform, AxisNumbersTurnTheirPlanes) {
    // Row vector times matrix: (1, 0, 0) turned a quarter in x-y becomes (0, 1, 0).
    struct Case {
        int16_t axis;
        int row;       // the unit vector turned
        int targetCol; // where it lands, with sign +1
    } cases[] = {{3, 0, 1}, {0, 0, 1}, {1, 1, 2}, {2, 2, 0}};
    for (const auto& c : cases) {
        Xform x = Identity();
        x.ApplyRotationSinCos(FIXED_ONE, 0, c.axis);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(x.matrix[c.row][col], col == c.targetCol ? FIXED_ONE : 0) << c.axis;
    }
}

TEST(Xform, IdentityFactorsChangeNothing) {
    Xform x = Identity();
    x.ApplyScale(FIXED_ONE, FIXED_ONE, FIXED_ONE);
    x.ApplyShear(0, 0, 0);
    x.ApplyRotationSinCos(0, FIXED_ONE, 1);
    x.ApplyRotation(0, 2);
    EXPECT_EQ(x.scaleShearChanged, 0);
    EXPECT_EQ(x.rotationChanged, 0);
    x.matrix[0][0] = F(3);  // flags clear: decomposition keeps the initial parts
    x.Decompose();
    Fixed s[3], h[3], r[3];
    x.GetScale(s);
    x.GetShear(h);
    x.GetRotation(r);
    EXPECT_EQ(s[0], FIXED_ONE);
    EXPECT_EQ(h[0], 0);
    EXPECT_EQ(r[0], 0);
}

TEST(Xform, OneAxisMirrorDecomposesToNegatedScalesAndHalfTurns) {
    Xform x = Identity();
    x.ApplyScale(-FIXED_ONE, FIXED_ONE, FIXED_ONE);
    x.Decompose();
    Fixed s[3], h[3], r[3];
    x.GetScale(s);
    x.GetShear(h);
    x.GetRotation(r);
    EXPECT_EQ(s[0], -FIXED_ONE);
    EXPECT_EQ(s[1], -FIXED_ONE);
    EXPECT_EQ(s[2], -FIXED_ONE);
    EXPECT_EQ(h[0] | h[1] | h[2], 0);
    EXPECT_EQ(r[0], PI_FIXED);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], PI_FIXED);
}

TEST(Xform, QuarterTurnInYZTakesTheGimbalBranch) {
    Xform x = Identity();
    x.ApplyRotationSinCos(FIXED_ONE, 0, 1);
    x.Decompose();
    EXPECT_EQ(x.rotation[0], 0);
    EXPECT_EQ(x.rotation[1], HALF_PI_FIXED);
    EXPECT_EQ(x.rotation[2], 0);
    // Turned the other way with an x-y turn: the first angle is negated m02
    // on the negative side.
    Xform y = Identity();
    y.ApplyRotation(F(0.5), XFORM_AXIS_XY);
    y.ApplyRotationSinCos(-FIXED_ONE, 0, 1);
    y.Decompose();
    EXPECT_EQ(y.rotation[0], 0);
    EXPECT_EQ(y.rotation[1], -HALF_PI_FIXED);
    EXPECT_NEAR(FixedToDouble(y.rotation[2]), 0.5, 1e-4);
}

// Mapping a point through the decomposed parts gives what the matrix gives.
TEST(Xform, DecompositionRoundTrips) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> angle(-3.0, 3.0), middle(-1.5, 1.5);
    std::uniform_real_distribution<double> factor(0.3, 3.0), sh(-0.8, 0.8);
    for (int i = 0; i < 200; ++i) {
        Fixed scale[3] = {F(factor(rng)), F(factor(rng)), F(factor(rng))};
        Fixed shear[3] = {F(sh(rng)), F(sh(rng)), F(sh(rng))};
        Fixed angles[3] = {F(angle(rng)), F(middle(rng)), F(angle(rng))};
        Xform x = Compose(scale, shear, angles);
        Xform original = x;
        x.Decompose();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(FixedToDouble(x.scale[k]), FixedToDouble(scale[k]), 2e-3) << i;
            EXPECT_NEAR(FixedToDouble(x.shear[k]), FixedToDouble(shear[k]), 2e-3) << i;
            EXPECT_NEAR(FixedToDouble(x.rotation[k]), FixedToDouble(angles[k]), 2e-3) << i;
        }
        Xform again = Compose(x.scale, x.shear, x.rotation);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(FixedToDouble(again.matrix[r][c]), FixedToDouble(original.matrix[r][c]),
                            4e-3);
    }
}

// Scales of 182 and more used to overflow the length and decompose into garbage.
TEST(Xform, LargeScalesDecompose) {
    Fixed scale[3] = {F(200), F(250), F(1000)};
    Fixed shear[3] = {0, 0, 0};
    Fixed angles[3] = {F(0.25), F(0.5), F(1.0)};
    Xform x = Compose(scale, shear, angles);
    x.Decompose();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(FixedToDouble(x.scale[k]), FixedToDouble(scale[k]), 0.05) << k;
        EXPECT_NEAR(FixedToDouble(x.rotation[k]), FixedToDouble(angles[k]), 1e-3) << k;
    }
}

TEST(Vec3, LengthAndHelpers) {
    Fixed v[3] = {F(3), F(4), F(12)};
    EXPECT_EQ(Vec3Length(v), F(13));
    Fixed big[3] = {F(200), 0, 0};
    EXPECT_EQ(Vec3Length(big), F(200));
    Fixed tiny[3] = {1, 0, 0};  // the square rounds to 0 as FixedMul's does
    EXPECT_EQ(Vec3Length(tiny), 0);
    Fixed a[3] = {F(1), F(2), F(3)}, b[3] = {F(4), F(-5), F(6)};
    EXPECT_EQ(Vec3Dot(a, b), F(12));
    Vec3AddScaled(a, F(0.5), b);
    EXPECT_EQ(a[0], F(3));
    EXPECT_EQ(a[1], F(-0.5));
    EXPECT_EQ(a[2], F(6));
    Vec3DivScalar(a, F(2));
    EXPECT_EQ(a[1], F(-0.25));
    double d[3] = {2.0, 3.0, 6.0};
    EXPECT_DOUBLE_EQ(VectorLengthD(d), 7.0);
}

TEST(Xform, DeterminantAndSnapping) {
    Xform x = Identity();
    x.ApplyScale(F(2), F(-3), F(0.5));
    EXPECT_EQ(x.Determinant(), F(-3));
    // Entries one raw unit off 0 and 1.0 snap to them.
    Xform m = Identity(), t = Identity();
    m.matrix[0][0] = 65535;
    m.matrix[0][1] = 1;
    t.matrix[1][1] = -65537;
    m.Multiply(t);
    EXPECT_EQ(m.matrix[0][0], FIXED_ONE);
    EXPECT_EQ(m.matrix[0][1], 0);
    EXPECT_EQ(m.matrix[1][1], -FIXED_ONE);
}

}  // namespace

namespace {

// Within 0.01 of a quarter turn the middle angle counts as a gimbal lock: the
// first angle is folded into the third and stored as 0.
TEST(Xform, GimbalBandForcesTheFirstAngleToZero) {
    Fixed scale[3] = {FIXED_ONE, FIXED_ONE, FIXED_ONE}, shear[3] = {0, 0, 0};
    Fixed angles[3] = {F(0.3), F(M_PI / 2 - 0.005), F(0.2)};
    Xform x = Compose(scale, shear, angles);
    x.Decompose();
    EXPECT_EQ(x.rotation[0], 0);
    EXPECT_GE(FixedToDouble(x.rotation[1]), 1.5607963267948965);
    Fixed outside[3] = {F(0.3), F(M_PI / 2 - 0.02), F(0.2)};
    Xform y = Compose(scale, shear, outside);
    y.Decompose();
    EXPECT_NEAR(FixedToDouble(y.rotation[0]), 0.3, 1e-3);
}

}  // namespace
