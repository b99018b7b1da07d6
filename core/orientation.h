// The viewing orientation of the turnable 3-D previews: a 3 x 3 rotation
// matrix in 2.14 fixed point (0x4000 = 1.0), turned by fixed steps and by a
// virtual trackball, and converted to and from three Euler angles. All
// per-drag arithmetic is integer; the matrix is re-orthonormalised after each
// change. Integer angles are 1/16384 of a turn.
#pragma once

#include <cstdint>

// 128 x sin(2 pi i / 256) rounded, limited to -128..127: 1.0 is 127 but -1.0
// is -128, so a quarter turn one way shrinks a pair by 127/128 and the other
// way does not.
extern const int8_t TURN_SINES[256];

// Rotates (p, q) by an angle in 1/16384 of a turn. The table's 1.0 is 127/128,
// so every step shrinks the pair slightly; Orthonormalize restores it.
void RotatePair(int16_t* p, int16_t* q, int32_t angle);

// Axis-lock bits: which of the rotations may act.
constexpr int16_t LOCK_Z = 1;
constexpr int16_t LOCK_Y = 2;
constexpr int16_t LOCK_X = 4;

// A plain record; row i is the image of object axis i (component 0 screen x,
// 1 screen y, 2 depth).
struct Orientation {
    int16_t locks;
    int16_t rows[3][3];

    // Locks 7, identity rows, then Orthonormalize.
    void Init();
    // Gives a pool-allocated record back to the pool.
    void Free();
    void SetAxisLocks(int16_t flags) { locks = flags; }
    int16_t GetAxisLocks() const { return locks; }
    void CopyToMatrix(int16_t out[3][3]) const;
    void CopyFromMatrix(const int16_t in[3][3]);

    // Turn rows 0 and 1 when the axis's lock bit is set; row 2 waits for
    // Orthonormalize. Angles are taken modulo a turn. Z turns components
    // (0, 1) and X components (1, 2) by -angle, Y components (0, 2) by +angle.
    void RotateAboutZ(int32_t angle);
    void RotateAboutX(int32_t angle);
    void RotateAboutY(int32_t angle);

    // Gram-Schmidt on rows 0 and 1 (a zero row becomes (0x4000, 0, 0)), row 2
    // their cross product.
    void Orthonormalize();

    // Rows from three angles in radians, each entry truncated.
    void SetEuler(double a, double b, double c);
    // The three angles back, each in 0 <= angle < 2 pi.
    void GetEuler(double* a, double* b, double* c) const;

    // Turns by a mouse movement (mx, my) at (x, y) relative to the centre of
    // a ball of radius r pixels (y down): near the centre the drag tilts about
    // x and z, near the rim it twists about y. Presses beyond twice the radius
    // and radii below 1 are ignored.
    void TrackballDrag(int32_t x, int32_t y, int32_t mx, int32_t my, int32_t r);

    // Turns through sine and cosine of a double angle (Z and X by 2 pi - angle).
    void RotateZByAngle(double angle);
    void RotateYByAngle(double angle);
    void RotateXByAngle(double angle);
    // out = the sum of v[i] x row i, each product rounded.
    void TransformVector(const int16_t v[3], int16_t out[3]) const;
    // rows = rows x other's rows in 2.14, each product rounded.
    void Multiply(const Orientation& other);
};
