// O_Document's native file: the format record filled from the document's
// slots, so that a subclass's head, tail and extra chunks and its window
// placements take part in every read and write.
#include "core/stream.h"
#include "document/document.h"
#include "document/native_format.h"
#include "render/render_context.h"

namespace {

O_Document* Of(void* document) { return static_cast<O_Document*>(document); }

DocumentFormat FormatOf(O_Document* d) {
    DocumentFormat f{};
    f.document = d;
    f.root = d->Root();
    f.textures = d->Textures();
    f.preferences = d->GetPreferences();
    f.writeHeadChunks = [](void* x, O_Stream* s) { return Of(x)->WriteHeadChunks(s); };
    f.writeTailChunks = [](void* x, O_Stream* s) { return Of(x)->WriteTailChunks(s); };
    f.readExtraChunk = [](void* x, O_Stream* s, uint32_t tag) { return Of(x)->ReadExtraChunk(s, tag); };
    f.storeWindowPlacement = [](void* x) { Of(x)->StoreWindowPlacement(Of(x)->GetPreferences()); };
    // The Observer and its walk path are the walk layer's body of "TPRF".
    f.transferObserver = [](void* x, O_Stream* s) -> int16_t {
        O_RenderContext* observer = Of(x)->Observer();
        return observer ? observer->WriteTo(s) : 0;
    };
    f.relocateObserver = [](void* x) {
        if (O_RenderContext* observer = Of(x)->Observer()) observer->RelocateFromRoot();
    };
    f.broadcast = [](void* x, int16_t type, int16_t reason) { Of(x)->Broadcast(0, type, reason, 0); };
    return f;
}

}  // namespace

int16_t O_Document::Serialize(O_Stream* stream) { return SerializeDocument(FormatOf(this), stream); }

int16_t O_Document::ReadWriteBody(O_Stream* stream) { return ReadWriteDocumentBody(FormatOf(this), stream); }
