// The gallery strip of design document windows through the opener: a new
// window shows the first library of each kind, a closed window's libraries
// are kept by the hidden base window for the next one, an object library
// opened as a file is shown in the 3-D gallery, and the File menu's exports
// remember their folder in the window.
#include <gtest/gtest.h>

#include "app/window_switch_menu.h"
#include "design/design_export.h"
#include "design/library_hooks.h"
#include "document/document_export.h"
#include "tests/design/doc_window_fixture.h"
#include "tests/document/library_fixture.h"

namespace {

using doc_window_fixture::DocWindowTest;

class DesignGalleriesTest : public DocWindowTest {
protected:
    void SetUp() override {
        DocWindowTest::SetUp();
        previousMaker = InstallGalleryWindowMaker(library_fixture::MakeStandInGallery);
        InstallOpenerLibraryHooks(OpenerLibraryHooks{ThreeDLibraryIndexOf});
        InstallDesignExport();
        TwoDGalleryList = NewArray(0, sizeof(O_FileStream*), 8);
        ThreeDGalleryList = NewArray(0, sizeof(O_FileStream*), 8);
        for (auto [list, sub] : {std::pair{ThreeDGalleryList, "3GALLERY"}, std::pair{TwoDGalleryList, "2GALLERY"}}) {
            ASSERT_EQ(mkdir((dir + sub).c_str(), 0755), 0);
            for (const char* name : {"BASIC", "TREES"})
                library_fixture::WriteAll(dir + sub + "/" + name + ".AMB", library_fixture::LibraryBytes({name}));
            char folder[300];
            // The folder and its files are made with the host path, but the scan takes the
            // platform form, so the path is converted in between.
            ASSERT_TRUE(HostToPlatformPath((dir + sub).c_str(), folder, sizeof folder));
            ScanFolderIntoList(list, folder, PINNED_GALLERY_NAME, LIBRARY_TYPE_CODE);
        }
    }
    void TearDown() override {
        CloseAllDocuments();
        // After CloseAllDocuments the base window may hold the libraries of the closed windows,
        // and no later window will take them, so they are destroyed here.
        if (auto* base = AsDocWindow(ApplicationDocument)) base->DestroyGalleries();
        DocWindowTest::TearDown();
        FreeLibraryFolders();
        InstallGalleryWindowMaker(previousMaker);
    }
    // The design windows go as a user closes them: their libraries are
    // handed to the base window.
    void CloseAllDocuments() {
        // Front must give a different window, or null, after each Destroy and Free; that is what
        // ends the loop.
        while (O_DesignDocWindow* w = Front()) {
            w->Destroy();
            w->Free();
        }
    }
    static std::string Shown(O_LibraryDocWindow* library) {
        // A missing gallery and a gallery without a library both give "", so an expectation fails
        // on the text instead of following a null pointer.
        return library && library->Library() ? library->Library()->File()->name : "";
    }
    GalleryWindowMaker previousMaker = nullptr;
};

TEST_F(DesignGalleriesTest, TheLibrariesOfAClosedWindowPassToTheNextOne) {
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(w->gallery3D), "BASIC");
    EXPECT_EQ(Shown(w->gallery2D), "BASIC");
    EXPECT_EQ(w->activeGallery, GALLERY_3D);
    ASSERT_NE(w->ActiveGallery(), nullptr);
    EXPECT_TRUE(w->ActiveGallery()->IsVisible());  // the strip is on
    EXPECT_FALSE(w->gallery2D->galleryWindow->IsVisible());
    w->Show3DGallery(1);
    ShowDocGallery(w, GALLERY_3D);  // the 2-D gallery active when it closes
    // The pointer is kept, not the name, so the later checks can tell the same library object from
    // a second one read from the same file.
    O_LibraryDocWindow* trees = w->gallery3D;

    CloseAllDocuments();
    auto* base = AsDocWindow(ApplicationDocument);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->gallery3D, trees);
    EXPECT_EQ(base->activeGallery, GALLERY_3D);

    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* next = Front();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->gallery3D, trees);  // not read again
    // The index travels with the library: 1 was set by Show3DGallery on the closed window, and
    // nothing sets it on this one.
    EXPECT_EQ(next->gallery3DIndex, 1);
    EXPECT_EQ(next->activeGallery, GALLERY_3D);
    EXPECT_EQ(trees->Parent(), next);
    // The libraries are moved, not shared. Once the new window is their parent, the base window
    // holds null for both kinds.
    EXPECT_EQ(base->gallery3D, nullptr);
    EXPECT_EQ(base->gallery2D, nullptr);
    EXPECT_TRUE(next->ActiveGallery()->IsVisible());
}

TEST_F(DesignGalleriesTest, TheStripFollowsTheDesignWindowAlsoWhenTheFrameMoves) {
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    auto* menu = new O_WindowSwitchMenu;
    ASSERT_EQ(menu->Build(w), 0);
    O_Window* gallery = w->ActiveGallery();
    ASSERT_NE(gallery, nullptr);
    // Moves the left edge by dx and narrows the width by the same amount, so the right edge stays.
    // With left 10, width 100 and dx 8 the frame becomes left 18, width 92, which is both a move
    // and a resize.
    auto moveFrame = [&](int dx) {
        RECT r;
        GetWindowRect(w->FrameWindow(), &r);
        MoveWindow(w->FrameWindow(), r.left + dx, r.top, r.right - r.left - dx, r.bottom - r.top, TRUE);
    };
    menu->Command(WINDOW_MENU_WALK, 0);
    EXPECT_FALSE(gallery->IsVisible());
    moveFrame(8);
    EXPECT_FALSE(gallery->IsVisible());  // off with the walk window
    menu->Command(WINDOW_MENU_DESIGN, 0);
    EXPECT_TRUE(gallery->IsVisible());
    moveFrame(8);
    EXPECT_TRUE(gallery->IsVisible());  // on with the design window
    menu->Command(WINDOW_MENU_TOGGLE, 0);
    EXPECT_FALSE(gallery->IsVisible());
    menu->Command(WINDOW_MENU_TOGGLE, 0);
    EXPECT_TRUE(gallery->IsVisible());
    // The menu was built by this test and belongs to no fixture, so it is destroyed here, before
    // TearDown closes the window it was built for.
    menu->Destroy();
}

TEST_F(DesignGalleriesTest, ALibraryOpenedAsAFileIsShownInTheThreeDGallery) {
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    char path[300];
    ASSERT_TRUE(HostToPlatformPath((dir + "3GALLERY/TREES.AMB").c_str(), path, sizeof path));
    OpenDocumentPath(path, OPEN_GIVEN_FILE);
    EXPECT_EQ(Front(), w);
    EXPECT_EQ(Shown(w->gallery3D), "TREES");
    // A library that is not listed opens nothing.
    library_fixture::WriteAll(dir + "LOOSE.AMB", library_fixture::LibraryBytes({"X"}));
    ASSERT_TRUE(HostToPlatformPath((dir + "LOOSE.AMB").c_str(), path, sizeof path));
    // The bytes come from the same helper as the listed libraries. Only the place differs: this
    // file lies outside the two scanned folders.
    OpenDocumentPath(path, OPEN_GIVEN_FILE);
    EXPECT_EQ(Front(), w);
    EXPECT_EQ(Shown(w->gallery3D), "TREES");
    EXPECT_TRUE(script.alerts.empty());
}

TEST_F(DesignGalleriesTest, SnapshotsFromTheMenuGoWhereTheFirstWent) {
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    w->SetTitle("PLAN.TLV");
    ASSERT_EQ(mkdir((dir + "SHOTS").c_str(), 0755), 0);
    // One answer is queued for two exports, so the second has to find its folder and name without
    // a dialog.
    script.choices.push_back(dir + "SHOTS/VIEW.BMP");
    DocumentMenus.exportDocument(w, 1, EXPORT_REMEMBERED);
    DocumentMenus.exportDocument(w, 1, EXPORT_REMEMBERED);
    EXPECT_EQ(script.dialogs, (std::vector<std::string>{"save"}));
    EXPECT_EQ(w->exportCounter, 2);
    EXPECT_STREQ(w->lastExportName, "VIEW");
    struct stat info;
    // The numbered name is built from the remembered VIEW and lands in the folder chosen in the
    // dialog.
    EXPECT_EQ(stat((dir + "SHOTS/VIEW-1.BMP").c_str(), &info), 0);
    EXPECT_EQ(ExportDesignDocument(ApplicationDocument, 1, EXPORT_BMP), 0);
}

}  // namespace
