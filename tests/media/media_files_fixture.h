// BMP files written to a scratch folder, named through FileSpec.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "bmp_files.h"

// The folder is made once, on the first call, and every later call returns the same path. mkdtemp
// writes the final name into pattern, so that has to be a writable array. If it fails, files go
// straight into /tmp.
inline std::string ScratchFolder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/zs_media_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return folder;
}

// extension comes without its dot. A part too long for its field is cut off, and still ends in a
// null.
inline FileSpec SpecOf(const std::string& name, const char* extension) {
    FileSpec spec;
    std::memset(&spec, 0, sizeof spec);
    std::snprintf(spec.directory, sizeof spec.directory, "%s", ScratchFolder().c_str());
    std::snprintf(spec.name, sizeof spec.name, "%s", name.c_str());
    std::snprintf(spec.extension, sizeof spec.extension, "%s", extension);
    return spec;
}

// A failed open is not reported: the spec comes back anyway.
inline FileSpec WriteFile(const std::string& name, const char* extension, const std::vector<uint8_t>& bytes) {
    std::string path = ScratchFolder() + name + "." + extension;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return SpecOf(name, extension);
}

// A 24-bit BMP, w x h, whose left half is `left` and right half `right` (0xRRGGBB).
inline std::vector<uint8_t> TwoColourBmp(int w, int h, uint32_t left, uint32_t right) {
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bits = 24;
    // Rows are padded to four bytes: for w = 3, (72 + 31) / 32 = 3 words, so 12 bytes hold 9 of
    // colour.
    size_t stride = ((size_t(w) * 24 + 31) / 32) * 4;
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < w; ++x) {
            uint32_t c = x < w / 2 ? left : right;
            row.push_back(uint8_t(c));
            row.push_back(uint8_t(c >> 8));
            row.push_back(uint8_t(c >> 16));
        }
        row.resize(stride, 0);
        s.bits_.insert(s.bits_.end(), row.begin(), row.end());
    }
    return MakeBmp(s);
}
