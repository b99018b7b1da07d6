// O_Feature as far as the design features stand on it: a 2-D outline placed
// on one side of a surface, with its outline mode, colour and material, its
// 2-D placement in the surface's plane and its outline in world coordinates.
//
// This is the least the design features need until the surface-feature
// classes (reading, writing, texturing, shading, pieces across connected
// surfaces) land; they replace this file, keeping these names and meanings.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/object.h"
#include "core/types.h"

class O_Surface;
class O_Placement;
class O_Stream;

constexpr uint16_t FEATURE_KIND_POLYGON = 6;

class O_Feature : public O_Object {
public:
    // ---- virtual operations, in the design's order
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    virtual int16_t Serialize(O_Stream* stream) { return 0; }
    // Kind 10, mode 0, an empty outline, a 2-D placement, white, opaque.
    virtual void Init();
    void Destroy() override;
    virtual uint16_t SetMode(uint16_t newMode);
    // The outline through the placement, the surface's plane and the owner's
    // world placement into world vertices.
    virtual void Rebuild();

    // Copies the points (Vec2) as the outline and makes the feature a polygon.
    void MakePolygon(const Vec2* points, int32_t count);
    uint16_t GetMode() const { return mode; }
    Colour GetColor() const { return colour; }
    uint16_t GetMaterial() const { return material; }
    void SetColor(Colour c, uint16_t m) { colour = c, material = m; }
    void SetTag(uint16_t value) { tag = value; }
    uint16_t GetTag() const { return tag; }
    int32_t PointCount() const { return outline ? outline->Count() : 0; }

    // Outline edits in the feature's own coordinates; each ends with Rebuild.
    void Translate(Fixed dx, Fixed dy);
    void MovePoint(int32_t i, Fixed dx, Fixed dy);
    void MoveEdge(int32_t i, Fixed dx, Fixed dy);
    void InsertPoint(int32_t at, const Vec2& point);
    void DeletePoint(int32_t i);

    O_Surface* owner = nullptr;
    uint16_t kind = 0;
    uint16_t hidden = 0;
    uint16_t mode = 0;
    uint16_t tag = 0;
    O_Array* outline = nullptr;        // Vec2
    Colour colour = {};
    uint16_t material = 0;
    O_Placement* placement = nullptr;  // 2-D form
    O_Array* worldVertices = nullptr;  // Vec3
};
