// The pieces of a see-through feature: for each shared list of its surface,
// the entries whose faces the feature must be cut through, each covering
// some part of the feature the earlier ones did not, and whether some part
// is covered by none of them (so the space behind shows through).
#include "core/coverage.h"
#include "core/predicates.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/object3d.h"
#include "world/surface.h"
#include "world/surface_connections.h"

namespace {

int32_t PieceIndex(const O_Array* pieces, int32_t j) {
    for (int32_t i = 0; pieces && i < pieces->Count(); ++i)
        if (*pieces->At<int32_t>(i) == j) return i;
    return -1;
}

// Adds delta to every stored index above `from` - 1.
void Renumber(O_Array* pieces, int32_t from, int32_t delta) {
    for (int32_t i = 0; pieces && i < pieces->Count(); ++i) {
        int32_t* p = pieces->At<int32_t>(i);
        if (*p >= from) *p += delta;
    }
}

// Covers the region with entry j's face: the Cover result, 0 without a face.
int16_t CoverWith(CoverageRegion& region, const O_Array* list, int32_t j, int16_t axis, O_Array* scratch) {
    scratch->SetCount(0);
    int16_t a = axis;
    if (FlattenLinkFace(*list->At<SurfaceLink>(j), scratch, &a) != 0) return 0;
    return region.Cover(scratch);
}

}  // namespace

void O_Feature::MergeAcross(int32_t lo, int32_t hi, int16_t a) {
    if (!owner || a < 0 || a > 1) return;
    O_Surface* s = owner;
    O_Array* list = s->shared[a];
    if (material >= MATERIAL_OPAQUE || !list) {
        uncovered[a] = 1;
        return;
    }
    // A surface without a face (cut away, not built yet) gives no pieces.
    O_Face* face = SurfaceFaceRecord(s);
    if (!face) {
        DestroyArray(pieces[a]);
        uncovered[a] = 1;
        return;
    }
    int16_t axis = DominantAxis(face->worldNormal);
    if (!pieces[a]) {
        pieces[a] = new O_Array;
        if (!pieces[a]) return;
        if (pieces[a]->Init(0, sizeof(int32_t), 4) != ARRAY_OK) {
            pieces[a]->Destroy();
            pieces[a] = nullptr;
            return;
        }
    }
    O_Array flat;
    if (flat.Init(0, sizeof(Vec2), 8) != ARRAY_OK) return;
    for (int32_t i = 0; worldVertices && i < worldVertices->Count(); ++i) {
        Vec2 p = FlattenPoint(*worldVertices->At<Vec3>(i), axis);
        flat.Append(&p);
    }
    CoverageRegion region{};
    region.Init(&flat);
    int32_t last = list->Count() - 1;
    if (hi > last) hi = last;
    for (int32_t j = 0; j < lo && j <= last; ++j)
        if (PieceIndex(pieces[a], j) >= 0) CoverWith(region, list, j, axis, &flat);
    int32_t n = hi - lo + 1;
    if (n > 0) Renumber(pieces[a], lo, n);
    for (int32_t j = lo < 0 ? 0 : lo; j <= hi; ++j) {
        if (a != 1 && j >= s->sharedSplit) continue;
        if (CoverWith(region, list, j, axis, &flat)) pieces[a]->Append(&j);
    }
    for (int32_t j = hi + 1; j <= last; ++j) {
        int32_t at = PieceIndex(pieces[a], j);
        if (at >= 0 && !CoverWith(region, list, j, axis, &flat)) pieces[a]->Delete(at);
    }
    uncovered[a] = region.AnyUncovered();
    region.DeleteRegions();
}

void O_Feature::SplitAcross(int32_t lo, int32_t hi, int16_t a) {
    if (a < 0 || a > 1 || !pieces[a] || !owner || !owner->shared[a]) return;
    const O_Array* list = owner->shared[a];
    int32_t last = list->Count() - 1;
    for (;;) {
        int32_t j = -1, at = -1;
        for (int32_t i = 0; i < pieces[a]->Count(); ++i) {
            int32_t p = *pieces[a]->At<int32_t>(i);
            if (p >= lo && p <= hi && p > j) {
                j = p;
                at = i;
            }
        }
        if (at < 0) break;
        pieces[a]->Delete(at);
        // The piece passes to the face of the removed object's parent
        // further out in the same list, when that face is there.
        const SurfaceLink* removed = list->At<SurfaceLink>(j);
        O_Object3D* parent = removed && removed->object ? removed->object->parent : nullptr;
        int32_t k = j + 1;
        while (k <= last && !(parent && list->At<SurfaceLink>(k)->object == parent)) ++k;
        if (k <= last) {
            if (PieceIndex(pieces[a], k) < 0) pieces[a]->Append(&k);
        } else {
            uncovered[a] = 1;
        }
    }
    int32_t n = hi - lo + 1;
    if (n > 0) Renumber(pieces[a], hi + 1, -n);
    if (pieces[a]->Count() == 0) {
        pieces[a]->Destroy();
        pieces[a] = nullptr;
    }
    if (!pieces[a]) uncovered[a] = 1;
}

void O_Feature::UpdateShared() {
    if (!owner) return;
    if (material < MATERIAL_OPAQUE && (owner->shared[0] || owner->shared[1])) {
        for (O_Array* list : pieces)
            if (list) list->SetCount(0);
        for (int16_t a = 0; a < 2; ++a)
            MergeAcross(0, owner->shared[a] ? owner->shared[a]->Count() - 1 : -1, a);
        return;
    }
    uncovered[0] = uncovered[1] = 1;
    for (O_Array*& list : pieces) {
        if (list) list->Destroy();
        list = nullptr;
    }
}
