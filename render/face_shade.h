// The colours faces are drawn in: plain or lit, white with the white-faces
// option, tinted by the see-through face they are seen through, and their
// outline colour (black, or three quarters of the fill).
//
// A tint is a colour and a material code handed from a see-through face to
// everything drawn behind it: below 0x1000 no tint, 0x1000 to 0xEFFF the
// tint colour is added to a weakened colour, from 0xF000 the tint colour
// replaces it. Products are taken in 32 bits unsigned (0xFFFF x 0xFFFF).
#pragma once

#include <cstdint>

#include "core/types.h"
#include "world/feature.h"

class O_Face;
class O_RenderContext;

constexpr Colour COLOUR_WHITE = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr Colour COLOUR_BLACK = {0, 0, 0};
constexpr Tint NO_TINT = {0, 0, 0, 0};

// The tint rule for a plain face or the sky seen through a tint: the colour
// weakened by k = ((0xFFFF - m) x 0xFFFF + 0x7FFF) >> 16 with the tint
// colour added (capped at 0xFFFF); the tint colour itself from 0xF000; the
// colour unchanged below 0x1000.
Colour TintColour(Colour colour, const Tint& tint);

// c / 2 + c / 4 per channel, or black.
Colour OutlineColour(Colour fill, bool blackOutlines);

struct FaceColours {
    Colour fill;
    Colour outline;
};

// A plain opaque face seen from its side 0 (inner) or side 2: white faces
// with black outlines, else the lit colour when shading is on or the plain
// one, tinted when the tint option is on.
FaceColours PlainFaceColours(const O_Face* face, int16_t inner, const O_RenderContext* context, const Tint& tint);

// A face that may be looked through: the colours as above, but with the
// tint option the face's own material weakens and passes on the tint
// (*handedOn, NO_TINT without the option) and *material may become 0xFFFF
// (opaque behind an opaque tint).
FaceColours SeeThroughFaceColours(const O_Face* face, int16_t inner, const O_RenderContext* context,
                                  const Tint& tint, Tint* handedOn, uint16_t* material);
