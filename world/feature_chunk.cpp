// The FEAT body of a feature: its texts, colour, texture reference, outline
// and 2-D placement as nested chunks. The surface writes the chunk header and
// the side word; everything after them is the feature's.
#include <cstring>

#include "core/fields.h"
#include "core/placement.h"
#include "core/services.h"
#include "core/stream.h"
#include "world/feature.h"
#include "world/feature_texture.h"
#include "world/object3d.h"

namespace {

constexpr uint32_t kPositionTag = POSITION_CHUNK_TAG;

// Remembers the first failing stream result of a write.
struct FirstFailure {
    int16_t code = 0;
    // Results 0, 5, 7 leave 5 in code. The call on the right has run by then, so later steps are
    // still carried out after a failure unless the caller tests code itself.
    void operator<<(int16_t result) {
        if (code == 0 && result != 0) code = result;
    }
};

// The text must not be null; Serialize tests that before calling.
int16_t WriteBytesChunk(O_Stream* stream, uint32_t tag, const O_Array* text) {
    FirstFailure f;
    f << stream->BeginChunk(tag);
    // If the chunk could not be begun there is none to fill or end, so the writer leaves at once.
    if (f.code) return f.code;
    // An empty text becomes a chunk without a body and is read back as an empty text, not as a
    // missing one.
    if (text->Count() > 0) f << stream->Transfer(text->Data(), text->Count());
    f << stream->EndChunk();
    return f.code;
}

// The rest of the current chunk as a new byte text in place of the old one.
int16_t ReadBytesChunk(O_Stream* stream, O_Array*& text) {
    // The old text goes first, so when no new array can be made the feature ends up with no text.
    if (text) text->Destroy();
    text = nullptr;
    // The length is not stored on its own: it is whatever the chunk still holds, so this must run
    // before anything else reads from the chunk.
    int32_t n = stream->ChunkBytesLeft();
    O_Array* bytes = new O_Array;
    if (!bytes) return 0;
    if (bytes->Init(n, 1, 16) != ARRAY_OK) {
        bytes->Destroy();
        return 0;
    }
    if (n > 0 && stream->Transfer(bytes->Data(), n) != STREAM_OK) {
        // Only what came is kept; the rest would be undefined bytes.
        bytes->SetCount(0);
    }
    text = bytes;
    return 0;
}

}  // namespace

// Both readers answer 0 even for a text that broke off, so a damaged text does not stop Serialize
// from reading the chunks after it.
int16_t O_Feature::ReadName(O_Stream* stream) { return ReadBytesChunk(stream, name); }
int16_t O_Feature::ReadData(O_Stream* stream) { return ReadBytesChunk(stream, data); }

// One array of four words serves both directions, in the order red, green, blue, material. A read
// ignores the transfer result and answers 0.
int16_t O_Feature::SerializeColor(O_Stream* stream) {
    uint16_t words[4] = {colour.red, colour.green, colour.blue, material};
    int16_t result = TransferField(stream, words, FIELD_COLOR4);
    if (stream->GetMode() == STREAM_WRITE) return result;
    colour = Colour{words[0], words[1], words[2]};
    material = words[3];
    // The pieces matter only for a see-through material, so an opaque one skips the work, as in
    // SetColor.
    if (material < MATERIAL_OPAQUE) UpdateShared();
    return 0;
}

int16_t O_Feature::SerializeTexture(O_Stream* stream) {
    if (stream->GetMode() == STREAM_WRITE) {
        FirstFailure f;
        // A pointer means nothing in a stream, so the texture is stored by its id and looked up
        // again with byId when read.
        int32_t id = FeatureTextures.idFor(texture);
        f << stream->BeginChunk(TEXTURE_ID_TAG);
        f << stream->TransferValue(&id, VALUE_LONG);
        f << stream->EndChunk();
        // The attributes chunk is written without a body, and the reader below passes over it.
        f << stream->BeginChunk(TEXTURE_ATTRIBUTES_TAG);
        f << stream->EndChunk();
        return f.code;
    }
    for (uint32_t tag = stream->ReadChunkHeader(); tag != 0; tag = stream->ReadChunkHeader()) {
        if (tag == TEXTURE_ID_TAG) {
            int32_t id = 0;
            // A short chunk holds no id: the reference is skipped.
            if (stream->TransferValue(&id, VALUE_LONG) == STREAM_OK) ChangeTexture(FeatureTextures.byId(id));
        }
        // Every chunk is closed whether its body was used or not, which lets the loop step past
        // tags it does not know.
        stream->EndChunk();
    }
    return 0;
}

int16_t O_Feature::SerializeOutline(O_Stream* stream) {
    if (!outline) return 0;
    if (stream->GetMode() == STREAM_WRITE) {
        FirstFailure f;
        // The count is a 16-bit word, and the loop runs to that word rather than to the array's
        // count, so the number written matches the points that follow.
        uint16_t count = uint16_t(outline->Count());
        f << stream->TransferValue(&mode, VALUE_WORD);
        f << stream->TransferValue(&count, VALUE_WORD);
        for (int32_t i = 0; i < count; ++i) f << TransferField(stream, outline->At<Vec2>(i), FIELD_POINT2);
        return f.code;
    }
    // Reading an outline turns a blank feature into a polygon.
    kind = FEATURE_POLYGON;
    uint16_t count = 0;
    stream->TransferValue(&mode, VALUE_WORD);
    stream->TransferValue(&count, VALUE_WORD);
    // A count the chunk cannot hold would leave undefined points behind.
    int32_t n = count;
    // If a point takes 8 bytes and 20 are left, there is room for 2, so a stored count of 5 is cut
    // to 2.
    int32_t room = stream->ChunkBytesLeft() / int32_t(sizeof(Vec2));
    if (n > room) n = room;
    if (outline->SetCount(n) != ARRAY_OK) {
        outline->SetCount(0);
        return 0;
    }
    bool reading = true;
    for (int32_t i = 0; i < n; ++i) {
        Vec2 p = {0, 0};
        // After the first failed point nothing more is read; that point and those after it become
        // (0, 0), and the count stays n.
        if (reading && TransferField(stream, &p, FIELD_POINT2) != STREAM_OK) {
            reading = false;
            p = Vec2{0, 0};
        }
        outline->Set(i, &p);
    }
    return 0;
}

// Writes the chunks in a fixed order, but reads them in whatever order they come. A chunk that is
// absent leaves its fields as they were.
int16_t O_Feature::Serialize(O_Stream* stream) {
    if (stream->GetMode() == STREAM_WRITE) {
        FirstFailure f;
        if (name) f << WriteBytesChunk(stream, FEATURE_NAME_TAG, name);
        if (data) f << WriteBytesChunk(stream, FEATURE_DATA_TAG, data);
        f << stream->BeginChunk(FEATURE_COLOUR_TAG);
        f << SerializeColor(stream);
        f << stream->EndChunk();
        if (texture) {
            f << stream->BeginChunk(FEATURE_TEXTURE_TAG);
            f << SerializeTexture(stream);
            f << stream->EndChunk();
        }
        f << stream->BeginChunk(FEATURE_OUTLINE_TAG);
        f << SerializeOutline(stream);
        f << stream->EndChunk();
        f << stream->BeginChunk(kPositionTag);
        // Without a placement the position chunk is still written, with no body.
        if (placement) f << placement->Transfer2D(stream);
        f << stream->EndChunk();
        return f.code;
    }

    int16_t result = 0;
    for (uint32_t tag = stream->ReadChunkHeader(); tag != 0; tag = stream->ReadChunkHeader()) {
        switch (tag) {
            case FEATURE_NAME_TAG: result = ReadName(stream); break;
            case FEATURE_DATA_TAG: result = ReadData(stream); break;
            case FEATURE_COLOUR_TAG: result = SerializeColor(stream); break;
            case FEATURE_TEXTURE_TAG: result = SerializeTexture(stream); break;
            case FEATURE_OUTLINE_TAG: result = SerializeOutline(stream); break;
            case kPositionTag: result = placement ? placement->Transfer2D(stream) : 0; break;
            default: result = 0; break;
        }
        // The chunk is closed before the result is tested, so a failing handler does not leave the
        // stream inside it.
        stream->EndChunk();
        if (result != 0) break;
    }
    // The codes outrank each other in order: a non-zero answer from ProgressAdvance replaces a
    // chunk's result with -2, and a set MemoryState replaces either with -3.
    if (!IconBuildingFlag) {
        ProgressSetCurrent(stream->GetPosition());
        if (ProgressAdvance(0)) result = -2;
    }
    if (MemoryState) result = -3;
    return result;
}
