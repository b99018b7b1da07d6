// Fill spans: one row of a polygon written straight into bitmap memory, from
// the row's pattern word (pattern spans) or on every other pixel only
// (screen-door spans, the see-through fill of tinted faces).
#pragma once

#include <cstdint>

#include "raster/pixel_format.h"

struct FillSpanRecord {
    uint8_t* firstWord = nullptr;  // word formats: the 4-byte word holding the first pixel;
                                   // 24 and 32 bits: the first pixel itself
    uint16_t firstIndex = 0;       // the first pixel's position in that word
    int16_t row = 0;
    uint8_t* rowStart = nullptr;
    uint16_t bytesPerRow = 0;      // width bytes; the planar plane step
    uint8_t spare = 0;
};

// Pattern words of one polygon by row parity. Packed 4, 8 and 16 bits: word[0]
// even rows, word[1] odd rows; 24 and 32 bits: word[0] on every row; planar:
// word[2 * plane + parity].
struct FillRowPatterns {
    uint32_t word[8] = {};
};

using FillSpanFn = void (*)(const FillSpanRecord&, int16_t parity, int16_t count,
                            const FillRowPatterns& patterns);

// The record of the run that starts at pixel x of row y.
template <PixelFormat F>
FillSpanRecord MakeFillSpanRecord(const RasterSurface& s, int x, int y) {
    using T = PixelTraits<F>;
    FillSpanRecord r;
    int px = x + s.originX;
    r.row = int16_t(y + s.originY);
    r.rowStart = s.rows[r.row];
    r.bytesPerRow = uint16_t(s.widthBytes);
    if constexpr (T::wordFormat) {
        r.firstWord = r.rowStart + (px / T::pixelsPerWord) * 4;
        r.firstIndex = uint16_t(px % T::pixelsPerWord);
    } else {
        r.firstWord = r.rowStart + px * T::bytesPerPixel;
    }
    return r;
}

// Builds the row patterns of a format from a fill pattern P.
FillRowPatterns MakeFillRowPatterns(PixelFormat f, uint32_t pattern);

template <PixelFormat F, bool Door>
void FillSpan(const FillSpanRecord& r, int16_t parity, int16_t count, const FillRowPatterns& patterns);

extern template void FillSpan<PixelFormat::Packed4, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Packed4, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Planar4, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Planar4, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Bits8, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Bits8, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Bits16, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Bits16, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Bits24, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Bits24, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Bits32, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
extern template void FillSpan<PixelFormat::Bits32, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);

inline constexpr FillSpanFn FillSpanPatternPacked4 = &FillSpan<PixelFormat::Packed4, false>;
inline constexpr FillSpanFn FillSpanScreenDoorPacked4 = &FillSpan<PixelFormat::Packed4, true>;
inline constexpr FillSpanFn FillSpanPatternPlanar4 = &FillSpan<PixelFormat::Planar4, false>;
inline constexpr FillSpanFn FillSpanScreenDoorPlanar4 = &FillSpan<PixelFormat::Planar4, true>;
inline constexpr FillSpanFn FillSpanPattern8 = &FillSpan<PixelFormat::Bits8, false>;
inline constexpr FillSpanFn FillSpanScreenDoor8 = &FillSpan<PixelFormat::Bits8, true>;
inline constexpr FillSpanFn FillSpanPattern16 = &FillSpan<PixelFormat::Bits16, false>;
inline constexpr FillSpanFn FillSpanScreenDoor16 = &FillSpan<PixelFormat::Bits16, true>;
inline constexpr FillSpanFn FillSpanPattern24 = &FillSpan<PixelFormat::Bits24, false>;
inline constexpr FillSpanFn FillSpanScreenDoor24 = &FillSpan<PixelFormat::Bits24, true>;
inline constexpr FillSpanFn FillSpanPattern32 = &FillSpan<PixelFormat::Bits32, false>;
inline constexpr FillSpanFn FillSpanScreenDoor32 = &FillSpan<PixelFormat::Bits32, true>;
