// O_LibraryDocument: the model of an object library, a file "CAT " of type
// "TCLP" holding one "FORM" of type "TCLP" per item. It keeps the library's
// file object (not owned: the library window owns it) and the commander of
// its gallery window (kind 70), which the galleries make; while there is
// none the model holds the items' bodies itself, so that a library still
// opens, saves and reports whether it is empty.
//
//     auto* model = new O_LibraryDocument;
//     model->Init(window);               // the library window is the owner
//     model->SetFile(window->File());
//     model->Serialize(file);            // reads or writes, by the file's direction
#pragma once

#include <cstdint>

#include "document/document.h"

class O_FileStream;

constexpr uint32_t LIBRARY_FORM_TYPE = 0x54434C50;  // "TCLP"

// Makes the gallery window's controller of a library model (not yet
// initialised); null when the galleries are not there. The galleries install
// theirs at start-up; the answer is the maker it replaced.
// The library's items, each an O_Stream holding one item body, read from or
// written to a library stream: 0, -3 when memory ran out, or the stream's
// failing result. Reading empties the list first; the bodies read before a
// failure stay.
int16_t ReadLibraryItems(O_Stream* stream, O_Array* items);
int16_t WriteLibraryItems(O_Stream* stream, const O_Array* items);
// Destroys the bodies and empties the list.
void FreeLibraryItems(O_Array* items);

using GalleryWindowMaker = O_Commander* (*)(O_Document* model);
GalleryWindowMaker InstallGalleryWindowMaker(GalleryWindowMaker maker);

class O_LibraryDocument : public O_Document {
public:
    void Init(O_Object* owner) override;
    void Destroy() override;
    // 1 when the library holds no item.
    int16_t IsEmpty() override;
    // Kind 70: the gallery window, also stored in the owning library window.
    O_Window* FrameWindow(int16_t kind) override;
    // The gallery window's controller.
    O_Commander* CreateWalkWindow() override;

    // Stores the file and takes its name as the document's title.
    void SetFile(O_FileStream* library);
    O_FileStream* File() const { return file; }
    // The gallery window's controller, or null.
    O_Commander* GalleryWindow() const;

    // The whole library in the stream's direction: 0, -3 when memory ran
    // out, or the stream's failing result. A stream that is not a library
    // reads as an empty one; a "FORM" of another type is passed over.
    int16_t Serialize(O_Stream* stream);
    int32_t ItemCount() const;

    O_FileStream* file = nullptr;
    O_Array* items = nullptr;  // O_Stream* holding each item's body
};
