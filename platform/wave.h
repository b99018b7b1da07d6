// WAV data as sounds come: a RIFF/WAVE file of PCM samples. The reader
// checks every size against the bytes it is given, so any bytes are safe.
#pragma once

#include <cstddef>
#include <cstdint>

enum class WaveResult : uint8_t {
    Ok,
    NotRiff,      // no "RIFF" header, or the RIFF size runs past the data
    NotWave,      // a RIFF file of another form
    Truncated,    // a chunk runs past the end of the RIFF data
    NoFormat,     // no "fmt " chunk, or one too short
    NoData,       // no "data" chunk
    Unsupported,  // not PCM, or channels, rate or sample size out of range
    BadFormat,    // the block size does not match channels and sample size
};

struct WaveFormat {
    uint16_t channels;       // 1 or 2
    uint32_t rate;           // frames per second
    uint16_t bitsPerSample;  // 8 (unsigned) or 16 (signed, little-endian)
    uint16_t blockAlign;     // bytes of one frame
    const uint8_t* samples;  // into the data given
    uint32_t sampleBytes;    // whole frames only
};

// Reads the format and finds the samples; out is untouched unless Ok.
WaveResult ParseWave(const void* data, size_t bytes, WaveFormat* out);
