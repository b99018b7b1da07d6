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
