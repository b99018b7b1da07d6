// The library document window: a library read and saved again gives the
// same bytes; a save keeps the old file until the new one is whole and
// clears the modified word only when it succeeded; Save of an unmodified
// library does nothing; "New" in the Open Library dialog saves a new
// library; a library shown elsewhere is brought forward instead of read
// twice; and Revert reads the library again without closing the window.
#include "document/library_doc_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "app/file_dialogs.h"
#include "app/startup.h"
#include "document/document_menus.h"
#include "document/document_transfer.h"
#include "tests/document/library_fixture.h"

namespace {

using namespace library_fixture;

std::vector<int16_t> OpenedModes;

class LibraryWindowTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        OpenedModes.clear();
        previousLayer = InstallDocumentLayer(DocumentLayerHooks{
            nullptr, nullptr, [](const char*, int16_t mode) { OpenedModes.push_back(mode); }});
        original = LibraryBytes({"PRSM one", "FEAT odd", "PGRP"});
        WriteAll(folder.host + "BASIC.AMB", original);
        WriteAll(folder.host + "EMPTY.AMB", LibraryBytes({}));
    }
    void TearDown() override {
        FailFileWritesAfter(-1);
        for (O_LibraryDocWindow* w : libraries) {
            w->Destroy();
            w->Free();
        }
        InstallDocumentLayer(previousLayer);
        LibraryTest::TearDown();
    }
    // A library window set up on the file, as the gallery strip makes one.
    O_LibraryDocWindow* OpenLibrary(const char* name) {
        auto* file = new O_FileStream;
        file->InitFromPath((folder.dir + name).c_str());
        auto* w = new O_LibraryDocWindow;
        if (w->InitWith(8, file, 1) != 1) {
            w->Free();
            return nullptr;
        }
        libraries.push_back(w);
        return w;
    }
    // The next dialogs: a path in the scratch folder to choose, "" to
    // cancel, "NEW" to press New.
    void AnswerWith(std::vector<std::string> answers) {
        auto list = std::make_shared<std::vector<std::string>>(std::move(answers));
        auto next = std::make_shared<size_t>(0);
        AnswerCommonDialogs([this, list, next](const char* kind, void* data) -> BOOL {
            dialogs.push_back(kind);
            auto* ofn = static_cast<OPENFILENAME*>(data);
            std::string name = *next < list->size() ? (*list)[(*next)++] : "";
            if (name == "NEW") {
                NewPressed = 1;
                return FALSE;
            }
            if (name.empty()) return FALSE;
            std::string path = folder.dir + name;
            std::strcpy(ofn->lpstrFile, path.c_str());
            ofn->nFileOffset = WORD(path.rfind('\\') + 1);
            ofn->nFileExtension = WORD(path.rfind('.') + 1);
            return TRUE;
        });
    }
    std::string Bytes(const char* name) const { return ReadAll(folder.host + name); }
    std::string Original() const { return std::string(original.begin(), original.end()); }
    int TmpFiles() const {
        int n = 0;
        for (const char* name : {"BASIC.TMP", "BASIC1.TMP"}) {
            struct stat info;
            n += stat((folder.host + name).c_str(), &info) == 0;
        }
        return n;
    }

    DocumentLayerHooks previousLayer{};
    library_fixture::Bytes original;
    std::vector<O_LibraryDocWindow*> libraries;
    std::vector<std::string> dialogs;
};

TEST_F(LibraryWindowTest, ALibraryReadAndSavedAsGivesTheSameBytes) {
    O_LibraryDocWindow* w = OpenLibrary("BASIC.AMB");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Library()->ItemCount(), 3);
    char title[256], subtitle[256];
    w->GetTitle(title);
    w->GetSubtitle(subtitle);
    EXPECT_STREQ(title, "BASIC.AMB");
    EXPECT_STREQ(subtitle, "Zabe Sarnoth Library");
    EXPECT_EQ(w->IsEmptyDocument(), 0);
    // Its gallery window was opened for the read (told it is new) and then
    // told of the library.
    auto* gallery = static_cast<StandInGallery*>(w->Library()->GalleryWindow());
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(w->galleryWindow, gallery->window);
    EXPECT_EQ(gallery->notices, (std::vector<std::string>{"1,1028", "1,1027"}));
    AnswerWith({"COPY.AMB"});
    w->Library()->SetModified(1);
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE_AS), 0);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"save"}));
    EXPECT_EQ(Bytes("COPY.AMB"), Original());
    EXPECT_EQ(w->IsModified(), 0);
    // The same window is used again, and told after the save too.
    EXPECT_EQ(w->Library()->GalleryWindow(), gallery);
    EXPECT_EQ(gallery->notices.back(), "1,1027");
    EXPECT_EQ(gallery->notices.size(), 3u);
    w->GetTitle(title);
    EXPECT_STREQ(title, "COPY.AMB");
    // Read again, the copy holds the same items.
    O_LibraryDocWindow* again = OpenLibrary("COPY.AMB");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Library()->ItemCount(), 3);
}

TEST_F(LibraryWindowTest, ASaveInPlaceKeepsTheOldFileUntilTheNewOneIsWhole) {
    O_LibraryDocWindow* w = OpenLibrary("BASIC.AMB");
    ASSERT_NE(w, nullptr);
    w->Library()->SetModified(1);
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    EXPECT_EQ(Bytes("BASIC.AMB"), Original());
    EXPECT_EQ(w->IsModified(), 0);
    EXPECT_EQ(TmpFiles(), 0);
    EXPECT_TRUE(dialogs.empty());  // a named library is saved without asking
    // A disk that fills at any point leaves the library as it was, and the
    // changes are still marked, so that closing asks again.
    for (int32_t cut : {0, 1, 2, 4}) {
        SCOPED_TRACE(cut);
        recorded.alerts.clear();
        w->Library()->SetModified(1);
        FailFileWritesAfter(cut);
        EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 1);
        FailFileWritesAfter(-1);
        EXPECT_EQ(w->IsModified(), 1);
        EXPECT_EQ(Bytes("BASIC.AMB"), Original());
        EXPECT_EQ(TmpFiles(), 0);
        ASSERT_FALSE(recorded.alerts.empty());
        EXPECT_EQ(recorded.alerts.back(), "Error in saving file \"BASIC.AMB.\"");
    }
}

TEST_F(LibraryWindowTest, SaveOfAnUnmodifiedLibraryDoesNothing) {
    O_LibraryDocWindow* w = OpenLibrary("BASIC.AMB");
    ASSERT_NE(w, nullptr);
    std::remove((folder.host + "BASIC.AMB").c_str());  // a write would bring it back
    AnswerWith({"OTHER.AMB"});
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    EXPECT_TRUE(dialogs.empty());
    struct stat info;
    EXPECT_NE(stat((folder.host + "BASIC.AMB").c_str(), &info), 0);
}

TEST_F(LibraryWindowTest, NewInTheOpenDialogOfAnEmptyLibrarySavesANewOne) {
    O_LibraryDocWindow* w = OpenLibrary("EMPTY.AMB");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->IsEmptyDocument(), 1);
    AnswerWith({"NEW", "FRESH.AMB"});
    EXPECT_EQ(w->Open(OPEN_WITH_DIALOG), 0);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"open", "save"}));
    EXPECT_EQ(Bytes("FRESH.AMB"), std::string("CAT \0\0\0\x04TCLP", 12));
    // Cancelling the Open dialog keeps the window as it was.
    AnswerWith({""});
    EXPECT_EQ(w->Open(OPEN_WITH_DIALOG), 1);
    char title[256];
    w->GetTitle(title);
    EXPECT_STREQ(title, "FRESH.AMB");
}

TEST_F(LibraryWindowTest, OpenInALibraryInUseOpensADocumentInstead) {
    O_LibraryDocWindow* w = OpenLibrary("BASIC.AMB");
    ASSERT_NE(w, nullptr);
    AnswerWith({"EMPTY.AMB"});
    EXPECT_EQ(w->Open(OPEN_WITH_DIALOG), 0);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(OpenedModes, (std::vector<int16_t>{OPEN_WITH_DIALOG}));
    EXPECT_EQ(w->Library()->ItemCount(), 3);
}

TEST_F(LibraryWindowTest, ALibraryShownElsewhereIsNotReadTwice) {
    O_LibraryDocWindow* shown = OpenLibrary("BASIC.AMB");
    O_LibraryDocWindow* w = OpenLibrary("EMPTY.AMB");
    ASSERT_TRUE(shown && w);
    AnswerWith({"BASIC.AMB"});
    EXPECT_EQ(w->Open(OPEN_WITH_DIALOG), 1);
    EXPECT_EQ(w->Library()->ItemCount(), 0);
    // The same name in another folder is another library, and is read.
    ASSERT_EQ(mkdir((folder.host + "OTHER").c_str(), 0755), 0);
    WriteAll(folder.host + "OTHER/BASIC.AMB", LibraryBytes({"PRSM"}));
    AnswerWith({"OTHER\\BASIC.AMB"});
    EXPECT_EQ(w->Open(OPEN_WITH_DIALOG), 0);
    EXPECT_EQ(w->Library()->ItemCount(), 1);
}

TEST_F(LibraryWindowTest, RevertReadsTheLibraryAgainAndKeepsTheWindow) {
    O_LibraryDocWindow* w = OpenLibrary("BASIC.AMB");
    ASSERT_NE(w, nullptr);
    DocumentMenuServices services = DefaultDocumentMenuServices();
    services.windowKind = [](O_DocFrame* f) -> int16_t {
        O_DocWindow* d = AsDocWindow(f);
        return d ? d->GetWindowKind() : 0;
    };
    static std::vector<std::string> asked;
    static int newWindows;
    asked.clear();
    newWindows = 0;
    services.askDiscardChanges = [](const char* name) -> int16_t {
        asked.push_back(name);
        return 1;
    };
    services.newDocumentWindow = [] { ++newWindows; };
    DocumentMenuServices old = InstallDocumentMenuServices(services);
    WriteAll(folder.host + "BASIC.AMB", LibraryBytes({"PRSM"}));  // changed on disk
    w->Library()->SetModified(1);
    w->fileMenu->Command(FILE_REVERT, 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"BASIC.AMB"}));
    EXPECT_EQ(w->Library()->ItemCount(), 1);
    EXPECT_EQ(w->IsModified(), 0);
    // An untitled library window is not closed for a new document either.
    w->Library()->SetModified(1);
    w->SetUntitled(1);
    w->fileMenu->Command(FILE_REVERT, 0);
    EXPECT_EQ(newWindows, 0);
    EXPECT_EQ(w->GetWindowKind(), WINDOW_KIND_LIBRARY);
    InstallDocumentMenuServices(old);
}

TEST_F(LibraryWindowTest, ALibraryThatCannotBeReadRefusesItsSetUp) {
    WriteAll(folder.host + "JUNK.AMB", library_fixture::Bytes{'C', 'A', 'T', ' ', 0, 0, 0x10, 0, 'T', 'C', 'L', 'P',
                                                               'F', 'O', 'R', 'M', 0x7F, 0, 0, 0});
    // A truncated item is an error, a file that is no library an empty one.
    EXPECT_EQ(OpenLibrary("JUNK.AMB"), nullptr);
    EXPECT_EQ(recorded.alerts, (std::vector<std::string>{"Error in loading file \"JUNK.AMB.\""}));
    WriteAll(folder.host + "PLAIN.AMB", library_fixture::Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'T', 'M', 'D', 'L'});
    O_LibraryDocWindow* plain = OpenLibrary("PLAIN.AMB");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->IsEmptyDocument(), 1);
    EXPECT_EQ(OpenLibrary("NONE.AMB"), nullptr);
}

}  // namespace
