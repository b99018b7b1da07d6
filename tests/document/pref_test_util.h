// Shared helpers of the preference tests: group bodies as hex text, and
// streams made from hex text.
#pragma once

#include <cstdint>
#include <string>

#include "core/array.h"
#include "core/stream.h"
#include "document/pref_group.h"

namespace preftest {

// Turns preference group bodies into hex text and back, so that tests can state and compare them
// byte for byte. BodyHex runs a group's Serialize on a stream in write mode and prints the buffer
// through Hex. ReadBody goes the other way: FillFromHex loads a stream, rewinds it in read mode,
// and the same Serialize takes its fields from it.
inline std::string Hex(const O_Stream& stream) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    const O_Array* buffer = stream.Buffer();
    if (!buffer) return out;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer->Data());
    for (int32_t i = 0; i < buffer->Count(); ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Spaces are ignored.
inline void FillFromHex(O_Stream* stream, const std::string& hex) {
    stream->Init(STREAM_WRITE);
    std::string h;
    for (char c : hex)
        if (c != ' ') h += c;
    // Two digits make one byte, so "0A1" gives the single byte 0A and the odd last digit is
    // dropped.
    for (size_t i = 0; i + 1 < h.size(); i += 2) {
        uint8_t b = uint8_t(std::stoi(h.substr(i, 2), nullptr, 16));
        stream->TransferValue(&b, VALUE_BYTE);
    }
    stream->SetMode(STREAM_READ);
    stream->SetPosition(0);
}

inline std::string BodyHex(O_PrefGroup* group) {
    O_Stream stream;
    stream.Init(STREAM_WRITE);
    group->Serialize(&stream);
    return Hex(stream);
}

inline int16_t ReadBody(O_PrefGroup* group, const std::string& hex) {
    O_Stream stream;
    FillFromHex(&stream, hex);
    return group->Serialize(&stream);
}

inline std::string Spaceless(std::string s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

}  // namespace preftest
