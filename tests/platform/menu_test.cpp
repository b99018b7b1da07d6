// Menus: the item records, and the menu bar and pop-ups used by mouse and
// keyboard.
#include "platform/window_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One menu message as the frame received it. FrameProc adds only the four kinds it filters for, so
// a test can address the first entries by index without other traffic in between.
struct Note {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Note> g_notes;

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_INITMENU || message == WM_INITMENUPOPUP ||
        message == WM_SYSCOMMAND)
        g_notes.push_back({message, wParam, lParam});
    // Noted messages go on to the default handling too; WM_SYSCOMMAND in particular must reach it,
    // since that is what starts the keyboard menu.
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Ids of the chosen commands in arrival order. Comparing the whole list checks the number of
// commands as well as the choice, and an empty list means nothing was chosen.
std::vector<WPARAM> Commands() {
    std::vector<WPARAM> out;
    for (const Note& n : g_notes)
        if (n.message == WM_COMMAND) out.push_back(n.wParam);
    return out;
}

class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        g_notes.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "MenuFrame";
        ASSERT_TRUE(RegisterClass(&wc));
        bar = CreateMenu();
        file = CreatePopupMenu();
        // The tab separates the item's name from its shortcut text; both belong to the stored
        // string.
        AppendMenu(file, MF_STRING, 100, "&Open...\tCtrl+O");
        AppendMenu(file, MF_STRING | MF_GRAYED, 101, "&Save");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING, 102, "E&xit");
        edit = CreatePopupMenu();
        AppendMenu(edit, MF_STRING, 200, "&Undo");
        AppendMenu(edit, MF_STRING | MF_CHECKED, 201, "&Grid");
        AppendMenu(bar, MF_POPUP, file, "&File");
        AppendMenu(bar, MF_POPUP, edit, "&Edit");
        // Positions on the bar are File 0, Edit 1 and Help 2. Help has no pop-up, so choosing it
        // sends its command straight from the bar.
        AppendMenu(bar, MF_STRING, 300, "&Help");
        frame = CreateWindow("MenuFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, bar, 0,
                             nullptr);
        ASSERT_NE(frame, 0);
        driver::RunUntilIdle();
        // Drops what was noted while the frame was created and shown, so the indices in g_notes
        // start with the test's own input.
        g_notes.clear();
    }
    // Scripts capture locals of the test by reference, so none may stay installed once the test
    // body has ended.
    void TearDown() override { driver::SetScript(nullptr); }

    HMENU bar = 0, file = 0, edit = 0;
    HWND frame = 0;
};

TEST_F(MenuTest, ItemRecordsAnswerAsThePlatformDid) {
    EXPECT_EQ(GetMenu(frame), bar);
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    // An item that opens a pop-up has no command id; the answer is 0xFFFF, which is -1 in 16 bits.
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFu);
    EXPECT_EQ(GetMenuItemID(bar, 2), 300u);
    // An invalid handle gives -1, distinct from the 0 of an empty menu.
    EXPECT_EQ(GetMenuItemCount(HMENU(0x7777)), -1);
    // Changing a mark returns the state before the change, here the check set in SetUp. The same
    // holds for enabling below, where an id that is not found gives -1.
    EXPECT_EQ(CheckMenuItem(bar, 201, MF_BYCOMMAND | MF_UNCHECKED), int(MF_CHECKED));  // found inside a pop-up
    EXPECT_EQ(GetMenuState(edit, 201, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(EnableMenuItem(file, 1, MF_BYPOSITION | MF_ENABLED), int(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(file, 999, MF_BYCOMMAND), -1);
    char text[32];
    // The length leaves out the terminator: 8 characters for the name with its ampersand and dots,
    // 1 for the tab, 6 for the shortcut.
    EXPECT_EQ(GetMenuString(file, 100, text, sizeof text, MF_BYCOMMAND), 15);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
    // Replaces id and text together but keeps the place, position 3 after Open, Save and the
    // separator.
    EXPECT_TRUE(ModifyMenu(file, 102, MF_BYCOMMAND | MF_STRING, 103, "&Quit"));
    EXPECT_EQ(GetMenuItemID(file, 3), 103u);
    EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 99, "&New"));
    EXPECT_EQ(GetMenuItemID(file, 0), 99u);
    // Removing keeps the pop-up alive; deleting destroys it.
    EXPECT_TRUE(RemoveMenu(bar, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(edit));
    EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    // No bar holds this pop-up any longer, so the test has to destroy it itself.
    EXPECT_TRUE(DestroyMenu(edit));
}

TEST_F(MenuTest, HilitingMarksAnItemByCommandOrPositionUntilUnhilited) {
    // Help is marked by its id but read, and later unmarked, by its position, so both ways of
    // addressing must reach the same item.
    EXPECT_TRUE(HiliteMenuItem(frame, bar, 300, MF_BYCOMMAND | MF_HILITE));
    EXPECT_TRUE(GetMenuState(bar, 2, MF_BYPOSITION) & MF_HILITE);
    EXPECT_TRUE(HiliteMenuItem(frame, bar, 201, MF_BYCOMMAND | MF_HILITE));  // inside a pop-up
    EXPECT_TRUE(GetMenuState(edit, 1, MF_BYPOSITION) & MF_HILITE);
    EXPECT_TRUE(GetMenuState(edit, 1, MF_BYPOSITION) & MF_CHECKED);  // other marks stay
    EXPECT_TRUE(HiliteMenuItem(frame, bar, 201, MF_BYCOMMAND | MF_UNHILITE));
    EXPECT_TRUE(HiliteMenuItem(frame, bar, 2, MF_BYPOSITION | MF_UNHILITE));
    EXPECT_FALSE(GetMenuState(bar, 2, MF_BYPOSITION) & MF_HILITE);
    EXPECT_FALSE(GetMenuState(edit, 1, MF_BYPOSITION) & MF_HILITE);
    // An id found neither on the bar nor in its pop-ups is reported as failure.
    EXPECT_FALSE(HiliteMenuItem(frame, bar, 999, MF_BYCOMMAND | MF_HILITE));
}

TEST_F(MenuTest, SettingAMenuChangesTheClientArea) {
    RECT with, without;
    GetClientRect(frame, &with);
    // Taking the menu off the window does not destroy it, so the same handle can be set again
    // below. The client area gains exactly one bar height.
    ASSERT_TRUE(SetMenu(frame, 0));
    GetClientRect(frame, &without);
    EXPECT_EQ(without.bottom - with.bottom, GetSystemMetrics(SM_CYMENU));
    ASSERT_TRUE(SetMenu(frame, bar));
    // Reuses the variable for a second measurement, now with the bar back.
    GetClientRect(frame, &without);
    EXPECT_EQ(without.bottom, with.bottom);
}

TEST_F(MenuTest, AltAndArrowsChooseByKeyboard) {
    // The whole key sequence is queued first; the menu's own loop then reads it while RunUntilIdle
    // is running.
    driver::Key(VK_MENU);  // enters the bar
    driver::Key(VK_RIGHT);  // Edit
    driver::Key(VK_DOWN);   // opens it on Undo
    driver::Key(VK_DOWN);   // Grid
    driver::Key(VK_RETURN);
    driver::RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{201});
    // Stops the test before the indexing below if fewer than two messages were noted.
    ASSERT_GE(g_notes.size(), 2u);
    EXPECT_EQ(g_notes[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(g_notes[0].wParam, SC_KEYMENU);
    EXPECT_EQ(g_notes[1].message, WM_INITMENU);
    EXPECT_EQ(g_notes[1].wParam, bar);
    bool sawPopup = false;
    // The low word of lParam is the pop-up's position on its bar, 1 for Edit. The flag starts
    // false, so a message that never came fails the check too.
    for (const Note& n : g_notes)
        if (n.message == WM_INITMENUPOPUP && n.wParam == edit) sawPopup = LOWORD(DWORD(n.lParam)) == 1;
    EXPECT_TRUE(sawPopup);
    EXPECT_EQ(FindWindow("#32768", nullptr), 0);  // the pop-up is gone
}

TEST_F(MenuTest, F10EntersTheBarLikeAlt) {
    driver::Key(VK_F10);
    driver::Key(VK_RIGHT);  // Edit
    // On a title Enter opens the pop-up with its first item lit; only the second Enter chooses it,
    // giving 200.
    driver::Key(VK_RETURN);  // opens it on Undo
    driver::Key(VK_RETURN);
    driver::RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{200});
    g_notes.clear();
    driver::Key(VK_F10);
    driver::Key(VK_ESCAPE);  // leaves the bar, choosing nothing
    driver::RunUntilIdle();
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTest, MnemonicsOpenAndChooseAndGreyedItemsRefuse) {
    driver::KeyWith(VK_MENU, 'F');
    // The refused key must leave the menu open, otherwise the O after it would not arrive there
    // and no command 100 would come.
    driver::Type("s");  // Save is greyed: nothing
    driver::Type("o");
    driver::RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{100});
    g_notes.clear();
    driver::KeyWith(VK_MENU, 'H');  // a command on the bar itself
    driver::RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{300});
    g_notes.clear();
    driver::KeyWith(VK_MENU, 'F');
    // The first Escape closes the pop-up, the second leaves the bar; stopping after one would
    // leave the menu active.
    driver::Key(VK_ESCAPE);
    driver::Key(VK_ESCAPE);
    driver::RunUntilIdle();
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTest, ClickingTheBarAndAnItemChooses) {
    RECT wr;
    GetWindowRect(frame, &wr);
    // Below the top frame and the caption, 8 pixels into the menu bar.
    int barY = wr.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 8;
    // "Edit" is the second title; its pop-up opens under it.
    int steps = 0;
    driver::SetScript([&] {
        HWND popup = FindWindow("#32768", nullptr);
        // The counter advances only when a pop-up is found, because the first condition ends the
        // test early. So the click is sent once, however often the script is called before the
        // pop-up shows.
        if (!popup || steps++ > 0) return false;
        RECT pr;
        GetWindowRect(popup, &pr);
        driver::Click(pr.left + 20, pr.top + 5);  // the first item
        return true;
    });
    driver::Click(wr.left + 60, barY);
    driver::RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{200});
}

// Disabled items refuse like greyed ones, but only greyed ones look grey.
TEST_F(MenuTest, DisabledItemsRefuseButOnlyGreyedOnesAreDrawnGrey) {
    struct Case {
        UINT state;
        bool grey;
    };
    for (Case c : {Case{MF_ENABLED, false}, Case{MF_DISABLED, false}, Case{MF_GRAYED, true}}) {
        SCOPED_TRACE(c.state);
        HMENU pop = CreatePopupMenu();
        AppendMenu(pop, MF_STRING | c.state, 7, "&Seven");
        // -1 means not yet scanned, which also keeps the script from running its scan twice; 0
        // means scanned without finding grey.
        int greyPixels = -1;
        driver::SetScript([&] {
            HWND popup = FindWindow("#32768", nullptr);
            if (!popup || greyPixels >= 0) return false;
            RECT pr;
            GetWindowRect(popup, &pr);
            greyPixels = 0;
            for (int y = pr.top; y < pr.bottom; ++y)
                for (int x = pr.left; x < pr.right; ++x) greyPixels += driver::Pixel(x, y) == GetSysColor(COLOR_GRAYTEXT);
            // An enabled item is chosen and closes the menu. A refused key leaves it open, and
            // then the Escape is what lets TrackPopupMenu return.
            driver::Type("s");  // chooses only an enabled item
            driver::Key(VK_ESCAPE);
            return true;
        });
        g_notes.clear();
        TrackPopupMenu(pop, TPM_LEFTALIGN, 100, 100, 0, frame, nullptr);
        driver::RunUntilIdle();
        // The script refers to greyPixels of this pass, so it must be removed before the pass
        // ends.
        driver::SetScript(nullptr);
        EXPECT_EQ(greyPixels > 0, c.grey);
        EXPECT_EQ(Commands().size(), c.state == MF_ENABLED ? 1u : 0u);
        DestroyMenu(pop);
    }
}

TEST_F(MenuTest, TrackPopupMenuChoosesOrCancels) {
    HMENU pop = CreatePopupMenu();
    AppendMenu(pop, MF_STRING, 1, "One");
    AppendMenu(pop, MF_STRING, 2, "Two");
    // Queued beforehand because TrackPopupMenu does not return until the menu closes. Nothing is
    // lit at first: one Down reaches One, the next Two.
    driver::Key(VK_DOWN);
    driver::Key(VK_DOWN);
    driver::Key(VK_RETURN);
    EXPECT_TRUE(TrackPopupMenu(pop, TPM_LEFTALIGN, 100, 100, 0, frame, nullptr));
    driver::RunUntilIdle();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{2});
    g_notes.clear();
    driver::Click(600, 450);  // outside: cancel
    // A cancelled menu still returns true: the result says that the menu was shown, not that
    // something was chosen. An invalid handle, below, gives false.
    EXPECT_TRUE(TrackPopupMenu(pop, TPM_LEFTALIGN, 100, 100, 0, frame, nullptr));
    driver::RunUntilIdle();
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(TrackPopupMenu(HMENU(0x7777), 0, 0, 0, 0, frame, nullptr));
    DestroyMenu(pop);
}

// A click in the rectangle given with the pop-up, though outside it, leaves
// it open (as after the press that opened it); one beyond cancels.
TEST_F(MenuTest, ClicksInTheKeepRectangleLeaveThePopUpOpen) {
    HMENU pop = CreatePopupMenu();
    AppendMenu(pop, MF_STRING, 1, "One");
    // The pop-up opens at (100, 100), so the click at (85, 95) is left of it but inside this
    // rectangle, while (300, 250) is far beyond its edges.
    RECT keep{80, 90, 110, 110};
    int step = 0;
    bool openAfterNearClick = false;
    driver::SetScript([&] {
        switch (step++) {
        case 0: driver::Click(85, 95); return true;
        case 1:
            // Looked up on the next call of the script, when the first click has been dealt with,
            // and kept for checking after the menu has closed.
            openAfterNearClick = FindWindow("#32768", nullptr) != 0;
            driver::Click(300, 250);
            return true;
        default: return false;
        }
    });
    EXPECT_TRUE(TrackPopupMenu(pop, TPM_LEFTALIGN, 100, 100, 0, frame, &keep));
    driver::RunUntilIdle();
    EXPECT_TRUE(openAfterNearClick);
    EXPECT_EQ(FindWindow("#32768", nullptr), 0);
    EXPECT_TRUE(Commands().empty());
    DestroyMenu(pop);
}

}  // namespace
