// The local geometry of objects: prism vertices for the five shapes, their
// faces in surface order, mesh faces, the surface counts and indices, the
// surface normals and the validity test.
#include <cmath>
#include <initializer_list>

#include "core/array.h"
#include "core/fixed.h"
#include "core/predicates.h"
#include "world/render_node.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/surface.h"

namespace {

bool HasTwoApexes(uint8_t shape) {
    return shape == SHAPE_DOUBLE_POINTED || shape == SHAPE_DOUBLE_ROUNDED;
}

Fixed HalfOf(Fixed v) { return FixedDiv(v, 2 * FIXED_ONE); }

// The local box from a node's faces, starting from the empty box.
void SetLocalBoxFrom(RenderNode* node, int16_t box[6]) {
    // The node's own bounds are computed first, because the union below gathers them into min and
    // max. The box keeps the three minima in 0 to 2 and the three maxima in 3 to 5.
    RenderNodeComputeBounds(node, BOUNDS_LOCAL);
    int16_t min[3] = {BOX_EMPTY_MIN, BOX_EMPTY_MIN, BOX_EMPTY_MIN};
    int16_t max[3] = {BOX_EMPTY_MAX, BOX_EMPTY_MAX, BOX_EMPTY_MAX};
    RenderNodeUnionBounds(node, min, max, BOUNDS_LOCAL);
    for (int k = 0; k < 3; ++k) {
        box[k] = min[k];
        box[k + 3] = max[k];
    }
}

// Null when there is no memory. The node belongs to nobody until AddRenderNode takes it.
RenderNode* NewNodeFor(O_Object3D* object) {
    RenderNode* node = RenderNodeNew();
    if (node) RenderNodeInit(node, object);
    return node;
}

}  // namespace

// ---------------------------------------------------------------- axis map and counts

Vec3 O_Object3D::AxisToWorld(Fixed u, Fixed v, Fixed d) const {
    // The axes are rotated, never mirrored, so the winding of a face is the same for every axis.
    // With (u, v, d) = (1, 2, 3), axis 1 gives (3, 1, 2), axis 2 gives (2, 3, 1) and axis 3 leaves
    // the order alone.
    switch (axis) {
        case 1: return Vec3{d, u, v};
        case 2: return Vec3{v, d, u};
        default: return Vec3{u, v, d};
    }
}

// The inverse of AxisToWorld with the depth dropped: for axis 2 the point (2, 3, 1) gives back (1,
// 2).
Vec2 O_Object3D::AxisToView(const Vec3& p) const {
    switch (axis) {
        case 1: return Vec2{p.y, p.z};
        case 2: return Vec2{p.z, p.x};
        default: return Vec2{p.x, p.y};
    }
}

int32_t O_Object3D::EffectiveLevels() const {
    // Pointed shapes have one level whatever the field says: more rings than
    // the surface slots count would give faces indices beyond the slots.
    if (shape == SHAPE_ROUNDED || shape == SHAPE_DOUBLE_ROUNDED) return levels;
    return 1;
}

int32_t O_Object3D::CapCount() const {
    if (kind != KIND_PRISM) return -1;
    switch (shape) {
        case SHAPE_SLAB: return 2;
        case SHAPE_POINTED:
        case SHAPE_ROUNDED: return 1;
        default: return 0;
    }
}

// Counts rings of side faces, not of vertices. A fan of triangles around an apex is one ring, so a
// rounded shape of 3 levels has one fan and two bands of quads. BuildPrismFaces must produce
// exactly this many.
int32_t O_Object3D::RingCount() const {
    if (kind != KIND_PRISM) return -1;
    switch (shape) {
        case SHAPE_SLAB:
        case SHAPE_POINTED: return 1;
        case SHAPE_DOUBLE_POINTED: return 2;
        case SHAPE_ROUNDED: return levels;
        default: return 2 * int32_t(levels);
    }
}

int32_t O_Object3D::SideCount() const {
    if (kind != KIND_PRISM) return -1;
    return OutlineCount() * RingCount();
}

int32_t O_Object3D::SolidSurfaceCount() const {
    switch (kind) {
        case KIND_PRISM: return CapCount() + SideCount();
        case KIND_MESH: return meshFaces ? meshFaces->Count() : 0;
        case KIND_GROUP:
        case KIND_PLACEHOLDER: return 0;
        default: return -1;
    }
}

int32_t O_Object3D::SliceCount() const {
    if (kind == KIND_BLANK) return -1;
    return slices ? slices->Count() : 0;
}

int32_t O_Object3D::SurfaceCount() const {
    if (kind == KIND_BLANK) return -1;
    return SolidSurfaceCount() + SliceCount();
}

// A positive argument asks for the cap at the greater depth, which is surface 0 if it exists; any
// other asks for the opposite cap, which comes after all sides. A shape with one cap has it at z1,
// so the order of z0 and z1 decides which of the two it is. A slab on 4 points has caps 0 and 5
// and sides 1 to 4.
int32_t O_Object3D::CapSurfaceIndex(int16_t which) const {
    if (kind != KIND_PRISM) return -1;
    int32_t caps = CapCount();
    if (which > 0) {
        if (caps == 2 || (caps == 1 && z0 <= z1)) return 0;
    } else {
        if (caps == 2 || (caps == 1 && z0 > z1)) return SolidSurfaceCount() - 1;
    }
    return -1;
}

// Sides are numbered ring by ring after the first cap, if there is one. With 4 outline points and
// a first cap, side 2 of ring 1 is 2 + 4 + 1 = 7.
int32_t O_Object3D::SideSurfaceIndex(int32_t i, int32_t k) const {
    if (kind != KIND_PRISM) return -1;
    return i + k * OutlineCount() + (CapSurfaceIndex(1) == 0 ? 1 : 0);
}

// Slices follow the solid surfaces, so their indices shift whenever the number of caps, sides or
// mesh faces changes.
int32_t O_Object3D::SliceSurfaceIndex(int32_t j) const {
    if (kind >= KIND_NO_GEOMETRY) return -1;
    return SolidSurfaceCount() + j;
}

// ---------------------------------------------------------------- render nodes

int32_t O_Object3D::RenderNodeCount() const {
    // Nodes are held either in the single pointer or in the list. The list is asked first, here
    // and in RenderNodeAt.
    if (renderNodes) return renderNodes->Count();
    return renderNode ? 1 : 0;
}

RenderNode* O_Object3D::RenderNodeAt(int32_t i) const {
    if (renderNodes) {
        RenderNode** slot = renderNodes->At<RenderNode*>(i);
        return slot ? *slot : nullptr;
    }
    return i == 0 ? renderNode : nullptr;
}

// Takes over the node, and frees it if the list cannot be made. The first node sits in the plain
// pointer; the second one moves both into a list, and later ones are appended there.
void O_Object3D::AddRenderNode(RenderNode* node) {
    if (!node) return;
    if (renderNode) {
        renderNodes = new O_Array;
        if (!renderNodes || renderNodes->Init(0, sizeof(RenderNode*), 4) != 0) {
            if (renderNodes) renderNodes->Destroy();
            renderNodes = nullptr;
            RenderNodeFree(node);
            return;
        }
        renderNodes->Append(&renderNode);
        renderNode = nullptr;
    }
    if (renderNodes)
        renderNodes->Append(&node);
    else
        renderNode = node;
}

// The nodes are freed while the list still exists, since RenderNodeAt reads them from it. Both
// holders end up null, so AddRenderNode starts again with the single pointer.
void O_Object3D::FreeRenderNodes() {
    for (int32_t i = 0; i < RenderNodeCount(); ++i) RenderNodeFree(RenderNodeAt(i));
    if (renderNodes) renderNodes->Destroy();
    renderNodes = nullptr;
    renderNode = nullptr;
}

void O_Object3D::DropSurfaceFaces() {
    for (int32_t i = 0; surfaces && i < surfaces->Count(); ++i) {
        O_Surface* s = *surfaces->At<O_Surface*>(i);
        if (s) s->DropFaceRecords();
    }
}

// ---------------------------------------------------------------- builders

void O_Object3D::BuildGeometry() {
    // The old nodes and the surfaces' face records go before any test, so a build that stops early
    // leaves no faces of the previous shape.
    FreeRenderNodes();
    DropSurfaceFaces();
    if (!localVertices || !outline) return;  // Init ran out of memory
    if (kind == KIND_PLACEHOLDER) {
        AddRenderNode(NewNodeFor(this));
        return;
    }
    if (kind == KIND_PRISM) {
        if (!IsValid()) {
            localVertices->SetCount(0);
            return;
        }
        // The builders and SurfaceNormal take the winding from the outline's direction, so it must
        // be the same for every prism. The surface slots have to turn together with the points.
        if (PolygonOrientation(outline) == 0) {
            outline->Reverse();
            ReverseOutlineSlots();
        }
        PrismBuild build{};
        if (shape == SHAPE_SLAB)
            BuildSlabVertices(&build);
        else
            BuildRoundedVertices(&build);
        BuildPrismFaces(build);
        return;
    }
    if (kind == KIND_MESH) {
        if (!IsValid()) {
            localVertices->SetCount(0);
            return;
        }
        meshVertices->CopyTo(localVertices);
        RenderNode* node = NewNodeFor(this);
        if (!node) return;
        AddRenderNode(node);
        for (int32_t i = 0; i < meshFaces->Count(); ++i) {
            const O_Array* face = *meshFaces->At<O_Array*>(i);
            // The position in the face list is also the surface index, which is why mesh faces and
            // surface slots must stay in step.
            RenderNodeAddFace(node, face, int16_t(i), SurfaceAt(i));
        }
        SetLocalBoxFrom(node, localBox);
    }
}

// Reversing the outline mirrors the order of the sides: side j between points
// j - 1 and j becomes side (N - j) mod N. Move the side slots with it, so
// colours, features and connections stay on their side. Caps and slices stay.
void O_Object3D::ReverseOutlineSlots() {
    if (!surfaces) return;
    // A short array (read from a file) has empty slots past its end; a
    // surface may have to move into one of them.
    ResizeSurfaces(SurfaceCount());
    int32_t n = OutlineCount();
    int32_t rings = RingCount();
    for (int32_t k = 0; k < rings; ++k) {
        // Each pair is swapped once. With 5 points sides 1 and 4 and sides 2 and 3 change places;
        // with 4 points only 1 and 3 do, and side 2 stays. Side 0 always keeps its place.
        for (int32_t j = 1; j < n - j; ++j) {
            int32_t a = SideSurfaceIndex(j, k);
            int32_t b = SideSurfaceIndex(n - j, k);
            if (a < surfaces->Count() && b < surfaces->Count()) surfaces->Swap(a, b);
        }
    }
}

// Writes one vertex per outline point into slots that must already exist, so the callers set the
// count first. The outline is scaled about its own origin and then moved by the offset.
void O_Object3D::AddRing(int32_t first, Fixed ox, Fixed oy, Fixed depth, Fixed s) {
    for (int32_t i = 0; i < OutlineCount(); ++i) {
        const Vec2* p = outline->At<Vec2>(i);
        Vec3 v = AxisToWorld(FixedAdd(FixedMul(p->x, s), ox), FixedAdd(FixedMul(p->y, s), oy), depth);
        localVertices->Set(first + i, &v);
    }
}

void O_Object3D::BuildSlabVertices(PrismBuild* build) {
    int32_t n = OutlineCount();
    *build = PrismBuild{n, 1, true, true};
    // An empty vertex list is the sign of failure that BuildPrismFaces checks before it makes any
    // face.
    if (localVertices->SetCount(2 * n) != 0) {
        localVertices->SetCount(0);
        return;
    }
    // The ring at the greater depth comes first; z0 = z1 counts z1 as greater.
    int32_t first0 = z0 > z1 ? 0 : n;
    // With 4 points, z0 = 10 and z1 = 2, the z0 ring takes vertices 0 to 3 and the z1 ring 4 to 7.
    int32_t first1 = z0 > z1 ? n : 0;
    AddRing(first0, dx0, dy0, z0, FIXED_ONE);
    AddRing(first1, dx1, dy1, z1, FIXED_ONE);
}

// Lays the vertices out from the greater depth to the smaller: far apex, far rings, base ring,
// near rings, near apex, leaving out the end that has no apex. Pointed shapes come here too, with
// one level and therefore no rings besides the base.
void O_Object3D::BuildRoundedVertices(PrismBuild* build) {
    int32_t n = OutlineCount();
    int32_t L = EffectiveLevels();
    bool zeroFar = z0 > z1;  // z0 = z1 counts z1 as the greater
    Fixed farDepth = zeroFar ? z0 : z1;
    Fixed nearDepth = zeroFar ? z1 : z0;
    Vec2 farOffset = zeroFar ? Vec2{dx0, dy0} : Vec2{dx1, dy1};
    Vec2 nearOffset = zeroFar ? Vec2{dx1, dy1} : Vec2{dx0, dy0};
    bool two = HasTwoApexes(shape);
    // A single apex is at z0 and the base at z1, so the apex is far exactly when z0 is the
    // greater.
    bool apexFar = zeroFar || two;
    bool apexNear = !zeroFar || two;

    *build = PrismBuild{n, two ? 2 * L - 2 : L - 1, !apexFar, !apexNear};

    Fixed baseDepth = z1;
    Vec2 baseOffset{dx1, dy1};
    // With two apexes the base ring lies halfway between the ends, in depth and in both offsets.
    if (two) {
        baseDepth = HalfOf(FixedAdd(z0, z1));
        baseOffset = Vec2{HalfOf(FixedAdd(dx0, dx1)), HalfOf(FixedAdd(dy0, dy1))};
    }
    // With one apex the steps run from the near end to the far one; with two
    // they run from the base ring to either end.
    Fixed span = FixedSub(farDepth, two ? baseDepth : nearDepth);
    Vec2 stepFrom = two ? baseOffset : nearOffset;
    Fixed levelsFixed = Fixed(L) << 16;
    // For two apexes at depths 0 and 8 with 2 levels, the base is at 4, the span is 4 and each
    // step is 2.
    Fixed step = FixedDiv(span, levelsFixed);
    Vec2 offsetStep{FixedDiv(FixedSub(farOffset.x, stepFrom.x), levelsFixed),
                    FixedDiv(FixedSub(farOffset.y, stepFrom.y), levelsFixed)};

    int32_t total = two ? (2 * L - 1) * n + 2 : L * n + 1;
    if (localVertices->SetCount(total) != 0) {
        localVertices->SetCount(0);
        return;
    }
    // The base ring comes after the far apex and the L - 1 far rings. With two apexes, 4 points
    // and 2 levels there are 14 vertices: apex 0, ring 1 to 4, base 5 to 8, ring 9 to 12, apex 13.
    int32_t base = apexFar ? (L - 1) * n + 1 : 0;
    AddRing(base, baseOffset.x, baseOffset.y, baseDepth, FIXED_ONE);

    // A ring at the fraction f of the span is scaled by sqrt(1 - f^2), so the
    // rings and the apex lie on a circle profile.
    auto ringScale = [&](Fixed depth) {
        // Below the base the fraction can be negative, but squaring removes the sign, so both
        // directions share this scale. Halfway along, it is the root of 0.75, about 0.866.
        double f = FixedToDouble(FixedDiv(FixedSub(depth, baseDepth), span));
        return DoubleToFixed(std::sqrt(1.0 - f * f));
    };
    if (apexFar) {
        Fixed depth = FixedAdd(baseDepth, step);
        Fixed ox = FixedAdd(baseOffset.x, offsetStep.x);
        Fixed oy = FixedAdd(baseOffset.y, offsetStep.y);
        // The walk goes outward from the base, so each further ring is stored n places earlier.
        for (int32_t k = 1; k <= L - 1; ++k) {
            AddRing(base - k * n, ox, oy, depth, ringScale(depth));
            depth = FixedAdd(depth, step);
            ox = FixedAdd(ox, offsetStep.x);
            oy = FixedAdd(oy, offsetStep.y);
        }
        Vec3 apex = AxisToWorld(farOffset.x, farOffset.y, farDepth);
        // This works out to vertex 0, where the first fan of BuildPrismFaces expects its apex.
        localVertices->Set(base - (L - 1) * n - 1, &apex);
    }
    if (apexNear) {
        Fixed depth = FixedSub(baseDepth, step);
        Fixed ox = FixedSub(baseOffset.x, offsetStep.x);
        Fixed oy = FixedSub(baseOffset.y, offsetStep.y);
        for (int32_t k = 1; k <= L - 1; ++k) {
            AddRing(base + k * n, ox, oy, depth, ringScale(depth));
            depth = FixedSub(depth, step);
            ox = FixedSub(ox, offsetStep.x);
            oy = FixedSub(oy, offsetStep.y);
        }
        Vec3 apex = AxisToWorld(nearOffset.x, nearOffset.y, nearDepth);
        localVertices->Set(base + L * n, &apex);
    }
}

// Emits the faces in the order of the surface numbering, with s counting them. A change of order
// here has to be matched in CapSurfaceIndex and SideSurfaceIndex, or faces would be tied to the
// wrong surfaces.
void O_Object3D::BuildPrismFaces(const PrismBuild& build) {
    RenderNode* node = NewNodeFor(this);
    if (!node) return;
    AddRenderNode(node);
    // The node is already attached at this point, so a failed build keeps an empty node.
    if (localVertices->Count() == 0) return;
    O_Array* indices = new O_Array;
    if (!indices) return;
    if (indices->Init(0, sizeof(uint16_t), 4) != 0) {
        indices->Destroy();
        return;
    }
    const int32_t n = build.ringSize;
    int32_t s = 0;
    auto add = [&](int32_t v) {
        uint16_t index = uint16_t(v);
        indices->Append(&index);
    };
    // One index list serves all faces. It is emptied after each, so RenderNodeAddFace must be done
    // with it when it returns.
    auto hand = [&]() {
        RenderNodeAddFace(node, indices, int16_t(s), SurfaceAt(s));
        indices->SetCount(0);
        ++s;
    };
    auto face = [&](std::initializer_list<int32_t> list) {
        for (int32_t v : list) add(v);
        hand();
    };
    // The point before the first is the last of the same ring: with n = 4 and a ring starting at
    // 4, point 0 is preceded by 7.
    auto previous = [&](int32_t v, int32_t i) { return i == 0 ? v + n - 1 : v + i - 1; };

    int32_t v = 0;
    if (build.capFirst) {
        for (int32_t i = 0; i < n; ++i) add(v + i);
        hand();
    } else {
        int32_t apex = v;
        v += 1;
        for (int32_t i = 0; i < n; ++i) face({apex, previous(v, i), v + i});
    }
    // Each quad joins a ring to the next one, n vertices further on. On a 4-point slab the first
    // is 0, 3, 7, 4.
    for (int32_t band = 0; band < build.bands; ++band) {
        for (int32_t i = 0; i < n; ++i) {
            int32_t p = previous(v, i);
            face({v + i, p, p + n, v + i + n});
        }
        v += n;
    }
    if (build.capLast) {
        // The last cap runs backwards through its ring, because it faces the opposite way from the
        // first.
        for (int32_t i = n - 1; i >= 0; --i) add(v + i);
        hand();
    } else {
        // After the bands v is the start of the last ring, so v + n is the near apex.
        for (int32_t i = 0; i < n; ++i) face({v + i, previous(v, i), v + n});
    }
    // The box is taken from the node's faces, so it has to wait until all of them are added.
    SetLocalBoxFrom(node, localBox);
    indices->Destroy();
}

// ---------------------------------------------------------------- normals and validity

Vec3 O_Object3D::SurfaceNormal(int32_t s) const {
    // The zero vector means that no normal is given, as for the plain faces of a mesh or the sides
    // of pointed and rounded shapes.
    const Vec3 none{0, 0, 0};
    if (kind >= KIND_NO_GEOMETRY || s < 0) return none;
    if (kind == KIND_PRISM) {
        if (s == CapSurfaceIndex(1)) return AxisToWorld(0, 0, FIXED_ONE);
        if (s == CapSurfaceIndex(-1)) return AxisToWorld(0, 0, -FIXED_ONE);
    }
    int32_t solid = SolidSurfaceCount();
    if (s >= solid && s < SurfaceCount()) return (*slices->At<O_Plane*>(s - solid))->Opposite();
    // Only a slab without an offset between its ends has sides parallel to the axis, and depths
    // that round to the same value give no side normal.
    if (kind == KIND_PRISM && shape == SHAPE_SLAB && !HasApexOffset() && RoundFixed(z0) != RoundFixed(z1)) {
        int32_t n = OutlineCount();
        int32_t i = s - (CapSurfaceIndex(1) == 0 ? 1 : 0);
        if (i < 0 || i >= n) return none;
        const Vec2* a = outline->At<Vec2>(i);
        const Vec2* b = outline->At<Vec2>(i == 0 ? n - 1 : i - 1);
        // The edge from b to a turned by a right angle. It is not a unit vector: its length is
        // that of the edge, so an edge of (0, 2) gives (-2, 0).
        return AxisToWorld(FixedSub(b->y, a->y), FixedSub(a->x, b->x), 0);
    }
    return none;
}

int16_t O_Object3D::IsValid() const {
    switch (kind) {
        case KIND_PLACEHOLDER:
        case KIND_GROUP: return 1;
        case KIND_MESH: return MeshIsValid() && SurfaceCount() <= INT16_MAX ? 1 : 0;
        case KIND_PRISM: {
            if (axis < 1 || axis > 3 || shape < SHAPE_SLAB || shape > SHAPE_DOUBLE_ROUNDED) return 0;
            // Counting in 64 bits keeps the products below from overflowing before they are
            // compared with the limit.
            int64_t n = OutlineCount();
            if (n <= 2) return 0;
            // The rings must be addressable by 16-bit indices, and a rounded
            // shape's level count is divided by and taken as a Fixed.
            int64_t L = EffectiveLevels();
            if (L < 1) return 0;
            // These totals must agree with the counts the builders set. With 4 points and 3 levels
            // a rounded shape needs 13 vertices and a double rounded one 22.
            int64_t total = shape == SHAPE_SLAB     ? 2 * n
                            : HasTwoApexes(shape)   ? (2 * L - 1) * n + 2
                                                    : L * n + 1;
            if (total > MAX_VERTEX_COUNT) return 0;
            // Faces, "SURF" and "CONN" name surfaces, slices included, by
            // signed 16-bit indices.
            return SurfaceCount() <= INT16_MAX ? 1 : 0;
        }
        default: return 0;
    }
}

// Both lists must exist, though they may be empty. Every face must be present and each index must
// be below the vertex count, so that BuildGeometry can hand the faces on without checking them
// again.
bool O_Object3D::MeshIsValid() const {
    if (!meshVertices || !meshFaces) return false;
    int32_t vertices = meshVertices->Count();
    if (vertices > MAX_VERTEX_COUNT || meshFaces->Count() > INT16_MAX) return false;
    for (int32_t i = 0; i < meshFaces->Count(); ++i) {
        const O_Array* face = *meshFaces->At<O_Array*>(i);
        if (!face) return false;
        for (int32_t j = 0; j < face->Count(); ++j)
            if (*face->At<uint16_t>(j) >= vertices) return false;
    }
    return true;
}
