/*
 * Keeps the tree of scene objects and what hangs on each one: geometry, placements, colours, unit,
 * lights and render nodes. Attaching and detaching convert a child between world terms and its
 * parent's terms, and keep the render nodes and contacts of the nearest ancestor that is not a
 * group in step. Changes to the geometry are followed by Rebuild, placement edits by
 * UpdatePlacement and colour edits by RefreshShading. Unit and lights are looked up along the
 * parent chain, so a null pointer on an object means that it inherits them.
 */
#include "world/object3d.h"

#include <cmath>
#include <cstring>

#include "core/placement.h"
#include "world/contact_shapes.h"
#include "world/render_node.h"
#include "world/light.h"
#include "world/plane.h"
#include "world/surface.h"
#include "world/world.h"

// Destroy calls this for each texture pointer that is set, so twice when both hold the same
// texture. While it is null, Destroy only clears the pointers.
void (*O_Object3D::releaseTexture)(Texture* texture, O_Object3D* object) = nullptr;

// The list holds a pointer to one array per face, so the inner arrays must go before the list that
// leads to them. A null list or a null face is skipped.
void DestroyMeshFaces(O_Array*& faces) {
    for (int32_t i = 0; faces && i < faces->Count(); ++i) {
        O_Array* face = *faces->At<O_Array*>(i);
        if (face) face->Destroy();
    }
    DestroyArray(faces);
}

namespace {

O_Placement* NewPlacement() {
    O_Placement* p = new O_Placement;
    if (p) p->Init();
    return p;
}

// A null list gives null, so the children pointer can be passed without a test even though it is
// made only with the first child.
O_Object3D* ObjectAt(const O_Array* list, int32_t i) {
    O_Object3D** slot = list ? list->At<O_Object3D*>(i) : nullptr;
    return slot ? *slot : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void O_Object3D::Init(O_World* ownerWorld) {
    // An object stays blank until one of the Make calls gives it a kind. Attaching, colouring and
    // shading all turn blank objects away.
    kind = KIND_BLANK;
    world = ownerWorld;
    parent = nullptr;
    children = nullptr;
    lights = nullptr;
    unit = nullptr;
    name = data = nullptr;
    meshVertices = meshFaces = slices = surfaces = nullptr;
    texture0 = texture2 = nullptr;
    renderNode = nullptr;
    renderNodes = nullptr;
    noRender = outlineMode = 0;
    axis = shape = 0;
    levels = 0;
    material = 0;
    z0 = z1 = dx0 = dy0 = dx1 = dy1 = 0;
    outline = NewArray(0, sizeof(Vec2), 4);
    colour0 = colour2 = Colour{0, 0, 0};
    localPlacement = NewPlacement();
    worldPlacement = NewPlacement();
    for (int k = 0; k < 6; ++k) localBox[k] = worldBox[k] = 0;
    localVertices = NewArray(0, sizeof(Vec3), 8);
    worldVertices = NewArray(0, sizeof(Vec3), 8);
    projectedPoints = NewArray(0, 16, 8);
    projectedRecords = NewArray(0, 14, 8);
}

void O_Object3D::Destroy() {
    // The children go down with the whole list and are not detached one by one. Destroy does not
    // take this object out of its own parent's list either, so a child that goes alone must be
    // detached first, as DestroyChildren does.
    if (children) {
        for (int32_t i = 0; i < children->Count(); ++i) ObjectAt(children, i)->Destroy();
        DestroyArray(children);
    }
    if (lights) lights->Delete();
    lights = nullptr;
    if (unit) unit->Delete();
    unit = nullptr;
    DestroyArray(name);
    DestroyArray(data);
    if (releaseTexture) {
        if (texture0) releaseTexture(texture0, this);
        if (texture2) releaseTexture(texture2, this);
    }
    texture0 = texture2 = nullptr;
    DestroyArray(outline);
    DestroyArray(meshVertices);
    DestroyMeshFaces(meshFaces);
    if (slices) {
        for (int32_t i = 0; i < slices->Count(); ++i) (*slices->At<O_Plane*>(i))->Delete();
        DestroyArray(slices);
    }
    if (surfaces) {
        for (int32_t i = 0; i < surfaces->Count(); ++i) {
            O_Surface* s = *surfaces->At<O_Surface*>(i);
            if (!s) continue;
            // Disconnecting has to come before Destroy, while the surface still exists to be
            // unlinked.
            s->Disconnect(nullptr, nullptr, -1);
            s->Destroy();
        }
        DestroyArray(surfaces);
    }
    if (localPlacement) localPlacement->Free();
    if (worldPlacement) worldPlacement->Free();
    localPlacement = worldPlacement = nullptr;
    DestroyArray(localVertices);
    DestroyArray(worldVertices);
    FreeRenderNodes();
    DestroyArray(projectedPoints);
    DestroyArray(projectedRecords);
    // The base call comes last because everything above still reads the object's fields.
    O_Object::Destroy();
}

O_Plane* O_Object3D::NewPlane() { return new O_Plane; }

O_Surface* O_Object3D::NewSurface() { return new O_Surface; }

void O_Object3D::MakePlaceholder() {
    kind = KIND_PLACEHOLDER;
    Rebuild();
}

void O_Object3D::MakeGroup() {
    kind = KIND_GROUP;
    Rebuild();
}

// The points are copied into the object's own outline, so the caller keeps its list. Null points
// leave the outline as it was, while colours, material and the offsets are reset in either case.
void O_Object3D::MakePrism(uint8_t prismAxis, uint8_t prismShape, const O_Array* points, Fixed depth0,
                           Fixed depth1) {
    kind = KIND_PRISM;
    outlineMode = OUTLINE_FREE;
    axis = prismAxis;
    shape = prismShape;
    levels = 1;
    z0 = depth0;
    z1 = depth1;
    colour0 = colour2 = Colour{0, 0, 0};
    material = MATERIAL_DEFAULT;
    dx0 = dy0 = dx1 = dy1 = 0;
    if (outline && points) points->CopyTo(outline);
    Rebuild();
}

// Takes over both arrays: they are stored, not copied, and the next MakeMesh or Destroy frees
// them. The old arrays are freed before the new ones are stored, so the arguments must not be the
// ones the object already holds.
void O_Object3D::MakeMesh(O_Array* vertices, O_Array* faces) {
    kind = KIND_MESH;
    colour0 = colour2 = Colour{0, 0, 0};
    material = MATERIAL_DEFAULT;
    DestroyArray(meshVertices);
    DestroyMeshFaces(meshFaces);
    meshVertices = vertices;
    meshFaces = faces;
    Rebuild();
}

void O_Object3D::DestroyChildren() {
    if (!children) return;
    // Detach each child first, so that no render node or contact of it stays
    // registered in this object's caches.
    while (children && children->Count() > 0) {
        // The loop ends because DetachChild takes the child out of this list. Working from the end
        // means that no remaining entry has to move.
        O_Object3D* child = ObjectAt(children, children->Count() - 1);
        DetachChild(this, child);
        child->Destroy();
    }
    DestroyArray(children);
}

O_Object3D* O_Object3D::Child(int32_t i) const { return ObjectAt(children, i); }

// ---------------------------------------------------------------- tree

O_Object3D* O_Object3D::FirstSolidAncestor() const {
    // Steps over groups: for a child in a group inside another group inside a prism the answer is
    // the prism, and null when only groups lie above. Attach and detach use the result as the
    // container that holds the child's render nodes and contacts.
    O_Object3D* p = parent;
    while (p && p->kind == KIND_GROUP) p = p->parent;
    return p;
}

O_Object3D* O_Object3D::TopGroup() {
    // Climbs only while the parent is a group. A prism in group A, in group B, in a mesh gives B;
    // an object whose parent is no group gives itself.
    O_Object3D* top = this;
    while (top->parent && top->parent->kind == KIND_GROUP) top = top->parent;
    return top;
}

void RefreshGroupBoxes(O_Object3D* group) {
    // An outer group's box is the union of its members' boxes, so it changes
    // whenever an inner group's does.
    while (group && group->kind == KIND_GROUP) {
        // The walk goes from the inner group outwards, so each box is computed after the member
        // box it depends on. It stops at the first ancestor that is not a group.
        O_Object3D::GroupBounds(group);
        group = group->parent;
    }
}

// SetUnit is called for its rescaling, which brings the child's lengths into the parent's unit.
// The copy it leaves is dropped at once, so that GetUnit finds the parent's unit from then on.
// Without a parent unit the child keeps its own.
void O_Object3D::TakeUnitFrom(const O_Unit* parentUnit) {
    if (!parentUnit) return;
    SetUnit(parentUnit);
    DropUnit();
}

// The tree reader links the contacts of a run of children it attaches to this
// solid object itself, once the run ends (world/object_tree_chunks.cpp).
O_Object3D* ContactsDeferredParent = nullptr;
// Where such a child's faces are copied as it is attached, while they are
// still in the processor's cache, for the run's linking to read.
ContactShapes* ContactsDeferredShapes = nullptr;

// A group counts through its members, however deeply nested. Any other object counts through its
// own render nodes, and its children are not visited.
static void GatherContactShapes(O_Object3D* object, ContactShapes* shapes) {
    if (object->kind == KIND_GROUP) {
        for (int32_t i = 0; i < object->ChildCount(); ++i) GatherContactShapes(object->Child(i), shapes);
        return;
    }
    for (int32_t i = 0; i < object->RenderNodeCount(); ++i)
        if (RenderNode* node = object->RenderNodeAt(i)) shapes->Of(node);
}

void O_Object3D::AttachOne(O_Object3D* parent, O_Object3D* child, const O_Unit* parentUnit, bool refreshShading) {
    if (!child || child->kind == KIND_BLANK) return;  // a blank child has no render node
    child->TakeUnitFrom(parentUnit);
    child->parent = parent;
    // Until here the child's placement is in world terms; taking the parent's world placement out
    // of it leaves the child standing where it was. The unit step must come earlier, because it
    // scales this placement's position, which has to be in the parent's unit before the two are
    // combined.
    child->localPlacement->RemoveParent(*parent->worldPlacement);
    if (!parent->children) parent->children = NewArray(0, sizeof(O_Object3D*), 4);
    if (parent->children) parent->children->Append(&child);
    child->RelinkConnections();
    O_Object3D* container = child->FirstSolidAncestor();
    // Contacts are put off only for a child attached directly to the object named in
    // ContactsDeferredParent. A child that goes into a group below that object has the same
    // container but another parent, so its contacts are linked here.
    if (container) {
        AddChildNodes(container, child);
        if (container != ContactsDeferredParent || parent != container)
            AddContactsDeep(container, child);
        else if (ContactsDeferredShapes)
            GatherContactShapes(child, ContactsDeferredShapes);
    }
    // The refresh walks the child's whole subtree, so a caller that passes false must see to the
    // shading itself.
    if (refreshShading) child->RefreshShading();
}

void O_Object3D::AttachChild(O_Object3D* parent, O_Object3D* child, bool refreshShading) {
    if (!parent || !child || parent->kind == KIND_BLANK || child->kind == KIND_BLANK) return;
    AttachOne(parent, child, parent->GetUnit(), refreshShading);
    if (parent->kind == KIND_GROUP) RefreshGroupBoxes(parent);
}

// The parent's unit is looked up once for the run, and the group boxes are refreshed once after
// the last child instead of once per child.
void O_Object3D::AttachChildren(O_Object3D* parent, const O_Array* list) {
    if (!parent || parent->kind == KIND_BLANK || !list) return;
    const O_Unit* parentUnit = parent->GetUnit();
    for (int32_t i = 0; i < list->Count(); ++i) AttachOne(parent, ObjectAt(list, i), parentUnit);
    if (parent->kind == KIND_GROUP) RefreshGroupBoxes(parent);
}

// Steps shared by both detaches after the connections are gone: out of the
// array, back to world terms, the unit copy and the shading.
void O_Object3D::DetachTail(O_Object3D* parent, O_Object3D* child, const O_Unit* parentUnit) {
    if (parent->children) {
        int32_t index = parent->children->Find(&child);
        if (index >= 0) parent->children->Delete(index);
    }
    // Undoes the RemoveParent of AttachOne, so the child keeps its place in the world once the
    // parent link is gone.
    child->localPlacement->ApplyParent(*parent->worldPlacement);
    child->parent = nullptr;
    // The geometry is already in the parent's unit; the child gets a copy because it can no longer
    // inherit one. Inherited lights are lost with the link as well, hence the shading refresh that
    // follows.
    if (parentUnit) child->SetUnit(parentUnit);
    child->RefreshShading();
}

void O_Object3D::DetachChild(O_Object3D* parent, O_Object3D* child) {
    if (!parent || !child || parent->kind == KIND_BLANK) return;
    const O_Unit* parentUnit = parent->GetUnit();
    // The container is found through child->parent, so this must run before DetachTail clears the
    // link. The caller must pass the child's real parent, since DetachTail applies that placement
    // whether or not the child is in the list.
    O_Object3D* container = child->FirstSolidAncestor();
    if (container) {
        ClearContactsDeep(container, child);
        RemoveChildNodes(container, child);
    }
    child->DisconnectSurfaces(-1, nullptr, -1, 0);
    child->DisconnectSurfaces(-1, nullptr, -1, 1);
    DetachTail(parent, child, parentUnit);
    if (parent->kind == KIND_GROUP) RefreshGroupBoxes(parent);
}

void O_Object3D::DetachChildren(O_Object3D* parent, const O_Array* list) {
    if (!parent || parent->kind == KIND_BLANK || !list) return;
    const O_Unit* parentUnit = parent->GetUnit();
    // The list must not be the parent's own children array: DetachTail deletes from that array
    // while this loop counts upwards, and entries would be passed over.
    for (int32_t i = 0; i < list->Count(); ++i) {
        O_Object3D* child = ObjectAt(list, i);
        if (!child) continue;
        O_Object3D* container = child->FirstSolidAncestor();
        if (container) {
            ClearContactsDeep(container, child);
            RemoveChildNodes(container, child);
        }
        child->DisconnectFrom(-1, list, 0);
        child->DisconnectSurfaces(-1, nullptr, -1, 1);
        DetachTail(parent, child, parentUnit);
    }
    if (parent->kind == KIND_GROUP) RefreshGroupBoxes(parent);
}

// ---------------------------------------------------------------- unit and lights

O_Unit* O_Object3D::GetUnit() const {
    // An own unit wins over an inherited one. The pointer returned may belong to an ancestor, so
    // callers must not free it.
    if (unit) return unit;
    return parent ? parent->GetUnit() : nullptr;
}

void O_Object3D::SetUnit(const O_Unit* newUnit) {
    if (!newUnit) return;
    const O_Unit* current = GetUnit();
    if (current) {
        // A ratio within 0.0001 of one counts as the same unit, which spares the values a needless
        // rounding. A ratio of 2 gives the factor 0x20000 and doubles the lengths of the whole
        // subtree.
        double r = O_Unit::InverseRatio(newUnit, current);
        // Only a ratio that a Fixed can hold rescales; a zero, negative or
        // non-finite scale leaves the geometry alone, and so does a ratio
        // below 1/65536, whose factor of 0 would flatten it for good.
        if ((r < 0.9999 || r > 1.0001) && std::isfinite(r) && r > 0.0 && r < 32768.0) {
            Fixed factor = DoubleToFixed(r);
            if (factor > 0) Rescale(factor);
        }
    }
    // The object ends up with a copy of its own even where it inherited a unit before, and
    // descendants without a unit then find this one.
    if (!unit) {
        unit = new O_Unit;
        if (!unit) return;
        unit->Init();
    }
    O_Unit::CopyFrom(newUnit, unit);
}

// Goes back to inheriting without rescaling, so the geometry must already be in the unit that the
// parent chain gives.
void O_Object3D::DropUnit() {
    if (unit) unit->Delete();
    unit = nullptr;
}

// Scales the stored lengths of this object alone and leaves derived data stale until Rebuild. With
// the factor 0x8000, one half, a z0 of 0x30000 becomes 0x18000.
void O_Object3D::RescaleGeometry(Fixed f) {
    if (kind == KIND_PRISM) {
        z0 = FixedMul(z0, f);
        z1 = FixedMul(z1, f);
        dx0 = FixedMul(dx0, f);
        dy0 = FixedMul(dy0, f);
        dx1 = FixedMul(dx1, f);
        dy1 = FixedMul(dy1, f);
        for (int32_t i = 0; i < OutlineCount(); ++i) {
            Vec2* p = outline->At<Vec2>(i);
            p->x = FixedMul(p->x, f);
            p->y = FixedMul(p->y, f);
        }
    }
    if (kind == KIND_MESH && meshVertices) {
        for (int32_t i = 0; i < meshVertices->Count(); ++i) {
            Vec3* p = meshVertices->At<Vec3>(i);
            p->x = FixedMul(p->x, f);
            p->y = FixedMul(p->y, f);
            p->z = FixedMul(p->z, f);
        }
    }
    if (kind == KIND_PRISM || kind == KIND_MESH) {
        for (int32_t i = 0; i < SliceCount(); ++i) {
            O_Plane* plane = *slices->At<O_Plane*>(i);
            // A design slice scales its drawn line with the plane.
            if (O_Slice* slice = dynamic_cast<O_Slice*>(plane))
                slice->Rescale(f);
            else
                plane->Rescale(f);
        }
        for (int32_t i = 0; surfaces && i < surfaces->Count(); ++i) {
            O_Surface* s = *surfaces->At<O_Surface*>(i);
            if (s) s->RescaleFeatures(f);
        }
    }
    // The position is a length in the same unit and scales along; rotation and scale factors carry
    // no unit and stay. A group has no geometry of its own but still has a position to convert.
    if (kind == KIND_PRISM || kind == KIND_MESH || kind == KIND_GROUP) {
        Vec3 p = localPlacement->GetPosition();
        localPlacement->SetPosition(Vec3{FixedMul(p.x, f), FixedMul(p.y, f), FixedMul(p.z, f)});
    }
}

// Each object is rebuilt before its children are scaled, and every descendant takes the same
// factor, which keeps the subtree in one unit.
void O_Object3D::Rescale(Fixed factor) {
    RescaleGeometry(factor);
    Rebuild();
    for (int32_t i = 0; i < ChildCount(); ++i) Child(i)->Rescale(factor);
}

O_LightList* O_Object3D::GetLights() const {
    if (lights) return lights;
    return parent ? parent->GetLights() : nullptr;
}

// An inherited list is returned as it is, so a change made to it also reaches the other objects
// that share that ancestor's lights. A new list is made, and owned by this object, only when no
// ancestor has one.
O_LightList* O_Object3D::EnsureLights() {
    O_LightList* list = GetLights();
    if (list) return list;
    list = new O_LightList;
    if (!list) return nullptr;
    if (list->Init() != 0) {
        list->Destroy();
        return nullptr;
    }
    lights = list;
    return list;
}

// Takes ownership of the list and frees the previous one, unless it is the same list. Null makes
// the object inherit again. Shading is not refreshed here.
void O_Object3D::SetLights(O_LightList* list) {
    if (lights && lights != list) lights->Delete();
    lights = list;
}

// ---------------------------------------------------------------- texts and flags

void O_Object3D::SetText(O_Array** text, const uint8_t* bytes, int32_t length) {
    // A negative length changes nothing, while zero leaves an empty text in place, which is not
    // the same as no text at all. The bytes are stored without a terminator.
    if (length < 0) return;
    if (!*text) *text = NewArray(0, 1, 16);
    if (!*text || (*text)->SetCount(length) != 0) return;
    if (length > 0) std::memcpy((*text)->Data(), bytes, size_t(length));
}

void O_Object3D::SetName(const uint8_t* bytes, int32_t length) { SetText(&name, bytes, length); }

void O_Object3D::SetData(const uint8_t* bytes, int32_t length) { SetText(&data, bytes, length); }

// Copies the whole text or nothing: -1 means that there is no text or that the buffer is too
// small, and 0 an empty text. No terminator is added.
int32_t O_Object3D::CopyText(const O_Array* text, uint8_t* buffer, int32_t capacity) {
    if (!text || capacity < text->Count()) return -1;
    if (text->Count() > 0) std::memcpy(buffer, text->Data(), size_t(text->Count()));
    return text->Count();
}

int32_t O_Object3D::CopyName(uint8_t* buffer, int32_t capacity) const {
    return CopyText(name, buffer, capacity);
}

int32_t O_Object3D::CopyData(uint8_t* buffer, int32_t capacity) const {
    return CopyText(data, buffer, capacity);
}

void O_Object3D::SetNoRender(uint16_t flag) {
    noRender = flag;
    // Only groups hand the flag on, through nested groups too; children of a prism or mesh keep
    // their own.
    if (kind != KIND_GROUP) return;
    for (int32_t i = 0; i < ChildCount(); ++i) Child(i)->SetNoRender(flag);
}

// ---------------------------------------------------------------- colours

void O_Object3D::SetColor(Colour colour, uint16_t newMaterial, int16_t which) {
    if (kind == KIND_BLANK) return;
    // Crossing the opaque threshold changes what surfaces without a colour of
    // their own show, and their partners count that content: note each
    // surface's sides before the change and report every side that changed.
    int32_t tracked = surfaces ? surfaces->Count() : 0;
    // One element holds three words, one for each side of a surface. Without the list, the colour
    // is still set but no side changes are reported.
    O_Array* before = tracked > 0 ? NewArray(0, 3 * sizeof(int16_t), 4) : nullptr;
    if (before && before->SetCount(tracked) != 0) DestroyArray(before);
    for (int32_t i = 0; before && i < tracked; ++i) {
        O_Surface* s = *surfaces->At<O_Surface*>(i);
        int16_t* sides = before->At<int16_t>(i);
        for (int16_t side = 0; side < 3; ++side) sides[side] = s ? s->SideHasContent(side) : 0;
    }

    // A see-through material has one colour for both sides, whichever side was asked for. An
    // opaque one can differ by side, and a value of which that matches no case changes the
    // material alone.
    if (which == SIDE_BOTH || newMaterial < MATERIAL_OPAQUE) {
        colour0 = colour2 = colour;
    } else if (which == SIDE_INSIDE) {
        colour0 = colour;
    } else if (which == SIDE_OUTSIDE) {
        colour2 = colour;
    }
    material = newMaterial;

    for (int32_t i = 0; before && i < tracked; ++i) {
        O_Surface* s = *surfaces->At<O_Surface*>(i);
        if (!s) continue;
        const int16_t* sides = before->At<int16_t>(i);
        for (int16_t side = 0; side < 3; ++side) {
            int16_t now = s->SideHasContent(side);
            // The difference is passed on, not the new state: a side going from 0 to 1 reports +1,
            // and one going back reports -1.
            if (now != sides[side]) s->AddSideUse(side, int16_t(now - sides[side]));
        }
    }
    DestroyArray(before);
    RefreshShading();
}

Colour O_Object3D::GetColor(int16_t sideFlag) const {
    // The kinds from KIND_NO_GEOMETRY upwards answer black, so this test relies on the order of
    // the kind constants, as do the placement edits.
    if (kind >= KIND_NO_GEOMETRY) return Colour{0, 0, 0};
    return sideFlag ? colour2 : colour0;
}

uint16_t O_Object3D::GetMaterial() const { return kind >= KIND_NO_GEOMETRY ? 0 : material; }

void O_Object3D::RefreshShading() {
    if (kind == KIND_BLANK) return;
    // Surfaces come before the render nodes, and the children come last. They are included because
    // they may inherit the lights that changed.
    for (int32_t i = 0; surfaces && i < surfaces->Count(); ++i) {
        O_Surface* s = *surfaces->At<O_Surface*>(i);
        if (s) s->MirrorColor();
    }
    for (int32_t i = 0; i < RenderNodeCount(); ++i) RenderNodeRefreshColours(RenderNodeAt(i));
    for (int32_t i = 0; i < ChildCount(); ++i) Child(i)->RefreshShading();
}

// ---------------------------------------------------------------- placement edits

void O_Object3D::Translate(const Vec3& vector) {
    // The vector goes into the local placement unconverted, so it is measured in the parent's
    // terms, unlike the centres taken by RotateAbout and ScaleAbout.
    if (kind >= KIND_NO_GEOMETRY) return;
    localPlacement->Translate(vector);
    UpdatePlacement();
}

void O_Object3D::SetPosition(const Vec3& point) {
    if (kind >= KIND_NO_GEOMETRY) return;
    localPlacement->SetPosition(point);
    UpdatePlacement();
}

void O_Object3D::RotateAbout(const Vec3& angles, const Vec3& centre) {
    if (kind >= KIND_NO_GEOMETRY) return;
    // The centre arrives in world coordinates, but the local placement is relative to the parent.
    // Under a parent that is only moved to (10, 0, 0), the centre (15, 0, 0) becomes (5, 0, 0).
    // Without a parent the two are the same.
    Vec3 c = parent ? parent->worldPlacement->InverseTransformPoint(centre) : centre;
    localPlacement->RotateAbout(angles, c);
    UpdatePlacement();
}

void O_Object3D::SetRotation(const Vec3& angles) {
    if (kind >= KIND_NO_GEOMETRY) return;
    localPlacement->SetRotation(angles);
    UpdatePlacement();
}

void O_Object3D::ScaleAbout(const Vec3& factors, const Vec3& centre) {
    if (kind >= KIND_NO_GEOMETRY) return;
    Vec3 c = parent ? parent->worldPlacement->InverseTransformPoint(centre) : centre;
    localPlacement->ScaleAbout(factors, c);
    UpdatePlacement();
}

void O_Object3D::SetScale(const Vec3& factors) {
    if (kind >= KIND_NO_GEOMETRY) return;
    localPlacement->SetScale(factors);
    UpdatePlacement();
}

// ---------------------------------------------------------------- predicates and statistics

bool O_Object3D::IsScaled() const {
    // Looks at the object's own placement only, so a scaled ancestor does not count. The
    // comparison is exact, and a mirroring factor of -1 counts as scaled.
    Vec3 s = localPlacement->GetScale();
    return s.x != FIXED_ONE || s.y != FIXED_ONE || s.z != FIXED_ONE;
}

bool O_Object3D::IsRotated() const {
    Vec3 a = localPlacement->GetRotation();
    return a.x != 0 || a.y != 0 || a.z != 0;
}

int16_t O_Object3D::ApexCount() const {
    if (kind != KIND_PRISM) return 0;
    // Every prism shape other than the two double ones answers 1.
    return (shape == SHAPE_DOUBLE_POINTED || shape == SHAPE_DOUBLE_ROUNDED) ? 2 : 1;
}

// Only the outermost call may clear: the recursion passes false, or each child would wipe what its
// siblings had added.
void O_Object3D::AddStats(ObjectStats* r, bool clear, bool recurse) const {
    if (clear) *r = ObjectStats{};
    if (recurse)
        for (int32_t i = 0; i < ChildCount(); ++i) Child(i)->AddStats(r, false, true);
    r->objects += 1;
    switch (kind) {
        case KIND_PLACEHOLDER: r->placeholders += 1; break;
        case KIND_GROUP: r->groups += 1; break;
        case KIND_PRISM: r->prisms += 1; break;
        case KIND_MESH: r->meshes += 1; break;
        default: break;
    }
    // The tests below keep a count that is not positive from lowering the totals.
    int32_t all = SurfaceCount(), solid = SolidSurfaceCount(), cuts = SliceCount();
    if (all > 0) r->surfaces += all;
    if (solid > 0) r->solidSurfaces += solid;
    if (cuts > 0) r->slices += cuts;
    for (int32_t i = 0; surfaces && i < surfaces->Count(); ++i) {
        const O_Surface* s = *surfaces->At<O_Surface*>(i);
        if (s) r->features += s->FeatureCount();
    }
}

int32_t O_Object3D::CountObjects(bool all) const {
    int32_t n = 0;
    for (int32_t i = 0; i < ChildCount(); ++i) n += Child(i)->CountObjects(all);
    // A placeholder or group that is left out still has its children counted. A group of two
    // prisms gives 3 with all set and 2 without.
    if (all || (kind != KIND_PLACEHOLDER && kind != KIND_GROUP)) n += 1;
    return n;
}
