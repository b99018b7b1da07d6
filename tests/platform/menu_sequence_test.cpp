// Message sequences of menus: the menu bar and the system menu by keyboard
// and mouse, as the owner window receives them.
#include "sequence_fixture.h"

using namespace sequence;

namespace {

class MenuSequence : public SequenceTest {
protected:
    void SetUp() override {
        SequenceTest::SetUp();
        bar = CreateMenu();
        file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 100, "&Open");
        AppendMenu(file, MF_STRING, 101, "&Close");
        AppendMenu(bar, MF_POPUP, file, "&File");
        AppendMenu(bar, MF_STRING, 300, "&Help");
        frame = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, bar);
        ASSERT_NE(frame, 0);
        Settle();
    }
    HMENU bar = 0, file = 0;
    HWND frame = 0;
};

// The key that closes a menu is the menu's: only its key-up reaches the
// focus window afterwards, never a character.
TEST_F(MenuSequence, TheKeyThatClosesAMenuGivesNoCharacter) {
    driver::KeyWith(VK_MENU, 'F');  // File, open on Open
    driver::Key(VK_RETURN);
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"frame", WM_COMMAND, 100}, {"frame", WM_KEYUP, VK_RETURN}}, {WM_CHAR}))
        << "Enter";
    Log().clear();

    driver::KeyWith(VK_MENU, 'F');
    driver::Key(VK_ESCAPE);  // closes the pop-up, the bar stays
    driver::Key(VK_ESCAPE);  // leaves
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"frame", WM_KEYUP, VK_ESCAPE}}, {WM_CHAR, WM_COMMAND})) << "Escape";
}

}  // namespace

namespace {

constexpr UINT CLOSE_SELECT = 0xFFFF;

// Alt (or F10) enters the menu on its release, when nothing came between;
// pressed again it leaves, and its release does not enter again.
TEST_F(MenuSequence, AltAndF10EnterOnTheReleaseAndToggle) {
    driver::Key(VK_MENU);
    driver::Key(VK_MENU);
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"frame", WM_SYSCOMMAND, SC_KEYMENU},
                         {"frame", WM_INITMENU, bar},
                         {"frame", WM_MENUSELECT, file},  // the first title lights up
                         {"frame", WM_MENUSELECT, 0}}))
        << "Alt";
    Log().clear();

    driver::KeyDown(VK_F10);
    driver::RunUntilIdle();
    EXPECT_EQ(Count("frame", WM_INITMENU), 0u) << "F10 down";
    driver::KeyUp(VK_F10);
    driver::Key(VK_F10);
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"frame", WM_SYSKEYDOWN, VK_F10},
                         {"frame", WM_SYSKEYUP, VK_F10},
                         {"frame", WM_SYSCOMMAND, SC_KEYMENU},
                         {"frame", WM_INITMENU, bar},
                         {"frame", WM_SYSKEYUP, VK_F10}}))
        << "F10";
}

TEST_F(MenuSequence, AltHeldThroughAClickIsNotAltAlone) {
    driver::KeyDown(VK_MENU);
    driver::Click(200, 150);
    driver::KeyUp(VK_MENU);
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"frame", WM_SYSKEYDOWN, VK_MENU}, {"frame", WM_LBUTTONDOWN}, {"frame", WM_SYSKEYUP, VK_MENU}},
                        {WM_INITMENU, WM_SYSCOMMAND}));
}

// The context bit of the Alt key's own messages: set while it goes down,
// clear as it comes up; a key pressed under it has the bit.
TEST_F(MenuSequence, TheAltKeysContextBitSaysWhetherAltIsDown) {
    driver::KeyDown(VK_MENU);
    driver::KeyDown(VK_F4 + 1);  // F5: nothing the system acts on
    driver::KeyUp(VK_F4 + 1);
    driver::KeyUp(VK_MENU);
    driver::RunUntilIdle();
    std::vector<std::pair<UINT, bool>> bits;
    for (const Received& r : Log())
        if (r.message == WM_SYSKEYDOWN || r.message == WM_SYSKEYUP)
            bits.push_back({r.message, (r.lParam & KF_ALTDOWN_BIT) != 0});
    std::vector<std::pair<UINT, bool>> want = {
        {WM_SYSKEYDOWN, true}, {WM_SYSKEYDOWN, true}, {WM_SYSKEYUP, true}, {WM_SYSKEYUP, false}};
    EXPECT_EQ(bits, want);
}

// A command on the bar itself, chosen by its mnemonic, still enters the menu.
TEST_F(MenuSequence, AMnemonicCommandOnTheBarInitialisesTheMenu) {
    driver::KeyWith(VK_MENU, 'H');
    driver::RunUntilIdle();
    EXPECT_TRUE(Matches({{"frame", WM_INITMENU, bar}, {"frame", WM_COMMAND, 300}}));
}

class SystemBoxSequence : public SequenceTest {};

// Alt alone on a window without a menu bar lights up its system box; the
// menu drops down only on Enter or an arrow, and Escape from it goes back to
// the box.
TEST_F(SystemBoxSequence, AltAloneWithoutABarHighlightsTheSystemBox) {
    HWND plain = Make("plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    Settle();
    int cap = GetSystemMetrics(SM_CYCAPTION), f = GetSystemMetrics(SM_CXFRAME);
    POINT box{int16_t(f + cap / 2), int16_t(f + 2)};  // inside the box, above its bar
    COLORREF plainBox = driver::Pixel(box.x, box.y);
    std::vector<bool> popupShown;
    std::vector<COLORREF> boxPixels;
    int step = 0;
    driver::SetScript([&]() {
        popupShown.push_back(FindWindow("#32768", nullptr) != 0);
        boxPixels.push_back(driver::Pixel(box.x, box.y));
        switch (step++) {
        case 0: driver::Key(VK_DOWN); return true;
        case 1: driver::Key(VK_ESCAPE); return true;
        case 2: driver::Key(VK_ESCAPE); return true;
        default: return false;
        }
    });
    driver::Key(VK_MENU);
    driver::RunUntilIdle();
    EXPECT_EQ(popupShown, (std::vector<bool>{false, true, false}));
    ASSERT_EQ(boxPixels.size(), 3u);
    EXPECT_NE(boxPixels[0], plainBox);
    EXPECT_NE(boxPixels[2], plainBox);
    EXPECT_EQ(driver::Pixel(box.x, box.y), plainBox);  // left: back to normal
    HMENU sys = GetSystemMenu(plain, FALSE);
    EXPECT_TRUE(Matches({{"plain", WM_SYSCOMMAND, SC_KEYMENU},
                         {"plain", WM_INITMENU, sys},
                         {"plain", WM_MENUSELECT, sys},
                         {"plain", WM_INITMENUPOPUP, sys},
                         {"plain", WM_MENUSELECT, ANY, OPTIONAL},  // the first item
                         {"plain", WM_MENUSELECT, 0}},
                        {WM_COMMAND}));
}

}  // namespace

namespace {

// While a menu waits for input its owner hears WM_ENTERIDLE with the window
// of the menu shown, once each time it goes idle.
TEST_F(MenuSequence, AWaitingMenuTellsItsOwner) {
    std::vector<size_t> idleSeen;
    int step = 0;
    driver::SetScript([&]() {
        idleSeen.push_back(Count("frame", WM_ENTERIDLE));
        switch (step++) {
        case 0: driver::Key(VK_DOWN); return true;
        case 1: driver::Key(VK_ESCAPE); driver::Key(VK_ESCAPE); return true;
        default: return false;
        }
    });
    driver::KeyWith(VK_MENU, 'F');
    driver::RunUntilIdle();
    EXPECT_EQ(idleSeen, (std::vector<size_t>{1, 2}));
    HWND shown = 0;
    for (const Received& r : Log())
        if (r.message == WM_ENTERIDLE) {
            EXPECT_EQ(r.wParam, MSGF_MENU);
            shown = HWND(r.lParam);
        }
    EXPECT_NE(shown, 0);
    EXPECT_NE(shown, frame);  // the pop-up that was open
    EXPECT_EQ(Count("frame", WM_CANCELMODE), 0u);
}

}  // namespace
