/*
 * Fills polygons on a bitmap surface row by row, with the pixel format fixed at compile time.
 * WalkChains follows two chains of edges down from the top point and hands the two x values of a
 * row to a core. FillPolygonOn walks whole-pixel points, FillPolygonInWindowOn the fixed-point
 * ones the window's ClipPolygon returns; both cut spans to LimitsOf, then offer them to
 * FlatSpanHold or write them with Span. FillPolygon and FillPolygonInWindow wrap the cores for a
 * port, locking its points and matching its colours. SelectCurrentFillers points the two global
 * filler pointers at one format.
 */
#include "raster/polygon_fillers.h"

#include <algorithm>
#include <climits>

#include "core/fixed.h"
#include "raster/line_drawers.h"
#include "raster/poly_set.h"

// Gives a caller the same row patterns that the cores build for themselves from a fill pattern.
FillRowPatterns FillRowPatternsFor(PixelFormat f, uint32_t pattern) {
    return MakeFillRowPatterns(f, pattern);
}

FlatSpanHoldFn FlatSpanHold = nullptr;

namespace {

// Takes 16.16 fixed point to a whole number, halves going up: 2.5 (0x28000) gives 3 and -2.5 gives
// -2.
int64_t RoundHalfUp(int64_t v) { return (v + 0x8000) >> 16; }
Fixed Clamp32(int64_t v) { return Fixed(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// One edge of a chain while it is walked: x is the 16.16 position on the current row and slope is
// what one row adds to it. Both are 64 bits wide so that stepping many rows at once cannot wrap.
struct ScanEdge {
    int from = 0, to = 0;
    int64_t x = 0, slope = 0;
    int64_t rows = 0;  // rows still to cover
};

// The clip rectangle cut to the bitmap, so that no span can leave the rows.
struct Limits {
    int64_t left, top, right, bottom;
};

// Works in window coordinates, where column x lies at x + originX in the bitmap. With originX 10
// and width 100 the columns run from -10 up to, but not including, 90.
Limits LimitsOf(const RasterSurface& s, const Rect& clip) {
    return {std::max<int64_t>(clip.left, -s.originX), std::max<int64_t>(clip.top, -s.originY),
            std::min<int64_t>(clip.right, int64_t(s.width) - s.originX),
            std::min<int64_t>(clip.bottom, int64_t(s.height) - s.originY)};
}

// Walks the two chains of a polygon from its top vertex, chain A to lower
// indexes, chain B to higher ones, and hands every row from firstRow up to
// stopRow to row (y, x of edge A, x of edge B). level(i) is the row of point i;
// setup fills an edge's x, slope and rows from its two points. Replacements are
// bounded per chain so that degenerate input cannot loop.
template <class LevelFn, class SetupFn, class RowFn>
void WalkChains(int n, int top, LevelFn level, SetupFn setup, int64_t firstRow, int64_t stopRow,
                RowFn row) {
    // Both steps wrap round the ends of the point list, so the walk may start at any index.
    auto prev = [n](int i) { return i == 0 ? n - 1 : i - 1; };
    auto next = [n](int i) { return i == n - 1 ? 0 : i + 1; };
    int a = top, b = top;
    // Moves each chain along a flat top edge to its outer end, so that the first two edges lead
    // down from the top row. The count k ends the loop when all points share that row.
    for (int k = 0; k < n && level(prev(a)) == level(top); ++k) a = prev(a);
    for (int k = 0; k < n && level(next(b)) == level(top); ++k) b = next(b);
    ScanEdge ea, eb;
    ea.from = a; ea.to = prev(a); setup(ea);
    eb.from = b; eb.to = next(b); setup(eb);
    int64_t y = level(top);
    int replacedA = 0, replacedB = 0;
    for (;;) {
        // Both edges end in the same point, so nothing of the polygon lies below this pair.
        bool last = ea.to == eb.to;
        // A pair is good for as many rows as its shorter edge has. A level or rising edge counts
        // as no rows and is replaced in the same pass.
        int64_t rows = std::max<int64_t>(0, std::min(ea.rows, eb.rows));
        for (int64_t r = 0; r < rows;) {
            if (y >= stopRow) return;
            if (y < firstRow) {
                // Rows above firstRow are jumped in one step instead of being walked: with y at
                // -30, firstRow 0 and 100 rows left, k is 30 and both x values move by 30 slopes.
                int64_t k = std::min(rows - r, firstRow - y);
                ea.x += ea.slope * k; eb.x += eb.slope * k;
                y += k; r += k;
                continue;
            }
            row(y, ea.x, eb.x);
            ++y; ++r;
            ea.x += ea.slope; eb.x += eb.slope;
        }
        // The edge that is used up is replaced and the other keeps its place: edges of 10 and 4
        // rows give 4 rows, after which the longer one goes on with 6.
        bool endA = ea.rows <= rows, endB = eb.rows <= rows;
        ea.rows -= rows; eb.rows -= rows;
        if (last || y >= stopRow) return;
        if (endA) {
            if (++replacedA > n) return;
            ea.from = ea.to;
            int to = prev(ea.from);
            // Points above the current one are passed over, so the chain does not climb again. The
            // search stops at the end point of B, where the two chains close.
            for (int k = 0; k < n && level(to) < level(ea.from) && to != eb.to; ++k) to = prev(to);
            ea.to = to;
            setup(ea);
        }
        // When A's new edge already runs to B's end point, the polygon closes with a flat bottom.
        // B is then left alone with no rows, and the next pass returns through last.
        if (endB && ea.to != eb.to) {
            if (++replacedB > n) return;
            eb.from = eb.to;
            int to = next(eb.from);
            for (int k = 0; k < n && level(to) < level(eb.from) && to != ea.to; ++k) to = next(to);
            eb.to = to;
            setup(eb);
        }
    }
}

// Writes one span that the caller has already clipped and found not empty. The parity is that of
// the window row y, so the row pattern does not depend on the surface's origin.
template <PixelFormat F>
void Span(const RasterSurface& s, int64_t y, int64_t x0, int64_t x1, bool door,
          const FillRowPatterns& patterns) {
    FillSpanRecord r = MakeFillSpanRecord<F>(s, int(x0), int(y));
    if (door) FillSpan<F, true>(r, int16_t(y & 1), int16_t(x1 - x0), patterns);
    else FillSpan<F, false>(r, int16_t(y & 1), int16_t(x1 - x0), patterns);
}

}  // namespace

// Turns the runtime format into a template argument and writes without screen door, like the spans
// that FlatSpanHold is offered. It does no clipping and no test for x1 > x0; the caller must have
// done both.
void FillPatternSpan(PixelFormat f, const RasterSurface& s, int64_t y, int64_t x0, int64_t x1,
                     const FillRowPatterns& patterns) {
    WithFormat(f, [&](auto k) {
        FillSpan<k(), false>(MakeFillSpanRecord<k()>(s, int(x0), int(y)), int16_t(y & 1), int16_t(x1 - x0),
                             patterns);
    });
}

// Fills rows from the top point's y up to, but not including, the lowest y. Chain A gives the left
// end of a row and chain B the right one, so the points must run clockwise on the screen; the
// other way round x1 falls below x0 and no span is written. The triangle (0,0), (4,4), (0,4) gives
// rows 0 to 3 with 1, 2, 3 and 4 pixels.
template <PixelFormat F>
int16_t FillPolygonOn(const RasterSurface& s, const Rect& clip, const Point* p, int n,
                      const uint32_t* fillPattern, const uint32_t* framePattern, uint16_t flags,
                      int16_t door) {
    bool fill = (flags & FILL_POLYGON) && fillPattern;
    bool outline = (flags & FILL_OUTLINE) && framePattern;
    auto drawOutline = [&] {
        for (int i = 0; i + 1 < n; ++i)
            DrawLineClippedOn<F>(s, clip, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, *framePattern);
        DrawLineClippedOn<F>(s, clip, p[0].x, p[0].y, p[n - 1].x, p[n - 1].y, *framePattern);
    };
    // Without a fill just the lines are left to draw. Fewer than three points are answered here
    // before p is read, so p may be null when n is 0.
    if (!fill || n < 3) {
        if (!outline) return 0;
        if (n < 3) return 1;
        drawOutline();
        return 1;
    }
    int top = 0;
    int16_t bl = p[0].x, br = p[0].x, bt = p[0].y, bb = p[0].y;
    for (int i = 1; i < n; ++i) {
        bl = std::min(bl, p[i].x); br = std::max(br, p[i].x);
        bb = std::max(bb, p[i].y);
        // The strict comparison keeps the first of several top points; WalkChains finds the ends
        // of a flat top itself.
        if (p[i].y < bt) { bt = p[i].y; top = i; }
    }
    if (clip.left >= br || clip.right < bl || clip.top >= bb || clip.bottom < bt) return 0;
    // With no height there are no rows to walk, and the outline is left out as well.
    if (bt == bb) return 0;  // every point on one row

    FillRowPatterns patterns = MakeFillRowPatterns(F, *fillPattern);
    Limits lim = LimitsOf(s, clip);
    // Slopes are exact truncated quotients in 64 bits: the same as the fixed-point
    // divide wherever that does not wrap.
    auto setup = [p](ScanEdge& e) {
        // The walk samples an edge at the middle of its rows, hence the half slope added to the
        // start. From (0,0) to (10,4) the slope is 2.5 and x runs 1.25, 3.75, 6.25, 8.75, which
        // round to 1, 4, 6 and 9. A level edge has no rows, so its slope is not stepped.
        int64_t h = int64_t(p[e.to].y) - p[e.from].y;
        e.slope = h != 0 ? Clamp32(((int64_t(p[e.to].x) - p[e.from].x) * 65536) / h) : FIXED_ONE;
        e.x = (int64_t(p[e.from].x) << 16) + (e.slope >> 1);
        e.rows = h;
    };
    auto level = [p](int i) { return int64_t(p[i].y); };
    // A held span carries no door flag and FillPatternSpan writes without one, so a screen-door
    // fill must not be held.
    bool screenDoor = door != 0;
    // Where the spans go first (null: straight to the bitmap); a fill with an
    // outline writes them at once, under its lines.
    const FlatSpanHoldFn hold = outline || screenDoor ? nullptr : FlatSpanHold;
    WalkChains(n, top, level, setup, lim.top, std::min<int64_t>(lim.bottom, clip.bottom),
               [&](int64_t y, int64_t xa, int64_t xb) {
                   int64_t x0 = std::max(RoundHalfUp(xa), lim.left);
                   int64_t x1 = std::min(RoundHalfUp(xb), lim.right);
                   // The test drops spans that clipping emptied and those whose ends are crossed,
                   // before the hold function or the bitmap sees them. A hold function that
                   // returns false leaves the span to be written here.
                   if (x1 > x0 && !(hold && hold(F, s, y, x0, x1, patterns))) Span<F>(s, y, x0, x1, screenDoor, patterns);
               });
    if (outline) drawOutline();
    return 1;
}

// Clips the polygon to the window first and then walks the fixed-point result, so edges keep their
// fractions. Too few points or a missing or empty window answer 1 before the flags are looked at.
template <PixelFormat F>
int16_t FillPolygonInWindowOn(const RasterSurface& s, const Rect& clip, const Point* p, int n,
                              const uint32_t* fillPattern, const uint32_t* framePattern,
                              const O_PolySet* window, uint16_t flags, int16_t door) {
    if (n < 3 || !window || window->empty) return 1;
    bool fill = (flags & FILL_POLYGON) && fillPattern;
    bool outline = (flags & FILL_OUTLINE) && framePattern;
    if (!fill) {
        if (!outline) return 0;
        // With no fill the original edges go to the line drawer, which gets the window itself, so
        // ClipPolygon is not needed.
        for (int i = 0; i + 1 < n; ++i)
            DrawLineInWindowOn<F>(s, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, *framePattern, window);
        DrawLineInWindowOn<F>(s, p[0].x, p[0].y, p[n - 1].x, p[n - 1].y, *framePattern, window);
        return 1;
    }
    const FixedPoint* c;
    int m;
    // The clipped points are read through c until the end of the call and are not freed here.
    if (window->ClipPolygon(p, n, &c, &m, 0) < 0) return 1;
    int top = 0;
    for (int i = 1; i < m; ++i)
        if (c[i].y < c[top].y) top = i;
    // The first row whose middle lies below the point: y 2.25 gives row 2 and y 2.75 gives row 3.
    // Points that differ in y may thus share a row, and WalkChains compares rows, not y.
    auto level = [c](int i) { return RoundHalfUp(c[i].y); };
    // With no points or a single one the loop does not run, flat stays true and the call ends
    // before a point is used for drawing.
    bool flat = true;
    for (int i = 1; i < m && flat; ++i) flat = level(i) == level(0);
    if (flat) return 0;

    FillRowPatterns patterns = MakeFillRowPatterns(F, *fillPattern);
    Limits lim = LimitsOf(s, clip);
    auto setup = [c, &level](ScanEdge& e) {
        const FixedPoint &a = c[e.from], &b = c[e.to];
        int64_t r0 = level(e.from);
        // Edges that end on the row they start on cover nothing and are not divided. Where the
        // rows differ the y values differ too, so the divisor is not zero.
        e.rows = level(e.to) - r0;
        e.slope = e.rows != 0 ? FixedDivEntry(Clamp32(int64_t(b.x) - a.x), Clamp32(int64_t(b.y) - a.y)) : 0;
        // Moves x from the point to the middle of its first row and adds a half, so that the shift
        // by 16 below rounds. From x 1.0, y 2.25 with slope 2 the middle is 2.5, x becomes 1.5,
        // and with the half 2.0, which is column 2.
        e.x = int64_t(a.x) + FixedMulEntry(Fixed(e.slope), Clamp32((r0 << 16) + 0x8000 - a.y)) + 0x8000;
    };
    bool screenDoor = door != 0;
    // Where the spans go first (null: straight to the bitmap); a fill with an
    // outline writes them at once, under its lines.
    const FlatSpanHoldFn hold = outline || screenDoor ? nullptr : FlatSpanHold;
    WalkChains(m, top, level, setup, lim.top, lim.bottom,
               [&](int64_t y, int64_t xa, int64_t xb) {
                   int64_t x0 = std::max(xa >> 16, lim.left), x1 = std::min(xb >> 16, lim.right);
                   if (x1 > x0 && !(hold && hold(F, s, y, x0, x1, patterns))) Span<F>(s, y, x0, x1, screenDoor, patterns);
               });
    if (outline && m > 2) {
        for (int i = 0; i < m; ++i) {
            int j = i == 0 ? m - 1 : i - 1;
            const FixedPoint &a = c[i], &b = c[j];
            // An edge with both ends on the same border of the window is skipped, so clipping does
            // not draw a line along the window. The comparison is exact and relies on clipped
            // points carrying the border value itself.
            if ((a.x == window->borderLeft && b.x == window->borderLeft) ||
                (a.x == window->borderRight && b.x == window->borderRight) ||
                (a.y == window->borderTop && b.y == window->borderTop) ||
                (a.y == window->borderBottom && b.y == window->borderBottom))
                continue;
            DrawLineFixedOn<F>(s, a.x, a.y, b.x, b.y, *framePattern);
        }
    }
    return 1;
}

// The header declares these instantiations extern, so the code for a format exists just where this
// list names it. A new format needs a line here and one in the header.
#define ZS_FILLER_INSTANTIATE(F)                                                             \
    template int16_t FillPolygonOn<F>(const RasterSurface&, const Rect&, const Point*, int,   \
                                      const uint32_t*, const uint32_t*, uint16_t, int16_t);   \
    template int16_t FillPolygonInWindowOn<F>(const RasterSurface&, const Rect&, const Point*, \
                                              int, const uint32_t*, const uint32_t*,         \
                                              const O_PolySet*, uint16_t, int16_t);
ZS_FILLER_INSTANTIATE(PixelFormat::Packed4)
ZS_FILLER_INSTANTIATE(PixelFormat::Planar4)
ZS_FILLER_INSTANTIATE(PixelFormat::Bits8)
ZS_FILLER_INSTANTIATE(PixelFormat::Bits16)
ZS_FILLER_INSTANTIATE(PixelFormat::Bits24)
ZS_FILLER_INSTANTIATE(PixelFormat::Bits32)

// ---- The fillers on a port ---------------------------------------------------

#include "core/array.h"
#include "raster/offscreen.h"

namespace {

// The fill pattern: 16 bits and up always dither, the others by the flag.
template <PixelFormat F>
uint32_t FillPatternOf(O_Offscreen* target, const Colour& c, uint16_t flags) {
    bool dither = (flags & FILL_DITHERED) || F == PixelFormat::Bits16 || F == PixelFormat::Bits24 ||
                  F == PixelFormat::Bits32;
    return dither ? target->DitherPattern(c) : target->SolidPattern(c);
}

// Keeps the point array locked for as long as p is in use. A null array gives a null p and n 0,
// which both cores answer without reading a point. A copy would unlock the array a second time.
struct LockedPoints {
    O_Array* a;
    const Point* p;
    int n;
    explicit LockedPoints(O_Array* array)
        : a(array), p(array ? static_cast<const Point*>(array->Lock()) : nullptr),
          n(array ? int(array->Count()) : 0) {}
    ~LockedPoints() {
        if (a) a->Unlock();
    }
};

int16_t NoFlatFiller(O_Offscreen*, O_Array*, const Colour*, const Colour*, uint16_t, int16_t) { return 0; }
int16_t NoWindowFiller(O_Offscreen*, O_Array*, const Colour*, const Colour*, const O_PolySet*,
                       uint16_t, int16_t) {
    return 0;
}

}  // namespace

namespace {

// Locks the points, makes the patterns of the colours given and hands them with
// the port's surface and clip to fillOn; 0 when the port is not of format F.
template <PixelFormat F, class FillOn>
int16_t FillOnPort(O_Offscreen* target, O_Array* points, const Colour* fill, const Colour* frame,
                   uint16_t flags, FillOn fillOn) {
    if (!target || !target->HasPixelFormat(F)) return 0;
    LockedPoints pts(points);
    // A colour whose flag is missing keeps the pattern 0, though its pointer is still passed on.
    // The cores test the flag as well as the pointer, so that 0 is not drawn.
    uint32_t fillP = 0, frameP = 0;
    if (fill && (flags & FILL_POLYGON)) fillP = FillPatternOf<F>(target, *fill, flags);
    if (frame && (flags & FILL_OUTLINE)) frameP = target->DitherPattern(*frame);
    Rect clip;
    target->GetClipRect(&clip);
    return fillOn(target->Surface(), clip, pts.p, pts.n, fill ? &fillP : nullptr,
                  frame ? &frameP : nullptr);
}

}  // namespace

template <PixelFormat F>
int16_t FillPolygon(O_Offscreen* target, O_Array* points, const Colour* fill, const Colour* frame,
                    uint16_t flags, int16_t door) {
    return FillOnPort<F>(target, points, fill, frame, flags,
                         [&](const RasterSurface& s, const Rect& clip, const Point* p, int n,
                             const uint32_t* fillP, const uint32_t* frameP) {
                             return FillPolygonOn<F>(s, clip, p, n, fillP, frameP, flags, door);
                         });
}

template <PixelFormat F>
int16_t FillPolygonInWindow(O_Offscreen* target, O_Array* points, const Colour* fill,
                            const Colour* frame, const O_PolySet* window, uint16_t flags,
                            int16_t door) {
    return FillOnPort<F>(target, points, fill, frame, flags,
                         [&](const RasterSurface& s, const Rect& clip, const Point* p, int n,
                             const uint32_t* fillP, const uint32_t* frameP) {
                             return FillPolygonInWindowOn<F>(s, clip, p, n, fillP, frameP, window,
                                                             flags, door);
                         });
}

#define ZS_PORT_FILLER_INSTANTIATE(F)                                                          \
    template int16_t FillPolygon<F>(O_Offscreen*, O_Array*, const Colour*, const Colour*,      \
                                    uint16_t, int16_t);                                        \
    template int16_t FillPolygonInWindow<F>(O_Offscreen*, O_Array*, const Colour*,             \
                                            const Colour*, const O_PolySet*, uint16_t, int16_t);
ZS_PORT_FILLER_INSTANTIATE(PixelFormat::Packed4)
ZS_PORT_FILLER_INSTANTIATE(PixelFormat::Planar4)
ZS_PORT_FILLER_INSTANTIATE(PixelFormat::Bits8)
ZS_PORT_FILLER_INSTANTIATE(PixelFormat::Bits16)
ZS_PORT_FILLER_INSTANTIATE(PixelFormat::Bits24)
ZS_PORT_FILLER_INSTANTIATE(PixelFormat::Bits32)

FlatFillerFn FlatPolygonFiller = &NoFlatFiller;
// Both pointers start on fillers that return 0, so a call made before SelectCurrentFillers needs
// no null test.
WindowFillerFn WindowPolygonFiller = &NoWindowFiller;

void SelectCurrentFillers(PixelFormat f) {
    WithFormat(f, [](auto fmt) {
        FlatPolygonFiller = &FillPolygon<fmt()>;
        WindowPolygonFiller = &FillPolygonInWindow<fmt()>;
    });
}

void ClearCurrentFillers() {
    FlatPolygonFiller = &NoFlatFiller;
    WindowPolygonFiller = &NoWindowFiller;
}
