/*
 * Derives fill and outline colours from a face's stored side colours and the context's drawing
 * options. Both face functions pick a side colour, tint it if asked and take the outline from the
 * result, so a tint reaches the outline too. White faces skip all of that.
 */
#include "render/face_shade.h"

#include <algorithm>

#include "render/render_context.h"
#include "world/face.h"
#include "world/feature_drawing.h"
#include "world/object3d.h"

namespace {

uint16_t Capped(uint32_t v) { return uint16_t(std::min<uint32_t>(0xFFFF, v)); }

// The product plus the rounding term fits 32 bits unsigned. With k = 0x7FFF and c = 0xFFFF the
// weakened part is 0x7FFF; adding 0x9000 would give 0x10FFF, which is capped at 0xFFFF.
uint16_t Weakened(uint32_t k, uint16_t c, uint16_t added) { return Capped(added + ((k * c + 0x7FFF) >> 16)); }

Colour SideColour(const O_Face* face, int16_t inner, bool lit) {
    if (lit) return inner ? face->litColourSide0 : face->litColourSide2;
    return inner ? face->colourSide0 : face->colourSide2;
}

}  // namespace

Colour TintColour(Colour c, const Tint& tint) {
    if (tint.strength < MATERIAL_TINTED) return c;
    if (tint.strength >= MATERIAL_OPAQUE) return Colour{tint.red, tint.green, tint.blue};
    const uint32_t k = ((0xFFFFu - tint.strength) * 0xFFFFu + 0x7FFF) >> 16;
    return Colour{Weakened(k, c.red, tint.red), Weakened(k, c.green, tint.green), Weakened(k, c.blue, tint.blue)};
}

Colour OutlineColour(Colour f, bool blackOutlines) {
    if (blackOutlines) return COLOUR_BLACK;
    // Each shift drops its own remainder, so 3 gives 1 rather than 2; the sum cannot pass 16 bits.
    auto q = [](uint16_t c) { return uint16_t((c >> 1) + (c >> 2)); };
    return Colour{q(f.red), q(f.green), q(f.blue)};
}

FaceColours PlainFaceColours(const O_Face* face, int16_t inner, const O_RenderContext* context, const Tint& tint) {
    if (context->Option(RO_WHITE_FACES)) return FaceColours{COLOUR_WHITE, COLOUR_BLACK};
    Colour fill = SideColour(face, inner, context->Option(RO_SHADING));
    if (context->Option(RO_TINT)) fill = TintColour(fill, tint);
    return FaceColours{fill, OutlineColour(fill, context->Option(RO_BLACK_OUTLINES))};
}

FaceColours SeeThroughFaceColours(const O_Face* face, int16_t inner, const O_RenderContext* context,
                                  const Tint& tint, Tint* handedOn, uint16_t* material) {
    *handedOn = NO_TINT;
    *material = face->material;
    // Both outputs are already set, so white faces hand on no tint and keep their own material.
    if (context->Option(RO_WHITE_FACES)) return FaceColours{COLOUR_WHITE, COLOUR_BLACK};
    Colour fill = SideColour(face, inner, context->Option(RO_SHADING));
    // The features' rule is the faces' rule with the face's material.
    if (context->Option(RO_TINT)) TintThrough(face->material, SideColour(face, inner, false), tint, &fill, handedOn, material);
    return FaceColours{fill, OutlineColour(fill, context->Option(RO_BLACK_OUTLINES))};
}
