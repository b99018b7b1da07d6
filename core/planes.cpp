#include "core/planes.h"

#include <cmath>

#include "core/array.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double COEFFICIENT_LIMIT = 32767.0;
constexpr Fixed FIXED_PI = 0x0003243F;

// Divides all four by |v| / limit when |v| exceeds the limit, so v becomes
// +-limit with its sign.
void LimitBy(double v, double k[4]) {
    double m = std::fabs(v);
    if (m <= COEFFICIENT_LIMIT) return;
    double f = m / COEFFICIENT_LIMIT;
    for (int i = 0; i < 4; ++i) k[i] /= f;
}

}  // namespace

Vec3* Vec3Sub(Vec3* out, const Vec3& a, const Vec3& b) {
    *out = Vec3Sub(a, b);
    return out;
}

Vec3* Vec3Add(Vec3* out, const Vec3& a, const Vec3& b) {
    *out = {FixedAdd(a.x, b.x), FixedAdd(a.y, b.y), FixedAdd(a.z, b.z)};
    return out;
}

Vec2* Vec2Sub(Vec2* out, const Vec2& a, const Vec2& b) {
    *out = {FixedSub(a.x, b.x), FixedSub(a.y, b.y)};
    return out;
}

Vec2* Vec2Add(Vec2* out, const Vec2& a, const Vec2& b) {
    *out = {FixedAdd(a.x, b.x), FixedAdd(a.y, b.y)};
    return out;
}

Fixed CirclePoints(O_Array* target, Fixed cx, Fixed cy, Fixed vx, Fixed vy, int16_t n) {
    bool zero = vx == 0 && vy == 0;
    Fixed start = zero ? 0 : DoubleToFixed(std::atan2(FixedToDouble(vy), FixedToDouble(vx)));
    // Appending after a failed emptying would mix old and new points.
    if (target->SetCount(0) != ARRAY_OK || n <= 0) return start;

    double x = FixedToDouble(cx), y = FixedToDouble(cy);
    double dx = FixedToDouble(vx), dy = FixedToDouble(vy);
    double r = std::sqrt(dx * dx + dy * dy);
    double step = TWO_PI / n;
    double theta = zero ? 0.0 : std::atan2(dy, dx);
    for (int32_t i = 0; i < n; ++i) {
        // The first point is the given one exactly: converting it back from
        // the circle can miss it by a raw unit.
        Vec2 p = i == 0 ? Vec2{FixedAdd(cx, vx), FixedAdd(cy, vy)}
                        : Vec2{DoubleToFixed(x + r * std::cos(theta)),
                               DoubleToFixed(y + r * std::sin(theta))};
        if (target->Append(&p) < 0) break;
        theta -= step;
    }
    return start;
}

void PlaneFromPointsD(const Vec3& p1, const Vec3& p2, const Vec3& p3, double* a, double* b,
                      double* c, double* d) {
    // In world units: on raw values a, b and c would scale by 2^32 but d by 2^48.
    double x2 = FixedToDouble(p2.x), y2 = FixedToDouble(p2.y), z2 = FixedToDouble(p2.z);
    double x1 = FixedToDouble(p1.x) - x2, y1 = FixedToDouble(p1.y) - y2,
           z1 = FixedToDouble(p1.z) - z2;
    double x3 = FixedToDouble(p3.x) - x2, y3 = FixedToDouble(p3.y) - y2,
           z3 = FixedToDouble(p3.z) - z2;
    double k[4];
    k[0] = z1 * y3 - y1 * z3;
    k[1] = x1 * z3 - z1 * x3;
    k[2] = y1 * x3 - x1 * y3;
    k[3] = -(x2 * k[0] + y2 * k[1] + z2 * k[2]);
    // d first, then a, b and c in turn.
    LimitBy(k[3], k);
    for (int i = 0; i < 3; ++i) LimitBy(k[i], k);
    *a = k[0];
    *b = k[1];
    *c = k[2];
    *d = k[3];
}

void PlaneFromPoints(const Vec3& p1, const Vec3& p2, const Vec3& p3, Fixed* a, Fixed* b,
                     Fixed* c, Fixed* d) {
    double k[4];
    PlaneFromPointsD(p1, p2, p3, &k[0], &k[1], &k[2], &k[3]);
    *a = DoubleToFixed(k[0]);
    *b = DoubleToFixed(k[1]);
    *c = DoubleToFixed(k[2]);
    *d = DoubleToFixed(k[3]);
}

Fixed PointPlaneDistance(Fixed x, Fixed y, Fixed z, Fixed a, Fixed b, Fixed c, Fixed d) {
    if (a == 0 && b == 0 && c == 0) return DoubleToFixed(COEFFICIENT_LIMIT);
    double da = FixedToDouble(a), db = FixedToDouble(b), dc = FixedToDouble(c);
    double distance = (da * FixedToDouble(x) + db * FixedToDouble(y) + dc * FixedToDouble(z) +
                       FixedToDouble(d)) /
                      std::sqrt(da * da + db * db + dc * dc);
    // Limited like "no plane": the conversion would wrap from 32768.0 and
    // make a far point look near.
    if (distance > COEFFICIENT_LIMIT) distance = COEFFICIENT_LIMIT;
    if (distance < -COEFFICIENT_LIMIT) distance = -COEFFICIENT_LIMIT;
    return DoubleToFixed(distance);
}

Vec3* AxisRotationBetween(Vec3* out, const Vec3& first, const Vec3& second, int16_t type) {
    *out = {0, 0, 0};
    Fixed u1, u2, w1, w2;
    switch (type) {
        case AXIS_X: u1 = first.y, u2 = first.z, w1 = second.y, w2 = second.z; break;
        case AXIS_Y: u1 = first.z, u2 = first.x, w1 = second.z, w2 = second.x; break;
        case AXIS_Z: u1 = first.x, u2 = first.y, w1 = second.x, w2 = second.y; break;
        default: return out;
    }
    Fixed g;
    if (u1 == w1 && u2 == w2) {
        g = FIXED_PI;
    } else if (u1 == FixedNegate(w1) && u2 == FixedNegate(w2)) {
        g = 0;
    } else {
        // atan2 of a zero projection is 0.
        double difference = std::atan2(double(u2), double(u1)) - std::atan2(double(w2), double(w1));
        g = DoubleToFixed(difference) - FIXED_PI;
    }
    if (type == AXIS_X) out->y = g;
    if (type == AXIS_Y) out->x = g;
    if (type == AXIS_Z) out->z = g;
    return out;
}
