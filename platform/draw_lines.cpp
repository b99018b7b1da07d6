// Pens and lines: MoveTo, LineTo, Polyline and the stroke every outline uses.
#include "platform/draw_internal.h"
#include "platform/gdi.h"

#include <algorithm>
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

// The union of the squares of a wide line covers one interval per row,
// because the squares' centres move by at most one pixel per step.
void StrokeWide(DcObj* dc, const PenPaint& pen, int x0, int y0, int x1, int y1) {
    const int w = pen.width, lo = w / 2;
    const int top = std::max(std::min(y0, y1) - lo, int(dc->clipBox.top));
    const int bottom = std::min(std::max(y0, y1) - lo + w, int(dc->clipBox.bottom));
    if (top >= bottom) return;
    struct Row {
        int x0, x1;
    };
    std::vector<Row> rows(size_t(bottom - top), Row{INT32_MAX, INT32_MIN});
    RECT wide = dc->clipBox;  // squares reach lo pixels past their centre
    wide.left = int16_t(std::max(-32768, wide.left - w));
    wide.right = int16_t(std::min(32767, wide.right + w));
    wide.top = int16_t(std::max(-32768, wide.top - w));
    wide.bottom = int16_t(std::min(32767, wide.bottom + w));
    ForEachLinePixel(wide, x0, y0, x1, y1, [&](int x, int y, int) {
        int r0 = std::max(y - lo, top), r1 = std::min(y - lo + w, bottom);
        for (int r = r0; r < r1; ++r) {
            Row& row = rows[size_t(r - top)];
            row.x0 = std::min(row.x0, x - lo);
            row.x1 = std::max(row.x1, x - lo + w);
        }
    });
    for (int r = top; r < bottom; ++r) {
        const Row& row = rows[size_t(r - top)];
        if (row.x0 < row.x1) FillSpan(dc, r, row.x0, row.x1, pen.ink, pen.rop2);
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
    out->rop2 = dc->rop2;
    return true;
}

void StrokeLine(DcObj* dc, const PenPaint& pen, int x0, int y0, int x1, int y1) {
    if (pen.width > 1) StrokeWide(dc, pen, x0, y0, x1, y1);
    else StrokeThin(dc, pen, x0, y0, x1, y1);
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
    for (int i = 0; i + 1 < count; ++i)
        StrokeLine(dc, pen, dc->SurfaceX(points[i].x), dc->SurfaceY(points[i].y),
                   dc->SurfaceX(points[i + 1].x), dc->SurfaceY(points[i + 1].y));
    return TRUE;
}
