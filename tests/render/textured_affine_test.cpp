#include "render/textured_affine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/array.h"
#include "core/fixed.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"
#include "render/point_conversions.h"
#include "tests/raster/memory_bitmap.h"

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

// Colour tables whose entries tell texel, row parity and (where the routines
// use two) the pixel's column parity apart in every format.
struct Tables {
    uint8_t cell8[4][256], cell4[4][256];
    uint32_t planar[2][256], v24[256], v32[256];
    uint16_t v16[256];
    ShadeLevel level{};
    Tables() {
        for (int t = 0; t < 256; ++t) {
            for (int c = 0; c < 4; ++c) {
                cell8[c][t] = uint8_t(t + 16 * c);
                cell4[c][t] = uint8_t(((t + 3 * (c / 2) + 7 * (c % 2)) & 0xF) * 0x11);
            }
            for (int p = 0; p < 2; ++p) {
                uint32_t bits = p ? (t ^ 0xF) : t, v = 0;
                for (int k = 0; k < 4; ++k)
                    if ((bits >> k) & 1) v |= 0xFFu << (24 - 8 * k);
                planar[p][t] = v;
            }
            v16[t] = uint16_t(0x1000 + t);
            v24[t] = 0x332200u + t;
            v32[t] = 0xAB000000u + t;
        }
        for (int c = 0; c < 4; ++c) level.cell[SLOT_8][c] = cell8[c], level.cell[SLOT_4][c] = cell4[c];
        level.planarA = planar[0];
        level.planarB = planar[1];
        level.value16 = v16;
        level.value24 = v24;
        level.value32 = v32;
    }
    // What bitmap pixel (x, y) shows for texel t.
    static uint32_t Expected(PixelFormat f, int x, int y, uint8_t t) {
        const int p = y & 1, odd = x & 1;
        switch (f) {
        case PixelFormat::Packed4: return (t + 3 * p + 7 * odd) & 0xF;
        case PixelFormat::Planar4: return (p ? (t ^ 0xF) : t) & 0xF;
        case PixelFormat::Bits8: return uint8_t(t + 16 * (2 * p + odd));
        case PixelFormat::Bits16: return 0x1000u + t;
        case PixelFormat::Bits24: return 0x332200u + t;
        case PixelFormat::Bits32: return 0xAB000000u + t;
        }
        return 0;
    }
};

// A w x h texture, texel (x, y) = x + w y.
struct Texels {
    O_Pixmap* pixmap = new O_Pixmap;
    Texels(int w, int h) {
        EXPECT_EQ(pixmap->Init({0, 0, int16_t(w), int16_t(h)}, 8), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixmap->RowTable()[y][x] = uint8_t(x + w * y);
    }
    ~Texels() { pixmap->Delete(); }
};

// A render target whose rows are a memory bitmap, clipped to its bounds.
struct Target {
    MemoryBitmap bitmap;
    O_Offscreen* port = new O_Offscreen;
    Target(PixelFormat f, int w, int h, int planes = 0, int bits = 0) : bitmap(f, w, h) {
        PixelFormatBlock& b = port->format;
        b.rowArray = bitmap.rows.data();
        b.width = int16_t(w);
        b.height = int16_t(h);
        b.widthBytes = int16_t(bitmap.widthBytes);
        b.bits = bitmap.Bytes();
        b.planes = int16_t(planes ? planes : bitmap.planes);
        b.bitsPerPixel = int16_t(bits ? bits : MemoryBitmap::BitsPerPixel(f));
        b.directAccess = 1;
        port->SetClipRect({0, 0, int16_t(w), int16_t(h)});
        bitmap.Fill(0x5A);
    }
    ~Target() { port->Delete(); }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> out;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x) out.push_back(bitmap.Get(x, y));
        return out;
    }
};

template <class T>
O_Array* List(std::initializer_list<T> items) {
    O_Array* a = new O_Array;
    a->Init(0, sizeof(T), 4);
    for (const T& t : items) a->Append(&t);
    return a;
}

struct Polygon {
    O_Array* points;
    O_Array* coords;
    Polygon(std::initializer_list<Point> p, std::initializer_list<Vec2> c) : points(List(p)), coords(List(c)) {}
    ~Polygon() {
        points->Destroy();
        coords->Destroy();
    }
};

TextureMapping MappingOf(const Texels& tex, const Tables& tab) {
    TextureMapping m{};
    m.colourTable = &tab.level;
    m.texture = tex.pixmap;
    return m;
}

bool PackedOrPlanar(PixelFormat f) { return f == PixelFormat::Packed4 || f == PixelFormat::Planar4; }

}  // namespace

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
