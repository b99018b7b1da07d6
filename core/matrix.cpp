/*
 * Builds a fixed-point 3x3 matrix by appending scale, shear and rotation factors, then splits it
 * back into those quantities. Init must come first, since each factor multiplies what the matrix
 * already holds. The appliers flag what they disturbed, and Decompose recomputes only the flagged
 * parts, reading the angles once scale and shear are stripped from the rows.
 */
#include "core/matrix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Within this of +-pi/2 the middle angle is taken as a gimbal lock and the
// first angle is forced to 0; stored angles come from this rule.
constexpr double GIMBAL_LIMIT = 1.5607963267948965;

// One raw unit off 0, 1 or -1 counts as rounding noise: a quarter turn stored as 102943 has a
// truncated sine of 65535, which becomes 65536 here.
Fixed Snap(Fixed v) {
    if (v == -65535 || v == -65537) v = -FIXED_ONE;
    if (v == 1 || v == -1) v = 0;
    if (v == 65537 || v == 65535) v = FIXED_ONE;
    return v;
}

// Square rounded half up as FixedMul does, but exact in 64 bits.
int64_t RoundedSquare(Fixed c) {
    uint64_t m = uint64_t(std::llabs(int64_t(c)));
    return int64_t((m * m + 0x8000) >> 16);
}

double Angle(Fixed v) { return FixedToDouble(v); }

}  // namespace

void Xform::Init() {
    SetIdentity();
    for (int i = 0; i < 3; ++i) {
        scale[i] = FIXED_ONE;
        shear[i] = 0;
        rotation[i] = 0;
    }
    scaleShearChanged = 0;
    rotationChanged = 0;
}

// Leaves a zero matrix, not the identity, so Init must run again before reuse.
void Xform::Free() { std::memset(this, 0, sizeof *this); }

void Xform::SetIdentity() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix[r][c] = r == c ? FIXED_ONE : 0;
}

void Xform::CopyMatrix(Xform& target, const Xform& source) {
    std::memcpy(target.matrix, source.matrix, sizeof target.matrix);
}

void Xform::Multiply(const Xform& t) {
    // The separate product lets t be *this; flags are left to the caller.
    Xform product{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Fixed sum = FixedMul(matrix[r][0], t.matrix[0][c]);
            sum = FixedAdd(sum, FixedMul(matrix[r][1], t.matrix[1][c]));
            sum = FixedAdd(sum, FixedMul(matrix[r][2], t.matrix[2][c]));
            product.matrix[r][c] = Snap(sum);
        }
    }
    CopyMatrix(*this, product);
}

void Xform::ApplyScale(Fixed sx, Fixed sy, Fixed sz) {
    if (sx == FIXED_ONE && sy == FIXED_ONE && sz == FIXED_ONE) return;
    Xform factor{};
    factor.Init();
    factor.matrix[0][0] = sx;
    factor.matrix[1][1] = sy;
    factor.matrix[2][2] = sz;
    Multiply(factor);
    scaleShearChanged = 1;
    rotationChanged = 1;
}

void Xform::ApplyShear(Fixed s0, Fixed s1, Fixed s2) {
    if (s0 == 0 && s1 == 0 && s2 == 0) return;
    Xform factor{};
    factor.Init();
    factor.matrix[1][0] = s0;
    factor.matrix[2][0] = s1;
    factor.matrix[2][1] = s2;
    Multiply(factor);
    scaleShearChanged = 1;
    rotationChanged = 1;
}

void Xform::ApplyRotationSinCos(Fixed sine, Fixed cosine, int16_t axis) {
    if (sine == 0 && cosine == FIXED_ONE) return;
    // e and f span the plane turned: 0 and 3 give 0,1; 1 gives 1,2; 2 wraps to 2,0.
    int e = axis < 3 ? axis : axis - 3;
    int f = axis + 1 > 2 ? axis - 2 : axis + 1;
    Xform factor{};
    factor.Init();
    factor.matrix[e][e] = cosine;
    factor.matrix[e][f] = sine;
    factor.matrix[f][e] = FixedNegate(sine);
    factor.matrix[f][f] = cosine;
    Multiply(factor);
    // Turning the rows together keeps their lengths and mutual angles, so scale and shear stay
    // valid.
    rotationChanged = 1;
}

void Xform::ApplyRotation(Fixed angle, int16_t axis) {
    if (angle == 0) return;
    double a = Angle(angle);
    ApplyRotationSinCos(DoubleToFixed(std::sin(a)), DoubleToFixed(std::cos(a)), axis);
}

void Xform::Decompose() {
    Fixed* r0 = matrix[0];
    Fixed* r1 = matrix[1];
    Fixed* r2 = matrix[2];
    // Takes the matrix as scale x shear x rotation, hence the division of s1 and s2 by sz. The
    // rows are overwritten with the rotation, so a second call with the flag still set finds
    // roughly unit scale and no shear.
    if (scaleShearChanged) {
        Fixed sx, s0, sy;
        SplitFirstRows(r0, r1, &sx, &s0, &sy);
        Fixed s1 = Vec3Dot(r0, r2);
        Vec3AddScaled(r2, FixedNegate(s1), r0);
        Fixed s2 = Vec3Dot(r1, r2);
        Vec3AddScaled(r2, FixedNegate(s2), r1);
        Fixed sz = Vec3Length(r2);
        Vec3DivScalar(r2, sz);
        s1 = FixedDiv(s1, sz);
        s2 = FixedDiv(s2, sz);
        // Negating both the rows and the scales keeps their product while making the rows a proper
        // rotation. Scale 1, 1, -1 comes back as -1, -1, -1 with a half turn in rotation[2].
        if (Determinant() < 0) {
            for (auto& row : matrix)
                for (Fixed& v : row) v = FixedNegate(v);
            sx = FixedNegate(sx);
            sy = FixedNegate(sy);
            sz = FixedNegate(sz);
        }
        scale[0] = sx;
        scale[1] = sy;
        scale[2] = sz;
        shear[0] = s0;
        shear[1] = s1;
        shear[2] = s2;
    }
    if (rotationChanged) {
        // The angles mean XY by rotation[2], then YZ by rotation[1], then ZX by rotation[0]. The
        // clamp matters because asin beyond 1 gives NaN, which DoubleToFixed turns into 0.
        double sinA1 = -Angle(matrix[2][1]);
        if (sinA1 > 1.0) sinA1 = 1.0;
        if (sinA1 < -1.0) sinA1 = -1.0;
        double a1 = std::asin(sinA1);
        double a0, a2;
        if (std::fabs(a1) >= GIMBAL_LIMIT) {
            double m02 = Angle(matrix[0][2]);
            // Near the lock the entries used by the other branch shrink towards 0, so row 0
            // supplies the angle, with m02 signed by a1.
            a2 = std::atan2(a1 <= 0 ? -m02 : m02, Angle(matrix[0][0]));
            a0 = 0;
        } else {
            a2 = std::atan2(Angle(matrix[0][1]), Angle(matrix[1][1]));
            a0 = std::atan2(Angle(matrix[2][0]), Angle(matrix[2][2]));
        }
        rotation[0] = DoubleToFixed(a0);
        rotation[1] = DoubleToFixed(a1);
        rotation[2] = DoubleToFixed(a2);
    }
}

void Xform::GetScale(Fixed out[3]) const { std::memcpy(out, scale, sizeof scale); }
void Xform::GetShear(Fixed out[3]) const { std::memcpy(out, shear, sizeof shear); }
void Xform::GetRotation(Fixed out[3]) const { std::memcpy(out, rotation, sizeof rotation); }

Fixed Xform::Determinant() const {
    const auto& m = matrix;
    Fixed c0 = FixedSub(FixedMul(m[1][1], m[2][2]), FixedMul(m[2][1], m[1][2]));
    Fixed c1 = FixedSub(FixedMul(m[1][0], m[2][2]), FixedMul(m[2][0], m[1][2]));
    Fixed c2 = FixedSub(FixedMul(m[1][0], m[2][1]), FixedMul(m[2][0], m[1][1]));
    Fixed d = FixedSub(FixedMul(m[0][0], c0), FixedMul(m[0][1], c1));
    return FixedAdd(d, FixedMul(m[0][2], c2));
}

Fixed Vec3Length(const Fixed v[3]) {
    // A Fixed sum of squares overflows from a component of about 181, so the
    // rounded squares are summed in 64 bits; the root is the same wherever a
    // 32-bit sum would have fitted.
    int64_t sum = RoundedSquare(v[0]) + RoundedSquare(v[1]) + RoundedSquare(v[2]);
    return DoubleToFixed(SafeSqrt(double(sum) / 65536.0));
}

void Vec3DivScalar(Fixed v[3], Fixed k) {
    // A zero row stays zero even when k is 0, because FixedDiv tests the dividend first; a nonzero
    // component over 0 becomes FIXED_MAX.
    for (int i = 0; i < 3; ++i) v[i] = FixedDiv(v[i], k);
}

Fixed Vec3Dot(const Fixed a[3], const Fixed b[3]) {
    Fixed sum = FixedMul(a[0], b[0]);
    sum = FixedAdd(sum, FixedMul(a[1], b[1]));
    return FixedAdd(sum, FixedMul(a[2], b[2]));
}

void Vec3AddScaled(Fixed v[3], Fixed k, const Fixed w[3]) {
    for (int i = 0; i < 3; ++i) v[i] = FixedAdd(v[i], FixedMul(k, w[i]));
}

// r0 must be a unit row before the dot product. Rows (2,0,0) and (3,4,0) give sx 2, along 3, sy 4
// and s0 0.75.
void SplitFirstRows(Fixed r0[3], Fixed r1[3], Fixed* sx, Fixed* s0, Fixed* sy) {
    *sx = Vec3Length(r0);
    Vec3DivScalar(r0, *sx);
    Fixed along = Vec3Dot(r0, r1);
    Vec3AddScaled(r1, FixedNegate(along), r0);
    *sy = Vec3Length(r1);
    Vec3DivScalar(r1, *sy);
    *s0 = FixedDiv(along, *sy);
}

double VectorLengthD(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
