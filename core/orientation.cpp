/*
 * Keeps a 3 x 3 rotation in 2.14 fixed point and turns it by table sines, by floating-point angles
 * or by a mouse drag. The turning methods rewrite rows 0 and 1 and leave row 2 stale until
 * Orthonormalize squares those two and rebuilds row 2 from them. TrackballDrag ends with that call
 * itself; after a single turn it is up to the caller. Vectors are rows multiplied from the left,
 * so in Multiply the receiver's rotation acts first.
 */
#include "core/orientation.h"

#include <cmath>

#include "core/fixed.h"
#include "platform/pool.h"

const int8_t TURN_SINES[256] = {
    0, 3, 6, 9, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46,
    49, 52, 55, 58, 60, 63, 66, 68, 71, 74, 76, 79, 81, 84, 86, 88,
    91, 93, 95, 97, 99, 101, 103, 105, 106, 108, 110, 111, 113, 114, 116, 117,
    118, 119, 121, 122, 122, 123, 124, 125, 126, 126, 127, 127, 127, 127, 127, 127,
    127, 127, 127, 127, 127, 127, 127, 126, 126, 125, 124, 123, 122, 122, 121, 119,
    118, 117, 116, 114, 113, 111, 110, 108, 106, 105, 103, 101, 99, 97, 95, 93,
    91, 88, 86, 84, 81, 79, 76, 74, 71, 68, 66, 63, 60, 58, 55, 52,
    49, 46, 43, 40, 37, 34, 31, 28, 25, 22, 19, 16, 13, 9, 6, 3,
    0, -3, -6, -9, -13, -16, -19, -22, -25, -28, -31, -34, -37, -40, -43, -46,
    -49, -52, -55, -58, -60, -63, -66, -68, -71, -74, -76, -79, -81, -84, -86, -88,
    -91, -93, -95, -97, -99, -101, -103, -105, -106, -108, -110, -111, -113, -114, -116, -117,
    -118, -119, -121, -122, -122, -123, -124, -125, -126, -126, -127, -127, -127, -128, -128, -128,
    -128, -128, -128, -128, -127, -127, -127, -126, -126, -125, -124, -123, -122, -122, -121, -119,
    -118, -117, -116, -114, -113, -111, -110, -108, -106, -105, -103, -101, -99, -97, -95, -93,
    -91, -88, -86, -84, -81, -79, -76, -74, -71, -68, -66, -63, -60, -58, -55, -52,
    -49, -46, -43, -40, -37, -34, -31, -28, -25, -22, -19, -16, -13, -9, -6, -3,
};

namespace {

constexpr int32_t ONE = 0x4000;
constexpr int32_t TURN = 0x4000;  // a full turn in integer angle units
constexpr double TWO_PI = 6.283185307179586;
constexpr double GIMBAL_LIMIT = 1.570781068005834;  // pi / 2 - 2^-16

// A 2.14 product back to 2.14, halves up.
int32_t Rounded(int32_t product) { return (product + 8192) >> 14; }

int32_t Saturate16(int64_t v) { return int32_t(v < -32767 ? -32767 : v > 32767 ? 32767 : v); }

// Floor square root of a sum of squares; the integer root covers 32 bits.
int64_t RootOf(uint64_t v) {
    if (v <= UINT32_MAX) return IntSqrt(uint32_t(v));
    // A double holds 53 bits, so for large v the root can land slightly off; the two loops settle
    // it on the exact floor.
    int64_t r = int64_t(std::sqrt(double(v)));
    while (uint64_t(r) * uint64_t(r) > v) --r;
    while (uint64_t(r + 1) * uint64_t(r + 1) <= v) ++r;
    return r;
}

// Scales a row to length 0x4000; a zero row becomes (0x4000, 0, 0).
void Normalize(const int32_t in[3], int16_t out[3]) {
    uint64_t sum = 0;  // three 16-bit squares can exceed int32
    for (int i = 0; i < 3; ++i) sum += uint64_t(int64_t(in[i]) * in[i]);
    int64_t n = RootOf(sum);
    if (n == 0) {
        out[0] = ONE, out[1] = 0, out[2] = 0;
        return;
    }
    // No |in[i]| exceeds n, even as a floor root, since its square is part of the sum; the
    // quotient stays within +-0x4000 and fits 16 bits.
    for (int i = 0; i < 3; ++i) out[i] = int16_t(int64_t(in[i]) * ONE / n);
}

int16_t Entry(double v) { return int16_t(int32_t(16384.0 * v)); }

double Wrapped(double angle) { return angle < 0 ? angle + TWO_PI : angle; }

}  // namespace

void RotatePair(int16_t* p, int16_t* q, int32_t angle) {
    // 64 angle units share one table step, and the masks take steps modulo a turn, negative ones
    // too. Cosine is the sine 64 steps (a quarter turn) on. For angle 4096 sine is 127 and cosine
    // 0, so (0x4000, 0) becomes (0, -16256).
    int32_t i = angle >> 6;
    int32_t sine = TURN_SINES[i & 0xFF], cosine = TURN_SINES[(i + 64) & 0xFF];
    int32_t p0 = *p, q0 = *q;
    *p = int16_t((p0 * cosine + q0 * sine) >> 7);
    *q = int16_t((q0 * cosine - p0 * sine) >> 7);
}

void Orientation::Init() {
    locks = LOCK_Z | LOCK_Y | LOCK_X;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = int16_t(i == j ? ONE : 0);
    Orthonormalize();
}

void Orientation::Free() { PoolFree(this); }

void Orientation::CopyToMatrix(int16_t out[3][3]) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = rows[i][j];
}

void Orientation::CopyFromMatrix(const int16_t in[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = in[i][j];
}

void Orientation::RotateAboutZ(int32_t angle) {
    if (!(locks & LOCK_Z)) return;
    // This is -angle modulo a turn; the outer mask brings 0x4000 back to 0 when angle is 0. For
    // example 0x1000 becomes 0x3000.
    int32_t turn = (TURN - (angle & (TURN - 1))) & (TURN - 1);
    for (int k = 0; k < 2; ++k) RotatePair(&rows[k][0], &rows[k][1], turn);
}

void Orientation::RotateAboutX(int32_t angle) {
    if (!(locks & LOCK_X)) return;
    int32_t turn = (TURN - (angle & (TURN - 1))) & (TURN - 1);
    for (int k = 0; k < 2; ++k) RotatePair(&rows[k][1], &rows[k][2], turn);
}

void Orientation::RotateAboutY(int32_t angle) {
    if (!(locks & LOCK_Y)) return;
    int32_t turn = angle & (TURN - 1);
    for (int k = 0; k < 2; ++k) RotatePair(&rows[k][0], &rows[k][2], turn);
}

void Orientation::Orthonormalize() {
    int32_t r0[3] = {rows[0][0], rows[0][1], rows[0][2]};
    Normalize(r0, rows[0]);

    // d is the length of row 1 along the unit row 0; taking d x row 0 away leaves row 1 at right
    // angles. Row 0 keeps its direction and row 1 takes the correction.
    int32_t d = 0;
    for (int i = 0; i < 3; ++i) d += Rounded(rows[0][i] * rows[1][i]);
    // 32 bits: removing row 0's part can leave more than 16.
    int32_t r1[3];
    for (int i = 0; i < 3; ++i) r1[i] = rows[1][i] - Rounded(rows[0][i] * d);
    Normalize(r1, rows[1]);

    const int16_t* a = rows[0];
    const int16_t* b = rows[1];
    // The old row 2 plays no part: (0x4000, 0, 0) and (0, 0x4000, 0) give (0, 0, 0x4000).
    rows[2][0] = int16_t(Rounded(a[1] * b[2]) - Rounded(b[1] * a[2]));
    rows[2][1] = int16_t(Rounded(b[0] * a[2]) - Rounded(a[0] * b[2]));
    rows[2][2] = int16_t(Rounded(a[0] * b[1]) - Rounded(b[0] * a[1]));
}

void Orientation::SetEuler(double a, double b, double c) {
    double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    double cc = std::cos(c), sc = std::sin(c);
    const double m[3][3] = {
        {ca * cb, sa * cb, -sb},
        {ca * sb * sc - sa * cc, sa * sb * sc + ca * cc, cb * sc},
        {ca * sb * cc + sa * sc, sa * sb * cc - ca * sc, cb * cc},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rows[i][j] = Entry(m[i][j]);
}

void Orientation::GetEuler(double* a, double* b, double* c) const {
    // Limited to asin's domain; rows of a true rotation never leave it.
    double s = -rows[0][2] / 16384.0;
    s = s < -1.0 ? -1.0 : s > 1.0 ? 1.0 : s;
    // Reads back SetEuler's layout, where entry [0][2] is -sin b. asin keeps b within a quarter
    // turn of zero, so cos b is not negative and cancels in both atan2 calls below; a b set
    // outside that range comes back as another triple for the same matrix.
    double eb = std::asin(s), ea, ec;
    // Only entries of +-16384 or beyond get here: 16383 is already about 0.011 rad short of a
    // quarter turn. At b = +pi / 2 row 1 holds sin(c - a) and cos(c - a), so only the difference
    // is known; a is set to 0 and c takes it.
    if (std::fabs(eb) >= GIMBAL_LIMIT) {
        ea = 0.0;
        ec = std::atan2(double(rows[1][0]), double(rows[1][1]));
    } else {
        ea = std::atan2(double(rows[0][1]), double(rows[0][0]));
        ec = std::atan2(double(rows[1][2]), double(rows[2][2]));
    }
    *a = Wrapped(ea);
    *b = Wrapped(eb);
    *c = Wrapped(ec);
}

void Orientation::TrackballDrag(int32_t x, int32_t y, int32_t mx, int32_t my, int32_t r) {
    // A pane 0 or 1 pixel wide or high passes r = 0.
    if (r <= 0) return;
    int64_t x64 = x, y64 = y, r64 = r;
    if (((x64 * x64) >> 2) + ((y64 * y64) >> 2) > r64 * r64) return;  // beyond 2r

    // Position in 32 bits: it reaches +-32768 at 2r. A movement of 2r or more
    // in one step saturates rather than wrapping into a turn the wrong way.
    int32_t px = int32_t(x64 * 16384 / r64), py = int32_t(y64 * 16384 / r64);
    int32_t dx = Saturate16(mx * int64_t(16384) / r64);
    int32_t dy = Saturate16(my * int64_t(16384) / r64);

    // Tilt weights: 1.0 at the centre, falling to 0 at the rim. A drag of one radius across the
    // centre gives dx = 0x4000 and az = 4000 units, just under a quarter turn.
    int32_t wx = ONE - std::abs(px), wy = ONE - std::abs(py);
    if (Rounded(px * px) + Rounded(py * py) > ONE) wx = wy = 0;  // outside the unit circle
    int32_t az = Rounded(Rounded(wy * dx) * 4000);
    int32_t ax = Rounded(Rounded(wx * dy) * 4000);

    // The twist is the cross product of position and movement. With the position quartered, q is
    // 1024 on the rim; beyond it ay shrinks by q / 1024, which is 4 at 2r. One radius of movement
    // along the rim gives 4096, then 4000 units, the same gain as the tilt.
    int32_t x4 = px >> 2, y4 = py >> 2;
    int32_t ay = Rounded(y4 * dx) - Rounded(x4 * dy);
    int32_t q = Rounded(x4 * x4) + Rounded(y4 * y4);
    if (q > 1024) ay = (ay << 10) / q;
    ay = Rounded(ay * 16000);

    // The added 0x4000 is a whole turn, which the callee masks off. The three turns do not
    // commute, so their order is part of the result.
    RotateAboutX(ax + 0x4000);
    RotateAboutY(-ay);
    RotateAboutZ(az + 0x4000);
    Orthonormalize();
}

namespace {

void RotateRowsByAngle(int16_t rows[3][3], int p, int q, double angle) {
    double s = std::sin(angle), c = std::cos(angle);
    for (int k = 0; k < 2; ++k) {
        double a = rows[k][p], b = rows[k][q];
        rows[k][p] = int16_t(int32_t(a * c + b * s));
        rows[k][q] = int16_t(int32_t(b * c - a * s));
    }
}

}  // namespace

// These three act whatever the axis locks say.
void Orientation::RotateZByAngle(double angle) { RotateRowsByAngle(rows, 0, 1, TWO_PI - angle); }
void Orientation::RotateYByAngle(double angle) { RotateRowsByAngle(rows, 0, 2, angle); }
void Orientation::RotateXByAngle(double angle) { RotateRowsByAngle(rows, 1, 2, TWO_PI - angle); }

void Orientation::TransformVector(const int16_t v[3], int16_t out[3]) const {
    // v is reread for each component, so out must not be the same array. The sum is cut to 16
    // bits, so the image of v has to fit them.
    for (int j = 0; j < 3; ++j) {
        int32_t sum = 0;
        for (int i = 0; i < 3; ++i) sum += Rounded(v[i] * rows[i][j]);
        out[j] = int16_t(sum);
    }
}

void Orientation::Multiply(const Orientation& other) {
    // Built apart from rows, since the entries still need the old rows and other may be this same
    // object.
    int16_t product[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            int32_t sum = 0;
            for (int k = 0; k < 3; ++k) sum += Rounded(rows[i][k] * other.rows[k][j]);
            product[i][j] = int16_t(sum);
        }
    CopyFromMatrix(product);
}
