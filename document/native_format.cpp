#include "document/native_format.h"

#include "core/fields.h"
#include "core/stream.h"
#include "document/preferences.h"
#include "document/preferences_file.h"
#include "world/object3d.h"
#include "world/texture_library.h"

namespace {


using BodyHook = int16_t (*)(void*, O_Stream*);

int16_t Call(const DocumentFormat& f, BodyHook hook, O_Stream* stream) {
    return hook ? hook(f.document, stream) : 0;
}

int16_t Preferences(const DocumentFormat& f, O_Stream* stream) {
    if (f.transferPreferences) return f.transferPreferences(f.document, stream);
    return f.preferences ? f.preferences->Serialize(stream) : 0;
}

int16_t CompactPreferences(const DocumentFormat& f, O_Stream* stream) {
    if (f.transferCompactPrefs) return f.transferCompactPrefs(f.document, stream);
    return f.preferences ? SerializeCompactPrefs(f.preferences, stream) : 0;
}

void Broadcast(const DocumentFormat& f, int16_t type, int16_t reason) {
    if (f.broadcast) f.broadcast(f.document, type, reason);
}

bool VersionAccepted(int32_t v) { return v >= DOCUMENT_VERSION && v < DOCUMENT_VERSION_END; }

// The optional preference chunks may be damaged without stopping the
// document; a cancel or a memory shortage still stops it.
int16_t Tolerated(int16_t result) { return result == -2 || result == -3 ? result : 0; }

int16_t WriteRootAndTextures(const DocumentFormat& f, O_Stream* stream) {
    int16_t root = WriteChunkWith(stream, TAG_ROOT, [&] { return f.root ? f.root->SerializeRoot(stream) : 0; });
    if (root != 0) {
        // The bank of a tree that failed is left empty; the tree's result counts.
        if (stream->BeginChunk(TAG_TXTB) == 0) stream->EndChunk();
        return root;
    }
    return WriteChunkWith(stream, TAG_TXTB,
                      [&] { return TheTextureLibrary ? TheTextureLibrary->SerializeTextures(stream) : 0; });
}

int16_t WriteBody(const DocumentFormat& f, O_Stream* stream) {
    uint32_t type = TAG_TMDL;
    int16_t r = stream->TransferValue(&type, VALUE_LONG);
    if (r == 0) r = WriteChunkWith(stream, TAG_VERS, [&] { return TransferFormatVersion(stream); });
    if (r == 0) r = Call(f, f.writeHeadChunks, stream);
    if (r != 0) return r;
    if (f.storeWindowPlacement) f.storeWindowPlacement(f.document);
    r = WriteChunkWith(stream, TAG_PREF, [&] { return Preferences(f, stream); });
    if (r == 0) r = WriteChunkWith(stream, TAG_CPRF, [&] { return CompactPreferences(f, stream); });
    if (r == 0) r = WriteChunkWith(stream, TAG_TPRF, [&] { return Call(f, f.transferObserver, stream); });
    if (r == 0) r = Call(f, f.writeTailChunks, stream);
    if (r != 0) return r;
    return WriteRootAndTextures(f, stream);
}

int16_t ReadChunk(const DocumentFormat& f, O_Stream* stream, uint32_t tag, bool* prefRead) {
    switch (tag) {
        case TAG_VERS: {
            int16_t r = TransferFormatVersion(stream);
            return r == 0 && !VersionAccepted(stream->GetVersion()) ? FORMAT_BAD_VERSION : 0;
        }
        case TAG_PREF:
            *prefRead = true;
            return Tolerated(Preferences(f, stream));
        case TAG_CPRF:
            // The full set, once read, holds everything the compact form has.
            return *prefRead ? 0 : Tolerated(CompactPreferences(f, stream));
        case TAG_TPRF: return Tolerated(Call(f, f.transferObserver, stream));
        case TAG_ROOT: return f.root ? f.root->SerializeRoot(stream) : 0;
        case TAG_TXTB: return TheTextureLibrary ? TheTextureLibrary->SerializeTextures(stream) : 0;
        default:
            return f.readExtraChunk ? f.readExtraChunk(f.document, stream, tag) : 0;
    }
}

// A FORM that claims more bytes than the stream holds was cut short: its
// chunks simply stop early, which reads like a smaller document.
bool FormCutShort(O_Stream* stream) {
    int32_t length = 0;
    stream->GetLength(&length);
    return int64_t(stream->ChunkStart()) + stream->ChunkLength() > length;
}

int16_t ReadBody(const DocumentFormat& f, O_Stream* stream) {
    uint32_t type = 0;
    int16_t result = stream->TransferValue(&type, VALUE_LONG);
    if (result != 0) return result;
    // Another kind of FORM holds nothing for a 3-D document.
    if (type != TAG_TMDL) return 0;
    const bool cutShort = FormCutShort(stream);
    stream->SetVersion(0);
    bool prefRead = false;
    while (result == 0) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        result = ReadChunk(f, stream, tag, &prefRead);
        stream->EndChunk();
    }
    // Taken for whole, it would be saved over the file and lose the rest.
    if (result == 0 && cutShort) result = FORMAT_CUT_SHORT;
    return result;
}

}  // namespace

int16_t ReadWriteDocumentBody(const DocumentFormat& f, O_Stream* stream) {
    const bool writing = stream->GetMode() == STREAM_WRITE;
    if (TheTextureLibrary) {
        TheTextureLibrary->Bind(stream, f.textures);
        if (!writing) TheTextureLibrary->SetReadingDocument(f.document);
    }
    int16_t result = writing ? WriteBody(f, stream) : ReadBody(f, stream);
    if (TheTextureLibrary) TheTextureLibrary->Clear(stream);
    return result;
}

int16_t SerializeDocument(const DocumentFormat& f, O_Stream* stream) {
    if (stream->GetMode() == STREAM_WRITE)
        return WriteChunkWith(stream, TAG_FORM, [&] { return ReadWriteDocumentBody(f, stream); });

    uint32_t tag = stream->ReadChunkHeader();
    if (tag != TAG_FORM) {
        if (tag != 0) stream->EndChunk();
        return FORMAT_NOT_A_FORM;
    }
    Broadcast(f, NOTICE_TYPE_AFTER, NOTICE_LOADED);
    int16_t result = ReadWriteDocumentBody(f, stream);
    if (result == 0) {
        Broadcast(f, NOTICE_TYPE_DOCUMENT, NOTICE_LOADED);
    } else {
        // What was read so far stays; the document's preferences are applied
        // again on top of it.
        if (f.relocateObserver) f.relocateObserver(f.document);
        Broadcast(f, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT);
    }
    stream->EndChunk();
    return result;
}
