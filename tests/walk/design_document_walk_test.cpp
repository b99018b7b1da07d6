// The design document with the walk layer's own Walk View and Walk menu: the
// Walk View opens in the document's walk window, which the frame keeps,
// goes full screen and back with the palettes following, is stored as a
// walk placement, and closes with the other windows.
#include <gtest/gtest.h>

#include "document/window_prefs.h"
#include "tests/design/design_windows_fixture.h"
#include "tests/walk/walk_window_fixture.h"

namespace {

using design_windows::DesignWindowsTest;
using design_windows::SameRect;

class DesignDocumentWalkTest : public DesignWindowsTest {
protected:
    void SetUp() override {
        DesignWindowsTest::SetUp();
        services = new walk_window_fixture::WalkServicesInstalled;
        // A document made with the walk layer installed: it has its Walk menu.
        frame->document = nullptr;
        doc->Destroy();
        doc = new O_DesignDocument;
        doc->Init(frame);
        doc->SetOwnerWindow(frame);
        frame->document = doc;
    }
    void TearDown() override {
        frame->document = nullptr;
        doc->Destroy();
        doc = nullptr;
        delete services;
        DesignWindowsTest::TearDown();
    }
    walk_window_fixture::WalkServicesInstalled* services = nullptr;
};

TEST_F(DesignDocumentWalkTest, TheWalkViewLivesInTheFramesWalkWindow) {
    EXPECT_NE(doc->walkMenu, nullptr);
    const Rect r = {60, 80, 400, 330};
    doc->OpenWindow(WindowRequest{r, 0, FIXED_ONE, nullptr}, COMMANDER_KIND_WALK_VIEW);
    driver::RunUntilIdle();
    auto* walk = dynamic_cast<O_WalkWindow*>(doc->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW));
    ASSERT_NE(walk, nullptr);
    O_Window* w = frame->walkWindow;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(walk->WindowFor(COMMANDER_KIND_WALK_VIEW), w);
    EXPECT_GT(w->PaneCount(), 0);
    EXPECT_TRUE(SameRect(ClientOnScreen(w), r));

    O_Window* tools = OpenPaletteWindow(doc, KIND_TOOL_PALETTE);
    tools->Show();
    doc->SwitchWindowKind(walk, 1);
    EXPECT_EQ(tools->IsVisible(), 0);
    EXPECT_EQ(frame->walkWindow, nullptr);
    doc->SwitchWindowKind(walk, 0);
    driver::RunUntilIdle();
    EXPECT_EQ(tools->IsVisible(), 1);
    ASSERT_NE(frame->walkWindow, nullptr);
    EXPECT_EQ(walk->WindowFor(COMMANDER_KIND_WALK_VIEW), frame->walkWindow);
    EXPECT_TRUE(SameRect(ClientOnScreen(frame->walkWindow), r)) << "back where it was";

    doc->StoreWindowPlacement(doc->GetPreferences());
    auto* group = GetPrefGroupAs<O_WindowPrefs>(doc->GetPreferences(), PREF_WINDOWS);
    const WindowPlacement* stored = nullptr;
    for (int32_t i = 0; i < group->Count(); ++i)
        if (group->At(i)->kind == PLACE_WALK) stored = group->At(i);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(SameRect(stored->rect, r));

    doc->RestoreWindowPlacement(PLACEMENT_CLOSE_ALL);
    EXPECT_EQ(doc->WindowCount(), 0);
    EXPECT_EQ(frame->walkWindow, nullptr);
    doc->RestoreWindowPlacement(PLACEMENT_REOPEN);
    driver::RunUntilIdle();
    ASSERT_NE(frame->walkWindow, nullptr);
    EXPECT_TRUE(SameRect(ClientOnScreen(frame->walkWindow), r));
}

}  // namespace
