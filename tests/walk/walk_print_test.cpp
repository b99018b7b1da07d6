// Printing the Walk View: bands of 24-bit chunks land each at its own band's
// place, so that any banding gives the picture one band gives; the option
// word and the smallest window come back; "PRNT" prints one page through
// the test printer.
#include "walk/walk_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/printer_port.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "raster/device_ports.h"
#include "raster/drawable.h"
#include "raster/poly_set.h"
#include "raster/port_services.h"
#include "tests/walk/walk_window_fixture.h"
#include "tests/world/world_builder.h"
#include "world/object3d.h"

using namespace walk_window_fixture;

namespace {

// Most tests here print the Walk View's pane into a memory bitmap of this size and compare the
// pixels read back. SetUp builds a yellow room with a red box in front of the Observer and wraps
// the bitmap's DC in a print port; Print lends that port to the pane, draws once and puts the
// pane's geometry back. A test chooses the banding by the rectangles it passes to Print, which
// GivenBands hands out. The last test instead goes through the print dialog and the test printer.
constexpr int PAGE_W = 160, PAGE_H = 120;

std::vector<Rect> g_bands;
// An index past the list gives an empty rectangle, the usual sign in banded printing that the page
// has no more bands.
void GivenBands(HDC, int32_t index, Rect* band) {
    *band = index < int32_t(g_bands.size()) ? g_bands[size_t(index)] : Rect{0, 0, 0, 0};
}

class WalkPrintTest : public WalkWindowTest {
protected:
    // WalkWindowTest::SetUp calls this before NewFrame, so the port services are in place when the
    // frame is made.
    void BeforeFrame() override {
        FrameServiceTable s{};
        s.createPrintPort = [] {
            O_PrintPort* port = new O_PrintPort;
            port->Init();
            return port;
        };
        s.destroyPrintPort = [](O_PrintPort* port) { port->Destroy(); };
        InstallFrameServices(s);
    }
    void SetUp() override {
        // The base goes first: it makes the document whose root takes the boxes below.
        WalkWindowTest::SetUp();
        BuildDeviceList();  // the screens the raster path draws for
        O_Object3D* room = world_builder::AddBox(doc->Root(), -200, -200, 0, 200, 200, 100);
        room->SetColor(Colour{0xFFFF, 0xFFFF, 0}, 0xFFFF, SIDE_BOTH);
        O_Object3D* box = world_builder::AddBox(room, -40, 60, 0, 40, 100, 60);
        box->SetColor(Colour{0xFFFF, 0, 0}, 0xFFFF, SIDE_BOTH);
        walk = OpenWalk();
        ASSERT_NE(walk, nullptr);
        // Positions are 16.16 fixed point. The Observer stands at y = -150 and height 40, and the
        // box begins at y = 60 and is 60 high, so the middle of the page falls on red.
        Observer()->SetPlacement(Vec3{0, -150 << 16, 40 << 16}, Vec3{0, 0, 0});
        walk->RelocateAndRedraw();  // the shared off-screen buffer is made
        previousBands = InstallPrinterBandSource(GivenBands);
        flash = SetFlashDrawing(1);
        HDC screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, PAGE_W, PAGE_H);
        // The bitmap first selected is kept because GDI cannot delete a bitmap while it is
        // selected into a DC; TearDown selects this one back before DeleteObject.
        old = SelectObject(dc, bitmap);
        ReleaseDC(0, screen);
        printer = new O_PrintPort;
        printer->Init();
        printer->printerDC = dc;
    }
    void TearDown() override {
        // The fixture owns the DC and deletes it below, so the port gives it up before it is
        // destroyed.
        printer->printerDC = 0;
        printer->Destroy();
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        SetFlashDrawing(flash);
        InstallPrinterBandSource(previousBands);
        WalkWindowTest::TearDown();
        DestroyDeviceList();
    }
    // The pane prints onto the page as DrawToPort would set it up.
    std::vector<COLORREF> Print(std::vector<Rect> bands) {
        g_bands = std::move(bands);
        // A pixel that no band paints stays white, which lets a test find gaps by counting white
        // pixels.
        PatBlt(dc, 0, 0, PAGE_W, PAGE_H, WHITENESS);
        O_WalkPane* pane = walk->WalkPane();
        Rect visible = pane->visible;
        Point centre = pane->centre;
        pane->port = printer;
        pane->visible = Rect{0, 0, PAGE_W, PAGE_H};
        pane->centre = Point{PAGE_W / 2, PAGE_H / 2};
        // The rectangle and the centre are set by hand, so AfterLayout has to follow them, here
        // and again once the old values are back.
        pane->AfterLayout();
        pane->Draw(UPDATE_PRINT, 0, 0);
        // The port goes back to null, not to a saved value: outside printing the pane is expected
        // to have none.
        pane->port = nullptr;
        pane->visible = visible;
        pane->centre = centre;
        pane->AfterLayout();
        std::vector<COLORREF> pixels;
        // Rows come first, so pixel (x, y) is at y * PAGE_W + x; the middle one is 60 * 160 + 80 =
        // 9680.
        for (int y = 0; y < PAGE_H; ++y)
            for (int x = 0; x < PAGE_W; ++x) pixels.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
        return pixels;
    }
    O_WalkWindow* walk = nullptr;
    PrinterBandSource previousBands = nullptr;
    int16_t flash = 0;
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    O_PrintPort* printer = nullptr;
};

int Count(const std::vector<COLORREF>& pixels, COLORREF c) {
    int n = 0;
    for (COLORREF p : pixels) n += p == c;
    return n;
}

TEST_F(WalkPrintTest, EveryBandingPrintsThePictureOneBandPrints) {
    std::vector<COLORREF> whole = Print({{0, 0, PAGE_W, PAGE_H}});
    // A picture, not a blank page: the room's walls and the red box.
    EXPECT_EQ(Count(whole, RGB(255, 255, 255)), 0);
    COLORREF middle = whole[size_t(PAGE_H / 2 * PAGE_W + PAGE_W / 2)];
    EXPECT_GT(GetRValue(middle), 200);
    EXPECT_LT(GetGValue(middle), 40);
    EXPECT_GT(GetGValue(whole[0]), 100);  // the ceiling, above the box
    // Right and bottom are exclusive, so neighbouring bands share an edge value without
    // overlapping. The second banding has rows 0 to 6, 7 to 92 and 93 to 119; the third splits the
    // page by columns.
    const std::vector<std::vector<Rect>> bandings = {
        {{0, 0, PAGE_W, 50}, {0, 50, PAGE_W, PAGE_H}},
        {{0, 0, PAGE_W, 7}, {0, 7, PAGE_W, 93}, {0, 93, PAGE_W, PAGE_H}},
        {{0, 0, 70, PAGE_H}, {70, 0, PAGE_W, PAGE_H}},
    };
    for (size_t i = 0; i < bandings.size(); ++i) {
        EXPECT_EQ(Print(bandings[i]), whole) << "banding " << i;
    }
}

TEST_F(WalkPrintTest, ABandNoChunkFitsIsSkippedWithTheAlertAndTheNextPrints) {
    std::vector<COLORREF> whole = Print({{0, 0, PAGE_W, PAGE_H}});
    // Static, because a lambda that becomes a plain function pointer cannot capture a local
    // variable.
    static std::vector<std::string> alerts;
    alerts.clear();
    void (*kept)(const char*) = RasterServices.showAlert;
    RasterServices.showAlert = [](const char* text) { alerts.push_back(text); };
    // A 24-bit row of this band is more than a chunk buffer holds.
    std::vector<COLORREF> after = Print({{0, 0, 21000, 10}, {0, 0, PAGE_W, PAGE_H}});
    RasterServices.showAlert = kept;
    EXPECT_EQ(alerts, (std::vector<std::string>{PRINT_NO_MEMORY_MESSAGE}));
    // Print whitens the page first, so an equal picture must come from the second band.
    EXPECT_EQ(after, whole);
}

TEST_F(WalkPrintTest, PrintingPutsTheOptionWordAndTheSmallestWindowBack) {
    auto* render = Group<O_RenderPrefs>(PREF_RENDER);
    render->walkPaneByte = 1;  // black-and-white printing
    uint16_t options = uint16_t(Observer()->GetOptions(0xFFFF) | OPTION_SHADING);
    Observer()->SetOptions(options);
    Fixed minimum = O_PolySet::minimumWindowSize;
    // Both settings of flash drawing are tried, as each must restore the word and the size.
    for (bool bands : {true, false}) {
        SetFlashDrawing(bands ? 1 : 0);
        Print({{0, 0, PAGE_W, PAGE_H}});
        EXPECT_EQ(Observer()->GetOptions(0xFFFF), options);
        EXPECT_EQ(O_PolySet::minimumWindowSize, minimum);
    }
}

TEST_F(WalkPrintTest, PrintPrintsOnePageThroughTheTestPrinter) {
    SetTestPrinter({});
    // TearDown installs the earlier source again, so the test need not.
    InstallPrinterBandSource(nullptr);  // the printer's own page, one band
    AnswerCommonDialogs([](const char* kind, void* data) -> BOOL {
        if (std::string(kind) != "print") return FALSE;
        auto* pd = static_cast<PRINTDLG*>(data);
        // The names handed in are freed before the handle is overwritten, or they would leak.
        if (pd->hDevNames) GlobalFree(pd->hDevNames);
        pd->hDevNames = MakeDevNames("TESTPRN", "Bench", "LPT1:", false);
        // The DC is made inside the dialog's answer, which is why CreateDC heads the expected
        // calls; the closing DeleteDC shows that the printing code releases it.
        pd->hDC = CreateDC("TESTPRN", "Bench", "LPT1:", nullptr);
        return TRUE;
    });
    O_WalkPane* pane = walk->WalkPane();
    EXPECT_EQ(pane->HandleEvent(COMMAND_PRINT, 0), 1);
    AnswerCommonDialogs(nullptr);
    EXPECT_EQ(TestPrinterCalls(), (std::vector<std::string>{"CreateDC", "StartDoc", "StartPage", "EndPage",
                                                             "EndDoc", "DeleteDC"}));
    EXPECT_EQ(pane->ownPages, 0);
    EXPECT_EQ(pane->port, nullptr);
}

}  // namespace
