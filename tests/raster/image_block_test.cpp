/*
 * Checks how ports and pixmaps write themselves as image blocks and how they read such blocks
 * back. A port goes through WriteBlock into a byte vector, which is either compared field by field
 * at fixed offsets or handed to ReadBlock on a second port, whose pixels must then match. Blocks
 * put together by hand cover damaged headers, short or overlong colour tables and depths of 1, 4
 * and 24 bits. The ImageBlockTest cases run once per screen format, while the PixmapImageBlock
 * cases use no screen fixture and look at palette indices directly in the row table.
 */
#include "raster/image_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "image_block_fixture.h"
#include "platform/pool.h"
#include "raster/pixmap.h"
#include "screen_fixture.h"

namespace {

// Each of the first three bytes is widened to unsigned before its shift, so a top byte of 0x80 or
// more cannot overflow a signed int. The vector is indexed without a check, so four bytes must
// exist from `at` on.
uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// The cast to int16_t brings the sign back: the bytes FF FE read as -2, not 65534.
int BE16(const std::vector<uint8_t>& b, size_t at) { return int16_t(b[at] << 8 | b[at + 1]); }

// The caller owns the pixmap and releases it with Delete. A failed Init is recorded as a test
// failure, but the pixmap is still returned.
O_Pixmap* NewPixmap(int16_t w, int16_t h) {
    O_Pixmap* p = new O_Pixmap;
    EXPECT_EQ(p->Init({0, 0, w, h}, 8), 0);
    return p;
}

// StreamImage works in both directions, and the kind of stream decides which: a writer here, a
// reader in ReadBlock. The bytes are copied out before the stream is destroyed.
std::vector<uint8_t> WriteBlock(O_Offscreen* port, int16_t value = 7, O_Array* colours = nullptr) {
    O_Stream* s = NewWriter();
    EXPECT_EQ(port->StreamImage(s, colours, value), 0);
    std::vector<uint8_t> b = BytesOf(s);
    s->Destroy();
    return b;
}

// The result code is returned unchecked, because several tests expect a refusal. The stream is
// destroyed whatever the result was.
int16_t ReadBlock(O_Offscreen* port, const std::vector<uint8_t>& block, O_Array* colours = nullptr) {
    O_Stream* s = NewReader(block);
    int16_t r = port->StreamImage(s, colours, 0);
    s->Destroy();
    return r;
}

// The palette's colours in "CMAP" form, for blocks built by hand.
std::vector<uint32_t> PaletteCmap(int n) {
    std::vector<uint32_t> c;
    for (int i = 0; i < n; ++i) {
        Colour k;
        // The palette has 216 colours, so larger indices repeat the last one; this lets a test ask
        // for a table of 256 or 300 entries. Each entry keeps the high byte of every channel as
        // 0x00RRGGBB, so a channel of 0x8000 becomes 0x80.
        AppPaletteColour(&k, i < 216 ? i : 215);
        c.push_back(uint32_t(k.red >> 8) << 16 | uint32_t(k.green >> 8) << 8 | (k.blue >> 8));
    }
    return c;
}

class ImageBlockTest : public ScreenTest {
protected:
    // A port with a pattern of colours the screen shows exactly.
    O_Offscreen* PatternPort(int16_t w, int16_t h) {
        // The x * y term gives the rows different steps through the five colours: row 0 runs 0, 3,
        // 1, 4, 2, while row 2 steps by 5 and is one colour throughout. Neighbouring rows
        // therefore differ, but rows five apart are equal.
        O_Offscreen* p = MakePort({0, 0, w, h}, -1, &WHITE);
        const Colour colours[] = {BLACK, WHITE, {0xFFFF, 0, 0}, {0, 0, 0xFFFF}, {0, 0xFFFF, 0}};
        p->BeginDrawing();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p->SetPixel(int16_t(x), int16_t(y), colours[(x * 3 + y * 7 + x * y) % 5]);
        p->EndDrawing();
        return p;
    }
    // ASSERT_EQ leaves only this helper at the first difference; the test that called it carries
    // on.
    static void ExpectSamePixels(O_Offscreen* a, O_Offscreen* b, int w, int h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Colour ca, cb;
                a->GetPixel(&ca, int16_t(x), int16_t(y));
                b->GetPixel(&cb, int16_t(x), int16_t(y));
                ASSERT_EQ(ca, cb) << x << "," << y;
            }
    }
};

}  // namespace

TEST_P(ImageBlockTest, OffscreenBlockLayout) {
    // Depth 8 is asked for outright, so the numbers below hold on every screen: 100 pixels need a
    // bitmap 128 wide, and 128 bytes times 50 rows make 6400.
    O_Offscreen* p = MakePort({0, 0, 100, 50}, 8);
    std::vector<uint8_t> b = WriteBlock(p);
    ASSERT_GE(b.size(), 16u);
    EXPECT_EQ(BE16(b, 0), 100);
    EXPECT_EQ(BE16(b, 2), 50);
    EXPECT_EQ(BE16(b, 4), 8);
    EXPECT_EQ(BE16(b, 6), 7);
    EXPECT_EQ(BE32(b, 8), 128u);  // the bitmap's full width
    EXPECT_EQ(BE32(b, 12), 6400u);
    // Four words and two longs fill the first 16 bytes, and each chunk adds a tag and a length of
    // 4 bytes. The table therefore starts at 24, "DATA" at 24 + 1024 = 1048 and its rows at 1056.
    EXPECT_EQ(BE32(b, 16), MakeTag("CMAP"));
    EXPECT_EQ(BE32(b, 20), 1024u);
    EXPECT_EQ(BE32(b, 24 + 1024), MakeTag("DATA"));
    EXPECT_EQ(BE32(b, 28 + 1024), 6400u);
    EXPECT_EQ(b.size(), 32u + 1024 + 6400);

    // At the screen's own depth: "CMAP" holds 2^depth entries, none above 8 bits.
    O_Offscreen* own = MakePort({0, 0, 9, 2});
    b = WriteBlock(own);
    int d = GetParam().depth;
    // The 9 pixels sit in a bitmap 32 wide: at 4 bits a row takes (128 + 7) / 8 = 16 bytes, at 24
    // bits 96.
    uint32_t rowBytes = (32 * d + 7) / 8;
    EXPECT_EQ(BE16(b, 4), d);
    EXPECT_EQ(BE32(b, 8), rowBytes);
    // Above 8 bits the chunk is still present with length 0, so "DATA" then follows at 24.
    EXPECT_EQ(BE32(b, 20), d > 8 ? 0u : 4u << d);
    size_t data = 24 + BE32(b, 20);
    EXPECT_EQ(BE32(b, data), MakeTag("DATA"));
    EXPECT_EQ(BE32(b, data + 4), 2 * rowBytes);
}

TEST_P(ImageBlockTest, OffscreenBlocksRoundTripByteForByte) {
    O_Offscreen* a = PatternPort(13, 7);
    std::vector<uint8_t> first = WriteBlock(a, 0x1234);
    // A size other than the block's, so that the bounds checked below can only come from the
    // block.
    O_Offscreen* b = MakePort({0, 0, 3, 3});
    ASSERT_EQ(ReadBlock(b, first), 0);
    // ReadBlock passes 0 as the value, so 0x1234 must have come out of the header.
    EXPECT_EQ(LastImageBlockValue, 0x1234);
    Rect r;
    b->GetBounds(&r);
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.bottom, 7);
    EXPECT_EQ(b->depth, GetParam().depth);
    EXPECT_EQ(b->NestingCount(), 0);
    ExpectSamePixels(a, b, 13, 7);
    // Comparing bytes also covers the colour table and the columns between 13 and the bitmap's
    // full width, which the pixel comparison does not reach.
    EXPECT_EQ(WriteBlock(b, 0x1234), first);
}

TEST_P(ImageBlockTest, BandsOfATallPortCountScansFromTheBottom) {
    O_Offscreen* a = PatternPort(8, 16);
    O_Array* list = new O_Array;
    list->Init(0, sizeof(Colour), 16);
    O_Stream* s = NewWriter();
    // The pair 4, 4 is the first scan and the number of scans. In a port of 16 rows scan s is row
    // 15 - s, so scans 4 to 7 are rows 11 to 8.
    ASSERT_EQ(a->TransferImage(s, list, 4, 4, 0, 0), 0);  // a caller's list: no "CMAP"
    std::vector<uint8_t> block = BytesOf(s);
    s->Destroy();
    EXPECT_EQ(BE32(block, 16), MakeTag("DATA"));

    // The caller's colours for reading: the "CMAP" of a whole block of the port.
    std::vector<uint8_t> full = WriteBlock(a);
    // On a screen above 8 bits the table is empty and the list stays empty too. A channel byte
    // goes into the high half only, so 0xFF becomes 0xFF00.
    for (uint32_t i = 0; i < BE32(full, 20) / 4; ++i) {
        uint32_t e = BE32(full, 24 + 4 * i);
        Colour c{uint16_t((e >> 16 & 0xFF) << 8), uint16_t((e >> 8 & 0xFF) << 8), uint16_t((e & 0xFF) << 8)};
        list->Append(&c);
    }
    O_Offscreen* b = MakePort({0, 0, 8, 16}, -1, &WHITE);
    O_Stream* r = NewReader(block);
    b->BeginDrawing();  // reading opens and closes its own bracket, not the caller's
    ASSERT_EQ(b->TransferImage(r, list, 4, 4, 0, 0), 0);
    EXPECT_EQ(b->NestingCount(), 1);
    b->EndDrawing();
    r->Destroy();
    // DIB scans 4 to 7 are rows 8 to 11 from the top.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            Colour ca, cb;
            a->GetPixel(&ca, int16_t(x), int16_t(y));
            b->GetPixel(&cb, int16_t(x), int16_t(y));
            // Rows outside the band must still be white, which shows that the transfer touched its
            // four rows and no others.
            if (y >= 8 && y < 12) ASSERT_EQ(ca, cb) << x << "," << y;
            else ASSERT_EQ(cb, WHITE) << x << "," << y;
        }
    list->Destroy();
}

TEST_P(ImageBlockTest, BlocksOfSeveralBandsKeepTheirRowsInOrder) {
    // 256 x 256 at 8 bits is 65,536 bytes of rows: more than one band. Every
    // row of the block, top row first, must hold the port's row, read through
    // the block's own colour table; reading the block back gives the pixels.
    O_Offscreen* a = MakePort({0, 0, 256, 256}, 8, &WHITE);
    const Colour colours[] = {BLACK, WHITE, {0xFFFF, 0, 0}, {0, 0, 0xFFFF}, {0, 0xFFFF, 0}};
    a->BeginDrawing();
    // The stripes are 16 pixels wide, so the check below, which visits every sixteenth column,
    // sees each stripe once. A step of 3 per row makes neighbouring rows differ, so swapped rows
    // would show.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) a->SetPixel(int16_t(x), int16_t(y), colours[(3 * y + x / 16) % 5]);
    a->EndDrawing();
    std::vector<uint8_t> b = WriteBlock(a);
    const size_t rowBytes = BE32(b, 8);  // the bitmap's full width, at least 256
    ASSERT_GE(rowBytes, 256u);
    ASSERT_EQ(BE32(b, 16), MakeTag("CMAP"));
    const size_t data = 24 + BE32(b, 20);
    ASSERT_EQ(BE32(b, data), MakeTag("DATA"));
    ASSERT_EQ(BE32(b, data + 4), 256 * rowBytes);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; x += 16) {
            Colour c;
            a->GetPixel(&c, int16_t(x), int16_t(y));
            // The rows start 8 bytes after the "DATA" tag. The pixel's byte picks a 4-byte entry
            // of the table at 24, so a byte of 3 reads the entry at 36.
            uint32_t entry = BE32(b, 24 + 4 * size_t(b[data + 8 + size_t(y) * rowBytes + size_t(x)]));
            ASSERT_EQ(entry, uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8))
                << "row " << y << " column " << x;
        }
    O_Offscreen* back = MakePort({0, 0, 4, 4}, 8);
    ASSERT_EQ(ReadBlock(back, b), 0);
    ExpectSamePixels(a, back, 256, 256);
}

TEST_P(ImageBlockTest, AFailedBandPutsTheBitmapBackAndEndsDrawing) {
    O_Offscreen* a = PatternPort(8, 4);
    O_Array* list = new O_Array;
    list->Init(0, sizeof(Colour), 16);
    O_Stream* w = NewWriter();
    ASSERT_EQ(a->TransferImage(w, list, 0, 2, 0, 0), 0);
    std::vector<uint8_t> block = BytesOf(w);
    w->Destroy();
    // Scans far above the bitmap: the transfer of the band fails.
    O_Offscreen* b = MakePort({0, 0, 8, 4}, -1, &WHITE);
    O_Stream* r = NewReader(block);
    EXPECT_EQ(b->TransferImage(r, list, 500, 2, 0, 0), -1);
    r->Destroy();
    EXPECT_EQ(b->NestingCount(), 0);
    // SelectObject returns the object it replaces, so getting the same handle back means that the
    // bitmap was already selected.
    EXPECT_EQ(SelectObject(b->dc, b->bitmap), b->bitmap);  // still the selected bitmap
    // Drawing once more shows that the port still works after the failed transfer.
    b->BeginDrawing();
    b->SetPixel(3, 3, BLACK);
    b->EndDrawing();
    Colour c;
    EXPECT_EQ(*b->GetPixel(&c, 3, 3), BLACK);
    list->Destroy();
}

TEST_P(ImageBlockTest, DamagedBlocksAreRefused) {
    // The arguments are width, height, depth, bytes per row and image size; the value field is 0
    // throughout.
    auto base = [](int w, int h, int d, uint32_t rb, uint32_t image) {
        BlockBytes b;
        b.Header(w, h, d, 0, rb, image);
        return b;
    };
    // A 4 x 2 block needs only 8 of these 64 bytes. Only the case with 20 rows wants more, 4 * 20
    // = 80. In the case with a row size of 0x80000000, two rows wrap to 0 in 32 bits and so agree
    // with the image size of 0; multiplying in 32 bits would not catch it.
    std::vector<uint8_t> rows(64, 0x11);
    struct { BlockBytes b; } cases[] = {
        {base(4, 2, 3, 4, 8).Cmap(PaletteCmap(8)).Chunk("DATA", rows)},
        {base(4, 2, 0, 4, 8).Chunk("DATA", rows)},
        {base(0, 2, 8, 4, 8).Cmap(PaletteCmap(4)).Chunk("DATA", rows)},
        {base(-3, 2, 8, 4, 8).Cmap(PaletteCmap(4)).Chunk("DATA", rows)},
        {base(4, 0, 8, 4, 0).Cmap(PaletteCmap(4)).Chunk("DATA", rows)},
        {base(4, -2, 8, 4, 8).Cmap(PaletteCmap(4)).Chunk("DATA", rows)},
        {base(4, 2, 8, 0, 0).Cmap(PaletteCmap(4)).Chunk("DATA", rows)},
        {base(4, 2, 8, 0x80000000u, 0).Cmap(PaletteCmap(4)).Chunk("DATA", rows)},
        {base(4, 2, 8, 4, 9).Cmap(PaletteCmap(4)).Chunk("DATA", rows)},
        {base(4, 20, 8, 4, 80).Cmap(PaletteCmap(4)).Chunk("DATA", rows)},  // rows missing
        {base(4, 2, 8, 4, 8).Chunk("DATA", rows).Cmap(PaletteCmap(4))},    // "DATA" first, no caller list
        {base(4, 2, 8, 4, 8)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        O_Offscreen* port = MakePort({0, 0, 5, 5}, -1, &WHITE);
        O_Pixmap* pixmap = NewPixmap(5, 5);
        // The cast gives both elements the same type, which the braced list needs for its type to
        // be deduced.
        for (O_Offscreen* p : {port, static_cast<O_Offscreen*>(pixmap)}) {
            EXPECT_EQ(ReadBlock(p, cases[i].b.b), -1) << "case " << i;
            Rect r;
            p->GetBounds(&r);
            EXPECT_EQ(r.right, 5) << "case " << i;  // never re-initialised
            EXPECT_EQ(p->NestingCount(), 0);
        }
        pixmap->Delete();
    }
    // Truncated headers give the stream's result.
    O_Offscreen* port = MakePort({0, 0, 5, 5});
    // Five bytes hold the width, the height and half of the depth. The exact code belongs to the
    // stream, so only "not 0" is checked.
    EXPECT_NE(ReadBlock(port, {0, 4, 0, 2, 0}), 0);
}

TEST_P(ImageBlockTest, ColourTablesLongerThanTheBlockAndDataBeforeColours) {
    // 300 entries: the first 256 are kept, the rest skipped.
    BlockBytes b;
    b.Header(4, 1, 8, 0, 4, 4).Cmap(PaletteCmap(300)).Chunk("DATA", {0, 215, 129, 35});
    O_Offscreen* port = MakePort({0, 0, 5, 5});
    ASSERT_EQ(ReadBlock(port, b.b), 0);
    Colour c;
    EXPECT_EQ(*port->GetPixel(&c, 1, 0), BLACK);
    EXPECT_EQ(*port->GetPixel(&c, 0, 0), WHITE);
    O_Pixmap* pixmap = NewPixmap(1, 1);
    ASSERT_EQ(ReadBlock(pixmap, b.b), 0);
    EXPECT_EQ(pixmap->RowTable()[0][2], 129);
    EXPECT_EQ(pixmap->RowTable()[0][3], 35);

    // "DATA" before "CMAP" reads with the caller's colours.
    BlockBytes late;
    // The block's own table starts with white, so a reader that used it would turn byte 0 into
    // index 0 instead of red.
    late.Header(2, 1, 8, 0, 4, 4).Chunk("DATA", {1, 0, 0, 0}).Cmap(PaletteCmap(2));
    O_Array* caller = new O_Array;
    caller->Init(0, sizeof(Colour), 16);
    Colour red{0xFF00, 0, 0}, blue{0, 0, 0xFF00};
    caller->Append(&red);
    caller->Append(&blue);
    ASSERT_EQ(ReadBlock(pixmap, late.b, caller), 0);
    // Palette indices count down from white at 0, in six levels per channel weighted 36, 6 and 1.
    // Full red without green and blue is 0 + 30 + 5 = 35, and black is 180 + 30 + 5 = 215.
    EXPECT_EQ(pixmap->RowTable()[0][0], 36 * 5 + 6 * 5 + 0);  // colour 1: blue
    EXPECT_EQ(pixmap->RowTable()[0][1], 35);                  // colour 0: red
    caller->Destroy();

    // A caller's list longer than the colour block: only what the block holds
    // is copied in.
    BlockBytes bare;
    bare.Header(4, 1, 8, 0, 4, 4).Chunk("DATA", {0, 215, 129, 35});
    O_Array* longList = new O_Array;
    longList->Init(0, sizeof(Colour), 16);
    // The colours start again after 216 entries, but the block's bytes are all below 216, so the
    // first round alone decides the result.
    for (int i = 0; i < 400; ++i) {
        Colour k;
        AppPaletteColour(&k, i % 216);
        longList->Append(&k);
    }
    ASSERT_EQ(ReadBlock(port, bare.b, longList), 0);
    EXPECT_EQ(*port->GetPixel(&c, 0, 0), WHITE);
    EXPECT_EQ(*port->GetPixel(&c, 1, 0), BLACK);
    ASSERT_EQ(ReadBlock(pixmap, bare.b, longList), 0);
    EXPECT_EQ(pixmap->RowTable()[0][2], 129);
    longList->Destroy();
    pixmap->Delete();
}

TEST(PixmapImageBlock, WritesRowsAsTheyLieWithThePaletteTable) {
    O_Pixmap* p = NewPixmap(10, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) p->RowTable()[y][x] = uint8_t(20 * y + x);
    std::vector<uint8_t> b = WriteBlock(p, -2);
    BlockBytes want;
    std::vector<uint32_t> cmap = PaletteCmap(216);
    cmap.resize(256, 0);  // no colour past the palette
    std::vector<uint8_t> rows;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x) rows.push_back(uint8_t(20 * y + x));
        // Two zero bytes fill the 10 pixels up to a row of 12, which gives the image size of 24 in
        // the header below.
        rows.push_back(0);
        rows.push_back(0);
    }
    want.Header(10, 2, 8, -2, 12, 24).Cmap(cmap).Chunk("DATA", rows);
    EXPECT_EQ(b, want.b);
    EXPECT_EQ(BE32(b, 16 + 8 + 4 * 129), 0x00808080u);

    O_Pixmap* q = NewPixmap(1, 1);
    ASSERT_EQ(ReadBlock(q, b), 0);
    EXPECT_EQ(WriteBlock(q, -2), b);
    q->Delete();
    p->Delete();
}

TEST(PixmapImageBlock, ReadingTranslatesEveryByteThroughTheColourTable) {
    std::vector<uint32_t> cmap(256, 0);
    cmap[200] = 0x00FF0000;  // red
    cmap[7] = 0x00808080;
    BlockBytes b;
    // The pixmap keeps palette indices, not the block's bytes: 200 is red and becomes 35, 7 is
    // grey and becomes 129, 0 is black and becomes 215. The fourth byte only pads the row.
    b.Header(3, 1, 8, 0, 4, 4).Cmap(cmap).Chunk("DATA", {200, 7, 0, 9});
    O_Pixmap* p = NewPixmap(1, 1);
    ASSERT_EQ(ReadBlock(p, b.b), 0);
    EXPECT_EQ(p->Width(), 3);
    EXPECT_EQ(p->RowTable()[0][0], 35);
    EXPECT_EQ(p->RowTable()[0][1], 129);
    EXPECT_EQ(p->RowTable()[0][2], 215);

    // Bytes past the colours a short table has read black, not an undefined entry.
    BlockBytes shortTable;
    shortTable.Header(2, 1, 8, 0, 4, 4).Cmap({0x00FFFFFF, 0}).Chunk("DATA", {0, 200, 0, 0});
    ASSERT_EQ(ReadBlock(p, shortTable.b), 0);
    EXPECT_EQ(p->RowTable()[0][0], 0);
    EXPECT_EQ(p->RowTable()[0][1], 215);
    p->Delete();
}

TEST(PixmapImageBlock, OneAndFourBitRowsAreHighBitsFirst) {
    // Depth 4: 5 pixels 1 2 3 4 5, stored rows of 4 bytes.
    std::vector<uint32_t> sixteen = PaletteCmap(16);
    BlockBytes four;
    // Row 0 is 12 34 50: the fifth pixel is the high half of 0x50, and the low half and 0xEE lie
    // past the width. The table lists the palette's first sixteen colours in order, so each value
    // should come out as the same index.
    four.Header(5, 2, 4, 0, 4, 8).Cmap(sixteen).Chunk("DATA", {0x12, 0x34, 0x50, 0xEE, 0x67, 0x89, 0xA0, 0xEE});
    O_Pixmap* p = NewPixmap(1, 1);
    ASSERT_EQ(ReadBlock(p, four.b), 0);
    EXPECT_EQ(p->depth, 8);  // a pixmap stays 8 bits whatever it read
    const uint8_t want4[2][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(p->RowTable()[y][x], want4[y][x]) << x << "," << y;
    // Depth 1: 10 pixels 1000 0001 11 of colours white (0) and black (1).
    BlockBytes one;
    // 0x81 gives pixels 0 to 7 and the top two bits of 0xC0 give pixels 8 and 9. Set bits are
    // black, index 215, and clear bits are white, index 0.
    one.Header(10, 1, 1, 0, 4, 4).Cmap({0x00FFFFFF, 0}).Chunk("DATA", {0x81, 0xC0, 0xFF, 0xFF});
    ASSERT_EQ(ReadBlock(p, one.b), 0);
    const uint8_t want1[10] = {215, 0, 0, 0, 0, 0, 0, 215, 215, 215};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(p->RowTable()[0][x], want1[x]) << x;
    p->Delete();
}

TEST(PixmapImageBlock, AFailedReinitialisationStopsWithItsCode) {
    // The colours fit in memory, the 200 x 100 pixel block does not.
    BlockBytes b;
    b.Header(200, 100, 8, 0, 200, 20000).Cmap(PaletteCmap(4)).Chunk("DATA", std::vector<uint8_t>(20000, 1));
    O_Pixmap* p = NewPixmap(5, 5);
    O_Stream* s = NewReader(b.b);
    // The budget is set around this one call, so neither the objects made above nor the clean-up
    // below are bound by it.
    PoolSetBudget(4000);
    int16_t r = p->StreamImage(s, nullptr, 0);
    PoolSetBudget(-1);
    s->Destroy();
    EXPECT_EQ(r, -1);
    EXPECT_EQ(p->NestingCount(), 0);
    p->Delete();
}

TEST(PixmapImageBlock, RowsAndColumnsStayInsideThePixmap) {
    // Not re-initialised: a block of 4 rows of 8 bytes into a 3 x 2 pixmap.
    BlockBytes b;
    std::vector<uint8_t> rows(32, 0);
    for (int i = 0; i < 32; ++i) rows[i] = uint8_t(i);
    b.Header(8, 4, 8, 0, 8, 32).Cmap(PaletteCmap(256)).Chunk("DATA", rows);
    O_Pixmap* p = NewPixmap(3, 2);
    // A row of 3 pixels is stored in 4 bytes; a copy that ran past the width would overwrite this
    // one.
    p->RowTable()[1][3] = 99;  // the row's spare byte
    O_Stream* s = NewReader(b.b);
    // TransferImage is called directly because StreamImage would first give the pixmap the block's
    // size.
    ASSERT_EQ(p->TransferImage(s, nullptr, 0, 4, 0, 0), 0);
    s->Destroy();
    EXPECT_EQ(p->RowTable()[0][2], 2);
    // The block's rows are 8 bytes apart, so its second row starts with 8. Columns 3 to 7 and the
    // last two rows have no place in the pixmap.
    EXPECT_EQ(p->RowTable()[1][0], 8);
    EXPECT_EQ(p->RowTable()[1][2], 10);
    EXPECT_EQ(p->RowTable()[1][3], 99);
    p->Delete();
}

TEST(PixmapImageBlock, DirectColourRowsWithoutAList) {
    // 24 bits, blue byte first: red, grey.
    BlockBytes b;
    b.Header(2, 1, 24, 0, 8, 8).Chunk("CMAP", {}).Chunk("DATA", {0, 0, 0xFF, 0x80, 0x80, 0x80, 0, 0});
    O_Pixmap* p = NewPixmap(1, 1);
    EXPECT_EQ(ReadBlock(p, b.b), -1);  // a colour list was read ("CMAP" is there)
    O_Stream* s = NewReader(b.b);
    int16_t v;
    // The header has to be consumed by hand in its own widths, four words and two longs, before
    // the first chunk header can be read.
    for (int i = 0; i < 4; ++i) s->TransferValue(&v, VALUE_WORD);
    int32_t l;
    s->TransferValue(&l, VALUE_LONG);
    s->TransferValue(&l, VALUE_LONG);
    // The empty "CMAP" is opened and ended, then "DATA" is opened and left open, so that
    // TransferBits finds the rows next in the stream.
    s->ReadChunkHeader();
    s->EndChunk();
    s->ReadChunkHeader();
    ASSERT_EQ(p->Init({0, 0, 2, 1}, 8), 0);
    // The bytes 00 00 FF are blue, green, red and give 35; three bytes of 0x80 give 129. The last
    // two bytes pad the row to 8.
    EXPECT_EQ(p->TransferBits(s, nullptr, nullptr, 8, 0, 1, 0, 24), 0);
    s->Destroy();
    EXPECT_EQ(p->RowTable()[0][0], 35);
    EXPECT_EQ(p->RowTable()[0][1], 129);
    p->Delete();
}

INSTANTIATE_TEST_SUITE_P(Screens, ImageBlockTest, ::testing::ValuesIn(SCREEN_CASES), ScreenName);
