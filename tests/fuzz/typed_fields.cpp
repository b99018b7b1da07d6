// Reads arbitrary bytes as a run of typed record fields and as placement
// bodies (3-D, 2-D and 1-D), the way the chunk readers do. The first bytes
// choose the field kinds and the string buffers' sizes; the rest is the body.
// Every read must end, stay inside the field's own memory, terminate or
// measure its strings inside their buffers, and what a full read keeps must
// write and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/fields.h"
#include "core/placement.h"
#include "core/stream.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

constexpr size_t SCRIPT_BYTES = 8;

O_Stream* StreamOf(const uint8_t* data, size_t size) {
    O_Stream* s = new O_Stream;
    if (!s) return nullptr;
    s->Init(STREAM_WRITE);
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 0) Check(s->Transfer(bytes.data(), int32_t(size)) == STREAM_OK);
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

// Bytes a field of the kind occupies in memory; strings take `capacity`.
size_t FieldBytes(int16_t kind, int32_t capacity) {
    switch (kind) {
        case FIELD_LONG:
        case FIELD_LONG_LOW_FIRST: return 4;
        case FIELD_SHORT3:
        case FIELD_SHORT3_B:
        case FIELD_COLOR: return 6;
        case FIELD_RECT:
        case FIELD_POINT2:
        case FIELD_COLOR4: return 8;
        case FIELD_POSITION:
        case FIELD_ROTATION:
        case FIELD_VECTOR3: return 12;
        case FIELD_CSTRING:
        case FIELD_PSTRING: return size_t(capacity);
        default: return 16;
    }
}

// The bytes of a field that say what it holds.
size_t MeaningfulBytes(int16_t kind, const std::vector<uint8_t>& field) {
    if (kind == FIELD_CSTRING) return strnlen(reinterpret_cast<const char*>(field.data()), field.size()) + 1;
    if (kind == FIELD_PSTRING) return size_t(field[0]) + 1;
    return field.size();
}

// A field read in full is written and read back into a fresh buffer.
void CheckRoundTrip(int16_t kind, int32_t capacity, const std::vector<uint8_t>& field) {
    O_Stream* out = new O_Stream;
    if (!out) return;
    out->Init(STREAM_WRITE);
    std::vector<uint8_t> copy = field;
    if (TransferField(out, copy.data(), kind, capacity) == STREAM_OK) {
        out->SetMode(STREAM_READ);
        out->SetPosition(0);
        std::vector<uint8_t> back(field.size(), 0xA5);
        Check(TransferField(out, back.data(), kind, capacity) == STREAM_OK);
        size_t n = MeaningfulBytes(kind, field);
        Check(MeaningfulBytes(kind, back) == n);
        Check(std::memcmp(back.data(), field.data(), n) == 0);
    }
    out->Destroy();
}

void ReadFields(const uint8_t* script, O_Stream* stream) {
    int32_t length = 0;
    stream->GetLength(&length);
    for (size_t k = 0; k < SCRIPT_BYTES; ++k) {
        int16_t kind = int16_t(100 + script[k] % 15);  // 100 and 114 lie outside the kinds
        int32_t capacity = 1 + (script[k] >> 3) * 9;   // 1 .. 280
        // Exactly the field's size, so a write past it is caught; no terminator
        // to begin with, so a string read must supply its own.
        std::vector<uint8_t> field(FieldBytes(kind, capacity), 'x');
        int32_t before = stream->GetPosition();
        int16_t result = TransferField(stream, field.data(), kind, capacity);
        int32_t after = stream->GetPosition();
        Check(after >= before && after <= length);
        bool lengthRead = after > before;
        if (kind == FIELD_CSTRING && lengthRead) Check(std::memchr(field.data(), 0, field.size()) != nullptr);
        if (kind == FIELD_PSTRING && lengthRead) Check(field[0] <= capacity - 1);
        if (result == STREAM_OK && kind >= FIELD_LONG && kind <= FIELD_PSTRING)
            CheckRoundTrip(kind, capacity, field);
        if (result != STREAM_OK && result != STREAM_BAD_KIND) return;
    }
}

bool SameVectors(const O_Placement& a, const O_Placement& b) {
    return a.GetPosition() == b.GetPosition() && a.GetRotation() == b.GetRotation() &&
           a.GetShear() == b.GetShear() && a.GetScale() == b.GetScale();
}

// Reads one placement body form from the bytes, then writes it and reads it
// back: the vectors come back as they were read.
template <class TransferForm>
void ReadPlacement(const uint8_t* data, size_t size, TransferForm transfer) {
    O_Stream* in = StreamOf(data, size);
    O_Placement* read = new O_Placement;
    O_Placement* back = new O_Placement;
    O_Stream* out = new O_Stream;
    if (in && read && back && out) {
        read->Init();
        back->Init();
        Check(transfer(*read, in) == 0);
        out->Init(STREAM_WRITE);
        Check(transfer(*read, out) == 0);
        out->SetMode(STREAM_READ);
        out->SetPosition(0);
        Check(transfer(*back, out) == 0);
        Check(SameVectors(*read, *back));
    }
    if (in) in->Destroy();
    if (out) out->Destroy();
    if (read) read->Free();
    if (back) back->Free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < SCRIPT_BYTES || size > (1u << 16)) return 0;
    const uint8_t* body = data + SCRIPT_BYTES;
    size_t bodySize = size - SCRIPT_BYTES;
    if (O_Stream* stream = StreamOf(body, bodySize)) {
        ReadFields(data, stream);
        stream->Destroy();
    }
    ReadPlacement(body, bodySize, [](O_Placement& p, O_Stream* s) { return p.Transfer(s); });
    ReadPlacement(body, bodySize, [](O_Placement& p, O_Stream* s) { return p.Transfer2D(s); });
    ReadPlacement(body, bodySize, [](O_Placement& p, O_Stream* s) { return p.Transfer1D(s); });
    return 0;
}
