// The file stream's file-system operations: delete, rename, copy and the
// directory helpers of the File commands and the preferences file.
#include <cstring>

#include "app/file_stream.h"
#include "app/file_stream_internal.h"
#include "platform/kernel.h"
#include "platform/pool.h"

using file_text::CopyBounded;

int16_t O_FileStream::Delete() {
    char path[FILE_PATH_SIZE];
    if (GetPath(path, sizeof path) != 0) return -1;
    return int16_t(RemoveMappedFile(path));
}

int16_t O_FileStream::Rename(const char* newFileName) {
    if (!newFileName || !newFileName[0]) return -1;
    const char* dot = std::strrchr(newFileName, '.');
    const char* ext = dot && dot[1] ? dot + 1 : "";
    size_t nameLen = dot ? size_t(dot - newFileName) : std::strlen(newFileName);
    // A name that does not fit is refused before anything happens.
    if (nameLen + 1 > sizeof name || std::strlen(ext) + 1 > sizeof extension) return -1;
    char from[FILE_PATH_SIZE], to[FILE_PATH_SIZE];
    int n = std::snprintf(to, sizeof to, "%s%s", directory, newFileName);
    if (n < 0 || n >= int(sizeof to)) return -1;
    int16_t result = GetPath(from, sizeof from) == 0 ? int16_t(RenameMappedFile(from, to)) : int16_t(-1);
    // The stream names the new file whatever the outcome: the caller reports
    // a failure and still knows which name it asked for.
    SetName(newFileName);
    if (ext[0]) {
        CopyBounded(extension, ext, sizeof extension);
        flags |= 1;
    }
    return result;
}

int16_t O_FileStream::CopyTo(O_FileStream* source) {
    if (!source) return -1;
    char mine[FILE_PATH_SIZE], theirs[FILE_PATH_SIZE];
    // Opening the target would truncate the source before it is read.
    if (GetPath(mine, sizeof mine) == 0 && source->GetPath(theirs, sizeof theirs) == 0 &&
        SameMappedFile(mine, theirs))
        return -1;
    int16_t sourceMode = source->GetMode();
    SetMode(STREAM_WRITE);
    int16_t result = Open();
    bool targetOpened = result == 0;
    bool sourceOpened = false;
    int32_t remaining = 0;
    if (result == 0) {
        source->SetMode(STREAM_READ);
        result = source->Open();
        sourceOpened = result == 0;
    }
    if (result == 0) result = source->GetLength(&remaining);
    auto* block = result == 0 ? static_cast<uint8_t*>(PoolAllocate(1024, false)) : nullptr;
    if (result == 0 && !block) result = -1;
    for (int32_t at = 0; result == 0 && remaining > 0;) {
        int32_t n = remaining < 1024 ? remaining : 1024;
        result = source->SeekTransfer(block, n, at);
        if (result == 0) result = SeekTransfer(block, n, at);
        at += n;
        remaining -= n;
    }
    PoolFree(block);
    if (sourceOpened) source->Close();
    if (targetOpened) {
        int16_t closed = Close();
        if (result == 0) result = closed;
        // Only a file this call made goes again; one it could not open is
        // someone else's.
        if (result != 0) Delete();
    }
    source->SetMode(sourceMode);
    return result;
}

int16_t O_FileStream::UseWindowsDirectory() {
    char dir[FILE_DIR_SIZE];
    UINT n = GetWindowsDirectory(dir, sizeof dir);
    if (n == 0 || n + 2 > sizeof dir) return -1;
    if (dir[n - 1] != '\\') {
        dir[n] = '\\';
        dir[n + 1] = 0;
    }
    CopyBounded(directory, dir, sizeof directory);
    return 0;
}

namespace {

// The directory without its trailing separator (the root keeps it).
bool FolderPath(const char* directory, char* out, size_t size) {
    if (!CopyBounded(out, directory, size)) return false;
    size_t n = std::strlen(out);
    if (n > 1 && (out[n - 1] == '\\' || out[n - 1] == '/') && out[n - 2] != ':') out[n - 1] = 0;
    return n > 0;
}

}  // namespace

int16_t O_FileStream::EnterSubdirectory() {
    if (name[0]) {
        size_t d = std::strlen(directory), n = std::strlen(name);
        if (d + n + 2 > sizeof directory) return -1;
        std::memcpy(directory + d, name, n);
        directory[d + n] = '\\';
        directory[d + n + 1] = 0;
        name[0] = 0;
    }
    char folder[FILE_DIR_SIZE];
    return FolderPath(directory, folder, sizeof folder) && MappedDirectoryExists(folder) ? 0 : -1;
}

int16_t O_FileStream::MakeDirectory() {
    char folder[FILE_DIR_SIZE];
    if (!FolderPath(directory, folder, sizeof folder)) return -1;
    if (MappedDirectoryExists(folder)) return 0;
    // Each level from the root down, made when missing.
    size_t n = std::strlen(folder);
    for (size_t i = 1; i <= n; ++i) {
        if (i < n && folder[i] != '\\' && folder[i] != '/') continue;
        if (folder[i - 1] == ':' || folder[i - 1] == '\\' || folder[i - 1] == '/') continue;
        char level[FILE_DIR_SIZE];
        std::memcpy(level, folder, i);
        level[i] = 0;
        if (!MappedDirectoryExists(level) && MakeMappedDirectory(level) != 0) return -1;
    }
    return 0;
}
