// Keeping an object's derived data current after edits: rebuild and placement
// update, world vertices and boxes, registration in the container's render
// caches, contacts, and the surface slots.
//
// The binding of surface geometry and texture maps is a small form here: it
// keeps every result the tree operations rely on.
#include <cstdint>

#include "core/placement.h"
#include "core/services.h"
#include "world/render_node.h"
#include "world/texture_coords.h"
#include "world/object3d.h"
#include "world/surface.h"
#include "world/texture_refs.h"

namespace {

// Slot indices run from 0 to 32767, so 32768 slots are the most that a signed 16-bit index can
// reach.
constexpr int32_t MAX_SURFACE_SLOTS = INT16_MAX + 1;

// Slots 0 to 2 hold the minima and 3 to 5 the maxima, the layout GroupBounds compares by.
void EmptyBox(int16_t box[6]) {
    for (int k = 0; k < 3; ++k) {
        box[k] = BOX_EMPTY_MIN;
        box[k + 3] = BOX_EMPTY_MAX;
    }
}

}  // namespace

// Takes the object out of its container's contacts and render nodes before its geometry changes,
// and puts it back once the new world data exists. Without a solid ancestor only the object's own
// data is rebuilt.
void O_Object3D::Rebuild() {
    O_Object3D* container = FirstSolidAncestor();
    if (container) {
        ClearContactsDeep(container, this);
        RemoveChildNodes(container, this);
    }
    // Slices and the dropping of empty faces work on the nodes just built. Surfaces come last
    // because their faces are looked up in those same nodes.
    BuildGeometry();
    ApplySlices();
    DropEmptyFaces();
    UpdateWorld();
    UpdateSurfaces();
    if (container) {
        AddChildNodes(container, this);
        AddContactsDeep(container, this);
    }
    // The object is a container too: its children are entered again in the render nodes that were
    // just rebuilt.
    for (int32_t i = 0; i < ChildCount(); ++i) AddChildNodes(this, Child(i));
    if (kind == KIND_GROUP) RefreshGroupBoxes(this);
    else if (parent && parent->kind == KIND_GROUP) RefreshGroupBoxes(parent);
}

// The lighter counterpart of Rebuild for a move: geometry and child registration stay as they are,
// while placement, surfaces and contacts are renewed. The object goes before its children, since
// each child's UpdateWorld composes with the parent's worldPlacement.
void O_Object3D::UpdatePlacement() {
    O_Object3D* container = FirstSolidAncestor();
    if (container) ClearContactsDeep(container, this);
    UpdateWorld();
    UpdateSurfaces();
    if (container) AddContactsDeep(container, this);
    for (int32_t i = 0; i < ChildCount(); ++i) Child(i)->UpdatePlacement();
    if (kind == KIND_GROUP) RefreshGroupBoxes(this);
    else if (parent && parent->kind == KIND_GROUP) RefreshGroupBoxes(parent);
}

void O_Object3D::UpdateWorld() {
    SetCursorShape(CURSOR_BUSY);
    // Without both placements nothing can be derived, so vertices and box keep their previous
    // values.
    if (!worldPlacement || !localPlacement) return;
    worldPlacement->CopyFrom(*localPlacement);
    // The parent's world placement is used as it stands, so it must be current before this call.
    if (parent && parent->worldPlacement) worldPlacement->ApplyParent(*parent->worldPlacement);
    // The world array is brought to the local count first. If that fails the vertices are skipped,
    // but the box is still gathered from the render nodes.
    if (localVertices && worldVertices && worldVertices->SetCount(localVertices->Count()) == 0) {
        for (int32_t i = 0; i < localVertices->Count(); ++i) {
            Vec3 p = worldPlacement->TransformPoint(*localVertices->At<Vec3>(i));
            worldVertices->Set(i, &p);
        }
    }
    // The union below only adds to the box, so the old extent must be cleared or the box could
    // never shrink.
    EmptyBox(worldBox);
    for (int32_t i = 0; i < RenderNodeCount(); ++i) {
        RenderNode* node = RenderNodeAt(i);
        RenderNodeUpdateWorld(node);
        RenderNodeComputeBounds(node, BOUNDS_WORLD);
        RenderNodeUnionBounds(node, worldBox, worldBox + 3, BOUNDS_WORLD);
    }
}

void O_Object3D::UpdateSurfaces() {
    for (int32_t i = 0; surfaces && i < surfaces->Count(); ++i) {
        O_Surface* s = SurfaceAt(i);
        // A slot's position in the array is also the surface index its face is searched by. Slots
        // not filled yet are passed over.
        O_Face* face = s ? FindFaceRecord(i) : nullptr;
        if (face && O_Surface::planeOps.bindFace) O_Surface::planeOps.bindFace(s, face);
    }
    for (int32_t i = 0; i < RenderNodeCount(); ++i) RenderNodeDropOutlines(RenderNodeAt(i));
    // The renderer's texture coordinates are what the mappings are made of.
    if (!ComputeTextureCoordsHook) ComputeTextureCoordsHook = ComputeTextureCoordsForMapping;
    RemapTextures();
}

void O_Object3D::ApplySlices() {
    for (int32_t i = 0; i < RenderNodeCount(); ++i) RenderNodeBuildSliceFaces(RenderNodeAt(i));
}

void O_Object3D::DropEmptyFaces() {
    for (int32_t i = 0; i < RenderNodeCount(); ++i) RenderNodeDropEmptyFaces(RenderNodeAt(i));
}

// Unites the boxes of the direct children only, so nested groups need a current worldBox
// beforehand. Children spanning 0 to 10 and 5 to 30 on an axis give 0 to 30; a group without
// children keeps the empty box.
void O_Object3D::GroupBounds(O_Object3D* group) {
    EmptyBox(group->worldBox);
    for (int32_t i = 0; i < group->ChildCount(); ++i) {
        const int16_t* box = group->Child(i)->worldBox;
        for (int k = 0; k < 3; ++k) {
            if (box[k] < group->worldBox[k]) group->worldBox[k] = box[k];
            if (box[k + 3] > group->worldBox[k + 3]) group->worldBox[k + 3] = box[k + 3];
        }
    }
}

// Groups are never registered themselves: they are resolved down to their members, and each member
// is offered to every render node of the container.
void O_Object3D::AddChildNodes(O_Object3D* container, O_Object3D* object) {
    if (!container || !object || object->kind == KIND_BLANK) return;
    if (object->kind == KIND_GROUP) {
        for (int32_t i = 0; i < object->ChildCount(); ++i) AddChildNodes(container, object->Child(i));
        return;
    }
    for (int32_t i = 0; i < container->RenderNodeCount(); ++i)
        RenderNodeAddChildren(container->RenderNodeAt(i), object);
}

// Mirrors AddChildNodes but has no test for KIND_BLANK, so removal is also carried out for an
// object of that kind.
void O_Object3D::RemoveChildNodes(O_Object3D* container, O_Object3D* object) {
    if (!container || !object) return;
    if (object->kind == KIND_GROUP) {
        for (int32_t i = 0; i < object->ChildCount(); ++i) RemoveChildNodes(container, object->Child(i));
        return;
    }
    for (int32_t i = 0; i < container->RenderNodeCount(); ++i)
        RenderNodeRemoveChild(container->RenderNodeAt(i), object);
}

// Resolves groups on both sides: first the object down to single members, then the container's
// child groups. With a container holding A and a group of B and C, adding the group pairs B with A
// and C, then C with A and B; LinkContacts skips the repeated pair.
void O_Object3D::AddContactsDeep(O_Object3D* container, O_Object3D* object) {
    if (!container || !object) return;
    if (object->kind == KIND_GROUP) {
        for (int32_t i = 0; i < object->ChildCount(); ++i) AddContactsDeep(container, object->Child(i));
        return;
    }
    for (int32_t i = 0; i < container->ChildCount(); ++i) {
        O_Object3D* m = container->Child(i);
        if (m->kind == KIND_GROUP)
            AddContactsDeep(m, object);
        else if (m != object)
            LinkContacts(object, m);
    }
}

// Tests every node of one object against every node of the other, so 2 nodes and 3 nodes make 6
// pairs.
void O_Object3D::LinkContacts(O_Object3D* object, O_Object3D* other, ContactShapes* shapes) {
    // A group's members link with each other once from each side; one record
    // per pair is enough.
    for (int32_t i = 0; i < object->RenderNodeCount(); ++i)
        for (int32_t j = 0; j < other->RenderNodeCount(); ++j) {
            RenderNode* a = object->RenderNodeAt(i);
            RenderNode* b = other->RenderNodeAt(j);
            if (a && b && !RenderNodeHasContact(a, b)) RenderNodeContact(a, b, shapes);
        }
}

// Contacts are cleared on the members' own render nodes; the container is only handed down the
// recursion.
void O_Object3D::ClearContactsDeep(O_Object3D* container, O_Object3D* object) {
    if (!object) return;
    if (object->kind == KIND_GROUP) {
        for (int32_t i = 0; i < object->ChildCount(); ++i) ClearContactsDeep(container, object->Child(i));
        return;
    }
    object->ClearContacts();
}

void O_Object3D::ClearContacts() {
    for (int32_t i = 0; i < RenderNodeCount(); ++i) RenderNodeClearContacts(RenderNodeAt(i));
}

// Pure lookup that never creates a surface; GetSurface does that. Both counts are checked because
// the slot array may be shorter than SurfaceCount() before it has grown, or longer, as
// ResizeSurfaces does not shrink it.
O_Surface* O_Object3D::SurfaceAt(int32_t index) const {
    if (kind >= KIND_NO_GEOMETRY || !surfaces) return nullptr;
    if (index < 0 || index >= SurfaceCount() || index >= surfaces->Count()) return nullptr;
    return *surfaces->At<O_Surface*>(index);
}

void O_Object3D::ResizeSurfaces(int32_t n) {
    // Faces, "SURF" and "CONN" name surfaces by signed 16-bit indices: a
    // count beyond them comes from a prism that cannot be built (a level count
    // read from a file), and sizing slots by it would take gigabytes.
    if (n > MAX_SURFACE_SLOTS) return;
    if (!surfaces) {
        surfaces = new O_Array;
        // A failed Init leaves surfaces null again, the state the other methods test for.
        if (!surfaces || surfaces->Init(0, sizeof(O_Surface*), 4) != 0) {
            if (surfaces) surfaces->Destroy();
            surfaces = nullptr;
            return;
        }
    }
    int32_t old = surfaces->Count();
    // Growing only: from 4 slots to 6, slots 4 and 5 are set to null, which readers take as not
    // created yet.
    if (n <= old || surfaces->SetCount(n) != 0) return;
    O_Surface* none = nullptr;
    for (int32_t i = old; i < n; ++i) surfaces->Set(i, &none);
}

// Returns the surface of a slot, creating it on first use. Null means a bad index, a kind without
// geometry, or slots or a surface that could not be allocated.
O_Surface* O_Object3D::GetSurface(int32_t index) {
    if (kind >= KIND_NO_GEOMETRY || index < 0 || index >= SurfaceCount()) return nullptr;
    ResizeSurfaces(SurfaceCount());
    // ResizeSurfaces reports no failure, so the count must be checked again before the slot is
    // read.
    if (!surfaces || index >= surfaces->Count()) return nullptr;
    O_Surface* s = *surfaces->At<O_Surface*>(index);
    if (s) return s;
    s = NewSurface();
    if (!s) return nullptr;
    s->Init(this);
    // The face and the new surface are linked in both directions. A surface without a face is
    // still stored; UpdateSurfaces binds it once a face with its index exists.
    O_Face* face = FindFaceRecord(index);
    if (face) {
        face->surface = s;
        s->AddFaceRecord(face);
        if (O_Surface::planeOps.bindFace) O_Surface::planeOps.bindFace(s, face);
    }
    surfaces->Set(index, &s);
    return s;
}

// Searches the render nodes in order and returns the first face found for the index.
O_Face* O_Object3D::FindFaceRecord(int32_t surfaceIndex) const {
    if (surfaceIndex < 0 || surfaceIndex >= SurfaceCount()) return nullptr;
    for (int32_t i = 0; i < RenderNodeCount(); ++i) {
        O_Face* face = RenderNodeFindFace(RenderNodeAt(i), int16_t(surfaceIndex));
        if (face) return face;
    }
    return nullptr;
}

// A result of 1 from a node settles the question and ends the search. KIND_BLANK and
// KIND_PLACEHOLDER have fixed answers, and an object without the renderNodes array falls back on
// its single renderNode.
int16_t O_Object3D::ContainsPoint(int16_t x, int16_t y, int16_t z) const {
    if (kind == KIND_BLANK) return 3;
    if (kind == KIND_PLACEHOLDER) return 1;
    if (!renderNodes) return renderNode ? RenderNodeContainsPoint(renderNode, x, y, z) : 3;
    int16_t result = 0;
    for (int32_t i = 0; i < renderNodes->Count(); ++i) {
        result = RenderNodeContainsPoint(RenderNodeAt(i), x, y, z);
        if (result == 1) break;
    }
    return result;
}

// Returns the first child node that answers 1, descending into groups but not into the children of
// solids. Nodes answering 2 are appended to the list on the way, if one is given, so it may hold
// entries even when a node is returned.
RenderNode* O_Object3D::FindContaining(int16_t x, int16_t y, int16_t z, O_Array* list) const {
    for (int32_t i = 0; i < ChildCount(); ++i) {
        O_Object3D* child = Child(i);
        if (child->kind == KIND_GROUP) {
            RenderNode* found = child->FindContaining(x, y, z, list);
            if (found) return found;
            continue;
        }
        if (!child->renderNode) continue;
        int16_t where = RenderNodeContainsPoint(child->renderNode, x, y, z);
        if (where == 1) return child->renderNode;
        if (where == 2 && list) list->Append(&child->renderNode);
    }
    return nullptr;
}
