// Every surface's own 2-D coordinate system in the plane of its face: the
// plane placement (plane to owner-local coordinates), the face outline in
// plane coordinates measured from the corner of its bounding box, and the
// texture positions of the outline's vertices.
#include <cmath>
#include <initializer_list>

#include "core/placement.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/surface.h"

namespace {

// Half a turn in 16.16 radians, as the plane placements have always used it.
constexpr Fixed kPi = 0x0003243F;

}  // namespace

void O_Surface::BindFace(const int16_t normal[3], const O_Array* faceIndices, const O_Array* vertices) {
    if (!faceIndices || !vertices || faceIndices->Count() == 0) return;
    const Vec3* origin = vertices->At<Vec3>(*faceIndices->At<uint16_t>(0));
    if (!origin) return;
    MapTexturePlacement(*origin, normal);
    BuildOutline(faceIndices, vertices);
    for (O_Array* list : features)
        for (int32_t i = 0; list && i < list->Count(); ++i) (*list->At<O_Feature*>(i))->Rebuild();
    RemapTexture();
}

void O_Surface::MapTexturePlacement(const Vec3& origin, const int16_t normal[3]) {
    if (!texturePlacement) return;
    texturePlacement->SetDefaults();
    const int64_t nx = normal[0], ny = normal[1], nz = normal[2];
    const Vec3 centre = {0, 0, 0};
    if (nx != 0 || ny != 0) {
        double r = std::sqrt(double(nx * nx + ny * ny));
        double polar = std::atan2(r, double(nz));
        double azimuth = std::atan2(double(nx), double(-ny));
        texturePlacement->RotateAbout(Vec3{0, DoubleToFixed(polar), 0}, centre);
        texturePlacement->RotateAbout(Vec3{0, 0, DoubleToFixed(azimuth)}, centre);
    } else if (nz < 0) {
        texturePlacement->RotateAbout(Vec3{kPi, 0, 0}, centre);
    }
    texturePlacement->Translate(origin);
}

void O_Surface::BuildOutline(const O_Array* faceIndices, const O_Array* vertices) {
    if (!texturePlacement || !faceIndices || !vertices) return;
    if (outline) {
        outline->SetCount(0);
    } else {
        outline = new O_Array;
        if (!outline) return;
        if (outline->Init(0, sizeof(Vec2), 4) != ARRAY_OK) {
            outline->Destroy();
            outline = nullptr;
            return;
        }
    }
    Vec2 low = {0, 0};
    for (int32_t i = 0; i < faceIndices->Count(); ++i) {
        const Vec3* v = vertices->At<Vec3>(*faceIndices->At<uint16_t>(i));
        if (!v) continue;
        Vec3 q = texturePlacement->InverseTransformPoint(*v);
        Vec2 p = {q.x, q.y};
        if (outline->Count() == 0 || FixedCompare(p.x, low.x) < 0) low.x = p.x;
        if (outline->Count() == 0 || FixedCompare(p.y, low.y) < 0) low.y = p.y;
        outline->Append(&p);
    }
    for (int32_t i = 0; i < outline->Count(); ++i) {
        Vec2* p = outline->At<Vec2>(i);
        p->x = FixedSub(p->x, low.x);
        p->y = FixedSub(p->y, low.y);
    }
    // The plane origin moves to the outline's lowest corner.
    O_Placement moved;
    moved.Init();
    moved.Translate2D(low.x, low.y);
    moved.ApplyParent(*texturePlacement);
    texturePlacement->CopyFrom(moved);
}

void O_Surface::RemapTexture() {
    for (int16_t side : {int16_t(0), int16_t(2)}) {
        Texture* t = GetTexture(side);
        if (!t) continue;
        // A surface without a face (cut away, not built yet) has nothing to map.
        O_Face* face = SurfaceFaceRecord(this);
        const O_Array* faceOutline = face ? face->Outline() : nullptr;
        O_Unit* unit = owner ? owner->GetUnit() : nullptr;
        if (!faceOutline || !unit) return;
        MapTextureOnto(t, faceOutline, &textureVertices[side == 0 ? 0 : 1], unit->GetScale());
    }
}
