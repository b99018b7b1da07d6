/*
 * Hands out small integers by position: an entry equals its own position while taken and is -1
 * while free, so the list grows only when no -1 is left.
 */
#include "design/view_indexes.h"

#include "core/array.h"

namespace {
constexpr int16_t FREE_INDEX = -1;
}

O_Array* NewViewIndexList() {
    O_Array* list = new O_Array;
    if (list && list->Init(0, sizeof(int16_t), 4) != 0) {
        list->Destroy();
        list = nullptr;
    }
    return list;
}

int16_t TakeViewIndex(O_Array* list) {
    if (!list) return FREE_INDEX;
    for (int32_t i = 0; i < list->Count(); ++i) {
        int16_t entry = 0;
        list->Get(i, &entry);
        if (entry != FREE_INDEX) continue;
        const int16_t index = int16_t(i);
        list->Set(i, &index);
        return index;
    }
    // Keeps indexes within 16 bits: a list of 32767 entries with none free answers -1.
    if (list->Count() >= INT16_MAX) return FREE_INDEX;
    const int16_t index = int16_t(list->Count());
    return list->Append(&index) < 0 ? FREE_INDEX : index;
}

void FreeViewIndex(O_Array* list, int16_t index) {
    if (!list || index < 0 || index >= list->Count()) return;
    list->Set(index, &FREE_INDEX);
}
