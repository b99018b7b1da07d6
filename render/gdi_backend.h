// The fill operations every flat-coloured polygon of the renderer and every
// outline and fill of the 2-D views go through: the caller's view points
// become screen points, then reach the raster fillers (raster-mode sets) or
// GDI through the drawing layer, clipped to the set's band window (GDI-mode
// sets). Wireframe is the same path with the outline flag alone. Also the
// integer rectangle clipper that keeps the 2-D views' 32-bit coordinates
// within GDI's 16 bits.
//
// Flags: FILL_POLYGON (0x08) the interior, FILL_OUTLINE (0x04) the outline,
// FILL_DITHERED (0x10) the dithered colour (raster fillers only). A null
// colour, and pattern or pen mode 0, leave the drawing layer's current one.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "raster/polygon_fillers.h"
#include "render/pick.h"

class O_Array;
class O_PolySet;

// A point of the 2-D views' 32-bit coordinates.
struct WidePoint {
    int32_t x;
    int32_t y;
};

// Fills view points (O_Array of Point; forward 0 reverses them) through the
// set. In pick mode the pick record, when given, becomes the current one. The
// filler's result: through GDI 1 when something was processed, 0 when the
// polygon lies outside the window.
int16_t FillPoints(O_PolySet* set, const O_Array* points, uint16_t flags, int16_t fillPattern,
                   int16_t framePattern, const Colour* fillColour, const Colour* frameColour,
                   int16_t forward, const PickRecord* pickRecord);
// The same for 16-bit vertex indices into packed projected points.
int16_t FillFace(O_PolySet* set, const O_Array* projected, const O_Array* indices, uint16_t flags,
                 int16_t fillPattern, int16_t framePattern, const Colour* fillColour,
                 const Colour* frameColour, int16_t forward, const PickRecord* pickRecord);
// Always through GDI, with a pen mode and the WINDING fill mode for the call.
int16_t FillPointsGdi(O_PolySet* set, const O_Array* points, uint16_t flags, int16_t penMode,
                      int16_t fillPattern, int16_t framePattern, const Colour* fillColour,
                      const Colour* frameColour, int16_t forward, const PickRecord* pickRecord);
// The GDI back end proper, on screen points: 0 when the polygon misses the
// window, else 1. Patterns, pen mode and GDI objects are as before on return,
// except the fore colour (the fill colour, or black after a grey outline
// without one).
int16_t FillGdi(O_PolySet* set, const O_Array* screenPoints, const Colour* fillColour,
                const Colour* frameColour, uint16_t flags, int16_t penMode, int16_t fillPattern,
                int16_t framePattern);

// Polygon of the points in the drawing layer's context with a null pen
// selected for the call (interior only).
void GdiPolygonWithPen(const O_Array* points);
void GdiPolyline(const O_Array* points);

// The shared outline list: the closed outline of a band set, record 0's left
// end first and last, the corners between.
O_Array* TraceOutline(const O_PolySet* set);

// Clips a closed polygon of 32-bit points (O_Array of WidePoint), each taken
// less the offsets plus the view centre, to the window rectangle; the answer
// is the shared clip output of 16-bit points with y negated, so that the
// point conversions bring it back to the window. Empty when nothing remains.
O_Array* ClipPolygonToRect(const O_Array* points, const Rect& rect, int32_t offsetX, int32_t offsetY);
// The same for 16-bit vertex indices into the points.
O_Array* ClipIndexedPolygonToRect(const O_Array* points, const O_Array* indices, const Rect& rect,
                                  int32_t offsetX, int32_t offsetY);

// Installs the polygon engine's start and stop behind the drawing layer's
// graphics start-up.
void InstallPolyEngine();

// Frees the lists of this file (at graphics shutdown; made again on use).
void FreeGdiBackendLists();
