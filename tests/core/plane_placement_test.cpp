/*
 * Checks how a placement in 16.16 fixed point behaves when it is limited to a plane or a line. The
 * tests set a position, angle, shear and scale, push points through the forward and inverse
 * transforms, and compare the results with values worked out in doubles or with a second
 * placement. Edits about a pivot are checked through the points they move, since several sets of
 * components can describe the same map. The last tests write placements as big-endian bytes and
 * read them back, including bodies cut short.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/placement.h"
#include "core/stream.h"
#include "tests/core/field_streams.h"

namespace {

// The cast truncates toward zero, so values such as 0.5 or -0.25 are exact while 0.6 lands just
// below. Exact comparisons in these tests rely on values of the first kind, or on both sides using
// the same conversion.
constexpr Fixed F(double v) { return Fixed(v * 65536.0); }
double D(Fixed v) { return v / 65536.0; }
constexpr Fixed HALF_PI = 0x1921F;

// Init has to run before the setters, so both constructors call it first. The second then sets the
// four plane components in turn.
struct Plane {
    O_Placement p;
    Plane() { p.Init(); }
    Plane(Vec2 position, Fixed angle, Fixed shear, Vec2 scale) {
        p.Init();
        p.SetPosition2D(position.x, position.y);
        p.SetAngle2D(angle);
        p.SetShear2D(shear);
        p.SetScale2D(scale.x, scale.y);
    }
};

// Tolerances are in real units, not raw ones: 1e-3 allows about 65 raw steps of 1/65536.
void ExpectNear(const Vec2& a, const Vec2& b, double tolerance) {
    EXPECT_NEAR(D(a.x), D(b.x), tolerance);
    EXPECT_NEAR(D(a.y), D(b.y), tolerance);
}

// The origin and the two unit points fix an affine map of the plane completely. The other two add
// mixed signs and larger coordinates, where rounding shows more.
const Vec2 kProbes[] = {{0, 0}, {F(1), 0}, {0, F(1)}, {F(-3), F(2.5)}, {F(7), F(-4)}};

TEST(PlanePlacement, SettersZeroTheUnusedComponents) {
    Plane a;
    // All three components are filled through the 3D setters first, so that a plane setter which
    // left an unused one alone would be noticed.
    a.p.SetPosition({F(1), F(2), F(3)});
    a.p.SetRotation({F(1), F(2), F(3)});
    a.p.SetShear({F(1), F(2), F(3)});
    a.p.SetScale({F(2), F(3), F(4)});
    a.p.SetPosition2D(F(5), F(6));
    EXPECT_EQ(a.p.GetPosition(), (Vec3{F(5), F(6), 0}));
    a.p.SetPosition({F(1), F(2), F(3)});
    // A move also drops the third coordinate: (1, 2, 3) moved by (1, 1) gives (2, 3, 0).
    a.p.Translate2D(F(1), F(1));
    EXPECT_EQ(a.p.GetPosition(), (Vec3{F(2), F(3), 0}));
    a.p.TranslateBack2D(F(2), F(-1));
    EXPECT_EQ(a.p.GetPosition2D(), (Vec2{0, F(4)}));
    a.p.SetAngle2D(F(0.5));
    EXPECT_EQ(a.p.GetRotation(), (Vec3{0, 0, F(0.5)}));
    // The cosine kept for the x angle must follow the reset of that angle to 0, hence exactly 1.0.
    EXPECT_EQ(a.p.Cosines().x, FIXED_ONE);
    a.p.SetShear2D(F(0.25));
    EXPECT_EQ(a.p.GetShear(), (Vec3{F(0.25), 0, 0}));
    a.p.SetScale2D(F(2), F(-4));
    EXPECT_EQ(a.p.GetScale(), (Vec3{F(2), F(-4), FIXED_ONE}));
    EXPECT_EQ(a.p.Reciprocals(), (Vec3{F(0.5), F(-0.25), FIXED_ONE}));
    EXPECT_EQ(a.p.GetAngle2D(), F(0.5));
    EXPECT_EQ(a.p.GetShear2D(), F(0.25));
    EXPECT_EQ(a.p.GetScale2D(), (Vec2{F(2), F(-4)}));
}

TEST(PlanePlacement, TransformStepsAndInverse) {
    Plane s({F(10), F(20)}, 0, F(0.5), {F(2), F(4)});
    // Scaling gives (2, 8), the shear adds 0.5 x 8 = 4 to x, and the position brings the result to
    // (16, 28). Shearing before scaling would give x = 14 instead.
    EXPECT_EQ(s.p.TransformPoint2D({F(1), F(2)}), (Vec2{F(10 + 2 + 4), F(28)}));  // shear after scale
    EXPECT_EQ(s.p.InverseTransformPoint2D({F(16), F(28)}), (Vec2{F(1), F(2)}));
    Plane r({F(1), F(1)}, F(0.75), F(-0.25), {F(1.5), F(0.5)});
    for (const Vec2& v : kProbes) {
        // The same steps in doubles: scale, shear x by the scaled y, rotate, then move by (1, 1).
        double x = D(v.x) * 1.5, y = D(v.y) * 0.5;
        x += y * -0.25;
        double ex = x * std::cos(0.75) - y * std::sin(0.75) + 1;
        double ey = x * std::sin(0.75) + y * std::cos(0.75) + 1;
        Vec2 t = r.p.TransformPoint2D(v);
        EXPECT_NEAR(D(t.x), ex, 1e-3);
        EXPECT_NEAR(D(t.y), ey, 1e-3);
        ExpectNear(r.p.InverseTransformPoint2D(t), v, 1e-3);
    }
}

TEST(PlanePlacement, RotateAboutSumsAnglesUnreduced) {
    Plane a({F(1), 0}, 0, 0, {FIXED_ONE, FIXED_ONE});
    // Two quarter turns about the origin carry the position from (1, 0) to (-1, 0), while the
    // angle is the plain integer sum of both arguments.
    a.p.RotateAbout2D(HALF_PI, {0, 0});
    a.p.RotateAbout2D(HALF_PI, {0, 0});
    ExpectNear(a.p.GetPosition2D(), {F(-1), 0}, 1e-3);
    EXPECT_EQ(a.p.GetAngle2D(), 2 * HALF_PI);
    Plane b({0, 0}, F(3), 0, {FIXED_ONE, FIXED_ONE});
    b.p.RotateAbout2D(F(3), {F(1), F(1)});
    b.p.RotateAbout2D(F(3), {F(1), F(1)});
    EXPECT_EQ(b.p.GetAngle2D(), F(9));  // beyond one turn, and saved so
    Bytes body = Written([&](O_Stream* s) { b.p.Transfer2D(s); });
    // Bytes 8 to 11 hold the angle, after the two four-byte coordinates; 9.0 is stored as 00 09 00
    // 00.
    EXPECT_EQ(Bytes(body.begin() + 8, body.begin() + 12), (Bytes{0, 9, 0, 0}));
    // A turn by 0 must not reduce the stored angle either, nor depend on the pivot.
    b.p.RotateAbout2D(0, {F(5), F(5)});
    EXPECT_EQ(b.p.GetAngle2D(), F(9));
}

TEST(PlanePlacement, ScaleAboutComposesWithTheOldPlacement) {
    const Vec2 centre{F(2), F(-1)};
    struct Case {
        Fixed angle, shear;
        Vec2 scale, factors;
    } cases[] = {
        {F(0.6), 0, {F(1.5), F(1.5)}, {F(2), F(0.5)}},
        {F(-1.2), F(0.3), {F(1), F(2)}, {F(1.5), F(1.5)}},
        // Dragged past the pivot: one negative factor, a mirror.
        {F(0.4), 0, {FIXED_ONE, FIXED_ONE}, {F(-1), FIXED_ONE}},
        {0, F(0.2), {F(2), F(1)}, {FIXED_ONE, F(-0.5)}},
        {F(2.5), 0, {F(-1), F(1)}, {F(-2), F(1)}},  // a mirror undone
    };
    for (const auto& c : cases) {
        Plane old({F(3), F(4)}, c.angle, c.shear, c.scale);
        Plane scaled({F(3), F(4)}, c.angle, c.shear, c.scale);
        scaled.p.ScaleAbout2D(c.factors, centre);
        // With its position at the centre and the factors as its scale, this placement maps q -
        // centre to centre + factors x (q - centre), which is the expected scaling about the
        // pivot.
        Plane grow(centre, 0, 0, c.factors);
        for (const Vec2& v : kProbes) {
            Vec2 before = old.p.TransformPoint2D(v);
            ExpectNear(scaled.p.TransformPoint2D(v),
                       grow.p.TransformPoint2D({FixedSub(before.x, centre.x), FixedSub(before.y, centre.y)}),
                       5e-3);
        }
        // Uneven factors on a turned plane change angle, shear and scale together. The result must
        // still be a plane placement, with no x or y rotation and a z scale of 1.0.
        Vec3 r = scaled.p.GetRotation();
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(scaled.p.GetScale().z, FIXED_ONE);
        // The map is mirrored when the product of the two old scales and the two factors is
        // negative. Scale signs must then differ; with -1 and -2 on x the product is positive, so
        // they must agree.
        bool mirrored = (D(c.scale.x) * D(c.scale.y) * D(c.factors.x) * D(c.factors.y)) < 0;
        Vec2 s = scaled.p.GetScale2D();
        EXPECT_EQ((s.x < 0) != (s.y < 0), mirrored);
    }
    Plane same({F(3), F(4)}, F(1), F(0.5), {F(2), F(3)});
    // Compared without tolerance: factors of 1.0 must leave the stored values untouched, even with
    // a distant pivot that would magnify rounding.
    same.p.ScaleAbout2D({FIXED_ONE, FIXED_ONE}, {F(100), F(100)});
    EXPECT_EQ(same.p.GetPosition2D(), (Vec2{F(3), F(4)}));
    EXPECT_EQ(same.p.GetScale2D(), (Vec2{F(2), F(3)}));
    EXPECT_EQ(same.p.GetAngle2D(), F(1));
}

TEST(PlanePlacement, SecondaryEditsUndoEachOther) {
    Plane a({F(3), F(4)}, F(0.7), F(0.2), {F(1.5), F(0.75)});
    Plane original({F(3), F(4)}, F(0.7), F(0.2), {F(1.5), F(0.75)});
    // The undo calls take no pivot, so each edit is made about the origin. Each one is undone
    // before the next starts, because shear, scale and rotation do not commute in general.
    a.p.ShearAbout2D(F(0.4), {0, 0});
    a.p.Unshear2D(F(0.4));
    a.p.ScaleAbout2D({F(2), F(3)}, {0, 0});
    a.p.Unscale2D({F(2), F(3)});
    a.p.RotateAbout2D(F(0.9), {0, 0});
    a.p.Unrotate2D(F(0.9));
    for (const Vec2& v : kProbes) ExpectNear(a.p.TransformPoint2D(v), original.p.TransformPoint2D(v), 0.01);
}

TEST(PlanePlacementChunk, TwentyFourByteBody) {
    Plane a({F(1), F(-2)}, F(0.5), F(0.25), {F(2), F(-1)});
    Bytes body = Written([&](O_Stream* s) { EXPECT_EQ(a.p.Transfer2D(s), 0); });
    // Six big-endian values in the order x, y, angle, shear, x scale, y scale; -2.0 appears as FF
    // FE 00 00.
    EXPECT_EQ(body, (Bytes{0, 1, 0, 0, 0xFF, 0xFE, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x40, 0,
                           0, 2, 0, 0, 0xFF, 0xFF, 0, 0}));
    O_Stream* r = ChunkReaderOf(POSITION_CHUNK_TAG, body);
    Plane b;
    // A z of 7 is set beforehand to show that reading clears it.
    b.p.SetPosition({0, 0, F(7)});
    EXPECT_EQ(b.p.Transfer2D(r), 0);
    r->Destroy();
    EXPECT_EQ(b.p.GetPosition(), (Vec3{F(1), F(-2), 0}));
    EXPECT_EQ(b.p.GetAngle2D(), F(0.5));
    EXPECT_EQ(b.p.GetShear2D(), F(0.25));
    EXPECT_EQ(b.p.GetScale(), (Vec3{F(2), F(-1), FIXED_ONE}));
    // The reciprocals must be renewed by the read as well, not just the scale.
    EXPECT_EQ(b.p.Reciprocals().y, -FIXED_ONE);

    // Position and angle only: shear 0 and scale (1.0, 1.0).
    r = ChunkReaderOf(POSITION_CHUNK_TAG, Bytes(body.begin(), body.begin() + 12));
    // Every component starts with a value that differs from the expected one, so the missing shear
    // and scale must really be overwritten by their defaults.
    Plane c({F(9), F(9)}, F(2), F(3), {F(4), F(5)});
    EXPECT_EQ(c.p.Transfer2D(r), 0);
    r->Destroy();
    EXPECT_EQ(c.p.GetAngle2D(), F(0.5));
    EXPECT_EQ(c.p.GetShear2D(), 0);
    EXPECT_EQ(c.p.GetScale2D(), (Vec2{FIXED_ONE, FIXED_ONE}));
}

TEST(LinePlacement, ValuesAndBody) {
    O_Placement p;
    p.Init();
    p.SetPosition1D(F(3));
    p.SetScale1D(F(2));
    EXPECT_EQ(p.GetScale(), (Vec3{F(2), FIXED_ONE, FIXED_ONE}));
    // 1.5 x 2 + 3 = 6; the inverse subtracts the position before dividing.
    EXPECT_EQ(p.TransformValue1D(F(1.5)), F(6));
    EXPECT_EQ(p.InverseTransformValue1D(F(6)), F(1.5));
    p.Translate1D(F(1));
    p.TranslateBack1D(F(0.5));
    EXPECT_EQ(p.GetPosition1D(), F(3.5));
    // The position moves away from the pivot: 1.5 + 2 x (3.5 - 1.5) = 5.5, and the scale doubles
    // to 4.
    p.ScaleAbout1D(F(2), F(1.5));
    EXPECT_EQ(p.GetPosition1D(), F(5.5));
    EXPECT_EQ(p.GetScale1D(), F(4));
    // Undone about 0 rather than the earlier pivot, so the position becomes 5.5 / 2 = 2.75 and not
    // 3.5.
    p.Unscale1D(F(2));
    EXPECT_EQ(p.GetPosition1D(), F(2.75));
    EXPECT_EQ(p.GetScale1D(), F(2));
    Bytes body = Written([&](O_Stream* s) { EXPECT_EQ(p.Transfer1D(s), 0); });
    EXPECT_EQ(body, (Bytes{0, 2, 0xC0, 0, 0, 2, 0, 0}));
    O_Stream* r = ChunkReaderOf(POSITION_CHUNK_TAG, Bytes(body.begin(), body.begin() + 4));
    O_Placement q;
    q.Init();
    // The four-byte body holds a position alone, so this 9 must give way to the default 1.0.
    q.SetScale1D(F(9));
    q.Transfer1D(r);
    r->Destroy();
    EXPECT_EQ(q.GetPosition1D(), F(2.75));
    EXPECT_EQ(q.GetScale1D(), FIXED_ONE);
}

}  // namespace
