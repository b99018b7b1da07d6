#include "app/file_stream.h"

#include <cstring>

#include "core/services.h"
#include "raster/port_services.h"

namespace {

void CopyText(char* out, const char* in, size_t size) {
    if (size == 0) return;
    size_t i = 0;
    for (; in && in[i] && i + 1 < size; ++i) out[i] = in[i];
    out[i] = 0;
}

uint32_t CodeFromText(const char* text) {
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code = (code << 8) | (text && text[0] && i < int(std::strlen(text)) ? uint8_t(text[i]) : 0);
    return code;
}

void TextFromCode(uint32_t code, char out[4]) {
    int n = 0;
    for (int shift = 24; shift >= 8 && n < 3; shift -= 8) {
        char c = char((code >> shift) & 0xFF);
        if (!c) break;
        out[n++] = c;
    }
    out[n] = 0;
}

}  // namespace

int16_t FileSpecEquals(const FileSpec& a, const FileSpec& b) {
    return std::strncmp(a.directory, b.directory, sizeof a.directory) == 0 &&
           std::strncmp(a.name, b.name, sizeof a.name) == 0 &&
           std::strncmp(a.extension, b.extension, sizeof a.extension) == 0;
}

void FileSpecClear(FileSpec* spec) {
    std::memset(spec, 0, sizeof *spec);
    spec->extension[0] = '.';
}

int16_t O_FileStream::Init(int16_t modeWord, uint32_t type, uint32_t creator, const char*, const char*) {
    O_Stream::Init((modeWord & 15) >= 1 && (modeWord & 15) <= 3 ? STREAM_WRITE : STREAM_READ);
    dialogMode = int16_t(modeWord & 15);
    file = nullptr;
    open = 0;
    directory[0] = 0;
    CopyText(name, "Untitled", sizeof name);
    flags = 0;
    creatorCode = creator;
    typeCode = type;
    TextFromCode(type, extension);
    if (type != 0) flags |= 1;
    baseFile = nullptr;
    SetCursorShape(CURSOR_BUSY);
    return 0;
}

void O_FileStream::Destroy() {
    if (open) Close();
    O_Stream::Destroy();
}

int16_t O_FileStream::SetPathParts(const char* dir, const char* baseName, const char* ext) {
    CopyText(name, baseName, sizeof name);
    flags |= 2;
    CopyText(directory, dir, sizeof directory);
    size_t n = std::strlen(directory);
    if (n >= 2 && directory[n - 1] != '/' && directory[n - 1] != '\\' && n + 1 < sizeof directory) {
        directory[n] = '/';
        directory[n + 1] = 0;
    }
    if (ext && ext[0]) {
        CopyText(extension, ext, sizeof extension);
        flags |= 1;
    }
    return 0;
}

int16_t O_FileStream::GetFileSpec(FileSpec* out) const {
    std::memset(out, 0, sizeof *out);
    CopyText(out->directory, directory, sizeof out->directory);
    CopyText(out->name, name, sizeof out->name);
    CopyText(out->extension, extension, sizeof out->extension);
    return 0;
}

int16_t O_FileStream::SetFromSpec(const FileSpec& spec) {
    char dir[256], base[64], ext[4];
    CopyText(dir, spec.directory, sizeof dir);
    CopyText(base, spec.name, sizeof base);
    CopyText(ext, spec.extension, sizeof ext);
    return SetPathParts(dir, base, ext);
}

int16_t O_FileStream::IsSameFile(const FileSpec& spec) const {
    FileSpec mine;
    GetFileSpec(&mine);
    return FileSpecEquals(mine, spec);
}

void O_FileStream::GetFileName(char* out, int32_t size) const {
    if (size <= 0) return;
    out[0] = 0;
    if (!(flags & 2)) return;
    if ((flags & 1) && extension[0])
        std::snprintf(out, size_t(size), "%s.%s", name, extension);
    else
        std::snprintf(out, size_t(size), "%s", name);
}

int16_t O_FileStream::GetPath(char* out, int32_t size) const {
    if (!name[0]) return -1;
    if (extension[0])
        std::snprintf(out, size_t(size), "%s%s.%s", directory, name, extension);
    else
        std::snprintf(out, size_t(size), "%s%s", directory, name);
    return 0;
}

int16_t O_FileStream::RunDialog() {
    if (open) {
        ShowAlert("File problem! File already open!");
        return 1;
    }
    if (dialogMode >= 8 && extension[0] && typeCode == 0) typeCode = CodeFromText(extension);
    return 0;
}

int16_t O_FileStream::Open() {
    if (open) {
        ShowAlert("This file is already open!");
        return 1;
    }
    char path[400];
    if (GetPath(path, sizeof path) != 0) return 1;
    std::FILE* f = nullptr;
    if (mode == STREAM_WRITE) {
        f = std::fopen(path, "wb+");
    } else {
        f = std::fopen(path, "rb+");
        if (!f && (f = std::fopen(path, "rb"))) readOnly = 1;
    }
    if (!f) return 1;
    file = f;
    open = 1;
    position = 0;
    chunkLength = NO_CHUNK;
    return 0;
}

int16_t O_FileStream::Close() {
    open = 0;
    if (!file) return 0;
    int r = std::fclose(file);
    file = nullptr;
    return int16_t(r);
}

int16_t O_FileStream::Transfer(void* bytes, int32_t count) {
    SetCursorShape(CURSOR_BUSY);
    if (!file || count < 0 || position < 0) return STREAM_BEYOND_END;
    if (mode == STREAM_WRITE) {
        if (std::fseek(file, position, SEEK_SET) != 0) return STREAM_SHORT;
        if (std::fwrite(bytes, 1, size_t(count), file) != size_t(count)) return STREAM_SHORT;
        position += count;
        return STREAM_OK;
    }
    // A read clipped by the chunk's end or the file's end delivers what is
    // there and answers short, as the memory stream does: half a value is
    // never success.
    // The file's end shows as a short fread, which keeps stdio's buffering
    // (asking for the length seeks to the end on every read).
    int16_t result = STREAM_OK;
    int64_t end = chunkLength != NO_CHUNK ? int64_t(chunkStart) + chunkLength : INT64_MAX;
    if (int64_t(position) + count > end) {
        int64_t left = end - position;
        if (left < 0) return STREAM_BEYOND_END;
        if (left == 0) return STREAM_SHORT;
        count = int32_t(left);
        result = STREAM_SHORT;
    }
    if (std::fseek(file, position, SEEK_SET) != 0) return STREAM_SHORT;
    size_t got = std::fread(bytes, 1, size_t(count), file);
    position += int32_t(got);
    return got == size_t(count) ? result : STREAM_SHORT;
}

int16_t O_FileStream::SeekTransfer(void* bytes, int32_t count, int32_t at) {
    int16_t r = SetPosition(at);
    return r != 0 ? r : Transfer(bytes, count);
}

int16_t O_FileStream::SetPosition(int32_t at) {
    position = at;
    if (!file) return 0;
    return at < 0 ? -1 : int16_t(std::fseek(file, at, SEEK_SET) == 0 ? 0 : -1);
}

int16_t O_FileStream::SetMode(int16_t m) {
    mode = m;
    return 0;
}

int16_t O_FileStream::InsertBytes(int32_t, int32_t) { return 0; }
int16_t O_FileStream::DeleteBytes(int32_t, int32_t) { return 0; }

int16_t O_FileStream::GetLength(int32_t* length) {
    *length = 0;
    if (!file) return -1;
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    *length = end < 0 ? 0 : end > INT32_MAX ? INT32_MAX : int32_t(end);
    return int16_t(std::fseek(file, here, SEEK_SET) == 0 ? 0 : -1);
}

int16_t O_FileStream::SetLength(int32_t) { return 1; }

namespace {

// A directory's folders, deepest first (the order references store them).
struct PathComponents {
    static constexpr int MAX = 64;
    char part[MAX][256];
    uint16_t count = 0;
};

void SplitComponents(const char* directory, PathComponents* out) {
    char rootFirst[PathComponents::MAX][256];
    uint16_t n = 0;
    const char* start = directory;
    for (const char* p = directory; *p && n < PathComponents::MAX; ++p) {
        if (*p != '/' && *p != '\\') continue;
        size_t len = size_t(p - start);
        if (len > 0) {
            if (len > 255) len = 255;
            std::memcpy(rootFirst[n], start, len);
            rootFirst[n][len] = 0;
            ++n;
        }
        start = p + 1;
    }
    out->count = n;
    for (uint16_t i = 0; i < n; ++i) std::memcpy(out->part[i], rootFirst[n - 1 - i], 256);
}

// The directory a component list names, from the root down.
void JoinComponents(const PathComponents& list, char* out, size_t size) {
    size_t at = 0;
    out[0] = 0;
    if (list.count > 0 && at + 1 < size) out[at++] = '/';
    for (int i = list.count - 1; i >= 0; --i) {
        size_t n = std::strlen(list.part[i]);
        if (at + n + 2 > size) break;
        std::memcpy(out + at, list.part[i], n);
        at += n;
        out[at++] = '/';
    }
    out[at] = 0;
}

int16_t WriteCounted(O_Stream* s, const char* text) {
    uint8_t counted[256];
    size_t n = std::strlen(text);
    counted[0] = uint8_t(n > 255 ? 255 : n);
    std::memcpy(counted + 1, text, counted[0]);
    return s->Transfer(counted, counted[0] + 1);
}

// A counted string into out (256 bytes, terminated).
bool ReadCounted(O_Stream* s, char* out) {
    uint8_t n = 0;
    std::memset(out, 0, 256);
    return s->Transfer(&n, 1) == 0 && s->Transfer(out, n) == 0;
}

bool ReadComponents(O_Stream* s, uint16_t count, PathComponents* out) {
    out->count = 0;
    char text[256];
    for (uint16_t i = 0; i < count; ++i) {
        if (!ReadCounted(s, text)) return false;
        if (out->count < PathComponents::MAX) std::memcpy(out->part[out->count++], text, 256);
    }
    return true;
}

}  // namespace

// The reference body: the counted file name, the directory's folders deepest
// first, then either 0 or, against a base file, the folders to go up from the
// base file's directory and the folders that lead down from there.
int16_t O_FileStream::WriteReference(O_Stream* other) {
    if (other->GetMode() == STREAM_WRITE) {
        char fileName[80];
        GetFileName(fileName, sizeof fileName);
        auto* mine = new PathComponents;
        auto* base = baseFile ? new PathComponents : nullptr;
        if (!mine) return 0;  // no component list: no reference
        SplitComponents(directory, mine);
        int16_t r = other->BeginChunk(FPTH_TAG);
        if (r == 0) r = WriteCounted(other, fileName);
        if (r == 0) r = other->TransferValue(&mine->count, VALUE_WORD);
        for (uint16_t i = 0; r == 0 && i < mine->count; ++i) r = WriteCounted(other, mine->part[i]);
        if (!baseFile) {
            uint16_t marker = 0;
            if (r == 0) r = other->TransferValue(&marker, VALUE_WORD);
        } else if (base) {
            SplitComponents(baseFile->directory, base);
            // Drop the shared folders from the root down.
            uint16_t up = base->count, down = mine->count;
            while (up > 0 && down > 0 && std::strcmp(base->part[up - 1], mine->part[down - 1]) == 0) --up, --down;
            if (r == 0) r = other->TransferValue(&up, VALUE_WORD);
            if (r == 0) r = other->TransferValue(&down, VALUE_WORD);
            for (uint16_t i = 0; r == 0 && i < down; ++i) r = WriteCounted(other, mine->part[i]);
        }
        delete base;
        delete mine;
        int16_t e = other->EndChunk();
        return r != 0 ? r : e;
    }
    dialogMode = 10;
    for (;;) {
        uint32_t tag = other->ReadChunkHeader();
        if (tag == 0) return -1;
        if (tag != FPTH_TAG) {
            other->EndChunk();
            continue;
        }
        int16_t result = -1;
        char fileName[256];
        uint16_t count = 0;
        auto* found = new PathComponents;
        bool ok = found && ReadCounted(other, fileName) && other->TransferValue(&count, VALUE_WORD) == 0 &&
                  ReadComponents(other, count, found);
        char base[64] = "", ext[4] = "";
        if (ok) {
            const char* dot = std::strchr(fileName, '.');
            if (dot && dot[1]) {
                CopyText(base, fileName, size_t(dot - fileName + 1) < sizeof base ? size_t(dot - fileName + 1) : sizeof base);
                CopyText(ext, dot + 1, sizeof ext);
            } else {
                CopyText(base, fileName, sizeof base);
            }
        }
        auto tryAt = [&](const PathComponents& list) {
            char dir[256], path[400];
            JoinComponents(list, dir, sizeof dir);
            std::snprintf(path, sizeof path, ext[0] ? "%s%s.%s" : "%s%s", dir, base, ext);
            std::FILE* f = std::fopen(path, "rb");
            if (!f) return false;
            std::fclose(f);
            SetPathParts(dir, base, ext);
            return true;
        };
        if (ok && tryAt(*found)) result = 0;
        // The relative form, against the base file's directory.
        uint16_t up = 0, down = 0;
        if (ok && result != 0 && baseFile && other->ChunkBytesLeft() >= 4 &&
            other->TransferValue(&up, VALUE_WORD) == 0 && other->TransferValue(&down, VALUE_WORD) == 0 &&
            ReadComponents(other, down, found)) {
            auto* baseParts = new PathComponents;
            if (baseParts) {
                SplitComponents(baseFile->directory, baseParts);
                for (uint16_t i = up; i < baseParts->count && found->count < PathComponents::MAX; ++i)
                    std::memcpy(found->part[found->count++], baseParts->part[i], 256);
                if (tryAt(*found)) result = 0;
                delete baseParts;
            }
        }
        delete found;
        other->EndChunk();
        if (result == 0 && typeCode == 0) typeCode = CodeFromText(extension);
        return result;
    }
}
