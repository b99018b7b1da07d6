// The Open, Save As and Color dialogs driven by input, and the test answer.
#include "platform/commdlg.h"
#include "platform/kernel.h"
#include "platform/window_driver.h"
#include "tests/platform/dialog_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Messages Hook has received, oldest first. The hook is a plain function pointer and cannot
// capture, so the log is global and SetUp empties it for each test.
std::vector<UINT> g_hooked;
// Returns 0 for each message, which by the common dialog convention leaves the handling to the
// dialog itself. The checks at WM_INITDIALOG show that a hook can already reach the dialog's
// buttons by then.
UINT Hook(HWND dlg, UINT message, WPARAM, LPARAM) {
    g_hooked.push_back(message);
    if (message == WM_INITDIALOG) {
        EXPECT_NE(GetDlgItem(dlg, IDOK), 0);
        EXPECT_NE(GetDlgItem(dlg, IDCANCEL), 0);
    }
    return 0;
}

// Each test gets a new temporary folder with two files and one subfolder. The same folder has two
// spellings: host for the C++ library and the shell, dir for the dialogs. The file and title
// buffers belong to the fixture and are what Ofn points the structure at.
class CommonDialogs : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zs_dlg_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        host = tmpl;
        std::ofstream(host + "/House.TLV") << "x";
        std::ofstream(host + "/notes.txt") << "y";
        mkdir((host + "/Gallery").c_str(), 0755);
        char p[1024];
        ASSERT_TRUE(HostToPlatformPath(host.c_str(), p, sizeof p));
        dir = p;
        g_hooked.clear();
    }
    void TearDown() override {
        // Scripts and answers capture locals of the test body by reference, so they have to be
        // dropped before anything else could call them.
        driver::SetScript(nullptr);
        driver::AnswerMessageBoxes(nullptr);
        AnswerCommonDialogs(nullptr);
        ASSERT_EQ(std::system(("rm -rf '" + host + "'").c_str()), 0);
    }
    void Steps(std::vector<std::function<void()>> steps) { RunDialogSteps(std::move(steps)); }
    // Builds a request on the fixture's buffers. A second call blanks the results of the first,
    // and the structure is valid no longer than the fixture.
    OPENFILENAME Ofn(DWORD flags) {
        OPENFILENAME o{};
        o.lStructSize = sizeof o;
        // Pairs of description and pattern, each ended by a NUL. The list ends at an empty string,
        // which the literal's own closing NUL supplies.
        o.lpstrFilter = "Tolvane (*.TLV)\0*.TLV\0All files (*.*)\0*.*\0";
        // Filters are counted from 1: here 1 is *.TLV and 2 is *.*.
        o.nFilterIndex = 1;
        // An empty string proposes no name, and it lets a test see that a cancelled dialog left
        // the buffer alone.
        file[0] = 0;
        title[0] = 0;
        o.lpstrFile = file;
        o.nMaxFile = sizeof file;
        o.lpstrFileTitle = title;
        o.nMaxFileTitle = sizeof title;
        o.lpstrInitialDir = dir.c_str();
        o.lpstrDefExt = "TLV";
        o.Flags = flags;
        return o;
    }
    std::string host, dir;
    char file[256];
    char title[64];
};

TEST_F(CommonDialogs, OpenListsTheFilterAndReturnsTheChosenPath) {
    OPENFILENAME o = Ofn(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK);
    o.lpfnHook = Hook;
    int listed = -1;
    // The step runs inside the modal loop of GetOpenFileName, so it has to be set up before the
    // call, and the active window at that moment is the dialog.
    Steps({[&] {
               HWND dlg = GetActiveWindow();
               listed = int(SendDlgItemMessage(dlg, IDC_FILE_LIST, LB_GETCOUNT, 0, 0));
               // Typed in lower case, while the result below has the spelling found on disk. The
               // newline presses Enter.
               driver::Type("house.tlv\n");
           }});
    ASSERT_TRUE(GetOpenFileName(&o));
    EXPECT_EQ(listed, 1);  // only House.TLV matches *.TLV
    EXPECT_EQ(std::string(file), dir + "\\House.TLV");
    // Both offsets index into the full path: one points just after the last backslash, the other
    // just after the dot.
    EXPECT_EQ(std::string(file + o.nFileOffset), "House.TLV");
    EXPECT_EQ(std::string(file + o.nFileExtension), "TLV");
    EXPECT_STREQ(title, "House.TLV");
    ASSERT_FALSE(g_hooked.empty());
    EXPECT_EQ(g_hooked.front(), WM_INITDIALOG);
}

TEST_F(CommonDialogs, AMissingFileIsRefusedAndCancelReturnsFalse) {
    OPENFILENAME o = Ofn(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    std::string refused;
    // Stands in for the user at the message box. Pressing OK there leads back to the dialog, which
    // is still open, so the second step has to press Escape.
    driver::AnswerMessageBoxes([&](const char* text, const char*, UINT) {
        refused = text;
        return IDOK;
    });
    Steps({[] { driver::Type("missing\n"); }, [] { driver::Key(VK_ESCAPE); }});
    EXPECT_FALSE(GetOpenFileName(&o));
    // Zero tells a cancel from a failure, since both make the call return FALSE.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The default extension is added before the file is looked for, so "missing" is reported as
    // missing.TLV.
    EXPECT_EQ(refused, "missing.TLV\nFile not found.\nPlease verify the correct filename was given.");
    EXPECT_STREQ(file, "");
}

TEST_F(CommonDialogs, SaveAsksBeforeReplacingAndAddsTheDefaultExtension) {
    OPENFILENAME o = Ofn(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    std::vector<std::string> asked;
    driver::AnswerMessageBoxes([&](const char* text, const char*, UINT) {
        asked.push_back(text);
        return IDNO;
    });
    // "House" becomes House.TLV, which SetUp made, so the question comes and is answered No. The
    // dialog stays open for "Barn"; no Barn.TLV exists, so nothing is asked and one question is
    // logged in all.
    Steps({[] { driver::Type("House\n"); }, [] { driver::Type("Barn\n"); }});
    ASSERT_TRUE(GetSaveFileName(&o));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "House.TLV already exists.\nDo you want to replace it?");
    EXPECT_EQ(std::string(file), dir + "\\Barn.TLV");
}

TEST_F(CommonDialogs, FoldersAreEnteredByName) {
    OPENFILENAME o = Ofn(OFN_PATHMUSTEXIST);
    o.nFilterIndex = 2;
    std::string shown;
    // Enter on a folder's name opens the folder instead of closing the dialog, so the second step
    // runs in the same dialog and reads the new folder from it.
    Steps({[] { driver::Type("gallery\n"); },
           [&] {
               char t[256];
               GetDlgItemText(GetActiveWindow(), IDC_DIR_TEXT, t, sizeof t);
               shown = t;
               // No such file exists, but without OFN_FILEMUSTEXIST the name is accepted, in the
               // case it was typed.
               driver::Type("chairs.tlv\n");
           }});
    ASSERT_TRUE(GetOpenFileName(&o));
    EXPECT_EQ(shown, dir + "\\Gallery");
    EXPECT_EQ(std::string(file), dir + "\\Gallery\\chairs.tlv");
}

TEST_F(CommonDialogs, TheTestAnswerFillsTheStructureInstead) {
    OPENFILENAME o = Ofn(0);
    // No steps are set, so the results come from this answer. It declines kinds other than "open",
    // which is why ChooseColor returns FALSE below.
    AnswerCommonDialogs([](const char* kind, void* data) -> BOOL {
        if (std::string(kind) != "open") return FALSE;
        auto* ofn = static_cast<OPENFILENAME*>(data);
        std::strcpy(ofn->lpstrFile, "C:\\A.TLV");
        // In C:\A.TLV the name starts at index 3 and the extension at index 5.
        ofn->nFileOffset = 3;
        ofn->nFileExtension = 5;
        return TRUE;
    });
    EXPECT_TRUE(GetOpenFileName(&o));
    EXPECT_STREQ(file, "C:\\A.TLV");
    CHOOSECOLOR cc{sizeof(CHOOSECOLOR), 0, 0, 0, nullptr, 0, 0, nullptr, nullptr};
    EXPECT_FALSE(ChooseColor(&cc));
    // All zero, so lStructSize is wrong. The answer is removed before the call so that the dialog
    // code itself judges the structure.
    OPENFILENAME bad{};
    AnswerCommonDialogs(nullptr);
    EXPECT_FALSE(GetOpenFileName(&bad));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(CommonDialogs, LongDottedNamesSplitAtTheLastDotAndOversizeNamesAreAskedAgain) {
    std::ofstream(host + "/my.house.tlv") << "z";
    OPENFILENAME o = Ofn(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    o.lpstrFilter = "AmbleonLibrary (*.AMB)\0 *.AMB \0Tolvane (*.TLV)\0*.TLV\0";
    // "my.house.tlv" needs 13 bytes with its NUL, so this title buffer is too small although the
    // path fits in file.
    char small[8];
    o.lpstrFileTitle = small;
    o.nMaxFileTitle = sizeof small;
    std::vector<std::string> refused;
    driver::AnswerMessageBoxes([&](const char* text, const char*, UINT) {
        refused.push_back(text);
        return IDOK;
    });
    int listed = -1;
    Steps({[&] {
               // A pattern with blanks around it still matches.
               listed = int(SendDlgItemMessage(GetActiveWindow(), IDC_FILE_LIST, LB_GETCOUNT, 0, 0));
               driver::Type("my.house.tlv\n");
           },
           [] { driver::Key(VK_ESCAPE); }});
    EXPECT_FALSE(GetOpenFileName(&o));  // "my.house.tlv" does not fit 8 bytes
    EXPECT_EQ(listed, 0);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], "my.house.tlv\nThe file name is too long.");

    std::ofstream(host + "/a.b.AMB") << "w";
    // Ofn points the title back at the fixture's 64-byte buffer, so the same name now fits.
    o = Ofn(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    o.lpstrFilter = "AmbleonLibrary (*.AMB)\0 *.AMB\0";
    Steps({[&] {
        listed = int(SendDlgItemMessage(GetActiveWindow(), IDC_FILE_LIST, LB_GETCOUNT, 0, 0));
        // The filter decides what is listed, not what may be typed: a .tlv name is accepted under
        // *.AMB.
        driver::Type("my.house.tlv\n");
    }});
    ASSERT_TRUE(GetOpenFileName(&o));
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(std::string(file + o.nFileOffset), "my.house.tlv");
    // The name has dots at 2 and 8, and the extension starts at 9, after the last one.
    EXPECT_EQ(std::string(file + o.nFileExtension), "tlv");
    EXPECT_EQ(file[o.nFileExtension - 1], '.');
    EXPECT_STREQ(title, "my.house.tlv");
}

TEST_F(CommonDialogs, SaveMakesNewFilesWhateverFileMustExistSays) {
    OPENFILENAME o = Ofn(0x9802);
    // There is a single step, so the name has to be accepted at the first Enter although no such
    // file exists.
    Steps({[] { driver::Type("Brand New\n"); }});
    ASSERT_TRUE(GetSaveFileName(&o));
    EXPECT_EQ(std::string(file), dir + "\\Brand New.TLV");
}

TEST_F(CommonDialogs, ColourIsPickedFromTheSwatches) {
    COLORREF custom[16] = {};
    // The starting colour is red, so the result below can come from the click alone.
    CHOOSECOLOR cc{sizeof(CHOOSECOLOR), 0, 0, RGB(255, 0, 0), custom, CC_RGBINIT | CC_FULLOPEN, 0, nullptr, nullptr};
    Steps({[] {
        RECT c;
        GetWindowRect(GetActiveWindow(), &c);
        // Swatch positions are relative to the client area, so its origin is turned into screen
        // coordinates for the click. Columns are 26 pixels apart from x = 10, so the third starts
        // at 62 and the click lands 5 pixels inside it.
        POINT o{0, 0};
        ClientToScreen(GetActiveWindow(), &o);
        driver::Click(o.x + 10 + 2 * 26 + 5, o.y + 10 + 5);  // third swatch of the first row
        driver::Key(VK_RETURN);
    }});
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(128, 255, 128));
}

}  // namespace
