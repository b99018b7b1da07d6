// The layer's GDI: device contexts, bitmaps, pens, brushes, palettes, pixels,
// blits and device-independent bitmap transfers. Regions and shapes are in
// gdi_draw.h, fonts and text in gdi_text.h (both included at the end).
#pragma once

#include "platform/types.h"

// ---- Stock objects -------------------------------------------------------
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;

// ---- Pens and brushes ----------------------------------------------------
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HOLLOW = BS_NULL;
constexpr int BS_HATCHED = 2;
constexpr int BS_PATTERN = 3;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// ---- DC state --------------------------------------------------------------
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;

// Binary raster operations (pen or brush P with destination D).
constexpr int R2_BLACK = 1;        // 0
constexpr int R2_NOTMERGEPEN = 2;  // ~(P | D)
constexpr int R2_MASKNOTPEN = 3;   // ~P & D
constexpr int R2_NOTCOPYPEN = 4;   // ~P
constexpr int R2_MASKPENNOT = 5;   // P & ~D
constexpr int R2_NOT = 6;          // ~D
constexpr int R2_XORPEN = 7;       // P ^ D
constexpr int R2_NOTMASKPEN = 8;   // ~(P & D)
constexpr int R2_MASKPEN = 9;      // P & D
constexpr int R2_NOTXORPEN = 10;   // ~(P ^ D)
constexpr int R2_NOP = 11;         // D
constexpr int R2_MERGENOTPEN = 12; // ~P | D
constexpr int R2_COPYPEN = 13;     // P
constexpr int R2_MERGEPENNOT = 14; // P | ~D
constexpr int R2_MERGEPEN = 15;    // P | D
constexpr int R2_WHITE = 16;       // 1

// Ternary raster operations: bits 16-23 hold the truth table over
// pattern (0xF0), source (0xCC) and destination (0xAA).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD DSna = 0x00220326;  // destination AND NOT source

// ---- Device capabilities -----------------------------------------------------
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;

constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BANDING = 0x0002;
constexpr int RC_SCALING = 0x0004;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// ---- DIB colour usage ----------------------------------------------------------
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

// ---- Objects -------------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
// Deleting a stock object does nothing and succeeds. Deleting an object that
// is still selected into a DC frees it once no DC holds it.
BOOL DeleteObject(HGDIOBJ obj);
// Returns the previously selected object of that kind, 0 on failure. For a
// region it selects a copy as the clip region and returns the region kind.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
// Copies the object's description (BITMAP, LOGPEN, LOGBRUSH, the entry count
// of a palette as a WORD, ...) and returns the bytes copied; 0 on failure.
int GetObject(HGDIOBJ obj, int size, void* out);
BOOL UnrealizeObject(HGDIOBJ obj);

HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
// The brush keeps a copy of the bitmap's top-left 8 x 8 pixels; for a
// monochrome bitmap 0 bits paint the text colour and 1 bits the back colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// ---- Bitmaps -------------------------------------------------------------------
// Device-dependent bitmaps. planes x bits must be 1 x 1 (monochrome) or the
// screen's format; initial bits use word-aligned rows, top-down.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// A device bitmap for the DC from a packed DIB (header, colour table, then the
// rows) of the given length; 0 when the header is bad or the rows run past it.
HBITMAP CreateBitmapFromPackedDib(HDC dc, const void* packed, size_t bytes);
// Word-aligned rows, all planes of a row together, top-down.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);

// Direct access to a device-dependent bitmap's memory: the facts a display
// driver's bitmap header gave. The memory is one flat block, rows top-down
// and widthBytes apart per plane (rows 8-byte aligned), stable for the
// bitmap's life, and GDI drawing and direct writes see each other at once.
struct DEVICEBITMAP {
    int16_t bmType;          // 0: memory bitmap
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;    // bytes of one row of one plane
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    BYTE* bmBits;            // row 0, plane 0
    int32_t bmSegmentStep;   // 0: one flat segment
    int32_t bmScanSegment;   // rows per segment: all of them
    int32_t bmFillBytes;     // 0
};
BOOL GetDeviceBitmap(HBITMAP bitmap, DEVICEBITMAP* out);

// ---- Device contexts -------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);  // holds a 1 x 1 monochrome bitmap at first
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);  // "DISPLAY"
BOOL DeleteDC(HDC dc);
HDC GetDC(HWND window);  // 0: the whole screen
int ReleaseDC(HWND window, HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // negative: relative to the current level
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);

// Origins return the previous one packed as x in the low word, y in the high.
DWORD SetViewportOrg(HDC dc, int x, int y);
DWORD GetViewportOrg(HDC dc);
DWORD SetWindowOrg(HDC dc, int x, int y);
DWORD GetWindowOrg(HDC dc);
DWORD SetBrushOrg(HDC dc, int x, int y);
DWORD GetBrushOrg(HDC dc);
DWORD GetDCOrg(HDC dc);

// ---- Palettes ----------------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Maps the selected palette into the system palette; returns how many
// system palette entries changed.
UINT RealizePalette(HDC dc);
COLORREF GetNearestColor(HDC dc, COLORREF colour);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE palette, UINT count);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

// ---- Pixels and blits --------------------------------------------------------------
// SetPixel returns the colour actually drawn; both return 0xFFFFFFFF when the
// point lies outside the clip.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy,
                int swidth, int sheight, DWORD rop);

// ---- Device-independent bitmaps ------------------------------------------------------
// Rows are bottom-up, 4-byte aligned; 1, 4, 8, 16 (5-5-5, or 5-6-5 and 5-5-5
// masks with BI_BITFIELDS), 24 and 32 bits; no compression, no top-down
// DIBs. The DIB is biWidth x biHeight; its line s (0 the bottom one) is
// bitmap row biHeight - 1 - s, and its pixels outside the bitmap read as 0
// and are dropped when written. Bad headers give 0.
//
// The colour table GetDIBits writes for 1, 4 and 8 bits: the bitmap's own
// colours (black and white, the 16 colours of 4-bit screens, the system
// palette) when they fit, padded with zeros, pixels keeping their values;
// else for 1 bit black and white, light colours white; else the logical
// palette selected in the DC, cut to the DIB's size and padded with zeros,
// each pixel taking its nearest entry, so that frames read through the same
// palette share one table. With no bits only the table and biSizeImage are
// filled. SetDIBits into 8-bit bitmaps takes each colour's nearest entry of
// the DC's logical palette; indices past a DIB's colour table are black.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int swidth,
                  int sheight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

#include "platform/gdi_draw.h"
#include "platform/gdi_text.h"
