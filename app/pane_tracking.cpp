// The mouse side of the pane window procedure: button presses and releases,
// moves and the tracking message that keeps a continuous action going
// without a timer, and the hover pane that is told when the mouse leaves it.
//
// A pane re-posts WM_PANE_TRACK to itself after each mouse event while a
// button is held in it, Shift or Ctrl is held over it, or it asks for
// tracking itself, and only when no mouse or tracking message is waiting:
// real mouse messages always go first, and the queue never holds more than
// one tracking message.
#include <cstring>

#include "app/application.h"
#include "app/frame_services.h"
#include "app/pane.h"

int16_t MouseCaptured = 0;
int16_t PopUpTracking = 0;
O_Pane* HoverPane = nullptr;
O_Offscreen* PopUpOffscreen = nullptr;

void ReleasePaneCapture() {
    if (MouseCaptured) ReleaseCapture();
    MouseCaptured = 0;
}

void ForgetHoverPane(int16_t coordinate) {
    O_Pane* pane = HoverPane;
    if (!pane) return;
    HoverPane = nullptr;
    pane->TrackMouse(Point{coordinate, coordinate}, 0);
}

static Point PointOf(LPARAM lParam) { return Point{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}; }

static bool InRect(const Rect& r, Point p) {
    RECT wr = ToRECT(r);
    return PtInRect(&wr, POINT{p.x, p.y});
}

static bool Waiting(UINT first, UINT last, MSG* out = nullptr) {
    MSG m;
    return PeekMessage(out ? out : &m, 0, first, last, PM_NOREMOVE | PM_NOYIELD);
}

// Ends a pop-up's modal loop: the frame turns the code into its WM_QUIT.
static void EndPopUpLoop() {
    ReleaseCapture();
    MouseCaptured = 0;
    PopUpTracking = 0;
    PostFrameEvent(CMD_END_MODAL);
}

int16_t O_Pane::DispatchMouseDown(Point point, int32_t flags) {
    ResetDrawingState();
    BeginDraw();
    lastMouseDown = point;
    if (controls && controls->MouseDown(point, flags)) {
        EndDraw();
        return 2;
    }
    MouseDown(point, flags);
    EndDraw();
    return 1;
}

void O_Pane::DispatchMouseUp(Point point, int32_t flags) {
    TrackMouse(point, flags);
    BeginDraw();
    MouseUp(point, flags);
    EndDraw();
}

void O_Pane::TrackMouse(Point point, int32_t flags) {
    if (!owner) return;
    int16_t inside = int16_t(InRect(visible, point) ? 1 : 0);
    BeginDraw();
    MouseMove(point, flags, inside);
    if (flags & MOUSE_BUTTON) FrameServices.setInfoText("");
    else UpdateHint(point, flags);
    EndDraw();
}

LRESULT O_Pane::HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND self = handle;
    Point point = PointOf(lParam);
    int32_t flags = int32_t(wParam);
    switch (message) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        flags |= MOUSE_DOUBLE;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!PopUpTracking) SetCapture(self);
        MouseCaptured = 1;
        if ((popUpFlags & PANE_POPUP_CLOSE_OUTSIDE) && !InRect(frame, point)) {
            EndPopUpLoop();
            return 0;
        }
        // Double clicks add neither: a right double click is MK_RBUTTON | MOUSE_DOUBLE.
        if (message == WM_MBUTTONDOWN) flags |= MOUSE_SHIFT;
        if (message == WM_RBUTTONDOWN) flags |= MOUSE_CTRL;
        DispatchMouseDown(point, flags);
        // The pane may be gone now; its window's handle is all that is used.
        PostMessage(self, WM_PANE_TRACK, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (PopUpTracking) {
            DispatchMouseUp(point, flags);
            MouseCaptured = 0;
            if ((popUpFlags & PANE_POPUP_CLOSE_OUTSIDE) && InRect(frame, point)) EndPopUpLoop();
        } else if (MouseCaptured) {
            DispatchMouseUp(point, flags);
            MouseCaptured = 0;
            ReleaseCapture();
            PostMessage(self, WM_PANE_TRACK, wParam, lParam);
        }
        return 0;
    case WM_NCHITTEST: {
        LRESULT hit = DefWindowProc(self, message, wParam, lParam);
        if (hit == HTCLIENT && HoverPane && HoverPane->owner != owner) ForgetHoverPane(MOUSE_GONE);
        return hit;
    }
    default: break;  // WM_MOUSEMOVE and WM_PANE_TRACK
    }

    // Only the pane that holds the capture sees the button as held: a late
    // tracking message of another pane must not carry it.
    int16_t captured = int16_t(MouseCaptured && GetCapture() == self ? 1 : 0);
    flags = (flags & ~MOUSE_BUTTON) | (captured ? MOUSE_BUTTON : 0);
    if (HoverPane && HoverPane != this) HoverPane->TrackMouse(Point{MOUSE_GONE, MOUSE_GONE}, flags);
    if (wParam & MK_MBUTTON) flags |= MOUSE_SHIFT;
    else if (wParam & MK_RBUTTON) flags |= MOUSE_CTRL;

    MSG paint;
    if (PeekMessage(&paint, 0, WM_PAINT, WM_PAINT, PM_REMOVE | PM_NOYIELD))
        SendMessage(paint.hwnd, WM_PAINT, paint.wParam, paint.lParam);
    // A handler may have taken the pane away meanwhile.
    if (!IsWindow(self) || PaneOf(self) != this) return 0;

    TrackMouse(point, flags);
    if (!IsWindow(self) || PaneOf(self) != this) return 0;

    bool keepGoing = (flags & (MOUSE_SHIFT | MOUSE_CTRL)) || captured || WantsTracking();
    if (keepGoing && !Waiting(WM_MOUSEFIRST, WM_MOUSELAST) && !Waiting(WM_PANE_TRACK, WM_PANE_TRACK)) {
        // A modifier released or pressed meanwhile shows in the next step.
        WPARAM next = wParam;
        MSG key;
        if (Waiting(WM_KEYDOWN, WM_KEYUP, &key)) {
            WPARAM bit = key.wParam == WPARAM(VK_SHIFT) ? MK_SHIFT : key.wParam == WPARAM(VK_CONTROL) ? MK_CONTROL : 0;
            if (key.message == WM_KEYDOWN) next |= bit;
            else if (key.message == WM_KEYUP) next &= ~bit;
        }
        PostMessage(self, WM_PANE_TRACK, next, lParam);
    }
    HoverPane = this;
    return 0;
}
