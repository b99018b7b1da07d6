/*
 * Checks that sound data carries the RIFF and WAVE tags, then hands the whole of it to the current
 * backend, from memory or from a file read in full.
 */
#include "platform/sound.h"

#include "platform/backend.h"
#include "platform/kernel.h"

#include <cstring>
#include <vector>

namespace {
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}  // namespace

BOOL sndPlaySound(LPCSTR sound, UINT flags) {
    if (!sound) return TRUE;
    std::vector<uint8_t> file;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(sound);
    size_t bytes = 0;
    if (flags & SND_MEMORY) {
        if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return FALSE;
        // The RIFF size leaves out the first 8 bytes: a field of 36 means 44 bytes in all.
        bytes = size_t(Le32(data + 4)) + 8;
    } else {
        std::FILE* f = OpenMappedFile(sound, "rb");
        if (!f) return FALSE;
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + n);
        std::fclose(f);
        // The second tag ends at byte 12, so shorter files must fail before it is compared.
        if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
            return FALSE;
        data = file.data();
        bytes = file.size();
    }
    CurrentBackend()->PlaySound(data, bytes);
    return TRUE;
}
