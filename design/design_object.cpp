/*
 * Keeps a world object's flat outlines for the orthographic views and answers drawing, picking,
 * marquee and drag requests from them. An object holds an array of outline records indexed by
 * view, and EnsureOutlines must have made a view's record before a solid object can be drawn or
 * hit there. Changes of shape or placement rebuild the records or mark them dirty, to be projected
 * again when next needed. Picking and BeginEdit leave hitKind and hitIndex in the object, and the
 * drag feedback that follows is chosen by them. Calls to the document and to surface features go
 * through two replaceable function tables.
 */
#include "design/design_object.h"

#include <new>

#include "core/array.h"
#include "core/fields.h"
#include "core/placement.h"
#include "core/predicates.h"
#include "core/stream.h"
#include "design/ortho_view.h"
#include "world/face.h"
#include "design/design_surface.h"
#include "design/layer.h"
#include "world/light.h"
#include "world/plane.h"
#include "world/surface.h"

// ---------------------------------------------------------------- seams

namespace {

O_Layer* NoLayer(O_Object*, int32_t) { return nullptr; }
void NoNotice(O_Object*, O_Object3D*, int16_t) {}
constexpr DesignDocumentTable NO_DOCUMENT = {NoLayer, NoNotice};

void NoEnsure(O_Feature*, OrthoView*) {}
void NoRefresh(O_Feature*, int16_t) {}
void NoDraw(O_Feature*, OutlineItem*) {}
void NoBounds(O_Feature*, Vec2*, Vec2*) {}
void NoTranslate(O_Feature*, Fixed, Fixed) {}
constexpr DesignFeatureHooks NO_FEATURES = {NoEnsure, NoEnsure, NoRefresh, NoDraw, NoBounds, NoTranslate};

// A null function in a given table puts the fallback back in its slot instead of keeping the
// previous one, so a slot is null at no time.
template <class T>
void Take(T& slot, T given, T fallback) { slot = given ? given : fallback; }

// ForEachFeature passes over a surface that has none of these bits set, even if its lists are
// filled.
constexpr uint16_t SURFACE_FEATURE_BITS = 0x38;
constexpr int16_t NOTICE_REMOVED = 4;

}  // namespace

DesignDocumentTable DesignDocument = NO_DOCUMENT;
DesignFeatureHooks DesignFeatures = NO_FEATURES;

// The previous table is returned so that a caller can install its own for a while and put the old
// one back afterwards.
DesignDocumentTable InstallDesignDocument(const DesignDocumentTable& t) {
    DesignDocumentTable previous = DesignDocument;
    Take(DesignDocument.layerAt, t.layerAt, NO_DOCUMENT.layerAt);
    Take(DesignDocument.notifyWindows, t.notifyWindows, NO_DOCUMENT.notifyWindows);
    return previous;
}

DesignFeatureHooks InstallDesignFeatureHooks(const DesignFeatureHooks& h) {
    DesignFeatureHooks previous = DesignFeatures;
    Take(DesignFeatures.ensureOutline, h.ensureOutline, NO_FEATURES.ensureOutline);
    Take(DesignFeatures.dropOutline, h.dropOutline, NO_FEATURES.dropOutline);
    Take(DesignFeatures.refreshOutlines, h.refreshOutlines, NO_FEATURES.refreshOutlines);
    Take(DesignFeatures.drawInView, h.drawInView, NO_FEATURES.drawInView);
    Take(DesignFeatures.surfaceBounds, h.surfaceBounds, NO_FEATURES.surfaceBounds);
    Take(DesignFeatures.translate, h.translate, NO_FEATURES.translate);
    return previous;
}

// Objects this world creates are O_DesignObjects, which the casts of a parent to that type in this
// code depend on.
O_Object3D* O_DesignWorld::CreateObject() { return O_DesignObject::New(); }

// ---------------------------------------------------------------- life cycle

O_DesignObject* O_DesignObject::New() { return new O_DesignObject; }

void O_DesignObject::Init(O_World* ownerWorld) {
    O_Object3D::Init(ownerWorld);
    outlines = new O_Array;
    // If the array can't be set up, the object lives on with outlines null. RecordFor then finds
    // no record, and the methods that draw or hit through a record do nothing or report a miss.
    if (outlines && outlines->Init(0, sizeof(ViewOutline*), 4) != 0) {
        outlines->Destroy();
        outlines = nullptr;
    }
    layer = nullptr;
    hitKind = HIT_NOTHING;
    hitIndex = -1;
    hitFace = -1;
    outlineMode = OUTLINE_FREE;
    lockHide = 0;
}

// The array holds only pointers, so each record is freed before the array goes. Slots of views
// without a record are null and are skipped.
void O_DesignObject::Destroy() {
    if (outlines) {
        for (int32_t i = 0; i < outlines->Count(); ++i)
            if (ViewOutline* r = *outlines->At<ViewOutline*>(i)) r->Free();
        outlines->Destroy();
        outlines = nullptr;
    }
    O_Object3D::Destroy();
}

// The base runs first because the records are built from the world vertices and box that it brings
// up to date. A changed shape can change the outline itself, so every record is rebuilt.
void O_DesignObject::Rebuild() {
    O_Object3D::Rebuild();
    ProjectOutlines(1);
}

// A move or a turn about the prism's own axis leaves the outline's make-up as it was, so marking
// the records is enough. If the object now needs a box, all records are rebuilt. If it no longer
// does, ProjectOutlines still rebuilds the records that are boxes, which lets a straightened prism
// get its proper outline back.
void O_DesignObject::UpdatePlacement() {
    O_Object3D::UpdatePlacement();
    ProjectOutlines(NeedsBoxOutline());
}

// SerializeSlices casts the entries of the slice list to O_Slice, so this override must keep
// making that type.
O_Plane* O_DesignObject::NewPlane() { return new O_Slice; }

O_Surface* O_DesignObject::NewSurface() { return new O_DesignSurface; }

// ---------------------------------------------------------------- outline records

int16_t O_DesignObject::NeedsBoxOutline() const {
    if (kind == KIND_GROUP || kind == KIND_MESH) return 1;
    if (kind != KIND_PRISM || !worldPlacement) return 0;
    // World angles: a0 turns z-x, a1 y-z, a2 x-y.
    const Vec3 a = worldPlacement->GetRotation();
    // The one angle left out of each test is the turn about the prism's own axis, which keeps its
    // ends square to the world axes. For axis 3, a turn of only a.z answers 0, while any a.x or
    // a.y tilts the prism and answers 1.
    switch (axis) {
    case 1: return (a.x != 0 || a.z != 0) ? 1 : 0;
    case 2: return (a.y != 0 || a.z != 0) ? 1 : 0;
    case 3: return (a.x != 0 || a.y != 0) ? 1 : 0;
    default: return 0;
    }
}

// A missing array, view, slot or record all come back as null, so callers have one case to check.
ViewOutline* O_DesignObject::RecordFor(const OrthoView* view) const {
    if (!outlines || !view) return nullptr;
    ViewOutline** slot = outlines->At<ViewOutline*>(view->Index());
    return slot ? *slot : nullptr;
}

void O_DesignObject::BuildRecord(ViewOutline* record) {
    record->Build(worldVertices, NeedsBoxOutline(), axis, OutlineCount(), shape, levels, z0, z1);
    // The first three values of worldBox are the minimum corner and the next three the maximum, in
    // axis order.
    record->SetPixelBox(&worldBox[0], &worldBox[3]);
}

template <class F>
void O_DesignObject::ForEachFeature(F f) {
    if (!surfaces) return;
    for (int32_t s = 0; s < surfaces->Count(); ++s) {
        O_Surface* surface = *surfaces->At<O_Surface*>(s);
        if (!surface || !(surface->flags & SURFACE_FEATURE_BITS)) continue;
        for (int16_t side = 0; side < 3; ++side) {
            O_Array* list = surface->features[side];
            if (!list) continue;
            for (int32_t i = 0; i < list->Count(); ++i) f(*list->At<O_Feature*>(i));
        }
    }
}

// Children are visited before the early returns, because a placeholder has no record of its own
// but its children need theirs.
void O_DesignObject::EnsureOutlines(OrthoView* view) {
    for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->EnsureOutlines(view);
    if (kind == KIND_PLACEHOLDER || !outlines || view->Index() < 0) return;
    const ViewOutline* none = nullptr;
    // Views may arrive in any order, so the array is padded with nulls until the view's index has
    // a slot. With one slot and index 3, three nulls are appended, for slots 1, 2 and 3.
    while (outlines->Count() <= view->Index())
        if (outlines->Append(&none) < 0) return;
    // An existing record is kept, which makes repeated calls harmless. The features are not
    // visited again in that case.
    if (RecordFor(view)) return;
    ViewOutline* record = ViewOutline::New();
    if (!record) return;
    record->SetView(view);
    outlines->Set(view->Index(), &record);
    BuildRecord(record);
    ForEachFeature([&](O_Feature* feature) { DesignFeatures.ensureOutline(feature, view); });
}

void O_DesignObject::DropOutlines(OrthoView* view) {
    for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->DropOutlines(view);
    if (kind == KIND_PLACEHOLDER) return;
    if (ViewOutline* record = RecordFor(view)) {
        record->Free();
        const ViewOutline* none = nullptr;
        // The slot is emptied, not removed, since removing it would shift the records of later
        // views away from their indices.
        outlines->Set(view->Index(), &none);
    }
    ForEachFeature([&](O_Feature* feature) { DesignFeatures.dropOutline(feature, view); });
}

// Brings the records in line with the current world vertices and box. The answer is 0 if the
// object has no record slots and 1 otherwise.
uint16_t O_DesignObject::ProjectOutlines(int16_t all) {
    if (!outlines || outlines->Count() == 0) return 0;
    for (int32_t i = 0; i < outlines->Count(); ++i) {
        ViewOutline* record = *outlines->At<ViewOutline*>(i);
        if (!record) continue;
        // Box records are rebuilt even when all is 0, because whether a box is still needed
        // depends on the rotation. Other records keep their index lists and only get a new pixel
        // box and the dirty mark.
        if (all || record->kind == OUTLINE_BOX)
            record->Build(worldVertices, NeedsBoxOutline(), axis, OutlineCount(), shape, levels, z0, z1);
        record->SetPixelBox(&worldBox[0], &worldBox[3]);
        record->SetDirty(1);
    }
    return 1;
}

void O_DesignObject::RefreshOutlines(int16_t mode) {
    // Mode 2 rebuilds every record. Other modes, such as the 1 that RefreshAll passes, only mark
    // them, apart from boxes. The features receive the mode unchanged.
    if (kind != KIND_PLACEHOLDER) ProjectOutlines(mode == 2 ? 1 : 0);
    ForEachFeature([&](O_Feature* feature) { DesignFeatures.refreshOutlines(feature, mode); });
    for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->RefreshOutlines(mode);
}

int16_t O_DesignObject::RefreshAll() {
    RefreshOutlines(1);
    return 0;
}

// ---------------------------------------------------------------- layer, lock and hide

void O_DesignObject::SetLayer(O_Layer* newLayer, int16_t deep) {
    layer = newLayer;
    // A group always takes its children with it, other kinds only when deep is 1. As deep is
    // handed on unchanged, a group set with 0 changes its members but not the children of a member
    // prism.
    if (deep == 1 || kind == KIND_GROUP)
        for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->SetLayer(newLayer, deep);
}

void O_DesignObject::ApplyLayerRender(const O_Layer* which) {
    // Only objects on the given layer change, but the walk goes on below the others, since a child
    // may be on a different layer from its parent. A null layer changes nothing.
    if (layer == which && which) SetNoRender((which->GetFlags() & LAYER_RENDERED) ? 0 : 1);
    for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->ApplyLayerRender(which);
}

void O_DesignObject::ApplyLayerFlags(uint8_t bits, int16_t on) {
    if (kind != KIND_PLACEHOLDER) {
        if (!on)
            lockHide &= uint8_t(~bits);
        else if (layer && (layer->GetFlags() & LAYER_RENDERED))
            SetNoRender(0);
    }
    for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->ApplyLayerFlags(bits, on);
}

// Combines the object's own bits with those of its layer: an object locked by itself on a hidden
// layer is both locked and hidden. A placeholder reports both, which keeps it from being selected
// or edited. The parent is not consulted.
uint16_t O_DesignObject::LockHideState() const {
    if (kind == KIND_PLACEHOLDER) return DESIGN_LOCKED | DESIGN_HIDDEN;
    uint16_t state = lockHide;
    if (layer) {
        if (layer->GetFlags() & LAYER_HIDDEN) state |= DESIGN_HIDDEN;
        if (layer->GetFlags() & LAYER_LOCKED) state |= DESIGN_LOCKED;
    }
    return state;
}

void O_DesignObject::SetLockHide(uint8_t value) {
    if (kind == KIND_PRISM || kind == KIND_MESH) {
        lockHide = value;
    } else if (kind == KIND_GROUP) {
        // Members don't look at their group's state, so the value is written into each of them as
        // well as into the group.
        for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->SetLockHide(value);
        lockHide = value;
    }
}

// ---------------------------------------------------------------- removal

int16_t O_DesignObject::NotifyRemoved() {
    // Children are announced before their parent, and the notice carries the object's pointer, so
    // this must run while the whole subtree still exists.
    for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->NotifyRemoved();
    DesignDocument.notifyWindows(world ? world->owner : nullptr, this, NOTICE_REMOVED);
    return 1;
}

// The order matters: first out of the parent's list, then the notice to the windows, and
// destruction last, because the windows are handed a pointer to the object.
void O_DesignObject::Delete() {
    if (parent) DetachChild(parent, this);
    NotifyRemoved();
    Destroy();
}

// Takes the same steps as Delete except the destruction, so the object survives outside the tree.
// Clearing hitKind keeps an old hit from steering later feedback.
int16_t O_DesignObject::DetachForEdit() {
    if (parent) DetachChild(parent, this);
    NotifyRemoved();
    hitKind = HIT_NOTHING;
    return 0;
}

// ---------------------------------------------------------------- extra chunks

int16_t O_DesignObject::ReadExtraChunk(O_Stream* stream, uint32_t tag) {
    switch (tag) {
    case TAG_LOCK: {
        uint16_t value = 0;
        int16_t result = stream->TransferValue(&value, VALUE_WORD);
        // The saved lock comes back with the object, as the layer's does.
        if (result == 0) lockHide = uint8_t((lockHide & ~DESIGN_LOCKED) | (value & 1));
        return result;
    }
    case TAG_LNUM: {
        uint16_t index = 0;
        int16_t result = stream->TransferValue(&index, VALUE_WORD);
        if (result != 0) return result;
        // The index is looked up in the document at once, so the layers must be in place before
        // the objects are read. If none is found, the object has no layer.
        O_Layer* found = index == NO_LAYER_INDEX
                             ? nullptr
                             : DesignDocument.layerAt(world ? world->owner : nullptr, index);
        layer = found;
        // A layer that isn't rendered switches the object's rendering off. A rendered one leaves
        // the object's own setting alone.
        if (found && !(found->GetFlags() & LAYER_RENDERED)) SetNoRender(1);
        return result;
    }
    // The lights must already exist to take these values. Without them nothing is read and the
    // result is success.
    case TAG_ELGT: return lights ? lights->SerializeOnFlags(stream) : int16_t(0);
    case TAG_ESLC: return SerializeSlices(stream);
    default: return O_Object3D::ReadExtraChunk(stream, tag);
    }
}

namespace {

// Once a chunk has been opened it is closed even if its body fails, and the body's error is then
// the one returned. If opening fails, neither the body nor the closing runs.
template <class F>
int16_t Chunk(O_Stream* stream, uint32_t tag, F body) {
    int16_t result = stream->BeginChunk(tag);
    if (result != 0) return result;
    result = body();
    int16_t closed = stream->EndChunk();
    return result != 0 ? result : closed;
}

}  // namespace

int16_t O_DesignObject::WriteExtraHead(O_Stream* stream) {
    int16_t result = 0;
    if (kind != KIND_PLACEHOLDER) {
        // Only the lock bit is saved; the hide bit is not written.
        uint16_t locked = (lockHide & DESIGN_LOCKED) ? 1 : 0;
        result = Chunk(stream, TAG_LOCK, [&] { return stream->TransferValue(&locked, VALUE_WORD); });
        if (result != 0) return result;
        // An object without a layer (trace groups, clipboard and gallery
        // items) writes the index that reads back as none.
        uint16_t index = layer ? uint16_t(layer->GetIndex()) : NO_LAYER_INDEX;
        result = Chunk(stream, TAG_LNUM, [&] { return stream->TransferValue(&index, VALUE_WORD); });
        if (result != 0) return result;
    }
    return O_Object3D::WriteExtraHead(stream);
}

int16_t O_DesignObject::WriteExtraTail(O_Stream* stream) {
    int16_t result = O_Object3D::WriteExtraTail(stream);
    if (kind != KIND_GROUP && lights && result == 0)
        result = Chunk(stream, TAG_ELGT, [&] { return lights->SerializeOnFlags(stream); });
    // Placeholders and groups write no slices, while the lights above are left out for groups
    // alone. Each chunk is written only if all before it succeeded.
    if (kind != KIND_PLACEHOLDER && kind != KIND_GROUP && slices && result == 0)
        result = Chunk(stream, TAG_ESLC, [&] { return SerializeSlices(stream); });
    return result;
}

// Both directions use a count word followed by one line for each slice.
int16_t O_DesignObject::SerializeSlices(O_Stream* stream) {
    const int32_t have = slices ? slices->Count() : 0;
    if (stream->GetMode() != STREAM_READ) {
        uint16_t n = uint16_t(have);
        int16_t result = stream->TransferValue(&n, VALUE_WORD);
        for (int32_t i = 0; i < have && result == 0; ++i)
            result = static_cast<O_Slice*>(*slices->At<O_Plane*>(i))->SerializeLine(stream);
        return result;
    }
    uint16_t n = 0;
    int16_t result = stream->TransferValue(&n, VALUE_WORD);
    // Reading fills slices that already exist and makes no new ones. With a stored count of 5 and
    // 3 slices present, three lines are read.
    for (int32_t i = 0; i < n && result == 0 && i < have; ++i)
        result = static_cast<O_Slice*>(*slices->At<O_Plane*>(i))->SerializeLine(stream);
    return result;
}

// ---------------------------------------------------------------- drawing

namespace {

void DrawFeaturesOf(OutlineItem* item, O_Surface* surface) {
    for (int16_t side = 0; side < 3; ++side) {
        O_Array* list = surface->features[side];
        if (!list) continue;
        for (int32_t i = 0; i < list->Count(); ++i) DesignFeatures.drawInView(*list->At<O_Feature*>(i), item);
    }
}

}  // namespace

// Gathers what a record needs to draw or test the object. The item borrows the object's pointers
// and is filled afresh for each call, so it must not outlive that call or a change to the object.
void O_DesignObject::FillItem(OutlineItem* item, OrthoView* view) {
    *item = OutlineItem{};
    item->worldVertices = worldVertices;
    item->layer = layer;
    item->faces = renderNode ? renderNode->faceList : nullptr;
    item->renderCache = renderNode;
    item->view = view;
    // The layer's colour replaces the object's own only while the layer's flag asks for it.
    item->colour = (layer && (layer->GetFlags() & LAYER_COLOURS_OBJECTS)) ? layer->GetColor() : colour2;
    if (worldPlacement) {
        item->position = worldPlacement->GetPosition();
        item->rotation = worldPlacement->GetRotation();
    }
    for (int k = 0; k < 3; ++k) {
        item->boxMin[k] = worldBox[k];
        item->boxMax[k] = worldBox[k + 3];
    }
    item->outlineMode = outlineMode;
    item->editable = (LockHideState() & DESIGN_LOCKED) ? 0 : 1;
    item->drawFeatures = DrawFeaturesOf;
    item->owner = this;
}

void O_DesignObject::DrawInView(OrthoView* view) {
    // Kinds from KIND_NO_GEOMETRY upwards have no outline of their own to draw, but their children
    // are still visited below.
    if (kind < KIND_NO_GEOMETRY) {
        drawing::SetPenMode(PEN_COPY);
        OutlineItem item;
        FillItem(&item, view);
        // Objects made after the pane attached its views have no record yet:
        // they are not shown until they get one.
        if (ViewOutline* record = RecordFor(view)) {
            if (LockHideState() & DESIGN_HIDDEN) {
                // A hidden object is not drawn, but a dirty record in sight is still projected so
                // that it stays current.
                if (view->RectVisible(record->box) && record->dirty) record->Project(&item);
            } else if (kind != KIND_GROUP) {
                record->Draw(&item);
            }
        }
    }
    // Children are drawn even if this object is hidden, as each one checks its own state. Later
    // children are drawn over earlier ones.
    for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->DrawInView(view);
    drawing::SetFillPattern(PATTERN_SOLID);
}

void O_DesignObject::DrawSelection(OrthoView* view) {
    // This tests the combined state, so a lock or hide on the layer suppresses the selection
    // drawing too.
    if (LockHideState() & (DESIGN_LOCKED | DESIGN_HIDDEN)) return;
    ViewOutline* record = RecordFor(view);
    if (!record) return;
    OutlineItem item;
    FillItem(&item, view);
    record->DrawSelected(&item, hitIndex);
}

void O_DesignObject::DrawHandles(OrthoView* view, int16_t state) {
    if (kind >= KIND_NO_GEOMETRY) return;
    if (ViewOutline* record = RecordFor(view)) record->DrawHandles();
}

int16_t O_DesignObject::OutlineKind(const OrthoView* view) const {
    const ViewOutline* record = RecordFor(view);
    return record ? record->kind : 0;
}

// ---------------------------------------------------------------- hit tests

int16_t O_DesignObject::HitEdges(Point point, OrthoView* view) {
    // Tests only the faces classed as edge-on in this view. A group, a hidden object and a missing
    // record all answer -1, the same as a miss.
    if (kind == KIND_GROUP || (LockHideState() & DESIGN_HIDDEN)) return -1;
    ViewOutline* record = RecordFor(view);
    if (!record) return -1;
    OutlineItem item;
    FillItem(&item, view);
    return record->HitTest(&item, item.faces, point, NORMAL_EDGE_ON, 0);
}

int16_t O_DesignObject::HitTest(Point point, OrthoView* view) {
    // Edge-on faces go first because they appear as lines on the border of the faces tested
    // second, which could otherwise claim the point.
    int16_t hit = HitEdges(point, view);
    if (hit >= 0 || kind == KIND_GROUP || (LockHideState() & DESIGN_HIDDEN)) return hit;
    ViewOutline* record = RecordFor(view);
    if (!record) return -1;
    OutlineItem item;
    FillItem(&item, view);
    return record->HitTest(&item, item.faces, point, NORMAL_STRAIGHT | NORMAL_OBLIQUE, 0);
}

int16_t O_DesignObject::Rejected(int16_t filter) const {
    // A locked or hidden layer rules the object out under every filter. An object with its own
    // lock passes PICK_LOCKED on a free layer but not on a locked one, so the object's own bits
    // are tested below and not the combined state.
    if (layer && (layer->GetFlags() & (LAYER_LOCKED | LAYER_HIDDEN))) return 1;
    switch (filter) {
    case PICK_LOCKED: return (lockHide & DESIGN_LOCKED) ? 0 : 1;
    case PICK_HIDDEN: return (lockHide & DESIGN_HIDDEN) ? 0 : 1;
    case PICK_PLAIN: return (lockHide & (DESIGN_LOCKED | DESIGN_HIDDEN)) ? 1 : 0;
    default: return 0;  // 7 and the values no caller passes take every object
    }
}

// Finds the innermost object under the point. During the search hitKind also serves as the gate to
// the child loop, and at the end only a picked solid or group keeps HIT_BODY.
O_DesignObject* O_DesignObject::Pick(Point point, OrthoView* view, int16_t filter) {
    O_DesignObject* result = nullptr;
    if (IsSolid()) {
        ViewOutline* record = RecordFor(view);
        int16_t face = -1;
        if (record) {
            OutlineItem item;
            FillItem(&item, view);
            face = record->HitTest(&item, item.faces, point, NORMAL_STRAIGHT | NORMAL_OBLIQUE, 0);
        }
        // A miss on a solid ends the search of its whole subtree, so a child that sticks out of
        // its container can't be picked at the part outside.
        if (face < 0) {
            hitKind = HIT_NOTHING;
            return nullptr;
        }
        hitIndex = view->ViewCodeForAxis(axis);
        result = this;
        hitKind = HIT_BODY;
    } else if (kind == KIND_PLACEHOLDER) {
        result = this;
        hitKind = HIT_BODY;
    } else if (kind == KIND_GROUP) {
        hitKind = HIT_BODY;
    }
    if (ChildCount() > 0 && hitKind != HIT_NOTHING) {
        // Runs from last to first, the reverse of the drawing order, so that the child drawn on
        // top wins.
        for (int32_t i = ChildCount() - 1; i >= 0; --i) {
            O_DesignObject* found = ChildAt(i)->Pick(point, view, filter);
            if (found) {
                hitKind = HIT_NOTHING;
                result = found;
                break;
            }
        }
    }
    if (IsSolid()) {
        // The filter is applied after the children have been searched and only to this object
        // itself, so a locked container can still give up an unlocked child.
        if (result == this && Rejected(filter)) {
            hitKind = HIT_NOTHING;
            result = nullptr;
        }
    } else if (kind == KIND_GROUP) {
        // Suppose a group holds prism A, which contains B. A point on A alone returns the group,
        // while a point on B returns B, whose parent is A. With nested groups the answer climbs to
        // the outermost one.
        if (result && result->parent == this) {
            // A direct member is picked only with its group.
            result->hitKind = HIT_NOTHING;
            hitKind = HIT_BODY;
            result = this;
        } else if (!result) {
            hitKind = HIT_NOTHING;
        }
    } else if (kind == KIND_PLACEHOLDER) {
        // A placeholder is returned when no child is hit, but with HIT_NOTHING, which tells the
        // caller that the point was on empty space.
        hitKind = HIT_NOTHING;
    }
    return result;
}

// Finds which part of the object was pressed and stores it for the drag. On entry handle holds the
// pressed point in plane coordinates; a vertex or edge hit corrects it, so that the drag starts
// from the geometry and not from the pixel pressed.
uint16_t O_DesignObject::BeginEdit(Point point, Vec2* handle, OrthoView* view) {
    if (kind == KIND_PLACEHOLDER) {
        hitIndex = hitFace = -1;
        return 0;
    }
    if (kind == KIND_GROUP) {
        hitIndex = hitFace = -1;
        for (int32_t i = 0; i < ChildCount(); ++i)
            if (ChildAt(i)->Pick(point, view, PICK_PLAIN)) return HIT_BODY;
        return 0;
    }
    if (!IsSolid() || (LockHideState() & (DESIGN_LOCKED | DESIGN_HIDDEN))) return 0;
    ViewOutline* record = RecordFor(view);
    if (!record) return 0;
    OutlineItem item;
    FillItem(&item, view);
    // Handles are tested against the projected outline, so a dirty record must be projected first.
    if (record->dirty) record->Project(&item);
    Point pressed = point;
    int16_t index = -1;
    const int16_t answer = record->HitHandle(&pressed, &index, nullptr, shape);
    hitIndex = index;
    uint16_t result = 0;
    if (answer == HANDLE_NONE || answer == HANDLE_BODY) {
        hitKind = HIT_BODY;
        hitFace = HitEdges(point, view);
        // An edge-on face counts as a side only in these three outline kinds. In others the press
        // stays a body hit.
        if (hitFace >= 0 &&
            (record->kind == OUTLINE_FOOTPRINT || record->kind == OUTLINE_PROFILE || record->kind == OUTLINE_BOX))
            hitKind = HIT_SIDE;
        if (hitFace < 0) hitFace = record->HitTest(&item, item.faces, point, NORMAL_STRAIGHT | NORMAL_OBLIQUE, 0);
        result = hitFace < 0 ? 0 : hitKind;
    } else if (answer == HANDLE_VERTEX) {
        hitFace = HitEdges(point, view);
        hitKind = HIT_VERTEX;
        // The hit index points into the outline's index list, and the value found there points
        // into the world vertices.
        const uint16_t* vertex = record->indexList->At<uint16_t>(hitIndex);
        const Vec3* world = (vertex && worldVertices) ? worldVertices->At<Vec3>(*vertex) : nullptr;
        if (world) *handle = view->WorldToPlane(*world);
        result = HIT_VERTEX;
    } else {
        hitFace = HitEdges(point, view);
        const int32_t n = record->OutlineCount();
        const uint16_t* va = record->indexList->At<uint16_t>(hitIndex);
        // The last edge closes the outline: with four corners, edge 3 runs from corner 3 to corner
        // 0.
        const uint16_t* vb = n > 0 ? record->indexList->At<uint16_t>((hitIndex + 1) % n) : nullptr;
        const Vec3* a = (va && worldVertices) ? worldVertices->At<Vec3>(*va) : nullptr;
        const Vec3* b = (vb && worldVertices) ? worldVertices->At<Vec3>(*vb) : nullptr;
        if (a && b) {
            Vec2 pa = view->WorldToPlane(*a), pb = view->WorldToPlane(*b), offset{};
            PerpendicularToLine(&offset, handle->x, handle->y, pa.x, pa.y, pb.x, pb.y);
            handle->x = FixedAdd(handle->x, offset.x);
            handle->y = FixedAdd(handle->y, offset.y);
        }
        hitKind = uint16_t(answer);
        result = uint16_t(answer);
    }
    // A group member keeps no hit of its own, so DragFeedback draws nothing for it. The return
    // value still tells the caller what was pressed.
    if (parent && parent->kind == KIND_GROUP) hitKind = HIT_NOTHING;
    return result;
}

int16_t O_DesignObject::OutlineIndex(const OrthoView* view) const {
    const int16_t code = view->ViewCode();
    if (code != VIEW_BOTTOM && code != VIEW_FRONT && code != VIEW_LEFT) return hitIndex;
    const int32_t n = OutlineCount();
    // The bottom, front and left views count the outline backwards. With four corners, vertex 0
    // becomes 3.
    if (hitKind == HIT_VERTEX) return int16_t(n - 1 - hitIndex);
    // Edge i joins corners i and i + 1. With four corners, edge 0 joins corners that become 3 and
    // 2, so it turns into edge 2. Edge 3 gives -1 here and wraps to 3.
    int32_t i = n - (hitIndex + 2);
    return int16_t(i < 0 ? n - 1 : i);
}

uint32_t O_DesignObject::ViewSide(const OrthoView* view) const {
    const int16_t c = view->ViewCodeForAxis(axis);
    // Swapped depths exchange sides 1 and 2, except for shapes 2 and 4 in views along the side,
    // where only the hit index decides.
    const bool reversed = FixedCompare(z0, z1) == 1;
    uint16_t side;
    if (c == 1)
        side = reversed ? 1 : 2;
    else if (c == 2)
        side = reversed ? 2 : 1;
    else if (shape == 2 || shape == 4)
        side = hitIndex == 2 ? 1 : 2;
    else if (hitIndex == 2)
        side = reversed ? 2 : 1;
    else if (hitIndex == 0)
        side = reversed ? 1 : 2;
    else
        side = 3;
    // The side is repeated in both words: side 2 gives 0x00020002.
    return (uint32_t(side) << 16) | side;
}

PixelPair O_DesignObject::HandleOffset(OrthoView* view, int16_t force) {
    // This changes the stored mode, so later feedback also uses the free outline.
    if (force) outlineMode = OUTLINE_FREE;
    ViewOutline* record = RecordFor(view);
    return record ? record->HandleOffset(int16_t(outlineMode), hitIndex) : PixelPair{0, 0};
}

// ---------------------------------------------------------------- containers and marquee

int16_t O_DesignObject::CompareExtent(const O_DesignObject* other, int16_t whichAxis) const {
    if (other == this) return 1;
    if (whichAxis < 1 || whichAxis > 3) return 2;
    const int k = whichAxis - 1;
    const int16_t thisMin = worldBox[k], thisMax = worldBox[k + 3];
    const int16_t otherMin = other->worldBox[k], otherMax = other->worldBox[k + 3];
    // The answer is 3 if this extent contains the other, 2 if they overlap and 1 if they are
    // apart. Against 0 to 100, an extent of 20 to 50 gives 3, 50 to 150 gives 2, and 100 to 150
    // gives 1, because touching is not overlapping.
    if (otherMin >= thisMin && thisMax >= otherMax) return 3;
    if (otherMin < thisMax && thisMin < otherMax) return 2;
    return 1;
}

O_DesignObject* O_DesignObject::FindContainerAt(O_DesignObject* dragged, OrthoView* view, Point point,
                                                const O_Array* exclusion) {
    // Returning here skips the whole subtree, so an object can't be dropped into itself or its own
    // descendants. Excluded objects are skipped the same way.
    if (this == dragged) return nullptr;
    if (exclusion) {
        const O_DesignObject* self = this;
        if (exclusion->Find(&self) >= 0) return nullptr;
    }
    O_DesignObject* candidate = nullptr;
    if (IsSolid()) {
        // The view shows no depth, so an object under the point is still refused if it lies wholly
        // in front of or behind the dragged one.
        if (CompareExtent(dragged, view->DepthAxis()) == 1) return nullptr;
        ViewOutline* record = RecordFor(view);
        if (!record) return nullptr;
        OutlineItem item;
        FillItem(&item, view);
        if (record->HitTest(&item, item.faces, point, NORMAL_STRAIGHT | NORMAL_OBLIQUE, 6) < 0) return nullptr;
        if (parent && parent->kind == KIND_GROUP && parent == dragged) return nullptr;
        candidate = this;
    } else if (kind == KIND_PLACEHOLDER) {
        candidate = this;
    }
    for (int32_t i = 0; i < ChildCount(); ++i) {
        // The deepest match wins, and among siblings the first one. A group is not a candidate
        // itself, but its members are searched.
        if (O_DesignObject* inner = ChildAt(i)->FindContainerAt(dragged, view, point, exclusion)) {
            candidate = inner;
            break;
        }
    }
    return candidate;
}

void O_DesignObject::MarqueeSelect(O_Array* result, const Rect& rect, O_DesignObject** container,
                                   OrthoView* view, int16_t filter) {
    if (kind != KIND_PLACEHOLDER) {
        if (const ViewOutline* record = RecordFor(view)) {
            const Rect& b = record->box;
            // The top is the larger value in these rectangles. With a marquee from bottom 20 to
            // top 100, a box from 40 to 80 is inside; touching the border is not enough.
            const bool inside = b.left > rect.left && b.right < rect.right && b.top < rect.top && b.bottom > rect.bottom;
            bool accepted;
            if (filter == PICK_LOCKED)
                accepted = lockHide & DESIGN_LOCKED;
            else if (filter == PICK_HIDDEN)
                accepted = lockHide & DESIGN_HIDDEN;
            else
                accepted = !(lockHide & (DESIGN_LOCKED | DESIGN_HIDDEN));
            const bool layerFree = !layer || !(layer->GetFlags() & (LAYER_LOCKED | LAYER_HIDDEN));
            const bool inGroup = parent && parent->kind == KIND_GROUP;
            if (layerFree && !inGroup && inside && accepted) {
                // The first accepted object fixes the container, and later ones are added only if
                // they have the same parent, so the selection consists of siblings. The caller
                // must pass in a null container for a free choice.
                if (!*container) *container = static_cast<O_DesignObject*>(parent);
                if (parent == *container) {
                    const O_DesignObject* self = this;
                    result->Append(&self);
                }
                return;
            }
            // An outline wholly outside the marquee ends the search of its children as well.
            if (b.right < rect.left || b.left > rect.right || b.top < rect.bottom || b.bottom > rect.top) return;
        }
    }
    // Once a container is fixed, the search goes no deeper. Siblings are still tested, because
    // their parent's loop is already running.
    if (*container) return;
    for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->MarqueeSelect(result, rect, container, view, filter);
}

// ---------------------------------------------------------------- drag feedback

void O_DesignObject::RotateFeedback(PixelPair offset, int32_t angle, OrthoView* view) {
    // The shift drops the fraction of the fixed-point angle: 45.5 is passed on as 45.
    if (ViewOutline* record = RecordFor(view)) record->DrawRotateFeedback(offset, int16_t(angle >> 16));
}

int16_t O_DesignObject::VertexFeedback(Point point, OrthoView* view) {
    ViewOutline* record = RecordFor(view);
    return record ? record->DrawVertexFeedback(point, hitIndex, 2) : int16_t(0);
}

int16_t O_DesignObject::ScaleFeedback(Point centre, Fixed fx, Fixed fy, OrthoView* view) {
    ViewOutline* record = RecordFor(view);
    return record ? record->DrawScaleFeedback(centre, fx, fy) : int16_t(0);
}

int16_t O_DesignObject::DragMoveAll(Point current, Point start, Point centre, int16_t flags, OrthoView* view) {
    if (ViewOutline* record = RecordFor(view)) record->DrawMoveFeedback(current.x - start.x, current.y - start.y);
    // With Ctrl only this outline moves. Otherwise the children receive the same points, and each
    // one responds according to its own hitKind.
    if (!(flags & DRAG_FLAG_CTRL) && kind != KIND_GROUP)
        for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->DragFeedback(current, start, centre, flags, view);
    return 1;
}

int16_t O_DesignObject::ResizeFeedback(Point current, Point start, Point centre, int16_t flags, OrthoView* view) {
    ViewOutline* record = RecordFor(view);
    if (!record) return 1;
    const PixelPair offset{int16_t(current.x - start.x), int16_t(current.y - start.y)};
    if (record->kind == OUTLINE_PROFILE) {
        if (hitKind == HIT_EDGE) return record->DrawEdgeFeedback(offset, hitIndex, shape);
        // A profile hit elsewhere than on an edge is drawn in place, with no offset.
        record->DrawMoveFeedback(0, 0);
        return 1;
    }
    return DragMoveAll(current, start, centre, flags, view);
}

int16_t O_DesignObject::DragFeedback(Point current, Point start, Point centre, int16_t flags, OrthoView* view) {
    ViewOutline* record = RecordFor(view);
    if (!record) return 1;
    PixelPair offset{int16_t(current.x - start.x), int16_t(current.y - start.y)};
    // The stored mode applies only to a footprint dragged without Ctrl. Everything else uses mode
    // 1, the free outline.
    const int16_t mode = ((flags & DRAG_FLAG_CTRL) || record->kind != OUTLINE_FOOTPRINT) ? 1 : int16_t(outlineMode);
    const Fixed angle = worldPlacement ? view->PickComponent(worldPlacement->GetRotation(), 1) : 0;
    switch (hitKind) {
    case HIT_VERTEX:
        if (mode == 2) {
            record->DrawCornerFeedback(start, angle, hitIndex);
        } else if (mode == 3) {
            record->DrawPolygonFeedback(start);
        } else {
            return record->DrawEdgeVertexFeedback(start, hitIndex);
        }
        return 1;
    case HIT_EDGE:
        if (mode == 2) {
            record->DrawSideFeedback(start, angle, hitIndex);
        } else if (mode == 3) {
            record->DrawPolygonFeedback2(start);
        } else {
            if (record->kind == OUTLINE_PROFILE) {
                // An edge of a profile moves only along the prism's axis, so the other component
                // is dropped. For axis 3 an offset of (12, -7) becomes (0, -7).
                if (axis == 1 || (axis == 2 && view->DepthAxis() != 3))
                    offset.v = 0;
                else
                    offset.h = 0;
            }
            return record->DrawEdgeFeedback(offset, hitIndex, shape);
        }
        return 1;
    case HIT_SIDE:
    case HIT_BODY: return DragMoveAll(current, start, centre, flags, view);
    default: return 1;
    }
}
