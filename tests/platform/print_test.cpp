// Printing in the layer: global blocks, the printers of WIN.INI and the Print
// dialog, the PDF printer's file of page images, and the test printer that
// records calls and fails on demand.
#include "platform/print.h"

#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/window_driver.h"
#include "tests/platform/dialog_steps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A handle is not an address: the bytes are reached through GlobalLock. GlobalFree returns 0 on
// success and the handle itself on failure, so the second free of h gives h back.
TEST(GlobalMemory, BlocksAreLockedAndFreed) {
    HGLOBAL h = GlobalAlloc(GHND, 10);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), 10u);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    // GHND asks for zeroed memory; index 9 is the last of the ten bytes.
    EXPECT_EQ(p[9], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);

    HGLOBAL names = MakeDevNames("PDF", "PDF Printer", "FILE:", true);
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(names));
    ASSERT_NE(dn, nullptr);
    // The offsets in DEVNAMES count from the start of the block, so each string is found by adding
    // its offset to a char pointer to that start.
    const char* base = reinterpret_cast<const char*>(dn);
    EXPECT_STREQ(base + dn->wDriverOffset, "PDF");
    EXPECT_STREQ(base + dn->wDeviceOffset, "PDF Printer");
    EXPECT_STREQ(base + dn->wOutputOffset, "FILE:");
    EXPECT_EQ(dn->wDefault, DN_DEFAULTPRN);
    GlobalUnlock(names);
    GlobalFree(names);
}

class Printing : public testing::Test {
protected:
    // Gives each test a fresh temporary folder as its Windows directory, so the printers one test
    // writes to WIN.INI don't reach another test.
    void SetUp() override {
        ASSERT_TRUE(driver::Start(640, 480));
        // mkdtemp overwrites the X's in place, so this has to be a writable array.
        char tmpl[] = "/tmp/zs_print_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        host = tmpl;
        SetWindowsDirectoryOverride(host.c_str());
        char p[1024];
        ASSERT_TRUE(HostToPlatformPath(host.c_str(), p, sizeof p));
        dir = p;
        // Default settings replace those of an earlier test, and the list of recorded calls starts
        // empty.
        SetTestPrinter({});
    }
    // Drops leftover dialog input and lifts the directory override before the folder it points to
    // is deleted.
    void TearDown() override {
        driver::SetScript(nullptr);
        AnswerCommonDialogs(nullptr);
        SetWindowsDirectoryOverride(nullptr);
        ASSERT_EQ(std::system(("rm -rf '" + host + "'").c_str()), 0);
    }
    // Call this before opening the dialog: PrintDlg doesn't return until the dialog closes, so its
    // input must be lined up first.
    void Steps(std::vector<std::function<void()>> steps) { RunDialogSteps(std::move(steps)); }
    std::string host, dir;
};

TEST_F(Printing, ThePrintDialogListsWinIniPrintersAndReturnsTheChosenOnesDc) {
    PRINTDLG none{};
    none.Flags = PD_RETURNDC;
    // Has to come before EnsureDefaultPrinter, while the new Windows directory still lists no
    // printer.
    EXPECT_FALSE(PrintDlg(&none));  // no printers yet
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEFAULTPRN);

    EnsureDefaultPrinter();
    // The key is the device name and the value is its driver and port, so choosing Bench leads to
    // the TESTPRN driver.
    WriteProfileString("devices", "Bench", "TESTPRN,LPT1:");
    char device[128];
    GetProfileString("windows", "device", "", device, sizeof device);
    EXPECT_STREQ(device, "PDF Printer,PDF,FILE:");
    ASSERT_EQ(ListPrinters().size(), 2u);

    PRINTDLG pd{};
    pd.lStructSize = 52;  // the Win16 size, not checked
    pd.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIES;
    pd.nCopies = 1;
    int listed = -1, selected = -1;
    // Runs while the dialog is open. The list starts at index 0, the default printer; Down moves
    // to index 1, Bench, and Return accepts it. The counts are stored here and checked once the
    // dialog has closed.
    Steps({[&] {
        HWND dlg = GetActiveWindow();
        listed = int(SendDlgItemMessage(dlg, IDC_PRINTER_LIST, LB_GETCOUNT, 0, 0));
        selected = int(SendDlgItemMessage(dlg, IDC_PRINTER_LIST, LB_GETCURSEL, 0, 0));
        driver::Key(VK_DOWN);
        driver::Key(VK_RETURN);
    }});
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(selected, 0);  // the default printer
    ASSERT_NE(pd.hDC, 0);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames));
    ASSERT_NE(dn, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(dn) + dn->wDeviceOffset, "Bench");
    EXPECT_EQ(dn->wDefault, 0);
    GlobalUnlock(pd.hDevNames);
    // Read before DeleteDC, which would add an entry of its own.
    EXPECT_EQ(TestPrinterCalls(), std::vector<std::string>{"CreateDC"});
    DeleteDC(pd.hDC);

    // Print Setup answers an information context; Escape cancels.
    pd.Flags = PD_PRINTSETUP | PD_RETURNIC;
    Steps({[] { driver::Key(VK_ESCAPE); }});
    EXPECT_FALSE(PrintDlg(&pd));
    // PrintDlg returns false both for a cancel and for an error; an extended error of 0 marks the
    // cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The names block returned by the first dialog is still the caller's to free.
    GlobalFree(pd.hDevNames);
}

// The image bytes of the n-th page in a PDF the PDF printer wrote.
std::string PageImage(const std::string& pdf, int n) {
    // Counts image dictionaries from zero, stepping one character past each match so the next
    // search doesn't find it again. Gives an empty string when there are fewer than n + 1 images.
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = pdf.find("/Subtype /Image", at);
        if (at == std::string::npos) return {};
        at += 1;
    }
    size_t start = pdf.find("stream\n", at);
    // Skips the 7 characters of "stream\n" and takes a fixed 1240 * 1754 * 3 = 6524880 bytes,
    // since raw pixels may hold any byte sequence. A file that ends early gives a shorter string,
    // which the caller's size check catches.
    return start == std::string::npos ? std::string() : pdf.substr(start + 7, size_t(1240) * 1754 * 3);
}

TEST_F(Printing, ThePdfPrinterWritesEachPageAsAnImageOfWhatWasDrawn) {
    HDC dc = CreateDC("PDF", "PDF Printer", "FILE:", nullptr);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1240);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1754);
    std::string out = host + "/job.pdf";
    DOCINFO info{10, "House", out.c_str()};
    ASSERT_GT(StartDoc(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    RECT r{100, 200, 300, 260};
    FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ASSERT_GT(EndPage(dc), 0);
    // Left blank to show that drawing doesn't carry over from the page before.
    ASSERT_GT(StartPage(dc), 0);  // a second, empty page
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    std::ifstream in(out, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string pdf = ss.str();
    ASSERT_EQ(pdf.compare(0, 8, "%PDF-1.4"), 0);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    std::string first = PageImage(pdf, 0), second = PageImage(pdf, 1);
    ASSERT_EQ(first.size(), size_t(1240) * 1754 * 3);
    // Reads the first of a pixel's three bytes: (150, 230) is at (230 * 1240 + 150) * 3 = 856050.
    // The cast matters because a signed char would turn 255 into -1.
    auto pixel = [](const std::string& img, int x, int y) { return uint8_t(img[(size_t(y) * 1240 + size_t(x)) * 3]); };
    EXPECT_EQ(pixel(first, 150, 230), 0);    // inside the rectangle
    EXPECT_EQ(pixel(first, 99, 230), 255);   // just left of it
    EXPECT_EQ(pixel(first, 300, 230), 255);  // the right edge is exclusive
    EXPECT_EQ(pixel(second, 150, 230), 255);

    // Where a PDF reader is installed, it shows the same page.
    if (std::system("command -v pdftoppm >/dev/null 2>&1") == 0) {
        std::string ppm = host + "/page";
        // At 150 dots per inch the page comes out at 1240 by 1754 again, so the same coordinates
        // work in both images.
        ASSERT_EQ(std::system(("pdftoppm -r 150 -f 1 -l 1 -gray '" + out + "' '" + ppm + "'").c_str()), 0);
        // A binary grey map: "P5", width, height, maximum, then the rows.
        std::ifstream pgm(ppm + "-1.pgm", std::ios::binary);
        std::string magic;
        int width = 0, height = 0, maximum = 0;
        pgm >> magic >> width >> height >> maximum;
        // Extraction stops right after the maximum, so the single separator is dropped here;
        // otherwise each pixel would be off by one and the size check would fail.
        pgm.get();
        ASSERT_EQ(magic, "P5");
        ASSERT_EQ(width, 1240);
        ASSERT_EQ(height, 1754);
        std::string rows((std::istreambuf_iterator<char>(pgm)), {});
        ASSERT_EQ(rows.size(), size_t(width) * height);
        auto grey = [&](int x, int y) { return uint8_t(rows[size_t(y) * width + x]); };
        // The limits leave some room for the reader's rendering instead of asking for exact black
        // and white.
        EXPECT_LT(grey(150, 230), 32);    // the rectangle is black
        EXPECT_GT(grey(60, 230), 223);    // and the page white around it
    }
}

TEST_F(Printing, TheTestPrinterRecordsCallsAndFailsOnDemand) {
    // One row for each call that can fail: the calls to be recorded, then the expected results. A
    // 0 stands for a call that isn't reached and is not compared.
    struct Case {
        const char* failOn;
        std::vector<std::string> calls;
        int startDoc, startPage, endPage, endDoc;
    } cases[] = {
        {"", {"CreateDC", "StartDoc", "StartPage", "EndPage", "EndDoc", "DeleteDC"}, 1, 1, 1, 1},
        {"StartDoc", {"CreateDC", "StartDoc", "AbortDoc", "DeleteDC"}, -1, 0, 0, 0},
        {"StartPage", {"CreateDC", "StartDoc", "StartPage", "AbortDoc", "DeleteDC"}, 1, -1, 0, 0},
        {"EndPage", {"CreateDC", "StartDoc", "StartPage", "EndPage", "AbortDoc", "DeleteDC"}, 1, 1, -1, 0},
    };
    for (const Case& c : cases) {
        TestPrinterSettings s;
        s.failOn = c.failOn;
        SetTestPrinter(s);
        HDC dc = CreateDC("TESTPRN", "Bench", "LPT1:", nullptr);
        ASSERT_NE(dc, 0);
        DOCINFO info{10, "Job", nullptr};
        int r = StartDoc(dc, &info);
        EXPECT_EQ(r, c.startDoc) << c.failOn;
        // A result of 0 or less stops the chain. With failOn "StartPage", StartDoc gives 1 and
        // StartPage -1, so EndPage is skipped and the job is aborted. The failing call itself is
        // still recorded.
        if (r > 0) {
            r = StartPage(dc);
            EXPECT_EQ(r, c.startPage) << c.failOn;
        }
        if (r > 0) {
            r = EndPage(dc);
            EXPECT_EQ(r, c.endPage) << c.failOn;
        }
        if (r > 0) EXPECT_EQ(EndDoc(dc), c.endDoc);
        else AbortDoc(dc);
        // Comes before the comparison because each expected list ends with DeleteDC.
        DeleteDC(dc);
        EXPECT_EQ(TestPrinterCalls(), c.calls) << c.failOn;
    }
    TestPrinterSettings s;
    s.failOn = "CreateDC";
    SetTestPrinter(s);
    EXPECT_EQ(CreateDC("TESTPRN", "Bench", "LPT1:", nullptr), 0);
    s = {};
    s.emptyPage = true;
    // GetDeviceCaps reports this value as it is set; 4 is DT_CHARSTREAM, unlike the raster printer
    // seen in the dialog test.
    s.technology = 4;
    SetTestPrinter(s);
    HDC dc = CreateDC("TESTPRN", "Bench", "LPT1:", nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_CHARSTREAM);
    EXPECT_EQ(EndPage(dc), SP_ERROR);  // no page started
    DeleteDC(dc);
    // A driver name that matches no printer gives a null DC.
    EXPECT_EQ(CreateDC("NOSUCH", "x", "y", nullptr), 0);
}

}  // namespace
