/*
 * Creates and destroys a world's object tree and advances its change stamp.
 */
#include "world/world.h"

#include "world/object3d.h"

O_Object3D* O_World::CreateObject() { return new O_Object3D; }

int16_t O_World::Init(O_Object* worldOwner) {
    owner = worldOwner;
    stamp = 1;
    root = CreateObject();
    if (!root) return -4;
    root->Init(this);
    root->MakePlaceholder();
    return 0;
}

void O_World::Delete() {
    if (root) root->Destroy();
    root = nullptr;
    Destroy();
}

void O_World::Touch() {
    ++stamp;
    // After 65535 the 16-bit stamp wraps to 0 and becomes 1.
    if (stamp == 0) stamp = 1;
}
