// Non-client areas: fixed metrics and system colours, the frame, caption,
// system menu and minimise/maximise boxes, hit testing, and moving and
// sizing by mouse.
#include "platform/window_internal.h"

#include "platform/gdi_internal.h"

#include <algorithm>
#include <cstring>

namespace user {

namespace {

// The colour is fixed in the table below; the brush stays 0 until GetSysColorBrush first needs it.
struct SysColour {
    COLORREF rgb;
    HBRUSH brush;
};

// The COLOR_ constants index this table directly, so the entries must stay in their numeric order,
// and COLOR_BTNHIGHLIGHT must remain the last one for the range checks in GetSysColor and
// GetSysColorBrush to hold.
SysColour g_colours[COLOR_BTNHIGHLIGHT + 1] = {
    {RGB(192, 192, 192), 0},  // scroll bar
    {RGB(0, 128, 128), 0},    // desktop
    {RGB(0, 0, 128), 0},      // active caption
    {RGB(255, 255, 255), 0},  // inactive caption
    {RGB(255, 255, 255), 0},  // menu
    {RGB(255, 255, 255), 0},  // window
    {RGB(0, 0, 0), 0},        // window frame
    {RGB(0, 0, 0), 0},        // menu text
    {RGB(0, 0, 0), 0},        // window text
    {RGB(255, 255, 255), 0},  // caption text
    {RGB(192, 192, 192), 0},  // active border
    {RGB(192, 192, 192), 0},  // inactive border
    {RGB(192, 192, 192), 0},  // MDI workspace
    {RGB(0, 0, 128), 0},      // highlight
    {RGB(255, 255, 255), 0},  // highlight text
    {RGB(192, 192, 192), 0},  // button face
    {RGB(128, 128, 128), 0},  // button shadow
    {RGB(128, 128, 128), 0},  // grey text
    {RGB(0, 0, 0), 0},        // button text
    {RGB(0, 0, 0), 0},        // inactive caption text
    {RGB(255, 255, 255), 0},  // button highlight
};

// Width of the frame on each side, with the first matching style winning. WS_CAPTION is WS_BORDER
// and WS_DLGFRAME together, so a plain captioned window fails the dialog test and gets 1 pixel,
// while WS_DLGFRAME alone gets 4. Painting, hit testing and the client rectangle all take their
// inset from here and so agree.
int FrameSize(DWORD style, DWORD exStyle) {
    if (style & WS_THICKFRAME) return Metric(SM_CXFRAME);
    if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_BORDER)))
        return Metric(SM_CXDLGFRAME);
    if (style & WS_BORDER) return Metric(SM_CXBORDER);
    return 0;
}

// Both bits of WS_CAPTION must be set; a test for non-zero would also give a caption to a window
// that has only WS_BORDER.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

HBRUSH Brush(int index) { return GetSysColorBrush(index); }

// Takes ints so that callers can do their arithmetic freely; the values are narrowed to the 16-bit
// fields of RECT here. The right and bottom edges are not painted.
void Fill(HDC dc, int l, int t, int r, int b, int colour) {
    RECT rc{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
    FillRect(dc, &rc, Brush(colour));
}

// A caption box (system menu, minimise, maximise/restore) at the window-DC
// rectangle r.
// The horizontal scroll bar's arrows, beside the caption buttons' kinds.
constexpr int BOX_ARROW_LEFT = -1;
// The arrow kinds are negative so that they cannot clash with the HT codes that select the other
// glyphs. Vertical arrows need no kinds of their own: the scroll bars borrow the maximise and
// minimise triangles.
constexpr int BOX_ARROW_RIGHT = -2;

// Paints the face, then a glyph placed around the centre (cx, cy), then the black outline last so
// that the glyph cannot overwrite it.
void DrawBox(HDC dc, RECT r, int kind) {
    Fill(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    auto line = [&](int x0, int x1, int y) {
        RECT l{int16_t(x0), int16_t(y), int16_t(x1), int16_t(y + 1)};
        FillRect(dc, &l, black);
    };
    auto column = [&](int x, int y0, int y1) {
        RECT l{int16_t(x), int16_t(y0), int16_t(x + 1), int16_t(y1)};
        FillRect(dc, &l, black);
    };
    switch (kind) {
    case HTSYSMENU:  // the bar of the system menu
        // The fill covers rows cy - 1 to cy + 1 and the first line then blackens row cy - 1, which
        // leaves two highlighted rows between the black ones at cy - 1 and cy + 2.
        Fill(dc, r.left + 3, cy - 1, r.right - 3, cy + 2, COLOR_BTNHIGHLIGHT);
        line(r.left + 3, r.right - 3, cy - 1);
        line(r.left + 3, r.right - 3, cy + 2);
        break;
    case HTMINBUTTON:  // down triangle
        // Each row loses a pixel at both ends: i = 0 runs from cx - 3 to cx + 3, 7 pixels wide,
        // and i = 3 is the single pixel cx.
        for (int i = 0; i < 4; ++i) line(cx - 3 + i, cx + 4 - i, cy - 1 + i);
        break;
    case HTMAXBUTTON:  // up triangle
        for (int i = 0; i < 4; ++i) line(cx - i, cx + 1 + i, cy - 2 + i);
        break;
    case BOX_ARROW_LEFT:
        // The columns grow away from the tip: 1 pixel high at cx - 2, then 3, 5 and 7 pixels high
        // at cx + 1. The right arrow mirrors this from a tip at cx + 1.
        for (int i = 0; i < 4; ++i) column(cx - 2 + i, cy - i, cy + 1 + i);
        break;
    case BOX_ARROW_RIGHT:
        for (int i = 0; i < 4; ++i) column(cx + 1 - i, cy - i, cy + 1 + i);
        break;
    // Any kind not listed above lands here; NcPaint passes 0 for a maximised window.
    default:  // restore: both
        for (int i = 0; i < 3; ++i) line(cx - i, cx + 1 + i, cy - 5 + i);
        for (int i = 0; i < 3; ++i) line(cx - 2 + i, cx + 3 - i, cy + 1 + i);
        break;
    }
    RECT frame = r;
    FrameRect(dc, &frame, black);
}

}  // namespace

void DrawCaptionBox(HDC dc, RECT r, int kind) { DrawBox(dc, r, kind); }

namespace {

// One layout serves both NcPaint and NcHitTest, so a box is clicked exactly where it is drawn.
struct CaptionParts {
    RECT caption, sys, min, max;  // screen coordinates; empty when absent
};

// Places the boxes from the style bits, as squares as high as the caption. For a thick-framed
// window from x = 100 to 400 with all three boxes, the caption spans 104 to 396, the system box
// 104 to 123, maximise 377 to 396 and minimise 358 to 377.
CaptionParts CaptionLayout(const Wnd* w) {
    CaptionParts p{};
    if (!HasCaption(w->style)) return p;
    int f = FrameSize(w->style, w->exStyle);
    // One row less than the caption metric: NcPaint draws the dividing line in the row left over,
    // between the caption and whatever lies below it.
    int h = Metric(SM_CYCAPTION) - 1;
    RECT c{int16_t(w->rect.left + f), int16_t(w->rect.top + f), int16_t(w->rect.right - f),
           int16_t(w->rect.top + f + h)};
    p.caption = c;
    int size = h;
    if (w->style & WS_SYSMENU) {
        p.sys = RECT{c.left, c.top, int16_t(c.left + size), c.bottom};
    }
    int right = c.right;
    if (w->style & WS_MAXIMIZEBOX) {
        p.max = RECT{int16_t(right - size), c.top, int16_t(right), c.bottom};
        // Moves the minimise box to the left of the maximise box. Without a maximise box, right is
        // unchanged and minimise takes the corner.
        right -= size;
    }
    if (w->style & WS_MINIMIZEBOX) {
        p.min = RECT{int16_t(right - size), c.top, int16_t(right), c.bottom};
    }
    return p;
}

// The right and bottom edges are outside, so rectangles that touch never both claim a point, and
// an empty rectangle contains none. NcHitTest relies on that for absent parts.
bool In(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Window rectangles are kept in screen coordinates, but a window DC has its origin at the window's
// top left corner.
RECT ToWindow(const Wnd* w, RECT r) {
    OffsetRect(&r, -w->rect.left, -w->rect.top);
    return r;
}

}  // namespace

// Drawing, layout and hit testing all read their sizes here, so changing a value moves the painted
// parts and their hit areas together. An index not listed gives 0.
int Metric(int index) {
    switch (index) {
    case SM_CXSCREEN: return Desktop()->rect.right;
    case SM_CYSCREEN: return Desktop()->rect.bottom;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return Desktop()->rect.right;
    // The 20 is the caption height and has to follow SM_CYCAPTION if that changes.
    case SM_CYFULLSCREEN: return Desktop()->rect.bottom - 20;
    case SM_MOUSEPRESENT: return 1;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 28;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 28;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

// Child windows are ruled out first because Windows uses a child's menu value for its control
// identifier, which must not be taken for a menu handle. A null window has no bar.
bool HasMenuBar(const Wnd* w) {
    return w && !(w->style & WS_CHILD) && w->menu != 0 && IsMenu(w->menu);
}

// Strips the frame, caption, menu bar and scroll bars from a window rectangle. With a thick frame,
// caption, menu and vertical bar, a window of 0, 0, 300, 200 has the client area 4, 42, 279, 196.
// The insets must match those in CaptionLayout and MenuBarRect.
RECT ClientFromWindow(const RECT& window, DWORD style, DWORD exStyle, bool menu) {
    RECT c = window;
    int f = FrameSize(style, exStyle);
    InflateRect(&c, -f, -f);
    if (HasCaption(style)) c.top = int16_t(c.top + Metric(SM_CYCAPTION));
    if (menu) c.top = int16_t(c.top + Metric(SM_CYMENU));
    if (style & WS_VSCROLL) c.right = int16_t(c.right - Metric(SM_CXVSCROLL));
    if (style & WS_HSCROLL) c.bottom = int16_t(c.bottom - Metric(SM_CYHSCROLL));
    // A window smaller than its own decorations gets an empty client area, not one with negative
    // width or height.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

RECT CaptionRect(const Wnd* w) { return CaptionLayout(w).caption; }

// The bar sits directly under the full caption height, or under the frame when there is no
// caption. The empty result for a window without a bar makes the menu test in NcHitTest fail by
// itself.
RECT MenuBarRect(const Wnd* w) {
    if (!HasMenuBar(w)) return RECT{0, 0, 0, 0};
    int f = FrameSize(w->style, w->exStyle);
    int top = w->rect.top + f + (HasCaption(w->style) ? Metric(SM_CYCAPTION) : 0);
    return RECT{int16_t(w->rect.left + f), int16_t(top), int16_t(w->rect.right - f),
                int16_t(top + Metric(SM_CYMENU))};
}

bool IsActiveCaption(const Wnd* w) {
    extern HWND ActiveHandle();
    if (w->style & WS_CHILD) {
        // MDI children show active when they are the client's active child
        // and their frame is the active window.
        Wnd* p = Find(w->parent);
        Wnd* top = TopLevelOf(const_cast<Wnd*>(w));
        // The null checks come first, and the MDI client is only asked for its active child once
        // the cheaper tests have passed. A child of any other class of parent never shows an
        // active caption.
        return p && top && top->handle == ActiveHandle() && p->cls->name == "MDICLIENT" &&
               HWND(SendMessage(p->handle, WM_MDIGETACTIVE, 0, 0)) == w->handle;
    }
    return ActiveHandle() == w->handle;
}

// Classifies a screen point, most specific part first; the order of the tests settles overlaps.
int NcHitTest(Wnd* w, POINT p) {
    if (!In(w->rect, p)) return HTNOWHERE;
    // The whole icon of a minimised window acts as its caption, so this must come before the
    // client and box tests.
    if (w->style & WS_MINIMIZE) return HTCAPTION;
    if (In(w->client, p)) return HTCLIENT;
    CaptionParts cp = CaptionLayout(w);
    if (In(cp.sys, p)) return HTSYSMENU;
    if (In(cp.min, p)) return HTMINBUTTON;
    if (In(cp.max, p)) return HTMAXBUTTON;
    // The caption rectangle includes its boxes, so they have to be tested before it.
    if (In(cp.caption, p)) return HTCAPTION;
    if (In(MenuBarRect(w), p)) return HTMENU;
    RECT c = w->client;
    // The bars lie just outside the client rectangle, so their areas are worked out from its right
    // and bottom edges.
    if ((w->style & WS_VSCROLL) && p.x >= c.right && p.x < c.right + Metric(SM_CXVSCROLL) &&
        p.y >= c.top && p.y < c.bottom)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && p.y >= c.bottom && p.y < c.bottom + Metric(SM_CYHSCROLL) &&
        p.x >= c.left && p.x < c.right)
        return HTHSCROLL;
    // Corners reach 20 pixels along the frame and are tested before the plain edges, because a
    // corner point also lies on an edge. With the window at 0, 0, the point (10, 2) is HTTOPLEFT,
    // while (30, 2) is HTTOP.
    if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
        int corner = Metric(SM_CYCAPTION);
        bool left = p.x < w->rect.left + Metric(SM_CXFRAME);
        bool right = p.x >= w->rect.right - Metric(SM_CXFRAME);
        bool top = p.y < w->rect.top + Metric(SM_CYFRAME);
        bool bottom = p.y >= w->rect.bottom - Metric(SM_CYFRAME);
        bool nearLeft = p.x < w->rect.left + corner, nearRight = p.x >= w->rect.right - corner;
        bool nearTop = p.y < w->rect.top + corner, nearBottom = p.y >= w->rect.bottom - corner;
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // What remains is a frame that cannot be sized, the line under the caption, or the square
    // between two scroll bars.
    return HTBORDER;
}

namespace {
// The window whose system box shows highlighted while the keyboard is in its
// menu without the menu dropped down.
HWND g_sysBoxHilite = 0;
}  // namespace

void HiliteSysBox(Wnd* w, bool on) {
    // Set before painting, since NcPaint compares this handle with the window to decide whether to
    // invert the box. Only one window can be highlighted at a time.
    g_sysBoxHilite = on && w ? w->handle : 0;
    if (w) NcPaint(w, IsActiveCaption(w));
}

// Paints from back to front: the border colour over the whole window, then the frame lines,
// caption, menu bar and scroll bars on top. The DC must be released on each path that leaves after
// it was obtained.
void NcPaint(Wnd* w, bool active) {
    if (!IsVisibleChain(w)) return;
    HDC dc = MakeDc(w, true, nullptr);
    if (!dc) return;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (w->style & WS_MINIMIZE) {
        // A minimised window shows as its class icon.
        RECT all{0, 0, int16_t(width), int16_t(height)};
        if (Wnd* p = Find(w->parent)) {
            HBRUSH back = p->cls->background;
            // By Windows convention a class background may be a colour index plus one in place of
            // a brush handle. The value 6, for instance, means COLOR_WINDOW, which is 5.
            if (back >= 1 && back <= COLOR_BTNHIGHLIGHT + 1) back = GetSysColorBrush(int(back) - 1);
            FillRect(dc, &all, back ? back : GetSysColorBrush(COLOR_BACKGROUND));
        }
        HICON icon = w->cls->icon ? w->cls->icon : LoadIcon(0, MAKEINTRESOURCE(IDI_APPLICATION));
        if (!DrawIcon(dc, 0, 0, icon)) FrameRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(w->handle, dc);
        return;
    }
    // Everything outside the client area.
    RECT client = ToWindow(w, w->client);
    // The fills below cover the full window size; this clip keeps them from wiping out the client
    // area.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    int f = FrameSize(w->style, w->exStyle);
    HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    if (f > 0) {
        RECT outer{0, 0, int16_t(width), int16_t(height)};
        Fill(dc, 0, 0, width, height, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        FrameRect(dc, &outer, Brush(COLOR_WINDOWFRAME));
        // A 1-pixel border is already complete. For a frame of 4, the second line is inset by 3,
        // which leaves two rows of border colour between the black lines.
        if (f > 1) {
            RECT inner = outer;
            InflateRect(&inner, -(f - 1), -(f - 1));
            FrameRect(dc, &inner, Brush(COLOR_WINDOWFRAME));
        }
        if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
            // The sizing corners are marked off on the frame.
            int c = Metric(SM_CYCAPTION) + f - 1;
            RECT marks[8] = {
                {int16_t(c), 0, int16_t(c + 1), int16_t(f)},
                {int16_t(width - c - 1), 0, int16_t(width - c), int16_t(f)},
                {int16_t(c), int16_t(height - f), int16_t(c + 1), int16_t(height)},
                {int16_t(width - c - 1), int16_t(height - f), int16_t(width - c), int16_t(height)},
                {0, int16_t(c), int16_t(f), int16_t(c + 1)},
                {int16_t(width - f), int16_t(c), int16_t(width), int16_t(c + 1)},
                {0, int16_t(height - c - 1), int16_t(f), int16_t(height - c)},
                {int16_t(width - f), int16_t(height - c - 1), int16_t(width), int16_t(height - c)},
            };
            // With a caption of 20 and a frame of 4 the marks stand 23 pixels in from each corner,
            // so the upper side marks line up with the line drawn under the caption.
            for (const RECT& m : marks) FillRect(dc, &m, black);
        }
    }
    CaptionParts cp = CaptionLayout(w);
    if (!IsRectEmpty(&cp.caption)) {
        RECT cap = ToWindow(w, cp.caption);
        FillRect(dc, &cap, Brush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT below{cap.left, cap.bottom, cap.right, int16_t(cap.bottom + 1)};
        FillRect(dc, &below, Brush(COLOR_WINDOWFRAME));
        RECT text = cap;
        if (!IsRectEmpty(&cp.sys)) {
            RECT s = ToWindow(w, cp.sys);
            DrawBox(dc, s, HTSYSMENU);
            if (g_sysBoxHilite == w->handle)
                PatBlt(dc, s.left + 1, s.top + 1, s.right - s.left - 2, s.bottom - s.top - 2, DSTINVERT);
            text.left = s.right;
        }
        if (!IsRectEmpty(&cp.min)) {
            RECT m = ToWindow(w, cp.min);
            DrawBox(dc, m, HTMINBUTTON);
            text.right = m.left;
        }
        if (!IsRectEmpty(&cp.max)) {
            RECT m = ToWindow(w, cp.max);
            DrawBox(dc, m, (w->style & WS_MAXIMIZE) ? 0 : HTMAXBUTTON);
            // The minimise box lies further left and has already set the limit for the text; the
            // maximise box sets it only when it stands alone.
            if (IsRectEmpty(&cp.min)) text.right = m.left;
        }
        SelectObject(dc, UiFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawText(dc, w->text.c_str(), int(w->text.size()), &text,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (HasMenuBar(w)) DrawMenuBarIn(w, dc);
    // Scroll bars.
    for (int bar = 0; bar < 2; ++bar) {
        // The loop counter doubles as the SB_ constant and as the index into the window's scroll
        // state.
        DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        if (!(w->style & flag)) continue;
        RECT r = client;
        if (bar == SB_VERT) {
            r.left = client.right;
            r.right = int16_t(client.right + Metric(SM_CXVSCROLL));
        } else {
            r.top = client.bottom;
            r.bottom = int16_t(client.bottom + Metric(SM_CYHSCROLL));
        }
        Fill(dc, r.left, r.top, r.right, r.bottom, COLOR_SCROLLBAR);
        FrameRect(dc, &r, black);
        const ScrollBarState& s = w->scroll[bar];
        int len = bar == SB_VERT ? r.bottom - r.top : r.right - r.left;
        int arrow = bar == SB_VERT ? Metric(SM_CYVSCROLL) : Metric(SM_CXHSCROLL);
        RECT a1 = r, a2 = r;
        if (bar == SB_VERT) {
            a1.bottom = int16_t(r.top + arrow);
            a2.top = int16_t(r.bottom - arrow);
        } else {
            a1.right = int16_t(r.left + arrow);
            a2.left = int16_t(r.right - arrow);
        }
        DrawBox(dc, a1, bar == SB_VERT ? HTMAXBUTTON : BOX_ARROW_LEFT);
        DrawBox(dc, a2, bar == SB_VERT ? HTMINBUTTON : BOX_ARROW_RIGHT);
        // The thumb is as long as an arrow, so a bar needs room for more than three of them. The
        // test on max and min also keeps the division below from dividing by zero.
        if (s.max > s.min && len > 3 * arrow) {
            int track = len - 3 * arrow;
            // For a bar 117 long with arrows of 17, the track is 66. At position 50 of 0 to 100
            // the thumb starts at 17 + 33 = 50; at 100 it starts at 83 and ends at 100, where the
            // second arrow begins.
            int at = arrow + track * (std::clamp<int>(s.pos, s.min, s.max) - s.min) / (s.max - s.min);
            RECT t = r;
            if (bar == SB_VERT) {
                t.top = int16_t(r.top + at);
                t.bottom = int16_t(t.top + arrow);
            } else {
                t.left = int16_t(r.left + at);
                t.right = int16_t(t.left + arrow);
            }
            Fill(dc, t.left, t.top, t.right, t.bottom, COLOR_BTNFACE);
            FrameRect(dc, &t, black);
        }
    }
    // Where both bars meet, the square between them is the bars' too: left
    // unpainted it kept whatever was on the screen before.
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
        Fill(dc, client.right, client.bottom, client.right + Metric(SM_CXVSCROLL), client.bottom + Metric(SM_CYHSCROLL),
             COLOR_SCROLLBAR);
    ReleaseDC(w->handle, dc);
}

// Moving and sizing by mouse run a loop of their own until the button is
// released; the window follows the mouse.
void NcButtonDown(Wnd* w, int hit, POINT screen) {
    HWND h = w->handle;
    switch (hit) {
    case HTSYSMENU:
        SendMessage(h, WM_SYSCOMMAND, SC_MOUSEMENU, MAKELPARAM(WORD(screen.x), WORD(screen.y)));
        return;
    case HTMINBUTTON:
        SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;
    case HTMAXBUTTON:
        SendMessage(h, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, 0);
        return;
    case HTMENU:
        MenuBarMouse(w, screen);
        return;
    case HTVSCROLL:
    case HTHSCROLL:
        // The window's own scroll bar goes through its system command; the
        // low bits carry the hit.
        SendMessage(h, WM_SYSCOMMAND, (hit == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) + WPARAM(hit),
                    MAKELPARAM(WORD(screen.x), WORD(screen.y)));
        return;
    default: break;
    }
    bool move = hit == HTCAPTION;
    // The eight sizing codes from HTLEFT to HTBOTTOMRIGHT are consecutive, which this range test
    // and the command's low bits both depend on.
    bool size = hit >= HTLEFT && hit <= HTBOTTOMRIGHT;
    if (!move && !size) return;
    // A maximised window is neither moved nor sized, and a minimised one is not moved.
    if ((w->style & WS_MAXIMIZE) || (move && (w->style & WS_MINIMIZE))) return;
    // The low bits say the drag is the mouse's: the caption (2) or the edge.
    WPARAM cmd = move ? SC_MOVE + 2 : WPARAM(SC_SIZE + (hit - HTLEFT + 1));
    SendMessage(h, WM_SYSCOMMAND, cmd, MAKELPARAM(WORD(screen.x), WORD(screen.y)));
}

// The edges a sizing drag moves, as bits.
enum : int { EDGE_L = 1, EDGE_R = 2, EDGE_T = 4, EDGE_B = 8 };

// Gives 0 for anything but a sizing hit. Keyboard sizing starts that way, with no edge chosen yet.
int EdgesOfHit(int hit) {
    switch (hit) {
    case HTLEFT: return EDGE_L;
    case HTRIGHT: return EDGE_R;
    case HTTOP: return EDGE_T;
    case HTTOPLEFT: return EDGE_T | EDGE_L;
    case HTTOPRIGHT: return EDGE_T | EDGE_R;
    case HTBOTTOM: return EDGE_B;
    case HTBOTTOMLEFT: return EDGE_B | EDGE_L;
    case HTBOTTOMRIGHT: return EDGE_B | EDGE_R;
    default: return 0;
    }
}

// origin with the chosen edges moved by dx, dy, held to the tracking sizes.
RECT SizedRect(const RECT& origin, int edges, int dx, int dy, const MINMAXINFO& mmi) {
    RECT r = origin;
    if (edges & EDGE_L) r.left = int16_t(r.left + dx);
    if (edges & EDGE_R) r.right = int16_t(r.right + dx);
    if (edges & EDGE_T) r.top = int16_t(r.top + dy);
    if (edges & EDGE_B) r.bottom = int16_t(r.bottom + dy);
    // std::clamp needs its upper limit to be no less than its lower one, so the maximum is raised
    // to the minimum if a window has supplied them the other way round.
    int cw = std::clamp<int>(r.right - r.left, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    int ch = std::clamp<int>(r.bottom - r.top, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    // The edge opposite the dragged one stays put when a limit applies. With left 50, right 200
    // and a minimum width of 100, dragging the left edge by 80 gives a width of 70, so left is set
    // back to 100 and right stays at 200.
    if (edges & EDGE_L) r.left = int16_t(r.right - cw);
    else r.right = int16_t(r.left + cw);
    if (edges & EDGE_T) r.top = int16_t(r.bottom - ch);
    else r.bottom = int16_t(r.top + ch);
    return r;
}

// SC_MOVE / SC_SIZE. From the mouse (low bits set) the drag follows it until
// the left button comes up. From the system menu (low bits clear) the arrow
// keys move the window, or for sizing pick an edge with the first arrow
// towards it and then move that edge; Enter or a click keeps the place,
// Escape puts the window back.
void TrackMoveSize(HWND h, WPARAM cmd, POINT start) {
    Wnd* w = Find(h);
    if (!w) return;
    int low = int(cmd & 0x000F);
    // The low four bits carry the mouse hit and must be masked off before the command is compared.
    bool move = (cmd & 0xFFF0) == SC_MOVE;
    bool keys = low == 0;
    // Undoes the encoding in NcButtonDown: HTBOTTOM is sent as 6, and 6 - 1 + HTLEFT gives
    // HTBOTTOM again. Low bits of 0 fall just below HTLEFT and yield no edges.
    int edges = move ? 0 : EdgesOfHit(low - 1 + HTLEFT);
    const int keyStep = 8;
    int kx = 0, ky = 0;  // keyboard offset so far
    RECT origin = w->rect;
    // SetWindowPos takes a child's position relative to its parent's client area, while the
    // window's own rectangle is in screen coordinates.
    if (Wnd* p = Find(w->parent)) OffsetRect(&origin, -p->client.left, -p->client.top);
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize = POINT{int16_t(Metric(SM_CXMINTRACK)), int16_t(Metric(SM_CYMINTRACK))};
    mmi.ptMaxTrackSize = POINT{32000, 32000};
    // The defaults are filled in before the message goes out, so a window that ignores it is still
    // held to sensible limits.
    Send(w, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    // Works from the original rectangle and the total offset, never from the current position, so
    // a drag held at a size limit does not drift when the mouse comes back.
    auto place = [&](int dx, int dy) {
        RECT r = origin;
        if (move) OffsetRect(&r, dx, dy);
        else r = SizedRect(origin, edges, dx, dy, mmi);
        SetWindowPos(h, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // With the capture set, mouse messages keep coming to this window when the pointer leaves it.
    HWND oldCapture = SetCapture(h);
    bool done = false;
    while (!done) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // This loop has taken the quit message off the queue, so it is posted again for the
            // outer message loop to find.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // A message dispatched on an earlier pass may have destroyed the window, so it is looked
        // up again before use.
        if (!(w = Find(h))) break;
        bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
        if (!keys && (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP)) {
            // The offset is taken from msg.pt, so start has to be in screen coordinates too. The
            // release is placed like a move, which makes the final position count.
            place(msg.pt.x - start.x, msg.pt.y - start.y);
            if (msg.message == WM_LBUTTONUP) done = true;
        } else if (keys && (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP)) {
            done = true;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            SetWindowPos(h, 0, origin.left, origin.top, origin.right - origin.left,
                         origin.bottom - origin.top, SWP_NOZORDER | SWP_NOACTIVATE);
            done = true;
        } else if (keys && msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
            done = true;
        } else if (keys && msg.message == WM_KEYDOWN &&
                   (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT || msg.wParam == VK_UP || msg.wParam == VK_DOWN)) {
            bool across = msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT;
            int sign = (msg.wParam == VK_LEFT || msg.wParam == VK_UP) ? -1 : 1;
            // An axis picks its edge once, from the first arrow pressed on it. Left chooses the
            // left edge and moves it out by 8; a following Right moves that same edge back. Up
            // after Left adds the top edge, so both then move.
            if (!move && across && !(edges & (EDGE_L | EDGE_R))) edges |= sign < 0 ? EDGE_L : EDGE_R;
            if (!move && !across && !(edges & (EDGE_T | EDGE_B))) edges |= sign < 0 ? EDGE_T : EDGE_B;
            (across ? kx : ky) += sign * keyStep;
            place(kx, ky);
        } else if (!mouse && msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_CHAR) {
            // Other messages, such as painting and timers, still reach their windows during the
            // drag. Mouse and keyboard messages not handled above are dropped.
            DispatchMessage(&msg);
        }
    }
    // The capture may have passed to another window during the loop, so it is released only if
    // still held here. The earlier holder gets it back if it still exists.
    if (GetCapture() == h) ReleaseCapture();
    if (oldCapture && Find(oldCapture)) SetCapture(oldCapture);
}

}  // namespace user

using namespace user;

int GetSystemMetrics(int index) { return Metric(index); }

DWORD GetSysColor(int index) {
    if (index < 0 || index > COLOR_BTNHIGHLIGHT) return 0;
    return g_colours[index].rgb;
}

// Creates the brush on first use and keeps it in the table, so callers share one handle per
// colour. A cached handle that no longer refers to a brush is replaced by a new one.
HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index > COLOR_BTNHIGHLIGHT) return 0;
    SysColour& c = g_colours[index];
    if (!c.brush || gdi::ObjectType(c.brush) != gdi::OBJ_BRUSH) {
        c.brush = CreateSolidBrush(c.rgb);
        gdi::MarkStock(c.brush);
    }
    return c.brush;
}

namespace user {
// Clears the handles without deleting the brushes; the next GetSysColorBrush call for a colour
// creates its brush afresh.
void ForgetSysBrushes() {
    for (SysColour& c : g_colours) c.brush = 0;
}
}  // namespace user

void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { AdjustWindowRectEx(rect, style, menu, 0); }

// Grows a client rectangle to the window rectangle around it by measuring the margins on a probe
// large enough not to be clamped. With a thick frame, caption and menu, the probe's client area is
// 4, 42, 996, 996, so 0, 0, 200, 100 becomes -4, -42, 204, 104.
void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return;
    RECT probe{0, 0, 1000, 1000};
    // Scroll bar styles are masked out because this call, as in Windows, does not allow for them;
    // a caller must add their width itself.
    RECT c = ClientFromWindow(probe, style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != 0);
    rect->left = int16_t(rect->left - c.left);
    rect->top = int16_t(rect->top - c.top);
    rect->right = int16_t(rect->right + (probe.right - c.right));
    rect->bottom = int16_t(rect->bottom + (probe.bottom - c.bottom));
}
