// Byte builders for the document file tests: big-endian values, chunks with
// their pad byte, memory streams over given bytes and the bytes a stream
// holds, and a stream whose disk fills at a given byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/array.h"
#include "core/stream.h"

namespace chunk_bytes {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes U16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
inline Bytes U32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
inline Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }
inline Bytes Chunk(const char (&tag)[5], const Bytes& body) {
    Bytes out = Text(tag) + U32(uint32_t(body.size())) + body;
    if (body.size() & 1) out.push_back(0);
    return out;
}

inline O_Stream* Writer() {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    return s;
}

// A stream in read mode at position 0 over the bytes.
inline O_Stream* Reader(const Bytes& bytes) {
    O_Stream* s = Writer();
    if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

inline Bytes Contents(O_Stream* s) {
    int32_t n = 0;
    s->GetLength(&n);
    const uint8_t* p = s->Buffer() ? static_cast<const uint8_t*>(s->Buffer()->Data()) : nullptr;
    return p ? Bytes(p, p + n) : Bytes{};
}

// Fails every write that would reach past `limit` bytes.
class FullDiskStream : public O_Stream {
public:
    int32_t limit = 0;
    int16_t Transfer(void* bytes, int32_t count) override {
        if (GetMode() != STREAM_READ && GetPosition() + count > limit) return STREAM_NO_MEMORY;
        return O_Stream::Transfer(bytes, count);
    }
};

}  // namespace chunk_bytes
