// The program's spine: WinMain, the start-up sequence that brings every
// global service up in a fixed order, the registration of the four window
// classes, and the release sequence after the main loop.
//
// The document layer sits above the framework: its start, its stop and its
// opening of documents are hooks here with harmless defaults (nothing is
// started, nothing opened), which the program installs before WinMain.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int16_t OPEN_NEW_UNTITLED = 6;
constexpr int16_t OPEN_GIVEN_FILE = 8;

constexpr const char* INSUFFICIENT_MEMORY_TEXT = "Insufficient memory to continue!";
constexpr const char* FONT_FILE_MISSING_FORMAT =
    "Sorry, the font file, %s, was not found.\nIt should be in the same directory as the executable.";
constexpr const char* CLASSES_REFUSED_TEXT = "Sorry, the program's windows could not be registered.";

struct DocumentLayerHooks {
    // The hidden base document window, undo, the internal clipboard, the
    // texture library and the gallery folders.
    void (*startDocumentLayer)();
    void (*stopDocumentLayer)();
    // Opens the file at the path (platform form), or with a null path a new
    // document of the mode.
    void (*openDocumentFile)(const char* path, int16_t mode);
};

// Installs the hooks; null entries take the defaults. Returns the previous.
DocumentLayerHooks InstallDocumentLayer(const DocumentLayerHooks& hooks);
// Opens a document through the installed hook (dropped files, the frames'
// new and empty document windows).
void OpenDocumentFile(const char* path, int16_t mode);

// Start-up, the main loop, the document layer's stop and shutdown. 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// 0 when the program may run; non-zero when start-up stopped (the classes
// were refused, a port could not be made, the font file is missing).
int16_t InitApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine);
void ShutdownApplication();
// The platform's pool exists from the first allocation; nothing to make.
void EnsureMemoryPool();
// The system notification callback: looks at the error-log notifications
// only and keeps nothing; 0 (not handled) for every one.
BOOL NOTIFYREGISTERCALLBACK(WORD id, DWORD data);
