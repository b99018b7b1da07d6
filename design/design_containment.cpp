// Containment, grouping and surface contact of design objects: in the design
// world an object's children lie inside it, a moved or reshaped solid is
// re-filed under the innermost object that contains it, and touching faces of
// neighbours are joined by surface connections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/array.h"
#include "core/placement.h"
#include "core/planes.h"
#include "platform/pool.h"
#include "world/face.h"
#include "world/render_node.h"
#include "design/design_object.h"
#include "world/surface.h"

namespace {

// Starting value for a running minimum, negated for a running maximum, so the first coordinate
// below or above it takes over. If nothing is folded in, the box stays inverted, with min above
// max. In 16.16 fixed point it is 32767 * 65536 = 2147418112, which still fits 32 bits.
constexpr int32_t BOX_START = 32767;

// Turns a 16.16 value into whole units, with halves going towards plus infinity: 2.5 gives 3 and
// -1.5 gives -1. The sum is widened to 64 bits so that adding the half cannot overflow near the
// top of the range.
int16_t RoundHalfUp(Fixed v) { return int16_t((int64_t(v) + FIXED_HALF) >> 16); }

// Gives null when the list cannot be set up, so each user has to test it first. The caller
// destroys the list.
O_Array* NewPointerList() {
    O_Array* list = new O_Array;
    if (list && list->Init(0, sizeof(void*), 4) != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

// ---- Area of overlap of two simple polygons (whole units), by triangles.

struct P2 {
    double x, y;
};

// Twice the signed area of triangle o, a, b: positive when b lies left of the line from o to a.
// For (0,0), (1,0), (0,1) it gives 1. The corner, inside and clipping tests below all read this
// sign.
double Cross(const P2& o, const P2& a, const P2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum, positive for a counter-clockwise outline and 0 for an empty one.
double SignedArea(const std::vector<P2>& p) {
    double s = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) s += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
    return s / 2;
}

// Ear clipping of a simple polygon (either winding) into triangles.
std::vector<std::vector<P2>> Triangles(std::vector<P2> p) {
    std::vector<std::vector<P2>> out;
    // Drop repeated points, which make zero-length edges.
    std::vector<P2> q;
    for (const P2& v : p)
        if (q.empty() || v.x != q.back().x || v.y != q.back().y) q.push_back(v);
    while (q.size() > 1 && q.front().x == q.back().x && q.front().y == q.back().y) q.pop_back();
    // Fewer than three distinct points enclose nothing. The empty result makes PolygonsOverlap
    // answer false.
    if (q.size() < 3) return out;
    // The ear test takes a positive Cross as a convex corner, which holds only for
    // counter-clockwise order.
    if (SignedArea(q) < 0) std::reverse(q.begin(), q.end());
    // Each pass erases exactly one point, an ear tip or a dropped corner, so the loop shrinks
    // towards three points; the guard is an extra cap on the passes.
    size_t guard = 0;
    while (q.size() > 3 && guard++ < 10000) {
        const size_t n = q.size();
        bool clipped = false;
        for (size_t i = 0; i < n; ++i) {
            const P2 &a = q[(i + n - 1) % n], &b = q[i], &c = q[(i + 1) % n];
            if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
                const P2& v = q[k];
                // A point on the triangle's border counts as inside too, so an ear that touches
                // another corner is refused.
                if (Cross(a, b, v) >= 0 && Cross(b, c, v) >= 0 && Cross(c, a, v) >= 0) empty = false;
            }
            if (!empty) continue;
            // The corners are copied out before the erase, because a, b and c are references into
            // q and the erase shifts its elements.
            out.push_back({a, b, c});
            q.erase(q.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            // Degenerate remainder (collinear runs): drop a flat corner.
            size_t drop = 0;
            for (size_t i = 0; i < q.size(); ++i)
                if (Cross(q[(i + q.size() - 1) % q.size()], q[i], q[(i + 1) % q.size()]) == 0) drop = i;
            q.erase(q.begin() + long(drop));
        }
    }
    // The last three points are the final triangle, kept only if they are not in one line.
    if (q.size() == 3 && std::fabs(SignedArea(q)) > 0) out.push_back(q);
    return out;
}

// The part of a convex polygon inside a counter-clockwise triangle.
std::vector<P2> ClipToTriangle(std::vector<P2> poly, const std::vector<P2>& tri) {
    // Cuts the polygon by one triangle edge after another, keeping what lies on the left of each.
    // This relies on the counter-clockwise order that Triangles gives its output.
    for (size_t e = 0; e < 3 && !poly.empty(); ++e) {
        const P2 &a = tri[e], &b = tri[(e + 1) % 3];
        std::vector<P2> next;
        for (size_t i = 0, n = poly.size(); i < n; ++i) {
            const P2 &cur = poly[i], &prev = poly[(i + n - 1) % n];
            double dc = Cross(a, b, cur), dp = Cross(a, b, prev);
            if (dc >= 0) {
                // The edge from prev to cur crosses the line at the fraction dp / (dp - dc): with
                // dp = -1 and dc = 3 that is 0.25 of the way. The signs differ here, so the
                // divisor is not zero. The crossing goes in before cur to keep the outline in
                // order.
                if (dp < 0) next.push_back({prev.x + (cur.x - prev.x) * dp / (dp - dc), prev.y + (cur.y - prev.y) * dp / (dp - dc)});
                next.push_back(cur);
            } else if (dp >= 0) {
                next.push_back({prev.x + (cur.x - prev.x) * dp / (dp - dc), prev.y + (cur.y - prev.y) * dp / (dp - dc)});
            }
        }
        poly.swap(next);
    }
    return poly;
}

// Whether the two polygons share an area (not just an edge or a point).
bool PolygonsOverlap(const std::vector<P2>& a, const std::vector<P2>& b) {
    // Both outlines are cut into triangles because the clipper needs convex input. Polygons that
    // share only an edge or a point clip to a sliver without area, and the small threshold keeps
    // rounding noise from counting as overlap.
    const auto ta = Triangles(a), tb = Triangles(b);
    for (const auto& x : ta)
        for (const auto& y : tb)
            if (std::fabs(SignedArea(ClipToTriangle(x, y))) > 1e-9) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- tree moves

void O_DesignObject::MoveToParent(O_Object3D* newParent) {
    // An object without a parent stays where it is, as does one given no target. No check is made
    // for a target below this object, so callers must rule that out.
    if (!parent || !newParent) return;
    DetachChild(parent, this);
    AttachChild(newParent, this);
}

// Hands out the live child list of the nearest solid ancestor, passing over groups in between. It
// is not a copy: moving objects changes it under the caller's loop.
O_Array* O_DesignObject::ParentChildren() const {
    O_Object3D* solid = FirstSolidAncestor();
    return solid ? solid->children : nullptr;
}

void O_DesignObject::Flatten() {
    if (IsSolid()) {
        O_Object3D* up = FirstSolidAncestor();
        if (!up) return;
        // Runs backwards because each move takes the child out of this list; a forward loop would
        // skip the one after it.
        for (int32_t i = ChildCount() - 1; i >= 0; --i) ChildAt(i)->MoveToParent(up);
    } else if (kind == KIND_GROUP) {
        // The members stay in the group; only what lies inside them moves up, past the group to
        // its solid ancestor. The group's own list therefore keeps its length and a forward loop
        // works.
        for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->Flatten();
    }
}

// Places this object at the middle of the listed objects' joint world box, then makes them its
// children. The result is 1 even for an empty or null list, which changes nothing.
int16_t O_DesignObject::GroupObjects(const O_Array* list) {
    // An empty list has no first object to take the parent from.
    if (!list || list->Count() == 0) return 1;
    int32_t lo[3] = {BOX_START, BOX_START, BOX_START}, hi[3] = {-BOX_START, -BOX_START, -BOX_START};
    for (int32_t i = 0; i < list->Count(); ++i) {
        const O_Object3D* o = *list->At<O_Object3D*>(i);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min<int32_t>(lo[k], o->worldBox[k]);
            hi[k] = std::max<int32_t>(hi[k], o->worldBox[k + 3]);
        }
    }
    // Both bounds are halved before they are added, each rounded down, so the centre falls on a
    // whole unit: bounds 3 and 5 give 1 + 2 = 3.
    Vec3 centre{((lo[0] >> 1) + (hi[0] >> 1)) * FIXED_ONE, ((lo[1] >> 1) + (hi[1] >> 1)) * FIXED_ONE,
                ((lo[2] >> 1) + (hi[2] >> 1)) * FIXED_ONE};
    SetPosition(centre);
    // The parent is read from the first object before anything is detached, and it stands for the
    // whole list, so the objects are expected to share it.
    O_Object3D* p = (*list->At<O_Object3D*>(0))->parent;
    if (p) {
        DetachChildren(p, list);
        AttachChildren(this, list);
        AttachChild(p, this);
    } else {
        AttachChildren(this, list);
    }
    return 1;
}

void O_DesignObject::DeleteLayerObjects(const O_Layer* which) {
    if (ChildCount() > 0) {
        // Works on a copy because the calls below may delete a child or lift its contents into
        // this very list while the loop runs.
        O_Array* copy = NewPointerList();
        if (copy && children->CopyTo(copy) == 0)
            for (int32_t i = 0; i < copy->Count(); ++i)
                static_cast<O_DesignObject*>(*copy->At<O_Object3D*>(i))->DeleteLayerObjects(which);
        if (copy) copy->Destroy();
    }
    // Descendants have been handled by now. Flattening before the deletion moves what is left
    // inside a solid to its solid ancestor, so objects on other layers outlive their container.
    if (layer == which && kind != KIND_PLACEHOLDER) {
        Flatten();
        Delete();
    }
}

// ---------------------------------------------------------------- containment

int16_t O_DesignObject::Relation(O_DesignObject* other) {
    // The answer is 1 when other is not held by this object, 2 when it crosses the boundary and 3
    // when it lies inside. An object does not hold itself, which keeps the searches below from
    // choosing it as its own container.
    if (other == this) return 1;
    // A placeholder holds whatever it is asked about, so a climb through the ancestors can stop
    // there.
    if (kind == KIND_PLACEHOLDER) return 3;
    if (kind == KIND_GROUP) {
        if (other->parent == this) return 1;
        // The first member that crosses or holds the other object decides for the whole group;
        // later members are not asked.
        for (int32_t i = 0; i < ChildCount(); ++i) {
            int16_t r = ChildAt(i)->Relation(other);
            if (r == 2 || r == 3) return r;
        }
        // A group without members holds nothing.
        return 1;
    }
    // A prism without height has no inside.
    if (kind == KIND_PRISM && z0 == z1) return 1;
    if (!IsSolid()) return 3;
    if (other->kind == KIND_PLACEHOLDER) return 1;
    if (other->kind == KIND_GROUP) {
        // Here too the first member that is not outside settles the answer for the whole group.
        for (int32_t i = 0; i < other->ChildCount(); ++i) {
            int16_t r = Relation(other->ChildAt(i));
            if (r == 2 || r == 3) return r;
        }
        return 1;
    }
    if (!other->IsSolid()) return 3;
    // Boxes that are apart on one axis rule out containment cheaply. Boxes that merely touch go on
    // to the vertex test.
    for (int k = 0; k < 3; ++k)
        if (!(worldBox[k + 3] >= other->worldBox[k] && other->worldBox[k + 3] >= worldBox[k])) return 1;
    bool in = false, out = false;
    O_Array* faces = other->renderNode ? other->renderNode->faceList : nullptr;
    const int32_t nf = faces ? faces->Count() : 0;
    for (int32_t f = 0; f < nf && !(in && out); ++f) {
        const O_Face* face = *faces->At<O_Face*>(f);
        if (!face || !face->vertexIndices) continue;
        for (int32_t j = 0; j < face->VertexCount() && !(in && out); ++j) {
            const Vec3* v = other->worldVertices ? other->worldVertices->At<Vec3>(face->VertexIndex(j)) : nullptr;
            if (!v) continue;
            // Vertices are rounded to whole units before the test.
            int16_t c = ContainsPoint(RoundHalfUp(v->x), RoundHalfUp(v->y), RoundHalfUp(v->z));
            // ContainsPoint numbers its answers the other way round from this method: there 1
            // means inside and 3 outside. Any other answer sets neither flag, so such a vertex
            // does not influence the result.
            if (c == 1) in = true;
            if (c == 3) out = true;
        }
    }
    if (in && out) return 2;
    if (out) return 1;
    // Reached when no vertex was found outside, so also when the other object has no faces to
    // test.
    return 3;
}

// Looks for the innermost holder in two stages: up from the current solid ancestor until something
// contains this object, then down through children that contain it. Nothing is moved here; Nest
// acts on the answer.
O_DesignObject* O_DesignObject::FindContainer() {
    if (IsSolid()) {
        O_DesignObject* s = static_cast<O_DesignObject*>(FirstSolidAncestor());
        if (!s || s == this) return nullptr;
        // The climb starts only if the current ancestor no longer holds the object at all. Once
        // started, it also passes ancestors that are merely crossed and stops at full containment,
        // at a placeholder or at the top.
        if (s->kind != KIND_PLACEHOLDER && s->Relation(this) == 1) {
            do {
                O_DesignObject* up = static_cast<O_DesignObject*>(s->FirstSolidAncestor());
                if (!up) break;
                s = up;
            } while (s->kind != KIND_PLACEHOLDER && s->Relation(this) != 3);
        }
        // Each step down restarts the scan with the children of the object just entered, and the
        // first child that contains this one is taken. The loop ends at an object with no such
        // child.
        for (bool descended = true; descended;) {
            descended = false;
            for (int32_t i = 0; i < s->ChildCount(); ++i) {
                O_DesignObject* c = s->ChildAt(i);
                if (c != this && c->Relation(this) == 3) {
                    s = c;
                    descended = true;
                    break;
                }
            }
        }
        return s;
    }
    if (kind == KIND_GROUP) {
        // A group takes the first container that one of its members finds.
        for (int32_t i = 0; i < ChildCount(); ++i)
            if (O_DesignObject* c = ChildAt(i)->FindContainer()) return c;
        return nullptr;
    }
    return kind == KIND_PLACEHOLDER ? this : nullptr;
}

void O_DesignObject::ReparentContained() {
    if (IsSolid()) {
        // Children now fully outside are handed to the parent first; those that only cross the
        // boundary stay. Backwards again, since each move shortens the list.
        for (int32_t i = ChildCount() - 1; i >= 0; --i) {
            O_DesignObject* child = ChildAt(i);
            if (parent && Relation(child) == 1) child->MoveToParent(parent);
        }
        O_Array* neighbours = ParentChildren();
        for (int32_t i = neighbours ? neighbours->Count() - 1 : -1; i >= 0; --i) {
            // The neighbour list is live and shrinks as objects are taken in, so the index is
            // checked again on each turn.
            if (i >= neighbours->Count()) continue;
            O_DesignObject* it = static_cast<O_DesignObject*>(*neighbours->At<O_Object3D*>(i));
            if (it == this) continue;
            // The groups that hold this object stay where they are: taking one
            // in would make the object a child of itself.
            bool holdsThis = false;
            for (O_Object3D* g = parent; g && g->kind == KIND_GROUP && !holdsThis; g = g->parent) holdsThis = g == it;
            if (holdsThis) continue;
            // Only a neighbour completely inside is taken in; a crossing one keeps its parent.
            if (Relation(it) == 3) it->MoveToParent(this);
        }
    } else if (kind == KIND_GROUP) {
        for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->ReparentContained();
    }
}

// Call this after an object is moved or reshaped. It must first be filed under its own container,
// because ReparentContained then searches the child list of the new solid ancestor for objects to
// take in.
void O_DesignObject::Nest() {
    if (IsSolid()) {
        if (!parent) return;
        O_DesignObject* c = FindContainer();
        if (c && c != parent) MoveToParent(c);
        ReparentContained();
    } else if (kind == KIND_GROUP) {
        if (ChildCount() == 0) return;
        O_DesignObject* c = nullptr;
        for (int32_t i = 0; i < ChildCount(); ++i) {
            c = ChildAt(i)->FindContainer();
            // One member that still belongs in the present parent is enough to keep the group
            // there. Otherwise the answer of the last member is used, and a null answer leaves the
            // group in place.
            if (c == parent) break;
        }
        if (c && c != parent && parent) MoveToParent(c);
        for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->ReparentContained();
    }
}

// ---------------------------------------------------------------- contact

int16_t O_DesignObject::BoundsMeet(const O_DesignObject* other) const {
    bool separatedEverywhere = true;
    for (int k = 0; k < 3; ++k)
        if (!(worldBox[k] >= other->worldBox[k + 3] || other->worldBox[k] >= worldBox[k + 3]))
            separatedEverywhere = false;
    if (separatedEverywhere) return 0;
    const RenderNode* a = renderNode;
    const RenderNode* b = other->renderNode;
    if (!a || !b) return 0;
    // In 64 bits: 16-bit differences square beyond 32 bits.
    int64_t dx = int64_t(a->worldCentre[0]) - b->worldCentre[0];
    int64_t dy = int64_t(a->worldCentre[1]) - b->worldCentre[1];
    int64_t dz = int64_t(a->worldCentre[2]) - b->worldCentre[2];
    int64_t r = int64_t(a->radius) + b->radius;
    // Compares squares, which avoids a root. Spheres that just touch do not count: centres 3 and 4
    // units apart on two axes with radii 2 and 3 give 25 < 25, which is false.
    return dx * dx + dy * dy + dz * dz < r * r ? 1 : 0;
}

// The cheap tests run first: normals, bounds, then distance between the planes. Only faces that
// pass them all reach the exact overlap computation. The peer's surface comes before the own one
// in the arguments.
int16_t O_DesignObject::FacesTouch(O_DesignObject* other, int32_t otherSurface, int32_t ownSurface) {
    const O_Face* own = FindFaceRecord(ownSurface);
    const O_Face* peer = other->FindFaceRecord(otherSurface);
    if (!own || !peer || !own->vertexIndices || !peer->vertexIndices) return 0;
    const int16_t* p = own->worldNormal;
    const int16_t* q = peer->worldNormal;
    // Siblings meet face against face, so their normals must cancel out. Otherwise, as for a
    // container and its content, the normals must agree. Each component may be off by 3: for
    // siblings, 100 and -98 sum to 2 and pass.
    const bool siblings = parent == other->parent;
    for (int k = 0; k < 3; ++k) {
        int32_t d = siblings ? int32_t(p[k]) + q[k] : int32_t(p[k]) - q[k];
        if (std::abs(d) > 3) return 0;
    }
    if (!BoundsMeet(other)) return 0;
    const int32_t m = own->VertexCount();
    if (m < 3 || peer->VertexCount() < 1 || !worldVertices || !other->worldVertices) return 0;
    const Vec3* v0 = worldVertices->At<Vec3>(own->VertexIndex(0));
    // Takes corners about a quarter and half of the way round, so the three points are spread over
    // the outline: indices 0, 1, 2 of four corners and 0, 2, 4 of eight.
    const Vec3* v1 = worldVertices->At<Vec3>(own->VertexIndex((m + 2) / 4));
    const Vec3* v2 = worldVertices->At<Vec3>(own->VertexIndex((m + 1) / 2));
    const Vec3* first = other->worldVertices->At<Vec3>(peer->VertexIndex(0));
    if (!v0 || !v1 || !v2 || !first) return 0;
    Fixed a, b, c, d;
    PlaneFromPoints(*v0, *v1, *v2, &a, &b, &c, &d);
    Fixed distance = PointPlaneDistance(first->x, first->y, first->z, a, b, c, d);
    // One peer corner is enough, since the normals have already shown the planes to be nearly
    // parallel. Up to 2 units of distance counts as contact; the 64-bit value lets abs take the
    // lowest Fixed as well.
    if (std::abs(int64_t(distance)) > 2 * FIXED_ONE) return 0;
    // Dominant axis of the own normal; ties go to x, then y.
    const int ax = std::abs(p[0]), ay = std::abs(p[1]), az = std::abs(p[2]);
    // Dropping the axis on which the normal is largest keeps the projected face from collapsing
    // into a line. Both faces are projected along the same axis, so their outlines can be
    // compared.
    const int dominant = (ax >= ay && ax >= az) ? 0 : (ay >= ax && ay >= az) ? 1 : 2;
    auto flatten = [&](const O_DesignObject* object, const O_Face* face) {
        std::vector<P2> out;
        for (int32_t j = 0; j < face->VertexCount(); ++j) {
            const Vec3* v = object->worldVertices->At<Vec3>(face->VertexIndex(j));
            if (!v) continue;
            const double x = RoundHalfUp(v->x), y = RoundHalfUp(v->y), z = RoundHalfUp(v->z);
            if (dominant == 0) out.push_back({y, z});
            else if (dominant == 1) out.push_back({z, x});
            else out.push_back({x, y});
        }
        if (face->worldNormal[dominant] <= 0) std::reverse(out.begin(), out.end());
        return out;
    };
    // Each face has its own list, so the second is never compared with itself;
    // the overlap is computed exactly, concave caps included.
    return PolygonsOverlap(flatten(this, own), flatten(other, peer)) ? 1 : 0;
}

// Tries each own surface against those of the parent, the recorded contacts and the children. The
// return value is the own surface count, not the number of connections made.
int16_t O_DesignObject::ConnectTouching() {
    const int32_t n = SurfaceCount();
    if (n <= 0) return int16_t(n);
    auto tryPartner = [&](O_Object3D* partner) {
        if (!partner || partner == this) return;
        O_DesignObject* other = static_cast<O_DesignObject*>(partner);
        const int32_t m = other->SurfaceCount();
        if (m <= 0) return;
        // Mind the argument order: FacesTouch wants the partner's surface first, ConnectSurfaces
        // the own one.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < m; ++j)
                if (FacesTouch(other, j, i) == 1) ConnectSurfaces(i, other, j);
    };
    tryPartner(parent);
    if (renderNode && renderNode->contactList) {
        for (int32_t i = 0; i < renderNode->contactList->Count(); ++i) {
            const ContactRecord* c = renderNode->contactList->At<ContactRecord>(i);
            if (c && c->node) tryPartner(c->node->object);
        }
    }
    for (int32_t i = 0; i < ChildCount(); ++i) tryPartner(Child(i));
    return int16_t(n);
}

// Builds the record in pool memory, so it must go back through FreeCopyRecord and not delete. Null
// means the pool gave no block. The indices are narrowed to 16 bits: -1 is stored as 65535, and
// readers cast the peer index to int16_t to get -1 back.
ConnectionRecord* O_DesignObject::InitCopyRecord(O_Object3D* peer, int32_t peerSurface, int32_t ownSurface) {
    void* block = PoolAllocate(sizeof(ConnectionRecord), true);
    if (!block) return nullptr;
    return new (block) ConnectionRecord{peer, uint16_t(peerSurface), uint16_t(ownSurface)};
}

void O_DesignObject::FreeCopyRecord(ConnectionRecord* record) { PoolFree(record); }

// Appends one record per link, keeping the three connection lists of a surface apart. The lists
// receive pointers to pool records that someone must free later. Without surfaces it returns
// 0xFFFF and adds nothing.
uint16_t O_DesignObject::RecordConnections(O_Array* lists[3]) {
    if (!surfaces) return 0xFFFF;
    for (int32_t i = 0; i < surfaces->Count(); ++i) {
        O_Surface* s = *surfaces->At<O_Surface*>(i);
        if (!s) continue;
        for (int r = 0; r < 3; ++r) {
            O_Array* links = s->connections[r];
            if (!links || !lists[r]) continue;
            for (int32_t k = 0; k < links->Count(); ++k) {
                const SurfaceLink* link = links->At<SurfaceLink>(k);
                // A link names the peer's surface by pointer; the record keeps its position in the
                // peer's list instead, which is what ConnectSurfaces and DisconnectSurfaces take.
                int32_t index = (link->object && link->object->surfaces) ? link->object->surfaces->Find(&link->surface)
                                                                          : ARRAY_NOT_FOUND;
                ConnectionRecord* record = InitCopyRecord(link->object, index, i);
                if (record) lists[r]->Append(&record);
            }
        }
    }
    return 0;
}

// Only reads the records; unlike ReconnectAll it does not free them, so they and the lists remain
// the caller's.
int16_t O_DesignObject::RestoreConnections(O_Array* lists[3]) {
    for (int r = 0; r < 3; ++r) {
        if (!lists[r]) continue;
        for (int32_t k = 0; k < lists[r]->Count(); ++k) {
            const ConnectionRecord* c = *lists[r]->At<ConnectionRecord*>(k);
            if (c) ConnectSurfaces(c->ownSurface, c->peer, int16_t(c->peerSurface));
        }
    }
    return 0;
}

// Drops the connections whose faces have come apart and renews the others. The links are recorded
// first because disconnecting and connecting change the lists they are read from.
void O_DesignObject::ReconnectAll() {
    O_Array* lists[3] = {NewPointerList(), NewPointerList(), NewPointerList()};
    RecordConnections(lists);
    for (int r = 0; r < 3; ++r) {
        if (!lists[r]) continue;
        for (int32_t k = 0; k < lists[r]->Count(); ++k) {
            ConnectionRecord* c = *lists[r]->At<ConnectionRecord*>(k);
            if (!c) continue;
            const int32_t peerSurface = int16_t(c->peerSurface);
            O_DesignObject* other = static_cast<O_DesignObject*>(c->peer);
            // Contact is worked out before the old link is cut, and the link is made again only if
            // the faces still touch.
            const bool touching = other && peerSurface >= 0 && FacesTouch(other, peerSurface, c->ownSurface) == 1;
            // A record whose surface was not found names nothing to undo.
            if (peerSurface >= 0) DisconnectSurfaces(c->ownSurface, c->peer, peerSurface, -1);
            if (touching) ConnectSurfaces(c->ownSurface, c->peer, peerSurface);
            // The list holds only pointers, so each record is freed before the list itself is
            // destroyed.
            FreeCopyRecord(c);
        }
        lists[r]->Destroy();
    }
}

// ---------------------------------------------------------------- bounds

void O_DesignObject::GetBounds(Vec3* min, Vec3* max) const {
    *min = {BOX_START * FIXED_ONE, BOX_START * FIXED_ONE, BOX_START * FIXED_ONE};
    *max = {-BOX_START * FIXED_ONE, -BOX_START * FIXED_ONE, -BOX_START * FIXED_ONE};
    // A solid is measured from its face vertices in full fixed precision. Its children are left
    // out, as they lie inside it.
    if (IsSolid()) {
        O_Array* faces = renderNode ? renderNode->faceList : nullptr;
        for (int32_t f = 0; faces && f < faces->Count(); ++f) {
            const O_Face* face = *faces->At<O_Face*>(f);
            if (!face || !face->vertexIndices || !worldVertices) continue;
            for (int32_t j = 0; j < face->VertexCount(); ++j) {
                const Vec3* v = worldVertices->At<Vec3>(face->VertexIndex(j));
                if (!v) continue;
                min->x = std::min(min->x, v->x), max->x = std::max(max->x, v->x);
                min->y = std::min(min->y, v->y), max->y = std::max(max->y, v->y);
                min->z = std::min(min->z, v->z), max->z = std::max(max->z, v->z);
            }
        }
    } else if (kind == KIND_GROUP) {
        // A group is the union of its members. One without geometry reports the inverted start
        // box, which changes nothing when merged by min and max.
        for (int32_t i = 0; i < ChildCount(); ++i) {
            Vec3 a, b;
            ChildAt(i)->GetBounds(&a, &b);
            min->x = std::min(min->x, a.x), max->x = std::max(max->x, b.x);
            min->y = std::min(min->y, a.y), max->y = std::max(max->y, b.y);
            min->z = std::min(min->z, a.z), max->z = std::max(max->z, b.z);
        }
    }
}

// Widens the given box when a child of the placeholder sticks out of it, and returns 1 only then.
// The children's whole-unit world boxes are used, not their exact vertices.
int16_t O_DesignObject::GrowRootBounds(Vec3* min, Vec3* max) const {
    if (kind != KIND_PLACEHOLDER || ChildCount() == 0) return 0;
    int16_t lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = Child(0)->worldBox[k], hi[k] = Child(0)->worldBox[k + 3];
    for (int32_t i = 1; i < ChildCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], Child(i)->worldBox[k]);
            hi[k] = std::max(hi[k], Child(i)->worldBox[k + 3]);
        }
    Fixed* mins[3] = {&min->x, &min->y, &min->z};
    Fixed* maxs[3] = {&max->x, &max->y, &max->z};
    int32_t rmin[3], rmax[3];
    bool within = true;
    for (int k = 0; k < 3; ++k) {
        // The given bounds are rounded to whole units to match the children's boxes before
        // comparing.
        rmin[k] = RoundHalfUp(*mins[k]);
        rmax[k] = RoundHalfUp(*maxs[k]);
        if (lo[k] < rmin[k] || hi[k] > rmax[k]) within = false;
    }
    if (within) return 0;
    for (int k = 0; k < 3; ++k) {
        // Only the whole part is replaced and the low 16 bits are kept: a maximum of 15.25 with a
        // child reaching 20 becomes 20.25. The unsigned cast keeps the shift of a negative bound
        // well defined.
        const int32_t wholeMin = std::min<int32_t>(lo[k], rmin[k]);
        const int32_t wholeMax = std::max<int32_t>(hi[k], rmax[k]);
        *mins[k] = Fixed(uint32_t(wholeMin) << 16) | (*mins[k] & 0xFFFF);
        *maxs[k] = Fixed(uint32_t(wholeMax) << 16) | (*maxs[k] & 0xFFFF);
    }
    return 1;
}
