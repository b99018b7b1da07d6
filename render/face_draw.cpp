#include "render/face_draw.h"

#include <algorithm>

#include "core/array.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "raster/shade_tables.h"
#include "render/face_prepare.h"
#include "render/face_shade.h"
#include "render/gdi_backend.h"
#include "render/face_texture.h"
#include "render/pick.h"
#include "render/point_conversions.h"
#include "render/render_context.h"
#include "render/render_node_draw.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/surface.h"
#include "world/texture.h"
#include "world/world.h"

namespace {

// What a face draws behind itself: the node behind (drawn while its switch
// is set), the connection pieces with how many of them lead through, and
// the node at which drawing behind stops.
struct Behind {
    RenderNode* node = nullptr;
    RenderNode* stop = nullptr;
    O_Array* pieces = nullptr;
    int32_t count = 0;
};

RenderNode* NodeOf(const O_Object3D* object) {
    return object && object->RenderNodeCount() > 0 ? object->RenderNodeAt(0) : nullptr;
}

int32_t CountOf(const O_Array* list) { return list ? list->Count() : 0; }

bool HasFeatures(const O_Surface* s, int16_t side) { return s && CountOf(s->features[side]) > 0; }

uint16_t WorldStamp(const O_RenderContext* context) { return context->world ? context->world->stamp : 0; }

bool RasterWindow(const O_PolySet* window) { return window && window->rasterFormat != 0; }

// The camera array holds the packed screen points once projected.
O_Array* PackedPointsOf(const O_Face* face) {
    return face->node && face->node->object ? face->node->object->projectedPoints : nullptr;
}

// The window narrowed to the face's clipped polygon, or null when nothing
// of it is left.
O_PolySet* NarrowTo(O_PolySet* window, const O_Face* face, int16_t forward) {
    const O_Array* points = IndexedPointsToScreen(PackedPointsOf(face), face->clippedList, forward);
    return points ? O_PolySet::IntersectPolygon(window, points) : nullptr;
}

PickRecord PickFor(const O_Face* face, int16_t side) {
    return PickRecord{face->node ? face->node->object : nullptr, face->node, nullptr, face->surfaceIndex, side};
}

int16_t Fill(O_PolySet* window, const O_Face* face, uint16_t flags, int16_t pattern, const FaceColours& colours,
             int16_t inner, int16_t side) {
    const PickRecord pick = PickFor(face, side);
    return FillFace(window, PackedPointsOf(face), face->clippedList, flags, pattern, FACE_FRAME_PATTERN, &colours.fill,
                    &colours.outline, int16_t(!inner), PickMode ? &pick : nullptr);
}

// Looking through a face from inside: the surface's own connections when
// it has them, else the container the object stands in, stopping at the
// object itself; then as the options allow.
Behind BehindFromInside(const O_RenderContext* context, const O_Surface* s, O_Face* face) {
    Behind b;
    if (s && CountOf(s->shared[0]) > 0) {
        b.pieces = s->shared[0];
        b.count = s->sharedSplit;
        b.node = NodeOf(s->nextSpace);
        b.stop = NodeOf(s->nextObject);
    } else {
        const O_Object3D* object = face && face->node ? face->node->object : nullptr;
        b.node = NodeOf(object ? object->FirstSolidAncestor() : nullptr);
        b.stop = face ? face->node : nullptr;
    }
    if (!context->Option(RO_CONNECTIONS)) {
        b.pieces = nullptr;
        b.count = 0;
    }
    // In outline drawing an object already seen through another opening in
    // this frame is not drawn again.
    if (!context->Option(RO_SEE_OUT) ||
        (!context->Option(RO_FILL) && b.stop && b.stop->openingStamp == WorldStamp(context))) {
        b.node = nullptr;
        b.stop = nullptr;
    }
    return b;
}

// The features of one list of a surface: in reverse order for the far
// side, which is painted over what was drawn behind.
template <class DrawOne>
void EachFeature(const O_Surface* s, int16_t list, bool reverse, DrawOne draw) {
    const O_Array* features = s ? s->features[list] : nullptr;
    const int32_t n = CountOf(features);
    for (int32_t j = 0; j < n; ++j) {
        O_Feature* f = *features->At<O_Feature*>(reverse ? n - 1 - j : j);
        if (f) draw(f);
    }
}

// Draws the pieces connected to the face's surface on the side seen, and
// their features, through the face.
void DrawConnectedPieces(O_Face* face, O_RenderContext* context, O_PolySet* window, int16_t inner, int16_t type,
                         const Tint& tint) {
    const O_Surface* s = face->surface;
    const int16_t g = inner ? type : int16_t(2 - type);
    const O_Array* pieces = s->shared[inner ? 0 : 1];
    if (CountOf(pieces) == 0 || s->sideUse[g][inner ? 0 : 1] == 0) return;
    O_PolySet* through = window;
    if (inner) {
        through = NarrowTo(window, face, 0);
        if (!through) return;
    }
    for (int32_t i = 0; i < CountOf(pieces); ++i) {
        const SurfaceLink link = *pieces->At<SurfaceLink>(i);
        const int16_t beyond = inner && i >= s->sharedSplit ? 1 : 0;
        const int16_t G = beyond ? type : int16_t(2 - type);
        RenderNode* node = NodeOf(link.object);
        if (!node || !link.surface || !VisitRenderNode(node, context)) continue;
        int16_t index = beyond ? 0 : 1;
        Behind b;
        if (type == FACE_DRAW_FACE) {
            O_Face* J = SurfaceFaceRecord(link.surface);
            // A piece whose surface has no face record has nothing to draw.
            if (!J) continue;
            if (beyond) {
                b = BehindFromInside(context, link.surface, J);
            } else if ((inner && context->Option(RO_CONNECTIONS)) || (!inner && context->Option(RO_SEE_INTO))) {
                b.node = J->node;
                b.pieces = link.surface->shared[1];
                b.count = CountOf(b.pieces);
            }
            if (!J->clippedAway && J->material < MATERIAL_OPAQUE)
                J->DrawSide(context, through, beyond, b.node, link.surface->uncovered[index], b.pieces, b.stop,
                            b.count, face, inner, tint);
        }
        const bool reverse = type == FACE_DRAW_FAR_FEATURES;
        EachFeature(link.surface, G, reverse, [&](O_Feature* f) {
            if (!f->PrepareDraw(context, node->outcode)) return;
            const int16_t on = reverse ? int16_t(f->uncovered[index])
                                       : (f->owner ? f->owner->uncovered[index] : int16_t(1));
            f->Draw(context, through, beyond, G, b.node, on, b.pieces, f->pieces[index], b.stop, b.count, face,
                    inner, tint);
        });
    }
    if (through != window) O_PolySet::Delete(through);
}

// Whether the face's side counts as textured this frame.
bool SideTextured(const O_Face* face, const O_RenderContext* context, const O_PolySet* window, int16_t side) {
    return context->Option(RO_TEXTURES) && !PickMode && RasterWindow(window) && FaceSideHasFrameTexture(face, side);
}

}  // namespace

void DrawNodeFaces(RenderNode* node, O_RenderContext* context, O_PolySet* window, int16_t inner, const Tint& tint) {
    if (!node || !context) return;
    if (context->CountVisit() && node != context->enclosingNode) {
        context->interrupted = 1;
        return;
    }
    if (context->Option(RO_COLLECT_EXTENTS)) {
        for (int k = 0; k < 3; ++k) {
            context->extents[k] = std::min(context->extents[k], node->worldBox[k]);
            context->extents[k + 3] = std::max(context->extents[k + 3], node->worldBox[k + 3]);
        }
    }
    const uint8_t facing = inner ? FACING_INSIDE : FACING_OUTSIDE;
    const int16_t side = inner ? 0 : 2;
    const int32_t n = CountOf(node->faceList);
    for (int32_t i = 0; i < n; ++i) {
        O_Face* face = *node->faceList->At<O_Face*>(i);
        if (!face || face->clippedAway || face->facing != facing) continue;
        const O_Surface* s = face->surface;
        int16_t drawn;
        if ((face->Texture(side) && RasterWindow(window)) || face->material < MATERIAL_OPAQUE ||
            HasFeatures(s, SIDE_BOTH) || (s && s->sideUse[1][inner ? 0 : 1] != 0)) {
            drawn = face->Draw(context, window, inner, FACE_DRAW_FACE, tint);
        } else {
            // Plain opaque faces, the great majority, are filled here.
            drawn = Fill(window, face, context->fillerFlags, FACE_FILL_PLAIN,
                         PlainFaceColours(face, inner, context, tint), inner, side);
        }
        if (drawn && s && (HasFeatures(s, side) || (inner ? s->sideUse[0][0] : s->sideUse[2][1]) != 0))
            face->Draw(context, window, inner, FACE_DRAW_VISIBLE_FEATURES, tint);
    }
}

int16_t O_Face::Draw(O_RenderContext* context, O_PolySet* window, int16_t inner, int16_t type, const Tint& tint) {
    const int16_t g = inner ? type : int16_t(2 - type);
    const int16_t k = type == FACE_DRAW_FACE ? int16_t(inner ? 0 : 1) : int16_t(!inner);
    Behind b;
    int16_t drawn = 1;
    if (type == FACE_DRAW_FACE && inner) {
        b = BehindFromInside(context, surface, this);
        drawn = DrawSide(context, window, 1, b.node, surface ? surface->uncovered[0] : int16_t(1), b.pieces, b.stop,
                         b.count, this, 1, tint);
    } else if (type == FACE_DRAW_FACE) {
        // A contained object seen from outside: its inside shows through.
        if (context->Option(RO_SEE_INTO) && node) {
            b.node = node;
            node->openingStamp = WorldStamp(context);
            b.pieces = surface ? surface->shared[1] : nullptr;
            b.count = CountOf(b.pieces);
        }
        drawn = DrawSide(context, window, 0, b.node, surface ? surface->uncovered[1] : int16_t(1), b.pieces, nullptr,
                         b.count, this, 0, tint);
    }
    if (!drawn || !surface) return drawn;

    DrawConnectedPieces(this, context, window, inner, type, tint);
    const int8_t outcode = node ? node->outcode : 0;
    EachFeature(surface, g, type == FACE_DRAW_FAR_FEATURES, [&](O_Feature* f) {
        if (f->PrepareDraw(context, outcode))
            f->Draw(context, window, inner, g, b.node, int16_t(f->uncovered[k]), b.pieces, f->pieces[k], b.stop,
                    b.count, this, inner, tint);
    });
    return drawn;
}

int16_t O_Face::DrawSide(O_RenderContext* context, O_PolySet* window, int16_t inner, RenderNode* behind,
                         int16_t uncoveredSwitch, O_Array* pieces, RenderNode* stop, int32_t count, O_Face* caller,
                         int16_t callerInner, const Tint& tint) {
    const int16_t visible = callerInner ? 0 : 2;
    const bool textured = SideTextured(this, context, window, visible);
    ::Texture* texture = textured ? Texture(visible) : nullptr;
    const bool opaqueTexture = textured && !texture->settings.transparent;

    Tint handedOn;
    uint16_t m;
    const FaceColours colours = SeeThroughFaceColours(this, inner, context, tint, &handedOn, &m);

    if (m < MATERIAL_OPAQUE && !opaqueTexture) {
        if (!behind && !pieces) {
            m = MATERIAL_DEFAULT;  // nothing to show through: drawn opaque
        } else {
            O_PolySet* through = NarrowTo(window, this, int16_t(!inner));
            if (!through) return 0;
            if (behind && uncoveredSwitch) DrawRenderNode(behind, context, through, stop, nullptr, handedOn);
            // Only the first count pieces lead through; the count may be
            // stale against a shorter list.
            for (int32_t i = std::min(count, CountOf(pieces)) - 1; i >= 0; --i) {
                const SurfaceLink link = *pieces->At<SurfaceLink>(i);
                RenderNode* piece = NodeOf(link.object);
                O_Face* portal = link.surface ? SurfaceFaceRecord(link.surface) : nullptr;
                // Without its face the piece has no portal to be drawn through.
                if (piece && portal) DrawRenderNode(piece, context, through, stop, portal, handedOn);
            }
            const O_Surface* cs = caller ? caller->surface : nullptr;
            if (cs && (HasFeatures(cs, callerInner ? 2 : 0) || (callerInner ? cs->sideUse[2][0] : cs->sideUse[1][0]) != 0))
                caller->Draw(context, through, callerInner, FACE_DRAW_FAR_FEATURES, handedOn);
            O_PolySet::Delete(through);
        }
    }

    // The fill, by material class.
    const int16_t side = inner ? 0 : 2;
    int16_t filled = 0;
    bool fillRan = false;
    if (!(textured && (opaqueTexture || m < MATERIAL_TINTED))) {
        fillRan = true;
        const uint16_t flags = uint16_t(context->fillerFlags & (textured ? ~FILLER_OUTLINE : 0xFFFF));
        const bool edges = context->Option(RO_EDGES);
        if (m < MATERIAL_TINTED) {
            if (edges) filled = Fill(window, this, FILLER_OUTLINE, FACE_FILL_PLAIN, colours, inner, side);
        } else if (m < MATERIAL_OPAQUE && context->Option(RO_FILL)) {
            if (context->Option(RO_TINT) || context->Option(RO_WHITE_FACES)) {
                if (edges) filled = Fill(window, this, FILLER_OUTLINE, FACE_FILL_PLAIN, colours, inner, side);
            } else {
                filled = Fill(window, this, flags, FACE_FILL_HALFTONE, colours, inner, side);
            }
        } else {
            filled = Fill(window, this, flags, FACE_FILL_PLAIN, colours, inner, side);
        }
    }

    // The texture over it; a texture drawn where the fill was left out for
    // it counts as drawn.
    if ((!fillRan || filled) && textured && context->Option(RO_FILL) && RenderTarget) {
        if (DrawFaceTexture(this, context, window, visible, inner) && !fillRan) filled = 1;
    }
    return filled;
}
