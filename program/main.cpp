// Program entry: the host's arguments become the command line, the services
// whose own parts are not written yet get plain stand-ins, and WinMain runs
// the program until its last frame closes.
#include <string>

#include "app/application.h"
#include "app/command_line.h"
#include "app/frame.h"
#include "app/startup.h"
#include "design/design_drawing.h"
#include "design/design_frame.h"
#include "design/feature_undo.h"
#include "design/object_undo.h"
#include "document/undo.h"
#include "platform/print.h"
#include "platform/user.h"
#include "render/gdi_backend.h"
#include "walk/design_view_observer.h"

namespace {

constexpr HINSTANCE PROGRAM_INSTANCE = 1;

// Until the document layer is written a start opens the bare frame of a
// document: its frame window, MDI client and menu bar, with no document.
// No view will come to move it into place, so it leaves its parking spot
// at once.
void OpenBareFrame(const char*, int16_t mode) {
    auto* frame = new O_DocFrame;
    if (!frame) return;
    if (!frame->Init(mode, 0, FRAME_CREATE_WINDOW)) {
        frame->Free();
        return;
    }
    frame->Unpark();
}

// The document layer's start and stop, as far as they are written: the undo
// list with the design families' records.
void StartDocumentLayer() {
    InstallObjectUndo();
    InstallFeatureUndo();
    StartUndo();
}

void StopDocumentLayer() { StopUndo(); }

}  // namespace

int main(int argc, char** argv) {
    std::string line = CommandLineFromArguments(argc, argv);
    InstallDocumentLayer(DocumentLayerHooks{StartDocumentLayer, StopDocumentLayer, OpenBareFrame});
    // The polygon engine's work lists start and stop with graphics.
    InstallPolyEngine();
    InstallDesignDrawingLayer();
    InstallDesignFrameMaker();
    InstallDesignViewObserver();
    // The PDF printer is the default until WIN.INI names another.
    EnsureDefaultPrinter();
    return WinMain(PROGRAM_INSTANCE, 0, line.c_str(), SW_SHOWNORMAL);
}
