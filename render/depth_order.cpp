/*
 * Repairs a depth-sorted list in place by pulling touching neighbours forward. FixDepthOrder first
 * numbers the nodes by position, then walks the list, asking NeighbourToMove at each index which
 * later entry, if one qualifies, has to come first. Both rely on each listed node's sortIndex
 * matching its position, so every move renumbers the entries it shifts.
 */
#include "render/depth_order.h"

#include "world/face.h"
#include "render/render_context.h"
#include "world/render_node.h"
#include "world/depth_list.h"

namespace {

RenderNode* EntryAt(const O_DepthList* list, int32_t i) { return *list->At<RenderNode*>(i); }

bool ScreenBoxesOverlap(const RenderNode* a, const RenderNode* b) {
    // Index 1 is camera depth and is left out; boxes that only share an edge still overlap.
    return a->screenMax[0] >= b->screenMin[0] && a->screenMin[0] <= b->screenMax[0] &&
           a->screenMax[2] >= b->screenMin[2] && a->screenMin[2] <= b->screenMax[2];
}

// The list index of the touching neighbour that must come before A at index
// i, or -1.
int32_t NeighbourToMove(O_DepthList* list, const RenderNode* a, int32_t i, const O_RenderContext* context) {
    int32_t best = -1;
    const int32_t count = list->Count();
    for (int32_t k = 0; k < a->contactList->Count(); ++k) {
        const ContactRecord* contact = a->contactList->At<ContactRecord>(k);
        const RenderNode* b = contact->node;
        if (!b || !b->visible) continue;
        const int32_t at = b->sortIndex;
        // A neighbour outside this list carries a sort index of another list.
        if (at <= i || at >= count || EntryAt(list, at) != b) continue;
        // Keeps the lowest qualifying index, skipping the costlier tests for candidates that could
        // not improve on it.
        if (best >= 0 && at >= best) continue;
        if (!ScreenBoxesOverlap(a, b) || !ObserverInFrontOfContact(list, contact, context)) continue;
        best = at;
    }
    return best;
}

}  // namespace

int16_t ObserverInFrontOfContact(const O_DepthList*, const ContactRecord* contact, const O_RenderContext* context) {
    int64_t sum = 0;
    // Widening before the subtraction keeps the differences and products in 64 bits.
    for (int k = 0; k < 3; ++k)
        sum += (int64_t(contact->point[k]) - context->position[k]) * contact->normal[k];
    return sum >= 0 ? 1 : 0;
}

void FixDepthOrder(O_DepthList* list, O_RenderContext* context) {
    list->Lock();
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i) {
        RenderNode* node = EntryAt(list, i);
        node->sortIndex = int16_t(i);
        node->fixIndex = -1;
    }
    for (int32_t i = 0; i < count;) {
        RenderNode* a = EntryAt(list, i);
        if (!a->contactList || a->fixIndex == i) {
            ++i;
            continue;
        }
        int32_t best = NeighbourToMove(list, a, i, context);
        if (best < 0) {
            ++i;
            continue;
        }
        // The fix index keeps the two nodes of one contact from swapping back
        // and forth at this index.
        a->fixIndex = int16_t(i);
        RenderNode* taken = EntryAt(list, best);
        // Runs downwards so each entry is read before it is overwritten. With i = 2 and best = 5,
        // entries 4, 3, 2 move to 5, 4, 3, and the taken node's index drops by 3 to 2.
        for (int32_t k = best; k > i; --k) {
            RenderNode* shifted = EntryAt(list, k - 1);
            shifted->sortIndex = int16_t(shifted->sortIndex + 1);
            list->Set(k, &shifted);
        }
        taken->sortIndex = int16_t(taken->sortIndex - (best - i));
        // i stays put, so the node just placed here has its own contacts checked next.
        list->Set(i, &taken);
    }
    list->Unlock();
}
