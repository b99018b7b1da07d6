// Port image blocks: a port or pixmap written into the current chunk of a
// stream as a small header, a "CMAP" colour table and "DATA" rows, and read
// back. The operations are members of O_Offscreen and O_Pixmap; this header
// gives the block's facts.
//
//     2  width (requested)      2  height (rows transferred)
//     2  depth                  2  caller's value
//     4  row bytes              4  image bytes = row bytes x height
//     "CMAP"  2^depth entries 0x00RRGGBB (depths up to 8; empty above)
//     "DATA"  height rows of row bytes, the top row first
#pragma once

#include <cstdint>

#include "core/types.h"

constexpr uint32_t TAG_CMAP = MakeTag("CMAP");
constexpr uint32_t TAG_DATA = MakeTag("DATA");

// Depths a block may carry.
constexpr bool ValidImageDepth(int32_t depth) {
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// Stored row bytes of a row of `width` pixels at `depth` bits.
constexpr int32_t ImageRowBytes(int32_t width, int32_t depth) {
    return int32_t((int64_t(width) * depth + 7) / 8);
}

// The caller's value of the block read last.
extern int16_t LastImageBlockValue;
