// Fonts by number and their cache, the private font file, the text routines
// and the cursors of the drawing layer.
#include "app/drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/program_resources.h"
#include "platform/kernel.h"
#include "tests/app/drawing_fixture.h"

namespace {

// Text is measured and drawn with the font selected at that moment, so a test calls SetTextFont
// before it uses Width.
class DrawingText : public DrawingTest {
protected:
    void SetUp() override { Start(gdi::PixelFormat::Bgrx32); }
    int16_t Width(const std::string& s) { return TextWidth(s.c_str(), 0, int16_t(s.size())); }
};

TEST_F(DrawingText, FontNumbersAskForTheirFaceWeightAndCharacterSet) {
    struct Case {
        int16_t number;
        const char* face;
        BYTE charSet;
    } cases[] = {
        {1, "MS Sans Serif", 0},   {5, "MS Sans Serif", 0},   {7, "MS Sans Serif", 0},
        {2, "ZabeSNOMonaco", 255}, {3, "Courier", 255},       {4, "ZabeSNOTimes", 255},
        {6, "Chicago", 255},       {125, "ZabeSNBtnFnt", 255}, {126, "ZabeSNVertFnt", 255},
    };
    for (const Case& c : cases) {
        // Three styles cover the bits: none set, bold with italic, and underline alone. A flag
        // that leaked into another field of the LOGFONT would show in one of them.
        for (int style : {0, FONT_BOLD | FONT_ITALIC, int(FONT_UNDERLINE)}) {
            HFONT font = CreateFontByNumber(c.number, 10, int16_t(style));
            ASSERT_NE(font, 0);
            LOGFONT lf{};
            ASSERT_GT(GetObject(font, sizeof lf, &lf), 0);
            EXPECT_STREQ(lf.lfFaceName, c.face);
            EXPECT_EQ(lf.lfCharSet, c.charSet) << c.face;
            // A negative height asks GDI for the character height without the internal leading, so
            // size 10 becomes -10.
            EXPECT_EQ(lf.lfHeight, -10);
            EXPECT_EQ(lf.lfWeight, (style & FONT_BOLD) ? 700 : 0);  // 0, not 400
            EXPECT_EQ(lf.lfItalic, (style & FONT_ITALIC) ? 1 : 0);
            EXPECT_EQ(lf.lfUnderline, (style & FONT_UNDERLINE) ? 1 : 0);
            // Fonts from CreateFontByNumber belong to the caller and are deleted here, unlike
            // those from GetFont, which the cache hands out again.
            DeleteObject(font);
        }
    }
}

TEST_F(DrawingText, FontsAreMadeOncePerNumberSizeAndStyle) {
    // Number 0 answers the stock font whatever the size and style, so the count starts from zero
    // for the three entries made below.
    EXPECT_EQ(GetFont(0, 12, 1), HFONT(GetStockObject(SYSTEM_FONT)));
    EXPECT_EQ(FontCacheCount(), 0) << "the system font does not touch the cache";
    HFONT a = GetFont(2, 10, 0);
    ASSERT_NE(a, 0);
    EXPECT_EQ(GetFont(2, 10, 0), a);
    // Changing the style or the size alone is enough for a new entry, so a, bold and larger make
    // three.
    HFONT bold = GetFont(2, 10, FONT_BOLD);
    HFONT larger = GetFont(2, 12, 0);
    EXPECT_NE(bold, a);
    EXPECT_NE(larger, a);
    EXPECT_EQ(FontCacheCount(), 3);
    EXPECT_EQ(GetFont(2, 10, 0), a) << "found again behind the last-used entry";
    EXPECT_EQ(FontCacheCount(), 3);
}

TEST_F(DrawingText, ThePrivateFontFileBesideTheProgramIsAddedAndItsFacesDraw) {
    EXPECT_EQ(IsPrivateFontLoaded(), 1);
    std::string path = PrivateFontPath();
    // Checked first because the subtractions below are unsigned and would wrap around for a path
    // shorter than the file name.
    ASSERT_GT(path.size(), std::strlen(FontFileName));
    EXPECT_EQ(path.substr(path.size() - std::strlen(FontFileName)), FontFileName);
    EXPECT_EQ(path[path.size() - std::strlen(FontFileName) - 1], '\\');
    for (int16_t number : {2, 4, 125, 126}) {
        SetTextFont(number, number >= 125 ? 16 : 10, 0);
        char face[LF_FACESIZE] = {};
        // GetTextFace tells which face the context really uses, so a substitute chosen for a font
        // that was not loaded would be noticed.
        GetTextFace(dc, sizeof face, face);
        EXPECT_STREQ(face, FontFaceOfNumber(number));
    }
}

TEST_F(DrawingText, TextIsDrawnAtThePointOrTheRectanglesTopLeft) {
    SetTextFont(1, 10, 0);
    SetBackMode(BackModeTransparent);
    // This picture is the reference for the other ways of drawing the same text. The number after
    // the string is where to start and the next how many characters, so "xHi" from 1 for 2 draws
    // "Hi" too.
    DrawTextAt("Hi", 0, 2, Point{2, 1});
    std::string atPoint = Picture(W, H);
    EXPECT_NE(atPoint.find('x'), std::string::npos);
    Clear();
    DrawTextAt("xHi", 1, 2, Rect{2, 1, 20, 12});
    EXPECT_EQ(Picture(W, H), atPoint);
    Clear();
    DrawCharAt('H', Point{2, 1});
    // The second letter starts one advance width after the first, at 2 + Width("H"), as it does
    // when the string is drawn in one call.
    DrawCharAt('i', Point{int16_t(2 + Width("H")), 1});
    EXPECT_EQ(Picture(W, H), atPoint);
    Clear();
    // The right edge is exclusive, so columns 2 and 3 may hold text. A row of the picture is W + 1
    // = 25 characters with its newline.
    DrawTextClipped("Hi", 0, 2, Rect{2, 1, 4, 12});
    std::string clipped = Picture(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x < 2 || x >= 4) EXPECT_EQ(clipped[y * (W + 1) + x], '.') << x << ", " << y;
}

TEST_F(DrawingText, TruncationEndsWithDotsAndNeverOutgrowsItsString) {
    SetTextFont(1, 10, 0);
    EXPECT_EQ(TruncateTextToWidth("Walk", Width("Walk")), "Walk") << "a text that fits is left alone";
    EXPECT_EQ(TruncateTextToWidth("Walk View", Width("Walk...")), "Walk...");
    // Longer than what it was given: the result is a string of its own.
    EXPECT_EQ(TruncateTextToWidth("ab", 0), "...");
    // An empty string has nothing to cut and gets no dots, even at width 0.
    EXPECT_EQ(TruncateTextToWidth("", 0), "");
    // At most 252 characters are kept before the first cut.
    std::string wide(254, 'W');
    // 251 letters and three dots make 254 characters, as many as went in. Measuring this very
    // string gives a limit that it meets exactly.
    std::string first = std::string(251, 'W') + "...";
    EXPECT_EQ(TruncateTextToWidth(wide, Width(first)), first);
    // Only the first 255 characters are looked at.
    std::string long300(300, 'i');
    // The width is ample here, so the count of 255 does the cutting and no dots are added.
    EXPECT_EQ(TruncateTextToWidth(long300, 30000), std::string(255, 'i'));
}

TEST_F(DrawingText, CentringShrinksEachSideByHalfTheSpare) {
    SetTextFont(1, 10, 0);
    DWORD extent = GetTextExtent(dc, "Hi", 2);
    int w = LOWORD(extent), h = HIWORD(extent);
    Rect out{};
    // The spare is 7 across and 4 down. Halved and rounded down, that takes 3 from the left and
    // right and 2 from the top and bottom: 10 + 3 = 13 and 20 + 2 = 22.
    Rect room{10, 20, int16_t(10 + w + 7), int16_t(20 + h + 4)};
    EXPECT_EQ(CentreTextInRect("Hi", room, &out), 0);
    EXPECT_EQ(out.left, 13);
    EXPECT_EQ(out.right, room.right - 3);
    EXPECT_EQ(out.right - out.left, w + 1) << "an odd spare leaves one pixel more";
    EXPECT_EQ(out.top, 22);
    EXPECT_EQ(out.bottom, room.bottom - 2);

    // One pixel too narrow for the text: the answer is -1 and the left and right edges stay those
    // of the room.
    Rect narrow{0, 0, int16_t(w - 1), int16_t(h + 2)};
    EXPECT_EQ(CentreTextInRect("Hi", narrow, &out), -1);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.right, narrow.right);
    // A room of 1 x 1 answers -2 and comes back unchanged on all four sides.
    Rect small{5, 5, 6, 6};
    EXPECT_EQ(CentreTextInRect("Hi", small, &out), -2);
    EXPECT_EQ(out.left, small.left);
    EXPECT_EQ(out.top, small.top);
    EXPECT_EQ(out.right, small.right);
    EXPECT_EQ(out.bottom, small.bottom);
}

// ---- Cursors ----------------------------------------------------------------------

class DrawingCursors : public DrawingTest {
protected:
    void SetUp() override {
        RegisterProgramResources();  // false when a fixture put a cursor of its own first
        // A clock set by hand makes the busy cursor's timing exact. It is process-wide state of
        // the headless platform, so TearDown gives the real clock back.
        Headless()->SetClock(16 * 1000);
        Start(gdi::PixelFormat::Bgrx32);
    }
    void TearDown() override {
        Stop();
        Headless()->UseRealClock();
    }
    HCURSOR Arrow() { return LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)); }
};

TEST_F(DrawingCursors, IdsChooseTheirCursorAndAnyOtherIdIsTheArrow) {
    SetCursorShape(CURSOR_IBEAM);
    EXPECT_EQ(GetCursor(), LoadCursor(0, MAKEINTRESOURCE(IDC_IBEAM)));
    SetCursorShape(CURSOR_CROSS);
    EXPECT_EQ(GetCursor(), LoadCursor(0, MAKEINTRESOURCE(IDC_CROSS)));
    SetCursorShape(CURSOR_PROGRAM_FIRST);
    // The program's own cursors come from its instance, with the cursor id as the resource number;
    // the system's come from instance 0.
    EXPECT_EQ(GetCursor(), LoadCursor(TEST_INSTANCE, MAKEINTRESOURCE(uintptr_t(CURSOR_PROGRAM_FIRST))));
    EXPECT_NE(GetCursor(), Arrow());
    SetCursorShape(12345);
    EXPECT_EQ(GetCursor(), Arrow());
}

TEST_F(DrawingCursors, BusyCursorStartsAfterThirtyTicksThenEverySeventh) {
    // Starting from the arrow gives the loop a known first shape to compare with.
    SetCursorShape(CURSOR_ARROW);
    std::vector<int> changedAt;
    std::vector<HCURSOR> shown;
    for (int tick = 0; tick <= 31 + 7 * 12; ++tick) {
        SetCursorShape(CURSOR_BUSY);
        if (GetCursor() != (shown.empty() ? Arrow() : shown.back())) {
            changedAt.push_back(tick);
            shown.push_back(GetCursor());
        }
        // The clock moves after the call, so pass n sees 16 * n milliseconds gone by. Pass 30
        // still shows the arrow and pass 31 the first busy frame.
        Headless()->StepClock(16);
    }
    ASSERT_EQ(changedAt.size(), 13u);
    // The changes fall on 31, 38, 45 and so on. The thirteenth, at 31 + 7 * 12 = 115, is the last
    // pass of the loop and shows the first frame again.
    for (size_t i = 0; i < changedAt.size(); ++i) EXPECT_EQ(changedAt[i], 31 + 7 * int(i));
    for (int i = 0; i < BUSY_FRAME_COUNT; ++i)
        EXPECT_EQ(shown[i], LoadCursor(TEST_INSTANCE, MAKEINTRESOURCE(uintptr_t(CURSOR_BUSY + i)))) << i;
    EXPECT_EQ(shown[12], shown[0]) << "after frame 139 comes 128";
}

}  // namespace
