// What features and surface planes need of the textures and the texture
// library: user lists, file ids, the mapping settings and the images.
//
// The calls go through a small table so that features work (untextured)
// without the texture classes: the texture library installs the texture
// calls, the renderer the coordinates; tests install fakes. Every default
// answers "no texture".
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"

class O_Array;
class O_Feature;
class Texture;

// The settings a texture is laid onto a face with, and its two rectangles
// (named apart from the texture references' own mapping record).
struct FeatureTextureMapping {
    Rect level;   // level 0's bounds
    Rect source;  // the source image's bounds
    uint16_t realSizeU, realSizeV;
    uint16_t widthUnit, heightUnit;
    Fixed realWidth, realHeight;
    Fixed scaleU, scaleV;
};

// The settings the textured filler is handed with each polygon.
struct TextureDrawSettings {
    uint16_t transparent;
    uint16_t shaded;
    uint16_t optionFlag;
    uint16_t flipU, flipV, mirrorU, mirrorV;
    Fixed scaleV;
};

struct FeatureTextureServices {
    int16_t (*addFeatureUser)(Texture* texture, O_Feature* feature);
    int16_t (*removeFeatureUser)(Texture* texture, O_Feature* feature);
    // The file id of a texture while a document is written (-2 for none), and
    // the texture of an id while one is read (null for none).
    int32_t (*idFor)(Texture* texture);
    Texture* (*byId)(int32_t id);
    // Settings and rectangles; false when the texture has none to give.
    bool (*mapping)(Texture* texture, FeatureTextureMapping* out);
    void (*drawSettings)(Texture* texture, TextureDrawSettings* out);
    // The 8-bit image of a level, or null.
    const void* (*bitmap)(Texture* texture, int16_t level);
    Colour (*averageColor)(Texture* texture);
    int16_t (*notifyDraw)(Texture* texture);
    // One (u, v) per outline point mapped from the outline's bounding box onto
    // the level rectangle and scaled; the list is made when null.
    void (*computeCoords)(const O_Array* outline, O_Array** coords, const FeatureTextureMapping& mapping,
                          double unitScale);
};

extern FeatureTextureServices FeatureTextures;

// Installs a table (null entries take the defaults); returns the previous one.
FeatureTextureServices InstallFeatureTextures(const FeatureTextureServices& services);
