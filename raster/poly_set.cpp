#include "raster/poly_set.h"

#include <algorithm>

Fixed O_PolySet::minimumWindowSize = 4 * FIXED_ONE;

namespace {

constexpr Fixed QUARTER = 0x4000;  // half of the half-pixel constant

FixedPoint ToFixed(const Point& p) { return {Fixed(p.x) * 65536, Fixed(p.y) * 65536}; }

// Consecutive repeats and a closing repeat removed: equal corners would make
// an edge line of a = b = 0, which has no side.
void DropRepeatedCorners(std::vector<FixedPoint>* corners) {
    auto& c = *corners;
    c.erase(std::unique(c.begin(), c.end()), c.end());
    while (c.size() > 1 && c.back() == c.front()) c.pop_back();
}

}  // namespace

void O_PolySet::BuildWindow(const O_PolySet* parent, const Point* points, int n) {
    borderTop = parent ? parent->borderTop : 0;
    borderBottom = parent ? parent->borderBottom : 0;
    borderLeft = parent ? parent->borderLeft : 0;
    borderRight = parent ? parent->borderRight : 0;
    std::vector<FixedPoint> corners;
    if (!parent || parent->windowPoints.empty()) {
        if (n < 1) { empty = 1; return; }
        corners.resize(size_t(n));
        for (int i = 0; i < n; ++i) corners[size_t(i)] = ToFixed(points[i]);
        // Seeded from the first point: a maximum is only looked for where a
        // point is not below the minimum.
        Fixed x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const FixedPoint& c : corners) {
            if (c.x < x0) x0 = c.x; else if (c.x > x1) x1 = c.x;
            if (c.y < y0) y0 = c.y; else if (c.y > y1) y1 = c.y;
        }
        // The frame's window keeps a quarter pixel off every side; corners
        // move in only where they are extreme, which is exact for rectangles.
        for (FixedPoint& c : corners) {
            c.x += c.x == x0 ? QUARTER : -QUARTER;
            c.y += c.y == y0 ? QUARTER : -QUARTER;
        }
        minX = x0 + QUARTER; maxX = x1 - QUARTER;
        minY = y0 + QUARTER; maxY = y1 - QUARTER;
    } else {
        const FixedPoint* clipped;
        int m;
        if (parent->ClipPolygon(points, n, &clipped, &m, 4) < 0) { empty = 1; return; }
        corners.assign(clipped, clipped + m);
        minX = maxX = corners[0].x;
        minY = maxY = corners[0].y;
        for (const FixedPoint& c : corners) {
            minX = std::min(minX, c.x); maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y); maxY = std::max(maxY, c.y);
        }
    }
    // Too small first, so a zero-size rectangle never reaches the edges.
    if (int64_t(maxX) - minX <= minimumWindowSize || int64_t(maxY) - minY <= minimumWindowSize) {
        empty = 1;
        return;
    }
    DropRepeatedCorners(&corners);
    if (corners.size() < 3) {
        empty = 1;
        return;
    }
    windowPoints = corners;
    windowEdges.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i)
        MakeEdgeLine(corners[i == 0 ? corners.size() - 1 : i - 1], corners[i], &windowEdges[i]);
}

O_PolySet* O_PolySet::InitRect(const Rect& rect) {
    Point corners[4];
    RectangleCorners(rect, corners);
    O_PolySet* set = new O_PolySet;
    if (!set) return nullptr;
    if (set->O_Array::Init(0, sizeof(PolyBand), POLYSET_RASTER_GROW_STEP) != 0) {
        set->Destroy();
        return nullptr;
    }
    set->bounded = 1;
    set->rasterFormat = 1;
    return FinishRasterWindow(set, nullptr, corners, 4);
}

void O_PolySet::Delete(O_PolySet* set) {
    if (set) set->Destroy();
}

O_PolySet* O_PolySet::FinishRasterWindow(O_PolySet* set, const O_PolySet* parent, const Point* points, int n) {
    set->BuildWindow(parent, points, n);
    if (set->empty) {
        Delete(set);
        return nullptr;
    }
    return set;
}

void RectangleCorners(const Rect& r, Point out[4]) {
    out[0] = {r.left, r.top};
    out[1] = {r.right, r.top};
    out[2] = {r.right, r.bottom};
    out[3] = {r.left, r.bottom};
}

