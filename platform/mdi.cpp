// MDI: the MDICLIENT class, its children's activation, maximised children,
// the window menu, and the frame and child default procedures.
#include "platform/window_internal.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace user {

namespace {

// State of one MDICLIENT window, hung on its Wnd at WM_CREATE and deleted through freeControl.
// Sending a message or moving a window can run program code that destroys the client, so the
// functions here keep the HWND across such calls and fetch both the Wnd and this state again after
// them.
struct MdiClient {
    HMENU windowMenu;
    UINT firstId;
    HWND active;
    bool maximised;  // the children show maximised
    std::vector<HWND> children;  // creation order
    int cascade;
    DWORD bars;       // WS_HSCROLL and WS_VSCROLL the client was made with
    bool scrolling;   // the bars are being set or the children scrolled
    HMENU sysItem;    // the maximised child's system menu, item 0 of sysItemBar
    HMENU sysItemBar; // the frame's menu bar that holds it
};

// The class name is checked before the cast because control is an untyped pointer. Null passes
// through, so the result of Find can be handed in directly; a client that has not yet handled
// WM_CREATE has no state to return.
MdiClient* ClientOf(Wnd* w) {
    if (!w || w->cls->name != "MDICLIENT") return nullptr;
    return static_cast<MdiClient*>(w->control);
}

Wnd* ClientOfChild(Wnd* child) {
    Wnd* p = child ? Find(child->parent) : nullptr;
    return ClientOf(p) ? p : nullptr;
}

// Takes the maximised child's system menu out of the bar it was put in.
void RemoveSysItem(MdiClient* mc) {
    // Item 0 is removed only if it is still the menu put there, for the program may have changed
    // its bar meanwhile. Otherwise the record is just dropped.
    if (mc->sysItem && GetMenuItemCount(mc->sysItemBar) > 0 && GetSubMenu(mc->sysItemBar, 0) == mc->sysItem)
        RemoveMenu(mc->sysItemBar, 0, MF_BYPOSITION);  // the menu stays the child's
    mc->sysItem = mc->sysItemBar = 0;
}

// While a child shows maximised, its system menu is item 0 of the frame's
// menu bar (drawn as its box): positions, counts and GetSubMenu of the bar
// count it, as programs expect.
void SyncSysItem(Wnd* client) {
    MdiClient* mc = ClientOf(client);
    Wnd* frame = client ? Find(client->parent) : nullptr;
    if (!mc || !frame) return;
    Wnd* a = Find(mc->active);
    // Both the client's flag and the child's own style must say maximised, since the two change at
    // different moments during a switch.
    HMENU want = (mc->maximised && a && (a->style & WS_MAXIMIZE)) ? GetSystemMenu(a->handle, FALSE) : 0;
    HMENU bar = IsTopLevel(frame) && IsMenu(frame->menu) ? frame->menu : 0;
    if (!bar) want = 0;
    // Menu and bar are both compared: the same child with a new frame bar still needs its item
    // moved. The old item goes before the new one is inserted.
    if (want == mc->sysItem && bar == mc->sysItemBar) return;
    RemoveSysItem(mc);
    if (!want) return;
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, UINT(want), nullptr);
    mc->sysItem = want;
    mc->sysItemBar = bar;
}

// The frame's title shows the maximised child's: "Frame - [Child]".
void UpdateFrameTitle(Wnd* client) {
    SyncSysItem(client);
    MdiClient* mc = ClientOf(client);
    Wnd* frame = client ? Find(client->parent) : nullptr;
    if (!mc || !frame) return;
    std::string base = frame->text;
    // Cuts an earlier child part off, so "Edit - [a.txt]" gives "Edit" before the present child is
    // added. A title that does not end in "]" is kept whole.
    size_t cut = base.find(" - [");
    if (cut != std::string::npos && base.back() == ']') base = base.substr(0, cut);
    Wnd* a = Find(mc->active);
    if (mc->maximised && a) base += " - [" + a->text + "]";
    // Goes straight to the default procedure, so the frame's own window procedure does not see a
    // WM_SETTEXT for this change.
    if (base != frame->text) DefWindowProc(frame->handle, WM_SETTEXT, 0, LPARAM(base.c_str()));
    DrawMenuBar(frame->handle);
}

// The client's scroll bars show only while some child lies outside it; the
// range runs over the children and the client, position 0 the present view.
void UpdateClientScroll(HWND ch) {
    MdiClient* mc = ClientOf(Find(ch));
    // The scrolling flag stops re-entry: changing a bar may resize the client, whose WM_SIZE calls
    // this function again. A client made without scroll bar styles has nothing to update.
    if (!mc || !mc->bars || mc->scrolling) return;
    mc->scrolling = true;
    // Showing one bar narrows the client, which may need the other.
    for (int pass = 0; pass < 3; ++pass) {
        Wnd* client = Find(ch);
        // The client may be gone after a pass; its state, and the flag with it, went too.
        if (!client || !(mc = ClientOf(client))) return;
        RECT view{0, 0, int16_t(client->client.right - client->client.left),
                  int16_t(client->client.bottom - client->client.top)};
        // Starting from the view keeps position 0 inside the range even when every child lies to
        // one side.
        RECT all = view;
        for (HWND c : mc->children) {
            Wnd* w = Find(c);
            if (!w || !(w->style & WS_VISIBLE)) continue;
            RECT r = w->rect;
            OffsetRect(&r, -client->client.left, -client->client.top);
            UnionRect(&all, &all, &r);
        }
        DWORD before = client->style & (WS_HSCROLL | WS_VSCROLL);
        // With a client 400 wide and children reaching from -50 to 500, the range is -50 to 100.
        // When nothing lies outside it is 0 to 0, which hides the bar.
        if (mc->bars & WS_HSCROLL) SetScrollRange(ch, SB_HORZ, all.left, all.right - view.right, FALSE);
        if (mc->bars & WS_VSCROLL) SetScrollRange(ch, SB_VERT, all.top, all.bottom - view.bottom, FALSE);
        for (int bar : {SB_HORZ, SB_VERT}) SetScrollPos(ch, bar, 0, TRUE);
        // Unchanged bars mean the size measured in this pass still holds; otherwise another pass
        // measures again, three at most.
        if ((client = Find(ch)) && (client->style & (WS_HSCROLL | WS_VSCROLL)) == before) break;
    }
    if ((mc = ClientOf(Find(ch)))) mc->scrolling = false;
}

// WM_HSCROLL / WM_VSCROLL on the client: the children move, the view stays.
void ScrollClient(HWND ch, int bar, WPARAM code, LPARAM lParam) {
    MdiClient* mc = ClientOf(Find(ch));
    if (!mc) return;
    // The range is left alone while the user scrolls; at the end it is worked out afresh from
    // where the children now stand, and the position returns to 0.
    if (code == SB_ENDSCROLL) {
        UpdateClientScroll(ch);
        return;
    }
    int lo, hi, pos = GetScrollPos(ch, bar);
    GetScrollRange(ch, bar, &lo, &hi);
    RECT r;
    GetClientRect(ch, &r);
    int page = bar == SB_HORZ ? r.right : r.bottom, line = GetSystemMetrics(SM_CYCAPTION);
    // A line is one caption height and a page the client's full extent. The thumb position is read
    // as a signed 16-bit value because the range can start below 0.
    int to = code == SB_LINEUP ? pos - line : code == SB_LINEDOWN ? pos + line
             : code == SB_PAGEUP ? pos - page : code == SB_PAGEDOWN ? pos + page
             : code == SB_TOP ? lo : code == SB_BOTTOM ? hi
             : (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) ? int(int16_t(LOWORD(DWORD(lParam))))
                                                                    : pos;
    to = std::clamp(to, lo, std::max(lo, hi));
    if (to == pos) return;
    // Moved children answer WM_MOVE with UpdateClientScroll, which would reset the range and
    // position in the middle of the scroll; the flag holds it off.
    mc->scrolling = true;
    // Children move against the position: going from 0 to 20 shifts them by -20.
    ScrollWindow(ch, bar == SB_HORZ ? pos - to : 0, bar == SB_VERT ? pos - to : 0, nullptr, nullptr);
    SetScrollPos(ch, bar, to, TRUE);
    if ((mc = ClientOf(Find(ch)))) mc->scrolling = false;
}

// Rebuilds the list from scratch, so it can be called after any change to the children, their
// titles or the active one. A client without a valid window menu is left alone.
void UpdateWindowMenu(Wnd* client) {
    MdiClient* mc = ClientOf(client);
    if (!mc || !IsMenu(mc->windowMenu)) return;
    // Drop the old entries (ids from firstId) and the separator before them.
    for (int i = GetMenuItemCount(mc->windowMenu) - 1; i >= 0; --i) {
        UINT id = GetMenuItemID(mc->windowMenu, i);
        if (id >= mc->firstId && id < mc->firstId + 0x100) DeleteMenu(mc->windowMenu, UINT(i), MF_BYPOSITION);
    }
    int n = GetMenuItemCount(mc->windowMenu);
    if (n > 0 && (GetMenuState(mc->windowMenu, UINT(n - 1), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(mc->windowMenu, UINT(n - 1), MF_BYPOSITION);
    // With no children the separator stays away too; WM_MDISETMENU relies on this to clean a menu.
    if (mc->children.empty()) return;
    AppendMenu(mc->windowMenu, MF_SEPARATOR, 0, nullptr);
    // Lists up to nine children, so each label has a one-digit mnemonic. The id is firstId plus
    // the index in mc->children, which is how DefFrameProc finds the child again.
    for (size_t i = 0; i < mc->children.size() && i < 9; ++i) {
        Wnd* c = Find(mc->children[i]);
        if (!c) continue;
        char label[300];
        std::snprintf(label, sizeof label, "&%d %s", int(i + 1), c->text.c_str());
        AppendMenu(mc->windowMenu, MF_STRING | (c->handle == mc->active ? MF_CHECKED : 0),
                   UINT(mc->firstId + i), label);
    }
}

// Switches the active child: the old one is dimmed and told first, then the new one is recorded,
// shown, raised and told. Asking for the child already active does nothing, which ends the calls
// that come back through WM_CHILDACTIVATE, WM_SETFOCUS or WM_MOUSEACTIVATE.
void ActivateChild(Wnd* client, HWND child) {
    MdiClient* mc = ClientOf(client);
    if (!mc || mc->active == child) return;
    HWND ch = client->handle;
    HWND old = mc->active;
    // Read before any message goes out, since handlers of the old child may change the flag.
    bool wasMax = mc->maximised;
    if (Wnd* o = Find(old)) {
        Send(o, WM_NCACTIVATE, FALSE, 0);
        if ((o = Find(old))) Send(o, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
    }
    if (!(client = Find(ch))) return;
    mc = ClientOf(client);
    // Recorded before the windows are touched. Nested calls for this child then return at once,
    // and restoring the old child no longer clears the maximised flag, because DefMDIChildProc
    // clears it only for the active child.
    mc->active = child;
    Wnd* c = Find(child);
    if (c) {
        // The maximised state passes to the new child: the old one is restored and the new one
        // takes its place.
        if (wasMax && !(c->style & WS_MAXIMIZE)) {
            if (Wnd* o = Find(old))
                if (o->style & WS_MAXIMIZE) ShowWindow(old, SW_RESTORE);
            ShowWindow(child, SW_SHOWMAXIMIZED);
            mc = ClientOf(Find(ch));
            if (mc) mc->maximised = true;
        }
        // Raised as an activated child (it hears WM_CHILDACTIVATE), lit,
        // given the focus, and only then told: focus it moves in its
        // WM_MDIACTIVATE stays where it put it.
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if ((c = Find(child))) Send(c, WM_NCACTIVATE, TRUE, 0);
        Wnd* frame = TopLevelOf(Find(ch));
        // The focus moves only when the frame is the active window, so a switch in a background
        // frame does not take it from another window.
        if (frame && frame->handle == GetActiveWindow() && Find(child)) SetFocus(child);
        if ((c = Find(child))) Send(c, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
    }
    if ((client = Find(ch))) {
        UpdateWindowMenu(client);
        UpdateFrameTitle(client);
    }
}

// The child after (or before) w in z-order that can be activated.
HWND NextChild(Wnd* client, HWND from, bool previous) {
    // Works on the window's own child list, not mc->children, and skips hidden, disabled and dying
    // windows. With A, B, C in the list and from at A, forward gives B and previous gives C:
    // previous takes the last entry wherever from stands. The result is 0 when from is the only
    // candidate, and the first entry when from is not in the list.
    std::vector<HWND> order;
    for (HWND c : client->children) {
        Wnd* w = Find(c);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying) order.push_back(c);
    }
    if (order.empty()) return 0;
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end()) return order.front();
    if (previous) return order.back() == from ? 0 : order.back();
    return (it + 1 == order.end()) ? (order.front() == from ? 0 : order.front()) : *(it + 1);
}

HWND CreateChild(Wnd* client, const MDICREATESTRUCT* mcs) {
    MdiClient* mc = ClientOf(client);
    if (!mc || !mcs) return 0;
    // Unless the client has MDIS_ALLCHILDSTYLES, each child gets the full set of frame styles
    // whatever the caller asked for.
    DWORD frame = (client->style & MDIS_ALLCHILDSTYLES)
                      ? 0
                      : WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    DWORD style = (mcs->style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS | frame;
    int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
    int cw = client->client.right - client->client.left, chh = client->client.bottom - client->client.top;
    if (x == CW_USEDEFAULT) {
        int step = Metric(SM_CYCAPTION) + Metric(SM_CYFRAME);
        // A default x replaces y as well. With a step of 24 the corners run 0, 24, 48, 72, 96, 120
        // and then start at 0 again.
        x = y = step * (mc->cascade++ % 6);
    }
    if (cx == CW_USEDEFAULT) {
        // A default width replaces the height too: both become three quarters of the client.
        cx = cw * 3 / 4;
        cy = chh * 3 / 4;
    }
    bool maximise = mc->maximised || (style & WS_MAXIMIZE);
    bool visible = (style & WS_VISIBLE) != 0;
    // The child is created hidden and unmaximised; both wishes are carried out below, once it is
    // in mc->children.
    style &= ~(WS_MAXIMIZE | WS_VISIBLE);
    HWND ch = client->handle;
    UINT id = mc->firstId + UINT(mc->children.size());
    HWND h = CreateWindowEx(0, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, ch, HMENU(id), mcs->hOwner,
                            const_cast<MDICREATESTRUCT*>(mcs));
    if (!h) return 0;
    // The program may have destroyed the client from the child's creation messages. The handle is
    // returned, but there is no list left to add it to.
    if (!(client = Find(ch)) || !(mc = ClientOf(client))) return h;
    mc->children.push_back(h);
    if (visible) {
        if (maximise) {
            // The old child is restored while still active, which clears the maximised flag; the
            // new child's WM_SIZE sets it again.
            if (Wnd* o = Find(mc->active))
                if (o->style & WS_MAXIMIZE) ShowWindow(o->handle, SW_RESTORE);
            ShowWindow(h, SW_SHOWMAXIMIZED);
        } else {
            ShowWindow(h, SW_SHOW);
        }
        if ((client = Find(ch))) ActivateChild(client, h);
    } else if ((client = Find(ch))) {
        // A child created hidden is listed in the menu but not activated.
        UpdateWindowMenu(client);
    }
    UpdateClientScroll(ch);
    return h;
}

// Hands activation on before the window goes, so the child hears its deactivation while it still
// exists and a maximised state passes to the next one.
void DestroyChild(Wnd* client, HWND child) {
    MdiClient* mc = ClientOf(client);
    if (!mc || !Find(child)) return;
    HWND ch = client->handle;
    if (mc->active == child) {
        HWND next = NextChild(client, child, false);
        if (next && next != child) {
            ActivateChild(client, next);
        } else {
            // No other child can take over: the low word of lParam is 0 for the missing successor,
            // and the client forgets its active child.
            if (Wnd* c = Find(child)) Send(c, WM_MDIACTIVATE, FALSE, MAKELPARAM(0, child));
            if ((mc = ClientOf(Find(ch)))) {
                mc->active = 0;
                mc->maximised = false;
            }
        }
    }
    if (!(client = Find(ch)) || !(mc = ClientOf(client))) return;
    auto& v = mc->children;
    // Leaves the list before DestroyWindow, so menu updates and commands during the destruction no
    // longer see it.
    v.erase(std::remove(v.begin(), v.end(), child), v.end());
    // Must be asked before DestroyWindow, after which the focus can no longer be traced to the
    // child.
    bool focusInside = GetFocus() == child || IsChild(child, GetFocus());
    DestroyWindow(child);
    if (!(client = Find(ch))) return;
    if (focusInside && !ClientOf(client)->active) SetFocus(ch);
    UpdateWindowMenu(client);
    UpdateFrameTitle(client);
    UpdateClientScroll(ch);
}

// The children an arrangement moves, the active one last; a maximised child
// is restored first, for tiles and cascades need the normal frames.
std::vector<HWND> ArrangedChildren(Wnd* client, bool icons) {
    MdiClient* mc = ClientOf(client);
    HWND ch = client->handle;
    // Arranging icons leaves a maximised child as it is.
    if (!icons && mc->maximised && mc->active) ShowWindow(mc->active, SW_RESTORE);
    std::vector<HWND> list;
    if (!(client = Find(ch)) || !(mc = ClientOf(client))) return list;
    for (HWND c : mc->children) {
        Wnd* w = Find(c);
        // With icons set only minimised children pass, without it only the others.
        if (!w || !(w->style & WS_VISIBLE) || bool(w->style & WS_MINIMIZE) != icons) continue;
        if (c != mc->active) list.push_back(c);
    }
    if (Wnd* a = Find(mc->active); a && (a->style & WS_VISIBLE) && bool(a->style & WS_MINIMIZE) == icons)
        list.push_back(mc->active);
    return list;
}

// The place in the list picks the slot, so the active child, if minimised, takes the last one. The
// client is looked up for each move because moving a window may run program code.
void ArrangeIcons(Wnd* client) {
    HWND ch = client->handle;
    std::vector<HWND> icons = ArrangedChildren(client, true);
    for (size_t k = 0; k < icons.size(); ++k) {
        if (!(client = Find(ch))) return;
        RECT r = IconSlotRect(client, int(k));
        SetWindowPos(icons[k], 0, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The client area less the rows its icons take.
RECT ArrangeArea(Wnd* client) {
    RECT area{0, 0, int16_t(client->client.right - client->client.left),
              int16_t(client->client.bottom - client->client.top)};
    for (HWND c : ClientOf(client)->children) {
        Wnd* w = Find(c);
        if (!w || !(w->style & WS_VISIBLE) || !(w->style & WS_MINIMIZE)) continue;
        // Keeps 8 pixels free above the highest icon: one whose top is at 260 leaves an area 252
        // high. An icon above the client's top edge leaves a height of 0.
        int top = w->rect.top - client->client.top - 8;
        if (top < area.bottom) area.bottom = int16_t(std::max(top, 0));
    }
    return area;
}

void Arrange(Wnd* client, UINT how) {
    if (!ClientOf(client)) return;
    HWND ch = client->handle;
    // The icons settle first, because ArrangeArea measures the space they leave.
    ArrangeIcons(client);
    if (!(client = Find(ch))) return;
    std::vector<HWND> list = ArrangedChildren(client, false);
    if (!(client = Find(ch)) || list.empty()) return;
    RECT area = ArrangeArea(client);
    int cw = area.right, chh = area.bottom, n = int(list.size());
    if (how == WM_MDICASCADE) {
        // Each child one caption lower and to the right of the one under it,
        // all one size, the active one in front; the steps start again at
        // the corner when they would push a frame below half its size.
        int step = Metric(SM_CYCAPTION) + Metric(SM_CYFRAME);
        // In an area of 400 by 300 with a step of 24 and ten children, 150 / 24 + 1 gives 7 steps.
        // Each frame is 256 by 156, and the eighth starts at the corner again.
        int fit = std::max(1, std::min(n, (std::min(cw, chh) / 2) / std::max(step, 1) + 1));
        int w = std::max(cw - step * (fit - 1), 1), h = std::max(chh - step * (fit - 1), 1);
        for (int i = 0; i < n; ++i) {
            int at = (i % fit) * step;
            // Each window is put on top in turn, so the last in the list, the active child, ends
            // in front.
            SetWindowPos(list[size_t(i)], HWND_TOP, at, at, w, h, SWP_NOACTIVATE);
        }
        return;
    }
    // Tiles: as many columns as the square root allows, the rows shared out
    // with the later columns taking the extra ones; the active child takes
    // the first tile.
    std::rotate(list.rbegin(), list.rbegin() + 1, list.rend());
    int cols = 1;
    while ((cols + 1) * (cols + 1) <= n) ++cols;
    // Five children make 2 columns, since 3 * 3 is more than 5; base is 2 and extra 1, so the
    // first column has 2 rows and the second 3.
    int base = n / cols, extra = n % cols, i = 0;
    for (int c = 0; c < cols; ++c) {
        int rows = base + (c >= cols - extra ? 1 : 0);
        // Each edge is computed from the full width, so neighbours share it and rounding leaves no
        // gap: 100 pixels in 3 columns split at 33 and 66.
        int x0 = cw * c / cols, x1 = cw * (c + 1) / cols;
        for (int r = 0; r < rows; ++r, ++i) {
            int y0 = chh * r / rows, y1 = chh * (r + 1) / rows;
            MoveWindow(list[size_t(i)], x0, y0, x1 - x0, y1 - y0, TRUE);
        }
    }
}

LRESULT ClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(hwnd);
    MdiClient* mc = ClientOf(w);
    switch (message) {
    case WM_CREATE: {
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        MdiClient* state = new MdiClient{};
        if (cs && cs->lpCreateParams) {
            const CLIENTCREATESTRUCT* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            state->windowMenu = ccs->hWindowMenu;
            state->firstId = ccs->idFirstChild;
        }
        // The wanted bars are noted now because the live style bits later tell which bars are
        // showing.
        state->bars = w->style & (WS_HSCROLL | WS_VSCROLL);
        w->control = state;
        w->freeControl = [](void* p) { delete static_cast<MdiClient*>(p); };
        // Needs the state stored just above; without it the call would return at once.
        UpdateClientScroll(hwnd);
        return 0;
    }
    case WM_DESTROY:
        // The bar outlives the children: it must not keep a system menu of theirs.
        if (mc) RemoveSysItem(mc);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: ScrollClient(hwnd, message == WM_HSCROLL ? SB_HORZ : SB_VERT, wParam, lParam); return 0;
    case WM_MDICREATE: return CreateChild(w, reinterpret_cast<const MDICREATESTRUCT*>(lParam));
    case WM_MDIDESTROY: DestroyChild(w, HWND(wParam)); return 0;
    case WM_MDIACTIVATE:
        if (Wnd* c = Find(HWND(wParam)))
            if (c->parent == hwnd) ActivateChild(w, c->handle);
        return 0;
    // The active child goes in the low word and the maximised flag in the high word.
    case WM_MDIGETACTIVE: return mc ? LRESULT(MAKELONG(mc->active, mc->maximised ? 1 : 0)) : 0;
    case WM_MDINEXT: {
        if (!mc) return 0;
        HWND from = wParam ? HWND(wParam) : mc->active;
        HWND next = NextChild(w, from, lParam != 0);
        if (next && next != from) {
            ActivateChild(w, next);
            // Going forward sends the child just left to the bottom, so repeated steps pass
            // through all the children instead of swapping between two.
            if (!lParam && Find(from)) SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_MDIMAXIMIZE: ShowWindow(HWND(wParam), SW_SHOWMAXIMIZED); return 0;
    case WM_MDIRESTORE: ShowWindow(HWND(wParam), SW_RESTORE); return 0;
    case WM_MDITILE:
    case WM_MDICASCADE: Arrange(w, message); return 0;
    case WM_MDIICONARRANGE: ArrangeIcons(w); return 0;
    case WM_MDISETMENU: {
        if (!mc) return 0;
        Wnd* frame = Find(w->parent);
        HMENU old = frame ? frame->menu : 0;
        // The low word is the new frame menu and the high word the new window menu; a 0 leaves
        // that menu as it is.
        HMENU fm = HMENU(LOWORD(DWORD(lParam))), wm = HMENU(HIWORD(DWORD(lParam)));
        if (wm) {
            // Take the entries off the menu that is leaving.
            std::vector<HWND> keep;
            // With the list swapped out, UpdateWindowMenu sees no children and only deletes; the
            // list is put back before the new menu is filled.
            keep.swap(mc->children);
            UpdateWindowMenu(w);
            keep.swap(mc->children);
            mc->windowMenu = wm;
            UpdateWindowMenu(w);
        }
        if (fm && frame) {
            // The child's system menu leaves the old bar before the bar is replaced;
            // UpdateFrameTitle then puts it into the new one.
            RemoveSysItem(mc);
            SetMenu(frame->handle, fm);
            if ((w = Find(hwnd))) UpdateFrameTitle(w);
        }
        return old;
    }
    case WM_SIZE:
        if (mc && mc->maximised)
            if (Wnd* a = Find(mc->active))
                if (a->style & WS_MAXIMIZE) {
                    // The bit is cleared so that ShowWindow maximises the child afresh, to the
                    // client's new size.
                    a->style &= ~WS_MAXIMIZE;
                    ShowWindow(a->handle, SW_SHOWMAXIMIZED);
                }
        UpdateClientScroll(hwnd);
        return 0;
    case WM_SETFOCUS:
        // A minimised active child does not get the focus; the client keeps it.
        if (mc && Find(mc->active) && !(Find(mc->active)->style & WS_MINIMIZE)) SetFocus(mc->active);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterMdiClasses() {
    WNDCLASS wc{};
    wc.lpfnWndProc = ClientProc;
    // A class brush may be given as a system colour number plus one, which keeps colour 0 apart
    // from no brush.
    wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "MDICLIENT";
    RegisterClass(&wc);
}

// The maximised MDI child shown in the frame's menu bar, or null.
Wnd* MaximisedChildOf(Wnd* frame) {
    if (!frame) return nullptr;
    for (HWND c : frame->children) {
        Wnd* cw = Find(c);
        MdiClient* mc = ClientOf(cw);
        if (mc && mc->maximised)
            if (Wnd* a = Find(mc->active))
                if (a->style & WS_MAXIMIZE) return a;
    }
    return nullptr;
}

}  // namespace user

using namespace user;

LRESULT DefFrameProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* c = Find(client);
    MdiClient* mc = ClientOf(c);
    switch (message) {
    case WM_SIZE:
        // Keeps the client filling the frame's client area. A program with toolbars of its own
        // must handle WM_SIZE itself and not pass it on.
        if (c) {
            RECT r;
            GetClientRect(frame, &r);
            MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
        }
        return 0;
    case WM_SETFOCUS:
        if (c) SetFocus(client);
        return 0;
    case WM_COMMAND:
        // With firstId 100 and three children, commands 100 to 102 activate the child at index 0
        // to 2. Other ids fall through.
        if (mc && wParam >= mc->firstId && wParam < mc->firstId + mc->children.size()) {
            HWND target = mc->children[wParam - mc->firstId];
            ActivateChild(c, target);
            return 0;
        }
        // Commands from 0xF000 up are system commands: the maximised child's system menu sits in
        // the frame's bar, so its choices arrive here and go on to the child.
        if (mc && wParam >= 0xF000 && Find(mc->active))
            return SendMessage(mc->active, WM_SYSCOMMAND, wParam, lParam);
        return 0;
    case WM_NCACTIVATE:
        // The active child's caption is lit and dimmed together with the frame's.
        if (mc)
            if (Wnd* a = Find(mc->active)) Send(a, WM_NCACTIVATE, wParam, 0);
        return DefWindowProc(frame, message, wParam, lParam);
    default: return DefWindowProc(frame, message, wParam, lParam);
    }
}

LRESULT DefMDIChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(child);
    Wnd* client = ClientOfChild(w);
    MdiClient* mc = ClientOf(client);
    // A window whose parent is not an MDICLIENT gets plain default handling, so the cases below
    // can rely on client and mc.
    if (!w || !mc) return DefWindowProc(child, message, wParam, lParam);
    switch (message) {
    case WM_CHILDACTIVATE: ActivateChild(client, child); return 0;
    case WM_SETFOCUS:
        if (mc->active != child) ActivateChild(client, child);
        return 0;
    // Closing goes through the client, so DestroyChild can activate another child and update the
    // menu and title.
    case WM_CLOSE: SendMessage(client->handle, WM_MDIDESTROY, child, 0); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are not part of its number and are masked off.
        switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW: SendMessage(client->handle, WM_MDINEXT, child, 0); return 0;
        case SC_PREVWINDOW: SendMessage(client->handle, WM_MDINEXT, child, 1); return 0;
        case SC_CLOSE: SendMessage(child, WM_CLOSE, 0, 0); return 0;
        case SC_MAXIMIZE:
            ShowWindow(child, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE:
            ShowWindow(child, SW_RESTORE);
            return 0;
        default: return DefWindowProc(child, message, wParam, lParam);
        }
    case WM_WINDOWPOSCHANGED: {
        // A child shown or hidden may bring the client's bars or take them.
        HWND ch = client->handle;
        // Only showing and hiding matter here; moves and size changes are covered by the WM_MOVE
        // and WM_SIZE cases.
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        LRESULT r = DefWindowProc(child, message, wParam, lParam);
        if (wp && (wp->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) UpdateClientScroll(ch);
        return r;
    }
    case WM_MOVE: {
        // The handle is saved because client may dangle once the default procedure has run.
        HWND ch = client->handle;
        LRESULT r = DefWindowProc(child, message, wParam, lParam);
        UpdateClientScroll(ch);
        return r;
    }
    case WM_SIZE: {
        HWND ch = client->handle;
        LRESULT r = DefWindowProc(child, message, wParam, lParam);
        UpdateClientScroll(ch);
        if ((client = ClientOfChild(Find(child))) && (mc = ClientOf(client))) {
            // Any child becoming maximised sets the flag, but only the active one clears it, so
            // restoring the child left behind in a switch does not end the maximised state.
            if (wParam == SIZE_MAXIMIZED) mc->maximised = true;
            else if (mc->active == child) mc->maximised = false;
            UpdateFrameTitle(client);
            if (Wnd* frame = Find(client->parent)) {
                // The frame's bar gains or loses the child's boxes.
                RECT r2 = MenuBarRect(frame);
                if (!IsRectEmpty(&r2)) DrawMenuBar(frame->handle);
            }
        }
        return r;
    }
    case WM_SETTEXT: {
        // The default procedure comes first: it stores the new text that the menu and the frame
        // title then read.
        LRESULT r = DefWindowProc(child, message, wParam, lParam);
        if ((client = ClientOfChild(Find(child)))) {
            UpdateWindowMenu(client);
            UpdateFrameTitle(client);
        }
        return r;
    }
    case WM_MOUSEACTIVATE: {
        // The child is activated before the default handling.
        if (mc->active != child) ActivateChild(client, child);
        return DefWindowProc(child, message, wParam, lParam);
    }
    default: return DefWindowProc(child, message, wParam, lParam);
    }
}

// For the program's message loop: TRUE means the key was used up and the message should not be
// dispatched as well. It does nothing without a live active child.
BOOL TranslateMDISysAccel(HWND client, const MSG* msg) {
    Wnd* c = Find(client);
    MdiClient* mc = ClientOf(c);
    if (!mc || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    if (!Find(mc->active)) return FALSE;
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == VK_OEM_MINUS && !(GetKeyState(VK_CONTROL) & 0x8000)) {
        // Alt+Hyphen: the active child's system menu.
        SendMessage(mc->active, WM_SYSCOMMAND, SC_KEYMENU, '-');
        return TRUE;
    }
    // The remaining keys need Ctrl: F4 closes the child, F6 or Tab goes to the next one, and Shift
    // turns the direction round.
    if (!(GetKeyState(VK_CONTROL) & 0x8000)) return FALSE;
    WPARAM cmd = 0;
    if (msg->wParam == VK_F4) cmd = SC_CLOSE;
    else if (msg->wParam == VK_F6 || msg->wParam == VK_TAB)
        cmd = (GetKeyState(VK_SHIFT) & 0x8000) ? SC_PREVWINDOW : SC_NEXTWINDOW;
    if (!cmd) return FALSE;
    SendMessage(mc->active, WM_SYSCOMMAND, cmd, 0);
    return TRUE;
}
