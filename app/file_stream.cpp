/*
 * Turns a name, directory and extension into a path and moves bytes between that file and the
 * caller through one 32 KB block. Naming calls fill the fields that GetPath joins, and Open uses
 * that path to start the file state afresh. Transfer checks the stream's position against the
 * current chunk, then hands over to ReadAt or WriteAt, which use the block for small moves and
 * SeekFile plus stdio for the rest. Small writes wait in the block until SendPending runs, so code
 * that touches the file directly or reuses the block must call it first. Inserting and deleting
 * bytes is built on the same ReadAt and WriteAt.
 */
#include "app/file_stream.h"

#include <algorithm>
#include <cstring>

#include "app/file_stream_internal.h"
#include "core/services.h"
#include "platform/kernel.h"
#include "platform/pool.h"
#include "raster/port_services.h"

namespace {

// Negative means no failure is asked for, 0 means writes fail, and a positive number is how many
// may still go ahead.
int32_t g_writesBeforeFailure = -1;

// Bytes read ahead, or kept back from the file, at a time.
constexpr int32_t BLOCK_BYTES = 32 * 1024;

// Whether one write may go ahead, or fails as a test asked.
bool WriteAllowed() {
    // The counter rests at 0, so once writes start to fail they go on failing: after
    // FailFileWritesAfter(2), two calls pass and the third and later ones fail, until a new value
    // is set.
    if (g_writesBeforeFailure == 0) return false;
    if (g_writesBeforeFailure > 0) --g_writesBeforeFailure;
    return true;
}

const char* LastDot(const char* text) { return std::strrchr(text, '.'); }

}  // namespace

namespace file_text {

// Copies the whole text with its terminator or nothing: when it does not fit, out keeps what it
// held. A null text counts as empty.
bool CopyBounded(char* out, const char* in, size_t size) {
    size_t n = in ? std::strlen(in) : 0;
    if (n + 1 > size) return false;
    if (n) std::memcpy(out, in, n);
    out[n] = 0;
    return true;
}

// The first character lands in the highest byte and missing ones count as zero: "abc" gives
// 0x61626300. Characters after the fourth are ignored.
uint32_t CodeFromText(const char* text) {
    uint32_t code = 0;
    size_t n = text ? std::strlen(text) : 0;
    for (size_t i = 0; i < 4; ++i) code = (code << 8) | (i < n ? uint8_t(text[i]) : 0);
    return code;
}

// The reverse of CodeFromText for up to three characters: 0x61626300 gives "abc". The lowest byte
// is left out, because the fourth place of the buffer is needed for the terminator.
void TextFromCode(uint32_t code, char out[FILE_EXT_SIZE]) {
    int n = 0;
    for (int shift = 24; shift >= 8; shift -= 8) {
        char c = char((code >> shift) & 0xFF);
        if (!c) break;
        out[n++] = c;
    }
    out[n] = 0;
}

}  // namespace file_text

using file_text::CodeFromText;
using file_text::CopyBounded;
using file_text::TextFromCode;

void FailFileWritesAfter(int32_t writesBefore) { g_writesBeforeFailure = writesBefore; }

// ---- FileSpec ----------------------------------------------------------------

int16_t FileSpecEquals(const FileSpec& a, const FileSpec& b) {
    // The comparison is bounded by each field's size, so a field filled to its last byte needs no
    // terminator. It is by exact bytes: names that differ in case are different.
    return std::strncmp(a.directory, b.directory, sizeof a.directory) == 0 &&
           std::strncmp(a.name, b.name, sizeof a.name) == 0 &&
           std::strncmp(a.extension, b.extension, sizeof a.extension) == 0;
}

void FileSpecClear(FileSpec* spec) {
    std::memset(spec, 0, sizeof *spec);
    spec->extension[0] = '.';
}

// Without an extension *code keeps the caller's value and the answer is still 0, so the caller
// must set a default beforehand.
int16_t FileSpecTypeCode(const FileSpec& spec, uint32_t* code) {
    if (spec.extension[0]) {
        uint32_t c = 0;
        for (int i = 0; i < 4; ++i) c = (c << 8) | uint8_t(spec.extension[i]);
        *code = c;
    }
    return 0;
}

void FileSpecJoinName(const FileSpec& spec, char* out, int32_t size) {
    if (size <= 0) return;
    // Nothing is put between name and extension, so a dot appears only when one of the fields
    // holds it. The precisions stop the reading at the end of each field.
    std::snprintf(out, size_t(size), "%.*s%.*s", int(sizeof spec.name), spec.name, int(sizeof spec.extension),
                  spec.extension);
}

int16_t FileAccessAllowed(O_FileStream*, int16_t) { return 1; }
int16_t FileTypeAllowed(O_FileStream*) { return 1; }

// Copies whole fields and not just their text, so each buffer must be as large as the matching
// FileSpec field.
int16_t SplitFileSpec(const O_FileStream* stream, char* dir, char* baseName, char* ext) {
    FileSpec spec;
    stream->GetFileSpec(&spec);
    std::memcpy(dir, spec.directory, sizeof spec.directory);
    std::memcpy(baseName, spec.name, sizeof spec.name);
    std::memcpy(ext, spec.extension, sizeof spec.extension);
    return 0;
}

// ---- Creation -----------------------------------------------------------------

int16_t O_FileStream::Init(int16_t modeWord, uint32_t type, uint32_t creator, const char* filter,
                           const char* title) {
    // The low four bits choose the dialog mode. Modes 1 to 3 make a writing stream and the others
    // a reading one.
    int16_t dialog = int16_t(modeWord & 15);
    O_Stream::Init(dialog >= 1 && dialog <= 3 ? STREAM_WRITE : STREAM_READ);
    dialogMode = dialog;
    offerNew = int16_t(modeWord & FILE_OFFER_NEW);
    file = nullptr;
    open = 0;
    directory[0] = 0;
    // This default does not set flag 2, so GetName and GetFileName still answer with empty text.
    // GetPath looks at the name itself and would use it.
    CopyBounded(name, "Untitled", sizeof name);
    flags = 0;
    nameConfirmed = 0;
    if (!CopyBounded(dialogTitle, title, sizeof dialogTitle)) dialogTitle[0] = 0;
    creatorCode = creator;
    typeCode = type;
    TextFromCode(type, extension);
    TextFromCode(type, defaultExtension);
    // Flag 1 says that the stream has an extension. Being set before AddType below, it keeps that
    // call from choosing the type again.
    if (type != 0) flags |= 1;
    filterList = nullptr;
    firstFilterLength = 0;
    AddType(type, filter ? filter : "");
    firstFilterLength = int16_t(filter ? std::strlen(filter) : 0);
    baseFile = nullptr;
    // An offset of -1 equals no valid position, which makes SeekFile seek.
    fileOffset = -1;
    SetCursorShape(CURSOR_BUSY);
    return 0;
}

// Splits "C:\PLANS\HOUSE.PLN" into "C:\PLANS\", "HOUSE" and "PLN". The dot is looked for after the
// last separator, so a dot in a folder name does not count.
int16_t O_FileStream::InitFromPath(const char* path) {
    Init(FILE_MODE_NO_DIALOG | FILE_OFFER_NEW, 0, OWN_CREATOR_CODE, "", "");
    if (!path) return -1;
    // The name part starts after the last separator; its last dot decides.
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    const char* dot = LastDot(start);
    size_t dirLen = size_t(start - path);
    size_t nameLen = dot ? size_t(dot - start) : std::strlen(start);
    const char* ext = dot ? dot + 1 : "";
    // A part that is too long is refused, not cut, since a cut one would name another file. The
    // buffers below rely on this check.
    if (dirLen + 1 > sizeof directory || nameLen + 1 > sizeof name || std::strlen(ext) + 1 > sizeof extension)
        return -1;
    char dir[FILE_DIR_SIZE], base[FILE_NAME_SIZE];
    std::memcpy(dir, path, dirLen);
    dir[dirLen] = 0;
    std::memcpy(base, start, nameLen);
    base[nameLen] = 0;
    if (SetPathParts(dir, base, ext) != 0) return -1;
    if (!ext[0]) flags &= ~1;
    typeCode = CodeFromText(ext);
    return 0;
}

// Close must run first, as it still writes out the block. Its answer is dropped here, so a caller
// who wants to know whether the last bytes arrived calls Close beforehand.
void O_FileStream::Destroy() {
    if (open) Close();
    if (filterList) filterList->Destroy();
    filterList = nullptr;
    O_Stream::Destroy();
}

// ---- Naming -------------------------------------------------------------------

int16_t O_FileStream::SetName(const char* text) {
    // Text from the last dot on is dropped and the extension field stays as it was: "PLAN.OLD"
    // sets the name "PLAN".
    if (!text) return -1;
    const char* dot = LastDot(text);
    size_t n = dot ? size_t(dot - text) : std::strlen(text);
    if (n + 1 > sizeof name) return -1;
    std::memcpy(name, text, n);
    name[n] = 0;
    flags |= 2;
    nameConfirmed = 1;
    return 0;
}

void O_FileStream::GetName(char* out, int32_t size) const {
    if (size <= 0) return;
    out[0] = 0;
    // Until a name has been set, or when it does not fit the buffer, the caller gets empty text.
    if (flags & 2) CopyBounded(out, name, size_t(size));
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

void O_FileStream::AppendToName(const char* suffix) {
    size_t s = suffix ? std::strlen(suffix) : 0;
    if (!(flags & 2) || s < 1 || s > 6) return;
    size_t n = std::strlen(name);
    // The result is held to eight characters by giving up the end of the name: "HOUSEPLAN" with
    // "_1" keeps six characters and becomes "HOUSEP_1", while "HOUSE" becomes "HOUSE_1".
    size_t at = n + s < 8 ? n : 8 - s;
    std::memcpy(name + at, suffix, s);
    name[at + s] = 0;
}

// The lengths of directory, name and extension are checked before a field changes, so a refused
// call leaves the old path whole.
int16_t O_FileStream::SetPathParts(const char* dir, const char* baseName, const char* ext) {
    size_t d = dir ? std::strlen(dir) : 0;
    // An empty directory stays empty, as a separator there would turn a relative path into a
    // rooted one. "C:" becomes "C:\", and the extra character is counted in the size check.
    bool addSeparator = d >= 2 && dir[d - 1] != '\\' && dir[d - 1] != '/';
    if (d + (addSeparator ? 1 : 0) + 1 > sizeof directory) return -1;
    if (!baseName || std::strlen(baseName) + 1 > sizeof name) return -1;
    if (ext && std::strlen(ext) + 1 > sizeof extension) return -1;
    CopyBounded(titleBuffer, baseName, sizeof titleBuffer);
    CopyBounded(name, baseName, sizeof name);
    flags |= 2;
    nameConfirmed = 1;
    CopyBounded(directory, dir, sizeof directory);
    if (addSeparator) {
        directory[d] = '\\';
        directory[d + 1] = 0;
    }
    // An empty extension leaves the previous one and its flag in place.
    if (ext && ext[0]) {
        CopyBounded(extension, ext, sizeof extension);
        flags |= 1;
    }
    return 0;
}

int16_t O_FileStream::GetPath(char* out, int32_t size) const {
    if (size <= 0) return -1;
    out[0] = 0;
    if (!name[0]) return -1;
    int n = extension[0] ? std::snprintf(out, size_t(size), "%s%s.%s", directory, name, extension)
                         : std::snprintf(out, size_t(size), "%s%s", directory, name);
    // Paths stay within 255 characters, whatever the caller's buffer holds.
    if (n < 0 || n >= size || n >= FILE_PATH_SIZE) {
        out[0] = 0;
        return -1;
    }
    return 0;
}

void O_FileStream::AddType(uint32_t type, const char* filter) {
    // The first type other than zero sets the extension; later calls add just their filter text.
    if (!(flags & 1) && type != 0) {
        typeCode = type;
        TextFromCode(type, extension);
        TextFromCode(type, defaultExtension);
        flags |= 1;
    }
    if (!filter) return;
    if (!filterList) {
        filterList = new O_Array;
        if (!filterList || filterList->Init(0, 1, 32) != 0) {
            if (filterList) filterList->Destroy();
            filterList = nullptr;
            return;
        }
    }
    // The old terminator is overwritten: one terminator ends the whole text.
    int32_t old = filterList->Count();
    // With "*.A" held, the count is 4 and the new text starts at index 3, over the terminator.
    // Adding another three characters makes the count 7.
    int32_t start = old > 0 ? old - 1 : 0;
    int32_t add = int32_t(std::strlen(filter));
    if (filterList->SetCount(start + add + 1) != 0) {
        // When the list cannot grow, the whole filter text is given up, not just the new part.
        filterList->Destroy();
        filterList = nullptr;
        firstFilterLength = 0;
        return;
    }
    std::memcpy(static_cast<char*>(filterList->Data()) + start, filter, size_t(add) + 1);
    if (firstFilterLength == 0) firstFilterLength = int16_t(add > INT16_MAX ? INT16_MAX : add);
}

int16_t O_FileStream::GetFolderId(int16_t* volume, int32_t* folder) const {
    if (volume) *volume = 0;
    if (folder) *folder = 0;
    return 0;
}

int16_t O_FileStream::GetFileSpec(FileSpec* out) const {
    // Clearing first leaves zeros behind short texts. SplitFileSpec copies those bytes too.
    std::memset(out, 0, sizeof *out);
    CopyBounded(out->directory, directory, sizeof out->directory);
    CopyBounded(out->name, name, sizeof out->name);
    CopyBounded(out->extension, extension, sizeof out->extension);
    return 0;
}

int16_t O_FileStream::SetFromSpec(const FileSpec& spec) {
    char dir[FILE_DIR_SIZE], base[FILE_NAME_SIZE], ext[FILE_EXT_SIZE];
    // The precision leaves room for a terminator, so a spec field without one is cut by a
    // character and not read past its end.
    std::snprintf(dir, sizeof dir, "%.*s", int(sizeof spec.directory) - 1, spec.directory);
    std::snprintf(base, sizeof base, "%.*s", int(sizeof spec.name) - 1, spec.name);
    std::snprintf(ext, sizeof ext, "%.*s", int(sizeof spec.extension) - 1, spec.extension);
    return SetPathParts(dir, base, ext);
}

int16_t O_FileStream::IsSameFile(const FileSpec& spec) const {
    FileSpec mine;
    GetFileSpec(&mine);
    // Compares the names as text; two different paths to one file count as different.
    return FileSpecEquals(mine, spec);
}

// ---- Open and close -------------------------------------------------------------

int16_t O_FileStream::Open() {
    if (open) {
        ShowAlert("This file is already open!");
        return 1;
    }
    char path[FILE_PATH_SIZE];
    if (GetPath(path, sizeof path) != 0) return 1;
    // Read-only is the owner's write bit, so a program run by root still
    // never writes over a file the user protected.
    int writable = MappedFileWritable(path);
    std::FILE* f = nullptr;
    if (mode == STREAM_WRITE) {
        // "wb+" creates the file or empties an existing one. It also permits reading, which
        // MoveBlocks needs on a writing stream.
        if (writable != 0) f = OpenMappedFile(path, "wb+");
    } else if (writable == 1 && (f = OpenMappedFile(path, "rb+"))) {
    } else if ((f = OpenMappedFile(path, "rb"))) {
        // The file could be opened for reading alone, and the stream remembers it.
        readOnly = 1;
    }
    if (!f) return 1;
    file = f;
    open = 1;
    position = 0;
    // A file that cannot seek (a pipe) takes every position at once, so that
    // a seek that fails shows where it is asked for.
    seekable = int16_t(std::fseek(f, 0, SEEK_SET) == 0 ? 1 : 0);
    fileOffset = 0;
    lastWrite = 0;
    // The length is unknown until GetLength measures it.
    knownLength = -1;
    blockCount = 0;
    pendingFrom = pendingTo = 0;
    sendFailed = 0;
    chunkLength = NO_CHUNK;
    return 0;
}

// The order matters: pending bytes go out while the block and the file still exist, then the block
// is freed, then the file is closed. A second call finds no file and answers 0.
int16_t O_FileStream::Close() {
    nameConfirmed = 1;
    open = 0;
    SendPending();
    // Also true when an earlier send failed, which callers such as FillBlock do not pass on. Close
    // is where that loss is reported.
    bool lost = sendFailed != 0;
    DropBlock();
    if (!file) return 0;
    int r = std::fclose(file);
    file = nullptr;
    fileOffset = -1;
    knownLength = -1;
    return int16_t(r == 0 && !lost ? 0 : -1);
}

// Answers 0 when the file opens for reading and -1 otherwise, so it cannot be used as a truth
// value.
int16_t O_FileStream::Exists() const {
    char path[FILE_PATH_SIZE];
    if (!(flags & 2) || GetPath(path, sizeof path) != 0) return -1;
    std::FILE* f = OpenMappedFile(path, "r");
    if (!f) return -1;
    std::fclose(f);
    return 0;
}

// ---- Byte moves -------------------------------------------------------------------

int16_t O_FileStream::SeekFile(int32_t at, int16_t forWrite) {
    if (!file || at < 0) return 1;
    // A change between reading and writing needs a seek even at the same offset: stdio requires
    // one between the two on an update stream. Otherwise a matching offset saves the call.
    if (fileOffset != at || lastWrite != forWrite) {
        if (std::fseek(file, at, SEEK_SET) != 0) {
            fileOffset = -1;
            return 1;
        }
        fileOffset = at;
    }
    lastWrite = forWrite;
    return 0;
}

// Pending bytes are thrown away here, so SendPending has to come first.
void O_FileStream::DropBlock() {
    PoolFree(block);
    block = nullptr;
    blockCount = 0;
    pendingFrom = pendingTo = 0;
}

int16_t O_FileStream::SendPending() {
    if (pendingTo <= pendingFrom) return 0;
    // Pending bounds are file positions with the end excluded. With the block starting at 1000 and
    // 1200 to 1300 pending, 100 bytes go out from offset 200 in the block.
    const uint8_t* from = block + (pendingFrom - blockStart);
    size_t n = size_t(pendingTo - pendingFrom);
    bool sent = SeekFile(int32_t(pendingFrom), 1) == 0 && std::fwrite(from, 1, n, file) == n;
    if (sent) {
        fileOffset = pendingTo;
    } else {
        // Where the failed write left the file, its length and its bytes are unknown.
        fileOffset = knownLength = -1;
        blockCount = 0;
        sendFailed = 1;
    }
    // Cleared after a failure as well, so the same bytes are not tried again; sendFailed keeps the
    // record.
    pendingFrom = pendingTo = 0;
    return int16_t(sent ? 0 : 1);
}

int16_t O_FileStream::FillBlock(int32_t at) {
    if (!file) return 1;
    // The read below overwrites the block, so bytes waiting in it must leave first.
    SendPending();
    // Marking the block empty before anything can fail keeps old bytes from being served for the
    // new position.
    blockCount = 0;
    if (!block) block = static_cast<uint8_t*>(PoolAllocate(BLOCK_BYTES, false));
    if (!block || SeekFile(at, 0) != 0) return 1;
    size_t got = std::fread(block, 1, BLOCK_BYTES, file);
    fileOffset = at + int64_t(got);
    blockStart = at;
    // Near the end of the file fewer bytes arrive, perhaps none, and that still answers 0. ReadAt
    // works out the shortfall.
    blockCount = int32_t(got);
    return 0;
}

int16_t O_FileStream::ReadAt(int32_t at, void* bytes, int32_t count, int32_t* got) {
    int32_t arrived = 0;
    auto answer = [&](int32_t n) {
        if (got) *got = n;
        return int16_t(n == count ? 0 : 1);
    };
    if (count > 0 && count < BLOCK_BYTES && at >= 0) {
        bool inBlock = blockCount > 0 && at >= blockStart && int64_t(at) + count <= blockStart + blockCount;
        if (inBlock || FillBlock(at) == 0) {
            // Asking for 50 bytes at 100 in a file of 130 delivers 30, and answer then reports 1
            // with got set to 30.
            arrived = int32_t(std::min<int64_t>(count, blockStart + blockCount - at));
            std::memcpy(bytes, block + (at - blockStart), size_t(arrived));
            return answer(arrived);
        }
    }
    // A direct read takes its bytes from the file, so it must already hold what was waiting in the
    // block.
    SendPending();
    if (SeekFile(at, 0) != 0) return answer(0);
    arrived = count > 0 ? int32_t(std::fread(bytes, 1, size_t(count), file)) : 0;
    fileOffset = at + int64_t(arrived);
    return answer(arrived);
}

// Begins an empty block at a position without reading the file. WriteAt gets here after its
// SendPending, so no waiting bytes are lost.
bool O_FileStream::StartBlock(int32_t at) {
    if (!block) block = static_cast<uint8_t*>(PoolAllocate(BLOCK_BYTES, false));
    if (!block) return false;
    blockStart = at;
    blockCount = 0;
    return true;
}

int16_t O_FileStream::WriteAt(int32_t at, const void* bytes, int32_t count) {
    // The sum is made in 64 bits, because in 32 bits it could overflow before the comparison.
    if (int64_t(at) + count > INT32_MAX || !file || at < 0) return 1;
    if (count > 0 && !WriteAllowed()) return 1;
    int64_t end = int64_t(at) + count;
    // A small write that continues the block's bytes stays in the block;
    // any other sends what the block holds first.
    bool small = count > 0 && count < BLOCK_BYTES && seekable;
    // A write may overlap the held bytes or start right at their end, but not leave a gap. With 0
    // to 100 held, a write at 100 joins; one at 101 does not, as byte 100 would be unknown.
    bool continues = small && blockCount > 0 && at >= blockStart && at <= blockStart + blockCount &&
                     end <= blockStart + BLOCK_BYTES;
    if (!continues && SendPending() != 0) return 1;
    if (continues || (small && StartBlock(at))) {
        std::memcpy(block + (at - blockStart), bytes, size_t(count));
        blockCount = int32_t(std::max<int64_t>(blockCount, end - blockStart));
        // One range covers all waiting bytes. If 10 to 20 waits and 40 to 50 is added, 10 to 50
        // goes out; the bytes between are held in the block, so sending them is correct.
        pendingFrom = pendingTo > pendingFrom ? std::min<int64_t>(pendingFrom, at) : at;
        pendingTo = std::max<int64_t>(pendingTo, end);
        // The length counts bytes that still wait in the block, so GetLength can answer without
        // sending them.
        if (knownLength >= 0) knownLength = std::max(knownLength, end);
        return 0;
    }
    if (SeekFile(at, 1) != 0) return 1;
    if (count > 0 && std::fwrite(bytes, 1, size_t(count), file) != size_t(count)) {
        fileOffset = knownLength = -1;  // where the failed write left the file is unknown
        blockCount = 0;
        return 1;
    }
    fileOffset = end;
    if (knownLength >= 0) knownLength = std::max(knownLength, end);
    // The block keeps the bytes the file now holds.
    int64_t from = std::max<int64_t>(at, blockStart), to = std::min<int64_t>(end, blockStart + blockCount);
    // If the block holds 1000 to 1500 and a direct write covers 1200 to 40000, the 300 shared
    // bytes are copied to offset 200. Without this, a later read from the block would return the
    // old ones.
    if (from < to)
        std::memcpy(block + (from - blockStart), static_cast<const uint8_t*>(bytes) + (from - at), size_t(to - from));
    return 0;
}

int16_t O_FileStream::Transfer(void* bytes, int32_t count) {
    SetCursorShape(CURSOR_BUSY);
    if (!file || count < 0 || position < 0) return STREAM_BEYOND_END;
    if (mode == STREAM_WRITE) {
        // A failed write leaves the position where it was. The chunk's end limits reads alone, not
        // writes.
        if (WriteAt(position, bytes, count) != 0) return STREAM_SHORT;
        position += count;
        return STREAM_OK;
    }
    // A read clipped by the chunk's end delivers what is there and answers
    // short, as the memory stream does: half a value is never success. The
    // file's end shows as a short fread, which keeps stdio's buffering.
    int16_t result = STREAM_OK;
    // For a chunk at 100 of length 20, a read of 8 at position 115 delivers 5 bytes and answers
    // STREAM_SHORT. Starting at 120 delivers none, and past 120 the answer is STREAM_BEYOND_END.
    int64_t end = chunkLength != NO_CHUNK ? int64_t(chunkStart) + chunkLength : INT64_MAX;
    if (int64_t(position) + count > end) {
        int64_t left = end - position;
        if (left < 0) return STREAM_BEYOND_END;
        if (left == 0) return STREAM_SHORT;
        count = int32_t(left);
        result = STREAM_SHORT;
    }
    int32_t got = 0;
    if (ReadAt(position, bytes, count, &got) != 0) result = STREAM_SHORT;
    // The position moves by what arrived, also after a short read.
    position += got;
    return result;
}

int16_t O_FileStream::SeekTransfer(void* bytes, int32_t count, int32_t at) {
    int16_t r = SetPosition(at);
    return r != 0 ? r : Transfer(bytes, count);
}

int16_t O_FileStream::SetPosition(int32_t at) {
    // Stored even when the call then fails; Transfer refuses a negative position.
    position = at;
    if (!file) return 0;
    if (at < 0) return -1;
    // Reads and writes seek when they need to (within the block not at all).
    if (seekable) return 0;
    if (std::fseek(file, at, SEEK_SET) != 0) {
        fileOffset = -1;
        return -1;
    }
    fileOffset = at;
    return 0;
}

int16_t O_FileStream::SetMode(int16_t m) {
    // Changes the direction of later transfers without opening the file again. Waiting bytes stay
    // in the block, and the read and write paths send them when needed.
    mode = m;
    return 0;
}

int16_t O_FileStream::GetLength(int32_t* length) {
    *length = 0;
    if (!file) return -1;
    if (knownLength >= 0) {
        *length = int32_t(std::min<int64_t>(knownLength, INT32_MAX));
        return 0;
    }
    // The end of the file is right only once the waiting bytes are in it.
    SendPending();
    if (std::fseek(file, 0, SEEK_END) != 0) {
        fileOffset = -1;
        return -1;
    }
    long end = std::ftell(file);
    *length = end < 0 ? 0 : end > INT32_MAX ? INT32_MAX : int32_t(end);
    fileOffset = end;
    if (end >= 0 && seekable) knownLength = end;
    // Back to the stream's position, where the next transfer starts anyway.
    return int16_t(SeekFile(position < 0 ? 0 : position, lastWrite) == 0 ? 0 : -1);
}

int16_t O_FileStream::SetLength(int32_t) { return 1; }

// Moves count bytes from `from` to `to` through a bounded scratch block,
// copying from the end first when moving up so that nothing is overwritten
// before it was read.
int16_t O_FileStream::MoveBlocks(int32_t from, int32_t to, int32_t count) {
    constexpr int32_t BLOCK = 32 * 1024;
    int32_t size = count < BLOCK ? count : BLOCK;
    auto* block = static_cast<uint8_t*>(PoolAllocate(size_t(size), false));
    if (!block) return STREAM_NO_MEMORY;
    int16_t r = 0;
    for (int32_t done = 0; r == 0 && done < count;) {
        int32_t n = count - done < size ? count - done : size;
        // Moving 100 KB up takes the pieces at offsets 68, 36, 4 and 0 KB; moving down takes them
        // from 0 upwards.
        int32_t offset = to > from ? count - done - n : done;
        r = ReadAt(from + offset, block, n);
        if (r == 0) r = WriteAt(to + offset, block, n);
        done += n;
    }
    PoolFree(block);
    return r;
}

// Makes room by moving the tail up: with length 100, inserting 10 at 40 moves 60 bytes to 50. The
// gap keeps its old bytes until the caller writes there, and the stream's position does not
// change.
int16_t O_FileStream::InsertBytes(int32_t at, int32_t count) {
    int32_t length = 0;
    if (!file || GetLength(&length) != 0) return STREAM_BEYOND_END;
    if (at < 0 || count < 0 || at > length || int64_t(length) + count > INT32_MAX) return STREAM_BEYOND_END;
    // At the end there is no tail to move, and the file is not lengthened; the caller's next write
    // does that.
    if (count == 0 || at == length) return 0;
    return MoveBlocks(at, at + count, length - at);
}

// Moves the tail down over the removed bytes: with length 100, deleting 10 at 40 copies 50 bytes
// from 50 to 40, and 90 to 100 stay behind.
int16_t O_FileStream::DeleteBytes(int32_t at, int32_t count) {
    int32_t length = 0;
    if (!file || GetLength(&length) != 0) return STREAM_BEYOND_END;
    if (at < 0 || count < 0 || int64_t(at) + count > length) return STREAM_BEYOND_END;
    // The file keeps its length: the stale tail lies past every chunk's
    // declared end, where no reader goes.
    if (count == 0 || at + count == length) return 0;
    return MoveBlocks(at + count, at, length - at - count);
}
