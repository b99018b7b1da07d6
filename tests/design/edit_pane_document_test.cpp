// The editing pane in a window on a design document, driven by posted mouse
// and key messages: a test pane on O_EditPane draws the document's world
// through the design objects, makes prisms of the shapes drawn and selects
// by band; the screens of a scripted session are compared with pictures a
// person has looked at (tests/fixtures/edit_pane_*.bmp).
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "design/design_document.h"
#include "design/design_drawing.h"
#include "design/design_object.h"
#include "app/queries.h"
#include "design/edit_pane.h"
#include "platform/bmp_save.h"
#include "tests/app/framework_fixture.h"
#include "tests/world/design_fixture.h"

namespace {

using design_fixture::AddBox;
using design_fixture::F;

// A pane that shows a design world: every object through its outline, the
// selection dotted; the shapes drawn become prisms, a band selects.
class DocumentPane : public O_EditPane {
public:
    void Init(uint16_t flags) override {
        O_EditPane::Init(flags);
        picked = NewArray(0, sizeof(O_DesignObject*), 4);
        selection = picked;
    }
    void Destroy() override {
        DestroyArray(picked);
        selection = nullptr;
        O_EditPane::Destroy();
    }
    void DrawContent(int16_t kind) override {
        if (root) {
            root->EnsureOutlines(view);
            root->DrawInView(view);
            for (int32_t i = 0; i < picked->Count(); ++i) (*picked->At<O_DesignObject*>(i))->DrawSelection(view);
        }
        O_EditPane::DrawContent(kind);
    }
    // The document's world bounds in the view (v up), as the scroll range
    // takes them.
    void GetContentBounds(Rect* rect) override {
        if (!document) return O_EditPane::GetContentBounds(rect);
        Vec3 low, high;
        document->GetWorldBounds(&low, &high);
        const Vec3 a = view->MapPoint(0, low), b = view->MapPoint(0, high);
        *rect = {int16_t(RoundFixed(std::min(a.x, b.x))), int16_t(RoundFixed(std::max(a.y, b.y))),
                 int16_t(RoundFixed(std::max(a.x, b.x))), int16_t(RoundFixed(std::min(a.y, b.y)))};
        O_EditPane::GetContentBounds(rect);
    }
    // A new scale moves every projected pixel: the outlines project again.
    void ViewChanged() override {
        if (root) root->RefreshOutlines(1);
    }
    int16_t PickAt(Point point, int32_t flags) override {
        O_EditPane::PickAt(point, flags);
        O_DesignObject* hit = root ? root->Pick(point, view, PICK_PLAIN) : nullptr;
        Select(hit == root ? nullptr : hit);
        return 0;
    }
    void SelectInRect(const Rect& r, int32_t) override {
        // The pixel rectangle in view units, v up.
        const Vec2 a = PixelToWorld(r.left, r.top, 1), b = PixelToWorld(r.right, r.bottom, 1);
        const Rect units{int16_t(RoundFixed(a.x)), int16_t(RoundFixed(a.y)), int16_t(RoundFixed(b.x)),
                         int16_t(RoundFixed(b.y))};
        picked->SetCount(0);
        O_DesignObject* container = nullptr;
        root->MarqueeSelect(picked, units, &container, view, PICK_PLAIN);
        Update(UPDATE_PAINT);
    }
    void CreateFromShape(Point, int32_t) override {
        // The regular polygon's list starts with its centre.
        const int32_t first = currentTool == TOOL_REGULAR_POLYGON ? 1 : 0;
        O_Array* outline = NewArray(0, sizeof(Vec2), 8);
        for (int32_t i = first; i < worldPoints->Count(); ++i) outline->Append(worldPoints->At<Vec2>(i));
        const Vec3 centre = view->FitOutline(outline, nullptr);
        O_DesignObject* prism = O_DesignObject::New();
        prism->Init(root->world);
        prism->MakePrism(uint8_t(view->DepthAxis()), SHAPE_SLAB, outline, 0, F(8));
        outline->Destroy();
        prism->SetPosition(centre);
        prism->SetColor(shapeColour, 0xFFFF, SIDE_BOTH);
        O_Object3D::AttachChild(root, prism);
        if (document) document->GrowBounds(prism);
        ++shapes;
        Select(prism);
    }
    void Select(O_DesignObject* object) {
        picked->SetCount(0);
        if (object) picked->Append(&object);
        Update(UPDATE_PAINT);
    }

    O_DesignObject* root = nullptr;
    O_DesignDocument* document = nullptr;
    O_Array* picked = nullptr;
    Colour shapeColour = {0, 0x8000, 0xFFFF};
    int shapes = 0;
};

// The frame's part: tool, zoom, snapping without rulers, the pane's place,
// a glyph strip for the marks.
class DocumentController : public EditPaneController {
public:
    int16_t CurrentTool() override { return tool; }
    double Zoom() override { return zoom; }
    void SetZoom(double z, int16_t) override {
        zoom = z;
        pane->SetZoom(z);
        pane->Update(UPDATE_PAINT);
    }
    Vec2 SnapPoint(Point* p, MeasureRecord*) override { return pane->PixelToWorld(p->x, p->y, 1); }
    void ClearMeasure() override {}
    MeasureRecord* Measure() override { return &measure; }
    int16_t PolygonSides() override { return sides; }
    int16_t WindowKind() override { return 64; }
    void SetInfoFields(int16_t, const int16_t*) override {}
    void Broadcast(int32_t code, int32_t argument) override { notices.push_back({code, argument}); }
    HBITMAP GlyphStrip() override { return strip; }
    void LayoutRect(int16_t id, Rect* rect) override {
        if (id == 4) *rect = place;
    }

    O_EditPane* pane = nullptr;
    int16_t tool = TOOL_SELECT;
    double zoom = 1.0;
    int16_t sides = 6;
    Rect place = {0, 0, 0, 0};
    HBITMAP strip = 0;
    MeasureRecord measure{};
    std::vector<std::pair<int32_t, int32_t>> notices;
};

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int PANE_W = 240, PANE_H = 180;

class EditPaneDocument : public FrameworkTest {
protected:
    void SetUp() override {
        StartDesktop(320, 260);
        previousDrawing = InstallDesignDrawing(DesignDrawingTable{});
        InstallDesignDrawingLayer();
        document = new O_DesignDocument;
        document->Init(nullptr);
        document->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
        root = static_cast<O_DesignObject*>(document->World()->root);
        // A slab, a tall block and a group of two, in the Top view's plane.
        AddBox(root, 20, -30, 0, 70, -70, 10, {0xFFFF, 0, 0});
        AddBox(root, 90, -20, 0, 110, -100, 30, {0, 0xC000, 0});
        O_DesignObject* group = design_fixture::AddGroup(root);
        AddBox(group, 140, -110, 0, 170, -140, 10, {0xFFFF, 0xC000, 0});
        AddBox(group, 180, -120, 0, 200, -160, 20, {0x8000, 0, 0x8000});
        document->GrowBounds(root);

        frame = NewFrame();
        window = NewWindow(frame, Rect{10, 10, 10 + PANE_W + 20, 10 + PANE_H + 40}, WF_CAPTION);
        controller.place = Rect{0, 0, PANE_W, PANE_H};
        controller.strip = MakeGlyphStrip();
        pane = new DocumentPane;
        pane->Init(PANE_HSCROLL | PANE_VSCROLL);
        pane->root = root;
        pane->document = document;
        pane->view->SetViewCode(VIEW_TOP);
        controller.pane = pane;
        pane->AttachFrame(&controller);
        // Grid lines every 40 pixels, a minor tick between them.
        for (O_Array** list : {&ticksH, &ticksV}) {
            *list = NewArray(0, sizeof(RulerTick), 8);
            for (int16_t at = 0; at < 400; at = int16_t(at + 20)) {
                const RulerTick t{int16_t(at % 40 == 0 ? 0 : 1), at, 0};
                (*list)->Append(&t);
            }
        }
        pane->SetTickLists(ticksH, ticksV);
        pane->SetSettingA(Colour{0xC000, 0xC000, 0xFFFF});
        window->AddPane(pane);
        window->Show();
        driver::RunUntilIdle();
        window->GetScreenClientRect(&client);
        ASSERT_GE(client.right - client.left, PANE_W);
        ASSERT_GE(client.bottom - client.top, PANE_H);
    }
    void TearDown() override {
        StopDesktop();  // the window takes its pane with it
        DestroyArray(ticksH);
        DestroyArray(ticksV);
        if (controller.strip) DeleteObject(controller.strip);
        document->Destroy();
        DesignDrawing = previousDrawing;
    }
    // The marks' 16 x 16 glyphs, white where they invert: glyph 2 a small
    // cross, glyph 3 a cross in a box.
    static HBITMAP MakeGlyphStrip() {
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bits = CreateCompatibleBitmap(screen, 64, 16);
        HGDIOBJ old = SelectObject(dc, bits);
        PatBlt(dc, 0, 0, 64, 16, BLACKNESS);
        HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ oldPen = SelectObject(dc, white);
        auto line = [&](int x0, int y0, int x1, int y1) {
            MoveToEx(dc, x0, y0, nullptr);
            ::LineTo(dc, x1, y1);
        };
        line(32 + 5, 3, 32 + 5, 14), line(32 + 0, 8, 32 + 11, 8);
        line(48 + 7, 0, 48 + 7, 16), line(48 + 0, 8, 48 + 16, 8);
        line(48 + 2, 3, 48 + 12, 3), line(48 + 12, 3, 48 + 12, 13), line(48 + 12, 13, 48 + 2, 13), line(48 + 2, 13, 48 + 2, 3);
        SelectObject(dc, oldPen);
        DeleteObject(white);
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(0, screen);
        return bits;
    }

    // Screen points of pane pixels.
    int X(int x) const { return client.left + x; }
    int Y(int y) const { return client.top + y; }
    // While a button is held the pane tracks without end: a few steps each.
    void Steps() { driver::RunUntilIdle(40); }
    void Press(int x, int y) {
        driver::MouseMove(X(x), Y(y));
        driver::MouseDown(X(x), Y(y));
        Steps();
    }
    void MoveHeld(int x, int y) {
        driver::MouseMove(X(x), Y(y));
        Steps();
    }
    void Release(int x, int y) {
        driver::MouseMove(X(x), Y(y));
        driver::MouseUp(X(x), Y(y));
        driver::RunUntilIdle();
    }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    void Drag(int x0, int y0, int x1, int y1) {
        Press(x0, y0);
        MoveHeld((x0 + x1) / 2, (y0 + y1) / 2);
        MoveHeld(x1, y1);
        Release(x1, y1);
    }
    // The pane's live area (without its scroll bars) as a BMP file, compared
    // with the fixture of the name.
    void ExpectScreen(const char* name) {
        const int w = PANE_W - ScrollThumbSize(), h = PANE_H - ScrollThumbSize();
        HDC screen = GetDC(0);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bits = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(dc, bits);
        BitBlt(dc, 0, 0, w, h, screen, client.left, client.top, SRCCOPY);
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(0, screen);
        const std::string shot = testing::TempDir() + std::to_string(getpid()) + "_" + name + ".bmp";
        EXPECT_TRUE(SaveBitmapBmp(bits, shot.c_str()));
        DeleteObject(bits);
        const std::vector<char> got = Bytes(shot), want = Bytes(std::string(ZS_FIXTURES) + "/" + name + ".bmp");
        ASSERT_FALSE(got.empty());
        EXPECT_TRUE(got == want) << "the pane differs from tests/fixtures/" << name << ".bmp; see " << shot;
    }
    COLORREF PanePixel(int x, int y) { return driver::Pixel(X(x), Y(y)) & 0xFFFFFF; }

    O_DesignDocument* document = nullptr;
    O_DesignObject* root = nullptr;
    TestFrame* frame = nullptr;
    O_Window* window = nullptr;
    DocumentPane* pane = nullptr;
    DocumentController controller;
    O_Array* ticksH = nullptr;
    O_Array* ticksV = nullptr;
    Rect client = {};
    DesignDrawingTable previousDrawing{};
};

TEST_F(EditPaneDocument, DrawsTheDocumentsWorldThroughTheDesignObjects) {
    // World (0, 0) at the pane's top left, one pixel per unit, v up: the
    // slab from (20, -30) to (70, -70) fills pixels 20..70 by 30..70.
    EXPECT_EQ(PanePixel(45, 50), RGB(255, 0, 0));
    EXPECT_EQ(PanePixel(100, 60), RGB(0, 0xC0, 0));
    // Outlines are framed in white; the background between them is white too.
    EXPECT_EQ(PanePixel(20, 50), RGB(255, 255, 255));
    EXPECT_EQ(PanePixel(10, 10), RGB(255, 255, 255));
    // A grid line at every major tick, none at the minor ones.
    EXPECT_EQ(PanePixel(120, 10), RGB(0xC0, 0xC0, 0xFF));
    EXPECT_EQ(PanePixel(140, 10), RGB(255, 255, 255));
    ExpectScreen("edit_pane_document");
}

TEST_F(EditPaneDocument, ScriptedSession) {
    // A rectangle, a polygon of four clicks closed on its first point, and a
    // regular hexagon.
    controller.tool = TOOL_RECTANGLE;
    Drag(20, 100, 60, 150);
    controller.tool = TOOL_POLYGON;
    Click(80, 120);
    Click(120, 110);
    Click(135, 150);
    Click(90, 155);
    Click(82, 122);  // within 5 pixels of the first point: closes
    controller.tool = TOOL_REGULAR_POLYGON;
    Drag(190, 60, 215, 60);
    EXPECT_EQ(pane->shapes, 3);
    EXPECT_EQ(root->ChildCount(), 6);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    ExpectScreen("edit_pane_shapes");

    // A band round the slab and the tall block, seen while the button is
    // held, then the two selected.
    controller.tool = TOOL_SELECT;
    Press(10, 10);
    MoveHeld(70, 60);
    MoveHeld(125, 110);
    ExpectScreen("edit_pane_band");
    Release(125, 110);
    EXPECT_EQ(pane->picked->Count(), 2);
    ExpectScreen("edit_pane_selected");

    // Zoom in by a click at the tall block: the clicked point stays put.
    controller.tool = TOOL_ZOOM_IN;
    Click(100, 60);
    EXPECT_EQ(controller.zoom, 2.0);
    EXPECT_EQ(PanePixel(100, 60), RGB(0, 0xC0, 0));
    // Ctrl inverts the click: back to 1.
    driver::KeyDown(VK_CONTROL);
    Click(100, 60);
    driver::KeyUp(VK_CONTROL);
    driver::RunUntilIdle();
    EXPECT_EQ(controller.zoom, 1.0);
    // A zoom box round the group's two boxes.
    controller.tool = TOOL_ZOOM_BOX;
    Drag(135, 100, 205, 160);
    EXPECT_GT(controller.zoom, 2.0);
    ExpectScreen("edit_pane_zoomed");

    // A Ctrl-click with the resize tool places the pivot and resizes
    // nothing; the next resize press shows the mark there while it is held.
    controller.tool = TOOL_RESIZE;
    driver::KeyDown(VK_CONTROL);
    Click(120, 90);
    driver::KeyUp(VK_CONTROL);
    driver::RunUntilIdle();
    EXPECT_TRUE(pane->stateBits & STATE_MARK_PLACED);
    EXPECT_EQ(pane->editPoints[EP_PIVOT].x, 120);
    EXPECT_EQ(pane->editPoints[EP_PIVOT].y, 90);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
    Press(60, 40);
    ExpectScreen("edit_pane_pivot");
    Release(60, 40);
    EXPECT_EQ(pane->phase, PHASE_IDLE);
}

}  // namespace
