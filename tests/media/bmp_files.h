// BMP files built byte by byte in the tests, and a memory stream over them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/stream.h"

struct BmpSpec {
    uint16_t type = 0x4D42;  // "BM"
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 8;
    uint32_t compression = 0;
    uint32_t headerSize = 40;
    uint32_t coloursUsed = 0;
    // Palette as 0xRRGGBB; padded with black up to the listed count.
    std::vector<uint32_t> palette;
    // Pixel data exactly as stored (rows bottom-up, padded by the caller).
    std::vector<uint8_t> bits_;
    // Bits offset; 0 puts the pixels right after the palette.
    int64_t offset = 0;
};

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
    const bool core = s.headerSize == 12;
    const uint32_t entries =
        s.bits <= 8 ? (s.coloursUsed && s.coloursUsed <= 256 && !core ? s.coloursUsed : (1u << s.bits)) : 0;
    const uint32_t entryBytes = core ? 3 : 4;
    const uint32_t paletteStart = 14 + s.headerSize;
    const uint32_t offset = s.offset ? uint32_t(s.offset) : paletteStart + entries * entryBytes;
    std::vector<uint8_t> b;
    Put16(b, s.type);
    Put32(b, offset + uint32_t(s.bits_.size()));
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, offset);
    Put32(b, s.headerSize);
    if (core) {
        Put16(b, uint16_t(s.width));
        Put16(b, uint16_t(s.height));
        Put16(b, 1);
        Put16(b, s.bits);
    } else {
        Put32(b, uint32_t(s.width));
        Put32(b, uint32_t(s.height));
        Put16(b, 1);
        Put16(b, s.bits);
        Put32(b, s.compression);
        Put32(b, uint32_t(s.bits_.size()));
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, s.coloursUsed);
        Put32(b, 0);
        // Any extra header bytes a test asked for.
        while (b.size() < 14 + s.headerSize) b.push_back(0);
    }
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t c = i < s.palette.size() ? s.palette[i] : 0;
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        if (!core) b.push_back(0);
    }
    if (b.size() > offset) b.resize(offset);  // a palette cut by a short offset
    while (b.size() < offset) b.push_back(0);
    b.insert(b.end(), s.bits_.begin(), s.bits_.end());
    return b;
}

// A read-mode memory stream holding the bytes; the caller destroys it.
inline O_Stream* StreamOf(const std::vector<uint8_t>& bytes) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

// Rows of `stride` bytes each from a list of rows given top row first (as a
// picture is seen); stored bottom-up as the file keeps them.
inline std::vector<uint8_t> BottomUp(const std::vector<std::vector<uint8_t>>& topDown, size_t stride) {
    std::vector<uint8_t> out;
    for (auto it = topDown.rbegin(); it != topDown.rend(); ++it) {
        std::vector<uint8_t> row = *it;
        row.resize(stride, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}
