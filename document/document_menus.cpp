/*
 * Builds the menus from entry tables, greys their entries by what is active, and turns a chosen
 * position into a window call, a posted code or a service call. The tables' row order must match
 * the position constants, because Enable and Command know an entry only by its number. Build comes
 * first, then SetDocument binds the model; after that RefreshItems leads to Enable and DoCommand
 * to Command. Window kinds, exports and the clipboard are reached through the shared DocumentMenus
 * table, so replacing it changes the behaviour of menus that already exist.
 */
#include "document/document_menus.h"

#include "app/alerts.h"
#include "app/application.h"
#include "app/commander.h"
#include "app/frame.h"
#include "app/printer_port.h"
#include "app/startup.h"
#include "app/window_switch_menu.h"
#include "core/services.h"
#include "core/types.h"
#include "document/document.h"
#include "document/prefs_dialog.h"
#include "document/undo.h"

namespace {

// With these defaults no window counts as a library, exporting does nothing, and a point count of
// 0 keeps the Animator entry disabled.
int16_t NoWindowKind(O_DocFrame*) { return 0; }
void NoReverting(O_DocFrame*, int16_t) {}
void NoExport(O_DocFrame*, int16_t, int16_t) {}
int32_t NoPathPoints(O_RenderContext*) { return 0; }
O_Stream* NoClipboard() { return nullptr; }
int16_t DefaultPrinterUsable(O_PrintPort* port) { return port && port->defaultPrinter ? 1 : 0; }
int16_t EditModelPreferences(O_Document* model) { return EditPreferences(model); }

using EntryRow = MenuEntryRow;

// N is deduced from the array, so a new row needs no count changed by hand.
template <int N>
int16_t AppendEntries(O_Menu* menu, const EntryRow (&entries)[N]) {
    return AppendMenuEntries(menu, entries, N);
}

constexpr uint32_t SHORTCUT_ALT_F4 = 0x9400;
constexpr uint32_t SHORTCUT_CTRL_SHIFT_G = 0x2047;

// A row's place, counted from 1 with the separators, is its FILE_ position: Snapshot is the
// twelfth row and FILE_SNAPSHOT is 12. The third column is the zero-based index of the mnemonic
// letter in the title, such as 5 for the second A of "Save As...".
const EntryRow FileEntries[] = {
    {"New", 'N', 0, 'N'},
    {"Open...", 'O', 0, 'O'},
    {"Close", 'W', 0, 'C'},
    {nullptr, 0, 0, 0},
    {"Save", 'S', 0, 'S'},
    {"Save As...", 0, 5, 'A'},
    {"Revert to Saved", 0, 2, 'V'},
    {nullptr, 0, 0, 0},
    {"Print...", 'P', 0, 'P'},
    {"Print Setup...", 0, 1, 'R'},
    {nullptr, 0, 0, 0},
    {"Snapshot", 0, 7, 'T'},
    {nullptr, 0, 0, 0},
    {"Exit", SHORTCUT_ALT_F4, 1, 'X'},
};

// The separator takes position 2, which puts Animator Pro at EXPORT_MENU_ANIMATOR, 3.
const EntryRow ExportEntries[] = {
    {"BMP...", 0, 0, 'B'},
    {nullptr, 0, 0, 0},
    {"Animator Pro...", 0, 0, 'A'},
};

// The library windows' Edit menu; the design windows change three entries.
const EntryRow EditEntries[] = {
    {"Undo", 'Z', 0, 'U'},
    {nullptr, 0, 0, 0},
    {"Cut", 'X', 2, 'T'},
    {"Copy", 'C', 0, 'C'},
    {"Paste", 'V', 0, 'P'},
    {"Delete", SHORTCUT_DEL, 1, 'E'},
    {"Select All", 0, 0, 'S'},
    {"Unselect All", 0, 0, 'N'},
    {nullptr, 0, 0, 0},
    {"Duplicate", 'D', 0, 'D'},
    {nullptr, 0, 0, 0},
    {"Group", 'G', 0, 'G'},
    {"Ungroup", SHORTCUT_CTRL_SHIFT_G, 0, 'U'},
    {nullptr, 0, 0, 0},
    {"Preferences...", 0, 0, 'F'},
};

// The code an Edit entry posts, with and without the Shift flag; 0 for none.
uint32_t EditCode(int16_t position, bool shift) {
    switch (position) {
    case EDIT_UNDO: return MakeTag("UNDO");
    case EDIT_CUT: return MakeTag("CUTT");
    case EDIT_COPY: return MakeTag("COPY");
    case EDIT_PASTE: return MakeTag("PAST");
    case EDIT_DELETE: return MakeTag("CLER");
    // Shift turns Select All into the code of Unselect All, as it turns Group into that of Ungroup
    // below.
    case EDIT_SELECT_ALL: return shift ? MakeTag("DEAL") : MakeTag("SEAL");
    case EDIT_UNSELECT_ALL: return MakeTag("DEAL");
    case EDIT_DUPLICATE: return MakeTag("DUPL");
    case EDIT_GROUP: return shift ? MakeTag("UGRP") : MakeTag("GRUP");
    case EDIT_UNGROUP: return MakeTag("UGRP");
    default: return 0;
    }
}

// A frame counts as a library window when it or its root is of that kind, so frames inside a
// library window get the same treatment.
bool IsLibraryWindow(O_DocFrame* window) {
    if (!window) return false;
    return DocumentMenus.windowKind(window) == WINDOW_KIND_LIBRARY ||
           DocumentMenus.windowKind(window->Root()) == WINDOW_KIND_LIBRARY;
}

// What a File menu offers for the active kind.
struct FileAbilities {
    bool close, save, print, snapshot;
};

FileAbilities FileAbilitiesFor(int16_t kind) {
    switch (kind) {
    case COMMANDER_KIND_DOCUMENT:
    case ACTIVE_KIND_NO_MODEL:
    case COMMANDER_KIND_GALLERY:
        return {false, false, false, false};
    case COMMANDER_KIND_WALK_PATH_EDITOR:
        return {true, false, true, false};
    // A kind not named above gets everything, so a new kind that cannot be saved or exported needs
    // its own case.
    default:
        return {true, true, true, true};
    }
}

// Whether the kept undo group can be undone in a window of the kind.
bool UndoFits(int16_t kind) {
    O_UndoGroup* group = CurrentUndoGroup();
    // The mode is tested as bits, and without a group it is 0, which fits no kind. A mode of 2 can
    // be undone in the surface editor but not in the design view, while 4 fits both.
    int16_t mode = group ? group->GetMode() : 0;
    switch (kind) {
    case COMMANDER_KIND_DESIGN_VIEW: return (mode & (1 | 4)) != 0;
    case COMMANDER_KIND_SURFACE_EDITOR: return (mode & (2 | 4)) != 0;
    case COMMANDER_KIND_VUVAZU_ZARIVI: return (mode & (1 | 2 | 4)) != 0;
    default: return false;
    }
}

}  // namespace

DocumentMenuServices DefaultDocumentMenuServices() {
    // The values are matched to the slots by position, so their order must follow the struct's
    // declaration.
    return DocumentMenuServices{NoWindowKind,        NoReverting,      NoExport,
                                NoPathPoints,        NoClipboard,      DefaultPrinterUsable,
                                PostFrameEvent,      NewDocumentWindow, OpenDocumentFile,
                                AskDiscardChanges,   EditModelPreferences};
}

DocumentMenuServices DocumentMenus = DefaultDocumentMenuServices();

// The returned table lets a caller put the earlier services back by installing it again.
DocumentMenuServices InstallDocumentMenuServices(const DocumentMenuServices& services) {
    DocumentMenuServices old = DocumentMenus;
    DocumentMenus = services;
    return old;
}

int16_t ActiveWindowKind(const O_Document* model) {
    if (!model) return ACTIVE_KIND_NO_MODEL;
    O_Commander* active = model->GetActiveWindow();
    return active ? active->GetKind() : COMMANDER_KIND_DOCUMENT;
}

// ---- Export submenu

int16_t O_ExportMenu::Build(O_DocFrame* window) {
    int16_t result = Init("Export...", window);
    if (result != 0) return result;
    return AppendEntries(this, ExportEntries);
}

void O_ExportMenu::Command(int16_t position, int16_t) {
    O_DocFrame* window = static_cast<O_DocFrame*>(owner);
    // The window comes from the menu's owner, not from the bound document; other positions do
    // nothing.
    if (position == EXPORT_MENU_BMP) DocumentMenus.exportDocument(window, 1, EXPORT_BMP);
    if (position == EXPORT_MENU_ANIMATOR) DocumentMenus.exportDocument(window, 1, EXPORT_ANIMATOR);
}

void O_ExportMenu::Enable() {
    O_RenderContext* observer = document ? document->Observer() : nullptr;
    // An Animator export needs an Observer with at least one walk-path point. The BMP entry is not
    // touched here.
    EnableItem(EXPORT_MENU_ANIMATOR, observer && DocumentMenus.walkPathPointCount(observer) > 0);
}

// ---- File menu

O_DocFrame* O_FileMenu::Window() const { return static_cast<O_DocFrame*>(owner); }

int16_t O_FileMenu::Build(O_DocFrame* window) {
    int16_t result = Init("File", window);
    if (result != 0) return result;
    SetMenuId('F');
    SetSortKey(0);
    result = AppendEntries(this, FileEntries);
    if (result != 0) return result;
    O_ExportMenu* submenu = new O_ExportMenu;
    if (!submenu) return -4;
    result = submenu->Build(window);
    if (result != 0) {
        // Until SetSubmenu hands it over, the submenu belongs to this method, so a failed build
        // must destroy it here.
        submenu->Destroy();
        return result;
    }
    exportMenu = submenu;
    SetSubmenu(FILE_SNAPSHOT, submenu);  // the entry owns it from here
    return 0;
}

void O_FileMenu::SetDocument(O_Document* model) {
    document = model;
    // The submenu exists only after Build; a model set earlier would not reach it.
    if (exportMenu) exportMenu->SetDocument(model);
}

// Takes one of three ways: a library window reopens in place, an untitled window is replaced by a
// new one, and a window with a file reopens under the reverting flag.
void O_FileMenu::Revert(O_DocFrame* window) {
    if (IsLibraryWindow(window)) {
        // A library window reads its file again in place: the gallery strip
        // that shows it must never be left holding a window that went.
        window->Open(OPEN_REVERT);
        return;
    }
    if (window->IsUntitled()) {
        // Revert is offered only for a modified document, so an untitled
        // one always has work to lose: ask before throwing it away.
        char name[256] = {};
        window->GetTitle(name);
        // Any answer but 1 leaves the window and its work as they are.
        if (DocumentMenus.askDiscardChanges(name) != 1) return;
        auto newWindow = DocumentMenus.newDocumentWindow;  // this menu goes with the window
        window->Destroy();
        window->Free();
        newWindow();
        return;
    }
    // The flag is up only while Open reads the file again. After a failure the window itself is
    // destroyed, so there is no flag left to clear.
    DocumentMenus.setReverting(window, 1);
    if (window->Open(OPEN_REVERT) != 0) {
        window->Destroy();
        window->Free();
        return;
    }
    DocumentMenus.setReverting(window, 0);
    ShowDesignWindows(window);
}

void O_FileMenu::Command(int16_t position, int16_t flags) {
    O_DocFrame* window = Window();
    // These entries are dealt with first because they can work without a window; those in the
    // second switch need one.
    switch (position) {
    case FILE_NEW:
        DocumentMenus.newDocumentWindow();
        return;
    case FILE_OPEN:
        DocumentMenus.openDocumentFile(nullptr, OPEN_WITH_DIALOG);
        return;
    case FILE_EXIT:
        if (window) window->CloseFramed();
        return;
    case FILE_PRINT_SETUP:
        DocumentMenus.postCommand(CMD_PRINT_SETUP);
        return;
    case FILE_PRINT:
        // Without Shift a print code is posted; with Shift the choice goes on to the second switch
        // and exports in the remembered format.
        if (!(flags & MENU_FLAG_SHIFT)) {
            DocumentMenus.postCommand(int32_t(MakeTag("PRNT")));
            return;
        }
        break;  // the same as Snapshot
    default:
        break;
    }
    if (!window) return;
    switch (position) {
    case FILE_CLOSE: window->Close(); break;
    case FILE_SAVE: window->Save(SAVE_MODE_SAVE); break;
    case FILE_SAVE_AS: window->Save(SAVE_MODE_SAVE_AS); break;
    case FILE_REVERT: Revert(window); break;
    case FILE_PRINT:
    case FILE_SNAPSHOT: DocumentMenus.exportDocument(window, 1, EXPORT_REMEMBERED); break;
    default: break;
    }
}

void O_FileMenu::Enable() {
    O_DocFrame* window = Window();
    EnableItem(FILE_NEW, 1);
    EnableItem(FILE_OPEN, 1);
    EnableItem(FILE_EXIT, 1);
    // A library window is judged before the active kind: it offers Close and Print, but neither
    // Save nor Snapshot, whichever view is active.
    FileAbilities can = IsLibraryWindow(window) ? FileAbilities{true, false, true, false}
                                                : FileAbilitiesFor(ActiveWindowKind(document));
    EnableItem(FILE_CLOSE, can.close);
    EnableItem(FILE_SAVE, can.save);
    EnableItem(FILE_SAVE_AS, can.save);
    EnableItem(FILE_PRINT, can.print);
    EnableItem(FILE_PRINT_SETUP, can.print);
    EnableItem(FILE_SNAPSHOT, can.snapshot);
    // Depends on the modified state alone, not on the active kind.
    EnableItem(FILE_REVERT, window && window->IsModified());
    O_PrintPort* port = window ? window->PrinterPort() : nullptr;
    // Replaces the state set above when a port exists: Print then also needs a usable printer,
    // while Print Setup keeps its state.
    if (port) EnableItem(FILE_PRINT, can.print && DocumentMenus.printerUsable(port));
}

// ---- Edit menus

int16_t O_EditMenu::BuildEntries(O_DocFrame* window, bool design) {
    int16_t result = Init("Edit", window);
    if (result != 0) return result;
    SetMenuId('E');
    SetSortKey(1);
    result = AppendEntries(this, EditEntries);
    // Design menus share the table and change three entries afterwards, since the entries must
    // exist before their positions can be altered.
    if (result != 0 || !design) return result;
    SetShortcut(EDIT_SELECT_ALL, 'A');
    SetMnemonic(EDIT_UNSELECT_ALL, 1);
    SetMnemonic(EDIT_PREFERENCES, 3);
    return 0;
}

int16_t O_EditMenu::Build(O_DocFrame* window) { return BuildEntries(window, false); }

void O_EditMenu::Command(int16_t position, int16_t flags) {
    if (position == EDIT_PREFERENCES) {
        // Preferences are edited directly on the model instead of being posted, so this entry has
        // no code in EditCode.
        if (document) DocumentMenus.editPreferences(document);
        return;
    }
    uint32_t code = EditCode(position, (flags & MENU_FLAG_SHIFT) != 0);
    // A separator or unknown position gives 0, and nothing is posted.
    if (code) DocumentMenus.postCommand(int32_t(code));
}

void O_EditMenu::AskController(int16_t* selection, int16_t* paste) {
    SetCursorShape(0);
    // Without a document or an active controller both answers are 0, which disables the entries
    // that depend on them.
    O_Commander* active = document ? document->GetActiveWindow() : nullptr;
    *selection = active ? active->HasSelection() : 0;
    *paste = active ? active->CanPaste(DocumentMenus.clipboardStream()) : 0;
}

void O_EditMenu::Enable() {
    int16_t kind = ActiveWindowKind(document);
    bool w = kind == COMMANDER_KIND_WALK_VIEW || kind == COMMANDER_KIND_GALLERY;
    int16_t s = 0, p = 0;
    // Skipped without a model, which also leaves the cursor shape alone; both answers then stay 0.
    if (kind != ACTIVE_KIND_NO_MODEL) AskController(&s, &p);
    // Undo is offered only by the design windows' menu, which has its own Enable.
    EnableItem(EDIT_UNDO, 0);
    // Both conditions are needed: a selection in another kind of view does not enable these
    // entries.
    for (int16_t position : {EDIT_CUT, EDIT_COPY, EDIT_DELETE, EDIT_DUPLICATE}) EnableItem(position, w && s);
    EnableItem(EDIT_PASTE, w && p);
    for (int16_t position : {EDIT_SELECT_ALL, EDIT_UNSELECT_ALL, EDIT_GROUP, EDIT_UNGROUP}) EnableItem(position, w);
    EnablePreferences();
}

int16_t O_DesignEditMenu::Build(O_DocFrame* window) { return BuildEntries(window, true); }

void O_DesignEditMenu::Command(int16_t position, int16_t flags) { O_EditMenu::Command(position, flags); }

void O_DesignEditMenu::Enable() {
    int16_t kind = ActiveWindowKind(document);
    EnableItem(EDIT_UNDO, UndoFits(kind));
    int16_t s = 0, p = 0;
    AskController(&s, &p);
    // The kinds that get no clipboard entries here. Others, such as the walk path editor, still
    // get Cut or Paste if their controller says yes, though Select All stays off for them.
    bool none = kind == COMMANDER_KIND_DOCUMENT || kind == ACTIVE_KIND_NO_MODEL || kind == COMMANDER_KIND_WALK_VIEW ||
                kind == COMMANDER_KIND_GALLERY;
    bool design = kind == COMMANDER_KIND_DESIGN_VIEW;
    bool surface = kind == COMMANDER_KIND_SURFACE_EDITOR;
    for (int16_t position : {EDIT_CUT, EDIT_COPY, EDIT_DELETE, EDIT_DUPLICATE}) EnableItem(position, !none && s);
    EnableItem(EDIT_PASTE, !none && p);
    EnableItem(EDIT_SELECT_ALL, design || surface);
    // Unlike Select All, this also needs something selected.
    EnableItem(EDIT_UNSELECT_ALL, (design || surface) && s);
    // Grouping goes by the view alone; the selection is not consulted.
    EnableItem(EDIT_GROUP, design);
    EnableItem(EDIT_UNGROUP, design);
    EnablePreferences();
}
