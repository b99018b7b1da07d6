// Whether a set of outlines covers a given outline completely, and whether
// each further outline still covers something new: two pixel regions, the
// whole outline and the part of it not yet covered. Outlines are arrays of
// Vec2 (Fixed) already flattened onto a common plane; one unit is one pixel,
// so the tests on very small outlines are coarse.
//
//     CoverageRegion* c = ...zero-filled from the pool...;
//     c->Init(surfaceOutline);
//     for each candidate: if (c->Cover(candidate)) keep it;
//     bool whollyCovered = !c->AnyUncovered();
//     c->Free();
#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/types.h"

class O_Array;

// A coordinate to the nearest pixel, halves up (floor(x + 0.5)), limited to
// the 16-bit range.
int16_t RoundToPixel(Fixed v);

// A plain record, created zero-filled by its user.
struct CoverageRegion {
    HRGN whole;      // the outline's polygon (winding rule)
    HRGN uncovered;  // the part of it no Cover has reached yet

    // Both regions from the outline; an outline of fewer than three points
    // (or without area) is empty.
    void Init(const O_Array* outline);
    // 1 when the other outline covered some part still uncovered, else 0.
    int16_t Cover(const O_Array* other);
    // 1 while some part is uncovered.
    int16_t AnyUncovered() const;
    // Deletes both regions (for records the user keeps elsewhere).
    void DeleteRegions();
    // Deletes both regions and gives the pool-allocated record back.
    void Free();
};
