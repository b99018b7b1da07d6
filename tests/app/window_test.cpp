// O_Window: sizes and tracking, styles, close modes, showing, moving,
// panes, events and the activation hand-back of floating palettes.
#include "app/window.h"

#include "tests/app/framework_fixture.h"

namespace {

using WindowTest = FrameworkTest;

// The sizes are filled with 1 and 2 beforehand. A window that leaves the message unanswered
// returns them unchanged, which is how the dialog test recognises that case.
MINMAXINFO AskTrackingSizes(HWND h) {
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize = POINT{1, 1};
    mmi.ptMaxTrackSize = POINT{2, 2};
    SendMessage(h, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    return mmi;
}

// A minimum client size of 100 x 50 grows by the frame on both sides, and the height also by the
// caption. Windows tracks outer sizes while O_Window is given client sizes, hence the conversion.
TEST_F(WindowTest, TrackingSizesAreTheClientSizesGrownByTheFrame) {
    TestFrame* frame = NewFrame();
    O_Window* w = NewWindow(frame, Rect{10, 10, 210, 110}, WF_CAPTION | WF_SIZABLE, CLOSE_DESTROY, WindowSize{100, 50});
    ASSERT_NE(w->Handle(), 0);
    MINMAXINFO mmi = AskTrackingSizes(w->Handle());
    EXPECT_EQ(mmi.ptMinTrackSize.x, 100 + 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(mmi.ptMinTrackSize.y, 50 + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(mmi.ptMaxTrackSize.x, WINDOW_SIZE_MAX + 2 * GetSystemMetrics(SM_CXFRAME));
    // The client area is the rectangle asked for.
    Rect client;
    w->GetBounds(&client);
    EXPECT_EQ(client.right - client.left, 200);
    EXPECT_EQ(client.bottom - client.top, 100);
}

TEST_F(WindowTest, ADialogAnswersNoTrackingSizesAndHasAThreePixelWiderFrame) {
    NewFrame();
    O_Window* w = new O_Window;
    // The three sizes are the minimum, the maximum and the ideal one. The limits of 10 and 50
    // given here must not show up in the answer, which stays at the preset 1 and 2.
    w->Init(Rect{100, 100, 300, 200}, "Dialog", WindowSize{10, 10}, WindowSize{50, 50}, WindowSize{0, 0}, WF_DIALOG,
            CLOSE_DESTROY);
    MINMAXINFO mmi = AskTrackingSizes(w->Handle());
    EXPECT_EQ(mmi.ptMinTrackSize.x, 1);
    EXPECT_EQ(mmi.ptMaxTrackSize.x, 2);
    Rect r{100, 100, 300, 200};
    w->OuterRect(&r);
    int grow = GetSystemMetrics(SM_CXBORDER) + 3;
    EXPECT_EQ(r.left, 100 - grow);
    EXPECT_EQ(r.right, 300 + grow);
    EXPECT_EQ(r.bottom, 200 + grow);
    // InnerRect has to undo OuterRect exactly, so the grown rectangle is taken back to where it
    // started.
    Rect back = r;
    w->InnerRect(&back);
    EXPECT_EQ(back.left, 100);
    EXPECT_EQ(back.bottom, 200);
    w->Destroy();
}

TEST_F(WindowTest, ACaptionedDialogIsOverlappedAndGetsItsTitleBar) {
    NewFrame();
    O_Window* w = new O_Window;
    w->Init(Rect{100, 100, 300, 200}, "Dialog", WindowSize{0, 0}, WindowSize{0, 0}, WindowSize{0, 0},
            WF_DIALOG | WF_CAPTION, CLOSE_DESTROY);
    RECT outer;
    GetWindowRect(w->Handle(), &outer);
    Rect client;
    w->GetScreenClientRect(&client);
    EXPECT_EQ(client.left, 100);
    EXPECT_EQ(client.top, 100);
    // The rectangle asked for stays the client area, so the title bar and the dialog frame are
    // added above y 100.
    EXPECT_EQ(outer.top, 100 - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYDLGFRAME));
    w->Destroy();
}

// The dialog belongs to no document, yet it disables the frame's window while staying enabled
// itself. Closing it must enable the frame again, or the program could no longer be used.
TEST_F(WindowTest, ModalWindowsDisableTheRestOfTheTaskUntilClosed) {
    TestFrame* frame = NewFrame();
    O_Window* modal = NewWindow(nullptr, Rect{50, 50, 150, 100}, WF_DIALOG);
    EXPECT_FALSE(IsWindowEnabled(frame->FrameWindow()));
    EXPECT_TRUE(IsWindowEnabled(modal->Handle()));
    EXPECT_EQ(modal->Close(), 0);
    EXPECT_TRUE(IsWindowEnabled(frame->FrameWindow()));
}

// A hidden window stays in its document's list, so the count remains 1. The second window raises
// the count to 2, and destroying it brings it back to 1.
TEST_F(WindowTest, CloseModesHideDestroyOrCloseTheDocument) {
    TestFrame* frame = NewFrame();
    O_Window* hidden = NewWindow(frame, Rect{0, 0, 100, 80}, WF_CAPTION, CLOSE_HIDE);
    hidden->Show();
    ASSERT_TRUE(hidden->IsVisible());
    hidden->Close();
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(frame->Windows()->Count(), 1);

    O_Window* destroyed = NewWindow(frame, Rect{0, 0, 100, 80}, WF_CAPTION, CLOSE_DESTROY);
    // The handle is read before the close, because the object is gone afterwards and must not be
    // asked for it.
    HWND h = destroyed->Handle();
    destroyed->Show();
    destroyed->Close();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(frame->Windows()->Count(), 1);

    // Mode 0 closes the whole (unmodified) document without asking.
    O_Window* view = NewWindow(frame, Rect{0, 0, 100, 80}, WF_CAPTION, CLOSE_ASK_DOCUMENT);
    HWND frameWindow = frame->FrameWindow();
    // The close below takes the whole frame with it, so the fixture has to let go of it first. The
    // window handle is saved above for the same reason.
    Forget(frame);
    EXPECT_EQ(view->Close(), 1);
    EXPECT_FALSE(IsWindow(frameWindow));
    EXPECT_EQ(DocumentList->Count(), 0);
}

// The window shown last is the active one. Whether it is then hidden or destroyed, the activation
// must pass to the other child of the same document.
TEST_F(WindowTest, ClosingTheActiveChildActivatesTheNextOfItsDocument) {
    for (int16_t mode : {CLOSE_HIDE, CLOSE_DESTROY}) {
        TestFrame* frame = NewFrame();
        O_Window* first = NewWindow(frame, Rect{0, 0, 100, 80}, WF_CAPTION, mode);
        O_Window* second = NewWindow(frame, Rect{20, 20, 120, 100}, WF_CAPTION, mode);
        first->Show();
        second->Show();
        ASSERT_EQ(ActiveWindowOf(frame), second);
        second->Close();
        EXPECT_EQ(ActiveWindowOf(frame), first) << "close mode " << mode;
    }
}

TEST_F(WindowTest, ShowingAWindowThatCannotBecomeVisibleEnds) {
    // A frame made hidden: its children stay invisible when shown, and
    // showing must not ask the frame to bring them to the front again.
    TestFrame* frame = NewFrame(FRAME_CREATE_HIDDEN);
    O_Window* w = NewWindow(frame, Rect{0, 0, 100, 80}, WF_CAPTION);
    w->Show();
    EXPECT_FALSE(w->IsVisible());
    w->BringToFront();
    // A window whose platform window was never made.
    O_Window* none = new O_Window;
    // With no current document and no flags, Init makes no platform window and the handle stays 0.
    // The calls below have to cope with that.
    SetCurrentDocument(nullptr);
    none->Init(Rect{0, 0, 10, 10}, "None", WindowSize{0, 0}, WindowSize{0, 0}, WindowSize{0, 0}, 0, CLOSE_DESTROY);
    EXPECT_EQ(none->Handle(), 0);
    frame->AddWindow(none);
    none->Show();
    none->BringToFront();
    // Filled with values other than 0, so the check shows that the call really writes an empty
    // rectangle and does not just leave it alone.
    Rect r{1, 2, 3, 4};
    none->GetScreenClientRect(&r);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(none->IsVisible(), 0);
}

TEST_F(WindowTest, MoveToClampsToTheMinimumThenTheMaximum) {
    TestFrame* frame = NewFrame();
    O_Window* w = NewWindow(frame, Rect{0, 0, 200, 150}, WF_CAPTION | WF_SIZABLE, CLOSE_DESTROY, WindowSize{100, 60});
    Rect client;
    w->GetScreenClientRect(&client);
    // The sums are of type int, so the casts are needed for a braced Rect of 16-bit fields. The
    // size asked for, 20 x 20, is raised to the minimum of 100 x 60.
    w->MoveTo(Rect{client.left, client.top, int16_t(client.left + 20), int16_t(client.top + 20)});
    Rect after;
    w->GetBounds(&after);
    EXPECT_EQ(after.right, 100);
    EXPECT_EQ(after.bottom, 60);

    // A maximum below the minimum wins.
    O_Window* odd = new O_Window;
    odd->Init(Rect{0, 0, 200, 150}, "Odd", WindowSize{100, 60}, WindowSize{50, 40}, WindowSize{0, 0}, WF_CAPTION,
              CLOSE_DESTROY);
    frame->AddWindow(odd);
    // The 10 x 10 asked for is first raised to 100 x 60 and then cut to 50 x 40. The maximum is
    // applied last, so it decides when the two limits contradict each other.
    odd->MoveTo(Rect{0, 0, 10, 10});
    odd->GetBounds(&after);
    EXPECT_EQ(after.right, 50);
    EXPECT_EQ(after.bottom, 40);
}

// An event is offered to the panes in the order they were added until one takes it. The first pane
// only records the notice and lets it pass, so both see it, already turned into 10.
TEST_F(WindowTest, EventsGoToThePanesInOrderAndMinus129ArrivesAsTen) {
    TestFrame* frame = NewFrame();
    O_Window* w = NewWindow(frame, Rect{0, 0, 200, 150}, WF_CAPTION);
    TestPane* a = NewPane();
    TestPane* b = NewPane();
    b->takesEvents = 1;
    w->AddPane(a);
    w->AddPane(b);
    EXPECT_EQ(w->SendEvent(CMD_PANE_NOTICE, 0), 1);
    EXPECT_EQ(a->events, std::vector<int32_t>{10});
    EXPECT_EQ(b->events, std::vector<int32_t>{10});
    a->takesEvents = 1;
    w->SendEvent(MakeTag("COPY"), 0);
    EXPECT_EQ(b->events.size(), 1u);  // the first pane took it
    EXPECT_EQ(w->RemovePane(a), 0);
    // A second removal reports that the pane is not there. Once removed, the pane no longer
    // belongs to the window, so the test destroys it itself.
    EXPECT_EQ(w->RemovePane(a), ARRAY_NOT_FOUND);
    a->Destroy();
}

// The two panes meet at x 100 and together cover the window. A point outside both gives null and
// not the nearest pane.
TEST_F(WindowTest, PaneAtFindsThePaneWhoseFrameHoldsThePoint) {
    TestFrame* frame = NewFrame();
    O_Window* w = NewWindow(frame, Rect{0, 0, 200, 150}, WF_CAPTION);
    TestPane* left = NewPane();
    left->place = Rect{0, 0, 100, 150};
    TestPane* right = NewPane();
    right->place = Rect{100, 0, 200, 150};
    w->AddPane(left);
    w->AddPane(right);
    EXPECT_EQ(w->PaneAt(Point{10, 10}), left);
    EXPECT_EQ(w->PaneAt(Point{150, 10}), right);
    EXPECT_EQ(w->PaneAt(Point{250, 10}), nullptr);
}

// A control that claims to be a dropped-down combo box.
class DroppedCombo : public O_Control {
public:
    uint32_t Style() override { return 3; }
};

TEST_F(WindowTest, AFloatingPaletteHandsTheActivationBackToTheFrame) {
    TestFrame* frame = NewFrame();
    O_Window* palette = NewWindow(frame, Rect{400, 100, 500, 200}, WF_PALETTE | WF_CAPTION);
    TestPane* pane = NewPane();
    palette->AddPane(pane);
    palette->Show();
    driver::RunUntilIdle();
    // The palette may take the activation for a moment. The messages have to be run to the end
    // before the check, because that is when the frame has it back.
    SetActiveWindow(palette->Handle());
    driver::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), frame->FrameWindow());

    // With a dropped-down combo box under the cursor the palette keeps it.
    DroppedCombo* combo = new DroppedCombo;
    combo->Init();
    pane->AddControl(combo);
    // The function pointer is global, so the old one is saved and put back at the end; otherwise
    // every later test would see its combo boxes dropped down.
    auto saved = ControlIsDroppedDown;
    ControlIsDroppedDown = [](O_Control*) -> int16_t { return 1; };
    Rect r;
    palette->GetScreenClientRect(&r);
    SetCursorPos(r.left + 5, r.top + 5);
    SetActiveWindow(palette->Handle());
    driver::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), palette->Handle());
    ControlIsDroppedDown = saved;
}

TEST_F(WindowTest, WhileTheProgressWindowPumpsAWindoidDoesNotMove) {
    TestFrame* frame = NewFrame();
    O_Window* palette = NewWindow(frame, Rect{400, 100, 500, 200}, WF_PALETTE | WF_CAPTION);
    RECT before, after;
    GetWindowRect(palette->Handle(), &before);
    // The same move is made twice, with the flag set and with it cleared. The second one gets
    // through, which shows that it was the flag that held the first one back. The flag is cleared
    // before any check.
    ProgressPumping = 1;
    MoveWindow(palette->Handle(), 10, 10, 300, 300, TRUE);
    ProgressPumping = 0;
    GetWindowRect(palette->Handle(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    MoveWindow(palette->Handle(), 10, 10, 300, 300, TRUE);
    GetWindowRect(palette->Handle(), &after);
    EXPECT_EQ(after.left, 10);
}

// ShowWithApp is called directly in place of a real switch to another program: 0 hides the palette
// and 1 brings it back.
TEST_F(WindowTest, FloatingPalettesHideWhileTheApplicationIsInactive) {
    TestFrame* frame = NewFrame();
    O_Window* palette = NewWindow(frame, Rect{400, 100, 500, 200}, WF_PALETTE | WF_CAPTION);
    palette->Show();
    ASSERT_TRUE(palette->IsVisible());
    palette->ShowWithApp(0);
    EXPECT_FALSE(palette->IsVisible());
    palette->ShowWithApp(1);
    EXPECT_TRUE(palette->IsVisible());
}

TEST_F(WindowTest, ResizingRelaysThePanesShrunkBelowTheIdealSize) {
    TestFrame* frame = NewFrame();
    O_Window* w = new O_Window;
    w->Init(Rect{400, 100, 600, 250}, "Sized", WindowSize{0, 0}, WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX},
            WindowSize{200, 150}, WF_PALETTE | WF_CAPTION | WF_SIZABLE, CLOSE_DESTROY);
    frame->AddWindow(w);
    TestPane* p = NewPane();
    w->AddPane(p);
    RECT r;
    GetWindowRect(w->Handle(), &r);
    // The window starts at its ideal client size of 200 x 150. Both moves are reckoned from the
    // rectangle read at the start: the first makes it 150 wide, which counts as shrunk, the second
    // 250 x 200, which does not.
    MoveWindow(w->Handle(), r.left, r.top, r.right - r.left - 50, r.bottom - r.top, TRUE);
    MoveWindow(w->Handle(), r.left, r.top, r.right - r.left + 50, r.bottom - r.top + 50, TRUE);
    EXPECT_EQ(p->shrunkSeen, (std::vector<int16_t>{1, 0}));
    // The pane follows the client area.
    Rect client;
    w->GetBounds(&client);
    EXPECT_EQ(p->frame.right, client.right);
    EXPECT_EQ(p->frame.bottom, client.bottom);
}

// The key 0x0141 reaches the pane as 0x41, and the message returns 1 because the pane took it, so
// the second pane sees nothing. In the second half 512 is 0x200 with a low byte of 0; both panes
// refuse it and the answer is 0.
TEST_F(WindowTest, KeysGoToThePanesAsTheirLowByte) {
    TestFrame* frame = NewFrame();
    O_Window* w = NewWindow(frame, Rect{0, 0, 200, 150}, WF_CAPTION);
    TestPane* a = NewPane();
    TestPane* b = NewPane();
    w->AddPane(a);
    w->AddPane(b);
    a->takesKeys = 1;
    EXPECT_EQ(SendMessage(w->Handle(), WM_KEYDOWN, 0x0141, 0), 1);
    EXPECT_EQ(a->keys, std::vector<uint16_t>{0x41});
    EXPECT_TRUE(b->keys.empty());
    a->takesKeys = 0;
    EXPECT_EQ(w->OfferKey(512, 0), 0);
    EXPECT_EQ(b->keys, std::vector<uint16_t>{0});
}

// A control that says which notifications were its own.
class CommandControl : public O_Control {
public:
    // Returning 1 claims the notification as the control's own.
    intptr_t HandleCommand(HWND child, uint16_t code) override {
        codes.push_back(code);
        return 1;
    }
    std::vector<uint16_t> codes;
};

TEST_F(WindowTest, OnlyThreeControlNotificationsReachTheControlsAndHandBackTheFocus) {
    TestFrame* frame = NewFrame();
    O_Window* palette = NewWindow(frame, Rect{400, 100, 500, 200}, WF_PALETTE | WF_CAPTION);
    TestPane* pane = NewPane();
    palette->AddPane(pane);
    CommandControl* control = new CommandControl;
    control->Init();
    pane->AddControl(control);
    palette->Show();
    driver::RunUntilIdle();
    // Five codes are sent and the control sees 0, 0x200 and 9, in that order; 1 and 0x100 are
    // stopped on the way. The handle travels in the low word and the code in the high word, as in
    // 16-bit Windows.
    for (uint16_t code : {uint16_t(0), uint16_t(0x200), uint16_t(9), uint16_t(1), uint16_t(0x100)})
        SendMessage(pane->Handle(), WM_COMMAND, 5011, MAKELPARAM(7, code));
    EXPECT_EQ(control->codes, (std::vector<uint16_t>{0, 0x200, 9}));
    // After the notifications the palette must still give the activation back to the frame.
    SetActiveWindow(palette->Handle());
    driver::RunUntilIdle();
    EXPECT_EQ(GetActiveWindow(), frame->FrameWindow());
}

}  // namespace
