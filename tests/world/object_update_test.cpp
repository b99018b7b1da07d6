// Keeping derived data current: placement updates through groups, surfaces
// made on demand and bound to faces, contacts, containment, and faces that
// vanish while surfaces still know them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/array.h"
#include "core/length_units.h"
#include "core/placement.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/texture_coords.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/surface.h"
#include "world/world.h"
#include "world_builder.h"

using namespace world_builder;

namespace {

std::vector<int16_t> Box(const int16_t box[6]) { return std::vector<int16_t>(box, box + 6); }

int32_t ContactsNaming(const RenderNode* node, const RenderNode* other) {
    int32_t n = 0;
    for (int32_t i = 0; node->contactList && i < node->contactList->Count(); ++i)
        if (node->contactList->At<ContactRecord>(i)->node == other) ++n;
    return n;
}

}  // namespace

TEST(ObjectUpdate, MovingAGroupMovesEveryMemberAndTheBoxes) {
    GroupInRoom w = MakeGroupInRoom();
    O_Object3D* outer = NewGroup(w.world);
    O_Object3D::DetachChild(w.room, w.group);
    O_Object3D::AttachChild(w.room, outer);
    O_Object3D::AttachChild(outer, w.group);
    Vec3 before = *w.a->worldVertices->At<Vec3>(0);
    w.group->Translate(Vec3{1 << 16, 0, 2 << 16});
    Vec3 after = *w.a->worldVertices->At<Vec3>(0);
    EXPECT_EQ(after.x, before.x + (1 << 16));
    EXPECT_EQ(after.z, before.z + (2 << 16));
    EXPECT_EQ(Box(w.a->worldBox), (std::vector<int16_t>{3, 2, 2, 5, 4, 4}));
    EXPECT_EQ(Box(w.b->worldBox), (std::vector<int16_t>{9, 8, 2, 10, 12, 5}));
    EXPECT_EQ(Box(w.group->worldBox), (std::vector<int16_t>{3, 2, 2, 10, 12, 5}));
    EXPECT_EQ(Box(outer->worldBox), Box(w.group->worldBox));  // the enclosing group follows
    FreeWorld(w.world);
}

TEST(ObjectUpdate, SurfacesAreMadeOnDemandAndBound) {
    BoxInRoom w = MakeBoxInRoom();
    O_Plane* plane = w.box->NewPlane();
    plane->Init(FIXED_ONE, 0, 0, -(6 << 16));  // keeps x >= 6
    w.box->EnsureSlices();
    w.box->AddSlice(plane);
    EXPECT_EQ(w.box->SurfaceAt(6), nullptr);  // never makes one
    EXPECT_EQ(w.box->surfaces, nullptr);
    O_Surface* cut = w.box->GetSurface(6);
    ASSERT_NE(cut, nullptr);
    O_Face* face = w.box->FindFaceRecord(6);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(cut->faceRecord, face);
    EXPECT_EQ(face->surface, cut);
    EXPECT_EQ(w.box->GetSurface(6), cut);
    EXPECT_EQ(w.box->SurfaceAt(6), cut);
    EXPECT_EQ(w.box->GetSurface(7), nullptr);
    EXPECT_EQ(w.box->GetSurface(-1), nullptr);
    EXPECT_EQ(w.world->root->GetSurface(0), nullptr);  // no geometry, no surfaces
    FreeWorld(w.world);
}

TEST(ObjectUpdate, NoSlotsForMoreSurfacesThanIndicesName) {
    // A level count that no build accepts (as a file can give) names more
    // surfaces than 16-bit indices reach: no slot list is sized by it.
    BoxInRoom w = MakeBoxInRoom();
    w.box->shape = SHAPE_ROUNDED;
    w.box->levels = 0xFFFF;
    ASSERT_GT(w.box->SurfaceCount(), INT16_MAX + 1);
    EXPECT_EQ(w.box->GetSurface(0), nullptr);
    w.box->ResizeSurfaces(w.box->SurfaceCount());
    EXPECT_TRUE(!w.box->surfaces || w.box->surfaces->Count() == 0);
    FreeWorld(w.world);
}

TEST(ObjectUpdate, FacesCutAwayLeaveTheirSurfaceUnbound) {
    BoxInRoom w = MakeBoxInRoom();
    // Box 5..7 x 5..7 x 0..2; its side between points 0 and 1 (slot 2) lies
    // at x = 5, the next one (slot 3) at y = 7.
    O_Surface* side = w.box->GetSurface(2);
    O_Surface* other = w.box->GetSurface(3);
    ASSERT_NE(side->faceRecord, nullptr);
    O_Plane* plane = w.box->NewPlane();
    plane->Init(FIXED_ONE, 0, 0, -(6 << 16));  // x >= 6: the side at x = 5 is cut away
    w.box->EnsureSlices();
    w.box->AddSlice(plane);
    EXPECT_EQ(w.box->FindFaceRecord(2), nullptr);
    EXPECT_EQ(side->FirstFaceRecord(), nullptr);
    EXPECT_EQ(other->FirstFaceRecord(), w.box->FindFaceRecord(3));
    // Colouring the unbound surface must not reach a freed face.
    side->SetColor(Colour{0xFF00, 0, 0}, 0xFFFF, SIDE_BOTH);
    FreeWorld(w.world);
}

TEST(ObjectUpdate, GroupMembersGetOneContactPerPair) {
    O_World* world = NewWorld();
    O_Object3D* room = AddRoom(world);
    O_Object3D* group = NewGroup(world);
    O_Object3D::AttachChild(room, group);
    O_Object3D* a = AddBox(group, 2, 2, 0, 4, 4, 2);
    O_Object3D* b = AddBox(group, 4, 2, 0, 6, 4, 2);  // touches a at x = 4
    O_Object3D* c = AddBox(room, 6, 2, 0, 8, 4, 2);   // touches b at x = 6
    auto check = [&](const char* when) {
        EXPECT_EQ(ContactsNaming(a->renderNode, b->renderNode), 1) << when;
        EXPECT_EQ(ContactsNaming(b->renderNode, a->renderNode), 1) << when;
        EXPECT_EQ(ContactsNaming(b->renderNode, c->renderNode), 1) << when;
        EXPECT_EQ(ContactsNaming(c->renderNode, b->renderNode), 1) << when;
        EXPECT_EQ(ContactsNaming(a->renderNode, a->renderNode), 0) << when;
    };
    check("attached");
    group->Rebuild();
    check("group rebuilt");
    group->Translate(Vec3{0, 0, 0});
    check("group moved");
    const ContactRecord* ab = a->renderNode->contactList->At<ContactRecord>(0);
    EXPECT_EQ(ab->normal[0], 256);  // from a towards b
    FreeWorld(world);
}

TEST(ObjectUpdate, ContainmentOfTheRootAndOfLargeObjects) {
    BoxInRoom w = MakeBoxInRoom();
    for (int16_t v : {int16_t(-32768), int16_t(0), int16_t(32767)}) EXPECT_EQ(w.world->root->ContainsPoint(v, v, v), 1);
    EXPECT_EQ(w.room->ContainsPoint(10, 10, 5), 1);
    EXPECT_EQ(w.room->ContainsPoint(10, 10, 20), 3);
    O_Array* list = new O_Array;
    list->Init(0, sizeof(RenderNode*), 4);
    EXPECT_EQ(w.world->root->FindContaining(10, 10, 5, list), w.room->renderNode);
    EXPECT_EQ(w.room->FindContaining(6, 6, 1, list), w.box->renderNode);
    list->Destroy();

    // A half-diagonal beyond 32767 units: the sphere still holds the corners
    // (this one lies within the boundary zone of the faces).
    O_Object3D* big = AddBox(w.world->root, -20000, -20000, -20000, 20000, 20000, 20000);
    // The slab's own side normals are outline differences, which a Fixed
    // cannot hold across 40000 units; an end offset makes the sides take
    // their normals from the polygon instead.
    big->MoveApexes(1, 0, 0, 0);
    EXPECT_EQ(big->renderNode->radius, 34642);
    EXPECT_EQ(big->ContainsPoint(19990, 19990, 19990), 2);
    EXPECT_EQ(big->ContainsPoint(0, 0, 0), 1);
    FreeWorld(w.world);
}

TEST(ObjectUpdate, DistantLargeObjectsContactWithoutOverflow) {
    O_World* world = NewWorld();
    // Two large slabs that overlap: no face separates them, so the contact
    // lies between the centres, weighted by radii whose squares times the
    // centres go far beyond 32 bits.
    O_Object3D* a = AddBox(world->root, -30000, -30000, 0, 1000, 1000, 100);
    O_Object3D* b = AddBox(world->root, -1000, -1000, 50, 30000, 30000, 150);
    ASSERT_EQ(ContactsNaming(a->renderNode, b->renderNode), 1);
    const ContactRecord* r = a->renderNode->contactList->At<ContactRecord>(0);
    // Equal spheres: the point is halfway, the normal points from a to b.
    EXPECT_NEAR(r->point[0], 0, 1);
    EXPECT_GT(r->normal[0], 170);
    EXPECT_GT(r->normal[1], 170);
    FreeWorld(world);
}

TEST(TextureCoords, OutlineMappedOntoTheLevelAndScaled) {
    O_Array* square = new O_Array;
    square->Init(0, sizeof(Vec2), 4);
    for (Vec2 p : {Vec2{0, 0}, Vec2{10 << 16, 0}, Vec2{10 << 16, 10 << 16}, Vec2{0, 10 << 16}}) square->Append(&p);
    const Rect level{0, 0, 65, 33};  // u runs 0..64, v 0..32
    const Rect source{0, 0, 64, 32};
    struct Case {
        const char* what;
        TextureAxes axes;
        double factor;
        Fixed u, v;  // of the point (10, 10)
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"given scales", {{0, 0}, {0, 0}, {0, 0}, {FIXED_ONE, FIXED_ONE / 2}}, 1.0, 64 << 16, 16 << 16},
        // 10 units over a texture 2 metres wide: 10 / ((64 / 2) x 1.0) = 0.3125
        {"real size", {{1, 0}, {0, 0}, {2.0, 0}, {0, FIXED_ONE}}, 1.0, 20 << 16, 32 << 16},
        // 10 x 12800 / ((64 / 0.5) x 1000) = 1.0
        {"real size in kilometres", {{1, 0}, {8, 0}, {0.5, 0}, {0, FIXED_ONE}}, 12800.0, 64 << 16, 32 << 16},
        {"size 0: the numerator", {{1, 1}, {0, 0}, {0.0, 0.0}, {0, 0}}, 1.0, 640 << 16, 320 << 16},
        {"size not a number", {{1, 0}, {0, 0}, {nan, 0}, {0, FIXED_ONE}}, 1.0, 640 << 16, 32 << 16},
    };
    for (const Case& c : cases) {
        O_Array* coords = nullptr;
        ComputeTextureCoords(square, &coords, level, source, c.axes, c.factor);
        ASSERT_NE(coords, nullptr) << c.what;
        ASSERT_EQ(coords->Count(), 4) << c.what;
        EXPECT_EQ(coords->At<Vec2>(0)->x, 0) << c.what;
        EXPECT_EQ(coords->At<Vec2>(2)->x, c.u) << c.what;
        EXPECT_EQ(coords->At<Vec2>(2)->y, c.v) << c.what;
        coords->Destroy();
    }
    EXPECT_EQ(UnitToMetres(2), 0.3048);
    EXPECT_EQ(UnitToMetres(99), 1.0);
    // Points further apart than a Fixed spans still map onto the whole level.
    O_Array* wide = new O_Array;
    wide->Init(0, sizeof(Vec2), 4);
    for (Vec2 p : {Vec2{-(20000 << 16), 0}, Vec2{20000 << 16, 10 << 16}, Vec2{0, 5 << 16}}) wide->Append(&p);
    O_Array* spread = nullptr;
    ComputeTextureCoords(wide, &spread, level, source, TextureAxes{{0, 0}, {0, 0}, {0, 0}, {FIXED_ONE, FIXED_ONE}},
                         1.0);
    EXPECT_EQ(spread->At<Vec2>(0)->x, 0);
    EXPECT_EQ(spread->At<Vec2>(1)->x, 64 << 16);
    EXPECT_EQ(spread->At<Vec2>(2)->x, 32 << 16);
    spread->Destroy();
    wide->Destroy();
    // A scale beyond the Fixed range is clamped, never converted undefined.
    O_Array* coords = nullptr;
    ComputeTextureCoords(square, &coords, level, source, TextureAxes{{1, 1}, {0, 0}, {0.0, 0.0}, {0, 0}}, 1e12);
    EXPECT_EQ(coords->At<Vec2>(2)->x, FixedMul(64 << 16, INT32_MAX));
    coords->Destroy();
    square->Destroy();
}
