// The design document's world bounds and its unit-rescale check.
//
// The bounds start inverted at +-32767 whole units, grow with the objects of
// the world root, of the trace container and with the design depth box, and
// always take in at least -300 .. 300 on every axis, so that an empty world
// still has room to draw in. A rescale is refused when it would carry the
// world beyond +-16383 units, or shrink it within +-1 unit.
#pragma once

#include <cstdint>

#include "core/fixed.h"

class O_Object3D;
class O_DesignObject;

constexpr int32_t WORLD_BOUNDS_START = 32767;
constexpr int32_t WORLD_BOUNDS_AT_LEAST = 300;
constexpr double SCALE_LIMIT = 16383.0;

struct WorldBounds {
    Vec3 minimum;  // Fixed, whole units in the high word
    Vec3 maximum;
};

// The depth box of the design preferences: two opposite corners, in either order.
struct DepthBox {
    Vec3 near;
    Vec3 far;
};

void ResetWorldBounds(WorldBounds* bounds);

// Widens the bounds after a change of `object`, which counts only when it is
// the world root or a direct child of it: 1 when the bounds changed.
int16_t GrowWorldBounds(WorldBounds* bounds, O_DesignObject* root, O_DesignObject* traceContainer,
                        const DepthBox& depth, const O_Object3D* object);

// 1 when scaling by f would leave the range or shrink the world to nothing
// (the bounds of the root's children with the depth box), else 0.
int16_t ScaleRefused(double f, const O_DesignObject* root, const DepthBox& depth);

// Both corners of the box multiplied by f.
void ScaleDepthBox(DepthBox* depth, double f);
