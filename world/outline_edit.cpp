/*
 * Reshapes 2D outlines in place when a corner or an edge is moved, keeping rectangles rectangular
 * and regular outlines centred on the origin. EditOutlinePoint returns the corner's index after
 * the edit, since regenerating or reversing the outline renumbers it. PushRegularEdge writes only
 * the corner at the given index.
 */
#include "world/outline_edit.h"

#include <cmath>

#include "core/array.h"
#include "core/planes.h"
#include "core/predicates.h"
#include "world/object3d.h"

int16_t EditOutlinePoint(O_Array* outline, uint16_t mode, bool oddCornersSwap, Vec2 offset,
                         int16_t index) {
    const int32_t n = outline ? outline->Count() : 0;
    if (n <= 0 || index < 0 || index >= n) return index;
    Vec2* points = outline->At<Vec2>(0);
    int16_t result = index;
    if (mode == OUTLINE_RECTANGLE) {
        Vec2& p = points[index];
        Vec2& next = points[(index + 1) % n];
        Vec2& previous = points[(index + n - 1) % n];
        p.x += offset.x;
        p.y += offset.y;
        const bool swapped =
            oddCornersSwap ? (index == 1 || index == 3) : (index == 0 || index == 2);
        // Each neighbour follows along the coordinate it shares. Moving corner 0 of (0,0), (10,0),
        // (10,5), (0,5) by (1,2), unswapped, gives (1,2), (10,2), (10,5), (1,5).
        Vec2& takesV = swapped ? previous : next;
        Vec2& takesH = swapped ? next : previous;
        takesV.y += offset.y;
        takesH.x += offset.x;
    } else if (mode == OUTLINE_REGULAR) {
        const Vec2 p{points[index].x + offset.x, points[index].y + offset.y};
        // A circle through the centre has no radius: keep the outline.
        if (p.x == 0 && p.y == 0) return index;
        CirclePoints(outline, 0, 0, p.x, p.y, int16_t(n));
        result = 0;
    } else {
        return index;
    }
    // Reversal sends corner i to n - 1 - i, so corner 1 of 4 becomes 2.
    if (PolygonOrientation(outline) == 0) {
        outline->Reverse();
        return int16_t(n - 1 - result);
    }
    return result;
}

void PushRegularEdge(O_Array* outline, Vec2 offset, int16_t index) {
    const int32_t n = outline->Count();
    Vec2* p = outline->At<Vec2>(index);
    const Vec2* q = outline->At<Vec2>((index + 1) % n);
    // Halving the difference avoids overflowing the sum.
    Vec2 m{((p->x - q->x) >> 1) + q->x + offset.x, ((p->y - q->y) >> 1) + q->y + offset.y};
    const double r = std::hypot(FixedToDouble(m.x), FixedToDouble(m.y));
    const double a =
        (p->x == 0 && p->y == 0) ? 0.0 : std::atan2(FixedToDouble(p->y), FixedToDouble(p->x));
    *p = {ClampedFixed(r * std::cos(a)), ClampedFixed(r * std::sin(a))};
}
