/*
 * Keeps the outline of a surface or a feature as view pixels and serves drawing, hit tests and
 * drag feedback from that one list. UpdateBox turns the source points into pixels, a box and a
 * centre and clears dirty; Draw and HitTest call it first when dirty is set, while the other
 * methods use whatever the last run left. HitTest stores hitKind and currentVertex, and the
 * feedback methods read both, so a drag starts with a hit test. Vertex is the common way to a
 * point: it wraps the index and gives a position relative to the view origin. Two scratch lists
 * are shared by all records.
 */
#include "design/feature_outline.h"

#include <algorithm>
#include <new>

#include "core/angles.h"
#include "core/array.h"
#include "core/placement.h"
#include "core/predicates.h"
#include "design/view_outline.h"
#include "platform/pool.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "world/face.h"
#include "render/gdi_backend.h"
#include "render/point_conversions.h"
#include "render/textured_affine.h"
#include "design/design_feature.h"
#include "design/design_surface.h"
#include "world/feature_texture.h"

namespace {

O_Array* shortScratch = nullptr;  // Point, grow step 8
O_Array* wideScratch = nullptr;   // Point, for the clipped outlines

// The list is made on first use and then kept, so step counts only for the call that creates it.
// If the allocation fails the pointer stays null and the next call tries again.
O_Array* Scratch(O_Array*& list, int32_t step) {
    if (!list) list = NewArray(0, sizeof(Point), step);
    return list;
}

// Takes 64 bits because the difference of two 32-bit pixel positions may not fit in 32. The range
// is symmetric: 40000 gives 32767 and -32768 gives -32767, so a result can be negated without
// overflow.
int16_t Clamp16(int64_t v) {
    if (v > 32767) return 32767;
    if (v < -32767) return -32767;
    return int16_t(v);
}

}  // namespace

bool DefaultDesignRasterPathUsable() {
    PixelFormat f;
    // The render target is tested first, since the later terms read its format.
    return RenderTarget && FormatFromLayout(RenderTarget->format.planes, RenderTarget->format.bitsPerPixel, &f) &&
           RenderTarget->HasPixelFormat(f) && FullBrightnessColourTable();
}

// Draw calls through this pointer whenever it has a texture, so a replacement takes effect with
// the next outline drawn.
bool (*DesignRasterPathUsable)() = DefaultDesignRasterPathUsable;

FeatureOutline* FeatureOutline::New() {
    void* block = PoolAllocate(sizeof(FeatureOutline), true);
    if (!block) return nullptr;
    // The value-initialisation clears every field, so Free can run after an Init that failed
    // before a point list existed.
    FeatureOutline* record = new (block) FeatureOutline{};
    if (record->Init() != 0) {
        record->Free();
        return nullptr;
    }
    return record;
}

// Runs once per record, because it takes a new point list without releasing an old one. The box
// and the centre are not set here; they hold zeros until UpdateBox has run.
int16_t FeatureOutline::Init() {
    surface = nullptr;
    feature = nullptr;
    view = nullptr;
    hitKind = 0;
    currentVertex = -1;
    dirty = 1;
    side = 1;
    points = new O_Array;
    if (!points || points->Init(0, sizeof(PixelPair), 4) != 0) return -4;
    return 0;
}

// Only the point list belongs to the record; surface, feature and view are links and stay
// untouched. The block goes back to the pool it came from, so a record must end here and not
// through delete.
void FeatureOutline::Free() {
    if (points) points->Destroy();
    PoolFree(this);
}

// Leaves side and dirty alone. A record that has already been measured needs SetDirty after a new
// binding, or Draw and HitTest go on with the old points.
void FeatureOutline::BindSurface(O_Surface* s) {
    surface = s;
    feature = nullptr;
}

// The surface comes from the feature's owner. A feature without an owner gets side -1, and a null
// feature clears both links.
void FeatureOutline::BindFeature(O_Feature* f) {
    feature = f;
    surface = f ? f->owner : nullptr;
    side = surface ? FindFeature(surface, f) : int16_t(-1);
}

O_Array* FeatureOutline::ToShortOffsets(const O_Array* pixelPoints, int32_t ox, int32_t oy) {
    O_Array* list = Scratch(shortScratch, 8);
    if (!list) return nullptr;
    list->SetCount(0);
    // A null source gives an empty list and not null; null is kept for a scratch list that could
    // not be made.
    for (int32_t i = 0; pixelPoints && i < pixelPoints->Count(); ++i) {
        const PixelPair* p = pixelPoints->At<PixelPair>(i);
        // Both ends are held: a wrapped offset would turn the polygon inside out.
        Point q{Clamp16(int64_t(p->h) - ox), Clamp16(int64_t(p->v) - oy)};
        list->Append(&q);
    }
    return list;
}

O_Array* FeatureOutline::GatherByIndex(const O_Array* pixelPoints, const O_Array* indices, PixelPair origin) {
    O_Array* list = Scratch(wideScratch, 8);
    if (!list) return nullptr;
    list->SetCount(0);
    for (int32_t i = 0; indices && pixelPoints && i < indices->Count(); ++i) {
        const PixelPair* p = pixelPoints->At<PixelPair>(*indices->At<uint16_t>(i));
        // An index for which there is no point is skipped, so the result can be shorter than the
        // index list and its positions need not match those of indices.
        if (!p) continue;
        Point q{Clamp16(int64_t(p->h) - origin.h), Clamp16(int64_t(p->v) - origin.v)};
        list->Append(&q);
    }
    return list;
}

uint16_t FeatureOutline::OwnerKind() const { return feature ? feature->GetMode() : uint16_t(0); }

void FeatureOutline::OwnerCommand(uint16_t mode) {
    if (feature) feature->SetMode(mode);
}

// The pointers are cleared as well, so a later call simply builds the lists anew.
void FeatureOutline::FreeScratch() {
    if (shortScratch) shortScratch->Destroy();
    if (wideScratch) wideScratch->Destroy();
    shortScratch = wideScratch = nullptr;
}

// ---- Recomputing

void FeatureOutline::UpdateBox() {
    // Without a view there is no scale to pixels; dirty stays set and the work is done once a view
    // is there.
    if (!view || !points) return;
    // The editor points already hold the feature's placement; without them
    // the outline is taken with the placement's position.
    const O_Array* source = nullptr;
    Vec2 position{0, 0};
    if (feature) {
        const O_DesignFeature* f = static_cast<const O_DesignFeature*>(feature);
        if (f->editorPoints) {
            source = f->editorPoints;
        } else {
            source = f->outline;
            if (f->placement) position = f->placement->GetPosition2D();
        }
    } else if (surface) {
        const O_DesignSurface* s = static_cast<const O_DesignSurface*>(surface);
        source = s->editorPoints ? s->editorPoints : s->outline;
    }
    const int32_t n = source ? source->Count() : 0;
    // Leaving here also keeps dirty set, so the next Draw or HitTest tries again.
    if (points->SetCount(n) != 0) return;
    // Pixels of the inside view are negated in h. This turns the winding round, which HitTest and
    // DrawTextured have to allow for.
    const bool mirrored = view->SideIndex(1) == 0;
    auto pixel = [&](Fixed x, Fixed y) {
        PixelPair p = view->ScaleToPixel2(x, y);
        if (mirrored) p.h = -p.h;
        return p;
    };
    // With no points at all, this pixel becomes the centre.
    PixelPair first = pixel(position.x, position.y);
    int32_t minX = first.h, maxX = first.h, minY = first.v, maxY = first.v;
    // The box starts inside out, at the largest whole number a Fixed holds, so that the first
    // point replaces both ends.
    const Fixed start = 32767 * FIXED_ONE;
    Fixed wMinX = start, wMinY = start, wMaxX = -start, wMaxY = -start;
    for (int32_t i = 0; i < n; ++i) {
        const Vec2* q = source->At<Vec2>(i);
        const Fixed x = q->x + position.x, y = q->y + position.y;
        // The box is gathered in surface-plane units before mirroring, the pixel range after it;
        // the two can therefore not be derived from each other.
        wMinX = std::min(wMinX, x), wMaxX = std::max(wMaxX, x);
        wMinY = std::min(wMinY, y), wMaxY = std::max(wMaxY, y);
        PixelPair p = pixel(x, y);
        points->Set(i, &p);
        minX = std::min(minX, p.h), maxX = std::max(maxX, p.h);
        minY = std::min(minY, p.v), maxY = std::max(maxY, p.v);
    }
    // The shift rounds down at both ends: 10.75 is stored as 10 and -0.25 as -1.
    box[0] = int16_t(wMinX >> 16);
    box[1] = int16_t(wMinY >> 16);
    box[2] = int16_t(wMaxX >> 16);
    box[3] = int16_t(wMaxY >> 16);
    // Halving the width and not the sum keeps the step free of overflow and rounds toward the
    // minimum: for -3 and 4 it gives -3 + 3 = 0.
    centreX = minX + ((maxX - minX) >> 1);
    centreY = minY + ((maxY - minY) >> 1);
    dirty = 0;
}

int32_t FeatureOutline::PointCount() const { return points ? points->Count() : 0; }

// Callers name neighbours as i - 1 or i + 2 without checking the ends. With 4 points, 5 becomes 1;
// -1 stays -1 after the remainder, as C++ keeps the sign, and the added n makes it 3. An empty
// outline or a missing view gives {0, 0}.
Point FeatureOutline::Vertex(int32_t i) const {
    const int32_t n = PointCount();
    if (n <= 0 || !view) return {0, 0};
    i %= n;
    if (i < 0) i += n;
    const PixelPair* p = points->At<PixelPair>(i);
    return {Clamp16(int64_t(p->h) - view->originH), Clamp16(int64_t(p->v) - view->originV)};
}

// ---- Drawing

void FeatureOutline::Draw(int16_t selected) {
    if (!view) return;
    if (dirty) UpdateBox();
    const int16_t viewSide = view->SideIndex(1);
    Colour colour;
    uint16_t material;
    Texture* texture;
    if (feature) {
        colour = feature->GetColor();
        material = feature->GetMaterial();
        texture = feature->GetTexture();
    } else if (surface) {
        colour = surface->GetColor(viewSide);
        material = surface->GetMaterial();
        texture = surface->GetTexture(viewSide);
    } else {
        return;
    }
    // Dropping the texture here sends the outline down the flat path below.
    if (texture && !DesignRasterPathUsable()) texture = nullptr;
    // The outline clipped to the view's pixels, as view points.
    const O_Array* outline = ClippedOutline();
    if (!outline) return;
    drawing::SetPenMode(PEN_COPY);
    // Only an outline on side 1 or on the side being looked at is filled; all others get the frame
    // in the else branch.
    if (side == 1 || side == viewSide) {
        // A texture without an image is dropped.
        O_Pixmap* bitmap = texture ? static_cast<O_Pixmap*>(const_cast<void*>(FeatureTextures.bitmap(texture, 0)))
                                   : nullptr;
        // An opening shows black under its texture.
        if (!bitmap || material < 0x1000) DrawFlat(outline, colour, material, selected);
        if (bitmap) DrawTextured(texture, bitmap, viewSide);
        drawing::SetForeColor(COLOUR_BLACK);
    } else if (outline->Count() >= 2) {
        // The other side's outline shows through, framed in grey, not filled.
        drawing::SetFillPattern(PATTERN_CHECKER);
        drawing::FillViewPolygon(outline, colour, colour, POLY_FRAME);
    }
    // Both branches may leave another fill pattern behind, so the solid one is put back for
    // whatever is drawn next.
    drawing::SetFillPattern(PATTERN_SOLID);
}

// The material picks the fill: below 0x1000 the given colour is replaced by solid black, from
// 0x1000 to 0xEFFF the colour is laid on as a tint, and from 0xF000 it is solid. So 0x8000 gives a
// tint. Fewer than two clipped points draw nothing.
void FeatureOutline::DrawFlat(const O_Array* outline, Colour colour, uint16_t material, int16_t selected) const {
    if (material < 0x1000) {
        colour = COLOUR_BLACK;
        drawing::SetFillPattern(PATTERN_SOLID);
    } else {
        drawing::SetFillPattern(material < 0xF000 ? PATTERN_TINT : PATTERN_SOLID);
    }
    if (outline->Count() >= 2)
        drawing::FillViewPolygon(outline, colour, COLOUR_BLACK, POLY_FILL_FRAME);
    drawing::SetFillPattern(selected ? PATTERN_CHECKER : PATTERN_SOLID);
}

void FeatureOutline::DrawTextured(Texture* texture, O_Pixmap* bitmap, int16_t viewSide) const {
    // A feature has one coordinate per outline point; a surface outline
    // takes its face's texture vertices of the side seen.
    O_Face* face = surface ? surface->FirstFaceRecord() : nullptr;
    O_Array* source = feature ? feature->GetMappedTexCoords() : face ? face->TextureVertices(viewSide) : nullptr;
    if (!source) return;
    // The inside view is mirrored: both lists are handed over reversed so
    // that the polygon keeps its winding.
    const int16_t reverse = viewSide == 0 ? 1 : 0;
    O_Array* coords = FixedPointsToRaster(source, int16_t(bitmap->Height()), reverse);
    // The unclipped points are used because coordinates and corners pair up by index; clipping
    // could add or drop corners and break the pairs.
    O_Array* offsets = ToShortOffsets(points, view->originH, view->originV);
    O_Array* screen = offsets ? CopyPointsToScratch(offsets, reverse) : nullptr;
    if (!coords || !screen) return;
    TextureDrawSettings settings{};
    FeatureTextures.drawSettings(texture, &settings);
    TextureMapping mapping{};
    mapping.transparent = int16_t(settings.transparent);
    mapping.flipU = int16_t(settings.flipU);
    mapping.flipV = int16_t(settings.flipV);
    mapping.mirrorU = int16_t(settings.mirrorU);
    mapping.mirrorV = int16_t(settings.mirrorV);
    mapping.colourTable = FullBrightnessColourTable();
    mapping.texture = bitmap;
    // The bitmap stays locked for just as long as its pixels are read, and no return lies between
    // the two calls.
    bitmap->Lock();
    DrawTexturedPolygonAffine(mapping, RenderTarget, coords, screen);
    bitmap->Unlock();
}

const O_Array* FeatureOutline::ClippedOutline() const {
    return ClipPolygonToRect(points, view->pixelRect, view->originH, view->originV);
}

void FeatureOutline::DrawHandles() {
    if (!view) return;
    drawing::SetForeColor(COLOUR_BLACK);
    // In this pen mode a second pass over the same pixels restores them, so drawing the same
    // handles again removes them.
    drawing::SetPenMode(PEN_NOT_XOR);
    const Rect& r = view->pixelRect;
    for (int32_t i = 0; i < PointCount(); ++i) {
        Point v = Vertex(i);
        // A handle is left out when its vertex lies outside the view; the right and bottom edges
        // count as outside.
        if (v.x < r.left || v.x >= r.right || v.y < r.top || v.y >= r.bottom) continue;
        // A square of five pixels around the vertex: x = 100 gives 98 to 103.
        drawing::PaintRect({int16_t(v.x - 2), int16_t(v.y - 2), int16_t(v.x + 3), int16_t(v.y + 3)});
    }
    drawing::SetPenMode(PEN_COPY);
}

// ---- Hit tests

int16_t FeatureOutline::HitTest(Point* point, int16_t mouseFlags, int16_t testHandles) {
    // The result is 1 for a vertex, 2 for an edge, 8 for the inside and 0 for a miss. It starts at
    // 8, which also means nothing found yet, and each loop runs only while it is still 8; this
    // puts vertices before edges, and edges before the inside.
    if (dirty) UpdateBox();
    const int32_t n = PointCount();
    int16_t result = 8;
    if (testHandles) {
        for (int32_t i = 0; i < n && result == 8; ++i) {
            Point v = Vertex(i);
            // Three pixels of tolerance each way, one more than the drawn handle reaches. On a
            // hit, point is moved onto the vertex itself, so the drag starts from there.
            if (point->x >= v.x - 3 && point->x <= v.x + 3 && point->y >= v.y - 3 && point->y <= v.y + 3) {
                result = 1;
                currentVertex = int16_t(i);
                *point = v;
            }
        }
        for (int32_t j = 0; j < n && result == 8; ++j) {
            Point a = Vertex(j), b = Vertex(j + 1);
            if (PointNearSegment(point->x, point->y, a.x, a.y, b.x, b.y)) {
                result = 2;
                currentVertex = int16_t(j);
                *point = FootOfPerpendicular(point->x, point->y, a.x, a.y, b.x, b.y);
            }
        }
    }
    if (result == 8) {
        // The point counts as inside when it lies beyond no edge, which suits a convex outline.
        // Mirroring reverses the winding, so the side that means outside changes with the view.
        const int16_t outer = view && view->SideIndex(1) == 0 ? SIDE_POSITIVE : SIDE_NEGATIVE;
        for (int32_t j = 0; j < n && result == 8; ++j)
            if (PointSide(*point, Vertex(j), Vertex(j + 1)) == outer) result = 0;
        // Fewer than three points enclose nothing, and the loop above could not have ruled the
        // point out.
        if (n < 3) result = 0;
    }
    if (testHandles)
        hitKind = result == 0 ? 8 : result;
    else if (!(mouseFlags & 4))
        hitKind = result;
    else if (result == 8)
        hitKind = 0;
    return result;
}

PixelPair FeatureOutline::HandleOffset(int16_t asPolygon) const {
    if (!feature || !view) return {0, 0};
    const uint16_t mode = feature->GetMode();
    if (asPolygon || mode == 1 || mode == 3) return {centreX - view->originH, centreY - view->originV};
    if (mode == 2) {
        // The opposite corner of a four-point box: for vertex 3 the index 5 wraps to 1.
        Point v = Vertex(currentVertex + 2);
        return {v.x, v.y};
    }
    return {0, 0};
}

// Here v grows upward, so top is the larger number: a box from 2 to 8 in y fits a rectangle with
// top 10 and bottom 0. Touching edges count as inside.
int16_t FeatureOutline::RectOverlaps(const Rect& r) const {
    return (box[0] >= r.left && box[2] <= r.right && box[3] <= r.top && box[1] >= r.bottom) ? 1 : 0;
}

// ---- Feedback

void FeatureOutline::DrawClosed() const {
    const int32_t n = PointCount();
    if (n <= 0) return;
    Point last = Vertex(n - 1);
    drawing::MoveTo(last.x, last.y);
    for (int32_t i = 0; i < n; ++i) {
        Point v = Vertex(i);
        drawing::LineTo(v.x, v.y);
    }
}

// Draws the outline as it would be after the drag, without changing any point. The answer 0 means
// that the position is not allowed or that no feature is bound.
int16_t FeatureOutline::DrawMoveFeedback(Point start, Point pointer, int16_t mouseFlags) {
    if (!feature) return 0;
    const int32_t n = PointCount();
    const int16_t dx = int16_t(pointer.x - start.x), dy = int16_t(pointer.y - start.y);
    auto line = [](Point a, Point b) {
        drawing::MoveTo(a.x, a.y);
        drawing::LineTo(b.x, b.y);
    };
    if (hitKind == 8) {
        if (n <= 0) return 1;
        Point last = Vertex(n - 1);
        // Starting at the last vertex lets n lines close the outline.
        drawing::MoveTo(int16_t(last.x + dx), int16_t(last.y + dy));
        for (int32_t k = 0; k < n; ++k) {
            Point v = Vertex(k);
            drawing::LineTo(int16_t(v.x + dx), int16_t(v.y + dy));
        }
        return 1;
    }
    const int32_t i = currentVertex;
    // Flag 8 treats any outline as free-form and also lifts the position limits tested below.
    const uint16_t mode = (mouseFlags & 8) ? 1 : feature->GetMode();
    if (mode == 1 && hitKind == 1) {
        // The pointer is held against the edges on either side of the two neighbours. When it is
        // refused, only the line joining the neighbours is drawn, as if the vertex were gone.
        const bool allowed = (mouseFlags & 8) ||
                             PointInTriangle(Vertex(i - 2), Vertex(i - 1), Vertex(i + 2), Vertex(i + 1), pointer);
        if (!allowed) {
            line(Vertex(i - 1), Vertex(i + 1));
            return 0;
        }
        line(Vertex(i - 1), pointer);
        drawing::LineTo(Vertex(i + 1).x, Vertex(i + 1).y);
        return 1;
    }
    if (mode == 1 && hitKind == 2) {
        Point a{int16_t(Vertex(i).x + dx), int16_t(Vertex(i).y + dy)};
        Point b{int16_t(Vertex(i + 1).x + dx), int16_t(Vertex(i + 1).y + dy)};
        // With 4 points and edge 0, i + 3 and i - 1 are both vertex 3 and i + 2 and i - 2 are both
        // vertex 2: the two lines would be one, so the test needs at least five points.
        if (n > 4 && !(mouseFlags & 8) &&
            !SameSideTest(Vertex(i + 3), Vertex(i + 2), Vertex(i - 1), Vertex(i - 2), a, b)) {
            line(Vertex(i + 2), Vertex(i - 1));
            return 0;
        }
        line(Vertex(i - 1), a);
        drawing::LineTo(b.x, b.y);
        drawing::LineTo(Vertex(i + 2).x, Vertex(i + 2).y);
        return 1;
    }
    if (mode == 2) {
        Fixed angle = feature->placement ? feature->placement->GetAngle2D() : 0;
        // The angle belongs to the unmirrored plane, while the corners are view points, so it
        // changes sign with the mirroring.
        if (view && view->SideIndex(1) == 0) angle = -angle;
        const int16_t dragMode = hitKind == 1 ? BOX_MOVE_CORNER : (i == 0 || i == 2) ? BOX_MOVE_SIDE_V : BOX_MOVE_SIDE_U;
        // The offset is measured from the current vertex and not from start, for edges too; vertex
        // i + 2 goes in as the opposite corner.
        Point corner = Vertex(i), out[4];
        RotatedBoxCorners(out, corner, Vertex(i + 2), {int16_t(pointer.x - corner.x), int16_t(pointer.y - corner.y)},
                          angle, dragMode, 0);
        // Drawn here, with the pen the editor set up for the feedback.
        drawing::ClosedPolyline(out, 4);
        return 1;
    }
    if (mode == 3 && view) {
        const int32_t cx = centreX - view->originH, cy = centreY - view->originV;
        const int64_t ddx = pointer.x - cx, ddy = pointer.y - cy;
        // The radius is the distance from centre to pointer, so 30 across and 40 down gives 50.
        // The sum is capped because the root takes 32 bits.
        const int32_t r = IntSqrt(uint32_t(std::min<int64_t>(ddx * ddx + ddy * ddy, 0xFFFFFFFF)));
        Point first = Vertex(0);
        // Dragging a vertex turns the polygon toward the pointer; dragging an edge keeps the
        // direction of vertex 0 and changes the size alone.
        const int32_t angle = hitKind == 1 ? DegreesFromVector(int32_t(ddx), int32_t(ddy))
                                           : DegreesFromVector(first.x - cx, first.y - cy);
        if (O_Array* list = RegularPolygonPoints(int16_t(n), Clamp16(cx), Clamp16(cy), Clamp16(r), angle)) {
            if (list->Count() > 0) drawing::ClosedPolyline(list->At<Point>(0), list->Count());
            list->Destroy();
        }
        return 1;
    }
    return 1;
}

int16_t FeatureOutline::DrawScaleFeedback(Point anchor, Fixed sx, Fixed sy) {
    if (!feature) return 0;
    // A factor of zero is taken as not given and leaves that axis unscaled.
    if (sx == 0) sx = FIXED_ONE;
    if (sy == 0) sy = FIXED_ONE;
    const int32_t n = PointCount();
    auto scaled = [&](int32_t i) {
        Point v = Vertex(i);
        // Only the distance from the anchor is scaled: anchor 100, vertex 140 and a factor of 1.5
        // give 100 + 60 = 160.
        return Point{Clamp16(anchor.x + RoundFixed(FixedMulShort(sx, int16_t(v.x - anchor.x), 0))),
                     Clamp16(anchor.y + RoundFixed(FixedMulShort(sy, int16_t(v.y - anchor.y), 0)))};
    };
    if (n <= 0) return 1;
    Point last = scaled(n - 1);
    drawing::MoveTo(last.x, last.y);
    for (int32_t i = 0; i < n; ++i) {
        Point v = scaled(i);
        drawing::LineTo(v.x, v.y);
    }
    return 1;
}

int16_t FeatureOutline::DrawRotateFeedback(Point anchor, int16_t degrees) {
    int16_t s, c;
    // The sine and cosine are whole numbers on a scale of 127, hence the divisions below. For 90
    // degrees the angle passed is 270, with sine -127 and cosine 0: a vertex 10 to the right of
    // the anchor moves to 10 above it.
    DegreeSinCos(360 - degrees, &s, &c);
    const int32_t n = PointCount();
    auto turned = [&](int32_t i) {
        Point v = Vertex(i);
        int32_t dx = v.x - anchor.x, dy = v.y - anchor.y;
        return Point{Clamp16(anchor.x + (dx * c - dy * s) / 127), Clamp16(anchor.y + (dx * s + dy * c) / 127)};
    };
    if (n <= 0) return 1;
    Point last = turned(n - 1);
    drawing::MoveTo(last.x, last.y);
    for (int32_t i = 0; i < n; ++i) {
        Point v = turned(i);
        drawing::LineTo(v.x, v.y);
    }
    return 1;
}

// For an edge hit, previews a new point at the pointer, joined to both ends of the edge, and
// answers 0 where the neighbouring edges do not allow it. Otherwise it traces the two edges that
// meet at the current vertex, and the pointer plays no part.
int16_t FeatureOutline::DrawVertexFeedback(Point pointer) {
    const int32_t i = currentVertex;
    if (hitKind == 2) {
        if (!PointInTriangle(Vertex(i - 1), Vertex(i), Vertex(i + 2), Vertex(i + 1), pointer)) return 0;
        drawing::MoveTo(Vertex(i).x, Vertex(i).y);
        drawing::LineTo(pointer.x, pointer.y);
        drawing::LineTo(Vertex(i + 1).x, Vertex(i + 1).y);
        return 1;
    }
    drawing::MoveTo(Vertex(i - 1).x, Vertex(i - 1).y);
    drawing::LineTo(Vertex(i).x, Vertex(i).y);
    drawing::LineTo(Vertex(i + 1).x, Vertex(i + 1).y);
    return 1;
}
