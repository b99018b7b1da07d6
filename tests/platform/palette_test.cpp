/*
 * Tests of palette handling, most of them on an 8-bit screen, where logical colours must be given
 * slots in the system palette. MakeCubePalette supplies a 216-colour palette to nearly all of
 * them; a test selects it into a DC, realises it, and then asks which colour or slot an entry
 * comes out as. The palette-change hook, foreground hook and DC providers outlive a test, so
 * whichever test sets them clears them at its end. A test also selects the default palette back,
 * or deletes the DC, before it deletes a palette. A last group draws on other screen formats,
 * where no slot is involved.
 */
#include "gdi_fixture.h"
#include "platform/gdi_object.h"

#include <vector>

namespace {

// The program's palette: six levels per channel, index 36 r + 6 g + b.
std::vector<BYTE> LOGPAL_BYTES;
// The levels run from bright to dark, so entry 0 is white and entry 215 black. Index 43 is 36 + 6
// + 1, level 1 in each channel, or (0xE0, 0xE0, 0xE0); index 129 is 108 + 18 + 3, or (0x80, 0x80,
// 0x80). The tests lean on these numbers. The caller deletes the palette.
HPALETTE MakeCubePalette() {
    const BYTE levels[6] = {0xFF, 0xE0, 0xC0, 0x80, 0x40, 0x00};
    // Four bytes of version and count, then four for each entry: 868 in all.
    LOGPAL_BYTES.assign(4 + 216 * 4, 0);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(LOGPAL_BYTES.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 216;
    for (int i = 0; i < 216; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{levels[i / 36], levels[(i / 6) % 6], levels[i % 6], 0};
    return CreatePalette(lp);
}

// A fresh 8-bit screen for each test. The slot counts below assume that only the static colours
// are taken at the start.
class Palettes8 : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HeadlessStart(32, 32, PixelFormat::Indexed8)); }
};

// The static colours sit at both ends, slots 0 to 9 and 246 to 255, so entries from each end are
// sampled. For (0xF0, 0xF0, 0xF0) the cream in slot 246 wins over white: its squared distance is
// 225 + 121 + 0 = 346, against 3 x 225 = 675.
TEST_F(Palettes8, SystemPaletteHoldsTwentyStaticColours) {
    HDC s = GetDC(0);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetSystemPaletteEntries(s, 0, 256, e), 256u);
    EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(e[7].peRed, e[7].peGreen, e[7].peBlue), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(RGB(e[9].peRed, e[9].peGreen, e[9].peBlue), RGB(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(RGB(e[246].peRed, e[246].peGreen, e[246].peBlue), RGB(0xFF, 0xFB, 0xF0));
    EXPECT_EQ(RGB(e[248].peRed, e[248].peGreen, e[248].peBlue), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(RGB(e[255].peRed, e[255].peGreen, e[255].peBlue), RGB(255, 255, 255));
    // Plain RGB colours match the static colours only.
    EXPECT_EQ(GetNearestColor(s, RGB(0xF0, 0xF0, 0xF0)), RGB(0xFF, 0xFB, 0xF0));
    ReleaseDC(0, s);
}

TEST_F(Palettes8, RealisingPlacesNewColoursOnceAndTellsTheWindowLayer) {
    // Static, so that the hook's lambda can reach it without a capture; set to 0 again in case the
    // test is run repeatedly in one process.
    static int notices = 0;
    notices = 0;
    gdi::SetPaletteChangeHook([](HWND) { ++notices; });
    HPALETTE pal = MakeCubePalette();
    HDC s = GetDC(0);
    EXPECT_EQ(SelectPalette(s, pal, FALSE), GetStockObject(DEFAULT_PALETTE));
    // 16 of the 216 colours are static colours already.
    EXPECT_EQ(RealizePalette(s), 200u);
    // The first realisation filled 216 - 16 = 200 slots and gave one notice. The second finds
    // every colour in place, so it must return 0 and stay silent.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(RealizePalette(s), 0u);
    EXPECT_EQ(notices, 1);
    // Every entry is shown exactly now.
    for (int i = 0; i < 216; i += 7) {
        PALETTEENTRY e;
        GetPaletteEntries(pal, UINT(i), 1, &e);
        EXPECT_EQ(GetNearestColor(s, PALETTEINDEX(WORD(i))), RGB(e.peRed, e.peGreen, e.peBlue)) << i;
    }
    EXPECT_EQ(GetNearestColor(s, PALETTEINDEX(0)), RGB(255, 255, 255));
    EXPECT_EQ(GetNearestColor(s, PALETTEINDEX(215)), RGB(0, 0, 0));
    EXPECT_EQ(GetNearestColor(s, PALETTERGB(0xE1, 0x41, 0x02)), RGB(0xE0, 0x40, 0x00));
    // The same colour without the palette flag is matched against the static colours: pure red is
    // at 900 + 4225 + 4 = 5129, dark red at 9409 + 4225 + 4 = 13638.
    EXPECT_EQ(GetNearestColor(s, RGB(0xE1, 0x41, 0x02)), RGB(0xFF, 0x00, 0x00)) << "RGB stays static";
    // A memory DC with the palette writes the system index of the entry.
    HDC mem = CreateCompatibleDC(s);
    HBITMAP bm = CreateCompatibleBitmap(s, 4, 4);
    HGDIOBJ prev = SelectObject(mem, bm);
    SelectPalette(mem, pal, FALSE);
    SetPixel(mem, 0, 0, PALETTEINDEX(129));
    DEVICEBITMAP d;
    GetDeviceBitmap(bm, &d);
    EXPECT_EQ(d.bmBits[0], 248) << "(0x80, 0x80, 0x80) is the static grey";
    SetPixel(mem, 1, 0, PALETTEINDEX(43));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0xE0, 0xE0, 0xE0));
    // The bitmap must be out of the DC before it is deleted, and the DC gone before the palette it
    // still holds.
    SelectObject(mem, prev);
    DeleteObject(bm);
    DeleteDC(mem);
    SelectPalette(s, GetStockObject(DEFAULT_PALETTE), TRUE);
    ReleaseDC(0, s);
    DeleteObject(pal);
    gdi::SetPaletteChangeHook(nullptr);
}

TEST_F(Palettes8, ExplicitEntriesNameSystemSlots) {
    std::vector<BYTE> bytes(4 + 256 * 4);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    // With PC_EXPLICIT the entry's low word is a slot number, not a colour, so red carries the
    // slot and green, its high byte, stays 0. Such entries need no slot of their own, hence the 0
    // from RealizePalette.
    for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), 0, 0, PC_EXPLICIT};
    HPALETTE identity = CreatePalette(lp);
    HDC s = GetDC(0);
    SelectPalette(s, identity, TRUE);
    EXPECT_EQ(RealizePalette(s), 0u);
    EXPECT_EQ(GetNearestColor(s, PALETTEINDEX(9)), RGB(0xA6, 0xCA, 0xF0));
    EXPECT_EQ(GetNearestColor(s, PALETTEINDEX(250)), RGB(0, 0xFF, 0));
    SelectPalette(s, GetStockObject(DEFAULT_PALETTE), TRUE);
    ReleaseDC(0, s);
    DeleteObject(identity);
}

TEST_F(Palettes8, BackgroundPalettesKeepTheForegroundColours) {
    HPALETTE cube = MakeCubePalette();
    HDC s = GetDC(0);
    SelectPalette(s, cube, FALSE);
    RealizePalette(s);
    // 36 slots are left for a background palette of 50 new colours.
    std::vector<BYTE> bytes(4 + 50 * 4);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 50;
    // These run from (1, 1, 2) to (50, 50, 51). Blue is always one above the other two, so none
    // equals a static or cube colour and each would need a slot of its own.
    for (int i = 0; i < 50; ++i) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i + 1), BYTE(i + 1), BYTE(i + 2), 0};
    HPALETTE greys = CreatePalette(lp);
    HDC mem = CreateCompatibleDC(s);
    SelectPalette(mem, greys, FALSE);
    // 256 - 20 static - 200 from the cube leaves 36. The memory DC gets no more than these, though
    // its palette was selected with FALSE, and entry 43 of the cube must still show exactly.
    EXPECT_EQ(RealizePalette(mem), 36u) << "the free slots, no more";
    EXPECT_EQ(GetNearestColor(s, PALETTEINDEX(43)), RGB(0xE0, 0xE0, 0xE0));
    SelectPalette(mem, GetStockObject(DEFAULT_PALETTE), TRUE);
    SelectPalette(s, GetStockObject(DEFAULT_PALETTE), TRUE);
    DeleteDC(mem);
    ReleaseDC(0, s);
    DeleteObject(greys);
    DeleteObject(cube);
}

TEST_F(Palettes8, LogicalPaletteCallsCheckTheirInput) {
    HPALETTE pal = MakeCubePalette();
    // 0xEF is 15 away from 0xE0 and 16 from 0xFF, so entry 43 just beats white.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0xEF, 0xEF, 0xEF)), 43u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 0)), 215u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, PALETTERGB(255, 255, 255)), 0u);
    WORD count = 0;
    EXPECT_EQ(GetObject(pal, sizeof count, &count), 2);
    EXPECT_EQ(count, 216);
    // With a count of 0 and no buffer the call reports the size of the palette.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 216u);
    PALETTEENTRY e[4];
    // Ranges are cut at the end of the palette: from 214 only entries 214 and 215 exist.
    EXPECT_EQ(GetPaletteEntries(pal, 214, 4, e), 2u);
    EXPECT_EQ(GetPaletteEntries(pal, 216, 1, e), 0u);
    PALETTEENTRY slate = {0x10, 0x20, 0x30, 0};
    // Three entries are asked for but only 215 exists, so the single source entry is enough. It
    // replaces black, which the next lookup relies on.
    EXPECT_EQ(SetPaletteEntries(pal, 215, 3, &slate), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0x10, 0x20, 0x30)), 215u);
    // The stock palette cannot be altered.
    EXPECT_EQ(SetPaletteEntries(GetStockObject(DEFAULT_PALETTE), 0, 1, &slate), 0u);

    std::vector<BYTE> bytes(4 + 4);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(lp), 0);
    lp->palVersion = 0x200;
    lp->palNumEntries = 1;
    EXPECT_EQ(CreatePalette(lp), 0);
    EXPECT_EQ(CreatePalette(nullptr), 0);
    // A pen is passed where a DC belongs.
    EXPECT_EQ(SelectPalette(GetStockObject(BLACK_PEN), pal, FALSE), 0);
    DeleteObject(pal);
}

// On direct-colour and 4-bit screens palette colours are taken by value.
class PaletteColours : public ScreenTest {};

TEST_P(PaletteColours, IndexAndPaletteRgbResolveThroughTheSelectedPalette) {
    HPALETTE pal = MakeCubePalette();
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    // White, yellow, magenta, cyan and black. For 180, red takes level 180 / 36 = 5, which is
    // 0x00, and green and blue take level 0, 0xFF.
    for (int i : {0, 5, 30, 180, 215}) {
        PALETTEENTRY e;
        GetPaletteEntries(pal, UINT(i), 1, &e);
        COLORREF rgb = RGB(e.peRed, e.peGreen, e.peBlue);
        SetPixel(dc, 0, 0, PALETTEINDEX(WORD(i)));
        SetPixel(dc, 1, 0, rgb);
        EXPECT_EQ(GetPixel(dc, 0, 0), GetPixel(dc, 1, 0)) << i;
    }
    // An index past the end means the first entry.
    SetPixel(dc, 2, 0, PALETTEINDEX(999));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 255, 255));
    SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), FALSE);
    DeleteObject(pal);
}

INSTANTIATE_TEST_SUITE_P(Formats, PaletteColours, testing::ValuesIn(SCREEN_FORMATS), FormatName);

}  // namespace

namespace {

// The window layer's side: window DCs come from its provider, and it says
// which window realises in the foreground.
HWND g_active = 0;
// Stands in for a window whose client area starts at screen (4, 2) with 16 x 10 pixels visible.
// The clip box is updated last, once the visible rectangle is set.
HDC MakeWindowDc(HWND w) {
    HDC h = gdi::NewDc(gdi::DcKind::Window, gdi::ScreenBitmap());
    gdi::DcObj* dc = gdi::GetDcObj(h);
    dc->window = w;
    dc->dcOrg = POINT{4, 2};
    dc->visRect = RECT{4, 2, 20, 12};
    gdi::UpdateClipBox(dc);
    return h;
}
int FreeWindowDc(HWND, HDC h) { return DeleteDC(h) ? 1 : 0; }

// The windows are just the numbers 1 and 2; the foreground hook compares them with g_active. Both
// palettes are selected with FALSE, so only the hook's answer separates front from back.
TEST_F(Palettes8, WindowDcsRealiseInTheForegroundOnlyWhenActive) {
    gdi::SetDcProviders({MakeWindowDc, FreeWindowDc, nullptr});
    gdi::SetForegroundHook([](HWND w) { return w == g_active; });
    static HWND changedBy = 0;
    gdi::SetPaletteChangeHook([](HWND w) { changedBy = w; });
    HPALETTE cube = MakeCubePalette();
    g_active = 1;
    HDC front = GetDC(1);
    ASSERT_NE(front, 0);
    SelectPalette(front, cube, FALSE);
    EXPECT_EQ(RealizePalette(front), 200u);
    EXPECT_EQ(changedBy, 1);
    // An inactive window's palette only gets what is left.
    std::vector<BYTE> bytes(4 + 50 * 4);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 50;
    for (int i = 0; i < 50; ++i) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i + 1), BYTE(i + 1), BYTE(i + 2), 0};
    HPALETTE other = CreatePalette(lp);
    HDC back = GetDC(2);
    SelectPalette(back, other, FALSE);
    EXPECT_EQ(RealizePalette(back), 36u);
    // A background realisation is reported too, with its own window.
    EXPECT_EQ(changedBy, 2);
    EXPECT_EQ(GetNearestColor(front, PALETTEINDEX(43)), RGB(0xE0, 0xE0, 0xE0));
    // Drawing goes through the DC origin and stays inside the visible part.
    SetPixel(front, 0, 0, RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(front, 0, 0), RGB(255, 255, 255));
    // Pixel (0, 0) of the DC is (4, 2) on the screen. Below, x = 16 becomes 20, the first column
    // past the visible rectangle, and is refused.
    EXPECT_EQ(gdi::PixelToRgb(PixelFormat::Indexed8, gdi::ReadPixel(*gdi::ScreenBitmap(), 4, 2)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(front, 16, 0, RGB(255, 255, 255)), 0xFFFFFFFFu);
    SelectPalette(front, GetStockObject(DEFAULT_PALETTE), TRUE);
    SelectPalette(back, GetStockObject(DEFAULT_PALETTE), TRUE);
    // Released while the providers are still set, since FreeWindowDc has to take back what
    // MakeWindowDc made.
    EXPECT_EQ(ReleaseDC(1, front), 1);
    EXPECT_EQ(ReleaseDC(2, back), 1);
    DeleteObject(cube);
    DeleteObject(other);
    gdi::SetDcProviders({});
    gdi::SetForegroundHook(nullptr);
    gdi::SetPaletteChangeHook(nullptr);
}

}  // namespace
