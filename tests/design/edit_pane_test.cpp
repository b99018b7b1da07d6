/*
 * Drives the editing pane with mouse, key, command and menu input and checks what comes out
 * through its hooks, its controller and the pixels of a small bitmap. A drag goes press, moves,
 * release: the pane steps through its phases, draws feedback on the way, and hands the result to a
 * hook that a test subclass records. Feedback must be gone when a drag ends or is cancelled, so
 * many tests compare the bitmap with an all-white picture. The fixture builds the drawing layer,
 * pane and controller before a test and takes them down after it. Commands, keys, serializing, the
 * view menu, nudging and a few free-standing helpers are tested by the same recording method.
 */
#include "tests/design/edit_pane_fixture.h"

#include <cmath>

#include "core/angles.h"

namespace {

using EditPaneDrags = EditPaneTest;

// The press only arms the drag, the move away from it starts the band, and the release hands the
// rectangle to SelectInRect, which the fixture records. Comparing with an all-white picture means
// one ant left behind fails the test.
TEST_F(EditPaneDrags, BandSelectDrawsAntsAndLeavesTheScreenAsItWas) {
    controller.tool = TOOL_SELECT;
    Press(2, 2);
    EXPECT_EQ(pane->phase, PHASE_ARMED);
    Move(8, 6);
    EXPECT_EQ(pane->phase, PHASE_BAND);
    Move(12, 9);
    EXPECT_NE(Picture(W, H), White());  // the band is on screen
    Release(12, 9);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    EXPECT_EQ(Picture(W, H), White());
    ASSERT_EQ(pane->bands.size(), 1u);
    // The band spans the press and the release, (2, 2) to (12, 9); the point (8, 6) where the
    // phase changed plays no part in it.
    EXPECT_EQ(pane->bands[0].left, 2);
    EXPECT_EQ(pane->bands[0].top, 2);
    EXPECT_EQ(pane->bands[0].right, 12);
    EXPECT_EQ(pane->bands[0].bottom, 9);
    // A click selects nothing by band and leaves the drag idle.
    Press(5, 5);
    Release(5, 5);
    EXPECT_EQ(pane->bands.size(), 1u);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
}

TEST_F(EditPaneDrags, MovingThePickedSelectionCommitsAndErases) {
    controller.tool = TOOL_SELECT;
    // The fixture's PickAt appends this pointer to dragItems, which makes the press land on
    // something to move instead of starting a band. It only stands for an item, so the test
    // object's own address will do.
    pane->pickPutsItem = this;
    Drag(11, 11, 15, 13);
    EXPECT_EQ(pane->commits, 1);
    // Feedback is drawn and then drawn again to erase it, so a drag with two moves calls the hook
    // more than twice.
    EXPECT_GT(pane->feedbacks, 2);
    EXPECT_EQ(Picture(W, H), White());
    // A pick that answers 128 arms nothing.
    pane->pickResult = 128;
    // The pick still appends its item here, so the commit count staying at 1 comes from the answer
    // 128 alone.
    Drag(11, 11, 15, 13);
    EXPECT_EQ(pane->commits, 1);
}

// The select-only tool arms on the press and used to stay armed: its
// release now ends the drag.
TEST_F(EditPaneDrags, SelectOnlyToolEndsItsDragOnRelease) {
    controller.tool = TOOL_SELECT_ONLY;
    Press(5, 5);
    EXPECT_EQ(pane->phase, PHASE_ARMED);
    Release(5, 5);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    Drag(2, 2, 9, 9);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    EXPECT_EQ(Picture(W, H), White());
}

// With Shift held and no lock chosen yet, ConstrainPoint picks an axis from the offset to the
// anchor and then projects the point on it. Phase, lock and anchor are set by hand because no
// press comes before the call.
TEST_F(EditPaneDrags, ShiftLocksTheAxisFromTheFirstMove) {
    controller.tool = TOOL_SELECT;
    struct Case {
        // The raw offset from the anchor, the lock it should choose, and the offset left after the
        // projection.
        int dx, dy;
        int8_t lock;
        int ex, ey;
    } cases[] = {
        {10, 6, LOCK_DIAGONAL, 6, 6}, {10, -6, LOCK_DIAGONAL, 6, -6}, {10, 3, LOCK_HORIZONTAL, 10, 0},
        {-3, 10, LOCK_VERTICAL, 0, 10}, {4, 4, LOCK_DIAGONAL, 4, 4},
    };
    for (const Case& c : cases) {
        pane->phase = PHASE_ARMED;
        pane->axisLock = LOCK_NONE;
        pane->editPoints[EP_ANCHOR] = {20, 20};
        Point p{int16_t(20 + c.dx), int16_t(20 + c.dy)};
        pane->ConstrainPoint(&p, MOUSE_SHIFT);
        EXPECT_EQ(pane->axisLock, c.lock) << c.dx << "," << c.dy;
        EXPECT_EQ(p.x, 20 + c.ex) << c.dx << "," << c.dy;
        EXPECT_EQ(p.y, 20 + c.ey) << c.dx << "," << c.dy;
    }
    // Once decided the lock stays; without Shift it is undecided again.
    Point p{40, 21};
    // From the anchor (20, 20) the point (40, 21) is almost horizontal, so a fresh choice would
    // leave x at 40. Getting 20 shows that the vertical lock already set was kept.
    pane->axisLock = LOCK_VERTICAL;
    pane->ConstrainPoint(&p, MOUSE_SHIFT);
    EXPECT_EQ(p.x, 20);
    pane->ConstrainPoint(&p, 0);
    EXPECT_EQ(pane->axisLock, LOCK_NONE);
    pane->phase = PHASE_IDLE;
}

// The angle snaps to the nearest multiple of 15: 352 is 7 from 345 and 8 from 360, so it gives
// 345, while 353 gives 360. The result 360 is not folded back to 0.
TEST_F(EditPaneDrags, ShiftTurnsRotationInFifteenDegreeSteps) {
    controller.tool = TOOL_ROTATE;
    // The tool is normally taken up by a press; ConstrainPoint is called directly here, so the
    // pane's own copy is set too.
    pane->currentTool = TOOL_ROTATE;
    pane->phase = PHASE_ACTIVE;
    pane->editPoints[EP_ANCHOR] = {0, 0};
    struct Case {
        int degrees, expected;
    } cases[] = {{353, 360}, {352, 345}, {7, 0}, {8, 15}, {90, 90}};
    for (const Case& c : cases) {
        // A pointer vector whose direction (v down on screen) is that angle.
        Point p{0, 0};
        // Tries directions a tenth of a degree apart until DegreesFromVector answers the wanted
        // angle, so the test need not know how that function rounds. A radius of 1000 keeps the
        // rounding to whole pixels finer than one step.
        for (int step = 0; step < 3600; ++step) {
            const double r = step * 3.14159265358979 / 1800.0;
            p = {int16_t(std::lround(1000 * std::cos(r))), int16_t(std::lround(-1000 * std::sin(r)))};
            if (DegreesFromVector(p.x, p.y) == c.degrees) break;
        }
        // If no direction matched, the loop ends on its last vector; this stops the test before
        // that vector is judged as if it were the case's angle.
        ASSERT_EQ(DegreesFromVector(p.x, p.y), c.degrees);
        pane->ConstrainPoint(&p, MOUSE_SHIFT);
        EXPECT_EQ(pane->AngleDegrees(), c.expected) << c.degrees;
    }
    pane->phase = PHASE_IDLE;
}

TEST_F(EditPaneDrags, RotateArmsAtTwentyOnePixels) {
    controller.tool = TOOL_ROTATE;
    Select();
    // The offset is 20 on each axis but about 28 along the diagonal, so the threshold is taken per
    // axis and not along the straight line.
    Drag(10, 10, 30, 30);  // 20 px: never active
    EXPECT_EQ(pane->commits, 0);
    Drag(10, 10, 31, 10);
    EXPECT_EQ(pane->commits, 1);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    // Nothing selected: no drag.
    selection->SetCount(0);
    Drag(10, 10, 40, 10);
    EXPECT_EQ(pane->commits, 1);
}

TEST_F(EditPaneDrags, CtrlClickWithResizePlacesThePivot) {
    controller.tool = TOOL_RESIZE;
    Select();
    // With Ctrl the click stores its world point as the pivot and marks it placed in stateBits; it
    // commits nothing.
    Press(20, 12, MOUSE_CTRL);
    Release(20, 12, MOUSE_CTRL);
    EXPECT_EQ(pane->commits, 0);
    EXPECT_TRUE(pane->stateBits & STATE_MARK_PLACED);
    EXPECT_EQ(pane->pivot, pane->PixelToWorld(20, 12, 1));
    // The next drag scales about it: from 30 to 40 px away horizontally is 2.0.
    Press(25, 14);
    Move(30, 16);
    // Measured from the pivot (20, 12), the press is 5 across and 2 down and the move 10 across
    // and 4 down. 10 / 5 and 4 / 2 both give 2.
    EXPECT_EQ(pane->factors.x, 2 * FIXED_ONE);
    EXPECT_EQ(pane->factors.y, 2 * FIXED_ONE);
    Release(30, 16);
    EXPECT_EQ(pane->commits, 1);
    // The pivot stays first in the measure: the start point.
    EXPECT_EQ(controller.measure.start.x, pane->PixelToWorld(20, 12, 1).x);
}

TEST_F(EditPaneDrags, ZoomClicksKeepTheClickedPointAndCtrlInverts) {
    struct Case {
        int16_t tool;
        int32_t flags;
        double zoom;
    } cases[] = {{TOOL_ZOOM_IN, 0, 2.0}, {TOOL_ZOOM_IN, MOUSE_CTRL, 0.5}, {TOOL_ZOOM_OUT, 0, 0.5}, {TOOL_ZOOM_OUT, MOUSE_CTRL, 2.0}};
    for (const Case& c : cases) {
        controller.tool = c.tool;
        controller.zoom = 1.0;
        // Both the controller and the pane hold a zoom, and the click before this one changed both
        // as well as the origin. All are put back so that a case does not start from the last
        // one's result.
        pane->SetZoom(1.0);
        pane->SetOrigin(0, 0);
        pane->ComputePixelExtents();
        // Taken before the click, because the click changes the zoom and origin this conversion
        // depends on. Converting it back afterwards must give pixel (20, 10) again.
        const Vec2 clicked = pane->PixelToWorld(20, 10, 1);
        Press(20, 10, c.flags);
        Release(20, 10, c.flags);
        EXPECT_EQ(controller.zoom, c.zoom);
        const Point p = pane->WorldToPixel(clicked.x, clicked.y, 1);
        EXPECT_EQ(p.x, 20);
        EXPECT_EQ(p.y, 10);
        ASSERT_FALSE(controller.notices.empty());
        EXPECT_EQ(controller.notices.back(), (std::pair<int32_t, int32_t>{5, 1011}));
    }
}

TEST_F(EditPaneDrags, RectangleAndRegularPolygonShapes) {
    controller.tool = TOOL_RECTANGLE;
    Drag(2, 3, 12, 9);
    ASSERT_EQ(pane->shapes.size(), 1u);
    // Corners run from the press along the top edge and round to the left side. World y grows
    // upward while pixel y grows downward, so pixel row 3 becomes -3.
    const std::vector<Vec2> rect = {{2 * FIXED_ONE, -3 * FIXED_ONE}, {12 * FIXED_ONE, -3 * FIXED_ONE},
                                    {12 * FIXED_ONE, -9 * FIXED_ONE}, {2 * FIXED_ONE, -9 * FIXED_ONE}};
    EXPECT_EQ(pane->shapes[0], rect);
    EXPECT_EQ(Picture(W, H), White());
    // No width: no shape.
    Drag(4, 3, 4, 9);
    EXPECT_EQ(pane->shapes.size(), 1u);
    EXPECT_EQ(Picture(W, H), White());
    controller.tool = TOOL_REGULAR_POLYGON;
    controller.sides = 4;
    Drag(10, 8, 20, 8);
    ASSERT_EQ(pane->shapes.size(), 2u);
    ASSERT_EQ(pane->shapes[1].size(), 5u);  // the centre, then the corners
    EXPECT_EQ(pane->shapes[1][0], pane->PixelToWorld(10, 8, 1));
    // The release point is itself the first corner, so the drag sets both the radius and the turn
    // of the polygon.
    EXPECT_EQ(pane->shapes[1][1], pane->PixelToWorld(20, 8, 1));
    EXPECT_EQ(Picture(W, H), White());
}

// Each click adds a corner, and the pane stays active with the button up in between. The moves
// pass 0 as flags because the Move helper holds the button by default.
TEST_F(EditPaneDrags, PolygonClicksCloseAtTheFirstPoint) {
    controller.tool = TOOL_POLYGON;
    Press(2, 2);
    Release(2, 2);
    EXPECT_EQ(pane->phase, PHASE_ACTIVE);  // waits for the next click
    Move(12, 2, 0);
    Press(12, 2);
    Release(12, 2);
    Move(12, 12, 0);
    Press(12, 12);
    Release(12, 12);
    EXPECT_NE(Picture(W, H), White());  // the pending edges
    Move(3, 3, 0);
    Press(3, 3);  // within 5 px of the first point
    Release(3, 3);
    ASSERT_EQ(pane->shapes.size(), 1u);
    // The closing click at (3, 3) is not stored as a corner, so the three earlier clicks make up
    // the whole shape.
    EXPECT_EQ(pane->shapes[0].size(), 3u);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    EXPECT_EQ(Picture(W, H), White());
}

TEST_F(EditPaneDrags, ZoomBoxFitsTheBox) {
    controller.tool = TOOL_ZOOM_BOX;
    // 47 px high of a 48 px pane at most; the width decides.
    Drag(0, 0, 16, 8);
    // The box would allow roughly 64 / 16 = 4 across and 48 / 8 = 6 down, and the smaller factor
    // keeps the whole box in view. The test asks only for an enlargement.
    EXPECT_GT(controller.zoom, 1.0);
    EXPECT_EQ(controller.notices.back(), (std::pair<int32_t, int32_t>{5, 1011}));
}

// In mode 1 the fields follow the view: for selecting, the front view has 6 and 9 where the top
// view has 5 and 8. In mode 2 they start with 0 to 3, and the tool still decides the last two.
TEST_F(EditPaneDrags, InfoFieldsFollowTheToolAndView) {
    struct Case {
        int16_t tool, code;
        uint8_t mode;
        std::vector<int16_t> fields;
    } cases[] = {
        {TOOL_SELECT, VIEW_TOP, 1, {4, 5, 7, 8, 10, 11}},
        {TOOL_SELECT, VIEW_FRONT, 1, {4, 6, 7, 9, 10, 11}},
        {TOOL_SELECT, VIEW_RIGHT, 2, {0, 1, 2, 3, 10, 11}},
        {TOOL_ROTATE, VIEW_RIGHT, 1, {5, 6, 11}},
        {TOOL_RESIZE, VIEW_FRONT, 1, {4, 6, 7, 9, 15, 17}},
        {TOOL_RESIZE, VIEW_TOP, 2, {0, 1, 2, 3, 13, 14}},
        {TOOL_ZOOM_IN, VIEW_TOP, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        pane->currentTool = c.tool;
        pane->view->SetViewCode(c.code);
        pane->coordinateMode = c.mode;
        pane->ChooseInfoFields(2);
        EXPECT_EQ(controller.fields, c.fields) << c.tool << " " << c.code;
    }
    pane->view->SetViewCode(VIEW_FRONT);
    pane->coordinateMode = 1;
    // The tool is still TOOL_ZOOM_IN from the last case, which gave {0, 1} for the argument 2. The
    // argument 1 gives a set of its own, and window kind 3 shortens it.
    pane->ChooseInfoFields(1);
    EXPECT_EQ(controller.fields, (std::vector<int16_t>{4, 6, 18, 19}));
    controller.windowKind = 3;
    pane->ChooseInfoFields(1);
    EXPECT_EQ(controller.fields, (std::vector<int16_t>{4, 5}));
}

}  // namespace

namespace {

// Builds a tick list for SetTickLists. The caller destroys it, after taking it away from the pane.
O_Array* Ticks(std::initializer_list<RulerTick> ticks) {
    O_Array* list = NewArray(0, sizeof(RulerTick), 4);
    for (const RulerTick& t : ticks) list->Append(&t);
    return list;
}

TEST_F(EditPaneDrags, DrawPaintsTheGridAtMajorTicksAndSetsUpTheView) {
    // Ticks whose first field is 0 get a grid line and those with 1 do not: lines at x = 4 and 12
    // and y = 5, nothing at x = 8 or y = 9.
    O_Array* h = Ticks({{0, 4, 0}, {1, 8, 0}, {0, 12, 1}});
    O_Array* v = Ticks({{0, 5, 0}, {1, 9, 0}});
    // Starting from black proves that Draw paints the background itself; a pixel it missed would
    // not read as white.
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    pane->SetTickLists(h, v);
    pane->SetOrigin(-3 * FIXED_ONE, 2 * FIXED_ONE);
    pane->Draw(-2, 0, 0);
    const std::string picture = Picture(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Picture puts a line break after each row, hence the W + 1 in the index below.
            const bool line = x == 4 || x == 12 || y == 5;
            EXPECT_EQ(picture[size_t(y * (W + 1) + x)], line ? 'x' : '.') << x << "," << y;
        }
    // The view sees the pane's pixels, enlarged by 5, and its world rectangle.
    EXPECT_EQ(pane->view->pixelRect.left, -5);
    EXPECT_EQ(pane->view->pixelRect.right, 69);
    // The origin (-3, 2) and the 64 x 48 pane give the world rectangle: right is -3 + 64 = 61 and
    // bottom is 2 - 48 = -46, since world y falls down the screen. The view's own origin has v
    // with the opposite sign, -2.
    EXPECT_EQ(pane->view->clipRect.left, -3);
    EXPECT_EQ(pane->view->clipRect.top, 2);
    EXPECT_EQ(pane->view->clipRect.right, 61);
    EXPECT_EQ(pane->view->clipRect.bottom, -46);
    EXPECT_EQ(pane->view->Origin().h, -3);
    EXPECT_EQ(pane->view->Origin().v, -2);
    EXPECT_EQ(pane->view->penScaleH, 1);
    // Without the grid flag only the background.
    pane->SetDisplayFlags(0);
    pane->Draw(-2, 0, 0);
    EXPECT_EQ(Picture(W, H), White());
    // The pane lives until TearDown, so it lets go of the lists before they are destroyed.
    pane->SetTickLists(nullptr, nullptr);
    h->Destroy();
    v->Destroy();
}

// A guide line is erased by drawing it once more, so calls must come in pairs with the same
// arguments. Mode 5 draws nothing, which a single call shows.
TEST_F(EditPaneDrags, GuideLinesDrawnTwiceLeaveTheScreen) {
    for (int16_t mode : {0, 2, 3, 4}) {
        pane->DrawGuideLine(7, 1, mode);
        EXPECT_NE(Picture(W, H), White()) << mode;
        pane->DrawGuideLine(7, 1, mode);
        EXPECT_EQ(Picture(W, H), White()) << mode;
        pane->DrawGuideLine(3, 0, mode);
        pane->DrawGuideLine(3, 0, mode);
        EXPECT_EQ(Picture(W, H), White()) << mode;
    }
    pane->DrawGuideLine(7, 1, 5);
    EXPECT_EQ(Picture(W, H), White());
}

}  // namespace

#include "core/stream.h"

namespace {

// Writes the hook calls down as text, so that a table row can name the expected call in one
// string. The overrides do not call the base, so no edit is carried out; editResult lets a test
// make EditCommand fail.
class CommandPane : public TestEditPane {
public:
    int16_t EditCommand(uint32_t code, int32_t) override {
        calls.push_back("edit " + std::string{char(code >> 24), char(code >> 16), char(code >> 8), char(code)});
        return editResult;
    }
    void SelectAll(int16_t on) override { calls.push_back("all " + std::to_string(on)); }
    void Group(int16_t on) override { calls.push_back("group " + std::to_string(on)); }
    void SetMaterial(uint16_t v) override { calls.push_back("material " + std::to_string(v)); }
    void ResetTransform(int16_t tool) override { calls.push_back("reset " + std::to_string(tool)); }
    void SetHideLock(int16_t which, int32_t, int16_t on) override {
        calls.push_back("hidelock " + std::to_string(which) + " " + std::to_string(on));
    }
    void SetSidesOrLevels(int16_t n, int16_t which) override {
        calls.push_back("sides " + std::to_string(n) + " " + std::to_string(which));
    }
    void SetColor(const Colour& c) override { calls.push_back("colour " + std::to_string(c.red)); }
    int16_t editResult = 0;
    std::vector<std::string> calls;
};

class AskingController : public TestController {
public:
    int32_t StoredSides() override { return stored; }
    int16_t AskText(const char* title, const char* prompt, char* text, int32_t capacity) override {
        // The buffer holds the proposed text on entry and the answer on return, so the proposal is
        // recorded before the answer overwrites it.
        asked = std::string(title) + "/" + prompt + "/" + text;
        std::snprintf(text, size_t(capacity), "%s", typed.c_str());
        return ok;
    }
    Colour CurrentColor() override { return {100, 0, 0}; }
    int16_t PickColour(const char* title, Colour* c) override {
        picked = title;
        // On cancel the caller's colour is left as it was.
        if (pickOk) *c = {200, 0, 0};
        return pickOk;
    }
    void PaletteButton(int16_t kind) override { palette.push_back(kind); }
    int32_t stored = 6;
    std::string typed, asked, picked;
    int16_t ok = 1, pickOk = 0;
    std::vector<int16_t> palette;
};

class EditPaneCommands : public EditPaneTest {
protected:
    // A second pane with its own controller, next to the fixture's. The base SetUp runs first
    // because it installs the drawing layer, and TearDown goes in the reverse order.
    void SetUp() override {
        EditPaneTest::SetUp();
        commands = new CommandPane;
        commands->Init(0);
        commands->AttachFrame(&asking);
        asking.pane = commands;
    }
    void TearDown() override {
        commands->Destroy();
        EditPaneTest::TearDown();
    }
    // The reference to an array of five takes a four-letter literal with its terminator. A plain
    // pointer does not fit, which is why the table test below copies its codes into a local array.
    int32_t Run(const char (&code)[5], int32_t flags = 0) { return commands->HandleEvent(int32_t(MakeTag(code)), flags); }
    CommandPane* commands = nullptr;
    AskingController asking;
};

TEST_F(EditPaneCommands, CommandsForwardToTheirHooks) {
    struct Case {
        const char* code;
        const char* call;
    } cases[] = {
        {"CLER", "edit CLER"}, {"UNDO", "edit UNDO"}, {"DEAL", "all 0"},       {"SEAL", "all 1"},
        {"GRUP", "group 1"},   {"UGRP", "group 0"},   {"TPAR", "material 0"},  {"TLUC", "material 32768"},
        {"OPAK", "material 65535"}, {"UROT", "reset 73"}, {"USCL", "reset 140"}, {"SKEW", "reset 139"},
        {"HIAL", "hidelock 2 1"}, {"SHAL", "hidelock 2 0"}, {"LOCK", "hidelock 1 1"}, {"UNLK", "hidelock 1 0"},
        {"COLR", "colour 100"},
    };
    for (const Case& c : cases) {
        commands->calls.clear();
        char code[5];
        std::snprintf(code, 5, "%s", c.code);
        EXPECT_EQ(commands->HandleEvent(int32_t(MakeTag(code)), 0), 1) << c.code;
        // Exactly one call, so a command that reached a second hook as well would fail.
        ASSERT_EQ(commands->calls.size(), 1u) << c.code;
        EXPECT_EQ(commands->calls[0], c.call);
    }
    EXPECT_EQ(Run("MAGN"), 1);
    EXPECT_EQ(Run("MINI"), 1);
    EXPECT_EQ(Run("NLAY"), 1);
    EXPECT_EQ(asking.notices, (std::vector<std::pair<int32_t, int32_t>>{{1011, 93}, {1011, 92}, {3, 1003}}));
    EXPECT_EQ(Run("XXXX"), 0);
    // A failed edit is not handled.
    commands->editResult = -1;
    EXPECT_EQ(Run("COPY"), 0);
}

TEST_F(EditPaneCommands, EveryCommandIsRefusedDuringADrag) {
    // The phase alone causes the refusal: the same SEAL is accepted as soon as it is idle again.
    commands->phase = PHASE_ACTIVE;  // the polygon between clicks, too
    EXPECT_EQ(Run("UNDO"), 0);
    EXPECT_EQ(Run("SEAL"), 0);
    EXPECT_TRUE(commands->calls.empty());
    commands->phase = PHASE_IDLE;
    EXPECT_EQ(Run("SEAL"), 1);
}

// Without Ctrl the user is asked, and text that is no number falls back to the stored count. With
// Ctrl the stored count is used without asking. Both ways end in the range 3 to 32, so 2 gives 3
// and 60000 gives 32.
TEST_F(EditPaneCommands, SidesAreAskedForAndHeldToTheirRange) {
    struct Case {
        int32_t stored;
        int32_t flags;
        const char* typed;
        int16_t ok;
        const char* call;  // null: nothing
    } cases[] = {
        {6, 0, "12", 1, "sides 12 1"},  {6, 0, "2", 1, "sides 3 1"},     {6, 0, "99", 1, "sides 32 1"},
        {6, 0, "abc", 1, "sides 6 1"},  {6, 0, "12", 0, nullptr},        {5, MOUSE_CTRL, "", 1, "sides 5 1"},
        {0, MOUSE_CTRL, "", 1, "sides 3 1"}, {60000, MOUSE_CTRL, "", 1, "sides 32 1"},
    };
    for (const Case& c : cases) {
        commands->calls.clear();
        asking.stored = c.stored;
        asking.typed = c.typed;
        asking.ok = c.ok;
        asking.asked.clear();
        // The command counts as handled even when the question is cancelled; only the hook call is
        // left out.
        EXPECT_EQ(Run("SIDS", c.flags), 1);
        if (c.call) {
            ASSERT_EQ(commands->calls.size(), 1u) << c.typed;
            EXPECT_EQ(commands->calls[0], c.call);
        } else {
            EXPECT_TRUE(commands->calls.empty());
        }
        EXPECT_EQ(asking.asked.empty(), (c.flags & MOUSE_CTRL) != 0);
    }
    asking.stored = 7;
    asking.typed = "7";
    Run("SIDS");
    // The stored count is offered as the starting text.
    EXPECT_EQ(asking.asked, "Set Number of Sides/Sides/7");
}

TEST_F(EditPaneCommands, ColourPickerTitleAndCancel) {
    EXPECT_EQ(Run("CLRP"), 1);
    EXPECT_EQ(asking.picked, "Select Object Color");
    EXPECT_EQ(commands->calls, (std::vector<std::string>{"colour 100"}));  // cancelled: the current colour
    asking.pickOk = 1;
    Run("CLRP");
    EXPECT_EQ(commands->calls.back(), "colour 200");
}

// Arrow keys are taken even with nothing selected, though they reach no edit hook. Key 46 sends
// the CLER edit, and its answer follows the edit's result.
TEST_F(EditPaneCommands, Keys) {
    EXPECT_EQ(commands->KeyDown(32, 0), 1);
    EXPECT_EQ(commands->KeyDown(202, MOUSE_CTRL), 1);
    EXPECT_EQ(asking.palette, (std::vector<int16_t>{2, 3}));
    for (uint16_t arrow = 37; arrow <= 40; ++arrow) EXPECT_EQ(commands->KeyDown(arrow, 0), 1);
    EXPECT_TRUE(commands->calls.empty());
    EXPECT_EQ(commands->KeyDown(46, 0), 1);
    EXPECT_EQ(commands->calls, (std::vector<std::string>{"edit CLER"}));
    EXPECT_EQ(commands->KeyDown(46, 1), 0);  // flag bit 1: nothing
    commands->editResult = -2;
    EXPECT_EQ(commands->KeyDown(46, 0), 0);
    EXPECT_EQ(commands->KeyDown(65, 0), 0);
    // One call from the plain key 46 and one from the failing edit; the flagged key and key 65
    // added none.
    EXPECT_EQ(commands->calls.size(), 2u);
}

TEST_F(EditPaneCommands, SerializeRoundTripsAndSurvivesShortInput) {
    commands->displayFlags = 5;
    commands->gridColour = {0x1234, 0xABCD, 0x00FF};
    O_Stream* out = new O_Stream;
    out->Init(STREAM_WRITE);
    EXPECT_EQ(commands->Serialize(out), 0);
    int32_t length = 0;
    out->GetLength(&length);
    ASSERT_EQ(length, 7);
    uint8_t bytes[7];
    out->SetPosition(0);
    out->SetMode(STREAM_READ);
    out->Transfer(bytes, 7);
    // One byte of display flags, then red, green and blue as 16-bit values with the low byte
    // first: 0x1234 is stored as 34 12.
    const uint8_t expected[7] = {5, 0x34, 0x12, 0xCD, 0xAB, 0xFF, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 7), std::vector<uint8_t>(expected, expected + 7));
    // Cuts the stream at every length. With 3 bytes the whole red value is present, yet red must
    // stay 0: the colour is taken over only once all of it has been read.
    for (int32_t cut = 0; cut <= 7; ++cut) {
        CommandPane* reader = new CommandPane;
        reader->Init(0);
        O_Stream* in = new O_Stream;
        in->Init(STREAM_WRITE);
        in->Transfer(bytes, cut);
        // The stream was filled in write mode, so it is wound back and switched before reading.
        in->SetPosition(0);
        in->SetMode(STREAM_READ);
        const int16_t r = reader->Serialize(in);
        if (cut == 7) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(reader->displayFlags, 5);
            EXPECT_EQ(reader->gridColour.green, 0xABCD);
        } else {
            EXPECT_NE(r, 0) << cut;
            EXPECT_EQ(reader->gridColour.red, 0) << cut;  // nothing half-read
        }
        in->Destroy();
        reader->Destroy();
    }
    out->Destroy();
}

// Kind 1 is held to 3 to 32 and kind 2 to 1 to 16. The count comes in as 32 bits and must be
// limited before it is narrowed: 60000 cut to 16 bits is negative and would end at 3 instead of
// 32.
TEST(EditPaneClamp, SidesAndLevels) {
    struct Case {
        int32_t count;
        int16_t which, expected;
    } cases[] = {{0, 1, 3}, {2, 1, 3}, {3, 1, 3}, {32, 1, 32}, {60000, 1, 32}, {-5, 1, 3},
                 {0, 2, 1}, {16, 2, 16}, {17, 2, 16}, {8, 2, 8}};
    for (const Case& c : cases) EXPECT_EQ(ClampSidesOrLevels(c.count, c.which), c.expected) << c.count;
}

}  // namespace

namespace {

TEST_F(EditPaneDrags, CancelDrawingErasesThePendingPolygon) {
    controller.tool = TOOL_POLYGON;
    Press(2, 2);
    Release(2, 2);
    Move(12, 2, 0);
    Press(12, 2);
    Release(12, 2);
    Move(14, 10, 0);
    EXPECT_NE(Picture(W, H), White());
    // Commands wait for the polygon.
    EXPECT_EQ(pane->HandleEvent(int32_t(MakeTag("UNDO")), 0), 0);
    // Must erase the pending edges, including the one following the pointer to (14, 10), and drop
    // the points without making a shape.
    pane->CancelDrawing();
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    EXPECT_EQ(pane->pixelPoints->Count(), 0);
    EXPECT_EQ(Picture(W, H), White());
    EXPECT_TRUE(pane->shapes.empty());
}

TEST_F(EditPaneDrags, LeavingThePaneDuringABandScrollsALineStep) {
    controller.tool = TOOL_SELECT;
    // The line step depends on the scroll range, so the range is worked out before the first
    // scroll.
    pane->ComputeScrollRange();
    const Fixed before = pane->origin.x;
    Press(10, 10);
    Move(14, 12);
    ASSERT_EQ(pane->phase, PHASE_BAND);
    Move(-4, 12);  // left of the pane, the button held
    EXPECT_LT(pane->origin.x, before);
    const Fixed once = pane->origin.x;
    Move(-4, 12);
    // One line step each (the step follows the scroll range, which grows).
    EXPECT_NEAR(FixedToDouble(before - once), FixedToDouble(once - pane->origin.x), 0.05);
    Release(14, 12);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    // Without a drag the pointer outside clears the measure once.
    const int clears = controller.measureClears;
    pane->MouseMove({-4, 12}, 0, 0);
    // The pointer was already outside, so this second move must not clear the measure again.
    pane->MouseMove({-5, 12}, 0, 0);
    EXPECT_EQ(controller.measureClears, clears + 1);
}

}  // namespace

#include "app/menus.h"

namespace {

// Hands out a pointer to its own word, so the menu command changes the flags in place and the test
// can read them back.
class PrefsController : public TestController {
public:
    uint16_t* EditingFlags() override { return &word; }
    void MarkEditingChanged(int16_t on) override { marks.push_back(on); }
    uint16_t word = 0x0002;
    std::vector<int16_t> marks;
};

TEST_F(EditPaneDrags, ViewMenuItems) {
    O_Menu* menu = new O_Menu;
    ASSERT_EQ(menu->Init("Design", nullptr), 0);
    O_EditPane::FillViewMenu(menu);
    ASSERT_EQ(menu->ItemCount(), 3);
    EXPECT_STREQ(GetMenuItemText(menu->Item(1)), "Snap to Grid");
    EXPECT_STREQ(GetMenuItemText(menu->Item(2)), "Zoom In");
    EXPECT_EQ(GetMenuItemShortcut(menu->Item(3)), uint32_t('-'));
    // Counted from 0, position 5 of "Zoom In" is the I.
    EXPECT_EQ(GetMenuItemMnemonic(menu->Item(2)), 5);
    PrefsController owner;
    O_EditPane::UpdateViewMenu(menu, &owner);
    EXPECT_EQ(menu->IsItemChecked(1), 0);
    O_EditPane::ViewMenuCommand(&owner, 1, 0);
    O_EditPane::UpdateViewMenu(menu, &owner);
    EXPECT_NE(menu->IsItemChecked(1), 0);
    O_EditPane::ViewMenuCommand(&owner, 1, 0);
    EXPECT_EQ(owner.word, 0x0002);  // twice restores the bit
    EXPECT_EQ(owner.marks, (std::vector<int16_t>{1, 0, 1, 0}));
    O_EditPane::ViewMenuCommand(&owner, 2, MOUSE_SHIFT);
    O_EditPane::ViewMenuCommand(&owner, 2, 0);
    O_EditPane::ViewMenuCommand(&owner, 3, 0);
    O_EditPane::ViewMenuCommand(&owner, 4, 0);
    // Toggling sends 6 with 1032 each time. Shift turns Zoom In from 93 into 92, the same notice
    // as item 3, and item 4, which the menu does not have, sends nothing.
    EXPECT_EQ(owner.notices,
              (std::vector<std::pair<int32_t, int32_t>>{{6, 1032}, {6, 1032}, {1011, 92}, {1011, 93}, {1011, 92}}));
    menu->Destroy();
}

TEST(OrthoViewAngles, RotationDegreesReducesLargeAngles) {
    OrthoView v{};
    v.Init();
    v.SetViewCode(VIEW_TOP);
    // 1000 and -900 degrees, as radians.
    EXPECT_EQ(v.RotationDegrees({0, 0, DegreesToRadians(1000 * FIXED_ONE)}), 280);
    EXPECT_EQ(v.RotationDegrees({0, 0, DegreesToRadians(-900 * FIXED_ONE)}), 180);
}

}  // namespace

namespace {

// Records the offset and the tool at the moment of the commit, because NudgeSelection puts the
// tool and phase back before it returns.
class NudgePane : public TestEditPane {
public:
    void CommitDrag(int32_t) override {
        moves.push_back({int16_t(editPoints[EP_CURRENT].x - editPoints[EP_ANCHOR].x),
                         int16_t(editPoints[EP_CURRENT].y - editPoints[EP_ANCHOR].y)});
        tools.push_back(currentTool);
    }
    std::vector<Point> moves;
    std::vector<int16_t> tools;
};

TEST_F(EditPaneDrags, NudgeMovesTheSelectionOnePixelPerArrow) {
    NudgePane* nudge = new NudgePane;
    nudge->Init(0);
    nudge->centre = {30, 20};
    nudge->selection = selection;
    nudge->NudgeSelection(39);  // nothing selected yet
    EXPECT_TRUE(nudge->moves.empty());
    // Select points the fixture's own pane at the array, but the item goes into the same array
    // nudge uses, so nudge now has a selection too.
    Select();
    for (uint16_t key : {37, 38, 39, 40}) nudge->NudgeSelection(key);
    ASSERT_EQ(nudge->moves.size(), 4u);
    const Point expected[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nudge->moves[size_t(i)].x, expected[i].x);
        EXPECT_EQ(nudge->moves[size_t(i)].y, expected[i].y);
        EXPECT_EQ(nudge->tools[size_t(i)], TOOL_NUDGE);
    }
    EXPECT_EQ(nudge->currentTool, TOOL_SELECT);
    EXPECT_EQ(nudge->phase, PHASE_IDLE);
    // The array belongs to the fixture, which destroys it in TearDown.
    nudge->selection = nullptr;
    nudge->Destroy();
}

TEST_F(EditPaneDrags, RulerCornerIsWhite) {
    // Black first, so the white found afterwards can only come from the corner's Draw.
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    O_RulerCorner* corner = new O_RulerCorner;
    corner->Init(0);
    corner->visible = {0, 0, W, H};
    corner->Draw(1, 0, 0);
    EXPECT_EQ(Picture(W, H), White());
    corner->Destroy();
}

}  // namespace
