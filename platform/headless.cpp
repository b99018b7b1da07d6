/*
 * Hands queued input events to the layer one at a time and starts the GDI on a memory screen,
 * through one shared backend that is installed before the screen size is checked.
 */
#include "platform/headless.h"
#include "platform/gdi_object.h"

#include <cstdio>
#include <cstring>

bool HeadlessBackend::NextInput(InputEvent* out) {
    if (input_.empty()) return false;
    *out = input_.front();
    input_.pop_front();
    return true;
}

HeadlessBackend* Headless() {
    static HeadlessBackend backend;
    return &backend;
}

bool HeadlessStart(int width, int height, gdi::PixelFormat format) {
    SetBackend(Headless());
    if (width < 1 || width > 32767 || height < 1 || height > 32767) return false;
    return gdi::StartGdi(width, height, format);
}

bool ParseScreenSpec(const char* spec, int* width, int* height, gdi::PixelFormat* format) {
    if (!spec) return false;
    int w = 0, h = 0, used = 0;
    char depth[8] = {};
    // %n stores the length read, and spec[used] must be the end: "640x480x8" gives 9 and passes,
    // while trailing text fails. %7s leaves room for the zero in depth.
    if (std::sscanf(spec, "%dx%dx%7s%n", &w, &h, depth, &used) != 3 || spec[used] != 0) return false;
    if (w < 1 || w > 32767 || h < 1 || h > 32767) return false;
    for (int i = 0; i < gdi::PIXEL_FORMAT_COUNT; ++i) {
        if (std::strcmp(depth, gdi::FormatInfo(gdi::PixelFormat(i)).name) == 0) {
            *width = w;
            *height = h;
            *format = gdi::PixelFormat(i);
            return true;
        }
    }
    return false;
}
