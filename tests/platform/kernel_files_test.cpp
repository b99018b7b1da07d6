// Path mapping, the module file name, the Windows directory and profiles.
#include "platform/kernel.h"
#include "platform/window_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Binary mode keeps each \r\n as it is on disk, which the profile tests compare exactly. A file
// that can't be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The directory must exist already, because opening a stream doesn't
// create one, and a failed write isn't reported here.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Gives each test a fresh temporary directory and points the Windows directory at a "win" folder
// inside it, so that profile files land there and not in the user's own configuration. TearDown
// lifts the override and removes the tree.
class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array.
        char tmpl[] = "/tmp/zs_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The folder is only named here, not created; a test that writes into it directly must
        // make it first.
        SetWindowsDirectoryOverride((dir + "/win").c_str());
    }
    void TearDown() override {
        SetWindowsDirectoryOverride(nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string Platform(const std::string& host) {
        char out[1024];
        EXPECT_TRUE(HostToPlatformPath(host.c_str(), out, sizeof out));
        return out;
    }
    std::string Host(const std::string& platform) {
        char out[1024];
        if (!MapPathToHost(platform.c_str(), out, sizeof out)) return "<none>";
        return out;
    }
    std::string dir;
};

TEST_F(FilesTest, PathsMapWithEitherSeparatorAndFindNamesWithoutRegardToCase) {
    mkdir((dir + "/Gallery").c_str(), 0755);
    WriteAll(dir + "/Gallery/Chairs.AMB", "x");
    // The name is far longer than 8.3, so the search without regard to case must work on full
    // names.
    WriteAll(dir + "/a_rather_long_file_name.texture", "y");
    std::string p = Platform(dir);
    // Host paths appear on drive C, whose root is the host's root, as the last case of the table
    // shows.
    EXPECT_EQ(p.substr(0, 3), "C:\\");
    struct Case {
        std::string platform, host;
    } cases[] = {
        {p + "\\Gallery\\Chairs.AMB", dir + "/Gallery/Chairs.AMB"},
        {p + "/GALLERY/chairs.amb", dir + "/Gallery/Chairs.AMB"},   // case-blind retry, slashes
        {p + "\\gallery\\NEW.AMB", dir + "/Gallery/NEW.AMB"},       // a new name keeps its case
        {p + "\\A_RATHER_LONG_FILE_NAME.TEXTURE", dir + "/a_rather_long_file_name.texture"},
        {p + "\\Gallery\\..\\gallery\\.\\Chairs.amb", dir + "/Gallery/Chairs.AMB"},
        {"c:\\", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(Host(c.platform), c.host) << c.platform;
    EXPECT_EQ(Host("D:\\FILE.TXT"), "<none>");
    EXPECT_EQ(Host(""), "<none>");
    char small[4];
    // A result that doesn't fit is refused rather than cut, since a shortened path could name
    // another file.
    EXPECT_FALSE(MapPathToHost((p + "\\Gallery").c_str(), small, sizeof small));
}

TEST_F(FilesTest, RenameRefusesToReplaceAFile) {
    std::string p = Platform(dir);
    WriteAll(dir + "/a.tlv", "old");
    WriteAll(dir + "/b.tlv", "keep");
    // The source is found in spite of its case, so the -1 comes from the existing target. A plain
    // POSIX rename would have replaced b.tlv, which is why both contents are checked afterwards.
    EXPECT_EQ(RenameMappedFile((p + "\\A.TLV").c_str(), (p + "\\b.tlv").c_str()), -1);
    EXPECT_EQ(ReadAll(dir + "/b.tlv"), "keep");
    EXPECT_EQ(ReadAll(dir + "/a.tlv"), "old");
    EXPECT_EQ(RenameMappedFile((p + "\\a.tlv").c_str(), (p + "\\c.tlv").c_str()), 0);
    EXPECT_EQ(ReadAll(dir + "/c.tlv"), "old");
    EXPECT_EQ(access((dir + "/a.tlv").c_str(), F_OK), -1);
    std::FILE* f = OpenMappedFile((p + "\\C.TLV").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(RemoveMappedFile((p + "\\c.tlv").c_str()), 0);
}

TEST_F(FilesTest, ModuleAndWindowsDirectory) {
    char name[300];
    int n = GetModuleFileName(0, name, sizeof name);
    ASSERT_GT(n, 3);
    EXPECT_EQ(std::string(name, 3), "C:\\");
    EXPECT_NE(std::string(name).find("test_platform"), std::string::npos);
    char cut[8];
    // Eight bytes hold seven characters and the closing zero, and the count leaves out the zero.
    EXPECT_EQ(GetModuleFileName(0, cut, sizeof cut), 7);
    char win[300];
    UINT len = GetWindowsDirectory(win, sizeof win);
    EXPECT_EQ(std::string(win), Platform(dir + "/win"));
    EXPECT_EQ(len, std::strlen(win));
    struct stat st;
    EXPECT_EQ(stat((dir + "/win").c_str(), &st), 0);  // made on first use
    // The size needed includes the closing zero, unlike the length returned on success, so a
    // caller can tell the two apart by comparing with its buffer size.
    EXPECT_EQ(GetWindowsDirectory(win, 3), len + 1);   // too small: the size needed
}

TEST_F(FilesTest, HelpOpensOnlyAFileThatExists) {
    WriteAll(dir + "/ZSARNTH3.HLP", "help");
    std::string there = Platform(dir) + "\\ZSARNTH3.HLP";
    EXPECT_TRUE(WinHelp(0, there.c_str(), HELP_INDEX, 0));
    EXPECT_TRUE(WinHelp(0, (Platform(dir) + "\\zsarnth3.hlp").c_str(), HELP_INDEX, 0));
    EXPECT_FALSE(WinHelp(0, (Platform(dir) + "\\MISSING.HLP").c_str(), HELP_INDEX, 0));
    EXPECT_FALSE(WinHelp(0, nullptr, HELP_INDEX, 0));
    EXPECT_TRUE(WinHelp(0, (Platform(dir) + "\\MISSING.HLP").c_str(), HELP_QUIT, 0));  // ending help always works
}

TEST_F(FilesTest, DefaultWindowsDirectoryFollowsXdgConfigHome) {
    // The fixture's override would hide the default, so it's lifted before the lookup.
    SetWindowsDirectoryOverride(nullptr);
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned.
    std::string keep = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", (dir + "/cfg").c_str(), 1);
    unsetenv("ZS_WINDOWS_DIR");
    char win[300];
    GetWindowsDirectory(win, sizeof win);
    EXPECT_EQ(std::string(win), Platform(dir + "/cfg/zsarnth3"));
    // The variable is put back as it was, including not being set at all, because the environment
    // outlives this test.
    if (oldXdg) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

TEST_F(FilesTest, PrivateProfilesRoundTripAndKeepWhatTheyDoNotTouch) {
    std::string file = dir + "/win/ZSARNTH3.INI";
    // Nothing has asked for the Windows directory yet, so it doesn't exist and WriteAll couldn't
    // create the file.
    mkdir((dir + "/win").c_str(), 0755);
    WriteAll(file, "; made by hand\r\n[Zabe Sarnoth]\r\nFlash = 1\r\n\r\n[Other]\r\nkeep=this\r\n");
    char buf[64];
    // Section, key and file name all match without regard to case, and the spaces around the
    // equals sign aren't part of the value, so its length is 1.
    EXPECT_EQ(GetPrivateProfileString("zabe sarnoth", "FLASH", "0", buf, sizeof buf, "zsarnth3.ini"), 1);
    EXPECT_STREQ(buf, "1");
    EXPECT_EQ(GetPrivateProfileInt("Zabe Sarnoth", "Flash", 7, "ZSARNTH3.INI"), 1u);
    EXPECT_EQ(GetPrivateProfileInt("Zabe Sarnoth", "Missing", 7, "ZSARNTH3.INI"), 7u);
    EXPECT_TRUE(WritePrivateProfileString("Zabe Sarnoth", "Flash", "0", "ZSARNTH3.INI"));
    EXPECT_TRUE(WritePrivateProfileString("New", "a", "b", "ZSARNTH3.INI"));
    // The changed line is written without its spaces, the leading comment and the untouched
    // section survive, and the new section goes to the end after a blank line.
    EXPECT_EQ(ReadAll(file), "; made by hand\r\n\r\n[Zabe Sarnoth]\r\nFlash=0\r\n\r\n[Other]\r\nkeep=this\r\n"
                             "\r\n[New]\r\na=b\r\n");
    // Lists of sections and keys: each ends in a zero, the list in one more.
    int n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "ZSARNTH3.INI");
    // The length is 13 + 6 + 4 = 23 with the zero after each name. It's passed explicitly because
    // a plain string would stop at the first zero.
    EXPECT_EQ(std::string(buf, size_t(n)), std::string("Zabe Sarnoth\0Other\0New\0", 23));
    // Of 8 bytes the last two are kept for the closing zeros, so only the six characters "Zabe S"
    // fit.
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, 8, "ZSARNTH3.INI");
    EXPECT_EQ(n, 6);
    EXPECT_EQ(buf[6], 0);
    EXPECT_EQ(buf[7], 0);
    // A null value deletes the key but leaves its section header, even when empty; a null key, as
    // in the next call, deletes the whole section.
    EXPECT_TRUE(WritePrivateProfileString("Other", "keep", nullptr, "ZSARNTH3.INI"));
    EXPECT_TRUE(WritePrivateProfileString("New", nullptr, nullptr, "ZSARNTH3.INI"));
    EXPECT_EQ(ReadAll(file), "; made by hand\r\n\r\n[Zabe Sarnoth]\r\nFlash=0\r\n\r\n[Other]\r\n");
    // The value is cut to the buffer.
    EXPECT_EQ(GetPrivateProfileString("Zabe Sarnoth", "nothing", "fallback", buf, 5, "ZSARNTH3.INI"), 4);
    EXPECT_STREQ(buf, "fall");
}

std::vector<std::string> g_changes;
LRESULT Listener(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message carries the section name as a pointer, which is copied into a string so the
    // record doesn't depend on the sender's memory.
    if (message == WM_WININICHANGE) g_changes.push_back(reinterpret_cast<const char*>(lParam));
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(FilesTest, WinIniWritesTellTheTopLevelWindows) {
    ASSERT_TRUE(driver::Start(320, 240));
    WNDCLASS wc{};
    wc.lpfnWndProc = Listener;
    wc.lpszClassName = "Listener";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND a = CreateWindow("Listener", "a", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    HWND b = CreateWindow("Listener", "b", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
    // The child uses the same window procedure, so it would add a third entry if the message went
    // beyond top-level windows.
    CreateWindow("Listener", "child", WS_CHILD, 0, 0, 10, 10, a, 0, 0, nullptr);
    ASSERT_TRUE(a && b);
    // Entries from before the write are dropped, so what follows counts one per top-level window.
    g_changes.clear();
    EXPECT_TRUE(WriteProfileString("windows", "device", "PDF Printer,pdf,FILE:"));
    EXPECT_EQ(g_changes, (std::vector<std::string>{"windows", "windows"}));
    char buf[64];
    GetProfileString("Windows", "Device", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "PDF Printer,pdf,FILE:");
    // The result is unsigned, so a negative default comes back as its wrapped value.
    EXPECT_EQ(GetProfileInt("windows", "nothing", -3), UINT(-3));
    EXPECT_EQ(GetFreeSpace(0), 16u << 20);
}

}  // namespace
