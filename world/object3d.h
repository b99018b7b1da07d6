// O_Object3D: one node of a world's object tree. The root is a placeholder
// without geometry; below it hang prisms (outlines extruded along an axis),
// meshes and groups, and solid objects may contain further objects.
//
// A node owns its children, its light list and unit (when it has its own;
// otherwise it uses its nearest ancestor's), its texts, its defining data,
// slices and surfaces, two placements (local: relative to the parent's world
// placement while attached, in world terms while detached; world: composed),
// its derived vertices and boxes and the renderer's caches of it.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/object.h"
#include "core/types.h"

class O_World;
class O_Object3D;
class O_LightList;
class O_Unit;
class O_Plane;
class O_Surface;
class O_Placement;
class O_Stream;
class Texture;
struct RenderNode;
class ContactShapes;
class O_Face;

// Kinds of objects; kinds from 0xFF00 up have no geometry.
constexpr uint16_t KIND_BLANK = 0xFF01;
constexpr uint16_t KIND_PLACEHOLDER = 0xFF02;
constexpr uint16_t KIND_PRISM = 0x0100;
constexpr uint16_t KIND_GROUP = 0x0200;
constexpr uint16_t KIND_MESH = 0x0300;
constexpr uint16_t KIND_NO_GEOMETRY = 0xFF00;

// Prism shapes.
constexpr uint8_t SHAPE_SLAB = 1;
constexpr uint8_t SHAPE_POINTED = 2;
constexpr uint8_t SHAPE_DOUBLE_POINTED = 3;
constexpr uint8_t SHAPE_ROUNDED = 4;
constexpr uint8_t SHAPE_DOUBLE_ROUNDED = 5;

// Outline modes: which kind of tool drew the prism.
constexpr uint16_t OUTLINE_FREE = 1;
constexpr uint16_t OUTLINE_RECTANGLE = 2;
constexpr uint16_t OUTLINE_REGULAR = 3;

// Material thresholds (compared on the high byte alone in files).
constexpr uint16_t MATERIAL_OPAQUE = 0xF000;
constexpr uint16_t MATERIAL_TINTED = 0x1000;
constexpr uint16_t MATERIAL_DEFAULT = 0xFFFF;

// Which sides SetColor colours.
constexpr int16_t SIDE_INSIDE = 0;
constexpr int16_t SIDE_BOTH = 1;
constexpr int16_t SIDE_OUTSIDE = 2;

// The largest vertex count a face's 16-bit indices can address.
constexpr int32_t MAX_VERTEX_COUNT = 65535;

// Counters of AddStats, in this order.
struct ObjectStats {
    int32_t objects;
    int32_t placeholders;
    int32_t groups;
    int32_t prisms;
    int32_t meshes;
    int32_t surfaces;  // solid and slice
    int32_t solidSurfaces;
    int32_t slices;
    int32_t features;
};

// A surface connection as the design objects copy it around.
struct ConnectionRecord {
    O_Object3D* peer;
    uint16_t peerSurface;
    uint16_t ownSurface;
};

// Passed from the vertex builders to the face builder of a prism.
struct PrismBuild {
    int32_t ringSize;
    int32_t bands;
    bool capFirst;  // the first ring is closed by a cap, else an apex precedes it
    bool capLast;   // the last ring is closed by a cap, else an apex follows it
};

class O_Object3D : public O_Object {
public:
    // ---- virtual operations, in the design's order
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    // Reads or writes the object's chunks.
    virtual int16_t Serialize(O_Stream* stream);
    virtual void Init(O_World* world);
    // Frees the subtree and everything the node owns; the caller detaches first.
    void Destroy() override;
    // Re-derives the geometry, world data and container registration.
    virtual void Rebuild();
    // Re-derives the world data after a placement change, for the children too.
    virtual void UpdatePlacement();
    // A zero-filled plane (design objects: a slice), not initialised.
    virtual O_Plane* NewPlane();
    // A zero-filled surface, not initialised.
    virtual O_Surface* NewSurface();
    // Hooks of the object-tree chunks for the design extras.
    virtual int16_t ReadExtraChunk(O_Stream* stream, uint32_t tag);
    virtual int16_t WriteExtraHead(O_Stream* stream);
    virtual int16_t WriteExtraTail(O_Stream* stream);

    // ---- construction
    void MakePlaceholder();
    void MakeGroup();
    // Copies the outline (2-D Fixed points).
    void MakePrism(uint8_t axis, uint8_t shape, const O_Array* outline, Fixed z0, Fixed z1);
    // Takes both lists: 3-D Fixed vertices, and pointers to arrays of 16-bit indices.
    void MakeMesh(O_Array* vertices, O_Array* faces);
    // Destroys every child (each detached first) and frees the children array.
    void DestroyChildren();

    // ---- tree
    // `refreshShading` false leaves the child's shading to a later refresh of
    // an ancestor (the tree reader refreshes once, at the outermost attach).
    static void AttachChild(O_Object3D* parent, O_Object3D* child, bool refreshShading = true);
    static void DetachChild(O_Object3D* parent, O_Object3D* child);
    // Lists of O_Object3D pointers.
    static void AttachChildren(O_Object3D* parent, const O_Array* list);
    static void DetachChildren(O_Object3D* parent, const O_Array* list);
    // The container the object stands in: the nearest ancestor that is no group.
    O_Object3D* FirstSolidAncestor() const;
    O_Object3D* TopGroup();
    int32_t ChildCount() const { return children ? children->Count() : 0; }
    O_Object3D* Child(int32_t i) const;

    // ---- unit and lights
    O_Unit* GetUnit() const;
    void SetUnit(const O_Unit* unit);
    void DropUnit();
    void Rescale(Fixed factor);
    O_LightList* GetLights() const;
    O_LightList* EnsureLights();
    void SetLights(O_LightList* list);

    // ---- texts and flags
    void SetName(const uint8_t* bytes, int32_t length);
    void SetData(const uint8_t* bytes, int32_t length);
    O_Array* GetName() const { return name; }
    O_Array* GetData() const { return data; }
    int32_t CopyName(uint8_t* buffer, int32_t capacity) const;
    int32_t CopyData(uint8_t* buffer, int32_t capacity) const;
    void SetNoRender(uint16_t flag);
    uint16_t GetNoRender() const { return noRender; }
    void SetOutlineMode(uint16_t mode) { outlineMode = mode; }
    uint16_t GetOutlineMode() const { return outlineMode; }

    // ---- colours and material
    void SetColor(Colour colour, uint16_t material, int16_t which);
    // Non-zero flag: side 2, else side 0; black for kinds without geometry.
    Colour GetColor(int16_t sideFlag) const;
    uint16_t GetMaterial() const;
    void RefreshShading();

    // ---- placement edits (nothing for kinds without geometry)
    void Translate(const Vec3& vector);
    void SetPosition(const Vec3& point);
    // The centre is in world coordinates.
    void RotateAbout(const Vec3& angles, const Vec3& centre);
    void SetRotation(const Vec3& angles);
    void ScaleAbout(const Vec3& factors, const Vec3& centre);
    void SetScale(const Vec3& factors);

    // ---- predicates
    bool IsGroup() const { return kind == KIND_GROUP; }
    bool IsPrism() const { return kind == KIND_PRISM; }
    bool IsMesh() const { return kind == KIND_MESH; }
    bool IsSlab() const { return IsPrism() && shape == SHAPE_SLAB; }
    bool IsPointed() const {
        return IsPrism() && (shape == SHAPE_POINTED || shape == SHAPE_DOUBLE_POINTED);
    }
    bool IsRounded() const {
        return IsPrism() && (shape == SHAPE_ROUNDED || shape == SHAPE_DOUBLE_ROUNDED);
    }
    bool IsRoundedAlias() const { return IsRounded(); }
    bool IsRegularPolygon() const { return IsPrism() && outlineMode == OUTLINE_REGULAR; }
    bool HasApexOffset() const { return dx0 != 0 || dy0 != 0 || dx1 != 0 || dy1 != 0; }
    bool IsScaled() const;
    bool IsRotated() const;
    int16_t ApexCount() const;

    // ---- statistics
    void CountStats(ObjectStats* record) const { AddStats(record, true, true); }
    void AddStats(ObjectStats* record, bool clear, bool recurse) const;
    int32_t CountObjects(bool all) const;

    // ---- geometry: axis map, counts and surface indices
    Vec3 AxisToWorld(Fixed u, Fixed v, Fixed d) const;
    Vec2 AxisToView(const Vec3& p) const;
    uint8_t GetAxis() const { return axis; }
    int32_t OutlineCount() const { return outline ? outline->Count() : 0; }
    int32_t CapCount() const;
    int32_t RingCount() const;
    int32_t SideCount() const;
    int32_t SolidSurfaceCount() const;
    int32_t SliceCount() const;
    int32_t SurfaceCount() const;
    int32_t CapSurfaceIndex(int16_t which) const;
    int32_t SideSurfaceIndex(int32_t i, int32_t k) const;
    int32_t SliceSurfaceIndex(int32_t j) const;
    // The level count the geometry uses: 1 for shapes 1 to 3.
    int32_t EffectiveLevels() const;

    // ---- geometry builders
    void BuildGeometry();
    void BuildSlabVertices(PrismBuild* build);
    void BuildRoundedVertices(PrismBuild* build);
    void AddRing(int32_t first, Fixed ox, Fixed oy, Fixed depth, Fixed s);
    void BuildPrismFaces(const PrismBuild& build);
    void AddRenderNode(RenderNode* node);
    void FreeRenderNodes();
    void DropSurfaceFaces();
    Vec3 SurfaceNormal(int32_t s) const;
    int16_t IsValid() const;
    // Every render node in turn (the single slot or the array).
    int32_t RenderNodeCount() const;
    RenderNode* RenderNodeAt(int32_t i) const;

    // ---- update and render caches
    void UpdateWorld();
    void UpdateSurfaces();
    void ApplySlices();
    void DropEmptyFaces();
    static void GroupBounds(O_Object3D* group);
    static void AddChildNodes(O_Object3D* container, O_Object3D* object);
    static void RemoveChildNodes(O_Object3D* container, O_Object3D* object);
    static void AddContactsDeep(O_Object3D* container, O_Object3D* object);
    static void LinkContacts(O_Object3D* object, O_Object3D* other, ContactShapes* shapes = nullptr);
    static void ClearContactsDeep(O_Object3D* container, O_Object3D* object);
    void ClearContacts();
    O_Surface* SurfaceAt(int32_t index) const;
    O_Surface* GetSurface(int32_t index);
    void ResizeSurfaces(int32_t n);
    O_Face* FindFaceRecord(int32_t surfaceIndex) const;
    int16_t ContainsPoint(int16_t x, int16_t y, int16_t z) const;
    RenderNode* FindContaining(int16_t x, int16_t y, int16_t z, O_Array* list) const;

    // ---- surface connections
    void RelinkConnections();
    // Relation 0 siblings, 1 parent, 2 children; surface and peer -1 for all.
    void DisconnectSurfaces(int32_t surface, O_Object3D* peer, int32_t peerSurface, int16_t relation);
    // Removes the relation's connections to objects that are not in the list.
    void DisconnectFrom(int32_t surface, const O_Array* list, int16_t relation);

    // ---- texture references (world/texture_refs.cpp)
    void SetTexture(Texture* texture, int16_t side);
    void SetTextureAndMap(Texture* texture, int16_t side);
    // Non-zero flag: side 2, else side 0; null for kinds without geometry.
    Texture* GetTexture(int16_t sideFlag) const;
    void RemapTextures();
    void TextureExtents();

    // Told when an object stops using a texture (installed by the textures).
    static void (*releaseTexture)(Texture* texture, O_Object3D* object);

    // ---- object-level connections (kinds below 0xFF00)
    // Connects own surface `surface` with `otherSurface` of `other`, making
    // both on demand: negative when the objects are not related.
    int16_t ConnectSurfaces(int32_t surface, O_Object3D* other, int32_t otherSurface);
    // 1 when an existing surface has a connection of the relation (-1: any)
    // to the other object (null: to anything).
    int16_t HasConnections(const O_Object3D* other, int16_t relation) const;

    // ---- prism edits: surface slots follow the faces they belong to
    void SetShape(uint8_t newShape, int32_t newLevels);
    void KeepCapsOnShape(bool add);
    void KeepApexOnShape(bool add);
    void KeepRingsOnShape(int32_t newLevels);
    void SetLevels(int32_t newLevels);
    void SetAxis(uint8_t newAxis);
    void MoveRange(Fixed d0, Fixed d1);
    void MoveApexes(Fixed ddx0, Fixed ddy0, Fixed ddx1, Fixed ddy1);
    void FlipRange();
    void InsertOutlinePoint(int32_t a, const Vec2& point);
    void DeleteOutlinePoint(int32_t a);
    void AddOutlinePoints(int32_t n);
    void RemoveOutlinePoints(int32_t n);
    void MoveOutlinePoint(int32_t i, Fixed dx, Fixed dy);
    void MoveOutlineEdge(int32_t i, Fixed dx, Fixed dy);
    void EnsureSlices();
    void AddSlice(O_Plane* plane);
    // 0, or -3 when the plane is not a slice of the object (it stays the caller's).
    int16_t RemoveSlice(O_Plane* plane);
    // Slot edits of the surface array (nothing without one): an inserted slot
    // is empty; a removed slot's surface is disconnected and destroyed.
    void InsertSurfaceSlots(int32_t at, int32_t count);
    void RemoveSurfaceSlots(int32_t at, int32_t count);

    // ---- object-tree chunks ("ROOT", "PGRP", "PRSM" bodies)
    // 0; -2 cancelled; -3 memory shortage; any other value a stream result.
    int16_t SerializeRoot(O_Stream* stream);
    int16_t SerializeGroup(O_Stream* stream);
    // Tag 0 starts a read, 1 ends it; 1 take the chunk, 0 refuse it.
    int16_t CheckChunkOrder(uint32_t tag, uint16_t* seen);
    int16_t WriteChildren(O_Stream* stream);
    int16_t ReadChild(O_Stream* stream, O_Array** dropped, bool isGroup);
    int16_t SerializeConnections(O_Stream* stream, const O_Array* dropped);
    int16_t ReadName(O_Stream* stream);
    int16_t ReadData(O_Stream* stream);
    int16_t ReadUnit(O_Stream* stream);
    int16_t ReadLights(O_Stream* stream);
    int16_t SerializeColors(O_Stream* stream);
    int16_t SerializeOutline(O_Stream* stream);
    int16_t SerializeMesh(O_Stream* stream);
    int16_t SerializeSlices(O_Stream* stream);
    int16_t WriteSurfaces(O_Stream* stream);
    int16_t ReadSurface(O_Stream* stream);
    int16_t SerializePlacement(O_Stream* stream);
    // The "PLTX" body of the object's two textures.
    int16_t SerializeTextures(O_Stream* stream);

    // ---- fields
    uint16_t kind = 0;
    O_World* world = nullptr;
    O_Object3D* parent = nullptr;
    O_Array* children = nullptr;  // O_Object3D*
    O_LightList* lights = nullptr;
    O_Unit* unit = nullptr;
    O_Array* name = nullptr;  // bytes, no terminator
    O_Array* data = nullptr;
    uint16_t noRender = 0;
    uint16_t outlineMode = 0;
    uint8_t axis = 0;
    uint8_t shape = 0;
    uint16_t levels = 0;
    Fixed z0 = 0, z1 = 0;
    Fixed dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
    O_Array* outline = nullptr;       // Vec2
    O_Array* meshVertices = nullptr;  // Vec3
    O_Array* meshFaces = nullptr;     // O_Array* of uint16_t
    O_Array* slices = nullptr;        // O_Plane*
    Colour colour0 = {};
    Colour colour2 = {};
    uint16_t material = 0;
    O_Array* surfaces = nullptr;  // O_Surface*, null slots allowed
    Texture* texture0 = nullptr;
    Texture* texture2 = nullptr;
    O_Placement* localPlacement = nullptr;
    O_Placement* worldPlacement = nullptr;
    int16_t localBox[6] = {};
    int16_t worldBox[6] = {};
    O_Array* localVertices = nullptr;  // Vec3
    O_Array* worldVertices = nullptr;  // Vec3
    RenderNode* renderNode = nullptr;  // the single slot
    O_Array* renderNodes = nullptr;    // RenderNode*, from the second node on
    O_Array* projectedPoints = nullptr;   // camera records, 16 bytes
    O_Array* projectedRecords = nullptr;  // projected vertex records, 14 bytes

private:
    void SetText(O_Array** text, const uint8_t* bytes, int32_t length);
    static int32_t CopyText(const O_Array* text, uint8_t* buffer, int32_t capacity);
    void TakeUnitFrom(const O_Unit* parentUnit);
    static void AttachOne(O_Object3D* parent, O_Object3D* child, const O_Unit* parentUnit,
                          bool refreshShading = true);
    static void DetachTail(O_Object3D* parent, O_Object3D* child, const O_Unit* parentUnit);
    void RescaleGeometry(Fixed factor);
    void ReverseOutlineSlots();
    bool MeshIsValid() const;
};

// Destroys each face's index list of a mesh face list, then the list.
void DestroyMeshFaces(O_Array*& faces);

// Recomputes the world box of a group and of every group that holds it.
void RefreshGroupBoxes(O_Object3D* group);
