// Connections between the surfaces of touching objects, held in both
// directions, and what every surface derives from them: the shared lists
// (what lies against it from outside, then what is met further out through
// the parent chain; and what lies on it from inside), the split between the
// two parts of the outer list with the object and space seen through the
// surface, the side-use counters, and whether the faces in a list cover the
// surface's face completely.
//
// Sibling blocks always stand before the split and ahead of every parent
// block, wherever they are inserted from: so a set of connections gives the
// same lists whatever order it was made in, and a saved world reads back
// the way it was drawn.
#include "world/surface_connections.h"

#include "core/array.h"
#include "core/coverage.h"
#include "core/predicates.h"
#include "core/stream.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/object3d.h"

namespace {

// Which shared list of this surface (a) takes which list of the partner (b),
// by the partner's relation.
constexpr int16_t kListA[3] = {0, 0, 1};
constexpr int16_t kListB[3] = {1, 0, 1};

O_Array* NewLinkList() {
    O_Array* list = new O_Array;
    if (!list) return nullptr;
    if (list->Init(0, sizeof(SurfaceLink), 4) != ARRAY_OK) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

int32_t CountOf(const O_Array* list) { return list ? list->Count() : 0; }

int32_t PartnerCount(const SurfaceLink& partner, int16_t b) {
    return partner.surface ? CountOf(partner.surface->shared[b]) : 0;
}

// Where the parent blocks of the outer list begin: each parent block is the
// parent surface's outer list followed by the parent's own record.
int32_t ParentRegionStart(const O_Surface* s) {
    int32_t start = CountOf(s->shared[0]);
    for (int32_t i = 0; i < CountOf(s->connections[1]); ++i) {
        const SurfaceLink* parent = s->connections[1]->At<SurfaceLink>(i);
        int32_t at = IndexOfLink(s->shared[0], *parent);
        if (at < 0) continue;
        int32_t blockStart = at - PartnerCount(*parent, 0);
        if (blockStart >= 0 && blockStart < start) start = blockStart;
    }
    return start;
}

void ForEachFeature(O_Surface* s, int16_t side, void (*f)(O_Feature*, int32_t, int32_t, int16_t),
                    int32_t lo, int32_t hi, int16_t a) {
    O_Array* list = s->features[side];
    for (int32_t i = 0; list && i < list->Count(); ++i) f(*list->At<O_Feature*>(i), lo, hi, a);
}

// The three counters a partner's list contributes: sides are taken over
// unchanged when a = b, mirrored (inside for outside) when they differ.
void AddPartnerUse(O_Surface* s, int16_t a, const SurfaceLink& partner, int16_t b, int16_t sign) {
    if (!partner.surface) return;
    int16_t ka = a == 1 ? 2 : 0, kb = b == 1 ? 2 : 0;
    const O_Surface* p = partner.surface;
    s->sideUse[ka][a] = int16_t(s->sideUse[ka][a] + sign * p->SideUse(b, kb));
    s->sideUse[1][a] = int16_t(s->sideUse[1][a] + sign * p->SideUse(b, 1));
    s->sideUse[2 - ka][a] = int16_t(s->sideUse[2 - ka][a] + sign * p->SideUse(b, int16_t(2 - kb)));
}

// Whether the faces of list a (for the outer list only those before the
// split) hide the surface's own face completely.
void UpdateCoverage(O_Surface* s, int16_t a) {
    s->uncovered[a] = 1;
    if (s->material >= MATERIAL_OPAQUE || !s->shared[a] || !s->owner) return;
    O_Array flat;
    if (flat.Init(0, sizeof(Vec2), 8) != ARRAY_OK) return;
    int16_t axis = PROJECT_CHOOSE;
    // A surface without a face (cut away, not built yet) shows nothing.
    if (FlattenLinkFace(SurfaceLink{s->owner, s}, &flat, &axis) != 0) return;
    CoverageRegion region{};
    region.Init(&flat);
    for (int32_t j = s->shared[a]->Count() - 1; j >= 0; --j) {
        if (a != 1 && j >= s->sharedSplit) continue;
        flat.SetCount(0);
        if (FlattenLinkFace(*s->shared[a]->At<SurfaceLink>(j), &flat, &axis) == 0) region.Cover(&flat);
    }
    s->uncovered[a] = region.AnyUncovered();
    region.DeleteRegions();
}

void MergeAcross(O_Feature* f, int32_t lo, int32_t hi, int16_t a) { f->MergeAcross(lo, hi, a); }
void SplitAcross(O_Feature* f, int32_t lo, int32_t hi, int16_t a) { f->SplitAcross(lo, hi, a); }

// The surfaces a change of list a is handed on to, and which of their lists
// receives it: a change of the inner list reaches the parents' inner lists
// and the siblings' outer lists (both hold a copy of this surface's block);
// a change of the outer list reaches the children's outer lists.
template <class F>
void Propagate(O_Surface* s, int16_t a, F f) {
    auto each = [&](const O_Array* targets, int16_t into) {
        for (int32_t i = 0; i < CountOf(targets); ++i) {
            O_Surface* t = targets->At<SurfaceLink>(i)->surface;
            if (t) f(t, into);
        }
    };
    if (a == 1) {
        each(s->connections[1], 1);
        each(s->connections[0], 0);
    } else {
        each(s->connections[2], 0);
    }
}

// MergeShared with the place of the new block inside selfRecord's block:
// `tail` old entries of that block follow it (0: just before selfRecord).
void Merge(O_Surface* s, int16_t a, const SurfaceLink& self, const SurfaceLink& other, int16_t b,
           int32_t tail) {
    O_Array* list = s->EnsureShared(a);
    if (!list) return;
    int32_t idx = IndexOfLink(list, self);
    if (idx < 0) {
        // The surface's own connection. A sibling block goes ahead of the
        // parent blocks, inside the part before the split.
        idx = (a == 0 && b == 1) ? ParentRegionStart(s) : list->Count();
        tail = list->Count() - idx;
    } else {
        idx = idx - tail < 0 ? 0 : idx - tail;
    }
    list->Insert(idx, &other);
    int32_t n = PartnerCount(other, b);
    if (n > 0) list->InsertAll(other.surface->shared[b], idx);
    int32_t last = idx + n;
    if (a == 0) {
        if (b == 1)
            s->sharedSplit = int16_t(s->sharedSplit + 1 + n);
        else
            s->sharedSplit = int16_t(idx + (other.surface ? other.surface->sharedSplit : 0));
        s->SelectShared();
    }
    AddPartnerUse(s, a, other, b, +1);
    Propagate(s, a, [&](O_Surface* t, int16_t into) { Merge(t, into, self, other, b, tail); });
    ForEachFeature(s, 1, MergeAcross, idx, last, a);
    UpdateCoverage(s, a);
}

}  // namespace

int32_t IndexOfLink(const O_Array* list, const SurfaceLink& record) {
    for (int32_t i = 0; i < CountOf(list); ++i) {
        const SurfaceLink* e = list->At<SurfaceLink>(i);
        if (e->object == record.object && e->surface == record.surface) return i;
    }
    return -1;
}

int16_t FlattenLinkFace(const SurfaceLink& entry, O_Array* target, int16_t* axis) {
    O_Face* face = SurfaceFaceRecord(entry.surface);
    if (!face || !entry.object || !entry.object->worldVertices) return -1;
    return ProjectFaceToPlane(FaceProjectionSource{face, entry.object->worldVertices}, target, axis) == 0 ? 0
                                                                                                         : -1;
}

// ---------------------------------------------------------------- relations and lists

int16_t O_Surface::OwnerRelation(const O_Object3D* object) const {
    // An object is not its own sibling, and detached objects are related to
    // nothing: either would connect a surface to what cannot touch it.
    if (!object || !owner || object == owner) return -1;
    if (object->parent == owner->parent && object->parent) return 0;
    if (owner->parent == object) return 1;
    if (object->parent == owner) return 2;
    return -1;
}

O_Array* O_Surface::EnsureConnections(int16_t relation) {
    if (relation < 0 || relation > 2) return nullptr;
    if (!connections[relation]) connections[relation] = NewLinkList();
    return connections[relation];
}

int32_t O_Surface::ConnectionCount(int16_t relation) {
    if (relation < 0 || relation > 2 || !connections[relation]) return 0;
    int32_t n = connections[relation]->Count();
    if (n == 0) {
        connections[relation]->Destroy();
        connections[relation] = nullptr;
    }
    return n;
}

O_Array* O_Surface::EnsureShared(int16_t a) {
    if (a < 0 || a > 1) return nullptr;
    if (!shared[a]) shared[a] = NewLinkList();
    return shared[a];
}

int32_t O_Surface::SharedCount(int16_t a) {
    if (a < 0 || a > 1 || !shared[a]) return 0;
    int32_t n = shared[a]->Count();
    if (n == 0) {
        shared[a]->Destroy();
        shared[a] = nullptr;
    }
    return n;
}

int16_t O_Surface::IsConnected(const O_Object3D* object, const O_Surface* surface, int16_t relation) const {
    if (!object && surface) object = surface->owner;
    if (!object) {
        if (relation >= 0 && relation <= 2) return connections[relation] ? 1 : 0;
        return (connections[0] || connections[1] || connections[2]) ? 1 : 0;
    }
    int16_t r = OwnerRelation(object);
    if (r < 0 || !connections[r] || (relation >= 0 && relation != r)) return 0;
    for (int32_t i = 0; i < connections[r]->Count(); ++i) {
        const SurfaceLink* link = connections[r]->At<SurfaceLink>(i);
        if (link->object == object && (!surface || link->surface == surface)) return 1;
    }
    return 0;
}

int16_t O_Surface::HoldsLink(const O_Object3D* object, const O_Surface* surface) const {
    for (const O_Array* list : connections)
        for (int32_t i = 0; i < CountOf(list); ++i) {
            const SurfaceLink* link = list->At<SurfaceLink>(i);
            if (link->object == object && link->surface == surface) return 1;
        }
    return 0;
}

// ---------------------------------------------------------------- connect and disconnect

int16_t O_Surface::Connect(O_Object3D* otherObject, O_Surface* otherSurface) {
    int16_t r = OwnerRelation(otherObject);
    if (r < 0) return r;
    if (!otherSurface) return -1;
    O_Array* list = EnsureConnections(r);
    if (!list) return -1;
    SurfaceLink self{owner, this}, other{otherObject, otherSurface};
    list->Append(&other);
    MergeShared(kListA[r], self, other, kListB[r]);
    if (!otherSurface->IsConnected(owner, this, -1)) return otherSurface->Connect(owner, this);
    return 1;
}

namespace {

// The walk of Disconnect and DisconnectObject: removes every matching record
// (the walk goes on at the same index), takes its entries out of the shared
// lists and disconnects the partner's reverse record.
template <class Match>
void RemoveMatching(O_Surface* s, int16_t relation, Match match) {
    for (int16_t r = 0; r < 3; ++r) {
        if (relation >= 0 && relation != r) continue;
        for (int32_t i = 0; s->connections[r] && i < s->connections[r]->Count();) {
            SurfaceLink link = *s->connections[r]->At<SurfaceLink>(i);
            if (!match(link)) {
                ++i;
                continue;
            }
            s->connections[r]->Delete(i);
            s->SplitShared(kListA[r], link, kListB[r]);
            // The partner's record is looked up in all its lists, not by the
            // present relation: objects taken out of the tree together keep
            // their connections while no longer related to anything, and the
            // two directions must still go together.
            if (link.surface && link.surface->HoldsLink(s->owner, s)) link.surface->Disconnect(s->owner, s, -1);
        }
        s->ConnectionCount(r);
    }
}

}  // namespace

void O_Surface::Disconnect(O_Object3D* object, O_Surface* surface, int16_t relation) {
    if (!object && surface) object = surface->owner;
    RemoveMatching(this, relation, [&](const SurfaceLink& link) {
        return (!object || link.object == object) && (!surface || link.surface == surface);
    });
}

void O_Surface::DisconnectObject(const O_Array* keepList, int16_t relation) {
    RemoveMatching(this, relation, [&](const SurfaceLink& link) {
        return !(keepList && keepList->Find(&link.object) >= 0);
    });
}

// ---------------------------------------------------------------- shared lists

void O_Surface::MergeShared(int16_t a, const SurfaceLink& selfRecord, const SurfaceLink& otherRecord,
                            int16_t b) {
    if (a < 0 || a > 1 || b < 0 || b > 1) return;
    Merge(this, a, selfRecord, otherRecord, b, 0);
}

void O_Surface::SplitShared(int16_t a, const SurfaceLink& otherRecord, int16_t b) {
    if (a < 0 || a > 1 || b < 0 || b > 1) return;
    int32_t count = CountOf(shared[a]);
    int32_t hi = IndexOfLink(shared[a], otherRecord);
    if (hi < 0) hi = count - 1;
    int32_t lo = hi - PartnerCount(otherRecord, b);
    if (lo < 0) lo = 0;
    if (count > 0 && hi >= 0) {
        ForEachFeature(this, 1, SplitAcross, lo, hi, a);
        shared[a]->DeleteRange(lo, hi);
        SharedCount(a);
    }
    if (a == 0) {
        if (b == 1)
            sharedSplit = int16_t(sharedSplit - 1 - PartnerCount(otherRecord, 1));
        else
            sharedSplit = int16_t(lo);
        if (sharedSplit < 0) sharedSplit = 0;
        SelectShared();
    }
    AddPartnerUse(this, a, otherRecord, b, -1);
    Propagate(this, a, [&](O_Surface* t, int16_t into) { t->SplitShared(into, otherRecord, b); });
    UpdateCoverage(this, a);
}

void O_Surface::SelectShared() {
    nextObject = owner;
    if (shared[0] && sharedSplit >= 0 && sharedSplit < shared[0]->Count())
        nextObject = shared[0]->At<SurfaceLink>(sharedSplit)->object;
    nextSpace = nextObject ? nextObject->parent : nullptr;
    while (nextSpace && nextSpace->kind == KIND_GROUP) nextSpace = nextSpace->parent;
}

void O_Surface::RelinkPairs() {
    for (int32_t n = 0; connections[2] && n < connections[2]->Count(); ++n) {
        const SurfaceLink* link = connections[2]->At<SurfaceLink>(n);
        if (link->surface) link->surface->SelectShared();
        if (link->object) link->object->RelinkConnections();
    }
}

// ---------------------------------------------------------------- side use

int16_t O_Surface::SideHasContent(int16_t side) const {
    if (side >= 0 && side <= 2 && features[side]) return 1;
    if (side == 1 && (flags & SURFACE_OWN_COLOUR_MASK) && material < MATERIAL_OPAQUE) return 1;
    if (flags & SURFACE_OWN_COLOUR_MASK) return 0;
    return (owner && owner->GetMaterial() < MATERIAL_OPAQUE) ? 1 : 0;
}

int16_t O_Surface::SideUse(int16_t a, int16_t side) const {
    if (a < 0 || a > 1 || side < 0 || side > 2) return 0;
    return int16_t(SideHasContent(side) + sideUse[side][a]);
}

void O_Surface::AddSideUse(int16_t side, int16_t delta) {
    if (side < 0 || side > 2) return;
    for (int16_t a = 0; a < 2; ++a) {
        for (int32_t j = 0; j < CountOf(shared[a]); ++j) {
            O_Surface* t = shared[a]->At<SurfaceLink>(j)->surface;
            if (!t) continue;
            int16_t c = (a == 1 || j < sharedSplit) ? 0 : 1;
            int16_t s = (c == a) ? int16_t(2 - side) : side;
            t->sideUse[s][c] = int16_t(t->sideUse[s][c] + delta);
        }
    }
}

// ---------------------------------------------------------------- "CONN" records

int16_t O_Surface::WriteConnections(O_Stream* stream, int16_t i, int16_t j, const O_Array* children,
                                    int16_t* count) {
    // Each call reports only its own records: the caller sums them.
    *count = 0;
    int16_t result = 0;
    auto record = [&](int16_t a, int16_t sa, int16_t b, int16_t sb) {
        int16_t values[4] = {a, sa, b, sb};
        for (int16_t& v : values)
            if (result == 0) result = stream->TransferValue(&v, VALUE_WORD);
        if (result == 0) ++*count;
    };
    for (int32_t n = 0; connections[1] && n < connections[1]->Count() && result == 0; ++n) {
        const SurfaceLink* link = connections[1]->At<SurfaceLink>(n);
        record(-1, int16_t(link->surface ? link->surface->IndexInOwner() : -1), i, j);
    }
    // A sibling pair is written once, by the child with the lower index; a
    // child connection is written by the child as its parent connection.
    for (int32_t n = 0; connections[0] && n < connections[0]->Count() && result == 0; ++n) {
        const SurfaceLink* link = connections[0]->At<SurfaceLink>(n);
        int32_t k = children ? children->Find(&link->object) : -3;
        if (k > i) record(i, j, int16_t(k), int16_t(link->surface ? link->surface->IndexInOwner() : -1));
    }
    return result;
}
