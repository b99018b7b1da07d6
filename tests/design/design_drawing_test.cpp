#include "design/design_drawing.h"

#include "design/ortho_view.h"
#include "tests/app/drawing_fixture.h"

namespace {

class DesignDrawingTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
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
    drawing::SetPenMode(PEN_NOT_XOR);
    drawing::FrameRect({2, 2, 8, 6});
    EXPECT_EQ(Picture(10, 7),
              "..........\n"
              "..........\n"
              "..xxxxxx..\n"
              "..x....x..\n"
              "..x....x..\n"
              "..xxxxxx..\n"
              "..........\n");
    drawing::FrameRect({2, 2, 8, 6});
    std::string white;
    for (int y = 0; y < 7; ++y) white += "..........\n";
    EXPECT_EQ(Picture(10, 7), white);
    drawing::SetPenMode(PEN_COPY);
}

TEST_P(DesignDrawingTest, PolygonsFillAndFrameThroughTheRenderersPath) {
    const Point square[4] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
    drawing::SetFillPattern(PATTERN_SOLID);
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
