#include "platform/backend.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"

#include <cstdlib>
#include <cstring>

namespace {
Backend* g_backend = nullptr;
}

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
    f.colours = s->format == gdi::PixelFormat::Indexed8 ? gdi::SystemPalette() : nullptr;
    f.dirty = dirty ? *dirty : RECT{0, 0, s->width, s->height};
    CurrentBackend()->Present(f);
}
