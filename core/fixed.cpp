#include "core/fixed.h"

#include <cmath>

int16_t FixedStatus = 0;
int32_t FixedHigh = 0;

FixedBinaryOp FixedMulEntry = FixedMul;
FixedBinaryOp FixedDivEntry = FixedDiv;

namespace {

using fixed_detail::Magnitude;

Fixed Negated(uint32_t magnitude) { return Fixed(0u - magnitude); }

// The partial products of two magnitudes split into 16-bit halves, with the
// discarded low half rounded up at one half: hh and the mid sum.
struct Partial {
    uint32_t hh;
    uint32_t mid;
};

Partial MultiplyMagnitudes(uint32_t a, uint32_t b) {
    uint32_t ha = a >> 16, la = a & 0xFFFF;
    uint32_t hb = b >> 16, lb = b & 0xFFFF;
    uint32_t ll = la * lb;
    // hl + lh + ... stays within 0xFFFFFFFF for magnitudes up to 2^31.
    uint32_t mid = ha * lb + la * hb + (ll >> 16) + ((ll & 0x8000) ? 1 : 0);
    return {ha * hb, mid};
}

}  // namespace

int32_t FixedMulToInt(Fixed a, Fixed b) {
    bool negative = (a < 0) != (b < 0);
    Partial p = MultiplyMagnitudes(Magnitude(a), Magnitude(b));
    uint32_t result = p.hh + (p.mid >> 16) + ((p.mid & 0x8000) ? 1 : 0);
    FixedStatus = result > 0xFFFF ? FIXED_OVERFLOW : FIXED_OK;
    int32_t value = negative ? int32_t(0u - result) : int32_t(result);
    FixedHigh = value;
    return value;
}

Fixed FixedMulShort(Fixed a, int16_t n, int16_t s) {
    FixedStatus = FIXED_OK;
    bool negative = (a < 0) != (n < 0);
    // The exact magnitude; the split-halves form of the old code equals it
    // shifted by s, cut to 32 bits.
    uint64_t exact = uint64_t(Magnitude(a)) * uint64_t(Magnitude(n));
    uint64_t shifted;
    if (s >= 0)
        shifted = s >= 64 ? 0 : exact >> s;
    else
        shifted = -s >= 32 ? 0 : exact << -s;
    uint32_t magnitude = uint32_t(shifted);
    return negative ? Negated(magnitude) : Fixed(magnitude);
}

Fixed FixedDiv(Fixed a, Fixed b) {
    FixedStatus = FIXED_OK;
    if (a == 0) return 0;
    if (b == FIXED_ONE) return a;
    bool negative = (a < 0) != (b < 0);
    uint32_t ma = Magnitude(a), mb = Magnitude(b);
    if (mb == 0) {
        FixedStatus = FIXED_DIVIDE_BY_ZERO;
        return FIXED_MAX;
    }
    uint32_t q = ma / mb;
    uint32_t r = ma - q * mb;
    uint32_t f;
    if (r <= 0xFFFF) {
        f = (r << 16) / mb;
    } else {
        // The remainder needs more than 16 bits: scale it up to 32 bits and
        // the divisor down (rounded up), as the 32-bit original did. This may
        // land a raw unit or two below the exact quotient.
        int n = SignificantBits(r);
        uint32_t rs = r << (32 - n);
        int k = n - 16;
        uint32_t ds = (mb + (1u << k) - 1) >> k;
        f = rs / ds;
    }
    uint32_t whole = q + ((f >> 16) & 1);
    if (whole > 0x7FFF) {
        // A wrapped integer part would be failure reported as success.
        FixedStatus = FIXED_OVERFLOW;
        return negative ? -FIXED_MAX : FIXED_MAX;
    }
    uint32_t result = (whole << 16) | (f & 0xFFFF);
    return negative ? Negated(result) : Fixed(result);
}

Fixed FixedShift(Fixed a, int16_t n) {
    FixedStatus = FIXED_OK;
    if (n < 0) {
        if (n <= -32) return a < 0 ? -1 : 0;
        return a >> -n;
    }
    int32_t whole = a >> 16;
    if (n >= 32) {
        // Everything is shifted out; only a zero survives.
        FixedHigh = whole == 0 ? 0 : (whole < 0 ? INT32_MIN : INT32_MAX);
        if (a != 0) FixedStatus = FIXED_OVERFLOW;
        return 0;
    }
    int64_t high = int64_t(whole) * (int64_t(1) << n);
    if (high > INT32_MAX)
        FixedHigh = INT32_MAX;
    else if (high < INT32_MIN)
        FixedHigh = INT32_MIN;
    else
        FixedHigh = int32_t(high);
    if (high > 0x7FFF || high < -0x7FFF) FixedStatus = FIXED_OVERFLOW;
    return Fixed(uint32_t(a) << n);
}

Fixed LongDoubleToFixed(long double x) {
    long double scaled = x * 65536.0L;
    // The old conversion's out-of-range answer had zero low bits.
    if (!(std::fabs(scaled) < 9223372036854775808.0L)) return 0;
    return Fixed(uint32_t(uint64_t(int64_t(scaled))));
}

Fixed DoubleToFixed(double x) { return LongDoubleToFixed(x); }

Fixed ClampedFixed(double x) {
    if (!std::isfinite(x)) return 0;
    const double limit = 32767.0 + 65535.0 / 65536.0;
    if (x > limit) x = limit;
    if (x < -32768.0) x = -32768.0;
    return DoubleToFixed(x);
}

double FixedToDouble(Fixed a) { return a / 65536.0; }

int32_t IntSqrt(uint32_t x) {
    // Bit-by-bit floor root: exact over the whole unsigned range.
    uint32_t root = 0;
    uint32_t bit = 1u << 30;
    while (bit > x) bit >>= 2;
    while (bit != 0) {
        if (x >= root + bit) {
            x -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return int32_t(root);
}

int16_t SignificantBits(uint32_t v) {
    int16_t n = 0;
    while (v != 0) {
        v >>= 1;
        ++n;
    }
    return n;
}

double SafeSqrt(double x) { return x < 0 ? 1.0 : std::sqrt(x); }


void RestoreFixedMulDiv() {
    FixedMulEntry = FixedMul;
    FixedDivEntry = FixedDiv;
}

Fixed DegreesToRadians(Fixed degrees) {
    constexpr Fixed PI_OVER_180_TIMES_256 = 0x000477D2;  // 4.468048095703125
    return FixedMul(degrees, PI_OVER_180_TIMES_256) >> 8;
}

void RoundTriple(const Vec3& v, int32_t out[3]) {
    out[0] = RoundFixed(v.x);
    out[1] = RoundFixed(v.y);
    out[2] = RoundFixed(v.z);
}

void RoundPair(const Vec2& v, int32_t out[2]) {
    out[0] = RoundFixed(v.x);
    out[1] = RoundFixed(v.y);
}

namespace {
Fixed FromInt(int32_t v) { return Fixed(uint32_t(v) << 16); }
}  // namespace

Vec3 FixedTripleFromInts(int32_t x, int32_t y, int32_t z) {
    return {FromInt(x), FromInt(y), FromInt(z)};
}

Vec2 FixedPairFromInts(int32_t h, int32_t v) { return {FromInt(h), FromInt(v)}; }

