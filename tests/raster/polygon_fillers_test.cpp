/*
 * Draws small polygons into memory bitmaps and compares the pixels read back with pictures worked
 * out by hand. Each request is a Fill record that goes through one of two helpers: Flat clips to a
 * rectangle, while InWindow also takes a polygon window. Both hand back the filler's own result,
 * so a test can check the number and the pixels separately. Several tests draw more than one
 * request into the same bitmap, and a later check there sees the sum of the calls before it.
 */
#include "raster/polygon_fillers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_bitmap.h"
#include "raster/poly_set.h"

namespace {

// One fill request. The tests brace-initialise it by position, points first and flags second, so
// the member order is part of how it is used. The default clip equals the 32 by 16 bitmap that
// most tests draw into; a test with another bitmap size or a special clip sets the member
// afterwards.
struct Fill {
    std::vector<Point> points;
    uint16_t flags = FILL_POLYGON;
    int16_t door = 0;
    Rect clip = {0, 0, 32, 16};
};

int16_t Flat(MemoryBitmap& bm, const Fill& f, const uint32_t* fill, const uint32_t* frame) {
    RasterSurface s = bm.Surface();
    // The format is only known at run time, but the filler takes it as a template argument.
    // WithFormat calls the lambda with an object whose type carries the format, so fmt() is a
    // constant expression and picks the matching instantiation.
    return WithFormat(bm.format, [&](auto fmt) {
        return FillPolygonOn<fmt()>(s, f.clip, f.points.data(), int(f.points.size()), fill, frame,
                                    f.flags, f.door);
    });
}

// Same request as Flat with a window added. The window goes between the frame colour and the flags
// in the filler's argument list, and the clip rectangle still applies as well.
int16_t InWindow(MemoryBitmap& bm, const Fill& f, const O_PolySet* w, const uint32_t* fill,
                 const uint32_t* frame) {
    RasterSurface s = bm.Surface();
    return WithFormat(bm.format, [&](auto fmt) {
        return FillPolygonInWindowOn<fmt()>(s, f.clip, f.points.data(), int(f.points.size()), fill,
                                            frame, w, f.flags, f.door);
    });
}

// Rows of '#' and '.' from x0 to x1, rows y0 to y1, one string per row.
std::vector<std::string> Picture(const MemoryBitmap& bm, int x0, int x1, int y0, int y1) {
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) rows.push_back(bm.Row(y, x0, x1));
    return rows;
}

// Converts the literals to std::string so that EXPECT_EQ compares the text of the rows and not the
// addresses of the literals.
std::vector<std::string> Rows(std::initializer_list<const char*> r) { return {r.begin(), r.end()}; }

}  // namespace

// The expected pictures fix the rounding rule. In the level edge case, row 5 is measured at y =
// 5.5: the left edge from (3,5) to (5,10) is at 3.2 and starts the span at column 3, the right
// edge is at 9.5 and ends it after column 9. The level edge from (3,5) to (0,5) adds no pixels; it
// only moves the left start from 0 to 3 between rows 4 and 5.
TEST(PolygonFillers, ShapesInEveryFormat) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::vector<std::string> want;  // x 0 to 11, rows 0 to 10
    } cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         Rows({"##########..", "##########..", "##########..", "##########..", "##########..",
               "##########..", "##########..", "##########..", "##########..", "##########..",
               "............"})},
        {"triangle", {{0, 0}, {10, 10}, {0, 10}},
         Rows({"#...........", "##..........", "###.........", "####........", "#####.......",
               "######......", "#######.....", "########....", "#########...", "##########..",
               "............"})},
        {"level edge on the left chain", {{0, 0}, {10, 0}, {10, 5}, {5, 10}, {3, 5}, {0, 5}},
         Rows({"##########..", "##########..", "##########..", "##########..", "##########..",
               "...#######..", "....#####...", "....####....", "....###.....", ".....#......",
               "............"})},
        {"counter-clockwise fills nothing", {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
         std::vector<std::string>(11, "............")},
    };
    for (PixelFormat f : ALL_FORMATS)
        for (const Case& c : cases) {
            MemoryBitmap bm(f, 32, 16);
            uint32_t p = SolidOf(f, 0xFFFFFFFF);
            Fill fill{c.points};
            // The result is 1 for the counter-clockwise square too, although it draws nothing, so
            // 1 does not mean that pixels were written.
            EXPECT_EQ(Flat(bm, fill, &p, nullptr), 1) << c.name;
            EXPECT_EQ(Picture(bm, 0, 12, 0, 11), c.want) << FormatName(f) << " " << c.name;
        }
}

TEST(PolygonFillers, ClipRectangleKeepsEdgePositions) {
    // The triangle cut by a clip starting at row 4 and ending at row 7 keeps its slope.
    MemoryBitmap bm(PixelFormat::Bits8, 32, 16);
    uint32_t p = 0xFFFFFFFF;
    // The apex is at y = -4, so bitmap row 0 is the triangle's own row 4. There the slanted edge
    // has reached x = 4.5 and the row covers columns 0 to 4; the clip's left side at 1 takes away
    // column 0 and leaves four pixels. Restarting the edge at the clip's top would give a much
    // shorter row.
    Fill fill{{{0, -4}, {10, 6}, {0, 6}}};
    fill.clip = {1, 0, 32, 3};
    EXPECT_EQ(Flat(bm, fill, &p, nullptr), 1);
    EXPECT_EQ(Picture(bm, 0, 12, 0, 4), Rows({".####.......", ".#####......", ".######.....",
                                              "............"}));
}

TEST(PolygonFillers, ResultsOfDegenerateRequests) {
    MemoryBitmap bm(PixelFormat::Bits8, 32, 16);
    uint32_t p = 0xFFFFFFFF;
    // With the default FILL_POLYGON flag two points are too few and the result is 0. The next
    // request differs only in its flags, which shows that the point count is judged together with
    // them.
    Fill two{{{0, 0}, {10, 5}}};
    EXPECT_EQ(Flat(bm, two, &p, &p), 0);
    two.flags = FILL_OUTLINE;
    EXPECT_EQ(Flat(bm, two, &p, &p), 1);  // outline-only with two points: tried, draws nothing
    Fill flat{{{0, 3}, {5, 3}, {9, 3}}, FILL_POLYGON | FILL_OUTLINE};
    EXPECT_EQ(Flat(bm, flat, &p, &p), 0);  // one row: nothing, not even the outline
    Fill outside{{{40, 0}, {50, 0}, {50, 10}, {40, 10}}, FILL_POLYGON | FILL_OUTLINE};
    EXPECT_EQ(Flat(bm, outside, &p, &p), 0);
    Fill touching{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    touching.clip = {10, 0, 20, 16};  // clip left = box right: rejected
    EXPECT_EQ(Flat(bm, touching, &p, &p), 0);
    touching.clip = {-10, 0, 0, 16};  // clip right = box left: not rejected, nothing to fill
    EXPECT_EQ(Flat(bm, touching, &p, &p), 1);
    // The requests above share one bitmap, so a single comparison with a fresh one shows that none
    // of them drew a pixel, whatever they returned.
    EXPECT_EQ(bm.Covered(0, 32), MemoryBitmap(PixelFormat::Bits8, 32, 16).Covered(0, 32));
}

TEST(PolygonFillers, NullColoursLeaveTheirPartOut) {
    MemoryBitmap bm(PixelFormat::Bits8, 32, 16);
    uint32_t frame = 0x02020202;
    Fill sq{{{2, 2}, {8, 2}, {8, 8}, {2, 8}}, FILL_POLYGON | FILL_OUTLINE};
    // Both flags are set here, so it is the null pointer alone that suppresses the fill, and in
    // the second half the outline.
    EXPECT_EQ(Flat(bm, sq, nullptr, &frame), 1);
    EXPECT_EQ(bm.Get(2, 2), 2u);   // outline
    EXPECT_EQ(bm.Get(4, 4), 0u);   // no fill
    MemoryBitmap b2(PixelFormat::Bits8, 32, 16);
    uint32_t fill = 0x01010101;
    EXPECT_EQ(Flat(b2, sq, &fill, nullptr), 1);
    EXPECT_EQ(b2.Get(2, 2), 1u);
    EXPECT_EQ(b2.Get(8, 5), 0u);   // the outline's right column is not drawn
}

TEST(PolygonFillers, DitherLayouts) {
    // Match values A = 1, B = 2, C = 3, D = 4; the 8-bit dither pattern is
    // B << 24 | A << 16 | C << 8 | D.
    MemoryBitmap b8(PixelFormat::Bits8, 32, 4);
    uint32_t p8 = 0x02010304;
    Fill sq{{{0, 0}, {16, 0}, {16, 2}, {0, 2}}, FILL_POLYGON | FILL_DITHERED};
    Flat(b8, sq, &p8, nullptr);
    // Row 0 shows the bytes of the pattern from the lowest to the highest: 0x02010304 gives 4, 3,
    // 1, 2. Row 1 shows the same word with its 16-bit halves exchanged, 0x03040201, which gives 1,
    // 2, 4, 3. The pattern repeats every four columns.
    const uint32_t even[] = {4, 3, 1, 2}, odd[] = {1, 2, 4, 3};
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(b8.Get(x, 0), even[x & 3]) << x;
        EXPECT_EQ(b8.Get(x, 1), odd[x & 3]) << x;
    }
    // Packed 4 bits: high half (B << 4 | A) twice, low half (C << 4 | D) twice.
    for (PixelFormat f : {PixelFormat::Packed4, PixelFormat::Planar4}) {
        MemoryBitmap b4(f, 32, 4);
        uint32_t p4 = 0x21213434;
        Flat(b4, sq, &p4, nullptr);
        for (int x = 0; x < 16; ++x) {
            // The left pixel of a pair comes from the high four bits, so 0x21 reads 2, 1 on row 0
            // and 0x34 reads 3, 4 on row 1. The planar format takes the same packed pattern and
            // must show the same pixels.
            EXPECT_EQ(b4.Get(x, 0), (x & 1) ? 1u : 2u) << FormatName(f) << x;
            EXPECT_EQ(b4.Get(x, 1), (x & 1) ? 4u : 3u) << FormatName(f) << x;
        }
    }
}

TEST(PolygonFillers, ScreenDoorInEveryFormat) {
    for (PixelFormat f : ALL_FORMATS) {
        MemoryBitmap bm(f, 32, 4);
        uint32_t p = SolidOf(f, 0xFFFFFFFF);
        Fill sq{{{1, 0}, {13, 0}, {13, 2}, {1, 2}}};
        sq.door = 1;
        Flat(bm, sq, &p, nullptr);
        bool fourBit = f == PixelFormat::Packed4 || f == PixelFormat::Planar4;
        // The square covers columns 1 to 12. The 4-bit formats draw the pixels whose x + y is odd,
        // the others those whose x + y is even, so the two patterns are exact complements inside
        // the square.
        EXPECT_EQ(bm.Row(0, 0, 14), fourBit ? ".#.#.#.#.#.#.." : "..#.#.#.#.#.#.") << FormatName(f);
        EXPECT_EQ(bm.Row(1, 0, 14), fourBit ? "..#.#.#.#.#.#." : ".#.#.#.#.#.#..") << FormatName(f);
    }
}

TEST(PolygonFillers, WideAndTallEdgesDoNotOverflow) {
    MemoryBitmap bm(PixelFormat::Bits8, 32, 16);
    uint32_t p = 0xFFFFFFFF;
    // The width of 64000 fits neither a signed 16-bit difference nor a signed 32-bit value with 16
    // fraction bits, so the filler needs wider arithmetic here.
    Fill wide{{{-32000, 0}, {32000, 0}, {32000, 4}, {-32000, 4}}};
    EXPECT_EQ(Flat(bm, wide, &p, nullptr), 1);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(bm.Row(y, 0, 32), std::string(32, '#'));
    EXPECT_EQ(bm.Row(4, 0, 32), std::string(32, '.'));
    // 64000 rows high with dx 8: the edges sit near x = 4 and 5 at the bitmap.
    MemoryBitmap tall(PixelFormat::Bits8, 32, 16);
    // The edges move 8 pixels in 64000 rows, or 1/8000 of a pixel per row. Bitmap row 0 is 32000
    // rows below the top, where the left edge has moved by 32000 / 8000 = 4, and over the 16
    // visible rows the column does not change. An error in the slope is multiplied by those 32000
    // rows.
    Fill slanted{{{0, -32000}, {1, -32000}, {9, 32000}, {8, 32000}}};
    EXPECT_EQ(Flat(tall, slanted, &p, nullptr), 1);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(tall.Row(y, 0, 8), "....#...") << y;
}

TEST(PolygonFillers, SpansStayInsideTheBitmapWhenTheClipIsLarger) {
    for (PixelFormat f : ALL_FORMATS) {
        MemoryBitmap bm(f, 16, 8);
        uint32_t p = SolidOf(f, 0xFFFFFFFF);
        Fill big{{{-5, -5}, {100, -5}, {100, 4}, {-5, 4}}};
        // The clip reaches past the 16 by 8 bitmap on all four sides, so it cannot bound the
        // spans; the filler has to limit them to the surface itself.
        big.clip = {-50, -50, 1000, 1000};
        EXPECT_EQ(Flat(bm, big, &p, nullptr), 1);
        Fill tall{{{0, 6}, {100, 6}, {100, 100}, {0, 100}}};
        tall.clip = big.clip;
        EXPECT_EQ(Flat(bm, tall, &p, nullptr), 1);
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(bm.Row(y, 0, 16), std::string(16, y < 4 || y >= 6 ? '#' : '.')) << FormatName(f) << y;
        EXPECT_TRUE(bm.GuardIntact()) << FormatName(f);
        O_PolySet* w = O_PolySet::InitRect({-40, -40, 900, 900});
        MemoryBitmap bw(f, 16, 8);
        // A frame colour is passed but FILL_OUTLINE is not set. Row 4, where the bottom edge of an
        // outline would fall, must therefore stay empty.
        EXPECT_EQ(InWindow(bw, big, w, &p, &p), 1);
        EXPECT_TRUE(bw.GuardIntact()) << FormatName(f);
        EXPECT_EQ(bw.Row(4, 0, 16), std::string(16, '.'));
        O_PolySet::Delete(w);
    }
}

TEST(PolygonFillers, DegenerateInputTerminates) {
    MemoryBitmap bm(PixelFormat::Bits8, 32, 16);
    uint32_t p = 0xFFFFFFFF;
    const std::vector<Point> inputs[] = {
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}},                                  // self-crossing
        {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}},       // repeated points
        {{5, 0}, {5, 0}, {5, 0}},                                              // one point
        {{0, 0}, {10, 5}, {0, 10}, {10, 15}, {0, 5}, {10, 0}},                 // zig-zag
        {{3, 3}, {8, 3}, {3, 3}, {8, 3}, {5, 9}},
    };
    for (const auto& pts : inputs) {
        Fill f{pts, FILL_POLYGON | FILL_OUTLINE};
        // The pixels and results of these shapes are not specified, so both are ignored. The test
        // asks only that each call returns and that the guard check still passes.
        Flat(bm, f, &p, &p);
        O_PolySet* w = O_PolySet::InitRect({0, 0, 32, 16});
        InWindow(bm, f, w, &p, &p);
        O_PolySet::Delete(w);
    }
    EXPECT_TRUE(bm.GuardIntact());
}

TEST(PolygonFillers, WindowFillerClipsToTheWindow) {
    for (PixelFormat f : ALL_FORMATS) {
        O_PolySet* w = O_PolySet::InitRect({2, 1, 12, 9});
        ASSERT_NE(w, nullptr);
        MemoryBitmap bm(f, 32, 16);
        uint32_t p = SolidOf(f, 0xFFFFFFFF);
        Fill big{{{-10, -10}, {30, -10}, {30, 30}, {-10, 30}}};
        EXPECT_EQ(InWindow(bm, big, w, &p, nullptr), 1);
        // The window's corners sit a quarter pixel inside: rows 1 to 8, columns 2 to 11.
        std::vector<std::string> want(10, "..............");
        for (int y = 1; y < 9; ++y) want[y] = "..##########..";
        EXPECT_EQ(Picture(bm, 0, 14, 0, 10), want) << FormatName(f);
        // Inside the window the window filler agrees with the flat filler.
        MemoryBitmap a(f, 32, 16), b(f, 32, 16);
        // The top vertex at y = 1 is a quarter pixel above the window's top edge at 1.25, so the
        // window does cut this triangle. The cut must not change which pixels are covered.
        Fill tri{{{3, 1}, {11, 8}, {4, 7}}};
        InWindow(a, tri, w, &p, nullptr);
        Flat(b, tri, &p, nullptr);
        EXPECT_EQ(a.Covered(0, 32), b.Covered(0, 32)) << FormatName(f);
        // A window clipping the polygon away, an empty window, fewer than three points: 1.
        Fill away{{{20, 10}, {30, 10}, {30, 15}, {20, 15}}};
        EXPECT_EQ(InWindow(bm, away, w, &p, nullptr), 1);
        // The flat filler returns 0 for two points or for a box outside its clip, so the results
        // of the two fillers do not mean the same thing.
        Fill two{{{0, 0}, {5, 5}}};
        EXPECT_EQ(InWindow(bm, two, w, &p, nullptr), 1);
        O_PolySet empty;
        empty.empty = 1;
        EXPECT_EQ(InWindow(bm, big, &empty, &p, nullptr), 1);
        O_PolySet::Delete(w);
    }
}

TEST(PolygonFillers, WindowOutlineLeavesOutEdgesOnZero) {
    // The window starts at -0.75, so edges at x = 0 and y = 0 are well inside it. Their absence
    // from the outline is thus a rule about zero and not an effect of clipping.
    O_PolySet* w = O_PolySet::InitRect({-1, -1, 20, 20});
    MemoryBitmap bm(PixelFormat::Bits8, 32, 16);
    uint32_t fill = 0x01010101, frame = 0x02020202;
    Fill sq{{{0, 2}, {10, 2}, {10, 8}, {0, 8}}, FILL_POLYGON | FILL_OUTLINE};
    EXPECT_EQ(InWindow(bm, sq, w, &fill, &frame), 1);
    for (int y = 3; y < 8; ++y) {
        EXPECT_EQ(bm.Get(0, y), 1u) << y;   // the edge on x = 0 is left out
        EXPECT_EQ(bm.Get(10, y), 2u) << y;  // the right edge lies just outside the fill
    }
    EXPECT_EQ(bm.Get(5, 2), 2u);  // the top edge is drawn
    EXPECT_EQ(bm.Get(5, 8), 2u);  // the bottom edge lands on the row below the fill
    // The same square moved to y = 0: its top edge lies on y = 0 and is left out.
    MemoryBitmap b2(PixelFormat::Bits8, 32, 16);
    Fill top{{{1, 0}, {10, 0}, {10, 6}, {1, 6}}, FILL_POLYGON | FILL_OUTLINE};
    InWindow(b2, top, w, &fill, &frame);
    EXPECT_EQ(b2.Get(5, 0), 1u);
    // The left edge at x = 1 is drawn, which shows that only the position 0 is left out and not
    // left edges in general.
    EXPECT_EQ(b2.Get(1, 3), 2u);
    O_PolySet::Delete(w);
}
