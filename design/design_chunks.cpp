/*
 * Loads and saves the credits, layers and trace layers of a design document, with all their state
 * in one DesignDocumentParts. The lists are made first; a load then clears the once-only layer
 * flag and hands each chunk's tag to the dispatcher, which picks the reader. A save wraps the same
 * kinds of body in chunks, and the layer body uses one routine for both directions, chosen by the
 * stream's mode. Each trace layer travels as a record with a group of objects, and whether that
 * group is attached decides both whether it is saved and who frees it.
 */
#include "design/design_chunks.h"

#include "app/progress.h"
#include "core/array.h"
#include "core/services.h"
#include "core/stream.h"
#include "design/design_object.h"
#include "design/layer.h"
#include "design/trace_layer.h"
#include "raster/offscreen.h"

namespace {

// An array that fails to initialise is destroyed here, so callers have a single null test for both
// kinds of failure.
O_Array* NewList(int32_t elementSize, int32_t step) {
    O_Array* list = new O_Array;
    if (!list) return nullptr;
    if (list->Init(0, elementSize, step) != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

// The lists store pointers as their elements, so Get fills in p itself. T has to match what the
// list holds, as nothing checks it.
template <class T>
T* PointerAt(O_Array* list, int32_t i) {
    T* p = nullptr;
    list->Get(i, &p);
    return p;
}


void DeletePicture(DesignDocumentParts* parts) {
    if (parts->creditsPicture) parts->creditsPicture->Delete();
    parts->creditsPicture = nullptr;
}

void DeleteText(DesignDocumentParts* parts) {
    if (parts->creditsText) parts->creditsText->Destroy();
    parts->creditsText = nullptr;
}

// Passes the stream position on as the progress reached; the advance by 0 is there for its result,
// where non-zero means the user cancelled.
int16_t CheckCancel(O_Stream* stream) {
    ProgressSetCurrent(stream->GetPosition());
    return ProgressAdvance(0) ? CREDITS_CANCELLED : 0;
}

// A picture is kept only when its block was read whole.
void ReadCreditsPicture(DesignDocumentParts* parts, O_Stream* stream) {
    DeletePicture(parts);
    O_Offscreen* picture = new O_Offscreen;
    if (!picture) return;
    if (picture->StreamImage(stream, nullptr, 0) != 0) {
        picture->Delete();
        return;
    }
    parts->creditsPicture = picture;
}

// Compares addresses among the direct children only, so a group deeper in the tree counts as not
// attached.
bool IsTraceChild(const DesignDocumentParts* parts, const O_Object3D* group) {
    const O_DesignObject* container = parts->traceContainer;
    if (!container || !group) return false;
    for (int32_t i = 0; i < container->ChildCount(); ++i)
        if (container->Child(i) == group) return true;
    return false;
}

int16_t ReadTraceChunk(DesignDocumentParts* parts, O_Stream* stream) {
    TraceLayer* record = NewTraceLayerRecord(parts);
    if (!record) return 0;
    // A trace layer that cannot be read does not stop the document.
    if (record->Serialize(stream) != 0 || !parts->traceLayers || parts->traceLayers->Append(&record) < 0) {
        // Append is the last of the tests, so a record freed here is not in the list and will not
        // be freed again with it.
        FreeTraceLayerRecord(record);
        return 0;
    }
    ShowTraceLayer(parts, record);
    return 0;
}

}  // namespace

int16_t DesignPartsInit(DesignDocumentParts* parts, O_Object* owner) {
    *parts = {};
    parts->owner = owner;
    parts->layers = NewList(sizeof(O_Layer*), 4);
    parts->addedObjects = NewList(sizeof(O_Object3D*), 4);
    parts->traceLayers = NewList(sizeof(TraceLayer*), 4);
    if (parts->layers && parts->addedObjects && parts->traceLayers) return 0;
    // The parts were zeroed before the lists were made, so a list that could not be made is null
    // and is passed over.
    DesignPartsDestroy(parts);
    return CREDITS_NO_MEMORY;
}

// Freeing a trace record reads its group's parent, so any group that a record still names must
// exist when this runs.
void DesignPartsDestroy(DesignDocumentParts* parts) {
    if (parts->traceLayers) {
        for (int32_t i = 0; i < parts->traceLayers->Count(); ++i)
            FreeTraceLayerRecord(PointerAt<TraceLayer>(parts->traceLayers, i));
        parts->traceLayers->Destroy();
    }
    if (parts->layers) {
        EmptyLayerList(parts);
        parts->layers->Destroy();
    }
    if (parts->addedObjects) parts->addedObjects->Destroy();
    DeletePicture(parts);
    DeleteText(parts);
    // Kept across the reset, which wipes every field, because the container is not freed here. The
    // other pointers end up null, so a second call frees nothing.
    O_DesignObject* container = parts->traceContainer;
    *parts = {};
    parts->traceContainer = container;
}

void DesignChunksBeginRead(DesignDocumentParts* parts) { parts->layersRead = 0; }

void EmptyLayerList(DesignDocumentParts* parts) {
    if (!parts->layers) return;
    for (int32_t i = 0; i < parts->layers->Count(); ++i) {
        O_Layer* layer = PointerAt<O_Layer>(parts->layers, i);
        if (layer) layer->Delete();
    }
    // The array itself stays usable; clearing the count drops the pointers to the layers just
    // deleted.
    parts->layers->SetCount(0);
}

// ---- Credits -------------------------------------------------------------------

int16_t WriteCredits(DesignDocumentParts* parts, O_Stream* stream) {
    O_Offscreen* picture = parts->creditsPicture;
    O_Array* text = parts->creditsText;
    if (!picture && !text) return 0;
    return WriteChunkWith(stream, TAG_CRED, [&]() -> int16_t {
        if (picture) {
            int16_t r = WriteChunkWith(stream, TAG_BMAP, [&] { return picture->StreamImage(stream, nullptr, 0); });
            if (r != 0) return r;
        }
        if (!text) return 0;
        return WriteChunkWith(stream, TAG_TEXT, [&]() -> int16_t {
            // An empty text still gets its chunk, without bytes, and reads back as an empty array,
            // not as null.
            if (text->Count() == 0) return 0;
            int16_t r = stream->Transfer(text->Lock(), text->Count());
            text->Unlock();
            return r;
        });
    });
}

int16_t ReadCreditsChunk(DesignDocumentParts* parts, O_Stream* stream) {
    if (CheckCancel(stream)) return CREDITS_CANCELLED;
    int16_t result = 0;
    while (result == 0) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        if (tag == TAG_BMAP)
            ReadCreditsPicture(parts, stream);
        else if (tag == TAG_TEXT)
            result = ReadCreditsText(parts, stream);
        // Runs after every sub-chunk, including unknown tags and pictures that failed partway,
        // since the next header can only be read once this chunk has been left.
        stream->EndChunk();
    }
    if (result != 0) return result;
    return CheckCancel(stream);
}

int16_t ReadCreditsText(DesignDocumentParts* parts, O_Stream* stream) {
    DeleteText(parts);
    // Sized by the bytes really left in the chunk, never by a stored length.
    int32_t count = stream->ChunkBytesLeft();
    O_Array* text = NewList(1, 16);
    if (!text || text->SetCount(count) != 0) {
        if (text) text->Destroy();
        return CREDITS_NO_MEMORY;
    }
    int16_t result = count > 0 ? stream->Transfer(text->Lock(), count) : 0;
    if (count > 0) text->Unlock();
    if (result != 0) {
        text->Destroy();
        return result;
    }
    // Stored only after a complete transfer. As the old text went at the start, any failure above
    // leaves the document without credits text.
    parts->creditsText = text;
    return 0;
}

// ---- Layers ----------------------------------------------------------------------

int16_t ReadWriteLayers(DesignDocumentParts* parts, O_Stream* stream) {
    O_Array* list = parts->layers;
    if (!list) return CREDITS_NO_MEMORY;
    if (stream->GetMode() == STREAM_WRITE) {
        // The count precedes the bodies, so it takes a pass of its own; its trace test must match
        // the one in the loop below, or the reader would expect the wrong number of layers.
        uint16_t n = 0;
        for (int32_t i = 0; i < list->Count(); ++i)
            if (!(PointerAt<O_Layer>(list, i)->GetFlags() & LAYER_TRACE)) ++n;
        int16_t result = stream->TransferValue(&n, VALUE_WORD);
        int16_t index = 0;
        for (int32_t i = 0; result == 0 && i < list->Count(); ++i) {
            O_Layer* layer = PointerAt<O_Layer>(list, i);
            if (layer->GetFlags() & LAYER_TRACE) continue;
            // Written layers are numbered without gaps: for a plain layer, a trace layer and
            // another plain one, n is 2 and the plain layers get 0 and 1.
            layer->SetIndex(index++);
            result = layer->Serialize(stream);
        }
        return result;
    }
    uint16_t n = 0;
    int16_t result = stream->TransferValue(&n, VALUE_WORD);
    if (result != 0) return result;
    // The old layers go only after the count has been read, so a failure there leaves them as they
    // were.
    EmptyLayerList(parts);
    for (uint16_t i = 0; i < n; ++i) {
        O_Layer* layer = new O_Layer;
        if (!layer) return CREDITS_NO_MEMORY;
        layer->Init("");
        layer->SetDocument(parts->owner);
        result = layer->Serialize(stream);
        if (result == 0 && list->Append(&layer) < 0) result = CREDITS_NO_MEMORY;
        // The layer is not in the list in either failing case, so it is deleted here exactly once.
        // Layers read before it stay in the list.
        if (result != 0) {
            layer->Delete();
            return result;
        }
        // The first layer read is the selected one; the row is drawn later.
        if (i == 0) layer->selected = 1;
    }
    return 0;
}

int16_t WriteLayers(DesignDocumentParts* parts, O_Stream* stream) {
    // An empty layer list still produces this chunk, with a count of 0. Trace layers are left out
    // of it and follow as chunks of their own.
    int16_t result = WriteChunkWith(stream, TAG_LAYR, [&] { return ReadWriteLayers(parts, stream); });
    O_Array* traces = parts->traceLayers;
    for (int32_t i = 0; result == 0 && traces && i < traces->Count(); ++i) {
        TraceLayer* record = PointerAt<TraceLayer>(traces, i);
        // A group detached from the container is no longer part of the document.
        if (!record || !IsTraceChild(parts, record->GetGroup())) continue;
        result = WriteChunkWith(stream, TAG_TRAC, [&] { return record->Serialize(stream); });
    }
    return result;
}

// ---- Dispatch ------------------------------------------------------------------

int16_t ReadDesignChunk(DesignDocumentParts* parts, O_Stream* stream, uint32_t tag) {
    switch (tag) {
        case TAG_CRED: {
            int16_t result = ReadCreditsChunk(parts, stream);
            // Called whatever the result was, so the window gets what has been read so far; either
            // pointer may be null.
            if (ProgressPane) ProgressPane->LayoutPicture(parts->creditsPicture, parts->creditsText);
            return result;
        }
        case TAG_LAYR:
            if (parts->layersRead) return 0;
            // Set before the read, so even a layer chunk that fails keeps a later one from being
            // read.
            parts->layersRead = 1;
            return ReadWriteLayers(parts, stream);
        case TAG_TRAC: return ReadTraceChunk(parts, stream);
        default: return 0;
    }
}

// ---- Trace layer records -------------------------------------------------------

TraceLayer* NewTraceLayerRecord(DesignDocumentParts* parts) {
    // Comes before the tests, so the list is emptied even when null is returned.
    if (parts->addedObjects) parts->addedObjects->SetCount(0);
    if (!parts->traceContainer) return nullptr;
    TraceLayer* record = TraceLayer::New();
    if (!record) return nullptr;
    O_DesignObject* group = O_DesignObject::New();
    if (!group) {
        record->Destroy();
        return nullptr;
    }
    // The group joins the container's world but is not attached to the container here;
    // TraceLayerObject does that.
    group->Init(parts->traceContainer->world);
    group->MakeGroup();
    record->SetGroup(group);
    return record;
}

void ShowTraceLayer(DesignDocumentParts*, TraceLayer* record) {
    if (!record || !record->GetGroup()) return;
    O_DesignObject* group = static_cast<O_DesignObject*>(record->GetGroup());
    group->RefreshOutlines(1);
    group->FitOutlineToFeatures();
    // Each call turns the order round, so a second call for the same record would put the children
    // back as they were.
    if (group->children) group->children->Reverse();
}

void TraceLayerObject(DesignDocumentParts* parts, TraceLayer* record) {
    if (!record || !record->GetGroup() || !parts->traceContainer) return;
    // A group already under the container is left alone, so repeated calls do not attach it twice.
    if (IsTraceChild(parts, record->GetGroup())) return;
    O_Object3D::AttachChild(parts->traceContainer, record->GetGroup());
}

void FreeTraceLayerRecord(TraceLayer* record) {
    if (!record) return;
    // The group is reached through the record, so it has to be dealt with before the record is
    // destroyed.
    O_Object3D* group = record->GetGroup();
    // An attached group belongs to the tree and goes with it.
    if (group && !group->parent) group->Destroy();
    record->Destroy();
}
