// The Design View pane's command codes (views, the Observer, the home point,
// levels, the prism codes) and its "Design" menu.
#include "tests/design/design_pane_fixture.h"

#include "design/design_menu.h"

using namespace design_pane_test;

namespace {

using DesignPaneCommands = DesignPaneTest;

int32_t Code(const char* s) {
    // Each char passes through uint8_t first, so a negative char can't spread its sign into the
    // higher bytes. The first letter lands in the top byte: "VTOP" becomes 0x56544F50.
    return int32_t(uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
                   uint32_t(uint8_t(s[3])));
}

TEST_F(DesignPaneCommands, TheViewCodesChooseTheSixViews) {
    const struct {
        const char* code;
        int16_t view;
    } cases[] = {{"VTOP", 1}, {"VBOT", 2}, {"VFRN", 3}, {"VBAK", 4}, {"VRIT", 5}, {"VLFT", 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(pane->HandleEvent(Code(c.code), 0), 1) << c.code;
        EXPECT_EQ(pane->view->ViewCode(), c.view) << c.code;
    }
    // The opposite view, and back.
    for (const auto& [from, to] : {std::pair{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {6, 5}}) {
        // The start view is set on the view itself, so this loop depends on VOPP alone and not on
        // the codes checked above.
        pane->view->SetViewCode(int16_t(from));
        EXPECT_EQ(pane->HandleEvent(Code("VOPP"), 0), 1);
        EXPECT_EQ(pane->view->ViewCode(), to) << from;
    }
    pane->view->SetViewCode(VIEW_RIGHT);
    pane->HandleEvent(Code("VOPP"), 0);
    pane->HandleEvent(Code("VOPP"), 0);
    EXPECT_EQ(pane->view->ViewCode(), VIEW_RIGHT);
}

TEST_F(DesignPaneCommands, EveryCodeIsRefusedDuringADrag) {
    observer->SetAngles(3, 4, 5);
    // Setting the phase by hand stands in for a press, so no mouse event has to be undone
    // afterwards.
    pane->phase = PHASE_ACTIVE;
    for (const char* c : {"TILT", "VTOP", "VOPP", "LEVL", "OCTR", "SEAL", "FLIP"})
        EXPECT_EQ(pane->HandleEvent(Code(c), 0), 0) << c;
    // The pitch set above is 4, so finding it unchanged shows TILT had no effect. The frame
    // records each SetViewCode call, so an empty list shows no view change reached it.
    EXPECT_EQ(observer->pitch, 4);
    EXPECT_TRUE(frame.viewCodes.empty());
    pane->phase = PHASE_IDLE;
}

TEST_F(DesignPaneCommands, TiltLevelsTheObserverAndTellsTheViews) {
    observer->SetAngles(3, 4, 5);
    EXPECT_EQ(pane->HandleEvent(Code("TILT"), 0), 1);
    EXPECT_EQ(observer->roll, 0);
    EXPECT_EQ(observer->pitch, 0);
    // Only roll and pitch are levelled; the direction the Observer faces has to survive.
    EXPECT_EQ(observer->heading, 5);
    EXPECT_EQ(frame.notices.back(), (Notice{6, 1015}));
}

TEST_F(DesignPaneCommands, LevelsAreAskedForAndHeldToTheRange) {
    // Results are held to 1 to 16: 40 gives 16, and 0 and -3 give 1. Hexadecimal is read, so 0x0A
    // gives 10. Text that is no number falls back to the stored count, which is held to the range
    // too: "many" with 99 stored gives 16. Ctrl uses the stored count without asking, so a stored
    // 0 gives 1.
    const struct {
        const char* typed;  // null: Cancel
        int32_t flags;
        int32_t stored;
        int16_t expected;  // -1: nothing set
    } cases[] = {
        {"40", 0, 5, 16}, {"0", 0, 5, 1}, {"-3", 0, 5, 1}, {"7", 0, 5, 7}, {"0x0A", 0, 5, 10},
        {"many", 0, 5, 5}, {"many", 0, 99, 16}, {nullptr, 0, 5, -1}, {nullptr, MOUSE_CTRL, 9, 9},
        {nullptr, MOUSE_CTRL, 0, 1},
    };
    for (const auto& c : cases) {
        // Both lists grow with each call, so they are emptied every round to let the checks below
        // see one case only.
        pane->counts.clear();
        frame.asked.clear();
        // A null answer makes the frame's AskText return 0, which is how Cancel reaches the pane.
        frame.answer = c.typed;
        frame.levels = c.stored;
        // The code counts as taken even when the dialog is cancelled and nothing is set.
        EXPECT_EQ(pane->HandleEvent(Code("LEVL"), c.flags), 1);
        if (c.expected < 0) {
            EXPECT_TRUE(pane->counts.empty());
        } else {
            ASSERT_EQ(pane->counts.size(), 1u) << (c.typed ? c.typed : "(ctrl)");
            EXPECT_EQ(pane->counts[0], std::make_pair(c.expected, int16_t(0))) << (c.typed ? c.typed : "(ctrl)");
        }
        // The last part of the recorded question is the text first offered in the dialog. It is
        // the stored count as it stands, so 99 is offered as 99 and held to 16 only afterwards.
        if (c.flags & MOUSE_CTRL)
            EXPECT_TRUE(frame.asked.empty());
        else
            EXPECT_EQ(frame.asked, std::vector<std::string>{"Levels|Set Number of Levels|" + std::to_string(c.stored)});
    }
}

TEST_F(DesignPaneCommands, TheHomePointTakesThePaneCentreAcrossTheView) {
    // By the fixture's mapping the centre pixel (40, 30) is world (0, 0), so x and y of the home
    // point go from 1 and 2 to 0 while z keeps its 3.
    const Vec2 middle = pane->PixelToWorld(pane->centre.x, pane->centre.y, 1);
    frame.home = {F(1), F(2), F(3)};
    EXPECT_EQ(pane->HandleEvent(Code("OCTR"), 0), 1);
    EXPECT_EQ(frame.home.x, middle.x);
    EXPECT_EQ(frame.home.y, middle.y);
    EXPECT_EQ(frame.home.z, F(3));
    // In the Front View the plane is x and z; y stays.
    pane->view->SetViewCode(VIEW_FRONT);
    // The home point is set again because the first OCTR already changed its x and y.
    frame.home = {F(1), F(2), F(3)};
    pane->HandleEvent(Code("OCTR"), 0);
    // MapPoint turns the centre from the pane's plane into world axes, which gives the x and z
    // expected in this view.
    const Vec3 expected = pane->view->MapPoint(1, {middle.x, middle.y, 0});
    EXPECT_EQ(frame.home.x, expected.x);
    EXPECT_EQ(frame.home.y, F(2));
    EXPECT_EQ(frame.home.z, expected.z);
}

TEST_F(DesignPaneCommands, TheObserverBecomesTheHomePointAndTheViewCentresOnIt) {
    ObserverStandIn::position = {F(6), F(-4), F(2)};
    EXPECT_EQ(pane->HandleEvent(Code("CTRV"), 0), 1);
    EXPECT_EQ(frame.home.x, F(6));
    EXPECT_EQ(frame.home.z, F(2));
    EXPECT_EQ(pane->HandleEvent(Code("OCTO"), 0), 1);
    // The centre pixel stays where it is and the world scrolls under it, so the same pixel now has
    // to map to the home point.
    const Vec2 middle = pane->PixelToWorld(pane->centre.x, pane->centre.y, 1);
    EXPECT_EQ(middle.x, F(6));
    EXPECT_EQ(middle.y, F(-4));
}

TEST_F(DesignPaneCommands, TheObserverMovesInTheViewPlaneKeepingItsDepth) {
    ObserverStandIn::position = {F(6), F(-4), F(2)};
    const Vec2 middle = pane->PixelToWorld(pane->centre.x, pane->centre.y, 1);
    EXPECT_EQ(pane->HandleEvent(Code("OTCV"), 0), 1);
    EXPECT_EQ(ObserverStandIn::position.x, middle.x);
    EXPECT_EQ(ObserverStandIn::position.y, middle.y);
    EXPECT_EQ(ObserverStandIn::position.z, F(2));
    EXPECT_EQ(frame.notices.back(), (Notice{6, 1015}));
    // To the home point, in the Right View: y and z move, x stays.
    pane->view->SetViewCode(VIEW_RIGHT);
    frame.home = {F(9), F(3), F(1)};
    pane->HandleEvent(Code("CTRO"), 0);
    // x is still the value left by OTCV, not the 9 of the home point.
    EXPECT_EQ(ObserverStandIn::position.x, middle.x);
    EXPECT_EQ(ObserverStandIn::position.y, F(3));
    EXPECT_EQ(ObserverStandIn::position.z, F(1));
}

TEST_F(DesignPaneCommands, CentreToObserverScrollsTheCentrePointToTheObserversPlace) {
    ObserverStandIn::position = {F(6), F(-4), F(2)};
    const Vec2 middle = pane->PixelToWorld(pane->centre.x, pane->centre.y, 1);
    // Both places are taken before the scroll, which changes the mapping. The centre, world (0,
    // 0), starts at pixel (40, 30) and the Observer at (52, 38); afterwards world (0, 0) has to be
    // at (52, 38).
    const Point observerPixel = pane->WorldToPixel(F(6), F(-4), 1);
    EXPECT_EQ(pane->HandleEvent(Code("CTOV"), 0), 1);
    const Point now = pane->WorldToPixel(middle.x, middle.y, 1);
    EXPECT_EQ(now.x, observerPixel.x);
    EXPECT_EQ(now.y, observerPixel.y);
}

TEST_F(DesignPaneCommands, PrismCodesAreTakenAndOtherCodesGoToTheEditingPane) {
    // Nothing is selected yet, so these codes have no object to change; what is checked is that
    // they are taken.
    for (const char* c : {"FLIP", "SNGL", "DOBL", "EXTR", "ELLP", "CONV"})
        EXPECT_EQ(pane->HandleEvent(Code(c), 0), 1) << c;
    EXPECT_EQ(pane->HandleEvent(Code("ZZZZ"), 0), 0);
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    EXPECT_EQ(pane->HandleEvent(Code("SEAL"), 0), 1);
    EXPECT_TRUE(Selected(a));
    EXPECT_EQ(pane->HandleEvent(Code("GRUP"), 0), 1);
    // RecordingDesignPane overrides Group, so the 1 is the argument it was called with and no
    // group is made.
    EXPECT_EQ(pane->groups, std::vector<int16_t>{1});
}

// ---- The Design menu

class DesignMenuTest : public DesignPaneTest {
protected:
    void SetUp() override {
        DesignPaneTest::SetUp();
        menu = new O_DesignMenu;
        ASSERT_EQ(menu->Init(pane, nullptr), 0);
    }
    void TearDown() override {
        // The menu was given the pane in Init, so it goes before the base TearDown destroys the
        // pane.
        menu->Destroy();
        DesignPaneTest::TearDown();
    }
    O_DesignMenu* menu = nullptr;
};

TEST_F(DesignMenuTest, TheMenuHoldsTheViewItemsThenTheLayerAndGroupItems) {
    EXPECT_STREQ(menu->title, "Design");
    const char* texts[] = {"Snap to Grid", "Zoom In", "Zoom Out", "", "New Layer", "Delete Layer", "Group", "Ungroup"};
    ASSERT_EQ(menu->ItemCount(), 8);
    // Menu items count from 1 and the array from 0, hence the i - 1.
    for (int16_t i = 1; i <= 8; ++i) EXPECT_STREQ(menu->Item(i)->text, texts[i - 1]) << i;
    EXPECT_NE(menu->Item(4)->separator, 0);
    // 71 is 0x47 and 8263 is 0x2047: the two shortcuts share their low byte and differ in one
    // higher bit.
    EXPECT_EQ(menu->Item(DESIGN_GROUP)->shortcut, 71u);
    EXPECT_EQ(menu->Item(DESIGN_UNGROUP)->shortcut, 8263u);
}

TEST_F(DesignMenuTest, GroupNeedsSeveralObjectsAndUngroupAGroup) {
    O_DesignObject* a = Box(world->root, -10, -5, 0, -4, 5, 4);
    O_DesignObject* b = Box(world->root, 4, -5, 0, 10, 5, 4);
    auto enabled = [&](int16_t i) { return (menu->Item(i)->flags & MENU_ITEM_ENABLED) != 0; };
    // The enabled flags follow the selection only when RefreshItems runs, so it is called again
    // after each change.
    menu->RefreshItems();
    EXPECT_FALSE(enabled(DESIGN_GROUP));
    EXPECT_FALSE(enabled(DESIGN_UNGROUP));
    pane->ToggleSelect(a, 0);
    pane->ToggleSelect(b, 0);
    menu->RefreshItems();
    EXPECT_TRUE(enabled(DESIGN_GROUP));
    EXPECT_FALSE(enabled(DESIGN_UNGROUP));
    O_DesignObject* group = design_fixture::AddGroup(world->root);
    // The calls above pass 0 and add to the selection. This one passes 1 and has to leave the
    // group alone in it, since Group goes off again although two boxes were selected.
    pane->ToggleSelect(group, 1);
    menu->RefreshItems();
    EXPECT_FALSE(enabled(DESIGN_GROUP));
    EXPECT_TRUE(enabled(DESIGN_UNGROUP));
}

TEST_F(DesignMenuTest, TheItemsSendTheirNoticesAndGroup) {
    frame.notices.clear();
    menu->DoCommand(DESIGN_NEW_LAYER, 0);
    menu->DoCommand(DESIGN_DELETE_LAYER, 0);
    menu->DoCommand(DESIGN_ZOOM_IN, 0);
    EXPECT_EQ(frame.notices, (std::vector<Notice>{{3, 1003}, {4, 1003}, {1011, ']'}}));
    menu->DoCommand(DESIGN_GROUP, 0);
    // With Shift, Group calls the pane with 0, just as Ungroup does.
    menu->DoCommand(DESIGN_GROUP, MOUSE_SHIFT);
    menu->DoCommand(DESIGN_UNGROUP, 0);
    EXPECT_EQ(pane->groups, (std::vector<int16_t>{1, 0, 0}));
}

}  // namespace

namespace {

// The pane's own menu list carries its Design menu into the menu bar.
TEST_F(DesignMenuTest, ThePaneListsItsDesignMenu) {
    ASSERT_NE(pane->designMenu, nullptr);
    ASSERT_NE(pane->MenuList(), nullptr);
    ASSERT_EQ(pane->MenuList()->Count(), 1);
    EXPECT_EQ(pane->MenuList()->MenuAt(0), pane->designMenu);
    EXPECT_STREQ(pane->designMenu->title, "Design");
}

}  // namespace
