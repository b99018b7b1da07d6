// The queries on the headless desktop: modifier bits from the key state,
// the screen rectangles, free memory and the error-number alert.
#include "app/queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/pool.h"
#include "platform/window_driver.h"

namespace {

// Asks the query functions about a simulated desktop whose keys, buttons, screen size and memory
// budget the tests set themselves. Input goes in through the driver, is run until idle and then
// read back as bits. Error alerts are caught by RecordAlert, which is installed in the raster
// service table; that table takes a plain function, so the texts are gathered in this global list.
std::vector<std::string> alerts;
void RecordAlert(const char* text) { alerts.push_back(text); }

TEST(Queries, ModifierBitsFollowTheKeyStateAltSharingTheButtonBits) {
    ASSERT_TRUE(driver::Start(640, 480));
    struct Case {
        int key;  // a key code, or -1, -2 for the left and right button
        uint32_t bits;
    } cases[] = {
        {VK_SHIFT, 0x04}, {VK_CONTROL, 0x08}, {VK_MENU, 0x12}, {-1, 0x01}, {-2, 0x08},
    };
    EXPECT_EQ(GetModifierBits(), 0u);
    for (const Case& c : cases) {
        // Negating the code gives the driver its button number, 1 or 2. The right button and
        // Control both give 0x08, so the bits alone cannot tell them apart.
        if (c.key > 0) driver::KeyDown(c.key);
        else driver::MouseDown(100, 100, -c.key);
        driver::RunUntilIdle();
        EXPECT_EQ(GetModifierBits(), c.bits) << c.key;
        if (c.key > 0) driver::KeyUp(c.key);
        else driver::MouseUp(100, 100, -c.key);
        driver::RunUntilIdle();
        // Back to 0 after each release, so one case cannot colour the next.
        EXPECT_EQ(GetModifierBits(), 0u) << c.key;
    }
    driver::KeyDown(VK_SHIFT);
    driver::KeyDown(VK_CONTROL);
    driver::RunUntilIdle();
    // Held together, the bits combine: 0x04 | 0x08 = 0x0C.
    EXPECT_EQ(GetModifierBits(), 0x0Cu);
    driver::KeyUp(VK_SHIFT);
    driver::KeyUp(VK_CONTROL);
    driver::RunUntilIdle();
}

TEST(Queries, TheClampedScreenIsAtMostSixForty) {
    struct Case {
        int w, h;
        Rect clamped;
    } cases[] = {
        {800, 600, {0, 0, 640, 480}}, {640, 480, {0, 0, 640, 480}},
        {320, 200, {0, 0, 320, 200}}, {1024, 400, {0, 0, 640, 400}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(driver::Start(c.w, c.h));
        Rect r{};
        GetScreenRect(&r);
        EXPECT_EQ(r.right, c.w);
        EXPECT_EQ(r.bottom, c.h);
        // Width and height are limited separately: 1024 x 400 becomes 640 x 400, and 320 x 200 is
        // not enlarged.
        GetScreenRectClamped(&r);
        EXPECT_EQ(r.left, c.clamped.left);
        EXPECT_EQ(r.top, c.clamped.top);
        EXPECT_EQ(r.right, c.clamped.right) << c.w;
        EXPECT_EQ(r.bottom, c.clamped.bottom) << c.h;
    }
}

TEST(Queries, MetricsAndTheAnswersThatAreAlwaysNo) {
    EXPECT_EQ(ScrollThumbSize(), GetSystemMetrics(SM_CYVTHUMB) + 1);
    EXPECT_EQ(CaptionHeight(), GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(CheckFreeMemory(), 0);
    EXPECT_EQ(UserAbortRequested(), 0);
    EXPECT_EQ(MouseStillDown(), 0);
    Point in{3, 4}, right{10, 4}, bottom{3, 20};
    Rect r{3, 4, 10, 20};
    // The left and top edges belong to the rectangle, the right and bottom ones do not: x = 3 is
    // inside, x = 10 outside.
    EXPECT_EQ(PointInRect(in, r), 1);
    EXPECT_EQ(PointInRect(right, r), 0);
    EXPECT_EQ(PointInRect(bottom, r), 0);
}

TEST(Queries, FreeMemoryAddsThePoolInSixtyFourBitsAndClamps) {
    PoolSetBudget(1000);
    EXPECT_EQ(FreeMemoryTotal(), int32_t(1000 + GetFreeSpace(0)));
    // This figure leaves the pool out, whatever its budget.
    EXPECT_EQ(FreeMemory(), int32_t(GetFreeSpace(0)));
    PoolSetBudget(int64_t(INT32_MAX) - 5);  // with the global figure, past 32 bits
    // A 32-bit sum would wrap to a negative number here; the total stops at INT32_MAX instead.
    EXPECT_EQ(FreeMemoryTotal(), INT32_MAX);
    // Replaces the large budget so that it does not carry over into later tests.
    PoolSetBudget(-1);
}

TEST(Queries, ErrorNumbersShowAsTheirAlert) {
    RasterServiceTable fake = RasterServices;
    fake.showAlert = RecordAlert;
    RasterServiceTable before = InstallRasterServices(fake);
    alerts.clear();
    ShowErrorNumber(-4);
    ShowErrorNumber(1234567);
    // The former table is put back before the check, so a failure leaves no fake behind.
    InstallRasterServices(before);
    EXPECT_EQ(alerts, (std::vector<std::string>{"Error #-4", "Error #1234567"}));
}

TEST(Queries, QueueStatusIsTheWholeWord) {
    ASSERT_TRUE(driver::Start(640, 480));
    driver::RunUntilIdle();
    // Reading the status clears its record of new input, so the low word of the next call reports
    // only the key pressed in between.
    QueueStatus(QS_ALLINPUT);
    driver::KeyDown(VK_SHIFT);
    // The key has not been run through the queue yet, so it shows in both halves: the low word for
    // what is new, the high word for what is waiting.
    uint32_t s = QueueStatus(QS_ALLINPUT);
    EXPECT_NE(s & QS_KEY, 0u) << "added since the last call";
    EXPECT_NE(s & (uint32_t(QS_KEY) << 16), 0u) << "waiting";
    driver::KeyUp(VK_SHIFT);
    driver::RunUntilIdle();
}

}  // namespace
