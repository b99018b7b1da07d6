/*
 * Copies rectangles between drawables, by GDI blits where it can and by averaging pixels where it
 * cannot. The CopyBits family ends in CopyWith, which asks both drawables for a device context and
 * picks the route from the answers. The pixel route reads and writes colours through O_Offscreen,
 * so other kinds of drawable get nothing from it. The masked copy has no pixel route and needs all
 * three contexts. GetDC and ReleaseDC are paired even when the context was null.
 */
#include "raster/copy_bits.h"

#include <algorithm>

#include "core/services.h"
#include "platform/gdi.h"
#include "raster/drawable.h"
#include "raster/offscreen.h"

namespace {

int32_t Width(const Rect& r) { return r.right - r.left; }
int32_t Height(const Rect& r) { return r.bottom - r.top; }

// Integer part of ratio x n for a 16.16 ratio and a whole n.
int32_t Scale(int64_t ratio, int32_t n) { return int32_t((ratio * n) >> 16); }

// Source span [first, last) of destination step n: at least one step, then
// clipped to [0, limit).
struct Span {
    int32_t first, last;
};
// Shrinking by two (ratio 0x20000) with origin 10, step 3 covers 16 to 18, two source pixels.
// Enlarging by two (ratio 0x8000), steps 0 and 1 both read pixel 0, step 0 only because the empty
// span 0 to 0 is widened to one pixel. A footprint outside the bounds comes back with first >=
// last, which the caller must test for.
Span Footprint(int64_t ratio, int32_t n, int32_t origin, int32_t low, int32_t high) {
    int32_t a = Scale(ratio, n) + origin, b = Scale(ratio, n + 1) + origin;
    if (b <= a) b = a + 1;
    return {std::max(a, low), std::min(b, high)};
}

void CopyWith(O_Drawable* source, O_Drawable* destination, const Rect& sourceRect,
              const Rect& destinationRect, DWORD rop, bool reverse) {
    Rect ignored;
    HDC s = source->GetDC(&ignored);
    HDC d = destination->GetDC(&ignored);
    // One null context is enough to leave the GDI route. The raster operation applies only there;
    // the pixel routes store plain averages.
    if (s && d) CopyRectScaled(s, d, sourceRect, destinationRect, rop);
    else if (reverse) PixelCopyFromPort(destination, source, sourceRect, destinationRect);
    else PixelCopyToPort(source, destination, sourceRect, destinationRect);
    // Held until after the copy, so on the pixel route each drawable's GetDC is called a second
    // time before the first context is released.
    source->ReleaseDC(s);
    destination->ReleaseDC(d);
}

}  // namespace

void CopyRectScaled(HDC source, HDC destination, const Rect& sr, const Rect& dr, DWORD rop) {
    if (Width(sr) == Width(dr) && Height(sr) == Height(dr)) {
        BitBlt(destination, dr.left, dr.top, Width(dr), Height(dr), source, sr.left, sr.top, rop);
        return;
    }
    // COLORONCOLOR drops surplus rows and columns when shrinking, where the default mode would
    // combine them with AND. The caller's mode is put back afterwards.
    int previous = SetStretchBltMode(destination, COLORONCOLOR);
    StretchBlt(destination, dr.left, dr.top, Width(dr), Height(dr), source, sr.left, sr.top, Width(sr),
               Height(sr), rop);
    SetStretchBltMode(destination, previous);
}

void CopyBits(O_Drawable* source, O_Drawable* destination, const Rect& sr, const Rect& dr) {
    CopyWith(source, destination, sr, dr, SRCCOPY, false);
}

void CopyBitsRop(O_Drawable* source, O_Drawable* destination, const Rect& sr, const Rect& dr, DWORD rop) {
    CopyWith(source, destination, sr, dr, rop, false);
}

// Takes the destination first, unlike CopyBitsRop; the order is swapped back here, and the flag
// brackets a pixel copy with BeginDrawing and EndDrawing.
void CopyBitsRopReverse(O_Drawable* destination, O_Drawable* source, const Rect& sr, const Rect& dr,
                        DWORD rop) {
    CopyWith(source, destination, sr, dr, rop, true);
}

void PixelCopyToPort(O_Drawable* sourceDrawable, O_Drawable* destinationDrawable, const Rect& sr,
                     const Rect& dr) {
    // Only ports and pixmaps answer pixels.
    auto* source = dynamic_cast<O_Offscreen*>(sourceDrawable);
    auto* destination = dynamic_cast<O_Offscreen*>(destinationDrawable);
    if (!source || !destination) return;
    int32_t sw = Width(sr), sh = Height(sr), dw = Width(dr), dh = Height(dr);
    // The destination sizes are divisors below. Leaving here, before Lock, means there is nothing
    // to undo.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    source->Lock();
    destination->Lock();
    Rect sb, db;
    // The contexts are fetched for the bounds they report; the pixels themselves go through
    // GetPixel and SetPixel.
    HDC sdc = source->GetDC(&sb);
    HDC ddc = destination->GetDC(&db);
    // Ratios as 16.16 values, products in 64 bits so that enlarging keeps
    // the integer part of each footprint edge.
    int64_t xRatio = (int64_t(sw) << 16) / dw, yRatio = (int64_t(sh) << 16) / dh;
    // Only the loop limits are clipped. Steps are still counted from dr, so with dr.left = -10 and
    // db.left = 0 the first pixel drawn is step 10 and the picture does not shift.
    int32_t top = std::max<int32_t>(dr.top, db.top), bottom = std::min<int32_t>(dr.bottom, db.bottom);
    int32_t left = std::max<int32_t>(dr.left, db.left), right = std::min<int32_t>(dr.right, db.right);
    for (int32_t y = top; y < bottom; ++y) {
        Span rows = Footprint(yRatio, y - dr.top, sr.top, sb.top, sb.bottom);
        for (int32_t x = left; x < right && rows.first < rows.last; ++x) {
            Span columns = Footprint(xRatio, x - dr.left, sr.left, sb.left, sb.right);
            if (columns.first >= columns.last) continue;
            uint32_t red = 0, green = 0, blue = 0;
            for (int32_t cx = columns.first; cx < columns.last; ++cx) {
                // Each column is averaged and truncated before the columns are averaged. Columns
                // (1, 2) and (2, 3) give 1 and 2, then 1, although the mean of all four is 2;
                // averaging in another order would change such results.
                uint32_t cr = 0, cg = 0, cb = 0;
                for (int32_t cy = rows.first; cy < rows.last; ++cy) {
                    Colour c;
                    source->GetPixel(&c, int16_t(cx), int16_t(cy));
                    cr += c.red;
                    cg += c.green;
                    cb += c.blue;
                }
                // Never zero, because rows with an empty footprint do not enter the column loop.
                uint32_t n = uint32_t(rows.last - rows.first);
                red += cr / n;
                green += cg / n;
                blue += cb / n;
            }
            uint32_t n = uint32_t(columns.last - columns.first);
            destination->SetPixel(int16_t(x), int16_t(y),
                                  Colour{uint16_t(red / n), uint16_t(green / n), uint16_t(blue / n)});
        }
        SetCursorShape(128);
    }
    source->ReleaseDC(sdc);
    destination->ReleaseDC(ddc);
    destination->Unlock();
    source->Unlock();
}

void PixelCopyFromPort(O_Drawable* destination, O_Drawable* source, const Rect& sr, const Rect& dr) {
    destination->BeginDrawing();
    PixelCopyToPort(source, destination, sr, dr);
    destination->EndDrawing();
}

// The mask rectangle comes before the destination here but after it in CopyRectMasked, and both
// have the same type, so the compiler cannot catch a swap.
void O_Offscreen::CopyWithMask(O_Drawable* source, O_Drawable* destination, O_Drawable* mask,
                               const Rect& sr, const Rect& mr, const Rect& dr) {
    Rect ignored;
    HDC s = source->GetDC(&ignored);
    HDC d = destination->GetDC(&ignored);
    HDC m = mask->GetDC(&ignored);
    if (s && d && m) CopyRectMasked(s, d, m, sr, dr, mr);
    source->ReleaseDC(s);
    destination->ReleaseDC(d);
    mask->ReleaseDC(m);
}

void CopyBitsMasked(O_Drawable* source, O_Drawable* destination, O_Drawable* mask, const Rect& rect,
                    const Rect& dr) {
    O_Offscreen::CopyWithMask(source, destination, mask, rect, rect, dr);
}

// Composites in two memory bitmaps of the destination's size, so the destination changes in one
// final blit. Where the mask is black, b becomes 0 and a keeps the source; where it is white, b
// keeps the destination and a becomes 0. ORing the two then picks one of them for each pixel.
void CopyRectMasked(HDC source, HDC destination, HDC mask, const Rect& sr, const Rect& dr, const Rect& mr) {
    int32_t w = Width(dr), h = Height(dr);
    Rect whole{0, 0, int16_t(w), int16_t(h)};
    HDC screen = GetDrawingDC(0);
    HBITMAP a = CreateCompatibleBitmap(screen, w, h);
    ReleaseDrawingDC(0, screen);
    HDC aDC = CreateDrawingDC(source);
    HDC bDC = CreateDrawingDC(destination);
    // Made from the destination itself, not from bDC: a new memory context holds a monochrome
    // bitmap, and a bitmap compatible with it would lose the colours.
    HBITMAP b = CreateCompatibleBitmap(destination, w, h);
    // Whatever was made is freed when any part is missing.
    if (!a || !b || !aDC || !bDC) {
        if (a) DeleteObject(a);
        if (b) DeleteObject(b);
        if (aDC) DeleteDC(aDC);
        if (bDC) DeleteDC(bDC);
        return;
    }
    HGDIOBJ aWas = SelectObject(aDC, a);
    HGDIOBJ bWas = SelectObject(bDC, b);
    CopyRectScaled(source, aDC, sr, whole, SRCCOPY);
    CopyRectScaled(destination, bDC, dr, whole, SRCCOPY);
    CopyRectScaled(mask, bDC, mr, whole, SRCAND);
    CopyRectScaled(mask, aDC, mr, whole, ROP_DSNA);
    BitBlt(bDC, 0, 0, w, h, aDC, 0, 0, SRCPAINT);
    BitBlt(destination, dr.left, dr.top, w, h, bDC, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected, so the original ones go back first.
    SelectObject(aDC, aWas);
    SelectObject(bDC, bWas);
    DeleteObject(a);
    DeleteObject(b);
    DeleteDC(aDC);
    DeleteDC(bDC);
}
