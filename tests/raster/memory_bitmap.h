// A bitmap in plain memory in any of the six formats, rows top-down and 8-byte
// aligned like the platform's, with a guard band after the last row.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "raster/pixel_format.h"

// The pointers in rows lead into store, so store must keep its size once the constructor is done.
struct MemoryBitmap {
    PixelFormat format;
    int width, height, widthBytes, planes;
    std::vector<uint64_t> store;  // 8-byte aligned
    std::vector<uint8_t*> rows;
    static constexpr int GUARD = 64;

    MemoryBitmap(PixelFormat f, int w, int h) : format(f), width(w), height(h) {
        int bpp = BitsPerPixel(f);
        planes = f == PixelFormat::Planar4 ? 4 : 1;
        // Rounds the bits of a row up to whole 8-byte words: 5 pixels of 24 bits are 120 bits, so
        // two words or 16 bytes. For Planar4 this is the width of one plane, and a row holds its
        // four planes one after another.
        widthBytes = ((w * bpp + 63) / 64) * 8;
        // The added word keeps the guard band whole even if the division by 8 rounds down.
        store.assign((widthBytes * planes * h + GUARD) / 8 + 1, 0);
        for (int y = 0; y < h; ++y) rows.push_back(Bytes() + y * widthBytes * planes);
        std::memset(Bytes() + widthBytes * planes * h, 0xA5, GUARD);
    }
    static int BitsPerPixel(PixelFormat f) {
        switch (f) {
        case PixelFormat::Packed4: return 4;
        case PixelFormat::Planar4: return 1;
        case PixelFormat::Bits8: return 8;
        case PixelFormat::Bits16: return 16;
        case PixelFormat::Bits24: return 24;
        case PixelFormat::Bits32: return 32;
        }
        return 0;
    }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(store.data()); }
    // The surface only borrows rows, so it must not be used after the bitmap is gone.
    RasterSurface Surface() {
        RasterSurface s;
        s.rows = rows.data();
        s.widthBytes = widthBytes;
        s.width = width;
        s.height = height;
        return s;
    }
    // Finds writes that land up to 64 bytes past the last row. Writes into a row's padding or
    // before the first row go unnoticed.
    bool GuardIntact() {
        const uint8_t* g = Bytes() + widthBytes * planes * height;
        for (int i = 0; i < GUARD; ++i)
            if (g[i] != 0xA5) return false;
        return true;
    }
    // Stops short of the guard band, so GuardIntact still holds afterwards.
    void Fill(uint8_t byte) { std::memset(Bytes(), byte, widthBytes * planes * height); }

    // Coordinates are not checked and must lie inside the bitmap.
    uint32_t Get(int x, int y) const {
        const uint8_t* r = rows[y];
        switch (format) {
        // The left pixel of a pair is the high half of the byte.
        case PixelFormat::Packed4: return (x & 1) ? r[x / 2] & 0xF : r[x / 2] >> 4;
        case PixelFormat::Planar4: {
            uint32_t v = 0;
            // Plane k supplies bit k of the value. For x = 10 that is bit 5 of byte 1 in each
            // plane, since the leftmost pixel is the highest bit.
            for (int k = 0; k < 4; ++k) v |= ((r[k * widthBytes + x / 8] >> (7 - x % 8)) & 1u) << k;
            return v;
        }
        case PixelFormat::Bits8: return r[x];
        case PixelFormat::Bits16: return r[2 * x] | (r[2 * x + 1] << 8);
        case PixelFormat::Bits24: return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
        case PixelFormat::Bits32: {
            uint32_t v;
            std::memcpy(&v, r + 4 * x, 4);
            return v;
        }
        }
        return 0;
    }
    // One character per pixel of a row: '.' for 0, '#' for any other value.
    std::string Row(int y, int x0, int x1) const {
        std::string s;
        for (int x = x0; x < x1; ++x) s += Get(x, y) ? '#' : '.';
        return s;
    }
    // The rows of the whole bitmap between x0 and x1, one line each.
    std::string Covered(int x0, int x1) const {
        std::string s;
        for (int y = 0; y < height; ++y) s += Row(y, x0, x1) + "\n";
        return s;
    }
};

inline const char* FormatName(PixelFormat f) {
    switch (f) {
    case PixelFormat::Packed4: return "Packed4";
    case PixelFormat::Planar4: return "Planar4";
    case PixelFormat::Bits8: return "Bits8";
    case PixelFormat::Bits16: return "Bits16";
    case PixelFormat::Bits24: return "Bits24";
    case PixelFormat::Bits32: return "Bits32";
    }
    return "?";
}

constexpr PixelFormat ALL_FORMATS[] = {PixelFormat::Packed4, PixelFormat::Planar4, PixelFormat::Bits8,
                                       PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32};

// The fill pattern that gives every pixel of a format the value v.
inline uint32_t SolidOf(PixelFormat f, uint32_t v) {
    switch (f) {
    case PixelFormat::Packed4:
    // Repeats the 4-bit value eight times, so 6 becomes 0x66666666 and every position in the
    // pattern gives the same pixel.
    case PixelFormat::Planar4: return (v & 0xF) * 0x11111111u;
    case PixelFormat::Bits8: return (v & 0xFF) * 0x01010101u;
    case PixelFormat::Bits16: return (v & 0xFFFF) * 0x00010001u;
    default: return v;
    }
}

// The bits of a value that a pixel of the format can hold, and so the largest value Get can return
// for it.
inline uint32_t ValueMask(PixelFormat f) {
    switch (f) {
    case PixelFormat::Packed4:
    case PixelFormat::Planar4: return 0xF;
    case PixelFormat::Bits8: return 0xFF;
    case PixelFormat::Bits16: return 0xFFFF;
    case PixelFormat::Bits24: return 0xFFFFFF;
    default: return 0xFFFFFFFF;
    }
}
