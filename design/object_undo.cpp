/*
 * Carries out, undoes and redoes edits to 3-D design objects. Many records work by exchange: Apply
 * makes the change and keeps the replaced values in the record, so that the next Apply puts them
 * back, while others need Reverse to turn their type, vectors or a flag around in between. Drags,
 * insertions, removals and slice edits also bracket the change with SaveConnections and
 * RestoreAndReplaceConnections, so that surface connections go back with the geometry.
 * MakeObjectUndo chooses the record class for an undo type, and InstallObjectUndo registers it for
 * object mode.
 */
#include "design/object_undo.h"

#include <initializer_list>

#include "core/array.h"
#include "core/placement.h"
#include "core/planes.h"
#include "core/predicates.h"
#include "design/design_object.h"
#include "world/object3d.h"
#include "world/plane.h"

namespace {

O_Array* NewPointerList() { return NewArray(0, sizeof(void*), 4); }

Vec3 Delta(const Vec3& from, const Vec3& to) {
    return {FixedSub(to.x, from.x), FixedSub(to.y, from.y), FixedSub(to.z, from.z)};
}

// 1.0 / f in 16.16, as the scale records keep their inverse factors.
Vec3 Inverse(const Vec3& f) {
    // No factor may be zero here; ApplyDrag tests with AnyZero first. A factor of 2.0 (0x20000)
    // gives 0.5 (0x8000), while 3.0 gives about 0x5555, so a scale and its inverse can differ by a
    // rounding step.
    return {FixedDiv(FIXED_ONE, f.x), FixedDiv(FIXED_ONE, f.y), FixedDiv(FIXED_ONE, f.z)};
}

bool AnyZero(const Vec3& v) { return v.x == 0 || v.y == 0 || v.z == 0; }

// Changes the object's world placement through a placement operation, as
// seen from its parent: the world placement is copied, changed and expressed
// in the parent's world placement again.
template <class Change>
void ChangeWorldPlacement(O_DesignObject* object, Change change) {
    // The object must have a parent, whose world placement is taken out again by RemoveParent;
    // callers handle a root object directly. The change works on a copy in world coordinates, so
    // pivots and centres are world points. If the copy cannot be allocated, the object stays as it
    // was.
    O_Placement* copy = new O_Placement;
    if (!copy) return;
    copy->Init();
    copy->CopyFrom(*object->worldPlacement);
    change(copy);
    copy->RemoveParent(*object->parent->worldPlacement);
    object->localPlacement->CopyFrom(*copy);
    copy->Free();
    object->UpdatePlacement();
}

}  // namespace

// ---- The family base ---------------------------------------------------------

void O_ObjectUndo::Init() {
    O_UndoRecord::Init();
    savedParent = nullptr;
    detachedChildren = nullptr;
    for (O_Array*& list : savedConnections) list = nullptr;
    // Children take part in an edit by default. A zero makes a drag detach them for its duration,
    // and makes an insert or remove flatten the object first.
    withChildren = 1;
}

// The lists own their connection records, so each record is freed before its list. Slots are set
// to null, which makes a second call on the same lists harmless.
void O_ObjectUndo::FreeConnections(O_Array* lists[3]) {
    for (int r = 0; r < 3; ++r) {
        if (!lists[r]) continue;
        for (int32_t k = 0; k < lists[r]->Count(); ++k)
            O_DesignObject::FreeCopyRecord(*lists[r]->At<ConnectionRecord*>(k));
        lists[r]->Destroy();
        lists[r] = nullptr;
    }
}

void O_ObjectUndo::Delete() {
    FreeConnections(savedConnections);
    // This list only borrows its children, so the list goes and the objects stay.
    if (detachedChildren) detachedChildren->Destroy();
    detachedChildren = nullptr;
    O_UndoRecord::Delete();
}

void* O_ObjectUndo::Target() const { return target; }

void O_ObjectUndo::BindObject(O_DesignObject* object) {
    target = object;
    // An object cannot be its own parent: a record cloned with this object as saved parent would
    // otherwise attach it to itself.
    if (savedParent == object) savedParent = nullptr;
}

int16_t O_ObjectUndo::Refresh() {
    // An object taken out of the design has no neighbours to meet.
    if (!target || !target->parent) return 0;
    target->Nest();
    target->ReconnectAll();
    target->ConnectTouching();
    return 0;
}

// The clone starts from Init and does not receive the saved connections or the detached children.
// Those lists belong to one record, and sharing them would free them twice. Subclasses copy their
// own fields on top of this.
template <class T>
T* O_ObjectUndo::CloneAs() const {
    T* clone = new T;
    if (!clone) return nullptr;
    clone->Init();
    CopyBaseTo(clone);
    clone->savedParent = savedParent;
    clone->withChildren = withChildren;
    return clone;
}

O_UndoRecord* O_ObjectUndo::Clone() const { return CloneAs<O_ObjectUndo>(); }

// Call this before the change, with a bound target. The lists filled here belong to the caller
// until RestoreAndReplaceConnections takes them over.
void O_ObjectUndo::SaveConnections(O_Array* lists[3]) const {
    for (int r = 0; r < 3; ++r) lists[r] = NewPointerList();
    target->RecordConnections(lists);
}

void O_ObjectUndo::RestoreAndReplaceConnections(O_Array* lists[3]) {
    // Call this after the change. On a record's first Apply nothing is saved yet, so only the new
    // lists are stored. On the next Apply the connections from before the first are restored, and
    // those from just before the second take their place, ready for a redo.
    if (savedConnections[0] || savedConnections[1] || savedConnections[2]) target->RestoreConnections(savedConnections);
    FreeConnections(savedConnections);
    for (int r = 0; r < 3; ++r) savedConnections[r] = lists[r];
}

// ---- The drag frame ------------------------------------------------------------

void O_ObjectDragUndo::SetVectors(const Vec3& oldValue, const Vec3& newValue) {
    oldVector = oldValue;
    newVector = newValue;
}

void O_ObjectDragUndo::CopyDragTo(O_ObjectDragUndo* clone) const {
    clone->oldVector = oldVector;
    clone->newVector = newVector;
}

O_UndoRecord* O_ObjectDragUndo::Clone() const {
    O_ObjectDragUndo* clone = CloneAs<O_ObjectDragUndo>();
    if (clone) CopyDragTo(clone);
    return clone;
}

int16_t O_ObjectDragUndo::Apply() {
    if (!target) return -1;
    // Children that take no part stay where they are in the world.
    if (withChildren == 0 && target->ChildCount() > 0) {
        // The children are collected before any is detached, because detaching alters the list
        // being walked. Children A, B, C leave in the order C, B, A and return below as A, B, C,
        // which keeps their order. If the list cannot be allocated, the children move with the
        // object.
        if (!detachedChildren) detachedChildren = NewPointerList();
        if (detachedChildren) {
            detachedChildren->SetCount(0);
            for (int32_t i = 0; i < target->ChildCount(); ++i) {
                O_Object3D* child = target->Child(i);
                detachedChildren->Append(&child);
            }
            for (int32_t i = detachedChildren->Count() - 1; i >= 0; --i)
                O_Object3D::DetachChild(target, *detachedChildren->At<O_Object3D*>(i));
        }
    }
    O_Array* now[3];
    SaveConnections(now);
    int16_t result = ApplyDrag();
    RestoreAndReplaceConnections(now);
    // Children return only after the drag and the connection work are done, and the emptied list
    // is kept for the next Apply.
    if (detachedChildren) {
        for (int32_t i = 0; i < detachedChildren->Count(); ++i)
            O_Object3D::AttachChild(target, *detachedChildren->At<O_Object3D*>(i));
        detachedChildren->SetCount(0);
    }
    return result;
}

int16_t O_ObjectDragUndo::ApplyDrag() {
    // The drags take a difference, not a position: moving from x = 1.0 to x = 4.0 passes 3.0.
    // Point insertion and deletion and the range ends use the vectors themselves.
    const Vec3 delta = Delta(oldVector, newVector);
    const Vec3 zero{};
    switch (type) {
        case UNDO_MOVE: return target->DragTranslate(delta);
        // These answer the point's index, or -1 (a delete from 3 points).
        case UNDO_ADD_POINT: return target->DragAddPoint(newVector, index) < 0 ? -1 : 0;
        case UNDO_DELETE_POINT: return target->DragDeletePoint(&newVector, index) < 0 ? -1 : 0;
        case UNDO_DRAG_EDGE: {
            // A drag can leave the edge at another index. The new one is stored so that undo takes
            // hold of the same edge; a negative answer keeps the old index and is not reported as
            // a failure. Point drags below follow the same rule.
            int16_t at = target->DragEdge(delta, index);
            if (at >= 0) index = at;
            return 0;
        }
        case UNDO_DRAG_POINT: {
            int16_t at = target->DragMovePoint(delta, index);
            if (at >= 0) index = at;
            return 0;
        }
        case UNDO_RANGE_FIRST: return target->DragRangeAndApex(delta, zero);
        case UNDO_MOVE_RANGE: return target->DragMoveOrigin(delta);
        case UNDO_RANGE_SECOND: return target->DragRangeAndApex(zero, delta);
        case UNDO_RANGE_ENDS: return target->DragRangeEnd(&oldVector, &newVector);
        default: return -1;
    }
}

int16_t O_ObjectDragUndo::Reverse() {
    // Setting the range ends is its own inverse: the world writes the old
    // ends back into the vectors.
    if (type != UNDO_RANGE_ENDS) ReverseDrag(&type, &index, &oldVector, &newVector);
    return 0;
}

// ---- Rotation, scale and apexes --------------------------------------------

void O_ObjectRotateUndo::SetSecondVectors(const Vec3& first, const Vec3& second) {
    firstAngles = first;
    secondAngles = second;
}

O_UndoRecord* O_ObjectRotateUndo::Clone() const {
    O_ObjectRotateUndo* clone = CloneAs<O_ObjectRotateUndo>();
    if (!clone) return nullptr;
    CopyDragTo(clone);
    clone->firstAngles = firstAngles;
    clone->secondAngles = secondAngles;
    return clone;
}

int16_t O_ObjectRotateUndo::ApplyDrag() {
    if (type == UNDO_ROTATE) {
        const Vec3 angles = secondAngles, pivot = oldVector;
        // A root object's own placement is already its world placement, so it is rotated directly;
        // a child has to go through its parent's. The pivot travels in oldVector.
        if (!target->parent)
            target->RotateAbout(angles, pivot);
        else
            ChangeWorldPlacement(target, [&](O_Placement* p) { p->RotateAbout(angles, pivot); });
        return 0;
    }
    if (type == UNDO_SET_ROTATION) {
        // The object's own angles are kept: they are what SetRotation sets,
        // under a rotated parent as at the top of the tree.
        firstAngles = target->localPlacement ? target->localPlacement->GetRotation() : Vec3{};
        target->SetRotation(secondAngles);
        return 0;
    }
    return O_ObjectDragUndo::ApplyDrag();
}

int16_t O_ObjectRotateUndo::Reverse() {
    if (type == UNDO_ROTATE) {
        for (Vec3* v : {&firstAngles, &secondAngles}) *v = {FixedNegate(v->x), FixedNegate(v->y), FixedNegate(v->z)};
        return 0;
    }
    if (type == UNDO_SET_ROTATION) {
        // Apply stored the replaced angles in firstAngles, so a swap is enough. Setting 90 on an
        // object at 30 leaves first 30 and second 90; after the swap the next Apply sets 30 and
        // records 90 as the value to return to.
        Vec3 t = firstAngles;
        firstAngles = secondAngles;
        secondAngles = t;
        return 0;
    }
    return O_ObjectDragUndo::Reverse();
}

void O_ObjectScaleUndo::SetSecondVectors(const Vec3& scaleFactors, const Vec3& scaleCentre) {
    factors = scaleFactors;
    centre = scaleCentre;
}

O_UndoRecord* O_ObjectScaleUndo::Clone() const {
    O_ObjectScaleUndo* clone = CloneAs<O_ObjectScaleUndo>();
    if (!clone) return nullptr;
    CopyDragTo(clone);
    clone->factors = factors;
    clone->centre = centre;
    clone->shear = shear;
    return clone;
}

int16_t O_ObjectScaleUndo::ApplyDrag() {
    if (type == UNDO_SCALE) {
        // A zero factor would flatten the object for good.
        if (AnyZero(factors)) return -1;
        const Vec3 f = factors, c = centre;
        if (!target->parent)
            target->ScaleAbout(f, c);
        else
            ChangeWorldPlacement(target, [&](O_Placement* p) { p->ScaleAbout(f, c); });
        // The record now holds the way back: after scaling by 2.0 it keeps 0.5, and the next Apply
        // scales by 0.5 and keeps 2.0 again. The centre does not change.
        factors = Inverse(factors);
        return 0;
    }
    if (type == UNDO_SET_SCALE) {
        if (AnyZero(factors) || !target->localPlacement) return -1;
        // The object's own scale and shear are kept, so that undo puts both back.
        const Vec3 keptFactors = factors, keptShear = shear;
        // The wanted values were copied out above because these lines overwrite the same fields
        // with the object's present scale and shear. Each Apply thus exchanges record and object.
        factors = target->localPlacement->GetScale();
        shear = target->localPlacement->GetShear();
        target->localPlacement->SetShear(keptShear);
        target->SetScale(keptFactors);
        return 0;
    }
    return O_ObjectDragUndo::ApplyDrag();
}

void O_ObjectApexUndo::SetApexes(Fixed dx0, Fixed dy0, Fixed dx1, Fixed dy1) {
    apex[0] = dx0, apex[1] = dy0, apex[2] = dx1, apex[3] = dy1;
}

O_UndoRecord* O_ObjectApexUndo::Clone() const {
    O_ObjectApexUndo* clone = CloneAs<O_ObjectApexUndo>();
    if (!clone) return nullptr;
    CopyDragTo(clone);
    for (int i = 0; i < 4; ++i) clone->apex[i] = apex[i];
    return clone;
}

int16_t O_ObjectApexUndo::ApplyDrag() {
    if (type != UNDO_APEXES) return O_ObjectDragUndo::ApplyDrag();
    // The record holds absolute apex offsets but MoveApexes takes differences. With dx0 at 2.0 and
    // 5.0 wanted, it moves by 3.0 and the record keeps 2.0, so the next Apply moves by -3.0.
    const Fixed current[4] = {target->dx0, target->dy0, target->dx1, target->dy1};
    target->MoveApexes(FixedSub(apex[0], current[0]), FixedSub(apex[1], current[1]), FixedSub(apex[2], current[2]),
                       FixedSub(apex[3], current[3]));
    for (int i = 0; i < 4; ++i) apex[i] = current[i];
    return 0;
}

// ---- Colour and texture ----------------------------------------------------

void O_ObjectColorUndo::SetColor(uint16_t red, uint16_t green, uint16_t blue, uint16_t materialCode, int16_t sideSelector) {
    colour = {red, green, blue};
    material = materialCode;
    side = sideSelector;
    // A fresh colour is an edit for the chosen side. The first Apply sets exact, and from then on
    // the record holds a full pair of colours to put back.
    exact = 0;
}

O_UndoRecord* O_ObjectColorUndo::Clone() const {
    O_ObjectColorUndo* clone = CloneAs<O_ObjectColorUndo>();
    if (!clone) return nullptr;
    clone->colour = colour;
    clone->material = material;
    clone->side = side;
    clone->exact = exact;
    clone->otherColour = otherColour;
    return clone;
}

int16_t O_ObjectColorUndo::Apply() {
    if (!target) return -1;
    // Both sides and the material are kept, since one change can colour both
    // sides (side 1, or a material below opaque).
    const Colour inside = target->GetColor(0), outside = target->GetColor(1);
    const uint16_t oldMaterial = target->GetMaterial();
    if (exact) {
        // Restoring puts the inside colour and the material on both sides, then writes the outside
        // colour over it. That second write goes straight to the field, so the shading has to be
        // refreshed by hand.
        target->SetColor(colour, material, SIDE_BOTH);
        target->colour2 = otherColour;
        target->RefreshShading();
    } else {
        target->SetColor(colour, material, side);
    }
    colour = inside;
    otherColour = outside;
    material = oldMaterial;
    exact = 1;
    return 0;
}

void O_ObjectTextureUndo::SetTexture(Texture* value, int16_t sideSelector) {
    texture = value;
    side = sideSelector;
    exact = 0;
}

O_UndoRecord* O_ObjectTextureUndo::Clone() const {
    O_ObjectTextureUndo* clone = CloneAs<O_ObjectTextureUndo>();
    if (!clone) return nullptr;
    clone->texture = texture;
    clone->side = side;
    clone->exact = exact;
    clone->otherTexture = otherTexture;
    return clone;
}

int16_t O_ObjectTextureUndo::Apply() {
    if (!target) return -1;
    Texture* inside = target->GetTexture(0);
    Texture* outside = target->GetTexture(1);
    // A restore sets each side from its own kept texture, whichever side the edit chose. Only
    // pointers are exchanged here; no texture is copied or freed.
    if (exact) {
        target->SetTextureAndMap(texture, SIDE_INSIDE);
        target->SetTextureAndMap(otherTexture, SIDE_OUTSIDE);
    } else {
        target->SetTextureAndMap(texture, side);
    }
    texture = inside;
    otherTexture = outside;
    exact = 1;
    return 0;
}

// ---- Flags ----------------------------------------------------------------------

O_UndoRecord* O_ObjectFlagsUndo::Clone() const {
    O_ObjectFlagsUndo* clone = CloneAs<O_ObjectFlagsUndo>();
    if (clone) clone->before = before;
    return clone;
}

int16_t O_ObjectFlagsUndo::Apply() {
    if (!target) return -1;
    // Two families share this record: the render types work on the no-render value, the others on
    // the lock and hide bits. Any other type is refused before the object is touched.
    const bool render = type == UNDO_NO_RENDER || type == UNDO_RENDER;
    const bool bits = type == UNDO_HIDE || type == UNDO_TOGGLE_HIDDEN || type == UNDO_LOCK || type == UNDO_TOGGLE_LOCKED;
    if (!render && !bits) return -1;
    // Undo puts back what was there, not the opposite of what was set.
    if (reversed) {
        if (render) {
            target->SetNoRender(before);
        } else {
            target->SetLockHide(uint8_t(before));
            target->SetHitKind(type == UNDO_TOGGLE_HIDDEN || type == UNDO_TOGGLE_LOCKED ? HIT_BODY : HIT_NOTHING);
        }
        return 0;
    }
    if (render) {
        before = target->GetNoRender();
        target->SetNoRender(type == UNDO_NO_RENDER ? 1 : 0);
        return 0;
    }
    // The value kept for undo comes from OwnLockHide, while the new state is built on
    // LockHideState. The reversed branch writes the kept value back through SetLockHide, so the
    // two must not be interchanged.
    before = target->OwnLockHide();
    uint16_t state = target->LockHideState();
    uint16_t hit = HIT_NOTHING;
    // Hide and lock set their bit, and the toggles flip it: toggling a hidden object clears
    // DESIGN_HIDDEN and leaves the lock bit alone. The default case is the lock toggle, the only
    // type left after the test above.
    switch (type) {
        case UNDO_HIDE: state |= DESIGN_HIDDEN; break;
        case UNDO_TOGGLE_HIDDEN: state ^= DESIGN_HIDDEN, hit = HIT_BODY; break;
        case UNDO_LOCK: state |= DESIGN_LOCKED; break;
        default: state ^= DESIGN_LOCKED, hit = HIT_BODY; break;
    }
    target->SetLockHide(uint8_t(state));
    target->SetHitKind(hit);
    return 0;
}

int16_t O_ObjectFlagsUndo::Reverse() {
    type = InverseUndoType(type);
    // A second Reverse clears the flag, so a redo works out the change afresh and captures the
    // previous state again.
    reversed = !reversed;
    return 0;
}

// ---- Insert and remove -----------------------------------------------------

O_UndoRecord* O_ObjectInsertUndo::Clone() const { return CloneAs<O_ObjectInsertUndo>(); }

int16_t O_ObjectInsertUndo::Apply() {
    if (!target || (type != UNDO_INSERT && type != UNDO_REMOVE)) return -1;
    O_Array* now[3];
    SaveConnections(now);
    if (withChildren == 0) target->Flatten();
    if (type == UNDO_REMOVE) {
        // The ancestor is read before the object is detached, while it can still be found. The
        // saved parent is set while the object is removed and cleared on insertion, and Delete
        // relies on it to tell whether the object belongs to the record.
        savedParent = target->FirstSolidAncestor();
        target->DetachForEdit();
        target->SetHitKind(HIT_NOTHING);
    } else {
        target->RefreshAll();
        // Without a saved parent the object is refreshed and made hittable but attached to nothing
        // here.
        if (savedParent) O_Object3D::AttachChild(savedParent, target);
        target->SetHitKind(HIT_BODY);
        savedParent = nullptr;
    }
    RestoreAndReplaceConnections(now);
    return 0;
}

int16_t O_ObjectInsertUndo::Reverse() {
    type = InverseUndoType(type);
    return 0;
}

void O_ObjectInsertUndo::Delete() {
    // A bound object that is out of the design is the record's; a template
    // holds no object, whatever its saved parent.
    if (target && savedParent && !target->parent) {
        O_DesignObject* object = target;
        // The pointer is cleared before the object is destroyed, so the base cleanup that follows
        // cannot reach a dead object.
        target = nullptr;
        object->Destroy();
    }
    O_ObjectUndo::Delete();
}

// ---- Connections, shape, flip, mode and parent ------------------------------

void O_SurfaceLinkUndo::SetLink(O_Object3D* otherObject, int16_t otherSurfaceIndex) {
    other = otherObject;
    otherSurface = otherSurfaceIndex;
}

O_UndoRecord* O_SurfaceLinkUndo::Clone() const {
    O_SurfaceLinkUndo* clone = CloneAs<O_SurfaceLinkUndo>();
    if (!clone) return nullptr;
    clone->other = other;
    clone->otherSurface = otherSurface;
    return clone;
}

int16_t O_SurfaceLinkUndo::Apply() {
    if (!target || !other) return -1;
    // Both ends stay in the record, so Reverse only has to change the type. A negative answer from
    // ConnectSurfaces is a failure.
    if (type == UNDO_CONNECT) return target->ConnectSurfaces(index, other, otherSurface) < 0 ? -1 : 0;
    if (type == UNDO_DISCONNECT) {
        target->DisconnectSurfaces(index, other, otherSurface, -1);
        return 0;
    }
    return -1;
}

int16_t O_SurfaceLinkUndo::Reverse() {
    type = InverseUndoType(type);
    return 0;
}

void O_ObjectShapeUndo::SetShape(uint8_t shapeCode, int16_t levelCount, int16_t variantCode) {
    shape = shapeCode;
    levels = levelCount;
    variant = variantCode;
}

O_UndoRecord* O_ObjectShapeUndo::Clone() const {
    O_ObjectShapeUndo* clone = CloneAs<O_ObjectShapeUndo>();
    if (!clone) return nullptr;
    clone->shape = shape;
    clone->levels = levels;
    clone->variant = variant;
    return clone;
}

int16_t O_ObjectShapeUndo::Apply() {
    if (!target || !target->IsPrism()) return -1;
    uint8_t want = shape;
    // Variant 3 asks for the double form: SHAPE_ROUNDED becomes SHAPE_DOUBLE_ROUNDED, and the
    // pointed shape likewise. Other shapes pass through unchanged.
    if (variant == 3 && want == SHAPE_ROUNDED) want = SHAPE_DOUBLE_ROUNDED;
    if (variant == 3 && want == SHAPE_POINTED) want = SHAPE_DOUBLE_POINTED;
    const uint8_t oldShape = target->shape;
    const int16_t oldLevels = int16_t(target->levels);
    if (want != oldShape || levels != oldLevels) {
        target->SetShape(want, levels);
        shape = oldShape;
        levels = oldLevels;
        // The kept shape is now literal. If variant stayed 3, undoing to an object that was
        // SHAPE_ROUNDED would produce the double form instead.
        variant = 0;
    }
    return 0;
}

O_UndoRecord* O_ObjectFlipUndo::Clone() const {
    O_ObjectFlipUndo* clone = CloneAs<O_ObjectFlipUndo>();
    if (clone) clone->condition = condition;
    return clone;
}

int16_t O_ObjectFlipUndo::Apply() {
    if (!target) return -1;
    // Undo flips back exactly when the edit flipped: the orientation test
    // would answer differently on the flipped prism.
    if (reversed) {
        if (flipped) target->FlipRange();
        return 0;
    }
    // The answer is remembered for undo. If the test fails, nothing is flipped and the undo does
    // nothing either.
    flipped = target->TestOrientation(condition) ? 1 : 0;
    if (flipped) target->FlipRange();
    return 0;
}

int16_t O_ObjectFlipUndo::Reverse() {
    reversed = !reversed;
    return 0;
}

O_UndoRecord* O_ObjectModeUndo::Clone() const {
    O_ObjectModeUndo* clone = CloneAs<O_ObjectModeUndo>();
    if (clone) clone->outlineMode = outlineMode;
    return clone;
}

int16_t O_ObjectModeUndo::Apply() {
    if (!target) return -1;
    const uint16_t old = target->GetOutlineMode();
    target->SetOutlineMode(outlineMode);
    outlineMode = old;
    return 0;
}

O_UndoRecord* O_ObjectParentUndo::Clone() const { return CloneAs<O_ObjectParentUndo>(); }

int16_t O_ObjectParentUndo::Apply() {
    if (!target) return -1;
    // The present ancestor is read before the move, since afterwards the new parent would be
    // found. With no saved parent nothing moves, but the ancestor is still recorded.
    O_Object3D* ancestor = target->FirstSolidAncestor();
    if (savedParent) target->MoveToParent(savedParent);
    savedParent = ancestor;
    return 0;
}

// ---- Counts ---------------------------------------------------------------------

O_UndoRecord* O_ObjectCountUndo::Clone() const {
    O_ObjectCountUndo* clone = CloneAs<O_ObjectCountUndo>();
    if (clone) clone->count = count;
    return clone;
}

void O_ObjectCountUndo::Delete() {
    if (savedOutline) savedOutline->Destroy();
    savedOutline = nullptr;
    O_ObjectUndo::Delete();
}

int16_t O_ObjectCountUndo::Apply() {
    if (!target || !target->IsPrism()) return -1;
    if (type == UNDO_LEVEL_COUNT) {
        // Levels are changed on rounded prisms only, with at least one level. The old count is
        // kept for the next Apply.
        if (!target->IsRounded() || count < 1) return -1;
        const int16_t old = int16_t(target->levels);
        target->SetLevels(count);
        count = old;
        return 0;
    }
    // Only a regular outline can be given a new point count, and it needs at least 3 points.
    if (type != UNDO_POINT_COUNT || target->GetOutlineMode() != OUTLINE_REGULAR || count < 3 || !target->outline)
        return -1;
    O_Array* outline = target->outline;
    const int32_t oldCount = outline->Count();
    // The old points are copied before the outline changes, so a failed allocation returns with
    // the object untouched.
    O_Array* before = NewArray(0, sizeof(Vec2), 4);
    if (!before || before->SetCount(oldCount) != 0) {
        if (before) before->Destroy();
        return -1;
    }
    for (int32_t i = 0; i < oldCount; ++i) *before->At<Vec2>(i) = *outline->At<Vec2>(i);
    const Vec2 first = *outline->At<Vec2>(0);
    if (count > oldCount)
        target->AddOutlinePoints(count - oldCount);
    else if (count < oldCount)
        target->RemoveOutlinePoints(oldCount - count);
    // Going from 6 points to 4 saves the 6 and lays the 4 on a circle. Undo then has count 6 and a
    // saved outline of 6, so the points are copied back exactly instead of being computed again.
    if (savedOutline && savedOutline->Count() == count) {
        // The count this record took away comes back with its own points.
        for (int32_t i = 0; i < count; ++i) *outline->At<Vec2>(i) = *savedOutline->At<Vec2>(i);
    } else {
        // The circle is centred on the origin and passes through the old first point, so the size
        // and the starting direction stay. The outline is reversed when PolygonOrientation gives
        // 0, which keeps one winding.
        CirclePoints(outline, 0, 0, first.x, first.y, count);
        if (PolygonOrientation(outline) == 0) outline->Reverse();
    }
    if (savedOutline) savedOutline->Destroy();
    savedOutline = before;
    count = int16_t(oldCount);
    target->Rebuild();
    return 0;
}

// ---- Slices -------------------------------------------------------------------

void O_ObjectSliceUndo::SetPlane(Fixed a, Fixed b, Fixed c, Fixed d) {
    plane[0] = a, plane[1] = b, plane[2] = c, plane[3] = d;
}

O_UndoRecord* O_ObjectSliceUndo::Clone() const {
    O_ObjectSliceUndo* clone = CloneAs<O_ObjectSliceUndo>();
    if (!clone) return nullptr;
    // The clone refers to the same slice but does not receive ownsSlice, so only the original
    // record may delete it.
    clone->slice = slice;
    clone->point = point;
    clone->end1 = end1;
    clone->end2 = end2;
    for (int i = 0; i < 4; ++i) clone->plane[i] = plane[i];
    return clone;
}

void O_ObjectSliceUndo::Delete() {
    // The record owns the slice only between its removal from the object and its return; otherwise
    // the slice belongs to the object and is left alone.
    if (ownsSlice && slice) slice->Delete();
    slice = nullptr;
    O_ObjectUndo::Delete();
}

int16_t O_ObjectSliceUndo::Apply() {
    if (!target) return -1;
    O_Array* now[3];
    SaveConnections(now);
    int16_t result = 0;
    if (type == UNDO_CHANGE_SLICE && slice) {
        // All old values are read before the first setter runs, then stored in the record, so
        // applying again swaps them back. The rebuild waits until point, line and plane are all
        // set.
        const Fixed oldPlane[4] = {slice->a, slice->b, slice->c, slice->d};
        const Vec3 oldPoint = slice->Point();
        Vec2 oldEnd1, oldEnd2;
        slice->Line(&oldEnd1, &oldEnd2);
        slice->SetPoint(point);
        slice->SetLine(end1, end2);
        slice->SetPlane(plane[0], plane[1], plane[2], plane[3]);
        point = oldPoint, end1 = oldEnd1, end2 = oldEnd2;
        for (int i = 0; i < 4; ++i) plane[i] = oldPlane[i];
        target->Rebuild();
    } else if (type == UNDO_ADD_SLICE) {
        O_Slice* made = static_cast<O_Slice*>(target->NewPlane());
        if (made) {
            made->Init(plane[0], plane[1], plane[2], plane[3]);
            made->SetPoint(point);
            made->SetLine(end1, end2);
            // A slice added back is a new one with the kept values.
            if (ownsSlice && slice) slice->Delete();
            // The new slice belongs to the target once added, so the record gives up ownership and
            // keeps the pointer for a later removal.
            ownsSlice = 0;
            slice = made;
            target->AddSlice(made);
        } else {
            result = -1;
        }
    } else if (type == UNDO_REMOVE_SLICE && slice) {
        if (target->RemoveSlice(slice) != 0) {
            result = -1;  // not one of the object's slices: nothing is deleted
        } else {
            // RemoveSlice takes the slice out without deleting it, so its values can still be
            // read. They are what a later add builds its new slice from.
            point = slice->Point();
            slice->Line(&end1, &end2);
            plane[0] = slice->a, plane[1] = slice->b, plane[2] = slice->c, plane[3] = slice->d;
            ownsSlice = 1;
        }
    }
    // This also runs when the edit failed, because the lists in now must pass to the record or
    // they would leak.
    RestoreAndReplaceConnections(now);
    return result;
}

int16_t O_ObjectSliceUndo::Reverse() {
    type = InverseUndoType(type);
    return 0;
}

// ---- The factory ------------------------------------------------------------------

namespace {
template <class T>
O_UndoRecord* Make() {
    T* record = new T;
    if (record) record->Init();
    return record;
}
}  // namespace

// Gives an initialised record, or null for a type with no case here. The type is not passed on to
// the record, so it has to be set separately before Apply, which in many classes depends on it.
O_UndoRecord* MakeObjectUndo(int16_t type) {
    switch (type) {
        case UNDO_MOVE: case UNDO_ADD_POINT: case UNDO_DELETE_POINT: case UNDO_DRAG_EDGE: case UNDO_DRAG_POINT:
        case UNDO_RANGE_FIRST: case UNDO_MOVE_RANGE: case UNDO_RANGE_SECOND: case UNDO_RANGE_ENDS:
            return Make<O_ObjectDragUndo>();
        case UNDO_ROTATE: case UNDO_SET_ROTATION: return Make<O_ObjectRotateUndo>();
        case UNDO_SCALE: case UNDO_SET_SCALE: return Make<O_ObjectScaleUndo>();
        case UNDO_APEXES: return Make<O_ObjectApexUndo>();
        case UNDO_COLOR: return Make<O_ObjectColorUndo>();
        case UNDO_TEXTURE: return Make<O_ObjectTextureUndo>();
        case UNDO_HIDE: case UNDO_TOGGLE_HIDDEN: case UNDO_LOCK: case UNDO_TOGGLE_LOCKED: case UNDO_NO_RENDER:
        case UNDO_RENDER:
            return Make<O_ObjectFlagsUndo>();
        case UNDO_INSERT: case UNDO_REMOVE: return Make<O_ObjectInsertUndo>();
        case UNDO_CONNECT: return Make<O_SurfaceLinkUndo>();
        case UNDO_SHAPE: return Make<O_ObjectShapeUndo>();
        case UNDO_FLIP: return Make<O_ObjectFlipUndo>();
        case UNDO_OUTLINE_MODE: return Make<O_ObjectModeUndo>();
        case UNDO_PARENT: return Make<O_ObjectParentUndo>();
        case UNDO_POINT_COUNT: case UNDO_LEVEL_COUNT: return Make<O_ObjectCountUndo>();
        case UNDO_CHANGE_SLICE: case UNDO_ADD_SLICE: case UNDO_REMOVE_SLICE: return Make<O_ObjectSliceUndo>();
        default: return nullptr;
    }
}

void InstallObjectUndo() { InstallUndoFactory(UNDO_MODE_OBJECTS, MakeObjectUndo); }
