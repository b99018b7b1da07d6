// The native 3-D document: one FORM of type "TMDL" read or written in the
// stream's direction.
//
//     0   "FORM"   4  body length     8  "TMDL"
//     12  "VERS"   16 4               20 0x01000000
//     24  the further chunks, written in this order:
//         head chunks (the design document's "CRED"), "PREF" (the
//         preferences set as a FORM "TPRF"), "CPRF" (the compact
//         preferences), "TPRF" (the Observer and its walk path), tail chunks
//         ("LAYR", "TRAC"), "ROOT" (the object tree), "TXTB" (the textures)
//
// A document is readable when its version v is 0x01000000 <= v < 0x02000000;
// without "VERS" it is read as version 0 with no check. On reading, chunks
// come in any order, except that a "CPRF" after a "PREF" is skipped; unknown
// tags go to the document's extra-chunk reader.
//
// The format sees the document through DocumentFormat, so that it works on
// any document class: the document fills the record from its slots.
//
// Results: 0; -1 a read that finds no FORM; 1 a rejected version; otherwise
// the first failing result (stream codes, -2 a cancel, -3 memory short).
// Writing stops at the first non-zero result, the chunk ends included, so a
// save reported good has every byte written.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "document/notices.h"

class O_Object3D;
class O_Preferences;
class O_Stream;
class O_TextureList;

constexpr uint32_t TAG_FORM = MakeTag("FORM");
constexpr uint32_t TAG_TMDL = MakeTag("TMDL");
constexpr uint32_t TAG_VERS = MakeTag("VERS");
constexpr uint32_t TAG_PREF = MakeTag("PREF");
constexpr uint32_t TAG_CPRF = MakeTag("CPRF");
constexpr uint32_t TAG_TPRF = MakeTag("TPRF");
constexpr uint32_t TAG_ROOT = MakeTag("ROOT");
constexpr uint32_t TAG_TXTB = MakeTag("TXTB");

constexpr int32_t DOCUMENT_VERSION = 0x01000000;
constexpr int32_t DOCUMENT_VERSION_END = 0x02000000;

constexpr int16_t FORMAT_NOT_A_FORM = -1;
constexpr int16_t FORMAT_BAD_VERSION = 1;
// The FORM runs past the end of the file.
constexpr int16_t FORMAT_CUT_SHORT = 2;

// What the format needs of a document. `document` is handed back to every
// call; a null entry does nothing and answers 0.
struct DocumentFormat {
    void* document;
    O_Object3D* root;         // the world root; null writes an empty "ROOT"
    O_TextureList* textures;  // the document's texture list
    // The document's preferences set: "PREF" and "CPRF" go through it unless
    // the hooks below stand in for them.
    O_Preferences* preferences;
    int16_t (*writeHeadChunks)(void* document, O_Stream* stream);
    int16_t (*writeTailChunks)(void* document, O_Stream* stream);
    int16_t (*readExtraChunk)(void* document, O_Stream* stream, uint32_t tag);
    // Just before "PREF" is written: the window placements go into the set.
    void (*storeWindowPlacement)(void* document);
    // The "PREF" body (a FORM "TPRF"), the "CPRF" body, the "TPRF" body.
    int16_t (*transferPreferences)(void* document, O_Stream* stream);
    int16_t (*transferCompactPrefs)(void* document, O_Stream* stream);
    int16_t (*transferObserver)(void* document, O_Stream* stream);
    // After a failed read: the Observer finds its enclosing object again.
    void (*relocateObserver)(void* document);
    void (*broadcast)(void* document, int16_t type, int16_t reason);
};

// The whole FORM in the stream's direction.
int16_t SerializeDocument(const DocumentFormat& format, O_Stream* stream);
// The FORM's body in the stream's direction, with the texture library bound
// to the document's textures throughout.
int16_t ReadWriteDocumentBody(const DocumentFormat& format, O_Stream* stream);
