// O_Pane: layout, scrolling, drawing scopes, redraws, activation, drawing
// into ports, and the non-mouse messages of the pane window procedure.
#include "app/pane.h"

#include <algorithm>

#include "app/application.h"
#include "app/controls.h"
#include "app/drawing.h"
#include "app/frame_services.h"
#include "app/menus.h"
#include "app/queries.h"
#include "raster/copy_bits.h"
#include "raster/offscreen.h"
#include "raster/picture.h"
#include "raster/port_services.h"

// The pane whose drawing scope is open. BeginDraw sets it and EndDraw clears it, so the shown
// scopes hold one window context at a time; DrawToPort sets it as well while a pane draws into a
// port.
O_Pane* DrawingPane = nullptr;
// Carries the object into the window procedure while CreateWindow runs; Attach clears it again
// right afterwards.
O_Pane* PendingPane = nullptr;

void SetPendingPane(O_Pane* pane) { PendingPane = pane; }

// The object pointer sits at offset 0 of the window's extra bytes, so the handle must belong to
// the pane class. The answer is null until WM_CREATE has stored the pointer.
O_Pane* PaneOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    return reinterpret_cast<O_Pane*>(GetWindowLong(hwnd, 0));
}

// Runs when a port is deleted. Clearing the shared pointers keeps them from dangling, and the next
// BeginDrawing then finds no shared buffer and makes a new one.
void ForgetDeletedPort(O_Offscreen* port) {
    if (SharedOffscreen == port) SharedOffscreen = nullptr;
    if (PopUpOffscreen == port) PopUpOffscreen = nullptr;
    if (ScratchPort == port) ScratchPort = nullptr;
}

// Copies the current table and replaces one entry, so services installed earlier stay in force.
void InstallPaneBufferServices() {
    RasterServiceTable services = RasterServices;
    services.portDeleted = ForgetDeletedPort;
    InstallRasterServices(services);
}

void ResetDrawingState() {
    // The setters below work on the current drawing context, so without one there is nothing to
    // reset.
    if (!CurrentDrawDC()) return;
    SetFillPattern(FILL_SOLID);
    SetPenMode(PEN_MODE_COPY);
    SetBackMode(4);
    SetTextFont(0, 12, 0);
    SetForeColor(Colour{0, 0, 0});
    SetBackColor(Colour{0xFFFF, 0xFFFF, 0xFFFF});
}

void O_Pane::ShowHint(const char* text) {
    if (FrameServices.infoLineEnabled()) FrameServices.setInfoText(text);
}

void O_Pane::ShowHint(Point, const Rect&, const char* text) { ShowHint(text); }

// ---- Scroll-bar records ----------------------------------------------------------

void O_PaneScrollBar::Init() {
    // Steps of 1 give a bar that was never configured a small movement per click instead of none.
    O_Control::Init();
    unit = pageStep = lineStep = 1;
}

void O_PaneVScrollBar::Init() {
    O_PaneScrollBar::Init();
    barKind = SB_VERT;
}

void O_PaneHScrollBar::Init() {
    O_PaneScrollBar::Init();
    barKind = SB_HORZ;
}

// The bars are parts of the pane's own window, not child windows, so each call goes to the pane's
// handle plus barKind. Before Attach there is no owner; the answer is 0 and the calls below do
// nothing.
HWND O_PaneScrollBar::BarWindow() { return owner ? owner->Handle() : 0; }

int16_t O_PaneScrollBar::Pos() {
    HWND h = BarWindow();
    return h ? int16_t(GetScrollPos(h, barKind)) : 0;
}

void O_PaneScrollBar::SetPos(int16_t position) {
    if (HWND h = BarWindow()) SetScrollPos(h, barKind, position, TRUE);
}

// Without a window both ends come back as 0, so callers never read unset values.
void O_PaneScrollBar::GetRange(int16_t* minimum, int16_t* maximum) {
    int lo = 0, hi = 0;
    if (HWND h = BarWindow()) GetScrollRange(h, barKind, &lo, &hi);
    *minimum = int16_t(lo);
    *maximum = int16_t(hi);
}

void O_PaneScrollBar::SetRange(int16_t minimum, int16_t maximum) {
    if (HWND h = BarWindow()) SetScrollRange(h, barKind, minimum, maximum, TRUE);
}

// ---- Scroll accessors ----------------------------------------------------------------

#define PANE_BAR_ACCESSORS(AXIS, BAR)                                                          \
    int16_t O_Pane::AXIS##ScrollPos() { return BAR && owner ? BAR->Pos() : 0; }               \
    void O_Pane::Set##AXIS##ScrollPos(int16_t p) {                                            \
        if (BAR && owner) BAR->SetPos(p);                                                     \
    }                                                                                         \
    void O_Pane::Get##AXIS##ScrollRange(int16_t* lo, int16_t* hi) {                           \
        *lo = *hi = 0;                                                                        \
        if (BAR && owner) BAR->GetRange(lo, hi);                                              \
    }                                                                                         \
    void O_Pane::Set##AXIS##ScrollRange(int16_t lo, int16_t hi) {                             \
        if (BAR && owner) BAR->SetRange(lo, hi);                                              \
    }                                                                                         \
    void O_Pane::Set##AXIS##ScrollUnit(int16_t u) {                                           \
        if (BAR && owner) BAR->SetUnit(u);                                                    \
    }                                                                                         \
    void O_Pane::Set##AXIS##PageStep(int16_t s) {                                             \
        if (BAR && owner) BAR->SetPageStep(s);                                                \
    }                                                                                         \
    void O_Pane::Set##AXIS##LineStep(int16_t s) {                                             \
        if (BAR && owner) BAR->SetLineStep(s);                                                \
    }

// Without a bar or an owner the getters answer 0 and the setters drop their value. Layout code may
// therefore call them on a pane made without scroll bars, but a position set before Attach is
// lost.
PANE_BAR_ACCESSORS(V, vBar)
PANE_BAR_ACCESSORS(H, hBar)
#undef PANE_BAR_ACCESSORS

// ---- Life -------------------------------------------------------------------------------

void O_Pane::Init(uint16_t flags) {
    SetKind(KIND_PANE);
    scrollStep = 16;
    enabled = 0;
    horizontalResolution = verticalResolution = 72;
    controls = NewControlList();
    // Kept because the window styles are chosen later, in Attach, and must agree with the bar
    // records made here.
    initFlags = flags;
    if (flags & PANE_VSCROLL)
        if ((vBar = new O_PaneVScrollBar)) vBar->Init();
    if (flags & PANE_HSCROLL)
        if ((hBar = new O_PaneHScrollBar)) hBar->Init();
    ReleasePaneCapture();
    savedHScroll = savedVScroll = 0;
    greyWhenDisabled = int16_t((flags & PANE_GREY_DISABLED) ? 1 : 0);
    menuList = MakeMenuList();
    ownPages = 0;
    displayClass = 1;
}

// Leaves the owner first, while the bars and controls still exist. The global pointers to this
// pane are cleared next, since later drawing or mouse handling would otherwise reach a dead
// object.
void O_Pane::Destroy() {
    if (owner) owner->RemovePane(this);
    if (DrawingPane == this) EndDraw();
    if (HoverPane == this) HoverPane = nullptr;
    if (controls) controls->Destroy();
    controls = nullptr;
    if (vBar) vBar->Destroy();
    if (hBar) hBar->Destroy();
    vBar = nullptr;
    hBar = nullptr;
    if (gdiObject) DeleteObject(gdiObject);
    gdiObject = 0;
    if (menuList) menuList->Destroy();
    menuList = nullptr;
    ReleasePaneCapture();
    O_Drawable::Destroy();
}

void O_Pane::Attach(O_Window* window) {
    owner = window;
    ResetDrawingState();
    Rect r;
    window->GetBounds(&r);
    // Layout may change these to ask for a starting scroll position; they are applied below, once
    // the bars have a window and a range.
    ScrollPair positions{0, 0};
    layoutKept = QueryLayout(&r, &positions, LAYOUT_ATTACH, 0);
    frame = frameCopy = r;
    // The order matters: ResetOrigin derives the visible area from the frame, and
    // ComputeScrollRange needs both that area and the content bounds.
    ResetOrigin();
    GetContentBounds(&contentBounds);
    ComputeScrollRange();

    // CreateWindow sends WM_CREATE before it returns. The window procedure takes the object from
    // PendingPane then, so that messages arriving during creation already find their pane and its
    // handle.
    SetPendingPane(this);
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (initFlags & PANE_VSCROLL) style |= WS_VSCROLL;
    if (initFlags & PANE_HSCROLL) style |= WS_HSCROLL;
    handle = CreateWindow(WINDOW_CLASS_PANE, "", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          window->Handle(), 0, AppInstance(), nullptr);
    SetPendingPane(nullptr);

    // Gives UpdateDepth, LayoutDone and the scroll hooks an open context to measure with. If the
    // window could not be made, no scope opens and EndDraw does nothing.
    BeginDraw();
    UpdateDepth();
    LayoutDone();
    if (vBar) {
        vBar->Attach(this);
        // The range must come before the position, because the platform limits a position to the
        // range in force. FALSE puts off the redraw of the bar.
        if (handle) SetScrollRange(handle, SB_VERT, vMinimum, vMaximum, FALSE);
        if (positions.v) SetVScrollPos(positions.v);
        vBar->Enable(1);
        VScrollChanged();
    }
    if (hBar) {
        hBar->Attach(this);
        if (handle) SetScrollRange(handle, SB_HORZ, hMinimum, hMaximum, FALSE);
        if (positions.h) SetHScrollPos(positions.h);
        hBar->Enable(1);
        HScrollChanged();
    }
    EndDraw();
    if (controls) controls->AttachAll(this);
    // Set last: until then the window procedure answers erase and position messages itself instead
    // of passing them on.
    attached = 1;
}

void O_Pane::Detach() {
    // Cleared first, so that the window procedure treats the window as not attached during the
    // whole teardown.
    attached = 0;
    ResetDrawingState();
    BeginDraw();
    if (vBar) vBar->Detach();
    if (hBar) hBar->Detach();
    EndDraw();
    if (controls) controls->DetachAll();
    if (handle) {
        // Drops any pending update region before the window goes.
        ValidateRect(handle, nullptr);
        // Sends WM_DESTROY while handle and owner are still set; the window procedure may need the
        // handle there to close an open drawing scope.
        DestroyWindow(handle);
    }
    handle = 0;
    owner = nullptr;
    // The bar may still show menus of this pane, so a rebuild is posted. It runs later from the
    // message loop, not inside this call.
    if (menuList && IsInMenuBar(menuList)) PostFrameEvent(CMD_REBUILD_MENUS);
}

void O_Pane::Relayout(int16_t shrunk) {
    if (!owner) return;
    ResetDrawingState();
    Rect r;
    owner->GetBounds(&r);
    // Layout gets the current positions and may change them. Comparing with this copy avoids
    // moving a bar whose position was left alone.
    ScrollPair before{HScrollPos(), VScrollPos()};
    ScrollPair positions = before;
    layoutKept = QueryLayout(&r, &positions, LAYOUT_RESIZE, shrunk);
    if (positions.h != before.h) SetHScrollPos(positions.h);
    if (positions.v != before.v) SetVScrollPos(positions.v);
    frame = frameCopy = r;
    ResetOrigin();
    ComputeScrollRange();
    // Run after the new range is known; it also pulls back positions that the new size has put out
    // of range.
    ResetScrollRange(0);
    if (handle) {
        MoveWindow(handle, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        InvalidateRect(handle, nullptr, FALSE);
    }
}

void O_Pane::OwnerResized() {
    if (!owner) return;
    // Read again before Relayout, which computes the scroll ranges from contentBounds and does not
    // refresh it.
    GetContentBounds(&contentBounds);
    Relayout(0);
    if (handle) InvalidateRect(handle, nullptr, FALSE);
}

void O_Pane::SetScrollStep(int16_t step) {
    scrollStep = step;
    OwnerResized();
}

int16_t O_Pane::QueryLayout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) {
    // Only the right and bottom edges are compared. A layout that turns 0,0,200,100 into
    // 10,10,200,100 still answers 1; one that moves the right edge to 180 answers 0.
    Rect before = *rect;
    Layout(rect, positions, mode, shrunk);
    return int16_t(rect->right == before.right && rect->bottom == before.bottom ? 1 : 0);
}

// Moves the frame to the pane's own coordinates: a frame of 10,20,210,120 gives a visible area of
// 0,0,200,100 and the centre 100,50.
void O_Pane::ResetOrigin() {
    int16_t w = int16_t(frame.right - frame.left), h = int16_t(frame.bottom - frame.top);
    visible = Rect{0, 0, w, h};
    centre = Point{int16_t(w / 2), int16_t(h / 2)};
}

void O_Pane::UpdateDepth() { drawingDepth = port ? port->DeviceDepth() : BlitDepth(); }

// ---- Scrolling ------------------------------------------------------------------------------

void O_Pane::ComputeScrollRange() {
    // The last position is the one that shows the content's far edge. Content from 0 to 500 in a
    // pane 200 wide gives the range 0 to 300; content 150 wide would give -50, so the minimum is
    // used and the range is empty.
    int32_t w = visible.right - visible.left, h = visible.bottom - visible.top;
    hMinimum = contentBounds.left;
    hMaximum = int16_t(std::max<int32_t>(contentBounds.left, contentBounds.right - w));
    vMinimum = contentBounds.top;
    vMaximum = int16_t(std::max<int32_t>(contentBounds.top, contentBounds.bottom - h));
}

// Takes 32 bits so that a position plus or minus a step can leave the 16-bit range before it is
// cut back.
static int16_t Clamped(int32_t value, int16_t lo, int16_t hi) {
    // The maximum first, then the minimum: an empty range ends at its minimum.
    if (value > hi) value = hi;
    if (value < lo) value = lo;
    return int16_t(value);
}

void O_Pane::ResetScrollRange(int16_t redraw) {
    if (vBar) {
        vBar->Enable(1);
        SetVScrollRange(vMinimum, vMaximum);
        // After the pane grows or the content shrinks, the old position may lie past the end: 300
        // with a new range of 0 to 120 becomes 120.
        SetVScrollPos(Clamped(VScrollPos(), vMinimum, vMaximum));
        VScrollChanged();
    }
    if (hBar) {
        hBar->Enable(1);
        SetHScrollRange(hMinimum, hMaximum);
        SetHScrollPos(Clamped(HScrollPos(), hMinimum, hMaximum));
        HScrollChanged();
    }
    UpdateDepth();
    LayoutDone();
    if (redraw) Update(enabled ? UPDATE_RANGE : UPDATE_RANGE_DISABLED);
}

// A positive distance moves the content down or right, so it lowers the position. Returns 0 after
// a move, else bit 1 for a blocked vertical and bit 2 for a blocked horizontal request. From
// position 30 with minimum 0, a dy of 50 moves to 0; the same call again returns 1.
int16_t O_Pane::ScrollBy(int16_t dx, int16_t dy) {
    ComputeScrollRange();
    ResetScrollRange(0);
    int16_t v = VScrollPos(), h = HScrollPos();
    int16_t newV = v, newH = h;
    if (dy && vBar) newV = Clamped(int32_t(v) - dy, vMinimum, vMaximum);
    if (dx && hBar) newH = Clamped(int32_t(h) - dx, hMinimum, hMaximum);
    // A request on an axis without a bar leaves the position unchanged and so counts as being at
    // the limit.
    int16_t limits = 0;
    if (dy && newV == v) limits |= 1;
    if (dx && newH == h) limits |= 2;
    // At a limit on either axis neither moves.
    if (limits) return limits;
    if (newV != v) SetVScrollPos(newV);
    if (newH != h) SetHScrollPos(newH);
    Update(UPDATE_SCROLL);
    return 0;
}

// Uses the ranges as last computed, unlike ScrollBy, so the content bounds must be up to date. The
// scope is closed before Update, which opens its own. A type of 0 means an ordinary scroll redraw.
void O_Pane::ScrollTo(int16_t h, int16_t v, int16_t type) {
    BeginDraw();
    SetHScrollPos(Clamped(h, hMinimum, hMaximum));
    SetVScrollPos(Clamped(v, vMinimum, vMaximum));
    EndDraw();
    Update(type ? type : UPDATE_SCROLL);
}

void O_Pane::HandleScroll(O_PaneScrollBar* bar, uint16_t code, int16_t position) {
    if (!bar) return;
    int32_t p = bar->Pos();
    int16_t lo, hi;
    bar->GetRange(&lo, &hi);
    switch (code) {
    case SB_LINEUP: p -= bar->LineStep(); break;
    case SB_LINEDOWN: p += bar->LineStep(); break;
    case SB_PAGEUP: p -= bar->PageStep(); break;
    case SB_PAGEDOWN: p += bar->PageStep(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: p = position; break;
    case SB_TOP: p = lo; break;
    case SB_BOTTOM: p = hi; break;
    // Other codes, such as the end-of-scroll notice, neither move the bar nor redraw.
    default: return;
    }
    // This only keeps the sum within 16 bits; the platform applies the bar's own range. From 32760
    // a page of 100 gives 32860, which is cut to 32767 instead of wrapping to a negative position.
    bar->SetPos(Clamped(p, -32768, 32767));
    // Dragging the thumb moves without redrawing; its release redraws.
    if (code != SB_THUMBTRACK) Update(UPDATE_SCROLL);
}

void O_Pane::SaveScrollPos() {
    savedHScroll = HScrollPos();
    savedVScroll = VScrollPos();
}

// Puts the bars back without redrawing; a caller that wants the content to follow must call
// Update.
void O_Pane::RestoreScrollPos() {
    SetHScrollPos(savedHScroll);
    SetVScrollPos(savedVScroll);
}

// ---- Drawing scopes and redraws ------------------------------------------------------------------

void O_Pane::BeginDraw() {
    // Scopes do not nest. A second BeginDraw on the same pane does nothing, and the first EndDraw
    // closes the scope for both, so code after an inner EndDraw has no context. While a port is
    // set, no window context is taken.
    if (port || DrawingPane == this) return;
    if (DrawingPane) DrawingPane->EndDraw();
    if (!handle) return;
    DrawingPane = this;
    // Paint sets the flag. paintBegun then records which kind of context was taken, so that
    // EndDraw pairs BeginPaint with EndPaint and an ordinary context with its release.
    if (painting) {
        dc = BeginPaint(handle, &paint);
        paintBegun = 1;
    } else {
        dc = GetDrawingDC(handle);
    }
    SelectDefaultObjects(this);
    SetDrawDC(dc);
    drawingOrigin = Point{0, 0};
}

void O_Pane::EndDraw() {
    // A pane that does not hold the scope must not close another pane's, so a surplus call is
    // ignored.
    if (DrawingPane != this) return;
    // Must come before the context is given back, while dc is still valid.
    RestoreDefaultObjects(this);
    if (paintBegun) {
        EndPaint(handle, &paint);
        paintBegun = 0;
    } else {
        ReleaseDrawingDC(handle, dc);
    }
    dc = 0;
    SetDrawDC(0);
    DrawingPane = nullptr;
}

void O_Pane::Update(int16_t type) {
    // A pane whose child window could not be made has no context to draw in.
    if (!owner || !owner->IsVisible() || !handle) return;
    BeginDraw();
    Draw(type, HScrollPos(), VScrollPos());
    // The checker pattern goes over the finished drawing, so this step has to follow Draw and stay
    // inside the scope. Fill and pen mode are then put back for whatever draws next.
    if (greyWhenDisabled && (type == 4 || type == 6 || type == 8)) {
        SetFillPattern(FILL_CHECKER);
        SetPenMode(2);
        PaintRect(visible);
        SetFillPattern(FILL_SOLID);
        SetPenMode(PEN_MODE_COPY);
    }
    EndDraw();
}

void O_Pane::Refresh() {
    if (!owner || !owner->Handle() || !owner->IsVisible()) return;
    UpdateDepth();
    LayoutDone();
    Update(enabled ? UPDATE_EXPOSE : UPDATE_EXPOSE_DISABLED);
}

void O_Pane::Paint() {
    RECT update{0, 0, 0, 0};
    // Asked before drawing, because BeginPaint clears the update region and the answer would then
    // be no. It decides which update type Draw receives.
    BOOL exposed = GetUpdateRect(handle, &update, FALSE);
    // Drawing can run code that closes the window and clears the member, so the check at the end
    // uses this copy.
    HWND self = handle;
    // While printing nothing is drawn on the screen.
    if (!port) {
        painting = 1;
        Update(exposed ? UPDATE_EXPOSE : UPDATE_PAINT);
        painting = 0;
    }
    // Whatever was skipped, the update region must go, or the paint message
    // comes back at once without end.
    if (IsWindow(self)) ValidateRect(self, nullptr);
}

// ---- The shared off-screen buffer -------------------------------------------------------------

void O_Pane::GetBounds(Rect* out) {
    if (!owner) {
        *out = visible;
        return;
    }
    // Asks Layout afresh from the owner's bounds. The positions are a scratch copy, so whatever
    // Layout writes there is dropped, and the stored frame stays as it is.
    Rect r;
    owner->GetBounds(&r);
    ScrollPair positions{HScrollPos(), VScrollPos()};
    Layout(&r, &positions, LAYOUT_QUERY, 0);
    *out = r;
}

// The context is the one of the open scope, and 0 outside BeginDraw and EndDraw.
HDC O_Pane::GetDC(Rect* out) {
    GetBounds(out);
    return dc;
}

// Nothing to give back here: the context belongs to the drawing scope, and EndDraw releases it.
void O_Pane::ReleaseDC(HDC) {}

int16_t O_Pane::BeginDrawing() {
    if (port) return 0;
    Rect b;
    GetBounds(&b);
    // One buffer serves the panes in turn. It is made on first use and afterwards resized when the
    // width or height differs; a different position alone does not matter.
    if (!SharedOffscreen) {
        O_Offscreen* buffer = new O_Offscreen;
        if (buffer && buffer->Init(b, -1, nullptr) == 0) SharedOffscreen = buffer;
        else if (buffer) buffer->Delete();
    } else {
        Rect have;
        SharedOffscreen->GetBounds(&have);
        if (have.right - have.left != b.right - b.left || have.bottom - have.top != b.bottom - b.top)
            SharedOffscreen->Resize(b, 0);
    }
    // A failed buffer also answers 0, so the return value does not tell the caller whether drawing
    // was redirected.
    if (!SharedOffscreen) return 0;
    // Marks whose picture the buffer holds. FlushOffscreen compares this mark and copies nothing
    // once another pane has taken the buffer.
    SharedOffscreen->SetUserData(intptr_t(this));
    SharedOffscreen->BeginDrawing();
    RenderTarget = SharedOffscreen;
    SharedOffscreen->SetClipRect(visible);
    return 0;
}

void O_Pane::EndDrawing() {
    if (port) return;
    SetDrawingRedirect(0);
    // The count guards against closing a buffer that was never opened, for instance after
    // BeginDrawing could not make one.
    if (SharedOffscreen && SharedOffscreen->NestingCount() > 0) SharedOffscreen->EndDrawing();
    RenderTarget = nullptr;
}

void O_Pane::FlushOffscreen(const Rect& rect) {
    if (port || !SharedOffscreen || SharedOffscreen->GetUserData() != intptr_t(this)) return;
    // Buffer and pane share the same coordinates, so one rectangle serves as source and
    // destination.
    CopyBits(SharedOffscreen, this, rect, rect);
}

// ---- Drawing into another port -----------------------------------------------------------------

void O_Pane::DrawForPort(O_Drawable* target) {
    int16_t kind = target->GetKind();
    // Printers and pictures have their own update types; for other targets the kind value itself
    // is passed to Draw as the type.
    int16_t type = kind == KIND_PRINTER ? UPDATE_PRINT : kind == KIND_PICTURE ? UPDATE_FRAME_WRITER : kind;
    Draw(type, HScrollPos(), VScrollPos());
}

int16_t O_Pane::DrawToPort(O_Drawable* target) {
    // The scope of whichever pane draws now is closed first, so its context
    // is given back and this pane's scopes work again afterwards.
    if (DrawingPane) DrawingPane->EndDraw();
    DrawingPane = this;
    // On refusal nothing has been changed yet except DrawingPane, so clearing it is enough. The
    // code goes back without an error message, unlike a failure of Deactivate below.
    if (int16_t refused = target->Activate()) {
        DrawingPane = nullptr;
        return refused;
    }
    // From here on BeginDraw returns at once and Paint skips its drawing, so output stays with the
    // port.
    port = target;
    // The page stands in for the visible area while drawing, and LayoutDone or Draw may recompute
    // the other values from it. They are saved together so the screen layout returns exactly.
    Rect savedFrame = frame, savedCopy = frameCopy, savedVisible = visible, savedContent = contentBounds;
    int16_t ranges[4] = {hMinimum, vMinimum, hMaximum, vMaximum};
    ScrollPair positions{HScrollPos(), VScrollPos()};
    Point savedOrigin = drawingOrigin, savedCentre = centre;
    int16_t savedDepth = drawingDepth;

    // The port knows its page only once activated.
    Rect page;
    target->GetBounds(&page);
    visible = page;
    drawingDepth = target->DeviceDepth();
    // The sum is formed in 32 bits: edges of 20000 and 30000 add up to 50000, past the 16-bit
    // limit, while the centre of 25000 fits.
    centre = Point{int16_t((int32_t(page.left) + page.right) / 2), int16_t((int32_t(page.top) + page.bottom) / 2)};
    LayoutDone();
    DrawForPort(target);
    int16_t result = target->Deactivate();

    frame = savedFrame;
    frameCopy = savedCopy;
    visible = savedVisible;
    contentBounds = savedContent;
    hMinimum = ranges[0];
    vMinimum = ranges[1];
    hMaximum = ranges[2];
    vMaximum = ranges[3];
    SetHScrollPos(positions.h);
    SetVScrollPos(positions.v);
    drawingOrigin = savedOrigin;
    centre = savedCentre;
    drawingDepth = savedDepth;
    // The second call lets a subclass derive its values again from the restored screen layout
    // instead of the page.
    LayoutDone();
    // Both must be cleared before BeginDraw, which would otherwise take the scope as redirected or
    // already open and return. Opening and closing one window scope then leaves the drawing
    // context reset.
    port = nullptr;
    DrawingPane = nullptr;
    BeginDraw();
    EndDraw();
    // Shown last, when the pane is back in its screen state, because an error box can cause
    // repaints.
    if (result) ShowErrorNumber(result);
    DrawingPane = nullptr;
    return result;
}

// ---- Base behaviour of the slots ------------------------------------------------------------------

int16_t O_Pane::WantsTracking() { return 0; }

void O_Pane::ActivatePane() { SetEnabled(1); }

// A click on an inactive window's pane first activates the window.
void O_Pane::DeactivatePane() { SetEnabled(0); }

// The stored value also selects the update types used by Refresh and ResetScrollRange. Disabling
// the window itself stops the platform from sending it mouse and keyboard input.
void O_Pane::SetEnabled(int16_t on) {
    enabled = on;
    UpdateDepth();
    BeginDraw();
    if (controls) controls->EnableAll(on);
    EndDraw();
    if (vBar) vBar->Enable(on);
    if (hBar) hBar->Enable(on);
    if (handle) EnableWindow(handle, on ? TRUE : FALSE);
}

// The base ignores type and scroll position and draws just the controls, so an override that has
// controls should call it or draw them itself.
void O_Pane::Draw(int16_t, int16_t, int16_t) {
    if (controls) controls->DrawAll();
}

void O_Pane::Layout(Rect*, ScrollPair*, int16_t, int16_t) {}
void O_Pane::LayoutDone() {}
void O_Pane::MouseDown(Point, int32_t) {}
void O_Pane::MouseUp(Point, int32_t) {}
int16_t O_Pane::KeyDown(uint16_t, int32_t) { return 0; }
int32_t O_Pane::HandleEvent(int32_t, int32_t) { return 0; }

void O_Pane::MouseMove(Point point, int32_t flags, int16_t inside) {
    // Hover feedback for controls is given only while the pointer is inside the pane.
    if (inside && controls) controls->HitHover(point, flags);
}

void O_Pane::GetContentBounds(Rect* out) { *out = contentBounds; }
int16_t O_Pane::VScrollChanged() { return int16_t((frame.bottom - frame.top) / 2); }
int16_t O_Pane::HScrollChanged() { return int16_t((frame.bottom - frame.top) / 2); }
int16_t O_Pane::AcceptsDrop(O_Pane*) { return 0; }
void O_Pane::Drop(Point, O_Pane*) {}

void O_Pane::DrawDragFeedback(Point p) {
    // A square of 50 units around the point, crossed by both diagonals: the point 100,80 gives
    // 75,55,125,105.
    Rect square{int16_t(p.x - 25), int16_t(p.y - 25), int16_t(p.x + 25), int16_t(p.y + 25)};
    FrameRect(square);
    MoveTo(square.left, square.top);
    LineTo(square.right, square.bottom);
    MoveTo(square.right, square.top);
    LineTo(square.left, square.bottom);
}

void O_Pane::UpdateHint(Point, int32_t) {}

// ---- Controls ----------------------------------------------------------------------------------------

void O_Pane::AddControl(O_Control* control) {
    if (controls) controls->Add(control);
}

void O_Pane::RemoveControl(O_Control* control) {
    if (controls) controls->Remove(control);
}

void O_Pane::ControlCommand(HWND child, uint16_t code) {
    if (controls) controls->HandleCommand(child, code);
}

void O_Pane::SelectEditText(O_EditField* field) {
    if (field) field->SelectText(0, -1);
}

O_Control* O_Pane::FindControlByStyle(uint32_t mask) { return controls ? controls->FindByStyle(mask) : nullptr; }

// ---- Window procedure ----------------------------------------------------------------------------------

LRESULT PANEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    O_Pane* p = PaneOf(hwnd);
    if (message == WM_CREATE) {
        // Ties the window to its object; later messages find it through PaneOf. The handle is
        // stored here as well, because CreateWindow has not yet returned it to Attach.
        SetWindowLong(hwnd, 0, LPARAM(PendingPane));
        if (PendingPane) PendingPane->handle = hwnd;
        ReleasePaneCapture();
        return 0;
    }
    // Messages sent before WM_CREATE find no object yet and take the default handling.
    if (!p) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        ReleasePaneCapture();
        if (HoverPane == p) HoverPane = nullptr;
        // The context has to be released while the window still exists, and DrawingPane must not
        // keep pointing here.
        if (DrawingPane == p) p->EndDraw();
        return 0;
    case WM_PAINT: p->Paint(); return 0;
    case WM_COMMAND: {
        uint16_t code = HIWORD(lParam);
        if (code != 0 && code != 0x200 && code != 9) return 0;  // BN_CLICKED, EN_KILLFOCUS, CBN_SELENDOK
        // Read before the command runs, because the command may detach this pane and clear its
        // owner.
        HWND ownerWindow = p->owner ? p->owner->Handle() : 0;
        p->ControlCommand(HWND(LOWORD(lParam)), code);
        // Posted, not sent, so the owner handles it after this message is finished.
        if (ownerWindow) PostMessage(ownerWindow, WM_WINDOID_RELEASE_FOCUS, 0, 0);
        return 0;
    }
    case WM_VSCROLL: p->HandleScroll(p->vBar, uint16_t(wParam), int16_t(LOWORD(lParam))); return 0;
    case WM_HSCROLL: p->HandleScroll(p->hBar, uint16_t(wParam), int16_t(LOWORD(lParam))); return 0;
    case WM_KEYDOWN: p->KeyDown(uint16_t(wParam & 0xFF), GetModifierBits()); return 0;
    case WM_WINDOWPOSCHANGING:
        if (p->attached) break;
        // Until the pane is attached, a request to hide its window is removed.
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_HIDEWINDOW;
        return 0;
    case WM_ERASEBKGND:
        if (p->attached) break;
        // Zero tells the platform the background was not erased; before Attach has finished, the
        // default erase is skipped.
        return 0;
    case WM_NCHITTEST:
    case WM_MOUSEMOVE:
    case WM_PANE_TRACK:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return p->HandleMouseMessage(message, wParam, lParam);
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
