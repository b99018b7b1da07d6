// The design document with the program's own Design View frames: each takes
// the view code and the index the document gives it, the frame window's
// panes come and go with it, and its view and zoom are what the placements
// store.
#include <gtest/gtest.h>

#include "design/design_frame.h"
#include "document/preferences.h"
#include "document/window_prefs.h"
#include "tests/design/design_windows_fixture.h"

namespace design_windows {
namespace {

class DesignFramesTest : public DesignWindowsTest {
protected:
    void SetUp() override {
        DesignWindowsTest::SetUp();
        InstallDesignFrameMaker();
        testCalls = InstallViewControllerCalls(oldCalls);  // the frames answer for themselves
    }
    void TearDown() override {
        InstallViewControllerCalls(testCalls);
        DesignWindowsTest::TearDown();
    }
    O_DesignFrame* OpenFrame(int16_t viewCode, const Rect& r, Fixed zoom) {
        doc->OpenWindow(WindowRequest{r, 0, zoom, doc->Root()}, viewCode);
        return dynamic_cast<O_DesignFrame*>(doc->GetActiveWindow());
    }
    ViewControllerCalls testCalls{};
};

TEST_F(DesignFramesTest, DesignViewFramesTakeTheirViewAndIndexFromTheDocument) {
    O_DesignFrame* front = OpenFrame(VIEW_FRONT, {100, 120, 420, 380}, 2 * FIXED_ONE);
    ASSERT_NE(front, nullptr);
    O_DesignFrame* left = OpenFrame(VIEW_LEFT, {120, 130, 440, 390}, FIXED_ONE);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(front->ViewIndex(), 0);
    EXPECT_EQ(left->ViewIndex(), 1) << "one index each, none taken twice";
    ASSERT_NE(front->View(), nullptr);
    EXPECT_EQ(front->View()->ViewCode(), VIEW_FRONT);
    EXPECT_EQ(left->View()->ViewCode(), VIEW_LEFT);
    EXPECT_DOUBLE_EQ(front->Zoom(), 2.0);
    EXPECT_EQ(front->Binding()->slots[5], 0u);
    O_Window* w = frame->designWindow;
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w->PaneCount(), 0);

    doc->StoreWindowPlacement(doc->GetPreferences());
    auto* group = GetPrefGroupAs<O_WindowPrefs>(doc->GetPreferences(), PREF_WINDOWS);
    bool frontStored = false;
    for (int32_t i = 0; i < group->Count(); ++i)
        if (group->At(i)->kind == PLACE_FRONT) frontStored = group->At(i)->scale == 2 * FIXED_ONE;
    EXPECT_TRUE(frontStored);

    doc->RestoreWindowPlacement(PLACEMENT_CLOSE_ALL);
    EXPECT_EQ(doc->WindowCount(), 0);
    O_DesignFrame* again = OpenFrame(VIEW_TOP, {100, 120, 420, 380}, FIXED_ONE);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ViewIndex(), 0) << "the freed indexes are taken again";
}

}  // namespace
}  // namespace design_windows
