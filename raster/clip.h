// Clipping of the raster path in 16.16 fixed point: the edge lines of a convex
// window, polygons and textured polygons clipped against it (Sutherland-
// Hodgman, one pass per window edge), segments against a window or a port's
// clip rectangle, and the texture coordinate at a cut point. The window clips
// themselves are O_PolySet members (raster/poly_set.h). Results: 0 when
// something remains, -1 when nothing does.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"

class O_PolySet;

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

// A vertex of a perspective-textured polygon: screen x, y and a depth value
// linear on the screen (a reciprocal distance). Its texture coordinate (u, v
// as a Vec2) travels in a parallel list.
struct TexVertex {
    Fixed x;
    Fixed y;
    Fixed z;
    bool operator==(const TexVertex&) const = default;
};

// a = y2 - y1, b = x1 - x2, both shifted by one count so that the larger
// magnitude has its top bit at bit 15, then c = -(a*x1 + b*y1). Equal points
// give the zero line, which window building never asks for.
void MakeEdgeLine(const FixedPoint& p1, const FixedPoint& p2, EdgeLine* out);

// Clips a polygon of TexVertex with parallel texture coordinates against a
// raster window; the out lists belong to the clipper and stay valid until the
// next textured clip.
int16_t ClipTexturedPolygon(const O_PolySet* window, const TexVertex* vertices, const Vec2* coords,
                            int n, const TexVertex** outVertices, const Vec2** outCoords,
                            int* outCount, int16_t margin);

// The texture coordinate at cut vertex c, a fraction t of the way from a to b,
// corrected for perspective through the depths.
Vec2 InterpolateTexturePoint(const TexVertex& a, const Vec2& ca, const TexVertex& b,
                             const Vec2& cb, Fixed t, const TexVertex& c);

// Clips a 16.16 segment in place to the rectangle shrunk by a quarter pixel on
// every side (the ends in either order); 0 when end 1 then lies inside that
// rectangle, else -1.
int16_t ClipSegmentToRect(const Rect& rect, Fixed* x1, Fixed* y1, Fixed* x2, Fixed* y2);

// Move (x1, y1) along the segment onto x = value (or y = value).
void IntersectAtX(Fixed* x1, Fixed* y1, Fixed value, Fixed x2, Fixed y2);
void IntersectAtY(Fixed* x1, Fixed* y1, Fixed value, Fixed x2, Fixed y2);
