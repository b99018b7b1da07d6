// Window placements: the default layout, the PWIN body, and moving saved
// placements back onto the screen they are read on.
#include <gtest/gtest.h>

#include <string>

#include "core/stream.h"
#include "document/preferences.h"
#include "document/window_prefs.h"
#include "platform/user.h"
#include "pref_test_util.h"

using namespace preftest;

namespace {

// Screens that the placement code sees in place of real monitors. SetUp resets the first entry and
// the count but not the second entry, which stays unseen while the count is 1.
Rect g_screens[2];
int16_t g_screenCount = 1;

// Copies no more than max rectangles but returns the full count, so the result can exceed the
// number of entries written.
int16_t TestScreens(Rect* out, int16_t max) {
    for (int16_t i = 0; i < g_screenCount && i < max; ++i) out[i] = g_screens[i];
    return g_screenCount;
}

Rect g_client = {0, 0, 0, 0};
int16_t g_info = 0;
void TestFrame(Rect* client, int16_t* info) {
    *client = g_client;
    *info = g_info;
}

class WindowPrefsTest : public testing::Test {
protected:
    void SetUp() override {
        g_screens[0] = Rect{0, 0, 640, 480};
        g_screenCount = 1;
        g_client = Rect{0, 40, 640, 460};
        g_info = 20;
        // Both sources go in before SetDefaults because it builds the layout from them: the tests
        // find three placements without calling DefaultLayout themselves.
        SetPlacementScreenSource(TestScreens);
        SetDefaultLayoutSource(TestFrame);
        prefs = new O_WindowPrefs;
        prefs->SetDefaults();
    }
    void TearDown() override {
        prefs->Delete();
        // The sources outlive the fixture, so they are taken out again to keep later tests from
        // reading this file's globals.
        SetPlacementScreenSource(nullptr);
        SetDefaultLayoutSource(nullptr);
    }
    O_WindowPrefs* prefs = nullptr;
};

TEST_F(WindowPrefsTest, DefaultLayoutIsFrameTopViewAndWalkView) {
    ASSERT_EQ(prefs->Count(), 3);
    EXPECT_EQ(prefs->At(0)->kind, PLACE_FRAME);
    EXPECT_EQ(prefs->At(0)->rect.bottom, 460);
    EXPECT_EQ(prefs->At(1)->kind, PLACE_TOP);
    EXPECT_EQ(prefs->At(1)->scale, FIXED_ONE / 2);
    // The client bottom 460 less the info height 20 gives 440.
    EXPECT_EQ(prefs->At(1)->rect.bottom, 440);  // above the info line
    EXPECT_EQ(prefs->At(2)->kind, PLACE_WALK);
    // The walk view starts with no height, its top and bottom both on the edge at 440.
    EXPECT_EQ(prefs->At(2)->rect.top, 440);
    EXPECT_EQ(prefs->At(2)->rect.bottom, 440);

    // No frame window: three placements over an empty rectangle.
    SetDefaultLayoutSource(nullptr);
    // Emptied first so that the three placements counted next can only come from this call.
    prefs->Clear();
    prefs->DefaultLayout();
    ASSERT_EQ(prefs->Count(), 3);
    EXPECT_EQ(prefs->At(0)->rect.right, 0);
}

TEST_F(WindowPrefsTest, ViewCodesMapToPlacementKindsBothWays) {
    // Indexed by view code. The order is not monotonic: view 3 pairs with kind 5 and view 6 with
    // kind 3, so neither direction can be a plain offset.
    const uint16_t kinds[7] = {0, 1, 2, 5, 6, 4, 3};
    for (int16_t v = 0; v <= 6; ++v) {
        EXPECT_EQ(PlacementKindForView(v), kinds[v]) << v;
        // Zero is also the answer for "no match", so only the real views 1 to 6 are checked
        // backwards.
        if (v) EXPECT_EQ(ViewForPlacementKind(kinds[v]), v);
    }
    EXPECT_EQ(PlacementKindForView(7), 0);
    EXPECT_EQ(ViewForPlacementKind(PLACE_WALK), 0);
}

TEST_F(WindowPrefsTest, BodyRoundTripsOnTheSameScreenUnchanged) {
    prefs->Clear();
    prefs->AddPlacement(Rect{5, 30, 15, 40}, 3 * FIXED_ONE, 99, PLACE_LEFT);
    prefs->At(0)->reserved = 0x00020001;
    O_Stream stream;
    stream.Init(STREAM_WRITE);
    ASSERT_EQ(prefs->Serialize(&stream), 0);
    // The long 0x00020001 is written low word first, as 0001 0002, while the scale 0x00030000 goes
    // high word first. The 99 passed to AddPlacement does not appear in the body. The screen list
    // closes it: one screen, 0280 by 01E0, which is 640 by 480.
    EXPECT_EQ(Hex(stream), Spaceless("0001 0005001E000F0028 00010002 00030000 0003 0001 00000000028001E0"));

    O_WindowPrefs* other = new O_WindowPrefs;
    // Starts with three default placements, so a count of 1 after the read shows that the list was
    // replaced, not extended.
    other->SetDefaults();
    stream.SetMode(STREAM_READ);
    stream.SetPosition(0);
    ASSERT_EQ(other->Serialize(&stream), 0);
    ASSERT_EQ(other->Count(), 1);
    EXPECT_EQ(other->At(0)->rect.right, 15);  // same screens: not refitted
    EXPECT_EQ(other->At(0)->reserved, 0x00020001);
    EXPECT_EQ(other->At(0)->scale, 3 * FIXED_ONE);
    other->Delete();
}

TEST_F(WindowPrefsTest, NoPlacementsLeavesTheList) {
    O_Stream stream;
    FillFromHex(&stream, "0000 0001 00000000028001E0");
    ASSERT_EQ(prefs->Serialize(&stream), 0);
    EXPECT_EQ(prefs->Count(), 3);
    // A placement cut short is not kept.
    O_Stream cut;
    // Two placements are announced but the second ends halfway through its rectangle. The read
    // fails, yet the defaults are already gone and the complete first placement stays.
    FillFromHex(&cut, "0002 0005001E000F0028 00010002 00030000 0003 0005001E");
    EXPECT_NE(prefs->Serialize(&cut), 0);
    EXPECT_EQ(prefs->Count(), 1);
}

TEST_F(WindowPrefsTest, PlacementsFromOtherScreensAreMovedBackIntoView) {
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    const int cy = GetSystemMetrics(SM_CYCAPTION);
    // Written on a 1024 x 768 screen, read on 640 x 480.
    struct Case {
        Rect saved;
    };
    const Case cases[] = {
        {{700, 500, 1000, 760}},   // beyond the right and bottom
        {{-300, -50, -200, 10}},   // left of and above the screen
        {{100, 100, 110, 105}},    // 10 pixels wide: widened to 72
        {{0, 0, 1024, 768}},       // larger than the screen
        {{32700, 32700, 32710, 32710}},  // sums past 16 bits
    };
    for (const Case& c : cases) {
        char hex[128];
        // The casts keep negative coordinates to four digits: -300 becomes FED4 rather than a
        // sign-extended eight-digit value. The closing 0400 0300 is the 1024 by 768 screen, which
        // differs from the current one and so triggers the refit.
        std::snprintf(hex, sizeof hex, "0001 %04X%04X%04X%04X 00000000 00010000 0001 0001 0000000004000300",
                      uint16_t(c.saved.left), uint16_t(c.saved.top), uint16_t(c.saved.right),
                      uint16_t(c.saved.bottom));
        O_Stream stream;
        FillFromHex(&stream, hex);
        ASSERT_EQ(prefs->Serialize(&stream), 0);
        ASSERT_EQ(prefs->Count(), 1);
        const Rect& r = prefs->At(0)->rect;
        const int width = r.right - r.left, height = r.bottom - r.top;
        const int savedWidth = c.saved.right - c.saved.left, savedHeight = c.saved.bottom - c.saved.top;
        // The minimum of 72 applies first, then the screen limit. A saved width of 10 becomes 72,
        // and 1024 shrinks to 640 less both frame borders.
        EXPECT_EQ(width, std::min(std::max(savedWidth, 72), 640 - 2 * fx)) << hex;
        EXPECT_EQ(height, std::min(std::max(savedHeight, 72), 480 - 2 * fy - cy)) << hex;
        EXPECT_GE(r.top, fy + cy) << hex;  // the caption stays below the top edge
        EXPECT_LE(r.top, 480 - 8) << hex;
        // Measures the part of the window lying between 0 and 640; at least 28 pixels must remain
        // there to grab.
        EXPECT_GE(std::min<int>(r.right, 640) - std::max<int>(r.left, 0), 28) << hex;
    }
}

TEST_F(WindowPrefsTest, SameAsScreenComparesCountAndOrder) {
    g_screens[1] = Rect{640, 0, 1280, 480};
    g_screenCount = 2;
    O_Array* saved = NewArray(0, sizeof(Rect), 4);
    saved->Append(&g_screens[0]);
    // One saved screen against two current ones differs by count, although the first rectangle
    // matches.
    EXPECT_EQ(O_WindowPrefs::SameAsScreen(saved), 0);
    saved->Append(&g_screens[1]);
    EXPECT_EQ(O_WindowPrefs::SameAsScreen(saved), 1);
    // The same two rectangles in the other order no longer count as the same screens.
    saved->Swap(0, 1);
    EXPECT_EQ(O_WindowPrefs::SameAsScreen(saved), 0);
    saved->Destroy();
}

}  // namespace
