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
#include "tests/render/engine_fixture.h"

using namespace render_fixture;

namespace {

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
        ASSERT_TRUE(StartEngineScreen(GetParam()));
        ASSERT_NE(RootPolySet, nullptr);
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
        StopEngineScreen();
    }

    // Port 0 draws in raster mode, port 1 through GDI: a window of the pane
    // in the port's mode handed to draw, inside the port's drawing bracket.
    template <class DrawFn>
    void InMode(int which, DrawFn draw) {
        O_Offscreen* port = ports[which];
        RenderTarget = port;
        SetFlashDrawing(which == 0 ? 1 : 0);
        port->BeginDrawing();
        SetDrawDC(port->dc);
        SetNormalDrawMode();
        O_PolySet root;
        ASSERT_NE(root.Init(), nullptr);
        EXPECT_EQ(root.rasterFormat != 0, which == 0);
        O_PolySet* w = O_PolySet::InitRect(&root, PANE);
        ASSERT_NE(w, nullptr);
        draw(w);
        SetDrawDC(0);
        port->EndDrawing();
    }

    // The pane's window narrowed by each polygon in turn, with the polygon
    // filled red through it.
    void Draw(int which, const std::vector<Poly>& windows, const Poly& polygon) {
        InMode(which, [&](O_PolySet* w) {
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
        });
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

// Wireframe: the outline flag alone draws the edges and leaves the interior.
TEST_P(FillModes, WireframeDrawsOnlyTheEdges) {
    const Poly square = {{10, 10}, {40, 10}, {40, 30}, {10, 30}};
    for (int which = 0; which < 2; ++which) {
        O_Offscreen* port = ports[which];
        PatBlt(port->dc, 0, 0, 64, 48, WHITENESS);
        InMode(which, [&](O_PolySet* w) {
            O_Array* view = ViewPoints(square);
            EXPECT_EQ(FillPoints(w, view, FILL_OUTLINE, 0, 0, &RED, &RED, 1, nullptr), 1);
            view->Destroy();
            O_PolySet::Delete(w);
        });
        const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
        EXPECT_EQ(GetPixel(port->dc, 25, 10), red) << which;  // top edge
        EXPECT_EQ(GetPixel(port->dc, 10, 20), red) << which;  // left edge
        EXPECT_EQ(GetPixel(port->dc, 25, 20), white) << which;
        EXPECT_EQ(GetPixel(port->dc, 50, 20), white) << which;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FillModes, ::testing::ValuesIn(SCREENS));

}  // namespace

namespace {

constexpr Colour BLUE = {0, 0, 0xFFFF};

// One 32-bit port as the drawing layer's context, GDI mode (no render target).
class GdiFill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartEngineScreen(gdi::PixelFormat::Bgrx32));
        port = new O_Offscreen;
        ASSERT_EQ(port->Init(PANE, -1, nullptr), 0);
        PatBlt(port->dc, 0, 0, 64, 48, WHITENESS);
        SetDrawDC(port->dc);
        SetNormalDrawMode();
        ASSERT_NE(RootPolySet, nullptr);
        ASSERT_EQ(RootPolySet->rasterFormat, 0);
    }
    void TearDown() override {
        SetDrawDC(0);
        port->Delete();
        StopEngineScreen();
    }
    COLORREF At(int x, int y) { return GetPixel(port->dc, x, y); }
    int16_t Fill(O_PolySet* set, const Poly& screen, uint16_t flags, int16_t fillPattern, const Colour* fill,
                 const Colour* frame) {
        O_Array* view = ViewPoints(screen);
        int16_t r = FillPoints(set, view, flags, fillPattern, 0, fill, frame, 1, nullptr);
        view->Destroy();
        return r;
    }
    O_Offscreen* port = nullptr;
};

const Poly SQUARE = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};

COLORREF Gdi(const Colour& c) { return RGB(c.red >> 8, c.green >> 8, c.blue >> 8); }

}  // namespace

TEST_F(GdiFill, FlagsChooseInteriorAndOutline) {
    struct Case {
        uint16_t flags;
        COLORREF inside, onTopEdge;
    } cases[] = {
        {FILL_OUTLINE, RGB(255, 255, 255), Gdi(BLUE)},
        {FILL_POLYGON, Gdi(RED), Gdi(RED)},
        {FILL_POLYGON | FILL_OUTLINE, Gdi(RED), Gdi(BLUE)},  // interior first
    };
    for (const Case& k : cases) {
        PatBlt(port->dc, 0, 0, 64, 48, WHITENESS);
        EXPECT_EQ(Fill(RootPolySet, SQUARE, k.flags, 0, &RED, &BLUE), 1);
        EXPECT_EQ(At(20, 20), k.inside) << k.flags;
        EXPECT_EQ(At(20, 10), k.onTopEdge) << k.flags;
        EXPECT_EQ(At(40, 20), RGB(255, 255, 255)) << k.flags;
    }
}

TEST_F(GdiFill, PatternedOutlinesAreGreyAndLeaveTheFillColour) {
    SetFillPattern(FILL_SOLID);
    const int16_t penMode = [] { int16_t m; GetPenMode(&m); return m; }();
    // Pattern 3 and no frame pattern: a grey outline, then the fill colour again.
    EXPECT_EQ(Fill(RootPolySet, SQUARE, FILL_POLYGON | FILL_OUTLINE, FILL_CHECKER, &RED, &BLUE), 1);
    EXPECT_EQ(At(20, 10), RGB(128, 128, 128));
    EXPECT_EQ(DrawState.fore, PALETTERGB(255, 0, 0));
    EXPECT_EQ(GetFillPattern(), FILL_SOLID);
    int16_t after;
    GetPenMode(&after);
    EXPECT_EQ(after, penMode);
    // With no fill colour the fore colour ends black, not the caller's.
    SetForeColor(BLUE);
    SetFillPattern(FILL_DARK);
    EXPECT_EQ(Fill(RootPolySet, SQUARE, FILL_OUTLINE, 0, nullptr, &BLUE), 1);
    EXPECT_EQ(DrawState.fore, PALETTERGB(0, 0, 0));
    EXPECT_EQ(GetFillPattern(), FILL_DARK);
}

TEST_F(GdiFill, StateAndObjectsAreRestored) {
    HDC dc = port->dc;
    SetPolyFillMode(dc, ALTERNATE);
    SetFillPattern(FILL_LIGHT);
    SetPenMode(PEN_MODE_COPY);
    O_Array* view = ViewPoints(SQUARE);
    EXPECT_EQ(FillPointsGdi(RootPolySet, view, FILL_POLYGON | FILL_OUTLINE, PEN_MODE_NOT_XOR, FILL_CHECKER,
                            FILL_DARK, &RED, &BLUE, 1, nullptr),
              1);
    view->Destroy();
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    EXPECT_EQ(GetFillPattern(), FILL_LIGHT);
    int16_t mode;
    GetPenMode(&mode);
    EXPECT_EQ(mode, PEN_MODE_COPY);
    // The layer's own pen and brush are the ones selected: no null pen is left behind.
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(pen, HGDIOBJ(DrawState.penHandle));
    SelectObject(dc, pen);
    HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(brush, HGDIOBJ(DrawState.brush));
    SelectObject(dc, brush);
}

TEST_F(GdiFill, OutlinesOfUnboundedAndBoundedSets) {
    O_Array* view = ViewPoints(SQUARE);
    O_Array* screen = PointsToScreen(view, 1);
    ASSERT_EQ(FillGdi(RootPolySet, screen, &RED, nullptr, 0, 0, 0, 0), 1);
    O_Array* outline = TraceOutline(nullptr);  // the shared list, emptied
    EXPECT_EQ(outline->Count(), 0);
    // Unbounded: the caller's polygon closed by its first point.
    screen = PointsToScreen(view, 1);
    FillGdi(RootPolySet, screen, &RED, nullptr, 0, 0, 0, 0);
    ASSERT_EQ(outline->Count(), 5);
    EXPECT_EQ(outline->At<Point>(4)->x, 10);
    EXPECT_EQ(outline->At<Point>(4)->y, 10);
    // Bounded: the corners of the visible part only, closed.
    O_PolySet* w = O_PolySet::InitRect(RootPolySet, {0, 0, 20, 48});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rasterFormat, 0);
    screen = PointsToScreen(view, 1);
    EXPECT_EQ(FillGdi(w, screen, &RED, nullptr, FILL_POLYGON, 0, 0, 0), 1);
    std::vector<std::pair<int, int>> corners;
    for (int32_t i = 0; i < outline->Count(); ++i) corners.push_back({outline->At<Point>(i)->x, outline->At<Point>(i)->y});
    EXPECT_EQ(corners, (std::vector<std::pair<int, int>>{{10, 30}, {10, 10}, {20, 10}, {20, 30}, {10, 30}}));
    EXPECT_EQ(At(15, 20), Gdi(RED));
    EXPECT_EQ(At(25, 20), RGB(255, 255, 255));
    // Outside the window: 0, nothing drawn.
    O_Array* far = ViewPoints({{40, 10}, {60, 10}, {60, 30}});
    screen = PointsToScreen(far, 1);
    EXPECT_EQ(FillGdi(w, screen, &RED, nullptr, FILL_POLYGON, 0, 0, 0), 0);
    EXPECT_EQ(At(55, 15), RGB(255, 255, 255));
    far->Destroy();
    view->Destroy();
    O_PolySet::Delete(w);
}

TEST(RectangleClip, OutsideInsideAndCut) {
    auto clip = [](const std::vector<WidePoint>& pts, const Rect& r, int32_t ox, int32_t oy) {
        O_Array a;
        a.Init(0, sizeof(WidePoint), 8);
        for (const WidePoint& p : pts) a.Append(&p);
        O_Array* out = ClipPolygonToRect(&a, r, ox, oy);
        std::vector<std::pair<int, int>> v;
        for (int32_t i = 0; i < out->Count(); ++i) v.push_back({out->At<Point>(i)->x, out->At<Point>(i)->y});
        std::sort(v.begin(), v.end());
        return v;
    };
    using V = std::vector<std::pair<int, int>>;
    const Rect r{-10, -10, 10, 10};
    EXPECT_TRUE(clip({{20, 20}, {30, 20}, {30, 30}}, r, 0, 0).empty());
    // Inside: the points with y negated; the offsets are taken off first.
    EXPECT_EQ(clip({{101, 202}, {105, 202}, {105, 206}}, r, 100, 200), (V{{1, -2}, {5, -6}, {5, -2}}));
    // A triangle holding the rectangle, from corners tens of thousands away:
    // the crossings multiply spans near 50,000, past 32 bits.
    EXPECT_EQ(clip({{0, -50000}, {50000, 50000}, {-50000, 50000}}, r, 0, 0),
              (V{{-10, -10}, {-10, 10}, {10, -10}, {10, 10}}));
    // Cut by the right side: x stops at 10, y negated.
    EXPECT_EQ(clip({{0, 0}, {20, 0}, {20, 4}, {0, 4}}, r, 0, 0), (V{{0, -4}, {0, 0}, {10, -4}, {10, 0}}));
}

TEST(RectangleClip, IndexedPointsAreGatheredFirst) {
    O_Array points, indices;
    points.Init(0, sizeof(WidePoint), 8);
    indices.Init(0, sizeof(int16_t), 8);
    for (WidePoint p : {WidePoint{-500, 3}, WidePoint{1, 1}, WidePoint{6, 1}, WidePoint{6, 5}}) points.Append(&p);
    for (int16_t i : {int16_t(1), int16_t(2), int16_t(3)}) indices.Append(&i);
    O_Array* out = ClipIndexedPolygonToRect(&points, &indices, {-10, -10, 10, 10}, 0, 0);
    ASSERT_EQ(out->Count(), 3);
    EXPECT_EQ(out->At<Point>(0)->x, 1);
    EXPECT_EQ(out->At<Point>(0)->y, -1);
    EXPECT_EQ(out->At<Point>(2)->y, -5);
    // Point 0 lies far outside: with it the left side cuts the polygon.
    int16_t first = 0;
    indices.Insert(0, &first);
    out = ClipIndexedPolygonToRect(&points, &indices, {-10, -10, 10, 10}, 0, 0);
    for (int32_t i = 0; i < out->Count(); ++i) EXPECT_GE(out->At<Point>(i)->x, -10);
    EXPECT_GT(out->Count(), 3);
}
