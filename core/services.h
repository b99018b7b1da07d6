// What the core needs of the application framework: the cursor, the progress
// window and the memory-shortage state.
//
// The core opens no windows, so these are hooks in a small service table with
// the defaults of a program without a progress window: no cursor, progress
// calls that do nothing (current 0, advance 0), memory state 0. The framework
// installs its real services at start-up (InstallCoreServices); tests install
// fakes (core/service_fakes.h).
#pragma once

#include <cstdint>

// Cursor ids of SetCursorShape. Any id not listed gives the arrow.
constexpr int16_t CURSOR_ARROW = 0;
constexpr int16_t CURSOR_IBEAM = 1;
constexpr int16_t CURSOR_CROSS = 2;
constexpr int16_t CURSOR_BUSY = 128;    // animated: frames 128 .. 139
constexpr int16_t CURSOR_PROGRAM_FIRST = 10000;  // the program's own cursors
constexpr int16_t CURSOR_PROGRAM_LAST = 10015;

constexpr int16_t BUSY_FRAME_COUNT = 12;
constexpr uint32_t BUSY_START_DELAY = 30;  // ticks before the first frame shows
constexpr uint32_t BUSY_FRAME_GAP = 6;     // a new frame only when more ticks than this passed

struct CoreServiceTable {
    // Sets the mouse cursor; 128 advances the busy animation.
    void (*setCursorShape)(int16_t id);
    // The open progress window's counter; ignored without a window.
    void (*progressSetCurrent)(int32_t value);
    // The counter; 0 without a window.
    int32_t (*progressCurrent)();
    // Advances the counter (with total -1 sets it to the step): 1 when the user
    // has cancelled, else 0; 0 without a window.
    int16_t (*progressAdvance)(int16_t step);
    // Stores the flag the pool's reserve allocator saves and restores.
    void (*setMemoryCheckFlag)(int16_t flag);
};

// The installed services. Calls go through one indirect call each, because
// SetCursorShape starts every stream transfer.
extern CoreServiceTable CoreServices;

// Installs a table; null entries take the defaults. Returns the previous table.
CoreServiceTable InstallCoreServices(const CoreServiceTable& services);
// The defaults of a program without a progress window.
const CoreServiceTable& DefaultCoreServices();

inline void SetCursorShape(int16_t id) { CoreServices.setCursorShape(id); }
inline void ProgressSetCurrent(int32_t value) { CoreServices.progressSetCurrent(value); }
inline int32_t ProgressCurrent() { return CoreServices.progressCurrent(); }
inline int16_t ProgressAdvance(int16_t step) { return CoreServices.progressAdvance(step); }
inline void SetMemoryCheckFlag(int16_t flag) { CoreServices.setMemoryCheckFlag(flag); }

// Non-zero reports a memory shortage, on which the object and texture readers
// stop with -3. Nothing raises it: CheckFreeMemory answers 0 at once and
// RestoreMemoryReserve sets it back to 0. Tests set it to reach the -3 paths.
extern int16_t MemoryState;
int16_t CheckFreeMemory();
void RestoreMemoryReserve();
// The flag last stored by the default SetMemoryCheckFlag (1 at start).
int16_t MemoryCheckFlag();

// The busy-cursor animation behind SetCursorShape, for whoever shows cursors:
// the framework's real service and the test fakes share it.
struct BusyCursorState {
    int16_t currentId = CURSOR_ARROW;
    int16_t frameIndex = 0;  // not reset by other cursors
    uint32_t startTime = 0;
    uint32_t lastFrameTime = 0;
};

// Ticks of 16 ms from a monotonic clock (wrapping at 32 bits).
using TickSource = uint32_t (*)();
uint32_t SteadyTicks();

// Applies SetCursorShape(id) to the state with the time from `ticks` and
// answers the cursor to show: 128 .. 139 for a busy frame, CURSOR_IBEAM,
// CURSOR_CROSS, one of the program's own ids, CURSOR_ARROW for any other id;
// or -1 when nothing changes. For 128: the first call after another cursor
// only notes the time; no frame shows while now <= start (first call + 30) or
// while now - last frame <= 6; the frames wrap after 139. Wrap-safe.
int16_t StepCursorShape(BusyCursorState& state, int16_t id, TickSource ticks);
