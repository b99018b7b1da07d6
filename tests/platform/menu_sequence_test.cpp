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
