#include "raster/fill_spans.h"

#include <cwchar>

namespace {

// Plane k's word for a 16-bit half: bit k of nibble (x AND 3) for every pixel x,
// the nibbles taken from the most significant down, leftmost pixel in bit 7.
uint32_t PlaneWord(uint32_t half, int k) {
    uint32_t byte = 0;
    for (int x = 0; x < 8; ++x) {
        uint32_t nibble = (half >> (12 - 4 * (x & 3))) & 0xF;
        if ((nibble >> k) & 1) byte |= 0x80u >> x;
    }
    return byte * 0x01010101u;
}

// Stores a 32-bit word at every 4-byte position of [at, at + 4 * words).
// Long runs go to the C library's fills, which use the widest stores the
// processor has: memset when the word is one byte repeated (solid colours
// of the byte formats, black and white, greys in 32 bits), wmemset (32-bit
// wide characters here) for any other word at an aligned address.
void StoreWords(uint8_t* at, int words, uint32_t w) {
    if (words >= 16) {
        if (w == (w & 0xFF) * 0x01010101u) {
            std::memset(at, int(w & 0xFF), size_t(words) * 4);
            return;
        }
        if constexpr (sizeof(wchar_t) == 4) {
            if ((reinterpret_cast<uintptr_t>(at) & 3) == 0) {
                wchar_t c;
                std::memcpy(&c, &w, 4);
                std::wmemset(reinterpret_cast<wchar_t*>(at), c, size_t(words));
                return;
            }
        }
    }
    uint32_t block[4] = {w, w, w, w};
    int i = 0;
    for (; i + 4 <= words; i += 4) std::memcpy(at + 4 * i, block, 16);
    for (; i < words; ++i) StoreWord(at + 4 * i, w);
}

template <PixelFormat F, bool Door>
void FillWords(uint8_t* first, int firstIndex, int count, uint32_t w, int parity) {
    using T = PixelTraits<F>;
    constexpr int p = T::pixelsPerWord;
    const uint32_t door = Door ? T::doorKeep[parity & 1] : 0;
    auto merge = [w](uint8_t* at, uint32_t keep) {
        StoreWord(at, (LoadWord(at) & keep) | (w & ~keep));
    };
    int e = firstIndex + count;
    if (e <= p) {
        merge(first, T::leftMask[firstIndex] | (e < p ? T::rightMask[e] : 0) | door);
        return;
    }
    int lastWord = e / p, endIndex = e % p, i = 0;
    if (firstIndex != 0) {
        merge(first, T::leftMask[firstIndex] | door);
        i = 1;
    }
    if constexpr (Door) {
        for (; i < lastWord; ++i) merge(first + 4 * i, door);
    } else {
        StoreWords(first + 4 * i, lastWord - i, w);
    }
    if (endIndex != 0) merge(first + 4 * lastWord, T::rightMask[endIndex] | door);
}

}  // namespace

FillRowPatterns MakeFillRowPatterns(PixelFormat f, uint32_t pattern) {
    FillRowPatterns r;
    uint32_t hi = pattern >> 16, lo = pattern & 0xFFFF;
    switch (f) {
    case PixelFormat::Packed4:
        r.word[0] = hi | (hi << 16);
        r.word[1] = lo | (lo << 16);
        break;
    case PixelFormat::Planar4:
        for (int k = 0; k < 4; ++k) {
            r.word[2 * k] = PlaneWord(hi, k);
            r.word[2 * k + 1] = PlaneWord(lo, k);
        }
        break;
    case PixelFormat::Bits8:
        r.word[0] = pattern;
        r.word[1] = (pattern << 16) | (pattern >> 16);
        break;
    case PixelFormat::Bits16:
        r.word[0] = r.word[1] = pattern;
        break;
    case PixelFormat::Bits24:
    case PixelFormat::Bits32:
        r.word[0] = pattern;
        break;
    }
    return r;
}

template <PixelFormat F, bool Door>
void FillSpan(const FillSpanRecord& r, int16_t parity, int16_t count, const FillRowPatterns& patterns) {
    using T = PixelTraits<F>;
    if (count <= 0) return;
    if constexpr (F == PixelFormat::Planar4) {
        for (int k = 0; k < 4; ++k)
            FillWords<F, Door>(r.firstWord + k * r.bytesPerRow, r.firstIndex, count,
                               patterns.word[2 * k + (parity & 1)], parity);
    } else if constexpr (T::wordFormat) {
        FillWords<F, Door>(r.firstWord, r.firstIndex, count, patterns.word[parity & 1], parity);
    } else {
        // Direct formats: whole pixels, no masks; 24 bits never store a fourth byte.
        constexpr int bpp = T::bytesPerPixel;
        uint8_t bytes[4];
        std::memcpy(bytes, &patterns.word[0], 4);
        uint8_t* at = r.firstWord;
        int step = 1;
        if constexpr (Door) {
            uintptr_t cell = F == PixelFormat::Bits24 ? uintptr_t(at) : uintptr_t(at) / 4;
            if (((parity & 1) + (cell & 1)) & 1) {
                at += bpp;
                --count;
            }
            step = 2;
        }
        int i = 0;
        if constexpr (F == PixelFormat::Bits32 && !Door) {
            StoreWords(at, count, patterns.word[0]);
            return;
        }
        if constexpr (F == PixelFormat::Bits24 && !Door) {
            // Sixteen pixels are three 16-byte stores; the tail is stored pixel by pixel.
            // Short runs, the common case of small faces, skip building the group.
            if (count >= 16) {
                uint8_t group[48];
                for (int k = 0; k < 48; k += 3) std::memcpy(group + k, bytes, 3);
                for (; i + 16 <= count; i += 16, at += 48) std::memcpy(at, group, 48);
            }
        }
        for (; i < count; i += step, at += step * bpp) std::memcpy(at, bytes, bpp);
    }
}

template void FillSpan<PixelFormat::Packed4, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Packed4, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Planar4, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Planar4, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Bits8, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Bits8, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Bits16, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Bits16, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Bits24, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Bits24, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Bits32, false>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
template void FillSpan<PixelFormat::Bits32, true>(const FillSpanRecord&, int16_t, int16_t, const FillRowPatterns&);
