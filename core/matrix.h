// The scratch 3x3 transform matrix that placements compose their scale,
// shear and rotations into and split back out of, and the small vector
// routines it needs.
//
// Row vectors: a point p maps to p x M, and composition appends (M = M x T),
// so the first factor applied to M acts on the point first.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// Axis numbers of ApplyRotationSinCos: the plane turned by each.
constexpr int16_t XFORM_AXIS_XY = 3;  // also 0
constexpr int16_t XFORM_AXIS_YZ = 1;
constexpr int16_t XFORM_AXIS_ZX = 2;

// A plain record, zero-filled by its user (a local `Xform x{}` will do) and
// set up with Init; Free is its counterpart and leaves nothing to release.
struct Xform {
    Fixed matrix[3][3];
    Fixed scale[3];     // decomposed row lengths sx, sy, sz
    Fixed shear[3];     // s0 = xy, s1 = xz, s2 = yz
    Fixed rotation[3];  // angles 0, 1, 2 in radians
    uint8_t scaleShearChanged;
    uint8_t rotationChanged;

    // Identity matrix, unit scale, no shear or rotation, both flags clear.
    void Init();
    void Free();

    void SetIdentity();
    static void CopyMatrix(Xform& target, const Xform& source);

    // this = this x t, each entry a sum of three rounded products, then
    // snapped so that chains of quarter turns stay exact.
    void Multiply(const Xform& t);

    // Each does nothing when the factor is the identity; otherwise multiplies
    // by it and sets the flags (scale and shear both, rotation only its own).
    void ApplyScale(Fixed sx, Fixed sy, Fixed sz);
    void ApplyShear(Fixed s0, Fixed s1, Fixed s2);
    void ApplyRotationSinCos(Fixed sine, Fixed cosine, int16_t axis);
    void ApplyRotation(Fixed angle, int16_t axis);

    // Fills scale, shear and rotation from the matrix, each step only when
    // its flag is set; the flags stay as they are.
    void Decompose();

    void GetScale(Fixed out[3]) const;
    void GetShear(Fixed out[3]) const;
    void GetRotation(Fixed out[3]) const;

    Fixed Determinant() const;
};

// Vector routines on three Fixed values.
Fixed Vec3Length(const Fixed v[3]);
void Vec3DivScalar(Fixed v[3], Fixed k);
Fixed Vec3Dot(const Fixed a[3], const Fixed b[3]);
void Vec3AddScaled(Fixed v[3], Fixed k, const Fixed w[3]);  // v += k w

// The first steps of splitting a matrix, shared by the 3-D and plane forms:
// r0 becomes a unit row (its length goes to *sx), r1 loses its part along r0
// and becomes a unit row too (length *sy), and *s0 is that part over *sy.
void SplitFirstRows(Fixed r0[3], Fixed r1[3], Fixed* sx, Fixed* s0, Fixed* sy);

// Length of a vector of three doubles.
double VectorLengthD(const double v[3]);
