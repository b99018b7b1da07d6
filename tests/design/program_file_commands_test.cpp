// The File commands in a running program: Print and Print Setup send the
// Design View's pane to the frame's printer port, through the Print dialog,
// as one job of one page; a document opened with its own window placements
// shows its Design View fitted to the frame.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/info_line.h"
#include "design/design_doc_window.h"
#include "document/doc_window.h"
#include "document/document.h"
#include "platform/commdlg.h"
#include "platform/kernel.h"
#include "platform/print.h"
#include "tests/design/program_fixture.h"

namespace {

class ProgramFileCommands : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        char tmpl[] = "/tmp/zs_progfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        host = tmpl;
        SetWindowsDirectoryOverride(tmpl);
        SetTestPrinter({});
        // Save As answers savePath; every Print dialog chooses the test printer.
        AnswerCommonDialogs([this](const char* kind, void* data) -> BOOL {
            if (std::string(kind) == "save" && !savePath.empty()) {
                auto* ofn = static_cast<OPENFILENAME*>(data);
                snprintf(ofn->lpstrFile, ofn->nMaxFile, "%s", savePath.c_str());
                ofn->nFileOffset = WORD(savePath.find_last_of('/') + 1);
                ofn->nFileExtension = WORD(savePath.find_last_of('.') + 1);
                return TRUE;
            }
            if (std::string(kind) != "print") return FALSE;
            ++printDialogs;
            auto* pd = static_cast<PRINTDLG*>(data);
            if (pd->hDevNames) GlobalFree(pd->hDevNames);
            pd->hDevNames = MakeDevNames("TESTPRN", "Bench", "LPT1:", false);
            pd->hDC = (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) ? CreateDC("TESTPRN", "Bench", "LPT1:", nullptr) : 0;
            return TRUE;
        });
    }
    void TearDown() override {
        ProgramTest::TearDown();
        AnswerCommonDialogs(nullptr);
        SetWindowsDirectoryOverride(nullptr);
        std::filesystem::remove_all(host);
    }
    std::string host;
    std::string savePath;  // what the Save As dialog answers
    int printDialogs = 0;
};

using Calls = std::vector<std::string>;

TEST_F(ProgramFileCommands, PrintSendsTheDesignViewToThePrinterAsOneJob) {
    Calls calls;
    Run({
        [&] {
            auto* front = dynamic_cast<O_DocWindow*>(FrontDocument());
            ASSERT_NE(front, nullptr);
            ASSERT_NE(front->PrinterPort(), nullptr);
            ASSERT_NE(front->Model(), nullptr);
            ASSERT_NE(front->Model()->FindWindowOfKind(COMMANDER_KIND_DESIGN_VIEW), nullptr);
            Command("PRNT");
        },
        [&] { calls = TestPrinterCalls(); },
    });
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(calls, (Calls{"CreateDC", "StartDoc", "StartPage", "EndPage", "EndDoc", "DeleteDC"}));
}

TEST_F(ProgramFileCommands, PrintSetupRunsTheDialogAndPrintsNothing) {
    Calls calls;
    Run({
        [&] { PostMessage(FrameWindowHandle(), WM_APP_COMMAND, 0, LPARAM(CMD_PRINT_SETUP)); },
        [&] { calls = TestPrinterCalls(); },
    });
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartDoc"), 0);
}

// The view window's place and size on the screen.
RECT ScreenRectOf(O_Window* w) {
    RECT r{};
    GetWindowRect(w->Handle(), &r);
    return r;
}

TEST_F(ProgramFileCommands, AnOpenedDocumentShowsItsDesignViewFittedToTheFrame) {
    savePath = host + "/PLAN.TLV";
    RECT fitted{}, opened{}, refitted{};
    Run({
        [&] {
            O_DocFrame* front = FrontDocument();
            ASSERT_NE(front, nullptr);
            ASSERT_NE(front->GetDesignWindow(), nullptr);
            fitted = ScreenRectOf(front->GetDesignWindow());
            // The view stored taller and wider than the frame can show.
            MoveWindow(front->GetDesignWindow()->Handle(), 0, 0, 600, 500, TRUE);
            ASSERT_EQ(front->Save(SAVE_MODE_SAVE_AS), 0);
        },
        [&] { OpenDocumentPath(savePath.c_str(), OPEN_GIVEN_FILE); },
        [&] {
            O_DocFrame* front = FrontDocument();
            ASSERT_NE(front, nullptr);
            ASSERT_NE(front->GetDesignWindow(), nullptr);
            opened = ScreenRectOf(front->GetDesignWindow());
            // Nothing lies outside the client, so it shows no scroll bars.
            EXPECT_EQ(DWORD(GetWindowLong(front->MdiClient(), GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL), 0u);
            front->FrameMoved();
            refitted = ScreenRectOf(front->GetDesignWindow());
        },
    });
    EXPECT_EQ(opened.right - opened.left, fitted.right - fitted.left);
    EXPECT_EQ(opened.bottom - opened.top, fitted.bottom - fitted.top);
    EXPECT_EQ(opened.bottom, refitted.bottom);
    EXPECT_EQ(opened.right, refitted.right);
}

// The info line's text in the frame in front.
std::string InfoText() {
    O_DocFrame* front = FrontDocument();
    O_InfoBar* bar = front && front->InfoBar() ? InfoBarOf(front->InfoBar()) : nullptr;
    return bar ? bar->Text() : "(no info line)";
}

TEST_F(ProgramFileCommands, ClosingTheDocumentClearsTheHintOfItsViewsFromTheInfoLine) {
    std::string before, after;
    Run({
        [&] {
            // The pointer over the Design View shows its tool's hint.
            O_DocFrame* front = FrontDocument();
            ASSERT_NE(front, nullptr);
            ASSERT_NE(front->GetDesignWindow(), nullptr);
            RECT r;
            GetWindowRect(front->GetDesignWindow()->Handle(), &r);
            driver::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        },
        [&] {
            before = InfoText();
            FrontDocument()->Close();
        },
        [&] {
            // The frame stays, handed to the hidden base window.
            ASSERT_EQ(FrontDocument(), ApplicationDocument);
            after = InfoText();
        },
    });
    EXPECT_NE(before, "");
    EXPECT_EQ(after, "");
}

}  // namespace
