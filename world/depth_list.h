// O_DepthList: the children of a render node that are drawn in a frame,
// ordered by the nearest camera depth of each, farthest first. A node that
// contains others holds one; the renderer fills, sorts and repairs it once
// per world stamp (render/depth_order.h).
#pragma once

#include <cstdint>

#include "core/array.h"

struct RenderNode;

class O_DepthList : public O_Array {
public:
    // Pointer elements, grow step 4.
    int16_t InitList();
    // CompareNodeDepth on the two elements.
    int16_t Compare(const void* a, const void* b) override;
};

// A new empty depth list, or null when memory ran out.
O_DepthList* NewDepthList();

// (nearest depth of b - nearest depth of a) >> 6 as a 16-bit value: positive
// puts a after b. Differences past the 16-bit range saturate, so that far
// apart objects keep their order and the comparison stays transitive.
int16_t CompareNodeDepth(const O_DepthList* list, const RenderNode* a, const RenderNode* b);
