// TraceLayer: a picture or drawing imported from a file (BMP, DXF or TIFF) and
// shown behind the design views as a template to trace over. The record owns
// its source file object; the group that holds the objects built from the
// file belongs to the document's trace root.
//
// The source file is the framework's file object. Until the framework
// installs its own, the seam below has harmless defaults: no file object can
// be made, so a "TRAC" body read without the framework is dropped (-1).
#pragma once

#include <cstdint>

#include "core/fixed.h"

class O_Object;
class O_Object3D;
class O_Layer;
class O_Stream;

constexpr uint32_t TRACE_CHUNK_TAG = 0x54524143;  // "TRAC"
constexpr uint32_t TRACE_FILE_TAG = 0x46494C45;   // "FILE"

// What the trace layer needs of the framework's file objects and dialogs.
struct TraceFileServiceTable {
    // A new file object with no name and no dialog; null when none can be made.
    O_Object* (*newFile)();
    // Closes the file when open and frees the object.
    void (*destroyFile)(O_Object* file);
    // References are also written and resolved relative to the base stream.
    void (*setBaseFile)(O_Object* file, O_Stream* base);
    // Writes (stream mode 1) or reads the "FPTH" reference chunk; reading
    // answers -1 when the file is found at neither its absolute nor its
    // relative path.
    int16_t (*transferReference)(O_Object* file, O_Stream* stream);
    // The file's name with its extension, terminated, within capacity bytes.
    void (*getFileName)(O_Object* file, char* out, int32_t capacity);
    // The extension as a four-character code with a zero fourth byte.
    uint32_t (*getTypeCode)(O_Object* file);
    // Asks the question with the buttons "Locate" (default) and "Forget":
    // 1 for Locate.
    int16_t (*askLocate)(const char* message);
    // Runs the open dialog titled so, offering BMP, DXF and TIFF, and puts the
    // file object back to no dialog: 0 when a file was chosen.
    int16_t (*runLocateDialog)(O_Object* file, const char* title);
    void (*showAlert)(const char* text);
};

extern TraceFileServiceTable TraceFileServices;
// Installs a table; null entries take the defaults. Returns the previous one.
TraceFileServiceTable InstallTraceFileServices(const TraceFileServiceTable& table);

// The source types a trace may have.
constexpr uint32_t TRACE_TYPE_BMP = 0x424D5000;
constexpr uint32_t TRACE_TYPE_DXF = 0x44584600;
constexpr uint32_t TRACE_TYPE_TIF = 0x54494600;

struct TraceLayer {
    O_Object3D* group;
    O_Object* file;
    O_Layer* layer;
    Vec3 viewDirection;
    Fixed scale;

    // A zero-filled, initialised record from the pool; null when memory ran out.
    static TraceLayer* New();
    void Init();
    // Destroys the file object (closing the file) and frees the record; the
    // group is left alone.
    void Destroy();

    void SetGroup(O_Object3D* g) { group = g; }
    O_Object3D* GetGroup() const { return group; }
    void SetFile(O_Object* f) { file = f; }
    O_Object* GetFile() const { return file; }
    void SetLayer(O_Layer* l) { layer = l; }
    O_Layer* GetLayer() const { return layer; }
    void SetViewDirection(const Vec3& d) { viewDirection = d; }
    void GetViewDirection(Vec3* out) const { *out = viewDirection; }
    void SetScale(Fixed s) { scale = s; }
    Fixed GetScale() const { return scale; }

    // Writes or reads the "TRAC" body on the document's stream: 0, a field's
    // failure, or -1 for a source file that is missing, unusable or absent.
    int16_t Serialize(O_Stream* stream);

private:
    int16_t ReadFile(O_Stream* stream);
};
