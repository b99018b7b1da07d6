#include "document/document_transfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "app/file_stream.h"
#include "raster/port_services.h"

namespace {

constexpr int32_t PATH_SIZE = 400;
constexpr int32_t BASE_NAME_LIMIT = 8;
constexpr size_t COPY_BLOCK = 1024;

void AlertWith(const char* format, const char* text) {
    char message[PATH_SIZE + 100];
    std::snprintf(message, sizeof message, format, text);
    ShowAlert(message);
}

void AlertReadOnly(O_FileStream* file) {
    char name[80];
    file->GetFileName(name, sizeof name);
    AlertWith(READ_ONLY_FORMAT, name);
}

bool Writable(const char* path) { return access(path, W_OK) == 0; }

// The whole file into a new one at the target path; a half-made copy is
// removed again.
bool CopyFileBytes(const char* from, const char* to) {
    std::FILE* in = std::fopen(from, "rb");
    if (!in) return false;
    std::FILE* out = std::fopen(to, "wb");
    bool good = out != nullptr;
    char block[COPY_BLOCK];
    while (good) {
        size_t n = std::fread(block, 1, sizeof block, in);
        if (n > 0 && std::fwrite(block, 1, n, out) != n) good = false;
        if (n < sizeof block) {
            if (std::ferror(in)) good = false;
            break;
        }
    }
    std::fclose(in);
    if (out && std::fclose(out) != 0) good = false;
    if (!good && out) std::remove(to);
    return good;
}

// A free backup path beside the document file: false when every candidate
// is taken.
bool FindBackupPath(O_FileStream* file, char* out) {
    char candidate[64];
    for (int32_t n = 0; n < BACKUP_CANDIDATE_LIMIT; ++n) {
        BackupCandidateName(file->name, n, candidate, sizeof candidate);
        std::snprintf(out, PATH_SIZE, "%s%s", file->directory, candidate);
        if (!PathExists(out)) return true;
    }
    return false;
}

int16_t StateOf(int16_t result, int16_t state) {
    switch (result) {
        case 0: return state == TRANSFER_READ_ONLY ? state : TRANSFER_DONE;
        case -2: return TRANSFER_CANCELLED;
        case -3: return TRANSFER_NO_MEMORY;
        default: return TRANSFER_ERROR;
    }
}

// The backup goes back over the document file in one step; when even that
// fails it stays where it is, and the user is told where.
void RestoreBackup(const char* backup, const char* path) {
    if (std::rename(backup, path) == 0) return;
    AlertWith(BACKUP_KEPT_FORMAT, backup);
}

}  // namespace

int16_t PathExists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 ? 1 : 0;
}

void BackupCandidateName(const char* baseName, int32_t n, char* out, int32_t size) {
    char base[BASE_NAME_LIMIT + 1] = {};
    size_t length = strnlen(baseName, BASE_NAME_LIMIT);
    std::memcpy(base, baseName, length);
    if (n > 0) {
        char suffix[12];
        int written = std::snprintf(suffix, sizeof suffix, "%d", int(n));
        size_t keep = length + size_t(written) > BASE_NAME_LIMIT ? BASE_NAME_LIMIT - size_t(written) : length;
        std::memcpy(base + keep, suffix, size_t(written) + 1);
    }
    std::snprintf(out, size_t(size), "%s.TMP", base);
}

int16_t TransferDocumentFile(const DocumentTransfer& t) {
    O_FileStream* file = t.file;
    const bool writing = file->GetMode() == STREAM_WRITE;
    char path[PATH_SIZE];
    if (file->GetPath(path, sizeof path) != 0) return TRANSFER_ERROR;

    char backup[PATH_SIZE] = {};
    if (writing && PathExists(path)) {
        // A file that cannot be written is left alone, before anything is made.
        if (t.type != SAVE_MODE_SAVE_AS && !Writable(path)) {
            AlertReadOnly(file);
            return TRANSFER_READ_ONLY;
        }
        if (!FindBackupPath(file, backup) || !CopyFileBytes(path, backup)) return TRANSFER_ERROR;
    }

    // Whether the file is read-only is asked afresh on every open.
    file->readOnly = 0;
    if (file->Open() != 0) {
        if (backup[0]) std::remove(backup);  // the open failed: nothing was truncated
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

    if (backup[0]) {
        if (state == TRANSFER_DONE)
            std::remove(backup);
        else
            RestoreBackup(backup, path);
    }
    return state;
}
