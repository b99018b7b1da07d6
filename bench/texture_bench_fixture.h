// What the texture filler benchmarks share: colour tables for every format, a
// render target over a raw bitmap, a 64 x 64 texture and small lists.
#pragma once

#include <cstdint>

#include "bench/raster_target.h"
#include "core/array.h"
#include "core/fixed.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"

// The level's pointers refer to the arrays of this same object. It must outlive any mapping that
// uses it, and a copied BenchTables would still point into the original.
struct BenchTables {
    uint8_t byte[256];
    uint16_t word[256];
    uint32_t wide[256];
    ShadeLevel level{};
    BenchTables() {
        for (int i = 0; i < 256; ++i) {
            // The product wraps at 8 bits: 15 gives 0xFF, 16 gives 0x10.
            byte[i] = uint8_t(i * 0x11);
            word[i] = uint16_t(i * 0x0101);
            wide[i] = uint32_t(i) * 0x01010101u;
        }
        for (auto& slot : level.cell)
            for (uint8_t*& c : slot) c = byte;
        level.planarA = level.planarB = level.value32 = level.value24 = wide;
        level.value16 = word;
    }
};

// A port whose rows are the raw bitmap's, clipped to it.
inline O_Offscreen* BenchPort(RasterTarget& t, PixelFormat f, int width, int height) {
    // The port borrows the target's row table, so t must outlive it. The caller disposes of the
    // port with Delete.
    O_Offscreen* port = new O_Offscreen;
    PixelFormatBlock& b = port->format;
    b.rowArray = t.rows.data();
    b.width = int16_t(width);
    b.height = int16_t(height);
    // The stride of a single plane, not of the whole row; for Planar4 the row holds four such
    // strides.
    b.widthBytes = int16_t(t.widthBytes);
    b.planes = int16_t(f == PixelFormat::Planar4 ? 4 : 1);
    b.bitsPerPixel = int16_t(f == PixelFormat::Packed4 ? 4 : f == PixelFormat::Planar4 ? 1
                             : f == PixelFormat::Bits8 ? 8 : f == PixelFormat::Bits16 ? 16
                             : f == PixelFormat::Bits24 ? 24 : 32);
    b.directAccess = 1;
    port->SetClipRect({0, 0, int16_t(width), int16_t(height)});
    return port;
}

inline O_Pixmap* BenchTexture() {
    O_Pixmap* texture = new O_Pixmap;
    texture->Init({0, 0, 64, 64}, 8);
    // The modulus keeps texels within 0 to 215: x = y = 63 gives 1260 % 216 = 180.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) texture->RowTable()[y][x] = uint8_t((x * 7 + y * 13) % 216);
    return texture;
}

inline O_Array* BenchList(const void* items, int32_t size, int n) {
    O_Array* a = new O_Array;
    a->Init(0, size, 4);
    // Items are addressed as raw bytes, so size must equal the element's sizeof. The caller
    // destroys the list.
    for (int i = 0; i < n; ++i) a->Append(static_cast<const uint8_t*>(items) + i * size);
    return a;
}
