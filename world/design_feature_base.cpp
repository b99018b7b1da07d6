/*
 * Keeps a 2-D outline and a derived copy of it in world coordinates. The outline is the master:
 * each edit changes it, or the 2-D placement, and then calls Rebuild, which recomputes every world
 * vertex. Code that changes the outline or placement directly has to call Rebuild itself.
 */
#include "world/design_feature_base.h"

#include <initializer_list>

#include "core/placement.h"
#include "world/object3d.h"
#include "world/surface.h"

namespace {

O_Array* NewPoints(int32_t size, int32_t step) {
    O_Array* a = new O_Array;
    if (a && a->Init(0, size, step) != 0) {
        a->Destroy();
        return nullptr;
    }
    return a;
}

}  // namespace

void O_Feature::Init() {
    kind = 10;
    mode = 0;
    hidden = 0;
    tag = 0;
    colour = {0xFFFF, 0xFFFF, 0xFFFF};
    material = 0xFFFF;
    outline = NewPoints(sizeof(Vec2), 4);
    worldVertices = NewPoints(sizeof(Vec3), 8);
    placement = new O_Placement;
    if (placement) placement->Init();
}

// The lists and the placement go first, because the base class call ends the object and nothing
// may touch its members afterwards.
void O_Feature::Destroy() {
    if (outline) outline->Destroy();
    if (worldVertices) worldVertices->Destroy();
    if (placement) placement->Free();
    outline = worldVertices = nullptr;
    placement = nullptr;
    O_Object::Destroy();
}

uint16_t O_Feature::SetMode(uint16_t newMode) { return mode = newMode; }

void O_Feature::MakePolygon(const Vec2* points, int32_t count) {
    if (!outline) return;
    outline->SetCount(0);
    for (int32_t i = 0; i < count; ++i) outline->Append(&points[i]);
    kind = FEATURE_KIND_POLYGON;
    mode = 1;
    Rebuild();
}

void O_Feature::Rebuild() {
    if (!outline || !worldVertices) return;
    const int32_t n = outline->Count();
    // Sizing the list first gives every Set below an existing slot to write.
    if (worldVertices->SetCount(n) != 0) return;
    const O_Placement* plane = owner ? owner->texturePlacement : nullptr;
    const O_Object3D* object = owner ? owner->owner : nullptr;
    for (int32_t i = 0; i < n; ++i) {
        Vec2 q = *outline->At<Vec2>(i);
        // The order matters: 2-D placement, then surface plane, then world. A missing stage is
        // skipped, so without an owner the points stay at z = 0.
        if (placement) q = placement->TransformPoint2D(q);
        Vec3 p{q.x, q.y, 0};
        if (plane) p = plane->TransformPoint(p);
        if (object && object->worldPlacement) p = object->worldPlacement->TransformPoint(p);
        worldVertices->Set(i, &p);
    }
}

void O_Feature::Translate(Fixed dx, Fixed dy) {
    if (placement) placement->Translate2D(dx, dy);
    Rebuild();
}

void O_Feature::MovePoint(int32_t i, Fixed dx, Fixed dy) {
    if (Vec2* p = outline ? outline->At<Vec2>(i) : nullptr) p->x += dx, p->y += dy;
    Rebuild();
}

void O_Feature::MoveEdge(int32_t i, Fixed dx, Fixed dy) {
    const int32_t n = PointCount();
    // This also covers a missing outline, which counts as 0 points, and keeps the modulo below
    // from dividing by zero.
    if (n <= 0) return;
    // The modulo closes the polygon: with 3 points, edge 2 moves points 2 and 0.
    for (int32_t k : {i, (i + 1) % n})
        if (Vec2* p = outline->At<Vec2>(k)) p->x += dx, p->y += dy;
    Rebuild();
}

void O_Feature::InsertPoint(int32_t at, const Vec2& point) {
    if (outline) outline->Insert(at, &point);
    Rebuild();
}

void O_Feature::DeletePoint(int32_t i) {
    if (outline) outline->Delete(i);
    Rebuild();
}
