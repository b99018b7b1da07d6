/*
 * Keeps the drawn and editable forms of a design feature in step with its geometry. Each design
 * view has a record in a list indexed by the view's number; a rebuild marks the records dirty, and
 * the next draw projects them again. While the feature is shown in the Surface Editor it also
 * holds an editor state and a list of points projected to editor coordinates. The drag methods
 * change the local outline according to the feature's mode, and the hooks let objects and surfaces
 * reach all this through the base type.
 */
#include "design/design_feature.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "core/placement.h"
#include "core/planes.h"
#include "core/predicates.h"
#include "design/feature_outline.h"
#include "design/ortho_view.h"
#include "render/gdi_backend.h"
#include "raster/offscreen.h"
#include "design/design_object.h"
#include "design/design_surface.h"
#include "design/layer.h"
#include "world/outline_edit.h"
#include "world/visit_order.h"

namespace {

// Unchecked cast: the hooks may only be called with features that really are O_DesignFeature.
O_DesignFeature* Design(O_Feature* f) { return static_cast<O_DesignFeature*>(f); }

// The hooks through which design objects and surfaces reach their features.
const DesignFeatureHooks HOOKS = {
    [](O_Feature* f, OrthoView* v) { Design(f)->EnsureOutline(v); },
    [](O_Feature* f, OrthoView* v) { Design(f)->DropOutline(v); },
    [](O_Feature* f, int16_t mode) { Design(f)->RefreshOutlines(mode); },
    [](O_Feature* f, OutlineItem* item) { Design(f)->DrawInView(item); },
    [](O_Feature* f, Vec2* lo, Vec2* hi) { Design(f)->SurfaceBounds(lo, hi); },
    [](O_Feature* f, Fixed dx, Fixed dy) { f->Translate(dx, dy); },
};

// Installs the hooks during static initialisation, so start-up code need not call anything. HOOKS
// is defined above it in the same file and is therefore ready first.
struct Installer {
    Installer() { O_DesignFeature::InstallHooks(); }
} installer;

// Start value for an inverted box: min begins at the plus end and max at the minus end, so the
// first point replaces both. With no points the box stays inverted, with min above max.
constexpr Fixed BOX_START = 32767 * FIXED_ONE;

}  // namespace

void O_DesignFeature::InstallHooks() { InstallDesignFeatureHooks(HOOKS); }

// ---------------------------------------------------------------- life cycle

void O_DesignFeature::Init() {
    // Slot i belongs to the view whose Index() is i; a null slot means that view has no record
    // yet.
    outlines = NewArray(0, sizeof(ViewOutline*), 4);
    editorPoints = nullptr;
    editorLink = nullptr;
    editorState = nullptr;
    bitmap = nullptr;
    editorFlags = 0;
    O_Feature::Init();
}

void O_DesignFeature::Destroy() {
    if (outlines) {
        // The array holds only pointers, so the records must be freed before it goes.
        for (int32_t i = 0; i < outlines->Count(); ++i)
            if (ViewOutline* r = *outlines->At<ViewOutline*>(i)) r->Free();
        outlines->Destroy();
        outlines = nullptr;
    }
    // A feature destroyed while the Surface Editor shows it takes its state along.
    FreeShape();
    if (bitmap) bitmap->Delete();
    bitmap = nullptr;
    O_Feature::Destroy();
}

// Changes the mode only and leaves the outline as it is. The point drags use it to turn mode 2
// into mode 1.
uint16_t O_DesignFeature::SetMode(uint16_t newMode) { return mode = newMode; }

// The base rebuild comes first because the records are then built over worldVertices. Without the
// refresh at the end the views would keep drawing their earlier projection.
void O_DesignFeature::Rebuild() {
    O_Feature::Rebuild();
    for (int32_t i = 0; outlines && i < outlines->Count(); ++i)
        if (ViewOutline* r = *outlines->At<ViewOutline*>(i))
            r->Build(worldVertices, 0, 0, worldVertices ? worldVertices->Count() : 0, 1, 0, 0, 0);
    RefreshOutlines(1);
}

// ---------------------------------------------------------------- design views

ViewOutline* O_DesignFeature::RecordFor(const OrthoView* view) const {
    // Null covers every way of having no record: no array, no view, no slot, or an empty slot.
    if (!outlines || !view) return nullptr;
    ViewOutline** slot = outlines->At<ViewOutline*>(view->Index());
    return slot ? *slot : nullptr;
}

void O_DesignFeature::EnsureOutline(OrthoView* view) {
    if (!outlines || view->Index() < 0) return;
    const ViewOutline* none = nullptr;
    // Pads with nulls until the view's slot exists: with index 3 and one slot present, three nulls
    // are appended.
    while (outlines->Count() <= view->Index())
        if (outlines->Append(&none) < 0) return;
    if (ViewOutline* old = RecordFor(view)) old->Free();
    ViewOutline* record = ViewOutline::New();
    // Stored before the null check, so a failed allocation leaves an empty slot and not a pointer
    // to the freed record.
    outlines->Set(view->Index(), &record);
    if (!record) return;
    record->SetView(view);
    record->Build(worldVertices, 0, 0, worldVertices ? worldVertices->Count() : 0, 1, 0, 0, 0);
}

void O_DesignFeature::DropOutline(OrthoView* view) {
    if (ViewOutline* record = RecordFor(view)) {
        record->Free();
        const ViewOutline* none = nullptr;
        // The slot is emptied, not removed, because removing it would shift the records of later
        // views to wrong indices.
        outlines->Set(view->Index(), &none);
    }
}

void O_DesignFeature::RefreshOutlines(int16_t refreshMode) {
    for (int32_t i = 0; outlines && i < outlines->Count(); ++i)
        if (ViewOutline* r = *outlines->At<ViewOutline*>(i)) r->SetDirty(refreshMode);
    // View records are only marked here and projected when drawn, but the editor's points are
    // recomputed at once, since bounds and hit tests read them directly.
    if (editorState && owner) {
        ProjectToEditor();
        editorState->SetDirty(refreshMode);
    }
}

void O_DesignFeature::DrawInView(OutlineItem* item) {
    // A feature added after its object's records were made gets its record now.
    ViewOutline* record = RecordFor(item->view);
    if (!record) {
        EnsureOutline(item->view);
        record = RecordFor(item->view);
        if (!record) return;
    }
    FeatureDrawRecord draw{};
    draw.worldVertices = worldVertices;
    draw.mode = mode;
    draw.edgeOn = item->edgeOn;
    draw.bitmap = bitmap;
    // A layer with the colour flag overrides the feature's own colour, on screen only: Export
    // writes the feature's own.
    draw.colour = (item->layer && (item->layer->GetFlags() & LAYER_COLOURS_OBJECTS)) ? item->layer->GetColor() : colour;
    if (editorFlags & FEATURE_HIDDEN) return;
    DrawOutline(record, &draw);
}

void O_DesignFeature::DrawOutline(ViewOutline* record, const FeatureDrawRecord* draw) {
    OrthoView* view = record->view;
    if (view->DisplayClass() > 2) drawing::SetForeColor(draw->colour);
    if (record->dirty) {
        OutlineItem item{};
        item.worldVertices = draw->worldVertices;
        item.view = view;
        record->Project(&item);
    }
    const int32_t n = record->OutlineCount();
    if (n <= 0) return;
    // Modes 10 to 15 never reach the polygon fill below, and draw nothing when seen edge-on.
    if (draw->mode >= 10 && draw->mode <= 15) {
        if (draw->edgeOn) return;
        drawing::SetFillPattern(PATTERN_SOLID);
        if (draw->mode == FEATURE_CLOSED_LINE) {
            Point last = record->OutlinePoint(n - 1);
            // Starting at the last point makes the first segment the closing one: with four points
            // the lines run 3-0, 0-1, 1-2, 2-3.
            drawing::MoveTo(last.x, last.y);
            for (int32_t i = 0; i < n; ++i) drawing::LineTo(record->OutlinePoint(i).x, record->OutlinePoint(i).y);
        } else if (draw->mode == FEATURE_OPEN_LINE || draw->mode == FEATURE_OPEN_LINE_B) {
            drawing::MoveTo(record->OutlinePoint(0).x, record->OutlinePoint(0).y);
            for (int32_t i = 1; i < n; ++i) drawing::LineTo(record->OutlinePoint(i).x, record->OutlinePoint(i).y);
        }
        // Pictures (15) go to a hook that draws nothing; 13 and 14 draw nothing.
        return;
    }
    int16_t pen = view->penScaleV;
    // An edge-on feature collapses to a line, so it gets a thicker pen: a scale of 2 gives a width
    // of 7 instead of 1.
    if (draw->edgeOn) pen = int16_t(pen * 4);
    drawing::SetPenSize(int16_t(pen - 1), int16_t(pen - 1));
    const O_Array* clipped =
        ClipIndexedPolygonToRect(record->pointList, record->indexList, view->pixelRect, view->originH, view->originV);
    if (clipped && clipped->Count() >= 2) drawing::FillViewPolygon(clipped, draw->colour, draw->colour, POLY_FILL_FRAME);
    // Runs even when clipping left nothing to draw, so the widened pen does not carry over into
    // later drawing.
    drawing::SetPenSize(view->penScaleH, view->penScaleH);
}

// ---------------------------------------------------------------- Surface Editor state

void O_DesignFeature::ProjectToEditor() {
    // Takes each local outline point through the placement to the surface, then through the
    // surface to editor coordinates. Without an owner the surface point is used as it is.
    if (!outline) return;
    if (!editorPoints) editorPoints = NewArray(0, sizeof(Vec2), 4);
    if (!editorPoints) return;
    const int32_t n = outline->Count();
    // The list is sized first so that Set has a slot for each point.
    if (editorPoints->SetCount(n) != 0) return;
    O_DesignSurface* surface = static_cast<O_DesignSurface*>(owner);
    for (int32_t i = 0; i < n; ++i) {
        Vec2 q = *outline->At<Vec2>(i);
        if (placement) q = placement->TransformPoint2D(q);
        Vec2 p = surface ? surface->ToEditor(q) : q;
        editorPoints->Set(i, &p);
    }
}

void O_DesignFeature::MakeShape(OrthoView* view) {
    // A second call keeps the existing state and its view; FreeShape must run before another view
    // can be bound.
    if (editorState) return;
    editorState = FeatureOutline::New();
    if (!editorState) return;
    editorState->BindFeature(this);
    editorState->SetView(view);
    editorPoints = NewArray(0, sizeof(Vec2), 4);
    ProjectToEditor();
}

// Clearing both pointers makes a repeated call harmless and lets MakeShape start afresh. Destroy
// relies on this when no editor is open.
void O_DesignFeature::FreeShape() {
    if (editorState) editorState->Free();
    if (editorPoints) editorPoints->Destroy();
    editorState = nullptr;
    editorPoints = nullptr;
}

void O_DesignFeature::DrawShape() {
    if (editorState && !(editorFlags & FEATURE_HIDDEN)) editorState->Draw(editorFlags & FEATURE_LOCKED);
}

void O_DesignFeature::DrawShapeHandles() {
    if (editorState) editorState->DrawHandles();
}

void O_DesignFeature::SetHitState(int16_t kind) {
    if (editorState) editorState->SetHitKind(kind);
}
int16_t O_DesignFeature::HitState() const { return editorState ? editorState->HitKind() : int16_t(0); }
// The side is kept in the editor state's count, which ShapeSide reads back.
void O_DesignFeature::SetShapeSide(int16_t side) {
    if (editorState) editorState->SetCount(side);
}
int16_t O_DesignFeature::ShapeSide() const { return editorState ? editorState->Count() : int16_t(-1); }
// Without an editor state the answer is -1, because 0 is a usable vertex index.
int16_t O_DesignFeature::ShapeVertex() const { return editorState ? editorState->CurrentVertex() : int16_t(-1); }
PixelPair O_DesignFeature::ShapeDragOffset(int16_t kind) const {
    return editorState ? editorState->HandleOffset(kind) : PixelPair{0, 0};
}
int16_t O_DesignFeature::MoveFeedback(Point start, Point pointer, int16_t flags) {
    return editorState ? editorState->DrawMoveFeedback(start, pointer, flags) : int16_t(0);
}
int16_t O_DesignFeature::ScaleFeedback(Point anchor, Fixed sx, Fixed sy) {
    return editorState ? editorState->DrawScaleFeedback(anchor, sx, sy) : int16_t(0);
}
int16_t O_DesignFeature::RotateFeedback(Point anchor, int16_t degrees) {
    return editorState ? editorState->DrawRotateFeedback(anchor, degrees) : int16_t(0);
}
int16_t O_DesignFeature::VertexFeedback(Point pointer) {
    return editorState ? editorState->DrawVertexFeedback(pointer) : int16_t(0);
}

// ---------------------------------------------------------------- bounds and export

void O_DesignFeature::SurfaceBounds(Vec2* min, Vec2* max) const {
    *min = {BOX_START, BOX_START};
    *max = {-BOX_START, -BOX_START};
    // Measures in surface coordinates, so the placement is applied to each local point.
    for (int32_t i = 0; outline && i < outline->Count(); ++i) {
        Vec2 p = *outline->At<Vec2>(i);
        if (placement) p = placement->TransformPoint2D(p);
        min->x = std::min(min->x, p.x), min->y = std::min(min->y, p.y);
        max->x = std::max(max->x, p.x), max->y = std::max(max->y, p.y);
    }
}

void O_DesignFeature::EditorBounds(Vec2* min, Vec2* max) const {
    *min = {BOX_START, BOX_START};
    *max = {-BOX_START, -BOX_START};
    // These points were already placed and projected by ProjectToEditor, so no transform is
    // applied again.
    for (int32_t i = 0; editorPoints && i < editorPoints->Count(); ++i) {
        const Vec2& p = *editorPoints->At<Vec2>(i);
        min->x = std::min(min->x, p.x), min->y = std::min(min->y, p.y);
        max->x = std::max(max->x, p.x), max->y = std::max(max->y, p.y);
    }
}

void O_DesignFeature::Export(O_ExportWriter* writer, int16_t side, int16_t shared) {
    if (!writer) return;
    VisitorBeforeItem(writer, this);
    writer->Feature(worldVertices, colour, material, side, shared);
    writer->EndFeature();
}

// ---------------------------------------------------------------- selection and edits

int16_t O_DesignFeature::FilterAccepts(int16_t filter) const {
    // A feature both locked and hidden passes PICK_LOCKED and PICK_HIDDEN but fails PICK_PLAIN.
    switch (filter) {
    case PICK_LOCKED: return (editorFlags & FEATURE_LOCKED) ? 1 : 0;
    case PICK_HIDDEN: return (editorFlags & FEATURE_HIDDEN) ? 1 : 0;
    case PICK_PLAIN: return (editorFlags & (FEATURE_LOCKED | FEATURE_HIDDEN)) ? 0 : 1;
    default: return 1;  // 7 and the values no caller passes take every feature
    }
}

int16_t O_DesignFeature::ShapeInRect(const Rect& rect, int16_t filter) const {
    return (FilterAccepts(filter) && editorState && editorState->RectOverlaps(rect)) ? 1 : 0;
}

// On entry handle holds a surface position, which a hit may snap to the vertex or edge found. A
// result of 8 counts as a hit but leaves handle alone.
O_DesignFeature* O_DesignFeature::HitShape(Point* point, Vec2* handle, int16_t flags, int16_t handles,
                                           int16_t filter) {
    if (!FilterAccepts(filter) || !editorState) return nullptr;
    const int16_t k = editorState->HitTest(point, flags, handles);
    OrthoView* view = editorState->view;
    const int32_t n = editorPoints ? editorPoints->Count() : 0;
    auto mapped = [&](int32_t i) {
        // Wraps the index in both directions: with four points, 4 becomes 0 and -1 becomes 3.
        // Callers check n first, as zero would divide by zero.
        const Vec2& p = *editorPoints->At<Vec2>(((i % n) + n) % n);
        return view ? view->SurfacePoint(p.x, p.y) : p;
    };
    if (k == 1) {
        if (n > 0 && handle) *handle = mapped(editorState->CurrentVertex());
        return this;
    }
    if (k == 2) {
        if (n > 0 && handle) {
            // The edge runs from the current vertex to the next one, and the wrap in mapped joins
            // the last vertex to the first.
            Vec2 a = mapped(editorState->CurrentVertex()), b = mapped(editorState->CurrentVertex() + 1), d{};
            PerpendicularToLine(&d, handle->x, handle->y, a.x, a.y, b.x, b.y);
            handle->x = FixedAdd(handle->x, d.x);
            handle->y = FixedAdd(handle->y, d.y);
        }
        return this;
    }
    return k == 8 ? this : nullptr;
}

Vec2 O_DesignFeature::LocalOffset(Vec2 offset) const {
    if (!placement) return offset;
    // An offset must not pick up the placement's translation, so the image of the origin is
    // subtracted. With a placement that shifts by 100, an offset of 5 gives -95 - (-100) = 5.
    Vec2 a = placement->InverseTransformPoint2D(offset);
    Vec2 o = placement->InverseTransformPoint2D({0, 0});
    return {a.x - o.x, a.y - o.y};
}

// Edits the outline alone, so callers must run Rebuild afterwards. The returned index can differ
// from the one passed in, and the drag goes on with the returned one.
int16_t O_DesignFeature::EditPoint(Vec2 offset, int16_t index) {
    return EditOutlinePoint(outline, mode, false, offset, index);
}

int16_t O_DesignFeature::DragMove(Vec2 offset) {
    // Translate receives the offset unconverted, unlike the point and edge drags, which work on
    // the local outline.
    Translate(offset.x, offset.y);
    return 0;
}

int16_t O_DesignFeature::DragMovePoint(Vec2 offset, int16_t index) {
    Vec2 d = LocalOffset(offset);
    // Mode 1 moves the point by itself; modes 2 and 3 go through EditPoint, which works by mode
    // and may renumber the point. Other modes change nothing.
    if (mode == 1) {
        MovePoint(index, d.x, d.y);
    } else if (mode == 2 || mode == 3) {
        index = EditPoint(d, index);
        Rebuild();
    }
    return index;
}

int16_t O_DesignFeature::DragEdge(Vec2 offset, int16_t index) {
    Vec2 d = LocalOffset(offset);
    const int32_t n = PointCount();
    if (mode == 1) {
        MoveEdge(index, d.x, d.y);
        return index;
    }
    if (mode == 2) {
        // In mode 2 an edge moves along one local axis: edges 0 and 2 in x, the others in y.
        if (index != 0 && index != 2) d.x = 0; else d.y = 0;
        int16_t e = EditPoint(d, index);
        // If the point was renumbered, the edge index becomes the one before the new point,
        // wrapping at the start: with four points, 0 gives 3 and 3 gives 2.
        if (e != index) index = int16_t(e < 1 ? e + n - 1 : e - 1);
        Rebuild();
        return index;
    }
    if (mode == 3 && n > 0 && index >= 0 && index < n) {
        PushRegularEdge(outline, d, index);
        EditPoint({0, 0}, index);
        Rebuild();
        // The dragged edge is reported as 0 from here on, whatever index came in.
        return 0;
    }
    return index;
}

int16_t O_DesignFeature::DragAddPoint(Vec2 point, int16_t index) {
    // This is a position and not an offset, so the full inverse transform applies, translation
    // included.
    Vec2 p = placement ? placement->InverseTransformPoint2D(point) : point;
    // Mode 2 gives way to mode 1 before the insertion; mode 3 is kept and passes through EditPoint
    // instead.
    if (mode == 2) SetMode(1);
    if (mode == 1) {
        InsertPoint(index + 1, p);
    } else if (mode == 3) {
        InsertPoint(index + 1, p);
        index = EditPoint({0, 0}, index);
        Rebuild();
    }
    return index;
}

int16_t O_DesignFeature::DragDeletePoint(Vec2* point, int16_t index) {
    // Refuses below four points, so at least three remain after a deletion.
    if (PointCount() < 4) return -1;
    if (mode == 3) {
        DeletePoint(index);
        int16_t result = EditPoint({0, 0}, 0);
        Rebuild();
        return result;
    }
    if (mode == 2) SetMode(1);
    if (mode != 1) return index;
    // The position is read before the deletion and handed back in surface coordinates. Mode 3 has
    // returned by now and leaves point untouched.
    if (const Vec2* p = outline->At<Vec2>(index))
        if (point) *point = placement ? placement->TransformPoint2D(*p) : *p;
    DeletePoint(index);
    return index;
}
