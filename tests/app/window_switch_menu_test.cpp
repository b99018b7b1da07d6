// The Window menu: switching the front document between its design and walk
// windows, the gallery strip following the design window, and the checks.
#include "app/window_switch_menu.h"

#include "framework_fixture.h"

namespace {

// A document frame whose windows are plain pointers, so a test can take one away by setting it to
// null. Relayouts and moves go into one common log, which makes their order relative to each other
// visible.
class ViewsFrame : public TestFrame {
public:
    O_Window* GetDesignWindow() override { return design; }
    O_Window* GetWalkWindow() override { return walk; }
    O_Window* ActiveGallery() override { return gallery; }
    void Relayout(int16_t code) override { log.push_back("relayout " + std::to_string(code)); }
    void FrameMoved() override { log.push_back("moved"); }
    O_Window* design = nullptr;
    O_Window* walk = nullptr;
    O_Window* gallery = nullptr;
    std::vector<std::string> log;
};

class WindowSwitchMenuTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        front = new ViewsFrame;
        ASSERT_EQ(front->Init(0, 0, FRAME_CREATE_WINDOW), 1);
        frames.push_back(front);
        front->design = NewWindow(front, Rect{0, 0, 100, 100}, 0);
        front->walk = NewWindow(front, Rect{0, 0, 100, 100}, 0);
        front->gallery = NewWindow(front, Rect{0, 0, 50, 100}, WF_PALETTE_PLAIN);
        // The walk window is left hidden, so each test starts from the state that Visible writes
        // as "D-G".
        front->design->Show();
        front->gallery->Show();
        menu = new O_WindowSwitchMenu;
        ASSERT_EQ(menu->Build(front), 0);
        ASSERT_EQ(FrontDocument(), front);
        front->log.clear();  // the moves of setting up
    }
    void TearDown() override {
        menu->Destroy();
        FrameworkTest::TearDown();
    }
    // Always three characters, for the design window, the walk window and the gallery, with "-"
    // for a hidden one. It needs all three pointers, so it cannot be used once a test has set one
    // to null.
    std::string Visible() {
        return std::string(front->design->IsVisible() ? "D" : "-") + (front->walk->IsVisible() ? "W" : "-") +
               (front->gallery->IsVisible() ? "G" : "-");
    }
    ViewsFrame* front = nullptr;
    O_WindowSwitchMenu* menu = nullptr;
};

TEST_F(WindowSwitchMenuTest, TheMenuHasItsTitleEntriesAndShortcut) {
    EXPECT_STREQ(menu->title, "Window");
    EXPECT_EQ(menu->menuLetter, 'W');
    EXPECT_EQ(menu->sortKey, 5);
    ASSERT_EQ(menu->ItemCount(), 3);
    EXPECT_STREQ(GetMenuItemText(menu->Item(1)), "Design");
    EXPECT_STREQ(GetMenuItemText(menu->Item(2)), "Walk");
    EXPECT_STREQ(GetMenuItemText(menu->Item(3)), "Toggle Windows");
    EXPECT_EQ(ShortcutLabel(GetMenuItemShortcut(menu->Item(3))), "Ctrl+T");
    EXPECT_EQ(GetMenuItemLetter(menu->Item(2)), 'W');
}

// From "D-G" the first toggle hides the gallery along with the design window, and the second
// brings both back.
TEST_F(WindowSwitchMenuTest, ToggleSwapsTheViewsAndTheGalleryStripFollowsTheDesignWindow) {
    menu->DoCommand(WINDOW_MENU_TOGGLE, 0);
    EXPECT_EQ(Visible(), "-W-");
    menu->DoCommand(WINDOW_MENU_TOGGLE, 0);
    EXPECT_EQ(Visible(), "D-G");
    // The strip is switched before the gallery shows or hides, and the frame
    // refits its views last.
    EXPECT_EQ(front->log, (std::vector<std::string>{"relayout 1", "moved", "relayout 1", "moved"}));
}

// Two commands give three log entries. The toggle relays the strip and refits the frame, while
// choosing the view that is already showing only refits it.
TEST_F(WindowSwitchMenuTest, ToggleWithNeitherWindowVisibleShowsTheDesignWindow) {
    front->design->Hide();
    front->gallery->Hide();
    menu->DoCommand(WINDOW_MENU_TOGGLE, 0);
    EXPECT_EQ(Visible(), "D-G");
    menu->DoCommand(WINDOW_MENU_DESIGN, 0);  // already there: the strip stays
    EXPECT_EQ(front->log, (std::vector<std::string>{"relayout 1", "moved", "moved"}));
}

// The windows are hidden and shown directly here, not through the menu, so the checks can only
// come out right if RefreshItems asks the windows themselves.
TEST_F(WindowSwitchMenuTest, ChecksFollowTheWindowsWhoeverHidThem) {
    menu->RefreshItems();
    EXPECT_EQ(menu->IsItemChecked(WINDOW_MENU_DESIGN), MENU_ITEM_CHECKED);
    EXPECT_EQ(menu->IsItemChecked(WINDOW_MENU_WALK), 0);
    front->design->Hide();
    front->walk->Show();
    menu->RefreshItems();
    EXPECT_EQ(menu->IsItemChecked(WINDOW_MENU_DESIGN), 0);
    EXPECT_EQ(menu->IsItemChecked(WINDOW_MENU_WALK), MENU_ITEM_CHECKED);
    // Without the walk window nothing is checked for it and nothing fails.
    front->walk = nullptr;
    // Only the frame's pointers are cleared; the windows themselves are not destroyed.
    front->gallery = nullptr;
    menu->RefreshItems();
    menu->DoCommand(WINDOW_MENU_WALK, 0);
    EXPECT_EQ(menu->IsItemChecked(WINDOW_MENU_WALK), 0);
    // The design window was hidden earlier in the test, and asking for the missing walk window
    // does not bring it back.
    EXPECT_FALSE(front->design->IsVisible());
}

}  // namespace
