// Helpers shared by the surface connections and the feature pieces: where a
// shared-list entry is found and how faces are flattened onto one plane for
// the coverage tests.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "world/surface.h"

class O_Array;

// The index of the record (both fields equal) in the list, or -1.
int32_t IndexOfLink(const O_Array* list, const SurfaceLink& record);

// Appends the face of the entry's surface, flattened with *axis (chosen from
// that face's world normal when 0), to target: 0, or -1 when the surface has
// no face to flatten.
int16_t FlattenLinkFace(const SurfaceLink& entry, O_Array* target, int16_t* axis);

