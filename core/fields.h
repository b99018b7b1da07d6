// Typed fields: the record fields of the native chunks, each written and read
// by one call naming its kind, so one routine per record serves both
// directions (the stream's mode decides). Values are big-endian in the stream.
#pragma once

#include <cstdint>

class O_Stream;

// Field kinds and what the field pointer addresses in memory.
constexpr int16_t FIELD_LONG = 101;            // int32_t; high word first
constexpr int16_t FIELD_LONG_LOW_FIRST = 102;  // uint16_t[2] in memory order ({low, high} for a long)
constexpr int16_t FIELD_RECT = 103;            // uint16_t[4] (a Rect)
constexpr int16_t FIELD_SHORT3 = 104;          // uint16_t[3]
constexpr int16_t FIELD_SHORT3_B = 105;        // uint16_t[3], as 104
constexpr int16_t FIELD_POINT2 = 106;          // int32_t[2] (a Vec2)
constexpr int16_t FIELD_POSITION = 107;        // int32_t[3] (a Vec3)
constexpr int16_t FIELD_ROTATION = 108;        // as 107
constexpr int16_t FIELD_VECTOR3 = 109;         // as 107
constexpr int16_t FIELD_COLOR = 110;           // uint16_t[3] (a Colour), as 0x00RRGGBB
constexpr int16_t FIELD_COLOR4 = 111;          // uint16_t[4], as 0xFFRRGGBB (fourth on top)
constexpr int16_t FIELD_CSTRING = 112;         // zero-terminated text in a buffer
constexpr int16_t FIELD_PSTRING = 113;         // text with its length byte first

// Bytes a string field holds unless the caller says otherwise.
constexpr int32_t FIELD_STRING_CAPACITY = 256;

// The format version long of every "VERS" chunk.
constexpr int32_t FORMAT_VERSION = 0x01000000;

// Writes (mode 1) or reads (mode 0) one field. The result is the first
// non-zero result of the underlying value transfers (1 short read or end of
// chunk, -1 beyond the end, -4 no memory), or 0; a kind outside 101..113
// moves nothing and gives -1111. A field read in part keeps the rest as it
// was; a kind-112 string is terminated after what was read once its length
// byte came.
//
// `capacity` is the buffer size of the string kinds 112 and 113: a read keeps
// what fits (with the terminator or the length byte) and skips the rest of
// the characters in the stream, a write never reads beyond it.
int16_t TransferField(O_Stream* stream, void* field, int16_t kind,
                      int32_t capacity = FIELD_STRING_CAPACITY);

// Write mode (any mode but 0): sets the stream's version to 0x01000000 and
// writes it as a long. Read mode: reads a long and, when that succeeded,
// stores it as the stream's version.
int16_t TransferFormatVersion(O_Stream* stream);

// Mode 1: writes the tag and answers the write's result. Otherwise reads a
// long (four bytes consumed whatever they hold) and answers 1 when it equals
// the tag, else 0 (also when the read failed).
int16_t TransferTag(O_Stream* stream, uint32_t tag);
