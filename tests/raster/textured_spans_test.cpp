/*
 * Runs the span routines that draw a horizontal run of textured pixels and compares each written
 * pixel with a texel worked out independently. RunSpan turns bitmap, texture, tables and
 * coordinates into a TextureSpanRecord, sets the shared SpanFirstPixel for the formats with
 * several pixels to a byte, and calls the routine found by mode and format. Expected values come
 * from Reference, which picks the texel, and Tables::Expected, which maps it to a pixel. Later
 * tests compare two ways of drawing the same run: row table against row pitch, and one call
 * against two.
 */
#include "raster/textured_spans.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "memory_bitmap.h"
#include "raster/pixmap.h"

namespace {

// Converts to 16.16 fixed point; the cast drops what lies below 1/65536, so F(0.3) is 19660 and
// not 19660.8. The argument has to stay within -32768 up to just under 32768.
constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

// A texture of W x H texels, texel (x, y) = 1 + x + W y, with (0, 0) = 0 (transparent).
struct Texture {
    // Owned: made in the constructor and released through Delete in the destructor, so a Texture
    // is handed around by reference.
    O_Pixmap* pixmap;
    int w, h;
    Texture(int w_, int h_) : w(w_), h(h_) {
        pixmap = new O_Pixmap;
        EXPECT_EQ(pixmap->Init({0, 0, int16_t(w), int16_t(h)}, 8), 0);
        // The value is cut to a byte. In a 4 x 2 texture the last texel is 8, but in a 64 x 64 one
        // texel (63, 3) comes to 256 and is stored as 0, so it counts as transparent too.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixmap->RowTable()[y][x] = uint8_t(x == 0 && y == 0 ? 0 : 1 + x + w * y);
    }
    ~Texture() { pixmap->Delete(); }
    // No wrapping or mirroring happens here; callers pass indices already brought into range.
    uint8_t At(int x, int y) const { return pixmap->RowTable()[y][x]; }
};

// Hand-made colour tables whose entries tell texel and table apart in every format.
struct Tables {
    uint8_t a8[256], b8[256], a4[256], b4[256];
    uint16_t a16[256];
    uint32_t a24[256], a32[256], planar[256];
    Tables() {
        for (int t = 0; t < 256; ++t) {
            a8[t] = uint8_t(t);
            // The top bit marks table B, so for texels below 128 the written byte shows which
            // table was used.
            b8[t] = uint8_t(0x80 | t);
            a4[t] = uint8_t((t & 0xF) * 0x11);
            // Shifted by 7 against a4 so that the tables differ for the same texel: texel 3 gives
            // 0x33 in a4 and 0xAA here.
            b4[t] = uint8_t(((t + 7) & 0xF) * 0x11);
            a16[t] = uint16_t(0x1000 + t);
            // The top byte lies outside a 24-bit pixel; Expected masks it off, leaving 0x332200 +
            // t.
            a24[t] = 0x44332200u + t;
            a32[t] = 0xAB000000u + t;
            uint32_t v = 0;
            // Spreads the low four bits of t over four bytes, bit 0 to the highest byte. Texel 5
            // has bits 0 and 2 set and becomes 0xFF00FF00.
            for (int k = 0; k < 4; ++k)
                if ((t >> k) & 1) v |= 0xFFu << (24 - 8 * k);
            planar[t] = v;
        }
    }
    // What pixel x shows for texel t.
    uint32_t Expected(PixelFormat f, int x, uint8_t t) const {
        switch (f) {
        // Even pixels take the high nibble from table A, odd ones the low nibble from table B:
        // texel 3 shows as 3 at even x and as 0xA at odd x.
        case PixelFormat::Packed4: return (x & 1) ? b4[t] & 0xF : a4[t] >> 4;
        case PixelFormat::Planar4: return t & 0xF;
        // The routine chooses the table by the parity of the destination address, so going by x
        // relies on bitmap rows that begin at even addresses.
        case PixelFormat::Bits8: return (x & 1) ? b8[t] : a8[t];
        case PixelFormat::Bits16: return a16[t];
        case PixelFormat::Bits24: return a24[t] & 0xFFFFFF;
        case PixelFormat::Bits32: return a32[t];
        }
        return 0;
    }
};

// Texel index from first principles: the coordinate's floor taken modulo the
// period, mirrored in the second half.
int Reference(Fixed c, int n, bool mirror) {
    // Keeping the upper 16 bits and reading them as signed gives the floor for negative values
    // too: -0.5 is 0xFFFF8000 and yields -1, where a division would yield 0.
    int t = int16_t(uint32_t(c) >> 16);
    int period = mirror ? 2 * n : n;
    // The C++ remainder takes the sign of the dividend, hence the added period: -1 with period 4
    // gives -1, then 3.
    int m = ((t % period) + period) % period;
    // With n = 4 and mirroring, t = 5 gives m = 5 and index 2, while t = -1 gives m = 7 and index
    // 0.
    return m < n ? m : 2 * n - 1 - m;
}

// Draws count pixels from pixel x of row y. The coordinates belong to the start of the run, before
// the first step that the packed and planar routines take ahead of sampling.
void RunSpan(PixelFormat f, int mode, MemoryBitmap& bm, const Texture& tex, const Tables& tab, int x, int y,
             int count, Fixed u, Fixed du, Fixed v, Fixed dv) {
    // Zeroing the record leaves rowPitch at 0, so texels are reached through textureRows.
    TextureSpanRecord r{};
    r.count = int16_t(count);
    r.u = u;
    r.du = du;
    r.v = v;
    r.dv = dv;
    // Size minus one works as a mask just for powers of two; the other sizes depend on width and
    // height, so both pairs are filled in.
    r.uMask = uint16_t(tex.w - 1);
    r.width = uint16_t(tex.w);
    r.vMask = uint16_t(tex.h - 1);
    r.height = uint16_t(tex.h);
    r.textureRows = tex.pixmap->RowTable();
    // The planes of one row lie a row's width in bytes apart.
    r.planeStep = bm.widthBytes;
    uint8_t* row = bm.rows[y];
    switch (f) {
    // Two pixels share a byte, so the address alone can't say where the run begins: x = 3 gives
    // byte 1 and first pixel 1. SpanFirstPixel lives outside the record and has to be set before
    // the call.
    case PixelFormat::Packed4: r.destination = row + x / 2; SpanFirstPixel = int16_t(x & 1);
        r.tableA = tab.a4; r.tableB = tab.b4; break;
    // Eight pixels share a byte of each plane: x = 9 gives byte 1 and first pixel 1. One table
    // serves all four planes.
    case PixelFormat::Planar4: r.planarDestination = row + x / 8; SpanFirstPixel = int16_t(x & 7);
        r.tableA = tab.planar; break;
    case PixelFormat::Bits8: r.destination = row + x; r.tableA = tab.a8; r.tableB = tab.b8; break;
    case PixelFormat::Bits16: r.destination = row + 2 * x; r.tableA = tab.a16; break;
    case PixelFormat::Bits24: r.destination = row + 3 * x; r.tableA = tab.a24; break;
    case PixelFormat::Bits32: r.destination = row + 4 * x; r.tableA = tab.a32; break;
    }
    TextureSpanTable[mode][SpanColumn(f)](&r);
}

// True for the formats whose routines step before they sample, so that pixel i of a run shows the
// texel i + 1 steps from the start.
bool PackedOrPlanar(PixelFormat f) { return f == PixelFormat::Packed4 || f == PixelFormat::Planar4; }

}  // namespace

TEST(TexelIndex, AddressingModes) {
    // Without pow2 the coordinate is also brought into its period: -7.5 with size 3 mirrored has
    // period 6, becomes 4.5 and gives 2 * 3 - 1 - 4 = 1. With pow2 only the index is masked and
    // the coordinate stays: -1000 gives 24 for size 64.
    struct { double c; int n; bool mirror, pow2; int index; double adjusted; } cases[] = {
        {4.0, 4, false, false, 0, 0.0},     {-1.0, 4, false, false, 3, 3.0},
        {4.5, 4, true, false, 3, 4.5},      {-1.0, 4, true, false, 0, 7.0},
        {8.0, 4, true, false, 0, 0.0},      {2.5 * 5 + 1, 5, false, false, 3, 3.5},
        {-1000.0, 64, false, true, 24, -1000.0}, {-1.0, 64, false, true, 63, -1.0},
        {-1.0, 4, true, true, 0, -1.0},     {6.25, 4, true, true, 1, 6.25},
        {-3.75, 3, false, false, 2, 2.25},  {-7.5, 3, true, false, 1, 4.5},
    };
    for (auto& k : cases) {
        // TexelIndex may rewrite the coordinate through the pointer, so each case works on its own
        // copy and checks both results.
        uint32_t c = uint32_t(F(k.c));
        EXPECT_EQ(TexelIndex(&c, k.n, k.mirror, k.pow2), k.index) << k.c << " " << k.n;
        EXPECT_EQ(int32_t(c), F(k.adjusted)) << k.c;  // any size keeps the coordinate adjusted
    }
}

TEST(TextureSpanTable, NamesRowsAndColumns) {
    // A row number is a sum of mode bits: 1 mirrors V, 2 mirrors U, 4 is transparent and 8 is
    // power of two. Row 14 is therefore 8 + 4 + 2.
    EXPECT_EQ(TextureSpanTable[0][1], TextureSpan8_Repeat);
    EXPECT_EQ(TextureSpanTable[3][2], TextureSpan16_MirrorUMirrorV);
    EXPECT_EQ(TextureSpanTable[6][3], TextureSpan24_TransparentMirrorU);
    EXPECT_EQ(TextureSpanTable[9][4], TextureSpan32_Pow2MirrorV);
    EXPECT_EQ(TextureSpanTable[14][5], TextureSpanPlanar4_Pow2TransparentMirrorU);
    EXPECT_EQ(TextureSpanTable[15][0], TextureSpanPacked4_Pow2TransparentMirrorUMirrorV);
    // A depth of 0 falls back to the 8-bit column, while layouts without a routine give -1, which
    // must not be used as an index.
    struct { int planes, bits, column; } columns[] = {
        {1, 4, 0}, {1, 8, 1}, {1, 16, 2}, {1, 24, 3}, {1, 32, 4}, {4, 1, 5}, {1, 0, 1}, {0, 0, 1}, {1, 1, -1}, {2, 2, -1}};
    for (auto& c : columns) EXPECT_EQ(SpanColumnOf(c.planes, c.bits), c.column) << c.planes << "x" << c.bits;
}

// Every mode in every format against texels picked from first principles:
// exactly the run changes, transparent texels leave their pixel, the
// packed and planar routines step before sampling.
TEST(TextureSpans, EveryModeAndFormatAgainstHandPickedTexels) {
    Tables tab;
    struct { int w, h; } sizes[] = {{4, 2}, {3, 5}};
    // The longest path covers 10 * 30 = 300 texels, so no coordinate leaves the 16-bit range.
    // Reference can then use the plain sum even for size 3, which does not divide 65536.
    struct { double u, du, v, dv; } paths[] = {
        {2.0, 1.0, 0.0, 0.0}, {-3.5, 0.75, 1.25, -0.5}, {0.0, 2.5 * 4, 7.0, 1.5}, {5.0, -1.25, -2.0, 0.3}};
    // Pairs of first pixel and count, chosen to begin and end both on and inside shared bytes,
    // with a single pixel among them.
    const int starts[][2] = {{0, 16}, {3, 13}, {9, 1}, {6, 2}, {1, 30}};
    for (PixelFormat f : ALL_FORMATS)
        for (int mode = 0; mode < 16; ++mode)
            for (auto& sz : sizes) {
                bool pow2 = mode & SPAN_POW2;
                if (pow2 && sz.w != 4) continue;  // the power-of-two rows need such a texture
                Texture tex(sz.w, sz.h);
                for (auto& p : paths)
                    for (auto& s : starts) {
                        // The untouched twin supplies the expected value outside the run and under
                        // transparent texels. The span goes to row 1, so stray writes above or
                        // below it show as well.
                        MemoryBitmap bm(f, 64, 3), before(f, 64, 3);
                        bm.Fill(0x5A);
                        before.Fill(0x5A);
                        RunSpan(f, mode, bm, tex, tab, s[0], 1, s[1], F(p.u), F(p.du), F(p.v), F(p.dv));
                        ASSERT_TRUE(bm.GuardIntact());
                        for (int y = 0; y < 3; ++y)
                            for (int x = 0; x < 64; ++x) {
                                uint32_t want = before.Get(x, y);
                                int i = x - s[0];
                                if (y == 1 && i >= 0 && i < s[1]) {
                                    int k = PackedOrPlanar(f) ? i + 1 : i;
                                    // Multiplies the converted step instead of converting the
                                    // product, because the routine adds up truncated steps: ten
                                    // times F(0.3) is 196600 with floor 2, but F(3.0) has floor 3.
                                    int tu = Reference(F(p.u) + k * F(p.du), sz.w, mode & SPAN_MIRROR_U);
                                    int tv = Reference(F(p.v) + k * F(p.dv), sz.h, mode & SPAN_MIRROR_V);
                                    uint8_t t = tex.At(tu, tv);
                                    if (!((mode & SPAN_TRANSPARENT) && t == 0)) want = tab.Expected(f, x, t);
                                }
                                ASSERT_EQ(bm.Get(x, y), want)
                                    << FormatName(f) << " mode " << mode << " " << sz.w << "x" << sz.h
                                    << " path " << p.u << " start " << s[0] << " x " << x << " y " << y;
                            }
                    }
            }
}

TEST(TextureSpans, MirrorColumnsAndTheFirstPixel) {
    Tables tab;
    Texture tex(4, 1);
    // Texel columns for u = 2, 3, 4 up to 9 with size 4 mirrored: 4 folds back to 3, 7 to 0, and 8
    // starts the next period at 0.
    const int direct[] = {2, 3, 3, 2, 1, 0, 0, 1};
    for (PixelFormat f : ALL_FORMATS) {
        MemoryBitmap bm(f, 16, 1);
        RunSpan(f, SPAN_MIRROR_U, bm, tex, tab, 0, 0, 8, F(2.0), F(1.0), 0, 0);
        // For x = 7 the remainder wraps to the first entry, which is right because u = 10 equals u
        // = 2 after one period of 8.
        for (int x = 0; x < 8; ++x) {
            // Packed and planar sample after the first step: one column further along.
            int column = PackedOrPlanar(f) ? direct[(x + 1) % 8] : direct[x];
            EXPECT_EQ(bm.Get(x, 0), tab.Expected(f, x, tex.At(column, 0))) << FormatName(f) << " " << x;
        }
    }
}

TEST(TextureSpans, CountZeroAndPartialBytes) {
    Tables tab;
    Texture tex(4, 1);
    for (PixelFormat f : ALL_FORMATS) {
        MemoryBitmap bm(f, 16, 1);
        bm.Fill(0xC3);
        std::vector<uint8_t> was(bm.Bytes(), bm.Bytes() + bm.widthBytes * bm.planes);
        // Pixel 5 lies inside a byte in both the packed and the planar format, where a routine
        // that merges a partial first byte could write even with nothing to draw.
        RunSpan(f, 0, bm, tex, tab, 5, 0, 0, 0, F(1.0), 0, 0);
        EXPECT_TRUE(std::equal(was.begin(), was.end(), bm.Bytes())) << FormatName(f);
    }
    // Packed, first pixel 1, count 3: low nibble of byte 0 from column 1 through
    // table B; byte 1 from columns 2 (A, high) and 3 (B, low); byte 2 untouched.
    MemoryBitmap bm(PixelFormat::Packed4, 16, 1);
    bm.Fill(0xC3);
    RunSpan(PixelFormat::Packed4, 0, bm, tex, tab, 1, 0, 3, 0, F(1.0), 0, 0);
    // Nibble C of the fill survives. Texel (1, 0) is 2 and b4[2] is 0x99, so the byte becomes
    // 0xC9.
    EXPECT_EQ(bm.rows[0][0], 0xC0 | (tab.b4[tex.At(1, 0)] & 0xF));
    // Texels 3 and 4 give 0x30 from a4 and 0x0B from b4, together 0x3B.
    EXPECT_EQ(bm.rows[0][1], (tab.a4[tex.At(2, 0)] & 0xF0) | (tab.b4[tex.At(3, 0)] & 0xF));
    EXPECT_EQ(bm.rows[0][2], 0xC3);
}

TEST(TextureSpans, EightBitTablesFollowTheAddress) {
    Tables tab;
    Texture tex(4, 1);
    std::vector<uint8_t> row(16, 0);
    TextureSpanRecord r{};
    r.count = 3;
    r.du = F(1.0);
    r.width = 4;
    r.uMask = 3;
    r.height = 1;
    r.textureRows = tex.pixmap->RowTable();
    r.tableA = tab.a8;
    r.tableB = tab.b8;
    // Moves to an odd address wherever the vector was allocated; three pixels fit either way.
    uint8_t* odd = row.data() + ((reinterpret_cast<uintptr_t>(row.data()) & 1) ? 0 : 1);
    r.destination = odd;
    TextureSpan8_Repeat(&r);
    // The first pixel already uses table B, so the choice follows the address and not the position
    // in the run. Texel 0 is written as 0x80, since this mode is not transparent.
    EXPECT_EQ(odd[0], tab.b8[tex.At(0, 0)]);
    EXPECT_EQ(odd[1], tab.a8[tex.At(1, 0)]);
    EXPECT_EQ(odd[2], tab.b8[tex.At(2, 0)]);
}

TEST(TextureSpans, LongRunsWrapTheCoordinates) {
    // The coordinates wrap as 32-bit values; a span may run past the 16-bit range.
    Tables tab;
    Texture tex(4, 2);
    MemoryBitmap bm(PixelFormat::Bits32, 200, 1);
    RunSpan(PixelFormat::Bits32, SPAN_POW2, bm, tex, tab, 0, 0, 200, F(32000.0), F(1000.0), 0, F(-1000.0));
    for (int x = 0; x < 200; ++x) {
        // Computed unsigned because signed overflow is undefined in C++. At x = 1 the sum 33000
        // wraps to -32536.
        int32_t u = int32_t(uint32_t(F(32000.0)) + uint32_t(x) * uint32_t(F(1000.0)));
        int32_t v = int32_t(uint32_t(x) * uint32_t(F(-1000.0)));
        // Masking survives the wrap because 65536 is a multiple of both sizes, and it gives the
        // right index for negative values too.
        ASSERT_EQ(bm.Get(x, 0), tab.a32[tex.At(int16_t(uint32_t(u) >> 16) & 3, int16_t(uint32_t(v) >> 16) & 1)]);
    }
}

TEST(EvenRowPitch, EvenPowerOfTwoPitchesOnly) {
    std::vector<uint8_t> block(64 * 16);
    // The rows point into a single block, so the distance between them is well defined.
    auto rowsAt = [&](std::initializer_list<int> offsets) {
        std::vector<uint8_t*> rows;
        for (int o : offsets) rows.push_back(block.data() + o);
        return rows;
    };
    struct { std::vector<uint8_t*> rows; int32_t pitch; } cases[] = {
        {rowsAt({0, 16, 32, 48}), 16},
        {rowsAt({0, 64, 128}), 64},
        {rowsAt({0, 12, 24}), 0},      // not a power of two
        {rowsAt({0, 16, 40}), 0},      // uneven
        {rowsAt({32, 16, 0}), 0},      // running backwards
        {rowsAt({0, 0}), 0},
        {rowsAt({8}), 0x40000000},     // one row lies at any pitch
    };
    for (auto& c : cases) EXPECT_EQ(EvenRowPitch(c.rows.data(), int32_t(c.rows.size())), c.pitch);
    EXPECT_EQ(EvenRowPitch(nullptr, 4), 0);
    // A pixmap 64 texels wide keeps its rows 64 bytes apart, so its own row table qualifies.
    Texture tex(64, 8);
    EXPECT_EQ(EvenRowPitch(tex.pixmap->RowTable(), 8), 64);
}

// The power-of-two routines address texels through the rows' pitch when the
// record gives one: over random spans they write exactly what the row table
// gives, in every direct format and power-of-two mode, with the texture's
// rows wider apart than its width too.
TEST(TextureSpans, RowPitchWritesWhatTheRowTableWrites) {
    Tables tab;
    // The fixed seed repeats the same spans on each run, so a reported failure can be reproduced.
    std::mt19937 random(20261227);
    auto any = [&](uint32_t n) { return uint32_t(random() % n); };
    const PixelFormat formats[] = {PixelFormat::Bits8, PixelFormat::Bits16, PixelFormat::Bits24, PixelFormat::Bits32};
    struct { int w, h, pitch; } sizes[] = {{64, 64, 64}, {4, 2, 4}, {1, 1, 1}, {8, 16, 32}, {2, 4, 2}, {16, 1, 16}};
    for (auto& sz : sizes) {
        std::vector<uint8_t> block(size_t(sz.pitch) * sz.h);
        for (auto& b : block) b = uint8_t(any(256));
        std::vector<uint8_t*> rows;
        for (int y = 0; y < sz.h; ++y) rows.push_back(block.data() + y * sz.pitch);
        const int32_t pitch = EvenRowPitch(rows.data(), sz.h);
        // A pitch of 0 would send both calls through the row table, and the comparison would prove
        // nothing.
        ASSERT_NE(pitch, 0);
        for (PixelFormat f : formats)
            for (int mode = SPAN_POW2; mode < 16; ++mode)
                for (int trial = 0; trial < 40; ++trial) {
                    TextureSpanRecord r{};
                    // A third of the runs are short, possibly empty. The longest has 119 pixels
                    // and starts at 6 or less, so it ends inside the 136-pixel bitmap.
                    r.count = int16_t(any(3) == 0 ? any(12) : any(120));
                    // Any coordinates: large steps, and values that wrap.
                    const bool wide = any(4) == 0;
                    // The narrow range is -128 to just under 128 texels, and about 4 either way
                    // for the steps. The subtraction wraps as unsigned and the cast restores the
                    // sign.
                    r.u = Fixed(wide ? random() : any(1 << 24) - (1 << 23));
                    r.v = Fixed(wide ? random() : any(1 << 24) - (1 << 23));
                    r.du = Fixed(wide ? random() : any(1 << 19) - (1 << 18));
                    r.dv = Fixed(wide ? random() : any(1 << 19) - (1 << 18));
                    r.width = uint16_t(sz.w);
                    r.height = uint16_t(sz.h);
                    r.uMask = uint16_t(sz.w - 1);
                    r.vMask = uint16_t(sz.h - 1);
                    r.textureRows = rows.data();
                    const int x = int(any(7));
                    MemoryBitmap byTable(f, 136, 1), byPitch(f, 136, 1);
                    byTable.Fill(0x3C);
                    byPitch.Fill(0x3C);
                    const int bytes = f == PixelFormat::Bits8 ? 1 : f == PixelFormat::Bits16 ? 2
                                      : f == PixelFormat::Bits24 ? 3 : 4;
                    r.tableA = f == PixelFormat::Bits8 ? static_cast<const void*>(tab.a8)
                               : f == PixelFormat::Bits16 ? static_cast<const void*>(tab.a16)
                               : f == PixelFormat::Bits24 ? static_cast<const void*>(tab.a24)
                                                          : static_cast<const void*>(tab.a32);
                    // Only the 8-bit format gets a second table here; the others receive table A
                    // twice.
                    r.tableB = f == PixelFormat::Bits8 ? static_cast<const void*>(tab.b8) : r.tableA;
                    r.destination = byTable.rows[0] + x * bytes;
                    TextureSpanTable[mode][SpanColumn(f)](&r);
                    // The same record is used again with just pitch and destination changed, so
                    // the comparison relies on the first call leaving count, coordinates and steps
                    // as they were.
                    r.rowPitch = pitch;
                    r.destination = byPitch.rows[0] + x * bytes;
                    TextureSpanTable[mode][SpanColumn(f)](&r);
                    ASSERT_TRUE(byPitch.GuardIntact());
                    for (int px = 0; px < 136; ++px)
                        ASSERT_EQ(byPitch.Get(px, 0), byTable.Get(px, 0))
                            << FormatName(f) << " mode " << mode << " " << sz.w << "x" << sz.h << " pitch " << sz.pitch
                            << " count " << r.count << " u " << r.u << " du " << r.du << " v " << r.v << " dv " << r.dv
                            << " pixel " << px;
                }
    }
}

// A run started part way along, from SpanCoordinateAfter, writes what the
// whole run writes there: every mode and format, sizes of any kind, with
// coordinates and steps that carry the integer part past its 16 bits.
TEST(TextureSpans, ARunStartedPartWayWritesWhatTheWholeRunWrites) {
    Tables tab;
    std::mt19937 random(1227);
    struct { int w, h; } sizes[] = {{4, 2}, {3, 5}, {64, 64}, {7, 6}};
    for (PixelFormat f : ALL_FORMATS)
        for (int mode = 0; mode < 16; ++mode)
            for (auto& sz : sizes) {
                const bool pow2 = mode & SPAN_POW2;
                // Power-of-two sizes run with the power-of-two modes and the other sizes with the
                // rest. Clearing the lowest set bit leaves 0 only for a power of two: 4 & 3 is 0,
                // 6 & 5 is 4.
                if (pow2 != ((sz.w & (sz.w - 1)) == 0 && (sz.h & (sz.h - 1)) == 0)) continue;
                Texture tex(sz.w, sz.h);
                for (int trial = 0; trial < 12; ++trial) {
                    const bool nearWrap = trial % 2 == 0;
                    // Even trials start u between 32752 and 32784, on either side of the upper
                    // limit 32768, and v as close to the lower limit with steps that don't
                    // increase it.
                    const Fixed u = Fixed(nearWrap ? 0x7FF00000u + random() % 0x200000u : random());
                    const Fixed v = Fixed(nearWrap ? 0x80100000u - random() % 0x200000u : random());
                    const Fixed du = Fixed(int32_t(random() % 0x60000u) - 0x30000);
                    const Fixed dv = Fixed(nearWrap ? -int32_t(random() % 0x40000u) : int32_t(random() % 0x80000u) - 0x40000);
                    // The cut comes after 1 to 30 pixels, so both parts draw something: the second
                    // has at least 10 pixels.
                    const int count = 40, k = 1 + int(random() % 30);
                    const bool stepFirst = PackedOrPlanar(f);
                    MemoryBitmap whole(f, 64, 1), parts(f, 64, 1);
                    whole.Fill(0x5A);
                    parts.Fill(0x5A);
                    RunSpan(f, mode, whole, tex, tab, 8, 0, count, u, du, v, dv);
                    RunSpan(f, mode, parts, tex, tab, 8, 0, k, u, du, v, dv);
                    // The plain sum u + k * du could wrap, which shifts the index when the size
                    // does not divide 65536: 32769 gives 0 modulo 3, but its wrapped form -32767
                    // gives 2. Size, mirroring and stepping order are passed so that the second
                    // part continues the first exactly.
                    RunSpan(f, mode, parts, tex, tab, 8 + k, 0, count - k,
                            SpanCoordinateAfter(u, du, k, sz.w, mode & SPAN_MIRROR_U, pow2, stepFirst), du,
                            SpanCoordinateAfter(v, dv, k, sz.h, mode & SPAN_MIRROR_V, pow2, stepFirst), dv);
                    for (int x = 0; x < 64; ++x)
                        ASSERT_EQ(parts.Get(x, 0), whole.Get(x, 0))
                            << FormatName(f) << " mode " << mode << " " << sz.w << "x" << sz.h << " k " << k
                            << " x " << x << " u " << u << " v " << v;
                }
            }
}
