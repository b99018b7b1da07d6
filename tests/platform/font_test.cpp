// Font file reading and writing against hand-built bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/font_file.h"
#include "platform/gdi.h"
#include "platform/headless.h"

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A version 2 font resource built byte by byte: cell height 3, ascent 2,
// characters 'A' (width 3: an X) and 'B' (width 10: a frame whose right
// column lies in the second byte column), default character 'B'.
//   header 0..117, table 118..129 (three entries of 4 bytes), bits 130..,
//   face "Tiny" after the bits.
std::vector<uint8_t> TinyV2() {
    std::vector<uint8_t> b(118 + 12 + 3 + 6 + 5, 0);
    Put16(b, 0, 0x200);
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    std::memcpy(&b[6], "(c) test", 8);
    Put16(b, 68, 7);     // points
    Put16(b, 70, 96);
    Put16(b, 72, 96);
    Put16(b, 74, 2);     // ascent
    Put16(b, 76, 1);     // internal leading
    Put16(b, 83, 400);   // weight
    b[85] = 0;           // character set
    Put16(b, 88, 3);     // pixel height
    b[90] = 0x21;        // variable pitch, swiss
    Put16(b, 91, 5);     // average width
    Put16(b, 93, 10);    // max width
    b[95] = 'A';
    b[96] = 'B';
    b[97] = 1;           // default: 'B'
    b[98] = 0;
    Put32(b, 105, 139);  // face
    Put32(b, 113, 130);  // bits
    Put16(b, 118, 3);  Put16(b, 120, 130);  // 'A'
    Put16(b, 122, 10); Put16(b, 124, 133);  // 'B'
    Put16(b, 126, 0);  Put16(b, 128, 139);  // spare entry
    const uint8_t bits[] = {
        0xA0, 0x40, 0xA0,                   // 'A': X . X / . X . / X . X
        0xFF, 0x80, 0xFF, 0xC0, 0x40, 0xC0  // 'B': frame, columns 0-7 then 8-9
    };
    std::memcpy(&b[130], bits, sizeof bits);
    std::memcpy(&b[139], "Tiny", 5);
    return b;
}

// The same font as a version 3 resource: the header grows to 148 bytes
// (flags, then spacing and colour fields left at 0) and each table entry
// holds a 16-bit width and a 32-bit offset.
//   header 0..147, table 148..165 (three entries of 6 bytes), bits 166..,
//   face "Tiny" at 175.
std::vector<uint8_t> TinyV3() {
    const std::vector<uint8_t> v2 = TinyV2();
    std::vector<uint8_t> b(148 + 18 + 9 + 5, 0);
    std::memcpy(&b[0], &v2[0], 118);
    Put16(b, 0, 0x300);
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 105, 175);  // face
    Put32(b, 113, 166);  // bits
    Put32(b, 118, 2);    // flags: proportional
    Put16(b, 148, 3);  Put32(b, 150, 166);  // 'A'
    Put16(b, 154, 10); Put32(b, 156, 169);  // 'B'
    Put16(b, 160, 0);  Put32(b, 162, 175);  // spare entry
    std::memcpy(&b[166], &v2[130], 9);
    std::memcpy(&b[175], "Tiny", 5);
    return b;
}

std::string Picture(const BitmapFont& f, uint8_t code) {
    const BitmapGlyph& g = f.Glyph(code);
    std::string s;
    for (int y = 0; y < f.pixHeight; ++y) {
        for (int x = 0; x < g.width; ++x) s += f.Ink(g, x, y) ? '#' : '.';
        s += '/';
    }
    return s;
}

BitmapFont SampleFont(uint16_t version) {
    BitmapFont f;
    f.version = version;
    f.face = "Sample";
    f.copyright = "nobody";
    f.points = 9;
    f.pixHeight = 5;
    f.ascent = 4;
    f.weight = 700;
    f.italic = 1;
    f.charSet = 255;
    f.avgWidth = 4;
    f.maxWidth = 9;
    f.firstChar = 32;
    f.lastChar = 34;
    f.defaultChar = 0;
    f.breakChar = 0;
    const int widths[] = {2, 9, 4};
    for (int i = 0; i < 3; ++i) {
        BitmapGlyph& g = f.AddGlyph(static_cast<uint16_t>(widths[i]));
        BitmapGlyph copy = g;
        for (int y = 0; y < f.pixHeight; ++y) f.SetInk(copy, (y + i) % copy.width, y);
    }
    return f;
}

void ExpectSameFont(const BitmapFont& a, const BitmapFont& b) {
    EXPECT_EQ(a.face, b.face);
    EXPECT_EQ(a.copyright, b.copyright);
    EXPECT_EQ(a.pixHeight, b.pixHeight);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.italic, b.italic);
    EXPECT_EQ(a.charSet, b.charSet);
    EXPECT_EQ(a.firstChar, b.firstChar);
    EXPECT_EQ(a.lastChar, b.lastChar);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (int c = a.firstChar; c <= a.lastChar; ++c)
        EXPECT_EQ(Picture(a, uint8_t(c)), Picture(b, uint8_t(c))) << c;
}

}  // namespace

TEST(FontFile, ReadsHandBuiltVersion2Resource) {
    std::vector<uint8_t> bytes = TinyV2();
    std::vector<BitmapFont> fonts;
    ASSERT_EQ(ReadFontFile(bytes.data(), bytes.size(), fonts), FONTFILE_OK);
    ASSERT_EQ(fonts.size(), 1u);
    const BitmapFont& f = fonts[0];
    EXPECT_EQ(f.face, "Tiny");
    EXPECT_EQ(f.copyright, "(c) test");
    EXPECT_EQ(f.points, 7);
    EXPECT_EQ(f.pixHeight, 3);
    EXPECT_EQ(f.ascent, 2);
    EXPECT_EQ(f.internalLeading, 1);
    EXPECT_EQ(f.weight, 400);
    EXPECT_EQ(f.pitchAndFamily, 0x21);
    EXPECT_EQ(f.avgWidth, 5);
    EXPECT_EQ(f.maxWidth, 10);
    EXPECT_EQ(Picture(f, 'A'), "#.#/.#./#.#/");
    EXPECT_EQ(Picture(f, 'B'), "##########/#........#/##########/");
    // Codes outside the range show the default character.
    EXPECT_EQ(Picture(f, 'z'), Picture(f, 'B'));
    EXPECT_EQ(Picture(f, 0), Picture(f, 'B'));
}

TEST(FontFile, ReadsHandBuiltVersion3Resource) {
    std::vector<uint8_t> v2 = TinyV2(), v3 = TinyV3();
    std::vector<BitmapFont> a, b;
    ASSERT_EQ(ReadFontFile(v2.data(), v2.size(), a), FONTFILE_OK);
    ASSERT_EQ(ReadFontFile(v3.data(), v3.size(), b), FONTFILE_OK);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].version, 0x300);
    ExpectSameFont(a[0], b[0]);
    EXPECT_EQ(Picture(b[0], 'B'), "##########/#........#/##########/");
    // The writer lays out version 3 the same way.
    std::vector<uint8_t> written = WriteFontResource(b[0]);
    Put16(v3, 99, 4);  // width bytes, left at 0 by hand
    EXPECT_EQ(written, v3);
}

TEST(FontFile, WritesVersion2LayoutByteForByte) {
    // The writer lays out the same structure as the hand-built resource.
    std::vector<uint8_t> expected = TinyV2();
    std::vector<BitmapFont> fonts;
    ASSERT_EQ(ReadFontFile(expected.data(), expected.size(), fonts), FONTFILE_OK);
    std::vector<uint8_t> written = WriteFontResource(fonts[0]);
    // Width bytes (99) is the only field the hand-built bytes leave at 0.
    Put16(expected, 99, 4);
    EXPECT_EQ(written, expected);
}

TEST(FontFile, RoundTripsBothVersionsAndTheContainer) {
    for (uint16_t version : {uint16_t(0x200), uint16_t(0x300)}) {
        BitmapFont f = SampleFont(version);
        std::vector<uint8_t> res = WriteFontResource(f);
        ASSERT_EQ(res[0] | (res[1] << 8), version);
        EXPECT_EQ(res[2] | (res[3] << 8), int(res.size()));
        BitmapFont back;
        ASSERT_EQ(ReadFontResource(res.data(), res.size(), back), FONTFILE_OK);
        ExpectSameFont(f, back);
        EXPECT_EQ(Picture(back, 33), ".#......./..#....../...#...../....#..../.....#.../");
    }
    std::vector<BitmapFont> two = {SampleFont(0x300), SampleFont(0x200)};
    two[1].face = "Other";
    std::vector<uint8_t> file = WriteFontFile(two, "SAMPLE", "test fonts");
    ASSERT_GT(file.size(), 0x80u);
    EXPECT_EQ(file[0], 'M');
    EXPECT_EQ(file[0x40], 'N');
    std::vector<BitmapFont> back;
    ASSERT_EQ(ReadFontFile(file.data(), file.size(), back), FONTFILE_OK);
    ASSERT_EQ(back.size(), 2u);
    ExpectSameFont(two[0], back[0]);
    ExpectSameFont(two[1], back[1]);
}

TEST(FontFile, RefusesBadResources) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>&);
        FontFileResult result;
    } cases[] = {
        {"version 1", [](std::vector<uint8_t>& b) { Put16(b, 0, 0x100); }, FONTFILE_BAD_VERSION},
        {"vector font", [](std::vector<uint8_t>& b) { b[66] = 1; }, FONTFILE_VECTOR},
        {"size past end", [](std::vector<uint8_t>& b) { Put32(b, 2, uint32_t(b.size() + 1)); },
         FONTFILE_TOO_SHORT},
        {"zero height", [](std::vector<uint8_t>& b) { Put16(b, 88, 0); }, FONTFILE_BAD_HEADER},
        {"huge height", [](std::vector<uint8_t>& b) { Put16(b, 88, 4000); }, FONTFILE_BAD_HEADER},
        {"ascent over height", [](std::vector<uint8_t>& b) { Put16(b, 74, 4); }, FONTFILE_BAD_HEADER},
        {"last before first", [](std::vector<uint8_t>& b) { b[96] = '@'; }, FONTFILE_BAD_HEADER},
        {"default outside", [](std::vector<uint8_t>& b) { b[97] = 2; }, FONTFILE_BAD_HEADER},
        {"face outside", [](std::vector<uint8_t>& b) { Put32(b, 105, 5000); }, FONTFILE_BAD_HEADER},
        {"face unterminated", [](std::vector<uint8_t>& b) { b.back() = 'x'; }, FONTFILE_BAD_HEADER},
        {"table outside", [](std::vector<uint8_t>& b) { b[96] = 'Z'; }, FONTFILE_BAD_TABLE},
        {"glyph outside", [](std::vector<uint8_t>& b) { Put16(b, 124, 140); }, FONTFILE_BAD_GLYPH},
        {"glyph too wide", [](std::vector<uint8_t>& b) { Put16(b, 122, 600); }, FONTFILE_BAD_GLYPH},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = TinyV2();
        c.spoil(b);
        BitmapFont f;
        EXPECT_EQ(ReadFontResource(b.data(), b.size(), f), c.result) << c.what;
        EXPECT_TRUE(f.glyphs.empty() && f.face.empty()) << c.what;
    }
    // Every truncation of a good resource is refused.
    std::vector<uint8_t> good = TinyV2();
    for (size_t n = 0; n < good.size(); ++n) {
        BitmapFont f;
        EXPECT_NE(ReadFontResource(good.data(), n, f), FONTFILE_OK) << n;
    }
}

TEST(FontFile, RefusesBadContainers) {
    std::vector<uint8_t> good = WriteFontFile({SampleFont(0x300)}, "SAMPLE", "x");
    std::vector<BitmapFont> fonts;
    const uint8_t text[] = "plain text, not a font";
    EXPECT_EQ(ReadFontFile(text, sizeof text, fonts), FONTFILE_NOT_A_FONT);

    auto spoiled = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return ReadFontFile(b.data(), b.size(), fonts);
    };
    EXPECT_EQ(spoiled(0x3D, 0x70), FONTFILE_NOT_A_FONT);     // new header far outside
    EXPECT_EQ(spoiled(0x41, 'X'), FONTFILE_NOT_A_FONT);      // not "NE"
    EXPECT_EQ(spoiled(0x40 + 0x25, 0x7F), FONTFILE_BAD_CONTAINER);  // resource table outside
    EXPECT_EQ(spoiled(0x80, 17), FONTFILE_BAD_CONTAINER);    // alignment shift too large
    EXPECT_EQ(spoiled(0x80 + 2 + 8 + 12 + 3, 0xFF), FONTFILE_BAD_CONTAINER);  // count too large

    // A container without font resources.
    std::vector<uint8_t> none = WriteFontFile({}, "EMPTY", "");
    EXPECT_EQ(ReadFontFile(none.data(), none.size(), fonts), FONTFILE_NO_FONTS);
    // A damaged font inside the container refuses the whole file.
    std::vector<uint8_t> b = good;
    size_t fontAt = size_t(b[0x80 + 2 + 8 + 12 + 8]) << 4;  // first font resource's offset
    fontAt |= size_t(b[0x80 + 2 + 8 + 12 + 9]) << 12;
    b[fontAt] = 9;
    EXPECT_EQ(ReadFontFile(b.data(), b.size(), fonts), FONTFILE_BAD_VERSION);
    EXPECT_TRUE(fonts.empty());
    for (size_t n = 0; n + 16 <= good.size(); n += 7)
        EXPECT_NE(ReadFontFile(good.data(), n, fonts), FONTFILE_OK) << n;
}

namespace {

// A version 3 resource whose 256 glyphs of 512 x 512 pixels all point at one
// 32 KB bitmap: 33 KB that unpack to 8 MB.
std::vector<uint8_t> SharedBitmapFont() {
    const size_t table = 148, bitsAt = table + 257 * 6, glyphBytes = 64 * 512;
    std::vector<uint8_t> b(bitsAt + glyphBytes + 6, 0);
    Put16(b, 0, 0x300);
    Put32(b, 2, uint32_t(b.size()));
    Put16(b, 74, 400);  // ascent
    Put16(b, 88, 512);  // pixel height
    b[95] = 0;
    b[96] = 255;
    Put32(b, 105, uint32_t(bitsAt + glyphBytes));  // face
    Put32(b, 113, uint32_t(bitsAt));
    for (size_t i = 0; i < 257; ++i) {
        Put16(b, table + 6 * i, 512);
        Put32(b, table + 6 * i + 2, uint32_t(bitsAt));
    }
    for (size_t i = 0; i < glyphBytes; i += 65) b[bitsAt + i] = 0x81;
    std::memcpy(&b[bitsAt + glyphBytes], "Wide", 5);
    return b;
}

// A container whose font table has one entry per element of `copies`, naming
// the copy of `font` with that index; the copies follow the table.
std::vector<uint8_t> FontContainer(const std::vector<uint8_t>& font, const std::vector<int>& copies) {
    const int distinct = copies.empty() ? 0 : *std::max_element(copies.begin(), copies.end()) + 1;
    const size_t entries = 0x8A, tableEnd = entries + 12 * copies.size() + 2;
    const size_t first = (tableEnd + 15) & ~size_t(15), stride = (font.size() + 15) & ~size_t(15);
    std::vector<uint8_t> b(first + stride * size_t(distinct), 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    b[0x40] = 'N';
    b[0x41] = 'E';
    Put16(b, 0x40 + 0x24, 0x40);  // resource table at 0x80
    Put16(b, 0x80, 4);            // alignment shift
    Put16(b, 0x82, 0x8008);
    Put16(b, 0x84, uint32_t(copies.size()));
    for (size_t i = 0; i < copies.size(); ++i) {
        Put16(b, entries + 12 * i, uint32_t((first + stride * size_t(copies[i])) >> 4));
        Put16(b, entries + 12 * i + 2, uint32_t(stride >> 4));
    }
    for (int c = 0; c < distinct; ++c) std::memcpy(&b[first + stride * size_t(c)], font.data(), font.size());
    return b;
}

}  // namespace

TEST(FontFile, GlyphBytesAreCappedAndARepeatedResourceIsReadOnce) {
    const std::vector<uint8_t> font = SharedBitmapFont();
    std::vector<BitmapFont> fonts;
    // Sharing one bitmap inside a font stays allowed.
    ASSERT_EQ(ReadFontFile(font.data(), font.size(), fonts), FONTFILE_OK);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(Picture(fonts[0], 'a'), Picture(fonts[0], 'z'));
    EXPECT_TRUE(fonts[0].Ink(fonts[0].Glyph('q'), 0, 0));

    // One resource named 300 times is one font, not 2.4 GB of glyphs.
    std::vector<uint8_t> repeated = FontContainer(font, std::vector<int>(300, 0));
    ASSERT_LT(repeated.size(), 40000u);
    ASSERT_EQ(ReadFontFile(repeated.data(), repeated.size(), fonts), FONTFILE_OK);
    EXPECT_EQ(fonts.size(), 1u);
    // Two copies fit under the cap, three do not.
    std::vector<uint8_t> two = FontContainer(font, {0, 1, 0});
    ASSERT_EQ(ReadFontFile(two.data(), two.size(), fonts), FONTFILE_OK);
    EXPECT_EQ(fonts.size(), 2u);
    std::vector<uint8_t> three = FontContainer(font, {0, 1, 2});
    EXPECT_EQ(ReadFontFile(three.data(), three.size(), fonts), FONTFILE_TOO_LARGE);
    EXPECT_TRUE(fonts.empty());
}

TEST(FontFile, AddFontResourceAddsNothingFromAFileOverTheCap) {
    ASSERT_TRUE(HeadlessStart(64, 48, gdi::PixelFormat::Bgrx32));
    const std::vector<uint8_t> font = SharedBitmapFont();
    auto added = [](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = testing::TempDir() + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        int n = AddFontResource(path.c_str());
        if (n) RemoveFontResource(path.c_str());
        std::remove(path.c_str());
        return n;
    };
    EXPECT_EQ(added("capped3.fon", FontContainer(font, {0, 1, 2})), 0);
    EXPECT_EQ(added("repeated.fon", FontContainer(font, std::vector<int>(300, 0))), 1);
}
