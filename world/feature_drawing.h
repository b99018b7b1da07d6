// What feature drawing needs of the scene renderer: its options, the camera
// and projection steps, screen windows, drawing what lies behind a
// see-through feature, and the flat and textured fillers. The renderer
// installs these calls; tests install recording fakes. The defaults draw
// nothing and see nothing.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "world/feature.h"

class O_Array;
class O_Face;
class O_Object3D;
class O_PolySet;
class O_RenderContext;
struct RenderNode;

// The render options a feature is drawn by.
struct FeatureRenderOptions {
    uint8_t edges;
    uint8_t fill;
    uint8_t shading;
    uint8_t whiteFaces;
    uint8_t blackEdges;  // edges in black instead of three quarters of the fill
    uint8_t tint;        // tint through see-through faces
    uint8_t textures;
    uint8_t pickMode;
    uint16_t fillFlags;  // 0x08 fill, 0x04 outline, 0x10 dithered colour
};

// What a hit in pick mode names.
struct FeaturePick {
    O_Object3D* object;
    RenderNode* node;
    O_Feature* feature;
    int16_t surfaceIndex;
    int16_t side;  // 0 inside, 2 outside
};

// What the textured filler is handed with a feature's polygon.
struct FeatureTextureDraw {
    uint16_t transparent, optionFlag, flipU, flipV, mirrorU, mirrorV;
    Colour average;
    const uint8_t* shadeRow;
    const void* bitmap;  // level 0's 8-bit image
    Rect level;
    int32_t rows;      // level 0's height times scale v, rounded
};

struct FeatureRendererServices {
    void (*options)(O_RenderContext* context, FeatureRenderOptions* out);
    void (*transformVertices)(O_RenderContext* context, const O_Array* world, O_Array* view);
    // 0 when the feature faces away or lies outside the view; fills the
    // per-frame texture coordinates.
    int16_t (*prepareFeatureFaces)(O_RenderContext* context, O_Feature* feature, int16_t clip);
    void (*projectVertices)(O_RenderContext* context, O_Array* view, O_Array* screen);
    // The renderer's shared screen-point list, reused by the next call.
    const O_Array* (*pointsToScreen)(const O_Array* points, int16_t forward);
    // A new set, or null when nothing of the window is left.
    O_PolySet* (*intersectPolygon)(O_PolySet* window, const O_Array* screenPoints);
    void (*deleteSet)(O_PolySet* set);
    int16_t (*isRasterWindow)(const O_PolySet* window);
    void (*drawRenderNode)(RenderNode* node, O_RenderContext* context, O_PolySet* window, RenderNode* behind,
                           O_Face* face, const Tint& tint);
    int16_t (*drawFace)(O_Face* face, O_RenderContext* context, O_PolySet* window, int16_t side, int16_t type,
                        const Tint& tint);
    int16_t (*fillPoints)(O_PolySet* window, O_Array* vertices, uint16_t flags, int16_t door, int16_t mode,
                          Colour fill, Colour edge, int16_t reverse, const FeaturePick* pick);
    int16_t (*renderTargetExists)();
    // Screen points, depths and texture coordinates from the feature's
    // lists, then the perspective-textured polygon through the window.
    void (*drawTextured)(O_RenderContext* context, O_Array* view, O_Array* screen, O_Array* frameTexCoords,
                         int16_t reverse, O_PolySet* window, const FeatureTextureDraw& record);
};

extern FeatureRendererServices FeatureRenderer;

// Installs a table (null entries take the defaults); returns the previous one.
FeatureRendererServices InstallFeatureRenderer(const FeatureRendererServices& services);

// Drawing through openings and pieces recurses (feature, object behind, its
// faces, their features): the renderer's DrawRenderNode and the features
// share one depth, and nothing is drawn through beyond the limit.
constexpr int16_t RENDER_DEPTH_LIMIT = 64;
extern int16_t RenderDepth;

// The tint a see-through feature of material m hands on, and its fill colour,
// for an incoming tint (the tint option on, white faces off).
void TintThrough(uint16_t material, Colour colour, const Tint& incoming, Colour* fill, Tint* outgoing,
                 uint16_t* effectiveMaterial);
