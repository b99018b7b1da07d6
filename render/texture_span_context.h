// SpanContext: what both texture fillers (perspective and integer) set up
// once per polygon before walking its rows: the target's rows and clip, the
// texture's size and locked rows, the colour table and the span routine picked
// from TextureSpanTable. DrawTexturedSpan then hands one row's run to that
// routine; the fillers never touch pixels themselves.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "raster/pixel_format.h"
#include "raster/shade_tables.h"
#include "raster/textured_spans.h"

class O_Offscreen;
class O_Pixmap;
struct ShadeLevel;

// How a texture is laid onto a polygon, filled by the face and feature
// drawing.
struct TextureMapping {
    int16_t transparent;  // texel 0 is not drawn
    int16_t unused;       // the texture's next setting, not read here
    int16_t flipU;        // u becomes (width - 1) - u
    int16_t flipV;        // v becomes (height - 1) - v
    int16_t mirrorU;      // the mirrored span routines
    int16_t mirrorV;
    const ShadeLevel* colourTable;  // the shade level that turns texels into pixels
    O_Pixmap* texture;              // 8-bit texels
    // Appended by the face drawing for its callers; the fillers read neither.
    Rect levelRect;                 // the texture's level-0 rectangle
    Colour averageColour;
};

struct SpanContext {
    const TextureMapping* mapping = nullptr;
    O_Offscreen* target = nullptr;
    uint8_t* const* textureRows = nullptr;  // filled while the texture is locked
    int16_t xOffset = 0, yOffset = 0;       // window coordinates to bitmap columns and rows
    int32_t rowBytes = 0;
    int16_t pixelType = 0;                  // 2 to 7
    int16_t column = 0;                     // 0 to 5
    uint16_t uMask = 0, vMask = 0;
    int16_t width = 0, height = 0;
    const ShadeLevel* colourTable = nullptr;
    ShadeSpanTables tables[2] = {};         // the colour table's span tables by row parity
    TextureSpanFn span = nullptr;
    // The format and the clip rectangle cut to the bitmap (window coordinates,
    // right and bottom exclusive): no run leaves the target's rows.
    PixelFormat format = PixelFormat::Bits8;
    uint8_t* const* rows = nullptr;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    TextureSpanRecord run{};  // the texture's fields, filled once
    int32_t heldIndex = -1;   // the frame's held copy of this context, once one of its spans is held
    uint32_t heldRound = 0;   // the round of held spans that copy belongs to
};

// Fills everything but the texture rows. False when the polygon cannot be
// drawn textured: no target rows in a format with textured spans (1 and 2
// bits per pixel have none; depth 0 counts as 8 bits), no texture, a texture
// level narrower or lower than 1 texel (or wider than 32767), no colour
// tables for the target's format.
bool SetupSpanContext(const TextureMapping& mapping, O_Offscreen* target, SpanContext* out);

// Locks the texture's rows into the context for its lifetime, on every exit.
class TextureRowsLock {
public:
    explicit TextureRowsLock(SpanContext* context);
    ~TextureRowsLock();
    TextureRowsLock(const TextureRowsLock&) = delete;
    TextureRowsLock& operator=(const TextureRowsLock&) = delete;
    bool Locked() const { return context_->textureRows != nullptr; }

private:
    SpanContext* context_;
};

// Hands the run of row y (window coordinates) from pixel x0 up to x1 to the
// span routine: u, v at pixel x0 and their steps per pixel (16.16 texels).
// The run is first cut to the clip rectangle; a left end cut by r pixels
// starts r steps further into the texture. The dither phase follows y, as the
// flat fillers' does, so textured and flat faces share it.
void DrawTexturedSpan(SpanContext& context, int64_t y, int64_t x0, int64_t x1, int64_t u, int64_t du,
                      int64_t v, int64_t dv);

// Hands a run already cut to the clip rectangle (row y, pixels first up to
// end, window coordinates, at least one pixel) to the span routine, with u
// and v at pixel first.
void RunTexturedSpan(SpanContext& context, int64_t y, int64_t first, int64_t end, Fixed u, Fixed du, Fixed v,
                     Fixed dv);
