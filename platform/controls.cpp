// BUTTON, STATIC and single-line EDIT controls.
#include "platform/controls_internal.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace user {

namespace {

// Passed to ColourBrush as the kind of control being painted, when a control asks for its
// background brush.
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_STATIC = 6;

// One string shared by the EDIT controls. Copy and cut store into it only when a selection exists,
// so Ctrl+C with nothing selected keeps the earlier contents.
std::string g_clipboard;  // the controls' own cut and paste

// ---- BUTTON ------------------------------------------------------------------

struct ButtonState {
    // 0 is clear and 1 is checked; a BS_AUTO3STATE box also uses 2. The painting code marks any
    // nonzero value the same way.
    int check;
    // Drawn pressed. The mouse, the space bar and BM_SETSTATE all set it.
    bool pushed;
    // A mouse press that began on this button is still held. It stays true while the pointer is
    // dragged off, when pushed is false, so sliding back presses the button again.
    bool tracking;
};

// The low four bits hold one number, not separate flags, so kinds must be compared for equality
// and not tested bit by bit.
DWORD Kind(const Wnd* w) { return w->style & 0x0F; }
bool IsPush(const Wnd* w) { return Kind(w) == BS_PUSHBUTTON || Kind(w) == BS_DEFPUSHBUTTON; }
bool IsRadio(const Wnd* w) { return Kind(w) == BS_RADIOBUTTON || Kind(w) == BS_AUTORADIOBUTTON; }

// Draws the whole client area from the current state. Push buttons and group boxes return early;
// check boxes and radio buttons share the code at the end.
void PaintButton(Wnd* w, HDC dc) {
    ButtonState* s = State<ButtonState>(w);
    RECT r;
    GetClientRect(w->handle, &r);
    SelectObject(dc, FontOf(w));
    SetBkMode(dc, TRANSPARENT);
    bool disabled = w->style & WS_DISABLED;
    bool focus = GetFocus() == w->handle;
    HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    if (IsPush(w)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &r, black);
        RECT in = r;
        InflateRect(&in, -1, -1);
        // The default button gets a second black frame. Shrinking the rectangle again keeps the
        // raised edge inside it.
        if (Kind(w) == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &in, black);
            InflateRect(&in, -1, -1);
        }
        // Raised edge: light top-left, shadow bottom-right; inverted when pushed.
        HBRUSH light = GetSysColorBrush(s->pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
        HBRUSH dark = GetSysColorBrush(s->pushed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
        // Four strips, each one pixel thick. The dark ones are filled last, so they own the two
        // corners where light and dark meet.
        RECT t{in.left, in.top, in.right, int16_t(in.top + 1)}, l{in.left, in.top, int16_t(in.left + 1), in.bottom};
        RECT b{in.left, int16_t(in.bottom - 1), in.right, in.bottom}, rr{int16_t(in.right - 1), in.top, in.right, in.bottom};
        FillRect(dc, &t, light);
        FillRect(dc, &l, light);
        FillRect(dc, &b, dark);
        FillRect(dc, &rr, dark);
        RECT text = r;
        // The caption moves one pixel down and right with the inverted edge, which makes the
        // button look pressed.
        if (s->pushed) OffsetRect(&text, 1, 1);
        SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        DrawText(dc, w->text.c_str(), int(w->text.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focus) {
            RECT f = r;
            InflateRect(&f, -4, -4);
            FrameRect(dc, &f, GetSysColorBrush(COLOR_BTNSHADOW));
        }
        return;
    }
    FillRect(dc, &r, ColourBrush(w, dc, CTLCOLOR_BTN));
    if (Kind(w) == BS_GROUPBOX) {
        RECT f = r;
        // The frame starts 6 pixels down so that its top line runs behind the caption, which
        // occupies the first 14 pixels. Opaque text on the window colour then breaks the line
        // where the caption stands.
        f.top = int16_t(f.top + 6);
        FrameRect(dc, &f, black);
        RECT t{int16_t(r.left + 8), r.top, r.right, int16_t(r.top + 14)};
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        DrawText(dc, w->text.c_str(), int(w->text.size()), &t, DT_LEFT | DT_SINGLELINE);
        return;
    }
    int size = 12;
    // Centres the 12-pixel mark vertically: a client height of 20 gives top 4, so the box spans 4
    // to 16.
    int top = (r.bottom - size) / 2;
    RECT box{0, int16_t(top), int16_t(size), int16_t(top + size)};
    if (IsRadio(w)) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (s->check) {
            SelectObject(dc, GetStockObject(BLACK_BRUSH));
            Ellipse(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
        }
        SelectObject(dc, oldBrush);
    } else {
        FillRect(dc, &box, GetStockObject(WHITE_BRUSH));
        FrameRect(dc, &box, black);
        if (s->check) {
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
            MoveTo(dc, box.left, box.top);
            LineTo(dc, box.right, box.bottom);
            // LineTo leaves out its end point, so the second diagonal starts at right - 1 and aims
            // one pixel past the left edge to cover the box from corner to corner.
            MoveTo(dc, box.right - 1, box.top);
            LineTo(dc, box.left - 1, box.bottom);
            SelectObject(dc, oldPen);
        }
    }
    RECT text{int16_t(size + 4), r.top, r.right, r.bottom};
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, w->text.c_str(), int(w->text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (focus) {
        RECT f = text;
        RECT m{0, 0, 0, 0};
        // DT_CALCRECT only measures. The focus frame then fits the caption: a text 40 pixels wide
        // starting at 16 gives a right edge of 58, or the client edge if that is nearer.
        DrawText(dc, w->text.c_str(), int(w->text.size()), &m, DT_CALCRECT | DT_SINGLELINE);
        f.right = int16_t(std::min<int>(f.right, f.left + m.right + 2));
        FrameRect(dc, &f, GetSysColorBrush(COLOR_BTNSHADOW));
    }
}

// Completes a click from the mouse or the space bar. The check state changes before the parent is
// told, so a handler that asks for it sees the new value. Notify comes last because the parent may
// destroy the control in its handler; nothing may use w afterwards, here or in the callers.
void Click(Wnd* w) {
    ButtonState* s = State<ButtonState>(w);
    switch (Kind(w)) {
    case BS_AUTOCHECKBOX: s->check = !s->check; break;
    // Cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: s->check = (s->check + 1) % 3; break;
    case BS_AUTORADIOBUTTON: {
        // Checks this one and clears the others of its group.
        Wnd* p = Find(w->parent);
        if (p) {
            // GetNextDlgGroupItem walks the group in a circle, so meeting the first item again
            // ends the walk. The guard of 1000 steps bounds the loop should that item never come
            // round again.
            HWND first = GetNextDlgGroupItem(p->handle, w->handle, FALSE);
            HWND c = first;
            for (int guard = 0; c && guard < 1000; ++guard) {
                if (Wnd* cw = Find(c))
                    if (cw != w && cw->cls->name == "BUTTON" && Kind(cw) == BS_AUTORADIOBUTTON) {
                        // State may be read as ButtonState only after the class name has been
                        // checked, since a group can hold other controls with a different state
                        // type.
                        State<ButtonState>(cw)->check = 0;
                        Repaint(cw);
                    }
                c = GetNextDlgGroupItem(p->handle, c, FALSE);
                if (c == first) break;
            }
        }
        // Set outside the walk, so the button becomes checked even when it has no parent or no
        // group neighbours.
        s->check = 1;
        break;
    }
    default: break;
    }
    Repaint(w);
    Notify(w, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    ButtonState* s = State<ButtonState>(w);
    switch (message) {
    case WM_PAINT: PaintClient(hwnd, [w](HDC dc) { PaintButton(w, dc); }); return 0;
    // Reports the background as erased. WM_PAINT fills the whole client area itself, and erasing
    // first would only add flicker.
    case WM_ERASEBKGND: return 1;
    // Tells the dialog code what this is: which push button is the default, which buttons are
    // radio buttons, and that a group box is to be treated like static text.
    case WM_GETDLGCODE:
        if (IsPush(w)) return DLGC_BUTTON | (Kind(w) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        if (IsRadio(w)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (Kind(w) == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as this message.
    // Handling it like a plain press makes both count as clicks.
    case WM_LBUTTONDBLCLK:
        if (Kind(w) == BS_GROUPBOX) return 0;
        SetFocus(hwnd);
        // Capture brings the later moves and the release here even when the pointer has left the
        // button.
        SetCapture(hwnd);
        s->tracking = true;
        s->pushed = true;
        Repaint(w);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) {
            RECT r;
            GetClientRect(hwnd, &r);
            // The coordinates are signed: with capture held the pointer can be left of or above
            // the client area, and a low word of 0xFFFB must read as -5, not 65531.
            bool in = PtInRect(&r, POINT{int16_t(LOWORD(DWORD(lParam))), int16_t(HIWORD(DWORD(lParam)))});
            if (in != s->pushed) {
                s->pushed = in;
                Repaint(w);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
            // The pressed state is saved, then cleared and repainted before Click runs, because
            // the parent's handler may open a window or end this control. Releasing outside the
            // button leaves was false and cancels the click.
            bool was = s->pushed;
            s->pushed = false;
            Repaint(w);
            if (was) Click(w);
        }
        return 0;
    case WM_KEYDOWN:
        // Holding the key down repeats this message; the test on pushed ignores the repeats. The
        // click itself waits for the key to come up.
        if (wParam == VK_SPACE && !s->pushed) {
            s->pushed = true;
            Repaint(w);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s->pushed) {
            s->pushed = false;
            Repaint(w);
            Click(w);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: Repaint(w); return 0;
    case WM_SETTEXT:
        // DefWindowProc stores the new text; the repaint must follow it because painting reads
        // w->text.
        DefWindowProc(hwnd, message, wParam, lParam);
        Repaint(w);
        return TRUE;
    case WM_SETFONT: return SetControlFont(w, wParam, lParam);
    case BM_GETCHECK: return s->check;
    // Sets this button alone: it neither notifies the parent nor clears other radio buttons in the
    // group, as a click on BS_AUTORADIOBUTTON does.
    case BM_SETCHECK:
        if (s->check != int(wParam)) {
            s->check = int(wParam);
            Repaint(w);
        }
        return 0;
    // The check value sits in the low bits, with 4 added for pushed and 8 for focus: a checked
    // button with the focus returns 9.
    case BM_GETSTATE: return s->check | (s->pushed ? 4 : 0) | (GetFocus() == hwnd ? 8 : 0);
    case BM_SETSTATE:
        s->pushed = wParam != 0;
        Repaint(w);
        return 0;
    case BM_SETSTYLE:
        // Replaces only the kind and keeps the other style bits. A push button can become the
        // default or lose that role this way; lParam says whether to redraw at once.
        w->style = (w->style & ~0x0F) | (wParam & 0x0F);
        if (lParam) Repaint(w);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- STATIC -------------------------------------------------------------------

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, ColourBrush(w, dc, CTLCOLOR_STATIC));
        SelectObject(dc, FontOf(w));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        // The low four bits select the alignment; values other than SS_CENTER and SS_RIGHT are
        // drawn as left-aligned text.
        DWORD a = w->style & 0x0F;
        UINT fmt = DT_WORDBREAK | (a == SS_CENTER ? DT_CENTER : a == SS_RIGHT ? DT_RIGHT : DT_LEFT);
        DrawText(dc, w->text.c_str(), int(w->text.size()), &r, fmt);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Lets mouse input pass through to the window beneath, so a label never takes a click.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_SETTEXT:
        DefWindowProc(hwnd, message, wParam, lParam);
        Repaint(w);
        return TRUE;
    case WM_SETFONT: return SetControlFont(w, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- EDIT ----------------------------------------------------------------------

struct EditState {
    // selStart is the fixed end and may be greater than selEnd: extending leftwards from 7 to 3
    // gives selStart 7, selEnd 3. Code that needs the range in order takes the min and max first.
    // Equal values mean no selection.
    int selStart, selEnd;  // the caret is at selEnd
    int scroll;            // first character shown
    // Most characters the text may hold; EM_LIMITTEXT changes it.
    int limit = 30000;
    bool dragging;
};

// Width of the characters from "from" up to but not including "to"; an empty or reversed range is
// 0.
int TextWidthOf(HDC dc, const std::string& s, int from, int to) {
    if (to <= from) return 0;
    SIZE sz{0, 0};
    GetTextExtentPoint(dc, s.c_str() + from, to - from, &sz);
    return sz.cx;
}

// A screen DC with the control's font selected, for measuring outside WM_PAINT. The caller must
// give it back with ReleaseDC(0, dc).
HDC MeasureDc(Wnd* w) {
    HDC dc = GetDC(0);
    SelectObject(dc, FontOf(w));
    return dc;
}

int TextHeight(Wnd* w) {
    HDC dc = MeasureDc(w);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    return tm.tmHeight;
}

void KeepCaretInView(Wnd* w) {
    EditState* e = State<EditState>(w);
    RECT r;
    GetClientRect(w->handle, &r);
    // Leaves 2 pixels free on each side; painting, caret placing and hit testing all start the
    // text at x = 2.
    int width = r.right - 4;
    HDC dc = MeasureDc(w);
    // A caret left of the view pulls the view straight to it. A caret too far right moves the view
    // one character at a time until the stretch up to the caret fits, stopping at the caret even
    // if nothing fits.
    if (e->selEnd < e->scroll) e->scroll = e->selEnd;
    while (e->scroll < e->selEnd && TextWidthOf(dc, w->text, e->scroll, e->selEnd) > width) ++e->scroll;
    ReleaseDC(0, dc);
}

void PlaceCaret(Wnd* w) {
    // The caret belongs to the focused window, so a control without the focus must not move it.
    if (GetFocus() != w->handle) return;
    EditState* e = State<EditState>(w);
    HDC dc = MeasureDc(w);
    int x = 2 + TextWidthOf(dc, w->text, e->scroll, e->selEnd);
    ReleaseDC(0, dc);
    RECT r;
    GetClientRect(w->handle, &r);
    int h = TextHeight(w);
    SetCaretPos(x, std::max(0, (r.bottom - h) / 2));
}

// Turns a client x into the nearest gap between characters by comparing with each character's
// middle. With 8-pixel characters and no scroll the middles lie at 6 and 14, so x = 5 gives 0 and
// x = 7 gives 1. Beyond the last character the result is the text length.
int CharAt(Wnd* w, int x) {
    EditState* e = State<EditState>(w);
    HDC dc = MeasureDc(w);
    int n = int(w->text.size()), i = e->scroll;
    while (i < n) {
        int mid = 2 + TextWidthOf(dc, w->text, e->scroll, i) + TextWidthOf(dc, w->text, i, i + 1) / 2;
        if (x < mid) break;
        ++i;
    }
    ReleaseDC(0, dc);
    return i;
}

void PaintEdit(Wnd* w, HDC dc) {
    EditState* e = State<EditState>(w);
    RECT r;
    GetClientRect(w->handle, &r);
    FillRect(dc, &r, ColourBrush(w, dc, CTLCOLOR_EDIT));
    SelectObject(dc, FontOf(w));
    int h = TextHeight(w);
    int y = std::max(0, (r.bottom - h) / 2);
    int a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
    bool focus = GetFocus() == w->handle;
    int x = 2;
    const std::string& t = w->text;
    // A password field is drawn as one asterisk per character, so the indexes into shown and
    // w->text stay the same.
    std::string shown = (w->style & ES_PASSWORD) ? std::string(t.size(), '*') : t;
    // Draws one stretch in normal or selected colours and advances x, so the stretches must be
    // drawn from left to right.
    auto run = [&](int from, int to, bool sel) {
        if (to <= from) return;
        SetBkMode(dc, sel ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT
                                         : (w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        TextOut(dc, x, y, shown.c_str() + from, to - from);
        x += TextWidthOf(dc, shown, from, to);
    };
    int from = std::max(e->scroll, 0);
    int n = int(shown.size());
    if (focus && a < b) {
        // Cuts the selection to the visible part: scroll 4, selection 2 to 6 and length 10 draw
        // nothing before it, 4 to 6 highlighted, then 6 to 10 plain. clamp needs from <= n, which
        // holds because scroll is brought back to the caret after each edit.
        run(from, std::clamp(a, from, n), false);
        run(std::clamp(a, from, n), std::clamp(b, from, n), true);
        run(std::clamp(b, from, n), n, false);
    } else {
        run(from, n, false);
    }
}

// The parent hears of altered text before it shows and after.
void Changed(Wnd* w) {
    // Done before any notification, since the text may have become shorter than the old scroll
    // position. Callers must treat w as possibly gone once this function returns.
    KeepCaretInView(w);
    HWND h = w->handle;
    Notify(w, EN_UPDATE);
    if (!(w = Find(h))) return;  // the parent may end the control there
    Repaint(w);
    PlaceCaret(w);
    Notify(w, EN_CHANGE);
}

// Replaces the selection, or inserts at the caret when there is none, and leaves the caret after
// the new text. It neither repaints nor notifies: callers follow it with Changed.
void ReplaceSelection(Wnd* w, const std::string& with) {
    EditState* e = State<EditState>(w);
    int a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
    std::string add = with;
    // The selected characters are about to go, so they count as free space: limit 10, length 9 and
    // 2 selected leave room for 3, and a longer insert is cut to 3 with a beep.
    int room = e->limit - (int(w->text.size()) - (b - a));
    if (int(add.size()) > room) {
        // Room is negative when the limit was lowered below the present length. It then counts as
        // 0, and a plain deletion still works without a beep.
        add.resize(size_t(std::max(room, 0)));
        if (add.size() < with.size()) MessageBeep(0);
    }
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // values, which char can give above 127.
    if (w->style & ES_UPPERCASE)
        for (char& c : add) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (w->style & ES_LOWERCASE)
        for (char& c : add) c = char(std::tolower(static_cast<unsigned char>(c)));
    w->text.replace(size_t(a), size_t(b - a), add);
    e->selStart = e->selEnd = a + int(add.size());
}

void SetSelection(Wnd* w, int start, int end) {
    EditState* e = State<EditState>(w);
    int n = int(w->text.size());
    // A negative position stands for the end of the text, so 0 and -1 select everything. Other
    // values are clamped, which keeps both ends valid indexes.
    if (start < 0) start = n;
    if (end < 0 || end > n) end = n;
    e->selStart = std::clamp(start, 0, n);
    e->selEnd = std::clamp(end, 0, n);
    KeepCaretInView(w);
    Repaint(w);
    PlaceCaret(w);
}

bool EditKey(Wnd* w, WPARAM key) {
    EditState* e = State<EditState>(w);
    bool shift = GetKeyState(VK_SHIFT) & 0x8000, ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    int n = int(w->text.size());
    int a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
    // With Shift the fixed end stays and only the caret moves; without it both ends move and the
    // selection collapses.
    auto move = [&](int to) {
        to = std::clamp(to, 0, n);
        if (shift) SetSelection(w, e->selStart, to);
        else SetSelection(w, to, to);
    };
    bool readOnly = w->style & ES_READONLY;
    switch (key) {
    // Without Shift, an arrow first collapses a selection to its edge: with 2 to 5 selected, Left
    // goes to 2 and Right to 5 rather than one character beyond the caret.
    case VK_LEFT: move(!shift && a != b ? a : e->selEnd - 1); return true;
    case VK_RIGHT: move(!shift && a != b ? b : e->selEnd + 1); return true;
    case VK_HOME: move(0); return true;
    case VK_END: move(n); return true;
    case VK_DELETE:
        if (readOnly) return true;
        if (shift) {  // cut
            if (a < b) {
                g_clipboard = w->text.substr(size_t(a), size_t(b - a));
                ReplaceSelection(w, "");
                Changed(w);
            }
        } else {
            // With nothing selected, the next character is selected so that the same removal code
            // serves both cases. At the end of the text the range stays empty and the parent hears
            // nothing.
            if (a == b && b < n) e->selEnd = b + 1, e->selStart = a;
            if (std::min(e->selStart, e->selEnd) < std::max(e->selStart, e->selEnd)) {
                ReplaceSelection(w, "");
                Changed(w);
            }
        }
        return true;
    case VK_INSERT:
        if (ctrl && a < b) g_clipboard = w->text.substr(size_t(a), size_t(b - a));
        if (shift && !readOnly) {
            ReplaceSelection(w, g_clipboard);
            Changed(w);
        }
        return true;
    default: return false;
    }
}

void EditChar(Wnd* w, WPARAM ch) {
    EditState* e = State<EditState>(w);
    int a = std::min(e->selStart, e->selEnd), b = std::max(e->selStart, e->selEnd);
    bool readOnly = w->style & ES_READONLY;
    switch (ch) {
    // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V is 22, X is 24.
    // WM_COPY, WM_PASTE and WM_CUT reuse these codes.
    case 3:  // Ctrl+C
        if (a < b) g_clipboard = w->text.substr(size_t(a), size_t(b - a));
        return;
    case 24:  // Ctrl+X
        if (a < b && !readOnly) {
            g_clipboard = w->text.substr(size_t(a), size_t(b - a));
            ReplaceSelection(w, "");
            Changed(w);
        }
        return;
    case 22:  // Ctrl+V
        if (!readOnly) {
            ReplaceSelection(w, g_clipboard);
            Changed(w);
        }
        return;
    case 8:  // Backspace
        if (readOnly) return;
        // Selects the character before the caret for the removal below; at position 0 there is
        // none and nothing happens.
        if (a == b && a > 0) e->selStart = a - 1, e->selEnd = a;
        if (std::min(e->selStart, e->selEnd) < std::max(e->selStart, e->selEnd)) {
            ReplaceSelection(w, "");
            Changed(w);
        }
        return;
    default:
        // Other control characters, such as Enter, Tab and Escape, are dropped and never enter the
        // text.
        if (ch < 32 || readOnly) return;
        ReplaceSelection(w, std::string(1, char(ch)));
        Changed(w);
        return;
    }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    EditState* e = State<EditState>(w);
    switch (message) {
    case WM_PAINT: PaintClient(hwnd, [w](HDC dc) { PaintEdit(w, dc); }); return 0;
    case WM_ERASEBKGND: return 1;
    // Claims characters and arrow keys, which a dialog would otherwise use to move between
    // controls, and announces EM_SETSEL support so that a dialog can select the text on tabbing
    // in.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        // The caret must exist before it can be placed or shown, and its height follows the font
        // in use.
        CreateCaret(hwnd, 0, 1, TextHeight(w));
        PlaceCaret(w);
        ShowCaret(hwnd);
        Repaint(w);
        Notify(w, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        // The selection is highlighted only with the focus, so losing it needs a redraw.
        Repaint(w);
        Notify(w, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        int at = CharAt(w, int16_t(LOWORD(DWORD(lParam))));
        // Shift+click extends from the old fixed end; a plain click starts a new one, which the
        // drag in WM_MOUSEMOVE then keeps.
        if (GetKeyState(VK_SHIFT) & 0x8000) SetSelection(w, e->selStart, at);
        else SetSelection(w, at, at);
        e->dragging = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e->dragging) SetSelection(w, e->selStart, CharAt(w, int16_t(LOWORD(DWORD(lParam)))));
        return 0;
    case WM_LBUTTONUP:
        if (e->dragging) {
            e->dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: SetSelection(w, 0, -1); return 0;
    case WM_SETCURSOR:
        if (LOWORD(DWORD(lParam)) == HTCLIENT) {
            SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_IBEAM)));
            return TRUE;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KEYDOWN: EditKey(w, wParam); return 0;
    case WM_CHAR: EditChar(w, wParam); return 0;
    case WM_SETTEXT:
        DefWindowProc(hwnd, message, wParam, lParam);
        if (int(w->text.size()) > e->limit) w->text.resize(size_t(e->limit));
        // Old positions could lie past the end of the new text, so selection and scroll go back to
        // 0 before the parent is told.
        e->selStart = e->selEnd = 0;
        e->scroll = 0;
        Notify(w, EN_UPDATE);
        // The parent may destroy the control during EN_UPDATE, so it is looked up again by handle
        // before further use.
        if (!(w = Find(hwnd))) return TRUE;
        Repaint(w);
        PlaceCaret(w);
        Notify(w, EN_CHANGE);
        return TRUE;
    case WM_SETFONT: return SetControlFont(w, wParam, lParam);
    // The smaller position goes in the low word and the larger in the high word, whichever end
    // holds the caret.
    case EM_GETSEL: return LRESULT(MAKELONG(WORD(std::min(e->selStart, e->selEnd)), WORD(std::max(e->selStart, e->selEnd))));
    // Both positions are packed in lParam as signed words, so 0xFFFF arrives as -1 and means the
    // end of the text.
    case EM_SETSEL: SetSelection(w, int16_t(LOWORD(DWORD(lParam))), int16_t(HIWORD(DWORD(lParam)))); return 0;
    case EM_REPLACESEL:
        ReplaceSelection(w, reinterpret_cast<const char*>(lParam) ? reinterpret_cast<const char*>(lParam) : "");
        Changed(w);
        return 0;
    // Zero restores the default of 30000. Text already longer than the new limit is not cut here.
    case EM_LIMITTEXT: e->limit = wParam ? int(wParam) : 30000; return 0;
    case WM_CUT: EditChar(w, 24); return 0;
    case WM_COPY: EditChar(w, 3); return 0;
    case WM_PASTE: EditChar(w, 22); return 0;
    case WM_CLEAR:
        ReplaceSelection(w, "");
        Changed(w);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterListClasses();

// Must run before the first of these controls is created. The class name matters beyond lookup:
// Click compares it with "BUTTON" to recognise the other radio buttons of a group.
void RegisterControlClasses() {
    struct {
        const char* name;
        WNDPROC proc;
        UINT style;
        uintptr_t cursor;
    } classes[] = {{"BUTTON", ButtonProc, CS_DBLCLKS, IDC_ARROW},
                   {"STATIC", StaticProc, 0, IDC_ARROW},
                   {"EDIT", EditProc, CS_DBLCLKS, IDC_IBEAM}};
    for (const auto& c : classes) {
        // Zeroing leaves the remaining fields empty, among them the background brush, which these
        // controls do without because they fill their own background.
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(c.cursor));
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
    RegisterListClasses();
}

}  // namespace user
