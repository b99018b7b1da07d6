// O_PolySet: the screen region the renderer may draw through (its window), in
// one of two modes chosen once by Init (render/poly_set.cpp):
// - GDI mode: a y-monotone polygon held as band records (PolyBand, the array
//   part), intersected in render/band_set.cpp and drawn and hit-tested through
//   GDI (render/gdi_backend.cpp, render/pick.cpp);
// - raster mode: a convex polygon of 16.16 corners and edge lines that the
//   raster fillers clip every polygon against (raster/clip.cpp).
// Screen points are window points of the drawing pane: x right, y down, 16 bit.
// An unbounded set stands for the whole target and clips nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/array.h"
#include "core/types.h"
#include "raster/clip.h"

// One horizontal cut through a GDI-mode window; both ends share one y. An end
// flagged as vertex is a corner of the outline, otherwise it lies on an edge.
struct PolyBand {
    int16_t leftX, leftY, rightX, rightY;
    int16_t leftIsVertex, rightIsVertex;
};

// Element grow steps of the two modes.
constexpr int32_t POLYSET_RASTER_GROW_STEP = 480;
constexpr int32_t POLYSET_GDI_GROW_STEP = 8;

// Band bounds of a set with no records yet.
constexpr int16_t BAND_NONE_LOW = -32000;
constexpr int16_t BAND_NONE_HIGH = 32000;

class O_PolySet : public O_Array {
public:
    int16_t bounded = 0;
    int16_t rasterFormat = 0;  // 0 GDI mode, else the target's raster flag
    // Band bounds (GDI mode): start y is the first record's (largest) y, end y
    // the last record's.
    int16_t bandLeftX = 0, bandStartY = 0, bandRightX = 0, bandEndY = 0;
    std::vector<FixedPoint> windowPoints;  // corners, clockwise
    int16_t empty = 0;
    std::vector<EdgeLine> windowEdges;     // edge i runs from corner i-1 to corner i
    Fixed minY = 0, maxY = 0, minX = 0, maxX = 0;
    // Border values the fillers compare outline edges with: copied from the
    // parent when a window is built and set by nothing else, so always 0.0.
    // They are not the window bounds above.
    Fixed borderTop = 0, borderBottom = 0, borderLeft = 0, borderRight = 0;

    using O_Array::Init;
    // ---- The renderer's operations (render/poly_set.cpp, render/band_set.cpp)
    // Empties the set and chooses its mode from the render target, the Flash
    // setting, the drawing redirect and pick mode; unbounded. Returns this.
    O_PolySet* Init();
    // The same in the mode given: 0 GDI, else raster with that format.
    O_PolySet* InitInMode(int16_t format);
    // A new window over rect (left, top, right, bottom); null with a bounded
    // parent or when nothing usable remains.
    static O_PolySet* InitRect(const O_PolySet* parent, const Rect& rect);
    // A new window = window intersected with a polygon of screen points
    // (O_Array of Point, clockwise); null for fewer than 3 points or when
    // nothing remains. The caller deletes it.
    static O_PolySet* IntersectPolygon(O_PolySet* window, const O_Array* points);
    // GDI mode. Replaces the records and bounds by the
    // band decomposition of a clockwise polygon of screen points; returns this.
    O_PolySet* FromPolygon(const O_Array* points);
    O_PolySet* FromPolygon(const Point* points, int n);
    // window intersected with polygonSet as a new set, or null; polygonSet is
    // consumed (it is itself the answer when the window is unbounded).
    static O_PolySet* Intersect(const O_PolySet* window, O_PolySet* polygonSet);

    // ---- The raster window (raster/poly_set.cpp, raster/clip.cpp)
    // A raster window over rect whatever the current mode: the fillers' own
    // tests build their windows with it. Null when too small.
    static O_PolySet* InitRect(const Rect& rect);
    // Frees the window lists, then the set; null is ignored.
    static void Delete(O_PolySet* set);

    // Raster mode: fills this set's window from a polygon of screen points,
    // clipped by the parent's window when the parent has one; marks the set
    // empty when too little remains.
    void BuildWindow(const O_PolySet* parent, const Point* points, int n);

    // Builds set's window with BuildWindow; null (the set deleted) when it is empty.
    static O_PolySet* FinishRasterWindow(O_PolySet* set, const O_PolySet* parent, const Point* points, int n);

    // Raster clipping. The out list belongs to the clipper
    // and stays valid until the next clip. 0, or -1 when nothing remains.
    int16_t ClipPolygon(const Point* points, int n, const FixedPoint** out, int* outCount,
                        int16_t margin) const;
    // Clips a segment in place; 0, or -1 when nothing remains or the window is empty.
    int16_t ClipSegment(FixedPoint* p, FixedPoint* q) const;

    // The band records.
    const PolyBand* Band(int32_t i) const { return At<PolyBand>(i); }

    static Fixed minimumWindowSize;  // 4.0 pixels; 1/16 pixel while printing
};

// The corners (left, top), (right, top), (right, bottom), (left, bottom):
// clockwise on the screen.
void RectangleCorners(const Rect& rect, Point out[4]);

// ---- The renderer's (render/poly_set.cpp)

// The unbounded GDI-mode set the 2-D views draw through (made at start-up,
// before any render target exists).
extern O_PolySet* RootPolySet;

// The polygon engine's shared lists: made at graphics start-up, freed at
// shutdown. Startup answers 0, or -4 when memory ran out.
int16_t PolyEngineStartup();
void PolyEngineShutdown();
