// Fuzz target: the bitmap font file reader must refuse bad bytes cleanly
// and give consistent fonts for good ones.
#include <cstdlib>

#include "platform/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<BitmapFont> fonts;
    if (ReadFontFile(data, size, fonts) != FONTFILE_OK) {
        if (!fonts.empty()) std::abort();
        return 0;
    }
    // Touch every glyph row, as text output does.
    unsigned sum = 0;
    for (const BitmapFont& f : fonts) {
        if (f.glyphs.size() != size_t(f.lastChar - f.firstChar + 1)) std::abort();
        for (int c = 0; c < 256; ++c) {
            const BitmapGlyph& g = f.Glyph(uint8_t(c));
            for (int y = 0; y < f.pixHeight; ++y)
                for (int x = 0; x < g.width; ++x) sum += f.Ink(g, x, y);
        }
    }
    return sum == 0xFFFFFFFFu;
}
