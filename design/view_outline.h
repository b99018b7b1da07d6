// ViewOutline: the cached 2-D picture of one design item in one orthographic
// view: the item's vertices projected to pixels, the vertices that form its
// outline there, its boxes and centre and its in-plane rotation. The item
// draws itself, answers hit tests and draws the XOR feedback of its drags
// through it. The record re-projects lazily: an edit marks it dirty and the
// next draw projects again.
//
// Pixel points in the point list are absolute (before the view's pixel origin
// is subtracted); the points callers hand in and get back (hit tests,
// feedback, handle offsets) are relative to the view's pixel origin, as the
// pane's own pixels are.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"
#include "design/ortho_view.h"

class O_Array;
class O_Layer;
class O_Surface;
class O_Face;

// Outline kinds.
constexpr int16_t OUTLINE_FOOTPRINT = 1;
constexpr int16_t OUTLINE_PROFILE = 2;
constexpr int16_t OUTLINE_BOX = 4;

// Handle kinds of HitHandle.
constexpr int16_t HANDLE_NONE = 0;
constexpr int16_t HANDLE_VERTEX = 1;
constexpr int16_t HANDLE_EDGE = 2;
constexpr int16_t HANDLE_SIDE = 4;
constexpr int16_t HANDLE_BODY = 8;

struct OutlineItem;

// Draws the features of one surface of a face the view shows (the design
// features' DrawInView), with the item's edge-on flag already set.
using OutlineFeatureHook = void (*)(OutlineItem* item, O_Surface* surface);

// The drawing record an item hands its outline.
struct OutlineItem {
    O_Array* worldVertices;   // Vec3
    const O_Layer* layer;     // null: no layer (features shown, never hidden by it)
    O_Array* faces;           // O_Face*: the render cache's face list
    const void* renderCache;  // the item's render node
    OrthoView* view;
    Colour colour;
    Vec3 position;
    Vec3 rotation;
    int16_t boxMin[3];
    int16_t boxMax[3];
    uint16_t outlineMode;
    int16_t editable;  // 1 drawn plainly, 0 (locked) in the checkered style
    int16_t edgeOn;
    OutlineFeatureHook drawFeatures;
    void* owner;  // the item itself, for the hook
};

struct ViewOutline {
    O_Array* indexList;  // uint16_t vertex numbers
    O_Array* pointList;  // PixelPair, absolute pixels
    OrthoView* view;
    Rect box;            // whole world units, v up
    int32_t maxH, maxV, minH, minV;  // pixel box, absolute
    int32_t centreH, centreV;
    int16_t dirty;
    int16_t kind;
    int16_t rotation;

    // A zero-filled, initialised record; null when memory ran out.
    static ViewOutline* New();
    // Both lists, dirty, kind 1: 0 or -4.
    int16_t Init();
    void Free();
    void SetView(OrthoView* v) { view = v; }
    void SetDirty(int16_t flag) { dirty = flag; }

    void Build(O_Array* vertices, int16_t flat, int16_t axis, int32_t ringSize, int16_t shape,
               int32_t levels, Fixed a, Fixed b);
    void Project(const OutlineItem* item);
    Fixed ProjectVertex(const Vec3& vertex, int16_t axis) const;
    void SetPixelBox(const int16_t cornerA[3], const int16_t cornerB[3]);

    void Draw(OutlineItem* item);
    void DrawFaces(OutlineItem* item);
    void DrawSelected(const OutlineItem* item, int16_t index);
    void DrawHandles();
    PixelPair HandleOffset(int16_t kind, int16_t index) const;

    int16_t HitTest(const OutlineItem* item, O_Array* faces, Point point, int16_t mask,
                    int16_t tolerance);
    int16_t HitFace(const OutlineItem* item, O_Array* faces, Point* point, int16_t mask);
    int16_t HitHandle(Point* point, int16_t* index, int16_t* vertex, int16_t mode);

    // XOR feedback, drawn in the pen mode the caller set.
    void DrawMoveFeedback(int32_t dh, int32_t dv);
    void DrawRotateFeedback(PixelPair offset, int16_t degrees);
    int16_t DrawScaleFeedback(Point anchor, Fixed scaleH, Fixed scaleV);
    int16_t DrawVertexFeedback(Point point, int16_t index, int16_t check);
    int16_t DrawEdgeVertexFeedback(Point point, int16_t index);
    void DrawCornerFeedback(Point point, Fixed angle, int16_t index);
    void DrawSideFeedback(Point point, Fixed angle, int16_t index);
    int16_t DrawEdgeFeedback(PixelPair offset, int16_t index, int16_t handleKind);
    void DrawPolygonFeedback(Point point);
    void DrawPolygonFeedback2(Point point);

    // Helpers: the outline's vertex count and its i-th vertex (wrapping) relative
    // to the view origin.
    int32_t OutlineCount() const;
    Point OutlinePoint(int32_t i) const;
    Point VertexPoint(int32_t vertex) const;

private:
    // Fills the index list from the rings; false when an index falls outside
    // the vertex list.
    bool BuildFromRings(O_Array* vertices, int16_t axis, int32_t ringSize, int16_t shape,
                        int32_t levels, Fixed a, Fixed b);
    void DrawClosed(const Point* points, int32_t count);
};
