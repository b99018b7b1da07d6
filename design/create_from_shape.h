// What a drawn shape becomes: the prism shape a shape button stands for and
// the half thickness of the depth range. O_DesignPane::CreateFromShape
// (create_from_shape.cpp) makes the prism.
#pragma once

#include <cstdint>

#include "core/fixed.h"

// The shape tool set's choice as the new prism takes it: shape kind (1
// straight, 2 pointed, 4 rounded), end mode (1 and 3 from the front, 2 from
// the back; 3 both ends) and the shape code stored in the prism.
struct PrismChoice {
    uint8_t kind;
    int16_t ends;
    uint8_t stored;
};
PrismChoice PrismChoiceFor(int16_t kind, int16_t ends);

// Half of maximum - minimum, exact for every pair of 16.16 values.
Fixed HalfDepth(Fixed maximum, Fixed minimum);
