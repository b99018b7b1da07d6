#include "render/textured_polygons.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/array.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "render/held_spans.h"
#include "render/render_context.h"
#include "render/scratch_pools.h"

namespace {

constexpr int64_t HALF = 0x8000;
constexpr int64_t ONE = 0x10000;

Fixed Clamp32(int64_t v) { return Fixed(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// a x b in 16.16, rounded half up on the magnitude as FixedMul rounds, in 64
// bits. The operands stay below 2^47 here, so the product cannot wrap.
int64_t Mul(int64_t a, int64_t b) {
    const uint64_t m = uint64_t(Abs64(a)) * uint64_t(Abs64(b));
    const int64_t r = int64_t((m + uint64_t(HALF)) >> 16);
    return (a < 0) != (b < 0) ? -r : r;
}

// a / b in 16.16 truncated toward zero, as FixedDiv where that fits, but in
// 64 bits and held to +-2^40, so that a nearly flat edge cannot wrap.
int64_t Div(int64_t a, int64_t b) {
    if (b == 0) return 0;
    const int64_t limit = int64_t(1) << 40;
    if (Abs64(a) >= (int64_t(1) << 46)) return std::clamp<int64_t>(a / b * ONE, -limit, limit);
    return std::clamp<int64_t>(a * ONE / b, -limit, limit);
}

// The pixel row or column a 16.16 coordinate belongs to: y + 0.5 truncated.
int64_t RowOf(Fixed y) { return (int64_t(y) + HALF) >> 16; }

int32_t Next(int32_t i, int32_t n) { return i + 1 == n ? 0 : i + 1; }
int32_t Prev(int32_t i, int32_t n) { return i == 0 ? n - 1 : i - 1; }

// Twice the signed area (y down): positive when the points run clockwise as seen.
template <class P>
int64_t Winding(const P* p, int32_t n) {
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const P& a = p[i];
        const P& b = p[Next(i, n)];
        sum += Mul(a.x, b.y) - Mul(b.x, a.y);
    }
    return sum;
}

// ---- the affine scan

struct ScanEdge {
    int32_t from = 0, to = 0;
    int64_t rows = 0;           // rows left before the lower vertex's row
    int64_t x = 0, u = 0, v = 0;  // at the current row's centre, each + 0.5
    int64_t dx = 0, du = 0, dv = 0;
    void Step(int64_t k) {
        x += k * dx;
        u += k * du;
        v += k * dv;
    }
};

// The edge from vertex `from` to `to`, placed at the centre of row `row`.
void SetupEdge(ScanEdge* e, const FixedPoint* p, const Vec2* c, int32_t from, int32_t to, int64_t row) {
    e->from = from;
    e->to = to;
    const int64_t dy = int64_t(p[to].y) - p[from].y;
    e->dx = Div(int64_t(p[to].x) - p[from].x, dy);
    e->du = Div(int64_t(c[to].x) - c[from].x, dy);
    e->dv = Div(int64_t(c[to].y) - c[from].y, dy);
    const int64_t pre = (row << 16) + HALF - p[from].y;
    e->x = p[from].x + Mul(e->dx, pre) + HALF;
    e->u = c[from].x + Mul(e->du, pre) + HALF;
    e->v = c[from].y + Mul(e->dv, pre) + HALF;
    e->rows = RowOf(p[to].y) - row;
}

// Texture steps across the rows of one section: row r gets
// (upper + r (lower - upper) / k) shifted back by `shift` (AxisSteps).
struct AxisGradient {
    int64_t upper = 0, lower = 0;
    int shift = 0;
    bool constant = false;
    int64_t Back(int64_t s) const { return shift >= 0 ? s >> shift : s * (int64_t(1) << -shift); }
};

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The same steps row after row without a division per row: r (lower -
// upper) / k is kept as a floored quotient and remainder, from which the
// truncated quotient follows exactly.
class AxisSteps {
public:
    AxisSteps(const AxisGradient& g, int64_t r, int64_t k) : g_(g), k_(k) {
        if (g.constant || k == 0) {
            k_ = 0;
            return;
        }
        const int64_t d = g.lower - g.upper;
        dq_ = FloorDiv(d, k);
        dr_ = d - dq_ * k;
        q_ = FloorDiv(r * d, k);
        rem_ = r * d - q_ * k;
    }
    int64_t Value() const {
        if (k_ == 0) return g_.Back(g_.upper);
        return g_.Back(g_.upper + q_ + (q_ < 0 && rem_ != 0 ? 1 : 0));
    }
    void Next() {
        if (k_ == 0) return;
        q_ += dq_;
        rem_ += dr_;
        if (rem_ >= k_) rem_ -= k_, ++q_;
    }

private:
    const AxisGradient& g_;
    int64_t k_;
    int64_t dq_ = 0, dr_ = 0, q_ = 0, rem_ = 0;
};

// The differences are shifted together so that the larger has its top bit
// at bit 30, for precision in the division; zero differences give 0.
AxisGradient Gradient(int64_t dUpper, int64_t wUpper, int64_t dLower, int64_t wLower, bool constant) {
    AxisGradient g;
    g.constant = constant;
    const int64_t m = std::max(Abs64(dUpper), Abs64(dLower));
    if (m == 0) return g;
    int bits = 0;
    while (bits < 63 && (m >> bits) != 0) ++bits;
    g.shift = 31 - bits;
    auto shifted = [&](int64_t d) { return g.shift >= 0 ? d * (int64_t(1) << g.shift) : d >> -g.shift; };
    auto step = [](int64_t d, int64_t w) -> int64_t {
        if (w == 0) return 0;
        return FixedDiv(Clamp32(d), Clamp32(w));
    };
    g.upper = step(shifted(dUpper), wUpper);
    g.lower = constant ? g.upper : step(shifted(dLower), wLower);
    return g;
}

struct SectionGradients {
    AxisGradient u, v;
};

// The steps for a section of k rows from the widths and texture differences
// between the edges at its first row and k rows further down.
SectionGradients SectionGradientsOf(const ScanEdge& l, const ScanEdge& r, int64_t k, bool last) {
    struct Row {
        int64_t w, du, dv;
    };
    auto rowAt = [&](int64_t j) {
        return Row{(r.x - l.x) + j * (r.dx - l.dx), (r.u - l.u) + j * (r.du - l.du), (r.v - l.v) + j * (r.dv - l.dv)};
    };
    Row first = rowAt(0), down = rowAt(k);
    SectionGradients g;
    if (last) {
        // The polygon ends at one vertex: the wider row serves the whole section.
        const Row& wide = first.w >= down.w ? first : down;
        g.u = Gradient(wide.du, wide.w, wide.du, wide.w, true);
        g.v = Gradient(wide.dv, wide.w, wide.dv, wide.w, true);
        return g;
    }
    Row upper = first, lower = down;
    const int64_t wider = std::max(first.w, down.w), narrower = std::min(first.w, down.w);
    if (k >= 4 && wider >= 2 * narrower) {
        if (first.w < down.w) upper = rowAt(k / 2);
        else lower = rowAt(k / 2);
    }
    g.u = Gradient(upper.du, upper.w, lower.du, lower.w, false);
    g.v = Gradient(upper.dv, upper.w, lower.dv, lower.w, false);
    return g;
}

void DrawScanRow(SpanContext& c, int64_t y, const ScanEdge& l, const ScanEdge& r, int64_t du, int64_t dv) {
    const int64_t x0 = l.x >> 16, x1 = r.x >> 16;
    if (x1 - x0 <= 0) return;
    // From the edge to the first pixel's centre (l.x carries + 0.5).
    const int64_t pre = (x0 << 16) + ONE - l.x;
    DrawTexturedSpan(c, y, x0, x1, l.u + Mul(du, pre), du, l.v + Mul(dv, pre), dv);
}

// The next edge of a chain that goes below `row`, from vertex `from` walking
// by `step`; false when none is left before the other chain's vertex.
bool NextScanEdge(ScanEdge* e, const FixedPoint* p, const Vec2* c, int32_t n, int32_t from, int32_t direction,
                  int32_t stop, int64_t row) {
    for (int32_t k = 0; k < n; ++k) {
        const int32_t to = (from + direction + n) % n;
        if (RowOf(p[to].y) > row) {
            SetupEdge(e, p, c, from, to, row);
            return true;
        }
        if (to == stop) return false;
        from = to;
    }
    return false;
}

// ---- cutting pieces

// Values of a vertex that the cuts compare.
Fixed DepthOf(const TexVertex& v) { return v.z; }
Fixed XOf(const TexVertex& v) { return v.x; }

Fixed Lerp(Fixed from, Fixed to, Fixed t) {
    const int64_t d = int64_t(to) - from;
    return d == 0 ? from : Clamp32(from + Mul(d, t));
}

// Fraction (value - a) / (b - a) held to [0, 1].
Fixed FractionOf(int64_t value, int64_t a, int64_t b) {
    if (a == b) return 0;
    return Fixed(std::clamp<int64_t>(Div(value - a, b - a), 0, ONE));
}

struct PieceWriter {
    TexVertex* vertices;
    FixedPoint* points;
    Vec2* coords;
    int32_t capacity;
    int32_t n = 0;
    bool Put(const TexVertex& v, const Vec2& c) {
        if (n >= capacity) return false;
        if (vertices) vertices[n] = v;
        if (points) points[n] = {v.x, v.y};
        coords[n++] = c;
        return true;
    }
};

// Splits a convex piece at value `cut` of key: vertices above it go to
// `above`, the others to `rest`; the crossing of each edge that passes the cut
// ends one and begins the other, and a vertex exactly at the cut belongs to
// both without being repeated. False when either side has fewer than 3 points
// or a list would overflow.
template <class Key, class Cross>
bool SplitPiece(const TexturedPiece& in, int32_t start, Fixed cut, Key key, Cross cross, PieceWriter* above,
                PieceWriter* rest) {
    const int32_t n = in.n;
    for (int32_t k = 0, i = start; k < n; ++k, i = Next(i, n)) {
        const int32_t j = Next(i, n);
        const Fixed ki = key(in.vertices[i]), kj = key(in.vertices[j]);
        if (ki >= cut && !above->Put(in.vertices[i], in.coords[i])) return false;
        if (ki <= cut && !rest->Put(in.vertices[i], in.coords[i])) return false;
        if ((ki > cut && kj < cut) || (ki < cut && kj > cut)) {
            TexVertex v;
            Vec2 c;
            cross(in.vertices[i], in.coords[i], in.vertices[j], in.coords[j], cut, &v, &c);
            if (!above->Put(v, c) || !rest->Put(v, c)) return false;
        }
    }
    return above->n >= 3 && rest->n >= 3;
}

// Index of the vertex with the largest value of key (the first of equals).
template <class Key>
int32_t LargestBy(const TexVertex* v, int32_t n, Key key) {
    int32_t best = 0;
    for (int32_t i = 1; i < n; ++i)
        if (key(v[i]) > key(v[best])) best = i;
    return best;
}

// The bound a cut may not pass: one depth step below the nearest depth, or
// below the farthest when the step is not smaller than the nearest depth.
int64_t CutBound(const StripCutter& cutter, const DepthExtents& e) {
    return cutter.depthStep < e.zmax ? int64_t(e.zmax) - cutter.depthStep : int64_t(e.zmin) - 1;
}

// A cut must lie strictly inside the piece's depth range.
bool InsideDepthRange(int64_t cut, const DepthExtents& e) { return cut > e.zmin && cut < e.zmax; }

// Held for the frame's end where the frame holds spans, else scanned now.
void ScanPiece(StripCutter& cutter, const StripPiece& s) {
    if (!HoldTexturedPiece(*cutter.context, s.coords, s.points, s.n))
        ScanTexturedPolygon(*cutter.context, s.coords, s.points, s.n);
}

// The piece as a strip for the scan: its x and y in the strip point list.
bool AsStrip(const TexturedPiece& piece, StripPiece* out) {
    const ScratchStripLists& lists = ScratchStrips();
    if (piece.n > ScratchSetCapacity()) return false;
    for (int32_t i = 0; i < piece.n; ++i) {
        lists.stripPoints[i] = {piece.vertices[i].x, piece.vertices[i].y};
        lists.stripCoords[i] = piece.coords[i];
    }
    *out = {lists.stripPoints, lists.stripCoords, piece.n};
    return true;
}

// ---- concave faces

// Convex as seen: consecutive edge turns of one sign (straight runs and
// repeated points ignored), and y turning back no more than twice, which
// also rules out stars whose turns all agree.
bool ConvexOnScreen(const Point* p, int32_t n) {
    int sign = 0, yTurns = 0, lastY = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[Next(i, n)];
        const Point& c = p[Next(Next(i, n), n)];
        const int64_t cross =
            (int64_t(b.x) - a.x) * (int64_t(c.y) - b.y) - (int64_t(b.y) - a.y) * (int64_t(c.x) - b.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s != 0) {
            if (sign != 0 && s != sign) return false;
            sign = s;
        }
        const int dy = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
        if (dy != 0) {
            if (lastY != 0 && dy != lastY) ++yTurns;
            lastY = dy;
        }
    }
    // The turn back to the first direction is counted when the walk closes.
    for (int32_t i = 0; i < n; ++i) {
        const int dy = p[Next(i, n)].y > p[i].y ? 1 : p[Next(i, n)].y < p[i].y ? -1 : 0;
        if (dy != 0) {
            if (dy != lastY) ++yTurns;
            break;
        }
    }
    return yTurns <= 2;
}

int64_t Cross(const Point& a, const Point& b, const Point& c) {
    return (int64_t(b.x) - a.x) * (int64_t(c.y) - b.y) - (int64_t(b.y) - a.y) * (int64_t(c.x) - b.x);
}

// Inside or on triangle abc of orientation `sign`.
bool InTriangle(const Point& p, const Point& a, const Point& b, const Point& c, int sign) {
    auto side = [&](const Point& s, const Point& t) {
        const int64_t k = (int64_t(t.x) - s.x) * (int64_t(p.y) - s.y) - (int64_t(t.y) - s.y) * (int64_t(p.x) - s.x);
        return k * sign >= 0;
    };
    return side(a, b) && side(b, c) && side(c, a);
}

// Ear clipping: calls draw(i, j, k) for triangles of vertex indexes covering
// the polygon. Vertices on a straight run are dropped without a triangle.
template <class DrawFn>
void Triangulate(const Point* p, int32_t n, DrawFn draw) {
    std::vector<int32_t> remaining(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) remaining[size_t(i)] = i;
    int64_t area = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[Next(i, n)];
        area += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
    }
    const int sign = area >= 0 ? 1 : -1;
    while (remaining.size() > 3) {
        const int32_t m = int32_t(remaining.size());
        int32_t ear = -1;
        for (int32_t i = 0; i < m && ear < 0; ++i) {
            const Point& a = p[remaining[size_t(Prev(i, m))]];
            const Point& b = p[remaining[size_t(i)]];
            const Point& c = p[remaining[size_t(Next(i, m))]];
            const int64_t turn = Cross(a, b, c);
            if (turn == 0) {
                ear = i;  // a straight run or a spike: no area to draw
                break;
            }
            if ((turn > 0 ? 1 : -1) != sign) continue;
            bool empty = true;
            for (int32_t j = 0; j < m && empty; ++j) {
                const int32_t q = remaining[size_t(j)];
                if (j == i || j == Prev(i, m) || j == Next(i, m)) continue;
                const Point& s = p[q];
                if ((s.x == a.x && s.y == a.y) || (s.x == b.x && s.y == b.y) || (s.x == c.x && s.y == c.y)) continue;
                empty = !InTriangle(s, a, b, c, sign);
            }
            if (empty) ear = i;
        }
        // A self-crossing outline may have no ear: cut where the walk is.
        if (ear < 0) ear = 0;
        const int32_t a = remaining[size_t(Prev(ear, m))], b = remaining[size_t(ear)], c = remaining[size_t(Next(ear, m))];
        if (Cross(p[a], p[b], p[c]) != 0) draw(a, b, c);
        remaining.erase(remaining.begin() + ear);
    }
    if (Cross(p[remaining[0]], p[remaining[1]], p[remaining[2]]) != 0) draw(remaining[0], remaining[1], remaining[2]);
}

// The depth value of a projected vertex record: its reciprocal.
Fixed DepthValueAt(const O_Array* depths, int32_t i) {
    ProjectedVertex r;
    std::memcpy(&r, depths->ElementAt(i), sizeof r);
    return r.reciprocal;
}

}  // namespace

// ---- entry

int16_t DrawTexturedPolygon(O_Offscreen* target, const O_Array* coords, const O_Array* points,
                            const O_Array* depths, const O_PolySet* window, const TextureMapping& mapping) {
    if (!window || window->empty || !target || !coords || !points || !depths) return 0;
    const int32_t n = points->Count();
    if (n < 3 || coords->Count() < n || depths->Count() < n ||
        depths->ElementSize() < int32_t(sizeof(ProjectedVertex)))
        return 0;
    TexVertex* vertices = ScratchVertexList(n);
    if (!vertices) return 0;
    const Point* p = points->At<Point>(0);
    const Vec2* uv = coords->At<Vec2>(0);
    for (int32_t i = 0; i < n; ++i)
        vertices[i] = {Fixed(uint32_t(p[i].x) << 16), Fixed(uint32_t(p[i].y) << 16), DepthValueAt(depths, i)};
    int16_t result = 0;
    if (ConvexOnScreen(p, n)) {
        result = DrawTexturedPolygonClipped(target, uv, vertices, n, window, mapping);
    } else {
        // The scan and the cutters take convex pieces. Depth values and
        // texture coordinates are linear on the screen, so the triangles
        // keep the polygon's mapping.
        result = 1;
        std::vector<TexVertex> corners(vertices, vertices + n);
        Triangulate(p, n, [&](int32_t a, int32_t b, int32_t c) {
            const TexVertex tv[3] = {corners[size_t(a)], corners[size_t(b)], corners[size_t(c)]};
            const Vec2 tc[3] = {uv[a], uv[b], uv[c]};
            if (DrawTexturedPolygonClipped(target, tc, tv, 3, window, mapping) == 0) result = 0;
        });
    }
    target->SetupPixelAccess();
    return result;
}

int16_t DrawTexturedPolygonClipped(O_Offscreen* target, const Vec2* coords, const TexVertex* vertices, int32_t n,
                                   const O_PolySet* window, const TextureMapping& mapping) {
    if (n < 3 || !TextureScratchReady()) return 0;
    const TexVertex* clipped = nullptr;
    const Vec2* clippedCoords = nullptr;
    int count = 0;
    if (ClipTexturedPolygon(window, vertices, coords, n, &clipped, &clippedCoords, &count, 0) < 0) return 1;
    // Sized from what the clip gave, which may exceed n + the window's corners.
    const int32_t m = count + 2;
    if (GrowScratchPoints(m) != 0 || GrowScratchSet(m) != 0) return 0;
    // The flips rewrite the coordinates: only ever this copy, never a face's list.
    TexturedPiece piece{NextScratchListB(), NextScratchListA(), count};
    std::copy(clipped, clipped + count, piece.vertices);
    std::copy(clippedCoords, clippedCoords + count, piece.coords);
    SpanContext context;
    if (!SetupTextureSpans(mapping, target, piece.coords, count, &context)) return 0;
    TextureRowsLock rows(&context);
    if (!rows.Locked()) return 0;
    StripCutter cutter;
    cutter.context = &context;
    if (!AllDepthsEqual(piece.vertices, count)) {
        cutter.direction = ConstantDepthDirection(piece.vertices, count, &cutter.slope);
        cutter.depthStep = ComputeDepthStep(piece.vertices, count, cutter);
    }
    if (cutter.depthStep == 0) {
        StripPiece whole;
        if (AsStrip(piece, &whole)) ScanPiece(cutter, whole);
        return 0;
    }
    // Cuts are bounded by the piece's size, so numeric corner cases cannot loop.
    DepthExtents e = PolygonDepthExtents(piece.vertices, count, cutter);
    cutter.budget = int32_t(std::min<int64_t>(4 * (((int64_t(e.xmax) - e.xmin) >> 16) + ((int64_t(e.ymax) - e.ymin) >> 16)) + 16,
                                              1 << 20));
    DrawPolygonBySlices(cutter, piece);
    return 0;
}

bool SetupTextureSpans(const TextureMapping& mapping, O_Offscreen* target, Vec2* coords, int32_t n,
                       SpanContext* out) {
    if (!SetupSpanContext(mapping, target, out)) return false;
    const int64_t uTop = int64_t(out->width - 1) << 16, vTop = int64_t(out->height - 1) << 16;
    for (int32_t i = 0; i < n; ++i) {
        if (mapping.flipU) coords[i].x = Clamp32(uTop - coords[i].x);
        if (mapping.flipV) coords[i].y = Clamp32(vTop - coords[i].y);
    }
    return true;
}

// ---- the affine scan

void ScanTexturedPolygon(SpanContext& c, const Vec2* coords, const FixedPoint* p, int32_t n) {
    if (n < 3) return;
    SpanPixelType = c.pixelType;
    int32_t top = 0, bottom = 0;
    for (int32_t i = 1; i < n; ++i) {
        if (p[i].y < p[top].y) top = i;
        if (p[i].y > p[bottom].y) bottom = i;
    }
    int64_t row = RowOf(p[top].y);
    if (RowOf(p[bottom].y) == row) return;
    const int32_t rightward = Winding(p, n) >= 0 ? 1 : -1;
    // Past the vertices on the top row, to the first real edges.
    auto lastOnTopRow = [&](int32_t direction) {
        int32_t i = top;
        for (int32_t k = 1; k < n; ++k) {
            const int32_t next = (i + direction + n) % n;
            if (RowOf(p[next].y) != row) break;
            i = next;
        }
        return i;
    };
    const int32_t a = lastOnTopRow(-rightward), b = lastOnTopRow(rightward);
    ScanEdge l, r;
    if (!NextScanEdge(&l, p, coords, n, a, -rightward, b, row)) return;
    if (!NextScanEdge(&r, p, coords, n, b, rightward, a, row)) return;
    // Each side changes edges at most n times.
    for (int32_t sections = 0; sections < 2 * n; ++sections) {
        const bool last = l.to == r.to;
        const int64_t k = std::max<int64_t>(0, std::min(l.rows, r.rows));
        const SectionGradients g = SectionGradientsOf(l, r, k, last);
        int64_t i = 0;
        // Rows above the clip are passed in one step.
        if (row < c.top) {
            const int64_t skip = std::min(k, c.top - row);
            l.Step(skip);
            r.Step(skip);
            i = skip;
        }
        AxisSteps du(g.u, i, k), dv(g.v, i, k);
        for (; i < k; ++i, du.Next(), dv.Next()) {
            if (row + i >= c.bottom) return;
            DrawScanRow(c, row + i, l, r, du.Value(), dv.Value());
            l.Step(1);
            r.Step(1);
        }
        row += k;
        l.rows -= k;
        r.rows -= k;
        if (last || row >= c.bottom) return;
        if (l.rows <= 0 && !NextScanEdge(&l, p, coords, n, l.to, -rightward, r.to, row)) return;
        if (r.rows <= 0 && !NextScanEdge(&r, p, coords, n, r.to, rightward, l.to, row)) return;
    }
}

// ---- depth direction and step

bool AllDepthsEqual(const TexVertex* v, int32_t n) {
    Fixed lo = v[0].z, hi = v[0].z;
    for (int32_t i = 1; i < n; ++i) lo = std::min(lo, v[i].z), hi = std::max(hi, v[i].z);
    return lo == hi;
}

int16_t ConstantDepthDirection(const TexVertex* v, int32_t n, Fixed* slope) {
    Fixed lo = v[0].z, hi = v[0].z;
    for (int32_t i = 1; i < n; ++i) lo = std::min(lo, v[i].z), hi = std::max(hi, v[i].z);
    const int64_t mid = (int64_t(lo) + hi) / 2;
    auto encloses = [&](const TexVertex& a, const TexVertex& b) {
        return std::min(a.z, b.z) <= mid && mid <= std::max(a.z, b.z);
    };
    auto at = [&](const TexVertex& a, const TexVertex& b) { return CutEdgeAtDepth(a, b, Fixed(mid)); };
    TexVertex first{}, second{};
    int32_t found = -1;
    for (int32_t i = 0; i < n; ++i)
        if (encloses(v[i], v[Next(i, n)])) {
            first = at(v[i], v[Next(i, n)]);
            found = i;
            break;
        }
    // The same walking back from the last edge, the closing one. Where both
    // walks meet at a vertex lying at the middle depth, this walk goes on to
    // the next crossing, so that the two points span the line.
    for (int32_t i = n - 1; i > found && found >= 0; --i) {
        if (!encloses(v[i], v[Next(i, n)])) continue;
        second = at(v[i], v[Next(i, n)]);
        if (second.x != first.x || second.y != first.y) break;
    }
    const int64_t dx = int64_t(second.x) - first.x, dy = int64_t(second.y) - first.y;
    *slope = 0;
    if (dy == 0) return 0;
    if (dx == 0) return 1;
    if (Abs64(dy) >= Abs64(dx)) {
        *slope = Clamp32(Div(dx, dy));
        return 1;
    }
    *slope = Clamp32(Div(dy, dx));
    return 0;
}

DepthExtents PolygonDepthExtents(const TexVertex* v, int32_t n, const StripCutter& cutter) {
    DepthExtents e;
    e.nearest = LargestBy(v, n, DepthOf);
    e.farthest = LargestBy(v, n, [](const TexVertex& t) { return int64_t(-1) - t.z; });
    e.zmax = v[e.nearest].z;
    e.zmin = v[e.farthest].z;
    e.xmin = e.xmax = v[0].x;
    e.ymin = e.ymax = v[0].y;
    for (int32_t i = 1; i < n; ++i) {
        e.xmin = std::min(e.xmin, v[i].x), e.xmax = std::max(e.xmax, v[i].x);
        e.ymin = std::min(e.ymin, v[i].y), e.ymax = std::max(e.ymax, v[i].y);
    }
    auto position = [&](const TexVertex& t) {
        if (cutter.direction) return Clamp32(t.x + Mul(cutter.slope, int64_t(e.ymin) - t.y));
        return Clamp32(t.y + Mul(cutter.slope, int64_t(e.xmin) - t.x));
    };
    e.nearPosition = position(v[e.nearest]);
    e.farPosition = position(v[e.farthest]);
    return e;
}

Fixed ComputeDepthStep(const TexVertex* v, int32_t n, const StripCutter& cutter) {
    const DepthExtents e = PolygonDepthExtents(v, n, cutter);
    const int64_t distance = Abs64(int64_t(e.nearPosition) - e.farPosition);
    if (distance == 0) return 0;
    const int64_t perPixel = Div(int64_t(e.zmax) - e.zmin, distance);
    const int64_t step = STRIP_STEP * perPixel;
    return step > INT32_MAX ? 0 : Fixed(step);
}

// ---- the cut rule

Fixed DepthGradient(const TexVertex& a, const TexVertex& b) {
    const int64_t d = std::max(Abs64(int64_t(a.x) - b.x), Abs64(int64_t(a.y) - b.y));
    if (d == 0) return 0;
    const int64_t c = Div(Abs64(int64_t(a.z) - b.z), d);
    return c > INT32_MAX ? 0 : Fixed(c);
}

Fixed NextCutDepthOver(Fixed zA, Fixed zB, int64_t distance) {
    const Fixed noCut = Clamp32(int64_t(zB) - 1);
    if (zA < zB || zA <= 0 || distance <= 0) return noCut;
    // Both depths scaled alike so that zA's top bit is at bit 21.
    int shift = 0;
    while (shift < 21 && (int64_t(zA) << shift) < (int64_t(1) << 21)) ++shift;
    const int64_t a = int64_t(zA) << shift, b = int64_t(zB) * (int64_t(1) << shift);
    const int64_t c = Div(a - b, distance);
    if (c == 0 || c > INT32_MAX) return noCut;
    const int64_t product = std::min<int64_t>(Mul(a, c), INT32_MAX);
    const int64_t g = a + c - 2 * int64_t(FixedSqrtByTable(Fixed(product)));
    if (g < a) return Clamp32(g >> shift);
    return noCut;
}

Fixed NextCutDepth(const TexVertex& a, const TexVertex& b) {
    return NextCutDepthOver(a.z, b.z, std::max(Abs64(int64_t(a.x) - b.x), Abs64(int64_t(a.y) - b.y)));
}

// ---- edge cuts

TexVertex CutEdgeAtDepth(const TexVertex& a, const TexVertex& b, Fixed depth) {
    const Fixed t = FractionOf(depth, a.z, b.z);
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), a.z == b.z ? a.z : depth};
}

TexVertex CutEdgeAtX(const TexVertex& a, const TexVertex& b, Fixed x) {
    const Fixed t = FractionOf(x, a.x, b.x);
    return {a.x == b.x ? a.x : x, Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

void CutEdgeAtDepthTextured(const TexVertex& a, const Vec2& ca, const TexVertex& b, const Vec2& cb, Fixed depth,
                            TexVertex* out, Vec2* outCoord) {
    *out = CutEdgeAtDepth(a, b, depth);
    *outCoord = InterpolateTexturePoint(a, ca, b, cb, FractionOf(depth, a.z, b.z), *out);
}

void CutEdgeAtXTextured(const TexVertex& a, const Vec2& ca, const TexVertex& b, const Vec2& cb, Fixed x,
                        TexVertex* out, Vec2* outCoord) {
    *out = CutEdgeAtX(a, b, x);
    *outCoord = InterpolateTexturePoint(a, ca, b, cb, FractionOf(x, a.x, b.x), *out);
}

// ---- first level: slices

bool FindSliceDepth(const StripCutter& cutter, const TexturedPiece& polygon, Fixed* cut) {
    const TexVertex* v = polygon.vertices;
    const int32_t n = polygon.n;
    const DepthExtents e = PolygonDepthExtents(v, n, cutter);
    const int64_t bound = CutBound(cutter, e);
    // Two chains from the nearest vertex, one each way round.
    int32_t at[2] = {e.nearest, e.nearest};
    const int32_t direction[2] = {1, -1};
    auto step = [&](int side, int32_t i) { return (i + direction[side] + n) % n; };
    for (int32_t walk = 0; walk < 2 * n; ++walk) {
        int64_t nextDepth[2];
        for (int side = 0; side < 2; ++side) {
            // A chain passes over vertices at the depth of the one before.
            for (int32_t k = 0; k < n && at[side] != at[1 - side] && v[step(side, at[side])].z == v[at[side]].z; ++k)
                at[side] = step(side, at[side]);
            const bool done = v[at[side]].z == e.zmin;
            nextDepth[side] = done ? INT64_MIN : v[step(side, at[side])].z;
        }
        if (nextDepth[0] == INT64_MIN && nextDepth[1] == INT64_MIN) return false;
        const int owner = nextDepth[0] >= nextDepth[1] ? 0 : 1, other = 1 - owner;
        const Fixed depthL = Fixed(nextDepth[owner]);
        const TexVertex& ownerNext = v[step(owner, at[owner])];
        const Fixed own = NextCutDepth(v[at[owner]], ownerNext);
        const TexVertex& from = v[at[other]];
        const TexVertex toward = nextDepth[other] == INT64_MIN ? from : v[step(other, at[other])];
        const Fixed across = NextCutDepth(from, CutEdgeAtDepth(from, toward, depthL));
        const int64_t candidate = std::min<int64_t>(std::max(own, across), bound);
        if (depthL < candidate) {
            if (!InsideDepthRange(candidate, e)) return false;
            *cut = Fixed(candidate);
            return true;
        }
        at[owner] = step(owner, at[owner]);
        if (at[0] == at[1] && v[at[0]].z == e.zmin) return false;
    }
    return false;
}

bool CutSliceAtDepth(const TexturedPiece& polygon, Fixed cut, TexturedPiece* slice, TexturedPiece* rest) {
    const int32_t nearest = LargestBy(polygon.vertices, polygon.n, DepthOf);
    const ScratchStripLists& lists = ScratchStrips();
    PieceWriter above{lists.sliceVertices, nullptr, lists.sliceCoords, ScratchSetCapacity()};
    PieceWriter below{NextScratchListB(), nullptr, NextScratchListA(), ScratchFamilyCapacity()};
    if (!SplitPiece(polygon, nearest, cut, DepthOf, CutEdgeAtDepthTextured, &above, &below)) return false;
    *slice = {above.vertices, above.coords, above.n};
    *rest = {below.vertices, below.coords, below.n};
    return true;
}

bool CutNextSlice(StripCutter& cutter, TexturedPiece* polygon, TexturedPiece* slice) {
    if (cutter.budget <= 0 || polygon->n < 3) return false;
    --cutter.budget;
    Fixed cut;
    TexturedPiece rest;
    if (!FindSliceDepth(cutter, *polygon, &cut) || !CutSliceAtDepth(*polygon, cut, slice, &rest)) return false;
    *polygon = rest;
    return true;
}

void DrawPolygonBySlices(StripCutter& cutter, TexturedPiece polygon) {
    TexturedPiece slice;
    while (CutNextSlice(cutter, &polygon, &slice)) DrawSliceByStrips(cutter, slice);
    DrawSliceByStrips(cutter, polygon);
}

// ---- second level: strips

bool NextStripDepth(const StripCutter& cutter, const DepthExtents& e, Fixed* cut) {
    const TexVertex nearLine{e.nearPosition, e.ymin, e.zmax}, farLine{e.farPosition, e.ymin, e.zmin};
    const int64_t depth = std::min<int64_t>(NextCutDepth(nearLine, farLine), CutBound(cutter, e));
    if (!InsideDepthRange(depth, e)) return false;
    *cut = Fixed(depth);
    return true;
}

bool NextStripX(const StripCutter& cutter, const DepthExtents& e, Fixed* x) {
    if (Abs64(cutter.slope) <= HORIZONTAL_SLOPE) return false;
    const int64_t w = int64_t(e.xmax) - e.xmin;
    const int64_t d = Abs64(int64_t(e.nearPosition) - e.farPosition);
    if (w <= 0 || d == 0) return false;
    // The part of the depth range that one row crosses.
    const int64_t r = Abs64(Div(Mul(w, cutter.slope), d));
    const int64_t range = int64_t(e.zmax) - e.zmin;
    int64_t upper, distance;
    if (r > ONE) {
        upper = e.zmax;
        distance = Abs64(Div(d, cutter.slope));
    } else {
        upper = e.zmin + Mul(range, r);
        distance = w;
    }
    if (upper <= e.zmin || distance == 0) return false;
    const Fixed found = NextCutDepthOver(Clamp32(upper), e.zmin, distance);
    if (e.zmin >= found) return false;
    const int64_t g = Mul(Div(upper - found, upper - e.zmin), distance);
    const int64_t strip = int64_t(STRIP_STEP) << 16;
    int64_t cutX = int64_t(e.xmax) - g;
    if (Abs64(g) >> 16 < STRIP_STEP) cutX = int64_t(e.xmax) + (g < 0 ? strip : -strip);
    // Strictly inside, and strips of at least 4 pixels on both sides.
    if (cutX - e.xmin < strip || e.xmax - cutX < strip) return false;
    *x = Fixed(cutX);
    return true;
}

bool CutStripAtDepth(const TexturedPiece& slice, const DepthExtents& e, Fixed cut, StripPiece* strip,
                     TexturedPiece* rest) {
    const ScratchStripLists& lists = ScratchStrips();
    PieceWriter above{nullptr, lists.stripPoints, lists.stripCoords, ScratchSetCapacity()};
    PieceWriter below{NextScratchListD(), nullptr, NextScratchListC(), ScratchFamilyCapacity()};
    if (!SplitPiece(slice, e.nearest, cut, DepthOf, CutEdgeAtDepthTextured, &above, &below)) return false;
    *strip = {above.points, above.coords, above.n};
    *rest = {below.vertices, below.coords, below.n};
    return true;
}

bool CutStripAtX(const TexturedPiece& slice, Fixed x, StripPiece* strip, TexturedPiece* rest) {
    const int32_t rightmost = LargestBy(slice.vertices, slice.n, XOf);
    const ScratchStripLists& lists = ScratchStrips();
    PieceWriter right{nullptr, lists.stripPoints, lists.stripCoords, ScratchSetCapacity()};
    PieceWriter left{NextScratchListD(), nullptr, NextScratchListC(), ScratchFamilyCapacity()};
    if (!SplitPiece(slice, rightmost, x, XOf, CutEdgeAtXTextured, &right, &left)) return false;
    *strip = {right.points, right.coords, right.n};
    *rest = {left.vertices, left.coords, left.n};
    return true;
}

bool CutNextStrip(StripCutter& cutter, TexturedPiece* slice, StripPiece* strip) {
    if (slice->n <= 2 || cutter.budget <= 0) return false;
    --cutter.budget;
    const DepthExtents e = PolygonDepthExtents(slice->vertices, slice->n, cutter);
    TexturedPiece rest;
    Fixed at;
    if (cutter.direction) {
        if (!NextStripDepth(cutter, e, &at) || !CutStripAtDepth(*slice, e, at, strip, &rest)) return false;
    } else {
        if (!NextStripX(cutter, e, &at) || !CutStripAtX(*slice, at, strip, &rest)) return false;
    }
    *slice = rest;
    return true;
}

void DrawSliceByStrips(StripCutter& cutter, TexturedPiece slice) {
    StripPiece strip;
    while (CutNextStrip(cutter, &slice, &strip)) ScanPiece(cutter, strip);
    if (AsStrip(slice, &strip)) ScanPiece(cutter, strip);
}
