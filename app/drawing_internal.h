// What the drawing layer's own files share: the entries it installs behind
// the lower layers' seams, and the releases StopGraphics runs.
#pragma once

#include "app/drawing.h"

namespace drawing_layer {

void SetDrawDC(HDC dc);
HDC CurrentDrawDC();
void SetForeColor(const Colour& colour);
void SetBackColor(const Colour& colour);
void SetFillPattern(int16_t number);
void PaintRect(const Rect& rect);
void SetCursorShape(int16_t id);
int16_t BlitDepth();

void FreePatternBitmap();
void CreateFontCache();
void DestroyFontCache();

}  // namespace drawing_layer
