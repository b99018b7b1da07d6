// The renderer's side of feature drawing: the world's features reach the
// camera, the polygon sets and the fillers through the table of
// world/feature_drawing.h, which the first render context installs. The
// camera array of a feature holds its packed screen points once projected,
// as an object's does, so the point conversions read it as view points.
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "raster/shade_tables.h"
#include "render/face_prepare.h"
#include "render/face_texture.h"
#include "render/gdi_backend.h"
#include "render/pick.h"
#include "render/point_conversions.h"
#include "render/render_context.h"
#include "render/render_node_draw.h"
#include "render/textured_polygons.h"
#include "world/face.h"
#include "world/feature_drawing.h"

namespace {

// Both pointers must be valid. The struct is not cleared first, so a field not assigned here keeps
// the caller's value.
void Options(O_RenderContext* context, FeatureRenderOptions* out) {
    out->edges = context->optionFlags[RO_EDGES];
    out->fill = context->optionFlags[RO_FILL];
    out->shading = context->optionFlags[RO_SHADING];
    out->whiteFaces = context->optionFlags[RO_WHITE_FACES];
    out->blackEdges = context->optionFlags[RO_BLACK_OUTLINES];
    out->tint = context->optionFlags[RO_TINT];
    out->textures = context->optionFlags[RO_TEXTURES];
    out->pickMode = PickMode ? 1 : 0;
    out->fillFlags = context->fillerFlags;
}

void Transform(O_RenderContext* context, const O_Array* world, O_Array* view) {
    context->TransformVertices(world, view);
}

int16_t Prepare(O_RenderContext* context, O_Feature* feature, int16_t outcode) {
    return context->PrepareFeatureFaces(feature, outcode);
}

void Project(O_RenderContext* context, O_Array* view, O_Array* screen) {
    // The null pointers stand where the bounds of the projected points would go; features do not
    // ask for them.
    context->ProjectVertices(view, screen, nullptr, nullptr);
}

// The array is read as a plain list of points, without indices, so it must have been projected
// first. A forward of 0 reverses the order of the points.
const O_Array* ToScreen(const O_Array* points, int16_t forward) { return PointsToScreen(points, forward); }

O_PolySet* Intersect(O_PolySet* window, const O_Array* points) { return O_PolySet::IntersectPolygon(window, points); }

// This is the same test that FillPoints goes by: a nonzero format sends a polygon to the raster
// fillers, zero sends it to GDI. No window answers 0.
int16_t IsRaster(const O_PolySet* window) { return window && window->rasterFormat != 0 ? 1 : 0; }

int16_t DrawFace(O_Face* face, O_RenderContext* context, O_PolySet* window, int16_t inner, int16_t type,
                 const Tint& tint) {
    // The face is used without a test, so the caller must pass one.
    return face->Draw(context, window, inner, type, tint);
}

int16_t Fill(O_PolySet* window, O_Array* points, uint16_t flags, int16_t fillPattern, int16_t framePattern,
             Colour fill, Colour edge, int16_t forward, const FeaturePick* pick) {
    // The addresses of the two by-value colours stay good for the length of the call. In pick
    // mode, a pick record that is given becomes the current one before the fill, so that a hit is
    // put down to this feature.
    return FillPoints(window, points, flags, fillPattern, framePattern, &fill, &edge, forward, pick);
}

// The target is looked up at each call, so the answer follows RenderTarget as it changes and
// should not be kept.
int16_t TargetExists() { return RenderTarget ? 1 : 0; }

void DrawTextured(O_RenderContext*, O_Array* view, O_Array* screen, O_Array* coords, int16_t forward,
                  O_PolySet* window, const FeatureTextureDraw& record) {
    // Without a target, a bitmap or one of the three arrays there is nothing to draw, and the call
    // returns before any conversion.
    if (!RenderTarget || !view || !screen || !coords || !record.bitmap) return;
    // Features keep no shade level of their own: full brightness.
    const TextureMapping mapping = MappingOf(record, int16_t(record.optionFlag), RenderShadeTables,
                                             static_cast<O_Pixmap*>(const_cast<void*>(record.bitmap)));
    O_Array *depths = nullptr, *texels = nullptr;
    // The view array goes in as it is, its packed points serving as view points. The call fills in
    // depths and texels beside the points it returns, and if one of the three is null the polygon
    // is left out.
    const O_Array* points = TexturedPointsToScreen(view, screen, coords, int16_t(record.rows), forward, &depths, &texels);
    if (points && depths && texels) DrawTexturedPolygon(RenderTarget, texels, points, depths, window, mapping);
}

}  // namespace

void InstallRendererFeatureServices() {
    // The braces start every entry at null, so a service added to the table but not assigned below
    // stays null.
    FeatureRendererServices services{};
    services.options = Options;
    services.transformVertices = Transform;
    services.prepareFeatureFaces = Prepare;
    services.projectVertices = Project;
    services.pointsToScreen = ToScreen;
    services.intersectPolygon = Intersect;
    // This entry and drawRenderNode point straight at the renderer's own functions, so a change to
    // either signature must be matched in the table's type or be wrapped as the others are.
    services.deleteSet = O_PolySet::Delete;
    services.isRasterWindow = IsRaster;
    services.drawRenderNode = DrawRenderNode;
    services.drawFace = DrawFace;
    services.fillPoints = Fill;
    services.renderTargetExists = TargetExists;
    services.drawTextured = DrawTextured;
    // The table is handed over whole once every entry is set, so features never meet a half-filled
    // one.
    InstallFeatureRenderer(services);
}
