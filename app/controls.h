// The program's own controls: static text, the one-line edit field, the
// system icon, and the buttons backed by child windows (push, dialog, check
// box, radio button, combo box). Dialogs and panels are built from these
// inside panes; the pane's control list attaches, draws and routes them.
//
// Windowed controls create their child window when attached and destroy it
// when detached; what they show (text, title, value) lives in the object, so
// it survives detaching. A handle of 0 means detached: every window call is
// skipped then.
#pragma once

#include <cstdint>

#include "app/control.h"

class O_Array;

// The key an edit field receives when the user leaves it, as if typed ('+').
constexpr uint16_t COMMIT_KEY = 43;
// Offered to an edit field's KeyDown before it is disabled.
constexpr uint16_t DISABLE_KEY = 0xFFFF;
// The modifier bits under which controls and dialogs ignore keys: Shift or Alt.
constexpr int32_t KEY_SHIFT_OR_ALT = 0x16;

// The standard dialog ids of the button titles: "OK" 1, "Cancel" 2, "&Yes" 6,
// "&No" 7; any other title (compared exactly) CONTROL_ID_DEFAULT.
int16_t ButtonIdForTitle(const char* title);

// A pool copy of the text (null for null or out of memory); FreeText frees it.
char* CopyText(const char* text);
void FreeText(char* text);

class O_StaticText : public O_Control {
public:
    void Init() override;
    void Destroy() override;  // frees the text
    // Word-wrapped in the control's font, when it has text and its pane's
    // window is visible.
    void Draw() override;
    virtual void SetText(const char* text);
    virtual void GetText(char* out);
    virtual int16_t TextLength();

    const char* Text() const { return text; }

protected:
    char* text = nullptr;
};

// A one-line edit field that keeps a copy of its text.
class O_EditField : public O_StaticText {
public:
    void Init() override;
    void Destroy() override;
    void Attach(O_Pane* pane) override;
    // Keeps the window's text, then destroys the window.
    void Detach() override;
    void Draw() override;
    void Refresh() override;
    int16_t MouseDown(Point point, int32_t flags) override;
    void SetRect(const Rect& r) override;
    void TakeFocus() override;
    void SetDrawTarget(void* target) override;
    void Enable(int16_t on) override;
    // EN_KILLFOCUS from its own window gives KeyDown the commit key; answers
    // the window handle for its own window's notifications, else 0.
    intptr_t HandleCommand(HWND child, uint16_t code) override;
    void SetFocus() override;
    void SetText(const char* value) override;
    // At most 255 characters (from the window when attached).
    void GetText(char* out) override;
    int16_t TextLength() override;
    // 1 when consumed: Tab, Enter and the commit key, unless Shift or Alt
    // is held. Subclasses act on the commit key.
    virtual int16_t KeyDown(uint16_t key, int32_t flags);

    // EM_SETSEL with the range packed as (first, last), then the focus.
    void SelectText(int16_t first, int16_t last);
    HWND Window() const { return window; }

protected:
    // Reads the window's text (up to 255 characters) into the kept copy.
    void KeepWindowText();

    HWND window = 0;
};

class O_IconControl : public O_Control {
public:
    void Init() override;
    void Destroy() override;  // releases the icon
    // At the rect's top-left, when it has an icon and its window is visible.
    void Draw() override;
    // A system icon: IDI_EXCLAMATION or IDI_ASTERISK.
    void Load(int16_t id);

    HICON Icon() const { return icon; }
    int16_t IconId() const { return iconId; }

protected:
    HICON icon = 0;
    int16_t iconId = 0;
};

// A control backed by a child window of the class ClassName names.
class O_Button : public O_Control {
public:
    void Init() override;
    void Destroy() override;  // leaves its group, destroys the window and the title
    void Attach(O_Pane* pane) override;
    void Detach() override;
    void Draw() override;
    int16_t MouseDown(Point point, int32_t flags) override;
    void SetRect(const Rect& r) override;
    void SetDrawTarget(void* target) override;
    void Enable(int16_t on) override;
    int16_t IsReady() override;  // 1 with a window
    void SetFont(const ControlFont& f) override;
    // WS_GROUP without a group or as its first member.
    uint32_t Style() override;
    // BN_CLICKED from its own window calls Clicked; answers the window handle
    // for its own window's notifications, else 0.
    intptr_t HandleCommand(HWND child, uint16_t code) override;
    void SetFocus() override;
    virtual const char* ClassName();
    virtual void Clicked();
    virtual void SetValue(int16_t v);
    // Refreshes the stored value from the window (when attached) first.
    virtual int16_t GetValue();

    void SetId(int16_t value) { id = value; }
    int16_t Id() const { return id; }
    void SetTitle(const char* text);
    void GetTitle(char* out);
    // Remembers the shared list and appends itself to it.
    void JoinGroup(O_Array* list);
    O_Array* Group() const { return group; }
    HWND Window() const { return window; }
    int16_t StoredValue() const { return value; }

protected:
    void LeaveGroup();
    O_Button* GroupMember(int32_t index) const;

    HWND window = 0;
    int16_t id = CONTROL_ID_DEFAULT;
    char* title = nullptr;
    int16_t value = 0;
    O_Array* group = nullptr;
};

class O_PushButton : public O_Button {
public:
    void Init() override;
    void Attach(O_Pane* pane) override;  // takes the focus when default
    void Draw() override;
    uint32_t Style() override;  // WS_TABSTOP, BS_DEFPUSHBUTTON when default
    void Clicked() override;    // nothing
    // Stores the flag; on, with a window, takes the focus.
    void SetDefault(int16_t on);
    int16_t IsDefault() const { return isDefault; }

protected:
    int16_t isDefault = 0;
};

// A manual check box: the program toggles the check on a click.
class O_CheckBox : public O_Button {
public:
    uint32_t Style() override;
    void Clicked() override;
};

// A manual radio button: a click checks it and clears the other members.
class O_RadioButton : public O_Button {
public:
    uint32_t Style() override;
    void Clicked() override;
};

// A drop-down list; its value is the 1-based selection.
class O_ComboBox : public O_Button {
public:
    void Attach(O_Pane* pane) override;  // then FillList
    uint32_t Style() override;
    // CBN_SELENDOK from its own window calls SelectionChanged.
    intptr_t HandleCommand(HWND child, uint16_t code) override;
    const char* ClassName() override;
    void Clicked() override { SelectionChanged(); }
    void SetValue(int16_t n) override { SetSelection(n); }
    int16_t GetValue() override { return GetSelection(); }
    // The strings of the list; the base adds none.
    virtual void FillList();

    // Reads the selection and redraws the owner pane.
    void SelectionChanged();
    void SetSelection(int16_t n);
    // 0 when nothing is selected.
    int16_t GetSelection();
    void AddString(const char* text);
    int16_t IsDroppedDown();
    // The combo box's window text (empty without a window).
    void GetCurrentText(char* out, int32_t capacity);
};
