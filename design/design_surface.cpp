/*
 * Keeps the editor shapes of a surface's features in step with its three feature lists, and
 * answers bounds, hit tests, selections and export from those lists. OpenEditor makes the outline
 * state and the point array, gives the features their shapes, and has ProjectToEditor fill the
 * points through ToEditor. CloseEditor releases the same things, and both Destroy and a repeated
 * OpenEditor go through it. While an editor is open, AddFeature gives a newcomer its shape as
 * well, so moving a feature between sides needs no extra step.
 */
#include "design/design_surface.h"

#include <initializer_list>

#include <algorithm>

#include "core/array.h"
#include "core/placement.h"
#include "design/feature_outline.h"
#include "design/ortho_view.h"
#include "design/design_feature.h"
#include "world/object3d.h"
#include "world/visit_order.h"

namespace {

// Start value for a bounding box search: the minimum starts here and the maximum at the negative,
// so the first real point replaces both.
constexpr Fixed BOX_START = 32767 * FIXED_ONE;

// Visits sides 0 to 2 in order and skips a side without a list. The cast is unchecked, so the
// lists must hold features of the kind NewFeature makes. The count is read again on each turn.
template <class F>
void EachFeature(const O_Surface* s, F f) {
    for (int16_t side = 0; side < 3; ++side) {
        O_Array* list = s->features[side];
        for (int32_t i = 0; list && i < list->Count(); ++i)
            f(static_cast<O_DesignFeature*>(*list->At<O_Feature*>(i)), side);
    }
}

}  // namespace

int16_t FindFeature(const O_Surface* surface, const O_Feature* feature) {
    if (!surface) return -1;
    for (int16_t side = 0; side < 3; ++side)
        if (surface->features[side] && surface->features[side]->Find(&feature) >= 0) return side;
    return -1;
}

void O_DesignSurface::AddFeature(O_Feature* feature, int16_t side) {
    O_Surface::AddFeature(feature, side);
    // The base call comes first and may leave the feature out of the lists, so its presence is
    // checked before a shape is made for it.
    if (editorState && feature && FindFeature(this, feature) >= 0) {
        O_DesignFeature* f = static_cast<O_DesignFeature*>(feature);
        f->MakeShape(editorState->view);
        f->SetShapeSide(side);
    }
}

O_Feature* O_DesignSurface::NewFeature() { return new O_DesignFeature; }

void O_DesignSurface::Destroy() {
    CloseEditor();
    O_Surface::Destroy();
}

Vec2 O_DesignSurface::ToEditor(Vec2 q) const {
    O_Placement s, w;
    s.Init();
    w.Init();
    if (texturePlacement) s.CopyFrom(*texturePlacement);
    // Without this the plane's position would be scaled by W and not cancelled by the inverse,
    // which would shift the result. With it, the plane's origin maps to (0, 0).
    s.SetPosition({0, 0, 0});
    if (owner && owner->worldPlacement) {
        w.StoreScale(owner->worldPlacement->GetScale());
        w.StoreShear(owner->worldPlacement->GetShear());
    }
    Vec3 p = s.InverseTransformPoint(w.TransformPoint(s.TransformPoint({q.x, q.y, 0})));
    return {p.x, p.y};
}

void O_DesignSurface::OpenEditor(OrthoView* view) {
    // Opening again first releases the earlier state, points and shapes, whose pointers would
    // otherwise be overwritten.
    if (editorState) CloseEditor();
    editorState = FeatureOutline::New();
    if (!editorState) return;
    editorState->BindSurface(this);
    editorState->SetView(view);
    editorPoints = new O_Array;
    // The editor stays open when the point array can't be made; ProjectToEditor then skips the
    // surface outline and still refreshes the features.
    if (editorPoints && editorPoints->Init(0, sizeof(Vec2), 4) != 0) {
        editorPoints->Destroy();
        editorPoints = nullptr;
    }
    // The shapes must exist before ProjectToEditor, which asks the features to refresh their
    // outlines.
    EachFeature(this, [&](O_DesignFeature* f, int16_t) { f->MakeShape(view); });
    ProjectToEditor(1);
}

// Can be called with no editor open. The pointers are cleared so that a second call, such as the
// one from Destroy, doesn't release them twice.
void O_DesignSurface::CloseEditor() {
    if (editorState) editorState->Free();
    if (editorPoints) editorPoints->Destroy();
    editorState = nullptr;
    editorPoints = nullptr;
    EachFeature(this, [](O_DesignFeature* f, int16_t) { f->FreeShape(); });
}

void O_DesignSurface::ProjectToEditor(int16_t mode) {
    if (editorState && editorPoints) {
        const int32_t n = outline ? outline->Count() : 0;
        // The array is sized once and then filled by index. If it can't be resized no point is
        // written, yet the state is still marked dirty.
        if (editorPoints->SetCount(n) == 0)
            for (int32_t i = 0; i < n; ++i) {
                Vec2 p = ToEditor(*outline->At<Vec2>(i));
                editorPoints->Set(i, &p);
            }
        editorState->SetDirty(mode);
    }
    EachFeature(this, [&](O_DesignFeature* f, int16_t) { f->RefreshOutlines(mode); });
}

void O_DesignSurface::DrawInEditor() {
    if (editorState) editorState->Draw(0);
    EachFeature(this, [](O_DesignFeature* f, int16_t) { f->DrawShape(); });
}

void O_DesignSurface::DrawEditorHandles() {
    if (editorState) editorState->DrawHandles();
}

// A nonzero mode resets the tag and ignores bits. Mode 0 clears just the given bits: flags 0x0B
// with bits 0x02 become 0x09.
void O_DesignSurface::ClearFeatureFlags(uint8_t bits, int16_t mode) {
    EachFeature(this, [&](O_DesignFeature* f, int16_t) {
        if (mode)
            f->SetTag(0);
        else
            f->SetEditorFlags(uint8_t(f->GetEditorFlags() & ~bits));
    });
}

void O_DesignSurface::MoveFeatureToSide(O_Feature* feature, int16_t side) {
    const int16_t from = FindFeature(this, feature);
    // A feature in no list is only added.
    if (from >= 0) RemoveFeature(feature, from);
    // Goes through the override above, so with an open editor the shape is made again and told its
    // new side.
    AddFeature(feature, side);
}

void O_DesignSurface::InsertFeatureAt(O_Feature* feature, int16_t offset) {
    const int16_t side = FindFeature(this, feature);
    if (side < 0) return;
    InsertFeature(feature, offset, side);
}

// The index counts within the feature's own side, not across the three lists.
int32_t O_DesignSurface::FeatureIndex(O_Feature* feature) const {
    const int16_t side = FindFeature(this, feature);
    return side < 0 ? ARRAY_NOT_FOUND : features[side]->Find(&feature);
}

// Applies the owner's 2D scale and shear directly, without the plane placement that ToEditor uses.
// An empty outline leaves the box inverted, with min above max.
void O_DesignSurface::OutlineBounds(Vec2* min, Vec2* max) const {
    *min = {BOX_START, BOX_START};
    *max = {-BOX_START, -BOX_START};
    O_Placement p;
    p.Init();
    if (owner && owner->worldPlacement) {
        Vec2 scale = owner->worldPlacement->GetScale2D();
        p.SetScale2D(scale.x, scale.y);
        p.SetShear2D(owner->worldPlacement->GetShear2D());
    }
    for (int32_t i = 0; outline && i < outline->Count(); ++i) {
        Vec2 q = p.TransformPoint2D(*outline->At<Vec2>(i));
        min->x = std::min(min->x, q.x), min->y = std::min(min->y, q.y);
        max->x = std::max(max->x, q.x), max->y = std::max(max->y, q.y);
    }
}

void O_DesignSurface::EditorBounds(Rect* out) const {
    Vec2 lo, hi;
    OutlineBounds(&lo, &hi);
    // The box grows from the outline's to take in the features; an inverted start box is replaced
    // by the first feature's.
    EachFeature(this, [&](O_DesignFeature* f, int16_t) {
        Vec2 a, b;
        f->EditorBounds(&a, &b);
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y)};
    });
    *out = {int16_t(lo.x >> 16), int16_t(hi.y >> 16), int16_t(hi.x >> 16), int16_t(lo.y >> 16)};
}

void O_DesignSurface::ExportFeatures(O_ExportWriter* writer) {
    for (int16_t side = 0; side < 3; ++side) {
        O_Array* list = features[side];
        if (!list) continue;
        // The visit order is a temporary list; without one the features go out in stored order.
        O_VisitOrderList* ordered = MakeVisitOrder(writer, VISIT_ITEMS, list);
        const O_Array* walk = ordered ? ordered : list;
        for (int32_t i = 0; i < walk->Count(); ++i)
            static_cast<O_DesignFeature*>(*walk->At<O_Feature*>(i))->Export(writer, side, 0);
        if (ordered) ordered->Destroy();
    }
    for (int k = 0; k < 2; ++k) {
        O_Array* list = shared[k];
        for (int32_t i = 0; list && i < list->Count(); ++i) {
            const SurfaceLink* link = list->At<SurfaceLink>(i);
            O_Surface* other = link ? link->surface : nullptr;
            // This surface's own features went out above with a last argument of 0, so a link back
            // to it is skipped. Features of linked surfaces get 1.
            if (!other || other == this) continue;
            EachFeature(other, [&](O_DesignFeature* f, int16_t side) { f->Export(writer, side, 1); });
        }
    }
}

int16_t O_DesignSurface::ViewedSide() const {
    return (editorState && editorState->view) ? editorState->view->SideIndex(2) : int16_t(2);
}

O_DesignSurface* O_DesignSurface::HitOutline(Point* point, int16_t flags, int16_t handles) {
    return (editorState && editorState->HitTest(point, flags, handles) != 0) ? this : nullptr;
}

O_DesignFeature* O_DesignSurface::HitFeatures(Point* point, Vec2* handle, int16_t flags, int16_t handles,
                                              int16_t filter) {
    // The viewed side is tried before side 1, and each list from its end, the reverse of the
    // drawing order in DrawInEditor, so the feature drawn last in a list wins.
    for (int16_t side : {ViewedSide(), int16_t(1)}) {
        O_Array* list = features[side];
        for (int32_t i = list ? list->Count() - 1 : -1; i >= 0; --i) {
            O_DesignFeature* f = static_cast<O_DesignFeature*>(*list->At<O_Feature*>(i));
            // Each try works on a copy, so a miss can't alter the point that the next feature
            // tests.
            Point p = *point;
            if (O_DesignFeature* hit = f->HitShape(&p, handle, flags, handles, filter)) {
                *point = p;
                return hit;
            }
        }
    }
    return nullptr;
}

void O_DesignSurface::SelectAllFeatures(O_Array* result) {
    for (int16_t side : {int16_t(1), ViewedSide()}) {
        O_Array* list = features[side];
        for (int32_t i = 0; list && i < list->Count(); ++i) {
            O_DesignFeature* f = static_cast<O_DesignFeature*>(*list->At<O_Feature*>(i));
            // Features with any editor flag set are left out. The result is added to, not emptied
            // first.
            if (f->GetEditorFlags() != 0) continue;
            f->SetHitState(8);
            result->Append(&f);
        }
    }
}

int16_t O_DesignSurface::SelectFeaturesInRect(O_Array* result, const Rect& rect, int16_t filter) {
    // The return value tells only about the surface outline, and is 0 without an editor; the
    // features found go into result.
    const int16_t own = editorState ? editorState->RectOverlaps(rect) : int16_t(0);
    for (int16_t side : {int16_t(1), ViewedSide()}) {
        O_Array* list = features[side];
        for (int32_t i = 0; list && i < list->Count(); ++i) {
            O_DesignFeature* f = static_cast<O_DesignFeature*>(*list->At<O_Feature*>(i));
            if (!f->ShapeInRect(rect, filter)) continue;
            f->SetHitState(8);
            result->Append(&f);
        }
    }
    return own;
}
