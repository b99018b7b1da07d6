// The drawing layer's state (colours, pen, brush, fill pattern, pen mode)
// and its shapes.
#include "app/drawing.h"

#include "app/drawing_internal.h"

#include "platform/gdi.h"

// Holds one current device context and the colours, pen, brush, fill pattern and pen mode used to
// draw in it. The setters record a value in DrawState and, where a GDI object depends on it,
// rebuild the pen or brush and select it through SelectOwned. Shapes draw with what is then
// selected, EraseRect apart, so a context has to be set before colours and pen modes. Pattern, pen
// style and pen size are stored even without a context and count at the next rebuild.
DrawStateRecord DrawState = {0, PALETTERGB(0, 0, 0), PALETTERGB(255, 255, 255),
                             {PEN_STYLE_SOLID, 1, 1, PALETTERGB(0, 0, 0)},
                             0, 0, 0, 0, PEN_MODE_COPY};
int16_t AntsPhase = 0;

// The share of 0 bits sets the density: pattern 2 has 16 of 64 pixels in the fore colour, pattern
// 4 has 48.
uint8_t FillPatterns[FILL_PATTERN_COUNT][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

namespace {

COLORREF PaletteColour(const Colour& c) {
    return PALETTERGB(BYTE(c.red >> 8), BYTE(c.green >> 8), BYTE(c.blue >> 8));
}

// What the dc held before is deleted: each context owns what is selected in
// it, and the default objects' restore deletes whatever drawing left there
// (stock objects survive both).
void SelectOwned(HGDIOBJ object) {
    if (!DrawState.dc || !object) return;
    HGDIOBJ previous = SelectObject(DrawState.dc, object);
    // Deleting comes after the new object is selected, because GDI cannot free one still in use by
    // a context. The comparison keeps a reselected object alive.
    if (previous && previous != object) DeleteObject(previous);
}

void RebuildPen() {
    if (!DrawState.dc) return;
    // GDI draws PS_DOT as dots only at width 1; a wider pen comes out solid.
    int style = DrawState.pen.style == PEN_STYLE_DOTTED ? PS_DOT : PS_SOLID;
    int width = DrawState.pen.width > 0 ? DrawState.pen.width : 1;
    DrawState.pen.colour = DrawState.fore;
    DrawState.penHandle = CreatePen(style, width, DrawState.fore);
    SelectOwned(DrawState.penHandle);
}

void RebuildBrush() {
    if (!DrawState.dc) return;
    // A monochrome pattern brush takes its two colours from the context's text and background
    // colours when it paints, which is why SetForeColor also sets the text colour and SetBackColor
    // rebuilds nothing.
    DrawState.brush = DrawState.patternBitmap ? CreatePatternBrush(DrawState.patternBitmap)
                                              : CreateSolidBrush(DrawState.fore);
    SelectOwned(DrawState.brush);
}

HBITMAP MakePatternBitmap(int16_t number) {
    // A zero result is what makes RebuildBrush fall back to a solid brush.
    if (number < 1 || number > FILL_PATTERN_COUNT) return 0;
    uint8_t rows[16] = {};  // monochrome rows are word-aligned
    for (int i = 0; i < 8; ++i) rows[i * 2] = FillPatterns[number - 1][i];
    return CreateBitmap(8, 8, 1, 1, rows);
}

int PenModeRop(int16_t mode) {
    switch (mode) {
    case PEN_MODE_NOT_XOR: return R2_NOTXORPEN;
    case PEN_MODE_MERGE_NOT: return R2_MERGEPENNOT;
    // With a black pen on an opaque white background, phase 0 inverts the gaps and phase 1 the
    // dots. Drawing the same line twice in one phase restores the pixels.
    case PEN_MODE_ANTS: return AntsPhase ? R2_NOTXORPEN : R2_XORPEN;
    case PEN_MODE_ANTS_SOLID: return R2_NOTXORPEN;
    default: return R2_COPYPEN;
    }
}

}  // namespace

// ---- Seam entries (installed behind raster/port_services.h) ------------------

namespace drawing_layer {

void SetDrawDC(HDC dc) { DrawState.dc = dc; }
HDC CurrentDrawDC() { return DrawState.dc; }

void SetForeColor(const Colour& colour) {
    if (!DrawState.dc) return;
    DrawState.fore = PaletteColour(colour);
    SetTextColor(DrawState.dc, DrawState.fore);
    RebuildBrush();
    RebuildPen();
}

void SetBackColor(const Colour& colour) {
    if (!DrawState.dc) return;
    DrawState.back = PaletteColour(colour);
    SetBkColor(DrawState.dc, DrawState.back);
}

void SetFillPattern(int16_t number) {
    // SetDotPattern stores -1 so that this test fails and the rewritten cell 6 is read again.
    if (number == DrawState.pattern) return;
    DrawState.pattern = number;
    if (DrawState.patternBitmap) DeleteObject(DrawState.patternBitmap);
    DrawState.patternBitmap = MakePatternBitmap(number);
    RebuildBrush();
}

// A null-pen polygon: top and left edges in, right and bottom out, in the
// current brush and raster operation.
void PaintRect(const Rect& r) {
    HDC dc = DrawState.dc;
    if (!dc) return;
    const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    // Plain SelectObject, since SelectOwned would delete the layer's pen, which is put back below.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    int oldFill = SetPolyFillMode(dc, WINDING);
    Polygon(dc, corners, 4);
    SetPolyFillMode(dc, oldFill);
    SelectObject(dc, oldPen);
}

void FreePatternBitmap() {
    if (DrawState.patternBitmap) DeleteObject(DrawState.patternBitmap);
    DrawState.patternBitmap = 0;
    // Number 0 makes the next SetFillPattern of 1 to 6 build a new bitmap.
    DrawState.pattern = 0;
}

}  // namespace drawing_layer

HDC GetDrawDC() { return DrawState.dc; }
int16_t GetFillPattern() { return DrawState.pattern; }

void SetDotPattern(int16_t x, int16_t y) {
    // Scrolled views give negative points: masking keeps the row inside the
    // cell and the shift positive where a remainder would not.
    uint8_t* cell = FillPatterns[FILL_DOT - 1];
    for (int i = 0; i < 8; ++i) cell[i] = 0xFF;
    // For x = -3, y = 10 the masks give 5 and 2, so bit 5 is cleared in row 5: the dot is at
    // column 2.
    cell[7 - (y & 7)] = uint8_t(~(1u << (x & 7)));
    DrawState.pattern = -1;
}

int16_t SetPenMode(int16_t mode) {
    int16_t previous = DrawState.penMode;
    // Without a context the stored mode is returned and stays as it was.
    if (!DrawState.dc) return previous;
    DrawState.penMode = mode;
    int16_t style = mode == PEN_MODE_ANTS ? PEN_STYLE_DOTTED : PEN_STYLE_SOLID;
    // A zero handle means no pen has been made yet, so one is built even when the style already
    // matches.
    if (style != DrawState.pen.style || !DrawState.penHandle) {
        DrawState.pen.style = style;
        RebuildPen();
    }
    // Set on every call, even for an unchanged mode, because AntsPhase may have flipped since the
    // last one.
    SetROP2(DrawState.dc, PenModeRop(mode));
    return previous;
}

void GetPenMode(int16_t* out) {
    if (out) *out = DrawState.penMode;
}

void RestorePenMode(int16_t saved) { SetPenMode(saved); }

void SetPenStyle(int16_t style) {
    DrawState.pen.style = style;
    RebuildPen();
}

void SetPenSize(int16_t width, int16_t height) {
    // Only the width reaches CreatePen; the height is just stored.
    DrawState.pen.width = width;
    DrawState.pen.height = height;
    RebuildPen();
}

void SetNormalDrawMode() {
    SetFillPattern(FILL_SOLID);
    SetPenMode(PEN_MODE_COPY);
}

void SetBackMode(int16_t mode) {
    if (!DrawState.dc) return;
    // In opaque mode the gaps of a dotted pen are painted in the back colour, which the dotted
    // ants mode needs to invert them.
    SetBkMode(DrawState.dc, mode == BackModeTransparent ? TRANSPARENT : OPAQUE);
}

void MoveTo(int16_t x, int16_t y) {
    if (DrawState.dc) MoveToEx(DrawState.dc, x, y, nullptr);
}

void LineTo(int16_t x, int16_t y) {
    if (DrawState.dc) ::LineTo(DrawState.dc, x, y);
}

// GDI's LineTo leaves out its end point, so each corner belongs to the line that starts there. A 4
// by 3 rectangle takes 3 + 2 + 3 + 2 = 10 pixels with a pen of width 1.
void FrameRect(const Rect& r) {
    MoveTo(r.left, r.top);
    LineTo(int16_t(r.right - 1), r.top);
    LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
    LineTo(r.left, int16_t(r.bottom - 1));
    LineTo(r.left, r.top);
}

void PaintRectCopy(const Rect& r) { drawing_layer::PaintRect(r); }

void EraseRect(const Rect& r) {
    if (!DrawState.dc) return;
    RECT rect{r.left, r.top, r.right, r.bottom};
    FillRect(DrawState.dc, &rect, HBRUSH(GetStockObject(WHITE_BRUSH)));
}

void FrameOval(const Rect& r) {
    // Ellipse outlines with the pen and also fills the inside with the current brush.
    if (DrawState.dc) Ellipse(DrawState.dc, r.left, r.top, r.right, r.bottom);
}

void DrawShadowBox(const Rect& r) {
    EraseRect(r);
    FrameRect(r);
    // The shadow lies on row r.bottom and column r.right, one pixel outside the rectangle, so the
    // box covers more than r.
    MoveTo(int16_t(r.left + 2), r.bottom);
    LineTo(r.right, r.bottom);
    LineTo(r.right, int16_t(r.top + 2));
}

void SelectAntsPen(int16_t dotted) {
    drawing_layer::SetForeColor(Colour{0, 0, 0});
    if (dotted == 0) {
        // After a dotted outline in phase 0 has inverted the gaps, a solid pass over it inverts
        // everything, leaving the dots inverted instead. That is the phase 1 picture, so the flip
        // keeps later dotted drawing in step.
        AntsPhase = int16_t(AntsPhase ^ 1);
        SetPenMode(PEN_MODE_ANTS_SOLID);
    } else {
        SetPenMode(PEN_MODE_ANTS);
    }
}
