// The export commands of a design document window: Snapshot and the Export
// submenu run ExportDocument (document/document_export.h) with the window's
// model and what the window remembers of its last export.
#pragma once

#include <cstdint>

class O_DocFrame;

// 0 when the frame is no design document window or has no model, else 1.
int16_t ExportDesignDocument(O_DocFrame* frame, int16_t stage, int16_t format);

// Puts ExportDesignDocument behind the File and Export menus.
void InstallDesignExport();
