/*
 * Exercises the pool allocator through its public calls: block contents and sizes, usage counters,
 * the byte budget, resizing, the failure handler, and objects made with new. Budget, handler and
 * counters are shared by the whole process. Tests that check a counter therefore take a baseline
 * first and compare against it, and the fixture undoes budget and handler settings so a small
 * limit can't starve the next test.
 */
#include "platform/pool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/object.h"

namespace {

// Lifts the budget and the handler at the end of each test.
class Pool : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so the reset doesn't depend on a test reaching
    // its last line.
    void TearDown() override {
        PoolSetBudget(-1);
        PoolSetFailureHandler(nullptr);
    }
};

bool AllZero(const void* block, size_t n) {
    auto* p = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST_F(Pool, ZeroFilledBlocksAndCounts) {
    uint64_t bytes = PoolUsedBytes(), blocks = PoolUsedBlocks();
    // Dirty some memory first so a recycled block would show through.
    void* dirty = PoolAllocate(1000, false);
    std::memset(dirty, 0xAB, 1000);
    PoolFree(dirty);
    void* block = PoolAllocate(1000, true);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 1000));
    EXPECT_EQ(PoolBlockSize(block), 1000u);
    EXPECT_EQ(PoolUsedBytes(), bytes + 1000);
    EXPECT_EQ(PoolUsedBlocks(), blocks + 1);
    // With no budget set, the free figure is the nominal size less the bytes in use; under a
    // budget it is what the budget has left, as the budget test shows.
    EXPECT_EQ(PoolFreeBytes(), POOL_NOMINAL_BYTES - PoolUsedBytes());
    PoolFree(block);
    // Freeing null must leave both counters alone, which the two checks below would notice.
    PoolFree(nullptr);
    EXPECT_EQ(PoolUsedBytes(), bytes);
    EXPECT_EQ(PoolUsedBlocks(), blocks);
}

TEST_F(Pool, ZeroByteBlocksAreDistinctAndNotNull) {
    // Both blocks are alive at once, so equal addresses would mean two owners of one block.
    void* a = PoolAllocate(0, false);
    void* b = PoolAllocate(0, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    PoolFree(a);
    PoolFree(b);
}

TEST_F(Pool, BudgetFailsAllocationsPastItsBytes) {
    PoolSetBudget(100);
    EXPECT_EQ(PoolFreeBytes(), 100u);
    void* a = PoolAllocate(60, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PoolBudgetLeft(), 40);
    EXPECT_EQ(PoolAllocate(41, false), nullptr);
    PoolFree(a);  // frees give nothing back to the budget
    EXPECT_EQ(PoolAllocate(41, false), nullptr);
    // The refused requests for 41 bytes took nothing, so 40 of the 100 remain and an exact fit
    // succeeds.
    void* b = PoolAllocate(40, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PoolFreeBytes(), 0u);
    void* empty = PoolAllocate(0, false);
    EXPECT_NE(empty, nullptr) << "an empty block fits any budget";
    PoolFree(empty);
    PoolFree(b);
    PoolSetBudget(-1);
    EXPECT_EQ(PoolBudgetLeft(), -1);
    void* c = PoolAllocate(1000, false);
    EXPECT_NE(c, nullptr);
    PoolFree(c);
}

TEST_F(Pool, ResizeKeepsTheBytesAndAFailureKeepsTheBlock) {
    uint64_t bytes = PoolUsedBytes();
    auto* block = static_cast<uint8_t*>(PoolAllocate(16, false));
    for (int i = 0; i < 16; ++i) block[i] = uint8_t(i);
    block = static_cast<uint8_t*>(PoolResize(block, 1 << 20));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(PoolBlockSize(block), size_t(1) << 20);
    EXPECT_EQ(PoolUsedBytes(), bytes + (1 << 20));
    for (int i = 0; i < 16; ++i) ASSERT_EQ(block[i], i);
    // One byte short of the new size. Growing from 2^20 to 2^21 adds only 2^20 bytes, which would
    // fit, so the refusal shows that a resize is charged its full new size.
    PoolSetBudget((1 << 21) - 1);
    EXPECT_EQ(PoolResize(block, 1 << 21), nullptr);
    EXPECT_EQ(block[15], 15) << "the old block is untouched";
    EXPECT_EQ(PoolBudgetLeft(), (1 << 21) - 1);
    PoolFree(block);
    EXPECT_EQ(PoolUsedBytes(), bytes);
    // Resizing null acts as a plain allocation.
    void* fresh = PoolResize(nullptr, 8);
    EXPECT_NE(fresh, nullptr);
    PoolFree(fresh);
}

TEST_F(Pool, ABlockGrownAStepAtATimeKeepsItsBytesAndCountsEveryStep) {
    // A list appended to element by element: each step keeps the bytes,
    // counts the new size and is refused by a budget like a new block;
    // the block moves only now and then.
    uint64_t bytes = PoolUsedBytes();
    auto* block = static_cast<uint8_t*>(PoolAllocate(4, false));
    for (int i = 0; i < 4; ++i) block[i] = uint8_t(i);
    int moves = 0;
    for (size_t size = 8; size <= 80000; size += 4) {
        // Held in its own variable so that a failed resize wouldn't lose the old block.
        auto* grown = static_cast<uint8_t*>(PoolResize(block, size));
        ASSERT_NE(grown, nullptr);
        if (grown != block) ++moves;
        block = grown;
        // Only the four new bytes are written; the older ones must survive each resize. Values
        // wrap at 256, hence the same cast in the final check.
        for (size_t i = size - 4; i < size; ++i) block[i] = uint8_t(i);
        ASSERT_EQ(PoolBlockSize(block), size);
        ASSERT_EQ(PoolUsedBytes(), bytes + size);
    }
    for (size_t i = 0; i < 80000; ++i) ASSERT_EQ(block[i], uint8_t(i)) << i;
    // Growing 80000 to 80004 adds 4 bytes but costs 80004, one too many. Resizing to the same
    // 80000 is charged too and leaves 3.
    PoolSetBudget(80003);
    EXPECT_EQ(PoolResize(block, 80004), nullptr) << "the whole new size counts, room or not";
    EXPECT_EQ(PoolBudgetLeft(), 80003);
    ASSERT_NE(PoolResize(block, 80000), nullptr);
    EXPECT_EQ(PoolBudgetLeft(), 3);
    PoolSetBudget(-1);
    block = static_cast<uint8_t*>(PoolResize(block, 16));  // shrunk well below: the room goes
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < 16; ++i) ASSERT_EQ(block[i], uint8_t(i));
    PoolFree(block);
    EXPECT_EQ(PoolUsedBytes(), bytes);
#if !defined(__SANITIZE_ADDRESS__)
    // The loop resizes 19999 times, so fewer than 100 moves means most steps grow in place.
    EXPECT_LT(moves, 100);
#endif
}

// The handler is a plain function without a context argument, so what it saw is kept in statics.
// They outlive a test, so calls is reset before each count.
struct HandlerLog {
    static inline int calls = 0;
    static inline size_t lastBytes = 0;
    static inline int lastAttempt = 0;
};

// Gives up at once.
int Refuse(size_t bytes, int attempt) {
    HandlerLog::calls += 1;
    HandlerLog::lastBytes = bytes;
    HandlerLog::lastAttempt = attempt;
    return 0;
}

// Makes room on its third call, asking for retries until then.
int MakeRoomOnThirdCall(size_t bytes, int attempt) {
    HandlerLog::calls += 1;
    HandlerLog::lastAttempt = attempt;
    // The budget becomes exactly the requested size, 64 in the test, so the next try just fits.
    if (attempt == 3) PoolSetBudget(int64_t(bytes));
    return 1;
}

TEST_F(Pool, FailureHandlerIsAskedAndRetriedWhileItAsks) {
    HandlerLog::calls = 0;
    PoolSetFailureHandler(Refuse);
    PoolSetBudget(10);
    EXPECT_EQ(PoolAllocate(64, false), nullptr);
    EXPECT_EQ(HandlerLog::calls, 1);
    EXPECT_EQ(HandlerLog::lastBytes, 64u);
    EXPECT_EQ(HandlerLog::lastAttempt, 1);

    HandlerLog::calls = 0;
    // Setting a handler returns the one it replaces. The budget of 10 still holds, so the first
    // three tries for 64 bytes fail and the fourth succeeds.
    EXPECT_EQ(PoolSetFailureHandler(MakeRoomOnThirdCall), Refuse);
    void* block = PoolAllocate(64, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(HandlerLog::calls, 3);
    EXPECT_TRUE(AllZero(block, 64));
    PoolFree(block);
}

struct Probe : O_Object {
    int32_t a = 0;
    int32_t b[15] = {};
};

TEST_F(Pool, ObjectsComeZeroFilledFromThePoolAndGoBack) {
    uint64_t before = PoolUsedBlocks();
    Probe* probe = new Probe;
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(PoolUsedBlocks(), before + 1);
    EXPECT_EQ(probe->a, 0);
    EXPECT_TRUE(AllZero(probe->b, sizeof probe->b));
    EXPECT_EQ(probe->WriteTo(nullptr), 0);
    probe->Destroy();
    EXPECT_EQ(PoolUsedBlocks(), before);

    // One byte less than the object needs, so new must give null without running the constructor.
    PoolSetBudget(int64_t(sizeof(Probe)) - 1);
    EXPECT_EQ(new Probe, nullptr) << "out of memory is a null object, not an exception";
}

}  // namespace
