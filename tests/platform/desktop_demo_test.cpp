// A small program driven by injected input: a frame with a menu bar, an MDI
// child that draws, and a modal message box opened from the menu. The screen
// with all three is compared with a picture a person has looked at.
#include "platform/window_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The MDI client window that DefFrameProc has to be given. It is still 0 while the frame is being
// created, because the client is made afterwards as the frame's child.
HWND g_client = 0;
// The button that closed the message box, kept here because the window procedure has no other way
// to hand it to the test.
int g_answer = 0;

// Command 100 is the Close item. MessageBox runs its own message loop, so this call returns after
// the box is closed, with the answer stored. Other messages go to DefFrameProc, which an MDI frame
// needs in place of DefWindowProc.
LRESULT DemoFrame(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 100) {
        g_answer = MessageBox(hwnd, "Save changes to Untitled?", "Zabe Sarnoth", MB_YESNOCANCEL | MB_ICONQUESTION);
        return 0;
    }
    return DefFrameProc(hwnd, g_client, message, wParam, lParam);
}

LRESULT DemoChild(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dc, red);
        Ellipse(dc, 10, 10, 90, 60);
        // A brush must not be deleted while a device context has it selected, so the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(red);
        TextOut(dc, 10, 70, "Design View", 11);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefMDIChildProc(hwnd, message, wParam, lParam);
}

// A file that cannot be opened gives an empty vector and no error. The tests therefore assert that
// the screenshot is not empty, since two missing files would compare equal.
std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DesktopDemo, FrameMenuMdiChildAndModalBoxDrivenByInput) {
    // Screen size and pixel format are part of the expected picture, because the saved file is
    // compared byte for byte.
    ASSERT_TRUE(driver::Start(400, 400, gdi::PixelFormat::Packed4));
    WNDCLASS wc{};
    wc.lpfnWndProc = DemoFrame;
    wc.lpszClassName = "DemoFrame";
    ASSERT_TRUE(RegisterClass(&wc));
    wc.lpfnWndProc = DemoChild;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "DemoChild";
    ASSERT_TRUE(RegisterClass(&wc));
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), window = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&Close\tCtrl+W");
    AppendMenu(window, MF_STRING, 101, "&Tile");
    // With MF_POPUP the id argument holds the handle of the submenu.
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_POPUP, window, "&Window");
    HWND frame = CreateWindow("DemoFrame", "Zabe Sarnoth", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 10,
                              10, 380, 370, 0, bar, 0, nullptr);
    RECT r;
    GetClientRect(frame, &r);
    // The Window menu is where the client lists its children. Their ids count up from 1000, clear
    // of the menu's own 100 and 101.
    CLIENTCREATESTRUCT ccs{window, 1000};
    // Made after the frame and sized to its client area, as measured just above.
    g_client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, r.right, r.bottom, frame,
                            HMENU(1), 0, &ccs);
    // MDI children are made by sending WM_MDICREATE to the client, not by creating the window
    // directly. This one is 200 by 140 at (8, 8) in the client.
    MDICREATESTRUCT mcs{"DemoChild", "Untitled", 0, 8, 8, 200, 140, WS_VISIBLE, 0};
    HWND child = HWND(SendMessage(g_client, WM_MDICREATE, 0, LPARAM(&mcs)));
    ASSERT_NE(child, 0);
    // Lets the windows paint themselves before any input is sent.
    driver::RunUntilIdle();

    // File, Close: the box comes up; the script looks and then answers No.
    std::string shot = testing::TempDir() + std::to_string(getpid()) + "_desktop_demo.bmp";
    bool looked = false;
    // Called when the loop in charge has nothing left to do. Alt+F and C are used up first, so the
    // first call comes from inside the message box's loop. There it saves the screen and types N
    // for No; returning false later says there is no more input.
    driver::SetScript([&] {
        if (looked) return false;
        looked = true;
        EXPECT_TRUE(driver::SaveScreen(shot.c_str()));
        driver::Type("n");
        return true;
    });
    driver::KeyWith(VK_MENU, 'F');
    driver::Type("c");
    driver::RunUntilIdle();
    // The script refers to locals of this test, so it is removed before they go away.
    driver::SetScript(nullptr);
    EXPECT_TRUE(looked);
    EXPECT_EQ(g_answer, IDNO);
    // A modal box disables its owner while it is open; the frame has to be active and enabled
    // again afterwards.
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_TRUE(IsWindowEnabled(frame));
    std::vector<char> got = Bytes(shot), want = Bytes(std::string(ZS_FIXTURES) + "/desktop_demo.bmp");
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got == want) << "the screen differs from tests/fixtures/desktop_demo.bmp; see " << shot;
}

TEST(DesktopDemo, AnOpenMenuShowsStatesAndShortcutText) {
    ASSERT_TRUE(driver::Start(320, 200, gdi::PixelFormat::Packed4));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "MenuFrame";
    ASSERT_TRUE(RegisterClass(&wc));
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), view = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, "&Open...\tCtrl+O");
    AppendMenu(file, MF_STRING | MF_GRAYED, 2, "&Save");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING | MF_CHECKED, 3, "&Grid\tCtrl+G");
    AppendMenu(file, MF_POPUP, view, "&View");
    // Added after the submenu was attached: the File menu refers to it by handle, so the item
    // still shows up.
    AppendMenu(view, MF_STRING, 4, "&Top");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_STRING, 5, "&Help");
    CreateWindow("MenuFrame", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 180, 0, bar, 0, nullptr);
    driver::RunUntilIdle();
    std::string shot = testing::TempDir() + std::to_string(getpid()) + "_desktop_menu.bmp";
    bool looked = false;
    driver::SetScript([&] {
        // The picture is taken once, while the menu is open. The first Escape closes the popup and
        // the second leaves the menu bar, which ends the menu's own loop.
        if (looked) return false;
        looked = true;
        EXPECT_TRUE(driver::SaveScreen(shot.c_str()));
        driver::Key(VK_ESCAPE);
        driver::Key(VK_ESCAPE);
        return true;
    });
    // Opens File with its first item selected, so one Down reaches the second.
    driver::KeyWith(VK_MENU, 'F');
    driver::Key(VK_DOWN);  // from Open to the greyed Save, which can be selected but not chosen
    driver::RunUntilIdle();
    driver::SetScript(nullptr);
    EXPECT_TRUE(looked);
    std::vector<char> got = Bytes(shot), want = Bytes(std::string(ZS_FIXTURES) + "/desktop_menu.bmp");
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got == want) << "the screen differs from tests/fixtures/desktop_menu.bmp; see " << shot;
}

}  // namespace
