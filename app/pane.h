// O_Pane: the base of every view and every piece of interface that draws. A
// pane lives in an O_Window, owns a child window of the pane class inside
// it, a control list, a menu list and optional scroll-bar records, and draws
// through the drawing layer into its window or, for smooth redraws, through
// the one off-screen buffer all panes share (SharedOffscreen).
//
// The base gives the mechanics: layout against the window, scrolling,
// drawing scopes, redraws by update type, activation and drawing into other
// ports. The mouse side (tracking, hover, drag and drop, pop-ups) is in
// app/pane_tracking.cpp and app/drag_drop.cpp.
//
// Coordinates: the frame rectangle is the pane's place in its window's
// client area; the visible rectangle, mouse points and content bounds are
// pane coordinates (content bounds in scroll units of the pane).
//
// Drawing scopes do not nest: at most one pane draws at a time, opening a
// scope closes the previous pane's, and EndDraw closes the scope whoever
// opened it. Callers that draw again after a call that may draw another
// pane re-open their scope.
#pragma once

#include <cstdint>

#include "app/control.h"
#include "app/window.h"
#include "raster/drawable.h"

class O_EditField;
class O_MenuList;
class O_Offscreen;
class O_Pane;

// Init flags.
constexpr uint16_t PANE_VSCROLL = 0x0001;
constexpr uint16_t PANE_HSCROLL = 0x0002;
constexpr uint16_t PANE_GREY_DISABLED = 0x0004;

// Update types: the first argument of Draw.
constexpr int16_t UPDATE_PAINT = 1;
constexpr int16_t UPDATE_SCROLL = 2;
constexpr int16_t UPDATE_RANGE = 3;
constexpr int16_t UPDATE_RANGE_DISABLED = 4;
constexpr int16_t UPDATE_EXPOSE = 7;
constexpr int16_t UPDATE_EXPOSE_DISABLED = 8;
constexpr int16_t UPDATE_PRINT = 10;
constexpr int16_t UPDATE_FRAME_WRITER = 11;

// Layout modes.
constexpr int16_t LAYOUT_ATTACH = 1;
constexpr int16_t LAYOUT_RESIZE = 2;
constexpr int16_t LAYOUT_QUERY = 3;
constexpr int16_t LAYOUT_POPUP = 4;

// Pop-up flags.
constexpr uint16_t PANE_POPUP_CLOSE_OUTSIDE = 0x0040;

// Mouse flags: the message's MK_ bits with these meanings added.
constexpr int32_t MOUSE_BUTTON = 0x0001;   // a button went down in a pane and is held
constexpr int32_t MOUSE_SHIFT = 0x0004;    // also the middle button
constexpr int32_t MOUSE_CTRL = 0x0008;     // also the right button
constexpr int32_t MOUSE_DOUBLE = 0x10000;

// The cursor of a drag over no pane that would take the drop.
constexpr int16_t CURSOR_NO_DROP = 10015;

// Where a pane is told the mouse left it.
constexpr int16_t MOUSE_GONE = -32000;

// A scroll bar of a pane's child window.
class O_PaneScrollBar : public O_Control {
public:
    void Init() override;

    int16_t Pos();
    void SetPos(int16_t position);
    void GetRange(int16_t* minimum, int16_t* maximum);
    void SetRange(int16_t minimum, int16_t maximum);
    void SetUnit(int16_t value) { unit = value; }
    void SetPageStep(int16_t value) { pageStep = value; }
    void SetLineStep(int16_t value) { lineStep = value; }
    int16_t Unit() const { return unit; }
    int16_t PageStep() const { return pageStep; }
    int16_t LineStep() const { return lineStep; }
    int16_t BarKind() const { return barKind; }

protected:
    int16_t barKind = SB_HORZ;
    int16_t unit = 0;
    int16_t pageStep = 0;
    int16_t lineStep = 0;

private:
    HWND BarWindow();
};

class O_PaneVScrollBar : public O_PaneScrollBar {
public:
    void Init() override;
};

class O_PaneHScrollBar : public O_PaneScrollBar {
public:
    void Init() override;
};

// A pair of scroll positions, horizontal then vertical.
struct ScrollPair {
    int16_t h;
    int16_t v;
};

class O_Pane : public O_Drawable {
public:
    // O_Drawable's slots (port activation keeps the drawable's meaning).
    void GetBounds(Rect* out) override;
    HDC GetDC(Rect* out) override;
    void ReleaseDC(HDC dc) override;
    int16_t BeginDrawing() override;  // through the shared off-screen buffer
    void EndDrawing() override;
    // The pane's own slots, in order.
    virtual int16_t WantsTracking();
    virtual void Init(uint16_t flags);
    void Destroy() override;
    virtual int16_t ScrollBy(int16_t dx, int16_t dy);  // limit bits
    // The Activate slot of the pane (the drawable's Activate activates ports).
    virtual void ActivatePane();
    virtual void OwnerResized();
    virtual void ComputeScrollRange();
    virtual void Draw(int16_t type, int16_t h, int16_t v);
    virtual void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk);
    virtual void LayoutDone();
    virtual void MouseDown(Point point, int32_t flags);
    virtual void MouseUp(Point point, int32_t flags);
    virtual int16_t KeyDown(uint16_t key, int32_t modifiers);
    virtual int32_t HandleEvent(int32_t code, int32_t argument);
    virtual void MouseMove(Point point, int32_t flags, int16_t inside);
    virtual void GetContentBounds(Rect* out);
    virtual int16_t VScrollChanged();
    virtual int16_t HScrollChanged();
    virtual int16_t AcceptsDrop(O_Pane* source);
    virtual void Drop(Point point, O_Pane* source);
    virtual void DrawDragFeedback(Point screen);
    virtual void UpdateHint(Point point, int32_t flags);

    // Window life.
    void Attach(O_Window* window);
    void Detach();
    void Relayout(int16_t shrunk);
    void DeactivatePane();

    // Redraws.
    void Update(int16_t type);
    void Refresh();
    void BeginDraw();
    void EndDraw();

    // Scrolling.
    void ResetScrollRange(int16_t redraw);
    void ScrollTo(int16_t h, int16_t v, int16_t type);
    void HandleScroll(O_PaneScrollBar* bar, uint16_t code, int16_t position);
    void SaveScrollPos();
    void RestoreScrollPos();
    void SetScrollStep(int16_t step);
    int16_t ScrollStep() const { return scrollStep; }
    int16_t QueryLayout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk);
    void ResetOrigin();
    void UpdateDepth();

    // The shared buffer and other ports.
    void FlushOffscreen(const Rect& rect);
    int16_t DrawToPort(O_Drawable* port);
    void DrawForPort(O_Drawable* port);

    // Controls.
    void AddControl(O_Control* control);
    void RemoveControl(O_Control* control);
    void ControlCommand(HWND child, uint16_t code);
    O_Control* FindControlByStyle(uint32_t mask);
    // Selects the whole text of the field (0 to -1).
    void SelectEditText(O_EditField* field);
    int16_t InitialFocus() { return 0; }
    // The info line's hint text, when the info line is on. The point and
    // rect of the second form are ignored: the info line has no region.
    static void ShowHint(const char* text);
    static void ShowHint(Point point, const Rect& rect, const char* text);
    O_ControlList* Controls() const { return controls; }

    O_MenuList* MenuList() const { return menuList; }
    HWND Handle() const { return handle; }
    O_Window* OwnerWindow() const { return owner; }
    int16_t IsEnabled() const { return enabled; }
    int16_t IsAttached() const { return attached; }

    // Scroll accessors: nothing, or 0, without that bar and an owner window.
    int16_t VScrollPos();
    void SetVScrollPos(int16_t position);
    void GetVScrollRange(int16_t* minimum, int16_t* maximum);
    void SetVScrollRange(int16_t minimum, int16_t maximum);
    void SetVScrollUnit(int16_t unit);
    void SetVPageStep(int16_t step);
    void SetVLineStep(int16_t step);
    int16_t HScrollPos();
    void SetHScrollPos(int16_t position);
    void GetHScrollRange(int16_t* minimum, int16_t* maximum);
    void SetHScrollRange(int16_t minimum, int16_t maximum);
    void SetHScrollUnit(int16_t unit);
    void SetHPageStep(int16_t step);
    void SetHLineStep(int16_t step);

    // Mouse side (app/pane_tracking.cpp, app/drag_drop.cpp).
    int16_t DispatchMouseDown(Point point, int32_t flags);
    void DispatchMouseUp(Point point, int32_t flags);
    void TrackMouse(Point point, int32_t flags);
    void DragToPane();
    void PopUp(Point point, int16_t border, const Rect* anchor);
    void DragScroll(Point point);
    // Window procedure helpers.
    LRESULT HandleMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    // Geometry (public fields, as derived panes and the renderer read them).
    O_Window* owner = nullptr;
    Rect frame = {0, 0, 0, 0};
    Rect frameCopy = {0, 0, 0, 0};
    Rect visible = {0, 0, 0, 0};
    Rect contentBounds = {0, 0, 0, 0};
    int16_t hMinimum = 0;
    int16_t vMinimum = 0;
    int16_t hMaximum = 0;
    int16_t vMaximum = 0;
    O_PaneHScrollBar* hBar = nullptr;
    O_PaneVScrollBar* vBar = nullptr;
    HWND handle = 0;
    PAINTSTRUCT paint = {};
    HGDIOBJ gdiObject = 0;
    int16_t painting = 0;
    int16_t ownPages = 0;  // 1: the printer port leaves starting pages to the pane
    int16_t layoutKept = 0;
    Point lastMouseDown = {0, 0};
    int16_t enabled = 0;
    Point centre = {0, 0};
    int16_t scrollStep = 0;
    Point drawingOrigin = {0, 0};
    int16_t drawingDepth = 0;
    O_ControlList* controls = nullptr;
    int16_t displayClass = 0;  // 1 (monochrome) until the design views set it
    uint16_t popUpFlags = 0;
    int16_t greyWhenDisabled = 0;
    O_MenuList* menuList = nullptr;
    O_Drawable* port = nullptr;
    uint16_t initFlags = 0;
    int16_t savedHScroll = 0;
    int16_t savedVScroll = 0;
    int16_t attached = 0;

private:
    void SetEnabled(int16_t on);
    int16_t paintBegun = 0;  // the open scope took its context from BeginPaint
};

// The pane whose drawing scope is open, or null.
extern O_Pane* DrawingPane;
// The pane whose child window is being created.
extern O_Pane* PendingPane;
void SetPendingPane(O_Pane* pane);
// The pane of a pane-class window, or null.
O_Pane* PaneOf(HWND hwnd);

// The drawing defaults every scope starts from, when a context is current.
void ResetDrawingState();

// Mouse tracking state.
extern int16_t MouseCaptured;
extern int16_t PopUpTracking;
extern O_Pane* HoverPane;
extern O_Offscreen* PopUpOffscreen;
// A port is being deleted: the shared buffer, the pop-up's copy of it and
// the scratch port forget it. Installed behind the raster's notice of
// deleted ports by InstallPaneBufferServices.
void ForgetDeletedPort(O_Offscreen* port);
void InstallPaneBufferServices();
// Releases the capture when a pane had it, and clears the flag.
void ReleasePaneCapture();
// Tells the hover pane the mouse left it (point (-32000, -32000) for panes,
// (-1, -1) for windows and frames) and forgets it.
void ForgetHoverPane(int16_t coordinate);

LRESULT PANEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
