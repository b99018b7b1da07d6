// Resources, sounds, system notifications and ending the task.
#include "platform/kernel.h"
#include "platform/sound.h"
#include "platform/toolhelp.h"
#include "platform/user.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Resources, AreFoundByTypeAndNameAndGiveTheirBytes) {
    // The bytes are static because registering doesn't copy them: LockResource below returns this
    // very address, so they must outlive the test.
    static const uint8_t click[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    ASSERT_TRUE(RegisterResource("snd", MAKEINTRESOURCE(128), click, sizeof click));
    // "SND" and "snd" are the same type, so this is a duplicate; it's refused and the first
    // registration stays.
    EXPECT_FALSE(RegisterResource("SND", MAKEINTRESOURCE(128), click, sizeof click));  // already there
    HRSRC r = FindResource(0, MAKEINTRESOURCE(128), "Snd");
    ASSERT_NE(r, 0);
    HGLOBAL g = LoadResource(0, r);
    EXPECT_EQ(LockResource(g), click);
    EXPECT_EQ(SizeofResource(0, r), sizeof click);
    EXPECT_TRUE(UnlockResource(g));
    EXPECT_TRUE(FreeResource(g));
    EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(129), "snd"), 0);
    // A missing resource passes through as zero, so a caller may chain the calls and test only the
    // final pointer.
    EXPECT_EQ(LockResource(LoadResource(0, 0)), nullptr);
    // As the program plays them: from memory, checked for a WAV header.
    EXPECT_TRUE(sndPlaySound(static_cast<LPCSTR>(LockResource(g)), SND_ASYNC | SND_MEMORY));
    // As long as the real header, with zeros after the four letters, so it's the content that is
    // refused and not the size.
    static const uint8_t junk[12] = {'J', 'U', 'N', 'K'};
    EXPECT_FALSE(sndPlaySound(reinterpret_cast<LPCSTR>(junk), SND_ASYNC | SND_MEMORY));
    EXPECT_FALSE(sndPlaySound("C:\\no\\such\\file.wav", SND_ASYNC));
}

std::vector<WORD> g_notes;
BOOL Note(WORD id, DWORD) {
    g_notes.push_back(id);
    return FALSE;
}
int g_terminated = 0;
// Records the flags and returns, which lets the test go on after TerminateApp.
void Terminated(HTASK, WORD flags) { g_terminated = flags; }

TEST(Toolhelp, NotificationsReachTheCallbackAndTerminateEndsTheTask) {
    HTASK task = GetCurrentTask();
    ASSERT_TRUE(NotifyRegister(task, MakeProcInstance(Note, 0), NF_NORMAL));
    SendSystemNotification(NFY_LOGPARAMERROR, 0);
    EXPECT_EQ(g_notes, std::vector<WORD>{NFY_LOGPARAMERROR});
    EXPECT_TRUE(NotifyUnRegister(task));
    SendSystemNotification(NFY_LOGERROR, 0);
    // The count is still 1, so nothing was delivered after unregistering.
    EXPECT_EQ(g_notes.size(), 1u);
    SetTerminateAppHandler(Terminated);
    TerminateApp(task, NO_UAE_BOX);
    EXPECT_EQ(g_terminated, NO_UAE_BOX);
    // The handler is global, so it's removed to keep later tests from reaching it.
    SetTerminateAppHandler(nullptr);
}

}  // namespace

namespace {

TEST(Resources, TheProgramsCursorsAndIconsComeFromThem) {
    // 260 bytes are 4 leading bytes and two one-bit masks of 32 x 32 pixels, 128 bytes each: AND
    // first, then XOR.
    static uint8_t cursor[260] = {3, 0, 5, 0};
    for (int i = 0; i < 128; ++i) cursor[4 + i] = 0xFF;  // AND all set: transparent
    cursor[4 + 128] = 0x80;                           // but the top-left pixel inverts
    ASSERT_TRUE(RegisterResource("CURSOR", MAKEINTRESOURCE(10003), cursor, sizeof cursor));
    HCURSOR c = LoadCursor(HINSTANCE(1), MAKEINTRESOURCE(10003));
    // A missing cursor falls back to the arrow, so a handle that is merely not zero wouldn't prove
    // that the resource was found.
    EXPECT_NE(c, LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
    EXPECT_EQ(LoadCursor(HINSTANCE(1), MAKEINTRESOURCE(10003)), c);  // one handle per resource
    // A missing one is the arrow.
    EXPECT_EQ(LoadCursor(HINSTANCE(1), MAKEINTRESOURCE(10099)), LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
    // An icon has the two masks but no leading bytes, hence 256 and not 260.
    static uint8_t icon[256] = {};  // AND and XOR clear: black
    ASSERT_TRUE(RegisterResource("ICON", MAKEINTRESOURCE(1), icon, sizeof icon));
    HICON i = LoadIcon(HINSTANCE(1), MAKEINTRESOURCE(1));
    ASSERT_NE(i, 0);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ old = SelectObject(dc, bm);
    // The white ground makes the black icon visible and shows where it ends.
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    EXPECT_TRUE(DrawIcon(dc, 4, 4, i));
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 0));
    // Drawn at 4 and 32 pixels wide, the icon covers 4 to 35, so (35, 35) is its last pixel and
    // (36, 36) is still ground.
    EXPECT_EQ(GetPixel(dc, 35, 35), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 36, 36), RGB(255, 255, 255));
    // The bitmap is taken out of the device context before it's deleted, because GDI doesn't
    // delete a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

// The message icons alerts and message boxes show: round, so the corners
// keep what was there, a black ring, and each its own sign.
TEST(Resources, TheMessageIconsAreRoundSignsOverWhatIsThere) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ old = SelectObject(dc, bm);
    std::vector<std::vector<COLORREF>> pictures;
    for (uintptr_t id : {IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        SCOPED_TRACE(id);
        HICON icon = LoadIcon(0, MAKEINTRESOURCE(id));
        // Loading again gives the same handle, so callers share one icon and none is freed here.
        EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(id)), icon);
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        RECT all{0, 0, 32, 32};
        // The ground is painted again for each icon, or the corners would show what the last one
        // left. Grey differs from the black ring, so an untouched pixel can be told from a drawn
        // one.
        FillRect(dc, &all, grey);
        DeleteObject(grey);
        ASSERT_TRUE(DrawIcon(dc, 0, 0, icon));
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 128, 128));
        EXPECT_EQ(GetPixel(dc, 31, 31), RGB(128, 128, 128));
        EXPECT_EQ(GetPixel(dc, 16, 1), RGB(0, 0, 0));  // the ring
        std::vector<COLORREF> p;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) p.push_back(GetPixel(dc, x, y));
        pictures.push_back(p);
    }
    // Each picture is compared with the one before it, which catches two neighbouring ids that
    // load the same sign.
    for (size_t i = 1; i < pictures.size(); ++i) EXPECT_NE(pictures[i], pictures[i - 1]);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

}  // namespace

namespace {

// Appends the low byte first, as DIB headers are stored: 40 becomes 40, 0, 0, 0.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

// A 2 x 2 packed DIB: bottom row red then white, top row white then red.
std::vector<uint8_t> PackedTwoByTwo(bool core) {
    std::vector<uint8_t> v;
    if (core) {
        // The 12-byte core header has 16-bit fields: width, height, planes and bits a pixel.
        Put32(v, 12);
        Put16(v, 2), Put16(v, 2), Put16(v, 1), Put16(v, 1);  // 1 bit: two 3-byte colours
        // Colours are stored blue, green, red, so entry 0 is red and entry 1 is white.
        v.insert(v.end(), {0, 0, 255, 255, 255, 255});
        // Each row is padded to four bytes and its leftmost pixel is the top bit: 0x40 is 01, red
        // then white, and 0x80 is 10, white then red.
        v.insert(v.end(), {0x40, 0, 0, 0, 0x80, 0, 0, 0});
    } else {
        Put32(v, 40), Put32(v, 2), Put32(v, 2), Put16(v, 1), Put16(v, 4);
        // The 2 is the number of colours used. Without it a 4-bit DIB has a table of 16 entries,
        // and the rows would be looked for 56 bytes too late.
        Put32(v, 0), Put32(v, 0), Put32(v, 0), Put32(v, 0), Put32(v, 2), Put32(v, 0);
        v.insert(v.end(), {0, 0, 255, 0, 255, 255, 255, 0});  // red, white
        // Two pixels share a byte with the left one in the high half, so 0x01 is red then white
        // and 0x10 is white then red.
        v.insert(v.end(), {0x01, 0, 0, 0, 0x10, 0, 0, 0});
    }
    return v;
}

TEST(Resources, TheProgramsBitmapsComeFromPackedDibs) {
    // Static, as with the sound bytes, because the registered resources go on pointing into these
    // vectors after the test.
    static const std::vector<uint8_t> info = PackedTwoByTwo(false), core = PackedTwoByTwo(true);
    // One byte short, in the padding of the last row: enough to make the block invalid although
    // every visible pixel is there.
    static const std::vector<uint8_t> cut(info.begin(), info.end() - 1);
    static const std::vector<uint8_t> header(info.begin(), info.begin() + 30);
    // A 44-byte header asking for bit fields, whose masks would run past the block.
    static const std::vector<uint8_t> masks = [] {
        std::vector<uint8_t> v;
        // Three masks of 4 bytes after the header would end at 44 + 12 = 56, but the block is only
        // 48 bytes long.
        Put32(v, 44), Put32(v, 1), Put32(v, 1), Put16(v, 1), Put16(v, 16), Put32(v, 3);
        v.resize(48, 0);
        return v;
    }();
    ASSERT_TRUE(RegisterResource("BITMAP", MAKEINTRESOURCE(300), info.data(), info.size()));
    ASSERT_TRUE(RegisterResource("BITMAP", MAKEINTRESOURCE(301), core.data(), core.size()));
    ASSERT_TRUE(RegisterResource("BITMAP", MAKEINTRESOURCE(302), cut.data(), cut.size()));
    ASSERT_TRUE(RegisterResource("BITMAP", MAKEINTRESOURCE(303), header.data(), header.size()));
    ASSERT_TRUE(RegisterResource("BITMAP", MAKEINTRESOURCE(304), masks.data(), masks.size()));
    HDC screen = GetDC(0);
    // Both header forms describe the same picture, so one set of expectations serves for the two.
    for (int id : {300, 301}) {
        HBITMAP b = LoadBitmap(HINSTANCE(1), MAKEINTRESOURCE(id));
        ASSERT_NE(b, 0) << id;
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, b);
        // GetPixel counts rows from the top, so y = 1 is the bottom row, which comes first in the
        // data.
        EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0)) << id;
        EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255)) << id;
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << id;
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0)) << id;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(b);
    }
    // Rows cut short, a header or its masks cut short, or no such resource: no bitmap.
    for (int id : {302, 303, 304, 399}) EXPECT_EQ(LoadBitmap(HINSTANCE(1), MAKEINTRESOURCE(id)), 0) << id;
    ReleaseDC(0, screen);
}

}  // namespace
