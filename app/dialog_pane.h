// O_DialogPane: a pane in its own modal window, filled with the program's
// controls, that a button ends; and O_DialogButton, the button that ends it.
//
//     dialog->CreateWindow(rect);            // the content rect on the screen
//     ... add the controls, SetFocusControl(default button) ...
//     dialog->erase = 1;
//     dialog->Show();
//     int16_t result = dialog->RunModal();   // the pressed button's result
//     dialog->Close();                       // destroys window, pane, controls
//
// RunModal needs a live current frame: the buttons end the wait by posting
// CMD_END_MODAL to it.
#pragma once

#include <cstdint>

#include "app/controls.h"
#include "app/pane.h"

class O_DialogPane;

class O_DialogButton : public O_PushButton {
public:
    void Init() override;
    // Stores its result in the owner dialog and ends the modal wait.
    void Clicked() override;
    void SetResult(int16_t value) { result = value; }
    int16_t Result() const { return result; }

protected:
    int16_t result = 0;
};

class O_DialogPane : public O_Pane {
public:
    void Destroy() override;
    // Erases the visible rect to white when the erase flag is set, then
    // draws the controls.
    void Draw(int16_t type, int16_t h, int16_t v) override;
    // '+' or Enter presses the default button unless Shift or Alt is held;
    // never reports the key as taken.
    int16_t KeyDown(uint16_t key, int32_t modifiers) override;

    // A new captioned dialog window on the content rect (screen), this pane
    // in it.
    void CreateWindow(const Rect& rect);
    void SetTitle(const char* text);
    void SetFocusControl(O_PushButton* button);
    void Show();
    void PressDefault();
    int16_t RunModal();
    void Close();

    // Adds a control of the kind, initialised, at the rect.
    template <typename T>
    T* AddNew(const Rect& r) {
        T* control = new T;
        if (!control) return nullptr;
        control->Init();
        control->SetRect(r);
        AddControl(control);
        return control;
    }
    // A dialog button with its title, result and id, in the group.
    O_DialogButton* AddButton(const Rect& r, const char* title, int16_t result, int16_t id, O_Array* group);
    // Sets the title to the current document frame's subtitle, when there is one.
    void TakeDocumentSubtitle();

    char title[256] = {};
    int16_t erase = 0;
    int16_t result = 0;
    O_PushButton* defaultButton = nullptr;
};
