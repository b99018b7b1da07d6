/*
 * Supplies the sort key that orders a node's children for drawing, reading each element through
 * one pointer level because the list stores node pointers, not nodes.
 */
#include "world/depth_list.h"

#include "core/fixed.h"
#include "world/face.h"

int16_t O_DepthList::InitList() { return Init(0, sizeof(RenderNode*), 4); }

int16_t O_DepthList::Compare(const void* a, const void* b) {
    return CompareNodeDepth(this, *static_cast<RenderNode* const*>(a), *static_cast<RenderNode* const*>(b));
}

O_DepthList* NewDepthList() {
    O_DepthList* list = new O_DepthList;
    if (!list) return nullptr;
    if (list->InitList() != ARRAY_OK) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

int16_t CompareNodeDepth(const O_DepthList*, const RenderNode* a, const RenderNode* b) {
    // Subtracting in 64 bits cannot overflow. Nearest depths 640 for a and 1280 for b give 640 >>
    // 6 = 10.
    int64_t difference = (int64_t(b->screenMin[1]) - a->screenMin[1]) >> 6;
    return SaturateToInt16(difference);
}
