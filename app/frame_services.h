// What the frames, windows and panes need of framework parts that live in
// their own files and come later: the info line, the printer port and the
// save-changes question. Each is a hook with a harmless default (no info
// line, no printer port, "No" to the question); the parts install their
// real services at start-up and tests install fakes.
#pragma once

#include <cstdint>

#include "core/types.h"

class O_DocFrame;
class O_PrintPort;
class O_Window;

struct FrameServiceTable {
    // Info line: whether it is on; making it for a frame's client rectangle,
    // its window (0 without one), ending it; the hint text.
    int16_t (*infoLineEnabled)();
    O_Window* (*createInfoBar)(const Rect& client);
    void (*destroyInfoBar)(O_Window* bar);
    void (*setInfoText)(const char* text);
    // Printer port of a frame: made in Init, ended in Destroy, its set-up
    // dialog, re-reading the default printer after WIN.INI changed.
    O_PrintPort* (*createPrintPort)();
    void (*destroyPrintPort)(O_PrintPort* port);
    void (*printSetup)(O_PrintPort* port);
    void (*readDefaultPrinter)(O_PrintPort* port);
    // The save-changes question naming the document: 1 Yes, 2 No, 3 Cancel.
    int16_t (*askSaveChanges)(const char* title);
};

extern FrameServiceTable FrameServices;
// Installs a table; null entries take the defaults. Returns the previous one.
FrameServiceTable InstallFrameServices(const FrameServiceTable& services);
