/*
 * Lays a texture image over one side of a face already prepared for this frame. The clipped
 * polygon and its texture pairs are projected into point, depth and texel lists, which the polygon
 * filler then draws through the window. A false result means that nothing was drawn.
 */
#include "render/face_texture.h"

#include "core/array.h"
#include "core/fixed.h"
#include "raster/offscreen.h"
#include "raster/shade_tables.h"
#include "render/face_prepare.h"
#include "render/point_conversions.h"
#include "render/textured_polygons.h"
#include "world/face.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/texture.h"

namespace {

// Keeps the arrays the filler reads pinned for the length of one polygon.
class Pinned {
public:
    explicit Pinned(O_Array* list) : list_(list) {
        if (list_) list_->Lock();
    }
    ~Pinned() {
        if (list_) list_->Unlock();
    }
    // A copy would unlock the same list a second time.
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

private:
    O_Array* list_;
};

// The level's height in texels scaled by the texture's v scale, rounded
// half up.
int16_t ScaledHeight(const Rect& level, Fixed scaleV) {
    // In 16.16, 3 texels at scale 0.5 give 1.5, which becomes 2. The sum is taken in 64 bits so
    // that adding the half cannot overflow.
    const Fixed height = FixedMul(Fixed(int32_t(level.bottom - level.top) * FIXED_ONE), scaleV);
    return int16_t((int64_t(height) + 0x8000) >> 16);
}

}  // namespace

bool DrawFaceTexture(O_Face* face, O_RenderContext*, O_PolySet* window, int16_t side, int16_t inner) {
    // Sides other than 0 and 2 also land in slot 1, but FaceSideHasFrameTexture refuses them
    // before the slot is used.
    const int slot = side == 0 ? 0 : 1;
    ::Texture* texture = face->Texture(side);
    O_Object3D* object = face->node ? face->node->object : nullptr;
    if (!texture || !object || !RenderTarget || !FaceSideHasFrameTexture(face, side)) return false;
    O_Pixmap* image = texture->GetBitmap(0);
    if (!image) return false;

    O_Array* coords = face->clippedTextureCoords[slot];
    // The locks last until the function returns, early exits included, so they cover both
    // projection and filling.
    Pinned pinCoords(coords), pinCamera(object->projectedPoints), pinProjected(object->projectedRecords);
    Rect level;
    texture->GetLevelRect(&level, 0);
    const TextureSettings& set = texture->settings;
    // Unshaded textures are drawn at full brightness, level 0.
    const ShadeLevel* table = RenderShadeTables ? &RenderShadeTables[set.shaded ? face->shadeLevel[slot] : 0] : nullptr;
    const TextureMapping mapping = MappingOf(set, set.optionFlag, table, image);

    O_Array *points = nullptr, *depths = nullptr, *texels = nullptr;
    ProjectFaceVertices(object->projectedPoints, object->projectedRecords, coords, face->clippedList,
                        ScaledHeight(level, set.scaleV), int16_t(!inner), &points, &depths, &texels);
    // Checked before NotifyDraw, so a failed projection does not announce a draw.
    if (!points || !depths || !texels) return false;
    texture->NotifyDraw();
    DrawTexturedPolygon(RenderTarget, texels, points, depths, window, mapping);
    return true;
}
