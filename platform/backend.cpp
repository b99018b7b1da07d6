#include "platform/backend.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"

#include "platform/pixel_format.h"

#include <cstdlib>
#include <cstring>

namespace {

Backend* g_backend = nullptr;

// The colours of the indexed formats' values, for backends that show them.
const PALETTEENTRY* IndexColours(gdi::PixelFormat f) {
    static PALETTEENTRY table[16];
    switch (f) {
    case gdi::PixelFormat::Indexed8: return gdi::SystemPalette();
    case gdi::PixelFormat::Mono1:
    case gdi::PixelFormat::Planar4:
    case gdi::PixelFormat::Packed4:
        for (uint32_t v = 0; v < 16; ++v) {
            COLORREF c = gdi::PixelToRgb(f, v);
            table[v] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
        }
        return table;
    default: return nullptr;
    }
}

}  // namespace

// The display backend, when one can start (sdl_backend.cpp).
Backend* DisplayBackend(bool forced);

Backend* CurrentBackend() {
    // ZS_BACKEND=headless or =sdl forces one; otherwise the display backend
    // when a display can be opened, else headless.
    if (!g_backend) {
        const char* want = std::getenv("ZS_BACKEND");
        bool headless = want && std::strcmp(want, "headless") == 0;
        bool forced = want && std::strcmp(want, "sdl") == 0;
        if (!headless) g_backend = DisplayBackend(forced);
        if (!g_backend) g_backend = Headless();
    }
    return g_backend;
}

void SetBackend(Backend* backend) { g_backend = backend; }

void PresentScreen(const RECT* dirty) {
    const gdi::BitmapObj* s = gdi::ScreenBitmap();
    ScreenFrame f{};
    f.bits = s->bits;
    f.width = s->width;
    f.height = s->height;
    f.rowBytes = s->RowBytes();
    f.widthBytes = s->widthBytes;
    f.planes = s->planes;
    f.bitsPixel = s->bitsPixel;
    f.colours = IndexColours(s->format);
    f.dirty = dirty ? *dirty : RECT{0, 0, s->width, s->height};
    CurrentBackend()->Present(f);
}
