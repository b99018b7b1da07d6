/*
 * Keeps the design world's extent as two fixed-point corners and judges whether a unit rescale
 * stays in range. After a reset the box is inside out; growing works on copies of the corners and
 * writes them back only when one of them differs. The rescale check does not use that stored box:
 * it measures the root's children and the depth box itself, in doubles.
 */
#include "design/design_bounds.h"

#include <algorithm>
#include <cmath>

#include "design/design_object.h"

namespace {

// The shift is done on an unsigned value so that a negative v is well defined: -300 becomes
// 0xFED40000.
Fixed Whole(int32_t v) { return Fixed(uint32_t(v) << 16); }

Fixed& Axis(Vec3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
Fixed Axis(const Vec3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

bool CountsForBounds(const O_DesignObject* root, const O_Object3D* object) {
    return object && (object == root || object->parent == root);
}

}  // namespace

void ResetWorldBounds(WorldBounds* b) {
    b->minimum = {Whole(WORLD_BOUNDS_START), Whole(WORLD_BOUNDS_START), Whole(WORLD_BOUNDS_START)};
    b->maximum = {Whole(-WORLD_BOUNDS_START), Whole(-WORLD_BOUNDS_START), Whole(-WORLD_BOUNDS_START)};
}

int16_t GrowWorldBounds(WorldBounds* bounds, O_DesignObject* root, O_DesignObject* traceContainer,
                        const DepthBox& depth, const O_Object3D* object) {
    if (!root || !CountsForBounds(root, object)) return 0;
    Vec3 mn = bounds->minimum, mx = bounds->maximum;
    root->GrowRootBounds(&mn, &mx);
    if (traceContainer) traceContainer->GrowRootBounds(&mn, &mx);
    for (int k = 0; k < 3; ++k) {
        Fixed lo = std::min(Axis(depth.near, k), Axis(depth.far, k));
        Fixed hi = std::max(Axis(depth.near, k), Axis(depth.far, k));
        // After a reset, the first call to get this far reports a change, since the minimum drops
        // from 32767 to -300 or lower.
        Axis(mn, k) = std::min({Axis(mn, k), lo, Whole(-WORLD_BOUNDS_AT_LEAST)});
        Axis(mx, k) = std::max({Axis(mx, k), hi, Whole(WORLD_BOUNDS_AT_LEAST)});
    }
    bool changed = false;
    for (int k = 0; k < 3; ++k)
        changed = changed || Axis(mn, k) != Axis(bounds->minimum, k) || Axis(mx, k) != Axis(bounds->maximum, k);
    if (!changed) return 0;
    bounds->minimum = mn;
    bounds->maximum = mx;
    return 1;
}

int16_t ScaleRefused(double f, const O_DesignObject* root, const DepthBox& depth) {
    double mn[3], mx[3];
    for (int k = 0; k < 3; ++k) {
        mn[k] = std::min(FixedToDouble(Axis(depth.near, k)), FixedToDouble(Axis(depth.far, k)));
        mx[k] = std::max(FixedToDouble(Axis(depth.near, k)), FixedToDouble(Axis(depth.far, k)));
    }
    for (int32_t i = 0; root && i < root->ChildCount(); ++i) {
        const O_Object3D* child = root->Child(i);
        for (int k = 0; k < 3; ++k) {
            // Child boxes are taken as whole units, minima at 0 to 2 and maxima at 3 to 5, while
            // the depth box had to be converted from fixed point.
            mn[k] = std::min(mn[k], double(child->worldBox[k]));
            mx[k] = std::max(mx[k], double(child->worldBox[k + 3]));
        }
    }
    bool allTiny = true;
    for (int k = 0; k < 3; ++k) {
        // The extent is rounded to whole units before it is scaled. If it is -300 to 300 on each
        // axis, a factor of 60 gives 18000 and is refused, 50 gives 15000 and passes, and 0.003
        // gives 0.9 and is refused as too small. One axis reaching beyond 1 is enough to pass the
        // lower test.
        const double lo = f * std::round(mn[k]), hi = f * std::round(mx[k]);
        if (lo < -SCALE_LIMIT || hi > SCALE_LIMIT) return 1;
        if (lo < -1.0 || hi > 1.0) allTiny = false;
    }
    return allTiny ? 1 : 0;
}

void ScaleDepthBox(DepthBox* depth, double f) {
    for (Vec3* corner : {&depth->near, &depth->far})
        for (int k = 0; k < 3; ++k) Axis(*corner, k) = DoubleToFixed(FixedToDouble(Axis(*corner, k)) * f);
}
