/*
 * Carries an export command from the chosen format code to the freed file object. ExportDocument
 * settles the format, the dialog mode and the preferences, then picks a row of the format table,
 * which decides the file's class and how it is opened, closed and freed. ExportWithProgress names
 * the file, runs its dialog and calls the document's Export between PrepareFile and FinishFile.
 * The caller's ExportMemory carries name, number and folder from one export to the next, so it
 * must hold valid values before the first call.
 */
#include "document/document_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/frame.h"
#include "app/progress.h"
#include "app/window.h"
#include "core/services.h"
#include "core/types.h"
#include "document/document.h"
#include "document/document_menus.h"
#include "document/document_transfer.h"
#include "document/preferences.h"
#include "media/movie_file.h"
#include "raster/port_services.h"

namespace {

constexpr int16_t EXPORT_GROUP = 8;
constexpr int16_t DIALOG_NAMED = 1;   // no dialog when the name is set
constexpr int16_t DIALOG_SAVE_AS = 2;
constexpr const char* EDITION_TITLE = "Zabe Sarnoth";
constexpr Rect DEFAULT_AREA = {0, 0, 320, 200};

// A three-letter type code: the letters, then a zero byte.
constexpr uint32_t Type3(const char (&s)[4]) {
    // The uint8_t casts keep a character above 0x7F from spreading its sign bits over the others.
    // "BMP" gives 0x424D5000.
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8;
}
constexpr uint32_t BLANK_CREATOR = 0x20202020;

// How the file is readied before the document's Export and finished after.
enum class Handling { OpenClose, Unopened, Movie, Avi };
// What the progress window shows: nothing, a bar without total, frames.
enum class Progress { None, Plain, Frames };

// The handling also fixes the class of the file object: Movie and Avi mean an O_MovieFile. The
// casts in PrepareFile, FinishFile and FreeFile rely on being given the same row that MakeFile
// got.
struct FormatRow {
    int16_t code;
    uint32_t type;
    uint32_t creator;
    const char* filter;
    const char* title;
    Progress progress;
    Handling handling;
};

const FormatRow Formats[] = {
    {EXPORT_PICT, Type3("PIC"), MakeTag("ttxt"), "", "Save PICT As", Progress::Plain, Handling::OpenClose},
    {EXPORT_PICS, Type3("PIC"), MakeTag("PACo"), "", "Save PICS As", Progress::Frames, Handling::Unopened},
    {EXPORT_QUICKTIME, Type3("MOV"), MakeTag("TVOD"), "QuickTime (*.MOV)|*.MOV|", "Save QuickTime As",
     Progress::Frames, Handling::Movie},
    {EXPORT_BMP, Type3("BMP"), BLANK_CREATOR, "Bitmap (*.BMP)|*.BMP|", "Save BMP As", Progress::None,
     Handling::OpenClose},
    {EXPORT_ANIMATOR, Type3("FLI"), BLANK_CREATOR, "Animator (*.FLI)|*.FLI|", "Save Animator Pro As",
     Progress::Frames, Handling::OpenClose},
    {EXPORT_AVI, Type3("AVI"), MakeTag("AVI "), "Video for Windows (*.AVI)|*.AVI|", "Save AVI As", Progress::Frames,
     Handling::Avi},
};

// A code without a row is unsupported: ExportDocument then makes no file, and ExportWithProgress
// answers EXPORT_UNSUPPORTED.
const FormatRow* FormatRowOf(int16_t code) {
    for (const FormatRow& row : Formats)
        if (row.code == code) return &row;
    return nullptr;
}

// Not the same as the movie handlings: PICS and Animator count as movies here, though their files
// are plain O_FileStream objects.
bool IsMovie(int16_t format) {
    return format == EXPORT_PICS || format == EXPORT_QUICKTIME || format == EXPORT_ANIMATOR || format == EXPORT_AVI;
}

void AlertWithFileName(const char* format, const O_FileStream* file) {
    char name[FILE_NAME_SIZE + FILE_EXT_SIZE + 2];
    file->GetFileName(name, sizeof name);
    char message[sizeof name + 64];
    std::snprintf(message, sizeof message, format, name);
    ShowAlert(message);
}

// A path that cannot be built counts as not existing, so NameFreeNumber accepts that name.
bool FileExists(const O_FileStream* file) {
    char path[FILE_PATH_SIZE];
    return file->GetPath(path, sizeof path) == 0 && PathExists(path);
}

// The base name with the running number put at its end.
void NameNumbered(O_FileStream* file, const char* base, int32_t counter) {
    // Each call starts again from the base; otherwise the tries of NameFreeNumber would pile up as
    // "Plan-3-4".
    file->SetName(base);
    if (counter == 0) return;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "-%d", int(counter));
    file->AppendToName(suffix);
}

// A Snapshot that names its file itself never writes over an earlier one:
// it takes the next number whose file does not exist. When every number up
// to the limit is taken, the dialog asks instead.
void NameFreeNumber(O_FileStream* file, const char* base, int32_t counter) {
    // With the base "Plan", counter 3 and Plan-3 already on disk, the second pass settles on
    // Plan-4. The loop variable is wider than the counter because an int16_t could not go past
    // 32767 to end the loop.
    for (int32_t n = counter; n <= EXPORT_COUNTER_LIMIT; ++n) {
        NameNumbered(file, base, n);
        if (!FileExists(file)) return;
    }
    file->SetDialog(DIALOG_SAVE_AS);
}

void OpenProgress(const FormatRow& row, const O_FileStream* file) {
    if (ProgressOpenCancel() != 0) return;
    char name[FILE_NAME_SIZE + FILE_EXT_SIZE + 2];
    file->GetFileName(name, sizeof name);
    char line[sizeof name + 16];
    std::snprintf(line, sizeof line, EXPORT_PROGRESS_FORMAT, name);
    ProgressSetTitle(EDITION_TITLE);
    ProgressSetLine1(line);
    if (row.progress == Progress::Plain) {
        ProgressSetTotal(-1);
    } else {
        ProgressSetTotal(100);
        ProgressSetCurrent(0);
        ProgressSetLine2(EXPORT_FRAMES_LINE);
    }
    ProgressShow();
}

// The file readied as its format asks; false when it could not be opened.
bool PrepareFile(const FormatRow& row, O_FileStream* file) {
    // Only OpenClose can report a failure, and its alert is shown here, so the caller just skips
    // the Export.
    switch (row.handling) {
    case Handling::OpenClose:
        if (file->Open() == 0) return true;
        AlertWithFileName(EXPORT_SAVE_ERROR_FORMAT, file);
        return false;
    case Handling::Unopened: FileAccessAllowed(file, 1); return true;
    case Handling::Movie: static_cast<O_MovieFile*>(file)->OpenMovie(1); return true;
    case Handling::Avi: static_cast<O_MovieFile*>(file)->OpenAvi(1); return true;
    }
    return true;
}

// False when the file's last writes did not reach the disk.
bool FinishFile(const FormatRow& row, O_FileStream* file) {
    switch (row.handling) {
    case Handling::OpenClose:
        if (file->Close() == 0) return true;
        AlertWithFileName(EXPORT_SAVE_ERROR_FORMAT, file);
        return false;
    case Handling::Unopened: FileTypeAllowed(file); return true;
    case Handling::Movie: static_cast<O_MovieFile*>(file)->CloseMovie(); return true;
    case Handling::Avi: static_cast<O_MovieFile*>(file)->CloseAvi(); return true;
    }
    return true;
}

O_FileStream* MakeFile(const FormatRow& row, int16_t dialogMode) {
    bool movie = row.handling == Handling::Movie || row.handling == Handling::Avi;
    O_FileStream* file = movie ? new O_MovieFile : new O_FileStream;
    if (!file) return nullptr;
    if (row.handling == Handling::Movie)
        static_cast<O_MovieFile*>(file)->InitMovie(dialogMode, row.type, row.creator, row.filter, row.title);
    else if (row.handling == Handling::Avi)
        static_cast<O_MovieFile*>(file)->InitAvi(dialogMode, row.type, row.creator, row.filter, row.title);
    else
        file->Init(dialogMode, row.type, row.creator, row.filter, row.title);
    return file;
}

// Must mirror MakeFile: an object set up by InitMovie or InitAvi goes through FreeMovie, the
// others through Destroy.
void FreeFile(const FormatRow& row, O_FileStream* file) {
    if (row.handling == Handling::Movie || row.handling == Handling::Avi)
        static_cast<O_MovieFile*>(file)->FreeMovie();
    else
        file->Destroy();
}

int16_t WidthOf(const Rect& r) { return int16_t(r.right - r.left); }
int16_t HeightOf(const Rect& r) { return int16_t(r.bottom - r.top); }

}  // namespace

// All zeroes is the state before any export: no number, an empty name and no directory. The struct
// holds only integers and characters, so memset may fill it.
void ClearExportMemory(ExportMemory* memory) { std::memset(memory, 0, sizeof *memory); }

int16_t ParseExportCounter(char* name) {
    // Only the last dash counts: "A-1-7" gives 7 and leaves "A-1", while "Plan-2b" gives 0 and
    // stays whole.
    char* dash = std::strrchr(name, '-');
    if (!dash) return 0;
    for (const char* c = dash + 1; *c; ++c)
        if (*c < '0' || *c > '9') return 0;
    // The "%i" rules, without its overflow: a leading 0 reads octal digits.
    const char* digits = dash + 1;
    int32_t base = digits[0] == '0' ? 8 : 10;
    int32_t value = 0;
    // Limiting the value at each step keeps the next one in range: at most 32767 * 10 + 9 =
    // 327679. "Plan-010" gives 8, and "Plan-08" gives 0 because 8 ends the octal digits.
    for (const char* c = digits; *c && *c - '0' < base; ++c)
        value = std::min<int32_t>(value * base + (*c - '0'), EXPORT_COUNTER_LIMIT);
    *dash = 0;
    return int16_t(value);
}

Rect BmpExportArea(O_DocFrame* window) {
    Rect area = DEFAULT_AREA;
    Rect bounds;
    O_Window* walk = window->GetWalkWindow();
    if (walk && walk->IsVisible()) {
        walk->GetBounds(&bounds);
        // Only the size is taken; the area starts at 0, 0 wherever the window lies.
        area = Rect{0, 0, WidthOf(bounds), HeightOf(bounds)};
    }
    // Looked at last, so the design window decides when both windows are visible.
    O_Window* design = window->GetDesignWindow();
    if (design && design->IsVisible()) {
        design->GetBounds(&bounds);
        Rect strip;
        window->GalleryRect(&strip);
        // A window 640 wide with a strip of 100 gives 540. A strip wider than the window would
        // give a negative width, hence the lower bound of 1.
        int32_t width = int32_t(WidthOf(bounds)) - WidthOf(strip);
        area = Rect{0, 0, int16_t(std::max<int32_t>(width, 1)), HeightOf(bounds)};
    }
    area.bottom = std::max<int16_t>(area.bottom, 1);
    return area;
}

int16_t ExportWithProgress(O_DocFrame* window, O_Document* model, O_FileStream* file, int16_t format,
                           ExportMemory* memory) {
    const FormatRow* row = FormatRowOf(format);
    if (!row) return EXPORT_UNSUPPORTED;
    // The folder goes in before the naming, since FileExists asks the file object for its path.
    file->SetFolderId(0, memory->folderId);
    // The folder of the last export, which the file's folder identifier
    // alone does not carry.
    std::snprintf(file->directory, sizeof file->directory, "%s", memory->directory);
    // An untitled window proposes no name. Otherwise a running number continues the remembered
    // name, and without one the window's title is proposed.
    if (!window->IsUntitled()) {
        if (memory->counter != 0) {
            NameFreeNumber(file, memory->lastName, memory->counter);
        } else {
            char title[256] = {};
            window->GetTitle(title);
            NameNumbered(file, title, 0);
        }
    }

    int16_t refused = file->RunDialog();
    // Leaving here keeps the memory as it was, so a refused dialog does not lose the last name,
    // number or folder.
    if (refused != 0) return refused;

    file->GetName(memory->lastName, sizeof memory->lastName);
    // The parse also cuts the remembered name: "Plan-4" becomes "Plan" with the counter 5, and a
    // plain "Plan" gets 1. The sum is made in 32 bits because 32767 + 1 does not fit the counter,
    // which then stays at the limit.
    int32_t next = int32_t(ParseExportCounter(memory->lastName)) + 1;
    memory->counter = int16_t(std::min<int32_t>(next, EXPORT_COUNTER_LIMIT));
    int16_t volume = 0;
    file->GetFolderId(&volume, &memory->folderId);
    std::snprintf(memory->directory, sizeof memory->directory, "%s", file->directory);

    if (row->progress != Progress::None) OpenProgress(*row, file);
    int16_t result = EXPORT_FILE_FAILED;
    if (PrepareFile(*row, file)) {
        result = model->Export(file, format);
        // FinishFile comes first in the test so that it runs even after a failed Export, whose own
        // error is kept over that of the closing.
        if (!FinishFile(*row, file) && result == 0) result = EXPORT_FILE_FAILED;
    }
    if (row->progress != Progress::None) ProgressFinish();
    return result;
}

int16_t ExportDocument(O_DocFrame* window, O_Document* model, ExportMemory* memory, int16_t, int16_t format) {
    if (!model) return 0;
    auto* prefs = GetPrefGroupAs<O_ExportPrefs>(model->GetPreferences(), EXPORT_GROUP);
    int16_t dialogMode = DIALOG_SAVE_AS;
    if (format == EXPORT_REMEMBERED) {
        format = prefs ? int16_t(prefs->exportFormat) : EXPORT_BMP;
        // The dialog is left out only when a running number exists, so the first Snapshot still
        // asks.
        if (memory->counter != 0) dialogMode = DIALOG_NAMED;
    } else {
        memory->counter = 0;
        if (IsMovie(format) && prefs) {
            prefs->value1 = 0;
            int32_t points = model->Observer() ? DocumentMenus.walkPathPointCount(model->Observer()) : 0;
            // A path of 12 points stores 11; no points or no Observer stores -1. The upper bound
            // keeps the cast from wrapping.
            prefs->value2 = int16_t(std::clamp<int32_t>(points - 1, -1, INT16_MAX));
        }
    }
    // Formats picked from the submenu are stored too, which is how the next Snapshot knows what to
    // repeat.
    if (prefs) prefs->exportFormat = uint16_t(format);

    const FormatRow* row = FormatRowOf(format);
    if (!row) return 1;
    if (prefs && format == EXPORT_BMP) {
        prefs->sizeCode = 0;
        // Measured afresh at each BMP export, before the file is made, while Animator gets the
        // fixed default area.
        prefs->customRect = BmpExportArea(window);
    }
    if (prefs && format == EXPORT_ANIMATOR) {
        prefs->sizeCode = 0;
        prefs->customRect = DEFAULT_AREA;
    }
    O_FileStream* file = MakeFile(*row, dialogMode);
    if (!file) return 1;
    ExportWithProgress(window, model, file, format, memory);
    FreeFile(*row, file);
    return 1;
}
