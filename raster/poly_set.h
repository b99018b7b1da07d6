// Convex raster windows of the polygon sets and the 16.16 clipping the raster
// fillers and line drawers use against them: polygons, segments, and segments
// against a port's clip rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "core/array.h"
#include "core/types.h"

struct FixedPoint {
    Fixed x;
    Fixed y;
    bool operator==(const FixedPoint&) const = default;
};

// The line a*x + b*y + c = 0 through two window corners; negative inside a
// window whose corners run clockwise on the screen (y down).
struct EdgeLine {
    Fixed a;
    Fixed b;
    Fixed c;
};

void MakeEdgeLine(const FixedPoint& p1, const FixedPoint& p2, EdgeLine* out);

// The raster-mode part of a polygon set: a convex window of 16.16 corners.
// The array part holds the band records of GDI-mode sets.
class O_PolySet : public O_Array {
public:
    int16_t bounded = 0;
    int16_t rasterFormat = 0;
    std::vector<FixedPoint> windowPoints;  // corners, clockwise
    int16_t empty = 0;
    std::vector<EdgeLine> windowEdges;     // edge i runs from corner i-1 to corner i
    Fixed minY = 0, maxY = 0, minX = 0, maxX = 0;
    // Border values the fillers compare outline edges with: copied from the
    // parent when a window is built and set by nothing else, so always 0.0.
    Fixed borderTop = 0, borderBottom = 0, borderLeft = 0, borderRight = 0;

    // A new raster window covering rect; null when nothing usable remains.
    static O_PolySet* InitRect(const Rect& rect);
    // A new window = this window intersected with a polygon of screen points
    // (the polygon alone when this set has no window); null when empty.
    O_PolySet* IntersectPolygon(const Point* points, int n) const;
    static void Delete(O_PolySet* set);

    // Clips a polygon of 16-bit points against the window; the out list belongs
    // to the clipper and stays valid until the next clip. 0, or -1 when nothing remains.
    int16_t ClipPolygon(const Point* points, int n, const FixedPoint** out, int* outCount,
                        int16_t margin) const;
    // Clips a segment in place; 0, or -1 when nothing remains or the window is empty.
    int16_t ClipSegment(FixedPoint* p, FixedPoint* q) const;

    // Fills this set's window from a polygon of screen points, clipped by the
    // parent's window when the parent has one; marks the set empty when too
    // little remains.
    void BuildWindow(const O_PolySet* parent, const Point* points, int n);

    static Fixed minimumWindowSize;  // 4.0 pixels; 1/16 pixel while printing
};

// Clips a 16.16 segment (y1 <= y2) in place to the rectangle shrunk by a quarter
// pixel on every side; 0 when end 1 then lies inside that rectangle, else -1.
int16_t ClipSegmentToRect(const Rect& rect, Fixed* x1, Fixed* y1, Fixed* x2, Fixed* y2);

// Move (x1, y1) along the segment onto x = value (or y = value).
void IntersectAtX(Fixed* x1, Fixed* y1, Fixed value, Fixed x2, Fixed y2);
void IntersectAtY(Fixed* x1, Fixed* y1, Fixed value, Fixed x2, Fixed y2);
