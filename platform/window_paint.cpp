// Update regions, WM_PAINT synthesis, window DCs with their visible regions,
// scrolling window contents.
#include "platform/window_internal.h"

#include "platform/gdi_internal.h"
#include "platform/region_object.h"

#include <algorithm>

namespace user {

namespace {

// Collects what has to be repainted in a per-window update region, held in screen coordinates, and
// turns it into WM_NCPAINT, WM_ERASEBKGND and WM_PAINT. The public calls shift client coordinates
// to the screen and hand them to InvalidateScreen, which adds them to w->update. FindPaintWindow
// and UpdateTree find the windows with work waiting; BeginPaint takes the region over, clears it
// and gives out a DC clipped to it. DCs made here get their clipping from VisibleRegion. A handler
// called through Send may destroy its window, so code that needs the window afterwards looks it up
// again by handle.
Region RectRegion(const RECT& r) {
    Region g;
    g.SetRect(r.left, r.top, r.right, r.bottom);
    return g;
}

// Top-level windows count as clipping their siblings even without the style bit.
bool ClipsSiblings(const Wnd* w) { return IsTopLevel(w) || (w->style & WS_CLIPSIBLINGS); }

void Subtract(Region& r, const RECT& cut) {
    Region c = RectRegion(cut);
    r.Combine(r, c, RgnOp::Diff);
}

RECT BoxRect(const RgnBox& b) {
    return RECT{int16_t(b.left), int16_t(b.top), int16_t(b.right), int16_t(b.bottom)};
}

// Only damage inside the client area calls for WM_PAINT. A region that touches just the frame
// gives false here and is left to PaintFrameOnly. internalPaint asks for WM_PAINT with no region
// at all.
bool NeedsPaint(const Wnd* w) {
    if (w->internalPaint) return true;
    if (w->update.IsEmpty()) return false;
    return w->update.IntersectsRect(w->client.left, w->client.top, w->client.right, w->client.bottom);
}

// Goes depth first and tests a window before its children, so a parent paints before what lies on
// it. Once the filter window is met, inFilter stays true for its whole subtree; a filter of 0
// matches from the start. A hidden window ends the search below it.
Wnd* FindPaintIn(Wnd* w, HWND filter, bool inFilter) {
    if (!(w->style & WS_VISIBLE)) return nullptr;
    bool in = inFilter || w->handle == filter || filter == 0;
    if (in && (NeedsPaint(w) || w->ncPaint)) return w;
    for (HWND c : w->children)
        if (Wnd* cw = Find(c))
            if (Wnd* r = FindPaintIn(cw, filter, in)) return r;
    return nullptr;
}

}  // namespace

// Gives the part of w that shows on the screen, in screen coordinates. It starts from the full
// rectangle, cuts it to the client area of one ancestor after another, takes away the siblings in
// front at those levels, and last the children if asked. With w or an ancestor hidden, the result
// is empty.
void VisibleRegion(const Wnd* w, bool wholeWindow, bool clipChildren, Region* out) {
    out->SetEmpty();
    if (!IsVisibleChain(w)) return;
    *out = RectRegion(wholeWindow ? w->rect : w->client);
    const Wnd* a = w;
    while (const Wnd* p = Find(a->parent)) {
        Region pc = RectRegion(p->client);
        out->Combine(*out, pc, RgnOp::And);
        if (ClipsSiblings(a)) {
            for (HWND s : p->children) {
                // The children list runs from front to back, so only the windows before this one
                // can cover it.
                if (s == a->handle) break;
                const Wnd* sw = Find(s);
                if (sw && (sw->style & WS_VISIBLE)) Subtract(*out, sw->rect);
            }
        }
        // Going on from the parent also removes windows that cover the parent, and w with it.
        a = p;
    }
    if (clipChildren) {
        // A child shows only inside the client area, so one that reaches past
        // it never hides this window's frame or scroll bars.
        for (HWND c : w->children) {
            const Wnd* cw = Find(c);
            if (!cw || !(cw->style & WS_VISIBLE)) continue;
            RECT shown;
            // With a client area from 0 to 100, a child from 90 to 150 takes away only 90 to 100.
            if (IntersectRect(&shown, &cw->rect, &w->client)) Subtract(*out, shown);
        }
    }
}

// Makes a DC that draws straight into the screen bitmap, with its origin at the window's or the
// client area's corner. extraClip is in screen coordinates. The DC has to be released, because it
// owns the region handle made for it here.
HDC MakeDc(Wnd* w, bool wholeWindow, const Region* extraClip) {
    Region vis;
    VisibleRegion(w, wholeWindow, (w->style & WS_CLIPCHILDREN) != 0, &vis);
    if (extraClip) vis.Combine(vis, *extraClip, RgnOp::And);
    HDC hdc = gdi::NewDc(gdi::DcKind::Window, gdi::ScreenBitmap());
    gdi::DcObj* dc = gdi::GetDcObj(hdc);
    if (!dc) return 0;
    dc->window = w->handle;
    const RECT& o = wholeWindow ? w->rect : w->client;
    dc->dcOrg = POINT{o.left, o.top};
    dc->visRgn = gdi::NewRegionHandle(&vis);
    dc->visRect = vis.IsEmpty() ? RECT{0, 0, 0, 0} : BoxRect(vis.Box());
    gdi::UpdateClipBox(dc);
    ScreenTouched();
    return hdc;
}

// The region is in screen coordinates and is cut to the window, so callers may pass more than
// fits. A hidden window gathers nothing, nor do its children. The erase mark is only ever set
// here, so a later call without erase does not cancel an earlier one.
void InvalidateScreen(Wnd* w, const Region& region, bool erase, bool children, bool frame) {
    if (!(w->style & WS_VISIBLE)) return;
    Region part = RectRegion(frame ? w->rect : w->client);
    part.Combine(part, region, RgnOp::And);
    if (!part.IsEmpty()) {
        w->update.Combine(w->update, part, RgnOp::Or);
        if (erase) w->erase = true;
        RgnBox b = part.Box();
        const RECT& c = w->client;
        // The part is already cut to the window, so what lies outside the client area is frame.
        // With the window starting at 10 and its client at 14, a part starting at 12 asks for
        // WM_NCPAINT.
        if (frame && (b.left < c.left || b.top < c.top || b.right > c.right || b.bottom > c.bottom))
            w->ncPaint = true;
    }
    if (!children) return;
    // Children are tried even if this window's own part is empty. They get frame as true, since a
    // child's frame lies in its parent's client area.
    for (HWND c : w->children)
        if (Wnd* cw = Find(c)) InvalidateScreen(cw, region, erase, true, true);
}

void InvalidateWindowTree(Wnd* w, bool erase) {
    InvalidateScreen(w, RectRegion(w->rect), erase, true, true);
}

namespace {
// Unlike InvalidateScreen called for one window, this reaches children whether or not the parent
// clips them, and skips subtrees the region misses. It walks the children itself and so passes
// false for them; otherwise they would be visited twice.
void ExposeTree(Wnd* w, const Region& r) {
    if (!(w->style & WS_VISIBLE)) return;
    if (!r.IntersectsRect(w->rect.left, w->rect.top, w->rect.right, w->rect.bottom)) return;
    InvalidateScreen(w, r, true, false, true);
    for (HWND c : w->children)
        if (Wnd* cw = Find(c)) ExposeTree(cw, r);
}
}  // namespace

void ExposeScreenRect(const RECT& rect) { ExposeTree(Desktop(), RectRegion(rect)); }
void ExposeScreenRegion(const Region& region) {
    if (!region.IsEmpty()) ExposeTree(Desktop(), region);
}

// The desktop comes last, after the windows on it. A filter naming the desktop finds the desktop
// alone, because its handle matches none of its children.
Wnd* FindPaintWindow(HWND filter) {
    Wnd* d = Desktop();
    for (HWND c : d->children)
        if (Wnd* cw = Find(c))
            if (Wnd* r = FindPaintIn(cw, filter, false)) return r;
    if ((filter == 0 || filter == d->handle) && (NeedsPaint(d) || d->ncPaint)) return d;
    return nullptr;
}

// Paints only the frame of a window whose update region lies outside its
// client area, without a WM_PAINT.
bool PaintFrameOnly(Wnd* w) {
    // A window that still needs WM_PAINT is refused, because BeginPaint paints the frame as well.
    if (NeedsPaint(w)) return false;
    HWND h = w->handle;
    bool nc = w->ncPaint;
    // The marks are cleared before the message goes out, so what the handler invalidates stays for
    // the next round.
    w->ncPaint = false;
    w->update.SetEmpty();
    if (nc) Send(w, WM_NCPAINT, 1, 0);
    (void)h;
    return true;
}

}  // namespace user

namespace user {
namespace {
// GetDC and ReleaseDC of windows come here from the GDI half.
HDC GetWindowDcProvider(HWND window) {
    Wnd* w = Find(window);
    return w ? MakeDc(w, false, nullptr) : 0;
}
int ReleaseWindowDcProvider(HWND, HDC hdc) {
    gdi::DcObj* dc = gdi::GetDcObj(hdc);
    // Returns 0 for an unknown handle or a DC of another kind, and frees nothing.
    if (!dc || dc->kind != gdi::DcKind::Window) return 0;
    // The DC owns the visible region it was given.
    if (dc->visRgn) gdi::FreeObject(dc->visRgn);
    dc->visRgn = 0;
    gdi::FreeObject(hdc);
    ScreenTouched();
    return 1;
}
}  // namespace

void InstallDcProviders() {
    // Starting from the current providers replaces just these two entries and leaves the others as
    // they were.
    gdi::DcProviders p = gdi::CurrentDcProviders();
    p.getWindowDc = GetWindowDcProvider;
    p.releaseWindowDc = ReleaseWindowDcProvider;
    gdi::SetDcProviders(p);
}
}  // namespace user

using namespace user;

HDC GetWindowDC(HWND window) {
    Wnd* w = window ? Find(window) : Desktop();
    return w ? MakeDc(w, true, nullptr) : 0;
}

// Frame first, then the background, then the DC goes to the program. The damage is moved into a
// local region and cleared before WM_ERASEBKGND is sent, so anything invalidated from then on
// waits for another WM_PAINT. HideCaret here is paired with ShowCaret in EndPaint.
HDC BeginPaint(HWND window, PAINTSTRUCT* ps) {
    Wnd* w = Find(window);
    if (!w || !ps) return 0;
    *ps = PAINTSTRUCT{};
    HideCaret(window);
    if (w->ncPaint) {
        w->ncPaint = false;
        Send(w, WM_NCPAINT, 1, 0);
        // The frame handler may have destroyed the window; the caller then gets no DC.
        if (!(w = Find(window))) return 0;
    }
    Region region = RectRegion(w->client);
    region.Combine(region, w->update, RgnOp::And);
    w->update.SetEmpty();
    w->internalPaint = false;
    bool erase = w->erase;
    w->erase = false;
    w->inPaint = true;
    HDC dc = MakeDc(w, false, &region);
    ps->hdc = dc;
    if (!region.IsEmpty()) {
        RECT b = BoxRect(region.Box());
        // From screen to client: with the client area at (100, 50), a box starting at (110, 60)
        // becomes (10, 10). An empty region leaves rcPaint all zero.
        OffsetRect(&b, -w->client.left, -w->client.top);
        ps->rcPaint = b;
    }
    if (erase) {
        LRESULT done = Send(w, WM_ERASEBKGND, WPARAM(dc), 0);
        // fErase tells the program that the background is still its job, as the handler returned
        // 0.
        ps->fErase = done ? FALSE : TRUE;
    }
    return dc;
}

void EndPaint(HWND window, const PAINTSTRUCT* ps) {
    if (ps && ps->hdc) ReleaseDC(window, ps->hdc);
    // This is done even when ps is null or holds no DC.
    if (Wnd* w = Find(window)) w->inPaint = false;
    ShowCaret(window);
}

namespace {

// No rectangle means the whole client area. The result may reach past the client area, since
// InvalidateScreen does the cutting.
Region ClientRegion(Wnd* w, const RECT* rect) {
    if (!rect) return RectRegion(w->client);
    RECT r = *rect;
    OffsetRect(&r, w->client.left, w->client.top);
    return RectRegion(r);
}

// Works on a copy, so the caller's region is not shifted. A handle that names no region stands for
// the whole client area.
Region ClientRegionOf(Wnd* w, HRGN region) {
    Region r;
    if (const Region* g = gdi::GetRegion(region)) {
        r = *g;
        r.Offset(w->client.left, w->client.top);
    } else {
        r = RectRegion(w->client);
    }
    return r;
}

// A parent that does not clip its children paints over them: they share its
// invalidation, so they paint again after it.
bool ChildrenFollow(const Wnd* w) { return (w->style & WS_CLIPCHILDREN) == 0; }

// Takes the area out of the update region but leaves the erase and ncPaint marks alone.
void ValidateIn(Wnd* w, const Region& r, bool children) {
    w->update.Combine(w->update, r, RgnOp::Diff);
    if (!children) return;
    for (HWND c : w->children)
        if (Wnd* cw = Find(c)) ValidateIn(cw, r, true);
}

// Sends what is due at once, the parent before its children. It takes a handle and looks it up
// again after the paint message, since the handler may have destroyed the window.
void UpdateTree(HWND h, bool children) {
    Wnd* w = Find(h);
    if (!w || !IsVisibleChain(w)) return;
    if (NeedsPaint(w)) Send(w, WM_PAINT, 0, 0);
    else if (w->ncPaint) PaintFrameOnly(w);
    if (!children || !(w = Find(h))) return;
    // A paint handler may create or destroy children, so the loop runs over a copy of the list.
    for (HWND c : std::vector<HWND>(w->children)) UpdateTree(c, true);
}

}  // namespace

void InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    Wnd* w = window ? Find(window) : Desktop();
    if (!w) return;
    // Without a window the rectangle and the erase choice are ignored, and the whole screen is
    // exposed with erasing.
    if (!window) {
        // The whole screen: every window.
        ExposeScreenRect(w->rect);
        return;
    }
    InvalidateScreen(w, ClientRegion(w, rect), erase != 0, ChildrenFollow(w), false);
}

void InvalidateRgn(HWND window, HRGN region, BOOL erase) {
    Wnd* w = Find(window);
    if (!w) return;
    InvalidateScreen(w, ClientRegionOf(w, region), erase != 0, ChildrenFollow(w), false);
}

void ValidateRect(HWND window, const RECT* rect) {
    Wnd* w = Find(window);
    if (!w) return;
    ValidateIn(w, ClientRegion(w, rect), false);
    // Only validating the whole client area also withdraws a WM_PAINT asked for without a region.
    if (!rect) w->internalPaint = false;
}

void ValidateRgn(HWND window, HRGN region) {
    Wnd* w = Find(window);
    if (!w) return;
    ValidateIn(w, ClientRegionOf(w, region), false);
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
    Wnd* w = Find(window);
    if (!w) return FALSE;
    Region r = RectRegion(w->client);
    r.Combine(r, w->update, RgnOp::And);
    if (rect) {
        *rect = RECT{0, 0, 0, 0};
        if (!r.IsEmpty()) {
            *rect = BoxRect(r.Box());
            OffsetRect(rect, -w->client.left, -w->client.top);
        }
    }
    // Erasing early uses up the mark, so BeginPaint does not erase again, but the update region
    // stays and WM_PAINT is still due.
    if (erase && w->erase && !r.IsEmpty()) {
        w->erase = false;
        HDC dc = MakeDc(w, false, &r);
        Send(w, WM_ERASEBKGND, WPARAM(dc), 0);
        ReleaseDC(window, dc);
    }
    return r.IsEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
    Wnd* w = Find(window);
    Region* out = gdi::GetRegion(region);
    if (!w || !out) return ERROR;
    Region r = RectRegion(w->client);
    r.Combine(r, w->update, RgnOp::And);
    r.Offset(-w->client.left, -w->client.top);
    *out = r;
    RECT dummy;
    // The caller's region is already filled here, so it does not depend on what the erase handler
    // does.
    if (erase) GetUpdateRect(window, &dummy, TRUE);
    return r.Kind();
}

void UpdateWindow(HWND window) { UpdateTree(window, true); }

// The flags are handled in a fixed order: invalidate, then validate, then update now. If flags for
// setting and clearing the same mark come together, clearing wins. A region handle takes
// precedence over the rectangle.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
    Wnd* w = window ? Find(window) : Desktop();
    if (!w) return FALSE;
    Region r = region ? ClientRegionOf(w, region) : ClientRegion(w, rect);
    // With RDW_FRAME and no area given, the frame has to be part of the region, so the window
    // rectangle replaces the client area.
    if ((flags & RDW_FRAME) && !rect && !region) r = RectRegion(w->rect);
    // RDW_ALLCHILDREN outweighs RDW_NOCHILDREN; with neither, WS_CLIPCHILDREN decides.
    bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && ChildrenFollow(w));
    if (flags & RDW_INVALIDATE) {
        InvalidateScreen(w, r, (flags & RDW_ERASE) != 0, children, (flags & RDW_FRAME) != 0);
        // The frame is repainted even if the given area never touches it.
        if (flags & RDW_FRAME) w->ncPaint = true;
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_VALIDATE) {
        ValidateIn(w, r, children);
        if (flags & RDW_NOFRAME) w->ncPaint = false;
    }
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_UPDATENOW) UpdateTree(w->handle, !(flags & RDW_NOCHILDREN));
    else if ((flags & RDW_ERASENOW) && w->erase) {
        RECT dummy;
        GetUpdateRect(w->handle, &dummy, TRUE);
    }
    return TRUE;
}

// Moves the pixels that can be reused, moves the waiting damage with them and invalidates the
// rest. With a fully visible client area 100 high and dy = -10, the source lands on -10 to 90, so
// 0 to 90 is valid after the copy and 90 to 100 is exposed. The clip rectangle narrows the
// scrolled area itself.
void ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip) {
    Wnd* w = Find(window);
    if (!w || (!dx && !dy)) return;
    RECT area = scroll ? *scroll : RECT{0, 0, int16_t(w->client.right - w->client.left),
                                        int16_t(w->client.bottom - w->client.top)};
    if (clip) IntersectRect(&area, &area, clip);
    RECT scr = area;
    OffsetRect(&scr, w->client.left, w->client.top);
    Region vis;
    VisibleRegion(w, false, (w->style & WS_CLIPCHILDREN) != 0, &vis);
    Region target = RectRegion(scr);
    target.Combine(target, vis, RgnOp::And);
    // Pixels can move only from where they were visible.
    Region source = vis;
    source.Combine(source, RectRegion(scr), RgnOp::And);
    source.Offset(dx, dy);
    Region valid = target;
    valid.Combine(valid, source, RgnOp::And);
    if (!valid.IsEmpty()) {
        // Clipping the DC to the valid part keeps the copy from bringing in pixels that belong to
        // a covering window.
        HDC dc = MakeDc(w, false, &valid);
        BitBlt(dc, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top, dc,
               area.left, area.top, SRCCOPY);
        ReleaseDC(window, dc);
    }
    // What was waiting to be painted moves with the pixels.
    Region moving = w->update;
    // Damage at 20 to 30 scrolled by -10 waits at 10 to 20 afterwards; what moves out of the area
    // is dropped. Without this, unpainted pixels would count as painted in their new place.
    moving.Combine(moving, RectRegion(scr), RgnOp::And);
    w->update.Combine(w->update, RectRegion(scr), RgnOp::Diff);
    moving.Offset(dx, dy);
    moving.Combine(moving, RectRegion(scr), RgnOp::And);
    w->update.Combine(w->update, moving, RgnOp::Or);
    Region exposed = RectRegion(scr);
    exposed.Combine(exposed, valid, RgnOp::Diff);
    InvalidateScreen(w, exposed, true, false, false);
    // Children move along only when the whole client area scrolls. The list is copied because
    // SetWindowPos sends messages that can change it.
    if (!scroll) {
        for (HWND c : std::vector<HWND>(w->children)) {
            Wnd* cw = Find(c);
            if (!cw) continue;
            RECT r = cw->rect;
            // From the screen to the parent's client coordinates, which SetWindowPos expects, with
            // the scroll distance added.
            OffsetRect(&r, -w->client.left + dx, -w->client.top + dy);
            SetWindowPos(c, 0, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- Rectangles -------------------------------------------------------------------------

void SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (r) *r = RECT{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}
void SetRectEmpty(RECT* r) {
    if (r) *r = RECT{0, 0, 0, 0};
}
void CopyRect(RECT* dst, const RECT* src) {
    if (dst && src) *dst = *src;
}
// A null or inverted rectangle counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL PtInRect(const RECT* r, POINT p) {
    // The right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, so
    // rectangles that touch share no point.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
void OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return;
    r->left = int16_t(r->left + dx);
    r->right = int16_t(r->right + dx);
    r->top = int16_t(r->top + dy);
    r->bottom = int16_t(r->bottom + dy);
}
// Negative amounts shrink the rectangle, as BoxProc does with -1 for its focus ring.
void InflateRect(RECT* r, int dx, int dy) {
    if (!r) return;
    r->left = int16_t(r->left - dx);
    r->right = int16_t(r->right + dx);
    r->top = int16_t(r->top - dy);
    r->bottom = int16_t(r->bottom + dy);
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // Built in a local first, so dst may be one of the inputs, as in ScrollWindow.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty rectangle adds nothing. Taking it by its coordinates would stretch the union to
    // wherever it lies, such as the origin.
    if (IsRectEmpty(a)) *dst = *b;
    else if (IsRectEmpty(b)) *dst = *a;
    else
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(dst);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
