/*
 * Connects the document layer to the library folders and the file opener. At the start the folders
 * are scanned and the texture libraries found there are read; the opener gets a lookup into the
 * 3-D library list.
 */
#include "design/library_hooks.h"

#include "app/file_stream.h"
#include "core/array.h"
#include "design/design_doc_window.h"
#include "design/document_layer.h"
#include "document/library_folders.h"
#include "world/texture_library.h"

namespace {

void ScanFolders() {
    ScanLibraryFolders();
    // The list is fetched after the scan; without one, the reader gets null and a count of 0.
    auto* files = TextureLibraryList ? static_cast<O_FileStream* const*>(TextureLibraryList->Data()) : nullptr;
    ReadTextureLibraries(files, TextureLibraryList ? TextureLibraryList->Count() : 0);
}

}  // namespace

int16_t ThreeDLibraryIndexOf(const O_FileStream* file) {
    int32_t index = FindLibrary(ThreeDGalleryList, file);
    return index >= 0 && index <= INT16_MAX ? int16_t(index) : int16_t(-1);
}

void InstallLibraryHooks() {
    // The icon strips are the galleries' own: their slots stay as they are.
    LibraryFolderHooks hooks = InstallLibraryFolderHooks(LibraryFolderHooks{});
    // The call above handed back the installed set, so only these two slots change.
    hooks.scanLibraryFolders = ScanFolders;
    hooks.freeLibraryFolders = FreeLibraryFolders;
    InstallLibraryFolderHooks(hooks);
    InstallOpenerLibraryHooks(OpenerLibraryHooks{ThreeDLibraryIndexOf});
}
