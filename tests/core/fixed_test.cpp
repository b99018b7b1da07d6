/*
 * Checks 16.16 fixed-point arithmetic with hand-worked tables, and checks multiply, divide and the
 * integer square root on seeded random operands too, by exact wider arithmetic. The operations
 * report through two globals besides their return value: FixedStatus for overflow or a zero
 * divisor, and FixedHigh for the integer part of the full result. Most tables therefore preset
 * both globals, call one operation and read them before the next call overwrites them. The
 * operations differ in how they round, when they flag overflow and whether they write FixedHigh,
 * so an expectation from one table does not carry over to another.
 */
#include "core/fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

// The conversion truncates toward zero, so F(2.49) is raw 163184. The argument must stay below
// 32768.0, because a larger product does not fit Fixed; rows that need such bit patterns build
// them from unsigned values, as in Fixed(0x80000000u).
constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

// The presets are values that no operation here computes as a result. A row that still finds 12345
// in FixedHigh shows that the operation left it alone, and a leftover 77 shows that the status was
// not written.
void ResetShared() {
    FixedStatus = 77;
    FixedHigh = 12345;
}

// FixedMul rows use all five fields. The FixedDiv test does not read the high column, because it
// compares FixedHigh with the preset instead.
struct BinaryCase {
    Fixed a;
    Fixed b;
    Fixed result;
    int16_t status;
    int32_t high;
};

// FixedMul: rounding on the magnitude, sign-magnitude high part, overflow at
// an integer part beyond 0x7FFF, and the 1.0 shortcut keeping the high part.
TEST(FixedMul, TableOfCases) {
    // Two rows traced: 1 * 0x8000 is 0x8000, and adding the half 0x8000 gives 0x10000, which
    // shifts down to 1. INT32_MIN * 0x7FFFFFFF has the magnitude 2^62 - 2^31; shifted by 16 its
    // low 32 bits are 0xFFFF8000, which negate to 0x00008000, and its integer part 0x3FFFFFFF
    // takes the sign afterwards.
    const BinaryCase cases[] = {
        {F(1.5), F(1.5), 0x00024000, 0, 2},
        {F(-1.5), F(1.5), -0x00024000, 0, -2},
        {F(-1.5), F(-1.5), 0x00024000, 0, 2},
        {1, 0x8000, 1, 0, 0},    // exactly one half rounds up
        {-1, 0x8000, -1, 0, 0},  // symmetric: on the magnitude
        {1, 0x7FFF, 0, 0, 0},
        {F(200), F(200), Fixed(uint32_t(40000) << 16), 1, 40000},
        {F(-128), F(256), Fixed(0x80000000u), 1, -32768},  // -32768.0 is overflow too
        {F(181), F(181), Fixed(uint32_t(32761) << 16), 0, 32761},
        {0, F(5), 0, 0, 0},
        {F(5), 0, 0, 0, 0},
        {INT32_MIN, INT32_MIN, 0, 1, 1 << 30},  // |INT32_MIN|^2: mid sum at its widest
        {INT32_MIN, 0x7FFFFFFF, 0x00008000, 1, -0x3FFFFFFF},
        // The 1.0 shortcut answers the other operand with its integer part.
        {FIXED_ONE, F(-2.75), F(-2.75), 0, -2},
        {F(300.25), FIXED_ONE, F(300.25), 0, 300},
        {FIXED_ONE, Fixed(0x80000000u), Fixed(0x80000000u), 0, -32768},
    };
    for (const auto& c : cases) {
        ResetShared();
        EXPECT_EQ(FixedMul(c.a, c.b), c.result) << std::hex << c.a << " * " << c.b;
        EXPECT_EQ(FixedStatus, c.status) << std::hex << c.a << " * " << c.b;
        EXPECT_EQ(FixedHigh, c.high) << std::hex << c.a << " * " << c.b;
    }
}

// Against a 128-bit reference over random operands: rounding half up on the
// magnitude, result cut to 32 bits, high part the integer part.
TEST(FixedMul, MatchesExactReference) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        Fixed a = Fixed(rng()), b = Fixed(rng());
        // Two full-range operands nearly always overflow. Shifting every third one down to a
        // magnitude of at most 8.0 brings in more products that fit, so both status values get
        // exercised.
        if (i % 3 == 0) a >>= 12;
        // The 1.0 shortcut breaks the formula below: 1.0 * -32768.0 reports status 0, where the
        // reference would expect 1. The table covers those operands.
        if (a == FIXED_ONE || b == FIXED_ONE || a == 0 || b == 0) continue;
        // Widening comes before the absolute value, because the magnitude of INT32_MIN is 2^31 and
        // does not fit in 32 bits.
        __int128 ma = std::llabs(int64_t(a)), mb = std::llabs(int64_t(b));
        __int128 p = ma * mb;
        __int128 rounded = (p + 0x8000) >> 16;
        bool negative = (a < 0) != (b < 0);
        uint32_t cut = uint32_t(uint64_t(rounded));
        int64_t high = int64_t(rounded >> 16);
        // Unsigned subtraction negates modulo 2^32, so a cut of 0x80000000 or more wraps in a
        // defined way instead of overflowing a signed type.
        Fixed expect = negative ? Fixed(0u - cut) : Fixed(cut);
        ASSERT_EQ(FixedMul(a, b), expect) << a << " " << b;
        ASSERT_EQ(FixedHigh, negative ? -high : high);
        ASSERT_EQ(FixedStatus, high > 0x7FFF ? 1 : 0);
    }
}

// Division truncates toward zero and saturates symmetrically at 0x7FFFFFFF and -0x7FFFFFFF, while
// a zero divisor gives the positive limit whatever the sign of the dividend. The limit lies
// between two rows: 1.0 over 2 raw units is 2^32 / 2 = 2^31 and overflows, but over 3 raw units it
// is 0x55555555 and fits.
TEST(FixedDiv, TableOfCases) {
    const BinaryCase cases[] = {
        {F(1), F(3), 0x00005555, 0, 0},
        {F(-1), F(3), -0x00005555, 0, 0},
        {F(1), F(-3), -0x00005555, 0, 0},
        {F(-5), 0, 0x7FFFFFFF, 2, 0},
        {F(5), 0, 0x7FFFFFFF, 2, 0},
        {0, 0, 0, 0, 0},  // a zero dividend comes before the zero-divisor test
        {0, F(3), 0, 0, 0},
        {F(7.5), FIXED_ONE, F(7.5), 0, 0},
        {F(10), F(4), F(2.5), 0, 0},
                // Quotients of 32768.0 or more report overflow and saturate by sign.
        {F(100), 65, 0x7FFFFFFF, 1, 0},
        {F(-100), 65, -0x7FFFFFFF, 1, 0},
        {FIXED_ONE, 2, 0x7FFFFFFF, 1, 0},   // reciprocal of a tiny scale
        {FIXED_ONE, 3, 0x55555555, 0, 0},
        {Fixed(0x80000000u), -FIXED_ONE, 0x7FFFFFFF, 1, 0},
        {F(16384), F(0.5), 0x7FFFFFFF, 1, 0},
        {F(16383), F(0.5), F(32766), 0, 0},
    };
    for (const auto& c : cases) {
        ResetShared();
        EXPECT_EQ(FixedDiv(c.a, c.b), c.result) << std::hex << c.a << " / " << c.b;
        EXPECT_EQ(FixedStatus, c.status) << std::hex << c.a << " / " << c.b;
        EXPECT_EQ(FixedHigh, 12345) << "FixedDiv leaves the high part";
    }
}

// The wide-remainder step scales divisor and remainder; it may fall up to two
// raw units short of the exact truncated quotient, never above it.
TEST(FixedDiv, WideRemainderStepStaysWithinTwoUnitsBelow) {
    std::mt19937 rng(11);
    int below = 0;
    for (int i = 0; i < 20000; ++i) {
        // Setting bit 16 keeps the divisor at 1.0 or more, so it is never zero and the quotient
        // never exceeds the dividend. Both operands are non-negative, which lets plain integer
        // division serve as the truncated reference.
        Fixed a = Fixed(rng() & 0x7FFFFFFF), b = Fixed((rng() & 0x7FFFFFFF) | 0x10000);
        int64_t exact = (int64_t(a) << 16) / b;
        if (exact > 0x7FFFFFFF || b == FIXED_ONE) continue;
        Fixed q = FixedDiv(a, b);
        ASSERT_LE(q, exact);
        ASSERT_GE(q, exact - 2) << a << " / " << b;
        if (q != exact) ++below;
    }
    EXPECT_GT(below, 0);  // the literal algorithm, not (a << 16) / b
}

TEST(FixedDiv, KnownWideRemainderResult) {
    // The remainder needs 28 bits; the scaled divisor rounds up and the
    // quotient lands two raw units below the exact 0x6FE6C.
    EXPECT_EQ(FixedDiv(0x56548B3D, 0x0C58009F), 0x0006FE6A);
    // The shortfall is mirrored for a negative dividend, so the quotient is formed on magnitudes
    // and the sign is put on last.
    EXPECT_EQ(FixedDiv(-0x56548B3D, 0x0C58009F), -0x0006FE6A);
}

TEST(FixedMulToInt, RoundsHalfUpOnMagnitude) {
    struct Case {
        Fixed a, b;
        int32_t result;
        int16_t status;
    } cases[] = {
        {F(2.5), FIXED_ONE, 3, 0},
        {F(-2.5), FIXED_ONE, -3, 0},
        {F(2.49), FIXED_ONE, 2, 0},
        {F(255), F(257), 65535, 0},
        {F(256), F(256), 65536, 1},
        {F(-256), F(256), -65536, 1},
        {F(200), F(200), 40000, 0},  // flags above 0xFFFF, not 0x7FFF
        {0, F(3), 0, 0},
    };
    for (const auto& c : cases) {
        ResetShared();
        EXPECT_EQ(FixedMulToInt(c.a, c.b), c.result);
        EXPECT_EQ(FixedStatus, c.status);
        // The high part receives the returned integer itself, already rounded: 2.5 * 1.0 leaves 3
        // there, not 2.
        EXPECT_EQ(FixedHigh, c.result);
    }
}

// The result is a * n / 2^s, and a negative s multiplies: 1.5 * -3 with s = -1 is -9. For 100.0 *
// 300 with s = 20, the raw product 1966080000 / 1048576 is 1875, or 0x753. Bits pushed out at
// either end are lost without a flag, hence the status of 0 in every row.
TEST(FixedMulShort, ScalesByIntegerAndPowerOfTwo) {
    struct Case {
        Fixed a;
        int16_t n, s;
        Fixed result;
    } cases[] = {
        {F(1.5), 3, 0, F(4.5)},
        {F(1.5), 3, 1, F(2.25)},
        {F(-1.5), 3, 2, F(-1.125)},
        {F(1.5), -3, -1, F(-9)},
        {3, 1, 1, 1},         // truncates toward zero
        {-3, 1, 1, -1},
        {F(100), 300, 20, 0x00000753},  // s > 16: the exact product shifted
        {F(100) + 1, 300, 20, 0x00000753},
        {F(100), 300, 40, 0},
        {F(1), 1, -40, 0},
    };
    for (const auto& c : cases) {
        FixedStatus = 9;
        EXPECT_EQ(FixedMulShort(c.a, c.n, c.s), c.result) << c.a << " " << c.n << " " << c.s;
        EXPECT_EQ(FixedStatus, 0);
    }
}

// The high part of a sum sees the carry out of the fractions.
TEST(FixedAddSub, HighPartIsTheExactIntegerPart) {
    ResetShared();
    EXPECT_EQ(FixedAdd(F(32767.5), F(0.5)), Fixed(0x80000000u));
    EXPECT_EQ(FixedHigh, 32768);
    EXPECT_EQ(FixedStatus, 0);
    EXPECT_EQ(FixedAdd(F(3.25), F(-1.5)), F(1.75));
    EXPECT_EQ(FixedHigh, 1);
    EXPECT_EQ(FixedAdd(F(-0.5), F(-0.25)), F(-0.75));
    EXPECT_EQ(FixedHigh, -1);  // arithmetic integer part
    EXPECT_EQ(FixedSub(F(-32767.5), F(0.75)), F(32767.75));  // wraps
    EXPECT_EQ(FixedHigh, -32769);
    EXPECT_EQ(FixedSub(F(10), F(2.5)), F(7.5));
    EXPECT_EQ(FixedHigh, 7);
    EXPECT_EQ(FixedAdd(INT32_MAX, INT32_MAX), -2);
    EXPECT_EQ(FixedHigh, 65535);
}

// A positive count shifts left and writes the high part; a negative count shifts right
// arithmetically and leaves it alone, so -5.0 shifted far right ends at -1 and 5.0 at 0. Reaching
// -32768.0 counts as overflow although the bits fit, as in FixedMul.
TEST(FixedShift, LeftRightAndOverflow) {
    struct Case {
        Fixed a;
        int16_t n;
        Fixed result;
        int16_t status;
        int32_t high;  // 12345 when the high part is left alone
    } cases[] = {
        {0x40000000, 1, Fixed(0x80000000u), 1, 0x8000},
        {-0x40000000, 1, Fixed(0x80000000u), 1, -0x8000},
        {F(3), 2, F(12), 0, 12},
        {F(-1), 15, Fixed(0x80000000u), 1, -32768},
        {F(12), -2, F(3), 0, 12345},
        {F(-1), -20, -1, 0, 12345},
        {F(5), -40, 0, 0, 12345},
        {F(-5), -40, -1, 0, 12345},
        {F(5), 40, 0, 1, INT32_MAX},
        {F(-5), 32, 0, 1, INT32_MIN},
        {0x8000, 33, 0, 1, 0},
        {0, 40, 0, 0, 0},
        {F(1), 31, 0, 1, INT32_MAX},  // 2^31 saturates the high part
    };
    for (const auto& c : cases) {
        ResetShared();
        EXPECT_EQ(FixedShift(c.a, c.n), c.result) << std::hex << c.a << " << " << std::dec << c.n;
        EXPECT_EQ(FixedStatus, c.status) << std::hex << c.a << " << " << std::dec << c.n;
        EXPECT_EQ(FixedHigh, c.high) << std::hex << c.a << " << " << std::dec << c.n;
    }
}

// The scaled value is cut to its low 32 bits: 65537.5 becomes 0x100018000 and keeps 0x00018000,
// which is 1.5. NaN, infinity and values too large for 64 bits give 0.
TEST(FixedConversions, DoubleToFixedTruncatesWithoutClamp) {
    EXPECT_EQ(DoubleToFixed(-0.00001), 0);
    EXPECT_EQ(DoubleToFixed(1.99999999), 0x1FFFF);
    EXPECT_EQ(DoubleToFixed(-1.99999999), -0x1FFFF);
    EXPECT_EQ(DoubleToFixed(32768.0), Fixed(0x80000000u));  // low 32 bits, no clamp
    EXPECT_EQ(DoubleToFixed(65537.5), 0x00018000);
    EXPECT_EQ(DoubleToFixed(std::nan("")), 0);
    EXPECT_EQ(DoubleToFixed(1e300), 0);
    EXPECT_EQ(DoubleToFixed(-std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(DoubleToFixed(1e14), Fixed(uint32_t(uint64_t(int64_t(1e14 * 65536.0)))));
    EXPECT_DOUBLE_EQ(FixedToDouble(F(-2.25)), -2.25);
    EXPECT_EQ(FixedNegate(F(2)), F(-2));
    // INT32_MIN has no positive counterpart in 32 bits, so negating it gives it back.
    EXPECT_EQ(FixedNegate(INT32_MIN), INT32_MIN);
    EXPECT_EQ(FixedCompare(1, 2), -1);
    EXPECT_EQ(FixedCompare(2, 1), 1);
    EXPECT_EQ(FixedCompare(-3, -3), 0);
}

TEST(IntSqrt, ExactFloorRootOverTheUnsignedRange) {
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {8, 2}, {9, 3}, {16, 4},
        {32767u * 32767u, 32767}, {46340u * 46340u, 46340}, {0x7FFFFFFF, 46340},
        {0xFFFFFFFF, 65535}, {0xFFFE0001, 65535}, {0xFFFE0000, 65534},
    };
    for (auto [x, root] : cases) EXPECT_EQ(IntSqrt(x), root) << x;
    std::mt19937 rng(3);
    for (int i = 0; i < 5000; ++i) {
        uint32_t x = rng();
        // The 64-bit root matters at the top of the range: for a root of 65535, (r + 1) squared is
        // 2^32, which would wrap to 0 in 32 bits and fail the upper bound.
        uint64_t r = uint64_t(IntSqrt(x));
        ASSERT_LE(r * r, x);
        ASSERT_GT((r + 1) * (r + 1), x);
    }
}

TEST(FixedHelpers, BitsRootsAndEntryPoints) {
    EXPECT_EQ(SignificantBits(0), 0);
    EXPECT_EQ(SignificantBits(1), 1);
    EXPECT_EQ(SignificantBits(0x10000), 17);
    EXPECT_EQ(SignificantBits(0x80000000u), 32);
    EXPECT_EQ(SafeSqrt(-4.0), 1.0);
    EXPECT_EQ(SafeSqrt(6.25), 2.5);
    // Clearing both pointers first means that the calls below can work only if RestoreFixedMulDiv
    // sets them.
    FixedMulEntry = nullptr;
    FixedDivEntry = nullptr;
    RestoreFixedMulDiv();
    EXPECT_EQ(FixedMulEntry(F(2), F(3)), F(6));
    EXPECT_EQ(FixedDivEntry(F(6), F(3)), F(2));
}

TEST(FixedHelpers, DegreesAndRounding) {
    // The multiplier carries eight extra fraction bits for precision, and the shift drops them:
    // 180 * 4.468 / 256 is about 3.1416.
    EXPECT_EQ(DegreesToRadians(F(180)), (FixedMul(F(180), 0x477D2)) >> 8);
    EXPECT_NEAR(FixedToDouble(DegreesToRadians(F(90))), M_PI / 2, 1e-4);
    EXPECT_NEAR(FixedToDouble(DegreesToRadians(F(-45))), -M_PI / 4, 1e-4);
    // Halves go up toward positive infinity here, so -2.5 gives -2, where FixedMulToInt gives -3.
    // INT32_MAX must round to 32768, so adding the half must not wrap in 32 bits.
    const std::pair<Fixed, int32_t> rounding[] = {
        {F(-0.5), 0}, {F(0.5), 1}, {F(-0.75), -1}, {F(2.49), 2}, {F(-2.5), -2}, {INT32_MAX, 32768},
    };
    for (auto [v, r] : rounding) EXPECT_EQ(RoundFixed(v), r) << v;
    int32_t t[3];
    RoundTriple({F(1.5), F(-1.5), F(0.25)}, t);
    EXPECT_EQ(t[0], 2);
    EXPECT_EQ(t[1], -1);
    EXPECT_EQ(t[2], 0);
    int32_t p[2];
    RoundPair({F(7.5), F(-7.6)}, p);
    EXPECT_EQ(p[0], 8);
    EXPECT_EQ(p[1], -8);
    EXPECT_EQ(FixedTripleFromInts(1, -2, 3), (Vec3{F(1), F(-2), F(3)}));
    EXPECT_EQ(FixedPairFromInts(-7, 0), (Vec2{F(-7), 0}));
    EXPECT_EQ(Vec3Sub({F(1), F(2), F(3)}, {F(0.5), F(3), F(-1)}), (Vec3{F(0.5), F(-1), F(4)}));
}

}  // namespace
