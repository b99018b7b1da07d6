#include "world/surface.h"

#include "core/placement.h"
#include "render/face.h"
#include "world/object3d.h"

void O_Surface::Init(O_Object3D* surfaceOwner) {
    owner = surfaceOwner;
    texturePlacement = new O_Placement;
    if (texturePlacement) texturePlacement->Init();
    flags = 0;
    colour[0] = colour[1] = Colour{0, 0, 0};
    material = 0;
    sharedSplit = 0;
    uncovered[0] = uncovered[1] = 1;
    MirrorColor();
}

void O_Surface::Destroy() {
    for (O_Array*& list : connections) {
        if (list) list->Destroy();
        list = nullptr;
    }
    if (texturePlacement) texturePlacement->Free();
    texturePlacement = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (textureVertices[i]) textureVertices[i]->Destroy();
        if (textureCoords[i]) textureCoords[i]->Destroy();
        textureVertices[i] = textureCoords[i] = nullptr;
    }
    if (outline) outline->Destroy();
    outline = nullptr;
    for (O_Array*& list : features) {
        if (list) list->Destroy();
        list = nullptr;
    }
    DropFaceRecords();
    for (O_Array*& list : shared) {
        if (list) list->Destroy();
        list = nullptr;
    }
    O_Object::Destroy();
}

Colour O_Surface::GetColor(int16_t side) const {
    if (side == 1) side = 2;
    if (flags & (1u << side)) return colour[side == 0 ? 0 : 1];
    return owner ? owner->GetColor(side) : Colour{0, 0, 0};
}

uint16_t O_Surface::GetMaterial() const {
    if (flags & SURFACE_OWN_COLOUR_MASK) return material;
    return owner ? owner->GetMaterial() : 0;
}

void O_Surface::MirrorColor() {
    if (!owner || owner->GetMaterial() >= MATERIAL_OPAQUE) return;
    bool inside = flags & SURFACE_OWN_INSIDE_COLOUR;
    bool outside = flags & SURFACE_OWN_OUTSIDE_COLOUR;
    if (inside && !outside) {
        colour[1] = colour[0];
        flags |= SURFACE_OWN_OUTSIDE_COLOUR;
    } else if (outside && !inside) {
        colour[0] = colour[1];
        flags |= SURFACE_OWN_INSIDE_COLOUR;
    }
}

int16_t O_Surface::FeatureCount() const {
    int32_t n = 0;
    for (O_Array* list : features)
        if (list) n += list->Count();
    return int16_t(n);
}

// Features arrive with the feature classes; until then the lists stay empty.
void O_Surface::RescaleFeatures(Fixed) {}
void O_Surface::RebuildFeatures() {}

void O_Surface::AddFaceRecord(O_Face* record) {
    if (!faceRecords && !faceRecord) {
        faceRecord = record;
        return;
    }
    if (!faceRecords) {
        faceRecords = new O_Array;
        if (!faceRecords || faceRecords->Init(0, sizeof(O_Face*), 4) != 0) {
            if (faceRecords) faceRecords->Destroy();
            faceRecords = nullptr;
            return;
        }
        faceRecords->Append(&faceRecord);
        faceRecord = nullptr;
    }
    faceRecords->Append(&record);
}

void O_Surface::DropFaceRecords() {
    if (faceRecords) {
        faceRecords->Destroy();
        faceRecords = nullptr;
    } else {
        faceRecord = nullptr;
    }
}

// Connections arrive with the connection code; nothing is connected before.
void O_Surface::Disconnect(O_Object3D*, int16_t) {}

int16_t O_Surface::SideHasContent(int16_t side) const {
    if (side >= 0 && side <= 2 && features[side]) return 1;
    if (side == 1 && (flags & SURFACE_OWN_COLOUR_MASK) && material < MATERIAL_OPAQUE) return 1;
    if (flags & SURFACE_OWN_COLOUR_MASK) return 0;
    return (owner && owner->GetMaterial() < MATERIAL_OPAQUE) ? 1 : 0;
}

void O_Surface::AddSideUse(int16_t side, int16_t delta) {
    for (int16_t a = 0; a < 2; ++a) {
        if (!shared[a]) continue;
        for (int32_t j = 0; j < shared[a]->Count(); ++j) {
            const ConnectionRecord* entry = shared[a]->At<ConnectionRecord>(j);
            O_Object3D* peer = entry->peer;
            O_Surface* t = peer ? peer->SurfaceAt(entry->peerSurface) : nullptr;
            if (!t) continue;
            int16_t c = (a == 1 || j < sharedSplit) ? 0 : 1;
            int16_t s = (c == a) ? int16_t(2 - side) : side;
            t->sideUse[s][c] = int16_t(t->sideUse[s][c] + delta);
        }
    }
}
