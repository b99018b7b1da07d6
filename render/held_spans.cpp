#include "render/held_spans.h"

#include <algorithm>
#include <vector>

#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/polygon_fillers.h"
#include "raster/textured_spans.h"
#include "render/texture_span_context.h"
#include "render/textured_polygons.h"

namespace {

// A textured polygon's context as it was when its first span was held,
// with what the coordinates of a run starting further in need; or a flat
// fill's surface and row patterns.
struct HeldPolygon {
    SpanContext context;
    O_Pixmap* texture = nullptr;  // locked while the polygon is held
    bool pow2 = false, mirrorU = false, mirrorV = false;
    bool stepFirst = false;       // the packed and planar routines step before they sample
    bool flat = false;
    PixelFormat flatFormat = PixelFormat::Bits8;
    RasterSurface surface;
    FillRowPatterns patterns;
    uint32_t fill = 0;  // the fill the flat polygon's spans came from
    int32_t OriginX() const { return flat ? surface.originX : context.xOffset; }
    int32_t OriginY() const { return flat ? surface.originY : context.yOffset; }
};

// A span, or (row PIECE) a piece of a perspective textured polygon, its
// `end` corners from index `first` of the piece lists: a piece is scanned
// when drawn, so that its spans take no memory meanwhile.
struct HeldSpan {
    int32_t polygon;
    int32_t row, first, end;  // bitmap row and columns
    Fixed u, du, v, dv;       // textured spans only
};
constexpr int32_t PIECE = -1;
// Holder::drawing while what is held is drawn in the order held.
constexpr int32_t IN_ORDER = -2;

struct Holder {
    O_Offscreen* target = nullptr;
    int32_t depth = 0;
    bool enabled = true;
    std::vector<HeldPolygon> polygons;
    std::vector<HeldSpan> spans;    // in the order held; kept between frames so that the memory is reused
    int32_t rowLimit = 0;           // the target's rows
    int32_t lowRow = 0, highRow = -1;
    // One bit per pixel of the target, set where a span drawn covers it.
    std::vector<uint64_t> covered;
    int32_t wordsPerRow = 0;
    int32_t columnLimit = 0;  // the target's columns
    std::vector<FixedPoint> piecePoints;
    std::vector<Vec2> pieceCoords;
    // The polygon whose piece is being scanned from what is held; IN_ORDER
    // while a piece is scanned straight into the target; -1 otherwise.
    int32_t drawing = -1;
    uint32_t round = 1;  // counts the times what was held was drawn
    int32_t lastFlat = -1;  // the flat polygon held last this round
    uint32_t fill = 0;      // counts the fills whose spans are held
};

Holder holder;

bool PowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Bitmap row and columns back to the polygon's window coordinates.
void DrawPart(HeldPolygon& p, const HeldSpan& s, int32_t row, int32_t from, int32_t to) {
    const int32_t y = row - p.OriginY(), x0 = from - p.OriginX(), x1 = to - p.OriginX();
    if (p.flat) {
        FillPatternSpan(p.flatFormat, p.surface, y, x0, x1, p.patterns);
        return;
    }
    const int32_t k = from - s.first;
    const Fixed u = k ? SpanCoordinateAfter(s.u, s.du, k, p.context.width, p.mirrorU, p.pow2, p.stepFirst) : s.u;
    const Fixed v = k ? SpanCoordinateAfter(s.v, s.dv, k, p.context.height, p.mirrorV, p.pow2, p.stepFirst) : s.v;
    RunTexturedSpan(p.context, y, x0, x1, u, s.du, v, s.dv);
}

// Draws the runs of the span its row does not yet cover, and covers it:
// one pass over the row's words, a run carried from word to word.
void DrawUncovered(const HeldSpan& s) {
    HeldPolygon& p = holder.polygons[size_t(s.polygon)];
    uint64_t* bits = holder.covered.data() + size_t(s.row) * size_t(holder.wordsPerRow);
    int32_t runStart = -1;  // the open run's first pixel, or -1
    const int32_t lastWord = (s.end - 1) >> 6;
    for (int32_t w = s.first >> 6; w <= lastWord; ++w) {
        const int32_t base = w << 6;
        uint64_t mask = ~uint64_t(0);
        if (w == s.first >> 6) mask &= ~uint64_t(0) << (s.first & 63);
        if (w == lastWord) mask &= ~uint64_t(0) >> (63 - ((s.end - 1) & 63));
        uint64_t free = ~bits[w] & mask;
        bits[w] |= mask;
        int32_t at = 0;  // bits of this word looked at so far
        while (at < 64) {
            const uint64_t rest = at == 0 ? free : free >> at;
            if (rest == 0) break;
            const int32_t start = at + __builtin_ctzll(rest);
            const uint64_t from = free >> start;
            const int32_t length = ~from == 0 ? 64 - start : __builtin_ctzll(~from);
            // A run touching the word's first bit goes on from the open one.
            if (!(runStart >= 0 && start == 0)) {
                if (runStart >= 0) DrawPart(p, s, s.row, runStart, base);
                runStart = base + start;
            }
            at = start + length;
            if (at < 64) {
                DrawPart(p, s, s.row, runStart, base + at);
                runStart = -1;
            }
        }
        if (free == 0 && runStart >= 0) {
            DrawPart(p, s, s.row, runStart, base);
            runStart = -1;
        }
    }
    if (runStart >= 0) DrawPart(p, s, s.row, runStart, s.end);
}

bool CanHold(const SpanContext& c) {
    return holder.depth > 0 && holder.enabled && c.target == holder.target && c.mapping && !c.mapping->transparent &&
           c.mapping->texture && c.rows;
}

int32_t HeldPolygonOf(SpanContext& c) {
    if (c.heldIndex >= 0 && c.heldRound == holder.round) return c.heldIndex;
    HeldPolygon p;
    p.context = c;
    p.texture = c.mapping->texture;
    p.pow2 = PowerOfTwo(c.width) && PowerOfTwo(c.height);
    p.mirrorU = c.mapping->mirrorU != 0;
    p.mirrorV = c.mapping->mirrorV != 0;
    p.stepFirst = c.format == PixelFormat::Packed4 || c.format == PixelFormat::Planar4;
    // The copy outlives the caller's mapping, and its rows its lock.
    p.context.mapping = nullptr;
    p.texture->Lock();
    holder.polygons.push_back(p);
    c.heldIndex = int32_t(holder.polygons.size() - 1);
    c.heldRound = holder.round;
    return c.heldIndex;
}

void Keep(const HeldSpan& span, int32_t low, int32_t high) {
    holder.spans.push_back(span);
    holder.lowRow = std::min(holder.lowRow, low);
    holder.highRow = std::max(holder.highRow, high);
}
void Keep(const HeldSpan& span) { Keep(span, span.row, span.row); }

// Whether every pixel of bitmap rows low to high, columns left up to right
// (both within the target) is covered.
bool AllCovered(int32_t low, int32_t high, int32_t left, int32_t right) {
    if (left >= right) return true;
    const int32_t firstWord = left >> 6, lastWord = (right - 1) >> 6;
    const uint64_t firstMask = ~uint64_t(0) << (left & 63);
    const uint64_t lastMask = ~uint64_t(0) >> (63 - ((right - 1) & 63));
    for (int32_t row = low; row <= high; ++row) {
        const uint64_t* bits = holder.covered.data() + size_t(row) * size_t(holder.wordsPerRow);
        for (int32_t w = firstWord; w <= lastWord; ++w) {
            uint64_t need = ~uint64_t(0);
            if (w == firstWord) need &= firstMask;
            if (w == lastWord) need &= lastMask;
            if ((bits[w] & need) != need) return false;
        }
    }
    return true;
}

// A piece whose bounding box nearer spans cover entirely is not scanned.
bool PieceHidden(const HeldSpan& s) {
    const SpanContext& c = holder.polygons[size_t(s.polygon)].context;
    const FixedPoint* p = &holder.piecePoints[size_t(s.first)];
    Fixed left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (int32_t i = 1; i < s.end; ++i) {
        left = std::min(left, p[i].x), right = std::max(right, p[i].x);
        top = std::min(top, p[i].y), bottom = std::max(bottom, p[i].y);
    }
    const int64_t columns = holder.columnLimit;
    const int64_t x0 = std::max<int64_t>(0, (int64_t(left) >> 16) + c.xOffset);
    const int64_t x1 = std::min<int64_t>(columns, (int64_t(right) >> 16) + 2 + c.xOffset);
    const int64_t y0 = std::max<int64_t>(0, (int64_t(top) >> 16) + c.yOffset);
    const int64_t y1 = std::min<int64_t>(holder.rowLimit - 1, (int64_t(bottom) >> 16) + 1 + c.yOffset);
    if (y0 > y1) return true;
    return AllCovered(int32_t(y0), int32_t(y1), int32_t(x0), int32_t(x1));
}

void DrawHeld(const HeldSpan& s) {
    if (s.row != PIECE) {
        DrawUncovered(s);
        return;
    }
    if (PieceHidden(s)) return;
    holder.drawing = s.polygon;
    ScanTexturedPolygon(holder.polygons[size_t(s.polygon)].context, &holder.pieceCoords[size_t(s.first)],
                        &holder.piecePoints[size_t(s.first)], s.end);
    holder.drawing = -1;
}

// The flat polygon of the fill under way: every span of one fill shares
// its surface and patterns.
int32_t FlatPolygonOf(PixelFormat f, const RasterSurface& s, const FillRowPatterns& patterns) {
    if (holder.lastFlat >= 0 && holder.polygons[size_t(holder.lastFlat)].fill == holder.fill) return holder.lastFlat;
    HeldPolygon p;
    p.flat = true;
    p.flatFormat = f;
    p.surface = s;
    p.patterns = patterns;
    p.fill = holder.fill;
    holder.polygons.push_back(p);
    holder.lastFlat = int32_t(holder.polygons.size() - 1);
    return holder.lastFlat;
}

bool HoldFlatSpan(PixelFormat f, const RasterSurface& s, int64_t y, int64_t x0, int64_t x1,
                  const FillRowPatterns& patterns) {
    if (holder.depth == 0 || !holder.enabled) return false;
    const int64_t row = y + s.originY;
    if (row < 0 || row >= holder.rowLimit) {
        DrawHeldSpans();
        return false;
    }
    Keep({FlatPolygonOf(f, s, patterns), int32_t(row), int32_t(x0 + s.originX), int32_t(x1 + s.originX), 0, 0, 0, 0});
    return true;
}

}  // namespace

void BeginHeldSpans(O_Offscreen* target) {
    if (holder.depth++ > 0) return;
    holder.target = target;
    const int32_t rows = target ? std::max<int32_t>(target->format.height, 0) : 0;
    const int32_t columns = target ? std::max<int32_t>(target->format.width, 0) : 0;
    // Drawing what is held clears the bits it set: the map is reused as it is
    // while the target keeps its size.
    const int32_t words = (columns + 63) / 64;
    holder.columnLimit = columns;
    if (rows != holder.rowLimit || words != holder.wordsPerRow) {
        holder.rowLimit = rows;
        holder.wordsPerRow = words;
        holder.covered.assign(size_t(rows) * size_t(words), 0);
    }
    holder.lowRow = rows;
    holder.highRow = -1;
}

void EndHeldSpans() {
    if (holder.depth == 0) return;
    if (holder.depth == 1) DrawHeldSpans();
    if (--holder.depth == 0) holder.target = nullptr;
}

// The painter's order itself, for what one polygon alone left: its spans
// do not cover each other, so there is nothing to leave out.
void DrawInOrder() {
    for (const HeldSpan& s : holder.spans) {
        HeldPolygon& p = holder.polygons[size_t(s.polygon)];
        if (s.row != PIECE) {
            DrawPart(p, s, s.row, s.first, s.end);
            continue;
        }
        holder.drawing = IN_ORDER;
        ScanTexturedPolygon(p.context, &holder.pieceCoords[size_t(s.first)], &holder.piecePoints[size_t(s.first)],
                            s.end);
        holder.drawing = -1;
    }
}

void DrawHeldSpans() {
    if (holder.polygons.empty()) return;
    if (holder.polygons.size() == 1) {
        DrawInOrder();
    } else {
        for (size_t i = holder.spans.size(); i-- > 0;) DrawHeld(holder.spans[i]);
        std::fill(holder.covered.begin() + std::ptrdiff_t(holder.lowRow) * holder.wordsPerRow,
                  holder.covered.begin() + std::ptrdiff_t(holder.highRow + 1) * holder.wordsPerRow, 0);
    }
    holder.spans.clear();
    holder.piecePoints.clear();
    holder.pieceCoords.clear();
    for (HeldPolygon& p : holder.polygons)
        if (p.texture) p.texture->Unlock();
    holder.polygons.clear();
    holder.lastFlat = -1;
    ++holder.round;
    holder.lowRow = holder.rowLimit;
    holder.highRow = -1;
}

bool HoldTexturedSpan(SpanContext& c, int64_t y, int64_t first, int64_t end, Fixed u, Fixed du, Fixed v, Fixed dv) {
    if (holder.depth == 0) return false;
    const int64_t row = y + c.yOffset;
    // A held piece being scanned: its spans go where nothing covers them.
    if (holder.drawing >= 0) {
        DrawUncovered({holder.drawing, int32_t(row), int32_t(first + c.xOffset), int32_t(end + c.xOffset), u, du, v, dv});
        return true;
    }
    if (holder.drawing == IN_ORDER) return false;
    // A context already held this round was found holdable then.
    const bool held = c.heldRound == holder.round && c.heldIndex >= 0;
    if ((!held && !CanHold(c)) || row < 0 || row >= holder.rowLimit) {
        DrawHeldSpans();
        return false;
    }
    Keep({HeldPolygonOf(c), int32_t(row), int32_t(first + c.xOffset), int32_t(end + c.xOffset), u, du, v, dv});
    return true;
}

bool HoldTexturedPiece(SpanContext& c, const Vec2* coords, const FixedPoint* points, int32_t n) {
    if (holder.depth == 0 || holder.drawing != -1) return false;
    const bool held = c.heldRound == holder.round && c.heldIndex >= 0;
    if (!held && !CanHold(c)) {
        DrawHeldSpans();
        return false;
    }
    if (n < 3) return true;  // the scan draws nothing
    // The rows the piece may touch, for clearing the coverage afterwards.
    Fixed top = points[0].y, bottom = points[0].y;
    for (int32_t i = 1; i < n; ++i) top = std::min(top, points[i].y), bottom = std::max(bottom, points[i].y);
    const int64_t low = std::max<int64_t>(0, (int64_t(top) >> 16) - 1 + c.yOffset);
    const int64_t high = std::min<int64_t>(holder.rowLimit - 1, (int64_t(bottom) >> 16) + 1 + c.yOffset);
    const int32_t polygon = HeldPolygonOf(c);
    const int32_t at = int32_t(holder.piecePoints.size());
    holder.piecePoints.insert(holder.piecePoints.end(), points, points + n);
    holder.pieceCoords.insert(holder.pieceCoords.end(), coords, coords + n);
    Keep({polygon, PIECE, at, n, 0, 0, 0, 0}, int32_t(low), int32_t(high));
    return true;
}

bool HoldingSpansFor(const O_Offscreen* target) {
    return holder.depth > 0 && holder.enabled && target && target == holder.target;
}

HeldFillScope::HeldFillScope(bool hold) : holding_(hold), saved_(FlatSpanHold) {
    if (!holding_) return;
    ++holder.fill;
    FlatSpanHold = &HoldFlatSpan;
}

HeldFillScope::~HeldFillScope() {
    if (holding_) FlatSpanHold = saved_;
}

void SetSpanHolding(bool on) { holder.enabled = on; }
bool SpanHolding() { return holder.enabled; }

HeldSpansScope::HeldSpansScope(O_Offscreen* target, bool hold) : holding_(hold && target) {
    if (holding_) BeginHeldSpans(target);
}

HeldSpansScope::~HeldSpansScope() {
    if (holding_) EndHeldSpans();
}
