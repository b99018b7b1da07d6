/*
 * Keeps the filler's point lists allocated from one polygon to the next, and takes square roots by
 * table lookup. The pools are file-level state behind one ready flag: until creation sets it, the
 * hand-out calls answer null and the grow calls an error. Creation makes empty lists, so a polygon
 * must first grow the pools to its size and only then take lists. A resize may move a list's
 * block, so the strip pointers cached here are renewed after it. The root needs only its own
 * table, not the pools.
 */
#include "render/scratch_pools.h"

#include <array>

#include "core/array.h"
#include "raster/poly_set.h"

namespace {

constexpr int32_t GROW_STEP = 8;
// Far beyond any polygon; keeps 4 n and the byte sizes well inside 32 bits.
constexpr int32_t MAX_SCRATCH_POINTS = 1 << 20;

struct Family {
    std::array<O_Array*, SCRATCH_LISTS_PER_FAMILY> lists{};
    int16_t last = -1;
};

// A, B, C, D in that order.
Family families[4];
O_Array* vertexList = nullptr;
std::array<O_Array*, 4> stripLists{};
ScratchStripLists strips{};
bool ready = false;

// Element sizes in family order; they must agree with the pointer types the NextScratchList
// functions cast to.
constexpr int32_t FAMILY_ELEMENT[4] = {sizeof(Vec2), sizeof(TexVertex), sizeof(Vec2), sizeof(TexVertex)};
// Same order as the casts in RenewStripPointers; a change to one needs the other.
constexpr int32_t STRIP_ELEMENT[4] = {sizeof(Vec2), sizeof(TexVertex), sizeof(Vec2), sizeof(FixedPoint)};

O_Array* NewLockedList(int32_t elementSize) {
    O_Array* a = NewArray(0, elementSize, GROW_STEP);
    if (a) a->Lock();
    return a;
}

void FreeList(O_Array*& a) {
    if (!a) return;
    a->Unlock();
    DestroyArray(a);
}

// Unlock, resize, lock again: the element block may move.
bool Resize(O_Array* a, int32_t n) {
    a->Unlock();
    const bool ok = a->SetCount(n) == ARRAY_OK;
    a->Lock();
    return ok;
}

void RenewStripPointers() {
    strips.sliceCoords = static_cast<Vec2*>(stripLists[0]->Data());
    strips.sliceVertices = static_cast<TexVertex*>(stripLists[1]->Data());
    strips.stripCoords = static_cast<Vec2*>(stripLists[2]->Data());
    strips.stripPoints = static_cast<FixedPoint*>(stripLists[3]->Data());
}

void* NextOf(Family& f) {
    if (!ready) return nullptr;
    // From -1 the first call gives list 0; after list 4 the turn returns to list 0, whose block is
    // then handed out again.
    f.last = int16_t(f.last + 1 >= SCRATCH_LISTS_PER_FAMILY ? 0 : f.last + 1);
    return f.lists[size_t(f.last)]->Data();
}

struct SqrtTable {
    Fixed entry[192];
    SqrtTable() {
        // Entry k is the root of (k + 64) / 256, so entry 0 holds 0.5 and entry 191 the root of
        // 255/256.
        for (int i = 64; i < 256; ++i) entry[i - 64] = DoubleToFixed(SafeSqrt(i / 256.0));
    }
};

const SqrtTable& Table() {
    static const SqrtTable table;
    return table;
}

}  // namespace

int16_t CreateTextureScratch() {
    if (ready) return 0;
    // The table is a function-local static, built on its first use; this call has it ready before
    // any drawing.
    Table();
    bool ok = true;
    for (int f = 0; f < 4; ++f) {
        families[f].last = -1;
        // After one failure ok short-circuits the remaining allocations. FreeList skips null
        // slots, so a half-built set can be freed.
        for (O_Array*& a : families[f].lists) ok = ok && (a = NewLockedList(FAMILY_ELEMENT[f]));
    }
    ok = ok && (vertexList = NewLockedList(sizeof(TexVertex)));
    for (int s = 0; s < 4; ++s) ok = ok && (stripLists[size_t(s)] = NewLockedList(STRIP_ELEMENT[s]));
    ready = ok;
    if (!ok) {
        FreeTextureScratch();
        return ARRAY_NO_MEMORY;
    }
    RenewStripPointers();
    return 0;
}

void FreeTextureScratch() {
    for (Family& f : families) {
        for (O_Array*& a : f.lists) FreeList(a);
        f.last = -1;
    }
    FreeList(vertexList);
    for (O_Array*& a : stripLists) FreeList(a);
    strips = {};
    ready = false;
}

bool TextureScratchReady() { return ready; }

Vec2* NextScratchListA() { return static_cast<Vec2*>(NextOf(families[0])); }
TexVertex* NextScratchListB() { return static_cast<TexVertex*>(NextOf(families[1])); }
Vec2* NextScratchListC() { return static_cast<Vec2*>(NextOf(families[2])); }
TexVertex* NextScratchListD() { return static_cast<TexVertex*>(NextOf(families[3])); }

int16_t ScratchFamilyIndex(char family) {
    const int f = family - 'A';
    return f >= 0 && f < 4 ? families[f].last : -1;
}

int16_t GrowScratchPoints(int32_t n) {
    if (!ready || n < 0 || n > MAX_SCRATCH_POINTS) return ARRAY_NO_MEMORY;
    const int32_t want = 4 * n;
    // The lists are kept at one size, so the first speaks for all twenty. For n = 10 each must
    // hold 40 elements.
    if (families[0].lists[0]->Count() >= want) return 0;
    bool ok = true;
    // Resize stands before the && so that each list is tried even after another has failed.
    for (Family& f : families)
        for (O_Array* a : f.lists) ok = Resize(a, want) && ok;
    if (ok) return 0;
    // Some lists grew and some did not: bring them all back to one size, so
    // that the capacity answered holds for every list.
    const int32_t common = ScratchFamilyCapacity();
    for (Family& f : families)
        for (O_Array* a : f.lists) Resize(a, common);
    return ARRAY_NO_MEMORY;
}

int32_t ScratchFamilyCapacity() {
    if (!ready) return 0;
    int32_t least = families[0].lists[0]->Count();
    for (const Family& f : families)
        for (const O_Array* a : f.lists) least = a->Count() < least ? a->Count() : least;
    return least;
}

TexVertex* ScratchVertexList(int32_t n) {
    if (!ready || n < 0 || n > MAX_SCRATCH_POINTS) return nullptr;
    if (vertexList->Count() < n && !Resize(vertexList, n)) return nullptr;
    return static_cast<TexVertex*>(vertexList->Data());
}

int16_t GrowScratchSet(int32_t n) {
    if (!ready || n < 0 || n > MAX_SCRATCH_POINTS) return ARRAY_NO_MEMORY;
    const int32_t want = 2 * n;
    if (stripLists[0]->Count() >= want) return 0;
    bool ok = true;
    for (O_Array* a : stripLists) ok = Resize(a, want) && ok;
    if (!ok) {
        const int32_t common = ScratchSetCapacity();
        for (O_Array* a : stripLists) Resize(a, common);
    }
    // Needed after a failure too, since lists that were resized may have moved.
    RenewStripPointers();
    return ok ? 0 : ARRAY_NO_MEMORY;
}

int32_t ScratchSetCapacity() {
    if (!ready) return 0;
    int32_t least = stripLists[0]->Count();
    for (const O_Array* a : stripLists) least = a->Count() < least ? a->Count() : least;
    return least;
}

const ScratchStripLists& ScratchStrips() { return strips; }

Fixed FixedSqrtByTable(Fixed a) {
    if (a <= 0) return 0;
    // n counts the divisions by four, and each one halves the root. For 4.0 (0x40000) two steps
    // give 0x4000 with n = 2; entry 0 is 0.5, and shifting it left by 2 gives 2.0. Small arguments
    // make n negative and the result is shifted right.
    int n = 0;
    while (a > 0xFFFF) a >>= 2, ++n;
    while (a < 0x4000) a <<= 2, --n;
    // Here a lies in 0x4000 to 0xFFFF, so a >> 8 is 64 to 255 and the index 0 to 191.
    const Fixed r = Table().entry[(a >> 8) - 64];
    return n >= 0 ? r << n : r >> -n;
}
