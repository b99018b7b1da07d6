/*
 * Runs a pane as a modal dialog in a window of its own. CreateWindow resets the pane's state and
 * puts it into a new window, so the buttons and the default are set after it. RunModal then stays
 * in the message loop until a dialog button stores its result in the pane and posts the end
 * command, and returns that result.
 */
#include "app/dialog_pane.h"

#include <cstring>

#include "app/application.h"
#include "app/drawing.h"
#include "app/frame.h"
#include "app/window.h"
#include "core/array.h"

void O_DialogButton::Init() {
    O_PushButton::Init();
    result = 0;
}

void O_DialogButton::Clicked() {
    // Stored before the post, so the result is in place when RunModal's loop ends. The cast skips
    // an owner that is not a dialog.
    if (O_DialogPane* dialog = dynamic_cast<O_DialogPane*>(owner)) dialog->result = result;
    PostFrameEvent(CMD_END_MODAL);
}

void O_DialogPane::Destroy() { O_Pane::Destroy(); }

void O_DialogPane::Draw(int16_t type, int16_t h, int16_t v) {
    if (erase) EraseRect(visible);
    O_Pane::Draw(type, h, v);
}

int16_t O_DialogPane::KeyDown(uint16_t key, int32_t modifiers) {
    if (modifiers & KEY_SHIFT_OR_ALT) return 0;
    if (key == COMMIT_KEY || key == 13) PressDefault();
    return 0;
}

void O_DialogPane::CreateWindow(const Rect& rect) {
    erase = 0;
    result = 0;
    defaultButton = nullptr;
    Init(0);
    SetKind(KIND_DIALOG_PANE);
    horizontalResolution = verticalResolution = 72;
    enabled = 1;
    O_Window* window = new O_Window;
    if (!window) return;
    window->Init(rect, title, WindowSize{0, 0}, WindowSize{0, 0}, WindowSize{0, 0}, WF_CAPTION | WF_DIALOG,
                 CLOSE_DESTROY);
    window->AddPane(this);
}

void O_DialogPane::SetTitle(const char* text) {
    std::strncpy(title, text ? text : "", sizeof title - 1);
    // strncpy adds no terminator when the text fills the space, so longer titles end at 255
    // characters here.
    title[sizeof title - 1] = 0;
    if (owner) owner->SetTitle(title);
}

void O_DialogPane::TakeDocumentSubtitle() {
    O_DocFrame* document = CurrentDocument();
    if (!document) return;
    char subtitle[256] = {};
    document->GetSubtitle(subtitle);
    SetTitle(subtitle);
}

void O_DialogPane::SetFocusControl(O_PushButton* button) {
    if (button == defaultButton) return;
    // The old default gives up its style before the new one takes it and the focus, so two buttons
    // are not marked at once.
    if (defaultButton) defaultButton->SetDefault(0);
    defaultButton = button;
    if (button) button->SetDefault(1);
}

void O_DialogPane::Show() {
    if (owner) owner->Show();
}

void O_DialogPane::PressDefault() {
    if (controls && controls->Count() > 0 && defaultButton) defaultButton->Clicked();
}

int16_t O_DialogPane::RunModal() {
    // A capture left over from a press would keep mouse input away from the dialog's controls.
    if (MouseCaptured) ReleasePaneCapture();
    RunMessageLoop(LoopModal);
    return result;
}

void O_DialogPane::Close() {
    if (owner) owner->Close();
}

O_DialogButton* O_DialogPane::AddButton(const Rect& r, const char* text, int16_t value, int16_t id,
                                        O_Array* group) {
    O_DialogButton* button = new O_DialogButton;
    if (!button) return nullptr;
    button->Init();
    button->SetRect(r);
    button->SetTitle(text);
    button->SetResult(value);
    button->SetId(id);
    button->JoinGroup(group);
    // Comes last, so that a window made for the button already finds its rect, title, id and
    // group.
    AddControl(button);
    return button;
}
