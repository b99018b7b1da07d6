// MessageBox: a modal window with the text, an icon and its buttons.
#include "platform/window_internal.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace user {
namespace {

// Shows a modal message box, or passes the request to an installed answer function that replies
// without a window. MessageBox measures the text, lays out the buttons in a Box on its own stack,
// points g_box at it, creates the window and runs a modal loop. BoxProc reaches that Box through
// g_box and turns clicks, keys and closing into a nonzero result, which ends the loop. MessageBox
// then enables the owner, destroys the window, gives the focus back and restores the previous
// g_box before its Box goes out of scope.
std::function<int(const char*, const char*, UINT)> g_answer;

// MessageBox fills this by position, so the order of the fields has to match its initialiser.
struct Box {
    std::string text;
    std::vector<int> buttons;
    // Index into buttons, which runs parallel to rects.
    int focus;
    // 0 while nothing is chosen; the modal loop waits for it to become nonzero.
    int result;
    RECT textRect;
    std::vector<RECT> rects;  // client coordinates
    HICON icon;               // 0 for none
};

Box* g_box = nullptr;
constexpr int MARGIN = 16;  // of the icon from the client's top-left corner

// The letter after & is the one WM_CHAR looks for; OK and Cancel have none, so no letter picks
// them.
const char* ButtonLabel(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
    }
}

// The system icon the type asks for, or 0.
HICON IconFor(UINT type) {
    switch (type & 0xF0) {
    case MB_ICONHAND: return LoadIcon(0, MAKEINTRESOURCE(IDI_HAND));
    case MB_ICONQUESTION: return LoadIcon(0, MAKEINTRESOURCE(IDI_QUESTION));
    case MB_ICONEXCLAMATION: return LoadIcon(0, MAKEINTRESOURCE(IDI_EXCLAMATION));
    case MB_ICONASTERISK: return LoadIcon(0, MAKEINTRESOURCE(IDI_ASTERISK));
    default: return 0;
    }
}

// The low four bits choose the set, listed from left to right. An unknown value gives the single
// OK button.
std::vector<int> ButtonsFor(UINT type) {
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Box* b = g_box;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (b) {
            RECT all;
            GetClientRect(hwnd, &all);
            FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
            SelectObject(dc, UiFont());
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            if (b->icon) DrawIcon(dc, MARGIN, MARGIN, b->icon);
            // DrawText takes a rectangle it may write to, so it gets a copy and the layout stays
            // as computed. DT_NOPREFIX shows an & in the message as itself, while the button
            // labels leave it out to get their letters underlined.
            RECT t = b->textRect;
            DrawText(dc, b->text.c_str(), int(b->text.size()), &t, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
            for (size_t i = 0; i < b->rects.size(); ++i) {
                RECT r = b->rects[i];
                FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
                FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
                if (int(i) == b->focus) {
                    RECT in = r;
                    InflateRect(&in, -1, -1);
                    FrameRect(dc, &in, HBRUSH(GetStockObject(BLACK_BRUSH)));
                }
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                DrawText(dc, ButtonLabel(b->buttons[i]), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONUP:
        if (b) {
            // The casts keep the sign: a low word of 0xFFFF becomes -1, left of the client area,
            // and not 65535.
            POINT p{int16_t(LOWORD(DWORD(lParam))), int16_t(HIWORD(DWORD(lParam)))};
            for (size_t i = 0; i < b->rects.size(); ++i)
                if (PtInRect(&b->rects[i], p)) b->result = b->buttons[i];
        }
        return 0;
    case WM_KEYDOWN:
        if (!b) return 0;
        if (wParam == VK_RETURN || wParam == VK_SPACE) b->result = b->buttons[size_t(b->focus)];
        else if (wParam == VK_ESCAPE) {
            // Escape answers IDCANCEL only if that button is there. A lone button answers too, so
            // an OK box gives IDOK; a Yes/No box ignores the key.
            for (int id : b->buttons)
                if (id == IDCANCEL) b->result = IDCANCEL;
            if (b->buttons.size() == 1) b->result = b->buttons[0];
        } else if (wParam == VK_TAB || wParam == VK_RIGHT || wParam == VK_LEFT) {
            int n = int(b->buttons.size());
            // Adding n - 1 steps back without going negative: with three buttons and focus 0, Left
            // gives (0 + 2) % 3 = 2. Shift reverses Tab and Right alike.
            b->focus = (b->focus + ((wParam == VK_LEFT || (GetKeyState(VK_SHIFT) & 0x8000)) ? n - 1 : 1)) % n;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_CHAR:
        if (b) {
            char c = char(wParam);
            for (int id : b->buttons) {
                const char* l = ButtonLabel(id);
                const char* amp = std::strchr(l, '&');
                // Setting bit 0x20 makes the letters match in either case: 'Y' (0x59) and 'y'
                // (0x79) both become 0x79.
                if (amp && (amp[1] | 0x20) == (c | 0x20)) b->result = id;
            }
        }
        return 0;
    case WM_CLOSE:
        // Only the result is set here. The window stays until MessageBox leaves its loop and
        // destroys it.
        if (b) b->result = b->buttons.size() == 1 ? b->buttons[0] : IDCANCEL;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// An empty function brings the real window back, since MessageBox tests g_answer before calling
// it.
void SetMessageBoxAnswer(std::function<int(const char*, const char*, UINT)> answer) {
    g_answer = std::move(answer);
}

}  // namespace user

using namespace user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    EnsureUser();
    if (g_answer) return g_answer(text ? text : "", caption ? caption : "Error", type);
    static bool registered = false;
    // The flag alone is not enough: when the class can no longer be found, it is registered again.
    if (!registered || !GetClassInfo(0, "#32770", nullptr)) {
        WNDCLASS wc{};
        wc.lpfnWndProc = BoxProc;
        wc.lpszClassName = "#32770";
        RegisterClass(&wc);
        registered = true;
    }
    Box box{text ? text : "", ButtonsFor(type), (type & MB_DEFBUTTON2) ? 1 : 0, 0, {}, {}, IconFor(type)};
    // A second default button on a one-button box would index past the end of buttons, so the
    // focus falls back to the first.
    if (box.focus >= int(box.buttons.size())) box.focus = 0;
    HDC dc = GetDC(0);
    SelectObject(dc, UiFont());
    // The icon and its margin come off the 320 pixel wrapping width: a 32 pixel icon leaves 320 -
    // 32 - 16 = 272. DT_CALCRECT then draws nothing and puts the size of the wrapped text in t.
    RECT t{0, 0, int16_t(box.icon ? 320 - GetSystemMetrics(SM_CXICON) - MARGIN : 320), 0};
    DrawText(dc, box.text.c_str(), int(box.text.size()), &t, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ReleaseDC(0, dc);
    int bw = 72, bh = 24, gap = 12;
    // Three buttons need 3 * 72 + 2 * 12 = 240 pixels.
    int buttonsW = int(box.buttons.size()) * bw + int(box.buttons.size() - 1) * gap;
    // With an icon the text stands to its right, centred on it when shorter.
    int iconW = box.icon ? GetSystemMetrics(SM_CXICON) + MARGIN : 0, iconH = box.icon ? GetSystemMetrics(SM_CYICON) : 0;
    int textTop = 12 + std::max<int>(0, (iconH - t.bottom) / 2);
    int cw = std::max<int>(iconW + t.right + 32, buttonsW + 32);
    // Without an icon, text 16 high ends at 12 + 16 = 28, so ch is 28 + 16 + 24 + 12 = 80 and the
    // buttons run from 44 to 68.
    int ch = std::max<int>(textTop + t.bottom, MARGIN + iconH) + 16 + bh + 12;
    box.textRect = RECT{int16_t(16 + iconW), int16_t(textTop), int16_t(16 + iconW + t.right), int16_t(textTop + t.bottom)};
    int x = (cw - buttonsW) / 2;
    for (size_t i = 0; i < box.buttons.size(); ++i, x += bw + gap)
        box.rects.push_back(RECT{int16_t(x), int16_t(ch - bh - 12), int16_t(x + bw), int16_t(ch - 12)});
    RECT outer{0, 0, int16_t(cw), int16_t(ch)};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
    int w = outer.right - outer.left, h = outer.bottom - outer.top;
    int sx = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, sy = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    CancelModes();
    Box* outerBox = g_box;
    g_box = &box;
    HWND top = owner ? (TopLevelOf(Find(owner)) ? TopLevelOf(Find(owner))->handle : 0) : 0;
    // An owner that was already disabled, say by another modal window, must still be disabled when
    // this box ends.
    bool ownerWasEnabled = top && IsWindowEnabled(top);
    HWND focus = GetFocus();
    HWND hwnd = CreateWindowEx(WS_EX_DLGMODALFRAME, "#32770", caption ? caption : "Error", style, sx, sy, w, h,
                               top, 0, 0, nullptr);
    // The owner is not disabled yet, so g_box is all there is to put back.
    if (!hwnd) {
        g_box = outerBox;
        return 0;
    }
    if (ownerWasEnabled) EnableWindow(top, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(hwnd);
    RunModalLoop([&] { return box.result != 0 || !IsWindow(hwnd); },
                 [&] {
                     if (top && IsWindow(top)) SendMessage(top, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(hwnd));
                 });
    // NextToActivate passes over disabled windows, so the owner has to be enabled before the box
    // goes, or the activation could not return to it.
    if (ownerWasEnabled) EnableWindow(top, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (focus && IsWindow(focus)) SetFocus(focus);
    g_box = outerBox;
    // No result means that something else destroyed the window, which counts as Cancel.
    return box.result ? box.result : IDCANCEL;
}
