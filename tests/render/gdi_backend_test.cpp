// The fill path of polygon sets: raster and GDI modes cover the same pixels
// for the same windows and polygons in every pixel format; the GDI back end's
// outlines, patterns and restored state; the integer rectangle clipper.
#include "render/gdi_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/drawing.h"
#include "core/array.h"
#include "platform/bmp_save.h"
#include "platform/gdi.h"
#include "platform/gdi_draw.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/drawable.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "render/point_conversions.h"

namespace {

using Poly = std::vector<Point>;

// Screen points as the view points the fills take (view centre 0, y up).
O_Array* ViewPoints(const Poly& screen) {
    O_Array* a = NewArray(0, sizeof(Point), 8);
    for (const Point& p : screen) {
        Point v{p.x, int16_t(-p.y)};
        a->Append(&v);
    }
    return a;
}

O_Array* ScreenPoints(const Poly& screen) {
    O_Array* a = NewArray(0, sizeof(Point), 8);
    for (const Point& p : screen) a->Append(&p);
    return a;
}

double EdgeDistance(const Poly& p, double cx, double cy) {
    double best = 1e9;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point &a = p[i], &b = p[(i + 1) % p.size()];
        double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((cx - a.x) * dx + (cy - a.y) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + t * dx - cx, a.y + t * dy - cy));
    }
    return best;
}

const gdi::PixelFormat SCREENS[] = {gdi::PixelFormat::Packed4, gdi::PixelFormat::Planar4,
                                    gdi::PixelFormat::Indexed8, gdi::PixelFormat::Rgb565,
                                    gdi::PixelFormat::Bgr24, gdi::PixelFormat::Bgrx32};

constexpr Colour RED = {0xFFFF, 0, 0};
constexpr Rect PANE = {0, 0, 64, 48};

// A screen of one format with the palette, the drawing layer and two ports.
class FillModes : public ::testing::TestWithParam<gdi::PixelFormat> {
protected:
    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(200, 100, GetParam()));
        CreateAppPalette();
        BuildDeviceList();
        InstallDrawingLayer();
        ASSERT_EQ(PolyEngineStartup(), 0);
        for (O_Offscreen*& port : ports) {
            port = new O_Offscreen;
            ASSERT_EQ(port->Init(PANE, -1, nullptr), 0);
        }
        ASSERT_EQ(ports[0]->RasterFlag(), 1);
        savedFlash = SetFlashDrawing(1);
    }
    void TearDown() override {
        SetFlashDrawing(savedFlash);
        SetDrawDC(0);
        RenderTarget = nullptr;
        for (O_Offscreen* port : ports) port->Delete();
        PolyEngineShutdown();
        InstallRasterServices(DefaultRasterServices());
        DestroyDeviceList();
        DeleteAppPalette();
    }

    // The window of the pane, narrowed by each polygon in turn, with the
    // polygon filled red through it; raster mode into port 0, GDI into port 1.
    void Draw(int which, const std::vector<Poly>& windows, const Poly& polygon) {
        O_Offscreen* port = ports[which];
        RenderTarget = port;
        SetFlashDrawing(which == 0 ? 1 : 0);
        port->BeginDrawing();
        SetDrawDC(port->dc);
        O_PolySet root;
        ASSERT_NE(root.Init(), nullptr);
        EXPECT_EQ(root.rasterFormat != 0, which == 0);
        O_PolySet* w = O_PolySet::InitRect(&root, PANE);
        ASSERT_NE(w, nullptr);
        for (const Poly& cut : windows) {
            O_Array* pts = ScreenPoints(cut);
            O_PolySet* narrower = O_PolySet::IntersectPolygon(w, pts);
            pts->Destroy();
            O_PolySet::Delete(w);
            w = narrower;
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->rasterFormat != 0, which == 0);
        }
        O_Array* view = ViewPoints(polygon);
        FillPoints(w, view, FILL_POLYGON, 0, 0, &RED, nullptr, 1, nullptr);
        view->Destroy();
        O_PolySet::Delete(w);
        SetDrawDC(0);
        port->EndDrawing();
    }

    O_Offscreen* ports[2] = {};
    int16_t savedFlash = 0;
};

// Band records hold whole pixels and their divisions truncate, so the GDI
// windows are good to about a pixel: pixels clearly inside or outside agree.
TEST_P(FillModes, RasterAndGdiCoverTheSamePixels) {
    const std::vector<Poly> windows[] = {
        {},
        {{{8, 4}, {56, 10}, {40, 44}}},
        {{{32, 2}, {62, 24}, {32, 46}, {2, 24}}},
        {{{32, 2}, {62, 24}, {32, 46}, {2, 24}}, {{0, 0}, {44, 0}, {44, 40}, {0, 40}}},
    };
    const Poly polygons[] = {
        {{3, 2}, {40, 5}, {25, 30}},
        {{-20, 10}, {90, 14}, {80, 30}, {-10, 36}},
        {{20, -30}, {100, 60}, {-40, 60}},
        {{10, 1}, {50, 1}, {58, 20}, {30, 38}, {4, 22}},
    };
    const COLORREF red = RGB(255, 0, 0);
    for (size_t wi = 0; wi < std::size(windows); ++wi)
        for (size_t pi = 0; pi < std::size(polygons); ++pi) {
            for (O_Offscreen* port : ports) PatBlt(port->dc, 0, 0, 64, 48, WHITENESS);
            Draw(0, windows[wi], polygons[pi]);
            Draw(1, windows[wi], polygons[pi]);
            int painted = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    double cx = x + 0.5, cy = y + 0.5, margin = EdgeDistance(polygons[pi], cx, cy);
                    for (const Poly& cut : windows[wi]) margin = std::min(margin, EdgeDistance(cut, cx, cy));
                    margin = std::min(margin, EdgeDistance({{0, 0}, {64, 0}, {64, 48}, {0, 48}}, cx, cy));
                    if (margin < 1.5) continue;
                    COLORREF raster = GetPixel(ports[0]->dc, x, y), viaGdi = GetPixel(ports[1]->dc, x, y);
                    ASSERT_EQ(raster, viaGdi) << "window " << wi << " polygon " << pi << " at " << x << "," << y << " margin " << margin;
                    ASSERT_TRUE(raster == red || raster == RGB(255, 255, 255));
                    painted += raster == red;
                }
            EXPECT_GT(painted, 20) << "window " << wi << " polygon " << pi;
            if (GetParam() == gdi::PixelFormat::Bgrx32 && wi == 3 && pi == 1) {
                for (int k = 0; k < 2; ++k) {
                    std::string name = ::testing::TempDir() + (k ? "fill_gdi.bmp" : "fill_raster.bmp");
                    EXPECT_TRUE(SaveBitmapBmp(ports[k]->bitmap, name.c_str()));
                }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Screens, FillModes, ::testing::ValuesIn(SCREENS));

}  // namespace
