// O_RenderContext: the camera of the real-time renderer and its frame driver.
// It holds the Observer's position (whole world units, z up) and orientation
// (byte angles, 256 to a turn) with their Q15 sines and cosines, the render
// options, the view size and lens with the reciprocal tables that turn the
// perspective division into a look-up, the power-of-two plane slopes the
// frustum tests shift by, the enclosing object and the state of the frame in
// progress. RenderFrame draws one picture of the world into the current
// drawing target. The Observer derives from it and overrides the position,
// orientation and movement slots, calling back into these.
//
// Number formats: camera space is x right, y forward (depth), z up, each a
// signed 32-bit count of 1/64 world units. A packed screen point holds x in
// its low and y in its high 16 bits, relative to the view centre, y up.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/object.h"
#include "core/orientation.h"
#include "core/types.h"

class O_Feature;
class O_Object3D;
class O_PolySet;
class O_World;
struct RenderNode;

// Option bits of the render option word (SetOptions / GetOptions).
constexpr uint16_t OPTION_SEE_INTO = 1 << 0;
constexpr uint16_t OPTION_SEE_OUT = 1 << 1;
constexpr uint16_t OPTION_CONNECTIONS = 1 << 2;
constexpr uint16_t OPTION_EDGES = 1 << 3;
constexpr uint16_t OPTION_FILL = 1 << 4;
constexpr uint16_t OPTION_SHADING = 1 << 5;
constexpr uint16_t OPTION_KEPT = 1 << 6;  // no effect; survives the round trip
constexpr uint16_t OPTION_WHITE_FACES = 1 << 7;
constexpr uint16_t OPTION_BLACK_OUTLINES = 1 << 8;
constexpr uint16_t OPTION_TINT = 1 << 9;
constexpr uint16_t OPTION_DITHER = 1 << 10;
constexpr uint16_t OPTION_COLLECT_EXTENTS = 1 << 11;
constexpr uint16_t OPTION_TEXTURES = 1 << 12;
constexpr int16_t OPTION_COUNT = 13;
// The option word of the default rendering preferences.
constexpr uint16_t DEFAULT_RENDER_OPTIONS = 0x143F;

// Indices of the option flags.
enum RenderOption : int16_t {
    RO_SEE_INTO, RO_SEE_OUT, RO_CONNECTIONS, RO_EDGES, RO_FILL, RO_SHADING, RO_KEPT,
    RO_WHITE_FACES, RO_BLACK_OUTLINES, RO_TINT, RO_DITHER, RO_COLLECT_EXTENTS, RO_TEXTURES,
};

// Filler flags derived from the options, handed to every polygon fill.
constexpr uint16_t FILLER_OUTLINE = 0x04;
constexpr uint16_t FILLER_FILL = 0x08;
constexpr uint16_t FILLER_DITHER = 0x10;
constexpr uint16_t FILLER_COLLECT = 0x20;

// Indices of the trig values, in their stored order.
enum TrigIndex : int16_t { TRIG_MSIN_ROLL, TRIG_MSIN_PITCH, TRIG_MSIN_HEADING, TRIG_COS_ROLL, TRIG_COS_PITCH, TRIG_COS_HEADING };

// 256 Q15 sines (32768 stored as 32767), and the core's 256 Q7 sines
// (clamped to -128..127), which the Observer's steps use too.
extern const int16_t SineTableQ15[256];
inline const int8_t (&SineTableQ7)[256] = TURN_SINES;

// A camera-space vertex: 1/64 units and the clipping flags (bits 1, 2, 4, 8:
// the planes right, top, left, bottom the vertex lies on; negative: outside).
struct CameraVertex {
    int32_t x;
    int32_t depth;
    int32_t z;
    int32_t flags;
};
static_assert(sizeof(CameraVertex) == 16);

// A projected vertex: screen x and y, depth in whole units, F / depth in
// whole units, camera x and z in whole units. 14 bytes as the object keeps
// them.
#pragma pack(push, 2)
struct ProjectedVertex {
    int16_t sx;
    int16_t sy;
    int16_t depth;
    int32_t reciprocal;
    int16_t x;
    int16_t z;
};
#pragma pack(pop)
static_assert(sizeof(ProjectedVertex) == 14);

// After projection the start of a camera array holds one packed screen point
// per vertex (vertex i at 4 x i bytes), so the faces' index lists address
// them by vertex index. The point of vertex i, x low and y high.
inline const uint32_t* PackedPoints(const O_Array* camera) {
    return camera ? static_cast<const uint32_t*>(camera->Data()) : nullptr;
}

// Sizes of the four reciprocal tables, in entries.
constexpr int32_t RECIPROCAL_TABLE_SIZES[4] = {8192, 2048, 1024, 128};
// The largest focal scale.
constexpr int16_t FOCAL_SCALE_MAX = 8191;

// What the frame driver asks of the framework: the rectangle of the current
// drawing target, its erase to white, and whether the user asked to stop a
// long frame. The defaults take the render target's bounds (else the current
// context's clip box) and the drawing layer's EraseRect and
// UserAbortRequested; a pane installs its own rectangle, tests a stop.
struct RenderFrameServices {
    void (*targetRect)(Rect* out);
    void (*eraseRect)(const Rect& rect);
    int16_t (*userAbortRequested)();
};
extern RenderFrameServices RenderFrameHooks;
// Installs a table (null entries take the defaults); returns the previous one.
RenderFrameServices InstallRenderFrameServices(const RenderFrameServices& services);

class O_RenderContext : public O_Object {
public:
    // ---- virtual operations, in slot order after WriteTo
    virtual void Init(O_World* world);
    // Frees the boundary list, the tables, the view polygon, the scratch lists
    // and the context.
    void Destroy() override;
    // Whole units; nothing when unchanged, else locates the Observer and
    // touches the world.
    virtual void SetPosition(int16_t x, int16_t y, int16_t z);
    // 16.16 values rounded to whole units (halves up, saturated at 32767),
    // through the virtual SetPosition.
    virtual void SetPositionFixed(Fixed x, Fixed y, Fixed z);
    // Byte angles (low bytes kept); nothing when unchanged.
    virtual void SetAngles(int16_t roll, int16_t pitch, int16_t heading);
    // Zeroes pitch and roll when either is set.
    virtual void Level();
    // Steps relative to where the Observer looks, and turns.
    virtual void Move(int16_t forward, int16_t sideways, int16_t up, int16_t turnHeading, int16_t turnPitch,
                      int16_t turnRoll);
    // The same, stopped by the faces of the objects it would pass through.
    virtual void MoveWithCollision(int16_t forward, int16_t sideways, int16_t up, int16_t turnHeading,
                                   int16_t turnPitch, int16_t turnRoll);

    // ---- options, angles, place, view
    void SetOptions(uint16_t word);
    uint16_t GetOptions(uint16_t mask) const;
    // 16.16 angles in 1/256 turn; the trig is computed exactly, not read from
    // the table, and lasts until the angle bytes change.
    void SetAnglesExact(Fixed roll, Fixed pitch, Fixed heading);
    // The enclosing node becomes the world root's, then the Observer is
    // located and the world touched.
    void RelocateFromRoot();
    void SetViewSize(int16_t halfWidth, int16_t halfHeight);
    void SetZoom(int16_t numerator, int16_t denominator);
    // Draws one frame into the current drawing target.
    void RenderFrame(int16_t interruptibleFrame);
    // After a frame with collected extents, moves the Observer so that the
    // collected box fills a view of aspect width : height.
    void FitExtents(int16_t width, int16_t height);

    // ---- internal steps
    void RefreshTrig();
    void LocateObserver();
    void AllocReciprocalTables();
    void FreeReciprocalTables();
    void BuildReciprocalTables();
    void BuildProjectionShifts();
    // Counts a node visit or face pass; every 25th polls for a stop and shows
    // the busy cursor once the frame has run 30 ticks. Answers the
    // interrupted flag.
    uint16_t CountVisit();
    // The enclosing node; the world root's when none is held.
    RenderNode* EnclosingNode();
    bool Option(RenderOption o) const { return optionFlags[o] != 0; }
    // F / d through the tables (d in the units the tables are indexed by:
    // below 0x10000).
    uint32_t Reciprocal(int32_t d) const;

    // ---- per-object steps (render nodes and visibility)
    // The sphere against the view: -1 when culled, else the overflow planes
    // it crosses (1 right, 2 top, 4 left, 8 bottom); the centre depth (whole
    // units) comes out.
    int16_t ClassifySphere(const int16_t centre[3], int32_t radius, int16_t* centreDepth) const;
    // World vertices (Vec3 of Fixed) into camera vertices (resized to match).
    void TransformVertices(const O_Array* worldVertices, O_Array* cameraVertices) const;
    // Camera vertices into packed screen points over the start of the same
    // array, and into projected records when given; min and max, when given,
    // take the bounds (x, depth in 1/64 units, y).
    void ProjectVertices(O_Array* cameraVertices, O_Array* projected, int32_t* min, int32_t* max) const;
    // Face preparation and clipping (faces side).
    int16_t PrepareFaces(O_Array* faceList, const O_Array* worldVertices, O_Array* cameraVertices,
                         int16_t outcode);
    int16_t PrepareFeatureFaces(O_Feature* feature, int16_t outcode);

    // ---- fields, in the record's order
    O_World* world = nullptr;
    uint8_t optionFlags[OPTION_COUNT] = {};
    uint16_t fillerFlags = 0;
    int16_t position[3] = {};       // x, y, z whole units
    uint16_t roll = 0, pitch = 0, heading = 0;
    int16_t trig[6] = {};           // TrigIndex order, Q15
    RenderNode* enclosingNode = nullptr;
    O_Array* boundaryList = nullptr;  // RenderNode*, grow 4
    int16_t zoomNumerator = 0, zoomDenominator = 0;
    int16_t focalScale = 0;         // f, 0..8191
    uint16_t visitCounter = 0;
    uint16_t interruptible = 0;
    uint32_t* reciprocal0 = nullptr;  // 8192 entries
    uint16_t* reciprocal1 = nullptr;  // 2048
    uint16_t* reciprocal2 = nullptr;  // 1024
    uint16_t* reciprocal3 = nullptr;  // 128
    int16_t halfWidth = 0, halfHeight = 0;
    O_Array* viewPolygon = nullptr;   // 4 packed points
    // Depth and lateral shift of the left/right planes, then of the top/bottom.
    int16_t sideShifts[4] = {};
    // ceil(sqrt(4^depth shift + 4^lateral shift)); 32 bits, as steep lenses
    // take it past 16.
    int32_t sideNorms[2] = {};
    int16_t clampX = 0, clampY = 0;
    int16_t overflowShifts[2] = {};   // depth (at most 14), lateral (8)
    int32_t overflowNorm = 0;
    uint32_t frameStartTick = 0;
    uint16_t interrupted = 0;
    int16_t extents[6] = {};          // min x, y, z, max x, y, z
    O_Array* indexScratch = nullptr;  // uint16_t
    O_Array* vertexScratch = nullptr; // CameraVertex

    // Live contexts, so that freeing a render node can let go of it.
    O_RenderContext* nextLive = nullptr;
};

// A render node is being freed: every live context holding it as its
// enclosing node or in its boundary list goes back to the world root.
void RenderContextsForgetNode(const RenderNode* node);

// Puts the renderer behind the world's feature drawing (the first context's
// Init does it): camera, projection, windows, fills, textures and drawing
// through.
void InstallRendererFeatureServices();
