/*
 * Exercises the handle-based object model of the GDI layer: creating, selecting, saving, measuring
 * and deleting pens, brushes, bitmaps and device contexts. The tests check it from two sides,
 * through the public calls and through gdi::Get or gdi::LookupObject, which show whether a handle
 * still has a live object behind it. The tests that create objects also release them, usually by
 * selecting the earlier object back before deleting. The first group runs once on a 64 x 48 screen
 * of 32 bits per pixel; the CompatibleBitmaps group repeats for each entry of SCREEN_FORMATS.
 */
#include "gdi_fixture.h"

#include <cstring>

namespace {

// Starts a new headless screen for each test but makes no DC or bitmap, so a test creates the ones
// it needs.
class GdiObjects : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HeadlessStart(64, 48, PixelFormat::Bgrx32)); }
};

// Deleting a stock object reports success yet leaves it alone. GetObject with no buffer returns
// the size of the object's description, so a nonzero result serves as the sign of life.
TEST_F(GdiObjects, StockObjectsSurviveDeletion) {
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                  BLACK_PEN, NULL_PEN, DEFAULT_PALETTE}) {
        HGDIOBJ h = GetStockObject(i);
        ASSERT_NE(h, 0) << i;
        EXPECT_TRUE(DeleteObject(h));
        EXPECT_EQ(GetStockObject(i), h);
        EXPECT_NE(GetObject(h, 0, nullptr), 0) << "still alive: " << i;
    }
    LOGBRUSH lb;
    ASSERT_EQ(GetObject(GetStockObject(GRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
    EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(0x80, 0x80, 0x80));
    // Indices that name no stock object give 0: one below the range, the gap at 9 between NULL_PEN
    // (8) and the first font (10), and 17.
    EXPECT_EQ(GetStockObject(-1), 0);
    EXPECT_EQ(GetStockObject(9), 0);
    EXPECT_EQ(GetStockObject(17), 0);
}

// The kind of the handle decides which slot of the DC changes, and the call returns what that slot
// held. A new DC starts with the stock black pen and white brush, which the first two selections
// hand back.
TEST_F(GdiObjects, SelectObjectReturnsThePreviousOneOfItsKind) {
    HDC dc = CreateCompatibleDC(0);
    HPEN red = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, blue), GetStockObject(WHITE_BRUSH));
    // Selecting stock objects here also frees red and blue from the DC, so the deletions at the
    // end take effect at once.
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), red);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), blue);
    LOGPEN lp;
    ASSERT_EQ(GetObject(red, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
    EXPECT_EQ(SelectObject(dc, 0), 0);
    EXPECT_EQ(SelectObject(0, red), 0);
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_PALETTE)), 0) << "palettes need SelectPalette";
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(dc);
}

// Deletion of a selected object is only marked: the call succeeds, the object stays usable by the
// DC that holds it, and it disappears when that DC selects another in its place. Until then the
// handle accepts neither a second deletion nor a new selection.
TEST_F(GdiObjects, DeletingASelectedObjectWaitsForItsRelease) {
    HDC dc = CreateCompatibleDC(0);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(dc, b);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_NE(gdi::Get<gdi::BrushObj>(b), nullptr) << "the DC still paints with it";
    EXPECT_FALSE(DeleteObject(b)) << "already deleted";
    HDC other = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(other, b), 0) << "a deleted object cannot be selected again";
    // Replacing the brush drops the last hold on it, so the pending deletion completes and the
    // lookup finds nothing.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(gdi::LookupObject(b), nullptr);
    EXPECT_FALSE(DeleteDC(b));
    DeleteDC(other);
    DeleteDC(dc);
    EXPECT_FALSE(DeleteObject(dc)) << "DCs go with DeleteDC";
}

// The second DC is refused while the first holds the bitmap, and accepted once the first has its
// original bitmap back.
TEST_F(GdiObjects, ABitmapLivesInOneMemoryDcAtATime) {
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, nullptr);
    HGDIOBJ first = SelectObject(a, bm);
    EXPECT_NE(first, 0);
    EXPECT_EQ(SelectObject(b, bm), 0);
    SelectObject(a, first);
    EXPECT_NE(SelectObject(b, bm), 0);
    HDC screen = GetDC(0);
    EXPECT_EQ(SelectObject(screen, bm), 0) << "only memory DCs hold bitmaps";
    ReleaseDC(0, screen);
    DeleteDC(a);
    DeleteDC(b);
    // The bitmap was still selected in b when b was deleted. Deleting a DC releases what it holds,
    // so the bitmap can be deleted here.
    EXPECT_TRUE(DeleteObject(bm));
}

TEST_F(GdiObjects, CreationChecksItsInput) {
    // Pen styles run from 0 to 6 and hatch styles from 0 to 5, so these calls try the values just
    // outside.
    EXPECT_EQ(CreatePen(7, 1, 0), 0);
    EXPECT_EQ(CreatePen(-1, 1, 0), 0);
    EXPECT_EQ(CreateHatchBrush(6, 0), 0);
    EXPECT_EQ(CreatePatternBrush(0), 0);
    LOGBRUSH bad = {9, 0, 0};
    EXPECT_EQ(CreateBrushIndirect(&bad), 0);
    EXPECT_EQ(CreateBrushIndirect(nullptr), 0);
    // Covers zero and negative sides, a width one above the int16_t maximum of 32767, and plane
    // and bit pairs that match no pixel format. The last case has a valid format, but 30000 x
    // 30000 x 4 bytes is 3.6 GB.
    struct Size { int w, h; UINT planes, bits; } sizes[] = {
        {0, 1, 1, 1}, {1, 0, 1, 1}, {-5, 4, 1, 1}, {32768, 1, 1, 1}, {4, 4, 2, 1},
        {4, 4, 1, 2}, {4, 4, 3, 8}, {4, 4, 1, 7}, {30000, 30000, 1, 32},
    };
    for (const Size& s : sizes) EXPECT_EQ(CreateBitmap(s.w, s.h, s.planes, s.bits, nullptr), 0) << s.w << "x" << s.h;
    EXPECT_EQ(CreateCompatibleBitmap(0, 4, 4), 0);
    EXPECT_EQ(CreateCompatibleBitmap(GetStockObject(BLACK_PEN), 4, 4), 0);
}

// Two row sizes exist for one bitmap: GetObject reports rows rounded up to 2 bytes,
// GetDeviceBitmap the real rows in memory, rounded up to 8. At 24 bits, 22 pixels take 66 bytes,
// which is already even, and 72 in memory. For the planar case both sizes count one plane.
TEST_F(GdiObjects, BitmapsReportWordAlignedBitsAndMapTheirMemoryFlat) {
    struct Case { UINT planes, bits; int16_t wordBytes, deviceBytes; } cases[] = {
        {1, 1, 4, 8}, {4, 1, 4, 8}, {1, 4, 12, 16}, {1, 8, 22, 24}, {1, 16, 44, 48}, {1, 24, 66, 72}, {1, 32, 88, 88},
    };
    for (const Case& c : cases) {
        HBITMAP h = CreateBitmap(22, 3, c.planes, c.bits, nullptr);
        ASSERT_NE(h, 0);
        BITMAP bm;
        ASSERT_EQ(GetObject(h, sizeof bm, &bm), int(sizeof bm));
        EXPECT_EQ(bm.bmWidth, 22);
        EXPECT_EQ(bm.bmHeight, 3);
        EXPECT_EQ(bm.bmPlanes, c.planes);
        EXPECT_EQ(bm.bmBitsPixel, c.bits);
        EXPECT_EQ(bm.bmWidthBytes, c.wordBytes) << c.bits;
        DEVICEBITMAP dev;
        ASSERT_TRUE(GetDeviceBitmap(h, &dev));
        EXPECT_EQ(dev.bmType, 0);
        EXPECT_EQ(dev.bmWidthBytes, c.deviceBytes) << c.bits;
        EXPECT_EQ(dev.bmPlanes, c.planes);
        // The single segment spans all 3 rows and its step is 0, so a caller can walk the rows by
        // bmWidthBytes alone.
        EXPECT_EQ(dev.bmScanSegment, 3);
        EXPECT_EQ(dev.bmSegmentStep, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(dev.bmBits) % 8, 0u);
        DeleteObject(h);
    }
    // 96 x 100 at 8 bits: one flat block, rows 96 bytes apart.
    HBITMAP h = CreateBitmap(96, 100, 1, 8, nullptr);
    DEVICEBITMAP dev;
    ASSERT_TRUE(GetDeviceBitmap(h, &dev));
    EXPECT_EQ(dev.bmWidthBytes, 96);
    EXPECT_FALSE(GetDeviceBitmap(0, &dev));
    DeleteObject(h);
}

TEST_F(GdiObjects, BitmapBitsUseWordAlignedRowsWithPlanesTogether) {
    // The classic 8 x 8 pattern made of eight words.
    const uint16_t pattern[8] = {0x00AA, 0x0055, 0x00AA, 0x0055, 0x00F0, 0x000F, 0x00FF, 0x0000};
    // Each word is stored low byte first, so 0x00AA gives the bytes AA 00: the first byte holds
    // the 8 pixels and the second is padding.
    HBITMAP h = CreateBitmap(8, 8, 1, 1, pattern);
    gdi::BitmapObj* bm = gdi::Get<gdi::BitmapObj>(h);
    EXPECT_EQ(bm->Row(0)[0], 0xAA);
    EXPECT_EQ(bm->Row(5)[0], 0x0F);
    uint8_t back[16] = {};
    EXPECT_EQ(GetBitmapBits(h, sizeof back, back), 16);
    EXPECT_EQ(std::memcmp(back, pattern, 16), 0);
    // A buffer smaller than the 16 bytes of the bitmap gets only as many bytes as it asks for, and
    // the result is that count.
    EXPECT_EQ(GetBitmapBits(h, 5, back), 5);
    DeleteObject(h);

    // Planar: per row, the word-aligned rows of planes 0 to 3.
    const uint8_t planar[8] = {0x80, 0, 0x80, 0, 0, 0, 0x80, 0};  // pixel 0 of row 0: planes 0, 1, 3
    h = CreateBitmap(3, 1, 4, 1, planar);
    // Plane n supplies bit n of the pixel value: planes 0, 1 and 3 give 1 + 2 + 8 = 0xB.
    EXPECT_EQ(gdi::ReadPixel(*gdi::Get<gdi::BitmapObj>(h), 0, 0), 0xBu);
    DeleteObject(h);
}

TEST_F(GdiObjects, PatternBrushesCopyTheirCell) {
    const uint16_t rows[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    HBITMAP cell = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = CreatePatternBrush(cell);
    ASSERT_NE(b, 0);
    // The bitmap goes before the brush is examined, so the rows read below must come from the
    // brush's own copy.
    DeleteObject(cell);
    gdi::BrushObj* obj = gdi::Get<gdi::BrushObj>(b);
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->monoPattern);
    EXPECT_EQ(obj->mono[0], 0x80);
    EXPECT_EQ(obj->mono[7], 0x01);
    // A smaller bitmap repeats over the cell.
    const uint8_t two[4] = {0x40, 0, 0x80, 0};
    HBITMAP small = CreateBitmap(2, 2, 1, 1, two);
    HBRUSH tiled = CreatePatternBrush(small);
    // Row 0 of the small bitmap has the two pixels 0 and 1; four repeats give 01010101, or 0x55.
    // Row 1 has them swapped, which gives 0xAA.
    EXPECT_EQ(gdi::Get<gdi::BrushObj>(tiled)->mono[0], 0x55);
    EXPECT_EQ(gdi::Get<gdi::BrushObj>(tiled)->mono[1], 0xAA);
    DeleteObject(small);
    DeleteObject(tiled);
    DeleteObject(b);
}

// Saved states form a stack. RestoreDC(-1) takes the newest one, while a positive level returns to
// that save and discards it together with any above it.
TEST_F(GdiObjects, SaveAndRestoreKeepTheState) {
    HDC dc = CreateCompatibleDC(0);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 1, 1));
    SetTextColor(dc, RGB(10, 20, 30));
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SelectObject(dc, pen);
    SetTextColor(dc, RGB(1, 2, 3));
    SetROP2(dc, R2_XORPEN);
    SetBkMode(dc, TRANSPARENT);
    IntersectClipRect(dc, 0, 0, 0, 0);
    EXPECT_EQ(SaveDC(dc), 2);
    SetBkColor(dc, RGB(9, 9, 9));
    // Only the background colour changed after the second save, so it returns to white while the
    // XOR mode set before that save remains.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    EXPECT_TRUE(RestoreDC(dc, level));
    EXPECT_EQ(GetTextColor(dc), RGB(10, 20, 30));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    // Getting the black pen back shows that the restore also reinstated the selected pen, which
    // leaves the custom pen free for deletion.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    // The clip was emptied after the first save. It is 1 wide again because a new memory DC holds
    // a 1 x 1 bitmap.
    EXPECT_EQ(gdi::GetDcObj(dc)->clipBox.right, 1) << "the clip of before is back";
    EXPECT_FALSE(RestoreDC(dc, 1)) << "nothing saved any more";
    EXPECT_FALSE(RestoreDC(dc, 0));
    DeleteObject(pen);
    DeleteDC(dc);
}

// A setter returns the previous mode, or 0 for a mode it doesn't know. A refused call leaves the
// state alone: after two bad values, the next valid SetROP2 still reports R2_COPYPEN as the
// previous mode.
TEST_F(GdiObjects, StateSettersRefuseUnknownModes) {
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(SetROP2(dc, 0), 0);
    EXPECT_EQ(SetROP2(dc, 17), 0);
    EXPECT_EQ(SetROP2(dc, R2_NOTXORPEN), R2_COPYPEN);
    EXPECT_EQ(SetBkMode(dc, 3), 0);
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, 9), 0);
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    EXPECT_EQ(SetPolyFillMode(dc, 3), 0);
    EXPECT_EQ(SetViewportOrg(dc, 5, -6), 0u);
    // The origin is packed as two 16-bit halves, x low and y high, so -6 must be narrowed to a
    // WORD (0xFFFA) before packing.
    EXPECT_EQ(GetViewportOrg(dc), MAKELONG(5, WORD(-6)));
    DeleteDC(dc);
}

TEST_F(GdiObjects, DisplayDcsComeFromDisplayOnly) {
    HDC d = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(d, 0);
    EXPECT_EQ(GetDeviceCaps(d, HORZRES), 64);
    EXPECT_EQ(GetDeviceCaps(d, VERTRES), 48);
    EXPECT_TRUE(DeleteDC(d));
    EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(CreateDC(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetDC(5), 0) << "window DCs belong to the window layer";
    EXPECT_EQ(ReleaseDC(0, 0), 0);
}

// A stale handle must stay dead even after another object of the same kind is created, otherwise
// old code could reach the new brush through it.
TEST_F(GdiObjects, HandlesAreNotReusedAtOnce) {
    HBRUSH a = CreateSolidBrush(0);
    DeleteObject(a);
    HBRUSH b = CreateSolidBrush(0);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetObject(a, 0, nullptr), 0);
    DeleteObject(b);
}

// A fresh memory DC holds a 1 x 1 monochrome bitmap, so bitmaps made for it
// are monochrome until a screen-compatible one is selected.
class CompatibleBitmaps : public ScreenTest {};

TEST_P(CompatibleBitmaps, TakeTheFormatOfTheSelectedBitmap) {
    HDC fresh = CreateCompatibleDC(screen);
    HBITMAP mono = CreateCompatibleBitmap(fresh, 8, 8);
    EXPECT_EQ(gdi::Get<gdi::BitmapObj>(mono)->format, PixelFormat::Mono1);
    HBITMAP placeholder = CreateCompatibleBitmap(screen, 32, 32);
    EXPECT_EQ(gdi::Get<gdi::BitmapObj>(placeholder)->format, GetParam());
    // The bitmap handed back is the 1 x 1 monochrome one that the DC was created with. Selecting
    // the placeholder changes what the next CreateCompatibleBitmap on this DC produces.
    HGDIOBJ own = SelectObject(fresh, placeholder);
    BITMAP bm;
    ASSERT_EQ(GetObject(own, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HBITMAP colour = CreateCompatibleBitmap(fresh, 8, 8);
    EXPECT_EQ(gdi::Get<gdi::BitmapObj>(colour)->format, GetParam());
    // A size of 0 x 0 isn't an error here: it gives a monochrome bitmap even though a bitmap in
    // the screen's format is selected.
    HBITMAP empty = CreateCompatibleBitmap(fresh, 0, 0);
    EXPECT_EQ(gdi::Get<gdi::BitmapObj>(empty)->format, PixelFormat::Mono1);
    SelectObject(fresh, own);
    for (HBITMAP h : {mono, placeholder, colour, empty}) EXPECT_TRUE(DeleteObject(h));
    DeleteDC(fresh);
}

// The screen DC and the memory DC must give the same answers. HORZRES is therefore 64 for both,
// although the memory DC's bitmap is only 21 pixels wide.
TEST_P(CompatibleBitmaps, DeviceCapsDescribeTheScreen) {
    const gdi::PixelFormatInfo& info = gdi::FormatInfo(GetParam());
    bool palette = GetParam() == PixelFormat::Indexed8;
    for (HDC d : {screen, dc}) {
        EXPECT_EQ(GetDeviceCaps(d, BITSPIXEL) * GetDeviceCaps(d, PLANES), info.depth);
        EXPECT_EQ(GetDeviceCaps(d, PLANES), GetParam() == PixelFormat::Planar4 ? 4 : 1);
        // Four-bit formats report 16 colours, the 8-bit palette format its 20 reserved ones, and
        // deeper formats -1.
        EXPECT_EQ(GetDeviceCaps(d, NUMCOLORS), info.depth == 4 ? 16 : palette ? 20 : -1);
        int caps = GetDeviceCaps(d, RASTERCAPS);
        EXPECT_TRUE(caps & RC_BITBLT);
        EXPECT_EQ((caps & RC_PALETTE) != 0, palette);
        EXPECT_EQ(GetDeviceCaps(d, SIZEPALETTE), palette ? 256 : 0);
        EXPECT_EQ(GetDeviceCaps(d, NUMRESERVED), palette ? 20 : 0);
        EXPECT_EQ(GetDeviceCaps(d, COLORRES), palette ? 24 : 0);
        EXPECT_EQ(GetDeviceCaps(d, HORZRES), 64);
    }
}

// Mono1 isn't among SCREEN_FORMATS, so no run uses a monochrome screen. FormatName supplies the
// suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Formats, CompatibleBitmaps, testing::ValuesIn(SCREEN_FORMATS), FormatName);

}  // namespace
