/*
 * Builds the program's small modal dialogs and turns the button pressed into a number for the
 * caller. The entry functions at the end make a pane and hand it to its Run method, which keeps a
 * fixed order: choose a rectangle, create the window, add the controls, show, wait in RunModal,
 * close. Messages of free length are sized from their measured width, while questions about a
 * document use fixed layouts. An answer is held in a local across Close, and nothing touches the
 * pane afterwards.
 */
#include "app/alerts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/drawing.h"
#include "app/frame.h"
#include "core/array.h"
#include "platform/user.h"

namespace {

constexpr int16_t BUTTON_W = 61;
constexpr int16_t BUTTON_H = 28;
constexpr Rect ICON_RECT = {11, 13, 43, 45};

// The message's width in the system font, measured on the screen.
int16_t MeasureSystemText(const char* text) {
    // The dialog has no window yet, so the drawing code is pointed at the screen's context for the
    // moment. The old context must be back before ReleaseDC, or later drawing would go to a
    // released handle.
    HDC screen = GetDC(0);
    HDC before = GetDrawDC();
    SetDrawDC(screen);
    SelectFontNumber(0, 12, 0);
    int16_t width = TextWidth(text, 0, int16_t(std::min<size_t>(std::strlen(text), 32767)));
    SetDrawDC(before);
    ReleaseDC(0, screen);
    return width;
}

template <typename T>
T* NewDialog() {
    return new T;  // zero-filled from the pool
}

void AddIcon(O_DialogPane* dialog, uintptr_t id) {
    if (O_IconControl* icon = dialog->AddNew<O_IconControl>(ICON_RECT)) icon->Load(int16_t(id));
}

void AddText(O_DialogPane* dialog, const Rect& r, const char* text) {
    if (O_StaticText* label = dialog->AddNew<O_StaticText>(r)) label->SetText(text);
}

int16_t Width(const Rect& r) { return int16_t(r.right - r.left); }
int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }

// One of the fixed layouts: a question about the named document.
struct FixedButton {
    const char* title;
    Rect rect;
    int16_t result;
};

// Shared by the save and discard questions; count must match the buttons array. A null name is
// shown as an empty one, and a text beyond 319 characters is cut by snprintf. The first button
// that could be made gets the focus.
int16_t RunNamedQuestion(O_DialogPane* dialog, int16_t width, const char* format, const char* name,
                         const FixedButton* buttons, int count) {
    Rect place;
    FitAlertRect(&place, width, 105, 0);
    dialog->CreateWindow(place);
    dialog->TakeDocumentSubtitle();
    char text[320];
    std::snprintf(text, sizeof text, format, name ? name : "");
    AddIcon(dialog, IDI_EXCLAMATION);
    // Two lines high, so that a long name wraps into sight.
    AddText(dialog, Rect{56, 22, width, 48}, text);
    O_Array* group = NewArray(0, sizeof(O_Button*), 4);
    O_DialogButton* first = nullptr;
    for (int i = 0; i < count; ++i) {
        O_DialogButton* b = dialog->AddButton(buttons[i].rect, buttons[i].title, buttons[i].result,
                                              ButtonIdForTitle(buttons[i].title), group);
        if (!first) first = b;
    }
    dialog->SetFocusControl(first);
    dialog->erase = 1;
    dialog->Show();
    int16_t result = dialog->RunModal();
    dialog->Close();
    return result;
}

// The window of a message of any length: as wide as the text allows, 13
// pixels taller per estimated line.
Rect PlaceMessage(O_DialogPane* dialog, const char* text, int16_t* lines) {
    const int16_t textWidth = std::max<int16_t>(MeasureSystemText(text), ALERT_MIN_TEXT_WIDTH);
    Rect place;
    *lines = FitAlertRect(&place, int16_t(textWidth + 69), 110, textWidth);
    // The base height of 110 grows with the count: two lines give 110 + 26 - 9 = 127. The width
    // added above, 69, is the 56 pixels left of the text plus the margin of 13 to its right.
    place.bottom = int16_t(place.bottom + 13 * *lines - 9);
    dialog->CreateWindow(place);
    return place;
}

void AddMessage(O_DialogPane* dialog, uintptr_t icon, const char* text, int16_t width, int16_t lines) {
    dialog->TakeDocumentSubtitle();
    AddIcon(dialog, icon);
    AddText(dialog, Rect{56, 22, int16_t(width - 13), int16_t(29 + 13 * lines)}, text);
}

}  // namespace

int16_t FitAlertRect(Rect* out, int16_t wanted, int16_t height, int16_t textWidth) {
    const int32_t screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int32_t widest = std::min<int32_t>(screenW / 3 * 2, ALERT_MAX_WIDTH);
    int32_t width = wanted;
    int16_t lines = 1;
    if (textWidth > 0) {
        width = std::min<int32_t>(wanted, widest);
        int32_t line = (width - 69) - (width - 69) / 10;
        // On screens narrower than about 105 pixels the line would be empty
        // and the count would never end.
        line = std::max<int32_t>(line, 1);
        for (int32_t rest = textWidth; rest > line && lines < INT16_MAX; rest -= line) ++lines;
    }
    const int32_t left = screenW / 2 - width / 2, top = screenH / 3;
    *out = Rect{int16_t(left), int16_t(top), int16_t(left + width), int16_t(top + height)};
    return lines;
}

void O_AlertBox::Run(const char* text) {
    if (!text) text = "";
    int16_t lines;
    const Rect place = PlaceMessage(this, text, &lines);
    if (!CurrentDocument()) {
        // Before the first frame there is nothing to end a dialog's wait.
        MessageBox(0, text, nullptr, MB_ICONASTERISK);
        // PlaceMessage has already created the window, so it must be closed on this path too,
        // though it was never shown.
        Close();
        return;
    }
    const int16_t w = Width(place), h = Height(place);
    AddMessage(this, IDI_ASTERISK, text, w, lines);
    const int16_t left = int16_t((w - BUTTON_W) / 2);
    O_DialogButton* ok =
        AddButton(Rect{left, int16_t(h - 13 - BUTTON_H), int16_t(left + BUTTON_W), int16_t(h - 13)}, "OK", 1, IDOK,
                  nullptr);
    SetFocusControl(ok);
    erase = 1;
    Show();
    RunModal();
    Close();
}

int16_t O_QuestionDialog::Run(const char* text, const char* rightTitle, const char* leftTitle, int16_t flags) {
    if (!text) text = "";
    int16_t lines;
    const Rect place = PlaceMessage(this, text, &lines);
    const int16_t w = Width(place), h = Height(place);
    AddMessage(this, IDI_EXCLAMATION, text, w, lines);
    // The buttons stand on either side of a 20-pixel gap in the middle. At a width of 400 the left
    // one spans 129 to 190 and the right one 210 to 271.
    const int16_t leftEnd = int16_t((w - 20) / 2), rightStart = int16_t(leftEnd + 20);
    const int16_t top = int16_t(h - 13 - BUTTON_H), bottom = int16_t(h - 13);
    const bool swap = (flags & QUESTION_SWAP_RESULTS) != 0;
    O_Array* group = NewArray(0, sizeof(O_Button*), 4);
    O_DialogButton* left = AddButton(Rect{int16_t(leftEnd - BUTTON_W), top, leftEnd, bottom}, leftTitle,
                                     int16_t(swap ? 0 : 1), ButtonIdForTitle(leftTitle), group);
    O_DialogButton* right = AddButton(Rect{rightStart, top, int16_t(rightStart + BUTTON_W), bottom}, rightTitle,
                                      int16_t(swap ? 1 : 0), ButtonIdForTitle(rightTitle), group);
    SetFocusControl((flags & QUESTION_RIGHT_DEFAULT) ? right : left);
    erase = 1;
    Show();
    int16_t answer = RunModal();
    Close();
    return answer;
}

int16_t O_SaveChangesDialog::Run(const char* name) {
    // At a width of 310 the 20-pixel gaps leave 43 pixels at the left and 44 at the right.
    static const FixedButton buttons[] = {{"&Yes", {43, 64, 104, 92}, 1},
                                          {"&No", {124, 64, 185, 92}, 2},
                                          {"Cancel", {205, 64, 266, 92}, 3}};
    return RunNamedQuestion(this, 310, "Save changes to \"%s\"?", name, buttons, 3);
}

int16_t O_DiscardDialog::Run(const char* name) {
    static const FixedButton buttons[] = {{"&Yes", {89, 64, 150, 92}, 1}, {"&No", {170, 64, 231, 92}, 0}};
    return RunNamedQuestion(this, 320, "Discard changes to \"%s\"?", name, buttons, 2);
}

int16_t O_InputDialog::Run(const char* caption, const char* prompt, char* text, int16_t width, int32_t capacity) {
    Rect place;
    FitAlertRect(&place, 200, 122, 0);
    SetTitle(caption);  // the window takes its caption when made
    CreateWindow(place);
    AddText(this, Rect{11, 13, 200, 26}, prompt);
    O_EditField* field = AddNew<O_EditField>(width == INPUT_NARROW ? Rect{11, 33, 44, 53} : Rect{11, 33, 189, 53});
    if (field) field->SetText(text ? text : "");
    O_Array* group = NewArray(0, sizeof(O_Button*), 4);
    O_DialogButton* ok = AddButton(Rect{29, 81, 90, 109}, "OK", 1, IDOK, group);
    AddButton(Rect{110, 81, 171, 109}, "Cancel", 0, IDCANCEL, group);
    SetFocusControl(ok);
    erase = 1;
    Show();
    // OK was named as the focus control, but the edit field takes the focus once the window is up,
    // so typing goes into it at once.
    if (field) field->TakeFocus();
    int16_t answer = RunModal();
    // The field is read while the dialog is still open. Room is kept for the terminator: a
    // capacity of 10 copies at most 9 characters, and a capacity of 1 leaves an empty string. With
    // a null text the answer is still returned.
    if (answer && text && field && capacity > 0) {
        char typed[256];
        field->GetText(typed);
        const size_t n = std::min<size_t>(std::strlen(typed), size_t(std::min<int32_t>(capacity - 1, 255)));
        std::memcpy(text, typed, n);
        text[n] = 0;
    }
    Close();
    return answer ? 1 : 0;
}

void ShowAlertBox(const char* text) {
    if (O_AlertBox* alert = NewDialog<O_AlertBox>()) alert->Run(text);
}

int16_t AskQuestion(const char* text, const char* rightTitle, const char* leftTitle, int16_t flags) {
    O_QuestionDialog* dialog = NewDialog<O_QuestionDialog>();
    return dialog ? dialog->Run(text, rightTitle, leftTitle, flags) : 0;
}

int16_t AskSaveChanges(const char* name) {
    O_SaveChangesDialog* dialog = NewDialog<O_SaveChangesDialog>();
    // If no dialog can be made the answer is Cancel, so the caller does not go on as if the user
    // had chosen Yes or No.
    return dialog ? dialog->Run(name) : 3;
}

int16_t AskDiscardChanges(const char* name) {
    O_DiscardDialog* dialog = NewDialog<O_DiscardDialog>();
    return dialog ? dialog->Run(name) : 0;
}
