// The design document's Design View indexes: a list of 16-bit entries, one
// per index handed out, -1 marking an index whose view has closed. A new
// Design View takes the lowest free index, so the views' titles and stored
// placements stay numbered from 0 without gaps.
#pragma once

#include <cstdint>

class O_Array;

// A new list (grow step 4), or null.
O_Array* NewViewIndexList();
// The lowest free index, now taken; the count appended when none is free;
// -1 when the list cannot grow.
int16_t TakeViewIndex(O_Array* list);
// The index is free again (nothing for an index the list never gave).
void FreeViewIndex(O_Array* list, int16_t index);
