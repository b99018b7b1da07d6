// The program's mouse cursors and the animated busy cursor of SetCursorShape.
#include "app/drawing.h"
#include "app/drawing_internal.h"
#include "platform/user.h"

namespace {

constexpr int PROGRAM_CURSOR_COUNT = CURSOR_PROGRAM_LAST - CURSOR_PROGRAM_FIRST + 1;

struct CursorSet {
    HCURSOR program[PROGRAM_CURSOR_COUNT];
    HCURSOR busy[BUSY_FRAME_COUNT];
    HCURSOR arrow;
    HCURSOR ibeam;
    HCURSOR cross;
};

CursorSet cursors = {};
BusyCursorState busyState;

// The system tick count in units of 16 ms.
uint32_t CursorTicks() { return GetTickCount() >> 4; }

HCURSOR CursorFor(int16_t shown) {
    HCURSOR c = 0;
    if (shown == CURSOR_IBEAM) c = cursors.ibeam;
    else if (shown == CURSOR_CROSS) c = cursors.cross;
    else if (shown >= CURSOR_BUSY && shown < CURSOR_BUSY + BUSY_FRAME_COUNT) c = cursors.busy[shown - CURSOR_BUSY];
    else if (shown >= CURSOR_PROGRAM_FIRST && shown <= CURSOR_PROGRAM_LAST) c = cursors.program[shown - CURSOR_PROGRAM_FIRST];
    // A cursor whose resource is missing shows as the arrow.
    return c ? c : cursors.arrow;
}

}  // namespace

void LoadCursors(HINSTANCE instance) {
    for (int i = 0; i < PROGRAM_CURSOR_COUNT; ++i)
        cursors.program[i] = LoadCursor(instance, MAKEINTRESOURCE(uintptr_t(CURSOR_PROGRAM_FIRST + i)));
    for (int i = 0; i < BUSY_FRAME_COUNT; ++i)
        cursors.busy[i] = LoadCursor(instance, MAKEINTRESOURCE(uintptr_t(CURSOR_BUSY + i)));
    cursors.arrow = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    cursors.ibeam = LoadCursor(0, MAKEINTRESOURCE(IDC_IBEAM));
    cursors.cross = LoadCursor(0, MAKEINTRESOURCE(IDC_CROSS));
    busyState = BusyCursorState{};
}

void DestroyCursors() {
    // The system cursors are shared and stay.
    for (HCURSOR& c : cursors.program) {
        if (c) DestroyCursor(c);
        c = 0;
    }
    for (HCURSOR& c : cursors.busy) {
        if (c) DestroyCursor(c);
        c = 0;
    }
}

namespace drawing_layer {

void SetCursorShape(int16_t id) {
    int16_t shown = StepCursorShape(busyState, id, CursorTicks);
    if (shown >= 0) SetCursor(CursorFor(shown));
}

}  // namespace drawing_layer
