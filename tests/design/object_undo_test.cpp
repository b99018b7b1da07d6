// Undo records of design objects: each edit applied, undone and redone on
// real objects, and the mended cases (both sides' colours, flags put back,
// zero factors, slices not found, flips, counts, templates owning nothing).
#include <gtest/gtest.h>

#include "core/placement.h"
#include "design/object_undo.h"
#include "tests/world/design_fixture.h"
#include "world/plane.h"

using namespace design_fixture;

namespace {

// Tests run records against a 4 x 2 x 1 box or objects of their own. A group is begun, filled with
// template records, bound to its target and executed by Run; Undo then switches it between undone
// and redone, so an odd number of calls leaves the edit undone.
class ObjectUndoTest : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        InstallObjectUndo();
        ASSERT_EQ(StartUndo(), 0);
        box = AddBox(world->root, 0, 0, 0, 4, 2, 1);
    }
    void TearDown() override {
        // Groups may still own objects that were taken out of the design, so undo is stopped
        // before the world is torn down.
        StopUndo();
        DesignTest::TearDown();
    }
    O_UndoGroup* Begin() { return BeginUndoGroup(UNDO_MODE_OBJECTS, world, nullptr); }
    template <class T>
    T* Add(O_UndoGroup* g, int16_t type) {
        // Nothing checks the cast, so T must match the class the factory makes for the type.
        T* r = static_cast<T*>(g->AddRecord(type));
        EXPECT_NE(r, nullptr) << type;
        return r;
    }
    void Run(O_UndoGroup* g, O_DesignObject* target) {
        // Binding comes first: the records describe an edit in general until they are given the
        // object it applies to.
        g->BindTarget(target, nullptr, UNDO_MODE_OBJECTS);
        g->Execute();
    }
    static void Undo(O_UndoGroup* g) {
        g->Reverse();
        g->Execute();
    }
    Vec3 Position(O_Object3D* o) { return o->localPlacement->GetPosition(); }
    O_DesignObject* box = nullptr;
};

TEST_F(ObjectUndoTest, AMoveIsUndoneAndRedone) {
    O_UndoGroup* g = Begin();
    // The two vectors are the start and end of a drag, and the object moves by their difference:
    // (4, 2) less (1, 1) is (3, 1).
    Add<O_ObjectDragUndo>(g, UNDO_MOVE)->SetVectors({F(1), F(1), 0}, {F(4), F(2), 0});
    const Vec3 start = Position(box);
    Run(g, box);
    EXPECT_EQ(Position(box).x, start.x + F(3));
    EXPECT_EQ(Position(box).y, start.y + F(1));
    Undo(g);
    EXPECT_EQ(Position(box).x, start.x);
    Undo(g);
    EXPECT_EQ(Position(box).x, start.x + F(3));
}

TEST_F(ObjectUndoTest, AddingAndDeletingPointsAreEachOthersInverse) {
    const int32_t points = box->OutlineCount();
    O_UndoGroup* g = Begin();
    O_ObjectDragUndo* add = Add<O_ObjectDragUndo>(g, UNDO_ADD_POINT);
    add->SetVectors({}, {F(2), F(-1), 0});
    add->SetIndex(3);
    Run(g, box);
    EXPECT_EQ(box->OutlineCount(), points + 1);
    O_UndoRecord* bound = g->FindRecord(UNDO_ADD_POINT);
    ASSERT_NE(bound, nullptr);
    // Reverse is called by itself here, so that the record can be looked at before it runs.
    g->Reverse();
    EXPECT_EQ(bound->GetType(), UNDO_DELETE_POINT);
    // The new point went in after index 3 and so has index 4, which is the one the undo must
    // delete.
    EXPECT_EQ(bound->GetIndex(), 4);
    g->Execute();
    EXPECT_EQ(box->OutlineCount(), points);
}

TEST_F(ObjectUndoTest, CreatingAnObjectAndUndoingIt) {
    // The creator's group: move into place, colour, insert under the root.
    O_DesignObject* made = O_DesignObject::New();
    made->Init(world);
    O_Array* outline = Outline({{0, 0}, {0, F(1)}, {F(1), F(1)}, {F(1), 0}});
    made->MakePrism(3, SHAPE_SLAB, outline, 0, F(1));
    // The prism has its own outline by now, and the list made here is still the caller's to
    // destroy.
    outline->Destroy();
    O_UndoGroup* g = Begin();
    Add<O_ObjectDragUndo>(g, UNDO_MOVE)->SetVectors({}, {F(10), 0, 0});
    Add<O_ObjectColorUndo>(g, UNDO_COLOR)->SetColor(0, 0xFFFF, 0, 0xFFFF, SIDE_BOTH);
    auto* insert = Add<O_ObjectInsertUndo>(g, UNDO_INSERT);
    // The object has no parent yet, so the record must be told where to insert it.
    insert->SetSavedParent(world->root);
    insert->SetWithChildren(0);
    Run(g, made);
    EXPECT_EQ(made->parent, world->root);
    EXPECT_EQ(made->GetColor(1).green, 0xFFFF);
    Undo(g);
    EXPECT_EQ(made->parent, nullptr);  // out of the design, owned by the group
    Undo(g);
    EXPECT_EQ(made->parent, world->root);
    // Leaves the object outside the design for the discard below.
    Undo(g);
    // Discarding the group in this state destroys the removed object (the
    // sanitizers see a leak or a double free otherwise).
    DiscardUndo();
}

TEST_F(ObjectUndoTest, ATemplateWithASavedParentOwnsNothing) {
    O_UndoGroup* g = Begin();
    // The record is given a parent but is not bound or run, so it has no target to own.
    Add<O_ObjectInsertUndo>(g, UNDO_INSERT)->SetSavedParent(world->root);
    DiscardUndo();  // deleting the unbound template destroys no target
    SUCCEED();
}

TEST_F(ObjectUndoTest, RemovingWithoutChildrenLeavesThemInTheDesign) {
    // A room holding an object: the object stays when the room goes.
    O_DesignObject* room = AddBox(world->root, 10, 0, 0, 20, 10, 5);
    O_DesignObject* child = AddBox(room, 12, 2, 0, 13, 3, 1);
    O_UndoGroup* g = Begin();
    Add<O_ObjectInsertUndo>(g, UNDO_REMOVE)->SetWithChildren(0);
    Run(g, room);
    EXPECT_EQ(room->parent, nullptr);
    // The child moves up to the parent of the room that was taken out.
    EXPECT_EQ(child->parent, world->root);
    Undo(g);
    EXPECT_EQ(room->parent, world->root);
    // The room comes back alone; nesting by containment may then take the
    // object in again, but it never left the design.
    EXPECT_NE(child->parent, nullptr);
}

TEST_F(ObjectUndoTest, ColourChangesUndoBothSidesAndTheMaterial) {
    box->SetColor({0xFFFF, 0, 0}, 0xFFFF, SIDE_INSIDE);
    box->SetColor({0, 0, 0xFFFF}, 0xFFFF, SIDE_OUTSIDE);
    // One side selected, but a see-through material colours both sides.
    O_UndoGroup* g = Begin();
    Add<O_ObjectColorUndo>(g, UNDO_COLOR)->SetColor(0, 0xFFFF, 0, 0x8000, SIDE_INSIDE);
    Run(g, box);
    // Only the inside was asked for, yet the outside is green too, so the record has to save both
    // sides whatever side it was given.
    EXPECT_EQ(box->GetColor(1).green, 0xFFFF);
    Undo(g);
    EXPECT_EQ(box->GetColor(0).red, 0xFFFF);
    EXPECT_EQ(box->GetColor(1).blue, 0xFFFF);
    // The outside must get its own blue back and not the red saved for the inside.
    EXPECT_EQ(box->GetColor(1).red, 0);
    EXPECT_EQ(box->GetMaterial(), 0xFFFF);
    Undo(g);
    EXPECT_EQ(box->GetColor(0).green, 0xFFFF);
    EXPECT_EQ(box->GetMaterial(), 0x8000);
}

TEST_F(ObjectUndoTest, HideAndLockUndoToWhatWasThere) {
    struct Case {
        int16_t type;
        uint8_t before, after;
    } cases[] = {
        {UNDO_HIDE, 0, DESIGN_HIDDEN},
        {UNDO_HIDE, DESIGN_HIDDEN, DESIGN_HIDDEN},  // already hidden: undo keeps it hidden
        {UNDO_LOCK, DESIGN_LOCKED | DESIGN_HIDDEN, DESIGN_LOCKED | DESIGN_HIDDEN},
        {UNDO_TOGGLE_LOCKED, 0, DESIGN_LOCKED},
    };
    for (const Case& c : cases) {
        // Sets the starting flags outright, so no case depends on how the one before it ended.
        box->SetLockHide(c.before);
        O_UndoGroup* g = Begin();
        Add<O_ObjectFlagsUndo>(g, c.type);
        Run(g, box);
        EXPECT_EQ(box->OwnLockHide(), c.after) << c.type;
        Undo(g);
        EXPECT_EQ(box->OwnLockHide(), c.before) << c.type;
        Undo(g);
        EXPECT_EQ(box->OwnLockHide(), c.after) << c.type;
    }
    box->SetNoRender(1);
    O_UndoGroup* g = Begin();
    Add<O_ObjectFlagsUndo>(g, UNDO_NO_RENDER);
    Run(g, box);
    Undo(g);
    // It was set before the edit, so undo must leave it set and not clear it.
    EXPECT_EQ(box->GetNoRender(), 1);
}

TEST_F(ObjectUndoTest, AResizeKeepsTheInverseFactorAndRefusesZero) {
    O_UndoGroup* g = Begin();
    auto* scale = Add<O_ObjectScaleUndo>(g, UNDO_SCALE);
    scale->SetSecondVectors({2 * FIXED_ONE, 2 * FIXED_ONE, FIXED_ONE}, {});
    Run(g, box);
    auto* bound = static_cast<O_ObjectScaleUndo*>(g->FindRecord(UNDO_SCALE));
    // After the run the record holds the factor for the way back, so the 2 that was applied has
    // become 1/2.
    EXPECT_EQ(bound->factors.x, FIXED_ONE / 2);
    EXPECT_EQ(box->localPlacement->GetScale().x, 2 * FIXED_ONE);
    Undo(g);
    EXPECT_EQ(box->localPlacement->GetScale().x, FIXED_ONE);

    const Vec3 before = box->localPlacement->GetScale();
    g = Begin();
    // Scaling by zero would flatten the object for good, as no factor could bring the size back.
    Add<O_ObjectScaleUndo>(g, UNDO_SCALE)->SetSecondVectors({0, FIXED_ONE, FIXED_ONE}, {});
    Run(g, box);
    EXPECT_EQ(box->localPlacement->GetScale().x, before.x);
    // The refused record must stay out of the undo as well, or it would scale an object that was
    // not changed.
    Undo(g);
    EXPECT_EQ(box->localPlacement->GetScale().x, before.x);
}

TEST_F(ObjectUndoTest, SettingScaleAndRotationUndoTheObjectsOwnValues) {
    // Setting a scale also clears the shear, so the object starts with one to show that undo
    // restores both.
    box->localPlacement->SetShear({FIXED_ONE / 4, 0, 0});
    box->SetScale({3 * FIXED_ONE, FIXED_ONE, FIXED_ONE});
    O_UndoGroup* g = Begin();
    Add<O_ObjectScaleUndo>(g, UNDO_SET_SCALE)->SetSecondVectors({FIXED_ONE, FIXED_ONE, FIXED_ONE}, {});
    Run(g, box);
    EXPECT_EQ(box->localPlacement->GetScale().x, FIXED_ONE);
    EXPECT_EQ(box->localPlacement->GetShear().x, 0);
    Undo(g);
    // The 3 comes from the object's own state, not from an inverse of the values given to the
    // record.
    EXPECT_EQ(box->localPlacement->GetScale().x, 3 * FIXED_ONE);
    EXPECT_EQ(box->localPlacement->GetShear().x, FIXED_ONE / 4);

    // A quarter turn in radians. The undo is compared exactly, so the old angle must be stored and
    // not worked out again.
    const Fixed quarter = DoubleToFixed(1.5707963);
    box->SetRotation({0, 0, quarter});
    g = Begin();
    Add<O_ObjectRotateUndo>(g, UNDO_SET_ROTATION)->SetSecondVectors({}, {0, 0, 0});
    Run(g, box);
    EXPECT_EQ(box->localPlacement->GetRotation().z, 0);
    Undo(g);
    EXPECT_EQ(box->localPlacement->GetRotation().z, quarter);
}

TEST_F(ObjectUndoTest, AFlipIsUndoneExactlyWhenItHappened) {
    // Condition 1 flips while z0 is not above z1; the flipped prism would fail
    // the test again, so undo must not ask it.
    const Fixed z0 = box->z0, z1 = box->z1;
    O_UndoGroup* g = Begin();
    // The condition is a test made when the record first runs; whether the flip took place decides
    // what undo does.
    Add<O_ObjectFlipUndo>(g, UNDO_FLIP)->SetCondition(1);
    Run(g, box);
    EXPECT_NE(box->z0, z0);
    Undo(g);
    EXPECT_EQ(box->z0, z0);
    EXPECT_EQ(box->z1, z1);
}

TEST_F(ObjectUndoTest, SlicesComeBackAsNewSlicesAndAStrangerIsNotDeleted) {
    O_UndoGroup* g = Begin();
    auto* add = Add<O_ObjectSliceUndo>(g, UNDO_ADD_SLICE);
    add->SetPlane(FIXED_ONE, 0, 0, -F(2));
    add->SetEnds({0, 0}, {F(1), 0});
    Run(g, box);
    auto* bound = static_cast<O_ObjectSliceUndo*>(g->FindRecord(UNDO_ADD_SLICE));
    // The record makes the slice when it runs, so it can be asked for it only after Run.
    O_Slice* first = bound->GetSlice();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(box->slices, nullptr);
    EXPECT_EQ(box->slices->Count(), 1);
    Undo(g);
    EXPECT_EQ(box->slices->Count(), 0);
    Undo(g);
    ASSERT_EQ(box->slices->Count(), 1);
    // Compared by its coefficient and not with the first slice's pointer, because redo makes a new
    // slice.
    EXPECT_EQ((*box->slices->At<O_Slice*>(0))->a, FIXED_ONE);

    // Removing a plane that is not one of the object's slices changes nothing.
    O_Slice* stranger = static_cast<O_Slice*>(box->NewPlane());
    stranger->Init(0, FIXED_ONE, 0, 0);
    g = Begin();
    Add<O_ObjectSliceUndo>(g, UNDO_REMOVE_SLICE)->SetSlice(stranger);
    Run(g, box);
    EXPECT_EQ(box->slices->Count(), 1);
    // The record still points at the stranger, so the group goes before the slice is deleted.
    DiscardUndo();
    stranger->Delete();  // still the caller's
}

TEST_F(ObjectUndoTest, PointCountOfARegularPrismComesBackExactly) {
    // Not quite regular: (2, 0) is 2 from the centre, while (1, 2) is about 2.24. An undo that
    // computed a fresh regular hexagon would therefore miss these points.
    O_DesignObject* hex = AddPrism(world->root, {{F(2), 0}, {F(1), F(2)}, {F(-1), F(2)}, {F(-2), 0}, {F(-1), F(-2)}, {F(1), F(-2)}}, 0, 1);
    // The point count can be changed only in this outline mode; the box below is refused for want
    // of it.
    hex->SetOutlineMode(OUTLINE_REGULAR);
    std::vector<Vec2> before;
    // Copied out point by point, since the edit replaces the object's own outline.
    for (int32_t i = 0; i < hex->OutlineCount(); ++i) before.push_back(*hex->outline->At<Vec2>(i));
    O_UndoGroup* g = Begin();
    Add<O_ObjectCountUndo>(g, UNDO_POINT_COUNT)->SetCount(8);
    Run(g, hex);
    EXPECT_EQ(hex->OutlineCount(), 8);
    Undo(g);
    // Stops the test on a wrong count, because the loop below reads six points.
    ASSERT_EQ(hex->OutlineCount(), 6);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(*hex->outline->At<Vec2>(i), before[size_t(i)]) << i;
    // Not a regular outline, or fewer than 3 points: refused.
    g = Begin();
    Add<O_ObjectCountUndo>(g, UNDO_POINT_COUNT)->SetCount(8);
    Run(g, box);
    EXPECT_EQ(box->OutlineCount(), 4);
}

TEST_F(ObjectUndoTest, FactoryKnowsTheFamilysTypes) {
    O_UndoGroup* g = Begin();
    // Plain numbers instead of the constants, so a change in a constant's value or in the
    // factory's range shows up here. An unknown type gives null and no record.
    for (int16_t t : {10, 14, 16, 19, 24, 28, 32, 33, 34, 35, 36, 38, 43, 0, 50}) EXPECT_EQ(g->AddRecord(t), nullptr) << t;
    for (int16_t t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 17, 18, 20, 22, 23, 25, 26, 27, 29, 30, 31, 37, 39, 40,
                      41, 42, 45, 46, 47, 48, 49})
        EXPECT_NE(g->AddRecord(t), nullptr) << t;
}

}  // namespace
