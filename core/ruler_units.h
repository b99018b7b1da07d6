// Units of the rulers and the info strip, and the short texts that show world
// lengths (and angles) in them.
//
// Texts are bytes of the program's ruler font: the types 8 and 10 and the
// micro prefix use single bytes above 0x7F, never UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"

// Unit types (0 to 12). The others: 2 yards, 3 miles, 4 a unit without
// suffix of which six make one of type 5 ("p"), 8 and 9 further SI-prefixed
// units, 11 a bare number.
enum : int16_t {
    RULER_INCHES = 0,
    RULER_FEET = 1,
    RULER_CENTIMETRES = 6,
    RULER_METRES = 7,
    RULER_DEGREES = 10,
    RULER_NAMED = 12,
};

// A plain record; its users own it.
struct RulerUnit {
    int16_t type;
    // Imperial types 0 to 5: the compound form (feet and inches, fractions).
    // Types 6 to 12: automatic SI prefixes.
    int16_t grouping;
    // SI prefix index of the types 7 to 12: -4 p ... 0 none ... 4 T.
    int16_t exponent;
    Fixed scale;   // units per world unit
    Fixed offset;  // the world value shown as 0
    char name[8];  // suffix of type 12: at most 7 characters, zero-padded

    // Type 7, grouping 1, exponent 0, scale 1.0, offset 0, empty name.
    void SetDefaults();
    // Gives a pool-allocated record back to the pool.
    void Free();
    void CopyFrom(const RulerUnit& other);

    void SetType(int16_t t) { type = t; }
    void SetGrouping(int16_t g) { grouping = g; }
    void SetExponent(int16_t e) { exponent = e; }
    void SetScale(Fixed s) { scale = s; }
    void SetOffset(Fixed o) { offset = o; }
    int16_t GetType() const { return type; }
    int16_t GetGrouping() const { return grouping; }
    int16_t GetExponent() const { return exponent; }
    Fixed GetScale() const { return scale; }
    Fixed GetOffset() const { return offset; }

    // Copies at most 7 characters (null: none) and zero-fills the rest.
    void SetName(const char* text);
    // Copies at most size - 1 characters and zero-fills the rest of the
    // buffer, so the buffer always ends in zero; nothing for size <= 0.
    void GetName(char* buffer, int32_t size) const;

    // The value's text, starting with "-" or a space.
    std::string Format(Fixed value) const;
};
