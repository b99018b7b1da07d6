// Prisms made from drawn shapes: each view with each shape button, the
// records of the creation and its undo, the regular polygon's centre, wide
// depth ranges, and the layers that refuse or hide the new object.
#include "tests/design/design_pane_fixture.h"

#include "core/placement.h"
#include "design/create_from_shape.h"

using namespace design_pane_test;

namespace {

using Types = std::vector<int16_t>;

// Adds a layer to the pane fixture. The frame only points to it, so this class creates it after
// the base SetUp and deletes it before the base TearDown.
class CreateFromShapeTest : public DesignPaneTest {
protected:
    void SetUp() override {
        DesignPaneTest::SetUp();
        layer = new O_Layer;
        layer->Init("Layer 1");
        frame.layer = layer;
    }
    void TearDown() override {
        layer->Delete();
        DesignPaneTest::TearDown();
    }
    void SetView(int16_t code) {
        pane->view->SetViewCode(code);
        // The pane is told of the new code before it redraws, so the clicks that follow meet the
        // new view.
        pane->ViewChanged();
        Redraw();
    }
    // A rectangle from view-plane (h0, v0) to (h1, v1).
    void DrawRectangle(double h0, double v0, double h1, double v1) {
        frame.tool = TOOL_RECTANGLE;
        Drag(PaneAt(h0, v0), PaneAt(h1, v1));
    }
    Point PaneAt(double h, double v) { return pane->WorldToPixel(F(h), F(v), 1); }
    // The newest object is the root's last child. A prism placed into a container is not found
    // here, only the container itself.
    O_DesignObject* Made() { return Root()->ChildCount() ? static_cast<O_DesignObject*>(Root()->Child(Root()->ChildCount() - 1)) : nullptr; }
    O_Layer* layer = nullptr;
};

struct ButtonCase {
    int16_t button;
    uint8_t shape;
    bool reversed;  // end mode 2: the range runs from -half to +half
};

// Buttons 107 and 111 give the same shape with opposite ends, and so do 103 and 104.
constexpr ButtonCase BUTTONS[] = {
    {110, SHAPE_SLAB, false},          {105, SHAPE_DOUBLE_POINTED, false}, {107, SHAPE_POINTED, false},
    {111, SHAPE_POINTED, true},        {102, SHAPE_DOUBLE_ROUNDED, false}, {103, SHAPE_ROUNDED, false},
    {104, SHAPE_ROUNDED, true},
};

TEST_F(CreateFromShapeTest, EachViewAndEachShapeButtonMakesItsPrism) {
    frame.levels = 3;
    for (int16_t code = VIEW_TOP; code <= VIEW_LEFT; ++code) {
        SetView(code);
        // Axes count from 1 for x to 3 for z, while the depth arrays start at 0.
        const int16_t axis = pane->view->DepthAxis();
        const Fixed low = frame.depthMin[axis - 1], high = frame.depthMax[axis - 1];
        const Fixed half = (high - low) / 2;
        for (const ButtonCase& c : BUTTONS) {
            frame.shapeButton = c.button;
            // Cleared in each round so that the comparison below sees only the notices of this
            // creation.
            frame.notices.clear();
            DrawRectangle(-6, -4, 2, 6);
            O_DesignObject* o = Made();
            ASSERT_NE(o, nullptr);
            const std::string where = "view " + std::to_string(code) + " button " + std::to_string(c.button);
            EXPECT_EQ(o->GetAxis(), axis) << where;
            EXPECT_EQ(o->shape, c.shape) << where;
            // z0 is the upper end unless the button reverses the prism: a range from 0 to 10 has
            // half 5 and gives z0 = 5 and z1 = -5. Both are relative to the object's position,
            // which lies at the middle of the range.
            EXPECT_EQ(o->z0, c.reversed ? -half : half) << where;
            EXPECT_EQ(o->z1, c.reversed ? half : -half) << where;
            EXPECT_EQ(o->GetOutlineMode(), OUTLINE_RECTANGLE) << where;
            if (c.shape == SHAPE_ROUNDED || c.shape == SHAPE_DOUBLE_ROUNDED) EXPECT_EQ(o->levels, 3) << where;
            // Across the view the drawn rectangle, along the depth the range.
            const Vec3 a = pane->view->MapPoint(1, {F(-6), F(-4), 0}), b = pane->view->MapPoint(1, {F(2), F(6), 0});
            // The view may map the two corners in either order, so each world component is sorted
            // before it is compared with the box.
            const Fixed lows[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
            const Fixed highs[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
            for (int k = 0; k < 3; ++k) {
                // Entries 0 to 2 of worldBox are the low corner and 3 to 5 the high one, in whole
                // units, hence RoundFixed. On the depth axis the frame's range takes the place of
                // the drawn corners.
                EXPECT_EQ(o->worldBox[k], RoundFixed(k == axis - 1 ? low : lows[k])) << where << " axis " << k;
                EXPECT_EQ(o->worldBox[k + 3], RoundFixed(k == axis - 1 ? high : highs[k])) << where << " axis " << k;
            }
            EXPECT_TRUE(Selected(o)) << where;
            EXPECT_EQ(selection->Count(), 1) << where;
            EXPECT_EQ(o->GetLayer(), layer);
            EXPECT_EQ(frame.notices, (std::vector<Notice>{{3, 1010}, {6, 1033}, {6, 1014}})) << where;
            // Undone, so that the next one is not drawn into this one.
            Undo();
        }
    }
}

TEST_F(CreateFromShapeTest, OneUndoGroupMakesTheObjectAndOneUndoRemovesIt) {
    SetView(VIEW_TOP);
    frame.colour = {0x1234, 0x5678, 0x9ABC};
    frame.material = 0x8000;
    DrawRectangle(-6, -4, 2, 6);
    O_DesignObject* o = Made();
    ASSERT_NE(o, nullptr);
    // The creation's five records share one group, so a single Undo takes the object out again.
    EXPECT_EQ(BoundTypes(), (Types{UNDO_MOVE, UNDO_SET_ROTATION, UNDO_COLOR, UNDO_INSERT, UNDO_TEXTURE}));
    EXPECT_EQ(o->material, 0x8000);
    EXPECT_EQ(o->GetColor(2).green, 0x5678);
    // The position is the middle of the rectangle and of the depth range: (-6 + 2) / 2 is -2 and
    // (-4 + 6) / 2 is 1.
    const Vec3 p = o->worldPlacement->GetPosition();
    EXPECT_EQ(p.x, F(-2));
    EXPECT_EQ(p.y, F(1));
    EXPECT_EQ(p.z, F(5));
    Undo();
    EXPECT_EQ(Root()->ChildCount(), 0);
    EXPECT_EQ(o->parent, nullptr);
    // A second Undo reverses the first. The object has to stay alive while it has no parent, since
    // the same pointer comes back.
    Undo();
    EXPECT_EQ(o->parent, world->root);
}

TEST_F(CreateFromShapeTest, ThePrismGoesIntoTheContainerUnderTheFinishingPoint) {
    O_DesignObject* room = Box(world->root, -15, -12, 0, 15, 12, 10);
    SetView(VIEW_TOP);
    // The drag ends at (2, 6), inside the room's 30 by 24 base, so the prism becomes a child of
    // the room and not of the root.
    DrawRectangle(-6, -4, 2, 6);
    ASSERT_EQ(room->ChildCount(), 1);
    EXPECT_EQ(static_cast<O_DesignObject*>(room->Child(0))->GetAxis(), 3);
}

TEST_F(CreateFromShapeTest, ARegularPolygonIsCentredOnThePressPointInEveryView) {
    frame.sides = 6;
    for (int16_t code : {VIEW_TOP, VIEW_FRONT, VIEW_RIGHT, VIEW_BACK}) {
        SetView(code);
        frame.tool = TOOL_REGULAR_POLYGON;
        // The press point (3, 2) becomes the centre; the middle of the drag would be (6, 2).
        Drag(PaneAt(3, 2), PaneAt(9, 2));
        O_DesignObject* o = Made();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->OutlineCount(), 6) << code;
        EXPECT_EQ(o->GetOutlineMode(), OUTLINE_REGULAR);
        const int16_t axis = pane->view->DepthAxis();
        // The point is mapped with depth 0, so its component along the depth axis is then replaced
        // by the middle of the range.
        Vec3 expected = pane->view->MapPoint(1, {F(3), F(2), 0});
        const Fixed middle = frame.depthMin[axis - 1] + (frame.depthMax[axis - 1] - frame.depthMin[axis - 1]) / 2;
        (axis == 1 ? expected.x : axis == 2 ? expected.y : expected.z) = middle;
        const Vec3 p = o->worldPlacement->GetPosition();
        EXPECT_EQ(p.x, expected.x) << code;
        EXPECT_EQ(p.y, expected.y) << code;
        EXPECT_EQ(p.z, expected.z) << code;
        Undo();
    }
}

TEST_F(CreateFromShapeTest, ADrawnPolygonBecomesAFreeOutline) {
    SetView(VIEW_TOP);
    frame.tool = TOOL_POLYGON;
    Click(PaneAt(-6, -4));
    Click(PaneAt(4, -4));
    Click(PaneAt(0, 6));
    Click(PaneAt(-6, -4));  // back on the first point closes it
    O_DesignObject* o = Made();
    ASSERT_NE(o, nullptr);
    // Four clicks give three points, as the closing click adds none.
    EXPECT_EQ(o->OutlineCount(), 3);
    EXPECT_EQ(o->GetOutlineMode(), OUTLINE_FREE);
    EXPECT_EQ(o->worldBox[0], -6);
    EXPECT_EQ(o->worldBox[4], 6);
}

// The thickness of a range wider than 32767.99 is halved in 64 bits; in
// 16.16 the difference wraps and the slab comes out inverted.
TEST_F(CreateFromShapeTest, AWideDepthRangeKeepsItsThickness) {
    // The difference of 60000 does not fit into 16.16, which ends just below 32768, but its half
    // does.
    EXPECT_EQ(HalfDepth(F(30000), F(-30000)), F(30000));
    EXPECT_EQ(HalfDepth(F(10), 0), F(5));
    // The widest range possible: the raw difference 0xFFFFFFFF, halved and cut, is 0x7FFFFFFF,
    // which still fits.
    EXPECT_EQ(HalfDepth(0x7FFFFFFF, int32_t(0x80000000)), 0x7FFFFFFF);
    // Index 2 is z, the depth axis of the top view.
    frame.depthMin[2] = F(-30000);
    frame.depthMax[2] = F(30000);
    SetView(VIEW_TOP);
    DrawRectangle(-6, -4, 2, 6);
    O_DesignObject* o = Made();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->z0, F(30000));
    EXPECT_EQ(o->z1, F(-30000));
    EXPECT_EQ(o->worldBox[2], -30000);
    EXPECT_EQ(o->worldBox[5], 30000);
}

TEST_F(CreateFromShapeTest, ATraceLayerRefusesTheShape) {
    layer->SetFlag(LAYER_TRACE, 1);
    SetView(VIEW_TOP);
    DrawRectangle(-6, -4, 2, 6);
    EXPECT_EQ(Root()->ChildCount(), 0);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0], "Can not create objects in a Trace Layer.");
    // The refused shape must not leave points behind for the next one.
    EXPECT_EQ(pane->worldPoints->Count(), 0);
    EXPECT_EQ(pane->pixelPoints->Count(), 0);
}

TEST_F(CreateFromShapeTest, AnObjectOfALockedOrHiddenLayerIsNotSelected) {
    for (uint16_t bit : {LAYER_LOCKED, LAYER_HIDDEN}) {
        // Both bits are cleared first, so each round tests one of them alone. The object is still
        // created and only stays out of the selection.
        layer->SetFlag(LAYER_LOCKED | LAYER_HIDDEN, 0);
        layer->SetFlag(bit, 1);
        SetView(VIEW_TOP);
        DrawRectangle(-6, -4, 2, 6);
        O_DesignObject* o = Made();
        ASSERT_NE(o, nullptr);
        EXPECT_FALSE(Selected(o)) << bit;
        EXPECT_EQ(selection->Count(), 0);
        Undo();
    }
}

TEST_F(CreateFromShapeTest, StoredLevelsOutsideTheRangeAreHeldToIt) {
    // This button makes a double rounded prism, a shape that uses the levels.
    frame.shapeButton = 102;
    SetView(VIEW_TOP);
    // Levels are held to the range 1 to 16: 0 and -5 become 1, 40 becomes 16, and 7 passes
    // unchanged.
    for (auto [stored, expected] : {std::pair{0, 1}, {-5, 1}, {40, 16}, {7, 7}}) {
        frame.levels = stored;
        DrawRectangle(-6, -4, 2, 6);
        ASSERT_NE(Made(), nullptr);
        EXPECT_EQ(Made()->levels, expected) << stored;
        Undo();
    }
}

}  // namespace
