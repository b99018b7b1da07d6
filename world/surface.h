// O_Surface: one face of an object seen as something the user decorates: own
// colours, material and textures per side, surface features, the bound face
// records and the connections with surfaces of touching objects.
//
// A surface that carries nothing of its own answers its owner object's colour,
// material and texture.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/object.h"
#include "core/types.h"

class O_Object3D;
class O_Face;
class O_Placement;
class Texture;

// Flag bits.
constexpr uint16_t SURFACE_OWN_INSIDE_COLOUR = 0x0001;
constexpr uint16_t SURFACE_OWN_OUTSIDE_COLOUR = 0x0004;
constexpr uint16_t SURFACE_OWN_COLOUR_MASK = 0x0007;
constexpr uint16_t SURFACE_FEATURES_SIDE0 = 0x0008;  // shifted left by the side
constexpr uint16_t SURFACE_OWN_INSIDE_TEXTURE = 0x0200;
constexpr uint16_t SURFACE_OWN_OUTSIDE_TEXTURE = 0x0800;
constexpr uint16_t SURFACE_OWN_TEXTURE_MASK = 0x0E00;

class O_Surface : public O_Object {
public:
    void Init(O_Object3D* owner);
    // Frees everything the surface owns, then the surface. The owner
    // disconnects it first.
    void Destroy() override;

    // Side 1 reads as side 2: the own colour of the side, else the owner's.
    Colour GetColor(int16_t side) const;
    uint16_t GetMaterial() const;
    // Completes a one-sided own colour on see-through objects.
    void MirrorColor();

    int16_t FeatureCount() const;
    void RescaleFeatures(Fixed factor);
    void RebuildFeatures();

    void AddFaceRecord(O_Face* record);
    void DropFaceRecords();

    // Removes connections with the peer (null: any peer) for the relation
    // (-1: all relations).
    void Disconnect(O_Object3D* peer, int16_t relation);

    // Whether a side (0, 1, 2) has content of its own that shows what lies
    // behind it; and the bookkeeping of the partners' counters when it changes.
    int16_t SideHasContent(int16_t side) const;
    void AddSideUse(int16_t side, int16_t delta);

    O_Object3D* owner = nullptr;
    O_Array* connections[3] = {};  // by relation: sibling, parent, child
    O_Placement* texturePlacement = nullptr;
    uint16_t flags = 0;
    Colour colour[2] = {};  // inside, outside
    uint16_t material = 0;
    O_Array* outline = nullptr;
    Texture* texture[2] = {};
    O_Array* textureVertices[2] = {};
    O_Array* textureCoords[2] = {};
    O_Array* features[3] = {};  // per side 0, 1, 2: O_Feature*
    O_Array* faceRecords = nullptr;  // from the second record on
    O_Face* faceRecord = nullptr;
    O_Array* shared[2] = {};  // ConnectionRecord lists
    int16_t sharedSplit = 0;
    O_Object3D* nextSpace = nullptr;
    O_Object3D* nextObject = nullptr;
    int16_t sideUse[3][2] = {};
    int16_t uncovered[2] = {};
};
