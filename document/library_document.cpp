/*
 * Keeps an object library in memory as a list of streams, one per item body, and moves it to and
 * from nested chunks. Serialize picks the direction from the stream's mode: reading splits the
 * outer chunk into streams the list owns, writing wraps each one in its own chunk again. The
 * bodies pass through as raw bytes and are not interpreted here. Init makes the list, so it comes
 * before any read; a read without a list answers -3. The gallery window comes from one maker
 * shared by all library models.
 */
#include "document/library_document.h"

#include "app/file_stream.h"
#include "core/array.h"
#include "core/stream.h"
#include "core/types.h"
#include "document/library_doc_window.h"

namespace {

constexpr uint32_t TAG_CAT = MakeTag("CAT ");
constexpr uint32_t TAG_FORM = MakeTag("FORM");
constexpr int16_t LOW_MEMORY = -3;

GalleryWindowMaker g_galleryMaker = nullptr;

int16_t TransferTag(O_Stream* stream, uint32_t* tag) { return stream->TransferValue(tag, VALUE_LONG); }

// The rest of the current chunk as a new memory stream; null when memory
// ran out, with the result set.
O_Stream* ReadBody(O_Stream* stream, int16_t* result) {
    // Taken after the caller has read the four-byte form type, so the size covers the item body
    // alone.
    int32_t size = stream->ChunkBytesLeft();
    auto* body = new O_Stream;
    if (!body || body->Init(STREAM_WRITE) != 0 || (size > 0 && body->SetLength(size) != 0)) {
        if (body) body->Destroy();
        *result = LOW_MEMORY;
        return nullptr;
    }
    // An empty body skips the transfer and leaves the caller's result as it was, so an item
    // without data still counts as an item.
    if (size > 0) {
        body->SetPosition(0);
        *result = stream->Transfer(body->Buffer()->Data(), size);
    }
    return body;
}

}  // namespace

GalleryWindowMaker InstallGalleryWindowMaker(GalleryWindowMaker maker) {
    GalleryWindowMaker old = g_galleryMaker;
    g_galleryMaker = maker;
    return old;
}

void O_LibraryDocument::Init(O_Object* owner) {
    O_Document::Init(owner);
    file = nullptr;
    items = NewArray(0, sizeof(O_Stream*), 8);
}

void O_LibraryDocument::Destroy() {
    // The list holds bare pointers, so the bodies go before the array that leads to them.
    FreeLibraryItems(items);
    DestroyArray(items);
    O_Document::Destroy();
}


int16_t O_LibraryDocument::IsEmpty() { return ItemCount() == 0 ? 1 : 0; }

int32_t O_LibraryDocument::ItemCount() const { return items ? items->Count() : 0; }

O_Window* O_LibraryDocument::FrameWindow(int16_t kind) {
    O_Window* window = O_Document::FrameWindow(kind);
    if (kind == COMMANDER_KIND_GALLERY)
        if (auto* library = dynamic_cast<O_LibraryDocWindow*>(owner)) library->galleryWindow = window;
    return window;
}

O_Commander* O_LibraryDocument::CreateWalkWindow() { return g_galleryMaker ? g_galleryMaker(this) : nullptr; }

O_Commander* O_LibraryDocument::GalleryWindow() const { return FindWindowOfKind(COMMANDER_KIND_GALLERY); }

void O_LibraryDocument::SetFile(O_FileStream* library) {
    file = library;
    // Clearing the file keeps the last title.
    if (!library) return;
    char name[FILE_NAME_SIZE + FILE_EXT_SIZE + 2];
    library->GetFileName(name, sizeof name);
    O_Commander::SetTitle(name);
}

int16_t O_LibraryDocument::Serialize(O_Stream* stream) {
    return stream->GetMode() == STREAM_WRITE ? WriteLibraryItems(stream, items) : ReadLibraryItems(stream, items);
}

void FreeLibraryItems(O_Array* items) {
    for (int32_t i = 0; items && i < items->Count(); ++i) (*items->At<O_Stream*>(i))->Destroy();
    if (items) items->SetCount(0);
}

int16_t ReadLibraryItems(O_Stream* stream, O_Array* items) {
    FreeLibraryItems(items);
    if (!items) return LOW_MEMORY;
    if (stream->ReadChunkHeader() != TAG_CAT) return 0;
    uint32_t type = 0;
    int16_t result = TransferTag(stream, &type);
    // A catalogue of another type never enters the loop and reads as empty with result 0.
    while (result == 0 && type == LIBRARY_FORM_TYPE) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        uint32_t form = 0;
        if (tag == TAG_FORM && (result = TransferTag(stream, &form)) == 0 && form == LIBRARY_FORM_TYPE) {
            O_Stream* body = ReadBody(stream, &result);
            // The list takes over the body only when both the read and the append succeed;
            // otherwise it is destroyed here, which keeps a half-read item out of the list.
            if (body && (result != 0 || items->Append(&body) < 0)) {
                body->Destroy();
                if (result == 0) result = LOW_MEMORY;
            }
        }
        // Runs for skipped and failed chunks too, so each header read is paired with its end.
        stream->EndChunk();
    }
    stream->EndChunk();
    return result;
}

int16_t WriteLibraryItems(O_Stream* stream, const O_Array* items) {
    return WriteChunkWith(stream, TAG_CAT, [&]() -> int16_t {
        uint32_t type = LIBRARY_FORM_TYPE;
        int16_t result = TransferTag(stream, &type);
        for (int32_t i = 0; result == 0 && items && i < items->Count(); ++i) {
            O_Stream* body = *items->At<O_Stream*>(i);
            result = WriteChunkWith(stream, TAG_FORM, [&]() -> int16_t {
                uint32_t form = LIBRARY_FORM_TYPE;
                int16_t r = TransferTag(stream, &form);
                int32_t size = 0;
                body->GetLength(&size);
                // The form type precedes the body, so a 10-byte body makes a chunk of 14 bytes.
                if (r == 0 && size > 0) r = stream->Transfer(body->Buffer()->Data(), size);
                return r;
            });
        }
        return result;
    });
}
