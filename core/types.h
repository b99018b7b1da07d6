// Shared value types of the whole program: fixed point, colours, rectangles,
// points and four-character codes.
#pragma once

#include <cstdint>

// Signed 16.16 fixed-point number.
using Fixed = int32_t;

constexpr Fixed FIXED_ONE = 0x10000;

// A colour of three 16-bit channels; files keep only the high bytes.
struct Colour {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

constexpr bool operator==(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Screen and view rectangles and points are 16-bit, as the windowing layer's.
struct Rect {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

struct Point {
    int16_t x;
    int16_t y;
};

// A four-character code: the first character is the most significant byte,
// so the big-endian bytes spell the code ('FORM' = 0x464F524D).
constexpr uint32_t MakeTag(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

static_assert(MakeTag("FORM") == 0x464F524Du);
