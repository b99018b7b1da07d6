// O_World: the scene of one document, or the private scene of an editor or
// preview: an owner, a change stamp that cached projections are keyed by,
// and the root of the object tree (a placeholder).
#pragma once

#include <cstdint>

#include "core/object.h"

class O_Object3D;

class O_World : public O_Object {
public:
    // A zero-filled object of the world's object class, not initialised.
    virtual O_Object3D* CreateObject();

    // Stores the owner, stamp 1, makes the placeholder root: 0, or -4 when
    // memory ran out.
    int16_t Init(O_Object* owner);
    // Destroys the whole tree, then the world.
    void Delete();
    // Stamp + 1, skipping 0, so zero-filled caches never match.
    void Touch();

    O_Object* owner = nullptr;
    uint16_t stamp = 0;
    O_Object3D* root = nullptr;
};
