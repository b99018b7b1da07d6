// DefWindowProc: what a window does with the messages its procedure passes on.
#include "platform/window_internal.h"

#include <algorithm>
#include <cstring>

namespace user {
void TrackMoveSize(HWND h, WPARAM cmd, POINT start);
void RunSystemMenu(Wnd* w);
bool MenuKeyAlone(int vk);
void ScrollBarMouse(Wnd* w, int hit, POINT screen);

namespace {

HBRUSH BackgroundBrush(const Wnd* w) {
    HBRUSH b = w->cls->background;
    // A class may give a system colour index plus 1 in place of a brush. COLOR_WINDOW + 1 is 6 and
    // yields the brush of colour 5. The plus 1 keeps colour 0 apart from 0, which means no
    // background.
    if (b >= 1 && b <= COLOR_BTNHIGHLIGHT + 1) return GetSysColorBrush(int(b) - 1);
    return b;
}

HCURSOR CursorForHit(int hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return LoadCursor(0, MAKEINTRESOURCE(IDC_SIZEWE));
    case HTTOP:
    case HTBOTTOM: return LoadCursor(0, MAKEINTRESOURCE(IDC_SIZENS));
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return LoadCursor(0, MAKEINTRESOURCE(IDC_SIZENWSE));
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return LoadCursor(0, MAKEINTRESOURCE(IDC_SIZENESW));
    default: return LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    }
}

// The halves are signed, so a point left of or above the origin survives: 0xFFF6 is -10, not
// 65526.
POINT PointOf(LPARAM lp) { return POINT{int16_t(LOWORD(DWORD(lp))), int16_t(HIWORD(DWORD(lp)))}; }

}  // namespace
}  // namespace user

using namespace user;

// A message sent from here can end in the window's destruction, which makes w stale. The two
// WINDOWPOS cases therefore look it up again before going on; new code that uses w after a send
// must do the same.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // A name up to 0xFFFF is a number and not a string, so it must not be read as a pointer.
        if (cs && cs->lpszName && uintptr_t(cs->lpszName) > 0xFFFF) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: return 0;
    case WM_NCHITTEST: return NcHitTest(w, PointOf(lParam));
    case WM_NCPAINT: NcPaint(w, IsActiveCaption(w)); return 0;
    // Paints the state that wParam announces, not the one IsActiveCaption reports, which may not
    // have changed yet.
    case WM_NCACTIVATE: NcPaint(w, wParam != 0); return TRUE;
    case WM_ACTIVATE:
        // The high word is set for a minimised window, which gets no focus.
        if (wParam != WA_INACTIVE && !HIWORD(DWORD(lParam))) SetFocus(hwnd);
        return 0;
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        w->text = t ? t : "";
        // WS_CAPTION is two bits, one of them the plain border, so both must be present before
        // there is a caption to repaint.
        if ((w->style & WS_CAPTION) == WS_CAPTION && IsVisibleChain(w)) NcPaint(w, IsActiveCaption(w));
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0) return 0;
        // Leaves room for the ending zero: "Hello" with wParam 4 copies "Hel" and returns 3. The
        // test above keeps a wParam of 0 from wrapping here.
        size_t n = std::min<size_t>(w->text.size(), size_t(wParam) - 1);
        std::memcpy(out, w->text.data(), n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair draws nothing itself but validates the update region. Without it the window
        // would be asked to paint again and again.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH b = BackgroundBrush(w);
        // Answering 0 tells the asker that the background was not erased.
        if (!b) return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(HDC(wParam), &r, b);
        return 1;
    }
    case WM_WINDOWPOSCHANGING: {
        // A sizable or overlapped window keeps to the sizes it answers to
        // WM_GETMINMAXINFO.
        WINDOWPOS* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp || (wp->flags & SWP_NOSIZE) || (w->style & WS_MINIMIZE)) return 0;
        if (!(w->style & WS_THICKFRAME) && (w->style & (WS_POPUP | WS_CHILD))) return 0;
        MINMAXINFO mmi;
        // QueryMinMax asks the window itself, whose procedure may destroy it, so w is looked up
        // afresh.
        if (!QueryMinMax(hwnd, &mmi) || !(w = Find(hwnd))) return 0;
        if (w->style & WS_MAXIMIZE) {
            wp->cx = int16_t(std::min<int>(wp->cx, mmi.ptMaxSize.x));
            wp->cy = int16_t(std::min<int>(wp->cy, mmi.ptMaxSize.y));
        } else {
            // std::clamp needs its low bound not above its high one, so the maximum is raised to
            // the minimum if it is smaller. With a minimum of 100 and a maximum of 50, the width
            // becomes 100.
            wp->cx = int16_t(std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x)));
            wp->cy = int16_t(std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y)));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        // The place first, then the size.
        const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        // A changed frame can shift the client area though the window itself stays put, so it
        // counts as both a move and a resize.
        if (!(wp->flags & SWP_NOMOVE) || (wp->flags & SWP_FRAMECHANGED)) {
            Wnd* p = Find(w->parent);
            if (p)
                SendMessage(hwnd, WM_MOVE, 0,
                            MAKELPARAM(WORD(w->client.left - p->client.left), WORD(w->client.top - p->client.top)));
            // The WM_MOVE handler may have destroyed the window.
            if (!(w = Find(hwnd))) return 0;
        }
        if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
            WPARAM kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                          : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                     : SIZE_RESTORED;
            SendMessage(hwnd, WM_SIZE, kind,
                        MAKELPARAM(WORD(w->client.right - w->client.left), WORD(w->client.bottom - w->client.top)));
        }
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_SETCURSOR: {
        int hit = int(int16_t(LOWORD(DWORD(lParam))));
        // The parent is asked first, and a nonzero answer from it settles the cursor. As parents
        // that are children pass it on in turn, the outermost window has the first say.
        if ((w->style & WS_CHILD) && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (hit == HTERROR) return FALSE;
        if (hit == HTCLIENT) {
            // Without a class cursor the pointer is left as it is.
            if (!w->cls->cursor) return FALSE;
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        SetCursor(CursorForHit(hit));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        if (w->style & WS_CHILD) {
            // A nonzero answer from the parent is passed back in place of the default activation.
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN: NcButtonDown(w, int(int16_t(wParam)), PointOf(lParam)); return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            SendMessage(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        else if (wParam == HTSYSMENU)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits carry details such as the edge being sized, so they are masked for the
        // comparison, while TrackMoveSize gets the whole wParam.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MOVE:
        case SC_SIZE: TrackMoveSize(hwnd, wParam, PointOf(lParam)); return 0;
        // lParam is 0 when Alt or F10 was pressed alone (WM_SYSKEYUP) and the typed character when
        // it comes from WM_SYSCHAR; MenuBarKey is told which.
        case SC_KEYMENU:
            // Alt+Space opens a window's system menu, Alt+Hyphen an MDI child's.
            if (lParam == ' ' || (lParam == '-' && (w->style & WS_CHILD))) RunSystemMenu(w);
            else MenuBarKey(w, WPARAM(lParam), lParam != 0);
            return 0;
        case SC_MOUSEMENU: RunSystemMenu(w); return 0;
        case SC_VSCROLL:
        case SC_HSCROLL:
            ScrollBarMouse(w, (wParam & 0xFFF0) == SC_VSCROLL ? HTVSCROLL : HTHSCROLL, PointOf(lParam));
            return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
            // Posted, not sent, so the close runs after this key message is done with.
            if (Wnd* top = TopLevelOf(w)) PostMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSKEYUP:
        // Alt or F10 pressed and released alone enters the menu bar, on the
        // release; one that left a menu, or went with a click, does not.
        if ((wParam == VK_MENU || wParam == VK_F10) && !(GetKeyState(VK_CONTROL) & 0x8000)) {
            if (MenuKeyAlone(int(wParam)))
                if (Wnd* top = TopLevelOf(w)) SendMessage(top->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        if (Wnd* top = TopLevelOf(w)) {
            // Escape is no menu letter and is swallowed here.
            if (wParam == VK_ESCAPE) return 0;
            SendMessage(top->handle, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
        }
        return 0;
    case WM_CTLCOLOR: {
        HDC dc = HDC(wParam);
        // The text background and the returned brush use the same colour, so text leaves no
        // visible box on the control.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    case WM_CANCELMODE:
        // Capture held by another window is left alone.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_SETFONT: w->font = HFONT(wParam); return 0;
    case WM_GETFONT: return w->font;
    default: return 0;
    }
}
