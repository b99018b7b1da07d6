/*
 * Builds, measures and tears down the cached form of an object that the renderer draws from: a
 * node with its faces, the boxes and normals derived from them, and the nodes of objects inside
 * it. RenderNodeInit makes the face list, so it has to run before RenderNodeAddFace, which does
 * nothing without one. Bounds, world normals, colours and outlines are passes over that same list
 * and skip a node that has none. A node owns its faces, but of its children it owns only the list
 * of pointers.
 */
#include "world/render_node.h"

#include <cmath>
#include <new>

#include "core/placement.h"
#include "platform/pool.h"
#include "world/depth_list.h"
#include "world/face.h"
#include "world/object3d.h"
#include "world/surface.h"

namespace {

O_Array* NewPointerList() {
    O_Array* list = new O_Array;
    if (!list) return nullptr;
    if (list->Init(0, sizeof(void*), 4) != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

// Callers use the result without a test, so the face list must never hold a null entry;
// RenderNodeAddFace appends nothing but faces that were initialised.
O_Face* FaceAt(const RenderNode* node, int32_t i) {
    O_Face** slot = node->faceList->At<O_Face*>(i);
    return slot ? *slot : nullptr;
}

int32_t FaceCount(const RenderNode* node) { return node->faceList ? node->faceList->Count() : 0; }

}  // namespace

void (*RenderNodeFreedHook)(const RenderNode* node) = nullptr;

RenderNode* RenderNodeNew() {
    void* block = PoolAllocate(sizeof(RenderNode), true);
    // The pool hands out raw memory, so the node is constructed in place; RenderNodeFree mirrors
    // this with an explicit destructor call and PoolFree instead of delete.
    return block ? new (block) RenderNode : nullptr;
}

// The assignment overwrites every pointer without freeing what it referred to, so the node must
// not own any lists yet.
void RenderNodeInit(RenderNode* node, O_Object3D* object) {
    *node = RenderNode{};
    node->object = object;
    node->faceList = NewPointerList();
}

void RenderNodeFree(RenderNode* node) {
    if (!node) return;
    // The hook runs first, while the node and its lists are still intact for whoever looks at
    // them.
    if (RenderNodeFreedHook) RenderNodeFreedHook(node);
    if (node->childList) node->childList->Destroy();
    for (int32_t i = 0; i < FaceCount(node); ++i) FaceAt(node, i)->Delete();
    if (node->faceList) node->faceList->Destroy();
    if (node->contactList) node->contactList->Destroy();
    if (node->depthList) node->depthList->Destroy();
    node->~RenderNode();
    PoolFree(node);
}

void RenderNodeAddFace(RenderNode* node, const O_Array* indices, int16_t surfaceIndex,
                       O_Surface* surface) {
    if (!node || !node->faceList) return;
    O_Face* face = new O_Face;
    if (!face) return;
    if (face->Init(node, surface, surfaceIndex, indices) != 0) {
        face->Delete();
        return;
    }
    if (node->faceList->Append(&face) < 0) {
        face->Delete();
        return;
    }
    // The surface hears of the face only once the list holds it, so a face discarded above leaves
    // no record behind.
    if (surface) surface->AddFaceRecord(face);
}

void RenderNodeComputeBounds(RenderNode* node, int16_t mode) {
    // The box starts inside out, so the first vertex replaces both limits on each axis.
    int16_t min[3] = {BOX_EMPTY_MIN, BOX_EMPTY_MIN, BOX_EMPTY_MIN};
    int16_t max[3] = {BOX_EMPTY_MAX, BOX_EMPTY_MAX, BOX_EMPTY_MAX};
    int32_t faces = FaceCount(node);
    for (int32_t i = 0; i < faces; ++i) FaceAt(node, i)->ExtendBounds(min, max, mode);
    int16_t* box = mode == BOUNDS_LOCAL ? node->objectBox : node->worldBox;
    int16_t* centre = mode == BOUNDS_LOCAL ? node->objectCentre : node->worldCentre;
    // Without faces the inside-out box would survive, so box, centre and, for the world box,
    // radius become 0.
    if (faces == 0) {
        for (int k = 0; k < 6; ++k) box[k] = 0;
        for (int k = 0; k < 3; ++k) centre[k] = 0;
        if (mode != BOUNDS_LOCAL) node->radius = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        box[k] = min[k];
        box[k + 3] = max[k];
        // The sum is taken in 32 bits because 30000 + 32000 does not fit 16. The shift rounds
        // down, so the centre is never nearer to max than to min.
        centre[k] = int16_t((int32_t(min[k]) + max[k]) >> 1);
    }
    if (mode != BOUNDS_LOCAL) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            // Measured from max, the larger half after rounding, so the sphere reaches all
            // corners. A box from 0 to 5 on each axis has centre 2, half 3 and the root of 27,
            // about 5.2, which rounds up to radius 6.
            double d = double(max[k]) - centre[k];
            sum += d * d;
        }
        double r = std::ceil(std::sqrt(sum));
        node->radius = int32_t(r);
    }
}

void RenderNodeUnionBounds(const RenderNode* node, int16_t min[3], int16_t max[3], int16_t mode) {
    const int16_t* box = mode == BOUNDS_LOCAL ? node->objectBox : node->worldBox;
    for (int k = 0; k < 3; ++k) {
        if (box[k] < min[k]) min[k] = box[k];
        if (box[k + 3] > max[k]) max[k] = box[k + 3];
    }
}

void RenderNodeUpdateWorld(RenderNode* node) {
    const O_Object3D* object = node->object;
    if (!object || !object->worldPlacement) return;
    const O_Placement* world = object->worldPlacement;
    Vec3 s = world->GetScale();
    Vec3 k = world->GetShear();
    Vec3 a = world->GetRotation();
    // An odd number of negative scales turns the object into its mirror image: (-1, 1, 1) gives 1,
    // while (-1, -1, 1) is only a turn and gives 0.
    uint8_t mirror = uint8_t(((s.x < 0) ^ (s.y < 0) ^ (s.z < 0)) ? 1 : 0);
    bool changed = mirror != node->mirror;
    node->mirror = mirror;

    // Each part of the placement that changes nothing stays null, so an object that is merely
    // moved builds no temporary placements.
    O_Placement* scale = nullptr;
    O_Placement* shear = nullptr;
    O_Placement* rotation = nullptr;
    if (s.x != FIXED_ONE || s.y != FIXED_ONE || s.z != FIXED_ONE) {
        scale = new O_Placement;
        if (scale) {
            scale->Init();
            // Normals take the reciprocal of the scale to stay perpendicular to their faces: a
            // scale of (2, 1, 1) is passed on as (0.5, 1, 1).
            scale->SetScale(Vec3{FixedDiv(FIXED_ONE, s.x), FixedDiv(FIXED_ONE, s.y), FixedDiv(FIXED_ONE, s.z)});
        }
    }
    if (k.x != 0 || k.y != 0 || k.z != 0) {
        shear = new O_Placement;
        if (shear) {
            shear->Init();
            shear->SetShear(k);
        }
    }
    if (a.x != 0 || a.y != 0 || a.z != 0) {
        rotation = new O_Placement;
        if (rotation) {
            rotation->Init();
            rotation->SetRotation(a);
        }
    }
    for (int32_t i = 0; i < FaceCount(node); ++i) FaceAt(node, i)->Update(scale, shear, rotation, changed);
    if (scale) scale->Free();
    if (shear) shear->Free();
    if (rotation) rotation->Free();
}

O_Face* RenderNodeFindFace(const RenderNode* node, int16_t surfaceIndex) {
    for (int32_t i = 0; i < FaceCount(node); ++i) {
        O_Face* face = FaceAt(node, i);
        if (face->surfaceIndex == surfaceIndex) return face;
    }
    return nullptr;
}

void RenderNodeRefreshColours(RenderNode* node) {
    for (int32_t i = 0; i < FaceCount(node); ++i) FaceAt(node, i)->ResolveColours();
}

void RenderNodeDropOutlines(RenderNode* node) {
    for (int32_t i = 0; i < FaceCount(node); ++i) FaceAt(node, i)->DropOutline();
}

void RenderNodeDropEmptyFaces(RenderNode* node) {
    // Runs from the end, because deleting an entry moves the later ones down and a forward loop
    // would skip the next face.
    for (int32_t i = FaceCount(node) - 1; i >= 0; --i) {
        O_Face* face = FaceAt(node, i);
        if (face->objectNormal[0] == 0 && face->objectNormal[1] == 0 && face->objectNormal[2] == 0) {
            node->faceList->Delete(i);
            face->Delete();
        }
    }
}

namespace {

// The children changed: the depth list of this stamp no longer holds them
// all, or holds one about to be freed, so the next pass orders them afresh
// (no stamp is 0).
void ForgetDepthOrder(RenderNode* node) {
    if (node->depthList) node->depthList->SetCount(0);
    node->depthListStamp = 0;
}

}  // namespace

// Nothing checks for nodes already listed, so adding an object twice lists its nodes twice;
// RenderNodeRemoveChild takes out every match.
void RenderNodeAddChildren(RenderNode* node, O_Object3D* object) {
    if (!node->childList) node->childList = NewPointerList();
    if (!node->depthList) node->depthList = NewDepthList();
    ForgetDepthOrder(node);
    if (!node->childList) return;
    for (int32_t i = 0; i < object->RenderNodeCount(); ++i) {
        RenderNode* child = object->RenderNodeAt(i);
        if (child) node->childList->Append(&child);
    }
}

void RenderNodeRemoveChild(RenderNode* node, O_Object3D* object) {
    ForgetDepthOrder(node);
    if (!node->childList) return;
    for (int32_t i = node->childList->Count() - 1; i >= 0; --i) {
        // The child is read to compare its object, so an object has to be removed here before its
        // nodes are freed.
        RenderNode* child = *node->childList->At<RenderNode*>(i);
        if (child && child->object == object) node->childList->Delete(i);
    }
}

