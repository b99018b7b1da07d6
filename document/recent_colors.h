// O_RecentColors: the 30 most recently chosen colours, newest first, kept by
// the design-defaults preference group so that they travel with the
// preferences and the document. The colour palette pane shows and edits this
// list; it does not own it.
//
// An entry holding the colour (1, 2, 3) is empty: it ends the list when the
// list is saved. A new list is 30 empty entries.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/types.h"

class O_Stream;

constexpr int32_t RECENT_COLOR_COUNT = 30;
constexpr Colour RECENT_EMPTY = {1, 2, 3};

class O_RecentColors : public O_Array {
public:
    // Thirty empty entries: 0 or -4.
    int16_t Init();
    // The colour goes to entry 0; its first later copy (or, when there is
    // none, the entry pushed off the end) is removed, so each colour is held
    // once and the list keeps 30 entries.
    int16_t AddRecent(const Colour& colour);
    // Entry 0, or black when the list is empty.
    Colour FirstRecent() const;
    // The number of entries before the first empty one.
    int16_t UsedCount() const;
    Colour EntryAt(int32_t index) const;
    // Writing: the used count (u16) and that many colours (typed field 110).
    // Reading: a count, then that many colours into entries 0 up; later
    // entries keep what they held, and colours beyond the thirtieth are read
    // and dropped. 0 or the first failed transfer's result.
    int16_t SerializeRecent(O_Stream* stream);

private:
    using O_Array::Init;
};

// A new list, or null when memory ran out.
O_RecentColors* NewRecentColors();
