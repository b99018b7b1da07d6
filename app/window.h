// O_Window: every window of the program but the document frame itself: the
// MDI children that hold a document's views, the floating palettes
// (windoids), the pop-ups that show a pane for one gesture and the modal
// windows of dialogs and alerts. A window owns its panes and a menu list
// whose menus join the menu bar while it is active; the panes do all the
// drawing and input.
//
// Two window procedures serve the two classes: WINDOWPROC for MDI children
// (the platform's type name WNDPROC is taken) and WINDOIDPROC for the rest;
// both hand the message to WindowMessageCommon. ENUMWINDOWSPROC disables or
// enables the task's other windows around modal windows.
//
// Sizes given to Init are client sizes; the window keeps them as outer
// sizes. A window whose platform window could not be made keeps handle 0,
// and the operations that need one do nothing or answer empty values.
#pragma once

#include <cstdint>

#include "app/application.h"
#include "core/types.h"
#include "platform/user.h"
#include "raster/drawable.h"

class O_Array;
class O_DocFrame;
class O_MenuList;
class O_Pane;
class O_PrintPort;

// Window flags; several may be combined. 0x20, 0x100 and 0x800 are passed by
// some creators and kept without meaning.
constexpr uint16_t WF_CAPTION = 0x0001;
constexpr uint16_t WF_SIZABLE = 0x0002;
constexpr uint16_t WF_SYSMENU = 0x0004;
constexpr uint16_t WF_PALETTE = 0x0008;        // floating palette owned by the frame
constexpr uint16_t WF_DIALOG = 0x0010;         // dialog keyboard handling in the loop
constexpr uint16_t WF_POPUP = 0x0040;          // borderless pop-up
constexpr uint16_t WF_TASK_MODAL = 0x0200;     // bordered pop-up that disables the task
constexpr uint16_t WF_PALETTE_PLAIN = 0x0400;  // bare pop-up owned by the frame
// Flag groups.
constexpr uint16_t WF_MODAL = WF_DIALOG | WF_POPUP;
constexpr uint16_t WF_PALETTE_LIKE = WF_PALETTE | WF_DIALOG | WF_POPUP | WF_PALETTE_PLAIN;
constexpr uint16_t WF_FLOATING = WF_PALETTE | WF_PALETTE_PLAIN;

// Close modes.
constexpr int16_t CLOSE_ASK_DOCUMENT = 0;  // closes the document, asking to save
constexpr int16_t CLOSE_HIDE = 1;
constexpr int16_t CLOSE_DESTROY = 2;

// Notifications to the owner frame.
constexpr int16_t WN_ACTIVATED = 1;
constexpr int16_t WN_DEACTIVATED = 2;
constexpr int16_t WN_SHOWN = 3;
constexpr int16_t WN_HIDDEN = 4;
constexpr int16_t WN_CLOSING = 5;

// The common maximum size of creators.
constexpr int16_t WINDOW_SIZE_MAX = 32000;

struct WindowSize {
    int16_t width;
    int16_t height;
};

inline RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline Rect ToRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

class O_Window : public O_Drawable {
public:
    // O_Drawable's slots, then the two of the window.
    void GetBounds(Rect* out) override;  // the client rectangle; empty without a handle
    HDC GetDC(Rect* out) override;
    void ReleaseDC(HDC dc) override;
    virtual void Show();
    virtual void Hide();

    // Creates the platform window (see the class comment for sizes).
    void Init(const Rect& rect, const char* title, WindowSize minimum, WindowSize maximum,
              WindowSize ideal, uint16_t flags, int16_t closeMode);
    // Destroys the panes, the platform window, and frees the object.
    void Destroy() override;

    int16_t Close();
    void BringToFront();
    // Moves the window so that its client area is the rectangle (screen).
    void MoveTo(const Rect& clientOnScreen);
    void SetTitle(const char* text);
    int16_t IsVisible();
    int16_t IsEnabled();
    HWND Handle() const { return handle; }
    O_MenuList* MenuList() const { return menuList; }
    void SetDocument(O_DocFrame* frame) { owner = frame; }
    O_DocFrame* Document() const { return owner; }
    O_PrintPort* PrinterPort();
    uint16_t Flags() const { return flags; }
    int16_t CloseMode() const { return closeMode; }
    WindowSize MinimumSize() const { return minimum; }
    WindowSize MaximumSize() const { return maximum; }
    WindowSize IdealSize() const { return ideal; }

    // Panes.
    void AddPane(O_Pane* pane);
    int16_t RemovePane(O_Pane* pane);
    void RelayoutPanes(int16_t shrunk);
    O_Pane* PaneAt(Point client);
    void ActivatePanes();
    void DeactivatePanes();
    int32_t PaneCount() const;
    O_Pane* PaneAtIndex(int32_t index) const;

    // Geometry: a client rectangle grown to the window rectangle, and back.
    void OuterRect(Rect* rect);
    void InnerRect(Rect* rect);
    void GetScreenClientRect(Rect* out);

    // Events: offered to the panes in order until one takes it.
    int32_t SendEvent(int32_t code, int32_t argument);
    int16_t OfferKey(uint16_t key, int32_t modifiers);

    // Handlers of WindowMessageCommon.
    void Resized();
    void ShowWithApp(int16_t active);
    void ReleaseFocus();
    void CreatedAs(HWND hwnd) { handle = hwnd; }

private:
    bool IsModal() const { return flags & WF_MODAL; }
    bool IsFloating() const { return flags & WF_FLOATING; }
    bool IsPaletteLike() const { return flags & WF_PALETTE_LIKE; }
    bool IsMdiChild() const { return !(flags & (WF_PALETTE_LIKE | WF_TASK_MODAL)); }
    DWORD CreationStyle(DWORD* exStyle) const;
    void Notify(int16_t event);

    O_DocFrame* owner = nullptr;
    O_MenuList* menuList = nullptr;
    HWND handle = 0;
    int16_t savedVisibility = 0;
    WindowSize minimum = {0, 0};
    WindowSize maximum = {0, 0};
    WindowSize ideal = {0, 0};
    O_Array* panes = nullptr;
    uint16_t flags = 0;
    int16_t closeMode = 0;
};

// The window being created (its procedure finds it here before WM_CREATE).
extern O_Window* PendingWindow;
void SetPendingWindow(O_Window* window);

// A new, empty menu list, or null when memory ran out.
O_MenuList* MakeMenuList();

// The window object of a platform window of this program, or null.
O_Window* WindowOf(HWND hwnd);

// The active MDI child's window of the frame (of CurrentDocument for null).
O_Window* ActiveWindowOf(O_DocFrame* frame);

// Disables (enable 0) or enables every window of the task but the spared one.
void EnableTaskWindows(HWND spared, int16_t enable);

// -1 asks for the default processing.
LRESULT WindowMessageCommon(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINDOIDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ENUMWINDOWSPROC(HWND hwnd, LPARAM lParam);

// Set while the progress window pumps messages: windoids neither move nor
// resize meanwhile.
extern int16_t ProgressPumping;
