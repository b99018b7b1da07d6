// Upkeep of the renderer's per-object caches (RenderNode, world/face.h): the
// world model calls these when objects are built, moved or recoloured.
// A node is allocated zero-filled (RenderNodeNew) and bound with
// RenderNodeInit. Boxes are min x, y, z, max x, y, z in whole units.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "world/face.h"

class ContactShapes;
class O_Face;
class O_Object3D;
class O_Surface;

// Box index helpers: min x, y, z at 0..2, max x, y, z at 3..5.
constexpr int16_t BOX_EMPTY_MIN = 32767;
constexpr int16_t BOX_EMPTY_MAX = -32768;

// Modes of the bounds operations.
constexpr int16_t BOUNDS_LOCAL = 1;
constexpr int16_t BOUNDS_WORLD = 2;


// One contact with a touching node of the same container: the other node,
// then a point and a normal scaled to 256.
struct ContactRecord {
    RenderNode* node;
    int16_t point[3];
    int16_t normal[3];
};

// Told of every node about to be freed, so that whoever borrows node
// pointers (the cameras) can let go; installed by the renderer, null before.
extern void (*RenderNodeFreedHook)(const RenderNode* node);

// A zero-filled node from the pool, or null.
RenderNode* RenderNodeNew();
// Binds the object and makes the face list; every other field cleared.
void RenderNodeInit(RenderNode* node, O_Object3D* object);
// Frees the child list, every face record, the face list, the contacts and the
// depth list, then the node.
void RenderNodeFree(RenderNode* node);

// A face for the surface index from a copy of the index list; a face without a
// normal is discarded. The surface, when given, is told of its face record.
void RenderNodeAddFace(RenderNode* node, const O_Array* indices, int16_t surfaceIndex,
                       O_Surface* surface);
// BOUNDS_LOCAL: the object box and centre from the faces' local vertices;
// otherwise the world box, centre and radius from the world vertices.
void RenderNodeComputeBounds(RenderNode* node, int16_t mode);
// Widens the box by the node's object box (BOUNDS_LOCAL) or world box.
void RenderNodeUnionBounds(const RenderNode* node, int16_t min[3], int16_t max[3], int16_t mode);
// Mirror flag and face normals from the object's world placement.
void RenderNodeUpdateWorld(RenderNode* node);
O_Face* RenderNodeFindFace(const RenderNode* node, int16_t surfaceIndex);
// Re-resolves the colours of every face.
void RenderNodeRefreshColours(RenderNode* node);
// Frees every face's 2-D outline list.
void RenderNodeDropOutlines(RenderNode* node);
// Cuts the faces by each of the object's slice planes in turn (faces cut away
// are deleted) and adds each slice's face under its surface index.
void RenderNodeBuildSliceFaces(RenderNode* node);
// The signed distance a·x + b·y + c·z + d of every local vertex of the node's
// object, as doubles, into the list (resized to the vertex count).
void PlaneDistances(const RenderNode* node, const class O_Plane* plane, O_Array* distances);
// Removes and deletes every face whose object normal is (0, 0, 0).
void RenderNodeDropEmptyFaces(RenderNode* node);

// Child nodes: the nodes of the objects standing inside this one.
void RenderNodeAddChildren(RenderNode* node, O_Object3D* object);
void RenderNodeRemoveChild(RenderNode* node, O_Object3D* object);

// 1 when the point (whole units) is inside the object, 2 inside but within
// the boundary zone of a face, 3 outside; the world root's node answers 1.
int16_t RenderNodeContainsPoint(const RenderNode* node, int16_t x, int16_t y, int16_t z);

// Contacts between nodes of one container: when the two objects touch, a
// contact is recorded on both (the normal points from the node to the other).
// The faces are read through the given shapes (world/contact_shapes.h) when
// a run of linking keeps them, else gathered for this pair alone.
void RenderNodeContact(RenderNode* node, RenderNode* other, ContactShapes* shapes = nullptr);
// 1 when a face of a has every vertex of b on its outer side: its normal and
// its first vertex (whole units) come out.
int16_t RenderNodeFindContactFace(const RenderNode* a, const RenderNode* b, int16_t normal[3], int16_t point[3]);
void RenderNodeAddContact(RenderNode* node, RenderNode* other, const int16_t point[3], const int16_t normal[3]);
// 1 when the node holds a contact naming the other node.
int16_t RenderNodeHasContact(const RenderNode* node, const RenderNode* other);
// Removes the first contact naming the other node.
void RenderNodeRemoveContact(RenderNode* node, const RenderNode* other);
// Removes the node's contacts from the other nodes and empties its list.
void RenderNodeClearContacts(RenderNode* node);
