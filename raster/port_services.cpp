/*
 * Holds the table of drawing services that the inline wrappers in the header call, along with
 * defaults that draw through GDI. InstallRasterServices swaps entries one by one and fills gaps
 * from the defaults, so the wrappers can call without a null test. The two screen queries open the
 * screen's context for the length of one call.
 */
#include "raster/port_services.h"

#include "platform/gdi.h"

namespace {

// State of the default services alone; installed ones keep their own.
HDC currentDC = 0;
Colour foreColour{0, 0, 0};

void DefaultShowAlert(const char*) {}

int16_t DefaultBlitDepth() {
    return (ScreenRasterCaps() & RC_BITBLT) ? ScreenDepth() : 0;
}

void DefaultPortDeleted(O_Offscreen*) {}
void DefaultSetDrawDC(HDC dc) { currentDC = dc; }
HDC DefaultCurrentDrawDC() { return currentDC; }
void DefaultSetForeColor(const Colour& c) { foreColour = c; }
// DefaultPaintRect paints solid in the fore colour, so the back colour and the pattern are
// dropped.
void DefaultSetBackColor(const Colour&) {}
void DefaultSetFillPattern(int16_t) {}

void DefaultPaintRect(const Rect& r) {
    if (!currentDC) return;
    // Colour parts have 16 bits and GDI takes 8, so the high byte is used: 0x80FF becomes 0x80.
    HBRUSH brush = CreateSolidBrush(PALETTERGB(foreColour.red >> 8, foreColour.green >> 8,
                                               foreColour.blue >> 8));
    HGDIOBJ old = SelectObject(currentDC, brush);
    PatBlt(currentDC, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
    // The old brush goes back first, because GDI does not delete an object while it is selected.
    SelectObject(currentDC, old);
    DeleteObject(brush);
}

constexpr RasterServiceTable DEFAULTS = {
    DefaultShowAlert,    DefaultBlitDepth,      DefaultPortDeleted,
    DefaultSetDrawDC,    DefaultCurrentDrawDC,  DefaultSetForeColor,
    DefaultSetBackColor, DefaultSetFillPattern, DefaultPaintRect,
};

template <class T>
void Take(T& slot, T given, T fallback) { slot = given ? given : fallback; }

}  // namespace

RasterServiceTable RasterServices = DEFAULTS;

const RasterServiceTable& DefaultRasterServices() { return DEFAULTS; }

RasterServiceTable InstallRasterServices(const RasterServiceTable& s) {
    // Copied before the slots change, so that the caller can install it again later.
    RasterServiceTable previous = RasterServices;
    Take(RasterServices.showAlert, s.showAlert, DEFAULTS.showAlert);
    Take(RasterServices.blitDepth, s.blitDepth, DEFAULTS.blitDepth);
    Take(RasterServices.portDeleted, s.portDeleted, DEFAULTS.portDeleted);
    Take(RasterServices.setDrawDC, s.setDrawDC, DEFAULTS.setDrawDC);
    Take(RasterServices.currentDrawDC, s.currentDrawDC, DEFAULTS.currentDrawDC);
    Take(RasterServices.setForeColor, s.setForeColor, DEFAULTS.setForeColor);
    Take(RasterServices.setBackColor, s.setBackColor, DEFAULTS.setBackColor);
    Take(RasterServices.setFillPattern, s.setFillPattern, DEFAULTS.setFillPattern);
    Take(RasterServices.paintRect, s.paintRect, DEFAULTS.paintRect);
    return previous;
}

int16_t ScreenDepth() {
    HDC screen = GetDC(0);
    // Four planes of 1 bit give 4, one plane of 8 bits gives 8.
    int16_t depth = int16_t(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
    ReleaseDC(0, screen);
    return depth;
}

int16_t ScreenRasterCaps() {
    HDC screen = GetDC(0);
    int16_t caps = int16_t(GetDeviceCaps(screen, RASTERCAPS));
    ReleaseDC(0, screen);
    return caps;
}
