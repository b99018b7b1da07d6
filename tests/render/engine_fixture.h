// What the polygon engine's tests share: a headless screen with graphics
// started, and screen polygons as the O_Array forms the engine takes.
#pragma once

#include <vector>

#include "app/drawing.h"
#include "core/array.h"
#include "core/types.h"
#include "platform/headless.h"
#include "raster/device_ports.h"
#include "render/gdi_backend.h"

namespace render_fixture {

// A 200 x 100 headless screen of the format with the drawing layer, the
// palette, the device colour list and the polygon engine's lists; false when
// the screen could not be made.
inline bool StartEngineScreen(gdi::PixelFormat format) {
    if (!HeadlessStart(200, 100, format)) return false;
    InstallPolyEngine();
    StartGraphics(1);
    BuildDeviceList();
    return true;
}

inline void StopEngineScreen() {
    DestroyDeviceList();
    StopGraphics();
}

using Poly = std::vector<Point>;

// Screen points as the view points the fills take (view centre 0, y up).
inline O_Array* ViewPoints(const Poly& screen) {
    O_Array* a = NewArray(0, sizeof(Point), 8);
    for (const Point& p : screen) {
        Point v{p.x, int16_t(-p.y)};
        a->Append(&v);
    }
    return a;
}

inline O_Array* ScreenPoints(const Poly& screen) {
    O_Array* a = NewArray(0, sizeof(Point), 8);
    for (const Point& p : screen) a->Append(&p);
    return a;
}

}  // namespace render_fixture
