#include "raster/app_palette.h"

#include <gtest/gtest.h>

#include "core/array.h"

TEST(AppPalette, ListOrderAndLevels) {
    Colour c;
    AppPaletteColour(&c, 0);
    EXPECT_EQ(c, (Colour{0xFFFF, 0xFFFF, 0xFFFF}));
    AppPaletteColour(&c, 215);
    EXPECT_EQ(c, (Colour{0, 0, 0}));
    AppPaletteColour(&c, 129);
    EXPECT_EQ(c, (Colour{0x8000, 0x8000, 0x8000}));
    AppPaletteColour(&c, 36 * 1 + 6 * 2 + 4);
    EXPECT_EQ(c, (Colour{0xE000, 0xC000, 0x4000}));
    EXPECT_EQ(AppColourList()->Count(), 216);
}

TEST(AppPalette, IndexOutsideThePaletteIsBlack) {
    for (int index : {216, 255, -1, 100000}) {
        Colour c{1, 2, 3};
        AppPaletteColour(&c, index);
        EXPECT_EQ(c, (Colour{0, 0, 0})) << index;
    }
}

TEST(AppPalette, NearestIndex) {
    struct { Colour c; int index; } cases[] = {
        {{0, 0, 0}, 215},
        {{0xFFFF, 0xFFFF, 0xFFFF}, 0},
        {{0xEF00, 0xEF00, 0xEF00}, 43},  // 0xEF is halfway: the darker level
        {{0xF000, 0, 0x2100}, 34},
        {{0xD0FF, 0xD1FF, 0xA0FF}, 2 * 36 + 1 * 6 + 3},
        {{0x6000, 0x6100, 0x2000}, 4 * 36 + 3 * 6 + 5},
    };
    for (auto& k : cases) EXPECT_EQ(NearestAppPaletteIndex(k.c), k.index);
}

TEST(AppPalette, Dithering) {
    uint8_t o[4];
    DitherToAppPalette({0x8000, 0x4000, 0xE000}, &o[0], &o[1], &o[2], &o[3]);
    int own = 3 * 36 + 4 * 6 + 1;
    for (uint8_t v : o) EXPECT_EQ(v, own);
    // A grey between the 0x4000 and 0x0000 levels alternates between them.
    DitherToAppPalette({0x2000, 0x2000, 0x2000}, &o[0], &o[1], &o[2], &o[3]);
    int32_t sum = 0;
    for (uint8_t v : o) {
        Colour c;
        AppPaletteColour(&c, v);
        EXPECT_TRUE(c == (Colour{0x4000, 0x4000, 0x4000}) || c == (Colour{0, 0, 0}));
        sum += c.red;
    }
    EXPECT_EQ(sum / 4, 0x2000);
    EXPECT_NE(o[0], o[1]);
}

TEST(ColourMatching, DeviceListSearch) {
    const DeviceColour list[] = {{0, 0, 0, 7}, {128, 128, 128, 9}, {128, 128, 128, 11},
                                 {255, 255, 255, 3}, {128, 0, 0, 5}};
    // The device shows the cell centre exactly: one value in all four bytes,
    // the lower index of the two equal entries.
    EXPECT_EQ(MatchInDeviceList(list, 5, {0x8000, 0x8000, 0x8000}), 0x09090909u);
    // Between black and the grey: the error carried from pass to pass alternates.
    EXPECT_EQ(MatchInDeviceList(list, 5, {0x4000, 0x4000, 0x4000}), 0x07090709u);
    EXPECT_EQ(MatchInDeviceList(list, 0, {0x4000, 0x4000, 0x4000}), 0u);
}

TEST(ColourMatching, CacheCells) {
    EXPECT_EQ(ColourCacheCell({0, 0, 0}), 0);
    EXPECT_EQ(ColourCacheCell({0xFFFF, 0xFFFF, 0xFFFF}), 4912);
    EXPECT_EQ(ColourCacheCell({0x1200, 0x3400, 0x5600}), ColourCacheCell({0x12FF, 0x3480, 0x5601}));
    EXPECT_EQ(ColourCacheCell({0x0800, 0, 0}), ColourCacheCell({0x1700, 0, 0}));  // 16k - 8 .. 16k + 7
    EXPECT_NE(ColourCacheCell({0x0700, 0, 0}), ColourCacheCell({0x0800, 0, 0}));
}

TEST(ColourMatching, FillPatternsPerDepth) {
    const uint32_t m = 0xA1B2C3D4;  // A = A1, B = B2, C = C3, D = D4
    EXPECT_EQ(DitherPatternOf(m, 8), 0xB2A1C3D4u);
    EXPECT_EQ(SolidPatternOf(m, 8), 0xA1A1A1A1u);
    EXPECT_EQ(DitherPatternOf(m, 4), 0x21213434u);
    EXPECT_EQ(SolidPatternOf(m, 4), 0x11111111u);
    EXPECT_EQ(SolidPatternOf(0x0C000000, 4), 0xCCCCCCCCu);
    EXPECT_EQ(SolidPatternOf(0x05000000, 8), 0x05050505u);
    EXPECT_EQ(DitherPatternOf(m, 2), 0x99990000u | 0x0000CCCCu);
    EXPECT_EQ(SolidPatternOf(m, 2), 0x55555555u);
    // One bit: A's bit at 16, B's at 17; C's at 1, D's at 0; solid takes B.
    EXPECT_EQ(DitherPatternOf(0x01000100, 1), 0x55550000u | 0xAAAAu);
    EXPECT_EQ(SolidPatternOf(0x01000000, 1), 0u);
    EXPECT_EQ(SolidPatternOf(0x00010000, 1), 0xFFFFFFFFu);
    EXPECT_EQ(DitherPatternOf(m, 16), m);
    EXPECT_EQ(SolidPatternOf(m, 32), m);
}
