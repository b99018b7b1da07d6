// A pop-up menu over a pane of a document window: owned by the front frame,
// whose queue carries the choice, and answered by position.
#include <gtest/gtest.h>

#include "app/menus.h"
#include "tests/app/framework_fixture.h"

namespace {

class PopUpInFrame : public FrameworkTest {};

TEST_F(PopUpInFrame, TheChoiceComesBackThroughTheFrontFrame) {
    TestFrame* f = NewFrame();
    O_Window* w = NewWindow(f, Rect{10, 20, 210, 170}, WF_CAPTION);
    TestPane* pane = NewPane();
    w->AddPane(pane);
    w->Show();
    driver::RunUntilIdle();
    O_Menu* menu = new O_Menu;
    menu->Init("Layer", pane);
    menu->AppendItem("Show");
    menu->AppendItem("Hide");
    menu->AppendItem("Lock");
    driver::Key(VK_DOWN);
    driver::Key(VK_DOWN);
    driver::Key(VK_DOWN);
    driver::Key(VK_RETURN);
    EXPECT_EQ(menu->TrackPopup(pane, Point{5, 6}), 3);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, f->FrameWindow(), WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
    DeletePopupMenu(menu);
    driver::RunUntilIdle();
}

}  // namespace
