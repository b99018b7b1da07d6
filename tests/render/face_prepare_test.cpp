// Face preparation: facing from the Observer, clipping against the view-edge
// planes, the crossing rules and the texture pairs that travel with them.
#include "render/face_prepare.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/array.h"
#include "render/render_context.h"
#include "tests/render/image_texture.h"
#include "tests/world/feature_fixture.h"
#include "world/face.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/world.h"

using namespace world_builder;
using namespace feature_fixture;
using namespace image_texture;

namespace {

struct Scene {
    BoxInRoom w = MakeBoxInRoom();
    O_RenderContext* context = new O_RenderContext;
    O_Array* camera = new O_Array;
    O_Array* one = new O_Array;  // a face list of one face

    Scene() {
        context->Init(w.world);
        camera->Init(0, sizeof(CameraVertex), 8);
        one->Init(0, sizeof(O_Face*), 4);
        // Planes of slope 1 on all four sides: |x| <= depth, |z| <= depth.
        for (int16_t& s : context->sideShifts) s = 8;
    }
    ~Scene() {
        one->Destroy();
        camera->Destroy();
        context->Destroy();
        FreeWorld(w.world);
    }
    // The box's top face (z = 2) alone, with camera vertices for its four
    // corners in polygon order and every other vertex at the origin.
    O_Face* Top(std::initializer_list<CameraVertex> corners) {
        O_Face* face = FaceAlong(w.box, 2, 1);
        camera->SetCount(w.box->worldVertices->Count());
        for (int32_t i = 0; i < camera->Count(); ++i) *camera->At<CameraVertex>(i) = CameraVertex{0, 64, 0, 0};
        int32_t k = 0;
        for (const CameraVertex& c : corners) *camera->At<CameraVertex>(face->VertexIndex(k++)) = c;
        one->SetCount(0);
        one->Append(&face);
        return face;
    }
    static O_Face* FaceAlong(const O_Object3D* object, int axis, int sign) {
        int32_t i = FaceIndex(object, axis, sign);
        return i >= 0 ? object->FindFaceRecord(i) : nullptr;
    }
    std::vector<uint16_t> Clipped(const O_Face* face) const {
        std::vector<uint16_t> out;
        for (int32_t i = 0; i < face->clippedList->Count(); ++i) out.push_back(*face->clippedList->At<uint16_t>(i));
        return out;
    }
    CameraVertex Camera(int32_t i) const { return *camera->At<CameraVertex>(i); }
};

// A square across the right plane x = depth: A and D inside, B and C out.
const std::initializer_list<CameraVertex> kAcrossRight = {
    {-50, 100, 0, 0}, {150, 100, 0, 0}, {150, 100, 50, 0}, {-50, 100, 50, 0}};

}  // namespace

TEST(FacePreparation, FacingFromTheObserverAndNoClippingForOutcodeZero) {
    Scene s;
    s.context->SetPosition(10, 10, 5);
    ASSERT_EQ(s.context->PrepareFaces(s.w.room->renderNode->faceList, s.w.room->worldVertices, nullptr, 0), 1);
    for (int32_t i = 0; i < s.w.room->renderNode->faceList->Count(); ++i) {
        const O_Face* f = *s.w.room->renderNode->faceList->At<O_Face*>(i);
        EXPECT_EQ(f->facing, FACING_INSIDE);
        EXPECT_EQ(f->clippedList, f->vertexIndices);
        EXPECT_EQ(f->clippedAway, 0);
    }
    // The box from the room: its top (z = 2) outside, its bottom's plane
    // through the Observer's feet edge-on.
    s.context->SetPosition(6, 6, 0);
    s.context->PrepareFaces(s.w.box->renderNode->faceList, s.w.box->worldVertices, nullptr, 0);
    EXPECT_EQ(Scene::FaceAlong(s.w.box, 2, 1)->facing, FACING_INSIDE);
    EXPECT_EQ(Scene::FaceAlong(s.w.box, 2, -1)->facing, FACING_EDGE_ON);
    s.context->SetPosition(6, 6, 5);
    s.context->PrepareFaces(s.w.box->renderNode->faceList, s.w.box->worldVertices, nullptr, 0);
    EXPECT_EQ(Scene::FaceAlong(s.w.box, 2, 1)->facing, FACING_OUTSIDE);
    EXPECT_EQ(Scene::FaceAlong(s.w.box, 2, -1)->facing, FACING_INSIDE);
}

TEST(FacePreparation, OnePlaneCutsThePolygonAndFlagsItsNewVertices) {
    Scene s;
    O_Face* face = s.Top(kAcrossRight);
    const int32_t n = s.camera->Count();
    ASSERT_EQ(s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 1), 1);
    EXPECT_EQ(face->clippedAway, 0);
    EXPECT_EQ(face->clippedList, face->workList);
    // A, the crossing of A-B, the crossing of C-D (made from D), D.
    EXPECT_EQ(s.Clipped(face), (std::vector<uint16_t>{face->VertexIndex(0), uint16_t(n), uint16_t(n + 1),
                                                      face->VertexIndex(3)}));
    ASSERT_EQ(s.camera->Count(), n + 2);
    const CameraVertex ab = s.Camera(n), cd = s.Camera(n + 1);
    EXPECT_EQ(std::vector<int32_t>({ab.x, ab.depth, ab.z, ab.flags}), (std::vector<int32_t>{100, 100, 0, 1}));
    EXPECT_EQ(std::vector<int32_t>({cd.x, cd.depth, cd.z, cd.flags}), (std::vector<int32_t>{100, 100, 50, 1}));
    // The corners beyond the plane are marked outside; those kept are not.
    EXPECT_LT(s.Camera(face->VertexIndex(1)).flags, 0);
    EXPECT_EQ(uint32_t(s.Camera(face->VertexIndex(2)).flags), 0xFFFFFF00u);
    EXPECT_EQ(s.Camera(face->VertexIndex(0)).flags, 0);
}

TEST(FacePreparation, PassesAlternateBuffersAndEndInTheWorkList) {
    Scene s;
    O_Face* face = s.Top(kAcrossRight);
    const int32_t n = s.camera->Count();
    // Right and left: the first pass goes into the context's scratch list.
    ASSERT_EQ(s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 1 | 4), 1);
    EXPECT_EQ(face->clippedList, face->workList);
    const std::vector<uint16_t> expected{face->VertexIndex(0), uint16_t(n), uint16_t(n + 1), face->VertexIndex(3)};
    EXPECT_EQ(s.Clipped(face), expected);
    std::vector<uint16_t> scratch;
    for (int32_t i = 0; i < s.context->indexScratch->Count(); ++i)
        scratch.push_back(*s.context->indexScratch->At<uint16_t>(i));
    EXPECT_EQ(scratch, expected);

    // Three planes: right into the work list, top into the scratch list,
    // left back into the work list.
    s.Top(kAcrossRight);
    ASSERT_EQ(s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 1 | 2 | 4), 1);
    EXPECT_EQ(s.Clipped(face).size(), 4u);
}

TEST(FacePreparation, AFaceBeyondAPlaneIsClippedAwayAndTheNodeWithIt) {
    Scene s;
    O_Face* face = s.Top({{200, 100, 0, 0}, {300, 100, 0, 0}, {300, 100, 50, 0}, {200, 100, 50, 0}});
    const int32_t n = s.camera->Count();
    EXPECT_EQ(s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 1 | 8), 0);
    EXPECT_EQ(face->clippedAway, 1);
    EXPECT_EQ(s.camera->Count(), n);
}

TEST(FacePreparation, FarVerticesKeepTheirSignsInSixtyFourBits) {
    Scene s;
    // Depth 70,000 units at depth shift 9 passes 32 bits; the plane
    // x = 2 depth (shifts 9 and 8) cuts the edge from x = 0 to x = 3 depth.
    s.context->sideShifts[0] = 9;
    const int32_t d = 70000 * 64;
    O_Face* face = s.Top({{0, d, 0, 0}, {3 * d, d, 0, 0}, {3 * d, d, 64, 0}, {0, d, 64, 0}});
    const int32_t n = s.camera->Count();
    ASSERT_EQ(s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 1), 1);
    ASSERT_EQ(s.Clipped(face).size(), 4u);
    EXPECT_NEAR(s.Camera(n).x, 2 * d, 2);
    EXPECT_EQ(s.Camera(n).depth, d);
}

TEST(FacePreparation, SixteenBitIndicesRefuseAFaceThatWouldPassThem) {
    for (int32_t count : {65534, 65535}) {
        Scene s;
        O_Face* face = s.Top(kAcrossRight);
        s.camera->SetCount(count);
        s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 1);
        // The two new vertices take indices count and count + 1.
        EXPECT_EQ(face->clippedAway, count + 1 > 65535 ? 1 : 0) << count;
    }
}

TEST(FacePreparation, AnIndexPastTheCameraArrayRefusesTheFace) {
    Scene s;
    O_Face* face = s.Top(kAcrossRight);
    s.camera->SetCount(1);
    EXPECT_EQ(s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 1), 0);
    EXPECT_EQ(face->clippedAway, 1);
}

TEST(FacePreparation, CrossingRules) {
    // The crossing at 3/4 of A-B, a difference of exactly 256 units (16384
    // raw, 1.0 once scaled by 4) at one half, and a negative fraction that
    // rounds down.
    struct Case {
        CameraVertex a, b;
        int64_t da, db;
        int32_t x, depth, z;
    } cases[] = {
        {{-50, 100, 0, 0}, {150, 100, 8, 0}, 150 * 256, -50 * 256, 100, 100, 6},
        {{0, 0, 0, 0}, {16384, 16384, -16384, 0}, 1, -1, 8192, 8192, -8192},
        {{0, 0, 0, 0}, {-3, 3, 0, 0}, 1, -2, -1, 0, 0},
        {{0, 0, 0, 0}, {1000, 0, 0, 0}, 0, -5, 0, 0, 0},
        // Both distances past 31 bits.
        {{0, 0, 0, 0}, {1000, 0, 0, 0}, int64_t(3) << 40, -(int64_t(1) << 40), 750, 0, 0},
    };
    for (const Case& c : cases) {
        CameraVertex out;
        InterpolateCrossing3D(&out, nullptr, c.a, c.b, c.da, c.db);
        EXPECT_EQ(std::vector<int32_t>({out.x, out.depth, out.z}), (std::vector<int32_t>{c.x, c.depth, c.z}))
            << c.b.x << " " << c.da << " " << c.db;
    }
    Vec2 t;
    InterpolateCrossing2D(&t, nullptr, 0, FIXED_ONE * 4, FIXED_ONE * 8, 0, 3, -1);
    EXPECT_EQ(t.x, FIXED_ONE * 6);
    EXPECT_EQ(t.y, FIXED_ONE);
}

TEST(FacePreparation, TexturePairsTravelWithTheVerticesAndAShortListIsNoTexture) {
    Scene s;
    Texture* texture = NewImageTexture(4, 4, [](int x, int y) { return uint8_t(x + 4 * y); });
    s.w.box->texture0 = texture;
    O_Face* face = s.Top(kAcrossRight);
    O_Array* pairs = face->TextureVertices(0);
    for (const Vec2& p : {Vec2{0, 0}, Vec2{FIXED_ONE * 8, 0}, Vec2{FIXED_ONE * 8, FIXED_ONE * 4}, Vec2{0, FIXED_ONE * 4}})
        pairs->Append(&p);
    ASSERT_EQ(s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 1), 1);
    ASSERT_TRUE(FaceSideHasFrameTexture(face, 0));
    EXPECT_FALSE(FaceSideHasFrameTexture(face, 2));
    const O_Array* clipped = face->clippedTextureCoords[0];
    ASSERT_EQ(clipped->Count(), 4);
    // u at 3/4 of 8 where the plane cuts A-B and D-C.
    EXPECT_EQ(*clipped->At<Vec2>(1), (Vec2{FIXED_ONE * 6, 0}));
    EXPECT_EQ(*clipped->At<Vec2>(2), (Vec2{FIXED_ONE * 6, FIXED_ONE * 4}));

    // Unclipped, the list is copied as it stands.
    s.Top(kAcrossRight);
    s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, 0);
    EXPECT_EQ(face->clippedTextureCoords[0]->Count(), 4);
    EXPECT_EQ(*face->clippedTextureCoords[0]->At<Vec2>(1), (Vec2{FIXED_ONE * 8, 0}));

    // A list shorter than the polygon (one shared with a surface whose
    // outline the face no longer follows) draws no texture this frame.
    pairs->SetCount(3);
    for (int16_t outcode : {0, 1}) {
        s.Top(kAcrossRight);
        s.context->PrepareFaces(s.one, s.w.box->worldVertices, s.camera, outcode);
        EXPECT_FALSE(FaceSideHasFrameTexture(face, 0)) << outcode;
        EXPECT_EQ(face->clippedAway, 0);
    }
    s.w.box->texture0 = nullptr;
    FreeImageTexture(texture);
}

namespace {

// A feature whose camera polygon is given directly.
struct FeaturePolygon {
    O_Feature* feature = NewRectFeature(0, 0, 1, 1);
    explicit FeaturePolygon(std::initializer_list<CameraVertex> corners) {
        feature->viewVertices->SetCount(0);
        for (const CameraVertex& c : corners) feature->viewVertices->Append(&c);
    }
    ~FeaturePolygon() { feature->Destroy(); }
    std::vector<int32_t> Xs() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < feature->viewVertices->Count(); ++i)
            out.push_back(feature->viewVertices->At<CameraVertex>(i)->x);
        return out;
    }
};

}  // namespace

TEST(FeaturePreparation, TheFeaturePolygonIsClippedInPlace) {
    Scene s;
    struct Case {
        int16_t outcode;
        int16_t answer;
        std::vector<int32_t> xs;
    } cases[] = {
        {0, 1, {-50, 150, 150, -50}},
        // One pass lands in the scratch list and is copied back.
        {1, 1, {-50, 100, 100, -50}},
        // Two passes end in the polygon itself.
        {1 | 4, 1, {-50, 100, 100, -50}},
        // The left and top planes cut nothing: every corner lies inside both.
        {4 | 2, 1, {-50, 150, 150, -50}},
    };
    for (const Case& c : cases) {
        FeaturePolygon p(kAcrossRight);
        EXPECT_EQ(s.context->PrepareFeatureFaces(p.feature, c.outcode), c.answer) << c.outcode;
        EXPECT_EQ(p.Xs(), c.xs) << c.outcode;
    }
    FeaturePolygon beyond({{200, 100, 0, 0}, {300, 100, 0, 0}, {300, 100, 50, 0}});
    EXPECT_EQ(s.context->PrepareFeatureFaces(beyond.feature, 1), 0);
}

TEST(FeaturePreparation, TextureCoordinatesFollowAndAShortListIsNoTexture) {
    Scene s;
    Texture* texture = NewImageTexture(4, 4, [](int, int) { return uint8_t(1); });
    FeaturePolygon p(kAcrossRight);
    p.feature->texture = texture;
    O_Array* mapped = p.feature->texCoords;
    mapped->SetCount(0);
    for (const Vec2& t : {Vec2{0, 0}, Vec2{FIXED_ONE * 8, 0}, Vec2{FIXED_ONE * 8, FIXED_ONE * 4}, Vec2{0, FIXED_ONE * 4}})
        mapped->Append(&t);
    ASSERT_EQ(s.context->PrepareFeatureFaces(p.feature, 1), 1);
    const O_Array* frame = p.feature->frameTexCoords;
    ASSERT_EQ(frame->Count(), 4);
    EXPECT_EQ(*frame->At<Vec2>(1), (Vec2{FIXED_ONE * 6, 0}));

    FeaturePolygon q(kAcrossRight);
    q.feature->texture = texture;
    q.feature->texCoords->SetCount(0);
    for (int i = 0; i < 3; ++i) q.feature->texCoords->Append(mapped->At<Vec2>(i));
    q.feature->frameTexCoords->Append(mapped->At<Vec2>(0));
    for (int16_t outcode : {0, 1}) {
        EXPECT_EQ(s.context->PrepareFeatureFaces(q.feature, outcode), 1);
        EXPECT_EQ(q.feature->frameTexCoords->Count(), 0) << outcode;
    }
    p.feature->texture = q.feature->texture = nullptr;
    FreeImageTexture(texture);
}
