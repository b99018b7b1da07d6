/*
 * Splits a printer band into chunks whose off-screen and 24-bit rows both fit the buffer limit,
 * and maps chunk rows to the page.
 */
#include "walk/print_bands.h"

#include <algorithm>

int16_t PlanBandChunks(int32_t rowBytes, int16_t bitsPerPixel, int32_t bandHeight, BandChunks* out) {
    *out = BandChunks{};
    if (rowBytes <= 0 || bitsPerPixel <= 0 || bandHeight < 0) return -1;
    out->width = rowBytes * 8 / bitsPerPixel;
    out->dibRowBytes = int32_t(((int64_t(out->width) * 24 + 31) & ~int64_t(31)) / 8);
    if (out->dibRowBytes <= 0) return -1;
    // For example, 640-byte rows at 8 bits give 1920-byte 24-bit rows, so 32 rows fit; a band of
    // 100 rows needs 4 chunks, the last with 4 rows.
    out->chunkHeight = std::min(BAND_CHUNK_BYTES / rowBytes, BAND_CHUNK_BYTES / out->dibRowBytes);
    if (out->chunkHeight <= 0) return -1;
    out->chunkCount = (bandHeight + out->chunkHeight - 1) / out->chunkHeight;
    return 0;
}

int32_t ChunkRows(const BandChunks& plan, int32_t bandHeight, int32_t chunk) {
    return std::clamp(bandHeight - chunk * plan.chunkHeight, int32_t(0), plan.chunkHeight);
}

Point ChunkRowDestination(const Rect& band, const BandChunks& plan, int32_t chunk, int32_t row) {
    return {band.left, int16_t(band.top + chunk * plan.chunkHeight + row)};
}
