/*
 * Builds three lists of the library files found in folders beside the executable and answers
 * lookups in them. ScanLibraryFolders makes the arrays, ScanProgramFolder locates each folder, and
 * ScanFolderIntoList turns the matching names into file objects, which SortedInsert places when a
 * pinned name is given. The arrays hold bare pointers but own the objects, so what LibraryAt
 * returns is borrowed and lasts only until FreeLibraryFolders.
 */
#include "document/library_folders.h"

#include <dirent.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "core/array.h"
#include "platform/kernel.h"

O_Array* TwoDGalleryList = nullptr;
O_Array* ThreeDGalleryList = nullptr;
O_Array* TextureLibraryList = nullptr;

namespace {

constexpr int32_t LIST_GROW_STEP = 8;
constexpr int16_t NO_DIALOG_MODE = 10;

// The type's letters without the zero byte that ends a three-letter code.
std::string ExtensionOf(uint32_t type) {
    std::string ext;
    // Takes the bytes from the highest down: 0x414D4200 gives 'A', 'M', 'B', and the zero byte is
    // dropped, leaving "AMB".
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char(type >> shift);
        if (c) ext.push_back(c);
    }
    return ext;
}

bool SameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The names in the folder whose extension is ext, in the order the folder
// lists them; the folder's name matching is without regard to case, as
// the platform's was.
std::vector<std::string> FilesWithExtension(const char* folder, const std::string& ext) {
    std::vector<std::string> names;
    char host[FILE_PATH_SIZE * 2];
    if (!MapPathToHost(folder, host, sizeof host)) return names;
    DIR* dir = opendir(host);
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        size_t dot = name.rfind('.');
        // The last dot decides, so "A.B.AMB" matches "AMB"; a name that starts with its only dot
        // has no base name and is passed over.
        if (dot == std::string::npos || dot == 0 || !SameLetters(name.substr(dot + 1), ext)) continue;
        if (MappedDirectoryExists((std::string(folder) + "\\" + name).c_str())) continue;
        names.push_back(name);
    }
    closedir(dir);
    return names;
}

const char* NameOf(const O_FileStream* file) { return file->name; }

O_FileStream* MakeLibraryFile(const char* folder, const std::string& fileName) {
    // Relies on the name holding a dot, which FilesWithExtension guarantees for the names it
    // returns.
    size_t dot = fileName.rfind('.');
    std::string base = fileName.substr(0, dot);
    std::string ext = fileName.substr(dot + 1);
    auto* file = new O_FileStream;
    if (!file) return nullptr;
    file->Init(NO_DIALOG_MODE, 0, 0, "", "");
    if (file->SetPathParts(folder, base.c_str(), ext.c_str()) != 0) {
        file->Destroy();
        return nullptr;
    }
    return file;
}

void DestroyList(O_Array*& list) {
    if (!list) return;
    for (int32_t i = 0; i < list->Count(); ++i) (*list->At<O_FileStream*>(i))->Destroy();
    DestroyArray(list);
}

}  // namespace

// Needs the entries from lo to the end already in strcmp order; those before lo are neither
// compared nor moved.
void SortedInsert(O_Array* list, O_FileStream* file, int32_t lo, int16_t) {
    const char* name = NameOf(file);
    auto nameAt = [&](int32_t i) { return NameOf(*list->At<O_FileStream*>(i)); };
    int32_t hi = list->Count() - 1;
    // Covers an empty range and a name beyond the last entry, so the search below always has an
    // entry at hi that is not smaller than the name.
    if (hi < lo || list->Count() == 0 || std::strcmp(name, nameAt(hi)) > 0) {
        list->Append(&file);
        return;
    }
    while (hi - lo > 2) {
        int32_t mid = lo + (hi - lo) / 2;
        if (std::strcmp(nameAt(mid), name) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Stays in force when no entry left is greater, which happens when the name equals the last
    // one; the new file then goes just before it.
    int32_t at = hi;
    for (int32_t i = lo; i <= hi; ++i)
        if (std::strcmp(nameAt(i), name) > 0) {
            at = i;
            break;
        }
    list->Insert(at, &file);
}

int32_t ScanFolderIntoList(O_Array* list, const char* folder, const char* pinned, uint32_t type) {
    if (!list) return -1;
    int32_t first = 0;
    for (const std::string& fileName : FilesWithExtension(folder, ExtensionOf(type))) {
        O_FileStream* file = MakeLibraryFile(folder, fileName);
        if (!file) continue;
        bool stop = file->RunDialog() != 0;
        // The match is exact in case, unlike that of the extension. Only the first match is
        // pinned; a later file of the same name is sorted in with the rest.
        if (pinned && std::strcmp(NameOf(file), pinned) == 0 && first == 0) {
            list->Insert(0, &file);
            // From now on sorting starts at index 1, so a name such as "ARCH" cannot slip in ahead
            // of a pinned "BASIC".
            first = 1;
        } else if (pinned) {
            SortedInsert(list, file, first, 0);
        } else {
            list->Append(&file);
        }
        // Checked after the insertion, so the file that ends the scan is still listed and owned by
        // the list.
        if (stop) break;
    }
    return list->Count();
}

void ScanProgramFolder(O_Array* list, const char* folderName, const char* pinned, uint32_t type) {
    char module[FILE_PATH_SIZE] = {};
    GetModuleFileName(0, module, sizeof module);
    char* cut = std::strrchr(module, '\\');
    // Cuts behind the last backslash and keeps it, so "C:\APP\PROG.EXE" becomes "C:\APP\" and the
    // folder name can follow directly.
    if (cut) cut[1] = 0;
    std::string folder = std::string(module) + folderName;
    if (MappedDirectoryExists(folder.c_str())) ScanFolderIntoList(list, folder.c_str(), pinned, type);
}

void ScanLibraryFolders() {
    // One existing list is enough to stop the scan, which keeps a second call from replacing
    // arrays that still own their files.
    if (TwoDGalleryList || ThreeDGalleryList || TextureLibraryList) return;
    TwoDGalleryList = NewArray(0, sizeof(O_FileStream*), LIST_GROW_STEP);
    ThreeDGalleryList = NewArray(0, sizeof(O_FileStream*), LIST_GROW_STEP);
    TextureLibraryList = NewArray(0, sizeof(O_FileStream*), LIST_GROW_STEP);
    ScanProgramFolder(TwoDGalleryList, "2GALLERY", PINNED_GALLERY_NAME, LIBRARY_TYPE_CODE);
    ScanProgramFolder(ThreeDGalleryList, "3GALLERY", PINNED_GALLERY_NAME, LIBRARY_TYPE_CODE);
    ScanProgramFolder(TextureLibraryList, "TEXTURES", PINNED_TEXTURE_LIBRARY_NAME, TEXTURE_LIBRARY_TYPE_CODE);
}

void FreeLibraryFolders() {
    DestroyList(TwoDGalleryList);
    DestroyList(ThreeDGalleryList);
    DestroyList(TextureLibraryList);
}

O_FileStream* LibraryAt(const O_Array* list, int32_t index) {
    if (!list || index < 0 || index >= list->Count()) return nullptr;
    return *list->At<O_FileStream*>(index);
}

int32_t FindLibrary(const O_Array* list, const O_FileStream* file) {
    if (!list || !file) return -1;
    FileSpec spec;
    file->GetFileSpec(&spec);
    // Compares file specifications rather than base names, because libraries in different folders
    // may share a name such as "BASIC".
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list->At<O_FileStream*>(i))->IsSameFile(spec)) return i;
    return -1;
}
