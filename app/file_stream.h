// O_FileStream: a stream over a disk file with the memory stream's interface,
// so the chunk layer works on it unchanged, plus the file's identity
// (directory, name, extension, type code), its dialog settings, the small
// file-system operations of the File commands and its "FPTH" references.
//
// Paths keep the program's own form: a drive and colon, backslashes, a
// directory that ends in a backslash. The platform layer maps them to the
// host (slashes are accepted as well). Names from outside (the user, the
// command line, the host) are kept whole; only names the program builds
// itself (AppendToName) follow the 8-character rule. A name, extension or
// directory that does not fit its field is refused, never cut: a cut name
// would reach another file.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/array.h"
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
// The four extension bytes as a big-endian code, when the extension is not
// empty (code unchanged otherwise); 0.
int16_t FileSpecTypeCode(const FileSpec& spec, uint32_t* code);
// The name directly followed by the extension field (size: out's bytes).
void FileSpecJoinName(const FileSpec& spec, char* out, int32_t size);

constexpr uint32_t FPTH_TAG = 0x46505448;  // "FPTH"
constexpr uint32_t OWN_CREATOR_CODE = 0x20544C20;  // " TL "

// Field sizes, terminators included.
constexpr int32_t FILE_DIR_SIZE = 256;
constexpr int32_t FILE_NAME_SIZE = 64;
constexpr int32_t FILE_EXT_SIZE = 4;
constexpr int32_t FILE_PATH_SIZE = 256;

// Dialog modes (the low 4 bits of Init's mode word).
constexpr int16_t FILE_MODE_NO_DIALOG = 8;
constexpr int16_t FILE_MODE_REFERENCE = 10;
constexpr int16_t FILE_OFFER_NEW = 0x10;

class O_FileStream : public O_Stream {
public:
    // The reference to this file, written into or read from the other stream.
    int16_t WriteTo(O_Stream* other) override { return WriteReference(other); }
    // Moves the whole 32-bit count. Reads stop at the current chunk's end and
    // deliver what is there (short, 1, as the memory stream answers). A write
    // that fails answers 1 and leaves the position; the file offset follows.
    int16_t Transfer(void* bytes, int32_t count) override;
    int16_t SeekTransfer(void* bytes, int32_t count, int32_t position) override;
    // The position takes the value even when the seek fails.
    int16_t SetPosition(int32_t position) override;
    int16_t SetMode(int16_t mode) override;
    // Open or close a gap by moving the later bytes: 0; -1 for a range
    // outside the file (nothing moves); -4 when no scratch block can be had;
    // 1 when a move failed.
    int16_t InsertBytes(int32_t position, int32_t count) override;
    int16_t DeleteBytes(int32_t position, int32_t count) override;
    int16_t GetLength(int32_t* length) override;
    // Files never shrink through the stream: changes nothing, answers 1.
    int16_t SetLength(int32_t length) override;
    int16_t Kind() override { return STREAM_KIND_FILE; }

    // Dialog mode = low 4 bits of the mode word (8 to 10: no dialog), offer
    // New = its bit 0x10; the extension takes the letters of the type code;
    // the filter text (null counts as empty) starts the filter list.
    int16_t Init(int16_t modeWord, uint32_t typeCode, uint32_t creatorCode, const char* filter,
                 const char* title);
    // A stream for the file a full path names (command line, dropped file):
    // no dialog, named and confirmed; the extension is what follows the last
    // dot of the name. 0, or -1 when a part does not fit (the stream is then
    // unnamed).
    int16_t InitFromPath(const char* path);
    // Closes an open file, destroys the filter list, then ends the stream.
    void Destroy() override;

    // Naming. SetName keeps the text before its last '.' whole (".X" gives an
    // empty name); 0, or -1 when it does not fit (nothing changes).
    int16_t SetName(const char* text);
    void GetName(char* out, int32_t size) const;
    // "name.ext", the bare name without an extension, empty when unnamed.
    void GetFileName(char* out, int32_t size) const;
    // Program-built names (backups, numbered exports): a suffix of 1 to 6
    // characters is appended, overwriting the end so the result has exactly
    // 8 characters once name and suffix reach 8.
    void AppendToName(const char* suffix);
    // Stores the three parts as given (a backslash added to a directory of 2
    // or more characters that lacks one); 0, or -1 when one does not fit.
    int16_t SetPathParts(const char* dir, const char* baseName, const char* ext);
    // Composed path: 0, or -1 when the name is empty or the path does not fit.
    int16_t GetPath(char* out, int32_t size) const;
    void AddType(uint32_t typeCode, const char* filter);
    uint32_t GetTypeCode() const { return typeCode; }
    int16_t IsReadOnly() const { return readOnly; }
    void SetOfferNew(int16_t flag) { offerNew = flag; }
    int16_t GetOfferNew() const { return offerNew; }
    void SetBaseFile(O_FileStream* base) { baseFile = base; }
    // Kept for callers that copy one file's folder to another: carries nothing.
    int16_t GetFolderId(int16_t* volume, int32_t* folder) const;
    void SetFolderId(int16_t, int32_t) {}

    int16_t GetFileSpec(FileSpec* out) const;
    int16_t SetFromSpec(const FileSpec& spec);
    int16_t IsSameFile(const FileSpec& spec) const;

    // Runs the Open or Save As dialog the mode asks for and takes the choice
    // (app/file_dialogs.cpp): 0 when the stream may go on, 1 when not
    // (cancelled, failed, New pressed, or the stream is open).
    int16_t RunDialog();
    // Stores the mode and the title (null keeps it); modes 1 to 3 set the
    // write direction, 4, 5, 8 and 9 the read direction.
    void SetDialog(int16_t mode, const char* title = nullptr);

    // 0, or 1 when the file can't be opened in the stream's direction.
    int16_t Open();
    // 0 for a stream that is not open; else the close result: a write kept
    // back in the stream's block or the run-time's buffer that fails only
    // when it reaches the disk shows here.
    int16_t Close();
    int16_t IsOpen() const { return open; }
    // 0 when the named file opens for reading, else -1.
    int16_t Exists() const;

    // File-system operations.
    int16_t Delete();
    // Renames within the directory, never over an existing file; the stream
    // adopts the new name even when the rename failed. 0 on success.
    int16_t Rename(const char* newFileName);
    // This stream's file becomes a copy of the source's: 0, -1 when both name
    // the same file or no copy block can be had, else the first failure.
    int16_t CopyTo(O_FileStream* source);
    int16_t UseWindowsDirectory();
    int16_t EnterSubdirectory();
    int16_t MakeDirectory();

    // Write direction: an "FPTH" chunk naming this file, with the path
    // relative to the base file when there is one; read direction: the first
    // "FPTH" of the current chunk names the file this stream takes (0), tried
    // at its absolute place, then relative to the base file; -1 when neither.
    int16_t WriteReference(O_Stream* other);

    std::FILE* file = nullptr;
    char directory[FILE_DIR_SIZE] = {};
    int16_t flags = 0;  // 1 has an extension, 2 named
    char extension[FILE_EXT_SIZE] = {};
    char defaultExtension[FILE_EXT_SIZE] = {};
    O_Array* filterList = nullptr;
    int16_t firstFilterLength = 0;
    int16_t readOnly = 0;
    char name[FILE_NAME_SIZE] = {};
    char titleBuffer[FILE_NAME_SIZE] = {};
    uint32_t creatorCode = 0;
    uint32_t typeCode = 0;
    char dialogTitle[256] = {};
    int16_t dialogMode = 0;
    int16_t nameConfirmed = 0;
    int16_t open = 0;
    int16_t offerNew = 0;
    O_FileStream* baseFile = nullptr;

private:
    // Raw moves at a file offset, outside any chunk bound: 0 or 1. A read
    // says how many bytes arrived (fewer at the file's end).
    int16_t ReadAt(int32_t at, void* bytes, int32_t count, int32_t* got = nullptr);
    int16_t WriteAt(int32_t at, const void* bytes, int32_t count);
    int16_t SeekFile(int32_t at, int16_t forWrite);
    // The block: filled from the file at a read's place (0, or 1 when it
    // cannot be), written into when a write continues within it.
    int16_t FillBlock(int32_t at);
    bool StartBlock(int32_t at);
    // Sends the block's written bytes to the file: 0, or 1 when they could
    // not be written (the close then fails too).
    int16_t SendPending();
    void DropBlock();
    int16_t MoveBlocks(int32_t from, int32_t to, int32_t count);
    int16_t RunFileDialog(bool save);
    bool TakeChoice(const char* path, uint16_t fileOffset, uint16_t extensionOffset);

    // The file offset and the direction of the last operation, so that a
    // seek is made only when either changes (stdio needs one between a read
    // and a write, and seeking on every transfer would flush its buffer).
    int64_t fileOffset = -1;
    int16_t lastWrite = 0;
    // The file's bytes from blockStart as reads found them and writes left
    // them; those from pendingFrom to pendingTo are not in the file yet. The
    // many small reads and writes of typed values, the moves between chunks
    // and the length patches of chunks just written cost no call of the
    // run-time library.
    uint8_t* block = nullptr;
    int64_t blockStart = 0;
    int32_t blockCount = 0;
    int64_t pendingFrom = 0;
    int64_t pendingTo = 0;
    int16_t sendFailed = 0;
    // The file's length while only this stream changes it (-1: unknown).
    int64_t knownLength = -1;
    int16_t seekable = 0;
};

// Export brackets of one kind of export: both answer 1 and change nothing.
int16_t FileAccessAllowed(O_FileStream* stream, int16_t flag);
int16_t FileTypeAllowed(O_FileStream* stream);
// GetFileSpec into three buffers (256, 64 and 4 bytes).
int16_t SplitFileSpec(const O_FileStream* stream, char* directory, char* name, char* extension);

// Tests: the next `writesBefore` file writes succeed and the one after fails
// as a full disk would (-1: no failure). Counts every file stream's writes.
void FailFileWritesAfter(int32_t writesBefore);
