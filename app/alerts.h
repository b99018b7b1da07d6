// The program's messages and questions: the alert with OK, the two-button
// question, the save-changes and discard-changes questions and the one-line
// text prompt. Each builds a dialog pane, shows it, waits modally for a
// button and closes it. Callers reach the alert through ShowAlert
// (raster/port_services.h), which start-up points at ShowAlertBox.
#pragma once

#include <cstdint>

#include "app/dialog_pane.h"

constexpr int16_t ALERT_MIN_TEXT_WIDTH = 250;
constexpr int16_t ALERT_MAX_WIDTH = 400;

// AskQuestion flags: the right button is the default; the results swap.
constexpr int16_t QUESTION_RIGHT_DEFAULT = 1;
constexpr int16_t QUESTION_SWAP_RESULTS = 2;

// O_InputDialog::Run width choices.
constexpr int16_t INPUT_WIDE = 1;
constexpr int16_t INPUT_NARROW = 2;

// Centres a dialog of the wanted width (limited to two thirds of the screen,
// at most 400, when the text width is above 0) and the height, its top at a
// third of the screen height; answers the estimated line count of the text.
int16_t FitAlertRect(Rect* out, int16_t wanted, int16_t height, int16_t textWidth);

class O_AlertBox : public O_DialogPane {
public:
    void Run(const char* text);
};

class O_QuestionDialog : public O_DialogPane {
public:
    // 1 for the left button, 0 for the right (swapped by QUESTION_SWAP_RESULTS).
    int16_t Run(const char* text, const char* rightTitle, const char* leftTitle, int16_t flags);
};

class O_SaveChangesDialog : public O_DialogPane {
public:
    // 1 Yes, 2 No, 3 Cancel.
    int16_t Run(const char* name);
};

class O_DiscardDialog : public O_DialogPane {
public:
    // 1 Yes, 0 No.
    int16_t Run(const char* name);
};

class O_InputDialog : public O_DialogPane {
public:
    // 1 OK (the field's text, at most capacity - 1 and 255 characters, copied
    // into text), 0 Cancel (text untouched).
    int16_t Run(const char* caption, const char* prompt, char* text, int16_t width, int32_t capacity = 256);
};

// The alert service: an alert box, or the system message box while there is
// no current document.
void ShowAlertBox(const char* text);
// Note the order: the right button's title comes first.
int16_t AskQuestion(const char* text, const char* rightTitle, const char* leftTitle, int16_t flags);
int16_t AskSaveChanges(const char* name);
int16_t AskDiscardChanges(const char* name);
