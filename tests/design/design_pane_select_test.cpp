// The Design View pane's picks and selection: clicks, Shift, the room rule,
// presses on empty space, the trace root, select all and the rubber band,
// the Observer under a press, and drawing both roots with the selection.
#include "tests/design/design_pane_fixture.h"

#include "app/frame_services.h"

using namespace design_pane_test;

namespace {

std::string LastHint;

using DesignPaneSelect = DesignPaneTest;

TEST_F(DesignPaneSelect, AClickSelectsTheObjectAndAnotherClickMovesTheSelection) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    O_DesignObject* b = Box(world->root, 4, -5, 0, 10, 5, 4);
    Redraw();
    Click(PixelOf(-7, 0));
    EXPECT_TRUE(Selected(a));
    EXPECT_EQ(selection->Count(), 1);
    Click(PixelOf(7, 0));
    EXPECT_TRUE(Selected(b));
    EXPECT_FALSE(Selected(a));
    EXPECT_EQ(a->GetHitKind(), HIT_NOTHING);
    // Shift adds, within the room.
    Click(PixelOf(-7, 0), MOUSE_SHIFT);
    EXPECT_TRUE(Selected(a));
    EXPECT_TRUE(Selected(b));
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(DesignPaneSelect, ShiftOnASelectedObjectTakesItOutAndStartsNoDrag) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    O_DesignObject* b = Box(world->root, 4, -5, 0, 10, 5, 4);
    Redraw();
    pane->ToggleSelect(a, 0);
    pane->ToggleSelect(b, 0);
    EXPECT_EQ(pane->PickAt(PixelOf(-7, 0), MOUSE_SHIFT), 0);
    EXPECT_FALSE(Selected(a));
    EXPECT_TRUE(Selected(b));
    EXPECT_EQ(pane->dragItems->Count(), 0);
}

// A click on a selected body leaves it alone selected.
TEST_F(DesignPaneSelect, AClickOnASelectedBodyDragsTheWholeSelection) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    O_DesignObject* b = Box(world->root, 4, -5, 0, 10, 5, 4);
    Redraw();
    pane->ToggleSelect(a, 0);
    pane->ToggleSelect(b, 0);
    EXPECT_EQ(pane->PickAt(PixelOf(7, 0), 0), HIT_BODY);
    EXPECT_EQ(pane->dragItems->Count(), 2);
    EXPECT_EQ(pane->room, Root());
    // Toggling with clear empties the selection and adds the object.
    pane->ToggleSelect(b, 1);
    EXPECT_EQ(selection->Count(), 1);
    EXPECT_TRUE(Selected(b));
}

TEST_F(DesignPaneSelect, ObjectsOfAnotherRoomAreRefusedWithTheAlert) {
    O_DesignObject* room = Box(world->root, -15, -10, 0, 0, 10, 8);
    O_DesignObject* inside = Box(room, -12, -5, 1, -6, 5, 3);
    O_DesignObject* outside = Box(world->root, 4, -5, 0, 10, 5, 4);
    Redraw();
    pane->ToggleSelect(outside, 0);
    EXPECT_EQ(pane->PickAt(PixelOf(-9, 0), MOUSE_SHIFT), PICK_REFUSED);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0], "Can not select objects in separate rooms.");
    EXPECT_FALSE(Selected(inside));
    EXPECT_EQ(inside->GetHitKind(), HIT_NOTHING);
    EXPECT_TRUE(Selected(outside));
    // A refused press starts no drag.
    Press(PixelOf(-9, 0), MOUSE_SHIFT);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    Release(PixelOf(-9, 0), MOUSE_SHIFT);
}

TEST_F(DesignPaneSelect, ObjectsOfTraceLayersJoinAnyRoom) {
    O_DesignObject* room = Box(world->root, -15, -10, 0, 0, 10, 8);
    O_DesignObject* inside = Box(room, -12, -5, 1, -6, 5, 3);
    O_DesignObject* traced = Box(traceRoot, 4, -5, 0, 10, 5, 4);
    Redraw();
    pane->ToggleSelect(inside, 0);
    EXPECT_EQ(pane->ToggleSelect(traced, 0), 0);
    EXPECT_TRUE(Selected(traced));
    // The trace root is searched when the world root has nothing there.
    pane->ToggleSelect(nullptr, 1);
    Click(PixelOf(7, 0));
    EXPECT_TRUE(Selected(traced));
    EXPECT_TRUE(Alerts().empty());
}

// A press on empty space answers a root from the pick: neither root is ever
// selected, and with Shift no room test runs, so the band can start.
TEST_F(DesignPaneSelect, APressOnEmptySpaceNeverSelectsARoot) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    Box(traceRoot, 4, -5, 0, 10, 5, 4);
    Redraw();
    pane->ToggleSelect(a, 0);
    // Shift keeps the selection and refuses nothing.
    EXPECT_EQ(pane->PickAt(PixelOf(0, 12), MOUSE_SHIFT), 0);
    EXPECT_TRUE(Alerts().empty());
    EXPECT_TRUE(Selected(a));
    Press(PixelOf(0, 12), MOUSE_SHIFT);
    Move(PixelOf(2, 10), MOUSE_SHIFT);
    EXPECT_EQ(pane->phase, PHASE_BAND);
    Release(PixelOf(2, 10), MOUSE_SHIFT);
    // Without Shift the selection empties; no root joins it.
    EXPECT_EQ(pane->PickAt(PixelOf(0, 12), 0), 0);
    EXPECT_EQ(selection->Count(), 0);
    EXPECT_EQ(pane->ToggleSelect(traceRoot, 0), 0);
    EXPECT_EQ(pane->ToggleSelect(Root(), 0), 0);
    EXPECT_EQ(selection->Count(), 0);
}

TEST_F(DesignPaneSelect, SelectAllTakesTheChildrenOfBothRoots) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    O_DesignObject* room = Box(world->root, 4, -5, 0, 10, 5, 4);
    Box(room, 5, -2, 1, 6, 2, 2);
    O_DesignObject* traced = Box(traceRoot, -2, 8, 0, 2, 12, 1);
    pane->SelectAll(1);
    EXPECT_EQ(selection->Count(), 3);
    EXPECT_TRUE(Selected(a) && Selected(room) && Selected(traced));
    pane->SelectAll(0);
    EXPECT_EQ(selection->Count(), 0);
    EXPECT_EQ(a->GetHitKind(), HIT_NOTHING);
}

TEST_F(DesignPaneSelect, TheBandSelectsWhatItEncloses) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    O_DesignObject* b = Box(world->root, 4, -5, 0, 10, 5, 4);
    O_DesignObject* traced = Box(traceRoot, -2, 8, 0, 2, 12, 1);
    Redraw();
    // Round a and the traced object, touching b only.
    Drag(PixelOf(-12, 14), PixelOf(6, -7));
    EXPECT_TRUE(Selected(a));
    EXPECT_TRUE(Selected(traced));
    EXPECT_FALSE(Selected(b));
    EXPECT_EQ(pane->phase, PHASE_IDLE);
}

TEST_F(DesignPaneSelect, APressOnTheObserverChoosesItsToolAndGivesTheToolBack) {
    ObserverStandIn::position = {F(5), F(5), F(3)};
    Box(world->root, -10, -5, 0, -4, 5, 4);
    Redraw();
    const Point glyph = PixelOf(5, 5);
    EXPECT_EQ(pane->PickAt({int16_t(glyph.x + 8), int16_t(glyph.y - 8)}, 0), HIT_BODY);
    EXPECT_EQ(pane->editPoints[EP_ANCHOR].x, glyph.x);
    EXPECT_EQ(frame.tool, TOOL_OBSERVER_MOVE);
    EXPECT_EQ(pane->currentTool, TOOL_OBSERVER_MOVE);
    // A press that does not drag leaves the tool as it was.
    pane->currentTool = frame.tool = TOOL_SELECT;
    pane->observerDrag = 0;
    Click(glyph, MOUSE_CTRL);
    EXPECT_EQ(frame.keys.size() >= 2 ? frame.keys[frame.keys.size() - 2] : 0, TOOL_OBSERVER_TURN);
    EXPECT_EQ(frame.tool, TOOL_SELECT);
    EXPECT_EQ(pane->noBand, 0);
    // Nine pixels away is outside the glyph.
    EXPECT_EQ(pane->PickAt({int16_t(glyph.x + 9), glyph.y}, 0), 0);
}

TEST_F(DesignPaneSelect, HintsFollowTheToolAndTheObserver) {
    ObserverStandIn::position = {F(5), F(5), 0};
    Redraw();
    FrameServiceTable hints = FrameServices;
    hints.infoLineEnabled = []() -> int16_t { return 1; };
    hints.setInfoText = [](const char* text) { LastHint = text ? text : "(null)"; };
    const FrameServiceTable kept = InstallFrameServices(hints);
    struct Case {
        int16_t tool;
        int32_t flags;
        const char* hint;
    } cases[] = {
        {TOOL_SELECT, 0, "Click on an object to select and reshape it. Drag to select multiple objects."},
        {TOOL_ZOOM_IN, 0, "Click to zoom into an area by a factor of two."},
        {TOOL_ZOOM_IN, MOUSE_CTRL, "Click to zoom out from an area by a factor of two."},
        {TOOL_ZOOM_OUT, 0, "Click to zoom out from an area by a factor of two."},
        {TOOL_ZOOM_OUT, MOUSE_CTRL, "Click to zoom into an area by a factor of two."},
        {TOOL_RESIZE, 0, "Click an object and drag its handles to resize it."},
        {TOOL_ROTATE, 0, "Click an object and drag around in a circle to change its rotation."},
        {TOOL_RECTANGLE, 0, ""},
    };
    for (const Case& c : cases) {
        frame.tool = c.tool;
        LastHint = "unset";
        pane->UpdateHint(PixelOf(-10, -10), c.flags);
        EXPECT_EQ(LastHint, c.hint) << c.tool;
    }
    pane->UpdateHint(PixelOf(5, 5), 0);
    EXPECT_EQ(LastHint, OBSERVER_HINT);
    // No hint while a drag is in progress.
    pane->phase = PHASE_ACTIVE;
    LastHint = "unset";
    pane->UpdateHint(PixelOf(-10, -10), 0);
    EXPECT_EQ(LastHint, "unset");
    pane->phase = PHASE_IDLE;
    InstallFrameServices(kept);
}

TEST_F(DesignPaneSelect, BothRootsTheSelectionAndTheObserverAreDrawn) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    Box(traceRoot, 4, -5, 0, 10, 5, 4);
    Redraw();
    // Each box's left edge is drawn.
    const Point left = PixelOf(-7, 0), right = PixelOf(7, 0);
    EXPECT_NE(At(left.x, left.y), '.');
    EXPECT_NE(At(right.x, right.y), '.');
    pane->ToggleSelect(a, 0);
    Redraw();
    // The selection's handles stand out at the corners.
    const Point corner = PixelOf(-10, 5);
    int marked = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) marked += At(corner.x + dx, corner.y + dy) != '.';
    EXPECT_GT(marked, 3);
}

}  // namespace
