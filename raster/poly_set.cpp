#include "raster/poly_set.h"

#include <algorithm>
#include <climits>

#include "core/fixed.h"

Fixed O_PolySet::minimumWindowSize = 4 * FIXED_ONE;

namespace {

constexpr Fixed QUARTER = 0x4000;

Fixed Clamp32(int64_t v) {
    return Fixed(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t Magnitude(Fixed v) { return v < 0 ? -v : v; }

// Bring a pair to a common scale whose larger magnitude has its top bit at bit 15.
void Normalise(int64_t* a, int64_t* b) {
    int64_t m = std::max(*a < 0 ? -*a : *a, *b < 0 ? -*b : *b);
    if (m == 0) return;
    while (m > 0xFFFF) { *a >>= 1; *b >>= 1; m >>= 1; }
    while (m < 0x8000) { *a *= 2; *b *= 2; m <<= 1; }
}

// One window edge as the clipper uses it.
struct EdgeForm {
    enum Kind { Horizontal, Vertical, General, None } kind;
    EdgeLine line;
    Fixed coordinate;  // edge y or edge x
};

EdgeForm FormOf(const O_PolySet& w, size_t i) {
    EdgeForm f;
    f.line = w.windowEdges[i];
    if (f.line.a == 0 && f.line.b == 0) f.kind = EdgeForm::None;  // repeated corner
    else if (f.line.a == 0) { f.kind = EdgeForm::Horizontal; f.coordinate = w.windowPoints[i].y; }
    else if (f.line.b == 0) { f.kind = EdgeForm::Vertical; f.coordinate = w.windowPoints[i].x; }
    else f.kind = EdgeForm::General;
    return f;
}

// Signed distance: negative inside, positive outside.
Fixed Distance(const EdgeForm& e, const FixedPoint& p) {
    switch (e.kind) {
    case EdgeForm::Horizontal:
        return Clamp32(e.line.b <= 0 ? int64_t(e.coordinate) - p.y : int64_t(p.y) - e.coordinate);
    case EdgeForm::Vertical:
        return Clamp32(e.line.a <= 0 ? int64_t(e.coordinate) - p.x : int64_t(p.x) - e.coordinate);
    case EdgeForm::General:
        return Clamp32(int64_t(FixedMulEntry(e.line.a, p.x)) + FixedMulEntry(e.line.b, p.y) +
                       e.line.c);
    case EdgeForm::None:
        break;
    }
    return -1;
}

Fixed Lerp(Fixed from, Fixed to, Fixed t) {
    int64_t diff = int64_t(to) - from;
    if (diff == 0) return from;
    if (diff >= INT32_MIN && diff <= INT32_MAX) return Clamp32(int64_t(from) + FixedMulEntry(Fixed(diff), t));
    return Clamp32(int64_t(from) + ((diff * t + 0x8000) >> 16));
}

// The crossing of the edge between A and B (distances of opposite sign), taken
// from the farther end.
FixedPoint Crossing(const EdgeForm& e, FixedPoint a, Fixed da, FixedPoint b, Fixed db) {
    int64_t ma = Magnitude(da), mb = Magnitude(db), sum = ma + mb;
    while (sum > INT32_MAX) { ma >>= 1; mb >>= 1; sum = ma + mb; }
    if (sum == 0) return a;
    FixedPoint from = a, to = b;
    int64_t far = ma;
    if (ma < mb) { from = b; to = a; far = mb; }
    Fixed t = std::clamp<Fixed>(FixedDivEntry(Fixed(far), Fixed(sum)), 0, FIXED_ONE);
    FixedPoint c{Lerp(from.x, to.x, t), Lerp(from.y, to.y, t)};
    if (e.kind == EdgeForm::Horizontal) c.y = e.coordinate;
    if (e.kind == EdgeForm::Vertical) c.x = e.coordinate;
    return c;
}

// One Sutherland-Hodgman step; points on the edge count as inside and make no
// crossing of their own. The output starts at the first point not outside.
int16_t ClipPolygonByEdge(const std::vector<FixedPoint>& in, int n, const EdgeForm& e,
                   std::vector<FixedPoint>& out, int* outCount) {
    out.clear();
    if (e.kind == EdgeForm::None) {
        out.assign(in.begin(), in.begin() + n);
        *outCount = n;
        return 0;
    }
    std::vector<Fixed> d(n);
    for (int i = 0; i < n; ++i) d[i] = Distance(e, in[i]);
    int s = 0;
    while (s < n && d[s] > 0) ++s;
    if (s == n) return -1;
    auto edge = [&](int p, int q) {
        if (d[q] <= 0) {
            if (d[p] > 0 && d[q] < 0) out.push_back(Crossing(e, in[p], d[p], in[q], d[q]));
            out.push_back(in[q]);
        } else if (d[p] < 0) {
            out.push_back(Crossing(e, in[p], d[p], in[q], d[q]));
        }
    };
    if (s > 0 && d[s] < 0) out.push_back(Crossing(e, in[s - 1], d[s - 1], in[s], d[s]));
    out.push_back(in[s]);
    for (int i = s + 1; i < n; ++i) edge(i - 1, i);
    // The closing edge: from the last point back to point 0.
    if (s == 0) {
        if (d[n - 1] > 0 && d[0] < 0) out.push_back(Crossing(e, in[n - 1], d[n - 1], in[0], d[0]));
    } else if (d[n - 1] < 0) {
        out.push_back(Crossing(e, in[n - 1], d[n - 1], in[0], d[0]));
    }
    *outCount = int(out.size());
    return *outCount < 3 ? -1 : 0;
}

std::vector<FixedPoint> clipBufferA, clipBufferB;

}  // namespace

void MakeEdgeLine(const FixedPoint& p1, const FixedPoint& p2, EdgeLine* out) {
    int64_t a = int64_t(p2.y) - p1.y, b = int64_t(p1.x) - p2.x;
    Normalise(&a, &b);
    out->a = Fixed(a);
    out->b = Fixed(b);
    out->c = Clamp32(-(int64_t(FixedMulEntry(out->a, p1.x)) + FixedMulEntry(out->b, p1.y)));
}

int16_t O_PolySet::ClipPolygon(const Point* points, int n, const FixedPoint** out,
                               int* outCount, int16_t margin) const {
    *outCount = 0;
    if (n < 3 || windowPoints.size() < 3) return -1;
    int32_t xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
    for (int i = 1; i < n; ++i) {
        xmin = std::min<int32_t>(xmin, points[i].x); xmax = std::max<int32_t>(xmax, points[i].x);
        ymin = std::min<int32_t>(ymin, points[i].y); ymax = std::max<int32_t>(ymax, points[i].y);
    }
    int64_t m = int64_t(margin) << 16;
    if (!((int64_t(xmax) << 16) - minX > m && maxX - (int64_t(xmin) << 16) > m &&
          (int64_t(ymax) << 16) - minY > m && maxY - (int64_t(ymin) << 16) > m))
        return -1;
    std::vector<FixedPoint>* cur = &clipBufferA;
    std::vector<FixedPoint>* other = &clipBufferB;
    cur->resize(n);
    for (int i = 0; i < n; ++i) (*cur)[i] = {Fixed(points[i].x) * 65536, Fixed(points[i].y) * 65536};
    int count = n;
    for (size_t i = 0; i < windowEdges.size(); ++i) {
        if (ClipPolygonByEdge(*cur, count, FormOf(*this, i), *other, &count) < 0) return -1;
        std::swap(cur, other);
    }
    *out = cur->data();
    *outCount = count;
    return 0;
}

int16_t O_PolySet::ClipSegment(FixedPoint* p, FixedPoint* q) const {
    if (empty || windowPoints.size() < 3) return -1;
    if (std::max(p->x, q->x) < minX || std::min(p->x, q->x) > maxX ||
        std::max(p->y, q->y) < minY || std::min(p->y, q->y) > maxY)
        return -1;
    for (size_t i = 0; i < windowEdges.size(); ++i) {
        EdgeForm e = FormOf(*this, i);
        if (e.kind == EdgeForm::None) continue;
        Fixed dp = Distance(e, *p), dq = Distance(e, *q);
        if (dp < 0) {
            if (dq > 0) *q = Crossing(e, *p, dp, *q, dq);
        } else if (dp > 0) {
            if (dq >= 0) return -1;
            *p = Crossing(e, *p, dp, *q, dq);
        } else if (dq > 0) {
            return -1;
        }
    }
    return 0;
}

void O_PolySet::BuildWindow(const O_PolySet* parent, const Point* points, int n) {
    borderTop = parent ? parent->borderTop : 0;
    borderBottom = parent ? parent->borderBottom : 0;
    borderLeft = parent ? parent->borderLeft : 0;
    borderRight = parent ? parent->borderRight : 0;
    std::vector<FixedPoint> corners;
    if (!parent || parent->windowPoints.empty()) {
        corners.resize(n);
        for (int i = 0; i < n; ++i) corners[i] = {Fixed(points[i].x) * 65536, Fixed(points[i].y) * 65536};
        Fixed x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (const FixedPoint& c : corners) {
            if (c.x < x0) x0 = c.x; else if (c.x > x1) x1 = c.x;
            if (c.y < y0) y0 = c.y; else if (c.y > y1) y1 = c.y;
        }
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
    if (int64_t(maxX) - minX <= minimumWindowSize || int64_t(maxY) - minY <= minimumWindowSize) {
        empty = 1;
        return;
    }
    windowPoints = corners;
    windowEdges.resize(corners.size());
    for (size_t i = 0; i < corners.size(); ++i)
        MakeEdgeLine(corners[i == 0 ? corners.size() - 1 : i - 1], corners[i], &windowEdges[i]);
}

O_PolySet* O_PolySet::InitRect(const Rect& r) {
    Point corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    O_PolySet* set = new O_PolySet;
    if (!set) return nullptr;
    set->bounded = 1;
    set->rasterFormat = 1;
    set->BuildWindow(nullptr, corners, 4);
    if (set->empty) { Delete(set); return nullptr; }
    return set;
}

O_PolySet* O_PolySet::IntersectPolygon(const Point* points, int n) const {
    if (n < 3) return nullptr;
    if (bounded && empty) return nullptr;
    O_PolySet* set = new O_PolySet;
    if (!set) return nullptr;
    set->bounded = 1;
    set->rasterFormat = rasterFormat ? rasterFormat : 1;
    set->BuildWindow(windowPoints.empty() ? nullptr : this, points, n);
    if (set->empty) { Delete(set); return nullptr; }
    return set;
}

void O_PolySet::Delete(O_PolySet* set) {
    if (set) set->Destroy();
}

void IntersectAtX(Fixed* x1, Fixed* y1, Fixed value, Fixed x2, Fixed y2) {
    int64_t dx = int64_t(x2) - *x1;
    if (dx != 0 && y2 != *y1) {
        Fixed t = FixedDivEntry(Clamp32(int64_t(value) - *x1), Clamp32(dx));
        *y1 = Lerp(*y1, y2, t);
    }
    *x1 = value;
}

void IntersectAtY(Fixed* x1, Fixed* y1, Fixed value, Fixed x2, Fixed y2) {
    int64_t dy = int64_t(y2) - *y1;
    if (dy != 0 && x2 != *x1) {
        Fixed t = FixedDivEntry(Clamp32(int64_t(value) - *y1), Clamp32(dy));
        *x1 = Lerp(*x1, x2, t);
    }
    *y1 = value;
}

int16_t ClipSegmentToRect(const Rect& r, Fixed* x1, Fixed* y1, Fixed* x2, Fixed* y2) {
    Fixed left = Clamp32(int64_t(r.left) * 65536 + QUARTER);
    Fixed right = Clamp32(int64_t(r.right) * 65536 - QUARTER);
    Fixed top = Clamp32(int64_t(r.top) * 65536 + QUARTER);
    Fixed bottom = Clamp32(int64_t(r.bottom) * 65536 - QUARTER);
    if (*x1 < left && left <= *x2) IntersectAtX(x1, y1, left, *x2, *y2);
    else if (*x2 < left && left <= *x1) IntersectAtX(x2, y2, left, *x1, *y1);
    if (*x1 > right && right >= *x2) IntersectAtX(x1, y1, right, *x2, *y2);
    else if (*x2 > right && right >= *x1) IntersectAtX(x2, y2, right, *x1, *y1);
    if (*y1 < top && top <= *y2) IntersectAtY(x1, y1, top, *x2, *y2);
    else if (*y2 < top && top <= *y1) IntersectAtY(x2, y2, top, *x1, *y1);
    if (*y1 > bottom && bottom >= *y2) IntersectAtY(x1, y1, bottom, *x2, *y2);
    else if (*y2 > bottom && bottom >= *y1) IntersectAtY(x2, y2, bottom, *x1, *y1);
    return (*x1 >= left && *x1 <= right && *y1 >= top && *y1 <= bottom) ? 0 : -1;
}
