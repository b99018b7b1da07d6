/*
 * Exercises the object tree through small hand-built scenes: a world with a room, a box or a group
 * is set up, one or two edits are made, and the results are read back from public fields. Edits on
 * one object are mostly checked on another, such as a parent's render node, a group's box, a
 * child's vertices or a neighbour's surface, because keeping these in step is what the tree has to
 * do. Expected values are exact, except after a rotation. A box that ends a test without a parent
 * is destroyed by the test itself, while objects still under the world's root are left to
 * FreeWorld.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/array.h"
#include "core/placement.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/light.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/surface.h"
#include "world/world.h"
#include "world_builder.h"

using namespace world_builder;

namespace {

// Converts to fixed point with 65536 steps per unit, so F(0.5) is 32768. Fractions finer than
// 1/65536 are lost, which matters for values such as F(M_PI / 2).
constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

// Copies the six values into a vector so that EXPECT_EQ compares contents rather than addresses
// and prints the whole box on failure. The order is the three minima, then the three maxima: a box
// from (1, 1, 1) to (2, 2, 2) reads {1, 1, 1, 2, 2, 2}.
std::vector<int16_t> Box(const int16_t box[6]) { return std::vector<int16_t>(box, box + 6); }

// The caller keeps the returned unit and must call Delete() on it, even after passing it to
// SetUnit.
O_Unit* NewUnit(double scale) {
    O_Unit* u = new O_Unit;
    u->Init();
    u->SetScale(scale);
    return u;
}

// The list's elements are pointers, so Append is given the address of each pointer. Callers
// destroy the list and the objects separately.
O_Array* ListOf(std::initializer_list<O_Object3D*> objects) {
    O_Array* list = new O_Array;
    list->Init(0, sizeof(O_Object3D*), 4);
    for (O_Object3D* o : objects) list->Append(&o);
    return list;
}

// Looks only at direct children of the node. A node may have no child list at all, which counts as
// not having the child; At returns the address of a slot, hence the double dereference.
bool NodeHasChild(const RenderNode* node, const O_Object3D* object) {
    if (!node->childList) return false;
    for (int32_t i = 0; i < node->childList->Count(); ++i)
        if ((*node->childList->At<RenderNode*>(i))->object == object) return true;
    return false;
}

// Returns a copy, so a vertex saved before an edit keeps its old value when the world vertices are
// recomputed.
Vec3 WorldVertex(const O_Object3D* o, int32_t i) { return *o->worldVertices->At<Vec3>(i); }

}  // namespace

TEST(World, InitMakesPlaceholderRootAndTouchSkipsZero) {
    O_World* world = NewWorld();
    EXPECT_EQ(world->stamp, 1);
    ASSERT_NE(world->root, nullptr);
    EXPECT_EQ(world->root->kind, KIND_PLACEHOLDER);
    EXPECT_EQ(world->root->world, world);
    world->Touch();
    EXPECT_EQ(world->stamp, 2);
    // The stamp is put at its highest 16-bit value so that the next Touch has to wrap. It must
    // land on 1, not 0.
    world->stamp = 0xFFFF;
    world->Touch();
    EXPECT_EQ(world->stamp, 1);
    FreeWorld(world);
}

TEST(ObjectTree, AttachKeepsWorldPlacementAndDetachRestoresIt) {
    O_World* world = NewWorld();
    O_Object3D* room = AddRoom(world);
    // Moving the room off the origin makes local and world coordinates differ; otherwise the
    // conversion on attaching could not be seen.
    room->Translate(Vec3{F(10), 0, 0});
    O_Object3D* box = NewBox(world, 0, 0, 0, 1, 1, 1);
    box->SetPosition(Vec3{F(3), F(4), F(5)});
    Vec3 before = WorldVertex(box, 0);

    O_Object3D::AttachChild(room, box);
    EXPECT_EQ(box->parent, room);
    // The world position 3 becomes 3 - 10 = -7 relative to the room, and detaching below turns it
    // back into -7 + 10 = 3.
    EXPECT_EQ(box->localPlacement->GetPosition(), (Vec3{F(-7), F(4), F(5)}));
    // Attaching never recomputes the world data: it is unchanged by design.
    EXPECT_EQ(WorldVertex(box, 0), before);
    // Recomputes the world data from the new local placement. Getting the same vertex shows that
    // the converted position is right, and not merely that the old data was left alone.
    box->UpdatePlacement();
    EXPECT_EQ(WorldVertex(box, 0), before);
    EXPECT_TRUE(NodeHasChild(room->renderNode, box));
    EXPECT_EQ(box->FirstSolidAncestor(), room);

    O_Object3D::DetachChild(room, box);
    EXPECT_EQ(box->parent, nullptr);
    EXPECT_EQ(box->localPlacement->GetPosition(), (Vec3{F(3), F(4), F(5)}));
    EXPECT_FALSE(NodeHasChild(room->renderNode, box));
    EXPECT_EQ(room->ChildCount(), 0);
    box->Destroy();
    FreeWorld(world);
}

TEST(ObjectTree, MovingAParentMovesTheChildren) {
    BoxInRoom w = MakeBoxInRoom();
    Vec3 before = WorldVertex(w.box, 0);
    // No call is made on the box: its world vertices and world box must be refreshed by the room's
    // Translate. The box spans 5 to 7 in x and y beforehand, so adding (1, 2) gives 6 to 8 and 7
    // to 9.
    w.room->Translate(Vec3{F(1), F(2), 0});
    Vec3 after = WorldVertex(w.box, 0);
    EXPECT_EQ(after.x, before.x + F(1));
    EXPECT_EQ(after.y, before.y + F(2));
    EXPECT_EQ(Box(w.box->worldBox), (std::vector<int16_t>{6, 7, 0, 8, 9, 2}));
    FreeWorld(w.world);
}

TEST(ObjectTree, RotateAboutTakesTheCentreInWorldCoordinates) {
    BoxInRoom w = MakeBoxInRoom();
    w.room->Translate(Vec3{F(100), 0, 0});
    // A quarter turn in the x-y plane about the box's world corner (105, 5):
    // that corner stays, the opposite one (107, 7) goes to (103, 7).
    w.box->RotateAbout(Vec3{0, 0, F(M_PI / 2)}, Vec3{F(105), F(5), 0});
    // Eight steps of 1/65536, about 0.00012 of a unit. The angle is itself cut to fixed point, so
    // x and y can't be expected to match exactly, while z is untouched by this turn and is
    // compared exactly.
    const Fixed tolerance = 8;
    Vec3 corner = WorldVertex(w.box, 0), opposite = WorldVertex(w.box, 2);
    EXPECT_NEAR(corner.x, F(105), tolerance);
    EXPECT_NEAR(corner.y, F(5), tolerance);
    EXPECT_NEAR(opposite.x, F(103), tolerance);
    EXPECT_NEAR(opposite.y, F(7), tolerance);
    EXPECT_EQ(opposite.z, F(2));
    FreeWorld(w.world);
}

TEST(ObjectTree, UnitsRescaleWhenObjectsMeet) {
    O_World* world = NewWorld();
    O_Object3D* room = AddRoom(world);
    O_Unit* half = NewUnit(0.5);
    room->SetUnit(half);
    O_Object3D* box = NewBox(world, 1, 2, 3, 4, 5, 6);
    O_Unit* one = NewUnit(1.0);
    box->SetUnit(one);
    box->SetPosition(Vec3{F(1), 0, 0});

    O_Object3D::AttachChild(room, box);
    // r = 1.0 / 0.5: every coordinate doubles, and the box inherits the unit.
    EXPECT_EQ(box->z0, F(6));
    EXPECT_EQ(box->z1, F(12));
    EXPECT_EQ(*box->outline->At<Vec2>(0), (Vec2{F(2), F(4)}));
    // The box drops its own unit on attaching, and GetUnit then finds the room's through the
    // parent.
    EXPECT_EQ(box->unit, nullptr);
    EXPECT_EQ(box->GetUnit(), room->unit);
    EXPECT_EQ(Box(box->localBox), (std::vector<int16_t>{2, 4, 6, 8, 10, 12}));

    // Detaching gives the box a copy of the unit (no rescale: same scale).
    O_Object3D::DetachChild(room, box);
    ASSERT_NE(box->unit, nullptr);
    EXPECT_EQ(box->unit->GetScale(), 0.5);
    EXPECT_EQ(box->z1, F(12));

    // Within 0.9999 .. 1.0001 nothing is rescaled.
    O_Unit* close = NewUnit(0.5 * 1.00005);
    box->SetUnit(close);
    EXPECT_EQ(box->z1, F(12));
    EXPECT_EQ(box->unit->GetScale(), 0.5 * 1.00005);

    for (O_Unit* u : {half, one, close}) u->Delete();
    box->Destroy();
    FreeWorld(world);
}

TEST(ObjectTree, UnitScalesThatNoFixedCanHoldLeaveGeometryAlone) {
    O_World* world = NewWorld();
    // Rescaling needs the ratio of two unit scales as a fixed-point factor. Against a scale of
    // 1.0, zero, infinity and NaN give no usable ratio and -2.0 gives a negative one. With 1e-6
    // and 1e6 the ratio is either a million, too large, or a millionth, below the smallest step of
    // 1/65536.
    const double bad[] = {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), 1e-6, 1e6};
    for (double scale : bad) {
        O_Object3D* box = NewBox(world, 1, 1, 1, 2, 2, 2);
        // The box first gets a valid unit, so that the bad one has a scale to be compared with.
        O_Unit* mine = NewUnit(1.0);
        box->SetUnit(mine);
        O_Unit* other = NewUnit(scale);
        box->SetUnit(other);
        EXPECT_EQ(box->z1, F(2)) << scale;
        EXPECT_EQ(*box->outline->At<Vec2>(0), (Vec2{F(1), F(1)})) << scale;
        // The unit copy is still stored.
        EXPECT_TRUE(box->unit->GetScale() == scale || std::isnan(scale)) << scale;
        mine->Delete();
        other->Delete();
        box->Destroy();
    }
    FreeWorld(world);
}

TEST(ObjectTree, RescaleScalesGeometrySlicesAndPositionOnly) {
    O_World* world = NewWorld();
    O_Object3D* box = NewBox(world, 1, 1, 0, 2, 2, 3);
    box->dx1 = F(0.5);
    box->slices = new O_Array;
    box->slices->Init(0, sizeof(O_Plane*), 4);
    O_Slice* slice = new O_Slice;
    slice->Init(0, 0, -FIXED_ONE, F(2));
    slice->SetLine(Vec2{F(1), 0}, Vec2{0, F(3)});
    // The list holds O_Plane pointers and Append takes the address of one, so the slice is first
    // converted to its base pointer in a variable of the right type.
    O_Plane* plane = slice;
    box->slices->Append(&plane);
    box->SetPosition(Vec3{F(1), F(-1), F(0.5)});
    box->SetScale(Vec3{F(3), FIXED_ONE, FIXED_ONE});
    O_Object3D* inner = AddBox(box, 1, 1, 1, 2, 2, 2);

    // Lengths double: z1 goes from 3 to 6, dx1 from 0.5 to 1, the slice's distance from 2 to 4.
    // The placement's scale is a plain factor; doubling it along with the outline would enlarge
    // the box four times.
    box->Rescale(F(2));
    EXPECT_EQ(box->z1, F(6));
    EXPECT_EQ(box->dx1, F(1));
    EXPECT_EQ(*box->outline->At<Vec2>(2), (Vec2{F(4), F(4)}));
    EXPECT_EQ(box->localPlacement->GetPosition(), (Vec3{F(2), F(-2), F(1)}));
    EXPECT_EQ(box->localPlacement->GetScale().x, F(3));  // scale stays
    EXPECT_EQ(slice->d, F(4));
    EXPECT_EQ(slice->lineEnd, (Vec2{0, F(6)}));  // a design slice scales its line too
    EXPECT_EQ(inner->z1, F(4));                   // children follow
    FreeWorld(world);
    box->Destroy();
}

TEST(ObjectTree, ColourWhichSidesAndMaterial) {
    O_World* world = NewWorld();
    O_Object3D* box = NewBox(world, 0, 0, 0, 1, 1, 1);
    const Colour red{0xFF00, 0, 0}, blue{0, 0, 0xFF00};
    // SIDE_INSIDE sets side 0 only, so side 2 stays black until the SIDE_OUTSIDE call, which in
    // turn leaves side 0 red.
    box->SetColor(red, 0xFFFF, SIDE_INSIDE);
    EXPECT_EQ(box->GetColor(0), red);
    EXPECT_EQ(box->GetColor(2), (Colour{0, 0, 0}));
    box->SetColor(blue, 0xFFFF, SIDE_OUTSIDE);
    EXPECT_EQ(box->GetColor(1), blue);  // any non-zero flag is side 2
    EXPECT_EQ(box->GetColor(0), red);
    // An opening colours both sides whatever `which` says.
    box->SetColor(blue, 0x0800, SIDE_INSIDE);
    EXPECT_EQ(box->GetColor(0), blue);
    EXPECT_EQ(box->GetColor(2), blue);
    EXPECT_EQ(box->GetMaterial(), 0x0800);
    // Faces follow at once.
    O_Face* f = box->FindFaceRecord(0);
    EXPECT_EQ(f->colourSide0, blue);
    EXPECT_EQ(f->material, 0x0800);
    // The root is a placeholder and answers with black and material 0.
    EXPECT_EQ(world->root->GetColor(0), (Colour{0, 0, 0}));
    EXPECT_EQ(world->root->GetMaterial(), 0);
    box->Destroy();
    FreeWorld(world);
}

TEST(ObjectTree, CrossingTheOpaqueThresholdTellsConnectedSurfaces) {
    BoxInRoom w = MakeBoxInRoom();
    // The first box spans x from 5 to 7 and this one from 7 to 9, so they touch at x = 7. The link
    // between their surfaces is entered by hand below, in one direction only, from s to t.
    O_Object3D* other = AddBox(w.room, 7, 5, 0, 9, 7, 2);
    O_Surface* s = w.box->GetSurface(1);
    O_Surface* t = other->GetSurface(3);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t, nullptr);
    // A shared piece of s lies against t.
    s->shared[0] = new O_Array;
    s->shared[0]->Init(0, sizeof(SurfaceLink), 4);
    SurfaceLink entry{other, t};
    s->shared[0]->Append(&entry);

    w.box->SetColor(Colour{0, 0, 0}, 0x1000, SIDE_BOTH);  // see-through: s's sides gain content
    for (int side = 0; side < 3; ++side) EXPECT_EQ(t->sideUse[side][1], 1) << side;
    // Only a change from opaque to see-through or back may alter the neighbour's counts. Going
    // from 0x1000 to 0x2000 stays on the see-through side, so the count must remain 1 for the
    // return to opaque to bring it to 0.
    w.box->SetColor(Colour{0, 0, 0}, 0x2000, SIDE_BOTH);  // still see-through: no change
    for (int side = 0; side < 3; ++side) EXPECT_EQ(t->sideUse[side][1], 1) << side;
    w.box->SetColor(Colour{0, 0, 0}, 0xF000, SIDE_BOTH);  // opaque again
    for (int side = 0; side < 3; ++side) EXPECT_EQ(t->sideUse[side][1], 0) << side;
    FreeWorld(w.world);
}

TEST(ObjectTree, NoRenderReachesMembersOfNestedGroups) {
    GroupInRoom w = MakeGroupInRoom();
    O_Object3D* inner = NewGroup(w.world);
    O_Object3D::AttachChild(w.group, inner);
    O_Object3D* deep = AddBox(inner, 1, 1, 1, 2, 2, 2);
    // The flag has to pass through the inner group to reach deep, two levels down, but must not
    // travel up to the room.
    w.group->SetNoRender(1);
    for (O_Object3D* o : {w.group, w.a, w.b, inner, deep}) EXPECT_EQ(o->GetNoRender(), 1);
    EXPECT_EQ(w.room->GetNoRender(), 0);
    // A prism's flag stays its own.
    w.room->SetNoRender(1);
    EXPECT_EQ(w.room->GetNoRender(), 1);
    FreeWorld(w.world);
}

TEST(ObjectTree, GroupBoxesFollowMembersThroughNestedGroups) {
    GroupInRoom w = MakeGroupInRoom();
    EXPECT_EQ(Box(w.group->worldBox), (std::vector<int16_t>{2, 2, 0, 9, 12, 3}));
    // An empty group must add nothing to the outer box. If it counted as a box at the origin, the
    // minima checked after deep leaves would be 0 instead of 2.
    O_Object3D* inner = NewGroup(w.world);
    O_Object3D::AttachChild(w.group, inner);
    O_Object3D* deep = AddBox(inner, 1, 1, 1, 2, 2, 2);
    // The outer group grows when a member of the inner group arrives ...
    EXPECT_EQ(Box(inner->worldBox), (std::vector<int16_t>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(Box(w.group->worldBox), (std::vector<int16_t>{1, 1, 0, 9, 12, 3}));
    // ... moves ...
    deep->Translate(Vec3{F(-1), 0, F(10)});
    EXPECT_EQ(Box(w.group->worldBox), (std::vector<int16_t>{0, 1, 0, 9, 12, 12}));
    // ... and leaves.
    O_Object3D::DetachChild(inner, deep);
    EXPECT_EQ(Box(w.group->worldBox), (std::vector<int16_t>{2, 2, 0, 9, 12, 3}));
    deep->Destroy();
    FreeWorld(w.world);
}

TEST(ObjectTree, GroupMembersStandInTheContainer) {
    GroupInRoom w = MakeGroupInRoom();
    // Groups are passed over when looking for a solid ancestor and have no render nodes, so the
    // members' nodes hang directly under the room's. TopGroup returns the object itself when it is
    // in no group, as for the room.
    EXPECT_EQ(w.a->FirstSolidAncestor(), w.room);
    EXPECT_EQ(w.a->TopGroup(), w.group);
    EXPECT_EQ(w.room->TopGroup(), w.room);
    EXPECT_EQ(w.group->RenderNodeCount(), 0);
    EXPECT_TRUE(NodeHasChild(w.room->renderNode, w.a));
    EXPECT_TRUE(NodeHasChild(w.room->renderNode, w.b));
    EXPECT_EQ(w.room->FirstSolidAncestor(), w.world->root);
    EXPECT_EQ(w.world->root->FirstSolidAncestor(), nullptr);
    FreeWorld(w.world);
}

TEST(ObjectTree, AttachChildrenSkipsBlankObjects) {
    O_World* world = NewWorld();
    O_Object3D* room = AddRoom(world);
    O_Object3D* blank = world->CreateObject();
    // Init alone gives the object no geometry. AttachChildren must pass over it and still attach
    // the box that follows it in the list.
    blank->Init(world);
    O_Object3D* box = NewBox(world, 1, 1, 0, 2, 2, 1);
    O_Array* list = ListOf({blank, box});
    O_Object3D::AttachChildren(room, list);
    EXPECT_EQ(room->ChildCount(), 1);
    EXPECT_EQ(room->Child(0), box);
    EXPECT_EQ(blank->parent, nullptr);
    ASSERT_NE(room->renderNode->childList, nullptr);
    // A skipped object must not leave a null slot, since code walking the child list dereferences
    // each entry.
    for (int32_t i = 0; i < room->renderNode->childList->Count(); ++i)
        EXPECT_NE(*room->renderNode->childList->At<RenderNode*>(i), nullptr);

    O_Array* again = ListOf({box});
    O_Object3D::DetachChildren(room, again);
    EXPECT_EQ(room->ChildCount(), 0);
    // The child list itself survives when its last entry goes: it is empty, not null.
    EXPECT_EQ(room->renderNode->childList->Count(), 0);
    list->Destroy();
    again->Destroy();
    blank->Destroy();
    box->Destroy();
    FreeWorld(world);
}

TEST(ObjectTree, DestroyChildrenLeavesNoNodeBehind) {
    BoxInRoom w = MakeBoxInRoom();
    ASSERT_TRUE(NodeHasChild(w.room->renderNode, w.box));
    // Destroys the box too, so w.box must not be used after this call. The children array becomes
    // null, whereas the render node keeps an empty child list.
    w.room->DestroyChildren();
    EXPECT_EQ(w.room->children, nullptr);
    EXPECT_EQ(w.room->renderNode->childList->Count(), 0);
    FreeWorld(w.world);
}

TEST(ObjectTree, LightsAreInheritedAndShadeFaces) {
    BoxInRoom w = MakeBoxInRoom();
    EXPECT_EQ(w.box->GetLights(), nullptr);
    AddWhiteLight(w.room, 0, 0, 256);
    EXPECT_EQ(w.box->GetLights(), w.room->lights);
    // With a list to inherit, EnsureLights returns that same list and makes no new one. Only after
    // the detach below, when nothing is inherited, does the box get a list of its own.
    EXPECT_EQ(w.box->EnsureLights(), w.room->lights);
    w.box->SetColor(Colour{0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF, SIDE_BOTH);
    // The box's top face looks up: its outside is lit by the room's light,
    // its inside (normal down) by the same inherited list, from behind.
    O_Face* top = w.box->FindFaceRecord(0);
    EXPECT_EQ(top->litColourSide2, (Colour{0xFFFE, 0xFFFE, 0xFFFE}));
    // Shade levels run opposite to brightness: 1 goes with the almost full colour 0xFFFE, 31 with
    // black. Index 0 belongs to side 0 and index 1 to side 2.
    EXPECT_EQ(top->shadeLevel[1], 1);
    EXPECT_EQ(top->litColourSide0, (Colour{0, 0, 0}));
    EXPECT_EQ(top->shadeLevel[0], 31);

    // Detaching keeps the unit copy but not the inherited lights.
    O_Object3D::DetachChild(w.room, w.box);
    EXPECT_EQ(w.box->GetLights(), nullptr);
    // Losing the inherited lights must reshade the faces at once, so the outside drops from level
    // 1 to 31.
    EXPECT_EQ(w.box->FindFaceRecord(0)->shadeLevel[1], 31);
    O_LightList* own = w.box->EnsureLights();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(w.box->lights, own);
    w.box->SetLights(nullptr);
    EXPECT_EQ(w.box->lights, nullptr);
    w.box->Destroy();
    FreeWorld(w.world);
}

TEST(ObjectTree, TextsFlagsAndPredicates) {
    O_World* world = NewWorld();
    O_Object3D* box = NewBox(world, 0, 0, 0, 1, 1, 1);
    const uint8_t name[] = {'D', 'o', 'o', 'r'};
    uint8_t buffer[8] = {};
    // CopyName returns the number of bytes copied, or -1 both when no name is set and when the
    // buffer is too small, as with 3 bytes for the four of "Door". No room is needed for a
    // terminator: CopyData below fits one byte into a size of 1.
    EXPECT_EQ(box->CopyName(buffer, 8), -1);
    box->SetName(name, 4);
    EXPECT_EQ(box->GetName()->Count(), 4);
    EXPECT_EQ(box->CopyName(buffer, 3), -1);
    EXPECT_EQ(box->CopyName(buffer, 8), 4);
    EXPECT_EQ(buffer[3], 'r');
    // A second SetName replaces the text instead of adding to it, so the count is 2, not 6.
    box->SetName(name, 2);
    EXPECT_EQ(box->GetName()->Count(), 2);
    box->SetData(name, 1);
    EXPECT_EQ(box->CopyData(buffer, 1), 1);

    EXPECT_TRUE(box->IsSlab());
    EXPECT_FALSE(box->IsPointed());
    EXPECT_EQ(box->ApexCount(), 1);
    EXPECT_FALSE(box->HasApexOffset());
    EXPECT_FALSE(box->IsScaled());
    EXPECT_FALSE(box->IsRotated());
    box->SetOutlineMode(OUTLINE_REGULAR);
    EXPECT_TRUE(box->IsRegularPolygon());
    // The predicates read the shape field directly, so assigning it is enough to change the apex
    // count from 1 to 2.
    box->shape = SHAPE_DOUBLE_ROUNDED;
    EXPECT_TRUE(box->IsRounded());
    EXPECT_EQ(box->ApexCount(), 2);
    box->SetScale(Vec3{FIXED_ONE, F(2), FIXED_ONE});
    box->SetRotation(Vec3{0, F(0.5), 0});
    EXPECT_TRUE(box->IsScaled());
    EXPECT_TRUE(box->IsRotated());
    EXPECT_EQ(world->root->ApexCount(), 0);
    box->Destroy();
    FreeWorld(world);
}

TEST(ObjectTree, PlacementEditsMoveGroupsButNotTheRoot) {
    GroupInRoom w = MakeGroupInRoom();
    // Translate on the root has no effect, and its position stays at zero.
    w.world->root->Translate(Vec3{F(1), 0, 0});
    EXPECT_EQ(w.world->root->localPlacement->GetPosition(), (Vec3{0, 0, 0}));
    // Moving a group moves its members and its box.
    w.group->Translate(Vec3{F(1), 0, 0});
    EXPECT_EQ(Box(w.a->worldBox), (std::vector<int16_t>{3, 2, 0, 5, 4, 2}));
    EXPECT_EQ(Box(w.group->worldBox), (std::vector<int16_t>{3, 2, 0, 10, 12, 3}));
    FreeWorld(w.world);
}

TEST(ObjectTree, StatisticsAndCounts) {
    GroupInRoom w = MakeGroupInRoom();
    O_Surface* s = w.a->GetSurface(0);
    ASSERT_NE(s, nullptr);
    ObjectStats stats{};
    // The bogus starting value shows that CountStats clears the structure first; adding to it
    // would give 104.
    stats.objects = 99;
    w.world->root->CountStats(&stats);
    // The five are the root placeholder, the group and three prisms: the room, a and b. Each prism
    // has six surfaces, which makes 18.
    EXPECT_EQ(stats.objects, 5);
    EXPECT_EQ(stats.placeholders, 1);
    EXPECT_EQ(stats.groups, 1);
    EXPECT_EQ(stats.prisms, 3);
    EXPECT_EQ(stats.meshes, 0);
    EXPECT_EQ(stats.surfaces, 18);
    EXPECT_EQ(stats.solidSurfaces, 18);
    EXPECT_EQ(stats.slices, 0);
    EXPECT_EQ(stats.features, 0);
    // Without the flag only the three prisms count; passing true adds the group and the
    // placeholder.
    EXPECT_EQ(w.world->root->CountObjects(false), 3);
    EXPECT_EQ(w.world->root->CountObjects(true), 5);
    FreeWorld(w.world);
}
