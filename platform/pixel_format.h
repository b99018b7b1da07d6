// Pixel access for every format as one template: Get/Put of a pixel value on
// a row, and WithFormat to run a template once per format. The span writer,
// the blits and the DIB transfers are written once against this.
#pragma once

#include "platform/gdi_internal.h"

#include <type_traits>

namespace gdi {

template <PixelFormat F>
struct Pixels;

// Bitmap rows: planes of a row follow each other, widthBytes apart.
template <>
struct Pixels<PixelFormat::Mono1> {
    static constexpr uint32_t MASK = 1;
    static uint32_t Get(const uint8_t* row, int x, int) { return (row[x >> 3] >> (7 - (x & 7))) & 1u; }
    static void Put(uint8_t* row, int x, int, uint32_t v) {
        uint8_t bit = uint8_t(0x80u >> (x & 7));
        row[x >> 3] = (v & 1) ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
    }
};

template <>
struct Pixels<PixelFormat::Planar4> {
    static constexpr uint32_t MASK = 15;
    static uint32_t Get(const uint8_t* row, int x, int wb) {
        uint32_t v = 0;
        for (int p = 0; p < 4; ++p) v |= Pixels<PixelFormat::Mono1>::Get(row + p * wb, x, wb) << p;
        return v;
    }
    static void Put(uint8_t* row, int x, int wb, uint32_t v) {
        for (int p = 0; p < 4; ++p) Pixels<PixelFormat::Mono1>::Put(row + p * wb, x, wb, v >> p);
    }
};

template <>
struct Pixels<PixelFormat::Packed4> {
    static constexpr uint32_t MASK = 15;
    static uint32_t Get(const uint8_t* row, int x, int) {
        return (x & 1) ? (row[x >> 1] & 15u) : (row[x >> 1] >> 4);
    }
    static void Put(uint8_t* row, int x, int, uint32_t v) {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? uint8_t((b & 0xF0) | (v & 15)) : uint8_t((b & 0x0F) | ((v & 15) << 4));
    }
};

template <>
struct Pixels<PixelFormat::Indexed8> {
    static constexpr uint32_t MASK = 0xFF;
    static uint32_t Get(const uint8_t* row, int x, int) { return row[x]; }
    static void Put(uint8_t* row, int x, int, uint32_t v) { row[x] = uint8_t(v); }
};

template <>
struct Pixels<PixelFormat::Rgb565> {
    static constexpr uint32_t MASK = 0xFFFF;
    static uint32_t Get(const uint8_t* row, int x, int) {
        return uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
    }
    static void Put(uint8_t* row, int x, int, uint32_t v) {
        row[2 * x] = uint8_t(v);
        row[2 * x + 1] = uint8_t(v >> 8);
    }
};

template <>
struct Pixels<PixelFormat::Bgr24> {
    static constexpr uint32_t MASK = 0xFFFFFF;
    static uint32_t Get(const uint8_t* row, int x, int) {
        const uint8_t* p = row + 3 * x;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    static void Put(uint8_t* row, int x, int, uint32_t v) {
        uint8_t* p = row + 3 * x;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    }
};

template <>
struct Pixels<PixelFormat::Bgrx32> {
    static constexpr uint32_t MASK = 0xFFFFFF;
    static uint32_t Get(const uint8_t* row, int x, int) {
        const uint8_t* p = row + 4 * x;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
    static void Put(uint8_t* row, int x, int, uint32_t v) {
        uint8_t* p = row + 4 * x;
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = 0;
    }
};

template <PixelFormat F>
using FormatTag = std::integral_constant<PixelFormat, F>;

// Calls fn(FormatTag<F>{}) for the run-time format.
template <class Fn>
decltype(auto) WithFormat(PixelFormat format, Fn&& fn) {
    switch (format) {
    case PixelFormat::Mono1: return fn(FormatTag<PixelFormat::Mono1>{});
    case PixelFormat::Planar4: return fn(FormatTag<PixelFormat::Planar4>{});
    case PixelFormat::Packed4: return fn(FormatTag<PixelFormat::Packed4>{});
    case PixelFormat::Indexed8: return fn(FormatTag<PixelFormat::Indexed8>{});
    case PixelFormat::Rgb565: return fn(FormatTag<PixelFormat::Rgb565>{});
    case PixelFormat::Bgr24: return fn(FormatTag<PixelFormat::Bgr24>{});
    case PixelFormat::Bgrx32: break;
    }
    return fn(FormatTag<PixelFormat::Bgrx32>{});
}

// Bytes per pixel of the formats whose pixels are whole bytes, else 0.
constexpr int WholeBytesPerPixel(PixelFormat f) {
    switch (f) {
    case PixelFormat::Indexed8: return 1;
    case PixelFormat::Rgb565: return 2;
    case PixelFormat::Bgr24: return 3;
    case PixelFormat::Bgrx32: return 4;
    default: return 0;
    }
}

// The 16 colours of 4-bit screens, in index order.
extern const COLORREF VGA_COLOURS[16];

// Squared distance of two RGB colours, the measure of every nearest-colour match.
constexpr uint32_t ColourDistance(COLORREF a, COLORREF b) {
    int dr = int(GetRValue(a)) - int(GetRValue(b));
    int dg = int(GetGValue(a)) - int(GetGValue(b));
    int db = int(GetBValue(a)) - int(GetBValue(b));
    return uint32_t(dr * dr + dg * dg + db * db);
}

}  // namespace gdi
