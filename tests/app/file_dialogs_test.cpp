// File streams in the common dialogs: which dialog each mode shows, what the
// stream passes, how the choice is taken, and the Open dialog's New button.
#include "app/file_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/file_stream.h"
#include "platform/commdlg.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/window_driver.h"
#include "tests/platform/dialog_steps.h"
#include "raster/port_services.h"

namespace {

// A type code holds the three letters of the extension in its upper bytes and zero in the lowest:
// 'T', 'L', 'V' are 0x54, 0x4C, 0x56.
constexpr uint32_t TLV = 0x544C5600, AML = 0x414D4C00, AMB = 0x414D4200;

// Global because the alert callback captures nothing and so cannot reach the fixture. SetUp
// empties it, so a test sees its own alerts.
std::vector<std::string> g_alerts;

// What the dialog saw, and the path it answers with ("" cancels).
struct Seen {
    std::string kind, filter, file, dir, title, defExt;
    DWORD flags = 0;
    bool hooked = false;
    // Counts the dialogs shown and is also the index of the next answer.
    int calls = 0;
};

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        RasterServiceTable s{};
        s.showAlert = [](const char* text) { g_alerts.push_back(text); };
        InstallRasterServices(s);
        g_alerts.clear();
    }
    void TearDown() override {
        // The installed callback holds a pointer to this fixture, so it has to be removed before
        // the fixture goes away.
        AnswerCommonDialogs(nullptr);
        InstallRasterServices(RasterServiceTable{});
        for (O_FileStream* s : streams) s->Destroy();
    }
    // Answers every dialog with the next path of `answers` ("" cancels).
    void Answer(std::vector<std::string> answers) {
        // The callback outlives this call, so it shares ownership of the list. The index runs on
        // from seen.calls, so a second Answer in one test would not start at its first path.
        auto list = std::make_shared<std::vector<std::string>>(std::move(answers));
        AnswerCommonDialogs([this, list](const char* kind, void* data) -> BOOL {
            auto* ofn = static_cast<OPENFILENAME*>(data);
            seen.kind = kind;
            seen.filter.clear();
            // The filter is a run of strings divided by single NULs and ended by two. The loop
            // stops at the double NUL and writes '|' for each single one, so the text has no bar
            // at its end.
            for (const char* f = ofn->lpstrFilter; f && (*f || f[1]); ++f) seen.filter += *f ? *f : '|';
            seen.file = ofn->lpstrFile;
            seen.dir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "<none>";
            seen.title = ofn->lpstrTitle;
            seen.defExt = ofn->lpstrDefExt;
            seen.flags = ofn->Flags;
            seen.hooked = ofn->lpfnHook != nullptr;
            size_t at = size_t(seen.calls++);
            // Once the list is used up, further dialogs are cancelled, so a stream that keeps
            // asking comes to an end.
            std::string path = at < list->size() ? (*list)[at] : "";
            if (path.empty()) return FALSE;
            std::strcpy(ofn->lpstrFile, path.c_str());
            // The real dialog reports where the name and the extension begin, so the callback does
            // too. "C:\DIR\README" gives 7 and, having no dot, its length 13. A dot before the
            // last backslash belongs to a folder and does not count.
            size_t slash = path.rfind('\\');
            size_t dot = path.rfind('.');
            ofn->nFileOffset = WORD(slash + 1);
            ofn->nFileExtension = WORD(dot == std::string::npos || dot < slash ? path.size() : dot + 1);
            return TRUE;
        });
    }
    O_FileStream* Make(int16_t mode, uint32_t type, const char* filter, const char* title) {
        auto* s = new O_FileStream;
        s->Init(mode, type, 0, filter, title);
        // The fixture keeps the stream and destroys it in TearDown, so tests must not destroy it
        // themselves.
        streams.push_back(s);
        return s;
    }
    Seen seen;
    std::vector<O_FileStream*> streams;
};

TEST_F(FileDialogs, SaveOffersTheStreamsOwnTypeAndKeepsItsTypeCode) {
    O_FileStream* s = Make(1, TLV, "Tolvane (*.TLV)|*.TLV|", "Save As");
    s->AddType(AML, "Ambleon (*.AML)|*.AML|");
    // Two choices and a cancel, for the three dialogs below. The name has a dot of its own, so
    // splitting at the first dot instead of the last would give "my" and not "my.house".
    Answer({"C:\\PLANS\\my.house.TLV", "C:\\PLANS\\my.house.TLV", ""});
    EXPECT_EQ(s->RunDialog(), 0);
    EXPECT_EQ(seen.kind, "save");
    EXPECT_EQ(seen.filter, "Tolvane (*.TLV)|*.TLV");
    EXPECT_EQ(seen.file, "*.TLV");  // unnamed
    EXPECT_EQ(seen.dir, "<none>");
    EXPECT_EQ(seen.title, "Save As");
    EXPECT_EQ(seen.defExt, "TLV");
    EXPECT_EQ(seen.flags, 0x9802u);
    EXPECT_FALSE(seen.hooked);
    EXPECT_EQ(s->dialogMode, 2);  // for good
    EXPECT_STREQ(s->directory, "C:\\PLANS\\");
    EXPECT_STREQ(s->name, "my.house");
    EXPECT_STREQ(s->extension, "TLV");
    EXPECT_EQ(s->nameConfirmed, 0);  // a dialog does not confirm
    EXPECT_EQ(s->GetTypeCode(), TLV);
    // The filter list is untouched for the next dialog.
    EXPECT_NE(std::strchr(static_cast<const char*>(s->filterList->Data()), '|'), nullptr);

    // Named now: the next Save dialog starts from the name, in its folder.
    EXPECT_EQ(s->RunDialog(), 0);
    EXPECT_EQ(seen.file, "my.house.TLV");
    EXPECT_EQ(seen.dir, "C:\\PLANS\\");
    // Cancelling answers 1 and keeps the name chosen before.
    EXPECT_EQ(s->RunDialog(), 1);  // cancelled
    EXPECT_STREQ(s->name, "my.house");

    // Closed once, mode 1 needs no dialog.
    s->Close();
    s->SetDialog(1, "Save As");
    // The answers are used up by now, so a dialog shown here would be cancelled and RunDialog
    // would answer 1 instead of 0.
    int calls = seen.calls;
    EXPECT_EQ(s->RunDialog(), 0);
    EXPECT_EQ(seen.calls, calls);
}

TEST_F(FileDialogs, OpenOffersEveryTypeAndDerivesTheTypeCode) {
    O_FileStream* s = Make(4, 0, "Tolvane (*.TLV)|*.TLV|", "Open");
    s->AddType(AML, "Ambleon (*.AML)|*.AML|");
    // Zeroed so that the AML read back below has to come from the extension of the chosen file.
    s->typeCode = 0;
    Answer({"C:\\PLANS\\HOUSE.AML"});
    EXPECT_EQ(s->RunDialog(), 0);
    EXPECT_EQ(seen.kind, "open");
    EXPECT_EQ(seen.filter, "Tolvane (*.TLV)|*.TLV|Ambleon (*.AML)|*.AML");
    EXPECT_EQ(seen.flags, 0x1820u);
    EXPECT_TRUE(seen.hooked);
    EXPECT_EQ(s->dialogMode, 5);
    EXPECT_EQ(s->GetTypeCode(), AML);
    EXPECT_EQ(s->GetMode(), STREAM_READ);

    // Mode 4 with a confirmed name: no dialog, the type from the extension.
    O_FileStream* named = Make(4, 0, "", "Open");
    named->SetPathParts("C:\\", "HOUSE", "TLV");
    EXPECT_EQ(named->RunDialog(), 0);
    EXPECT_EQ(named->GetTypeCode(), TLV);
    // Still the one dialog of the first stream; the named stream added none.
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(FileDialogs, ChoicesThatDoNotFitAreAskedAgainAndNoExtensionClearsIt) {
    O_FileStream* s = Make(5, TLV, "Tolvane (*.TLV)|*.TLV|", "Open");
    // Both limits are passed by one character or more: a name of 64 letters is refused, and so is
    // the four-letter extension of the next answer. The third answer fits, so a single RunDialog
    // shows three dialogs.
    std::string longName = "C:\\" + std::string(64, 'n') + ".TLV";
    Answer({longName, "C:\\x.TLVX", "C:\\DIR\\README"});
    EXPECT_EQ(s->RunDialog(), 0);
    EXPECT_EQ(seen.calls, 3);
    EXPECT_STREQ(s->directory, "C:\\DIR\\");
    EXPECT_STREQ(s->name, "README");
    EXPECT_STREQ(s->extension, "");
    EXPECT_EQ(s->flags & 1, 0);
}

TEST_F(FileDialogs, AnOpenStreamShowsNoDialog) {
    O_FileStream* s = Make(2, TLV, "", "Save As");
    s->SetPathParts(::testing::TempDir().c_str(), "zs_dialog_open", "TLV");
    ASSERT_EQ(s->Open(), 0);
    // A path stands ready, so the zero calls below mean that the dialog was not asked for, not
    // that it was cancelled.
    Answer({"C:\\A.TLV"});
    EXPECT_EQ(s->RunDialog(), 1);
    EXPECT_EQ(seen.calls, 0);
    ASSERT_EQ(g_alerts.size(), 1u);
    EXPECT_EQ(g_alerts[0], "File problem! File already open!");
    s->Close();
    s->Delete();
}

TEST_F(FileDialogs, SetDialogSetsTheDirectionTheModeNeeds) {
    O_FileStream* s = Make(10, 0, "", "");
    struct Case {
        int16_t mode, direction;
    } cases[] = {{1, STREAM_WRITE}, {4, STREAM_READ}, {3, STREAM_WRITE}, {6, STREAM_WRITE},
                 {9, STREAM_READ},  {10, STREAM_READ}, {2, STREAM_WRITE}, {0, STREAM_WRITE}};
    // The cases go back and forth between the directions on one stream, so a direction left over
    // from the mode before would show, as in the step from 1 (write) to 4 (read).
    for (const Case& c : cases) {
        s->SetDialog(c.mode, "T");
        EXPECT_EQ(s->GetMode(), c.direction) << c.mode;
    }
    EXPECT_STREQ(s->dialogTitle, "T");
}

// The real dialog, driven by the script of the window driver.
class NewButton : public FileDialogs {
protected:
    void SetUp() override {
        FileDialogs::SetUp();
        ASSERT_TRUE(driver::Start(640, 480));
        // mkdtemp writes the final name over the X letters, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/zs_newbtn_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        host = tmpl;
        // The temporary stream closes at the end of the statement, so the file exists before a
        // dialog lists the folder.
        std::ofstream(host + "/Chairs.AMB") << "x";
        char p[1024];
        ASSERT_TRUE(HostToPlatformPath(host.c_str(), p, sizeof p));
        // The stream's directory ends with a backslash, as in "C:\PLANS\", so one is added to the
        // converted path.
        dir = std::string(p) + "\\";
    }
    void TearDown() override {
        driver::SetScript(nullptr);
        FileDialogs::TearDown();
        ASSERT_EQ(std::system(("rm -rf '" + host + "'").c_str()), 0);
    }
    void Steps(std::vector<std::function<void()>> steps) { RunDialogSteps(std::move(steps)); }
    O_FileStream* Library() {
        // FILE_OFFER_NEW is combined with the dialog mode 5 in one number, so GetOfferNew is set
        // until a dialog clears it.
        O_FileStream* s = Make(5 | FILE_OFFER_NEW, AMB, "AmbleonLibrary (*.AMB)| *.AMB|", "Open Library");
        s->SetPathParts(dir.c_str(), "x", "");
        s->flags &= ~2;
        return s;
    }
    std::string host, dir;
};

TEST_F(NewButton, NewSitsBelowCancelAndEndsTheDialog) {
    O_FileStream* s = Library();
    RECT ok{}, cancel{}, made{};
    std::string text;
    HWND dialogWindow = 0;
    RECT dialogRect{};
    // The step runs while RunDialog is waiting in the dialog, so it is queued beforehand. It
    // copies what it measures into locals, because the window is gone by the time the checks run.
    Steps({[&] {
        HWND dlg = GetActiveWindow();
        dialogWindow = dlg;
        GetWindowRect(dlg, &dialogRect);
        GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
        GetWindowRect(GetDlgItem(dlg, IDCANCEL), &cancel);
        HWND button = GetDlgItem(dlg, NEW_BUTTON_ID);
        ASSERT_NE(button, 0);
        GetWindowRect(button, &made);
        char t[16];
        GetWindowText(button, t, sizeof t);
        text = t;
        // The same message a click sends to the dialog, with the button in the low word and the
        // notification in the high word.
        SendMessage(dlg, WM_COMMAND, NEW_BUTTON_ID, MAKELPARAM(button, BN_CLICKED));
    }});
    // New answers 1 just as a cancel does; GetOfferNew is what tells the two apart.
    EXPECT_EQ(s->RunDialog(), 1);
    EXPECT_NE(s->GetOfferNew(), 0);
    EXPECT_EQ(NewPressed, 1);
    EXPECT_EQ(text, "New");
    EXPECT_EQ(made.left, ok.left);
    // The gap from OK to Cancel is repeated once more: with tops at 10 and 34, New would sit at
    // 58.
    EXPECT_EQ(made.top, cancel.top + (cancel.top - ok.top));
    EXPECT_EQ(made.right - made.left, cancel.right - cancel.left);
    EXPECT_EQ(made.bottom - made.top, cancel.bottom - cancel.top);
    // Centred on the 640 x 480 screen.
    int16_t w = int16_t(dialogRect.right - dialogRect.left), h = int16_t(dialogRect.bottom - dialogRect.top);
    EXPECT_EQ(dialogRect.left, (640 - w) >> 1);
    EXPECT_EQ(dialogRect.top, (480 - h) >> 1);
}

TEST_F(NewButton, CancelAndAChoiceClearOfferNew) {
    O_FileStream* s = Library();
    Steps({[] { driver::Key(VK_ESCAPE); }});
    EXPECT_EQ(s->RunDialog(), 1);
    EXPECT_EQ(s->GetOfferNew(), 0);

    O_FileStream* again = Library();
    // Typed in small letters but read back as "Chairs" and "AMB", the spelling of the file on
    // disk. The newline confirms the dialog.
    Steps({[] { driver::Type("chairs.amb\n"); }});
    EXPECT_EQ(again->RunDialog(), 0);
    EXPECT_EQ(again->GetOfferNew(), 0);
    EXPECT_STREQ(again->name, "Chairs");
    EXPECT_STREQ(again->extension, "AMB");
}

TEST_F(NewButton, ADialogThatFailsNeverReadsAsNew) {
    O_FileStream* s = Library();
    NewPressed = 1;  // left over from an earlier dialog
    // This dialog fails at once and its hook is not called, so the 1 left in NewPressed has to be
    // cleared by RunDialog itself, or the failure would read as New.
    AnswerCommonDialogs([](const char*, void*) -> BOOL { return FALSE; });
    EXPECT_EQ(s->RunDialog(), 1);
    EXPECT_EQ(s->GetOfferNew(), 0);
    EXPECT_EQ(NewPressed, 0);
}

}  // namespace
