// Test doubles for the framework services of core/services.h: a steppable
// tick source, a busy cursor that records what it shows, a progress window
// that cancels on demand, and the memory shortage.
//
//     ScopedServiceFakes fakes;          // installed until the end of scope
//     fakes->cancelOnAdvance = 3;        // the third ProgressAdvance cancels
//     fakes.SetMemoryShortage(true);     // readers now stop with -3
//
// Every call is counted, also those a caller's progress suppression would
// have skipped, so tests can tell how often a reader reported progress.
#pragma once

#include <cstdint>
#include <vector>

#include "core/services.h"

struct ServiceFakes {
    // The clock of the busy cursor, in 16 ms units; it moves on by
    // ticksPerRead after each reading, so a loop of calls sees time pass.
    uint32_t ticks = 0;
    uint32_t ticksPerRead = 0;

    // SetCursorShape: every call, and each cursor actually shown.
    BusyCursorState cursor;
    int32_t cursorCalls = 0;
    std::vector<int16_t> shownCursors;

    // The progress window: without one (progressOpen false) the calls do
    // nothing and answer 0, like the defaults.
    bool progressOpen = true;
    int32_t progressTotal = 0;
    int32_t progressCount = 0;
    bool cancelled = false;
    int32_t cancelOnAdvance = 0;  // the advance call (from 1) on which the user cancels; 0 never
    int32_t advanceCalls = 0;
    int32_t setCurrentCalls = 0;

    // SetMemoryCheckFlag: the last flag stored and the number of calls.
    int16_t memoryCheckFlag = 1;
    int32_t memoryCheckCalls = 0;
};

// Installs the fakes for its lifetime and then restores the previous services
// and MemoryState. Scopes may nest; the innermost is the one called.
class ScopedServiceFakes {
public:
    ScopedServiceFakes();
    ~ScopedServiceFakes();
    ScopedServiceFakes(const ScopedServiceFakes&) = delete;
    ScopedServiceFakes& operator=(const ScopedServiceFakes&) = delete;

    ServiceFakes* operator->() { return &fakes_; }
    ServiceFakes& Fakes() { return fakes_; }
    // Sets MemoryState to report a shortage (1) or none (0).
    void SetMemoryShortage(bool shortage) { MemoryState = shortage ? 1 : 0; }

private:
    ServiceFakes fakes_;
    CoreServiceTable previousServices_;
    int16_t previousMemoryState_;
    ScopedServiceFakes* previousScope_;
};
