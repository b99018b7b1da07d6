// Memory streams for field tests: collect what a writer produced, and read
// given bytes back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/stream.h"

using Bytes = std::vector<uint8_t>;

// A stream holding the bytes, in read mode at position 0; Destroy it after use.
inline O_Stream* ReaderOf(const Bytes& bytes) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

inline Bytes ContentsOf(O_Stream* s) {
    int32_t length = 0;
    s->GetLength(&length);
    Bytes out;
    if (length > 0) {
        const auto* data = static_cast<const uint8_t*>(s->Buffer()->Data());
        out.assign(data, data + length);
    }
    return out;
}

// The bytes a writer produced on a fresh write stream.
inline Bytes Written(const std::function<void(O_Stream*)>& write) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    write(s);
    Bytes out = ContentsOf(s);
    s->Destroy();
    return out;
}

// A reader over one chunk with the given body: the chunk is current.
inline O_Stream* ChunkReaderOf(uint32_t tag, const Bytes& body) {
    Bytes whole = Written([&](O_Stream* s) {
        s->BeginChunk(tag);
        if (!body.empty()) s->Transfer(const_cast<uint8_t*>(body.data()), int32_t(body.size()));
        s->EndChunk();
    });
    O_Stream* r = ReaderOf(whole);
    r->ReadChunkHeader();
    return r;
}
