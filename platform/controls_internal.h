// Helpers every standard control's window procedure uses.
#pragma once

#include "platform/window_internal.h"

namespace user {

// The control's own state, made on first use and freed with the window.
template <class T>
T* State(Wnd* w) {
    if (!w->control) {
        w->control = new T();
        w->freeControl = [](void* p) { delete static_cast<T*>(p); };
    }
    return static_cast<T*>(w->control);
}

// A child control tells its parent what happened; a top-level one has no one to tell.
inline void Notify(Wnd* w, WORD code) {
    if (!(w->style & WS_CHILD)) return;
    SendMessage(w->parent, WM_COMMAND, WPARAM(w->menu), MAKELPARAM(w->handle, code));
}

inline HFONT FontOf(const Wnd* w) { return w->font ? w->font : UiFont(); }

// The parent's WM_CTLCOLOR answer for a control of kind, or the window colour.
inline HBRUSH ColourBrush(Wnd* w, HDC dc, WORD kind) {
    HBRUSH b = HBRUSH(SendMessage(w->parent, WM_CTLCOLOR, WPARAM(dc), MAKELPARAM(w->handle, kind)));
    return b ? b : GetSysColorBrush(COLOR_WINDOW);
}

inline void Repaint(Wnd* w) { InvalidateRect(w->handle, nullptr, FALSE); }

// WM_SETFONT: the control draws with font from now on, at once when redraw is set.
inline LRESULT SetControlFont(Wnd* w, WPARAM font, LPARAM redraw) {
    w->font = HFONT(font);
    if (redraw) Repaint(w);
    return 0;
}

// Paints the window's invalid part: paint(dc) between BeginPaint and EndPaint.
template <class Paint>
void PaintClient(HWND hwnd, Paint&& paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint(dc);
    EndPaint(hwnd, &ps);
}

}  // namespace user
