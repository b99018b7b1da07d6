/*
 * Keeps a fixed-length list of recent colours in an array whose entries all exist from Init on.
 * The used part ends at the first RECENT_EMPTY entry, and FirstRecent and SerializeRecent both
 * rely on that count.
 */
#include "document/recent_colors.h"

#include "core/fields.h"
#include "core/stream.h"

int16_t O_RecentColors::Init() {
    if (int16_t r = O_Array::Init(RECENT_COLOR_COUNT, sizeof(Colour), 5)) return r;
    for (int32_t i = 0; i < RECENT_COLOR_COUNT; ++i) *At<Colour>(i) = RECENT_EMPTY;
    return 0;
}

int16_t O_RecentColors::AddRecent(const Colour& colour) {
    // Inserting first makes 31 entries for a moment, and one Delete restores 30: with A, B, C
    // stored, adding C gives C, A, B, C, and then entry 3 goes.
    if (int16_t r = Insert(0, &colour)) return r;
    int32_t drop = Count() - 1;
    for (int32_t i = 1; i < Count() && i < RECENT_COLOR_COUNT; ++i) {
        if (EntryAt(i) == colour) {
            drop = i;
            break;
        }
    }
    Delete(drop);
    return 0;
}

Colour O_RecentColors::EntryAt(int32_t index) const {
    const Colour* c = At<Colour>(index);
    return c ? *c : RECENT_EMPTY;
}

Colour O_RecentColors::FirstRecent() const {
    if (UsedCount() == 0) return Colour{0, 0, 0};
    return EntryAt(0);
}

int16_t O_RecentColors::UsedCount() const {
    int16_t n = 0;
    while (n < Count() && n < RECENT_COLOR_COUNT && !(EntryAt(n) == RECENT_EMPTY)) ++n;
    return n;
}

int16_t O_RecentColors::SerializeRecent(O_Stream* stream) {
    uint16_t n = uint16_t(UsedCount());
    if (int16_t r = stream->TransferValue(&n, VALUE_WORD)) return r;
    for (int32_t i = 0; i < n; ++i) {
        Colour c = EntryAt(i);
        // Colours past the list's end are still transferred, since skipping them would leave the
        // stream short of the data that follows.
        if (int16_t r = TransferField(stream, &c, FIELD_COLOR)) return r;
        if (stream->GetMode() == STREAM_READ && i < Count()) *At<Colour>(i) = c;
    }
    return 0;
}

O_RecentColors* NewRecentColors() {
    O_RecentColors* list = new O_RecentColors;
    if (list && list->Init() != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}
