// The display backend under SDL's offscreen video driver: the screen shown
// scaled, host input turned into messages, dropped files, and the small
// program of the desktop demonstration driven through it.
#include "platform/headless.h"
#include "platform/sdl_backend.h"
#include "platform/shell.h"
#include "platform/window_driver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
// The host's video and input libraries that SDL loads and unloads keep
// allocations the leak checker cannot follow; the layer's own leaks are
// checked by the headless tests.
#define HOST_LIBRARIES_BEGIN() __lsan_disable()
#define HOST_LIBRARIES_END() __lsan_enable()
#else
#define HOST_LIBRARIES_BEGIN()
#define HOST_LIBRARIES_END()
#endif

namespace {

std::vector<MSG> g_seen;
HWND g_client = 0;
int g_answer = 0;

LRESULT Recorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(HDC(wParam), &r, b);
        DeleteObject(b);
        return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class SdlTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        unsetenv("ZS_SCALE");
        ASSERT_TRUE(driver::Start(160, 120, gdi::PixelFormat::Rgb565));
        HOST_LIBRARIES_BEGIN();
        backend = new SdlBackend();
        ASSERT_TRUE(backend->Open(160, 120, 2));
        SetBackend(backend);
        g_seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = "Rec";
        ASSERT_TRUE(RegisterClass(&wc));
    }
    void TearDown() override {
        SetBackend(Headless());
        delete backend;
        HOST_LIBRARIES_END();
    }
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    static void PushKey(SDL_EventType type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    SdlBackend* backend = nullptr;
};

TEST_F(SdlTest, TheScreenIsShownScaledByAWholeFactor) {
    EXPECT_EQ(CurrentBackend(), backend);
    EXPECT_TRUE(CurrentBackend()->HasDisplay());
    HWND h = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 10, 20, 30, 40, 0, 0, 0, nullptr);
    ASSERT_NE(h, 0);
    driver::RunUntilIdle();  // paints and presents
    auto hostPixel = [&](int x, int y) {
        uint32_t p = 0;
        SDL_Rect r{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(backend->Renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
        return p & 0xFFFFFF;
    };
    EXPECT_EQ(hostPixel(2 * 10, 2 * 20), 0xFF0000u);
    EXPECT_EQ(hostPixel(2 * 10 + 1, 2 * 20 + 1), 0xFF0000u);
    EXPECT_EQ(hostPixel(2 * 39 + 1, 2 * 59 + 1), 0xFF0000u);
    COLORREF desk = driver::Pixel(5, 5);
    uint32_t want = (uint32_t(GetRValue(desk)) << 16) | (uint32_t(GetGValue(desk)) << 8) | GetBValue(desk);
    EXPECT_EQ(hostPixel(2 * 5, 2 * 5), want);
    EXPECT_EQ(hostPixel(2 * 40, 2 * 20), want);
}

TEST_F(SdlTest, HostMouseAndKeysBecomeMessages) {
    HWND h = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 10, 20, 100, 80, 0, 0, 0, nullptr);
    Pump();
    g_seen.clear();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 2 * 15 + 1;  // host pixels: screen (15, 25)
    e.button.y = 2 * 25 + 1;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    PushKey(SDL_KEYDOWN, SDLK_a);
    PushKey(SDL_KEYUP, SDLK_a);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    SDL_PushEvent(&e);
    Pump();
    bool down = false, key = false, chr = false;
    for (const MSG& m : g_seen) {
        if (m.hwnd != h) continue;
        if (m.message == WM_LBUTTONDOWN) down = m.lParam == MAKELPARAM(5, 5);
        if (m.message == WM_KEYDOWN) key = m.wParam == 'A';
        if (m.message == WM_CHAR) chr = m.wParam == 'a';
    }
    EXPECT_TRUE(down);
    EXPECT_TRUE(key);
    EXPECT_TRUE(chr);
    EXPECT_EQ(VirtualKeyFromHost(SDLK_F10), VK_F10);
    EXPECT_EQ(VirtualKeyFromHost(SDLK_SEMICOLON), VK_OEM_1);
}

TEST_F(SdlTest, DroppedFilesReachAWindowThatAcceptsThem) {
    HWND h = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 10, 20, 100, 80, 0, 0, 0, nullptr);
    DragAcceptFiles(h, TRUE);
    Pump();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 2 * 30;
    e.motion.y = 2 * 40;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup("/tmp/House.TLV");
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_DROPCOMPLETE;
    SDL_PushEvent(&e);
    g_seen.clear();
    Pump();
    HDROP drop = 0;
    for (const MSG& m : g_seen)
        if (m.hwnd == h && m.message == WM_DROPFILES) drop = HDROP(m.wParam);
    ASSERT_NE(drop, 0);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 1u);
    char name[64];
    DragQueryFile(drop, 0, name, sizeof name);
    EXPECT_STREQ(name, "C:\\tmp\\House.TLV");
    POINT p;
    EXPECT_TRUE(DragQueryPoint(drop, &p));
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 20);
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u);
}

LRESULT DemoFrame(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 100) {
        g_answer = MessageBox(hwnd, "Save changes?", "Zabe Sarnoth", MB_YESNOCANCEL);
        return 0;
    }
    return DefFrameProc(hwnd, g_client, message, wParam, lParam);
}

TEST_F(SdlTest, TheDemonstrationRunsThroughTheHostWindow) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DemoFrame;
    wc.lpszClassName = "DemoFrame";
    ASSERT_TRUE(RegisterClass(&wc));
    wc.lpfnWndProc = DefMDIChildProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "DemoChild";
    ASSERT_TRUE(RegisterClass(&wc));
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 100, "&Close");
    AppendMenu(bar, MF_POPUP, file, "&File");
    HWND frame = CreateWindow("DemoFrame", "Zabe Sarnoth", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 160, 120, 0, bar, 0,
                              nullptr);
    RECT r;
    GetClientRect(frame, &r);
    CLIENTCREATESTRUCT ccs{0, 1000};
    g_client = CreateWindow("MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, frame, HMENU(1), 0, &ccs);
    MDICREATESTRUCT mcs{"DemoChild", "Untitled", 0, 4, 4, 100, 60, WS_VISIBLE, 0};
    ASSERT_NE(SendMessage(g_client, WM_MDICREATE, 0, LPARAM(&mcs)), 0);
    Pump();
    // Alt+F, C opens the box from the menu; N answers it.
    PushKey(SDL_KEYDOWN, SDLK_LALT);
    PushKey(SDL_KEYDOWN, SDLK_f);
    PushKey(SDL_KEYUP, SDLK_f);
    PushKey(SDL_KEYUP, SDLK_LALT);
    PushKey(SDL_KEYDOWN, SDLK_c);
    PushKey(SDL_KEYUP, SDLK_c);
    PushKey(SDL_KEYDOWN, SDLK_n);
    PushKey(SDL_KEYUP, SDLK_n);
    g_answer = 0;
    for (int i = 0; i < 20 && g_answer == 0; ++i) {
        Pump();
        SDL_Delay(1);
    }
    EXPECT_EQ(g_answer, IDNO);
    EXPECT_EQ(GetActiveWindow(), frame);
}

}  // namespace
