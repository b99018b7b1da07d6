// A raw bitmap of one pixel format for the raster benchmarks: 8-byte aligned
// rows, all planes of a row together, as the off-screen ports lay them out.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/pixel_format.h"

struct RasterTarget {
    std::vector<uint64_t> store;
    std::vector<uint8_t*> rows;
    RasterSurface surface;
    int widthBytes;  // one plane of one row
    int rowBytes;    // all planes of one row

    RasterTarget(PixelFormat f, int width, int height) {
        int bits = f == PixelFormat::Packed4 ? 4 : f == PixelFormat::Planar4 ? 1
                 : f == PixelFormat::Bits8 ? 8 : f == PixelFormat::Bits16 ? 16
                 : f == PixelFormat::Bits24 ? 24 : 32;
        int planes = f == PixelFormat::Planar4 ? 4 : 1;
        widthBytes = ((width * bits + 63) / 64) * 8;
        rowBytes = widthBytes * planes;
        store.assign(size_t(rowBytes) * height / 8 + 8, 0);
        auto* base = reinterpret_cast<uint8_t*>(store.data());
        for (int y = 0; y < height; ++y) rows.push_back(base + size_t(y) * rowBytes);
        surface.rows = rows.data();
        surface.widthBytes = widthBytes;
        surface.width = width;
        surface.height = height;
    }
};
