// The arithmetic of printing the Walk View in bands: each band the printer
// gives is rendered in chunks of rows small enough for one 24-bit
// device-independent buffer, and each chunk's rows go to the printer one at
// a time from the band's own top-left corner downwards.
#pragma once

#include <cstdint>

#include "core/types.h"

// The largest chunk buffer, in bytes, of the off-screen rows and of the
// 24-bit rows alike.
constexpr int32_t BAND_CHUNK_BYTES = 61440;

struct BandChunks {
    int32_t width = 0;        // pixels, from the off-screen row bytes (padding included)
    int32_t dibRowBytes = 0;  // a 24-bit row padded to 4 bytes
    int32_t chunkHeight = 0;  // rows per chunk
    int32_t chunkCount = 0;   // chunks in the band
};

// Plans a band of `bandHeight` rows from the row bytes and depth of a
// one-row off-screen target as wide as the band: 0, or -1 when no chunk
// height fits (the caller alerts and skips the band).
int16_t PlanBandChunks(int32_t rowBytes, int16_t bitsPerPixel, int32_t bandHeight, BandChunks* out);
// Rows in chunk k of a band.
int32_t ChunkRows(const BandChunks& plan, int32_t bandHeight, int32_t chunk);
// Where row `row` of chunk k lands on the page: the band's left edge, its
// top plus the rows before it. Every band starts at its own device
// rectangle, so several bands on a page do not print over each other.
Point ChunkRowDestination(const Rect& band, const BandChunks& plan, int32_t chunk, int32_t row);
