// Prism edits are operations of O_Object3D (world/object3d.h): shape, level
// count, outline points, depths, end offsets and slices, each keeping the
// surfaces on the faces they belong to.
#pragma once

#include <cstdint>

// The most levels a prism of the shape over the outline can have while its
// vertices stay addressable by 16-bit indices and its surfaces, the slices'
// included, by signed 16-bit ones (1 for shapes without levels).
int32_t MaxPrismLevels(uint8_t shape, int32_t outlineCount, int32_t slices = 0);
