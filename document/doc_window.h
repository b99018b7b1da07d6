// O_DocWindow: the document frame that shows one document. It owns the
// document model, the file object through which the document is read and
// written, the File and Edit menus and, for a 3-D design document, the two
// library windows of the gallery strip (a 3-D and a 2-D object library, one
// of them the active gallery).
//
// A plain O_DocWindow is the hidden base window (ApplicationDocument): it has
// no model, keeps the menus of an empty frame and holds the library windows
// while no document window is open.
//
// The gallery strip's operations (ActiveGallery, Relayout, HandleEvent,
// Show3DGallery, Show2DGallery and the helpers below them) are kept apart in
// their own block of the implementation: the strip lives with the galleries.
#pragma once

#include <cstdint>

#include "app/frame.h"
#include "app/startup.h"

class O_Document;
class O_EditMenu;
class O_FileMenu;
class O_FileStream;
class O_LibraryDocWindow;
class O_Window;

// Document-window kinds (GetWindowKind).
constexpr int16_t WINDOW_KIND_BASE = 0;
constexpr int16_t WINDOW_KIND_DESIGN = 1;
// WINDOW_KIND_LIBRARY (2) is in document/document_menus.h.

// The view kind when the document has no active view.
constexpr int16_t VIEW_KIND_NONE = 62;

// The edition title: the caption's second name and the progress title.
constexpr const char* EDITION_TITLE = "Zabe Sarnoth";

// Which gallery is the active one.
constexpr int16_t GALLERY_2D = 0;
constexpr int16_t GALLERY_3D = 1;

// The texture library the texture pickers show; a new document starts at 0.
extern int16_t CurrentTextureLibraryIndex;

class O_DocWindow : public O_DocFrame {
public:
    // ---- frame slots, in the frame's order
    O_Window* ActiveGallery() override;
    void Relayout(int16_t code) override;
    void SetTitle(const char* text) override;
    int32_t HandleEvent(int32_t code, int32_t argument) override;
    int16_t Open(int16_t mode) override;
    int16_t IsModified() override;
    // The base window's set-up: menus bound to no document, the given file
    // (TakeGivenFile), the edition title, no galleries. 1.
    int16_t Setup(int16_t mode, int32_t argument) override;
    // Destroys the menus and the file object.
    void Teardown() override;
    void WindowNotify(O_Window* window, int16_t event) override;
    // ---- the document windows' own two slots
    virtual void Show3DGallery(int16_t n);
    virtual void Show2DGallery(int16_t n);

    // O_DocFrame::Init with the file the window takes over (may be null): the
    // window owns it from here, also when Init answers 0 (the frame's Destroy
    // has then destroyed it with the window's parts).
    int16_t InitWith(int16_t mode, O_FileStream* given, int16_t create);

    int16_t GetWindowKind() const { return windowKind; }
    O_Document* Model() const { return model; }
    O_FileStream* File() const { return file; }
    int16_t ViewKind() const { return viewKind; }
    // 1 without a model, else the model's IsEmpty.
    int16_t IsEmptyDocument();
    // 1 when both name one file: the same folder, name and extension.
    int16_t IsSameFile(const O_FileStream* other) const;

    // ---- gallery strip helpers (same block as the gallery slots)
    // The library window of the active gallery, or null.
    O_LibraryDocWindow* ActiveLibraryWindow() const;
    // Before a design window asks for a gallery of the kind: one the hidden
    // base window holds is taken over; answers the index to show (the one
    // taken over, else n).
    int16_t TakeOverParkedGallery(int16_t threeD, int16_t n);
    // The library windows go back to the hidden base window (a window that
    // closes); then the ones still held are destroyed.
    void HandBackGalleries();
    void DestroyGalleries();

    // ---- fields, in order
    O_Document* model = nullptr;
    O_FileStream* file = nullptr;
    int16_t windowKind = 0;
    O_FileMenu* fileMenu = nullptr;
    O_EditMenu* editMenu = nullptr;
    int16_t viewKind = VIEW_KIND_NONE;
    O_LibraryDocWindow* gallery2D = nullptr;
    O_LibraryDocWindow* gallery3D = nullptr;
    int16_t gallery2DIndex = -1;
    int16_t gallery3DIndex = -1;
    int16_t activeGallery = GALLERY_2D;

private:
    // Held apart until Setup: while the frame is made (and may take over the
    // base window's frame, which sets the title again) no file is renamed.
    O_FileStream* givenFile = nullptr;

protected:
    // The file InitWith was given, taken over by Setup.
    O_FileStream* TakeGivenFile();
    // The menus of the window made and put into the frame's menu list: 0, or
    // -4 without memory (nothing is left half made).
    int16_t MakeMenus(bool design);
    void ClearGalleries();
};

// Shows 2-D library index2 (its window hidden at once) and 3-D library
// index3 in the window's strip, then makes texture library 0 current.
void ShowLibraryInWindow(O_DocWindow* window, int16_t index3, int16_t index2);
// The same, for a document window already open.
void ShowDocGalleryEntry(O_DocWindow* window, int16_t index3, int16_t index2);

// The first document window of DocumentList other than `window` whose file is
// the given one, or null.
O_DocWindow* FindDocWindowForFile(const O_DocWindow* window, const O_FileStream* file);
// The document window a frame of DocumentList is, or null.
O_DocWindow* AsDocWindow(O_DocFrame* frame);
