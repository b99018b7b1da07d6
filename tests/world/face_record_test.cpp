// Face records: refusals of Init and the world normal of thin objects.
#include <gtest/gtest.h>

#include <vector>

#include "core/array.h"
#include "core/placement.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/object3d.h"
#include "world/world.h"
#include "world_builder.h"

using namespace world_builder;

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

O_Array* Indices(std::initializer_list<uint16_t> list) {
    O_Array* a = new O_Array;
    a->Init(0, sizeof(uint16_t), 4);
    for (uint16_t i : list) a->Append(&i);
    return a;
}

}  // namespace

TEST(FaceRecord, FewerThanThreeCornersAreRefusedEvenWithTheSurfaceNormalKnown) {
    O_World* world = NewWorld();
    O_Object3D* box = AddBox(world->root, 0, 0, 0, 4, 4, 4);
    RenderNode* node = box->renderNode;
    // Surface 0 of a slab has its normal from the object, not the polygon.
    ASSERT_NE(box->SurfaceNormal(0).z, 0);
    const int32_t before = node->faceList->Count();
    for (auto list : {std::initializer_list<uint16_t>{}, {0}, {0, 1}}) {
        O_Array* indices = Indices(list);
        RenderNodeAddFace(node, indices, 0, nullptr);
        indices->Destroy();
        EXPECT_EQ(node->faceList->Count(), before) << list.size();
    }
    O_Array* triangle = Indices({0, 1, 2});
    RenderNodeAddFace(node, triangle, 0, nullptr);
    triangle->Destroy();
    EXPECT_EQ(node->faceList->Count(), before + 1);
    FreeWorld(world);
}

TEST(FaceRecord, AVeryThinObjectKeepsTheDirectionOfItsWorldNormal) {
    // A normal of (181, 0, 181) through scales of 0.005 and 0.004 on x and z:
    // the reciprocals 200 and 250 give (36200, 0, 45250), which is
    // (160, 0, 199) at length 256, where overflowing 16.16 gave 45 degrees.
    O_Face face;
    face.objectNormal[0] = 181;
    face.objectNormal[2] = 181;
    O_Placement scale;
    scale.Init();
    scale.SetScale(Vec3{FixedDiv(FIXED_ONE, F(0.005)), FIXED_ONE, FixedDiv(FIXED_ONE, F(0.004))});
    face.TransformGeometry(&scale, nullptr, nullptr);
    EXPECT_NEAR(face.worldNormal[0], 160, 1);
    EXPECT_EQ(face.worldNormal[1], 0);
    EXPECT_NEAR(face.worldNormal[2], 200, 1);

    // In range the arithmetic is unchanged: scale 0.5 on x gives (362, 0, 181), (228, 0, 114) at length 256 once
    // brought to 14 bits.
    O_Placement half;
    half.Init();
    half.SetScale(Vec3{FixedDiv(FIXED_ONE, F(0.5)), FIXED_ONE, FIXED_ONE});
    face.TransformGeometry(&half, nullptr, nullptr);
    EXPECT_EQ(std::vector<int16_t>(face.worldNormal, face.worldNormal + 3), (std::vector<int16_t>{228, 0, 114}));
}
