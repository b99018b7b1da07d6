// Painting a line of text on a DC, shared by TextOut, ExtTextOut and
// DrawText.
#pragma once

#include "platform/font_table.h"

namespace gdi {

struct TextLine {
    const uint8_t* text;
    int count;
    const int16_t* dx = nullptr;  // per-character advances, or null
    int extra = 0;                // added to each advance
    int underlined = -1;          // index of one character to underline
};

// Width of the line: the sum of its advances.
int LineWidth(const RealFont& font, const TextLine& line);

// Paints the line with its cell's top-left at surface (left, top). opaque:
// the cell is filled with the back colour first. clip (surface
// coordinates, right and bottom exclusive) limits all painting besides the
// DC's clip; null for none.
void PaintLine(DcObj* dc, const RealFont& font, int left, int top, const TextLine& line, bool opaque,
               const RECT* clip);

// Surface rectangle of a logical one.
RECT SurfaceRect(const DcObj* dc, const RECT& r);

}  // namespace gdi
