/*
 * Checks how design objects detect contact, classify containment and move between parents in the
 * object tree. A test builds boxes, prisms and groups under the fixture world's root, then either
 * queries a pair for touching faces, bounds or relation, or runs an operation that refiles objects
 * and compares parents and child counts. AddBox takes its corners in plain units, while vectors
 * handed to the objects are fixed point and go through F(). Objects made in a test stay in its
 * world, so later steps of that test still meet the earlier ones.
 */
#include <gtest/gtest.h>

#include "core/placement.h"
#include "design_fixture.h"
#include "world/face.h"
#include "world/surface.h"

using namespace design_fixture;

namespace {

using DesignContainment = DesignTest;

// The pairs (own surface, other surface) whose faces touch.
std::vector<std::pair<int32_t, int32_t>> TouchingPairs(O_DesignObject* a, O_DesignObject* b) {
    // FacesTouch takes the other object's surface before the own one, while a pair stores the own
    // surface first. Swapping i and j here would silently mix up the objects in the normal checks
    // below.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < a->SurfaceCount(); ++i)
        for (int32_t j = 0; j < b->SurfaceCount(); ++j)
            if (a->FacesTouch(b, j, i)) pairs.push_back({i, j});
    return pairs;
}

// The record is dereferenced unchecked, so pass a surface that has a face, such as one FacesTouch
// has just reported.
int16_t NormalX(O_DesignObject* o, int32_t surface) { return o->FindFaceRecord(surface)->worldNormal[0]; }
int16_t NormalZ(O_DesignObject* o, int32_t surface) { return o->FindFaceRecord(surface)->worldNormal[2]; }

TEST_F(DesignContainment, SiblingsSideBySideTouchOnTheSharedFace) {
    O_DesignObject* a = AddBox(world->root, 0, 0, 0, 10, 10, 10);
    O_DesignObject* b = AddBox(world->root, 10, 0, 0, 20, 10, 10);
    auto pairs = TouchingPairs(a, b);
    // An ASSERT, because pairs[0] is read next and must exist.
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_GT(NormalX(a, pairs[0].first), 200);
    EXPECT_LT(NormalX(b, pairs[0].second), -200);
}

TEST_F(DesignContainment, PlaneToleranceIsTwoUnits) {
    struct Case { double gap; size_t pairs; };
    for (Case c : {Case{1.5, 1}, Case{2.5, 0}}) {
        O_DesignObject* a = AddBox(world->root, 0, 0, 0, 10, 10, 10);
        // With a gap of 1.5, b starts at x = 11.5 and still touches; with 2.5 it starts at 12.5
        // and does not.
        O_DesignObject* b = AddBox(world->root, 10 + c.gap, 0, 0, 20, 10, 10);
        EXPECT_EQ(TouchingPairs(a, b).size(), c.pairs) << c.gap;
    }
}

TEST_F(DesignContainment, SharingOnlyAnEdgeIsNoContact) {
    O_DesignObject* a = AddBox(world->root, 0, 0, 0, 10, 10, 10);
    // The facing planes coincide at x = 10, but a's face covers y 0 to 10 and b's 10 to 20, so
    // they share a line without area.
    O_DesignObject* b = AddBox(world->root, 10, 10, 0, 20, 20, 10);  // corner to corner
    EXPECT_TRUE(TouchingPairs(a, b).empty());
}

TEST_F(DesignContainment, AChildOnItsRoomsFloorTouchesIt) {
    O_DesignObject* room = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_DesignObject* box = AddBox(room, 5, 5, 0, 7, 7, 2);
    auto pairs = TouchingPairs(box, room);
    // The box's sides are at least 5 units from the walls and its top is 8 below the ceiling,
    // which leaves the bottom as the one contact.
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_LT(NormalZ(box, pairs[0].first), -200);   // the box's bottom
    EXPECT_LT(NormalZ(room, pairs[0].second), -200); // the room's floor, pointing the same way
}

TEST_F(DesignContainment, ConcaveCapsAreIntersectedExactly) {
    // An L-shaped slab; a box stands in the notch, inside the L's convex hull
    // but on none of its floor.
    O_DesignObject* l = AddPrism(world->root,
                                 {{0, 0}, {0, F(10)}, {F(4), F(10)}, {F(4), F(4)}, {F(10), F(4)}, {F(10), 0}}, 0, 2);
    // Both boxes stand at z = 2, the slab's top, so the outline alone decides. The corner (6, 6)
    // lies below the hull's slanted edge x + y = 14, so a test against the hull would report
    // contact here.
    O_DesignObject* inNotch = AddBox(world->root, 6, 6, 2, 9, 9, 4);
    O_DesignObject* onArm = AddBox(world->root, 1, 6, 2, 3, 9, 4);
    EXPECT_TRUE(TouchingPairs(inNotch, l).empty());
    EXPECT_EQ(TouchingPairs(onArm, l).size(), 1u);
}

TEST_F(DesignContainment, SphereTestDoesNotOverflow) {
    // Boxes overlapping in y and z, 50000 units apart in x.
    O_DesignObject* a = AddBox(world->root, -25010, 0, 0, -25000, 10, 10);
    // The distance of 50000 units exceeds 32767, the outermost coordinate GetBounds uses, so a
    // difference kept in the coordinates' own type could wrap and look small.
    O_DesignObject* b = AddBox(world->root, 25000, 0, 0, 25010, 10, 10);
    EXPECT_EQ(a->BoundsMeet(b), 0);
    O_DesignObject* c = AddBox(world->root, -25000, 0, 0, -24990, 10, 10);
    // Bounds that merely share the plane x = -25000 count as meeting.
    EXPECT_EQ(a->BoundsMeet(c), 1);
}

TEST_F(DesignContainment, RelationsOfFlatPrismsAndEmptyGroups) {
    O_DesignObject* flat = AddBox(world->root, 0, 0, 0, 20, 20, 0);
    O_DesignObject* box = AddBox(world->root, 5, 5, 0, 7, 7, 0);
    // The outline of box lies within flat, yet without height the answer is 1, the same as for the
    // empty group below.
    EXPECT_EQ(flat->Relation(box), 1);
    O_DesignObject* room = AddBox(world->root, 30, 0, 0, 60, 20, 10);
    O_DesignObject* empty = AddGroup(room);
    O_DesignObject* inner = AddBox(world->root, 35, 5, 1, 37, 7, 3);
    EXPECT_EQ(room->Relation(inner), 3);
    EXPECT_EQ(empty->Relation(inner), 1);
    // Nest files the box under the room, never into the empty group.
    inner->Nest();
    EXPECT_EQ(inner->parent, room);
    EXPECT_EQ(empty->ChildCount(), 0);
    O_DesignObject* crossing = AddBox(world->root, 55, 5, 1, 65, 7, 3);
    // The room ends at x = 60 and the box runs from 55 to 65: partly inside gives 2, where wholly
    // inside gave 3.
    EXPECT_EQ(room->Relation(crossing), 2);
}

TEST_F(DesignContainment, MovingABoxBetweenRoomsRefilesIt) {
    O_DesignObject* first = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_DesignObject* second = AddBox(world->root, 30, 0, 0, 50, 20, 10);
    O_DesignObject* box = AddBox(first, 2, 2, 0, 8, 8, 6);
    O_DesignObject* cup = AddBox(box, 3, 3, 0, 4, 4, 1);
    O_DesignObject* lying = AddBox(second, 34, 4, 0, 35, 5, 1);
    // The move takes the box from x 2..8 to 32..38, inside the second room and around the object
    // lying at 34..35. Nest must therefore find a new parent and also take in a new child, while
    // the cup travels along.
    box->DragTranslate({F(30), 0, 0});
    box->Nest();
    EXPECT_EQ(box->parent, second);
    EXPECT_EQ(cup->parent, box);
    EXPECT_EQ(lying->parent, box);
    EXPECT_EQ(first->ChildCount(), 0);
}

TEST_F(DesignContainment, TheFirstMemberDecidesForAGroup) {
    O_DesignObject* room = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_DesignObject* group = AddGroup(room);
    AddBox(group, 2, 2, 0, 4, 4, 2);
    // This member lies outside the room, at x 30 to 32; judged by it or by the joint bounds, the
    // group would leave the room.
    AddBox(group, 30, 2, 0, 32, 4, 2);
    group->Nest();
    EXPECT_EQ(group->parent, room);
}

TEST_F(DesignContainment, GroupingFlatteningAndBounds) {
    O_DesignObject* a = AddBox(world->root, 0, 0, 0, 10, 10, 10);
    O_DesignObject* b = AddBox(world->root, 20, 0, 0, 31, 10, 10);
    // Built by hand instead of with AddGroup, so that it has no parent until GroupObjects files
    // it.
    O_DesignObject* group = O_DesignObject::New();
    group->Init(world);
    group->MakeGroup();
    O_Array* list = new O_Array;
    list->Init(0, sizeof(O_DesignObject*), 4);
    // The result is 1 for an empty list too, so the missing parent is what shows that nothing
    // happened.
    EXPECT_EQ(group->GroupObjects(list), 1);  // an empty list does nothing
    EXPECT_EQ(group->parent, nullptr);
    list->Append(&a);
    list->Append(&b);
    EXPECT_EQ(group->GroupObjects(list), 1);
    list->Destroy();
    EXPECT_EQ(group->parent, world->root);
    EXPECT_EQ(a->parent, group);
    EXPECT_EQ(b->parent, group);
    // The middle of 0 to 31 is 15.5; the expected position is the whole number 15.
    EXPECT_EQ(group->worldPlacement->GetPosition().x, F(15));
    Vec3 lo, hi;
    group->GetBounds(&lo, &hi);
    EXPECT_EQ(lo.x, 0);
    EXPECT_EQ(hi.x, F(31));
    O_DesignObject* empty = AddGroup(world->root);
    empty->GetBounds(&lo, &hi);
    // The bounds of an empty group are inside out, so merging them with another box by minimum and
    // maximum yields that box unchanged.
    EXPECT_EQ(lo, (Vec3{F(32767), F(32767), F(32767)}));
    EXPECT_EQ(hi, (Vec3{F(-32767), F(-32767), F(-32767)}));

    Vec3 min{F(1.25), 0, 0}, max{F(20), F(20), F(20)};
    EXPECT_EQ(Root(world)->GrowRootBounds(&min, &max), 1);
    EXPECT_EQ(min.x, F(0.25));  // the whole part widened, the fraction kept
    EXPECT_EQ(max.x, F(31));
    // A result of 0 means nothing grew. The min.x of 0.25 is still above a's edge at 0, so the
    // comparison goes by whole parts.
    EXPECT_EQ(Root(world)->GrowRootBounds(&min, &max), 0);
}

TEST_F(DesignContainment, DeletingALayerKeepsWhatItsObjectsHeld) {
    O_Layer* gone = new O_Layer;
    gone->Init("gone");
    O_DesignObject* room = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_DesignObject* box = AddBox(room, 2, 2, 0, 8, 8, 6);
    O_DesignObject* cup = AddBox(box, 3, 3, 0, 4, 4, 1);
    box->SetLayer(gone, 0);
    Root(world)->DeleteLayerObjects(gone);
    EXPECT_EQ(cup->parent, room);
    // The box is gone and the cup has moved up into its place, which leaves one child.
    EXPECT_EQ(room->ChildCount(), 1);
    gone->Destroy();
}

TEST_F(DesignContainment, ConnectTouchingAndReconnect) {
    O_DesignObject* a = AddBox(world->root, 0, 0, 0, 10, 10, 10);
    O_DesignObject* b = AddBox(world->root, 10, 0, 0, 20, 10, 10);
    O_Object3D::LinkContacts(a, b);
    a->ConnectTouching();
    O_Array* lists[3];
    for (O_Array*& l : lists) {
        l = new O_Array;
        l->Init(0, sizeof(void*), 4);
    }
    EXPECT_EQ(a->RecordConnections(lists), 0);
    EXPECT_EQ(lists[0]->Count(), 1);  // one sibling connection
    // The list holds pointers to records, so At gives the address of a pointer and a second
    // dereference reaches the record.
    const ConnectionRecord* c = *lists[0]->At<ConnectionRecord*>(0);
    EXPECT_EQ(c->peer, b);
    // Moving b away and reconnecting drops the connection.
    b->DragTranslate({F(5), 0, 0});
    // Now b starts at x = 15, well past the two-unit tolerance from a's face at 10.
    a->ReconnectAll();
    O_Array* after[3];
    for (O_Array*& l : after) {
        l = new O_Array;
        l->Init(0, sizeof(void*), 4);
    }
    a->RecordConnections(after);
    EXPECT_EQ(after[0]->Count(), 0);
    a->RestoreConnections(lists);
    for (int r = 0; r < 3; ++r) {
        // The records are freed one by one before the list, since the list holds just their
        // addresses.
        for (int32_t k = 0; k < lists[r]->Count(); ++k) O_DesignObject::FreeCopyRecord(*lists[r]->At<ConnectionRecord*>(k));
        lists[r]->Destroy();
        after[r]->Destroy();
    }
}


TEST_F(DesignContainment, AnObjectNeverTakesInTheGroupsThatHoldIt) {
    // room > outer group > inner group > box, and beside the inner group a
    // cup of the outer group that lies inside the box.
    O_DesignObject* room = AddBox(world->root, 0, 0, 0, 40, 40, 20);
    O_DesignObject* outer = AddGroup(room);
    O_DesignObject* inner = AddGroup(outer);
    O_DesignObject* box = AddBox(inner, 2, 2, 0, 12, 12, 8);
    O_DesignObject* cup = AddBox(outer, 4, 4, 0, 6, 6, 2);
    // The box's bounds equal those of both groups, 2 to 12, so containment by bounds alone would
    // pull its own ancestors under it and close a loop in the tree.
    box->ReparentContained();
    EXPECT_EQ(outer->parent, room);
    EXPECT_EQ(inner->parent, outer);
    EXPECT_EQ(box->parent, inner);
    EXPECT_EQ(cup->parent, outer);
    // Nesting the outer group refreshes every member the same way.
    outer->Nest();
    EXPECT_EQ(outer->parent, room);
    EXPECT_EQ(box->parent, inner);
    EXPECT_EQ(cup->parent, outer);
}

}  // namespace
