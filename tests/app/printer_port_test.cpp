// The printer port through the test printer: the job's calls in order, the
// refused printers, failures at each step with their one alert, and the
// shared record's blocks.
#include "app/printer_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/pane.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/print.h"
#include "raster/port_services.h"

namespace {

using Calls = std::vector<std::string>;
// Runs print jobs against a test printer that logs its calls by name, and compares those logs, the
// results and the alerts. Dialogs decides what the Print dialog answers, Activate opens the job
// and Deactivate ends it. Each accepted dialog sets the test printer up anew, so the earlier calls
// are moved to the fixture and AllCalls joins the two parts. Alerts arrive here through the raster
// services; the list outlives a test, so SetUp empties it.
std::vector<std::string> g_alerts;

class PrinterPort : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it must be writable. The new directory
        // serves as the Windows directory, which keeps WIN.INI separate for each test.
        char tmpl[] = "/tmp/zs_prport_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        host = tmpl;
        SetWindowsDirectoryOverride(host.c_str());
        RasterServiceTable s{};
        s.showAlert = [](const char* text) { g_alerts.push_back(text); };
        InstallRasterServices(s);
        g_alerts.clear();
        // The test printer is put back to its defaults before the port is made.
        SetTestPrinter({});
        port = new O_PrintPort;
        port->Init();
    }
    void TearDown() override {
        // The port goes first, while the test's services and directory are still in place. The
        // dialog answer must go too, since it holds a pointer to this fixture.
        port->Destroy();
        AnswerCommonDialogs(nullptr);
        InstallRasterServices(DefaultRasterServices());
        SetWindowsDirectoryOverride(nullptr);
        ASSERT_EQ(std::system(("rm -rf '" + host + "'").c_str()), 0);
    }
    // Each Print dialog takes the next technology of the test printer
    // (-1: the user cancels).
    void Dialogs(std::vector<int> technologies, TestPrinterSettings settings = {}) {
        // The lambda is not mutable, so the list and the place in it sit behind shared pointers;
        // that lets it move on from one dialog to the next, even when copied.
        auto list = std::make_shared<std::vector<int>>(std::move(technologies));
        auto at = std::make_shared<size_t>(0);
        SetTestPrinter(settings);
        AnswerCommonDialogs([this, list, at, settings](const char* kind, void* data) -> BOOL {
            if (std::string(kind) != "print") return FALSE;
            ++dialogs;
            // A list that has run out counts as a cancel, so a port that keeps asking comes to an
            // end.
            int technology = *at < list->size() ? (*list)[(*at)++] : -1;
            if (technology < 0) return FALSE;
            TestPrinterSettings s = settings;
            s.technology = technology;
            // The log is copied before SetTestPrinter starts a new one. After a plotter is
            // refused, the next accepted dialog saves its CreateDC and DeleteDC this way.
            Calls kept = TestPrinterCalls();
            SetTestPrinter(s);
            auto* pd = static_cast<PRINTDLG*>(data);
            // The record may still hold the names of the last printer; they are freed before being
            // replaced.
            if (pd->hDevNames) GlobalFree(pd->hDevNames);
            pd->hDevNames = MakeDevNames("TESTPRN", "Bench", "LPT1:", false);
            pd->hDC = (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) ? CreateDC("TESTPRN", "Bench", "LPT1:", nullptr) : 0;
            calls.insert(calls.end(), kept.begin(), kept.end());
            return TRUE;
        });
    }
    Calls AllCalls() {
        Calls all = calls;
        Calls now = TestPrinterCalls();
        all.insert(all.end(), now.begin(), now.end());
        return all;
    }
    std::string host;
    O_PrintPort* port = nullptr;
    int dialogs = 0;
    Calls calls;
};

TEST_F(PrinterPort, TheDefaultPrinterFlagFollowsWinIni) {
    EXPECT_EQ(port->defaultPrinter, 0);
    EXPECT_EQ(port->GetKind(), KIND_PRINTER);
    EXPECT_EQ(PrintRecord.lStructSize, PRINT_RECORD_SIZE);
    EXPECT_EQ(PrintRecord.Flags, PRINT_RECORD_FLAGS);
    EXPECT_EQ(PrintRecord.nCopies, 1);
    EnsureDefaultPrinter();
    // The flag does not follow WIN.INI by itself: it changes only when it is read again.
    port->ReadDefaultPrinter();
    EXPECT_EQ(port->defaultPrinter, 1);
}

TEST_F(PrinterPort, AJobRunsFromTheDialogToTheDeletedDc) {
    Dialogs({DT_RASPRINTER});
    ASSERT_EQ(port->Activate(), 0);
    HDC printer = port->printerDC;
    ASSERT_NE(printer, 0);
    EXPECT_EQ(CurrentDrawDC(), printer);
    EXPECT_EQ(DrawingRedirect(), 1);
    Rect page;
    port->GetBounds(&page);
    EXPECT_EQ(page.right, GetDeviceCaps(printer, HORZRES));
    EXPECT_EQ(page.bottom, GetDeviceCaps(printer, VERTRES));
    EXPECT_EQ(port->Deactivate(), 0);
    EXPECT_EQ(port->printerDC, 0);
    // Comparing the whole list also catches calls that are repeated or out of order.
    EXPECT_EQ(AllCalls(), (Calls{"CreateDC", "StartDoc", "StartPage", "EndPage", "EndDoc", "DeleteDC"}));
    EXPECT_TRUE(g_alerts.empty());
}

TEST_F(PrinterPort, CancelPrintsNothing) {
    Dialogs({-1});
    // A cancel gives 1, while failures in the tests below give negative values, so a caller can
    // tell them apart.
    EXPECT_EQ(port->Activate(), 1);
    EXPECT_EQ(AllCalls(), Calls{});
}

TEST_F(PrinterPort, PlottersAndTextOnlyPrintersAreRefusedAndTheirDcDeleted) {
    // Each refusal shows an alert and opens the dialog again. The third answer cancels, which ends
    // the loop with 1 after three dialogs and two alerts.
    Dialogs({DT_PLOTTER, DT_CHARSTREAM, -1});
    EXPECT_EQ(port->Activate(), 1);
    EXPECT_EQ(dialogs, 3);
    ASSERT_EQ(g_alerts.size(), 2u);
    EXPECT_EQ(g_alerts[0], "Sarnoth does not support plotters.  Please choose a different printer.");
    EXPECT_EQ(g_alerts[1], "Sarnoth does not support text-only printers.  Please choose a different printer.");
    EXPECT_EQ(AllCalls(), (Calls{"CreateDC", "DeleteDC", "CreateDC", "DeleteDC"}));
    // The record must not go on holding a DC that has been deleted.
    EXPECT_EQ(PrintRecord.hDC, 0);
}

TEST_F(PrinterPort, AJobThatCannotStartIsEndedOnceAndItsDcDeleted) {
    // Both steps run on the same port, so the second round also shows that a failed start leaves
    // it usable.
    for (const char* step : {"StartDoc", "StartPage"}) {
        calls.clear();
        g_alerts.clear();
        TestPrinterSettings s;
        s.failOn = step;
        Dialogs({DT_RASPRINTER}, s);
        int16_t saved = DrawingRedirect();
        EXPECT_LT(port->Activate(), 0) << step;
        EXPECT_EQ(port->printerDC, 0) << step;
        EXPECT_EQ(DrawingRedirect(), saved);
        Calls all = AllCalls();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back(), "DeleteDC") << step;
        // The job is aborted even if StartDoc itself was the call that failed.
        EXPECT_NE(std::find(all.begin(), all.end(), "AbortDoc"), all.end()) << step;
        EXPECT_EQ(g_alerts, Calls{"An error occurred while printing"}) << step;
    }
}

TEST_F(PrinterPort, AFailedEndPageIsReportedAndAnEmptyPageAbortsSilently) {
    TestPrinterSettings s;
    s.failOn = "EndPage";
    Dialogs({DT_RASPRINTER}, s);
    ASSERT_EQ(port->Activate(), 0);
    EXPECT_EQ(port->Deactivate(), -1);
    EXPECT_EQ(g_alerts, Calls{"An error occurred while printing"});

    g_alerts.clear();
    calls.clear();
    s = {};
    s.emptyPage = true;
    Dialogs({DT_RASPRINTER}, s);
    ASSERT_EQ(port->Activate(), 0);
    Rect page;
    port->GetBounds(&page);
    // An empty page gives 1 and no alert, unlike the failed EndPage above with -1, and AbortDoc
    // takes the place of EndDoc.
    EXPECT_EQ(port->Deactivate(), 1);
    EXPECT_TRUE(g_alerts.empty());
    Calls all = AllCalls();
    EXPECT_NE(std::find(all.begin(), all.end(), "AbortDoc"), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), "EndDoc"), all.end());
}

TEST_F(PrinterPort, PrintSetupLeavesNoDcAndKeepsThePrinter) {
    Dialogs({DT_RASPRINTER});
    EXPECT_EQ(PrintSetup(port), 0);
    EXPECT_EQ(PrintRecord.hDC, 0);
    EXPECT_EQ(PrintRecord.Flags, PRINT_RECORD_FLAGS);
    // The printer's names stay in the record although its DC is gone, so the choice is not lost.
    EXPECT_NE(PrintRecord.hDevNames, 0);
    EXPECT_EQ(AllCalls(), (Calls{"CreateDC", "DeleteDC"}));

    // A new port resets the record and frees the blocks it held.
    HGLOBAL names = PrintRecord.hDevNames;
    O_PrintPort* other = new O_PrintPort;
    other->Init();
    EXPECT_EQ(PrintRecord.hDevNames, 0);
    EXPECT_EQ(GlobalSize(names), 0u);
    other->Destroy();
}

TEST_F(PrinterPort, APaneThatPrintsItsOwnPagesLeavesThePageCallsToItself) {
    Dialogs({DT_RASPRINTER});
    auto* pane = new O_Pane;
    pane->ownPages = 1;
    O_Pane* saved = DrawingPane;
    // The port looks at the drawing pane for ownPages, so this pane has to be in place before
    // Activate.
    DrawingPane = pane;
    ASSERT_EQ(port->Activate(), 0);
    // The flag is down only around the two page calls. The single StartPage and EndPage in the log
    // are thus the pane's own, with none added by Activate or Deactivate.
    pane->ownPages = 0;
    BeginPage(port);
    EndPage(port);
    pane->ownPages = 1;
    EXPECT_EQ(port->Deactivate(), 0);
    DrawingPane = saved;
    // The qualified name calls the base version directly and bypasses any override in the pane,
    // which was never attached to a window.
    pane->O_Object::Destroy();
    EXPECT_EQ(AllCalls(), (Calls{"CreateDC", "StartDoc", "StartPage", "EndPage", "EndDoc", "DeleteDC"}));
}

}  // namespace
