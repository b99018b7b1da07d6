// The memory pool every object and element block comes from.
//
// One default pool. Blocks may be asked to come zero-filled; a failed
// allocation calls the installed failure handler, retries while the handler
// asks for it, and finally reports the failure by returning null. Tests give
// the pool a budget so that out-of-memory paths run for real.
#pragma once

#include <cstddef>
#include <cstdint>

// Called when an allocation of `bytes` fails; `attempt` counts the calls for
// this allocation from 1. Return non-zero to have the allocation retried
// (after freeing something or raising the budget), 0 to give up.
using PoolFailureHandler = int (*)(size_t bytes, int attempt);

// A block of `bytes` bytes, zero-filled when asked, or null. A 0-byte request
// gives a valid, unique block (not null), so empty element blocks are no failure.
void* PoolAllocate(size_t bytes, bool zeroFill);

// Resizes a block of PoolAllocate (null: a new block), keeping its first
// bytes; bytes beyond the old size are undefined. Null on failure, and the
// old block is then untouched. The budget counts the whole new size, as for a
// new block. Growing in place spares large buffers a copy per growth: a
// block that grows keeps room behind it for more growth of the same kind.
void* PoolResize(void* block, size_t bytes);

// Frees a block of PoolAllocate; null is ignored.
void PoolFree(void* block);

// The usable size of a block of PoolAllocate (the size asked for).
size_t PoolBlockSize(const void* block);

// Installs the failure handler (null: none) and returns the previous one.
PoolFailureHandler PoolSetFailureHandler(PoolFailureHandler handler);

// Test budget: from now on allocations succeed only while the bytes allocated
// since this call stay within `bytes` (frees give nothing back). A negative
// value lifts the budget.
void PoolSetBudget(int64_t bytes);

// The bytes left of the budget, or -1 when no budget is set.
int64_t PoolBudgetLeft();

// Free bytes: what is left of the budget, else the pool's nominal size less the
// bytes in use. Deterministic, so the memory gauges are testable.
uint64_t PoolFreeBytes();

// The pool's nominal size (what PoolFreeBytes counts down from without a budget).
constexpr uint64_t POOL_NOMINAL_BYTES = uint64_t(256) << 20;

// Bytes and blocks currently allocated (leak checks in tests).
uint64_t PoolUsedBytes();
uint64_t PoolUsedBlocks();
