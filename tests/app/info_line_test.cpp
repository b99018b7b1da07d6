// The info line: its window and pane, the stored text and what a change
// repaints, the free-memory gauge and the pane's own hints, on pixels of
// the headless screen (whose free memory is a fixed 16 MiB).
#include "app/info_line.h"

#include "app/progress.h"
#include "framework_fixture.h"

namespace {

constexpr int32_t HEADLESS_FREE = 16 << 20;

class InfoLineTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        savedStartup = StartupFreeMemory;
        savedGauge = RefreshMemoryGauge;
        StartupFreeMemory = HEADLESS_FREE;  // the gauge at 99
        InstallInfoLineServices();
        frame = NewFrame();
        SetCurrentDocument(frame);
        ASSERT_TRUE(frame->InfoBar());
        bar = InfoBarOf(frame->InfoBar());
        ASSERT_TRUE(bar);
        record = InfoBarRecord{frame->InfoBar(), bar};
    }
    void TearDown() override {
        StartupFreeMemory = savedStartup;
        RefreshMemoryGauge = savedGauge;
        FrameworkTest::TearDown();
    }
    int16_t W() const { return int16_t(bar->visible.right - bar->visible.left); }
    int16_t H() const { return int16_t(bar->visible.bottom - bar->visible.top); }
    COLORREF At(int x, int y) {
        POINT p{int16_t(x), int16_t(y)};
        ClientToScreen(bar->Handle(), &p);
        return driver::Pixel(p.x, p.y) & 0xFFFFFF;
    }
    // The percentage for a start-up free memory.
    int16_t GaugeFor(int32_t startup) {
        StartupFreeMemory = startup;
        O_InfoBar::RefreshGauge(&record);
        return bar->Percentage();
    }
    TestFrame* frame = nullptr;
    O_InfoBar* bar = nullptr;
    InfoBarRecord record = {};
    int32_t savedStartup = 0;
    void (*savedGauge)() = nullptr;
};

constexpr COLORREF RAISED_FACE = RGB(0xC0, 0xC0, 0xC0);
constexpr COLORREF PRESSED_FACE = RGB(0xB0, 0xB0, 0xB0);
constexpr COLORREF RED = RGB(0xFF, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 0xFF);

TEST_F(InfoLineTest, TheFrameMakesAPlainPopUpTwentyPixelsHighWithAnEmptyText) {
    EXPECT_EQ(IsInfoBarEnabled(), 1);
    EXPECT_EQ(H(), INFO_LINE_HEIGHT);
    EXPECT_STREQ(bar->Text(), "");
    EXPECT_EQ(bar->Percentage(), 99);  // never quite 100: the divisor has + 1
    EXPECT_EQ(frame->InfoBar()->PaneCount(), 1);
}

TEST_F(InfoLineTest, TheSameTextTwiceCopiesAndDrawsNothingTheSecondTime) {
    SetInfoText("Draws a wall.");
    EXPECT_STREQ(bar->Text(), "Draws a wall.");
    EXPECT_EQ(bar->textChanged, 0);  // drawn
    bar->StoreText("Draws a wall.");
    EXPECT_EQ(bar->textChanged, 0);
    bar->StoreText("Draws a wall");
    EXPECT_EQ(bar->textChanged, 1);
    // Without a current document, or for a null text, nothing changes.
    SetInfoText(nullptr);
    SetCurrentDocument(nullptr);
    SetInfoText("Other");
    UpdateMemoryGauge();
    EXPECT_STREQ(bar->Text(), "Draws a wall");
}

// Button values are any text: the field keeps 255 characters, not more.
TEST_F(InfoLineTest, ALongTextIsCutAt255Characters) {
    std::string longText(300, 'a');
    bar->text[255] = 'z';  // what a copy without a bound would overwrite first
    SetInfoText(longText.c_str());
    EXPECT_EQ(std::string(bar->Text()), std::string(255, 'a'));
    bar->StoreText(longText.c_str());  // the same 255 characters: no change
    EXPECT_EQ(bar->textChanged, 0);
}

TEST_F(InfoLineTest, AFullDrawLeavesThePressedFaceAndAChangeRepaintsTheRaisedOne) {
    bar->Update(UPDATE_PAINT);
    EXPECT_EQ(At(2, 0), RGB(0xFF, 0xFF, 0xFF));  // the outer bevel (1, 0, w, h): its top edge
    EXPECT_EQ(At(0, 10), 0u);                     // and its frame
    EXPECT_EQ(At(6, 8), PRESSED_FACE);
    EXPECT_EQ(At(W() - 50, 8), PRESSED_FACE);    // the gauge box
    SetInfoText("x");
    EXPECT_EQ(At(5, 5), RAISED_FACE);
    EXPECT_EQ(At(W() - 112, 15), RAISED_FACE);   // the field ends at w - 111
    EXPECT_EQ(At(W() - 111, 15), 0u);            // the text box's frame
}

TEST_F(InfoLineTest, TheGaugeTicksAndFrame) {
    bar->Update(UPDATE_PAINT);
    int left = W() - 105;
    EXPECT_EQ(At(left, 10), 0u);          // the frame (w - 105, 5, w - 5, h - 5)
    EXPECT_EQ(At(left + 10, 6), 0u);      // a short tick: rows 6 .. 7
    EXPECT_EQ(At(left + 10, 7), 0u);
    EXPECT_EQ(At(left + 10, 8), PRESSED_FACE);
    EXPECT_EQ(At(left + 50, 8), 0u);      // the middle one runs to 9
    EXPECT_EQ(At(left + 50, 9), PRESSED_FACE);
}

TEST_F(InfoLineTest, TheBarIsRedUpToTenPercentAndBlueAbove) {
    // Start-up figures that give 10, 11, 0 and 100 for 16 MiB free.
    struct Case {
        int32_t startup;
        int16_t percent;
        COLORREF used;
    } cases[] = {{159999900, 10, RED}, {149999900, 11, BLUE}, {2000000000, 0, RED}, {16000000, 100, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GaugeFor(c.startup), c.percent);
        bar->Update(UPDATE_PAINT);
        int l = W() - 105, r = W() - 5, y = H() - 7;
        int usedEnd = r - c.percent;  // exclusive
        if (c.percent < 100) {
            EXPECT_EQ(At(l + 1, y), c.used) << c.percent;
            EXPECT_EQ(At(usedEnd - 1, y), c.used) << c.percent;
        }
        if (c.percent > 0) EXPECT_EQ(At(r - 2, y), RAISED_FACE) << c.percent;
        if (c.percent == 100) EXPECT_EQ(At(l + 1, y), RAISED_FACE);
        if (c.percent == 0) EXPECT_EQ(At(r - 1, y), RED);  // the used part reaches r
    }
}

// More free than at start-up, or a small start-up figure, gave percentages
// beyond 100 (and beyond 16 bits), the free part then lying outside the gauge.
TEST_F(InfoLineTest, ThePercentageIsKeptWithinTheGauge) {
    EXPECT_EQ(GaugeFor(1000), 100);
    EXPECT_EQ(GaugeFor(HEADLESS_FREE / 2), 100);
    EXPECT_EQ(GaugeFor(26214400), 63);  // 16 MiB / (262144 + 1), truncated
    EXPECT_EQ(GaugeFor(34000000), 49);
}

TEST_F(InfoLineTest, ATextChangeWhileTheGaugeWaitsDrawsOnlyTheText) {
    StartupFreeMemory = 149999900;
    bar->GaugePercent();
    ASSERT_EQ(bar->gaugeChanged, 1);
    SetInfoText("only the text");
    EXPECT_EQ(bar->gaugeChanged, 1);
    EXPECT_EQ(At(W() - 5 - 20, H() - 7), RAISED_FACE);  // still the 99 % of creation
    bar->Update(UPDATE_INFO_CHANGES);
    EXPECT_EQ(bar->gaugeChanged, 0);
    EXPECT_EQ(At(W() - 105 + 1, H() - 7), BLUE);
    EXPECT_EQ(At(W() - 5 - 20, H() - 7), BLUE);  // 11 %: the used part runs to r - 11
}

TEST_F(InfoLineTest, ThePanesOwnHintNamesTheFreeMemoryOverTheGauge) {
    bar->UpdateHint(Point{int16_t(W() - 106), 10}, 0);
    EXPECT_STREQ(bar->Text(), "This displays information about an item or area pointed to by the cursor.");
    bar->UpdateHint(Point{int16_t(W() - 105), 10}, 0);
    EXPECT_STREQ(bar->Text(), "Free memory space is 16384 Kbytes.");
}

TEST_F(InfoLineTest, ProgressStepsRefreshTheGauge) {
    StartupFreeMemory = 149999900;
    RefreshMemoryGauge();
    EXPECT_EQ(bar->Percentage(), 11);
}

TEST_F(InfoLineTest, PaneHintsReachTheCurrentDocumentsInfoLine) {
    O_Pane::ShowHint("From a pane");
    EXPECT_STREQ(bar->Text(), "From a pane");
}

}  // namespace
