// MDI frames, clients and children: creation, activation by call, click and
// keys, maximised children, the window menu.
#include "platform/window_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message as a child window received it. ChildProc stores it before default handling, so
// g_seen keeps arrival order even when the handling sends further messages from inside.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Seen> g_seen;
// Global because FrameProc needs it and has no access to the fixture. It gets its value only after
// the frame exists, so the frame's own creation messages pass through FrameProc before the new
// client is known.
HWND g_client = 0;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefFrameProc(hwnd, g_client, message, wParam, lParam);
}

// DefMDIChildProc must still see each message after it is recorded: a child's part in activation,
// maximising and menu keys is carried out there.
LRESULT ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back({hwnd, message, wParam, lParam});
    return DefMDIChildProc(hwnd, message, wParam, lParam);
}

class MdiTest : public testing::Test {
protected:
    // The order matters: the menus go into the frame, the frame is the client's parent, and the
    // client needs the window menu's handle in its creation data.
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        g_seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = "Frame";
        ASSERT_TRUE(RegisterClass(&wc));
        wc.lpfnWndProc = ChildProc;
        // The structure is reused after Frame is registered, so double clicks and the background
        // brush apply to Child alone.
        wc.style = CS_DBLCLKS;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "Child";
        ASSERT_TRUE(RegisterClass(&wc));
        bar = CreateMenu();
        windowMenu = CreatePopupMenu();
        AppendMenu(windowMenu, MF_STRING, 50, "&Tile");
        AppendMenu(bar, MF_POPUP, windowMenu, "&Window");
        frame = CreateWindow("Frame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600, 400, 0,
                             bar, 0, nullptr);
        // Children take command ids from 1000 upwards, so the second one made is 1001. The menu's
        // own item, 50, stays below that range and cannot be mistaken for a child.
        CLIENTCREATESTRUCT ccs{windowMenu, 1000};
        RECT r;
        GetClientRect(frame, &r);
        g_client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, r.right, r.bottom,
                                frame, HMENU(1), 0, &ccs);
        ASSERT_NE(g_client, 0);
        driver::RunUntilIdle();
    }
    // Returns the new child's handle, or 0 on failure. The structure may live on the stack because
    // SendMessage returns only after the client has handled the creation.
    HWND Child(const char* title, int x, int y) {
        MDICREATESTRUCT mcs{"Child", title, 0, int16_t(x), int16_t(y), 200, 150, WS_VISIBLE, 0};
        return HWND(SendMessage(g_client, WM_MDICREATE, 0, LPARAM(&mcs)));
    }
    HWND Active() { return HWND(SendMessage(g_client, WM_MDIGETACTIVE, 0, 0)); }
    // The MDI accelerators must be tried before the ordinary translation, and a key they take must
    // not be dispatched as well. PeekMessage does not wait, so the loop ends once the queue is
    // empty.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (TranslateMDISysAccel(g_client, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    std::string Title(HWND h) {
        char t[128];
        GetWindowText(h, t, sizeof t);
        return t;
    }
    HMENU bar = 0, windowMenu = 0;
    HWND frame = 0;
};

TEST_F(MdiTest, NewChildrenBecomeActiveAndTheOldOneIsTold) {
    HWND one = Child("One", 0, 0);
    ASSERT_NE(one, 0);
    EXPECT_EQ(Active(), one);
    // Drops the messages from One's own creation, so the activations counted below all come from
    // making Two.
    g_seen.clear();
    HWND two = Child("Two", 40, 40);
    EXPECT_EQ(Active(), two);
    EXPECT_EQ(GetFocus(), two);
    EXPECT_EQ(GetParent(two), g_client);
    std::vector<Seen> acts;
    for (const Seen& s : g_seen)
        if (s.message == WM_MDIACTIVATE) acts.push_back(s);
    // Two messages, in this order: the old child is told it lost activation, then the new one that
    // it gained it. wParam carries that distinction.
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].hwnd, one);
    EXPECT_EQ(acts[0].wParam, FALSE);
    EXPECT_EQ(acts[1].hwnd, two);
    EXPECT_EQ(acts[1].wParam, TRUE);
    // The low word is the child gaining activation, the high word the one losing it.
    EXPECT_EQ(acts[1].lParam, MAKELPARAM(two, one));
    // The window menu lists the children, the active one checked.
    ASSERT_EQ(GetMenuItemCount(windowMenu), 4);
    char label[32];
    // Two is the second child, so its id is 1000 + 1, while its label counts from one and reads 2.
    GetMenuString(windowMenu, 1001, label, sizeof label, MF_BYCOMMAND);
    EXPECT_STREQ(label, "&2 Two");
    EXPECT_EQ(GetMenuState(windowMenu, 1001, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // Choosing an entry activates that child.
    SendMessage(frame, WM_COMMAND, 1000, 0);
    EXPECT_EQ(Active(), one);
}

TEST_F(MdiTest, ClickingAChildActivatesIt) {
    HWND one = Child("One", 0, 0);
    HWND two = Child("Two", 100, 100);
    driver::RunUntilIdle();
    ASSERT_EQ(Active(), two);
    // One starts at (0, 0) and Two at (100, 100), so this point near One's corner is not covered
    // by Two although Two is in front.
    POINT p{10, 10};
    ClientToScreen(one, &p);
    driver::Click(p.x, p.y);
    Pump();
    EXPECT_EQ(Active(), one);
    EXPECT_EQ(GetFocus(), one);
    EXPECT_EQ(GetWindow(g_client, GW_CHILD), one);  // now on top
    // A child is never the active window in the system's sense; that stays the frame, even while
    // the child has the focus.
    EXPECT_EQ(GetActiveWindow(), frame);
}

TEST_F(MdiTest, ControlKeysCycleAndCloseChildren) {
    HWND one = Child("One", 0, 0);
    HWND two = Child("Two", 30, 30);
    HWND three = Child("Three", 60, 60);
    driver::RunUntilIdle();
    driver::KeyWith(VK_CONTROL, VK_F6);
    Pump();
    EXPECT_NE(Active(), three);
    HWND afterCycle = Active();
    // Either of the other two children is accepted, so the test does not depend on the direction
    // of the cycle.
    EXPECT_TRUE(afterCycle == one || afterCycle == two);
    driver::KeyWith(VK_CONTROL, VK_F4);
    Pump();
    EXPECT_FALSE(IsWindow(afterCycle));
    // Closing the active child must hand activation to one of the two that remain.
    EXPECT_NE(Active(), 0);
    EXPECT_TRUE(IsWindow(Active()));
    // Alt+Hyphen opens the active child's system menu; C chooses Close.
    HWND last = Active();
    // Both keys are queued before Pump, because the menu runs its own input loop inside the
    // dispatch and has to find the C waiting there.
    driver::KeyWith(VK_MENU, VK_OEM_MINUS);
    driver::Type("c");
    Pump();
    EXPECT_FALSE(IsWindow(last));
    SendMessage(g_client, WM_MDIDESTROY, Active(), 0);
    EXPECT_EQ(Active(), 0);
    // With the last child gone its separator goes too, leaving only Tile.
    EXPECT_EQ(GetMenuItemCount(windowMenu), 1);
}

TEST_F(MdiTest, SetMenuGivesTheFrameANewBarAndMovesTheChildListToTheNewWindowMenu) {
    HWND one = Child("One", 0, 0);
    Child("Two", 30, 30);
    ASSERT_EQ(GetMenuItemCount(windowMenu), 4);  // Tile, a separator, the two children
    HMENU newBar = CreateMenu(), newWindow = CreatePopupMenu();
    AppendMenu(newWindow, MF_STRING, 60, "&Cascade");
    AppendMenu(newBar, MF_POPUP, newWindow, "&Window");
    // The low word is the new bar, the high word the menu that is to hold the child list. The
    // answer is the bar that was replaced.
    EXPECT_EQ(HMENU(SendMessage(g_client, WM_MDISETMENU, 0, MAKELPARAM(newBar, newWindow))), bar);
    EXPECT_EQ(GetMenu(frame), newBar);
    EXPECT_EQ(GetMenuItemCount(windowMenu), 1);
    ASSERT_EQ(GetMenuItemCount(newWindow), 4);
    char label[64];
    // Position 0 is Cascade and 1 the separator, so One is at 2 and Two at 3. The ids survive the
    // move: Two is still 1001.
    GetMenuString(newWindow, 2, label, sizeof label, MF_BYPOSITION);
    EXPECT_STREQ(label, "&1 One");
    EXPECT_EQ(GetMenuItemID(newWindow, 3), 1001u);
    EXPECT_TRUE(GetMenuState(newWindow, 3, MF_BYPOSITION) & MF_CHECKED);  // the active child
    // No window menu given: the bar alone changes and the list stays.
    HMENU plain = CreateMenu();
    AppendMenu(plain, MF_STRING, 70, "&Help");
    EXPECT_EQ(HMENU(SendMessage(g_client, WM_MDISETMENU, 0, MAKELPARAM(plain, 0))), newBar);
    EXPECT_EQ(GetMenu(frame), plain);
    EXPECT_EQ(GetMenuItemCount(newWindow), 4);
    SendMessage(g_client, WM_MDIDESTROY, one, 0);
    // The list is still kept up in newWindow, though that menu is no longer on the frame's bar:
    // Cascade, the separator and Two remain.
    EXPECT_EQ(GetMenuItemCount(newWindow), 3);
    DestroyMenu(bar);
}

TEST_F(MdiTest, MaximisedChildrenFillTheClientAndNameTheFrame) {
    HWND one = Child("One", 10, 10);
    SendMessage(g_client, WM_MDIMAXIMIZE, one, 0);
    EXPECT_TRUE(IsZoomed(one));
    EXPECT_EQ(Title(frame), "Frame - [One]");
    RECT cr, client;
    GetClientRect(one, &cr);
    GetClientRect(g_client, &client);
    EXPECT_EQ(cr.right, client.right);
    EXPECT_EQ(cr.bottom, client.bottom);
    // Comparing both origins on the screen shows that the child's caption and borders lie outside
    // the client, so its own client area starts exactly at the corner.
    POINT o{0, 0};
    ClientToScreen(one, &o);
    POINT co{0, 0};
    ClientToScreen(g_client, &co);
    EXPECT_EQ(o.x, co.x);
    EXPECT_EQ(o.y, co.y);
    // A child made meanwhile comes maximised and takes the title.
    HWND two = Child("Two", 10, 10);
    EXPECT_TRUE(IsZoomed(two));
    // Only one child is maximised at a time: the state passes to Two and One goes back to normal.
    EXPECT_FALSE(IsZoomed(one));
    EXPECT_EQ(Title(frame), "Frame - [Two]");
    SendMessage(g_client, WM_MDIRESTORE, two, 0);
    EXPECT_FALSE(IsZoomed(two));
    EXPECT_EQ(Title(frame), "Frame");
}

}  // namespace

namespace {

// Window rectangle of a child in the coordinates of g_client, so that layouts can be compared with
// the client's size wherever the frame stands.
RECT InClient(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(g_client, &a);
    ScreenToClient(g_client, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

TEST_F(MdiTest, TileSharesTheClientAmongTheChildrenAboveTheIcons) {
    HWND a = Child("A", 0, 0), b = Child("B", 10, 10), c = Child("C", 20, 20), d = Child("D", 5, 5),
         e = Child("E", 7, 7);
    HWND icon = Child("I", 30, 30);
    ShowWindow(icon, SW_MINIMIZE);
    // The icon was made last, so b has to be activated explicitly to become the first tile.
    // Maximising it next makes the tiling restore it first.
    SendMessage(g_client, WM_MDIACTIVATE, WPARAM(b), 0);
    SendMessage(g_client, WM_MDIMAXIMIZE, WPARAM(b), 0);
    SendMessage(g_client, WM_MDITILE, 0, 0);
    EXPECT_FALSE(IsZoomed(b));
    EXPECT_EQ(Active(), b);
    EXPECT_TRUE(IsIconic(icon));
    RECT cl;
    GetClientRect(g_client, &cl);
    // The tiles end 8 pixels above the icon, so the icon's place must be read after it is
    // minimised.
    int half = cl.right / 2, bottom = InClient(icon).top - 8;
    // Five tiles: a column of two (the active child first), then one of three.
    struct Tile {
        HWND h;
        int left, top, right, bottom;
    };
    // With half = 200 and bottom = 240, b covers rows 0 to 120 and a 120 to 240; in the second
    // column c, d and e take 80 rows each. Neighbours share an edge value, so no gap or overlap is
    // allowed.
    const Tile want[] = {
        {b, 0, 0, half, bottom / 2},          {a, 0, bottom / 2, half, bottom},
        {c, half, 0, cl.right, bottom / 3},   {d, half, bottom / 3, cl.right, bottom * 2 / 3},
        {e, half, bottom * 2 / 3, cl.right, bottom},
    };
    for (const Tile& t : want) {
        RECT r = InClient(t.h);
        EXPECT_EQ(r.left, t.left) << Title(t.h);
        EXPECT_EQ(r.top, t.top) << Title(t.h);
        EXPECT_EQ(r.right, t.right) << Title(t.h);
        EXPECT_EQ(r.bottom, t.bottom) << Title(t.h);
    }
}

TEST_F(MdiTest, CascadeStepsEachChildOneCaptionDownWithTheActiveInFront) {
    HWND a = Child("A", 50, 60), b = Child("B", 5, 5), c = Child("C", 100, 10);
    // Activating a, the first child made, moves it to the end of the cascade: the order becomes b,
    // c, a.
    SendMessage(g_client, WM_MDIACTIVATE, WPARAM(a), 0);
    SendMessage(g_client, WM_MDICASCADE, 0, 0);
    // With a caption of 20 and a frame of 4 the step would be 24, placing b at 0, c at 24 and a at
    // 48.
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    RECT rb = InClient(b), rc = InClient(c), ra = InClient(a);
    EXPECT_EQ(rb.left, 0);
    EXPECT_EQ(rc.left, step);
    EXPECT_EQ(ra.top, 2 * step);
    EXPECT_EQ(ra.right - ra.left, rb.right - rb.left);
    EXPECT_EQ(GetTopWindow(g_client), a);
    EXPECT_EQ(Active(), a);
}

TEST_F(MdiTest, IconsArrangeIntoTheFreeSlotsAlongTheBottom) {
    HWND a = Child("A", 0, 0), b = Child("B", 10, 10), c = Child("C", 20, 20);
    for (HWND h : {a, b, c}) ShowWindow(h, SW_MINIMIZE);
    // The first child minimised sets the reference slot for the checks below.
    RECT first = InClient(a);
    // A restored icon leaves a gap that the next icon fills instead of
    // landing on top of another.
    ShowWindow(a, SW_RESTORE);
    // The other two icons still hold their slots, so a can only return to the one it left.
    ShowWindow(a, SW_MINIMIZE);
    EXPECT_EQ(InClient(a).left, first.left);
    // Restoring b empties the slot between a and c, which the arranging must close.
    ShowWindow(b, SW_RESTORE);
    SendMessage(g_client, WM_MDIICONARRANGE, 0, 0);
    RECT ra = InClient(a), rc = InClient(c);
    EXPECT_NE(ra.left, rc.left);
    EXPECT_EQ(ra.top, rc.top);
    EXPECT_EQ(std::min(ra.left, rc.left), first.left);
    // One slot apart, in either order. Had the gap stayed open, they would be two slots apart,
    // 144.
    EXPECT_EQ(std::abs(ra.left - rc.left), 72);
}

}  // namespace
