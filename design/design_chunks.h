// The design document's own chunks of the native document: "CRED" (the
// credits picture and text, shown while the document loads), "LAYR" (the
// design layers) and one "TRAC" per trace layer.
//
//     "CRED"  "BMAP" the picture's port image block (when there is a picture)
//             "TEXT" the text's bytes, as many as the chunk holds: no length
//                    field, no terminator (when there is text)
//     "LAYR"  u16 n, the layers that are not trace layers; n layer bodies
//     "TRAC"  the trace layer body, one chunk per trace layer whose group is
//             still a child of the trace container
//
// The code works on the design document's fields that these chunks touch,
// gathered in DesignDocumentParts, so that the document class only forwards.
// Every writer stops at the first non-zero result, the chunk ends included,
// and returns it: a save that reports success has written everything.
#pragma once

#include <cstdint>

#include "core/types.h"

class O_Array;
class O_Layer;
class O_Object;
class O_Object3D;
class O_DesignObject;
class O_Offscreen;
class O_Stream;
struct TraceLayer;

constexpr uint32_t TAG_CRED = MakeTag("CRED");
constexpr uint32_t TAG_BMAP = MakeTag("BMAP");
constexpr uint32_t TAG_TEXT = MakeTag("TEXT");
constexpr uint32_t TAG_LAYR = MakeTag("LAYR");
constexpr uint32_t TAG_TRAC = MakeTag("TRAC");

constexpr int16_t CREDITS_CANCELLED = -2;
constexpr int16_t CREDITS_NO_MEMORY = -4;

struct DesignDocumentParts {
    O_Object* owner;                 // the document the layers belong to
    O_Array* layers;                 // O_Layer*, in layer order
    O_Array* addedObjects;           // O_Object3D*, shared with the views
    O_Array* traceLayers;            // TraceLayer*
    O_DesignObject* traceContainer;  // holds the trace layers' groups
    O_Offscreen* creditsPicture;     // null when none
    O_Array* creditsText;            // bytes; null when none
    // Set once a "LAYR" was read: a later one in the same file is skipped,
    // since emptying the list again would free layers the objects read so far
    // point at. Cleared when a read begins (DesignChunksBeginRead).
    int16_t layersRead;
};

// Makes the lists (layers, added objects, trace layers) of fresh parts: 0 or -4.
int16_t DesignPartsInit(DesignDocumentParts* parts, O_Object* owner);
// Frees every trace record, layer, list, the credits picture and text; the
// trace container is the caller's (it lives in the world).
void DesignPartsDestroy(DesignDocumentParts* parts);
// A read of a whole document begins.
void DesignChunksBeginRead(DesignDocumentParts* parts);

// Deletes every layer and empties the list.
void EmptyLayerList(DesignDocumentParts* parts);

// ---- The document's slots

// The head chunk "CRED"; nothing (0) with neither picture nor text.
int16_t WriteCredits(DesignDocumentParts* parts, O_Stream* stream);
// The tail chunks "LAYR" and "TRAC"; the first failing result.
int16_t WriteLayers(DesignDocumentParts* parts, O_Stream* stream);
// "CRED" (then the open progress window shows the picture and the text),
// "LAYR", "TRAC"; every other tag is ignored (0).
int16_t ReadDesignChunk(DesignDocumentParts* parts, O_Stream* stream, uint32_t tag);

// ---- The bodies

// The "LAYR" body in the stream's direction. Reading stops at the first layer
// that fails, frees it and returns its result.
int16_t ReadWriteLayers(DesignDocumentParts* parts, O_Stream* stream);
// The "CRED" body: 0, -2 for a cancel in the progress window, or a failing
// "TEXT". A "BMAP" that cannot be read leaves no picture and does not count.
int16_t ReadCreditsChunk(DesignDocumentParts* parts, O_Stream* stream);
// A "TEXT" body: the old text goes, the new one holds the chunk's bytes.
int16_t ReadCreditsText(DesignDocumentParts* parts, O_Stream* stream);

// ---- Trace layer records

// A fresh record with its own empty group in the trace container's world;
// null when memory ran out. Empties the added-objects list.
TraceLayer* NewTraceLayerRecord(DesignDocumentParts* parts);
// Rebuilds the outlines of the record's group and reverses its children
// (null does nothing).
void ShowTraceLayer(DesignDocumentParts* parts, TraceLayer* record);
// Attaches the record's group under the trace container.
void TraceLayerObject(DesignDocumentParts* parts, TraceLayer* record);
// Destroys a record and its group when the group is not in the tree.
void FreeTraceLayerRecord(TraceLayer* record);
