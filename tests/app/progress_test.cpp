// The progress window: its kinds, layout, the bar's arithmetic, the cancel
// through its button during a long loop, the pump's handling of quits and of
// the end-of-session question, and the picture layout's wait for OK.
#include "app/progress.h"

#include <algorithm>
#include <string>

#include "core/array.h"
#include "app/alerts.h"
#include "app/frame_services.h"
#include "core/services.h"
#include "raster/offscreen.h"
#include "tests/app/framework_fixture.h"

namespace {

// Drives the progress window through its public calls on a simulated desktop and checks what the
// pane, the screen and the message queue show afterwards. The usual path is to open one of three
// kinds, set lines and total, show the window, advance the count and finish. ProgressPane is the
// shared state: it holds the one open window and is null otherwise. The advance call also pumps
// messages, which is how a click reaches a running loop. The fixture supplies a frame as current
// document and the dialog services; the last test works on the service tables without it.
class ProgressTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        frame = NewFrame();
        SetCurrentDocument(frame);
        InstallDialogServices();
    }
    void TearDown() override {
        // Some tests end with their window open. It is finished first, while the frame and the
        // services are still in place.
        if (ProgressPane) ProgressFinish();
        driver::SetScript(nullptr);
        RemoveDialogServices();
        FrameworkTest::TearDown();
    }
    RECT Client() {
        RECT r{};
        GetClientRect(ProgressPane->OwnerWindow()->Handle(), &r);
        return r;
    }
    Rect ScreenBar() {
        Rect c;
        ProgressPane->OwnerWindow()->GetScreenClientRect(&c);
        // The bar is kept in client coordinates, while the driver reads pixels of the screen, so
        // the client origin is added.
        Rect b = ProgressPane->bar;
        return Rect{int16_t(c.left + b.left), int16_t(c.top + b.top), int16_t(c.left + b.right),
                    int16_t(c.top + b.bottom)};
    }
    TestFrame* frame = nullptr;
};

TEST_F(ProgressTest, OnlyOneWindowOpensAtATime) {
    // The open calls answer 0 when the window opened and -1 when one is already there; the refused
    // call leaves the first window untouched.
    EXPECT_EQ(ProgressOpenCancel(), 0);
    O_ProgressPane* first = ProgressPane;
    EXPECT_EQ(ProgressOpenStop(), -1);
    EXPECT_EQ(ProgressOpenPlain(), -1);
    EXPECT_EQ(ProgressPane, first);
    ProgressFinish();
    EXPECT_EQ(ProgressPane, nullptr);
    EXPECT_EQ(ProgressOpenPlain(), 0);
}

TEST_F(ProgressTest, WithoutAWindowEveryCallDoesNothing) {
    ProgressSetTitle("x");
    ProgressSetLine1("x");
    ProgressSetLine2("x");
    ProgressSetTotal(5);
    ProgressShow();
    ProgressSetCurrent(4);
    // 0 is the answer for going on, so an operation run without a progress window is not taken for
    // cancelled.
    EXPECT_EQ(ProgressAdvance(1), 0);
    EXPECT_EQ(ProgressCurrent(), 0);
    ProgressFinish();
}

TEST_F(ProgressTest, TheKindsButtons) {
    const struct {
        int16_t (*open)();
        const char* title;
        // The result is the button's own number. A cancel during a loop is reported as 1 whatever
        // stands here, as the loop test below shows.
        int16_t result;
    } kinds[] = {{ProgressOpenCancel, "Cancel", 3}, {ProgressOpenStop, "Stop", 1}, {ProgressOpenPlain, nullptr, 0}};
    for (const auto& k : kinds) {
        ASSERT_EQ(k.open(), 0);
        if (!k.title) {
            EXPECT_EQ(ProgressPane->button, nullptr);
        } else {
            ASSERT_NE(ProgressPane->button, nullptr);
            char t[32];
            ProgressPane->button->GetTitle(t);
            EXPECT_STREQ(t, k.title);
            EXPECT_EQ(ProgressPane->button->Result(), k.result);
            EXPECT_EQ(ProgressPane->button->Id(), 2);
            // The only button is also the default one.
            EXPECT_EQ(ProgressPane->defaultButton, ProgressPane->button);
        }
        ProgressFinish();
    }
}

TEST_F(ProgressTest, TheWindowGrowsWithItsLinesAndOneLineTakesTheFirstRow) {
    const struct {
        bool first, second;
        int height;
    } cases[] = {{false, false, 66}, {true, false, 82}, {false, true, 82}, {true, true, 98}};
    // Each line adds 16 to the base height of 66, and the bar and button move down with it: at 82
    // the bar ends at 62 and the button at 69.
    for (const auto& c : cases) {
        ASSERT_EQ(ProgressOpenCancel(), 0);
        if (c.first) ProgressSetLine1("Reading: Plan.z3");
        if (c.second) ProgressSetLine2("Layer 2");
        ProgressShow();
        RECT r = Client();
        EXPECT_EQ(r.right, 297);
        EXPECT_EQ(r.bottom, c.height);
        EXPECT_EQ(ProgressPane->bar.bottom, c.height - 20);
        Rect row;
        // With a single line, whichever it is, the text must stand in the first row at 13, with no
        // gap left for the other.
        if (c.first != c.second) {
            (c.first ? ProgressPane->line1 : ProgressPane->line2)->GetRect(&row);
            EXPECT_EQ(row.top, 13);
        }
        Rect b;
        ProgressPane->button->GetRect(&b);
        EXPECT_EQ(b.right - b.left, 61);
        EXPECT_EQ(b.bottom, c.height - 13);
        ProgressFinish();
    }
}

TEST_F(ProgressTest, TheDoneWidthFollowsTheCountTotalAndScale) {
    ASSERT_EQ(ProgressOpenCancel(), 0);
    ProgressSetTotal(200);
    ProgressShow();
    EXPECT_EQ(ProgressPane->bar.right - ProgressPane->bar.left, 197);
    EXPECT_EQ(ProgressAdvance(100), 0);
    // 100 of 200 is half of the 197 pixels.
    EXPECT_EQ(ProgressPane->DoneWidth(), 99);  // 98.5 + 0.5, truncated
    // The bar shows it: grey inside, light blue beyond.
    Rect bar = ScreenBar();
    // With 99 pixels done, 5 lies in the done part and 150 beyond it; offset 0 is the black
    // border.
    EXPECT_EQ(driver::Pixel(bar.left + 5, bar.top + 5), RGB(69, 69, 69));
    EXPECT_EQ(driver::Pixel(bar.left + 150, bar.top + 5), RGB(204, 204, 255));
    EXPECT_EQ(driver::Pixel(bar.left, bar.top + 5), RGB(0, 0, 0));
    // A count past the total is limited to the bar: 250 of 200 gives 197, not 246.
    ProgressSetCurrent(250);
    EXPECT_EQ(ProgressAdvance(0), 0);
    EXPECT_EQ(ProgressPane->DoneWidth(), 197);
    ProgressFinish();

    // No total: the count is set, the bar full.
    ASSERT_EQ(ProgressOpenPlain(), 0);
    ProgressSetTotal(-1);
    ProgressShow();
    // Two advances by 5 leave the count at 5 and not 10, because without a total each advance
    // replaces the count.
    ProgressAdvance(5);
    ProgressAdvance(5);
    EXPECT_EQ(ProgressCurrent(), 5);
    EXPECT_EQ(ProgressPane->DoneWidth(), ProgressPane->bar.right - ProgressPane->bar.left);
    ProgressFinish();

    // Total 0: the first advance fills the bar.
    ASSERT_EQ(ProgressOpenPlain(), 0);
    ProgressSetTotal(0);
    ProgressShow();
    ProgressAdvance(1);
    EXPECT_EQ(ProgressPane->DoneWidth(), 271);  // the whole bar of a window without a button
}

// A long loop is cancelled by a click on the button: from then on every
// advance answers 1 and the count stands still.
TEST_F(ProgressTest, ALongLoopStopsWhenTheButtonIsPressed) {
    ASSERT_EQ(ProgressOpenCancel(), 0);
    ProgressSetLine1("Reading: Plan.z3");
    ProgressSetTotal(1000);
    ProgressShow();
    int steps = 0;
    while (steps < 1000 && ProgressAdvance(1) == 0) {
        // The 40th advance has already answered 0 when the click is queued; the 41st pumps it and
        // answers 1, so the loop ends with steps still at 40.
        if (++steps == 40) {
            RECT r;
            // The driver clicks at screen positions, so the button's window rectangle is used and
            // not its place in the pane.
            GetWindowRect(ProgressPane->button->Window(), &r);
            driver::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
    }
    EXPECT_EQ(steps, 40);
    EXPECT_EQ(ProgressPane->result, 1);  // the cancel, whatever the button's result
    const int32_t count = ProgressCurrent();
    // Even a further advance by 5 must leave the count alone.
    EXPECT_EQ(ProgressAdvance(5), 1);
    EXPECT_EQ(ProgressCurrent(), count);
    // The cancel was taken by the pump: the frame never turned it into a quit.
    EXPECT_EQ(std::count(frame->events.begin(), frame->events.end(), CMD_END_MODAL), 0);
    MSG m;
    // Peeking without removing looks for a quit but leaves the queue as it is.
    EXPECT_FALSE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(ProgressTest, APumpKeepsAQuitForTheMainLoop) {
    ASSERT_EQ(ProgressOpenPlain(), 0);
    ProgressShow();
    PostQuitMessage(0);
    // The quit is waiting when the advance pumps the queue. It must neither count as a cancel nor
    // be lost: the advance answers 0, and the message can still be fetched afterwards with its
    // exit code.
    EXPECT_EQ(ProgressAdvance(1), 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 0u);
}

// Ending the session would close the document the operation works on.
TEST_F(ProgressTest, TheSessionMayNotEndWhileTheWindowIsOpen) {
    // The service is a plain function pointer, so the lambda can capture nothing and counts in a
    // static. It is set to 0 separately because a static keeps its value if the test runs again.
    static int asked;
    asked = 0;
    FrameServiceTable services = FrameServices;
    // An answer of 3 refuses the end of the session. Both queries below therefore return 0, and
    // only the count tells whether the window or the question stopped it.
    services.askSaveChanges = [](const char*) -> int16_t { ++asked; return 3; };
    FrameServiceTable before = InstallFrameServices(services);
    frame->modified = 1;
    ASSERT_EQ(ProgressOpenCancel(), 0);
    ProgressShow();
    EXPECT_EQ(SendMessage(frame->FrameWindow(), WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_EQ(asked, 0);  // not even asked
    ProgressFinish();
    EXPECT_EQ(SendMessage(frame->FrameWindow(), WM_QUERYENDSESSION, 0, 0), 0);
    EXPECT_EQ(asked, 1);
    // The table is global, so the former one goes back for the tests that follow.
    InstallFrameServices(before);
}

TEST_F(ProgressTest, TheCoreSeamReachesTheWindow) {
    ASSERT_EQ(ProgressOpenCancel(), 0);
    ProgressSetTotal(10);
    ProgressShow();
    // The core calls progress through this table of function pointers, which the fixture's SetUp
    // has filled.
    EXPECT_EQ(CoreServices.progressAdvance(3), 0);
    EXPECT_EQ(CoreServices.progressCurrent(), 3);
    ProgressFinish();
}

TEST_F(ProgressTest, AfterAPictureLayoutWithAButtonFinishWaitsForOK) {
    ASSERT_EQ(ProgressOpenCancel(), 0);
    ProgressSetLine1("Importing");
    ProgressSetLine2("Walls");
    ProgressSetTotal(10);
    ProgressShow();
    ProgressAdvance(5);
    O_Offscreen* picture = new O_Offscreen;
    ASSERT_EQ(picture->Init(Rect{0, 0, 320, 60}, -1, nullptr), 0);
    O_Array* text = NewArray(0, 1, 16);
    const std::string words = "Imported 12 walls and 3 layers.";
    // The text goes in one character at a time.
    for (char c : words) text->Append(&c);
    ProgressPane->LayoutPicture(picture, text);
    RECT r = Client();
    EXPECT_EQ(r.right, 346);  // the picture's width + 26
    // The new layout keeps the count already reached.
    EXPECT_EQ(ProgressPane->current, 5);
    std::string line;
    int waits = 0;
    // The script runs while ProgressFinish waits. Its first call reads the line, presses Return
    // and answers true; a second call would answer false and raise waits to 2, which the check
    // below would catch.
    driver::SetScript([&] {
        if (waits++) return false;
        char t[64];
        ProgressPane->line1->GetText(t);
        // The text is copied out now, since the pane is gone once ProgressFinish returns.
        line = t;
        EXPECT_EQ(ProgressPane->line2, nullptr);
        driver::Key(VK_RETURN);
        return true;
    });
    ProgressFinish();
    EXPECT_EQ(line, "Finished loading.");
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(ProgressPane, nullptr);
    // The window does not take over the picture or the text; the test releases both, and only
    // after the window that used them has closed.
    picture->Delete();
    DestroyArray(text);
}

}  // namespace

namespace {

void FakeAlert(const char*) {}

// A service a caller installed before start-up stays; removing puts back
// what was there.
TEST(DialogServicesTest, InstallingKeepsAFakeAndRemovingRestores) {
    // Works on a copy of the table, so only the alert differs from what was installed before.
    RasterServiceTable raster = RasterServices;
    raster.showAlert = FakeAlert;
    RasterServiceTable rasterBefore = InstallRasterServices(raster);
    const CoreServiceTable coreBefore = CoreServices;
    InstallDialogServices();
    EXPECT_EQ(RasterServices.showAlert, FakeAlert);
    // The fake protects only its own entry: the progress calls of the core table are still
    // replaced.
    EXPECT_NE(CoreServices.progressAdvance, coreBefore.progressAdvance);
    RemoveDialogServices();
    EXPECT_EQ(CoreServices.progressAdvance, coreBefore.progressAdvance);
    // With the fake gone, the same install call now puts in the real alert box, and removing it
    // brings back the earlier entry.
    InstallRasterServices(rasterBefore);
    InstallDialogServices();
    EXPECT_EQ(RasterServices.showAlert, ShowAlertBox);
    RemoveDialogServices();
    EXPECT_EQ(RasterServices.showAlert, rasterBefore.showAlert);
}

}  // namespace
