// Drawing a feature for a frame: its per-frame projection, then its polygon
// by material class (openings, see-through tinted and opaque features), what
// lies behind a see-through feature through its pieces, and its texture.
#include "world/feature_drawing.h"

#include <algorithm>

#include "core/fixed.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/object3d.h"
#include "world/surface.h"
#include "world/feature_texture.h"
#include "world/world.h"

// Counts the look-through steps now in progress, across all features, since drawing what lies
// behind one can lead to Draw of another.
int16_t RenderDepth = 0;

namespace {

// These do-nothing entries let the drawing code call the table without testing for null. With them
// in place PrepareDraw finds nothing visible and no window is ever made.
void NoOptions(O_RenderContext*, FeatureRenderOptions* out) { *out = FeatureRenderOptions{}; }
void NoTransform(O_RenderContext*, const O_Array*, O_Array*) {}
int16_t NotVisible(O_RenderContext*, O_Feature*, int16_t) { return 0; }
void NoProjection(O_RenderContext*, O_Array*, O_Array*) {}
const O_Array* NoPoints(const O_Array*, int16_t) { return nullptr; }
O_PolySet* NoWindow(O_PolySet*, const O_Array*) { return nullptr; }
void NoDelete(O_PolySet*) {}
int16_t NoRaster(const O_PolySet*) { return 0; }
void NoNode(RenderNode*, O_RenderContext*, O_PolySet*, RenderNode*, O_Face*, const Tint&) {}
int16_t NoFace(O_Face*, O_RenderContext*, O_PolySet*, int16_t, int16_t, const Tint&) { return 0; }
int16_t NoFill(O_PolySet*, O_Array*, uint16_t, int16_t, int16_t, Colour, Colour, int16_t, const FeaturePick*) {
    return 0;
}
int16_t NoTarget() { return 0; }
void NoTexture(O_RenderContext*, O_Array*, O_Array*, O_Array*, int16_t, O_PolySet*, const FeatureTextureDraw&) {}

// The entries are matched by position, so their order must be that of the members of
// FeatureRendererServices.
const FeatureRendererServices kDefaults = {
    NoOptions, NoTransform, NotVisible, NoProjection, NoPoints, NoWindow, NoDelete,
    NoRaster,  NoNode,      NoFace,     NoFill,       NoTarget, NoTexture,
};

template <class T>
void Default(T& entry, T fallback) {
    if (!entry) entry = fallback;
}

// A strength of 0 falls in the lowest class, which TintThrough takes as no tint at all.
constexpr Tint kNoTint = {0, 0, 0, 0};
constexpr Colour kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr Colour kBlack = {0, 0, 0};

// Multiplies two 16-bit fractions with rounding: 0x8000 times 0x8000 gives 0x4000. Even 0xFFFF
// times 0xFFFF plus the rounding term fits in 32 bits, so nothing wraps.
uint16_t Scaled(uint32_t k, uint32_t c) { return uint16_t((k * c + 0x7FFF) >> 16); }
// Takes a 32-bit sum so that 0xC000 + 0x8000 stops at 0xFFFF instead of wrapping round to 0x4000.
uint16_t Capped(uint32_t v) { return uint16_t(std::min<uint32_t>(0xFFFF, v)); }

// Three quarters of the fill, channel by channel.
Colour EdgeOf(Colour f) {
    // A half plus a quarter cannot overflow 16 bits: 0x8000 gives 0x6000 and 0xFFFF gives 0xBFFE.
    auto q = [](uint16_t c) { return uint16_t((c >> 1) + (c >> 2)); };
    return Colour{q(f.red), q(f.green), q(f.blue)};
}

// The first render node stands for the object; an object without nodes gives null, and the caller
// then skips it.
RenderNode* NodeOf(const O_Object3D* object) {
    return object && object->RenderNodeCount() > 0 ? object->RenderNodeAt(0) : nullptr;
}

// Keeps the shared depth for the length of one step through.
struct Deeper {
    // Must be held in a named variable: a bare temporary would be destroyed at once and the depth
    // would drop before the drawing starts.
    Deeper() { ++RenderDepth; }
    ~Deeper() { --RenderDepth; }
};

}  // namespace

FeatureRendererServices FeatureRenderer = kDefaults;

// Null entries are filled with the defaults. Handing the returned table back to this function
// restores the earlier services.
FeatureRendererServices InstallFeatureRenderer(const FeatureRendererServices& services) {
    FeatureRendererServices previous = FeatureRenderer;
    FeatureRendererServices& r = FeatureRenderer = services;
    // A service added to the table needs a default and a line here as well, or a caller that
    // leaves it out would install a null entry.
    Default(r.options, kDefaults.options);
    Default(r.transformVertices, kDefaults.transformVertices);
    Default(r.prepareFeatureFaces, kDefaults.prepareFeatureFaces);
    Default(r.projectVertices, kDefaults.projectVertices);
    Default(r.pointsToScreen, kDefaults.pointsToScreen);
    Default(r.intersectPolygon, kDefaults.intersectPolygon);
    Default(r.deleteSet, kDefaults.deleteSet);
    Default(r.isRasterWindow, kDefaults.isRasterWindow);
    Default(r.drawRenderNode, kDefaults.drawRenderNode);
    Default(r.drawFace, kDefaults.drawFace);
    Default(r.fillPoints, kDefaults.fillPoints);
    Default(r.renderTargetExists, kDefaults.renderTargetExists);
    Default(r.drawTextured, kDefaults.drawTextured);
    return previous;
}

// Combines the tint arriving from in front with the feature's own. Tint colours are already
// multiplied by their strength, so the incoming one is added as it is. With no incoming tint the
// fill stays unchanged and the feature's own tint is passed on.
void TintThrough(uint16_t material, Colour colour, const Tint& in, Colour* fill, Tint* out, uint16_t* m) {
    *m = material;
    const uint32_t mm = material;
    if (in.strength < MATERIAL_TINTED) {
        *out = Tint{Scaled(mm, colour.red), Scaled(mm, colour.green), Scaled(mm, colour.blue), material};
    } else if (in.strength < MATERIAL_OPAQUE) {
        // The feature gets only the share the tint in front leaves over. Material 0x8000 behind
        // strength 0x8000 gives k = 0x3FFF and an outgoing strength of 0xBFFF; a red of 0xFFFF
        // with an incoming red of 0x4000 gives 0x7FFF.
        uint32_t k = (mm * (0xFFFFu - in.strength) + 0x7FFF) >> 16;
        *out = Tint{Capped(Scaled(k, colour.red) + in.red), Capped(Scaled(k, colour.green) + in.green),
                    Capped(Scaled(k, colour.blue) + in.blue), Capped(k + in.strength)};
        *fill = Colour{Capped(Scaled(k, fill->red) + in.red), Capped(Scaled(k, fill->green) + in.green),
                       Capped(Scaled(k, fill->blue) + in.blue)};
    } else {
        // Behind an opaque tint the feature is drawn as opaque in the tint.
        *m = 0xFFFF;
        *fill = Colour{in.red, in.green, in.blue};
        *out = kNoTint;
    }
}

// Must run before Draw in a frame, because Draw uses viewVertices and screenVertices as it finds
// them.
int16_t O_Feature::PrepareDraw(O_RenderContext* context, int16_t clip) {
    O_World* world = owner && owner->owner ? owner->owner->world : nullptr;
    uint16_t stamp = world ? world->stamp : 0;
    if (drawStamp == stamp) return drawVisible;
    // The stamp is stored before the tests, so a negative answer is remembered too and repeated
    // calls cost nothing. A change of hidden therefore shows only at the next stamp.
    drawStamp = stamp;
    drawVisible = 1;
    if (hidden) {
        drawVisible = 0;
        return 0;
    }
    // The order matters: world vertices become camera vertices, these decide visibility, and only
    // a visible feature is projected. Otherwise screenVertices keeps its older contents.
    FeatureRenderer.transformVertices(context, worldVertices, viewVertices);
    if (!FeatureRenderer.prepareFeatureFaces(context, this, clip)) {
        drawVisible = 0;
        return 0;
    }
    FeatureRenderer.projectVertices(context, viewVertices, screenVertices);
    return 1;
}

// Works from back to front: first what is seen through the feature, then its own polygon, then its
// texture. The class used for this is m, a working copy of material that a tint or a missing
// background can raise to opaque.
void O_Feature::Draw(O_RenderContext* context, O_PolySet* window, int16_t insideSeen, int16_t side,
                     RenderNode* behindSpace, int16_t uncoveredFlag, O_Array* sharedList, O_Array* pieceList,
                     RenderNode* behindObject, int32_t count, O_Face* face, int16_t faceSide, const Tint& tint) {
    FeatureRenderOptions opts{};
    FeatureRenderer.options(context, &opts);
    const FeatureRendererServices& r = FeatureRenderer;

    const void* bitmap = nullptr;
    // With no bitmap the feature is drawn as a plain polygon, which is what happens in pick mode
    // and in a window that is not a raster one.
    if (opts.textures && texture && !opts.pickMode && (!window || r.isRasterWindow(window)))
        bitmap = FeatureTextures.bitmap(texture, 0);
    const bool textured = bitmap != nullptr;
    TextureDrawSettings set{};
    if (textured) FeatureTextures.drawSettings(texture, &set);
    uint16_t m = material;

    // Colours, and the tint handed to what is seen through the feature: none
    // unless the tint option computes one.
    Colour fill, edge;
    Tint outgoing = kNoTint;
    if (opts.whiteFaces) {
        fill = kWhite;
        edge = kBlack;
    } else {
        fill = opts.shading ? shadedColour[insideSeen ? 0 : 1] : colour;
        // The outgoing tint is made from the unlit colour, while the fill being tinted is the lit
        // one.
        if (opts.tint) TintThrough(material, colour, tint, &fill, &outgoing, &m);
        edge = opts.blackEdges ? kBlack : EdgeOf(fill);
    }
    const bool transparent = textured && set.transparent;

    // Looking through.
    if (m < MATERIAL_OPAQUE && (!textured || transparent)) {
        // With neither a space nor a shared list behind it there is nothing to look through to.
        // Raising m for side 1 sends the feature to the opaque fill below.
        if (!behindSpace && !sharedList) {
            if (side == 1) m = 0xFFFF;  // a through-feature with nothing behind
        } else if (RenderDepth < RENDER_DEPTH_LIMIT) {
            // Windows are made from polygons running clockwise on the screen:
            // like a face's, the feature's polygon is reversed when its inside
            // is seen, the order its fill takes too.
            const O_Array* points = r.pointsToScreen(viewVertices, insideSeen ? 0 : 1);
            // The new window is the part of the old one that the feature covers; null means
            // nothing can be seen through it, and the background is skipped.
            O_PolySet* through = points ? r.intersectPolygon(window, points) : nullptr;
            if (through) {
                Deeper deeper;
                // The space comes first because the shared pieces and the face drawn next lie over
                // it.
                if (behindSpace && uncoveredFlag) r.drawRenderNode(behindSpace, context, through, behindObject, nullptr, outgoing);
                // count only says whether there are pieces at all; the loop goes by the length of
                // pieceList.
                if (sharedList && pieceList && count > 0) {
                    for (int32_t i = 0; i < pieceList->Count(); ++i) {
                        int32_t p = *pieceList->At<int32_t>(i);
                        // Indices left over from an older list are skipped.
                        if (p < 0 || p >= sharedList->Count()) continue;
                        const SurfaceLink* entry = sharedList->At<SurfaceLink>(p);
                        RenderNode* node = NodeOf(entry->object);
                        if (node)
                            r.drawRenderNode(node, context, through, behindObject, SurfaceFaceRecord(entry->surface),
                                             outgoing);
                    }
                }
                if (face && face->surface) {
                    const O_Surface* s = face->surface;
                    int16_t list = faceSide ? 2 : 0;
                    int16_t used = faceSide ? s->sideUse[2][0] : s->sideUse[1][0];
                    // The far face is drawn only if that side holds features or is marked in use,
                    // which spares a call that would add nothing.
                    if (s->features[list] || used) r.drawFace(face, context, through, faceSide, 2, outgoing);
                }
                // This function owns the window it had made and gives it back once, after the last
                // use.
                r.deleteSet(through);
            }
        }
    }

    // The polygon, by material class.
    if ((!textured || transparent) && (!textured || m >= MATERIAL_TINTED)) {
        // The pick record lives only inside this block, so fillPoints may use the pointer during
        // the call but must not keep it.
        FeaturePick pick{};
        const FeaturePick* picked = nullptr;
        if (opts.pickMode && face) {
            pick = FeaturePick{face->node ? face->node->object : nullptr, face->node, this, face->surfaceIndex,
                               int16_t(insideSeen ? 0 : 2)};
            picked = &pick;
        }
        const int16_t reverse = insideSeen ? 0 : 1;
        auto draw = [&](uint16_t flags, int16_t door) {
            r.fillPoints(window, viewVertices, flags, door, 1, fill, edge, reverse, picked);
        };
        // An opening has no fill of its own, so it gets at most its edges.
        if (m < MATERIAL_TINTED) {
            if (opts.edges) draw(0x04, 0);
        } else if (m < MATERIAL_OPAQUE && opts.fill) {
            // With tinting on, the feature's colour already travels in the outgoing tint to what
            // is drawn behind, so no fill is laid over it here.
            if (opts.tint || opts.whiteFaces) {
                if (opts.edges) draw(0x04, 0);
            } else {
                draw(opts.fillFlags, 1);
            }
        } else {
            // Opaque features arrive here, and so do tinted ones when the fill option is off,
            // because the test above needs both.
            draw(opts.fillFlags, 0);
        }
    }

    // The texture.
    if (opts.fill && textured && r.renderTargetExists()) {
        FeatureTextureDraw record{};
        FeatureTextureMapping mapping{};
        FeatureTextures.mapping(texture, &mapping);
        record.level = mapping.level;
        // The level's height is scaled in fixed point and rounded to whole rows: 65 rows at a
        // scale of one half make 32.5, which becomes 33.
        Fixed height = FixedMul(Fixed(int32_t(record.level.bottom - record.level.top) * 65536), set.scaleV);
        record.rows = int32_t((int64_t(height) + 0x8000) >> 16);
        record.transparent = set.transparent;
        record.optionFlag = set.optionFlag;
        record.flipU = set.flipU;
        record.flipV = set.flipV;
        record.mirrorU = set.mirrorU;
        record.mirrorV = set.mirrorV;
        record.average = FeatureTextures.averageColor(texture);
        // Unshaded textures, and features never shaded, use the
        // full-brightness row.
        const uint8_t* lit = set.shaded ? shadeRow[insideSeen ? 0 : 1] : nullptr;
        // Shade leaves the row null when there is no table, so the fallback is then null as well.
        record.shadeRow = lit ? lit : ShadeTableBase;
        record.bitmap = bitmap;
        FeatureTextures.notifyDraw(texture);
        r.drawTextured(context, viewVertices, screenVertices, frameTexCoords, int16_t(insideSeen ? 0 : 1), window,
                       record);
    }
}
