/*
 * Tests small helpers for length-prefixed strings, rectangles, clearing a record and releasing an
 * object. The string tests convert text in place and back again, and the rectangle tests run
 * tables of coordinates and compare all four edges. The last test compares the pool's block count
 * before and after.
 */
#include "core/utilities.h"

#include "core/object.h"
#include "platform/pool.h"

#include <gtest/gtest.h>

#include <string>

// Found by argument lookup, so at the rectangle's (global) scope; local to this file.
static bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GoogleTest calls this to show the coordinates when a comparison fails.
static void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

TEST(UtilitiesTest, LengthPrefixedStringsInPlace) {
    char buffer[8] = "hello";
    // The text moves up one byte to make room for the length, so the buffer needs one byte beyond
    // the terminator.
    CToPString(buffer);
    EXPECT_EQ(memcmp(buffer, "\x05hello", 6), 0);
    PToCString(buffer);
    EXPECT_STREQ(buffer, "hello");

    char empty[2] = "";
    CToPString(empty);
    EXPECT_EQ(empty[0], 0);
    PToCString(empty);
    EXPECT_STREQ(empty, "");

    // A length byte of 200 is read unsigned.
    std::string text(201, 'a');
    // Read as a signed char this would be -56, not 200.
    text[0] = char(200);
    PToCString(text.data());
    EXPECT_EQ(strlen(text.c_str()), 200u);
}

// A 256-character string used to get the length byte 0, and longer ones the
// length modulo 256.
TEST(UtilitiesTest, LongStringsAreCutAtTheLengthByte) {
    // 255 is the longest text the length byte can state; for 300 the modulo would give 44.
    for (size_t n : {255, 256, 300}) {
        std::string buffer(n, 'x');
        buffer[0] = 'a';
        buffer.push_back('\0');  // terminator
        buffer.push_back('\0');  // the byte more the conversion needs
        CToPString(buffer.data());
        EXPECT_EQ(uint8_t(buffer[0]), 255) << n;
        EXPECT_EQ(buffer[1], 'a') << n;
        PToCString(buffer.data());
        EXPECT_EQ(strlen(buffer.c_str()), 255u) << n;
    }
}

TEST(UtilitiesTest, KeepRectInside) {
    // The size is kept in each case: 95 to 115 ends 15 past the edge and moves to 80 to 100. A
    // width of 200 cannot fit into 90, so the left edge goes out to -100.
    const Rect bounds = {10, 10, 100, 100};
    struct Case {
        Rect rect;
        Rect expected;
    } cases[] = {
        {{20, 20, 40, 40}, {20, 20, 40, 40}},         // inside: unchanged
        {{20, 0, 40, 20}, {20, 10, 40, 30}},          // above: down
        {{20, 95, 40, 115}, {20, 80, 40, 100}},       // below: up
        {{0, 20, 20, 40}, {10, 20, 30, 40}},          // left: right
        {{95, 20, 115, 40}, {80, 20, 100, 40}},       // right: left
        {{0, 0, 200, 50}, {-100, 10, 100, 60}},       // wider: right edge wins
        {{0, 0, 50, 200}, {10, -100, 60, 100}},       // taller: bottom edge wins
    };
    for (const Case& c : cases) {
        Rect r = c.rect;
        KeepRectInside(r, bounds);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(UtilitiesTest, PlaceBesideRectChoosesRightLeftBelowAbove) {
    // One pixel is left free: the anchor ends at 60, so the rectangle starts at 61. A width of 40
    // still counts as fitting the 40 pixels on the right, but 61 + 40 is 101, so it is pushed back
    // to 60. On the left it ends at 50 - 1 = 49.
    const Rect bounds = {0, 0, 100, 100};
    struct Case {
        const char* what;
        Rect rect;
        Rect anchor;
        Rect expected;
    } cases[] = {
        {"room on both sides: right", {0, 0, 20, 10}, {40, 40, 60, 60}, {61, 0, 81, 10}},
        {"one pixel short on the right still counts", {0, 0, 40, 10}, {40, 40, 60, 60},
         {60, 0, 100, 10}},
        {"left", {60, 0, 105, 10}, {50, 40, 70, 60}, {4, 0, 49, 10}},
        {"below", {0, 0, 45, 10}, {40, 40, 60, 60}, {0, 61, 45, 71}},
        {"above", {0, 70, 30, 95}, {0, 60, 100, 80}, {0, 34, 30, 59}},
        {"no room: only kept inside", {50, 50, 110, 110}, {30, 30, 70, 70}, {40, 40, 100, 100}},
    };
    for (const Case& c : cases) {
        Rect r = c.rect;
        PlaceBesideRect(r, bounds, c.anchor);
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

TEST(UtilitiesTest, ClearSmallRecordKeepsTheFirstWord) {
    struct Small {
        uint16_t kept;
        uint16_t a;
        uint32_t b[3];
    } record;
    // The pattern tells cleared bytes from kept ones.
    memset(&record, 0xAB, sizeof record);
    ClearSmallRecord(&record);
    EXPECT_EQ(record.kept, 0xABAB);
    EXPECT_EQ(record.a, 0);
    for (uint32_t v : record.b) EXPECT_EQ(v, 0u);
}

TEST(UtilitiesTest, FreeObjectReturnsTheMemoryToThePool) {
    uint64_t blocks = PoolUsedBlocks();
    O_Object* object = new O_Object;
    ASSERT_NE(object, nullptr);
    // An O_Object takes one pool block, which FreeObject has to give back.
    EXPECT_EQ(PoolUsedBlocks(), blocks + 1);
    FreeObject(object);
    EXPECT_EQ(PoolUsedBlocks(), blocks);
    NoOpHook(object, nullptr);  // takes anything, does nothing
}

}  // namespace
