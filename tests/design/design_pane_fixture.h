// A Design View pane on a small design world, without a frame: a controller
// standing in for the Design View frame (tool keys, depth range, shape and
// material choice, layer, notices), an Observer stand-in behind the
// Observer calls, and a headless 80 x 64 bitmap the pane draws into.
//
// The pane shows world (-20, 15) at its top left at two pixels per unit, so
// world (x, y) of the Top View is pixel (2x + 40, 30 - 2y).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/drawing.h"
#include "core/array.h"
#include "core/placement.h"
#include "design/design_drawing.h"
#include "design/design_object.h"
#include "design/design_pane.h"
#include "design/design_pane_observer.h"
#include "design/layer.h"
#include "design/object_undo.h"
#include "document/undo.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"
#include "platform/user.h"
#include "raster/port_services.h"
#include "render/render_context.h"
#include "tests/world/design_fixture.h"

namespace design_pane_test {

using design_fixture::F;

struct Notice {
    int32_t type;
    int32_t reason;
    // Lets EXPECT_EQ compare single notices as well as whole vectors of them.
    bool operator==(const Notice& o) const { return type == o.type && reason == o.reason; }
};

// The pane with the hooks of the selection edits recorded.
class RecordingDesignPane : public O_DesignPane {
public:
    // Records the arguments and does not call the base class, so a test sees the request while the
    // objects stay as they are.
    void SetSidesOrLevels(int16_t count, int16_t which) override { counts.push_back({count, which}); }
    void Group(int16_t on) override { groups.push_back(on); }
    std::vector<std::pair<int16_t, int16_t>> counts;
    std::vector<int16_t> groups;
};

class TestDesignFrame : public DesignPaneController {
public:
    // ---- the editing pane's
    int16_t CurrentTool() override { return tool; }
    double Zoom() override { return zoom; }
    // Keeps the value for Zoom and passes it on to the pane, which is null until SetUp has made
    // it.
    void SetZoom(double z, int16_t) override {
        zoom = z;
        if (pane) pane->SetZoom(z);
    }
    // Does not snap: the pixel is left alone and its exact world point returned, so the
    // coordinates in the tests hold without a grid.
    Vec2 SnapPoint(Point* p, MeasureRecord*) override { return pane->PixelToWorld(p->x, p->y, 1); }
    void ClearMeasure() override {}
    MeasureRecord* Measure() override { return &measure; }
    int16_t PolygonSides() override { return sides; }
    int16_t WindowKind() override { return 64; }
    void SetInfoFields(int16_t, const int16_t*) override {}
    void Broadcast(int32_t type, int32_t reason) override { notices.push_back({type, reason}); }
    HBITMAP GlyphStrip() override { return 0; }
    Colour CurrentColor() override { return colour; }
    // text goes both ways. On entry it holds the suggested value, which is recorded with the title
    // and prompt; on return it holds the answer, cut to capacity by snprintf. A null answer
    // returns 0 and leaves the text as it was.
    int16_t AskText(const char* title, const char* prompt, char* text, int32_t capacity) override {
        asked.push_back(std::string(title) + "|" + prompt + "|" + text);
        if (!answer) return 0;
        std::snprintf(text, size_t(capacity), "%s", answer);
        return 1;
    }

    // ---- the Design View's
    ViewBinding* ViewRecord() override { return &record; }
    // Takes the key as the new tool at once, so the next CurrentTool call already gives it. Tests
    // see a tool change by the pane in this way.
    void KeyCommand(int16_t glyph, int32_t, int16_t kind) override {
        keys.push_back(glyph);
        tool = glyph;
    }
    void SelectionChanged(O_DesignObject* object, O_Array* list) override { ++selectionChanges; }
    void DepthRange(Fixed* maximum, Fixed* minimum, int16_t axis) override {
        // Axes count from 1 and the arrays from 0: axis 3 gives 0 to 10. For other axes the
        // caller's values stay untouched.
        if (axis < 1 || axis > 3) return;
        *maximum = depthMax[axis - 1];
        *minimum = depthMin[axis - 1];
    }
    // Turns a shape button into a kind and its ends and returns the button's distance from 102.
    // The preset button 110 takes the default case: kind 1, ends 3, result 8.
    int16_t ShapeChoice(int16_t* kind, int16_t* ends) override {
        switch (shapeButton) {
        case 102: *kind = 4, *ends = 3; break;
        case 103: *kind = 4, *ends = 1; break;
        case 104: *kind = 4, *ends = 2; break;
        case 105: *kind = 2, *ends = 3; break;
        case 107: *kind = 2, *ends = 1; break;
        case 111: *kind = 2, *ends = 2; break;
        default: *kind = 1, *ends = 3; break;
        }
        return int16_t(shapeButton - 102);
    }
    uint16_t MaterialChoice() override { return material; }
    O_Layer* CurrentLayer() override { return layer; }
    // Only a layer with the trace flag refuses, and it shows an alert; with no layer set, creating
    // is allowed.
    int16_t CanCreateObjects() override {
        if (layer && (layer->GetFlags() & LAYER_TRACE)) {
            ShowAlert("Can not create objects in a Trace Layer.");
            return 0;
        }
        return 1;
    }
    void SetColorAndTexture(const Colour& c, Texture*) override { pickedColours.push_back(c); }
    void ObjectNotice(int16_t type, int16_t reason, O_DesignObject* object) override {
        // Goes into the same list as Broadcast, so the order between the two kinds of notice is
        // kept.
        notices.push_back({type, reason});
        // A new object is drawn right away by the pane.
        if (reason == 1010 && pane) pane->DrawNewObject(object);
    }
    // Kept apart from notices, so a test can require that no single object was reported while a
    // general notice was sent.
    void NotifyObject(O_DesignObject* object, int16_t reason) override { objectNotices.push_back({object, reason}); }
    int16_t ViewCode() override { return pane->view->ViewCode(); }
    void SetViewCode(int16_t code) override {
        viewCodes.push_back(code);
        pane->view->SetViewCode(code);
    }
    Vec3 HomePoint() override { return home; }
    void SetHomePoint(const Vec3& p) override { home = p; }
    int32_t StoredLevels() override { return levels; }
    const void* UndoOwner() override { return this; }
    void OpenEditorOn(int16_t kind, O_DesignObject* object, int32_t surface, Fixed) override {
        editors.push_back(kind);
    }

    O_DesignPane* pane = nullptr;
    ViewBinding record{};
    int16_t tool = TOOL_SELECT;
    // Has to agree with the zoom SetUp gives the pane, two pixels to a unit.
    double zoom = 2.0;
    int16_t sides = 6;
    int16_t shapeButton = 110;
    uint16_t material = 0xFFFF;
    int32_t levels = 5;
    Colour colour = {0, 0, 0xFFFF};
    O_Layer* layer = nullptr;
    // Null stands for Cancel in AskText.
    const char* answer = nullptr;
    Fixed depthMin[3] = {F(-4), F(-4), 0};
    Fixed depthMax[3] = {F(4), F(4), F(10)};
    Vec3 home = {0, 0, 0};
    MeasureRecord measure{};
    int selectionChanges = 0;
    std::vector<Notice> notices;
    std::vector<std::pair<O_DesignObject*, int16_t>> objectNotices;
    std::vector<int16_t> keys, viewCodes, editors;
    std::vector<Colour> pickedColours;
    std::vector<std::string> asked;
};

// The Observer as a plain render context with the Design View's calls:
// position in 16.16, a 17 x 17 hit square, recording and the last turn kept.
struct ObserverStandIn {
    static inline Vec3 position{};
    static inline Vec3 turned{};
    static inline int16_t recording = 0;
    // -1 means no move or turn since Reset; otherwise this is the recording state at the last one.
    static inline int16_t recordingWhileMoved = -1;
    static inline int moves = 0, turns = 0;

    // The view's pixels count from its own origin, so the origin is taken off to get a pixel of
    // the pane.
    static Point PixelOf(const OrthoView* view, const Vec3& p) {
        const PixelPair q = view->WorldToPixel2(p);
        return {int16_t(q.h - view->originH), int16_t(q.v - view->originV)};
    }
    static DesignObserverCalls Calls() {
        DesignObserverCalls c{};
        c.hitTest = [](O_RenderContext*, const OrthoView* view, Point* point) -> int16_t {
            const Point at = PixelOf(view, position);
            // Eight pixels either side of the centre count as a hit: with the centre at x 40, 48
            // hits and 49 misses.
            if (std::abs(point->x - at.x) > 8 || std::abs(point->y - at.y) > 8) return 0;
            *point = at;
            return 1;
        };
        // d is an offset added to the position, while the turn below stores the triple as given.
        c.moveInView = [](O_RenderContext*, const Vec3& d) {
            position = {position.x + d.x, position.y + d.y, position.z + d.z};
            recordingWhileMoved = recording;
            ++moves;
        };
        c.turnToRadians = [](O_RenderContext*, const Vec3& r) {
            turned = r;
            recordingWhileMoved = recording;
            ++turns;
        };
        c.position = [](O_RenderContext*) { return position; };
        // Returns the former state so the caller can switch recording off and later restore what
        // it found.
        c.setRecording = [](O_RenderContext*, int16_t on) -> int16_t {
            const int16_t was = recording;
            recording = on;
            return was;
        };
        return c;
    }
    // The statics outlive a test, so without this the counts and the position would carry over
    // into the next one.
    static void Reset() {
        position = turned = {};
        recording = 0;
        recordingWhileMoved = -1;
        moves = turns = 0;
    }
};

class DesignPaneTest : public testing::Test {
protected:
    static constexpr int W = 80, H = 64;

    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(W, H, gdi::PixelFormat::Bgrx32));
        StartGraphics(1);
        screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, W, H);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, W, H, WHITENESS);
        SetDrawDC(dc);
        previousDrawing = DesignDrawing;
        InstallDesignDrawingLayer();
        // Copies the current table and replaces one entry, so the other raster services keep
        // working as before.
        RasterServiceTable services = RasterServices;
        // The handler captures nothing and reaches the list through the static Alerts function.
        services.showAlert = [](const char* text) { Alerts().push_back(text); };
        previousServices = InstallRasterServices(services);
        // The list is shared by all tests of the process and may still hold alerts from an earlier
        // one.
        Alerts().clear();
        InstallObjectUndo();
        ASSERT_EQ(StartUndo(), 0);
        ObserverStandIn::Reset();
        previousObserver = InstallDesignObserverCalls(ObserverStandIn::Calls());

        world = new O_DesignWorld;
        ASSERT_EQ(world->Init(nullptr), 0);
        // The trace root belongs to the same world but is not put under its root: it heads a tree
        // of its own and is destroyed separately in TearDown.
        traceRoot = O_DesignObject::New();
        traceRoot->Init(world);
        traceRoot->MakePlaceholder();
        selection = NewArray(0, sizeof(O_DesignObject*), 4);
        observer = new O_RenderContext;
        observer->Init(world);
        // The slots hold the addresses themselves, so the pane and the tests work on the same
        // selection list and the same world. They are filled before AttachFrame hands the frame to
        // the pane.
        frame.record.slots[VIEW_BINDING_ROOT] = reinterpret_cast<uintptr_t>(world->root);
        frame.record.slots[VIEW_BINDING_TRACE_ROOT] = reinterpret_cast<uintptr_t>(traceRoot);
        frame.record.slots[VIEW_BINDING_SELECTION] = reinterpret_cast<uintptr_t>(selection);
        frame.record.slots[VIEW_BINDING_OBSERVER] = reinterpret_cast<uintptr_t>(observer);
        // Far from everything unless a test places it.
        ObserverStandIn::position = {F(-18), F(-13), 0};

        pane = new RecordingDesignPane;
        pane->Init(0);
        pane->visible = {0, 0, int16_t(W + 20), int16_t(H + 20)};
        // In the Top View this pixel is world (0, 0), which makes expected centre points easy to
        // work out.
        pane->centre = {40, 30};
        pane->view->SetIndex(0);
        pane->view->SetViewCode(VIEW_TOP);
        // The frame's own methods use this pointer, so it is set before the pane is given the
        // frame.
        frame.pane = pane;
        pane->AttachFrame(&frame);
        pane->SetZoom(2.0);
        pane->SetOrigin(F(-20), F(15));
        // Comes last, when the zoom and the origin have their final values.
        pane->ComputePixelExtents();
    }
    void TearDown() override {
        // The pane goes first, because through the frame's record it refers to the world, the
        // trace root, the selection and the Observer destroyed below.
        pane->Destroy();
        traceRoot->Destroy();
        world->Delete();
        selection->Destroy();
        observer->Destroy();
        StopUndo();
        InstallDesignObserverCalls(previousObserver);
        InstallRasterServices(previousServices);
        DesignDrawing = previousDrawing;
        SetDrawDC(0);
        // GDI doesn't delete a bitmap that is still selected into a device context, so the old
        // object goes back in first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
        StopGraphics();
    }

    static std::vector<std::string>& Alerts() {
        static std::vector<std::string> alerts;
        return alerts;
    }
    O_DesignObject* Root() { return static_cast<O_DesignObject*>(world->root); }
    // A box in world units under a parent, with outlines for the pane's view.
    O_DesignObject* Box(O_Object3D* parent, double x0, double y0, double z0, double x1, double y1, double z1) {
        O_DesignObject* b = design_fixture::AddBox(parent, x0, y0, z0, x1, y1, z1);
        // Needs the pane's view, so Box can be called only after SetUp has made the pane.
        b->EnsureOutlines(pane->view);
        return b;
    }
    // Draws the pane (its view takes the pixel frame), white first.
    void Redraw() {
        PatBlt(dc, 0, 0, W, H, WHITENESS);
        pane->Draw(-2, 0, 0);
        // Makes dc the drawing target again, whichever one Draw left behind.
        SetDrawDC(dc);
    }
    // The pixel of a world point in the pane's view.
    Point PixelOf(double x, double y, double z = 0) { return ObserverStandIn::PixelOf(pane->view, {F(x), F(y), F(z)}); }
    // The button flag is part of a press and a move but not of a release, when the button is
    // already up.
    void Press(Point p, int32_t flags = 0) { pane->MouseDown(p, flags | MOUSE_BUTTON); }
    void Move(Point p, int32_t flags = 0) { pane->MouseMove(p, flags | MOUSE_BUTTON, 1); }
    void Release(Point p, int32_t flags = 0) { pane->MouseUp(p, flags); }
    void Click(Point p, int32_t flags = 0) {
        Press(p, flags);
        Release(p, flags);
    }
    void Drag(Point a, Point b, int32_t flags = 0) {
        Press(a, flags);
        // The halfway point gives the pane two separate moves: from (54, 30) to (54, 36) it passes
        // (54, 33). With equal ends the pointer never leaves the pixel.
        Move({int16_t((a.x + b.x) / 2), int16_t((a.y + b.y) / 2)}, flags);
        Move(b, flags);
        Release(b, flags);
    }
    // Membership of the list and the object's own mark have to agree. Find is given the address of
    // the pointer because the array's elements are pointers.
    bool Selected(O_DesignObject* o) const { return selection->Find(&o) >= 0 && o->GetHitKind() == HIT_BODY; }
    // The types of the kept group's records bound to the n-th target.
    std::vector<int16_t> BoundTypes(int32_t n = 0) {
        std::vector<int16_t> types;
        O_UndoGroup* g = CurrentUndoGroup();
        // With no group, or n past the last target, the result is empty, so a comparison fails
        // without reading outside the group.
        if (!g || n >= g->Count()) return types;
        O_Array* list = *g->At<O_Array*>(n);
        for (int32_t i = 0; i < list->Count(); ++i) types.push_back((*list->At<O_UndoRecord*>(i))->GetType());
        return types;
    }
    // The cast is not checked: R has to be the class that belongs to the type asked for. Null
    // means there is no group or no such record.
    template <class R>
    R* Bound(int16_t type) {
        O_UndoGroup* g = CurrentUndoGroup();
        return g ? static_cast<R*>(g->FindRecord(type)) : nullptr;
    }
    int32_t Targets() {
        O_UndoGroup* g = CurrentUndoGroup();
        return g ? g->Count() : 0;
    }
    static void Undo() {
        O_UndoGroup* g = CurrentUndoGroup();
        // Reversing first makes the last record run first: a change of parent followed by a move
        // is undone as the move, then the parent. A current group has to exist.
        g->Reverse();
        g->Execute();
    }
    // This is relative to the parent, and so the world position only for objects under an unmoved
    // root.
    Vec3 Position(O_Object3D* o) { return o->localPlacement->GetPosition(); }
    // 'x' black, '.' white, '?' anything else.
    char At(int x, int y) {
        gdi::BitmapObj& bm = *gdi::Get<gdi::BitmapObj>(bitmap);
        // The mask keeps the 24 colour bits, so whatever else the value holds can't turn black or
        // white into '?'.
        COLORREF c = gdi::PixelToRgb(bm.format, gdi::ReadPixel(bm, x, y)) & 0xFFFFFF;
        return c == 0 ? 'x' : c == 0xFFFFFF ? '.' : '?';
    }

    O_DesignWorld* world = nullptr;
    O_DesignObject* traceRoot = nullptr;
    O_Array* selection = nullptr;
    O_RenderContext* observer = nullptr;
    RecordingDesignPane* pane = nullptr;
    TestDesignFrame frame;
    HDC screen = 0, dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    DesignDrawingTable previousDrawing{};
    RasterServiceTable previousServices{};
    DesignObserverCalls previousObserver{};
};

}  // namespace design_pane_test
