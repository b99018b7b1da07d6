// The message queue: posted messages, host input turned into mouse and
// keyboard messages when they are taken, WM_PAINT for windows with update
// regions, WM_QUIT; key state, the cursor position and the clock.
#include "platform/window_internal.h"

#include "platform/backend.h"
#include "platform/shell.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>

namespace user {

HWND ActiveHandle();
HWND FocusHandle();
HWND CaptureHandle();
void ResetFocusState();
void ForgetSysBrushes();
bool PaintFrameOnly(Wnd* w);
void TrackMoveSize(HWND h, WPARAM cmd, POINT start);

namespace {

std::deque<MSG> g_posted;
std::deque<InputEvent> g_raw;
bool g_quit = false;
int g_quitCode = 0;
uint8_t g_keys[256];   // as of the last message taken: 0x80 down, 0x01 toggled
uint8_t g_async[256];  // as of now
POINT g_cursor{0, 0};
MSG g_last{};
UINT g_newBits = 0;
bool g_activity = true;
DWORD g_lastPresent = 0;
int g_menuKeyAlone = 0;  // Alt or F10 went down and no other key or click since

struct ClickMemory {
    HWND window;
    UINT message;
    DWORD time;
    POINT pt;
} g_click{};

// The hit test of the mouse event last looked at without being taken: the
// same event taken next asks the window once, not twice.
struct HitMemo {
    bool valid;
    InputEvent event;
    HWND window;
    int hit;
} g_hitMemo{};

bool SameEvent(const InputEvent& a, const InputEvent& b) {
    return a.kind == b.kind && a.button == b.button && a.x == b.x && a.y == b.y && a.time == b.time;
}

int HitTest(Wnd* w, const InputEvent& e, bool remove) {
    if (g_hitMemo.valid && g_hitMemo.window == w->handle && SameEvent(g_hitMemo.event, e)) {
        if (remove) g_hitMemo.valid = false;
        return g_hitMemo.hit;
    }
    int hit = int(int16_t(Send(w, WM_NCHITTEST, 0, MAKELPARAM(WORD(e.x), WORD(e.y)))));
    g_hitMemo = HitMemo{!remove, e, w->handle, hit};
    return hit;
}

// A press in a child tells its parents (unless a window on the way asks not
// to), each in its own client coordinates, before the child hears of it.
void NotifyParentsOfPress(Wnd* w, UINT message, POINT screen) {
    while (w && (w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
        Wnd* p = Find(w->parent);
        if (!p || p == Desktop()) return;
        HWND ph = p->handle;
        POINT c{int16_t(screen.x - p->client.left), int16_t(screen.y - p->client.top)};
        Send(p, WM_PARENTNOTIFY, WPARAM(message), MAKELPARAM(WORD(c.x), WORD(c.y)));
        w = Find(ph);
    }
}

DWORD SteadyMs() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return DWORD(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1000;
}

bool InRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

bool WindowMatches(HWND msgWindow, HWND filter) {
    return filter == 0 || msgWindow == filter || IsChild(filter, msgWindow);
}

void PumpBackend() {
    InputEvent e;
    Backend* b = CurrentBackend();
    while (b->NextInput(&e)) {
        if (e.time == 0) e.time = Now();
        switch (e.kind) {
        case InputEvent::MouseMove:
            g_cursor = POINT{e.x, e.y};
            g_newBits |= QS_MOUSEMOVE;
            // Moves coalesce into the last waiting move.
            if (!g_raw.empty() && g_raw.back().kind == InputEvent::MouseMove) {
                g_raw.back() = e;
                continue;
            }
            break;
        case InputEvent::MouseDown:
        case InputEvent::MouseUp: {
            int vk = e.button == 2 ? VK_RBUTTON : e.button == 3 ? VK_MBUTTON : VK_LBUTTON;
            g_async[vk] = e.kind == InputEvent::MouseDown ? 0x80 : 0;
            g_cursor = POINT{e.x, e.y};
            g_newBits |= QS_MOUSEBUTTON;
            break;
        }
        case InputEvent::KeyDown:
        case InputEvent::KeyUp:
            g_async[e.key & 0xFF] = e.kind == InputEvent::KeyDown ? 0x80 : 0;
            g_newBits |= QS_KEY;
            break;
        case InputEvent::Char: g_newBits |= QS_KEY; break;
        // As GetQueueStatus counts them while they wait.
        case InputEvent::Wheel: g_newBits |= QS_MOUSEBUTTON; break;
        case InputEvent::DropFiles: g_newBits |= QS_POSTMESSAGE; break;
        case InputEvent::Quit: break;
        }
        g_raw.push_back(e);
    }
    CaretTick();
}

UINT ButtonMessage(const InputEvent& e) {
    int b = e.button == 2 ? 1 : e.button == 3 ? 2 : 0;
    UINT base = WM_LBUTTONDOWN + UINT(3 * b);
    return e.kind == InputEvent::MouseDown ? base : base + 1;
}

// The message an input event becomes, found at the moment it is taken.
// remove: the event leaves the queue, and the side effects of taking it
// (cursor shape, activation, key state, double-click memory) happen.
// False when the event turns into nothing (a click on a disabled window).
bool ConvertInput(const InputEvent& e, bool remove, MSG* out) {
    *out = MSG{};
    out->time = e.time;
    out->pt = POINT{e.x, e.y};
    if (e.kind == InputEvent::KeyDown || e.kind == InputEvent::KeyUp || e.kind == InputEvent::Char) {
        HWND target = FocusHandle();
        bool sys = false;
        // Modifiers as the messages taken so far left them, not as the host
        // has them now: input may be queued well ahead.
        bool alt = g_keys[VK_MENU] & 0x80;
        bool ctrl = g_keys[VK_CONTROL] & 0x80;
        if (!target) {
            target = ActiveHandle();
            sys = true;
        }
        if (e.kind != InputEvent::Char && (e.key == VK_F10 || e.key == VK_MENU || (alt && !ctrl))) sys = true;
        if (e.kind == InputEvent::Char && alt && !ctrl) sys = true;
        out->hwnd = target;
        int vk = e.key & 0xFF;
        LPARAM lp = 1 | (LPARAM(vk) << 16);
        // The Alt key's own messages say how it is after them: down while
        // it goes down, up as it comes up.
        if (vk == VK_MENU && e.kind != InputEvent::Char) alt = e.kind == InputEvent::KeyDown;
        if (alt) lp |= KF_ALTDOWN_BIT;
        if (e.kind == InputEvent::KeyDown) {
            if (g_keys[vk] & 0x80) lp |= LPARAM(1) << 30;
            out->message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
            out->wParam = WPARAM(vk);
        } else if (e.kind == InputEvent::KeyUp) {
            lp |= LPARAM(3) << 30;
            out->message = sys ? WM_SYSKEYUP : WM_KEYUP;
            out->wParam = WPARAM(vk);
        } else {
            out->message = sys ? WM_SYSCHAR : WM_CHAR;
            out->wParam = WPARAM(e.character & 0xFF);
        }
        out->lParam = LPARAM(uint32_t(lp));
        if (remove && e.kind == InputEvent::KeyDown) {
            if (vk != VK_MENU && vk != VK_F10) g_menuKeyAlone = 0;
            else if (!(g_keys[vk] & 0x80)) g_menuKeyAlone = vk;  // not a repeat
        }
        if (remove && e.kind != InputEvent::Char) {
            if (e.kind == InputEvent::KeyDown) {
                if (!(g_keys[vk] & 0x80)) g_keys[vk] ^= 0x01;
                g_keys[vk] |= 0x80;
            } else {
                g_keys[vk] &= 0x01;
            }
        }
        return target != 0;
    }
    // Mouse.
    POINT pt{e.x, e.y};
    HWND capture = CaptureHandle();
    HWND target = capture ? capture : WindowFromPoint(pt);
    Wnd* w = Find(target);
    if (!w) return false;
    int hit = HTCLIENT;
    if (!capture) hit = HitTest(w, e, remove);
    if (!(w = Find(target))) return false;
    UINT message = WM_MOUSEMOVE;
    if (e.kind != InputEvent::MouseMove) message = ButtonMessage(e);
    bool down = e.kind == InputEvent::MouseDown;
    if (remove && e.kind != InputEvent::MouseMove) {
        int vk = e.button == 2 ? VK_RBUTTON : e.button == 3 ? VK_MBUTTON : VK_LBUTTON;
        g_keys[vk] = down ? 0x80 : 0;
        if (down) g_menuKeyAlone = 0;  // Alt held through a click is not Alt alone
    }
    Wnd* top = TopLevelOf(w);
    bool disabled = (w->style & WS_DISABLED) || (top && (top->style & WS_DISABLED));
    if (disabled && !capture) {
        if (remove) {
            Send(w, WM_SETCURSOR, target, MAKELPARAM(WORD(HTERROR), WORD(message)));
            if (down) {
                // A click on a window behind a modal one brings the modal one up.
                MessageBeep(0);
                if (top)
                    if (Wnd* popup = Find(GetLastActivePopup(top->handle)))
                        if (popup != top) SetActiveWindow(popup->handle);
            }
        }
        return false;
    }
    // A press: the parents hear of it, then an inactive window is asked
    // whether to activate; the cursor is set for the message that follows.
    if (remove && down && !capture) {
        NotifyParentsOfPress(w, message, pt);
        if (!(w = Find(target))) return false;
    }
    bool eaten = false;
    if (remove && down && top && top->handle != ActiveHandle() && !capture) {
        HWND th = top->handle;
        LRESULT r = Send(w, WM_MOUSEACTIVATE, th, MAKELPARAM(WORD(hit), WORD(message)));
        if (r != MA_NOACTIVATE && Find(th)) Activate(Find(th), WA_CLICKACTIVE, true);
        eaten = r == MA_ACTIVATEANDEAT;
        if (!(w = Find(target))) return false;
    }
    if (remove && !capture) {
        Send(w, WM_SETCURSOR, target, MAKELPARAM(WORD(hit), WORD(message)));
        if (!(w = Find(target))) return false;
    }
    if (eaten) return false;
    if (remove && down && (w->style & WS_CHILD)) {
        // A click inside an MDI child that is not the active one activates it.
        for (Wnd* a = w; a && (a->style & WS_CHILD); a = Find(a->parent)) {
            Wnd* p = Find(a->parent);
            if (p && p->cls->name == "MDICLIENT") {
                if (HWND(Send(p, WM_MDIGETACTIVE, 0, 0)) != a->handle) Send(a, WM_CHILDACTIVATE, 0, 0);
                break;
            }
        }
        if (!(w = Find(target))) return false;
    }
    bool client = hit == HTCLIENT;
    if (down) {
        bool wantsDouble = !client || (w->cls->style & CS_DBLCLKS);
        int dx = std::abs(pt.x - g_click.pt.x), dy = std::abs(pt.y - g_click.pt.y);
        bool isDouble = wantsDouble && g_click.window == target && g_click.message == message &&
                        e.time - g_click.time <= GetDoubleClickTime() &&
                        dx <= Metric(SM_CXDOUBLECLK) / 2 && dy <= Metric(SM_CYDOUBLECLK) / 2;
        if (isDouble) {
            if (remove) g_click = ClickMemory{};
            message += 2;
        } else if (remove) {
            g_click = ClickMemory{target, message, e.time, pt};
        }
    }
    out->hwnd = target;
    if (client) {
        out->message = message;
        POINT c = pt;
        ScreenToClient(target, &c);
        out->lParam = MAKELPARAM(WORD(c.x), WORD(c.y));
        out->wParam = MouseKeyBits();
        if (!remove && e.kind != InputEvent::MouseMove) {
            // Not yet taken: the button state is the one the event brings.
            WPARAM bit = e.button == 2 ? MK_RBUTTON : e.button == 3 ? MK_MBUTTON : MK_LBUTTON;
            out->wParam = WPARAM(down ? (out->wParam | bit) : (out->wParam & ~bit));
        }
    } else {
        out->message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        out->wParam = WPARAM(hit);
        out->lParam = MAKELPARAM(WORD(pt.x), WORD(pt.y));
    }
    return true;
}

bool IsMouseEvent(const InputEvent& e) {
    return e.kind == InputEvent::MouseMove || e.kind == InputEvent::MouseDown || e.kind == InputEvent::MouseUp;
}

// Whether the range can hold the message an event may become.
bool RangeMayHold(const InputEvent& e, UINT min, UINT max) {
    if (min == 0 && max == 0) return true;
    auto overlaps = [&](UINT a, UINT b) { return !(max < a || min > b); };
    if (IsMouseEvent(e)) return overlaps(WM_MOUSEFIRST, WM_MOUSELAST) || overlaps(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
    return overlaps(WM_KEYFIRST, WM_KEYLAST);
}

// The wheel scrolls the window under the mouse that has a vertical scroll
// bar, a line per notch, as its arrows would.
void WheelAt(POINT pt, int32_t notches) {
    Wnd* w = Find(WindowFromPoint(pt));
    while (w && !(w->style & WS_VSCROLL)) w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr;
    if (!w || notches == 0) return;
    WPARAM code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int32_t n = notches > 0 ? notches : -notches; n > 0; --n) PostInternal(w->handle, WM_VSCROLL, code, 0);
    PostInternal(w->handle, WM_VSCROLL, SB_ENDSCROLL, 0);
}

void EndSession() {
    for (HWND c : std::vector<HWND>(Desktop()->children)) {
        Wnd* w = Find(c);
        if (w && !Send(w, WM_QUERYENDSESSION, 0, 0)) return;
    }
    for (HWND c : std::vector<HWND>(Desktop()->children))
        if (Wnd* w = Find(c)) Send(w, WM_ENDSESSION, TRUE, 0);
    PostQuitMessage(0);
}

bool TakeMessage(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    for (;;) {
        PumpBackend();
        for (auto it = g_posted.begin(); it != g_posted.end(); ++it) {
            if (!InRange(it->message, min, max) || !WindowMatches(it->hwnd, filter)) continue;
            *out = *it;
            if (remove) g_posted.erase(it);
            return true;
        }
        if (g_quit && InRange(WM_QUIT, min, max)) {
            *out = MSG{0, WM_QUIT, WPARAM(g_quitCode), 0, Now(), g_cursor};
            if (remove) g_quit = false;
            return true;
        }
        bool retry = false;
        for (size_t i = 0; i < g_raw.size(); ++i) {
            InputEvent e = g_raw[i];
            if (e.kind == InputEvent::DropFiles || e.kind == InputEvent::Wheel) {
                // Both turn into posted messages where they land.
                if (filter || (min | max)) continue;
                g_raw.erase(g_raw.begin() + long(i));
                if (e.kind == InputEvent::DropFiles) {
                    std::vector<std::string> files;
                    if (CurrentBackend()->TakeDrop(&files)) DropHostFiles(POINT{e.x, e.y}, files);
                } else {
                    WheelAt(POINT{e.x, e.y}, int32_t(e.character));
                }
                retry = true;
                break;
            }
            if (e.kind == InputEvent::Quit) {
                if (filter || (min | max)) continue;
                g_raw.erase(g_raw.begin() + long(i));
                EndSession();
                retry = true;
                break;
            }
            if (!RangeMayHold(e, min, max)) continue;
            MSG m;
            bool any = ConvertInput(e, false, &m);
            if (any && (!InRange(m.message, min, max) || !WindowMatches(m.hwnd, filter))) continue;
            if (!remove) {
                if (!any) continue;
                *out = m;
                return true;
            }
            g_raw.erase(g_raw.begin() + long(i));
            if (!ConvertInput(e, true, &m)) {
                retry = true;
                break;
            }
            *out = m;
            return true;
        }
        if (retry) continue;
        if (InRange(WM_PAINT, min, max)) {
            if (Wnd* w = FindPaintWindow(filter)) {
                if (PaintFrameOnly(w)) continue;
                *out = MSG{w->handle, WM_PAINT, 0, 0, Now(), g_cursor};
                return true;
            }
        }
        return false;
    }
}

}  // namespace

DWORD Now() {
    Backend* b = CurrentBackend();
    return b->OwnsClock() ? b->Clock() : SteadyMs();
}

WPARAM MouseKeyBits() {
    WPARAM k = 0;
    if (g_keys[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
    if (g_keys[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
    if (g_keys[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
    if (g_keys[VK_SHIFT] & 0x80) k |= MK_SHIFT;
    if (g_keys[VK_CONTROL] & 0x80) k |= MK_CONTROL;
    return k;
}

LRESULT Send(Wnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!w || !w->proc) return 0;
    return w->proc(w->handle, message, wParam, lParam);
}

void PostInternal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_posted.push_back(MSG{window, message, wParam, lParam, Now(), g_cursor});
    g_newBits |= QS_POSTMESSAGE;
}

void ProcessOneMessage(MSG* msg) {
    TranslateMessage(msg);
    DispatchMessage(msg);
}

void ClearQueueFor(HWND window) {
    g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(),
                                  [&](const MSG& m) { return m.hwnd == window; }),
                   g_posted.end());
}

void ScreenTouched() { g_activity = true; }

bool QueueEmpty() {
    PumpBackend();
    return g_posted.empty() && g_raw.empty() && !g_quit && !FindPaintWindow(0);
}

void CancelModes() {
    HWND target = FocusHandle() ? FocusHandle() : ActiveHandle();
    if (Wnd* w = Find(target)) Send(w, WM_CANCELMODE, 0, 0);
}

void PresentIfDirty(bool force) {
    if (!g_activity && !force) return;
    g_activity = false;
    g_lastPresent = Now();
    DrawCursorOverlay();
    PresentScreen(nullptr);
}

void ResetQueueState() {
    g_posted.clear();
    g_raw.clear();
    g_quit = false;
    g_quitCode = 0;
    std::fill(std::begin(g_keys), std::end(g_keys), 0);
    std::fill(std::begin(g_async), std::end(g_async), 0);
    g_cursor = POINT{0, 0};
    g_last = MSG{};
    g_newBits = 0;
    g_click = ClickMemory{};
    ResetFocusState();
    ForgetSysBrushes();
}

void DiscardInput() { g_raw.clear(); }
bool MenuKeyAlone(int vk) { return g_menuKeyAlone == vk; }
void ForgetMenuKey() { g_menuKeyAlone = 0; }
void SetCursorPoint(POINT p) { g_cursor = p; }

}  // namespace user

using namespace user;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(window);
    if (!w) return 0;
    return Send(w, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !Find(window)) return FALSE;
    if (g_posted.size() >= 4096) return FALSE;  // the queue is full
    PostInternal(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    g_quit = true;
    g_quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT min, UINT max, UINT flags) {
    EnsureUser();
    MSG m;
    bool taken = TakeMessage(&m, window, min, max, (flags & PM_REMOVE) != 0);
    // GetQueueStatus's new kinds are those added since the last look at the
    // queue, by it, by PeekMessage or by GetMessage.
    g_newBits = 0;
    if (!taken) {
        // Busy loops pump here, so the screen is shown now and then.
        if (Now() - g_lastPresent >= 16) PresentIfDirty(false);
        return FALSE;
    }
    if (msg) *msg = m;
    g_last = m;
    g_activity = true;
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT min, UINT max) {
    EnsureUser();
    MSG m;
    for (;;) {
        if (TakeMessage(&m, window, min, max, true)) break;
        g_newBits = 0;  // the queue was looked at: nothing new since
        PresentIfDirty(false);
        if (!CurrentBackend()->WaitInput(-1)) {
            // Nothing will ever come (a test backend without a script):
            // the loop ends as if told to quit.
            PumpBackend();
            if (TakeMessage(&m, window, min, max, true)) break;
            m = MSG{0, WM_QUIT, 0, 0, Now(), g_cursor};
            break;
        }
    }
    g_newBits = 0;
    if (msg) *msg = m;
    g_last = m;
    g_activity = true;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    EnsureUser();
    MSG m;
    while (!TakeMessage(&m, 0, 0, 0, false)) {
        PresentIfDirty(false);
        if (!CurrentBackend()->WaitInput(-1)) return FALSE;
    }
    return TRUE;
}

namespace {
// The character a key gives on the US layout, 0 for none.
int KeyChar(int vk, bool shift, bool ctrl, bool caps) {
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return vk - 'A' + 1;
        bool upper = shift != caps;
        return upper ? vk : vk - 'A' + 'a';
    }
    if (ctrl) {
        if (vk == VK_OEM_4) return 27;
        if (vk == VK_OEM_5) return 28;
        if (vk == VK_OEM_6) return 29;
        if (vk == VK_RETURN) return 10;
        if (vk == VK_BACK) return 127;
        return 0;
    }
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}
}  // namespace

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    bool shift = g_keys[VK_SHIFT] & 0x80, ctrl = g_keys[VK_CONTROL] & 0x80;
    bool caps = g_keys[VK_CAPITAL] & 0x01;
    int c = KeyChar(msg->wParam, shift, ctrl, caps);
    if (!c) return FALSE;
    UINT m = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character comes next, ahead of anything posted later.
    g_posted.push_front(MSG{msg->hwnd, m, WPARAM(c), msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    Wnd* w = Find(msg->hwnd);
    if (!w) return 0;
    return Send(w, msg->message, msg->wParam, msg->lParam);
}

DWORD GetQueueStatus(UINT flags) {
    EnsureUser();
    PumpBackend();
    // A loop that draws and asks (a walk path playing) takes no messages:
    // what it drew is shown now and then all the same.
    if (Now() - g_lastPresent >= 16) PresentIfDirty(true);
    UINT now = 0;
    if (!g_posted.empty()) now |= QS_POSTMESSAGE;
    for (const InputEvent& e : g_raw) {
        if (e.kind == InputEvent::MouseMove) now |= QS_MOUSEMOVE;
        else if (IsMouseEvent(e) || e.kind == InputEvent::Wheel) now |= QS_MOUSEBUTTON;
        else if (e.kind == InputEvent::DropFiles) now |= QS_POSTMESSAGE;
        else if (e.kind != InputEvent::Quit) now |= QS_KEY;
    }
    if (FindPaintWindow(0)) now |= QS_PAINT;
    UINT fresh = g_newBits & flags;
    g_newBits &= ~flags;
    return MAKELONG(WORD(fresh), WORD(now & flags));
}

BOOL InSendMessage() { return FALSE; }
DWORD GetMessagePos() { return MAKELONG(WORD(g_last.pt.x), WORD(g_last.pt.y)); }
LONG GetMessageTime() { return LONG(g_last.time); }

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

int16_t GetKeyState(int key) {
    uint8_t s = g_keys[key & 0xFF];
    return int16_t((s & 0x80 ? 0xFF80 : 0) | (s & 0x01));
}

int16_t GetAsyncKeyState(int key) {
    PumpBackend();
    return int16_t(g_async[key & 0xFF] & 0x80 ? 0x8000 : 0);
}

void GetCursorPos(POINT* point) {
    if (point) *point = g_cursor;
}

void SetCursorPos(int x, int y) {
    g_cursor = POINT{int16_t(x), int16_t(y)};
    InputEvent e{};
    e.kind = InputEvent::MouseMove;
    e.x = int16_t(x);
    e.y = int16_t(y);
    e.time = Now();
    g_raw.push_back(e);
}

UINT GetDoubleClickTime() { return 500; }
DWORD GetTickCount() { return Now(); }
DWORD GetCurrentTime() { return Now(); }
