// The 2-D and 1-D forms of O_Placement: features within their surface plane,
// outlines drawn on a surface, and the (unused) line form.
#include <cmath>

#include "core/fields.h"
#include "core/matrix.h"
#include "core/placement.h"
#include "core/placement_internal.h"
#include "core/stream.h"

using namespace placement_detail;

namespace {

Vec2 Subtract2D(const Vec2& a, const Vec2& b) { return {FixedSub(a.x, b.x), FixedSub(a.y, b.y)}; }

// Composes the plane part of the placement (scale (sx, sy), shear s, the
// angle from its cached sine and cosine) with one more factor, and splits the
// 2x2 result back in the plane. A negative determinant is carried by sy (and
// the shear, so the product is unchanged); the 3-D split would turn a
// one-axis mirror into three negative factors and two half turns, which the
// plane form cannot hold.
template <class ExtraFactor>
void Recompose2D(O_Placement& p, ExtraFactor extra) {
    Xform x{};
    x.Init();
    Vec2 s = p.GetScale2D();
    x.ApplyScale(s.x, s.y, FIXED_ONE);
    x.ApplyShear(p.GetShear2D(), 0, 0);
    x.ApplyRotationSinCos(p.Sines().z, p.Cosines().z, XFORM_AXIS_XY);
    extra(x);
    // Only the x-y block matters: the factors applied here leave z alone, so the third components
    // can be zero.
    Fixed r0[3] = {x.matrix[0][0], x.matrix[0][1], 0};
    Fixed r1[3] = {x.matrix[1][0], x.matrix[1][1], 0};
    x.Free();

    Fixed sx, s0, sy;
    SplitFirstRows(r0, r1, &sx, &s0, &sy);
    // The determinant is negative when the plane is mirrored. Rows (1, 0) and (0, -1) give -1:
    // with r1 flipped to (0, 1) the angle below is atan2(0, 1) = 0, where the unflipped row would
    // give atan2(0, -1), half a turn.
    if (FixedSub(FixedMul(r0[0], r1[1]), FixedMul(r0[1], r1[0])) < 0) {
        sy = FixedNegate(sy);
        s0 = FixedNegate(s0);
        r1[0] = FixedNegate(r1[0]);
        r1[1] = FixedNegate(r1[1]);
    }
    // atan2 stays within half a turn either way, so an angle that RotateAbout2D had summed past a
    // turn is reduced here.
    Fixed angle = DoubleToFixed(std::atan2(FixedToDouble(r0[1]), FixedToDouble(r1[1])));
    p.SetRotation({0, 0, angle});
    p.SetShear({s0, 0, 0});
    p.SetScale({sx, sy, FIXED_ONE});
}

}  // namespace

// The 2-D setters go through the 3-D ones, which refresh the caches; whatever the unused
// components held is lost.
void O_Placement::SetPosition2D(Fixed x, Fixed y) { SetPosition({x, y, 0}); }
void O_Placement::SetAngle2D(Fixed angle) { SetRotation({0, 0, angle}); }
void O_Placement::SetShear2D(Fixed s) { SetShear({s, 0, 0}); }
void O_Placement::SetScale2D(Fixed sx, Fixed sy) { SetScale({sx, sy, FIXED_ONE}); }

void O_Placement::Translate2D(Fixed dx, Fixed dy) {
    SetPosition2D(FixedAdd(position.x, dx), FixedAdd(position.y, dy));
}

void O_Placement::TranslateBack2D(Fixed dx, Fixed dy) {
    SetPosition2D(FixedSub(position.x, dx), FixedSub(position.y, dy));
}

Vec2 O_Placement::TransformPoint2D(const Vec2& p) const {
    Fixed x = p.x, y = p.y;
    // Scale has to precede shear, which adds the scaled y: with scale (2, 3) and shear 0.5, (1, 1)
    // becomes (2, 3), then (3.5, 3).
    if (scale.x != FIXED_ONE || scale.y != FIXED_ONE) {
        x = FixedMul(x, scale.x);
        y = FixedMul(y, scale.y);
    }
    if (shear.x != 0) x = FixedAdd(x, FixedMul(y, shear.x));
    if (rotation.z != 0) Turn(x, y, sine.z, cosine.z);
    return {FixedAdd(x, position.x), FixedAdd(y, position.y)};
}

Vec2 O_Placement::InverseTransformPoint2D(const Vec2& q) const {
    Fixed x = FixedSub(q.x, position.x), y = FixedSub(q.y, position.y);
    // Undoes TransformPoint2D backwards: (3.5, 3) loses 3 x 0.5 to give (2, 3), and the
    // reciprocals take that to about (1, 1).
    if (rotation.z != 0) Turn(x, y, FixedNegate(sine.z), cosine.z);
    if (shear.x != 0) x = FixedSub(x, FixedMul(y, shear.x));
    if (scale.x != FIXED_ONE || scale.y != FIXED_ONE) {
        x = FixedMul(x, reciprocal.x);
        y = FixedMul(y, reciprocal.y);
    }
    return {x, y};
}

// Rotation is the last step before translation and turns in one plane add up, so the angles can be
// summed while scale and shear stay as they are.
void O_Placement::RotateAbout2D(Fixed angle, const Vec2& centre) {
    if (angle == 0) return;
    O_Placement turn;
    turn.Init();
    turn.SetPosition2D(centre.x, centre.y);
    turn.SetAngle2D(angle);
    Vec2 moved = turn.TransformPoint2D(Subtract2D(GetPosition2D(), centre));
    SetPosition2D(moved.x, moved.y);
    // A plain sum: angles are not reduced to one turn, and are saved so.
    SetAngle2D(FixedAdd(rotation.z, angle));
}

void O_Placement::ScaleAbout2D(const Vec2& factors, const Vec2& centre) {
    if (factors.x == FIXED_ONE && factors.y == FIXED_ONE) return;
    O_Placement scaled;
    scaled.Init();
    scaled.SetPosition2D(centre.x, centre.y);
    scaled.SetScale2D(factors.x, factors.y);
    // Centre (2, 0) and factor 3.0 move position (4, 0) to 2 + 2 x 3 = 8 on the x axis.
    Vec2 moved = scaled.TransformPoint2D(Subtract2D(GetPosition2D(), centre));
    SetPosition2D(moved.x, moved.y);
    // The factor acts after the placement's own rotation, so unequal factors on a turned placement
    // generally change its shear and angle too; multiplying scale.x and scale.y would not do.
    Recompose2D(*this, [&](Xform& x) { x.ApplyScale(factors.x, factors.y, FIXED_ONE); });
}

void O_Placement::ShearAbout2D(Fixed s, const Vec2& centre) {
    if (s == 0) return;
    O_Placement sheared;
    sheared.Init();
    sheared.SetPosition2D(centre.x, centre.y);
    sheared.SetShear2D(s);
    Vec2 moved = sheared.TransformPoint2D(Subtract2D(GetPosition2D(), centre));
    SetPosition2D(moved.x, moved.y);
    Recompose2D(*this, [&](Xform& x) { x.ApplyShear(s, 0, 0); });
}

void O_Placement::Unrotate2D(Fixed angle) {
    if (angle == 0) return;
    O_Placement turn;
    turn.Init();
    turn.SetAngle2D(angle);
    // The temporary holds nothing but the angle, so its inverse mapping turns the position back
    // about the origin.
    Vec2 moved = turn.InverseTransformPoint2D(GetPosition2D());
    SetPosition2D(moved.x, moved.y);
    SetAngle2D(FixedSub(rotation.z, angle));
}

void O_Placement::Unshear2D(Fixed s) {
    if (s == 0) return;
    O_Placement sheared;
    sheared.Init();
    sheared.SetShear2D(s);
    Vec2 moved = sheared.InverseTransformPoint2D(GetPosition2D());
    SetPosition2D(moved.x, moved.y);
    // In the plane the inverse of shear s is just -s, since x + y s - y s = x; the s0 s2 term of
    // Unshear is zero here.
    Recompose2D(*this, [&](Xform& x) { x.ApplyShear(FixedNegate(s), 0, 0); });
}

void O_Placement::Unscale2D(const Vec2& factors) {
    if (factors.x == FIXED_ONE && factors.y == FIXED_ONE) return;
    // Position and matrix take the same two reciprocals, so they stay in step with each other.
    Fixed ix = Reciprocal(factors.x), iy = Reciprocal(factors.y);
    SetPosition2D(FixedMul(position.x, ix), FixedMul(position.y, iy));
    Recompose2D(*this, [&](Xform& x) { x.ApplyScale(ix, iy, FIXED_ONE); });
}

int16_t O_Placement::Transfer2D(O_Stream* stream) {
    Vec2 p = GetPosition2D(), s = GetScale2D();
    int32_t angle = GetAngle2D(), sh = GetShear2D();
    bool reading = stream->GetMode() == STREAM_READ;
    // Values the stream does not supply end up at these defaults, not at what the placement held
    // before.
    if (reading) {
        p = {0, 0};
        angle = 0;
        sh = 0;
        s = {FIXED_ONE, FIXED_ONE};
    }
    // Six 32-bit values make up the 24 bytes. Reading and writing share these calls, so their
    // order is the stored layout.
    TransferPair(stream, &p);
    TransferField(stream, &angle, FIELD_LONG);
    TransferField(stream, &sh, FIELD_LONG);
    TransferPair(stream, &s);
    if (reading) {
        SetPosition2D(p.x, p.y);
        SetAngle2D(angle);
        SetShear2D(sh);
        SetScale2D(s.x, s.y);
    }
    return 0;
}

void O_Placement::SetPosition1D(Fixed x) { SetPosition({x, 0, 0}); }
void O_Placement::SetScale1D(Fixed s) { SetScale({s, FIXED_ONE, FIXED_ONE}); }
void O_Placement::Translate1D(Fixed d) { SetPosition1D(FixedAdd(position.x, d)); }
void O_Placement::TranslateBack1D(Fixed d) { SetPosition1D(FixedSub(position.x, d)); }

void O_Placement::ScaleAbout1D(Fixed factor, Fixed centre) {
    if (factor == FIXED_ONE) return;
    // Position 5 about centre 1 by 2.0 gives 1 + 4 x 2 = 9. With no rotation or shear on a line
    // the scales just multiply, so no matrix is needed.
    SetPosition1D(FixedAdd(centre, FixedMul(FixedSub(position.x, centre), factor)));
    SetScale1D(FixedMul(scale.x, factor));
}

void O_Placement::Unscale1D(Fixed factor) {
    if (factor == FIXED_ONE) return;
    // Going through the reciprocal is not exact: a scale of 1.0 taken by 3.0 and back ends at
    // 0xFFFF.
    Fixed inverse = Reciprocal(factor);
    SetPosition1D(FixedMul(position.x, inverse));
    SetScale1D(FixedMul(scale.x, inverse));
}

Fixed O_Placement::TransformValue1D(Fixed v) const {
    if (scale.x != FIXED_ONE) v = FixedMul(v, scale.x);
    return FixedAdd(v, position.x);
}

Fixed O_Placement::InverseTransformValue1D(Fixed v) const {
    // A scale of 1.0 needs no test, its reciprocal being 1.0 too. Init or a scale setter must have
    // run: on merely zero-filled memory the reciprocal is 0 and every value maps to 0.
    return FixedMul(FixedSub(v, position.x), reciprocal.x);
}

int16_t O_Placement::Transfer1D(O_Stream* stream) {
    int32_t x = GetPosition1D(), s = GetScale1D();
    bool reading = stream->GetMode() == STREAM_READ;
    if (reading) {
        x = 0;
        s = FIXED_ONE;
    }
    // Position comes before scale in the stream, for both directions.
    TransferField(stream, &x, FIELD_LONG);
    TransferField(stream, &s, FIELD_LONG);
    if (reading) {
        SetPosition1D(x);
        SetScale1D(s);
    }
    return 0;
}
