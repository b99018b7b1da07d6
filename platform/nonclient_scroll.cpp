// Window scroll bars: their ranges and positions, and their use by mouse,
// which sends WM_VSCROLL / WM_HSCROLL with the platform's codes.
#include "platform/window_internal.h"

#include <algorithm>

namespace user {

namespace {

// Keeps each window's scroll range and position in two slots, one per bar, and turns a mouse press
// on a bar into scroll messages. The setters clamp the position into its range, and the thumb is
// drawn and hit from those numbers. Mouse handling only reports: it never writes the stored
// position, so the thumb moves when the handler of the messages calls SetScrollPos. SetScrollRange
// also shows or hides the bar through ShowScrollBar, which changes the window style and has the
// frame laid out again.
ScrollBarState* Bar(HWND window, int bar) {
    Wnd* w = Find(window);
    if (!w || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    return &w->scroll[bar];
}

void RedrawFrame(HWND window) {
    if (Wnd* w = Find(window))
        if (IsVisibleChain(w)) NcPaint(w, IsActiveCaption(w));
}

struct Geometry {
    RECT bar;  // screen
    int arrow, thumbAt, track;  // along the bar
    bool vertical;
};

// The bar lies just outside the client area. Its track is the length less two arrow buttons and a
// thumb as long as an arrow: length 200 and arrow 16 give 152. With range 0 to 100, position 50
// puts the thumb at 16 + 76 = 92, and position 100 at 168, where it ends against the last arrow.
Geometry GeometryOf(const Wnd* w, int which) {
    Geometry g{};
    g.vertical = which == SB_VERT;
    RECT c = w->client;
    if (g.vertical) g.bar = RECT{c.right, c.top, int16_t(c.right + Metric(SM_CXVSCROLL)), c.bottom};
    else g.bar = RECT{c.left, c.bottom, c.right, int16_t(c.bottom + Metric(SM_CYHSCROLL))};
    g.arrow = g.vertical ? Metric(SM_CYVSCROLL) : Metric(SM_CXHSCROLL);
    int len = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    g.track = std::max(0, len - 3 * g.arrow);
    const ScrollBarState& s = w->scroll[which];
    // An empty range has no thumb, marked by -1; the test also avoids dividing by zero.
    g.thumbAt = s.max > s.min ? g.arrow + g.track * (std::clamp<int>(s.pos, s.min, s.max) - s.min) / (s.max - s.min)
                              : -1;
    return g;
}

}  // namespace

// The mouse went down on a scroll bar: send the codes until it comes up.
void ScrollBarMouse(Wnd* w, int hit, POINT screen) {
    int which = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    // Window code run by SendMessage may destroy the window, so after the first send only the
    // handle and the copies in g and s are used, not w.
    HWND h = w->handle;
    UINT message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    Geometry g = GeometryOf(w, which);
    int along = g.vertical ? screen.y - g.bar.top : screen.x - g.bar.left;
    int len = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    const ScrollBarState s = w->scroll[which];
    bool thumb = g.thumbAt >= 0 && along >= g.thumbAt && along < g.thumbAt + g.arrow;
    // The arrows are tested first, then the thumb. Without a thumb, thumbAt is -1 and a press
    // between the arrows counts as page down.
    WPARAM code = along < g.arrow ? SB_LINEUP : along >= len - g.arrow ? SB_LINEDOWN
                  : thumb                     ? SB_THUMBTRACK
                  : along < g.thumbAt         ? SB_PAGEUP
                                              : SB_PAGEDOWN;
    // Arrow and page codes go out once, at the press; a thumb press sends nothing until the
    // position changes.
    if (code != SB_THUMBTRACK) {
        SendMessage(h, message, code, 0);
    }
    HWND oldCapture = SetCapture(h);
    int pos = s.pos;
    for (;;) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // The quit message is posted again so that the outer message loop sees it too.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (!Find(h)) return;
        if (msg.message == WM_MOUSEMOVE && code == SB_THUMBTRACK && g.track > 0) {
            // Half an arrow is taken off so that the thumb's middle follows the pointer.
            int a = (g.vertical ? msg.pt.y - g.bar.top : msg.pt.x - g.bar.left) - g.arrow / 2;
            // Adding half the track rounds to the nearest position. With arrow 16, track 152 and
            // range 0 to 100, a pointer at 100 gives a = 92, then (76 * 100 + 76) / 152 = 50.
            int p = s.min + (std::clamp(a - g.arrow, 0, g.track) * (s.max - s.min) + g.track / 2) / g.track;
            if (p != pos) {
                pos = p;
                SendMessage(h, message, SB_THUMBTRACK, MAKELPARAM(WORD(pos), 0));
            }
        } else if (msg.message == WM_LBUTTONUP) {
            break;
        } else if (msg.message == WM_PAINT) {
            // Painting goes on during the drag; other messages taken here go no further.
            DispatchMessage(&msg);
        }
    }
    // Window code may have moved the capture meanwhile, so it is released only if this window
    // still holds it.
    if (GetCapture() == h) ReleaseCapture();
    if (oldCapture && IsWindow(oldCapture)) SetCapture(oldCapture);
    if (code == SB_THUMBTRACK) SendMessage(h, message, SB_THUMBPOSITION, MAKELPARAM(WORD(pos), 0));
    SendMessage(h, message, SB_ENDSCROLL, 0);
}

}  // namespace user

using namespace user;

// Returns the position before the call, or 0 if there is no such bar. In range 0 to 10, a request
// for 15 stores 10; an empty range pins the position to its minimum.
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
    ScrollBarState* s = Bar(window, bar);
    if (!s) return 0;
    int old = s->pos;
    s->pos = int16_t(s->max > s->min ? std::clamp(pos, int(s->min), int(s->max)) : s->min);
    if (redraw) RedrawFrame(window);
    return old;
}

int GetScrollPos(HWND window, int bar) {
    ScrollBarState* s = Bar(window, bar);
    return s ? s->pos : 0;
}

void SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw) {
    Wnd* w = Find(window);
    if (!w) return;
    for (int b : {SB_HORZ, SB_VERT}) {
        if (bar != b && bar != SB_BOTH) continue;
        ScrollBarState& s = w->scroll[b];
        s.min = int16_t(min);
        s.max = int16_t(max);
        // The old position is fitted to the new range: 80 becomes 50 when the maximum drops to 50.
        // std::clamp needs min <= max, hence the test.
        s.pos = int16_t(max > min ? std::clamp<int>(s.pos, min, max) : min);
        // An empty range hides the bar, as the platform did.
        ShowScrollBar(window, b, max > min);
    }
    if (redraw) RedrawFrame(window);
}

void GetScrollRange(HWND window, int bar, int* min, int* max) {
    ScrollBarState* s = Bar(window, bar);
    if (min) *min = s ? s->min : 0;
    if (max) *max = s ? s->max : 0;
}

void ShowScrollBar(HWND window, int bar, BOOL show) {
    Wnd* w = Find(window);
    if (!w) return;
    // Any value other than SB_VERT or SB_HORZ means both bars.
    DWORD flags = (bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL);
    DWORD style = show ? (w->style | flags) : (w->style & ~flags);
    // SetScrollRange calls this each time, so an unchanged style must not cause a new layout.
    if (style == w->style) return;
    w->style = style;
    RECT r = w->rect;
    // The stored rectangle is in screen coordinates, while SetWindowPos takes a child's place
    // relative to its parent's client area.
    if (Wnd* p = Find(w->parent)) OffsetRect(&r, -p->client.left, -p->client.top);
    SetWindowPos(window, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
