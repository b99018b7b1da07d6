/*
 * Runs the modal dialog in which the user edits a document's preferences. PreferencesDialog copies
 * the document's set into a working set, makes the lasting controls and loops on RunModal, handing
 * each result to HandleCommand until that answers non-zero. The first Draw builds the page and
 * loads the working set into its controls; Store carries them back at OK or before a rebuild. Only
 * OK passes the working set on to the document, so Cancel just drops it. The Flash value, though,
 * is refreshed in the document's own set before the copy.
 */
#include "document/prefs_dialog.h"

#include <initializer_list>

#include "app/alerts.h"
#include "app/commander.h"
#include "app/controls.h"
#include "core/length_units.h"
#include "core/services.h"
#include "document/preferences.h"
#include "document/preferences_file.h"
#include "raster/drawable.h"

namespace {

constexpr int16_t DIALOG_WIDTH = 342;
constexpr int16_t DIALOG_HEIGHT = 212;
constexpr int16_t ID_SAVE_AS_DEFAULT = 5013;
constexpr int16_t ID_GET_DEFAULTS = 5012;
constexpr int16_t ID_CANCEL = 2;
constexpr int16_t ID_OK = 1;

constexpr uint16_t UNIT_INCH = 1;
constexpr uint16_t UNIT_CENTIMETER = 6;
constexpr int32_t NAV_COLLISIONS = 0x08;
constexpr int32_t RENDER_NO_TEXTURES = 0x08;
constexpr int32_t FACE_STYLE_BLACK_AND_WHITE = 2;
constexpr int32_t FACE_STYLE_SHADED = 4;

template <typename T>
T* AddTitled(O_PrefsDialog* dialog, const Rect& r, const char* text) {
    T* control = dialog->AddNew<T>(r);
    if (control) control->SetTitle(text);
    return control;
}

// A missing box reads as unticked; the result is exactly 0 or 1 because Store compares it with a
// bool.
int16_t Ticked(O_Button* box) { return box && box->GetValue() ? 1 : 0; }
void Tick(O_Button* box, bool on) {
    if (box) box->SetValue(on ? 1 : 0);
}

}  // namespace

// ---- The page -----------------------------------------------------------------------------------

void O_GeneralPrefsPage::Build(O_PrefsDialog* dialog) {
    unitsLabel = dialog->AddNew<O_StaticText>(Rect{105, 24, 139, 40});
    if (unitsLabel) unitsLabel->SetText("Units");
    unitGroup = NewArray(0, sizeof(O_Button*), 4);
    centimeter = AddTitled<O_RadioButton>(dialog, Rect{155, 23, 249, 41}, "Centimeter");
    inch = AddTitled<O_RadioButton>(dialog, Rect{155, 42, 213, 60}, "Inch");
    if (centimeter) centimeter->JoinGroup(unitGroup);
    if (inch) inch->JoinGroup(unitGroup);
    dithering = AddTitled<O_CheckBox>(dialog, Rect{60, 78, 140, 94}, "Dithering");
    snapToGrid = AddTitled<O_CheckBox>(dialog, Rect{60, 98, 161, 118}, "Snap to Grid");
    flash = AddTitled<O_CheckBox>(dialog, Rect{181, 98, 291, 118}, "Flash Graphics");
    if (flash && !DirectDrawingWorks()) flash->Enable(0);
    blackAndWhite = AddTitled<O_CheckBox>(dialog, Rect{181, 78, 300, 94}, "B&&W Print Mode");
}

void O_GeneralPrefsPage::Load(O_Preferences* set) {
    Tick(flash, DirectDrawingWorks() && set->config->flash != 0);
    // A unit code other than 1 or 6 ticks neither button. If Inch stays unticked, Store sees no
    // difference from a code that is not inch and keeps it.
    Tick(centimeter, set->units->unitCode == UNIT_CENTIMETER);
    Tick(inch, set->units->unitCode == UNIT_INCH);
    Tick(dithering, set->render->dither != 0);
    Tick(snapToGrid, (set->edit->flags & EDIT_SNAP_TO_GRID) != 0);
    // Both conditions must hold, so face style 2 without an outline shows as unticked. The result
    // is kept for Store to detect a change.
    loadedBlackAndWhite = set->render->faceStyle == FACE_STYLE_BLACK_AND_WHITE && set->render->outline != 0;
    Tick(blackAndWhite, loadedBlackAndWhite);
}

void O_GeneralPrefsPage::Store(O_Preferences* set) {
    // Without working direct drawing, Load shows the box unticked whatever the set holds, so
    // storing it would wipe a Flash setting of 1.
    if (DirectDrawingWorks() && Ticked(flash) != (set->config->flash != 0)) {
        set->config->flash = uint8_t(Ticked(flash));
        set->config->SetChanged(1);
    }
    bool inches = Ticked(inch);
    if (inches != (set->units->unitCode == UNIT_INCH)) {
        set->units->unitCode = inches ? UNIT_INCH : UNIT_CENTIMETER;
        set->units->SetChanged(1);
        set->units->metresPerUnit = UnitToMetres(int16_t(set->units->unitCode));
    }
    bool snap = Ticked(snapToGrid);
    if (snap != ((set->edit->flags & EDIT_SNAP_TO_GRID) != 0)) {
        if (snap) set->edit->flags |= EDIT_SNAP_TO_GRID;
        else set->edit->flags &= ~EDIT_SNAP_TO_GRID;
        set->edit->SetChanged(1);
    }
    // Every OK turns collision detection off.
    set->navigation->flags &= ~NAV_COLLISIONS;
    // Unlike the other groups, this one is marked even when nothing differed.
    set->navigation->SetChanged(1);
    bool dither = Ticked(dithering), bw = Ticked(blackAndWhite);
    if (dither != (set->render->dither != 0) || bw != (loadedBlackAndWhite != 0)) {
        // A change to either box sets all four values: black and white ticked gives outline 1,
        // face style 2 and the no-textures bit, with dither from its own box.
        O_RenderPrefs* render = set->render;
        render->outline = bw ? 1 : 0;
        render->faceStyle = bw ? FACE_STYLE_BLACK_AND_WHITE : FACE_STYLE_SHADED;
        if (bw) render->style |= RENDER_NO_TEXTURES;
        else render->style &= ~RENDER_NO_TEXTURES;
        render->dither = dither ? 1 : 0;
        render->SetChanged(1);
    }
}

// ---- The dialog ---------------------------------------------------------------------------------

void BuildPrefsPages(O_PrefsDialog* dialog) {
    // The old page reads its controls, so it must store before the list that holds them is
    // destroyed below.
    if (dialog->page) {
        dialog->page->Store(dialog->working);
        dialog->page->Delete();
    }
    dialog->page = new O_GeneralPrefsPage;
    if (dialog->page) dialog->page->Idle();
    dialog->defaultButton = nullptr;

    // The box and the buttons leave the old list before it goes, which
    // destroys every control still in it.
    O_ControlList* old = dialog->Controls();
    if (old) {
        O_Control* kept[] = {dialog->saveAsDefault, dialog->getDefaults, dialog->cancel, dialog->ok};
        for (O_Control* c : kept)
            if (c) old->Remove(c);
        old->Destroy();
    }
    dialog->controls = NewControlList();
    if (dialog->controls) dialog->controls->AttachAll(dialog);
    // Creation order is Tab order: the box, the page, then the buttons.
    if (dialog->saveAsDefault) dialog->AddControl(dialog->saveAsDefault);
    if (dialog->page) dialog->page->Build(dialog);
    for (O_DialogButton* b : {dialog->getDefaults, dialog->cancel, dialog->ok})
        if (b) dialog->AddControl(b);
    dialog->SetFocusControl(dialog->ok);
    // Load needs the controls Build has just made; on a rebuild it shows the edits stored above.
    if (dialog->page) dialog->page->Load(dialog->working);
}

void O_PrefsDialog::Draw(int16_t type, int16_t h, int16_t v) {
    // PreferencesDialog must have set the working set by now, because building the page loads from
    // it.
    if (!page) BuildPrefsPages(this);
    erase = 1;
    O_DialogPane::Draw(type, h, v);
}

int16_t O_PrefsDialog::HandleCommand(int16_t answer) {
    O_Preferences* set = document ? document->GetPreferences() : nullptr;
    switch (answer) {
    case PREFS_CANCEL:
        return 1;
    case PREFS_OK:
        if (!set) return 1;
        if (page) page->Store(working);
        // Applying comes before the copy because Store's change marks are in the working set and
        // CopyPreferences does not carry them.
        document->ApplyPreferences(working, 0);
        document->Broadcast(0, NOTICE_PREFERENCES, REASON_PREFERENCES_CHANGED, 0);
        CopyPreferences(working, set);
        WriteFlashSetting(set);
        if (saveAsDefault && saveAsDefault->GetValue()) {
            if (page) page->Store(working);
            // The window layout goes into the working set first and reaches the file through a
            // second copy, since DefaultsFile is given the document's set.
            document->StoreWindowPlacement(working);
            CopyPreferences(working, set);
            DefaultsFile(set, DEFAULTS_WRITE);
        }
        return 1;
    case PREFS_GET_DEFAULTS:
        if (O_Preferences* defaults = NewPreferences()) {
            // Load takes the values into the page, so the temporary set can be deleted at once;
            // the working set is not touched here.
            if (page) page->Load(defaults);
            DeletePreferences(defaults);
        }
        SetCursorShape(CURSOR_ARROW);
        Update(UPDATE_PAINT);
        return 0;
    default:
        return 0;
    }
}

int16_t PreferencesDialog(O_PrefsDialog* dialog, O_Commander* document) {
    dialog->document = document;
    dialog->page = nullptr;
    O_Preferences* set = document ? document->GetPreferences() : nullptr;
    if (!set) {
        dialog->Destroy();
        return PREFS_CANCEL;
    }
    // This comes before the copy below so that the working set starts with the machine's current
    // Flash value.
    ReadFlashSetting(set);
    dialog->working = NewPreferences();
    if (!dialog->working) {
        dialog->Destroy();
        return PREFS_CANCEL;
    }
    CopyPreferences(set, dialog->working);

    Rect place;
    FitAlertRect(&place, DIALOG_WIDTH, DIALOG_HEIGHT, 0);
    dialog->SetTitle("SarnothPreferences");
    dialog->CreateWindow(place);
    dialog->SetTitle("SarnothPreferences");
    // This box and the three buttons are made here rather than by the page, and before Show,
    // because BuildPrefsPages moves them into each new list.
    dialog->saveAsDefault = dialog->AddNew<O_CheckBox>(Rect{16, 145, 142, 163});
    if (dialog->saveAsDefault) {
        dialog->saveAsDefault->SetTitle("Save as Default");
        dialog->saveAsDefault->SetId(ID_SAVE_AS_DEFAULT);
    }
    dialog->buttonGroup = NewArray(0, sizeof(O_Button*), 4);
    dialog->getDefaults =
        dialog->AddButton(Rect{15, 174, 105, 202}, "Get Defaults", PREFS_GET_DEFAULTS, ID_GET_DEFAULTS, dialog->buttonGroup);
    dialog->cancel = dialog->AddButton(Rect{153, 174, 233, 202}, "Cancel", PREFS_CANCEL, ID_CANCEL, dialog->buttonGroup);
    dialog->ok = dialog->AddButton(Rect{245, 174, 325, 202}, "OK", PREFS_OK, ID_OK, dialog->buttonGroup);
    dialog->SetFocusControl(dialog->ok);
    dialog->Show();
    SetCursorShape(CURSOR_ARROW);

    int16_t answer;
    do {
        // Get Defaults gives 0 and runs the dialog again; OK and Cancel give 1, so the answer
        // returned is never PREFS_GET_DEFAULTS.
        answer = dialog->RunModal();
    } while (!dialog->HandleCommand(answer));

    DeletePreferences(dialog->working);
    dialog->working = nullptr;
    if (dialog->page) dialog->page->Delete();
    dialog->page = nullptr;
    dialog->Close();
    return answer;
}

int16_t EditPreferences(O_Commander* document) {
    O_PrefsDialog* dialog = new O_PrefsDialog;
    if (!dialog) return PREFS_CANCEL;
    // Nothing is freed here: PreferencesDialog destroys the dialog on an early failure and closes
    // it otherwise.
    return PreferencesDialog(dialog, document);
}
