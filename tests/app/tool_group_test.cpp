// Tool groups and the button pane's layout: what the owner commander is told,
// the selections each group keeps, and where the pane places itself.
#include "app/tool_group.h"

#include "app/button_pane.h"
#include "app/commander.h"
#include "framework_fixture.h"

namespace {

// The defaulted comparison lets a whole list of calls be checked with one EXPECT_EQ, order
// included.
struct Told {
    int16_t glyph;
    int32_t flags;
    int16_t kind;
    bool operator==(const Told&) const = default;
};

// Stands at the owner's end and records instead of acting. Ordinary groups report a choice through
// KeyCommand, the flag group through Broadcast, and the two lists are kept apart so a test can
// show that one of them stayed empty.
class RecordingCommander : public O_Commander {
public:
    void KeyCommand(int16_t glyph, int32_t flags, int16_t kind) override { keys.push_back({glyph, flags, kind}); }
    // The last argument is not recorded, so no test here checks it.
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t extra) override {
        broadcasts.push_back({sender, type, reason});
    }
    std::vector<Told> keys;
    struct Cast {
        uintptr_t sender;
        int16_t type, reason;
    };
    std::vector<Cast> broadcasts;
};

class ToolGroupTest : public FrameworkTest {
protected:
    // The groups go before the commander they hold as owner, and both before the fixture's own
    // clean-up. Groups attached as flyouts are in the list too and are deleted one by one like the
    // rest.
    void TearDown() override {
        for (O_ButtonList* g : groups) DeleteButtonList(g);
        if (commander) commander->Destroy();
        FrameworkTest::TearDown();
    }
    // The first group made also makes the commander, which all later groups of the test share.
    // Fill runs before the owner is set, so the first selection is not reported and the recorded
    // calls begin with the test's own actions.
    template <class G>
    G* NewGroup() {
        G* g = new G;
        g->Fill();
        groups.push_back(g);
        if (!commander) {
            commander = new RecordingCommander;
            commander->Init(nullptr);
        }
        g->SetOwner(commander);
        return g;
    }
    // One entry per button in index order, 1 for a selected button and 0 for the others.
    std::vector<int16_t> States(O_ButtonList* g) {
        std::vector<int16_t> s;
        for (int32_t i = 0; i < g->Count(); ++i) s.push_back(GetButtonStateAt(g, i));
        return s;
    }
    std::vector<O_ButtonList*> groups;
    RecordingCommander* commander = nullptr;
};

using S = std::vector<int16_t>;

// Not every group starts with its first button selected: the split group starts with none and the
// flag group with all three on.
TEST_F(ToolGroupTest, FillGivesEachGroupItsGlyphsAndFirstSelection) {
    struct Case {
        O_ToolGroup* group;
        int16_t columns;
        std::vector<int> glyphs;
        S states;
    } cases[] = {
        {NewGroup<O_DrawToolGroup>(), 5, {39, 38, 37, 36, 35}, {1, 0, 0, 0, 0}},
        {NewGroup<O_ToolPairGroup>(), 2, {138, 57}, {1, 0}},
        {NewGroup<O_ModePairGroup>(), 2, {101, 85}, {1, 0}},
        {NewGroup<O_SplitToolGroup>(), 3, {96, 95, 94}, {0, 0, 0}},
        {NewGroup<O_FlagToolGroup>(), 3, {70, 68, 69}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.group->columns, c.columns);
        std::vector<int> glyphs;
        for (int32_t i = 0; i < c.group->Count(); ++i) glyphs.push_back(GetButtonGlyphAt(c.group, i));
        EXPECT_EQ(glyphs, c.glyphs);
        EXPECT_EQ(States(c.group), c.states);
    }
    // The cast holds because the fifth entry was made as an O_FlagToolGroup. All three flags on
    // give 4 + 2 + 1 = 7.
    EXPECT_EQ(static_cast<O_FlagToolGroup*>(cases[4].group)->GetFlags(), 7);
}

// Button 2 carries glyph 37 and button 4 glyph 35. The reported kind is 1 for a plain click and 2
// for a double click, and each new choice clears the one before.
TEST_F(ToolGroupTest, AClickTellsTheOwnerTheGlyphAndSelectsOnlyThatButton) {
    O_DrawToolGroup* g = NewGroup<O_DrawToolGroup>();
    // The two fields get different values on purpose. After the clicks previousChoice is 0, which
    // can only have come from previousSource: the value set here was 3 and the button selected
    // before the last click was 2.
    g->previousSource = 0;
    g->previousChoice = 3;
    ClickButton(g, 2, 2, 0, 8);
    ClickButton(g, 4, 4, MOUSE_DOUBLE, 8);
    EXPECT_EQ(commander->keys, (std::vector<Told>{{37, 0, 1}, {35, MOUSE_DOUBLE, 2}}));
    EXPECT_EQ(States(g), (S{0, 0, 0, 0, 1}));
    EXPECT_EQ(g->previousChoice, 0);  // from its source field, not the last choice
    // A click on the selected button toggles it off, and Choose selects it again.
    ClickButton(g, 4, 4, 0, 8);
    EXPECT_EQ(States(g), (S{0, 0, 0, 0, 1}));
}

// Selecting button 3 (glyph 36) stores the old selection, 0, as previousChoice. The first swap
// goes to button 0 (glyph 39) and leaves 3 to return to, so the second swap ends on glyph 36
// again. Each step is reported to the owner.
TEST_F(ToolGroupTest, CommandTwoTwiceReturnsToTheButtonItStartedFrom) {
    O_DrawToolGroup* g = NewGroup<O_DrawToolGroup>();
    HandleToolGroupCommand(g, 3, TOOL_COMMAND_SELECT);
    EXPECT_EQ(States(g), (S{0, 0, 0, 1, 0}));
    EXPECT_EQ(g->previousChoice, 0);
    HandleToolGroupCommand(g, 0, TOOL_COMMAND_SWAP);
    EXPECT_EQ(SelectedToolGlyph(g, 0), 39);
    HandleToolGroupCommand(g, 0, TOOL_COMMAND_SWAP);
    EXPECT_EQ(SelectedToolGlyph(g, 0), 36);
    EXPECT_EQ(commander->keys, (std::vector<Told>{{36, 0, 1}, {39, 0, 1}, {36, 0, 1}}));
    HandleToolGroupCommand(g, 0, 9);  // unknown: nothing
    EXPECT_EQ(commander->keys.size(), 3u);
}

// Cycling works on the flyout of the selected button. The flyout moves its own selection from 39
// to 38, the button that opens it takes over glyph 38, and the owner is told that glyph as if it
// had been clicked.
TEST_F(ToolGroupTest, CommandThreeCyclesTheSelectedFlyoutAndTellsTheNewGlyph) {
    O_DrawToolGroup* g = NewGroup<O_DrawToolGroup>();
    O_ToolGroup* flyout = NewGroup<O_DrawToolGroup>();  // 39, 38, ... with 39 selected
    SetButtonFlyoutAt(g, 0, flyout);
    HandleToolGroupCommand(g, 0, TOOL_COMMAND_CYCLE);
    EXPECT_EQ(GetButtonGlyphAt(g, 0), 38);
    EXPECT_EQ(commander->keys.back(), (Told{38, 0, 1}));
    EXPECT_EQ(SelectedToolGlyph(flyout, 0), 38);
}

// Fill makes buttons 0 to 2, and the two added here become 3 and 4, the second part. The click on
// 3 clears 4 but leaves 1 alone, so each part keeps its own selection.
TEST_F(ToolGroupTest, TheSplitGroupKeepsOneSelectionInEachPart) {
    O_SplitToolGroup* g = NewGroup<O_SplitToolGroup>();
    AddButton(g, 39);
    AddButton(g, 38);
    ClickButton(g, 1, 1, 0, 8);
    ClickButton(g, 4, 4, 0, 8);
    ClickButton(g, 3, 3, 0, 8);
    EXPECT_EQ(States(g), (S{0, 1, 0, 1, 0}));
    // The number is the index where the second part begins: the search from 3 finds glyph 39,
    // while the plain query finds 95 in the first part.
    EXPECT_EQ(SelectedToolGlyphSplit(g, 3), 39);
    EXPECT_EQ(SelectedToolGlyph(g, 0), 95);
}

// The buttons stand for 4, 2 and 1 in order, so the flags go from 7 to 3 to 1. The third click
// would leave 0; the button is pressed again and the value stays 1.
TEST_F(ToolGroupTest, AFlagGroupNeverEndsWithAllThreeOff) {
    O_FlagToolGroup* g = NewGroup<O_FlagToolGroup>();
    ClickButton(g, 0, 0, 0, 8);  // 70 off: 2 | 1
    EXPECT_EQ(g->GetFlags(), 3);
    ClickButton(g, 1, 1, 0, 8);
    EXPECT_EQ(g->GetFlags(), 1);
    ClickButton(g, 2, 2, 0, 8);  // the last one on: pressed again
    EXPECT_EQ(g->GetFlags(), 1);
    EXPECT_EQ(States(g), (S{0, 0, 1}));
    // Three clicks give three broadcasts, so the click that changed nothing in the end is reported
    // as well.
    ASSERT_EQ(commander->broadcasts.size(), 3u);
    EXPECT_EQ(commander->broadcasts[0].sender, uintptr_t(g));
    EXPECT_EQ(commander->broadcasts[0].type, 6);
    EXPECT_EQ(commander->broadcasts[0].reason, 1036);
    EXPECT_TRUE(commander->keys.empty());
}

TEST_F(ToolGroupTest, TheOwnerReachesEveryFlyoutDeeply) {
    O_DrawToolGroup* g = NewGroup<O_DrawToolGroup>();
    O_ToolGroup* inner = NewGroup<O_ToolPairGroup>();
    O_ToolGroup* innermost = NewGroup<O_ModePairGroup>();
    SetButtonFlyoutAt(inner, 1, innermost);
    SetButtonFlyoutAt(g, 2, inner);
    // NewGroup has already set the owner on both groups. Without clearing it the checks below
    // would pass even if the deep call reached nothing.
    inner->SetOwner(nullptr);
    innermost->SetOwner(nullptr);
    SetToolGroupOwnerDeep(g, commander);
    EXPECT_EQ(inner->Owner(), commander);
    EXPECT_EQ(innermost->Owner(), commander);
}

// ---- Button pane layout ---------------------------------------------------------------------

class AnchorPane : public TestPane {
public:
    // Gives fixed bounds, so the expected positions can be worked out from the rectangle below
    // without laying out a window around the anchor.
    void GetBounds(Rect* out) override { *out = bounds; }
    Rect bounds = {100, 50, 150, 80};
};

// The list measures 50 x 46 and the anchor spans 100, 50 to 150, 80. Right of it the pane starts
// at x 150 and ends at 200, 96; below it starts at y 80; above it ends at y 50 and so starts at 50
// - 46 = 4. Without an anchor the pane is set against the rectangle passed in: at the bottom right
// of 300, 200 it starts at 250, 154.
TEST_F(ToolGroupTest, TheButtonPanePlacesItselfAgainstItsAnchorOrItsRectangle) {
    O_ButtonList* list = new O_ButtonList;
    ResetButtonList(list, 2);
    for (int i = 0; i < 3; ++i) AddButton(list, 39);  // bounds 50 x 46
    O_ButtonPane* pane = new O_ButtonPane;
    pane->Init(0);
    pane->SetButtons(list);
    AnchorPane* anchor = new AnchorPane;
    anchor->Init(0);
    struct Case {
        bool anchored;
        int16_t mode, layoutMode;
        Rect expected;
    } cases[] = {
        {true, ALIGN_RIGHT_OF, LAYOUT_ATTACH, {150, 50, 200, 96}},
        {true, ALIGN_BELOW, LAYOUT_ATTACH, {100, 80, 150, 126}},
        {true, ALIGN_ABOVE, LAYOUT_ATTACH, {100, 4, 150, 50}},
        {true, ALIGN_BOUNDS, LAYOUT_ATTACH, {10, 20, 300, 200}},
        {false, ALIGN_OFFSET, LAYOUT_ATTACH, {0, 0, 50, 46}},
        {false, ALIGN_BOTTOM_LEFT, LAYOUT_ATTACH, {10, 154, 50, 200}},
        {false, ALIGN_BOTTOM_RIGHT, LAYOUT_ATTACH, {250, 154, 300, 200}},
        {false, ALIGN_TOP_RIGHT, LAYOUT_ATTACH, {250, 20, 300, 46}},
        {false, ALIGN_FLYOUT, LAYOUT_ATTACH, {10, 20, 300, 200}},
        {false, ALIGN_FLYOUT, LAYOUT_POPUP, {0, 0, 47, 43}},
    };
    for (const Case& c : cases) {
        pane->SetAnchor(c.anchored ? anchor : nullptr, c.mode);
        // Layout reads this rectangle and writes its answer into it, so each case needs a fresh
        // one. ALIGN_BOUNDS and the attached flyout hand it back unchanged.
        Rect r = {10, 20, 300, 200};
        ScrollPair positions{0, 0};
        pane->Layout(&r, &positions, c.layoutMode, 0);
        EXPECT_EQ(r.left, c.expected.left) << c.mode;
        EXPECT_EQ(r.top, c.expected.top) << c.mode;
        EXPECT_EQ(r.right, c.expected.right) << c.mode;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.mode;
    }
    // Shown as a pop-up the cells move in by 3 for the bevel.
    pane->popUpFlags = PANE_POPUP_CLOSE_OUTSIDE;
    pane->SetAnchor(nullptr, ALIGN_FLYOUT);
    Rect r = {0, 0, 0, 0};
    ScrollPair positions{0, 0};
    pane->Layout(&r, &positions, LAYOUT_POPUP, 0);
    Rect cell;
    GetButtonRectAt(list, 0, &cell);
    EXPECT_EQ(cell.left, 3);
    EXPECT_EQ(cell.top, 3);
    pane->popUpFlags = 0;
    // The pane was set to no anchor above, so it no longer refers to this one when the anchor goes
    // first.
    anchor->Destroy();
    pane->Destroy();  // and the list with it
}

TEST_F(ToolGroupTest, TheButtonPaneHintIsTheButtonsValue) {
    // The button's value holds the address of this text, not a copy of it, so the text has to
    // outlive the button.
    static const char help[] = "Draws regular polygons.";
    O_ButtonList* list = new O_ButtonList;
    ResetButtonList(list, 2);
    AddButton(list, 39);
    SetButtonValueAt(list, 0, uintptr_t(help));
    O_ButtonPane* pane = new O_ButtonPane;
    pane->Init(0);
    pane->SetButtons(list);
    Rect r = {0, 0, 0, 0};
    ScrollPair positions{0, 0};
    pane->Layout(&r, &positions, LAYOUT_ATTACH, 0);
    // Static because the lambda that fills it captures nothing. It outlives the test for the same
    // reason and is emptied first, in case the test is run again in one process.
    static std::vector<std::string> hints;
    hints.clear();
    FrameServiceTable t = FrameServices;
    t.infoLineEnabled = [] { return int16_t(1); };
    t.setInfoText = [](const char* text) { hints.push_back(text); };
    InstallFrameServices(t);
    // The first point lies in the only button and shows its text. The second, at x 40, is past
    // that button, and the hint is cleared with an empty text instead of being left standing.
    pane->UpdateHint(Point{5, 5}, 0);
    pane->UpdateHint(Point{40, 5}, 0);
    EXPECT_EQ(hints, (std::vector<std::string>{help, ""}));
    pane->Destroy();
}

}  // namespace
