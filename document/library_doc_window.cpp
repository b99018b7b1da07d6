/*
 * Gives a library window its file and model and moves the library between the two. Setup makes the
 * model and ends in Open, which picks a path by mode; Open and Save prepare the file's dialog, run
 * it and leave the moving to Transfer, which runs SerializeLibrary on the open file. Both answer 0
 * when things went well and 1 when not. The file object must exist before the model, and the model
 * before Open, which uses both without testing them.
 */
#include "document/library_doc_window.h"

#include <cstdio>

#include "app/file_dialogs.h"
#include "app/file_stream.h"
#include "core/fixed.h"
#include "document/document_menus.h"
#include "document/document_transfer.h"
#include "document/gallery_strip.h"
#include "document/library_document.h"
#include "platform/user.h"
#include "raster/port_services.h"

namespace {

constexpr int16_t OPEN_GIVEN = 8;
constexpr int16_t NEW_MODEL = 62;
// Negative, so it cannot be mixed up with 0 or with a transfer state.
constexpr int16_t HANDED_TO_OPENER = -1;
constexpr int16_t STRIP_WIDTH = 204;
constexpr const char* LIBRARY_WORD = "Library";
constexpr const char* NO_MEMORY_FORMAT = "There was not enough memory to load \"%s.\"";
constexpr const char* LOAD_ERROR_FORMAT = "Error in loading file \"%s.\"";
constexpr const char* SAVE_ERROR_FORMAT = "Error in saving file \"%s.\"";

void Alert(const char* format, const char* text) {
    // The longest text comes from a 256-byte title buffer: 255 characters plus the 24 of
    // SAVE_ERROR_FORMAT make 279, which fits.
    char message[320];
    std::snprintf(message, sizeof message, format, text);
    ShowAlert(message);
}

void FileName(const O_FileStream* file, char* out, int32_t size) {
    // Without a file the caller still gets a valid, empty string.
    out[0] = 0;
    if (file) file->GetFileName(out, size);
}

// The next dialog asks for a name: the file has none.
void ForgetName(O_FileStream* file) {
    if (!file) return;
    // Clears just the bit that Setup reads as "named": flags 7 becomes 5.
    file->flags = int16_t(file->flags & ~2);
    file->nameConfirmed = 0;
}

// The library's transfer of the document files' move: the gallery window
// is opened first, so that it is there to show what is read.
int16_t SerializeLibrary(void* window, O_Stream* stream) {
    auto* library = static_cast<O_LibraryDocWindow*>(window);
    WindowRequest request = {GalleryRequestRect(), 0, FIXED_ONE, nullptr};
    library->Library()->OpenWindow(request, COMMANDER_KIND_GALLERY);
    return library->Library()->Serialize(stream);
}

}  // namespace

Rect GalleryRequestRect() {
    O_DocFrame* current = CurrentDocument();
    O_DocFrame* frame = current ? current->Root() : nullptr;
    if (!frame) return Rect{0, 0, 0, 0};
    Rect client, info;
    frame->ClientRect(&client);
    frame->InfoBarRect(&info);
    // An empty info bar leaves the strip the full client height. With a client area of 0 to 600
    // and a bar from 580 to 600, the strip ends at 580; without the bar it ends at 600.
    int16_t bottom = info.bottom > info.top ? info.top : client.bottom;
    return Rect{client.left, client.top, int16_t(client.left + STRIP_WIDTH), bottom};
}

void NewLibraryDocument(O_LibraryDocWindow* window, int16_t kind) {
    // Other kinds open a window on the model already there, and do nothing when there is none.
    if (kind != NEW_MODEL) {
        if (window->model) window->model->OpenWindow(WindowRequest{{0, 0, 0, 0}, 0, FIXED_ONE, nullptr}, kind);
        return;
    }
    auto* library = new O_LibraryDocument;
    if (!library) return;
    library->Init(window);
    library->SetOwnerWindow(window);
    library->SetFile(window->file);
    window->model = library;
}

// The cast holds because NewLibraryDocument stores an O_LibraryDocument in model.
O_LibraryDocument* O_LibraryDocWindow::Library() const { return static_cast<O_LibraryDocument*>(model); }

// Makes no frame: the library is seen through its model's gallery window, placed in the strip.
void O_LibraryDocWindow::CreateFrame(int16_t) {
    SetTitle("");
    SetSubtitle("");
}

void O_LibraryDocWindow::Destroy() {
    // Comes first, while the owner's gallery field still points here, so that the strip can drop
    // this window and switch to its other gallery.
    DetachFromStrip(this);
    O_DocWindow::Destroy();
}

void O_LibraryDocWindow::Teardown() {
    O_DocWindow::Teardown();
    if (model) model->Destroy();
    // Cleared so that a second teardown does not destroy the model again.
    model = nullptr;
}

int16_t O_LibraryDocWindow::Setup(int16_t mode, int32_t argument) {
    // Stays null until LoadLibrary links the finished window, so destroying it after a failed
    // set-up leaves the strip untouched.
    ownerWindow = nullptr;
    stripVisible = 1;
    int16_t base = O_DocWindow::Setup(mode, argument);
    char subtitle[64];
    std::snprintf(subtitle, sizeof subtitle, LIBRARY_SUBTITLE_FORMAT, EDITION_TITLE, LIBRARY_WORD);
    SetSubtitle(subtitle);
    if (!base) return 0;
    windowKind = WINDOW_KIND_LIBRARY;
    char title[256] = {};
    if (file) {
        FileName(file, title, sizeof title);
    } else {
        file = new O_FileStream;
        if (!file) return 0;
        file->Init(mode, LIBRARY_FILE_TYPE, OWN_CREATOR_CODE, LIBRARY_FILTER, OPEN_LIBRARY_TITLE);
        GetTitle(title);
    }
    bool named = (file->flags & 2) != 0;
    SetTitle(title);
    if (!named) ForgetName(file);
    NewLibraryDocument(this, NEW_MODEL);
    if (!model) return 0;
    if (fileMenu) fileMenu->SetDocument(model);
    if (editMenu) editMenu->SetDocument(model);
    // Open answers 0 for success, Setup 1, hence the reversal.
    return Open(mode) != 0 ? 0 : 1;
}

// The library then counts as unmodified and untitled, so Revert ignores it and a plain Save has
// nothing to write.
void O_LibraryDocWindow::UndoFailedRead(const char* savedTitle) {
    SetTitle(savedTitle);
    model->SetModified(0);
    SetUntitled(1);
}

int16_t O_LibraryDocWindow::OpenWithDialog() {
    if (!IsEmptyDocument()) {
        // A library in use stays: the file opens as a 3-D document.
        OpenDocumentAs(0, OPEN_WITH_DIALOG);
        return HANDED_TO_OPENER;
    }
    file->SetOfferNew(1);
    if (file->RunDialog() != 0) {
        // The user chose a new library instead of an existing one: it is saved under a name at
        // once, and 0 tells Open that nothing was read.
        if (file->GetOfferNew()) return Save(SAVE_MODE_SAVE_AS) == 0 ? 0 : TRANSFER_CANCELLED;
        return TRANSFER_CANCELLED;
    }
    // A file already open in another window is brought forward, not loaded twice.
    if (O_DocWindow* other = FindDocWindowForFile(this, file)) {
        auto* library = dynamic_cast<O_LibraryDocWindow*>(other);
        other->BringToFront(library ? library->galleryWindow : nullptr);
        return TRANSFER_CANCELLED;
    }
    return Transfer(OPEN_WITH_DIALOG);
}

// Revert reads the library again in place: the window stays, so the strip
// that shows it never holds a window that went.
int16_t O_LibraryDocWindow::Revert() {
    if (IsUntitled() || !IsModified()) return 0;
    char title[256] = {};
    GetTitle(title);
    if (DocumentMenus.askDiscardChanges(title) != 1) return 0;
    file->SetDialog(OPEN_REVERT, OPEN_LIBRARY_TITLE);
    if (file->RunDialog() != 0) return 0;
    if (Transfer(OPEN_REVERT) == TRANSFER_DONE) {
        model->SetModified(0);
    } else {
        // After a failed reading the modified mark is left as it was.
        char name[80];
        FileName(file, name, sizeof name);
        Alert(LOAD_ERROR_FORMAT, name);
    }
    return 0;
}

int16_t O_LibraryDocWindow::Open(int16_t mode) {
    if (mode == OPEN_REVERT) return Revert();
    file->SetDialog(mode, OPEN_LIBRARY_TITLE);
    char saved[256] = {};
    GetTitle(saved);
    const bool wasUntitled = IsUntitled();
    if (wasUntitled) ForgetName(file);
    int16_t code = TRANSFER_CANCELLED;
    if (mode == OPEN_GIVEN) {
        code = file->RunDialog() != 0 ? TRANSFER_CANCELLED : Transfer(mode);
    } else if (mode == OPEN_WITH_DIALOG) {
        code = OpenWithDialog();
        // This window took no file, so its title and model are left alone; 0 still counts as
        // success.
        if (code == HANDED_TO_OPENER) return 0;
    }
    char name[80];
    FileName(file, name, sizeof name);
    // A result of 1 makes Setup fail. Cancelling, lack of memory and errors keep it; codes 3 and 6
    // set 0, so the window survives.
    int16_t result = 1;
    switch (code) {
    case 0:
        model->SetActiveKind(ACTIVE_SAME_KIND);
        SetUntitled(1);
        result = 0;
        break;
    case TRANSFER_DONE:
    case TRANSFER_READ_ONLY:
        SetTitle(name);
        model->SetActiveKind(ACTIVE_SAME_KIND);
        result = 0;
        break;
    case 3: result = 0; break;
    case TRANSFER_NO_MEMORY:
        Alert(NO_MEMORY_FORMAT, name);
        UndoFailedRead(saved);
        model->SetActiveKind(ACTIVE_SAME_KIND);
        break;
    case TRANSFER_ERROR:
        Alert(LOAD_ERROR_FORMAT, name);
        model->SetActiveKind(ACTIVE_SAME_KIND);
        UndoFailedRead(saved);
        break;
    case 6:
        model->SetActiveKind(ACTIVE_SAME_KIND);
        UndoFailedRead(saved);
        result = 0;
        break;
    default:  // cancelled
        UndoFailedRead(saved);
        break;
    }
    if (wasUntitled) ForgetName(file);
    return result;
}

int16_t O_LibraryDocWindow::Save(int16_t mode) {
    char saved[256] = {};
    GetTitle(saved);
    const bool wasUntitled = IsUntitled();
    if (wasUntitled) ForgetName(file);
    if (mode == SAVE_MODE_SAVE) {
        // Nothing to write counts as saved.
        if (!IsModified()) return 0;
        // The changed mode also reaches TransferDocumentFile, which skips its read-only check for
        // Save As.
        if (wasUntitled) mode = SAVE_MODE_SAVE_AS;
    }
    int16_t code = TRANSFER_CANCELLED;
    if (mode == SAVE_MODE_SAVE || mode == SAVE_MODE_SAVE_AS) {
        file->SetDialog(mode, SAVE_LIBRARY_TITLE);
        code = file->RunDialog() != 0 ? TRANSFER_CANCELLED : Transfer(mode);
    }
    if (code == TRANSFER_DONE || code == TRANSFER_READ_ONLY) {
        model->SetModified(0);
        return 0;
    }
    // The changes are not on disk: the modified word stays, so that closing
    // still asks.
    if (code == TRANSFER_ERROR) Alert(SAVE_ERROR_FORMAT, saved);
    SetTitle(saved);
    if (wasUntitled) SetUntitled(1);
    return 1;
}

int16_t O_LibraryDocWindow::Transfer(int16_t mode) {
    int16_t state = TRANSFER_ERROR;
    // The direction comes from the file object, not from mode. Only writing needs the backup made
    // by TransferDocumentFile; reading opens the file directly.
    if (file->GetMode() == STREAM_WRITE) {
        DocumentTransfer transfer = {file, mode, SerializeLibrary, this};
        state = TransferDocumentFile(transfer);
    } else if (file->Open() == 0) {
        int16_t result = SerializeLibrary(this, file);
        file->Close();
        state = result == 0 ? TRANSFER_DONE : TRANSFER_ERROR;
    }
    // Any state but done, read-only and cancelled included, reaches the caller as TRANSFER_ERROR.
    if (state != TRANSFER_DONE) return TRANSFER_ERROR;
    O_DocFrame* current = CurrentDocument();
    O_DocFrame* frame = current ? current->Root() : nullptr;
    // The message is posted, not sent, so the topmost child window is maximized later, from the
    // message loop.
    if (HWND client = frame ? frame->MdiClient() : 0)
        if (HWND first = GetWindow(client, GW_CHILD)) PostMessage(first, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // Sent after a save as well as after a load.
    model->Broadcast(0, 1, NOTICE_LIBRARY_LOADED, 0);
    char name[80];
    FileName(file, name, sizeof name);
    SetTitle(name);
    return TRANSFER_DONE;
}
