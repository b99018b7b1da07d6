// The message loop's shortcut translation and its exits, on their own: a
// window of the frame class with a recording procedure, and a menu bar list
// of built menus.
#include "app/message_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menus.h"
#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/window_driver.h"

namespace {

// Filled by Recorder and read by the tests. SetUp clears it after the window's first messages have
// run, so they are not counted.
std::vector<MSG> seen;

// WM_USER + 2 runs a nested modal loop inside its own handler and is recorded after that loop
// returns. Its place in seen therefore marks the end of the wait, not its start.
LRESULT Recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 2) {
        RunMessageLoop(LoopModal);  // a pop-up pane's wait
        seen.push_back(MSG{h, m, w, l, 0, {0, 0}});
        return 0;
    }
    if (m == WM_KEYDOWN || m == WM_COMMAND || m == WM_USER + 1) seen.push_back(MSG{h, m, w, l, 0, {0, 0}});
    return DefWindowProc(h, m, w, l);
}

class LoopTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder;
        wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
        wc.lpszClassName = WINDOW_CLASS_FRAME;
        ASSERT_TRUE(RegisterClass(&wc));
        frame = CreateWindow(WINDOW_CLASS_FRAME, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0,
                             nullptr);
        // Keys from the driver go to the window with the focus, so the frame needs it before a
        // test presses anything.
        SetActiveWindow(frame);
        SetFocus(frame);
        SetCurrentFrame(frame, 0);
        MenuBarList = new O_MenuBarList;
        MenuBarList->Init();
        MenuNumberCounter = 1;
        edit = new O_Menu;
        edit->Init("Edit", nullptr);
        // The tests name these entries by position, from Undo at 1 to Exit at 7. Several shortcuts
        // share a value with a virtual key that must not trigger them: '-' is 0x2D, also
        // VK_INSERT, and 0x25 is both '%' and VK_LEFT.
        const struct {
            const char* text;
            uint32_t shortcut;
        } entries[] = {{"Undo", 'Z'}, {"Zoom Out", '-'}, {"Semi", ';'}, {"Dot", '.'},
                       {"Clear", 0x0200}, {"Left", 0x25}, {"Exit", 0x9400}};
        for (const auto& e : entries) {
            edit->AppendItem(e.text);
            edit->SetShortcut(edit->ItemCount(), e.shortcut);
        }
        edit->Build();
        MenuBarList->Append(&edit);
        driver::RunUntilIdle();
        seen.clear();
    }
    void TearDown() override {
        edit->Destroy();
        MenuBarList->Destroy();
        MenuBarList = nullptr;
        SetCurrentFrame(0, 0);
        // The hooks capture locals of the test by reference, so none may stay set once the test
        // has ended.
        Headless()->SetIdleHook(nullptr);
    }
    // The key message is run before returning because the key state a thread sees in Windows
    // follows the messages it has taken from its queue.
    void Hold(int vk) {
        driver::KeyDown(vk);
        driver::RunUntilIdle();
    }
    void Release(int vk) {
        driver::KeyUp(vk);
        driver::RunUntilIdle();
    }
    // Built by hand and never queued, so a test can pass it straight to TranslateShortcutKey and
    // then look at what became of wParam.
    MSG KeyDown(WPARAM key) { return MSG{frame, WM_KEYDOWN, key, 1, 0, {0, 0}}; }
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> ids;
        MSG m;
        while (PeekMessage(&m, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE)) ids.push_back(m.wParam);
        return ids;
    }

    HWND frame = 0;
    O_Menu* edit = nullptr;
};

// Translation may rewrite the message as well as post a command. Key 189 turns into '-' and
// matches position 2, and Delete and Backspace both turn into SHORTCUT_DEL_KEY and match position
// 5. Insert, Left and 190 stay as they are and match nothing, though entries with '-', '%' and '.'
// exist.
TEST_F(LoopTest, ShortcutKeysPostTheirCommandOnlyForCharactersWithCtrl) {
    struct Case {
        WPARAM key;
        bool ctrl, shift;
        int16_t position;  // 0: not taken
        WPARAM after;      // the message's key afterwards
    } cases[] = {
        {'Z', true, false, 1, 'Z'},
        {'Z', false, false, 0, 'Z'},
        {189, true, false, 2, '-'},            // OEM minus is '-'
        {VK_INSERT, true, false, 0, VK_INSERT},  // 0x2D is no '-'
        {VK_LEFT, true, false, 0, VK_LEFT},      // nor the arrows '%'
        {VK_F4, true, false, 0, VK_F4},
        {186, true, false, 3, ';'},
        {190, true, false, 0, 190},            // '.' is searched as 190
        {VK_DELETE, false, false, 5, SHORTCUT_DEL_KEY},
        {VK_BACK, true, true, 5, SHORTCUT_DEL_KEY},  // Del whatever is held
        {VK_NUMPAD0, true, false, 0, VK_NUMPAD0},
    };
    for (const Case& c : cases) {
        if (c.ctrl) Hold(VK_CONTROL);
        if (c.shift) Hold(VK_SHIFT);
        MSG m = KeyDown(c.key);
        EXPECT_EQ(TranslateShortcutKey(frame, &m), c.position ? 1 : 0) << c.key;
        EXPECT_EQ(m.wParam, c.after) << c.key;
        // The queue is read before Release runs it, while the posted command is still waiting
        // there.
        EXPECT_EQ(Commands(), c.position ? std::vector<WPARAM>{edit->CommandId(c.position)} : std::vector<WPARAM>{})
            << c.key;
        if (c.shift) Release(VK_SHIFT);
        if (c.ctrl) Release(VK_CONTROL);
    }
    MSG up{frame, WM_KEYUP, 'Z', 1, 0, {0, 0}};
    // Ctrl is held so that the message being a key-up is the one reason left for Z not to match.
    Hold(VK_CONTROL);
    EXPECT_EQ(TranslateShortcutKey(frame, &up), 0) << "only key-downs";
    Release(VK_CONTROL);
}

TEST_F(LoopTest, TheHelpFileLiesBesideTheProgram) {
    char module[300] = {}, help[300] = {};
    GetModuleFileName(AppInstance(), module, 256);
    HelpFilePath(help, sizeof help);
    std::string m = module, h = help;
    // The cut keeps the last backslash: "C:\X\A.EXE" gives "C:\X\", to which the file name is
    // added.
    std::string dir = m.substr(0, m.rfind('\\') + 1);
    EXPECT_EQ(h, dir + "ZSARNTH3.HLP");
    // F1 opens it and stays F1 for the search and the window.
    MSG f1 = KeyDown(VK_F1);
    EXPECT_EQ(TranslateShortcutKey(frame, &f1), 0);
    EXPECT_EQ(f1.wParam, WPARAM(VK_F1));
}

TEST_F(LoopTest, DeleteWithoutItsShortcutReachesTheFocusAs512) {
    // With Clear disabled the search finds no entry for Del, so the key travels on to the focused
    // window, already rewritten.
    edit->EnableItem(5, 0);
    edit->CheckItem(5, 0);
    driver::Key(VK_DELETE);
    // Returning false lets the loop end once the queue is empty.
    Headless()->SetIdleHook([] { return false; });
    RunMessageLoop(0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, UINT(WM_KEYDOWN));
    EXPECT_EQ(seen[0].wParam, SHORTCUT_DEL_KEY);
}

TEST_F(LoopTest, TheLoopPostsTheShortcutsCommandAndDispatchesNoKey) {
    // The keys are queued and not run, so Ctrl is still down when the loop reaches Z.
    driver::KeyDown(VK_CONTROL);
    driver::Key('Z');
    driver::KeyUp(VK_CONTROL);
    RunMessageLoop(0);
    std::vector<WPARAM> commands;
    for (const MSG& m : seen) {
        EXPECT_FALSE(m.message == WM_KEYDOWN && m.wParam == 'Z') << "the key is not dispatched";
        if (m.message == WM_COMMAND) commands.push_back(m.wParam);
    }
    EXPECT_EQ(commands, std::vector<WPARAM>{edit->CommandId(1)});
}

TEST_F(LoopTest, AStrayEndOfModalLeavesTheMainLoopRunning) {
    int idles = 0;
    Headless()->SetIdleHook([&] {
        // The first idle posts a message and the second ends the loop. Had the stray quit stopped
        // the loop, seen would be empty.
        if (idles++ > 0) return false;
        PostMessage(frame, WM_USER + 1, 0, 0);
        return true;
    });
    PostQuitMessage(CMD_END_MODAL);
    EXPECT_EQ(RunMessageLoop(0), 0);
    ASSERT_EQ(seen.size(), 1u) << "the loop went on after the stray quit";
    EXPECT_EQ(seen[0].message, UINT(WM_USER + 1));
}

TEST_F(LoopTest, AModalLoopEndsOnItsQuitAndTheOuterLoopGoesOn) {
    int step = 0;
    // Starts at -1 so that a modal step that never ran cannot pass for a depth.
    int16_t depthInside = -1;
    Headless()->SetIdleHook([&] {
        // Each step runs when the queue is empty. Step 0 starts the modal wait, step 1 runs inside
        // it at depth 1 and ends it, and step 2 runs back in the outer loop. Its wParam of 2
        // identifies that last message in seen.
        switch (step++) {
        case 0: PostMessage(frame, WM_USER + 2, 0, 0); return true;  // its handler waits modally
        case 1:
            depthInside = ModalLoopDepth();
            PostQuitMessage(CMD_END_MODAL);  // what the frame answers to the end code
            return true;
        case 2: PostMessage(frame, WM_USER + 1, 2, 0); return true;  // the main loop still runs
        default: return false;
        }
    });
    EXPECT_EQ(RunMessageLoop(0), 0);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(ModalLoopDepth(), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, UINT(WM_USER + 2)) << "the modal wait returned";
    EXPECT_EQ(seen[1].wParam, 2u);
}

}  // namespace
