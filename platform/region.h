// The region engine: a set of pixels held as y-bands of half-open x-intervals.
//
// A region is a list of bands ordered by y; band [y0, y1) holds the sorted,
// disjoint, non-touching intervals [x0, x1) shared by all its rows. Left and
// top edges are in, right and bottom edges out, so shapes that share an edge
// neither overlap nor leave a gap. The form is canonical (no empty bands, no
// empty intervals, touching intervals joined, equal neighbouring bands
// joined), so two regions hold the same pixels exactly when their data are
// equal.
//
// Polygons are scan-converted on the integer grid the lines run on: row y
// is sampled at y, and the pixels of a run start at the ceiling of the left
// crossing and end before the ceiling of the right one, so a polygon's fill
// and its frame meet without gaps or overlaps. Ellipses sample pixel centres:
// pixel (x, y) belongs when (x + 0.5, y + 0.5) lies inside. The same scanners
// drive Polygon and Ellipse drawing, so regions and painted pixels agree
// pixel for pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RgnSpan {
    int32_t x0;  // first pixel in
    int32_t x1;  // first pixel out
    bool operator==(const RgnSpan&) const = default;
};

struct RgnBand {
    int32_t y0;      // first row in
    int32_t y1;      // first row out
    uint32_t first;  // index of the band's first span
    uint32_t count;  // number of spans (at least 1)
};

struct RgnBox {
    int32_t left, top, right, bottom;  // right and bottom out; all 0 when empty
    bool operator==(const RgnBox&) const = default;
};

struct RgnPoint {
    int32_t x, y;
};

// Fill rules; the values are the platform's polygon fill modes.
enum : int { RGN_FILL_ALTERNATE = 1, RGN_FILL_WINDING = 2 };

// Boolean operations; the values are the platform's combine modes.
enum class RgnOp : int { And = 1, Or = 2, Xor = 3, Diff = 4 };

// Region kinds; the values are the platform's region result kinds.
enum : int { RGN_KIND_NULL = 1, RGN_KIND_SIMPLE = 2, RGN_KIND_COMPLEX = 3 };

// Polygon coordinates are held to this range so that the exact edge
// arithmetic cannot overflow; the platform's own coordinates are 16-bit.
constexpr int32_t RGN_COORD_LIMIT = 1 << 24;

class Region {
public:
    void SetEmpty();
    // [left, right) x [top, bottom); empty when right <= left or bottom <= top.
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetPolygon(const RgnPoint* points, size_t count, int fillMode);
    // Several polygons filled together under one fill rule.
    void SetPolyPolygon(const RgnPoint* points, const int32_t* counts, size_t polygons,
                        int fillMode);
    // The ellipse inscribed in [left, right) x [top, bottom), optionally only
    // its rows in [rowTop, rowBottom).
    void SetEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t rowTop = INT32_MIN, int32_t rowBottom = INT32_MAX);

    // this = a op b. Either operand may be this region.
    void Combine(const Region& a, const Region& b, RgnOp op);
    void Offset(int32_t dx, int32_t dy);

    bool IsEmpty() const { return bands_.empty(); }
    int Kind() const;  // RGN_KIND_*
    RgnBox Box() const { return box_; }
    bool Contains(int32_t x, int32_t y) const;
    // Whether any pixel of [left, right) x [top, bottom) is in the region.
    bool IntersectsRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    bool operator==(const Region& other) const;

    const std::vector<RgnBand>& Bands() const { return bands_; }
    const RgnSpan* SpansOf(const RgnBand& band) const { return spans_.data() + band.first; }
    // The band holding row y, or null.
    const RgnBand* BandAt(int32_t y) const;

    // Builder used by the scanners and the combiner: rows must come in
    // increasing y; spans sorted, disjoint and non-empty.
    void BeginBuild();
    void AddRows(int32_t y0, int32_t y1, const RgnSpan* spans, size_t count);
    void EndBuild();

private:
    std::vector<RgnBand> bands_;
    std::vector<RgnSpan> spans_;
    RgnBox box_{0, 0, 0, 0};
};

// Row-by-row scan conversion of polygons under either fill rule, shared by
// polygon regions and Polygon drawing.
class PolygonScanner {
public:
    // Several closed polygons; counts[i] points each, taken one after another.
    void Begin(const RgnPoint* points, const int32_t* counts, size_t polygons, int fillMode);
    // Rows that can hold pixels: [Top(), Bottom()).
    int32_t Top() const { return top_; }
    int32_t Bottom() const { return bottom_; }
    // Spans of row y, sorted, disjoint and non-touching. Rows must be asked
    // in increasing order; rows may be skipped.
    const std::vector<RgnSpan>& Row(int32_t y);

private:
    struct Edge {
        int32_t y0, y1;  // rows [y0, y1) cross this edge
        int32_t dir;     // +1 when the edge runs down, -1 up
        int64_t q;       // first pixel right of the crossing on the current row
        int64_t s;       // remainder: numerator = q * d - s, 0 <= s < d
        int64_t d;       // denominator dy
        int64_t stepQ, stepR;
        int64_t x0, dx;  // top x and run, for jumps over rows
        int32_t row;     // row that q and s describe
    };
    void AddEdge(RgnPoint a, RgnPoint b);
    static void AdvanceTo(Edge& e, int32_t y);

    std::vector<Edge> edges_;  // sorted by y0
    std::vector<size_t> active_;
    size_t next_ = 0;
    int fillMode_ = RGN_FILL_ALTERNATE;
    int32_t top_ = 0, bottom_ = 0;
    struct Crossing {
        int64_t x;
        int32_t dir;
    };
    std::vector<Crossing> crossings_;
    std::vector<RgnSpan> row_;
};

// The single span of the ellipse inscribed in [left, right) x [top, bottom)
// on row y; false when the row has none.
bool EllipseRowSpan(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y,
                    RgnSpan* span);
