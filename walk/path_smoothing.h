// Walk-path smoothing: a denser list of path points that runs through every
// key of a range of the recorded path along a uniform Catmull-Rom spline, in
// position and in the three angles (modulo a full turn), with more in-between
// points on long segments than on short ones. Movie export films the list.
// The spline works in doubles; points go back to Fixed at the end.
#pragma once

#include <cstdint>

#include "core/fixed.h"

class O_Array;

// A new list of new O_PathPoint references (the caller frees both, see
// DestroyPathList), keys first .. last in that order (backwards when first >
// last) with in-between points; null when the range does not lie within the
// path. `factor` is about the number of in-between points per segment.
O_Array* SmoothPath(const O_Array* path, int16_t first, int16_t last, int16_t factor);

// The distance of two keys over position (world units) and angles (1/256
// turns, each difference taken the short way round).
double PathKeyDistance(const Vec3& positionA, const Vec3& anglesA, const Vec3& positionB, const Vec3& anglesB);
// B + (B - A) / 2, the half step rounded toward minus infinity.
void ExtrapolatePosition(Vec3* out, const Vec3& a, const Vec3& b);
// 2B - A, not wrapped.
void ReflectAngles(Vec3* out, const Vec3& a, const Vec3& b);
// Appends K0 and `count` points between K0 and K1. Positions and angles of
// K-1, K0, K1, K2 in that order.
void AppendSegmentPoints(O_Array* list, const Vec3 positions[4], const Vec3 angles[4], int32_t count);
// Appends the spline point at t between K0 and K1.
void InterpolatePathPoint(O_Array* list, const Vec3 positions[4], const Vec3 angles[4], double t);
// Uniform Catmull-Rom through p1 (t = 0) and p2 (t = 1).
double CatmullRom(double p0, double p1, double p2, double p3, double t);
// The same on the circle of 256; the result is not brought into 0 .. 256.
double CatmullRomAngle(double a0, double a1, double a2, double a3, double t);
