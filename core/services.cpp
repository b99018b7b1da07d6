/*
 * Keeps the installed service table and the memory state, supplies do-nothing defaults, and
 * decides when the busy cursor shows a new frame. The table starts as the defaults, and installing
 * replaces it slot by slot. The animation keeps its state in the caller's record and takes time
 * from a passed function, so real and fake clocks run the same code.
 */
#include "core/services.h"

#include <chrono>

namespace {

int16_t storedMemoryCheckFlag = 1;

void NoCursor(int16_t) {}
void IgnoreProgressValue(int32_t) {}
int32_t NoProgressCurrent() { return 0; }
int16_t NoProgressAdvance(int16_t) { return 0; }
void StoreMemoryCheckFlag(int16_t flag) { storedMemoryCheckFlag = flag; }

constexpr CoreServiceTable DEFAULTS = {
    NoCursor, IgnoreProgressValue, NoProgressCurrent, NoProgressAdvance, StoreMemoryCheckFlag,
};

template <class F>
void TakeOrDefault(F& slot, F given, F fallback) {
    slot = given ? given : fallback;
}

// a - b as a signed difference, right across the 32-bit wrap.
int32_t TickDifference(uint32_t a, uint32_t b) { return int32_t(a - b); }

}  // namespace

// Initialised from a constant, so it is usable even by constructors that run before main.
CoreServiceTable CoreServices = DEFAULTS;
int16_t MemoryState = 0;

CoreServiceTable InstallCoreServices(const CoreServiceTable& s) {
    CoreServiceTable previous = CoreServices;
    TakeOrDefault(CoreServices.setCursorShape, s.setCursorShape, DEFAULTS.setCursorShape);
    TakeOrDefault(CoreServices.progressSetCurrent, s.progressSetCurrent, DEFAULTS.progressSetCurrent);
    TakeOrDefault(CoreServices.progressCurrent, s.progressCurrent, DEFAULTS.progressCurrent);
    TakeOrDefault(CoreServices.progressAdvance, s.progressAdvance, DEFAULTS.progressAdvance);
    TakeOrDefault(CoreServices.setMemoryCheckFlag, s.setMemoryCheckFlag, DEFAULTS.setMemoryCheckFlag);
    return previous;
}

const CoreServiceTable& DefaultCoreServices() { return DEFAULTS; }

int16_t CheckFreeMemory() { return 0; }

void RestoreMemoryReserve() { MemoryState = 0; }

int16_t MemoryCheckFlag() { return storedMemoryCheckFlag; }

uint32_t SteadyTicks() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Dividing by 16 before the cut to 32 bits lets the count wrap cleanly; 1000 ms give 62 ticks.
    return uint32_t(uint64_t(ms.count()) >> 4);
}

int16_t StepCursorShape(BusyCursorState& state, int16_t id, TickSource ticks) {
    if (id != CURSOR_BUSY) {
        // Recording another id here is what makes the next busy call start a new delay.
        state.currentId = id;
        bool own = id >= CURSOR_PROGRAM_FIRST && id <= CURSOR_PROGRAM_LAST;
        if (id == CURSOR_IBEAM || id == CURSOR_CROSS || own) return id;
        return CURSOR_ARROW;
    }
    if (state.currentId != CURSOR_BUSY) {
        state.currentId = CURSOR_BUSY;
        uint32_t now = ticks();
        state.lastFrameTime = now;
        state.startTime = now + BUSY_START_DELAY;
    }
    // The first busy call reads the clock twice, so a source that steps on each reading moves two
    // steps.
    uint32_t now = ticks();
    if (TickDifference(now, state.startTime) <= 0) return -1;
    if (TickDifference(now, state.lastFrameTime) <= int32_t(BUSY_FRAME_GAP)) return -1;
    int16_t frame = int16_t(CURSOR_BUSY + state.frameIndex);
    state.frameIndex = int16_t((state.frameIndex + 1) % BUSY_FRAME_COUNT);
    // Stored only when a frame shows, so refused calls do not postpone the next one. With a first
    // call at tick 100, tick 130 shows nothing, 131 shows 128, 137 nothing and 138 shows 129.
    state.lastFrameTime = now;
    return frame;
}
