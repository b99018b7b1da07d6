/*
 * Checks the bit block transfers PatBlt, BitBlt and StretchBlt against results worked out pixel by
 * pixel. The Blits tests run once for every format in SCREEN_FORMATS: they draw known pixels into
 * the fixture's dc, or into a second DC from MakeSource, run transfers and read the result back.
 * Two closing tests start their own screen to check monochrome shrinking and operations on raw
 * pixel bits. Objects are selected out of a DC before they are deleted, which GDI requires.
 */
#include "gdi_fixture.h"

namespace {

constexpr COLORREF BLACK = RGB(0, 0, 0), WHITE = RGB(255, 255, 255), RED = RGB(255, 0, 0),
                   BLUE = RGB(0, 0, 255), GREEN = RGB(0, 255, 0), YELLOW = RGB(255, 255, 0);

class Blits : public ScreenTest {
protected:
    // A second memory DC with a screen-compatible bitmap.
    HDC MakeSource(int w, int h) {
        // Call it at most once in a test: a second call would lose the first DC and bitmap, which
        // TearDown frees through these fields. The bitmap is blackened because its first contents
        // are undefined.
        src = CreateCompatibleDC(screen);
        srcBitmap = CreateCompatibleBitmap(screen, w, h);
        srcOld = SelectObject(src, srcBitmap);
        PatBlt(src, 0, 0, w, h, BLACKNESS);
        return src;
    }
    void TearDown() override {
        // src stays 0 in tests that make no source. The bitmap has to leave the DC before it can
        // be deleted.
        if (src) {
            SelectObject(src, srcOld);
            DeleteObject(srcBitmap);
            DeleteDC(src);
        }
        ScreenTest::TearDown();
    }
    HDC src = 0;
    HBITMAP srcBitmap = 0;
    HGDIOBJ srcOld = 0;
};

TEST_P(Blits, PatBltFillsWithTheBrushAndTheOperation) {
    HBRUSH red = CreateSolidBrush(RED);
    HGDIOBJ prev = SelectObject(dc, red);
    EXPECT_TRUE(PatBlt(dc, 5, 2, -3, 2, PATCOPY));  // negative width: columns 2 to 4
    for (int x = 0; x < 7; ++x) EXPECT_EQ(GetPixel(dc, x, 2), x >= 2 && x < 5 ? RED : BLACK) << x;
    EXPECT_EQ(GetPixel(dc, 3, 4), BLACK);
    EXPECT_TRUE(PatBlt(dc, 0, 0, W, H, DSTINVERT));
    EXPECT_EQ(GetPixel(dc, 0, 0), WHITE);
    EXPECT_TRUE(PatBlt(dc, 0, 0, W, H, DSTINVERT));
    EXPECT_EQ(GetPixel(dc, 3, 2), RED);
    PatBlt(dc, 0, 0, W, H, WHITENESS);
    // PATINVERT is an exclusive or with the brush, so the same call again brings white back, while
    // a white brush turns white to black.
    PatBlt(dc, 1, 1, 2, 2, PATINVERT);
    EXPECT_NE(GetPixel(dc, 1, 1), WHITE);
    PatBlt(dc, 1, 1, 2, 2, PATINVERT);
    EXPECT_EQ(GetPixel(dc, 1, 1), WHITE) << "inverting twice restores";
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    PatBlt(dc, 1, 1, 2, 2, PATINVERT);
    EXPECT_EQ(GetPixel(dc, 1, 1), BLACK);
    // 16-bit sizes are clamped, not wrapped: this fills to the right edge.
    EXPECT_TRUE(PatBlt(dc, 0, 5, 70000, 1, BLACKNESS));
    EXPECT_EQ(GetPixel(dc, W - 1, 5), BLACK);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    PatBlt(dc, 0, 0, W, H, PATCOPY);
    EXPECT_EQ(GetPixel(dc, 0, 0), WHITE) << "a null brush paints nothing";
    // SRCCOPY needs a source, which PatBlt has not got, so the call fails.
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, SRCCOPY));
    SelectObject(dc, prev);
    DeleteObject(red);
}

// Black and white are all-zero and all-one pixels in every format, so each
// operation's truth table shows through: S = 0011, D = 0101, P = the brush.
TEST_P(Blits, TernaryOperationsFollowTheirTruthTables) {
    MakeSource(4, 1);
    const DWORD ops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, DSna, NOTSRCCOPY, SRCERASE,
                         MERGEPAINT, NOTSRCERASE, MERGECOPY, 0x00B8074A /* PSDPxax */};
    // With black already in columns 0 and 1, the source reads 0, 0, 1, 1 against a destination of
    // 0, 1, 0, 1: the four pairs of S and D.
    SetPixel(src, 2, 0, WHITE);
    SetPixel(src, 3, 0, WHITE);
    for (int p = 0; p < 2; ++p) {
        SelectObject(dc, GetStockObject(p ? WHITE_BRUSH : BLACK_BRUSH));
        for (DWORD op : ops) {
            for (int x = 0; x < 4; ++x) SetPixel(dc, x, 0, (x & 1) ? WHITE : BLACK);
            EXPECT_TRUE(BitBlt(dc, 0, 0, 4, 1, src, 0, 0, op));
            // Bits 16 to 23 of an operation are its truth table, indexed by P, S and D as a
            // three-bit number. SRCAND has 0x88: with P = 0, column 3 gives index 3, a set bit, so
            // white, and column 2 gives index 2, a clear bit, so black.
            uint8_t code = uint8_t(op >> 16);
            for (int x = 0; x < 4; ++x) {
                int s = x >> 1, d = x & 1;
                bool white = (code >> ((p << 2) | (s << 1) | d)) & 1;
                EXPECT_EQ(GetPixel(dc, x, 0), white ? WHITE : BLACK) << std::hex << op << " x " << x << " p " << p;
            }
        }
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

TEST_P(Blits, MonochromeSourcesTakeTheTextAndBackColours) {
    const uint8_t bits[2] = {0xA0, 0};  // 1 0 1 0
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC m = CreateCompatibleDC(screen);
    HGDIOBJ prev = SelectObject(m, mono);
    SetTextColor(dc, RED);
    SetBkColor(dc, BLUE);
    // A clear bit takes the text colour and a set bit the back colour of the destination DC, so 1
    // 0 1 0 becomes blue, red, blue, red.
    BitBlt(dc, 0, 0, 4, 1, m, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 0, 0), BLUE);
    EXPECT_EQ(GetPixel(dc, 1, 0), RED);
    EXPECT_EQ(GetPixel(dc, 2, 0), BLUE);
    // Into a monochrome bitmap: the source's back colour becomes white.
    SetBkColor(dc, GREEN);
    SetPixel(dc, 0, 1, GREEN);
    SetPixel(dc, 1, 1, RED);
    SetPixel(dc, 2, 1, GREEN);
    SetPixel(dc, 3, 1, BLACK);
    // Here the back colour of the source DC counts: only exact green becomes 1, so green, red,
    // green, black gives 1 0 1 0, which is 0xA0.
    BitBlt(m, 0, 0, 4, 1, dc, 0, 1, SRCCOPY);
    EXPECT_EQ(gdi::Get<gdi::BitmapObj>(mono)->Row(0)[0], 0xA0);
    SelectObject(m, prev);
    DeleteDC(m);
    DeleteObject(mono);
}

// A masked copy as the program does it: the destination where the mask is
// white, the source where it is black.
TEST_P(Blits, MaskedCopiesCombineThroughAMonochromeMask) {
    MakeSource(4, 1);
    for (int x = 0; x < 4; ++x) SetPixel(src, x, 0, PURE[x + 2]);
    const uint8_t maskBits[2] = {0x50, 0};  // 0 1 0 1
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskBits);
    HDC m = CreateCompatibleDC(screen);
    HGDIOBJ prev = SelectObject(m, mask);
    for (int x = 0; x < 4; ++x) SetPixel(dc, x, 0, YELLOW);
    HBITMAP b = CreateCompatibleBitmap(screen, 4, 1);
    HDC bdc = CreateCompatibleDC(screen);
    HGDIOBJ bprev = SelectObject(bdc, b);
    BitBlt(bdc, 0, 0, 4, 1, dc, 0, 0, SRCCOPY);
    // With default colours the mask's 1 is white and its 0 black. The and keeps yellow in columns
    // 1 and 3 and clears 0 and 2.
    BitBlt(bdc, 0, 0, 4, 1, m, 0, 0, SRCAND);
    // DSna is destination and not source: it clears the source picture where the mask is white.
    // This changes src itself. With complementary holes, the or below joins the two without mixing
    // colours.
    BitBlt(src, 0, 0, 4, 1, m, 0, 0, DSna);
    BitBlt(bdc, 0, 0, 4, 1, src, 0, 0, SRCPAINT);
    BitBlt(dc, 0, 0, 4, 1, bdc, 0, 0, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, 0), (x & 1) ? YELLOW : PURE[x + 2]) << x;
    SelectObject(bdc, bprev);
    SelectObject(m, prev);
    DeleteDC(bdc);
    DeleteDC(m);
    DeleteObject(b);
    DeleteObject(mask);
}

TEST_P(Blits, OverlappingCopiesOnOneBitmapDoNotSmear) {
    for (int x = 0; x < 6; ++x) SetPixel(dc, x, 0, PURE[x + 1]);
    // Row 2 must receive the old, black row 1; copying from the top down would read the row just
    // written and repeat the colours there.
    BitBlt(dc, 1, 1, 10, 3, dc, 0, 0, SRCCOPY);  // down-right over itself
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(GetPixel(dc, x + 1, 1), PURE[x + 1]) << x;
        EXPECT_EQ(GetPixel(dc, x + 2, 2), BLACK) << x;
    }
    BitBlt(dc, 0, 4, 10, 1, dc, 0, 1, SRCCOPY);
    BitBlt(dc, 1, 4, 10, 1, dc, 0, 4, SRCCOPY);  // right by one in place
    for (int x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(dc, x + 2, 4), PURE[x + 1]) << x;
    // In place through a clip of two parts: the right part still reads what
    // the left one replaces.
    for (int x = 0; x < W; ++x) SetPixel(dc, x, 7, PURE[x % 7]);
    HRGN parts = CreateRectRgn(10, 0, 12, H), right = CreateRectRgn(14, 0, W, H);
    CombineRgn(parts, parts, right, RGN_OR);
    SelectClipRgn(dc, parts);
    // Column 14 reads column 10, which the left part of the clip overwrites, so finishing one part
    // before reading for the next would give wrong colours.
    BitBlt(dc, 10, 7, 11, 1, dc, 6, 7, SRCCOPY);
    SelectClipRgn(dc, 0);
    for (int x = 10; x < W; ++x) {
        if (x >= 12 && x < 14) continue;  // outside the clip
        EXPECT_EQ(GetPixel(dc, x, 7), PURE[(x - 4) % 7]) << x;
    }
    DeleteObject(parts);
    DeleteObject(right);
    MakeSource(48, 1);
    for (int shift : {2, 8, -8, -2, 3}) {  // in place, also by whole bytes of every format
        for (int x = 0; x < 48; ++x) SetPixel(src, x, 0, PURE[x % 7]);
        BitBlt(src, 17 + shift, 0, 21, 1, src, 17, 0, SRCCOPY);
        for (int x = 0; x < 21; ++x) EXPECT_EQ(GetPixel(src, 17 + shift + x, 0), PURE[(17 + x) % 7]) << shift << " " << x;
    }
    BitBlt(dc, 0, 0, 12, 5, dc, 1, 1, SRCCOPY);  // up-left over itself
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(GetPixel(dc, x, 0), PURE[x + 1]) << x;
        EXPECT_EQ(GetPixel(dc, x + 1, 3), PURE[x + 1]) << x;
    }
}

TEST_P(Blits, OnlyPixelsWithASourceAndInsideTheClipChange) {
    MakeSource(4, 4);
    PatBlt(src, 0, 0, 4, 4, WHITENESS);
    // Pixel (x, y) reads source (x - 2, y - 1), so only columns 2 to 5 and rows 1 to 4 have a
    // source; the rest stay as they were.
    EXPECT_TRUE(BitBlt(dc, 0, 0, 6, 6, src, -2, -1, SRCCOPY));
    EXPECT_EQ(GetPixel(dc, 1, 3), BLACK);
    EXPECT_EQ(GetPixel(dc, 2, 0), BLACK);
    EXPECT_EQ(GetPixel(dc, 2, 1), WHITE);
    EXPECT_EQ(GetPixel(dc, 5, 4), WHITE);
    EXPECT_EQ(GetPixel(dc, 5, 5), BLACK);
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    HRGN ring = CreateRectRgn(0, 0, 4, 4);
    HRGN hole = CreateRectRgn(1, 1, 3, 3);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    SelectClipRgn(dc, ring);
    BitBlt(dc, 0, 0, 4, 4, src, 0, 0, SRCCOPY);
    SelectClipRgn(dc, 0);
    EXPECT_EQ(GetPixel(dc, 0, 0), WHITE);
    EXPECT_EQ(GetPixel(dc, 3, 2), WHITE);
    EXPECT_EQ(GetPixel(dc, 1, 1), BLACK);
    EXPECT_EQ(GetPixel(dc, 2, 2), BLACK);
    DeleteObject(ring);
    DeleteObject(hole);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, 0, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, 0, 0, 1, 1, 0, 0, 0, BLACKNESS)) << "no source needed";
}

TEST_P(Blits, ScreenAndMemoryDcsCopyBothWays) {
    SetPixel(dc, 2, 1, YELLOW);
    BitBlt(screen, 10, 10, W, H, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(screen, 12, 11), YELLOW);
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    BitBlt(dc, 0, 0, W, H, screen, 10, 10, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 2, 1), YELLOW);
}

// Copies whose source and destination share a byte offset move whole bytes;
// their ragged ends and every other offset go pixel by pixel.
TEST_P(Blits, CopiesAgreePixelForPixelAtAnyOffset) {
    MakeSource(48, 1);
    // The x / 8 term keeps the pattern from repeating every eight pixels: columns 0 and 8 use
    // entries 0 and 1. A copy that starts eight pixels off therefore shows.
    for (int x = 0; x < 48; ++x) SetPixel(src, x, 0, PURE[(x * 3 + x / 8) % 8]);
    HRGN clip = CreateRectRgn(0, 0, W, H);
    HRGN hole = CreateRectRgn(9, 0, 11, H);
    CombineRgn(clip, clip, hole, RGN_DIFF);
    for (int ox : {0, 8, 16, 2, 1, 3}) {
        for (int a : {0, 1, 3, 5}) {
            for (int w : {1, 7, 13, 16}) {
                for (bool clipped : {false, true}) {
                    PatBlt(dc, 0, 0, W, 1, BLACKNESS);
                    SelectClipRgn(dc, clipped ? clip : 0);
                    BitBlt(dc, a, 0, w, 1, src, a + ox, 0, SRCCOPY);
                    SelectClipRgn(dc, 0);
                    for (int x = 0; x < W; ++x) {
                        bool copied = x >= a && x < a + w && !(clipped && x >= 9 && x < 11);
                        ASSERT_EQ(GetPixel(dc, x, 0), copied ? PURE[((x + ox) * 3 + (x + ox) / 8) % 8] : BLACK)
                            << "ox " << ox << " a " << a << " w " << w << " x " << x;
                    }
                }
            }
        }
    }
    DeleteObject(clip);
    DeleteObject(hole);
}

// The bitwise source-and-destination operations run on whole bytes where the
// pixel bits line up, even for pixels smaller than a byte; every pixel must
// still be its own source and destination combined. Mono bitmaps ride along,
// and a source row of the destination bitmap itself.
TEST_P(Blits, CombiningOperationsAgreePixelForPixelAtAnyOffset) {
    struct Op {
        DWORD rop;
        uint32_t (*f)(uint32_t s, uint32_t d);
    };
    const Op ops[] = {{SRCINVERT, [](uint32_t s, uint32_t d) { return s ^ d; }},
                      {SRCAND, [](uint32_t s, uint32_t d) { return s & d; }},
                      {SRCPAINT, [](uint32_t s, uint32_t d) { return s | d; }},
                      {DSna, [](uint32_t s, uint32_t d) { return d & ~s; }},
                      {SRCERASE, [](uint32_t s, uint32_t d) { return s & ~d; }}};
    MakeSource(48, 1);
    HBITMAP monoDst = CreateBitmap(W, H, 1, 1, nullptr), monoSrc = CreateBitmap(48, 1, 1, 1, nullptr);
    for (bool mono : {false, true}) {
        SelectObject(dc, mono ? monoDst : bitmap);
        SelectObject(src, mono ? monoSrc : srcBitmap);
        gdi::BitmapObj& d = *gdi::Get<gdi::BitmapObj>(mono ? monoDst : bitmap);
        gdi::BitmapObj& s = *gdi::Get<gdi::BitmapObj>(mono ? monoSrc : srcBitmap);
        const int depth = gdi::FormatInfo(d.format).depth;
        // Covers only the colour bits: a 32-bit pixel's top byte is left out, and a shift by 32,
        // which is undefined, is never evaluated.
        const uint32_t mask = depth >= 24 ? 0xFFFFFF : (1u << depth) - 1;
        for (int x = 0; x < 48; ++x) gdi::WritePixel(s, x, 0, (uint32_t(x) * 0x9E3779u + 7) & mask);
        for (const Op& op : ops)
            for (bool ownRow : {false, true})
                for (int ox : {0, 8, 16, 2, 1})
                    for (int a : {0, 1, 3})
                        for (int w : {1, 7, 13, 16}) {
                            uint32_t before[W], from[W];
                            for (int x = 0; x < W; ++x) {
                                // Both rows are rewritten in each round, as the last transfer
                                // changed row 0 and row 1 serves as the source when ownRow is set.
                                gdi::WritePixel(d, x, 0, (uint32_t(x) * 0x5BD1E9u + 3) & mask);
                                gdi::WritePixel(d, x, 1, (uint32_t(x) * 0x2545F4u + 1) & mask);
                                before[x] = gdi::ReadPixel(d, x, 0);
                                // With ownRow the source is in d and ends at column W, so columns
                                // beyond it are not read and get 0; the next check skips rounds
                                // that would need them.
                                from[x] = x + ox < W || !ownRow ? gdi::ReadPixel(ownRow ? d : s, x + ox, ownRow ? 1 : 0) : 0;
                            }
                            if (ownRow && a + ox + w > W) continue;
                            BitBlt(dc, a, 0, w, 1, ownRow ? dc : src, a + ox, ownRow ? 1 : 0, op.rop);
                            for (int x = 0; x < W; ++x) {
                                uint32_t want = x >= a && x < a + w ? op.f(from[x], before[x]) & mask : before[x];
                                ASSERT_EQ(gdi::ReadPixel(d, x, 0), want) << std::hex << op.rop << std::dec << " ox " << ox
                                    << " a " << a << " w " << w << " x " << x << (mono ? " mono" : "")
                                    << (ownRow ? " own row" : "");
                            }
                        }
    }
    // The fixture's own bitmaps go back before the mono ones are deleted, and TearDown expects
    // srcBitmap in src.
    SelectObject(dc, bitmap);
    SelectObject(src, srcBitmap);
    DeleteObject(monoDst);
    DeleteObject(monoSrc);
}

TEST_P(Blits, StretchSamplesPixelCentresAndMirrors) {
    MakeSource(4, 2);
    for (int x = 0; x < 4; ++x) SetPixel(src, x, 0, PURE[x + 2]);
    SetStretchBltMode(dc, COLORONCOLOR);
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 8, 2, src, 0, 0, 4, 1, SRCCOPY));
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(GetPixel(dc, x, 0), PURE[x / 2 + 2]) << x;
        EXPECT_EQ(GetPixel(dc, x, 1), PURE[x / 2 + 2]) << x;
    }
    StretchBlt(dc, 0, 2, -4, 1, src, 4, 0, 4, 1, SRCCOPY);  // mirrored into columns -4 .. -1: nothing
    // A negative width runs left from column 4 and fills 0 to 3 in reverse, so column 0 shows
    // source column 3, which is PURE[5].
    StretchBlt(dc, 4, 2, -4, 1, src, 0, 0, 4, 1, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, 2), PURE[5 - x]) << x;
    StretchBlt(dc, 0, 3, 2, 1, src, 0, 0, 4, 1, SRCCOPY);  // shrink: centres of 1 and 3
    EXPECT_EQ(GetPixel(dc, 0, 3), PURE[3]);
    EXPECT_EQ(GetPixel(dc, 1, 3), PURE[5]);
    // Doubling in place, over its own source.
    for (int y = 0; y < 4; ++y) SetPixel(dc, 12, y, PURE[y + 2]);
    // Row 2 must read source row 1 as it was, although the stretch writes row 0's colour there.
    StretchBlt(dc, 12, 0, 1, 8, dc, 12, 0, 1, 4, SRCCOPY);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(GetPixel(dc, 12, y), PURE[y / 2 + 2]) << y;
    // One pixel is spread over 3 x 3 black ones, and black is all zeros, so the exclusive or gives
    // the colour itself.
    StretchBlt(dc, 0, 4, 3, 3, src, 0, 0, 1, 1, SRCINVERT);
    EXPECT_EQ(GetPixel(dc, 2, 6), PURE[2] ^ 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, Blits, testing::ValuesIn(SCREEN_FORMATS), FormatName);

TEST(MonoStretch, ShrinkingKeepsBlackOrWhiteByMode) {
    ASSERT_TRUE(HeadlessStart(16, 16, PixelFormat::Bgrx32));
    const uint8_t bits[2] = {0xB0, 0};  // 1 0 1 1
    HBITMAP a = CreateBitmap(4, 1, 1, 1, bits), b = CreateBitmap(2, 1, 1, 1, nullptr);
    HDC sa = CreateCompatibleDC(0), sb = CreateCompatibleDC(0);
    HGDIOBJ oa = SelectObject(sa, a), ob = SelectObject(sb, b);
    // The pairs are 1 0 and 1 1. BLACKONWHITE joins them with and, giving 0 1; WHITEONBLACK with
    // or, giving 1 1; COLORONCOLOR drops pixels and keeps columns 1 and 3, giving 0 1. The first
    // pixel is the highest bit, so these are 0x40 and 0xC0.
    struct Case { int mode; uint8_t expect; } cases[] = {
        {BLACKONWHITE, 0x40}, {WHITEONBLACK, 0xC0}, {COLORONCOLOR, 0x40}};
    for (const Case& c : cases) {
        SetStretchBltMode(sb, c.mode);
        StretchBlt(sb, 0, 0, 2, 1, sa, 0, 0, 4, 1, SRCCOPY);
        EXPECT_EQ(gdi::Get<gdi::BitmapObj>(b)->Row(0)[0] & 0xC0, c.expect) << c.mode;
    }
    SelectObject(sa, oa);
    SelectObject(sb, ob);
    DeleteDC(sa);
    DeleteDC(sb);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(ColourOperations, WorkOnThePixelBits) {
    ASSERT_TRUE(HeadlessStart(16, 16, PixelFormat::Bgrx32));
    HDC s = GetDC(0);
    SetPixel(s, 0, 0, RGB(0x12, 0x34, 0x56));
    SetPixel(s, 1, 0, RGB(0xFF, 0x00, 0x0F));
    // Channel by channel: 0xFF ^ 0x12 = 0xED, 0x00 ^ 0x34 = 0x34 and 0x0F ^ 0x56 = 0x59.
    BitBlt(s, 1, 0, 1, 1, s, 0, 0, SRCINVERT);
    EXPECT_EQ(GetPixel(s, 1, 0), RGB(0xED, 0x34, 0x59));
    BitBlt(s, 1, 0, 1, 1, s, 0, 0, DSna);
    EXPECT_EQ(GetPixel(s, 1, 0), RGB(0xED & ~0x12, 0x00, 0x59 & ~0x56));
    ReleaseDC(0, s);

    ASSERT_TRUE(HeadlessStart(16, 16, PixelFormat::Indexed8));
    s = GetDC(0);
    SetPixel(s, 0, 0, RGB(0x80, 0, 0));        // index 1
    SetPixel(s, 1, 0, RGB(0xC0, 0xC0, 0xC0));  // index 7
    // In a palette format the indices are combined, not the colours: 7 ^ 1 = 6. Working on the
    // channels would give 0x40, 0xC0, 0xC0 instead.
    BitBlt(s, 1, 0, 1, 1, s, 0, 0, SRCINVERT);
    EXPECT_EQ(GetPixel(s, 1, 0), RGB(0x00, 0x80, 0x80)) << "index 6";
    ReleaseDC(0, s);
}

}  // namespace
