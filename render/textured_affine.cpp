#include "render/textured_affine.h"

#include <algorithm>
#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/types.h"
#include "raster/offscreen.h"
#include "raster/pixel_format.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"
#include "raster/textured_spans.h"

namespace {

constexpr int64_t HALF = 0x8000;

int64_t Clamp32(int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

// a / b truncated toward zero (the same both ways round, so that mirrored
// coordinates step as mirror images), held to 32 bits; 0 for b = 0.
int64_t Quotient(int64_t a, int64_t b) { return b == 0 ? 0 : Clamp32(a / b); }

bool PowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Where a pixel of a row lies in the bitmap: the byte holding it and its
// place within that byte.
int32_t ByteOf(PixelFormat f, int32_t x) {
    switch (f) {
    case PixelFormat::Packed4: return x >> 1;
    case PixelFormat::Planar4: return x >> 3;
    case PixelFormat::Bits8: return x;
    case PixelFormat::Bits16: return 2 * x;
    case PixelFormat::Bits24: return 3 * x;
    case PixelFormat::Bits32: return 4 * x;
    }
    return x;
}

int16_t BitOffsetOf(PixelFormat f, int32_t x) {
    return int16_t(f == PixelFormat::Packed4 ? (x & 1) : f == PixelFormat::Planar4 ? (x & 7) : 0);
}

// One edge of the polygon, sampled at the centre of the current row: x, u
// and v carry half a unit so that truncation gives the nearest value.
struct Edge {
    int32_t rows = 0;  // rows before the edge's lower vertex
    int64_t x = 0, dx = 0, u = 0, du = 0, v = 0, dv = 0;
    void StepRow() {
        x += dx;
        u += du;
        v += dv;
    }
};

// One side of the polygon: walks its vertices one way round from the top.
class Chain {
public:
    Chain(const Point* p, const Vec2* c, int32_t n, int32_t direction, int32_t start)
        : p_(p), c_(c), n_(n), direction_(direction), at_(start), budget_(n) {}

    // The next edge that reaches below row y, made current at row y; false
    // when the chain has none left.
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
            for (int32_t k = p_[a].y; k < y; ++k) e->StepRow();
            e->rows = p_[b].y - y;
            return true;
        }
        return false;
    }

private:
    const Point* p_;
    const Vec2* c_;
    int32_t n_, direction_, at_, budget_;
};

// What stays the same for every row of one polygon.
struct RowWriter {
    PixelFormat format;
    uint8_t* const* rows;  // the target's rows (plane 0)
    int32_t originX, originY;
    int64_t left, top, right, bottom;  // the clip rectangle within the bitmap
    const ShadeLevel* tables;
    TextureSpanFn span;
    TextureSpanRecord run;  // texture fields filled once
    int32_t width, height;
    bool flipU, flipV;

    void Draw(int64_t y, const Edge& l, const Edge& r) {
        const int64_t xl = l.x >> 16, xr = r.x >> 16;
        const int64_t first = std::max(xl, left), end = std::min(xr, right);
        if (end - first <= 0) return;
        // The steps across this row, from the two edges; a left end cut by
        // the clip starts at the texel of its first visible pixel.
        int64_t du = Quotient(r.u - l.u, xr - xl), dv = Quotient(r.v - l.v, xr - xl);
        int64_t u = l.u + (first - xl) * du, v = l.v + (first - xl) * dv;
        // The half texel stays on the far side of the flip, so flipping here
        // shows what flipped vertex coordinates would.
        if (flipU) u = (int64_t(width) << 16) - u, du = -du;
        if (flipV) v = (int64_t(height) << 16) - v, dv = -dv;
        const int32_t bx = int32_t(first + originX), by = int32_t(y + originY);
        const ShadeSpanTables t = ShadeTablesFor(format, *tables, by & 1);
        run.count = int16_t(end - first);
        run.u = Fixed(uint32_t(uint64_t(u)));
        run.du = Fixed(du);
        run.v = Fixed(uint32_t(uint64_t(v)));
        run.dv = Fixed(dv);
        run.tableA = t.a;
        run.tableB = t.b;
        run.destination = rows[by] + ByteOf(format, bx);
        run.planarDestination = run.destination;
        SpanFirstPixel = BitOffsetOf(format, bx);
        span(&run);
    }
};

// The format the target's rows are written in; false for targets the span
// routines cannot write (1 and 2 bits per pixel, or no pixel memory).
bool TargetFormat(O_Offscreen* target, PixelFormat* out) {
    const PixelFormatBlock& b = target->format;
    if (SpanColumnOf(b.planes, b.bitsPerPixel) < 0) return false;
    return FormatFromLayout(b.planes, b.bitsPerPixel, out) && target->HasPixelFormat(*out);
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

int16_t Scan(RowWriter& w, const Point* p, const Vec2* c, int32_t n) {
    int32_t top = 0;
    int32_t minX = p[0].x, maxX = p[0].x, maxY = p[0].y;
    for (int32_t i = 1; i < n; ++i) {
        minX = std::min<int32_t>(minX, p[i].x), maxX = std::max<int32_t>(maxX, p[i].x);
        maxY = std::max<int32_t>(maxY, p[i].y);
        if (p[i].y < p[top].y) top = i;
    }
    if (maxX <= w.left || minX >= w.right) return 0;
    if (maxY == p[top].y) return 0;
    // Clockwise on the screen the right side follows the vertex order; the
    // other winding is walked the other way round.
    const int32_t rightward = Winding(p, n) >= 0 ? 1 : -1;
    Chain left(p, c, n, -rightward, LastOnTopRow(p, n, top, -rightward));
    Chain right(p, c, n, rightward, LastOnTopRow(p, n, top, rightward));
    Edge l, r;
    int32_t y = p[top].y;
    bool more = left.Next(&l, y) && right.Next(&r, y);
    while (more) {
        const int32_t k = std::min(l.rows, r.rows);
        for (int32_t i = 0; i < k; ++i, ++y) {
            if (y >= w.bottom) return 1;
            if (y >= w.top) w.Draw(y, l, r);
            l.StepRow();
            r.StepRow();
        }
        l.rows -= k;
        r.rows -= k;
        if (l.rows == 0) more = left.Next(&l, y);
        if (more && r.rows == 0) more = right.Next(&r, y);
    }
    return 1;
}

}  // namespace

int16_t DrawTexturedPolygonAffine(const TextureMapping& mapping, O_Offscreen* target, const O_Array* coords,
                                  const O_Array* points) {
    if (!target || !mapping.texture || !mapping.colourTable || !coords || !points) return 0;
    PixelFormat format;
    if (!TargetFormat(target, &format)) return 0;
    const int32_t n = points->Count();
    if (n < 3 || coords->Count() < n) return 0;
    if (!ShadeTablesFor(format, *mapping.colourTable, 0).a || !ShadeTablesFor(format, *mapping.colourTable, 1).a)
        return 0;
    O_Pixmap* texture = mapping.texture;
    const int32_t width = texture->Width(), height = texture->Height();
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return 0;

    RowWriter w{};
    w.format = format;
    w.rows = target->format.rowArray;
    w.originX = target->OriginX();
    w.originY = target->OriginY();
    Rect clip;
    target->GetClipRect(&clip);
    // The clip rectangle cut to the bitmap, so that no row leaves the pixels.
    w.left = std::max<int64_t>(clip.left, -w.originX);
    w.top = std::max<int64_t>(clip.top, -w.originY);
    w.right = std::min<int64_t>(clip.right, int64_t(target->format.width) - w.originX);
    w.bottom = std::min<int64_t>(clip.bottom, int64_t(target->format.height) - w.originY);
    w.tables = mapping.colourTable;
    const int column = SpanColumn(format);
    const int row = (mapping.mirrorV ? SPAN_MIRROR_V : 0) | (mapping.mirrorU ? SPAN_MIRROR_U : 0) |
                    (mapping.transparent ? SPAN_TRANSPARENT : 0) |
                    (PowerOfTwo(width) && PowerOfTwo(height) ? SPAN_POW2 : 0);
    w.span = TextureSpanTable[row][column];
    w.width = width;
    w.height = height;
    w.flipU = mapping.flipU != 0;
    w.flipV = mapping.flipV != 0;
    w.run.uMask = uint16_t(width - 1);
    w.run.width = uint16_t(width);
    w.run.vMask = uint16_t(height - 1);
    w.run.height = uint16_t(height);
    w.run.planeStep = target->format.widthBytes;

    texture->Lock();
    w.run.textureRows = texture->RowTable();
    int16_t result = 0;
    if (w.run.textureRows) {
        SpanPixelType = int16_t(column + 2);
        result = Scan(w, points->At<Point>(0), coords->At<Vec2>(0), n);
    }
    texture->Unlock();
    return result;
}

const ShadeLevel* FullBrightnessColourTable() { return RenderShadeTables; }
