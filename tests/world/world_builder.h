// Small worlds for tests: a room, a box standing in a room, a group of boxes.
// Coordinates are whole units; every object is a slab extruded along z with
// its geometry at the given place and an identity local placement.
#pragma once

#include <cstdint>

#include "core/fixed.h"

class O_World;
class O_Object3D;
class O_Light;
class O_Array;

namespace world_builder {

// A world with its placeholder root (owner null). Free it with FreeWorld.
O_World* NewWorld();
void FreeWorld(O_World* world);

// A rectangle outline as a new point list, in the direction prisms keep
// (PolygonOrientation 1: (x0, y0), (x0, y1), (x1, y1), (x1, y0)).
O_Array* Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// A detached slab box between the two corners (z0 = min z, z1 = max z).
O_Object3D* NewBox(O_World* world, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1);
// The same box attached under the parent.
O_Object3D* AddBox(O_Object3D* parent, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                   int32_t z1);

// A detached empty group.
O_Object3D* NewGroup(O_World* world);

// A room 0..20 x 0..20 x 0..10 under the root.
O_Object3D* AddRoom(O_World* world);

struct BoxInRoom {
    O_World* world;
    O_Object3D* room;
    O_Object3D* box;  // 5..7 x 5..7 x 0..2, standing in the room
};
BoxInRoom MakeBoxInRoom();

struct GroupInRoom {
    O_World* world;
    O_Object3D* room;
    O_Object3D* group;  // in the room, holding a and b
    O_Object3D* a;      // 2..4 x 2..4 x 0..2
    O_Object3D* b;      // 8..9 x 8..12 x 0..3
};
GroupInRoom MakeGroupInRoom();

// A white light (every channel 0xFFFF) from the 8.8 direction, appended to
// the object's own light list (made when missing).
O_Light* AddWhiteLight(O_Object3D* object, int16_t x, int16_t y, int16_t z);

}  // namespace world_builder
