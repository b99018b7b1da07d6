// Fonts and text output: matching, font files, pixels in several screen
// formats, clipping, alignment, extents and DrawText layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/font_file.h"
#include "platform/font_table.h"
#include "platform/gdi.h"
#include "platform/headless.h"

namespace {

using gdi::PixelFormat;

// The probe face: cell height 4, ascent 3. 'A' is an X of width 3, 'B' a
// 2 x 4 block, every other character from ' ' to 'C' blank and 2 wide.
BitmapFont ProbeFont(int height, int weight, const char* face = "Probe") {
    BitmapFont f;
    f.face = face;
    f.pixHeight = static_cast<uint16_t>(height);
    f.ascent = static_cast<uint16_t>(height - 1);
    f.weight = static_cast<uint16_t>(weight);
    f.firstChar = ' ';
    f.lastChar = 'C';
    f.defaultChar = 0;
    f.avgWidth = 2;
    f.maxWidth = 3;
    f.pitchAndFamily = FF_SWISS | 1;
    for (int c = ' '; c <= 'C'; ++c) {
        BitmapGlyph g = f.AddGlyph(c == 'A' ? 3 : 2);
        if (c == 'A')
            for (int y = 0; y < 3; ++y) {
                const char* rows[] = {"#.#", ".#.", "#.#"};
                for (int x = 0; x < 3; ++x)
                    if (rows[y][x] == '#') f.SetInk(g, x, y);
            }
        if (c == 'B')
            for (int y = 0; y < height; ++y) f.SetInk(g, 0, y), f.SetInk(g, 1, y);
    }
    return f;
}

// Test processes run side by side: each writes its own files.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The probe file: Probe at heights 4 and 6, Probe bold at 6, Other at 5.
std::string ProbeFile() {
    static struct File {
        std::string path = WriteFile(
            "probe.fon", WriteFontFile({ProbeFont(4, 400), ProbeFont(6, 400), ProbeFont(6, 700),
                                        ProbeFont(5, 400, "Other")},
                                       "PROBE", "probe fonts"));
        ~File() { std::remove(path.c_str()); }
    } file;
    return file.path;
}

HFONT Font(const char* face, int height, int weight = 0, BYTE italic = 0, BYTE underline = 0) {
    return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, 0, 0, 0, 0, 0, face);
}

class TextTest : public testing::Test {
protected:
    void Start(PixelFormat format) {
        ASSERT_TRUE(HeadlessStart(24, 12, format));
        gdi::ResetFonts();
        ASSERT_EQ(AddFontResource(ProbeFile().c_str()), 4);
        dc = GetDC(0);
        PatBlt(dc, 0, 0, 24, 12, WHITENESS);
    }
    void Start() { Start(PixelFormat::Bgrx32); }
    void TearDown() override {
        if (dc) ReleaseDC(0, dc);
        for (HFONT f : fonts) DeleteObject(f);
    }
    HFONT Use(HFONT f) {
        fonts.push_back(f);
        SelectObject(dc, f);
        return f;
    }
    // The screen's top-left rows as letters: w white, r red, b blue, k black.
    std::string Screen(int width, int height) {
        std::string s;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                s += c == RGB(255, 255, 255) ? 'w' : c == RGB(255, 0, 0) ? 'r' : c == RGB(0, 0, 255) ? 'b' : c == 0 ? 'k' : '?';
            }
            s += '/';
        }
        return s;
    }
    HDC dc = 0;
    std::vector<HFONT> fonts;
};

TEST_F(TextTest, TextPixelsInEveryColourFormat) {
    const PixelFormat formats[] = {PixelFormat::Planar4, PixelFormat::Packed4, PixelFormat::Indexed8,
                                   PixelFormat::Rgb565, PixelFormat::Bgr24, PixelFormat::Bgrx32};
    for (PixelFormat format : formats) {
        Start(format);
        Use(Font("Probe", -4));
        SetTextColor(dc, RGB(255, 0, 0));
        SetBkColor(dc, RGB(0, 0, 255));
        SetBkMode(dc, TRANSPARENT);
        EXPECT_TRUE(TextOut(dc, 1, 1, "AB", 2));
        EXPECT_EQ(Screen(8, 6),
                  "wwwwwwww/"
                  "wrwrrrww/"
                  "wwrwrrww/"
                  "wrwrrrww/"
                  "wwwwrrww/"
                  "wwwwwwww/")
            << gdi::FormatInfo(format).name;
        // Opaque: the whole cell behind the glyphs takes the back colour.
        SetBkMode(dc, OPAQUE);
        EXPECT_TRUE(TextOut(dc, 1, 1, "A ", 2));
        EXPECT_EQ(Screen(8, 6),
                  "wwwwwwww/"
                  "wrbrbbww/"
                  "wbrbbbww/"
                  "wrbrbbww/"
                  "wbbbbbww/"
                  "wwwwwwww/")
            << gdi::FormatInfo(format).name;
        ReleaseDC(0, dc);
        dc = 0;
    }
}

TEST_F(TextTest, MonochromeBitmapTakesTextAsBlack) {
    Start();
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bm = CreateBitmap(8, 4, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(mem, bm);
    PatBlt(mem, 0, 0, 8, 4, WHITENESS);
    HFONT f = Font("Probe", -4);
    SelectObject(mem, f);
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    TextOut(mem, 0, 0, "A", 1);
    std::string s;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) s += GetPixel(mem, x, y) == 0 ? '#' : '.';
    EXPECT_EQ(s, "#.#." ".#.." "#.#.");
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    DeleteObject(f);
}

TEST_F(TextTest, ExtTextOutClipsAndFillsItsRectangle) {
    Start();
    Use(Font("Probe", -4));
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    SetBkMode(dc, TRANSPARENT);
    // The rectangle cuts the X after its middle column and above its last
    // row; the part of the rectangle without ink takes the back colour.
    RECT r{0, 0, 3, 3};
    EXPECT_TRUE(ExtTextOut(dc, 1, 1, ETO_CLIPPED | ETO_OPAQUE, &r, "AB", 2, nullptr));
    EXPECT_EQ(Screen(6, 5),
              "bbbwww/"
              "brbwww/"
              "bbrwww/"
              "wwwwww/"
              "wwwwww/");
    // Without ETO_CLIPPED the text runs past the rectangle; the DC's clip
    // still holds.
    PatBlt(dc, 0, 0, 24, 12, WHITENESS);
    IntersectClipRect(dc, 0, 0, 5, 12);
    EXPECT_TRUE(ExtTextOut(dc, 1, 1, 0, &r, "AB", 2, nullptr));
    SelectClipRgn(dc, 0);
    EXPECT_EQ(Screen(7, 2), "wwwwwww/" "wrwrrww/");
}

TEST_F(TextTest, AlignmentAndCurrentPosition) {
    Start();
    Use(Font("Probe", -4));
    SetBkMode(dc, TRANSPARENT);
    // Where the top-left pixel of "B" (a full block) lands for each
    // alignment of the reference point (10, 6).
    struct Case {
        UINT align;
        int x, y;
    } cases[] = {
        {TA_LEFT | TA_TOP, 10, 6},   {TA_RIGHT | TA_TOP, 8, 6},     {TA_CENTER | TA_TOP, 9, 6},
        {TA_LEFT | TA_BASELINE, 10, 3}, {TA_LEFT | TA_BOTTOM, 10, 2},
    };
    for (const Case& c : cases) {
        PatBlt(dc, 0, 0, 24, 12, WHITENESS);
        SetTextAlign(dc, c.align);
        TextOut(dc, 10, 6, "B", 1);
        EXPECT_EQ(GetPixel(dc, c.x, c.y), 0u) << c.align;
        EXPECT_EQ(GetPixel(dc, c.x - 1, c.y), RGB(255, 255, 255)) << c.align;
        EXPECT_EQ(GetPixel(dc, c.x, c.y - 1), RGB(255, 255, 255)) << c.align;
    }
    // TA_UPDATECP draws at the current position and moves it on.
    PatBlt(dc, 0, 0, 24, 12, WHITENESS);
    SetTextAlign(dc, TA_UPDATECP);
    MoveTo(dc, 2, 0);
    TextOut(dc, 99, 99, "B", 1);
    TextOut(dc, 99, 99, "AB", 2);
    EXPECT_EQ(Screen(10, 1), "wwkkkwkkkw/");
    EXPECT_EQ(LOWORD(GetCurrentPosition(dc)), 9);
}

TEST_F(TextTest, ExtentsMetricsAndFace) {
    Start();
    Use(Font("Probe", -4));
    EXPECT_EQ(GetTextExtent(dc, "ABA", 3), MAKELONG(8, 4));
    EXPECT_EQ(GetTextExtent(dc, "", 0), MAKELONG(0, 4));
    SIZE s{};
    SetTextCharacterExtra(dc, 2);
    EXPECT_TRUE(GetTextExtentPoint(dc, "AB", 2, &s));
    EXPECT_EQ(s.cx, 9);
    EXPECT_EQ(s.cy, 4);
    SetTextCharacterExtra(dc, 0);
    // Characters outside the face show and measure as its default.
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "\xE9z", 2)), 4);

    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 4);
    EXPECT_EQ(tm.tmAscent, 3);
    EXPECT_EQ(tm.tmDescent, 1);
    EXPECT_EQ(tm.tmWeight, 400);
    EXPECT_EQ(tm.tmFirstChar, ' ');
    EXPECT_EQ(tm.tmLastChar, 'C');
    EXPECT_EQ(tm.tmDefaultChar, ' ');
    EXPECT_EQ(tm.tmMaxCharWidth, 3);
    char face[LF_FACESIZE];
    EXPECT_EQ(GetTextFace(dc, sizeof face, face), 5);
    EXPECT_STREQ(face, "Probe");
    EXPECT_EQ(GetTextFace(dc, 3, face), 2);
    EXPECT_STREQ(face, "Pr");

    EXPECT_FALSE(GetTextExtentPoint(0, "A", 1, &s));
    EXPECT_FALSE(TextOut(dc, 0, 0, nullptr, 3));
}

TEST_F(TextTest, MatchingByFaceSizeWeightAndStyle) {
    Start();
    struct Case {
        const char* face;
        int height, weight;
        const char* gotFace;
        int cell, fileWeight;
        bool drawnBold;
    } cases[] = {
        {"Probe", -4, 0, "Probe", 4, 400, false},
        {"Probe", -5, 0, "Probe", 4, 400, false},   // the largest not above
        {"Probe", -3, 0, "Probe", 4, 400, false},   // else the smallest above
        {"Probe", 6, 0, "Probe", 6, 400, false},    // positive: cell height
        {"PROBE", -6, 700, "Probe", 6, 700, false}, // the face's own bold
        {"Probe", -4, 700, "Probe", 4, 400, true},  // bold drawn by the layer
        {"Other", -9, 0, "Other", 5, 400, false},
    };
    for (const Case& c : cases) {
        HFONT f = Use(Font(c.face, c.height, c.weight));
        char face[LF_FACESIZE];
        GetTextFace(dc, sizeof face, face);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        EXPECT_STREQ(face, c.gotFace) << c.face << c.height;
        EXPECT_EQ(tm.tmHeight, c.cell) << c.face << c.height;
        EXPECT_EQ(tm.tmWeight, c.drawnBold ? 700 : c.fileWeight) << c.face << c.height;
        // A drawn bold is one pixel wider per character.
        EXPECT_EQ(LOWORD(GetTextExtent(dc, "AB", 2)), c.drawnBold ? 7 : 5) << c.face << c.height;
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
        fonts.pop_back();
    }
    // Italic and underline are drawn by the layer for faces without them.
    Use(Font("Probe", -4, 0, 1, 1));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmItalic, 1);
    EXPECT_EQ(tm.tmUnderlined, 1);
    EXPECT_EQ(tm.tmOverhang, 1);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 0, 0, "A", 1);
    // Slanted: the upper half of the rows moves one pixel right; the
    // underline fills the bottom row across the advance.
    EXPECT_EQ(Screen(4, 4), "wkwk/" "wwkw/" "kwkw/" "kkkw/");
}

TEST_F(TextTest, BoldDrawnTwiceOnePixelApart) {
    Start();
    Use(Font("Probe", -4, 700));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 0, 0, "A", 1);
    EXPECT_EQ(Screen(5, 3), "kkkkw/" "wkkww/" "kkkkw/");
}

TEST_F(TextTest, FontFilesAddAndRemove) {
    Start();
    HFONT f = Use(Font("Probe", -4));
    char face[LF_FACESIZE];
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "Probe");

    // A second add counts a reference; removal by the bare file name.
    EXPECT_EQ(AddFontResource(ProbeFile().c_str()), 4);
    EXPECT_TRUE(RemoveFontResource((std::to_string(getpid()) + "_PROBE.FON").c_str()));
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "Probe");
    EXPECT_TRUE(RemoveFontResource(ProbeFile().c_str()));
    // The font selected before now maps to another face.
    GetTextFace(dc, sizeof face, face);
    EXPECT_STRNE(face, "Probe");
    EXPECT_FALSE(RemoveFontResource((std::to_string(getpid()) + "_probe.fon").c_str()));

    // The platform's drive and backslash form of a path.
    std::string dos = "C:" + ProbeFile();
    for (char& ch : dos)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(AddFontResource(dos.c_str()), 4);
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "Probe");
    (void)f;

    // Missing files and files that are not font files add nothing.
    EXPECT_EQ(AddFontResource((testing::TempDir() + "missing.fon").c_str()), 0);
    std::vector<uint8_t> junk(300, 0x4D);
    std::string junkFile = WriteFile("junk.fon", junk);
    EXPECT_EQ(AddFontResource(junkFile.c_str()), 0);
    std::remove(junkFile.c_str());
    EXPECT_EQ(AddFontResource(""), 0);
}

TEST_F(TextTest, StockFontsAndFontObjects) {
    Start();
    HGDIOBJ system = GetStockObject(SYSTEM_FONT);
    ASSERT_NE(system, 0);
    // A fresh DC holds the system font.
    char face[LF_FACESIZE];
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "System");
    EXPECT_TRUE(DeleteObject(system));
    EXPECT_EQ(GetStockObject(SYSTEM_FONT), system);
    SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "MS Sans Serif");

    HFONT f = Font("Probe", -4, 700, 1);
    LOGFONT lf{};
    EXPECT_EQ(GetObject(f, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -4);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_STREQ(lf.lfFaceName, "Probe");
    EXPECT_EQ(SelectObject(dc, f), GetStockObject(ANSI_VAR_FONT));
    EXPECT_EQ(SelectObject(dc, system), f);
    EXPECT_TRUE(DeleteObject(f));
}

TEST_F(TextTest, DrawTextLayout) {
    Start();
    Use(Font("Probe", -4));
    // "AB" is 5 wide, a blank 2.
    struct Case {
        const char* text;
        UINT format;
        int16_t width;
        int height, right;
    } cases[] = {
        {"AB AB AB", DT_WORDBREAK, 12, 8, 12},     // "AB AB" / "AB"
        {"AB AB AB", DT_WORDBREAK, 11, 12, 11},    // a line each
        {"ABABAB AB", DT_WORDBREAK, 6, 8, 15},     // a long word keeps its line
        {"AB AB AB", 0, 12, 4, 19},                // no wrapping: one line
        {"A\nB\r\nA", 0, 12, 12, 3},               // line ends
        {"A\nB", DT_SINGLELINE, 12, 4, 7},         // shown as characters
        {"&A&&B", 0, 12, 4, 7},                    // prefix marks dropped
        {"&A&&B", DT_NOPREFIX, 12, 4, 11},
        {"", 0, 12, 0, 0},
        {"A\tB", DT_EXPANDTABS, 40, 4, 18},      // tab stops 8 average widths apart
        {"A\tB", 0, 40, 4, 7},                   // else a tab is a character
    };
    for (const Case& c : cases) {
        RECT r{0, 0, c.width, 100};
        EXPECT_EQ(DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT), c.height) << c.text;
        EXPECT_EQ(r.bottom, c.height) << c.text;
        EXPECT_EQ(r.right, c.right) << c.text;
    }
}

TEST_F(TextTest, DrawTextPixels) {
    Start();
    Use(Font("Probe", -4));
    SetBkMode(dc, TRANSPARENT);
    // Centred in both directions on one line: "B" at x (9 - 2) / 2 = 3,
    // y (8 - 4) / 2 = 2.
    RECT r{0, 0, 9, 8};
    EXPECT_EQ(DrawText(dc, "B", 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER), 4);
    EXPECT_EQ(Screen(9, 8),
              "wwwwwwwww/" "wwwwwwwww/" "wwwkkwwww/" "wwwkkwwww/"
              "wwwkkwwww/" "wwwkkwwww/" "wwwwwwwww/" "wwwwwwwww/");
    // Word wrap, right alignment, the prefix underline and clipping to the
    // rectangle's bottom.
    PatBlt(dc, 0, 0, 24, 12, WHITENESS);
    RECT w{0, 0, 8, 6};
    EXPECT_EQ(DrawText(dc, "&AB B", -1, &w, DT_WORDBREAK | DT_RIGHT), 8);
    EXPECT_EQ(Screen(9, 8),
              "wwwkwkkkw/" "wwwwkwkkw/" "wwwkwkkkw/" "wwwkkkkkw/"
              "wwwwwwkkw/" "wwwwwwkkw/" "wwwwwwwww/" "wwwwwwwww/");
}

// The font files built beside the program hold every face the program asks
// for, at the sizes it asks for.
TEST(PlatformFonts, ProgramFacesMatchExactly) {
    ASSERT_TRUE(HeadlessStart(16, 16, PixelFormat::Bgrx32));
    gdi::ResetFonts();
    std::string folder = gdi::SystemFontFolder();
    EXPECT_EQ(AddFontResource((folder + "/ZSARNTH3.FON").c_str()), 14);
    HDC dc = GetDC(0);
    struct Case {
        const char* face;
        int size, weight;
    } cases[] = {
        {"MS Sans Serif", 8, 700}, {"MS Sans Serif", 9, 0}, {"MS Sans Serif", 9, 700},
        {"MS Sans Serif", 10, 700}, {"MS Sans Serif", 12, 0}, {"ZabeSNOMonaco", 9, 0},
        {"ZabeSNOTimes", 9, 0},     {"Courier", 12, 0},       {"Chicago", 12, 700},
        {"ZabeSNBtnFnt", 16, 0},    {"ZabeSNVertFnt", 6, 0},
    };
    for (const Case& c : cases) {
        HFONT f = CreateFont(-c.size, 0, 0, 0, c.weight, 0, 0, 0, 255, 0, 0, 0, 0, c.face);
        HGDIOBJ old = SelectObject(dc, f);
        char face[LF_FACESIZE];
        GetTextFace(dc, sizeof face, face);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        EXPECT_STREQ(face, c.face);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.size) << c.face;
        EXPECT_EQ(tm.tmWeight, c.weight ? c.weight : 400) << c.face;
        EXPECT_GT(LOWORD(GetTextExtent(dc, "Xy", 2)), 0) << c.face;
        SelectObject(dc, old);
        DeleteObject(f);
    }
    // A face that is not there: one of the platform's text faces stands in,
    // not a private or symbol face, whatever the size.
    for (int size : {6, 9, 16, 40}) {
        HFONT f = CreateFont(-size, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, "No Such Face");
        HGDIOBJ old = SelectObject(dc, f);
        char face[LF_FACESIZE];
        GetTextFace(dc, sizeof face, face);
        EXPECT_TRUE(std::strncmp(face, "ZabeSN", 6) != 0) << face;
        SelectObject(dc, old);
        DeleteObject(f);
    }
    // The system font is a face of its own.
    char face[LF_FACESIZE];
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "System");
    EXPECT_TRUE(RemoveFontResource("ZSARNTH3.FON"));
    ReleaseDC(0, dc);
}

}  // namespace
