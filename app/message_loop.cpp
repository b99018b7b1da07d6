#include "app/message_loop.h"

#include <cstdio>
#include <cstring>

#include "app/menus.h"
#include "app/pane.h"
#include "app/window.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

int16_t modalDepth = 0;

// The OEM keys that become their characters; 190, 192, 220 and 222 are
// searched as they are (so Ctrl+. never meets a '.' shortcut).
struct OemKey {
    WPARAM vk;
    char character;
};
constexpr OemKey OEM_CHARACTERS[] = {{186, ';'}, {187, '='}, {188, ','}, {189, '-'},
                                     {191, '/'}, {219, '['}, {221, ']'}};
constexpr WPARAM OEM_KEPT[] = {190, 192, 220, 222};

uint32_t HeldModifiers() {
    uint32_t modifiers = 0;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= SHORTCUT_CTRL;
    if (GetKeyState(VK_MENU) < 0) modifiers |= SHORTCUT_ALT;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= SHORTCUT_SHIFT;
    return modifiers;
}

// The dialog handle of the loop's dialog path: the pane at the client
// origin of an active windoid that asks for dialog keys.
HWND DialogOf(HWND active) {
    O_Window* w = WindowOf(active);
    if (!w || !(w->Flags() & WF_DIALOG)) return 0;
    O_Pane* pane = w->PaneAt(Point{0, 0});
    return pane ? pane->Handle() : 0;
}

bool ClassIs(HWND window, const char* name) {
    char got[33] = {};
    GetClassName(window, got, 32);
    return std::strcmp(got, name) == 0;
}

}  // namespace

int16_t ModalLoopDepth() { return modalDepth; }

bool IsShortcutCharacterKey(WPARAM key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return true;
    for (const OemKey& o : OEM_CHARACTERS)
        if (key == o.vk) return true;
    for (WPARAM k : OEM_KEPT)
        if (key == k) return true;
    return false;
}

void HelpFilePath(char* path, int size) {
    char module[257] = {};
    GetModuleFileName(AppInstance(), module, 256);
    char* cut = std::strrchr(module, '\\');
    if (cut) cut[1] = 0;
    else module[0] = 0;
    std::snprintf(path, size_t(size), "%s%s", module, HelpFileName);
}

int16_t TranslateShortcutKey(HWND frame, MSG* message) {
    if (message->message != WM_KEYDOWN) return 0;
    WPARAM key = message->wParam;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // Navigation and function keys with Ctrl would alias characters
    // (Ctrl+Insert is '-', the arrows '%' to '('): only the keys that are
    // characters are searched.
    bool named = key == WPARAM(VK_F1) || key == WPARAM(VK_BACK) || key == WPARAM(VK_DELETE);
    if (!named && !(ctrl && IsShortcutCharacterKey(key))) return 0;
    if (key == WPARAM(VK_BACK) || key == WPARAM(VK_DELETE)) {
        key = SHORTCUT_DEL_KEY;
    } else if (key == WPARAM(VK_F1)) {
        char path[300];
        HelpFilePath(path, sizeof path);
        if (frame) WinHelp(frame, path, HELP_INDEX, 0);
    } else {
        for (const OemKey& o : OEM_CHARACTERS)
            if (key == o.vk) key = WPARAM(uint8_t(o.character));
    }
    message->wParam = key;
    uint16_t id = FindMenuShortcut(MenuBarList, uint16_t(key), HeldModifiers());
    if (!id) return 0;
    HMENU bar = GetMenu(frame);
    HiliteMenuItem(frame, bar, id, MF_BYCOMMAND | MF_HILITE);
    PostMessage(frame, WM_COMMAND, id, 0);
    HiliteMenuItem(frame, bar, id, MF_BYCOMMAND | MF_UNHILITE);
    return 1;
}

int32_t RunMessageLoop(int16_t mode) {
    const bool modal = (mode & LoopModal) != 0;
    if (modal) ++modalDepth;
    MSG message;
    BOOL got;
    for (;;) {
        got = GetMessage(&message, 0, 0, 0);
        if (!got) {
            // An end-of-modal quit that reached the main loop is stray (a
            // double click on a dialog button posts two): ending here would
            // close the program without asking about unsaved work.
            if (!modal && message.wParam == WPARAM(CMD_END_MODAL)) continue;
            break;
        }
        bool handled = false;
        HWND dialog = 0;
        HWND active = GetActiveWindow();
        bool framePath = active && ClassIs(active, WINDOW_CLASS_FRAME);
        if (active && !framePath && ClassIs(active, WINDOW_CLASS_WINDOID)) dialog = DialogOf(active);
        if (framePath) {
            handled = TranslateShortcutKey(FrameWindowHandle(), &message) != 0;
            if (!handled && message.wParam) handled = TranslateMDISysAccel(CurrentMdiClient(), &message) != 0;
        } else if (dialog) {
            if (modal && message.message == WM_APP_COMMAND && int32_t(message.lParam) == CMD_END_MODAL) break;
            handled = IsDialogMessage(dialog, &message) != 0;
        }
        if (!handled) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    if (modal) --modalDepth;
    return got;
}
