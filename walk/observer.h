// O_Observer: the document's camera and the keeper of its walk path. It is a
// render context that mirrors the live placement as Fixed values (whole
// units and whole 1/256 turns), remembers the placement before the last
// change, and, while recording, appends a path point for every change of
// placement. It plays the path back, copies ranges of it, and reads and
// writes itself as the body of the document's "TPRF" chunk.
//
// Angle triples are (roll, pitch, heading), held in a Vec3 as x, y, z.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/object.h"
#include "render/render_context.h"

class O_Array;
class O_Document;
class O_Object3D;
class O_Stream;

// The chunk the document stores the Observer in.
constexpr uint32_t OBSERVER_CHUNK_TAG = 0x54505246;  // "TPRF"
constexpr int16_t OBSERVER_CHUNK_VERSION = 1;
// The body before the first path point, and each point's bytes.
constexpr int32_t OBSERVER_BODY_HEADER = 32;
constexpr int32_t PATH_POINT_BYTES = 24;
// The count is stored in 16 bits: recording stops adding points here.
constexpr int32_t PATH_POINT_LIMIT = 32767;
// The lens a document starts with, and the one a stored lens word of zero or
// less falls back to.
constexpr int16_t DEFAULT_LENS_NUMERATOR = 35;
constexpr int16_t DEFAULT_LENS_DENOMINATOR = 36;
// The notice sent for every point a playback shows.
constexpr int16_t OBSERVER_NOTICE_KIND = 5;
constexpr int16_t OBSERVER_NOTICE_MOVED = 1015;
// The beep of a clamped or empty go-to.
constexpr int16_t SOUND_BEEP = 1;

// The beep of a clamped go-to or an empty path, through the renderer's
// sound player (which the framework installs).
void PathBeep();

// Angle conversions of the chunk: 1/256 turns to radians and back.
constexpr Fixed FIXED_PI = 0x3243F;
constexpr Fixed FIXED_128 = 128 << 16;
Fixed TurnsToRadians(Fixed angle);
Fixed RadiansToTurns(Fixed radians);
// 2 pi / 256 in 16.16, the factor of O_Observer::GetPlacement.
constexpr Fixed RADIANS_PER_TURN_UNIT = 1609;

// What the Observer asks of its surroundings. `ownerNotice` tells the owning
// document's windows that the Observer moved (the document installs its
// broadcast; by default nothing is told). `inputArrived` answers the message
// kinds (keys, mouse buttons) queued since the last question: playback stops
// when it is not 0 (by default the platform's queue status, low word).
struct ObserverHostServices {
    void (*ownerNotice)(O_Document* owner, int16_t kind, int16_t reason);
    uint32_t (*inputArrived)();
};
extern ObserverHostServices ObserverHooks;
// Installs a table (null entries take the defaults); returns the previous one.
ObserverHostServices InstallObserverHostServices(const ObserverHostServices& services);

class O_PathPoint : public O_Object {
public:
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    // Position, then the angles as radians; reading keeps the fractions.
    virtual int16_t Serialize(O_Stream* stream);

    void Set(const Vec3& position, const Vec3& angles);
    void Get(Vec3* position, Vec3* angles) const;
    void CopyFrom(const O_PathPoint* other);
    void SetDefaults();

    Vec3 position = {};
    Vec3 angles = {};  // roll, pitch, heading; 1/256 turn
};

// A new point with the values, or null when memory ran out.
O_PathPoint* NewPathPoint(const Vec3& position, const Vec3& angles);
// Frees every point of a list of point references, then the list.
void DestroyPathList(O_Array*& list);

class O_Observer : public O_RenderContext {
public:
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    // Reads or writes the "TPRF" body by the stream's mode; answers 0.
    virtual int16_t Serialize(O_Stream* stream);
    // Owner null, nothing recorded, zero placement, an empty path. When the
    // path list cannot be made it stays null and the path stays empty.
    void Init(O_World* world) override;
    void Destroy() override;
    void SetPosition(int16_t x, int16_t y, int16_t z) override;
    void SetPositionFixed(Fixed x, Fixed y, Fixed z) override;
    // The render context's angle slot is the Observer's orientation.
    void SetAngles(int16_t roll, int16_t pitch, int16_t heading) override {
        SetOrientation(roll, pitch, heading);
    }
    void Level() override;
    void Move(int16_t forward, int16_t sideways, int16_t up, int16_t turnHeading, int16_t turnPitch,
              int16_t turnRoll) override;
    void MoveWithCollision(int16_t forward, int16_t sideways, int16_t up, int16_t turnHeading,
                           int16_t turnPitch, int16_t turnRoll) override;

    void SetOwner(O_Document* document) { owner = document; }
    // `angles` keeps the values as given; the render context keeps each
    // modulo 256.
    void SetOrientation(int16_t roll, int16_t pitch, int16_t heading);
    void SetOrientationFixed(Fixed roll, Fixed pitch, Fixed heading);
    // Rounded position and angles (1/256 turn); a point when recording.
    void SetPlacement(const Vec3& position, const Vec3& angles);
    // The position, and the angles in radians.
    void GetPlacement(Vec3* position, Vec3* radians) const;

    // 0 or the list's append result; -1 past PATH_POINT_LIMIT points.
    int32_t AppendPathPoint();
    void ClearPath();
    void DeletePathPoint(O_PathPoint* point);
    void SetRecording(int16_t flag, int16_t clear);
    // 0, or 1 (with a beep) when the index was clamped or there is no path.
    int16_t GoToPathPoint(int32_t index);
    // Plays the path in a loop until a key or mouse button is queued.
    void PlayPath();
    // Copies of points first .. last (backwards when first > last), each
    // clamped into the path, into the target list; the caller owns them.
    void CopyPathRange(O_Array* target, int32_t first, int32_t last) const;

    int32_t PathCount() const;
    O_PathPoint* PathPoint(int32_t index) const;
    int16_t PathIndex() const { return pathIndex; }
    O_Object3D* EnclosingObjectId() const;

    // ---- fields, in the record's order
    O_Document* owner = nullptr;
    O_Array* pathPoints = nullptr;  // O_PathPoint*, grow 4
    Vec3 position = {};
    Vec3 previousPosition = {};
    Vec3 angles = {};
    Vec3 previousAngles = {};
    int16_t recording = 0;
    int16_t pathIndex = 0;

protected:
    void SavePrevious();
    // The render context's whole position and angles into the Fixed mirrors.
    void CopyBack();
    int16_t ReadBody(O_Stream* stream);
    int16_t WriteBody(O_Stream* stream);
};
