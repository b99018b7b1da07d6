/*
 * Tests the replaceable core services and the timing of the busy cursor. Calls such as
 * ProgressCurrent go through the global CoreServices table, so a test that installs its own
 * functions has to put the previous table back, by hand or through ScopedServiceFakes.
 * StepCursorShape gets its state and its clock as arguments, so the cursor tests move time by
 * setting clockNow. The last test joins both parts through a stream whose transfers drive the
 * cursor.
 */
#include "core/services.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/service_fakes.h"
#include "core/stream.h"

namespace {

TEST(Services, DefaultsAreThoseOfAProgramWithoutAProgressWindow) {
    EXPECT_EQ(ProgressCurrent(), 0);
    ProgressSetCurrent(55);
    // Without a progress window the value set is dropped, so the counter still reads 0.
    EXPECT_EQ(ProgressCurrent(), 0);
    EXPECT_EQ(ProgressAdvance(10), 0);
    SetCursorShape(CURSOR_BUSY);
    EXPECT_EQ(MemoryState, 0);
    EXPECT_EQ(CheckFreeMemory(), 0);
    MemoryState = 7;
    RestoreMemoryReserve();
    EXPECT_EQ(MemoryState, 0);
    SetMemoryCheckFlag(0);
    EXPECT_EQ(MemoryCheckFlag(), 0);
    SetMemoryCheckFlag(1);
    EXPECT_EQ(MemoryCheckFlag(), 1);
}

int32_t FortyTwo() { return 42; }

TEST(Services, InstalledTableReplacesOnlyWhatItGives) {
    // Null entries are filled with the defaults, and the table that was in force is returned. Only
    // the third entry, behind ProgressCurrent, changes here.
    CoreServiceTable previous = InstallCoreServices({nullptr, nullptr, FortyTwo, nullptr, nullptr});
    EXPECT_EQ(ProgressCurrent(), 42);
    EXPECT_EQ(ProgressAdvance(1), 0);
    SetCursorShape(CURSOR_BUSY);  // the default, not a null call
    // The table is global and would otherwise go on answering 42 in later tests.
    CoreServices = previous;
    EXPECT_EQ(ProgressCurrent(), 0);
}

// The fake clock: set by the tests below.
uint32_t clockNow = 0;
uint32_t TestClock() { return clockNow; }

// Calls SetCursorShape(128) once per tick from `from` to `to` and lists the
// ticks at which a frame showed, with the frame.
std::vector<std::pair<uint32_t, int16_t>> BusyEveryTick(BusyCursorState& state, uint32_t from,
                                                        uint32_t count) {
    std::vector<std::pair<uint32_t, int16_t>> shown;
    for (uint32_t k = 0; k < count; ++k) {
        clockNow = from + k;
        // A negative result means that no new frame is due.
        int16_t frame = StepCursorShape(state, CURSOR_BUSY, TestClock);
        if (frame >= 0) shown.push_back({clockNow - from, frame});
    }
    return shown;
}

TEST(BusyCursor, FirstFrameAfter31TicksThenEverySeventh) {
    for (uint32_t from : {1000u, 0xFFFFFFF0u}) {  // also right across the clock's wrap
        BusyCursorState state;
        // 116 calls cover ticks 0 to 115. Frames fall at 31 + 7n for n from 0 to 12, which makes
        // 13, and the thirteenth is CURSOR_BUSY again. The start 0xFFFFFFF0 reaches 0 after 16
        // ticks, inside the first delay.
        auto shown = BusyEveryTick(state, from, 31 + 7 * 12 + 1);
        ASSERT_EQ(shown.size(), 13u) << from;  // frames at 31, 38, ... 115
        for (size_t n = 0; n < shown.size(); ++n) {
            EXPECT_EQ(shown[n].first, 31 + 7 * n) << from;
            EXPECT_EQ(shown[n].second, CURSOR_BUSY + int16_t(n % 12)) << "frames wrap after 139";
        }
    }
}

TEST(BusyCursor, OtherCursorsRestartTheDelayButNotTheFrames) {
    BusyCursorState state;
    auto shown = BusyEveryTick(state, 0, 40);  // frames 128, 129
    ASSERT_EQ(shown.size(), 2u);
    clockNow = 100;
    EXPECT_EQ(StepCursorShape(state, CURSOR_IBEAM, TestClock), CURSOR_IBEAM);
    // The first busy call after another cursor only notes the time.
    EXPECT_EQ(StepCursorShape(state, CURSOR_BUSY, TestClock), -1);
    // The delay began at tick 100 and must exceed 30 ticks, so tick 130 shows nothing and tick 131
    // does. The frame shown then is the third, because the other cursor did not reset the frame
    // count.
    clockNow = 130;
    EXPECT_EQ(StepCursorShape(state, CURSOR_BUSY, TestClock), -1) << "now <= start shows nothing";
    clockNow = 131;
    EXPECT_EQ(StepCursorShape(state, CURSOR_BUSY, TestClock), CURSOR_BUSY + 2);
    clockNow = 137;
    EXPECT_EQ(StepCursorShape(state, CURSOR_BUSY, TestClock), -1) << "6 ticks are not enough";
    clockNow = 138;
    EXPECT_EQ(StepCursorShape(state, CURSOR_BUSY, TestClock), CURSOR_BUSY + 3);
}

TEST(BusyCursor, CursorIds) {
    struct Case {
        int16_t id, shown;
    } cases[] = {{CURSOR_ARROW, CURSOR_ARROW}, {1, 1},         {2, 2},
                 {3, CURSOR_ARROW},            {10000, 10000}, {10015, 10015},
                 {10016, CURSOR_ARROW},        {12345, CURSOR_ARROW}, {-5, CURSOR_ARROW}};
    // Of these ids, 1, 2, 10000 and 10015 pass unchanged, and the others give the arrow. currentId
    // keeps the id asked for, even where another one is shown.
    for (const Case& c : cases) {
        BusyCursorState state;
        EXPECT_EQ(StepCursorShape(state, c.id, TestClock), c.shown) << c.id;
        EXPECT_EQ(state.currentId, c.id);
    }
}

TEST(ServiceFakes, ProgressWindowAdvancesCancelsAndFreezes) {
    ScopedServiceFakes fakes;
    fakes->progressTotal = 100;
    // The third advance still adds its step: 5 + 5 + 5 is 15, and the fourth adds nothing. Setting
    // the counter directly works even after the cancel.
    fakes->cancelOnAdvance = 3;
    EXPECT_EQ(ProgressAdvance(5), 0);
    EXPECT_EQ(ProgressAdvance(5), 0);
    EXPECT_EQ(ProgressCurrent(), 10);
    EXPECT_EQ(ProgressAdvance(5), 1) << "the cancel comes in this advance";
    EXPECT_EQ(ProgressAdvance(5), 1);
    EXPECT_EQ(ProgressCurrent(), 15) << "once cancelled the counter no longer changes";
    EXPECT_EQ(fakes->advanceCalls, 4);
    ProgressSetCurrent(3);
    EXPECT_EQ(ProgressCurrent(), 3);
}

TEST(ServiceFakes, TotalMinusOneSetsTheCounterToTheStep) {
    ScopedServiceFakes fakes;
    // With this total an advance replaces the counter instead of adding, so two steps of 5 leave
    // 5, not 10.
    fakes->progressTotal = -1;
    ProgressAdvance(5);
    ProgressAdvance(5);
    EXPECT_EQ(ProgressCurrent(), 5);
}

TEST(ServiceFakes, WithoutAWindowCallsAnswerZeroButAreCounted) {
    ScopedServiceFakes fakes;
    fakes->progressOpen = false;
    // This would cancel the first advance if a window were open.
    fakes->cancelOnAdvance = 1;
    EXPECT_EQ(ProgressAdvance(5), 0);
    ProgressSetCurrent(9);
    EXPECT_EQ(ProgressCurrent(), 0);
    EXPECT_EQ(fakes->advanceCalls, 1);
    EXPECT_EQ(fakes->setCurrentCalls, 1);
}

TEST(ServiceFakes, ScopesRestoreServicesAndMemoryState) {
    {
        ScopedServiceFakes outer;
        outer.SetMemoryShortage(true);
        {
            ScopedServiceFakes inner;
            inner->progressCount = 9;
            EXPECT_EQ(ProgressCurrent(), 9);
            EXPECT_EQ(MemoryState, 1);
            SetMemoryCheckFlag(0);
            EXPECT_EQ(inner->memoryCheckFlag, 0);
        }
        // The end of the inner scope has put the outer fakes back, so their counter is the one
        // read again.
        outer->progressCount = 4;
        EXPECT_EQ(ProgressCurrent(), 4);
        EXPECT_EQ(MemoryState, 1);
    }
    EXPECT_EQ(MemoryState, 0);
    EXPECT_EQ(ProgressCurrent(), 0);
}

// Every stream transfer advances the busy cursor, so long saves animate it.
TEST(ServiceFakes, EveryTransferAdvancesTheBusyCursor) {
    ScopedServiceFakes fakes;
    fakes->ticksPerRead = 1;
    O_Stream* stream = new O_Stream;
    ASSERT_NE(stream, nullptr);
    stream->Init(STREAM_WRITE);
    int32_t value = 0;
    // A hundred transfers are more than the 31 ticks that pass before the first frame.
    for (int k = 0; k < 100; ++k) stream->TransferValue(&value, VALUE_LONG);
    EXPECT_EQ(fakes->cursorCalls, 100);
    // The clock moves one tick per reading, so the animation gets going.
    ASSERT_FALSE(fakes->shownCursors.empty());
    EXPECT_EQ(fakes->shownCursors.front(), CURSOR_BUSY);
    stream->Destroy();
}

}  // namespace
