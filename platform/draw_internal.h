// Shared by the line and shape drawing: pens resolved for one call, line
// strokes and region fills in surface coordinates.
#pragma once

#include "platform/gdi_internal.h"
#include "platform/region.h"

namespace gdi {

// A pen as one drawing call paints it.
struct PenPaint {
    int width;         // at least 1
    int style;         // PS_SOLID for wide pens: only thin pens have styles
    SpanPaint ink;
    SpanPaint gap;     // the back colour, for gaps of styled pens
    bool opaqueGaps;   // styled pen and OPAQUE background
    bool insideFrame;  // PS_INSIDEFRAME: a shape's frame stays inside its box
    int rop2;
};

// The DC's pen; false for a null pen.
bool GetPenPaint(const DcObj* dc, PenPaint* out);

// A line from (x0, y0) to (x1, y1) in surface coordinates. Thin lines take
// one pixel per step of the longer axis and leave out the last pixel; wide
// ones are centred on the line with round caps beyond both ends, painted once.
void StrokeLine(DcObj* dc, const PenPaint& pen, int x0, int y0, int x1, int y1);
// A chain of lines through the points, closed back to the first when asked.
// A wide pen paints the whole chain once, joints rounded.
void StrokePath(DcObj* dc, const PenPaint& pen, const RgnPoint* points, int count, bool closed);

// Paints every pixel of a region in surface coordinates.
void PaintRegion(DcObj* dc, const Region& region, const SpanPaint& paint, int rop2);

// Paints [left, right) x [top, bottom) in surface coordinates.
void PaintRect(DcObj* dc, int left, int top, int right, int bottom, const SpanPaint& paint,
               int rop2);

// The pixel of the longer axis' step t along a line of run (major, minor):
// minor * t / major rounded to the nearest, halves towards minus infinity,
// so that a line and its reverse take the same pixels.
inline int64_t LineMinor(int64_t t, int64_t minor, int64_t major) {
    int64_t num = 2 * t * minor - major, den = 2 * major;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    int64_t q = num / den;  // ceiling of num / den
    return (num % den != 0 && num > 0) ? q + 1 : q;
}

}  // namespace gdi
