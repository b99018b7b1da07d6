// Surface planes, face outlines in plane coordinates, feature vertices and
// texture coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/placement.h"
#include "world/feature_texture.h"
#include "world/texture.h"
#include "world/texture_library.h"
#include "world/plane.h"
#include "world/world.h"
#include "feature_fixture.h"

using namespace world_builder;
using namespace feature_fixture;

namespace {

constexpr Fixed kTolerance = 4;  // a few 1/65536 of rounding through the rotations

void ExpectNear(const Vec3& a, const Vec3& b, Fixed tolerance = kTolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

// Where a feature point lands in the owner's local coordinates.
Vec3 LocalOf(const O_Feature* f, const Vec2& p) {
    // The feature's own placement moves the point within the surface plane; the surface's
    // placement then carries it, with z = 0, out of the plane into the owner's coordinates. The
    // steps can't be swapped, since the first one is two-dimensional.
    Vec2 plane = f->placement->TransformPoint2D(p);
    return f->owner->texturePlacement->TransformPoint(Vec3{plane.x, plane.y, 0});
}

int computeCalls = 0;

// Two textures without media, and texture coordinates that name their
// outline point: (u, v) = the point.
struct FakeMapping {
    // Members are initialised in this order: the list has to exist before NewTexture passes it to
    // a and b, and previous is read before the constructor body installs the fakes.
    O_TextureList* list = NewTextureList();
    Texture* a = NewTexture();
    Texture* b = NewTexture();
    FeatureTextureServices previous = FeatureTextures;
    Texture* NewTexture() {
        Texture* t = new Texture;
        t->Init(list);
        return t;
    }
    FakeMapping() {
        computeCalls = 0;
        FeatureTextureServices t = FeatureTextures;
        t.mapping = [](Texture*, FeatureTextureMapping* out) {
            *out = FeatureTextureMapping{};
            return true;
        };
        // Copies each outline point into the coordinate at the same index. The array is made only
        // when there is none yet and resized otherwise, so a second mapping reuses it.
        t.computeCoords = [](const O_Array* outline, O_Array** coords, const FeatureTextureMapping&, double) {
            ++computeCalls;
            if (!*coords) {
                *coords = new O_Array;
                (*coords)->Init(0, sizeof(Vec2), 4);
            }
            (*coords)->SetCount(outline->Count());
            for (int32_t i = 0; i < outline->Count(); ++i) {
                Vec2 p = *outline->At<Vec2>(i);
                (*coords)->Set(i, &p);
            }
        };
        InstallFeatureTextures(t);
    }
    // The saved services come back before the textures go, and the list is freed last because both
    // textures were initialised with it.
    ~FakeMapping() {
        InstallFeatureTextures(previous);
        a->Destroy();
        b->Destroy();
        list->Free();
    }
};

struct TopFace {
    BoxInRoom w = MakeBoxInRoom();  // box 5..7 x 5..7 x 0..2
    O_Surface* top = BoundSurface(w.box, 2, 1);
    TopFace() {
        O_Unit unit;
        unit.Init();
        w.room->SetUnit(&unit);
    }
    ~TopFace() { FreeWorld(w.world); }
};

}  // namespace

TEST(SurfacePlane, RotationFollowsTheFaceNormal) {
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = w.box->GetSurface(0);
    const Vec3 origin = {F(1), F(2), F(3)};
    struct Case {
        // The normals need not have unit length: (30, -40, 0) has length 50 and stands for the
        // direction (0.6, -0.8, 0).
        int16_t n[3];
        Vec3 rotation;  // checked when the normal lies on the z axis
    };
    // Straight down is a half turn about x: pi * 65536 = 205887.4, truncated to 0x0003243F. The
    // rows with an empty rotation are checked by direction only.
    const Case cases[] = {{{0, 0, 100}, {0, 0, 0}}, {{0, 0, -100}, {0x0003243F, 0, 0}}, {{100, 0, 0}, {}},
                          {{0, -100, 0}, {}},       {{30, -40, 0}, {}},                {{20, 30, -60}, {}}};
    for (const Case& c : cases) {
        s->MapTexturePlacement(origin, c.n);
        if (c.n[0] == 0 && c.n[1] == 0) {
            EXPECT_EQ(s->texturePlacement->GetRotation(), c.rotation);
        }
        // The plane's z axis is the normal, and its origin the given point.
        ExpectNear(s->texturePlacement->TransformPoint(Vec3{0, 0, 0}), origin, 0);
        Vec3 z = Sub(s->texturePlacement->TransformPoint(Vec3{0, 0, F(1)}), origin);
        double length = std::sqrt(double(c.n[0]) * c.n[0] + double(c.n[1]) * c.n[1] + double(c.n[2]) * c.n[2]);
        Vec3 expected = {Fixed(c.n[0] / length * 65536), Fixed(c.n[1] / length * 65536),
                         Fixed(c.n[2] / length * 65536)};
        // The wider tolerance covers the truncation to Fixed as well as the rounding in the
        // rotations; 30 / 50 gives 39321.6 and is cut to 39321.
        ExpectNear(z, expected, 16);
    }
    // (100, 0, 0): polar and azimuth both a quarter turn, truncated.
    s->MapTexturePlacement(origin, cases[2].n);
    Vec3 r = s->texturePlacement->GetRotation();
    EXPECT_NEAR(r.x, DoubleToFixed(M_PI / 2), 2);
    EXPECT_NEAR(r.z, DoubleToFixed(M_PI / 2), 2);
    FreeWorld(w.world);
}

TEST(SurfacePlane, OutlinesStartAtTheLowestCornerOfEveryFace) {
    BoxInRoom w = MakeBoxInRoom();
    for (int32_t i = 0; i < w.box->SurfaceCount(); ++i) {
        O_Face* face = w.box->FindFaceRecord(i);
        ASSERT_NE(face, nullptr);
        O_Surface* s = w.box->GetSurface(i);
        s->BindFace(face->objectNormal, face->vertexIndices, w.box->localVertices);
        ASSERT_EQ(s->outline->Count(), face->VertexCount());
        Fixed minX = FIXED_MAX, minY = FIXED_MAX;
        for (int32_t k = 0; k < s->outline->Count(); ++k) {
            Vec2 p = Point2(s->outline, k);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            // Each outline point is its face vertex in plane coordinates.
            Vec3 v = Point3(w.box->localVertices, face->VertexIndex(k));
            ExpectNear(s->texturePlacement->TransformPoint(Vec3{p.x, p.y, 0}), v, 16);
        }
        // Exact, unlike the check above: the outline is shifted so that its smallest x and its
        // smallest y become 0, though no single point need have both.
        EXPECT_EQ(minX, 0) << i;
        EXPECT_EQ(minY, 0) << i;
    }
    // The top face needs no rotation: the plane origin moved from the first
    // vertex to the corner with the smallest x and y.
    O_Surface* top = w.box->GetSurface(FaceIndex(w.box, 2, 1));
    EXPECT_EQ(top->texturePlacement->GetPosition(), (Vec3{F(5), F(5), F(2)}));
    FreeWorld(w.world);
}

TEST(FeatureGeometry, VerticesInLocalAndWorldCoordinates) {
    TopFace t;
    O_Feature* f = NewRectFeature(0, 0, 1, 1, 0, 0);
    // 0x8000 is one half, so on a plane whose origin is (5, 5, 2) the unit square covers 5.5 to
    // 6.5, or 0x58000 to 0x68000, on both axes.
    f->SetPosition(0x8000, 0x8000);
    t.top->AddFeature(f, 2);
    const Vec3 expected[4] = {{0x58000, 0x58000, F(2)}, {0x58000, 0x68000, F(2)},
                              {0x68000, 0x68000, F(2)}, {0x68000, 0x58000, F(2)}};
    ASSERT_EQ(f->localVertices->Count(), 4);
    ASSERT_EQ(f->worldVertices->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Point3(f->localVertices, i), expected[i]);
        EXPECT_EQ(Point3(f->worldVertices, i), expected[i]);
    }
    // The limits start inside out, so the first vertex replaces both. 5.5 then rounds down to 5
    // and 6.5 up to 7.
    int16_t lo[3] = {100, 100, 100}, hi[3] = {-100, -100, -100};
    f->ExtendBounds(lo, hi, 2);
    EXPECT_EQ(lo[0], 5);
    EXPECT_EQ(hi[0], 7);
    // The object's boxes take in a feature that reaches beyond the face.
    EXPECT_EQ(t.w.box->worldBox[3], 7);
    f->Translate(F(3), 0);  // x now 8.5 .. 9.5
    // 9.5 rounds up to 10. Translate has to bring the owner's boxes up to date itself, as nothing
    // else is called in between.
    EXPECT_EQ(t.w.box->worldBox[3], 10);
    EXPECT_EQ(t.w.box->localBox[3], 10);
}

TEST(FeatureGeometry, MirroringPlacementsReverseTheVertices) {
    TopFace t;
    struct Case {
        Fixed sx, sy;
        bool reversed;
    };
    // One negative factor mirrors the outline and turns its direction; two make a half turn, which
    // keeps it. The size of the factor doesn't matter, as -2 shows.
    for (const Case& c : {Case{-F(1), F(1), true}, Case{-F(1), -F(1), false}, Case{F(1), -F(2), true}}) {
        O_Feature* f = NewRectFeature(0, 0, 1, 1);
        t.top->AddFeature(f, 0);
        f->SetScale(c.sx, c.sy);
        int32_t n = f->outline->Count();
        for (int32_t i = 0; i < n; ++i) {
            int32_t k = c.reversed ? n - 1 - i : i;
            EXPECT_EQ(Point3(f->localVertices, i), LocalOf(f, Point2(f->outline, k))) << c.sx << " " << c.sy;
        }
        t.top->RemoveFeature(f, 0);
        f->Destroy();
    }
}

TEST(FeatureGeometry, RebuildKeepsOutlinesInOneDirection) {
    // The reverse of the builder's rectangle turns the other way.
    O_Array* points = Rectangle(0, 0, 2, 1);
    points->Reverse();
    O_Feature* f = new O_Feature;
    f->Init();
    f->MakePolygon(points, 0, 0);
    O_Array* forward = Rectangle(0, 0, 2, 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Point2(f->outline, i), Point2(forward, i));
    // MakePolygon has already put the points in the builder's direction, so Rebuild must find
    // nothing left to turn; reversing them again would fail the second loop.
    f->Rebuild();
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Point2(f->outline, i), Point2(forward, i));
    points->Destroy();
    forward->Destroy();
    f->Destroy();
}

TEST(FeatureGeometry, ExtendBoundsRoundsOutward) {
    O_Feature* f = NewRectFeature(0, 0, 1, 1);
    f->localVertices->SetCount(0);
    Vec3 a{0x28000, 0, 0}, b{-0x28000, 0x10000, 0};
    f->localVertices->Append(&a);
    int16_t lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    f->ExtendBounds(lo, hi, 1);
    // 2.5 can't lower a minimum of 0, and the maximum rounds up to 3.
    EXPECT_EQ(lo[0], 0);
    EXPECT_EQ(hi[0], 3);
    f->localVertices->Append(&b);
    f->ExtendBounds(lo, hi, 1);
    // Rounding goes away from the middle: -2.5 becomes -3, not -2. A whole 1.0 stays 1.
    EXPECT_EQ(lo[0], -3);
    EXPECT_EQ(hi[1], 1);
    f->Destroy();
}

TEST(FeatureGeometry, TextureCoordinatesStayWithTheirVertices) {
    // Declared before the world in the loop, so the textures outlive every feature that uses them.
    FakeMapping mapping;
    struct Case {
        Fixed sx;
        bool mirroredObject;
    };
    // Mirroring in the feature, in the object, in both and in neither: wherever the vertex order
    // turns, the coordinates have to turn with it.
    for (const Case& c : {Case{-F(1), false}, Case{F(1), true}, Case{-F(1), true}, Case{F(1), false}}) {
        TopFace t;
        if (c.mirroredObject) t.w.box->SetScale(Vec3{-F(1), F(1), F(1)});
        O_Feature* f = NewRectFeature(0, 0, 2, 1);
        t.top->AddFeature(f, 2);
        f->SetScale(c.sx, F(1));
        f->ChangeTexture(mapping.a);
        f->Rebuild();
        // Each (u, v) names the outline point its vertex was made from.
        auto expectPaired = [&] {
            ASSERT_EQ(f->texCoords->Count(), f->worldVertices->Count());
            for (int32_t i = 0; i < f->worldVertices->Count(); ++i) {
                // The fake coordinate is an outline point, so sending it through the feature,
                // surface and object placements must give exactly the vertex at the same index. If
                // only one of the two arrays were reversed, it would land on another corner.
                Vec3 world = t.w.box->worldPlacement->TransformPoint(LocalOf(f, Point2(f->texCoords, i)));
                EXPECT_EQ(Point3(f->worldVertices, i), world) << c.sx << " " << c.mirroredObject << " " << i;
            }
        };
        expectPaired();
        // A texture change maps again without a rebuild.
        f->ChangeTexture(mapping.b);
        expectPaired();
        f->ChangeTexture(nullptr);
    }
}

TEST(SurfacePlane, TexturePositionsNeedATextureAndAFace) {
    FakeMapping mapping;
    TopFace t;
    t.top->RemapTexture();
    EXPECT_EQ(computeCalls, 0);
    EXPECT_EQ(t.top->textureVertices[0], nullptr);

    t.top->StoreTexture(mapping.a, 0);
    t.top->RemapTexture();
    EXPECT_EQ(computeCalls, 1);
    ASSERT_NE(t.top->textureVertices[0], nullptr);
    EXPECT_EQ(t.top->textureVertices[0]->Count(), t.top->outline->Count());
    EXPECT_EQ(t.top->textureVertices[1], nullptr);

    // A surface whose face went (cut away, not built) maps nothing.
    DropFaces(t.top);
    // The texture is still stored, so the missing face alone has to stop the mapping.
    t.top->RemapTexture();
    EXPECT_EQ(computeCalls, 1);
    // Cleared before the world goes and before mapping destroys the texture.
    t.top->StoreTexture(nullptr, 0);
}
