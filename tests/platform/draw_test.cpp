// Lines, shapes, brush fills and clipping on pixels, in every screen format
// and on monochrome bitmaps. Expected pixels come from the pixel rules:
// lines leave out their last pixel, rectangles hold their left and top edges,
// polygons the pixels from the ceiling of each row's left crossing to before
// that of its right one, ellipses the pixels whose centres lie inside.
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using gdi::PixelFormat;

constexpr int W = 40, H = 24;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The surfaces drawn on: memory bitmaps compatible with each screen format,
// and a monochrome bitmap (on an 8-bit screen).
const PixelFormat kSurfaces[] = {PixelFormat::Planar4, PixelFormat::Packed4,
                                 PixelFormat::Indexed8, PixelFormat::Rgb565,
                                 PixelFormat::Bgr24,    PixelFormat::Bgrx32,
                                 PixelFormat::Mono1};

std::string SurfaceName(const testing::TestParamInfo<PixelFormat>& info) {
    switch (info.param) {
    case PixelFormat::Planar4: return "Planar4";
    case PixelFormat::Packed4: return "Packed4";
    case PixelFormat::Indexed8: return "Indexed8";
    case PixelFormat::Rgb565: return "Rgb565";
    case PixelFormat::Bgr24: return "Bgr24";
    case PixelFormat::Bgrx32: return "Bgrx32";
    default: return "Mono1";
    }
}

class Draw : public testing::TestWithParam<PixelFormat> {
protected:
    void SetUp() override {
        PixelFormat f = GetParam();
        ASSERT_TRUE(HeadlessStart(64, 48, f == PixelFormat::Mono1 ? PixelFormat::Indexed8 : f));
        HDC screen = GetDC(0);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = f == PixelFormat::Mono1 ? CreateBitmap(W, H, 1, 1, nullptr)
                                          : CreateCompatibleBitmap(screen, W, H);
        ReleaseDC(0, screen);
        ASSERT_NE(dc_, 0);
        ASSERT_NE(bitmap_, 0);
        old_ = SelectObject(dc_, bitmap_);
        Clear();
    }
    void TearDown() override {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }

    void Clear(COLORREF c = kWhite) {
        HBRUSH b = CreateSolidBrush(c);
        RECT all{0, 0, W, H};
        FillRect(dc_, &all, b);
        DeleteObject(b);
    }
    // '#' where the pixel is ink, '.' elsewhere, over [0, w) x [0, h).
    std::string Mask(int w, int h, COLORREF ink = kBlack) const {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) s += GetPixel(dc_, x, y) == ink ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    std::string Mask(COLORREF ink = kBlack) const { return Mask(W, H, ink); }
    static std::string Blank(int w = W, int h = H) {
        std::string s;
        for (int y = 0; y < h; ++y) s += std::string(size_t(w), '.') + '\n';
        return s;
    }
    void Line(int x0, int y0, int x1, int y1) {
        MoveTo(dc_, x0, y0);
        LineTo(dc_, x1, y1);
    }
    void UsePen(int style, int width, COLORREF c = kBlack) {
        HGDIOBJ old = SelectObject(dc_, CreatePen(style, width, c));
        DeleteObject(old);  // stock objects ignore this
    }

    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Surfaces, Draw, testing::ValuesIn(kSurfaces), SurfaceName);

// ---- Lines -------------------------------------------------------------------

struct LineCase {
    int x0, y0, x1, y1;
    const char* mask;  // 8 x 5
};

TEST_P(Draw, LinesLeaveOutTheirLastPixel) {
    const LineCase cases[] = {
        {1, 1, 6, 1, "........\n.#####..\n........\n........\n........\n"},
        {6, 2, 1, 2, "........\n........\n..#####.\n........\n........\n"},
        {2, 0, 2, 4, "..#.....\n..#.....\n..#.....\n..#.....\n........\n"},
        {0, 0, 4, 4, "#.......\n.#......\n..#.....\n...#....\n........\n"},
        // slope 1/4: the half step at x = 2 rounds towards the smaller y
        {0, 0, 4, 1, "###.....\n...#....\n........\n........\n........\n"},
        {4, 1, 0, 0, ".##.....\n...##...\n........\n........\n........\n"},
        {7, 0, 5, 4, ".......#\n......#.\n......#.\n.....#..\n........\n"},
        {3, 3, 3, 3, "........\n........\n........\n........\n........\n"},
    };
    for (const LineCase& c : cases) {
        Clear();
        Line(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Mask(8, 5), c.mask) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(GetCurrentPosition(dc_), MAKELONG(WORD(c.x1), WORD(c.y1)));
    }
}

TEST_P(Draw, LinesRepeatExactlyAndReverseToTheSamePixels) {
    const int lines[][4] = {{0, 0, 39, 23}, {3, 20, 37, 1}, {5, 2, 9, 23}, {30, 0, 2, 7},
                            {-50, 40, 90, -30}, {0, 11, 39, 12}, {17, -400, 18, 400}};
    SetROP2(dc_, R2_NOT);
    for (const auto& l : lines) {
        Clear();
        Line(l[0], l[1], l[2], l[3]);
        SetPixel(dc_, l[2], l[3], kBlack);  // close the end, in R2_NOT or not
        std::string forward = Mask();
        Line(l[0], l[1], l[2], l[3]);
        SetPixel(dc_, l[2], l[3], kWhite);
        EXPECT_EQ(Mask(), Blank()) << "drawn twice erases";
        Line(l[2], l[3], l[0], l[1]);
        SetPixel(dc_, l[0], l[1], kBlack);
        EXPECT_EQ(Mask(), forward) << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3];
    }
}

TEST_P(Draw, DottedPenGapsTakeTheBackColourWhenOpaque) {
    const COLORREF back = GetNearestColor(dc_, RGB(255, 0, 0)) == kBlack ? kWhite
                                                                          : GetNearestColor(dc_, RGB(255, 0, 0));
    UsePen(PS_DOT, 1);
    SetBkColor(dc_, back);
    Line(0, 0, 7, 0);
    SetBkMode(dc_, TRANSPARENT);
    Line(0, 1, 7, 1);
    EXPECT_EQ(Mask(8, 2), "#.#.#.#.\n#.#.#.#.\n");
    if (back != kWhite) {
        std::string gaps = Mask(8, 2, back);
        EXPECT_EQ(gaps, ".#.#.#..\n........\n");
    }
}

TEST_P(Draw, MarchingAntsSwapDotsAndGapsWithTheRasterOperation) {
    UsePen(PS_DOT, 1);  // black dots, white gaps, opaque
    SetROP2(dc_, R2_NOTXORPEN);
    RECT r{2, 2, 9, 6};
    auto frame = [&] {
        MoveTo(dc_, r.left, r.top);
        LineTo(dc_, r.right - 1, r.top);
        LineTo(dc_, r.right - 1, r.bottom - 1);
        LineTo(dc_, r.left, r.bottom - 1);
        LineTo(dc_, r.left, r.top);
    };
    frame();
    EXPECT_EQ(Mask(10, 7),
              "..........\n"
              "..........\n"
              "..#.#.#.#.\n"
              "..#.......\n"
              "........#.\n"
              "..#.#.#.#.\n"
              "..........\n");
    frame();
    EXPECT_EQ(Mask(10, 7), Blank(10, 7)) << "second pass erases";
    SetROP2(dc_, R2_XORPEN);  // the other phase inverts the gaps instead
    frame();
    EXPECT_EQ(Mask(10, 7),
              "..........\n"
              "..........\n"
              "...#.#.#..\n"
              "........#.\n"
              "..#.......\n"
              "...#.#.#..\n"
              "..........\n");
}

TEST_P(Draw, PolylineJoinsPointsAndLeavesThePositionAlone) {
    MoveTo(dc_, 7, 7);
    POINT chain[] = {{0, 0}, {4, 0}, {4, 3}, {2, 1}};
    EXPECT_TRUE(Polyline(dc_, chain, 4));
    EXPECT_FALSE(Polyline(dc_, chain, 1));
    EXPECT_EQ(Mask(6, 4),
              "#####.\n"
              "....#.\n"  // the last point, (2, 1), is left out
              "...##.\n"
              "....#.\n");
    EXPECT_EQ(GetCurrentPosition(dc_), MAKELONG(7, 7));
}

TEST_P(Draw, DottedRectangleFrameRunsRoundOnce) {
    UsePen(PS_DOT, 1);
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    SetBkMode(dc_, TRANSPARENT);
    Rectangle(dc_, 1, 1, 7, 5);
    Rectangle(dc_, 1, 6, 6, 7);  // one row: one line
    EXPECT_EQ(Mask(8, 8),
              "........\n"
              ".#.#.##.\n"
              ".#......\n"
              "......#.\n"
              ".##.#.#.\n"
              "........\n"
              ".#.#.#..\n"
              "........\n");
}

TEST_P(Draw, WidePensPaintRoundCapsAtBothEnds) {
    // Both end points are painted, with the cap beyond them; width 3 caps
    // come out square on the grid.
    UsePen(PS_SOLID, 3);
    Line(2, 2, 6, 2);
    Line(11, 1, 11, 4);
    EXPECT_EQ(Mask(14, 7),
              "..........###.\n"
              ".#######..###.\n"
              ".#######..###.\n"
              ".#######..###.\n"
              "..........###.\n"
              "..........###.\n"
              "..............\n");
    // An even width lies width / 2 pixels above the line.
    Clear();
    UsePen(PS_SOLID, 2);
    Line(2, 2, 5, 2);
    EXPECT_EQ(Mask(8, 4), "........\n.#####..\n.#####..\n........\n");
    // A line of no length is a dot.
    Clear();
    UsePen(PS_SOLID, 3);
    Line(2, 2, 2, 2);
    UsePen(PS_SOLID, 4);
    Line(8, 2, 8, 2);
    EXPECT_EQ(Mask(11, 5),
              ".......##..\n"
              ".###..####.\n"
              ".###..####.\n"
              ".###...##..\n"
              "...........\n");
    // Wide strokes are painted once per line even where their pieces overlap.
    Clear();
    SetROP2(dc_, R2_NOT);
    Line(1, 1, 10, 5);
    Line(1, 1, 10, 5);
    EXPECT_EQ(Mask(), Blank());
}

namespace {

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

}  // namespace

TEST_P(Draw, WideLinesAndJointsCoverThePixelsWithinHalfTheirWidth) {
    // A chain drawn with an inverting pen: each pixel within width / 2 of a
    // segment turns black once, so no joint is notched by a second inversion.
    // Odd widths measure from the pixel's grid point, even ones from half a
    // pixel right of and below it.
    struct Case {
        int width;
        std::vector<POINT> chain;
    } cases[] = {
        {3, {{3, 3}, {30, 9}}},
        {4, {{2, 20}, {13, 2}}},
        {5, {{5, 5}, {30, 5}, {30, 18}}},
        {6, {{4, 18}, {20, 4}, {36, 18}}},
        {7, {{20, 12}, {20, 12}}},
        {2, {{3, 10}, {37, 13}, {8, 21}, {9, 4}}},
    };
    for (const Case& c : cases) {
        Clear();
        UsePen(PS_SOLID, c.width);
        SetROP2(dc_, R2_NOT);
        if (c.chain.size() == 2) {
            Line(c.chain[0].x, c.chain[0].y, c.chain[1].x, c.chain[1].y);
        } else {
            ASSERT_TRUE(Polyline(dc_, c.chain.data(), int(c.chain.size())));
        }
        const double e = c.width % 2 ? 0 : 0.5, r = c.width / 2.0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double d = 1e9;
                for (size_t i = 0; i + 1 < c.chain.size(); ++i)
                    d = std::min(d, SegmentDistance(x + e, y + e, c.chain[i].x, c.chain[i].y, c.chain[i + 1].x,
                                                    c.chain[i + 1].y));
                if (std::abs(d - r) < 1e-9) continue;  // exactly on the rim
                ASSERT_EQ(GetPixel(dc_, x, y) == kBlack, d < r)
                    << "width " << c.width << " at " << x << "," << y;
            }
    }
}

TEST_P(Draw, SixteenBitCoordinatesClipInsteadOfWrapping) {
    Line(-32768, 2, 32767, 2);
    Line(5, 100000, 5, -100000);  // clamped to the 16-bit range
    Line(-32768, -32768, 32767, 32767);
    std::string m = Mask();
    for (int x = 0; x < W; ++x) EXPECT_EQ(m[size_t(2 * (W + 1) + x)], '#') << x;
    for (int y = 0; y < H; ++y) {
        EXPECT_EQ(m[size_t(y * (W + 1) + 5)], '#') << y;
        EXPECT_EQ(m[size_t(y * (W + 1) + y)], '#') << y;
    }
    Clear();
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    Rectangle(dc_, -40000, -40000, 40000, 40000);
    EXPECT_EQ(Mask().find('.'), std::string::npos);
    Clear();
    Ellipse(dc_, -32768, -32768, 32767, 32767);  // the canvas lies near its centre
    EXPECT_EQ(Mask().find('.'), std::string::npos);
    Clear();
    POINT far[] = {{-32768, 32767}, {32767, -32768}, {32767, 32767}};
    Polygon(dc_, far, 3);
    EXPECT_EQ(Mask().find('.'), std::string::npos);
}

// ---- Raster operations ---------------------------------------------------------

TEST_P(Draw, Rop2CombinesPenAndBrushWithThePixels) {
    // Left half black, right half white; a pen line and a brush fill cross
    // both halves in every binary raster operation.
    HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH)), black = HBRUSH(GetStockObject(BLACK_BRUSH));
    for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop)
        for (COLORREF ink : {kBlack, kWhite}) {
            Clear();
            RECT left{0, 0, 4, 4};
            FillRect(dc_, &left, black);
            SetROP2(dc_, rop);
            UsePen(PS_SOLID, 1, ink);
            Line(0, 0, 8, 0);
            SelectObject(dc_, GetStockObject(NULL_PEN));
            SelectObject(dc_, ink == kBlack ? black : white);
            POINT quad[] = {{0, 2}, {8, 2}, {8, 3}, {0, 3}};
            Polygon(dc_, quad, 4);
            const int f = rop - 1, p = ink == kWhite;
            for (int x = 0; x < 8; ++x) {
                int d = x >= 4;
                int want = ((f & 8) && p && d) || ((f & 4) && p && !d) || ((f & 2) && !p && d) ||
                           ((f & 1) && !p && !d);
                COLORREF c = want ? kWhite : kBlack;
                EXPECT_EQ(GetPixel(dc_, x, 0), c) << "pen rop " << rop << " x " << x;
                EXPECT_EQ(GetPixel(dc_, x, 2), c) << "brush rop " << rop << " x " << x;
                EXPECT_EQ(GetPixel(dc_, x, 1), d ? kWhite : kBlack) << "untouched row";
            }
        }
}

// ---- Shapes ----------------------------------------------------------------------
// ---- Shapes ----------------------------------------------------------------------

TEST_P(Draw, RectanglePenFrameInsideAndBrushInterior) {
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    Rectangle(dc_, 1, 1, 6, 5);
    EXPECT_EQ(Mask(8, 6),
              "........\n"
              ".#####..\n"
              ".#...#..\n"
              ".#...#..\n"
              ".#####..\n"
              "........\n");
    Clear();
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    // Reversed corners are put in order; with the null pen the brush fills
    // one pixel less in width and height, and a 1 x 1 box not at all.
    Rectangle(dc_, 6, 5, 1, 1);
    Rectangle(dc_, 7, 1, 8, 2);
    EXPECT_EQ(Mask(8, 6),
              "........\n"
              ".####...\n"
              ".####...\n"
              ".####...\n"
              "........\n"
              "........\n");
    // A wide pen's frame and the brush interior each paint a pixel once.
    Clear();
    UsePen(PS_INSIDEFRAME, 2);
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    SetROP2(dc_, R2_NOT);
    Rectangle(dc_, 0, 0, 7, 6);
    EXPECT_EQ(Mask(8, 7),
              "#######.\n#######.\n#######.\n#######.\n#######.\n#######.\n........\n");
    // An inside-frame pen's frame is two pixels thick inside the box.
    Clear();
    SetROP2(dc_, R2_COPYPEN);
    Rectangle(dc_, 0, 0, 7, 6);
    EXPECT_EQ(Mask(8, 7),
              "#######.\n#######.\n##...##.\n##...##.\n#######.\n#######.\n........\n");
    // A wide solid pen centres the frame on the thin frame's pixels: width / 2
    // of it outside them.
    Clear();
    UsePen(PS_SOLID, 2);
    Rectangle(dc_, 1, 1, 8, 7);
    EXPECT_EQ(Mask(9, 8),
              "########.\n########.\n##....##.\n##....##.\n##....##.\n########.\n########.\n.........\n");
    Clear();
    UsePen(PS_SOLID, 3);
    Rectangle(dc_, 2, 2, 8, 7);
    EXPECT_EQ(Mask(10, 9),
              "..........\n.########.\n.########.\n.########.\n.###..###.\n.########.\n.########.\n"
              ".########.\n..........\n");
}

TEST_P(Draw, WideSolidEllipseFramesAreCentredOnTheOutline) {
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    UsePen(PS_INSIDEFRAME, 4);
    Ellipse(dc_, 6, 4, 30, 20);
    const std::string inside = Mask();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (x < 6 || x >= 30 || y < 4 || y >= 20) {
                ASSERT_EQ(GetPixel(dc_, x, y), kWhite) << x << "," << y;
            }
    Clear();
    UsePen(PS_SOLID, 4);
    Ellipse(dc_, 6, 4, 30, 20);
    // Two pixels past the left and top edges, one past the right and bottom.
    EXPECT_EQ(GetPixel(dc_, 4, 12), kBlack);
    EXPECT_EQ(GetPixel(dc_, 3, 12), kWhite);
    EXPECT_EQ(GetPixel(dc_, 18, 2), kBlack);
    EXPECT_EQ(GetPixel(dc_, 18, 1), kWhite);
    EXPECT_EQ(GetPixel(dc_, 30, 12), kBlack);
    EXPECT_EQ(GetPixel(dc_, 31, 12), kWhite);
    EXPECT_EQ(GetPixel(dc_, 18, 20), kBlack);
    EXPECT_EQ(GetPixel(dc_, 18, 21), kWhite);
    EXPECT_NE(Mask(), inside);
}

TEST_P(Draw, HatchGapsAreBackColourWhenOpaqueAndLeftAloneWhenTransparent) {
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlack);
    SelectObject(dc_, hatch);
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SetBkColor(dc_, kWhite);
    Clear(kBlack);
    // Opaque: the gaps take the back colour (white on black).
    RECT left{0, 0, 9, 9};
    FillRect(dc_, &left, hatch);
    // Transparent: the gaps keep the black under them, in every brush fill.
    SetBkMode(dc_, TRANSPARENT);
    RECT right{10, 0, 19, 9};
    FillRect(dc_, &right, hatch);
    POINT square[] = {{20, 0}, {29, 0}, {29, 9}, {20, 9}};
    Polygon(dc_, square, 4);
    Rectangle(dc_, 30, 0, 40, 10);
    EXPECT_EQ(Mask(9, 9, kWhite),
              "####.####\n####.####\n####.####\n####.####\n.........\n####.####\n####.####\n####.####\n"
              "####.####\n");
    for (int y = 0; y < 9; ++y)
        for (int x = 10; x < W; ++x) ASSERT_EQ(GetPixel(dc_, x, y), kBlack) << x << "," << y;
    // On white, the transparent hatch shows its lines only.
    Clear(kWhite);
    FillRect(dc_, &right, hatch);
    EXPECT_EQ(GetPixel(dc_, 12, 2), kBlack);   // the upright line: column 4 of the cell
    EXPECT_EQ(GetPixel(dc_, 11, 4), kBlack);   // the level line: row 4
    EXPECT_EQ(GetPixel(dc_, 11, 2), kWhite);
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);
}

TEST_P(Draw, BrushRectanglesIgnoreTheRasterOperationAndReversedCorners) {
    HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
    SetROP2(dc_, R2_NOP);
    RECT r{1, 1, 5, 3};
    FillRect(dc_, &r, black);
    RECT reversed[] = {{9, 1, 6, 3}, {6, 3, 9, 1}, {6, 1, 6, 3}};
    for (const RECT& q : reversed) FillRect(dc_, &q, black);
    RECT f{6, 0, 11, 4};
    FrameRect(dc_, &f, black);
    EXPECT_EQ(Mask(12, 5),
              "......#####.\n"
              ".####.#...#.\n"
              ".####.#...#.\n"
              "......#####.\n"
              "............\n");
    RECT inv{0, 0, 3, 5};
    InvertRect(dc_, &inv);
    EXPECT_EQ(Mask(12, 5),
              "###...#####.\n"
              "#..##.#...#.\n"
              "#..##.#...#.\n"
              "###...#####.\n"
              "###.........\n");
    InvertRect(dc_, &inv);
    InvertRect(dc_, &reversed[0]);  // holds no pixels
    EXPECT_EQ(Mask(12, 5).substr(0, 13), "......#####.\n");
}

// Convex, concave and self-crossing outlines, some with edges through pixel
// centres.
const std::vector<std::vector<POINT>>& TestPolygons() {
    static const std::vector<std::vector<POINT>> shapes = {
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        {{2, 1}, {14, 13}, {2, 13}},
        {{1, 1}, {25, 9}, {1, 20}, {11, 9}},
        {{0, 0}, {10, 0}, {10, 5}, {5, 10}, {3, 5}, {0, 5}},
        {{20, 1}, {27, 22}, {9, 9}, {31, 9}, {13, 22}},
        {{3, 3}, {30, 20}, {30, 3}, {3, 20}},
        {{2, 2}, {20, 2}, {20, 20}, {2, 20}, {2, 4}, {18, 4}, {18, 18}, {4, 18}, {4, 2}},
        {{-10, -6}, {60, 12}, {-3, 40}},
    };
    return shapes;
}

TEST_P(Draw, PolygonPaintsExactlyItsRegionUnderBothFillRules) {
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    for (int mode : {ALTERNATE, WINDING})
        for (const auto& pts : TestPolygons()) {
            Clear();
            SetPolyFillMode(dc_, mode);
            Polygon(dc_, pts.data(), int(pts.size()));
            HRGN rgn = CreatePolygonRgn(pts.data(), int(pts.size()), mode);
            int painted = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    bool ink = GetPixel(dc_, x, y) == kBlack;
                    painted += ink;
                    ASSERT_EQ(ink, bool(PtInRegion(rgn, x, y)))
                        << "mode " << mode << " shape " << pts[1].x << " pixel " << x << "," << y;
                }
            EXPECT_GT(painted, 0);
            DeleteObject(rgn);
        }
}

TEST_P(Draw, PolygonPixelRules) {
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    POINT square[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    Polygon(dc_, square, 4);
    POINT tri[] = {{6, 0}, {10, 4}, {6, 4}};
    Polygon(dc_, tri, 3);
    EXPECT_EQ(Mask(11, 5),
              "####.......\n"
              "####..#....\n"
              "####..##...\n"
              "......###..\n"
              "...........\n");
    // The outline is the closed chain of lines, each corner painted once.
    Clear();
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    SetROP2(dc_, R2_NOT);
    Polygon(dc_, tri, 3);
    EXPECT_EQ(Mask(11, 5),
              "......#....\n"
              "......##...\n"
              "......#.#..\n"
              "......#..#.\n"
              "......#####\n");
    EXPECT_FALSE(Polygon(dc_, tri, 1));
}

// A polygon filled and framed in one call: the frame closes the fill in. No
// fill pixel lies outside the frame and none inside it is left unpainted.
TEST(PolygonFrame, EnclosesItsFillExactly) {
    ASSERT_TRUE(HeadlessStart(64, 48, PixelFormat::Bgrx32));
    constexpr int w = 64, h = 48;
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const COLORREF frame = RGB(255, 0, 0), fill = RGB(0, 0, 255);
    HGDIOBJ oldPen = SelectObject(dc, CreatePen(PS_SOLID, 1, frame));
    HGDIOBJ oldBrush = SelectObject(dc, CreateSolidBrush(fill));
    SetPolyFillMode(dc, WINDING);
    const std::vector<std::vector<POINT>> shapes = {
        {{4, 4}, {40, 10}, {12, 34}},
        {{60, 2}, {3, 20}, {30, 45}},
        {{2, 44}, {33, 3}, {61, 41}},
        {{10, 2}, {11, 46}, {55, 23}},
        {{5, 40}, {58, 37}, {57, 38}, {31, 5}},
        {{32, 2}, {42, 44}, {4, 16}, {60, 16}, {22, 44}},   // pentagram
        {{32, 1}, {38, 18}, {62, 24}, {38, 30}, {32, 47}, {26, 30}, {2, 24}, {26, 18}},  // four points
        {{3, 3}, {61, 9}, {20, 24}, {60, 44}, {2, 40}},
    };
    for (size_t k = 0; k < shapes.size(); ++k) {
        RECT all{0, 0, w, h};
        FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        Polygon(dc, shapes[k].data(), int(shapes[k].size()));
        // Outside: reached from the border through pixels that are no frame.
        std::vector<char> outside(size_t(w * h), 0);
        std::vector<std::pair<int, int>> todo;
        for (int x = 0; x < w; ++x) todo.insert(todo.end(), {{x, 0}, {x, h - 1}});
        for (int y = 0; y < h; ++y) todo.insert(todo.end(), {{0, y}, {w - 1, y}});
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            if (x < 0 || y < 0 || x >= w || y >= h || outside[size_t(y * w + x)]) continue;
            if (GetPixel(dc, x, y) == frame) continue;
            outside[size_t(y * w + x)] = 1;
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        int filled = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                if (c == frame) continue;
                filled += c == fill;
                if (outside[size_t(y * w + x)])
                    ASSERT_NE(c, fill) << "shape " << k << ": fill outside the frame at " << x << "," << y;
                else
                    ASSERT_EQ(c, fill) << "shape " << k << ": unpainted inside the frame at " << x << "," << y;
            }
        EXPECT_GT(filled, 100) << "shape " << k;
    }
    DeleteObject(SelectObject(dc, oldPen));
    DeleteObject(SelectObject(dc, oldBrush));
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_P(Draw, ShapesRespectTheWindowOrigin) {
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    SetWindowOrg(dc_, 100, -50);
    POINT square[] = {{101, -49}, {103, -49}, {103, -47}, {101, -47}};
    Polygon(dc_, square, 4);
    RECT r{105, -50, 106, -46};
    FillRect(dc_, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    SetWindowOrg(dc_, 0, 0);
    EXPECT_EQ(Mask(7, 4),
              ".....#.\n"
              ".##..#.\n"
              ".##..#.\n"
              ".....#.\n");
}

TEST_P(Draw, EllipseMatchesItsRegionAndRingsItWithThePen) {
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, GetStockObject(BLACK_BRUSH));
    Ellipse(dc_, 3, 2, 30, 19);
    // Regions stay one pixel inside the right and bottom edges of their box,
    // so the region of the fill is that of a box one pixel larger.
    HRGN whole = CreateEllipticRgn(3, 2, 31, 20);
    HRGN same = CreateEllipticRgn(3, 2, 30, 19);
    EXPECT_FALSE(EqualRgn(whole, same));
    RECT bounds;
    GetRgnBox(same, &bounds);
    EXPECT_EQ(bounds.right, 29);
    EXPECT_EQ(bounds.bottom, 18);
    DeleteObject(same);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(GetPixel(dc_, x, y) == kBlack, bool(PtInRegion(whole, x, y))) << x << "," << y;
    // With a pen the ring is the ellipse less the one inset by the width.
    Clear();
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(NULL_BRUSH));
    Ellipse(dc_, 3, 2, 30, 19);
    HRGN inner = CreateEllipticRgn(4, 3, 30, 19);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(GetPixel(dc_, x, y) == kBlack,
                      PtInRegion(whole, x, y) && !PtInRegion(inner, x, y))
                << x << "," << y;
    DeleteObject(whole);
    DeleteObject(inner);
    Clear();
    Ellipse(dc_, 0, 0, 4, 4);
    EXPECT_EQ(Mask(5, 5), ".##..\n#..#.\n#..#.\n.##..\n.....\n");
}

TEST_P(Draw, MonochromePatternBrushFollowsTextAndBackColours) {
    const WORD rows[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0};  // word-aligned rows
    HBITMAP cell = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(cell);
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, brush);
    SetTextColor(dc_, kBlack);  // 0 bits
    SetBkColor(dc_, kWhite);    // 1 bits
    POINT quad[] = {{3, 1}, {20, 1}, {20, 13}, {3, 13}};
    Polygon(dc_, quad, 4);
    for (int y = 1; y < 13; ++y)
        for (int x = 3; x < 20; ++x) {
            bool one = (rows[y % 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(GetPixel(dc_, x, y), one ? kWhite : kBlack) << x << "," << y;
        }
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteObject(cell);
}

// ---- Clipping --------------------------------------------------------------------

TEST_P(Draw, ClipRegionsLimitEveryPrimitive) {
    const auto& star = TestPolygons()[4];
    HRGN clip = CreatePolygonRgn(star.data(), int(star.size()), WINDING);
    EXPECT_EQ(SelectClipRgn(dc_, clip), COMPLEXREGION);
    HRGN kept = CreateRectRgn(0, 0, 1, 1);
    CombineRgn(kept, clip, 0, RGN_COPY);
    DeleteObject(clip);  // the DC holds its own copy
    RECT all{0, 0, W, H};
    FillRect(dc_, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    for (int y = 0; y < 8; ++y) Line(0, y * 3, W, y * 3 + 1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(GetPixel(dc_, x, y) == kBlack, bool(PtInRegion(kept, x, y))) << x << "," << y;
    RECT box;
    EXPECT_EQ(GetClipBox(dc_, &box), COMPLEXREGION);
    // The tips' row (9) runs from the left tip to before the right one; the
    // top vertex's row (1) has no width.
    EXPECT_EQ(box.left, 9);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 31);
    EXPECT_EQ(box.bottom, 22);
    DeleteObject(kept);

    // Rectangles: intersect, then cut a hole; removing the clip frees all.
    EXPECT_EQ(SelectClipRgn(dc_, 0), SIMPLEREGION);
    Clear();
    EXPECT_EQ(IntersectClipRect(dc_, 1, 1, 9, 5), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(dc_, 3, 2, 5, 4), COMPLEXREGION);
    FillRect(dc_, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Mask(10, 6),
              "..........\n"
              ".########.\n"
              ".##..####.\n"
              ".##..####.\n"
              ".########.\n"
              "..........\n");
    EXPECT_EQ(IntersectClipRect(dc_, 20, 20, 30, 30), NULLREGION);
    EXPECT_EQ(GetClipBox(dc_, &box), NULLREGION);
    Clear();
    FillRect(dc_, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(Mask(), Blank());
    SelectClipRgn(dc_, 0);
    EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, W);
    EXPECT_EQ(box.bottom, H);
    // A saved state keeps its clip through later changes.
    IntersectClipRect(dc_, 2, 2, 6, 6);
    int saved = SaveDC(dc_);
    IntersectClipRect(dc_, 0, 0, 3, 3);
    GetClipBox(dc_, &box);
    EXPECT_EQ(box.right, 3);
    RestoreDC(dc_, saved);
    EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 6);
}

TEST_P(Draw, ClipRegionsAreInDeviceCoordinates) {
    SetWindowOrg(dc_, 10, 10);
    IntersectClipRect(dc_, 12, 12, 14, 13);  // logical: device (2, 2) - (4, 3)
    RECT box;
    GetClipBox(dc_, &box);
    EXPECT_EQ(box.left, 12);
    EXPECT_EQ(box.top, 12);
    HRGN r = CreateRectRgn(0, 0, 3, 3);  // device coordinates
    SelectClipRgn(dc_, r);
    DeleteObject(r);
    RECT all{10, 10, 10 + W, 10 + H};
    FillRect(dc_, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    SetWindowOrg(dc_, 0, 0);
    EXPECT_EQ(Mask(5, 4), "###..\n###..\n###..\n.....\n");
}

// ---- Region objects --------------------------------------------------------------

class RegionApi : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HeadlessStart(64, 48, PixelFormat::Bgrx32)); }
};

TEST_F(RegionApi, CombineReturnsTheResultKind) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(d, b, 0, RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(d, b));
    EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), SIMPLEREGION);  // the result may be an operand
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
    // Bad handles and modes are refused and leave the result alone.
    EXPECT_EQ(CombineRgn(d, a, 0, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(d, a, b, 9), ERROR);
    EXPECT_EQ(CombineRgn(HRGN(GetStockObject(BLACK_BRUSH)), a, b, RGN_OR), ERROR);
    EXPECT_TRUE(EqualRgn(d, b));
    for (HRGN h : {a, b, d}) EXPECT_TRUE(DeleteObject(h));
    EXPECT_FALSE(PtInRegion(a, 7, 7));
    EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), ERROR);
    EXPECT_EQ(GetRgnBox(a, &box), ERROR);
}

TEST_F(RegionApi, QueriesAndEdits) {
    HRGN r = CreateRectRgn(10, 8, 2, 4);  // put in order
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(box.bottom, 8);
    EXPECT_TRUE(PtInRegion(r, 2, 4));
    EXPECT_FALSE(PtInRegion(r, 10, 4));
    EXPECT_FALSE(PtInRegion(r, 2, 8));
    RECT touching{10, 0, 20, 20}, overlapping{9, 7, 20, 20};
    EXPECT_FALSE(RectInRegion(r, &touching));
    EXPECT_TRUE(RectInRegion(r, &overlapping));
    EXPECT_EQ(OffsetRgn(r, -2, 6), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(r, 0, 10));
    SetRectRgn(r, 0, 0, 0, 5);
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    EXPECT_EQ(box.right, 0);
    RECT inside{1, 1, 3, 3}, cell{1, 1, 4, 4};
    // The region of a 3 x 3 box stays inside its right and bottom edges: the
    // 2 x 2 ellipse there holds all four pixels.
    HRGN e = CreateEllipticRgnIndirect(&cell), q = CreateRectRgnIndirect(&inside);
    EXPECT_TRUE(EqualRgn(e, q));
    POINT two[] = {{0, 0}, {5, 5}};
    HRGN line = CreatePolygonRgn(two, 2, WINDING);
    EXPECT_NE(line, 0);
    EXPECT_EQ(GetRgnBox(line, &box), NULLREGION);
    EXPECT_EQ(CreatePolygonRgn(nullptr, 3, WINDING), 0);
    for (HRGN h : {r, e, q, line}) DeleteObject(h);
}

// Covering one outline by others, as the coverage tests of the world model do.
TEST_F(RegionApi, CoverageByDifferenceAndEquality) {
    POINT whole[] = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
    POINT left[] = {{-5, -5}, {10, -5}, {10, 15}, {-5, 15}};
    POINT right[] = {{10, 0}, {20, 0}, {20, 10}, {10, 10}};
    HRGN w = CreatePolygonRgn(whole, 4, WINDING);
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(uncovered, w, 0, RGN_COPY);
    auto cover = [&](const POINT* pts) {
        HRGN other = CreatePolygonRgn(pts, 4, WINDING), both = CreateRectRgn(0, 0, 0, 0);
        int changed = 0;
        if (CombineRgn(both, other, w, RGN_AND) != NULLREGION) {
            HRGN next = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(next, uncovered, both, RGN_DIFF);
            changed = !EqualRgn(next, uncovered);
            DeleteObject(uncovered);
            uncovered = next;
        }
        DeleteObject(other);
        DeleteObject(both);
        return changed;
    };
    EXPECT_EQ(cover(left), 1);
    EXPECT_EQ(cover(left), 0);
    RECT box;
    EXPECT_EQ(GetRgnBox(uncovered, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(cover(right), 1);
    EXPECT_EQ(GetRgnBox(uncovered, &box), NULLREGION);
    DeleteObject(w);
    DeleteObject(uncovered);
}

}  // namespace
