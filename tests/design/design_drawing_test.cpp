/*
 * Draws frames, polygons and a world view into a small bitmap and compares the pixels as text,
 * with x for black and a dot for white. The fixture puts the design drawing layer into the global
 * DesignDrawing table on top of the base fixture's set-up, and restores the old table before the
 * base fixture is taken down. The tests run once with 8-bit indexed and once with 32-bit pixels.
 */
#include "design/design_drawing.h"

#include "design/ortho_view.h"
#include "tests/app/drawing_fixture.h"

namespace {

class DesignDrawingTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // Copied before the installation overwrites the table.
        previous = DesignDrawing;
        InstallDesignDrawingLayer();
    }
    void TearDown() override {
        DesignDrawing = previous;
        DrawingTest::TearDown();
    }
    DesignDrawingTable previous{};
};

TEST_P(DesignDrawingTest, InvertingFrameTouchesEachPixelOnce) {
    drawing::SetForeColor(COLOUR_BLACK);
    // This mode inverts what is under a black pen, so a corner drawn twice would turn white again
    // and show as a gap.
    drawing::SetPenMode(PEN_NOT_XOR);
    // Right and bottom are excluded: columns 2 to 7 and rows 2 to 5.
    drawing::FrameRect({2, 2, 8, 6});
    EXPECT_EQ(Picture(10, 7),
              "..........\n"
              "..........\n"
              "..xxxxxx..\n"
              "..x....x..\n"
              "..x....x..\n"
              "..xxxxxx..\n"
              "..........\n");
    // Inverting the same pixels once more must bring back plain white.
    drawing::FrameRect({2, 2, 8, 6});
    std::string white;
    for (int y = 0; y < 7; ++y) white += "..........\n";
    EXPECT_EQ(Picture(10, 7), white);
    drawing::SetPenMode(PEN_COPY);
}

TEST_P(DesignDrawingTest, PolygonsFillAndFrameThroughTheRenderersPath) {
    const Point square[4] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
    drawing::SetFillPattern(PATTERN_SOLID);
    // The corner points themselves are painted: 1 to 6 across and 1 to 5 down give 6 by 5 pixels.
    drawing::FillPolygon(square, 4, COLOUR_BLACK, COLOUR_BLACK, POLY_FILL_FRAME);
    EXPECT_EQ(Picture(8, 7),
              "........\n"
              ".xxxxxx.\n"
              ".xxxxxx.\n"
              ".xxxxxx.\n"
              ".xxxxxx.\n"
              ".xxxxxx.\n"
              "........\n");
    Clear();
    // The frame alone, in the frame colour.
    drawing::FillPolygon(square, 4, COLOUR_WHITE, COLOUR_BLACK, POLY_FRAME);
    EXPECT_EQ(Picture(8, 7),
              "........\n"
              ".xxxxxx.\n"
              ".x....x.\n"
              ".x....x.\n"
              ".x....x.\n"
              ".xxxxxx.\n"
              "........\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, DesignDrawingTest, testing::Values(gdi::PixelFormat::Indexed8, gdi::PixelFormat::Bgrx32),
                         DrawingFormatName);

}  // namespace

#include "design/world_view.h"

namespace {

// The world view's background and, past the world's right and bottom limits,
// the checkered strip with the limit line.
TEST_P(DesignDrawingTest, WorldViewGreysTheStripBeyondTheWorldLimit) {
    O_WorldView* view = new O_WorldView;
    view->Init(0);
    view->visible = {0, 0, W, H};
    // Starts from black, so a white pixel inside the limits proves that the background was
    // painted.
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    // Origin so that the world ends 18 pixels across and 12 down.
    view->SetOrigin((32767 - 18) * FIXED_ONE, -(32767 - 12) * FIXED_ONE);
    view->Draw(-2, 0, 0);
    EXPECT_EQ(view->extent.right, 18);
    EXPECT_EQ(view->extent.bottom, 12);
    const std::string picture = Picture(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Each text row is W characters and a line break, hence W + 1.
            const char c = picture[size_t(y * (W + 1) + x)];
            // The limit lines stop short of their end point, as lines do.
            if ((x == 18 && y < 12) || (y == 12 && x < 18)) {
                EXPECT_EQ(c, 'x') << x << "," << y;
            } else if (x < 18 && y < 12) {
                EXPECT_EQ(c, '.') << x << "," << y;
            }
        }
    // The strip is half black, half white.
    int black = 0, strip = 0;
    // Starts below the limit line in row 12. The part counted is 18 columns wide, an even number,
    // so a checkered row has 9 black pixels.
    for (int y = 13; y < H; ++y)
        for (int x = 0; x < 18; ++x, ++strip) black += picture[size_t(y * (W + 1) + x)] == 'x';
    EXPECT_EQ(black * 2, strip);
    view->Destroy();
}

}  // namespace
