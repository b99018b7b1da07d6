/*
 * Turns one design item into the pixel outline that a view draws, hit-tests and drags. Build picks
 * the outline as a list of vertex indices, and Project maps the item's vertices to pixels, records
 * bounds, centre and rotation, and clears dirty. Draw, DrawSelected and HitTest project first when
 * dirty is set; the handle and feedback methods use the stored points as they are, so a projection
 * must come before them. Stored points are absolute pixels, and VertexPoint subtracts the view's
 * origin before they are drawn or compared with the mouse. The feedback methods leave the pen mode
 * to their caller.
 */
#include "design/view_outline.h"

#include <algorithm>
#include <new>

#include "core/angles.h"
#include "core/array.h"
#include "core/predicates.h"
#include "core/services.h"
#include "platform/pool.h"
#include "world/face.h"
#include "design/layer.h"
#include "render/gdi_backend.h"
#include "world/surface.h"

namespace {

// Any one of bits 3 to 5 in a surface's flags is enough for DrawFaces to call the item's feature
// drawing.
constexpr uint16_t SURFACE_FEATURE_BITS = 0x38;

// Saturates instead of wrapping: 40000 becomes 32767. The lower limit is -32767, so a result can
// be negated within 16 bits.
int16_t Clamp16(int64_t v) {
    if (v > 32767) return 32767;
    if (v < -32767) return -32767;
    return int16_t(v);
}

// An item without a layer counts as visible and as showing its features.
bool LayerHidden(const O_Layer* layer) { return layer && (layer->GetFlags() & LAYER_HIDDEN); }
bool LayerShowsFeatures(const O_Layer* layer) { return !layer || (layer->GetFlags() & LAYER_FEATURES); }

// The polygon of the indexed points clipped to the view's pixels by the
// renderer's clip; its shared list, valid until the next clip.
const O_Array* ClipToView(const O_Array* points, const O_Array* indices, const OrthoView* view) {
    return ClipIndexedPolygonToRect(points, indices, view->pixelRect, view->originH, view->originV);
}

}  // namespace

// ---- Life cycle

ViewOutline* ViewOutline::New() {
    void* block = PoolAllocate(sizeof(ViewOutline), true);
    if (!block) return nullptr;
    ViewOutline* record = new (block) ViewOutline{};
    // Init can fail with one or both lists already created. Free tests each pointer, so it also
    // releases a half-built record.
    if (record->Init() != 0) {
        record->Free();
        return nullptr;
    }
    return record;
}

int16_t ViewOutline::Init() {
    indexList = new O_Array;
    pointList = new O_Array;
    if (!indexList || !pointList || indexList->Init(0, sizeof(uint16_t), 4) != 0 ||
        pointList->Init(0, sizeof(PixelPair), 4) != 0)
        return -4;
    // Set from the start, so the first Draw or HitTest projects before it uses the points.
    dirty = 1;
    kind = OUTLINE_FOOTPRINT;
    return 0;
}

// Releases the lists and then the record itself, so the pointer is dead on return. The memory came
// from the pool and must not be passed to delete.
void ViewOutline::Free() {
    if (indexList) indexList->Destroy();
    if (pointList) pointList->Destroy();
    PoolFree(this);
}

// ---- Outline selection

Fixed ViewOutline::ProjectVertex(const Vec3& vertex, int16_t axis) const {
    // Gives the one mapped coordinate by which BuildFromRings ranks a ring's vertices: y for axis
    // 1, x for axis 3, and for other axes x in a top or bottom view and y elsewhere.
    Vec3 p = view->MapPoint(0, vertex);
    if (axis == 1) return p.y;
    if (axis == 3) return p.x;
    int16_t code = view->ViewCode();
    return (code == VIEW_TOP || code == VIEW_BOTTOM) ? p.x : p.y;
}

// Chooses the ring outline unless flat is set or the rings do not fit the vertex list; then the
// box is used. The choice of kind also decides how many points Project stores, so a projection
// must follow before the new outline is used.
void ViewOutline::Build(O_Array* vertices, int16_t flat, int16_t axis, int32_t ring, int16_t shape,
                        int32_t levels, Fixed a, Fixed b) {
    const int32_t vertexCount = vertices ? vertices->Count() : 0;
    if (!flat) {
        // A vertex list that does not match the shape (levels 0, a missing
        // ring) gives indices outside the list: the item's box is then the
        // only sound outline.
        if (BuildFromRings(vertices, axis, ring, shape, levels, a, b)) return;
    }
    // Clears what a failed ring attempt left behind. The box corners get the indices after the
    // item's own vertices, because Project appends them there: with 8 vertices they are 8, 9, 10
    // and 11.
    indexList->SetCount(0);
    kind = OUTLINE_BOX;
    for (int32_t i = 0; i < 4; ++i) {
        uint16_t v = uint16_t(vertexCount + i);
        indexList->Append(&v);
    }
}

// Returns false when an index falls outside the vertex list, which makes Build fall back to the
// box. The list may then be partly filled with unusable indices.
bool ViewOutline::BuildFromRings(O_Array* vertices, int16_t axis, int32_t ring, int16_t shape,
                                 int32_t levels, Fixed a, Fixed b) {
    const int32_t vertexCount = vertices ? vertices->Count() : 0;
    bool inside = true;
    // The range is tested on the 32-bit value, before the cast: -1 would be stored as 65535.
    // Adding goes on after a bad index, and only the flag reports it.
    auto put = [&](int32_t value) {
        if (value < 0 || value >= vertexCount) inside = false;
        uint16_t v = uint16_t(value);
        indexList->Append(&v);
    };
    if (axis == 0) {
        // A feature: one ring of its world vertices, whatever the view.
        indexList->SetCount(0);
        kind = OUTLINE_FOOTPRINT;
        for (int32_t i = 0; i < ring; ++i) put(i);
        return inside;
    }
    // Without a view, or with a view code outside 1 to 6, the previous outline stays: true is
    // returned before the list is cleared, so Build does not switch to the box either.
    if (!view) return true;
    const int16_t c = view->ViewCodeForAxis(axis);
    if (c < 1 || c > 6) return true;
    indexList->SetCount(0);
    const bool plain = shape < 2 || shape > 5;
    const bool bNotBelowA = FixedCompare(b, a) >= 0;
    // First index of the last ring when a single vertex comes before the rings. With 8 vertices a
    // ring and 3 levels, index 0 is the single vertex, the rings start at 1, 9 and 17, and this
    // gives 17.
    const int32_t topStart = ring * (levels - 1) + 1;
    if (c == 1 || c == 2) {
        kind = OUTLINE_FOOTPRINT;
        // Plain shapes have two rings from index 0. With 4 vertices a ring, view 1 lists 0, 1, 2,
        // 3 and view 2 lists the second ring backwards: 7, 6, 5, 4.
        if (plain) {
            if (c == 1)
                for (int32_t i = 0; i < ring; ++i) put(i);
            else
                for (int32_t i = 2 * ring - 1; i >= ring; --i) put(i);
        } else if (shape == 3 || shape == 5) {
            if (c == 1)
                for (int32_t i = 0; i < ring; ++i) put(topStart + i);
            else {
                // Again with 8 vertices and 3 levels, shape 3 lists the first ring backwards, 8
                // down to 1, and shape 5 the last ring, 24 down to 17.
                int32_t from = shape == 3 ? ring : ring * levels;
                for (int32_t i = 0; i < ring; ++i) put(from - i);
            }
        } else {
            int32_t start = bNotBelowA ? 0 : topStart;
            if (c == 1)
                for (int32_t i = 0; i < ring; ++i) put(start + i);
            else
                for (int32_t i = ring - 1; i >= 0; --i) put(start + i);
        }
        return inside;
    }
    // A side view: the profile between the ring's extreme vertices.
    kind = OUTLINE_PROFILE;
    const int32_t start = (plain || ((shape == 2 || shape == 4) && bNotBelowA)) ? 0 : topStart;
    // Finds the ring's two extreme vertices. The first vertex seeds both, and strict comparisons
    // keep the earliest of equal values. A missing vertex ends the search, and the range test in
    // put then catches the bad index.
    int32_t high = start, low = start;
    Fixed highValue = 0, lowValue = 0;
    for (int32_t i = 0; i < ring; ++i) {
        const Vec3* v = vertices ? vertices->At<Vec3>(start + i) : nullptr;
        if (!v) break;
        Fixed value = ProjectVertex(*v, axis);
        if (i == 0 || value > highValue) high = start + i, highValue = value;
        if (i == 0 || value < lowValue) low = start + i, lowValue = value;
    }
    const int32_t last = vertexCount - 1;
    if (plain) {
        // Joins the extremes to their partners one ring further on, in an order that runs round
        // the quadrilateral instead of crossing it. With 4 vertices a ring, high 2 and low 0 give
        // 2, 0, 4, 6.
        put(high), put(low), put(low + ring), put(high + ring);
    } else if (shape == 2) {
        put(high), put(low), put(bNotBelowA ? 0 : ring);
    } else if (shape == 4) {
        put(high), put(low), put(bNotBelowA ? 0 : last);
    } else {
        // The first and last vertices are the two ends. Placing low and high between them makes a
        // four-point outline that does not cross itself.
        put(0), put(low), put(last), put(high);
    }
    return inside;
}

namespace {

// Must hold before a face's indices are used to look up points. An empty list passes, so callers
// check the number of points separately.
bool IndicesWithin(const O_Array* indices, int32_t count) {
    for (int32_t i = 0; i < indices->Count(); ++i)
        if (*indices->At<uint16_t>(i) >= count) return false;
    return true;
}

}  // namespace

// ---- Projection

void ViewOutline::Project(const OutlineItem* item) {
    SetCursorShape(CURSOR_BUSY);
    const int32_t n = item->worldVertices ? item->worldVertices->Count() : 0;
    // Sized first, so the Set calls below have entries to write to. On failure dirty stays set,
    // and the next draw or hit test tries again.
    if (pointList->SetCount(n + (kind == OUTLINE_BOX ? 4 : 0)) != 0) return;
    bool first = true;
    // The first point seeds the bounds, so they never include an unrelated 0 or a value from an
    // earlier projection.
    auto widen = [&](const PixelPair& p) {
        if (first) {
            minH = maxH = p.h;
            minV = maxV = p.v;
            first = false;
            return;
        }
        minH = std::min(minH, p.h), maxH = std::max(maxH, p.h);
        minV = std::min(minV, p.v), maxV = std::max(maxV, p.v);
    };
    for (int32_t i = 0; i < n; ++i) {
        PixelPair p = view->WorldToPixel2(*item->worldVertices->At<Vec3>(i));
        pointList->Set(i, &p);
        widen(p);
    }
    if (kind == OUTLINE_BOX) {
        Vec3 ca = FixedTripleFromInts(item->boxMin[0], item->boxMin[1], item->boxMin[2]);
        Vec3 cb = FixedTripleFromInts(item->boxMax[0], item->boxMax[1], item->boxMax[2]);
        // Two opposite corners give all four: the others mix their coordinates, so widening by
        // these two covers the box. The order runs round the rectangle, as a closed outline needs.
        PixelPair pa = view->WorldToPixel2(ca), pb = view->WorldToPixel2(cb);
        widen(pa), widen(pb);
        const PixelPair corners[4] = {pa, {pa.h, pb.v}, pb, {pb.h, pa.v}};
        for (int32_t i = 0; i < 4; ++i) pointList->Set(n + i, &corners[i]);
    }
    // No vertices and no box: the bounds collapse to 0 instead of keeping old values.
    if (first) minH = maxH = minV = maxV = 0;
    centreH = minH + ((maxH - minH) >> 1);
    centreV = minV + ((maxV - minV) >> 1);
    rotation = view->RotationDegrees(item->rotation);
    // The slack lets HitHandle's strict bounds test admit the whole grab area of a handle on the
    // edge, which reaches 2 pixels before the point and 3 past it.
    minH -= 4, minV -= 4, maxH += 4, maxV += 4;
    dirty = 0;
}

// The corners may come in either order. Top takes the larger y and bottom the smaller, the reverse
// of pixelRect, with one unit added all round: y values 2 and 9 give top 10 and bottom 1. Draw
// tests visibility with this box, not with the projected bounds, so it has to follow the item when
// it moves.
void ViewOutline::SetPixelBox(const int16_t cornerA[3], const int16_t cornerB[3]) {
    int16_t a[3], b[3];
    view->MapTriple16(0, cornerA, a);
    view->MapTriple16(0, cornerB, b);
    box.left = int16_t(std::min(a[0], b[0]) - 1);
    box.top = int16_t(std::max(a[1], b[1]) + 1);
    box.right = int16_t(std::max(a[0], b[0]) + 1);
    box.bottom = int16_t(std::min(a[1], b[1]) - 1);
}

// ---- Drawing

void ViewOutline::Draw(OutlineItem* item) {
    if (!view->RectVisible(box)) return;
    // Comes before the layer test, so the points and bounds are also brought up to date for an
    // item on a hidden layer.
    if (dirty) Project(item);
    if (LayerHidden(item->layer)) return;
    drawing::SetPenMode(PEN_COPY);
    DrawFaces(item);
}

void ViewOutline::DrawFaces(OutlineItem* item) {
    O_Array* faces = item->faces;
    if (!faces) return;
    const int32_t n = faces->Count();
    // Face records that name vertices the item does not have are not drawn.
    const int32_t vertexCount = item->worldVertices ? item->worldVertices->Count() : 0;
    // Looks for a face turned to the viewer before drawing. If there is none, the loop below draws
    // the faces whichever way they point, so the item does not vanish from the view.
    bool anyFacing = false;
    for (int32_t i = 0; i < n && !anyFacing; ++i) {
        const O_Face* f = *faces->At<O_Face*>(i);
        if (f && (view->ClassifyNormal(f->worldNormal[0], f->worldNormal[1], f->worldNormal[2]) & NORMAL_FACING))
            anyFacing = true;
    }
    drawing::SetFillPattern(item->editable ? PATTERN_SOLID : PATTERN_CHECKER);
    for (int32_t i = 0; i < n; ++i) {
        O_Face* f = *faces->At<O_Face*>(i);
        if (!f || !f->vertexIndices) continue;
        if (!IndicesWithin(f->vertexIndices, vertexCount)) continue;
        const int16_t bits = view->ClassifyNormal(f->worldNormal[0], f->worldNormal[1], f->worldNormal[2]);
        if ((bits & NORMAL_FACING) || !anyFacing) {
            const O_Array* clipped = ClipToView(pointList, f->vertexIndices, view);
            // Fewer than two points remain when the face lies outside the view.
            if (clipped && clipped->Count() >= 2)
                drawing::FillViewPolygon(clipped, item->colour, COLOUR_WHITE, POLY_FILL_FRAME);
        }
        // Features come after the face's fill, so they lie on top of it. They are also drawn for
        // edge-on faces, which get no fill of their own while another face is turned to the
        // viewer.
        if (LayerShowsFeatures(item->layer) && (bits & (NORMAL_FACING | NORMAL_EDGE_ON)) && f->surface &&
            (f->surface->flags & SURFACE_FEATURE_BITS) && item->drawFeatures) {
            // Set just before the callback, which receives the item and can read it there.
            item->edgeOn = (bits & NORMAL_EDGE_ON) ? 1 : 0;
            item->drawFeatures(item, f->surface);
            // The callback may have changed the pattern, and the next face relies on it.
            drawing::SetFillPattern(item->editable ? PATTERN_SOLID : PATTERN_CHECKER);
        }
    }
    drawing::SetFillPattern(PATTERN_SOLID);
}

int32_t ViewOutline::OutlineCount() const { return indexList ? indexList->Count() : 0; }

// A vertex without a stored point gives 0, 0. The subtraction is done in 64 bits and then clamped,
// so a far-off point stays on its own side instead of wrapping round.
Point ViewOutline::VertexPoint(int32_t vertex) const {
    const PixelPair* p = pointList->At<PixelPair>(vertex);
    if (!p) return {0, 0};
    const PixelPair o = view->Origin();
    return {Clamp16(int64_t(p->h) - o.h), Clamp16(int64_t(p->v) - o.v)};
}

// Positions wrap both ways, so callers can ask for neighbours without tests: with 4 points, -1
// gives position 3 and 5 gives position 1. The remainder of a negative number is negative in C++,
// hence the correction.
Point ViewOutline::OutlinePoint(int32_t i) const {
    const int32_t n = OutlineCount();
    if (n <= 0) return {0, 0};
    i %= n;
    if (i < 0) i += n;
    return VertexPoint(*indexList->At<uint16_t>(i));
}

void ViewOutline::DrawSelected(const OutlineItem* item, int16_t index) {
    if (dirty) Project(item);
    if (view->DisplayClass() > 2) drawing::SetForeColor(item->colour);
    drawing::SetFillPattern(kind == OUTLINE_BOX ? PATTERN_CHECKER : PATTERN_SOLID);
    int16_t oldMode = drawing::SetPenMode(PEN_NOT_XOR);
    drawing::SetForeColor(COLOUR_BLACK);
    drawing::SetBackColor(COLOUR_WHITE);
    const Rect& pr = view->pixelRect;
    for (int32_t i = 0; i < OutlineCount(); ++i) {
        Point p = OutlinePoint(i);
        // Tests the handle's centre only; right and bottom are outside the view. A handle near the
        // border may therefore reach past it.
        if (p.x < pr.left || p.x >= pr.right || p.y < pr.top || p.y >= pr.bottom) continue;
        // Five pixels square, with right and bottom exclusive: a point at 10 covers 8 to 12.
        Rect handle{int16_t(p.x - 2), int16_t(p.y - 2), int16_t(p.x + 3), int16_t(p.y + 3)};
        if (kind == OUTLINE_PROFILE)
            drawing::FrameRect(handle);
        else
            drawing::PaintRect(handle);
    }
    drawing::SetFillPattern(PATTERN_DOT);
    const O_Array* clipped = ClipToView(pointList, indexList, view);
    if (clipped && clipped->Count() >= 2)
        drawing::FillViewPolygon(clipped, view->DisplayClass() > 2 ? item->colour : COLOUR_BLACK, COLOUR_BLACK, POLY_FILL);
    drawing::SetFillPattern(PATTERN_SOLID);
    (void)oldMode;
    drawing::SetPenMode(PEN_COPY);
}

// In this pen mode drawing the same handles a second time removes them, provided that neither the
// points nor the origin changed in between.
void ViewOutline::DrawHandles() {
    drawing::SetPenMode(PEN_NOT_XOR);
    const Rect& pr = view->pixelRect;
    for (int32_t i = 0; i < OutlineCount(); ++i) {
        Point p = OutlinePoint(i);
        if (p.x < pr.left || p.x >= pr.right || p.y < pr.top || p.y >= pr.bottom) continue;
        drawing::FrameRect({int16_t(p.x - 2), int16_t(p.y - 2), int16_t(p.x + 3), int16_t(p.y + 3)});
    }
    drawing::SetFillPattern(PATTERN_SOLID);
    drawing::SetPenMode(PEN_COPY);
}

// Kinds 1 and 3 give the centre. Kind 2 gives the point two positions on, which in a four-point
// outline is the opposite corner: index 3 leads to 5, which wraps to 1.
PixelPair ViewOutline::HandleOffset(int16_t handleKind, int16_t index) const {
    const PixelPair o = view->Origin();
    if (handleKind == 1 || handleKind == 3) return {centreH - o.h, centreV - o.v};
    if (handleKind == 2) {
        Point p = OutlinePoint(index + 2);
        return {p.x, p.y};
    }
    return {0, 0};
}

// ---- Hit tests

int16_t ViewOutline::HitTest(const OutlineItem* item, O_Array* faces, Point point, int16_t mask,
                             int16_t tolerance) {
    // The stored bounds already include 4 pixels of slack and the tolerance shrinks them, so a
    // tolerance of 4 tests the exact extent and a negative one widens the test.
    if (dirty) Project(item);
    const PixelPair o = view->Origin();
    const int64_t ph = int64_t(point.x) + o.h, pv = int64_t(point.y) + o.v;
    if (!(ph > minH + tolerance && ph < maxH - tolerance && pv > minV + tolerance && pv < maxV - tolerance))
        return -1;
    Point moved = point;  // the caller's point is not changed
    return HitFace(item, faces, &moved, mask);
}

// Answers the surface index of the first face hit in list order, not of the nearest one, or -1. A
// hit on an edge also moves the point onto that edge; a hit inside a face leaves it alone.
int16_t ViewOutline::HitFace(const OutlineItem* item, O_Array* faces, Point* point, int16_t mask) {
    if (!faces) return -1;
    const int32_t n = faces->Count();
    const int32_t vertexCount = item && item->worldVertices ? item->worldVertices->Count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        const O_Face* f = *faces->At<O_Face*>(i);
        if (!f || !f->vertexIndices) continue;
        if (!IndicesWithin(f->vertexIndices, vertexCount)) continue;
        const int16_t bits = view->ClassifyNormal(f->worldNormal[0], f->worldNormal[1], f->worldNormal[2]);
        const int32_t m = f->vertexIndices->Count();
        if (m < 2) continue;
        // With the edge-on bit in the mask, only distance to the edges counts. Other mask bits let
        // further faces into the same edge test.
        if (mask & NORMAL_EDGE_ON) {
            if (!(bits & mask)) continue;
            for (int32_t j = 0; j < m; ++j) {
                Point a = VertexPoint(f->VertexIndex(j)), b = VertexPoint(f->VertexIndex((j + 1) % m));
                if (PointNearSegment(point->x, point->y, a.x, a.y, b.x, b.y)) {
                    *point = FootOfPerpendicular(point->x, point->y, a.x, a.y, b.x, b.y);
                    return f->surfaceIndex;
                }
            }
            continue;
        }
        if (!(bits & NORMAL_FACING)) continue;
        // The point is inside when no edge has it on the negative side. This relies on convex
        // faces whose vertices run in one direction.
        bool inside = true;
        for (int32_t j = 0; j < m && inside; ++j) {
            Point a = VertexPoint(f->VertexIndex(j)), b = VertexPoint(f->VertexIndex((j + 1) % m));
            int16_t side = PointSide(*point, a, b);
            if (side == SIDE_NEGATIVE || (j == m - 1 && side == SIDE_DEGENERATE)) inside = false;
        }
        if (inside) return f->surfaceIndex;
    }
    return -1;
}

// Looks at handles before edges, so near a corner the handle wins. The point snaps to a handle
// that is hit but stays put for an edge. The index is a position in the outline, while vertex
// receives the item's own vertex number.
int16_t ViewOutline::HitHandle(Point* point, int16_t* index, int16_t* vertex, int16_t mode) {
    const PixelPair o = view->Origin();
    const int64_t ph = int64_t(point->x) + o.h, pv = int64_t(point->y) + o.v;
    const bool inside = ph > minH && ph < maxH && pv > minV && pv < maxV;
    *index = -1;
    if (vertex) *vertex = -1;
    // A box outline has no separate handles: anywhere within the bounds is the body, and index
    // stays -1.
    if (!inside || kind == OUTLINE_BOX) return (inside && kind == OUTLINE_BOX) ? HANDLE_BODY : HANDLE_NONE;
    const int32_t n = OutlineCount();
    for (int32_t i = 0; i < n; ++i) {
        Point p = OutlinePoint(i);
        if (!(p.x - 3 < point->x && point->x < p.x + 4 && p.y - 3 < point->y && point->y < p.y + 4)) continue;
        *point = p;
        *index = int16_t(i);
        if (vertex) *vertex = int16_t(*indexList->At<uint16_t>(i));
        if (kind == OUTLINE_FOOTPRINT) return HANDLE_VERTEX;
        switch (mode) {
        case 1:
            // Corners 1 and 3 are the far ends of the edges starting at 0 and 2, so they report
            // those edges.
            if (i == 1) *index = 0;
            if (i == 3) *index = 2;
            return HANDLE_EDGE;
        case 2:
        case 4: return HANDLE_EDGE;
        case 3:
        case 5: return (i == 0 || i == 2) ? HANDLE_EDGE : HANDLE_SIDE;
        default: return HANDLE_NONE;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        // The last edge runs from the last point back to the first, since OutlinePoint wraps. In a
        // profile, edges 0 and 2 count as edges and the others as sides.
        Point a = OutlinePoint(i), b = OutlinePoint(i + 1);
        if (!PointNearSegment(point->x, point->y, a.x, a.y, b.x, b.y)) continue;
        *index = int16_t(i);
        if (kind == OUTLINE_FOOTPRINT || i == 0 || i == 2) return HANDLE_EDGE;
        return HANDLE_SIDE;
    }
    return HANDLE_NONE;
}

// ---- Feedback

void ViewOutline::DrawClosed(const Point* points, int32_t count) { drawing::ClosedPolyline(points, count); }

void ViewOutline::DrawMoveFeedback(int32_t dh, int32_t dv) {
    const int32_t n = OutlineCount();
    if (n <= 0) return;
    // Starting at the last point lets the loop close the outline without a special case; the
    // rotate and scale feedback do the same.
    Point last = OutlinePoint(n - 1);
    drawing::MoveTo(Clamp16(int64_t(last.x) + dh), Clamp16(int64_t(last.y) + dv));
    for (int32_t i = 0; i < n; ++i) {
        Point p = OutlinePoint(i);
        drawing::LineTo(Clamp16(int64_t(p.x) + dh), Clamp16(int64_t(p.y) + dv));
    }
}

void ViewOutline::DrawRotateFeedback(PixelPair offset, int16_t degrees) {
    int16_t s, c;
    // Pixel v points down, so the turn runs the other way.
    DegreeSinCos(360 - degrees, &s, &c);
    const PixelPair o = view->Origin();
    // The offset shifts the pivot, not the outline: the points turn about the centre plus the
    // offset.
    const int64_t ch = int64_t(centreH) - o.h + offset.h, cv = int64_t(centreV) - o.v + offset.v;
    const int32_t n = OutlineCount();
    // The sine and cosine are scaled by 127, which the division removes. For 90 degrees they are
    // -127 and 0, so a point 10 to the right of the pivot lands 10 above it.
    auto turned = [&](int32_t i) {
        Point p = OutlinePoint(i);
        int64_t dx = p.x - ch, dy = p.y - cv;
        return Point{Clamp16(ch + (dx * c - dy * s) / 127), Clamp16(cv + (dx * s + dy * c) / 127)};
    };
    if (n <= 0) return;
    Point last = turned(n - 1);
    drawing::MoveTo(last.x, last.y);
    for (int32_t i = 0; i < n; ++i) {
        Point p = turned(i);
        drawing::LineTo(p.x, p.y);
    }
}

int16_t ViewOutline::DrawScaleFeedback(Point anchor, Fixed sh, Fixed sv) {
    // A zero factor leaves that axis unchanged, so a caller can scale one axis alone. With a
    // factor of 2, an anchor at 100 and a point at 130 give 160.
    if (sh == 0) sh = FIXED_ONE;
    if (sv == 0) sv = FIXED_ONE;
    const int32_t n = OutlineCount();
    auto scaled = [&](int32_t i) {
        Point p = OutlinePoint(i);
        int32_t dx = RoundFixed(FixedMulShort(sh, int16_t(p.x - anchor.x), 0));
        int32_t dy = RoundFixed(FixedMulShort(sv, int16_t(p.y - anchor.y), 0));
        return Point{Clamp16(int64_t(anchor.x) + dx), Clamp16(int64_t(anchor.y) + dy)};
    };
    if (n <= 0) return 1;
    Point last = scaled(n - 1);
    drawing::MoveTo(last.x, last.y);
    for (int32_t i = 0; i < n; ++i) {
        Point p = scaled(i);
        drawing::LineTo(p.x, p.y);
    }
    return 1;
}

int16_t ViewOutline::DrawVertexFeedback(Point point, int16_t index, int16_t check) {
    Point prev = OutlinePoint(index - 1), next = OutlinePoint(index + 1);
    // Tests the new position against the two neighbouring edges. When it fails nothing is drawn
    // and 0 is returned.
    if (check && !PointInTriangle(OutlinePoint(index - 2), prev, OutlinePoint(index + 2), next, point))
        return 0;
    drawing::MoveTo(prev.x, prev.y);
    drawing::LineTo(point.x, point.y);
    drawing::LineTo(next.x, next.y);
    return 1;
}

int16_t ViewOutline::DrawEdgeVertexFeedback(Point point, int16_t index) {
    Point prev = OutlinePoint(index - 1), next = OutlinePoint(index + 1);
    // With 3 points, index - 2 and index + 1 are the same point, so the triangle test would have
    // no proper edges and is skipped.
    const bool valid = OutlineCount() <= 3 ||
                       PointInTriangle(OutlinePoint(index - 2), prev, OutlinePoint(index + 2), next, point);
    if (valid) {
        drawing::MoveTo(prev.x, prev.y);
        drawing::LineTo(point.x, point.y);
        drawing::LineTo(next.x, next.y);
    } else {
        // The refused position is shown as the outline without this vertex.
        drawing::MoveTo(prev.x, prev.y);
        drawing::LineTo(next.x, next.y);
    }
    return valid ? 1 : 0;
}

void ViewOutline::DrawCornerFeedback(Point point, Fixed angle, int16_t index) {
    Point corner = OutlinePoint(index), opposite = OutlinePoint(index + 2), out[4];
    Point delta{int16_t(point.x - corner.x), int16_t(point.y - corner.y)};
    RotatedBoxCorners(out, corner, opposite, delta, angle, BOX_MOVE_CORNER, 0);
    drawing::ClosedPolyline(out, 4);
}

void ViewOutline::DrawSideFeedback(Point point, Fixed angle, int16_t index) {
    Point corner = OutlinePoint(index), opposite = OutlinePoint(index + 2), out[4];
    Point delta{int16_t(point.x - corner.x), int16_t(point.y - corner.y)};
    const int32_t n = OutlineCount();
    // Brings the position into range before its parity is taken: index -1 of 4 points becomes 3,
    // which is odd and moves side U.
    const int32_t position = n > 0 ? ((index % n) + n) % n : 0;
    RotatedBoxCorners(out, corner, opposite, delta, angle,
                      (position & 1) ? BOX_MOVE_SIDE_U : BOX_MOVE_SIDE_V, 0);
    drawing::ClosedPolyline(out, 4);
}

int16_t ViewOutline::DrawEdgeFeedback(PixelPair offset, int16_t index, int16_t handleKind) {
    const int32_t n = OutlineCount();
    if (n <= 0) return 0;
    auto moved = [&](Point p, int32_t dh, int32_t dv) {
        return Point{Clamp16(int64_t(p.x) + dh), Clamp16(int64_t(p.y) + dv)};
    };
    if (kind == OUTLINE_PROFILE && (handleKind == 3 || handleKind == 5)) {
        // The neighbours follow by half the offset: a drag of 10 moves them 5. Halves are cut
        // toward zero, so -5 gives -2.
        Point prev = moved(OutlinePoint(index - 1), offset.h / 2, offset.v / 2);
        Point here = moved(OutlinePoint(index), offset.h, offset.v);
        Point next = moved(OutlinePoint(index + 1), offset.h / 2, offset.v / 2);
        drawing::MoveTo(prev.x, prev.y);
        drawing::LineTo(here.x, here.y);
        drawing::LineTo(next.x, next.y);
        return 1;
    }
    Point before = OutlinePoint(index - 1), after = OutlinePoint(index + 2);
    Point a = moved(OutlinePoint(index), offset.h, offset.v);
    Point b = moved(OutlinePoint(index + 1), offset.h, offset.v);
    // For this point the general path would move position 0 as the edge's other end and use
    // position 1 as both neighbours.
    if (kind == OUTLINE_PROFILE && n == 3 && (handleKind == 2 || handleKind == 4) && index == 2) {
        // The apex line of a pointed profile.
        Point apex = moved(OutlinePoint(2), offset.h, offset.v);
        drawing::MoveTo(OutlinePoint(1).x, OutlinePoint(1).y);
        drawing::LineTo(apex.x, apex.y);
        drawing::LineTo(OutlinePoint(0).x, OutlinePoint(0).y);
        return 1;
    }
    // Needs the edges beyond both neighbours. With 4 points, index + 3 is the point before and
    // index - 2 the point after, so there is nothing further to compare. A failed test draws the
    // outline without the moved edge and returns 0.
    if (n > 4 && !SameSideTest(OutlinePoint(index + 3), after, before, OutlinePoint(index - 2), a, b)) {
        drawing::MoveTo(after.x, after.y);
        drawing::LineTo(before.x, before.y);
        return 0;
    }
    drawing::MoveTo(before.x, before.y);
    drawing::LineTo(a.x, a.y);
    drawing::LineTo(b.x, b.y);
    drawing::LineTo(after.x, after.y);
    return 1;
}

namespace {

// Takes over the list and destroys it, also when it is empty.
void DrawPolygonList(O_Array* list) {
    if (!list) return;
    if (list->Count() > 0) drawing::ClosedPolyline(list->At<Point>(0), list->Count());
    list->Destroy();
}

}  // namespace

// The dragged point sets both size and turn: 30 across and 40 down from the centre give a radius
// of 50, with the angle taken from the same vector.
void ViewOutline::DrawPolygonFeedback(Point point) {
    const PixelPair o = view->Origin();
    const int32_t ch = centreH - o.h, cv = centreV - o.v;
    const int64_t dx = point.x - ch, dy = point.y - cv;
    const uint64_t d2 = uint64_t(dx * dx + dy * dy);
    // The squared distance is capped at 32 bits for IntSqrt; the capped root, 65535, is then
    // clamped to 32767.
    const int32_t r = IntSqrt(uint32_t(std::min<uint64_t>(d2, 0xFFFFFFFFu)));
    DrawPolygonList(RegularPolygonPoints(int16_t(OutlineCount()), Clamp16(ch), Clamp16(cv),
                                         Clamp16(r), DegreesFromVector(int32_t(dx), int32_t(dy))));
}

void ViewOutline::DrawPolygonFeedback2(Point point) {
    const PixelPair o = view->Origin();
    const int32_t ch = centreH - o.h, cv = centreV - o.v;
    const int64_t dx = point.x - ch, dy = point.y - cv;
    const uint64_t d2 = uint64_t(dx * dx + dy * dy);
    const int32_t r = IntSqrt(uint32_t(std::min<uint64_t>(d2, 0xFFFFFFFFu)));
    // The angle comes from the outline's first point, not from the mouse, so the polygon changes
    // size without turning.
    Point first = OutlinePoint(0);
    DrawPolygonList(RegularPolygonPoints(int16_t(OutlineCount()), Clamp16(ch), Clamp16(cv), Clamp16(r),
                                         DegreesFromVector(first.x - ch, first.y - cv)));
}
