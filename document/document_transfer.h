// Moving a document to or from its file: the open, the serializer run, the
// close, and on saving the numbered backup that keeps the old file until the
// new one is written whole.
//
// A save onto an existing file first copies it to a backup in the same
// folder (NAME.TMP, then NAME1.TMP, NAME2.TMP, ... with the base name kept
// within 8 characters). After a good save the backup is deleted; after any
// failure the backup is renamed back over the document file in one atomic
// step, so the file on disk is what it was before. Save As onto an existing
// file is protected the same way; onto a new name it makes no backup.
//
// States: 1 done, 2 cancelled, 4 not enough memory, 5 error (the file could
// not be opened, read, written or closed, or no backup could be made),
// 7 a read-only file (after a read, the read succeeded).
#pragma once

#include <cstdint>

class O_FileStream;
class O_Stream;

constexpr int16_t TRANSFER_DONE = 1;
constexpr int16_t TRANSFER_CANCELLED = 2;
constexpr int16_t TRANSFER_NO_MEMORY = 4;
constexpr int16_t TRANSFER_ERROR = 5;
constexpr int16_t TRANSFER_READ_ONLY = 7;

// Transfer types besides the open modes.
constexpr int16_t SAVE_MODE_SAVE = 1;
constexpr int16_t SAVE_MODE_SAVE_AS = 2;

// Candidate backup names tried before the search gives up (state 5).
constexpr int32_t BACKUP_CANDIDATE_LIMIT = 10000;

constexpr const char* READ_ONLY_FORMAT = "\"%s\" is a read-only file, changes cannot be saved to it.";
constexpr const char* BACKUP_KEPT_FORMAT =
    "The file could not be restored. Its previous contents are in \"%s\".";

struct DocumentTransfer {
    O_FileStream* file;  // the document file, its direction already set
    int16_t type;        // SAVE_MODE_SAVE, SAVE_MODE_SAVE_AS or an open mode
    // The document's Serialize, run with the open file (and the progress
    // window around it): 0, or the serializer's failing result.
    int16_t (*serialize)(void* document, O_Stream* stream);
    void* document;
};

// The transfer's state (above).
int16_t TransferDocumentFile(const DocumentTransfer& transfer);

// Names the backup object after the n-th candidate beside the document
// file: 0 the base name itself, then the suffix n put at its end within 8
// characters, always with the extension "TMP". 0, or -1 when it cannot be named.
int16_t SetBackupCandidate(O_FileStream* backup, const O_FileStream* file, int32_t n);

// 1 when a file or directory of that (platform) path exists, whatever its
// permissions.
int16_t PathExists(const char* path);

// The opener tells documents apart by content, not by extension: the third
// big-endian long of the file ("TMDL" a 3-D document, "TCLP" an object
// library). A file that cannot be opened, or holds fewer than 12 bytes,
// answers 0. The file is closed again and its direction kept.
uint32_t DocumentFormType(O_FileStream* file);

// 1 when both file objects name the same file: the same folder, name and
// extension, or two spellings that reach one existing file.
int16_t SameDocumentFile(const O_FileStream* a, const O_FileStream* b);
