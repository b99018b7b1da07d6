// MapOutlineCoords of world/texture_refs.h for code that cannot include that
// header (it sees another record named TextureMapping).
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"

class O_Array;

bool MapOutlineCoords(const O_Array* points, O_Array** out, const Rect& reference, const Rect& texture,
                      const int16_t enable[2], const int16_t units[2], const Fixed sizes[2],
                      const Fixed scales[2], double factor);
