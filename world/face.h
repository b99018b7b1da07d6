// The renderer's per-object cache (RenderNode) and per-face record (O_Face):
// their fields, in the order of the records. The world model fills them when
// objects are built, moved or recoloured; the frame code reads them.
//
// Normals are unit vectors times 256 in three signed 16-bit values. Side 0 of
// a face is the inside, side 2 the outside.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/object.h"
#include "core/predicates.h"
#include "core/types.h"
#include "raster/shade_tables.h"  // SHADE_LEVELS: the last level is used for a side without lights

class O_Array;
class O_Object3D;
class O_Surface;
class O_DepthList;
class O_Placement;
class O_PolySet;
class O_RenderContext;
struct Tint;

// Sides of a face as the Observer sees it (O_Face::facing).
constexpr uint8_t FACING_NONE = 0;
constexpr uint8_t FACING_INSIDE = 1;   // side 0
constexpr uint8_t FACING_OUTSIDE = 2;  // side 2
constexpr uint8_t FACING_EDGE_ON = 3;

// A plain record, zero-filled by the world model.
struct RenderNode {
    O_Object3D* object = nullptr;
    O_Array* childList = nullptr;     // RenderNode*, element 4, grow 4; made on first use
    O_Array* faceList = nullptr;      // O_Face*
    int16_t objectBox[6] = {};        // min x, y, z, max x, y, z in the object frame
    int16_t worldBox[6] = {};         // the same in world space, whole units
    int16_t objectCentre[3] = {};
    int16_t worldCentre[3] = {};
    // 32 bits: the half-diagonal of a box in 16-bit units exceeds 32767.
    int32_t radius = 0;               // 0 without faces
    uint8_t mirror = 0;               // odd number of negative world scale factors
    uint16_t visitStamp = 0;
    uint16_t depthListStamp = 0;
    uint16_t openingStamp = 0;
    int32_t screenMin[3] = {};        // projected x, camera depth (1/64 units), projected y
    int32_t screenMax[3] = {};
    int16_t centreDepth = 0;
    int8_t outcode = 0;               // negative when culled
    uint8_t visible = 0;
    O_Array* contactList = nullptr;   // 16-byte contact records, grow 4
    int16_t sortIndex = 0;
    int16_t fixIndex = 0;
    O_DepthList* depthList = nullptr; // visible children, farthest first
    int16_t drawnCount = 0;
};

class O_Face : public O_Object {
public:
    // Stores node, surface and index, copies the index list, computes the
    // normal: 0, or -1 when no normal could be computed (or memory ran out).
    int16_t Init(RenderNode* owner, O_Surface* faceSurface, int16_t index, const O_Array* indices);
    // Frees the index list, the work list, the outline and the texture lists
    // the face holds, then the face.
    void Delete();

    // The outward normal from the object, else from the polygon: 0 or -1.
    int16_t ComputeNormal();
    // (x, y, z) scaled to length 256 in 16 bits; (0, 0, 0) for a null vector.
    static void UnitNormal(int16_t out[3], int32_t x, int32_t y, int32_t z);
    // The world normal through the temporary placements of a world update
    // (each may be null); no translation.
    void TransformGeometry(const O_Placement* scale, const O_Placement* shear,
                           const O_Placement* rotation);
    // Transforms the normal, resolves the colours and, when the node's mirror
    // flag changed, reverses the polygon.
    void Update(const O_Placement* scale, const O_Placement* shear, const O_Placement* rotation,
                bool mirrorChanged);
    // Plain colours and material from the surface or the object, lit colours
    // and shade rows from the lights.
    void ResolveColours();
    // Widens an integer box by the polygon's local (mode 1) or world vertices,
    // minima rounded down and maxima up.
    void ExtendBounds(int16_t min[3], int16_t max[3], int16_t mode) const;
    // Frees the 2-D outline list.
    void DropOutline();
    // Cuts the polygon by a plane, given the signed distances of the object's
    // local vertices to it (kept side >= 0); crossing points become local
    // vertices of the object, and the cut edge is appended to the segments
    // (entering index in the low half, leaving index in the high half).
    // 1 when a polygon of three distinct vertices remains, else 0.
    int16_t CutByPlane(const O_Array* distances, O_Array* segments);

    // The texture of a side (0 or 2): the surface's own when its own-texture
    // bit for the side is set, else the object's; null for other sides.
    class Texture* Texture(int16_t side) const;
    // The (u, v) list of a side (0 or 2), kept on the surface when it has its
    // own texture there, else on the face; made on first request. Null for
    // other sides or when memory ran out.
    O_Array* TextureVertices(int16_t side);
    // The per-frame clipped copy of a side's texture coordinates, made on
    // first request; null for other sides.
    O_Array* TextureCoords(int16_t side);
    // The face's 2-D outline in its surface plane, built on first request;
    // a surface with an own outline (bits 0x0E00) answers its own.
    O_Array* Outline();
    void BuildOutline();

    int32_t VertexCount() const;
    uint16_t VertexIndex(int32_t i) const;

    // ---- drawing for a frame (defined with the renderer's face drawing)
    // Type 1 draws the face itself with its both-sides features, type 0 the
    // features of the visible side, type 2 those of the far side; inner: the
    // Observer sees side 0. Non-zero when drawn.
    int16_t Draw(O_RenderContext* context, O_PolySet* window, int16_t inner, int16_t type, const Tint& tint);
    // The face as a possible window onto what lies behind it (the node
    // behind, drawn while its switch is set, and the first count connection
    // pieces), then its own fill and texture. Non-zero when something was
    // filled.
    int16_t DrawSide(O_RenderContext* context, O_PolySet* window, int16_t inner, RenderNode* behind,
                     int16_t uncoveredSwitch, O_Array* pieces, RenderNode* stop, int32_t count, O_Face* caller,
                     int16_t callerInner, const Tint& tint);

    RenderNode* node = nullptr;
    O_Surface* surface = nullptr;     // none for faces without a surface object
    int16_t surfaceIndex = 0;
    O_Array* vertexIndices = nullptr; // uint16_t indices into the object's vertex lists
    Colour colourSide0 = {};
    Colour colourSide2 = {};
    int16_t objectNormal[3] = {};     // unit normal x 256, object frame, outward
    int16_t worldNormal[3] = {};      // unit normal x 256, world
    Colour litColourSide0 = {};
    Colour litColourSide2 = {};
    uint16_t material = 0;
    O_Array* outline = nullptr;       // 2-D Fixed points in the surface plane, on demand
    O_Array* textureCoords[2] = {};   // side 0, side 2: 8-byte (u, v) pairs
    O_Array* clippedTextureCoords[2] = {};
    const uint8_t* shadeRow[2] = {};  // 168-byte shade-table rows of side 0, side 2
    O_Array* clippedList = nullptr;   // the index list to draw this frame
    O_Array* workList = nullptr;      // clipping buffer, uint16_t, grow 4
    uint8_t facing = FACING_NONE;
    uint8_t clippedAway = 0;
    // The shade levels behind shadeRow (row 31 without lights), kept so the
    // rows can be looked up once the shade tables exist.
    int16_t shadeLevel[2] = {};
};

// A point on the segment a-b where the signed distance, da at a and db at b,
// is zero.
Vec3 CrossingPoint(const Vec3& a, const Vec3& b, double da, double db);
// The index of the object's local vertex equal to the point, appending it when
// there is none: -1 when 16-bit indices could not address a new one.
int32_t AddVertexUnique(O_Object3D* object, const Vec3& point);

// Where the shade tables start: 32 rows of 168 bytes; null until the raster
// back end builds them (the rows then stay null).
extern const uint8_t* ShadeTableBase;
constexpr int32_t SHADE_ROW_BYTES = 168;

// What flattening a face reads: the renderer's face record (its world normal
// and vertex indices) and the owning object's world vertices (12-byte
// points). The world model fills it from an object and one of its surfaces.
struct FaceProjectionSource {
    const O_Face* face;
    O_Array* worldVertices;
};

// Picks the axis from the face's world normal when *axis is 0 (x wins ties,
// then y) and stores it, then appends the face's vertices flattened onto the
// plane of the two other axes to target. 0, or the first failing Append's
// result (-1 locked target, -4 no memory); a face index beyond the vertex
// list gives -2.
int16_t ProjectFaceToPlane(const FaceProjectionSource& source, O_Array* target, int16_t* axis);
