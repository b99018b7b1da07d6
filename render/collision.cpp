#include "render/collision.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/array.h"
#include "core/fixed.h"
#include "core/matrix.h"
#include "core/planes.h"
#include "core/predicates.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/feature.h"
#include "world/object3d.h"
#include "world/surface.h"

namespace {

// How far past either end of a ray a crossing still counts as reached, in world
// units: far below the whole units positions move by, far above the error of
// the plane's scaled coefficients and the rounded unit direction (a step that
// ends on a wall finds the wall a few 1e-12 beyond its end).
constexpr double PLANE_REACH_SLACK = 1e-6;

// Unlocks the list on every way out of a scan.
class ListLock {
public:
    explicit ListLock(O_Array* list) : list_(list) {
        if (list_) list_->Lock();
    }
    ~ListLock() {
        if (list_) list_->Unlock();
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    O_Array* list_;
};

const Vec3* WorldVertex(const O_Face* face, int32_t position) {
    const O_Object3D* object = face->node ? face->node->object : nullptr;
    if (!object || !object->worldVertices) return nullptr;
    return object->worldVertices->At<Vec3>(face->VertexIndex(position));
}

bool Same(const Vec3* a, const Vec3* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }

// The first position from `start` (at most n - 1) whose vertex differs from
// both given vertices; -1 when none does.
int32_t NextDistinct(const O_Face* face, int32_t start, int32_t n, const Vec3* a, const Vec3* b) {
    for (int32_t p = start; p < n; ++p) {
        const Vec3* v = WorldVertex(face, p);
        if (v && !Same(v, a) && (!b || !Same(v, b))) return p;
    }
    return -1;
}

// Three vertices spanning the face's plane: A at 0, B about a quarter and C
// about half way round, each moved on past repeats of the ones before. False
// when the polygon has no three distinct vertices to offer.
bool PlaneVertices(const O_Face* face, const Vec3** a, const Vec3** b, const Vec3** c) {
    const int32_t n = face->VertexCount();
    *a = WorldVertex(face, 0);
    if (!*a) return false;
    int32_t pb = (n + 2) >> 2;
    *b = pb < n ? WorldVertex(face, pb) : nullptr;
    if (!*b || Same(*b, *a)) {
        pb = NextDistinct(face, 1, n, *a, nullptr);
        if (pb < 0) return false;
        *b = WorldVertex(face, pb);
    }
    int32_t pc = (n + 1) >> 1;
    *c = pc < n ? WorldVertex(face, pc) : nullptr;
    if (!*c || Same(*c, *a)) {
        pc = NextDistinct(face, 1, n, *a, nullptr);
        *c = pc < 0 ? nullptr : WorldVertex(face, pc);
    }
    if (*c && Same(*c, *b)) {
        int32_t next = NextDistinct(face, pc + 1, n, *a, *b);
        pc = next >= 0 ? next : NextDistinct(face, 1, n, *a, *b);
        *c = pc < 0 ? nullptr : WorldVertex(face, pc);
    }
    return *c != nullptr;
}

int32_t FloorUnits(Fixed v) { return v >> 16; }

// The two coordinates left when the dominant axis of the normal is dropped:
// (z, y) for x, (x, z) for y, (y, x) for z.
Point Flatten(int32_t x, int32_t y, int32_t z, int axis) {
    switch (axis) {
        case 0: return Point{int16_t(z), int16_t(y)};
        case 1: return Point{int16_t(x), int16_t(z)};
        default: return Point{int16_t(y), int16_t(x)};
    }
}

bool InsideFeature(const O_Feature* feature, Point p, int axis, int16_t inside, std::vector<Point>& scratch) {
    const O_Array* outline = feature->worldVertices;
    if (!outline || outline->Count() == 0) return false;
    scratch.clear();
    for (int32_t i = 0; i < outline->Count(); ++i) {
        const Vec3* v = outline->At<Vec3>(i);
        scratch.push_back(Flatten(FloorUnits(v->x), FloorUnits(v->y), FloorUnits(v->z), axis));
    }
    const size_t n = scratch.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& from = scratch[i];
        const Point& to = scratch[(i + 1) % n];
        if (PointSide(p, from, to) == inside) return false;
    }
    return true;
}

// The face a connection piece is drawn by; null for a surface without one.
O_Face* PieceFace(const O_Array* pieces, int32_t i) {
    const SurfaceLink* link = pieces ? pieces->At<SurfaceLink>(i) : nullptr;
    return link && link->surface ? SurfaceFaceRecord(link->surface) : nullptr;
}

}  // namespace

void MakeRay(int16_t fromX, int16_t fromY, int16_t fromZ, int16_t toX, int16_t toY, int16_t toZ,
             double origin[3], double direction[3], double* length) {
    origin[0] = fromX;
    origin[1] = fromY;
    origin[2] = fromZ;
    // The differences of the 16-bit positions, as the walk steps them.
    direction[0] = int16_t(toX - fromX);
    direction[1] = int16_t(toY - fromY);
    direction[2] = int16_t(toZ - fromZ);
    *length = VectorLengthD(direction);
    // A turn on the spot makes no ray: nothing to divide by, nothing to hit.
    for (int k = 0; k < 3; ++k) direction[k] = *length > 0.0 ? direction[k] / *length : 0.0;
}

int16_t RayHitsObject(RenderNode* node, const double origin[3], const double direction[3], double length,
                      double* distance) {
    if (!node || !node->faceList || length <= 0.0) return 0;
    ListLock lock(node->faceList);
    for (int32_t i = 0; i < node->faceList->Count(); ++i) {
        O_Face* face = *node->faceList->At<O_Face*>(i);
        if (face && RayBlockedByFace(face, origin, direction, length, distance)) return 1;
    }
    return 0;
}

int16_t RayBlockedByFace(O_Face* face, const double origin[3], const double direction[3], double length,
                         double* distance) {
    if (!RayHitsFace(face, origin, direction, length, distance)) return 0;
    if (face->material < MATERIAL_TINTED) return 0;
    const O_Surface* surface = face->surface;
    if (!surface) return 1;

    // Through a connected opening.
    double through = 0.0;
    for (const O_Array* pieces : surface->shared) {
        for (int32_t i = 0; pieces && i < pieces->Count(); ++i) {
            const O_Face* piece = PieceFace(pieces, i);
            if (piece && piece->material < MATERIAL_TINTED &&
                RayHitsFace(piece, origin, direction, length, &through))
                return 0;
        }
    }

    // Through an opening feature at the hit point.
    int16_t hit[3];
    for (int k = 0; k < 3; ++k) hit[k] = int16_t(std::trunc(std::trunc(origin[k]) + direction[k] * *distance));
    int16_t answer = NOT_IN_OPENING;
    PointInFaceOpening(face, hit, &answer);
    if (answer == IN_OPENING) return 0;
    // Only the first piece of each list is asked about its features.
    for (const O_Array* pieces : surface->shared) {
        if (!pieces || pieces->Count() == 0) continue;
        const O_Face* piece = PieceFace(pieces, 0);
        if (!piece) continue;
        PointInFaceOpening(piece, hit, &answer);
        if (answer == IN_OPENING) return 0;
    }
    return 1;
}

int16_t RayHitsFace(const O_Face* face, const double origin[3], const double direction[3], double length,
                    double* distance) {
    if (!face || face->VertexCount() == 0) return 0;
    const Vec3 *a, *b, *c;
    if (!PlaneVertices(face, &a, &b, &c)) return 0;
    double n[3], d;
    PlaneFromPointsD(*a, *b, *c, &n[0], &n[1], &n[2], &d);

    *distance = DBL_MAX;
    const double den = n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2];
    const double num = n[0] * origin[0] + n[1] * origin[1] + n[2] * origin[2] + d;
    // Along the plane (or a zero ray): no crossing.
    if (den == 0.0) return 0;
    // A crossing from 0 to the length, either way. Both ends count: a step
    // that ends on a wall has reached it, and one that starts on it would
    // go on through it.
    const double t = -num / den;
    if (t < -PLANE_REACH_SLACK || t > length + PLANE_REACH_SLACK) return 0;
    *distance = std::clamp(t, 0.0, length);
    return 1;
}

void PointInFaceOpening(const O_Face* face, const int16_t point[3], int16_t* answer) {
    *answer = NOT_IN_OPENING;
    const O_Array* features = face && face->surface ? face->surface->features[SIDE_BOTH] : nullptr;
    if (!features) return;
    // Kept from call to call: the walk asks this for every blocked step.
    static std::vector<Point> scratch;
    // The axis the face is flattened along: x wins ties, then y.
    const int axis = DominantAxis(face->worldNormal) - 1;
    const int16_t inside = face->worldNormal[axis] >= 0 ? 1 : 0;
    const Point p = Flatten(point[0], point[1], point[2], axis);
    for (int32_t i = 0; i < features->Count(); ++i) {
        const O_Feature* feature = *features->At<O_Feature*>(i);
        if (!feature || feature->GetMaterial() >= MATERIAL_TINTED) continue;
        if (InsideFeature(feature, p, axis, inside, scratch)) {
            *answer = IN_OPENING;
            return;
        }
    }
}
