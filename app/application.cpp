#include "app/application.h"

#include "platform/user.h"

O_Array* DocumentList = nullptr;
O_MenuBarList* MenuBarList = nullptr;
O_Offscreen* ScratchPort = nullptr;
O_Offscreen* SharedOffscreen = nullptr;
int32_t StartupFreeMemory = 0;

namespace {

HINSTANCE appInstance = 0;
int16_t showCommand = SW_SHOW;
int16_t appStarted = 0;
HWND currentFrame = 0;
HWND currentClient = 0;

}  // namespace

void PostFrameEvent(int32_t code) {
    if (currentFrame) PostMessage(currentFrame, WM_APP_COMMAND, 0, LPARAM(code));
}

HINSTANCE AppInstance() { return appInstance; }
void SetAppInstance(HINSTANCE instance) { appInstance = instance; }
int16_t ShowCommand() { return showCommand; }
void SetShowCommand(int16_t command) { showCommand = command; }
int16_t AppStarted() { return appStarted; }
void SetAppStarted(int16_t started) { appStarted = started; }

void SetCurrentFrame(HWND frame, HWND mdiClient) {
    currentFrame = frame;
    currentClient = mdiClient;
}
HWND FrameWindowHandle() { return currentFrame; }
HWND CurrentMdiClient() { return currentClient; }

// ---- Window classes and the message loop --------------------------------------

#include <cstring>

#include "app/frame.h"
#include "app/menus.h"
#include "app/pane.h"
#include "app/window.h"
#include "platform/kernel.h"
#include "platform/sound.h"

namespace {
// The two sounds, when loaded: null until then.
const char* clickSound = nullptr;
const char* bumpSound = nullptr;
}  // namespace

int16_t RegisterWindowClasses(HINSTANCE instance) {
    struct ClassEntry {
        const char* name;
        UINT style;
        WNDPROC proc;
        uintptr_t icon;
    } classes[] = {
        {WINDOW_CLASS_FRAME, CS_DBLCLKS, DOCUMENTWNDPROC, 1},
        {WINDOW_CLASS_CHILD, CS_DBLCLKS | CS_BYTEALIGNCLIENT, WINDOWPROC, 4},
        {WINDOW_CLASS_WINDOID, CS_DBLCLKS | CS_SAVEBITS, WINDOIDPROC, 4},
        {WINDOW_CLASS_PANE, CS_DBLCLKS, PANEWNDPROC, 0},
    };
    for (const ClassEntry& c : classes) {
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = 4;  // the window's object
        wc.hInstance = instance;
        wc.hIcon = c.icon ? LoadIcon(instance, MAKEINTRESOURCE(c.icon)) : 0;
        wc.hCursor = 0;  // the program sets the cursor itself
        wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
        wc.lpszClassName = c.name;
        if (!RegisterClass(&wc)) return 0;
    }
    return 1;
}

void HelpFilePath(char* path, int size) {
    char module[257] = {};
    GetModuleFileName(AppInstance(), module, 256);
    char* cut = strrchr(module, '\\');
    if (cut) cut[1] = 0;
    else module[0] = 0;
    snprintf(path, size_t(size), "%s%s", module, HelpFileName);
}

int16_t TranslateShortcutKey(HWND frame, MSG* message) {
    if (message->message != WM_KEYDOWN) return 0;
    WPARAM key = message->wParam;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (key != WPARAM(VK_F1) && key != WPARAM(VK_BACK) && key != WPARAM(VK_DELETE) && !(key > VK_SPACE && ctrl))
        return 0;
    if (key == WPARAM(VK_BACK) || key == WPARAM(VK_DELETE)) {
        key = SHORTCUT_DEL_KEY;
    } else if (key == WPARAM(VK_F1)) {
        char path[300];
        HelpFilePath(path, sizeof path);
        if (frame) WinHelp(frame, path, HELP_INDEX, 0);
    } else {
        static const struct {
            WPARAM vk;
            char c;
        } oem[] = {{186, ';'}, {187, '='}, {188, ','}, {189, '-'}, {191, '/'}, {219, '['}, {221, ']'}};
        for (const auto& o : oem)
            if (key == o.vk) key = WPARAM(uint8_t(o.c));
    }
    message->wParam = key;
    uint32_t modifiers = 0;
    if (ctrl) modifiers |= SHORTCUT_CTRL;
    if (GetKeyState(VK_MENU) < 0) modifiers |= SHORTCUT_ALT;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= SHORTCUT_SHIFT;
    uint16_t id = FindMenuShortcut(MenuBarList, uint16_t(key), modifiers);
    if (!id) return 0;
    HMENU bar = GetMenu(frame);
    HiliteMenuItem(frame, bar, id, MF_BYCOMMAND | MF_HILITE);
    PostMessage(frame, WM_COMMAND, id, 0);
    HiliteMenuItem(frame, bar, id, MF_BYCOMMAND | MF_UNHILITE);
    return 1;
}

int32_t RunMessageLoop(int16_t mode) {
    MSG message;
    BOOL got;
    while ((got = GetMessage(&message, 0, 0, 0)) != 0) {
        bool framePath = false, handled = false;
        HWND dialog = 0;
        if (HWND active = GetActiveWindow()) {
            char name[33] = {};
            GetClassName(active, name, 32);
            if (strcmp(name, WINDOW_CLASS_FRAME) == 0) {
                framePath = true;
            } else if (strcmp(name, WINDOW_CLASS_WINDOID) == 0) {
                O_Window* w = WindowOf(active);
                if (w && (w->Flags() & WF_DIALOG))
                    if (O_Pane* pane = w->PaneAt(Point{0, 0})) dialog = pane->Handle();
            }
        }
        if (framePath) {
            handled = TranslateShortcutKey(FrameWindowHandle(), &message) != 0;
            if (!handled && message.wParam) handled = TranslateMDISysAccel(CurrentMdiClient(), &message) != 0;
        } else if (dialog) {
            if ((mode & LoopModal) && message.message == WM_APP_COMMAND && message.lParam == CMD_END_MODAL) break;
            handled = IsDialogMessage(dialog, &message) != 0;
        }
        if (!handled) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    return got;
}

void PlaySoundKind(int16_t kind) {
    const char* sound = kind == 0 ? clickSound : kind == 2 ? bumpSound : nullptr;
    if (kind == 0 || kind == 2) {
        if (sound) sndPlaySound(sound, SND_ASYNC | SND_MEMORY);
        return;
    }
    MessageBeep(UINT(-1));
}
