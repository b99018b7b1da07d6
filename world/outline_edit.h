// Moving one point of a rectangle or regular outline, shared by the design
// objects and the design features.
#pragma once

#include <cstdint>

#include "core/fixed.h"

class O_Array;

// Moves point index of an outline in mode (OUTLINE_RECTANGLE or
// OUTLINE_REGULAR) by offset: a rectangle's two neighbours follow so that it
// stays a rectangle, a regular outline is redrawn through the moved point.
// Other modes, an index out of range or a regular point moved onto the centre
// leave the outline as it is and give index back. A moved outline whose
// orientation comes out 0 is reversed; the result is the moved point's index
// after that. oddCornersSwap: corners 1 and 3 (not 0 and 2) pass the vertical
// move to the point before them and the horizontal one to the point after.
int16_t EditOutlinePoint(O_Array* outline, uint16_t mode, bool oddCornersSwap, Vec2 offset,
                         int16_t index);

// Edge index of a regular outline (from its point index to the next) moved by
// offset: point index keeps its direction from the centre and takes the
// distance of the moved edge's midpoint. index must be in range; the caller
// redraws the outline through the point.
void PushRegularEdge(O_Array* outline, Vec2 offset, int16_t index);
