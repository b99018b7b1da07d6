// The perspective texture filler: texels on screen against texels computed
// from the perspective mapping, in every pixel format; the span set-up and
// flips; the cut rule and the strip cutter; and the refusals and degenerate
// pieces that must draw nothing or one piece.
#include "render/textured_perspective.h"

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
        ASSERT_TRUE(target.bitmap.GuardIntact());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                uint32_t want = blank.bitmap.Get(x, y);
                if (x >= 2 && x < 18 && y >= 1 && y < 13) {
                    const double sx = PackedOrPlanar(f) ? x + 1.5 : x + 0.5;
                    const int u = TexelOf((sx - 2) / 2, 8), v = TexelOf((y + 0.5 - 1) / 2, 8);
                    want = Tables::Expected(f, x, y, uint8_t(u + 8 * v));
                }
                ASSERT_EQ(target.bitmap.Get(x, y), want) << FormatName(f) << " x " << x << " y " << y;
            }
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
