// File > Snapshot and the Export submenu: which format is meant, the format
// the document remembers, the proposed file name with its running number,
// the file object of each format, the export area kept in the preferences,
// the progress window, and the hand-over to the document's Export, which
// draws and writes (the design document sends movies to its Walk View and
// pictures to its active view).
//
// The running number: after the first export through the dialog with the
// name N (or N-n), the window remembers N and the number 1 (or n + 1); each
// later Snapshot in the remembered format writes N-1, N-2, ... into the same
// folder without asking, passing over names whose files already exist. The
// Export submenu sets the number back to 0, so the dialog is shown again.
#pragma once

#include <cstdint>

#include "app/file_stream.h"
#include "core/types.h"

class O_DocFrame;
class O_Document;

// Export format codes (0, 10 and 12 are in document_menus.h).
constexpr int16_t EXPORT_PICT = 3;
constexpr int16_t EXPORT_PICS = 4;
constexpr int16_t EXPORT_QUICKTIME = 5;
constexpr int16_t EXPORT_AVI = 14;

// The highest running number; its suffix "-32767" is the longest a name takes.
constexpr int16_t EXPORT_COUNTER_LIMIT = 32767;
// ExportWithProgress when the file could not be opened or closed.
constexpr int16_t EXPORT_FILE_FAILED = 5;

constexpr const char* EXPORT_SAVE_ERROR_FORMAT = "Error in saving file \"%s.\"";
constexpr const char* EXPORT_PROGRESS_FORMAT = "Writing: %s";
constexpr const char* EXPORT_FRAMES_LINE = "Frames Remaining:";

// What a document window remembers of its last export.
struct ExportMemory {
    int16_t counter;                 // 0: no running number, the dialog asks
    char lastName[256];              // the base name without its "-n"
    int32_t folderId;                // kept with the file objects' identifiers
    char directory[FILE_DIR_SIZE];   // the folder the last export went to
};
void ClearExportMemory(ExportMemory* memory);

// When every character after the name's last '-' is a decimal digit: that
// number as "%i" reads it (a leading 0 is octal, which stops at 8 or 9; no
// digit gives 0), at most EXPORT_COUNTER_LIMIT, and the name cut at the '-'.
// Otherwise 0 and the name as it was.
int16_t ParseExportCounter(char* name);

// The command (stage 1 from every caller): 0 when there is no document,
// else 1 whatever the export did.
int16_t ExportDocument(O_DocFrame* window, O_Document* model, ExportMemory* memory, int16_t stage, int16_t format);

// Names the file, runs its dialog, the progress window and the document's
// Export: the dialog's refusal (non-zero, nothing written), EXPORT_FILE_FAILED
// when the file would not open or close, or the Export's result.
int16_t ExportWithProgress(O_DocFrame* window, O_Document* model, O_FileStream* file, int16_t format,
                           ExportMemory* memory);

// The export area of a BMP: the walk window's size, else 320 x 200; then
// the design window's size less the gallery strip, when it is shown; never
// narrower than one pixel.
Rect BmpExportArea(O_DocFrame* window);
