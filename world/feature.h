// O_Feature: a 2-D polygon placed on one side of a surface (a door, a window,
// a painted panel, a picture): its outline in its own coordinates, a 2-D
// placement into the surface's plane, colour, material, an optional texture,
// a name and a free data text.
//
// Side 0 lies on the inside of the surface, side 2 on the outside, side 1 goes
// through it. The feature keeps what the renderer uses every frame: the
// outline in the owner object's local and world coordinates, texture
// coordinates, lit colours and shade rows per side, and for see-through
// features the pieces of the surface's shared lists it is cut through.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/object.h"
#include "core/types.h"

class O_Surface;
class O_Object3D;
class O_Placement;
class O_Stream;
class O_PolySet;
class O_RenderContext;
class O_Face;
class Texture;
struct RenderNode;

// Kinds.
constexpr uint16_t FEATURE_BLANK = 10;
constexpr uint16_t FEATURE_POLYGON = 6;
constexpr uint16_t FEATURE_KIND_POLYGON = FEATURE_POLYGON;

// Outline modes of the drawing tools.
constexpr uint16_t FEATURE_MODE_POLYGON = 1;
constexpr uint16_t FEATURE_MODE_RECTANGLE = 2;
constexpr uint16_t FEATURE_MODE_REGULAR = 3;

// Chunk tags of the feature body.
constexpr uint32_t FEATURE_CHUNK_TAG = 0x46454154;  // "FEAT"
constexpr uint32_t FEATURE_NAME_TAG = 0x4E414D45;   // "NAME"
constexpr uint32_t FEATURE_DATA_TAG = 0x44415441;   // "DATA"
constexpr uint32_t FEATURE_COLOUR_TAG = 0x434F4C52; // "COLR"
constexpr uint32_t FEATURE_TEXTURE_TAG = 0x53465458; // "SFTX"
constexpr uint32_t TEXTURE_ID_TAG = 0x54584944;     // "TXID"
constexpr uint32_t TEXTURE_ATTRIBUTES_TAG = 0x54415452; // "TATR"
constexpr uint32_t FEATURE_OUTLINE_TAG = 0x504F4C59; // "POLY"

// The renderer's per-vertex records: camera space (x, depth, z in 1/64 units
// and a flag word, overwritten by packed 16-bit screen points once
// projected) and projected (screen x, y, depth, reciprocal, camera x, z).
constexpr int32_t CAMERA_VERTEX_BYTES = 16;
constexpr int32_t PROJECTED_VERTEX_BYTES = 14;

// Set by the gallery while it builds item icons under a progress display of
// its own: readers then report no progress (kept with the object-tree
// chunks).
extern int16_t IconBuildingFlag;

// Four 16-bit values handed from a see-through face or feature to what is
// drawn behind it: strength below 0x1000 is no tint, 0xF000 and up opaque.
struct Tint {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint16_t strength;
};

class O_Feature : public O_Object {
public:
    // ---- virtual operations, in the design's order
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    // Reads or writes the FEAT body (the surface handles the header and side).
    virtual int16_t Serialize(O_Stream* stream);
    virtual void Init();
    void Destroy() override;
    virtual uint16_t SetMode(uint16_t value);  // answers the mode stored
    // Re-derives everything that depends on the outline and the placement.
    virtual void Rebuild();

    uint16_t GetMode() const { return mode; }

    // ---- texts (raw bytes, no terminator)
    void SetName(const uint8_t* text, int32_t length);
    void SetData(const uint8_t* text, int32_t length);
    O_Array* GetName() const { return name; }
    O_Array* GetData() const { return data; }
    // The length copied, or -1 when there is no text or it does not fit.
    int16_t CopyName(uint8_t* buffer, int32_t capacity) const;
    int16_t CopyData(uint8_t* buffer, int32_t capacity) const;
    // 1: not drawn in the 3-D views.
    void SetTag(uint16_t value) { hidden = value; }
    uint16_t GetKind() const { return kind; }

    // ---- shape (outline indices; each edit but Rescale and the point
    // count edits ends with Rebuild)
    void MakePolygon(const O_Array* points, Fixed x, Fixed y);
    int32_t PointCount() const { return outline ? outline->Count() : 0; }
    void InsertPoint(int32_t index, const Vec2& point);
    void DeletePoint(int32_t index);
    void AddPoints(int32_t n);
    void RemovePoints(int32_t n);
    void MovePoint(int32_t index, Fixed dx, Fixed dy);
    void MoveEdge(int32_t index, Fixed dx, Fixed dy);
    void Rescale(Fixed factor);

    // ---- placement, 2-D, each followed by Rebuild
    void Translate(Fixed dx, Fixed dy);
    void SetPosition(Fixed x, Fixed y);
    void RotateAbout(Fixed angle, const Vec2& centre);
    void SetAngle(Fixed angle);
    void ScaleAbout(Fixed sx, Fixed sy, const Vec2& centre);
    void SetScale(Fixed sx, Fixed sy);

    // ---- appearance
    void SetColor(Colour value, uint16_t materialCode);
    Colour GetColor() const { return colour; }
    uint16_t GetMaterial() const { return material; }
    void ChangeTexture(Texture* value);
    void SetTexture(Texture* value);
    Texture* GetTexture() const { return texture; }
    O_Array* GetMappedTexCoords() const { return texCoords; }
    O_Array* GetFrameTexCoords() const { return frameTexCoords; }
    // Lit colours and shade rows of both sides.
    void Shade();

    // ---- predicates
    bool IsPolygon() const;
    bool IsScaled() const;
    bool IsRotated() const;
    bool IsRegularPolygon() const { return kind == FEATURE_POLYGON && mode == FEATURE_MODE_REGULAR; }
    void NoOp() {}

    // ---- FEAT body handlers
    int16_t ReadName(O_Stream* stream);
    int16_t ReadData(O_Stream* stream);
    int16_t SerializeColor(O_Stream* stream);
    int16_t SerializeTexture(O_Stream* stream);
    int16_t SerializeOutline(O_Stream* stream);

    // ---- geometry (feature_geometry.cpp)
    void ProjectVertices();
    void WorldVertices();
    void RemapTexture();
    // Widens an integer box by the local (which = 1) or world vertices.
    void ExtendBounds(int16_t min[3], int16_t max[3], int16_t which) const;
    void MapVertices(int16_t min[3], int16_t max[3], int16_t which) const {
        ExtendBounds(min, max, which);
    }

    // ---- pieces of the owner surface's shared lists (feature_pieces.cpp)
    void MergeAcross(int32_t lo, int32_t hi, int16_t a);
    void SplitAcross(int32_t lo, int32_t hi, int16_t a);
    void UpdateShared();

    // ---- drawing (feature_drawing.cpp)
    // Once per world stamp: camera and screen vertices; 1 when visible.
    int16_t PrepareDraw(O_RenderContext* context, int16_t clip);
    void Draw(O_RenderContext* context, O_PolySet* window, int16_t insideSeen, int16_t side,
              RenderNode* behindSpace, int16_t uncoveredFlag, O_Array* sharedList,
              O_Array* pieceList, RenderNode* behindObject, int32_t count, O_Face* face,
              int16_t faceSide, const Tint& tint);

    // ---- fields, in the design's order
    O_Surface* owner = nullptr;
    uint16_t kind = 0;
    O_Array* name = nullptr;            // bytes, grow 16
    O_Array* data = nullptr;            // bytes, grow 16
    O_Array* texCoords = nullptr;       // (u, v) Fixed pairs, one per outline point
    O_Array* frameTexCoords = nullptr;  // the renderer's per-frame copy
    Texture* texture = nullptr;         // not owned
    const uint8_t* shadeRow[2] = {};    // inside, outside
    O_Array* screenVertices = nullptr;  // projected vertex records (14 bytes)
    uint16_t hidden = 0;
    uint16_t mode = 0;
    O_Array* outline = nullptr;         // Vec2, feature coordinates
    Colour colour = {};
    uint16_t material = 0;
    Colour shadedColour[2] = {};        // inside, outside
    O_Placement* placement = nullptr;   // 2-D: feature to surface-plane coordinates
    O_Array* localVertices = nullptr;   // Vec3, owner object's local coordinates
    O_Array* worldVertices = nullptr;   // Vec3
    uint16_t drawStamp = 0;
    uint8_t drawVisible = 0;
    O_Array* viewVertices = nullptr;    // camera-space records (16 bytes)
    O_Array* pieces[2] = {};            // int32_t indices into the surface's shared[a]
    uint16_t uncovered[2] = {};
};

// Installs what the surfaces and the textures call of the feature classes
// (done once at start-up; again by whoever replaced the tables).
void InstallFeatureClassOps();

// Texture coordinates of an outline with the texture's mapping settings and
// the object's unit scale, into *coords (made when null); false when there
// is no mapping to apply.
bool MapTextureOnto(Texture* texture, const O_Array* outline, O_Array** coords, double unitScale);

// The face record a surface is drawn by: the first one bound, else the first
// of the list that replaced it once a second record bound; null when none.
O_Face* SurfaceFaceRecord(const O_Surface* surface);
