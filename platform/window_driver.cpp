/*
 * Turns calls into input events for the headless backend, runs the message loop over them and
 * reads the resulting screen back. Start comes first, as it drops the state of an earlier run and
 * sets up the new desktop. The mouse and key calls just queue events stamped with the clock;
 * windows react when RunUntilIdle or a modal loop takes messages. Events, clock and idle hook all
 * live in the one Headless() object, so they are shared by whoever drives it.
 */
#include "platform/window_driver.h"

#include "platform/bmp_save.h"
#include "platform/headless.h"
#include "platform/window_internal.h"

#include <cctype>
#include <cstring>

namespace user {
void SetMessageBoxAnswer(std::function<int(const char*, const char*, UINT)> answer);
}

namespace driver {

namespace {
void Push(InputEvent::Kind kind, int x, int y, int button, int key) {
    InputEvent e{};
    e.kind = kind;
    e.x = int16_t(x);
    e.y = int16_t(y);
    e.button = uint8_t(button);
    e.key = uint16_t(key);
    e.time = GetTickCount();
    Headless()->PushInput(e);
}
}  // namespace

bool Start(int width, int height, gdi::PixelFormat format) {
    // The old windows go before the screen is replaced, and the new window layer starts after
    // HeadlessStart has succeeded. On failure Start returns without one.
    user::ResetUser();
    Headless()->ClearInput();
    Headless()->SetIdleHook(nullptr);
    Headless()->SetClock(1000);
    user::SetMessageBoxAnswer(nullptr);
    if (!HeadlessStart(width, height, format)) return false;
    user::EnsureUser();
    return true;
}

void MouseMove(int x, int y) { Push(InputEvent::MouseMove, x, y, 0, 0); }
void MouseDown(int x, int y, int button) { Push(InputEvent::MouseDown, x, y, button, 0); }
void MouseUp(int x, int y, int button) { Push(InputEvent::MouseUp, x, y, button, 0); }
void Click(int x, int y, int button) {
    MouseMove(x, y);
    MouseDown(x, y, button);
    MouseUp(x, y, button);
}
void KeyDown(int vk) { Push(InputEvent::KeyDown, 0, 0, 0, vk); }
void KeyUp(int vk) { Push(InputEvent::KeyUp, 0, 0, 0, vk); }
void Key(int vk) {
    KeyDown(vk);
    KeyUp(vk);
}
void KeyWith(int modifierVk, int vk) {
    KeyDown(modifierVk);
    Key(vk);
    KeyUp(modifierVk);
}

// Characters without a key here are skipped. Shift is pressed and released around each character
// that needs it, so none stays held at the end.
void Type(const char* text) {
    // The position of a character is its digit key: '!' is at 1 and gives '1', ')' at 0 gives '0'.
    static const char shifted[] = ")!@#$%^&*(";
    static const struct {
        char plain, shift;
        int vk;
    } punct[] = {{';', ':', VK_OEM_1}, {'=', '+', VK_OEM_PLUS}, {',', '<', VK_OEM_COMMA},
                 {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
                 {'`', '~', VK_OEM_3}, {'[', '{', VK_OEM_4}, {'\\', '|', VK_OEM_5},
                 {']', '}', VK_OEM_6}, {'\'', '"', VK_OEM_7}};
    for (const char* c = text; c && *c; ++c) {
        int vk = 0;
        bool shift = false;
        // The ctype functions are undefined for negative values, which a plain char above 0x7F may
        // have.
        unsigned char u = static_cast<unsigned char>(*c);
        if (std::isalpha(u)) {
            // The key code of a letter is its capital, so 'a' and 'A' both give 'A' and differ by
            // Shift.
            vk = std::toupper(u);
            shift = std::isupper(u);
        } else if (std::isdigit(u)) {
            vk = u;
        } else if (const char* s = std::strchr(shifted, u); s && u) {
            vk = '0' + int(s - shifted);
            shift = true;
        } else if (u == ' ') {
            vk = VK_SPACE;
        } else if (u == '\n' || u == '\r') {
            vk = VK_RETURN;
        } else if (u == '\t') {
            vk = VK_TAB;
        } else {
            for (const auto& p : punct) {
                if (p.plain == *c) vk = p.vk;
                if (p.shift == *c) {
                    vk = p.vk;
                    shift = true;
                }
            }
        }
        if (!vk) continue;
        if (shift) KeyDown(VK_SHIFT);
        Key(vk);
        if (shift) KeyUp(VK_SHIFT);
    }
}

void StepClock(uint32_t ms) { Headless()->StepClock(ms); }

int RunUntilIdle(int limit) {
    MSG msg;
    int n = 0;
    while (n < limit && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // PeekMessage has already removed the quit message, so it is posted again with its exit
        // code. It isn't counted in the result.
        if (msg.message == WM_QUIT) {
            // Left for the program's own loop to see.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++n;
    }
    // Runs after a quit or a reached limit too, so what was drawn so far is presented.
    user::PresentIfDirty(true);
    return n;
}

void SetScript(std::function<bool()> script) { Headless()->SetIdleHook(std::move(script)); }

COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(0);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(0, dc);
    return c;
}

bool SaveScreen(const char* path) { return SaveScreenBmp(path); }

void AnswerMessageBoxes(std::function<int(const char*, const char*, UINT)> answer) {
    user::SetMessageBoxAnswer(std::move(answer));
}

}  // namespace driver
