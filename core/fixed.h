// 16.16 fixed-point arithmetic shared by geometry, view mapping and rendering.
//
// The operations report trouble through two process-wide values that callers
// read right after the call that set them:
//   FixedStatus  0 no trouble, 1 overflow, 2 division by zero;
//   FixedHigh    the signed integer part of the last result before it was cut
//                to 16 bits (sign-magnitude), used to clamp overflowed values.
#pragma once

#include <cstdint>

#include "core/types.h"

// The status values of FixedStatus.
constexpr int16_t FIXED_OK = 0;
constexpr int16_t FIXED_OVERFLOW = 1;
constexpr int16_t FIXED_DIVIDE_BY_ZERO = 2;

constexpr Fixed FIXED_HALF = 0x8000;
constexpr Fixed FIXED_MAX = 0x7FFFFFFF;

extern int16_t FixedStatus;
extern int32_t FixedHigh;

// A 2-D point and a 3-D vector of Fixed values; their layouts (8 and 12
// bytes) are the element layouts of point lists.
struct Vec2 {
    Fixed x;
    Fixed y;
};

struct Vec3 {
    Fixed x;
    Fixed y;
    Fixed z;
};

static_assert(sizeof(Vec2) == 8);
static_assert(sizeof(Vec3) == 12);

constexpr bool operator==(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator==(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// a x b rounded half up on the magnitude. Status 1 when the integer part of
// the magnitude exceeds 0x7FFF (so -32768.0 counts as overflow); FixedHigh is
// the signed integer part. An operand of exactly 1.0 answers the other one,
// with FixedHigh the other's signed integer part and status 0.
inline Fixed FixedMul(Fixed a, Fixed b);

// a / b truncated toward zero. b = 0 gives 0x7FFFFFFF with status 2 (a = 0
// gives 0 first); a quotient whose integer part exceeds 0x7FFF gives
// +-0x7FFFFFFF by its sign with status 1. FixedHigh is left alone.
Fixed FixedDiv(Fixed a, Fixed b);

// a x b rounded half up to a plain integer; status 1 above 65535 in magnitude.
// FixedHigh holds the result.
int32_t FixedMulToInt(Fixed a, Fixed b);

// (a x n) / 2^s truncated toward zero; negative s shifts left. Status 0.
Fixed FixedMulShort(Fixed a, int16_t n, int16_t s);

// Wrapping sum and difference; status 0 and FixedHigh the integer part of the
// exact sum or difference (so a carry out of the fraction is seen).
inline Fixed FixedAdd(Fixed a, Fixed b);
inline Fixed FixedSub(Fixed a, Fixed b);

// a x 2^n cut to 32 bits for n >= 0: FixedHigh = (a >> 16) x 2^n (held to
// the int32 range), status 1 when its magnitude exceeds 0x7FFF; from n = 32 on
// the result is 0, with status 1 unless a is 0. For n < 0 an arithmetic right
// shift by -n (0 or -1 from -32 on), FixedHigh left alone.
Fixed FixedShift(Fixed a, int16_t n);

inline Fixed FixedNegate(Fixed a);

// 1 when a > b, -1 when a < b, 0 when equal.
inline int16_t FixedCompare(Fixed a, Fixed b);

// x x 65536 truncated toward zero, through a 64-bit integer cut to its low
// 32 bits (no clamping). NaN and magnitudes of 2^63 or more give 0.
Fixed DoubleToFixed(double x);
// x as 16.16 held within the range a Fixed can carry; NaN and infinities give 0.
Fixed ClampedFixed(double x);
// The same from an extended-precision value, for results the old code kept
// in 80-bit registers up to the conversion.
Fixed LongDoubleToFixed(long double x);

double FixedToDouble(Fixed a);

// Floor square root of x taken as unsigned 32-bit (0..65535). Callers that
// store 16 bits clamp at 32767 themselves.
int32_t IntSqrt(uint32_t x);

// Number of right shifts until v is 0 (0 for 0, 32 when the top bit is set).
int16_t SignificantBits(uint32_t v);

// Square root, 1.0 for a negative argument.
double SafeSqrt(double x);

// The two replaceable entry points of multiplication and division. Calling
// FixedMul and FixedDiv directly has the same effect.
using FixedBinaryOp = Fixed (*)(Fixed, Fixed);
extern FixedBinaryOp FixedMulEntry;
extern FixedBinaryOp FixedDivEntry;
void RestoreFixedMulDiv();

// 16.16 degrees to 16.16 radians: FixedMul by pi/180 x 256, then >> 8.
Fixed DegreesToRadians(Fixed degrees);

// Whole-number rounding, a fraction of one half or more rounding up (toward
// +infinity: -0.5 gives 0).
inline int32_t RoundFixed(Fixed v);

// A wide intermediate held to 16 or 32 signed bits, saturating at the ends
// instead of wrapping.
inline int16_t SaturateToInt16(int64_t v) { return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }
inline int32_t SaturateToInt32(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }
void RoundTriple(const Vec3& v, int32_t out[3]);
void RoundPair(const Vec2& v, int32_t out[2]);

// Fixed values from whole numbers (cut to 16 bits of integer part).
Vec3 FixedTripleFromInts(int32_t x, int32_t y, int32_t z);
Vec2 FixedPairFromInts(int32_t h, int32_t v);

// Component-wise FixedSub a - b (wrapping); the out form is in core/planes.h.
inline Vec3 Vec3Sub(const Vec3& a, const Vec3& b);

// ---- The operations of the inner loops, inline.

namespace fixed_detail {

// |v| as unsigned: |INT32_MIN| is 2^31, which no int32 holds.
inline uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

// Signed integer part of v by sign and magnitude (-1.5 gives -1).
inline int32_t SignMagnitudeIntegerPart(Fixed v) {
    int32_t whole = int32_t(Magnitude(v) >> 16);
    return v < 0 ? -whole : whole;
}

}  // namespace fixed_detail

inline Fixed FixedMul(Fixed a, Fixed b) {
    using namespace fixed_detail;
    FixedStatus = FIXED_OK;
    FixedHigh = 0;
    if (a == 0 || b == 0) return 0;
    // The shortcut must still leave the true integer part for clamping callers.
    if (a == FIXED_ONE) {
        FixedHigh = SignMagnitudeIntegerPart(b);
        return b;
    }
    if (b == FIXED_ONE) {
        FixedHigh = SignMagnitudeIntegerPart(a);
        return a;
    }
    bool negative = (a < 0) != (b < 0);
    // The exact product of the magnitudes rounded half up at the discarded
    // 16 bits: what the sum of the four 16-bit partial products gives.
    uint64_t rounded = (uint64_t(Magnitude(a)) * Magnitude(b) + 0x8000) >> 16;
    uint32_t result = uint32_t(rounded);
    int32_t high = int32_t(rounded >> 16);
    if (high > 0x7FFF) FixedStatus = FIXED_OVERFLOW;
    FixedHigh = negative ? -high : high;
    return negative ? Fixed(0u - result) : Fixed(result);
}

inline Fixed FixedAdd(Fixed a, Fixed b) {
    FixedStatus = FIXED_OK;
    FixedHigh = int32_t((int64_t(a) + int64_t(b)) >> 16);
    return Fixed(uint32_t(a) + uint32_t(b));
}

inline Fixed FixedSub(Fixed a, Fixed b) {
    FixedStatus = FIXED_OK;
    FixedHigh = int32_t((int64_t(a) - int64_t(b)) >> 16);
    return Fixed(uint32_t(a) - uint32_t(b));
}

inline int32_t RoundFixed(Fixed v) { return int32_t((int64_t(v) + FIXED_HALF) >> 16); }

inline Vec3 Vec3Sub(const Vec3& a, const Vec3& b) {
    return {FixedSub(a.x, b.x), FixedSub(a.y, b.y), FixedSub(a.z, b.z)};
}

inline Fixed FixedNegate(Fixed a) { return Fixed(0u - uint32_t(a)); }

inline int16_t FixedCompare(Fixed a, Fixed b) { return a > b ? 1 : (a < b ? -1 : 0); }
