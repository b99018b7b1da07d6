// Block transfers inside the layer: rows of pixel values, ternary raster
// operations and the conversion of pixels between formats, shared by the
// blits and the device-independent bitmap transfers.
#pragma once

#include "platform/gdi_internal.h"

#include <vector>

namespace gdi {

constexpr uint8_t RopCode(DWORD rop) { return uint8_t((rop >> 16) & 0xFF); }
constexpr bool RopUsesSource(uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }
constexpr bool RopUsesPattern(uint8_t code) { return (((code >> 4) ^ code) & 0x0F) != 0; }

// The ternary operation's truth table applied bitwise to pattern, source and
// destination values (unmasked).
uint32_t ApplyRop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);
// The binary operation of a ternary one that ignores its source.
int Rop3ToRop2(uint8_t code);

// n pixel values of row y from x0 on.
void ReadRow(const BitmapObj& bitmap, int y, int x0, int n, uint32_t* out);
// Combines src (src[0] goes to x0) into [x0, x1) of row y; pattern may be
// null when the operation does not use it.
void WriteRow(BitmapObj& bitmap, int y, int x0, int x1, const uint32_t* src, uint8_t code,
              const SpanPaint* pattern);

// Turns source pixel values into destination ones: the same format copies;
// monochrome sources take the destination's text (0) and back (1) colours;
// monochrome destinations get 1 where the source shows its DC's back colour.
struct SourceMap {
    enum Kind : uint8_t { Identity, Table, ToMono, ViaRgb } kind;
    PixelFormat from, to;
    uint32_t bkValue;
    std::vector<uint32_t> table;
    void Apply(uint32_t* values, int n) const;
};
// srcDc may be null: a source without a DC has a white back colour.
SourceMap MakeSourceMap(const DcObj* srcDc, PixelFormat srcFormat, const DcObj* dst);

// Copies w x h pixels from (sx, sy) of src to (x, y) of the DC's surface, all
// in surface coordinates, through the DC's clip.
void BlitBitmap(DcObj* dst, int x, int y, int w, int h, const BitmapObj& src, const DcObj* srcDc,
                int sx, int sy, uint8_t code);
// The same, scaled; negative extents mirror.
void StretchBitmap(DcObj* dst, int x, int y, int w, int h, const BitmapObj& src, const DcObj* srcDc,
                   int sx, int sy, int sw, int sh, uint8_t code);

}  // namespace gdi
