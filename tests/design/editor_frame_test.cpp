// The editor frame on a design document: the parts it asks for and makes,
// layout by id, the tool-key table, zoom and ScaleBy, snapping, ruler axes
// and size marks, preferences (with the counts and the ruler scale a file
// may carry), the clipboard check, the layer list's questions and the mark
// changes.
#include "design/editor_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/button_list.h"
#include "app/button_pane.h"
#include "app/tool_group.h"
#include "core/fields.h"
#include "core/stream.h"
#include "tests/design/design_frame_fixture.h"

namespace design_frame_test {
namespace {

// The pane hooks the key table reaches, recorded.
class RecordingPane : public O_DesignPane {
public:
    // Each override writes its name and arguments as one string, so a test can compare the whole
    // call history. An extra call fails a test just as a missing one does.
    void SelectAll(int16_t on) override { calls.push_back("SelectAll " + std::to_string(on)); }
    void SetHideLock(int16_t which, int32_t flags, int16_t on) override {
        calls.push_back("HideLock " + std::to_string(which) + " " + std::to_string(flags) + " " + std::to_string(on));
    }
    void ResetTransform(int16_t tool) override { calls.push_back("Reset " + std::to_string(tool)); }
    void SetMaterial(uint16_t value) override { calls.push_back("Material " + std::to_string(value)); }
    void ObjectChanged() override { calls.push_back("ObjectChanged"); }
    std::vector<std::string> calls;
};

// Swaps the pane of any frame class for a recording one by overriding the factory hook. The
// frame's own setup still runs, and only the object it gets back differs.
template <class Base>
class PaneRecording : public Base {
public:
    O_EditPane* CreatePane() override { return new RecordingPane; }
    // The cast is unchecked. It holds because CreatePane above returns nothing but a
    // RecordingPane, so a frame whose pane was replaced by another kind must not use it. The
    // this-> is needed because pane belongs to a dependent base.
    RecordingPane* Recorder() { return static_cast<RecordingPane*>(this->pane); }
};
using KeyFrame = PaneRecording<TestDesignFrame>;

// Counts the requests to open the palette and shows nothing.
class ColourTool : public FrameColorTool {
public:
    void OpenPalette() override { ++opened; }
    int opened = 0;
};

using EditorFrameTest = DesignFrameTest;

// The array reference accepts only a literal of four characters plus its terminator, so a tag of
// the wrong length does not compile.
constexpr int32_t Tag(const char (&s)[5]) { return int32_t(MakeTag(s)); }

TEST_F(EditorFrameTest, InitAsksForTheSharedPartsInOrderAndMakesThoseItHas) {
    // Recording must be on before the first frame is made, because the requests come while the
    // frame is being built.
    doc->recording = true;
    TestEditorFrame* editor = NewFrame<TestEditorFrame>(COMMANDER_KIND_SURFACE_EDITOR);
    EXPECT_EQ(doc->asked, (std::vector<int16_t>{2, 7, 3, 4, 8, 58, 11}));
    // Without the clear, the second list would begin with the first editor's seven requests.
    doc->asked.clear();
    TestDesignFrame* design = NewFrame();
    // The design frame asks for the same seven parts in the same order, then for eight more of its
    // own.
    EXPECT_EQ(doc->asked, (std::vector<int16_t>{2, 7, 3, 4, 8, 58, 11, 13, 14, 57, 10, 55, 9, 29, 30}));

    // The holders and groups the program has; one of each for the document.
    ASSERT_NE(editor->toolStripHolder, nullptr);
    EXPECT_EQ(editor->toolStripHolder->alignment, ALIGN_BOUNDS);
    ASSERT_NE(editor->shapeStripHolder, nullptr);
    EXPECT_EQ(editor->shapeStripHolder->alignment, ALIGN_OFFSET);
    ASSERT_NE(editor->zoomStripHolder, nullptr);
    EXPECT_EQ(editor->zoomStripHolder->alignment, ALIGN_BOTTOM_LEFT);
    EXPECT_NE(dynamic_cast<O_ModePairGroup*>(editor->modePair), nullptr);
    // Equal pointers show that the second frame took the part the document already had and did not
    // make another.
    EXPECT_EQ(design->toolStripHolder, editor->toolStripHolder);
    EXPECT_EQ(design->modePair, editor->modePair);
    EXPECT_NE(dynamic_cast<O_ToolPairGroup*>(design->toolPair), nullptr);
    EXPECT_NE(dynamic_cast<O_DrawToolGroup*>(design->polygonGroup), nullptr);
    // The parts without a class stay null.
    for (const void* part : {(const void*)design->colorBar, (const void*)design->infoStrip, (const void*)design->zoomStrip,
                             (const void*)design->layerList, (const void*)design->mainToolSet,
                             (const void*)design->shapeToolSet, (const void*)design->subclassTools,
                             (const void*)design->horizontalRuler, (const void*)design->depthRuler})
        EXPECT_EQ(part, nullptr);

    EXPECT_EQ(design->CurrentTool(), 0);  // until the window is shown
    // These starting counts are also the lowest that ApplyPreferences lets through, as the test of
    // the design defaults shows.
    EXPECT_EQ(design->polygonSides, 3);
    EXPECT_EQ(design->prismLevels, 1);
    EXPECT_EQ(design->paletteButtonIndex, 2);
    ASSERT_NE(design->MarkList(), nullptr);
    EXPECT_EQ(design->MarkList()->Count(), 0);
    EXPECT_EQ(design->OwnsMarkList(), 1);
    EXPECT_NE(design->rulerCorner, nullptr);
    ASSERT_NE(design->DesignPane(), nullptr);
    // The pane holds the frame through its controller base, whose address may differ from that of
    // the frame object, so the comparison is made on that base type.
    EXPECT_EQ(design->Pane()->controller, static_cast<EditPaneController*>(design));
    EXPECT_EQ(design->View(), design->Pane()->view);
    EXPECT_EQ(design->DesignPane()->selection, doc->parts.addedObjects);
    EXPECT_EQ(design->DesignPane()->worldRoot, Root());
    EXPECT_EQ(design->World(), doc->Root());
}

// Each pane is given its own coordinates, so an expected edge can be traced to the neighbour it
// came from. The same proposal goes in every time, and an edge that still has its proposed value
// was not touched.
TEST_F(EditorFrameTest, LayoutPlacesEveryPaneFromItsNeighbours) {
    TestEditorFrame* f = NewFrame<TestEditorFrame>(COMMANDER_KIND_SURFACE_EDITOR);
    O_Pane designHolder, textureTool, textureList;
    ColourTool colourTool;
    GiveRulers(f);
    rulerH.visible = {224, 40, 624, 56};
    rulerV.visible = {204, 56, 220, 456};
    f->toolStripHolder->visible = {0, 0, 60, 100};
    f->zoomStripHolder->visible = {0, 300, 60, 330};
    f->shapeStripHolder->visible = {0, 115, 60, 160};
    info.visible = {0, 250, 60, 300};
    f->infoStrip = &info;
    designHolder.visible = {204, 0, 400, 40};
    f->designToolHolder = &designHolder;
    textureList.visible = {500, 8, 570, 31};
    f->textureList = &textureList;
    colourTool.visible = {450, 8, 475, 31};
    f->colorTool = &colourTool;
    textureTool.visible = {690, 8, 715, 31};
    f->textureTool = &textureTool;

    // The edit pane takes its left edge 220 and bottom 456 from the vertical ruler, and its top 56
    // and right 624 from the horizontal one. The colour bar fills the gap between the tool strip's
    // bottom at 100 and the shape strip's top at 115. The texture name bar spans 570 to 690, from
    // the list to the tool, keeps its proposed top of 20 and takes the tool's height of 23, which
    // gives 43.
    const struct {
        int16_t id;
        Rect expected;  // from the proposal {10, 20, 110, 220}
    } cases[] = {
        {LAYOUT_EDIT_PANE, {220, 56, 624, 456}},
        {LAYOUT_COLOR_BAR, {0, 100, 60, 115}},
        {LAYOUT_INFO_STRIP, {0, 20, 60, 300}},
        {LAYOUT_LAYER_LIST, {0, 160, 60, 250}},
        {LAYOUT_DESIGN_COLOR_BAR, {399, 0, 449, 40}},
        {LAYOUT_TEXTURE_NAME_BAR, {570, 20, 690, 43}},
        {LAYOUT_TEXTURE_LIST, {475, 8, 545, 31}},
        {LAYOUT_BESIDE_TEXTURE_TOOL, {715, 20, 110, 43}},
        {LAYOUT_RULER_CORNER, {204, 40, 224, 56}},
        {LAYOUT_HORIZONTAL_RULER, {214, 40, 110, 240}},  // the gallery strip's 204, whatever it shows
        {LAYOUT_VERTICAL_RULER, {214, 60, 314, 220}},
        {5, {10, 20, 110, 220}},  // an id the frame does not know
    };
    for (const auto& c : cases) {
        // Layout changes the rectangle in place, so every case needs a fresh proposal.
        Rect r = {10, 20, 110, 220};
        f->Layout(c.id, &r, LAYOUT_QUERY);
        EXPECT_EQ(r.left, c.expected.left) << c.id;
        EXPECT_EQ(r.top, c.expected.top) << c.id;
        EXPECT_EQ(r.right, c.expected.right) << c.id;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.id;
    }
    // Without its neighbours a pane keeps what it proposed.
    f->horizontalRuler = nullptr;
    // These panes are locals of the test, so clearing the pointers also keeps the frame from
    // holding them after the test returns.
    f->designToolHolder = f->textureList = f->textureTool = nullptr;
    f->colorTool = nullptr;
    for (int16_t id : {LAYOUT_EDIT_PANE, LAYOUT_TEXTURE_NAME_BAR, LAYOUT_TEXTURE_LIST}) {
        Rect r = {10, 20, 110, 220};
        f->Layout(id, &r, LAYOUT_QUERY);
        EXPECT_EQ(r.left, 10) << id;
        EXPECT_EQ(r.bottom, 220) << id;
    }
    // The corner between no rulers takes no room from the pane.
    Rect corner = {10, 20, 110, 220};
    f->Layout(LAYOUT_RULER_CORNER, &corner, LAYOUT_QUERY);
    // The right edge falls back to the proposed left of 10 and the bottom to the proposed top of
    // 20, which leaves an empty rectangle.
    EXPECT_EQ(corner.right, 10);
    EXPECT_EQ(corner.bottom, 20);
}

// The same glyph can act differently for each kind of key: 73 of kind 1 only selects the tool,
// while kind 2 also resets the transform. Glyph 37 of kind 2 selects tool 35, not itself.
TEST_F(EditorFrameTest, ToolKeysSetTheToolPostAndReachThePane) {
    const struct {
        int16_t glyph;
        int16_t kind;
        int16_t tool;  // 1: unchanged
        // 0 stands for no posted command.
        int32_t posted;
        // An empty string stands for no call to the pane. The material values 0, 32768 and 65535
        // are the ones MaterialChoice gives for the buttons with glyphs 94, 95 and 96.
        const char* call;
    } cases[] = {
        {35, 1, 35, 0, ""},           {37, 2, 35, Tag("DEFL"), ""},       {50, 1, 50, 0, ""},
        {53, 1, 53, 0, ""},           {61, 1, 61, 0, ""},                 {63, 1, 63, 0, ""},
        {85, 1, 85, 0, ""},           {101, 1, 101, 0, ""},               {106, 1, 106, 0, ""},
        {186, 1, 186, 0, ""},         {56, 1, 56, Tag("ARRO"), ""},       {56, 2, 56, Tag("ARRO"), "SelectAll 1"},
        {57, 1, 57, 0, ""},           {57, 2, 57, 0, "HideLock 2 8 0"},   {65, 2, 65, Tag("DEFL"), ""},
        {73, 1, 73, 0, ""},           {73, 2, 73, 0, "Reset 73"},         {139, 2, 139, 0, "Reset 139"},
        {74, 1, 74, 0, ""},           {74, 2, 74, Tag("ELIT"), ""},       {140, 2, 140, 0, "Reset 140"},
        {138, 2, 138, 0, "HideLock 1 8 0"}, {178, 1, 178, 0, ""},          {180, 1, 180, 0, ""},
        {94, 2, 1, 0, "Material 0"},  {95, 2, 1, 0, "Material 32768"},    {96, 2, 1, 0, "Material 65535"},
        {95, 1, 1, 0, ""},            {212, 1, 1, 0, ""},                 {220, 1, 1, 0, ""},
        {300, 1, 1, 0, ""},
    };
    for (const auto& c : cases) {
        // A new frame for each case starts with empty records, so nothing carries over from the
        // key before.
        KeyFrame* f = NewFrame<KeyFrame>();
        // No row expects tool 1 as the result of a selection, so finding it afterwards means that
        // the key left the tool alone.
        f->currentTool = 1;
        f->KeyCommand(c.glyph, 8, c.kind);
        EXPECT_EQ(f->CurrentTool(), c.tool) << c.glyph << " kind " << c.kind;
        EXPECT_EQ(f->posted, c.posted ? std::vector<int32_t>{c.posted} : std::vector<int32_t>{}) << c.glyph;
        const std::vector<std::string> calls = *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
        EXPECT_EQ(f->Recorder()->calls, calls) << c.glyph << " kind " << c.kind;
    }
    // Resize drops the pivot a Ctrl press placed.
    KeyFrame* f = NewFrame<KeyFrame>();
    // Two bits are set so that the check also catches code that clears the whole state: only
    // STATE_MARK_PLACED may go.
    f->Pane()->stateBits = STATE_MARK_PLACED | STATE_MOVED;
    f->KeyCommand(TOOL_RESIZE, 0, TOOL_CLICK);
    EXPECT_EQ(f->Pane()->stateBits, STATE_MOVED);
    // The colour palette opens beside its button.
    ColourTool tool;
    f->colorTool = &tool;
    f->KeyCommand(BUTTON_COLOUR_PALETTE, 0, TOOL_CLICK);
    EXPECT_EQ(tool.opened, 1);
    // The tool is a local, so the frame must let go of it before it leaves scope.
    f->colorTool = nullptr;
}

TEST_F(EditorFrameTest, ZoomKeysHalveAndDoubleAndTellTheFrame) {
    const struct {
        int16_t glyph;
        // The kind matters here too: the zoom tools change the zoom with kind 2 and leave it at
        // 1.0 with kind 1.
        int16_t kind;
        double zoom;  // from 1.0
    } cases[] = {{BUTTON_ZOOM_DOWN, 1, 0.5}, {BUTTON_ZOOM_UP, 1, 2.0}, {TOOL_ZOOM_OUT, 2, 0.5},
                 {TOOL_ZOOM_IN, 2, 2.0},     {TOOL_ZOOM_OUT, 1, 1.0}, {TOOL_ZOOM_IN, 1, 1.0}};
    for (const auto& c : cases) {
        TestDesignFrame* f = NewFrame();
        f->KeyCommand(c.glyph, 0, c.kind);
        EXPECT_DOUBLE_EQ(f->Zoom(), c.zoom) << c.glyph;
        // A key that leaves the zoom alone must not send the notice either.
        const bool told = c.zoom != 1.0;
        // The notice carries the frame's own address as its first value, so a receiver can tell
        // which view changed. The count below compares whole notices and wants exactly one.
        const Notice self = {reinterpret_cast<uintptr_t>(f), NOTICE_TYPE_VIEW, NOTICE_VIEW_2D, 0};
        EXPECT_EQ(std::count(f->menuCommands.begin(), f->menuCommands.end(), self), told ? 1 : 0) << c.glyph;
    }
    // The zoom strip's keys come as notices of type 1011.
    TestDesignFrame* f = NewFrame();
    EXPECT_EQ(f->MenuCommand(0, NOTICE_TYPE_KEY, ']', 0), 1);
    EXPECT_DOUBLE_EQ(f->Zoom(), 2.0);
    f->MenuCommand(0, NOTICE_TYPE_KEY, '\\', 0);
    // Two halvings take the 2.0 from the key above through 1.0 to 0.5.
    f->MenuCommand(0, NOTICE_TYPE_KEY, '\\', 0);
    EXPECT_DOUBLE_EQ(f->Zoom(), 0.5);
    // '[' and 91 take zoom-box mode from the strip's third button.
    O_ToolGroup* strip = new O_ToolGroup;
    ResetButtonList(strip, 3);
    for (uint8_t g : {'[', '\\', ']'}) AddButton(strip, g);
    f->zoomStrip = strip;
    // The button is put down before the key is sent, because the frame reads the mode from the
    // button's state and not from the key.
    SetButtonStateAt(strip, 2, 1);
    f->KeyCommand(TOOL_ZOOM_BOX, 0, TOOL_CLICK);
    EXPECT_EQ(f->CurrentTool(), TOOL_ZOOM_BOX);
    // Any other tool ends it, and the button comes up again.
    f->KeyCommand(TOOL_SELECT, 0, TOOL_CLICK);
    EXPECT_EQ(f->CurrentTool(), TOOL_SELECT);
    EXPECT_EQ(GetButtonStateAt(strip, 2), 0);
    // The button is up by now, so the same key leaves zoom-box mode off.
    f->MenuCommand(0, NOTICE_TYPE_KEY, '[', 0);
    EXPECT_EQ(f->zoomBoxMode, 0);
    // The frame must drop the strip before it is deleted, or it would keep a pointer to freed
    // memory.
    f->zoomStrip = nullptr;
    DeleteButtonList(strip);
}

TEST_F(EditorFrameTest, WithoutRulersThePaneZoomsAndPointsAreNotSnapped) {
    TestDesignFrame* f = NewFrame();
    f->SetZoom(3.0, 1);
    EXPECT_DOUBLE_EQ(f->Pane()->Zoom(), 3.0);
    EXPECT_DOUBLE_EQ(f->Zoom(), 3.0);
    Point p = {13, 27};
    // Taken before SnapPoint, which may write to the point. The results are compared exactly,
    // since without rulers the conversion should be the plain one.
    const Vec2 expected = f->Pane()->PixelToWorld(13, 27, 1);
    const Vec2 got = f->SnapPoint(&p, f->Measure());
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.y, expected.y);
    EXPECT_EQ(p.x, 13);
    EXPECT_EQ(p.y, 27);
}

// The horizontal ruler is the source of the scale: it takes the requested zoom, and the vertical
// ruler and the pane then copy its result.
TEST_F(EditorFrameTest, WithRulersTheZoomGoesThroughTheHorizontalRuler) {
    TestDesignFrame* f = NewFrame();
    GiveRulers(f);
    O_EditPane* pane = f->Pane();
    // A centre far outside the pane makes it visible whether SetZoom moved it.
    pane->zoomCentre = {F(5000), 0};  // off the pane
    f->SetZoom(4.0, 0);
    EXPECT_EQ(rulerH.ticks, 1);
    EXPECT_EQ(rulerV.parts.scale, rulerH.parts.scale);
    // Scale and inverse are checked as a pair, because conversions in the two directions would
    // disagree if only one of them were copied.
    EXPECT_EQ(pane->scale, rulerH.parts.scale);
    EXPECT_EQ(pane->inverseScale, rulerH.parts.inverse);
    EXPECT_DOUBLE_EQ(f->Zoom(), 4.0);
    EXPECT_EQ(pane->zoomCentre.x, F(5000));  // not kept: left where it was
    // Kept: brought onto the pane first.
    f->SetZoom(2.0, 1);
    const Vec2 middle = pane->PixelToWorld(pane->centre.x, pane->centre.y, 1);
    // One world unit of slack allows for rounding in the pixel conversion.
    EXPECT_NEAR(pane->zoomCentre.x, middle.x, FIXED_ONE);
    // The ruler holds the zoom to its range; the pane follows the ruler.
    f->SetZoom(1000.0, 0);
    // Both the frame and the pane must report the held value. A pane that kept the requested 1000
    // would no longer match its rulers.
    EXPECT_DOUBLE_EQ(f->Zoom(), 64.0);
    EXPECT_DOUBLE_EQ(pane->Zoom(), 64.0);
}

// The two changes cancel on screen: a centre at 100 under zoom 4 and one at 200 under zoom 2 both
// come to 400, so the view keeps its place when the world is scaled.
TEST_F(EditorFrameTest, ScaleByMultipliesTheZoomCentreAndDividesTheZoom) {
    TestDesignFrame* f = NewFrame();
    GiveRulers(f);
    f->SetZoom(4.0, 0);
    O_EditPane* pane = f->Pane();
    pane->zoomCentre = {F(100), F(-50)};
    EXPECT_EQ(f->Validate(2.0), 0);  // the slot ScaleBy fills
    EXPECT_EQ(pane->zoomCentre.x, F(200));
    EXPECT_EQ(pane->zoomCentre.y, F(-100));
    EXPECT_DOUBLE_EQ(f->Zoom(), 2.0);
    // Beyond the world the centre stops at its edge.
    EXPECT_EQ(f->ScaleBy(1000.0), 0);
    EXPECT_EQ(pane->zoomCentre.x, F(32767));
    EXPECT_EQ(pane->zoomCentre.y, F(-32767));
    // 2.0 divided by 1000 is 0.002, which is below the ruler's lowest zoom of 1/64.
    EXPECT_DOUBLE_EQ(f->Zoom(), 1.0 / 64);  // clamped by the ruler
}

TEST_F(EditorFrameTest, RotationSnapsToFiveDegreesOnlyWithSnapping) {
    const struct {
        int32_t degrees;
        int32_t snapped;
    } cases[] = {{358, 0}, {359, 0}, {357, 355}, {3, 5}, {2, 0}, {45, 45}, {182, 180}};
    TestDesignFrame* f = NewFrame();
    GiveRulers(f);
    f->infoStrip = &info;
    f->currentTool = TOOL_ROTATE;
    for (bool snap : {true, false}) {
        // Only the horizontal ruler's flag is switched, and it alone turns the snapping of the
        // angle on and off here.
        rulerH.snap = snap;
        for (const auto& c : cases) {
            // The angle is kept as degrees with 16 fraction bits, hence the shift.
            f->Pane()->angle = c.degrees << 16;
            // SnapPoint may move the point, so each case starts from a fresh one.
            Point p = {12, 31};
            f->SnapPoint(&p, f->Measure());
            EXPECT_EQ(f->Pane()->AngleDegrees(), snap ? c.snapped : c.degrees) << c.degrees;
        }
    }
    // The pointer lands on the snapped point, which the info strip shows.
    rulerH.snap = rulerV.snap = 1;
    Point p = {12, 31};
    const Vec2 got = f->SnapPoint(&p, f->Measure());
    EXPECT_EQ(got.x, F(10));
    EXPECT_EQ(got.y, F(30));
    EXPECT_EQ(rulerH.pointer, 12);
    ASSERT_FALSE(info.shown.empty());
    EXPECT_EQ(info.shown.back().current.x, F(10));
    EXPECT_EQ(info.shown.back().current.y, F(30));
    // The pixel written back to the caller must be the snapped world point converted again, or the
    // pointer and the info strip would show different places.
    const Point back = f->Pane()->WorldToPixel(F(10), F(30), 1);
    EXPECT_EQ(p.x, back.x);
    EXPECT_EQ(p.y, back.y);
    // Clearing shows an empty measure, redrawn whole, and the pointers go to 0.
    f->ClearMeasure();
    EXPECT_EQ(info.shown.back().redrawAll, 1);
    EXPECT_EQ(info.shown.back().current.x, 0);
    EXPECT_EQ(rulerH.pointer, 0);
    EXPECT_EQ(rulerV.pointer, 0);
}

TEST_F(EditorFrameTest, TheRulersShowTheAxesOfEachView) {
    // Each pair of codes shares its axes, and the even code of the pair turns the horizontal ruler
    // around: 3 and 4 both show axes 1 and 3, with orientation 4 and then 8. Code 8 gives the same
    // result as code 1.
    const struct {
        int16_t code;
        int16_t h, v;
        int16_t orientation;
        int16_t handleKind;
    } cases[] = {{1, 1, 2, 4, 4}, {2, 1, 2, 8, 8}, {3, 1, 3, 4, 4}, {4, 1, 3, 8, 8},
                 {5, 2, 3, 4, 4}, {6, 2, 3, 8, 8}, {8, 1, 2, 4, 4}};
    TestDesignFrame* f = NewFrame();
    GiveRulers(f);
    // The three coordinates are equal to their axis numbers, so a ruler's position also tells
    // which axis it was read from.
    Design()->home = {F(1), F(2), F(3)};  // the ruler origin
    O_RulerMark* marks[3];
    for (int16_t axis = 1; axis <= 3; ++axis) {
        marks[axis - 1] = O_RulerMark::New();
        // One mark for each axis, so that a ruler showing the wrong axis would carry the wrong
        // mark.
        marks[axis - 1]->SetUnitType(uint16_t(axis));
        f->MarkList()->Append(&marks[axis - 1]);
    }
    for (const auto& c : cases) {
        f->View()->SetViewCode(c.code);
        f->AxisChanged();
        EXPECT_EQ(rulerH.axis, c.h) << c.code;
        EXPECT_EQ(rulerV.axis, c.v) << c.code;
        EXPECT_EQ(rulerH.position, F(c.h)) << c.code;
        EXPECT_EQ(rulerV.position, F(c.v)) << c.code;
        EXPECT_EQ(rulerH.orientation, c.orientation) << c.code;
        EXPECT_EQ(rulerV.orientation, RULER_NORMAL) << c.code;
        // Exactly one handle after every change of view means that those of the previous view were
        // taken off, not added to.
        ASSERT_EQ(rulerH.handles.size(), 1u) << c.code;
        EXPECT_EQ(rulerH.handles[0].first, marks[c.h - 1]);
        EXPECT_EQ(rulerH.handles[0].second, c.handleKind);
        ASSERT_EQ(rulerV.handles.size(), 1u);
        EXPECT_EQ(rulerV.handles[0].first, marks[c.v - 1]);
        EXPECT_EQ(rulerV.handles[0].second, MARK_HANDLE_NORMAL);
    }
    // Another editor shows the horizontal ruler's own position, negated when
    // it reads backwards, and 0 on the vertical one.
    TestEditorFrame* e = NewFrame<TestEditorFrame>(COMMANDER_KIND_SURFACE_EDITOR);
    // Both frames would otherwise share the same fake rulers, and what is checked below could then
    // come from either of them.
    DropFakes(f);
    GiveRulers(e);
    // A position other than 0 is needed to see the change of sign: 6 on a reversed ruler becomes
    // -6.
    rulerH.position = F(6);
    rulerH.orientation = RULER_INVERTED;
    e->View()->SetViewCode(VIEW_SURFACE_INSIDE);
    e->AxisChanged();
    EXPECT_EQ(rulerH.position, F(-6));
    EXPECT_EQ(rulerV.position, 0);
    EXPECT_EQ(rulerH.orientation, RULER_INVERTED);
}

TEST_F(EditorFrameTest, EditingPreferencesReachPaneAndRulersOnlyWhenChanged) {
    TestDesignFrame* f = NewFrame();
    GiveRulers(f);
    O_EditPrefs* e = doc->prefs->edit;
    // Every colour has its own number in all channels, so one channel is enough to tell which
    // preference reached which slot.
    e->colour1 = {1, 1, 1}, e->colour2 = {2, 2, 2}, e->colour3 = {3, 3, 3};
    e->colour4 = {4, 4, 4}, e->colour5 = {5, 5, 5}, e->colour6 = {6, 6, 6};
    e->flags = 0x02 | 0x08 | 0x20;
    e->mode = 2;
    e->SetChanged(PREF_UNCHANGED);
    // The last argument forces the update. With 0, preferences marked unchanged are passed over.
    f->ApplyPreferences(doc->prefs, 0);
    EXPECT_NE(f->Pane()->background.red, 1);  // skipped: unchanged and not forced
    e->SetChanged(0);
    f->ApplyPreferences(doc->prefs, 0);
    O_EditPane* pane = f->Pane();
    EXPECT_EQ(pane->background.red, 1);
    EXPECT_EQ(pane->gridColour.red, 2);
    EXPECT_EQ(pane->displayFlags, DISPLAY_GRID | DISPLAY_REFERENCE);
    EXPECT_EQ(pane->coordinateMode, 2);
    for (FakeRuler* r : {&rulerH, &rulerV}) {
        EXPECT_EQ(r->colours[RULER_COLOUR_SECOND].red, 1);
        EXPECT_EQ(r->colours[RULER_COLOUR_MARK].red, 3);
        EXPECT_EQ(r->colours[RULER_COLOUR_AXIS1].red, 6);  // the fifth in memory order
        EXPECT_EQ(r->colours[RULER_COLOUR_AXIS2].red, 5);
        EXPECT_EQ(r->colours[RULER_COLOUR_AXIS3].red, 4);  // the sixth, a Design View's
        EXPECT_EQ(r->snap, 1);
    }
    // The ruler's flags are the union of what each preference bit adds. Bits 0x4, 0x8 and 0x10
    // each bring 0x22 and one bit of their own, so 0x32, 0x2A, 0x26 and 0x1 together make 0x3F.
    // Bit 0x2 adds nothing here.
    const struct {
        int32_t flags;
        uint16_t ruler;
    } rulerFlags[] = {{0, 0}, {0x1, 0x1}, {0x4, 0x32}, {0x8, 0x2A}, {0x10, 0x26}, {0x1F, 0x3F}};
    // Starts from what the first part of the test left on the ruler, so the first row is also
    // judged by whether it changes anything.
    uint16_t previous = rulerH.displayFlags;
    for (const auto& c : rulerFlags) {
        e->flags = c.flags;
        const int before = rulerH.relayouts;
        f->ApplyPreferences(doc->prefs, 1);
        EXPECT_EQ(rulerH.displayFlags, c.ruler) << c.flags;
        EXPECT_EQ(rulerV.displayFlags, c.ruler) << c.flags;
        // A change of the rulers' flags lays them out again; the same flags do not.
        EXPECT_EQ(rulerH.relayouts > before, c.ruler != previous) << c.flags;
        const int again = rulerH.relayouts;
        // This call is forced as well, so it is the comparison of the flags, and not the unchanged
        // mark, that spares the second layout.
        f->ApplyPreferences(doc->prefs, 1);
        EXPECT_EQ(rulerH.relayouts, again) << c.flags;
        previous = c.ruler;
    }
}

// Sides are held to 3 through 32 and levels to 1 through 16, whatever a file contains. A value out
// of range goes to the nearer end: -7 sides become 3 and 100 become 32, while both ends pass
// unchanged.
TEST_F(EditorFrameTest, DesignDefaultsHoldTheCountsAFileMayCarry) {
    const struct {
        int16_t sides, levels;
        int16_t expectedSides, expectedLevels;
    } cases[] = {{0, 0, 3, 1}, {-7, -3, 3, 1}, {100, 100, 32, 16}, {7, 4, 7, 4}, {3, 1, 3, 1}, {32, 16, 32, 16}};
    TestEditorFrame* f = NewFrame<TestEditorFrame>(COMMANDER_KIND_SURFACE_EDITOR);
    for (const auto& c : cases) {
        Design()->number1 = c.sides;
        Design()->number2 = c.levels;
        f->ApplyPreferences(doc->prefs, 1);
        EXPECT_EQ(f->polygonSides, c.expectedSides) << c.sides;
        EXPECT_EQ(f->prismLevels, c.expectedLevels) << c.levels;
        EXPECT_EQ(f->PolygonSides(), c.expectedSides) << c.sides;  // no side buttons in this editor
    }
    // The default colour becomes the current one.
    Design()->defaultColour = {0x1234, 0x5678, 0x9ABC};
    f->ApplyPreferences(doc->prefs, 1);
    EXPECT_EQ(f->CurrentColor().green, 0x5678);
}

TEST_F(EditorFrameTest, TheUnitsRulerScaleIsHeldToARangeAndFormattersFollowTheCode) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double scale;
        Fixed expected;
    } scales[] = {{std::nan(""), FIXED_ONE}, {inf, FIXED_ONE}, {-inf, FIXED_ONE}, {0.0, FIXED_ONE},
                  {-2.0, FIXED_ONE},         {1e9, ClampedFixed(1e9)}, {40000.0, ClampedFixed(40000.0)},
                  {2.5, F(2.5)}};
    TestDesignFrame* f = NewFrame();
    GiveRulers(f);
    f->infoStrip = &info;
    O_UnitPrefs* u = doc->prefs->units;
    for (const auto& c : scales) {
        u->rulerScale = c.scale;
        f->ApplyPreferences(doc->prefs, 1);
        EXPECT_EQ(rulerH.unit.scale, c.expected) << c.scale;
        EXPECT_EQ(info.unit.scale, c.expected) << c.scale;
    }
    EXPECT_GT(ClampedFixed(1e9), 0);  // held, not wrapped
    // Codes 5, 7 and 8 share formatter type 7 and differ only in the exponent, which is -1, 0 and
    // 1, so both values must be set together.
    const struct {
        uint16_t code;
        int16_t type, sign;
    } codes[] = {{0, 12, 0}, {1, 0, 0}, {4, 3, 0}, {5, 7, -1}, {6, 6, 0}, {7, 7, 0},
                 {8, 7, 1},  {9, 5, 0}, {10, 4, 0}, {11, 8, 0}, {12, 9, 0}};
    for (const auto& c : codes) {
        u->unitCode = c.code;
        // The custom flag should arrive unchanged as the grouping, whichever unit is chosen.
        u->customFlag = 2;
        f->ApplyPreferences(doc->prefs, 1);
        EXPECT_EQ(rulerV.unit.type, c.type) << c.code;
        EXPECT_EQ(rulerV.unit.exponent, c.sign) << c.code;
        EXPECT_EQ(rulerV.unit.grouping, 2) << c.code;
    }
}

// The first four bytes decide: PRSM alone is enough, and fewer than four bytes give 0. The caller
// may still be writing to the stream, so its position and mode have to be put back after the look
// at its start.
TEST_F(EditorFrameTest, CanPasteOnlyForDesignObjectsAndLeavesTheStreamAsItWas) {
    TestDesignFrame* f = NewFrame();
    EXPECT_EQ(f->CanPaste(nullptr), 0);
    const struct {
        const char* bytes;
        int32_t count;
        int16_t answer;
    } cases[] = {{"", 0, 0}, {"PRSMVERS", 8, 1}, {"FEATVERS", 8, 0}, {"PR", 2, 0}, {"PRSM", 4, 1}};
    for (const auto& c : cases) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        // Transfer takes a writable pointer, hence the cast. The empty case skips the call, so the
        // question is put to a stream that was never written.
        if (c.count) s->Transfer(const_cast<char*>(c.bytes), c.count);
        EXPECT_EQ(f->CanPaste(s), c.answer) << c.bytes;
        // The position after writing is the number of bytes written, so any other value means that
        // the check left the stream moved.
        EXPECT_EQ(s->GetPosition(), c.count) << c.bytes;
        EXPECT_EQ(s->GetMode(), STREAM_WRITE) << c.bytes;
        s->Destroy();
    }
}

TEST_F(EditorFrameTest, SideButtonsAndMaterialButtonsChoose) {
    TestDesignFrame* f = NewFrame();
    ASSERT_NE(f->polygonGroup, nullptr);
    const int16_t sides[] = {8, 6, 4, 3, 3};  // glyphs 39 38 37 36 35; 35 has no count of its own
    for (int16_t i = 0; i < 5; ++i) {
        SelectButtonExclusive(f->polygonGroup, i);
        EXPECT_EQ(f->PolygonSides(), sides[i]) << i;
    }
    // The button with glyph 35 is still selected and gives no count, so the answer falls back to
    // the frame's own setting, which was 3 and now becomes 5.
    Design()->number1 = 5;
    f->ApplyPreferences(doc->prefs, 1);
    EXPECT_EQ(f->PolygonSides(), 5);

    O_ToolGroup* shapes = new O_ToolGroup;
    ResetButtonList(shapes, 3);
    // The first three buttons, at 0 to 2, choose the material and the other seven, at 3 to 9, the
    // shape.
    for (uint8_t g : {96, 95, 94, 102, 103, 104, 105, 107, 110, 111}) AddButton(shapes, g);
    f->shapeToolSet = shapes;
    // No button is down yet, and the answer is the same 0 that the button with glyph 94 gives.
    EXPECT_EQ(f->MaterialChoice(), 0);
    const struct {
        int16_t index;
        uint16_t material;
    } materials[] = {{0, 0xFFFF}, {1, 0x8000}, {2, 0}};
    for (const auto& c : materials) {
        for (int16_t i = 0; i < 3; ++i) SetButtonStateAt(shapes, i, i == c.index ? 1 : 0);
        EXPECT_EQ(f->MaterialChoice(), c.material) << c.index;
    }
    // The answer is the glyph of the pressed button minus 102: index 7 holds glyph 107 and gives
    // 5, index 9 holds 111 and gives 9. With no button down the glyph counts as 0, which gives
    // -102.
    const struct {
        int16_t index;  // -1 none
        int16_t kind, ends, answer;
    } choices[] = {{3, 4, 3, 0}, {4, 4, 1, 1}, {5, 4, 2, 2}, {6, 2, 3, 3},
                   {7, 2, 1, 5}, {9, 2, 2, 9}, {8, 1, 3, 8}, {-1, 1, 3, -102}};
    for (const auto& c : choices) {
        // Starts at 3 so that the material button left down by the loop above stays as it is; it
        // must not affect the shape.
        for (int16_t i = 3; i < 10; ++i) SetButtonStateAt(shapes, i, i == c.index ? 1 : 0);
        // Cleared each time, so the values seen below were written by this call, even when no
        // shape button is down.
        int16_t kind = 0, ends = 0;
        EXPECT_EQ(f->ShapeChoice(&kind, &ends), c.answer) << c.index;
        EXPECT_EQ(kind, c.kind) << c.index;
        EXPECT_EQ(ends, c.ends) << c.index;
    }
    // As with the zoom strip, the frame lets go of the group before it is deleted.
    f->shapeToolSet = nullptr;
    DeleteButtonList(shapes);
}

TEST_F(EditorFrameTest, LayerQuestionsDefaultAsTheyShouldAndTellThePane) {
    KeyFrame* f = NewFrame<KeyFrame>();
    f->layerList = &layers;
    O_Layer* layer = nullptr;
    doc->parts.layers->Get(0, &layer);
    // The answers are used up in order, one for each question: the first deletion is confirmed,
    // the second refused and the move confirmed.
    f->answers = {1, 0, 1};
    EXPECT_EQ(f->LayerListEvent(layer, 4, 1003), 1);
    EXPECT_EQ(f->LayerListEvent(layer, 4, 1003), 0);
    // Two deletions were asked for but one was confirmed, and only that one makes the list ensure
    // a layer.
    EXPECT_EQ(layers.ensured, 1);
    EXPECT_EQ(f->LayerListEvent(layer, 5, 0), 1);
    // The last part of each text is the default passed to the question: 1 for deleting a layer and
    // 0 for moving objects into one.
    EXPECT_EQ(f->questions, (std::vector<std::string>{"Are you sure you want to delete this layer?|Cancel|OK|1",
                                                      "Are you sure you want to delete this layer?|Cancel|OK|1",
                                                      "Move selected objects to this layer?|Cancel|OK|0"}));
    // Three events but two calls, as many as there were confirmed answers.
    EXPECT_EQ(f->Recorder()->calls, (std::vector<std::string>{"ObjectChanged", "ObjectChanged"}));
    // A changed layer reaches the pane only when locked or hidden.
    f->Recorder()->calls.clear();
    EXPECT_EQ(f->LayerListEvent(layer, 6, 0), 1);
    EXPECT_TRUE(f->Recorder()->calls.empty());
    layer->SetFlag(LAYER_HIDDEN, 1);
    EXPECT_EQ(f->LayerListEvent(layer, 6, 0), 1);
    EXPECT_EQ(f->LayerListEvent(layer, 6, NOTICE_CREATED), 1);  // the render flag instead
    EXPECT_EQ(f->Recorder()->calls, (std::vector<std::string>{"ObjectChanged"}));
}

TEST_F(EditorFrameTest, WithoutALayerListObjectsGoIntoTheFirstLayerUnderItsRules) {
    TestDesignFrame* f = NewFrame();
    O_Layer* layer = nullptr;
    doc->parts.layers->Get(0, &layer);
    EXPECT_EQ(f->CurrentLayer(), layer);
    EXPECT_EQ(f->CanCreateObjects(), 1);
    layer->SetFlag(LAYER_LOCKED, 1);
    // One answer for each of the next two calls: the same locked layer allows the object when
    // confirmed and refuses it when not.
    f->answers = {1, 0};
    EXPECT_EQ(f->CanCreateObjects(), 1);
    EXPECT_EQ(f->CanCreateObjects(), 0);
    EXPECT_EQ(f->questions.back(), "Create object in locked or hidden layer?|Cancel|OK|0");
    // The lock is still set, so this also shows that a trace layer refuses with an alert and
    // cannot be talked round by a confirmation.
    layer->SetFlag(LAYER_TRACE, 1);
    EXPECT_EQ(f->CanCreateObjects(), 0);
    EXPECT_EQ(f->alerts, (std::vector<std::string>{"Can not create objects in a Trace Layer."}));
    // A layer list decides when there is one.
    f->layerList = &layers;
    layers.allow = 0;
    EXPECT_EQ(f->CanCreateObjects(), 0);
}

TEST_F(EditorFrameTest, MarkChangesGoToTheDesignDefaultsWithTheirNotices) {
    TestDesignFrame* f = NewFrame();
    O_RulerMark* mark = O_RulerMark::New();
    mark->SetUnitType(2);
    mark->SetPosition(F(7));
    // The mark's unit type picks the coordinate: type 2 writes y, and type 3 below writes z.
    f->CopyMarkChange(2, mark);
    EXPECT_EQ(Design()->home.y, F(7));
    mark->SetUnitType(3);
    mark->SetPosition(F(9));
    // The end lies below the position, so copying the two in the order given would put 9 in the
    // near limit and -4 in the far one.
    mark->SetEndPosition(F(-4));
    f->CopyMarkChange(3, mark);
    EXPECT_EQ(Design()->depthNear.z, F(-4));  // smaller first
    EXPECT_EQ(Design()->depthFar.z, F(9));
    f->CopyMarkChange(1, mark);
    f->CopyMarkChange(4, mark);
    std::vector<int16_t> reasons;
    // Other kinds of notice land in the same record, so only the content ones are kept, in the
    // order they were sent.
    for (const Notice& n : f->menuCommands)
        if (n.type == NOTICE_TYPE_CONTENT) reasons.push_back(n.reason);
    // The reasons follow the order of the calls: change 2 gives 1025, 3 gives 1004, 1 gives 1034
    // and 4 gives 0.
    EXPECT_EQ(reasons, (std::vector<int16_t>{1025, 1004, 1034, 0}));
    // Another editor moves its ruler instead.
    TestEditorFrame* e = NewFrame<TestEditorFrame>(COMMANDER_KIND_SURFACE_EDITOR);
    GiveRulers(e);
    // The axis equals the mark's unit type, which is how the vertical ruler is found to be the one
    // to move.
    rulerV.axis = 2;
    mark->SetUnitType(2);
    mark->SetPosition(F(11));
    e->CopyMarkChange(2, mark);
    EXPECT_EQ(rulerV.position, F(11));
    // The design keeps the 7 from the first frame: the other editor's change must not reach the
    // document's defaults.
    EXPECT_EQ(Design()->home.y, F(7));
    // This mark was never appended to a list, so the test releases it itself.
    mark->Free();
}

}  // namespace
}  // namespace design_frame_test
