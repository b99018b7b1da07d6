// Graphics start-up and shut-down: the screen capabilities, the cursors, the
// private font file, the application palette, the polygon engine's lists,
// and the drawing layer put behind the lower layers' seams.
#include "app/drawing.h"
#include "app/drawing_internal.h"
#include "core/drawing_seam.h"
#include "platform/gdi.h"
#include "raster/app_palette.h"

DeviceCapabilities DeviceCaps = {};

namespace {

void NoPolyEngine() {}
PolyEngineHooks polyEngine = {NoPolyEngine, NoPolyEngine};

// The seams as they were before the layer went in, put back at shut-down.
bool installed = false;
RasterServiceTable rasterBefore;
CoreServiceTable coreBefore;
DrawingSeam linesBefore;

void ReadDeviceCaps() {
    HDC screen = GetDC(0);
    int caps = GetDeviceCaps(screen, RASTERCAPS);
    DeviceCaps.canBitBlt = (caps & RC_BITBLT) ? 1 : 0;
    DeviceCaps.paletteDevice = (caps & RC_PALETTE) ? 1 : 0;
    DeviceCaps.bitsPixel = int16_t(GetDeviceCaps(screen, BITSPIXEL));
    DeviceCaps.planes = int16_t(GetDeviceCaps(screen, PLANES));
    DeviceCaps.colours = int16_t(GetDeviceCaps(screen, NUMCOLORS));
    DeviceCaps.paletteSize = DeviceCaps.paletteDevice ? int16_t(GetDeviceCaps(screen, SIZEPALETTE)) : 0;
    DeviceCaps.reserved = int16_t(GetDeviceCaps(screen, NUMRESERVED));
    DeviceCaps.colourResolution = int16_t(GetDeviceCaps(screen, COLORRES));
    DeviceCaps.depth = int16_t(DeviceCaps.bitsPixel * DeviceCaps.planes);
    ReleaseDC(0, screen);
}

}  // namespace

namespace drawing_layer {

int16_t BlitDepth() { return DeviceCaps.canBitBlt ? DeviceCaps.depth : 0; }

}  // namespace drawing_layer

PolyEngineHooks SetPolyEngineHooks(const PolyEngineHooks& hooks) {
    PolyEngineHooks previous = polyEngine;
    polyEngine.startup = hooks.startup ? hooks.startup : NoPolyEngine;
    polyEngine.shutdown = hooks.shutdown ? hooks.shutdown : NoPolyEngine;
    return previous;
}

void InstallDrawingLayer() {
    RasterServiceTable raster = RasterServices;
    raster.setDrawDC = drawing_layer::SetDrawDC;
    raster.currentDrawDC = drawing_layer::CurrentDrawDC;
    raster.setForeColor = drawing_layer::SetForeColor;
    raster.setBackColor = drawing_layer::SetBackColor;
    raster.setFillPattern = drawing_layer::SetFillPattern;
    raster.paintRect = drawing_layer::PaintRect;
    raster.blitDepth = drawing_layer::BlitDepth;
    CoreServiceTable core = CoreServices;
    core.setCursorShape = drawing_layer::SetCursorShape;
    RasterServiceTable r = InstallRasterServices(raster);
    CoreServiceTable c = InstallCoreServices(core);
    DrawingSeam l = SetDrawingSeam(DrawingSeam{MoveTo, LineTo});
    if (!installed) {
        rasterBefore = r;
        coreBefore = c;
        linesBefore = l;
        installed = true;
    }
}

void StartGraphics(HINSTANCE instance) {
    ReadDeviceCaps();
    InstallDrawingLayer();
    LoadCursors(instance);
    LoadPrivateFont();
    CreateAppPalette();
    polyEngine.startup();
    // Each start begins from the layer's first state: the one-dot pattern
    // as shipped, phase 0, and a first brush of solid fore colour.
    const uint8_t dot[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 8; ++i) FillPatterns[FILL_DOT - 1][i] = dot[i];
    AntsPhase = 0;
    DrawState = DrawStateRecord{0, PALETTERGB(0, 0, 0), PALETTERGB(255, 255, 255),
                                DrawPen{PEN_STYLE_SOLID, 1, 1, PALETTERGB(0, 0, 0)}, 0, 0, 0, 0, PEN_MODE_COPY};
    SetFillPattern(FILL_SOLID);
}

void StopGraphics() {
    DestroyCursors();
    UnloadPrivateFont();
    DeleteAppPalette();
    polyEngine.shutdown();
    drawing_layer::FreePatternBitmap();
    DrawState.dc = 0;
    if (installed) {
        InstallRasterServices(rasterBefore);
        InstallCoreServices(coreBefore);
        SetDrawingSeam(linesBefore);
        installed = false;
    }
}
