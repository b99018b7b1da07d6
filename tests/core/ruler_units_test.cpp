/*
 * Checks how a RulerUnit turns a 16.16 fixed-point value into text. The tests build units through
 * one helper, run tables of values through Format and compare the whole string, including the
 * leading space or minus sign. The type and the grouping flag decide between plain decimals, a
 * fitted prefix and a compound such as feet and inches. The last tests push the exponent, the
 * value range and the name length to their limits.
 */
#include "core/ruler_units.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The conversion drops what lies below 1/65536: Fx(0.0005) is 32 raw units, or 0.00048828125, and
// Fx(0.1) is 6553 raw units, a little under 0.1.
constexpr Fixed Fx(double v) { return Fixed(v * 65536.0); }

RulerUnit Unit(int16_t type, int16_t grouping, int16_t exponent = 0, Fixed scale = FIXED_ONE,
               Fixed offset = 0, const char* name = "") {
    RulerUnit u;
    u.SetDefaults();
    u.SetType(type);
    u.SetGrouping(grouping);
    u.SetExponent(exponent);
    u.SetScale(scale);
    u.SetOffset(offset);
    u.SetName(name);
    return u;
}

struct FormatCase {
    const char* what;
    RulerUnit unit;
    Fixed value;
    const char* text;
};

TEST(RulerUnitTest, DefaultsAndCopy) {
    RulerUnit u;
    // The fill pattern makes a field that SetDefaults skips show up, where zeroed memory could let
    // it pass by chance.
    memset(&u, 0x5A, sizeof u);
    u.SetDefaults();
    EXPECT_EQ(u.GetType(), 7);
    EXPECT_EQ(u.GetGrouping(), 1);
    EXPECT_EQ(u.GetExponent(), 0);
    EXPECT_EQ(u.GetScale(), FIXED_ONE);
    EXPECT_EQ(u.GetOffset(), 0);
    for (char c : u.name) EXPECT_EQ(c, 0);

    RulerUnit other = Unit(12, 0, -1, Fx(2.5), Fx(-3.0), "abc");
    u.CopyFrom(other);
    EXPECT_EQ(u.GetType(), 12);
    EXPECT_EQ(u.GetGrouping(), 0);
    EXPECT_EQ(u.GetExponent(), -1);
    EXPECT_EQ(u.GetScale(), Fx(2.5));
    EXPECT_EQ(u.GetOffset(), Fx(-3.0));
    EXPECT_EQ(memcmp(u.name, "abc\0\0\0\0\0", 8), 0);
}

TEST(RulerUnitTest, FormatsDecimalAndPrefixedTexts) {
    // Decimals are cut after the fourth, but a last digit 9 carries: 0x9FFFC is 9.99994, cut to
    // 9.9999 and carried to 10, while 1.23456 stays 1.2345. With flag 1 the prefix follows the
    // size, so 1500 becomes 1.5k; with flag 0 it comes from the exponent alone.
    const FormatCase cases[] = {
        {"default", Unit(7, 1), Fx(1.5), " 1.5m"},
        {"kilo", Unit(7, 1), Fx(1500.0), " 1.5km"},
        {"milli", Unit(7, 1), Fx(0.5), " 500mm"},
        {"zero has no suffix", Unit(7, 1), 0, " 0"},
        {"micro is one byte, four truncated decimals", Unit(7, 1), Fx(0.0005), " 488.2812\xB5m"},
        {"cm in range", Unit(6, 1), Fx(50.0), " 50cm"},
        {"cm from 100 as metres", Unit(6, 1), Fx(250.0), " 2.5m"},
        {"cm below 1 as mm", Unit(6, 1), Fx(0.5), " 5mm"},
        {"cm without flag", Unit(6, 0), Fx(250.0), " 250cm"},
        {"last 9 rounds up", Unit(7, 0), 0x1FFFC, " 2m"},
        {"carry inserts a leading 1", Unit(7, 0), 0x9FFFC, " 10m"},
        {"carry through the point", Unit(7, 0), 0xFFFC, " 1m"},
        {"only a last 9 rounds", Unit(7, 0), Fx(1.23456), " 1.2345m"},
        {"flag 0 keeps the exponent's prefix", Unit(7, 0, 1), Fx(2.0), " 2km"},
        {"tiny negative with flag 0", Unit(7, 0), -1, "-0m"},
        {"offset", Unit(7, 1, 0, FIXED_ONE, Fx(10.0)), Fx(10.0), " 0"},
        {"negative scale", Unit(7, 1, 0, Fx(-1.0)), Fx(2.0), "-2m"},
        {"negative value and scale", Unit(7, 1, 0, Fx(-1.0)), Fx(-2.0), " 2m"},
        {"fractional scale truncates", Unit(7, 0, 0, Fx(0.5)), 3, " 0m"},
        {"whole scale", Unit(7, 1, 0, Fx(3.0)), Fx(1.5), " 4.5m"},
        {"type 8 byte", Unit(8, 0), Fx(2.0), " 2\x8F"},
        {"pc", Unit(9, 0), Fx(2.0), " 2pc"},
        {"degree byte", Unit(10, 0), Fx(45.0), " 45\xB0"},
        {"bare number", Unit(11, 1), Fx(2.0), " 2"},
        {"own name", Unit(12, 1, 0, FIXED_ONE, 0, "ab"), Fx(3.0), " 3ab"},
        {"imperial without flag", Unit(0, 0), Fx(30.5), " 30.5\""},
        {"more than four shifted digits", Unit(7, 1, 0, Fx(32767.0)), Fx(30000.0), " 983.01Mm"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.unit.Format(c.value), c.text) << c.what;
}

TEST(RulerUnitTest, FormatsCompoundImperialTexts) {
    // 30.5 inches is 2 x 12 + 6.5, and the half is 16/32 reduced to 1/2; 0.1 is no whole number of
    // 32nds and stays decimal. Raw 65554 in miles is 1 + 18/65536; that rest times 5280 is
    // 1.450195 feet, and 0.450195 x 12 gives 5.4023 inches. Type 4 splits 15.5 as 2 x 6 + 3.5.
    const FormatCase cases[] = {
        {"feet, inches and 32nds", Unit(0, 1), Fx(30.5), " 2'6 1/2\""},
        {"negative", Unit(0, 1), Fx(-30.5), "-2'6 1/2\""},
        {"not a whole number of 32nds", Unit(0, 1), Fx(0.1), " 0.1\""},
        {"reduced fraction alone", Unit(0, 1), Fx(0.75), " 3/4\""},
        {"odd 32nds", Unit(0, 1), Fx(1.0 + 3.0 / 32.0), " 1 3/32\""},
        {"whole feet leave no inch part", Unit(0, 1), Fx(12.0), " 1'"},
        {"zero", Unit(0, 1), 0, " 0"},
        {"feet with inches from the fraction", Unit(1, 1), Fx(2.25), " 2'3\""},
        {"yards keep the space before inches", Unit(2, 1), Fx(1.5), " 1yd 18\""},
        {"miles and feet", Unit(3, 1), Fx(1.5), " 1mi 2640'"},
        {"miles, feet and inches", Unit(3, 1), 65554, " 1mi 1'5.4023\""},
        {"type 5 then type 4", Unit(5, 1), Fx(2.5), " 2p3"},
        {"type 4 splits at 6", Unit(4, 1), Fx(15.5), " 2p3.5"},
        {"type 4 below 6", Unit(4, 1), Fx(5.0), " 5"},
        {"type 5 zero", Unit(5, 1), 0, " 0"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(c.unit.Format(c.value), c.text) << c.what;
}

// Exponents outside -2..1 (and values that raise the prefix index) used to
// index past the prefix table.
TEST(RulerUnitTest, PrefixIndexIsClamped) {
    EXPECT_EQ(Unit(7, 0, 10).Format(Fx(1.0)), " 1Tm");
    EXPECT_EQ(Unit(7, 0, -9).Format(Fx(1.0)), " 1pm");
    // Showing 30000 as 30 would raise the index one step above T, and 0.0005 would lower it below
    // p. The index stops at the table's ends while the digits still shift.
    EXPECT_EQ(Unit(7, 1, 4).Format(Fx(30000.0)), " 30Tm");
    EXPECT_EQ(Unit(7, 1, -4).Format(Fx(0.0005)), " 488.2812pm");
}

// value - offset and the scale product used to overflow 32 bits.
TEST(RulerUnitTest, LargeDifferencesAndScalesDoNotWrap) {
    // 30000 - (-30000) is 60000, beyond the 32767.99 that 16.16 can hold, so the difference has to
    // be taken in a wider type.
    EXPECT_EQ(Unit(7, 1, 0, FIXED_ONE, Fx(-30000.0)).Format(Fx(30000.0)), " 60km");
    EXPECT_EQ(Unit(7, 1, 0, FIXED_ONE, Fx(30000.0)).Format(Fx(-30000.0)), "-60km");
    EXPECT_EQ(Unit(7, 0, 0, INT32_MIN).Format(INT32_MIN), " 1073741824m");
}

TEST(RulerUnitTest, NameIsBoundedBothWays) {
    RulerUnit u = Unit(12, 1);
    u.SetName("abcdefghij");
    // The field holds seven characters and the closing zero.
    EXPECT_STREQ(u.name, "abcdefg");
    EXPECT_EQ(u.Format(Fx(1.0)), " 1abcdefg");
    u.SetName(nullptr);
    EXPECT_STREQ(u.name, "");

    u.SetName("abcdef");
    char buffer[12];
    memset(buffer, 'x', sizeof buffer);
    u.GetName(buffer, 10);
    // GetName fills the rest of the given size, ten bytes here, with zeros and leaves the last two
    // bytes alone.
    EXPECT_EQ(memcmp(buffer, "abcdef\0\0\0\0xx", 12), 0);

    // A small buffer gets what fits and ends in zero; nothing past it.
    memset(buffer, 'x', sizeof buffer);
    u.GetName(buffer + 1, 3);
    EXPECT_EQ(memcmp(buffer, "xab\0xxxx", 8), 0);

    // Size 0 or less writes nothing at all.
    memset(buffer, 'x', sizeof buffer);
    u.GetName(buffer + 1, 0);
    u.GetName(buffer + 1, -5);
    for (char c : buffer) EXPECT_EQ(c, 'x');
}

}  // namespace
