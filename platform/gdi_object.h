// Private helpers shared by the files of the GDI core (objects, DCs,
// bitmaps, palettes, blits, DIBs); the wider inside is gdi_internal.h.
#pragma once

#include "platform/gdi_internal.h"

namespace gdi {

constexpr int STOCK_COUNT = 17;

// The object now belongs to the layer (a DC's clip region copy): it is freed
// when the last holder releases it, and the program cannot delete it.
void MarkOwned(HGDIOBJ handle);
// A live object that is not pending deletion.
bool IsSelectable(HGDIOBJ handle);
void SetStockObject(int index, HGDIOBJ handle);
HGDIOBJ StockObject(int index);
// The 1 x 1 monochrome bitmap every fresh memory DC holds.
HBITMAP DefaultBitmap();
void SetDefaultBitmap(HBITMAP bitmap);
void FreeAllObjects();
// Frees a bitmap that never entered the handle table.
void DeleteBitmapObj(BitmapObj* bitmap);

void CreateStockPensAndBrushes();
HPALETTE CreateDefaultPalette();

// Starting and stopping the GDI core (screen.cpp).
bool StartGdi(int width, int height, PixelFormat format);
void StopGdi();
// Resets the system palette to its static colours (palette.cpp).
void ResetSystemPalette();

// The palette a DC uses: its selected one, else the default palette.
PaletteObj* DcPalette(const DcObj* dc);
// System palette index of a logical palette entry on 8-bit screens.
uint8_t MapPaletteEntry(PaletteObj* palette, int index);
// Index of the logical palette entry nearest rgb (ties: lowest index).
int NearestEntry(const PaletteObj* palette, COLORREF rgb);

}  // namespace gdi
