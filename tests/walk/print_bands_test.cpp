// Band printing arithmetic against hand-computed chunks.
#include "walk/print_bands.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintBands, ChunksFitBothBuffers) {
    struct Case {
        int32_t rowBytes;
        int16_t bits;
        int32_t bandHeight;
        int32_t width, dibRowBytes, chunkHeight, chunkCount;
    };
    const Case cases[] = {
        // 8 bits, 2400 wide: 24-bit rows of 7200 bytes; 61440 / 7200 = 8 rows.
        {2400, 8, 100, 2400, 7200, 8, 13},
        // 32 bits: the off-screen rows are the larger: 61440 / 4000 = 15.
        {4000, 32, 30, 1000, 3000, 15, 2},
        // A padded row: 3 pixels of 8 bits in 4 bytes count as 4 pixels.
        {4, 8, 1, 4, 12, 5120, 1},
        {1, 1, 0, 8, 24, 2560, 0},
    };
    for (const Case& c : cases) {
        BandChunks plan;
        ASSERT_EQ(PlanBandChunks(c.rowBytes, c.bits, c.bandHeight, &plan), 0) << c.rowBytes;
        EXPECT_EQ(plan.width, c.width);
        EXPECT_EQ(plan.dibRowBytes, c.dibRowBytes);
        EXPECT_EQ(plan.chunkHeight, c.chunkHeight);
        EXPECT_EQ(plan.chunkCount, c.chunkCount);
    }
    BandChunks plan;
    EXPECT_EQ(PlanBandChunks(62000, 8, 10, &plan), -1);  // not one row fits
    EXPECT_EQ(PlanBandChunks(0, 8, 10, &plan), -1);
    EXPECT_EQ(PlanBandChunks(100, 0, 10, &plan), -1);
}

TEST(PrintBands, EachBandPrintsFromItsOwnCorner) {
    BandChunks plan;
    ASSERT_EQ(PlanBandChunks(2400, 8, 100, &plan), 0);
    EXPECT_EQ(ChunkRows(plan, 100, 0), 8);
    EXPECT_EQ(ChunkRows(plan, 100, 12), 4);  // the last chunk: the rows left
    const Rect first = {0, 0, 2400, 100}, second = {0, 100, 2400, 200}, right = {1200, 0, 2400, 100};
    Point p = ChunkRowDestination(first, plan, 0, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    p = ChunkRowDestination(second, plan, 0, 0);  // below the first band, not over it
    EXPECT_EQ(p.y, 100);
    p = ChunkRowDestination(second, plan, 12, 3);
    EXPECT_EQ(p.y, 100 + 96 + 3);
    p = ChunkRowDestination(right, plan, 1, 2);
    EXPECT_EQ(p.x, 1200);
    EXPECT_EQ(p.y, 10);
}

}  // namespace
