#include "document/document_transfer.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "app/file_stream.h"
#include "platform/kernel.h"
#include "raster/port_services.h"

namespace {

constexpr uint32_t TYPE_TMP = 0x544D5000;         // "TMP"
constexpr uint32_t PROGRAM_CREATOR = 0x20544C20;  // " TL "

void AlertWith(const char* format, const char* text) {
    char message[FILE_PATH_SIZE + 100];
    std::snprintf(message, sizeof message, format, text);
    ShowAlert(message);
}

void AlertReadOnly(O_FileStream* file) {
    char name[FILE_NAME_SIZE + FILE_EXT_SIZE + 2];
    file->GetFileName(name, sizeof name);
    AlertWith(READ_ONLY_FORMAT, name);
}

int16_t StreamExists(const O_FileStream* file) {
    char path[FILE_PATH_SIZE];
    return file->GetPath(path, sizeof path) == 0 ? PathExists(path) : 0;
}

// A backup file object beside the document file, named after the first free
// candidate and holding a copy of the document file; null when no name is
// free or the copy failed (a half-made copy is deleted by the copy).
O_FileStream* MakeBackup(O_FileStream* file) {
    auto* backup = new O_FileStream;
    if (!backup) return nullptr;
    backup->Init(FILE_MODE_NO_DIALOG, TYPE_TMP, PROGRAM_CREATOR, "", "");
    bool named = false;
    for (int32_t n = 0; n < BACKUP_CANDIDATE_LIMIT && !named; ++n) {
        if (SetBackupCandidate(backup, file, n) != 0) break;
        named = !StreamExists(backup);
    }
    if (!named || backup->CopyTo(file) != 0) {
        backup->Destroy();
        return nullptr;
    }
    return backup;
}

int16_t StateOf(int16_t result, int16_t state) {
    switch (result) {
        case 0: return state == TRANSFER_READ_ONLY ? state : TRANSFER_DONE;
        case -2: return TRANSFER_CANCELLED;
        case -3: return TRANSFER_NO_MEMORY;
        default: return TRANSFER_ERROR;
    }
}

// The backup goes back over the document file in one step, replacing it;
// when even that fails it stays where it is, and the user is told where.
void RestoreBackup(O_FileStream* backup, O_FileStream* file) {
    char from[FILE_PATH_SIZE], to[FILE_PATH_SIZE], hostFrom[FILE_PATH_SIZE], hostTo[FILE_PATH_SIZE];
    bool mapped = backup->GetPath(from, sizeof from) == 0 && file->GetPath(to, sizeof to) == 0 &&
                  MapPathToHost(from, hostFrom, sizeof hostFrom) && MapPathToHost(to, hostTo, sizeof hostTo);
    if (mapped && std::rename(hostFrom, hostTo) == 0) return;
    AlertWith(BACKUP_KEPT_FORMAT, from);
}

}  // namespace

int16_t PathExists(const char* path) {
    char host[FILE_PATH_SIZE];
    struct stat info;
    return MapPathToHost(path, host, sizeof host) && stat(host, &info) == 0 ? 1 : 0;
}

int16_t SetBackupCandidate(O_FileStream* backup, const O_FileStream* file, int32_t n) {
    char base[FILE_NAME_SIZE];
    file->GetName(base, sizeof base);
    if (backup->SetPathParts(file->directory, base, "TMP") != 0) return -1;
    if (n > 0) {
        char suffix[12];
        std::snprintf(suffix, sizeof suffix, "%d", int(n));
        backup->AppendToName(suffix);
    }
    return 0;
}

int16_t TransferDocumentFile(const DocumentTransfer& t) {
    O_FileStream* file = t.file;
    const bool writing = file->GetMode() == STREAM_WRITE;
    char path[FILE_PATH_SIZE];
    if (file->GetPath(path, sizeof path) != 0) return TRANSFER_ERROR;

    O_FileStream* backup = nullptr;
    if (writing && PathExists(path)) {
        // A file that cannot be written is left alone, before anything is made.
        if (t.type != SAVE_MODE_SAVE_AS && MappedFileWritable(path) == 0) {
            AlertReadOnly(file);
            return TRANSFER_READ_ONLY;
        }
        backup = MakeBackup(file);
        if (!backup) return TRANSFER_ERROR;
    }

    // Whether the file is read-only is asked afresh on every open.
    file->readOnly = 0;
    if (file->Open() != 0) {
        // The open failed, so nothing was truncated.
        if (backup) {
            backup->Delete();
            backup->Destroy();
        }
        return TRANSFER_ERROR;
    }
    int16_t state = 0;
    if (!writing && file->readOnly) {
        state = TRANSFER_READ_ONLY;
        AlertReadOnly(file);
    }
    int16_t result = t.serialize ? t.serialize(t.document, file) : 0;
    // Buffered writes that cannot reach the disk show up only here.
    int16_t closed = file->Close();
    if (writing && result == 0 && closed != 0) result = -1;
    state = StateOf(result, state);

    if (backup) {
        if (state == TRANSFER_DONE)
            backup->Delete();
        else
            RestoreBackup(backup, file);
        backup->Destroy();
    }
    return state;
}

uint32_t DocumentFormType(O_FileStream* file) {
    const int16_t mode = file->GetMode();
    file->SetMode(STREAM_READ);
    uint32_t type = 0;
    if (file->Open() == 0) {
        uint32_t header[3] = {};
        bool whole = true;
        for (uint32_t& v : header) whole = whole && file->TransferValue(&v, VALUE_LONG) == 0;
        if (whole) type = header[2];
        file->Close();
    }
    file->SetMode(mode);
    return type;
}

int16_t SameDocumentFile(const O_FileStream* a, const O_FileStream* b) {
    if (!a || !b) return 0;
    FileSpec spec;
    b->GetFileSpec(&spec);
    if (a->IsSameFile(spec)) return 1;
    char pa[FILE_PATH_SIZE], pb[FILE_PATH_SIZE];
    return a->GetPath(pa, sizeof pa) == 0 && b->GetPath(pb, sizeof pb) == 0 && SameMappedFile(pa, pb) ? 1 : 0;
}
