/*
 * Starts with do-nothing hooks and puts a default in place of each null handed to
 * InstallFrameServices, so callers can call through the table without testing entries. The table
 * returned by an install can be passed in again to restore it.
 */
#include "app/frame_services.h"

namespace {
int16_t NoInfoLine() { return 0; }
O_Window* NoInfoBar(const Rect&) { return nullptr; }
void NoDestroyInfoBar(O_Window*) {}
void NoInfoText(const char*) {}
O_PrintPort* NoPrintPort() { return nullptr; }
void NoPortCall(O_PrintPort*) {}
int16_t AnswerNo(const char*) { return 2; }

// Entries follow the field order of FrameServiceTable; NoPortCall serves for ending the port, its
// set-up dialog and re-reading the default printer.
const FrameServiceTable DEFAULTS = {NoInfoLine, NoInfoBar, NoDestroyInfoBar, NoInfoText, NoPrintPort,
                                    NoPortCall, NoPortCall, NoPortCall, AnswerNo};

template <class F>
void Fill(F& slot, F fallback) {
    if (!slot) slot = fallback;
}
}  // namespace

FrameServiceTable FrameServices = DEFAULTS;

FrameServiceTable InstallFrameServices(const FrameServiceTable& services) {
    FrameServiceTable previous = FrameServices;
    // The whole table is replaced, so an entry left null falls back to its default, not to the
    // hook installed before.
    FrameServices = services;
    Fill(FrameServices.infoLineEnabled, DEFAULTS.infoLineEnabled);
    Fill(FrameServices.createInfoBar, DEFAULTS.createInfoBar);
    Fill(FrameServices.destroyInfoBar, DEFAULTS.destroyInfoBar);
    Fill(FrameServices.setInfoText, DEFAULTS.setInfoText);
    Fill(FrameServices.createPrintPort, DEFAULTS.createPrintPort);
    Fill(FrameServices.destroyPrintPort, DEFAULTS.destroyPrintPort);
    Fill(FrameServices.printSetup, DEFAULTS.printSetup);
    Fill(FrameServices.readDefaultPrinter, DEFAULTS.readDefaultPrinter);
    Fill(FrameServices.askSaveChanges, DEFAULTS.askSaveChanges);
    return previous;
}
