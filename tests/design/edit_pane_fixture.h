// A controller standing in for the editor frame (tool, zoom, snapping
// without rulers, measure record, polygon sides, notices) and a pane on
// O_EditPane that records its hooks, drawing into the drawing fixture's
// headless bitmap.
#pragma once

#include <string>
#include <vector>

#include "core/array.h"
#include "design/design_drawing.h"
#include "design/edit_pane.h"
#include "tests/app/drawing_fixture.h"

class TestController : public EditPaneController {
public:
    int16_t CurrentTool() override { return tool; }
    double Zoom() override { return zoom; }
    void SetZoom(double z, int16_t keep) override {
        zoom = z;
        if (pane) pane->SetZoom(z);
    }
    Vec2 SnapPoint(Point* p, MeasureRecord*) override { return pane->PixelToWorld(p->x, p->y, 1); }
    void ClearMeasure() override { ++measureClears; }
    MeasureRecord* Measure() override { return &measure; }
    int16_t PolygonSides() override { return sides; }
    int16_t WindowKind() override { return windowKind; }
    void SetInfoFields(int16_t count, const int16_t* f) override { fields.assign(f, f + count); }
    void Broadcast(int32_t code, int32_t argument) override { notices.push_back({code, argument}); }
    HBITMAP GlyphStrip() override { return 0; }

    O_EditPane* pane = nullptr;
    int16_t tool = TOOL_SELECT;
    double zoom = 1.0;
    int16_t sides = 4;
    int16_t windowKind = 64;
    int measureClears = 0;
    MeasureRecord measure{};
    std::vector<int16_t> fields;
    std::vector<std::pair<int32_t, int32_t>> notices;
};

// Records the hooks; its drag feedback is the selection's box moved by the
// drag (a 6 x 6 square at the pane's (10, 10) moved by current - anchor).
class TestEditPane : public O_EditPane {
public:
    int16_t PickAt(Point p, int32_t flags) override {
        O_EditPane::PickAt(p, flags);
        ++picks;
        if (pickPutsItem) dragItems->Append(&pickPutsItem);
        return pickResult;
    }
    int16_t DragFeedback(int32_t) override {
        const Point d{int16_t(editPoints[EP_PREVIOUS].x - editPoints[EP_ANCHOR].x),
                      int16_t(editPoints[EP_PREVIOUS].y - editPoints[EP_ANCHOR].y)};
        FrameRect({int16_t(10 + d.x), int16_t(10 + d.y), int16_t(16 + d.x), int16_t(16 + d.y)});
        ++feedbacks;
        return 1;
    }
    void CommitDrag(int32_t) override { ++commits; }
    void CreateFromShape(Point, int32_t) override {
        shapes.emplace_back();
        for (int32_t i = 0; i < worldPoints->Count(); ++i) shapes.back().push_back(*worldPoints->At<Vec2>(i));
    }
    void SelectInRect(const Rect& r, int32_t) override { bands.push_back(r); }
    void OpenEditor() override {
        ++editors;
        O_EditPane::OpenEditor();
    }

    int16_t pickResult = 0;
    void* pickPutsItem = nullptr;
    int picks = 0, feedbacks = 0, commits = 0, editors = 0;
    std::vector<std::vector<Vec2>> shapes;
    std::vector<Rect> bands;
};

class EditPaneTest : public DrawingTest {
protected:
    // One format: the drawing layer's formats are tested on their own.
    void SetUp() override {
        Start(gdi::PixelFormat::Bgrx32);
        previousDrawing = DesignDrawing;
        InstallDesignDrawingLayer();
        pane = new TestEditPane;
        Attach(pane, &controller);
        selection = NewArray(0, sizeof(void*), 4);
    }
    // Starts the pane on the controller: Top view, zoom 1, a 64 x 48 pane,
    // larger than the bitmap, so that the live area (less the scroll thumb)
    // holds every drag; the bitmap shows its top left.
    static void Attach(TestEditPane* p, TestController* c) {
        p->Init(0);
        p->visible = {0, 0, 64, 48};
        p->centre = {32, 24};
        p->SetZoom(1.0);
        p->view->SetViewCode(VIEW_TOP);
        c->pane = p;
        p->AttachFrame(c);
    }
    void TearDown() override {
        pane->Destroy();
        selection->Destroy();
        DesignDrawing = previousDrawing;
        Stop();
    }
    void Select() {
        void* item = this;
        selection->Append(&item);
        pane->selection = selection;
    }
    void Press(int x, int y, int32_t flags = 0) { pane->MouseDown({int16_t(x), int16_t(y)}, flags | MOUSE_BUTTON); }
    void Move(int x, int y, int32_t flags = MOUSE_BUTTON) { pane->MouseMove({int16_t(x), int16_t(y)}, flags, 1); }
    void Release(int x, int y, int32_t flags = 0) { pane->MouseUp({int16_t(x), int16_t(y)}, flags); }
    void Drag(int x0, int y0, int x1, int y1, int32_t flags = 0) {
        Press(x0, y0, flags);
        Move((x0 + x1) / 2, (y0 + y1) / 2, flags | MOUSE_BUTTON);
        Move(x1, y1, flags | MOUSE_BUTTON);
        Release(x1, y1, flags);
    }
    std::string White() {
        std::string s;
        for (int y = 0; y < H; ++y) s += std::string(W, '.') + "\n";
        return s;
    }

    TestEditPane* pane = nullptr;
    TestController controller;
    O_Array* selection = nullptr;
    DesignDrawingTable previousDrawing{};
};
