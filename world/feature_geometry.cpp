// A feature's derived geometry: its outline mapped through its own 2-D
// placement into the surface's plane, through the surface's plane placement
// into the owner object's local coordinates and through the object's world
// placement into the world; and its texture coordinates.
#include "core/placement.h"
#include "core/predicates.h"
#include "world/render_node.h"
#include "world/feature.h"
#include "world/feature_texture.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/surface.h"

namespace {

O_Object3D* OwnerObject(const O_Feature* f) { return f->owner ? f->owner->owner : nullptr; }

RenderNode* FirstRenderNode(const O_Object3D* object) {
    return object && object->RenderNodeCount() > 0 ? object->RenderNodeAt(0) : nullptr;
}

// The order the world vertices end up in relative to the outline: reversed
// once by a mirroring 2-D placement and once more by a mirroring object.
// The texture coordinates, made in outline order, take the same reversal so
// that each stays paired with its vertex.
bool NetReversal(const O_Feature* f) {
    bool reversed = false;
    if (f->placement) {
        Vec2 s = f->placement->GetScale2D();
        reversed = (s.x < 0) != (s.y < 0);
    }
    RenderNode* node = FirstRenderNode(OwnerObject(f));
    if (node && node->mirror) reversed = !reversed;
    return reversed;
}

}  // namespace

void O_Feature::Rebuild() {
    if (outline && PolygonOrientation(outline) == 0) outline->Reverse();
    RemapTexture();
    ProjectVertices();
    WorldVertices();
    // The object's boxes take the feature in.
    if (O_Object3D* object = OwnerObject(this)) object->TextureExtents();
    UpdateShared();
}

void O_Feature::ProjectVertices() {
    if (!owner || !outline || !localVertices || !placement || !owner->texturePlacement) return;
    int32_t n = outline->Count();
    if (localVertices->SetCount(n) != ARRAY_OK) return;
    for (int32_t i = 0; i < n; ++i) {
        Vec2 plane = placement->TransformPoint2D(*outline->At<Vec2>(i));
        Vec3 local = owner->texturePlacement->TransformPoint(Vec3{plane.x, plane.y, 0});
        localVertices->Set(i, &local);
    }
    Vec2 s = placement->GetScale2D();
    if ((s.x < 0) != (s.y < 0)) localVertices->Reverse();
}

void O_Feature::WorldVertices() {
    O_Object3D* object = OwnerObject(this);
    RenderNode* node = FirstRenderNode(object);
    if (!node || !worldVertices || !localVertices || !object->worldPlacement) return;
    int32_t n = outline ? outline->Count() : 0;
    if (worldVertices->SetCount(n) != ARRAY_OK) return;
    for (int32_t i = 0; i < n && i < localVertices->Count(); ++i) {
        Vec3 world = object->worldPlacement->TransformPoint(*localVertices->At<Vec3>(i));
        worldVertices->Set(i, &world);
    }
    if (node->mirror) worldVertices->Reverse();
}

bool MapTextureOnto(Texture* texture, const O_Array* outline, O_Array** coords, double unitScale) {
    if (!texture || !outline || !coords) return false;
    FeatureTextureMapping mapping{};
    if (!FeatureTextures.mapping(texture, &mapping)) return false;
    FeatureTextures.computeCoords(outline, coords, mapping, unitScale);
    return *coords != nullptr;
}

void O_Feature::RemapTexture() {
    O_Object3D* object = OwnerObject(this);
    O_Unit* unit = object ? object->GetUnit() : nullptr;
    if (!texture || !unit || !outline || outline->Count() == 0) return;
    if (MapTextureOnto(texture, outline, &texCoords, unit->GetScale()) && NetReversal(this)) texCoords->Reverse();
}

void O_Feature::ExtendBounds(int16_t min[3], int16_t max[3], int16_t which) const {
    const O_Array* list = which == 1 ? localVertices : worldVertices;
    for (int32_t i = 0; list && i < list->Count(); ++i) {
        const Vec3* v = list->At<Vec3>(i);
        const Fixed c[3] = {v->x, v->y, v->z};
        for (int k = 0; k < 3; ++k) {
            int32_t whole = c[k] >> 16;
            int32_t top = whole + ((c[k] & 0xFFFF) ? 1 : 0);
            if (whole < min[k]) min[k] = int16_t(whole);
            if (top > max[k]) max[k] = int16_t(top > INT16_MAX ? INT16_MAX : top);
        }
    }
}
