/*
 * Checks placements, which map points by scale, shear, three rotations and a translation, and
 * their 48-byte stream body. Setting the rotation or scale also refreshes cached sines, cosines
 * and reciprocals, which the tests read back directly. Mapped points are compared with a
 * composition in doubles, with a second placement that stands for an edit, or with the point
 * before an inverse or undo. Exact comparison is kept for results that must not pick up rounding;
 * the rest use tolerances that grow with the number of steps. Random cases use fixed seeds, so a
 * failure repeats.
 */
#include "core/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/stream.h"
#include "tests/core/field_streams.h"

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536.0); }
// A double holds each 32-bit raw value exactly, and dividing by a power of two loses nothing, so
// the tolerances measure only the placement's own error.
double D(Fixed v) { return v / 65536.0; }
// This is pi cut to 16 fraction bits, slightly below the real value. Its sine is therefore a tiny
// positive number and its cosine lies just short of -1, which decides how the cached values
// truncate.
constexpr Fixed PI_FIXED = 0x3243F;

// The field order matters: the tests fill this with bare braces, and it matches the order of the
// four triples in the stream body.
struct Parts {
    Vec3 position, rotation, shear, scale;
};

// A placement on the stack, set to the given parts.
struct Placed {
    O_Placement p;
    // Init runs before the setters so that they work on an initialised placement, and the setters
    // fill the caches from the given angles and scales.
    explicit Placed(const Parts& parts) {
        p.Init();
        p.SetPosition(parts.position);
        p.SetRotation(parts.rotation);
        p.SetShear(parts.shear);
        p.SetScale(parts.scale);
    }
    Placed() { p.Init(); }
};

// The composition in doubles: scale, shear, a2 (x-y), a1 (y-z), a0 (z-x), translation.
void Reference(const O_Placement& pl, const double in[3], double out[3]) {
    // The parts come from the getters rather than from the test's input, so after an edit the
    // reference would follow what the placement actually stores.
    Vec3 s = pl.GetScale(), h = pl.GetShear(), r = pl.GetRotation(), t = pl.GetPosition();
    double x = in[0] * D(s.x), y = in[1] * D(s.y), z = in[2] * D(s.z);
    // The new x waits in nx because it needs y as it was before the shear. The first two
    // coefficients feed y and z into x, and the third feeds z into y.
    double nx = x + y * D(h.x) + z * D(h.y);
    y = y + z * D(h.z);
    x = nx;
    // The first result is held in nu so that the second line still sees the old u. A positive
    // angle carries u toward v: a quarter turn takes (1, 0) to (0, 1). The order of the arguments
    // therefore sets the direction, and the last turn must pass z before x.
    auto turn = [](double& u, double& v, double a) {
        double nu = u * std::cos(a) - v * std::sin(a);
        v = u * std::sin(a) + v * std::cos(a);
        u = nu;
    };
    turn(x, y, D(r.z));
    turn(y, z, D(r.y));
    turn(z, x, D(r.x));
    out[0] = x + D(t.x);
    out[1] = y + D(t.y);
    out[2] = z + D(t.z);
}

void ExpectNear(const Vec3& v, const double e[3], double tolerance) {
    EXPECT_NEAR(D(v.x), e[0], tolerance);
    EXPECT_NEAR(D(v.y), e[1], tolerance);
    EXPECT_NEAR(D(v.z), e[2], tolerance);
}

void ExpectNear(const Vec3& a, const Vec3& b, double tolerance) {
    const double e[3] = {D(b.x), D(b.y), D(b.z)};
    ExpectNear(a, e, tolerance);
}

// The middle angle stops at 1.4, short of the quarter turn at about 1.5708 where the first and
// third angles can no longer be told apart. Scales start at 0.5, so no reciprocal exceeds 2.
// Braced initialisers run left to right, which fixes the order of the random draws.
Parts RandomParts(std::mt19937& rng) {
    std::uniform_real_distribution<double> pos(-50, 50), ang(-3, 3), mid(-1.4, 1.4), sh(-0.5, 0.5),
        sc(0.5, 2.5);
    return {{F(pos(rng)), F(pos(rng)), F(pos(rng))},
            {F(ang(rng)), F(mid(rng)), F(ang(rng))},
            {F(sh(rng)), F(sh(rng)), F(sh(rng))},
            {F(sc(rng)), F(sc(rng)), F(sc(rng))}};
}

// The origin shows the translation alone, the three axis points each show one axis's contribution,
// and the last probe mixes all of them with fractions and a negative sign.
const Vec3 kProbes[] = {{0, 0, 0}, {F(1), 0, 0}, {0, F(-2), 0}, {0, 0, F(3)}, {F(4.5), F(-1.25), F(2)}};

// Exact equality holds only if an angle of 0 caches a cosine of exactly 1.0. With 0xFFFF instead,
// 4.5 would lose about four raw units at each multiplication.
TEST(Placement, DefaultIsTheIdentityWithExactCaches) {
    Placed d;
    for (const Vec3& v : kProbes) {
        EXPECT_EQ(d.p.TransformPoint(v), v);
        EXPECT_EQ(d.p.InverseTransformPoint(v), v);
    }
    EXPECT_EQ(d.p.Sines(), (Vec3{0, 0, 0}));
    EXPECT_EQ(d.p.Cosines(), (Vec3{FIXED_ONE, FIXED_ONE, FIXED_ONE}));
    EXPECT_EQ(d.p.Reciprocals(), (Vec3{FIXED_ONE, FIXED_ONE, FIXED_ONE}));
}

TEST(Placement, CachesTruncateAndReciprocalsDivide) {
    Placed p;
    p.p.SetRotation({1, PI_FIXED, F(M_PI / 2)});
    // A tiny non-zero angle truncates its cosine to 0xFFFF; the stored pi to -0xFFFF.
    EXPECT_EQ(p.p.Cosines().x, 0xFFFF);
    // The sine of one raw unit is just under one raw unit, so it truncates to 0. The stored pi,
    // less than one raw unit short of the true value, ends the same way.
    EXPECT_EQ(p.p.Sines().x, 0);
    EXPECT_EQ(p.p.Cosines().y, -0xFFFF);
    EXPECT_EQ(p.p.Sines().y, 0);
    EXPECT_EQ(p.p.Sines().z, 0xFFFF);
    p.p.SetScale({0, F(4), 2});
    EXPECT_EQ(p.p.Reciprocals().x, 0x7FFFFFFF);
    EXPECT_EQ(p.p.Reciprocals().y, F(0.25));
    EXPECT_EQ(p.p.Reciprocals().z, 0x7FFFFFFF);  // 1/(2 raw units) overflows
    // The status is shared, so it shows the last reciprocal computed. The zero x scale would leave
    // 2 for a zero divisor, but the overflow of z comes later and leaves 1.
    EXPECT_EQ(FixedStatus, 1);
    // The store and copy names do the same.
    Placed q;
    q.p.StoreScale({F(2), F(4), F(8)});
    q.p.StoreRotation({0, 0, PI_FIXED});
    Vec3 out;
    q.p.CopyScale(&out);
    EXPECT_EQ(out, (Vec3{F(2), F(4), F(8)}));
    EXPECT_EQ(q.p.Reciprocals(), (Vec3{F(0.5), F(0.25), F(0.125)}));
    EXPECT_EQ(q.p.Cosines().z, -0xFFFF);
}

TEST(Placement, StepsApplyInOrder) {
    // Shear from the values before the step: x gains old y and z.
    Placed sheared({{0, 0, 0}, {0, 0, 0}, {F(1), F(1), F(1)}, {FIXED_ONE, FIXED_ONE, FIXED_ONE}});
    Vec3 p{F(1), F(2), F(3)};
    // Each output uses the original inputs: x = 1 + 2 + 3 = 6 and y = 2 + 3 = 5.
    EXPECT_EQ(sheared.p.TransformPoint(p), (Vec3{F(6), F(5), F(3)}));
    // Unshear takes y first and uses the new y for x.
    EXPECT_EQ(sheared.p.InverseTransformPoint({F(6), F(5), F(3)}), p);

    Placed scaled({{F(10), F(20), F(30)}, {0, 0, 0}, {F(0.5), 0, 0}, {F(2), F(3), F(-1)}});
    // Scaling gives (2, 6, -3), the shear adds 0.5 * 6 to x, and the translation comes last: 10 +
    // 2 + 3 = 15. Shearing before scaling would give 14.
    EXPECT_EQ(scaled.p.TransformPoint(p), (Vec3{F(10 + 2 + 3), F(26), F(27)}));

    // Rotations, against the composition in doubles.
    std::mt19937 rng(1);
    for (int i = 0; i < 50; ++i) {
        Placed r(RandomParts(rng));
        for (const Vec3& v : kProbes) {
            double in[3] = {D(v.x), D(v.y), D(v.z)}, e[3];
            Reference(r.p, in, e);
            ExpectNear(r.p.TransformPoint(v), e, 2e-3);
        }
    }
}

TEST(Placement, InverseUndoesTransform) {
    std::mt19937 rng(2);
    for (int i = 0; i < 100; ++i) {
        Placed r(RandomParts(rng));
        for (const Vec3& v : kProbes) ExpectNear(r.p.InverseTransformPoint(r.p.TransformPoint(v)), v, 2e-3);
    }
}

// Each edit about a centre leaves a placement that maps a point as the old
// one did, followed by the edit about the centre.
TEST(Placement, EditsAboutACentreComposeWithTheOldPlacement) {
    std::mt19937 rng(3);
    const Vec3 centre{F(3), F(-4), F(5)};
    for (int i = 0; i < 30; ++i) {
        Parts parts = RandomParts(rng);
        parts.shear = {0, 0, 0};  // shear and non-uniform scale mix into shear
        Placed old(parts);

        Placed rotated(parts);
        Vec3 angles{F(0.3), F(-0.2), F(0.7)};
        rotated.p.RotateAbout(angles, centre);
        // The expected edit is itself a placement with only the edited part set and the centre as
        // its position. Fed a point relative to the centre, it edits about the origin and then
        // adds the centre back.
        Placed turn({centre, angles, {0, 0, 0}, {FIXED_ONE, FIXED_ONE, FIXED_ONE}});
        Placed scaled(parts);
        Vec3 factors{F(2), F(0.5), F(1.5)};
        scaled.p.ScaleAbout(factors, centre);
        Placed grow({centre, {0, 0, 0}, {0, 0, 0}, factors});
        Placed sheared(parts);
        Vec3 coefficients{F(0.25), F(-0.5), F(0.125)};
        sheared.p.ShearAbout(coefficients, centre);
        Placed skew({centre, {0, 0, 0}, coefficients, {FIXED_ONE, FIXED_ONE, FIXED_ONE}});

        for (const Vec3& v : kProbes) {
            // Subtracting the centre here pairs with the translation in turn, grow and skew;
            // without it the centre would be counted twice.
            Vec3 before = Vec3Sub(old.p.TransformPoint(v), centre);
            ExpectNear(rotated.p.TransformPoint(v), turn.p.TransformPoint(before), 5e-3);
            ExpectNear(scaled.p.TransformPoint(v), grow.p.TransformPoint(before), 5e-3);
            ExpectNear(sheared.p.TransformPoint(v), skew.p.TransformPoint(before), 5e-3);
        }
    }
}

// The parts must come back bit for bit, so an identity edit cannot go through composing and
// decomposing a matrix, which may shift them by rounding. The distant centre would expose a move
// to the centre and back that did not cancel.
TEST(Placement, IdentityEditsChangeNothing) {
    Parts parts{{F(1), F(2), F(3)}, {F(0.5), F(0.25), F(1)}, {F(0.1), 0, 0}, {F(2), F(2), F(2)}};
    Placed p(parts);
    p.p.RotateAbout({0, 0, 0}, {F(100), F(-7), F(9)});
    p.p.ShearAbout({0, 0, 0}, {F(100), F(-7), F(9)});
    p.p.ScaleAbout({FIXED_ONE, FIXED_ONE, FIXED_ONE}, {F(100), F(-7), F(9)});
    p.p.Unrotate({0, 0, 0});
    p.p.Unshear({0, 0, 0});
    p.p.Unscale({FIXED_ONE, FIXED_ONE, FIXED_ONE});
    EXPECT_EQ(p.p.GetPosition(), parts.position);
    EXPECT_EQ(p.p.GetRotation(), parts.rotation);
    EXPECT_EQ(p.p.GetShear(), parts.shear);
    EXPECT_EQ(p.p.GetScale(), parts.scale);
}

TEST(Placement, ScaleAboutMovesThePositionAndMultipliesTheFactors) {
    Placed p({{F(5), F(-1), F(2)}, {0, 0, 0}, {0, 0, 0}, {F(1.5), F(1), F(0.25)}});
    // Distances from the centre are doubled: 1 + (5 - 1) * 2 = 9, 1 + (-1 - 1) * 2 = -3 and 1 + (2
    // - 1) * 2 = 3. With no rotation or shear, the factors simply multiply the old scales.
    p.p.ScaleAbout({F(2), F(2), F(2)}, {F(1), F(1), F(1)});
    EXPECT_EQ(p.p.GetPosition(), (Vec3{F(9), F(-3), F(3)}));
    EXPECT_EQ(p.p.GetScale(), (Vec3{F(3), F(2), F(0.5)}));
    EXPECT_EQ(p.p.GetRotation(), (Vec3{0, 0, 0}));
    EXPECT_EQ(p.p.GetShear(), (Vec3{0, 0, 0}));
}

// A resize by 200 used to break the row lengths of the decomposition.
TEST(Placement, LargeResizesDecompose) {
    Placed p({{0, 0, 0}, {F(0.2), F(0.3), F(0.4)}, {0, 0, 0}, {FIXED_ONE, FIXED_ONE, FIXED_ONE}});
    // A row of length 200 has the squared length 40000, beyond the 32767 that a signed 16.16 value
    // can hold, so the length needs wider arithmetic on the way.
    p.p.ScaleAbout({F(200), F(200), F(200)}, {0, 0, 0});
    Vec3 s = p.p.GetScale(), r = p.p.GetRotation();
    EXPECT_NEAR(D(s.x), 200, 0.01);
    EXPECT_NEAR(D(s.y), 200, 0.01);
    EXPECT_NEAR(D(s.z), 200, 0.01);
    EXPECT_NEAR(D(r.x), 0.2, 1e-3);
    EXPECT_NEAR(D(r.y), 0.3, 1e-3);
    EXPECT_NEAR(D(r.z), 0.4, 1e-3);
}

TEST(Placement, UndoingEditsComesBack) {
    std::mt19937 rng(4);
    for (int i = 0; i < 30; ++i) {
        Parts parts = RandomParts(rng);
        Placed p(parts);
        Vec3 angles{F(0.4), F(0.3), F(-0.6)}, coefficients{F(0.2), F(-0.1), F(0.3)};
        Vec3 factors{F(2), F(0.5), F(1.25)};
        // Each edit is undone before the next starts, and the centre is the origin because the
        // undo calls take no centre.
        p.p.RotateAbout(angles, {0, 0, 0});
        p.p.Unrotate(angles);
        p.p.ShearAbout(coefficients, {0, 0, 0});
        p.p.Unshear(coefficients);
        p.p.ScaleAbout(factors, {0, 0, 0});
        p.p.Unscale(factors);
        Placed original(parts);
        // Mapped points are compared rather than parts, since different angles and scales can
        // describe the same mapping. Six edits in a row add up their rounding, hence the wider
        // tolerance.
        for (const Vec3& v : kProbes) ExpectNear(p.p.TransformPoint(v), original.p.TransformPoint(v), 0.02);
    }
}

TEST(Placement, ParentsApplyAndComeOff) {
    std::mt19937 rng(5);
    for (int i = 0; i < 30; ++i) {
        Parts childParts = RandomParts(rng), parentParts = RandomParts(rng);
        parentParts.scale = {F(1.5), F(1.5), F(1.5)};  // uniform: the result stays a placement
        parentParts.shear = {0, 0, 0};
        // ApplyParent changes the child in place, so a separate copy keeps the starting placement
        // for both comparisons.
        Placed child(childParts), parent(parentParts), original(childParts);
        child.p.ApplyParent(parent.p);
        for (const Vec3& v : kProbes)
            ExpectNear(child.p.TransformPoint(v), parent.p.TransformPoint(original.p.TransformPoint(v)), 0.03);
        // Removal needs the same parent values that were applied, so the parent must not change in
        // between.
        child.p.RemoveParent(parent.p);
        for (const Vec3& v : kProbes) ExpectNear(child.p.TransformPoint(v), original.p.TransformPoint(v), 0.03);
    }
}

TEST(Placement, CopyFromAndTranslate) {
    Placed source({{F(1), F(2), F(3)}, {F(0.5), 0, F(1)}, {F(0.25), 0, 0}, {F(2), F(4), F(1)}});
    Placed target;
    target.p.CopyFrom(source.p);
    EXPECT_EQ(target.p.GetRotation(), source.p.GetRotation());
    EXPECT_EQ(target.p.Sines(), source.p.Sines());
    EXPECT_EQ(target.p.Reciprocals(), source.p.Reciprocals());
    // Both moves act on the position alone, without turning or scaling the offset: (1, 2, 3)
    // becomes (2, 3, 4), then (1.5, 0, 4).
    target.p.Translate({F(1), F(1), F(1)});
    target.p.TranslateBack({F(0.5), F(3), 0});
    EXPECT_EQ(target.p.GetPosition(), (Vec3{F(1.5), F(0), F(4)}));
}

// Twelve raw values, four bytes each with the high byte first; -1.5 is -98304, or 0xFFFE8000. The
// caches are not part of the body.
Bytes PosnBody3D() {
    return {0, 1, 0, 0, 0xFF, 0xFE, 0x80, 0, 0, 0, 0, 0,   // position 1, -1.5, 0
            0, 0, 0x80, 0, 0, 0, 0, 0, 0, 3, 0x24, 0x3F,   // rotation 0.5, 0, pi
            0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0,         // shear 0.25, 0, 0
            0, 2, 0, 0, 0, 1, 0, 0, 0xFF, 0xFF, 0, 0};     // scale 2, 1, -1
}

TEST(PlacementChunk, WritesTheFortyEightByteBody) {
    Placed p({{F(1), F(-1.5), 0}, {F(0.5), 0, PI_FIXED}, {F(0.25), 0, 0}, {F(2), F(1), F(-1)}});
    // The same Transfer call writes or reads depending on the stream. It handles only the body, so
    // no tag or length appears in these bytes.
    Bytes body = Written([&](O_Stream* s) { EXPECT_EQ(p.p.Transfer(s), 0); });
    EXPECT_EQ(body, PosnBody3D());
}

TEST(PlacementChunk, ReadsBodiesWholeOrShort) {
    O_Stream* r = ChunkReaderOf(POSITION_CHUNK_TAG, PosnBody3D());
    Placed p;
    EXPECT_EQ(p.p.Transfer(r), 0);
    r->Destroy();
    EXPECT_EQ(p.p.GetPosition(), (Vec3{F(1), F(-1.5), 0}));
    EXPECT_EQ(p.p.GetRotation(), (Vec3{F(0.5), 0, PI_FIXED}));
    EXPECT_EQ(p.p.GetScale(), (Vec3{F(2), F(1), F(-1)}));
    EXPECT_EQ(p.p.Cosines().z, -0xFFFF);  // caches refreshed from the stored angles
    EXPECT_EQ(p.p.Reciprocals().x, F(0.5));

    // Position and rotation only: shear 0 and scale 1.0, whatever was there.
    Bytes full = PosnBody3D();
    // Six values of four bytes make 24 bytes, which ends the body exactly between rotation and
    // shear.
    Bytes shortBody(full.begin(), full.begin() + 24);
    r = ChunkReaderOf(POSITION_CHUNK_TAG, shortBody);
    // Each part starts with a value that differs from both the body and the defaults, so anything
    // left over from before would show.
    Placed q({{F(9), F(9), F(9)}, {F(1), F(1), F(1)}, {F(1), F(1), F(1)}, {F(3), F(3), F(3)}});
    EXPECT_EQ(q.p.Transfer(r), 0);
    r->Destroy();
    EXPECT_EQ(q.p.GetRotation(), (Vec3{F(0.5), 0, PI_FIXED}));
    EXPECT_EQ(q.p.GetShear(), (Vec3{0, 0, 0}));
    EXPECT_EQ(q.p.GetScale(), (Vec3{FIXED_ONE, FIXED_ONE, FIXED_ONE}));
    EXPECT_EQ(q.p.Reciprocals(), (Vec3{FIXED_ONE, FIXED_ONE, FIXED_ONE}));

    // An empty body reads the default placement.
    r = ChunkReaderOf(POSITION_CHUNK_TAG, {});
    // The placement still holds position (1, -1.5, 0) from the short body, so reading zeros proves
    // that the empty body reset it.
    EXPECT_EQ(q.p.Transfer(r), 0);
    r->Destroy();
    EXPECT_EQ(q.p.GetPosition(), (Vec3{0, 0, 0}));
}

TEST(PlacementChunk, RoundTripsThroughAPosnChunk) {
    std::mt19937 rng(6);
    Placed p(RandomParts(rng));
    Bytes file = Written([&](O_Stream* s) {
        s->BeginChunk(POSITION_CHUNK_TAG);
        p.p.Transfer(s);
        s->EndChunk();
    });
    // The total is 48 bytes of body plus 8 bytes of chunk header.
    ASSERT_EQ(file.size(), 56u);
    O_Stream* r = ReaderOf(file);
    // The header must be read before Transfer, so that the stream stands at the body and knows its
    // length; EndChunk then closes the chunk.
    ASSERT_EQ(r->ReadChunkHeader(), MakeTag("POSN"));
    Placed q;
    q.p.Transfer(r);
    r->EndChunk();
    r->Destroy();
    // Exact equality is right even for random parts, because the raw values are stored whole and
    // no matrix is involved. The sines match because equal angles give equal caches.
    EXPECT_EQ(q.p.GetPosition(), p.p.GetPosition());
    EXPECT_EQ(q.p.GetRotation(), p.p.GetRotation());
    EXPECT_EQ(q.p.GetShear(), p.p.GetShear());
    EXPECT_EQ(q.p.GetScale(), p.p.GetScale());
    EXPECT_EQ(q.p.Sines(), p.p.Sines());
}

}  // namespace
