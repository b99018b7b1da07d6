// The document layer's start and stop: the hidden base window, the internal
// clipboard, the undo list, the texture library and the scratch pools of the
// textured polygons, and the gallery folders and icon strips; and the
// installation of the layer into the program (its start-up hooks and the
// File menu's handlers).
#pragma once

#include <cstdint>

class O_Stream;

// The internal clipboard: a memory stream shared by every document and
// window from StartDocumentLayer to StopDocumentLayer; empty (position 0)
// means nothing to paste. It never reaches the system's clipboard.
extern O_Stream* ClipboardStream;
// The creator of the program's files, " TL ".
extern uint32_t ProgramCreatorCode;

// The object-library folders and the galleries' icon strips belong to the
// galleries, which install these; the defaults make no strips and find no
// folders (the shared texture lists start empty).
struct LibraryFolderHooks {
    void (*makeIconStrips)();
    // Scans the library folders; a strip that exists gets one more cell.
    void (*scanLibraryFolders)();
    void (*freeLibraryFolders)();
    void (*freeIconStrips)();
};
// Null entries take the defaults; answers the table it replaced.
LibraryFolderHooks InstallLibraryFolderHooks(const LibraryFolderHooks& hooks);

// Once, by the start-up, before the first document opens.
void StartDocumentLayer();
// By the shutdown, after the frames are gone (the base window goes with them).
void StopDocumentLayer();

// The document layer's hooks for the start-up (start, stop, opening files
// and new documents) and the File and Edit menus' handlers that need the
// document windows.
void InstallDesignDocumentLayer();
