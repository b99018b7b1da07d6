// Dragging an outline from one pane to another, and pop-up panes that show
// a pane in a borderless window for the length of one gesture.
//
// A drag is a closed loop inside the dragging pane's MouseDown: it watches
// the queue without removing anything, draws its feedback with the
// marching-ants pen straight onto the screen (erasing by drawing again) and
// returns at the release, which stays queued for the pane's own handling.
#include <cstring>

#include "app/application.h"
#include "app/drawing.h"
#include "app/pane.h"
#include "app/queries.h"
#include "core/utilities.h"
#include "raster/offscreen.h"

namespace {

// The pane under a screen point, when it is a pane of this program.
O_Pane* PaneUnder(POINT screen, bool* ours) {
    *ours = false;
    HWND w = WindowFromPoint(screen);
    if (!w || GetWindowTask(w) != GetCurrentTask()) return nullptr;
    for (;;) {
        POINT client = screen;
        ScreenToClient(w, &client);
        HWND child = ChildWindowFromPoint(w, client);
        if (!child || child == w) break;
        w = child;
    }
    char name[40] = {};
    GetClassName(w, name, sizeof name - 1);
    if (strcmp(name, WINDOW_CLASS_PANE) != 0) return nullptr;
    *ours = true;
    return PaneOf(w);
}

// The point of a waiting message on the screen.
POINT ScreenPointOf(const MSG& m) {
    POINT p{int16_t(LOWORD(m.lParam)), int16_t(HIWORD(m.lParam))};
    if (IsWindow(m.hwnd)) ClientToScreen(m.hwnd, &p);
    return p;
}

bool Waiting(UINT message, MSG* out) { return PeekMessage(out, 0, message, message, PM_NOREMOVE | PM_NOYIELD); }

}  // namespace

void O_Pane::DragToPane() {
    EndDraw();
    HDC screen = ::GetDC(0);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(screen, pen);
    HGDIOBJ oldBrush = SelectObject(screen, brush);
    SetDrawDC(screen);

    // The press has been taken from the queue by now: start where the mouse is.
    POINT at;
    GetCursorPos(&at);
    Point last{at.x, at.y};
    SelectAntsPen(1);
    DrawDragFeedback(last);

    HWND self = handle;
    O_Pane* target = nullptr;
    bool released = false;
    MSG m;
    for (;;) {
        if (Waiting(WM_LBUTTONUP, &m)) {
            released = true;
            break;
        }
        // A release that went elsewhere (the capture was lost) ends the drag
        // too, dropping nothing.
        if (GetCapture() != self || GetAsyncKeyState(VK_LBUTTON) >= 0) break;
        POINT p{last.x, last.y};
        if (Waiting(WM_MOUSEMOVE, &m)) p = ScreenPointOf(m);

        bool ours = false;
        O_Pane* candidate = PaneUnder(p, &ours);
        target = nullptr;
        int16_t cursor = CURSOR_NO_DROP;
        if (candidate == this) cursor = CURSOR_ARROW;
        else if (candidate && candidate->AcceptsDrop(this)) {
            target = candidate;
            cursor = CURSOR_ARROW;
        }
        SetCursorShape(cursor);

        SetDrawDC(screen);
        Point now{p.x, p.y};
        if (now.x == last.x && now.y == last.y) {
            SelectAntsPen(0);
            DrawDragFeedback(last);
        } else {
            SelectAntsPen(1);
            DrawDragFeedback(last);
            DrawDragFeedback(now);
            last = now;
        }
    }
    DrawDragFeedback(last);
    SetNormalDrawMode();
    SelectObject(screen, oldPen);
    SelectObject(screen, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    SetDrawDC(0);
    ::ReleaseDC(0, screen);

    if (released && target && target != this) {
        target->BeginDraw();
        POINT client{last.x, last.y};
        ScreenToClient(target->handle, &client);
        target->Drop(Point{client.x, client.y}, this);
        target->EndDraw();
    }
    BeginDraw();
}

void O_Pane::DragScroll(Point) { EndDraw(); }

void O_Pane::PopUp(Point point, int16_t border, const Rect* anchor) {
    Rect savedVisible = visible, savedFrame = frame, savedCopy = frameCopy;
    Point savedCentre = centre;

    // The point is in the client coordinates of the pane drawing now; that
    // pane's own tracking ends with a release, whose MouseUp ends its scope.
    O_Pane* previous = DrawingPane;
    POINT screen{point.x, point.y};
    if (previous && previous->handle) {
        HWND from = previous->handle;
        ClientToScreen(from, &screen);
        SendMessage(from, WM_LBUTTONUP, 0, MAKELPARAM(WORD(point.x), WORD(point.y)));
    }
    if (DrawingPane) DrawingPane->EndDraw();

    if (!SharedOffscreen) {
        O_Offscreen* buffer = new O_Offscreen;
        if (buffer && buffer->Init(Rect{0, 0, 32, 32}, -1, nullptr) == 0) SharedOffscreen = buffer;
        else if (buffer) buffer->Delete();
    }
    if (!SharedOffscreen) {
        PlaySoundKind(1);
        popUpFlags = 0;
        if (previous) previous->BeginDraw();
        return;
    }
    PopUpOffscreen = SharedOffscreen;
    popUpFlags = PANE_POPUP_CLOSE_OUTSIDE;

    Rect screenRect;
    GetScreenRect(&screenRect);
    ScrollPair positions{HScrollPos(), VScrollPos()};
    UpdateDepth();
    Rect r = screenRect;
    Layout(&r, &positions, LAYOUT_POPUP, 0);
    if (border) {
        r.left = int16_t(r.left - border);
        r.top = int16_t(r.top - border);
        r.right = int16_t(r.right + border + 1);
        r.bottom = int16_t(r.bottom + border + 1);
    }
    r.left = int16_t(r.left + screen.x);
    r.right = int16_t(r.right + screen.x);
    r.top = int16_t(r.top + screen.y);
    r.bottom = int16_t(r.bottom + screen.y);
    if (anchor) PlaceBesideRect(r, screenRect, *anchor);
    else KeepRectInside(r, screenRect);

    // A pop-up is never sized by the user: sizes that constrain nothing.
    O_Window* window = new O_Window;
    if (!window) {
        popUpFlags = 0;
        if (previous) previous->BeginDraw();
        return;
    }
    window->Init(r, "Pop Up", WindowSize{0, 0}, WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX}, WindowSize{0, 0},
                 WF_POPUP, CLOSE_DESTROY);
    window->AddPane(this);
    window->Show();
    Update(UPDATE_PAINT);

    if (handle) SetCapture(handle);
    PopUpTracking = 1;
    MouseCaptured = 1;
    // Ends when a press outside or a release inside posts the end code.
    RunMessageLoop(1);

    window->RemovePane(this);
    window->Close();
    if (previous) previous->BeginDraw();
    visible = savedVisible;
    frame = savedFrame;
    frameCopy = savedCopy;
    centre = savedCentre;
    popUpFlags = 0;
}
