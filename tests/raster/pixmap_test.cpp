/*
 * Checks a pixmap that keeps one palette index per byte and reaches its rows through a table of
 * pointers. The table is needed because rows are not evenly spaced: padding keeps each one within
 * a 64 KB segment. Plain tests cover layout, pixel access, locking, repeated Init and failed
 * allocation, while the screen tests convert a drawn port into palette indices at the depths of
 * the screen cases.
 */
#include "raster/pixmap.h"

#include <gtest/gtest.h>

#include "core/array.h"
#include "platform/pool.h"
#include "screen_fixture.h"

namespace {

O_Pixmap* MakePixmap(Rect r) {
    O_Pixmap* p = new O_Pixmap;
    EXPECT_EQ(p->Init(r, 8), 0);
    return p;
}

}  // namespace

TEST(Pixmap, LayoutKeepsRowsInsideSegments) {
    // Row bytes are the width rounded up to a multiple of 4, scans are 65536 / rowBytes rounded
    // down, and fill is what is left of the segment. For width 300: 218 rows take 65400 bytes and
    // leave 136, so row 218 starts at 65536 and not at 65400. The block holds one row more than
    // the height, plus the fill for each segment passed: 300 * 301 + 136.
    struct { int16_t w, h; int rowBytes, scans, fill; int64_t block; int row; int32_t offset; } cases[] = {
        {10, 3, 12, 5461, 4, 48, 2, 24},
        {256, 300, 256, 256, 0, 256 * 301, 256, 65536},
        {300, 300, 300, 218, 136, 300 * 301 + 136, 218, 65536},
        {300, 300, 300, 218, 136, 300 * 301 + 136, 217, 217 * 300},
        {1, 1, 4, 16384, 0, 8, 0, 0},
    };
    for (auto& k : cases) {
        O_Pixmap* p = MakePixmap({0, 0, k.w, k.h});
        EXPECT_EQ(p->RowBytes(), k.rowBytes);
        // The format carries the padded width, so a 10-pixel row reports 12.
        EXPECT_EQ(p->format.width, k.rowBytes);
        EXPECT_EQ(p->format.scansPerSegment, k.scans);
        EXPECT_EQ(p->format.fillBytes, k.fill);
        EXPECT_EQ(int64_t(PoolBlockSize(p->PixelBlock())), k.block) << k.w << "x" << k.h;
        EXPECT_EQ(p->RowTable()[k.row] - p->PixelBase(), k.offset) << k.w << "x" << k.h;
        for (int y = 0; y < k.h; ++y)  // every row lies whole inside one 64 KB segment of the block
            ASSERT_EQ((p->RowTable()[y] - p->PixelBase()) / 65536,
                      (p->RowTable()[y] - p->PixelBase() + k.rowBytes - 1) / 65536);
        EXPECT_EQ(p->GetDC(nullptr), HDC(0));
        EXPECT_EQ(p->DeviceDepth(), 8);
        EXPECT_EQ(p->GetKind(), KIND_PORT);
        p->Delete();
    }
}

TEST(Pixmap, PixelsArePaletteIndices) {
    O_Pixmap* p = MakePixmap({0, 0, 4, 3});
    p->SetPixel(1, 2, Colour{0x8000, 0x8000, 0x8000});
    // An index is red * 36 + green * 6 + blue with levels 0 to 5 running from bright to dark.
    // Level 3 in each channel gives 108 + 18 + 3 = 129.
    EXPECT_EQ(p->RowTable()[2][1], 129);
    p->RowTable()[0][3] = 129;
    Colour c;
    EXPECT_EQ(*p->GetPixel(&c, 3, 0), (Colour{0x8000, 0x8000, 0x8000}));
    p->RowTable()[0][0] = 250;  // a stray byte outside the palette reads black
    EXPECT_EQ(*p->GetPixel(&c, 0, 0), (Colour{0, 0, 0}));
    // Coordinates outside the pixmap are ignored.
    p->SetPixel(4, 0, Colour{0, 0, 0});
    p->SetPixel(-1, 0, Colour{0, 0, 0});
    p->SetPixel(0, 3, Colour{0, 0, 0});
    EXPECT_EQ(*p->GetPixel(&c, 0, 3), (Colour{0, 0, 0}));
    EXPECT_EQ(p->RowTable()[0][3], 129);
    p->Delete();
}

TEST(Pixmap, BracketsAreLocks) {
    O_Pixmap* p = MakePixmap({0, 0, 4, 4});
    O_Offscreen* raster = RasterPort;
    p->BeginDrawing();
    p->Lock();
    // BeginDrawing and Lock raise the same counter, and Unlock and EndDrawing lower it.
    EXPECT_EQ(p->NestingCount(), 2);
    EXPECT_EQ(RasterPort, raster);  // publishes nothing
    p->Unlock();
    p->EndDrawing();
    p->EndDrawing();  // one too many stays at 0
    EXPECT_EQ(p->NestingCount(), 0);
    p->Delete();
}

TEST(Pixmap, NegativeHeightAndReinitialisation) {
    O_Pixmap* p = new O_Pixmap;
    ASSERT_EQ(p->Init({0, 0, 8, -5}, 8), 0);
    // A negative height gives an empty row table, yet the block still has 16 bytes, as much as a
    // height of 1 would get.
    EXPECT_EQ(p->rowTable->Count(), 0);
    EXPECT_EQ(int64_t(PoolBlockSize(p->PixelBlock())), 8 * 2);
    // A second Init with more rows gets a row for each of them.
    ASSERT_EQ(p->Init({0, 0, 8, 40}, 8), 0);
    EXPECT_EQ(p->rowTable->Count(), 40);
    // Writes the last byte of every row, which relies on both the table and the block having grown
    // from the first Init.
    for (int y = 0; y < 40; ++y) p->RowTable()[y][7] = uint8_t(y);
    EXPECT_EQ(p->RowTable()[39] - p->PixelBase(), 39 * 8);
    ASSERT_EQ(p->Init({0, 0, 2, 1}, 8), 0);
    EXPECT_EQ(p->rowTable->Count(), 1);
    p->Delete();
}

TEST(Pixmap, FailedAllocationLeavesNoRows) {
    O_Pixmap* p = MakePixmap({0, 0, 16, 16});
    PoolSetBudget(64);
    // 200 x 200 needs 200 * 201 = 40200 bytes against a budget of 64. The old 16 x 16 pixels are
    // gone as well, so a failed Init leaves an empty pixmap on which reads give black and writes
    // do nothing.
    EXPECT_EQ(p->Init({0, 0, 200, 200}, 8), -1);
    PoolSetBudget(-1);
    EXPECT_EQ(p->PixelBase(), nullptr);
    EXPECT_EQ(p->rowTable->Count(), 0);
    Colour c;
    EXPECT_EQ(*p->GetPixel(&c, 0, 0), (Colour{0, 0, 0}));
    p->SetPixel(0, 0, c);
    p->Delete();
}

class PixmapScreenTest : public ScreenTest {};

TEST_P(PixmapScreenTest, InitFromPortTakesTheNearestColourPerChannel) {
    O_Offscreen* port = MakePort({0, 0, 6, 2}, -1, &WHITE);
    port->BeginDrawing();
    port->SetPixel(1, 0, BLACK);
    port->SetPixel(2, 1, Colour{0xFFFF, 0, 0});
    port->EndDrawing();
    O_Pixmap* p = new O_Pixmap;
    ASSERT_EQ(p->InitFromPort(port), 0);
    EXPECT_EQ(p->Width(), 6);
    EXPECT_EQ(p->Height(), 2);
    // The table is indexed row first, unlike SetPixel(x, y). White is level 0 throughout, so 0;
    // black is 5 * 36 + 5 * 6 + 5 = 215; pure red is 0 * 36 + 5 * 6 + 5 = 35.
    EXPECT_EQ(p->RowTable()[0][0], 0);
    EXPECT_EQ(p->RowTable()[0][1], 215);
    EXPECT_EQ(p->RowTable()[1][2], 35);
    EXPECT_EQ(port->NestingCount(), 0);
    p->Delete();
}

TEST_P(PixmapScreenTest, InitFromATrueColourPortDoesNotDither) {
    if (GetParam().depth < 24) GTEST_SKIP() << "needs colours between the palette levels";
    O_Offscreen* port = MakePort({0, 0, 4, 4});
    port->BeginDrawing();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) port->SetPixel(int16_t(x), int16_t(y), Colour{0x9000, 0x3000, 0xF800});
    port->EndDrawing();
    O_Pixmap* p = new O_Pixmap;
    ASSERT_EQ(p->InitFromPort(port), 0);
    // The colour falls between palette levels, where dithering would mix neighbouring indices.
    // Every pixel must instead get the same one, 108 + 24 + 0 = 132.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(p->RowTable()[y][x], 3 * 36 + 4 * 6 + 0);
    p->Delete();
}

// Repeats the port conversions for each screen case; the plain Pixmap tests need no screen and run
// once.
INSTANTIATE_TEST_SUITE_P(Screens, PixmapScreenTest, ::testing::ValuesIn(SCREEN_CASES), ScreenName);
