/*
 * Keeps a trace layer's record and moves it to and from a stream, reaching its source file only
 * through a replaceable table of functions. Serialize handles both directions: the view direction
 * comes first, then tagged chunks for the group's placement and the file reference. On reading,
 * ReadFile resolves the reference, asks the user to locate a missing file and checks its type. The
 * record owns its file object, which is released when it is replaced or the record destroyed.
 */
#include "design/trace_layer.h"

#include <cstdio>
#include <new>

#include "core/fields.h"
#include "core/placement.h"
#include "core/stream.h"
#include "platform/pool.h"
#include "world/object3d.h"

namespace {

// With these defaults no file object can be made, so reading a reference fails at once, without a
// prompt.
O_Object* NoFile() { return nullptr; }
void NoDestroy(O_Object*) {}
void NoBase(O_Object*, O_Stream*) {}
int16_t NoReference(O_Object*, O_Stream*) { return -1; }
void NoName(O_Object*, char* out, int32_t capacity) {
    if (out && capacity > 0) out[0] = 0;
}
uint32_t NoType(O_Object*) { return 0; }
int16_t Forget(const char*) { return 0; }
int16_t Cancel(O_Object*, const char*) { return 1; }
void NoAlert(const char*) {}

// The entries are matched by position, so their order must follow the fields of
// TraceFileServiceTable.
constexpr TraceFileServiceTable DEFAULTS = {NoFile, NoDestroy, NoBase, NoReference, NoName,
                                            NoType, Forget,    Cancel, NoAlert};

// A null entry falls back to the default, not to the function installed before it.
template <class T>
void Take(T& slot, T given, T fallback) { slot = given ? given : fallback; }

constexpr int32_t NAME_CAPACITY = 80;
// Room for the longest message: 55 fixed characters and a name of at most 79 make 134, plus the
// terminator.
constexpr int32_t MESSAGE_CAPACITY = 200;

}  // namespace

TraceFileServiceTable TraceFileServices = DEFAULTS;

TraceFileServiceTable InstallTraceFileServices(const TraceFileServiceTable& t) {
    // Copied before any slot changes, so a caller can install the returned table later to restore
    // the earlier services.
    TraceFileServiceTable previous = TraceFileServices;
    TraceFileServiceTable& s = TraceFileServices;
    Take(s.newFile, t.newFile, DEFAULTS.newFile);
    Take(s.destroyFile, t.destroyFile, DEFAULTS.destroyFile);
    Take(s.setBaseFile, t.setBaseFile, DEFAULTS.setBaseFile);
    Take(s.transferReference, t.transferReference, DEFAULTS.transferReference);
    Take(s.getFileName, t.getFileName, DEFAULTS.getFileName);
    Take(s.getTypeCode, t.getTypeCode, DEFAULTS.getTypeCode);
    Take(s.askLocate, t.askLocate, DEFAULTS.askLocate);
    Take(s.runLocateDialog, t.runLocateDialog, DEFAULTS.runLocateDialog);
    Take(s.showAlert, t.showAlert, DEFAULTS.showAlert);
    return previous;
}

TraceLayer* TraceLayer::New() {
    void* block = PoolAllocate(sizeof(TraceLayer), true);
    if (!block) return nullptr;
    TraceLayer* record = new (block) TraceLayer{};
    record->Init();
    return record;
}

void TraceLayer::Init() {
    group = nullptr;
    file = nullptr;
    layer = nullptr;
    viewDirection = {0, 0, FIXED_ONE};
    scale = FIXED_ONE;
}

void TraceLayer::Destroy() {
    // Only the file is released; the group and layer pointers are left alone. The record itself is
    // gone after PoolFree, so the caller must drop its pointer.
    if (file) TraceFileServices.destroyFile(file);
    file = nullptr;
    PoolFree(this);
}

int16_t TraceLayer::Serialize(O_Stream* stream) {
    int16_t result = TransferField(stream, &viewDirection, FIELD_POSITION);
    if (result != 0) return result;
    if (stream->GetMode() != STREAM_READ) {
        if (group && group->localPlacement) {
            result = stream->BeginChunk(POSITION_CHUNK_TAG);
            if (result != 0) return result;
            // A placement that did not reach the file is a failed save.
            result = group->localPlacement->Transfer(stream);
            // The chunk is closed even when the transfer failed, and the earlier error takes
            // precedence over the closing one.
            int16_t closed = stream->EndChunk();
            if (result == 0) result = closed;
            if (result != 0) return result;
        }
        // A record without a source writes no reference rather than a broken one.
        if (!file) return 0;
        TraceFileServices.setBaseFile(file, stream);
        result = stream->BeginChunk(TRACE_FILE_TAG);
        if (result != 0) return result;
        result = TraceFileServices.transferReference(file, stream);
        int16_t closed = stream->EndChunk();
        return result != 0 ? result : closed;
    }
    bool sawFile = false;
    while (result == 0) {
        uint32_t tag = stream->ReadChunkHeader();
        if (tag == 0) break;
        if (tag == POSITION_CHUNK_TAG) {
            // The placement is read into a temporary so that the chunk is consumed even when there
            // is no group to receive it.
            O_Placement* temporary = new O_Placement;
            if (!temporary) {
                stream->EndChunk();
                return -4;
            }
            temporary->Init();
            temporary->Transfer(stream);
            if (group && group->localPlacement) {
                group->localPlacement->CopyFrom(*temporary);
                group->Rebuild();
            }
            temporary->Free();
        } else if (tag == TRACE_FILE_TAG) {
            // Set before the result is known. It tells a reference found in this stream from a
            // file the record already held, which does not count as a source.
            sawFile = true;
            result = ReadFile(stream);
        }
        // Runs for each tag, so unknown chunks are passed over and a failed ReadFile still leaves
        // its chunk closed before the loop ends.
        stream->EndChunk();
    }
    // A body without a source cannot be shown or saved again.
    if (result == 0 && (!sawFile || !file)) result = -1;
    return result;
}

int16_t TraceLayer::ReadFile(O_Stream* stream) {
    // A second reference replaces the first, which the record owns.
    if (file) {
        TraceFileServices.destroyFile(file);
        file = nullptr;
    }
    // From here on a failure leaves the new object in the record, where Destroy releases it.
    file = TraceFileServices.newFile();
    if (!file) return -1;
    TraceFileServices.setBaseFile(file, stream);
    // The result is held back until the name has been fetched, since both the prompt and the type
    // alert need it.
    int16_t found = TraceFileServices.transferReference(file, stream);
    char name[NAME_CAPACITY];
    TraceFileServices.getFileName(file, name, NAME_CAPACITY);
    name[NAME_CAPACITY - 1] = 0;
    char message[MESSAGE_CAPACITY];
    if (found != 0) {
        snprintf(message, sizeof message, "Trace layer \"%s\" is missing. Do you want to locate it?", name);
        if (!TraceFileServices.askLocate(message)) return -1;
        snprintf(message, sizeof message, "Locate %s", name);
        if (TraceFileServices.runLocateDialog(file, message) != 0) return -1;
        // The user may have picked a different file, so the name is fetched again for the alert
        // below.
        TraceFileServices.getFileName(file, name, NAME_CAPACITY);
        name[NAME_CAPACITY - 1] = 0;
    }
    uint32_t type = TraceFileServices.getTypeCode(file);
    // Located files pass through the same type check as those found directly.
    if (type != TRACE_TYPE_BMP && type != TRACE_TYPE_DXF && type != TRACE_TYPE_TIF) {
        snprintf(message, sizeof message, "\"%s\" does not have a valid filetype and cannot be loaded.", name);
        TraceFileServices.showAlert(message);
        return -1;
    }
    return 0;
}
