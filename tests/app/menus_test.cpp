// Menus built at run time: labels, command ids and numbering, marks on a
// built menu, the shortcut search, the lists' rebuild posts and pop-ups.
#include "app/menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/application.h"
#include "platform/window_driver.h"

namespace {

// A command the frame posts itself as the pop-up closes, ahead of the
// pop-up's own choice.
WPARAM postOnMenuClose = 0;

// WM_MENUSELECT with 0xFFFF in the low word of lParam is taken as the menu closing. The id is
// cleared right after the post, so one setting sends one command.
LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MENUSELECT && LOWORD(DWORD(l)) == 0xFFFF && postOnMenuClose) {
        PostMessage(h, WM_COMMAND, postOnMenuClose, 0);
        postOnMenuClose = 0;
    }
    return DefWindowProc(h, m, w, l);
}

// Each test gets a fresh driver, a frame with a child pane, an empty bar list and a number counter
// of 1, so ids can be worked out in advance. Menus handed to Keep belong to the fixture. A menu
// that a test destroys itself must not be kept, and a submenu goes with the parent it is attached
// to.
class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        WNDCLASS wc{};
        wc.lpfnWndProc = Plain;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "MenuTestFrame";
        ASSERT_TRUE(RegisterClass(&wc));
        frame = CreateWindow("MenuTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0,
                             nullptr);
        // The pane sits at 30, 40 inside the frame, so a point in the pane's client coordinates
        // differs from the same point in the frame's.
        pane = CreateWindow("MenuTestFrame", "", WS_CHILD | WS_VISIBLE, 30, 40, 200, 100, frame, 0, 0, nullptr);
        SetCurrentFrame(frame, 0);
        MenuBarList = new O_MenuBarList;
        MenuBarList->Init();
        MenuNumberCounter = 1;
    }
    // The menus go first, while MenuBarList still exists, because destroying a menu that is in the
    // bar also takes it out of that list.
    void TearDown() override {
        for (O_Menu* m : menus) m->Destroy();
        MenuBarList->Destroy();
        MenuBarList = nullptr;
        SetCurrentFrame(0, 0);
    }
    // A null text stands for a separator, which takes up a position like any other entry: in
    // {"New", "Export", nullptr, "Exit"}, Exit is position 4.
    O_Menu* Make(const char* title, std::vector<const char*> items) {
        O_Menu* m = new O_Menu;
        m->Init(title, nullptr);
        for (const char* t : items) t ? m->AppendItem(t) : m->AppendSeparator();
        return m;
    }
    O_Menu* Keep(O_Menu* m) {
        menus.push_back(m);
        return m;
    }
    // The small codes waiting for the frame, taken from the queue.
    std::vector<int32_t> Posted() {
        // Taking the messages out empties the queue, so a call reports what was posted since the
        // call before. Some tests call this just to discard earlier posts.
        std::vector<int32_t> codes;
        MSG msg;
        while (PeekMessage(&msg, frame, WM_APP_COMMAND, WM_APP_COMMAND, PM_REMOVE)) codes.push_back(int32_t(msg.lParam));
        return codes;
    }
    // The list stores pointers, so Append is given the address of one. Adding a menu this way
    // posts no rebuild by itself, which the tests that count posts rely on.
    void PutInBar(O_Menu* m) {
        m->Build();
        MenuBarList->Append(&m);
    }

    HWND frame = 0, pane = 0;
    std::vector<O_Menu*> menus;
};

// Mnemonics count characters from 0, so 5 in "Save As..." marks the A, and -1 marks none. The key
// sits in the low byte of the shortcut: 'Z' alone already reads as Ctrl+Z, and 0x2047 is G (0x47)
// with Shift added. Hiding mnemonics drops the ampersand but leaves the shortcut text.
TEST_F(MenuTest, LabelsCarryTheMnemonicAndTheShortcutText) {
    struct Case {
        const char* text;
        int16_t mnemonic;
        uint32_t shortcut;
        int16_t shows;
        const char* label;
    } cases[] = {
        {"Save As...", 5, 0, 1, "Save &As..."},
        {"Undo", 0, 'Z', 1, "&Undo\tCtrl+Z"},
        {"Exit", 1, 0x9400, 1, "E&xit\tAlt+F4"},
        {"Plain", -1, 0, 1, "Plain"},
        {"Hidden", 2, 'H', 0, "Hidden\tCtrl+H"},
        {"Past", 4, 0, 1, "Past"},  // a position past the text shows none
        {"Past", 400, 0, 1, "Past"},
        {"Group", 0, 0x2047, 1, "&Group\tCtrl+Shift+G"},
        {"All", 0, 0xE041, 1, "&All\tAlt+Ctrl+Shift+A"},
        {"Clear", 0, 0x0200, 1, "&Clear\tDel"},
        {"Back", 0, 0x2400, 1, "&Back\tShift+BkSp"},
        {"Insert", 0, 0x0100, 1, "&Insert\tIns"},
        {"Odd", 0, 0x0600, 1, "&Odd\t"},  // an empty name slot
    };
    O_Menu* m = Keep(Make("M", {}));
    for (const Case& c : cases) {
        m->SetShowMnemonics(c.shows);
        MenuItem e{};
        InitMenuItem(&e, 0);
        SetMenuItemText(&e, c.text);
        SetMenuItemMnemonic(&e, c.mnemonic);
        SetMenuItemShortcut(&e, c.shortcut);
        EXPECT_EQ(m->ItemLabel(&e), c.label) << c.text;
    }
    // The longest label outgrows any fixed 64-character buffer.
    MenuItem e{};
    // No mnemonic is set here, yet the label starts with an ampersand, so a fresh entry marks its
    // first character. The 70 characters are cut to 63, and the whole label comes to 1 + 63 + 1 +
    // 19 = 84.
    InitMenuItem(&e, 0);
    std::string text(70, 'a');
    SetMenuItemText(&e, text.c_str());
    SetMenuItemShortcut(&e, 0xE400);
    m->SetShowMnemonics(1);
    EXPECT_EQ(m->ItemLabel(&e), "&" + std::string(63, 'a') + "\tAlt+Ctrl+Shift+BkSp");
}

TEST_F(MenuTest, TitlesShowTheirMnemonicUnlessTheMenuHidesThem) {
    O_Menu* walk = Keep(Make("Walk", {}));
    walk->SetTitleMnemonic(3);
    EXPECT_EQ(walk->TitleLabel(), "Wal&k");
    walk->SetShowMnemonics(0);
    EXPECT_EQ(walk->TitleLabel(), "Walk");
}

// An id is 5012 + 64 * menu number + position, with positions counted from 1 and separators
// included. File takes number 1 and its submenu 2 during the same build, which leaves 3 for Edit.
// New is therefore 5012 + 64 + 1 = 5077, and Cut is 5012 + 192 + 2 = 5206.
TEST_F(MenuTest, BuildGivesIdsByNumberAndPositionWithSubmenusNumberedInside) {
    O_Menu* file = Keep(Make("File", {"New", "Export", nullptr, "Exit"}));
    O_Menu* exportMenu = Make("Export", {"BMP", "FLI"});
    // Positions here start at 1 while the Windows calls below use MF_BYPOSITION from 0, so entry 2
    // is found at index 1.
    file->SetSubmenu(2, exportMenu);
    O_Menu* edit = Keep(Make("Edit", {"Undo", "Cut"}));
    edit->EnableItem(2, 0);
    edit->CheckItem(1, 1);
    HMENU f = file->Build();
    HMENU e = edit->Build();
    EXPECT_EQ(file->menuNumber, 1);
    EXPECT_EQ(exportMenu->menuNumber, 2);
    EXPECT_EQ(edit->menuNumber, 3);
    EXPECT_EQ(GetMenuItemID(f, 0), 5077u);  // the first entry after a rebuild
    EXPECT_EQ(GetSubMenu(f, 1), exportMenu->menuHandle);
    EXPECT_EQ(GetMenuItemID(exportMenu->menuHandle, 1), 5012u + 64 * 2 + 2);
    EXPECT_NE(GetMenuState(f, 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(GetMenuItemID(f, 3), 5012u + 64 + 4);
    EXPECT_EQ(GetMenuItemID(e, 1), 5012u + 64 * 3 + 2);
    // Disabled, not greyed; checked.
    EXPECT_EQ(GetMenuState(e, 1, MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED), MF_DISABLED);
    EXPECT_NE(GetMenuState(e, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    char text[80] = {};
    GetMenuString(f, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&New");

    // The handle is copied first because Unbuild clears menuHandle, and the test still has to ask
    // Windows whether the submenu is gone.
    HMENU sub = exportMenu->menuHandle;
    file->Unbuild();
    EXPECT_EQ(file->built, 0);
    EXPECT_EQ(file->menuHandle, 0);
    EXPECT_EQ(exportMenu->menuHandle, 0);
    EXPECT_FALSE(IsMenu(f));
    EXPECT_FALSE(IsMenu(sub));
    file->Unbuild();  // only once built
}

TEST_F(MenuTest, MarksAndTextsReachTheBuiltMenuByPosition) {
    O_Menu* m = Keep(Make("View", {"Top", "Front"}));
    HMENU h = m->Build();
    m->CheckItem(2, 1);
    // A checked entry at position 2 answers 2 rather than 1, so comparing the result with 1 would
    // miss it.
    EXPECT_EQ(m->IsItemChecked(2), 2);
    EXPECT_EQ(m->IsItemChecked(1), 0);
    EXPECT_NE(GetMenuState(h, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
    m->EnableItem(1, 0);
    // Disabling an entry of a built menu greys it, whereas one disabled before Build comes out as
    // MF_DISABLED without the grey.
    EXPECT_EQ(GetMenuState(h, 0, MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED), MF_GRAYED);
    m->EnableItem(1, 1);
    EXPECT_EQ(GetMenuState(h, 0, MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED), 0u);
    m->SetShortcut(2, 'F');
    // The new text must keep what was set earlier: the label is put together again with the
    // mnemonic and Ctrl+F, and the command id stays the same, so the entry still sends its own
    // command.
    m->SetItemText(2, "Front View");
    char text[80] = {};
    GetMenuString(h, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Front View\tCtrl+F");
    EXPECT_EQ(GetMenuItemID(h, 1), m->CommandId(2));
    // Positions outside the menu change nothing.
    m->CheckItem(0, 1);
    m->CheckItem(3, 1);
    EXPECT_EQ(m->IsItemChecked(3), 0);
    EXPECT_EQ(m->DeleteItem(5), ARRAY_BAD_INDEX);
}

TEST_F(MenuTest, ItemsInsertBeforeAPositionAndDeleteWithTheirSubmenus) {
    O_Menu* m = Keep(Make("M", {"A", "C"}));
    // Inserting at 2 puts B ahead of C, giving A, B, C. Deleting position 2 later moves C back up
    // to it.
    EXPECT_EQ(m->InsertItem(2, "B"), 0);
    ASSERT_EQ(m->ItemCount(), 3);
    EXPECT_STREQ(GetMenuItemText(m->Item(2)), "B");
    m->SetSubmenu(2, Make("Sub", {"x"}));
    EXPECT_EQ(m->DeleteItem(2), 0);
    EXPECT_EQ(m->ItemCount(), 2);
    EXPECT_STREQ(GetMenuItemText(m->Item(2)), "C");
}

TEST_F(MenuTest, TheShortcutSearchMatchesModifiersExactlyAndOnlyTheDelKey) {
    O_Menu* m = Keep(Make("Edit", {"Group", "Plain G", "Clear", "Exit", "Off", "Sub", "Undo"}));
    m->SetShortcut(1, 0x2047);  // Ctrl+Shift+G
    m->SetShortcut(2, 0x0047);  // Ctrl+G
    m->SetShortcut(3, 0x0200);  // Del
    m->SetShortcut(4, 0x9400);  // Alt+F4
    m->SetShortcut(5, 'O');
    m->EnableItem(5, 0);
    O_Menu* sub = Make("Sub", {"Inner"});
    sub->SetShortcut(1, 'I');
    m->SetSubmenu(6, sub);
    m->SetShortcut(7, 'Z');
    m->Build();
    struct Case {
        uint16_t key;
        uint32_t held;
        int16_t position;  // 0: none
        O_Menu* in;
    } cases[] = {
        {'G', SHORTCUT_CTRL | SHORTCUT_SHIFT, 1, m},
        {'G', SHORTCUT_CTRL, 2, m},
        {'G', 0, 0, m},                             // no Ctrl: neither
        {'G', SHORTCUT_CTRL | SHORTCUT_ALT, 0, m},  // Alt not in the word
        {SHORTCUT_DEL_KEY, SHORTCUT_SHIFT, 3, m},   // Del whatever is held
        {SHORTCUT_DEL_KEY, 0, 3, m},
        {VK_F4, SHORTCUT_ALT, 0, m},                // shown, never matched
        {'O', SHORTCUT_CTRL, 0, m},                 // disabled
        {'I', SHORTCUT_CTRL, 1, sub},
        {'Z', SHORTCUT_CTRL, 7, m},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->FindShortcut(c.key, c.held), c.position ? c.in->CommandId(c.position) : 0)
            << char(c.key) << " " << c.held;
    // A disabled entry hides its submenu's shortcuts too.
    m->EnableItem(6, 0);
    EXPECT_EQ(m->FindShortcut('I', SHORTCUT_CTRL), 0);
}

// Counts its refreshes and sets entry 1 from a flag, so a test can change the flag and see whether
// the search picked it up.
class RefreshingMenu : public O_Menu {
public:
    void RefreshItems() override {
        ++refreshes;
        EnableItem(1, enabled);
    }
    int refreshes = 0;
    int16_t enabled = 1;
};

TEST_F(MenuTest, FindMenuShortcutRefreshesEachBarMenuBeforeSearching) {
    auto* a = new RefreshingMenu;
    a->Init("A", nullptr);
    a->AppendItem("Cut");
    a->SetShortcut(1, 'X');
    Keep(a);
    O_Menu* b = Keep(Make("B", {"Copy"}));
    b->SetShortcut(1, 'C');
    PutInBar(a);
    PutInBar(b);
    EXPECT_EQ(FindMenuShortcut(MenuBarList, 'C', SHORTCUT_CTRL), b->CommandId(1));
    // The match was in b, yet a was refreshed once on the way. Building a and adding it to the bar
    // did not refresh it.
    EXPECT_EQ(a->refreshes, 1);
    a->enabled = 0;  // the refresh disables it before the search
    EXPECT_EQ(FindMenuShortcut(MenuBarList, 'X', SHORTCUT_CTRL), 0);
    EXPECT_EQ(FindMenuByNumber(MenuBarList, b->menuNumber), b);
    EXPECT_EQ(FindMenuByNumber(MenuBarList, 99), nullptr);
}

TEST_F(MenuTest, ListsPostTheRebuildOnlyWhileOneOfTheirMenusIsInTheBar) {
    O_Menu* inBar = Keep(Make("InBar", {"x"}));
    O_Menu* other = Keep(Make("Other", {"y"}));
    O_Menu* third = Keep(Make("Third", {"z"}));
    auto* list = new O_MenuList;
    list->Init();
    list->Append(other);
    EXPECT_TRUE(Posted().empty()) << "no menu of the list in the bar";
    PutInBar(inBar);
    list->Append(inBar);
    EXPECT_EQ(Posted(), std::vector<int32_t>{CMD_REBUILD_MENUS});
    EXPECT_EQ(IsInMenuBar(list), 1);
    // The menu inserted here is not in the bar. The post comes because inBar, already in the list,
    // is, and the same holds for removing other on the next line.
    list->Insert(0, third);
    list->Remove(other);
    EXPECT_EQ(Posted(), (std::vector<int32_t>{CMD_REBUILD_MENUS, CMD_REBUILD_MENUS}));
    EXPECT_EQ(other->ownerList, nullptr);
    // Removing the list's only bar menu posts nothing: none is left in the bar.
    list->Remove(inBar);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(IsInMenuBar(list), 0);
    // Append takes a menu out of its earlier list.
    auto* second = new O_MenuList;
    second->Init();
    // By now third is the one menu left in the first list, so moving it leaves that list with a
    // count of 0.
    second->Append(third);
    EXPECT_EQ(third->ownerList, second);
    EXPECT_EQ(list->Count(), 0);
    second->Destroy();
    EXPECT_EQ(third->ownerList, nullptr) << "a destroyed list lets go of its menus";
    list->Destroy();
    Posted();
}

TEST_F(MenuTest, DestroyingABarMenuAlwaysHasTheBarRebuilt) {
    // Not passed to Keep, since the test destroys it and TearDown would destroy it a second time.
    O_Menu* m = Make("Gone", {"x"});
    auto* list = new O_MenuList;
    list->Init();
    list->Append(m);
    PutInBar(m);
    // Clears the queue so that the check after Destroy sees that call's post alone.
    Posted();
    HMENU h = m->menuHandle;
    m->Destroy();  // its list holds no other bar menu
    EXPECT_FALSE(IsMenu(h));
    EXPECT_FALSE(MenuBarList->Holds(m));
    EXPECT_EQ(Posted(), std::vector<int32_t>{CMD_REBUILD_MENUS});
    EXPECT_EQ(list->Count(), 0);
    list->Destroy();
    // A menu never in the bar posts nothing.
    Make("Never", {"y"})->Destroy();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(MenuTest, APopUpAnswersItsChoiceAndEndsThePanesTrackingAtItsClientPoint) {
    O_Menu* bar = Keep(Make("Bar", {"b"}));
    PutInBar(bar);
    // Read after the bar menu was built, so it is the number the pop-up will borrow and must
    // return.
    uint16_t counter = MenuNumberCounter;
    O_Menu* pop = Keep(Make("Layers", {"Show", "Hide", "Lock"}));
    // The keys are queued beforehand because TrackPopup does not return until the menu has closed.
    // The first Down lands on Show, the second on Hide, and Return picks position 2.
    driver::Key(VK_DOWN);
    driver::Key(VK_DOWN);
    driver::Key(VK_RETURN);
    EXPECT_EQ(pop->TrackPopup(pane, Point{12, 7}), 2);
    EXPECT_EQ(MenuNumberCounter, counter) << "the pop-up gives its number back";
    EXPECT_EQ(pop->built, 0);
    MSG msg;
    // The menu takes the mouse while it is open, so the pane gets a button-up of its own to finish
    // tracking. It carries the point passed in, unchanged, in the pane's client coordinates.
    ASSERT_TRUE(PeekMessage(&msg, pane, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(LOWORD(DWORD(msg.lParam)), 12);
    EXPECT_EQ(HIWORD(DWORD(msg.lParam)), 7);
    EXPECT_FALSE(PeekMessage(&msg, frame, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) << "the choice was taken";
    // Cancelled: nothing chosen.
    driver::Key(VK_ESCAPE);
    EXPECT_EQ(pop->TrackPopup(pane, Point{12, 7}), 0);
    driver::RunUntilIdle();
}

TEST_F(MenuTest, ACommandQueuedBeforeThePopUpStaysForTheFrame) {
    O_Menu* bar = Keep(Make("Bar", {"b"}));
    PutInBar(bar);
    O_Menu* pop = Keep(Make("Layers", {"Show", "Hide"}));
    // Plain posts this id as the pop-up closes. Although Return picks Show, TrackPopup meets a
    // command that is not its own, answers 0 and leaves that command queued.
    postOnMenuClose = bar->CommandId(1);
    driver::Key(VK_DOWN);
    driver::Key(VK_RETURN);
    EXPECT_EQ(pop->TrackPopup(pane, Point{5, 5}), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, bar->CommandId(1));
    driver::RunUntilIdle();
}

// If each pop-up kept its number, ids would outgrow 16 bits after number 945: 5012 + 64 * 945 + 1
// = 65493 fits, but 946 gives 65557. The 1200 rounds go well past that point.
TEST_F(MenuTest, PopUpsBetweenRebuildsKeepTheirIdsInSixteenBits) {
    O_Menu* pop = Keep(Make("P", {"a"}));
    for (int i = 0; i < 1200; ++i) {
        // Queued before each call so that the pop-up closes at once with nothing chosen.
        driver::Key(VK_ESCAPE);
        pop->TrackPopup(pane, Point{1, 1});
    }
    pop->Build();
    EXPECT_LT(int(CMD_ID_BASE) + 64 * pop->menuNumber + 1, 65536);
    pop->Unbuild();
    driver::RunUntilIdle();
}

TEST_F(MenuTest, TheWindowMenuIsTitledAndEmpty) {
    auto* w = new O_WindowMenu;
    w->Init(nullptr);
    EXPECT_STREQ(w->title, "Window");
    EXPECT_EQ(w->menuLetter, 'W');
    EXPECT_EQ(w->ItemCount(), 0);
    // There are no entries to act on, so the call just has to return.
    w->DoCommand(1, 0);
    DeletePopupMenu(w);
}

}  // namespace
