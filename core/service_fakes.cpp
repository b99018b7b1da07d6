/*
 * Stands in for the application's services with plain functions that count calls and act on the
 * record of the innermost live scope, which they find through a file-level pointer because a bare
 * function pointer carries no object. Creating a scope installs them and makes it the active one.
 * Ending it puts back the table, MemoryState and the outer scope, so nested scopes must end in
 * reverse order of creation.
 */
#include "core/service_fakes.h"

namespace {

ScopedServiceFakes* activeScope = nullptr;

ServiceFakes& Active() { return activeScope->Fakes(); }

uint32_t FakeTicks() {
    ServiceFakes& f = Active();
    uint32_t now = f.ticks;
    f.ticks += f.ticksPerRead;
    return now;
}

void FakeSetCursorShape(int16_t id) {
    ServiceFakes& f = Active();
    f.cursorCalls += 1;
    int16_t shown = StepCursorShape(f.cursor, id, FakeTicks);
    if (shown >= 0) f.shownCursors.push_back(shown);
}

void FakeProgressSetCurrent(int32_t value) {
    ServiceFakes& f = Active();
    f.setCurrentCalls += 1;
    if (f.progressOpen) f.progressCount = value;
}

int32_t FakeProgressCurrent() {
    ServiceFakes& f = Active();
    return f.progressOpen ? f.progressCount : 0;
}

int16_t FakeProgressAdvance(int16_t step) {
    ServiceFakes& f = Active();
    f.advanceCalls += 1;
    if (!f.progressOpen) return 0;
    if (f.cancelled) return 1;
    if (f.progressTotal == -1) {
        f.progressCount = step;
    } else {
        f.progressCount += step;
    }
    // Tested after the count has moved: with cancelOnAdvance 3 the third call still adds its step
    // and answers 1, and later calls answer 1 above with the count unchanged.
    if (f.cancelOnAdvance > 0 && f.advanceCalls >= f.cancelOnAdvance) f.cancelled = true;
    return f.cancelled ? 1 : 0;
}

void FakeSetMemoryCheckFlag(int16_t flag) {
    ServiceFakes& f = Active();
    f.memoryCheckCalls += 1;
    f.memoryCheckFlag = flag;
}

}  // namespace

ScopedServiceFakes::ScopedServiceFakes()
    : previousServices_(InstallCoreServices({FakeSetCursorShape, FakeProgressSetCurrent,
                                             FakeProgressCurrent, FakeProgressAdvance,
                                             FakeSetMemoryCheckFlag})),
      previousMemoryState_(MemoryState),
      previousScope_(activeScope) {
    activeScope = this;
}

ScopedServiceFakes::~ScopedServiceFakes() {
    activeScope = previousScope_;
    CoreServices = previousServices_;
    MemoryState = previousMemoryState_;
}
