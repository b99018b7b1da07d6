// O_Surface: one face of an object seen as something the user decorates: own
// colours, material and textures per side, surface features, the bound face
// records and the connections with surfaces of touching objects.
//
// A surface that carries nothing of its own answers its owner object's colour,
// material and texture. Sides: 0 inside, 2 outside, 1 both (colours,
// textures) or through the surface (features).
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/object.h"
#include "core/types.h"

class O_Object3D;
class O_Face;
class O_Feature;
class O_Placement;
class O_Stream;
class O_Surface;
class Texture;

// Flag bits.
constexpr uint16_t SURFACE_OWN_INSIDE_COLOUR = 0x0001;
constexpr uint16_t SURFACE_OWN_OUTSIDE_COLOUR = 0x0004;
constexpr uint16_t SURFACE_OWN_COLOUR_MASK = 0x0007;
constexpr uint16_t SURFACE_FEATURES_SIDE0 = 0x0008;  // shifted left by the side
constexpr uint16_t SURFACE_OWN_INSIDE_TEXTURE = 0x0200;
constexpr uint16_t SURFACE_OWN_OUTSIDE_TEXTURE = 0x0800;
constexpr uint16_t SURFACE_OWN_TEXTURE_MASK = 0x0E00;
// What makes the tree writer save a surface: own colours, textures, features.
constexpr uint16_t SURFACE_SAVED_MASK = 0x0E3F;

// The feature kind that is never kept in a list.
constexpr uint16_t FEATURE_KIND_BLANK = 10;

// One entry of a connection list: the other surface and its object.
struct SurfaceLink {
    O_Object3D* object;
    O_Surface* surface;
};

// What the surface needs of its features; installed by the feature classes.
// A null entry does nothing (kind answers 0, isPolygon 0, serialize 0).
struct SurfaceFeatureOps {
    uint16_t (*kind)(const O_Feature* feature);
    void (*setOwner)(O_Feature* feature, O_Surface* owner);
    void (*rebuild)(O_Feature* feature);
    void (*shade)(O_Feature* feature);
    void (*rescale)(O_Feature* feature, Fixed factor);
    void (*init)(O_Feature* feature, O_Surface* owner);
    // Reads or writes the feature's own body.
    int16_t (*serialize)(O_Feature* feature, O_Stream* stream);
    int16_t (*isPolygon)(const O_Feature* feature);
    void (*destroy)(O_Feature* feature);
    // A zero-filled feature of the base class, not initialised.
    O_Feature* (*make)();
};

// What the surface needs of textures; installed by the texture code. With
// the defaults nothing is counted and every id is -2 (none).
struct SurfaceTextureOps {
    void (*addSurfaceUser)(Texture* texture, O_Surface* surface);
    void (*removeSurfaceUser)(Texture* texture, O_Surface* surface);
    int32_t (*idFor)(const Texture* texture);
    Texture* (*byId)(int32_t id);
};

// What the surface needs of its plane and texture mapping; installed by the
// surface-plane code. Null entries do nothing.
struct SurfacePlaneOps {
    // Binds the surface to the face record (plane, outline, texture map).
    void (*bindFace)(O_Surface* surface, O_Face* face);
    void (*remapTexture)(O_Surface* surface);
};

class O_Surface : public O_Object {
public:
    // ---- virtual operations, in the design's order
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    // Reads or writes the "SURF" body after its index: 0 on success.
    virtual int16_t Serialize(O_Stream* stream);
    virtual void AddFeature(O_Feature* feature, int16_t side);
    // A zero-filled feature, not initialised (null until features exist).
    virtual O_Feature* NewFeature();

    void Init(O_Object3D* owner);
    // Frees everything the surface owns, then the surface. The owner
    // disconnects it first; face records bound to it are unbound.
    void Destroy() override;

    // ---- colours and material
    void SetColor(Colour colour, uint16_t newMaterial, int16_t side);
    // Side 1 reads as side 2: the own colour of the side, else the owner's.
    Colour GetColor(int16_t side) const;
    uint16_t GetMaterial() const;
    void ResetColor(int16_t side);
    // Completes a one-sided own colour on see-through objects.
    void MirrorColor();

    // What the surface shows of its own (colours, material, textures), taken
    // and put back whole, so that an undo restores both sides exactly.
    struct Look {
        Colour colour[2];
        uint16_t ownColours;  // the SURFACE_OWN_COLOUR_MASK bits
        uint16_t material;
        Texture* texture[2];  // as GetTexture shows sides 0 and 2
    };
    Look GetLook() const;
    void SetLook(const Look& look);

    // ---- features
    void RemoveFeature(O_Feature* feature, int16_t side);
    // Moves the feature by delta places within its side's list.
    void InsertFeature(O_Feature* feature, int16_t delta, int16_t side);
    int16_t FeatureCount() const;
    void RescaleFeatures(Fixed factor);
    void RebuildFeatures();

    // ---- face records
    void AddFaceRecord(O_Face* record);
    // Forgets every record; the faces no longer point to the surface.
    void DropFaceRecords();
    // Forgets one record (a face that is being deleted).
    void RemoveFaceRecord(const O_Face* record);
    // The first bound record (faceRecord, else faceRecords[0]), or null.
    O_Face* FirstFaceRecord() const;
    int32_t FaceRecordCount() const;
    O_Face* FaceRecordAt(int32_t i) const;

    // ---- textures
    void SetTexture(Texture* newTexture, int16_t side);
    void StoreTexture(Texture* newTexture, int16_t side);
    Texture* GetTexture(int16_t side) const;
    void ClearTextures(int16_t side);

    // ---- file bodies
    int16_t SerializeColors(O_Stream* stream);
    // The "SUTX" body.
    int16_t SerializeTextures(O_Stream* stream);
    // The index of this surface in its owner's list, or -1.
    int32_t IndexInOwner() const;

    // ---- connections (the connection lists by relation)
    // 0 sibling, 1 the other is the owner's parent, 2 its child, -1 unrelated.
    int16_t OwnerRelation(const O_Object3D* object) const;
    // Negative when unrelated, 1 when connected both ways.
    int16_t Connect(O_Object3D* otherObject, O_Surface* otherSurface);
    // Object null: any (the surface's owner when only the surface is given);
    // surface null: any; relation -1: all three lists. Both directions go.
    void Disconnect(O_Object3D* object, O_Surface* surface, int16_t relation);
    // Removes the connections whose object is not in the list (of object pointers).
    void DisconnectObject(const O_Array* keepList, int16_t relation);
    int16_t IsConnected(const O_Object3D* object, const O_Surface* surface, int16_t relation) const;
    // 1 when any of the three lists holds exactly this record, whatever the
    // two owners are to each other now.
    int16_t HoldsLink(const O_Object3D* object, const O_Surface* surface) const;
    // Appends this surface's "CONN" records (surface j of child i); *count
    // receives how many were written. The first failed write's result, or 0.
    int16_t WriteConnections(O_Stream* stream, int16_t i, int16_t j, const O_Array* children,
                             int16_t* count);
    void SelectShared();
    void RelinkPairs();
    // The lists, made on first use; the counts destroy an empty list.
    O_Array* EnsureConnections(int16_t relation);
    int32_t ConnectionCount(int16_t relation);
    O_Array* EnsureShared(int16_t a);
    int32_t SharedCount(int16_t a);
    // The shared-list bookkeeping of one new or removed connection.
    void MergeShared(int16_t a, const SurfaceLink& selfRecord, const SurfaceLink& otherRecord, int16_t b);
    void SplitShared(int16_t a, const SurfaceLink& otherRecord, int16_t b);
    // Own content of the side plus what list a holds for it.
    int16_t SideUse(int16_t a, int16_t side) const;

    // ---- plane, outline and texture positions (surface_plane.cpp)
    // normal: the face's local normal; faceIndices: its 16-bit vertex
    // indices; vertices: the owner's local vertices (Vec3).
    void BindFace(const int16_t normal[3], const O_Array* faceIndices, const O_Array* vertices);
    void MapTexturePlacement(const Vec3& origin, const int16_t normal[3]);
    void BuildOutline(const O_Array* faceIndices, const O_Array* vertices);
    void RemapTexture();

    // Whether a side (0, 1, 2) has content of its own that shows what lies
    // behind it; and the bookkeeping of the partners' counters when it changes.
    int16_t SideHasContent(int16_t side) const;
    void AddSideUse(int16_t side, int16_t delta);

    static SurfaceFeatureOps featureOps;
    static SurfaceTextureOps textureOps;
    static SurfacePlaneOps planeOps;

    O_Object3D* owner = nullptr;
    O_Array* connections[3] = {};  // SurfaceLink lists by relation: sibling, parent, child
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
    O_Array* shared[2] = {};  // SurfaceLink lists
    int16_t sharedSplit = 0;
    O_Object3D* nextSpace = nullptr;
    O_Object3D* nextObject = nullptr;
    int16_t sideUse[3][2] = {};
    int16_t uncovered[2] = {};

private:
    // Clears the surface pointer of every recorded face that points here.
    void UnbindFaces();
    int16_t ReadFeature(O_Stream* stream);
    int16_t WriteFeatures(O_Stream* stream);
    void DestroyFeatures();
};
