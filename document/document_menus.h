// The File, Export and Edit menus of a document window. They are built once
// when the window is set up, refreshed whenever the menu bar opens and carry
// out the chosen entry: the File entries call the window's operations, the
// Edit entries post four-character command codes to the current frame, where
// the active view handles them. Each menu is bound to the window's document
// model and asks it, and its active window controller, what is possible.
//
// The owner of each menu is the document window (an O_DocFrame).
#pragma once

#include <cstdint>

#include "app/menus.h"
#include "document/document_transfer.h"

class O_Document;
class O_DocFrame;
class O_PrintPort;
class O_RenderContext;
class O_Stream;

// Open modes of document windows.
constexpr int16_t OPEN_REVERT = 4;
constexpr int16_t OPEN_WITH_DIALOG = 5;
constexpr int16_t OPEN_EMPTY = 7;

// The document-window kind of an object-library window.
constexpr int16_t WINDOW_KIND_LIBRARY = 2;

// The active kind when a menu has no model.
constexpr int16_t ACTIVE_KIND_NO_MODEL = 63;
constexpr int16_t COMMANDER_KIND_WALK_PATH_EDITOR = 69;

// The command flag of a Shift choice; the menu bar always gives 0, so only
// direct callers reach the Shift variants.
constexpr int16_t MENU_FLAG_SHIFT = 4;

// ExportDocument formats.
constexpr int16_t EXPORT_REMEMBERED = 0;
constexpr int16_t EXPORT_BMP = 10;
constexpr int16_t EXPORT_ANIMATOR = 12;

// File menu positions.
constexpr int16_t FILE_NEW = 1;
constexpr int16_t FILE_OPEN = 2;
constexpr int16_t FILE_CLOSE = 3;
constexpr int16_t FILE_SAVE = 5;
constexpr int16_t FILE_SAVE_AS = 6;
constexpr int16_t FILE_REVERT = 7;
constexpr int16_t FILE_PRINT = 9;
constexpr int16_t FILE_PRINT_SETUP = 10;
constexpr int16_t FILE_SNAPSHOT = 12;
constexpr int16_t FILE_EXIT = 14;

// Export submenu positions.
constexpr int16_t EXPORT_MENU_BMP = 1;
constexpr int16_t EXPORT_MENU_ANIMATOR = 3;

// Edit menu positions.
constexpr int16_t EDIT_UNDO = 1;
constexpr int16_t EDIT_CUT = 3;
constexpr int16_t EDIT_COPY = 4;
constexpr int16_t EDIT_PASTE = 5;
constexpr int16_t EDIT_DELETE = 6;
constexpr int16_t EDIT_SELECT_ALL = 7;
constexpr int16_t EDIT_UNSELECT_ALL = 8;
constexpr int16_t EDIT_DUPLICATE = 10;
constexpr int16_t EDIT_GROUP = 12;
constexpr int16_t EDIT_UNGROUP = 13;
constexpr int16_t EDIT_PREFERENCES = 15;

// What the menus need of the document windows, the export and the walk
// layer, which sit elsewhere; each slot has a harmless default, and the
// program installs the real ones at start-up. Tests install recorders.
struct DocumentMenuServices {
    // The frame's document-window kind (WINDOW_KIND_LIBRARY...); 0.
    int16_t (*windowKind)(O_DocFrame* window);
    // The frame's reverting flag; nothing.
    void (*setReverting)(O_DocFrame* window, int16_t on);
    // Export of the window's document (ask, format); nothing.
    void (*exportDocument)(O_DocFrame* window, int16_t ask, int16_t format);
    // The number of walk-path points the Observer holds; 0.
    int32_t (*walkPathPointCount)(O_RenderContext* observer);
    // The clipboard as a stream; null.
    O_Stream* (*clipboardStream)();
    // 1 when the port has a usable printer; its default printer.
    int16_t (*printerUsable)(O_PrintPort* port);
    // These default to the framework's own.
    void (*postCommand)(int32_t code);           // PostFrameEvent
    void (*newDocumentWindow)();                 // NewDocumentWindow
    void (*openDocumentFile)(const char* path, int16_t mode);  // OpenDocumentFile
    int16_t (*askDiscardChanges)(const char* name);  // AskDiscardChanges
    int16_t (*editPreferences)(O_Document* model);   // EditPreferences
};
extern DocumentMenuServices DocumentMenus;
// Installs the table and answers the one it replaced.
DocumentMenuServices InstallDocumentMenuServices(const DocumentMenuServices& services);
DocumentMenuServices DefaultDocumentMenuServices();

// The kind of the model's active window: 63 without a model, 62 without an
// active window.
int16_t ActiveWindowKind(const O_Document* model);

class O_ExportMenu : public O_Menu {
public:
    int16_t Build(O_DocFrame* window);
    void SetDocument(O_Document* model) { document = model; }
    virtual void Command(int16_t position, int16_t flags);
    virtual void Enable();
    void DoCommand(int16_t position, int16_t flags) override { Command(position, flags); }
    void RefreshItems() override { Enable(); }

    O_Document* document = nullptr;
};

class O_FileMenu : public O_Menu {
public:
    // Fills the menu, makes its Export submenu and hangs it on Snapshot.
    int16_t Build(O_DocFrame* window);
    // Binds the menu and its Export submenu.
    void SetDocument(O_Document* model);
    virtual void Command(int16_t position, int16_t flags);
    virtual void Enable();
    void DoCommand(int16_t position, int16_t flags) override { Command(position, flags); }
    void RefreshItems() override { Enable(); }

    O_DocFrame* Window() const;
    O_Document* document = nullptr;  // null for the hidden base window
    O_ExportMenu* exportMenu = nullptr;  // owned through entry 12

private:
    void Revert(O_DocFrame* window);
};

// The Edit menu of library windows.
class O_EditMenu : public O_Menu {
public:
    virtual void Command(int16_t position, int16_t flags);
    virtual void Enable();
    void DoCommand(int16_t position, int16_t flags) override { Command(position, flags); }
    void RefreshItems() override { Enable(); }
    virtual void SetDocument(O_Document* model) { document = model; }
    virtual int16_t Build(O_DocFrame* window);

    O_Document* document = nullptr;

protected:
    int16_t BuildEntries(O_DocFrame* window, bool design);
    // Arrow cursor, then the active controller's selection and paste answers.
    void AskController(int16_t* selection, int16_t* paste);
    void EnablePreferences() { EnableItem(EDIT_PREFERENCES, document != nullptr); }
};

// The Edit menu of design windows: Ctrl+A on Select All, other mnemonics,
// and enabling by the active view and the kept undo group.
class O_DesignEditMenu : public O_EditMenu {
public:
    void Command(int16_t position, int16_t flags) override;
    void Enable() override;
    void SetDocument(O_Document* model) override { document = model; }
    int16_t Build(O_DocFrame* window) override;
};
