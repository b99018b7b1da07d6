// Reads arbitrary bytes as a nested chunk tree with typed values, the way the
// document readers do, and checks that every read ends, stays in bounds and
// leaves the chunk nesting balanced.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/array.h"
#include "core/stream.h"
#include "core/types.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckBytesLeft(O_Stream* stream) {
    int32_t length = 0;
    stream->GetLength(&length);
    int32_t left = stream->ChunkBytesLeft();
    Check(left >= 0);
    Check(stream->GetPosition() < 0 || left <= length - stream->GetPosition() || left == 0);
}

// A body of typed values whose kinds come from the tag's bytes, strings into
// destinations of a few bytes, then a list sized from the bytes left.
void ReadBody(O_Stream* stream, uint32_t tag) {
    static const int16_t kinds[] = {VALUE_BYTE,    VALUE_WORD,    VALUE_LONG,      VALUE_DOUBLE, VALUE_STRING,
                                    VALUE_WORD_LE, VALUE_LONG_LE, VALUE_DOUBLE_LE, 3};
    for (int k = 0; k < 8; ++k) {
        uint8_t selector = uint8_t(tag >> ((k % 4) * 8)) + uint8_t(k);
        int16_t kind = kinds[selector % 9];
        int32_t capacity = 1 + (selector % 23);
        std::vector<uint8_t> value(kind == VALUE_STRING ? size_t(capacity) : 8);
        int16_t result = stream->TransferValue(value.data(), kind, capacity);
        if (kind == VALUE_STRING && result == STREAM_OK) Check(value[0] < capacity);
        CheckBytesLeft(stream);
        if (result != STREAM_OK && result != STREAM_BAD_KIND) return;
    }
    O_Array list;
    if (list.Init(0, 1, 64) != ARRAY_OK) return;
    int32_t left = stream->ChunkBytesLeft();
    if (list.SetCount(left) == ARRAY_OK) Check(list.WriteTo(stream) == STREAM_OK);
}

// Containers deeper than this are read as plain bodies: the harness's own
// recursion must not be what a long run finds.
constexpr int32_t MAX_CONTAINER_DEPTH = 500;

void ReadContainer(O_Stream* stream, int32_t level = 0) {
    for (;;) {
        int32_t before = stream->GetPosition();
        int32_t depth = stream->ChunkDepth();
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) {
            Check(stream->ChunkDepth() == depth);
            return;
        }
        Check(stream->ChunkDepth() == depth + 1);
        CheckBytesLeft(stream);
        int32_t type = 0;
        bool container = (tag == MakeTag("FORM") || tag == MakeTag("CAT ")) && level < MAX_CONTAINER_DEPTH;
        if (container && stream->TransferValue(&type, VALUE_LONG) == STREAM_OK) {
            ReadContainer(stream, level + 1);
        } else if (!container) {
            ReadBody(stream, tag);
        }
        stream->EndChunk();
        Check(stream->ChunkDepth() == depth);
        Check(stream->GetPosition() >= before + 8);  // every chunk moves the reader on
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    O_Stream* stream = new O_Stream;
    if (!stream) return 0;
    stream->Init(STREAM_WRITE);
    std::vector<uint8_t> bytes(data, data + size);
    Check(stream->Transfer(bytes.data(), int32_t(bytes.size())) == STREAM_OK);
    stream->SetMode(STREAM_READ);
    stream->SetPosition(0);
    ReadContainer(stream);
    Check(stream->ChunkDepth() == 0);
    stream->Destroy();
    return 0;
}
