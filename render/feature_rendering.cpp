/*
 * Adapts the renderer to the table of functions that features draw through, the entries handing
 * their arguments on to the context, the polygon sets, the fillers and the textured polygon code.
 * A feature's view array passes through Transform and then Project, which leaves packed points at
 * its start; ToScreen, FillView and DrawTextured read those points, so they rely on Project having
 * run. Positions and ViewPoints each refill one static list, so a result lasts only until the next
 * call of the same helper.
 */
#include "render/feature_rendering.h"

#include <vector>

#include "core/array.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "raster/shade_tables.h"
#include "render/face_texture.h"
#include "render/gdi_backend.h"
#include "render/pick.h"
#include "render/point_conversions.h"
#include "render/render_context.h"
#include "render/render_node_draw.h"
#include "render/textured_perspective.h"
#include "world/face.h"

namespace {

// A feature's polygon is its camera records; once projected, their first
// bytes hold one packed point each, addressed by position.
O_Array* Positions(int32_t n) {
    // The list is emptied rather than freed between calls. If it could not be made, the answer is
    // null and the next call tries again.
    static O_Array* list = nullptr;
    if (!list) list = NewArray(0, sizeof(uint16_t), 8);
    if (!list || list->SetCount(0) != ARRAY_OK) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        // Three points give 0, 1, 2: the indexed conversions then take the polygon in its own
        // order, with no index list from the feature.
        const uint16_t v = uint16_t(i);
        list->Append(&v);
    }
    return list;
}

// The packed points of a projected feature polygon as view points.
O_Array* ViewPoints(const O_Array* camera) {
    static O_Array* list = nullptr;
    if (!list) list = NewArray(0, sizeof(Point), 8);
    if (!list || !camera || list->SetCount(0) != ARRAY_OK) return nullptr;
    const uint32_t* packed = PackedPoints(camera);
    for (int32_t i = 0; i < camera->Count(); ++i) {
        // The low half is x and the high half y, both signed: 0xFFFE0003 becomes x 3, y -2. The
        // stride is four bytes, whatever the size of a camera record.
        const Point p{int16_t(packed[i] & 0xFFFF), int16_t(packed[i] >> 16)};
        list->Append(&p);
    }
    return list;
}

void Options(O_RenderContext* c, FeatureRenderOptions* out) {
    *out = FeatureRenderOptions{};
    if (!c) return;
    out->edges = c->Option(RO_EDGES);
    out->fill = c->Option(RO_FILL);
    out->shading = c->Option(RO_SHADING);
    out->whiteFaces = c->Option(RO_WHITE_FACES);
    out->blackEdges = c->Option(RO_BLACK_OUTLINES);
    out->tint = c->Option(RO_TINT);
    out->textures = c->Option(RO_TEXTURES);
    out->pickMode = PickMode ? 1 : 0;
    out->fillFlags = c->fillerFlags;
}

void Transform(O_RenderContext* c, const O_Array* world, O_Array* view) {
    if (c) c->TransformVertices(world, view);
}

int16_t Prepare(O_RenderContext* c, O_Feature* feature, int16_t clip) {
    return c ? c->PrepareFeatureFaces(feature, clip) : 0;
}

void Project(O_RenderContext* c, O_Array* view, O_Array* screen) {
    // ProjectVertices reports the bounds of the projected points here; features have no use for
    // them, and they are dropped.
    int32_t min[3], max[3];
    if (c) c->ProjectVertices(view, screen, min, max);
}

const O_Array* ToScreen(const O_Array* view, int16_t forward) {
    return view ? IndexedPointsToScreen(view, Positions(view->Count()), forward) : nullptr;
}

O_PolySet* Intersect(O_PolySet* window, const O_Array* points) { return O_PolySet::IntersectPolygon(window, points); }

void DeleteSet(O_PolySet* set) { O_PolySet::Delete(set); }

// A missing window counts as not raster.
int16_t IsRaster(const O_PolySet* window) { return window && window->rasterFormat != 0 ? 1 : 0; }

void DrawNode(RenderNode* node, O_RenderContext* c, O_PolySet* window, RenderNode* stop, O_Face* portal,
              const Tint& tint) {
    DrawRenderNode(node, c, window, stop, portal, tint);
}

int16_t DrawFace(O_Face* face, O_RenderContext* c, O_PolySet* window, int16_t inner, int16_t type, const Tint& tint) {
    return face ? face->Draw(c, window, inner, type, tint) : 0;
}

int16_t FillView(O_PolySet* window, O_Array* view, uint16_t flags, int16_t fillPattern, int16_t framePattern,
                 Colour fill, Colour edge, int16_t forward, const FeaturePick* pick) {
    if (!view) return 0;
    // The colours are copies local to this call and their addresses are never null, so a GDI fill
    // always sets the fore colour, and after a grey outline puts back the fill colour, not black.
    // A pattern of 0 still means the one in force.
    return FillFace(window, view, Positions(view->Count()), flags, fillPattern, framePattern, &fill, &edge, forward,
                    pick);
}

int16_t TargetExists() { return RenderTarget ? 1 : 0; }

void DrawTextured(O_RenderContext*, O_Array* view, O_Array* screen, O_Array* coords, int16_t forward,
                  O_PolySet* window, const FeatureTextureDraw& record) {
    // Everything needed is tested before the mapping is built, so a record without a bitmap draws
    // nothing.
    if (!RenderTarget || !view || !screen || !coords || !record.bitmap) return;
    // Features keep no shade level of their own: full brightness.
    const TextureMapping mapping = MappingOf(record, int16_t(record.optionFlag), RenderShadeTables,
                                             static_cast<O_Pixmap*>(const_cast<void*>(record.bitmap)));
    O_Array *depths = nullptr, *texels = nullptr;
    // Corners, depths and texture coordinates come back as three lists, with record.rows and
    // forward passed along; the polygon is drawn only when all three exist.
    const O_Array* points =
        TexturedPointsToScreen(ViewPoints(view), screen, coords, int16_t(record.rows), forward, &depths, &texels);
    if (points && depths && texels) DrawTexturedPolygon(RenderTarget, texels, points, depths, window, mapping);
}

}  // namespace

FeatureRendererServices InstallFeatureRendering() {
    // The list is positional: an entry added or moved in FeatureRendererServices must be added or
    // moved here too.
    const FeatureRendererServices services = {Options,   Transform, Prepare,  Project,      ToScreen,
                                              Intersect, DeleteSet, IsRaster, DrawNode,     DrawFace,
                                              FillView,  TargetExists, DrawTextured};
    return InstallFeatureRenderer(services);
}
