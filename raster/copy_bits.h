// Copies between drawables: one GDI copy (stretched when the rectangles
// differ) when both have a device context, else an averaging copy pixel by
// pixel; and the masked copy that composites a source over a destination.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/types.h"

class O_Drawable;

void CopyRectScaled(HDC source, HDC destination, const Rect& sourceRect, const Rect& destinationRect,
                    DWORD rop);
void CopyBits(O_Drawable* source, O_Drawable* destination, const Rect& sourceRect,
              const Rect& destinationRect);
void CopyBitsRop(O_Drawable* source, O_Drawable* destination, const Rect& sourceRect,
                 const Rect& destinationRect, DWORD rop);
void CopyBitsRopReverse(O_Drawable* destination, O_Drawable* source, const Rect& sourceRect,
                        const Rect& destinationRect, DWORD rop);
// Each destination pixel is the average of the source pixels under it (down
// the columns, then across); the destination is clipped to its bounds and
// every footprint to the source's.
void PixelCopyToPort(O_Drawable* source, O_Drawable* destination, const Rect& sourceRect,
                     const Rect& destinationRect);
void PixelCopyFromPort(O_Drawable* destination, O_Drawable* source, const Rect& sourceRect,
                       const Rect& destinationRect);
// Black mask pixels show the source, white ones keep the destination.
void CopyBitsMasked(O_Drawable* source, O_Drawable* destination, O_Drawable* mask, const Rect& rect,
                    const Rect& destinationRect);
void CopyRectMasked(HDC source, HDC destination, HDC mask, const Rect& sourceRect,
                    const Rect& destinationRect, const Rect& maskRect);

// Destination AND NOT source.
constexpr DWORD ROP_DSNA = 0x00220326;
