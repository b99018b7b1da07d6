#include "render/band_set.h"

#include <algorithm>
#include <vector>

#include "core/fixed.h"
#include "raster/poly_set.h"

namespace {


// Appends a record to a band set: ends put in order, a record that would
// rise above the previous one (input that is not y-monotone) merged into it
// so that the set over-covers instead of breaking the order, bounds widened.
void AppendBand(O_PolySet* set, PolyBand r) {
    if (r.rightX < r.leftX) {
        std::swap(r.leftX, r.rightX);
        std::swap(r.leftY, r.rightY);
        std::swap(r.leftIsVertex, r.rightIsVertex);
    }
    const int32_t n = set->Count();
    if (n > 0) {
        PolyBand* last = set->At<PolyBand>(n - 1);
        if (r.leftY > last->leftY) {
            if (r.leftX < last->leftX) { last->leftX = r.leftX; last->leftIsVertex = 1; }
            if (r.rightX > last->rightX) { last->rightX = r.rightX; last->rightIsVertex = 1; }
            r = *last;
        } else if (set->Append(&r) < 0) {
            return;
        }
    } else {
        if (set->Append(&r) < 0) return;
        set->bandStartY = r.leftY;
    }
    set->bandLeftX = std::min(set->bandLeftX, r.leftX);
    set->bandRightX = std::max(set->bandRightX, r.rightX);
    set->bandEndY = set->At<PolyBand>(set->Count() - 1)->leftY;
}

PolyBand MakeBand(int y, int l, int lv, int r, int rv) {
    return {int16_t(l), int16_t(y), int16_t(r), int16_t(y), int16_t(lv), int16_t(rv)};
}

// ---- Intersection --------------------------------------------------------

// One end pair of a set at a height: the interval and whether each end is a
// corner of that set.
struct Ends {
    int16_t l, r, lv, rv;
};

// A set's records seen from the sweep.
struct Chain {
    const PolyBand* rec;
    int32_t n;
    int16_t Y(int32_t i) const { return rec[i].leftY; }

    // The interval at height y as reached from above (below = false) or as
    // left downwards (below = true): at a height with records, the first or
    // the last of them; between records, the edges interpolated.
    Ends At(int16_t y, bool below) const {
        int32_t i = 0;
        while (i < n && Y(i) > y) ++i;
        if (i < n && Y(i) == y) {
            if (below)
                while (i + 1 < n && Y(i + 1) == y) ++i;
            return {rec[i].leftX, rec[i].rightX, rec[i].leftIsVertex, rec[i].rightIsVertex};
        }
        if (i == 0 || i == n) return {1, 0, 0, 0};  // outside: empty
        const PolyBand &a = rec[i - 1], &b = rec[i];
        return {EdgeXAt(a.leftX, a.leftY, b.leftX, b.leftY, y), EdgeXAt(a.rightX, a.rightY, b.rightX, b.rightY, y),
                0, 0};
    }
};

// Which set supplies an end: the window, the polygon, or both where they meet.
constexpr int8_t FROM_WINDOW = 1, FROM_POLYGON = 2, FROM_BOTH = 3;

struct Sample {
    int16_t y, l, r, lv, rv;
    int8_t leftFrom = FROM_BOTH, rightFrom = FROM_BOTH;
    bool Open() const { return l <= r; }
};

// The intersection of two intervals; each end's flag from the side that
// supplies it, or-ed where both coincide.
Sample Meet(int16_t y, const Ends& w, const Ends& p) {
    Sample s{y, std::max(w.l, p.l), std::min(w.r, p.r), 0, 0};
    s.lv = int16_t((w.l == s.l ? w.lv : 0) | (p.l == s.l ? p.lv : 0));
    s.rv = int16_t((w.r == s.r ? w.rv : 0) | (p.r == s.r ? p.rv : 0));
    s.leftFrom = int8_t((w.l == s.l ? FROM_WINDOW : 0) | (p.l == s.l ? FROM_POLYGON : 0));
    s.rightFrom = int8_t((w.r == s.r ? FROM_WINDOW : 0) | (p.r == s.r ? FROM_POLYGON : 0));
    return s;
}

// Where a boundary passes from one set's edge to the other's between two
// samples, the crossing lies between them (its height cut onto one of them):
// both ends become corners, so that the outline follows each edge.
void FlagSwitches(std::vector<Sample>* samples) {
    for (size_t i = 1; i < samples->size(); ++i) {
        Sample &a = (*samples)[i - 1], &b = (*samples)[i];
        if ((a.leftFrom & b.leftFrom) == 0) a.lv = b.lv = 1;
        if ((a.rightFrom & b.rightFrom) == 0) a.rv = b.rv = 1;
    }
}

// The edges of a set across the band just below height top: its left and
// right edge as the record points that bound them.
struct BandEdges {
    Point leftTop, leftBottom, rightTop, rightBottom;
    int16_t LeftAt(int16_t y) const { return EdgeXAt(leftTop.x, leftTop.y, leftBottom.x, leftBottom.y, y); }
    int16_t RightAt(int16_t y) const { return EdgeXAt(rightTop.x, rightTop.y, rightBottom.x, rightBottom.y, y); }
};

BandEdges EdgesBelow(const Chain& c, int16_t top) {
    int32_t i = 0;
    while (i < c.n && c.Y(i) >= top) ++i;
    const PolyBand &a = c.rec[i > 0 ? i - 1 : 0], &b = c.rec[i < c.n ? i : c.n - 1];
    return {{a.leftX, a.leftY}, {b.leftX, b.leftY}, {a.rightX, a.rightY}, {b.rightX, b.rightY}};
}

// Where two edges of one side (both left or both right) change order strictly
// between heights top and bottom; the crossing comes from the edges' own
// end points, not from their cuts at the band's heights.
bool EdgesCross(Point a0, Point a1, Point b0, Point b1, int16_t top, int16_t bottom, Point* at) {
    int32_t above = EdgeXAt(a0.x, a0.y, a1.x, a1.y, top) - EdgeXAt(b0.x, b0.y, b1.x, b1.y, top);
    int32_t below = EdgeXAt(a0.x, a0.y, a1.x, a1.y, bottom) - EdgeXAt(b0.x, b0.y, b1.x, b1.y, bottom);
    if (!((above < 0 && below > 0) || (above > 0 && below < 0))) return false;
    *at = LineCrossing16(a0, a1, b0, b1);
    return at->y < top && at->y > bottom;
}

// The samples of one band between event heights top and bottom: the crossings
// of the two left edges and of the two right edges, in decreasing y; the
// crossing point is the record's end on its side.
void BandCrossings(const Chain& cw, const Chain& cp, int16_t top, int16_t bottom, std::vector<Sample>* out) {
    const BandEdges w = EdgesBelow(cw, top), p = EdgesBelow(cp, top);
    auto interval = [&](int16_t y) {
        return Meet(y, {w.LeftAt(y), w.RightAt(y), 0, 0}, {p.LeftAt(y), p.RightAt(y), 0, 0});
    };
    Sample found[2];
    int k = 0;
    Point c;
    if (EdgesCross(w.leftTop, w.leftBottom, p.leftTop, p.leftBottom, top, bottom, &c)) {
        found[k] = interval(c.y);
        found[k].l = c.x;
        found[k].leftFrom = FROM_BOTH;
        found[k++].lv = 1;
    }
    if (EdgesCross(w.rightTop, w.rightBottom, p.rightTop, p.rightBottom, top, bottom, &c)) {
        Sample s = interval(c.y);
        s.r = c.x;
        s.rv = 1;
        s.rightFrom = FROM_BOTH;
        if (k == 1 && found[0].y == s.y) {
            found[0].r = s.r;  // two crossings at one height share a record
            found[0].rv = 1;
            found[0].rightFrom = FROM_BOTH;
            found[0].rv = 1;
        } else {
            found[k++] = s;
        }
    }
    if (k == 2 && found[1].y > found[0].y) std::swap(found[0], found[1]);
    for (int i = 0; i < k; ++i) out->push_back(found[i]);
}

// Heights where either set has a record, within both sets' common range,
// highest first.
void EventHeights(const Chain& w, const Chain& p, int16_t top, int16_t bottom, std::vector<int16_t>* heights) {
    std::vector<int16_t>& h = *heights;
    h.clear();
    for (const Chain* c : {&w, &p})
        for (int32_t i = 0; i < c->n; ++i)
            if (c->Y(i) <= top && c->Y(i) >= bottom) h.push_back(c->Y(i));
    std::sort(h.begin(), h.end(), [](int16_t a, int16_t b) { return a > b; });
    h.erase(std::unique(h.begin(), h.end()), h.end());
}

// Where an interval closes or opens between two samples of different heights:
// the crossing of the band's left and right boundaries, as a point record.
void InsertNecks(std::vector<Sample>* samples, std::vector<Sample>* scratch) {
    std::vector<Sample>& out = *scratch;
    out.clear();
    for (size_t i = 0; i < samples->size(); ++i) {
        const Sample& s = (*samples)[i];
        if (!out.empty()) {
            const Sample& a = out.back();
            if (a.y != s.y && a.Open() != s.Open()) {
                Point c = LineCrossing16({a.l, a.y}, {s.l, s.y}, {a.r, a.y}, {s.r, s.y});
                c.y = std::clamp(c.y, s.y, a.y);
                out.push_back({c.y, c.x, c.x, 1, 1, FROM_BOTH, FROM_BOTH});
            }
        }
        out.push_back(s);
    }
    samples->swap(out);
}

}  // namespace

int16_t EdgeXAt(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t y) {
    if (y1 == y0) return x0;
    return SaturateToInt16(x0 + (int64_t(x1) - x0) * (int64_t(y) - y0) / (int64_t(y1) - y0));
}

Point LineCrossing16(Point p1, Point p2, Point q1, Point q2) {
    int64_t dx = int64_t(p1.x) - p2.x, dy = int64_t(p1.y) - p2.y;
    if (dx < 0) { dx = -dx; dy = -dy; }
    int64_t ex = int64_t(q2.x) - q1.x, ey = int64_t(q2.y) - q1.y;
    int64_t den = dx * ey - dy * ex;
    if (den == 0) return p1;
    int64_t num = ey * (int64_t(q2.x) - p2.x) - ex * (int64_t(q2.y) - p2.y);
    return {SaturateToInt16(p2.x + dx * num / den), SaturateToInt16(p2.y + dy * num / den)};
}

O_PolySet* O_PolySet::FromPolygon(const O_Array* points) {
    return FromPolygon(points ? static_cast<const Point*>(points->Data()) : nullptr,
                       points ? int(points->Count()) : 0);
}

O_PolySet* O_PolySet::FromPolygon(const Point* p, int n) {
    SetCount(0);
    bandLeftX = BAND_NONE_HIGH;
    bandStartY = BAND_NONE_HIGH;
    bandRightX = BAND_NONE_LOW;
    bandEndY = BAND_NONE_LOW;
    if (n <= 2) {
        // An inverted range, which every intersection rejects.
        bandStartY = BAND_NONE_LOW;
        bandEndY = BAND_NONE_HIGH;
        return this;
    }
    bounded = 1;
    auto next = [n](int i) { return i == n - 1 ? 0 : i + 1; };
    auto prev = [n](int i) { return i == 0 ? n - 1 : i - 1; };
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (p[i].y > p[top].y) top = i;
    const int16_t yTop = p[top].y;
    int f = top, b = top;
    for (int nf = next(f); p[nf].y == yTop; nf = next(f)) {
        if (nf == top) return this;  // every vertex at one height: no bands
        f = nf;
    }
    for (int nb = prev(b); p[nb].y == yTop; nb = prev(b)) b = nb;
    AppendBand(this, MakeBand(yTop, p[f].x, 1, p[b].x, 1));
    // The forward chain is the left side of a clockwise polygon. The walk
    // stops once every vertex is used, as the two chains can step over each
    // other.
    int remaining = n - ((f - b + n) % n + 1);
    while (remaining > 0) {
        const int F = next(f), B = prev(b);
        const Point &pf = p[F], &pb = p[B];
        if (F != B && pf.y > pb.y) {
            AppendBand(this, MakeBand(pf.y, pf.x, 1, EdgeXAt(p[b].x, p[b].y, pb.x, pb.y, pf.y), 0));
            f = F;
            --remaining;
        } else if (F != B && pb.y > pf.y) {
            AppendBand(this, MakeBand(pb.y, EdgeXAt(p[f].x, p[f].y, pf.x, pf.y, pb.y), 0, pb.x, 1));
            b = B;
            --remaining;
        } else {
            AppendBand(this, MakeBand(pf.y, pf.x, 1, pb.x, 1));
            remaining -= F == B ? 1 : 2;
            f = F;
            b = B;
        }
    }
    return this;
}

O_PolySet* O_PolySet::Intersect(const O_PolySet* w, O_PolySet* p) {
    if (!p) return nullptr;
    if (p->Count() <= 1 || !w) {
        Delete(p);
        return nullptr;
    }
    if (!w->bounded) return p;
    // Touching in y is disjoint, touching in x is not.
    if (w->bandLeftX > p->bandRightX || w->bandRightX < p->bandLeftX || w->bandEndY >= p->bandStartY ||
        w->bandStartY <= p->bandEndY || w->Count() <= 1) {
        Delete(p);
        return nullptr;
    }
    const Chain cw{w->Band(0), w->Count()}, cp{p->Band(0), p->Count()};
    const int16_t top = std::min(w->bandStartY, p->bandStartY);
    const int16_t bottom = std::max(w->bandEndY, p->bandEndY);
    // Work lists kept from one intersection to the next, so that the sweep
    // allocates nothing once they have grown.
    static std::vector<int16_t> heights;
    static std::vector<Sample> samples, scratch;
    EventHeights(cw, cp, top, bottom, &heights);

    samples.clear();
    for (size_t k = 0; k < heights.size(); ++k) {
        const int16_t h = heights[k];
        const Ends wAbove = cw.At(h, false), pAbove = cp.At(h, false);
        if (k > 0) {
            BandCrossings(cw, cp, heights[k - 1], h, &samples);
        }
        samples.push_back(Meet(h, wAbove, pAbove));
        Sample below = Meet(h, cw.At(h, true), cp.At(h, true));
        const Sample& last = samples.back();
        if (below.l != last.l || below.r != last.r) samples.push_back(below);
    }
    InsertNecks(&samples, &scratch);
    FlagSwitches(&samples);

    O_PolySet* result = new O_PolySet;
    if (!result || result->O_Array::Init(0, sizeof(PolyBand), 8) != 0) {
        if (result) result->Destroy();
        Delete(p);
        return nullptr;
    }
    result->bounded = 1;
    result->rasterFormat = w->rasterFormat;
    result->bandLeftX = BAND_NONE_HIGH;
    result->bandRightX = BAND_NONE_LOW;
    for (const Sample& s : samples) {
        if (!s.Open()) continue;
        const int32_t n = result->Count();
        PolyBand* last = n ? result->At<PolyBand>(n - 1) : nullptr;
        if (last && last->leftY == s.y && last->leftX == s.l && last->rightX == s.r) {
            last->leftIsVertex |= s.lv;
            last->rightIsVertex |= s.rv;
            continue;
        }
        // The first record opens the outline: both its ends are corners.
        AppendBand(result, MakeBand(s.y, s.l, n == 0 ? 1 : s.lv, s.r, n == 0 ? 1 : s.rv));
    }
    Delete(p);
    int32_t n = result->Count();
    if (n >= 2 && result->Band(n - 1)->leftY == result->Band(n - 2)->leftY) {
        result->SetCount(--n);
        result->bandEndY = result->Band(n - 1)->leftY;
    }
    if (n <= 1) {
        Delete(result);
        return nullptr;
    }
    // The last record closes the outline, so its ends are corners too.
    PolyBand* last = result->At<PolyBand>(n - 1);
    last->leftIsVertex = last->rightIsVertex = 1;
    return result;
}
