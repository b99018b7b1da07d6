// Surface connections seen from the objects: connecting, disconnecting and
// relinking every surface of an object at once.
#include "world/object3d.h"
#include "world/surface.h"

namespace {

// Every existing surface of the object, or only the indexed one.
template <class F>
void ForSurfaces(const O_Object3D* object, int32_t index, F f) {
    // A negative index means every slot, so surface 0 can be named on its own. An empty slot is
    // skipped in both forms.
    if (index >= 0) {
        if (O_Surface* s = object->SurfaceAt(index)) f(s);
        return;
    }
    for (int32_t i = 0; object->surfaces && i < object->surfaces->Count(); ++i)
        if (O_Surface* s = object->SurfaceAt(i)) f(s);
}

}  // namespace

// Answers -1 for a refused pair and 1 for a pair already connected; otherwise the answer is that
// of Connect. All the refusals come before Connect, so a refused pair is never passed to it.
int16_t O_Object3D::ConnectSurfaces(int32_t surface, O_Object3D* other, int32_t otherSurface) {
    if (kind >= KIND_NO_GEOMETRY || !other || other->kind >= KIND_NO_GEOMETRY) return -1;
    O_Surface* own = GetSurface(surface);
    O_Surface* peer = other->GetSurface(otherSurface);
    if (!own || !peer) return -1;
    if (own->OwnerRelation(other) < 0) return -1;
    if (own->IsConnected(other, peer, -1)) return 1;
    return own->Connect(other, peer);
}

// A negative surface covers the whole object. Without a peer, or with a negative peerSurface, the
// target stays null and Disconnect receives only the peer and the relation to go by.
void O_Object3D::DisconnectSurfaces(int32_t surface, O_Object3D* peer, int32_t peerSurface, int16_t relation) {
    if (kind >= KIND_NO_GEOMETRY) return;
    O_Surface* target = peer && peerSurface >= 0 ? peer->SurfaceAt(peerSurface) : nullptr;
    if (peer && peerSurface >= 0 && !target) return;  // nothing can be connected to an empty slot
    ForSurfaces(this, surface, [&](O_Surface* s) { s->Disconnect(peer, target, relation); });
}

void O_Object3D::DisconnectFrom(int32_t surface, const O_Array* list, int16_t relation) {
    if (kind >= KIND_NO_GEOMETRY) return;
    ForSurfaces(this, surface, [&](O_Surface* s) { s->DisconnectObject(list, relation); });
}

int16_t O_Object3D::HasConnections(const O_Object3D* other, int16_t relation) const {
    if (kind >= KIND_NO_GEOMETRY) return 0;
    int16_t found = 0;
    // The walk cannot be broken off from inside the callback, so once something is found the
    // remaining surfaces return at once.
    ForSurfaces(this, -1, [&](O_Surface* s) {
        if (found) return;
        if (other) {
            found = s->IsConnected(other, nullptr, relation);
            return;
        }
        // A negative relation tests all three lists, while relation 1 looks at connections[1]
        // alone.
        for (int16_t r = 0; r < 3 && !found; ++r)
            if ((relation < 0 || relation == r) && s->connections[r]) found = 1;
    });
    return found;
}

// A group passes the call down to its children and relinks no surfaces itself. On each surface
// SelectShared runs before RelinkPairs.
void O_Object3D::RelinkConnections() {
    if (kind == KIND_GROUP) {
        for (int32_t i = 0; i < ChildCount(); ++i) Child(i)->RelinkConnections();
        return;
    }
    if (kind >= KIND_NO_GEOMETRY) return;
    ForSurfaces(this, -1, [](O_Surface* s) {
        s->SelectShared();
        s->RelinkPairs();
    });
}
