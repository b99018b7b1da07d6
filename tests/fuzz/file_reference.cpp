// Reads arbitrary bytes as the "FPTH" references of a document, with and
// without a base file: every input ends, and a reference that is not found
// leaves the stream's name as it was before that reference.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/file_stream.h"
#include "core/stream.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (size) s->Transfer(const_cast<uint8_t*>(data), int32_t(size));
    O_FileStream* base = new O_FileStream;
    base->Init(10, 0, 0, "", "");
    base->SetPathParts("C:\\tmp\\", "doc", "tlv");
    for (int withBase = 0; withBase < 2; ++withBase) {
        s->SetMode(STREAM_READ);
        s->SetPosition(0);
        O_FileStream* f = new O_FileStream;
        f->Init(10, 0, 0, "", "");
        f->SetPathParts("", "before", "");
        f->SetBaseFile(withBase ? base : nullptr);
        while (s->ChunkBytesLeft() > 0) {
            int32_t at = s->GetPosition();
            char before[sizeof f->name];
            std::memcpy(before, f->name, sizeof before);
            if (f->WriteReference(s) != 0) Check(std::memcmp(f->name, before, sizeof before) == 0);
            if (s->GetPosition() <= at) break;
        }
        f->Destroy();
    }
    base->Destroy();
    s->Destroy();
    return 0;
}
