#include "render/textured_affine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/array.h"
#include "core/fixed.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"
#include "render/point_conversions.h"
#include "tests/raster/memory_bitmap.h"
#include "tests/render/texture_fixture.h"

using namespace texture_fixture;

// An 8 x 8 square at (2, 1) over a 4 x 4 texture, two pixels a texel: each
// row is sampled half a row below its top, each texel at u + 0.5, and the
// packed and planar routines step once before their first pixel.
TEST(TexturedAffine, AxisAlignedSquareShowsHandComputedTexels) {
    Tables tab;
    Texels tex(4, 4);
    const int direct[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    const int stepped[8] = {1, 1, 2, 2, 3, 3, 0, 0};
    const int rows[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    for (PixelFormat f : ALL_FORMATS) {
        Target target(f, 16, 12);
        const std::vector<uint32_t> before = target.Pixels();
        Polygon square({{2, 1}, {10, 1}, {10, 9}, {2, 9}}, {{0, 0}, {F(4), 0}, {F(4), F(4)}, {0, F(4)}});
        ASSERT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), target.port, square.coords, square.points), 1);
        ASSERT_TRUE(target.bitmap.GuardIntact());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                uint32_t want = before[size_t(y * 16 + x)];
                if (x >= 2 && x < 10 && y >= 1 && y < 9) {
                    int column = (PackedOrPlanar(f) ? stepped : direct)[x - 2];
                    want = Tables::Expected(f, x, y, uint8_t(column + 4 * rows[y - 1]));
                }
                ASSERT_EQ(target.bitmap.Get(x, y), want) << FormatName(f) << " x " << x << " y " << y;
            }
    }
}

// The same skewed quadrilateral drawn whole and with the clip's left side
// cutting its rows: inside the clip the pixels agree (each cut row starts at
// the texel of its first visible pixel), outside nothing changes.
TEST(TexturedAffine, LeftClippedRowsStartAtTheFirstVisiblePixelsTexel) {
    Tables tab;
    Texels tex(4, 4);
    for (PixelFormat f : ALL_FORMATS) {
        Polygon quad({{1, 0}, {20, 2}, {17, 11}, {3, 9}}, {{F(0.3), F(0.2)}, {F(7.5), F(1.1)}, {F(6.2), F(5.7)}, {F(-1.4), F(4.9)}});
        Target whole(f, 24, 12), cut(f, 24, 12);
        ASSERT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), whole.port, quad.coords, quad.points), 1);
        cut.port->SetClipRect({7, 0, 24, 12});
        ASSERT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), cut.port, quad.coords, quad.points), 1);
        const Target blank(f, 24, 12);
        int changed = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 24; ++x) {
                uint32_t want = x < 7 ? blank.bitmap.Get(x, y) : whole.bitmap.Get(x, y);
                changed += x >= 7 && want != blank.bitmap.Get(x, y);
                ASSERT_EQ(cut.bitmap.Get(x, y), want) << FormatName(f) << " x " << x << " y " << y;
            }
        EXPECT_GT(changed, 40) << FormatName(f);
    }
}

// Flip u and flip v show what the flipped coordinates (width - 1 - u,
// height - 1 - v) show without them, with a texture of no power-of-two size
// and in the mirrored routines too.
TEST(TexturedAffine, FlipsMatchFlippedCoordinates) {
    Tables tab;
    Texels tex(5, 3);
    const Vec2 uv[4] = {{F(0.3), F(0.2)}, {F(9.5), F(1.1)}, {F(6.2), F(5.7)}, {F(-1.4), F(2.9)}};
    auto flipped = [](Vec2 c) { return Vec2{F(4) - c.x, F(2) - c.y}; };
    for (PixelFormat f : ALL_FORMATS)
        for (int16_t mirror : {0, 1}) {
            Polygon plain({{1, 0}, {20, 2}, {17, 11}, {3, 9}}, {uv[0], uv[1], uv[2], uv[3]});
            Polygon turned({{1, 0}, {20, 2}, {17, 11}, {3, 9}},
                           {flipped(uv[0]), flipped(uv[1]), flipped(uv[2]), flipped(uv[3])});
            TextureMapping m = MappingOf(tex, tab);
            m.mirrorU = m.mirrorV = mirror;
            Target unflipped(f, 24, 12), byFlags(f, 24, 12), byCoords(f, 24, 12);
            DrawTexturedPolygonAffine(m, unflipped.port, plain.coords, plain.points);
            DrawTexturedPolygonAffine(m, byCoords.port, turned.coords, turned.points);
            m.flipU = m.flipV = 1;
            DrawTexturedPolygonAffine(m, byFlags.port, plain.coords, plain.points);
            EXPECT_EQ(byFlags.Pixels(), byCoords.Pixels()) << FormatName(f) << " mirror " << mirror;
            EXPECT_NE(byFlags.Pixels(), unflipped.Pixels()) << FormatName(f);
        }
}

TEST(TexturedAffine, RefusedPolygonsDrawNothing) {
    Tables tab;
    Texels tex(4, 4);
    const Vec2 uv[4] = {{0, 0}, {F(4), 0}, {F(4), F(4)}, {0, F(4)}};
    struct Case {
        const char* what;
        std::initializer_list<Point> points;
    } cases[] = {
        {"wholly left of the clip", {{0, 1}, {4, 1}, {4, 8}, {0, 8}}},
        {"wholly right of the clip", {{12, 1}, {16, 1}, {16, 8}, {12, 8}}},
        {"all on one row", {{5, 3}, {9, 3}, {11, 3}, {6, 3}}},
        {"two points", {{5, 3}, {9, 8}}},
    };
    for (PixelFormat f : {PixelFormat::Bits8, PixelFormat::Planar4})
        for (const Case& c : cases) {
            Target target(f, 16, 12);
            target.port->SetClipRect({4, 0, 12, 12});
            const std::vector<uint32_t> before = target.Pixels();
            Polygon p(c.points, {uv[0], uv[1], uv[2], uv[3]});
            EXPECT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), target.port, p.coords, p.points), 0) << c.what;
            EXPECT_EQ(target.Pixels(), before) << c.what;
        }
    // Targets of 1 and 2 bits per pixel have no textured spans.
    for (int bits : {1, 2}) {
        Target target(PixelFormat::Bits8, 16, 12, 1, bits);
        const std::vector<uint32_t> before = target.Pixels();
        Polygon square({{2, 1}, {10, 1}, {10, 9}, {2, 9}}, {uv[0], uv[1], uv[2], uv[3]});
        EXPECT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), target.port, square.coords, square.points), 0);
        EXPECT_EQ(target.Pixels(), before) << bits;
    }
}

// Both windings fill the same pixels: the side 0 views hand their outlines
// over reversed, other callers need not.
TEST(TexturedAffine, EitherWindingFills) {
    Tables tab;
    Texels tex(4, 4);
    Polygon clockwise({{2, 1}, {10, 1}, {10, 9}, {2, 9}}, {{0, 0}, {F(4), 0}, {F(4), F(4)}, {0, F(4)}});
    Polygon counter({{2, 9}, {10, 9}, {10, 1}, {2, 1}}, {{0, F(4)}, {F(4), F(4)}, {F(4), 0}, {0, 0}});
    Target a(PixelFormat::Bits32, 16, 12), b(PixelFormat::Bits32, 16, 12);
    EXPECT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), a.port, clockwise.coords, clockwise.points), 1);
    EXPECT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), b.port, counter.coords, counter.points), 1);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    EXPECT_NE(a.bitmap.Get(5, 5), a.bitmap.Get(15, 11));
}

TEST(PointConversions, CopiesReversedAndFlipsV) {
    O_Array* points = List<Point>({{1, 2}, {3, 4}, {-5, 6}});
    O_Array* copy = CopyPointsToScratch(points, 1);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Count(), 3);
    EXPECT_EQ(copy->At<Point>(0)->x, -5);
    EXPECT_EQ(copy->At<Point>(2)->y, 2);
    EXPECT_EQ(CopyPointsToScratch(copy, 1)->At<Point>(0)->x, 1);  // its own list, reversed in place
    O_Array* uv = List<Vec2>({{F(1), F(0)}, {F(2.5), F(3.25)}});
    O_Array* raster = FixedPointsToRaster(uv, 8, 0);
    ASSERT_EQ(raster->Count(), 2);
    EXPECT_EQ(*raster->At<Vec2>(0), (Vec2{F(1), F(7)}));
    EXPECT_EQ(*raster->At<Vec2>(1), (Vec2{F(2.5), F(3.75)}));
    EXPECT_EQ(*FixedPointsToRaster(uv, 8, 1)->At<Vec2>(0), (Vec2{F(2.5), F(3.75)}));
    points->Destroy();
    uv->Destroy();
    FreePointConversionLists();
}

// Rows above the clip's top are stepped over, not drawn: whatever way the
// filler steps them, every visible row must show what the whole polygon
// shows there. The second shape's right side turns back upwards, so its
// next edge starts on rows already passed.
TEST(TexturedAffine, RowsAboveTheClipTopAreSteppedAsIfDrawn) {
    Tables tab;
    Texels tex(4, 4);
    const Rect clips[] = {{0, 5, 24, 12}, {7, 3, 24, 12}, {0, 1, 24, 12}, {0, 8, 24, 12}};
    for (PixelFormat f : ALL_FORMATS)
        for (int shape = 0; shape < 2; ++shape)
            for (const Rect& clip : clips) {
                Polygon quad({{1, 0}, {20, 2}, {17, 11}, {3, 9}},
                             {{F(0.3), F(0.2)}, {F(7.5), F(1.1)}, {F(6.2), F(5.7)}, {F(-1.4), F(4.9)}});
                Polygon turning({{2, 0}, {12, 4}, {22, 1}, {20, 11}, {4, 10}},
                                {{F(0.1), F(0.4)}, {F(3.3), F(1.9)}, {F(6.8), F(0.2)}, {F(5.1), F(6.6)}, {F(-0.7), F(5.2)}});
                const Polygon& p = shape ? turning : quad;
                Target whole(f, 24, 12), cut(f, 24, 12);
                ASSERT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), whole.port, p.coords, p.points), 1);
                cut.port->SetClipRect(clip);
                ASSERT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), cut.port, p.coords, p.points), 1);
                const Target blank(f, 24, 12);
                int shown = 0;
                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < 24; ++x) {
                        const bool inside = x >= clip.left && y >= clip.top;
                        uint32_t want = inside ? whole.bitmap.Get(x, y) : blank.bitmap.Get(x, y);
                        shown += inside && want != blank.bitmap.Get(x, y);
                        ASSERT_EQ(cut.bitmap.Get(x, y), want)
                            << FormatName(f) << " shape " << shape << " clip top " << clip.top << " x " << x << " y " << y;
                    }
                EXPECT_GT(shown, 10) << FormatName(f) << " shape " << shape << " clip top " << clip.top;
            }
}

// Outlines of zoomed 2-D views reach 16-bit offsets of +-32767: an edge
// across 60,000 columns steps without wrapping (the step is held in 64 bits),
// and rows far above the clip are passed in one step. The visible part is
// then what a small polygon of the same shape shows.
TEST(TexturedAffine, HugeOutlinesDrawTheirVisiblePart) {
    Tables tab;
    Texels tex(4, 4);
    // A right triangle whose hypotenuse runs from (-30000, -30000) to
    // (30000, 30000): row y, sampled half a row down with half a pixel added,
    // is filled from the left clip up to x = y.
    Polygon huge({{-30000, -30000}, {30000, 30000}, {-30000, 30000}},
                 {{0, 0}, {F(240000), F(240000)}, {0, F(240000)}});
    for (PixelFormat f : {PixelFormat::Bits8, PixelFormat::Bits32}) {
        Target target(f, 16, 12);
        const Target blank(f, 16, 12);
        ASSERT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), target.port, huge.coords, huge.points), 1);
        ASSERT_TRUE(target.bitmap.GuardIntact());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(target.bitmap.Get(x, y) != blank.bitmap.Get(x, y), x <= y) << FormatName(f) << " x " << x << " y " << y;
    }
}

// Texture levels without texels are refused; a polygon wholly above or below
// the clip is stepped through and answers 1; outlines that cross themselves,
// repeat points or turn back end their walk.
TEST(TexturedAffine, EmptyTexturesAndDegenerateOutlines) {
    Tables tab;
    Texels tex(4, 4);
    O_Pixmap* empty = new O_Pixmap;
    Polygon square({{2, 1}, {10, 1}, {10, 9}, {2, 9}}, {{0, 0}, {F(4), 0}, {F(4), F(4)}, {0, F(4)}});
    Target target(PixelFormat::Bits8, 16, 12);
    const std::vector<uint32_t> before = target.Pixels();
    TextureMapping m = MappingOf(tex, tab);
    m.texture = empty;
    EXPECT_EQ(DrawTexturedPolygonAffine(m, target.port, square.coords, square.points), 0);
    EXPECT_EQ(target.Pixels(), before);
    empty->Delete();
    struct Case {
        const char* what;
        std::initializer_list<Point> points;
        int16_t result;
    } cases[] = {
        {"above the clip", {{2, -20}, {10, -20}, {10, -9}, {2, -9}}, 1},
        {"below the clip", {{2, 20}, {10, 20}, {10, 29}, {2, 29}}, 1},
        {"bow tie", {{2, 1}, {10, 9}, {10, 1}, {2, 9}}, 1},
        {"repeated points", {{2, 1}, {2, 1}, {10, 1}, {10, 9}, {10, 9}, {2, 9}}, 1},
        {"spike back up", {{2, 1}, {10, 1}, {6, 9}, {6, 0}, {5, 9}}, 1},
    };
    for (const Case& c : cases) {
        Target t(PixelFormat::Bits32, 16, 12);
        std::vector<Vec2> uv(c.points.size(), Vec2{F(1), F(1)});
        O_Array* points = List<Point>(c.points);
        O_Array* coords = List<Vec2>({});
        for (const Vec2& q : uv) coords->Append(&q);
        EXPECT_EQ(DrawTexturedPolygonAffine(MappingOf(tex, tab), t.port, coords, points), c.result) << c.what;
        EXPECT_TRUE(t.bitmap.GuardIntact()) << c.what;
        points->Destroy();
        coords->Destroy();
    }
}

// Whatever the outline and coordinates, the filler writes only inside the
// clip rectangle and the bitmap, and every walk ends.
TEST(TexturedAffine, ArbitraryOutlinesStayInsideTheClip) {
    Tables tab;
    Texels tex(5, 3);
    uint32_t seed = 987;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
    };
    const Rect clip{3, 2, 21, 10};
    for (PixelFormat f : ALL_FORMATS)
        for (int round = 0; round < 150; ++round) {
            Target target(f, 24, 12);
            const Target blank(f, 24, 12);
            target.port->SetClipRect(clip);
            const int n = next(3, 9), spread = round % 3 == 0 ? 32767 : round % 3 == 1 ? 30 : 2;
            O_Array* points = List<Point>({});
            O_Array* coords = List<Vec2>({});
            for (int i = 0; i < n; ++i) {
                const Point p{int16_t(std::clamp(12 + next(-spread, spread), -32768, 32767)),
                              int16_t(std::clamp(6 + next(-spread, spread), -32768, 32767))};
                const Vec2 uv{Fixed(next(-0x7FFFFF, 0x7FFFFF)) * 256, Fixed(next(-0x7FFFFF, 0x7FFFFF)) * 256};
                points->Append(&p);
                coords->Append(&uv);
            }
            TextureMapping m = MappingOf(tex, tab);
            m.flipU = int16_t(round & 1);
            m.mirrorV = int16_t((round >> 1) & 1);
            DrawTexturedPolygonAffine(m, target.port, coords, points);
            points->Destroy();
            coords->Destroy();
            ASSERT_TRUE(target.bitmap.GuardIntact()) << FormatName(f) << " round " << round;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 24; ++x)
                    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
                        ASSERT_EQ(target.bitmap.Get(x, y), blank.bitmap.Get(x, y))
                            << FormatName(f) << " round " << round << " x " << x << " y " << y;
        }
}
