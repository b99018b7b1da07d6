// The library folders beside the executable, listed once when the document
// layer starts: "2GALLERY" (object libraries of 2-D features), "3GALLERY"
// (object libraries of 3-D objects), both of files "*.AMB", and "TEXTURES"
// (texture libraries, "*.TLB"). Each list holds closed file objects, one
// per library, named by its base name: the library of the pinned name
// first, the others in byte order of their names (capitals before small
// letters). The lists are not scanned again while the program runs.
#pragma once

#include <cstdint>

class O_Array;
class O_FileStream;

// O_FileStream* each; null before the scan and after the free.
extern O_Array* TwoDGalleryList;
extern O_Array* ThreeDGalleryList;
extern O_Array* TextureLibraryList;

constexpr uint32_t LIBRARY_TYPE_CODE = 0x414D4200;          // "AMB"
constexpr uint32_t TEXTURE_LIBRARY_TYPE_CODE = 0x544C4200;  // "TLB"
constexpr const char* PINNED_GALLERY_NAME = "BASIC";
constexpr const char* PINNED_TEXTURE_LIBRARY_NAME = "TEXTURES";

// Makes and fills the three lists from the folders beside the executable;
// nothing when any of them exists already.
void ScanLibraryFolders();
// Destroys every listed file object and the lists.
void FreeLibraryFolders();

// The executable's folder followed by the folder name, scanned when it is
// an existing folder; a missing folder leaves the list as it was.
void ScanProgramFolder(O_Array* list, const char* folderName, const char* pinned, uint32_t type);
// Adds a file object for every file of the folder (a platform path) with
// the type's extension: the pinned name at index 0, the others sorted
// after it (appended in the folder's order when pinned is null). The
// list's count, or -1 for a null list.
int32_t ScanFolderIntoList(O_Array* list, const char* folder, const char* pinned, uint32_t type);
// Inserts the file object by its base name among entries first .. count-1.
void SortedInsert(O_Array* list, O_FileStream* file, int32_t first, int16_t flag);

// The entry of a library list, or null when the list is missing or the
// index is out of its range.
O_FileStream* LibraryAt(const O_Array* list, int32_t index);
// The index of the first entry that names the same file; -1 when none.
int32_t FindLibrary(const O_Array* list, const O_FileStream* file);
