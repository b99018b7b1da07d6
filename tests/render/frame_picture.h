// Colours the frame tests paint with, and a frame written as a picture file
// to look at (PPM; `convert x.ppm x.png`).
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/types.h"
#include "tests/render/render_fixture.h"

namespace frame_picture {

constexpr Colour RED{0xFFFF, 0, 0};
constexpr Colour GREEN{0, 0xFFFF, 0};
constexpr Colour BLUE{0, 0, 0xFFFF};
constexpr Colour YELLOW{0xFFFF, 0xFFFF, 0};

// Forward runs along (-sin h, cos h): heading 192 looks along +x.
constexpr int16_t HEADING_EAST = 192;

inline void SavePpm(const FramePixels& f, const char* path) {
    FILE* out = std::fopen(path, "wb");
    if (!out) return;
    std::fprintf(out, "P6 %d %d 255\n", f.width, f.height);
    for (const Colour& c : f.pixels) {
        const uint8_t rgb[3] = {uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8)};
        std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
}

}  // namespace frame_picture
