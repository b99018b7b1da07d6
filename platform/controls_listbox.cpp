// LISTBOX and drop-down-list COMBOBOX controls.
#include "platform/controls_list.h"
#include "platform/controls_internal.h"

#include <algorithm>
#include <cstring>

namespace user {

namespace {

constexpr WORD CTLCOLOR_LISTBOX = 2;
constexpr char DROP_CLASS[] = "ComboLBox";

// Measures on the screen DC, so it also works outside painting, for hit tests and for sizing the
// dropped list.
int RowHeight(const Wnd* w) {
    HDC dc = GetDC(0);
    SelectObject(dc, FontOf(w));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(0, dc);
    return tm.tmHeight;
}

// The font owner is passed apart from the DC because the dropped list is drawn in the font of its
// combo box. Drawing starts at m.top and stops at the bottom of area, so the last row may be cut.
void PaintRows(HDC dc, const Wnd* fontOwner, const ListModel& m, const RECT& area, bool focus) {
    SelectObject(dc, FontOf(fontOwner));
    SetBkMode(dc, TRANSPARENT);
    int h = RowHeight(fontOwner);
    int y = area.top;
    for (int i = m.top; i < int(m.items.size()) && y < area.bottom; ++i, y += h) {
        RECT row{area.left, int16_t(y), area.right, int16_t(y + h)};
        bool sel = i == m.sel;
        if (sel) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT t = row;
        t.left = int16_t(t.left + 2);
        const std::string& s = m.items[size_t(i)].text;
        DrawText(dc, s.c_str(), int(s.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (sel && focus) FrameRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHTTEXT));
    }
}

// The inner max prevents a division by zero, and the outer one makes even a very low window count
// as one row. A height of 100 with rows of 16 gives 6.
int VisibleRows(const Wnd* w, int height) { return std::max(1, height / std::max(1, RowHeight(w))); }

// Messages both kinds answer from their list; false when not one of them.
// cb: the combo-box numbering of the messages.
bool ListMessage(ListModel& m, UINT msg, WPARAM wParam, LPARAM lParam, bool cb, LRESULT* out) {
    const char* text = reinterpret_cast<const char*>(lParam);
    // The two numberings overlap: CTL_MSG_BASE + 3 adds a string to a combo box but deletes one
    // from a list box. cb must therefore match the class of the window.
    UINT add = cb ? CB_ADDSTRING : LB_ADDSTRING, ins = cb ? CB_INSERTSTRING : LB_INSERTSTRING,
         del = cb ? CB_DELETESTRING : LB_DELETESTRING, reset = cb ? CB_RESETCONTENT : LB_RESETCONTENT,
         count = cb ? CB_GETCOUNT : LB_GETCOUNT, getSel = cb ? CB_GETCURSEL : LB_GETCURSEL,
         setSel = cb ? CB_SETCURSEL : LB_SETCURSEL, getText = cb ? CB_GETLBTEXT : LB_GETTEXT,
         getLen = cb ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    LRESULT err = -1;
    // Indexes below are read as signed 16 bits, so a wParam of 0xFFFF means -1: insert at the end,
    // clear the selection, or search from the top.
    if (msg == add) *out = m.Add(text);
    else if (msg == ins) *out = m.Insert(int16_t(wParam), text);
    else if (msg == del) *out = m.Delete(int16_t(wParam)) ? LRESULT(m.items.size()) : err;
    else if (msg == reset) {
        m.items.clear();
        m.sel = -1;
        m.top = 0;
        *out = 0;
    } else if (msg == count) *out = LRESULT(m.items.size());
    else if (msg == getSel) *out = m.sel;
    else if (msg == setSel) {
        int i = int16_t(wParam);
        // An index out of range, -1 included, clears the selection and answers the error value. No
        // notification is sent for a selection made by message.
        m.sel = m.Valid(i) ? i : -1;
        *out = m.Valid(i) ? i : err;
    } else if (msg == getText) {
        int i = int16_t(wParam);
        if (!m.Valid(i) || !lParam) *out = err;
        else {
            const std::string& s = m.items[size_t(i)].text;
            // The copy includes the terminating zero, so the caller's buffer needs one byte more
            // than the length message reports.
            std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
            *out = LRESULT(s.size());
        }
    } else if (msg == getLen) {
        int i = int16_t(wParam);
        *out = m.Valid(i) ? LRESULT(m.items[size_t(i)].text.size()) : err;
    } else if (cb && msg == CB_FINDSTRING) *out = m.Find(int16_t(wParam), text, false);
    else if (cb && msg == CB_SELECTSTRING) {
        int i = m.Find(int16_t(wParam), text, false);
        // Without a match the old selection stays.
        if (i >= 0) m.sel = i;
        *out = i;
    } else if (cb && msg == CB_GETITEMDATA) *out = m.Valid(int16_t(wParam)) ? m.items[size_t(int16_t(wParam))].data : err;
    else if (cb && msg == CB_SETITEMDATA) {
        int i = int16_t(wParam);
        if (m.Valid(i)) m.items[size_t(i)].data = lParam;
        *out = m.Valid(i) ? 0 : err;
    } else return false;
    return true;
}

// ---- LISTBOX ---------------------------------------------------------------

struct ListBoxState {
    ListModel list;
    // True from a press in the box until the release; mouse moves select only in between. Like
    // scrolls, it starts false because State makes the struct with new T().
    bool tracking;
    bool scrolls;  // made with a scroll bar: shown while the items overflow
};

// Scrolls just enough to show the selection, then pulls top back if rows have gone. With 10 items,
// 5 rows showing and top 0, selecting row 7 sets top to 3, and maxTop is 5.
void EnsureVisible(Wnd* w, ListModel& m, bool scrolls) {
    RECT r;
    GetClientRect(w->handle, &r);
    int rows = VisibleRows(w, r.bottom);
    if (m.sel >= 0 && m.sel < m.top) m.top = m.sel;
    if (m.sel >= m.top + rows) m.top = m.sel - rows + 1;
    int maxTop = std::max(0, int(m.items.size()) - rows);
    m.top = std::clamp(m.top, 0, maxTop);
    if (scrolls) {
        // The range is set without redrawing, so the bar is drawn once, by SetScrollPos.
        SetScrollRange(w->handle, SB_VERT, 0, maxTop, FALSE);
        SetScrollPos(w->handle, SB_VERT, m.top, TRUE);
    }
}

void ChangeSel(Wnd* w, ListModel& m, int i, bool scrolls) {
    i = std::clamp(i, 0, int(m.items.size()) - 1);
    // Nothing is sent when the selection stays put, so dragging within one row notifies the parent
    // once at most.
    if (i == m.sel || m.items.empty()) return;
    m.sel = i;
    EnsureVisible(w, m, scrolls);
    InvalidateRect(w->handle, nullptr, FALSE);
    // Notify comes last because the parent's handler may destroy the control; callers return
    // without touching its state again.
    if (w->style & LBS_NOTIFY) Notify(w, LBN_SELCHANGE);
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    ListBoxState* s = State<ListBoxState>(w);
    if (message == WM_CREATE) {
        s->list.sorted = (w->style & LBS_SORT) != 0;
        s->scrolls = (w->style & WS_VSCROLL) != 0;
    }
    LRESULT r;
    // List messages are tried before the switch. Any of them may have changed the rows or the
    // selection, so the view is fitted and repainted before the answer goes back.
    if (ListMessage(s->list, message, wParam, lParam, false, &r)) {
        EnsureVisible(w, s->list, s->scrolls);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT c;
        GetClientRect(hwnd, &c);
        FillRect(dc, &c, ColourBrush(w, dc, CTLCOLOR_LISTBOX));
        PaintRows(dc, w, s->list, c, GetFocus() == hwnd);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // WM_PAINT fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
        if (message == WM_MOUSEMOVE && !s->tracking) return 0;
        if (message == WM_LBUTTONDOWN) {
            SetFocus(hwnd);
            // With the capture, moves keep arriving when the pointer leaves the box, which lets a
            // drag scroll the list.
            SetCapture(hwnd);
            s->tracking = true;
        }
        int y = int16_t(HIWORD(DWORD(lParam)));
        // The division would round a small negative y to 0, so a point above the box is made -1,
        // one row before top. With top 4 and rows of 16, y -3 gives row 3 and y 40 gives row 6.
        int row = s->list.top + (y < 0 ? -1 : y / std::max(1, RowHeight(w)));
        if (s->list.Valid(row)) ChangeSel(w, s->list, row, s->scrolls);
        return 0;
    }
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (w->style & LBS_NOTIFY) Notify(w, LBN_DBLCLK);
        return 0;
    case WM_KEYDOWN: {
        RECT c;
        GetClientRect(hwnd, &c);
        int page = VisibleRows(w, c.bottom);
        int sel = s->list.sel;
        // ChangeSel clamps the target, so a page step near the end stops at the last row. With
        // nothing selected sel is -1, and Down picks row 0.
        switch (wParam) {
        case VK_UP: ChangeSel(w, s->list, sel - 1, s->scrolls); break;
        case VK_DOWN: ChangeSel(w, s->list, sel + 1, s->scrolls); break;
        case VK_PRIOR: ChangeSel(w, s->list, sel - page, s->scrolls); break;
        case VK_NEXT: ChangeSel(w, s->list, sel + page, s->scrolls); break;
        case VK_HOME: ChangeSel(w, s->list, 0, s->scrolls); break;
        case VK_END: ChangeSel(w, s->list, int(s->list.items.size()) - 1, s->scrolls); break;
        default: break;
        }
        return 0;
    }
    case WM_CHAR: {
        char p[2] = {char(wParam), 0};
        // The search begins after the selected row and wraps, so typing the same letter again
        // steps through the rows that start with it.
        int i = s->list.Find(s->list.sel, p, false);
        if (i >= 0) ChangeSel(w, s->list, i, s->scrolls);
        return 0;
    }
    case WM_VSCROLL: {
        RECT c;
        GetClientRect(hwnd, &c);
        int page = VisibleRows(w, c.bottom), top = s->list.top;
        switch (wParam) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = LOWORD(DWORD(lParam)); break;
        default: return 0;
        }
        // Scrolling moves only top and may leave the selection out of view. With 20 items and a
        // page of 8, top stops at 12.
        s->list.top = std::clamp(top, 0, std::max(0, int(s->list.items.size()) - page));
        SetScrollPos(hwnd, SB_VERT, s->list.top, TRUE);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETFONT: return SetControlFont(w, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- COMBOBOX (drop-down list) ------------------------------------------------

struct ComboState {
    // Its top is the first row shown in the dropped list, and its sel stays the accepted choice
    // while the list is open.
    ListModel list;
    HWND drop;      // the dropped list, 0 when closed
    int dropSel;    // highlighted in the dropped list
    int before;     // selection when it dropped
};

constexpr int MAX_DROP_ROWS = 8;

// The dropped window keeps the handle of its combo box in its extra bytes, where OpenDrop puts it.
// The result is null when the handle is not set or the combo box is gone.
Wnd* ComboOfDrop(HWND drop) {
    Wnd* d = Find(drop);
    return d ? Find(HWND(d->extra.empty() ? 0 : d->extra[0])) : nullptr;
}

// The dropped list only paints. Mouse and keys go to the combo box, which holds the capture and
// the focus.
LRESULT DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Wnd* combo = ComboOfDrop(hwnd);
        RECT c;
        GetClientRect(hwnd, &c);
        FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
        if (combo) {
            ComboState* s = State<ComboState>(combo);
            // Works on a copy so that the highlighted row can be drawn as selected without
            // changing the real selection before it is accepted.
            ListModel view = s->list;
            view.sel = s->dropSel;
            PaintRows(dc, combo, view, c, false);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // A click must not activate the popup: the combo box would lose the focus, and its
    // WM_KILLFOCUS closes the list.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void CloseDrop(Wnd* w, bool accept) {
    ComboState* s = State<ComboState>(w);
    if (!s->drop) return;
    HWND drop = s->drop;
    // Cleared before anything else is called, because releasing the capture, destroying the window
    // or notifying can lead back here; the nested call then returns at the test above.
    s->drop = 0;
    if (GetCapture() == w->handle) ReleaseCapture();
    DestroyWindow(drop);
    HWND h = w->handle;
    Notify(w, CBN_CLOSEUP);
    // The parent may have destroyed the combo box while handling the notification, so it is looked
    // up again by handle before its state is used.
    if (!(w = Find(h))) return;
    s = State<ComboState>(w);
    if (accept && s->list.Valid(s->dropSel)) {
        // CBN_SELCHANGE goes out only for a different row, but CBN_SELENDOK follows either way.
        // Accepting with no row highlighted ends as a cancel.
        bool changed = s->dropSel != s->list.sel;
        s->list.sel = s->dropSel;
        InvalidateRect(h, nullptr, FALSE);
        if (changed) Notify(w, CBN_SELCHANGE);
        if ((w = Find(h))) Notify(w, CBN_SELENDOK);
    } else {
        Notify(w, CBN_SELENDCANCEL);
    }
}

void OpenDrop(Wnd* w) {
    ComboState* s = State<ComboState>(w);
    if (s->drop) return;
    // Sent before the rows are counted, so a parent that fills the list on CBN_DROPDOWN gets a
    // popup of the right size.
    Notify(w, CBN_DROPDOWN);
    int h = RowHeight(w);
    int rows = std::clamp(int(s->list.items.size()), 1, MAX_DROP_ROWS);
    s->dropSel = s->list.sel;
    // Puts the selected row on top unless that would leave blank rows below. With 20 items and 8
    // rows, selection 3 gives top 3, selection 15 gives 12, and no selection gives 0.
    s->list.top = std::max(0, std::min(s->list.sel, int(s->list.items.size()) - rows));
    int width = w->rect.right - w->rect.left;
    // A popup without a parent, so it can reach beyond the dialog's edges. The 2 added to the
    // height leaves room for the top and bottom border.
    HWND drop = CreateWindowEx(WS_EX_TOPMOST, DROP_CLASS, "", WS_POPUP | WS_BORDER, w->rect.left, w->rect.bottom,
                               width, rows * h + 2, 0, 0, 0, nullptr);
    if (!drop) return;
    SetWindowLong(drop, 0, LPARAM(w->handle));
    s->drop = drop;
    // Shown without activation, so the focus stays with the combo box; the capture then brings it
    // clicks made anywhere, which it needs to close the list.
    ShowWindow(drop, SW_SHOWNA);
    SetCapture(w->handle);
}

int DropRowAt(Wnd* w, POINT screen) {
    ComboState* s = State<ComboState>(w);
    Wnd* d = Find(s->drop);
    if (!d || !PtInRect(&d->client, screen)) return -1;
    // With top 12 and rows of 16, a point 35 pixels below the popup's top edge is row 14.
    int row = s->list.top + (screen.y - d->client.top) / std::max(1, RowHeight(w));
    return s->list.Valid(row) ? row : -1;
}

void SetComboSel(Wnd* w, int i) {
    ComboState* s = State<ComboState>(w);
    // A bad index is ignored, not clamped, so Up on row 0 asks for -1 and changes nothing, while
    // Down with no selection picks row 0.
    if (!s->list.Valid(i) || i == s->list.sel) return;
    s->list.sel = i;
    InvalidateRect(w->handle, nullptr, FALSE);
    HWND h = w->handle;
    Notify(w, CBN_SELCHANGE);
    if ((w = Find(h))) Notify(w, CBN_SELENDOK);
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    ComboState* s = State<ComboState>(w);
    if (message == WM_CREATE) s->list.sorted = (w->style & CBS_SORT) != 0;
    LRESULT r;
    if (ListMessage(s->list, message, wParam, lParam, true, &r)) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT c;
        GetClientRect(hwnd, &c);
        int button = GetSystemMetrics(SM_CXVSCROLL);
        RECT field{0, 0, int16_t(c.right - button), c.bottom};
        FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, &c, HBRUSH(GetStockObject(BLACK_BRUSH)));
        RECT arrow{int16_t(c.right - button), 0, c.right, c.bottom};
        FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &arrow, HBRUSH(GetStockObject(BLACK_BRUSH)));
        int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
        // Draws the arrow as four lines, one pixel high and 7, 5, 3 and 1 pixels wide.
        for (int i = 0; i < 4; ++i) {
            RECT l{int16_t(cx - 3 + i), int16_t(cy - 1 + i), int16_t(cx + 4 - i), int16_t(cy + i)};
            FillRect(dc, &l, HBRUSH(GetStockObject(BLACK_BRUSH)));
        }
        if (s->list.Valid(s->list.sel)) {
            bool focus = GetFocus() == hwnd;
            RECT t{2, 2, int16_t(field.right - 1), int16_t(c.bottom - 2)};
            if (focus) FillRect(dc, &t, GetSysColorBrush(COLOR_HIGHLIGHT));
            SelectObject(dc, FontOf(w));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            t.left = int16_t(t.left + 1);
            const std::string& txt = s->list.items[size_t(s->list.sel)].text;
            DrawText(dc, txt.c_str(), int(txt.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    // While the list is down the combo box claims all keys; otherwise IsDialogMessage would use
    // Enter and Escape to press the dialog's buttons.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | (s->drop ? DLGC_WANTALLKEYS : 0);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT p{int16_t(LOWORD(DWORD(lParam))), int16_t(HIWORD(DWORD(lParam)))};
        ClientToScreen(hwnd, &p);
        if (s->drop) {
            if (DropRowAt(w, p) >= 0) return 0;  // chosen on release
            CloseDrop(w, false);  // a click elsewhere, or on the box itself, closes it
            return 0;
        }
        SetFocus(hwnd);
        // Setting the focus runs other handlers, so the window is looked up again before the list
        // opens.
        if ((w = Find(hwnd))) OpenDrop(w);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->drop) {
            POINT p{int16_t(LOWORD(DWORD(lParam))), int16_t(HIWORD(DWORD(lParam)))};
            ClientToScreen(hwnd, &p);
            int row = DropRowAt(w, p);
            // Moving only changes the highlight, and leaving the rows keeps the last one.
            if (row >= 0 && row != s->dropSel) {
                s->dropSel = row;
                InvalidateRect(s->drop, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->drop) {
            POINT p{int16_t(LOWORD(DWORD(lParam))), int16_t(HIWORD(DWORD(lParam)))};
            ClientToScreen(hwnd, &p);
            int row = DropRowAt(w, p);
            // A release off the rows leaves the list open. A plain click on the box thus opens it
            // for a second click, while press, drag and release chooses in one go.
            if (row >= 0) {
                s->dropSel = row;
                CloseDrop(w, true);
            }
        }
        return 0;
    case WM_KEYDOWN: {
        bool alt = GetKeyState(VK_MENU) & 0x8000;
        if (s->drop) {
            switch (wParam) {
            // With the list down, arrows move only the highlight and the parent hears of the
            // choice on closing. With it closed, SetComboSel changes the selection and notifies at
            // once.
            case VK_UP:
            case VK_DOWN:
                s->dropSel = std::clamp(s->dropSel + (wParam == VK_UP ? -1 : 1), 0, int(s->list.items.size()) - 1);
                InvalidateRect(s->drop, nullptr, FALSE);
                return 0;
            case VK_RETURN:
            case VK_F4: CloseDrop(w, true); return 0;
            case VK_ESCAPE: CloseDrop(w, false); return 0;
            default: return 0;
            }
        }
        if (wParam == VK_F4 || (alt && wParam == VK_DOWN)) OpenDrop(w);
        else if (wParam == VK_UP || wParam == VK_LEFT) SetComboSel(w, s->list.sel - 1);
        else if (wParam == VK_DOWN || wParam == VK_RIGHT) SetComboSel(w, s->list.sel + 1);
        else if (wParam == VK_HOME) SetComboSel(w, 0);
        else if (wParam == VK_END) SetComboSel(w, int(s->list.items.size()) - 1);
        return 0;
    }
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN || wParam == VK_UP) {
            if (s->drop) CloseDrop(w, true);
            else OpenDrop(w);
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CHAR: {
        char p[2] = {char(wParam), 0};
        // Searches on from the highlight while dropped, otherwise from the selection.
        int i = s->list.Find(s->drop ? s->dropSel : s->list.sel, p, false);
        if (i < 0) return 0;
        if (s->drop) {
            s->dropSel = i;
            InvalidateRect(s->drop, nullptr, FALSE);
        } else {
            SetComboSel(w, i);
        }
        return 0;
    }
    case WM_KILLFOCUS:
        CloseDrop(w, false);
        if ((w = Find(hwnd))) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_DESTROY:
        if (s->drop) {
            // The dropped list is not a child of the combo box, so it does not go away with it and
            // must be destroyed here.
            DestroyWindow(s->drop);
            s->drop = 0;
        }
        return 0;
    case CB_SHOWDROPDOWN:
        if (wParam) OpenDrop(w);
        else CloseDrop(w, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s->drop ? TRUE : FALSE;
    case WM_SETFONT: return SetControlFont(w, wParam, lParam);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void RegisterListClasses() {
    // The double-click style makes the second of two quick clicks arrive as WM_LBUTTONDBLCLK,
    // which the combo box treats as a press. The 4 extra bytes of the dropped list hold its combo
    // box's handle.
    struct {
        const char* name;
        WNDPROC proc;
        UINT style;
        int extra;
    } classes[] = {{"LISTBOX", ListBoxProc, CS_DBLCLKS, 0},
                   {"COMBOBOX", ComboProc, CS_DBLCLKS, 0},
                   {DROP_CLASS, DropProc, CS_SAVEBITS, 4}};
    for (const auto& c : classes) {
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = c.extra;
        wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
        wc.lpszClassName = c.name;
        RegisterClass(&wc);
    }
}

}  // namespace user
