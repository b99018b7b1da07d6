// The design document's windows: each kind opened (with test controllers as
// the makers), the frames editors borrow and give back, window events and
// the window list's order, closing every window, editors found before they
// are opened twice, and the notices and redraws sent to the views.
#include <gtest/gtest.h>

#include "app/queries.h"
#include "app/window_switch_menu.h"
#include "design/view_indexes.h"
#include "tests/design/design_windows_fixture.h"

namespace design_windows {
namespace {

// Windows are left open from case to case, so later cases also run with earlier windows in the
// list. VIEW_TOP and VIEW_LEFT differ as requested kinds but give the same controller kind; the
// walk view gets a controller of the kind asked for.
TEST_F(DesignWindowsTest, EachKindOpensItsControllerInAWindowOfItsOwn) {
    struct Case {
        // The kind handed to Open. For a Design View it is a view code, which the controller must
        // keep as its viewCode.
        int16_t kind;
        int16_t controllerKind;  // 0: nothing opens
        uint16_t flags;
        WindowSize minimum;
    } cases[] = {
        {VIEW_TOP, COMMANDER_KIND_DESIGN_VIEW, 0x0020, {100, 100}},
        {VIEW_LEFT, COMMANDER_KIND_DESIGN_VIEW, 0x0020, {100, 100}},
        {COMMANDER_KIND_WALK_VIEW, COMMANDER_KIND_WALK_VIEW, 0x0020, {200, 100}},
        {99, 0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // 300 wide and 200 high on the screen. It is compared with the client area, so caption and
        // borders have to lie outside it.
        const Rect r = {110, 130, 410, 330};
        TestView* v = Open(c.kind, r);
        if (!c.controllerKind) {
            EXPECT_EQ(v, nullptr);
            continue;
        }
        // Stops the test here on null, since the checks below read through the pointer.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetKind(), c.controllerKind);
        EXPECT_EQ(v->Supervisor(), doc);
        ASSERT_NE(v->window, nullptr);
        EXPECT_EQ(EntryWindow(v), v->window);
        EXPECT_EQ(v->window->Flags(), c.flags);
        EXPECT_EQ(v->window->CloseMode(), CLOSE_HIDE);
        EXPECT_EQ(v->window->IsVisible(), 1);
        EXPECT_EQ(v->window->Document(), frame);
        EXPECT_TRUE(SameRect(ClientOnScreen(v->window), r));
        // Opened, shown as the active window, told of the new document once.
        EXPECT_EQ(v->codes.front(), ACTIVE_OPENED);
        EXPECT_EQ(doc->GetActiveWindow(), v);
        // The test controller logs this notice as 10000 plus its reason. Comparing the whole
        // vector makes a second notice fail as well as a missing one.
        EXPECT_EQ(v->notices, std::vector<int32_t>{10000 + NOTICE_NEW_DOCUMENT});
        // Its binding names the root, the layers and the added objects.
        EXPECT_EQ(v->Binding()->slots[VIEW_BINDING_ROOT], reinterpret_cast<uintptr_t>(doc->Root()));
        // Binding slots hold pointers as plain integers, hence the casts.
        EXPECT_EQ(v->Binding()->slots[2], reinterpret_cast<uintptr_t>(doc->parts.addedObjects));
        EXPECT_EQ(v->Binding()->slots[4], reinterpret_cast<uintptr_t>(doc->parts.layers));
        if (c.controllerKind == COMMANDER_KIND_DESIGN_VIEW) {
            EXPECT_EQ(v->viewCode, c.kind);
            EXPECT_EQ(v->applied, std::vector<int16_t>{1});
            // The frame points at the Design View opened last: on the second pass this is the left
            // view's window and no longer the top view's.
            EXPECT_EQ(frame->designWindow, v->window);
        } else {
            EXPECT_EQ(frame->walkWindow, v->window);
        }
    }
    // Four cases less kind 99, which opens nothing.
    EXPECT_EQ(doc->WindowCount(), 3);
}

// Slot 5 carries the view record while the view is being opened. The controller has to take its
// index from the record during Init, because afterwards the record is gone and a slot still set
// would be a dangling pointer.
TEST_F(DesignWindowsTest, TheViewRecordIsFreedAndItsBindingSlotCleared) {
    TestView* v = Open(VIEW_FRONT);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->viewIndex, 0);  // copied in Init
    EXPECT_EQ(v->Binding()->slots[5], 0u) << "the binding must not name the freed view record";
}

TEST_F(DesignWindowsTest, KindsWithoutAMakerOpenNothing) {
    // A null maker takes the kind away. The Design View maker stays, so there is a window whose
    // frame an editor could borrow, and the test can see that it is left alone.
    for (int16_t kind : {MAKER_SURFACE_EDITOR, MAKER_SLICE_EDITOR, MAKER_LIGHTING_EDITOR, MAKER_WALK_VIEW})
        InstallCommanderMaker(kind, nullptr);
    TestView* design = Open(VIEW_TOP);
    ASSERT_NE(design, nullptr);
    // The casts give the plain numbers the same type as the named kinds; a braced list in a
    // range-for needs one element type.
    for (int16_t kind : {int16_t(7), int16_t(8), COMMANDER_KIND_SURFACE_EDITOR, COMMANDER_KIND_VUVAZU_ZARIVI,
                         COMMANDER_KIND_LIGHTING, COMMANDER_KIND_WALK_VIEW, COMMANDER_KIND_GALLERY}) {
        EXPECT_EQ(Open(kind), nullptr) << kind;
    }
    // The same refusal through the other way in, which first looks for an open editor and then
    // tries to open one.
    doc->FindOrOpenEditor(nullptr, FIXED_ONE, nullptr, COMMANDER_KIND_VUVAZU_ZARIVI);
    EXPECT_EQ(doc->WindowCount(), 1);
    EXPECT_EQ(doc->parkedFrame, nullptr) << "no frame is borrowed for an editor that does not open";
    EXPECT_EQ(design->window->PaneCount(), 1);
    // g_galleries logs the galleries shown in the strip; an editor that does not open must not
    // bring one up.
    EXPECT_TRUE(g_galleries.empty());
}

// The top view takes index 0 and the front view 1. Once the front view has gone, the back view
// gets 1 again instead of going on to 2.
TEST_F(DesignWindowsTest, ClosingADesignViewFreesItsIndexForTheNextOne) {
    TestView* a = Open(VIEW_TOP);
    TestView* b = Open(VIEW_FRONT);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->viewIndex, 0);
    EXPECT_EQ(b->viewIndex, 1);
    // The close starts from the window: destroying it must take the controller out of the
    // document's list. b is not read after this.
    b->window->Destroy();
    EXPECT_EQ(doc->WindowCount(), 1);
    EXPECT_EQ(a->depthRulerRefreshes, 1) << "the remaining Design View refreshes its depth ruler";
    TestView* c = Open(VIEW_BACK);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->viewIndex, 1);
}

TEST_F(DesignWindowsTest, ActivationMovesTheControllerToTheFrontWithItsStateCode) {
    TestView* top = Open(VIEW_TOP);
    TestView* front = Open(VIEW_FRONT);
    TestView* walk = Open(COMMANDER_KIND_WALK_VIEW);
    ASSERT_NE(walk, nullptr);
    // The list runs from the front window to the back one, so the window opened last comes first.
    EXPECT_EQ(List(), (std::vector<O_Commander*>{walk, front, top})) << "each open activates its window";

    // The steps build on each other, as the state code depends on which window was active before.
    // At the start the walk view is active, so top gets ACTIVE_OTHER_KIND; front then follows
    // another Design View and gets ACTIVE_SAME_KIND; activating front once more gives
    // ACTIVE_AGAIN.
    struct Step {
        TestView* window;
        int16_t event;
        // What CloseWindowEntry returns: the kind of the controller activated, or -1 for the
        // deactivation.
        int16_t answer;
        int16_t code;  // the state code the window gets
        std::vector<TestView*> order;
    } steps[] = {
        {top, WN_ACTIVATED, COMMANDER_KIND_DESIGN_VIEW, ACTIVE_OTHER_KIND, {top, walk, front}},
        {front, WN_ACTIVATED, COMMANDER_KIND_DESIGN_VIEW, ACTIVE_SAME_KIND, {front, top, walk}},
        {front, WN_ACTIVATED, COMMANDER_KIND_DESIGN_VIEW, ACTIVE_AGAIN, {front, top, walk}},
        {front, WN_DEACTIVATED, -1, ACTIVE_DEACTIVATED, {front, top, walk}},
    };
    for (const Step& s : steps) {
        // CloseWindowEntry takes activation and deactivation as well as closing; the event
        // argument decides which is meant.
        EXPECT_EQ(doc->CloseWindowEntry(s.window->window, s.event), s.answer);
        EXPECT_EQ(s.window->codes.back(), s.code);
        // List() holds O_Commander pointers, so the row's TestView pointers are converted before
        // the two vectors can be compared.
        std::vector<O_Commander*> order(s.order.begin(), s.order.end());
        EXPECT_EQ(List(), order);
    }
    // Deactivating a window neither moves it in the list nor makes the document forget it as the
    // active one.
    EXPECT_EQ(doc->GetActiveWindow(), front);
}

// The palettes have windows but do not count as windows of the document: both are still there when
// the walk view closes, and that close is answered as the last one.
TEST_F(DesignWindowsTest, ClosingAnswersTheDocumentKindOnlyWhenTheLastWindowGoes) {
    TestView* top = Open(VIEW_TOP);
    TestView* walk = Open(COMMANDER_KIND_WALK_VIEW);
    O_Window* tools = OpenPaletteWindow(doc, KIND_TOOL_PALETTE);
    O_Window* second = OpenPaletteWindow(doc, KIND_SECOND_PALETTE);
    tools->Show();
    second->Show();
    // Showing the palettes must leave the walk view active.
    ASSERT_EQ(doc->GetActiveWindow(), walk);

    // While this is false the frame does not hand window events on to the document. The test makes
    // the calls itself, so each entry is closed once and its answer can be seen.
    frame->passEvents = false;  // the answers are read here
    // Kept aside because the controller leaves the list with its entry, while the window stays
    // until the test destroys it.
    O_Window* w = top->window;
    EXPECT_EQ(doc->CloseWindowEntry(w, WN_CLOSING), -1);
    EXPECT_EQ(doc->GetActiveWindow(), walk);
    EXPECT_EQ(List(), std::vector<O_Commander*>{walk});
    EXPECT_EQ(second->IsVisible(), 0) << "no Design View left: the second palette hides";
    EXPECT_EQ(tools->IsVisible(), 1);
    // A second close of the same window finds nothing to remove. The walk view is still listed, so
    // the answer stays -1.
    EXPECT_EQ(doc->CloseWindowEntry(w, WN_CLOSING), -1) << "the window has no entry any more";
    O_Window* ww = walk->window;
    EXPECT_EQ(doc->CloseWindowEntry(ww, WN_CLOSING), COMMANDER_KIND_DOCUMENT);
    EXPECT_EQ(doc->GetActiveWindow(), doc);
    EXPECT_EQ(tools->IsVisible(), 0) << "no window left: the tool palette hides";
    // With the list already empty, even a null window is answered with the document's kind.
    EXPECT_EQ(doc->CloseWindowEntry(nullptr, WN_CLOSING), COMMANDER_KIND_DOCUMENT);
    // Events pass again before the two windows go. Their entries are closed already, so the test
    // has to destroy them itself.
    frame->passEvents = true;
    w->Destroy();
    ww->Destroy();
}

TEST_F(DesignWindowsTest, TheFrameForgetsViewWindowsThatGo) {
    TestView* top = Open(VIEW_TOP);
    TestView* front = Open(VIEW_FRONT);
    TestView* walk = Open(COMMANDER_KIND_WALK_VIEW);
    // Of two Design Views the frame names the one opened last, so destroying that one forces it to
    // choose again.
    ASSERT_EQ(frame->designWindow, front->window);
    ASSERT_EQ(frame->walkWindow, walk->window);
    front->window->Destroy();
    EXPECT_EQ(frame->designWindow, top->window) << "pointed at the Design View that is left";
    // Now no view of either sort is left to point at, so both pointers must become null.
    doc->RestoreWindowPlacement(PLACEMENT_CLOSE_ALL);
    EXPECT_EQ(frame->designWindow, nullptr);
    EXPECT_EQ(frame->walkWindow, nullptr);
}

// Follows one loan from start to end: the view's panes are taken out of its window and parked, the
// editor's pane goes in, and RestoreParkedView closes the editor and puts the same panes back.
TEST_F(DesignWindowsTest, AnEditorBorrowsTheDesignViewFrameAndGivesItBack) {
    TestView* view = Open(VIEW_TOP);
    ASSERT_NE(view, nullptr);
    O_Window* frameWindow = view->window;
    CountedPane* viewPane = view->pane;
    int titlesBefore = view->titles;
    // Its address stands for the edited object; the test compares the address alone.
    int objectOfEditor = 0;

    // The zoom goes in as a fixed-point number, 2 * FIXED_ONE, and reaches the controller as the
    // double 2.0. The rectangle plays no part in choosing the window, since the editor takes over
    // the view's.
    TestView* editor = Open(COMMANDER_KIND_VUVAZU_ZARIVI, {0, 0, 10, 10}, 2 * FIXED_ONE, &objectOfEditor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->window, frameWindow);
    EXPECT_EQ(editor->edited, &objectOfEditor);
    EXPECT_EQ(editor->zoom, 2.0);
    // parkedFrame names the window on loan and parkedPanes holds what was taken out of it. The two
    // are set together and cleared together.
    EXPECT_EQ(doc->parkedFrame, frameWindow);
    ASSERT_NE(doc->parkedPanes, nullptr);
    EXPECT_EQ(doc->parkedPanes->Count(), 1);
    EXPECT_EQ(frameWindow->PaneCount(), 1);
    EXPECT_EQ(frameWindow->PaneAtIndex(0), editor->pane);
    EXPECT_EQ(doc->GetActiveWindow(), editor);
    // Events on the frame are the editor's.
    EXPECT_EQ(doc->CloseWindowEntry(frameWindow, WN_ACTIVATED), COMMANDER_KIND_VUVAZU_ZARIVI);

    // Giving the frame back also closes the editor, so the view is alone in the list again.
    doc->RestoreParkedView(frameWindow);
    EXPECT_EQ(doc->parkedFrame, nullptr);
    EXPECT_EQ(doc->parkedPanes, nullptr);
    EXPECT_EQ(List(), std::vector<O_Commander*>{view});
    EXPECT_EQ(frameWindow->PaneCount(), 1);
    // The same pane object as before: it was moved out and back, not made anew.
    EXPECT_EQ(frameWindow->PaneAtIndex(0), viewPane);
    EXPECT_EQ(g_panesDestroyed, 1) << "the editor's pane goes";
    // The view writes its title again, because the window was the editor's in between.
    EXPECT_GT(view->titles, titlesBefore);
    // Nothing happens for a frame that is not parked.
    doc->RestoreParkedView(frameWindow);
    // Null means whichever frame is parked. None is here, so nothing may change.
    doc->RestoreParkedView(nullptr);
    EXPECT_EQ(frameWindow->PaneAtIndex(0), viewPane);
}

TEST_F(DesignWindowsTest, ASecondEditorReusesTheParkedFrameInsteadOfParkingAnother) {
    TestView* a = Open(VIEW_TOP);
    TestView* b = Open(VIEW_FRONT);
    CountedPane* paneA = a->pane;
    CountedPane* paneB = b->pane;
    TestView* first = Open(COMMANDER_KIND_VUVAZU_ZARIVI);
    ASSERT_NE(first, nullptr);
    O_Window* parked = doc->parkedFrame;
    // Either Design View may lend its window. The test accepts both and works out from the result
    // which is the owner and which the other.
    ASSERT_TRUE(parked == a->window || parked == b->window);
    TestView* owner = parked == a->window ? a : b;
    TestView* other = owner == a ? b : a;

    // The new editor must not borrow from the other view: there is one parkedFrame, and a second
    // loan would lose track of the first view's panes.
    TestView* second = Open(COMMANDER_KIND_LIGHTING);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->window, parked) << "the parked frame is reused";
    EXPECT_EQ(doc->parkedFrame, parked);
    EXPECT_EQ(other->window->PaneCount(), 1) << "the other Design View keeps its panes";
    EXPECT_EQ(doc->FindWindowOfKind(COMMANDER_KIND_VUVAZU_ZARIVI), nullptr) << "the first editor closed";
    // Null asks for whichever frame is parked, so the test need not name it.
    doc->RestoreParkedView(nullptr);
    EXPECT_EQ(a->window->PaneAtIndex(0), paneA);
    EXPECT_EQ(b->window->PaneAtIndex(0), paneB);
    // Four panes were made; the two Design Views' panes have to survive both loans.
    EXPECT_EQ(g_panesDestroyed, 2) << "only the two editors' panes went";
}

TEST_F(DesignWindowsTest, ASurfaceEditorsFrameGoesToTheNextEditor) {
    // With no Design View to borrow from, the Surface Editor has to open a window of its own.
    InstallCommanderMaker(MAKER_DESIGN_VIEW, nullptr);
    int surface = 0;
    TestView* editor = Open(VIEW_SURFACE_INSIDE, {50, 60, 250, 260}, FIXED_ONE, &surface);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetKind(), COMMANDER_KIND_SURFACE_EDITOR);
    // The requested kind carries the side: VIEW_SURFACE_INSIDE becomes a Surface Editor with side
    // mode 0.
    EXPECT_EQ(editor->sideMode, 0);
    EXPECT_EQ(editor->side, &surface);
    EXPECT_EQ(editor->window->Flags(), 0x0020) << "a window of its own, like a Design View's";
    O_Window* w = editor->window;
    // The lighting editor takes over the window, and the Surface Editor is closed instead of
    // parked. Parking is for Design Views, which get their frame back later.
    TestView* lights = Open(COMMANDER_KIND_LIGHTING);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->window, w);
    EXPECT_EQ(List(), std::vector<O_Commander*>{lights});
    EXPECT_EQ(doc->parkedFrame, nullptr);
    // One pane shows that the Surface Editor's pane left before the new one came in.
    EXPECT_EQ(w->PaneCount(), 1);
}

// Two controllers share the one window here, so a single destroyed window has to remove both,
// along with the panes that were parked outside it.
TEST_F(DesignWindowsTest, DestroyingTheBorrowedFrameTakesTheEditorAndItsDesignView) {
    TestView* view = Open(VIEW_TOP);
    Open(COMMANDER_KIND_VUVAZU_ZARIVI);
    O_Window* parked = doc->parkedFrame;
    ASSERT_NE(parked, nullptr);
    parked->Destroy();
    EXPECT_EQ(doc->WindowCount(), 0);
    EXPECT_EQ(doc->parkedFrame, nullptr);
    EXPECT_EQ(g_panesDestroyed, 2) << "the editor's pane with the window, the parked one by the document";
    (void)view;
}

TEST_F(DesignWindowsTest, ClosingEveryWindowEmptiesTheListWithAParkedFrame) {
    Open(VIEW_TOP);
    Open(VIEW_FRONT);
    Open(COMMANDER_KIND_WALK_VIEW);
    // Four controllers now stand on three windows, one of them on loan.
    Open(COMMANDER_KIND_VUVAZU_ZARIVI);
    ASSERT_NE(doc->parkedFrame, nullptr);
    // The call returns the placement it was given.
    EXPECT_EQ(doc->RestoreWindowPlacement(PLACEMENT_CLOSE_ALL), PLACEMENT_CLOSE_ALL);
    EXPECT_EQ(doc->WindowCount(), 0);
    EXPECT_EQ(doc->parkedFrame, nullptr);
    EXPECT_TRUE(g_views.empty());
    // Three views and one editor had a pane each. The parked pane counts too, though no window
    // held it.
    EXPECT_EQ(g_panesDestroyed, 4);
    // With no window left, the document answers with itself as the active one.
    EXPECT_EQ(doc->GetActiveWindow(), doc);
}

TEST_F(DesignWindowsTest, EveryWindowClosesBeforeADocumentIsReadIn) {
    Open(VIEW_TOP);
    Open(COMMANDER_KIND_WALK_VIEW);
    // No window is closed by hand: this notice alone must empty the list and clear both of the
    // frame's pointers.
    doc->Broadcast(0, NOTICE_TYPE_AFTER, NOTICE_LOADED, 0);
    EXPECT_EQ(doc->WindowCount(), 0);
    EXPECT_EQ(frame->designWindow, nullptr);
    EXPECT_EQ(frame->walkWindow, nullptr);
}

TEST_F(DesignWindowsTest, ClosingEveryWindowEndsForControllersWithoutAWindow) {
    Open(VIEW_TOP);
    // Controllers opened from here on get no window. Destroying windows cannot remove such an
    // entry, so closing all of them must drop it directly or it would never finish.
    g_windowless = true;
    TestView* windowless = Open(VIEW_FRONT);
    ASSERT_NE(windowless, nullptr);
    ASSERT_EQ(EntryWindow(windowless), nullptr);
    doc->RestoreWindowPlacement(PLACEMENT_CLOSE_ALL);
    EXPECT_EQ(doc->WindowCount(), 0);
    // Controllers and window entries are counted separately, and both lists have to end empty.
    EXPECT_EQ(doc->EntryCount(), 0);
    EXPECT_TRUE(g_views.empty());
}

TEST_F(DesignWindowsTest, ClosingEveryWindowEndsWhenTheFrameKeepsTheClosingNotice) {
    TestView* view = Open(VIEW_TOP);
    Open(COMMANDER_KIND_WALK_VIEW);
    // The document will not hear that its windows close. Closing all of them must therefore remove
    // the entries itself instead of waiting for the event, and must still clear the frame's
    // pointers.
    frame->passEvents = false;
    doc->RestoreWindowPlacement(PLACEMENT_CLOSE_ALL);
    EXPECT_EQ(doc->WindowCount(), 0);
    EXPECT_EQ(frame->designWindow, nullptr);
    EXPECT_EQ(frame->walkWindow, nullptr);
    (void)view;
}

// Whatever allocation fails while a Design View and an editor open, what
// stays open is whole: every listed controller has its entry, a borrowed
// frame has its editor, and closing everything empties the lists.
TEST_F(DesignWindowsTest, OpeningWithTooLittleMemoryLeavesNothingHalfMade) {
    // Budgets 0, 150, 300 and so on to 5850 make forty rounds, so that memory runs out at
    // different points of the two openings.
    for (int64_t budget = 0; budget < 6000; budget += 150) {
        SCOPED_TRACE(budget);
        PoolSetBudget(budget);
        // Either call may fail, so the results are not looked at; the checks go by what the
        // document lists afterwards.
        Open(VIEW_TOP);
        Open(COMMANDER_KIND_VUVAZU_ZARIVI);
        // Lifts the limit, so that checking and closing do not run short of memory themselves.
        PoolSetBudget(-1);
        for (O_Commander* c : List()) {
            bool entered = false;
            for (int32_t i = 0; i < doc->EntryCount(); ++i) entered |= doc->EntryAt(i)->object == c;
            EXPECT_TRUE(entered);
        }
        // A frame may stay parked only with an editor in it. Otherwise the Design View would have
        // lost its panes for nothing.
        if (doc->parkedFrame) {
            TestView* editor = AsView(doc->FindWindowOfKind(COMMANDER_KIND_VUVAZU_ZARIVI));
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(EntryWindow(editor), doc->parkedFrame);
        }
        // Clears away what did open, so the next budget starts from an empty document.
        doc->RestoreWindowPlacement(PLACEMENT_CLOSE_ALL);
        EXPECT_EQ(doc->WindowCount(), 0);
        EXPECT_TRUE(g_views.empty());
        EXPECT_EQ(doc->parkedFrame, nullptr);
    }
}

TEST_F(DesignWindowsTest, FindOrOpenEditorOpensOnlyWhatIsNotOpenYet) {
    TestView* view = Open(VIEW_TOP, {100, 120, 400, 360});
    int object = 0, otherObject = 0;
    doc->FindOrOpenEditor(reinterpret_cast<O_Object3D*>(&object), 3 * FIXED_ONE, nullptr,
                          COMMANDER_KIND_VUVAZU_ZARIVI);
    // View and editor are both listed though they share one window.
    ASSERT_EQ(doc->WindowCount(), 2);
    TestView* editor = AsView(doc->FindWindowOfKind(COMMANDER_KIND_VUVAZU_ZARIVI));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->zoom, 3.0);
    // The top edge alone moves down by the caption height; left, right and bottom stay those of
    // the first window.
    Rect expected = {100, int16_t(120 + CaptionHeight()), 400, 360};
    EXPECT_TRUE(SameRect(doc->requestedRect, expected)) << "below the first window's caption";
    // The zoom asked for is 1 now instead of 3, yet the open editor is found: kind and object
    // decide, not the zoom.
    doc->FindOrOpenEditor(reinterpret_cast<O_Object3D*>(&object), FIXED_ONE, nullptr, COMMANDER_KIND_VUVAZU_ZARIVI);
    EXPECT_EQ(doc->WindowCount(), 2) << "already open for the object";
    EXPECT_EQ(doc->FindWindowOfKind(COMMANDER_KIND_VUVAZU_ZARIVI), editor);
    doc->FindOrOpenEditor(reinterpret_cast<O_Object3D*>(&otherObject), FIXED_ONE, nullptr,
                          COMMANDER_KIND_VUVAZU_ZARIVI);
    EXPECT_NE(doc->FindWindowOfKind(COMMANDER_KIND_VUVAZU_ZARIVI), editor) << "another object: a new editor";
    // The lighting window for the root (a null object).
    doc->FindOrOpenEditor(nullptr, FIXED_ONE, nullptr, COMMANDER_KIND_LIGHTING);
    TestView* lights = AsView(doc->FindWindowOfKind(COMMANDER_KIND_LIGHTING));
    ASSERT_NE(lights, nullptr);
    // A null object is replaced by the document's root before the editor gets it.
    EXPECT_EQ(lights->edited, doc->Root());
    EXPECT_TRUE(g_galleries.empty());
    (void)view;
}

// For Surface Editors the object is not enough to tell two requests apart, as the inside and the
// outside of one object are edited separately.
TEST_F(DesignWindowsTest, FindOrOpenEditorTellsSurfaceEditorsBySide) {
    Open(VIEW_TOP);
    int object = 0, inside = 0, outside = 0;
    auto* o = reinterpret_cast<O_Object3D*>(&object);
    doc->FindOrOpenEditor(o, FIXED_ONE, &inside, VIEW_SURFACE_INSIDE);
    TestView* editor = AsView(doc->FindWindowOfKind(COMMANDER_KIND_SURFACE_EDITOR));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->side, &inside);
    EXPECT_EQ(editor->sideMode, 0);
    EXPECT_EQ(g_galleries, std::vector<int16_t>{1}) << "the strip shows gallery 1 beside a Surface Editor";
    editor->edited = o;  // it edits the object's surface
    // Same object and same side, so the open editor must be found and kept.
    doc->FindOrOpenEditor(o, FIXED_ONE, &inside, VIEW_SURFACE_INSIDE);
    EXPECT_EQ(doc->FindWindowOfKind(COMMANDER_KIND_SURFACE_EDITOR), editor);
    doc->FindOrOpenEditor(o, FIXED_ONE, &outside, VIEW_SURFACE_OUTSIDE);
    TestView* next = AsView(doc->FindWindowOfKind(COMMANDER_KIND_SURFACE_EDITOR));
    ASSERT_NE(next, editor) << "another side: the editor is replaced in its frame";
    EXPECT_EQ(next->side, &outside);
    // The outside gives side mode 2, where the inside gave 0.
    EXPECT_EQ(next->sideMode, 2);
}

TEST_F(DesignWindowsTest, NotifyWindowsClosesEditorsOfAnObjectThatGoesAndTellsTheOthers) {
    int object = 0;
    TestView* view = Open(VIEW_TOP);
    TestView* walk = Open(COMMANDER_KIND_WALK_VIEW);
    // The two views name the object as well, so the test can tell that editors are closed for it
    // and views are not.
    view->edited = walk->edited = &object;
    TestView* editor = Open(COMMANDER_KIND_VUVAZU_ZARIVI, {0, 0, 0, 0}, FIXED_ONE, &object);
    ASSERT_NE(editor, nullptr);
    doc->NotifyWindows(&object, 9);
    // Notices from NotifyWindows are logged as 70000 plus the reason, here 9. A reason other than
    // NOTIFY_OBJECT_GOING closes nothing.
    EXPECT_EQ(view->notices.back(), 70009);
    EXPECT_EQ(walk->notices.back(), 70009);
    EXPECT_EQ(editor->notices.back(), 70009);
    // The object is about to go, so the editor must not keep its address. The count falls from
    // three to two.
    doc->NotifyWindows(&object, NOTIFY_OBJECT_GOING);
    EXPECT_EQ(doc->WindowCount(), 2);
    EXPECT_EQ(doc->FindWindowOfKind(COMMANDER_KIND_VUVAZU_ZARIVI), nullptr);
    EXPECT_EQ(doc->parkedFrame, nullptr) << "the editor gave its frame back";
    EXPECT_EQ(view->window->PaneAtIndex(0), view->pane);
}

TEST_F(DesignWindowsTest, ClosingAnEditorWithoutAWindowBorrowsNoFrame) {
    int object = 0;
    TestView* view = Open(VIEW_TOP);
    // Set around the editor's opening alone: the Design View before it keeps its real window.
    g_windowless = true;
    TestView* editor = Open(COMMANDER_KIND_VUVAZU_ZARIVI, {0, 0, 0, 0}, FIXED_ONE, &object);
    g_windowless = false;
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(EntryWindow(editor), nullptr);
    // The entry's window is null, and so is parkedFrame. Closing the editor must not take that for
    // a loan to be given back, nor touch the view's panes.
    doc->NotifyWindows(&object, NOTIFY_OBJECT_GOING);
    EXPECT_EQ(List(), std::vector<O_Commander*>{view});
    EXPECT_EQ(doc->parkedFrame, nullptr);
    ASSERT_EQ(view->window->PaneCount(), 1);
    EXPECT_EQ(view->window->PaneAtIndex(0), view->pane);
}

TEST_F(DesignWindowsTest, TheDesignViewsHearOfNewObjectsAndSelections) {
    Open(VIEW_TOP);
    Open(VIEW_FRONT);
    Open(COMMANDER_KIND_WALK_VIEW);
    // Cleared first, so that the 1 read below can come from the call alone.
    doc->SetModified(0);
    doc->TellDesignViews(6, nullptr);
    // The views are told in list order, newest first: index 1 before index 0. The walk view gets
    // nothing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"notice 1 6 1013", "notice 0 6 1013"}));
    EXPECT_EQ(doc->GetModified(), 1);
    g_log.clear();
    doc->SetModified(0);
    // Null arguments still go to both Design Views and still mark the document as modified.
    doc->SelectInDesignViews(nullptr);
    doc->ShowInDesignViews(nullptr, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"features 1", "features 0", "selection 1", "selection 0"}));
    EXPECT_EQ(doc->GetModified(), 1);
}

TEST_F(DesignWindowsTest, TheWalkAndWindowMenusJoinTheFramesMenus) {
    ASSERT_NE(doc->windowMenu, nullptr);
    EXPECT_EQ(doc->walkMenu, nullptr) << "no Walk menu without its maker";
    bool found = false;
    O_MenuList* menus = frame->MenuList();
    // The menu may stand anywhere in the frame's list, so the whole list is searched.
    for (int32_t i = 0; i < menus->Count(); ++i) found |= menus->MenuAt(i) == static_cast<O_Menu*>(doc->windowMenu);
    EXPECT_TRUE(found);
    EXPECT_EQ(doc->windowMenu->Document(), doc);
}

TEST_F(DesignWindowsTest, TheWalkMenuIsMadeForTheOwnerAndBoundToTheDocument) {
    // Static, so that the lambda can write to them without a capture.
    static O_Object* madeFor = nullptr;
    static O_Document* boundTo = nullptr;
    // The maker in place before is returned and put back at the end; otherwise later tests would
    // get a Walk menu too.
    WalkMenuMaker old = InstallWalkMenuMaker([](O_Object* owner, O_Document* d) -> O_Menu* {
        madeFor = owner;
        boundTo = d;
        auto* menu = new O_Menu;
        menu->Init("Walk", owner);
        return menu;
    });
    const int32_t menusBefore = frame->MenuList()->Count();
    // The fixture's document was set up without this maker and has no Walk menu, so a second
    // document on the same frame is needed.
    auto* other = new O_DesignDocument;
    other->Init(frame);
    other->SetOwnerWindow(frame);
    EXPECT_EQ(madeFor, frame);
    EXPECT_EQ(boundTo, other);
    ASSERT_NE(other->walkMenu, nullptr);
    int found = 0;
    O_MenuList* menus = frame->MenuList();
    // Adds one for each match, so 2 means that both menus are listed and neither is listed twice.
    for (int32_t i = 0; i < menus->Count(); ++i)
        found += menus->MenuAt(i) == other->walkMenu || menus->MenuAt(i) == static_cast<O_Menu*>(other->windowMenu);
    EXPECT_EQ(found, 2);
    other->Destroy();
    // The list belongs to the frame, so it can still be read after the second document has gone.
    EXPECT_EQ(menus->Count(), menusBefore) << "both menus left the list as they went";
    InstallWalkMenuMaker(old);
}

}  // namespace
}  // namespace design_windows
