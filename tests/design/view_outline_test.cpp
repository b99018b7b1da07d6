#include "design/view_outline.h"
#include "render/gdi_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/array.h"

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

// The eight corners of a slab 0..10 x 0..10 x 0..4, ring 0 at z = 0 and ring
// 1 at z = 4, as a prism lists them.
O_Array* SlabVertices() {
    O_Array* list = new O_Array;
    list->Init(0, sizeof(Vec3), 4);
    const int corners[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (int z : {0, 4})
        for (auto& c : corners) {
            Vec3 v{F(c[0]), F(c[1]), F(z)};
            list->Append(&v);
        }
    return list;
}

std::vector<uint16_t> Indices(const ViewOutline* r) {
    std::vector<uint16_t> out;
    for (int32_t i = 0; i < r->indexList->Count(); ++i) out.push_back(*r->indexList->At<uint16_t>(i));
    return out;
}

struct OutlineTest : testing::Test {
    void SetUp() override {
        view.Init();
        view.SetViewCode(VIEW_TOP);
        view.scale = FIXED_ONE;
        view.Setup({0, 0, 100, 100}, {-50, 50, 50, -50}, 0, -20, FIXED_ONE, 4);
        record = ViewOutline::New();
        ASSERT_NE(record, nullptr);
        record->SetView(&view);
        vertices = SlabVertices();
        item = OutlineItem{};
        item.worldVertices = vertices;
        item.view = &view;
        item.boxMax[0] = item.boxMax[1] = 10;
        item.boxMax[2] = 4;
    }
    void TearDown() override {
        record->Free();
        vertices->Destroy();
    }
    OrthoView view{};
    ViewOutline* record = nullptr;
    O_Array* vertices = nullptr;
    OutlineItem item{};
};

TEST_F(OutlineTest, BuildPicksFootprintOrProfileByView) {
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    EXPECT_EQ(record->kind, OUTLINE_FOOTPRINT);
    EXPECT_EQ(Indices(record), (std::vector<uint16_t>{0, 1, 2, 3}));
    view.SetViewCode(VIEW_BOTTOM);
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    EXPECT_EQ(Indices(record), (std::vector<uint16_t>{7, 6, 5, 4}));
    // Front: h is x; the largest x comes first (vertex 2 ties with 3, the first kept).
    view.SetViewCode(VIEW_FRONT);
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    EXPECT_EQ(record->kind, OUTLINE_PROFILE);
    EXPECT_EQ(Indices(record), (std::vector<uint16_t>{2, 0, 4, 6}));
    record->Build(vertices, 1, 3, 4, 1, 1, 0, F(4));
    EXPECT_EQ(record->kind, OUTLINE_BOX);
    EXPECT_EQ(Indices(record), (std::vector<uint16_t>{8, 9, 10, 11}));
}

TEST_F(OutlineTest, PixelBoxIsOneUnitWiderWithVUp) {
    const int16_t a[3] = {0, 0, 0}, b[3] = {10, 5, 2};
    record->SetPixelBox(a, b);
    EXPECT_EQ(record->box.left, -1);
    EXPECT_EQ(record->box.top, 6);
    EXPECT_EQ(record->box.right, 11);
    EXPECT_EQ(record->box.bottom, -1);
    view.SetViewCode(VIEW_BOTTOM);  // h = -x: both corners mapped before min and max
    record->SetPixelBox(a, b);
    EXPECT_EQ(record->box.left, -11);
    EXPECT_EQ(record->box.right, 1);
}

TEST_F(OutlineTest, ProjectionBoxesCentreAndDirty) {
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    record->Project(&item);
    EXPECT_EQ(record->dirty, 0);
    // Pixel v is -y: y 0..10 gives v -10..0; four pixels wider.
    EXPECT_EQ(record->minH, -4);
    EXPECT_EQ(record->maxH, 14);
    EXPECT_EQ(record->minV, -14);
    EXPECT_EQ(record->maxV, 4);
    EXPECT_EQ(record->centreH, 5);
    EXPECT_EQ(record->centreV, -5);
    // Relative to the view origin (0, -20): vertex 1 (0, 10) is at (0, 10).
    EXPECT_EQ(record->VertexPoint(1).x, 0);
    EXPECT_EQ(record->VertexPoint(1).y, 10);
}

TEST_F(OutlineTest, DrawSkipsAnItemOutsideTheClip) {
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    record->box = {51, 50, 60, 40};  // just right of the clip rectangle
    record->Draw(&item);
    EXPECT_EQ(record->dirty, 1);
    record->box = {50, 50, 60, 40};  // touching
    record->Draw(&item);
    EXPECT_EQ(record->dirty, 0);
}

TEST_F(OutlineTest, VertexHandleWindowIsAsymmetric) {
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    record->Project(&item);
    // Vertex 2 (10, 10) lies at pixel (10, 10) relative to the origin.
    struct Case { int dx, dy; int16_t kind; };
    const Case cases[] = {{3, 0, HANDLE_VERTEX}, {0, 3, HANDLE_VERTEX}, {-2, -2, HANDLE_VERTEX},
                          {-3, 0, HANDLE_EDGE},  {4, 0, HANDLE_NONE}};
    for (const Case& c : cases) {
        Point p{int16_t(10 + c.dx), int16_t(10 + c.dy)};
        int16_t index = 0, vertex = 0;
        int16_t kind = record->HitHandle(&p, &index, &vertex, 1);
        EXPECT_EQ(kind, c.kind) << c.dx << "," << c.dy;
        if (kind == HANDLE_VERTEX) {
            EXPECT_EQ(index, 2);
            EXPECT_EQ(p.x, 10);
            EXPECT_EQ(p.y, 10);
        }
    }
    // A press in the middle hits nothing; a flat box answers only the body.
    Point middle{5, 5};
    int16_t index = 0;
    EXPECT_EQ(record->HitHandle(&middle, &index, nullptr, 1), HANDLE_NONE);
    EXPECT_EQ(index, -1);
    record->Build(vertices, 1, 3, 4, 1, 1, 0, F(4));
    record->Project(&item);
    Point corner{10, 10};
    EXPECT_EQ(record->HitHandle(&corner, &index, nullptr, 1), HANDLE_BODY);
}

TEST_F(OutlineTest, HandleOffsetOfKind2IsTwoVerticesOn) {
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    record->Project(&item);
    PixelPair p = record->HandleOffset(2, 3);  // 3 + 2 wraps to outline point 1
    EXPECT_EQ(p.h, 0);
    EXPECT_EQ(p.v, 10);
    PixelPair c = record->HandleOffset(1, 0);
    EXPECT_EQ(c.h, 5);
    EXPECT_EQ(c.v, 15);
}

std::vector<std::pair<int, int>> lines;  // (-1, -1) marks a MoveTo
const DesignDrawingTable RECORD_LINES = {
    nullptr, nullptr, nullptr, nullptr, nullptr,
    [](int16_t x, int16_t y) { lines.push_back({-1, -1}), lines.push_back({x, y}); },
    [](int16_t x, int16_t y) { lines.push_back({x, y}); },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

TEST_F(OutlineTest, BoxAndEdgeFeedbackDrawThroughTheDesignPen) {
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    record->Project(&item);
    ASSERT_EQ(record->OutlineCount(), 4);
    Point p[4];
    for (int i = 0; i < 4; ++i) p[i] = record->OutlinePoint(i);
    auto at = [](int x, int y) { return std::pair<int, int>{x, y}; };
    const auto move = at(-1, -1);
    DesignDrawingTable previous = InstallDesignDrawing(RECORD_LINES);

    // Corner 2 to (30, 40): the box from the opposite corner to the pointer.
    lines.clear();
    record->DrawCornerFeedback({30, 40}, 0, 2);
    EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{move, at(30, p[0].y), at(p[0].x, p[0].y), at(p[0].x, 40),
                                                        at(30, 40), at(30, p[0].y)}));
    // The side at an odd position follows the pointer across only.
    lines.clear();
    record->DrawSideFeedback({int16_t(p[1].x + 7), int16_t(p[1].y + 5)}, 0, 1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], at(p[1].x, p[1].y + 5));
    EXPECT_EQ(lines[5], at(p[1].x, p[3].y));
    // Edge 1 moved by (3, 4), joined to the unmoved vertices 0 and 3.
    lines.clear();
    EXPECT_EQ(record->DrawEdgeFeedback({3, 4}, 1, 1), 1);
    EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{move, at(p[0].x, p[0].y), at(p[1].x + 3, p[1].y + 4),
                                                        at(p[2].x + 3, p[2].y + 4), at(p[3].x, p[3].y)}));
    InstallDesignDrawing(previous);
}

TEST_F(OutlineTest, TurnScaleAndPolygonFeedback) {
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    record->Project(&item);
    Point p[4];
    for (int i = 0; i < 4; ++i) p[i] = record->OutlinePoint(i);
    const Point c{int16_t(record->centreH - view.originH), int16_t(record->centreV - view.originV)};
    DesignDrawingTable previous = InstallDesignDrawing(RECORD_LINES);
    auto near = [](std::pair<int, int> got, Point want) {
        return std::abs(got.first - want.x) <= 1 && std::abs(got.second - want.y) <= 1;
    };
    // Half a turn about the centre puts every vertex on the opposite corner.
    lines.clear();
    record->DrawRotateFeedback({0, 0}, 180);
    ASSERT_EQ(lines.size(), 6u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(lines[2 + i], p[(i + 2) % 4])) << i;
    // The offset moves the centre of the turn.
    lines.clear();
    record->DrawRotateFeedback({5, -3}, 180);
    EXPECT_TRUE(near(lines[2], {int16_t(2 * (c.x + 5) - p[0].x), int16_t(2 * (c.y - 3) - p[0].y)}));
    // Doubling about vertex 0; a zero factor counts as 1.0.
    lines.clear();
    EXPECT_EQ(record->DrawScaleFeedback(p[0], 2 * FIXED_ONE, 0), 1);
    EXPECT_EQ(lines[4], (std::pair<int, int>{p[0].x + 2 * (p[2].x - p[0].x), p[2].y}));
    // A regular polygon of the outline's four vertices through the pointer.
    lines.clear();
    record->DrawPolygonFeedback({int16_t(c.x + 20), c.y});
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(near(lines[2], {int16_t(c.x + 20), c.y}));
    EXPECT_TRUE(near(lines[4], {int16_t(c.x - 20), c.y}));
    InstallDesignDrawing(previous);
}

TEST(ClipPolygon, CutsToTheRectangle) {
    // The outlines' clip is the renderer's: 32-bit points in, view points
    // (v up) out.
    const WidePoint square[4] = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
    O_Array* in = new O_Array;
    in->Init(0, sizeof(WidePoint), 4);
    for (const WidePoint& p : square) in->Append(&p);
    const O_Array* out = ClipPolygonToRect(in, {0, 0, 5, 5}, 0, 0);
    ASSERT_EQ(out->Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const Point* p = out->At<Point>(i);
        EXPECT_TRUE(p->x == 0 || p->x == 5);
        EXPECT_TRUE(p->y == 0 || p->y == -5);
    }
    in->Destroy();
}

}  // namespace

namespace {

// A shape whose rings do not fit its vertex list gets the box outline, not
// indices past the list.
TEST_F(OutlineTest, BuildFallsBackToTheBoxWhenIndicesLeaveTheList) {
    struct Case {
        int16_t code;
        int16_t shape;
        int32_t levels;
        int32_t ring;
    } cases[] = {
        {VIEW_TOP, 3, 0, 4},     // levels 0: a negative top ring
        {VIEW_BOTTOM, 5, 0, 4},
        {VIEW_TOP, 5, 3, 4},     // a third ring that is not there
        {VIEW_BOTTOM, 1, 1, 5},  // a second ring of five
        {VIEW_FRONT, 1, 1, 6},
    };
    for (const Case& c : cases) {
        view.SetViewCode(c.code);
        record->Build(vertices, 0, 3, c.ring, c.shape, c.levels, 0, F(4));
        EXPECT_EQ(record->kind, OUTLINE_BOX) << c.code << " " << c.shape;
        EXPECT_EQ(Indices(record), (std::vector<uint16_t>{8, 9, 10, 11}));
    }
    // The same slab with its real rings keeps its footprint.
    view.SetViewCode(VIEW_BOTTOM);
    record->Build(vertices, 0, 3, 4, 1, 1, 0, F(4));
    EXPECT_EQ(record->kind, OUTLINE_FOOTPRINT);
}

}  // namespace
