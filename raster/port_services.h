// What the ports need of the application framework and its drawing layer: the
// alert window, the blit depth, the notice that a port died, and the drawing
// layer's current context and colours. The framework installs the real
// services at start-up; the defaults here draw through the platform directly.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/types.h"

class O_Offscreen;

struct RasterServiceTable {
    // Shows the program's alert window with one message.
    void (*showAlert)(const char* text);
    // Bits per pixel x planes of the screen when it can blit, else 0.
    int16_t (*blitDepth)();
    // A port is being deleted: the framework nulls its own views of it
    // (the shared pane buffer, the pop-up copy, the scratch port).
    void (*portDeleted)(O_Offscreen* port);
    // The drawing layer's current context.
    void (*setDrawDC)(HDC dc);
    HDC (*currentDrawDC)();
    void (*setForeColor)(const Colour& colour);
    void (*setBackColor)(const Colour& colour);
    void (*setFillPattern)(int16_t pattern);
    // Fills the rectangle with the fore colour in the current context.
    void (*paintRect)(const Rect& rect);
};

extern RasterServiceTable RasterServices;
// Installs a table; null entries take the defaults. Returns the previous table.
RasterServiceTable InstallRasterServices(const RasterServiceTable& services);
const RasterServiceTable& DefaultRasterServices();

inline void ShowAlert(const char* text) { RasterServices.showAlert(text); }
inline int16_t BlitDepth() { return RasterServices.blitDepth(); }
inline void PortDeleted(O_Offscreen* port) { RasterServices.portDeleted(port); }
inline void SetDrawDC(HDC dc) { RasterServices.setDrawDC(dc); }
inline HDC CurrentDrawDC() { return RasterServices.currentDrawDC(); }
inline void SetForeColor(const Colour& c) { RasterServices.setForeColor(c); }
inline void SetBackColor(const Colour& c) { RasterServices.setBackColor(c); }
inline void SetFillPattern(int16_t n) { RasterServices.setFillPattern(n); }
inline void PaintRect(const Rect& r) { RasterServices.paintRect(r); }

// Screen facts the ports read: bits per pixel x planes, and the raster caps.
int16_t ScreenDepth();
int16_t ScreenRasterCaps();
