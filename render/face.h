// The renderer's per-object cache (RenderNode) and per-face record (O_Face):
// their fields, in the order of the records. The world model fills them when
// objects are built, moved or recoloured; the frame code reads them.
#pragma once

#include <cstdint>

#include "core/object.h"
#include "core/types.h"

class O_Array;
class O_Object3D;
class O_Surface;
class O_DepthList;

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
    int16_t radius = 0;               // 0 without faces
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
};
