#include "platform/backend.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"

namespace {
Backend* g_backend = nullptr;
}

Backend* CurrentBackend() {
    // Every backend but headless needs a display; none other is built yet.
    if (!g_backend) g_backend = Headless();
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
