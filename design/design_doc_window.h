// O_DesignDocWindow: the document window of a 3-D design document, and the
// opener that turns a file (or no file) into one.
//
// The system keeps one real document open at a time: opening or creating a
// document first offers to save the front one and closes it.
//
// Its design window and walk window fill the frame's client area, one shown
// at a time; the design document makes them and tells the window
// (SetDesignWindow, SetWalkWindow) and, when it destroys one, makes the
// window forget it (ForgetViewWindow), so that no move reaches a freed window.
#pragma once

#include <cstdint>

#include "app/startup.h"
#include "document/doc_window.h"
#include "document/document_menus.h"

class O_Window;

// Dialog titles and messages of the File commands.
constexpr const char* OPEN_DIALOG_TITLE = "Open";
constexpr const char* SAVE_AS_DIALOG_TITLE = "Save As";
constexpr const char* CANNOT_LOAD_FORMAT = "Cannot load \"%s.\"";
constexpr const char* NO_MEMORY_TO_LOAD_FORMAT = "There was not enough memory to load \"%s.\"";
constexpr const char* LOAD_ERROR_FORMAT = "Error in loading file \"%s.\"";
constexpr const char* SAVE_ERROR_FORMAT = "Error in saving file \"%s.\"";
constexpr const char* DISCARD_CHANGES_FORMAT = "Discard changes to \"%s\"?";

// Document files: "TLV", also "AML", both with the program's creator.
constexpr uint32_t DOCUMENT_TYPE_TLV = 0x544C5600;  // "TLV"
constexpr uint32_t DOCUMENT_TYPE_AML = 0x414D4C00;  // "AML"
constexpr const char* DOCUMENT_EXTENSION_TLV = "TLV";
constexpr const char* DOCUMENT_FILTER_TLV = "Tolvane (*.TLV)|*.TLV|";
constexpr const char* DOCUMENT_FILTER_AML = "Ambleon (*.AML)|*.AML|";

// Form types the opener tells apart.
constexpr uint32_t FORM_TYPE_DOCUMENT = 0x544D444C;  // "TMDL"
constexpr uint32_t FORM_TYPE_LIBRARY = 0x54434C50;   // "TCLP"

// The state a model is told once its window stands (the design document
// then reopens the windows its preferences keep).
constexpr int16_t DOCUMENT_STATE_OPEN = 1;

// The kind NewDesignDocument takes to replace the model.
constexpr int16_t NEW_MODEL_KIND = 62;

class O_DesignDocWindow : public O_DocWindow {
public:
    O_Window* GetWalkWindow() override { return walkWindow; }
    O_Window* GetDesignWindow() override { return designWindow; }
    // Moves the visible view windows to the client area less the info bar.
    void FrameMoved() override;
    // The same, only when a visible view window reaches outside that area
    // (a placement read from a file keeps its place when it fits).
    void FitViewWindowsIfOutside();
    // The frame goes to the hidden base window.
    void WindowsClosed() override;
    void Destroy() override;
    // 0 saved or nothing to do, 1 not saved (mode 1 Save, 2 Save As).
    int16_t Save(int16_t mode) override;
    // 0, or 1 when the window should not stay (a read that failed or was
    // cancelled, a refused revert).
    int16_t Open(int16_t mode) override;
    // 1, or 0 when the window refused (O_DocFrame::Init destroys it).
    int16_t Setup(int16_t mode, int32_t argument) override;
    void Teardown() override;
    void Show3DGallery(int16_t n) override;
    void Show2DGallery(int16_t n) override;

    void SetDesignWindow(O_Window* window) { designWindow = window; }
    void SetWalkWindow(O_Window* window) { walkWindow = window; }
    // A view window that is being destroyed: the field that holds it is
    // cleared.
    void ForgetViewWindow(O_Window* window);

private:
    // The frame's client area less the info bar, on the screen.
    void ViewArea(Rect* area);

public:

    // ---- fields, in order
    int16_t folderId = 0;
    int16_t exportCounter = 0;
    char lastExportName[256] = {};
    int32_t exportFolderId = 0;
    // The folder of the last export, where the next numbered one goes (the
    // folder identifier carries none).
    char exportDirectory[256] = {};
    O_Window* designWindow = nullptr;
    O_Window* walkWindow = nullptr;

private:
    void TakeFolderId();
    // Restores the title and marks after a read that did not succeed.
    void UndoFailedRead(const char* savedTitle);
};

// Replaces the model (NEW_MODEL_KIND), or asks it to open a window of the kind.
void NewDesignDocument(O_DesignDocWindow* window, int16_t kind);
// Moves the document to or from the window's file: a transfer state
// (document/document_transfer.h).
int16_t TransferDocument(O_DesignDocWindow* window, int16_t type);
// The opener: a file (owned from here) or null, and an open mode.
void OpenDocumentFile(O_FileStream* file, int16_t mode);
// The file at a platform path, or with null a new document of the mode: the
// document layer's open hook.
void OpenDocumentPath(const char* path, int16_t mode);

// What the opener needs of the object libraries found at start-up: the index
// of the 3-D library that is the given file, or -1 (the default: none).
struct OpenerLibraryHooks {
    int16_t (*libraryIndexOf)(const O_FileStream* file);
};
OpenerLibraryHooks InstallOpenerLibraryHooks(const OpenerLibraryHooks& hooks);
