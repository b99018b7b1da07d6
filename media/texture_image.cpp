/*
 * Scales part of a port to power-of-two sides in a temporary port, then makes from that a pixmap
 * which the caller owns and frees with DeletePixmap. The remaining functions copy thumbnails and
 * forward stream, lock and bounds calls to the pixmap.
 */
#include "media/texture_image.h"

#include "core/services.h"
#include "media/media.h"
#include "platform/gdi.h"
#include "raster/copy_bits.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"

namespace {
const Colour WHITE_FILL = {0xFFFF, 0xFFFF, 0xFFFF};
}

// A side of 100 gives 128, 256 stays 256, 1500 gives 1024, and zero or less gives 2.
int16_t PowerOfTwoSide(int32_t side) {
    int32_t p = 2;
    while (p < side && p < 1024) p *= 2;
    return int16_t(p > 1024 ? 1024 : p);
}

int16_t MakePowerOfTwoPixmap(O_Offscreen* source, const Rect& s, O_Pixmap** out) {
    *out = nullptr;
    // Keeps the source's top left corner: {10, 20, 110, 80} is 100 x 60 and becomes {10, 20, 138,
    // 84}.
    const Rect t = {s.left, s.top, int16_t(s.left + PowerOfTwoSide(s.right - s.left)),
                    int16_t(s.top + PowerOfTwoSide(s.bottom - s.top))};
    if (MemoryState) return MEDIA_NO_MEMORY;
    auto* scratch = new O_Offscreen;
    if (!scratch) return MEDIA_NO_MEMORY;
    int16_t result = scratch->Init(t, 8, &WHITE_FILL);
    if (result != 0) {
        scratch->Delete();
        return result;
    }
    source->BeginDrawing();
    scratch->BeginDrawing();
    CopyBits(source, scratch, s, t);
    scratch->EndDrawing();
    source->EndDrawing();
    auto* pixmap = new O_Pixmap;
    // MemoryState is tested again after the allocations; a pixmap made under it is dropped and
    // *out stays null.
    if (!pixmap || pixmap->InitFromPort(scratch) != 0 || MemoryState) {
        if (pixmap) pixmap->Delete();
        scratch->Delete();
        return MEDIA_NO_MEMORY;
    }
    scratch->Delete();
    *out = pixmap;
    return 0;
}

void CopyToPreview(O_Offscreen* from, const Rect& fromRect, O_Offscreen* preview, const Rect& to) {
    if (!from || !preview || to.right <= to.left || to.bottom <= to.top) return;
    CopyBitsRop(from, preview, fromRect, to, SRCCOPY);
}

int16_t WriteImageBlock(O_Stream* stream, O_Offscreen* image) { return image->StreamImage(stream, nullptr, 0); }

O_Pixmap* NewImagePixmap() { return new O_Pixmap; }

int16_t ReadImageBlock(O_Stream* stream, O_Pixmap* image) { return image->StreamImage(stream, nullptr, 0); }

// The same object under its base type, so there is nothing extra to free.
O_Offscreen* PixmapPort(O_Pixmap* pixmap) { return pixmap; }
void DeletePixmap(O_Pixmap* pixmap) { pixmap->Delete(); }
void LockPixmap(O_Pixmap* pixmap) { pixmap->Lock(); }
void UnlockPixmap(O_Pixmap* pixmap) { pixmap->Unlock(); }
int32_t PixmapLockCount(O_Pixmap* pixmap) { return pixmap->NestingCount(); }
void PixmapBounds(O_Pixmap* pixmap, Rect* out) { pixmap->GetBounds(out); }
