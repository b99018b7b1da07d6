#include "walk/observer.h"

#include <algorithm>

#include "core/array.h"
#include "core/fields.h"
#include "core/stream.h"
#include "platform/user.h"
#include "render/observer_motion.h"
#include "world/face.h"

namespace {

void NoOwnerNotice(O_Document*, int16_t, int16_t) {}
uint32_t QueuedInput() { return GetQueueStatus(QS_KEY | QS_MOUSEBUTTON) & 0xFFFF; }

constexpr ObserverHostServices DEFAULT_OBSERVER_HOST_SERVICES = {NoOwnerNotice, QueuedInput};

Fixed WholeFixed(int32_t v) { return Fixed(uint32_t(v) << 16); }

// floor(v + 0.5), kept within 16 bits.
int16_t RoundToShort(Fixed v) { return int16_t(std::clamp<int32_t>(RoundFixed(v), -32768, 32767)); }

Vec3 TripleToRadians(const Vec3& a) { return {TurnsToRadians(a.x), TurnsToRadians(a.y), TurnsToRadians(a.z)}; }
Vec3 TripleToTurns(const Vec3& r) { return {RadiansToTurns(r.x), RadiansToTurns(r.y), RadiansToTurns(r.z)}; }

// Position and radians through the typed fields; angles convert on the way.
int16_t TransferPlacement(O_Stream* stream, Vec3* position, Vec3* angles) {
    if (int16_t r = TransferField(stream, position, FIELD_POSITION)) return r;
    Vec3 radians = TripleToRadians(*angles);
    if (int16_t r = TransferField(stream, &radians, FIELD_ROTATION)) return r;
    if (stream->GetMode() == STREAM_READ) *angles = TripleToTurns(radians);
    return 0;
}

}  // namespace

ObserverHostServices ObserverHooks = DEFAULT_OBSERVER_HOST_SERVICES;

ObserverHostServices InstallObserverHostServices(const ObserverHostServices& services) {
    ObserverHostServices previous = ObserverHooks;
    ObserverHooks.ownerNotice = services.ownerNotice ? services.ownerNotice : DEFAULT_OBSERVER_HOST_SERVICES.ownerNotice;
    ObserverHooks.inputArrived =
        services.inputArrived ? services.inputArrived : DEFAULT_OBSERVER_HOST_SERVICES.inputArrived;
    return previous;
}

void PathBeep() { WalkSoundPlayer(SOUND_BEEP); }

Fixed TurnsToRadians(Fixed angle) { return FixedDiv(FixedMul(angle, FIXED_PI), FIXED_128); }
Fixed RadiansToTurns(Fixed radians) { return FixedDiv(FixedMul(radians, FIXED_128), FIXED_PI); }

// ---- O_PathPoint

int16_t O_PathPoint::Serialize(O_Stream* stream) { return TransferPlacement(stream, &position, &angles); }

void O_PathPoint::Set(const Vec3& p, const Vec3& a) {
    position = p;
    angles = a;
}

void O_PathPoint::Get(Vec3* p, Vec3* a) const {
    if (p) *p = position;
    if (a) *a = angles;
}

void O_PathPoint::CopyFrom(const O_PathPoint* other) { Set(other->position, other->angles); }

void O_PathPoint::SetDefaults() { Set({}, {}); }

O_PathPoint* NewPathPoint(const Vec3& position, const Vec3& angles) {
    O_PathPoint* point = new O_PathPoint;
    if (point) point->Set(position, angles);
    return point;
}

void DestroyPathList(O_Array*& list) {
    if (!list) return;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (O_PathPoint* p = *list->At<O_PathPoint*>(i)) p->Destroy();
    DestroyArray(list);
}

// ---- O_Observer: placement

void O_Observer::Init(O_World* w) {
    owner = nullptr;
    O_RenderContext::Init(w);
    recording = 0;
    pathIndex = 0;
    position = previousPosition = {};
    angles = previousAngles = {};
    pathPoints = NewArray(0, sizeof(O_PathPoint*), 4);
}

void O_Observer::Destroy() {
    ClearPath();
    DestroyArray(pathPoints);
    O_RenderContext::Destroy();
}

void O_Observer::SetPosition(int16_t x, int16_t y, int16_t z) {
    previousPosition = position;
    position = {WholeFixed(x), WholeFixed(y), WholeFixed(z)};
    O_RenderContext::SetPosition(x, y, z);
}

void O_Observer::SetPositionFixed(Fixed x, Fixed y, Fixed z) {
    SetPosition(RoundToShort(x), RoundToShort(y), RoundToShort(z));
}

void O_Observer::SetOrientation(int16_t r, int16_t p, int16_t h) {
    previousAngles = angles;
    angles = {WholeFixed(r), WholeFixed(p), WholeFixed(h)};
    O_RenderContext::SetAngles(r, p, h);
}

void O_Observer::SetOrientationFixed(Fixed r, Fixed p, Fixed h) {
    SetOrientation(RoundToShort(r), RoundToShort(p), RoundToShort(h));
}

void O_Observer::SetPlacement(const Vec3& p, const Vec3& a) {
    SetPositionFixed(p.x, p.y, p.z);
    SetOrientationFixed(a.x, a.y, a.z);
    if (recording == 1) AppendPathPoint();
}

void O_Observer::GetPlacement(Vec3* p, Vec3* radians) const {
    if (p) *p = position;
    if (radians)
        *radians = {FixedMul(angles.x, RADIANS_PER_TURN_UNIT), FixedMul(angles.y, RADIANS_PER_TURN_UNIT),
                    FixedMul(angles.z, RADIANS_PER_TURN_UNIT)};
}

void O_Observer::SavePrevious() {
    previousPosition = position;
    previousAngles = angles;
}

void O_Observer::CopyBack() {
    const int16_t* whole = O_RenderContext::position;
    position = {WholeFixed(whole[0]), WholeFixed(whole[1]), WholeFixed(whole[2])};
    angles = {WholeFixed(roll), WholeFixed(pitch), WholeFixed(heading)};
}

void O_Observer::Level() {
    SavePrevious();
    O_RenderContext::Level();
    angles = {WholeFixed(roll), WholeFixed(pitch), WholeFixed(heading)};
}

void O_Observer::Move(int16_t forward, int16_t sideways, int16_t up, int16_t turnHeading, int16_t turnPitch,
                      int16_t turnRoll) {
    SavePrevious();
    O_RenderContext::Move(forward, sideways, up, turnHeading, turnPitch, turnRoll);
    CopyBack();
    if (recording == 1) AppendPathPoint();
}

void O_Observer::MoveWithCollision(int16_t forward, int16_t sideways, int16_t up, int16_t turnHeading,
                                   int16_t turnPitch, int16_t turnRoll) {
    SavePrevious();
    O_RenderContext::MoveWithCollision(forward, sideways, up, turnHeading, turnPitch, turnRoll);
    CopyBack();
    if (recording == 1) AppendPathPoint();
}

O_Object3D* O_Observer::EnclosingObjectId() const { return enclosingNode ? enclosingNode->object : nullptr; }

// ---- the path

int32_t O_Observer::PathCount() const { return pathPoints ? pathPoints->Count() : 0; }

O_PathPoint* O_Observer::PathPoint(int32_t index) const {
    O_PathPoint* const* slot = pathPoints ? pathPoints->At<O_PathPoint*>(index) : nullptr;
    return slot ? *slot : nullptr;
}

int32_t O_Observer::AppendPathPoint() {
    // The stored count is 16 bits: a longer recording would not read back.
    if (!pathPoints || PathCount() >= PATH_POINT_LIMIT) return -1;
    O_PathPoint* point = NewPathPoint(position, angles);
    if (!point) return ARRAY_NO_MEMORY;
    int32_t result = pathPoints->Append(&point);
    if (result < 0) point->Destroy();
    return result < 0 ? result : 0;
}

void O_Observer::DeletePathPoint(O_PathPoint* point) {
    if (point) point->Destroy();
}

void O_Observer::ClearPath() {
    if (!pathPoints) return;
    for (int32_t i = 0; i < pathPoints->Count(); ++i) DeletePathPoint(PathPoint(i));
    pathPoints->SetCount(0);
}

void O_Observer::SetRecording(int16_t flag, int16_t clear) {
    recording = flag;
    if (clear == 1) ClearPath();
}

int16_t O_Observer::GoToPathPoint(int32_t index) {
    int32_t n = PathCount();
    if (n == 0) {
        PathBeep();
        return 1;
    }
    int16_t answer = 0;
    int32_t i = index;
    if (i > n - 1) {
        i = n - 1;
        answer = 1;
    } else if (i < 0) {
        i = 0;
        answer = 1;
    }
    pathIndex = int16_t(i);
    const O_PathPoint* point = PathPoint(i);
    Vec3 exact = point->angles;
    SetPlacement(point->position, exact);
    // The picture takes the point's own angles, fractions of smoothing too.
    SetAnglesExact(exact.x, exact.y, exact.z);
    if (answer == 1) PathBeep();
    return answer;
}

void O_Observer::PlayPath() {
    int32_t n = PathCount();
    if (n == 0) return;
    pathPoints->Lock();
    if (pathIndex >= n) pathIndex = 0;
    for (bool stopped = false; !stopped;) {
        for (int32_t i = pathIndex; i < n && !stopped; ++i) {
            pathIndex = int16_t(i);
            const O_PathPoint* point = PathPoint(i);
            SetPlacement(point->position, point->angles);
            ObserverHooks.ownerNotice(owner, OBSERVER_NOTICE_KIND, OBSERVER_NOTICE_MOVED);
            stopped = ObserverHooks.inputArrived() != 0;
        }
        if (!stopped) pathIndex = 0;
    }
    pathPoints->Unlock();
}

void O_Observer::CopyPathRange(O_Array* target, int32_t first, int32_t last) const {
    if (!target) return;
    int32_t n = PathCount();
    if (n == 0) {
        target->SetCount(0);
        return;
    }
    first = std::clamp(first, int32_t(0), n - 1);
    last = std::clamp(last, int32_t(0), n - 1);
    int32_t step = first <= last ? 1 : -1;
    int32_t count = (last - first) * step + 1;
    if (target->SetCount(count) != ARRAY_OK) return;
    for (int32_t k = 0; k < count; ++k) {
        const O_PathPoint* source = PathPoint(first + k * step);
        O_PathPoint* copy = NewPathPoint(source->position, source->angles);
        if (!copy) {
            target->SetCount(k);  // what could be copied
            return;
        }
        target->Set(k, &copy);
    }
}

// ---- the "TPRF" body

int16_t O_Observer::Serialize(O_Stream* stream) {
    if (!stream) return 0;
    if (stream->GetMode() == STREAM_READ)
        ReadBody(stream);
    else
        WriteBody(stream);
    return 0;
}

int16_t O_Observer::WriteBody(O_Stream* stream) {
    int16_t version = OBSERVER_CHUNK_VERSION;
    Vec3 p = position, a = angles;
    int16_t n = int16_t(std::min(PathCount(), PATH_POINT_LIMIT));
    if (int16_t r = stream->TransferValue(&version, VALUE_WORD)) return r;
    if (int16_t r = TransferPlacement(stream, &p, &a)) return r;
    if (int16_t r = stream->TransferValue(&zoomNumerator, VALUE_WORD)) return r;
    if (int16_t r = stream->TransferValue(&zoomDenominator, VALUE_WORD)) return r;
    if (int16_t r = stream->TransferValue(&n, VALUE_WORD)) return r;
    for (int32_t k = 0; k < n; ++k)
        if (int16_t r = PathPoint(k)->Serialize(stream)) return r;
    return 0;
}

int16_t O_Observer::ReadBody(O_Stream* stream) {
    int16_t version = 0;
    if (stream->TransferValue(&version, VALUE_WORD) != 0 || version > OBSERVER_CHUNK_VERSION) return 0;
    // The header is taken whole or not at all: a cut one leaves the Observer.
    Vec3 p = {}, a = {};
    int16_t lens[2] = {}, n = 0;
    if (TransferPlacement(stream, &p, &a) != 0 || stream->TransferValue(&lens[0], VALUE_WORD) != 0 ||
        stream->TransferValue(&lens[1], VALUE_WORD) != 0)
        return 0;
    // The lens divides the projection tables: a word of zero or less takes
    // the default lens.
    if (lens[0] <= 0 || lens[1] <= 0) {
        lens[0] = DEFAULT_LENS_NUMERATOR;
        lens[1] = DEFAULT_LENS_DENOMINATOR;
    }
    zoomNumerator = lens[0];
    zoomDenominator = lens[1];
    SetPositionFixed(p.x, p.y, p.z);
    SetOrientationFixed(a.x, a.y, a.z);

    ClearPath();
    if (stream->TransferValue(&n, VALUE_WORD) != 0 || n <= 0 || !pathPoints) return 0;
    // No more points than the body holds.
    int32_t count = std::min<int32_t>(n, stream->ChunkBytesLeft() / PATH_POINT_BYTES);
    if (pathPoints->SetCount(count) != ARRAY_OK) return 0;
    for (int32_t k = 0; k < count; ++k) {
        O_PathPoint* point = new O_PathPoint;
        if (!point || point->Serialize(stream) != 0) {
            if (point) point->Destroy();
            pathPoints->SetCount(k);
            return 0;
        }
        pathPoints->Set(k, &point);
    }
    return 0;
}
