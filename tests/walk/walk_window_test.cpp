// The Walk View window: its parts and their places, activation, the notices
// of its panes and of its document, the preferences it applies, the path
// modes, the Observer's placement without recording, full screen and export
// dispatch.
#include "walk/walk_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/button_pane.h"
#include "tests/walk/walk_window_fixture.h"
#include "tests/world/world_builder.h"
#include "walk/walk_preferences.h"
#include "world/object3d.h"

using namespace walk_window_fixture;

namespace {

// Each test opens a walk window over the fixture's document, drives it through commands, notices,
// clicks or path modes, and reads the effect on the document, the Observer and the panes. Two
// replaceable services are swapped for recorders: the shared part factory leaves its panes in
// g_bar and g_orientation, and the editor opener appends its arguments to g_opened. Notices that
// reach the document pile up in doc->notices, so tests clear that list just before the step they
// judge. Steps that need a root or the palette come after SetActiveKind, because opening the
// window alone does not provide them.
Fixed F(double v) { return Fixed(int32_t(v * 65536)); }

// A stand-in for the colour bar and the orientation pane, placed by its
// owner by its part kind as theirs are.
class PartPane : public O_Pane {
public:
    // Places nothing itself: the rectangle is handed to the owner together with the part kind, and
    // the owner fills it in. Without an owner the rectangle stays as it was passed.
    void Layout(Rect* rect, ScrollPair*, int16_t mode, int16_t) override {
        if (owner_) owner_->Layout(kind, rect, mode);
    }
    // Null until the shared part services hand over an owner.
    O_Commander* owner_ = nullptr;
    int16_t kind = 0;
    Colour colour = {0, 0, 0};
    // The three angles last handed over, replaced as a whole each time and empty until the first
    // call.
    std::vector<int16_t> angles;
};
// Both pointers are set by the factory lambdas when a part is made and reset in SetUp, so a test
// cannot pick up a pane made for an earlier one.
PartPane* g_bar = nullptr;
PartPane* g_orientation = nullptr;

// Init runs before the kind is stored, and the kind must be in place before the first Layout,
// since that is how the owner tells the parts apart.
PartPane* MakePart(int16_t kind) {
    PartPane* p = new PartPane;
    p->Init(0);
    p->kind = kind;
    return p;
}

// One call of the editor opener, kept as its arguments without the document. The pointers are
// borrowed and are compared with objects the scene still holds.
struct Opened {
    O_Object3D* object;
    Fixed zoom;
    void* surface;
    int16_t kind;
};
std::vector<Opened> g_opened;
// Takes the opener's place and opens no window, so a test can check which object, surface and kind
// were asked for.
void RecordEditor(O_Document*, O_Object3D* object, Fixed zoom, void* surface, int16_t kind) {
    g_opened.push_back({object, zoom, surface, kind});
}

// Adds the recording services to the base fixture and puts the previous ones back afterwards.
class WalkWindowParts : public WalkWindowTest {
protected:
    void SetUp() override {
        WalkWindowTest::SetUp();
        g_bar = g_orientation = nullptr;
        g_opened.clear();
        // The entries go by position: make the bar, set its owner, read its colour, then make the
        // orientation pane, set its owner, pass it three angles. The lambdas capture nothing, so
        // the panes they make are reached through the globals.
        previousParts = InstallWalkSharedPartServices(
            {[]() -> O_Pane* { return g_bar = MakePart(PART_COLOR_BAR); },
             [](O_Pane* p, O_Commander* owner) { static_cast<PartPane*>(p)->owner_ = owner; },
             [](O_Pane* p) { return static_cast<PartPane*>(p)->colour; },
             []() -> O_Pane* { return g_orientation = MakePart(PART_ORIENTATION); },
             [](O_Pane* p, O_Commander* owner) { static_cast<PartPane*>(p)->owner_ = owner; },
             [](O_Pane* p, int16_t r, int16_t pitch, int16_t h) {
                 static_cast<PartPane*>(p)->angles = {r, pitch, h};
             }});
        previousOpener = InstallWalkEditorOpener(RecordEditor);
    }
    void TearDown() override {
        // The base is torn down while the recording services are still installed; the previous
        // ones return only after that.
        WalkWindowTest::TearDown();
        InstallWalkSharedPartServices(previousParts);
        InstallWalkEditorOpener(previousOpener);
    }
    WalkSharedPartServices previousParts{};
    WalkEditorOpener previousOpener = nullptr;
};

// Turns a rectangle into left, top, right, bottom so that a whole frame can be compared in one
// expectation. Index 1 is therefore the top and index 3 the bottom.
std::vector<int16_t> R(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Checks the state right after opening, before any activation: one window holding strip and pane,
// and the shared parts already tied to this controller.
TEST_F(WalkWindowParts, OpeningPutsThePaneUnderTheStripAndNamesTheWindow) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->observer, Observer());
    EXPECT_EQ(walk->PathMode(), PATH_STOPPED);
    O_Window* w = walk->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(walk->WalkPane()->OwnerWindow(), w);
    EXPECT_EQ(walk->ToolHolder()->OwnerWindow(), w);
    // The same window also answers to the gallery kind, while the design view kind finds nothing
    // here.
    EXPECT_EQ(walk->FindWindowOfKind(COMMANDER_KIND_GALLERY), w);
    EXPECT_EQ(walk->FindWindowOfKind(COMMANDER_KIND_DESIGN_VIEW), nullptr);
    char title[256];
    walk->GetTitle(title);
    EXPECT_STREQ(title, "Walk View");
    // A title given from outside is ignored, so the second reading must equal the first.
    walk->SetTitle("anything");
    walk->GetTitle(title);
    EXPECT_STREQ(title, "Walk View");

    Rect client;
    w->GetBounds(&client);
    EXPECT_EQ(R(walk->ToolHolder()->frame)[1], 0);
    EXPECT_EQ(R(walk->ToolHolder()->frame)[3], TOOL_HOLDER_HEIGHT);
    // The pane starts exactly where the strip ends and takes the rest of the client area, so a
    // change of the strip's height moves the pane's top with it.
    EXPECT_EQ(R(walk->WalkPane()->frame), (std::vector<int16_t>{0, TOOL_HOLDER_HEIGHT, client.right, client.bottom}));
    // The shared parts are the document's, kept once for all its windows.
    EXPECT_EQ(doc->MakePart(walk, PART_PATH_BUTTONS), walk->pathButtons);
    EXPECT_EQ(doc->MakePart(walk, PART_LENS), walk->lens);
    EXPECT_EQ(walk->colorBar, g_bar);
    EXPECT_EQ(walk->pathButtonPane->Buttons(), walk->pathButtons);
    EXPECT_EQ(walk->pathButtons->Owner(), walk);
    EXPECT_EQ(g_bar->owner_, walk);
    EXPECT_EQ(walk->lens->ownerWindow, walk);
}

// The parts are placed relative to each other: bar at the top, buttons at the bottom, orientation
// directly above the buttons, and the lens in what is left. A wrong frame for one part therefore
// shows up in its neighbours as well.
TEST_F(WalkWindowParts, TheSharedPartsStandInThePaletteOneAgainstTheOther) {
    doc->palette = NewWindow(frame, Rect{400, 40, 520, 400}, WF_PALETTE);
    doc->palette->Show();
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    // Activation is what brings the shared parts into the palette, which was created before the
    // window was opened.
    walk->SetActiveKind(ACTIVE_OTHER_KIND);
    driver::RunUntilIdle();
    for (O_Pane* p : {static_cast<O_Pane*>(walk->pathButtonPane), static_cast<O_Pane*>(g_bar),
                      static_cast<O_Pane*>(g_orientation), static_cast<O_Pane*>(walk->lens)})
        EXPECT_EQ(p->OwnerWindow(), doc->palette);
    Rect client;
    doc->palette->GetBounds(&client);
    const Rect& buttons = walk->pathButtonPane->frame;
    EXPECT_EQ(buttons.bottom, client.bottom);
    EXPECT_EQ(buttons.left, 0);
    EXPECT_EQ(R(g_bar->frame), (std::vector<int16_t>{0, 0, client.right, COLOR_BAR_HEIGHT}));
    EXPECT_EQ(R(g_orientation->frame),
              (std::vector<int16_t>{buttons.left, int16_t(buttons.top - ORIENTATION_HEIGHT), buttons.right, buttons.top}));
    EXPECT_EQ(R(walk->lens->frame),
              (std::vector<int16_t>{buttons.left, COLOR_BAR_HEIGHT, buttons.right, g_orientation->frame.top}));
    // The activation shows the Observer's angles on the cube.
    EXPECT_EQ(g_orientation->angles, (std::vector<int16_t>{0, 0, 0}));
    // Once more: nothing moves twice.
    walk->SetActiveKind(ACTIVE_OTHER_KIND);
    // A second activation that added the parts again would raise the count above four.
    EXPECT_EQ(doc->palette->PaneCount(), 4);
}

// Sends each notice through MenuCommand and compares what the document receives and whether it
// ends up modified.
TEST_F(WalkWindowParts, PaneNoticesGoToTheDocumentAsTheTableSays) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    walk->SetActiveKind(ACTIVE_OTHER_KIND);
    // The sender matters: the root's address is one case, and the other value merely has to differ
    // from it.
    uintptr_t root = uintptr_t(doc->Root()), other = 0x5150;
    struct Case {
        Notice given;
        std::vector<Notice> forwarded;
        int16_t modified;
    };
    // In the first row (other, 5, 1015, 9) goes on as (0, 5, 1015, 0), losing sender and extra,
    // and marks the document modified. In the third row the root as sender becomes 0 while the
    // extra 1 is kept. An empty list means that the notice goes no further.
    const Case cases[] = {
        {{other, 5, 1015, 9}, {{0, 5, 1015, 0}}, 1},
        {{other, 5, 1017, 9}, {{0, 5, 1017, 0}}, 0},
        {{root, 6, 1018, 1}, {{0, 6, 1018, 1}}, 0},
        {{other, 6, 1018, 0}, {{other, 6, 1018, 0}}, 0},
        {{other, 6, 1019, 3}, {{other, 6, 1019, 3}}, 0},
        {{other, 6, 1020, 3}, {{0, 6, 1020, 0}}, 0},
        {{other, 7, 1015, 3}, {{0, 7, 1015, 0}}, 0},
        {{other, 7, 1020, 3}, {}, 0},
        {{other, 7, 1014, 3}, {{0, 7, 1014, 0}}, 0},
        {{other, 8, 1016, 1}, {}, 0},
        {{other, 2, 1015, 1}, {}, 0},
    };
    for (const Case& c : cases) {
        doc->notices.clear();
        // Both the notice list and the modified flag would otherwise carry over from the row
        // before.
        doc->SetModified(0);
        walk->MenuCommand(c.given.sender, c.given.type, c.given.reason, c.given.extra);
        EXPECT_EQ(doc->notices, c.forwarded) << c.given.type << "," << c.given.reason;
        EXPECT_EQ(doc->GetModified(), c.modified) << c.given.type << "," << c.given.reason;
    }
    // Recording on and off through the document, and a play of an empty path.
    walk->MenuCommand(0, 8, 1015, 1);
    EXPECT_EQ(Observer()->recording, 1);
    walk->MenuCommand(0, 8, 1015, 0);
    EXPECT_EQ(Observer()->recording, 0);
    doc->notices.clear();
    walk->MenuCommand(0, 9, 1015, 0);
    // With no points recorded, asking for play sends the document nothing.
    EXPECT_TRUE(doc->notices.empty());
    // (7, 1020) turns nothing: it only shows the angles.
    Observer()->SetOrientation(0, 3, 64);
    walk->MenuCommand(0, 7, 1020, 0);
    EXPECT_EQ(g_orientation->angles, (std::vector<int16_t>{0, 3, 64}));
}

// Runs the same two commands before and after activation: first they must leave everything as it
// was, then they must colour the sky and open the lighting editor.
TEST_F(WalkWindowParts, TheSkyAndTheLightingWindowWaitForTheRoot) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    Colour before = doc->Root()->colour2;
    // The three channels differ, so a swapped red and blue would be noticed below.
    g_bar->colour = Colour{0x1200, 0x3400, 0x5600};
    // Before the first activation there is no root to colour or to light.
    walk->MenuCommand(0, 6, 1006, 0);
    walk->MenuCommand(0, 6, 1021, 0);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(doc->Root()->colour2.red, before.red);
    EXPECT_EQ(doc->GetModified(), 0);

    walk->SetActiveKind(ACTIVE_OTHER_KIND);
    doc->notices.clear();
    walk->MenuCommand(0, 6, 1006, 0);
    Colour sky = doc->Root()->colour2;
    EXPECT_EQ(sky.red, 0x1200);
    EXPECT_EQ(sky.blue, 0x5600);
    EXPECT_EQ(doc->GetModified(), 1);
    EXPECT_TRUE(doc->notices.empty());  // coloured at once, no undo, no notice
    walk->MenuCommand(0, 6, 1021, 0);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].object, doc->Root());
    EXPECT_EQ(g_opened[0].kind, COMMANDER_KIND_LIGHTING);
    EXPECT_EQ(g_opened[0].zoom, 0);
}

// Walks the two preference groups through unchanged, forced and changed, and reads the outcome
// from the pane and the Observer.
TEST_F(WalkWindowParts, PreferencesBecomePaneBitsAspectAndTheOptionWord) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    O_WalkPane* pane = walk->WalkPane();
    auto* nav = Group<O_NavigationPrefs>(PREF_NAVIGATION);
    auto* render = Group<O_RenderPrefs>(PREF_RENDER);
    nav->flags = 9;
    nav->aspect[0] = 133;
    nav->aspect[1] = 100;
    nav->aspectSwitch = 0;
    // Marked unchanged after editing, so the unforced call that follows has to pass over the new
    // values.
    nav->SetChanged(PREF_UNCHANGED);
    render->style = 10;
    render->seeThrough = 0;
    render->SetChanged(PREF_UNCHANGED);
    // Unchanged groups are left alone unless forced.
    walk->ApplyPreferences(doc->GetPreferences(), 0);
    EXPECT_NE(pane->optionFlags, 0x801);
    walk->ApplyPreferences(doc->GetPreferences(), 1);
    EXPECT_EQ(pane->optionFlags, WALK_BUTTON_DOWN | WALK_COLLISION);
    // With the switch off the pane gets 0 here, although the group holds 133.
    EXPECT_EQ(pane->aspect[0], 0);
    // The expected word comes from the same render group, so this checks that the word arrives at
    // the Observer, not how it is composed.
    EXPECT_EQ(Observer()->GetOptions(0xFFFF), RenderOptionWord(*render));
    // A changed group is applied without force; the letterbox follows the
    // switch.
    nav->aspectSwitch = 1;
    nav->SetChanged(1);
    walk->ApplyPreferences(doc->GetPreferences(), 0);
    EXPECT_EQ(pane->aspect[0], 133);
    EXPECT_EQ(pane->aspect[1], 100);
    // With 133 to 100 in force the picture no longer fills the width of the pane.
    EXPECT_LT(pane->viewRect.right - pane->viewRect.left, pane->visible.right);
    // The document's (1, 1028) applies them forced, (7, 1028) only changed.
    nav->flags = 2;
    nav->SetChanged(PREF_UNCHANGED);
    walk->Notify(0, 7, 1028, 0);
    EXPECT_EQ(pane->optionFlags, WALK_BUTTON_DOWN | WALK_COLLISION);
    walk->Notify(0, 1, 1028, 0);
    // The new bits replace the old ones: button and collision are gone, not merged with the cross
    // hair.
    EXPECT_EQ(pane->optionFlags, WALK_CROSS_HAIR);
}

TEST_F(WalkWindowParts, DocumentNoticesRedrawThePaneAtOnce) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    O_WalkPane* pane = walk->WalkPane();
    struct Case {
        int16_t type, reason;
        bool redraws;
    };
    // Type and reason decide together: 1015 and 1017 redraw with type 5, but 1015 does not with
    // type 9 nor 1017 with type 6, and 1002 redraws with type 1 but not with type 5.
    const Case cases[] = {{5, 1015, true}, {5, 1017, true}, {5, 1002, false}, {1, 1002, true},
                          {7, 1026, true}, {3, 1014, true}, {6, 1001, true}, {6, 1017, false},
                          {4, 1003, false}, {9, 1015, false}};
    for (const Case& c : cases) {
        // Zero marks that no update has happened; without the reset a redraw from an earlier row
        // would be taken for this one.
        pane->lastUpdateType = 0;
        walk->Notify(0, c.type, c.reason, 0);
        EXPECT_EQ(pane->lastUpdateType, c.redraws ? UPDATE_PAINT : 0) << c.type << "," << c.reason;
    }
}

// Goes through record, stop and play by SetPathMode and follows each step on the Observer and on
// the buttons, where index 0 is record, 1 is stop and 2 is play.
TEST_F(WalkWindowParts, PathModesRecordPlayAndStopThroughTheDocument) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    O_Observer* o = Observer();
    o->SetRecording(1, 1);
    // Leaves one old point behind, so that the empty path after recording starts proves it was
    // cleared.
    o->Move(4, 0, 0, 0, 0, 0);
    o->SetRecording(0, 0);
    ASSERT_EQ(o->PathCount(), 1);
    walk->SetPathMode(PATH_RECORDING);
    EXPECT_EQ(o->recording, 1);
    EXPECT_EQ(o->PathCount(), 0);  // a new path
    EXPECT_EQ(GetButtonStateAt(walk->pathButtons, 0), 1);
    for (int i = 0; i < 3; ++i) o->Move(8, 0, 0, 0, 0, 0);
    walk->SetPathMode(PATH_STOPPED);
    EXPECT_EQ(o->recording, 0);
    // Stopping keeps the three recorded points; the count must hold before the first one is read.
    ASSERT_EQ(o->PathCount(), 3);
    Vec3 first = o->PathPoint(0)->position;
    EXPECT_EQ(GetButtonStateAt(walk->pathButtons, 1), 1);

    // Play shows Play while the path runs, then Stop; the mode is Stop again.
    static int16_t shownPlay = 0;
    // The hook lambda captures nothing, so it reaches the buttons through a static. The pointer is
    // assigned on its own line because a static initialiser would run only once and keep the first
    // window's buttons.
    static O_WalkPathButtons* buttons = nullptr;
    buttons = walk->pathButtons;
    ObserverHostServices previous = ObserverHooks;
    // This hook is called while the path runs: it notes the state of the play button and answers
    // 1, which ends the play.
    InstallObserverHostServices({nullptr, []() -> uint32_t {
                                     shownPlay = GetButtonStateAt(buttons, 2);
                                     return 1;
                                 }});
    walk->SetPathMode(PATH_PLAYING);
    // The play has finished by the time SetPathMode returns, so the global hooks can be put back
    // here.
    InstallObserverHostServices(previous);
    EXPECT_EQ(shownPlay, 1);
    EXPECT_EQ(walk->PathMode(), PATH_STOPPED);
    EXPECT_EQ(GetButtonStateAt(walk->pathButtons, 1), 1);
    EXPECT_EQ(GetButtonStateAt(walk->pathButtons, 2), 0);
    EXPECT_EQ(o->position.y, first.y);  // the first point shown, then stopped
    // Rules out a match of two zeros above, which would say nothing about the play.
    EXPECT_NE(first.y, 0);
}

TEST_F(WalkWindowParts, SettingThePlacementRoundsAndRecordsNothing) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    O_Observer* o = Observer();
    // Recording is on, so an empty path afterwards shows that the placement was kept out of it.
    o->SetRecording(1, 1);
    // Halves round upwards: 10.5 becomes 11, -1.5 becomes -1 and 2.25 becomes 2, as adding one
    // half and taking the floor gives. The angles follow the same rule, 0.5 to 1 and 63.5 to 64.
    walk->SetObserverPlacement(Vec3{F(10.5), F(-1.5), F(2.25)}, Vec3{F(0.5), 0, F(63.5)});
    EXPECT_EQ(o->PathCount(), 0);
    // The cast reaches the render context's own position, an array of whole numbers, which the
    // Observer's member of the same name hides.
    EXPECT_EQ(static_cast<O_RenderContext*>(o)->position[0], 11);
    EXPECT_EQ(static_cast<O_RenderContext*>(o)->position[1], -1);
    EXPECT_EQ(static_cast<O_RenderContext*>(o)->position[2], 2);
    EXPECT_EQ(o->heading, 64);
    EXPECT_EQ(o->roll, 1);
    // The document's move goes to every walk window the same way.
    doc->MoveObserver(ObserverPlacement{Vec3{F(3), F(4), F(5)}, Vec3{0, 0, F(32)}});
    EXPECT_EQ(static_cast<O_RenderContext*>(o)->position[0], 3);
    EXPECT_EQ(o->heading, 32);
}

// The pane moves to a window of its own and back, while the tool strip is left without a window in
// between.
TEST_F(WalkWindowParts, FullScreenShowsThePaneAloneAndComesBack) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    O_WalkPane* pane = walk->WalkPane();
    O_Window* windowed = pane->OwnerWindow();
    walk->SetFullScreen(1);
    driver::RunUntilIdle();
    O_Window* full = pane->OwnerWindow();
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full, windowed);
    EXPECT_EQ(pane->fullScreenWindow, full);
    EXPECT_EQ(full->PaneCount(), 1);
    EXPECT_EQ(walk->ToolHolder()->OwnerWindow(), nullptr);
    Rect client;
    full->GetBounds(&client);
    // Alone in its window the pane fills the client area from the top, with no room kept for the
    // strip.
    EXPECT_EQ(R(pane->frame), R(client));
    // Space redraws and Escape is taken while alone on the screen.
    EXPECT_EQ(pane->KeyDown(' ', 0), 1);
    EXPECT_EQ(pane->KeyDown(VK_ESCAPE, 0), 1);

    walk->SetFullScreen(0);
    driver::RunUntilIdle();
    EXPECT_EQ(pane->fullScreenWindow, nullptr);
    EXPECT_EQ(walk->ToolHolder()->OwnerWindow(), pane->OwnerWindow());
    EXPECT_EQ(pane->frame.top, TOOL_HOLDER_HEIGHT);
    // Back in the ordinary window Escape is answered with 0, meaning not taken.
    EXPECT_EQ(pane->KeyDown(VK_ESCAPE, 0), 0);
}

// Uses a box inside a group inside a room to tell the two tools apart: the surface tool answers
// with the box itself, the object tool with the group around it.
TEST_F(WalkWindowParts, SelectClicksEditOrSelectAndGoBackToWalking) {
    O_Object3D* room = world_builder::AddBox(doc->Root(), -200, -200, 0, 200, 200, 100);
    O_Object3D* group = world_builder::NewGroup(doc->World());
    O_Object3D::AttachChild(room, group);
    O_Object3D* box = world_builder::AddBox(group, -40, 60, 0, 40, 100, 60);
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    walk->SetActiveKind(ACTIVE_OTHER_KIND);
    // The box spans x -40 to 40, y 60 to 100 and z 0 to 60, so from (0, -150, 30) the middle of
    // its near face lies straight ahead, 210 units away, under the centre of the pane.
    Observer()->SetPlacement(Vec3{0, F(-150), F(30)}, Vec3{0, 0, 0});
    walk->RelocateAndRedraw();
    O_WalkPane* pane = walk->WalkPane();
    O_WalkToolStrip* strip = walk->ToolHolder()->Strip();

    strip->Press(STRIP_SELECT_SURFACE);
    EXPECT_EQ(walk->HolderWalkMode(), 3);
    pane->MouseDown(pane->centre, MOUSE_BUTTON);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].object, box);
    ASSERT_NE(g_opened[0].surface, nullptr);
    bool ownSurface = false;
    // Any of the box's own surfaces will do; the loop only establishes that the pointer belongs to
    // the box.
    for (int32_t i = 0; i < box->SurfaceCount(); ++i) ownSurface |= box->SurfaceAt(i) == g_opened[0].surface;
    EXPECT_TRUE(ownSurface);
    EXPECT_EQ(g_opened[0].kind, SURFACE_VIEW_OUTSIDE);  // seen from outside
    // The select tools serve for one click, which is why the strip is pressed again before each
    // further click.
    EXPECT_EQ(walk->HolderWalkMode(), HOLDER_MODE_WALK);
    EXPECT_EQ(GetButtonStateAt(strip, STRIP_WALK), 1);
    EXPECT_EQ(GetButtonStateAt(strip, STRIP_SELECT_SURFACE), 0);

    // Selecting picks the top group, replacing the selection without Shift.
    strip->Press(STRIP_SELECT_OBJECT);
    doc->notices.clear();
    pane->MouseDown(pane->centre, MOUSE_BUTTON);
    // The pick notice draws the frame that finds the object.
    EXPECT_EQ(doc->notices, (std::vector<Notice>{{0, 5, 1017, 0}, {uintptr_t(group), 6, 1018, 1}}));
    EXPECT_EQ(walk->HolderWalkMode(), HOLDER_MODE_WALK);
    strip->Press(STRIP_SELECT_OBJECT);
    doc->notices.clear();
    pane->MouseDown(pane->centre, MOUSE_BUTTON | MOUSE_SHIFT);
    // The last field is 0 with Shift held and 1 without it, which is how the document learns
    // whether to replace the selection.
    EXPECT_EQ(doc->notices, (std::vector<Notice>{{0, 5, 1017, 0}, {uintptr_t(group), 6, 1018, 0}}));
}

TEST_F(WalkWindowParts, TheLensPaneStoresItsLensAsAChange) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    auto* nav = Group<O_NavigationPrefs>(PREF_NAVIGATION);
    walk->lens->lens = 50;
    doc->notices.clear();
    walk->lens->StoreLens();
    EXPECT_EQ(nav->lens, 50);
    // The change mark is already taken back here, so the new lens must have been applied during
    // the notice sent by StoreLens.
    EXPECT_EQ(nav->GetChanged(), 0);
    EXPECT_EQ(doc->notices, (std::vector<Notice>{{0, 7, 1014, 0}}));
    EXPECT_EQ(Observer()->zoomNumerator, 50);  // applied while marked
}

TEST_F(WalkWindowParts, ClosingTheWindowEndsTheControllerAndKeepsTheSharedParts) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    O_WalkPathButtons* buttons = walk->pathButtons;
    // Fetched before closing, since the document no longer finds the window by kind afterwards.
    O_Window* w = walk->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(w->PaneCount(), 2);
    doc->CloseWindowEntry(w, WN_CLOSING);
    EXPECT_EQ(doc->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW), nullptr);
    EXPECT_EQ(w->PaneCount(), 0);  // its own panes went with it
    // Closing the entry takes the panes out but leaves the window object to be destroyed here,
    // after its count was read.
    w->Destroy();
    // Opened again, it borrows the same shared parts.
    O_WalkWindow* again = OpenWalk();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pathButtons, buttons);
    EXPECT_EQ(again->pathButtonPane->Buttons(), buttons);
}

// Unsupported formats answer -1, while 8, 11 and 13 answer 0 even with a null first argument.
TEST_F(WalkWindowParts, ExportOfAnotherKindAnswersMinusOne) {
    O_WalkWindow* walk = OpenWalk();
    ASSERT_NE(walk, nullptr);
    for (int16_t format : {0, 1, 2, 6, 7, 9, 15}) EXPECT_EQ(walk->Export(nullptr, format), -1) << format;
    for (int16_t format : {8, 11, 13}) EXPECT_EQ(walk->Export(nullptr, format), 0) << format;
}

}  // namespace
