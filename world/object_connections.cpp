// Surface connections between objects, in the small form the tree operations
// need while no surface is connected: relinking and disconnecting find
// nothing to do.
#include "world/object3d.h"

void O_Object3D::RelinkConnections() {}

void O_Object3D::DisconnectSurfaces(int32_t, O_Object3D*, int32_t, int16_t) {}

void O_Object3D::DisconnectFrom(int32_t, const O_Array*, int16_t) {}
