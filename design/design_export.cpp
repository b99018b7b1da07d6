/*
 * Runs the shared ExportDocument on behalf of a design window. The window's remembered export
 * settings (counter, last name, folder) are copied into an ExportMemory, the call works on that
 * copy, and the result is copied back into the window. The installer puts a small adapter into the
 * document menu table so that menu commands arrive here.
 */
#include "design/design_export.h"

#include <cstdio>

#include "design/design_doc_window.h"
#include "document/document_export.h"
#include "document/document_menus.h"

namespace {

void ExportFromMenu(O_DocFrame* frame, int16_t stage, int16_t format) { ExportDesignDocument(frame, stage, format); }

}  // namespace

int16_t ExportDesignDocument(O_DocFrame* frame, int16_t stage, int16_t format) {
    auto* window = dynamic_cast<O_DesignDocWindow*>(frame);
    if (!window) return 0;
    ExportMemory memory;
    ClearExportMemory(&memory);
    memory.counter = window->exportCounter;
    std::snprintf(memory.lastName, sizeof memory.lastName, "%s", window->lastExportName);
    memory.folderId = window->exportFolderId;
    std::snprintf(memory.directory, sizeof memory.directory, "%s", window->exportDirectory);
    int16_t result = ExportDocument(window, window->Model(), &memory, stage, format);
    // Copied back whatever the result, so the next export starts from what this one left.
    window->exportCounter = memory.counter;
    std::snprintf(window->lastExportName, sizeof window->lastExportName, "%s", memory.lastName);
    window->exportFolderId = memory.folderId;
    std::snprintf(window->exportDirectory, sizeof window->exportDirectory, "%s", memory.directory);
    return result;
}

void InstallDesignExport() {
    // Other layers fill other slots of the same table: only this one changes.
    DocumentMenuServices menus = DocumentMenus;
    menus.exportDocument = ExportFromMenu;
    InstallDocumentMenuServices(menus);
}
