// Writing and reading the object tree as nested chunks. One operation per
// object kind serves both directions; each object's read keeps a seen mask
// (the order check) and a list of the children it dropped, so that the
// connections of its "CONN" chunk can be renumbered.
#include "world/object_tree_chunks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/fields.h"
#include "core/placement.h"
#include "core/services.h"
#include "core/stream.h"
#include "world/contact_shapes.h"
#include "world/light.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/render_node.h"
#include "world/surface.h"
#include "world/texture_refs.h"
#include "world/world.h"

int16_t IconBuildingFlag = 0;

// The solid object whose run of children is being read: AttachOne leaves
// their contacts to LinkDeferredContacts (world/object3d.cpp).
extern O_Object3D* ContactsDeferredParent;
extern ContactShapes* ContactsDeferredShapes;

namespace {

// Children being read at the moment, outermost first; every read of a tree
// (document, clipboard, gallery) goes through ReadChild, so one count bounds
// the recursion of all of them.
int32_t childDepth = 0;

enum class Reader { ROOT, GROUP, SOLID };

// One leaf object of a container (groups looked through) and, when it has a
// single render node, that node's sphere: two single-node leaves whose spheres
// do not meet can have no contact, so their pair is passed over.
struct ContactLeaf {
    O_Object3D* object;
    int32_t x, y, z, radius;
    bool single;
};

void CollectLeaves(O_Object3D* object, std::vector<ContactLeaf>* leaves) {
    if (object->kind == KIND_GROUP) {
        for (int32_t i = 0; i < object->ChildCount(); ++i) CollectLeaves(object->Child(i), leaves);
        return;
    }
    ContactLeaf leaf{object, 0, 0, 0, 0, false};
    RenderNode* node = object->RenderNodeCount() == 1 ? object->RenderNodeAt(0) : nullptr;
    if (node) leaf = ContactLeaf{object, node->worldCentre[0], node->worldCentre[1], node->worldCentre[2], node->radius, true};
    leaves->push_back(leaf);
}

bool SpheresApart(const ContactLeaf& a, const ContactLeaf& b) {
    if (!a.single || !b.single) return false;
    int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y, dz = int64_t(b.z) - a.z;
    int64_t s = int64_t(a.radius) + b.radius;
    return dx * dx + dy * dy + dz * dz >= s * s;
}

// The leaves of a container with the single-node ones in columns of x as
// wide as the largest sphere and by the y of their centres within a column,
// so that the leaves whose spheres can reach a given sphere are found in a
// few runs instead of a walk of them all.
struct LeafIndex {
    struct Placed {
        int64_t column;
        int32_t y;
        size_t leaf;
    };
    std::vector<ContactLeaf> leaves;  // in the order of the tree
    std::vector<size_t> leavesUpTo;   // leaves of the children up to and including each
    std::vector<Placed> placed;       // single-node leaves by column, then centre y
    std::vector<size_t> unsorted;     // the other leaves, in the order of the tree
    int64_t largestRadius = 0;
    int64_t width = 1;

    int64_t ColumnOf(int64_t x) const { return x >= 0 ? x / width : -((width - 1 - x) / width); }

    explicit LeafIndex(O_Object3D* container) {
        for (int32_t i = 0; i < container->ChildCount(); ++i) {
            CollectLeaves(container->Child(i), &leaves);
            leavesUpTo.push_back(leaves.size());
        }
        for (const ContactLeaf& leaf : leaves)
            if (leaf.single && leaf.radius > largestRadius) largestRadius = leaf.radius;
        width = std::max<int64_t>(1, 2 * largestRadius);
        for (size_t j = 0; j < leaves.size(); ++j) {
            if (leaves[j].single)
                placed.push_back(Placed{ColumnOf(leaves[j].x), leaves[j].y, j});
            else
                unsorted.push_back(j);
        }
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.column != b.column ? a.column < b.column : a.y < b.y;
        });
    }

    // Every other leaf before `limit` that might touch the given one, in the
    // order of the tree: a sphere that meets it has its centre nearer than
    // the two radii in x and in y. The pairs whose spheres are apart are left
    // out before the order is restored, so that only the near ones are sorted.
    void Candidates(const ContactLeaf& leaf, size_t limit, std::vector<size_t>* out) const {
        out->clear();
        auto take = [&](size_t j) {
            const ContactLeaf& m = leaves[j];
            if (j < limit && m.object != leaf.object && !SpheresApart(leaf, m)) out->push_back(j);
        };
        if (!leaf.single) {
            for (size_t j = 0; j < limit; ++j) take(j);
            return;
        }
        int64_t reach = int64_t(leaf.radius) + largestRadius;
        int64_t below = int64_t(leaf.y) - reach, above = int64_t(leaf.y) + reach;
        for (int64_t c = ColumnOf(leaf.x - reach), last = ColumnOf(leaf.x + reach); c <= last; ++c) {
            auto it = std::lower_bound(placed.begin(), placed.end(), c, [below](const Placed& p, int64_t column) {
                return p.column < column || (p.column == column && p.y <= below);
            });
            for (; it != placed.end() && it->column == c && it->y < above; ++it) take(it->leaf);
        }
        for (size_t j : unsorted) take(j);
        std::sort(out->begin(), out->end());
    }
};

// Links the contacts of the children at the given positions as attaching them
// one by one would have: each leaf of each, in turn, with every leaf of the
// children up to and including its own, in the order of the tree. Pairs that
// cannot touch are passed over, so reading a run of children costs about the
// pairs of neighbours instead of a walk of the whole container per child.
// The shapes hold the faces of the run's children, copied as each was
// attached; they are dropped with the run, since the chunk that ends it may
// change faces.
void LinkDeferredContacts(O_Object3D* container, std::vector<int32_t>* positions, ContactShapes* shapes) {
    if (positions->empty()) {
        shapes->Clear();
        return;
    }
    LeafIndex index(container);
    std::vector<ContactLeaf> own;
    std::vector<size_t> near;
    for (int32_t position : *positions) {
        own.clear();
        CollectLeaves(container->Child(position), &own);
        for (const ContactLeaf& leaf : own) {
            index.Candidates(leaf, index.leavesUpTo[size_t(position)], &near);
            for (size_t j : near) O_Object3D::LinkContacts(leaf.object, index.leaves[j].object, shapes);
        }
    }
    positions->clear();
    shapes->Clear();
}

bool Writing(const O_Stream* stream) { return stream->GetMode() != STREAM_READ; }

// Writes one chunk around a body; the first non-zero result.
template <class Body>
int16_t WriteChunk(O_Stream* stream, uint32_t tag, Body body) {
    int16_t result = stream->BeginChunk(tag);
    if (result == 0) result = body();
    if (result == 0) result = stream->EndChunk();
    return result;
}

// Keeps the first failure of a sequence of writes.
struct FirstResult {
    int16_t value = 0;
    void Add(int16_t r) {
        if (value == 0) value = r;
    }
};

bool InTable(Reader reader, uint32_t tag) {
    switch (reader) {
        case Reader::ROOT:
            return tag == TAG_COLR || tag == TAG_CONN || tag == TAG_DATA || tag == TAG_LGHT || tag == TAG_NAME ||
                   tag == TAG_PGRP || tag == TAG_PLTX || tag == TAG_PRSM || tag == TAG_UNIT;
        case Reader::GROUP:
            return tag == TAG_CONN || tag == TAG_DATA || tag == TAG_NAME || tag == TAG_PGRP || tag == TAG_POSN ||
                   tag == TAG_PRSM || tag == TAG_UNIT;
        case Reader::SOLID:
            return tag == TAG_COLR || tag == TAG_CONN || tag == TAG_DATA || tag == TAG_LGHT || tag == TAG_MESH ||
                   tag == TAG_NAME || tag == TAG_PGRP || tag == TAG_PLTX || tag == TAG_POLY || tag == TAG_POSN ||
                   tag == TAG_PRSM || tag == TAG_SLIC || tag == TAG_SURF || tag == TAG_UNIT;
    }
    return false;
}

// Progress before and after each object's read: -2 cancelled, -3 shortage.
int16_t ReadProgress(O_Stream* stream, int16_t result) {
    if (!IconBuildingFlag) {
        ProgressSetCurrent(stream->GetPosition());
        if (ProgressAdvance(0)) result = TREE_CANCELLED;
    }
    if (MemoryState) result = TREE_MEMORY_SHORTAGE;
    return result;
}

// A list of n bytes read from the rest of the chunk, or null.
O_Array* ReadBytes(O_Stream* stream) {
    O_Array* list = NewArray(0, 1, 16);
    if (!list) return nullptr;
    int32_t n = stream->ChunkBytesLeft();
    if (list->SetCount(n) != 0) {
        list->Destroy();
        return nullptr;
    }
    if (n > 0 && stream->Transfer(list->Data(), n) != 0) list->SetCount(0);
    return list;
}

// The rest of the chunk becomes the text, freeing the one it replaces.
int16_t ReadText(O_Stream* stream, O_Array** text) {
    O_Array* bytes = ReadBytes(stream);
    if (bytes) {
        DestroyArray(*text);
        *text = bytes;
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- the three object bodies

// The writer shared by the three kinds; `kind` says which chunks belong.
static int16_t WriteObject(O_Object3D* object, O_Stream* stream, Reader kind) {
    object->WriteExtraHead(stream);
    FirstResult own;
    if (object->name)
        own.Add(WriteChunk(stream, TAG_NAME, [&] {
            int32_t n = object->name->Count();
            return n > 0 ? stream->Transfer(object->name->Data(), n) : int16_t(0);
        }));
    if (object->data)
        own.Add(WriteChunk(stream, TAG_DATA, [&] {
            int32_t n = object->data->Count();
            return n > 0 ? stream->Transfer(object->data->Data(), n) : int16_t(0);
        }));
    if (object->unit) own.Add(WriteChunk(stream, TAG_UNIT, [&] { return object->unit->Serialize(stream); }));
    if (kind != Reader::GROUP && object->lights)
        own.Add(WriteChunk(stream, TAG_LGHT, [&] { return object->lights->Serialize(stream); }));
    if (kind != Reader::GROUP) own.Add(WriteChunk(stream, TAG_COLR, [&] { return object->SerializeColors(stream); }));
    if (kind == Reader::SOLID) {
        if (object->kind == KIND_PRISM)
            own.Add(WriteChunk(stream, TAG_POLY, [&] { return object->SerializeOutline(stream); }));
        if (object->kind == KIND_MESH)
            own.Add(WriteChunk(stream, TAG_MESH, [&] { return object->SerializeMesh(stream); }));
        if (object->slices)
            own.Add(WriteChunk(stream, TAG_SLIC, [&] { return object->SerializeSlices(stream); }));
        if (object->texture0 || object->texture2)
            own.Add(WriteChunk(stream, TAG_PLTX, [&] { return object->SerializeTextures(stream); }));
        own.Add(object->WriteSurfaces(stream));
    }
    if (kind != Reader::ROOT)
        own.Add(WriteChunk(stream, TAG_POSN, [&] { return object->SerializePlacement(stream); }));
    object->WriteExtraTail(stream);

    ProgressSetCurrent(ProgressCurrent() + 1);
    if (ProgressAdvance(0)) return TREE_CANCELLED;
    // A failed own chunk (a full disk) is the result, never a success.
    if (own.value != 0) return own.value;
    return object->children ? object->WriteChildren(stream) : int16_t(0);
}

// The reader shared by the three kinds.
static int16_t ReadObject(O_Object3D* object, O_Stream* stream, Reader kind) {
    int16_t result = ReadProgress(stream, 0);
    uint16_t seen = 0;
    object->CheckChunkOrder(ORDER_START, &seen);
    if (kind == Reader::GROUP) object->kind = KIND_GROUP;
    O_Array* dropped = nullptr;
    // Positions of the children attached in the current run, whose contacts
    // wait for the run's end (or for any other chunk, which might look at them).
    std::vector<int32_t> deferred;
    ContactShapes shapes;
    while (result == 0) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        bool child = tag == TAG_PGRP || tag == TAG_PRSM;
        if (!child) LinkDeferredContacts(object, &deferred, &shapes);
        // Tags 0 and 1 start and end a read: from a file they are unknown.
        if (tag <= ORDER_END || !object->CheckChunkOrder(tag, &seen)) {
            result = object->ReadExtraChunk(stream, tag);
        } else if (InTable(kind, tag)) {
            switch (tag) {
                case TAG_NAME: result = object->ReadName(stream); break;
                case TAG_DATA: result = object->ReadData(stream); break;
                case TAG_UNIT: result = object->ReadUnit(stream); break;
                case TAG_LGHT: result = object->ReadLights(stream); break;
                case TAG_COLR: result = object->SerializeColors(stream); break;
                case TAG_POLY: result = object->SerializeOutline(stream); break;
                case TAG_MESH: result = object->SerializeMesh(stream); break;
                case TAG_SLIC: result = object->SerializeSlices(stream); break;
                case TAG_PLTX: result = object->SerializeTextures(stream); break;
                case TAG_SURF: result = object->ReadSurface(stream); break;
                case TAG_POSN: result = object->SerializePlacement(stream); break;
                case TAG_PGRP:
                case TAG_PRSM: {
                    // Only a solid object is its children's container; its
                    // kind cannot change within a run of children.
                    bool defer = object->kind != KIND_GROUP;
                    int32_t before = object->ChildCount();
                    O_Object3D* saved = ContactsDeferredParent;
                    ContactShapes* savedShapes = ContactsDeferredShapes;
                    ContactsDeferredParent = defer ? object : nullptr;
                    ContactsDeferredShapes = defer ? &shapes : nullptr;
                    result = object->ReadChild(stream, &dropped, tag == TAG_PGRP);
                    ContactsDeferredParent = saved;
                    ContactsDeferredShapes = savedShapes;
                    if (defer && object->ChildCount() > before) deferred.push_back(object->ChildCount() - 1);
                    break;
                }
                case TAG_CONN: result = object->SerializeConnections(stream, dropped); break;
                default: break;
            }
        }
        stream->EndChunk();
    }
    LinkDeferredContacts(object, &deferred, &shapes);
    object->CheckChunkOrder(ORDER_END, &seen);
    DestroyArray(dropped);
    return ReadProgress(stream, result);
}

int16_t O_Object3D::SerializeRoot(O_Stream* stream) {
    return Writing(stream) ? WriteObject(this, stream, Reader::ROOT) : ReadObject(this, stream, Reader::ROOT);
}

int16_t O_Object3D::SerializeGroup(O_Stream* stream) {
    return Writing(stream) ? WriteObject(this, stream, Reader::GROUP) : ReadObject(this, stream, Reader::GROUP);
}

int16_t O_Object3D::Serialize(O_Stream* stream) {
    return Writing(stream) ? WriteObject(this, stream, Reader::SOLID) : ReadObject(this, stream, Reader::SOLID);
}

// Hooks for the design extras: the base writes and takes nothing.
int16_t O_Object3D::ReadExtraChunk(O_Stream*, uint32_t) { return 0; }

int16_t O_Object3D::WriteExtraHead(O_Stream*) { return 0; }

int16_t O_Object3D::WriteExtraTail(O_Stream*) { return 0; }

// ---------------------------------------------------------------- order check

int16_t O_Object3D::CheckChunkOrder(uint32_t tag, uint16_t* seen) {
    auto once = [seen](uint16_t bit) {
        bool refuse = (*seen & (bit | SEEN_BUILT)) != 0;
        *seen |= bit;  // set even when the chunk is refused
        return int16_t(refuse ? 0 : 1);
    };
    switch (tag) {
        case ORDER_START: *seen = 0; return 1;
        case ORDER_END:
            if (!(*seen & SEEN_BUILT)) {
                Rebuild();
                *seen |= SEEN_BUILT;
            }
            return 1;
        case TAG_NAME: return once(SEEN_NAME);
        case TAG_DATA: return once(SEEN_DATA);
        case TAG_UNIT: return once(SEEN_UNIT);
        case TAG_LGHT: return once(SEEN_LGHT);
        case TAG_COLR: return once(SEEN_COLR);
        case TAG_POLY:
        case TAG_MESH: return once(SEEN_GEOMETRY_DATA);
        case TAG_SLIC: return once(SEEN_SLIC);
        case TAG_POSN: return once(SEEN_POSN);
        case TAG_PLTX: return once(SEEN_PLTX);
        case TAG_SURF: return (*seen & SEEN_BUILT) ? 0 : 1;
        case TAG_PGRP:
        case TAG_PRSM:
        case TAG_CONN:
            if (!(*seen & SEEN_GEOMETRY_DATA) && kind != KIND_PLACEHOLDER && kind != KIND_GROUP) return 0;
            if (!(*seen & SEEN_BUILT)) {
                Rebuild();
                *seen |= SEEN_BUILT;
            }
            return 1;
        default: return 0;
    }
}

// ---------------------------------------------------------------- children and connections

int16_t O_Object3D::WriteChildren(O_Stream* stream) {
    int16_t result = 0;
    bool connected = false;
    for (int32_t i = 0; i < ChildCount() && result == 0; ++i) {
        O_Object3D* child = Child(i);
        bool group = child->kind == KIND_GROUP;
        // A chunk whose body failed is left open: the failure ends everything.
        result = stream->BeginChunk(group ? TAG_PGRP : TAG_PRSM);
        if (result == 0) result = group ? child->SerializeGroup(stream) : child->Serialize(stream);
        if (result == 0) result = stream->EndChunk();
        if (!group && (child->HasConnections(nullptr, 0) || child->HasConnections(nullptr, 1))) connected = true;
    }
    if (result == 0 && connected)
        result = WriteChunk(stream, TAG_CONN, [&] { return SerializeConnections(stream, nullptr); });
    return result;
}

int16_t O_Object3D::ReadChild(O_Stream* stream, O_Array** dropped, bool isGroup) {
    // Too deep a child ends the read as a shortage does: every enclosing loop
    // stops, what was attached before stays, and the caller sees a failure.
    if (childDepth >= TREE_NESTING_LIMIT) return TREE_TOO_DEEP;
    O_Object3D* child = world ? world->CreateObject() : new O_Object3D;
    if (!child) return STREAM_NO_MEMORY;
    child->Init(world);
    ++childDepth;
    int16_t result = isGroup ? child->SerializeGroup(stream) : child->Serialize(stream);
    --childDepth;
    if (result == 0 && child->IsValid()) {
        // The shading of a whole subtree depends on its lights up to the root:
        // refreshed once, when its outermost object is attached, instead of at
        // every level (which made deep trees cost the cube of their depth).
        AttachChild(this, child, childDepth == 0);
        if (child->parent == this) return 0;
        // Not taken (this object is blank): the child is dropped like an invalid one.
    }
    if (!*dropped) *dropped = NewArray(0, sizeof(int16_t), 4);
    if (*dropped) {
        int16_t index = int16_t((*dropped)->Count() + ChildCount());
        (*dropped)->Append(&index);
    }
    child->Destroy();
    return result;
}

int16_t O_Object3D::SerializeConnections(O_Stream* stream, const O_Array* dropped) {
    if (Writing(stream)) {
        int32_t at = stream->GetPosition();
        uint16_t total = 0;
        int16_t result = stream->TransferValue(&total, VALUE_WORD);
        for (int32_t i = 0; i < ChildCount() && result == 0; ++i) {
            O_Object3D* child = Child(i);
            for (int32_t j = 0; child->surfaces && j < child->surfaces->Count() && result == 0; ++j) {
                O_Surface* s = child->SurfaceAt(j);
                if (!s) continue;
                int16_t written = 0;
                result = s->WriteConnections(stream, int16_t(i), int16_t(j), children, &written);
                total = uint16_t(total + written);
            }
        }
        int32_t end = stream->GetPosition();
        if (result == 0) result = stream->SeekTransferValue(&total, VALUE_WORD, at);
        int16_t back = stream->SetPosition(end);
        return result != 0 ? result : back;
    }
    uint16_t count = 0;
    int16_t result = stream->TransferValue(&count, VALUE_WORD);
    if (result != 0) return result;
    int32_t n = ChildCount();
    for (uint32_t r = 0; r < count; ++r) {
        int16_t v[4];
        bool read = true;
        for (int16_t& value : v) read = read && stream->TransferValue(&value, VALUE_WORD) == 0;
        if (!read) break;  // the chunk ended early: nothing more to connect
        int32_t a = v[0], sa = v[1], b = v[2], sb = v[3];
        bool skip = false;
        int32_t belowA = 0, belowB = 0;
        for (int32_t k = 0; dropped && k < dropped->Count() && !skip; ++k) {
            int16_t d = *dropped->At<int16_t>(k);
            if (d == v[0] || d == v[2]) skip = true;
            if (d < v[0]) ++belowA;
            if (d < v[2]) ++belowB;
        }
        if (skip) continue;
        a -= belowA;
        b -= belowB;
        if (b < 0 || b >= n) continue;
        if (a == b) continue;  // a surface connected with its own object
        if (a >= 0 && a < n)
            Child(a)->ConnectSurfaces(sa, Child(b), sb);
        else if (a == -1)
            ConnectSurfaces(sa, Child(b), sb);
    }
    return 0;
}

// ---------------------------------------------------------------- bodies

int16_t O_Object3D::ReadName(O_Stream* stream) { return ReadText(stream, &name); }

int16_t O_Object3D::ReadData(O_Stream* stream) { return ReadText(stream, &data); }

int16_t O_Object3D::ReadUnit(O_Stream* stream) {
    O_Unit* u = new O_Unit;
    if (!u) return 0;
    u->Init();
    u->Serialize(stream);
    if (unit) unit->Delete();
    unit = u;
    return 0;
}

int16_t O_Object3D::ReadLights(O_Stream* stream) {
    O_LightList* list = new O_LightList;
    if (!list) return 0;
    if (list->Init() != 0) {
        list->Destroy();
        return 0;
    }
    list->Serialize(stream);
    SetLights(list);
    RefreshShading();
    return 0;
}

int16_t O_Object3D::SerializeColors(O_Stream* stream) {
    uint16_t side0[4] = {colour0.red, colour0.green, colour0.blue, 0};
    uint16_t side2[4] = {colour2.red, colour2.green, colour2.blue, material};
    if (Writing(stream)) {
        int16_t result = TransferField(stream, side0, FIELD_COLOR4);
        if (result == 0) result = TransferField(stream, side2, FIELD_COLOR4);
        return result;
    }
    // Field errors are not reported; the fourth word of the first field is ignored.
    if (TransferField(stream, side0, FIELD_COLOR4) == 0) colour0 = Colour{side0[0], side0[1], side0[2]};
    if (TransferField(stream, side2, FIELD_COLOR4) == 0) {
        colour2 = Colour{side2[0], side2[1], side2[2]};
        material = side2[3];
    }
    return 0;
}

int16_t O_Object3D::SerializeOutline(O_Stream* stream) {
    uint8_t axisByte = axis, shapeByte = shape;
    uint16_t n = uint16_t(OutlineCount());
    if (Writing(stream)) {
        int16_t r = stream->TransferValue(&outlineMode, VALUE_WORD);
        if (r == 0) r = stream->TransferValue(&axisByte, VALUE_BYTE);
        if (r == 0) r = stream->TransferValue(&shapeByte, VALUE_BYTE);
        if (r == 0) r = stream->TransferValue(&levels, VALUE_WORD);
        if (r == 0) r = TransferField(stream, &z0, FIELD_LONG);
        if (r == 0) r = TransferField(stream, &z1, FIELD_LONG);
        Fixed offsets[4] = {dx0, dy0, dx1, dy1};
        if (r == 0) r = TransferField(stream, offsets, FIELD_POINT2);
        if (r == 0) r = TransferField(stream, offsets + 2, FIELD_POINT2);
        if (r == 0) r = stream->TransferValue(&n, VALUE_WORD);
        for (int32_t i = 0; i < n && r == 0; ++i) r = TransferField(stream, outline->At<Vec2>(i), FIELD_POINT2);
        return r;
    }
    kind = KIND_PRISM;
    stream->TransferValue(&outlineMode, VALUE_WORD);
    stream->TransferValue(&axisByte, VALUE_BYTE);
    stream->TransferValue(&shapeByte, VALUE_BYTE);
    axis = axisByte;
    shape = shapeByte;
    stream->TransferValue(&levels, VALUE_WORD);
    TransferField(stream, &z0, FIELD_LONG);
    TransferField(stream, &z1, FIELD_LONG);
    Fixed offsets[4] = {0, 0, 0, 0};
    TransferField(stream, offsets, FIELD_POINT2);
    TransferField(stream, offsets + 2, FIELD_POINT2);
    dx0 = offsets[0];
    dy0 = offsets[1];
    dx1 = offsets[2];
    dy1 = offsets[3];
    n = 0;
    if (!outline || stream->TransferValue(&n, VALUE_WORD) != 0) return 0;
    // The count comes from the file: the points must be there before the list
    // grows. An outline that cannot be read whole leaves the prism invalid.
    if (int64_t(n) * 8 > stream->ChunkBytesLeft() || outline->SetCount(n) != 0) {
        outline->SetCount(0);
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (TransferField(stream, outline->At<Vec2>(i), FIELD_POINT2) != 0) {
            outline->SetCount(0);
            break;
        }
    }
    return 0;
}

int16_t O_Object3D::SerializeMesh(O_Stream* stream) {
    if (Writing(stream)) {
        uint16_t v = uint16_t(meshVertices ? meshVertices->Count() : 0);
        uint16_t f = uint16_t(meshFaces ? meshFaces->Count() : 0);
        int16_t r = stream->TransferValue(&v, VALUE_WORD);
        for (int32_t i = 0; i < v && r == 0; ++i) r = TransferField(stream, meshVertices->At<Vec3>(i), FIELD_POSITION);
        if (r == 0) r = stream->TransferValue(&f, VALUE_WORD);
        for (int32_t i = 0; i < f && r == 0; ++i) {
            O_Array* face = *meshFaces->At<O_Array*>(i);
            uint16_t n = uint16_t(face ? face->Count() : 0);
            r = stream->TransferValue(&n, VALUE_WORD);
            for (int32_t k = 0; k < n && r == 0; ++k) r = stream->TransferValue(face->At<uint16_t>(k), VALUE_WORD);
        }
        return r;
    }
    kind = KIND_MESH;
    DestroyArray(meshVertices);
    DestroyMeshFaces(meshFaces);
    // Every count is checked against what the chunk still holds before
    // anything is allocated; indices must name a vertex, faces need three.
    // A mesh that fails keeps no lists, so it is invalid and dropped.
    uint16_t v = 0, f = 0;
    if (stream->TransferValue(&v, VALUE_WORD) != 0 || int64_t(v) * 12 > stream->ChunkBytesLeft()) return 0;
    O_Array* vertices = NewArray(0, sizeof(Vec3), 4);
    if (!vertices || vertices->SetCount(v) != 0) {
        DestroyArray(vertices);
        return 0;
    }
    bool ok = true;
    for (int32_t i = 0; i < v && ok; ++i) ok = TransferField(stream, vertices->At<Vec3>(i), FIELD_POSITION) == 0;
    ok = ok && stream->TransferValue(&f, VALUE_WORD) == 0 && int64_t(f) * 8 <= stream->ChunkBytesLeft();
    O_Array* faces = ok ? NewArray(0, sizeof(O_Array*), 4) : nullptr;
    ok = ok && faces;
    for (int32_t i = 0; i < f && ok; ++i) {
        uint16_t n = 0;
        ok = stream->TransferValue(&n, VALUE_WORD) == 0 && n >= 3 && int64_t(n) * 2 <= stream->ChunkBytesLeft();
        O_Array* face = ok ? NewArray(0, sizeof(uint16_t), 4) : nullptr;
        ok = ok && face && face->SetCount(n) == 0 && faces->Append(&face) >= 0;
        if (!ok) {
            if (face) face->Destroy();
            break;
        }
        for (int32_t k = 0; k < n && ok; ++k) {
            uint16_t* index = face->At<uint16_t>(k);
            ok = stream->TransferValue(index, VALUE_WORD) == 0 && *index < v;
        }
    }
    if (!ok) {
        DestroyArray(vertices);
        DestroyMeshFaces(faces);
        return 0;
    }
    meshVertices = vertices;
    meshFaces = faces;
    return 0;
}

int16_t O_Object3D::SerializeSlices(O_Stream* stream) {
    constexpr int32_t PLANE_BYTES = 16;
    if (Writing(stream)) {
        uint16_t n = uint16_t(SliceCount() > 0 ? SliceCount() : 0);
        int16_t r = stream->TransferValue(&n, VALUE_WORD);
        for (int32_t i = 0; i < n && r == 0; ++i) r = (*slices->At<O_Plane*>(i))->Serialize(stream);
        return r;
    }
    if (!slices) slices = NewArray(0, sizeof(O_Plane*), 4);
    if (!slices) return 0;
    uint16_t n = 0;
    int16_t result = stream->TransferValue(&n, VALUE_WORD);
    if (result != 0) return result;
    for (int32_t i = 0; i < n && result == 0; ++i) {
        // A count from the file is trusted only as far as the chunk holds planes.
        if (stream->ChunkBytesLeft() < PLANE_BYTES) break;
        O_Plane* plane = NewPlane();
        if (!plane) return STREAM_NO_MEMORY;
        plane->Init(0, 0, 0, 0);
        result = plane->Serialize(stream);
        if (result == 0 && slices->Append(&plane) < 0) result = STREAM_NO_MEMORY;
        if (result != 0) plane->Delete();
    }
    if (surfaces) ResizeSurfaces(SurfaceCount());
    return result;
}

int16_t O_Object3D::WriteSurfaces(O_Stream* stream) {
    for (int32_t i = 0; surfaces && i < surfaces->Count(); ++i) {
        O_Surface* s = SurfaceAt(i);
        if (!s || !(s->flags & SURFACE_SAVED_MASK)) continue;
        int16_t r = WriteChunk(stream, TAG_SURF, [&] {
            uint16_t index = uint16_t(i);
            int16_t result = stream->TransferValue(&index, VALUE_WORD);
            return result != 0 ? result : s->Serialize(stream);
        });
        if (r != 0) return r;
    }
    return 0;
}

int16_t O_Object3D::ReadSurface(O_Stream* stream) {
    int16_t index = 0;
    int16_t result = stream->TransferValue(&index, VALUE_WORD);
    if (result != 0) return result;
    if (index < 0 || index >= SurfaceCount()) return 0;
    ResizeSurfaces(SurfaceCount());
    if (!surfaces || index >= surfaces->Count() || *surfaces->At<O_Surface*>(index)) return 0;
    O_Surface* s = NewSurface();
    if (!s) return STREAM_NO_MEMORY;
    s->Init(this);
    result = s->Serialize(stream);
    if (result == 0)
        surfaces->Set(index, &s);
    else
        s->Destroy();
    return result;
}

int16_t O_Object3D::SerializePlacement(O_Stream* stream) {
    if (Writing(stream)) {
        // The placement's own transfer answers 0 whatever happens; a disk that
        // fills up inside "POSN" must not pass as saved, so the four fields
        // go out here, in the placement's order, and the first failure counts.
        const O_Placement& p = *worldPlacement;
        Vec3 fields[4] = {p.GetPosition(), p.GetRotation(), p.GetShear(), p.GetScale()};
        const int16_t kinds[4] = {FIELD_POSITION, FIELD_ROTATION, FIELD_VECTOR3, FIELD_POSITION};
        int16_t result = 0;
        for (int k = 0; k < 4 && result == 0; ++k) result = TransferField(stream, &fields[k], kinds[k]);
        return result;
    }
    worldPlacement->Transfer(stream);
    localPlacement->CopyFrom(*worldPlacement);
    return 0;
}

// ---------------------------------------------------------------- texture references ("PLTX")

int16_t O_Object3D::SerializeTextures(O_Stream* stream) { return SerializeObjectTextures(this, stream); }
