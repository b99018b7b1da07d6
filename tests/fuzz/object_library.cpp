// Reads arbitrary bytes as an object library: every read ends with a result,
// and the items it kept write out and read back as the same items.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/array.h"
#include "core/stream.h"
#include "document/library_document.h"

namespace {

// The bytes are read into an array of item streams, written out as a library, and read again into
// a second array. The first read may fail, but writing what it kept and reading that back must
// both succeed. The two arrays are then compared item by item through BytesOf.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

O_Stream* Reader(const uint8_t* data, size_t size) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (size) s->Transfer(const_cast<uint8_t*>(data), int32_t(size));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

std::vector<uint8_t> BytesOf(O_Stream* s) {
    int32_t length = 0;
    s->GetLength(&length);
    // A length of zero or less gives an empty vector, and the stream's buffer is then not touched.
    std::vector<uint8_t> bytes(size_t(length > 0 ? length : 0));
    if (length > 0) std::memcpy(bytes.data(), s->Buffer()->Data(), size_t(length));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    O_Array* items = NewArray(0, sizeof(O_Stream*), 8);
    O_Stream* in = Reader(data, size);
    ReadLibraryItems(in, items);
    in->Destroy();

    O_Stream* out = new O_Stream;
    out->Init(STREAM_WRITE);
    Check(WriteLibraryItems(out, items) == 0);
    std::vector<uint8_t> written = BytesOf(out);
    out->Destroy();

    O_Array* again = NewArray(0, sizeof(O_Stream*), 8);
    O_Stream* back = Reader(written.data(), written.size());
    Check(ReadLibraryItems(back, again) == 0);
    // Equal counts are required first, so that the loop below can index both arrays with one i.
    Check(again->Count() == items->Count());
    for (int32_t i = 0; i < items->Count(); ++i) Check(BytesOf(*items->At<O_Stream*>(i)) == BytesOf(*again->At<O_Stream*>(i)));
    back->Destroy();
    // The arrays hold only stream pointers, so the items are freed before the arrays that lead to
    // them.
    FreeLibraryItems(again);
    FreeLibraryItems(items);
    DestroyArray(again);
    DestroyArray(items);
    return 0;
}
