/*
 * Checks how pixels are copied between device-independent bitmaps (DIBs) and bitmaps or device
 * contexts: depths, bands, stretching, palettes and refused headers. The helpers write and read
 * DIB bytes themselves, so the functions under test are not checked against their own output.
 * Picture draws a pattern through PutDibPixel, Expected gives the colour of a pixel in it, and
 * DibPixel decodes what was read back. The helpers count rows from the top while the memory holds
 * them from the bottom; Dib::Row does the conversion. Dibs tests repeat for each screen format,
 * and DibRules tests use one 32-bit screen.
 */
#include "gdi_fixture.h"

#include <cstring>
#include <vector>

namespace {

// A packed DIB built by hand: 40-byte header, colour table, bottom-up rows.
struct Dib {
    std::vector<uint8_t> info;  // header and colour table
    std::vector<uint8_t> bits;
    int width = 0, height = 0, bpp = 0, rowBytes = 0;
    // Points into the vector, so it is good until info is resized.
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
    // The last row of the picture comes first in memory: with height 5, row 0 starts at 4 *
    // rowBytes and row 4 at 0.
    uint8_t* Row(int topDownY) { return bits.data() + size_t(height - 1 - topDownY) * size_t(rowBytes); }
};

// Writes the low byte first, as DIB headers need, whatever the byte order or alignment of p.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Makes a valid header with black or zero pixels. The table may be empty, either because the depth
// has none or because GetDIBits is to fill it.
Dib EmptyDib(int w, int h, int bpp, const std::vector<COLORREF>& table) {
    Dib d;
    d.width = w;
    d.height = h;
    d.bpp = bpp;
    // Rows are padded to a multiple of 4 bytes: 13 pixels of 4 bits are 52 bits, which round up to
    // 64, or 8 bytes.
    d.rowBytes = ((w * bpp + 31) / 32) * 4;
    // There is room for 256 table entries at every depth, since reading into an 8-bit DIB writes
    // the whole table.
    d.info.assign(40 + 256 * 4, 0);
    uint8_t* p = d.info.data();
    Put32(p, 40);
    Put32(p + 4, uint32_t(w));
    Put32(p + 8, uint32_t(h));
    p[12] = 1;
    p[14] = uint8_t(bpp);
    for (size_t i = 0; i < table.size(); ++i) {
        // Table entries are stored blue, green, red and a zero byte, the reverse of the order in
        // RGB().
        p[40 + 4 * i] = GetBValue(table[i]);
        p[41 + 4 * i] = GetGValue(table[i]);
        p[42 + 4 * i] = GetRValue(table[i]);
    }
    d.bits.assign(size_t(d.rowBytes) * size_t(h), 0);
    return d;
}

// Uses index up to 8 bits and the colour c above that. At 1 and 4 bits the value is ORed in, so
// the pixel must still be zero: writing it twice would mix both values.
void PutDibPixel(Dib& d, int x, int y, uint32_t index, COLORREF c) {
    uint8_t* r = d.Row(y);
    switch (d.bpp) {
    // The leftmost pixel is the highest bit: x = 10 goes to byte 1, shifted left by 5.
    case 1: r[x / 8] |= uint8_t(index << (7 - x % 8)); break;
    case 4: r[x / 2] |= uint8_t(x % 2 ? index : index << 4); break;
    case 8: r[x] = uint8_t(index); break;
    case 16: {
        // Five bits each for red, green and blue with the top bit unused: pure red becomes 0x7C00.
        uint32_t v = ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3);
        r[2 * x] = uint8_t(v);
        r[2 * x + 1] = uint8_t(v >> 8);
        break;
    }
    default: {
        // Covers 24 and 32 bits; at 32 the fourth byte stays zero.
        int n = d.bpp / 8;
        r[n * x] = GetBValue(c);
        r[n * x + 1] = GetGValue(c);
        r[n * x + 2] = GetRValue(c);
    }
    }
}

// The reverse of PutDibPixel. Up to 8 bits it looks the index up in the DIB's own table, so a
// check on the result covers the index and the table together.
COLORREF DibPixel(Dib& d, int x, int y) {
    const uint8_t* r = d.Row(y);
    const uint8_t* t = d.info.data() + 40;
    uint32_t i;
    switch (d.bpp) {
    case 1: i = (r[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: i = x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4; break;
    case 8: i = r[x]; break;
    case 16: {
        uint32_t v = r[2 * x] | r[2 * x + 1] << 8;
        // Repeats the top bits below the five, so that 0 stays 0 and 31 becomes 255 and not 248;
        // 16 becomes 132.
        auto widen = [](uint32_t c5) { return BYTE((c5 << 3) | (c5 >> 2)); };
        return RGB(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
    }
    default: {
        int n = d.bpp / 8;
        return RGB(r[n * x + 2], r[n * x + 1], r[n * x]);
    }
    }
    return RGB(t[4 * i + 2], t[4 * i + 1], t[4 * i]);
}

// The test picture: colour (x + 2 y) mod n of the set.
std::vector<COLORREF> Colours(int bpp) {
    if (bpp == 1) return {RGB(0, 0, 0), RGB(255, 255, 255)};
    return std::vector<COLORREF>(std::begin(PURE), std::end(PURE));
}

// With the two colours of a 1-bit picture the 2 y drops out, which leaves upright stripes: even x
// black, odd x white.
COLORREF Expected(const std::vector<COLORREF>& set, int x, int y) { return set[size_t(x + 2 * y) % set.size()]; }

Dib Picture(int w, int h, int bpp) {
    std::vector<COLORREF> set = Colours(bpp);
    // Above 8 bits pixels hold their colours, so no table is written.
    Dib d = EmptyDib(w, h, bpp, bpp <= 8 ? set : std::vector<COLORREF>{});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) PutDibPixel(d, x, y, uint32_t(size_t(x + 2 * y) % set.size()), Expected(set, x, y));
    return d;
}

// What a 1-bit DIB read from colour pixels shows: light colours white.
COLORREF ToMono(COLORREF c) {
    // The limit is half of 3 * 256. Yellow adds up to 510 and turns white; red is 255 and turns
    // black.
    return GetRValue(c) + GetGValue(c) + GetBValue(c) >= 384 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// Gives the screen's device context a palette of the first eight test colours, so that formats
// with a palette can show them exactly and pixels can be compared for equality.
class Dibs : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // LOGPALETTE declares a single entry, so the memory is sized by hand: 4 bytes of header
        // and 4 for each of 8 entries.
        std::vector<uint8_t> bytes(4 + 8 * 4);
        LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 8;
        for (int i = 0; i < 8; ++i) lp->palPalEntry[i] = PALETTEENTRY{GetRValue(PURE[i]), GetGValue(PURE[i]), GetBValue(PURE[i]), 0};
        palette = CreatePalette(lp);
        SelectPalette(dc, palette, FALSE);
        // Selecting a palette does not yet affect the device; realizing it maps its entries to the
        // screen's colours.
        RealizePalette(dc);
    }
    void TearDown() override {
        // The palette has to be out of the device context before it is deleted, and this needs dc,
        // so the base class is torn down last.
        SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), FALSE);
        DeleteObject(palette);
        ScreenTest::TearDown();
    }
    HPALETTE palette = 0;
};

constexpr int DEPTHS[] = {1, 4, 8, 16, 24, 32};

TEST_P(Dibs, RoundTripsBetweenEveryDepthPair) {
    // 13 is no multiple of 8, so at 1 and 4 bits a row ends inside a byte and has padding after
    // it.
    const int w = 13, h = 5;
    for (int d1 : DEPTHS) {
        Dib in = Picture(w, h, d1);
        std::vector<COLORREF> set = Colours(d1);
        ASSERT_EQ(SetDIBits(dc, bitmap, 0, UINT(h), in.bits.data(), in.Info(), DIB_RGB_COLORS), h) << d1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(GetPixel(dc, x, y), Expected(set, x, y)) << d1 << " at " << x << "," << y;
        for (int d2 : DEPTHS) {
            // The table is left empty here: GetDIBits has to fill it, or DibPixel would read black
            // for every index.
            Dib out = EmptyDib(w, h, d2, {});
            ASSERT_EQ(GetDIBits(dc, bitmap, 0, UINT(h), out.bits.data(), out.Info(), DIB_RGB_COLORS), h);
            // EmptyDib leaves this field zero, so the value comes from the call: 13 by 5 at 4 bits
            // is 8 * 5 = 40 bytes.
            EXPECT_EQ(out.Info()->bmiHeader.biSizeImage, uint32_t(out.rowBytes * h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Reading into 1 bit loses the colours, so the expected value is reduced the
                    // same way. Black and white come through unchanged.
                    COLORREF want = d2 == 1 ? ToMono(Expected(set, x, y)) : Expected(set, x, y);
                    ASSERT_EQ(DibPixel(out, x, y), want) << d1 << " -> " << d2 << " at " << x << "," << y;
                }
        }
    }
}

TEST_P(Dibs, PartialBandsCountLinesFromTheBottom) {
    // The buffer passed to SetDIBits has to begin with the first line being copied, so the call
    // below skips one row of the bits.
    Dib in = Picture(8, 5, 24);
    // Lines 1 and 2 from the bottom are bitmap rows 3 and 2.
    ASSERT_EQ(SetDIBits(dc, bitmap, 1, 2, in.bits.data() + in.rowBytes, in.Info(), DIB_RGB_COLORS), 2);
    std::vector<COLORREF> set = Colours(24);
    // The lines not named in the call have to stay black.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(GetPixel(dc, 1, y), y == 2 || y == 3 ? Expected(set, 1, y) : RGB(0, 0, 0)) << y;
    Dib out = EmptyDib(8, 5, 24, {});
    EXPECT_EQ(GetDIBits(dc, bitmap, 3, 9, out.bits.data(), out.Info(), DIB_RGB_COLORS), 2) << "lines past the top";
    EXPECT_EQ(GetDIBits(dc, bitmap, 5, 1, out.bits.data(), out.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(dc, bitmap, 7, 1, in.bits.data(), in.Info(), DIB_RGB_COLORS), 0);
}

TEST_P(Dibs, ToDeviceAndStretchedPlaceTheSourceRectangle) {
    Dib in = Picture(13, 5, 8);
    std::vector<COLORREF> set = Colours(8);
    // Source columns 1-3 and lines 1-2 from the bottom (rows 3 and 2) at (2, 1).
    EXPECT_EQ(SetDIBitsToDevice(dc, 2, 1, 3, 2, 1, 1, 0, 5, in.bits.data(), in.Info(), DIB_RGB_COLORS), 5);
    // The source rectangle keeps its top at the top: (2, 1) on the screen shows column 1 of row 2,
    // hence x - 1 and y + 1.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(GetPixel(dc, x, y), inside ? Expected(set, x - 1, y + 1) : RGB(0, 0, 0)) << x << "," << y;
        }
    // Wipes the first copy so that it cannot pass for the second.
    PatBlt(dc, 0, 0, W, H, BLACKNESS);
    // Twice the size: the lower 4 x 4 lines of the picture fill 8 x 8.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 4, 4, in.bits.data(), in.Info(), DIB_RGB_COLORS, SRCCOPY), 4);
    // The four lowest lines are rows 1 to 4, each doubled: screen rows 0 and 1 show row 1, and
    // rows 6 and 7 show row 4.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dc, x, y), Expected(set, x / 2, y / 2 + 1)) << x << "," << y;
    // Columns 10 to 13 are asked for, but the last one is 12. The call is refused as a whole, not
    // clipped.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 8, 10, 0, 4, 4, in.bits.data(), in.Info(), DIB_RGB_COLORS, SRCCOPY), 0)
        << "source outside the picture";
}

INSTANTIATE_TEST_SUITE_P(Formats, Dibs, testing::ValuesIn(SCREEN_FORMATS), FormatName);

// For rules that do not depend on the screen format. The tests make their own memory device
// contexts and bitmaps and have to release them.
class DibRules : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(HeadlessStart(32, 32, PixelFormat::Bgrx32)); }
};

TEST_F(DibRules, ReadingBelowTheBitmapDepthUsesTheDcPalette) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(4, 1, 1, 32, nullptr);
    HGDIOBJ prev = SelectObject(dc, bm);
    // None of these three is in the palette below, so reading them has to pick the nearest entry.
    SetPixel(dc, 0, 0, RGB(0xF0, 0x10, 0x10));
    SetPixel(dc, 1, 0, RGB(0x10, 0x10, 0xE0));
    SetPixel(dc, 2, 0, RGB(0x00, 0x90, 0x00));
    std::vector<uint8_t> bytes(4 + 3 * 4);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[0] = {255, 0, 0, 0};
    lp->palPalEntry[1] = {0, 255, 0, 0};
    lp->palPalEntry[2] = {0, 0, 255, 0};
    HPALETTE pal = CreatePalette(lp);
    SelectPalette(dc, pal, FALSE);
    Dib a = EmptyDib(4, 1, 8, {}), b = EmptyDib(4, 1, 8, {});
    std::memset(a.info.data() + 40, 0x5A, 1024);  // the table is overwritten whole
    ASSERT_EQ(GetDIBits(dc, bm, 0, 1, a.bits.data(), a.Info(), DIB_RGB_COLORS), 1);
    // Without a bits pointer the call fills in the header and table alone, yet still succeeds.
    ASSERT_EQ(GetDIBits(dc, bm, 0, 1, nullptr, b.Info(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(std::memcmp(a.info.data() + 40, b.info.data() + 40, 1024), 0) << "the same table every time";
    // Red, green and blue in the table's blue-first byte order.
    const uint8_t table[12] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(a.info.data() + 40, table, 12), 0);
    // A palette of three leaves 253 entries, which have to be zeroed and not keep the 0x5A written
    // above.
    for (int i = 3; i < 256; ++i) EXPECT_EQ(a.info[size_t(40 + 4 * i)] | a.info[size_t(41 + 4 * i)] | a.info[size_t(42 + 4 * i)], 0) << i;
    EXPECT_EQ(a.bits[0], 0);
    EXPECT_EQ(a.bits[1], 2);
    EXPECT_EQ(a.bits[2], 1);
    // Black is equally far from pure red, green and blue, so the tie goes to the lowest index.
    EXPECT_EQ(a.bits[3], 0) << "black is nearest to red here";
    SelectPalette(dc, GetStockObject(DEFAULT_PALETTE), FALSE);
    // Without a palette of its own the DC has the 20 static colours.
    ASSERT_EQ(GetDIBits(dc, bm, 0, 1, a.bits.data(), a.Info(), DIB_RGB_COLORS), 1);
    // Entry 19 is the last of the twenty and has full blue; entry 20 is the first one past them
    // and is zero.
    EXPECT_EQ(a.info[40 + 4 * 19], 255);
    EXPECT_EQ(a.info[40 + 4 * 20], 0);
    SelectObject(dc, prev);
    DeleteObject(pal);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST_F(DibRules, BadHeadersAreRefused) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
    // Each case overwrites one header field, found by its byte offset. A negative height is the
    // usual mark of a top-down DIB, and here it has to be refused too.
    struct Case { uint32_t offset, value; const char* what; } cases[] = {
        {0, 39, "header size"},   {0, 2000, "header size"}, {4, 0, "width"},
        {4, 40000, "width"},      {8, 0, "height"},         {8, uint32_t(-4), "top-down height"},
        {12, 2, "planes"},        {14, 3, "bit count"},     {14, 0, "bit count"},
        {16, BI_RLE8, "compression"}, {32, 257, "colours used"},
    };
    std::vector<uint8_t> bits(64 * 4);
    for (const Case& c : cases) {
        // Starts from a valid header each time, so the changed field is the one reason for a
        // refusal.
        Dib d = EmptyDib(4, 4, 8, {});
        // Planes and bit count are 16-bit neighbours; a 32-bit write at 12 would also overwrite
        // the bit count.
        if (c.offset == 12 || c.offset == 14) {
            d.info[c.offset] = uint8_t(c.value);
            d.info[c.offset + 1] = uint8_t(c.value >> 8);
        } else {
            Put32(d.info.data() + c.offset, c.value);
        }
        // The same header goes to four functions, so that a check left out of one of them shows
        // up.
        EXPECT_EQ(SetDIBits(dc, bm, 0, 4, bits.data(), d.Info(), DIB_RGB_COLORS), 0) << c.what;
        EXPECT_EQ(GetDIBits(dc, bm, 0, 4, bits.data(), d.Info(), DIB_RGB_COLORS), 0) << c.what;
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 4, 0, 0, 0, 4, bits.data(), d.Info(), DIB_RGB_COLORS), 0) << c.what;
        EXPECT_EQ(CreateDIBitmap(dc, &d.Info()->bmiHeader, CBM_INIT, bits.data(), d.Info(), DIB_RGB_COLORS), 0) << c.what;
    }
    // From here the header is valid and one argument at a time is wrong. The last call has them
    // all right and copies 4 lines, which shows that the refusals came from the arguments.
    Dib ok = EmptyDib(4, 4, 8, {});
    EXPECT_EQ(SetDIBits(dc, bm, 0, 4, bits.data(), ok.Info(), 2), 0) << "usage";
    EXPECT_EQ(SetDIBits(dc, bm, 0, 4, nullptr, ok.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(dc, bm, 0, 4, bits.data(), nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(dc, 0, 0, 4, bits.data(), ok.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBits(dc, bm, 0, 4, bits.data(), ok.Info(), DIB_RGB_COLORS), 4);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST_F(DibRules, SixteenBitDibsWidenAndPaletteIndicesWork) {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(4, 1, 1, 32, nullptr);
    HGDIOBJ prev = SelectObject(dc, bm);
    Dib d = EmptyDib(3, 1, 16, {});
    const uint16_t px[3] = {0x7FFF, 0x4210, 0x0001};  // white; 16 in each channel; a trace of blue
    std::memcpy(d.Row(0), px, 6);
    SetDIBits(dc, bm, 0, 1, d.bits.data(), d.Info(), DIB_RGB_COLORS);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    // 16 widens to (16 << 3) | (16 >> 2) = 132, which is 0x84; in the next pixel 1 widens to 8.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x84, 0x84, 0x84));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 0x08));

    // 5-6-5 masks: read back with the green bit the 5-5-5 form has not.
    Dib m = EmptyDib(2, 1, 16, {});
    // With BI_BITFIELDS the red, green and blue masks stand where the colour table would begin, at
    // offset 40.
    Put32(m.info.data() + 16, BI_BITFIELDS);
    Put32(m.info.data() + 40, 0xF800);
    Put32(m.info.data() + 44, 0x07E0);
    Put32(m.info.data() + 48, 0x001F);
    const uint16_t greens[2] = {0x07E0, 0x0020};
    std::memcpy(m.Row(0), greens, 4);
    ASSERT_EQ(SetDIBits(dc, bm, 0, 1, m.bits.data(), m.Info(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    // 0x0020 is the lowest of six green bits, and 1 widens to 1 << 2 = 4.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 4, 0));
    // Clears the source pixels so that the comparison below sees what GetDIBits wrote.
    std::memset(m.bits.data(), 0, m.bits.size());
    ASSERT_EQ(GetDIBits(dc, bm, 0, 1, m.bits.data(), m.Info(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(std::memcmp(m.Row(0), greens, 4), 0);
    // A green mask of five bits that leaves bit 5 unused fits neither layout.
    Put32(m.info.data() + 44, 0x07C0);
    EXPECT_EQ(SetDIBits(dc, bm, 0, 1, m.bits.data(), m.Info(), DIB_RGB_COLORS), 0) << "other masks";

    // DIB_PAL_COLORS: the table holds indices into the DC's palette.
    Dib p = EmptyDib(2, 1, 8, {});
    const uint16_t indices[2] = {13, 16};  // red and blue among the static colours
    // In this mode a table entry is a 16-bit palette index and not a 4-byte colour.
    std::memcpy(p.info.data() + 40, indices, 4);
    // Pixel 0 leads to table entry 1, then palette index 16, blue; pixel 1 leads to entry 0, index
    // 13, red. The swap shows that both lookups are made.
    p.Row(0)[0] = 1;
    p.Row(0)[1] = 0;
    SetDIBits(dc, bm, 0, 1, p.bits.data(), p.Info(), DIB_PAL_COLORS);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
    SelectObject(dc, prev);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST_F(DibRules, CreateDibitmapIsCompatibleWithTheDc) {
    Dib in = Picture(6, 2, 4);
    HDC fresh = CreateCompatibleDC(0);
    // CBM_INIT is what copies the bits into the new bitmap. Its format follows the device context
    // and not the 4-bit DIB.
    HBITMAP mono = CreateDIBitmap(fresh, &in.Info()->bmiHeader, CBM_INIT, in.bits.data(), in.Info(), DIB_RGB_COLORS);
    EXPECT_EQ(gdi::Get<gdi::BitmapObj>(mono)->format, PixelFormat::Mono1) << "a fresh memory DC is monochrome";
    HDC screen = GetDC(0);
    HBITMAP colour = CreateDIBitmap(screen, &in.Info()->bmiHeader, CBM_INIT, in.bits.data(), in.Info(), DIB_RGB_COLORS);
    ASSERT_NE(colour, 0);
    // GetPixel needs a device context, so the colour bitmap is selected into the memory one to be
    // read.
    HGDIOBJ prev = SelectObject(fresh, colour);
    std::vector<COLORREF> set = Colours(4);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(fresh, x, 1), Expected(set, x, 1)) << x;
    // Puts the first bitmap back so that colour is no longer selected when it is deleted.
    SelectObject(fresh, prev);
    DeleteObject(mono);
    DeleteObject(colour);
    ReleaseDC(0, screen);
    DeleteDC(fresh);
}

}  // namespace
