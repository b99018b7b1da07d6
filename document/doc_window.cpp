/*
 * Runs a document window's life: it takes over a file, builds the File and Edit menus, passes
 * title and state queries to the document model, and finds another window showing the same file.
 * The window owns file, fileMenu and editMenu, which Teardown destroys. The model may be null, and
 * the methods that use it check for that.
 */
#include "document/doc_window.h"

#include <cstring>

#include "app/application.h"
#include "app/file_stream.h"
#include "core/array.h"
#include "document/document.h"
#include "document/document_menus.h"
#include "document/document_transfer.h"

int16_t CurrentTextureLibraryIndex = 0;

// ---- life ---------------------------------------------------------------------------

int16_t O_DocWindow::InitWith(int16_t mode, O_FileStream* given, int16_t create) {
    // Parked here before Init so that Setup can claim it through TakeGivenFile. The caller gives
    // up the file either way, since one left unclaimed is destroyed below.
    givenFile = given;
    int16_t result = Init(mode, 0, create);
    // A set-up that never ran leaves the file to go with the window.
    if (givenFile) {
        givenFile->Destroy();
        givenFile = nullptr;
    }
    return result;
}

O_FileStream* O_DocWindow::TakeGivenFile() {
    O_FileStream* given = givenFile;
    // Cleared on hand-over; otherwise InitWith would destroy a file that Setup had already taken.
    givenFile = nullptr;
    return given;
}

// Sets both menu fields or neither: on failure it destroys what it made, returns -4 and leaves the
// fields as they were. Without a menu list the menus are still built and kept.
int16_t O_DocWindow::MakeMenus(bool design) {
    auto* files = new O_FileMenu;
    O_EditMenu* edits = design ? new O_DesignEditMenu : new O_EditMenu;
    bool built = files && edits && files->Build(this) == 0 && edits->Build(this) == 0;
    O_MenuList* list = MenuList();
    if (built && list) built = list->Append(files) >= 0 && list->Append(edits) >= 0;
    if (!built) {
        if (files) files->Destroy();
        if (edits) edits->Destroy();
        return -4;
    }
    fileMenu = files;
    editMenu = edits;
    return 0;
}

void O_DocWindow::ClearGalleries() {
    gallery2D = gallery3D = nullptr;
    // -1 marks no gallery chosen, as 0 would be a valid index.
    gallery2DIndex = gallery3DIndex = -1;
    activeGallery = GALLERY_2D;
}

int16_t O_DocWindow::Setup(int16_t, int32_t) {
    windowKind = WINDOW_KIND_BASE;
    viewKind = VIEW_KIND_NONE;
    file = TakeGivenFile();
    // The base window works without its menus: an empty frame still opens.
    if (MakeMenus(false) == 0) {
        fileMenu->SetDocument(nullptr);
        editMenu->SetDocument(nullptr);
    }
    SetSubtitle(EDITION_TITLE);
    ClearGalleries();
    return 1;
}

void O_DocWindow::Teardown() {
    if (fileMenu) fileMenu->Destroy();
    // Nulling each pointer lets Teardown run again without destroying anything twice.
    fileMenu = nullptr;
    if (editMenu) editMenu->Destroy();
    editMenu = nullptr;
    if (file) file->Destroy();
    file = nullptr;
}

// ---- the document -------------------------------------------------------------------------

int16_t O_DocWindow::Open(int16_t mode) {
    // Other modes do nothing, and the result is 0 even then, so it tells nothing about whether a
    // document was opened.
    if (mode == OPEN_REVERT || mode == OPEN_WITH_DIALOG || mode == OPEN_GIVEN_FILE) OpenDocumentFile(nullptr, mode);
    return 0;
}

int16_t O_DocWindow::IsModified() { return model ? model->GetModified() : 0; }

// No model counts as empty, and in IsModified as unmodified.
int16_t O_DocWindow::IsEmptyDocument() { return model ? model->IsEmpty() : 1; }

void O_DocWindow::SetTitle(const char* text) {
    // The file keeps the name the window shows.
    if (file && text) file->SetName(text);
    if (model) model->SetTitle(text);
    O_DocFrame::SetTitle(text);
}

void O_DocWindow::WindowNotify(O_Window* window, int16_t event) {
    if (!model) return;
    int16_t kind = model->CloseWindowEntry(window, event);
    // -1 means the event leaves the view kind as it is.
    if (kind != -1) viewKind = kind;
}

int16_t O_DocWindow::IsSameFile(const O_FileStream* other) const {
    // The folder counts too: two PLAN.TLV in different folders are two files.
    return file && other ? SameDocumentFile(file, other) : 0;
}

O_DocWindow* AsDocWindow(O_DocFrame* frame) { return dynamic_cast<O_DocWindow*>(frame); }

// The given window is skipped so that it cannot match itself. A null list, a null file or a window
// without a file gives no match.
O_DocWindow* FindDocWindowForFile(const O_DocWindow* window, const O_FileStream* file) {
    for (int32_t i = 0; DocumentList && i < DocumentList->Count(); ++i) {
        O_DocFrame** at = DocumentList->At<O_DocFrame*>(i);
        O_DocWindow* other = at ? AsDocWindow(*at) : nullptr;
        if (other && other != window && other->IsSameFile(file)) return other;
    }
    return nullptr;
}
