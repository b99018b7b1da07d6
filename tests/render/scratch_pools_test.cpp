// The texture filler's scratch pools (families handed out in turn, growth that
// renews the cached strip pointers) and the table-driven square root.
#include "render/scratch_pools.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster/poly_set.h"

namespace {

struct Pools {
    Pools() { EXPECT_EQ(CreateTextureScratch(), 0); }
    ~Pools() { FreeTextureScratch(); }
};

}  // namespace

// Normalised to [0x4000, 0xFFFF] by powers of four, one entry per top byte:
// entry i = sqrt(i / 256) truncated to 16.16.
TEST(FixedSqrtByTable, NormalisesAndReadsTheTopByte) {
    struct Case {
        Fixed a, root;
    } cases[] = {
        {0x10000, 0x10000},       // 0x4000 with n = 1: entry 64 = 0.5, doubled
        {0x40000, 0x20000},       // 4.0
        {0x4000, 0x8000},         // 0.25: entry 64 unshifted
        {0x1000, 0x4000},         // 1/16: n = -1
        {0x90000, 0x30000},       // 9.0 = 0x9000 << 4: entry 144 = 0.75
        {0x7FFFFFFF, 0xFF8000},   // 0x7FFF with n = 8: entry 127, sqrt(127/256)
        {1, 0x100},               // 1/65536 = 0x4000 >> 14: entry 64 >> 7
        {0, 0},
        {-0x10000, 0},
        {INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        if (c.a == 0x7FFFFFFF) {
            const Fixed want = Fixed(std::sqrt(127.0 / 256.0) * 65536.0) << 8;
            EXPECT_EQ(FixedSqrtByTable(c.a), want);
            continue;
        }
        EXPECT_EQ(FixedSqrtByTable(c.a), c.root) << std::hex << c.a;
    }
}

// Only the top 8 bits of the normalised argument count: every argument
// sharing them gets the same root, within 1/128 of the true one.
TEST(FixedSqrtByTable, IgnoresTheLowBitsButStaysClose) {
    EXPECT_EQ(FixedSqrtByTable(0x20000), FixedSqrtByTable(0x203FF));  // 0x8000 and 0x80FF at n = 1
    EXPECT_NE(FixedSqrtByTable(0x20000), FixedSqrtByTable(0x20400));
    for (Fixed a = 0x100; a > 0 && a < 0x40000000; a = Fixed(a * 1.37) + 1) {
        const double truth = std::sqrt(a / 65536.0), got = FixedSqrtByTable(a) / 65536.0;
        EXPECT_LE(got, truth + 1e-9) << a;
        EXPECT_GE(got, truth * (1 - 1.0 / 128)) << a;
    }
}

TEST(ScratchPools, FamiliesComeRoundEveryFifthCall) {
    Pools pools;
    for (char family : {'A', 'B', 'C', 'D'}) EXPECT_EQ(ScratchFamilyIndex(family), -1);
    Vec2* a[6];
    for (Vec2*& list : a) list = NextScratchListA();
    EXPECT_EQ(a[5], a[0]);
    for (int i = 1; i < 5; ++i) EXPECT_NE(a[i], a[0]) << i;
    EXPECT_EQ(ScratchFamilyIndex('A'), 0);
    // The families keep their own turns.
    EXPECT_NE(static_cast<void*>(NextScratchListB()), static_cast<void*>(NextScratchListD()));
    EXPECT_EQ(ScratchFamilyIndex('B'), 0);
    EXPECT_EQ(ScratchFamilyIndex('C'), -1);
}

TEST(ScratchPools, GrowToFourAndTwoTimesTheCountAndNeverShrink) {
    Pools pools;
    ASSERT_EQ(GrowScratchPoints(7), 0);
    EXPECT_EQ(ScratchFamilyCapacity(), 28);
    ASSERT_EQ(GrowScratchPoints(3), 0);
    EXPECT_EQ(ScratchFamilyCapacity(), 28);
    // Every list of every family is usable to that size.
    for (int i = 0; i < 5; ++i) {
        Vec2* c = NextScratchListC();
        TexVertex* d = NextScratchListD();
        c[27] = {1, 2};
        d[27] = {1, 2, 3};
    }
    ASSERT_EQ(GrowScratchSet(5), 0);
    EXPECT_EQ(ScratchSetCapacity(), 10);
    const ScratchStripLists before = ScratchStrips();
    before.stripPoints[9] = {5, 6};
    ASSERT_EQ(GrowScratchSet(400), 0);
    EXPECT_EQ(ScratchSetCapacity(), 800);
    // The cached pointers follow the grown blocks, and the contents move along.
    const ScratchStripLists& after = ScratchStrips();
    EXPECT_EQ(after.stripPoints[9], (FixedPoint{5, 6}));
    after.sliceCoords[799] = {1, 1};
    after.sliceVertices[799] = {1, 1, 1};
    after.stripCoords[799] = {1, 1};
    after.stripPoints[799] = {1, 1};
    EXPECT_NE(ScratchVertexList(50), nullptr);
    EXPECT_EQ(ScratchVertexList(50), ScratchVertexList(10));
}

// Without the pools nothing is handed out, and sizes beyond any polygon are
// refused instead of wrapping 4 n.
TEST(ScratchPools, RefuseWithoutPoolsAndAbsurdSizes) {
    EXPECT_FALSE(TextureScratchReady());
    EXPECT_EQ(NextScratchListA(), nullptr);
    EXPECT_EQ(ScratchVertexList(4), nullptr);
    EXPECT_NE(GrowScratchPoints(4), 0);
    Pools pools;
    EXPECT_TRUE(TextureScratchReady());
    EXPECT_NE(GrowScratchPoints(0x40000000), 0);
    EXPECT_NE(GrowScratchSet(-1), 0);
    EXPECT_EQ(ScratchVertexList(0x7FFFFFFF), nullptr);
    EXPECT_EQ(ScratchFamilyCapacity(), 0);
}
