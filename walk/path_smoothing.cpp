/*
 * Walks a range of path keys segment by segment with a window of four neighbouring keys, appending
 * each segment's start key and then points sampled at even steps of the spline parameter. The
 * number of samples follows the segment's length against the average, measured over position and
 * angles together. Where the window reaches past an end of the range, a phantom key is
 * extrapolated from the two nearest ones. Angles are folded before each blend so that they turn
 * the short way round.
 */
#include "walk/path_smoothing.h"

#include <cmath>

#include "core/array.h"
#include "walk/observer.h"

namespace {

constexpr double TURN = 256.0;
constexpr double HALF_TURN = 128.0;

double D(Fixed v) { return v / 65536.0; }

// Into 0 .. 256; 256 itself stays.
double IntoTurn(double a) {
    while (a > TURN) a -= TURN;
    while (a < 0) a += TURN;
    return a;
}

// x moved by a turn so that it lies within half a turn of y.
double FoldToward(double x, double y) {
    // At most one turn is moved, so both values must already be close to the circle's range: 250
    // toward 10 becomes -6, and 10 toward 250 becomes 266.
    if (x - y > HALF_TURN) return x - TURN;
    if (x - y < -HALF_TURN) return x + TURN;
    return x;
}

double Square(double v) { return v * v; }

Fixed Component(const Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

void AppendPoint(O_Array* list, const Vec3& position, const Vec3& angles) {
    O_PathPoint* point = NewPathPoint(position, angles);
    // A point the list refuses has no owner, so it is destroyed here and the list stays one point
    // shorter.
    if (point && list->Append(&point) < 0) point->Destroy();
}

const O_PathPoint* Key(const O_Array* path, int32_t index) { return *path->At<O_PathPoint*>(index); }

}  // namespace

double PathKeyDistance(const Vec3& pa, const Vec3& aa, const Vec3& pb, const Vec3& ab) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        sum += Square(D(Component(pa, k)) - D(Component(pb, k)));
        double d = IntoTurn(D(Component(aa, k))) - IntoTurn(D(Component(ab, k)));
        if (d > HALF_TURN) d -= TURN;
        if (d < -HALF_TURN) d += TURN;
        sum += Square(d * 1.0);
    }
    return std::sqrt(sum);
}

void ExtrapolatePosition(Vec3* out, const Vec3& a, const Vec3& b) {
    auto half = [](Fixed from, Fixed to) { return FixedAdd(to, FixedSub(to, from) >> 1); };
    *out = {half(a.x, b.x), half(a.y, b.y), half(a.z, b.z)};
}

void ReflectAngles(Vec3* out, const Vec3& a, const Vec3& b) {
    auto reflect = [](Fixed from, Fixed to) { return FixedSub(FixedAdd(to, to), from); };
    *out = {reflect(a.x, b.x), reflect(a.y, b.y), reflect(a.z, b.z)};
}

double CatmullRom(double p0, double p1, double p2, double p3, double t) {
    // Three levels of linear blends over knots at -1, 0, 1 and 2. The second level leaves out its
    // halving, which the last line makes up: at t = 0, a1 and a2 are both p1, b1 is 2 * p1 and the
    // result is p1.
    double a1 = -t * p0 + (t + 1) * p1;
    double a2 = (1 - t) * p1 + t * p2;
    double a3 = (2 - t) * p2 + (t - 1) * p3;
    double b1 = (1 - t) * a1 + (t + 1) * a2;
    double b2 = (2 - t) * a2 + t * a3;
    return ((1 - t) * b1 + t * b2) / 2.0;
}

double CatmullRomAngle(double a0, double a1, double a2, double a3, double t) {
    a0 = IntoTurn(a0);
    a1 = IntoTurn(a1);
    a2 = IntoTurn(a2);
    a3 = IntoTurn(a3);
    // Each fold comes just before its pair is used: A1 takes a1 unfolded.
    a0 = FoldToward(a0, a1);
    double A1 = -t * a0 + (t + 1) * a1;
    a1 = FoldToward(a1, a2);
    double A2 = (1 - t) * a1 + t * a2;
    a2 = FoldToward(a2, a3);
    double A3 = (2 - t) * a2 + (t - 1) * a3;

    A1 = FoldToward(IntoTurn(A1), IntoTurn(A2));
    A2 = IntoTurn(A2);
    A3 = IntoTurn(A3);
    // Halved here and not at the end as in CatmullRom, because a doubled angle could not be folded
    // correctly.
    double B1 = ((1 - t) * A1 + (t + 1) * A2) / 2.0;
    A2 = FoldToward(A2, A3);
    double B2 = ((2 - t) * A2 + t * A3) / 2.0;

    B2 = IntoTurn(B2);
    B1 = FoldToward(IntoTurn(B1), B2);
    // With B1 at 250 and B2 at 10, B1 was folded to -6, so t = 0.25 gives -2 and not 190.
    return (1 - t) * B1 + t * B2;
}

void InterpolatePathPoint(O_Array* list, const Vec3 p[4], const Vec3 a[4], double t) {
    Fixed out[6];
    for (int k = 0; k < 3; ++k) {
        out[k] = DoubleToFixed(CatmullRom(D(Component(p[0], k)), D(Component(p[1], k)), D(Component(p[2], k)),
                                          D(Component(p[3], k)), t));
        out[3 + k] = DoubleToFixed(CatmullRomAngle(D(Component(a[0], k)), D(Component(a[1], k)),
                                                   D(Component(a[2], k)), D(Component(a[3], k)), t));
    }
    AppendPoint(list, {out[0], out[1], out[2]}, {out[3], out[4], out[5]});
}

void AppendSegmentPoints(O_Array* list, const Vec3 p[4], const Vec3 a[4], int32_t count) {
    AppendPoint(list, p[1], a[1]);
    // A count of 3 gives t = 0.25, 0.5 and 0.75; K1 itself is left to the next segment or to
    // SmoothPath's last append.
    for (int32_t i = 1; i <= count; ++i) InterpolatePathPoint(list, p, a, i * (1.0 / (count + 1)));
}

O_Array* SmoothPath(const O_Array* path, int16_t first, int16_t last, int16_t factor) {
    if (!path) return nullptr;
    int32_t step = first < last ? 1 : -1;
    int32_t n = (int32_t(last) - first) * step + 1;
    int32_t keys = path->Count();
    // Both ends must lie in the path, not only the length of the range.
    if (n > keys || first < 0 || last < 0 || first >= keys || last >= keys) return nullptr;
    O_Array* list = NewArray(0, sizeof(O_PathPoint*), 4);
    if (!list) return nullptr;
    if (n == 1) {
        AppendPoint(list, Key(path, first)->position, Key(path, first)->angles);
        return list;
    }

    double total = 0;
    for (int32_t i = first; i != last; i += step) {
        const O_PathPoint* a = Key(path, i);
        const O_PathPoint* b = Key(path, i + step);
        total += PathKeyDistance(a->position, a->angles, b->position, b->angles);
    }
    double average = total / n;  // over the keys, not the segments

    // The window K-1, K0, K1, K2; the keys beyond either end are phantoms.
    Vec3 p[4], a[4];
    p[1] = Key(path, first)->position;
    a[1] = Key(path, first)->angles;
    p[2] = Key(path, first + step)->position;
    a[2] = Key(path, first + step)->angles;
    // The phantom before the first key continues the line backwards, by half a step for positions
    // and a whole one for angles: keys 10 and 20 give 5 and 0.
    ExtrapolatePosition(&p[0], p[2], p[1]);
    ReflectAngles(&a[0], a[2], a[1]);
    for (int32_t k0 = first; k0 != last; k0 += step) {
        int32_t k2 = k0 + 2 * step;
        // Multiplying by step makes the test work in both directions: from 5 down to 2, k0 = 3
        // gives k2 = 1, already past the end.
        if ((k2 - last) * step <= 0) {
            p[3] = Key(path, k2)->position;
            a[3] = Key(path, k2)->angles;
        } else {
            ExtrapolatePosition(&p[3], p[1], p[2]);
            ReflectAngles(&a[3], a[1], a[2]);
        }
        // Identical keys leave nothing to share out: no in-between points.
        int32_t count = 0;
        // With factor 2, three keys whose segments measure 30 and 60 have an average of 30 and get
        // 2 and 4 points; fractions are cut off.
        if (average != 0) count = int32_t((PathKeyDistance(p[1], a[1], p[2], a[2]) * factor) / average);
        AppendSegmentPoints(list, p, a, count);
        for (int k = 0; k < 3; ++k) {
            p[k] = p[k + 1];
            a[k] = a[k + 1];
        }
    }
    AppendPoint(list, Key(path, last)->position, Key(path, last)->angles);
    return list;
}
