// Starting and stopping the GDI core: the desktop framebuffer, the stock
// objects and the system palette.
#include "platform/gdi_object.h"
#include "platform/headless.h"

#include <cstdlib>

namespace gdi {

namespace {

bool g_started = false;
BitmapObj* g_screen = nullptr;
HBITMAP g_defaultBitmap = 0;

void DeleteScreen() {
    if (g_screen) DeleteBitmapObj(g_screen);
    g_screen = nullptr;
}

}  // namespace

// Stopping first lets this be called again for another size or format; handles from the earlier
// run are gone afterwards.
bool StartGdi(int width, int height, PixelFormat format) {
    StopGdi();
    g_screen = NewBitmap(format, width, height);
    if (!g_screen) return false;
    // Set before the stock objects are made, so that an EnsureStarted call on the way returns at
    // once instead of starting again.
    g_started = true;
    ResetSystemPalette();
    CreateStockPensAndBrushes();
    SetStockObject(DEFAULT_PALETTE, CreateDefaultPalette());
    g_defaultBitmap = NewBitmapHandle(NewBitmap(PixelFormat::Mono1, 1, 1));
    MarkStock(g_defaultBitmap);
    return true;
}

void StopGdi() {
    // Objects are freed while the screen bitmap still exists.
    FreeAllObjects();
    g_defaultBitmap = 0;
    DeleteScreen();
    g_started = false;
}

void EnsureStarted() {
    if (g_started) return;
    int w = 1024, h = 768;
    PixelFormat f = PixelFormat::Bgrx32;
    if (const char* spec = std::getenv("ZS_SCREEN")) ParseScreenSpec(spec, &w, &h, &f);
    // A screen that cannot be made from the given settings falls back to the default one.
    if (!StartGdi(w, h, f)) StartGdi(1024, 768, PixelFormat::Bgrx32);
}

BitmapObj* ScreenBitmap() {
    EnsureStarted();
    return g_screen;
}

PixelFormat ScreenFormat() { return ScreenBitmap()->format; }

HBITMAP DefaultBitmap() { return g_defaultBitmap; }

}  // namespace gdi
