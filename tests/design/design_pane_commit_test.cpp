// Each Design View tool's commit as the undo group it records: the records
// and their order, the targets in selection order, the per-object notices
// and the final notice; undo of the moves; the Observer's move and turn.
#include "tests/design/design_pane_fixture.h"

#include <cmath>

#include "core/placement.h"

using namespace design_pane_test;

namespace {

using Types = std::vector<int16_t>;

// Performs one gesture per tool on two boxes at fixed places and reads the undo group the release
// leaves behind. The group holds one list per target, and each list holds that target's records in
// the order they were made; BoundTypes, Targets and Bound read this structure. Gestures are given
// in world units and turned into pixels by PixelOf, so the numbers in the tests depend on the
// boxes made in SetUp. Boxes added later are followed by Redraw before the mouse is used. Gestures
// that must record nothing are checked by finding the earlier group, or its mode, unchanged.
class DesignPaneCommit : public DesignPaneTest {
protected:
    void SetUp() override {
        DesignPaneTest::SetUp();
        a = Box(world->root, -10, -5, 0, -4, 5, 4);
        b = Box(world->root, 4, -5, 0, 10, 5, 4);
        Redraw();
    }
    // With no notice yet this gives {0, 0}, so a comparison fails cleanly instead of calling
    // back() on an empty vector.
    Notice LastNotice() const { return frame.notices.empty() ? Notice{0, 0} : frame.notices.back(); }
    O_DesignObject* a = nullptr;
    O_DesignObject* b = nullptr;
};

TEST_F(DesignPaneCommit, MovingAnObjectIntoAContainerRecordsNewParentThenMove) {
    O_DesignObject* room = Box(world->root, -8, 6, 0, 8, 14, 6);
    O_DesignObject* small = Box(world->root, -14, -2, 1, -10, 2, 3);
    Redraw();
    // Taken before the drag, since both the move and its undo are measured against it.
    const Vec3 before = small->worldPlacement->GetPosition();
    // The click selects the box; the drag that follows then moves the selection.
    Click(PixelOf(-12, 0));
    // Into the middle of the room: 12 units right, 10 up.
    Drag(PixelOf(-12, 0), PixelOf(0, 10));
    // The drop puts the small box's middle at (0, 10), inside the room's x -8 to 8 and y 6 to 14,
    // so a change of parent is recorded ahead of the move.
    EXPECT_EQ(BoundTypes(), (Types{UNDO_PARENT, UNDO_MOVE}));
    EXPECT_EQ(small->FirstSolidAncestor(), room);
    // World placements are compared because the local one is relative to the parent, which has
    // just changed.
    EXPECT_EQ(small->worldPlacement->GetPosition().x, before.x + F(12));
    EXPECT_EQ(small->worldPlacement->GetPosition().y, before.y + F(10));
    EXPECT_TRUE(Selected(small));
    EXPECT_TRUE(frame.objectNotices.empty());  // a whole-object move tells nobody
    EXPECT_EQ(LastNotice(), (Notice{6, 1002}));
    Undo();
    EXPECT_EQ(small->FirstSolidAncestor(), Root());
    EXPECT_EQ(small->worldPlacement->GetPosition().x, before.x);
}

TEST_F(DesignPaneCommit, AMoveWithinTheRoomIsOneMoveOfTheWholeSelectionInOrder) {
    // b is selected before a, though a was made first, so the targets show whether the selection
    // order is kept.
    pane->ToggleSelect(b, 0);
    pane->ToggleSelect(a, 0);
    Drag(PixelOf(7, 0), PixelOf(7, -3));
    EXPECT_EQ(Targets(), 2);
    EXPECT_EQ(BoundTypes(0), (Types{UNDO_MOVE}));
    O_UndoGroup* g = CurrentUndoGroup();
    // At gives the address of a slot and the slots hold pointers, hence two dereferences: one for
    // the target's list and one for its record.
    EXPECT_EQ((*(*g->At<O_Array*>(0))->At<O_UndoRecord*>(0))->Target(), b);
    EXPECT_EQ((*(*g->At<O_Array*>(1))->At<O_UndoRecord*>(0))->Target(), a);
    EXPECT_EQ(Position(a).y, F(-3));
    EXPECT_EQ(Position(b).y, F(-3));
}

TEST_F(DesignPaneCommit, AnObjectOfATraceLayerKeepsItsContainer) {
    O_DesignObject* traced = Box(traceRoot, -8, 8, 0, -6, 10, 2);
    Box(world->root, -14, -14, 0, 14, -8, 6);
    Redraw();
    Click(PixelOf(-7, 9));
    ASSERT_TRUE(Selected(traced));
    // The drop point (0, -11) lies inside the wide box, where an object of the world tree would
    // change its parent; here only the move may be recorded.
    Drag(PixelOf(-7, 9), PixelOf(0, -11));
    EXPECT_EQ(BoundTypes(), (Types{UNDO_MOVE}));
    EXPECT_EQ(traced->parent, traceRoot);
}

TEST_F(DesignPaneCommit, HidingByBandTakesTheObjectsOutOfTheSelection) {
    pane->ToggleSelect(a, 0);
    frame.tool = TOOL_HIDE_BAND;
    // The band runs over both boxes while only a is selected, so two targets show that the band
    // chooses the objects and not the selection.
    Drag(PixelOf(-14, 12), PixelOf(14, -12));
    EXPECT_EQ(Targets(), 2);
    EXPECT_EQ(BoundTypes(), (Types{UNDO_HIDE}));
    EXPECT_TRUE(a->LockHideState() & DESIGN_HIDDEN);
    EXPECT_TRUE(b->LockHideState() & DESIGN_HIDDEN);
    EXPECT_EQ(selection->Count(), 0);
    EXPECT_EQ(LastNotice(), (Notice{5, 1002}));
    Undo();
    EXPECT_FALSE(a->LockHideState() & DESIGN_HIDDEN);
}

// The band empties the selection whatever the keys; a press on an object
// with Ctrl hides it from rendering and keeps it selected.
TEST_F(DesignPaneCommit, HidingWithCtrlStopsRenderingAndKeepsTheSelection) {
    frame.tool = TOOL_HIDE_BAND;
    // In pixels this runs from (26, 30) to (28, 28): a press on a that hardly moves, so it acts on
    // the object and draws no band.
    Drag(PixelOf(-7, 0), PixelOf(-6, 1), MOUSE_CTRL);
    EXPECT_EQ(BoundTypes(), (Types{UNDO_NO_RENDER}));
    EXPECT_EQ(Targets(), 1);
    EXPECT_TRUE(Selected(a));
    EXPECT_EQ(LastNotice(), (Notice{6, 1002}));
    pane->ToggleSelect(b, 0);
    // The band ends at x 0 and catches a but not b, which starts at x 4. The selected b still
    // leaves the selection.
    Drag(PixelOf(-14, 12), PixelOf(0, -12), MOUSE_CTRL);
    EXPECT_EQ(BoundTypes(), (Types{UNDO_NO_RENDER}));
    EXPECT_EQ(selection->Count(), 0);
}

TEST_F(DesignPaneCommit, LockingByBandAndTogglingLocksWithCtrl) {
    frame.tool = TOOL_LOCK_BAND;
    Drag(PixelOf(-14, 12), PixelOf(0, -12));
    EXPECT_EQ(BoundTypes(), (Types{UNDO_LOCK}));
    EXPECT_TRUE(a->LockHideState() & DESIGN_LOCKED);
    EXPECT_EQ(LastNotice(), (Notice{5, 1002}));
    // With Ctrl the band catches locked objects and toggles them.
    Drag(PixelOf(-14, 12), PixelOf(14, -12), MOUSE_CTRL);
    // The band covers both boxes, but only a was locked, so with Ctrl it is the one target.
    EXPECT_EQ(Targets(), 1);
    EXPECT_EQ(BoundTypes(), (Types{UNDO_TOGGLE_LOCKED}));
    EXPECT_FALSE(a->LockHideState() & DESIGN_LOCKED);
    EXPECT_EQ(LastNotice(), (Notice{6, 1002}));
}

TEST_F(DesignPaneCommit, RotatingRecordsTheViewsTripleForTheAngle) {
    pane->ToggleSelect(a, 0);
    frame.tool = TOOL_ROTATE;
    // From the press, a drag straight up the pane is a quarter turn.
    const Point from = PixelOf(0, -10);
    // The press is pixel (40, 50), and the pointer goes up to y 38 and then y 20 with x unchanged.
    Press(from);
    Move({from.x, int16_t(from.y - 12)});
    Move({from.x, int16_t(from.y - 30)});
    Release({from.x, int16_t(from.y - 30)});
    EXPECT_EQ(BoundTypes(), (Types{UNDO_ROTATE}));
    auto* r = Bound<O_ObjectRotateUndo>(UNDO_ROTATE);
    ASSERT_NE(r, nullptr);
    // In the Top View the turn is about z, so the whole angle sits in that part of the triple.
    EXPECT_EQ(r->secondAngles.x, 0);
    EXPECT_EQ(r->secondAngles.z, DegreesToRadians(90 * FIXED_ONE));
    // oldVector holds the world x and y of the press, (0, -10).
    EXPECT_EQ(r->oldVector.x, 0);
    EXPECT_EQ(r->oldVector.y, F(-10));
    EXPECT_EQ(LastNotice(), (Notice{6, 1002}));
}

TEST_F(DesignPaneCommit, ResizingScalesPerAxisFromThePivot) {
    pane->ToggleSelect(b, 0);
    frame.tool = TOOL_RESIZE;
    // The pivot is the centre of b (7, 0); the press 2 right of it, the
    // release 4 right: x doubles, y and the depth stay.
    Drag(PixelOf(9, 0), PixelOf(11, 0));
    ASSERT_EQ(BoundTypes(), (Types{UNDO_SCALE}));
    auto* r = Bound<O_ObjectScaleUndo>(UNDO_SCALE);
    EXPECT_EQ(r->factors.x, FIXED_ONE / 2);  // the applied record holds the inverse
    EXPECT_EQ(r->factors.y, FIXED_ONE);
    EXPECT_EQ(r->factors.z, FIXED_ONE);
    EXPECT_EQ(r->centre.x, F(7));
    // b reaches 3 units either side of its centre x 7. Doubled, that is 6, so the box runs from 1
    // to 13.
    EXPECT_EQ(b->worldBox[0], 1);
    EXPECT_EQ(b->worldBox[3], 13);
    ASSERT_EQ(frame.objectNotices.size(), 1u);
    EXPECT_EQ(frame.objectNotices[0].second, 1012);
    // With Shift every factor is the largest one.
    Undo();
    // The press is (2, 1) from the pivot and the release (4, 2), so x and y both double. With
    // Shift the depth doubles as well, and that is why the depth of the centre matters here.
    Drag(PixelOf(9, 1), PixelOf(11, 2), MOUSE_SHIFT);
    // The record is looked up again because the second drag made a new group; the earlier pointer
    // belongs to the old one.
    r = Bound<O_ObjectScaleUndo>(UNDO_SCALE);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->factors.x, r->factors.y);
    EXPECT_EQ(r->factors.y, r->factors.z);
    EXPECT_EQ(r->centre.z, F(2));  // the depth of b's centre
}

TEST_F(DesignPaneCommit, DraggingAVertexMovesThatPointAndCtrlFreesTheRectangle) {
    pane->ToggleSelect(b, 0);
    b->SetOutlineMode(OUTLINE_FREE);
    // The press is on b's top right corner. Moving it by (2, 2) takes the largest x from 10 to 12
    // and the largest y from 5 to 7.
    Drag(PixelOf(10, 5), PixelOf(12, 7));
    EXPECT_EQ(BoundTypes(), (Types{UNDO_DRAG_POINT}));
    EXPECT_EQ(b->worldBox[3], 12);
    EXPECT_EQ(b->worldBox[4], 7);
    ASSERT_EQ(frame.objectNotices.size(), 1u);
    EXPECT_EQ(frame.objectNotices[0], std::make_pair(b, int16_t(1012)));
    Undo();
    EXPECT_EQ(b->worldBox[3], 10);
    b->SetOutlineMode(OUTLINE_RECTANGLE);
    Drag(PixelOf(10, 5), PixelOf(12, 7), MOUSE_CTRL);
    // The outline has to be free before a single corner can move, so the mode change is recorded
    // first.
    EXPECT_EQ(BoundTypes(), (Types{UNDO_OUTLINE_MODE, UNDO_DRAG_POINT}));
    EXPECT_EQ(b->GetOutlineMode(), OUTLINE_FREE);
}

TEST_F(DesignPaneCommit, TheOutlinePointToolDeletesAVertexAndInsertsOnAnEdge) {
    pane->ToggleSelect(b, 0);
    b->SetOutlineMode(OUTLINE_RECTANGLE);
    frame.tool = TOOL_OUTLINE_POINTS;
    const int32_t points = b->OutlineCount();
    // A rectangle's outline is freed first.
    Drag(PixelOf(10, 0), PixelOf(10, 0));
    EXPECT_EQ(BoundTypes(), (Types{UNDO_OUTLINE_MODE, UNDO_ADD_POINT}));
    EXPECT_EQ(b->OutlineCount(), points + 1);
    // This press is on a corner, so the point is deleted. The outline is already free, and no
    // second mode record appears.
    Drag(PixelOf(10, 5), PixelOf(10, 5));
    EXPECT_EQ(BoundTypes(), (Types{UNDO_DELETE_POINT}));
    EXPECT_EQ(b->OutlineCount(), points);
}

// A drag that records nothing keeps the last edit's undo.
TEST_F(DesignPaneCommit, ADragBackToItsStartKeepsTheLastUndo) {
    pane->ToggleSelect(a, 0);
    Drag(PixelOf(-7, 0), PixelOf(-7, -3));
    // The group's address is kept, since a new group with the same record types would otherwise
    // look the same.
    O_UndoGroup* moved = CurrentUndoGroup();
    ASSERT_EQ(BoundTypes(), (Types{UNDO_MOVE}));
    frame.tool = TOOL_ROTATE;
    const Point from = PixelOf(-7, -3);
    Press(from);
    Move({int16_t(from.x + 30), from.y});
    // Releasing at the press makes the final angle zero, although the pointer was 30 pixels away
    // in between.
    Release(from);
    EXPECT_EQ(CurrentUndoGroup(), moved);
    EXPECT_EQ(BoundTypes(), (Types{UNDO_MOVE}));
    EXPECT_TRUE(Selected(a));
}

TEST_F(DesignPaneCommit, ConnectingOntoNothingCommitsNothing) {
    frame.tool = TOOL_CONNECT;
    // Leaves a group with a known mode, so a commit that starts its own group would show as a
    // different mode below.
    BeginUndoGroup(UNDO_MODE_NONE);
    Drag(PixelOf(-4, 0), PixelOf(0, 12));
    EXPECT_EQ(CurrentUndoGroup()->GetMode(), UNDO_MODE_NONE);
}

TEST_F(DesignPaneCommit, ThePickUpTakesTheObjectsColourWithoutUndo) {
    a->SetColor({0x1111, 0x2222, 0x3333}, 0xFFFF, SIDE_BOTH);
    pane->ToggleSelect(a, 0);
    frame.tool = TOOL_PICK_UP;
    BeginUndoGroup(UNDO_MODE_NONE);
    Click(PixelOf(-7, 0));
    // Press and release together hand the colour over once.
    ASSERT_EQ(frame.pickedColours.size(), 1u);
    EXPECT_EQ(frame.pickedColours[0].green, 0x2222);
    EXPECT_EQ(CurrentUndoGroup()->GetMode(), UNDO_MODE_NONE);
}

// ---- The Observer

struct TurnCase {
    int16_t view;
    Vec3 triple;  // a drag straight up the pane
};

// Heading 0 points up the Top View: the quarter turn comes off in the views
// along z and y, not in those along x.
TEST_F(DesignPaneCommit, TurningTheObserverByADragStraightUp) {
    const Fixed quarter = DoubleToFixed(std::atan2(1.0, 0.0));
    // 0x1921F is a quarter turn in 16.16 radians. Writing the difference out, where 0 seems
    // enough, keeps the last-bit rounding of DoubleToFixed in the expected value.
    const TurnCase cases[] = {
        {VIEW_TOP, {0, 0, quarter - 0x1921F}},
        {VIEW_FRONT, {FixedNegate(quarter - 0x1921F), 0, 0}},
        {VIEW_RIGHT, {0, quarter, 0}},
    };
    for (const TurnCase& c : cases) {
        pane->view->SetViewCode(c.view);
        // The view code was set on the view directly, so the pane has to be told before the
        // redraw.
        pane->ViewChanged();
        ObserverStandIn::position = {F(5), F(5), F(5)};
        // Recording starts on, so the 0 seen during the turn and the 1 afterwards show that the
        // pane switches it off and then puts it back.
        ObserverStandIn::recording = 1;
        Redraw();
        // The same position falls on a different pixel in each view, so the place to press is
        // worked out anew for every case.
        const Point glyph = ObserverStandIn::PixelOf(pane->view, ObserverStandIn::position);
        // Ctrl makes the drag turn the Observer; the same drag without it moves it, as in the next
        // test.
        Drag(glyph, {glyph.x, int16_t(glyph.y - 20)}, MOUSE_CTRL);
        EXPECT_EQ(ObserverStandIn::turned.x, c.triple.x) << c.view;
        EXPECT_EQ(ObserverStandIn::turned.y, c.triple.y) << c.view;
        EXPECT_EQ(ObserverStandIn::turned.z, c.triple.z) << c.view;
        EXPECT_EQ(ObserverStandIn::recordingWhileMoved, 0);
        EXPECT_EQ(ObserverStandIn::recording, 1);
        EXPECT_EQ(frame.tool, TOOL_SELECT);
        EXPECT_EQ(LastNotice(), (Notice{6, 1015}));
    }
}

TEST_F(DesignPaneCommit, MovingTheObserverKeepsItsDepthAndRecordsNoUndo) {
    ObserverStandIn::position = {F(0), F(10), F(3)};
    Redraw();
    BeginUndoGroup(UNDO_MODE_NONE);
    Drag(PixelOf(0, 10), PixelOf(6, 12));
    EXPECT_EQ(ObserverStandIn::position.x, F(6));
    EXPECT_EQ(ObserverStandIn::position.y, F(12));
    EXPECT_EQ(ObserverStandIn::position.z, F(3));
    // Drag sends two mouse moves, yet the Observer is moved once, by the whole distance.
    EXPECT_EQ(ObserverStandIn::moves, 1);
    EXPECT_EQ(CurrentUndoGroup()->GetMode(), UNDO_MODE_NONE);
    EXPECT_EQ(frame.tool, TOOL_SELECT);
    // The pane keeps its own copy of the tool, which has to agree with the frame's after the tool
    // changes back.
    EXPECT_EQ(pane->currentTool, TOOL_SELECT);
    EXPECT_EQ(LastNotice(), (Notice{6, 1015}));
}

}  // namespace
