// The perspective texture filler: texels on screen against texels computed
// from the perspective mapping, in every pixel format; the span set-up and
// flips; the cut rule and the strip cutter; and the refusals and degenerate
// pieces that must draw nothing or one piece.
#include "render/textured_polygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/array.h"
#include "core/fixed.h"
#include "raster/poly_set.h"
#include "render/render_context.h"
#include "render/scratch_pools.h"
#include "tests/render/texture_fixture.h"

using namespace texture_fixture;

namespace {

struct Scratch {
    Scratch() { EXPECT_EQ(CreateTextureScratch(), 0); }
    ~Scratch() { FreeTextureScratch(); }
};

// The window over the whole target (a quarter pixel inside it).
struct Window {
    O_PolySet* set;
    explicit Window(Rect r) : set(O_PolySet::InitRect(r)) { EXPECT_NE(set, nullptr); }
    ~Window() { O_PolySet::Delete(set); }
};

// A face as the face drawing hands it over: screen points, coordinates and
// projected vertex records carrying the depth values.
struct Face {
    O_Array* points = List<Point>({});
    O_Array* coords = List<Vec2>({});
    O_Array* depths = nullptr;
    Face(std::initializer_list<Point> p, std::initializer_list<Vec2> c, std::initializer_list<Fixed> z) {
        depths = new O_Array;
        depths->Init(0, sizeof(ProjectedVertex), 4);
        for (const Point& q : p) points->Append(&q);
        for (const Vec2& q : c) coords->Append(&q);
        for (Fixed d : z) {
            ProjectedVertex r{};
            r.reciprocal = d;
            depths->Append(&r);
        }
    }
    ~Face() {
        points->Destroy();
        coords->Destroy();
        depths->Destroy();
    }
};

// A wall seen at an angle: its left side (x = 2) is 28 rows high and its
// right side (x = 60) 12, centred on y = 16, so the depth value, which goes
// with the height on the screen, falls linearly from 3.5 to 1.5 across it.
// u runs 0 to 16 across the wall, v 0 to 16 down it.
constexpr double WALL_LEFT = 2, WALL_RIGHT = 60, WALL_NEAR = 3.5, WALL_FAR = 1.5;
double WallTop(double x) { return 2 + 8 * (x - WALL_LEFT) / (WALL_RIGHT - WALL_LEFT); }
double WallBottom(double x) { return 30 - 8 * (x - WALL_LEFT) / (WALL_RIGHT - WALL_LEFT); }
double WallDepth(double x) { return WALL_NEAR + (WALL_FAR - WALL_NEAR) * (x - WALL_LEFT) / (WALL_RIGHT - WALL_LEFT); }
// u z is linear on the screen: 0 on the left, 16 x the far depth on the right.
double WallU(double x) {
    const double t = (x - WALL_LEFT) / (WALL_RIGHT - WALL_LEFT);
    return 16 * WALL_FAR * t / WallDepth(x);
}
double WallV(double x, double y) { return 16 * (y - WallTop(x)) / (WallBottom(x) - WallTop(x)); }

Face AngledWall() {
    return Face({{2, 2}, {60, 10}, {60, 22}, {2, 30}}, {{0, 0}, {F(16), 0}, {F(16), F(16)}, {0, F(16)}},
                {F(WALL_NEAR), F(WALL_FAR), F(WALL_FAR), F(WALL_NEAR)});
}

// Texel index of a coordinate with texel centres on whole numbers.
int TexelOf(double c, int n) { return ((int(std::floor(c + 0.5)) % n) + n) % n; }

int WrappedDistance(int a, int b, int n) {
    const int d = std::abs(a - b) % n;
    return std::min(d, n - d);
}

struct WallScore {
    int inside = 0, exact = 0, far = 0, missing = 0, outside = 0;
};

// Compares every pixel well inside the wall with the texel the perspective
// mapping puts at its centre (the packed and planar routines step once before
// their first pixel, so they show the next pixel's texel); pixels well
// outside must be untouched.
// Drawn pixels are told from the background by value in 16 to 32 bits; the
// other formats use the coverage of a 32-bit drawing.
WallScore ScoreWall(const Target& t, const Target& blank, PixelFormat f, const std::vector<bool>& covered) {
    WallScore s;
    const int keep = Tables::KeptBits(f);
    for (int y = 0; y < t.bitmap.height; ++y)
        for (int x = 0; x < t.bitmap.width; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const bool direct = f == PixelFormat::Bits16 || f == PixelFormat::Bits24 || f == PixelFormat::Bits32;
            const bool drawn = direct ? t.bitmap.Get(x, y) != blank.bitmap.Get(x, y)
                                      : covered[size_t(y * t.bitmap.width + x)];
            const bool wellInside = cx > WALL_LEFT + 1 && cx < WALL_RIGHT - 1 && cy > WallTop(cx) + 1 &&
                                    cy < WallBottom(cx) - 1;
            const bool wellOutside = cx < WALL_LEFT - 1 || cx > WALL_RIGHT + 1 || cy < WallTop(cx) - 1 ||
                                     cy > WallBottom(cx) + 1;
            if (wellOutside && drawn) ++s.outside;
            if (!wellInside) continue;
            ++s.inside;
            if (!drawn) {
                ++s.missing;
                continue;
            }
            const double sx = Tables::PackedOrPlanarFormat(f) ? cx + 1 : cx;
            const int u = TexelOf(WallU(sx), 16), v = TexelOf(WallV(sx, cy), 16);
            const int got = Tables::Decode(f, x, y, t.bitmap.Get(x, y));
            const int gotU = got & 0xF, gotV = got >> 4;
            const bool uExact = gotU == u, vExact = keep == 0xF || gotV == v;
            if (uExact && vExact) ++s.exact;
            if (WrappedDistance(gotU, u, 16) > 1 || (keep != 0xF && WrappedDistance(gotV, v, 16) > 1)) ++s.far;
        }
    return s;
}

// Every pixel for which inside(x, y) holds shows the texel of u = (x - 2) / 2,
// v = (y - 2 + dy) / 2 (8 x 8 texels) at its centre, every other pixel the
// background; the packed and planar routines step once before their first
// pixel.
void ExpectHalfScaleTexels(Target& t, const Target& blank, PixelFormat f, double dy,
                           const std::function<bool(int, int)>& inside) {
    ASSERT_TRUE(t.bitmap.GuardIntact());
    for (int y = 0; y < t.bitmap.height; ++y)
        for (int x = 0; x < t.bitmap.width; ++x) {
            uint32_t want = blank.bitmap.Get(x, y);
            if (inside(x, y)) {
                const double sx = PackedOrPlanar(f) ? x + 1.5 : x + 0.5;
                want = Tables::Expected(f, x, y, uint8_t(TexelOf((sx - 2) / 2, 8) + 8 * TexelOf((y + 0.5 - 2 + dy) / 2, 8)));
            }
            ASSERT_EQ(t.bitmap.Get(x, y), want) << FormatName(f) << " x " << x << " y " << y;
        }
}

}  // namespace

// Seen straight on every vertex has one depth: one affine pass whose texels
// are exactly those at the pixel centres, two pixels a texel.
TEST(TexturedPerspective, StraightOnWallShowsTheTexelAtEveryPixelCentre) {
    Scratch scratch;
    Tables tab;
    Texels tex(8, 8);
    for (PixelFormat f : ALL_FORMATS) {
        Target target(f, 24, 16);
        const Target blank(f, 24, 16);
        Window window({0, 0, 24, 16});
        Face wall({{2, 1}, {18, 1}, {18, 13}, {2, 13}}, {{0, 0}, {F(8), 0}, {F(8), F(6)}, {0, F(6)}},
                  {F(2), F(2), F(2), F(2)});
        ASSERT_EQ(DrawTexturedPolygon(target.port, wall.coords, wall.points, wall.depths, window.set,
                                      MappingOf(tex, tab)),
                  0);
        ExpectHalfScaleTexels(target, blank, f, 1, [](int x, int y) { return x >= 2 && x < 18 && y >= 1 && y < 13; });
    }
}

// Pixels of a drawing that differ from the background.
std::vector<bool> Coverage(const Target& t, const Target& blank) {
    std::vector<bool> c;
    for (int y = 0; y < t.bitmap.height; ++y)
        for (int x = 0; x < t.bitmap.width; ++x) c.push_back(t.bitmap.Get(x, y) != blank.bitmap.Get(x, y));
    return c;
}

// At an angle the wall is cut into pieces along lines of constant depth, each
// drawn affinely: every pixel shows the texel of the perspective mapping or a
// neighbour of it where a texel boundary falls near the pixel's centre, most
// show it exactly, and the outline is kept. One affine pass over the same
// wall misses by several texels in the middle.
TEST(TexturedPerspective, AngledWallFollowsThePerspectiveMapping) {
    Scratch scratch;
    Tables tab;
    Texels tex(16, 16);
    std::vector<bool> covered;
    for (PixelFormat f : {PixelFormat::Bits32, PixelFormat::Bits24, PixelFormat::Bits16, PixelFormat::Bits8,
                          PixelFormat::Packed4, PixelFormat::Planar4}) {
        Target target(f, 64, 32);
        const Target blank(f, 64, 32);
        Window window({0, 0, 64, 32});
        Face wall = AngledWall();
        ASSERT_EQ(DrawTexturedPolygon(target.port, wall.coords, wall.points, wall.depths, window.set,
                                      MappingOf(tex, tab)),
                  0);
        ASSERT_TRUE(target.bitmap.GuardIntact());
        if (f == PixelFormat::Bits32) covered = Coverage(target, blank);
        const WallScore s = ScoreWall(target, blank, f, covered);
        EXPECT_GT(s.inside, 900) << FormatName(f);
        EXPECT_EQ(s.missing, 0) << FormatName(f);
        EXPECT_EQ(s.outside, 0) << FormatName(f);
        EXPECT_EQ(s.far, 0) << FormatName(f);
        EXPECT_GE(s.exact * 4, s.inside * 3) << FormatName(f) << " exact " << s.exact << " of " << s.inside;
    }
    // The same wall with every depth equal is drawn affinely and misses.
    Target affine(PixelFormat::Bits32, 64, 32);
    const Target blank(PixelFormat::Bits32, 64, 32);
    Window window({0, 0, 64, 32});
    Face flat({{2, 2}, {60, 10}, {60, 22}, {2, 30}}, {{0, 0}, {F(16), 0}, {F(16), F(16)}, {0, F(16)}},
              {F(2), F(2), F(2), F(2)});
    DrawTexturedPolygon(affine.port, flat.coords, flat.points, flat.depths, window.set, MappingOf(tex, tab));
    EXPECT_GT(ScoreWall(affine, blank, PixelFormat::Bits32, Coverage(affine, blank)).far, 100);
}

namespace {

// A plane seen in perspective, as screen-linear functions: the depth value z
// and u z, v z are linear in the window coordinates.
struct PlanarMapping {
    double az, bz, cz, au, bu, cu, av, bv, cv;
    double Z(double x, double y) const { return az * x + bz * y + cz; }
    double U(double x, double y) const { return (au * x + bu * y + cu) / Z(x, y); }
    double V(double x, double y) const { return (av * x + bv * y + cv) / Z(x, y); }
};

// Draws a quadrilateral of the mapping over a 16 x 16 texture in 32 bits and
// counts the pixels whose texel is exact, and those more than one texel off.
struct PlanarResult {
    int drawn = 0, exact = 0, far = 0;
};
PlanarResult DrawPlanar(const PlanarMapping& m, std::initializer_list<Point> quad) {
    Tables tab;
    Texels tex(16, 16);
    Target target(PixelFormat::Bits32, 64, 40);
    const Target blank(PixelFormat::Bits32, 64, 40);
    Window window({0, 0, 64, 40});
    O_Array* points = List<Point>(quad);
    O_Array* coords = List<Vec2>({});
    O_Array* depths = new O_Array;
    depths->Init(0, sizeof(ProjectedVertex), 4);
    for (const Point& p : quad) {
        const Vec2 c{F(m.U(p.x, p.y)), F(m.V(p.x, p.y))};
        coords->Append(&c);
        ProjectedVertex r{};
        r.reciprocal = F(m.Z(p.x, p.y));
        depths->Append(&r);
    }
    DrawTexturedPolygon(target.port, coords, points, depths, window.set, MappingOf(tex, tab));
    EXPECT_TRUE(target.bitmap.GuardIntact());
    PlanarResult r;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            if (target.bitmap.Get(x, y) == blank.bitmap.Get(x, y)) continue;
            ++r.drawn;
            const int got = Tables::Decode(PixelFormat::Bits32, x, y, target.bitmap.Get(x, y));
            const int u = TexelOf(m.U(x + 0.5, y + 0.5), 16), v = TexelOf(m.V(x + 0.5, y + 0.5), 16);
            if ((got & 15) == u && (got >> 4) == v) ++r.exact;
            if (WrappedDistance(got & 15, u, 16) > 1 || WrappedDistance(got >> 4, v, 16) > 1) ++r.far;
        }
    points->Destroy();
    coords->Destroy();
    depths->Destroy();
    return r;
}

}  // namespace

// Planes whose lines of constant depth run mostly horizontally (floors, cut
// by depth and then by x where the lines are tilted), diagonally (cut by
// depth twice) or mostly vertically (a wall turned the other way) follow the
// perspective mapping too.
TEST(TexturedPerspective, TiltedFloorsAndWallsFollowThePerspectiveMapping) {
    Scratch scratch;
    struct Case {
        const char* what;
        PlanarMapping m;
        std::initializer_list<Point> quad;
    } cases[] = {
        {"level floor", {0, 0.08, 0.3, 0.25, 0, 0, 0, 0.3, 0}, {{10, 4}, {54, 4}, {62, 36}, {2, 36}}},
        {"tilted floor", {0.02, 0.05, 1, 0.3, 0.1, 0, 0.05, 0.4, 0}, {{4, 4}, {60, 8}, {56, 34}, {6, 30}}},
        {"steeply tilted floor", {0.05, 0.1, 0.2, 0.3, 0.1, 0, 0.05, 0.4, 0}, {{4, 4}, {60, 8}, {56, 34}, {6, 30}}},
        {"diagonal lines of constant depth", {0.03, 0.03, 0.2, 0.3, 0.1, 0, 0.05, 0.4, 0}, {{4, 4}, {60, 8}, {56, 34}, {6, 30}}},
        {"wall turned away to the left", {-0.035, 0.01, 3.3, 0.2, 0, 0, 0, 0.25, 0}, {{3, 8}, {58, 2}, {60, 38}, {5, 30}}},
    };
    for (const Case& c : cases) {
        const PlanarResult r = DrawPlanar(c.m, c.quad);
        EXPECT_GT(r.drawn, 1000) << c.what;
        EXPECT_EQ(r.far, 0) << c.what;
        EXPECT_GE(r.exact * 4, r.drawn * 3) << c.what << " exact " << r.exact << " of " << r.drawn;
    }
}

// Span routine from mirror v (1), mirror u (2), transparency (4) and a power-
// of-two size (8); pixel type and column from the target; flips rewrite the
// coordinates about the texture's last texel.
TEST(TexturedPerspective, SetupTextureSpansPicksTheRoutineAndFlips) {
    Tables tab;
    Texels pow2(64, 32), other(64, 48);
    struct Case {
        Texels* tex;
        int16_t transparent, mirrorU, mirrorV;
        int row;
    } cases[] = {{&pow2, 0, 0, 0, 8}, {&other, 0, 0, 0, 0}, {&pow2, 1, 0, 1, 13}, {&other, 1, 1, 0, 6}, {&other, 0, 1, 1, 3}};
    for (PixelFormat f : ALL_FORMATS)
        for (const Case& c : cases) {
            Target target(f, 8, 8);
            TextureMapping m = MappingOf(*c.tex, tab);
            m.transparent = c.transparent;
            m.mirrorU = c.mirrorU;
            m.mirrorV = c.mirrorV;
            Vec2 uv[1] = {{F(1.25), F(3)}};
            SpanContext ctx;
            ASSERT_TRUE(SetupTextureSpans(m, target.port, uv, 1, &ctx)) << FormatName(f);
            EXPECT_EQ(ctx.span, TextureSpanTable[size_t(c.row)][size_t(SpanColumn(f))]) << FormatName(f) << c.row;
            EXPECT_EQ(ctx.pixelType, SpanColumn(f) + 2);
            EXPECT_EQ(ctx.uMask, 63);
            EXPECT_EQ(ctx.vMask, c.tex->pixmap->Height() - 1);
            EXPECT_EQ(uv[0], (Vec2{F(1.25), F(3)}));
        }
    Target target(PixelFormat::Bits8, 8, 8);
    TextureMapping m = MappingOf(other, tab);
    m.flipU = m.flipV = 1;
    Vec2 uv[2] = {{0, 0}, {F(1.25), F(50)}};
    SpanContext ctx;
    ASSERT_TRUE(SetupTextureSpans(m, target.port, uv, 2, &ctx));
    EXPECT_EQ(uv[0], (Vec2{F(63), F(47)}));
    EXPECT_EQ(uv[1], (Vec2{F(61.75), F(-3)}));
    // A target of depth 0 is written as 8 bits.
    target.port->format.planes = 0;
    target.port->format.bitsPerPixel = 0;
    ASSERT_TRUE(SetupTextureSpans(MappingOf(other, tab), target.port, uv, 0, &ctx));
    EXPECT_EQ(ctx.pixelType, 3);
    EXPECT_EQ(ctx.column, 1);
}

// Drawing with flip u and flip v shows what the flipped coordinates show,
// and leaves the face's own coordinates as they were, so a face drawn through
// two windows in one frame is flipped once each time.
TEST(TexturedPerspective, FlipsWorkOnACopyOfTheCoordinates) {
    Scratch scratch;
    Tables tab;
    Texels tex(16, 16);
    Face wall = AngledWall();
    Face flipped({{2, 2}, {60, 10}, {60, 22}, {2, 30}}, {{F(15), F(15)}, {F(-1), F(15)}, {F(-1), F(-1)}, {F(15), F(-1)}},
                 {F(WALL_NEAR), F(WALL_FAR), F(WALL_FAR), F(WALL_NEAR)});
    Window window({0, 0, 64, 32});
    TextureMapping m = MappingOf(tex, tab);
    Target byCoords(PixelFormat::Bits16, 64, 32), once(PixelFormat::Bits16, 64, 32), twice(PixelFormat::Bits16, 64, 32);
    DrawTexturedPolygon(byCoords.port, flipped.coords, flipped.points, flipped.depths, window.set, m);
    m.flipU = m.flipV = 1;
    DrawTexturedPolygon(once.port, wall.coords, wall.points, wall.depths, window.set, m);
    DrawTexturedPolygon(twice.port, wall.coords, wall.points, wall.depths, window.set, m);
    DrawTexturedPolygon(twice.port, wall.coords, wall.points, wall.depths, window.set, m);
    EXPECT_EQ(once.Pixels(), byCoords.Pixels());
    EXPECT_EQ(twice.Pixels(), once.Pixels());
    EXPECT_EQ(*wall.coords->At<Vec2>(1), (Vec2{F(16), 0}));
}

// What is refused draws nothing: 0 for everything skipped, 1 only when the
// clip leaves nothing.
TEST(TexturedPerspective, RefusalsDrawNothing) {
    Scratch scratch;
    Tables tab;
    Texels tex(8, 8);
    O_Pixmap* empty = new O_Pixmap;  // a texture level without texels
    Window window({0, 0, 24, 16});
    O_PolySet emptyWindow{};
    emptyWindow.empty = 1;
    struct Case {
        const char* what;
        std::initializer_list<Point> points;
        O_PolySet* window;
        bool noTexels;
        int16_t result;
    } cases[] = {
        {"no window", {{2, 1}, {18, 1}, {18, 13}, {2, 13}}, nullptr, false, 0},
        {"an empty window", {{2, 1}, {18, 1}, {18, 13}, {2, 13}}, &emptyWindow, false, 0},
        {"two points", {{2, 1}, {18, 13}}, window.set, false, 0},
        {"all on one row", {{2, 5}, {18, 5}, {10, 5}}, window.set, false, 0},
        {"outside the window", {{30, 1}, {40, 1}, {40, 13}, {30, 13}}, window.set, false, 1},
        {"a texture without texels", {{2, 1}, {18, 1}, {18, 13}, {2, 13}}, window.set, true, 0},
    };
    for (PixelFormat f : ALL_FORMATS)
        for (const Case& c : cases) {
            Target target(f, 24, 16);
            const std::vector<uint32_t> before = target.Pixels();
            std::vector<Vec2> uv(c.points.size(), Vec2{F(1), F(1)});
            std::vector<Fixed> z(c.points.size(), F(1));
            Face face(c.points, {}, {});
            for (size_t i = 0; i < c.points.size(); ++i) {
                face.coords->Append(&uv[i]);
                ProjectedVertex r{};
                r.reciprocal = z[i] + Fixed(i) * 0x100;
                face.depths->Append(&r);
            }
            TextureMapping m = MappingOf(tex, tab);
            if (c.noTexels) m.texture = empty;
            EXPECT_EQ(DrawTexturedPolygon(target.port, face.coords, face.points, face.depths, c.window, m), c.result)
                << c.what;
            EXPECT_EQ(target.Pixels(), before) << FormatName(f) << " " << c.what;
        }
    // 1 and 2 bits per pixel have no textured spans; without the scratch
    // pools nothing textured draws.
    Face wall({{2, 1}, {18, 1}, {18, 13}, {2, 13}}, {{0, 0}, {F(8), 0}, {F(8), F(6)}, {0, F(6)}}, {F(2), F(2), F(2), F(2)});
    for (int bits : {1, 2}) {
        Target target(PixelFormat::Bits8, 24, 16, 1, bits);
        const std::vector<uint32_t> before = target.Pixels();
        EXPECT_EQ(DrawTexturedPolygon(target.port, wall.coords, wall.points, wall.depths, window.set, MappingOf(tex, tab)), 0);
        EXPECT_EQ(target.Pixels(), before) << bits;
    }
    FreeTextureScratch();
    Target target(PixelFormat::Bits8, 24, 16);
    const std::vector<uint32_t> before = target.Pixels();
    EXPECT_EQ(DrawTexturedPolygon(target.port, wall.coords, wall.points, wall.depths, window.set, MappingOf(tex, tab)), 0);
    EXPECT_EQ(target.Pixels(), before);
    CreateTextureScratch();
    empty->Delete();
}

// A concave face (a U, as extruded free-polygon ends and outlines drawn with
// Ctrl give), whose outline goes back up between its prongs, shows the same
// texels as its three rectangles, and nothing between the prongs.
TEST(TexturedPerspective, ConcaveFacesAreDrawnWhole) {
    Scratch scratch;
    Tables tab;
    Texels tex(8, 8);
    for (PixelFormat f : ALL_FORMATS) {
        Target target(f, 24, 16);
        const Target blank(f, 24, 16);
        Window window({0, 0, 24, 16});
        // u = (x - 2) / 2 and v = (y - 2) / 2 over the U.
        auto uv = [](int x, int y) { return Vec2{F((x - 2) / 2.0), F((y - 2) / 2.0)}; };
        Face u({{2, 2}, {6, 2}, {6, 10}, {12, 10}, {12, 2}, {16, 2}, {16, 14}, {2, 14}},
               {uv(2, 2), uv(6, 2), uv(6, 10), uv(12, 10), uv(12, 2), uv(16, 2), uv(16, 14), uv(2, 14)},
               {F(2), F(2), F(2), F(2), F(2), F(2), F(2), F(2)});
        DrawTexturedPolygon(target.port, u.coords, u.points, u.depths, window.set, MappingOf(tex, tab));
        ExpectHalfScaleTexels(target, blank, f, 0, [](int x, int y) {
            return x >= 2 && x < 16 && y >= 2 && y < 14 && !(x >= 6 && x < 12 && y < 10);
        });
    }
}

// Every run is cut to the target's clip rectangle, whatever the window says.
TEST(TexturedPerspective, RunsStayInsideTheClipRectangle) {
    Scratch scratch;
    Tables tab;
    Texels tex(16, 16);
    for (PixelFormat f : ALL_FORMATS) {
        Target whole(f, 64, 32), cut(f, 64, 32);
        const Target blank(f, 64, 32);
        Window window({0, 0, 64, 32});
        cut.port->SetClipRect({9, 5, 41, 20});
        Face wall = AngledWall();
        DrawTexturedPolygon(whole.port, wall.coords, wall.points, wall.depths, window.set, MappingOf(tex, tab));
        DrawTexturedPolygon(cut.port, wall.coords, wall.points, wall.depths, window.set, MappingOf(tex, tab));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool in = x >= 9 && x < 41 && y >= 5 && y < 20;
                ASSERT_EQ(cut.bitmap.Get(x, y), (in ? whole : blank).bitmap.Get(x, y)) << FormatName(f) << " x " << x << " y " << y;
            }
    }
}

// The cut rule: depths scaled so that zA's top bit is at bit 21, the gradient
// along the steeper axis, g = zA + c - 2 sqrt(zA c) from the table root,
// accepted only below zA; otherwise, and whenever no cut can be made, zB - 1.
TEST(TexturedPerspective, NextCutDepthFollowsTheRule) {
    const TexVertex a{0, 0, F(3.5)}, b{F(19), F(4), F(2.5)};
    // 3.5 is 0x38000, top bit 17: scaled by 16 to 56.0; the gradient of the
    // scaled depths over 19 pixels is 16 / 19.
    const Fixed c = FixedDiv(F(16), F(19));
    const int64_t g = int64_t(F(56)) + c - 2 * int64_t(FixedSqrtByTable(FixedMul(F(56), c)));
    EXPECT_EQ(NextCutDepth(a, b), Fixed(g >> 4));
    // Close to the square of (sqrt 56 - sqrt c), scaled back.
    EXPECT_NEAR(NextCutDepth(a, b) / 65536.0, std::pow(std::sqrt(56.0) - std::sqrt(16.0 / 19), 2) / 16, 0.02);
    EXPECT_EQ(DepthGradient(a, b), FixedDiv(F(1), F(19)));
    struct Case {
        const char* what;
        TexVertex a, b;
    } none[] = {
        {"farther than B", {0, 0, F(1)}, {F(10), 0, F(2)}},
        {"A at depth 0", {0, 0, 0}, {F(10), 0, F(-1)}},
        {"A behind the eye", {0, 0, F(-1)}, {F(10), 0, F(-2)}},
        {"A and B on one point", {F(5), F(5), F(3)}, {F(5), F(5), F(1)}},
        {"a gradient beyond zA", {0, 0, F(3)}, {1, 0, F(1)}},
    };
    for (const Case& k : none) EXPECT_EQ(NextCutDepth(k.a, k.b), k.b.z - 1) << k.what;
    EXPECT_EQ(DepthGradient(none[3].a, none[3].b), 0);
}

// Slivers and sub-pixel pieces have no distance between their nearest and
// farthest depth lines, or one so small that the step would not fit: they
// are drawn in one pass.
TEST(TexturedPerspective, DegeneratePiecesAreDrawnInOnePass) {
    Scratch scratch;
    Tables tab;
    Texels tex(8, 8);
    struct Case {
        const char* what;
        TexVertex v[3];
    } cases[] = {
        {"sub-pixel triangle", {{F(10), F(10), F(1)}, {F(10) + 1, F(10), F(3)}, {F(10), F(10) + 2, F(2)}}},
        {"one-pixel sliver, depth across", {{F(2), F(2), F(3)}, {F(3), F(2), F(1)}, {F(3), F(12), F(1)}}},
        {"depth along a line", {{F(2), F(2), F(3)}, {F(20), F(2), F(1)}, {F(11), F(2) + 1, F(2)}}},
    };
    for (const Case& c : cases) {
        StripCutter cutter;
        cutter.direction = ConstantDepthDirection(c.v, 3, &cutter.slope);
        const Fixed step = ComputeDepthStep(c.v, 3, cutter);
        EXPECT_GE(step, 0) << c.what;
        Target target(PixelFormat::Bits32, 24, 16);
        Window window({0, 0, 24, 16});
        const Vec2 uv[3] = {{0, 0}, {F(4), 0}, {0, F(4)}};
        DrawTexturedPolygonClipped(target.port, uv, c.v, 3, window.set, MappingOf(tex, tab));
        EXPECT_TRUE(target.bitmap.GuardIntact()) << c.what;
    }
    StripCutter cutter;
    cutter.direction = ConstantDepthDirection(cases[0].v, 3, &cutter.slope);
    EXPECT_EQ(ComputeDepthStep(cases[0].v, 3, cutter), 0);
}

// Slices come off nearest first, each one depth step thick at the least and
// touching the next; the remainder after the last cut holds the farthest
// vertex. A polygon whose depth range is below the step is one slice.
TEST(TexturedPerspective, SlicesComeOffNearestFirst) {
    Scratch scratch;
    ASSERT_EQ(GrowScratchPoints(8), 0);
    ASSERT_EQ(GrowScratchSet(8), 0);
    auto load = [](const TexVertex (&v)[4]) {
        TexturedPiece p{NextScratchListB(), NextScratchListA(), 4};
        const Vec2 uv[4] = {{0, 0}, {F(16), 0}, {F(16), F(16)}, {0, F(16)}};
        std::copy(v, v + 4, p.vertices);
        std::copy(uv, uv + 4, p.coords);
        return p;
    };
    const TexVertex wall[4] = {{F(2), F(2), F(3.5)}, {F(60), F(10), F(1.5)}, {F(60), F(22), F(1.5)}, {F(2), F(30), F(3.5)}};
    TexturedPiece polygon = load(wall);
    StripCutter cutter;
    cutter.direction = ConstantDepthDirection(polygon.vertices, 4, &cutter.slope);
    cutter.depthStep = ComputeDepthStep(polygon.vertices, 4, cutter);
    cutter.budget = 100;
    EXPECT_EQ(cutter.direction, 1);
    EXPECT_EQ(cutter.slope, 0);
    EXPECT_EQ(cutter.depthStep, 4 * FixedDiv(F(2), F(58)));
    Fixed previousCut = F(3.5);
    int slices = 0;
    TexturedPiece slice;
    while (CutNextSlice(cutter, &polygon, &slice)) {
        const DepthExtents s = PolygonDepthExtents(slice.vertices, slice.n, cutter);
        const DepthExtents r = PolygonDepthExtents(polygon.vertices, polygon.n, cutter);
        EXPECT_EQ(s.zmax, previousCut) << slices;
        EXPECT_EQ(s.zmin, r.zmax) << slices;
        EXPECT_GE(s.zmax - s.zmin, cutter.depthStep) << slices;
        // The texture coordinates at the cut are those of the perspective mapping.
        for (int32_t i = 0; i < slice.n; ++i)
            EXPECT_NEAR(slice.coords[i].x / 65536.0, WallU(slice.vertices[i].x / 65536.0), 0.002);
        previousCut = s.zmin;
        ++slices;
    }
    EXPECT_GE(slices, 2);
    EXPECT_EQ(PolygonDepthExtents(polygon.vertices, polygon.n, cutter).zmin, F(1.5));
    const TexVertex shallow[4] = {{F(2), F(2), F(3.5)}, {F(60), F(2), F(3.45)}, {F(60), F(20), F(3.45)}, {F(2), F(20), F(3.5)}};
    TexturedPiece one = load(shallow);
    cutter.direction = ConstantDepthDirection(one.vertices, 4, &cutter.slope);
    cutter.depthStep = ComputeDepthStep(one.vertices, 4, cutter);
    Fixed cut;
    EXPECT_FALSE(FindSliceDepth(cutter, one, &cut));
}

// Cuts by x for tilted lines of constant depth: at xmax - g when the width g
// found is 4 pixels or more, at xmax - 4 when it is less, and never where a
// strip of under 4 pixels would be left on either side or the lines are
// level.
TEST(TexturedPerspective, NextStripXKeepsStripsOfFourPixels) {
    struct Case {
        const char* what;
        double width, zmin, distance, slope;
        bool cuts;
        double at;  // x of the cut, from xmax
    } cases[] = {
        // 1.0 scales to 32.0: the rule gives 0.506, 0.988 of the range down
        // from 1.0 over 6 pixels.
        {"width found over 4", 40, 0.5, 6, 0.5, true, 6 * (1 - 0.506) / 0.5},
        {"width found under 4", 40, 0.3, 4, 0.5, true, 4},
        {"too narrow a slice", 6, 0.3, 4, 0.5, false, 0},
        {"level lines", 40, 0.3, 4, 127.0 / 65536, false, 0},
    };
    for (const Case& c : cases) {
        StripCutter cutter;
        cutter.slope = F(c.slope);
        DepthExtents e;
        e.xmin = F(10);
        e.xmax = F(10 + c.width);
        e.zmax = F(1);
        e.zmin = F(c.zmin);
        // Rows of the slice cross its whole depth range (r > 1): the rule
        // runs over D / slope.
        e.nearPosition = F(5);
        e.farPosition = F(5 + c.distance * c.slope);
        Fixed x = 0;
        ASSERT_EQ(NextStripX(cutter, e, &x), c.cuts) << c.what;
        if (c.cuts) EXPECT_NEAR((e.xmax - x) / 65536.0, c.at, 0.05) << c.what;
    }
}

// Whatever the outline (self-crossing, spiky, far off screen at the 16-bit
// limits), the depths (equal, huge, zero or negative) and the coordinates, the
// filler writes only inside its window and stays inside the bitmap.
TEST(TexturedPerspective, ArbitraryPolygonsStayInsideTheirWindow) {
    Scratch scratch;
    Tables tab;
    Texels tex(16, 8);
    uint32_t seed = 12345;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
    };
    const Rect box{4, 3, 60, 29};
    for (PixelFormat f : ALL_FORMATS) {
        Window window(box);
        for (int round = 0; round < 150; ++round) {
            Target target(f, 64, 32);
            const Target blank(f, 64, 32);
            const int n = next(3, 9), spread = round % 3 == 0 ? 32767 : round % 3 == 1 ? 80 : 3;
            Face face({}, {}, {});
            const bool oneDepth = round % 5 == 0;
            for (int i = 0; i < n; ++i) {
                const Point p{int16_t(std::clamp(32 + next(-spread, spread), -32768, 32767)),
                              int16_t(std::clamp(16 + next(-spread, spread), -32768, 32767))};
                const Vec2 uv{Fixed(next(-0x400000, 0x400000)) * 16, Fixed(next(-0x400000, 0x400000)) * 16};
                ProjectedVertex r{};
                r.reciprocal = oneDepth ? F(2) : round % 7 == 0 ? next(-0x20000, 0x20000) : Fixed(next(1, 0x7FFFFF)) * 64;
                face.points->Append(&p);
                face.coords->Append(&uv);
                face.depths->Append(&r);
            }
            DrawTexturedPolygon(target.port, face.coords, face.points, face.depths, window.set, MappingOf(tex, tab));
            ASSERT_TRUE(target.bitmap.GuardIntact()) << FormatName(f) << " round " << round;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x)
                    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom)
                        ASSERT_EQ(target.bitmap.Get(x, y), blank.bitmap.Get(x, y))
                            << FormatName(f) << " round " << round << " x " << x << " y " << y;
        }
    }
}
