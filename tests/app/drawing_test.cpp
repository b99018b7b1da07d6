// The drawing layer on pixels in every screen format: fill patterns and the
// dot pattern, the pen modes and marching ants, the frame and paint rules,
// and the state rules (setters without a context, pattern rebuilds).
#include "app/drawing.h"

#include <gtest/gtest.h>

#include "tests/app/drawing_fixture.h"

namespace {

// The 8 x 8 cell of a pattern as PaintRect draws it: a 0 bit fore (black).
std::string PatternPicture(const uint8_t rows[8]) {
    // Bit 7 of a row is its leftmost pixel, so 0x55 reads "x.x.x.x." and 0xAA the reverse. The
    // newline after each row matches what Picture returns.
    std::string s;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) s += (rows[y] & (0x80 >> x)) ? '.' : 'x';
        s += '\n';
    }
    return s;
}

TEST_P(DrawingTest, EachFillPatternPaintsItsCellFromTheOrigin) {
    // Entry n - 1 holds pattern n. The last has a single 0 bit: 0xFE in row 0 puts one black dot
    // at column 7.
    const uint8_t expected[6][8] = {
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55},
        {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (int16_t n = 1; n <= 6; ++n) {
        Clear();
        SetFillPattern(n);
        PaintRect({0, 0, 8, 8});
        EXPECT_EQ(Picture(8, 8), PatternPicture(expected[n - 1])) << "pattern " << n;
    }
    // Any other number paints the fore colour solid.
    Clear();
    // The dot pattern was selected last, so a 0 that was ignored would show as white with one dot
    // instead of solid black.
    SetFillPattern(0);
    PaintRect({0, 0, 8, 8});
    EXPECT_EQ(Picture(8, 8), PatternPicture(expected[0]));
}

TEST_P(DrawingTest, PaintRectFillsTopAndLeftNotRightAndBottom) {
    SetFillPattern(FILL_SOLID);
    // The rectangle is left, top, right, bottom: columns 1 to 3 and rows 1 to 2 are painted, 4 - 1
    // = 3 wide and 3 - 1 = 2 high.
    PaintRect({1, 1, 4, 3});
    EXPECT_EQ(Picture(5, 4),
              ".....\n"
              ".xxx.\n"
              ".xxx.\n"
              ".....\n");
}

TEST_P(DrawingTest, FrameRectUnderNotXorTouchesEveryPixelOnce) {
    // Not-xor with a black pen inverts what is there, so a corner drawn by two sides would come
    // out white again, and a second identical frame restores the ground.
    SetPenMode(PEN_MODE_NOT_XOR);
    FrameRect({1, 1, 5, 4});
    const char* framed =
        "......\n"
        ".xxxx.\n"
        ".x..x.\n"
        ".xxxx.\n"
        "......\n";
    EXPECT_EQ(Picture(6, 5), framed);  // corners too: inverted once, not twice
    FrameRect({1, 1, 5, 4});
    EXPECT_EQ(Picture(6, 5), "......\n......\n......\n......\n......\n");
}

TEST_P(DrawingTest, ShadowBoxFramesAndCastsItsShadow) {
    // On a black ground the cleared inside stands out: the frame takes columns 1 to 4 and rows 1
    // to 3, which leaves columns 2 and 3 of row 2 white.
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
    DrawShadowBox({1, 1, 5, 4});
    EXPECT_EQ(Picture(7, 6),
              "xxxxxxx\n"
              "xxxxxxx\n"
              "xx..xxx\n"
              "xxxxxxx\n"
              "xxxxxxx\n"
              "xxxxxxx\n");
}

TEST_P(DrawingTest, DotPatternSitsAtTheMirroredCellPositionForAnyPoint) {
    // The column is 7 less the low three bits of x, and the row the same from y: (3, 1) gives 4
    // and 6. For -3 the low bits are 5, giving 2, where a signed remainder of -3 would give 10,
    // outside the cell.
    struct Case {
        int16_t x, y;
        int column, row;
    } cases[] = {
        {0, 0, 7, 7},    // bottom right
        {7, 7, 0, 0},    {3, 1, 4, 6}, {8, 16, 7, 7},
        {-1, -1, 0, 0},  // scrolled views: negative points stay in the cell
        {-8, -3, 7, 2},  {-32768, -32767, 7, 6},
    };
    for (const Case& c : cases) {
        // The dot is moved before the pattern is selected, because moving it drops the selected
        // pattern.
        SetDotPattern(c.x, c.y);
        SetFillPattern(FILL_DOT);
        Clear();
        PaintRect({0, 0, 8, 8});
        // Eight rows of eight pixels and a newline make 72 characters, so the pixel at (4, 6) is
        // character 6 * 9 + 4 = 58.
        std::string want(72, '.');
        for (int y = 0; y < 8; ++y) want[y * 9 + 8] = '\n';
        want[c.row * 9 + c.column] = 'x';
        EXPECT_EQ(Picture(8, 8), want) << c.x << ", " << c.y;
        EXPECT_EQ(FillPatterns[FILL_SOLID - 1][0], 0x00) << "the solid pattern is untouched";
    }
}

TEST_P(DrawingTest, AntsInvertDotsOrGapsByPhaseAndErasePerPhase) {
    // LineTo leaves out its end point, so the line covers x = 0 to 15 of row 2.
    auto line = [&] {
        MoveTo(0, 2);
        LineTo(16, 2);
    };
    AntsPhase = 1;
    SetPenMode(PEN_MODE_ANTS);
    line();
    std::string phase1 = Picture(16, 5);
    // Erasing the line also leaves a white ground for the phase 0 line, so the two pictures can be
    // compared pixel by pixel.
    line();
    EXPECT_EQ(Picture(16, 5).find('x'), std::string::npos) << "drawn twice in one phase it is gone";

    AntsPhase = 0;
    SetPenMode(PEN_MODE_ANTS);
    line();
    std::string phase0 = Picture(16, 5);
    int black1 = 0;
    for (int x = 0; x < 16; ++x) {
        char a = phase1[2 * 17 + x], b = phase0[2 * 17 + x];
        EXPECT_NE(a, b) << "the phases swap dots and gaps at x = " << x;
        black1 += a == 'x';
    }
    EXPECT_EQ(black1, 8);
}

TEST_P(DrawingTest, SelectAntsPenFlipsThePhaseOnlyOnTheSolidPass) {
    AntsPhase = 0;
    SelectAntsPen(1);
    EXPECT_EQ(AntsPhase, 0);
    EXPECT_EQ(DrawState.penMode, PEN_MODE_ANTS);
    EXPECT_EQ(DrawState.pen.style, PEN_STYLE_DOTTED);
    SelectAntsPen(0);
    EXPECT_EQ(AntsPhase, 1);
    EXPECT_EQ(DrawState.penMode, PEN_MODE_ANTS_SOLID);
    EXPECT_EQ(DrawState.pen.style, PEN_STYLE_SOLID);
    // The solid pass is a plain not-xor line.
    MoveTo(0, 0);
    LineTo(4, 0);
    EXPECT_EQ(Picture(5, 1), "xxxx.\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawingTest, testing::ValuesIn(DRAWING_FORMATS), DrawingFormatName);

// ---- State rules, on one format --------------------------------------------------

class DrawingState : public DrawingTest {
protected:
    // These tests are TEST_F and have no parameter, so GetParam cannot be called and the format is
    // fixed here. Stop still runs through the inherited TearDown.
    void SetUp() override { Start(gdi::PixelFormat::Bgrx32); }
};

TEST_F(DrawingState, PenModesSelectTheirRasterOperationAndAnswerThePrevious) {
    struct Case {
        int16_t mode;
        int rop;
        int16_t style;
    } cases[] = {
        {1, R2_NOTXORPEN, PEN_STYLE_SOLID}, {2, R2_COPYPEN, PEN_STYLE_SOLID},
        {3, R2_MERGEPENNOT, PEN_STYLE_SOLID}, {4, R2_COPYPEN, PEN_STYLE_SOLID},
        {5, R2_COPYPEN, PEN_STYLE_SOLID}, {6, R2_COPYPEN, PEN_STYLE_SOLID},
        {7, R2_COPYPEN, PEN_STYLE_SOLID}, {9, R2_NOTXORPEN, PEN_STYLE_SOLID},
        {42, R2_COPYPEN, PEN_STYLE_SOLID}, {8, R2_XORPEN, PEN_STYLE_DOTTED},
    };
    // The raster operation of mode 8 goes with the phase, and R2_XORPEN is the one expected in
    // phase 0. Mode 8 comes last, after 42, which also shows that an unknown number is stored as
    // given although it draws as copy.
    AntsPhase = 0;
    int16_t previous = DrawState.penMode;
    for (const Case& c : cases) {
        EXPECT_EQ(SetPenMode(c.mode), previous);
        EXPECT_EQ(GetROP2(dc), c.rop) << "mode " << c.mode;
        EXPECT_EQ(DrawState.pen.style, c.style) << "mode " << c.mode;
        previous = c.mode;
    }
    int16_t saved = 0;
    GetPenMode(&saved);
    EXPECT_EQ(saved, 8);
    RestorePenMode(1);
    EXPECT_EQ(GetROP2(dc), R2_NOTXORPEN);
}

TEST_F(DrawingState, SettersWithoutAContextStoreNothing) {
    SetForeColor(Colour{0xFFFF, 0, 0});
    // Read back rather than written out, since the stored value carries a palette flag beside the
    // red.
    COLORREF red = DrawState.fore;
    SetPenMode(PEN_MODE_COPY);
    SetDrawDC(0);
    SetForeColor(Colour{0, 0, 0xFFFF});
    SetBackColor(Colour{0, 0xFFFF, 0});
    EXPECT_EQ(SetPenMode(PEN_MODE_NOT_XOR), PEN_MODE_COPY);
    SetBackMode(BackModeTransparent);
    EXPECT_EQ(DrawState.fore, red);
    EXPECT_EQ(DrawState.penMode, PEN_MODE_COPY);
    // The next brush still paints the colour of before.
    SetDrawDC(dc);
    // Selecting a pattern with the context back makes the brush from the stored colours. Row 0 of
    // the checker is 0xAA, whose bit for x = 1 is 0, so that pixel takes the fore colour.
    SetFillPattern(FILL_CHECKER);
    PaintRect({0, 0, 2, 1});
    EXPECT_EQ(GetPixel(dc, 1, 0) & 0xFFFFFF, RGB(255, 0, 0));  // a 0 bit of the checker
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

TEST_F(DrawingState, APatternIsMadeOnceAndTheDotPatternRebuildsOnNextUse) {
    SetFillPattern(FILL_CHECKER);
    HBITMAP made = DrawState.patternBitmap;
    SetFillPattern(FILL_CHECKER);
    EXPECT_EQ(DrawState.patternBitmap, made);
    SetFillPattern(FILL_DOT);
    // Moving the dot while its pattern is selected makes the current pattern -1, so the next
    // SetFillPattern(FILL_DOT) cannot be skipped as a repeat and builds a new bitmap.
    SetDotPattern(7, 7);  // the dot at the top left
    EXPECT_EQ(GetFillPattern(), -1);
    SetFillPattern(FILL_DOT);
    Clear();
    PaintRect({0, 0, 2, 2});
    EXPECT_EQ(Picture(2, 2), "x.\n..\n");
}

TEST_F(DrawingState, BackModeFiveIsTransparentAnyOtherOpaque) {
    SetBackMode(BackModeTransparent);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    SetBackMode(4);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    SetBackMode(0);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

TEST_F(DrawingState, ForeColourIsPaletteRelativeFromTheHighBytes) {
    // Each 16-bit component is cut to its high byte: 0x12FF gives 0x12, with no rounding up to
    // 0x13.
    SetForeColor(Colour{0x12FF, 0x3400, 0x56AB});
    EXPECT_EQ(DrawState.fore, PALETTERGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetTextColor(dc), PALETTERGB(0x12, 0x34, 0x56));
}

TEST_F(DrawingState, EraseRectPaintsWhiteWhateverTheBrush) {
    PatBlt(dc, 0, 0, 4, 4, BLACKNESS);
    SetFillPattern(FILL_CHECKER);
    EraseRect({0, 0, 3, 2});
    EXPECT_EQ(Picture(4, 3), "...x\n...x\nxxxx\n");
}

TEST_F(DrawingState, TheLowerLayersReachTheLayerThroughTheirSeams) {
    EXPECT_EQ(CurrentDrawDC(), dc);
    EXPECT_EQ(GetDrawDC(), dc);
    EXPECT_EQ(BlitDepth(), 32);
    EXPECT_EQ(DeviceCaps.depth, 32);
    EXPECT_EQ(DeviceCaps.canBitBlt, 1);
    EXPECT_EQ(DeviceCaps.paletteDevice, 0);
    EXPECT_EQ(DeviceCaps.paletteSize, 0);
}

}  // namespace
