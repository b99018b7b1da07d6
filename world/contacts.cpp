// Containment of points in objects and contacts between touching objects of
// one container.
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "core/array.h"
#include "core/fixed.h"
#include "world/contact_shapes.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/object3d.h"

namespace {

// Decides whether a point lies in a node and records where two nodes touch. RenderNodeContact
// rejects distant pairs by box and sphere, asks FindContactFace for a face of one node that has
// the other wholly outside, and otherwise falls back on the line between the centres. It then puts
// a record in both nodes' lists, and RenderNodeClearContacts relies on that pairing to undo it.
// The corners and planes come from ContactShapes, which a linking pass shares among its pairs and
// which must be cleared once geometry changes.
struct Int3 {
    int32_t x, y, z;
};

Int3 Rounded(const Vec3& v) { return Int3{RoundFixed(v.x), RoundFixed(v.y), RoundFixed(v.z)}; }

// Summed in 64 bits: a difference of 65,535 times a normal part of 32,767 nearly fills 32 bits,
// and three such products are added.
int64_t Dot(const Int3& a, const int16_t n[3]) { return int64_t(a.x) * n[0] + int64_t(a.y) * n[1] + int64_t(a.z) * n[2]; }

int32_t FaceCount(const RenderNode* node) { return node->faceList ? node->faceList->Count() : 0; }

// Needs a face list and an index below FaceCount; neither is tested here.
O_Face* FaceAt(const RenderNode* node, int32_t i) { return *node->faceList->At<O_Face*>(i); }

// The node's world vertex of that index, or null. Read straight from the
// lists: the contact tests run over every corner of both objects of a pair.
const Vec3* WorldVertex(const RenderNode* node, uint16_t index) {
    const O_Array* vertices = node->object ? node->object->worldVertices : nullptr;
    return vertices && index < vertices->Count() ? static_cast<const Vec3*>(vertices->Data()) + index : nullptr;
}

int32_t CornerCount(const O_Face* face) { return face->vertexIndices ? face->vertexIndices->Count() : 0; }

uint16_t CornerIndex(const O_Face* face, int32_t k) {
    return static_cast<const uint16_t*>(face->vertexIndices->Data())[k];
}

// Rejects only pairs that are apart on all three axes; the sphere test in RenderNodeContact does
// the finer sorting. The comparison is strict, so 0 to 10 and 10 to 20 do not overlap.
bool BoxesOverlapOnSomeAxis(const RenderNode* a, const RenderNode* b) {
    for (int k = 0; k < 3; ++k)
        if (a->worldBox[k] < b->worldBox[k + 3] && b->worldBox[k] < a->worldBox[k + 3]) return true;
    return false;
}

Int3 Centre(const RenderNode* n) { return Int3{n->worldCentre[0], n->worldCentre[1], n->worldCentre[2]}; }

// Floor square root of a 64-bit value: squared distances of 16-bit points
// reach beyond 32 bits.
int64_t IntSqrt64(uint64_t x) {
    // Finds the root one binary digit at a time, starting from the largest power of four not above
    // x. For 10 the bit starts at 4: r becomes 4 and x 6; then bit 1 fits, since 6 >= 5, and r
    // becomes 3. Zero gives zero.
    uint64_t r = 0, bit = uint64_t(1) << 62;
    while (bit > x) bit >>= 2;
    while (bit) {
        if (x >= r + bit) {
            x -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return int64_t(r);
}

// 1 when a face of a has every corner of b on its outer side: its normal
// and its first corner (whole units) come out. Of several such faces the one
// b lies farthest out from wins; the first of equals.
int16_t FindContactFace(ContactShapes* shapes, const RenderNode* a, const RenderNode* b, int16_t normal[3],
                        int16_t point[3]) {
    // Both shapes must be gathered before either pointer is taken, because gathering the second
    // can move the shared lists.
    const ContactShapes::Shape sa = shapes->Of(a), sb = shapes->Of(b);
    const ContactShapes::Plane* planes = shapes->Planes(sa);
    const Vec3* corners = shapes->Corners(sb);
    Int3 cb = Centre(b);
    bool found = false;
    int64_t best = 0;
    for (uint32_t i = 0; i < sa.planeCount; ++i) {
        const ContactShapes::Plane& plane = planes[i];
        Int3 p0{plane.corner[0], plane.corner[1], plane.corner[2]};
        const int16_t* n = plane.normal;
        // A cheap test before the corner loop: b's centre must lie on the face's plane or beyond
        // it.
        if (Dot(Int3{cb.x - p0.x, cb.y - p0.y, cb.z - p0.z}, n) < 0) continue;
        bool all = true;
        int64_t sum = 0;
        for (uint32_t k = 0; all && k < sb.cornerCount; ++k) {
            // Subtracts the exact corners and rounds once. Rounding each first would turn 10.4 and
            // 11.6 into a distance of 2 instead of 1, which the tolerance below would no longer
            // absorb.
            Int3 offset = Rounded(Vec3Sub(corners[k], plane.first));
            // One unit of overlap on an axis counts as touching. With a normal of (0, 0, 256), an
            // offset of -1 in z becomes 0 and passes, while -2 gives -512 and rules the face out.
            if (offset.x >= -1 && offset.x <= 1) offset.x = 0;
            if (offset.y >= -1 && offset.y <= 1) offset.y = 0;
            if (offset.z >= -1 && offset.z <= 1) offset.z = 0;
            int64_t product = Dot(offset, n);
            if (product < 0) all = false;
            sum += product;
        }
        // The sum may be 0 for a flush contact, hence the separate found flag. A corner shared by
        // several faces of b is counted repeatedly, but equally for every face of a, so the sums
        // stay comparable.
        if (all && (!found || sum > best)) {
            found = true;
            best = sum;
            for (int c = 0; c < 3; ++c) normal[c] = n[c];
            point[0] = int16_t(p0.x);
            point[1] = int16_t(p0.y);
            point[2] = int16_t(p0.z);
        }
    }
    return found ? 1 : 0;
}

}  // namespace

// Answers 1 for inside, 2 for near a face's plane and 3 for outside. A placeholder contains every
// point. One face with the point clearly beyond it is enough for 3, so the test suits convex
// shapes.
int16_t RenderNodeContainsPoint(const RenderNode* node, int16_t x, int16_t y, int16_t z) {
    if (node->object && node->object->kind == KIND_PLACEHOLDER) return 1;
    const int16_t* box = node->worldBox;
    if (x < box[0] || y < box[1] || z < box[2] || x > box[3] || y > box[4] || z > box[5]) return 3;
    int64_t dx = x - node->worldCentre[0], dy = y - node->worldCentre[1], dz = z - node->worldCentre[2];
    if (dx * dx + dy * dy + dz * dz > int64_t(node->radius) * node->radius) return 3;
    int32_t faces = FaceCount(node);
    if (faces == 0) return 3;
    bool near = false;
    for (int32_t i = 0; i < faces; ++i) {
        const O_Face* face = FaceAt(node, i);
        if (face->VertexCount() == 0) continue;
        const Vec3* first = WorldVertex(node, face->VertexIndex(0));
        if (!first) continue;
        Int3 p = Rounded(*first);
        Int3 v{p.x - x, p.y - y, p.z - z};
        int64_t m = Dot(v, face->worldNormal);
        // The tolerance grows with the distance to the face's first corner. With a normal of (0,
        // 0, 256), a point one unit outside gives m = -256: 60 units along the face g is 30 and
        // the point is outside, but 600 units along g is 300 and it counts as near.
        int64_t g = (int64_t(std::abs(v.x)) + std::abs(v.y) + std::abs(v.z)) >> 1;
        if (m < -g) return 3;
        if (m <= g) near = true;
    }
    // Decided only after the loop, since a later face may still put the point outside.
    return near ? 2 : 1;
}

// For a single question: it gathers both shapes afresh. On 0 the normal and point are left
// unwritten.
int16_t RenderNodeFindContactFace(const RenderNode* a, const RenderNode* b, int16_t normal[3], int16_t point[3]) {
    ContactShapes shapes;
    return FindContactFace(&shapes, a, b, normal, point);
}

// Appends without looking for an earlier record of the same node. If the list cannot be set up,
// the contact is dropped and the pointer goes back to null, so the next call tries again.
void RenderNodeAddContact(RenderNode* node, RenderNode* other, const int16_t point[3], const int16_t normal[3]) {
    if (!node->contactList) {
        node->contactList = new O_Array;
        if (!node->contactList || node->contactList->Init(0, sizeof(ContactRecord), 4) != 0) {
            if (node->contactList) node->contactList->Destroy();
            node->contactList = nullptr;
            return;
        }
    }
    ContactRecord record{other, {point[0], point[1], point[2]}, {normal[0], normal[1], normal[2]}};
    node->contactList->Append(&record);
}

int16_t RenderNodeHasContact(const RenderNode* node, const RenderNode* other) {
    for (int32_t i = 0; node->contactList && i < node->contactList->Count(); ++i)
        if (node->contactList->At<ContactRecord>(i)->node == other) return 1;
    return 0;
}

// Removes the first matching record only, so one call undoes one RenderNodeAddContact.
void RenderNodeRemoveContact(RenderNode* node, const RenderNode* other) {
    if (!node->contactList) return;
    for (int32_t i = 0; i < node->contactList->Count(); ++i) {
        if (node->contactList->At<ContactRecord>(i)->node == other) {
            node->contactList->Delete(i);
            return;
        }
    }
}

// The normal stored with a points from a towards b, and b gets its opposite with the same point.
// Calling this twice for a pair adds a second record to each. Without shared shapes it gathers its
// own for this call.
void RenderNodeContact(RenderNode* a, RenderNode* b, ContactShapes* shapes) {
    if (!a || !b || a == b) return;
    if (!BoxesOverlapOnSomeAxis(a, b)) return;
    Int3 ca = Centre(a), cb = Centre(b);
    int64_t dx = cb.x - ca.x, dy = cb.y - ca.y, dz = cb.z - ca.z;
    int64_t s = int64_t(a->radius) + b->radius;
    // Spheres that merely touch are no contact: radii 5 and 7 with centres 12 apart give 144 >=
    // 144.
    if (dx * dx + dy * dy + dz * dz >= s * s) return;

    int16_t normal[3] = {0, 0, 0};
    int16_t point[3] = {0, 0, 0};
    ContactShapes ownShapes;
    if (!shapes) shapes = &ownShapes;
    auto tryFace = [&](const RenderNode* owner, const RenderNode* other, bool ownerIsB) {
        if (!FindContactFace(shapes, owner, other, normal, point)) return false;
        // The face's normal points away from its owner, so one taken from b is turned round to
        // keep the direction from a to b.
        if (ownerIsB)
            for (int16_t& c : normal) c = int16_t(-c);
        return true;
    };
    // The node with the larger sphere offers its faces first, b when they are equal; the other is
    // asked only if that fails.
    bool aFirst = b->radius < a->radius;
    bool found = aFirst ? tryFace(a, b, false) : tryFace(b, a, true);
    if (!found) found = aFirst ? tryFace(b, a, true) : tryFace(a, b, false);
    if (!found) {
        // No face separates them: a point between the centres, nearer the
        // smaller sphere's, and the direction from a's centre to b's.
        int64_t ra2 = int64_t(a->radius) * a->radius, rb2 = int64_t(b->radius) * b->radius;
        const int64_t c0[3] = {ca.x, ca.y, ca.z}, c1[3] = {cb.x, cb.y, cb.z};
        // Each centre is weighted by the other's squared radius. With radii 10 and 5 and centres
        // at 0 and 12, this gives 1200 / 125 = 9, close to the smaller b.
        for (int k = 0; k < 3; ++k)
            point[k] = ra2 + rb2 > 0 ? int16_t((rb2 * c0[k] + ra2 * c1[k]) / (ra2 + rb2)) : int16_t(c0[k]);
        int64_t lengthSquared = dx * dx + dy * dy + dz * dz;
        int64_t length = IntSqrt64(uint64_t(lengthSquared));
        // Scales the direction to length 256: (3, 4, 0) has length 5 and gives (153, 204, 0).
        // Coinciding centres leave the normal at zero.
        if (length > 0) {
            normal[0] = int16_t(dx * 256 / length);
            normal[1] = int16_t(dy * 256 / length);
            normal[2] = int16_t(dz * 256 / length);
        }
    }
    int16_t back[3] = {int16_t(-normal[0]), int16_t(-normal[1]), int16_t(-normal[2])};
    RenderNodeAddContact(a, b, point, normal);
    RenderNodeAddContact(b, a, point, back);
}

// Takes this node out of its neighbours' lists before emptying its own, which therefore stays
// unchanged during the loop. The array is kept for later contacts.
void RenderNodeClearContacts(RenderNode* node) {
    if (!node->contactList) return;
    for (int32_t i = 0; i < node->contactList->Count(); ++i) {
        RenderNode* other = node->contactList->At<ContactRecord>(i)->node;
        if (other) RenderNodeRemoveContact(other, node);
    }
    node->contactList->SetCount(0);
}

// Gives the node's slot or the empty one where it belongs. The table must be a power of two long,
// for the mask, and have an empty slot, or the probing would not end; Of sees to both by growing
// first.
ContactShapes::Slot* ContactShapes::Find(const RenderNode* node) {
    size_t mask = slots.size() - 1;
    size_t i = size_t((uint64_t(reinterpret_cast<uintptr_t>(node)) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    while (slots[i].node && slots[i].node != node) i = (i + 1) & mask;
    return &slots[i];
}

void ContactShapes::Grow() {
    std::vector<Slot> old(std::max<size_t>(64, slots.size() * 2), Slot{nullptr, Shape{}});
    // After the swap, old holds the former entries and slots the larger empty table. Entries are
    // placed anew because their position depends on the mask.
    old.swap(slots);
    for (const Slot& slot : old)
        if (slot.node) *Find(slot.node) = slot;
}

void ContactShapes::Clear() {
    if (used == 0) return;
    // The table keeps its length and the lists their capacity, so the next pass can reuse the
    // memory.
    std::fill(slots.begin(), slots.end(), Slot{nullptr, Shape{}});
    used = 0;
    planes.clear();
    corners.clear();
}

ContactShapes::Shape ContactShapes::Of(const RenderNode* node) {
    // Must come before Find, since growing moves the slots. With 64 slots the 33rd node triggers
    // it: 66 > 64.
    if (2 * (used + 1) > slots.size()) Grow();
    Slot* slot = Find(node);
    if (slot->node) return slot->shape;
    slot->node = node;
    ++used;
    Shape& shape = slot->shape;
    // Kept as indices, not pointers, because the lists move as they grow.
    shape.firstPlane = uint32_t(planes.size());
    shape.firstCorner = uint32_t(corners.size());
    for (int32_t i = 0; i < FaceCount(node); ++i) {
        const O_Face* face = FaceAt(node, i);
        int32_t count = CornerCount(face);
        if (count == 0) continue;
        const Vec3* first = WorldVertex(node, CornerIndex(face, 0));
        // A face whose first corner has no world vertex gets no plane, yet its remaining corners
        // still count as the node's.
        if (first) {
            Int3 p = Rounded(*first);
            planes.push_back(Plane{*first, {p.x, p.y, p.z}, {face->worldNormal[0], face->worldNormal[1], face->worldNormal[2]}});
        }
        for (int32_t k = 0; k < count; ++k)
            if (const Vec3* v = WorldVertex(node, CornerIndex(face, k))) corners.push_back(*v);
    }
    shape.planeCount = uint32_t(planes.size()) - shape.firstPlane;
    shape.cornerCount = uint32_t(corners.size()) - shape.firstCorner;
    return shape;
}
