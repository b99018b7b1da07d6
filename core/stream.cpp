#include "core/stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/services.h"

namespace {

// Transfers of up to 8 bytes (typed values) copy byte by byte, larger ones
// with a block copy; a caller's buffer may lie in the stream's own bytes.
void MoveBytes(void* destination, const void* source, int64_t n) {
    if (n <= 8) {
        auto* to = static_cast<uint8_t*>(destination);
        auto* from = static_cast<const uint8_t*>(source);
        if (reinterpret_cast<uintptr_t>(to) <= reinterpret_cast<uintptr_t>(from)) {
            for (int64_t k = 0; k < n; ++k) to[k] = from[k];
        } else {
            for (int64_t k = n - 1; k >= 0; --k) to[k] = from[k];
        }
        return;
    }
    std::memmove(destination, source, size_t(n));
}

void ZeroBytes(void* at, int64_t n) {
    if (n > 0) std::memset(at, 0, size_t(n));
}

int32_t ClampToPosition(int64_t value) { return int32_t(std::min<int64_t>(value, INT32_MAX)); }

}  // namespace

int16_t O_Stream::Init(int16_t newMode) {
    // A second Init starts over rather than leaking the blocks.
    if (buffer) buffer->Destroy();
    if (chunkStack) chunkStack->Destroy();
    mode = newMode;
    countOnly = 0;
    position = 0;
    buffer = nullptr;
    chunkLength = NO_CHUNK;
    chunkStart = 0;
    chunkStack = nullptr;
    return STREAM_OK;
}

void O_Stream::Destroy() {
    if (buffer) buffer->Destroy();
    if (chunkStack) chunkStack->Destroy();
    buffer = chunkStack = nullptr;
    O_Object::Destroy();
}

O_Stream::~O_Stream() {
    if (buffer) buffer->Destroy();
    if (chunkStack) chunkStack->Destroy();
}

int16_t O_Stream::EnsureBuffer() {
    if (buffer) return STREAM_OK;
    O_Array* bytes = new O_Array;
    if (!bytes) return STREAM_NO_MEMORY;
    if (bytes->Init(0, 1, 4096) != ARRAY_OK) {
        bytes->Destroy();
        return STREAM_NO_MEMORY;
    }
    buffer = bytes;
    return STREAM_OK;
}

// ---- Virtual operations of the memory stream

int16_t O_Stream::WriteTo(O_Stream* target) {
    if (!buffer) {
        uint8_t none = 0;
        return target->Transfer(&none, 0);
    }
    // The array locks its block meanwhile, so a stream written into itself
    // fails instead of moving the bytes being written.
    return buffer->WriteTo(target);
}

int16_t O_Stream::Transfer(void* bytes, int32_t count) {
    SetCursorShape(CURSOR_BUSY);
    if (count < 0 || position < 0) return STREAM_BEYOND_END;
    if (EnsureBuffer() != STREAM_OK) return STREAM_NO_MEMORY;
    if (mode == STREAM_WRITE) {
        int64_t end = int64_t(position) + count;
        if (end > INT32_MAX) return STREAM_NO_MEMORY;
        int32_t length = buffer->Count();
        if (length < end) {
            int16_t result = buffer->SetCount(int32_t(end));
            if (result != ARRAY_OK) return result;
            // New bytes that this write does not fill (a gap before the
            // position, or all of them when only counting) become zeros,
            // never undefined bytes that would reach a file.
            auto* base = static_cast<uint8_t*>(buffer->Data());
            int64_t unwritten = countOnly ? end : position;
            ZeroBytes(base + length, unwritten - length);
        }
        if (!countOnly) MoveBytes(static_cast<uint8_t*>(buffer->Data()) + position, bytes, count);
        position = int32_t(end);
        return STREAM_OK;
    }
    if (mode != STREAM_READ) return STREAM_OK;
    int16_t result = STREAM_OK;
    int64_t end = ChunkEnd(buffer->Count());
    if (int64_t(position) + count > end) {
        int64_t left = end - position;
        if (left < 0) return STREAM_BEYOND_END;
        if (left == 0) return STREAM_SHORT;
        count = int32_t(left);
        result = STREAM_SHORT;
    }
    if (!countOnly) MoveBytes(bytes, static_cast<uint8_t*>(buffer->Data()) + position, count);
    position += count;
    return result;
}

int16_t O_Stream::SeekTransfer(void* bytes, int32_t count, int32_t at) {
    int16_t result = SetPosition(at);
    return result != STREAM_OK ? result : Transfer(bytes, count);
}

int16_t O_Stream::SetPosition(int32_t at) {
    position = at;
    return STREAM_OK;
}

int16_t O_Stream::SetMode(int16_t newMode) {
    mode = newMode;
    return STREAM_OK;
}

int16_t O_Stream::InsertBytes(int32_t at, int32_t count) {
    if (EnsureBuffer() != STREAM_OK) return STREAM_NO_MEMORY;
    int32_t length = buffer->Count();
    if (at < 0 || at > length || count < 0) return STREAM_BEYOND_END;
    if (int64_t(length) + count > INT32_MAX) return STREAM_NO_MEMORY;
    int16_t result = buffer->SetCount(length + count);
    if (result != ARRAY_OK) return result;
    auto* bytes = static_cast<uint8_t*>(buffer->Data());
    ZeroBytes(bytes + length, count);
    MoveBytes(bytes + at + count, bytes + at, length - at);
    return STREAM_OK;
}

int16_t O_Stream::DeleteBytes(int32_t at, int32_t count) {
    int32_t length = buffer ? buffer->Count() : 0;
    if (at < 0 || count < 0 || int64_t(at) + count > length) return STREAM_BEYOND_END;
    if (count == 0) return STREAM_OK;
    if (buffer->LockCount() > 0) return ARRAY_LOCKED;
    auto* bytes = static_cast<uint8_t*>(buffer->Data());
    MoveBytes(bytes + at, bytes + at + count, int64_t(length) - at - count);
    return buffer->SetCount(length - count);
}

int16_t O_Stream::GetLength(int32_t* length) {
    *length = buffer ? buffer->Count() : 0;
    return STREAM_OK;
}

int16_t O_Stream::SetLength(int32_t length) {
    if (EnsureBuffer() != STREAM_OK) return STREAM_NO_MEMORY;
    int32_t old = buffer->Count();
    int16_t result = buffer->SetCount(length);
    if (result != ARRAY_OK) return result;
    if (length > old) ZeroBytes(static_cast<uint8_t*>(buffer->Data()) + old, int64_t(length) - old);
    return STREAM_OK;
}

int16_t O_Stream::Kind() { return STREAM_KIND_MEMORY; }

// ---- Typed values, through the virtual operations only

namespace {

template <class U>
U SwapBytes(U v) {
    if constexpr (sizeof(U) == 2) return U(__builtin_bswap16(v));
    if constexpr (sizeof(U) == 4) return U(__builtin_bswap32(v));
    if constexpr (sizeof(U) == 8) return U(__builtin_bswap64(v));
}

// Moves a value of sizeof(U) bytes stored in the given byte order. The
// caller's variable is only read in write mode and only stored in read mode,
// so a written value may be const; a short read stores what arrived, in
// place, as the bytes of the value would lie in the stream.
template <class U>
int16_t TransferOrdered(O_Stream* stream, void* value, bool bigEndian) {
    bool reverse = bigEndian != (std::endian::native == std::endian::big);
    U local;
    std::memcpy(&local, value, sizeof(U));
    if (reverse) local = SwapBytes(local);
    int16_t result = stream->Transfer(&local, sizeof(U));
    if (stream->GetMode() == STREAM_READ) {
        if (reverse) local = SwapBytes(local);
        std::memcpy(value, &local, sizeof(U));
    }
    return result;
}

}  // namespace

int16_t O_Stream::TransferValue(void* value, int16_t kind, int32_t capacity) {
    switch (kind) {
        case VALUE_BYTE: return Transfer(value, 1);
        case VALUE_WORD: return TransferOrdered<uint16_t>(this, value, true);
        case VALUE_LONG: return TransferOrdered<uint32_t>(this, value, true);
        case VALUE_DOUBLE: return TransferOrdered<uint64_t>(this, value, true);
        case VALUE_STRING: return TransferString(static_cast<uint8_t*>(value), capacity);
        case VALUE_WORD_LE: return TransferOrdered<uint16_t>(this, value, false);
        case VALUE_LONG_LE: return TransferOrdered<uint32_t>(this, value, false);
        case VALUE_DOUBLE_LE: return TransferOrdered<uint64_t>(this, value, false);
        default: return STREAM_BAD_KIND;
    }
}

// A string with its length byte first. A read keeps what fits the
// destination and skips the rest, so the position still moves by 1 + n.
int16_t O_Stream::TransferString(uint8_t* text, int32_t capacity) {
    if (capacity < 1) return STREAM_BEYOND_END;
    int32_t room = std::min<int32_t>(capacity - 1, 255);
    if (GetMode() != STREAM_READ) {
        uint8_t record[256];
        record[0] = uint8_t(std::min<int32_t>(text[0], room));
        std::memcpy(record + 1, text + 1, record[0]);
        return Transfer(record, 1 + record[0]);
    }
    uint8_t length = 0;
    int16_t result = Transfer(&length, 1);
    if (result != STREAM_OK) return result;
    int32_t keep = std::min<int32_t>(length, room);
    int32_t before = GetPosition();
    result = Transfer(text + 1, keep);
    text[0] = uint8_t(std::clamp<int64_t>(int64_t(GetPosition()) - before, 0, keep));
    if (result != STREAM_OK || keep == length) return result;
    uint8_t rest[256];
    return Transfer(rest, length - keep);
}

int16_t O_Stream::SeekTransferValue(void* value, int16_t kind, int32_t at, int32_t capacity) {
    int16_t result = SetPosition(at);
    return result != STREAM_OK ? result : TransferValue(value, kind, capacity);
}

// ---- Chunks, through the virtual operations only

int64_t O_Stream::ChunkEnd(int32_t length) const {
    if (chunkLength < 0) return length;
    return std::min<int64_t>(int64_t(chunkStart) + chunkLength, length);
}

uint32_t O_Stream::ReadChunkHeader() {
    if (PushChunk() != STREAM_OK) return 0;
    uint32_t tag = 0;
    int32_t length = -1;
    int16_t result = TransferValue(&tag, VALUE_LONG);
    if (result == STREAM_OK) result = TransferValue(&length, VALUE_LONG);
    chunkLength = length;
    chunkStart = GetPosition();
    // A length with the top bit set can only come from a damaged stream; taken
    // as signed it would seek backwards, or read as the top-level sentinel.
    // A zero tag would read as a failure to the caller, who would then not end
    // the chunk.
    if (result != STREAM_OK || length < 0 || tag == 0) {
        PopChunk();
        return 0;
    }
    return tag;
}

int16_t O_Stream::BeginChunk(uint32_t tag) {
    int16_t result = PushChunk();
    if (result != STREAM_OK) return result;
    chunkLength = 0;
    result = TransferValue(&tag, VALUE_LONG);
    if (result == STREAM_OK) {
        int32_t placeholder = 0;
        result = TransferValue(&placeholder, VALUE_LONG);
    }
    chunkStart = GetPosition();
    if (result != STREAM_OK) PopChunk();
    return result;
}

int16_t O_Stream::EndChunk() {
    if (chunkLength == NO_CHUNK) return STREAM_OK;
    int16_t result = STREAM_OK;
    if (GetMode() != STREAM_READ) {
        int32_t end = GetPosition();
        int64_t length = int64_t(end) - chunkStart;
        if (length < 0) {
            result = STREAM_BEYOND_END;
        } else {
            chunkLength = int32_t(length);
            int32_t stored = chunkLength;
            result = SeekTransferValue(&stored, VALUE_LONG, chunkStart - 4);
            int16_t back = SetPosition(end);
            if (result == STREAM_OK) result = back;
            if (length & 1) {
                uint8_t pad = 0;
                int16_t padded = Transfer(&pad, 1);
                if (result == STREAM_OK) result = padded;
            }
        }
    } else {
        SetPosition(ClampToPosition(int64_t(chunkStart) + ((int64_t(chunkLength) + 1) & ~int64_t(1))));
    }
    PopChunk();
    return result;
}

int16_t O_Stream::PushChunk() {
    if (chunkLength == NO_CHUNK) return STREAM_OK;
    if (!chunkStack) {
        O_Array* stack = new O_Array;
        if (!stack) return STREAM_NO_MEMORY;
        if (stack->Init(0, sizeof(ChunkEntry), 4) != ARRAY_OK) {
            stack->Destroy();
            return STREAM_NO_MEMORY;
        }
        chunkStack = stack;
    }
    ChunkEntry entry{chunkLength, chunkStart};
    int32_t index = chunkStack->Append(&entry);
    return index < 0 ? int16_t(index) : STREAM_OK;
}

void O_Stream::PopChunk() {
    ChunkEntry entry;
    if (!chunkStack || !chunkStack->Pop(&entry)) {
        chunkLength = NO_CHUNK;
        return;
    }
    chunkLength = entry.length;
    chunkStart = entry.start;
}

int32_t O_Stream::ChunkBytesLeft() {
    int32_t length = 0;
    GetLength(&length);
    int64_t at = GetPosition();
    int64_t room = at < 0 ? 0 : std::max<int64_t>(0, length - at);
    int64_t left = chunkLength == NO_CHUNK ? room : int64_t(chunkStart) + chunkLength - at;
    return int32_t(std::clamp<int64_t>(left, 0, room));
}

int32_t O_Stream::ChunkDepth() const {
    int32_t saved = chunkStack ? chunkStack->Count() : 0;
    return saved + (chunkLength == NO_CHUNK ? 0 : 1);
}
