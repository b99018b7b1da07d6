/*
 * Checks how design objects show themselves and respond in the orthographic views: drawing,
 * picking, starting an edit, marquee selection, container search, selection handles, layers and
 * removal. The tests build boxes in a fresh world, and where views matter EnsureAll gives the
 * objects under the root one outline record per view. Drawing, picking and feedback work from
 * these records, so an object made after EnsureAll takes no part until EnsureOutlines runs again.
 * Tests that look at pixels need a live Canvas while they draw, and they find their pixels with
 * PixelOf, at two pixels a unit from the world origin at (32, 24).
 */
#include "design/design_object.h"

#include <gtest/gtest.h>

#include "design_fixture.h"
#include "world/face.h"

using namespace design_fixture;

namespace {

using DesignObjects = DesignTest;

// The box ends at 4, 3 and 2 along the three axes, so the point (6, 6, 6) lies outside it
// whichever two axes a view shows and has to stay black.
TEST_F(DesignObjects, DrawsInEveryView) {
    O_DesignObject* box = AddBox(world->root, -4, -3, -2, 4, 3, 2);
    EnsureAll();
    Canvas canvas;
    for (int16_t code = 1; code <= 6; ++code) {
        OrthoView& v = View(code);
        // The six views share one bitmap, so the red left by one view has to go before the next is
        // checked.
        canvas.Clear();
        Root(world)->DrawInView(&v);
        EXPECT_EQ(canvas.At(PixelOf(v, {0, 0, 0})), RGB(255, 0, 0)) << code;
        EXPECT_EQ(canvas.At(PixelOf(v, {F(6), F(6), F(6)})), RGB(0, 0, 0)) << code;
        EXPECT_EQ(canvas.At({2, 2}), RGB(0, 0, 0)) << code;
        // The box's extent along h: x for Top/Bottom/Front/Back, y for Right/Left.
        const bool hIsX = code <= 4;
        // At two pixels a unit the box reaches 8 pixels from the centre in x and 6 in y. The inner
        // points lie at 7 and 5 pixels, the outer ones at 10 and 8, so an extent that is off by a
        // few pixels fails here.
        const Vec3 justInside = hIsX ? Vec3{F(3.5), 0, 0} : Vec3{0, F(2.5), 0};
        const Vec3 justOutside = hIsX ? Vec3{F(5), 0, 0} : Vec3{0, F(4), 0};
        EXPECT_EQ(canvas.At(PixelOf(v, justInside)), RGB(255, 0, 0)) << code;
        EXPECT_EQ(canvas.At(PixelOf(v, justOutside)), RGB(0, 0, 0)) << code;
    }
    (void)box;
}

// Hiding stops the painting but not the upkeep of the record: DrawInView takes dirty from 1 to 0
// while the pixel stays black.
TEST_F(DesignObjects, HiddenObjectsKeepTheirBoxCurrent) {
    O_DesignObject* box = AddBox(world->root, -4, -3, -2, 4, 3, 2);
    EnsureAll();
    box->SetLockHide(DESIGN_HIDDEN);
    Canvas canvas;
    OrthoView& top = View(1);
    ViewOutline* record = box->RecordFor(&top);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dirty, 1);
    Root(world)->DrawInView(&top);
    EXPECT_EQ(record->dirty, 0);
    EXPECT_EQ(canvas.At(PixelOf(top, {0, 0, 0})), RGB(0, 0, 0));
}

TEST_F(DesignObjects, ObjectsWithoutARecordAreNotShownNorPicked) {
    EnsureAll();
    O_DesignObject* late = AddBox(world->root, -4, -3, -2, 4, 3, 2);  // made after the views
    Canvas canvas;
    OrthoView& top = View(1);
    Root(world)->DrawInView(&top);
    EXPECT_EQ(canvas.At(PixelOf(top, {0, 0, 0})), RGB(0, 0, 0));
    EXPECT_EQ(Root(world)->Pick(PixelOf(top, {0, 0, 0}), &top, PICK_ALL), Root(world));
    // With no record for the view, these calls still have to return normally. DragFeedback then
    // answers 1 while VertexFeedback and OutlineKind answer 0, so the 1 does not mean that
    // something was drawn.
    late->SetHitKind(HIT_BODY);
    late->DrawSelection(&top);
    late->RotateFeedback({0, 0}, 0, &top);
    EXPECT_EQ(late->VertexFeedback({0, 0}, &top), 0);
    EXPECT_EQ(late->DragFeedback({1, 1}, {0, 0}, {0, 0}, 0, &top), 1);
    EXPECT_EQ(late->OutlineKind(&top), 0);
}

TEST_F(DesignObjects, EnsureOutlinesTwiceKeepsOneRecord) {
    O_DesignObject* box = AddBox(world->root, 0, 0, 0, 2, 2, 2);
    OrthoView& right = View(5);
    Root(world)->EnsureOutlines(&right);
    ViewOutline* first = box->RecordFor(&right);
    ASSERT_NE(first, nullptr);
    // The array is indexed by the view's index, not by its code. View 5 has index 4, so the array
    // grows to five entries and 0 to 3 stay null; a loop over it has to expect null entries.
    EXPECT_EQ(box->outlines->Count(), 5);  // null holes below the view's index
    EXPECT_EQ(*box->outlines->At<ViewOutline*>(0), nullptr);
    // A second call finds the record in its slot and leaves it there, so a pointer taken earlier
    // still refers to the object's record.
    Root(world)->EnsureOutlines(&right);
    EXPECT_EQ(box->RecordFor(&right), first);
    EXPECT_EQ(Root(world)->outlines->Count(), 0);  // the root gets none
    Root(world)->DropOutlines(&right);
    EXPECT_EQ(box->RecordFor(&right), nullptr);
}

// The deepest object under the point answers, except that a direct member of a group hands the hit
// to its group. Each pick also clears the hit kind of objects that an earlier pick had marked.
TEST_F(DesignObjects, PickFindsTheInnermostAndGroups) {
    O_DesignObject* room = AddBox(world->root, -10, -10, -5, 10, 10, 5);
    O_DesignObject* box = AddBox(room, 2, 2, -5, 6, 6, 0);
    O_DesignObject* group = AddGroup(room);
    O_DesignObject* a = AddBox(group, -8, -8, -5, -6, -6, 0);
    O_DesignObject* nested = AddBox(a, -7.5, -7.5, -5, -6.5, -6.5, -1);
    EnsureAll();
    OrthoView& top = View(1);
    EXPECT_EQ(Root(world)->Pick(PixelOf(top, {F(-2), F(-2), 0}), &top, PICK_ALL), room);
    EXPECT_EQ(room->GetHitKind(), HIT_BODY);
    // For a body hit the hit index carries the code of the view, here 1 for Top.
    EXPECT_EQ(room->GetHitIndex(), 1);
    EXPECT_EQ(Root(world)->Pick(PixelOf(top, {F(4), F(4), 0}), &top, PICK_ALL), box);
    EXPECT_EQ(room->GetHitKind(), HIT_NOTHING);
    // The point (-6.25, -7.75) is inside a, which spans -8 to -6, but outside nested, which spans
    // -7.5 to -6.5. So a is what was hit, and its group answers and takes the hit kind instead.
    EXPECT_EQ(Root(world)->Pick(PixelOf(top, {F(-6.25), F(-7.75), 0}), &top, PICK_ALL), group);
    EXPECT_EQ(a->GetHitKind(), HIT_NOTHING);
    EXPECT_EQ(group->GetHitKind(), HIT_BODY);
    // Only direct members pass the hit up. The parent of nested is the prism a, so nested answers
    // for itself although a belongs to a group.
    EXPECT_EQ(Root(world)->Pick(PixelOf(top, {F(-7), F(-7), 0}), &top, PICK_ALL), nested);
    // Nothing under the point: the root.
    EXPECT_EQ(Root(world)->Pick({1, 1}, &top, PICK_ALL), Root(world));
    // Filters and layers.
    EXPECT_EQ(Root(world)->Pick(PixelOf(top, {F(4), F(4), 0}), &top, PICK_LOCKED), Root(world));
    // A pick that ends at the root still clears the mark that the earlier pick had left on the
    // box.
    EXPECT_EQ(box->GetHitKind(), HIT_NOTHING);
    box->SetLockHide(DESIGN_LOCKED);
    EXPECT_EQ(Root(world)->Pick(PixelOf(top, {F(4), F(4), 0}), &top, PICK_LOCKED), box);
    O_Layer* locked = new O_Layer;
    locked->Init("locked");
    locked->SetFlag(LAYER_LOCKED, 1);
    box->SetLayer(locked, 0);
    // A locked layer takes the box out of a PICK_ALL pick, and the room around it answers instead.
    EXPECT_EQ(Root(world)->Pick(PixelOf(top, {F(4), F(4), 0}), &top, PICK_ALL), room);
    // The layer comes off the box before it is destroyed, so that the box does not keep a pointer
    // to it.
    box->SetLayer(nullptr, 0);
    locked->Destroy();
}

TEST_F(DesignObjects, PickInEveryView) {
    O_DesignObject* box = AddBox(world->root, -4, -3, -2, 4, 3, 2);
    EnsureAll();
    for (int16_t code = 1; code <= 6; ++code) {
        OrthoView& v = View(code);
        EXPECT_EQ(Root(world)->Pick(PixelOf(v, {F(1), F(1), F(1)}), &v, PICK_ALL), box) << code;
        EXPECT_EQ(box->GetHitIndex(), code) << code;
        EXPECT_EQ(Root(world)->Pick(PixelOf(v, {F(7), F(7), F(7)}), &v, PICK_ALL), Root(world)) << code;
    }
}

// A press is tested from the most specific part to the least: the corner (-4, 3) also lies on two
// edges but counts as a vertex. The handle goes in as the pressed point and comes back moved onto
// the vertex or edge that was hit.
TEST_F(DesignObjects, BeginEditClassifiesThePress) {
    O_DesignObject* box = AddBox(world->root, -4, -3, -2, 4, 3, 2);
    EnsureAll();
    OrthoView& top = View(1);
    Vec2 handle{F(-4), F(3)};
    EXPECT_EQ(box->BeginEdit(PixelOf(top, {F(-4), F(3), 0}), &handle, &top), HIT_VERTEX);
    EXPECT_EQ(box->GetHitKind(), HIT_VERTEX);
    EXPECT_EQ(handle.x, F(-4));
    EXPECT_EQ(handle.y, F(3));
    // On the edge x = 4 at y = 0, pressed half a unit off the line.
    handle = {F(4.5), 0};
    // The pixel decides what was hit, and the handle is then moved onto that edge: (4.5, 0) comes
    // back as (4, 0).
    EXPECT_EQ(box->BeginEdit(PixelOf(top, {F(4), 0, 0}), &handle, &top), HIT_EDGE);
    EXPECT_EQ(handle.x, F(4));
    EXPECT_EQ(handle.y, 0);
    handle = {0, 0};
    EXPECT_EQ(box->BeginEdit(PixelOf(top, {0, 0, 0}), &handle, &top), HIT_BODY);
    EXPECT_EQ(box->GetHitFace() >= 0, true);
    box->SetLockHide(DESIGN_LOCKED);
    EXPECT_EQ(box->BeginEdit(PixelOf(top, {0, 0, 0}), &handle, &top), 0);
    box->SetLockHide(0);
    // A member of a group answers while its stored hit kind stays 0.
    O_DesignObject* group = AddGroup(world->root);
    O_DesignObject* member = AddBox(group, 8, 6, 0, 14, 12, 2);
    // The group and its member are newer than the first EnsureAll and have no records yet. The box
    // keeps the ones it has.
    EnsureAll();
    handle = {F(11), F(9)};
    EXPECT_EQ(member->BeginEdit(PixelOf(top, {F(11), F(9), 0}), &handle, &top), HIT_BODY);
    EXPECT_EQ(member->GetHitKind(), HIT_NOTHING);
    EXPECT_EQ(group->BeginEdit(PixelOf(top, {F(11), F(9), 0}), &handle, &top), HIT_BODY);
}

// Bottom, Front and Left (codes 2, 3 and 6) count the outline backwards. With n points, vertex i
// becomes n - 1 - i. Edge i runs from point i to i + 1, so it becomes n - 2 - i, and a negative
// result wraps to n - 1. With four points, vertex 0 gives 3, edge 0 gives 2 and edge 3 gives -1,
// hence 3.
TEST_F(DesignObjects, OutlineIndexReversesInBottomFrontAndLeft) {
    O_DesignObject* prism = AddBox(world->root, 0, 0, 0, 4, 4, 2);
    EnsureAll();
    struct Case { int16_t code; uint16_t kind; int16_t index; int16_t expected; };
    const Case cases[] = {{2, HIT_VERTEX, 0, 3}, {1, HIT_VERTEX, 0, 0}, {3, HIT_EDGE, 1, 1},
                          {6, HIT_EDGE, 3, 3}, {6, HIT_EDGE, 0, 2}, {4, HIT_EDGE, 3, 3}};
    for (const Case& c : cases) {
        // The hit is written straight into the fields, so the mapping is tested without a pick
        // whose own numbering could interfere.
        prism->hitKind = c.kind;
        prism->hitIndex = c.index;
        EXPECT_EQ(prism->OutlineIndex(&View(c.code)), c.expected) << c.code << " " << c.index;
    }
    prism->hitIndex = 3;
    prism->hitKind = HIT_EDGE;
    EXPECT_EQ(prism->OutlineIndex(&View(2)), 3);  // 4 - 5 < 0 gives n - 1
    // Both 16-bit halves carry the same number in these cases. In view 3 it depends on the hit
    // edge: index 2 gives 1 and index 1 gives 3.
    EXPECT_EQ(prism->ViewSide(&View(1)), 0x00020002u);
    EXPECT_EQ(prism->ViewSide(&View(2)), 0x00010001u);
    prism->hitIndex = 2;
    EXPECT_EQ(prism->ViewSide(&View(3)), 0x00010001u);
    prism->hitIndex = 1;
    EXPECT_EQ(prism->ViewSide(&View(3)), 0x00030003u);
}

// The first object taken fixes the container to its parent, and later objects are added only if
// they have that same parent. This keeps an object and its own children from being selected
// together.
TEST_F(DesignObjects, MarqueeTakesParentsOnlyUnderTheFirstContainer) {
    O_DesignObject* room = AddBox(world->root, -10, -10, -5, 10, 10, 5);
    O_DesignObject* a = AddBox(room, -8, -8, -5, -6, -6, 0);
    O_DesignObject* inA = AddBox(a, -7.5, -7.5, -5, -6.5, -6.5, -1);
    O_DesignObject* outside = AddBox(world->root, 12, 12, 0, 14, 14, 2);
    EnsureAll();
    OrthoView& top = View(1);
    O_Array* result = new O_Array;
    result->Init(0, sizeof(O_DesignObject*), 4);
    O_DesignObject* container = nullptr;
    // The rectangle is left, top, right, bottom in world units. It holds both a and inA, but a
    // comes first and makes the room the container, so inA, whose parent is a, is left out. The
    // room itself reaches beyond the rectangle.
    Root(world)->MarqueeSelect(result, {-10, -4, -4, -10}, &container, &top, PICK_PLAIN);
    ASSERT_EQ(result->Count(), 1);
    EXPECT_EQ(*result->At<O_DesignObject*>(0), a);
    EXPECT_EQ(container, room);
    // Two objects under different parents: only those under the first one's parent.
    result->SetCount(0);
    // The container has to be null again, so that the first object taken can set it anew.
    container = nullptr;
    Root(world)->MarqueeSelect(result, {-30, 30, 30, -30}, &container, &top, PICK_PLAIN);
    EXPECT_EQ(container, Root(world));
    EXPECT_EQ(result->Count(), 2);  // room and outside
    // Find answers -3 for an element that is not in the list.
    EXPECT_NE(result->Find(&outside), -3);
    (void)inA;
    result->Destroy();
}

TEST_F(DesignObjects, FindContainerAtWantsSixPixelsInside) {
    O_DesignObject* room = AddBox(world->root, -10, -10, -5, 10, 10, 5);
    O_DesignObject* dragged = AddBox(world->root, 12, 12, 0, 14, 14, 2);
    EnsureAll();
    OrthoView& top = View(1);
    // Two pixels a unit; the record's pixel box is four pixels wider than the room.
    const Point edge = PixelOf(top, {F(10), 0, 0});
    // The room's right side is at h = 52. A point at 51 is inside the room but too close to its
    // border, so the root answers; at 48 it is deep enough.
    EXPECT_EQ(Root(world)->FindContainerAt(dragged, &top, {int16_t(edge.x - 1), edge.y}, nullptr), Root(world));
    EXPECT_EQ(Root(world)->FindContainerAt(dragged, &top, {int16_t(edge.x - 4), edge.y}, nullptr), room);
    O_Array* exclusion = new O_Array;
    exclusion->Init(0, sizeof(O_DesignObject*), 4);
    exclusion->Append(&room);
    // With the room in the exclusion list, the same point falls through to the root.
    EXPECT_EQ(Root(world)->FindContainerAt(dragged, &top, {int16_t(edge.x - 4), edge.y}, exclusion), Root(world));
    exclusion->Destroy();
}

}  // namespace

namespace {

// The callback below is a lambda without captures, so it can leave its findings only in variables
// of namespace scope.
std::vector<O_Object3D*> removed;
O_Object* removedOwner = nullptr;

TEST_F(DesignObjects, RemovalTellsTheDocumentChildrenFirst) {
    DesignDocumentTable previous = InstallDesignDocument(
        {nullptr, [](O_Object* owner, O_Object3D* object, int16_t reason) {
             removedOwner = owner;
             if (reason == 4) removed.push_back(object);
         }});
    O_DesignObject* room = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_DesignObject* box = AddBox(room, 2, 2, 0, 4, 4, 2);
    O_DesignObject* cup = AddBox(box, 3, 3, 0, 3.5, 3.5, 1);
    removed.clear();
    // Detaching reports the whole subtree, the cup before the box that holds it. The box then has
    // no parent and the test has to delete it itself.
    EXPECT_EQ(box->DetachForEdit(), 0);
    EXPECT_EQ(removed, (std::vector<O_Object3D*>{cup, box}));
    EXPECT_EQ(box->parent, nullptr);
    EXPECT_EQ(room->ChildCount(), 0);
    removed.clear();
    room->Delete();
    // Only the room is reported, because the box and its cup had already left it.
    EXPECT_EQ(removed, (std::vector<O_Object3D*>{room}));
    EXPECT_EQ(world->root->ChildCount(), 0);
    box->Delete();
    // The table is shared by the whole program, so the previous one goes back for the tests that
    // follow.
    InstallDesignDocument(previous);
}

TEST_F(DesignObjects, LayersLockAndHide) {
    O_DesignObject* group = AddGroup(world->root);
    O_DesignObject* a = AddBox(group, 0, 0, 0, 2, 2, 2);
    O_DesignObject* child = AddBox(a, 0.5, 0.5, 0, 1, 1, 1);
    O_Layer* layer = new O_Layer;
    layer->Init("l");
    // A group passes the layer on to its members even with a second argument of 0. A prism passes
    // it to its children only when that argument is 1.
    group->SetLayer(layer, 0);
    EXPECT_EQ(a->GetLayer(), layer);
    EXPECT_EQ(child->GetLayer(), nullptr);  // a prism's children keep theirs
    O_Layer* other = new O_Layer;
    other->Init("o");
    a->SetLayer(other, 0);
    EXPECT_EQ(child->GetLayer(), nullptr);
    a->SetLayer(other, 1);
    EXPECT_EQ(child->GetLayer(), other);
    // The root reports 3, the value of hidden and locked together, although nothing was set on it.
    EXPECT_EQ(Root(world)->LockHideState(), 3);
    EXPECT_EQ(child->LockHideState(), 0);
    other->SetFlag(LAYER_HIDDEN | LAYER_LOCKED, 1);
    EXPECT_EQ(child->LockHideState(), 3);
    // The group's own flags reach its member a, but stop there: the child of a prism keeps 0.
    group->SetLockHide(DESIGN_HIDDEN);
    EXPECT_EQ(a->OwnLockHide(), DESIGN_HIDDEN);
    EXPECT_EQ(child->OwnLockHide(), 0);
    other->SetFlag(LAYER_RENDERED, 0);
    Root(world)->ApplyLayerRender(other);
    EXPECT_EQ(a->GetNoRender(), 1);
    EXPECT_EQ(child->GetNoRender(), 1);
    other->SetFlag(LAYER_RENDERED, 1);
    Root(world)->ApplyLayerFlags(DESIGN_HIDDEN, 0);
    EXPECT_EQ(a->OwnLockHide(), 0);
    Root(world)->ApplyLayerFlags(DESIGN_HIDDEN, 1);
    EXPECT_EQ(a->GetNoRender(), 0);
    // Both layers come off before they are destroyed. The 1 is needed here because the child
    // carries this layer too, and clearing the group with 0 would not reach it.
    a->SetLayer(nullptr, 1);
    group->SetLayer(nullptr, 0);
    layer->Destroy();
    other->Destroy();
}

// A footprint or profile outline holds only while the prism's axis stays along z. A tilt switches
// the record to the box kind, and the kind is already right without another EnsureAll or draw.
TEST_F(DesignObjects, TurnedPrismsGetBoxOutlines) {
    O_DesignObject* box = AddBox(world->root, 0, 0, 0, 4, 4, 2);
    EnsureAll();
    EXPECT_EQ(box->NeedsBoxOutline(), 0);
    EXPECT_EQ(box->OutlineKind(&View(1)), OUTLINE_FOOTPRINT);
    EXPECT_EQ(box->OutlineKind(&View(3)), OUTLINE_PROFILE);
    box->SetRotation({F(0.3), 0, 0});  // turns z away from z
    EXPECT_EQ(box->NeedsBoxOutline(), 1);
    EXPECT_EQ(box->OutlineKind(&View(1)), OUTLINE_BOX);
    // SetRotation replaces the earlier angles. If it added to them, the tilt about x would remain
    // and the box outline with it.
    box->SetRotation({0, 0, F(0.3)});  // turns about z: the outline stays a footprint
    EXPECT_EQ(box->NeedsBoxOutline(), 0);
    EXPECT_EQ(box->OutlineKind(&View(1)), OUTLINE_FOOTPRINT);
    EXPECT_EQ(AddGroup(world->root)->NeedsBoxOutline(), 1);
}

}  // namespace

namespace {

TEST_F(DesignObjects, SelectionShowsHandlesAtTheCorners) {
    O_DesignObject* box = AddBox(world->root, -4, -3, -2, 4, 3, 2, {0, 0xFFFF, 0});
    EnsureAll();
    Canvas canvas;
    OrthoView& top = View(1);
    // The handles are black, so the background has to be white for them to show.
    PatBlt(canvas.dc, 0, 0, 64, 48, WHITENESS);
    box->SetHitKind(HIT_BODY);
    box->DrawSelection(&top);
    // 5 x 5 handles from x - 2 to x + 2 at every corner, filled black.
    const Point corner = PixelOf(top, {F(-4), F(3), 0});
    EXPECT_EQ(canvas.At(corner), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At({int16_t(corner.x - 2), int16_t(corner.y + 2)}), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At({int16_t(corner.x - 3), corner.y}), RGB(255, 255, 255));
    // The corner is at (24, 18), so its handle covers 22 to 26 across. The pixel at 27 lies on the
    // box's upper edge and is still white: no line is drawn along the edge there.
    EXPECT_EQ(canvas.At({int16_t(corner.x + 3), corner.y}), RGB(255, 255, 255));
    // A locked object shows no selection.
    PatBlt(canvas.dc, 0, 0, 64, 48, WHITENESS);
    box->SetLockHide(DESIGN_LOCKED);
    box->DrawSelection(&top);
    EXPECT_EQ(canvas.At(corner), RGB(255, 255, 255));
}

}  // namespace

namespace {

TEST_F(DesignObjects, LockedObjectsDrawCheckered) {
    O_DesignObject* box = AddBox(world->root, -4, -3, -2, 4, 3, 2);
    box->SetLockHide(DESIGN_LOCKED);
    EnsureAll();
    Canvas canvas;
    OrthoView& top = View(1);
    Root(world)->DrawInView(&top);
    const Point c = PixelOf(top, {0, 0, 0});
    // In a checkerboard the neighbour to the side differs and the diagonal neighbour matches.
    // Testing both tells the pattern from a plain fill and from vertical stripes.
    EXPECT_NE(canvas.At(c), canvas.At({int16_t(c.x + 1), c.y}));
    EXPECT_EQ(canvas.At(c), canvas.At({int16_t(c.x + 1), int16_t(c.y + 1)}));
}

}  // namespace
