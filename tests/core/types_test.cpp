/*
 * Pins the byte order of MakeTag: F, 0x46, is the top byte of FORM.
 */
#include "core/types.h"

#include <gtest/gtest.h>

TEST(Tags, FirstCharacterIsTheHighByte) {
    EXPECT_EQ(MakeTag("FORM"), 0x464F524Du);
    EXPECT_EQ(MakeTag("CAT "), 0x43415420u);
    EXPECT_EQ(MakeTag("VERS"), 0x56455253u);
}
