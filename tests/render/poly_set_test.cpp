// Polygon sets on the renderer's side: the mode chosen at Init, rectangle and
// polygon windows in both modes, and the point conversions into the shared
// screen-point list.
#include "raster/poly_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/drawing.h"
#include "core/array.h"
#include "platform/headless.h"
#include "raster/device_ports.h"
#include "raster/drawable.h"
#include "raster/offscreen.h"
#include "render/gdi_backend.h"
#include "render/pick.h"
#include "render/point_conversions.h"
#include "tests/render/engine_fixture.h"

using namespace render_fixture;

namespace {

// 16.16 fixed point: the value is scaled by 65536, so 0.25 becomes 16384 and 47.75 becomes
// 3129344. Quarters convert exactly, which lets the tests compare with equality.
constexpr Fixed F(double v) { return Fixed(v * 65536); }

// A set's mode depends on process-wide switches: the render target, Flash drawing, the drawing
// redirect and PickMode. Each test sets the ones it needs before calling Init, and RenderTarget is
// left to the test because SetUp only prepares the offscreen.
class PolySetModes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartEngineScreen(gdi::PixelFormat::Bgrx32));
        target = new O_Offscreen;
        ASSERT_EQ(target->Init({0, 0, 64, 48}, -1, nullptr), 0);
        // The offscreen itself must be raster-capable. Otherwise the cases expecting GDI mode
        // would pass for the wrong reason.
        ASSERT_EQ(target->RasterFlag(), 1);
        savedFlash = SetFlashDrawing(1);
    }
    void TearDown() override {
        SetFlashDrawing(savedFlash);
        SetDrawingRedirect(0);
        PickMode = 0;
        // Cleared before the offscreen is deleted, so the global never points at a freed target.
        RenderTarget = nullptr;
        target->Delete();
        StopEngineScreen();
    }
    O_Offscreen* target = nullptr;
    int16_t savedFlash = 0;
};

// Copies the points out, so a result can be compared by value without holding on to the engine's
// shared list. A null array gives an empty vector.
std::vector<Point> Points(const O_Array* a) {
    std::vector<Point> v;
    for (int32_t i = 0; a && i < a->Count(); ++i) v.push_back(*a->At<Point>(i));
    return v;
}

}  // namespace

// Kept outside the unnamed namespace so that std::vector's comparison can find it through its
// Point arguments.
static bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// Raster mode needs all four conditions at once: a target, Flash on, no redirect and no pick mode.
// The first case meets them, and each later case changes exactly one, so a failure names the
// switch responsible.
TEST_F(PolySetModes, InitChoosesTheModeOnce) {
    struct Case {
        bool target;
        int16_t flash, redirect, pick;
        bool raster;
    } cases[] = {
        {true, 1, 0, 0, true},  {false, 1, 0, 0, false}, {true, 0, 0, 0, false},
        {true, 1, 1, 0, false}, {true, 1, 0, 1, false},
    };
    for (const Case& k : cases) {
        RenderTarget = k.target ? target : nullptr;
        SetFlashDrawing(k.flash);
        SetDrawingRedirect(k.redirect);
        PickMode = k.pick;
        O_PolySet set;
        ASSERT_EQ(set.Init(), &set);
        EXPECT_EQ(set.rasterFormat != 0, k.raster) << k.target << k.flash << k.redirect << k.pick;
        EXPECT_EQ(set.GrowStep(), k.raster ? 480 : 8);
        EXPECT_EQ(set.bounded, 0);
        // A fresh set has inverted extents, with left 32000 beyond right -32000, so it covers
        // nothing until bands are added.
        EXPECT_EQ(set.bandLeftX, 32000);
        EXPECT_EQ(set.bandStartY, 32000);
        EXPECT_EQ(set.bandRightX, -32000);
        EXPECT_EQ(set.bandEndY, -32000);
    }
}

TEST_F(PolySetModes, WindowsInRasterMode) {
    RenderTarget = target;
    O_PolySet root;
    root.Init();
    ASSERT_NE(root.rasterFormat, 0);
    O_PolySet* pane = O_PolySet::InitRect(&root, {0, 0, 64, 48});
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->bounded, 1);
    EXPECT_EQ(pane->Count(), 0);
    // A rectangle window is drawn in by a quarter pixel on each side: 0 becomes 0.25 and 48
    // becomes 47.75. That is why the rectangle 4 wide below measures 3.5 and is refused.
    EXPECT_EQ(pane->minX, F(0.25));
    EXPECT_EQ(pane->maxY, F(47.75));
    EXPECT_EQ(O_PolySet::InitRect(pane, {0, 0, 10, 10}), nullptr);  // a bounded parent
    EXPECT_EQ(O_PolySet::InitRect(&root, {0, 0, 4, 10}), nullptr);  // 3.5 pixels wide
    // A window made from a window keeps its raster format, whatever the
    // switches say by then; windows are clipped with a margin of 4.
    SetFlashDrawing(0);
    O_Array* pts = ScreenPoints({{10, 10}, {40, 10}, {40, 30}, {10, 30}});
    O_PolySet* inner = O_PolySet::IntersectPolygon(pane, pts);
    pts->Destroy();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->rasterFormat, pane->rasterFormat);
    // Unlike a rectangle window, a polygon window keeps its corners as given, without the
    // quarter-pixel inset.
    EXPECT_EQ(inner->minX, F(10));
    EXPECT_EQ(inner->maxX, F(40));
    // The polygon is 24 pixels wide, but the pane begins at x = 0.25, so only 3.75 pixels of it
    // overlap the pane, too little for a window.
    O_Array* sliver = ScreenPoints({{-20, 10}, {4, 10}, {4, 30}, {-20, 30}});
    EXPECT_EQ(O_PolySet::IntersectPolygon(pane, sliver), nullptr);
    sliver->Destroy();
    O_Array* two = ScreenPoints({{10, 10}, {40, 10}});
    EXPECT_EQ(O_PolySet::IntersectPolygon(pane, two), nullptr);
    two->Destroy();
    // A window whose corners run counter-clockwise holds every point outside:
    // nothing is drawn through it.
    O_Array* backwards = ScreenPoints({{10, 30}, {40, 30}, {40, 10}, {10, 10}});
    O_PolySet* reversed = O_PolySet::IntersectPolygon(pane, backwards);
    backwards->Destroy();
    // Corner order is not checked when the window is made. It shows only when something is clipped
    // through it.
    ASSERT_NE(reversed, nullptr);
    const Point inside[3] = {{15, 15}, {30, 15}, {20, 25}};
    const FixedPoint* clipped;
    int n;
    // Both windows cover the same rectangle and the triangle lies well within it, so only the
    // winding can account for the different results: 0 when something remains to draw, -1 when
    // nothing does.
    EXPECT_EQ(inner->ClipPolygon(inside, 3, &clipped, &n, 0), 0);
    EXPECT_EQ(reversed->ClipPolygon(inside, 3, &clipped, &n, 0), -1);
    O_PolySet::Delete(reversed);
    // An empty window yields nothing.
    inner->empty = 1;
    // This triangle lies wholly within the window's 10..40 by 10..30, so the null result can come
    // only from the empty flag.
    O_Array* any = ScreenPoints({{12, 12}, {30, 12}, {30, 28}});
    EXPECT_EQ(O_PolySet::IntersectPolygon(inner, any), nullptr);
    any->Destroy();
    O_PolySet::Delete(inner);
    O_PolySet::Delete(pane);
}

TEST_F(PolySetModes, WindowsInGdiMode) {
    // Flash must be off before root.Init, which fixes the mode. The pane and the windows cut from
    // it then stay in GDI mode although the target could take raster drawing.
    SetFlashDrawing(0);
    RenderTarget = target;
    O_PolySet root;
    root.Init();
    ASSERT_EQ(root.rasterFormat, 0);
    O_PolySet* pane = O_PolySet::InitRect(&root, {0, 0, 64, 48});
    ASSERT_NE(pane, nullptr);
    // In GDI mode a window is held as bands, whereas the raster pane had none. The bands run from
    // the bottom of the screen up, so the first stands at y = 48 and the last at y = 0.
    ASSERT_EQ(pane->Count(), 2);
    EXPECT_EQ(pane->Band(0)->leftY, 48);
    EXPECT_EQ(pane->Band(1)->leftY, 0);
    O_Array* pts = ScreenPoints({{10, 10}, {40, 10}, {40, 30}, {10, 30}});
    O_PolySet* inner = O_PolySet::IntersectPolygon(pane, pts);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->rasterFormat, 0);
    EXPECT_EQ(inner->bandLeftX, 10);
    EXPECT_EQ(inner->bandRightX, 40);
    // The start is the larger y, for the same bottom-up order.
    EXPECT_EQ(inner->bandStartY, 30);
    EXPECT_EQ(inner->bandEndY, 10);
    // From an unbounded window: the polygon's own bands.
    O_PolySet* own = O_PolySet::IntersectPolygon(&root, pts);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Count(), 2);
    pts->Destroy();
    O_Array* outside = ScreenPoints({{100, 10}, {140, 10}, {140, 30}});
    EXPECT_EQ(O_PolySet::IntersectPolygon(pane, outside), nullptr);
    outside->Destroy();
    O_PolySet::Delete(own);
    O_PolySet::Delete(inner);
    O_PolySet::Delete(pane);
}

TEST(PointConversions, ScreenPointsFromViewPoints) {
    // Static, so the lambda below can read it without a capture.
    static Point centre;
    centre = {100, 50};
    ViewCentreSource before = InstallViewCentreSource([] { return centre; });
    // Repeats are compared before the centre is applied; a closing repeat goes.
    O_Array* view = NewArray(0, sizeof(Point), 8);
    for (Point p : {Point{1, 2}, Point{1, 2}, Point{5, 2}, Point{5, 9}, Point{1, 2}}) view->Append(&p);
    // Screen x is centre x plus view x, and screen y is centre y minus view y: (1, 2) gives (101,
    // 48). With 0 as the second argument the list is read from its end, so it starts at the
    // closing (1, 2) and drops the repeats it meets last.
    EXPECT_EQ(Points(PointsToScreen(view, 1)), (std::vector<Point>{{101, 48}, {105, 48}, {105, 41}}));
    EXPECT_EQ(Points(PointsToScreen(view, 0)), (std::vector<Point>{{101, 48}, {105, 41}, {105, 48}}));
    // Saturated at the 16-bit limits, never wrapped.
    O_Array* far = NewArray(0, sizeof(Point), 8);
    for (Point p : {Point{32700, -32700}, Point{-32768, 32767}}) far->Append(&p);
    // Only the first x passes the limit: 100 + 32700 = 32800 is held at 32767. The others fit,
    // such as 50 - 32767 = -32717.
    EXPECT_EQ(Points(PointsToScreen(far, 1)), (std::vector<Point>{{32767, 32750}, {-32668, -32717}}));
    // Indexed: packed projected points, x low and y high; an index past the
    // points stands at the centre.
    O_Array* projected = NewArray(0, sizeof(uint32_t), 8);
    // Both halves are signed: 0xFFFF0003 is x = 3, y = -1, which lands at (103, 51).
    for (uint32_t p : {0x00020001u, 0xFFFF0003u, 0x00040005u}) projected->Append(&p);
    O_Array* indices = NewArray(0, sizeof(int16_t), 8);
    for (int16_t i : {int16_t(2), int16_t(0), int16_t(1), int16_t(7)}) indices->Append(&i);
    EXPECT_EQ(Points(IndexedPointsToScreen(projected, indices, 1)),
              (std::vector<Point>{{105, 46}, {101, 48}, {103, 51}, {100, 50}}));
    // No drawing pane: the centre is (0, 0).
    InstallViewCentreSource(nullptr);
    EXPECT_EQ(Points(PointsToScreen(view, 1)), (std::vector<Point>{{1, -2}, {5, -2}, {5, -9}}));
    InstallViewCentreSource(before);
    // Only the arrays made here are destroyed. The converted lists are the engine's shared ones.
    for (O_Array* a : {view, far, projected, indices}) a->Destroy();
    PolyEngineShutdown();
}

TEST(PointConversions, TexturedListsTravelWithTheirPoints) {
    // Each record carries its own index, as z = 10 x index and w = index, so an output record
    // tells which input it came from.
    struct Depth {
        int32_t z, w;
    };
    O_Array* points = NewArray(0, sizeof(Point), 8);
    O_Array* depths = NewArray(0, sizeof(Depth), 8);
    O_Array* coords = NewArray(0, sizeof(Vec2), 8);
    const Point p[] = {{0, 0}, {0, 0}, {8, 0}, {8, 8}};
    for (int i = 0; i < 4; ++i) {
        points->Append(&p[i]);
        Depth d{10 * i, i};
        depths->Append(&d);
        Vec2 c{F(i), F(i)};
        coords->Append(&c);
    }
    O_Array *outDepths = nullptr, *outCoords = nullptr;
    O_Array* screen = TexturedPointsToScreen(points, depths, coords, 16, 0, &outDepths, &outCoords);
    ASSERT_NE(screen, nullptr);
    // Reversed: (8,8), (8,0), (0,0) with the second (0,0) dropped, so record 1 stays.
    EXPECT_EQ(Points(screen), (std::vector<Point>{{8, -8}, {8, 0}, {0, 0}}));
    ASSERT_EQ(outDepths->Count(), 3);
    EXPECT_EQ(outDepths->At<Depth>(0)->z, 30);
    EXPECT_EQ(outDepths->At<Depth>(2)->z, 10);
    ASSERT_EQ(outCoords->Count(), 3);
    EXPECT_EQ(outCoords->At<Vec2>(0)->x, F(3));
    // With 16 rows, v = 3 becomes 15 - 3 = 12, while u is left as it was.
    EXPECT_EQ(outCoords->At<Vec2>(0)->y, F(15 - 3));  // v flipped about the texture's rows
    // The vertex-index form: points and depths by index, coordinates by position.
    O_Array* projected = NewArray(0, sizeof(uint32_t), 8);
    for (uint32_t q : {0x00000000u, 0x00000008u, 0x00080008u}) projected->Append(&q);
    O_Array* indices = NewArray(0, sizeof(int16_t), 8);
    for (int16_t i : {int16_t(2), int16_t(1), int16_t(0)}) indices->Append(&i);
    O_Array *outPoints = nullptr;
    // Index 2 comes first, so the first output takes point (8, 8) and depth 20 from entry 2, but
    // its coordinate from entry 0. Looking coordinates up by vertex index would give F(2) instead
    // of F(0).
    ProjectFaceVertices(projected, depths, coords, indices, 16, 1, &outPoints, &outDepths, &outCoords);
    ASSERT_NE(outPoints, nullptr);
    EXPECT_EQ(Points(outPoints), (std::vector<Point>{{8, -8}, {8, 0}, {0, 0}}));
    EXPECT_EQ(outDepths->At<Depth>(0)->z, 20);
    EXPECT_EQ(outCoords->At<Vec2>(0)->x, F(0));
    for (O_Array* a : {points, depths, coords, projected, indices}) a->Destroy();
    PolyEngineShutdown();
}
