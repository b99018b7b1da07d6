/*
 * Reads a WAV file held in memory: it checks the RIFF header, walks the chunks once to find the
 * first format and first data chunk, then validates the format and fills the result. Fields are
 * assembled byte by byte, so neither alignment nor host byte order matters. Nothing is copied: the
 * samples point into the caller's buffer, which must outlive them.
 */
#include "platform/wave.h"

#include <cstring>

namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint32_t MAX_RATE = 384000;

}  // namespace

WaveResult ParseWave(const void* data, size_t bytes, WaveFormat* out) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (!p || bytes < 12 || std::memcmp(p, "RIFF", 4) != 0) return WaveResult::NotRiff;
    // Bytes after the RIFF data (padding some writers add) are ignored; a
    // RIFF size beyond the data means the file was cut short.
    uint32_t riffSize = Le32(p + 4);
    if (riffSize < 4 || riffSize > bytes - 8) return WaveResult::NotRiff;
    if (std::memcmp(p + 8, "WAVE", 4) != 0) return WaveResult::NotWave;
    const size_t end = size_t(8) + riffSize;

    const uint8_t* fmt = nullptr;
    const uint8_t* samples = nullptr;
    uint32_t sampleBytes = 0;
    size_t at = 12;
    while (end - at >= 8) {
        const uint8_t* chunk = p + at;
        uint32_t size = Le32(chunk + 4);
        // Compared by subtraction, because adding a size near 4 GB to at could wrap where size_t
        // is 32 bits.
        if (size > end - at - 8) return WaveResult::Truncated;
        if (!fmt && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return WaveResult::NoFormat;
            fmt = chunk + 8;
        } else if (!samples && std::memcmp(chunk, "data", 4) == 0) {
            samples = chunk + 8;
            sampleBytes = size;
        }
        // Chunks are padded to even sizes; a missing pad at the very end is harmless.
        at += 8 + size_t(size) + (size & 1);
        // The pad byte can carry at one past end; without this exit, end - at would wrap to a huge
        // value.
        if (at > end) break;
    }
    if (!fmt) return WaveResult::NoFormat;
    if (!samples) return WaveResult::NoData;

    uint16_t tag = Le16(fmt), channels = Le16(fmt + 2), blockAlign = Le16(fmt + 12), bits = Le16(fmt + 14);
    uint32_t rate = Le32(fmt + 4);
    if (tag != FORMAT_PCM || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 1 ||
        rate > MAX_RATE)
        return WaveResult::Unsupported;
    // This also guarantees blockAlign is at least 1, so the remainder taken below never divides by
    // zero.
    if (blockAlign != channels * (bits / 8)) return WaveResult::BadFormat;

    out->channels = channels;
    out->rate = rate;
    out->bitsPerSample = bits;
    out->blockAlign = blockAlign;
    out->samples = samples;
    // A partial last frame is dropped: 10 bytes of 16-bit stereo, 4 bytes a frame, become 8.
    out->sampleBytes = sampleBytes - sampleBytes % blockAlign;
    return WaveResult::Ok;
}
