/*
 * Tests of the lowest drawing layer, run once for each screen format. A colour is turned into the
 * format's pixel value, wrapped in a SpanPaint and written by FillSpan under a raster operation;
 * the tests then read it back through GetPixel, ReadPixel or the bitmap's raw bytes. The fixture
 * supplies the DC and a W x H bitmap, which many tests expect to be black at the start. Tests that
 * change the clip region or select another bitmap put the old state back. The last test takes no
 * format from outside and checks the conversion of colours by itself.
 */
#include "gdi_fixture.h"
#include "platform/pixel_format.h"

#include <cstring>

namespace {

class Pixels : public ScreenTest {};

TEST_P(Pixels, PureColoursSurviveSetAndGet) {
    for (COLORREF c : PURE) {
        // SetPixel returns the colour really stored, so equality here already shows that the
        // format holds it without loss.
        EXPECT_EQ(SetPixel(dc, 4, 3, c), c);
        EXPECT_EQ(GetPixel(dc, 4, 3), c) << std::hex << c;
    }
}

TEST_P(Pixels, OutsideTheBitmapNothingHappens) {
    EXPECT_EQ(SetPixel(dc, W, 0, RGB(255, 255, 255)), 0xFFFFFFFFu);
    EXPECT_EQ(SetPixel(dc, -1, 0, RGB(255, 255, 255)), 0xFFFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 0, H), 0xFFFFFFFFu);
    // Coordinates are 16-bit: a huge x is clamped, it does not wrap onto x = 3.
    EXPECT_EQ(SetPixel(dc, 65536 + 3, 0, RGB(255, 255, 255)), 0xFFFFFFFFu);
    // 65539 cut to 16 bits would be 3, so this pixel would be white if x had wrapped.
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(0, 0, 0), 0xFFFFFFFFu);
}

// The bytes a red pixel at (3, 1) leaves in the bitmap, by format.
TEST_P(Pixels, DirectMemorySeesGdiPixelsAndBack) {
    HBITMAP h = CreateCompatibleBitmap(screen, 16, 4);
    HGDIOBJ prev = SelectObject(dc, h);
    PatBlt(dc, 0, 0, 16, 4, BLACKNESS);
    SetPixel(dc, 3, 1, RGB(255, 0, 0));
    DEVICEBITMAP d;
    ASSERT_TRUE(GetDeviceBitmap(h, &d));
    // A scan line holds its planes one after the other, so row 1 starts after the width in bytes
    // times the number of planes.
    const uint8_t* row = d.bmBits + d.bmWidthBytes * d.bmPlanes;
    switch (GetParam()) {
    case PixelFormat::Planar4:  // index 9: planes 0 and 3
        EXPECT_EQ(d.bmWidthBytes, 8);
        // Pixel 3 is bit 0x80 >> 3 = 0x10 in the first byte of a plane. The planes are 8 bytes
        // apart, and index 9, binary 1001, sets that bit in the first and last of them.
        EXPECT_EQ(row[0], 0x10);
        EXPECT_EQ(row[8], 0x00);
        EXPECT_EQ(row[16], 0x00);
        EXPECT_EQ(row[24], 0x10);
        break;
    case PixelFormat::Packed4:
        EXPECT_EQ(d.bmWidthBytes, 8);
        // Two pixels share a byte, the left one in the high half. Pixel 3 is the low half of byte
        // 1, and black pixel 2 leaves the high half 0.
        EXPECT_EQ(row[1], 0x09);
        break;
    case PixelFormat::Indexed8:
        EXPECT_EQ(d.bmWidthBytes, 16);
        EXPECT_EQ(row[3], 249);
        break;
    case PixelFormat::Rgb565:
        EXPECT_EQ(d.bmWidthBytes, 32);
        // Red is 31 << 11 = 0xF800, stored low byte first at offset 3 x 2 = 6.
        EXPECT_EQ(row[6], 0x00);
        EXPECT_EQ(row[7], 0xF8);
        break;
    case PixelFormat::Bgr24:
        EXPECT_EQ(d.bmWidthBytes, 48);
        // Offset 3 x 3 = 9, in the order blue, green, red. memcmp gets its length outright because
        // the expected bytes contain zeros.
        EXPECT_EQ(std::memcmp(row + 9, "\x00\x00\xFF", 3), 0);
        break;
    default:
        EXPECT_EQ(d.bmWidthBytes, 64);
        EXPECT_EQ(std::memcmp(row + 12, "\x00\x00\xFF\x00", 4), 0);
        break;
    }
    // Clearing the pixel's bytes directly: GDI reads black there at once.
    size_t n = size_t(d.bmWidthBytes) * d.bmPlanes;
    std::memset(const_cast<uint8_t*>(row), 0, n);
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 0, 0));
    SelectObject(dc, prev);
    DeleteObject(h);
}

// The end of a run is not painted: -5 to 3 leaves pixels 0, 1 and 2, and W - 2 to W + 40 the last
// two of the row. Rows -1 and H lie just outside the bitmap and must be accepted without effect.
TEST_P(Pixels, SpanWriterFillsHalfOpenClippedRuns) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    gdi::SpanPaint white = gdi::SolidPaint(gdi::ColorToPixel(d, RGB(255, 255, 255)));
    gdi::FillSpan(d, 2, -5, 3, white, R2_COPYPEN);
    gdi::FillSpan(d, 2, W - 2, W + 40, white, R2_COPYPEN);
    gdi::FillSpan(d, -1, 0, W, white, R2_COPYPEN);
    gdi::FillSpan(d, H, 0, W, white, R2_COPYPEN);
    for (int x = 0; x < W; ++x) {
        bool in = x < 3 || x >= W - 2;
        EXPECT_EQ(GetPixel(dc, x, 2), in ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x;
    }
    // XOR twice restores; the clip region keeps a run out.
    HRGN r = CreateRectRgn(5, 0, 8, H);
    SelectClipRgn(dc, r);
    // SelectClipRgn takes a copy, so the region can go at once while the clipping stays.
    DeleteObject(r);
    gdi::FillSpan(d, 4, 0, W, white, R2_XORPEN);
    for (int x = 0; x < W; ++x) EXPECT_EQ(At(x, 4), x >= 5 && x < 8 ? RGB(255, 255, 255) : 0u) << x;
    gdi::FillSpan(d, 4, 0, W, white, R2_XORPEN);
    for (int x = 0; x < W; ++x) EXPECT_EQ(At(x, 4), 0u) << x;
    SelectClipRgn(dc, 0);
}

// Whole bytes of sub-byte formats and runs of whole-byte ones are filled at
// once; their ends must stop exactly.
TEST_P(Pixels, SolidRunsStopAtTheirEnds) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    // With eight pixels to a byte, {8, 16} is exactly one byte, {7, 9} straddles a boundary, {5,
    // 6} is a single pixel, and {3, 17} has a part byte at each end with a whole one between.
    const int runs[][2] = {{0, 21}, {1, 20}, {3, 17}, {7, 9}, {8, 16}, {5, 6}, {9, 10}, {0, 8}, {16, 21}};
    for (const auto& r : runs) {
        for (int i = 0; i < 8; ++i) {
            COLORREF back = PURE[i], ink = PURE[(i + 3) % 8];
            // The whole row is laid afresh, so nothing of the last run can pass for part of this
            // one. Ink and back are three places apart in PURE and never the same entry.
            gdi::FillSpan(d, 1, 0, W, gdi::SolidPaint(gdi::ColorToPixel(d, back)), R2_COPYPEN);
            gdi::FillSpan(d, 1, r[0], r[1], gdi::SolidPaint(gdi::ColorToPixel(d, ink)), R2_COPYPEN);
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(GetPixel(dc, x, 1), x >= r[0] && x < r[1] ? ink : back) << r[0] << ".." << r[1] << " x " << x;
            EXPECT_EQ(GetPixel(dc, 5, 0), RGB(0, 0, 0)) << "the row above is untouched";
            EXPECT_EQ(GetPixel(dc, 5, 2), RGB(0, 0, 0)) << "the row below is untouched";
        }
    }
}

// Sub-byte formats put the middle of a run through the raster operation a
// byte at a time; every pixel must still come out as the operation of its own
// paint and destination, ends and pattern phase included. The mono bitmap
// rides along with every screen format.
TEST_P(Pixels, RasterOperationsOnRunsMatchThePixelDefinition) {
    HBITMAP mono = CreateBitmap(W, H, 1, 1, nullptr);
    const uint8_t cell[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55};
    const int rops[] = {R2_COPYPEN, R2_XORPEN, R2_NOTXORPEN, R2_MERGEPEN, R2_MASKPEN, R2_NOT, R2_MASKNOTPEN, R2_WHITE};
    const int runs[][2] = {{0, 21}, {1, 20}, {3, 17}, {7, 9}, {8, 16}, {5, 6}, {2, 3}, {16, 21}};
    for (HBITMAP target : {bitmap, mono}) {
        SelectObject(dc, target);
        gdi::DcObj* d = gdi::GetDcObj(dc);
        gdi::BitmapObj& bm = *gdi::Get<gdi::BitmapObj>(target);
        // The bits a pixel value may use: 1 for mono, 0xF at depth 4, 0xFFFF at depth 16. From
        // depth 24 up it is fixed at 0xFFFFFF, which leaves out the unused byte of 32-bit pixels
        // and avoids a shift by the full width.
        const uint32_t mask = bm.format == PixelFormat::Mono1 ? 1 : gdi::FormatInfo(bm.format).depth >= 24 ? 0xFFFFFF
                                                                : (1u << gdi::FormatInfo(bm.format).depth) - 1;
        gdi::SpanPaint solid = gdi::SolidPaint(0x5A5A5A & mask);
        gdi::SpanPaint pattern = solid;
        pattern.kind = gdi::SpanPaint::MonoPattern;
        pattern.fore = 0x3C3C3C & mask;
        pattern.back = 0xC3C3C3 & mask;
        std::memcpy(pattern.mono, cell, 8);
        // An origin off the byte grid, so the pattern's bytes never line up with those of the
        // bitmap.
        pattern.orgX = 3;
        pattern.orgY = 1;
        for (const gdi::SpanPaint* paint : {&solid, &pattern})
            for (int rop : rops)
                for (const auto& r : runs) {
                    // Rows 2 to 5, chosen by the run's start, so that different rows of the cell
                    // are used: a start of 7 gives row 5, a start of 8 row 2.
                    const int y = 2 + (r[0] & 3);
                    uint32_t before[W];
                    for (int x = 0; x < W; ++x) {
                        // A different value from pixel to pixel, so the operations that use the
                        // destination are really tried. It is read back to have what the bitmap
                        // holds.
                        gdi::WritePixel(bm, x, y, (uint32_t(x) * 0x2F1D37u + 5) & mask);
                        before[x] = gdi::ReadPixel(bm, x, y);
                    }
                    gdi::FillSpan(d, y, r[0], r[1], *paint, rop);
                    for (int x = 0; x < W; ++x) {
                        uint32_t src = paint->solid;
                        // Set bits take back, clear ones fore, counted from the origin (3, 1). At
                        // y = 2 the cell row is 1, 0x42: x = 3 reads its top bit, 0, and gets
                        // fore; x = 4 reads the next, 1, and gets back. Left of the origin the
                        // mask wraps, so x = 0 uses column 5.
                        if (paint->kind == gdi::SpanPaint::MonoPattern)
                            src = (cell[(y - 1) & 7] >> (7 - ((x - 3) & 7))) & 1 ? paint->back : paint->fore;
                        uint32_t want = x >= r[0] && x < r[1] ? gdi::ApplyRop2(rop, src, before[x], mask) : before[x];
                        ASSERT_EQ(gdi::ReadPixel(bm, x, y), want)
                            << "rop " << rop << " run " << r[0] << ".." << r[1] << " x " << x << " depth "
                            << gdi::FormatInfo(bm.format).depth << (paint == &pattern ? " pattern" : " solid");
                        // R2_NOT and R2_WHITE would set this byte if they worked on all 32 bits.
                        if (bm.format == PixelFormat::Bgrx32) {
                            ASSERT_EQ(bm.Row(y)[4 * x + 3], 0) << "the unused byte stays 0; rop " << rop << " x " << x;
                        }
                    }
                }
    }
    // The fixture's bitmap goes back first, so that the mono one is no longer selected when it is
    // deleted.
    SelectObject(dc, bitmap);
    DeleteObject(mono);
}

TEST_P(Pixels, MonoPatternsAlignToTheDcOrigin) {
    // Column stripes: 0 bits take the text colour, 1 bits the back colour.
    const uint8_t cell[16] = {0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0};
    // Rows of a bitmap made from bits are padded to 16 bits, hence two bytes for each row of eight
    // pixels, the second unused.
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, cell);
    HBRUSH brush = CreatePatternBrush(pat);
    // The brush keeps its own copy of the pattern.
    DeleteObject(pat);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    gdi::DcObj* d = gdi::GetDcObj(dc);
    gdi::SpanPaint paint;
    ASSERT_TRUE(gdi::BrushPaint(d, brush, &paint));
    gdi::FillSpan(d, 0, 0, 16, paint, R2_COPYPEN);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(GetPixel(dc, x, 0), (x & 7) < 4 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;
    SetBrushOrg(dc, 2, 0);
    // The paint is a snapshot of the DC's brush origin, so it has to be made again after
    // SetBrushOrg. With origin 2, pixel 0 falls on column (0 - 2) & 7 = 6 and is blue; pixels 2 to
    // 5 are red.
    ASSERT_TRUE(gdi::BrushPaint(d, brush, &paint));
    gdi::FillSpan(d, 1, 0, 16, paint, R2_COPYPEN);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(GetPixel(dc, x, 1), ((x - 2) & 7) < 4 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;
    // A null brush paints nothing, so there is no paint to fill with.
    EXPECT_FALSE(gdi::BrushPaint(d, GetStockObject(NULL_BRUSH), &paint));
    DeleteObject(brush);
}

TEST_P(Pixels, ColourPatternsRepeatTheirCell) {
    // A 2 x 2 cell of the screen's format, and one of 8-bit pixels.
    HBITMAP own = CreateCompatibleBitmap(screen, 2, 2);
    HBITMAP eight = CreateBitmap(2, 2, 1, 8, nullptr);
    HDC m = CreateCompatibleDC(screen);
    HGDIOBJ prev = SelectObject(m, own);
    const COLORREF cell[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    for (int i = 0; i < 4; ++i) SetPixel(m, i % 2, i / 2, cell[i]);
    SelectObject(m, eight);
    // The same colours in reverse order, so that one brush cannot pass for the other.
    for (int i = 0; i < 4; ++i) SetPixel(m, i % 2, i / 2, cell[3 - i]);
    SelectObject(m, prev);
    DeleteDC(m);
    HBRUSH a = CreatePatternBrush(own), b = CreatePatternBrush(eight);
    DeleteObject(own);
    DeleteObject(eight);
    HGDIOBJ old = SelectObject(dc, a);
    PatBlt(dc, 0, 0, 8, 4, PATCOPY);
    SelectObject(dc, b);
    PatBlt(dc, 8, 0, 8, 4, PATCOPY);
    SelectObject(dc, old);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            // Both halves start at an even x, so the cell's phase is the same in each. At (3, 1) i
            // is 2 + 1 = 3, white; at (11, 1) it is also 3, but the reversed cell gives entry 0,
            // red.
            int i = (y % 2) * 2 + x % 2;
            EXPECT_EQ(GetPixel(dc, x, y), x < 8 ? cell[i] : cell[3 - i]) << x << "," << y;
        }
    DeleteObject(a);
    DeleteObject(b);
}

TEST_P(Pixels, MonoMasksPaintInkAndOptionalPaper) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    const uint8_t glyph[2] = {0xA0, 0x40};  // rows "x.x" and ".x."
    uint32_t ink = gdi::ColorToPixel(d, RGB(255, 255, 0)), paper = gdi::ColorToPixel(d, RGB(0, 0, 255));
    // One byte per row, three columns by two rows. The final argument decides whether clear bits
    // are painted with paper or left alone.
    gdi::DrawMonoMask(d, W - 2, 0, glyph, 1, 3, 2, ink, paper, true);  // the third column is clipped
    gdi::DrawMonoMask(d, 0, 5, glyph, 1, 3, 2, ink, paper, false);
    EXPECT_EQ(GetPixel(dc, W - 2, 0), RGB(255, 255, 0));
    // Column W - 1 is the glyph's middle one: clear in 0xA0, so paper, and set in 0x40 below, so
    // ink.
    EXPECT_EQ(GetPixel(dc, W - 1, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, W - 1, 1), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 5), RGB(0, 0, 0)) << "transparent paper";
    EXPECT_EQ(GetPixel(dc, 2, 5), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 6), RGB(255, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(Formats, Pixels, testing::ValuesIn(SCREEN_FORMATS), FormatName);

// The formats are passed to the conversions directly, so one 8-bit screen serves them all. In
// 5-6-5, green 0x80 keeps six bits, 0x20, and widens to 0x80 | 0x02 = 0x82; red 0xE0 keeps five,
// 0x1C, and widens to 0xE0 | 0x07 = 0xE7. Values below the lowest kept bit, such as red 0x07 and
// green 0x03, fall to 0.
TEST(PixelFormats, NearestColoursPerFormat) {
    ASSERT_TRUE(HeadlessStart(8, 8, PixelFormat::Indexed8));
    struct Case { PixelFormat f; COLORREF in; COLORREF out; } cases[] = {
        {PixelFormat::Mono1, RGB(0x80, 0x80, 0x80), RGB(255, 255, 255)},
        {PixelFormat::Mono1, RGB(0x7F, 0x80, 0x80), RGB(0, 0, 0)},
        {PixelFormat::Packed4, RGB(0x90, 0x10, 0x10), RGB(0x80, 0, 0)},
        {PixelFormat::Planar4, RGB(0xD0, 0xD0, 0xD0), RGB(0xC0, 0xC0, 0xC0)},
        {PixelFormat::Indexed8, RGB(0xA0, 0xC8, 0xF0), RGB(0xA6, 0xCA, 0xF0)},
        // 5-6-5 keeps the high bits and widens by repeating them.
        {PixelFormat::Rgb565, RGB(0xFF, 0x80, 0x08), RGB(0xFF, 0x82, 0x08)},
        {PixelFormat::Rgb565, RGB(0xE0, 0xC0, 0x40), RGB(0xE7, 0xC3, 0x42)},
        {PixelFormat::Rgb565, RGB(0x07, 0x03, 0x07), RGB(0, 0, 0)},
        {PixelFormat::Bgr24, RGB(1, 2, 3), RGB(1, 2, 3)},
        {PixelFormat::Bgrx32, RGB(1, 2, 3), RGB(1, 2, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gdi::PixelToRgb(c.f, gdi::RgbToPixel(c.f, c.in)), c.out) << int(c.f) << " " << std::hex << c.in;
}

}  // namespace
