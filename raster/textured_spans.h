// Textured span routines: one horizontal run of an 8-bit texture, mapped
// affinely, looked up in a shade table and written straight into bitmap
// memory. One routine per addressing mode and pixel format, all made from one
// template, picked from TextureSpanTable[mode][column].
#pragma once

#include <array>
#include <cstdint>

#include "core/types.h"
#include "raster/pixel_format.h"

// What the renderer fills for every span (the renderer's span run is this record).
struct TextureSpanRecord {
    int16_t count;             // pixels to write, 0 or more
    Fixed u;                   // texture column at the first pixel
    Fixed du;                  // change of u per pixel
    Fixed v;                   // texture row at the first pixel
    Fixed dv;
    const void* tableA;        // 216 (or more) entries of the column's entry type
    const void* tableB;        // second table of the 8-bit and packed 4-bit columns
    uint8_t* destination;      // first pixel, or the byte holding it (packed 4 bits)
    uint8_t* planarDestination;  // plane-0 byte holding the first pixel (planar)
    uint16_t uMask;            // width - 1
    uint16_t width;
    uint16_t vMask;            // height - 1
    uint16_t height;
    uint8_t* const* textureRows;  // one pointer per texture row
    int32_t planeStep;         // bytes from a row of one plane to the same row of the next
    // When not 0: every texture row y below height starts at textureRows[0] +
    // y * rowPitch, and the pitch is a power of two (EvenRowPitch). The
    // power-of-two routines then address texels without the row table.
    int32_t rowPitch;
};

// The renderer's name for the same record.
using SpanRun = TextureSpanRecord;

using TextureSpanFn = void (*)(const TextureSpanRecord*);

// Index of the first pixel within its destination byte: 0 or 1 for packed
// 4 bits (0 the high nibble), 0 to 7 for planar (0 bit 7). Set before each call.
extern int16_t SpanFirstPixel;
// The pixel type the renderer chose; the routines do not read it.
extern int16_t SpanPixelType;

// Row bits of the table.
enum : int {
    SPAN_MIRROR_V = 1,
    SPAN_MIRROR_U = 2,
    SPAN_TRANSPARENT = 4,
    SPAN_POW2 = 8,
};

// Column of a pixel format in the table.
constexpr int SpanColumn(PixelFormat f) {
    switch (f) {
    case PixelFormat::Packed4: return 0;
    case PixelFormat::Bits8: return 1;
    case PixelFormat::Bits16: return 2;
    case PixelFormat::Bits24: return 3;
    case PixelFormat::Bits32: return 4;
    case PixelFormat::Planar4: return 5;
    }
    return 1;
}

// Column of a target by planes and bits per pixel: a target of depth 0 counts
// as 8 bits; -1 for formats without textured spans.
constexpr int SpanColumnOf(int planes, int bitsPerPixel) {
    if (planes * bitsPerPixel == 0) return 1;
    PixelFormat f{};
    return FormatFromLayout(planes, bitsPerPixel, &f) ? SpanColumn(f) : -1;
}

template <PixelFormat F, int Mode>
void TextureSpan(const TextureSpanRecord* r);

// [row][column]: row = mirror v + 2 mirror u + 4 transparent + 8 power of two.
extern const std::array<std::array<TextureSpanFn, 6>, 16> TextureSpanTable;

// The routines under their names: TextureSpan<format>_<mode>.
#define ZS_SPAN_NAMES(Name, F)                                                                          \
    inline constexpr TextureSpanFn TextureSpan##Name##_Repeat = &TextureSpan<F, 0>;                     \
    inline constexpr TextureSpanFn TextureSpan##Name##_MirrorV = &TextureSpan<F, 1>;                    \
    inline constexpr TextureSpanFn TextureSpan##Name##_MirrorU = &TextureSpan<F, 2>;                    \
    inline constexpr TextureSpanFn TextureSpan##Name##_MirrorUMirrorV = &TextureSpan<F, 3>;             \
    inline constexpr TextureSpanFn TextureSpan##Name##_Transparent = &TextureSpan<F, 4>;                \
    inline constexpr TextureSpanFn TextureSpan##Name##_TransparentMirrorV = &TextureSpan<F, 5>;         \
    inline constexpr TextureSpanFn TextureSpan##Name##_TransparentMirrorU = &TextureSpan<F, 6>;         \
    inline constexpr TextureSpanFn TextureSpan##Name##_TransparentMirrorUMirrorV = &TextureSpan<F, 7>;  \
    inline constexpr TextureSpanFn TextureSpan##Name##_Pow2 = &TextureSpan<F, 8>;                       \
    inline constexpr TextureSpanFn TextureSpan##Name##_Pow2MirrorV = &TextureSpan<F, 9>;                \
    inline constexpr TextureSpanFn TextureSpan##Name##_Pow2MirrorU = &TextureSpan<F, 10>;               \
    inline constexpr TextureSpanFn TextureSpan##Name##_Pow2MirrorUMirrorV = &TextureSpan<F, 11>;        \
    inline constexpr TextureSpanFn TextureSpan##Name##_Pow2Transparent = &TextureSpan<F, 12>;           \
    inline constexpr TextureSpanFn TextureSpan##Name##_Pow2TransparentMirrorV = &TextureSpan<F, 13>;    \
    inline constexpr TextureSpanFn TextureSpan##Name##_Pow2TransparentMirrorU = &TextureSpan<F, 14>;    \
    inline constexpr TextureSpanFn TextureSpan##Name##_Pow2TransparentMirrorUMirrorV = &TextureSpan<F, 15>;

ZS_SPAN_NAMES(Packed4, PixelFormat::Packed4)
ZS_SPAN_NAMES(8, PixelFormat::Bits8)
ZS_SPAN_NAMES(16, PixelFormat::Bits16)
ZS_SPAN_NAMES(24, PixelFormat::Bits24)
ZS_SPAN_NAMES(32, PixelFormat::Bits32)
ZS_SPAN_NAMES(Planar4, PixelFormat::Planar4)
#undef ZS_SPAN_NAMES

// The pitch for TextureSpanRecord::rowPitch: the distance between rows when
// all `height` rows lie that far apart and it is a power of two, else 0.
int32_t EvenRowPitch(uint8_t* const* rows, int32_t height);

// The coordinate the span routines reach k pixels into a run that starts
// at c with step d, along an axis of n texels: a run started there with it
// writes what the longer run writes from that pixel on. Powers of two take
// wrapping adds; other sizes are walked pixel by pixel, brought back into
// their period as the routines do (stepFirst: the packed and planar
// routines, which step before they sample).
Fixed SpanCoordinateAfter(Fixed c, Fixed d, int32_t k, int32_t n, bool mirror, bool pow2, bool stepFirst);

// The texel index along one axis of n texels, for any size (the coordinate is
// brought back into one period and stays there) or a power of two (masked).
// Exposed for the renderer's picking, which must agree with the spans.
int32_t TexelIndex(uint32_t* coordinate, int32_t n, bool mirror, bool pow2);
