// Alerts, questions, the save-changes and discard questions and the text
// prompt, answered by injected keys and clicks while their modal wait runs.
#include "app/alerts.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/framework_fixture.h"

namespace {

// The buffer starts zeroed, so a failed call, such as one on a null window handle, yields an empty
// string and not garbage.
std::string GetClassNameOf(HWND h) {
    char name[64] = {};
    GetClassName(h, name, sizeof name);
    return name;
}

// Answer queues the steps before a test opens its dialog, because the opening call does not return
// until the dialog ends. During the wait the script records the dialog in seen and then runs one
// step, so the checks after the call work on those records and not on a dialog that is already
// closed.
class AlertsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        frame = NewFrame();
        SetCurrentDocument(frame);
        // Starts from a copy of the current table so that only showAlert changes and the other
        // services stay as they were. The table that was replaced is kept for TearDown.
        RasterServiceTable r = RasterServices;
        r.showAlert = ShowAlertBox;
        rasterBefore = InstallRasterServices(r);
    }
    void TearDown() override {
        InstallRasterServices(rasterBefore);
        // The script lambda captures this fixture, so it has to be gone before the fixture is.
        driver::SetScript(nullptr);
        FrameworkTest::TearDown();
    }
    // Runs the steps one per wait of the modal loop; each sees the dialog.
    void Answer(std::vector<std::function<void(O_DialogPane*)>> steps) {
        // The steps move into a member because Answer returns before any of them runs. A second
        // Answer starts again at step 0 but leaves seen alone, so a test that counts records over
        // several runs clears it itself.
        script = std::move(steps);
        next = 0;
        driver::SetScript([this] {
            if (next >= script.size()) return false;
            O_DialogPane* dialog = FrontDialog();
            // Recorded before the step runs, since the step may close the dialog. With no dialog
            // in front nothing is recorded and the step gets null, so the size of seen counts the
            // waits that had a dialog.
            if (dialog) seen.push_back(Seen(dialog));
            // The index moves on before the step's body runs, so a step that led to another wait
            // would continue with the following step and not repeat itself.
            script[next++](dialog);
            return true;
        });
    }
    // Null unless the active window has the windoid class, maps to an O_Window and has a dialog
    // pane at its origin. Tests also use the null to check that a dialog has closed.
    static O_DialogPane* FrontDialog() {
        HWND active = GetActiveWindow();
        if (GetClassNameOf(active) != WINDOW_CLASS_WINDOID) return nullptr;
        O_Window* w = WindowOf(active);
        return w ? dynamic_cast<O_DialogPane*>(w->PaneAt(Point{0, 0})) : nullptr;
    }
    struct Shown {
        std::string caption;
        RECT client;
        // Parallel to ids: the same index is the same button, in the order of the dialog's control
        // list.
        std::vector<std::string> buttons;
        std::vector<int> ids;
        HWND focus;
    };
    static Shown Seen(O_DialogPane* d) {
        Shown s{};
        char text[256];
        GetWindowText(d->OwnerWindow()->Handle(), text, sizeof text);
        s.caption = text;
        GetClientRect(d->OwnerWindow()->Handle(), &s.client);
        // Controls that are not buttons fail the cast and are skipped, so they do not shift the
        // indexes.
        for (int32_t i = 0; i < d->Controls()->Count(); ++i)
            if (O_Button* b = dynamic_cast<O_Button*>(d->Controls()->ControlAt(i))) {
                b->GetTitle(text);
                s.buttons.push_back(text);
                s.ids.push_back(GetDlgCtrlID(b->Window()));
            }
        s.focus = GetFocus();
        return s;
    }
    static void Key(int vk) { driver::Key(vk); }
    // Clicks the button with the title.
    static void ClickButton(O_DialogPane* d, const char* title) {
        for (int32_t i = 0; i < d->Controls()->Count(); ++i)
            if (O_Button* b = dynamic_cast<O_Button*>(d->Controls()->ControlAt(i))) {
                char t[64];
                b->GetTitle(t);
                // The whole title has to match, including the ampersand of a mnemonic: "&Yes"
                // finds the button, "Yes" does not.
                if (std::strcmp(t, title) != 0) continue;
                RECT r;
                GetWindowRect(b->Window(), &r);
                // A mouse click at the centre of the button's screen rectangle, so the press takes
                // the input path and not a direct call.
                driver::Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                return;
            }
        ADD_FAILURE() << "no button " << title;
    }

    TestFrame* frame = nullptr;
    RasterServiceTable rasterBefore{};
    std::vector<std::function<void(O_DialogPane*)>> script;
    size_t next = 0;
    std::vector<Shown> seen;
};

// The expected top is a third of the screen height (480 / 3 = 160, 60 / 3 = 20) and the bottom is
// top plus height, whatever the number of lines. The 400 wide case has lines of 400 - 69 - 25 =
// 306, so a text of 2000 needs 7. A text width of 0 lifts the width limit, which is why 900 on a
// 640 screen runs from -130 to 770.
TEST(FitAlertRectTest, WidthsLinesAndPlaceFollowTheScreen) {
    const struct {
        int screenW, screenH;
        int16_t wanted, height, textWidth;
        int16_t lines;
        Rect rect;
    } cases[] = {
        // One word: measured as 250, line width (319 - 69) - 25 = 225 gives two lines.
        {640, 480, 319, 110, 250, 2, {161, 160, 480, 270}},
        {640, 480, 900, 110, 2000, 7, {120, 160, 520, 270}},  // at most 400 wide
        {540, 480, 900, 110, 250, 1, {90, 160, 450, 270}},    // two thirds of 540
        {640, 480, 310, 105, 0, 1, {165, 160, 475, 265}},     // fixed dialogs: not limited
        {640, 480, 900, 105, 0, 1, {-130, 160, 770, 265}},
        // A screen too narrow for a line: still ends, one line per pixel.
        {90, 60, 319, 110, 5, 5, {15, 20, 75, 130}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(driver::Start(c.screenW, c.screenH));
        Rect r;
        EXPECT_EQ(FitAlertRect(&r, c.wanted, c.height, c.textWidth), c.lines) << c.screenW << " " << c.textWidth;
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

TEST(FitAlertRectTest, AnEmptyScreenEnds) {
    ASSERT_TRUE(driver::Start(1, 1));
    Rect r;
    // The count itself is left open; the point is that the call returns at all when no line width
    // is left.
    EXPECT_GT(FitAlertRect(&r, 319, 110, 250), 0);
}

TEST_F(AlertsTest, AnAlertShowsOKAndEndsOnEnter) {
    frame->SetSubtitle("Plan.z3");
    Answer({[](O_DialogPane*) { Key(VK_RETURN); }});
    ShowAlert("Hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Plan.z3");
    EXPECT_EQ(seen[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(seen[0].ids, std::vector<int>{1});
    // Text width 250: two lines, content 101 + 26 high, 319 wide.
    EXPECT_EQ(seen[0].client.right, 319);
    EXPECT_EQ(seen[0].client.bottom, 127);
    EXPECT_EQ(FrontDialog(), nullptr);  // closed
}

TEST_F(AlertsTest, AnAlertWithoutADocumentUsesTheMessageBox) {
    SetCurrentDocument(nullptr);
    std::vector<std::string> boxes;
    driver::AnswerMessageBoxes([&](const char* text, const char*, UINT type) {
        boxes.push_back(text);
        // Only the icon bit is compared, so the button bits of the type may vary.
        EXPECT_EQ(type & MB_ICONASTERISK, MB_ICONASTERISK);
        return IDOK;
    });
    ShowAlertBox("Before the frame");
    // The handler refers to the local boxes, so it is removed before that goes out of scope.
    driver::AnswerMessageBoxes(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"Before the frame"});
}

// The first title passed is the right button and the second the left. Left gives 1 and right 0
// unless the results are swapped, and the default flag only picks the button Enter presses. With
// both flags Enter presses the right button, whose 0 becomes 1.
TEST_F(AlertsTest, QuestionButtonsResultsAndDefaults) {
    const struct {
        int16_t flags;
        bool clickLeft;   // else Enter
        int16_t answer;
    } cases[] = {
        {0, false, 1},                       // Enter: the left button
        {QUESTION_RIGHT_DEFAULT, false, 0},  // Enter: the right ("Cancel")
        {QUESTION_SWAP_RESULTS, true, 0},
        {QUESTION_SWAP_RESULTS | QUESTION_RIGHT_DEFAULT, false, 1},
        {0, true, 1},
    };
    for (const auto& c : cases) {
        seen.clear();
        if (c.clickLeft) Answer({[](O_DialogPane* d) { ClickButton(d, "OK"); }});
        else Answer({[](O_DialogPane*) { Key(VK_RETURN); }});
        EXPECT_EQ(AskQuestion("Are you sure you want to delete this layer?", "Cancel", "OK", c.flags), c.answer)
            << c.flags;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
        EXPECT_EQ(seen[0].ids, (std::vector<int>{1, 2}));
    }
}

// Both buttons share id 5011, so the id cannot tell them apart; the 0 has to come from which
// button was pressed.
TEST_F(AlertsTest, AQuestionTitleOutsideTheStandardOnesGetsTheDefaultId) {
    Answer({[](O_DialogPane* d) { ClickButton(d, "Forget"); }});
    EXPECT_EQ(AskQuestion("Where is the file?", "Forget", "Locate", 0), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ids, (std::vector<int>{5011, 5011}));
}

// '+' presses the default button; with Shift (0x4) or Alt (0x12) held
// neither '+' nor Enter does anything.
TEST_F(AlertsTest, PlusPressesTheDefaultButtonButNotWithShiftOrAlt) {
    // KeyDown is called directly so that the modifier flags can be passed in. It returns 0 whether
    // or not the key presses the button, so the proof is the second record in seen: had the first
    // step ended the dialog, there would be only one.
    Answer({[](O_DialogPane* d) {
                EXPECT_EQ(d->KeyDown(COMMIT_KEY, 0x04), 0);
                EXPECT_EQ(d->KeyDown(13, 0x04), 0);
                EXPECT_EQ(d->KeyDown(COMMIT_KEY, 0x12), 0);
            },
            [](O_DialogPane* d) { EXPECT_EQ(d->KeyDown(COMMIT_KEY, 0), 0); }});
    EXPECT_EQ(AskQuestion("Apply changes to Lighting Model?", "Cancel", "Apply", 0), 1);
    EXPECT_EQ(seen.size(), 2u);  // the first step did not end it
}

TEST_F(AlertsTest, EscapeDoesNothingInAnAlert) {
    // The Enter step can see a dialog only if Escape left it open, hence the two records expected
    // below.
    Answer({[](O_DialogPane*) { Key(VK_ESCAPE); }, [](O_DialogPane*) { Key(VK_RETURN); }});
    ShowAlert("Nothing to cancel");
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(AlertsTest, SaveChangesAnswersYesNoOrCancel) {
    const struct {
        const char* button;
        int16_t answer;
    } cases[] = {{"&Yes", 1}, {"&No", 2}, {"Cancel", 3}};
    for (const auto& c : cases) {
        seen.clear();
        Answer({[&](O_DialogPane* d) { ClickButton(d, c.button); }});
        O_SaveChangesDialog* dialog = new O_SaveChangesDialog;
        EXPECT_EQ(dialog->Run("Plan.z3"), c.answer) << c.button;
        ASSERT_EQ(seen.size(), 1u);
        // The ids are the platform's IDYES, IDNO and IDCANCEL, while the answers are the dialog's
        // own 1, 2 and 3.
        EXPECT_EQ(seen[0].ids, (std::vector<int>{6, 7, 2}));
        EXPECT_EQ(seen[0].client.right, 310);
        EXPECT_EQ(seen[0].client.bottom, 105);
    }
    // Enter: Yes is the default.
    Answer({[](O_DialogPane*) { Key(VK_RETURN); }});
    EXPECT_EQ(AskSaveChanges("Plan.z3"), 1);
}

TEST_F(AlertsTest, DiscardChangesAnswersYesOrNo) {
    Answer({[](O_DialogPane* d) { ClickButton(d, "&No"); }});
    EXPECT_EQ(AskDiscardChanges("Plan.z3"), 0);
    Answer({[](O_DialogPane*) { Key(VK_RETURN); }});
    EXPECT_EQ(AskDiscardChanges("Plan.z3"), 1);
    // The last record belongs to the second question, as seen is not cleared between the two.
    EXPECT_EQ(seen.back().client.right, 320);
}

TEST_F(AlertsTest, TheInputDialogCopiesTheTextOnlyOnOK) {
    char text[256] = "Layer 1";
    Answer({[](O_DialogPane*) {
                // Typed keys go to the focused window, so the edit field must have the focus
                // without a click first.
                EXPECT_EQ(GetClassNameOf(GetFocus()), "EDIT");
                driver::Type("Roof");
            },
            [](O_DialogPane* d) { ClickButton(d, "Cancel"); }});
    O_InputDialog* dialog = new O_InputDialog;
    EXPECT_EQ(dialog->Run("Layer", "Name:", text, INPUT_WIDE), 0);
    EXPECT_STREQ(text, "Layer 1");
    EXPECT_EQ(seen[0].caption, "Layer");

    Answer({[](O_DialogPane*) { driver::Type("Roof"); }, [](O_DialogPane*) { Key(VK_RETURN); }});
    dialog = new O_InputDialog;
    EXPECT_EQ(dialog->Run("Layer", "Name:", text, INPUT_WIDE), 1);
    EXPECT_STREQ(text, "Roof");  // the whole text was selected and replaced

    // The caller's capacity bounds the copy.
    char small[4] = "7";
    Answer({[](O_DialogPane*) { driver::Type("12345"); }, [](O_DialogPane*) { Key(VK_RETURN); }});
    dialog = new O_InputDialog;
    // A capacity of 4 leaves room for three characters and the terminator, so "12345" arrives as
    // "123".
    EXPECT_EQ(dialog->Run("Size", "Width:", small, INPUT_NARROW, sizeof small), 1);
    EXPECT_STREQ(small, "123");
}

}  // namespace
