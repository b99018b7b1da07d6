// "FPTH" file references: the counted file name, the directory's components
// deepest first with the drive last, then either a 0 or, written against a
// base file, the folders to go up from the base file's directory and the
// components that lead down from there.
//
// A reference comes from a file, so reading trusts nothing: a string or
// count that runs past the chunk, a component that would step out of its
// folder, a levels-up value above the base depth or a path too long for the
// stream's fields makes the reference "not found".
#include "app/file_reference.h"

#include <cstring>

#include "app/file_stream_internal.h"
#include "platform/kernel.h"

using file_text::CodeFromText;
using file_text::CopyBounded;

namespace {

// Each element: a length byte and up to 255 characters (long host folder
// names fit, and a reference is never cut: a cut one names another folder).
constexpr int32_t COMPONENT_SIZE = 256;

O_Array* NewComponentList() {
    auto* list = new O_Array;
    if (list && list->Init(0, COMPONENT_SIZE, 4) != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}

bool AppendComponent(O_Array* list, const char* text, size_t n) {
    uint8_t element[COMPONENT_SIZE] = {};
    if (n > 255) return false;
    element[0] = uint8_t(n);
    std::memcpy(element + 1, text, n);
    return list->Append(element) >= 0;
}

const uint8_t* ComponentAt(const O_Array* list, int32_t i) {
    return static_cast<const uint8_t*>(list->ElementAt(i));
}

bool SameComponent(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// A component read from a file may not be empty, hold a separator or a
// colon, or be "." or "..": any of these would reach another folder.
bool SafeComponent(const uint8_t* c) {
    if (c[0] == 0) return false;
    if ((c[0] == 1 && c[1] == '.') || (c[0] == 2 && c[1] == '.' && c[2] == '.')) return false;
    for (int i = 1; i <= c[0]; ++i)
        if (c[i] == '\\' || c[i] == '/' || c[i] == ':' || c[i] == 0) return false;
    return true;
}

int16_t WriteCounted(O_Stream* s, const uint8_t* counted) { return s->Transfer(const_cast<uint8_t*>(counted), counted[0] + 1); }

// A counted string into a 256-byte element: false when it runs past the chunk.
bool ReadCounted(O_Stream* s, uint8_t* out) {
    std::memset(out, 0, COMPONENT_SIZE);
    return s->Transfer(out, 1) == STREAM_OK && (out[0] == 0 || s->Transfer(out + 1, out[0]) == STREAM_OK);
}

// Reads up to `count` components, stopping at the first failed read; the
// list grows one element at a time, never sized from the count.
bool ReadComponents(O_Stream* s, uint16_t count, O_Array* list) {
    uint8_t element[COMPONENT_SIZE];
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadCounted(s, element) || !SafeComponent(element) || list->Append(element) < 0) return false;
    }
    return true;
}

}  // namespace

O_Array* SplitPathComponents(const char* directory) {
    O_Array* list = NewComponentList();
    if (!list || !directory) return list;
    const char* p = directory;
    const char* drive = nullptr;
    size_t driveLen = 0;
    if (const char* colon = std::strchr(directory, ':')) {
        drive = directory;
        driveLen = size_t(colon - directory);
        p = colon + 1;
    } else if (*p == '\\' || *p == '/') {
        // A rooted directory without a drive is on drive C, the host's root.
        drive = "C";
        driveLen = 1;
    }
    // The folders from the root down, then reversed: deepest first.
    const char* start = p;
    for (; *p; ++p) {
        if (*p != '\\' && *p != '/') continue;
        if (p > start && !AppendComponent(list, start, size_t(p - start))) break;
        start = p + 1;
    }
    if (*p == 0 && p > start) AppendComponent(list, start, size_t(p - start));
    list->Reverse();
    if (drive && driveLen > 0) AppendComponent(list, drive, driveLen);
    return list;
}

namespace {

// The directory a component list names: the drive, ":\", then each folder
// from the root down followed by "\". False when it does not fit.
bool JoinComponents(const O_Array* list, char* out, size_t size) {
    size_t at = 0;
    int32_t n = list->Count();
    out[0] = 0;
    auto put = [&](const char* text, size_t len) {
        if (at + len + 1 > size) return false;
        std::memcpy(out + at, text, len);
        at += len;
        out[at] = 0;
        return true;
    };
    if (n == 0) return true;
    const uint8_t* drive = ComponentAt(list, n - 1);
    if (!put(reinterpret_cast<const char*>(drive + 1), drive[0]) || !put(":\\", 2)) return false;
    for (int32_t i = n - 2; i >= 0; --i) {
        const uint8_t* c = ComponentAt(list, i);
        if (!put(reinterpret_cast<const char*>(c + 1), c[0]) || !put("\\", 1)) return false;
    }
    return true;
}

// The counted file name split into name and extension at its last dot when
// characters follow it. False when a part does not fit the stream's fields
// or the name could step out of its folder.
bool SplitCountedName(const uint8_t* counted, char* base, char* ext) {
    char text[COMPONENT_SIZE];
    std::memcpy(text, counted + 1, counted[0]);
    text[counted[0]] = 0;
    if (!SafeComponent(counted)) return false;
    const char* dot = std::strrchr(text, '.');
    ext[0] = 0;
    if (dot && dot[1]) {
        if (!CopyBounded(ext, dot + 1, FILE_EXT_SIZE)) return false;
        text[dot - text] = 0;
    }
    return CopyBounded(base, text, FILE_NAME_SIZE) && base[0];
}

// Whether directory + name (+ "." + ext) opens for reading, within 255 characters.
bool OpensForReading(const char* dir, const char* base, const char* ext) {
    char path[FILE_PATH_SIZE];
    int n = ext[0] ? std::snprintf(path, sizeof path, "%s%s.%s", dir, base, ext)
                   : std::snprintf(path, sizeof path, "%s%s", dir, base);
    if (n < 0 || n >= int(sizeof path)) return false;
    std::FILE* f = OpenMappedFile(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

int16_t FindFileByComponents(const O_Array* list, char* directoryOut, uint8_t* fileName, char* extensionOut) {
    char base[FILE_NAME_SIZE], ext[FILE_EXT_SIZE];
    if (!list || !SplitCountedName(fileName, base, ext)) return -1;
    if (!JoinComponents(list, directoryOut, FILE_DIR_SIZE)) return -1;
    // The counted name becomes the zero-terminated base name in place.
    std::memcpy(fileName, base, std::strlen(base) + 1);
    CopyBounded(extensionOut, ext, FILE_EXT_SIZE);
    return OpensForReading(directoryOut, base, ext) ? 0 : -1;
}

int16_t FindFileRelative(const O_Array* baseList, const O_Array* relative, uint16_t levelsUp, char* directoryOut,
                         uint8_t* fileName, char* extensionOut) {
    if (!baseList || !relative || levelsUp > baseList->Count()) return -1;
    O_Array* joined = NewComponentList();
    if (!joined) return -1;
    bool ok = true;
    for (int32_t i = 0; ok && i < relative->Count(); ++i) ok = joined->Append(relative->ElementAt(i)) >= 0;
    for (int32_t i = levelsUp; ok && i < baseList->Count(); ++i) ok = joined->Append(baseList->ElementAt(i)) >= 0;
    int16_t r = ok ? FindFileByComponents(joined, directoryOut, fileName, extensionOut) : int16_t(-1);
    joined->Destroy();
    return r;
}

namespace {

int16_t WriteList(O_Stream* s, const O_Array* list, int32_t count) {
    uint16_t n = uint16_t(count);
    int16_t r = s->TransferValue(&n, VALUE_WORD);
    for (int32_t i = 0; r == 0 && i < count; ++i) r = WriteCounted(s, ComponentAt(list, i));
    return r;
}

int16_t WriteReferenceInto(O_FileStream* file, O_Stream* other) {
    char fileName[FILE_NAME_SIZE + FILE_EXT_SIZE + 1];
    if (file->extension[0])
        std::snprintf(fileName, sizeof fileName, "%s.%s", file->name, file->extension);
    else
        std::snprintf(fileName, sizeof fileName, "%s", file->name);
    O_Array* mine = SplitPathComponents(file->directory);
    if (!mine) return 0;  // no component list: no reference
    uint8_t counted[COMPONENT_SIZE] = {};
    counted[0] = uint8_t(std::strlen(fileName));
    std::memcpy(counted + 1, fileName, counted[0]);
    int16_t r = other->BeginChunk(FPTH_TAG);
    if (r != 0) {
        mine->Destroy();
        return r;
    }
    r = WriteCounted(other, counted);
    if (r == 0) r = WriteList(other, mine, mine->Count());
    if (!file->baseFile) {
        uint16_t marker = 0;
        if (r == 0) r = other->TransferValue(&marker, VALUE_WORD);
    } else if (O_Array* base = SplitPathComponents(file->baseFile->directory)) {
        // Drop the components both share, from the drive downwards.
        int32_t up = base->Count(), down = mine->Count();
        while (up > 0 && down > 0 && SameComponent(ComponentAt(base, up - 1), ComponentAt(mine, down - 1)))
            --up, --down;
        uint16_t levels = uint16_t(up);
        if (r == 0) r = other->TransferValue(&levels, VALUE_WORD);
        if (r == 0) r = WriteList(other, mine, down);
        base->Destroy();
    }
    mine->Destroy();
    int16_t e = other->EndChunk();
    return r != 0 ? r : e;
}

// Handles one "FPTH" chunk: 0 when its file was found and taken.
int16_t ReadOneReference(O_FileStream* file, O_Stream* other) {
    uint8_t fileName[COMPONENT_SIZE], nameCopy[COMPONENT_SIZE];
    uint16_t count = 0;
    O_Array* found = NewComponentList();
    if (!found) return -1;
    bool ok = ReadCounted(other, fileName) && other->TransferValue(&count, VALUE_WORD) == 0 &&
              ReadComponents(other, count, found);
    char dir[FILE_DIR_SIZE], ext[FILE_EXT_SIZE];
    int16_t result = -1;
    std::memcpy(nameCopy, fileName, sizeof nameCopy);
    if (ok && FindFileByComponents(found, dir, nameCopy, ext) == 0 &&
        file->SetPathParts(dir, reinterpret_cast<char*>(nameCopy), ext) == 0)
        result = 0;
    uint16_t up = 0, down = 0;
    O_Array* relative = nullptr;
    if (ok && result != 0 && file->baseFile && other->ChunkBytesLeft() >= 4 &&
        other->TransferValue(&up, VALUE_WORD) == 0 && other->TransferValue(&down, VALUE_WORD) == 0 &&
        (relative = NewComponentList()) && ReadComponents(other, down, relative)) {
        if (O_Array* base = SplitPathComponents(file->baseFile->directory)) {
            std::memcpy(nameCopy, fileName, sizeof nameCopy);
            if (FindFileRelative(base, relative, up, dir, nameCopy, ext) == 0 &&
                file->SetPathParts(dir, reinterpret_cast<char*>(nameCopy), ext) == 0)
                result = 0;
            base->Destroy();
        }
    }
    if (relative) relative->Destroy();
    found->Destroy();
    return result;
}

}  // namespace

int16_t O_FileStream::WriteReference(O_Stream* other) {
    if (other->GetMode() == STREAM_WRITE) return WriteReferenceInto(this, other);
    dialogMode = FILE_MODE_REFERENCE;
    for (;;) {
        uint32_t tag = other->ReadChunkHeader();
        if (tag == 0) return -1;
        if (tag != FPTH_TAG) {
            other->EndChunk();
            continue;
        }
        int16_t result = ReadOneReference(this, other);
        other->EndChunk();
        if (typeCode == 0) typeCode = CodeFromText(extension);
        return result;
    }
}
