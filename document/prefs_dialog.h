// The preferences dialog: Edit > Preferences... on the active document's
// preferences set. The page edits a working copy; OK applies the changed
// groups to the document, broadcasts the preference notice, copies the
// working set back and writes the Flash entry, and with "Save as Default"
// ticked also keeps the window layout and writes the defaults file. "Get
// Defaults" reloads the controls from the built-in defaults.
//
// It lives with the preferences set it edits; the document is reached
// through its commander slots (GetPreferences, ApplyPreferences, Broadcast,
// StoreWindowPlacement).
#pragma once

#include <cstdint>

#include "app/dialog_pane.h"

class O_CheckBox;
class O_Commander;
class O_PrefsDialog;
class O_Preferences;
class O_RadioButton;
class O_StaticText;

// Dialog results.
constexpr int16_t PREFS_CANCEL = 0;
constexpr int16_t PREFS_OK = 1;
constexpr int16_t PREFS_GET_DEFAULTS = 2;

// The preference notice OK broadcasts.
constexpr int16_t NOTICE_PREFERENCES = 6;
constexpr int16_t REASON_PREFERENCES_CHANGED = 1032;

class O_PrefsPage : public O_Object {
public:
    virtual void Idle() {}
    virtual void Delete() { Destroy(); }
    // Creates the page's controls in the dialog.
    virtual void Build(O_PrefsDialog* dialog) {}
    virtual void Load(O_Preferences* set) {}
    virtual void Store(O_Preferences* set) {}
};

class O_GeneralPrefsPage : public O_PrefsPage {
public:
    void Build(O_PrefsDialog* dialog) override;
    void Load(O_Preferences* set) override;
    void Store(O_Preferences* set) override;

    O_StaticText* unitsLabel = nullptr;
    O_RadioButton* centimeter = nullptr;
    O_RadioButton* inch = nullptr;
    O_Array* unitGroup = nullptr;
    O_CheckBox* dithering = nullptr;
    O_CheckBox* snapToGrid = nullptr;
    O_CheckBox* flash = nullptr;
    O_CheckBox* blackAndWhite = nullptr;
    int16_t loadedBlackAndWhite = 0;
};

class O_PrefsDialog : public O_DialogPane {
public:
    // The first draw builds the page; then the background and the controls.
    void Draw(int16_t type, int16_t h, int16_t v) override;
    // Non-zero when the dialog is to end.
    int16_t HandleCommand(int16_t result);

    O_Commander* document = nullptr;
    O_Preferences* working = nullptr;
    O_DialogButton* getDefaults = nullptr;
    O_DialogButton* ok = nullptr;
    O_DialogButton* cancel = nullptr;
    O_CheckBox* saveAsDefault = nullptr;
    O_PrefsPage* page = nullptr;
    O_Array* buttonGroup = nullptr;
};

// Runs the dialog to its end (and closes it); the last result.
int16_t PreferencesDialog(O_PrefsDialog* dialog, O_Commander* document);
// (Re)creates the page and the control list.
void BuildPrefsPages(O_PrefsDialog* dialog);
// Makes the dialog on the document's set and runs it.
int16_t EditPreferences(O_Commander* document);
