/*
 * Holds sets of pixels as horizontal bands, each a range of rows that share one list of spans, and
 * builds them from rectangles, polygons and ellipses or by combining two regions. Rows and spans
 * are half-open: the first coordinate is in, the last is out. Builders call BeginBuild, then
 * AddRows from top to bottom, then EndBuild, which works out the bounding box. AddRows joins equal
 * neighbouring rows, so one set of pixels has one form, and Kind and the comparison rely on that.
 * Polygons pass through PolygonScanner, which must be given Begin first and then rising rows.
 */
#include "platform/region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stands for "no further boundary" in the merging loops: std::min then picks the other list's
// boundary for as long as that list has one.
constexpr int32_t kFar = std::numeric_limits<int32_t>::max();

int32_t ClampCoord(int32_t v) { return std::clamp(v, -RGN_COORD_LIMIT, RGN_COORD_LIMIT); }

// Division in C++ rounds toward zero, so a negative inexact quotient needs one less: -7 / 2 gives
// -3 and becomes -4. CeilDiv builds on this: for 7 and 2 it negates FloorDiv(-7, 2) and gets 4.
int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// Each crossing changes the winding by one up or down, so its lowest bit is also the parity of the
// crossings passed. That is the even-odd rule used for modes other than RGN_FILL_WINDING.
bool Inside(int fillMode, int32_t winding) {
    return fillMode == RGN_FILL_WINDING ? winding != 0 : (winding & 1) != 0;
}

bool Apply(RgnOp op, bool a, bool b) {
    switch (op) {
    case RgnOp::And: return a && b;
    case RgnOp::Or: return a || b;
    case RgnOp::Xor: return a != b;
    case RgnOp::Diff: return a && !b;
    }
    return false;
}

// Combines two span lists of one row range. Each list's boundaries rise
// strictly, so walking the merged boundaries and emitting where the result
// changes gives a canonical list.
void CombineSpans(RgnOp op, const RgnSpan* a, size_t na, const RgnSpan* b, size_t nb,
                  std::vector<RgnSpan>& out) {
    out.clear();
    // Numbers the boundaries of a list: an even i is the left side of span i / 2, an odd i its
    // right side, and past the end it gives kFar.
    auto boundary = [](const RgnSpan* s, size_t n, size_t i) {
        return i < 2 * n ? (i & 1 ? s[i / 2].x1 : s[i / 2].x0) : kFar;
    };
    size_t ia = 0, ib = 0;
    bool inA = false, inB = false, inR = false;
    int32_t start = 0;
    while (ia < 2 * na || ib < 2 * nb) {
        int32_t x = std::min(boundary(a, na, ia), boundary(b, nb, ib));
        // Both lists move on when they share a boundary, before the result is tested. Or of [0,5)
        // and [5,9) thus stays on at 5 and gives the single span [0,9). Every operation is false
        // outside both lists, so the last open span is closed before the loop ends.
        if (boundary(a, na, ia) == x) { inA = !inA; ++ia; }
        if (boundary(b, nb, ib) == x) { inB = !inB; ++ib; }
        bool r = Apply(op, inA, inB);
        if (r == inR) continue;
        if (r) start = x;
        else out.push_back({start, x});
        inR = r;
    }
}

}  // namespace

// ---- Region -------------------------------------------------------------

void Region::SetEmpty() {
    bands_.clear();
    spans_.clear();
    box_ = {0, 0, 0, 0};
}

void Region::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BeginBuild();
    if (right > left && bottom > top) {
        RgnSpan s{left, right};
        AddRows(top, bottom, &s, 1);
    }
    EndBuild();
}

void Region::SetPolygon(const RgnPoint* points, size_t count, int fillMode) {
    // The count is capped because SetPolyPolygon takes its counts as int32_t.
    int32_t n = int32_t(std::min<size_t>(count, size_t(std::numeric_limits<int32_t>::max())));
    SetPolyPolygon(points, &n, 1, fillMode);
}

void Region::SetPolyPolygon(const RgnPoint* points, const int32_t* counts, size_t polygons,
                            int fillMode) {
    PolygonScanner scan;
    scan.Begin(points, counts, polygons, fillMode);
    BeginBuild();
    for (int32_t y = scan.Top(); y < scan.Bottom(); ++y) {
        // The reference is to the scanner's own row buffer, which the next Row call refills;
        // AddRows copies the spans before that happens.
        const std::vector<RgnSpan>& row = scan.Row(y);
        AddRows(y, y + 1, row.data(), row.size());
    }
    EndBuild();
}

// Only rows from rowTop up to but not including rowBottom are built, so a caller that needs a
// strip does not pay for the whole height. The shape still follows the full rectangle.
void Region::SetEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        int32_t rowTop, int32_t rowBottom) {
    BeginBuild();
    int32_t y0 = std::max(ClampCoord(top), rowTop), y1 = std::min(ClampCoord(bottom), rowBottom);
    for (int32_t y = y0; y < y1; ++y) {
        RgnSpan s;
        if (EllipseRowSpan(left, top, right, bottom, y, &s)) AddRows(y, y + 1, &s, 1);
    }
    EndBuild();
}

void Region::BeginBuild() {
    bands_.clear();
    spans_.clear();
}

// Rows must come from top to bottom without overlap, with spans sorted and apart, and spans must
// not point into spans_, which may move as it grows. Rows that touch the last band and have the
// same spans extend it: rows 3 and 4, both [2,8), become one band from 3 to 5. A gap or a
// different list starts a new band.
void Region::AddRows(int32_t y0, int32_t y1, const RgnSpan* spans, size_t count) {
    if (count == 0 || y1 <= y0) return;
    if (!bands_.empty()) {
        RgnBand& last = bands_.back();
        if (last.y1 == y0 && last.count == count &&
            std::equal(spans, spans + count, spans_.begin() + last.first)) {
            last.y1 = y1;
            return;
        }
    }
    bands_.push_back({y0, y1, uint32_t(spans_.size()), uint32_t(count)});
    spans_.insert(spans_.end(), spans, spans + count);
}

void Region::EndBuild() {
    if (bands_.empty()) {
        box_ = {0, 0, 0, 0};
        return;
    }
    box_ = {kFar, bands_.front().y0, std::numeric_limits<int32_t>::min(), bands_.back().y1};
    // The bands are in order, so top and bottom come from the first and last one. Left and right
    // need every band, but only its first and last span, as spans are sorted.
    for (const RgnBand& b : bands_) {
        box_.left = std::min(box_.left, spans_[b.first].x0);
        box_.right = std::max(box_.right, spans_[b.first + b.count - 1].x1);
    }
}

// Walks both band lists downwards and cuts the rows wherever either list starts or ends a band.
// With a on rows 0 to 10 and b on rows 5 to 15 the pieces are 0 to 5, 5 to 10 and 10 to 15. The
// result grows in a separate region, so *this may also be a or b.
void Region::Combine(const Region& a, const Region& b, RgnOp op) {
    Region out;
    std::vector<RgnSpan> row;
    size_t ia = 0, ib = 0;
    const size_t na = a.bands_.size(), nb = b.bands_.size();
    int32_t y = std::min(na ? a.bands_[0].y0 : kFar, nb ? b.bands_[0].y0 : kFar);
    while (ia < na || ib < nb) {
        const RgnBand* ba = ia < na ? &a.bands_[ia] : nullptr;
        const RgnBand* bb = ib < nb ? &b.bands_[ib] : nullptr;
        bool aOn = ba && ba->y0 <= y;
        bool bOn = bb && bb->y0 <= y;
        // The next cut is the end of the band y lies in, or the start of the next band when y is
        // in a gap. Either is greater than y, so each pass moves down.
        int32_t aNext = ba ? (aOn ? ba->y1 : ba->y0) : kFar;
        int32_t bNext = bb ? (bOn ? bb->y1 : bb->y0) : kFar;
        int32_t yEnd = std::min(aNext, bNext);
        if (aOn || bOn) {
            CombineSpans(op, aOn ? a.SpansOf(*ba) : nullptr, aOn ? ba->count : 0,
                         bOn ? b.SpansOf(*bb) : nullptr, bOn ? bb->count : 0, row);
            out.AddRows(y, yEnd, row.data(), row.size());
        }
        y = yEnd;
        if (aOn && ba->y1 == y) ++ia;
        if (bOn && bb->y1 == y) ++ib;
    }
    out.EndBuild();
    *this = std::move(out);
}

// Moving everything by the same amount keeps order and gaps, so no rebuild is needed. Coordinates
// are not clamped here; the sums must fit int32_t.
void Region::Offset(int32_t dx, int32_t dy) {
    if (bands_.empty()) return;
    for (RgnBand& b : bands_) {
        b.y0 += dy;
        b.y1 += dy;
    }
    for (RgnSpan& s : spans_) {
        s.x0 += dx;
        s.x1 += dx;
    }
    box_ = {box_.left + dx, box_.top + dy, box_.right + dx, box_.bottom + dy};
}

int Region::Kind() const {
    if (bands_.empty()) return RGN_KIND_NULL;
    // Equal rows are joined while building, so a plain rectangle is exactly one band with one
    // span.
    return bands_.size() == 1 && bands_[0].count == 1 ? RGN_KIND_SIMPLE : RGN_KIND_COMPLEX;
}

const RgnBand* Region::BandAt(int32_t y) const {
    // Finds the first band that ends below y, then checks that it has already begun. With bands 0
    // to 5 and 10 to 12, y = 5 finds the second one, which starts at 10, and the answer is null.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int32_t v, const RgnBand& b) { return v < b.y1; });
    return it != bands_.end() && it->y0 <= y ? &*it : nullptr;
}

bool Region::Contains(int32_t x, int32_t y) const {
    const RgnBand* band = BandAt(y);
    if (!band) return false;
    const RgnSpan* s = SpansOf(*band);
    const RgnSpan* e = s + band->count;
    const RgnSpan* it =
        std::upper_bound(s, e, x, [](int32_t v, const RgnSpan& sp) { return v < sp.x1; });
    return it != e && it->x0 <= x;
}

bool Region::IntersectsRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    if (right <= left || bottom <= top) return false;
    // Sides that only touch do not count as overlap, here and in the span test below, because the
    // right and bottom edges are outside.
    if (right <= box_.left || left >= box_.right || bottom <= box_.top || top >= box_.bottom)
        return false;
    for (const RgnBand& b : bands_) {
        if (b.y1 <= top) continue;
        if (b.y0 >= bottom) break;
        const RgnSpan* s = SpansOf(b);
        for (uint32_t i = 0; i < b.count; ++i)
            if (s[i].x0 < right && s[i].x1 > left) return true;
    }
    return false;
}

bool Region::operator==(const Region& other) const {
    if (bands_.size() != other.bands_.size() || spans_.size() != other.spans_.size())
        return false;
    for (size_t i = 0; i < bands_.size(); ++i) {
        const RgnBand& a = bands_[i];
        const RgnBand& b = other.bands_[i];
        if (a.y0 != b.y0 || a.y1 != b.y1 || a.count != b.count) return false;
    }
    // The bands' first indexes need no test: spans are stored in band order, so equal counts give
    // equal indexes. The box follows from the same data.
    return spans_ == other.spans_;
}

// ---- PolygonScanner -----------------------------------------------------

// An edge from top (x0, y0) to bottom (x1, y1) crosses row y (sampled on the
// integer grid, where lines run) at xc = x0 + (y - y0) dx / dy. The pixels
// right of it start at q = ceil(xc): a crossing on a pixel's corner takes that
// pixel for a left edge and leaves it for a right one. q is kept exactly as
// the fraction (numerator, d = dy) and stepped by dx per row.
void PolygonScanner::AddEdge(RgnPoint a, RgnPoint b) {
    // Horizontal edges are dropped since they cross no row. The direction is noted before the ends
    // are swapped to run downwards, as the winding count needs it. s = q * d - num stays in 0 to d
    // - 1 and says how far q was rounded up.
    a = {ClampCoord(a.x), ClampCoord(a.y)};
    b = {ClampCoord(b.x), ClampCoord(b.y)};
    if (a.y == b.y) return;
    Edge e{};
    e.dir = a.y < b.y ? 1 : -1;
    if (a.y > b.y) std::swap(a, b);
    int64_t dx = int64_t(b.x) - a.x;
    int64_t dy = int64_t(b.y) - a.y;
    e.y0 = a.y;
    e.y1 = b.y;
    e.d = dy;
    int64_t num = int64_t(a.x) * dy;
    e.q = CeilDiv(num, e.d);
    e.s = e.q * e.d - num;
    e.stepQ = FloorDiv(dx, e.d);
    e.stepR = dx - e.stepQ * e.d;
    e.x0 = a.x;
    e.dx = dx;
    e.row = a.y;
    edges_.push_back(e);
}

// From (0,0) to (1,3) the edge has d = 3, stepQ = 0 and stepR = 1. At row 1, s falls from 0 to -1,
// so it becomes 2 and q becomes 1, the ceiling of 1/3. Both s and stepR are below d, so one
// correction per row is enough.
void PolygonScanner::AdvanceTo(Edge& e, int32_t y) {
    if (y == e.row) return;
    if (y == e.row + 1) {
        e.q += e.stepQ;
        e.s -= e.stepR;
        if (e.s < 0) {
            e.s += e.d;
            e.q += 1;
        }
    } else {  // rows skipped: compute directly
        int64_t num = e.x0 * e.d + (int64_t(y) - e.y0) * e.dx;
        e.q = CeilDiv(num, e.d);
        e.s = e.q * e.d - num;
    }
    e.row = y;
}

void PolygonScanner::Begin(const RgnPoint* points, const int32_t* counts, size_t polygons,
                           int fillMode) {
    edges_.clear();
    active_.clear();
    next_ = 0;
    fillMode_ = fillMode;
    for (size_t p = 0; p < polygons; ++p) {
        int32_t n = counts[p];
        if (n < 0) n = 0;
        // Each polygon is closed from its last point back to its first. Fewer than three points
        // give no edges, but the pointer still moves past them to reach the next polygon.
        for (int32_t i = 0; n >= 3 && i < n; ++i)
            AddEdge(points[i], points[i + 1 < n ? i + 1 : 0]);
        points += n;
    }
    // Row takes edges in from the front of this list as y reaches them, which works only when they
    // are sorted by top.
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    top_ = bottom_ = 0;
    if (!edges_.empty()) {
        top_ = edges_.front().y0;
        bottom_ = top_;
        for (const Edge& e : edges_) bottom_ = std::max(bottom_, e.y1);
    }
}

// Finished edges are dropped for good, so y must not go back between calls; skipping rows forward
// is fine. The returned list is valid until the next call.
const std::vector<RgnSpan>& PolygonScanner::Row(int32_t y) {
    row_.clear();
    while (next_ < edges_.size() && edges_[next_].y0 <= y) active_.push_back(next_++);
    crossings_.clear();
    for (size_t i = 0; i < active_.size();) {
        Edge& e = edges_[active_[i]];
        // An edge covers y0 up to but not including y1, so a corner shared by two edges running
        // down is counted once. The last entry fills the freed place, and i stays so that it is
        // looked at too; the order does not matter, as the crossings are sorted below.
        if (e.y1 <= y) {
            active_[i] = active_.back();
            active_.pop_back();
            continue;
        }
        AdvanceTo(e, y);
        crossings_.push_back({e.q, e.dir});
        ++i;
    }
    std::sort(crossings_.begin(), crossings_.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int32_t winding = 0;
    int64_t start = 0;
    for (const Crossing& c : crossings_) {
        bool was = Inside(fillMode_, winding);
        winding += c.dir;
        bool is = Inside(fillMode_, winding);
        if (was == is) continue;
        if (is) {
            start = c.x;
        } else if (c.x > start) {
            // Joins spans that touch, which keeps the list canonical. Crossings at 2 (+1), 5 (-1),
            // 5 (+1) and 9 (-1) first give [2,5), which then grows to [2,9).
            if (!row_.empty() && row_.back().x1 == start) row_.back().x1 = int32_t(c.x);
            else row_.push_back({int32_t(start), int32_t(c.x)});
        }
    }
    return row_;
}

// ---- Ellipse ------------------------------------------------------------

// Pixel (x, y) is in when its centre satisfies, with u = 2x + 1 - left - right,
// v = 2y + 1 - top - bottom, W and H the sizes: u^2 H^2 + v^2 W^2 <= W^2 H^2.
bool EllipseRowSpan(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y,
                    RgnSpan* span) {
    left = ClampCoord(left);
    right = ClampCoord(right);
    top = ClampCoord(top);
    bottom = ClampCoord(bottom);
    if (right <= left || bottom <= top || y < top || y >= bottom) return false;
    using I128 = __int128;
    int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
    int64_t v = 2 * int64_t(y) + 1 - top - bottom;
    // Multiplies four sizes together, hence the 128-bit type. The formula is rearranged so that u
    // is left alone and no fraction is lost.
    I128 rest = I128(w) * w * (I128(h) * h - I128(v) * v);  // u^2 h^2 <= rest
    if (rest < 0) return false;
    I128 limit = rest / (I128(h) * h);  // u^2 <= limit
    // The floating-point root is only a first guess; the two loops move it to the exact whole root
    // of limit.
    int64_t m = int64_t(std::sqrt(double(limit)));
    while (m > 0 && I128(m) * m > limit) --m;
    while (I128(m + 1) * (m + 1) <= limit) ++m;
    // u runs over the integers of the parity of w + 1
    if (((m ^ (w + 1)) & 1) != 0) --m;
    // Happens when the width is even and limit is 0: the parity step turns 0 into -1, and no pixel
    // centre of this row is inside.
    if (m < 0) return false;
    int64_t sum = int64_t(left) + right;
    // Solves u = 2x + 1 - sum for -m and m. For the square 0,0,4,4 at y = 0, v is -3, limit is 7
    // and m drops from 2 to 1, giving [1,3). The parity step makes both sums even, so the halving
    // is exact for negative coordinates too.
    span->x0 = int32_t((-m - 1 + sum) / 2);
    span->x1 = int32_t((m - 1 + sum) / 2 + 1);
    return true;
}
