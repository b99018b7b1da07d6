// The library folders: files of the library type listed with the pinned
// name first and the others in byte order, whatever order the folder gives,
// other files left out, and the lookups of the opener and the gallery strip.
#include "document/library_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "core/array.h"
#include "tests/app/scratch_folder.h"

namespace {

// Fills an array of stream pointers from real files in a scratch folder and checks its order and
// lookups by name. The fixture gives each test an empty list. A folder scan or SortedInsert fills
// it, and Names reads it back for comparison. The last test works without the fixture on the
// global lists, so it has to free them itself.
std::vector<std::string> Names(const O_Array* list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list->Count(); ++i) names.push_back((*list->At<O_FileStream*>(i))->name);
    return names;
}

class LibraryFoldersTest : public testing::Test {
protected:
    void TearDown() override {
        if (list) {
            // The array holds pointers, so the streams must go first; once it is destroyed nothing
            // reaches them.
            for (int32_t i = 0; i < list->Count(); ++i) (*list->At<O_FileStream*>(i))->Destroy();
            DestroyArray(list);
        }
        folder.Remove();
    }
    void Touch(const std::vector<std::string>& files) {
        // Each temporary stream closes at the end of its statement, so the bytes are on disk
        // before a scan.
        for (const std::string& f : files) std::ofstream(folder.host + f) << "CAT ";
    }
    ScratchFolder folder{"zs_libraries"};
    O_Array* list = NewArray(0, sizeof(O_FileStream*), 8);
};

TEST_F(LibraryFoldersTest, ThePinnedLibraryComesFirstAndTheOthersInByteOrder) {
    Touch({"CHAIRS.AMB", "BASIC.AMB", "ARCHES.AMB", "doors.amb", "TABLES.AMB", "BASIC2.AMB", "NOTES.TXT",
           "SHAPES.TLB", "AMB"});
    // Six of nine count: doors.amb passes despite its case, while NOTES.TXT, SHAPES.TLB and the
    // bare AMB do not. BASIC2 shows that the pin needs the whole name, and doors comes last
    // because lower-case letters follow capitals in byte order.
    EXPECT_EQ(ScanFolderIntoList(list, folder.dir.c_str(), PINNED_GALLERY_NAME, LIBRARY_TYPE_CODE), 6);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"BASIC", "ARCHES", "BASIC2", "CHAIRS", "TABLES", "doors"}));
    // Each entry names its file and stays closed.
    O_FileStream* first = LibraryAt(list, 0);
    char path[FILE_PATH_SIZE];
    ASSERT_EQ(first->GetPath(path, sizeof path), 0);
    EXPECT_EQ(std::string(path), folder.dir + "BASIC.AMB");
    EXPECT_FALSE(first->IsOpen());
}

TEST_F(LibraryFoldersTest, WithoutAPinnedNameTheFolderOrderIsKept) {
    Touch({"B.AMB", "A.AMB"});
    EXPECT_EQ(ScanFolderIntoList(list, folder.dir.c_str(), nullptr, LIBRARY_TYPE_CODE), 2);
    std::vector<std::string> names = Names(list);
    // The folder may give either order, so only the set of names is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ScanFolderIntoList(nullptr, folder.dir.c_str(), nullptr, LIBRARY_TYPE_CODE), -1);
}

TEST_F(LibraryFoldersTest, SortedInsertionPlacesEveryNameInOrder) {
    // Long enough for the halving search, and a name sorting before all.
    const char* order[] = {"M", "C", "X", "A", "Q", "B", "Z", "K", "D", "0", "P", "Y", "E"};
    for (const char* name : order) {
        auto* file = new O_FileStream;
        file->Init(10, 0, 0, "", "");
        file->SetPathParts(folder.dir.c_str(), name, "AMB");
        // No such file exists on disk; the path parts are enough. The list now holds the stream,
        // and TearDown destroys it.
        SortedInsert(list, file, 0, 0);
    }
    std::vector<std::string> names = Names(list);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.size(), std::size(order));
}

TEST_F(LibraryFoldersTest, LookupsAnswerNullOrMinusOneOutsideTheList) {
    Touch({"BASIC.AMB", "TREES.AMB"});
    ScanFolderIntoList(list, folder.dir.c_str(), PINNED_GALLERY_NAME, LIBRARY_TYPE_CODE);
    EXPECT_EQ(LibraryAt(list, 2), nullptr);
    EXPECT_EQ(LibraryAt(list, -1), nullptr);
    EXPECT_EQ(LibraryAt(nullptr, 0), nullptr);
    auto* file = new O_FileStream;
    file->Init(10, 0, 0, "", "");
    file->SetPathParts(folder.dir.c_str(), "TREES", "AMB");
    // BASIC is pinned at 0, so TREES is at 1. The stream is a separate object, so the match cannot
    // rest on the pointer.
    EXPECT_EQ(FindLibrary(list, file), 1);
    // The same name in another folder is another library.
    file->SetPathParts("C:\\ELSEWHERE\\", "TREES", "AMB");
    EXPECT_EQ(FindLibrary(list, file), -1);
    // This stream never joined the list, so TearDown would not reach it.
    file->Destroy();
}

TEST(LibraryFolders, AreScannedOnceAndFreed) {
    ScanLibraryFolders();
    ASSERT_NE(ThreeDGalleryList, nullptr);
    O_Array* first = ThreeDGalleryList;
    ScanLibraryFolders();
    EXPECT_EQ(ThreeDGalleryList, first);
    FreeLibraryFolders();
    EXPECT_EQ(TwoDGalleryList, nullptr);
    EXPECT_EQ(ThreeDGalleryList, nullptr);
    EXPECT_EQ(TextureLibraryList, nullptr);
}

}  // namespace
