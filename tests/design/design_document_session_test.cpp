// The design document's windows in a real document window: a new document
// opens its default layout, and a document saved with its Design View moved
// and zoomed opens again with the view where it was, at that zoom.
#include <gtest/gtest.h>

#include "design/design_frame.h"
#include "design/view_makers.h"
#include "document/document_transfer.h"
#include "tests/design/doc_window_fixture.h"

namespace {

using namespace doc_window_fixture;

// Runs one document through its whole life in a real document window: created untitled, its Design
// View moved and zoomed, saved, closed and opened again from the file. The view's position and
// zoom can reach the second window only through that file, since every document is closed in
// between. The real frame maker is installed for the test and the earlier one put back afterwards.
class DesignDocumentSessionTest : public DocWindowTest {
protected:
    void SetUp() override {
        DocWindowTest::SetUp();
        // Installing null is a way to get the current maker back as the return value. The real one
        // goes in on the next line, so the order matters.
        oldMaker = InstallCommanderMaker(MAKER_DESIGN_VIEW, nullptr);
        InstallDesignFrameMaker();
    }
    void TearDown() override {
        DocWindowTest::TearDown();
        InstallCommanderMaker(MAKER_DESIGN_VIEW, oldMaker);
    }
    // Gives null when the model is not a design document or has no Design View open, but the
    // window passed in must not be null.
    static O_DesignFrame* DesignView(O_DesignDocWindow* w) {
        auto* model = dynamic_cast<O_DesignDocument*>(w->model);
        return model ? dynamic_cast<O_DesignFrame*>(model->FindWindowOfKind(COMMANDER_KIND_DESIGN_VIEW)) : nullptr;
    }
    // A null window gives an all-zero rectangle instead of a crash, so callers check the window
    // first where that matters.
    static Rect ClientOnScreen(O_Window* w) {
        Rect r = {0, 0, 0, 0};
        if (w) w->GetScreenClientRect(&r);
        return r;
    }
    CommanderMaker oldMaker = nullptr;
};

TEST_F(DesignDocumentSessionTest, ADocumentOpensItsWindowsWhereTheyWereSaved) {
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    O_DesignFrame* top = DesignView(w);
    ASSERT_NE(top, nullptr) << "the default layout's top view";
    ASSERT_NE(top->View(), nullptr);
    EXPECT_EQ(top->View()->ViewCode(), VIEW_TOP);
    EXPECT_DOUBLE_EQ(top->Zoom(), 0.5);
    EXPECT_EQ(w->GetDesignWindow(), top->WindowFor(COMMANDER_KIND_DESIGN_VIEW));
    driver::RunUntilIdle();

    const Rect moved = {130, 140, 430, 400};
    w->GetDesignWindow()->MoveTo(moved);
    top->SetZoom(2.0, 0);
    driver::RunUntilIdle();
    // The rectangle the window really took is the reference for the reopened one.
    const Rect before = ClientOnScreen(w->GetDesignWindow());
    EXPECT_EQ(before.left, moved.left);
    EXPECT_EQ(before.bottom, moved.bottom);
    // The untitled document needs a file name, so the answer has to be queued before Save asks for
    // it.
    script.choices.push_back(dir + "PLACED.TLV");
    ASSERT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    CloseAll();
    EXPECT_EQ(DocumentCount(), 0);

    OpenDocumentPath((dir + "PLACED.TLV").c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* again = Front();
    ASSERT_NE(again, nullptr);
    driver::RunUntilIdle();
    O_DesignFrame* view = DesignView(again);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->View()->ViewCode(), VIEW_TOP);
    // The default layout would give 0.5, so 2.0 shows that the saved zoom was used.
    EXPECT_DOUBLE_EQ(view->Zoom(), 2.0);
    ASSERT_NE(again->GetDesignWindow(), nullptr);
    const Rect after = ClientOnScreen(again->GetDesignWindow());
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(script.alerts.empty());
}

}  // namespace
