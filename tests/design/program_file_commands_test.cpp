// The File commands in a running program: Print and Print Setup send the
// Design View's pane to the frame's printer port, through the Print dialog,
// as one job of one page; a document opened with its own window placements
// shows its Design View fitted to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/startup.h"
#include "core/array.h"
#include "design/design_drawing.h"
#include "design/design_export.h"
#include "design/design_doc_window.h"
#include "design/design_frame.h"
#include "design/document_layer.h"
#include "design/glyph_bitmaps.h"
#include "design/library_hooks.h"
#include "design/view_makers.h"
#include "document/doc_window.h"
#include "design/design_pane_observer.h"
#include "document/document.h"
#include "platform/commdlg.h"
#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/print.h"
#include "platform/window_driver.h"
#include "render/gdi_backend.h"
#include "walk/design_observer.h"
#include "walk/design_view_observer.h"
#include "walk/walk_window.h"

namespace {

constexpr HINSTANCE PROGRAM_INSTANCE = 1;

class ProgramFileCommands : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver::Start(400, 300, gdi::PixelFormat::Packed4));
        keptDrawing = DesignDrawing;
        keptObserver = DesignObserver;
        // The program's own start-up installations.
        InstallDesignDocumentLayer();
        InstallLibraryHooks();
        InstallDesignExport();
        InstallPolyEngine();
        InstallDesignDrawingLayer();
        InstallDesignFrameMaker();
        InstallDesignViewObserver();
        keptGlyphs = BlitObserverGlyph;
        BlitObserverGlyph = BlitDocumentGlyph;
        InstallWalkWindowMaker();
        char tmpl[] = "/tmp/zs_progfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        host = tmpl;
        SetWindowsDirectoryOverride(tmpl);
        SetTestPrinter({});
        // Every Print dialog chooses the test printer.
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
    // The other tests of this program see none of them.
    void TearDown() override {
        Headless()->SetIdleHook(nullptr);
        InstallDocumentLayer(DocumentLayerHooks{});
        InstallCommanderMaker(MAKER_DESIGN_VIEW, nullptr);
        InstallCommanderMaker(MAKER_WALK_VIEW, nullptr);
        DesignDrawing = keptDrawing;
        DesignObserver = keptObserver;
        BlitObserverGlyph = keptGlyphs;
        AnswerCommonDialogs(nullptr);
        SetWindowsDirectoryOverride(nullptr);
        std::filesystem::remove_all(host);
    }
    std::string host;
    std::string savePath;  // what the Save As dialog answers
    int printDialogs = 0;
    DesignDrawingTable keptDrawing{};
    DesignObserverCalls keptObserver{};
    ObserverGlyphBlit keptGlyphs = nullptr;

    // Runs the program; each step runs when the program has nothing left
    // to do, and the program quits after the last.
    void Run(std::vector<std::function<void()>> steps) {
        size_t next = 0;
        Headless()->SetIdleHook([&] {
            if (next < steps.size()) {
                steps[next++]();
                return true;
            }
            if (next++ == steps.size()) {
                PostQuitMessage(0);
                return true;
            }
            return false;
        });
        WinMain(PROGRAM_INSTANCE, 0, "", SW_SHOWNORMAL);
        EXPECT_GT(next, steps.size()) << "every step ran";
    }

    void Command(const char (&code)[5]) { PostMessage(FrameWindowHandle(), WM_APP_COMMAND, 0, LPARAM(MakeTag(code))); }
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

}  // namespace
