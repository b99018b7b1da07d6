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

// A brightness for choosing black or white text on a colour: the channel sum
// plus one half, divided by 4 (not 3), as 16 bits.
uint16_t ColorBrightness(uint16_t red, uint16_t green, uint16_t blue);
uint16_t ColorBrightness(const Colour& colour);

// Returns an object's memory to the pool, without ending it first.
void FreeObject(O_Object* object);

// The hook for outlines that need no extra drawing: takes any two pointers
// and does nothing.
void NoOpHook(const void* object, const void* record);
