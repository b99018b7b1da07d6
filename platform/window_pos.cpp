// Showing, moving, sizing and z-order of windows; activation, focus and
// capture.
#include "platform/window_internal.h"

#include <algorithm>
#include <vector>

namespace user {

namespace {
// Keeps track of which window is active, has the focus and has the capture, and carries out
// changes of place, size, visibility and z-order. ShowWindow, MoveWindow and the raising functions
// end in SetWindowPos, which changes the rectangles, the z-order and the visible bit, marks what
// must be repainted and may call Activate. Activate in turn raises the window through SetWindowPos
// with SWP_NOACTIVATE, which stops the two from calling each other endlessly. Handlers run in the
// middle of these steps and can destroy windows or move the activation, so handles are looked up
// again and the globals compared after messages.
HWND g_active = 0;
HWND g_focus = 0;
HWND g_capture = 0;
// Whether the program as a whole is active, so that WM_ACTIVATEAPP goes out when that changes and
// not with each switch between its windows.
bool g_appActive = false;

// Window rectangles are stored in screen coordinates; SetWindowPos and the saved normal place use
// the parent's client coordinates.
RECT ParentRelative(const Wnd* w) {
    const Wnd* p = Find(w->parent);
    RECT r = w->rect;
    if (p) OffsetRect(&r, -p->client.left, -p->client.top);
    return r;
}

// The list runs from front to back. The handle is taken out first, so it stands there only once.
void ZOrderInsert(Wnd* w, HWND after) {
    Wnd* p = Find(w->parent);
    if (!p) return;
    auto& ch = p->children;
    ch.erase(std::remove(ch.begin(), ch.end(), w->handle), ch.end());
    if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        // Topmost windows (menus, dropped lists) stay above the others.
        auto at = ch.begin();
        // With a topmost M in front of A and B, raising B gives M, B, A. A topmost window itself
        // goes to the very front.
        if (!(w->exStyle & WS_EX_TOPMOST))
            while (at != ch.end()) {
                Wnd* s = Find(*at);
                if (!s || !(s->exStyle & WS_EX_TOPMOST)) break;
                ++at;
            }
        ch.insert(at, w->handle);
        return;
    }
    if (after == HWND_BOTTOM) {
        ch.push_back(w->handle);
        return;
    }
    // Goes directly behind the named sibling, or to the front if that is not in the list.
    auto it = std::find(ch.begin(), ch.end(), after);
    ch.insert(it == ch.end() ? ch.begin() : it + 1, w->handle);
}

// The window to activate when w goes away: its owner, else the topmost
// visible enabled top-level window.
Wnd* NextToActivate(Wnd* gone) {
    // The owner is taken even when minimised; the search below passes over minimised windows.
    if (Wnd* o = Find(gone->owner))
        if ((o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->destroying) return o;
    for (HWND c : Desktop()->children) {
        Wnd* w = Find(c);
        if (w && w != gone && !w->destroying && (w->style & WS_VISIBLE) &&
            !(w->style & WS_DISABLED) && !(w->style & WS_MINIMIZE))
            return w;
    }
    return nullptr;
}

RECT MaximisedRect(const Wnd* w) {
    const Wnd* p = Find(w->parent);
    RECT area{0, 0, int16_t(p->client.right - p->client.left), int16_t(p->client.bottom - p->client.top)};
    if (w->style & WS_CHILD) {
        // For a child the frame is added around the parent's client area, so that its own client
        // area fills the parent.
        AdjustWindowRectEx(&area, w->style, FALSE, w->exStyle);
        return area;
    }
    RECT r = area;
    // A sample window is measured to learn the frame's thickness: its client area starts that far
    // from the left edge.
    RECT client = ClientFromWindow(RECT{0, 0, 100, 100}, w->style, w->exStyle, false);
    // Only the frame leaves the screen; caption and menu stay in view.
    InflateRect(&r, client.left, client.left);
    return r;
}

// The defaults WM_GETMINMAXINFO offers: the maximised place, the smallest
// sizes a drag leaves and the largest.
MINMAXINFO DefaultMinMax(const Wnd* w) {
    MINMAXINFO mmi{};
    RECT max = MaximisedRect(w);
    mmi.ptMaxSize = POINT{int16_t(max.right - max.left), int16_t(max.bottom - max.top)};
    mmi.ptMaxPosition = POINT{max.left, max.top};
    mmi.ptMinTrackSize = POINT{int16_t(Metric(SM_CXMINTRACK)), int16_t(Metric(SM_CYMINTRACK))};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    // Children may be dragged larger than their maximised size, up to a limit that still fits in
    // 16 bits.
    if (!IsTopLevel(w)) mmi.ptMaxTrackSize = POINT{32000, 32000};
    return mmi;
}

RECT IconRect(const Wnd* w) {
    // The first slot no other icon of the parent sits in, so that icons never
    // pile up after one of them was restored.
    const Wnd* p = Find(w->parent);
    for (int k = 0;; ++k) {
        RECT slot = IconSlotRect(p, k);
        bool taken = false;
        for (HWND c : p->children) {
            const Wnd* s = Find(c);
            if (!s || s == w || !(s->style & WS_MINIMIZE)) continue;
            RECT r = ParentRelative(s);
            // A slot is taken only if an icon's corner is exactly on it, so an icon that was
            // dragged away frees its slot.
            taken = taken || (r.left == slot.left && r.top == slot.top);
        }
        // The limit on k ends the search even if all the slots tried are taken.
        if (!taken || k > 4096) return slot;
    }
}

}  // namespace

// Fills in the defaults, then lets the window change them. False means the window is gone, so a
// caller has to fetch its pointer again even after true, as ShowWindow does.
bool QueryMinMax(HWND window, MINMAXINFO* out) {
    Wnd* w = Find(window);
    if (!w) return false;
    *out = DefaultMinMax(w);
    Send(w, WM_GETMINMAXINFO, 0, LPARAM(out));
    return Find(window) != nullptr;
}

// Slots fill from the left along the bottom and then row by row upwards. In a 640 by 480 client
// area, (640 - 8) / 72 gives 8 to a row, so slot 9 has x = 8 + 72 = 80 and its bottom at 480 - 8 -
// 40 = 432.
RECT IconSlotRect(const Wnd* parent, int k) {
    const int spacing = 72, margin = 8, rowHeight = 40;
    int h = parent->client.bottom - parent->client.top;
    // At least one to a row, or a very narrow parent would lead to a division by zero.
    int perRow = std::max(1, (parent->client.right - parent->client.left - margin) / spacing);
    int x = margin + (k % perRow) * spacing;
    int bottom = h - margin - (k / perRow) * rowHeight;
    return RECT{int16_t(x), int16_t(bottom - 32), int16_t(x + Metric(SM_CXICON)), int16_t(bottom)};
}

bool FocusWithin(HWND window) { return g_focus && (g_focus == window || IsChild(window, g_focus)); }

// The active window w goes out of sight: the next window takes the
// activation, or none does and the program loses it; either way w hears of
// it, and the focus leaves it with WM_KILLFOCUS.
void HandOnActivation(Wnd* w) {
    HWND h = w->handle;
    if (Wnd* n = NextToActivate(w)) {
        // g_active still names w here, so Activate sends it the deactivating messages.
        Activate(n, WA_ACTIVE, true);
    } else {
        Send(w, WM_NCACTIVATE, FALSE, 0);
        if ((w = Find(h))) Send(w, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(0, (w->style & WS_MINIMIZE) ? 1 : 0));
        // The handlers may have activated another window meanwhile, and then that one is kept.
        if (g_active == h) g_active = 0;
        if (g_appActive && !g_active) {
            g_appActive = false;
            if ((w = Find(h))) Send(w, WM_ACTIVATEAPP, FALSE, 0);
        }
    }
    // Activating another window does not by itself move the focus, so it is taken away here if it
    // is still inside.
    if (FocusWithin(h)) SetFocus(0);
}

// Clears the references to a window going away without sending it anything. g_active is zeroed
// before Activate runs, or Activate would send the deactivating messages to this window. The
// capture and the focus are dropped first, so that handlers of the next window do not find them
// pointing here.
void WindowGone(Wnd* w) {
    if (g_capture == w->handle) g_capture = 0;
    if (g_focus && (g_focus == w->handle || IsChild(w->handle, g_focus))) g_focus = 0;
    if (g_active == w->handle) {
        g_active = 0;
        if (Wnd* n = NextToActivate(w)) Activate(n, WA_ACTIVE, true);
        else if (g_appActive) {
            g_appActive = false;
        }
    }
}

namespace {
// Whether w stands as high among its siblings as HWND_TOP would put it.
bool AtTop(const Wnd* w) {
    const Wnd* p = Find(w->parent);
    if (!p) return true;
    for (HWND c : p->children) {
        if (c == w->handle) return true;
        const Wnd* s = Find(c);
        // Topmost siblings in front do not count against an ordinary window, as HWND_TOP would
        // place it behind them too.
        if (s && (s->exStyle & WS_EX_TOPMOST) && !(w->exStyle & WS_EX_TOPMOST)) continue;
        return false;
    }
    return true;
}

void RaiseOne(HWND h) {
    Wnd* w = Find(h);
    // A window already in place is left alone, which saves it the position messages and a repaint.
    if (w && !AtTop(w)) SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
}  // namespace

// Raising goes through SetWindowPos, so the window hears WM_WINDOWPOSCHANGING
// and repaints only what was covered.
void RaiseWindow(Wnd* w) {
    if (!w || w->handle == Desktop()->handle) return;
    HWND h = w->handle;
    bool top = IsTopLevel(w);
    RaiseOne(h);
    // Owned windows stay above their owner.
    if (!top || !Find(h)) return;
    // The handles are gathered first, because raising changes the list being read.
    std::vector<HWND> owned;
    for (HWND c : Desktop()->children)
        if (Wnd* o = Find(c); o && o->owner == h && (o->style & WS_VISIBLE)) owned.push_back(c);
    // The rearmost goes first, so they keep their order: with P1 in front of P2, raising P2 and
    // then P1 leaves P1 in front.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        if (Wnd* o = Find(*it)) SetWindowPos(o->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The old window hears that it loses the activation before g_active changes; then the new one is
// recorded, raised and told. For the window that is already active, only the raising is done.
void Activate(Wnd* w, WPARAM how, bool raise) {
    HWND h = w ? w->handle : 0;
    if (h == g_active) {
        if (w && raise) RaiseWindow(w);
        return;
    }
    HWND old = g_active;
    if (Wnd* o = Find(old)) {
        Send(o, WM_NCACTIVATE, FALSE, 0);
        if ((o = Find(old)))
            Send(o, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(h, (o->style & WS_MINIMIZE) ? 1 : 0));
    }
    // Handlers of the old window may have destroyed the new one, and then no window is active.
    if (!(w = Find(h))) {
        g_active = 0;
        return;
    }
    // Set before the new window gets its messages, so a handler that asks for the active window
    // gets the new one.
    g_active = h;
    if (!g_appActive) {
        g_appActive = true;
        Send(w, WM_ACTIVATEAPP, TRUE, 0);
        if (!(w = Find(h))) return;
    }
    if (Wnd* owner = Find(w->owner)) owner->lastActivePopup = h;
    if (raise) RaiseWindow(w);
    Send(w, WM_QUERYNEWPALETTE, 0, 0);
    // A handler that activated another window has already sent that one its messages. Going on
    // would tell this window it is active when it is not.
    if (!(w = Find(h)) || g_active != h) return;
    Send(w, WM_NCACTIVATE, TRUE, 0);
    if (!(w = Find(h)) || g_active != h) return;
    Send(w, WM_ACTIVATE, how, MAKELPARAM(old, (w->style & WS_MINIMIZE) ? 1 : 0));
}

HWND ActiveHandle() { return g_active; }
HWND FocusHandle() { return g_focus; }
HWND CaptureHandle() { return g_capture; }

// Forgets all state without sending messages.
void ResetFocusState() {
    g_active = g_focus = g_capture = 0;
    g_appActive = false;
}

}  // namespace user

using namespace user;

BOOL IsWindowVisible(HWND window) { return IsVisibleChain(Find(window)) ? TRUE : FALSE; }
BOOL IsIconic(HWND window) {
    Wnd* w = Find(window);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}
BOOL IsZoomed(HWND window) {
    Wnd* w = Find(window);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}
BOOL IsWindowEnabled(HWND window) {
    Wnd* w = Find(window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call worked.
BOOL EnableWindow(HWND window, BOOL enable) {
    Wnd* w = Find(window);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Already in the wanted state, so no WM_ENABLE: enabling an enabled window compares true with
    // true and returns FALSE.
    if (bool(enable) == !wasDisabled) return wasDisabled;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    // Keyboard input must not stay in a disabled window or in one of its children.
    if (!enable && (g_focus == window || IsChild(window, g_focus))) SetFocus(0);
    if (!enable && g_capture == window) ReleaseCapture();
    if ((w = Find(window))) Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// First the window may alter the request, then rectangles, z-order and visibility change, then
// repainting is marked, then the activation moves, and last WM_WINDOWPOSCHANGED reports the
// result. From the first message on, x, y, sizes and flags are read from wp, so the handler's
// changes to them count. FALSE means the window is unknown, is the desktop, or was destroyed
// before the change was complete.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                  UINT flags) {
    Wnd* w = Find(window);
    if (!w || w->handle == Desktop()->handle) return FALSE;
    WINDOWPOS wp{window, insertAfter, int16_t(x), int16_t(y), int16_t(width), int16_t(height), flags};
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Showing a visible window or hiding a hidden one is no change, so these flags are dropped and
    // later mean a real one.
    if ((flags & SWP_SHOWWINDOW) && wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !wasVisible) wp.flags &= ~SWP_HIDEWINDOW;
    Send(w, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    if (!(w = Find(window))) return FALSE;
    flags = wp.flags;
    RECT old = w->rect;
    RECT rel = ParentRelative(w);
    RECT want = rel;
    if (!(flags & SWP_NOMOVE)) OffsetRect(&want, wp.x - rel.left, wp.y - rel.top);
    if (!(flags & SWP_NOSIZE)) {
        // Negative sizes become 0.
        want.right = int16_t(want.left + std::max<int>(0, wp.cx));
        want.bottom = int16_t(want.top + std::max<int>(0, wp.cy));
    }
    // Compared with the present place, so asking for the same rectangle counts as neither moved
    // nor sized.
    bool moved = want.left != rel.left || want.top != rel.top;
    bool sized = (want.right - want.left) != (rel.right - rel.left) ||
                 (want.bottom - want.top) != (rel.bottom - rel.top);
    bool zorder = !(flags & SWP_NOZORDER);
    bool show = (flags & SWP_SHOWWINDOW) != 0, hide = (flags & SWP_HIDEWINDOW) != 0;
    bool chainVisible = IsVisibleChain(w);
    // A change of z-order alone repaints only what it uncovers, of w and of
    // the windows w no longer covers (for windows that clip their siblings).
    bool restackOnly = zorder && !moved && !sized && !show && !hide && !(flags & SWP_FRAMECHANGED) &&
                       (IsTopLevel(w) || (w->style & WS_CLIPSIBLINGS));
    Region seenBefore;
    // This has to be taken before ZOrderInsert, as it is compared with what shows afterwards.
    if (restackOnly) VisibleRegion(w, true, false, &seenBefore);

    if (hide) {
        // A child going out of sight hands the focus to its parent; it hears
        // that it loses it (a top-level window loses it with the activation).
        if ((w->style & WS_CHILD) && FocusWithin(window)) {
            SetFocus(w->parent);
            // SetFocus refuses a disabled parent; the focus must still leave the window being
            // hidden.
            if (FocusWithin(window)) SetFocus(0);
        }
        if (!(w = Find(window))) return FALSE;
        if (g_capture == window) g_capture = 0;
    }
    if (moved || sized || (flags & SWP_FRAMECHANGED)) {
        const Wnd* p = Find(w->parent);
        RECT scr = want;
        OffsetRect(&scr, p->client.left, p->client.top);
        RECT oldClient = w->client;
        w->rect = scr;
        // The client area is worked out anew from the frame styles and the menu bar, which is why
        // a change of style needs SWP_FRAMECHANGED even at the same size.
        w->client = ClientFromWindow(scr, w->style, w->exStyle, HasMenuBar(w));
        if (sized || (flags & SWP_FRAMECHANGED)) {
            // The new window rectangle, the old one and the old client area,
            // in the parent's client coordinates.
            NCCALCSIZE_PARAMS nc{};
            nc.rgrc[0] = want;
            nc.rgrc[1] = rel;
            nc.rgrc[2] = oldClient;
            OffsetRect(&nc.rgrc[2], -p->client.left, -p->client.top);
            nc.lppos = &wp;
            Send(w, WM_NCCALCSIZE, TRUE, LPARAM(&nc));
            if (!(w = Find(window))) return FALSE;
        }
        int dx = w->client.left - oldClient.left, dy = w->client.top - oldClient.top;
        // Damage waiting in the window is held in screen coordinates, so it travels with the
        // window. The children follow the client area's corner, which can shift by a different
        // amount when the frame changes.
        w->update.Offset(w->rect.left - old.left, w->rect.top - old.top);
        for (HWND c : w->children)
            if (Wnd* cw = Find(c)) OffsetTree(cw, dx, dy);
    }
    if (zorder) ZOrderInsert(w, insertAfter);
    if (show) w->style |= WS_VISIBLE;
    if (hide) w->style &= ~WS_VISIBLE;
    bool nowVisible = IsVisibleChain(w);
    if (restackOnly && !(flags & SWP_NOREDRAW)) {
        Region seenAfter, uncovered, covered;
        VisibleRegion(w, true, false, &seenAfter);
        // What w newly shows is painted by w and its children; what it no longer shows goes to the
        // windows that now appear there. Raising a half covered window therefore repaints only
        // that half.
        uncovered.Combine(seenAfter, seenBefore, RgnOp::Diff);
        covered.Combine(seenBefore, seenAfter, RgnOp::Diff);
        if (!uncovered.IsEmpty()) InvalidateScreen(w, uncovered, true, true, true);
        ExposeScreenRegion(covered);
    } else if (!(flags & SWP_NOREDRAW) && (moved || sized || zorder || show || hide || (flags & SWP_FRAMECHANGED))) {
        // The old place is exposed only if it could be seen before; the window as a whole is
        // repainted in its new place.
        if (chainVisible && (moved || sized || hide)) ExposeScreenRect(old);
        if (nowVisible) InvalidateWindowTree(w, true);
    }
    if (hide && g_active == window) {
        HandOnActivation(w);
        // The change itself is done, so the answer is TRUE although the window is gone.
        if (!(w = Find(window))) return TRUE;
    }
    // The report tells what happened, not what was asked. The place is read again because handlers
    // may have moved the window since.
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    RECT fin = ParentRelative(w);
    wp.x = fin.left;
    wp.y = fin.top;
    wp.cx = int16_t(fin.right - fin.left);
    wp.cy = int16_t(fin.bottom - fin.top);
    // Activation comes before the window hears that it has changed; a child
    // activated so hears WM_CHILDACTIVATE (MDI children become the active one).
    if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && (w->style & WS_VISIBLE) &&
        !(w->style & WS_DISABLED) && (show || zorder)) {
        // A move or resize with SWP_NOZORDER does not activate a top-level window; showing it or
        // changing its z-order does.
        Activate(w, WA_ACTIVE, true);
        if (!(w = Find(window))) return TRUE;
    } else if (!(flags & SWP_NOACTIVATE) && (w->style & WS_CHILD) && !hide) {
        Send(w, WM_CHILDACTIVATE, 0, 0);
        if (!(w = Find(window))) return TRUE;
    }
    Send(w, WM_WINDOWPOSCHANGED, 0, LPARAM(&wp));
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND window) {
    Wnd* w = Find(window);
    if (!w) return FALSE;
    // Activation already raises the window. Others, such as children, are raised through
    // SetWindowPos, where a child also hears WM_CHILDACTIVATE.
    if (IsTopLevel(w) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) {
        Activate(w, WA_ACTIVE, true);
        return TRUE;
    }
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Works out the new state and place, then leaves the change to SetWindowPos. The style bits for
// minimised and maximised are set before that call, so the frame is computed for the new state.
// Returns whether the window was visible before, not success.
BOOL ShowWindow(HWND window, int command) {
    Wnd* w = Find(window);
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    UINT swp = SWP_NOZORDER;
    bool showing = command != SW_HIDE;
    bool activate = false;
    RECT target = ParentRelative(w);
    bool place = false;
    // The state before the change; the steps below compare the new style with it.
    DWORD mm = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    switch (command) {
    case SW_HIDE:
        w->hiddenByOwner = false;  // its program wants it hidden, whatever the owner does
        if (!wasVisible) return FALSE;
        break;
    case SW_SHOWMAXIMIZED:
        activate = true;
        if (!(mm & WS_MAXIMIZE)) {
            // The window says where it goes maximised.
            MINMAXINFO mmi;
            if (!QueryMinMax(window, &mmi)) return wasVisible;
            w = Find(window);
            // The normal place is saved only when leaving the normal state. From icon to maximised
            // it stays as it was, or restoring would bring back the icon's rectangle.
            if (!mm) w->normal = target;
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, int16_t(mmi.ptMaxPosition.x + mmi.ptMaxSize.x),
                          int16_t(mmi.ptMaxPosition.y + mmi.ptMaxSize.y)};
            place = true;
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // SW_MINIMIZE and SW_SHOWMINNOACTIVE do not ask for activation.
        activate = command == SW_SHOWMINIMIZED;
        if (!(mm & WS_MINIMIZE)) {
            if (!mm) w->normal = target;
            w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            target = IconRect(w);
            place = true;
        }
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        activate = true;
        if (mm) {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = w->normal;
            place = true;
        }
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        break;
    default:  // SW_SHOW and the rest
        activate = true;
        break;
    }
    // A top-level window going to an icon takes its owned pop-ups out of
    // sight first; coming back from the icon brings them back after it.
    bool toIcon = !(mm & WS_MINIMIZE) && (w->style & WS_MINIMIZE);
    bool fromIcon = (mm & WS_MINIMIZE) && !(w->style & WS_MINIMIZE);
    bool popups = IsTopLevel(w) && (toIcon || fromIcon);
    if (popups && toIcon) {
        ShowOwnedPopups(window, FALSE);
        if (!(w = Find(window))) return wasVisible;
    }
    // WM_SHOWWINDOW is sent only when visibility really changes.
    if (bool(wasVisible) != showing) {
        Send(w, WM_SHOWWINDOW, showing ? TRUE : FALSE, 0);
        if (!(w = Find(window))) return wasVisible;
        swp |= showing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    }
    if (place) {
        swp |= SWP_FRAMECHANGED;
    } else {
        swp |= SWP_NOMOVE | SWP_NOSIZE;
    }
    // With SWP_NOZORDER removed, HWND_TOP takes effect and SetWindowPos activates the window.
    // Children are never activated from here.
    if (!activate || (w->style & WS_CHILD)) swp |= SWP_NOACTIVATE;
    else swp &= ~SWP_NOZORDER;
    SetWindowPos(window, HWND_TOP, target.left, target.top, target.right - target.left,
                 target.bottom - target.top, swp);
    // An overlapped window hears its size and place at its first show.
    if ((w = Find(window)) && w->needSize && showing) {
        w->needSize = false;
        SendSizeAndMove(window);
    }
    if (popups && fromIcon && Find(window)) ShowOwnedPopups(window, TRUE);
    return wasVisible;
}

BOOL ShowOwnedPopups(HWND window, BOOL show) {
    if (!Find(window)) return FALSE;
    // Collect first: the pop-ups' own handlers may create or destroy windows.
    std::vector<HWND> owned;
    for (HWND h : Desktop()->children)
        if (Wnd* p = Find(h); p && p->owner == window && !p->destroying) owned.push_back(h);
    for (HWND h : owned) {
        Wnd* p = Find(h);
        if (!p) continue;
        bool visible = (p->style & WS_VISIBLE) != 0;
        // Showing brings back only pop-ups that were hidden along with the owner, so one the
        // program hid itself stays hidden. Hiding passes over those already out of sight, which
        // keeps them unmarked.
        if (show ? (!p->hiddenByOwner || visible) : !visible) continue;
        p->hiddenByOwner = !show;
        Send(p, WM_SHOWWINDOW, show, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
        if (!Find(h)) continue;
        // Back just above the owner, which activation may have raised
        // while the pop-up was out of sight.
        HWND above = show ? GetWindow(window, GW_HWNDPREV) : 0;
        // If the pop-up is itself that window, it already stands right. ZOrderInsert would take it
        // out, fail to find it as its own neighbour and put it at the front.
        UINT keep = (!show || above == h) ? SWP_NOZORDER : 0;
        SetWindowPos(h, above ? above : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | keep | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    return TRUE;
}

// ShowWindow returns the earlier visibility, so the comma drops it and the answer is TRUE.
BOOL CloseWindow(HWND window) { return ShowWindow(window, SW_MINIMIZE), TRUE; }
BOOL OpenIcon(HWND window) { return ShowWindow(window, SW_RESTORE), TRUE; }

// For a child its top-level window is activated. The earlier active window is returned even if the
// request is refused.
HWND SetActiveWindow(HWND window) {
    Wnd* w = Find(window);
    HWND old = g_active;
    if (!w) return old;
    w = TopLevelOf(w);
    if (!w || (w->style & WS_DISABLED) || !(w->style & WS_VISIBLE)) return old;
    Activate(w, WA_ACTIVE, true);
    return old;
}

HWND GetActiveWindow() { return g_active; }

// Activates the window's top-level window if needed, then moves the focus and tells the old and
// the new holder. A window of 0 takes the focus away. An unknown or disabled window leaves it
// where it is.
HWND SetFocus(HWND window) {
    HWND old = g_focus;
    if (window == g_focus) return old;
    Wnd* w = nullptr;
    if (window) {
        w = Find(window);
        if (!w || (w->style & WS_DISABLED)) return old;
        Wnd* top = TopLevelOf(w);
        if (top && top->handle != g_active) {
            Activate(top, WA_ACTIVE, true);
            // Handlers run by Activate may set the focus themselves. If it is already here, the
            // messages have been sent; otherwise old is read again, so that WM_KILLFOCUS goes to
            // the real holder.
            if (g_focus == window) return old;
            old = g_focus;
            if (!(w = Find(window))) return old;
        }
    }
    // Set before the messages, so a handler that calls GetFocus sees the new window.
    g_focus = window;
    if (Wnd* o = Find(old)) {
        Send(o, WM_KILLFOCUS, window, 0);
        // The old window's handler moved the focus elsewhere, so this window must not be told it
        // has it.
        if (g_focus != window) return old;
    }
    if ((w = Find(window))) Send(w, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetFocus() { return g_focus; }

HWND SetCapture(HWND window) {
    HWND old = g_capture;
    // An unknown window leaves the capture as it was.
    if (Find(window)) g_capture = window;
    return old;
}

void ReleaseCapture() { g_capture = 0; }
HWND GetCapture() { return g_capture; }
