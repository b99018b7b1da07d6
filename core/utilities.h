// Small routines several subsystems share: strings with a length byte,
// keeping and placing rectangles, and trivial object routines.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/types.h"

class O_Object;

// Zero-terminated to length-prefixed, in place: the characters move up one
// byte and the length goes first. The buffer needs one byte more than the
// string. Strings longer than 255 characters are cut at 255, the most a
// length byte holds.
void CToPString(char* buffer);

// Length-prefixed to zero-terminated, in place: the characters move down one
// byte and a zero follows them.
void PToCString(char* buffer);

// Moves rect, keeping its size, into bounds: vertically first, then
// horizontally; a rect larger than bounds ends on the bottom and right edges.
void KeepRectInside(Rect& rect, const Rect& bounds);

// Places a pop-up rect beside an anchor rect within bounds: to the right when
// it fits, else left, below, above, else anywhere inside bounds. The rect is
// only pulled into the chosen area, not snapped to the anchor.
void PlaceBesideRect(Rect& rect, const Rect& bounds, const Rect& anchor);

// Clears a small plain record of the document layer, all but its first
// 16-bit word. The size comes from the record's type.
template <class Record>
void ClearSmallRecord(Record* record) {
    static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) >= 2);
    if (record) memset(reinterpret_cast<unsigned char*>(record) + 2, 0, sizeof(Record) - 2);
}

// Returns an object's memory to the pool, without ending it first.
void FreeObject(O_Object* object);

// The hook for outlines that need no extra drawing: takes any two pointers
// and does nothing.
void NoOpHook(const void* object, const void* record);
