// Shape edits of design objects: the finished drags of the design tools, as
// their undo records apply them, expressed in the object's own outline plane;
// the point-edit rule that keeps rectangles rectangular and regular polygons
// regular; face geometry for committing drags; the flip test; and the export
// walk.
#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "core/placement.h"
#include "core/planes.h"
#include "core/predicates.h"
#include "raster/offscreen.h"
#include "world/face.h"
#include "world/render_node.h"
#include "design/design_feature.h"
#include "design/design_object.h"
#include "design/design_surface.h"
#include "design/layer.h"
#include "world/outline_edit.h"
#include "world/surface.h"
#include "world/visit_order.h"

namespace {

// Answers null without an outline, so callers either test the result or loop up to OutlineCount.
Vec2* OutlinePointAt(O_Array* outline, int32_t i) { return outline ? outline->At<Vec2>(i) : nullptr; }

}  // namespace

// Turns a world direction into the object's frame. The origin is transformed as well and
// subtracted, which cancels the placement's translation: for a pure shift of 100, a direction of 5
// gives -95 minus -100, which is 5 again.
Vec3 O_DesignObject::LocalDirection(const Vec3& v) const {
    if (!worldPlacement) return v;
    Vec3 a = worldPlacement->InverseTransformPoint(v);
    Vec3 o = worldPlacement->InverseTransformPoint({0, 0, 0});
    return {a.x - o.x, a.y - o.y, a.z - o.z};
}

// For positions, so unlike LocalDirection it keeps the translation. Without a placement, world and
// object coordinates count as the same.
Vec3 O_DesignObject::LocalPoint(const Vec3& p) const {
    return worldPlacement ? worldPlacement->InverseTransformPoint(p) : p;
}

Vec2* O_DesignObject::PointInPlane(Vec2* out, Fixed x, Fixed y, Fixed z, Fixed* depth) const {
    *out = AxisToView({x, y, z});
    // The component along the extrusion axis is the depth; callers that need just the outline
    // position pass null.
    if (depth) *depth = axis == 1 ? x : axis == 2 ? y : z;
    return out;
}

int16_t O_DesignObject::DragTranslate(const Vec3& vector) {
    Vec3 v = vector;
    // The world vector is expressed in the parent's frame, again by difference so that the
    // parent's position drops out. With no placed parent it is used as given.
    if (parent && parent->worldPlacement) {
        Vec3 a = parent->worldPlacement->InverseTransformPoint(vector);
        Vec3 o = parent->worldPlacement->InverseTransformPoint({0, 0, 0});
        v = {a.x - o.x, a.y - o.y, a.z - o.z};
    }
    Translate(v);
    return 0;
}

// The first vector moves one end of the extrusion and the second the other. The part of each
// within the outline plane shifts that end's apex, and the part along the axis shifts its depth.
int16_t O_DesignObject::DragRangeAndApex(const Vec3& a, const Vec3& b) {
    Vec3 la = LocalDirection(a), lb = LocalDirection(b);
    Vec2 pa, pb;
    Fixed da = 0, db = 0;
    PointInPlane(&pa, la.x, la.y, la.z, &da);
    PointInPlane(&pb, lb.x, lb.y, lb.z, &db);
    MoveApexes(pa.x, pa.y, pb.x, pb.y);
    MoveRange(da, db);
    return 0;
}

int16_t O_DesignObject::DragRangeEnd(Vec3* a, Vec3* b) {
    // The arguments work both ways: they bring the wanted world points of the two ends and, when
    // there is a placement, take back the points the ends had. The wanted values are therefore
    // copied first.
    const Vec3 keptA = *a, keptB = *b;
    // Must run before MoveRange, while z0 and z1 still hold the old depths.
    if (worldPlacement) {
        *a = worldPlacement->TransformPoint(AxisToWorld(dx0, dy0, z0));
        *b = worldPlacement->TransformPoint(AxisToWorld(dx1, dy1, z1));
    }
    Vec3 la = LocalPoint(keptA), lb = LocalPoint(keptB);
    Vec2 p;
    Fixed da = 0, db = 0;
    PointInPlane(&p, la.x, la.y, la.z, &da);
    PointInPlane(&p, lb.x, lb.y, lb.z, &db);
    // MoveRange takes distances, not depths: an end at 10 that should lie at 15 is moved by 5.
    MoveRange(da - z0, db - z1);
    return 0;
}

// Moves the origin under the shape. The outline points and both ends of the range take the
// opposite shift in the object's own frame, and Rebuild follows because they are changed directly.
int16_t O_DesignObject::DragMoveOrigin(const Vec3& vector) {
    Translate(vector);
    Vec3 l = LocalDirection(vector);
    Vec2 d;
    Fixed depth = 0;
    PointInPlane(&d, l.x, l.y, l.z, &depth);
    for (int32_t i = 0; i < OutlineCount(); ++i) {
        Vec2* p = OutlinePointAt(outline, i);
        p->x -= d.x;
        p->y -= d.y;
    }
    z0 -= depth;
    z1 -= depth;
    Rebuild();
    return 0;
}

// Applies the rule of the current outline mode to one point and answers the index to go on with.
// The axis 2 flag is passed because outline x and y are swapped there in relation to the other
// axes.
int16_t O_DesignObject::EditPoint(Vec2 offset, int16_t index) {
    return EditOutlinePoint(outline, outlineMode, axis == 2, offset, index);
}

int16_t O_DesignObject::DragMovePoint(const Vec3& vector, int16_t index) {
    Vec3 l = LocalDirection(vector);
    Vec2 d;
    Fixed depth = 0;
    PointInPlane(&d, l.x, l.y, l.z, &depth);
    if (depth != 0) MoveRange(-depth, -depth);
    if (outlineMode == OUTLINE_FREE) {
        MoveOutlinePoint(index, d.x, d.y);
    } else if (outlineMode == OUTLINE_RECTANGLE || outlineMode == OUTLINE_REGULAR) {
        // The edit may renumber the points, so the index it answers replaces the one passed in and
        // goes back to the caller.
        index = EditPoint(d, index);
        Rebuild();
    }
    return index;
}

int16_t O_DesignObject::DragEdge(const Vec3& vector, int16_t index) {
    Vec3 l = LocalDirection(vector);
    Vec2 d;
    PointInPlane(&d, l.x, l.y, l.z, nullptr);
    const int32_t n = OutlineCount();
    if (outlineMode == OUTLINE_FREE) {
        MoveOutlineEdge(index, d.x, d.y);
        return index;
    }
    if (outlineMode == OUTLINE_RECTANGLE) {
        // Edge i runs from point i to the next one, so edges 0 and 2 face each other and move
        // along the same coordinate.
        const bool endEdge = index == 0 || index == 2;
        // Only the component across the edge moves it.
        if (axis == 2) {
            // On axis 2 the two outline coordinates change places, so edges 0 and 2 keep y here
            // and x in the other branch.
            if (endEdge) d.x = 0; else d.y = 0;
        } else {
            if (endEdge) d.y = 0; else d.x = 0;
        }
        int16_t e = EditPoint(d, index);
        // When the corners come back renumbered, the dragged edge is the one that ends at the
        // answered corner, with wrapping: of 4 corners, 2 gives edge 1 and 0 gives edge 3.
        if (e != index) index = int16_t(e < 1 ? e + n - 1 : e - 1);
        Rebuild();
        return index;
    }
    // PushRegularEdge is reached just for an index that names an existing edge.
    if (outlineMode == OUTLINE_REGULAR && n > 0 && index >= 0 && index < n) {
        PushRegularEdge(outline, d, index);
        // A zero offset drags nothing; the call is made for the rule that makes the polygon
        // regular again after the push.
        EditPoint({0, 0}, index);
        Rebuild();
        return 0;
    }
    return index;
}

// The index names an edge, and the new point goes in right after that edge's first point, between
// its two ends. The point is a world position, so it goes through LocalPoint.
int16_t O_DesignObject::DragAddPoint(const Vec3& point, int16_t index) {
    Vec3 l = LocalPoint(point);
    Vec2 p;
    PointInPlane(&p, l.x, l.y, l.z, nullptr);
    switch (outlineMode) {
    case OUTLINE_RECTANGLE:
        // Five points cannot form a rectangle, so the mode is freed before the shared insertion.
        SetOutlineMode(OUTLINE_FREE);
        [[fallthrough]];
    case OUTLINE_FREE: InsertOutlinePoint(index + 1, p); break;
    case OUTLINE_REGULAR:
        InsertOutlinePoint(index + 1, p);
        // The inserted position is just a start: the rule then spreads all the points evenly, and
        // the index may change with it.
        index = EditPoint({0, 0}, index);
        Rebuild();
        break;
    default: break;
    }
    return index;
}

int16_t O_DesignObject::DragDeletePoint(Vec3* point, int16_t index) {
    // A triangle is the smallest outline, so with three points or fewer nothing is deleted and -1
    // reports it.
    if (OutlineCount() < 4) return -1;
    if (outlineMode == OUTLINE_REGULAR) {
        DeleteOutlinePoint(index);
        // The deleted index may no longer exist, so the polygon is evened out from point 0. The
        // world position is not reported in this branch.
        int16_t result = EditPoint({0, 0}, 0);
        Rebuild();
        return result;
    }
    if (outlineMode == OUTLINE_RECTANGLE) SetOutlineMode(OUTLINE_FREE);
    if (outlineMode != OUTLINE_FREE) return index;
    // The position must be read before the deletion, which takes the point away. It goes back to
    // the caller in world coordinates, the form DragAddPoint expects.
    if (const Vec2* p = OutlinePointAt(outline, index)) {
        // The reverse of PointInPlane at depth 0: on axis 2 outline x is the object's z and
        // outline y its x.
        Vec3 local = axis == 1 ? Vec3{0, p->x, p->y} : axis == 2 ? Vec3{p->y, 0, p->x} : Vec3{p->x, p->y, 0};
        if (point) *point = worldPlacement ? worldPlacement->TransformPoint(local) : local;
    }
    DeleteOutlinePoint(index);
    return index;
}

// ---------------------------------------------------------------- face geometry

Vec3* O_DesignObject::FaceNormal(Vec3* out, int32_t surface) const {
    // A surface without a face answers the zero vector. Otherwise the whole-number world normal is
    // scaled to 16.16.
    const O_Face* face = FindFaceRecord(surface);
    if (!face) {
        *out = {0, 0, 0};
        return out;
    }
    *out = {Fixed(face->worldNormal[0]) * FIXED_ONE, Fixed(face->worldNormal[1]) * FIXED_ONE,
            Fixed(face->worldNormal[2]) * FIXED_ONE};
    return out;
}

Vec3* O_DesignObject::PerpendicularOffset(Vec3* out, const Vec3& p, Fixed a, Fixed b, Fixed c, Fixed d) {
    // Worked in doubles, since products of coordinates soon leave the range of 16.16: 200 times
    // 200 is already too large.
    const double da = FixedToDouble(a), db = FixedToDouble(b), dc = FixedToDouble(c), dd = FixedToDouble(d);
    const double norm = da * da + db * db + dc * dc;
    // Collinear or coincident vertices give no plane to move onto.
    if (norm == 0) {
        *out = {0, 0, 0};
        return out;
    }
    // Dividing by the squared length means the normal need not have length 1. For the plane 2z - 4
    // = 0 and a point at z = 5, t is -6 / 4 = -1.5, and the offset 2 * -1.5 = -3 leads to z = 2.
    const double t = -(da * FixedToDouble(p.x) + db * FixedToDouble(p.y) + dc * FixedToDouble(p.z) + dd) / norm;
    *out = {ClampedFixed(da * t), ClampedFixed(db * t), ClampedFixed(dc * t)};
    return out;
}

Vec3* O_DesignObject::ProjectOntoFace(Vec3* out, const Vec3& point, int32_t surface) const {
    *out = point;
    const O_Face* face = FindFaceRecord(surface);
    // The result already holds the point, so a surface without a usable face leaves it where it
    // was.
    if (!face || !worldVertices) return out;
    const int32_t m = face->VertexCount();
    if (m < 3) return out;
    // Spreads the three vertices over the first half of the face, as close neighbours would give a
    // poor plane: 8 vertices give 0, 2 and 4, and a triangle gives 0, 1 and 2.
    int32_t at[3] = {0, (m + 2) / 4, (m + 1) / 2};
    auto vertex = [&](int32_t i) { return *worldVertices->At<Vec3>(face->VertexIndex(i)); };
    // A choice that coincides with an earlier one takes the next vertex that does not.
    for (int k = 1; k < 3; ++k) {
        // At most one round of the face, so the search ends even if all vertices coincide. If
        // vertices 0 and 1 of a quad are equal, the choice 0, 1, 2 becomes 0, 2, 3.
        for (int32_t tries = 0; tries < m; ++tries) {
            bool same = false;
            for (int j = 0; j < k; ++j) same = same || vertex(at[k]) == vertex(at[j]);
            if (!same) break;
            at[k] = (at[k] + 1) % m;
        }
    }
    Fixed a, b, c, d;
    PlaneFromPoints(vertex(at[0]), vertex(at[1]), vertex(at[2]), &a, &b, &c, &d);
    Vec3 offset;
    PerpendicularOffset(&offset, point, a, b, c, d);
    *out = {point.x + offset.x, point.y + offset.y, point.z + offset.z};
    return out;
}

int16_t O_DesignObject::TestOrientation(int16_t which) const {
    // Answers 0 when z0 lies above z1, else 1; the second test swaps the two. Ends at equal depth
    // answer 1 in both.
    if (which == 1) return FixedCompare(z0, z1) == 1 ? 0 : 1;
    if (which == 2) return FixedCompare(z1, z0) == 1 ? 0 : 1;
    return 1;
}

// ---------------------------------------------------------------- trace-layer builders

int16_t O_DesignObject::FitOutlineToFeatures() {
    // A group has no outline of its own, so its children are fitted first and it is rebuilt from
    // the result.
    if (kind == KIND_GROUP) {
        for (int32_t i = 0; i < ChildCount(); ++i) ChildAt(i)->FitOutlineToFeatures();
        Rebuild();
        return 0;
    }
    // Only prisms have an outline to fit; meshes keep their vertices.
    if (kind != KIND_PRISM || !surfaces) {
        Rebuild();
        return 0;
    }
    // The box starts inside out, with its low corner above its high one, so the first feature's
    // bounds replace both.
    const Fixed start = 32767 * FIXED_ONE;
    Vec2 lo{start, start}, hi{-start, -start};
    Vec3 cornerLo{}, cornerHi{};
    bool any = false;
    for (int32_t s = 0; s < surfaces->Count(); ++s) {
        O_Surface* surface = *surfaces->At<O_Surface*>(s);
        if (!surface || !(surface->flags & 0x38)) continue;
        for (int side = 0; side < 3; ++side) {
            O_Array* list = surface->features[side];
            for (int32_t i = 0; list && i < list->Count(); ++i) {
                Vec2 a{start, start}, b{-start, -start};
                DesignFeatures.surfaceBounds(*list->At<O_Feature*>(i), &a, &b);
                // Bounds that are still inside out mean that the feature covers no area, and it is
                // left out of the box.
                if (a.x > b.x || a.y > b.y) continue;
                lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
                hi = {std::max(hi.x, b.x), std::max(hi.y, b.y)};
                any = true;
            }
        }
        if (!any) continue;
        for (int side = 0; side < 3; ++side) {
            O_Array* list = surface->features[side];
            for (int32_t i = 0; list && i < list->Count(); ++i)
                DesignFeatures.translate(*list->At<O_Feature*>(i), -lo.x, -lo.y);
        }
        // Takes the box corners from the surface's plane to the object's axes. Without a placement
        // they are used as they are, at z = 0.
        if (surface->texturePlacement) {
            cornerLo = surface->texturePlacement->TransformPoint({lo.x, lo.y, 0});
            cornerHi = surface->texturePlacement->TransformPoint({hi.x, hi.y, 0});
        } else {
            cornerLo = {lo.x, lo.y, 0};
            cornerHi = {hi.x, hi.y, 0};
        }
    }
    // Without features the box is still empty: the solid keeps its outline.
    if (any) {
        // The outline is drawn from (0, 0) and the object is moved to the low corner instead.
        // Corners at (10, 20) and (40, 60) give a 30 by 40 outline.
        Vec2 a = AxisToView(cornerLo), b = AxisToView(cornerHi);
        const Fixed w = b.x - a.x, h = b.y - a.y;
        const Vec2 points[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
        if (outline && outline->SetCount(4) == 0)
            for (int32_t i = 0; i < 4; ++i) outline->Set(i, &points[i]);
        Translate(cornerLo);
    }
    Rebuild();
    return 0;
}

namespace {

// The cap a trace picks: the top cap above depth 0, else the bottom one.
O_Surface* TraceCap(O_DesignObject* object, const Vec3& point, int32_t* index) {
    Vec3 local = object->LocalPoint(point);
    Vec2 p;
    Fixed depth = 0;
    object->PointInPlane(&p, local.x, local.y, local.z, &depth);
    *index = depth > 0 ? 0 : 5;
    O_Surface* cap = object->GetSurface(*index);
    // The picked cap is made white on both sides before the trace is laid on it.
    if (cap) cap->SetColor({0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF, SIDE_BOTH);
    return cap;
}

}  // namespace

O_Feature* O_DesignObject::AddPolygonFeature(const O_Array* points, const Vec3& point, Colour c, uint16_t mode) {
    int32_t index = 0;
    O_Surface* cap = TraceCap(this, point, &index);
    if (!cap || !points) return nullptr;
    O_DesignFeature* f = static_cast<O_DesignFeature*>(cap->NewFeature());
    if (!f) return nullptr;
    f->Init();
    f->MakePolygon(points, 0, 0);
    f->SetColor(c, 0xFFFF);
    f->SetMode(mode);
    // Added once its shape, colour and mode are set, so the cap receives a finished feature.
    cap->AddFeature(f, 1);
    return f;
}

O_Feature* O_DesignObject::AddPictureFeature(O_Offscreen* picture, const Vec3& point, uint16_t mode) {
    int32_t index = 0;
    O_Surface* cap = TraceCap(this, point, &index);
    // On this and the next null return the picture has not been handed over and still belongs to
    // the caller.
    if (!cap || !picture) return nullptr;
    Rect r{};
    picture->GetBounds(&r);
    const Fixed left = r.left * FIXED_ONE, top = r.top * FIXED_ONE, right = r.right * FIXED_ONE,
                bottom = r.bottom * FIXED_ONE;
    const Vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    O_DesignFeature* f = static_cast<O_DesignFeature*>(cap->NewFeature());
    if (!f) return nullptr;
    f->Init();
    O_Array* list = new O_Array;
    if (list && list->Init(0, sizeof(Vec2), 4) == 0)
        for (const Vec2& corner : corners) list->Append(&corner);
    f->MakePolygon(list, 0, 0);
    if (list) list->Destroy();
    f->SetMode(FEATURE_PICTURE);
    f->SetBitmap(picture);  // the feature owns the picture from now on
    cap->AddFeature(f, 1);
    // The object's outline becomes the picture's rectangle, seen from the cap.
    Fixed l = left, rr = right;
    // The bottom cap is seen from the other side, so left and right are mirrored: 0 to 100 becomes
    // -100 to 0.
    if (index == 5) l = -right, rr = -left;
    Vec2 a{l, top}, b{rr, bottom};
    // On axis 2 the picture's vertical runs along outline x and its horizontal, negated, along
    // outline y.
    if (axis == 2) a = {top, -l}, b = {bottom, -rr};
    const Vec2 outlinePoints[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    if (outline && outline->SetCount(4) == 0) {
        for (int32_t i = 0; i < 4; ++i) outline->Set(i, &outlinePoints[i]);
        // Mirroring and swapping can turn the winding round, so the points are reversed where
        // needed to keep one orientation.
        if (PolygonOrientation(outline) == 0) outline->Reverse();
        Rebuild();
    }
    return f;
}

// ---------------------------------------------------------------- export walk

void O_DesignObject::ExportFace(O_ExportWriter* writer, O_Face* face) {
    writer->BeginFace(face);
    const O_Surface* s = face->surface;
    // A face without a surface is written with the object's own colour and material.
    const Colour c = s ? s->GetColor(2) : colour2;
    const uint16_t m = s ? s->GetMaterial() : material;
    writer->FaceData(face->vertexIndices, c, m, face->worldNormal);
    // A design object's surfaces are design surfaces (NewSurface makes them).
    if (face->surface) static_cast<O_DesignSurface*>(face->surface)->ExportFeatures(writer);
    writer->EndFace(face);
}

void O_DesignObject::ExportTo(O_ExportWriter* writer) {
    if (!writer) return;
    // Placeholders and groups write nothing themselves, but their children are still walked.
    if (kind != KIND_PLACEHOLDER && kind != KIND_GROUP) {
        writer->BeginObject(this);
        // An object without a layer is written with layer index -1.
        writer->ObjectData(worldVertices, colour2, material, layer ? layer->GetIndex() : int16_t(-1));
        O_Array* faces = renderNode ? renderNode->faceList : nullptr;
        if (faces) {
            O_VisitOrderList* ordered = MakeVisitOrder(writer, VISIT_PARTS, faces);
            // Without a special visiting order the stored list is walked as it is. An order list
            // is made for this walk alone and destroyed after it; the stored list is left alone.
            const O_Array* walk = ordered ? ordered : faces;
            for (int32_t i = 0; i < walk->Count(); ++i)
                if (O_Face* f = *walk->At<O_Face*>(i)) ExportFace(writer, f);
            if (ordered) ordered->Destroy();
        }
        writer->EndObject(this);
    }
    if (!children) return;
    // Children come after their parent's EndObject, so objects are written one after another and
    // not nested.
    O_VisitOrderList* ordered = MakeVisitOrder(writer, VISIT_CHILDREN, children);
    const O_Array* walk = ordered ? ordered : children;
    for (int32_t i = 0; i < walk->Count(); ++i)
        static_cast<O_DesignObject*>(*walk->At<O_Object3D*>(i))->ExportTo(writer);
    if (ordered) ordered->Destroy();
}
