// O_Stream: the byte stream every native file, the internal clipboard and
// every saved record pass through. It keeps a read or write mode and a 32-bit
// position, moves raw bytes, converts values to and from big-endian order and
// nests chunks:
//
//     offset 0   4 bytes   tag, first character in the first byte
//     offset 4   4 bytes   body length, big-endian, without header and pad
//     offset 8   length    body
//                0 or 1    a zero pad byte when the length is odd
//
// This class is the memory stream (bytes kept in a growable byte array). The
// chunk layer and typed values work only through the virtual operations, so
// a stream kind that overrides them (the file stream) inherits them unchanged.
//
// Reads stop at the end of the current chunk. Results: 0 success; 1 a short
// read or nothing left in the chunk; -1 position beyond the end of the chunk
// or buffer, or a negative position or count; -4 the buffer cannot grow;
// -1111 an unknown value kind.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/object.h"

constexpr int16_t STREAM_READ = 0;
constexpr int16_t STREAM_WRITE = 1;

// Kinds answered by Kind().
constexpr int16_t STREAM_KIND_MEMORY = 1;
constexpr int16_t STREAM_KIND_FILE = 2;

constexpr int16_t STREAM_OK = 0;
constexpr int16_t STREAM_SHORT = 1;
constexpr int16_t STREAM_BEYOND_END = -1;
constexpr int16_t STREAM_NO_MEMORY = -4;
constexpr int16_t STREAM_BAD_KIND = -1111;

// Value kinds of TransferValue.
constexpr int16_t VALUE_BYTE = 1;         // 1 byte
constexpr int16_t VALUE_WORD = 2;         // 16-bit, big-endian
constexpr int16_t VALUE_LONG = 4;         // 32-bit, big-endian (also tags, Fixed)
constexpr int16_t VALUE_DOUBLE = 8;       // double, big-endian
constexpr int16_t VALUE_STRING = 16;      // length byte n, then n characters
constexpr int16_t VALUE_WORD_LE = 32;     // 16-bit, little-endian
constexpr int16_t VALUE_LONG_LE = 64;     // 32-bit, little-endian
constexpr int16_t VALUE_DOUBLE_LE = 128;  // double, little-endian

// Bytes a kind-16 destination holds by default: the length byte and 255 characters.
constexpr int32_t STRING_CAPACITY = 256;

// The current chunk length at top level.
constexpr int32_t NO_CHUNK = -1;

// One entry of the chunk stack: an enclosing chunk.
struct ChunkEntry {
    int32_t length;
    int32_t start;
};

class O_Stream : public O_Object {
public:
    // The whole byte buffer (from 0, whatever the position) passed once to the
    // target's Transfer; the target's result.
    int16_t WriteTo(O_Stream* target) override;
    // Write mode: stores count bytes at the position, growing the stream
    // (zero-filled) as needed. Read mode: delivers up to count bytes, clipped
    // to the current chunk and the stream. See the results above.
    virtual int16_t Transfer(void* bytes, int32_t count);
    // SetPosition then Transfer; the first non-zero result.
    virtual int16_t SeekTransfer(void* bytes, int32_t count, int32_t position);
    // Any value is stored; a transfer at a negative position fails with -1.
    virtual int16_t SetPosition(int32_t position);
    virtual int16_t SetMode(int16_t mode);
    // Opens count bytes at position (0 <= position <= length), moving the rest
    // up; the stream position is unchanged. -1 for a bad range (nothing
    // moves), -4 when the stream cannot grow.
    virtual int16_t InsertBytes(int32_t position, int32_t count);
    // Removes count bytes at position (position + count <= length). -1 for a
    // bad range (nothing moves).
    virtual int16_t DeleteBytes(int32_t position, int32_t count);
    // The stream's length (0 before any byte was written).
    virtual int16_t GetLength(int32_t* length);
    // Sets the length; growth is zero-filled, shortening keeps the capacity.
    virtual int16_t SetLength(int32_t length);
    virtual int16_t Kind();

    // Position 0, the mode, no buffer, top level, count-only off.
    int16_t Init(int16_t mode);
    // Destroys the byte buffer and the chunk stack, then the stream.
    void Destroy() override;
    // Creates the byte buffer on first use: 0 or -4.
    int16_t EnsureBuffer();

    // Moves one value of the given kind (see the VALUE_ kinds). For kind 16,
    // `capacity` is the bytes at `value`, length byte included: a read stores
    // at most capacity - 1 characters (the length byte says how many) and
    // skips the rest, a write sends at most capacity - 1. Other kinds ignore it.
    int16_t TransferValue(void* value, int16_t kind, int32_t capacity = STRING_CAPACITY);
    // SetPosition then TransferValue; the first non-zero result.
    int16_t SeekTransferValue(void* value, int16_t kind, int32_t position,
                              int32_t capacity = STRING_CAPACITY);

    int16_t GetMode() const { return mode; }
    int32_t GetPosition() const { return position; }

    // Reads a chunk header and makes the chunk current: its tag, or 0 when no
    // header could be read (the enclosing chunk stays current).
    uint32_t ReadChunkHeader();
    // Writes a chunk header with a length to be patched by EndChunk: 0, or the
    // first failed write's result (the chunk is then not opened).
    int16_t BeginChunk(uint32_t tag);
    // Closes the current chunk. Write mode patches the length and adds the pad
    // byte; read mode moves just past the body and pad byte. The first
    // non-zero result (callers may ignore it); nothing happens at top level.
    int16_t EndChunk();
    // Saves the current chunk on the chunk stack: 0, or -4 when it cannot grow.
    int16_t PushChunk();
    // Makes the innermost saved chunk current again (top level when none).
    void PopChunk();
    // Bytes left in the current chunk, within 0 .. length - position (at top
    // level: to the end of the stream).
    int32_t ChunkBytesLeft();

    void SetVersion(int32_t value) { version = value; }
    int32_t GetVersion() const { return version; }
    void SetCountOnly() { countOnly = 1; }
    void ClearCountOnly() { countOnly = 0; }

    // The current chunk and its nesting depth (what the chunk operations use).
    int32_t ChunkLength() const { return chunkLength; }
    int32_t ChunkStart() const { return chunkStart; }
    int32_t ChunkDepth() const;
    // The byte buffer of a memory stream; null before the first byte.
    O_Array* Buffer() const { return buffer; }

    // A stream on the stack or inside another object is ended here, not by Destroy.
    ~O_Stream() override;

protected:
    // Where reads stop: the end of the current chunk (or of the stream at top
    // level), never beyond the stream's `length`; in 64 bits.
    int64_t ChunkEnd(int32_t length) const;
    int16_t TransferString(uint8_t* text, int32_t capacity);

    int16_t mode = 0;
    int16_t countOnly = 0;
    int32_t position = 0;
    O_Array* buffer = nullptr;
    int32_t chunkLength = NO_CHUNK;
    int32_t chunkStart = 0;
    O_Array* chunkStack = nullptr;
    int32_t version = 0;
};

// Begins a chunk, runs the body's writes and ends the chunk: the first
// non-zero result, so that a writer built of these never reports a save
// whose length patch or pad byte did not reach the stream.
template <class Body>
int16_t WriteChunkWith(O_Stream* stream, uint32_t tag, Body body) {
    int16_t result = stream->BeginChunk(tag);
    if (result != 0) return result;
    result = body();
    int16_t closed = stream->EndChunk();
    return result != 0 ? result : closed;
}
