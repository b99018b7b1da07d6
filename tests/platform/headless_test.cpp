/*
 * Drives the headless backend from start to saved picture: a screen is made from a call or from
 * the environment, input is queued and read back, presents are counted and bitmaps are written as
 * BMP files. The screen and its objects are state shared by the whole process, so most tests begin
 * with HeadlessStart, and the environment test calls StopGdi instead so that the next use has to
 * create a screen. The last test checks pointer ranges against the memory of a bitmap.
 */
#include "gdi_fixture.h"
#include "platform/bmp_save.h"
#include "platform/gdi_object.h"
#include "platform/kernel.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(Headless, ScreenSpecsParseOrChangeNothing) {
    struct Case { const char* spec; bool ok; int w, h; PixelFormat f; } cases[] = {
        {"1024x768x32", true, 1024, 768, PixelFormat::Bgrx32}, {"640x480x8", true, 640, 480, PixelFormat::Indexed8},
        {"320x200x4p", true, 320, 200, PixelFormat::Planar4},  {"320x200x4", true, 320, 200, PixelFormat::Packed4},
        {"17x3x16", true, 17, 3, PixelFormat::Rgb565},         {"8x8x24", true, 8, 8, PixelFormat::Bgr24},
        {"8x8x1", true, 8, 8, PixelFormat::Mono1},             {"8x8x12", false, 0, 0, {}},
        {"0x8x32", false, 0, 0, {}},                           {"40000x8x32", false, 0, 0, {}},
        {"8x8x32 ", false, 0, 0, {}},                          {"8x8", false, 0, 0, {}},
        {"", false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // The -1 values are markers no good spec can produce, so a refused spec that still wrote
        // its width would show.
        int w = -1, h = -1;
        PixelFormat f = PixelFormat::Mono1;
        EXPECT_EQ(ParseScreenSpec(c.spec, &w, &h, &f), c.ok) << c.spec;
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(f, c.f) << c.spec;
        } else {
            EXPECT_EQ(w, -1) << c.spec;
        }
    }
    // A null spec has to be refused before the outputs are touched, since they are null as well.
    EXPECT_FALSE(ParseScreenSpec(nullptr, nullptr, nullptr, nullptr));
}

TEST(Headless, RestartingFreesEverythingAndSizesTheScreen) {
    ASSERT_TRUE(HeadlessStart(100, 50, PixelFormat::Rgb565));
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(HeadlessStart(30, 20, PixelFormat::Packed4));
    // The second start throws away the objects of the first, so a brush handle kept across it no
    // longer leads to anything.
    EXPECT_EQ(gdi::LookupObject(b), nullptr);
    HDC s = GetDC(0);
    EXPECT_EQ(GetDeviceCaps(s, HORZRES), 30);
    EXPECT_EQ(GetDeviceCaps(s, BITSPIXEL), 4);
    ReleaseDC(0, s);
    EXPECT_FALSE(HeadlessStart(0, 20, PixelFormat::Bgrx32));
    EXPECT_FALSE(HeadlessStart(20, 40000, PixelFormat::Bgrx32));
    // The two refused sizes above leave a working headless backend in place.
    EXPECT_STREQ(CurrentBackend()->Name(), "headless");
    EXPECT_FALSE(CurrentBackend()->HasDisplay());
}

TEST(Headless, TheEnvironmentChoosesTheFirstScreen) {
    // The setting is read when a screen is first needed, so the one left by an earlier test must
    // go before GetDC can pick up 40x30x16.
    gdi::StopGdi();
    setenv("ZS_SCREEN", "40x30x16", 1);
    HDC s = GetDC(0);
    unsetenv("ZS_SCREEN");
    EXPECT_EQ(GetDeviceCaps(s, HORZRES), 40);
    EXPECT_EQ(GetDeviceCaps(s, VERTRES), 30);
    EXPECT_EQ(GetDeviceCaps(s, BITSPIXEL), 16);
    ReleaseDC(0, s);
    gdi::StopGdi();
    setenv("ZS_SCREEN", "nonsense", 1);
    // This call is the first use after StopGdi, so the screen is created here, while the bad
    // setting is still in force.
    EXPECT_EQ(gdi::ScreenBitmap()->width, 1024) << "a bad setting gives the default screen";
    EXPECT_EQ(gdi::ScreenFormat(), PixelFormat::Bgrx32);
    unsetenv("ZS_SCREEN");
}

TEST(Headless, InputArrivesInOrderAndPresentsAreCounted) {
    ASSERT_TRUE(HeadlessStart(16, 16, PixelFormat::Bgrx32));
    InputEvent e{};
    e.kind = InputEvent::MouseDown;
    e.x = 3;
    Headless()->PushInput(e);
    // The same variable is changed and pushed again, so the queue must hold copies: the first
    // event read below is still MouseDown.
    e.kind = InputEvent::MouseUp;
    Headless()->PushInput(e);
    InputEvent got;
    ASSERT_TRUE(CurrentBackend()->NextInput(&got));
    EXPECT_EQ(got.kind, InputEvent::MouseDown);
    EXPECT_EQ(got.x, 3);
    ASSERT_TRUE(CurrentBackend()->NextInput(&got));
    EXPECT_EQ(got.kind, InputEvent::MouseUp);
    // An empty queue answers false at once instead of waiting for input.
    EXPECT_FALSE(CurrentBackend()->NextInput(&got));
    // Only the difference counts, as the screen may have been presented before this point.
    int before = Headless()->Presents();
    PresentScreen(nullptr);
    EXPECT_EQ(Headless()->Presents(), before + 1);
}

TEST(Headless, BitmapsSaveAsBottomUpBmpFiles) {
    ASSERT_TRUE(HeadlessStart(16, 16, PixelFormat::Indexed8));
    HDC dc = CreateCompatibleDC(0);
    // No initial bits are given and pixel (1, 1) is never set; the file below expects it to be
    // black.
    HBITMAP bm = CreateBitmap(2, 2, 1, 8, nullptr);
    HGDIOBJ prev = SelectObject(dc, bm);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 1, 0, RGB(0, 0, 255));
    SetPixel(dc, 0, 1, RGB(255, 255, 255));
    SelectObject(dc, prev);
    DeleteDC(dc);
    // The process id keeps test runs that share a temporary directory from writing to the same
    // file.
    std::string path = testing::TempDir() + std::to_string(getpid()) + "_gdi_two_by_two.bmp";
    ASSERT_TRUE(SaveBitmapBmp(bm, path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 8-bit bitmap is saved with 24 bits a pixel. A row is 2 x 3 = 6 bytes padded to 8, so the
    // pixels take 16 bytes and the file 54 + 16 = 70. Colours are stored blue first, which makes
    // red 0, 0, 255.
    const uint8_t expect[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                    // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,        // info header
        16, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        255, 255, 255, 0, 0, 0, 0, 0,                                        // bottom row first
        0, 0, 255, 255, 0, 0, 0, 0,
    };
    EXPECT_EQ(got, std::vector<uint8_t>(std::begin(expect), std::end(expect)));
    EXPECT_TRUE(SaveScreenBmp(path.c_str()));
    EXPECT_FALSE(SaveBitmapBmp(0, path.c_str()));
    EXPECT_FALSE(SaveScreenBmp("/nonexistent-dir/x.bmp"));
    std::remove(path.c_str());
    DeleteObject(bm);
}

TEST(Kernel, PointerChecksKnowBitmapMemory) {
    ASSERT_TRUE(HeadlessStart(16, 16, PixelFormat::Bgrx32));
    HBITMAP bm = CreateBitmap(4, 4, 1, 8, nullptr);  // 8 bytes a row, 32 in all
    DEVICEBITMAP d;
    GetDeviceBitmap(bm, &d);
    EXPECT_FALSE(IsBadWritePtr(d.bmBits, 32));
    EXPECT_FALSE(IsBadReadPtr(d.bmBits + 24, 8));
    // The range is checked to its end, not just at its start: 24 + 8 = 32 just fits, while 24 + 9
    // = 33 is one byte too far.
    EXPECT_TRUE(IsBadWritePtr(d.bmBits + 24, 9));
    EXPECT_TRUE(IsBadReadPtr(nullptr, 1));
    DeleteObject(bm);
}

}  // namespace
