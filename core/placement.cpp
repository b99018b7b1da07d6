/*
 * Maps points by scale, shear, rotation and translation, and edits those four parts in place.
 * SetRotation and SetScale refresh the caches that the point mappings multiply by, so changes go
 * through the setters. An edit about a centre first moves the position with the help of a
 * temporary placement, then composes the old parts with the new factor in an Xform and stores the
 * decomposed result. ApplyParent and RemoveParent chain these edits in opposite orders.
 */
#include "core/placement.h"

#include <cmath>

#include "core/fields.h"
#include "core/matrix.h"
#include "core/stream.h"
#include "core/placement_internal.h"

namespace placement_detail {

bool AllEqual(const Vec3& v, Fixed value) { return v.x == value && v.y == value && v.z == value; }

Vec3 Add(const Vec3& a, const Vec3& b) {
    return {FixedAdd(a.x, b.x), FixedAdd(a.y, b.y), FixedAdd(a.z, b.z)};
}

// u cos - v sin and u sin + v cos: one turn step of a point.
void Turn(Fixed& u, Fixed& v, Fixed sine, Fixed cosine) {
    Fixed nu = FixedSub(FixedMul(u, cosine), FixedMul(v, sine));
    Fixed nv = FixedAdd(FixedMul(u, sine), FixedMul(v, cosine));
    u = nu;
    v = nv;
}

void CacheSinCos(Fixed angle, Fixed* sine, Fixed* cosine) {
    if (angle == 0) {
        *sine = 0;
        *cosine = FIXED_ONE;
        return;
    }
    // Truncating conversion: a small non-zero angle caches a cosine of 0xFFFF.
    double a = FixedToDouble(angle);
    *sine = DoubleToFixed(std::sin(a));
    *cosine = DoubleToFixed(std::cos(a));
}

Fixed Reciprocal(Fixed factor) { return FixedDiv(FIXED_ONE, factor); }

int16_t TransferVector(O_Stream* stream, Vec3* v, int16_t kind) {
    // The array starts from v, so components that TransferField does not fill go back as the
    // caller set them; Transfer relies on this for its defaults.
    int32_t values[3] = {v->x, v->y, v->z};
    int16_t result = TransferField(stream, values, kind);
    *v = {values[0], values[1], values[2]};
    return result;
}

int16_t TransferPair(O_Stream* stream, Vec2* v) {
    int32_t values[2] = {v->x, v->y};
    int16_t result = TransferField(stream, values, FIELD_POINT2);
    *v = {values[0], values[1]};
    return result;
}

}  // namespace placement_detail

using namespace placement_detail;

namespace {

// The current rotation from the cached sines and cosines, in the order a
// point meets it: a2 (x-y), a1 (y-z), a0 (z-x).
void ApplyCachedRotation(Xform& x, const Vec3& sine, const Vec3& cosine) {
    x.ApplyRotationSinCos(sine.z, cosine.z, XFORM_AXIS_XY);
    x.ApplyRotationSinCos(sine.y, cosine.y, XFORM_AXIS_YZ);
    x.ApplyRotationSinCos(sine.x, cosine.x, XFORM_AXIS_ZX);
}

Vec3 DecomposedScale(const Xform& x) { return {x.scale[0], x.scale[1], x.scale[2]}; }
Vec3 DecomposedShear(const Xform& x) { return {x.shear[0], x.shear[1], x.shear[2]}; }
Vec3 DecomposedRotation(const Xform& x) { return {x.rotation[0], x.rotation[1], x.rotation[2]}; }

}  // namespace

int16_t O_Placement::Init() {
    SetDefaults();
    return 0;
}

// Needed even on zero-filled memory: a scale of zero would map every point onto the position.
void O_Placement::SetDefaults() {
    SetPosition({0, 0, 0});
    SetRotation({0, 0, 0});
    SetShear({0, 0, 0});
    SetScale({FIXED_ONE, FIXED_ONE, FIXED_ONE});
}

void O_Placement::SetPosition(const Vec3& v) { position = v; }

void O_Placement::SetRotation(const Vec3& angles) {
    rotation = angles;
    CacheSinCos(angles.x, &sine.x, &cosine.x);
    CacheSinCos(angles.y, &sine.y, &cosine.y);
    CacheSinCos(angles.z, &sine.z, &cosine.z);
}

void O_Placement::SetShear(const Vec3& v) { shear = v; }

void O_Placement::SetScale(const Vec3& factors) {
    scale = factors;
    reciprocal = {Reciprocal(factors.x), Reciprocal(factors.y), Reciprocal(factors.z)};
}

void O_Placement::CopyFrom(const O_Placement& source) {
    SetPosition(source.position);
    SetRotation(source.rotation);
    SetShear(source.shear);
    SetScale(source.scale);
}

void O_Placement::Translate(const Vec3& d) { SetPosition(Add(position, d)); }

void O_Placement::TranslateBack(const Vec3& d) { SetPosition(Vec3Sub(position, d)); }

Vec3 O_Placement::TransformPoint(const Vec3& p) const {
    Fixed x = p.x, y = p.y, z = p.z;
    if (!AllEqual(scale, FIXED_ONE)) {
        x = FixedMul(x, scale.x);
        y = FixedMul(y, scale.y);
        z = FixedMul(z, scale.z);
    }
    if (!AllEqual(shear, 0)) {
        // x takes its share of y before y itself is sheared, hence nx. With scale 2.0 and s0 =
        // 1.0, (1, 1, 0) goes to (2, 2, 0) and then (4, 2, 0).
        Fixed nx = FixedAdd(x, FixedAdd(FixedMul(y, shear.x), FixedMul(z, shear.y)));
        y = FixedAdd(y, FixedMul(z, shear.z));
        x = nx;
    }
    if (rotation.z != 0) Turn(x, y, sine.z, cosine.z);
    if (rotation.y != 0) Turn(y, z, sine.y, cosine.y);
    if (rotation.x != 0) Turn(z, x, sine.x, cosine.x);
    return {FixedAdd(x, position.x), FixedAdd(y, position.y), FixedAdd(z, position.z)};
}

Vec3 O_Placement::InverseTransformPoint(const Vec3& q) const {
    Fixed x = FixedSub(q.x, position.x), y = FixedSub(q.y, position.y), z = FixedSub(q.z, position.z);
    // From here TransformPoint's steps are undone last to first; a negated sine turns the other
    // way.
    if (rotation.x != 0) Turn(z, x, FixedNegate(sine.x), cosine.x);
    if (rotation.y != 0) Turn(y, z, FixedNegate(sine.y), cosine.y);
    if (rotation.z != 0) Turn(x, y, FixedNegate(sine.z), cosine.z);
    if (!AllEqual(shear, 0)) {
        // y comes first: the x term was added from the unsheared y, so y has to be restored before
        // that term can be taken away.
        y = FixedSub(y, FixedMul(z, shear.z));
        x = FixedSub(x, FixedAdd(FixedMul(y, shear.x), FixedMul(z, shear.y)));
    }
    if (!AllEqual(scale, FIXED_ONE)) {
        // The reciprocal is itself limited to Fixed precision, so a round trip can lose a unit:
        // factor 3.0 caches 0x5555, and 3.0 maps back to 0xFFFF instead of 0x10000.
        x = FixedMul(x, reciprocal.x);
        y = FixedMul(y, reciprocal.y);
        z = FixedMul(z, reciprocal.z);
    }
    return {x, y, z};
}

void O_Placement::RotateAbout(const Vec3& angles, const Vec3& centre) {
    if (AllEqual(angles, 0)) return;
    O_Placement turn;
    turn.Init();
    turn.SetPosition(centre);
    turn.SetRotation(angles);
    // The offset from the centre is turned, and the centre is added back as the temporary's
    // position: (3, 0, 0) about (1, 0, 0) by a quarter turn in x-y ends at about (1, 2, 0).
    SetPosition(turn.TransformPoint(Vec3Sub(position, centre)));

    Xform x{};
    x.Init();
    // Scale and shear act before the rotation, so a further rotation merges with the old one and
    // leaves them as they are. The new turns follow the order TransformPoint uses.
    ApplyCachedRotation(x, sine, cosine);
    x.ApplyRotation(angles.z, XFORM_AXIS_XY);
    x.ApplyRotation(angles.y, XFORM_AXIS_YZ);
    x.ApplyRotation(angles.x, XFORM_AXIS_ZX);
    x.Decompose();
    SetRotation(DecomposedRotation(x));
    x.Free();
}

// Scale, shear and rotation of this placement composed, then one more factor,
// decomposed back into all three parts.
template <class ExtraFactor>
static void Recompose(O_Placement& p, ExtraFactor extra) {
    // The extra factor lands after the old rotation, so in general it changes all three parts. p
    // is read in full before the setters overwrite its parts and caches. The position is left
    // alone: callers move it beforehand.
    Xform x{};
    x.Init();
    Vec3 s = p.GetScale(), h = p.GetShear();
    x.ApplyScale(s.x, s.y, s.z);
    x.ApplyShear(h.x, h.y, h.z);
    ApplyCachedRotation(x, p.Sines(), p.Cosines());
    extra(x);
    x.Decompose();
    p.SetRotation(DecomposedRotation(x));
    p.SetShear(DecomposedShear(x));
    p.SetScale(DecomposedScale(x));
    x.Free();
}

void O_Placement::ShearAbout(const Vec3& coefficients, const Vec3& centre) {
    if (AllEqual(coefficients, 0)) return;
    O_Placement sheared;
    sheared.Init();
    sheared.SetPosition(centre);
    sheared.SetShear(coefficients);
    SetPosition(sheared.TransformPoint(Vec3Sub(position, centre)));
    Recompose(*this, [&](Xform& x) { x.ApplyShear(coefficients.x, coefficients.y, coefficients.z); });
}

void O_Placement::ScaleAbout(const Vec3& factors, const Vec3& centre) {
    if (AllEqual(factors, FIXED_ONE)) return;
    O_Placement scaled;
    scaled.Init();
    scaled.SetPosition(centre);
    scaled.SetScale(factors);
    SetPosition(scaled.TransformPoint(Vec3Sub(position, centre)));
    Recompose(*this, [&](Xform& x) { x.ApplyScale(factors.x, factors.y, factors.z); });
}

void O_Placement::Unrotate(const Vec3& angles) {
    if (AllEqual(angles, 0)) return;
    O_Placement turn;
    turn.Init();
    turn.SetRotation(angles);
    SetPosition(turn.InverseTransformPoint(position));

    Xform x{};
    x.Init();
    ApplyCachedRotation(x, sine, cosine);
    // The turns of a rotation are cancelled last first, each by its negated angle, the reverse of
    // the order in RotateAbout.
    x.ApplyRotation(FixedNegate(angles.x), XFORM_AXIS_ZX);
    x.ApplyRotation(FixedNegate(angles.y), XFORM_AXIS_YZ);
    x.ApplyRotation(FixedNegate(angles.z), XFORM_AXIS_XY);
    x.Decompose();
    SetRotation(DecomposedRotation(x));
    x.Free();
}

void O_Placement::Unshear(const Vec3& coefficients) {
    if (AllEqual(coefficients, 0)) return;
    O_Placement sheared;
    sheared.Init();
    sheared.SetShear(coefficients);
    SetPosition(sheared.InverseTransformPoint(position));
    // (-s0, s0 s2 - s1, -s2) is the exact inverse of the shear (s0, s1, s2).
    Fixed s0 = coefficients.x, s1 = coefficients.y, s2 = coefficients.z;
    // For (2, 3, 4) the inverse is (-2, 5, -4): the point (1, 1, 1), sheared to (6, 5, 1), returns
    // to x = 6 - 10 + 5 = 1 and y = 5 - 4 = 1.
    Recompose(*this, [&](Xform& x) {
        x.ApplyShear(FixedNegate(s0), FixedSub(FixedMul(s0, s2), s1), FixedNegate(s2));
    });
}

void O_Placement::Unscale(const Vec3& factors) {
    if (AllEqual(factors, FIXED_ONE)) return;
    // A zero factor has no inverse; Reciprocal then gives 0x7FFFFFFF, and the lost extent does not
    // come back.
    Vec3 inverse = {Reciprocal(factors.x), Reciprocal(factors.y), Reciprocal(factors.z)};
    SetPosition({FixedMul(position.x, inverse.x), FixedMul(position.y, inverse.y),
                 FixedMul(position.z, inverse.z)});
    Recompose(*this, [&](Xform& x) { x.ApplyScale(inverse.x, inverse.y, inverse.z); });
}

void O_Placement::ApplyParent(const O_Placement& parent) {
    const Vec3 origin = {0, 0, 0};
    // Copies, because parent may be this same object and the edits below change it as they go.
    Vec3 parentPosition = parent.position, parentRotation = parent.rotation;
    Vec3 parentShear = parent.shear, parentScale = parent.scale;
    // The parent's steps run in TransformPoint's order, its position last, hence the origin as
    // centre. With parent scale 2.0 and position (5, 0, 0), a position of (1, 0, 0) becomes (2, 0,
    // 0), then (7, 0, 0).
    ScaleAbout(parentScale, origin);
    ShearAbout(parentShear, origin);
    RotateAbout(parentRotation, origin);
    Translate(parentPosition);
}

void O_Placement::RemoveParent(const O_Placement& parent) {
    Vec3 parentPosition = parent.position, parentRotation = parent.rotation;
    Vec3 parentShear = parent.shear, parentScale = parent.scale;
    // Last step first: the 7 of the ApplyParent example goes to 7 - 5 = 2, then 2 x 0.5 = 1.
    TranslateBack(parentPosition);
    Unrotate(parentRotation);
    Unshear(parentShear);
    Unscale(parentScale);
}

int16_t O_Placement::Transfer(O_Stream* stream) {
    // The four transfers below sit in a braced list, which C++ evaluates left to right; that fixes
    // the field order in the stream. All four are attempted even when an early one fails.
    Vec3 p = position, r = rotation, h = shear, s = scale;
    bool reading = stream->GetMode() == STREAM_READ;
    if (reading) {
        p = r = h = {0, 0, 0};
        s = {FIXED_ONE, FIXED_ONE, FIXED_ONE};
    }
    // Reading ignores the results: a body that ends early leaves the values
    // not read at their starting values. A write that failed is reported,
    // so that a save never counts a lost placement as written.
    int16_t results[4] = {TransferVector(stream, &p, FIELD_POSITION), TransferVector(stream, &r, FIELD_ROTATION),
                          TransferVector(stream, &h, FIELD_VECTOR3), TransferVector(stream, &s, FIELD_POSITION)};
    if (reading) {
        // Through the setters, so that sines, cosines and reciprocals match the values read.
        SetPosition(p);
        SetRotation(r);
        SetShear(h);
        SetScale(s);
        return 0;
    }
    for (int16_t result : results)
        if (result != 0) return result;
    return 0;
}
