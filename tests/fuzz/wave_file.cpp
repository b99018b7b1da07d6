// Reads arbitrary bytes as a sound file: the reader must refuse or accept
// them without reading outside them, and accepted samples lie inside them.
#include <cstdlib>
#include <vector>

#include "platform/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so a read one byte past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    WaveFormat f{};
    if (ParseWave(bytes.data(), bytes.size(), &f) != WaveResult::Ok) return 0;
    const uint8_t* begin = bytes.data();
    if (f.samples < begin || f.samples + f.sampleBytes > begin + bytes.size()) std::abort();
    if (f.blockAlign == 0 || f.sampleBytes % f.blockAlign != 0) std::abort();
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < f.sampleBytes; ++i) sum = uint8_t(sum + f.samples[i]);
    return 0;
}
