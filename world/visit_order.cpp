/*
 * Asks the visitor whether it wants its own order and, if so, sorts a copy of the elements through
 * Compare, which hands each comparison back to that visitor.
 */
#include "world/visit_order.h"

int16_t O_VisitOrderList::Init(int32_t initialCount, int32_t elementSize, int32_t growStep) {
    int16_t result = O_Array::Init(initialCount, elementSize, growStep);
    visitor = nullptr;
    mode = 0;
    return result;
}

int16_t O_VisitOrderList::Compare(const void* a, const void* b) {
    switch (mode) {
    case VISIT_CHILDREN: return VisitorComparesChildren(visitor, a, b);
    case VISIT_PARTS: return VisitorComparesParts(visitor, a, b);
    case VISIT_ITEMS: return VisitorComparesItems(visitor, a, b);
    default: return 0;
    }
}

O_VisitOrderList* MakeVisitOrder(O_ExportWriter* visitor, int16_t mode, const O_Array* source) {
    int16_t wanted = 0;
    switch (mode) {
    case VISIT_CHILDREN: wanted = VisitorSortsChildren(visitor); break;
    case VISIT_PARTS: wanted = VisitorSortsParts(visitor); break;
    case VISIT_ITEMS: wanted = VisitorSortsItems(visitor); break;
    default: break;
    }
    // A mode outside the three leaves wanted at 0, so it too answers null.
    if (!wanted || !source) return nullptr;
    O_VisitOrderList* list = new O_VisitOrderList;
    if (!list) return nullptr;
    if (list->Init(0, source->ElementSize(), 4) != 0 || source->CopyTo(list) != 0) {
        list->Destroy();
        return nullptr;
    }
    // Visitor and mode go in before Sort: with mode 0, Compare would answer 0 for every pair.
    list->SetVisitor(visitor);
    list->SetMode(mode);
    list->Sort();
    return list;
}
