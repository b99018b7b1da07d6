#include "design/design_doc_window.h"

#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/file_stream.h"
#include "app/info_line.h"
#include "app/progress.h"
#include "app/window.h"
#include "app/window_switch_menu.h"
#include "core/array.h"
#include "design/design_document.h"
#include "document/document_transfer.h"
#include "platform/user.h"
#include "raster/port_services.h"
#include "world/texture_library.h"

namespace {

int16_t NoLibrary(const O_FileStream*) { return -1; }

OpenerLibraryHooks libraryHooks = {NoLibrary};

constexpr size_t FILE_TEXT_SIZE = FILE_NAME_SIZE + FILE_EXT_SIZE + 2;

void AlertWith(const char* format, const char* text) {
    char message[FILE_PATH_SIZE + 100];
    std::snprintf(message, sizeof message, format, text);
    ShowAlert(message);
}

void AlertWithFileName(const char* format, const O_FileStream* file) {
    char name[FILE_TEXT_SIZE] = {};
    if (file) file->GetFileName(name, sizeof name);
    AlertWith(format, name);
}

bool InDocumentList(O_DocFrame* frame) {
    return DocumentList && frame && DocumentList->Find(&frame) >= 0;
}

// The picture textures a replaced or closed model brought leave the shared
// list once nothing uses them.
void ForgetModelTextures(const void* model) {
    if (model && TheTextureLibrary) TheTextureLibrary->ForgetTextures(model);
}

// The file object of an untitled document: "TLV" or "AML", Save As.
O_FileStream* NewDocumentFile(int16_t mode, int16_t folder) {
    auto* file = new O_FileStream;
    if (!file) return nullptr;
    file->Init(mode, DOCUMENT_TYPE_TLV, OWN_CREATOR_CODE, DOCUMENT_FILTER_TLV, SAVE_AS_DIALOG_TITLE);
    file->AddType(DOCUMENT_TYPE_AML, DOCUMENT_FILTER_AML);
    file->SetFolderId(0, folder);
    return file;
}

// A file named on the command line or dropped on a frame comes with no
// types of its own: the Save As dialog must still offer the document kinds
// and name a bare name as the untitled document's file would.
void GiveDocumentTypes(O_FileStream* file) {
    if (file->firstFilterLength != 0) return;
    // Type 0: the file's own extension stays whatever it is.
    file->AddType(0, DOCUMENT_FILTER_TLV);
    file->AddType(0, DOCUMENT_FILTER_AML);
    if (!file->defaultExtension[0])
        std::snprintf(file->defaultExtension, sizeof file->defaultExtension, "%s", DOCUMENT_EXTENSION_TLV);
}

// ---- the transfer's serializer, inside the progress window

struct TransferContext {
    O_Document* model;
    O_FileStream* file;
};

int16_t SerializeWithProgress(void* context, O_Stream* stream) {
    auto* c = static_cast<TransferContext*>(context);
    const bool reading = stream->GetMode() == STREAM_READ;
    const bool ownProgress = ProgressOpenCancel() == 0;
    if (ownProgress) {
        char name[FILE_TEXT_SIZE] = {}, line[FILE_TEXT_SIZE + 20];
        c->file->GetFileName(name, sizeof name);
        std::snprintf(line, sizeof line, reading ? "Reading: %s" : "Writing: %s", name);
        ProgressSetTitle(EDITION_TITLE);
        ProgressSetLine1(line);
        int32_t total = 0;
        if (reading) stream->GetLength(&total);
        else total = c->model->CountObjects(true);
        ProgressSetTotal(total);
        ProgressShow();
    }
    int16_t result = c->model->Serialize(stream);
    if (ownProgress) ProgressFinish();
    return result;
}

// ---- the opener

// Step 2 of every open: the front document is offered a save and closed.
// True when no real document is in front afterwards.
bool CloseFrontDocument() {
    O_DocFrame* front = FrontDocument();
    if (!front || front == ApplicationDocument) return true;
    switch (front->AskSaveChanges()) {
    case 1:
        if (front->Save(front->IsUntitled() ? SAVE_MODE_SAVE_AS : SAVE_MODE_SAVE) != 0) return false;
        [[fallthrough]];
    case 2:
        front->Destroy();
        front->Free();
        break;
    default: return false;
    }
    O_DocFrame* now = FrontDocument();
    return !now || now == ApplicationDocument;
}

// A new design document window for the mode and file (owned from here);
// null when it could not be made or refused (nothing is left behind).
O_DesignDocWindow* MakeDesignWindow(int16_t mode, O_FileStream* file) {
    auto* window = new O_DesignDocWindow;
    if (!window) {
        if (file) file->Destroy();
        return nullptr;
    }
    if (!window->InitWith(mode, file, FRAME_CREATE_WINDOW)) {
        window->Free();
        return nullptr;
    }
    return window;
}

// Step 3, for a window the opener made: laid out, the design window shown
// and the walk window hidden, the gallery strip on.
void FinishOpen(O_DesignDocWindow* window) {
    if (!InDocumentList(window)) return;
    window->Relayout(0);
    ShowDesignWindows(window);
    // Placements saved on a larger screen or frame would hang over the
    // frame's edge and its info bar.
    window->FitViewWindowsIfOutside();
    // The gallery strip comes on with the design window.
    O_Window* gallery = window->ActiveGallery();
    if (gallery && !gallery->IsVisible()) {
        window->Relayout(1);
        gallery->Show();
    }
    // The frame waits off-screen for its first view; without one it must
    // still come into sight.
    if (window->IsParked()) window->Unpark();
}

void ShowFirstGalleries(O_DesignDocWindow* window) {
    if (InDocumentList(window)) ShowLibraryInWindow(window, 0, 0);
}

void OpenLibraryFile(O_FileStream* file) {
    int16_t index = libraryHooks.libraryIndexOf(file);
    file->Destroy();
    if (index < 0) return;
    O_DocFrame* front = FrontDocument();
    if (front && front != ApplicationDocument) {
        if (O_DocWindow* window = AsDocWindow(front)) ShowDocGalleryEntry(window, index, 0);
        return;
    }
    O_DesignDocWindow* window = MakeDesignWindow(OPEN_EMPTY, nullptr);
    if (InDocumentList(window)) ShowLibraryInWindow(window, index, 0);
    FinishOpen(window);
}

// A file that is not a document: an empty document window, and the message
// with the full path.
void OpenUnknownFile(const char* path) {
    if (!CloseFrontDocument()) return;
    O_DesignDocWindow* window = MakeDesignWindow(OPEN_EMPTY, nullptr);
    AlertWith(CANNOT_LOAD_FORMAT, path);
    ShowFirstGalleries(window);
    FinishOpen(window);
}

}  // namespace

OpenerLibraryHooks InstallOpenerLibraryHooks(const OpenerLibraryHooks& hooks) {
    OpenerLibraryHooks old = libraryHooks;
    libraryHooks.libraryIndexOf = hooks.libraryIndexOf ? hooks.libraryIndexOf : NoLibrary;
    return old;
}

void OpenDocumentFile(O_FileStream* file, int16_t mode) {
    if (!file) {
        if (!CloseFrontDocument()) return;
        CurrentTextureLibraryIndex = 0;
        O_DesignDocWindow* window = MakeDesignWindow(mode, nullptr);
        ShowFirstGalleries(window);
        FinishOpen(window);
        return;
    }
    // What a file holds decides, whatever its extension.
    uint32_t form = DocumentFormType(file);
    if (form == FORM_TYPE_LIBRARY) {
        OpenLibraryFile(file);
        return;
    }
    if (form != FORM_TYPE_DOCUMENT) {
        char path[FILE_PATH_SIZE] = {};
        if (file->GetPath(path, sizeof path) != 0) file->GetFileName(path, sizeof path);
        file->Destroy();
        OpenUnknownFile(path);
        return;
    }
    if (!CloseFrontDocument()) {
        file->Destroy();
        return;
    }
    CurrentTextureLibraryIndex = 0;
    O_DesignDocWindow* window = MakeDesignWindow(mode, file);
    ShowFirstGalleries(window);
    FinishOpen(window);
}

void OpenDocumentPath(const char* path, int16_t mode) {
    if (!path) {
        OpenDocumentFile(static_cast<O_FileStream*>(nullptr), mode);
        return;
    }
    auto* file = new O_FileStream;
    if (!file) return;
    if (file->InitFromPath(path) != 0) {
        // A name the file fields cannot hold never reaches a file.
        file->Destroy();
        OpenUnknownFile(path);
        return;
    }
    OpenDocumentFile(file, mode);
}

// ---- the model --------------------------------------------------------------------------------

void NewDesignDocument(O_DesignDocWindow* window, int16_t kind) {
    if (kind != NEW_MODEL_KIND) {
        if (window->model) window->model->OpenWindow(WindowRequest{}, kind);
        return;
    }
    if (O_Document* old = window->model) {
        O_Array* windows = window->Windows();
        while (windows && windows->Count() > 0) {
            O_Window* w = *windows->At<O_Window*>(0);
            w->Destroy();
            // A window that did not leave the list on its own is taken out here.
            if (windows->Count() > 0 && *windows->At<O_Window*>(0) == w) windows->Delete(0);
        }
        window->designWindow = window->walkWindow = nullptr;
        window->model = nullptr;
        old->Destroy();
        ForgetModelTextures(old);
    }
    auto* model = new O_DesignDocument;
    if (!model) return;
    model->Init(window);
    model->SetOwnerWindow(window);
    window->model = model;
    if (window->fileMenu) window->fileMenu->SetDocument(model);
    if (window->editMenu) window->editMenu->SetDocument(model);
    char title[256];
    window->GetTitle(title);
    window->SetTitle(title);
}

int16_t TransferDocument(O_DesignDocWindow* window, int16_t type) {
    O_FileStream* file = window->file;
    if (!file || !window->model) return TRANSFER_ERROR;
    char name[FILE_TEXT_SIZE] = {};
    file->GetFileName(name, sizeof name);
    window->SetTitle(name);
    TransferContext context{window->model, file};
    return TransferDocumentFile(DocumentTransfer{file, type, SerializeWithProgress, &context});
}

// ---- the window ---------------------------------------------------------------------------------

int16_t O_DesignDocWindow::Setup(int16_t mode, int32_t) {
    windowKind = WINDOW_KIND_DESIGN;
    exportCounter = 0;
    exportFolderId = 0;
    lastExportName[0] = 0;
    file = TakeGivenFile();
    if (MakeMenus(true) != 0) return 0;
    ClearGalleries();
    if (file) {
        GiveDocumentTypes(file);
        char name[FILE_TEXT_SIZE] = {};
        file->GetFileName(name, sizeof name);
        SetTitle(name);
    }
    SetSubtitle(EDITION_TITLE);
    viewKind = VIEW_KIND_NONE;
    NewDesignDocument(this, NEW_MODEL_KIND);
    if (!model) return 0;
    if (!file && !(file = NewDocumentFile(mode, folderId))) return 0;
    return Open(mode) == 0 ? 1 : 0;
}

void O_DesignDocWindow::Teardown() {
    if (O_Document* old = model) {
        model = nullptr;
        old->Destroy();
    }
    O_DocWindow::Teardown();
}

void O_DesignDocWindow::TakeFolderId() {
    int16_t volume = 0;
    int32_t folder = 0;
    file->GetFolderId(&volume, &folder);
    folderId = int16_t(folder);
}

void O_DesignDocWindow::UndoFailedRead(const char* savedTitle) {
    SetTitle(savedTitle);
    if (model) model->SetModified(0);
    SetUntitled(1);
}

int16_t O_DesignDocWindow::Open(int16_t mode) {
    char savedTitle[256];
    GetTitle(savedTitle);
    file->SetDialog(mode, OPEN_DIALOG_TITLE);
    int16_t code = 0;
    switch (mode) {
    case OPEN_REVERT:
        // Any modified document with a file goes back to it, also one whose
        // world is empty now.
        if (!IsModified()) {
            code = TRANSFER_CANCELLED;
            break;
        }
        if (DocumentMenus.askDiscardChanges(savedTitle) != 1) return 0;
        NewDesignDocument(this, NEW_MODEL_KIND);
        code = file->RunDialog() != 0 ? TRANSFER_CANCELLED : TransferDocument(this, mode);
        break;
    case OPEN_WITH_DIALOG:
        if (!IsEmptyDocument() || IsModified()) {
            OpenDocumentAs(windowKind, OPEN_WITH_DIALOG);
            return 0;
        }
        code = file->RunDialog() != 0 ? TRANSFER_CANCELLED : TransferDocument(this, mode);
        break;
    case OPEN_GIVEN_FILE: code = file->RunDialog() != 0 ? TRANSFER_CANCELLED : TransferDocument(this, mode); break;
    default: break;
    }
    switch (code) {
    case 0:
        if (model) model->SetActiveKind(DOCUMENT_STATE_OPEN);
        SetUntitled(1);
        return 0;
    case TRANSFER_DONE:
        TakeFolderId();
        if (model) model->SetActiveKind(DOCUMENT_STATE_OPEN);
        return 0;
    case TRANSFER_CANCELLED: UndoFailedRead(savedTitle); return 1;
    case TRANSFER_NO_MEMORY:
        AlertWithFileName(NO_MEMORY_TO_LOAD_FORMAT, file);
        UndoFailedRead(savedTitle);
        return 1;
    case TRANSFER_ERROR:
        AlertWithFileName(LOAD_ERROR_FORMAT, file);
        if (model) model->SetActiveKind(DOCUMENT_STATE_OPEN);
        UndoFailedRead(savedTitle);
        return 1;
    case TRANSFER_READ_ONLY:
        // Read, but the next Save must ask for a new name.
        if (model) model->SetActiveKind(DOCUMENT_STATE_OPEN);
        SetUntitled(1);
        return 0;
    default: return 0;
    }
}

int16_t O_DesignDocWindow::Save(int16_t mode) {
    char savedTitle[256];
    GetTitle(savedTitle);
    const int16_t wasUntitled = IsUntitled();
    if (mode == SAVE_MODE_SAVE) {
        if (!IsModified() && !IsEmptyDocument()) return 0;
        if (wasUntitled) mode = SAVE_MODE_SAVE_AS;
    }
    file->SetDialog(mode, SAVE_AS_DIALOG_TITLE);
    int16_t state = file->RunDialog() != 0 ? TRANSFER_CANCELLED : TransferDocument(this, mode);
    // A read-only target was left alone: on a save that is a failure.
    if (state == TRANSFER_DONE) {
        if (model) model->SetModified(0);
        return 0;
    }
    if (state == TRANSFER_ERROR || state == TRANSFER_NO_MEMORY) AlertWith(SAVE_ERROR_FORMAT, savedTitle);
    if (!wasUntitled) {
        TakeFolderId();
        char name[FILE_TEXT_SIZE] = {};
        file->GetFileName(name, sizeof name);
        SetTitle(name);
    } else {
        SetTitle(savedTitle);
        SetUntitled(1);
    }
    return 1;
}

void O_DesignDocWindow::ViewArea(Rect* area) {
    ClientRect(area);
    Rect info;
    InfoBarRect(&info);
    if (info.bottom > info.top) area->bottom = info.top;
}

void O_DesignDocWindow::FitViewWindowsIfOutside() {
    Rect area;
    ViewArea(&area);
    for (O_Window* w : {walkWindow, designWindow}) {
        if (!w || !w->Handle() || !w->IsVisible()) continue;
        RECT r;
        GetWindowRect(w->Handle(), &r);
        if (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom) {
            FrameMoved();
            return;
        }
    }
}

void O_DesignDocWindow::FrameMoved() {
    Rect area;
    ViewArea(&area);
    for (O_Window* w : {walkWindow, designWindow}) {
        if (!w || !w->Handle() || !w->IsVisible()) continue;
        int x = area.left, y = area.top;
        if (HWND parent = GetParent(w->Handle())) {
            RECT pr;
            GetWindowRect(parent, &pr);
            x -= pr.left;
            y -= pr.top;
        }
        MoveWindow(w->Handle(), x, y, area.right - area.left, area.bottom - area.top, TRUE);
    }
}

void O_DesignDocWindow::WindowsClosed() {
    // The hint of a view that went must not stay on the frame's info line.
    if (O_Window* bar = InfoBar()) {
        InfoBarRecord record{bar, InfoBarOf(bar)};
        if (record.pane) O_InfoBar::SetText(&record, "");
    }
    if (ApplicationDocument && ApplicationDocument != this) AdoptFrame(this, ApplicationDocument);
}

void O_DesignDocWindow::ForgetViewWindow(O_Window* window) {
    if (!window) return;
    if (designWindow == window) designWindow = nullptr;
    if (walkWindow == window) walkWindow = nullptr;
}

void O_DesignDocWindow::Destroy() {
    O_Window* gallery = ActiveGallery();
    if (gallery && gallery->IsVisible()) {
        Relayout(1);
        gallery->Hide();
    }
    HandBackGalleries();
    DestroyGalleries();
    const void* oldModel = model;
    O_DocFrame::Destroy();
    designWindow = walkWindow = nullptr;
    ForgetModelTextures(oldModel);
}

void O_DesignDocWindow::Show3DGallery(int16_t n) { O_DocWindow::Show3DGallery(TakeOverParkedGallery(1, n)); }

void O_DesignDocWindow::Show2DGallery(int16_t n) { O_DocWindow::Show2DGallery(TakeOverParkedGallery(0, n)); }
