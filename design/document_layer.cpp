/*
 * Builds the state that all documents share, takes it down again, and plugs both actions into the
 * program as hooks. StartDocumentLayer runs through the hook table for folders and icon strips, so
 * a replacement table must be installed before it to take part in the start. StopDocumentLayer
 * releases the undo list and the clipboard first, then the textures, and the texture library after
 * them. The menus reach the clipboard and the window kind through small functions installed here.
 */
#include "design/document_layer.h"

#include "app/frame.h"
#include "app/startup.h"
#include "core/stream.h"
#include "design/design_doc_window.h"
#include "design/feature_outline.h"
#include "design/feature_undo.h"
#include "design/object_undo.h"
#include "document/doc_window.h"
#include "document/document_menus.h"
#include "document/undo.h"
#include "render/scratch_pools.h"
#include "world/texture_library.h"

O_Stream* ClipboardStream = nullptr;
uint32_t ProgramCreatorCode = 0;

namespace {

constexpr uint32_t PROGRAM_CREATOR = 0x20544C20;  // " TL "
// The base window's frame is made only when a document needs one.
constexpr int16_t BASE_WINDOW_CREATE = 1;

void NoStrips() {}
// Without folders the shared texture lists are there, empty.
void NoFolders() { ReadTextureLibraries(nullptr, 0); }
void FreeNoFolders() {}

const LibraryFolderHooks NO_LIBRARY_FOLDERS = {NoStrips, NoFolders, FreeNoFolders, NoStrips};
LibraryFolderHooks libraryFolders = NO_LIBRARY_FOLDERS;

void MakeBaseWindow() {
    auto* base = new O_DocWindow;
    if (!base) return;
    // A window that fails to start is freed and never becomes the application document.
    if (!base->InitWith(OPEN_NEW_UNTITLED, nullptr, BASE_WINDOW_CREATE)) {
        base->Free();
        return;
    }
    SetApplicationDocument(base);
}

O_Stream* NewClipboard() {
    auto* stream = new O_Stream;
    if (stream) stream->Init(STREAM_WRITE);
    return stream;
}

// Answers 0 for a frame that is not a document window.
int16_t WindowKindOf(O_DocFrame* frame) {
    O_DocWindow* window = AsDocWindow(frame);
    return window ? window->GetWindowKind() : 0;
}

O_Stream* TheClipboard() { return ClipboardStream; }

}  // namespace

// Null entries are replaced here, so the table has a function in each slot and the start and stop
// call them without a test. The old table is copied out first, so a caller can put it back.
LibraryFolderHooks InstallLibraryFolderHooks(const LibraryFolderHooks& hooks) {
    LibraryFolderHooks old = libraryFolders;
    libraryFolders.makeIconStrips = hooks.makeIconStrips ? hooks.makeIconStrips : NO_LIBRARY_FOLDERS.makeIconStrips;
    libraryFolders.scanLibraryFolders =
        hooks.scanLibraryFolders ? hooks.scanLibraryFolders : NO_LIBRARY_FOLDERS.scanLibraryFolders;
    libraryFolders.freeLibraryFolders =
        hooks.freeLibraryFolders ? hooks.freeLibraryFolders : NO_LIBRARY_FOLDERS.freeLibraryFolders;
    libraryFolders.freeIconStrips = hooks.freeIconStrips ? hooks.freeIconStrips : NO_LIBRARY_FOLDERS.freeIconStrips;
    return old;
}

void StartDocumentLayer() {
    UntitledCounter = -1;
    // The strips come before the folder scan at the end, because the scan adds a cell only to a
    // strip that exists.
    libraryFolders.makeIconStrips();
    if (!TheTextureLibrary) {
        auto* library = new TextureLibrary;
        if (library && library->Init() != 0) library->Destroy();
    }
    CreateTextureScratch();
    ProgramCreatorCode = PROGRAM_CREATOR;
    MakeBaseWindow();
    ClipboardStream = NewClipboard();
    InstallObjectUndo();
    InstallFeatureUndo();
    StartUndo();
    libraryFolders.scanLibraryFolders();
}

void StopDocumentLayer() {
    StopUndo();
    if (ClipboardStream) ClipboardStream->Destroy();
    // Cleared so that the menus' clipboard function answers null after the stop.
    ClipboardStream = nullptr;
    // The textures go while their media holders still exist, so before the
    // texture library that keeps the holders.
    libraryFolders.freeLibraryFolders();
    FreeTextureLibraries();
    if (TheTextureLibrary) TheTextureLibrary->Destroy();
    FreeTextureScratch();
    libraryFolders.freeIconStrips();
    FeatureOutline::FreeScratch();
}

void InstallDesignDocumentLayer() {
    InstallDocumentLayer(DocumentLayerHooks{StartDocumentLayer, StopDocumentLayer, OpenDocumentPath});
    // Other layers fill other slots of the same table: only these change.
    DocumentMenuServices menus = DocumentMenus;
    menus.windowKind = WindowKindOf;
    menus.clipboardStream = TheClipboard;
    InstallDocumentMenuServices(menus);
}
