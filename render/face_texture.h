// The texture of a face side, laid over its polygon by the perspective
// texture filler into the render target: the side's clipped texture
// coordinates, the object's projected points and depth records, the texture's
// settings and the side's shade level.
#pragma once

#include <cstdint>

class O_Face;
class O_PolySet;
class O_RenderContext;

// Draws the texture of side 0 or 2 of a prepared face through the window,
// the polygon taken in reverse order when inner. True when the filler drew
// it (or passed it over as nothing to draw); false when the face, its
// texture or the render target cannot take it.
bool DrawFaceTexture(O_Face* face, O_RenderContext* context, O_PolySet* window, int16_t side, int16_t inner);
