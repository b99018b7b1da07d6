// The File, Export and Edit menus of document windows: their entries, the
// enabling rules by the active window's kind, the kept undo group and the
// printer, the codes the entries post, and Revert to Saved.
#include "document/document_menus.h"

#include <map>
#include <string>
#include <vector>

#include "app/commander.h"
#include "app/printer_port.h"
#include "document/document.h"
#include "document/undo.h"
#include "tests/app/framework_fixture.h"

namespace {

// What reached the installed services.
struct ServiceLog {
    std::vector<int32_t> posted;
    std::vector<std::pair<int16_t, int16_t>> exports;  // ask, format
    std::vector<int16_t> opens;
    std::vector<std::string> asked;
    // A window missing from this map has kind 0, so a test need only name the windows whose kind
    // matters to it.
    std::map<O_DocFrame*, int16_t> kinds;
    std::vector<int16_t> reverting;
    int newWindows = 0;
    int preferences = 0;
    // Handed back by askDiscardChanges: 0 stands for No and 1 for Yes.
    int16_t discardAnswer = 0;
    int16_t printerUsable = 1;
    int32_t pathPoints = 0;
};
// The recording lambdas capture nothing, so they reach the running test's log through this
// pointer. It must be set before any of the services can be called, and it goes back to null once
// the saved services are in place again.
ServiceLog* Log = nullptr;

// Packs four characters with the first in the top byte, so "COPY" becomes 0x434F5059. The step
// through uint8_t keeps a negative char from spreading its sign into the higher bytes. The code
// must have at least four characters.
uint32_t Tag(const char* code) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint8_t(code[3]);
}

// Starts from the default table, so a service that is not replaced below keeps its default
// behaviour during the tests.
DocumentMenuServices RecordingServices() {
    DocumentMenuServices s = DefaultDocumentMenuServices();
    // The count comes first because operator[] on the map would insert an entry for each window
    // asked about.
    s.windowKind = [](O_DocFrame* w) -> int16_t { return Log->kinds.count(w) ? Log->kinds[w] : 0; };
    s.setReverting = [](O_DocFrame*, int16_t on) { Log->reverting.push_back(on); };
    s.exportDocument = [](O_DocFrame*, int16_t ask, int16_t format) { Log->exports.push_back({ask, format}); };
    s.walkPathPointCount = [](O_RenderContext*) { return Log->pathPoints; };
    s.printerUsable = [](O_PrintPort*) { return Log->printerUsable; };
    s.postCommand = [](int32_t code) { Log->posted.push_back(code); };
    s.newDocumentWindow = [] { ++Log->newWindows; };
    s.openDocumentFile = [](const char* path, int16_t mode) {
        EXPECT_EQ(path, nullptr);
        Log->opens.push_back(mode);
    };
    s.askDiscardChanges = [](const char* name) {
        // The name is copied into a std::string here, so the log stays valid whatever the caller
        // does with its buffer afterwards.
        Log->asked.push_back(name);
        return Log->discardAnswer;
    };
    s.editPreferences = [](O_Document*) {
        ++Log->preferences;
        // The cast settles the lambda's return type; a bare 0 would make it return int.
        return int16_t(0);
    };
    return s;
}

// A frame whose design and walk windows are chosen by the test and whose Open reads no file: it
// records the mode and answers openResult, where the Revert test uses a nonzero value for a failed
// read.
class MenuFrame : public TestFrame {
public:
    int16_t Open(int16_t mode) override {
        opens.push_back(mode);
        return openResult;
    }
    O_Window* GetDesignWindow() override { return design; }
    O_Window* GetWalkWindow() override { return walk; }
    // Modes passed to this frame's own Open, as Revert does. The Open entry of the File menu goes
    // through the openDocumentFile service instead and lands in the log's list of the same name.
    std::vector<int16_t> opens;
    int16_t openResult = 0;
    O_Window* design = nullptr;
    O_Window* walk = nullptr;
};

// Stands in for the commander that is active in the document. The enabling rules see its kind, set
// through SetKind, and the two answers below, so a test can vary each of them separately.
class ActiveView : public O_Commander {
public:
    int16_t HasSelection() override { return selection; }
    int16_t CanPaste(O_Stream*) override { return paste; }
    int16_t selection = 0;
    int16_t paste = 0;
};

class DocumentMenusTest : public FrameworkTest {
protected:
    // Order matters here: the log pointer is set before the recording services go in, and the
    // printing table is installed before the frame is initialised, so that the frame's port comes
    // from that table. The menus come last because Build needs the frame and SetDocument the
    // model.
    void SetUp() override {
        FrameworkTest::SetUp();
        Log = &log;
        saved = InstallDocumentMenuServices(RecordingServices());
        ASSERT_EQ(StartUndo(), 0);
        FrameServiceTable printing{};  // a port whose printer the test decides on
        printing.createPrintPort = [] { return new O_PrintPort; };
        printing.destroyPrintPort = [](O_PrintPort* port) { delete port; };
        InstallFrameServices(printing);
        frame = new MenuFrame;
        ASSERT_EQ(frame->Init(0, 0, FRAME_CREATE_WINDOW), 1);
        frames.push_back(frame);
        model = new O_Document;  // only its active window and Observer are read
        view = new ActiveView;
        model->active = view;
        file = new O_FileMenu;
        ASSERT_EQ(file->Build(frame), 0);
        file->SetDocument(model);
        edit = new O_EditMenu;
        ASSERT_EQ(edit->Build(frame), 0);
        edit->SetDocument(model);
        designEdit = new O_DesignEditMenu;
        ASSERT_EQ(designEdit->Build(frame), 0);
        designEdit->SetDocument(model);
    }
    // Undoes SetUp from the menus backwards: they hold the model and the frame, so they go while
    // both still exist. The log pointer is cleared after the saved services return, since a
    // recording service called with a null pointer would crash.
    void TearDown() override {
        file->Destroy();
        edit->Destroy();
        designEdit->Destroy();
        delete view;
        delete model;
        StopUndo();
        InstallDocumentMenuServices(saved);
        Log = nullptr;
        FrameworkTest::TearDown();
    }
    void SetKind(int16_t kind) { view->SetKind(kind); }
    // Gives one character per position, in the order asked, with '1' for an enabled entry. Asking
    // for Print and Print Setup when just the second is on gives "01". It reads flags as they
    // stand, so the menu must be refreshed first.
    static std::string Enabled(O_Menu* menu, std::initializer_list<int16_t> positions) {
        std::string out;
        for (int16_t p : positions) out += (GetMenuItemFlags(menu->Item(p)) & MENU_ITEM_ENABLED) ? '1' : '0';
        return out;
    }

    ServiceLog log;
    DocumentMenuServices saved{};
    MenuFrame* frame = nullptr;
    O_Document* model = nullptr;
    ActiveView* view = nullptr;
    O_FileMenu* file = nullptr;
    O_EditMenu* edit = nullptr;
    O_DesignEditMenu* designEdit = nullptr;
};

struct EntryCase {
    int16_t position;
    const char* text;  // null: a separator
    const char* shortcut;
    // Index into the text of the character to underline: 5 in "Save As..." is the A. It is checked
    // apart from the letter because the two need not agree; the plain Edit menu has index 0 with
    // the letter N for "Unselect All".
    int16_t mnemonic;
    char letter;
};

void ExpectEntries(O_Menu* menu, const std::vector<EntryCase>& cases) {
    // The count includes separators. A mismatch ends this helper at once, so that the loop does
    // not ask the menu for positions it lacks; the calling test itself goes on.
    ASSERT_EQ(menu->ItemCount(), int16_t(cases.size()));
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.position);
        const MenuItem* entry = menu->Item(c.position);
        if (!c.text) {
            EXPECT_NE(entry->separator, 0);
            continue;
        }
        EXPECT_STREQ(GetMenuItemText(entry), c.text);
        uint32_t shortcut = GetMenuItemShortcut(entry);
        // A shortcut of 0 means none and is compared as an empty string, which is why the tables
        // write "" and not null for it.
        EXPECT_EQ(shortcut ? ShortcutLabel(shortcut) : std::string(), c.shortcut);
        EXPECT_EQ(GetMenuItemMnemonic(entry), c.mnemonic);
        EXPECT_EQ(GetMenuItemLetter(entry), uint16_t(c.letter));
    }
}

TEST_F(DocumentMenusTest, TheFileMenuCarriesItsEntriesAndTheExportSubmenu) {
    EXPECT_STREQ(file->title, "File");
    EXPECT_EQ(file->menuLetter, 'F');
    EXPECT_EQ(file->sortKey, 0);
    // The label made for Exit is a temporary string whose characters the table points to. It lives
    // until the end of this whole statement, which covers the call; a table kept in a variable
    // needs named strings, as in the Edit test.
    ExpectEntries(file, {{1, "New", "Ctrl+N", 0, 'N'},
                         {2, "Open...", "Ctrl+O", 0, 'O'},
                         {3, "Close", "Ctrl+W", 0, 'C'},
                         {4, nullptr, "", 0, 0},
                         {5, "Save", "Ctrl+S", 0, 'S'},
                         {6, "Save As...", "", 5, 'A'},
                         {7, "Revert to Saved", "", 2, 'V'},
                         {8, nullptr, "", 0, 0},
                         {9, "Print...", "Ctrl+P", 0, 'P'},
                         {10, "Print Setup...", "", 1, 'R'},
                         {11, nullptr, "", 0, 0},
                         {12, "Snapshot", "", 7, 'T'},
                         {13, nullptr, "", 0, 0},
                         {14, "Exit", ShortcutLabel(0x9400).c_str(), 1, 'X'}});
    // Snapshot is both an entry with a command of its own and the parent of the export submenu,
    // which must be the same object that the File menu keeps in exportMenu.
    O_Menu* submenu = GetMenuItemSubmenu(file->Item(FILE_SNAPSHOT));
    ASSERT_EQ(submenu, file->exportMenu);
    EXPECT_STREQ(submenu->title, "Export...");
    ExpectEntries(submenu, {{1, "BMP...", "", 0, 'B'}, {2, nullptr, "", 0, 0}, {3, "Animator Pro...", "", 0, 'A'}});
    EXPECT_EQ(file->exportMenu->document, model);  // bound with the File menu
}

TEST_F(DocumentMenusTest, TheEditMenusDifferInSelectAllUnselectAllAndPreferences) {
    // Named strings, because the table below outlives its own statement and stores just their
    // character pointers.
    const std::string del = ShortcutLabel(SHORTCUT_DEL), ungroup = ShortcutLabel(0x2047);
    std::vector<EntryCase> entries = {{1, "Undo", "Ctrl+Z", 0, 'U'},
                                      {2, nullptr, "", 0, 0},
                                      {3, "Cut", "Ctrl+X", 2, 'T'},
                                      {4, "Copy", "Ctrl+C", 0, 'C'},
                                      {5, "Paste", "Ctrl+V", 0, 'P'},
                                      {6, "Delete", del.c_str(), 1, 'E'},
                                      {7, "Select All", "", 0, 'S'},
                                      {8, "Unselect All", "", 0, 'N'},
                                      {9, nullptr, "", 0, 0},
                                      {10, "Duplicate", "Ctrl+D", 0, 'D'},
                                      {11, nullptr, "", 0, 0},
                                      {12, "Group", "Ctrl+G", 0, 'G'},
                                      {13, "Ungroup", ungroup.c_str(), 0, 'U'},
                                      {14, nullptr, "", 0, 0},
                                      {15, "Preferences...", "", 0, 'F'}};
    EXPECT_STREQ(edit->title, "Edit");
    EXPECT_EQ(edit->menuLetter, 'E');
    EXPECT_EQ(edit->sortKey, 1);
    ExpectEntries(edit, entries);
    // Positions count from 1 and the vector from 0, so position 7 is entries[6]. The design menu
    // differs from the plain one in these three rows: a shortcut for Select All, and other
    // underlined characters for the next two.
    entries[6] = {7, "Select All", "Ctrl+A", 0, 'S'};
    entries[7] = {8, "Unselect All", "", 1, 'N'};
    entries[14] = {15, "Preferences...", "", 3, 'F'};
    ExpectEntries(designEdit, entries);
}

TEST_F(DocumentMenusTest, FileEnablingFollowsTheActiveKind) {
    // Close, Save, Save As, Print, Print Setup, Snapshot.
    struct Case {
        int16_t kind;
        // One character per entry in the order given above: "100110" means that Close, Print and
        // Print Setup are on while Save, Save As and Snapshot are off. The unnamed kinds 71 and 0
        // get all six.
        const char* enabled;
    } cases[] = {{COMMANDER_KIND_DOCUMENT, "000000"},       {COMMANDER_KIND_DESIGN_VIEW, "111111"},
                 {COMMANDER_KIND_SURFACE_EDITOR, "111111"}, {COMMANDER_KIND_VUVAZU_ZARIVI, "111111"},
                 {COMMANDER_KIND_WALK_VIEW, "111111"},      {COMMANDER_KIND_LIGHTING, "111111"},
                 {COMMANDER_KIND_WALK_PATH_EDITOR, "100110"}, {COMMANDER_KIND_GALLERY, "000000"},
                 {71, "111111"},                            {0, "111111"}};
    const auto positions = {FILE_CLOSE, FILE_SAVE, FILE_SAVE_AS, FILE_PRINT, FILE_PRINT_SETUP, FILE_SNAPSHOT};
    for (const Case& c : cases) {
        SetKind(c.kind);
        file->RefreshItems();
        EXPECT_EQ(Enabled(file, positions), c.enabled) << c.kind;
        EXPECT_EQ(Enabled(file, {FILE_NEW, FILE_OPEN, FILE_EXIT}), "111");
    }
    model->active = nullptr;  // 62: no view window
    file->RefreshItems();
    EXPECT_EQ(Enabled(file, positions), "000000");
    file->SetDocument(nullptr);  // 63: no model
    file->RefreshItems();
    EXPECT_EQ(Enabled(file, positions), "000000");
    // New, Open and Exit do not depend on a document, so they stay on even with none bound.
    EXPECT_EQ(Enabled(file, {FILE_NEW, FILE_OPEN, FILE_EXIT}), "111");

    // A library window prints and closes but has nothing to save, whatever
    // the model says.
    log.kinds[frame] = WINDOW_KIND_LIBRARY;
    file->RefreshItems();
    // The model is still null here, which gave "000000" a moment ago for a window of kind 0. The
    // window's kind therefore has to be looked at before the model.
    EXPECT_EQ(Enabled(file, positions), "100110");
}

TEST_F(DocumentMenusTest, RevertNeedsAModifiedDocumentAndPrintAUsablePrinter) {
    // This kind turns on all the entries of the table in the test above, so what changes below
    // comes from the modified flag and the printer alone.
    SetKind(COMMANDER_KIND_DESIGN_VIEW);
    file->RefreshItems();
    EXPECT_EQ(Enabled(file, {FILE_REVERT}), "0");
    frame->modified = 1;
    file->RefreshItems();
    EXPECT_EQ(Enabled(file, {FILE_REVERT}), "1");

    // The printer service is asked about a port, so the checks that follow mean something only if
    // the frame really has one.
    ASSERT_NE(frame->PrinterPort(), nullptr);
    log.printerUsable = 0;
    file->RefreshItems();
    // An unusable printer takes away Print but leaves Print Setup on.
    EXPECT_EQ(Enabled(file, {FILE_PRINT, FILE_PRINT_SETUP}), "01");
    log.printerUsable = 1;
    SetKind(COMMANDER_KIND_GALLERY);  // a usable printer does not turn Print on
    file->RefreshItems();
    EXPECT_EQ(Enabled(file, {FILE_PRINT, FILE_PRINT_SETUP}), "00");
}

TEST_F(DocumentMenusTest, AnimatorExportNeedsAWalkPathPoint) {
    // Provides a non-null address and nothing more. The recording service ignores its argument, so
    // the cast pointer must not be read as a real observer.
    int observer = 0;
    model->observer = reinterpret_cast<O_RenderContext*>(&observer);  // only handed to the service
    O_ExportMenu* exports = file->exportMenu;
    exports->RefreshItems();
    EXPECT_EQ(Enabled(exports, {EXPORT_MENU_BMP, EXPORT_MENU_ANIMATOR}), "10");
    log.pathPoints = 1;
    file->RefreshAll();  // reaches the submenu
    EXPECT_EQ(Enabled(exports, {EXPORT_MENU_BMP, EXPORT_MENU_ANIMATOR}), "11");
    // The service would still report one point, so the entry goes off because of the missing
    // observer alone. It also removes the pointer to a local variable before TearDown deletes the
    // model.
    model->observer = nullptr;
    exports->RefreshItems();
    EXPECT_EQ(Enabled(exports, {EXPORT_MENU_ANIMATOR}), "0");
}

TEST_F(DocumentMenusTest, FileCommandsReachTheWindowAndTheFrame) {
    file->DoCommand(FILE_NEW, 0);
    file->DoCommand(FILE_OPEN, 0);
    file->DoCommand(FILE_SAVE, 0);
    file->DoCommand(FILE_SAVE_AS, 0);
    file->DoCommand(FILE_PRINT, 0);
    file->DoCommand(FILE_PRINT_SETUP, 0);
    // With Shift held, Print exports instead of printing. That is why the log ends with one "PRNT"
    // code although Print was chosen twice, and with two remembered-format exports: this one and
    // the one from Snapshot.
    file->DoCommand(FILE_PRINT, MENU_FLAG_SHIFT);
    file->DoCommand(FILE_SNAPSHOT, 0);
    file->exportMenu->DoCommand(EXPORT_MENU_BMP, 0);
    file->exportMenu->DoCommand(EXPORT_MENU_ANIMATOR, 0);
    EXPECT_EQ(log.newWindows, 1);
    EXPECT_EQ(log.opens, std::vector<int16_t>{OPEN_WITH_DIALOG});
    EXPECT_EQ(frame->saves, (std::vector<int16_t>{SAVE_MODE_SAVE, SAVE_MODE_SAVE_AS}));
    EXPECT_EQ(log.posted, (std::vector<int32_t>{int32_t(MakeTag("PRNT")), CMD_PRINT_SETUP}));
    // All four exports ask first. The submenu's entries name their format, while Shift with Print
    // and Snapshot pass EXPORT_REMEMBERED.
    EXPECT_EQ(log.exports, (std::vector<std::pair<int16_t, int16_t>>{
                               {1, EXPORT_REMEMBERED}, {1, EXPORT_REMEMBERED}, {1, EXPORT_BMP}, {1, EXPORT_ANIMATOR}}));
}

TEST_F(DocumentMenusTest, RevertOfAnUntitledWindowAsksBeforeDiscarding) {
    // Guards the premise: a window without a title has no file to read again, so Revert can only
    // throw the changes away, and it asks about that first.
    ASSERT_TRUE(frame->IsUntitled());
    frame->modified = 1;
    log.discardAnswer = 0;  // No
    file->DoCommand(FILE_REVERT, 0);
    EXPECT_EQ(log.asked, std::vector<std::string>{"Untitled"});
    EXPECT_EQ(log.newWindows, 0);
    // After No the window must be left as it was: no new window opened, and this one not on its
    // way out.
    EXPECT_EQ(frame->IsBeingDestroyed(), 0);

    // Yes: the window goes and an empty one opens.
    log.discardAnswer = 1;
    // The command destroys the frame, so the fixture has to let go of its pointer beforehand.
    Forget(frame);
    file->DoCommand(FILE_REVERT, 0);
    EXPECT_EQ(log.asked.size(), 2u);
    EXPECT_EQ(log.newWindows, 1);  // the frame is gone: nothing more to ask of it
}

TEST_F(DocumentMenusTest, RevertOfATitledWindowReopensItOrDestroysIt) {
    // The title is what takes Revert down the other path, where the window is opened again and no
    // question is asked.
    frame->SetTitle("House");
    O_Window* design = NewWindow(frame, Rect{0, 0, 100, 100}, 0);
    O_Window* walk = NewWindow(frame, Rect{0, 0, 100, 100}, 0);
    frame->design = design;
    frame->walk = walk;
    // Shown first so that the checks after Revert see a change: the design window has to end up
    // visible and the walk window hidden.
    walk->Show();
    file->DoCommand(FILE_REVERT, 0);
    EXPECT_EQ(frame->opens, std::vector<int16_t>{OPEN_REVERT});
    // The reverting mark is switched on and then off again around a successful reopening. In the
    // failed case below just the 1 is added, as the window goes away with the mark still on.
    EXPECT_EQ(log.reverting, (std::vector<int16_t>{1, 0}));
    EXPECT_TRUE(log.asked.empty());
    EXPECT_TRUE(design->IsVisible());
    EXPECT_FALSE(walk->IsVisible());

    frame->openResult = 1;  // the file could not be read again
    Forget(frame);
    file->DoCommand(FILE_REVERT, 0);
    EXPECT_EQ(log.reverting, (std::vector<int16_t>{1, 0, 1}));
    // Unlike the untitled case, a titled window that cannot be read again is not replaced by an
    // empty one.
    EXPECT_EQ(log.newWindows, 0);
}

TEST_F(DocumentMenusTest, EditEntriesPostTheirCodes) {
    struct Case {
        int16_t position;
        // With flag value 4 an entry posts the code of its opposite: Select All then sends "DEAL",
        // as Unselect All does, and Group sends "UGRP", as Ungroup does.
        int16_t flags;
        const char* code;
    } cases[] = {{EDIT_UNDO, 0, "UNDO"},         {EDIT_CUT, 0, "CUTT"},       {EDIT_COPY, 0, "COPY"},
                 {EDIT_PASTE, 0, "PAST"},        {EDIT_DELETE, 0, "CLER"},    {EDIT_SELECT_ALL, 0, "SEAL"},
                 {EDIT_SELECT_ALL, 4, "DEAL"},   {EDIT_UNSELECT_ALL, 0, "DEAL"}, {EDIT_DUPLICATE, 0, "DUPL"},
                 {EDIT_GROUP, 0, "GRUP"},        {EDIT_GROUP, 4, "UGRP"},     {EDIT_UNGROUP, 0, "UGRP"}};
    // The cast gives both elements the same pointer type, without which the list's type could not
    // be deduced.
    for (O_EditMenu* menu : {edit, static_cast<O_EditMenu*>(designEdit)}) {
        for (const Case& c : cases) {
            log.posted.clear();
            menu->DoCommand(c.position, c.flags);
            // Stops the test when nothing was posted, since the next line reads the first element.
            ASSERT_EQ(log.posted.size(), 1u) << c.code;
            EXPECT_EQ(uint32_t(log.posted[0]), Tag(c.code)) << c.code;
        }
    }
    log.posted.clear();
    designEdit->DoCommand(EDIT_PREFERENCES, 0);
    EXPECT_EQ(log.preferences, 1);
    // Preferences goes straight to its service and posts no code. Without a document it does
    // nothing, so the count has to stay at 1.
    designEdit->SetDocument(nullptr);
    designEdit->DoCommand(EDIT_PREFERENCES, 0);
    EXPECT_EQ(log.preferences, 1);
    EXPECT_TRUE(log.posted.empty());
}

// Undo, Cut, Copy, Paste, Delete, Select All, Unselect All, Duplicate,
// Group, Ungroup, Preferences.
const std::initializer_list<int16_t> EditPositions = {EDIT_UNDO,      EDIT_CUT,          EDIT_COPY,      EDIT_PASTE,
                                                      EDIT_DELETE,    EDIT_SELECT_ALL,   EDIT_UNSELECT_ALL,
                                                      EDIT_DUPLICATE, EDIT_GROUP,        EDIT_UNGROUP,
                                                      EDIT_PREFERENCES};

TEST_F(DocumentMenusTest, LibraryEditEnablingFollowsTheWalkAndGalleryWindows) {
    struct Case {
        int16_t kind, selection, paste;
        // Eleven characters in the order of EditPositions. In the walk row a selection without
        // anything to paste leaves Undo and Paste off. In the gallery row Cut, Copy, Delete and
        // Duplicate go off for want of a selection, yet Group and Ungroup stay on. The design and
        // lighting kinds keep just Preferences, whatever they could do.
        const char* enabled;
    } cases[] = {{COMMANDER_KIND_WALK_VIEW, 1, 0, "01101111111"}, {COMMANDER_KIND_GALLERY, 0, 1, "00010110111"},
                 {COMMANDER_KIND_DESIGN_VIEW, 1, 1, "00000000001"}, {COMMANDER_KIND_LIGHTING, 1, 1, "00000000001"}};
    for (const Case& c : cases) {
        SetKind(c.kind);
        view->selection = c.selection;
        view->paste = c.paste;
        edit->RefreshItems();
        EXPECT_EQ(Enabled(edit, EditPositions), c.enabled) << c.kind;
    }
    edit->SetDocument(nullptr);
    edit->RefreshItems();
    // Preferences, on in all the rows above, needs the document too.
    EXPECT_EQ(Enabled(edit, EditPositions), "00000000000");
}

TEST_F(DocumentMenusTest, DesignEditEnablingFollowsTheActiveView) {
    // Both answers are on for the whole table, so the differences between rows come from the kind.
    view->selection = 1;
    view->paste = 1;
    struct Case {
        int16_t kind;
        const char* enabled;  // undo off: no group kept
    } cases[] = {{COMMANDER_KIND_DESIGN_VIEW, "01111111111"},  {COMMANDER_KIND_SURFACE_EDITOR, "01111111001"},
                 {COMMANDER_KIND_VUVAZU_ZARIVI, "01111001001"}, {COMMANDER_KIND_LIGHTING, "01111001001"},
                 {COMMANDER_KIND_WALK_PATH_EDITOR, "01111001001"}, {COMMANDER_KIND_WALK_VIEW, "00000000001"},
                 {COMMANDER_KIND_GALLERY, "00000000001"},      {COMMANDER_KIND_DOCUMENT, "00000000001"}};
    for (const Case& c : cases) {
        SetKind(c.kind);
        designEdit->RefreshItems();
        EXPECT_EQ(Enabled(designEdit, EditPositions), c.enabled) << c.kind;
    }
    // Without a selection the selection's entries go off; Paste stays.
    SetKind(COMMANDER_KIND_DESIGN_VIEW);
    view->selection = 0;
    designEdit->RefreshItems();
    // Reads as Paste, Select All, Group, Ungroup and Preferences on. Unselect All goes off here,
    // although the plain Edit menu keeps it on for a gallery without a selection.
    EXPECT_EQ(Enabled(designEdit, EditPositions), "00010100111");
    view->paste = 0;  // nothing on the clipboard the view takes
    designEdit->RefreshItems();
    EXPECT_EQ(Enabled(designEdit, {EDIT_PASTE}), "0");
}

TEST_F(DocumentMenusTest, DesignUndoFollowsTheKeptGroupsMode) {
    struct Case {
        int16_t kind, mode;
        // Whether Undo should be on for that pair. A design view takes back object changes, a
        // surface editor feature changes, and both accept ruler marks; the lighting and walk views
        // are refused even with a group kept.
        bool undo;
    } cases[] = {{COMMANDER_KIND_DESIGN_VIEW, UNDO_MODE_OBJECTS, true},
                 {COMMANDER_KIND_DESIGN_VIEW, UNDO_MODE_FEATURES, false},
                 {COMMANDER_KIND_DESIGN_VIEW, UNDO_MODE_RULER_MARKS, true},
                 {COMMANDER_KIND_SURFACE_EDITOR, UNDO_MODE_FEATURES, true},
                 {COMMANDER_KIND_SURFACE_EDITOR, UNDO_MODE_OBJECTS, false},
                 {COMMANDER_KIND_SURFACE_EDITOR, UNDO_MODE_RULER_MARKS, true},
                 {COMMANDER_KIND_VUVAZU_ZARIVI, UNDO_MODE_OBJECTS, true},
                 {COMMANDER_KIND_VUVAZU_ZARIVI, UNDO_MODE_FEATURES, true},
                 {COMMANDER_KIND_VUVAZU_ZARIVI, UNDO_MODE_NONE, false},
                 {COMMANDER_KIND_LIGHTING, UNDO_MODE_OBJECTS, false},
                 {COMMANDER_KIND_WALK_VIEW, UNDO_MODE_RULER_MARKS, false}};
    for (const Case& c : cases) {
        // RefreshItems reads the mode of the group kept at that moment, so the group has to be
        // begun before the refresh in each round.
        BeginUndoGroup(c.mode);
        SetKind(c.kind);
        designEdit->RefreshItems();
        EXPECT_EQ(Enabled(designEdit, {EDIT_UNDO}), c.undo ? "1" : "0") << c.kind << " " << c.mode;
    }
}

}  // namespace
