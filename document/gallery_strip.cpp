#include "document/gallery_strip.h"

#include <initializer_list>

#include "app/application.h"
#include "app/file_stream.h"
#include "app/window.h"
#include "core/array.h"
#include "document/doc_window.h"
#include "document/library_doc_window.h"
#include "document/library_folders.h"

int16_t GalleryEventIndex2D = 0;
int16_t GalleryEventIndex3D = 0;

namespace {

constexpr int16_t OPEN_GIVEN = 8;
constexpr int16_t CREATE_LINKED = 1;
constexpr uint32_t ANY_CODE = 0x3F3F3F3F;  // "????"
constexpr int16_t NO_DIALOG_MODE = 10;

void NoStrips(int16_t) {}
void NoCells(int16_t, int16_t) {}
void NoTextureLibrary(int16_t) {}

GalleryStripServices g_services = DefaultGalleryStripServices();

// The fields of one kind of gallery in a document window.
struct GallerySlot {
    O_LibraryDocWindow*& window;
    int16_t& index;
};
GallerySlot SlotOf(O_DocWindow* w, int16_t kind) {
    return kind == GALLERY_3D ? GallerySlot{w->gallery3D, w->gallery3DIndex}
                              : GallerySlot{w->gallery2D, w->gallery2DIndex};
}
O_Array* ListOf(int16_t kind) { return kind == GALLERY_3D ? ThreeDGalleryList : TwoDGalleryList; }

void MoveToStrip(O_DocWindow* window, O_Window* gallery) {
    Rect strip;
    window->GalleryRect(&strip);
    gallery->MoveTo(strip);
}

// The library's gallery window moved to the strip and shown (step 6); the
// other kind's goes, so that no gallery is left over the views when the
// strip is turned off.
void ShowInStrip(O_DocWindow* window, O_LibraryDocWindow* library) {
    if (!library || !library->galleryWindow) return;
    O_LibraryDocWindow* other = library == window->gallery3D ? window->gallery2D : window->gallery3D;
    if (other && other != library && other->galleryWindow) other->galleryWindow->Hide();
    MoveToStrip(window, library->galleryWindow);
    library->galleryWindow->Show();
}

// A file object on the listed library, found without a dialog.
O_FileStream* FileOnLibrary(const O_FileStream* entry) {
    FileSpec spec;
    entry->GetFileSpec(&spec);
    auto* file = new O_FileStream;
    if (!file) return nullptr;
    file->Init(NO_DIALOG_MODE, ANY_CODE, ANY_CODE, "", "");
    if (file->SetFromSpec(spec) != 0 || file->RunDialog() != 0) {
        file->Destroy();
        return nullptr;
    }
    return file;
}

// A new library window of the kind on the file, set up and linked to the
// window; null when its set-up failed (it is then gone).
O_LibraryDocWindow* LoadLibrary(O_DocWindow* window, int16_t kind, O_FileStream* file) {
    auto* library = new O_LibraryDocWindow;
    if (!library) {
        file->Destroy();
        return nullptr;
    }
    library->marker3D = kind == GALLERY_3D ? 1 : 0;
    g_services.setCurrentStrips(kind);
    int16_t ok = library->InitWith(OPEN_GIVEN, file, CREATE_LINKED);
    g_services.setCurrentStrips(CURRENT_STRIPS_NONE);
    if (ok != 1) {
        // Init has destroyed the window already; only its memory is left.
        library->Free();
        return nullptr;
    }
    library->LinkToParent(window);
    library->ownerWindow = window;
    return library;
}

enum class Shown { Nothing, Loaded, Failed };

// Shows library n of the kind's list in the window's strip: what the two
// show operations share. Failed: the shown library was closed, or there was
// none, and the new one could not be loaded.
Shown ShowGallery(O_DocWindow* window, int16_t kind, int16_t n) {
    O_Array* list = ListOf(kind);
    GallerySlot slot = SlotOf(window, kind);
    if (!list || list->Count() == 0) return Shown::Nothing;
    if (slot.window && slot.index == n && window->activeGallery == kind) return Shown::Nothing;
    // The index is checked before anything is made or closed.
    O_FileStream* entry = LibraryAt(list, n);
    if (!entry) return Shown::Nothing;
    if (O_LibraryDocWindow* old = slot.window) {
        // Closed to be replaced: the strip does not switch to the other
        // gallery meanwhile.
        old->ownerWindow = nullptr;
        // A modified library whose save was refused or failed stays shown.
        if (old->Close() != 1) {
            old->ownerWindow = window;
            return Shown::Nothing;
        }
        slot.window = nullptr;
        slot.index = -1;
        g_services.resetStrips(kind);
    }
    O_FileStream* file = FileOnLibrary(entry);
    if (!file) return Shown::Failed;
    window->activeGallery = kind;
    if (kind == GALLERY_2D && window->gallery3D) window->gallery3D->marker3D = 0;
    O_LibraryDocWindow* library = LoadLibrary(window, kind, file);
    slot.window = library;
    slot.index = library ? n : -1;
    if (!library) return Shown::Failed;
    g_services.reserveCells(kind, GALLERY_CELL_STEP);
    ShowInStrip(window, library);
    return Shown::Loaded;
}

}  // namespace

GalleryStripServices DefaultGalleryStripServices() {
    return GalleryStripServices{NoStrips, NoCells, NoStrips, NoTextureLibrary};
}

GalleryStripServices InstallGalleryStripServices(const GalleryStripServices& services) {
    GalleryStripServices old = g_services;
    g_services = services;
    return old;
}

// ---- the document windows' strip operations

O_LibraryDocWindow* O_DocWindow::ActiveLibraryWindow() const {
    return activeGallery == GALLERY_3D ? gallery3D : gallery2D;
}

O_Window* O_DocWindow::ActiveGallery() {
    O_LibraryDocWindow* library = ActiveLibraryWindow();
    return library ? library->galleryWindow : nullptr;
}

void O_DocWindow::Relayout(int16_t code) {
    O_LibraryDocWindow* library = ActiveLibraryWindow();
    if (code == 1 && library) library->stripVisible = library->stripVisible ? 0 : 1;
    O_Window* gallery = ActiveGallery();
    if (!gallery) return;
    // Every move or size of the frame relays with 0: the strip then stays as
    // it is turned (on with the design window, off with the walk window)
    // rather than going each time the frame moves.
    if (code || library->stripVisible)
        gallery->Show();
    else
        gallery->Hide();
    if (gallery->IsVisible()) MoveToStrip(this, gallery);
}

int32_t O_DocWindow::HandleEvent(int32_t code, int32_t argument) {
    // A library window's events are its document window's.
    if (Parent()) return Parent()->HandleEvent(code, argument);
    switch (code) {
    case CMD_SHOW_3D_GALLERY: Show3DGallery(GalleryEventIndex3D); return 1;
    case CMD_SHOW_2D_GALLERY: Show2DGallery(GalleryEventIndex2D); return 1;
    case CMD_SELECT_TEXTURE_LIBRARY: SelectTextureLibrary(this, CurrentTextureLibraryIndex); return 1;
    default: return O_DocFrame::HandleEvent(code, argument);
    }
}

void O_DocWindow::Show3DGallery(int16_t n) {
    if (ShowGallery(this, GALLERY_3D, n) != Shown::Failed) return;
    // A 3-D library that could not be loaded leaves the 2-D one shown.
    if (gallery2D) {
        activeGallery = GALLERY_2D;
        ShowInStrip(this, gallery2D);
    }
}

void O_DocWindow::Show2DGallery(int16_t n) {
    const int16_t previous = gallery2DIndex;
    if (ShowGallery(this, GALLERY_2D, n) != Shown::Failed) return;
    // Dropped: the library shown before comes back, once, when it was
    // another one; otherwise the strip goes back to the 3-D gallery.
    if (previous >= 0 && previous != n) {
        Show2DGallery(previous);
        return;
    }
    if (gallery3D) {
        activeGallery = GALLERY_3D;
        ShowInStrip(this, gallery3D);
    }
}

int16_t O_DocWindow::TakeOverParkedGallery(int16_t threeD, int16_t n) {
    auto* base = AsDocWindow(ApplicationDocument);
    int16_t kind = threeD ? GALLERY_3D : GALLERY_2D;
    if (!base || base == this) return n;
    GallerySlot mine = SlotOf(this, kind), parked = SlotOf(base, kind);
    if (mine.window || !parked.window) return n;
    O_LibraryDocWindow* library = parked.window;
    parked.window = nullptr;
    library->UnlinkFromParent();
    library->LinkToParent(this);
    library->ownerWindow = this;
    mine.window = library;
    mine.index = parked.index;
    parked.index = -1;
    activeGallery = GALLERY_3D;
    return mine.index;
}

void O_DocWindow::HandBackGalleries() {
    auto* base = AsDocWindow(ApplicationDocument);
    if (!base || base == this || (!gallery2D && !gallery3D)) return;
    if (activeGallery == GALLERY_2D) ToggleDocGallery(this, GALLERY_2D);
    activeGallery = GALLERY_3D;
    base->activeGallery = GALLERY_3D;
    for (int16_t kind : {GALLERY_3D, GALLERY_2D}) {
        GallerySlot mine = SlotOf(this, kind), parked = SlotOf(base, kind);
        // The base keeps one library of each kind; a second stays here and
        // goes with this window.
        if (!mine.window || parked.window) continue;
        O_LibraryDocWindow* library = mine.window;
        library->UnlinkFromParent();
        library->LinkToParent(base);
        library->ownerWindow = base;
        parked.window = library;
        parked.index = mine.index;
        mine.window = nullptr;
        mine.index = -1;
    }
    PostFrameEvent(CMD_REBUILD_MENUS);
}

void O_DocWindow::DestroyGalleries() {
    for (int16_t kind : {GALLERY_3D, GALLERY_2D}) {
        O_LibraryDocWindow* library = SlotOf(this, kind).window;
        if (!library) continue;
        library->Destroy();  // clears the field
        library->Free();
    }
    ClearGalleries();
}

// ---- free functions

void ToggleDocGallery(O_DocWindow* window, int16_t code) {
    if (!window || window->activeGallery != code) return;
    window->activeGallery = int16_t(1 - code);
    if (!window->gallery2D || !window->gallery3D) return;
    O_LibraryDocWindow* from = code == GALLERY_3D ? window->gallery3D : window->gallery2D;
    O_LibraryDocWindow* to = code == GALLERY_3D ? window->gallery2D : window->gallery3D;
    bool wasVisible = from->galleryWindow && from->galleryWindow->IsVisible();
    if (to->galleryWindow) MoveToStrip(window, to->galleryWindow);
    if (from->galleryWindow) from->galleryWindow->Hide();
    if (to->galleryWindow && wasVisible) to->galleryWindow->Show();
}

void ShowDocGallery(O_DocWindow* window, int16_t code) { ToggleDocGallery(window, code); }

void ShowLibraryInWindow(O_DocWindow* window, int16_t index3, int16_t index2) {
    window->Show2DGallery(index2);
    if (window->gallery2D && window->gallery2D->galleryWindow) window->gallery2D->galleryWindow->Hide();
    window->Show3DGallery(index3);
    SelectTextureLibrary(window, 0);
}

void ShowDocGalleryEntry(O_DocWindow* window, int16_t index3, int16_t index2) {
    ShowLibraryInWindow(window, index3, index2);
}

void SelectTextureLibrary(O_DocWindow*, int16_t n) {
    if (!TextureLibraryList || n < 0 || n >= TextureLibraryList->Count()) return;
    CurrentTextureLibraryIndex = n;
    g_services.takeTextureLibrary(n);
}

void DetachFromStrip(O_LibraryDocWindow* library) {
    O_DocWindow* owner = library->ownerWindow;
    if (!owner) return;
    library->ownerWindow = nullptr;
    bool wasVisible = library->galleryWindow && library->galleryWindow->IsVisible();
    for (int16_t kind : {GALLERY_3D, GALLERY_2D}) {
        GallerySlot slot = SlotOf(owner, kind);
        if (slot.window != library) continue;
        slot.window = nullptr;
        slot.index = -1;
        if (owner->activeGallery != kind) continue;
        ToggleDocGallery(owner, kind);
        O_LibraryDocWindow* other = owner->ActiveLibraryWindow();
        if (other && other->galleryWindow && wasVisible) ShowInStrip(owner, other);
    }
}
