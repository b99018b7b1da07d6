// The design document's two palette windows: floating windows owned by the
// document frame that hold the panes the Design Views share (the tool strips,
// colour bar, info strip, layer list in the tool palette; the second palette
// beside it). Each is a window entry of kind 60 or 61 with no object; it is
// made on first request, hidden when closed (close mode 1), and emptied when
// its window goes. The operations are declared with the document
// (design_document.h: OpenPaletteWindow, ClearPaletteWindow,
// PaletteVisibilityMask); this header gives their geometry.
#pragma once

#include <cstdint>

#include "app/window.h"
#include "core/types.h"

// Where a new palette window of the kind stands and how far it may be sized,
// on a screen limited to 640 x 480 (`screen`): kind 60 a tall strip at the
// left, kind 61 a narrow column in the middle. False for other kinds.
struct PaletteGeometry {
    Rect rect;
    WindowSize minimum;
    WindowSize maximum;
    WindowSize ideal;
};
bool PaletteGeometryFor(int16_t kind, const Rect& screen, PaletteGeometry* out);
