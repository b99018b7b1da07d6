/*
 * Builds the shade tables for headless screens of different depths and checks their entries, then
 * draws a texture through them. Tables exist for 32 levels, from full brightness at 0 to black at
 * 31, in two global sets: on an 8-bit palette screen the source set holds application palette
 * indices and the render set the values the device shows for them. The expected entries come from
 * known colours and from a second calculation of the building steps. The palette and the device
 * list must exist before the tables are built, and the tables are freed before them.
 */
#include "raster/shade_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/array.h"
#include "raster/pixmap.h"
#include "raster/textured_spans.h"
#include "screen_fixture.h"

namespace {

class ShadeTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Runs after the base SetUp because the tables are made from the palette and the device
        // list created there. TearDown goes the other way round.
        BuildShadeTables(nullptr, nullptr);
        ASSERT_NE(RenderShadeTables, nullptr);
    }
    void TearDown() override {
        FreeShadeTables(nullptr);
        ScreenTest::TearDown();
    }
    O_Offscreen* Device() { return FirstDevice(); }
};

// Every table of a level as (pointer, entry bytes).
std::vector<std::pair<const uint8_t*, int>> TablesOf(const ShadeLevel& lv) {
    // The order of the list matters, since OtherFormatsAreZeroAndStrayTexelsReadBlack recognises
    // tables by position: 0 to 15 are the cells, four per slot, 16 and 17 the planar rows, 18 the
    // 32-bit, 19 the 16-bit and 20 the 24-bit values.
    std::vector<std::pair<const uint8_t*, int>> t;
    for (auto& slot : lv.cell)
        for (uint8_t* c : slot) t.push_back({c, 1});
    for (const uint32_t* p : {lv.planarA, lv.planarB, lv.value32}) t.push_back({reinterpret_cast<const uint8_t*>(p), 4});
    t.push_back({reinterpret_cast<const uint8_t*>(lv.value16), 2});
    // An entry for 24-bit screens takes four bytes, not three.
    t.push_back({reinterpret_cast<const uint8_t*>(lv.value24), 4});
    return t;
}

bool AllZero(const uint8_t* p, int bytes) {
    for (int i = 0; i < bytes; ++i)
        if (p[i]) return false;
    return true;
}


// Every dither-cell entry of every level against the building steps, worked
// out here from the device's own matching: the colour scaled to the level,
// the matched values taken in bit order as row A first, row A second, row B
// first, row B second, stripes broken, widened to bytes, and the planar rows
// spread from their own row's values. Returns the entries whose four values
// are not all equal and those whose stripes had to be broken, so that a
// caller can tell the check was not vacuous.
std::pair<int, int> ExpectCellsFromFirstPrinciples(O_Offscreen* device, int depth) {
    const int slot = depth == 1 ? SLOT_1 : depth == 2 ? SLOT_2 : depth == 4 ? SLOT_4 : SLOT_8;
    HDC screen = GetDC(0);
    // Only an 8-bit screen with a settable palette of more than 235 entries dithers to the
    // application palette. In that case the source tables are compared, because the render tables
    // have already been mapped to device values.
    const bool palette = depth == 8 && (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) &&
                         GetDeviceCaps(screen, SIZEPALETTE) > 235;
    ReleaseDC(0, screen);
    int mixed = 0, broken = 0;
    for (int L = 0; L < 32; ++L)
        for (int i = 0; i < SHADE_ENTRIES; ++i) {
            Colour c;
            AppPaletteColour(&c, i);
            // Level 0 keeps the colour and level 31 makes it black. The products are truncated: a
            // full channel at level 1 is 65535 x 30 / 31 = 63420.
            const double f = double(31 - L) / 31.0;
            const Colour scaled{uint16_t(c.red * f), uint16_t(c.green * f), uint16_t(c.blue * f)};
            uint8_t v[4];
            if (palette) {
                DitherToAppPalette(scaled, &v[0], &v[1], &v[2], &v[3]);
            } else {
                uint32_t m = device->MatchColour(scaled);
                // The device packs the four values of a match into one word, with row A first in
                // the lowest byte and row B second in the highest.
                for (int k = 0; k < 4; ++k) v[k] = uint8_t(m >> (8 * k));
            }
            if (v[0] != v[1] || v[0] != v[2] || v[0] != v[3]) ++mixed;
            // Equal values above each other make a vertical stripe, and exchanging the upper pair
            // turns 1,2 / 1,2 into 2,1 / 1,2. In a cell of one colour the exchange changes
            // nothing, so it is counted only when the two values differ.
            if (v[0] == v[2] || v[1] == v[3]) {
                if (v[0] != v[1]) ++broken;
                // Equal values side by side make a horizontal stripe: 1,1 / 2,2 becomes 2,1 / 1,2.
                // This branch is reached only when v[0] and v[2] differ, so the exchange always
                // changes the cell and is always counted.
                std::swap(v[0], v[1]);
            } else if (v[0] == v[1] || v[2] == v[3]) {
                ++broken;
                std::swap(v[0], v[2]);
            }
            const ShadeLevel& lv = palette ? SourceShadeTables[L] : RenderShadeTables[L];
            for (int k = 0; k < 4; ++k) {
                // Repeats the value in each pixel position of the byte: a set bit becomes 0xFF,
                // the 2-bit value 2 becomes 0xAA and the 4-bit value 5 becomes 0x55.
                uint8_t wide = depth == 1 ? ((v[k] & 1) ? 0xFF : 0)
                               : depth == 2 ? uint8_t((v[k] & 3) * 0x55)
                               : depth == 4 ? uint8_t((v[k] & 15) * 0x11)
                                            : v[k];
                EXPECT_EQ(lv.cell[slot][k][i], wide) << "level " << L << " index " << i << " cell " << k;
            }
            if (depth == 4) {
                auto planar = [](uint8_t first, uint8_t second) {
                    uint32_t r = 0;
                    // Plane 0 goes to the top byte and plane 3 to the lowest. In each byte the
                    // first value sets the even pixels (0xAA) and the second the odd ones (0x55),
                    // so 4 and 1 give 0x5500AA00.
                    for (int p = 0; p < 4; ++p)
                        r |= uint32_t(((first >> p) & 1 ? 0xAA : 0) | ((second >> p) & 1 ? 0x55 : 0)) << (24 - 8 * p);
                    return r;
                };
                EXPECT_EQ(RenderShadeTables[L].planarA[i], planar(v[0], v[1])) << "level " << L << " index " << i;
                EXPECT_EQ(RenderShadeTables[L].planarB[i], planar(v[2], v[3])) << "level " << L << " index " << i;
            }
            // Stops at the first wrong entry, since one mistake in a building step would otherwise
            // report thousands of them. The counts returned are then incomplete.
            if (::testing::Test::HasFailure()) return {mixed, broken};
        }
    return {mixed, broken};
}

}  // namespace

TEST(ShadeCells, StripesAreBrokenAndPlanesSpread) {
    struct { std::array<uint8_t, 4> in, out; } cases[] = {
        {{1, 2, 1, 2}, {2, 1, 1, 2}},  // vertical stripes
        {{1, 1, 2, 2}, {2, 1, 1, 2}},  // horizontal stripes
        {{3, 3, 3, 3}, {3, 3, 3, 3}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
        {{1, 2, 3, 3}, {3, 2, 1, 3}},
    };
    for (auto& k : cases) {
        std::array<uint8_t, 4> v = k.in;
        // Works in place on four values in the order row A, row B. The last case has a stripe in
        // row B only and still exchanges the first column; the two cases without a stripe to break
        // come back unchanged.
        BreakShadeStripes(v.data());
        EXPECT_EQ(v, k.out);
    }
    // The value 5 has bits 0 and 2 set, so the first and third bytes from the top are filled, and
    // with equal values on both pixels each of them is 0xFF.
    EXPECT_EQ(PlanarShadeValue(5, 5), 0xFF00FF00u);
    EXPECT_EQ(PlanarShadeValue(1, 0), 0xAA000000u);
    EXPECT_EQ(PlanarShadeValue(0, 2), 0x00550000u);
    EXPECT_EQ(PlanarShadeValue(8, 8), 0x000000FFu);
}

TEST_P(ShadeTest, KnownColoursAtKnownLevels) {
    const ShadeLevel* levels = RenderShadeTables;
    const ShadeLevel* source = SourceShadeTables;
    int d = GetParam().depth;
    for (int i = 0; i < SHADE_ENTRIES; ++i) {
        // Level 31 is black for every index.
        const ShadeLevel& dark = levels[31];
        // A screen fills only the tables of its own format, so each depth looks at different
        // members. At 32 bits the top byte is masked out because it carries no colour.
        switch (d) {
        case 4:
            for (int k = 0; k < 4; ++k) ASSERT_EQ(dark.cell[SLOT_4][k][i], 0x00) << i;
            ASSERT_EQ(dark.planarA[i], 0u);
            ASSERT_EQ(dark.planarB[i], 0u);
            break;
        case 8:
            // The source tables hold palette indices, so black is the index APP_PALETTE_BLACK here
            // and not 0.
            for (int k = 0; k < 4; ++k) ASSERT_EQ(source[31].cell[SLOT_8][k][i], APP_PALETTE_BLACK) << i;
            break;
        case 16: ASSERT_EQ(dark.value16[i], 0) << i; break;
        case 24: ASSERT_EQ(dark.value24[i], 0u) << i; break;
        case 32: ASSERT_EQ(dark.value32[i] & 0xFFFFFF, 0u) << i; break;
        }
    }
    // White at full brightness and one level down (65535 x 30 / 31 = 63420: high byte 0xF7).
    switch (d) {
    case 4:
        for (int k = 0; k < 4; ++k) EXPECT_EQ(levels[0].cell[SLOT_4][k][0], 0xFF);
        EXPECT_EQ(levels[0].planarA[0], 0xFFFFFFFFu);
        EXPECT_EQ(levels[0].planarB[0], 0xFFFFFFFFu);
        EXPECT_EQ(source[0].planarA[0], 0u);  // the source tables keep no planar values
        break;
    case 8:
        // Palette colours dither to themselves; the render tables hold what the device shows.
        for (int i = 0; i < SHADE_ENTRIES; ++i)
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(source[0].cell[SLOT_8][k][i], i);
                DeviceColour e;
                Device()->deviceColours->Get(i, &e);
                ASSERT_EQ(levels[0].cell[SLOT_8][k][i], e.value);
            }
        break;
    case 16:
        EXPECT_EQ(levels[0].value16[0], 0xFFFF);
        // 0xF7 keeps 30 in five bits and 61 in six, which makes the entry 0xF7BE.
        EXPECT_EQ(levels[1].value16[0], (0xF7 >> 3) << 11 | (0xF7 >> 2) << 5 | 0xF7 >> 3);
        EXPECT_EQ(levels[0].value16[35], 0xF800);  // index 35: red 0xFFFF
        break;
    case 24:
        EXPECT_EQ(levels[0].value24[0], 0xFFFFFFu);
        EXPECT_EQ(levels[1].value24[0], 0xF7F7F7u);
        EXPECT_EQ(levels[0].value24[35], 0xFF0000u);  // red: blue byte first in memory
        EXPECT_EQ(levels[0].value24[185], 0x00FF00u);  // green
        break;
    case 32:
        EXPECT_EQ(levels[0].value32[0] & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(levels[1].value32[0] & 0xFFFFFF, 0xF7F7F7u);
        EXPECT_EQ(levels[0].value32[35] & 0xFFFFFF, 0xFF0000u);
        break;
    }
}

TEST_P(ShadeTest, DitherCellsFollowTheBuildingStepsAtEveryLevel) {
    const int d = GetParam().depth;
    if (d > 8) GTEST_SKIP() << "direct colour has no dither cells";
    auto [mixed, broken] = ExpectCellsFromFirstPrinciples(Device(), d);
    // Scaled colours dither: many cells hold different values, some as stripes.
    EXPECT_GT(mixed, 500);
    EXPECT_GT(broken, 50);
}

TEST_P(ShadeTest, OtherFormatsAreZeroAndStrayTexelsReadBlack) {
    int d = GetParam().depth;
    for (int L : {0, 13, 31}) {
        const ShadeLevel& lv = RenderShadeTables[L];
        auto tables = TablesOf(lv);
        for (size_t t = 0; t < tables.size(); ++t) {
            auto [p, size] = tables[t];
            ASSERT_NE(p, nullptr);
            // Picks the tables this screen fills, by the positions that TablesOf gives them. On a
            // 4-bit screen these are 8 to 11, the 4-bit cells, together with 16 and 17; on a
            // 16-bit screen it is 19 alone.
            bool own = (t < 16 && (t / 4 == 2 ? d == 4 : t / 4 == 3 ? d == 8 : false)) ||
                       ((t == 16 || t == 17) && d == 4) || (t == 18 && d == 32) || (t == 19 && d == 16) ||
                       (t == 20 && d == 24);
            if (!own) {
                EXPECT_TRUE(AllZero(p, SHADE_TABLE_SIZE * size)) << "table " << t << " level " << L;
                continue;
            }
            // Entries past the palette repeat the black entry of the same table, so a texel byte
            // that is no palette index still reads a defined colour.
            for (int i = SHADE_ENTRIES; i < SHADE_TABLE_SIZE; ++i)
                ASSERT_EQ(std::memcmp(p + i * size, p + APP_PALETTE_BLACK * size, size), 0) << t << " " << i;
        }
    }
}

TEST_P(ShadeTest, SpanTablesByFormatAndRowParity) {
    const ShadeLevel& lv = RenderShadeTables[7];
    // The last argument is the row: even rows take the row A pair of the dither cell and odd rows
    // the row B pair. Only addresses are compared, so the test can ask for any format on any
    // screen.
    ShadeSpanTables even = ShadeTablesFor(PixelFormat::Bits8, 7, 0), odd = ShadeTablesFor(PixelFormat::Bits8, 7, 1);
    EXPECT_EQ(even.a, lv.cell[SLOT_8][CELL_A_FIRST]);
    EXPECT_EQ(even.b, lv.cell[SLOT_8][CELL_A_SECOND]);
    EXPECT_EQ(odd.a, lv.cell[SLOT_8][CELL_B_FIRST]);
    EXPECT_EQ(odd.b, lv.cell[SLOT_8][CELL_B_SECOND]);
    EXPECT_EQ(ShadeTablesFor(PixelFormat::Packed4, 7, 1).a, lv.cell[SLOT_4][CELL_B_FIRST]);
    EXPECT_EQ(ShadeTablesFor(PixelFormat::Planar4, 7, 1).a, lv.planarB);
    EXPECT_EQ(ShadeTablesFor(PixelFormat::Bits24, 7, 0).a, lv.value24);
}

TEST_P(ShadeTest, RemappingAfterAPaletteChange) {
    if (GetParam().depth != 8) GTEST_SKIP() << "only 8-bit palette screens re-map";
    O_Offscreen* d = Device();
    ASSERT_EQ(d->colourListPath, 'a');
    auto* list = static_cast<DeviceColour*>(d->deviceColours->Data());
    std::vector<DeviceColour> was(list, list + 216);
    // Reverses the device values while the list stays in palette order, so palette index 17 must
    // now map to 238. The list is edited in place, and the saved copy is put back at the end.
    for (int i = 0; i < 216; ++i) list[i].value = uint16_t(255 - i);
    RefreshShadeTablesFromDevice();
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < SHADE_ENTRIES; ++i) {
            uint8_t s = SourceShadeTables[4].cell[SLOT_8][k][i];
            ASSERT_EQ(RenderShadeTables[4].cell[SLOT_8][k][i], 255 - s);
        }
    EXPECT_EQ(SourceShadeTables[0].cell[SLOT_8][0][17], 17);  // the source stays as built
    std::copy(was.begin(), was.end(), list);
}

TEST_P(ShadeTest, RemappingThroughAListNotInPaletteOrder) {
    if (GetParam().depth != 8) GTEST_SKIP() << "only 8-bit palette screens re-map";
    // A 16-entry list (grey ramp, values 100 to 115): palette indices must not
    // index it; each takes the entry nearest to its colour.
    O_Offscreen* d = Device();
    // Marks the list as not being in palette order, so re-mapping has to search it by colour.
    // Index 129 would lie far beyond the 16 entries if it were used directly.
    d->colourListPath = 'b';
    ASSERT_EQ(d->deviceColours->SetCount(16), 0);
    auto* list = static_cast<DeviceColour*>(d->deviceColours->Data());
    for (int e = 0; e < 16; ++e) list[e] = {uint16_t(e * 17), uint16_t(e * 17), uint16_t(e * 17), uint16_t(100 + e)};
    RefreshShadeTablesFromDevice();
    const ShadeLevel& lv = RenderShadeTables[0];
    EXPECT_EQ(lv.cell[SLOT_8][0][0], 115);                    // white
    EXPECT_EQ(lv.cell[SLOT_8][0][APP_PALETTE_BLACK], 100);    // black
    // The grey 128 is 8 away from entry 8 (136) and 9 away from entry 7 (119), so this index
    // catches a search that is off by one entry.
    EXPECT_EQ(lv.cell[SLOT_8][0][129], 100 + 8);              // 0x80 grey: 8 x 17 = 136 is nearest
}

TEST_P(ShadeTest, PaletteMessagesOutsideTheTablesLifetime) {
    FreeShadeTables(nullptr);
    EXPECT_EQ(RenderShadeTables, nullptr);
    EXPECT_EQ(SourceShadeTables, nullptr);
    // Both refresh calls must cope with the tables being absent, as they are here after the tables
    // were freed.
    RefreshShadeTablesFromDevice();
    RefreshDeviceColourTables();
    BuildShadeTables(nullptr, nullptr);
    BuildShadeTables(nullptr, nullptr);  // a second build replaces the first
    ASSERT_NE(RenderShadeTables, nullptr);
    // Building and re-building must leave the device's nesting count where it was, at 0.
    EXPECT_EQ(Device()->NestingCount(), 0);
    RefreshDeviceColourTables();
}

// A texture drawn through the level-0 tables into a port shows the palette's
// own colours wherever the screen has them, on both row parities.
TEST_P(ShadeTest, SpansThroughTheTablesShowThePaletteColours) {
    bool fourBit = GetParam().depth == 4;
    // A 4-bit screen gets only the indices 0 and 215; the other screens also get 35, a pure red,
    // and 210.
    const uint8_t texels[] = {0, 215, fourBit ? uint8_t(0) : uint8_t(35), fourBit ? uint8_t(215) : uint8_t(210)};
    O_Pixmap* texture = new O_Pixmap;
    ASSERT_EQ(texture->Init({0, 0, 4, 1}, 8), 0);
    for (int x = 0; x < 4; ++x) texture->RowTable()[0][x] = texels[x];
    O_Offscreen* port = MakePort({0, 0, 24, 2}, -1, &WHITE);
    PixelFormat f = Format();
    int bytes = f == PixelFormat::Bits16 ? 2 : f == PixelFormat::Bits24 ? 3 : f == PixelFormat::Bits32 ? 4 : 1;
    for (int y = 0; y < 2; ++y) {
        ShadeSpanTables t = ShadeTablesFor(f, 0, y);
        TextureSpanRecord r{};
        r.count = 16;
        // Packed and planar step before they sample: start one step back.
        r.u = (f == PixelFormat::Packed4 || f == PixelFormat::Planar4) ? -FIXED_ONE / 2 : 0;
        r.du = FIXED_ONE / 2;
        r.tableA = t.a;
        r.tableB = t.b;
        r.width = 4;
        // The mask wraps u within the four texels. Sixteen pixels advance u by 8, so the texture
        // is drawn twice across the span.
        r.uMask = 3;
        r.height = 1;
        r.textureRows = texture->RowTable();
        r.planeStep = port->format.widthBytes;
        uint8_t* row = port->RowTable()[y];
        // The span starts at pixel 2 in each format: that is byte 1 with two pixels to a byte, and
        // byte 6 at 24 bits. The planar format instead gets the start of the row and the first
        // pixel through the global SpanFirstPixel, which must be set before the call.
        r.destination = f == PixelFormat::Packed4 ? row + 1 : row + 2 * bytes;
        r.planarDestination = row;
        SpanFirstPixel = f == PixelFormat::Planar4 ? 2 : 0;
        TextureSpanTable[0][SpanColumn(f)](&r);
    }
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 16; ++i) {
            Colour want, got;
            AppPaletteColour(&want, texels[(i / 2) % 4]);
            if (GetParam().depth == 16)  // 5-6-5 shows full channels exactly, nothing between here
                want = {uint16_t(want.red ? 0xFFFF : 0), uint16_t(want.green ? 0xFFFF : 0), uint16_t(want.blue ? 0xFFFF : 0)};
            port->GetPixel(&got, int16_t(2 + i), int16_t(y));
            ASSERT_EQ(got, want) << i << "," << y;
        }
    Colour c;
    // The span covers pixels 2 to 17, so its neighbours 1 and 18 must keep the white background.
    EXPECT_EQ(*port->GetPixel(&c, 1, 0), WHITE);
    EXPECT_EQ(*port->GetPixel(&c, 18, 1), WHITE);
    // The texture was created here and not by MakePort, so the test deletes it itself; the port is
    // left to TearDown.
    texture->Delete();
}

INSTANTIATE_TEST_SUITE_P(Screens, ShadeTest, ::testing::ValuesIn(SCREEN_CASES), ScreenName);

// The one-bit screen is not among SCREEN_CASES, so this test does the fixture's set-up and
// tear-down itself, in the same order.
TEST(ShadeTablesMono, OneBitCellsAreWidenedToWholeBytes) {
    ASSERT_TRUE(HeadlessStart(64, 32, gdi::PixelFormat::Mono1));
    InstallRasterServices(DefaultRasterServices());
    CreateAppPalette();
    BuildDeviceList();
    BuildShadeTables(nullptr, nullptr);
    ASSERT_NE(RenderShadeTables, nullptr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(RenderShadeTables[0].cell[SLOT_1][k][0], 0xFF);   // white
        EXPECT_EQ(RenderShadeTables[31].cell[SLOT_1][k][0], 0x00);  // black
        EXPECT_EQ(RenderShadeTables[0].cell[SLOT_8][k][0], 0x00);   // not this screen's slot
    }
    // A mid grey dithers: both values appear in its cell.
    int ones = 0;
    for (int k = 0; k < 4; ++k) ones += RenderShadeTables[0].cell[SLOT_1][k][129] == 0xFF;
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 4);
    // Repeats the full comparison at one bit, where the matched values are reduced to their lowest
    // bit before being widened.
    auto [mixed, broken] = ExpectCellsFromFirstPrinciples(FirstDevice(), 1);
    EXPECT_GT(mixed, 500);
    EXPECT_GT(broken, 50);
    FreeShadeTables(nullptr);
    DestroyDeviceList();
    DeleteAppPalette();
}
