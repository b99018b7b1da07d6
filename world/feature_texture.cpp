/*
 * Holds the table through which features reach the texture library, filled at start with
 * stand-alone answers that mean "no texture". Installing copies the caller's table over the shared
 * one and patches its gaps, so callers can use any entry without a null test.
 */
#include "world/feature_texture.h"

namespace {

int16_t NoUser(Texture*, O_Feature*) { return -1; }
int32_t NoId(Texture*) { return -2; }
Texture* NoTexture(int32_t) { return nullptr; }
bool NoMapping(Texture*, FeatureTextureMapping*) { return false; }
void NoDrawSettings(Texture*, TextureDrawSettings* out) { *out = TextureDrawSettings{}; }
const void* NoBitmap(Texture*, int16_t) { return nullptr; }
Colour Black(Texture*) { return Colour{0, 0, 0}; }
int16_t NothingToNotify(Texture*) { return 0; }
void NoCoords(const O_Array*, O_Array**, const FeatureTextureMapping&, double) {}

// The entries are positional and must follow the struct's field order. NoUser serves both the add
// and the remove slot.
const FeatureTextureServices kDefaults = {
    NoUser, NoUser, NoId, NoTexture, NoMapping, NoDrawSettings, NoBitmap, Black, NothingToNotify, NoCoords,
};

}  // namespace

FeatureTextureServices FeatureTextures = kDefaults;

// The new table replaces the old one whole: a null entry falls back to the default, not to the
// call installed before.
FeatureTextureServices InstallFeatureTextures(const FeatureTextureServices& services) {
    FeatureTextureServices previous = FeatureTextures;
    FeatureTextures = services;
    FeatureTextureServices& t = FeatureTextures;
    if (!t.addFeatureUser) t.addFeatureUser = kDefaults.addFeatureUser;
    if (!t.removeFeatureUser) t.removeFeatureUser = kDefaults.removeFeatureUser;
    if (!t.idFor) t.idFor = kDefaults.idFor;
    if (!t.byId) t.byId = kDefaults.byId;
    if (!t.mapping) t.mapping = kDefaults.mapping;
    if (!t.drawSettings) t.drawSettings = kDefaults.drawSettings;
    if (!t.bitmap) t.bitmap = kDefaults.bitmap;
    if (!t.averageColor) t.averageColor = kDefaults.averageColor;
    if (!t.notifyDraw) t.notifyDraw = kDefaults.notifyDraw;
    if (!t.computeCoords) t.computeCoords = kDefaults.computeCoords;
    return previous;
}
