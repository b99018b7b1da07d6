#include "raster/line_drawers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <utility>

#include "memory_bitmap.h"
#include "raster/poly_set.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

PixelSet SetPixels(const MemoryBitmap& bm) {
    PixelSet s;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x)
            if (bm.Get(x, y)) s.insert({x, y});
    return s;
}

PixelSet Span(int x0, int x1, int y) {
    PixelSet s;
    for (int x = x0; x < x1; ++x) s.insert({x, y});
    return s;
}

void Fixed8(MemoryBitmap& bm, Fixed x0, Fixed y0, Fixed x1, Fixed y1, uint32_t p) {
    RasterSurface s = bm.Surface();
    WithFormat(bm.format, [&](auto f) { DrawLineFixedOn<f()>(s, x0, y0, x1, y1, p); });
}

void Clipped(MemoryBitmap& bm, Rect clip, int x0, int y0, int x1, int y1, uint32_t p) {
    RasterSurface s = bm.Surface();
    WithFormat(bm.format, [&](auto f) {
        DrawLineClippedOn<f()>(s, clip, int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1), p);
    });
}

}  // namespace

TEST(LineDrawers, PixelSetsInEveryFormat) {
    PixelSet diagonal, vertical;
    for (int c = 0; c < 10; ++c) diagonal.insert({c, c});
    for (int y = 0; y < 10; ++y) vertical.insert({5, y});
    struct Case { int x0, y0, x1, y1; PixelSet want; } cases[] = {
        {0, 5, 10, 5, Span(0, 10, 5)},
        {10, 5, 0, 5, Span(0, 10, 5)},
        {5, 0, 5, 10, vertical},
        {5, 10, 5, 0, vertical},
        {0, 0, 10, 10, diagonal},  // |dx| = dy is x-major
        {3, 3, 3, 3, {}},
    };
    for (PixelFormat f : ALL_FORMATS)
        for (const Case& c : cases) {
            MemoryBitmap bm(f, 32, 12);
            Fixed8(bm, c.x0 << 16, c.y0 << 16, c.x1 << 16, c.y1 << 16, SolidOf(f, 0xFFFFFFFF));
            EXPECT_EQ(SetPixels(bm), c.want) << FormatName(f) << " " << c.x0 << "," << c.y0
                                             << " - " << c.x1 << "," << c.y1;
        }
}

TEST(LineDrawers, ShallowLineRowsFollowTheCentres) {
    // (0, 0) to (10, 3): slope 0.3, rows are the integer part of y at x + 0.5.
    MemoryBitmap bm(PixelFormat::Bits8, 16, 4);
    Fixed8(bm, 0, 0, 10 << 16, 3 << 16, 0x00FF0000);
    PixelSet want;
    for (int x = 0; x < 10; ++x) want.insert({x, int((x + 0.5) * 0.3)});
    EXPECT_EQ(SetPixels(bm), want);
}

TEST(LineDrawers, EveryColumnsRowIsTakenAtItsCentreInBothDirections) {
    // x-major lines with fractional ends, down to the right and down to the
    // left: each column from round of the smaller x to round of the larger
    // (excluded) holds the pixel on the row of y at that column's centre.
    // Drawn to the left, the first column is round (x0) - 1, centred half a
    // pixel left of round (x0).
    struct Case {
        double x0, y0, x1, y1;
    } cases[] = {
        {20.3, 1.2, 2.6, 8.9}, {2.6, 8.9, 20.3, 1.2}, {25.7, 0.4, 0.2, 10.1}, {0.2, 0.1, 25.7, 10.6},
        {17.5, 2.5, 3.5, 7.25}, {3.4, 2.2, 29.8, 3.3}, {29.8, 3.3, 3.4, 6.7}, {12.0, 0.0, 0.0, 5.0},
    };
    auto fx = [](double v) { return Fixed(std::lround(v * 65536)); };
    auto round = [](double v) { return int(std::floor(v + 0.5)); };
    for (const Case& c : cases) {
        MemoryBitmap bm(PixelFormat::Bits8, 32, 12);
        Fixed8(bm, fx(c.x0), fx(c.y0), fx(c.x1), fx(c.y1), 0x00FF0000);
        // After putting the upper end first, as the drawer does.
        double ax = c.x0, ay = c.y0, bx = c.x1, by = c.y1;
        if (ay > by) std::swap(ax, bx), std::swap(ay, by);
        const double slope = (by - ay) / (bx - ax);
        PixelSet want;
        std::set<int> unsure;
        for (int col = std::min(round(ax), round(bx)); col < std::max(round(ax), round(bx)); ++col) {
            double y = ay + slope * (col + 0.5 - ax);
            if (std::abs(y - std::floor(y + 0.5)) < 1e-3) unsure.insert(col);  // on a row boundary
            else want.insert({col, int(std::floor(y))});
        }
        PixelSet got = SetPixels(bm);
        for (auto it = got.begin(); it != got.end();) it = unsure.count(it->first) ? got.erase(it) : std::next(it);
        EXPECT_EQ(got, want) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

TEST(LineDrawers, ClippedToThePortWithTheQuarterPixelShrink) {
    for (PixelFormat f : ALL_FORMATS) {
        MemoryBitmap bm(f, 32, 12);
        Clipped(bm, {0, 0, 10, 10}, -5, 3, 20, 3, SolidOf(f, 0xFFFFFFFF));
        EXPECT_EQ(SetPixels(bm), Span(0, 10, 3)) << FormatName(f);
        // A line exactly on the clip's top row or left column is dropped.
        MemoryBitmap top(f, 32, 12);
        Clipped(top, {0, 0, 10, 10}, 0, 0, 9, 0, SolidOf(f, 0xFFFFFFFF));
        Clipped(top, {0, 0, 10, 10}, 0, 1, 0, 8, SolidOf(f, 0xFFFFFFFF));
        EXPECT_TRUE(SetPixels(top).empty()) << FormatName(f);
    }
}

TEST(LineDrawers, PixelValuesPerFormat) {
    // 8 bits: byte 2 of the pattern; 16 bits: the half chosen by x AND 1.
    MemoryBitmap b8(PixelFormat::Bits8, 8, 1);
    Fixed8(b8, 0, 0, 4 << 16, 0, 0x44332211);
    EXPECT_EQ(b8.Row(0, 0, 5), "####.");
    EXPECT_EQ(b8.Get(0, 0), 0x33u);
    EXPECT_EQ(b8.Get(3, 0), 0x33u);
    MemoryBitmap b16(PixelFormat::Bits16, 8, 1);
    Fixed8(b16, 0, 0, 2 << 16, 0, 0xBBBBAAAA);
    EXPECT_EQ(b16.Get(0, 0), 0xAAAAu);
    EXPECT_EQ(b16.Get(1, 0), 0xBBBBu);
    MemoryBitmap b24(PixelFormat::Bits24, 4, 1);
    Fixed8(b24, 0, 0, 4 << 16, 0, 0xEE332211);
    EXPECT_EQ(b24.Get(3, 0), 0x332211u);
    EXPECT_TRUE(b24.GuardIntact());
    // 4 bits: (B << 4) | A in bytes 2 and 3 alternate A, B, A, ... from the first
    // pixel drawn, so a line drawn the other way has the phase swapped.
    for (PixelFormat f : {PixelFormat::Packed4, PixelFormat::Planar4}) {
        uint32_t p = 0x9696A5A5;  // A = 6, B = 9
        MemoryBitmap right(f, 16, 1), left(f, 16, 1);
        Fixed8(right, 0, 0, 5 << 16, 0, p);
        Fixed8(left, 5 << 16, 0, 0, 0, p);
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(right.Get(x, 0), (x & 1) ? 9u : 6u) << FormatName(f) << x;
            EXPECT_EQ(left.Get(x, 0), ((4 - x) & 1) ? 9u : 6u) << FormatName(f) << x;
        }
    }
}

TEST(LineDrawers, PixelsOutsideTheBitmapAreDropped) {
    for (PixelFormat f : ALL_FORMATS) {
        MemoryBitmap bm(f, 16, 4);
        uint32_t p = SolidOf(f, 0xFFFFFFFF);
        Fixed8(bm, 16 << 16, 0, 16 << 16, 4 << 16, p);     // the column just right of the bitmap
        Fixed8(bm, 0, 4 << 16, 16 << 16, 4 << 16, p);      // the row just below it
        Fixed8(bm, -3 << 16, -2 << 16, 20 << 16, 1 << 16, p);
        EXPECT_TRUE(bm.GuardIntact()) << FormatName(f);
        for (int y = 1; y < 4; ++y) EXPECT_EQ(bm.Get(0, y), 0u) << FormatName(f);
        EXPECT_FALSE(SetPixels(bm).empty());
    }
}

TEST(LineDrawers, InWindowClipsToTheWindowOnly) {
    O_PolySet* w = O_PolySet::InitRect({2, 2, 12, 12});
    ASSERT_NE(w, nullptr);
    MemoryBitmap bm(PixelFormat::Bits8, 16, 16);
    RasterSurface s = bm.Surface();
    DrawLineInWindowOn<PixelFormat::Bits8>(s, 0, 5, 15, 5, 0x00FF0000, w);
    // The window spans 2.25 to 11.75: columns round (2.25) = 2 to round (11.75) - 1 = 11.
    EXPECT_EQ(SetPixels(bm), Span(2, 12, 5));
    O_PolySet::Delete(w);
}
