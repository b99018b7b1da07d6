// Cutting an object's faces by its slice planes and closing each cut with the
// slice's own face.
#include <cstdint>

#include "core/array.h"
#include "core/services.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/object3d.h"
#include "world/plane.h"

namespace {

// Lies outside the 16-bit index range, which is why indices that may be missing are held in 32
// bits.
constexpr int32_t NO_INDEX = -1;

// NO_INDEX would be stored as 65535, so callers test for it first.
void AppendIndex(O_Array* list, int32_t index) {
    uint16_t i = uint16_t(index);
    list->Append(&i);
}

void AppendSegment(O_Array* segments, int32_t entering, int32_t leaving) {
    // The entering index sits in the low half and the leaving one in the high half: 5 and 9 give
    // 0x00090005.
    uint32_t segment = uint32_t(uint16_t(entering)) | (uint32_t(uint16_t(leaving)) << 16);
    segments->Append(&segment);
}

// Repeated indices are expected after a cut, so the length alone does not show whether a face has
// any area: 4, 7, 4, 7 fails, while 4, 4, 7, 9 passes.
bool ThreeDistinct(const O_Array* list) {
    if (list->Count() < 3) return false;
    uint16_t first = *list->At<uint16_t>(0);
    int32_t second = NO_INDEX;
    for (int32_t i = 1; i < list->Count(); ++i) {
        uint16_t v = *list->At<uint16_t>(i);
        if (v == first || int32_t(v) == second) continue;
        if (second == NO_INDEX)
            second = v;
        else
            return true;
    }
    return false;
}

// A plane without a normal keeps everything or nothing; it is kept in files
// but takes no part in the cut.
bool PlaneHasNormal(const O_Plane* plane) { return plane->a != 0 || plane->b != 0 || plane->c != 0; }

}  // namespace

// Needs da >= 0 and db < 0, which keeps the divisor above zero. With da = 3 and db = -1 the point
// lies 0.75 of the way from a to b. Both callers pass the kept end first, so two faces that walk a
// shared edge in opposite directions compute exactly the same point.
Vec3 CrossingPoint(const Vec3& a, const Vec3& b, double da, double db) {
    double t = da / (da - db);
    auto along = [t](Fixed p, Fixed q) {
        double pa = FixedToDouble(p);
        return DoubleToFixed(pa + (FixedToDouble(q) - pa) * t);
    };
    return Vec3{along(a.x, b.x), along(a.y, b.y), along(a.z, b.z)};
}

int32_t AddVertexUnique(O_Object3D* object, const Vec3& point) {
    O_Array* vertices = object->localVertices;
    // The comparison is exact, and cut edges of neighbouring faces join only because they get the
    // same index here. The search comes before the limit check, so a known point is still found
    // when the list is full.
    for (int32_t i = 0; i < vertices->Count(); ++i)
        if (*vertices->At<Vec3>(i) == point) return i;
    if (vertices->Count() >= MAX_VERTEX_COUNT) return NO_INDEX;
    return vertices->Append(&point) < 0 ? NO_INDEX : vertices->Count() - 1;
}

void PlaneDistances(const RenderNode* node, const O_Plane* plane, O_Array* distances) {
    const O_Array* vertices = node->object->localVertices;
    if (distances->SetCount(vertices->Count()) != 0) {
        // With the list emptied, CutByPlane takes every distance as 0 and leaves the faces uncut.
        distances->SetCount(0);
        return;
    }
    double a = FixedToDouble(plane->a), b = FixedToDouble(plane->b), c = FixedToDouble(plane->c),
           d = FixedToDouble(plane->d);
    for (int32_t i = 0; i < vertices->Count(); ++i) {
        const Vec3* v = vertices->At<Vec3>(i);
        double distance = a * FixedToDouble(v->x) + b * FixedToDouble(v->y) + c * FixedToDouble(v->z) + d;
        distances->Set(i, &distance);
    }
}

// Walks the outline once, keeping vertices at distance 0 or more and adding a point where an edge
// crosses the plane. Returns 1 when the face stays and 0 when the caller must delete it. For a
// triangle 0, 1, 2 with distances 2, 2, -2 the walk keeps 0, 1, P, Q, with P on edge 1-2 and Q on
// edge 2-0, and records the segment from Q to P.
int16_t O_Face::CutByPlane(const O_Array* distances, O_Array* segments) {
    SetCursorShape(CURSOR_BUSY);
    O_Object3D* object = node->object;
    int32_t n = VertexCount();
    if (n == 0) return 0;
    O_Array* kept = NewArray(0, sizeof(uint16_t), 4);
    if (!kept) return 1;  // out of memory: the face stays as it was
    auto distanceOf = [&](uint16_t v) {
        const double* d = distances->At<double>(v);
        return d ? *d : 0.0;
    };
    auto vertexOf = [&](uint16_t v) { return *object->localVertices->At<Vec3>(v); };

    int32_t entering = NO_INDEX, leaving = NO_INDEX;
    uint16_t previous = 0;
    double dp = 0.0;
    bool failed = false;
    // The extra round at k == n returns to vertex 0 to test the last edge; that vertex was already
    // handled at k == 0 and is not appended again.
    for (int32_t k = 0; k <= n && !failed; ++k) {
        bool closing = k == n;
        uint16_t current = VertexIndex(closing ? 0 : k);
        double d = distanceOf(current);
        if (k == 0) {
            if (d >= 0) AppendIndex(kept, current);
        } else if (dp >= 0 && d >= 0) {
            if (!closing) AppendIndex(kept, current);
        } else if (dp >= 0 && d < 0) {
            // A previous vertex lying exactly on the plane gives a crossing point equal to itself,
            // so its index can appear twice in a row; ThreeDistinct allows for that.
            int32_t index = AddVertexUnique(object, CrossingPoint(vertexOf(previous), vertexOf(current), dp, d));
            failed = index == NO_INDEX;
            if (!failed) {
                AppendIndex(kept, index);
                leaving = index;
                // The segment is recorded at whichever crossing comes second. It runs from
                // entering to leaving, against the direction of the kept outline, so the slice's
                // face winds opposite to its neighbour along their common edge. Equal indices mean
                // that the plane only touches a point.
                if (entering != NO_INDEX && entering != leaving) AppendSegment(segments, entering, leaving);
            }
        } else if (dp < 0 && d >= 0) {
            int32_t index = AddVertexUnique(object, CrossingPoint(vertexOf(current), vertexOf(previous), d, dp));
            failed = index == NO_INDEX;
            if (!failed) {
                entering = index;
                AppendIndex(kept, index);
                if (!closing) AppendIndex(kept, current);
                if (leaving != NO_INDEX && leaving != entering) AppendSegment(segments, entering, leaving);
            }
        }
        previous = current;
        dp = d;
    }
    if (failed) {
        // No index is left for a crossing point: keep the face whole.
        kept->Destroy();
        return 1;
    }
    // The face's own list is replaced only now, so the failure exit above still finds it
    // unchanged.
    kept->CopyTo(vertexIndices);
    kept->Destroy();
    return ThreeDistinct(vertexIndices) ? 1 : 0;
}

void RenderNodeBuildSliceFaces(RenderNode* node) {
    O_Object3D* object = node->object;
    if (!object || object->SliceCount() <= 0 || !node->faceList) return;
    O_Array* distances = NewArray(0, sizeof(double), 4);
    O_Array* segments = NewArray(0, sizeof(uint32_t), 4);
    O_Array* cap = NewArray(0, sizeof(uint16_t), 4);
    if (distances && segments && cap) {
        for (int32_t j = 0; j < object->SliceCount(); ++j) {
            const O_Plane* plane = *object->slices->At<O_Plane*>(j);
            if (!plane || !PlaneHasNormal(plane)) continue;
            // Recomputed for each plane, because earlier cuts may have appended vertices. Faces
            // added for earlier slices are in the list by now and are cut as well.
            PlaneDistances(node, plane, distances);
            segments->SetCount(0);
            // The index advances only past a face that stays; after a deletion the next face has
            // moved into the same place.
            for (int32_t i = 0; i < node->faceList->Count();) {
                O_Face* face = *node->faceList->At<O_Face*>(i);
                if (face->CutByPlane(distances, segments) != 0) {
                    ++i;
                    continue;
                }
                node->faceList->Delete(i);
                face->Delete();
            }
            if (segments->Count() == 0) continue;
            // Chain the cut edges into the slice's face; a chain that does not
            // close stops where no segment continues it.
            cap->SetCount(0);
            uint32_t first = *segments->At<uint32_t>(0);
            uint16_t start = uint16_t(first & 0xFFFF);
            uint32_t inHand = first;
            // One step per segment at most, so a chain that circles without meeting its start
            // still ends. Segments 5-9, 12-5 and 9-12 give the face 5, 9, 12 and stop when the
            // next index is 5 again.
            for (int32_t steps = 0; steps < segments->Count(); ++steps) {
                AppendIndex(cap, int32_t(inHand & 0xFFFF));
                uint16_t next = uint16_t(inHand >> 16);
                if (next == start) break;
                bool found = false;
                for (int32_t s = 0; s < segments->Count(); ++s) {
                    uint32_t candidate = *segments->At<uint32_t>(s);
                    if (uint16_t(candidate & 0xFFFF) == next) {
                        inHand = candidate;
                        found = true;
                        break;
                    }
                }
                if (!found) break;
            }
            // j also counts slices that were skipped, so each face keeps the surface index of its
            // own slice.
            int32_t index = object->SliceSurfaceIndex(j);
            RenderNodeAddFace(node, cap, int16_t(index), object->SurfaceAt(index));
        }
    }
    if (distances) distances->Destroy();
    if (segments) segments->Destroy();
    if (cap) cap->Destroy();
}
