// Resources, sounds, system notifications and ending the task.
#include "platform/kernel.h"
#include "platform/sound.h"
#include "platform/toolhelp.h"
#include "platform/user.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Resources, AreFoundByTypeAndNameAndGiveTheirBytes) {
    static const uint8_t click[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    ASSERT_TRUE(RegisterResource("snd", MAKEINTRESOURCE(128), click, sizeof click));
    EXPECT_FALSE(RegisterResource("SND", MAKEINTRESOURCE(128), click, sizeof click));  // already there
    HRSRC r = FindResource(0, MAKEINTRESOURCE(128), "Snd");
    ASSERT_NE(r, 0);
    HGLOBAL g = LoadResource(0, r);
    EXPECT_EQ(LockResource(g), click);
    EXPECT_EQ(SizeofResource(0, r), sizeof click);
    EXPECT_TRUE(UnlockResource(g));
    EXPECT_TRUE(FreeResource(g));
    EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(129), "snd"), 0);
    EXPECT_EQ(LockResource(LoadResource(0, 0)), nullptr);
    // As the program plays them: from memory, checked for a WAV header.
    EXPECT_TRUE(sndPlaySound(static_cast<LPCSTR>(LockResource(g)), SND_ASYNC | SND_MEMORY));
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
void Terminated(HTASK, WORD flags) { g_terminated = flags; }

TEST(Toolhelp, NotificationsReachTheCallbackAndTerminateEndsTheTask) {
    HTASK task = GetCurrentTask();
    ASSERT_TRUE(NotifyRegister(task, MakeProcInstance(Note, 0), NF_NORMAL));
    SendSystemNotification(NFY_LOGPARAMERROR, 0);
    EXPECT_EQ(g_notes, std::vector<WORD>{NFY_LOGPARAMERROR});
    EXPECT_TRUE(NotifyUnRegister(task));
    SendSystemNotification(NFY_LOGERROR, 0);
    EXPECT_EQ(g_notes.size(), 1u);
    SetTerminateAppHandler(Terminated);
    TerminateApp(task, NO_UAE_BOX);
    EXPECT_EQ(g_terminated, NO_UAE_BOX);
    SetTerminateAppHandler(nullptr);
}

}  // namespace

namespace {

TEST(Resources, TheProgramsCursorsAndIconsComeFromThem) {
    static uint8_t cursor[260] = {3, 0, 5, 0};
    for (int i = 0; i < 128; ++i) cursor[4 + i] = 0xFF;  // AND all set: transparent
    cursor[4 + 128] = 0x80;                           // but the top-left pixel inverts
    ASSERT_TRUE(RegisterResource("CURSOR", MAKEINTRESOURCE(10003), cursor, sizeof cursor));
    HCURSOR c = LoadCursor(HINSTANCE(1), MAKEINTRESOURCE(10003));
    EXPECT_NE(c, LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
    EXPECT_EQ(LoadCursor(HINSTANCE(1), MAKEINTRESOURCE(10003)), c);  // one handle per resource
    // A missing one is the arrow.
    EXPECT_EQ(LoadCursor(HINSTANCE(1), MAKEINTRESOURCE(10099)), LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
    static uint8_t icon[256] = {};  // AND and XOR clear: black
    ASSERT_TRUE(RegisterResource("ICON", MAKEINTRESOURCE(1), icon, sizeof icon));
    HICON i = LoadIcon(HINSTANCE(1), MAKEINTRESOURCE(1));
    ASSERT_NE(i, 0);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ old = SelectObject(dc, bm);
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    EXPECT_TRUE(DrawIcon(dc, 4, 4, i));
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 35, 35), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 36, 36), RGB(255, 255, 255));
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
        EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(id)), icon);
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        RECT all{0, 0, 32, 32};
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
    for (size_t i = 1; i < pictures.size(); ++i) EXPECT_NE(pictures[i], pictures[i - 1]);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(0, screen);
}

}  // namespace
