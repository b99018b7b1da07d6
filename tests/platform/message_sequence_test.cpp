// Message sequences of windows: painting under a parent, activation and
// focus on hide and destroy, modal loops, mouse input and geometry, each
// compared message by message with the platform's order.
#include "sequence_fixture.h"

using namespace sequence;

namespace {

class WindowSequence : public SequenceTest {};

// A parent that does not clip its children paints over them, so they must
// repaint after it; one that clips them leaves them alone.
TEST_F(WindowSequence, ChildrenRepaintUnderAParentThatDoesNotClipThem) {
    struct Case {
        DWORD parentStyle;
        bool childRepaints;
    };
    const Case cases[] = {{0, true}, {WS_CLIPCHILDREN, false}};
    for (const Case& c : cases) {
        SetUp();
        HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE | c.parentStyle, 0, 0, 300, 200);
        HWND child = Make("child", WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, top, 0, 0, "SeqDark");
        Settle();
        InvalidateRect(top, nullptr, TRUE);
        driver::RunUntilIdle();
        EXPECT_EQ(Count("top", WM_PAINT), 1u);
        EXPECT_EQ(Count("child", WM_PAINT), c.childRepaints ? 1u : 0u) << c.parentStyle;
        // Either way the child shows its own colour, not the parent's erase.
        POINT p{30, 20};
        ClientToScreen(child, &p);
        EXPECT_EQ(driver::Pixel(p.x, p.y), GetSysColor(COLOR_WINDOWTEXT)) << c.parentStyle;
        TearDown();
    }
}

}  // namespace

namespace {

// Hiding or destroying the active window with the focus gives both up, with
// every message of losing them: carets and edits in place rely on
// WM_KILLFOCUS, captions on WM_NCACTIVATE.
TEST_F(WindowSequence, HidingTheActiveWindowHandsOnActivationAndFocus) {
    Make("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    HWND b = Make("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
    ASSERT_EQ(GetFocus(), b);
    Settle();
    ShowWindow(b, SW_HIDE);
    EXPECT_TRUE(Matches({{"b", WM_SHOWWINDOW, FALSE},
                         {"b", WM_WINDOWPOSCHANGING},
                         {"b", WM_NCACTIVATE, FALSE},
                         {"b", WM_ACTIVATE, WA_INACTIVE},
                         {"a", WM_NCACTIVATE, TRUE},
                         {"a", WM_ACTIVATE, WA_ACTIVE},
                         {"b", WM_KILLFOCUS},
                         {"a", WM_SETFOCUS},
                         {"b", WM_WINDOWPOSCHANGED}},
                        {WM_ACTIVATEAPP}));
}

TEST_F(WindowSequence, HidingTheOnlyWindowDeactivatesTheProgramAndShowingReactivatesIt) {
    HWND b = Make("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
    Settle();
    ShowWindow(b, SW_HIDE);
    EXPECT_TRUE(Matches({{"b", WM_SHOWWINDOW, FALSE},
                         {"b", WM_WINDOWPOSCHANGING},
                         {"b", WM_NCACTIVATE, FALSE},
                         {"b", WM_ACTIVATE, WA_INACTIVE},
                         {"b", WM_ACTIVATEAPP, FALSE},
                         {"b", WM_KILLFOCUS},
                         {"b", WM_WINDOWPOSCHANGED}}))
        << "hide";
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
    Log().clear();
    ShowWindow(b, SW_SHOW);
    EXPECT_TRUE(Matches({{"b", WM_SHOWWINDOW, TRUE},
                         {"b", WM_ACTIVATEAPP, TRUE},
                         {"b", WM_NCACTIVATE, TRUE},
                         {"b", WM_ACTIVATE, WA_ACTIVE},
                         {"b", WM_SETFOCUS}}))
        << "show";
}

TEST_F(WindowSequence, DestroyingTheFocusedChildTellsItFirst) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND edit = Make("edit", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, top, HMENU(5));
    SetFocus(edit);
    Settle();
    DestroyWindow(edit);
    EXPECT_TRUE(Matches({{"top", WM_PARENTNOTIFY, WM_DESTROY},
                         {"edit", WM_SHOWWINDOW, FALSE},
                         {"edit", WM_WINDOWPOSCHANGING},
                         {"edit", WM_KILLFOCUS},
                         {"top", WM_SETFOCUS},
                         {"edit", WM_WINDOWPOSCHANGED},
                         {"edit", WM_DESTROY},
                         {"edit", WM_NCDESTROY}}));
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(WindowSequence, DestroyingTheActiveWindowDeactivatesItBeforeItGoes) {
    Make("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    HWND b = Make("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
    HWND field = Make("field", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, b, HMENU(5));
    SetFocus(field);
    Settle();
    DestroyWindow(b);
    EXPECT_TRUE(Matches({{"b", WM_NCACTIVATE, FALSE},
                         {"b", WM_ACTIVATE, WA_INACTIVE},
                         {"a", WM_NCACTIVATE, TRUE},
                         {"a", WM_ACTIVATE, WA_ACTIVE},
                         {"field", WM_KILLFOCUS},
                         {"a", WM_SETFOCUS},
                         {"b", WM_DESTROY},
                         {"field", WM_DESTROY}}));
}

}  // namespace

namespace {

// A message box takes over from a drag in progress: the focus window hears
// WM_CANCELMODE first and lets its capture go; while the box waits, its owner
// hears WM_ENTERIDLE.
TEST_F(WindowSequence, AMessageBoxCancelsModesAndTellsItsOwnerWhenIdle) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    Settle();
    SetCapture(top);
    HWND captureDuringBox = top;
    int calls = 0;
    driver::SetScript([&]() {
        if (calls++ > 0) return false;
        captureDuringBox = GetCapture();
        driver::Key(VK_RETURN);
        return true;
    });
    EXPECT_EQ(MessageBox(top, "Out of memory", "Error", MB_OK), IDOK);
    EXPECT_EQ(captureDuringBox, 0);
    EXPECT_TRUE(Matches({{"top", WM_CANCELMODE},
                         {"top", WM_ENTERIDLE, MSGF_DIALOGBOX},
                         {"top", WM_ENTERIDLE, MSGF_DIALOGBOX, OPTIONAL}}));
    for (const Received& r : Log())
        if (r.message == WM_ENTERIDLE) EXPECT_NE(HWND(r.lParam), top);  // the box itself
}

}  // namespace

namespace {

// A press in a child of an inactive window: one hit test, the parent told,
// activation asked for and done, then the cursor for the press and the press.
TEST_F(WindowSequence, APressInAChildOfAnInactiveWindow) {
    HWND b = Make("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND button = Make("button", WS_CHILD | WS_VISIBLE, 20, 20, 80, 30, b, HMENU(4));
    Make("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 0, 300, 200);
    POINT p{10, 10};
    ClientToScreen(button, &p);
    driver::MouseMove(p.x, p.y);
    Settle();
    driver::MouseDown(p.x, p.y);
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"button", WM_NCHITTEST},
                         {"b", WM_PARENTNOTIFY, WM_LBUTTONDOWN},
                         {"button", WM_MOUSEACTIVATE},
                         {"b", WM_MOUSEACTIVATE},  // passed on by the child's default
                         {"a", WM_ACTIVATE, WA_INACTIVE},
                         {"b", WM_ACTIVATE, WA_CLICKACTIVE},
                         {"button", WM_SETCURSOR},
                         {"button", WM_LBUTTONDOWN}}));
    for (const Received& r : Log()) {
        if (r.message == WM_SETCURSOR && r.hwnd == button) EXPECT_EQ(HIWORD(DWORD(r.lParam)), WM_LBUTTONDOWN);
        if (r.message == WM_PARENTNOTIFY) EXPECT_EQ(r.lParam, MAKELPARAM(30, 30));  // in b's client area
    }
}

// An overlapped window hears its size and place at its first show, after
// the show itself; a child at once; moving and sizing tells the place first.
TEST_F(WindowSequence, SizeAndPlaceComeAtTheFirstShowAndThePlaceFirst) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    Make("child", WS_CHILD, 5, 5, 50, 50, top);
    EXPECT_TRUE(Matches({{"top", WM_CREATE}, {"child", WM_CREATE}, {"child", WM_SIZE}, {"child", WM_MOVE}},
                        {WM_SIZE, WM_MOVE}))
        << "creation";
    Log().clear();
    ShowWindow(top, SW_SHOWNORMAL);
    EXPECT_TRUE(Matches({{"top", WM_SHOWWINDOW, TRUE},
                         {"top", WM_WINDOWPOSCHANGING},
                         {"top", WM_WINDOWPOSCHANGED},
                         {"top", WM_SIZE},
                         {"top", WM_MOVE}}))
        << "first show";
    Log().clear();
    ShowWindow(top, SW_HIDE);
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(Matches({}, {WM_SIZE, WM_MOVE})) << "shown again";
    Settle();
    SetWindowPos(top, 0, 20, 30, 320, 220, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(Matches({{"top", WM_WINDOWPOSCHANGING},
                         {"top", WM_GETMINMAXINFO},
                         {"top", WM_NCCALCSIZE, TRUE},
                         {"top", WM_WINDOWPOSCHANGED},
                         {"top", WM_MOVE},
                         {"top", WM_SIZE}}))
        << "moved and sized";
}

// The window's own answer to WM_GETMINMAXINFO places it maximised and
// bounds the sizes it is given.
TEST_F(WindowSequence, MinMaxInfoIsAskedBeforeMaximisingAndWhenSized) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200);
    Settle();
    CurrentHook() = [](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message != WM_GETMINMAXINFO) return false;
        MINMAXINFO* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        mmi->ptMaxSize = POINT{400, 300};
        mmi->ptMaxPosition = POINT{20, 10};
        mmi->ptMinTrackSize = POINT{250, 150};
        return true;
    };
    MoveWindow(top, 10, 10, 100, 100, TRUE);
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 150);
    Log().clear();
    ShowWindow(top, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Matches({{"top", WM_GETMINMAXINFO},
                         {"top", WM_WINDOWPOSCHANGING},
                         {"top", WM_GETMINMAXINFO},
                         {"top", WM_NCCALCSIZE, TRUE},
                         {"top", WM_WINDOWPOSCHANGED}}));
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
}

}  // namespace

namespace {

RECT g_painted;

// Clicking a window behind another raises it through SetWindowPos, and it
// repaints only the part that was covered; one already in front repaints
// nothing.
TEST_F(WindowSequence, ActivationRaisesWithWindowPosMessagesAndRepaintsWhatWasCovered) {
    HWND b = Make("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND a = Make("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100, 300, 200);
    Settle();
    g_painted = RECT{-1, -1, -1, -1};
    CurrentHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_PAINT && RoleOf(hwnd) == "b") GetUpdateRect(hwnd, &g_painted, FALSE);
        return false;
    };
    driver::Click(50, 50);  // on b's client area, clear of a
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"a", WM_NCACTIVATE, FALSE},
                         {"b", WM_WINDOWPOSCHANGING},
                         {"b", WM_WINDOWPOSCHANGED},
                         {"b", WM_NCACTIVATE, TRUE},
                         {"b", WM_ACTIVATE, WA_CLICKACTIVE},
                         {"b", WM_PAINT}}));
    // What a covered of b's client area, in b's client coordinates.
    RECT ar, bc;
    GetWindowRect(a, &ar);
    POINT o{0, 0};
    ClientToScreen(b, &o);
    GetClientRect(b, &bc);
    RECT want{int16_t(ar.left - o.x), int16_t(ar.top - o.y), bc.right, bc.bottom};
    EXPECT_EQ(g_painted.left, want.left);
    EXPECT_EQ(g_painted.top, want.top);
    EXPECT_EQ(g_painted.right, want.right);
    EXPECT_EQ(g_painted.bottom, want.bottom);

    Log().clear();
    driver::Click(60, 60);  // b is in front already
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"b", WM_LBUTTONDOWN}}, {WM_WINDOWPOSCHANGING, WM_PAINT, WM_NCACTIVATE}));
}

// The edit control tells its parent of altered text before it shows it and
// after.
TEST_F(WindowSequence, AnEditTellsOfAnUpdateBeforeTheChange) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 150, 24, top, HMENU(9), 0, nullptr);
    SetFocus(edit);
    Settle();
    driver::Type("x");
    driver::RunUntilIdle();
    SetWindowText(edit, "abc");
    std::vector<WORD> codes;
    for (const Received& r : Log())
        if (r.hwnd == top && r.message == WM_COMMAND && r.wParam == 9) codes.push_back(HIWORD(DWORD(r.lParam)));
    EXPECT_EQ(codes, (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
}

// The square where a pane window's two scroll bars meet is painted with
// them, whatever was on the screen there before.
TEST_F(WindowSequence, TheCornerBetweenTwoScrollBarsIsPainted) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    HWND pane = Make("pane", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 200, 120, top);
    Settle();
    RECT c;
    GetClientRect(pane, &c);
    POINT corner{int16_t(c.right + GetSystemMetrics(SM_CXVSCROLL) / 2), int16_t(c.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2)};
    ClientToScreen(pane, &corner);
    HDC screen = GetDC(0);
    SetPixel(screen, corner.x, corner.y, RGB(0, 0xFF, 0xFF));
    ReleaseDC(0, screen);
    RedrawWindow(pane, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    driver::RunUntilIdle();
    EXPECT_EQ(driver::Pixel(corner.x, corner.y) & 0xFFFFFF, GetSysColor(COLOR_SCROLLBAR) & 0xFFFFFF);
}

// A press on a window's scroll bar goes through WM_SYSCOMMAND first.
TEST_F(WindowSequence, AScrollBarPressIsASystemCommand) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 300, 200);
    SetScrollRange(top, SB_VERT, 0, 10, TRUE);
    Settle();
    RECT w, c;
    GetWindowRect(top, &w);
    GetClientRect(top, &c);
    POINT down{int16_t(c.right + GetSystemMetrics(SM_CXVSCROLL) / 2), int16_t(c.bottom - 3)};  // the down arrow
    ClientToScreen(top, &down);
    driver::Click(down.x, down.y);
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"top", WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL},
                         {"top", WM_VSCROLL, SB_LINEDOWN},
                         {"top", WM_VSCROLL, SB_LINEDOWN, OPTIONAL},
                         {"top", WM_VSCROLL, SB_ENDSCROLL}}));
}

}  // namespace
