// The Design View pane's view: the first layout on the home point, the
// content bounds, scrolling to an object, drawing a new object and the
// export kinds, opening editors, and the skew and connect tools.
#include "tests/design/design_pane_fixture.h"

#include "core/placement.h"

using namespace design_pane_test;

namespace {

using Types = std::vector<int16_t>;
using DesignPaneView = DesignPaneTest;

TEST_F(DesignPaneView, TheFirstLayoutBringsTheHomePointToTheMiddle) {
    frame.home = {F(6), F(-3), F(50)};
    Rect r{0, 0, 80, 60};
    pane->Layout(&r, nullptr, 0, 0);
    const Point at = pane->WorldToPixel(F(6), F(-3), 1);
    EXPECT_EQ(at.x, 40);
    EXPECT_EQ(at.y, 30);
    EXPECT_EQ(pane->zoomCentre.x, F(6));
    EXPECT_EQ(pane->editPoints[EDIT_POINT_ZOOM_CENTRE].x, 40);
    // Later layouts leave the view where it is.
    frame.home = {0, 0, 0};
    pane->Layout(&r, nullptr, 0, 0);
    EXPECT_EQ(pane->WorldToPixel(F(6), F(-3), 1).x, 40);
}

TEST_F(DesignPaneView, ScrollingToAnObjectCentresItsBox) {
    O_DesignObject* a = Box(world->root, 10, 20, 0, 14, 30, 4);
    pane->ScrollToObject(a);
    const Point at = pane->WorldToPixel(F(12), F(25), 1);
    EXPECT_EQ(at.x, pane->centre.x);
    EXPECT_EQ(at.y, pane->centre.y);
}

TEST_F(DesignPaneView, ViewChangesReprojectAndTellTheFrame) {
    Box(world->root, -10, -5, 0, -4, 5, 4);
    frame.notices.clear();
    pane->view->SetViewCode(VIEW_FRONT);
    pane->ViewChanged();
    EXPECT_EQ(frame.notices, (std::vector<Notice>{{7, 1024}}));
    Redraw();
    // The box stands from z 0 to 4 over x -10 to -4.
    const Point inside = PixelOf(-7, 0, 2);
    EXPECT_NE(At(inside.x, inside.y), '.');
    const Point above = PixelOf(-7, 0, 8);
    EXPECT_EQ(At(above.x, above.y), '.');
}

TEST_F(DesignPaneView, ANewObjectIsDrawnAndItsSelectionShown) {
    Redraw();
    O_DesignObject* late = design_fixture::AddBox(world->root, 2, 2, 0, 8, 8, 4);
    const Point inside = PixelOf(5, 5);
    EXPECT_EQ(At(inside.x, inside.y), '.');
    pane->DrawNewObject(late);
    EXPECT_NE(At(inside.x, inside.y), '.');
}

TEST_F(DesignPaneView, TheExportKindsDrawBothRootsOrTheWorldAlone) {
    Box(world->root, -10, -5, 0, -4, 5, 4);
    Box(traceRoot, 4, -5, 0, 10, 5, 4);
    Redraw();
    const Point world = PixelOf(-7, 0), traced = PixelOf(7, 0);
    PatBlt(dc, 0, 0, W, H, WHITENESS);
    pane->DrawContent(11);
    EXPECT_NE(At(world.x, world.y), '.');
    EXPECT_EQ(At(traced.x, traced.y), '.');
    PatBlt(dc, 0, 0, W, H, WHITENESS);
    pane->DrawContent(10);
    EXPECT_NE(At(world.x, world.y), '.');
    EXPECT_NE(At(traced.x, traced.y), '.');
}

TEST_F(DesignPaneView, TheContentBoundsAreTheWorldBoundsInTheView) {
    struct WorldFrame : TestDesignFrame {
        void WorldBounds(Vec3* low, Vec3* high) override {
            *low = {F(-10), F(-20), F(0)};
            *high = {F(30), F(40), F(5)};
        }
    } bounded;
    bounded.pane = pane;
    bounded.record = frame.record;
    pane->AttachFrame(&bounded);
    // Top View: h is x, v is y; the pane's rectangle has v down.
    Rect r{};
    pane->GetContentBounds(&r);
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.top, -40);
    EXPECT_EQ(r.bottom, 20);
    // Bottom View: h is -x.
    pane->view->SetViewCode(VIEW_BOTTOM);
    pane->GetContentBounds(&r);
    EXPECT_EQ(r.left, -30);
    EXPECT_EQ(r.right, 10);
    // Front View: v is z.
    pane->view->SetViewCode(VIEW_FRONT);
    pane->GetContentBounds(&r);
    EXPECT_EQ(r.top, -5);
    EXPECT_EQ(r.bottom, 0);
    pane->AttachFrame(&frame);
}

TEST_F(DesignPaneView, EditorToolsOpenTheEditorOfASelectedObjectsSurface) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    Redraw();
    for (auto [tool, kind] : {std::pair{TOOL_EDIT_SURFACE, 65}, {TOOL_LIGHTING, 68}, {TOOL_VUVAZU, 66}}) {
        frame.editors.clear();
        frame.tool = tool;
        pane->ToggleSelect(nullptr, 1);
        // The first click selects; the second, on a selected object, opens.
        Click(PixelOf(-7, 0));
        EXPECT_TRUE(frame.editors.empty()) << tool;
        EXPECT_TRUE(Selected(a));
        Click(PixelOf(-7, 0));
        EXPECT_EQ(frame.editors, std::vector<int16_t>{int16_t(kind)}) << tool;
    }
    // A group opens nothing.
    O_DesignObject* group = design_fixture::AddGroup(world->root);
    Box(group, 4, -5, 0, 10, 5, 4)->EnsureOutlines(pane->view);
    Redraw();
    frame.editors.clear();
    frame.tool = TOOL_EDIT_SURFACE;
    pane->ToggleSelect(group, 1);
    Click(PixelOf(7, 0));
    EXPECT_TRUE(frame.editors.empty());
}

TEST_F(DesignPaneView, SkewingAnEdgeSeenFromTheSideMovesAnApex) {
    O_DesignObject* b = Box(world->root, 4, -5, 0, 10, 5, 4);
    pane->view->SetViewCode(VIEW_FRONT);
    pane->ViewChanged();
    Redraw();
    pane->ToggleSelect(b, 0);
    frame.tool = TOOL_SKEW;
    // The top edge, seen from the front, dragged 2 to the right.
    Drag(PixelOf(7, 0, 4), PixelOf(9, 0, 4));
    const Types types = BoundTypes();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_TRUE(types[0] == UNDO_RANGE_FIRST || types[0] == UNDO_RANGE_SECOND);
    EXPECT_EQ(frame.objectNotices.size(), 1u);
    EXPECT_EQ(b->worldBox[3], 12);
}

TEST_F(DesignPaneView, ConnectingLinksTheDraggedSurfaceToTheTarget) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    O_DesignObject* b = Box(world->root, 4, -5, 0, 10, 5, 4);
    Redraw();
    pane->ToggleSelect(a, 0);
    frame.tool = TOOL_CONNECT;
    // a's right side onto b's left side.
    Drag(PixelOf(-4, 0), PixelOf(4, 0));
    const Types types = BoundTypes();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), UNDO_MOVE);
    EXPECT_EQ(types.back(), UNDO_CONNECT);
    auto* link = Bound<O_SurfaceLinkUndo>(UNDO_CONNECT);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->other, b);
    EXPECT_EQ(a->worldBox[3], 4);
}

}  // namespace
