#include "raster/fill_spans.h"

#include <gtest/gtest.h>

#include "memory_bitmap.h"

namespace {

void RunSpan(MemoryBitmap& bm, int x, int y, int count, bool door, const FillRowPatterns& p) {
    RasterSurface s = bm.Surface();
    WithFormat(bm.format, [&](auto f) {
        FillSpanRecord r = MakeFillSpanRecord<f()>(s, x, y);
        if (door) FillSpan<f(), true>(r, int16_t(y & 1), int16_t(count), p);
        else FillSpan<f(), false>(r, int16_t(y & 1), int16_t(count), p);
    });
}

// Pixels written on even rows by screen-door spans: odd x for the 4-bit formats.
int DoorPhase(PixelFormat f) {
    return f == PixelFormat::Packed4 || f == PixelFormat::Planar4 ? 1 : 0;
}

}  // namespace

// Every run in every format: exactly [x, x + count) changes, on pattern and
// screen-door spans, whatever the run's position in its words.
TEST(FillSpans, RunsSetExactlyTheirPixelsInEveryFormat) {
    const int runs[][2] = {{0, 1}, {1, 2}, {3, 6}, {0, 8}, {5, 3}, {7, 1}, {8, 8},
                           {31, 2}, {30, 35}, {1, 62}, {0, 64}, {33, 31}, {0, 96}, {3, 93}};
    // A word of four different bytes and one of a repeated byte: long runs of
    // each take their own way into memory.
    for (uint32_t value : {0x9C3E71B6u, 0x77777777u})
    for (PixelFormat f : ALL_FORMATS) {
        uint32_t v = value & ValueMask(f);
        MemoryBitmap before(f, 96, 4);
        before.Fill(0x5A);
        FillRowPatterns p = MakeFillRowPatterns(f, SolidOf(f, v));
        for (bool door : {false, true})
            for (int y : {2, 3})
                for (auto& run : runs) {
                    MemoryBitmap bm(f, 96, 4);
                    bm.Fill(0x5A);
                    RunSpan(bm, run[0], y, run[1], door, p);
                    for (int yy = 0; yy < 4; ++yy)
                        for (int x = 0; x < 96; ++x) {
                            bool inRun = yy == y && x >= run[0] && x < run[0] + run[1];
                            bool written = inRun && (!door || ((x + y + DoorPhase(f)) & 1) == 0);
                            ASSERT_EQ(bm.Get(x, yy), written ? v : before.Get(x, yy))
                                << FormatName(f) << " door " << door << " run " << run[0] << "+"
                                << run[1] << " at " << x << "," << yy;
                        }
                    ASSERT_TRUE(bm.GuardIntact());
                }
    }
}

TEST(FillSpans, EightBitWordEnds) {
    MemoryBitmap bm(PixelFormat::Bits8, 32, 1);
    FillRowPatterns p = MakeFillRowPatterns(PixelFormat::Bits8, 0x44332211);
    RunSpan(bm, 1, 0, 2, false, p);
    EXPECT_EQ(bm.Row(0, 0, 8), ".##.....");
    EXPECT_EQ(bm.Get(1, 0), 0x22u);  // byte j of the word goes to pixel x AND 3 = j
    EXPECT_EQ(bm.Get(2, 0), 0x33u);
    MemoryBitmap b2(PixelFormat::Bits8, 32, 1);
    RunSpan(b2, 3, 0, 6, false, p);
    EXPECT_EQ(b2.Row(0, 0, 12), "...######...");
    MemoryBitmap b3(PixelFormat::Bits8, 32, 1);
    RunSpan(b3, 0, 0, 8, false, p);  // ends on a word boundary
    EXPECT_EQ(b3.Row(0, 0, 12), "########....");
}

TEST(FillSpans, ScreenDoorPhaseByRowAndFormat) {
    FillRowPatterns p8 = MakeFillRowPatterns(PixelFormat::Bits8, 0xFFFFFFFF);
    MemoryBitmap bm(PixelFormat::Bits8, 16, 2);
    RunSpan(bm, 0, 0, 8, true, p8);
    RunSpan(bm, 0, 1, 8, true, p8);
    EXPECT_EQ(bm.Row(0, 0, 8), "#.#.#.#.");
    EXPECT_EQ(bm.Row(1, 0, 8), ".#.#.#.#");
    // Packed 4 bits, even row: only the low nibbles (odd x) change.
    MemoryBitmap p4(PixelFormat::Packed4, 16, 1);
    RunSpan(p4, 0, 0, 8, true, MakeFillRowPatterns(PixelFormat::Packed4, 0xFFFFFFFF));
    EXPECT_EQ(p4.rows[0][0], 0x0F);
    EXPECT_EQ(p4.rows[0][3], 0x0F);
    // 32 bits, one pixel whose x and row parities differ: nothing changes.
    MemoryBitmap b32(PixelFormat::Bits32, 8, 2);
    RunSpan(b32, 1, 0, 1, true, MakeFillRowPatterns(PixelFormat::Bits32, 0x00ABCDEF));
    EXPECT_EQ(b32.Get(1, 0), 0u);
    RunSpan(b32, 1, 1, 1, true, MakeFillRowPatterns(PixelFormat::Bits32, 0x00ABCDEF));
    EXPECT_EQ(b32.Get(1, 1), 0x00ABCDEFu);
}

TEST(FillSpans, TwentyFourBitsStoresThreeBytesPerPixel) {
    MemoryBitmap bm(PixelFormat::Bits24, 8, 1);  // 24 bytes per row: the row ends at pixel 7
    bm.Fill(0x11);
    RunSpan(bm, 0, 0, 8, false, MakeFillRowPatterns(PixelFormat::Bits24, 0xEE332211));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(bm.Get(x, 0), 0x332211u);
    EXPECT_TRUE(bm.GuardIntact());  // no fourth byte past the last pixel
    for (int count : {16, 17, 31, 32}) {
        MemoryBitmap wide(PixelFormat::Bits24, 32, 1);  // 96 bytes: the row ends at the guard
        RunSpan(wide, 32 - count, 0, count, false, MakeFillRowPatterns(PixelFormat::Bits24, 0xEE332211));
        EXPECT_EQ(wide.Get(31, 0), 0x332211u);
        EXPECT_EQ(wide.Get(32 - count, 0), 0x332211u);
        if (count < 32) {
            EXPECT_EQ(wide.Get(31 - count, 0), 0u);
        }
        EXPECT_TRUE(wide.GuardIntact()) << count;
    }
}

TEST(FillSpans, PlanarPlanesGetTheirOwnWords) {
    // Nibbles B A B A on even rows with A = 0x6 (0110), B = 0x9 (1001).
    FillRowPatterns p = MakeFillRowPatterns(PixelFormat::Planar4, 0x96960000);
    EXPECT_EQ(p.word[0], 0x80808080u * 1 + 0x20202020u + 0x08080808u + 0x02020202u);  // plane 0: B has bit 0
    EXPECT_EQ(p.word[2], 0x40404040u + 0x10101010u + 0x04040404u + 0x01010101u);      // plane 1: A has bit 1
    MemoryBitmap bm(PixelFormat::Planar4, 64, 2);
    RunSpan(bm, 0, 0, 64, false, p);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(LoadWord(bm.rows[0] + k * bm.widthBytes), p.word[2 * k]) << k;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(bm.Get(x, 0), (x & 1) ? 0x6u : 0x9u);
    EXPECT_EQ(bm.Get(0, 1), 0u);
}
