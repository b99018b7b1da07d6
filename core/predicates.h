// Plane-geometry questions of the editing views, outline editors and
// surface code: sides of segments, turn directions, nearness to an edge,
// perpendicular feet, and flattening a face onto its dominant plane.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"

class O_Array;

// Side codes of PointSide and PointSideLoose.
constexpr int16_t SIDE_POSITIVE = 0;   // cross product > 0
constexpr int16_t SIDE_NEGATIVE = 1;   // cross product < 0
constexpr int16_t SIDE_COLLINEAR = 2;
constexpr int16_t SIDE_DEGENERATE = 3;

// Side of p against the directed segment a -> b: 3 when a = b or p = a (p = b
// gives 2), else 1 for a negative cross product (b - a) x (p - a), 0 for a
// positive one, 2 when collinear.
int16_t PointSide(Point p, Point a, Point b);

// As PointSide, but a collinear p ahead of a in the segment's direction gives 3.
int16_t PointSideLoose(Point p, Point a, Point b);

// Turn of three Fixed points: 1 when (x0 - x1)(y2 - y1) > (y0 - y1)(x2 - x1),
// 0 when less, 2 when equal, 3 when the first or last point equals the middle.
int16_t FixedTurn(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed x2, Fixed y2);

// Direction of travel of a polygon of 2-D Fixed points: 1 or 0, the FixedTurn
// code for a triangle, 2 when the extremes do not separate (all points on one
// line), -1 below three points. The points are not changed.
int16_t PolygonOrientation(const Vec2* points, int32_t count);
int16_t PolygonOrientation(O_Array* points);

// 1 when the screen point is within 5 pixels of the segment: a 3-pixel box
// test, then a distance along one axis (not Euclidean).
int16_t PointNearSegment(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Foot of the perpendicular from (px, py) on the line through the two points.
Point FootOfPerpendicular(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The vector from (px, py) to its foot on the line through the two points.
void PerpendicularToLine(Vec2* out, Fixed px, Fixed py, Fixed x1, Fixed y1, Fixed x2, Fixed y2);

// For the chain a, b, c, d: whether n inserted between b and c keeps the
// chain's turn direction.
int16_t InsertionKeepsTurn(Point a, Point b, Point d, Point c, Point n);

// The same test under the name the editing views use, arguments in the same
// positions.
inline int16_t PointInTriangle(Point a, Point b, Point c, Point d, Point p) {
    return InsertionKeepsTurn(a, b, c, d, p);
}

// Whether three points each keep a consistent side against three edges.
int16_t SameSideTest(Point p1, Point p2, Point p3, Point p4, Point p5, Point p6);

// Projection axis codes of ProjectFaceToPlane (world/face.h): the world axis
// dropped.
constexpr int16_t PROJECT_CHOOSE = 0;
constexpr int16_t PROJECT_DROP_X = 1;  // keeps (y, z)
constexpr int16_t PROJECT_DROP_Y = 2;  // keeps (z, x)
constexpr int16_t PROJECT_DROP_Z = 3;  // keeps (x, y)

// The axis ProjectFaceToPlane chooses for a world normal (x wins ties, then
// y), and a point with that axis dropped.
int16_t DominantAxis(const int16_t normal[3]);
Vec2 FlattenPoint(const Vec3& v, int16_t axis);

