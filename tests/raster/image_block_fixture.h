// Streams of image blocks for tests: hand-built blocks and the bytes of written ones.
#pragma once

#include <cstdint>
#include <vector>

#include "core/array.h"
#include "core/stream.h"

struct BlockBytes {
    std::vector<uint8_t> b;
    BlockBytes& W16(int v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); return *this; }
    BlockBytes& W32(uint32_t v) { W16(int(v >> 16)); return W16(int(v & 0xFFFF)); }
    BlockBytes& Tag(const char* t) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i])); return *this; }
    BlockBytes& Raw(const std::vector<uint8_t>& r) { b.insert(b.end(), r.begin(), r.end()); return *this; }
    BlockBytes& Header(int w, int h, int d, int value, uint32_t rowBytes, uint32_t imageBytes) {
        return W16(w).W16(h).W16(d).W16(value).W32(rowBytes).W32(imageBytes);
    }
    BlockBytes& Chunk(const char* tag, const std::vector<uint8_t>& body) {
        Tag(tag).W32(uint32_t(body.size())).Raw(body);
        if (body.size() & 1) b.push_back(0);
        return *this;
    }
    // "CMAP" of 0x00RRGGBB entries.
    BlockBytes& Cmap(const std::vector<uint32_t>& colours) {
        BlockBytes body;
        for (uint32_t c : colours) body.W32(c);
        return Chunk("CMAP", body.b);
    }
};

inline O_Stream* NewWriter() {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    return s;
}

inline std::vector<uint8_t> BytesOf(O_Stream* s) {
    O_Array* a = s->Buffer();
    if (!a) return {};
    const auto* p = static_cast<const uint8_t*>(a->Data());
    return std::vector<uint8_t>(p, p + a->Count());
}

// A stream in read mode over the bytes, wrapped in one enclosing chunk when
// `wrap` is set (as "TXPD" holds a block); the enclosing chunk is made current.
inline O_Stream* NewReader(const std::vector<uint8_t>& bytes, bool wrap = true) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (wrap) {
        BlockBytes outer;
        outer.Chunk("TXPD", bytes);
        s->Transfer(const_cast<uint8_t*>(outer.b.data()), int32_t(outer.b.size()));
    } else if (!bytes.empty()) {
        s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    }
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    if (wrap) s->ReadChunkHeader();
    return s;
}
