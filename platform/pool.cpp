#include "platform/pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Under AddressSanitizer every block is exactly the size asked for, so that a
// write past it is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ROOM_TO_GROW = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ROOM_TO_GROW = false;
#else
constexpr bool ROOM_TO_GROW = true;
#endif
#else
constexpr bool ROOM_TO_GROW = true;
#endif

// Every block carries its size in front, so frees keep the counts right, and
// the room it has behind that size. The header keeps the caller's block
// aligned as malloc's own.
struct alignas(std::max_align_t) BlockHeader {
    size_t bytes;
    size_t room;
};

struct Pool {
    PoolFailureHandler handler = nullptr;
    int64_t budgetLeft = -1;
    uint64_t usedBytes = 0;
    uint64_t usedBlocks = 0;
};

Pool& DefaultPool() {
    static Pool pool;
    return pool;
}

void* TryAllocate(Pool& pool, size_t bytes, bool zeroFill) {
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    if (pool.budgetLeft >= 0 && uint64_t(bytes) > uint64_t(pool.budgetLeft)) return nullptr;
    size_t total = sizeof(BlockHeader) + bytes;
    void* raw = zeroFill ? std::calloc(1, total) : std::malloc(total);
    if (!raw) return nullptr;
    if (pool.budgetLeft >= 0) pool.budgetLeft -= int64_t(bytes);
    auto* header = static_cast<BlockHeader*>(raw);
    header->bytes = bytes;
    header->room = bytes;
    pool.usedBytes += bytes;
    pool.usedBlocks += 1;
    return header + 1;
}

void* TryResize(Pool& pool, BlockHeader* header, size_t bytes) {
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    if (pool.budgetLeft >= 0 && uint64_t(bytes) > uint64_t(pool.budgetLeft)) return nullptr;
    size_t old = header->bytes;
    BlockHeader* moved = header;
    if (bytes > header->room || bytes < header->room / 2) {
        // A block that grows gets room for half as much again (or for the
        // growth once more), so that one grown a step at a time, a list
        // appended to, moves a few times in all instead of at every step.
        size_t room = bytes;
        if (ROOM_TO_GROW && bytes > old) {
            size_t extra = std::max(bytes - old, old / 2);
            if (extra <= SIZE_MAX - sizeof(BlockHeader) - bytes) room = bytes + extra;
        }
        moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + room));
        if (!moved && room > bytes) moved = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + (room = bytes)));
        if (!moved) return nullptr;
        moved->room = room;
    }
    if (pool.budgetLeft >= 0) pool.budgetLeft -= int64_t(bytes);
    moved->bytes = bytes;
    pool.usedBytes = pool.usedBytes - old + bytes;
    return moved + 1;
}

}  // namespace

void* PoolResize(void* block, size_t bytes) {
    if (!block) return PoolAllocate(bytes, false);
    Pool& pool = DefaultPool();
    auto* header = static_cast<BlockHeader*>(block) - 1;
    for (int attempt = 1;; ++attempt) {
        if (void* moved = TryResize(pool, header, bytes)) return moved;
        if (!pool.handler || !pool.handler(bytes, attempt)) return nullptr;
    }
}

void* PoolAllocate(size_t bytes, bool zeroFill) {
    Pool& pool = DefaultPool();
    for (int attempt = 1;; ++attempt) {
        if (void* block = TryAllocate(pool, bytes, zeroFill)) return block;
        if (!pool.handler || !pool.handler(bytes, attempt)) return nullptr;
    }
}

void PoolFree(void* block) {
    if (!block) return;
    Pool& pool = DefaultPool();
    auto* header = static_cast<BlockHeader*>(block) - 1;
    pool.usedBytes -= header->bytes;
    pool.usedBlocks -= 1;
    std::free(header);
}

size_t PoolBlockSize(const void* block) {
    return block ? (static_cast<const BlockHeader*>(block) - 1)->bytes : 0;
}

PoolFailureHandler PoolSetFailureHandler(PoolFailureHandler handler) {
    PoolFailureHandler previous = DefaultPool().handler;
    DefaultPool().handler = handler;
    return previous;
}

void PoolSetBudget(int64_t bytes) { DefaultPool().budgetLeft = bytes < 0 ? -1 : bytes; }

int64_t PoolBudgetLeft() { return DefaultPool().budgetLeft; }

uint64_t PoolFreeBytes() {
    const Pool& pool = DefaultPool();
    if (pool.budgetLeft >= 0) return uint64_t(pool.budgetLeft);
    return pool.usedBytes >= POOL_NOMINAL_BYTES ? 0 : POOL_NOMINAL_BYTES - pool.usedBytes;
}

uint64_t PoolUsedBytes() { return DefaultPool().usedBytes; }

uint64_t PoolUsedBlocks() { return DefaultPool().usedBlocks; }
