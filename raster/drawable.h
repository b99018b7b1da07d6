// The base of every drawing surface, the drawing-context helpers every
// drawable uses, and the switches of the raster path.
#pragma once

#include <cstdint>

#include "core/object.h"
#include "core/types.h"
#include "platform/types.h"

// Drawable kinds.
constexpr int16_t KIND_PORT = -1;      // off-screen port, device port or pixmap
constexpr int16_t KIND_WINDOW = -2;
constexpr int16_t KIND_PANE = -3;
constexpr int16_t KIND_DIALOG_PANE = -4;
constexpr int16_t KIND_PRINTER = -5;
constexpr int16_t KIND_PICTURE = -6;   // picture or export port

class O_Drawable : public O_Object {
public:
    // Virtual operations in slot order after WriteTo.
    virtual int16_t Activate();
    virtual int16_t Deactivate();
    virtual int16_t DeviceDepth();
    virtual int16_t Reserved4();
    virtual void GetBounds(Rect* out);
    virtual HDC GetDC(Rect* out);
    virtual void ReleaseDC(HDC dc);
    virtual int16_t BeginDrawing();
    virtual void EndDrawing();

    int16_t ReservedQuery() { return Reserved4(); }
    void SetBounds(const Rect& r) { bounds = r; }
    void SetKind(int16_t k) { kind = k; }
    int16_t GetKind() const { return kind; }
    // Stores the depth when the screen can blit, else 0.
    void SetDepthIfBlitCapable(int16_t d);
    // The resolution pair as one value (horizontal low, vertical high).
    uint32_t Resolution(uint32_t* out) const;

    HDC dc = 0;
    HBRUSH savedBrush = 0;
    HPEN savedPen = 0;
    HDC previousDC = 0;
    HFONT savedFont = 0;
    HBITMAP savedBitmap = 0;
    HPALETTE savedPalette = 0;
    int16_t kind = 0;
    int16_t hasBitmap = 0;
    int16_t depth = 0;
    Rect bounds = {0, 0, 0, 0};
    int16_t horizontalResolution = 0;
    int16_t verticalResolution = 0;
};

// Device contexts with the WINDING fill and the copy pen set.
HDC GetDrawingDC(HWND window);
HDC CreateDrawingDC(HDC reference);
void ReleaseDrawingDC(HWND window, HDC dc);
void SelectDefaultObjects(O_Drawable* d);
void RestoreDefaultObjects(O_Drawable* d);

// Switches of the raster path.
int16_t SetDrawingRedirect(int16_t value);
int16_t DrawingRedirect();
int16_t SetFlashDrawing(int16_t value);
int16_t FlashDrawingEnabled();
int16_t DirectDrawingWorks();
void NoteDirectDrawingWorked();
