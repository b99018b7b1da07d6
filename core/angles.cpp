/*
 * Geometry helpers on 16-bit points: building and clipping rectangles, converting between whole
 * degrees and vectors, and computing the corners of regular polygons and turned boxes.
 * Whole-degree work reads a sine table scaled by 128, with angles first folded into 0 to 359; the
 * turned boxes instead use floating-point sine and cosine of an angle in radians. Angles run
 * counterclockwise on a y axis that points down, which is why sines are subtracted from y.
 * Outlines are drawn through the seam's move and line calls, starting and ending at the same
 * corner.
 */
#include "core/angles.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "core/drawing_seam.h"
#include "core/fixed.h"

// Truncated in double precision and limited to 127; entries 150 and 210 are
// set by hand (they are not the mirror images of 30 and 330).
const int8_t DEGREE_SINES[361] = {
    0, 2, 4, 6, 8, 11, 13, 15, 17, 20, 22, 24, 26, 28, 30, 33,
    35, 37, 39, 41, 43, 45, 47, 50, 52, 54, 56, 58, 60, 62, 63, 65,
    67, 69, 71, 73, 75, 77, 78, 80, 82, 83, 85, 87, 88, 90, 92, 93,
    95, 96, 98, 99, 100, 102, 103, 104, 106, 107, 108, 109, 110, 111, 113, 114,
    115, 116, 116, 117, 118, 119, 120, 121, 121, 122, 123, 123, 124, 124, 125, 125,
    126, 126, 126, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
    127, 127, 126, 126, 126, 125, 125, 124, 124, 123, 123, 122, 121, 121, 120, 119,
    118, 117, 116, 116, 115, 114, 113, 111, 110, 109, 108, 107, 106, 104, 103, 102,
    100, 99, 98, 96, 95, 93, 92, 90, 88, 87, 85, 83, 82, 80, 78, 77,
    75, 73, 71, 69, 67, 65, 64, 62, 60, 58, 56, 54, 52, 50, 47, 45,
    43, 41, 39, 37, 35, 33, 30, 28, 26, 24, 22, 20, 17, 15, 13, 11,
    8, 6, 4, 2, 0, -2, -4, -6, -8, -11, -13, -15, -17, -20, -22, -24,
    -26, -28, -30, -33, -35, -37, -39, -41, -43, -45, -47, -50, -52, -54, -56, -58,
    -60, -62, -63, -65, -67, -69, -71, -73, -75, -77, -78, -80, -82, -83, -85, -87,
    -88, -90, -92, -93, -95, -96, -98, -99, -100, -102, -103, -104, -106, -107, -108, -109,
    -110, -111, -113, -114, -115, -116, -116, -117, -118, -119, -120, -121, -121, -122, -123, -123,
    -124, -124, -125, -125, -126, -126, -126, -127, -127, -127, -127, -127, -127, -127, -127, -127,
    -127, -127, -127, -127, -127, -127, -126, -126, -126, -125, -125, -124, -124, -123, -123, -122,
    -121, -121, -120, -119, -118, -117, -116, -116, -115, -114, -113, -111, -110, -109, -108, -107,
    -106, -104, -103, -102, -100, -99, -98, -96, -95, -93, -92, -90, -88, -87, -85, -83,
    -82, -80, -78, -77, -75, -73, -71, -69, -67, -65, -64, -62, -60, -58, -56, -54,
    -52, -50, -47, -45, -43, -41, -39, -37, -35, -33, -30, -28, -26, -24, -22, -20,
    -17, -15, -13, -11, -8, -6, -4, -2, 0,
};

namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// Saturates instead of wrapping, so 32767 + 8 stays 32767 and does not turn negative.
int16_t Clamp16(int32_t v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

int32_t FoldDegrees(int64_t degrees) {
    // The remainder takes the sign of the dividend: -30 stays -30 and is raised to 330. The 64-bit
    // parameter lets callers fold before narrowing.
    int32_t a = int32_t(degrees % 360);
    return a < 0 ? a + 360 : a;
}

// Truncates toward zero and keeps the low 16 bits, as the feedback did.
int16_t TruncTo16(double v) {
    // Converting NaN or a value beyond int64_t is undefined in C++, so those become 0; 9.0e18 lies
    // just under 2^63.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) return 0;
    return int16_t(int64_t(v));
}

}  // namespace

void ClipRectAroundPoint(Rect& rect, Point point) {
    // Intersects rect with the square reaching 8 units each way from the point. If they do not
    // meet, the edges cross: 0 to 10 with x = 50 gives left 42 and right 10, so callers must
    // expect an empty rectangle of that form.
    rect.left = std::max<int16_t>(rect.left, Clamp16(point.x - 8));
    rect.right = std::min<int16_t>(rect.right, Clamp16(point.x + 8));
    rect.top = std::max<int16_t>(rect.top, Clamp16(point.y - 8));
    rect.bottom = std::min<int16_t>(rect.bottom, Clamp16(point.y + 8));
}

void RectFromCorners(Rect& out, Point p, Point q) {
    out.left = std::min(p.x, q.x);
    out.right = std::max(p.x, q.x);
    out.top = std::min(p.y, q.y);
    out.bottom = std::max(p.y, q.y);
}

void FrameRectFromCorners(Point p, Point q) {
    Rect r;
    RectFromCorners(r, p, q);
    SeamMoveTo(r.left, r.top);
    SeamLineTo(r.right, r.top);
    SeamLineTo(r.right, r.bottom);
    SeamLineTo(r.left, r.bottom);
    SeamLineTo(r.left, r.top);
}

int16_t DegreeSinCos(int32_t degrees, int16_t* sine, int16_t* cosine) {
    // Folded modulo 360: a single fold would index past the table outside
    // -360..720. Inside that range the results are the same (entry 360 is 0).
    int32_t a = FoldDegrees(degrees);
    int16_t s = DEGREE_SINES[a];
    // The cosine is the sine 90 degrees further on. Indices past 360 drop a turn: a = 300 reads
    // entry 30. For a = 270 the index is exactly 360, which the table's extra last entry covers.
    int16_t c = DEGREE_SINES[a + 90 > 360 ? a - 270 : a + 90];
    // Either output may be null; the cosine is also the return value.
    if (sine) *sine = s;
    if (cosine) *cosine = c;
    return c;
}

int16_t DegreesFromVector(int32_t dx, int32_t dy) {
    int32_t degrees = -90;
    // Swapping the atan2 arguments and subtracting 90 puts 0 along +x and 90 towards -y: (1, 0)
    // gives 0, (0, -1) gives 90 and (0, 1) gives -90, which becomes 270. A zero vector also ends
    // up as 270. The fraction is truncated toward zero before the turn is added.
    if (dx != 0 || dy != 0) degrees = int32_t(std::atan2(double(dx), double(dy)) * DEGREES_PER_RADIAN - 90.0);
    if (degrees < 0) degrees += 360;
    if (degrees >= 360) degrees -= 360;
    return int16_t(degrees);
}

O_Array* RegularPolygonPoints(int16_t n, int16_t cx, int16_t cy, int16_t radius,
                              int32_t startDegrees) {
    O_Array* points = new O_Array;
    if (!points) return nullptr;
    // At least one item is requested even for n of zero or less, in which case the loop is skipped
    // and an empty list is returned. On success the caller owns the list; on failure it is
    // destroyed here and null returned.
    if (points->Init(0, sizeof(Point), n > 0 ? n : 1) != ARRAY_OK) {
        points->Destroy();
        return nullptr;
    }
    // Raised by whole turns until not negative; a start of a turn or more is
    // reduced step by step below.
    double theta = startDegrees < 0 ? FoldDegrees(startDegrees) : startDegrees;
    for (int32_t i = 0; i < n; ++i) {
        // theta accumulates; computing i * 360 / n would truncate differently
        // at whole values.
        // Reduced modulo 360: subtracting one turn could leave it past the table.
        int32_t a = FoldDegrees(int64_t(theta));
        int32_t s = DEGREE_SINES[a];
        // a + 90 can reach 449, so it is folded again before indexing.
        int32_t c = DEGREE_SINES[FoldDegrees(a + 90)];
        // Products carry the table's scale of 128; adding 64 before the shift by 7 rounds to
        // nearest. As the table stops at 127, radius 100 at 0 degrees gives 12764 >> 7 = 99, one
        // short of the radius.
        Point p = {int16_t(cx + ((radius * c + 64) >> 7)), int16_t(cy - ((radius * s + 64) >> 7))};
        if (points->Append(&p) < 0) {
            points->Destroy();
            return nullptr;
        }
        // The step keeps its fraction: with n = 7 it is about 51.43, and the angles looked up are
        // 0, 51, 102 and so on.
        theta += 360.0 / n;
    }
    return points;
}

void RotatedBoxCorners(Point out[4], Point corner, Point anchor, Point delta, Fixed angle,
                       int16_t mode, int16_t draw) {
    int32_t a = corner.x, b = corner.y, d = delta.x, e = delta.y;
    out[0] = anchor;
    // Without a turn the corners come from integers alone. Anchor (10, 10), corner (50, 40) and
    // delta (5, 3) give (10, 43), (55, 43) and (55, 10); a side mode first zeroes the delta
    // component it holds fixed.
    if (angle == 0) {
        if ((mode & 7) == BOX_MOVE_SIDE_U) d = 0;
        if ((mode & 7) == BOX_MOVE_SIDE_V) e = 0;
        out[1] = {anchor.x, int16_t(b + e)};
        out[2] = {int16_t(a + d), int16_t(b + e)};
        out[3] = {int16_t(a + d), anchor.y};
    } else {
        double t = FixedToDouble(angle);
        double s = std::sin(t), c = std::cos(t);
        double dx = a - anchor.x, dy = b - anchor.y;
        // Turns the diagonal from anchor to corner into the box's own axes, giving its side
        // lengths u and v. The delta is turned the same way below, and a side mode leaves its
        // share out of one length.
        double u = dx * c - dy * s, v = dx * s + dy * c;
        if ((mode & 7) != BOX_MOVE_SIDE_U) u += d * c - e * s;
        if ((mode & 7) != BOX_MOVE_SIDE_V) v += d * s + e * c;
        int16_t lx, ly, kx, ky;
        if (mode & BOX_UNTURNED) {
            lx = TruncTo16(u), ly = 0, kx = 0, ky = TruncTo16(v);
        } else {
            lx = TruncTo16(-u * c), ly = TruncTo16(-u * s), kx = TruncTo16(-v * s), ky = TruncTo16(-v * c);
        }
        out[1] = {int16_t(anchor.x - lx), int16_t(anchor.y + ly)};
        out[3] = {int16_t(anchor.x - kx), int16_t(anchor.y - ky)};
        // For a plain corner move the opposite corner is taken straight from the integers, so it
        // matches the moved point exactly instead of gathering the truncation of two side vectors.
        // The comparison uses the whole mode, so an added flag bit selects the other branch.
        if (mode == BOX_MOVE_CORNER)
            out[2] = {int16_t(a + d), int16_t(b + e)};
        else
            out[2] = {int16_t(anchor.x - lx - kx), int16_t(anchor.y + ly - ky)};
    }
    if (draw) {
        SeamMoveTo(out[0].x, out[0].y);
        // i & 3 turns 4 into 0, so the last line returns to the anchor.
        for (int i = 1; i <= 4; ++i) SeamLineTo(out[i & 3].x, out[i & 3].y);
    }
}
