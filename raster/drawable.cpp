/*
 * Supplies the neutral defaults of a drawing surface, the set-up of GDI contexts and a few global
 * switches. SelectDefaultObjects and RestoreDefaultObjects work as a pair around drawing and keep
 * what they replaced in the drawable's own fields, so calls on one drawable must not nest.
 */
#include "raster/drawable.h"

#include "platform/gdi.h"
#include "raster/app_palette.h"
#include "raster/port_services.h"

namespace {

int16_t drawingRedirect = 0;
int16_t flashDrawing = 0;
int16_t directDrawingWorked = 0;

}  // namespace

int16_t O_Drawable::Activate() { return 0; }
int16_t O_Drawable::Deactivate() { return 0; }
int16_t O_Drawable::DeviceDepth() { return ScreenDepth(); }
int16_t O_Drawable::Reserved4() { return 0; }
void O_Drawable::GetBounds(Rect* out) { *out = bounds; }
// Null tells callers that GDI cannot be used; the rectangle is left unwritten.
HDC O_Drawable::GetDC(Rect*) { return 0; }
void O_Drawable::ReleaseDC(HDC) {}
int16_t O_Drawable::BeginDrawing() { return 0; }
void O_Drawable::EndDrawing() {}

void O_Drawable::SetDepthIfBlitCapable(int16_t d) {
    depth = BlitDepth() != 0 ? d : 0;
}

uint32_t O_Drawable::Resolution(uint32_t* out) const {
    // The casts through uint16_t stop a negative low half from spilling into the high one. 96 by
    // 96 gives 0x00600060.
    uint32_t v = uint16_t(horizontalResolution) | (uint32_t(uint16_t(verticalResolution)) << 16);
    if (out) *out = v;
    return v;
}

HDC GetDrawingDC(HWND window) {
    HDC dc = ::GetDC(window);
    if (dc) {
        SetPolyFillMode(dc, WINDING);
        SetROP2(dc, R2_COPYPEN);
    }
    return dc;
}

// Ends with DeleteDC, whereas a context from GetDrawingDC goes back through ReleaseDrawingDC.
HDC CreateDrawingDC(HDC reference) {
    HDC dc = CreateCompatibleDC(reference);
    if (dc) {
        SetPolyFillMode(dc, WINDING);
        SetROP2(dc, R2_COPYPEN);
    }
    return dc;
}

void ReleaseDrawingDC(HWND window, HDC dc) { ::ReleaseDC(window, dc); }

void SelectDefaultObjects(O_Drawable* d) {
    if (d->dc) {
        d->savedBrush = SelectObject(d->dc, GetStockObject(BLACK_BRUSH));
        d->savedPen = SelectObject(d->dc, GetStockObject(BLACK_PEN));
        if (HGDIOBJ font = GetStockObject(SYSTEM_FONT)) d->savedFont = SelectObject(d->dc, font);
        if (HPALETTE pal = AppPaletteHandle()) d->savedPalette = SelectPalette(d->dc, pal, 0);
    }
    // Recorded even without a context, because the restore always sets it again.
    d->previousDC = CurrentDrawDC();
}

void RestoreDefaultObjects(O_Drawable* d) {
    if (d->dc) {
        // Whatever drawing left selected is deleted; stock objects survive that.
        if (d->savedBrush) DeleteObject(SelectObject(d->dc, d->savedBrush));
        if (d->savedPen) DeleteObject(SelectObject(d->dc, d->savedPen));
        // The replaced font is not deleted, unlike the brush and pen, so whoever created it must
        // free it.
        if (d->savedFont) SelectObject(d->dc, d->savedFont);
        if (AppPaletteHandle() && d->savedPalette) SelectPalette(d->dc, d->savedPalette, 0);
    }
    // With the handles cleared, a second restore leaves the context's objects alone.
    d->savedBrush = 0;
    d->savedPen = 0;
    d->savedFont = 0;
    d->savedPalette = 0;
    SetDrawDC(d->previousDC);
}

// Returns the old value so that a caller can put it back.
int16_t SetDrawingRedirect(int16_t value) {
    int16_t old = drawingRedirect;
    drawingRedirect = value;
    return old;
}
int16_t DrawingRedirect() { return drawingRedirect; }

int16_t SetFlashDrawing(int16_t value) {
    int16_t old = flashDrawing;
    flashDrawing = value;
    return old;
}
int16_t FlashDrawingEnabled() { return flashDrawing; }
int16_t DirectDrawingWorks() { return directDrawingWorked; }
void NoteDirectDrawingWorked() { directDrawingWorked = 1; }
