// Pens and lines: MoveTo, LineTo, Polyline and the stroke every outline uses.
#include "platform/draw_internal.h"
#include "platform/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gdi {
namespace {

// On/off runs of the styled pens, one character per pixel along the line.
// The pattern starts again with every line.
const char* StylePattern(int style) {
    switch (style) {
    case PS_DOT: return "10";
    case PS_DASH: return "11111100";
    case PS_DASHDOT: return "11111100100";
    case PS_DASHDOTDOT: return "11111100100100";
    default: return "1";
    }
}

// Collects consecutive pixels of one row and one kind (ink or gap) into spans.
class RunWriter {
public:
    RunWriter(DcObj* dc, const PenPaint& pen) : dc_(dc), pen_(pen) {}
    ~RunWriter() { Flush(); }
    void Pixel(int x, int y, bool ink) {
        if (!ink && !pen_.opaqueGaps) {
            Flush();
            return;
        }
        if (open_ && y == y_ && ink == ink_ && (x == x1_ || x + 1 == x0_)) {
            if (x == x1_) ++x1_;
            else x0_ = x;
            return;
        }
        Flush();
        open_ = true;
        y_ = y;
        x0_ = x;
        x1_ = x + 1;
        ink_ = ink;
    }
    void Flush() {
        if (open_) FillSpan(dc_, y_, x0_, x1_, ink_ ? pen_.ink : pen_.gap, pen_.rop2);
        open_ = false;
    }

private:
    DcObj* dc_;
    const PenPaint& pen_;
    bool open_ = false, ink_ = false;
    int y_ = 0, x0_ = 0, x1_ = 0;
};

// Steps [first, last) of a line whose longer axis starts at a and moves by
// step, limited to the clip range [lo, hi) of that axis.
void MajorRange(int a, int step, int n, int lo, int hi, int* first, int* last) {
    if (step > 0) {
        *first = std::max(0, lo - a);
        *last = std::min(n, hi - a);
    } else {
        *first = std::max(0, a - hi + 1);
        *last = std::min(n, a - lo + 1);
    }
}

// Calls f(x, y, i) for every pixel i of the thin line that the clip box can
// hold on the longer axis, in order from the start.
template <class F>
void ForEachLinePixel(const RECT& clip, int x0, int y0, int x1, int y1, F&& f) {
    int dx = x1 - x0, dy = y1 - y0;
    if (std::abs(dx) >= std::abs(dy)) {
        int n = std::abs(dx), sx = dx > 0 ? 1 : -1, first, last;
        MajorRange(x0, sx, n, clip.left, clip.right, &first, &last);
        for (int i = first; i < last; ++i) {
            int t = sx * i;
            f(x0 + t, y0 + int(LineMinor(t, dy, dx)), i);
        }
    } else {
        int n = std::abs(dy), sy = dy > 0 ? 1 : -1, first, last;
        MajorRange(y0, sy, n, clip.top, clip.bottom, &first, &last);
        for (int i = first; i < last; ++i) {
            int t = sy * i;
            f(x0 + int(LineMinor(t, dx, dy)), y0 + t, i);
        }
    }
}

void StrokeThin(DcObj* dc, const PenPaint& pen, int x0, int y0, int x1, int y1) {
    const char* pattern = StylePattern(pen.style);
    const int period = int(std::strlen(pattern));
    RunWriter runs(dc, pen);
    ForEachLinePixel(dc->clipBox, x0, y0, x1, y1,
                     [&](int x, int y, int i) { runs.Pixel(x, y, pattern[i % period] == '1'); });
}

// A wide stroke is the set of pixels whose sample point lies within width / 2
// of one of its segments: round caps beyond both end points and round joins.
// Distances are taken in doubled units so that every test is exact. Odd
// widths sample the grid point the thin line runs through, even ones the
// point half a pixel right of and below it, so that a level or upright line
// is exactly `width` pixels across with width / 2 of them above or left of it.
struct Capsule {
    int64_t ax, ay, bx, by;  // doubled end points
    int64_t r2;              // doubled radius squared: width^2
    int64_t e;               // sample offset in doubled units: 0 or 1

    bool Holds(int64_t px, int64_t py) const {
        const int64_t sx = 2 * px + e, sy = 2 * py + e;
        const int64_t dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const int64_t qx = sx - ax, qy = sy - ay, dot = qx * dx + qy * dy;
        if (len2 == 0 || dot <= 0) return qx * qx + qy * qy <= r2;
        if (dot >= len2) return (sx - bx) * (sx - bx) + (sy - by) * (sy - by) <= r2;
        const __int128 cross = __int128(qx) * dy - __int128(qy) * dx;
        return cross * cross <= __int128(r2) * len2;
    }
    // Rows whose sample lies within the radius of the segment's height.
    int Top() const { return int(CeilHalf(std::min(ay, by) - Radius() - e)); }
    int Bottom() const { return int(FloorHalf(std::max(ay, by) + Radius() - e)) + 1; }
    int64_t Radius() const { return int64_t(std::sqrt(double(r2)) + 0.5); }
    static int64_t FloorHalf(int64_t v) { return v >= 0 ? v / 2 : -((1 - v) / 2); }
    static int64_t CeilHalf(int64_t v) { return -FloorHalf(-v); }

    // The pixels [x0, x1) of row y; false when the row has none. The shape is
    // convex, so a close estimate is widened and narrowed by exact tests.
    bool Row(int y, int* x0, int* x1) const {
        const double sy = 2.0 * y + double(e), r = std::sqrt(double(r2)) + 1e-6;
        double lo = INFINITY, hi = -INFINITY;
        auto disc = [&](double cx, double cy) {
            double h = r * r - (sy - cy) * (sy - cy);
            if (h < 0) return;
            lo = std::min(lo, cx - std::sqrt(h));
            hi = std::max(hi, cx + std::sqrt(h));
        };
        disc(double(ax), double(ay));
        disc(double(bx), double(by));
        // The body: 0 <= (S - A) . d <= |d|^2 and |(S - A) x d| <= r |d|,
        // each linear in the sample's x.
        const double dx = double(bx - ax), dy = double(by - ay), len = std::hypot(dx, dy);
        if (len > 0) {
            double blo = -INFINITY, bhi = INFINITY;
            auto limit = [&](double a, double b, double from, double to) {  // from <= a x + b <= to
                if (a == 0) {
                    if (b < from || b > to) bhi = -INFINITY;
                    return;
                }
                double u = (from - b) / a, v = (to - b) / a;
                blo = std::max(blo, std::min(u, v));
                bhi = std::min(bhi, std::max(u, v));
            };
            limit(dx, -double(ax) * dx + (sy - double(ay)) * dy, 0, len * len);
            limit(dy, -double(ax) * dy - (sy - double(ay)) * dx, -r * len, r * len);
            if (blo <= bhi) {
                lo = std::min(lo, blo);
                hi = std::max(hi, bhi);
            }
        }
        if (lo > hi) return false;
        int64_t left = int64_t(std::ceil((lo - double(e)) / 2)), right = int64_t(std::floor((hi - double(e)) / 2));
        while (Holds(left - 1, y)) --left;
        while (left <= right && !Holds(left, y)) ++left;
        while (Holds(right + 1, y)) ++right;
        while (right >= left && !Holds(right, y)) --right;
        if (left > right) return false;
        *x0 = int(left);
        *x1 = int(right + 1);
        return true;
    }
};

void StrokeWidePath(DcObj* dc, const PenPaint& pen, const RgnPoint* points, int count, bool closed) {
    std::vector<Capsule> parts;
    const int64_t w = pen.width, e = (w + 1) & 1;
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const RgnPoint& a = points[i];
        const RgnPoint& b = points[i + 1 < count ? i + 1 : 0];
        parts.push_back({2 * int64_t(a.x), 2 * int64_t(a.y), 2 * int64_t(b.x), 2 * int64_t(b.y), w * w, e});
    }
    if (parts.empty()) return;
    int top = INT32_MAX, bottom = INT32_MIN;
    for (const Capsule& c : parts) {
        top = std::min(top, c.Top());
        bottom = std::max(bottom, c.Bottom());
    }
    top = std::max(top, int(dc->clipBox.top));
    bottom = std::min(bottom, int(dc->clipBox.bottom));
    // Each row's pieces are joined, so every pixel of the stroke is painted once.
    std::vector<RgnSpan> row;
    for (int y = top; y < bottom; ++y) {
        row.clear();
        for (const Capsule& c : parts) {
            RgnSpan span;
            if (y >= c.Top() && y < c.Bottom() && c.Row(y, &span.x0, &span.x1)) row.push_back(span);
        }
        std::sort(row.begin(), row.end(), [](const RgnSpan& a, const RgnSpan& b) { return a.x0 < b.x0; });
        for (size_t i = 0; i < row.size();) {
            RgnSpan joined = row[i];
            for (++i; i < row.size() && row[i].x0 <= joined.x1; ++i) joined.x1 = std::max(joined.x1, row[i].x1);
            FillSpan(dc, y, joined.x0, joined.x1, pen.ink, pen.rop2);
        }
    }
}

}  // namespace

bool GetPenPaint(const DcObj* dc, PenPaint* out) {
    const PenObj* pen = Get<PenObj>(dc->pen);
    if (!pen || pen->pen.lopnStyle == PS_NULL) return false;
    out->width = std::max(1, std::abs(int(pen->pen.lopnWidth.x)));
    out->style = out->width > 1 || pen->pen.lopnStyle == PS_INSIDEFRAME ? PS_SOLID
                                                                         : int(pen->pen.lopnStyle);
    out->ink = SolidPaint(ColorToPixel(dc, pen->pen.lopnColor));
    out->gap = SolidPaint(ColorToPixel(dc, dc->bkColor));
    out->opaqueGaps = out->style != PS_SOLID && dc->bkMode == OPAQUE;
    out->insideFrame = pen->pen.lopnStyle == PS_INSIDEFRAME;
    out->rop2 = dc->rop2;
    return true;
}

void StrokeLine(DcObj* dc, const PenPaint& pen, int x0, int y0, int x1, int y1) {
    if (pen.width > 1) {
        const RgnPoint ends[2] = {{x0, y0}, {x1, y1}};
        StrokeWidePath(dc, pen, ends, 2, false);
    } else {
        StrokeThin(dc, pen, x0, y0, x1, y1);
    }
}

void StrokePath(DcObj* dc, const PenPaint& pen, const RgnPoint* points, int count, bool closed) {
    if (pen.width > 1) {
        StrokeWidePath(dc, pen, points, count, closed);
        return;
    }
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const RgnPoint& a = points[i];
        const RgnPoint& b = points[i + 1 < count ? i + 1 : 0];
        StrokeThin(dc, pen, a.x, a.y, b.x, b.y);
    }
}

}  // namespace gdi

using namespace gdi;

DWORD MoveTo(HDC hdc, int x, int y) {
    POINT old;
    if (!MoveToEx(hdc, x, y, &old)) return 0;
    return MAKELONG(WORD(old.x), WORD(old.y));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->pos;
    dc->pos = {int16_t(Coord16(x)), int16_t(Coord16(y))};
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0;
    return MAKELONG(WORD(dc->pos.x), WORD(dc->pos.y));
}

BOOL LineTo(HDC hdc, int x, int y) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return FALSE;
    POINT from = dc->pos;
    dc->pos = {int16_t(Coord16(x)), int16_t(Coord16(y))};
    PenPaint pen;
    if (GetPenPaint(dc, &pen))
        StrokeLine(dc, pen, dc->SurfaceX(from.x), dc->SurfaceY(from.y), dc->SurfaceX(dc->pos.x),
                   dc->SurfaceY(dc->pos.y));
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc || !points || count < 2) return FALSE;
    PenPaint pen;
    if (!GetPenPaint(dc, &pen)) return TRUE;
    std::vector<RgnPoint> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) pts[size_t(i)] = {dc->SurfaceX(points[i].x), dc->SurfaceY(points[i].y)};
    StrokePath(dc, pen, pts.data(), count, false);
    return TRUE;
}
