// O_LibraryDocWindow: the document window of an object library. It has no
// frame window of its own: it lives as a child frame linked to a 3-D
// document window (or, between documents, to the hidden base window) and
// shows its library in that window's gallery strip through the gallery
// window its model opens. It reads the library when it is set up, and
// saves it with Save Library As or when asked on closing.
//
// Saving goes through the document transfer: the old file is kept as a
// numbered backup until the new one is written whole, and put back when
// anything fails.
#pragma once

#include <cstdint>

#include "document/doc_window.h"

class O_LibraryDocument;

// The library file object: type "AMB", the program's creator, this filter.
constexpr uint32_t LIBRARY_FILE_TYPE = 0x414D4200;  // "AMB"
constexpr const char* LIBRARY_FILTER = "AmbleonLibrary (*.AMB)| *.AMB|";
constexpr const char* OPEN_LIBRARY_TITLE = "Open Library";
constexpr const char* SAVE_LIBRARY_TITLE = "Save Library As";
constexpr const char* LIBRARY_SUBTITLE_FORMAT = "%s %s";
// The notice a library that was read or written broadcasts.
constexpr int16_t NOTICE_LIBRARY_LOADED = 1027;

class O_LibraryDocWindow : public O_DocWindow {
public:
    void Relayout(int16_t) override {}
    void WindowsClosed() override {}
    // No frame window: empty title and second name, untitled cleared.
    void CreateFrame(int16_t mode) override;
    void CreateInfoBar() override {}
    // Clears the field of the window whose strip shows it, first.
    void Destroy() override;
    // 0 saved or nothing to do, 1 not saved.
    int16_t Save(int16_t mode) override;
    // 0, or 1 when nothing usable was read.
    int16_t Open(int16_t mode) override;
    // 1, or 0 when the library could not be opened.
    int16_t Setup(int16_t mode, int32_t argument) override;
    // The base teardown, then the model.
    void Teardown() override;

    // Moves the library between its file and the model: 1 done, else 5.
    int16_t Transfer(int16_t mode);
    O_LibraryDocument* Library() const;

    // ---- fields, in order
    int16_t marker3D = 0;              // 1: the 3-D gallery, no 2-D one shown since
    int16_t stripVisible = 0;          // inverted by the owner's Relayout(1)
    O_DocWindow* ownerWindow = nullptr;  // the window whose strip shows it
    O_Window* galleryWindow = nullptr;   // kind 70, made by the model

private:
    int16_t OpenWithDialog();
    int16_t Revert();
    // What the window keeps after a read that did not succeed.
    void UndoFailedRead(const char* savedTitle);
};

// Kind 62 makes the library model for the window; any other kind asks the
// model to open a window of that kind.
void NewLibraryDocument(O_LibraryDocWindow* window, int16_t kind);
// The rectangle in which a library's gallery window first opens: the strip
// of the current document frame.
Rect GalleryRequestRect();
