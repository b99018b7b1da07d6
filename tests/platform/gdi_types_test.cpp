/*
 * Pins down values that must be exact to the bit: packed colours, the layout of DIB headers, the
 * sixteen pen and destination operations, and how MulDiv rounds and fails. The tests share no
 * state, so they can run in any order.
 */
#include "platform/gdi_internal.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(GdiTypes, ColourFormsKeepTheirTagByte) {
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(PALETTERGB(0x12, 0x34, 0x56), 0x02563412u);
    EXPECT_EQ(PALETTEINDEX(215), 0x010000D7u);
    EXPECT_EQ(GetRValue(0x00563412u), 0x12);
    EXPECT_EQ(GetGValue(0x00563412u), 0x34);
    EXPECT_EQ(GetBValue(0x00563412u), 0x56);
}

TEST(GdiTypes, DibHeadersHaveTheFileLayout) {
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biBitCount), 14u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biClrUsed), 32u);
    EXPECT_EQ(offsetof(BITMAPCOREHEADER, bcBitCount), 10u);
    EXPECT_EQ(sizeof(RGBQUAD), 4u);
    EXPECT_EQ(sizeof(RGBTRIPLE), 3u);
}

TEST(GdiTypes, Rop2CodesFollowTheirTruthTables) {
    // pen 0b1100, destination 0b1010 cover all four bit combinations.
    struct Case { int rop; uint32_t expect; } cases[] = {
        {R2_BLACK, 0x0},       {R2_NOTMERGEPEN, 0x1}, {R2_MASKNOTPEN, 0x2}, {R2_NOTCOPYPEN, 0x3},
        {R2_MASKPENNOT, 0x4},  {R2_NOT, 0x5},         {R2_XORPEN, 0x6},     {R2_NOTMASKPEN, 0x7},
        {R2_MASKPEN, 0x8},     {R2_NOTXORPEN, 0x9},   {R2_NOP, 0xA},        {R2_MERGENOTPEN, 0xB},
        {R2_COPYPEN, 0xC},     {R2_MERGEPENNOT, 0xD}, {R2_MERGEPEN, 0xE},   {R2_WHITE, 0xF},
    };
    // The expected values are four bits wide, so inverting operations must be cut to the 0xF mask:
    // R2_NOT turns 0xA into 0x5 once the higher bits are gone.
    for (const Case& c : cases) EXPECT_EQ(gdi::ApplyRop2(c.rop, 0xC, 0xA, 0xF), c.expect) << c.rop;
}

TEST(Kernel, MulDivRoundsAndRefusesOverflow) {
    EXPECT_EQ(MulDiv(7, 3, 2), 11);     // 10.5 rounds away from zero
    EXPECT_EQ(MulDiv(-7, 3, 2), -11);
    EXPECT_EQ(MulDiv(7, -3, -2), 11);
    // The product is 10,000,000,000, which needs more than 32 bits before the division brings it
    // back into range.
    EXPECT_EQ(MulDiv(100000, 100000, 1000), 10000000);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(INT32_MAX, 4, 1), -1);
}
