#include "media/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/stream.h"
#include "media_fixture.h"
#include "bmp_files.h"

namespace {

using Rows = std::vector<std::vector<uint8_t>>;
using Picture = std::vector<std::vector<uint32_t>>;  // top row first, 0xRRGGBB

class BmpReaderTest : public MediaTest {
protected:
    // Reads the bytes: the result, the port in `port` (owned by the test).
    int16_t ReadBytes(const std::vector<uint8_t>& bytes, O_Offscreen** port) {
        O_Stream* s = StreamOf(bytes);
        auto* reader = new O_BmpReader;
        reader->Init(s);
        int16_t r = reader->Read(8);
        *port = r == 0 ? reader->Bitmap() : nullptr;
        EXPECT_EQ(r == 0, *port != nullptr);
        reader->Delete();
        s->Destroy();
        return r;
    }
    Picture ReadPicture(const BmpSpec& spec) {
        O_Offscreen* port = nullptr;
        EXPECT_EQ(ReadBytes(MakeBmp(spec), &port), 0);
        Picture p;
        if (!port) return p;
        Rect r;
        port->GetBounds(&r);
        EXPECT_EQ(r.right, spec.width);
        EXPECT_EQ(r.bottom, spec.height);
        for (int y = 0; y < spec.height; ++y) {
            p.emplace_back();
            for (int x = 0; x < spec.width; ++x) p.back().push_back(Rgb(port, x, y));
        }
        port->Delete();
        return p;
    }
};

const std::vector<uint32_t> PALETTE = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                       0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF};

// The 3 x 2 picture every uncompressed depth encodes.
const Picture EXPECTED = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0xFFFF00}};

struct DepthCase {
    uint16_t bits;
    Rows rows;  // top row first, unpadded
    const char* what;
};

TEST_F(BmpReaderTest, EveryUncompressedDepthGivesThePicture) {
    // Index rows for the palette depths; direct colours are B, G, R bytes.
    const DepthCase cases[] = {
        {1, {{0b10000000}, {0b01000000}}, "1-bit"},
        {4, {{0x12, 0x30}, {0x70, 0x40}}, "4-bit"},
        {8, {{1, 2, 3}, {7, 0, 4}}, "8-bit"},
        {24, {{0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}}, "24-bit"},
        {32,
         {{0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0},
          {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0}},
         "32-bit"},
        // 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F, little-endian.
        {16, {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}, {0xFF, 0x7F, 0, 0, 0xE0, 0x7F}}, "16-bit"},
    };
    for (const DepthCase& c : cases) {
        BmpSpec s;
        s.width = 3;
        s.height = 2;
        s.bits = c.bits;
        if (c.bits == 1) {
            // Two entries: black and one colour per row is not enough for the
            // picture, so the 1-bit case checks its own two-colour picture.
            s.palette = {0x000000, 0xFFFFFF};
            s.bits_ = BottomUp(c.rows, 4);
            Picture p = ReadPicture(s);
            EXPECT_EQ(p, (Picture{{0xFFFFFF, 0, 0}, {0, 0xFFFFFF, 0}})) << c.what;
            continue;
        }
        s.palette = PALETTE;
        size_t stride = ((c.bits * 3 + 31) / 32) * 4;
        s.bits_ = BottomUp(c.rows, stride);
        EXPECT_EQ(ReadPicture(s), EXPECTED) << c.what;
    }
    EXPECT_TRUE(RecordedAlerts().empty());
}

TEST_F(BmpReaderTest, CoreHeaderReadsLikeInfoHeader) {
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.palette = PALETTE;
    s.bits_ = BottomUp({{1, 2, 3}, {7, 0, 4}}, 4);
    BmpSpec core = s;
    core.headerSize = 12;
    EXPECT_EQ(ReadPicture(core), EXPECTED);
    EXPECT_EQ(ReadPicture(s), EXPECTED);
    // "IC" and "PT" files read as well.
    core.type = 0x4349;
    EXPECT_EQ(ReadPicture(core), EXPECTED);
    core.type = 0x5450;
    EXPECT_EQ(ReadPicture(core), EXPECTED);
}

TEST_F(BmpReaderTest, Rle8MatchesTheUncompressedImageAcrossPieces) {
    // Width 5 makes one piece 5 bytes, so pairs and absolute runs straddle
    // piece boundaries.
    const Rows rows = {{1, 1, 1, 2, 3}, {4, 5, 6, 7, 0}, {2, 2, 2, 2, 2}};
    BmpSpec plain;
    plain.width = 5;
    plain.height = 3;
    plain.palette = PALETTE;
    plain.bits_ = BottomUp(rows, 8);
    BmpSpec rle = plain;
    rle.compression = 1;
    // Bottom row first: a run of 5; an absolute run of 5 (odd: one pad byte);
    // a run of 2 then an absolute run of 3 with its pad; end of bitmap.
    rle.bits_ = {5, 2, 0, 0,
                 0, 5, 4, 5, 6, 7, 0, 0xEE, 0, 0,
                 2, 1, 0, 3, 1, 2, 3, 0xEE, 0, 1};
    EXPECT_EQ(ReadPicture(rle), ReadPicture(plain));
}

TEST_F(BmpReaderTest, Rle4RunsAlternateNibbles) {
    BmpSpec s;
    s.width = 6;
    s.height = 1;
    s.bits = 4;
    s.compression = 2;
    s.palette = PALETTE;
    // (4, 0x12) gives 1 2 1 2; then an absolute run of 2 pixels 3, 4.
    s.bits_ = {4, 0x12, 0, 3, 0x34, 0x50, 0, 0};
    Picture p = ReadPicture(s);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0], (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}));
}

TEST_F(BmpReaderTest, RowsAfterTheDataEndsAreIndexZero) {
    BmpSpec s;
    s.width = 2;
    s.height = 3;
    s.compression = 1;
    s.palette = PALETTE;
    s.bits_ = {2, 3};  // the bottom row only, without an end marker
    Picture p = ReadPicture(s);
    EXPECT_EQ(p, (Picture{{0, 0}, {0, 0}, {0x0000FF, 0x0000FF}}));
    // An uncompressed file cut short: missing pixels are index 0 too.
    BmpSpec cut;
    cut.width = 2;
    cut.height = 2;
    cut.palette = PALETTE;
    cut.bits_ = {3, 3, 0, 0, 4};
    EXPECT_EQ(ReadPicture(cut), (Picture{{0xFFFF00, 0}, {0x0000FF, 0x0000FF}}));
}

struct RefusalCase {
    const char* what;
    BmpSpec spec;
    const char* message;
};

std::string Message(const char* format) {
    char text[320];
    std::snprintf(text, sizeof text, format, "");
    return text;
}

TEST_F(BmpReaderTest, RefusalsShowOneAlertAndAnswerMinusOne) {
    auto spec = [](auto change) {
        BmpSpec s;
        s.width = 2;
        s.height = 2;
        s.palette = PALETTE;
        s.bits_ = std::vector<uint8_t>(8, 1);
        change(s);
        return s;
    };
    const RefusalCase cases[] = {
        {"bitmap array", spec([](BmpSpec& s) { s.type = 0x4142; }), BMP_MSG_TYPE},
        {"header 56", spec([](BmpSpec& s) { s.headerSize = 56; }), BMP_MSG_FORMAT},
        {"2-bit", spec([](BmpSpec& s) { s.bits = 2; }), BMP_MSG_DEPTH},
        {"8-bit RLE4", spec([](BmpSpec& s) { s.compression = 2; }), BMP_MSG_COMPRESSION},
        {"24-bit RLE8", spec([](BmpSpec& s) { s.bits = 24; s.compression = 1; }), BMP_MSG_COMPRESSION},
        {"bit fields", spec([](BmpSpec& s) { s.bits = 16; s.compression = 3; }), BMP_MSG_COMPRESSION},
        {"short colour map", spec([](BmpSpec& s) { s.offset = 54 + 4 * 255; }), BMP_MSG_COLOUR_MAP},
        {"huge colours used", spec([](BmpSpec& s) { s.coloursUsed = 0xFFFFFFFF; s.offset = 54 + 1024; }),
         BMP_MSG_COLOUR_MAP},
        {"core colour map", spec([](BmpSpec& s) { s.headerSize = 12; s.offset = 26 + 3 * 255; }),
         BMP_MSG_COLOUR_MAP},
        {"top-down", spec([](BmpSpec& s) { s.height = -2; }), BMP_MSG_FORMAT},
        {"zero width", spec([](BmpSpec& s) { s.width = 0; }), BMP_MSG_FORMAT},
        {"too wide", spec([](BmpSpec& s) { s.width = 40000; }), BMP_MSG_FORMAT},
        {"too many pixels", spec([](BmpSpec& s) { s.width = 30000; s.height = 30000; }), BMP_MSG_FORMAT},
        {"RLE8 run past the row", spec([](BmpSpec& s) { s.compression = 1; s.bits_ = {5, 1, 0, 0}; }),
         BMP_MSG_FORMAT},
        {"RLE8 absolute past the row",
         spec([](BmpSpec& s) { s.compression = 1; s.bits_ = {0, 0, 0, 5, 1, 1, 1, 1, 1, 0}; }), BMP_MSG_FORMAT},
    };
    for (const RefusalCase& c : cases) {
        RecordedAlerts().clear();
        O_Offscreen* port = nullptr;
        EXPECT_EQ(ReadBytes(MakeBmp(c.spec), &port), -1) << c.what;
        ASSERT_EQ(RecordedAlerts().size(), 1u) << c.what;
        EXPECT_EQ(RecordedAlerts()[0], Message(c.message)) << c.what;
    }
}

TEST_F(BmpReaderTest, TruncatedFilesAreRefused) {
    BmpSpec s;
    s.width = 2;
    s.height = 2;
    s.palette = PALETTE;
    s.bits_ = std::vector<uint8_t>(8, 1);
    const std::vector<uint8_t> whole = MakeBmp(s);
    // Every cut inside the headers and palette gives one alert and -1.
    for (size_t n : {size_t(0), size_t(1), size_t(5), size_t(14), size_t(20), size_t(53), size_t(60), size_t(1000)}) {
        RecordedAlerts().clear();
        O_Offscreen* port = nullptr;
        EXPECT_EQ(ReadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + n), &port), -1) << n;
        EXPECT_EQ(RecordedAlerts().size(), 1u) << n;
    }
}

TEST_F(BmpReaderTest, ShortPalettesAreReadAsFarAsTheyGo) {
    // A 16 x 16 two-colour 8-bit file as small-palette writers make it: 374
    // bytes, far below 54 + 4 * 256 plus its pixels.
    BmpSpec two;
    two.width = 16;
    two.height = 16;
    two.coloursUsed = 2;
    two.palette = {0x102030, 0xF0E0D0};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) two.bits_.push_back(uint8_t((x + y) & 1));
    ASSERT_EQ(MakeBmp(two).size(), 318u);
    Picture p = ReadPicture(two);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[15][0], 0x102030u);
    EXPECT_EQ(p[15][1], 0xF0E0D0u);
    // A 4-bit file listing 2 of 16 colours, long enough that reading 16
    // entries would take its pixel bytes as colours: the rest are black.
    BmpSpec four;
    four.width = 8;
    four.height = 16;
    four.bits = 4;
    four.coloursUsed = 2;
    four.palette = {0x00FF00, 0x0000FF};
    for (int y = 0; y < 16; ++y)
        for (uint8_t b : {0x01, 0x23, 0x45, 0xFF}) four.bits_.push_back(b);
    p = ReadPicture(four);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[0], (std::vector<uint32_t>{0x00FF00, 0x0000FF, 0, 0, 0, 0, 0, 0}));
    // More colours used than the depth has: only 2^bits entries count.
    BmpSpec many;
    many.width = 2;
    many.height = 1;
    many.bits = 1;
    many.coloursUsed = 300;
    many.offset = 54 + 4 * 300;
    many.palette = {0xFF0000, 0x0000FF};
    many.bits_ = {0x40, 0, 0, 0};
    EXPECT_EQ(ReadPicture(many), (Picture{{0xFF0000, 0x0000FF}}));
    EXPECT_TRUE(RecordedAlerts().empty());
}

TEST_F(BmpReaderTest, RunLengthRowsAfterTheEndOfBitmapAreIndexZero) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        Picture picture;  // top row first
    } cases[] = {
        {"marker at the end", {2, 1, 0, 1}, {{0, 0}, {0, 0}, {0xFF0000, 0xFF0000}}},
        {"padding after the marker", {2, 1, 0, 1, 0, 0, 0, 0, 0, 0}, {{0, 0}, {0, 0}, {0xFF0000, 0xFF0000}}},
        {"coded rows after the marker", {2, 1, 0, 1, 2, 3, 0, 0, 2, 4, 0, 0}, {{0, 0}, {0, 0}, {0xFF0000, 0xFF0000}}},
        {"data ending at a row's start", {2, 1, 0, 0, 1, 2, 0, 0}, {{0, 0}, {0x00FF00, 0xFF0000}, {0xFF0000, 0xFF0000}}},
        // Kept: a row ending early inside the data keeps the row below's pixels,
        // and a delta ends its row.
        {"row ending early", {2, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 1}, {{0x0000FF, 0xFF0000}, {0x00FF00, 0xFF0000}, {0xFF0000, 0xFF0000}}},
        {"delta", {2, 1, 0, 0, 1, 2, 0, 2, 5, 5, 2, 3, 0, 1}, {{0x0000FF, 0x0000FF}, {0x00FF00, 0xFF0000}, {0xFF0000, 0xFF0000}}},
    };
    for (const Case& c : cases) {
        BmpSpec s;
        s.width = 2;
        s.height = 3;
        s.compression = 1;
        s.palette = PALETTE;
        s.bits_ = c.data;
        EXPECT_EQ(ReadPicture(s), c.picture) << c.what;
    }
}

TEST_F(BmpReaderTest, FilesWithoutTheirPixelsAreRefused) {
    auto spec = [](auto change) {
        BmpSpec s;
        s.width = 4;
        s.height = 3;
        s.palette = PALETTE;
        s.bits_ = std::vector<uint8_t>(12, 1);
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        BmpSpec spec;
        int64_t offset;  // written into the header when not 0
    } cases[] = {
        {"offset 2^31", spec([](BmpSpec&) {}), int64_t(1) << 31},
        {"offset 0xFFFFFFFF", spec([](BmpSpec&) {}), 0xFFFFFFFF},
        {"offset at the end", spec([](BmpSpec& s) { s.bits_.clear(); }), 0},
        {"RLE offset at the end", spec([](BmpSpec& s) { s.compression = 1; s.bits_.clear(); }), 0},
        {"two rows of three missing", spec([](BmpSpec& s) { s.bits_.resize(4); }), 0},
        {"4096 x 4096 x 32 in 54 bytes", spec([](BmpSpec& s) { s.width = s.height = 4096; s.bits = 32; s.bits_.clear(); }),
         0},
    };
    for (const Case& c : cases) {
        RecordedAlerts().clear();
        O_Offscreen* port = nullptr;
        std::vector<uint8_t> bytes = MakeBmp(c.spec);
        for (int k = 0; c.offset && k < 4; ++k) bytes[10 + k] = uint8_t(c.offset >> (8 * k));
        EXPECT_EQ(ReadBytes(bytes, &port), -1) << c.what;
        ASSERT_EQ(RecordedAlerts().size(), 1u) << c.what;
        EXPECT_EQ(RecordedAlerts()[0], Message(BMP_MSG_FORMAT)) << c.what;
    }
    // A short last row is tolerated: its missing bytes are index 0.
    BmpSpec shortTop = spec([](BmpSpec& s) { s.bits_.resize(9); });
    EXPECT_EQ(ReadPicture(shortTop)[0], (std::vector<uint32_t>{0xFF0000, 0, 0, 0}));
}

TEST_F(BmpReaderTest, WideImagesReadOrGetTheFormatMessageOnEveryScreen) {
    auto screen = [](gdi::PixelFormat format) {
        DestroyDeviceList();
        DeleteAppPalette();
        ASSERT_TRUE(HeadlessStart(320, 200, format));
        CreateAppPalette();
        BuildDeviceList();
    };
    // One 32-bit row of 16,384 pixels is 65,536 bytes: a band of its own.
    BmpSpec wide;
    wide.width = 16384;
    wide.height = 2;
    wide.bits = 32;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < wide.width; ++x)
            for (uint8_t b : {uint8_t(y ? 0 : 0xFF), uint8_t(0), uint8_t(y ? 0xFF : 0), uint8_t(0)})
                wide.bits_.push_back(b);
    // 8,192 8-bit pixels fit a port row of an 8-bit screen, not of a 32-bit one.
    BmpSpec eightBit;
    eightBit.width = 8192;
    eightBit.height = 1;
    eightBit.palette = PALETTE;
    eightBit.bits_ = std::vector<uint8_t>(8192, 3);
    for (gdi::PixelFormat format : {gdi::PixelFormat::Indexed8, gdi::PixelFormat::Bgrx32}) {
        screen(format);
        const bool small = format == gdi::PixelFormat::Indexed8;
        for (const BmpSpec* s : {&wide, &eightBit}) {
            RecordedAlerts().clear();
            O_Offscreen* port = nullptr;
            int16_t r = ReadBytes(MakeBmp(*s), &port);
            if (small) {
                ASSERT_EQ(r, 0) << s->width;
                EXPECT_EQ(Rgb(port, s->width - 1, 0), s == &wide ? 0xFF0000u : 0x0000FFu);
                if (s == &wide) {
                    EXPECT_EQ(Rgb(port, 5, 1), 0x0000FFu);
                }
                port->Delete();
            } else {
                EXPECT_EQ(r, -1) << s->width;
                ASSERT_EQ(RecordedAlerts().size(), 1u) << s->width;
                EXPECT_EQ(RecordedAlerts()[0], Message(BMP_MSG_FORMAT)) << s->width;
            }
        }
    }
}

}  // namespace
