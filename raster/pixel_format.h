// The six pixel formats the raster back end writes directly, their traits,
// and the view of a port's rows that spans, lines and fillers write through.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/types.h"

static_assert(std::endian::native == std::endian::little,
              "bitmap words are stored little-endian through plain loads and stores");

enum class PixelFormat : uint8_t { Packed4, Planar4, Bits8, Bits16, Bits24, Bits32 };

// Format from planes and bits per pixel; false for formats without fillers.
constexpr bool FormatFromLayout(int planes, int bitsPerPixel, PixelFormat* out) {
    switch (planes * bitsPerPixel) {
    case 4:
        if (planes == 4) { *out = PixelFormat::Planar4; return true; }
        if (planes == 1) { *out = PixelFormat::Packed4; return true; }
        return false;
    case 8:  if (planes == 1) { *out = PixelFormat::Bits8; return true; } return false;
    case 16: if (planes == 1) { *out = PixelFormat::Bits16; return true; } return false;
    case 24: if (planes == 1) { *out = PixelFormat::Bits24; return true; } return false;
    case 32: if (planes == 1) { *out = PixelFormat::Bits32; return true; } return false;
    default: return false;
    }
}

// Per-format facts shared by spans, lines and fillers.
template <PixelFormat F>
struct PixelTraits {
    static constexpr int planes = F == PixelFormat::Planar4 ? 4 : 1;
    static constexpr int bitsPerPixel =                       // per plane
        F == PixelFormat::Packed4 ? 4 : F == PixelFormat::Planar4 ? 1
        : F == PixelFormat::Bits8 ? 8 : F == PixelFormat::Bits16 ? 16
        : F == PixelFormat::Bits24 ? 24 : 32;
    // Pixels per 32-bit word; 1 for the formats written pixel by pixel.
    static constexpr int pixelsPerWord =
        (F == PixelFormat::Bits24 || F == PixelFormat::Bits32) ? 1 : 32 / bitsPerPixel;
    static constexpr bool wordFormat = pixelsPerWord > 1;
    static constexpr int bytesPerPixel = F == PixelFormat::Bits24 ? 3 : 4;  // direct formats only

    // Bits of pixel j within a little-endian 32-bit word (pixel order, not bit order:
    // in packed 4-bit and planar bytes the left pixel takes the high bits).
    static constexpr uint32_t PixelMask(int j) {
        if constexpr (F == PixelFormat::Packed4)
            return uint32_t(0xF) << (8 * (j / 2) + ((j & 1) ? 0 : 4));
        else if constexpr (F == PixelFormat::Planar4)
            return uint32_t(1) << (8 * (j / 8) + 7 - (j % 8));
        else if constexpr (F == PixelFormat::Bits8)
            return uint32_t(0xFF) << (8 * j);
        else if constexpr (F == PixelFormat::Bits16)
            return uint32_t(0xFFFF) << (16 * j);
        else
            return 0xFFFFFFFFu;
    }
    // Left mask of index i keeps pixels 0 .. i-1; right mask of index e keeps e .. p-1;
    // both are 0 at index 0 (and at p, where nothing is kept).
    static constexpr std::array<uint32_t, pixelsPerWord + 1> MakeLeft() {
        std::array<uint32_t, pixelsPerWord + 1> t{};
        for (int i = 1; i < pixelsPerWord; ++i)
            for (int j = 0; j < i; ++j) t[i] |= PixelMask(j);
        return t;
    }
    static constexpr std::array<uint32_t, pixelsPerWord + 1> MakeRight() {
        std::array<uint32_t, pixelsPerWord + 1> t{};
        for (int e = 1; e < pixelsPerWord; ++e)
            for (int j = e; j < pixelsPerWord; ++j) t[e] |= PixelMask(j);
        return t;
    }
    static constexpr std::array<uint32_t, pixelsPerWord + 1> leftMask = MakeLeft();
    static constexpr std::array<uint32_t, pixelsPerWord + 1> rightMask = MakeRight();
    // Screen-door keep masks (set bits stay) for even and odd rows.
    static constexpr uint32_t doorKeep[2] = {
        F == PixelFormat::Packed4 ? 0xF0F0F0F0u : F == PixelFormat::Planar4 ? 0xAAAAAAAAu
        : F == PixelFormat::Bits8 ? 0xFF00FF00u : 0xFFFF0000u,
        F == PixelFormat::Packed4 ? 0x0F0F0F0Fu : F == PixelFormat::Planar4 ? 0x55555555u
        : F == PixelFormat::Bits8 ? 0x00FF00FFu : 0x0000FFFFu};
};

// Calls fn with the format as a compile-time constant: fn(std::integral_constant<...>).
template <class Fn>
decltype(auto) WithFormat(PixelFormat f, Fn&& fn) {
    switch (f) {
    case PixelFormat::Packed4: return fn(std::integral_constant<PixelFormat, PixelFormat::Packed4>{});
    case PixelFormat::Planar4: return fn(std::integral_constant<PixelFormat, PixelFormat::Planar4>{});
    case PixelFormat::Bits8: return fn(std::integral_constant<PixelFormat, PixelFormat::Bits8>{});
    case PixelFormat::Bits16: return fn(std::integral_constant<PixelFormat, PixelFormat::Bits16>{});
    case PixelFormat::Bits24: return fn(std::integral_constant<PixelFormat, PixelFormat::Bits24>{});
    case PixelFormat::Bits32: break;
    }
    return fn(std::integral_constant<PixelFormat, PixelFormat::Bits32>{});
}

inline uint32_t LoadWord(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline void StoreWord(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// What the writers need of a port: one pointer per row (plane 0), the plane step,
// the bitmap's size in pixels and rows, and the origin.
struct RasterSurface {
    uint8_t* const* rows = nullptr;
    int32_t widthBytes = 0;  // bytes of one row of one plane; the planar plane step
    int32_t width = 0;       // pixels per row as stored
    int32_t height = 0;
    int16_t originX = 0;
    int16_t originY = 0;
};

// Pixel-format block of a port: the layout of its bitmap memory.
struct PixelFormatBlock {
    uint8_t** rowArray = nullptr;  // element block of the row table, one pointer per row
    int16_t width = 0;
    int16_t height = 0;
    int16_t widthBytes = 0;
    uint8_t* bits = nullptr;       // row 0, plane 0
    int16_t planes = 0;
    int16_t bitsPerPixel = 0;
    int16_t segmentStep = 0;       // flat memory: always 0
    int16_t scansPerSegment = 0;
    int16_t fillBytes = 0;
    int16_t directAccess = 0;      // 1 when every row pointer was verified
};

inline RasterSurface SurfaceOf(const PixelFormatBlock& b) {
    RasterSurface s;
    s.rows = b.rowArray;
    s.widthBytes = b.widthBytes;
    s.width = b.width;
    s.height = b.height;
    return s;
}
