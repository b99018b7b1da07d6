/*
 * Turns cross products into small side codes, measures points against lines and flattens 3-D
 * points by dropping an axis. The side and turn tests multiply in 64-bit integers, and the chain
 * and edge tests then require groups of the resulting codes to agree. Polygon orientation copies
 * the vertices to a scratch array, judges them by the index order of their extremes and hands a
 * triangle to the Fixed turn test. No state is kept between calls.
 */
#include "core/predicates.h"

#include <algorithm>
#include <cstdlib>

#include "core/array.h"

namespace {

// Cross products of 16-bit differences need more than 32 bits for large spans.
int64_t Cross(Point p, Point a, Point b) {
    return int64_t(b.x - a.x) * int64_t(p.y - a.y) - int64_t(b.y - a.y) * int64_t(p.x - a.x);
}

// Zero has no sign here, so a zero difference on either side gives false.
bool SameSign(int32_t u, int32_t v) { return (u > 0 && v > 0) || (u < 0 && v < 0); }

// A group of side codes agrees when all lie in {1, 2} or all in {0, 2}.
bool SidesAgree(const int16_t* codes, int n, int16_t side) {
    for (int i = 0; i < n; ++i)
        if (codes[i] != side && codes[i] != SIDE_COLLINEAR) return false;
    return true;
}

// Codes 0 and 1 together fail, and a single SIDE_DEGENERATE fails the group. Three collinear codes
// pass.
bool GroupPasses(int16_t c0, int16_t c1, int16_t c2) {
    const int16_t codes[3] = {c0, c1, c2};
    return SidesAgree(codes, 3, SIDE_NEGATIVE) || SidesAgree(codes, 3, SIDE_POSITIVE);
}

int16_t TurnOf(const Vec2& p0, const Vec2& p1, const Vec2& p2) {
    return FixedTurn(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
}

// Indices of the extreme vertices; strict comparisons keep the first of
// equal candidates.
struct Extremes {
    int32_t minY, maxY, minX, maxX;
};

Extremes FindExtremes(const Vec2* pts, int32_t count) {
    Extremes e{0, 0, 0, 0};
    for (int32_t i = 1; i < count; ++i) {
        if (FixedCompare(pts[i].y, pts[e.minY].y) < 0) e.minY = i;
        if (FixedCompare(pts[i].y, pts[e.maxY].y) > 0) e.maxY = i;
        if (FixedCompare(pts[i].x, pts[e.minX].x) < 0) e.minX = i;
        if (FixedCompare(pts[i].x, pts[e.maxX].x) > 0) e.maxX = i;
    }
    return e;
}

// Truncation toward zero of a foot coordinate, cut to 16 bits.
int16_t TruncatedCoordinate(long double v) { return int16_t(int32_t(int64_t(v))); }

}  // namespace

int16_t PointSide(Point p, Point a, Point b) {
    if ((a.x == b.x && a.y == b.y) || (p.x == a.x && p.y == a.y)) return SIDE_DEGENERATE;
    int64_t cross = Cross(p, a, b);
    if (cross < 0) return SIDE_NEGATIVE;
    if (cross > 0) return SIDE_POSITIVE;
    return SIDE_COLLINEAR;
}

int16_t PointSideLoose(Point p, Point a, Point b) {
    int16_t side = PointSide(p, a, b);
    if (side != SIDE_COLLINEAR) return side;
    // Ahead includes b itself and points beyond it. With a = (0, 0) and b = (4, 0), p = (9, 0)
    // gives 3 and p = (-2, 0) stays 2. One axis is enough, as the other difference is zero on an
    // axis-parallel segment.
    bool ahead = SameSign(p.x - a.x, b.x - a.x) || SameSign(p.y - a.y, b.y - a.y);
    return ahead ? SIDE_DEGENERATE : SIDE_COLLINEAR;
}

int16_t FixedTurn(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
    Fixed e = FixedSub(x2, x1), f = FixedSub(y2, y1);
    Fixed a = FixedSub(x0, x1), b = FixedSub(y0, y1);
    if ((e == 0 && f == 0) || (a == 0 && b == 0)) return 3;
    // Exact products: comparing rounded high and low words misordered
    // whole-number products and the 1.0 shortcut.
    int64_t af = int64_t(a) * int64_t(f);
    int64_t be = int64_t(b) * int64_t(e);
    if (af > be) return 1;
    if (af == be) return 2;
    return 0;
}

// The direction of the points held in a scratch list, which it shortens.
static int16_t OrientationOfScratch(O_Array* pts) {
    // Each round either answers or drops one vertex, so count, data pointer and extremes are taken
    // afresh.
    for (;;) {
        int32_t n = pts->Count();
        const Vec2* p = static_cast<const Vec2*>(pts->Data());
        if (n < 3) return -1;
        if (n == 3) return TurnOf(p[0], p[1], p[2]);
        Extremes e = FindExtremes(p, n);
        // All points on one horizontal or vertical line: fewer than three
        // distinct extremes, and no direction of travel.
        if (e.minY == e.maxY || e.minX == e.maxX) return 2;
        // The extremes are just two vertices, at opposite corners of the bounding box. Two indices
        // have no cyclic order, so a vertex must go before the direction can be read.
        bool onlyTwo = (e.minY == e.minX && e.maxY == e.maxX) || (e.minY == e.maxX && e.maxY == e.minX);
        if (!onlyTwo) {
            // Left, lowest, right, highest is one fixed tour of the bounding box; the direction
            // follows from whether the vertex indices rise or fall along it.
            int32_t order[4] = {e.minX, e.minY, e.maxX, e.maxY};
            int32_t l[4];
            int k = 0;
            // A vertex that is extreme in two neighbouring roles counts once.
            for (int32_t index : order)
                if (k == 0 || l[k - 1] != index) l[k++] = index;
            if (k < 3 || l[2] == l[0]) return 2;
            // Answers 1 when the first three indices fall cyclically, 0 when they rise. Indices 0,
            // 1, 2 give 0, and so do 1, 2, 0, which only start elsewhere; 0, 2, 1 give 1. This
            // matches the FixedTurn codes.
            if (l[2] < l[1]) return (l[1] < l[0] || l[0] < l[2]) ? 1 : 0;
            return (l[1] < l[0] && l[0] < l[2]) ? 1 : 0;
        }
        pts->Delete(e.minY);
    }
}

int16_t PointNearSegment(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    int32_t minX = std::min(x1, x2), maxX = std::max(x1, x2);
    int32_t minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (px < minX - 3 || px > maxX + 3 || py < minY - 3 || py > maxY + 3) return 0;
    int64_t dx = int64_t(x1) - x2, dy = int64_t(y1) - y2;
    // Horizontal distance from the line at height py. It divides by dy, so callers must rule out
    // dy == 0 first.
    auto horizontalOffset = [&] { return int64_t(px) - (x1 - (int64_t(y1) - py) * dx / dy); };
    // Beside the segment's x range only the horizontal distance counts, so a horizontal segment
    // gets no slack past its ends.
    if (px < minX || px > maxX) {
        if (dy == 0) return 0;
        return std::llabs(horizontalOffset()) <= 5 ? 1 : 0;
    }
    if (dx != 0) {
        int64_t v = int64_t(py) - (y1 - (int64_t(x1) - px) * dy / dx);
        if (std::llabs(v) <= 5) return 1;
    }
    // Steep segments need this second test: for (0, 0) to (10, 20), the point (9, 10) is 8 off
    // vertically but 4 off horizontally, and passes.
    if (py >= minY && py <= maxY && dy != 0 && std::llabs(horizontalOffset()) <= 5) return 1;
    return 0;
}

Point FootOfPerpendicular(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // These two returns also catch coinciding points, so n below cannot be zero.
    if (x1 == x2) return {x1, py};
    if (y1 == y2) return {px, y1};
    // Extended precision, as the old floating-point unit kept the
    // intermediate values.
    long double a = y2 - y1, b = x1 - x2;
    long double c = (long double)y1 * x2 - (long double)y2 * x1;
    // The line is ax + by + c = 0 and its perpendicular through the point is ay - bx = m; the foot
    // is where they meet. For (0, 4) and the line (0, 0) to (4, 4), m = 16 and n = 32 give (2, 2).
    long double m = a * py - b * px;
    long double n = a * a + b * b;
    return {TruncatedCoordinate((-a * c - b * m) / n), TruncatedCoordinate((a * m - b * c) / n)};
}

void PerpendicularToLine(Vec2* out, Fixed px, Fixed py, Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
    // Unsigned subtraction wraps where a signed one could overflow.
    if (x1 == x2) {
        *out = {Fixed(uint32_t(x1) - uint32_t(px)), 0};
        return;
    }
    if (y1 == y2) {
        *out = {0, Fixed(uint32_t(y1) - uint32_t(py))};
        return;
    }
    long double fx1 = FixedToDouble(x1), fy1 = FixedToDouble(y1);
    long double fx2 = FixedToDouble(x2), fy2 = FixedToDouble(y2);
    long double fpx = FixedToDouble(px), fpy = FixedToDouble(py);
    long double a = fy2 - fy1, b = fx1 - fx2;
    long double c = fy1 * fx2 - fy2 * fx1;
    long double m = a * fpy - b * fpx;
    long double n = a * a + b * b;
    long double footX = (-a * c - b * m) / n;
    long double footY = (a * m - b * c) / n;
    *out = {LongDoubleToFixed(footX - fpx), LongDoubleToFixed(footY - fpy)};
}

// The parameter order puts d before c, although c comes first in the chain. With a = (0, 4), b =
// (0, 0), c = (4, 0), d = (4, 4), n = (2, -1) gives 1, while n = (2, 1) dents the chain and gives
// 0.
int16_t InsertionKeepsTurn(Point a, Point b, Point d, Point c, Point n) {
    int16_t s1 = PointSideLoose(a, b, c);
    int16_t s2 = PointSideLoose(a, b, n);
    // Without a usable turn at b, only the new edge from b to n is checked.
    if (s1 == SIDE_DEGENERATE) return s2 != SIDE_DEGENERATE ? 1 : 0;
    int16_t s3 = PointSideLoose(b, n, c);
    int16_t s4 = PointSideLoose(n, c, d);
    const int16_t rest[3] = {s2, s3, s4};
    int16_t side = s1 == SIDE_POSITIVE ? SIDE_POSITIVE : SIDE_NEGATIVE;  // 1 and 2 go with 1
    return SidesAgree(rest, 3, side) ? 1 : 0;
}

// Tests p4, p6 and p5 in turn against three directed edges each. Codes must agree within a group,
// but the groups may take different sides.
int16_t SameSideTest(Point p1, Point p2, Point p3, Point p4, Point p5, Point p6) {
    if (!GroupPasses(PointSide(p4, p2, p1), PointSide(p4, p5, p2), PointSide(p4, p6, p2))) return 0;
    if (!GroupPasses(PointSide(p6, p1, p2), PointSide(p6, p5, p2), PointSide(p6, p5, p4))) return 0;
    if (!GroupPasses(PointSide(p5, p2, p6), PointSide(p5, p4, p6), PointSide(p5, p4, p3))) return 0;
    return 1;
}

// Both forms work on a scratch copy, as the search drops vertices; without
// memory for it the answer is -1, as for too few points.
int16_t PolygonOrientation(const Vec2* points, int32_t count) {
    O_Array* scratch = new O_Array;
    if (!scratch) return -1;
    int16_t result = -1;
    if (scratch->Init(0, sizeof(Vec2), 4) == ARRAY_OK && count > 0 && scratch->SetCount(count) == ARRAY_OK) {
        HugeCopy(scratch->Data(), points, count * int32_t(sizeof(Vec2)));
        result = OrientationOfScratch(scratch);
    }
    scratch->Destroy();
    return result;
}

int16_t PolygonOrientation(O_Array* points) {
    if (!points) return -1;
    O_Array* scratch = new O_Array;
    if (!scratch) return -1;
    int16_t result = -1;
    if (scratch->Init(0, sizeof(Vec2), 4) == ARRAY_OK && points->CopyTo(scratch) == ARRAY_OK)
        result = OrientationOfScratch(scratch);
    scratch->Destroy();
    return result;
}

int16_t DominantAxis(const int16_t n[3]) {
    // Held in 32 bits because the magnitude of -32768 does not fit 16.
    int32_t ax = std::abs(int32_t(n[0])), ay = std::abs(int32_t(n[1])), az = std::abs(int32_t(n[2]));
    if (ax >= ay && ax >= az) return PROJECT_DROP_X;
    if (ay >= ax && ay >= az) return PROJECT_DROP_Y;
    return PROJECT_DROP_Z;
}

Vec2 FlattenPoint(const Vec3& v, int16_t axis) {
    // The kept axes follow the cycle x, y, z, x, so a face's turn direction matches the sign of
    // its dropped normal component whichever axis goes.
    switch (axis) {
        case PROJECT_DROP_X: return {v.y, v.z};
        case PROJECT_DROP_Y: return {v.z, v.x};
        default: return {v.x, v.y};
    }
}
