// What a pane of a document window gets of the queries and menus: points
// converted through the pane that is drawing, and a pop-up menu over it,
// owned by the front frame whose queue carries the choice.
#include <gtest/gtest.h>

#include "app/menus.h"
#include "app/queries.h"
#include "tests/app/framework_fixture.h"

namespace {

class PaneServices : public FrameworkTest {
protected:
    // A shown window of a new frame with one pane.
    TestPane* PaneInWindow() {
        frame = NewFrame();
        O_Window* w = NewWindow(frame, Rect{10, 20, 210, 170}, WF_CAPTION);
        TestPane* pane = NewPane();
        w->AddPane(pane);
        w->Show();
        driver::RunUntilIdle();
        return pane;
    }
    TestFrame* frame = nullptr;
};

TEST_F(PaneServices, ConversionsGoThroughTheDrawingPanesWindow) {
    TestPane* pane = PaneInWindow();
    POINT origin{0, 0};
    ClientToScreen(pane->Handle(), &origin);
    ASSERT_TRUE(origin.x != 0 || origin.y != 0);

    Point p{3, 4};
    ClientToScreenPoint(&p);
    EXPECT_EQ(p.x, 3) << "no pane draws: no window to go through";
    EXPECT_EQ(p.y, 4);

    pane->BeginDraw();
    ASSERT_EQ(DrawingPane, pane);
    ClientToScreenPoint(&p);
    EXPECT_EQ(p.x, origin.x + 3);
    EXPECT_EQ(p.y, origin.y + 4);
    ScreenToClientPoint(&p);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    pane->EndDraw();
}

TEST_F(PaneServices, APopUpsChoiceComesBackThroughTheFrontFrame) {
    TestPane* pane = PaneInWindow();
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
    EXPECT_FALSE(PeekMessage(&m, frame->FrameWindow(), WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
    DeletePopupMenu(menu);
    driver::RunUntilIdle();
}

}  // namespace
