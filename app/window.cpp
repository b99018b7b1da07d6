// O_Window and the window procedures of MDI children and windoids.
#include "app/window.h"

#include <algorithm>
#include <cstring>

#include "app/application.h"
#include "app/control.h"
#include "app/frame.h"
#include "app/menus.h"
#include "app/pane.h"
#include "app/queries.h"
#include "core/array.h"

// Stays set after creation, until another window takes its place or this one is destroyed.
O_Window* PendingWindow = nullptr;
int16_t ProgressPumping = 0;

void SetPendingWindow(O_Window* window) { PendingWindow = window; }

O_MenuList* MakeMenuList() {
    O_MenuList* list = new O_MenuList;
    // A non-zero Init means failure: the half-made list is destroyed and the caller gets null, so
    // a window may have no menu list.
    if (list && list->Init() != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

O_Window* WindowOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    // Frames and panes keep objects of their own classes in the same word:
    // only the child and windoid classes hold a window object.
    char name[32] = {};
    GetClassName(hwnd, name, sizeof name);
    if (std::strcmp(name, WINDOW_CLASS_CHILD) != 0 && std::strcmp(name, WINDOW_CLASS_WINDOID) != 0) return nullptr;
    // WM_CREATE stores the pointer here; for earlier messages WindowMessageCommon turns to
    // PendingWindow.
    return reinterpret_cast<O_Window*>(GetWindowLong(hwnd, 0));
}

// ---- Geometry -----------------------------------------------------------------

DWORD O_Window::CreationStyle(DWORD* exStyle) const {
    DWORD style = WS_CLIPCHILDREN;
    *exStyle = 0;
    // In this branch the caption, system menu and sizing flags add no style bits of their own. A
    // dialog with a caption is marked by the extended style alone, one without by a pop-up with a
    // dialog frame.
    if (IsModal() || (flags & WF_PALETTE_PLAIN)) {
        if ((flags & WF_DIALOG) && (flags & WF_CAPTION)) *exStyle = WS_EX_DLGMODALFRAME;
        else if (flags & WF_DIALOG) style |= WS_POPUP | WS_DLGFRAME;
        if (flags & WF_POPUP) style |= WS_POPUP;
    } else {
        if (flags & WF_CAPTION) style |= WS_CAPTION;
        if (flags & WF_SYSMENU) style |= WS_SYSMENU;
        if (flags & WF_SIZABLE) {
            style |= WS_THICKFRAME;
            // Sizable palettes get the thick frame but no minimize and maximize boxes.
            if (!(flags & WF_PALETTE)) style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        }
    }
    return style;
}

// The style the platform window has, or will have once made: task-modal
// windows are bordered pop-ups, plain palettes bare ones, MDI children
// children, and a top-level window that is neither pop-up nor child is
// overlapped, which gives it a caption.
static DWORD EffectiveStyle(uint16_t flags, DWORD style) {
    // The tests follow the styles Init picks for its kinds of window, so that the frame computed
    // here fits the window made there. Changing a style in one place means changing it in the
    // other.
    if (flags & WF_TASK_MODAL) return WS_POPUPWINDOW;
    if ((flags & WF_PALETTE_PLAIN) && !(flags & WF_MODAL)) return WS_POPUP;
    if (!(flags & WF_PALETTE_LIKE)) return style | WS_CHILD;
    if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION;
    return style;
}

void O_Window::OuterRect(Rect* rect) {
    DWORD ex = 0;
    DWORD style = EffectiveStyle(flags, CreationStyle(&ex));
    RECT r = ToRECT(*rect);
    AdjustWindowRectEx(&r, style, FALSE, ex);
    *rect = ToRect(r);
}

void O_Window::InnerRect(Rect* rect) {
    // Growing an empty rectangle leaves the frame's thickness in its edges, for example -4, -23,
    // 4, 4. Subtracting them turns the window rectangle 100, 100, 300, 300 into the client
    // rectangle 104, 123, 296, 296.
    Rect grown = {0, 0, 0, 0};
    OuterRect(&grown);
    rect->left = int16_t(rect->left - grown.left);
    rect->top = int16_t(rect->top - grown.top);
    rect->right = int16_t(rect->right - grown.right);
    rect->bottom = int16_t(rect->bottom - grown.bottom);
}

void O_Window::GetScreenClientRect(Rect* out) {
    *out = Rect{0, 0, 0, 0};
    if (!handle) return;
    RECT r;
    // The window rectangle is in screen coordinates, so taking the frame off gives the client area
    // on the screen, the form MoveTo accepts.
    GetWindowRect(handle, &r);
    *out = ToRect(r);
    InnerRect(out);
}

void O_Window::GetBounds(Rect* out) {
    *out = Rect{0, 0, 0, 0};
    if (!handle) return;
    RECT r;
    GetClientRect(handle, &r);
    *out = ToRect(r);
}

HDC O_Window::GetDC(Rect* out) {
    GetBounds(out);
    return GetDrawingDC(handle);
}

void O_Window::ReleaseDC(HDC dc) { ReleaseDrawingDC(handle, dc); }

// ---- Creation and destruction -------------------------------------------------------

BOOL ENUMWINDOWSPROC(HWND hwnd, LPARAM lParam) {
    // The spared window travels in the low word: handles are 16-bit.
    if (hwnd != HWND(LOWORD(lParam))) EnableWindow(hwnd, HIWORD(lParam) != 0);
    // TRUE keeps the enumeration going to the task's next window.
    return TRUE;
}

void EnableTaskWindows(HWND spared, int16_t enable) {
    EnumTaskWindows(GetCurrentTask(), ENUMWINDOWSPROC, MAKELPARAM(WORD(spared), WORD(enable ? 1 : 0)));
}

static WindowSize Grown(WindowSize s, int16_t dx, int16_t dy) {
    return WindowSize{int16_t(s.width + dx), int16_t(s.height + dy)};
}

static HWND FrameWindowOf(O_DocFrame* frame) { return frame ? frame->FrameWindow() : 0; }

void O_Window::Init(const Rect& rect, const char* title, WindowSize minSize, WindowSize maxSize,
                    WindowSize idealSize, uint16_t windowFlags, int16_t mode) {
    // Set before anything else is computed: OuterRect, CreationStyle and IsModal all read the
    // member.
    flags = windowFlags;
    SetKind(KIND_WINDOW);
    panes = nullptr;
    horizontalResolution = verticalResolution = 72;
    closeMode = mode;

    bool sizable = flags & WF_SIZABLE;
    // The frame counts on both sides, the caption once. With a sizing frame of 4 and a caption of
    // 20, a minimum client size of 200 by 100 is kept as 208 by 128.
    int16_t dx = int16_t(2 * GetSystemMetrics(sizable ? SM_CXFRAME : SM_CXBORDER));
    int16_t dy = int16_t(2 * GetSystemMetrics(sizable ? SM_CYFRAME : SM_CYBORDER));
    if (flags & WF_CAPTION) dy = int16_t(dy + GetSystemMetrics(SM_CYCAPTION));
    minimum = Grown(minSize, dx, dy);
    maximum = Grown(maxSize, dx, dy);
    ideal = Grown(idealSize, dx, dy);

    Rect outer = rect;
    OuterRect(&outer);
    DWORD ex = 0;
    DWORD style = CreationStyle(&ex);
    int x = outer.left, y = outer.top, w = outer.right - outer.left, h = outer.bottom - outer.top;

    // Has to come before the creation calls: the platform sends WM_CREATE and other messages from
    // inside them, and the window procedure can find the object only through PendingWindow.
    SetPendingWindow(this);
    O_DocFrame* document = CurrentDocument();
    if (document) document->Unpark();
    HWND frameWindow = FrameWindowOf(document);

    if (flags & WF_TASK_MODAL) {
        handle = CreateWindowEx(0, WINDOW_CLASS_WINDOID, title, WS_POPUPWINDOW, x, y, w, h, frameWindow, 0,
                                AppInstance(), nullptr);
        // Done after creation, because the new window's handle is needed to spare it from being
        // disabled.
        EnableTaskWindows(handle, 0);
    } else if (IsModal()) {
        handle = CreateWindowEx(ex, WINDOW_CLASS_WINDOID, title, style, x, y, w, h, frameWindow, 0,
                                AppInstance(), nullptr);
        EnableTaskWindows(handle, 0);
    } else if (flags & (WF_PALETTE | WF_PALETTE_PLAIN)) {
        if (flags & WF_PALETTE_PLAIN) style = WS_POPUP;
        handle = CreateWindowEx(ex, WINDOW_CLASS_WINDOID, title, style, x, y, w, h, frameWindow, 0,
                                AppInstance(), nullptr);
    } else if (document && document->MdiClient()) {
        // MDI children are made by the client window, on request, so that it can keep track of
        // them. Without a document or a client no window is made and the handle stays 0.
        MDICREATESTRUCT mc{WINDOW_CLASS_CHILD, title, AppInstance(), int16_t(x), int16_t(y),
                           int16_t(w), int16_t(h), style, 0};
        handle = HWND(SendMessage(document->MdiClient(), WM_MDICREATE, 0, LPARAM(&mc)));
    }
    menuList = MakeMenuList();
}

void O_Window::Notify(int16_t event) {
    if (owner) owner->WindowNotify(this, event);
}

void O_Window::Destroy() {
    // The other windows are enabled before this one is destroyed; otherwise the platform finds no
    // enabled window of the task to activate and may turn to another application.
    if (IsModal()) EnableTaskWindows(handle, 1);
    if (flags & WF_TASK_MODAL) {
        EnableTaskWindows(handle, 1);
        // This branch sends no WN_CLOSING and destroys no panes, unlike the path below.
        if (handle) DestroyWindow(handle);
        handle = 0;
        // The window's own lists go with it (its panes are their owner's).
        if (panes && panes->Count() == 0) DestroyArray(panes);
        if (menuList) menuList->Destroy();
        menuList = nullptr;
        if (owner) owner->RemoveWindow(this);
        if (PendingWindow == this) PendingWindow = nullptr;
        O_Drawable::Destroy();
        return;
    }
    // Sent while the panes and the platform window still exist, so the owner can still ask about
    // them.
    Notify(WN_CLOSING);
    while (panes && panes->Count() > 0) {
        O_Pane* pane = PaneAtIndex(0);
        // When RemovePane does not find the pane, its entry is dropped here, so that the count
        // falls and the loop ends.
        if (RemovePane(pane) != 0) panes->Delete(0);
        pane->Destroy();
    }
    DestroyArray(panes);
    if (menuList) menuList->Destroy();
    menuList = nullptr;

    if (owner) {
        HWND client = owner->MdiClient();
        if (handle) {
            // An MDI child must go through its client, which otherwise would keep a stale entry
            // for it; pop-ups and windows without a client are destroyed directly.
            if (IsPaletteLike() || !client) DestroyWindow(handle);
            else SendMessage(client, WM_MDIDESTROY, WPARAM(handle), 0);
        }
        owner->RemoveWindow(this);
    } else if (handle) {
        DestroyWindow(handle);
    }
    handle = 0;
    // Cleared so that later messages without a window object are not handed to a freed one.
    if (PendingWindow == this) PendingWindow = nullptr;
    owner = nullptr;
    // Comes last because it frees the object; no member may be used after it.
    O_Drawable::Destroy();
}

// ---- Showing, closing, moving ------------------------------------------------------------

int16_t O_Window::IsVisible() { return handle ? int16_t(IsWindowVisible(handle) ? 1 : 0) : 0; }
int16_t O_Window::IsEnabled() { return handle ? int16_t(IsWindowEnabled(handle) ? 1 : 0) : 0; }

O_PrintPort* O_Window::PrinterPort() { return owner ? owner->PrinterPort() : nullptr; }

O_Window* ActiveWindowOf(O_DocFrame* frame) {
    if (!frame) frame = CurrentDocument();
    if (!frame || !frame->MdiClient()) return nullptr;
    HWND client = frame->MdiClient();
    // The low word of the answer is the active child's handle; the high word only tells whether it
    // is maximized.
    HWND active = HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)));
    if (!active || !IsChild(client, active)) return nullptr;
    return WindowOf(active);
}

// Answers 0, except that CLOSE_ASK_DOCUMENT with an owner passes on the answer of the document's
// Close.
int16_t O_Window::Close() {
    O_DocFrame* document = owner;
    // Worked out before the switch, since hiding or destroying the window changes which child is
    // active.
    bool wasActive = document && ActiveWindowOf(nullptr) == this;
    HWND client = document ? document->MdiClient() : 0;
    HWND self = handle;
    PostFrameEvent(CMD_REBUILD_MENUS);
    switch (closeMode) {
    case CLOSE_ASK_DOCUMENT:
        if (owner) return owner->Close();
        break;
    case CLOSE_HIDE: Hide(); break;
    case CLOSE_DESTROY:
        // Enabled before Hide, so that activation can pass to another window of the task when the
        // modal one disappears.
        if (IsModal()) EnableTaskWindows(handle, 1);
        Hide();
        Destroy();
        // The object is gone: only the document's client and the handle
        // taken before may be used from here on.
        if (wasActive && client && IsWindow(client)) {
            if (O_Window* next = ActiveWindowOf(document)) next->BringToFront();
        }
        return 0;
    default: break;
    }
    if (wasActive) {
        O_Window* next = ActiveWindowOf(document);
        // A hidden child can still be the client's active one; WM_MDINEXT then makes the client
        // move on to another child.
        if (next == this) SendMessage(client, WM_MDINEXT, WPARAM(self), 0);
        else if (next) next->BringToFront();
    }
    return 0;
}

void O_Window::Show() {
    if (IsVisible()) return;
    Notify(WN_SHOWN);
    if (handle) {
        if (IsPaletteLike() && owner) {
            // A palette stays hidden while the root frame is hidden or minimized, and the return
            // also skips activating the panes.
            HWND frameWindow = owner->Root()->FrameWindow();
            if (frameWindow && (!IsWindowVisible(frameWindow) || IsIconic(frameWindow))) {
                ShowWindow(handle, SW_HIDE);
                return;
            }
        }
        ShowWindow(handle, SW_SHOW);
        InvalidateRect(handle, nullptr, FALSE);
        if (IsMdiChild() && owner && owner->MdiClient())
            SendMessage(owner->MdiClient(), WM_MDIACTIVATE, WPARAM(handle), 0);
    }
    ActivatePanes();
    // Only a window that did become visible goes to the front: bringing an
    // invisible one to the front shows it again, without end.
    if (owner && IsVisible()) owner->BringToFront(this);
}

void O_Window::Hide() {
    Notify(WN_HIDDEN);
    if (handle) ShowWindow(handle, SW_HIDE);
}

void O_Window::BringToFront() {
    // Show brings the window to the front itself, through the owner, once it has become visible.
    if (!IsVisible()) {
        Show();
        return;
    }
    if (IsMdiChild() && owner && owner->MdiClient())
        SendMessage(owner->MdiClient(), WM_MDIACTIVATE, WPARAM(handle), 0);
    BringWindowToTop(handle);
    PostFrameEvent(CMD_REBUILD_MENUS);
}

void O_Window::MoveTo(const Rect& clientOnScreen) {
    Rect r = clientOnScreen;
    // Grown before the limits apply, because these are outer sizes: with a frame of 8 in all and a
    // minimum width of 208, a client width of 150 becomes 158 and then 208.
    OuterRect(&r);
    // The minimum first, so that the maximum wins when they conflict.
    int width = std::min<int>(std::max<int>(r.right - r.left, minimum.width), maximum.width);
    int height = std::min<int>(std::max<int>(r.bottom - r.top, minimum.height), maximum.height);
    int x = r.left, y = r.top;
    // Only a child window is placed in its parent's coordinates: for a pop-up
    // GetParent answers the owner, and its place is on the screen.
    HWND parent = (GetWindowLong(handle, GWL_STYLE) & WS_CHILD) ? GetParent(handle) : 0;
    if (parent) {
        RECT pr;
        GetWindowRect(parent, &pr);
        // A child wanted at 300 on the screen, in a parent whose left edge is at 120, is placed at
        // 180.
        x -= pr.left;
        y -= pr.top;
    }
    MoveWindow(handle, x, y, width, height, TRUE);
}

void O_Window::SetTitle(const char* text) {
    if (!handle) return;
    SetWindowText(handle, text);
    if (!IsModal() && IsVisible()) PostFrameEvent(CMD_REBUILD_MENUS);
}

// ---- Panes -----------------------------------------------------------------------------------

int32_t O_Window::PaneCount() const { return panes ? panes->Count() : 0; }

O_Pane* O_Window::PaneAtIndex(int32_t index) const {
    // The array holds pointers, so At gives the address of a slot, which has to be read once more
    // to get the pane.
    O_Pane** at = panes ? panes->At<O_Pane*>(index) : nullptr;
    return at ? *at : nullptr;
}

void O_Window::AddPane(O_Pane* pane) {
    // The list is made with the first pane. If that fails, the pane is left unattached and the
    // caller is not told.
    if (!panes && !(panes = NewArray(0, sizeof(O_Pane*), 8))) return;
    pane->Attach(this);
    panes->Append(&pane);
    pane->enabled = IsEnabled();
    if (handle) InvalidateRect(handle, nullptr, FALSE);
    pane->RestoreScrollPos();
}

int16_t O_Window::RemovePane(O_Pane* pane) {
    int32_t i = panes ? panes->Find(&pane) : ARRAY_NOT_FOUND;
    // A pane that is not in this window is left untouched, and the answer tells the caller so.
    if (i < 0) return ARRAY_NOT_FOUND;
    // Saved before Detach, while the pane still belongs to this window; AddPane restores the
    // position.
    pane->SaveScrollPos();
    pane->Detach();
    // Detaching may have changed the list (a pane's own handler): find it again.
    i = panes->Find(&pane);
    if (i >= 0) panes->Delete(i);
    if (handle) InvalidateRect(handle, nullptr, FALSE);
    return 0;
}

O_Pane* O_Window::PaneAt(Point client) {
    Rect bounds;
    GetBounds(&bounds);
    RECT b = ToRECT(bounds);
    POINT p{client.x, client.y};
    if (!PtInRect(&b, p)) return nullptr;
    for (int32_t i = 0; i < PaneCount(); ++i) {
        O_Pane* pane = PaneAtIndex(i);
        RECT f = ToRECT(pane->frame), v = ToRECT(pane->visible);
        // The visible rectangle is in the pane's own coordinates: a click at 130 in a pane whose
        // frame starts at 100 is tested as 30. Where panes overlap, the earlier one in the list
        // wins.
        POINT inside{int16_t(p.x - pane->frame.left), int16_t(p.y - pane->frame.top)};
        if (PtInRect(&f, p) && PtInRect(&v, inside)) return pane;
    }
    return nullptr;
}

void O_Window::RelayoutPanes(int16_t shrunk) {
    for (int32_t i = 0; i < PaneCount(); ++i) PaneAtIndex(i)->Relayout(shrunk);
    // Paints at once instead of waiting for the next paint message.
    if (handle) UpdateWindow(handle);
}

void O_Window::Resized() {
    Rect client;
    GetBounds(&client);
    int w = client.right - client.left, h = client.bottom - client.top;
    RelayoutPanes(int16_t(h < ideal.height || w < ideal.width ? 1 : 0));
}

void O_Window::ActivatePanes() {
    // Show calls this even when the window did not become visible; then neither the panes nor the
    // owner hear of it.
    if (!IsVisible()) return;
    for (int32_t i = 0; i < PaneCount(); ++i) PaneAtIndex(i)->ActivatePane();
    if (owner && !owner->IsBeingDestroyed()) Notify(WN_ACTIVATED);
    PostFrameEvent(CMD_REBUILD_MENUS);
}

void O_Window::DeactivatePanes() {
    if (!IsVisible()) return;
    for (int32_t i = 0; i < PaneCount(); ++i) PaneAtIndex(i)->DeactivatePane();
    Notify(WN_DEACTIVATED);
    PostFrameEvent(CMD_REBUILD_MENUS);
}

int32_t O_Window::SendEvent(int32_t code, int32_t argument) {
    if (code == CMD_PANE_NOTICE) code = 10;
    // The first non-zero answer ends the round, so panes further down the list do not see that
    // event.
    for (int32_t i = 0; i < PaneCount(); ++i)
        if (int32_t answer = PaneAtIndex(i)->HandleEvent(code, argument)) return answer;
    return 0;
}

int16_t O_Window::OfferKey(uint16_t key, int32_t modifiers) {
    for (int32_t i = 0; i < PaneCount(); ++i)
        if (PaneAtIndex(i)->KeyDown(uint16_t(key & 0xFF), modifiers)) return 1;
    return 0;
}

void O_Window::ShowWithApp(int16_t active) {
    if (!(flags & WF_PALETTE) || !handle) return;
    if (!active) {
        // Remembered so that coming back to the application shows only the palettes that were
        // visible when it lost activation.
        savedVisibility = int16_t(IsWindowVisible(handle) ? 1 : 0);
        if (savedVisibility) ShowWindow(handle, SW_HIDE);
    } else if (savedVisibility) {
        ShowWindow(handle, SW_RESTORE);
    }
}

void O_Window::ReleaseFocus() {
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(handle, &cursor);
    // An open drop-down list in the pane under the cursor needs the window to stay active, so
    // activation is not given back.
    if (O_Pane* pane = PaneAt(Point{cursor.x, cursor.y}))
        if (pane->Controls() && pane->Controls()->FindDroppedDown()) return;
    // Activation is given away only if this window holds it; otherwise the call would take it from
    // some other window.
    if (GetActiveWindow() != handle) return;
    HWND frameWindow = FrameWindowHandle();
    if (!frameWindow && CurrentDocument()) frameWindow = CurrentDocument()->FrameWindow();
    if (frameWindow) SetActiveWindow(frameWindow);
}

// ---- Window procedures ------------------------------------------------------------------------

LRESULT WindowMessageCommon(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    O_Window* w = WindowOf(hwnd);
    // Messages that arrive before WM_CREATE has stored the object, such as WM_GETMINMAXINFO,
    // belong to the window being made.
    if (!w) w = PendingWindow;
    if (!w) return -1;
    bool floating = w->Flags() & WF_FLOATING;
    switch (message) {
    case WM_CREATE:
        // From here on WindowOf finds the object without PendingWindow.
        SetWindowLong(hwnd, 0, LPARAM(PendingWindow));
        // Known from here on, so that handlers run during creation have it.
        if (PendingWindow) PendingWindow->CreatedAs(hwnd);
        // Posted rather than sent, so that the focus is released after the creation has finished.
        if (floating) PostMessage(hwnd, WM_WINDOID_RELEASE_FOCUS, 0, 0);
        return 0;
    // The answer -1 lets the default procedure see the message too, which DefMDIChildProc needs to
    // keep its maximized state right.
    case WM_SIZE: w->Resized(); return -1;
    case WM_ACTIVATE:
        if (floating && wParam != WA_INACTIVE) PostMessage(hwnd, WM_WINDOID_RELEASE_FOCUS, 0, 0);
        return -1;
    case WM_CLOSE:
        // A minimized or maximized window goes back to its normal size before it is closed.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        // Close may free the object, so w must not be used after this call.
        w->Close();
        return 0;
    case WM_ERASEBKGND:  // panes paint everything
    case WM_PARENTNOTIFY: return 0;
    case WM_ACTIVATEAPP: w->ShowWithApp(int16_t(wParam ? 1 : 0)); return -1;
    case WM_GETMINMAXINFO:
        // The platform expects outer sizes here, which is how the limits are kept. Dialogs keep
        // the platform's own limits.
        if (!(w->Flags() & WF_DIALOG)) {
            MINMAXINFO* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
            mmi->ptMinTrackSize = POINT{w->MinimumSize().width, w->MinimumSize().height};
            mmi->ptMaxTrackSize = POINT{w->MaximumSize().width, w->MaximumSize().height};
        }
        return -1;
    // The default procedure still has to work out the hit code, hence -1.
    case WM_NCHITTEST: ForgetHoverPane(-1); return -1;
    // The answer is 0 or 1, so a key does not reach the default procedure even when no pane takes
    // it.
    case WM_KEYDOWN: return w->OfferKey(uint16_t(wParam), GetModifierBits());
    case WM_MOUSEMOVE: SetCursorShape(CURSOR_ARROW); return 0;
    case WM_MDIACTIVATE:
        // A child's wParam is non-zero when it is being activated.
        if (wParam) w->ActivatePanes();
        else w->DeactivatePanes();
        return 0;
    case WM_WINDOID_RELEASE_FOCUS:
        if (floating) w->ReleaseFocus();
        return 0;
    default: return -1;
    }
}

LRESULT WINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT r = WindowMessageCommon(hwnd, message, wParam, lParam);
    // -1 is the mark for default processing, so a handler cannot return it as a real result. MDI
    // children need DefMDIChildProc, not DefWindowProc, for activation and maximizing to work.
    return r == -1 ? DefMDIChildProc(hwnd, message, wParam, lParam) : r;
}

LRESULT WINDOIDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The flags are changed in the caller's structure before the message goes on, so the platform
    // then carries out the request without the move, resize or reordering.
    if (message == WM_WINDOWPOSCHANGING && ProgressPumping)
        reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER;
    LRESULT r = WindowMessageCommon(hwnd, message, wParam, lParam);
    return r == -1 ? DefWindowProc(hwnd, message, wParam, lParam) : r;
}
