// The gallery strip of the document windows: libraries shown, kept and
// reloaded as the strip's rules say, the index checked before anything is
// closed, a refused close and a failed set-up that change nothing or fall
// back, the strip toggled and relaid, events from a library window reaching
// its document window, and the hand-over to and from the hidden base window.
#include "document/gallery_strip.h"

#include <gtest/gtest.h>

#include "tests/document/library_fixture.h"

namespace {

using namespace library_fixture;

class GalleryStripTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        MakeLists({"BASIC", "HOUSES", "TREES", "GONE"}, {"BASIC", "PATHS", "LOST"}, {"GONE", "LOST"});
        window = NewDocWindow();
        recorded.strips.clear();
    }
    int16_t Index3(const char* name) { return IndexOf(ThreeDGalleryList, name); }
    int16_t Index2(const char* name) { return IndexOf(TwoDGalleryList, name); }
    static std::string Shown(O_LibraryDocWindow* library) {
        return library && library->Library() ? library->Library()->File()->name : "";
    }
    O_DocWindow* window = nullptr;
};

TEST_F(GalleryStripTest, AThreeDLibraryIsLoadedLinkedAndMovedIntoTheStrip) {
    window->Show3DGallery(Index3("HOUSES"));
    O_LibraryDocWindow* library = window->gallery3D;
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Shown(library), "HOUSES");
    EXPECT_EQ(window->gallery3DIndex, Index3("HOUSES"));
    EXPECT_EQ(window->activeGallery, GALLERY_3D);
    EXPECT_EQ(library->marker3D, 1);
    EXPECT_EQ(library->stripVisible, 1);
    EXPECT_EQ(library->Parent(), window);
    EXPECT_EQ(library->ownerWindow, window);
    EXPECT_EQ(library->GetWindowKind(), WINDOW_KIND_LIBRARY);
    EXPECT_EQ(library->Library()->ItemCount(), 2);
    // The gallery window stands in the strip, shown.
    ASSERT_NE(library->galleryWindow, nullptr);
    EXPECT_EQ(window->ActiveGallery(), library->galleryWindow);
    EXPECT_TRUE(library->galleryWindow->IsVisible());
    Rect strip, bounds;
    window->GalleryRect(&strip);
    library->galleryWindow->GetBounds(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, strip.right - strip.left);
    // The strips are current only while the library is built.
    EXPECT_EQ(recorded.strips, (std::vector<std::string>{"current 1", "current -1", "reserve 1 20"}));
}

TEST_F(GalleryStripTest, TheShownActiveThreeDLibraryIsNotReloadedButATwoDOneIs) {
    window->Show3DGallery(Index3("HOUSES"));
    window->Show2DGallery(Index2("PATHS"));
    EXPECT_EQ(window->activeGallery, GALLERY_2D);
    EXPECT_EQ(window->gallery3D->marker3D, 0);  // any 2-D show clears it
    window->Show3DGallery(Index3("HOUSES"));    // reloads: the 2-D was active
    recorded.strips.clear();
    window->Show3DGallery(Index3("HOUSES"));
    EXPECT_TRUE(recorded.strips.empty());
    // The 2-D library is loaded again, although it is the one loaded.
    window->Show2DGallery(Index2("PATHS"));
    EXPECT_EQ(recorded.strips,
              (std::vector<std::string>{"reset 0", "current 0", "current -1", "reserve 0 20"}));
    EXPECT_EQ(Shown(window->gallery2D), "PATHS");
    // One gallery at a time stands in the strip, also while one is replaced.
    window->Show3DGallery(Index3("TREES"));
    EXPECT_TRUE(window->gallery3D->galleryWindow->IsVisible());
    EXPECT_FALSE(window->gallery2D->galleryWindow->IsVisible());
    window->Show3DGallery(Index3("HOUSES"));
    EXPECT_EQ(window->activeGallery, GALLERY_3D);
    EXPECT_TRUE(window->gallery3D->galleryWindow->IsVisible());
    EXPECT_FALSE(window->gallery2D->galleryWindow->IsVisible());
}

TEST_F(GalleryStripTest, AnIndexOutsideTheListChangesNothing) {
    window->Show3DGallery(Index3("TREES"));
    O_LibraryDocWindow* before = window->gallery3D;
    recorded.strips.clear();
    for (int16_t n : {int16_t(4), int16_t(99), int16_t(-1)}) {
        window->Show3DGallery(n);
        window->Show2DGallery(n);
    }
    EXPECT_EQ(window->gallery3D, before);
    EXPECT_EQ(window->gallery3DIndex, Index3("TREES"));
    EXPECT_EQ(window->gallery2D, nullptr);
    EXPECT_TRUE(recorded.strips.empty());  // nothing closed, nothing emptied
    EXPECT_TRUE(before->galleryWindow->IsVisible());
}

TEST_F(GalleryStripTest, AModifiedLibraryWhoseCloseIsRefusedStaysShown) {
    window->Show3DGallery(Index3("TREES"));
    O_LibraryDocWindow* library = window->gallery3D;
    library->Library()->SetModified(1);
    recorded.saveAnswer = 3;  // Cancel
    recorded.strips.clear();
    window->Show3DGallery(Index3("HOUSES"));
    ASSERT_EQ(recorded.asked.size(), 1u);
    EXPECT_EQ(window->gallery3D, library);
    EXPECT_EQ(window->gallery3DIndex, Index3("TREES"));
    EXPECT_EQ(library->Parent(), window);
    EXPECT_TRUE(recorded.strips.empty());
    EXPECT_EQ(Shown(window->gallery3D), "TREES");
}

TEST_F(GalleryStripTest, AThreeDLibraryThatCannotBeSetUpIsDropped) {
    window->Show2DGallery(Index2("PATHS"));
    window->Show3DGallery(Index3("TREES"));
    window->Show3DGallery(Index3("GONE"));
    EXPECT_EQ(window->gallery3D, nullptr);
    EXPECT_EQ(window->gallery3DIndex, -1);
    // The strip shows the 2-D gallery rather than nothing.
    EXPECT_EQ(window->activeGallery, GALLERY_2D);
    ASSERT_NE(window->ActiveGallery(), nullptr);
    EXPECT_TRUE(window->ActiveGallery()->IsVisible());
    ASSERT_EQ(recorded.alerts.size(), 1u);
    EXPECT_EQ(recorded.alerts[0], "Error in loading file \"GONE.AMB.\"");
    // A later show works as usual.
    window->Show3DGallery(Index3("HOUSES"));
    EXPECT_EQ(Shown(window->gallery3D), "HOUSES");
}

TEST_F(GalleryStripTest, ATwoDLibraryThatCannotBeSetUpBringsBackTheOneBefore) {
    window->Show3DGallery(Index3("TREES"));
    window->Show2DGallery(Index2("PATHS"));
    window->Show2DGallery(Index2("LOST"));
    EXPECT_EQ(Shown(window->gallery2D), "PATHS");
    EXPECT_EQ(window->gallery2DIndex, Index2("PATHS"));
    EXPECT_EQ(window->activeGallery, GALLERY_2D);
}

TEST_F(GalleryStripTest, WithNoTwoDLibraryBeforeAFailedOneLeavesTheThreeDGalleryActive) {
    window->Show3DGallery(Index3("TREES"));
    window->Show2DGallery(Index2("LOST"));
    EXPECT_EQ(window->gallery2D, nullptr);
    EXPECT_EQ(window->gallery2DIndex, -1);
    EXPECT_EQ(window->activeGallery, GALLERY_3D);
    EXPECT_EQ(window->ActiveGallery(), window->gallery3D->galleryWindow);
    EXPECT_EQ(recorded.alerts.size(), 1u);  // tried once, no retry of "none"
}

TEST_F(GalleryStripTest, ToggleSwitchesOnlyFromTheActiveGallery) {
    ShowLibraryInWindow(window, Index3("TREES"), Index2("PATHS"));
    O_Window* three = window->gallery3D->galleryWindow;
    O_Window* two = window->gallery2D->galleryWindow;
    EXPECT_EQ(window->activeGallery, GALLERY_3D);
    EXPECT_TRUE(three->IsVisible());
    EXPECT_FALSE(two->IsVisible());  // hidden at once
    ToggleDocGallery(window, GALLERY_2D);  // not the active one
    EXPECT_EQ(window->activeGallery, GALLERY_3D);
    ShowDocGallery(window, GALLERY_3D);
    EXPECT_EQ(window->activeGallery, GALLERY_2D);
    EXPECT_TRUE(two->IsVisible());
    EXPECT_FALSE(three->IsVisible());
    ToggleDocGallery(window, GALLERY_2D);
    EXPECT_TRUE(three->IsVisible());
    EXPECT_FALSE(two->IsVisible());
}

TEST_F(GalleryStripTest, RelayoutInvertsTheStripFlagAndShowsOrHidesTheActiveGallery) {
    window->Show3DGallery(Index3("TREES"));
    O_LibraryDocWindow* library = window->gallery3D;
    const struct {
        int16_t code;
        int16_t stripVisible;
        bool shown;
    } steps[] = {{0, 1, true}, {1, 0, true}, {0, 0, false}, {1, 1, true}, {0, 1, true}, {-1, 1, true}};
    for (const auto& s : steps) {
        window->Relayout(s.code);
        EXPECT_EQ(library->stripVisible, s.stripVisible) << s.code;
        EXPECT_EQ(library->galleryWindow->IsVisible() != 0, s.shown) << s.code;
    }
    // A move or size of the frame keeps the strip on and moves it along.
    RECT before;
    GetWindowRect(window->FrameWindow(), &before);
    MoveWindow(window->FrameWindow(), before.left + 10, before.top + 5, before.right - before.left - 40,
               before.bottom - before.top - 30, TRUE);
    EXPECT_TRUE(library->galleryWindow->IsVisible());
    Rect strip, bounds;
    window->GalleryRect(&strip);
    library->galleryWindow->GetBounds(&bounds);
    EXPECT_EQ(bounds.bottom - bounds.top, strip.bottom - strip.top);
    O_DocWindow* empty = NewDocWindow();
    empty->Relayout(1);  // no gallery: nothing to do
    EXPECT_EQ(empty->ActiveGallery(), nullptr);
}

TEST_F(GalleryStripTest, GalleryEventsOfALibraryWindowReachItsDocumentWindow) {
    window->Show3DGallery(Index3("TREES"));
    GalleryEventIndex3D = Index3("HOUSES");
    EXPECT_EQ(window->gallery3D->HandleEvent(CMD_SHOW_3D_GALLERY, 0), 1);
    EXPECT_EQ(Shown(window->gallery3D), "HOUSES");
    GalleryEventIndex2D = Index2("PATHS");
    window->HandleEvent(CMD_SHOW_2D_GALLERY, 0);
    EXPECT_EQ(Shown(window->gallery2D), "PATHS");
}

TEST_F(GalleryStripTest, OnlyListedTextureLibrariesAreSelected) {
    for (int i = 0; i < 2; ++i) {
        auto* file = new O_FileStream;
        file->Init(10, 0, 0, "", "");
        TextureLibraryList->Append(&file);
    }
    const struct {
        int16_t n, current;
    } cases[] = {{1, 1}, {2, 1}, {-1, 1}, {0, 0}};
    CurrentTextureLibraryIndex = 0;
    for (const auto& c : cases) {
        SelectTextureLibrary(window, c.n);
        EXPECT_EQ(CurrentTextureLibraryIndex, c.current) << c.n;
    }
    // The list box's event carries its choice in the current index.
    CurrentTextureLibraryIndex = 1;
    EXPECT_EQ(window->HandleEvent(CMD_SELECT_TEXTURE_LIBRARY, 0), 1);
    EXPECT_EQ(CurrentTextureLibraryIndex, 1);
    CurrentTextureLibraryIndex = 0;
}

TEST_F(GalleryStripTest, ALibraryWindowClosedUnderTheStripIsForgotten) {
    ShowLibraryInWindow(window, Index3("TREES"), Index2("PATHS"));
    O_LibraryDocWindow* two = window->gallery2D;
    EXPECT_EQ(window->gallery3D->Close(), 1);  // File > Close in the library window
    EXPECT_EQ(window->gallery3D, nullptr);
    EXPECT_EQ(window->gallery3DIndex, -1);
    // It was the active gallery: the strip now shows the 2-D one.
    EXPECT_EQ(window->activeGallery, GALLERY_2D);
    EXPECT_EQ(window->ActiveGallery(), two->galleryWindow);
    EXPECT_TRUE(two->galleryWindow->IsVisible());
    window->Relayout(1);
    // Closing the inactive one leaves the active gallery alone.
    window->Show3DGallery(Index3("HOUSES"));
    ToggleDocGallery(window, GALLERY_3D);
    window->gallery3D->Close();
    EXPECT_EQ(window->activeGallery, GALLERY_2D);
}

TEST_F(GalleryStripTest, TheBaseWindowKeepsTheLibrariesForTheNextDocumentWindow) {
    O_DocWindow* base = NewBaseWindow();
    ShowLibraryInWindow(window, Index3("TREES"), Index2("PATHS"));
    ToggleDocGallery(window, GALLERY_3D);
    O_LibraryDocWindow* three = window->gallery3D;
    O_LibraryDocWindow* two = window->gallery2D;
    window->HandBackGalleries();
    EXPECT_EQ(window->gallery3D, nullptr);
    EXPECT_EQ(window->gallery2D, nullptr);
    EXPECT_EQ(window->activeGallery, GALLERY_3D);
    EXPECT_EQ(base->activeGallery, GALLERY_3D);
    EXPECT_EQ(base->gallery3D, three);
    EXPECT_EQ(base->gallery2D, two);
    EXPECT_EQ(base->gallery3DIndex, Index3("TREES"));
    EXPECT_EQ(three->Parent(), base);
    EXPECT_EQ(three->ownerWindow, base);

    O_DocWindow* next = NewDocWindow();
    EXPECT_EQ(next->TakeOverParkedGallery(1, 0), Index3("TREES"));
    EXPECT_EQ(next->gallery3D, three);
    EXPECT_EQ(base->gallery3D, nullptr);
    EXPECT_EQ(base->gallery3DIndex, -1);
    EXPECT_EQ(three->Parent(), next);
    EXPECT_EQ(three->ownerWindow, next);
    EXPECT_EQ(next->activeGallery, GALLERY_3D);
    // Shown with the taken-over index, nothing is loaded again.
    recorded.strips.clear();
    next->Show3DGallery(Index3("TREES"));
    EXPECT_TRUE(recorded.strips.empty());
    // A window that has its own library takes nothing over.
    EXPECT_EQ(next->TakeOverParkedGallery(1, 2), 2);
    EXPECT_EQ(next->TakeOverParkedGallery(0, 1), Index2("PATHS"));
    EXPECT_EQ(base->gallery2D, nullptr);
}

}  // namespace
