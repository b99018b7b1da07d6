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
Fixed FixedMul(Fixed a, Fixed b);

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
Fixed FixedAdd(Fixed a, Fixed b);
Fixed FixedSub(Fixed a, Fixed b);

// a x 2^n for n >= 0 (status 1 when |FixedHigh| > 0x7FFF, FixedHigh =
// integer part of a x 2^n); an arithmetic right shift by -n for n < 0.
Fixed FixedShift(Fixed a, int16_t n);

Fixed FixedNegate(Fixed a);

// 1 when a > b, -1 when a < b, 0 when equal.
int16_t FixedCompare(Fixed a, Fixed b);

// x x 65536 truncated toward zero, through a 64-bit integer cut to its low
// 32 bits (no clamping). NaN and magnitudes of 2^63 or more give 0.
Fixed DoubleToFixed(double x);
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
long double SafeSqrtL(long double x);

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
int32_t RoundFixed(Fixed v);
void RoundTriple(const Vec3& v, int32_t out[3]);
void RoundPair(const Vec2& v, int32_t out[2]);

// Fixed values from whole numbers (cut to 16 bits of integer part).
Vec3 FixedTripleFromInts(int32_t x, int32_t y, int32_t z);
Vec2 FixedPairFromInts(int32_t h, int32_t v);

// Component-wise wrapping difference a - b.
Vec3 Vec3Sub(const Vec3& a, const Vec3& b);
