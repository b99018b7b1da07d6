// Program entry: the host's arguments become the command line, the services
// whose own parts are not written yet get plain stand-ins, and WinMain runs
// the program until its last frame closes.
#include <string>

#include "app/application.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "design/design_drawing.h"
#include "design/design_export.h"
#include "design/design_frame.h"
#include "design/document_layer.h"
#include "design/glyph_bitmaps.h"
#include "design/library_hooks.h"
#include "platform/print.h"
#include "platform/user.h"
#include "render/gdi_backend.h"
#include "walk/design_observer.h"
#include "walk/design_view_observer.h"
#include "walk/walk_window.h"

namespace {

constexpr HINSTANCE PROGRAM_INSTANCE = 1;

}  // namespace

int main(int argc, char** argv) {
    std::string line = CommandLineFromArguments(argc, argv);
    // Documents, their windows and File commands, undo and the clipboard.
    InstallDesignDocumentLayer();
    // The library folders and the gallery strip's libraries; Snapshot and Export.
    InstallLibraryHooks();
    InstallDesignExport();
    // The polygon engine's work lists start and stop with graphics.
    InstallPolyEngine();
    InstallDesignDrawingLayer();
    InstallDesignFrameMaker();
    InstallDesignViewObserver();
    // The Design Views draw the Observer with the design document's glyphs.
    BlitObserverGlyph = BlitDocumentGlyph;
    // The Walk View, its menu and the Observer the documents make.
    InstallWalkWindowMaker();
    // The PDF printer is the default until WIN.INI names another.
    EnsureDefaultPrinter();
    return WinMain(PROGRAM_INSTANCE, 0, line.c_str(), SW_SHOWNORMAL);
}
