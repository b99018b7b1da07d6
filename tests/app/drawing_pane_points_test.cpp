// Points converted through the pane that is drawing: its window's client
// origin on the screen, or no conversion while no pane draws.
#include <gtest/gtest.h>

#include "app/queries.h"
#include "tests/app/framework_fixture.h"

namespace {

class PanePoints : public FrameworkTest {};

TEST_F(PanePoints, ConversionsGoThroughTheDrawingPanesWindow) {
    TestFrame* f = NewFrame();
    O_Window* w = NewWindow(f, Rect{10, 20, 210, 170}, WF_CAPTION);
    TestPane* pane = NewPane();
    w->AddPane(pane);
    w->Show();
    driver::RunUntilIdle();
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

}  // namespace
