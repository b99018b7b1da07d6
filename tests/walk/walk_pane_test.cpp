// The Walk View pane: the walking grid and the letterbox, the step tables, a
// walking step per mouse event, the hints, the commands and keys, and the
// frame with its bars, cross hair and velocity grid on pixels.
#include "walk/walk_pane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bmp_save.h"
#include "render/pick.h"
#include "tests/app/framework_fixture.h"
#include "tests/world/world_builder.h"
#include "walk/observer.h"
#include "world/object3d.h"
#include "world/world.h"

using namespace world_builder;

namespace {

// Scales to 16.16 fixed point, so 1.0 becomes 65536; the conversion cuts off what is left below
// one unit.
Fixed F(double v) { return Fixed(int32_t(v * 65536)); }
std::vector<int16_t> R(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The window side of the pane, as the test sets it.
int16_t mode = WALK_MODE_WALK;
// What the layout hook hands to the pane. NewWalkPane sets it before calling AfterLayout, so each
// pane gets its own place.
Rect place = {0, 0, 120, 84};
std::vector<std::pair<int16_t, int16_t>> notices;
Vec3 home = {};
int16_t TestMode(O_Commander*) { return mode; }
void TestNotice(O_Commander*, int16_t kind, int16_t reason) { notices.push_back({kind, reason}); }
// Answers for the pane part alone and leaves the rectangle of another part as it was.
void TestLayout(O_Commander*, int16_t part, Rect* rect, int16_t) {
    if (part == PART_WALK_PANE) *rect = place;
}
void TestHome(O_Commander*, Vec3* out) { *out = home; }
void TestSetHome(O_Commander*, const Vec3& p) { home = p; }

class WalkPaneTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Installed before a pane exists, so that mode, notices, layout and home come from the
        // variables above, which are then reset because they outlast a test.
        previous = InstallWalkPaneServices({TestMode, TestNotice, TestLayout, TestHome, TestSetHome});
        mode = WALK_MODE_WALK;
        notices.clear();
        home = {};
        world = NewWorld();
        observer = new O_Observer;
        observer->Init(world);
        observer->SetZoom(35, 36);
        frame = NewFrame();
        window = NewWindow(frame, Rect{0, 0, 400, 300}, WF_PALETTE);
        window->Show();
        driver::RunUntilIdle();
    }
    void TearDown() override {
        // The panes go first because they were given the observer, then the observer, which was
        // initialised with the world, and then the world. The hooks are put back after the panes
        // are gone.
        for (O_WalkPane* p : panes) {
            window->RemovePane(p);
            p->Destroy();
        }
        observer->Destroy();
        FreeWorld(world);
        InstallWalkPaneServices(previous);
        FrameworkTest::TearDown();
    }
    // The place must be set before AfterLayout, and the observer attached before it too, as the
    // layout writes the observer's half width and height. The pane is listed so that TearDown can
    // remove it.
    O_WalkPane* NewWalkPane(Rect r) {
        place = r;
        O_WalkPane* p = new O_WalkPane;
        p->Init(0);
        p->SetOwners(nullptr, observer);
        window->AddPane(p);
        p->AfterLayout();
        panes.push_back(p);
        return p;
    }
    // Position and angles in whole units, in the order x, y, z, roll, pitch, heading, so that a
    // table can hold them as plain integers.
    std::vector<int16_t> Whole() const {
        const O_RenderContext& c = *observer;
        return {c.position[0], c.position[1], c.position[2], int16_t(c.roll), int16_t(c.pitch),
                int16_t(c.heading)};
    }

    WalkPaneServices previous{};
    O_World* world = nullptr;
    O_Observer* observer = nullptr;
    TestFrame* frame = nullptr;
    O_Window* window = nullptr;
    std::vector<O_WalkPane*> panes;
};

TEST(WalkSteps, DoublePerCellAndStopAtSix) {
    const int16_t moves[] = {0, 4, 8, 16, 32, 64, 128, 128};
    const int16_t turns[] = {0, 1, 2, 4, 8, 16, 32, 32};
    for (int16_t n = 0; n < 8; ++n) {
        // The last round tries 20 cells rather than 7, to show that the step stays at the value of
        // the sixth cell: 128 for moves and 32 for turns. Negative distances give the same steps
        // with the sign turned.
        int16_t far = n == 7 ? 20 : n;
        EXPECT_EQ(MoveStep(far), moves[n]) << far;
        EXPECT_EQ(MoveStep(int16_t(-far)), -moves[n]) << far;
        EXPECT_EQ(TurnStep(far), turns[n]) << far;
        EXPECT_EQ(TurnStep(int16_t(-far)), -turns[n]) << far;
    }
}

TEST_F(WalkPaneTest, GridCellsComeFromTheCentre) {
    struct Case {
        Rect place;
        int16_t cellWidth, cellHeight;
    };
    // The sizes agree with 12 columns and 14 rows: 120 / 12 is 10 and 84 / 14 is 6. A place 5 wide
    // or 6 high would give 0, and the cell is kept at 1, so that a division by it stays possible.
    // The height is negative because rows count upwards and screen y runs down.
    for (Case c : {Case{{0, 0, 120, 84}, 10, -6}, Case{{0, 0, 5, 84}, 1, -6}, Case{{0, 0, 120, 6}, 10, -1}}) {
        O_WalkPane* p = NewWalkPane(c.place);
        EXPECT_EQ(p->cellWidth, c.cellWidth);
        EXPECT_EQ(p->cellHeight, c.cellHeight);
    }
}

TEST_F(WalkPaneTest, TheLetterboxKeepsTheAspectWithBarsEitherSide) {
    struct Case {
        Rect place;
        int16_t a, b;
        Rect view, bar0, bar1;
        int16_t halfWidth, halfHeight;
    };
    // In the first case the height limits the view: 200 * 133 / 100 is 266 wide, leaving (400 -
    // 266) / 2 = 67 on each side. In the second the width does: 200 * 3 / 4 is 150 high, with bars
    // of 125 above and below. A ratio of 0:0 fills the pane and leaves both bars empty.
    const Case cases[] = {
        {{0, 0, 400, 200}, 133, 100, {67, 0, 333, 200}, {0, 0, 67, 200}, {333, 0, 400, 200}, 133, 100},
        {{0, 0, 200, 400}, 4, 3, {0, 125, 200, 275}, {0, 0, 200, 125}, {0, 275, 200, 400}, 100, 75},
        {{0, 0, 200, 100}, 0, 0, {0, 0, 200, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}, 100, 50},
    };
    for (const Case& c : cases) {
        O_WalkPane* p = NewWalkPane(c.place);
        p->SetAspect(c.a, c.b);
        if (c.a == 0) p->AfterLayout();
        EXPECT_EQ(R(p->viewRect), R(c.view)) << c.a << ":" << c.b;
        EXPECT_EQ(R(p->barRects[0]), R(c.bar0));
        EXPECT_EQ(R(p->barRects[1]), R(c.bar1));
        // The observer gets half of the view, not of the pane: 266 / 2 is 133 in the first case,
        // though the pane is 400 wide.
        EXPECT_EQ(observer->halfWidth, c.halfWidth);
        EXPECT_EQ(observer->halfHeight, c.halfHeight);
    }
    O_WalkPane* p = panes.back();
    // The result tells whether the ratio changed, so setting the same one again gives 0.
    EXPECT_EQ(p->SetAspect(3, 2), 1);
    EXPECT_EQ(p->SetAspect(3, 2), 0);
}

TEST_F(WalkPaneTest, AWalkingStepFollowsTheCellUnderTheMouse) {
    O_WalkPane* p = NewWalkPane({0, 0, 120, 84});  // centre (60, 42), cells 10 x -6
    struct Case {
        Point at;
        int32_t flags;
        std::vector<int16_t> after;  // x, y, z, roll, pitch, heading from the origin
    };
    // The point (85, 29) lies 25 right of the centre and 13 above it: 25 / 10 and -13 / -6 both
    // cut down to 2. Headings run from 0 to 255 and turning right lowers them, so 2 to the right
    // reads 254 and the full turn step of 32 reads 224.
    const Case cases[] = {
        {{85, 29}, 0, {0, 8, 0, 0, 0, 254}},             // col 2, row 2: forward 8, right 2
        {{85, 29}, MOUSE_CTRL, {8, 0, 8, 0, 0, 0}},      // slide right 8, rise 8
        {{85, 29}, MOUSE_SHIFT, {0, 0, 0, 2, 2, 0}},     // roll right 2, look up 2
        {{69, 47}, 0, {0, 0, 0, 0, 0, 0}},               // the centre cell: no movement
        {{60 + 10 * 20, 42}, 0, {0, 0, 0, 0, 0, 224}},   // 20 cells: as 6
    };
    for (const Case& c : cases) {
        // Back to the origin before each case, since steps add up.
        observer->SetPlacement({}, {});
        notices.clear();
        p->WalkStep(c.at, c.flags, 1);
        EXPECT_EQ(Whole(), c.after) << c.at.x << "," << c.at.y << " " << c.flags;
        // One notice per step, also for the centre cell, which changes nothing.
        EXPECT_EQ(notices, (std::vector<std::pair<int16_t, int16_t>>{{5, 1015}}));
    }

    // The centre cell still moves (by nothing): a point while recording.
    observer->SetRecording(1, 1);
    p->WalkStep({61, 43}, 0, 1);
    EXPECT_EQ(observer->PathCount(), 1);
    observer->SetRecording(0, 0);
}

TEST_F(WalkPaneTest, WalkingWaitsForTheButtonAsTheOptionSays) {
    O_WalkPane* p = NewWalkPane({0, 0, 120, 84});
    struct Case {
        uint16_t options;
        int32_t flags;
        int16_t inside, walkMode;
        bool walks;
    };
    // Without the option the pane walks while the button is up and stops while it is held; with
    // the option it is the other way round. The last two cases would walk but for the mouse being
    // outside or the mode being another one.
    const Case cases[] = {
        {0, 0, 1, WALK_MODE_WALK, true},
        {0, MOUSE_BUTTON, 1, WALK_MODE_WALK, false},
        {WALK_BUTTON_DOWN, 0, 1, WALK_MODE_WALK, false},
        {WALK_BUTTON_DOWN, MOUSE_BUTTON, 1, WALK_MODE_WALK, true},
        {0, 0, 0, WALK_MODE_WALK, false},
        {0, 0, 1, WALK_MODE_SELECT_OBJECT, false},
    };
    for (const Case& c : cases) {
        mode = c.walkMode;
        p->SetOptionFlags(c.options);
        observer->SetPlacement({}, {});
        notices.clear();
        // The point is straight above the centre, 32 / 6 = 5 rows up, so a step moves along y
        // without turning and a y other than 0 is proof of walking.
        p->WalkStep({60, 10}, c.flags, c.inside);
        EXPECT_EQ(observer->position.y != 0, c.walks) << c.options << " " << c.flags << " " << c.inside;
        EXPECT_EQ(notices.size(), c.walks ? 1u : 0u);
    }
}

TEST_F(WalkPaneTest, CollisionDetectionStopsTheStepAtAWall) {
    AddRoom(world);  // 0..20 x 0..20 x 0..10
    O_WalkPane* p = NewWalkPane({0, 0, 120, 84});
    p->SetOptionFlags(WALK_COLLISION);
    // Ten units before the wall at y = 20, so a step of 128 is far longer than the way left.
    observer->SetPlacement({F(10), F(10), F(5)}, {});
    p->WalkStep({60, 0}, 0, 1);  // row 7: 128 forward, into the wall
    EXPECT_LT(observer->position.y, F(20));
    p->SetOptionFlags(0);
    // The same step with the option off goes through the wall, which shows that the option and not
    // the room or the distance held back the first one.
    p->WalkStep({60, 0}, 0, 1);
    EXPECT_GT(observer->position.y, F(20));
}

TEST_F(WalkPaneTest, HintsFollowTheRegionAndTheModifiers) {
    // In the region number the tens are the row, 1 for above, 2 for level with and 3 for below the
    // centre, and the units the column from left to right. So 11 is up and left, 23 is right and
    // 32 is straight below.
    EXPECT_STREQ(WalkHint(11, 0), "Press the mouse button to move forward and turn to the left.");
    EXPECT_STREQ(WalkHint(11, MOUSE_CTRL), "Press the mouse button to slide up and to the left.");
    EXPECT_STREQ(WalkHint(11, MOUSE_SHIFT), "Press the mouse button to roll to the left and look up.");
    // With both keys held Ctrl wins, and the text is the one for sliding.
    EXPECT_STREQ(WalkHint(11, MOUSE_SHIFT | MOUSE_CTRL), "Press the mouse button to slide up and to the left.");
    EXPECT_STREQ(WalkHint(22, MOUSE_SHIFT), "The Cross Hair is used as a reference point for navigation.");
    EXPECT_STREQ(WalkHint(32, 0), "Press the mouse button to move backward.");
    EXPECT_STREQ(WalkHint(33, MOUSE_CTRL), "Press the mouse button to slide down and to the right.");
    EXPECT_STREQ(WalkHint(23, 0), "Press the mouse button to turn to the right.");
    // A number outside the nine regions gives an empty text rather than null.
    EXPECT_STREQ(WalkHint(40, 0), "");
}

TEST_F(WalkPaneTest, CommandsLevelGoHomeAndKeepHome) {
    O_WalkPane* p = NewWalkPane({0, 0, 120, 84});
    observer->SetPlacement({F(3), F(4), F(5)}, {F(10), F(20), F(30)});
    EXPECT_EQ(p->HandleEvent(COMMAND_LEVEL, 0), 1);
    // Level clears roll and pitch but keeps the position and the heading of 30.
    EXPECT_EQ(Whole(), (std::vector<int16_t>{3, 4, 5, 0, 0, 30}));
    EXPECT_EQ(p->HandleEvent(COMMAND_SET_HOME, 0), 1);
    EXPECT_EQ(home, (Vec3{F(3), F(4), F(5)}));
    observer->SetPlacement({F(9), F(9), F(9)}, {0, 0, F(7)});
    EXPECT_EQ(p->HandleEvent(COMMAND_GO_HOME, 0), 1);
    // The position returns to the saved home, while the heading becomes 0: home holds a place and
    // no direction.
    EXPECT_EQ(Whole(), (std::vector<int16_t>{3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(p->HandleEvent(COMMAND_LIGHTING, 0), 1);
    // Four commands were handled but there are three notices, so the list also shows that not each
    // command sends one.
    EXPECT_EQ(notices, (std::vector<std::pair<int16_t, int16_t>>{{7, 1015}, {5, 1015}, {6, 1021}}));
    // A code the pane does not know gives 0, the sign that it was not handled.
    EXPECT_EQ(p->HandleEvent(FourCharCode("ABCD"), 0), 0);
}

TEST_F(WalkPaneTest, OnlyAFullScreenPaneTakesSpaceAndEscape) {
    O_WalkPane* p = NewWalkPane({0, 0, 120, 84});
    EXPECT_EQ(p->KeyDown(' ', 0), 0);
    EXPECT_EQ(p->KeyDown(VK_ESCAPE, 0), 0);
    // An ordinary window will do here, as the keys depend on the pane having a full screen window
    // at all.
    p->SetFullScreenWindow(window);
    EXPECT_EQ(p->KeyDown(' ', 0), 1);
    EXPECT_EQ(p->KeyDown(VK_ESCAPE, 0), 1);
    EXPECT_EQ(p->KeyDown(VK_LEFT, 0), 0);  // no walking keys
}

// ---- the frame

Colour PanePixel(int x, int y) {
    // Reads from the shared offscreen image, so a pane must have been drawn first. The coordinates
    // match the pane's because the panes in these tests start at (0, 0).
    Colour c{};
    SharedOffscreen->BeginDrawing();
    SharedOffscreen->GetPixel(&c, int16_t(x), int16_t(y));
    SharedOffscreen->EndDrawing();
    return c;
}
bool IsBlack(Colour c) { return c.red == 0 && c.green == 0 && c.blue == 0; }
bool IsWhite(Colour c) { return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF; }

TEST_F(WalkPaneTest, TheFrameHasBlackBarsACrossHairAndTheGrid) {
    O_Object3D* room = AddRoom(world);
    // Red room and green box: a pixel with full red and no green can then be told from the box as
    // well as from the black and white marks.
    room->SetColor(Colour{0xFFFF, 0, 0}, MATERIAL_DEFAULT, SIDE_BOTH);
    AddBox(room, 8, 12, 0, 12, 16, 4)->SetColor(Colour{0, 0xFFFF, 0}, MATERIAL_DEFAULT, SIDE_BOTH);
    observer->SetOptions(OPTION_FILL | OPTION_EDGES);
    observer->SetPlacement({F(10), F(2), F(5)}, {});
    O_WalkPane* p = NewWalkPane({0, 0, 240, 120});  // centre (120, 60), cells 20 x -8
    p->SetOptionFlags(WALK_CROSS_HAIR | WALK_VELOCITY_GRID);
    p->SetAspect(4, 3);                              // view 160 wide, bars of 40
    p->Draw(UPDATE_EXPOSE, 0, 0);
    ASSERT_NE(SharedOffscreen, nullptr);
    // When the environment variable names a directory the frame is saved there to be looked at;
    // the checks do not depend on it.
    if (const char* dir = std::getenv("ZS_LOOK")) SaveBitmapBmp(SharedOffscreen->bitmap, (std::string(dir) + "/walk_pane.bmp").c_str());

    // Both points lie in the bars, which cover x from 0 to 39 and from 200 to 239.
    EXPECT_TRUE(IsBlack(PanePixel(5, 5)));
    EXPECT_TRUE(IsBlack(PanePixel(239, 119)));
    Colour floor = PanePixel(60, 100);  // the room's floor, inside the view
    EXPECT_EQ(floor.red, 0xFFFF);
    EXPECT_EQ(floor.green, 0);
    // Cross hair: black arms, the white ends starting on their end points
    // (so the white covers the black arm's first pixel) and excluding their own.
    for (int d = -9; d < 10; ++d) EXPECT_TRUE(IsBlack(PanePixel(120 + d, 60))) << d;
    for (int d : {-12, -11, -10, 10, 11, 12}) EXPECT_TRUE(IsWhite(PanePixel(120 + d, 60))) << d;
    EXPECT_TRUE(IsWhite(PanePixel(120, 60 - 12)));
    EXPECT_EQ(PanePixel(120 + 13, 60).red, 0xFFFF);  // the room again
    EXPECT_EQ(PanePixel(120 + 13, 60).green, 0);
    // Grid: at k = 2 a horizontal tick (white -5..5, black -3..3) and a vertical one.
    EXPECT_TRUE(IsWhite(PanePixel(120 - 5, 60 + 16)));
    EXPECT_TRUE(IsBlack(PanePixel(120 - 3, 60 + 16)));
    EXPECT_TRUE(IsBlack(PanePixel(120 + 3, 60 + 16)));
    EXPECT_TRUE(IsWhite(PanePixel(120 + 5, 60 + 16)));
    EXPECT_TRUE(IsBlack(PanePixel(120 + 40, 60 + 3)));
    EXPECT_TRUE(IsWhite(PanePixel(120 + 40, 60 + 5)));
    // At k = 6 the horizontal ticks only.
    EXPECT_TRUE(IsBlack(PanePixel(120, 60 + 48)));
    EXPECT_FALSE(IsBlack(PanePixel(120 + 120, 60)) && IsWhite(PanePixel(120 + 120, 60 + 5)));
    EXPECT_EQ(p->lastUpdateType, UPDATE_EXPOSE);
}

// ---- select clicks

struct Edit {
    // One call of the surface hook, kept so that the test can see which object and which view code
    // a click chose.
    O_Object3D* object;
    int16_t surface, viewCode;
};
// The hooks are plain functions without a place for state, so they write here; the test empties
// both lists before clicking.
std::vector<Edit> edits;
std::vector<std::pair<O_Object3D*, int16_t>> selections;
// The pane that the pick hook redraws; it has to be set before the first click.
O_WalkPane* pickingPane = nullptr;
void TestEdit(O_Commander*, O_Object3D* o, int16_t surface, int16_t code) { edits.push_back({o, surface, code}); }
void TestSelect(O_Commander*, O_Object3D* o, int16_t replace) { selections.push_back({o, replace}); }
// The Walk View answers the pick notice by drawing its frame at once.
void DrawForPick(O_Document*, int16_t, int16_t) { pickingPane->Draw(UPDATE_PAINT, 0, 0); }

TEST(SurfaceViewCodes, SideZeroIsTheInsideAndAnyOtherTheOutside) {
    // A side other than 0 or 2 must not reach the editor as a window kind.
    const int16_t sides[][2] = {{0, 7}, {2, 8}, {1, 8}, {-1, 8}, {3, 8}};
    for (auto& s : sides) EXPECT_EQ(SurfaceViewCode(s[0]), s[1]) << s[0];
}

TEST_F(WalkPaneTest, SelectClicksEditTheSurfaceOrSelectTheTopGroup) {
    O_Object3D* room = AddRoom(world);
    O_Object3D* group = NewGroup(world);
    // The box hangs in a group and the group in the room, so that selecting the top group can be
    // told from selecting the box that was hit.
    O_Object3D::AttachChild(room, group);
    O_Object3D* box = AddBox(group, 8, 12, 0, 12, 16, 4);
    observer->SetOptions(OPTION_FILL);
    observer->SetPlacement({F(10), F(2), F(5)}, {});
    O_WalkPane* p = NewWalkPane({0, 0, 240, 120});
    pickingPane = p;
    // Copies the hooks in force and replaces two, so mode, layout and notices still come from the
    // fixture. TearDown puts back the table from before SetUp, which undoes this one too.
    WalkPaneServices s = WalkPaneHooks;
    s.editSurface = TestEdit;
    s.selectObject = TestSelect;
    InstallWalkPaneServices(s);
    PickServices previousPick = InstallPickServices({DrawForPick});
    edits.clear();
    selections.clear();

    mode = WALK_MODE_SELECT_SURFACE;
    p->MouseDown({120, 100}, 0);  // the box, below the centre
    // Ends the test if the click did not reach the hook, because the next lines index the list.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].object, box);
    EXPECT_EQ(edits[0].viewCode, SURFACE_VIEW_OUTSIDE);  // its outside faces the eye
    p->MouseDown({120, 10}, 0);  // the room's wall, seen from inside
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[1].object, room);
    EXPECT_EQ(edits[1].viewCode, SURFACE_VIEW_INSIDE);

    mode = WALK_MODE_SELECT_OBJECT;
    // The same pixel as the first click, which hit the box, now gives the group above it and not
    // the room. With Shift held the replace argument is 0.
    p->MouseDown({120, 100}, MOUSE_SHIFT);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].first, group);
    EXPECT_EQ(selections[0].second, 0);
    // The fixture restores the pane's hooks but not the pick hooks, so the test does it itself.
    InstallPickServices(previousPick);
}

}  // namespace
