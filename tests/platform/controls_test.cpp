// The standard controls used through IsDialogMessage, as the program's
// dialog panes use them.
#include "platform/window_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One WM_COMMAND as the dialog's window procedure received it: the control's id and its
// notification code.
struct Command {
    WPARAM id;
    WORD code;
};
std::vector<Command> g_commands;

// Logs what the controls report. The id is the whole of wParam and the code is the high word of
// lParam, the 16-bit layout; Win32 packs the code into wParam instead.
LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) g_commands.push_back({wParam, HIWORD(DWORD(lParam))});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Searches the whole log, so it tells nothing about order or repeats. A test that wants to know
// what one action caused has to clear g_commands first.
bool Saw(WPARAM id, WORD code) {
    for (const Command& c : g_commands)
        if (c.id == id && c.code == code) return true;
    return false;
}

// Builds a small options window from the standard controls. Creation order matters: it is the
// order Tab follows, and it decides which control a label's mnemonic reaches. WS_GROUP starts a
// new group for the arrow keys, and WS_TABSTOP lets Tab stop at a control.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        g_commands.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = DialogProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = "Dlg";
        ASSERT_TRUE(RegisterClass(&wc));
        // An ordinary window of the class registered above. It behaves as a dialog because Pump
        // hands its messages to IsDialogMessage.
        dlg = CreateWindowEx(WS_EX_DLGMODALFRAME, "Dlg", "Options", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100,
                             360, 260, 0, 0, 0, nullptr);
        // For a child window the menu argument carries the control's id, which comes back in
        // WM_COMMAND.
        auto add = [&](const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h) {
            return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg, HMENU(id), 0, nullptr);
        };
        // Made just before the edit and without a tab stop, so Alt+N or a plain N leads on to the
        // edit.
        label = add("STATIC", "&Name:", 0, 10, 10, 10, 60, 16);
        edit = add("EDIT", "", WS_BORDER | WS_TABSTOP | WS_GROUP, 11, 80, 10, 150, 20);
        grid = add("BUTTON", "&Grid", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 12, 10, 40, 100, 16);
        top = add("BUTTON", "&Top", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 13, 10, 60, 100, 16);
        // Without WS_GROUP this stays in the group that Top started; the combo box's WS_GROUP
        // closes it.
        side = add("BUTTON", "&Side", BS_AUTORADIOBUTTON, 14, 10, 80, 100, 16);
        combo = add("COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 15, 10, 110, 150, 20);
        ok = add("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 200, 200, 60, 24);
        cancel = add("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 270, 200, 60, 24);
        for (const char* s : {"Inches", "Feet", "Metres"}) SendMessage(combo, CB_ADDSTRING, 0, LPARAM(s));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        SendMessage(top, BM_SETCHECK, 1, 0);
        SetFocus(edit);
        // Setting the selection, the check mark and the focus may itself cause notifications. They
        // are delivered now and then cleared, so each test starts with an empty log.
        Pump();
        g_commands.clear();
    }
    void TearDown() override { driver::SetScript(nullptr); }
    // Delivers what is queued and returns. Driver input has no effect on the controls until this
    // runs, so tests call it before checking.
    void Pump() {
        MSG msg;
        // The bound ends the loop if messages keep arriving, for example a paint request that is
        // not being satisfied, so a test fails instead of hanging.
        for (int guard = 0; guard < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++guard) {
            // A message that IsDialogMessage has handled must not be dispatched again, or a key
            // would act twice.
            if (IsDialogMessage(dlg, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    std::string Text(HWND h) {
        char t[128];
        GetWindowText(h, t, sizeof t);
        return t;
    }
    HWND dlg = 0, label = 0, edit = 0, grid = 0, top = 0, side = 0, combo = 0, ok = 0, cancel = 0;
};

TEST_F(ControlsTest, EveryControlKeepsTheFontItIsGivenAndRedrawsWhenAsked) {
    HFONT big = CreateFont(24, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    ASSERT_NE(big, 0);
    for (HWND c : {label, edit, grid, combo, ok}) {
        SCOPED_TRACE(Text(c));
        EXPECT_EQ(HFONT(SendMessage(c, WM_GETFONT, 0, 0)), 0);  // the system font until told
        // Finishes pending paints, so that an update region found below can come from WM_SETFONT
        // alone.
        Pump();
        RECT u;
        // With FALSE the font is stored without a redraw; with TRUE the control is also
        // invalidated.
        SendMessage(c, WM_SETFONT, WPARAM(big), FALSE);
        EXPECT_FALSE(GetUpdateRect(c, &u, FALSE));
        SendMessage(c, WM_SETFONT, WPARAM(big), TRUE);
        EXPECT_TRUE(GetUpdateRect(c, &u, FALSE));
        EXPECT_EQ(HFONT(SendMessage(c, WM_GETFONT, 0, 0)), big);
    }
    // Paints still pending would use the font, so they are finished before it is deleted.
    Pump();
    DeleteObject(big);
}

TEST_F(ControlsTest, AnEditLosingTheFocusTellsItsParent) {
    ASSERT_EQ(GetFocus(), edit);
    driver::Key(VK_TAB);
    Pump();
    EXPECT_NE(GetFocus(), edit);
    EXPECT_TRUE(Saw(11, EN_KILLFOCUS));
    // The first loss of focus is in the log; without clearing it the check below would find that
    // one.
    g_commands.clear();
    driver::Key(VK_TAB);  // focus moves on between buttons: the edit says nothing more
    Pump();
    EXPECT_FALSE(Saw(11, EN_KILLFOCUS));
}

TEST_F(ControlsTest, TabWalksTheTabStopsAndShiftTabGoesBack) {
    // The walk starts from the edit. Side is missing because it has no tab stop, and after Cancel
    // the order wraps to the edit.
    std::vector<HWND> order = {grid, top, combo, ok, cancel, edit};
    for (HWND want : order) {
        driver::Key(VK_TAB);
        Pump();
        EXPECT_EQ(GetFocus(), want);
    }
    // Shift is held around the Tab, and going back from the first tab stop wraps to the last one,
    // Cancel.
    driver::KeyDown(VK_SHIFT);
    driver::Key(VK_TAB);
    driver::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(GetFocus(), cancel);
    // Disabled and hidden controls are passed over.
    EnableWindow(grid, FALSE);
    SetFocus(edit);
    driver::Key(VK_TAB);
    Pump();
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(ControlsTest, EditTypesSelectsAndCopiesWithinTheControl) {
    driver::Type("hello world");
    Pump();
    EXPECT_EQ(Text(edit), "hello world");
    EXPECT_TRUE(Saw(11, EN_CHANGE));
    driver::Key(VK_HOME);
    driver::KeyDown(VK_SHIFT);
    for (int i = 0; i < 5; ++i) driver::Key(VK_RIGHT);
    // Shift has to be up before End is pressed, or End would extend the selection and the paste
    // would replace it.
    driver::KeyUp(VK_SHIFT);
    Pump();
    // The start of the selection is in the low word and its end, one past the last character, in
    // the high word.
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(0, 5)));
    driver::KeyWith(VK_CONTROL, 'C');
    driver::Key(VK_END);
    driver::KeyWith(VK_CONTROL, 'V');
    driver::Key(VK_BACK);
    driver::Key(VK_HOME);
    driver::Key(VK_DELETE);
    Pump();
    // Pasting at the end gives "hello worldhello"; Backspace takes the last o, and Home with
    // Delete takes the first h. That leaves 14 characters, the end of the selection checked below.
    EXPECT_EQ(Text(edit), "ello worldhell");
    // Tabbing into an edit selects all of it.
    driver::Key(VK_TAB);
    driver::KeyDown(VK_SHIFT);
    driver::Key(VK_TAB);
    driver::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), LRESULT(MAKELONG(0, 14)));
    // The whole text is selected, so the typed letter replaces it.
    driver::Type("x");
    Pump();
    EXPECT_EQ(Text(edit), "x");
    // The limit counts the text already there: after "x" there is room for y and z, and the w is
    // dropped.
    SendMessage(edit, EM_LIMITTEXT, 3, 0);
    driver::Type("yzw");
    Pump();
    EXPECT_EQ(Text(edit), "xyz");
}

TEST_F(ControlsTest, SpaceAndMnemonicsPressButtons) {
    SetFocus(grid);
    driver::Key(VK_SPACE);
    Pump();
    EXPECT_EQ(SendMessage(grid, BM_GETCHECK, 0, 0), 1);
    EXPECT_TRUE(Saw(12, BN_CLICKED));
    // Works without Alt because a check box does not ask for characters. It is the second press,
    // so the box goes from checked back to clear.
    driver::Type("g");  // the mnemonic, from a control that does not take characters
    Pump();
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), 0u);
    // A label's mnemonic focuses the control after it.
    driver::Type("n");
    Pump();
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(ControlsTest, ArrowsMoveTheChoiceWithinARadioGroup) {
    SetFocus(top);
    // In a group of automatic radio buttons an arrow key moves the focus and the check mark
    // together, and the button left behind is cleared.
    driver::Key(VK_DOWN);
    Pump();
    EXPECT_EQ(GetFocus(), side);
    EXPECT_EQ(SendMessage(side, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(top, BM_GETCHECK, 0, 0), 0);
    driver::Key(VK_DOWN);  // the group wraps
    Pump();
    EXPECT_EQ(GetFocus(), top);
    EXPECT_EQ(SendMessage(top, BM_GETCHECK, 0, 0), 1);
}

TEST_F(ControlsTest, EnterPressesTheDefaultOrFocusedButtonAndEscapeCancels) {
    // The focus is in the edit, which is no push button, so Enter goes to the default button, OK.
    driver::Key(VK_RETURN);
    Pump();
    EXPECT_TRUE(Saw(IDOK, BN_CLICKED));
    // Emptied so that the later check for no click on OK covers the Enter on Cancel alone.
    g_commands.clear();
    SetFocus(cancel);
    driver::Key(VK_RETURN);
    Pump();
    EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
    EXPECT_FALSE(Saw(IDOK, BN_CLICKED));
    g_commands.clear();
    SetFocus(edit);
    // Escape reports IDCANCEL although the focus is in the edit.
    driver::Key(VK_ESCAPE);
    Pump();
    EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
    g_commands.clear();
    RECT r;
    GetWindowRect(ok, &r);
    driver::Click(r.left + 5, r.top + 5);
    Pump();
    EXPECT_TRUE(Saw(IDOK, BN_CLICKED));
}

TEST_F(ControlsTest, DropDownListChoosesByKeyboardAndMouse) {
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    SetFocus(combo);
    driver::Key(VK_DOWN);  // closed: the choice moves at once
    Pump();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Saw(15, CBN_SELENDOK));
    g_commands.clear();
    // Alt+Down opens the list without moving the choice. The next Down goes from row 1 to row 2,
    // and Enter takes it and closes the list.
    driver::KeyWith(VK_MENU, VK_DOWN);
    Pump();
    EXPECT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    driver::Key(VK_DOWN);
    driver::Key(VK_RETURN);  // taken by the list, not the dialog's default button
    Pump();
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Saw(15, CBN_SELENDOK));
    EXPECT_FALSE(Saw(IDOK, BN_CLICKED));
    char text[32];
    SendMessage(combo, CB_GETLBTEXT, 2, LPARAM(text));
    EXPECT_STREQ(text, "Metres");
    // By mouse: click the box, then the first row of the list under it.
    g_commands.clear();
    RECT r;
    // Read while the list is closed, so r.bottom is the lower edge of the box and 4 pixels below
    // it lies the first row.
    GetWindowRect(combo, &r);
    driver::Click(r.left + 5, r.top + 5);
    Pump();
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    driver::Click(r.left + 5, r.bottom + 4);
    Pump();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Saw(15, CBN_SELENDOK));
    // Escape while dropped cancels and leaves the choice.
    g_commands.clear();
    driver::KeyWith(VK_MENU, VK_DOWN);
    // Moves the highlight to row 1 in the open list. Escape discards that, so the choice stays at
    // 0, and the list uses up the key, so the dialog is not cancelled.
    driver::Key(VK_DOWN);
    driver::Key(VK_ESCAPE);
    Pump();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Saw(15, CBN_SELENDCANCEL));
    EXPECT_FALSE(Saw(IDCANCEL, BN_CLICKED));
}

TEST_F(ControlsTest, ListBoxSortsAndSelectsByClick) {
    // LBS_NOTIFY is what makes the list report LBN_SELCHANGE to its parent.
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 180, 40, 120, 100, dlg,
                             HMENU(16), 0, nullptr);
    // Added out of order, so finding Apple at index 0 shows the sorting.
    for (const char* s : {"pear", "Apple", "fig"}) SendMessage(list, LB_ADDSTRING, 0, LPARAM(s));
    char text[16];
    SendMessage(list, LB_GETTEXT, 0, LPARAM(text));
    EXPECT_STREQ(text, "Apple");
    // A new list has no selection until something is clicked.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    RECT r;
    GetWindowRect(list, &r);
    driver::Click(r.left + 5, r.top + 20);  // the second row
    Pump();
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Saw(16, LBN_SELCHANGE));
    // Index 9 is past the three entries, which is an error and removes nothing.
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 9, 0), LB_ERR);
}

TEST_F(ControlsTest, WindowScrollBarsSendTheirCodes) {
    // Reuses the class SetUp registered, because the bar belongs to the window itself and is no
    // separate control.
    HWND pane = CreateWindow("Dlg", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 180, 40, 120, 100, dlg, HMENU(17), 0,
                             nullptr);
    SetScrollRange(pane, SB_VERT, 0, 10, TRUE);
    // Returns the previous position, 0, and not the new one.
    EXPECT_EQ(SetScrollPos(pane, SB_VERT, 20, TRUE), 0);
    EXPECT_EQ(GetScrollPos(pane, SB_VERT), 10);  // held to the range
    int lo = -1, hi = -1;
    GetScrollRange(pane, SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    RECT c;
    GetClientRect(pane, &c);
    // The bar takes its width from the client area; when it is hidden below, the client area is
    // the full 120 again.
    EXPECT_EQ(c.right, 120 - GetSystemMetrics(SM_CXVSCROLL));
    SetScrollRange(pane, SB_VERT, 0, 0, TRUE);  // an empty range hides the bar
    GetClientRect(pane, &c);
    EXPECT_EQ(c.right, 120);
}

}  // namespace
