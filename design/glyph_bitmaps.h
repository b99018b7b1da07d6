// The design document's glyph bitmaps: 16 x 16 one-bit pictures of four
// characters of the button-glyph font (the Observer from above and from the
// side, and two marks of the Design View), made once per document so that
// the views copy them instead of drawing text at every redraw. A bitmap holds
// 1 where the character has ink and 0 elsewhere, so that copying it with the
// inverting raster operation draws the glyph and copying it again erases it.
#pragma once

#include <cstdint>

#include "core/types.h"

class O_Offscreen;

constexpr int16_t GLYPH_BITMAP_COUNT = 4;
constexpr int16_t GLYPH_BITMAP_SIZE = 16;
constexpr int16_t GLYPH_BITMAP_FONT = 125;  // the button-glyph font
// The characters, in the order of the document's bitmaps.
constexpr uint8_t GLYPH_BITMAP_CHARACTERS[GLYPH_BITMAP_COUNT] = {134, 135, 136, 87};

struct GlyphBitmaps {
    O_Offscreen* bitmaps[GLYPH_BITMAP_COUNT];
};

// The character in the button-glyph font at size 16, inverted, in a new
// 16 x 16 one-bit port; the drawing layer's font and modes are restored.
// Null when the port cannot be made.
O_Offscreen* MakeGlyphBitmap(uint8_t character);
// The four bitmaps; a set whose bitmaps could not all be made keeps nulls.
void MakeGlyphBitmaps(GlyphBitmaps* set);
void DeleteGlyphBitmaps(GlyphBitmaps* set);
// The set's bitmap of the character, or null.
O_Offscreen* GlyphBitmapOf(const GlyphBitmaps* set, uint8_t character);
// Copies the character's bitmap into the destination of the current drawing
// context with the inverting raster operation; nothing without one of them.
void BlitGlyphBitmap(const GlyphBitmaps* set, uint8_t character, const Rect& destination);
// The same with the bitmaps of the last set made and not yet deleted (the one
// open design document's): the form the Observer's glyph hook takes.
void BlitDocumentGlyph(uint8_t character, const Rect& destination);
