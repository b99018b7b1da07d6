// O_FileStream: a stream over a disk file with the memory stream's interface,
// so the chunk layer works on it unchanged, plus the file's identity
// (directory, name, extension, type code) and its "FPTH" references.
//
// This holds what the texture and media code use so far: naming through
// FileSpec, type codes from extensions, the no-dialog modes, open and close,
// chunk-bounded reads and references by absolute and relative location. The
// dialogs and the file-system operations come with the rest of the framework.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/stream.h"

// A file's identity by value: directory (ending in a separator when not
// empty), base name and extension, each zero-terminated.
struct FileSpec {
    char directory[256];
    char name[64];
    char extension[4];
};

// 1 when the three parts are equal byte for byte.
int16_t FileSpecEquals(const FileSpec& a, const FileSpec& b);
// Empty directory and name, extension ".".
void FileSpecClear(FileSpec* spec);

constexpr uint32_t FPTH_TAG = 0x46505448;  // "FPTH"

class O_FileStream : public O_Stream {
public:
    // The reference to this file, written into or read from the other stream.
    int16_t WriteTo(O_Stream* other) override { return WriteReference(other); }
    int16_t Transfer(void* bytes, int32_t count) override;
    int16_t SeekTransfer(void* bytes, int32_t count, int32_t position) override;
    int16_t SetPosition(int32_t position) override;
    int16_t SetMode(int16_t mode) override;
    int16_t InsertBytes(int32_t position, int32_t count) override;
    int16_t DeleteBytes(int32_t position, int32_t count) override;
    int16_t GetLength(int32_t* length) override;
    int16_t SetLength(int32_t length) override;  // not on files: 1
    int16_t Kind() override { return STREAM_KIND_FILE; }

    // Dialog mode = low 4 bits of the mode word (8 to 10: no dialog); the
    // extension takes the letters of the type code.
    int16_t Init(int16_t modeWord, uint32_t typeCode, uint32_t creatorCode, const char* filter,
                 const char* title);
    // Closes an open file, then ends the stream.
    void Destroy() override;

    int16_t SetPathParts(const char* dir, const char* baseName, const char* ext);
    int16_t GetFileSpec(FileSpec* out) const;
    int16_t SetFromSpec(const FileSpec& spec);
    int16_t IsSameFile(const FileSpec& spec) const;
    uint32_t GetTypeCode() const { return typeCode; }
    // "name.ext", the bare name without an extension, empty when unnamed.
    void GetFileName(char* out, int32_t size) const;
    // Composed path: 0, or -1 when the name is empty.
    int16_t GetPath(char* out, int32_t size) const;
    // The no-dialog modes show nothing and derive the type code from the
    // extension; 1 for an open file.
    int16_t RunDialog();
    void SetDialog(int16_t mode) { dialogMode = mode; }
    // 0, or 1 when the file can't be opened in the stream's direction.
    int16_t Open();
    int16_t Close();
    int16_t IsOpen() const { return open; }
    void SetBaseFile(O_FileStream* base) { baseFile = base; }
    // Write direction: an "FPTH" chunk naming this file, with the path
    // relative to the base file when there is one; read direction: the first
    // "FPTH" of the current chunk names the file this stream takes (0), tried
    // at its absolute place, then relative to the base file; -1 when neither.
    int16_t WriteReference(O_Stream* other);

    std::FILE* file = nullptr;
    char directory[256] = {};
    int16_t flags = 0;  // 1 has an extension, 2 named
    char extension[4] = {};
    int16_t readOnly = 0;
    char name[64] = {};
    uint32_t creatorCode = 0;
    uint32_t typeCode = 0;
    int16_t dialogMode = 0;
    int16_t open = 0;
    O_FileStream* baseFile = nullptr;
};
