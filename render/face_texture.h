// The texture of a face side, laid over its polygon by the perspective
// texture filler into the render target: the side's clipped texture
// coordinates, the object's projected points and depth records, the texture's
// settings and the side's shade level.
#pragma once

#include <cstdint>

#include "render/texture_span_context.h"

class O_Face;
class O_PolySet;
class O_RenderContext;

// Draws the texture of side 0 or 2 of a prepared face through the window,
// the polygon taken in reverse order when inner. True when the filler drew
// it (or passed it over as nothing to draw); false when the face, its
// texture or the render target cannot take it.
bool DrawFaceTexture(O_Face* face, O_RenderContext* context, O_PolySet* window, int16_t side, int16_t inner);

// A mapping from a texture's see-through, next, flip and mirror settings (in
// that order), the colour table and the image; features' settings too.
template <class Settings>
TextureMapping MappingOf(const Settings& s, int16_t nextSetting, const ShadeLevel* colourTable, O_Pixmap* image) {
    TextureMapping m{};
    m.transparent = int16_t(s.transparent);
    m.unused = nextSetting;
    m.flipU = int16_t(s.flipU);
    m.flipV = int16_t(s.flipV);
    m.mirrorU = int16_t(s.mirrorU);
    m.mirrorV = int16_t(s.mirrorV);
    m.colourTable = colourTable;
    m.texture = image;
    return m;
}
