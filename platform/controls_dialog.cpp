// Dialog keyboard handling over the controls of a window: Tab order, groups,
// the default button, Escape, mnemonics; and the dialog item helpers.
#include "platform/window_internal.h"

#include <cctype>
#include <vector>

namespace user {
namespace {

// A null window counts as unusable, so callers can pass the result of Find straight in.
bool Usable(const Wnd* w) { return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED); }

// The dialog's controls in order, searching into child windows that are
// not controls themselves is not needed: controls are direct children.
std::vector<HWND> Controls(HWND dialog) {
    // The list is returned as a copy, so a handler that adds or destroys children while a caller
    // walks it and sends messages does not upset the loop. Callers look each handle up again.
    Wnd* d = Find(dialog);
    return d ? d->children : std::vector<HWND>{};
}

// The control of dialog that holds window (window itself or an ancestor).
HWND ControlOf(HWND dialog, HWND window) {
    // Climbs parent by parent to the direct child of dialog. The dialog itself yields 0, because
    // no window above it has the dialog as parent.
    Wnd* w = Find(window);
    while (w && w->parent != dialog) w = Find(w->parent);
    return w ? w->handle : 0;
}

// Passing the message lets the control claim just that key; nullptr asks what it is in general. No
// control gives 0, which claims nothing.
UINT DlgCode(HWND control, const MSG* msg) {
    return control ? UINT(SendMessage(control, WM_GETDLGCODE, 0, LPARAM(msg))) : 0;
}

void FocusControl(HWND control) {
    if (!control) return;
    SetFocus(control);
    // The flag must be tested first: EM_SETSEL has the same number as BM_SETCHECK and
    // LB_ADDSTRING, so another kind of control would take it as a different order. The range 0 to
    // 0xFFFF selects the whole text.
    if (DlgCode(control, nullptr) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void Press(HWND dialog, HWND button, int id) {
    if (button && (DlgCode(button, nullptr) & DLGC_BUTTON)) {
        // The button shows pressed for the moment of the press.
        SendMessage(button, BM_SETSTATE, TRUE, 0);
        SendMessage(button, BM_SETSTATE, FALSE, 0);
    }
    // Sent even when button is 0, which is how Enter and Escape still give the dialog IDOK or
    // IDCANCEL when it has no such button.
    SendMessage(dialog, WM_COMMAND, WPARAM(id), MAKELPARAM(button, BN_CLICKED));
}

HWND DefaultButton(HWND dialog, HWND focus) {
    // A focused push button of either kind takes Enter ahead of the dialog's default button.
    if (focus && (DlgCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return focus;
    for (HWND c : Controls(dialog))
        if (Usable(Find(c)) && (DlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON)) return c;
    return 0;
}

char MnemonicOf(const std::string& t) {
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == '&') {
            // A doubled ampersand is a literal one and both are skipped: "Save && E&xit" gives
            // 'x'. The loop stops one short of the end, so a trailing ampersand marks nothing.
            if (t[i + 1] == '&') {
                ++i;
                continue;
            }
            return char(std::tolower(static_cast<unsigned char>(t[i + 1])));
        }
    return 0;
}

}  // namespace
}  // namespace user

using namespace user;

HWND GetDlgItem(HWND dialog, int id) {
    for (HWND c : Controls(dialog))
        if (Wnd* w = Find(c))
            if (WORD(w->menu) == WORD(id)) return c;
    return 0;
}

int GetDlgCtrlID(HWND window) {
    Wnd* w = Find(window);
    // The menu field holds an id only for child windows, so others answer 0.
    return (w && (w->style & WS_CHILD)) ? int(w->menu) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> list = Controls(dialog);
    int n = int(list.size());
    if (n == 0) return 0;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[size_t(i)] == control) at = i;
    for (int k = 1; k <= n; ++k) {
        // An unknown control starts the search at the first entry, or at the last when going back.
        // Adding n before the second remainder keeps the index positive: with n 4, at 0 and
        // previous set, -1 becomes 3. The last step, k == n, comes back to control itself.
        int i = at < 0 ? (previous ? n - k : k - 1) : ((at + (previous ? -k : k)) % n + n) % n;
        Wnd* w = Find(list[size_t(i)]);
        if (Usable(w) && (w->style & WS_TABSTOP)) return w->handle;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> list = Controls(dialog);
    int n = int(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[size_t(i)] == control) at = i;
    if (at < 0) return 0;
    // The group runs from its WS_GROUP control to the one before the next.
    int first = at;
    while (first > 0 && !(Find(list[size_t(first)])->style & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < n && !(Find(list[size_t(last + 1)])->style & WS_GROUP)) ++last;
    int size = last - first + 1;
    for (int k = 1; k <= size; ++k) {
        // Wraps inside the group only: with first 2, size 3 and at 4, a step forward gives offset
        // 0, which is index 2 again.
        int off = ((at - first + (previous ? -k : k)) % size + size) % size;
        Wnd* w = Find(list[size_t(first + off)]);
        if (Usable(w)) return w->handle;
    }
    return control;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) return FALSE;
    SendMessage(c, BM_SETCHECK, WPARAM(check), 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) { return UINT(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0)); }

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    // Ids in the range that have no control are passed over, since the result of CheckDlgButton is
    // ignored.
    for (int id = first; id <= last; ++id) CheckDlgButton(dialog, id, id == check ? 1 : 0);
    return TRUE;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !Find(dialog)) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND focus = GetFocus();
    HWND control = ControlOf(dialog, msg->hwnd);
    UINT code = DlgCode(msg->hwnd, msg);
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
        switch (msg->wParam) {
        case VK_TAB:
            // Here and for the arrows, break hands the key to the control through the dispatch at
            // the end.
            if (code & DLGC_WANTTAB) break;
            FocusControl(GetNextDlgTabItem(dialog, control, shift));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, control, back);
            if (next && next != control) {
                FocusControl(next);
                // Arrows move the choice among radio buttons.
                if (DlgCode(next, nullptr) & DLGC_RADIOBUTTON) {
                    Wnd* nw = Find(next);
                    // The low four bits hold the button kind; flags such as BS_LEFTTEXT lie above
                    // them. The simulated Space makes the button check itself just as a typed one
                    // would.
                    if (nw && (nw->style & 0x0F) == BS_AUTORADIOBUTTON) {
                        SendMessage(next, WM_KEYDOWN, VK_SPACE, 0);
                        SendMessage(next, WM_KEYUP, VK_SPACE, 0);
                    }
                }
            }
            return TRUE;
        }
        case VK_RETURN: {
            // A focus outside this dialog is not considered, so a button elsewhere cannot take the
            // Enter.
            HWND def = DefaultButton(dialog, focus && IsChild(dialog, focus) ? focus : 0);
            Press(dialog, def, def ? GetDlgCtrlID(def) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE: Press(dialog, GetDlgItem(dialog, IDCANCEL), IDCANCEL); return TRUE;
        default: break;
        }
    }
    // List boxes ask for characters, so typed letters search their rows instead of firing
    // mnemonics.
    if (msg->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))) {
        char c = char(std::tolower(int(msg->wParam & 0xFF)));
        for (HWND h : Controls(dialog)) {
            Wnd* w = Find(h);
            if (!Usable(w) || MnemonicOf(w->text) != c) continue;
            UINT kind = DlgCode(h, nullptr);
            if (kind & DLGC_STATIC) {
                // A label gives its mnemonic to the control after it.
                HWND next = GetNextDlgTabItem(dialog, h, FALSE);
                FocusControl(next);
            } else if (kind & DLGC_BUTTON) {
                SetFocus(h);
                SendMessage(h, WM_KEYDOWN, VK_SPACE, 0);
                SendMessage(h, WM_KEYUP, VK_SPACE, 0);
            } else {
                FocusControl(h);
            }
            return TRUE;
        }
    }
    // The message is dispatched here, so a caller that gets TRUE must not dispatch it again.
    // TranslateMessage is what produces the WM_CHAR that the mnemonic search above needs.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int max) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // A missing control leaves the caller an empty string rather than an untouched buffer.
        if (text && max > 0) text[0] = 0;
        return 0;
    }
    return UINT(GetWindowText(c, text, max));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowText(c, text) : FALSE;
}
