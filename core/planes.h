// World-space geometry on Fixed values: component-wise vector sums, points on
// a circle, the plane through three points, a point's distance from a plane
// and the rotation between two projected vectors.
#pragma once

#include <cstdint>

#include "core/fixed.h"

class O_Array;

// Component-wise wrapping sums and differences into out; each returns out.
Vec3* Vec3Sub(Vec3* out, const Vec3& a, const Vec3& b);
Vec3* Vec3Add(Vec3* out, const Vec3& a, const Vec3& b);
Vec2* Vec2Sub(Vec2* out, const Vec2& a, const Vec2& b);
Vec2* Vec2Add(Vec2* out, const Vec2& a, const Vec2& b);

// Replaces the points of target (an array of Vec2) by n points on the circle
// about (cx, cy) through (cx + vx, cy + vy), that point first, the others at
// decreasing angles 2 pi / n apart. Answers the first point's angle in
// radians (0 for a zero radius). A locked target is left as it was.
Fixed CirclePoints(O_Array* target, Fixed cx, Fixed cy, Fixed vx, Fixed vy, int16_t n);

// The plane a x + b y + c z + d = 0 through three points, computed in world
// units and scaled down where needed so that every coefficient lies within
// +-32767. Three collinear points give all zeros.
void PlaneFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3, Fixed* a, Fixed* b,
                     Fixed* c, Fixed* d);
// The same coefficients as doubles, without the conversion.
void PlaneFromPointsD(const Vec3& p1, const Vec3& p2, const Vec3& p3, double* a, double* b,
                      double* c, double* d);

// Signed distance of (x, y, z) from the plane, limited to +-32767.0; 32767.0
// when a, b and c are all 0 (no plane).
Fixed PointPlaneDistance(Fixed x, Fixed y, Fixed z, Fixed a, Fixed b, Fixed c, Fixed d);

// Axis types of AxisRotationBetween: the plane the vectors are projected on.
constexpr int16_t AXIS_X = 1;  // (y, z)
constexpr int16_t AXIS_Y = 2;  // (z, x)
constexpr int16_t AXIS_Z = 3;  // (x, y)

// A rotation triple in the placement's angle order (about y, about x, about
// z) turning about one axis by the angle between the two vectors' projections
// less pi: equal projections give pi, opposite ones 0. Answers out.
Vec3* AxisRotationBetween(Vec3* out, const Vec3& first, const Vec3& second, int16_t type);
