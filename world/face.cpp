/*
 * Builds and maintains the faces of a render node: polygons held as indices into the object's
 * vertex lists, with normals, colours and texture lists derived from them. Init copies the indices
 * and finds the object-frame normal; after a move, Update carries that normal into world space and
 * only then resolves the colours, since shading reads the world normal. Outlines and texture
 * coordinate lists are made on first request, and some live on the surface instead of the face.
 * The last function flattens a face's world vertices onto a coordinate plane.
 */
#include "world/face.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/array.h"
#include "core/fixed.h"
#include "core/placement.h"
#include "core/services.h"
#include "world/render_node.h"
#include "world/feature.h"
#include "world/light.h"
#include "world/object3d.h"
#include "world/surface.h"

const uint8_t* ShadeTableBase = nullptr;

namespace {

O_Array* NewIndexList() {
    O_Array* list = new O_Array;
    if (!list) return nullptr;
    if (list->Init(0, sizeof(uint16_t), 4) != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

const uint8_t* ShadeRowOf(int16_t level) {
    return ShadeTableBase ? ShadeTableBase + int32_t(level) * SHADE_ROW_BYTES : nullptr;
}

}  // namespace

int32_t O_Face::VertexCount() const { return vertexIndices ? vertexIndices->Count() : 0; }

// Makes no range test, so i must lie below VertexCount().
uint16_t O_Face::VertexIndex(int32_t i) const { return *vertexIndices->At<uint16_t>(i); }

int16_t O_Face::Init(RenderNode* owner, O_Surface* faceSurface, int16_t index, const O_Array* indices) {
    SetCursorShape(CURSOR_BUSY);
    node = owner;
    surface = faceSurface;
    surfaceIndex = index;
    vertexIndices = NewIndexList();
    // A null index list leaves the copy empty, which then fails the corner count below. After a
    // failure the face still holds what was allocated so far, until Delete.
    if (!vertexIndices || (indices && indices->CopyTo(vertexIndices) != 0)) return -1;
    // Fewer than three corners make no polygon, even when the object knows
    // the surface's normal: clipping, filling and the ray tests need three.
    if (vertexIndices->Count() < 3) return -1;
    outline = nullptr;
    textureCoords[0] = textureCoords[1] = nullptr;
    clippedTextureCoords[0] = clippedTextureCoords[1] = nullptr;
    shadeRow[0] = shadeRow[1] = nullptr;
    workList = NewIndexList();
    if (!workList) return -1;
    // An alias, not a second list: workList owns the memory, so Delete destroys that one and
    // merely clears this pointer.
    clippedList = workList;
    facing = FACING_NONE;
    clippedAway = 0;
    return ComputeNormal();
}

void O_Face::Delete() {
    // The surface must not keep a record of a freed face.
    if (surface) surface->RemoveFaceRecord(this);
    surface = nullptr;
    DestroyArray(vertexIndices);
    DestroyArray(workList);
    clippedList = nullptr;
    DestroyArray(outline);
    for (int i = 0; i < 2; ++i) {
        DestroyArray(textureCoords[i]);
        DestroyArray(clippedTextureCoords[i]);
    }
    Destroy();
}

// The object's own normal for the surface wins; the polygon is measured only when that normal is
// zero.
int16_t O_Face::ComputeNormal() {
    const O_Object3D* object = node ? node->object : nullptr;
    if (!object) return -1;
    Vec3 n = object->SurfaceNormal(surfaceIndex);
    if (n.x != 0 || n.y != 0 || n.z != 0) {
        UnitNormal(objectNormal, n.x, n.y, n.z);
        return 0;
    }
    int32_t count = VertexCount();
    const O_Array* vertices = object->localVertices;
    if (count < 3 || !vertices) return -1;
    const Vec3* a = vertices->At<Vec3>(VertexIndex(0));
    // Corners 0, about a quarter and about half way round are used, which spreads them on polygons
    // with many points: 4 corners give 0, 1, 2 and 8 corners give 0, 2, 4.
    const Vec3* b = vertices->At<Vec3>(VertexIndex((count + 2) >> 2));
    const Vec3* c = vertices->At<Vec3>(VertexIndex((count + 1) >> 1));
    if (!a || !b || !c) return -1;
    double ux = FixedToDouble(a->x) - FixedToDouble(b->x);
    double uy = FixedToDouble(a->y) - FixedToDouble(b->y);
    double uz = FixedToDouble(a->z) - FixedToDouble(b->z);
    double vx = FixedToDouble(c->x) - FixedToDouble(b->x);
    double vy = FixedToDouble(c->y) - FixedToDouble(b->y);
    double vz = FixedToDouble(c->z) - FixedToDouble(b->z);
    // Cross product (a - b) x (c - b). With a = (1,0,0), b at the origin and c = (0,1,0) it is
    // (0,0,1); reversing the corner order would flip the sign.
    double nx = uy * vz - uz * vy;
    double ny = uz * vx - ux * vz;
    double nz = ux * vy - uy * vx;
    double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The three chosen corners lie on one line or coincide, so they span no plane.
    if (length == 0.0) return -1;
    UnitNormal(objectNormal, int32_t(32767.0 * nx / length), int32_t(32767.0 * ny / length),
               int32_t(32767.0 * nz / length));
    return 0;
}

// Shifts all three components together, so the direction survives, then divides by the length. For
// (30000, 40000, 0) two shifts give (7500, 10000, 0) with length 12500, and the result is (153,
// 204, 0), truncated toward zero.
void O_Face::UnitNormal(int16_t out[3], int32_t x, int32_t y, int32_t z) {
    // Bring each component to 14 bits so the squares sum within 32 bits.
    int32_t* parts[3] = {&x, &y, &z};
    for (int32_t* p : parts) {
        int shift = 0;
        // Negated in 64 bits because the most negative 32-bit value has no positive counterpart in
        // 32 bits.
        int64_t m = *p < 0 ? -int64_t(*p) : int64_t(*p);
        while ((m >> shift) > 0x3FFF) ++shift;
        if (shift) {
            x >>= shift;
            y >>= shift;
            z >>= shift;
        }
    }
    // Three squares of 14-bit values sum to about 805 million, within a signed 32-bit integer.
    int32_t m = IntSqrt(uint32_t(x * x + y * y + z * z));
    if (m == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    out[0] = int16_t(x * 256 / m);
    out[1] = int16_t(y * 256 / m);
    out[2] = int16_t(z * 256 / m);
}

void O_Face::TransformGeometry(const O_Placement* scale, const O_Placement* shear,
                               const O_Placement* rotation) {
    // The x 256 components become 16.16 numbers, so a full-length axis reads 256.0. The shift is
    // done unsigned because components can be negative.
    Vec3 n{int32_t(uint32_t(int32_t(objectNormal[0])) << 16),
           int32_t(uint32_t(int32_t(objectNormal[1])) << 16),
           int32_t(uint32_t(int32_t(objectNormal[2])) << 16)};
    if (scale) {
        // A very thin object has reciprocal scales past 128: the x 256 normal
        // would overflow 16.16 and lose its direction. Halve it until the
        // largest scaled component fits; only the direction matters.
        const Vec3 k = scale->GetScale();
        // With a largest factor of 200.0 the product 256 * 200 = 51200 passes 32767, so one
        // halving is made and 128 * 200 = 25600 fits.
        const int64_t most = std::max({std::abs(int64_t(k.x)), std::abs(int64_t(k.y)), std::abs(int64_t(k.z))});
        int shift = 0;
        while (shift < 16 && ((int64_t(256) * most) >> shift) > (int64_t(32767) << 16)) ++shift;
        n = Vec3{n.x >> shift, n.y >> shift, n.z >> shift};
        n = scale->TransformPoint(n);
    }
    if (shear) {
        Vec3 k = shear->GetShear();
        // Applies the inverse transpose of the shear x + k.x*y + k.y*z, y + k.z*z, which keeps a
        // normal perpendicular to its sheared plane. z must be computed first, as it needs y
        // before the next statement changes it.
        n.z = FixedSub(n.z, FixedAdd(FixedMul(k.z, n.y), FixedMul(FixedSub(k.y, FixedMul(k.x, k.z)), n.x)));
        n.y = FixedSub(n.y, FixedMul(k.x, n.x));
    }
    if (rotation) n = rotation->TransformPoint(n);
    // Rescaling to length 256 also removes the effect of the halving above.
    UnitNormal(worldNormal, n.x, n.y, n.z);
}

void O_Face::Update(const O_Placement* scale, const O_Placement* shear, const O_Placement* rotation,
                    bool mirrorChanged) {
    TransformGeometry(scale, shear, rotation);
    ResolveColours();
    // Reversing is a toggle, so the flag must mean that the mirror state changed, not that the
    // object is mirrored; passing true on every update would flip the polygon back and forth.
    if (mirrorChanged && vertexIndices) vertexIndices->Reverse();
}

void O_Face::ResolveColours() {
    SetCursorShape(CURSOR_BUSY);
    O_Object3D* object = node ? node->object : nullptr;
    if (!object) return;
    if (surface) {
        colourSide0 = surface->GetColor(0);
        colourSide2 = surface->GetColor(2);
        material = surface->GetMaterial();
    } else {
        colourSide0 = object->GetColor(0);
        colourSide2 = object->GetColor(2);
        material = object->GetMaterial();
    }
    const O_LightList* own = object->GetLights();
    // The inside is lit by the object's own lights and the outside by those of its parent. An
    // object without a parent uses its own lights for both sides.
    const O_LightList* outer = object->parent ? object->parent->GetLights() : own;
    // The stored normal points outward, so the inside is shaded with its opposite.
    int16_t inx = int16_t(-worldNormal[0]), iny = int16_t(-worldNormal[1]),
            inz = int16_t(-worldNormal[2]);
    litColourSide0 = own ? ShadeFace(own, colourSide0, inx, iny, inz) : Colour{0, 0, 0};
    litColourSide2 = outer ? ShadeFace(outer, colourSide2, worldNormal[0], worldNormal[1], worldNormal[2])
                           : Colour{0, 0, 0};
    if (surface) surface->RebuildFeatures();
    // A side without a light list gets the last shade level, matching the black lit colour set
    // above.
    shadeLevel[0] = own ? ShadeIndex(own, SHADE_LEVELS, inx, iny, inz) : int16_t(SHADE_LEVELS - 1);
    shadeLevel[1] = outer ? ShadeIndex(outer, SHADE_LEVELS, worldNormal[0], worldNormal[1], worldNormal[2])
                          : int16_t(SHADE_LEVELS - 1);
    shadeRow[0] = ShadeRowOf(shadeLevel[0]);
    shadeRow[1] = ShadeRowOf(shadeLevel[1]);
}

// Only widens the box, so the caller must start it with suitable values, and a face without an
// object or vertices leaves it unchanged.
void O_Face::ExtendBounds(int16_t min[3], int16_t max[3], int16_t mode) const {
    const O_Object3D* object = node ? node->object : nullptr;
    if (!object) return;
    const O_Array* vertices = mode == BOUNDS_LOCAL ? object->localVertices : object->worldVertices;
    if (!vertices) return;
    for (int32_t i = 0; i < VertexCount(); ++i) {
        const Vec3* v = vertices->At<Vec3>(VertexIndex(i));
        if (!v) continue;
        const Fixed c[3] = {v->x, v->y, v->z};
        for (int k = 0; k < 3; ++k) {
            // Floor for the minimum, ceiling for the maximum, in whole units.
            int32_t lo = c[k] >> 16;
            // The shift rounds down for negative values too: 2.5 gives 2 and 3, -2.5 gives -3 and
            // -2. The INT16_MAX test keeps the rounded-up value within 16 bits.
            int32_t hi = lo + ((c[k] & 0xFFFF) && lo < INT16_MAX ? 1 : 0);
            if (lo < min[k]) min[k] = int16_t(lo);
            if (hi > max[k]) max[k] = int16_t(hi);
        }
    }
    // The features on the face's surface widen the box too.
    if (!surface) return;
    for (const O_Array* list : surface->features) {
        for (int32_t i = 0; list && i < list->Count(); ++i) {
            const O_Feature* const* feature = list->At<O_Feature*>(i);
            if (feature && *feature) (*feature)->MapVertices(min, max, mode);
        }
    }
}

void O_Face::DropOutline() { DestroyArray(outline); }

namespace {

// Sides 0 and 2 become array slots 0 and 1; callers must test for -1 before indexing.
int SideSlot(int16_t side) { return side == 0 ? 0 : side == 2 ? 1 : -1; }

uint16_t OwnTextureBit(int16_t side) { return side == 0 ? SURFACE_OWN_INSIDE_TEXTURE : SURFACE_OWN_OUTSIDE_TEXTURE; }

O_Array* NewTexturePointList() {
    O_Array* list = new O_Array;
    if (!list) return nullptr;
    if (list->Init(0, sizeof(Vec2), 4) != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

}  // namespace

Texture* O_Face::Texture(int16_t side) const {
    int slot = SideSlot(side);
    if (slot < 0) return nullptr;
    if (surface && (surface->flags & OwnTextureBit(side))) return surface->texture[slot];
    const O_Object3D* object = node ? node->object : nullptr;
    if (!object) return nullptr;
    return slot == 0 ? object->texture0 : object->texture2;
}

O_Array* O_Face::TextureVertices(int16_t side) {
    int slot = SideSlot(side);
    if (slot < 0) return nullptr;
    // A reference to the owner's pointer, so a list made below is stored where it was looked up.
    // One kept on the surface is not freed by the face's Delete.
    O_Array*& list = (surface && (surface->flags & OwnTextureBit(side))) ? surface->textureCoords[slot]
                                                                           : textureCoords[slot];
    if (!list) list = NewTexturePointList();
    return list;
}

O_Array* O_Face::TextureCoords(int16_t side) {
    int slot = SideSlot(side);
    if (slot < 0) return nullptr;
    // Clipped coordinates stay on the face even when the surface has its own texture.
    if (!clippedTextureCoords[slot]) clippedTextureCoords[slot] = NewTexturePointList();
    return clippedTextureCoords[slot];
}

O_Array* O_Face::Outline() {
    if (surface && (surface->flags & SURFACE_OWN_TEXTURE_MASK)) return surface->outline;
    // The built outline is kept for later calls until DropOutline frees it, so a changed surface
    // outline shows up only after that.
    if (!outline) BuildOutline();
    return outline;
}

void O_Face::BuildOutline() {
    if (!outline) outline = NewTexturePointList();
    if (!outline) return;
    O_Surface* source = surface;
    O_Object3D* object = node ? node->object : nullptr;
    bool borrowed = false;
    if (!source && object) source = object->SurfaceAt(surfaceIndex);
    if (!source && object) {
        // Without a surface object in its slot, the face borrows one for the
        // outline and gives it back; a surface that exists is never freed here.
        source = object->GetSurface(surfaceIndex);
        borrowed = source != nullptr;
    }
    if (source && source->outline) source->outline->CopyTo(outline);
    if (borrowed) {
        // The borrowed surface is taken out of the object's slot and unbound from faces in each of
        // the object's render nodes before it is destroyed; otherwise they would keep pointers to
        // a dead surface.
        O_Surface* none = nullptr;
        if (object->surfaces && surfaceIndex < object->surfaces->Count()) object->surfaces->Set(surfaceIndex, &none);
        for (int32_t i = 0; i < object->RenderNodeCount(); ++i) {
            O_Face* bound = RenderNodeFindFace(object->RenderNodeAt(i), surfaceIndex);
            if (bound && bound->surface == source) bound->surface = nullptr;
        }
        source->Destroy();
        surface = nullptr;
    }
}

int16_t ProjectFaceToPlane(const FaceProjectionSource& source, O_Array* target, int16_t* axis) {
    const O_Face* face = source.face;
    // The choice is written back, so a caller passing the same variable again flattens further
    // faces onto the same plane.
    if (*axis == PROJECT_CHOOSE) *axis = DominantAxis(face->worldNormal);
    O_Array* indices = face->vertexIndices;
    O_Array* vertices = source.worldVertices;
    // Nothing to flatten counts as success and leaves the target untouched.
    if (!indices || !vertices) return 0;
    // The two lists walked are pinned; the target must stay free to grow.
    const uint16_t* index = static_cast<const uint16_t*>(indices->Lock());
    const Vec3* vertex = static_cast<const Vec3*>(vertices->Lock());
    int16_t result = 0;
    for (int32_t i = 0; i < indices->Count(); ++i) {
        // Checked before the vertex is read. Points appended before a bad index remain in the
        // target.
        if (index[i] >= vertices->Count()) {
            result = ARRAY_BAD_INDEX;
            break;
        }
        Vec2 flat = FlattenPoint(vertex[index[i]], *axis);
        int32_t appended = target->Append(&flat);
        if (appended < 0) {
            result = int16_t(appended);
            break;
        }
    }
    // Both error exits break out of the loop instead of returning, so the two locks are released
    // on every path.
    vertices->Unlock();
    indices->Unlock();
    return result;
}
