#include "design/world_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

// A world view of 200 x 100 pixels outside any window.
class TestWorldView : public O_WorldView {
public:
    void ViewChanged() override { ++changes; }
    int changes = 0;
};

class WorldViewTest : public testing::Test {
protected:
    void SetUp() override {
        view = new TestWorldView;
        view->Init(0);
        view->visible = {0, 0, 200, 100};
        view->centre = {100, 50};
        view->ComputePixelExtents();
    }
    void TearDown() override { view->Destroy(); }
    TestWorldView* view = nullptr;
};

TEST_F(WorldViewTest, WorldAndPixelsAtUnitZoom) {
    view->SetZoom(1.0);
    Point p = view->WorldToPixel(F(10), F(20), 1);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, -20);
    EXPECT_EQ(view->PixelToWorld(10, -20, 1), (Vec2{F(10), F(20)}));
    // Halves round up: 2.5 -> 3, -2.5 -> -2.
    p = view->WorldToPixel(F(2.5), F(2.5), 0);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, -2);
    // Beyond 16383 scaled pixels: +-32767 absolute, +-16383 in the pane.
    view->SetOrigin(F(-100), 0);
    view->ComputePixelExtents();
    EXPECT_EQ(view->WorldToPixel(F(20000), F(20000), 0).x, 32767);
    EXPECT_EQ(view->WorldToPixel(F(20000), F(20000), 0).y, -32767);
    EXPECT_EQ(view->WorldToPixel(F(20000), F(-20000), 1).x, 16383);
    EXPECT_EQ(view->WorldToPixel(F(20000), F(-20000), 1).y, 16383);
    EXPECT_EQ(view->WorldToPixel(F(0), 0, 1).x, 100);
    // Sizes carry no origin; pixel to world truncates toward zero.
    EXPECT_EQ(view->PixelToWorld(10, -20, 2), (Vec2{F(10), F(20)}));
}

TEST_F(WorldViewTest, ZoomShiftKeepsTheInverseScalePrecise) {
    struct Case {
        double zoom;
        int16_t shift;
        Fixed inverse;
    } cases[] = {
        {1.0, 9, F(512)}, {2.0, 10, F(512)}, {4.0, 10, F(256)}, {1.0 / 1024, 0, F(1024)}, {0.5, 8, F(512)},
    };
    for (const Case& c : cases) {
        view->SetZoom(c.zoom);
        EXPECT_EQ(view->zoomShift, c.shift) << c.zoom;
        EXPECT_EQ(view->inverseScale, c.inverse) << c.zoom;
        EXPECT_EQ(view->scale, F(c.zoom)) << c.zoom;
    }
    // At zoom 4 a pixel is a quarter unit.
    view->SetZoom(4.0);
    EXPECT_EQ(view->PixelToWorld(1, 0, 2).x, F(0.25));
}

TEST_F(WorldViewTest, ZoomKeepsTheZoomCentreOnItsPixel) {
    view->zoomCentre = {F(30), F(-10)};  // pixel (30, 10)
    view->SetZoom(2.0);
    Point p = view->WorldToPixel(F(30), F(-10), 1);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(view->origin, (Vec2{F(15), F(-5)}));
    EXPECT_EQ(view->changes, 1);
    // A zoom centre off the pane is brought to the pane's centre first.
    view->zoomCentre = {F(5000), F(5000)};
    view->SetZoom(1.0);
    EXPECT_EQ(view->WorldToPixel(view->zoomCentre.x, view->zoomCentre.y, 1).x, 100);
    EXPECT_EQ(view->WorldToPixel(view->zoomCentre.x, view->zoomCentre.y, 1).y, 50);
}

TEST_F(WorldViewTest, ZoomsThatAreNotFiniteAndPositiveAreRefused) {
    view->SetZoom(2.0);
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        view->SetZoom(bad);
        EXPECT_EQ(view->Zoom(), 2.0);
        EXPECT_EQ(view->scale, F(2));
    }
}

TEST_F(WorldViewTest, ZoomToRectFitsTheRectangleAndRecordsItsCentre) {
    view->SetZoom(1.0);
    EXPECT_DOUBLE_EQ(view->ZoomToRect({20, 10, 120, 60}), 2.0);
    EXPECT_EQ(view->editPoints[EDIT_POINT_ZOOM_CENTRE].x, 70);
    EXPECT_EQ(view->editPoints[EDIT_POINT_ZOOM_CENTRE].y, 35);
    EXPECT_EQ(view->zoomCentre, (Vec2{F(70), F(-35)}));
    // The taller side decides.
    EXPECT_DOUBLE_EQ(view->ZoomToRect({0, 0, 50, 100}), 1.0);
    // Nothing to fit: the zoom stays.
    EXPECT_DOUBLE_EQ(view->ZoomToRect({40, 40, 40, 40}), 1.0);
    view->visible = {0, 0, 0, 0};
    EXPECT_DOUBLE_EQ(view->ZoomToRect({0, 0, 10, 10}), 1.0);
}

TEST_F(WorldViewTest, SnapToGridMovesTowardZero) {
    struct Case {
        double value, step, snapped;
    } cases[] = {{-1.5, 1, -1}, {1.5, 1, 1}, {7.9, 2.5, 7.5}, {-7.9, 2.5, -7.5}, {3.25, 0, 3.25}};
    for (const Case& c : cases) {
        Vec2 p = O_WorldView::SnapToGrid({F(c.value), F(c.value)}, F(c.step), F(c.step));
        EXPECT_EQ(p, (Vec2{F(c.snapped), F(c.snapped)})) << c.value << " " << c.step;
    }
}

TEST_F(WorldViewTest, ClampToVisibleRecentresOrClamps) {
    view->SetZoom(1.0);
    const Vec2 inside{F(10), F(-10)};
    EXPECT_EQ(view->ClampToVisible(inside, 0), inside);
    EXPECT_EQ(view->ClampToVisible({F(500), F(-500)}, 0), (Vec2{F(200), F(-100)}));
    EXPECT_EQ(view->ClampToVisible({F(-5), F(-20)}, 0), (Vec2{F(0), F(-20)}));
    EXPECT_EQ(view->ClampToVisible({F(-5), F(-20)}, 1), (Vec2{F(100), F(-50)}));
}

TEST_F(WorldViewTest, PanAndScaleParts) {
    view->SetZoom(1.0);
    view->PanBy({F(10), F(5)}, {F(4), F(1)});
    EXPECT_EQ(view->origin, (Vec2{F(6), F(4)}));
    EXPECT_EQ(view->pixelOriginH, 6);
    EXPECT_EQ(view->pixelOriginV, -4);
    // Scale parts as the rulers give them: the zoom centre keeps its pixel.
    view->zoomCentre = {F(56), F(-6)};  // pixel (50, 10)
    view->SetScaleParts(F(2), 0, F(512), 10);
    EXPECT_EQ(view->Zoom(), 2.0);
    const Point p = view->WorldToPixel(F(56), F(-6), 1);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(view->editPoints[EDIT_POINT_ZOOM_CENTRE].x, 50);
}

TEST_F(WorldViewTest, WorldExtentFollowsOriginAndScale) {
    view->SetZoom(1.0);
    EXPECT_EQ(view->extent.right, 16383);
    EXPECT_EQ(view->extent.left, -16383);
    view->SetOrigin(F(32700), F(-32720));
    view->ComputePixelExtents();
    EXPECT_EQ(view->extent.right, 67);
    EXPECT_EQ(view->extent.bottom, 47);
}

TEST_F(WorldViewTest, AutoScrollStepsAndStopsAtTheLimits) {
    view->SetZoom(1.0);
    view->ComputeScrollRange();
    ASSERT_GT(view->lineStepH, 0);
    const Vec2 start = view->origin;
    // On the pane's edge x = 0 and inside the live area nothing moves.
    EXPECT_EQ(view->ScrollBy(0, 50), 0);
    EXPECT_EQ(view->ScrollBy(100, 50), 0);
    EXPECT_EQ(view->origin, start);
    view->editPoints[0] = {10, 10};
    EXPECT_EQ(view->ScrollBy(-3, 50), 1);
    EXPECT_LT(view->origin.x, start.x);
    EXPECT_EQ(view->origin.y, start.y);
    // Edit points follow the content.
    EXPECT_EQ(view->editPoints[0].x, 10 + RoundFixed(start.x - view->origin.x));
    EXPECT_EQ(view->editPoints[0].y, 10);
    // Below the pane the world moves down.
    const Fixed v = view->origin.y;
    EXPECT_EQ(view->ScrollBy(50, 150), 1);
    EXPECT_LT(view->origin.y, v);
    // At the world's edge the origin stays.
    view->SetOrigin(F(16383), 0);
    view->ComputePixelExtents();
    EXPECT_EQ(view->ScrollBy(300, 50), 0);
    EXPECT_EQ(view->origin.x, F(16383));
}

TEST_F(WorldViewTest, PrintFitKeepsTheScaleWhenTheFrameHasNoSize) {
    view->SetZoom(2.0);
    view->frame = {0, 0, 0, 0};
    view->Draw(10, 0, 0);
    EXPECT_EQ(view->scale, F(2));
    // A frame of 100 x 50 pixels at zoom 2 is 50 x 25 units: 200 x 100 fits at 4.
    view->frame = {0, 0, 100, 50};
    view->Draw(10, 0, 0);
    EXPECT_EQ(view->scale, F(4));
    // At high zoom the world size is a fraction of a unit: still a sound fit.
    view->SetZoom(400.0);
    view->frame = {0, 0, 100, 50};
    view->Draw(10, 0, 0);
    EXPECT_GT(view->scale, 0);
    EXPECT_NEAR(FixedToDouble(view->scale), 800.0, 5.0);
}

}  // namespace
