// The frame driver and the drawing traversal: one frame draws the object that
// holds the Observer, then those whose boundary zone it stands in; each node
// draws its own faces seen from inside, then its contained objects farthest
// first, each seen from outside, all through the window the node was reached
// by. Openings lead on to other nodes through narrower windows (face drawing).
#include <algorithm>

#include "platform/user.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "raster/port_services.h"
#include "render/depth_order.h"
#include "render/face_draw.h"
#include "render/face_shade.h"
#include "render/gdi_backend.h"
#include "render/held_spans.h"
#include "render/pick.h"
#include "render/point_conversions.h"
#include "render/render_context.h"
#include "render/render_node_draw.h"
#include "world/depth_list.h"
#include "world/face.h"
#include "world/feature_drawing.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/world.h"

namespace {

constexpr Colour WHITE = COLOUR_WHITE;
constexpr Colour BLACK = COLOUR_BLACK;

uint16_t Stamp(const O_RenderContext* context) { return context->world ? context->world->stamp : 0; }

// One level deeper in the drawing through openings, for as long as it lives.
struct DrawingLevel {
    DrawingLevel() { ++RenderDepth; }
    ~DrawingLevel() { --RenderDepth; }
};

}  // namespace

void O_RenderContext::RenderFrame(int16_t interruptibleFrame) {
    O_PolySet* whole = new O_PolySet;
    if (whole) whole->Init();
    frameStartTick = GetTickCount() >> 4;
    interrupted = 0;
    visitCounter = 0;
    interruptible = uint16_t(interruptibleFrame);
    Rect target{};
    RenderFrameHooks.targetRect(&target);
    if (!Option(RO_FILL)) {
        SetBackColor(WHITE);
        RenderFrameHooks.eraseRect(target);
    }
    O_PolySet* frame = whole ? O_PolySet::InitRect(whole, target) : nullptr;
    RenderNode* enclosing = EnclosingNode();
    // Opaque textured spans wait for the frame's end, drawn nearest first.
    HeldSpansScope held(RenderTarget, Option(RO_FILL) && !PickMode);
    // Without a window (a pane too small to draw in) or a lens, the erase is
    // the whole frame.
    if (frame && enclosing && focalScale > 0) {
        if (Option(RO_DITHER)) SetFillPattern(7);
        if (Option(RO_COLLECT_EXTENTS)) {
            for (int k = 0; k < 3; ++k) {
                extents[k] = 16383;
                extents[k + 3] = -16383;
            }
        }
        const Tint none = NO_TINT;
        DrawRenderNode(enclosing, this, frame, nullptr, nullptr, none);
        if (boundaryList) {
            boundaryList->Lock();
            for (int32_t i = 0; i < boundaryList->Count(); ++i)
                DrawRenderNode(*boundaryList->At<RenderNode*>(i), this, frame, nullptr, nullptr, none);
            boundaryList->Unlock();
        }
        if (Option(RO_DITHER)) SetFillPattern(1);
    }
    if (frame) O_PolySet::Delete(frame);
    if (whole) O_PolySet::Delete(whole);
    if (interrupted && world) world->Touch();
}

int16_t VisitRenderNode(RenderNode* node, O_RenderContext* context) {
    if (context->CountVisit() && node != context->enclosingNode) {
        // Cut short: nothing but the enclosing object is drawn any more.
        context->interrupted = 1;
        node->visible = 0;
        return 0;
    }
    const uint16_t stamp = Stamp(context);
    if (node->visitStamp == stamp) return node->visible;
    node->visitStamp = stamp;
    node->visible = 1;
    O_Object3D* object = node->object;
    if (!object || object->GetNoRender()) {
        node->visible = 0;
        return 0;
    }
    const int16_t outcode = context->ClassifySphere(node->worldCentre, node->radius, &node->centreDepth);
    node->outcode = int8_t(outcode);
    if (outcode < 0) {
        node->visible = 0;
        return 0;
    }
    context->TransformVertices(object->worldVertices, object->projectedPoints);
    if (!context->PrepareFaces(node->faceList, object->worldVertices, object->projectedPoints, outcode)) {
        node->visible = 0;
        return 0;
    }
    context->ProjectVertices(object->projectedPoints, object->projectedRecords, node->screenMin, node->screenMax);
    return 1;
}

namespace {

// The sky behind everything: the root's side-0 colour over the whole view.
void DrawSky(RenderNode* node, O_RenderContext* context, O_PolySet* window, const Tint& tint) {
    if (!context->Option(RO_FILL)) return;
    // The root's own side-0 colour: GetColor answers black for objects
    // without geometry.
    Colour sky = context->Option(RO_WHITE_FACES) ? WHITE : node->object->colour0;
    if (context->Option(RO_TINT)) sky = TintColour(sky, tint);
    const PickRecord record{node->object, node, nullptr, -1, -1};
    const uint16_t flags = uint16_t(FILLER_FILL | (context->fillerFlags & FILLER_DITHER));
    FillPoints(window, context->viewPolygon, flags, 0, 1, &sky, &BLACK, 0, PickMode ? &record : nullptr);
}

// The node's contained objects, farthest first, each seen from outside. The
// order is worked out once per world stamp; a later pass through the same
// node in that stamp draws only as many as the first pass did.
void DrawChildren(RenderNode* node, O_RenderContext* context, O_PolySet* window, RenderNode* stop,
                  const Tint& tint) {
    if (!node->childList || node->childList->Count() == 0) return;
    if (!node->depthList && !(node->depthList = NewDepthList())) return;
    O_DepthList* list = node->depthList;
    const uint16_t stamp = Stamp(context);
    const bool rebuilt = node->depthListStamp != stamp;
    if (rebuilt) {
        node->depthListStamp = stamp;
        list->SetCount(0);
        const bool every = context->Option(RO_COLLECT_EXTENTS);
        for (int32_t i = 0; i < node->childList->Count(); ++i) {
            RenderNode* child = *node->childList->At<RenderNode*>(i);
            if (child && (VisitRenderNode(child, context) || every)) list->Append(&child);
        }
        if (list->Count() > 1) {
            list->Sort();
            FixDepthOrder(list, context);
        }
        node->drawnCount = 0;
    }
    const int32_t limit = rebuilt ? list->Count() : std::min<int32_t>(node->drawnCount, list->Count());
    for (int32_t i = 0; i < limit; ++i) {
        RenderNode* entry = *list->At<RenderNode*>(i);
        if (entry == stop) break;
        DrawNodeFaces(entry, context, window, 0, tint);
        if (rebuilt) ++node->drawnCount;
    }
}

}  // namespace

void DrawRenderNode(RenderNode* node, O_RenderContext* context, O_PolySet* window, RenderNode* stop,
                    O_Face* portal, const Tint& tint) {
    if (!node || !node->object || !window) return;
    // Openings can lead round in circles in a world read from a file.
    if (RenderDepth >= RENDER_DEPTH_LIMIT) return;
    DrawingLevel level;
    O_PolySet* narrowed = nullptr;
    if (node->object->kind == KIND_PLACEHOLDER) {
        DrawSky(node, context, window, tint);
    } else {
        if (!VisitRenderNode(node, context)) return;
        if (portal) {
            if (portal->clippedAway) return;
            const O_Object3D* owner = portal->node ? portal->node->object : node->object;
            const O_Array* points = IndexedPointsToScreen(owner->projectedPoints, portal->clippedList, 1);
            narrowed = points ? O_PolySet::IntersectPolygon(window, points) : nullptr;
            if (!narrowed) return;
            window = narrowed;
        }
        DrawNodeFaces(node, context, window, 1, tint);
    }
    DrawChildren(node, context, window, stop, tint);
    if (narrowed) O_PolySet::Delete(narrowed);
}
