// Prism edits: the surface slots follow the faces they belong to.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/array.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/prism_edit.h"
#include "world/surface.h"
#include "world/world.h"
#include "world_builder.h"

using namespace world_builder;

namespace {

// A detached prism over an n-gon-like outline (a rectangle for 4 points,
// further points pushed out on the right side), every slot filled.
struct Prism {
    O_World* world;
    O_Object3D* o;
    std::vector<O_Surface*> before;  // the surface of each slot before the edit
};

Prism MakePrism(uint8_t shape, int32_t levels, int32_t points, int32_t z0, int32_t z1, bool fill = true) {
    Prism p{NewWorld(), nullptr, {}};
    p.o = p.world->CreateObject();
    p.o->Init(p.world);
    O_Array* outline = Rectangle(0, 0, 10, 10);
    for (int32_t i = 4; i < points; ++i) {
        Vec2 q{(10 + i) << 16, (9 - i) << 16};  // further along the last edge, outside it
        outline->Insert(3, &q);
    }
    p.o->MakePrism(3, SHAPE_SLAB, outline, z0 << 16, z1 << 16);
    outline->Destroy();
    if (shape != SHAPE_SLAB) p.o->SetShape(shape, levels);
    O_Object3D::AttachChild(p.world->root, p.o);
    if (fill)
        for (int32_t i = 0; i < p.o->SurfaceCount(); ++i) p.before.push_back(p.o->GetSurface(i));
    return p;
}

std::vector<O_Surface*> Slots(const O_Object3D* o) {
    std::vector<O_Surface*> out;
    for (int32_t i = 0; o->surfaces && i < o->surfaces->Count(); ++i) out.push_back(*o->surfaces->At<O_Surface*>(i));
    return out;
}

// Expected slots: indices into `before`, -1 for an empty slot.
std::vector<O_Surface*> Expect(const Prism& p, std::initializer_list<int> from) {
    std::vector<O_Surface*> out;
    for (int i : from) out.push_back(i < 0 ? nullptr : p.before[size_t(i)]);
    return out;
}

}  // namespace

TEST(PrismEdit, ShapeChangesMoveSlotsWhereFacesAppearAndVanish) {
    {
        Prism p = MakePrism(SHAPE_SLAB, 1, 4, 2, 0);  // z0 > z1: slot 0 is the top cap
        ASSERT_EQ(p.before.size(), 6u);
        p.o->SetShape(SHAPE_POINTED, 1);
        EXPECT_EQ(p.o->shape, SHAPE_POINTED);
        EXPECT_EQ(Slots(p.o), Expect(p, {1, 2, 3, 4, 5}));
        FreeWorld(p.world);
    }
    {
        Prism p = MakePrism(SHAPE_POINTED, 1, 4, 0, 2);  // cap in slot 0
        ASSERT_EQ(p.before.size(), 5u);
        p.o->SetShape(SHAPE_DOUBLE_POINTED, 1);
        EXPECT_EQ(Slots(p.o), Expect(p, {-1, -1, -1, -1, 1, 2, 3, 4}));
        EXPECT_EQ(p.o->SurfaceCount(), 8);
        FreeWorld(p.world);
    }
    {
        Prism p = MakePrism(SHAPE_ROUNDED, 3, 5, 0, 2);
        ASSERT_EQ(p.before.size(), 16u);
        p.o->SetLevels(4);
        std::vector<O_Surface*> expected = {p.before[0], nullptr, nullptr, nullptr, nullptr, nullptr};
        for (int i = 1; i < 16; ++i) expected.push_back(p.before[size_t(i)]);
        EXPECT_EQ(Slots(p.o), expected);
        EXPECT_EQ(p.o->levels, 4);
        FreeWorld(p.world);
    }
    {
        Prism p = MakePrism(SHAPE_SLAB, 1, 4, 0, 2);
        p.o->SetShape(SHAPE_ROUNDED, 1);  // one level: stored as pointed
        EXPECT_EQ(p.o->shape, SHAPE_POINTED);
        p.o->SetLevels(3);  // not rounded: nothing
        EXPECT_EQ(p.o->levels, 1);
        p.o->SetShape(SHAPE_SLAB, 1);  // and back: the cap slot comes back empty
        EXPECT_EQ(p.o->shape, SHAPE_SLAB);
        EXPECT_EQ(Slots(p.o), Expect(p, {0, 1, 2, 3, 4, -1}));
        FreeWorld(p.world);
    }
}

TEST(PrismEdit, LevelCountsAreClampedToWhatCanBeBuilt) {
    Prism p = MakePrism(SHAPE_ROUNDED, 3, 4, 0, 2);
    p.o->SetLevels(0);
    EXPECT_EQ(p.o->levels, 1);
    EXPECT_EQ(p.o->shape, SHAPE_POINTED);
    EXPECT_TRUE(p.o->IsValid());
    p.o->SetShape(SHAPE_DOUBLE_ROUNDED, 60000);
    EXPECT_EQ(p.o->levels, MaxPrismLevels(SHAPE_DOUBLE_ROUNDED, 4));
    EXPECT_TRUE(p.o->IsValid());
    EXPECT_EQ(p.o->SurfaceCount(), 2 * 4 * p.o->levels);
    EXPECT_LE(p.o->SurfaceCount(), INT16_MAX);
    EXPECT_GT(p.o->SurfaceCount(), INT16_MAX - 8);
    FreeWorld(p.world);

    // Slice surfaces share the signed 16-bit indices: they leave fewer levels.
    Prism q = MakePrism(SHAPE_ROUNDED, 3, 4, 0, 2);
    for (int i = 0; i < 3; ++i) {
        O_Plane* plane = q.o->NewPlane();
        plane->Init(0, 0, -FIXED_ONE, 100 << 16);  // keeps everything below z = 100
        q.o->AddSlice(plane);
    }
    q.o->SetLevels(60000);
    EXPECT_EQ(q.o->levels, MaxPrismLevels(SHAPE_ROUNDED, 4, 3));
    EXPECT_TRUE(q.o->IsValid());
    EXPECT_LE(q.o->SurfaceCount(), INT16_MAX);
    EXPECT_NE(q.o->renderNode, nullptr);
    FreeWorld(q.world);
}

TEST(PrismEdit, OutlinePointsInsertAndDelete) {
    Prism p = MakePrism(SHAPE_SLAB, 1, 4, 0, 2);
    O_Object3D* o = p.o;
    // Slots: 0 top cap, 1..4 sides (side j between points j-1 and j), 5 bottom cap.
    o->InsertOutlinePoint(4, Vec2{5 << 16, -(3 << 16)});  // splits the closing edge
    EXPECT_EQ(o->OutlineCount(), 5);
    EXPECT_EQ(Slots(o), Expect(p, {0, 1, 2, 3, 4, -1, 5}));
    o->DeleteOutlinePoint(4);
    EXPECT_EQ(o->OutlineCount(), 4);
    EXPECT_EQ(Slots(o), Expect(p, {0, 1, 2, 3, 4, 5}));
    o->DeleteOutlinePoint(1);
    EXPECT_EQ(o->OutlineCount(), 3);
    EXPECT_EQ(Slots(o), Expect(p, {0, 1, 3, 4, 5}));
    o->DeleteOutlinePoint(0);  // never below three points
    EXPECT_EQ(o->OutlineCount(), 3);
    o->InsertOutlinePoint(7, Vec2{0, 0});  // out of range
    EXPECT_EQ(o->OutlineCount(), 3);

    o->AddOutlinePoints(2);
    EXPECT_EQ(o->OutlineCount(), 5);
    EXPECT_EQ(Slots(o), Expect(p, {0, 1, 3, 4, -1, -1, 5}));
    o->RemoveOutlinePoints(2);
    EXPECT_EQ(Slots(o), Expect(p, {0, 1, 3, 4, 5}));
    o->RemoveOutlinePoints(1);  // would leave two points
    EXPECT_EQ(o->OutlineCount(), 3);
    FreeWorld(p.world);
}

TEST(PrismEdit, RingsOfARoundedPrismMoveRingByRing) {
    Prism p = MakePrism(SHAPE_ROUNDED, 2, 4, 0, 2);  // 1 cap + 2 rings of 4
    ASSERT_EQ(p.before.size(), 9u);
    p.o->InsertOutlinePoint(2, Vec2{3 << 16, 12 << 16});
    EXPECT_EQ(Slots(p.o), Expect(p, {0, 1, 2, -1, 3, 4, 5, 6, -1, 7, 8}));
    FreeWorld(p.world);
}

TEST(PrismEdit, FlipRangeCarriesTheCapAndTheRings) {
    {
        Prism p = MakePrism(SHAPE_SLAB, 1, 4, 0, 2);
        std::vector<Vec3> before;
        for (int32_t i = 0; i < p.o->localVertices->Count(); ++i) before.push_back(*p.o->localVertices->At<Vec3>(i));
        p.o->FlipRange();
        ASSERT_EQ(p.o->localVertices->Count(), int32_t(before.size()));
        for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(*p.o->localVertices->At<Vec3>(int32_t(i)), before[i]);
        EXPECT_EQ(Slots(p.o), Expect(p, {0, 1, 2, 3, 4, 5}));
        FreeWorld(p.world);
    }
    {
        Prism p = MakePrism(SHAPE_POINTED, 1, 4, 0, 2);  // cap at z1 = 2, apex at 0
        p.o->FlipRange();
        EXPECT_EQ(p.o->z0, 2 << 16);
        EXPECT_EQ(Slots(p.o), Expect(p, {1, 2, 3, 4, 0}));
        // The apex is now at depth 2, the cap face (still the same surface) at 0.
        EXPECT_EQ(p.o->localBox[5], 2);
        EXPECT_EQ(p.o->CapSurfaceIndex(-1), 4);
        FreeWorld(p.world);
    }
    {
        // Three rings: their order relative to the apex reverses.
        Prism p = MakePrism(SHAPE_ROUNDED, 3, 4, 0, 3);
        ASSERT_EQ(p.before.size(), 13u);
        p.o->FlipRange();
        EXPECT_EQ(Slots(p.o), Expect(p, {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4, 0}));
        FreeWorld(p.world);
    }
    // A short array (the slots past its end are empty): the sides still move
    // with the cap, whichever end the cap leaves.
    for (int32_t z0 : {0, 2}) {
        Prism p = MakePrism(SHAPE_POINTED, 1, 4, z0, 2 - z0, false);
        int32_t side0 = p.o->SideSurfaceIndex(0, 0);
        O_Surface* s = p.o->GetSurface(side0);
        p.o->surfaces->SetCount(side0 + 1);
        p.o->FlipRange();
        EXPECT_EQ(p.o->SurfaceAt(p.o->SideSurfaceIndex(0, 0)), s) << z0;
        EXPECT_EQ(p.o->SurfaceAt(side0), side0 == p.o->SideSurfaceIndex(0, 0) ? s : nullptr) << z0;
        FreeWorld(p.world);
    }
}

TEST(PrismEdit, SlicesAddAndRemoveTheirSlot) {
    Prism p = MakePrism(SHAPE_SLAB, 1, 4, 0, 2);
    O_Plane* plane = p.o->NewPlane();
    plane->Init(FIXED_ONE, 0, 0, -(5 << 16));
    p.o->AddSlice(plane);
    EXPECT_EQ(Slots(p.o), Expect(p, {0, 1, 2, 3, 4, 5, -1}));
    O_Surface* cut = p.o->GetSurface(6);
    ASSERT_NE(cut, nullptr);
    EXPECT_NE(cut->FirstFaceRecord(), nullptr);
    O_Plane* stranger = p.o->NewPlane();
    stranger->Init(0, 0, 0, 0);
    EXPECT_EQ(p.o->RemoveSlice(stranger), ARRAY_NOT_FOUND);
    EXPECT_EQ(p.o->RemoveSlice(plane), 0);
    EXPECT_EQ(p.o->SliceCount(), 0);
    EXPECT_EQ(Slots(p.o), Expect(p, {0, 1, 2, 3, 4, 5}));
    plane->Delete();  // removing keeps the plane alive for the caller
    stranger->Delete();
    FreeWorld(p.world);
}

TEST(PrismEdit, EditsWithoutASurfaceArrayLeaveItAbsent) {
    Prism p = MakePrism(SHAPE_ROUNDED, 2, 4, 0, 2, false);
    ASSERT_EQ(p.o->surfaces, nullptr);
    p.o->SetLevels(3);
    p.o->InsertOutlinePoint(1, Vec2{0, 5 << 16});
    p.o->DeleteOutlinePoint(0);
    p.o->SetShape(SHAPE_SLAB, 1);
    p.o->FlipRange();
    O_Plane* plane = p.o->NewPlane();
    plane->Init(0, FIXED_ONE, 0, -(5 << 16));
    p.o->AddSlice(plane);
    EXPECT_EQ(p.o->surfaces, nullptr);
    EXPECT_EQ(p.o->SurfaceCount(), 2 + 4 + 1);
    FreeWorld(p.world);
}

TEST(PrismEdit, RemovedSlotsLoseTheirConnections) {
    BoxInRoom w = MakeBoxInRoom();
    O_Object3D* other = AddBox(w.room, 7, 5, 0, 9, 7, 2);
    ASSERT_GT(w.box->ConnectSurfaces(3, other, 1), 0);
    ASSERT_GT(w.box->ConnectSurfaces(4, other, 2), 0);
    w.box->DeleteOutlinePoint(2);  // removes side 2, disconnects sides 2 and 3
    EXPECT_EQ(other->HasConnections(w.box, 0), 0);
    EXPECT_EQ(other->SurfaceAt(1)->connections[0], nullptr);
    FreeWorld(w.world);
}
