// The design document's palettes (where they stand, what closing them keeps,
// how full screen hides and brings them back) and its window placements:
// stored into preference group 6, through the PWIN bytes and back, and the
// windows reopened where they were.
#include <gtest/gtest.h>

#include "app/queries.h"
#include "core/stream.h"
#include "document/preferences.h"
#include "document/window_prefs.h"
#include "raster/device_ports.h"
#include "tests/design/design_windows_fixture.h"

namespace design_windows {
namespace {

// Opens palettes and views through the document, then checks what it records about them and what
// it can rebuild. StoreWindowPlacement fills the placement group from the open windows, and
// RestoreWindowPlacement reads the same group to close or reopen them, so a test that restores has
// to fill the group first, by storing or by hand. Kinds and Find look into the group between those
// steps. Palettes have entries in the document too, but they are not among the windows WindowCount
// reports.
class PlacementsTest : public DesignWindowsTest {
protected:
    O_WindowPrefs* Group() { return GetPrefGroupAs<O_WindowPrefs>(doc->GetPreferences(), PREF_WINDOWS); }
    // Keeps the group's order and any duplicates, so comparing the result checks the sequence of
    // placements as well as which ones exist.
    std::vector<uint16_t> Kinds() {
        std::vector<uint16_t> out;
        for (int32_t i = 0; i < Group()->Count(); ++i) out.push_back(Group()->At(i)->kind);
        return out;
    }
    // Returns the first placement of that kind, or null when none was stored. The pointer leads
    // into the group itself, so use it before the group is cleared or filled again.
    const WindowPlacement* Find(uint16_t kind) {
        for (int32_t i = 0; i < Group()->Count(); ++i)
            if (Group()->At(i)->kind == kind) return Group()->At(i);
        return nullptr;
    }
};

TEST_F(PlacementsTest, PaletteWindowsStandWhereTheirKindSays) {
    Rect s;
    GetScreenRectClamped(&s);
    const int16_t thumb = ScrollThumbSize();
    // Ten to the left of half the screen's width: on a screen 800 wide this gives 390.
    const int16_t left = int16_t((s.right - s.left) / 2 - 10);
    // Rectangles and limits are client measures. The tool palette is 75 wide (87 - 12) with equal
    // minimum and maximum widths, so only its height can change, and it starts at its maximum:
    // with a screen bottom of 600 it runs from 34 to 590, which is 556, or 600 - 44.
    struct Case {
        int16_t kind;
        Rect rect;
        WindowSize minimum, maximum;
    } cases[] = {
        {KIND_TOOL_PALETTE, {12, 34, 87, int16_t(s.bottom - 10)}, {75, 305}, {75, int16_t(s.bottom - 44)}},
        {KIND_SECOND_PALETTE,
         {left, 64, int16_t(left + thumb + 20), 264},
         {int16_t(thumb + 20), 200},
         {int16_t(thumb + 20), int16_t(s.bottom - s.top)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        O_Window* w = OpenPaletteWindow(doc, c.kind);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(OpenPaletteWindow(doc, c.kind), w) << "one window per palette";
        EXPECT_EQ(w->Flags(), WF_CAPTION | WF_SYSMENU | WF_PALETTE);
        EXPECT_EQ(w->CloseMode(), CLOSE_HIDE);
        EXPECT_EQ(w->IsVisible(), 0) << "made, not shown";
        EXPECT_EQ(w->Document(), frame);
        EXPECT_TRUE(SameRect(ClientOnScreen(w), c.rect));
        // The window keeps outer sizes: the client sizes grown by its frame.
        Rect outer = {0, 0, c.minimum.width, c.minimum.height};
        // OuterRect grows the rectangle in place and may move its left and top off zero, so the
        // sizes below are taken as differences.
        w->OuterRect(&outer);
        EXPECT_EQ(w->MinimumSize().width, outer.right - outer.left);
        EXPECT_EQ(w->MinimumSize().height, outer.bottom - outer.top);
        Rect outerMax = {0, 0, c.maximum.width, c.maximum.height};
        w->OuterRect(&outerMax);
        EXPECT_EQ(w->MaximumSize().height, outerMax.bottom - outerMax.top);
    }
    EXPECT_EQ(doc->WindowFor(WINDOW_FOR_TOOL_PALETTE), OpenPaletteWindow(doc, KIND_TOOL_PALETTE));
    EXPECT_EQ(doc->WindowFor(WINDOW_FOR_SECOND_PALETTE), OpenPaletteWindow(doc, KIND_SECOND_PALETTE));
    // A kind that belongs to no palette gives null and no window.
    EXPECT_EQ(OpenPaletteWindow(doc, 62), nullptr);
}

TEST_F(PlacementsTest, AClosedPaletteKeepsItsPanesAndGetsANewWindow) {
    O_Window* w = OpenPaletteWindow(doc, KIND_TOOL_PALETTE);
    TestPane* shared = NewPane();
    w->AddPane(shared);
    // Counted while the first window is still there, so a second entry made for the replacement
    // window would show up.
    const int32_t entries = doc->EntryCount();
    w->Destroy();  // the frame is closing its windows
    EXPECT_EQ(shared->owner, nullptr) << "taken out before the window destroyed it";
    O_Window* again = OpenPaletteWindow(doc, KIND_TOOL_PALETTE);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(doc->EntryCount(), entries) << "the palette's entry takes the new window";
    again->AddPane(shared);
    // MakePart 1 empties the tool palette and makes nothing.
    EXPECT_EQ(doc->MakePart(doc, PART_CLEAR_TOOL_PALETTE), nullptr);
    EXPECT_EQ(again->PaneCount(), 0);
    // Emptying the palette took the pane out without destroying it, so the test has to do that
    // itself.
    shared->Destroy();
}

TEST_F(PlacementsTest, OpeningAPaletteMovesAndShowsIt) {
    // The width equals the second palette's fixed width and the height of 250 is above its minimum
    // of 200, so the size limits have no reason to alter the rectangle.
    const Rect r = {300, 100, int16_t(300 + ScrollThumbSize() + 20), 350};
    // A palette kind in place of a view code makes OpenWindow place and show the palette.
    doc->OpenWindow(WindowRequest{r, 0, FIXED_ONE, nullptr}, KIND_SECOND_PALETTE);
    O_Window* w = OpenPaletteWindow(doc, KIND_SECOND_PALETTE);
    EXPECT_EQ(w->IsVisible(), 1);
    EXPECT_TRUE(SameRect(ClientOnScreen(w), r));
    EXPECT_EQ(PaletteVisibilityMask(doc), PALETTE_BIT_SECOND);
    doc->ShowOrHideWindowKind(KIND_SECOND_PALETTE, PALETTE_HIDE);
    EXPECT_EQ(PaletteVisibilityMask(doc), 0);
    doc->ShowOrHideWindowKind(KIND_TOOL_PALETTE, PALETTE_SHOW);  // no window yet: nothing
    // The one entry is the second palette's. Asking to show the tool palette did not create it.
    EXPECT_EQ(doc->EntryCount(), 1);
}

TEST_F(PlacementsTest, FullScreenHidesThePalettesAndBringsBackThoseThatWereShown) {
    TestView* walk = Open(COMMANDER_KIND_WALK_VIEW);
    ASSERT_NE(walk, nullptr);
    // Both palettes exist but only the tool palette is shown, so the test can tell bringing back
    // the shown ones from bringing back all.
    O_Window* tools = OpenPaletteWindow(doc, KIND_TOOL_PALETTE);
    O_Window* second = OpenPaletteWindow(doc, KIND_SECOND_PALETTE);
    tools->Show();

    doc->SwitchWindowKind(walk, 1);
    EXPECT_EQ(doc->fullScreen, 1);
    // The palettes visible at the switch are remembered here, which is how the return knows to
    // leave the second one hidden.
    EXPECT_EQ(doc->paletteFlags, PALETTE_BIT_TOOLS);
    EXPECT_EQ(tools->IsVisible(), 0);
    EXPECT_EQ(second->IsVisible(), 0);
    EXPECT_EQ(frame->walkWindow, nullptr) << "the frame never fits the full-screen pop-up";
    // Stored while full screen: the palettes that were shown, the walk window
    // where it was.
    doc->StoreWindowPlacement(doc->GetPreferences());
    ASSERT_NE(Find(PLACE_TOOL_PALETTE), nullptr);
    EXPECT_EQ(Find(PLACE_SECOND_PALETTE), nullptr);
    ASSERT_NE(Find(PLACE_WALK), nullptr);
    EXPECT_TRUE(SameRect(Find(PLACE_WALK)->rect, doc->savedRect));

    doc->SwitchWindowKind(walk, 0);
    EXPECT_EQ(tools->IsVisible(), 1);
    EXPECT_EQ(second->IsVisible(), 0);
    ASSERT_NE(frame->walkWindow, nullptr);
    EXPECT_EQ(frame->walkWindow, EntryWindow(walk));
    EXPECT_EQ(frame->walkWindow->Flags(), 0x0807) << "the MDI child again";
    // The switches change the window that holds the view, so the test view's own pointer is set to
    // the one its entry has now.
    walk->window = EntryWindow(walk);
}

// With no view window open, a fixed set of three placements is stored. The shown tool palette is
// not among them, so the default layout replaces the usual list and is not added to it.
TEST_F(PlacementsTest, ADocumentWithoutWindowsStoresTheDefaultLayout) {
    OpenPaletteWindow(doc, KIND_TOOL_PALETTE)->Show();
    doc->StoreWindowPlacement(doc->GetPreferences());
    EXPECT_EQ(Kinds(), (std::vector<uint16_t>{PLACE_FRAME, PLACE_TOP, PLACE_WALK}));
    EXPECT_EQ(Find(PLACE_TOP)->scale, FIXED_ONE / 2);
}

TEST_F(PlacementsTest, StoredPlacementsFollowTheWindowListWithViewKindsAndZooms) {
    TestView* top = Open(VIEW_TOP, {100, 120, 400, 360}, 2 * FIXED_ONE);
    TestView* left = Open(VIEW_LEFT, {120, 140, 420, 380}, FIXED_ONE / 4);
    TestView* walk = Open(COMMANDER_KIND_WALK_VIEW, {140, 160, 440, 400});
    OpenPaletteWindow(doc, KIND_SECOND_PALETTE);  // hidden: not stored
    OpenPaletteWindow(doc, KIND_TOOL_PALETTE)->Show();
    doc->StoreWindowPlacement(doc->GetPreferences());
    // The shown palette and the frame come first, then the views from front to back. They were
    // opened top, left, walk, so they are listed walk, left, top.
    EXPECT_EQ(Kinds(), (std::vector<uint16_t>{PLACE_TOOL_PALETTE, PLACE_FRAME, PLACE_WALK, PLACE_LEFT, PLACE_TOP}));
    EXPECT_EQ(Find(PLACE_TOP)->scale, 2 * FIXED_ONE);
    EXPECT_EQ(Find(PLACE_LEFT)->scale, FIXED_ONE / 4);
    EXPECT_EQ(Find(PLACE_WALK)->scale, FIXED_ONE);
    EXPECT_TRUE(SameRect(Find(PLACE_TOP)->rect, ClientOnScreen(top->window)));
    EXPECT_TRUE(SameRect(Find(PLACE_WALK)->rect, ClientOnScreen(walk->window)));
    // The frame's placement is compared with its own ClientRect, while the view windows above are
    // compared in screen coordinates.
    Rect client;
    frame->ClientRect(&client);
    EXPECT_TRUE(SameRect(Find(PLACE_FRAME)->rect, client));
    (void)left;
}

TEST_F(PlacementsTest, PlacementsRoundTripThroughTheBytesAndReopenTheWindowsWhereTheyWere) {
    // The rectangles all differ, so a placement given to the wrong window cannot pass.
    const Rect topRect = {100, 120, 400, 360}, frontRect = {150, 130, 420, 350}, walkRect = {120, 150, 430, 380};
    const Rect paletteRect = {20, 40, 95, 400};
    Open(VIEW_TOP, topRect, 2 * FIXED_ONE);
    Open(VIEW_FRONT, frontRect, FIXED_ONE / 2);
    Open(COMMANDER_KIND_WALK_VIEW, walkRect);
    doc->OpenWindow(WindowRequest{paletteRect, 0, FIXED_ONE, nullptr}, KIND_TOOL_PALETTE);
    doc->StoreWindowPlacement(doc->GetPreferences());

    // Through the PWIN body, on the same screens: read back as written.
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    ASSERT_EQ(Group()->Serialize(s), 0);
    // Noted before the group is cleared, so the kinds compared after the read can only have come
    // from the stream.
    const std::vector<uint16_t> stored = Kinds();
    Group()->Clear();
    // The stream's mode decides whether Serialize writes or reads. The position must go back to 0,
    // because writing left it at the end of the data.
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    ASSERT_EQ(Group()->Serialize(s), 0);
    s->Destroy();
    EXPECT_EQ(Kinds(), stored);

    EXPECT_EQ(doc->RestoreWindowPlacement(PLACEMENT_CLOSE_ALL), PLACEMENT_CLOSE_ALL);
    ASSERT_EQ(doc->WindowCount(), 0);
    // Closing all the windows is not relied on to hide the palette. Hiding it here means that its
    // being visible at the end is the work of the restore.
    doc->ShowOrHideWindowKind(KIND_TOOL_PALETTE, PALETTE_HIDE);
    g_log.clear();
    EXPECT_EQ(doc->RestoreWindowPlacement(PLACEMENT_REOPEN), PLACEMENT_REOPEN);
    ASSERT_EQ(doc->WindowCount(), 3);
    struct Expect {
        int16_t kind;
        int16_t viewCode;
        Rect rect;
        double zoom;
    } expected[] = {
        {COMMANDER_KIND_WALK_VIEW, 0, walkRect, 0},
        {COMMANDER_KIND_DESIGN_VIEW, VIEW_FRONT, frontRect, 0.5},
        {COMMANDER_KIND_DESIGN_VIEW, VIEW_TOP, topRect, 2.0},
    };
    // Reopened from the last placement to the first: each open went to the
    // front, so the list reads as it did when stored.
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TestView* v = AsView(doc->WindowAt(i));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetKind(), expected[i].kind);
        EXPECT_TRUE(SameRect(ClientOnScreen(v->window), expected[i].rect));
        // The walk view's view code and zoom in the table are only fillers, so they are not
        // compared.
        if (expected[i].kind != COMMANDER_KIND_DESIGN_VIEW) continue;
        EXPECT_EQ(v->viewCode, expected[i].viewCode);
        EXPECT_EQ(v->zoom, expected[i].zoom);
    }
    // This only fetches the palette and does not show it, so the visibility checked next comes
    // from the restore.
    O_Window* palette = OpenPaletteWindow(doc, KIND_TOOL_PALETTE);
    EXPECT_EQ(palette->IsVisible(), 1);
    EXPECT_TRUE(SameRect(ClientOnScreen(palette), paletteRect));
}

TEST_F(PlacementsTest, TheDefaultLayoutOpensTheWalkViewFirstAndTheTopViewLast) {
    Group()->Clear();
    const Rect c = {10, 60, 600, 440};
    // Added in the order frame, top, walk. Restoring goes from last to first, so the walk view is
    // made first and the top view ends up in front. The walk rectangle has no height (420 to 420),
    // yet its window must still open.
    Group()->AddPlacement(c, FIXED_ONE, 0, PLACE_FRAME);
    Group()->AddPlacement(Rect{10, 60, 600, 420}, FIXED_ONE / 2, 0, PLACE_TOP);
    Group()->AddPlacement(Rect{10, 420, 600, 420}, FIXED_ONE, 0, PLACE_WALK);
    doc->RestoreWindowPlacement(PLACEMENT_REOPEN);
    ASSERT_EQ(g_views.size(), 2u);
    EXPECT_EQ(g_views[0]->GetKind(), COMMANDER_KIND_WALK_VIEW);
    EXPECT_EQ(g_views[1]->GetKind(), COMMANDER_KIND_DESIGN_VIEW);
    EXPECT_EQ(g_views[1]->zoom, 0.5);
    Rect client;
    frame->ClientRect(&client);
    EXPECT_TRUE(SameRect(client, c)) << "the frame's client area moved to the stored one";
    // Codes other than 1 and 7 do nothing.
    EXPECT_EQ(doc->RestoreWindowPlacement(3), 3);
    EXPECT_EQ(doc->WindowCount(), 2);
}

TEST_F(PlacementsTest, DestroyingTheDocumentGivesABorrowedFrameBack) {
    TestView* view = Open(VIEW_TOP);
    // Window and pane are kept aside now, because the checks at the end run after the document is
    // gone.
    O_Window* w = view->window;
    CountedPane* pane = view->pane;
    // Opening this kind makes the document borrow the Design View's window, which it keeps in
    // parkedFrame.
    Open(COMMANDER_KIND_VUVAZU_ZARIVI);
    ASSERT_EQ(doc->parkedFrame, w);
    // The frame outlives the document here, so its pointer is cleared first and does not dangle.
    frame->document = nullptr;
    doc->Destroy();
    doc = nullptr;
    EXPECT_EQ(w->PaneCount(), 1);
    EXPECT_EQ(w->PaneAtIndex(0), pane) << "the Design View's panes are back in its window";
}

}  // namespace
}  // namespace design_windows
