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
    if (chunkLength != NO_CHUNK) {
        int64_t left = int64_t(chunkStart) + chunkLength - position;
        if (left < 0) return STREAM_BEYOND_END;
        if (left == 0) return STREAM_SHORT;
        if (left < count) count = int32_t(left);
    }
    if (std::fseek(file, position, SEEK_SET) != 0) return STREAM_SHORT;
    if (std::fread(bytes, 1, size_t(count), file) != size_t(count)) return STREAM_SHORT;
    position += count;
    return STREAM_OK;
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

// The reference body: the counted file name, then the directory as one
// counted component per folder, deepest first, and a 0 relative marker.
int16_t O_FileStream::WriteReference(O_Stream* other) {
    if (other->GetMode() == STREAM_WRITE) {
        char fileName[80];
        GetFileName(fileName, sizeof fileName);
        int16_t r = other->BeginChunk(FPTH_TAG);
        if (r != 0) return r;
        uint8_t counted[256];
        counted[0] = uint8_t(std::strlen(fileName));
        std::memcpy(counted + 1, fileName, counted[0]);
        r = other->Transfer(counted, counted[0] + 1);
        // Components, deepest first.
        char parts[32][32];
        uint16_t count = 0;
        const char* start = directory;
        const char* p = directory;
        for (; *p && count < 32; ++p) {
            if (*p == '/' || *p == '\\') {
                size_t n = size_t(p - start);
                if (n > 0) {
                    if (n > 31) n = 31;
                    std::memcpy(parts[count], start, n);
                    parts[count][n] = 0;
                    ++count;
                }
                start = p + 1;
            }
        }
        if (r == 0) r = other->TransferValue(&count, VALUE_WORD);
        for (int i = count - 1; r == 0 && i >= 0; --i) {
            counted[0] = uint8_t(std::strlen(parts[i]));
            std::memcpy(counted + 1, parts[i], counted[0]);
            r = other->Transfer(counted, counted[0] + 1);
        }
        uint16_t relative = 0;
        if (r == 0) r = other->TransferValue(&relative, VALUE_WORD);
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
        uint8_t length = 0;
        char fileName[256] = {};
        uint16_t count = 0;
        char dir[256] = "";
        bool ok = other->Transfer(&length, 1) == 0 && other->Transfer(fileName, length) == 0 &&
                  other->TransferValue(&count, VALUE_WORD) == 0;
        // Components come deepest first: build the directory from the root down.
        char parts[64][32];
        uint16_t kept = 0;
        for (uint16_t i = 0; ok && i < count; ++i) {
            uint8_t n = 0;
            char text[256] = {};
            ok = other->Transfer(&n, 1) == 0 && other->Transfer(text, n) == 0;
            if (ok && kept < 64) {
                CopyText(parts[kept], text, sizeof parts[kept]);
                ++kept;
            }
        }
        if (ok) {
            size_t at = 0;
            dir[0] = 0;
            if (kept > 0) dir[at++] = '/';
            for (int i = kept - 1; i >= 0 && at < sizeof dir - 40; --i) {
                size_t n = std::strlen(parts[i]);
                std::memcpy(dir + at, parts[i], n);
                at += n;
                dir[at++] = '/';
            }
            dir[at] = 0;
            char base[64] = "", ext[4] = "";
            const char* dot = std::strchr(fileName, '.');
            if (dot) {
                CopyText(base, fileName, size_t(dot - fileName + 1) < sizeof base ? size_t(dot - fileName + 1) : sizeof base);
                CopyText(ext, dot + 1, sizeof ext);
            } else {
                CopyText(base, fileName, sizeof base);
            }
            char path[400];
            std::snprintf(path, sizeof path, ext[0] ? "%s%s.%s" : "%s%s", dir, base, ext);
            if (std::FILE* f = std::fopen(path, "rb")) {
                std::fclose(f);
                SetPathParts(dir, base, ext);
                result = 0;
            }
        }
        other->EndChunk();
        if (result == 0 && typeCode == 0) typeCode = CodeFromText(extension);
        return result;
    }
}
