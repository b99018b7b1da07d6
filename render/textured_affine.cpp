#include "render/textured_affine.h"

#include <algorithm>
#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/types.h"
#include "raster/shade_tables.h"

namespace {

constexpr int64_t HALF = 0x8000;

int64_t Clamp32(int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

// a / b truncated toward zero (the same both ways round, so that mirrored
// coordinates step as mirror images), held to 32 bits; 0 for b = 0.
int64_t Quotient(int64_t a, int64_t b) { return b == 0 ? 0 : Clamp32(a / b); }

// One edge of the polygon, sampled at the centre of the current row: x, u
// and v carry half a unit so that truncation gives the nearest value.
struct Edge {
    int32_t rows = 0;  // rows before the edge's lower vertex
    int64_t x = 0, dx = 0, u = 0, du = 0, v = 0, dv = 0;
    // k rows at once: the same as k single steps, as nothing here wraps.
    void StepRows(int64_t k) {
        x += k * dx;
        u += k * du;
        v += k * dv;
    }
};

// One side of the polygon: walks its vertices one way round from the top.
class Chain {
public:
    Chain(const Point* p, const Vec2* c, int32_t n, int32_t direction, int32_t start)
        : p_(p), c_(c), n_(n), direction_(direction), at_(start), budget_(n) {}

    // The next edge that reaches below row y, made current at row y; false
    // when the chain has none left (each side tries at most n edges).
    bool Next(Edge* e, int32_t y) {
        while (budget_-- > 0) {
            const int32_t a = at_;
            at_ = (at_ + direction_ + n_) % n_;
            const int32_t b = at_;
            if (p_[b].y <= y) continue;  // not downwards from here
            const int64_t dy = int64_t(p_[b].y) - p_[a].y;
            e->dx = Quotient((int64_t(p_[b].x) - p_[a].x) * 65536, dy);
            e->du = Quotient(int64_t(c_[b].x) - c_[a].x, dy);
            e->dv = Quotient(int64_t(c_[b].y) - c_[a].y, dy);
            e->x = int64_t(p_[a].x) * 65536 + e->dx / 2 + HALF;
            e->u = int64_t(c_[a].x) + e->du / 2 + HALF;
            e->v = int64_t(c_[a].y) + e->dv / 2 + HALF;
            // A chain that turned back upwards joins the rows already reached.
            if (p_[a].y < y) e->StepRows(int64_t(y) - p_[a].y);
            e->rows = p_[b].y - y;
            return true;
        }
        return false;
    }
    int32_t At() const { return at_; }

private:
    const Point* p_;
    const Vec2* c_;
    int32_t n_, direction_, at_, budget_;
};

// The steps across a row are taken afresh from the two edges every row, and a
// flip mirrors the row's coordinates, so flipped texels match flipped vertex
// coordinates: the half texel stays on the far side of the flip.
void DrawRow(SpanContext& c, int64_t y, const Edge& l, const Edge& r, bool flipU, bool flipV) {
    const int64_t xl = l.x >> 16, xr = r.x >> 16;
    int64_t du = Quotient(r.u - l.u, xr - xl), dv = Quotient(r.v - l.v, xr - xl);
    int64_t u = l.u, v = l.v;
    if (flipU) u = (int64_t(c.width) << 16) - u, du = -du;
    if (flipV) v = (int64_t(c.height) << 16) - v, dv = -dv;
    DrawTexturedSpan(c, y, xl, xr, u, du, v, dv);
}

// Twice the signed area in screen coordinates (y down): positive when the
// points run clockwise as seen.
int64_t Winding(const Point* p, int32_t n) {
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        sum += int64_t(a.x) * b.y - int64_t(b.x) * a.y;
    }
    return sum;
}

// The last vertex on the top row walking from the top vertex one way round.
int32_t LastOnTopRow(const Point* p, int32_t n, int32_t top, int32_t direction) {
    int32_t i = top;
    for (int32_t k = 1; k < n; ++k) {
        const int32_t next = (i + direction + n) % n;
        if (p[next].y != p[top].y) break;
        i = next;
    }
    return i;
}

int16_t Scan(SpanContext& c, const Point* p, const Vec2* uv, int32_t n) {
    int32_t top = 0;
    int32_t minX = p[0].x, maxX = p[0].x, maxY = p[0].y;
    for (int32_t i = 1; i < n; ++i) {
        minX = std::min<int32_t>(minX, p[i].x), maxX = std::max<int32_t>(maxX, p[i].x);
        maxY = std::max<int32_t>(maxY, p[i].y);
        if (p[i].y < p[top].y) top = i;
    }
    if (maxX <= c.left || minX >= c.right) return 0;
    if (maxY == p[top].y) return 0;
    const bool flipU = c.mapping->flipU != 0, flipV = c.mapping->flipV != 0;
    // Clockwise on the screen the right side follows the vertex order; the
    // other winding is walked the other way round.
    const int32_t rightward = Winding(p, n) >= 0 ? 1 : -1;
    Chain left(p, uv, n, -rightward, LastOnTopRow(p, n, top, -rightward));
    Chain right(p, uv, n, rightward, LastOnTopRow(p, n, top, rightward));
    Edge l, r;
    int32_t y = p[top].y;
    bool more = left.Next(&l, y) && right.Next(&r, y);
    while (more) {
        int32_t k = std::min(l.rows, r.rows);
        // Rows above the clip are passed in one step.
        if (y < c.top) {
            const int32_t skip = int32_t(std::min<int64_t>(k, c.top - y));
            l.StepRows(skip);
            r.StepRows(skip);
            y += skip, k -= skip, l.rows -= skip, r.rows -= skip;
        }
        for (int32_t i = 0; i < k; ++i, ++y) {
            if (y >= c.bottom) return 1;
            DrawRow(c, y, l, r, flipU, flipV);
            l.StepRows(1);
            r.StepRows(1);
        }
        l.rows -= k;
        r.rows -= k;
        // Both sides at one vertex: the bottom is reached.
        if (l.rows == 0 && r.rows == 0 && left.At() == right.At()) return 1;
        if (l.rows == 0) more = left.Next(&l, y);
        if (more && r.rows == 0) more = right.Next(&r, y);
    }
    return 1;
}

}  // namespace

int16_t DrawTexturedPolygonAffine(const TextureMapping& mapping, O_Offscreen* target, const O_Array* coords,
                                  const O_Array* points) {
    if (!coords || !points) return 0;
    SpanContext context;
    if (!SetupSpanContext(mapping, target, &context)) return 0;
    const int32_t n = points->Count();
    if (n < 3 || coords->Count() < n) return 0;
    TextureRowsLock rows(&context);
    if (!rows.Locked()) return 0;
    return Scan(context, points->At<Point>(0), coords->At<Vec2>(0), n);
}

const ShadeLevel* FullBrightnessColourTable() { return RenderShadeTables; }
