// Message sequences of MDI: activating children, and the maximised child's
// system menu as the first item of the frame's menu bar.
#include "sequence_fixture.h"

using namespace sequence;

namespace {

HWND g_client = 0;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam});
    return DefFrameProc(hwnd, g_client, message, wParam, lParam);
}

LRESULT ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, message, wParam, lParam});
    LRESULT r = 0;
    if (CurrentHook() && CurrentHook()(hwnd, message, wParam, lParam, &r)) return r;
    return DefMDIChildProc(hwnd, message, wParam, lParam);
}

class MdiSequence : public SequenceTest {
protected:
    void SetUp() override {
        SequenceTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = "SeqFrame";
        ASSERT_TRUE(RegisterClass(&wc));
        wc.lpfnWndProc = ChildProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "SeqChild";
        ASSERT_TRUE(RegisterClass(&wc));
        bar = CreateMenu();
        file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 10, "&New");
        windowMenu = CreatePopupMenu();
        AppendMenu(windowMenu, MF_STRING, 50, "&Tile");
        AppendMenu(bar, MF_POPUP, file, "&File");
        AppendMenu(bar, MF_POPUP, windowMenu, "&Window");
        frame = CreateWindow("SeqFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600,
                             400, 0, bar, 0, nullptr);
        Role(frame, "frame");
        CLIENTCREATESTRUCT ccs{windowMenu, 1000};
        RECT r;
        GetClientRect(frame, &r);
        g_client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, r.right, r.bottom,
                                frame, HMENU(1), 0, &ccs);
        ASSERT_NE(g_client, 0);
        Settle();
    }
    HWND Child(const char* role) {
        MDICREATESTRUCT mcs{"SeqChild", role, 0, 10, 10, 200, 150, WS_VISIBLE, 0};
        HWND h = HWND(SendMessage(g_client, WM_MDICREATE, 0, LPARAM(&mcs)));
        Role(h, role);
        return h;
    }
    HMENU bar = 0, file = 0, windowMenu = 0;
    HWND frame = 0;
};

// The child is raised as an activated child, lit, and given the focus, and
// is told last: focus its WM_MDIACTIVATE moves stays there.
TEST_F(MdiSequence, ActivationTellsTheChildAfterMovingTheFocus) {
    HWND one = Child("one");
    HWND field = Make("field", WS_CHILD | WS_VISIBLE, 5, 5, 80, 20, one, HMENU(3));
    Child("two");
    Settle();
    static HWND s_field;
    s_field = field;
    CurrentHook() = [](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
        if (message == WM_MDIACTIVATE && wParam) SetFocus(s_field);
        return false;
    };
    SendMessage(g_client, WM_MDIACTIVATE, one, 0);
    EXPECT_TRUE(Matches({{"two", WM_NCACTIVATE, FALSE},
                         {"two", WM_MDIACTIVATE, FALSE},
                         {"one", WM_WINDOWPOSCHANGING},
                         {"one", WM_CHILDACTIVATE},
                         {"one", WM_WINDOWPOSCHANGED},
                         {"one", WM_NCACTIVATE, TRUE},
                         {"two", WM_KILLFOCUS},
                         {"one", WM_SETFOCUS},
                         {"one", WM_MDIACTIVATE, TRUE},
                         {"one", WM_KILLFOCUS},
                         {"field", WM_SETFOCUS}}));
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(LOWORD(DWORD(SendMessage(g_client, WM_MDIGETACTIVE, 0, 0))), one);
}

// While a child shows maximised its system menu is item 0 of the frame's
// bar: positions, counts and GetSubMenu count it, and it goes when the
// child is restored or another takes over.
TEST_F(MdiSequence, AMaximisedChildsSystemMenuIsItemZeroOfTheBar) {
    HWND one = Child("one");
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    SendMessage(g_client, WM_MDIMAXIMIZE, one, 0);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(one, FALSE));
    EXPECT_EQ(GetSubMenu(bar, 1), file);
    EXPECT_EQ(GetSubMenu(bar, 2), windowMenu);

    HWND two = Child("two");  // comes maximised and takes the place
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(two, FALSE));

    // By keyboard the box comes first: File is one step to the right and
    // opens as item 1.
    Settle();
    driver::Key(VK_MENU);
    driver::Key(VK_RIGHT);
    driver::Key(VK_DOWN);
    driver::Key(VK_ESCAPE);
    driver::Key(VK_ESCAPE);
    driver::RunUntilIdle();
    bool fileAtOne = false;
    for (const Received& r : Log())
        if (r.message == WM_INITMENUPOPUP && r.wParam == file) fileAtOne = LOWORD(DWORD(r.lParam)) == 1;
    EXPECT_TRUE(fileAtOne);

    SendMessage(g_client, WM_MDIRESTORE, two, 0);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetSubMenu(bar, 0), file);

    // Maximised again, then the frame goes: the bar gives the menu back
    // before the child frees it (clean under the sanitizers).
    SendMessage(g_client, WM_MDIMAXIMIZE, two, 0);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    DestroyWindow(frame);
    EXPECT_FALSE(IsMenu(bar));
}

// Choosing from the child's system menu on the frame's bar acts on the child.
TEST_F(MdiSequence, TheSystemMenuOnTheBarCommandsTheChild) {
    HWND one = Child("one");
    SendMessage(g_client, WM_MDIMAXIMIZE, one, 0);
    Settle();
    driver::Key(VK_MENU);
    driver::Key(VK_DOWN);    // drops the child's system menu, on Restore
    driver::Key(VK_RETURN);  // restores it
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"one", WM_SYSCOMMAND, SC_RESTORE}}));
    EXPECT_FALSE(IsZoomed(one));
}

}  // namespace
