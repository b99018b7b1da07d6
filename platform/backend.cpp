/*
 * Picks a backend on first use, keeps it in one shared pointer and hands it the desktop bitmap as
 * a frame. Once SetBackend or ForgetBackend has cleared the pointer, the next CurrentBackend call
 * chooses again and reads ZS_BACKEND anew.
 */
#include "platform/backend.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"
#include "platform/sdl_backend.h"

#include "platform/pixel_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

Backend* g_backend = nullptr;

// The colours of the indexed formats' values, for backends that show them.
const PALETTEENTRY* IndexColours(gdi::PixelFormat f) {
    // Static because the frame carries a pointer to it after the return; the next call for a 1-bit
    // or 4-bit format refills it.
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

// ZS_BACKEND=headless or sdl forces one (sdl even on SDL's offscreen
// driver, as tests use it); else sdl when it shows windows on a display.
Backend* ChooseBackend() {
    const char* forced = std::getenv("ZS_BACKEND");
    if (forced && std::strcmp(forced, "headless") == 0) return Headless();
    if (forced && std::strcmp(forced, "sdl") == 0) {
        if (Backend* b = SdlBackend::Start(false)) return b;
        std::fprintf(stderr, "ZS_BACKEND=sdl, but SDL video does not start; running headless\n");
        return Headless();
    }
    // Also reached when ZS_BACKEND holds some other word, which is ignored without a message.
    if (Backend* b = SdlBackend::Start(true)) return b;
    return Headless();
}

}  // namespace

Backend* CurrentBackend() {
    if (!g_backend) g_backend = ChooseBackend();
    return g_backend;
}

void SetBackend(Backend* backend) { g_backend = backend; }

void ForgetBackend(Backend* backend) {
    // A backend that was already replaced must not clear its successor.
    if (g_backend == backend) g_backend = nullptr;
}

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
    // Without a dirty rectangle a 640 x 480 screen is presented as {0, 0, 640, 480}.
    f.dirty = dirty ? *dirty : RECT{0, 0, s->width, s->height};
    CurrentBackend()->Present(f);
}
