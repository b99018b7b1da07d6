#include "design/glyph_bitmaps.h"

#include "app/drawing.h"
#include "platform/gdi.h"
#include "raster/offscreen.h"

namespace {

constexpr Colour WHITE_INK{0xFFFF, 0xFFFF, 0xFFFF};
constexpr Colour BLACK_INK{0, 0, 0};

const GlyphBitmaps* g_live = nullptr;

// Off-screen ports take the screen's format; the glyphs are kept in one bit
// per pixel, as the masks are. A port's first bitmap came with its context,
// which is monochrome, so a port re-made over it is monochrome too.
int16_t MakeMonochrome(O_Offscreen* port, const Rect& rect) {
    HGDIOBJ previous = SelectObject(port->dc, port->savedBitmap);
    if (previous && previous != port->savedBitmap) DeleteObject(previous);
    port->bitmap = 0;
    return port->Resize(rect, 0);
}

// Drawing goes through the layer's one current context, which the port takes
// over while it draws. Everything the layer made meanwhile lives in the
// port's context, so the caller's record comes back whole afterwards (its
// pattern bitmap is kept out of reach, or the pattern change would free it).
void DrawInverted(O_Offscreen* port, uint8_t character, const Rect& square) {
    const DrawStateRecord caller = DrawState;
    DrawState.patternBitmap = 0;
    DrawState.pattern = 0;

    port->BeginDrawing();
    SetFillPattern(FILL_SOLID);
    SetPenMode(PEN_MODE_COPY);
    SetForeColor(WHITE_INK);
    PaintRect(square);
    SetForeColor(BLACK_INK);
    SetBackMode(BackModeTransparent);
    SetTextFont(GLYPH_BITMAP_FONT, GLYPH_BITMAP_SIZE, 0);
    DrawCharAt(char(character), Point{0, 0});
    SetPenMode(PEN_MODE_NOT_XOR);
    PaintRect(square);
    port->EndDrawing();

    if (DrawState.patternBitmap) DeleteObject(DrawState.patternBitmap);
    DrawState = caller;
}

}  // namespace

O_Offscreen* MakeGlyphBitmap(uint8_t character) {
    const Rect square = {0, 0, GLYPH_BITMAP_SIZE, GLYPH_BITMAP_SIZE};
    O_Offscreen* port = new O_Offscreen;
    if (!port) return nullptr;
    if (port->Init(square, 1, nullptr) != 0 || MakeMonochrome(port, square) != 0) {
        port->Delete();
        return nullptr;
    }
    port->depth = 1;
    DrawInverted(port, character, square);
    return port;
}

void MakeGlyphBitmaps(GlyphBitmaps* set) {
    for (int16_t i = 0; i < GLYPH_BITMAP_COUNT; ++i) set->bitmaps[i] = MakeGlyphBitmap(GLYPH_BITMAP_CHARACTERS[i]);
    g_live = set;
}

void DeleteGlyphBitmaps(GlyphBitmaps* set) {
    for (O_Offscreen*& b : set->bitmaps) {
        if (b) b->Delete();
        b = nullptr;
    }
    if (g_live == set) g_live = nullptr;
}

O_Offscreen* GlyphBitmapOf(const GlyphBitmaps* set, uint8_t character) {
    if (!set) return nullptr;
    for (int16_t i = 0; i < GLYPH_BITMAP_COUNT; ++i)
        if (GLYPH_BITMAP_CHARACTERS[i] == character) return set->bitmaps[i];
    return nullptr;
}

void BlitGlyphBitmap(const GlyphBitmaps* set, uint8_t character, const Rect& d) {
    O_Offscreen* glyph = GlyphBitmapOf(set, character);
    HDC target = CurrentDrawDC();
    if (!glyph || !target) return;
    BitBlt(target, d.left, d.top, d.right - d.left, d.bottom - d.top, glyph->dc, 0, 0, SRCINVERT);
}

void BlitDocumentGlyph(uint8_t character, const Rect& destination) {
    BlitGlyphBitmap(g_live, character, destination);
}
