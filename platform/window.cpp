// Window classes, the window tree, creation and destruction, extra bytes,
// text, enumeration and coordinate mapping.
#include "platform/window_internal.h"

#include "platform/gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace user {

namespace {

constexpr HWND DESKTOP_HANDLE = 0x0020;
constexpr HTASK THE_TASK = 0x0101;

// Maps a handle straight to its window. There is a slot for each value from 0 to 0xFFFF, so Find
// can index without a bounds check; a null slot means the handle is free.
std::vector<Wnd*>& Table() {
    // Never destroyed: windows still open at exit stay reachable.
    static auto* table = new std::vector<Wnd*>(0x10000, nullptr);
    return *table;
}

std::vector<WndClass*>& Classes() {
    static auto* classes = new std::vector<WndClass*>();
    return *classes;
}

HWND g_nextHandle = 0x0040;
bool g_started = false;
int g_cascade = 0;

// Handles are given out in rising order and wrap from 0xFFEF back to 0x0040, so a freed handle is
// not reused until the counter comes round again. The range starts above DESKTOP_HANDLE. Returns 0
// when each slot is taken.
HWND AllocHandle() {
    auto& t = Table();
    for (int tries = 0; tries < 0x10000; ++tries) {
        HWND h = g_nextHandle;
        g_nextHandle = HWND(g_nextHandle + 1);
        if (g_nextHandle >= 0xFFF0) g_nextHandle = 0x0040;
        if (h >= 0x0040 && h < 0xFFF0 && !t[h]) return h;
    }
    return 0;
}

// Names match without regard to case, so "Edit" and "EDIT" are one class. A null name finds
// nothing.
WndClass* FindClass(LPCSTR name) {
    if (!name) return nullptr;
    for (WndClass* c : Classes())
        if (strcasecmp(c->name.c_str(), name) == 0) return c;
    return nullptr;
}

// The desktop class is registered with no background brush, so the erase is done here; returning 1
// reports that the background has been painted.
LRESULT DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(HDC(wParam), &r, GetSysColorBrush(COLOR_BACKGROUND));
        return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The name must not be registered yet: the system flag goes on the last class in the list, which
// is the new one only when RegisterClass has accepted it.
void RegisterSystemClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor,
                         HBRUSH background, int extra) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClass(&wc);
    Classes().back()->system = true;
}

// Control data is released while the window still exists, then the slot is cleared so that Find
// stops returning the window before it is deleted. The parent's child list is not touched here;
// that is left to the callers.
void FreeWnd(Wnd* w) {
    if (w->freeControl) w->freeControl(w->control);
    Table()[w->handle] = nullptr;
    delete w;
}

// Registers the layer's own classes; each control file adds its own.
void RegisterSystemClasses();

}  // namespace

// The layer's own classes, each registered by the file that implements it.
void RegisterMdiClasses();
void RegisterMenuClass();
void RegisterControlClasses();
void InstallDcProviders();

namespace {
// TRUE keeps EnumWindows going, so one window's answer cannot stop the broadcast.
BOOL SendPaletteChanged(HWND w, LPARAM source) {
    SendMessage(w, WM_PALETTECHANGED, WPARAM(source), 0);
    return TRUE;
}

// A realisation that changed the system palette is told to every top-level
// window, with the window that caused it in wParam.
void BroadcastPaletteChange(HWND source) { EnumWindows(SendPaletteChanged, LPARAM(source)); }

void RegisterSystemClasses() {
    RegisterSystemClass("#32769", DesktopProc, 0, 0, 0, 0);
    RegisterMenuClass();
    RegisterMdiClasses();
    RegisterControlClasses();
    // RegisterClass leaves the system flag false, so this pass marks the classes the three calls
    // above added. UnregisterClass then refuses to remove them.
    for (WndClass* c : Classes()) c->system = true;
}
}  // namespace

Wnd* Find(HWND handle) {
    if (!handle) return nullptr;
    Wnd* w = Table()[handle];
    return w;
}

// Starts the layer once, on first use. The flag is set before the remaining steps so that a nested
// call returns at once. Classes must be registered before the desktop is built, because its class
// is looked up and dereferenced without a check.
void EnsureUser() {
    if (g_started) return;
    gdi::EnsureStarted();
    g_started = true;
    InstallDcProviders();
    gdi::SetPaletteChangeHook(BroadcastPaletteChange);
    RegisterSystemClasses();
    Wnd* d = new Wnd();
    d->handle = DESKTOP_HANDLE;
    d->cls = FindClass("#32769");
    d->proc = d->cls->proc;
    d->style = WS_VISIBLE | WS_CLIPCHILDREN;
    d->parent = 0;
    const gdi::BitmapObj* s = gdi::ScreenBitmap();
    d->rect = RECT{0, 0, s->width, s->height};
    d->client = d->rect;
    d->created = true;
    Table()[DESKTOP_HANDLE] = d;
    // The desktop shows its colour until windows cover it.
    d->update.SetRect(0, 0, s->width, s->height);
    d->erase = true;
}

// Forgets every window and class (the GDI restarting with a new screen takes
// their DCs with it).
void ResetUser() {
    auto& t = Table();
    // Windows are deleted directly, with no destroy messages. They go before the classes because
    // each holds a plain pointer to its class. Application classes are forgotten too and have to
    // be registered again.
    for (auto& w : t) {
        if (w) {
            if (w->freeControl) w->freeControl(w->control);
            delete w;
            w = nullptr;
        }
    }
    for (WndClass* c : Classes()) delete c;
    Classes().clear();
    g_started = false;
    g_nextHandle = 0x0040;
    g_cascade = 0;
    extern void ResetQueueState();
    ResetQueueState();
    ResetCaret();  // a handle of the last desktop may come back for another window
}

Wnd* Desktop() {
    EnsureUser();
    return Table()[DESKTOP_HANDLE];
}

bool IsTopLevel(const Wnd* w) { return w && w->parent == DESKTOP_HANDLE; }

// Climbs the parent links until it meets a window whose parent is the desktop. The desktop itself
// has parent 0, so for it, as for null, the result is null.
Wnd* TopLevelOf(Wnd* w) {
    while (w && !IsTopLevel(w)) w = Find(w->parent);
    return w;
}

// A window counts as visible only if it and each ancestor up to the desktop have WS_VISIBLE. A
// chain that breaks before the desktop gives false.
bool IsVisibleChain(const Wnd* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (w->handle == DESKTOP_HANDLE) return true;
        w = Find(w->parent);
    }
    return false;
}

// Window, client and update areas are kept in screen coordinates, so moving a window means
// shifting its whole subtree by the same amount, or the children would stay behind.
void OffsetTree(Wnd* w, int dx, int dy) {
    if (!dx && !dy) return;
    OffsetRect(&w->rect, dx, dy);
    OffsetRect(&w->client, dx, dy);
    w->update.Offset(dx, dy);
    for (HWND c : w->children)
        if (Wnd* cw = Find(c)) OffsetTree(cw, dx, dy);
}

HTASK TaskHandle() { return THE_TASK; }

}  // namespace user

using namespace user;

// ---- Classes ------------------------------------------------------------------

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 1024 || wc->cbWndExtra > 1024)
        return FALSE;
    // A duplicate name is refused, system classes included; an existing class is never replaced.
    if (FindClass(wc->lpszClassName)) return FALSE;
    WndClass* c = new WndClass();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A pointer value of 0xFFFF or less is an integer resource id rather than a string, and
    // reading it as text would crash.
    if (wc->lpszMenuName && uintptr_t(wc->lpszMenuName) > 0xFFFF) c->menuName = wc->lpszMenuName;
    // Extra bytes are kept in LPARAM slots, one for each 4 bytes asked for, rounded up: 5 bytes
    // give (5 + 3) / 4 = 2 slots. A slot may be wider than 4 bytes, which lets it hold a pointer.
    c->extra.assign(size_t(wc->cbClsExtra + 3) / 4, 0);
    c->wndExtra = wc->cbWndExtra;
    c->system = false;
    Classes().push_back(c);
    return TRUE;
}

namespace {
int ClassWndExtra(const WndClass* c) { return c->wndExtra; }
int ClassExtraSlots(const WndClass* c) { return int(c->extra.size()); }
}  // namespace

// Windows keep a raw pointer to their class, so a class still used by a window cannot go; deleting
// it would leave that pointer dangling.
BOOL UnregisterClass(LPCSTR name, HINSTANCE) {
    WndClass* c = FindClass(name);
    if (!c || c->system) return FALSE;
    for (Wnd* w : Table())
        if (w && w->cls == c) return FALSE;
    auto& cl = Classes();
    cl.erase(std::find(cl.begin(), cl.end(), c));
    delete c;
    return TRUE;
}

// The name handed out points into the class record, so it is good only until the class is
// unregistered. The class extra size is the rounded one: a class registered with 5 bytes reports
// 8.
BOOL GetClassInfo(HINSTANCE, LPCSTR name, WNDCLASS* out) {
    EnsureUser();
    WndClass* c = FindClass(name);
    if (!c || !out) return FALSE;
    *out = WNDCLASS{c->style, c->proc, ClassExtraSlots(c) * 4, ClassWndExtra(c), c->instance,
                    c->icon, c->cursor, c->background, nullptr, c->name.c_str()};
    return TRUE;
}

int GetClassName(HWND window, LPSTR name, int max) {
    Wnd* w = Find(window);
    if (!w || !name || max <= 0) return 0;
    // One byte is kept for the terminator: with max 4, "Button" is returned as "But" and the
    // result is 3.
    int n = std::min<int>(int(w->cls->name.size()), max - 1);
    std::memcpy(name, w->cls->name.data(), size_t(n));
    name[n] = 0;
    return n;
}

LPARAM GetClassLong(HWND window, int index) {
    Wnd* w = Find(window);
    if (!w) return 0;
    WndClass* c = w->cls;
    switch (index) {
    case GCL_WNDPROC: return LPARAM(c->proc);
    case GCW_HBRBACKGROUND: return c->background;
    case GCW_HCURSOR: return c->cursor;
    case GCW_HICON: return c->icon;
    case GCW_STYLE: return LPARAM(c->style);
    default:
        if (index >= 0 && index / 4 < ClassExtraSlots(c)) return c->extra[size_t(index / 4)];
        return 0;
    }
}

// Returns the previous value, or 0 when the index matches nothing. A new window procedure affects
// only windows created later, because CreateWindowEx copies the procedure into each window.
LPARAM SetClassLong(HWND window, int index, LPARAM value) {
    Wnd* w = Find(window);
    if (!w) return 0;
    WndClass* c = w->cls;
    LPARAM old = GetClassLong(window, index);
    switch (index) {
    case GCL_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCW_HBRBACKGROUND: c->background = HBRUSH(value); break;
    case GCW_HCURSOR: c->cursor = HCURSOR(value); break;
    case GCW_HICON: c->icon = HICON(value); break;
    case GCW_STYLE: c->style = UINT(value); break;
    default:
        if (index >= 0 && index / 4 < ClassExtraSlots(c)) c->extra[size_t(index / 4)] = value;
        else return 0;
    }
    return old;
}

WORD GetClassWord(HWND window, int index) { return WORD(GetClassLong(window, index)); }
WORD SetClassWord(HWND window, int index, WORD value) {
    return WORD(SetClassLong(window, index, value));
}

// ---- Creation -------------------------------------------------------------------

namespace {

// Replaces CW_USEDEFAULT. A default x also overrides y, and a default cx overrides cy. Top-level
// windows step down a diagonal that restarts after eight: with a step of 20 they start at 0, 20,
// up to 140, then 0 again. On a 640 by 480 screen the default size is 480 by 360.
void DefaultPlacement(bool child, int& x, int& y, int& cx, int& cy) {
    const RECT& s = Desktop()->rect;
    if (x == CW_USEDEFAULT) {
        if (child) {
            x = 0;
            y = 0;
        } else {
            int step = Metric(SM_CYCAPTION) + Metric(SM_CYFRAME);
            x = step * (g_cascade % 8);
            y = x;
            ++g_cascade;
        }
    }
    if (cx == CW_USEDEFAULT) {
        cx = child ? 0 : (s.right - s.left) * 3 / 4;
        cy = child ? 0 : (s.bottom - s.top) * 3 / 4;
    }
}

// Tells the parent, then each further ancestor for as long as the one just told is itself a child
// without WS_EX_NOPARENTNOTIFY; the desktop is never told. A handler may destroy windows, so each
// parent is looked up again after its message and callers must look up w again too.
void NotifyParents(Wnd* w, UINT event) {
    if (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
    LPARAM lp = MAKELPARAM(w->handle, WORD(w->menu));
    HWND p = w->parent;
    while (Wnd* pw = Find(p)) {
        if (pw->handle == DESKTOP_HANDLE) break;
        Send(pw, WM_PARENTNOTIFY, WPARAM(event), lp);
        pw = Find(p);
        if (!pw || !(pw->style & WS_CHILD) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
        p = pw->parent;
    }
}

}  // namespace

// Sends WM_SIZE with the client size, then WM_MOVE with the client origin relative to the parent's
// client area. The window is looked up between the two because the WM_SIZE handler may destroy it.
void user::SendSizeAndMove(HWND h) {
    Wnd* w = Find(h);
    if (!w) return;
    WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Send(w, WM_SIZE, kind,
         MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
    if (!(w = Find(h))) return;
    if (Wnd* p = Find(w->parent))
        Send(w, WM_MOVE, 0,
             MAKELPARAM(WORD(w->client.left - p->client.left), WORD(w->client.top - p->client.top)));
}

namespace {

// Frees a subtree without sending messages, for a creation that failed. Child lists are not
// updated on the way, which works because each parent is freed right after its children.
void FreeTree(Wnd* w) {
    for (HWND c : std::vector<HWND>(w->children))
        if (Wnd* cw = Find(c)) FreeTree(cw);
    FreeWnd(w);
}

}  // namespace

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId,
                          instance, param);
}

// Builds the window hidden, then sends WM_GETMINMAXINFO if it is tracked, WM_NCCREATE,
// WM_NCCALCSIZE and WM_CREATE, reports size and place, tells the parents and finally shows it. A
// handler may destroy the window at each step, so the handle is looked up again after each message
// and the old pointer is not relied on. The result is 0 if the window did not survive.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param) {
    EnsureUser();
    WndClass* cls = FindClass(className);
    if (!cls) return 0;
    bool child = (style & WS_CHILD) != 0;
    // Only WS_CHILD windows are placed inside the given parent, which must exist. Others hang
    // under the desktop, and the parent argument then names the owner, raised to its top-level
    // window below.
    Wnd* parentWnd = child ? Find(parent) : Desktop();
    if (!parentWnd) return 0;
    HWND owner = 0;
    if (!child && parent)
        if (Wnd* o = TopLevelOf(Find(parent))) owner = o->handle;
    HWND h = AllocHandle();
    if (!h) return 0;
    // Overlapped windows always have a caption and clip their siblings.
    if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    // Coordinates are cut to signed 16 bits first, so 65535 becomes -1 before defaults are filled
    // in.
    int16_t sx = int16_t(x), sy = int16_t(y), scx = int16_t(width), scy = int16_t(height);
    int ix = sx, iy = sy, icx = scx, icy = scy;
    DefaultPlacement(child, ix, iy, icx, icy);

    Wnd* w = new Wnd();
    w->handle = h;
    w->cls = cls;
    w->proc = cls->proc;
    // Visibility is held back until the end, so the creation messages arrive at a hidden window
    // and ShowWindow does the actual showing.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->parent = parentWnd->handle;
    w->owner = owner;
    w->menu = menuOrId;
    w->instance = instance;
    w->extra.assign(size_t(ClassWndExtra(cls) + 3) / 4, 0);
    // The window must be in the table before the first message, since handlers and the checks
    // below reach it through its handle.
    Table()[h] = w;
    // Top-level windows start above the others; children go below their
    // siblings, so that creation order is the dialog order.
    if (child) {
        parentWnd->children.push_back(h);
    } else {
        // The front of a child list is the top of the stack. A window that is not topmost goes in
        // after the leading run of topmost ones: with two topmost windows ahead it lands at index
        // 2.
        auto at = parentWnd->children.begin();
        if (!(exStyle & WS_EX_TOPMOST))
            while (at != parentWnd->children.end() && Find(*at) && (Find(*at)->exStyle & WS_EX_TOPMOST)) ++at;
        parentWnd->children.insert(at, h);
    }

    CREATESTRUCT cs{param, instance, menuOrId, parent, int16_t(icy), int16_t(icx),
                    int16_t(iy), int16_t(ix), style, title, className, exStyle};
    // Track sizes first, as the platform asked before anything else, of the
    // windows that can be sized or are overlapped; pop-ups keep any size.
    bool tracked = (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD));
    if (tracked) {
        MINMAXINFO mmi{};
        const RECT& s = Desktop()->rect;
        mmi.ptMaxSize = POINT{int16_t(s.right + 2 * Metric(SM_CXFRAME)),
                              int16_t(s.bottom + 2 * Metric(SM_CYFRAME))};
        mmi.ptMaxPosition = POINT{int16_t(-Metric(SM_CXFRAME)), int16_t(-Metric(SM_CYFRAME))};
        mmi.ptMinTrackSize = POINT{int16_t(Metric(SM_CXMINTRACK)), int16_t(Metric(SM_CYMINTRACK))};
        mmi.ptMaxTrackSize = mmi.ptMaxSize;
        Send(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
        // The handler may have destroyed the new window; w would then be dangling.
        if (!Find(h)) return 0;
        if (!child) {
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires. If a handler answers minimum 100 and maximum 50, both bounds
            // become 100. Sizable children are asked as well, but their size is not clamped.
            icx = std::clamp<int>(icx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            icy = std::clamp<int>(icy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
            cs.cx = int16_t(icx);
            cs.cy = int16_t(icy);
        }
    }
    POINT org{parentWnd->client.left, parentWnd->client.top};
    w->rect = RECT{int16_t(org.x + ix), int16_t(org.y + iy), int16_t(org.x + ix + icx),
                   int16_t(org.y + iy + icy)};
    w->client = ClientFromWindow(w->rect, w->style, w->exStyle, HasMenuBar(w));

    // Undoes a refused creation: the handle leaves the parent's list first, then the window and
    // whatever children it made are freed. If a handler has already destroyed the window, there is
    // nothing to undo.
    auto fail = [&]() -> HWND {
        if (Wnd* ww = Find(h)) {
            if (Wnd* p = Find(ww->parent)) {
                auto& ch = p->children;
                ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
            }
            WindowGone(ww);
            FreeTree(ww);
        }
        return 0;
    };
    if (!Send(w, WM_NCCREATE, 0, LPARAM(&cs))) return fail();
    if (!(w = Find(h))) return 0;
    {
        NCCALCSIZE_PARAMS nc{};
        nc.rgrc[0] = w->rect;
        // The rectangle is sent relative to the parent's client origin: with the origin at (100,
        // 50), a window at (110, 60) on screen is reported at (10, 10).
        OffsetRect(&nc.rgrc[0], -org.x, -org.y);
        Send(w, WM_NCCALCSIZE, 0, LPARAM(&nc));
        if (!(w = Find(h))) return 0;
    }
    // -1 refuses the creation here, whereas WM_NCCREATE above refuses with 0.
    if (Send(w, WM_CREATE, 0, LPARAM(&cs)) == -1) return fail();
    if (!(w = Find(h))) return 0;
    w->created = true;
    // Children and pop-ups hear their size and place now; overlapped windows
    // at their first show.
    if (child || (style & WS_POPUP)) {
        SendSizeAndMove(h);
        if (!(w = Find(h))) return 0;
    } else {
        w->needSize = true;
    }
    NotifyParents(w, WM_CREATE);
    if (!(w = Find(h))) return 0;
    if (style & WS_VISIBLE) {
        // If both state bits are set, maximized wins. The state travels in cmd from here on, so
        // the bits are taken out of the style before ShowWindow is called.
        int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                  : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                          : SW_SHOW;
        w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
        ShowWindow(h, cmd);
    }
    // Showing runs handlers too, so the handle is returned only if the window is still there.
    return Find(h) ? h : 0;
}

// ---- Destruction --------------------------------------------------------------------

namespace {

// Sends WM_DESTROY from the top down while the windows still exist. The child list is copied
// because handlers may change it. Marking each child as destroying makes a DestroyWindow call on
// it from a handler return at once, and children already marked are left to the call that marked
// them.
void SendDestroyTree(HWND h) {
    Wnd* w = Find(h);
    if (!w) return;
    Send(w, WM_DESTROY, 0, 0);
    if (!(w = Find(h))) return;
    for (HWND c : std::vector<HWND>(w->children)) {
        Wnd* cw = Find(c);
        if (!cw || cw->destroying) continue;
        cw->destroying = true;
        SendDestroyTree(c);
    }
}

// Second pass, from the bottom up: each window gets WM_NCDESTROY after its children are gone, then
// is unlinked and freed. Queue and other state for the window is dropped before that last message.
void NcDestroyTree(HWND h) {
    Wnd* w = Find(h);
    if (!w) return;
    for (HWND c : std::vector<HWND>(w->children)) NcDestroyTree(c);
    if (!(w = Find(h))) return;
    WindowGone(w);
    ClearQueueFor(h);
    Send(w, WM_NCDESTROY, 0, 0);
    if (!(w = Find(h))) return;
    if (w->sysMenu) DestroyMenuTree(w->sysMenu);
    // For a child window the menu field holds its control id, so only a top-level window's value
    // may be destroyed as a menu.
    if (IsTopLevel(w) && w->menu) DestroyMenuTree(w->menu);
    if (Wnd* p = Find(w->parent)) {
        auto& ch = p->children;
        ch.erase(std::remove(ch.begin(), ch.end(), h), ch.end());
    }
    FreeWnd(w);
}

}  // namespace

// Hides the window, takes the focus away, then runs the two passes: WM_DESTROY downwards and
// WM_NCDESTROY upwards. Handlers run at almost each step, so the window is looked up again in
// between; finding it gone counts as success. The desktop cannot be destroyed.
BOOL DestroyWindow(HWND window) {
    Wnd* w = Find(window);
    if (!w || w->handle == DESKTOP_HANDLE) return FALSE;
    // A handler that destroys its own window again ends here, which stops endless recursion.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Owned pop-ups go first.
    for (Wnd* o : std::vector<Wnd*>(Table().begin(), Table().end())) {
        if (o && o->owner == window && !o->destroying) DestroyWindow(o->handle);
    }
    if (!(w = Find(window))) return TRUE;
    // The parents hear first, while the child is still in sight.
    NotifyParents(w, WM_DESTROY);
    if (!(w = Find(window))) return TRUE;
    if (w->style & WS_VISIBLE) {
        if (w->style & WS_CHILD) {
            Send(w, WM_SHOWWINDOW, FALSE, 0);
            if (!(w = Find(window))) return TRUE;
        }
        // The zero position and size are ignored because of the NOMOVE and NOSIZE flags; only the
        // hiding takes effect.
        SetWindowPos(window, 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = Find(window))) return TRUE;
    }
    // Whatever holds the focus inside is told it loses it before it goes.
    if (FocusWithin(window)) {
        SetFocus(0);
        if (!(w = Find(window))) return TRUE;
    }
    SendDestroyTree(window);
    NcDestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

// Follows parent links only through WS_CHILD windows, so the search ends at a pop-up or overlapped
// window. A window is not its own child.
BOOL IsChild(HWND parent, HWND window) {
    Wnd* w = Find(window);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = Find(w->parent);
    }
    return FALSE;
}

// Windows without WS_CHILD report their owner, not the desktop that is their real parent in the
// tree.
HWND GetParent(HWND window) {
    Wnd* w = Find(window);
    if (!w) return 0;
    if (w->style & WS_CHILD) return w->parent;
    return w->owner;
}

HWND SetParent(HWND window, HWND parent) {
    Wnd* w = Find(window);
    Wnd* p = parent ? Find(parent) : Desktop();
    // A window cannot move into itself or its own descendant, since that would make a loop in the
    // tree and the upward walks would not end.
    if (!w || !p || w == p || IsChild(window, p->handle)) return 0;
    HWND old = w->parent;
    bool visible = (w->style & WS_VISIBLE) != 0;
    if (visible) ShowWindow(window, SW_HIDE);
    if (!(w = Find(window))) return 0;
    if (Wnd* op = Find(old)) {
        auto& ch = op->children;
        ch.erase(std::remove(ch.begin(), ch.end(), window), ch.end());
        // Keeps the window's place relative to the parent's client area. If the old origin is (10,
        // 10) and the new one (100, 50), the subtree moves by (90, 40) on screen.
        int dx = p->client.left - op->client.left, dy = p->client.top - op->client.top;
        OffsetTree(w, dx, dy);
    }
    w->parent = p->handle;
    p->children.insert(p->children.begin(), window);
    if (visible) ShowWindow(window, SW_SHOWNA);
    return old;
}

HWND GetDesktopWindow() { return Desktop()->handle; }

// Siblings are listed from top to bottom, so GW_HWNDNEXT is the window just below and GW_HWNDPREV
// the one just above. The ends of the list give 0, as does asking for siblings of the desktop,
// which has no parent.
HWND GetWindow(HWND window, UINT relation) {
    Wnd* w = Find(window);
    if (!w) return 0;
    if (relation == GW_OWNER) return w->owner;
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    Wnd* p = Find(w->parent);
    if (!p) return 0;
    const auto& ch = p->children;
    auto it = std::find(ch.begin(), ch.end(), window);
    switch (relation) {
    case GW_HWNDFIRST: return ch.front();
    case GW_HWNDLAST: return ch.back();
    case GW_HWNDNEXT: return (it == ch.end() || it + 1 == ch.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV: return (it == ch.end() || it == ch.begin()) ? 0 : *(it - 1);
    default: return 0;
    }
}

HWND GetTopWindow(HWND window) {
    Wnd* w = window ? Find(window) : Desktop();
    return (w && !w->children.empty()) ? w->children.front() : 0;
}

HWND GetNextWindow(HWND window, UINT relation) { return GetWindow(window, relation); }

// The remembered pop-up may be gone, hidden or its handle taken by another window, so it is used
// only if it exists, is visible and is still owned by this window. Otherwise the window itself is
// the answer.
HWND GetLastActivePopup(HWND window) {
    Wnd* w = Find(window);
    if (!w) return 0;
    if (Wnd* p = Find(w->lastActivePopup))
        if (p->owner == window && (p->style & WS_VISIBLE)) return p->handle;
    return window;
}

// ---- Extra bytes and text -------------------------------------------------------------

namespace {
// Turns a byte offset into its 4-byte slot; negative, odd and out-of-range offsets give null.
// Offsets 4 and 6 both lead to slot 1, and the word functions then choose the half.
LPARAM* ExtraSlot(Wnd* w, int index) {
    if (index < 0 || (index & 1)) return nullptr;
    size_t slot = size_t(index) / 4;
    return slot < w->extra.size() ? &w->extra[slot] : nullptr;
}
}  // namespace

LPARAM GetWindowLong(HWND window, int index) {
    Wnd* w = Find(window);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC: return LPARAM(w->proc);
    case GWL_STYLE: return LPARAM(w->style);
    case GWL_EXSTYLE: return LPARAM(w->exStyle);
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return GetParent(window);
    // The menu field is a menu handle for top-level windows and an id for children, so only
    // children report it here.
    case GWW_ID: return IsTopLevel(w) ? 0 : w->menu;
    default: {
        LPARAM* s = ExtraSlot(w, index);
        return s ? *s : 0;
    }
    }
}

// Returns the previous value, or 0 for an index that matches nothing. Styles are merely stored: no
// message is sent and nothing is repainted from here. A null window procedure is ignored, as
// messages could not be delivered to it.
LPARAM SetWindowLong(HWND window, int index, LPARAM value) {
    Wnd* w = Find(window);
    if (!w) return 0;
    LPARAM old = GetWindowLong(window, index);
    switch (index) {
    case GWL_WNDPROC:
        if (value) w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_STYLE: w->style = DWORD(value); break;
    case GWL_EXSTYLE: w->exStyle = DWORD(value); break;
    case GWW_HINSTANCE: w->instance = HINSTANCE(value); break;
    case GWW_ID:
        if (!IsTopLevel(w)) w->menu = HMENU(value);
        break;
    default: {
        LPARAM* s = ExtraSlot(w, index);
        if (!s) return 0;
        *s = value;
    }
    }
    return old;
}

WORD GetWindowWord(HWND window, int index) {
    Wnd* w = Find(window);
    if (!w) return 0;
    if (index < 0) return WORD(GetWindowLong(window, index));
    LPARAM* s = ExtraSlot(w, index);
    if (!s) return 0;
    // With 0x12345678 in the slot, offset 0 reads 0x5678 and offset 2 reads 0x1234.
    return WORD(uintptr_t(*s) >> ((index & 2) ? 16 : 0));
}

WORD SetWindowWord(HWND window, int index, WORD value) {
    Wnd* w = Find(window);
    if (!w) return 0;
    if (index < 0) return WORD(SetWindowLong(window, index, value));
    LPARAM* s = ExtraSlot(w, index);
    if (!s) return 0;
    WORD old = GetWindowWord(window, index);
    int shift = (index & 2) ? 16 : 0;
    // Clears only the addressed half so the other keeps its value: writing 0xABCD at offset 2
    // turns 0x12345678 into 0xABCD5678.
    uintptr_t v = uintptr_t(*s) & ~(uintptr_t(0xFFFF) << shift);
    *s = LPARAM(v | (uintptr_t(value) << shift));
    return old;
}

// Text goes through messages rather than the stored field, so a window procedure can handle it in
// its own way. A null text is sent as an empty one.
BOOL SetWindowText(HWND window, LPCSTR text) {
    Wnd* w = Find(window);
    if (!w) return FALSE;
    return BOOL(Send(w, WM_SETTEXT, 0, LPARAM(text ? text : "")));
}

int GetWindowText(HWND window, LPSTR text, int max) {
    Wnd* w = Find(window);
    if (!w || !text || max <= 0) return 0;
    return int(Send(w, WM_GETTEXT, WPARAM(std::min(max, 0xFFFF)), LPARAM(text)));
}

int GetWindowTextLength(HWND window) {
    Wnd* w = Find(window);
    return w ? int(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// ---- Enumeration -------------------------------------------------------------------------

namespace {
// Visits each child before its own children. The list is copied and handles are checked because
// the callback may destroy windows; one destroyed in its own callback has no subtree left and the
// walk goes on. A false answer ends the whole walk, not just one branch.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM data) {
    Wnd* p = Find(parent);
    if (!p) return true;
    for (HWND c : std::vector<HWND>(p->children)) {
        if (!Find(c)) continue;
        if (!proc(c, data)) return false;
        if (!EnumTree(c, proc, data)) return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data) {
    if (!proc || !Find(parent)) return FALSE;
    return EnumTree(parent, proc, data) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM data) {
    if (!proc) return FALSE;
    // Works on a copy of the list, since the callback may create, destroy or reorder top-level
    // windows.
    for (HWND c : std::vector<HWND>(Desktop()->children))
        if (Find(c) && !proc(c, data)) return FALSE;
    return TRUE;
}

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM data) {
    if (task != THE_TASK || !proc) return FALSE;
    // Pop-up menus and dropped lists belong to the system, not the task.
    for (HWND c : std::vector<HWND>(Desktop()->children)) {
        Wnd* w = Find(c);
        if (!w || w->cls->name == "#32768" || w->cls->name == "ComboLBox") continue;
        if (!proc(c, data)) return FALSE;
    }
    return TRUE;
}

HTASK GetWindowTask(HWND window) { return Find(window) ? THE_TASK : 0; }
HTASK GetCurrentTask() { return THE_TASK; }

// Searches top-level windows from the top down, and a null class or title matches whatever is
// there. Class names ignore case, titles must match exactly. The stored text is compared without
// sending messages, so the list cannot change during the loop.
HWND FindWindow(LPCSTR className, LPCSTR title) {
    for (HWND c : Desktop()->children) {
        Wnd* w = Find(c);
        if (!w) continue;
        if (className && strcasecmp(w->cls->name.c_str(), className) != 0) continue;
        if (title && w->text != title) continue;
        return c;
    }
    return 0;
}

// ---- Coordinates -----------------------------------------------------------------------------

void GetWindowRect(HWND window, RECT* rect) {
    Wnd* w = Find(window);
    if (!rect) return;
    *rect = w ? w->rect : RECT{0, 0, 0, 0};
}

// The result starts at (0, 0), so right and bottom are the client width and height. An unknown
// window gives an empty rectangle.
void GetClientRect(HWND window, RECT* rect) {
    Wnd* w = Find(window);
    if (!rect) return;
    *rect = w ? RECT{0, 0, int16_t(w->client.right - w->client.left),
                     int16_t(w->client.bottom - w->client.top)}
              : RECT{0, 0, 0, 0};
}

void ClientToScreen(HWND window, POINT* point) {
    Wnd* w = Find(window);
    if (!w || !point) return;
    point->x = int16_t(point->x + w->client.left);
    point->y = int16_t(point->y + w->client.top);
}

void ScreenToClient(HWND window, POINT* point) {
    Wnd* w = Find(window);
    if (!w || !point) return;
    point->x = int16_t(point->x - w->client.left);
    point->y = int16_t(point->y - w->client.top);
}

// Handle 0 stands for the screen. Both client origins are in screen coordinates, so one difference
// serves for each point: from origin (30, 40) to (10, 15), the point (5, 5) becomes (25, 30).
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    Wnd* f = from ? Find(from) : Desktop();
    Wnd* t = to ? Find(to) : Desktop();
    if (!f || !t || !points) return;
    int dx = f->client.left - t->client.left, dy = f->client.top - t->client.top;
    for (UINT i = 0; i < count; ++i) {
        points[i].x = int16_t(points[i].x + dx);
        points[i].y = int16_t(points[i].y + dy);
    }
}

namespace {
// Right and bottom are exclusive, so windows lying side by side never both claim a point on their
// shared edge.
bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
// Returns the first hit from the top of the stack, passing over hidden windows. With skipDisabled,
// disabled children let the point through to what lies below, while a disabled top-level window
// still takes it.
Wnd* ChildAt(Wnd* p, POINT pt, bool skipDisabled) {
    for (HWND c : p->children) {
        Wnd* w = Find(c);
        if (!w || !(w->style & WS_VISIBLE) || !Contains(w->rect, pt)) continue;
        if (skipDisabled && (w->style & WS_DISABLED) && (w->style & WS_CHILD)) continue;
        return w;
    }
    return nullptr;
}
}  // namespace

HWND WindowFromPoint(POINT point) {
    Wnd* w = ChildAt(Desktop(), point, true);
    if (!w) return Desktop()->handle;
    for (;;) {
        // Descends only while the point is in the client area. On a frame or caption, or in a
        // minimized window, the search stops at this window.
        if (!Contains(w->client, point) || (w->style & WS_MINIMIZE)) return w->handle;
        Wnd* c = ChildAt(w, point, true);
        if (!c) return w->handle;
        w = c;
    }
}

// Looks at direct children only and, unlike WindowFromPoint, counts hidden and disabled ones. A
// point outside the parent's window gives 0; one that hits no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    Wnd* p = Find(parent);
    if (!p) return 0;
    POINT s{int16_t(point.x + p->client.left), int16_t(point.y + p->client.top)};
    if (!Contains(p->rect, s)) return 0;
    for (HWND c : p->children) {
        Wnd* w = Find(c);
        if (w && Contains(w->rect, s)) return c;
    }
    return parent;
}
