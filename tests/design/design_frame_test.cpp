// The Design View frame on a design document: the depth range (with
// corners a file may hold in either order, and ranges wider than 16.16
// can carry), the view switch in all six views, titles, ruler
// synchronisation, the tool keys, object notices, the ownership of the
// design defaults' mark list, window states and both routing tables.
#include "design/design_frame.h"

#include <algorithm>

#include "app/button_list.h"
#include "app/button_pane.h"
#include "app/tool_group.h"
#include "design/view_makers.h"
#include "tests/design/design_frame_fixture.h"

namespace design_frame_test {
namespace {

// Counts the pane's layouts.
class CountingPane : public O_DesignPane {
public:
    void OwnerResized() override {
        ++relayouts;
        O_DesignPane::OwnerResized();
    }
    int relayouts = 0;
};

class CountingFrame : public TestDesignFrame {
public:
    O_EditPane* CreatePane() override { return new CountingPane; }
    CountingPane* Counting() { return static_cast<CountingPane*>(pane); }
};

bool Forwarded(const RecordingDocument* d, const Notice& n) {
    return std::find(d->broadcasts.begin(), d->broadcasts.end(), n) != d->broadcasts.end();
}

using DesignFrameTests = DesignFrameTest;

TEST_F(DesignFrameTests, DepthRangeCornersComeOrderedWhateverTheFileHeld) {
    TestDesignFrame* f = NewFrame();
    Design()->depthNear = {F(5), F(-3), F(10)};
    Design()->depthFar = {F(-5), F(3), F(2)};  // beyond near on x and z
    f->MarkDepthRangeStale();
    const struct {
        int16_t axis;
        Fixed maximum, minimum;
    } cases[] = {{1, F(5), F(-5)}, {2, F(3), F(-3)}, {3, F(10), F(2)}};
    for (const auto& c : cases) {
        Fixed maximum = 0, minimum = 0;
        f->DepthRange(&maximum, &minimum, c.axis);
        EXPECT_EQ(maximum, c.maximum) << c.axis;
        EXPECT_EQ(minimum, c.minimum) << c.axis;
    }
    for (int16_t axis : {0, 4, -1}) {
        Fixed maximum = 77, minimum = 66;
        f->DepthRange(&maximum, &minimum, axis);
        EXPECT_EQ(maximum, 77) << axis;
        EXPECT_EQ(minimum, 66) << axis;
    }
}

TEST_F(DesignFrameTests, SetDepthRangeStoresTheLargerValueAsTheMaximum) {
    TestDesignFrame* f = NewFrame();
    Design()->depthNear = {F(-1), F(-1), F(-1)};
    Design()->depthFar = {F(1), F(1), F(1)};
    f->SetDepthRange(F(8), F(2), 3);  // the Top View's depth is world z
    EXPECT_EQ(Design()->depthNear.z, F(2));
    EXPECT_EQ(Design()->depthFar.z, F(8));
    Fixed maximum = 0, minimum = 0;
    f->DepthRange(&maximum, &minimum, 3);  // the cache follows
    EXPECT_EQ(maximum, F(8));
    EXPECT_EQ(minimum, F(2));
    // The Right View's horizontal is world y.
    f->View()->SetViewCode(VIEW_RIGHT);
    f->SetDepthRange(F(4), F(-6), 1);
    EXPECT_EQ(Design()->depthNear.y, F(-6));
    EXPECT_EQ(Design()->depthFar.y, F(4));
    EXPECT_EQ(Design()->depthNear.x, F(-1));  // the other axes stay
}

TEST_F(DesignFrameTests, DepthRangePixelsRoundHalvesUp) {
    TestDesignFrame* f = NewFrame();
    Design()->depthNear = {0, 0, F(2.5)};
    Design()->depthFar = {0, 0, F(7.4)};
    Rect r = {9, 9, 9, 9};
    f->DepthRangePixels(&r);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.bottom, 3);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
    Design()->depthNear = {0, 0, F(-2.5)};
    f->LoadDepthRange(0);
    f->DepthRangePixels(&r);
    EXPECT_EQ(r.bottom, -2);
}

TEST_F(DesignFrameTests, TheDepthRulerScrollsToTheMiddleOfARangeWiderThanFixedCarries) {
    const struct {
        Fixed minimum, maximum, middle;
    } cases[] = {{F(2), F(8), F(5)},
                 {F(-32767), F(32767), 0},
                 {F(-32767), F(32000), F(-383.5)},
                 {F(-3), F(-3), F(-3)}};
    for (const auto& c : cases) {
        TestDesignFrame* f = NewFrame();
        f->depthRuler = &rulerD;
        Design()->depthNear = {0, 0, c.minimum};
        Design()->depthFar = {0, 0, c.maximum};
        f->MarkDepthRangeStale();
        f->View()->SetViewCode(VIEW_FRONT);
        f->SetViewCode(VIEW_TOP);  // depth along z
        EXPECT_EQ(rulerD.axis, 3);
        EXPECT_EQ(rulerD.scrolledTo, c.middle) << c.maximum;
        DropFakes(f);
    }
}

TEST_F(DesignFrameTests, SwitchingViewsKeepsTheSelectionWhereTheZoomCentreWas) {
    O_DesignObject* box = design_fixture::AddBox(Root(), 10, -10, 3, 20, -4, 9);  // centre (15, -7, 6)
    const Vec3 centre = {F(15), F(-7), F(6)};
    for (bool selected : {true, false}) {
        for (int16_t from = VIEW_TOP; from <= VIEW_LEFT; ++from) {
            for (int16_t to = VIEW_TOP; to <= VIEW_LEFT; ++to) {
                if (from == to) continue;
                TestDesignFrame* f = NewFrame();
                if (selected) Select(box);
                O_EditPane* pane = f->Pane();
                f->View()->SetViewCode(from);
                pane->SetOrigin(F(-30), F(22));
                pane->zoomCentre = pane->PixelToWorld(25, 20, 1);
                const Point where = pane->WorldToPixel(pane->zoomCentre.x, pane->zoomCentre.y, 1);
                // Nothing selected: the world point at the pane's centre, depth 0.
                OrthoView old = *f->View();
                const Vec2 middle = pane->PixelToWorld(pane->centre.x, pane->centre.y, 1);
                const Vec3 world = selected ? centre : old.MapPoint(1, Vec3{middle.x, middle.y, 0});

                f->SetViewCode(to);
                OrthoView now = old;
                now.SetViewCode(to);
                const Vec3 seen = now.MapPoint(0, world);
                EXPECT_EQ(f->View()->ViewCode(), to);
                EXPECT_EQ(pane->zoomCentre.x, seen.x) << from << " to " << to << " selected " << selected;
                EXPECT_EQ(pane->zoomCentre.y, seen.y) << from << " to " << to << " selected " << selected;
                const Point shown = pane->WorldToPixel(seen.x, seen.y, 1);
                EXPECT_EQ(shown.x, where.x) << from << " to " << to;
                EXPECT_EQ(shown.y, where.y) << from << " to " << to;
                EXPECT_TRUE(pane->dragItems->Count() == 0);  // the working list is left empty
                doc->parts.addedObjects->SetCount(0);
            }
        }
    }
}

TEST_F(DesignFrameTests, EachViewHasItsTitleAndOtherCodesNone) {
    const char* titles[] = {"Top View", "Bottom View", "Front View", "Back View", "Right View", "Left View"};
    TestDesignFrame* f = NewFrame();
    f->View()->SetViewCode(VIEW_LEFT);
    for (int16_t code = VIEW_TOP; code <= VIEW_LEFT; ++code) {
        f->SetViewCode(code);
        EXPECT_STREQ(f->Title(), titles[code - 1]);
    }
    f->View()->SetViewCode(VIEW_SURFACE_INSIDE);
    f->SetTitle("ignored");
    EXPECT_STREQ(f->Title(), "Left View");
}

TEST_F(DesignFrameTests, SyncRulersWorksWithAndWithoutRulers) {
    TestDesignFrame* f = NewFrame();
    f->SyncRulers(31);  // nothing to sync, nothing goes wrong
    GiveRulers(f);
    f->depthRuler = &rulerD;
    rulerH.axis = 1, rulerV.axis = 2, rulerD.axis = 3;
    Design()->depthNear = {F(-1), F(-2), F(-3)};
    Design()->depthFar = {F(1), F(2), F(3)};
    Design()->home = {F(4), F(5), F(6)};
    f->MarkDepthRangeStale();
    f->SyncRulers(SYNC_DEPTH_RANGE | SYNC_DEPTH_RULER);
    EXPECT_EQ(rulerD.sizeMark, (std::pair<Fixed, Fixed>{F(-3), F(3)}));
    EXPECT_EQ(rulerH.sizeMark, (std::pair<Fixed, Fixed>{0, 0}));
    f->SyncRulers(SYNC_DEPTH_RANGE | SYNC_PLANE_RULERS);
    EXPECT_EQ(rulerH.sizeMark, (std::pair<Fixed, Fixed>{F(-1), F(1)}));
    EXPECT_EQ(rulerV.sizeMark, (std::pair<Fixed, Fixed>{F(-2), F(2)}));
    f->SyncRulers(SYNC_ORIGIN | SYNC_PLANE_RULERS);
    EXPECT_EQ(rulerH.position, F(4));
    EXPECT_EQ(rulerV.position, F(5));
    EXPECT_EQ(rulerD.position, 0);
    f->SyncRulers(SYNC_ORIGIN | SYNC_DEPTH_RULER);
    EXPECT_EQ(rulerD.position, F(6));
    O_RulerMark* mark = O_RulerMark::New();
    mark->SetUnitType(2);
    f->MarkList()->Append(&mark);
    f->SyncRulers(SYNC_SIZE_MARKS);
    ASSERT_EQ(rulerV.handles.size(), 1u);
    EXPECT_EQ(rulerV.handles[0].first, mark);
    // The zoom reaches the depth ruler too.
    f->SetZoom(8.0, 0);
    EXPECT_EQ(rulerD.parts.scale, rulerH.parts.scale);
}

TEST_F(DesignFrameTests, ObserverAndConnectKeysChooseToolsAndShapeButtonsDoNot) {
    const struct {
        int16_t glyph, kind, tool;
    } cases[] = {{TOOL_OBSERVER_MOVE, 1, 10}, {TOOL_OBSERVER_TURN, 1, 11}, {TOOL_CONNECT, 1, 67}, {400, 1, 400},
                 {102, 2, 1},                 {110, 2, 1},                 {111, 1, 1},          {56, 1, 56}};
    for (const auto& c : cases) {
        TestDesignFrame* f = NewFrame();
        f->currentTool = 1;
        f->KeyCommand(c.glyph, 0, c.kind);
        EXPECT_EQ(f->CurrentTool(), c.tool) << c.glyph;
    }
}

TEST_F(DesignFrameTests, AnyKeyAfterAPolygonOrAResizeCancelsTheDrawing) {
    const struct {
        int16_t before, glyph;
        bool cancelled;
    } cases[] = {{TOOL_POLYGON, TOOL_POLYGON, true}, {TOOL_RESIZE, TOOL_RESIZE, true}, {TOOL_RESIZE, 10, true},
                 {TOOL_POLYGON, TOOL_SELECT, true},  {TOOL_RECTANGLE, TOOL_SELECT, false}};
    for (const auto& c : cases) {
        TestDesignFrame* f = NewFrame();
        f->currentTool = c.before;
        O_EditPane* pane = f->Pane();
        pane->phase = PHASE_ACTIVE;
        f->KeyCommand(c.glyph, 0, TOOL_CLICK);
        EXPECT_EQ(pane->phase == PHASE_IDLE, c.cancelled) << c.before << " then " << c.glyph;
        pane->phase = PHASE_IDLE;
    }
    // Otherwise a key other than 91 ends zoom-box mode.
    TestDesignFrame* f = NewFrame();
    f->zoomBoxMode = 1;
    f->KeyCommand(TOOL_ZOOM_BOX, 0, TOOL_CLICK);
    EXPECT_EQ(f->zoomBoxMode, 0);  // no zoom strip: its button is up
    f->zoomBoxMode = 1;
    f->KeyCommand(10, 0, TOOL_CLICK);
    EXPECT_EQ(f->CurrentTool(), 10);
}

TEST_F(DesignFrameTests, ObjectNoticesDrawTheObjectInEveryDesignView) {
    TestDesignFrame* a = NewFrame();
    TestDesignFrame* b = NewFrame();
    ASSERT_NE(a->View()->Index(), b->View()->Index());
    O_DesignObject* box = design_fixture::AddBox(Root(), 1, 1, 0, 4, 4, 2);
    doc->SetModified(0);
    a->ObjectNotice(3, NOTICE_TRACK_POINT, box);
    EXPECT_NE(box->RecordFor(a->View()), nullptr);
    EXPECT_NE(box->RecordFor(b->View()), nullptr);
    EXPECT_EQ(doc->GetModified(), 1);
    // 1013 draws in this view only.
    O_DesignObject* other = design_fixture::AddBox(Root(), 5, 5, 0, 6, 6, 1);
    b->ObjectNotice(3, NOTICE_NEW_OBJECT, other);
    EXPECT_NE(other->RecordFor(b->View()), nullptr);
    EXPECT_EQ(other->RecordFor(a->View()), nullptr);
}

TEST_F(DesignFrameTests, TheFrameNeverFreesTheDesignDefaultsMarkList) {
    TestDesignFrame* a = NewFrame();
    TestDesignFrame* b = NewFrame();
    // Until the document's notice a frame owns the list it made.
    EXPECT_EQ(a->OwnsMarkList(), 1);
    O_Array* first = Design()->marks;
    O_RulerMark* kept = O_RulerMark::New();
    kept->SetPosition(F(3));
    first->Append(&kept);
    doc->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
    for (TestDesignFrame* f : {a, b}) {
        EXPECT_EQ(f->MarkList(), first);
        EXPECT_EQ(f->OwnsMarkList(), 0);
    }
    // Another list comes: the frames take it and leave the old one alone.
    O_Array* second = NewArray(0, sizeof(O_RulerMark*), 4);
    Design()->marks = second;
    doc->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
    for (TestDesignFrame* f : {a, b}) EXPECT_EQ(f->MarkList(), second);
    ASSERT_EQ(first->Count(), 1);
    EXPECT_EQ((*first->At<O_RulerMark*>(0))->Position(), F(3));
    // A frame that goes leaves the list to the preferences.
    O_Commander* going = a;
    doc->windows->Delete(doc->windows->Find(&going));
    a->Destroy();
    EXPECT_EQ(second->Count(), 0);
    // The first list again, which the preferences free with the document.
    Design()->marks = first;
    doc->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
    EXPECT_EQ(b->MarkList(), first);
    second->Destroy();
}

TEST_F(DesignFrameTests, WindowStatesChooseTheSelectToolTitleTheWindowAndReloadTheRange) {
    TestDesignFrame* f = NewFrame();
    f->LoadDepthRange(0);
    f->SetActiveKind(ACTIVE_OPENED);
    EXPECT_STREQ(f->Title(), "Top View");
    EXPECT_EQ(f->depthLoaded, 0);  // every state ends with (7, 1024) to itself
    const Notice self = {reinterpret_cast<uintptr_t>(f), NOTICE_TYPE_ACTIVATION, NOTICE_DESIGN_VIEW, 0};
    EXPECT_EQ(f->menuCommands.back(), self);
    EXPECT_EQ(f->CurrentTool(), 0);
    f->SetActiveKind(ACTIVE_OTHER_KIND);  // shown: the Select tool
    EXPECT_EQ(f->CurrentTool(), TOOL_SELECT);
    f->currentTool = TOOL_RECTANGLE;
    f->SetActiveKind(ACTIVE_SAME_KIND);  // no tool set to choose from: the tool stays
    EXPECT_EQ(f->CurrentTool(), TOOL_RECTANGLE);
    EXPECT_EQ(f->IsEditing(nullptr), 1);
}

TEST_F(DesignFrameTests, ABuiltWindowTakesTheFramesPanesInCommandOrder) {
    O_Window* w = NewWindow();
    TestDesignFrame* f = NewFrame();
    f->SetActiveKind(ACTIVE_OPENED);
    // The corner, then the editing pane: the panes there are this program has.
    ASSERT_EQ(w->PaneCount(), 2);
    EXPECT_EQ(w->PaneAtIndex(0), f->rulerCorner);
    EXPECT_EQ(w->PaneAtIndex(1), f->Pane());
    EXPECT_EQ(f->WindowFor(COMMANDER_KIND_DESIGN_VIEW), w);
    doc->window = nullptr;  // from now on the frame finds its window through its pane
    f->SetViewCode(VIEW_RIGHT);
    EXPECT_EQ(f->WindowFor(COMMANDER_KIND_DESIGN_VIEW), w);
    EXPECT_STREQ(f->Title(), "Right View");
}

// Notices from the frame's own parts: what reaches the document, and what
// the frame does itself.
TEST_F(DesignFrameTests, NoticesFromPartsFollowTheRoutingTable) {
    const uintptr_t S = 0x5150;  // a sender
    const struct {
        int16_t type, reason;
        std::vector<Notice> forwarded;
        bool stale;
        int16_t answer;
    } cases[] = {
        {3, 1003, {{S, 3, 1003, 9}}, false, 1},  // the layer list made a layer
        {3, 1001, {{S, 3, 1001, 9}}, false, 1},
        {4, 1034, {}, false, 1},
        {4, 1035, {}, false, 1},
        {4, 1001, {{S, 4, 1001, 9}}, false, 1},
        {5, 1003, {}, false, 1},
        {5, 1004, {{S, 5, 1004, 9}}, true, 1},
        {5, 1005, {{0, 5, 1004, 9}}, true, 1},
        {5, 1006, {}, false, 1},
        {5, 1007, {}, false, 1},
        {5, 1008, {}, false, 1},
        {5, 1011, {}, false, 1},
        {5, 1002, {{S, 5, 1002, 9}}, false, 1},
        {6, 1003, {{S, 6, 1003, 9}}, false, 1},
        {6, 1004, {{0, 6, 1004, 0}}, true, 1},
        {6, 1006, {}, false, 1},
        {6, 1007, {}, false, 1},
        {6, 1008, {}, false, 1},
        {6, 1012, {{0, 5, 1002, 9}}, false, 1},
        {6, 1025, {{0, 6, 1025, 0}}, false, 1},
        {6, 1001, {{S, 6, 1001, 9}}, false, 1},
        {7, 1004, {}, true, 1},
        {7, 1024, {}, true, 1},
        {7, 1011, {}, false, 1},
        {7, 1002, {{S, 7, 1002, 9}}, true, 1},  // the views lay out again, and the pane says so
        {1, 1002, {}, false, 0},
        {2, 1002, {}, false, 0},
        {9, 1002, {}, false, 0},
    };
    for (const auto& c : cases) {
        TestDesignFrame* f = NewFrame();
        f->layerList = &layers;
        f->LoadDepthRange(0);
        doc->broadcasts.clear();
        doc->recording = true;
        EXPECT_EQ(f->MenuCommand(S, c.type, c.reason, 9), c.answer) << c.type << "," << c.reason;
        doc->recording = false;
        EXPECT_EQ(doc->broadcasts, c.forwarded) << c.type << "," << c.reason;
        EXPECT_EQ(f->depthLoaded == 0, c.stale) << c.type << "," << c.reason;
        DropFakes(f);
    }
}

TEST_F(DesignFrameTests, LayerNoticesFromPartsAskFirst) {
    const uintptr_t S = 0x5150;
    TestDesignFrame* f = NewFrame();
    doc->recording = true;
    // Without a layer list no layer is made, so nothing goes on.
    f->MenuCommand(S, 3, 1003, 0);
    f->layerList = &layers;
    layers.made = 0;  // the prompt was cancelled
    f->MenuCommand(S, 3, 1003, 0);
    EXPECT_TRUE(doc->broadcasts.empty());
    EXPECT_EQ(layers.newLayers, 1);
    // Deleting asks; only OK goes on, as (4, 1002).
    f->answers = {0, 1};
    f->MenuCommand(S, 4, 1003, 0);
    EXPECT_TRUE(doc->broadcasts.empty());
    f->MenuCommand(S, 4, 1003, 0);
    EXPECT_EQ(doc->broadcasts, (std::vector<Notice>{{S, 4, 1002, 0}}));
    EXPECT_EQ(f->questions.size(), 2u);
    // The depth ruler's going clears the frame's field.
    f->depthRuler = &rulerD;
    f->MenuCommand(S, 4, 1024, 0);
    EXPECT_EQ(f->depthRuler, nullptr);
    // (7, 1011) gives the palette's previous choice back; (5, 1011) ends zoom-box mode.
    f->zoomBoxMode = 1;
    f->MenuCommand(S, 5, 1011, 0);
    EXPECT_EQ(f->zoomBoxMode, 0);
}

// What the document broadcasts to its Design Views.
TEST_F(DesignFrameTests, DocumentNoticesFollowTheRoutingTable) {
    const uintptr_t S = 0x5150;
    struct Case {
        int16_t type, reason;
        bool relayout;  // the pane lays itself out again
        bool stale;     // a laid-out pane tells its frame (7, 1024), which reloads the range
    };
    const Case cases[] = {
        {1, 1002, true, true}, {4, 1003, true, true}, {7, 1002, true, true}, {7, 1026, true, true},
        {7, 1033, true, true}, {5, 1004, false, true}, {7, 1004, false, true}, {6, 1004, false, true},
        {3, 1002, false, false}, {5, 1002, false, false}, {6, 1012, false, false}, {8, 1002, false, false},
    };
    for (const Case& c : cases) {
        CountingFrame* f = NewFrame<CountingFrame>();
        f->LoadDepthRange(0);
        const int before = f->Counting()->relayouts;
        f->Notify(S, c.type, c.reason, 0);
        EXPECT_EQ(f->Counting()->relayouts > before, c.relayout) << c.type << "," << c.reason;
        EXPECT_EQ(f->depthLoaded == 0, c.stale) << c.type << "," << c.reason;
    }
}

TEST_F(DesignFrameTests, DocumentNoticesReachRulersToolsPreferencesAndSelection) {
    const uintptr_t S = 0x5150;
    TestDesignFrame* f = NewFrame();
    GiveRulers(f);
    f->depthRuler = &rulerD;
    f->layerList = &layers;
    rulerH.axis = 1, rulerV.axis = 2, rulerD.axis = 3;
    Design()->depthNear = {F(-1), F(-2), F(-3)};
    Design()->depthFar = {F(1), F(2), F(3)};
    Design()->home = {F(4), F(5), F(6)};
    // (6, 1004): the range again, on every ruler.
    f->Notify(S, 6, 1004, 0);
    EXPECT_EQ(rulerH.sizeMark, (std::pair<Fixed, Fixed>{F(-1), F(1)}));
    EXPECT_EQ(rulerD.sizeMark, (std::pair<Fixed, Fixed>{F(-3), F(3)}));
    // (6, 1025): the origin.
    f->Notify(S, 6, 1025, 0);
    EXPECT_EQ(rulerV.position, F(5));
    EXPECT_EQ(rulerD.position, F(6));
    // (6, 1034): the marks.
    O_RulerMark* mark = O_RulerMark::New();
    mark->SetUnitType(1);
    f->MarkList()->Append(&mark);
    f->Notify(S, 6, 1034, 0);
    ASSERT_EQ(rulerH.handles.size(), 1u);
    // (7, 1033): the pointers go home.
    rulerH.pointer = rulerV.pointer = 9;
    f->Notify(S, 7, 1033, 0);
    EXPECT_EQ(rulerH.pointer, 0);
    EXPECT_EQ(rulerV.pointer, 0);
    // (7, 1003): the layer list lays itself out.
    f->Notify(S, 7, 1003, 0);
    EXPECT_EQ(layers.relayouts, 1);
    // (7, 1011): the Select tool.
    f->Notify(S, 7, 1011, 0);
    EXPECT_EQ(f->CurrentTool(), TOOL_SELECT);
    // (6, 1032): the preferences again, not forced.
    Design()->number1 = 9;
    Design()->SetChanged(0);
    f->Notify(S, 6, 1032, 0);
    EXPECT_EQ(f->polygonSides, 9);
    Design()->SetChanged(PREF_UNCHANGED);
    Design()->number1 = 4;
    f->Notify(S, 6, 1032, 0);
    EXPECT_EQ(f->polygonSides, 9);
    // (6, 1018): the sender object's selection, the data clearing it first.
    O_DesignObject* box = design_fixture::AddBox(Root(), 1, 1, 0, 4, 4, 2);
    O_DesignObject* other = design_fixture::AddBox(Root(), 6, 1, 0, 8, 4, 2);
    f->Notify(reinterpret_cast<uintptr_t>(box), 6, 1018, 0);
    f->Notify(reinterpret_cast<uintptr_t>(other), 6, 1018, 0);
    EXPECT_EQ(doc->parts.addedObjects->Count(), 2);
    f->Notify(reinterpret_cast<uintptr_t>(box), 6, 1018, 1);
    ASSERT_EQ(doc->parts.addedObjects->Count(), 1);
    EXPECT_EQ(*doc->parts.addedObjects->At<O_DesignObject*>(0), box);
    // (1, 1028) applies the zoom again and tells the frame.
    f->menuCommands.clear();
    f->Notify(0, 1, 1028, 0);
    const Notice self = {reinterpret_cast<uintptr_t>(f), NOTICE_TYPE_VIEW, NOTICE_VIEW_2D, 0};
    EXPECT_EQ(std::count(f->menuCommands.begin(), f->menuCommands.end(), self), 1);
    EXPECT_EQ(layers.frameOwner, f);
}

TEST_F(DesignFrameTests, ALoadedDocumentRebindsThePaneAndASurfaceNoticeOpensItsEditor) {
    TestDesignFrame* f = NewFrame();
    f->Pane()->AttachFrame(nullptr);
    f->Notify(0, NOTICE_TYPE_DOCUMENT, NOTICE_LOADED, 0);
    EXPECT_EQ(f->Pane()->controller, static_cast<EditPaneController*>(f));
    EXPECT_EQ(f->MarkList(), Design()->marks);  // and then as a new document
    EXPECT_EQ(f->OwnsMarkList(), 0);

    O_DesignObject* box = design_fixture::AddBox(Root(), 1, 1, 0, 4, 4, 2);
    SurfaceNotice named = {box, 1};
    f->Notify(reinterpret_cast<uintptr_t>(&named), NOTICE_TYPE_CONTENT, NOTICE_OPEN_SURFACE, 0);
    ASSERT_EQ(doc->opened.size(), 1u);
    EXPECT_EQ(doc->opened[0].first, COMMANDER_KIND_SURFACE_EDITOR);
    EXPECT_EQ(doc->opened[0].second, box->GetSurface(1));  // the Surface Editor takes the surface
}

TEST_F(DesignFrameTests, ActivationBindsTheToolGroupsAndThePaletteButtonChoosesFromTheMainSet) {
    TestDesignFrame* f = NewFrame();
    O_ToolGroup* main = new O_ToolGroup;
    ResetButtonList(main, 3);
    for (uint8_t g : {53, 138, 56, 35, 50, 73, 140, 10, 139}) AddButton(main, g);
    SetButtonStateAt(main, 4, 1);  // the rectangle
    O_ToolGroup* shapes = new O_ToolGroup;
    ResetButtonList(shapes, 3);
    for (uint8_t g : {96, 95, 94, 102, 110}) AddButton(shapes, g);
    f->mainToolSet = main;
    f->shapeToolSet = shapes;
    f->subclassTools = f->toolPair;  // any group will do for the eighth button's flyout
    f->SetActiveKind(ACTIVE_OTHER_KIND);
    EXPECT_EQ(f->toolStripHolder->Buttons(), main);
    EXPECT_EQ(f->shapeStripHolder->Buttons(), shapes);
    EXPECT_EQ(shapes->Owner(), f);
    EXPECT_EQ(main->Owner(), f);
    EXPECT_EQ(f->toolPair->Owner(), f);
    EXPECT_EQ(f->polygonGroup->Owner(), f);
    EXPECT_EQ(main->ItemAt(0)->flyout, f->modePair);
    EXPECT_EQ(main->ItemAt(1)->flyout, f->toolPair);
    EXPECT_EQ(main->ItemAt(3)->flyout, f->polygonGroup);
    EXPECT_EQ(main->ItemAt(8)->flyout, f->toolPair);
    // Shown: (7, 1011) chooses the palette's third button, the Select tool.
    EXPECT_EQ(f->CurrentTool(), TOOL_SELECT);
    EXPECT_EQ(f->posted, (std::vector<int32_t>{int32_t(MakeTag("ARRO"))}));
    // Reactivated: the tool is chosen again from the set's selected button.
    SetButtonStateAt(main, 2, 0);
    SetButtonStateAt(main, 4, 1);
    f->currentTool = TOOL_ROTATE;
    f->SetActiveKind(ACTIVE_SAME_KIND);
    EXPECT_EQ(f->CurrentTool(), TOOL_RECTANGLE);
    f->toolStripHolder->SetButtons(nullptr);
    f->shapeStripHolder->SetButtons(nullptr);
    f->mainToolSet = f->shapeToolSet = f->subclassTools = nullptr;
    DeleteButtonList(main);
    DeleteButtonList(shapes);
}

TEST_F(DesignFrameTests, PreferencesReachTheDepthRulerAndTheRange) {
    TestDesignFrame* f = NewFrame();
    GiveRulers(f);
    f->depthRuler = &rulerD;
    rulerH.axis = 1, rulerV.axis = 2, rulerD.axis = 3;
    O_EditPrefs* e = doc->prefs->edit;
    e->colour1 = {1, 1, 1}, e->colour3 = {3, 3, 3}, e->colour4 = {4, 4, 4}, e->colour5 = {5, 5, 5};
    e->flags = 0x08 | 0x20;
    rulerH.unit.scale = F(3);
    Design()->depthNear = {F(-7), 0, F(9)};
    Design()->depthFar = {F(7), 0, F(1)};
    f->ApplyPreferences(doc->prefs, 1);
    EXPECT_EQ(rulerD.colours[RULER_COLOUR_SECOND].red, 1);
    EXPECT_EQ(rulerD.colours[RULER_COLOUR_MARK].red, 3);
    EXPECT_EQ(rulerD.colours[RULER_COLOUR_AXIS3].red, 4);
    EXPECT_EQ(rulerD.colours[RULER_COLOUR_AXIS2].red, 5);
    EXPECT_EQ(rulerD.snap, 1);
    EXPECT_EQ(rulerD.displayFlags, 19 | 8);
    EXPECT_EQ(rulerD.unit.scale, rulerH.unit.scale);  // the horizontal ruler's formatter
    EXPECT_GT(rulerD.relayouts, 0);
    // The range, ordered, on every ruler.
    EXPECT_EQ(rulerD.sizeMark, (std::pair<Fixed, Fixed>{F(1), F(9)}));
    EXPECT_EQ(rulerH.sizeMark, (std::pair<Fixed, Fixed>{F(-7), F(7)}));
    // Unchanged groups stay as they were unless forced.
    doc->prefs->edit->SetChanged(PREF_UNCHANGED);
    doc->prefs->units->SetChanged(PREF_UNCHANGED);
    Design()->SetChanged(PREF_UNCHANGED);
    e->flags = 0;
    doc->prefs->units->rulerScale = 4.0;
    f->ApplyPreferences(doc->prefs, 0);
    EXPECT_EQ(rulerD.displayFlags, 19 | 8);
    EXPECT_EQ(rulerH.snap, 1);
    EXPECT_NE(rulerH.unit.scale, F(4));
}

TEST_F(DesignFrameTests, TheMakerOfWindowKind64MakesADesignViewFrame) {
    CommanderMaker previous = InstallCommanderMaker(MAKER_DESIGN_VIEW, nullptr);
    InstallDesignFrameMaker();
    O_Commander* made = MakeCommanderOfKind(MAKER_DESIGN_VIEW);
    EXPECT_NE(dynamic_cast<O_DesignFrame*>(made), nullptr);
    if (made) made->Destroy();
    InstallCommanderMaker(MAKER_DESIGN_VIEW, previous);
}

}  // namespace
}  // namespace design_frame_test
