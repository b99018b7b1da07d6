// Fixtures of the texture filler tests: colour tables that tell texel, row
// parity and column parity apart in every format, textures whose texel names
// its column and row, render targets over memory bitmaps, and small lists.
#pragma once

#include <initializer_list>
#include <vector>

#include "core/array.h"
#include "core/fixed.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"
#include "render/texture_span_context.h"
#include "tests/raster/memory_bitmap.h"

namespace texture_fixture {


inline constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

// Colour tables whose entries tell texel, row parity and (where the routines
// use two) the pixel's column parity apart in every format.
struct Tables {
    uint8_t cell8[4][256], cell4[4][256];
    uint32_t planar[2][256], v24[256], v32[256];
    uint16_t v16[256];
    ShadeLevel level{};
    Tables() {
        for (int t = 0; t < 256; ++t) {
            for (int c = 0; c < 4; ++c) {
                cell8[c][t] = uint8_t(t + 16 * c);
                cell4[c][t] = uint8_t(((t + 3 * (c / 2) + 7 * (c % 2)) & 0xF) * 0x11);
            }
            for (int p = 0; p < 2; ++p) {
                uint32_t bits = p ? (t ^ 0xF) : t, v = 0;
                for (int k = 0; k < 4; ++k)
                    if ((bits >> k) & 1) v |= 0xFFu << (24 - 8 * k);
                planar[p][t] = v;
            }
            v16[t] = uint16_t(0x1000 + t);
            v24[t] = 0x332200u + t;
            v32[t] = 0xAB000000u + t;
        }
        for (int c = 0; c < 4; ++c) level.cell[SLOT_8][c] = cell8[c], level.cell[SLOT_4][c] = cell4[c];
        level.planarA = planar[0];
        level.planarB = planar[1];
        level.value16 = v16;
        level.value24 = v24;
        level.value32 = v32;
    }
    // What bitmap pixel (x, y) shows for texel t.
    static uint32_t Expected(PixelFormat f, int x, int y, uint8_t t) {
        const int p = y & 1, odd = x & 1;
        switch (f) {
        case PixelFormat::Packed4: return (t + 3 * p + 7 * odd) & 0xF;
        case PixelFormat::Planar4: return (p ? (t ^ 0xF) : t) & 0xF;
        case PixelFormat::Bits8: return uint8_t(t + 16 * (2 * p + odd));
        case PixelFormat::Bits16: return 0x1000u + t;
        case PixelFormat::Bits24: return 0x332200u + t;
        case PixelFormat::Bits32: return 0xAB000000u + t;
        }
        return 0;
    }
    // The texel a drawn pixel shows, as far as the format keeps it: its low
    // 4 bits in the 4-bit formats, the whole byte otherwise.
    static int Decode(PixelFormat f, int x, int y, uint32_t pixel) {
        const int p = y & 1, odd = x & 1;
        switch (f) {
        case PixelFormat::Packed4: return (int(pixel) - 3 * p - 7 * odd) & 0xF;
        case PixelFormat::Planar4: return int(p ? (pixel ^ 0xF) : pixel) & 0xF;
        case PixelFormat::Bits8: return uint8_t(pixel - 16 * (2 * p + odd));
        case PixelFormat::Bits16: return int(pixel - 0x1000u);
        case PixelFormat::Bits24: return int(pixel - 0x332200u);
        case PixelFormat::Bits32: return int(pixel - 0xAB000000u);
        }
        return -1;
    }
    static int KeptBits(PixelFormat f) { return PackedOrPlanarFormat(f) ? 0xF : 0xFF; }
    static bool PackedOrPlanarFormat(PixelFormat f) { return f == PixelFormat::Packed4 || f == PixelFormat::Planar4; }
};

// A w x h texture, texel (x, y) = x + w y.
struct Texels {
    O_Pixmap* pixmap = new O_Pixmap;
    Texels(int w, int h) {
        EXPECT_EQ(pixmap->Init({0, 0, int16_t(w), int16_t(h)}, 8), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixmap->RowTable()[y][x] = uint8_t(x + w * y);
    }
    ~Texels() { pixmap->Delete(); }
};

// A render target whose rows are a memory bitmap, clipped to its bounds.
struct Target {
    MemoryBitmap bitmap;
    O_Offscreen* port = new O_Offscreen;
    Target(PixelFormat f, int w, int h, int planes = 0, int bits = 0) : bitmap(f, w, h) {
        PixelFormatBlock& b = port->format;
        b.rowArray = bitmap.rows.data();
        b.width = int16_t(w);
        b.height = int16_t(h);
        b.widthBytes = int16_t(bitmap.widthBytes);
        b.bits = bitmap.Bytes();
        b.planes = int16_t(planes ? planes : bitmap.planes);
        b.bitsPerPixel = int16_t(bits ? bits : MemoryBitmap::BitsPerPixel(f));
        b.directAccess = 1;
        port->SetClipRect({0, 0, int16_t(w), int16_t(h)});
        bitmap.Fill(0x5A);
    }
    ~Target() { port->Delete(); }
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> out;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x) out.push_back(bitmap.Get(x, y));
        return out;
    }
};

template <class T>
O_Array* List(std::initializer_list<T> items) {
    O_Array* a = new O_Array;
    a->Init(0, sizeof(T), 4);
    for (const T& t : items) a->Append(&t);
    return a;
}

struct Polygon {
    O_Array* points;
    O_Array* coords;
    Polygon(std::initializer_list<Point> p, std::initializer_list<Vec2> c) : points(List(p)), coords(List(c)) {}
    ~Polygon() {
        points->Destroy();
        coords->Destroy();
    }
};

inline TextureMapping MappingOf(const Texels& tex, const Tables& tab) {
    TextureMapping m{};
    m.colourTable = &tab.level;
    m.texture = tex.pixmap;
    return m;
}

inline bool PackedOrPlanar(PixelFormat f) { return f == PixelFormat::Packed4 || f == PixelFormat::Planar4; }

}  // namespace texture_fixture
