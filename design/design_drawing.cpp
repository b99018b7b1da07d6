#include "design/design_drawing.h"

#include "app/drawing.h"
#include "core/array.h"
#include "design/ortho_view.h"
#include "raster/poly_set.h"
#include "render/gdi_backend.h"

namespace {

void ForeColour(const Colour& c) { SetForeColor(c); }
void BackColour(const Colour& c) { SetBackColor(c); }
void FillPattern(int16_t p) { SetFillPattern(p); }
int16_t PenMode(int16_t m) {
    int16_t previous = 0;
    GetPenMode(&previous);
    SetPenMode(m);
    return previous;
}
void PenSize(int16_t w, int16_t h) { SetPenSize(w, h); }
void Move(int16_t x, int16_t y) { MoveTo(x, y); }
void Line(int16_t x, int16_t y) { LineTo(x, y); }
void Paint(const Rect& r) { PaintRect(r); }
// The layer's frame touches every pixel once, so an inverting frame drawn
// twice leaves the screen as it was.
void Frame(const Rect& r) { FrameRect(r); }
void DotPattern(int16_t h, int16_t v) { SetDotPattern(h, v); }
void Text(const char* text, int32_t count, int16_t x, int16_t y) {
    DrawTextAt(text, 0, int16_t(count), Point{x, y});
}
void TextFont(int16_t font, int16_t size, int16_t style) { SetTextFont(font, size, style); }

// The design views clip their polygons to the pane themselves: the window
// the renderer's path sees is unbounded.
O_PolySet* WholeTarget() {
    static O_PolySet* set = nullptr;
    if (!set) {
        O_PolySet* made = new O_PolySet;
        if (made && made->Init()) set = made;
    }
    return set;
}

uint16_t FillFlags(int16_t mode) {
    uint16_t flags = 0;
    if (mode & POLY_FILL) flags |= FILL_POLYGON;
    if (mode & POLY_FRAME) flags |= FILL_OUTLINE;
    return flags;
}

void Polygon(const Point* points, int32_t count, const Colour& fill, const Colour& frame, int16_t mode) {
    O_PolySet* set = WholeTarget();
    if (!set || !points || count < 2) return;
    O_Array* list = new O_Array;
    if (!list) return;
    if (list->Init(0, sizeof(Point), count) != 0) {
        list->Destroy();
        return;
    }
    for (int32_t i = 0; i < count; ++i) list->Append(&points[i]);
    FillGdi(set, list, &fill, &frame, FillFlags(mode), 0, 0, 0);
    list->Destroy();
}

// The renderer's clip output goes to its GDI polygon path as it stands.
void ViewPolygon(const O_Array* viewPoints, const Colour& fill, const Colour& frame, int16_t mode) {
    O_PolySet* set = WholeTarget();
    if (!set || !viewPoints || viewPoints->Count() < 2) return;
    FillPointsGdi(set, viewPoints, FillFlags(mode), 0, 0, 0, &fill, &frame, 1, nullptr);
}

}  // namespace

void InstallDesignDrawingLayer() {
    InstallDesignDrawing(DesignDrawingTable{ForeColour, BackColour, FillPattern, PenMode, PenSize, Move, Line,
                                            Paint, Frame, DotPattern, Polygon, Text, TextFont, ViewPolygon});
}
