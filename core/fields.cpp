#include "core/fields.h"

#include <algorithm>
#include <cstring>

#include "core/stream.h"

namespace {

bool Writing(O_Stream* stream) { return stream->GetMode() != STREAM_READ; }

// Words in memory order, stopping at the first failure.
int16_t TransferWords(O_Stream* stream, uint16_t* words, int count) {
    for (int i = 0; i < count; ++i) {
        int16_t result = stream->TransferValue(&words[i], VALUE_WORD);
        if (result != STREAM_OK) return result;
    }
    return STREAM_OK;
}

// A long as its high word, then its low word. A read that fails between the
// two leaves the high half updated, as files cut there always did.
int16_t TransferLong(O_Stream* stream, int32_t* value) {
    uint32_t v = uint32_t(*value);
    uint16_t high = uint16_t(v >> 16), low = uint16_t(v);
    int16_t result = stream->TransferValue(&high, VALUE_WORD);
    if (!Writing(stream)) *value = int32_t((uint32_t(high) << 16) | (v & 0xFFFF));
    if (result != STREAM_OK) return result;
    result = stream->TransferValue(&low, VALUE_WORD);
    if (!Writing(stream)) *value = int32_t((uint32_t(high) << 16) | low);
    return result;
}

int16_t TransferLongs(O_Stream* stream, int32_t* values, int count) {
    for (int i = 0; i < count; ++i) {
        int16_t result = TransferLong(stream, &values[i]);
        if (result != STREAM_OK) return result;
    }
    return STREAM_OK;
}

// Channels keep only their high bytes: 0x00RRGGBB, with a fourth word's high
// byte on top for the four-word form.
int16_t TransferColour(O_Stream* stream, uint16_t* words, bool withFourth) {
    uint32_t v = 0;
    if (Writing(stream)) {
        v = (uint32_t(words[0] & 0xFF00) << 8) | (words[1] & 0xFF00) | ((words[2] & 0xFF00) >> 8);
        if (withFourth) v |= uint32_t(words[3] & 0xFF00) << 16;
        return stream->TransferValue(&v, VALUE_LONG);
    }
    int16_t result = stream->TransferValue(&v, VALUE_LONG);
    if (result != STREAM_OK) return result;
    words[0] = uint16_t((v >> 8) & 0xFF00);
    words[1] = uint16_t(v & 0xFF00);
    words[2] = uint16_t((v << 8) & 0xFF00);
    if (withFourth) words[3] = uint16_t((v >> 16) & 0xFF00);
    return STREAM_OK;
}

// Reads n characters of which the first `keep` land in text and the rest are
// skipped.
int16_t ReadCharacters(O_Stream* stream, uint8_t* text, int32_t n, int32_t keep) {
    int16_t result = keep > 0 ? stream->Transfer(text, keep) : STREAM_OK;
    if (result != STREAM_OK || keep == n) return result;
    uint8_t rest[256];
    return stream->Transfer(rest, n - keep);
}

int16_t TransferPad(O_Stream* stream, int32_t n) {
    if (n & 1) return STREAM_OK;
    uint8_t pad = 0;
    return stream->TransferValue(&pad, VALUE_BYTE);
}

// Zero-terminated text: length byte (at most 255), the characters, a pad byte
// after an even length.
int16_t TransferCString(O_Stream* stream, char* text, int32_t capacity) {
    if (capacity < 1) return STREAM_BEYOND_END;
    if (Writing(stream)) {
        // Bounded, so that an unterminated buffer is not read beyond its end.
        uint8_t n = uint8_t(std::min<size_t>(strnlen(text, size_t(std::min(capacity, 256))), 255));
        int16_t result = stream->TransferValue(&n, VALUE_BYTE);
        if (result == STREAM_OK && n > 0) result = stream->Transfer(text, n);
        if (result == STREAM_OK) result = TransferPad(stream, n);
        return result;
    }
    uint8_t n = 0;
    int16_t result = stream->TransferValue(&n, VALUE_BYTE);
    if (result != STREAM_OK) return result;  // the field stays as it was
    int32_t keep = std::min<int32_t>(n, capacity - 1);
    result = ReadCharacters(stream, reinterpret_cast<uint8_t*>(text), n, keep);
    // Terminated after the characters the length promised (or what fits),
    // even when fewer came.
    text[keep] = 0;
    if (result == STREAM_OK) result = TransferPad(stream, n);
    return result;
}

// Text with its length byte first: the length, the characters, a pad byte
// after an even length. What does not fit the buffer is skipped, and the
// length byte then says what was kept.
int16_t TransferPString(O_Stream* stream, uint8_t* text, int32_t capacity) {
    if (capacity < 1) return STREAM_BEYOND_END;
    if (Writing(stream)) {
        uint8_t n = uint8_t(std::min<int32_t>(text[0], capacity - 1));
        int16_t result = stream->TransferValue(&n, VALUE_BYTE);
        if (result == STREAM_OK && n > 0) result = stream->Transfer(text + 1, n);
        if (result == STREAM_OK) result = TransferPad(stream, n);
        return result;
    }
    int16_t result = stream->TransferValue(&text[0], VALUE_BYTE);
    if (result != STREAM_OK) return result;
    uint8_t n = text[0];
    int32_t keep = std::min<int32_t>(n, capacity - 1);
    result = ReadCharacters(stream, text + 1, n, keep);
    text[0] = uint8_t(keep);
    if (result == STREAM_OK) result = TransferPad(stream, n);
    return result;
}

}  // namespace

int16_t TransferField(O_Stream* stream, void* field, int16_t kind, int32_t capacity) {
    switch (kind) {
        case FIELD_LONG: return TransferLong(stream, static_cast<int32_t*>(field));
        case FIELD_LONG_LOW_FIRST: return TransferWords(stream, static_cast<uint16_t*>(field), 2);
        case FIELD_RECT: return TransferWords(stream, static_cast<uint16_t*>(field), 4);
        case FIELD_SHORT3:
        case FIELD_SHORT3_B: return TransferWords(stream, static_cast<uint16_t*>(field), 3);
        case FIELD_POINT2: return TransferLongs(stream, static_cast<int32_t*>(field), 2);
        case FIELD_POSITION:
        case FIELD_ROTATION:
        case FIELD_VECTOR3: return TransferLongs(stream, static_cast<int32_t*>(field), 3);
        case FIELD_COLOR: return TransferColour(stream, static_cast<uint16_t*>(field), false);
        case FIELD_COLOR4: return TransferColour(stream, static_cast<uint16_t*>(field), true);
        case FIELD_CSTRING: return TransferCString(stream, static_cast<char*>(field), capacity);
        case FIELD_PSTRING: return TransferPString(stream, static_cast<uint8_t*>(field), capacity);
        default: return STREAM_BAD_KIND;
    }
}

int16_t TransferFormatVersion(O_Stream* stream) {
    int32_t version = FORMAT_VERSION;
    if (Writing(stream)) {
        stream->SetVersion(FORMAT_VERSION);
        return stream->TransferValue(&version, VALUE_LONG);
    }
    int16_t result = stream->TransferValue(&version, VALUE_LONG);
    if (result == STREAM_OK) stream->SetVersion(version);
    return result;
}

int16_t TransferTag(O_Stream* stream, uint32_t tag) {
    if (stream->GetMode() == STREAM_WRITE) return stream->TransferValue(&tag, VALUE_LONG);
    uint32_t read = 0;
    int16_t result = stream->TransferValue(&read, VALUE_LONG);
    return result == STREAM_OK && read == tag ? 1 : 0;
}
