/*
 * Undo records for edits to a surface's features, and for colour, texture and material changes to
 * the surface itself. MakeFeatureUndo picks a class by type, the caller binds a surface and
 * feature and fills in the values, and Apply makes the change. Many records swap the value they
 * hold with the one they replace, so that the next Apply takes the change back; others have
 * Reverse turn the type, vectors or angles round first. Apply answers -1 when it cannot act, such
 * as with nothing bound. Clone builds on CloneAs and then copies the fields of its own class.
 */
#include "design/feature_undo.h"

#include <initializer_list>

#include "core/array.h"
#include "core/placement.h"
#include "core/planes.h"
#include "core/predicates.h"
#include "design/design_feature.h"
#include "design/design_surface.h"
#include "world/feature.h"
#include "world/object3d.h"

namespace {

Vec2 Delta(const Vec2& from, const Vec2& to) { return {FixedSub(to.x, from.x), FixedSub(to.y, from.y)}; }

// The caller owns the result and gives it back with Free.
O_Placement* NewPlacement() {
    O_Placement* p = new O_Placement;
    if (p) p->Init();
    return p;
}

// Shape states of the Surface Editor: 0 not selected, 8 selected.
constexpr int16_t SHAPE_PLAIN = 0;
constexpr int16_t SHAPE_SELECTED = 8;

// The feature's outline points, copied; null when memory ran out.
O_Array* CopyOutline(const O_Feature* feature) {
    const int32_t n = feature->PointCount();
    // The copy belongs to the caller and shares nothing with the feature, so it outlives later
    // changes to the outline.
    O_Array* copy = NewArray(0, sizeof(Vec2), 4);
    if (!copy || copy->SetCount(n) != 0) {
        if (copy) copy->Destroy();
        return nullptr;
    }
    for (int32_t i = 0; i < n; ++i) *copy->At<Vec2>(i) = *feature->outline->At<Vec2>(i);
    return copy;
}

}  // namespace

// ---- The family base ---------------------------------------------------------

void O_FeatureUndo::Init() {
    O_UndoRecord::Init();
    surface = nullptr;
    feature = nullptr;
}

// Makes a record of class T, initialises it and copies the base part. Fields added by a derived
// class are not covered: each Clone copies its own, and one left out keeps its initial value in
// the clone.
template <class T>
T* O_FeatureUndo::CloneAs() const {
    T* clone = new T;
    if (!clone) return nullptr;
    clone->Init();
    CopyBaseTo(clone);
    return clone;
}

O_UndoRecord* O_FeatureUndo::Clone() const { return CloneAs<O_FeatureUndo>(); }

void* O_FeatureUndo::Target() const { return feature; }

// Both are plain links. A null feature with a surface is meaningful to the colour, texture and
// material records, which then act on the surface; the other records refuse to apply without a
// feature.
void O_FeatureUndo::Bind(O_DesignSurface* surfaceValue, O_DesignFeature* featureValue) {
    surface = surfaceValue;
    feature = featureValue;
}

void O_FeatureUndo::GetTargets(O_DesignSurface** surfaceOut, O_DesignFeature** featureOut) const {
    *surfaceOut = surface;
    *featureOut = feature;
}

// ---- Drags ---------------------------------------------------------------------

void O_FeatureDragUndo::SetVectors(const Vec2& oldValue, const Vec2& newValue) {
    oldPoint = oldValue;
    newPoint = newValue;
}

// Shared by the Clone methods of the drag, rotate and scale records, since the latter two also
// fall back on drag behaviour.
void O_FeatureDragUndo::CopyDragTo(O_FeatureDragUndo* clone) const {
    clone->oldPoint = oldPoint;
    clone->newPoint = newPoint;
}

O_UndoRecord* O_FeatureDragUndo::Clone() const {
    O_FeatureDragUndo* clone = CloneAs<O_FeatureDragUndo>();
    if (clone) CopyDragTo(clone);
    return clone;
}

int16_t O_FeatureDragUndo::Apply() {
    if (!feature) return -1;
    const Vec2 delta = Delta(oldPoint, newPoint);
    switch (type) {
        // A drag of hit kind 0x20 (17) moves the whole feature, as type 1.
        case UNDO_MOVE:
        case UNDO_MOVE_RANGE: return feature->DragMove(delta);
        // These answer the point's index, or -1 (a delete from 3 points).
        case UNDO_ADD_POINT: return feature->DragAddPoint(newPoint, index) < 0 ? -1 : 0;
        case UNDO_DELETE_POINT: return feature->DragDeletePoint(&newPoint, index) < 0 ? -1 : 0;
        case UNDO_DRAG_EDGE: {
            // The drag may answer with another index for the edge, and it is kept so that a later
            // Apply addresses the right one. A negative answer leaves index alone and still counts
            // as done.
            int16_t at = feature->DragEdge(delta, index);
            if (at >= 0) index = at;
            return 0;
        }
        case UNDO_DRAG_POINT: {
            int16_t at = feature->DragMovePoint(delta, index);
            if (at >= 0) index = at;
            return 0;
        }
        default: return -1;
    }
}

int16_t O_FeatureDragUndo::Reverse() {
    // Type and index go in by address along with the points, because turning a drag round can
    // concern all four.
    ReverseDrag(&type, &index, &oldPoint, &newPoint);
    return 0;
}

// ---- Rotation and scale ----------------------------------------------------

void O_FeatureRotateUndo::SetAngles(Fixed first, Fixed second) {
    firstAngle = first;
    secondAngle = second;
}

O_UndoRecord* O_FeatureRotateUndo::Clone() const {
    O_FeatureRotateUndo* clone = CloneAs<O_FeatureRotateUndo>();
    if (!clone) return nullptr;
    CopyDragTo(clone);
    clone->firstAngle = firstAngle;
    clone->secondAngle = secondAngle;
    return clone;
}

// UNDO_ROTATE turns by secondAngle around a pivot, relative to the present angle;
// UNDO_SET_ROTATION sets secondAngle as the absolute angle. Any other type is treated as a drag.
int16_t O_FeatureRotateUndo::Apply() {
    if (!feature) return -1;
    if (type == UNDO_ROTATE) {
        const Vec2 pivot = oldPoint;
        O_Object3D* object = surface ? surface->owner : nullptr;
        // When one of these links is missing there is no object scale to allow for, and a plain
        // turn in the surface's plane is made.
        if (!surface || !object || !object->worldPlacement || !surface->texturePlacement || !feature->placement) {
            feature->RotateAbout(secondAngle, pivot);
            return 0;
        }
        // The turn as seen on the scaled object: the object's world scale and
        // shear, taken into the surface's plane and out again around the turn.
        O_Placement* p1 = NewPlacement();
        O_Placement* p2 = NewPlacement();
        O_Placement* p3 = NewPlacement();
        if (p1 && p2 && p3) {
            // p1 takes the scale and shear of the object alone, so its own rotation and position
            // stay out of the turn.
            p1->StoreScale(object->worldPlacement->GetScale());
            p1->StoreShear(object->worldPlacement->GetShear());
            p2->CopyFrom(*surface->texturePlacement);
            // Only the directions of the surface's plane are needed; the pivot is dealt with
            // separately below.
            p2->StorePosition({0, 0, 0});
            p3->CopyFrom(*p2);
            p3->ApplyParent(*p1);
            // p3 now holds the object's scale and shear as they act within the surface's plane.
            p3->RemoveParent(*p2);
            p1->CopyFrom(*p3);
            p1->RotateAbout2D(secondAngle, {0, 0});
            // p1 is now the turn made on the scaled shape with the scaling taken off again. If the
            // object has neither scale nor shear, p3 changes nothing and p1 is a plain turn by
            // secondAngle.
            p1->RemoveParent(*p3);
            // The pivot is brought to the origin, the turn applied there, and the pivot put back;
            // without this the feature would swing around the plane's origin.
            feature->placement->TranslateBack2D(pivot.x, pivot.y);
            feature->placement->ApplyParent(*p1);
            feature->placement->Translate2D(pivot.x, pivot.y);
            feature->Rebuild();
        }
        // Those that were allocated are freed even when another one was not.
        for (O_Placement* p : {p1, p2, p3})
            if (p) p->Free();
        // -1 means that an allocation failed, in which case the feature has not been touched.
        return p1 && p2 && p3 ? 0 : -1;
    }
    if (type == UNDO_SET_ROTATION) {
        // Read before the new angle is set, so that Reverse can bring back the angle the feature
        // really had and not the one given to SetAngles.
        firstAngle = feature->placement ? feature->placement->GetAngle2D() : 0;
        feature->SetAngle(secondAngle);
        return 0;
    }
    return O_FeatureDragUndo::Apply();
}

// A relative turn is undone by its negative, 30 becoming -30. An absolute angle is undone by
// exchanging the two: going from 10 to 45 leaves 45 and 10, and the next Apply sets 10.
int16_t O_FeatureRotateUndo::Reverse() {
    if (type == UNDO_ROTATE) {
        firstAngle = FixedNegate(firstAngle);
        secondAngle = FixedNegate(secondAngle);
        return 0;
    }
    if (type == UNDO_SET_ROTATION) {
        Fixed t = firstAngle;
        firstAngle = secondAngle;
        secondAngle = t;
        return 0;
    }
    return O_FeatureDragUndo::Reverse();
}

void O_FeatureScaleUndo::SetFactors(const Vec2& factorsValue, const Vec2& centreValue) {
    factors = factorsValue;
    centre = centreValue;
    // With the shear at zero, the first Apply of UNDO_SET_SCALE also removes any shear the feature
    // has.
    shear = 0;
}

O_UndoRecord* O_FeatureScaleUndo::Clone() const {
    O_FeatureScaleUndo* clone = CloneAs<O_FeatureScaleUndo>();
    if (!clone) return nullptr;
    CopyDragTo(clone);
    clone->factors = factors;
    clone->centre = centre;
    clone->shear = shear;
    return clone;
}

int16_t O_FeatureScaleUndo::Apply() {
    if (!feature) return -1;
    // The test comes before anything changes, and it also keeps the reciprocals below from
    // dividing by zero.
    if (type == UNDO_SCALE || type == UNDO_SET_SCALE) {
        // A zero factor would flatten the feature for good.
        if (factors.x == 0 || factors.y == 0) return -1;
    }
    if (type == UNDO_SCALE) {
        feature->ScaleAbout(factors.x, factors.y, centre);
        // The record now holds the way back: a factor of 2 becomes 0.5. A reciprocal may be
        // rounded, as with 3, so scaling there and back can differ in the last bits.
        factors = {FixedDiv(FIXED_ONE, factors.x), FixedDiv(FIXED_ONE, factors.y)};
        return 0;
    }
    if (type == UNDO_SET_SCALE) {
        if (!feature->placement) return -1;
        // The new values are set aside first, because the fields are about to take the present
        // scale and shear. Both old values are read before either is changed.
        const Vec2 keptFactors = factors;
        const Fixed keptShear = shear;
        factors = feature->placement->GetScale2D();
        shear = feature->placement->GetShear2D();
        feature->placement->SetShear2D(keptShear);
        feature->SetScale(keptFactors.x, keptFactors.y);
        return 0;
    }
    return O_FeatureDragUndo::Apply();
}

// ---- Colour, texture and material ------------------------------------------

int16_t O_FeatureLookUndo::Apply() {
    if (feature) {
        ChangeFeature();
        return 0;
    }
    if (!surface) return -1;
    const O_Surface::Look now = surface->GetLook();
    if (exact)
        surface->SetLook(look);
    else
        ChangeSurface();
    look = now;
    // From here on look holds a real state of the surface, and colour, side, texture and material
    // are no longer consulted for it.
    exact = 1;
    return 0;
}

void O_FeatureColorUndo::SetColor(uint16_t red, uint16_t green, uint16_t blue, int16_t sideSelector) {
    colour = {red, green, blue};
    side = sideSelector;
    // A new value makes the saved look out of date, so the next Apply has to make the change
    // afresh.
    exact = 0;
}

// One copy routine for the three look records. The flag exact and look travel together, as the
// first says whether the second may be used; a null clone is passed on as null.
template <class T>
static T* CloneLook(const T* from, T* clone) {
    if (!clone) return nullptr;
    clone->colour = from->colour;
    clone->side = from->side;
    clone->texture = from->texture;
    clone->material = from->material;
    clone->exact = from->exact;
    clone->look = from->look;
    return clone;
}

O_UndoRecord* O_FeatureColorUndo::Clone() const { return CloneLook(this, CloneAs<O_FeatureColorUndo>()); }
O_UndoRecord* O_FeatureTextureUndo::Clone() const { return CloneLook(this, CloneAs<O_FeatureTextureUndo>()); }
O_UndoRecord* O_FeatureMaterialUndo::Clone() const { return CloneLook(this, CloneAs<O_FeatureMaterialUndo>()); }

void O_FeatureColorUndo::ChangeFeature() {
    const Colour old = feature->GetColor();
    // SetColor takes colour and material together, so the present material is handed back in to
    // leave it unchanged.
    feature->SetColor(colour, feature->GetMaterial());
    colour = old;
}

void O_FeatureColorUndo::ChangeSurface() { surface->SetColor(colour, surface->GetMaterial(), side); }

void O_FeatureTextureUndo::SetTexture(Texture* value, int16_t sideSelector) {
    texture = value;
    side = sideSelector;
    exact = 0;
}

void O_FeatureTextureUndo::ChangeFeature() {
    Texture* old = feature->GetTexture();
    feature->SetTexture(texture);
    texture = old;
}

void O_FeatureTextureUndo::ChangeSurface() { surface->SetTexture(texture, side); }

void O_FeatureMaterialUndo::ChangeFeature() {
    const uint16_t old = feature->GetMaterial();
    // The reverse case: the colour is passed through as it stands and only the material is new.
    feature->SetColor(feature->GetColor(), material);
    material = old;
}

void O_FeatureMaterialUndo::ChangeSurface() {
    // The material changes; each side keeps its own colour.
    O_Surface::Look changed = surface->GetLook();
    changed.material = material;
    surface->SetLook(changed);
}

// ---- Flags -----------------------------------------------------------------------

O_UndoRecord* O_FeatureFlagsUndo::Clone() const {
    O_FeatureFlagsUndo* clone = CloneAs<O_FeatureFlagsUndo>();
    if (clone) clone->before = before;
    return clone;
}

// Rendering is kept in the feature's tag, hiding and locking as bits 2 and 1 of its editor flags.
// The type tells which of the two before refers to, both when it is saved and when it is put back.
int16_t O_FeatureFlagsUndo::Apply() {
    if (!feature) return -1;
    const bool render = type == UNDO_NO_RENDER || type == UNDO_RENDER;
    const bool bits = type == UNDO_HIDE || type == UNDO_TOGGLE_HIDDEN || type == UNDO_LOCK || type == UNDO_TOGGLE_LOCKED;
    if (!render && !bits) return -1;
    const bool toggle = type == UNDO_TOGGLE_HIDDEN || type == UNDO_TOGGLE_LOCKED;
    // Undo puts back what was there, not the opposite of what was set.
    if (reversed) {
        if (render) {
            feature->SetTag(before);
        } else {
            feature->SetEditorFlags(uint8_t(before));
            // The toggles leave the feature selected and the plain commands leave it unselected,
            // whichever way the record runs.
            feature->SetHitState(toggle ? SHAPE_SELECTED : SHAPE_PLAIN);
        }
        return 0;
    }
    if (render) {
        before = feature->hidden;
        feature->SetTag(type == UNDO_NO_RENDER ? 1 : 0);
        return 0;
    }
    // The whole flag byte is saved. Hiding a feature that is already hidden stores 2 and leaves 2,
    // and undoing it puts 2 back, where clearing the bit would have shown the feature.
    before = feature->GetEditorFlags();
    uint8_t flags = feature->GetEditorFlags();
    switch (type) {
        case UNDO_HIDE: flags |= 2; break;
        case UNDO_TOGGLE_HIDDEN: flags ^= 2; break;
        case UNDO_LOCK: flags |= 1; break;
        default: flags ^= 1; break;
    }
    feature->SetEditorFlags(flags);
    feature->SetHitState(toggle ? SHAPE_SELECTED : SHAPE_PLAIN);
    return 0;
}

int16_t O_FeatureFlagsUndo::Reverse() {
    type = InverseUndoType(type);
    // The flag decides whether Apply restores or changes. After a second Reverse it is off again,
    // and the next Apply saves before anew.
    reversed = !reversed;
    return 0;
}

// ---- Side, insertion, mode, order and count -----------------------------------

O_UndoRecord* O_FeatureSideUndo::Clone() const {
    O_FeatureSideUndo* clone = CloneAs<O_FeatureSideUndo>();
    if (clone) clone->side = side;
    return clone;
}

int16_t O_FeatureSideUndo::Apply() {
    if (!feature || !surface) return -1;
    // The present side is read before the move, and the record keeps it as the target of the next
    // Apply. A negative answer means the feature is not on this surface, and nothing is moved.
    const int16_t was = FindFeature(surface, feature);
    if (was < 0) return -1;
    surface->MoveFeatureToSide(feature, side);
    side = was;
    return 0;
}

O_UndoRecord* O_FeatureInsertUndo::Clone() const {
    O_FeatureInsertUndo* clone = CloneAs<O_FeatureInsertUndo>();
    if (clone) clone->side = side;
    return clone;
}

int16_t O_FeatureInsertUndo::Apply() {
    if (!feature || !surface) return -1;
    if (type == UNDO_REMOVE) {
        const int16_t was = FindFeature(surface, feature);
        if (was < 0) return -1;
        // The side is noted at removal, so that an insertion after Reverse puts the feature back
        // where it was.
        side = was;
        surface->RemoveFeature(feature, side);
        feature->SetHitState(SHAPE_PLAIN);
        return 0;
    }
    if (type == UNDO_INSERT) {
        surface->AddFeature(feature, side);
        // The feature is rebuilt and its outlines refreshed only after it has joined the surface.
        feature->Rebuild();
        feature->RefreshOutlines(1);
        feature->SetHitState(SHAPE_SELECTED);
        return 0;
    }
    return -1;
}

int16_t O_FeatureInsertUndo::Reverse() {
    type = InverseUndoType(type);
    return 0;
}

// While a feature is on a surface the record merely refers to it; once taken off, the record is
// what keeps it, and deleting the record ends it too.
void O_FeatureInsertUndo::Delete() {
    // A bound feature that belongs to no surface is the record's.
    if (feature && surface && !feature->owner) {
        O_DesignFeature* orphan = feature;
        feature = nullptr;
        orphan->Destroy();
    }
    O_FeatureSideUndo::Delete();
}

O_UndoRecord* O_FeatureModeUndo::Clone() const {
    O_FeatureModeUndo* clone = CloneAs<O_FeatureModeUndo>();
    if (clone) clone->outlineMode = outlineMode;
    return clone;
}

int16_t O_FeatureModeUndo::Apply() {
    if (!feature) return -1;
    // A plain exchange: the old mode is kept for the next Apply, so no Reverse step is needed to
    // go back.
    const uint16_t old = feature->GetMode();
    feature->SetMode(outlineMode);
    outlineMode = old;
    return 0;
}

O_UndoRecord* O_FeatureOrderUndo::Clone() const {
    O_FeatureOrderUndo* clone = CloneAs<O_FeatureOrderUndo>();
    if (clone) clone->delta = delta;
    return clone;
}

int16_t O_FeatureOrderUndo::Apply() {
    if (!feature || !surface) return -1;
    const int32_t before = surface->FeatureIndex(feature);
    if (before < 0) return -1;
    surface->InsertFeatureAt(feature, delta);
    const int32_t after = surface->FeatureIndex(feature);
    // The shift that really took place is measured, not the one asked for. If a request for 5
    // moves the feature from place 1 to place 3, delta becomes 1 - 3 = -2, which leads back to
    // place 1.
    delta = int16_t(before - after);
    return 0;
}

O_UndoRecord* O_FeatureSidesUndo::Clone() const {
    O_FeatureSidesUndo* clone = CloneAs<O_FeatureSidesUndo>();
    // The saved outline is not handed to the clone: Delete destroys it, so it can have only one
    // owner.
    if (clone) clone->count = count;
    return clone;
}

void O_FeatureSidesUndo::Delete() {
    if (savedOutline) savedOutline->Destroy();
    savedOutline = nullptr;
    O_FeatureUndo::Delete();
}

// Changes the number of outline points and keeps the former outline. Going from 6 to 8 saves the 6
// points and sets count to 6; the next Apply removes two, writes the 6 saved points back and saves
// the 8. Counts below 3 are refused.
int16_t O_FeatureSidesUndo::Apply() {
    if (!feature || count < 3 || !feature->outline || feature->PointCount() < 1) return -1;
    const int32_t oldCount = feature->PointCount();
    // Copied before any change, so that a failed allocation leaves the feature as it was.
    O_Array* before = CopyOutline(feature);
    if (!before) return -1;
    // Held by value, because adding or removing points may move or replace the array's contents.
    const Vec2 first = *feature->outline->At<Vec2>(0);
    if (count > oldCount)
        feature->AddPoints(count - oldCount);
    else if (count < oldCount)
        feature->RemovePoints(oldCount - count);
    // A saved outline is used only if its size matches the count asked for. Otherwise a regular
    // outline is laid out anew around the origin through its former first point, and other modes
    // keep what adding or removing gave.
    if (savedOutline && savedOutline->Count() == count) {
        for (int32_t i = 0; i < count; ++i) *feature->outline->At<Vec2>(i) = *savedOutline->At<Vec2>(i);
    } else if (feature->GetMode() == OUTLINE_REGULAR) {
        CirclePoints(feature->outline, 0, 0, first.x, first.y, count);
        // The circle's points may run the wrong way round; the list is reversed so the outline
        // does not end up with orientation 0.
        if (PolygonOrientation(feature->outline) == 0) feature->outline->Reverse();
    }
    if (savedOutline) savedOutline->Destroy();
    // The copy passes to the record, which frees it at the next Apply or in Delete.
    savedOutline = before;
    count = int16_t(oldCount);
    // The points were written straight into the outline, so whatever the feature derives from them
    // has to be rebuilt.
    feature->Rebuild();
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

// The type only selects the class and is not stored here. That matters where one class serves
// several types: an insertion and a removal get the same kind of record, and Apply tells them
// apart by its type field. An unlisted type gives null, as does a failed allocation.
O_UndoRecord* MakeFeatureUndo(int16_t type) {
    switch (type) {
        case UNDO_MOVE: case UNDO_ADD_POINT: case UNDO_DELETE_POINT: case UNDO_DRAG_EDGE: case UNDO_DRAG_POINT:
        case UNDO_MOVE_RANGE:
            return Make<O_FeatureDragUndo>();
        case UNDO_ROTATE: case UNDO_SET_ROTATION: return Make<O_FeatureRotateUndo>();
        case UNDO_SCALE: case UNDO_SET_SCALE: return Make<O_FeatureScaleUndo>();
        case UNDO_COLOR: return Make<O_FeatureColorUndo>();
        case UNDO_TEXTURE: return Make<O_FeatureTextureUndo>();
        case UNDO_MATERIAL: return Make<O_FeatureMaterialUndo>();
        case UNDO_HIDE: case UNDO_TOGGLE_HIDDEN: case UNDO_LOCK: case UNDO_TOGGLE_LOCKED: case UNDO_NO_RENDER:
        case UNDO_RENDER:
            return Make<O_FeatureFlagsUndo>();
        case UNDO_SIDE: return Make<O_FeatureSideUndo>();
        case UNDO_INSERT: case UNDO_REMOVE: return Make<O_FeatureInsertUndo>();
        case UNDO_OUTLINE_MODE: return Make<O_FeatureModeUndo>();
        case UNDO_SIDE_ORDER: return Make<O_FeatureOrderUndo>();
        case UNDO_POINT_COUNT: return Make<O_FeatureSidesUndo>();
        default: return nullptr;
    }
}

// Registers the factory for the features mode; it has to run before records of that mode are asked
// for.
void InstallFeatureUndo() { InstallUndoFactory(UNDO_MODE_FEATURES, MakeFeatureUndo); }
