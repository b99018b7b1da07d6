/*
 * Implements the controls a pane shows: text and icons drawn straight onto it, and edit fields,
 * buttons and combo boxes backed by Win32 child windows. A windowed control pairs its window with
 * a copy of the text, title or value in the object. Attach builds the window, the setters store
 * the copy before updating the window, and the text and value getters refresh the copy from a live
 * window first. Notifications enter through HandleCommand, which turns away other windows'
 * messages and hands the codes it acts on to KeyDown, Clicked or SelectionChanged.
 */
#include "app/controls.h"

#include <cstring>

#include "app/application.h"
#include "app/drawing.h"
#include "app/pane.h"
#include "app/window.h"
#include "core/array.h"
#include "platform/pool.h"
#include "platform/user.h"

namespace {

constexpr DWORD EDIT_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP;  // 0x50830000
constexpr DWORD COMBO_STYLE = WS_VSCROLL | WS_GROUP | WS_TABSTOP | CBS_HASSTRINGS | CBS_DROPDOWNLIST;
constexpr UINT REDRAW_NOW = RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN;
constexpr int TEXT_BUFFER = 256;  // 255 characters and the terminator

bool OwnerVisible(O_Pane* pane) { return pane && pane->owner && pane->owner->IsVisible(); }

// The pane must already have a window, which Attach checks. Rect holds edges while the API wants a
// size, so left 10 and right 90 give a width of 80. The id travels in the menu parameter, through
// uint16_t so that a negative one is not sign-extended: -1 arrives as 65535.
HWND CreateChild(const char* className, const char* text, DWORD style, const Rect& r, O_Pane* pane,
                 int16_t id) {
    return CreateWindowEx(WS_EX_NOPARENTNOTIFY, className, text, style, r.left, r.top, r.right - r.left,
                          r.bottom - r.top, pane->Handle(), HMENU(uint16_t(id)),
                          AppInstance(), nullptr);
}

void ApplyFont(HWND window, const ControlFont& f) {
    if (window) SendMessage(window, WM_SETFONT, WPARAM(GetFont(f.number, f.size, f.style)), 0);
}

void MoveChild(HWND window, const Rect& r) {
    if (window) MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void Redraw(HWND window) {
    if (window) RedrawWindow(window, nullptr, 0, REDRAW_NOW);
}

// Win16 packs a selection range into lParam: first in the low word, last in
// the high one, so (0, -1) is 0xFFFF0000.
LPARAM PackRange(int16_t first, int16_t last) {
    return LPARAM(uint32_t(uint16_t(first)) | (uint32_t(uint16_t(last)) << 16));
}

}  // namespace

int16_t ButtonIdForTitle(const char* title) {
    static const struct {
        const char* title;
        int16_t id;
    } ids[] = {{"OK", IDOK}, {"Cancel", IDCANCEL}, {"&Yes", IDYES}, {"&No", IDNO}};
    // The ampersand counts in the comparison, so "Yes" without it gets the default id, as does a
    // null title.
    for (const auto& entry : ids)
        if (title && std::strcmp(title, entry.title) == 0) return entry.id;
    return CONTROL_ID_DEFAULT;
}

char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(PoolAllocate(n, false));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void FreeText(char* text) { PoolFree(text); }

// ---- Static text -------------------------------------------------------------------------------

void O_StaticText::Init() {
    O_Control::Init();
    text = nullptr;
}

void O_StaticText::Destroy() {
    FreeText(text);
    text = nullptr;
    O_Control::Destroy();
}

void O_StaticText::Draw() {
    if (!text || !OwnerVisible(owner)) return;
    Rect r;
    GetRect(&r);
    const bool ownMode = (font.flags & 2) != 0;
    SelectFontNumber(font.number, font.size, font.style);
    if (!ownMode) SetBackMode(BackModeTransparent);
    RECT box = ToRECT(r);
    // DrawText returns 0 when it fails; the text then goes out as a single unwrapped line.
    if (!DrawText(GetDrawDC(), text, -1, &box, DT_WORDBREAK | DT_NOPREFIX))
        TextOut(GetDrawDC(), r.left, r.top, text, int(std::strlen(text)));
    // The selected font outlives this call, so the default goes back for whatever draws next.
    SelectFontNumber(CONTROL_FONT_DEFAULT.number, CONTROL_FONT_DEFAULT.size, CONTROL_FONT_DEFAULT.style);
    if (!ownMode) SetBackMode(0);
}

void O_StaticText::SetText(const char* value) {
    // Copied before the old text is freed, so value may point into the current text. If the
    // allocation fails, text becomes null, which the readers treat as empty.
    char* copy = CopyText(value ? value : "");
    FreeText(text);
    text = copy;
}

void O_StaticText::GetText(char* out) { std::strcpy(out, text ? text : ""); }

int16_t O_StaticText::TextLength() { return int16_t(text ? std::strlen(text) : 0); }

// ---- Edit field -------------------------------------------------------------------------------

void O_EditField::Init() {
    O_StaticText::Init();
    window = 0;
}

void O_EditField::Destroy() {
    if (window) DestroyWindow(window);
    window = 0;
    O_StaticText::Destroy();
}

void O_EditField::Attach(O_Pane* pane) {
    owner = pane;
    if (!text) O_StaticText::SetText("");
    if (!pane || !pane->Handle()) return;
    window = CreateChild("EDIT", text, EDIT_STYLE, rect, pane, CONTROL_ID_DEFAULT);
    ApplyFont(window, font);
}

void O_EditField::KeepWindowText() {
    // The window may hold more than the old copy: read into a full buffer,
    // then replace the copy.
    char buffer[TEXT_BUFFER];
    GetWindowText(window, buffer, TEXT_BUFFER);
    // Calls the base version by name so that only the copy changes; the override would write the
    // text back into the window as well.
    O_StaticText::SetText(buffer);
}

// The handle is cleared so that a later Destroy does not destroy a window
// that the number may now belong to.
void O_EditField::Detach() {
    if (window) {
        // Has to run while the window still exists, or edits made since the last read would be
        // lost.
        KeepWindowText();
        DestroyWindow(window);
        window = 0;
    }
    owner = nullptr;
}

void O_EditField::Draw() { Redraw(window); }

void O_EditField::Refresh() {
    if (!owner) return;
    owner->BeginDraw();
    owner->EndDraw();
}

int16_t O_EditField::MouseDown(Point, int32_t) { return 0; }

void O_EditField::SetRect(const Rect& r) {
    // Stored even without a window, since the next Attach creates the child at this rect.
    rect = r;
    MoveChild(window, r);
}

void O_EditField::SelectText(int16_t first, int16_t last) {
    if (!window) return;
    SendMessage(window, EM_SETSEL, 0, PackRange(first, last));
    ::SetFocus(window);
}

void O_EditField::TakeFocus() {
    if (owner) owner->SelectEditText(this);
    SelectText(0, 32767);
}

void O_EditField::SetDrawTarget(void*) {}

// The caret goes only to a field that holds the focus: made on another it
// would take the focused field's caret away.
void O_EditField::Enable(int16_t on) {
    if (!window) return;
    if (on) {
        EnableWindow(window, TRUE);
        if (GetFocus() == window) {
            Rect r;
            GetRect(&r);
            // Width 0 gives the system's border width, and the height leaves 4 pixels of the rect
            // free: a field 20 high gets a caret of 16.
            CreateCaret(window, 0, 1, r.bottom - r.top - 4);
            ShowCaret(window);
        }
    } else {
        // Comes before the window is disabled, so an override can still work with an active field;
        // the answer is ignored.
        KeyDown(DISABLE_KEY, 0);
        if (GetFocus() == window) DestroyCaret();
        EnableWindow(window, FALSE);
    }
}

intptr_t O_EditField::HandleCommand(HWND child, uint16_t code) {
    if (!window || child != window) return 0;
    // The flags are 0 whatever keys are down, so leaving with Shift+Tab commits too instead of
    // being turned away by the modifier test.
    if (code == EN_KILLFOCUS) KeyDown(COMMIT_KEY, 0);
    return intptr_t(window);
}

void O_EditField::SetFocus() {
    if (window) ::SetFocus(window);
}

void O_EditField::SetText(const char* value) {
    O_StaticText::SetText(value);
    if (window) SetWindowText(window, text ? text : "");
}

void O_EditField::GetText(char* out) {
    if (window) KeepWindowText();
    O_StaticText::GetText(out);
}

int16_t O_EditField::TextLength() {
    return window ? int16_t(GetWindowTextLength(window)) : O_StaticText::TextLength();
}

int16_t O_EditField::KeyDown(uint16_t key, int32_t flags) {
    if (flags & KEY_SHIFT_OR_ALT) return 0;
    return key == 9 || key == 13 || key == COMMIT_KEY ? 1 : 0;
}

// ---- Icon -------------------------------------------------------------------------------------

void O_IconControl::Init() {
    O_Control::Init();
    icon = 0;
    iconId = 0;
}

void O_IconControl::Destroy() {
    if (icon) DestroyIcon(icon);
    icon = 0;
    O_Control::Destroy();
}

void O_IconControl::Load(int16_t value) {
    if (icon) DestroyIcon(icon);
    iconId = value;
    icon = LoadIcon(0, MAKEINTRESOURCE(uintptr_t(uint16_t(value))));
}

void O_IconControl::Draw() {
    if (!icon || !OwnerVisible(owner)) return;
    // The rect's width and height play no part: DrawIcon uses the system's icon size.
    DrawIcon(GetDrawDC(), rect.left, rect.top, icon);
}

// ---- Buttons ----------------------------------------------------------------------------------

void O_Button::Init() {
    O_Control::Init();
    window = 0;
    title = nullptr;
    value = 0;
    group = nullptr;
    id = CONTROL_ID_DEFAULT;
}

O_Button* O_Button::GroupMember(int32_t index) const {
    O_Button** at = group ? group->At<O_Button*>(index) : nullptr;
    return at ? *at : nullptr;
}

void O_Button::LeaveGroup() {
    if (!group) return;
    O_Button* self = this;
    int32_t at = group->Find(&self);
    if (at >= 0) group->Delete(at);
    // The members own the list jointly and the last one out destroys it: with three buttons the
    // count falls to 2, then 1, then 0. Whoever created the list must not destroy it as well.
    if (group->Count() == 0) group->Destroy();
    group = nullptr;
}

void O_Button::Destroy() {
    LeaveGroup();
    if (window) DestroyWindow(window);
    window = 0;
    FreeText(title);
    title = nullptr;
    O_Control::Destroy();
}

void O_Button::Attach(O_Pane* pane) {
    owner = pane;
    if (!title) SetTitle("");
    if (!pane || !pane->Handle()) return;
    // ClassName and Style are virtual, so subclasses get their own kind of window through this one
    // path. JoinGroup has to come before attaching, because Style reads the group here and joining
    // later does not restyle the window.
    window = CreateChild(ClassName(), title, Style() | WS_CHILD | WS_VISIBLE, rect, pane, id);
    ApplyFont(window, font);
}

// The handle is cleared so that a later Destroy does not destroy a window
// that the number may now belong to.
void O_Button::Detach() {
    if (!window) return;
    owner = nullptr;
    DestroyWindow(window);
    window = 0;
}

void O_Button::Draw() { Redraw(window); }

int16_t O_Button::MouseDown(Point, int32_t) { return 0; }

void O_Button::SetRect(const Rect& r) {
    if (r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom) return;
    rect = r;
    if (owner) MoveChild(window, r);
}

void O_Button::SetDrawTarget(void*) {}

void O_Button::Enable(int16_t on) {
    if (window) EnableWindow(window, on ? TRUE : FALSE);
}

int16_t O_Button::IsReady() { return window ? 1 : 0; }

void O_Button::SetFont(const ControlFont& f) {
    font = f;
    ApplyFont(window, font);
}

// Arrow keys in a dialog move between one WS_GROUP control and the next, so the first member alone
// opens the group: of A, B and C only A carries the style. A button without a list forms its own
// group.
uint32_t O_Button::Style() { return !group || GroupMember(0) == this ? WS_GROUP : 0; }

intptr_t O_Button::HandleCommand(HWND child, uint16_t code) {
    if (!window || child != window) return 0;
    HWND self = window;  // Clicked may end the dialog and this control with it
    if (code == BN_CLICKED) Clicked();
    return intptr_t(self);
}

void O_Button::SetFocus() {
    if (window) ::SetFocus(window);
}

const char* O_Button::ClassName() { return "BUTTON"; }

void O_Button::Clicked() {}

void O_Button::SetValue(int16_t v) {
    value = v;
    // BM_SETCHECK sends no BN_CLICKED, so Clicked can call this without coming back to itself.
    if (window) SendMessage(window, BM_SETCHECK, WPARAM(uint16_t(v)), 0);
}

int16_t O_Button::GetValue() {
    if (window) value = int16_t(SendMessage(window, BM_GETCHECK, 0, 0));
    return value;
}

void O_Button::SetTitle(const char* text) {
    char* copy = CopyText(text ? text : "");
    FreeText(title);
    title = copy;
    if (window) SetWindowText(window, title ? title : "");
}

void O_Button::GetTitle(char* out) { std::strcpy(out, title ? title : ""); }

void O_Button::JoinGroup(O_Array* list) {
    group = list;
    O_Button* self = this;
    if (list) list->Append(&self);
}

void O_PushButton::Init() {
    O_Button::Init();
    isDefault = 0;
}

void O_PushButton::Attach(O_Pane* pane) {
    O_Button::Attach(pane);
    if (isDefault) SetFocus();
}

void O_PushButton::Draw() { O_Button::Draw(); }

uint32_t O_PushButton::Style() {
    return O_Button::Style() | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void O_PushButton::Clicked() {}

// The window's style follows the flag, so that Enter finds the default
// button even when the focus is elsewhere.
void O_PushButton::SetDefault(int16_t on) {
    // Kept even without a window, for Style to read at the next Attach. The previous default
    // button is not cleared here; O_DialogPane::SetFocusControl does that.
    isDefault = on;
    if (!window) return;
    SendMessage(window, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    if (on) SetFocus();
}

uint32_t O_CheckBox::Style() { return O_Button::Style() | WS_TABSTOP | BS_CHECKBOX; }

// The stored value is current, because a BS_CHECKBOX window does not change its own mark on a
// click: 1 becomes 0 and 0 becomes 1.
void O_CheckBox::Clicked() { SetValue(value ? 0 : 1); }

uint32_t O_RadioButton::Style() {
    uint32_t base = O_Button::Style();
    // Only the button that opens the group is a tab stop, so Tab enters the group once and the
    // arrow keys move inside it.
    return base | BS_RADIOBUTTON | ((base & WS_GROUP) ? WS_TABSTOP : 0);
}

void O_RadioButton::Clicked() {
    if (!group) {
        SetValue(1);
        return;
    }
    // Writes the whole group, the clicked button included: clicking the second of three leaves 0,
    // 1, 0.
    for (int32_t i = 0; i < group->Count(); ++i)
        if (O_Button* member = GroupMember(i)) member->SetValue(member == this ? 1 : 0);
}

// ---- Combo box --------------------------------------------------------------------------------

void O_ComboBox::Attach(O_Pane* pane) {
    O_Button::Attach(pane);
    // Needs the window, because AddString drops strings without one. Each new window starts with
    // an empty list, so it is filled again on every Attach.
    FillList();
}

uint32_t O_ComboBox::Style() { return COMBO_STYLE; }

intptr_t O_ComboBox::HandleCommand(HWND child, uint16_t code) {
    if (!window || child != window) return 0;
    if (code == CBN_SELENDOK) SelectionChanged();
    return intptr_t(window);
}

const char* O_ComboBox::ClassName() { return "COMBOBOX"; }

void O_ComboBox::FillList() {}

void O_ComboBox::SelectionChanged() {
    GetSelection();
    if (owner) owner->Update(UPDATE_PAINT);
}

void O_ComboBox::SetSelection(int16_t n) {
    value = n;
    // The list counts from 0 and value from 1: 3 selects index 2, and 0 becomes -1, which clears
    // the selection.
    if (window) SendMessage(window, CB_SETCURSEL, WPARAM(int16_t(n - 1)), 0);
}

// CB_GETCURSEL's -1 (nothing selected) reads as selection 0.
int16_t O_ComboBox::GetSelection() {
    if (window) value = int16_t(SendMessage(window, CB_GETCURSEL, 0, 0) + 1);
    return value;
}

void O_ComboBox::AddString(const char* text) {
    if (window) SendMessage(window, CB_ADDSTRING, 0, LPARAM(text));
}

int16_t O_ComboBox::IsDroppedDown() {
    return window ? int16_t(SendMessage(window, CB_GETDROPPEDSTATE, 0, 0) ? 1 : 0) : 0;
}

void O_ComboBox::GetCurrentText(char* out, int32_t capacity) {
    if (capacity <= 0) return;
    out[0] = 0;
    if (!window) return;
    // A drop-down list shows its selected string.
    LRESULT at = SendMessage(window, CB_GETCURSEL, 0, 0);
    // CB_GETLBTEXT takes no size, so the length without its terminator must stay below capacity:
    // with 10, a 9-character string is copied whole, while 10 characters go to GetWindowText,
    // which cuts them to 9.
    if (at < 0 || SendMessage(window, CB_GETLBTEXTLEN, WPARAM(at), 0) >= capacity) {
        GetWindowText(window, out, int(capacity));
        return;
    }
    SendMessage(window, CB_GETLBTEXT, WPARAM(at), LPARAM(out));
}
