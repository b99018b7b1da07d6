// Inside of the layer's USER: the window table, the window records, the
// queue state and the helpers shared by the window, message, paint,
// non-client, MDI, menu and control code.
//
// Window rectangles are kept in screen coordinates, so hit testing, visible
// regions and update regions need no walking up the parent chain.
#pragma once

#include "platform/region.h"
#include "platform/user.h"

#include <cstdint>
#include <string>
#include <vector>

namespace user {

struct WndClass {
    std::string name;
    UINT style;
    WNDPROC proc;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    std::string menuName;
    std::vector<LPARAM> extra;  // one slot per 4 bytes
    int wndExtra;               // bytes of each window's extra
    bool system;                // the layer's own classes, never unregistered
};

struct ScrollBarState {
    int16_t min, max, pos;
    bool shown;
};

struct Wnd {
    HWND handle;
    WndClass* cls;
    WNDPROC proc;
    DWORD style;
    DWORD exStyle;
    HWND parent;  // the desktop for top-level windows
    HWND owner;
    HMENU menu;   // top-level: the menu bar; children: the id
    HINSTANCE instance;
    RECT rect;    // window rectangle, screen coordinates
    RECT client;  // client rectangle, screen coordinates
    RECT normal;  // restored rectangle, parent client coordinates, while minimised or maximised
    std::string text;
    std::vector<LPARAM> extra;
    std::vector<HWND> children;  // z-order, topmost first
    Region update;               // screen coordinates
    bool erase;                  // WM_ERASEBKGND owed at the next BeginPaint
    bool ncPaint;                // WM_NCPAINT owed
    bool internalPaint;
    bool destroying;
    bool inPaint;
    bool created;                // WM_CREATE answered
    bool needSize;               // an overlapped window hears WM_SIZE and WM_MOVE at its first show
    HFONT font;                  // WM_SETFONT of the controls
    ScrollBarState scroll[2];
    HMENU sysMenu;
    HWND lastActivePopup;
    bool hiddenByOwner;          // hidden while its owner is minimised
    void* control;               // state of the standard controls
    void (*freeControl)(void*);
};

// The live window of a handle (not yet freed), or null.
Wnd* Find(HWND handle);
Wnd* Desktop();
bool IsTopLevel(const Wnd* w);
// The top-level window holding w (w itself when top-level).
Wnd* TopLevelOf(Wnd* w);
bool IsVisibleChain(const Wnd* w);  // w and all its ancestors visible

// Window layer start and stop; the GDI restarts with the screen.
void EnsureUser();
void ResetUser();

// ---- Geometry ---------------------------------------------------------------
int Metric(int index);
// The client rectangle of a window rectangle for a style (screen coordinates).
RECT ClientFromWindow(const RECT& window, DWORD style, DWORD exStyle, bool menu);
bool HasMenuBar(const Wnd* w);
void OffsetTree(Wnd* w, int dx, int dy);
// Slot k of the icons along the bottom of parent's client area, left to
// right, rows upward (parent client coordinates).
RECT IconSlotRect(const Wnd* parent, int k);

// ---- Painting --------------------------------------------------------------
// Adds the part of region (screen coordinates) that lies on w, and on its
// children when children is set, to the update regions.
void InvalidateScreen(Wnd* w, const Region& region, bool erase, bool children, bool frame);
// The whole window w and its descendants.
void InvalidateWindowTree(Wnd* w, bool erase);
// Everything on the screen under a rectangle: for windows that show through
// an area that w no longer covers.
void ExposeScreenRect(const RECT& rect);
void ExposeScreenRegion(const Region& region);
// The visible region of w's client area (or whole window) in screen
// coordinates, with the clipping its style and the windows above it give.
void VisibleRegion(const Wnd* w, bool wholeWindow, bool clipChildren, Region* out);
HDC MakeDc(Wnd* w, bool wholeWindow, const Region* extraClip);
// Whether some window needs WM_PAINT; the first one in z-order, parents first.
Wnd* FindPaintWindow(HWND filter);
void ScreenTouched();
void PresentIfDirty(bool force);

// ---- Messages -------------------------------------------------------------
LRESULT Send(Wnd* w, UINT message, WPARAM wParam, LPARAM lParam);
void PostInternal(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Whether nothing waits: no sent, posted or input message and no paint.
bool QueueEmpty();
// Of a modal loop: Due() is true once each time the loop goes idle after
// handling messages (the moment its owner hears WM_ENTERIDLE); otherwise
// the loop goes on to take a message.
struct IdleWatch {
    bool busy = true;
    bool Due() {
        if (busy && QueueEmpty()) {
            busy = false;
            return true;
        }
        busy = true;
        return false;
    }
};
// A modal box or dialog is about to take over: the focus window (else the
// active one) hears WM_CANCELMODE, so that a drag in progress lets go.
void CancelModes();
// Runs a nested loop (menus, moving, message boxes) until done() says so;
// idle() is called whenever the loop is about to wait for input.
template <class F, class I>
void RunModalLoop(F&& done, I&& idle);
void ProcessOneMessage(MSG* msg);
void ClearQueueFor(HWND window);
DWORD Now();
// Current modifier bits for mouse messages.
WPARAM MouseKeyBits();

// ---- Activation and focus ------------------------------------------------------
void Activate(Wnd* w, WPARAM how, bool raise);
void WindowGone(Wnd* w);  // forget focus, capture and activation held by w
bool FocusWithin(HWND window);  // the focus is window or one of its descendants
void RaiseWindow(Wnd* w);
// The window's answer to WM_GETMINMAXINFO about the defaults for its place
// (maximised size and position in its parent's client coordinates, and the
// tracking sizes). False when the window went away meanwhile.
bool QueryMinMax(HWND window, MINMAXINFO* out);
// WM_SIZE and WM_MOVE with the window's present client area.
void SendSizeAndMove(HWND window);

// ---- Non-client areas -----------------------------------------------------------
int NcHitTest(Wnd* w, POINT screen);
void NcPaint(Wnd* w, bool active);
bool IsActiveCaption(const Wnd* w);
void NcButtonDown(Wnd* w, int hit, POINT screen);
RECT CaptionRect(const Wnd* w);  // screen coordinates; empty without caption
RECT MenuBarRect(const Wnd* w);  // screen coordinates; empty without menu bar
// A caption box: HTSYSMENU, HTMINBUTTON, HTMAXBUTTON, or 0 for restore.
void DrawCaptionBox(HDC dc, RECT r, int kind);
// The maximised MDI child whose boxes the frame's menu bar shows, or null.
Wnd* MaximisedChildOf(Wnd* frame);
void RunSystemMenu(Wnd* w);

// ---- Menus -------------------------------------------------------------------------
void DrawMenuBarIn(Wnd* w, HDC dc);
void MenuBarMouse(Wnd* w, POINT screen);
void MenuBarKey(Wnd* w, WPARAM key, bool mnemonic);
void DestroyMenuTree(HMENU menu);
// Fixed face of the menus, captions and controls.
HFONT UiFont();

// ---- Cursors ---------------------------------------------------------------------
void DrawCursorOverlay();
// Flips a shown caret when its blink time has passed on the clock.
void CaretTick();
void ResetCaret();

}  // namespace user

template <class F, class I>
void user::RunModalLoop(F&& done, I&& idle) {
    MSG msg;
    IdleWatch watch;
    while (!done()) {
        if (watch.Due()) {
            idle();
            continue;
        }
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        ProcessOneMessage(&msg);
    }
}
