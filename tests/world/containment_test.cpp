#include <gtest/gtest.h>

#include <vector>

#include "core/array.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/object3d.h"
#include "world/world.h"
#include "world_builder.h"

using namespace world_builder;

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

const ContactRecord* ContactWith(const O_Object3D* object, const O_Object3D* other) {
    const O_Array* list = object->renderNode->contactList;
    if (!list) return nullptr;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const ContactRecord* c = list->At<ContactRecord>(i);
        if (c->node->object == other) return c;
    }
    return nullptr;
}

int32_t ContactCount(const O_Object3D* object) {
    const O_Array* list = object->renderNode->contactList;
    return list ? list->Count() : 0;
}

}  // namespace

TEST(Containment, InsideNearAFaceAndOutside) {
    BoxInRoom w = MakeBoxInRoom();
    struct Case {
        int16_t x, y, z, expected;
    } cases[] = {
        {6, 6, 1, 1},  // the middle
        {6, 6, 0, 2},  // on the bottom face
        {7, 6, 1, 2},  // on a side face
        {6, 6, 5, 3},  // above, outside the box
        {8, 6, 1, 3},  // beside
    };
    for (const Case& c : cases) EXPECT_EQ(w.box->ContainsPoint(c.x, c.y, c.z), c.expected) << c.x << c.y << c.z;
    EXPECT_EQ(w.world->root->ContainsPoint(-1000, 0, 9000), 1);
    EXPECT_EQ(w.room->FindContaining(6, 6, 1, nullptr), w.box->renderNode);
    EXPECT_EQ(w.world->root->FindContaining(6, 6, 1, nullptr), w.room->renderNode);

    // Standing on the box's face: not contained, but reported on the way.
    O_Array* near = new O_Array;
    near->Init(0, sizeof(RenderNode*), 4);
    EXPECT_EQ(w.room->FindContaining(6, 6, 2, near), nullptr);
    ASSERT_EQ(near->Count(), 1);
    EXPECT_EQ(*near->At<RenderNode*>(0), w.box->renderNode);
    near->Destroy();

    RenderNode* empty = RenderNodeNew();
    RenderNodeInit(empty, w.box);
    EXPECT_EQ(RenderNodeContainsPoint(empty, 0, 0, 0), 3);
    RenderNodeFree(empty);
    FreeWorld(w.world);
}

TEST(Contacts, TouchingNeighboursAreLinkedBothWays) {
    BoxInRoom w = MakeBoxInRoom();
    O_Object3D* next = AddBox(w.room, 7, 5, 0, 9, 7, 2);
    const ContactRecord* ab = ContactWith(w.box, next);
    const ContactRecord* ba = ContactWith(next, w.box);
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(ba, nullptr);
    // The face between them separates them: its plane x = 7, normal from the
    // box towards its neighbour.
    EXPECT_EQ(std::vector<int16_t>(ab->normal, ab->normal + 3), (std::vector<int16_t>{256, 0, 0}));
    EXPECT_EQ(std::vector<int16_t>(ba->normal, ba->normal + 3), (std::vector<int16_t>{-256, 0, 0}));
    EXPECT_EQ(ab->point[0], 7);
    EXPECT_EQ(ContactWith(w.box, w.box), nullptr);
    EXPECT_EQ(ContactWith(w.box, w.room), nullptr);  // the container is no neighbour

    // Moving apart drops the contact on both sides; coming back restores one.
    next->Translate(Vec3{F(10), 0, 0});
    EXPECT_EQ(ContactCount(w.box), 0);
    EXPECT_EQ(ContactCount(next), 0);
    next->Translate(Vec3{F(-10), 0, 0});
    EXPECT_EQ(ContactCount(w.box), 1);
    EXPECT_EQ(ContactCount(next), 1);

    O_Object3D::DetachChild(w.room, next);
    EXPECT_EQ(ContactCount(w.box), 0);
    next->Destroy();
    FreeWorld(w.world);
}

TEST(Contacts, OverlappingBoxesWithoutSeparatingFaceMeetBetweenCentres) {
    BoxInRoom w = MakeBoxInRoom();
    // A large box overlapping the small one: no face of either has the other
    // wholly outside, so the point lies between the centres, nearer the
    // smaller sphere's centre.
    O_Object3D* big = AddBox(w.room, 4, 4, 0, 12, 8, 2);
    const ContactRecord* c = ContactWith(w.box, big);
    ASSERT_NE(c, nullptr);
    // Centres (6, 6, 1) and (8, 6, 1), radii 2 and 5: (25·6 + 4·8) / 29 = 6.3.
    EXPECT_EQ(c->point[0], 6);
    EXPECT_EQ(std::vector<int16_t>(c->normal, c->normal + 3), (std::vector<int16_t>{256, 0, 0}));
    FreeWorld(w.world);
}

TEST(Contacts, GroupMembersMeetTheirContainersOtherObjects) {
    GroupInRoom w = MakeGroupInRoom();
    O_Object3D* beside = AddBox(w.room, 4, 2, 0, 6, 4, 2);  // touches a at x = 4
    EXPECT_NE(ContactWith(beside, w.a), nullptr);
    EXPECT_NE(ContactWith(w.a, beside), nullptr);
    EXPECT_EQ(ContactWith(beside, w.b), nullptr);  // far from b
    FreeWorld(w.world);
}
