// The raster fillers against the platform's Polygon: every pixel that lies
// clearly inside or outside the polygon gets the same answer from both. The
// fillers sample pixel centres, the platform the grid points lines run on, so
// pixels an edge passes within half a diagonal of are left out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/array.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/polygon_fillers.h"
#include "raster/poly_set.h"

namespace {

// Distance from a pixel centre to the nearest edge of the polygon.
double EdgeDistance(const std::vector<Point>& p, double cx, double cy) {
    double best = 1e9;
    for (size_t i = 0; i < p.size(); ++i) {
        // The modulo joins the last corner to the first, so the closing edge is measured too.
        const Point &a = p[i], &b = p[(i + 1) % p.size()];
        double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // The position along the edge of the point nearest the centre, 0 at a and 1 at b. For the
        // edge (0, 0) to (60, 0) and the centre (10.5, 0.5) it is 630 / 3600 = 0.175, giving a
        // distance of 0.5. A zero-length edge uses its own corner instead of dividing by zero.
        double t = len2 > 0 ? ((cx - a.x) * dx + (cy - a.y) * dy) / len2 : 0;
        // Beyond either end the nearest point is the corner itself, not a point on the extended
        // line.
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        double ex = a.x + t * dx - cx, ey = a.y + t * dy - cy;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

const gdi::PixelFormat SCREENS[] = {gdi::PixelFormat::Packed4, gdi::PixelFormat::Planar4,
                                    gdi::PixelFormat::Indexed8, gdi::PixelFormat::Rgb565,
                                    gdi::PixelFormat::Bgr24, gdi::PixelFormat::Bgrx32};

}  // namespace

TEST(FillersAndGdi, AgreeOnClearlyCoveredPixels) {
    const std::vector<Point> polygons[] = {
        {{3, 2}, {40, 5}, {25, 30}},
        {{10, 1}, {50, 1}, {58, 20}, {30, 38}, {4, 22}},
        {{0, 0}, {60, 0}, {60, 40}, {0, 40}},
        {{20, 0}, {21, 0}, {59, 39}, {1, 39}},
        {{5, 5}, {55, 9}, {7, 33}},
    };
    for (gdi::PixelFormat screen : SCREENS) {
        ASSERT_TRUE(HeadlessStart(200, 100, screen));
        CreateAppPalette();
        BuildDeviceList();
        for (const auto& poly : polygons) {
            O_Offscreen* raster = new O_Offscreen;
            O_Offscreen* gdiPort = new O_Offscreen;
            ASSERT_EQ(raster->Init({0, 0, 64, 48}, -1, nullptr), 0);
            ASSERT_EQ(gdiPort->Init({0, 0, 64, 48}, -1, nullptr), 0);
            ASSERT_EQ(raster->RasterFlag(), 1);
            Colour white{0xFFFF, 0xFFFF, 0xFFFF};

            raster->BeginDrawing();
            O_Array* pts = new O_Array;
            pts->Init(0, sizeof(Point), 8);
            for (const Point& p : poly) pts->Append(&p);
            EXPECT_EQ(FlatPolygonFiller(raster, pts, &white, nullptr, FILL_POLYGON, 0), 1);
            // The window reaches past the port on all four sides and so cuts nothing from these
            // polygons. The windowed filler must therefore give the same picture as the plain one.
            O_PolySet* window = O_PolySet::InitRect({-1, -1, 70, 50});
            O_Offscreen* windowed = new O_Offscreen;
            ASSERT_EQ(windowed->Init({0, 0, 64, 48}, -1, nullptr), 0);
            raster->EndDrawing();
            windowed->BeginDrawing();
            // Both fillers get the same point array, so it has to come out of the first call
            // unchanged and is destroyed only after this one.
            EXPECT_EQ(WindowPolygonFiller(windowed, pts, &white, nullptr, window, FILL_POLYGON, 0), 1);
            windowed->EndDrawing();
            O_PolySet::Delete(window);
            pts->Destroy();

            HDC dc = gdiPort->dc;
            HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            // Polygon also outlines with the current pen. The null pen leaves only the filled
            // interior to compare.
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
            std::vector<POINT> gp;
            for (const Point& p : poly) gp.push_back({p.x, p.y});
            Polygon(dc, gp.data(), int(gp.size()));
            // The brush must be out of the context before it is deleted. The pen is a stock object
            // and is not deleted.
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(brush);

            int compared = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Half a pixel diagonal is about 0.707, so 0.75 leaves out the pixels where
                    // the two sampling rules may differ, with a small margin.
                    if (EdgeDistance(poly, x + 0.5, y + 0.5) < 0.75) continue;
                    COLORREF g = GetPixel(dc, x, y);
                    COLORREF r = GetPixel(raster->dc, x, y);
                    COLORREF w = GetPixel(windowed->dc, x, y);
                    // Both results are read back through GDI, so each colour has passed through
                    // the screen's format in the same way. Outside the polygon this compares the
                    // untouched backgrounds, which match because the three ports are initialised
                    // alike.
                    ASSERT_EQ(r, g) << int(screen) << " at " << x << "," << y;
                    ASSERT_EQ(w, g) << int(screen) << " window at " << x << "," << y;
                    ++compared;
                }
            // Of the 64 * 48 = 3072 pixels, about half must survive the edge test, or the
            // agreement would prove little.
            EXPECT_GT(compared, 1500);
            raster->Delete();
            gdiPort->Delete();
            windowed->Delete();
        }
        // The list and the palette are made anew for each screen format, so both are taken down,
        // in reverse order, before the next start.
        DestroyDeviceList();
        DeleteAppPalette();
    }
}
