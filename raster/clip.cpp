#include "raster/clip.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "raster/poly_set.h"

namespace {

constexpr Fixed QUARTER = 0x4000;  // half of the half-pixel constant

Fixed Clamp32(int64_t v) { return Fixed(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// v x t (t in [0, 1.0]) rounded half up on the magnitude, as FixedMul rounds,
// for differences that may exceed 32 bits.
int64_t MulRound(int64_t v, Fixed t) {
    int64_t m = (Abs64(v) * t + 0x8000) >> 16;
    return v < 0 ? -m : m;
}

// from + (to - from) x t; a difference of 0 is not multiplied.
Fixed Lerp(Fixed from, Fixed to, Fixed t) {
    int64_t diff = int64_t(to) - from;
    if (diff == 0) return from;
    return Clamp32(from + MulRound(diff, t));
}

// One window edge as the clipper uses it: the kind decides the side test and
// the crossing. Distances are 64-bit, so points far outside the window keep
// their sign.
struct EdgeForm {
    enum Kind { Horizontal, Vertical, General, None } kind;
    EdgeLine line;
    Fixed coordinate;  // edge y (horizontal) or edge x (vertical)

    // The side tests: 1 inside, -1 outside, 0 on the edge, with the signed
    // distance d (negative inside).
    static int16_t Side(int64_t d) { return d < 0 ? 1 : d > 0 ? -1 : 0; }
    int16_t SideOfHorizontalEdge(Fixed y, int64_t* d) const {
        *d = line.b <= 0 ? int64_t(coordinate) - y : int64_t(y) - coordinate;
        return Side(*d);
    }
    int16_t SideOfVerticalEdge(Fixed x, int64_t* d) const {
        *d = line.a <= 0 ? int64_t(coordinate) - x : int64_t(x) - coordinate;
        return Side(*d);
    }
    int16_t SideOfEdgeLine(Fixed x, Fixed y, int64_t* d) const {
        // |a|, |b| < 1.0, so neither product can overflow on its own.
        *d = int64_t(FixedMul(line.a, x)) + FixedMul(line.b, y) + line.c;
        return Side(*d);
    }
    int64_t Distance(Fixed x, Fixed y) const {
        int64_t d = -1;
        switch (kind) {
        case Horizontal: SideOfHorizontalEdge(y, &d); break;
        case Vertical: SideOfVerticalEdge(x, &d); break;
        case General: SideOfEdgeLine(x, y, &d); break;
        case None: break;
        }
        return d;
    }
    // The crossings differ only in that horizontal and vertical edges put the
    // cut exactly on the edge coordinate.
    void Snap(Fixed* x, Fixed* y) const {
        if (kind == Horizontal) *y = coordinate;  // IntersectHorizontalEdge
        if (kind == Vertical) *x = coordinate;    // IntersectVerticalEdge
    }
};

EdgeForm FormOf(const O_PolySet& w, size_t i) {
    EdgeForm f{EdgeForm::General, w.windowEdges[i], 0};
    if (f.line.a == 0 && f.line.b == 0) f.kind = EdgeForm::None;
    else if (f.line.a == 0) { f.kind = EdgeForm::Horizontal; f.coordinate = w.windowPoints[i].y; }
    else if (f.line.b == 0) { f.kind = EdgeForm::Vertical; f.coordinate = w.windowPoints[i].x; }
    return f;
}

// The crossing fraction between ends of distances da and db (opposite signs),
// taken from the farther end: t = far / (|da| + |db|), clamped to [0, 1.0].
// The sum and the far distance shift together until the sum fits 31 bits.
Fixed FarFraction(int64_t da, int64_t db, bool* fromA) {
    int64_t ma = Abs64(da), mb = Abs64(db);
    *fromA = ma >= mb;
    int64_t far = *fromA ? ma : mb, sum = ma + mb;
    while (sum > INT32_MAX) { far >>= 1; sum >>= 1; }
    if (sum == 0) return 0;
    return std::clamp<Fixed>(FixedDiv(Fixed(far), Fixed(sum)), 0, FIXED_ONE);
}

FixedPoint Cross(const EdgeForm& e, const FixedPoint& a, int64_t da, const FixedPoint& b, int64_t db) {
    bool fromA;
    Fixed t = FarFraction(da, db, &fromA);
    const FixedPoint& from = fromA ? a : b;
    const FixedPoint& to = fromA ? b : a;
    FixedPoint c{Lerp(from.x, to.x, t), Lerp(from.y, to.y, t)};
    e.Snap(&c.x, &c.y);
    return c;
}

// A vertex of the textured clip with its coordinate beside it.
struct TexturedCorner {
    TexVertex v;
    Vec2 c;
};

TexturedCorner Cross(const EdgeForm& e, const TexturedCorner& a, int64_t da, const TexturedCorner& b,
                     int64_t db) {
    bool fromA;
    Fixed t = FarFraction(da, db, &fromA);
    const TexturedCorner& from = fromA ? a : b;
    const TexturedCorner& to = fromA ? b : a;
    TexturedCorner cut;
    cut.v = {Lerp(from.v.x, to.v.x, t), Lerp(from.v.y, to.v.y, t), Lerp(from.v.z, to.v.z, t)};
    e.Snap(&cut.v.x, &cut.v.y);
    cut.c = InterpolateTexturePoint(from.v, from.c, to.v, to.c, t, cut.v);
    return cut;
}

Fixed XOf(const FixedPoint& p) { return p.x; }
Fixed YOf(const FixedPoint& p) { return p.y; }
Fixed XOf(const TexturedCorner& p) { return p.v.x; }
Fixed YOf(const TexturedCorner& p) { return p.v.y; }

// One Sutherland-Hodgman step against edge e (ClipPolygonByEdge, and
// ClipTexturedPolygonByEdge for textured corners): points on the edge count as
// inside and make no crossing of their own. The output starts at the first
// point not outside and holds at most 2n points (each point gives itself and
// at most one crossing, as a concave polygon can). Answers the count.
template <class V>
int ClipPolygonByEdge(const EdgeForm& e, const V* in, int n, int64_t* d, V* out) {
    if (e.kind == EdgeForm::None) {
        std::copy(in, in + n, out);
        return n;
    }
    for (int i = 0; i < n; ++i) d[i] = e.Distance(XOf(in[i]), YOf(in[i]));
    int s = 0;
    while (s < n && d[s] > 0) ++s;
    if (s == n) return 0;
    int m = 0;
    if (s > 0 && d[s] < 0) out[m++] = Cross(e, in[s - 1], d[s - 1], in[s], d[s]);
    out[m++] = in[s];
    for (int q = s + 1; q < n; ++q) {
        int p = q - 1;
        if (d[q] <= 0) {
            if (d[p] > 0 && d[q] < 0) out[m++] = Cross(e, in[p], d[p], in[q], d[q]);
            out[m++] = in[q];
        } else if (d[p] < 0) {
            out[m++] = Cross(e, in[p], d[p], in[q], d[q]);
        }
    }
    // The closing edge, from the last point back to point 0.
    bool closing = s == 0 ? (d[n - 1] > 0 && d[0] < 0) : d[n - 1] < 0;
    if (closing) out[m++] = Cross(e, in[n - 1], d[n - 1], in[0], d[0]);
    return m;
}

// The polygon's box against the window's bounds, each distance to exceed the
// margin; 64-bit so that far points cannot wrap.
bool BoxesOverlap(const O_PolySet& w, int64_t xmin, int64_t xmax, int64_t ymin, int64_t ymax,
                  int16_t margin) {
    int64_t m = int64_t(margin) * 65536;
    return xmax - w.minX > m && w.maxX - xmin > m && ymax - w.minY > m && w.maxY - ymin > m;
}

// The clip passes over every window edge, alternating two buffers that are
// sized before each pass, so no element moves while a pass writes. Answers
// the last buffer written, or null when nothing remains.
template <class V>
struct ClipBuffers {
    std::vector<V> a, b;
    std::vector<int64_t> distances;

    const V* Run(const O_PolySet& w, int n, int* outCount) {
        std::vector<V>* cur = &a;
        std::vector<V>* other = &b;
        int count = n;
        for (size_t i = 0; i < w.windowEdges.size(); ++i) {
            if (other->size() < size_t(2 * count)) other->resize(size_t(2 * count));
            if (distances.size() < size_t(count)) distances.resize(size_t(count));
            count = ClipPolygonByEdge(FormOf(w, i), cur->data(), count, distances.data(), other->data());
            if (count < 3) return nullptr;
            std::swap(cur, other);
        }
        *outCount = count;
        return cur->data();
    }
};

ClipBuffers<FixedPoint> plainClip;
ClipBuffers<TexturedCorner> texturedClip;
std::vector<TexVertex> texturedOutVertices;
std::vector<Vec2> texturedOutCoords;

// Bring a pair to a common scale whose larger magnitude has its top bit at bit 15.
void Normalise(int64_t* a, int64_t* b) {
    int64_t m = std::max(Abs64(*a), Abs64(*b));
    if (m == 0) return;
    while (m > 0xFFFF) { *a >>= 1; *b >>= 1; m >>= 1; }
    while (m < 0x8000) { *a *= 2; *b *= 2; m <<= 1; }
}

// Bit length of the integer part of |v|.
int IntegerBits(int64_t v) { return SignificantBits(uint32_t(std::min<int64_t>(Abs64(v) >> 16, UINT32_MAX))); }

}  // namespace

void MakeEdgeLine(const FixedPoint& p1, const FixedPoint& p2, EdgeLine* out) {
    int64_t a = int64_t(p2.y) - p1.y, b = int64_t(p1.x) - p2.x;
    Normalise(&a, &b);
    out->a = Fixed(a);
    out->b = Fixed(b);
    out->c = Clamp32(-(int64_t(FixedMul(out->a, p1.x)) + FixedMul(out->b, p1.y)));
}

int16_t O_PolySet::ClipPolygon(const Point* points, int n, const FixedPoint** out, int* outCount,
                               int16_t margin) const {
    *outCount = 0;
    if (n < 3 || windowPoints.size() < 3) return -1;
    int32_t xmin = points[0].x, xmax = xmin, ymin = points[0].y, ymax = ymin;
    for (int i = 1; i < n; ++i) {
        xmin = std::min<int32_t>(xmin, points[i].x); xmax = std::max<int32_t>(xmax, points[i].x);
        ymin = std::min<int32_t>(ymin, points[i].y); ymax = std::max<int32_t>(ymax, points[i].y);
    }
    if (!BoxesOverlap(*this, int64_t(xmin) << 16, int64_t(xmax) << 16, int64_t(ymin) << 16,
                      int64_t(ymax) << 16, margin))
        return -1;
    std::vector<FixedPoint>& first = plainClip.a;
    if (first.size() < size_t(n)) first.resize(size_t(n));
    for (int i = 0; i < n; ++i) first[size_t(i)] = {Fixed(points[i].x) * 65536, Fixed(points[i].y) * 65536};
    const FixedPoint* result = plainClip.Run(*this, n, outCount);
    if (!result) return -1;
    *out = result;
    return 0;
}

int16_t ClipTexturedPolygon(const O_PolySet* window, const TexVertex* vertices, const Vec2* coords,
                            int n, const TexVertex** outVertices, const Vec2** outCoords,
                            int* outCount, int16_t margin) {
    *outCount = 0;
    if (!window || n < 3 || window->windowPoints.size() < 3) return -1;
    int64_t xmin = vertices[0].x, xmax = xmin, ymin = vertices[0].y, ymax = ymin;
    for (int i = 1; i < n; ++i) {
        xmin = std::min<int64_t>(xmin, vertices[i].x); xmax = std::max<int64_t>(xmax, vertices[i].x);
        ymin = std::min<int64_t>(ymin, vertices[i].y); ymax = std::max<int64_t>(ymax, vertices[i].y);
    }
    if (!BoxesOverlap(*window, xmin, xmax, ymin, ymax, margin)) return -1;
    std::vector<TexturedCorner>& first = texturedClip.a;
    if (first.size() < size_t(n)) first.resize(size_t(n));
    for (int i = 0; i < n; ++i) first[size_t(i)] = {vertices[i], coords[i]};
    int count = 0;
    const TexturedCorner* result = texturedClip.Run(*window, n, &count);
    if (!result) return -1;
    texturedOutVertices.resize(size_t(count));
    texturedOutCoords.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        texturedOutVertices[size_t(i)] = result[i].v;
        texturedOutCoords[size_t(i)] = result[i].c;
    }
    *outVertices = texturedOutVertices.data();
    *outCoords = texturedOutCoords.data();
    *outCount = count;
    return 0;
}

Vec2 InterpolateTexturePoint(const TexVertex& a, const Vec2& ca, const TexVertex& b, const Vec2& cb,
                             Fixed t, const TexVertex& c) {
    if (a.z == b.z) return {Lerp(ca.x, cb.x, t), Lerp(ca.y, cb.y, t)};
    Fixed ra = FixedDiv(a.z, c.z), rb = FixedDiv(b.z, c.z);
    // Products u x r must stay within 16 integer bits: the shift comes from
    // whichever end needs more, and one shift serves both, so the nearer end
    // (r > 1) cannot overflow either.
    int needA = IntegerBits(ra) + std::max(IntegerBits(ca.x), IntegerBits(ca.y));
    int needB = IntegerBits(rb) + std::max(IntegerBits(cb.x), IntegerBits(cb.y));
    int need = std::max(needA, needB);
    int shift = need >= 16 ? need - 15 : 0;
    ra >>= shift;
    rb >>= shift;
    auto along = [&](Fixed ua, Fixed ub) {
        int64_t ga = FixedMul(ua, ra), gb = FixedMul(ub, rb);
        int64_t diff = gb - ga;
        int64_t g = diff == 0 ? ga : ga + MulRound(diff, t);
        return Clamp32(g * (int64_t(1) << shift));
    };
    return {along(ca.x, cb.x), along(ca.y, cb.y)};
}

int16_t O_PolySet::ClipSegment(FixedPoint* p, FixedPoint* q) const {
    if (empty || windowPoints.size() < 3) return -1;
    if (std::max(p->x, q->x) < minX || std::min(p->x, q->x) > maxX ||
        std::max(p->y, q->y) < minY || std::min(p->y, q->y) > maxY)
        return -1;
    for (size_t i = 0; i < windowEdges.size(); ++i) {
        EdgeForm e = FormOf(*this, i);
        if (e.kind == EdgeForm::None) continue;
        int64_t dp = e.Distance(p->x, p->y), dq = e.Distance(q->x, q->y);
        if (dp < 0) {
            if (dq > 0) *q = Cross(e, *p, dp, *q, dq);
        } else if (dp > 0) {
            if (dq >= 0) return -1;
            *p = Cross(e, *p, dp, *q, dq);
        } else if (dq > 0) {
            return -1;  // starts on the edge and leaves
        }
    }
    return 0;
}

void IntersectAtX(Fixed* x1, Fixed* y1, Fixed value, Fixed x2, Fixed y2) {
    int64_t dx = int64_t(x2) - *x1;
    if (dx != 0 && y2 != *y1) {
        Fixed t = FixedDiv(Clamp32(int64_t(value) - *x1), Clamp32(dx));
        *y1 = Lerp(*y1, y2, t);
    }
    *x1 = value;
}

void IntersectAtY(Fixed* x1, Fixed* y1, Fixed value, Fixed x2, Fixed y2) {
    int64_t dy = int64_t(y2) - *y1;
    if (dy != 0 && x2 != *x1) {
        Fixed t = FixedDiv(Clamp32(int64_t(value) - *y1), Clamp32(dy));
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
