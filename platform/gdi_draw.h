// Regions, clipping and shapes of the layer's GDI (included by gdi.h).
//
// Pixel rules: rectangles and regions hold their left and top edges, not
// their right and bottom ones; polygons and ellipses hold the pixels whose
// centres lie inside (a centre on an edge goes with the pixels right of it);
// lines leave out their last pixel. Drawing repeats exactly, so anything drawn
// twice with an inverting mode is erased.
#pragma once

#include "platform/types.h"

// ---- Regions ------------------------------------------------------------
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Reversed corners are put in order.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// fillMode ALTERNATE or WINDING (anything else counts as ALTERNATE); fewer
// than three points give an empty region. The pixels are exactly those that
// Polygon paints with the same points and fill mode.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
void SetRectRgn(HRGN region, int left, int top, int right, int bottom);

// dst = a op b (RGN_COPY: dst = a, b unused); dst may be a or b. Returns the
// kind of dst, or ERROR for a bad handle or mode (dst unchanged).
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
// Whether both hold exactly the same pixels.
BOOL EqualRgn(HRGN a, HRGN b);
BOOL PtInRegion(HRGN region, int x, int y);
// Whether any pixel of the rectangle is in the region.
BOOL RectInRegion(HRGN region, const RECT* rect);
int OffsetRgn(HRGN region, int dx, int dy);
// The bounding box (all zero when empty); returns the region's kind.
int GetRgnBox(HRGN region, RECT* rect);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);

// ---- Clipping -----------------------------------------------------------
// Clip regions are in device coordinates. SelectClipRgn keeps a copy (0
// removes the clip); the results are the kind of the clip that is left.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The bound of everything the DC can draw on, in logical coordinates.
int GetClipBox(HDC dc, RECT* rect);

// ---- Lines and shapes ---------------------------------------------------
// Both return the previous current position, MoveTo packed as x in the low
// word and y in the high word.
DWORD MoveTo(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
DWORD GetCurrentPosition(HDC dc);
// A line from the current position to (x, y) with the DC's pen and ROP2,
// leaving out (x, y) itself, which becomes the current position.
BOOL LineTo(HDC dc, int x, int y);
// Lines between consecutive points; the current position is not used.
BOOL Polyline(HDC dc, const POINT* points, int count);
// Interior with the brush by the DC's fill mode, then the closed outline
// with the pen.
BOOL Polygon(HDC dc, const POINT* points, int count);
// The pen's frame lies inside the rectangle; the rest takes the brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// The ellipse inscribed in the rectangle; the pen's ring lies inside it.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);

// Brush fills that ignore the DC's ROP2; empty or reversed rectangles paint
// nothing.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel frame inside the rectangle, painted with the brush.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Inverts every pixel of the rectangle.
void InvertRect(HDC dc, const RECT* rect);
