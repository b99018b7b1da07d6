// Design View indexes: handed out from 0, freed on close and taken again
// lowest first.
#include "design/view_indexes.h"

#include <gtest/gtest.h>

#include "core/array.h"

TEST(ViewIndexes, ClosedIndexesAreReusedLowestFirst) {
    O_Array* list = NewViewIndexList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TakeViewIndex(list), 0);
    EXPECT_EQ(TakeViewIndex(list), 1);
    EXPECT_EQ(TakeViewIndex(list), 2);
    // Closing the second view frees its index for the next one.
    FreeViewIndex(list, 1);
    EXPECT_EQ(TakeViewIndex(list), 1);
    FreeViewIndex(list, 2);
    FreeViewIndex(list, 0);
    EXPECT_EQ(TakeViewIndex(list), 0);
    EXPECT_EQ(TakeViewIndex(list), 2);
    EXPECT_EQ(TakeViewIndex(list), 3);
    // Indexes the list never gave change nothing.
    FreeViewIndex(list, 9);
    FreeViewIndex(list, -1);
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(TakeViewIndex(nullptr), -1);
    list->Destroy();
}
