// The program's resources: every cursor, icon, bitmap and sound the program
// asks for by id is there and loads through the platform's calls; every glyph
// code of the button-glyph table has a picture in the built button face, and
// the sheet of all glyphs matches the one kept in the fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_resources.h"
#include "platform/font_file.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/sound.h"
#include "platform/user.h"
#include "tests/media/bmp_files.h"

namespace {

// Checks the program's resources against the byte layouts they must have and against the platform
// calls that load them. The fixture registers the resources before each test; ResourceBytes then
// hands out the raw bytes of one resource by id and type, which the tests decode by hand: cursor
// masks, packed DIBs through DibPixel, and wave headers. The glyph tests at the end need no
// registration. They read the glyph table and the built font from disk, count the ink of the
// listed codes and compare a drawn sheet of the face with the kept fixture byte for byte.
const HINSTANCE kApp = HINSTANCE(1);

class ProgramResources : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test framework skip the test body, so a test does not go on
    // without its resources.
    void SetUp() override { ASSERT_TRUE(RegisterProgramResources()); }
};

// Goes through the platform's find, size, load and lock steps. A null return means the id was not
// found under that type, and *size then keeps the value the caller gave it. The caller does not
// free the pointer.
const uint8_t* ResourceBytes(int id, const char* type, DWORD* size) {
    HRSRC r = FindResource(kApp, MAKEINTRESOURCE(id), type);
    if (!r) return nullptr;
    *size = SizeofResource(kApp, r);
    return static_cast<const uint8_t*>(LockResource(LoadResource(kApp, r)));
}

// SetUp has already registered once, so this call is the second.
TEST_F(ProgramResources, RegisteringTwiceIsHarmless) { EXPECT_TRUE(RegisterProgramResources()); }

TEST_F(ProgramResources, EveryCursorHasItsOwnPicture) {
    std::vector<int> ids;
    // Sixteen ids from 10000 and twelve from 128 make 28; the twelve are the busy frames that the
    // next test follows round.
    for (int id = 10000; id <= 10015; ++id) ids.push_back(id);
    for (int id = 128; id <= 139; ++id) ids.push_back(id);
    HCURSOR arrow = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    std::set<std::string> pictures;
    for (int id : ids) {
        SCOPED_TRACE(id);
        DWORD size = 0;
        const uint8_t* p = ResourceBytes(id, "CURSOR", &size);
        ASSERT_NE(p, nullptr);
        // A hot spot of 4 bytes, then an AND and an XOR mask of 32 rows at 4 bytes each: 4 + 128 +
        // 128 = 260. So the AND mask starts at p + 4 and the XOR mask at p + 132.
        ASSERT_EQ(size, 260u);
        int hotX = p[0] | p[1] << 8, hotY = p[2] | p[3] << 8;
        EXPECT_LT(hotX, 32);
        EXPECT_LT(hotY, 32);
        // Something is drawn: some AND bit clear or some XOR bit set.
        bool ink = false;
        // An AND bit of 1 with an XOR bit of 0 leaves the screen as it is, so a cursor of nothing
        // but 0xFF and 0 bytes would be invisible.
        for (int i = 0; i < 128; ++i) ink |= p[4 + i] != 0xFF || p[132 + i] != 0;
        EXPECT_TRUE(ink);
        // The hot spot is left out of the key: two cursors that differ only there count as one
        // picture and fail the size check below.
        pictures.insert(std::string(reinterpret_cast<const char*>(p + 4), 256));
        HCURSOR c = LoadCursor(kApp, MAKEINTRESOURCE(id));
        EXPECT_NE(c, 0);
        EXPECT_NE(c, arrow);
    }
    // No two share a picture: the busy frames turn, the tools differ.
    EXPECT_EQ(pictures.size(), ids.size());
}

TEST_F(ProgramResources, BusyFramesTurnClockwiseAroundTheHotSpot) {
    // The hand's tip lies a twelfth of a turn further on in each frame.
    auto tipAngle = [](int frame) {
        DWORD size = 0;
        const uint8_t* p = ResourceBytes(128 + frame, "CURSOR", &size);
        const uint8_t* andMask = p + 4;
        double best = -1, angle = 0;
        // Only the upper left 16 x 16 pixels are searched, but a mask row still holds 32 pixels,
        // hence the step of 4 bytes per row.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool black = !(andMask[y * 4 + x / 8] & (0x80 >> (x % 8))) && !(p[132 + y * 4 + x / 8] & (0x80 >> (x % 8)));
                // The centre lies between pixels 7 and 8, and d is the squared distance from it.
                // The farthest black pixel with d below 30, about 5.5 pixels out, is taken as the
                // tip. Since y grows downwards, atan2(dx, -dy) is 0 at the top and grows
                // clockwise: pixel (12, 7) gives atan2(4.5, 0.5), about 1.46, nearly a quarter
                // turn.
                double dx = x - 7.5, dy = y - 7.5, d = dx * dx + dy * dy;
                // Black pixels inside the ring and off the quarter marks: the hand.
                if (black && d < 30 && d > best && !((x == 7 && (y == 2 || y == 13)) || (y == 7 && (x == 2 || x == 13))))
                    best = d, angle = std::atan2(dx, -dy);
            }
        return angle;
    };
    for (int frame = 0; frame < 12; ++frame) {
        // The remainder folds the difference into half a turn either way. Without it the step
        // across the bottom, say from 170 to -160 degrees, would read as -330 instead of 30.
        double turn = std::remainder(tipAngle((frame + 1) % 12) - tipAngle(frame), 2 * M_PI);
        // The step is 0.52 and the tolerance 0.35, wide enough for tips that sit on whole pixels,
        // yet a hand that stands still or turns back fails.
        EXPECT_NEAR(turn, 2 * M_PI / 12, 0.35) << frame;
    }
}

TEST_F(ProgramResources, TheWindowClassIconsAreTheProgramsOwn) {
    for (int id : {1, 4}) {
        DWORD size = 0;
        ASSERT_NE(ResourceBytes(id, "ICON", &size), nullptr) << id;
        EXPECT_EQ(size, 256u);
        EXPECT_NE(LoadIcon(kApp, MAKEINTRESOURCE(id)), 0);
    }
}

struct BitmapCase {
    int id;
    int width, height, bits;
};

TEST_F(ProgramResources, BitmapsLoadWithTheirSizes) {
    const BitmapCase cases[] = {{128, 32, 32, 4}, {129, 32, 32, 1}, {130, 32, 32, 1}, {8131, 288, 49, 1}, {8132, 288, 88, 4}};
    for (const BitmapCase& c : cases) {
        SCOPED_TRACE(c.id);
        DWORD size = 0;
        const uint8_t* p = ResourceBytes(c.id, "BITMAP", &size);
        ASSERT_NE(p, nullptr);
        ASSERT_GE(size, 40u);
        // The top byte is cast to unsigned before its shift, because shifting a value of 128 or
        // more by 24 would overflow an int.
        auto le32 = [&](int at) { return int32_t(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24); };
        EXPECT_EQ(le32(4), c.width);
        EXPECT_EQ(le32(8), c.height);
        EXPECT_EQ(p[14], c.bits);
        // Rows are padded to whole 32-bit words: 288 pixels of 4 bits are 1152 bits, which makes
        // 36 words or 144 bytes.
        uint32_t rowBytes = (uint32_t(c.width) * c.bits + 31) / 32 * 4;
        // Header, a full palette of 4-byte entries, then the rows, with nothing after them. For
        // 8132 that is 40 + 64 + 144 * 88 = 12776 bytes.
        EXPECT_EQ(size, 40u + 4u * (1u << c.bits) + rowBytes * c.height);
        HBITMAP b = LoadBitmap(kApp, MAKEINTRESOURCE(c.id));
        ASSERT_NE(b, 0);
        BITMAP info{};
        ASSERT_NE(GetObject(b, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        DeleteObject(b);
    }
}

// The colour of a top-down pixel of a packed DIB of 1 or 4 bits.
uint32_t DibPixel(const uint8_t* dib, int x, int y) {
    // Only the low two bytes of width and height are read, which is enough for the sizes tested
    // above. A negative height, meaning top-down rows, is not handled.
    int width = dib[4] | dib[5] << 8, height = dib[8] | dib[9] << 8, bits = dib[14];
    const uint8_t* table = dib + 40;
    const uint8_t* rows = table + 4 * (1 << bits);
    int rowBytes = (width * bits + 31) / 32 * 4;
    // The rows are stored bottom row first, so y = 0 is the last one.
    const uint8_t* row = rows + (height - 1 - y) * rowBytes;
    int bit = x * bits;
    // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 shifts the byte right by 4
    // and x = 1 by 0; with 1 bit, x = 0 shifts by 7.
    int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
    const uint8_t* e = table + 4 * index;
    // A palette entry is stored blue, green, red; the result is 0xRRGGBB, the form the tests
    // compare with.
    return uint32_t(e[2]) << 16 | e[1] << 8 | e[0];
}

TEST_F(ProgramResources, ShadingPictureSitsInsideItsMask) {
    DWORD size = 0;
    const uint8_t* picture = ResourceBytes(128, "BITMAP", &size);
    const uint8_t* mono = ResourceBytes(129, "BITMAP", &size);
    const uint8_t* mask = ResourceBytes(130, "BITMAP", &size);
    int inside = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // White in the mask marks the pixels where the sample shows; the others count as
            // inside the picture.
            bool shows = DibPixel(mask, x, y) == 0xFFFFFF;
            inside += !shows;
            // Where the sample shows, both pictures are black, so OR leaves it.
            if (shows) {
                EXPECT_EQ(DibPixel(picture, x, y), 0u) << x << "," << y;
                EXPECT_EQ(DibPixel(mono, x, y), 0u) << x << "," << y;
            }
        }
    // The bounds, out of 1024 pixels, catch a mask that is nearly all white or nearly all black,
    // with which the checks above would prove little.
    EXPECT_GT(inside, 300);
    EXPECT_LT(inside, 900);
}

// Mode 3 chart colours of the colour palette, 8-bit channels.
void ChartColour(int c, int r, double out[3]) {
    static const double L[6] = {0x0000, 0x4000, 0x8000, 0xC000, 0xE000, 0xFFFF};
    double v[3] = {0, 0, 0};
    if (r < 6) {
        // The first six rows are a 6 x 6 x 6 colour cube: red changes fastest along the row, green
        // every six columns, blue with the row. Column 7 of row 1 has 0x4000 in all three
        // channels.
        v[0] = L[c % 6], v[1] = L[c / 6], v[2] = L[r];
    } else if (r == 6) {
        // A grey ramp from black; column 35 reaches 35 * 0x750 = 0xFFF0, just short of white.
        v[0] = v[1] = v[2] = c * 0x750;
    } else if (r <= 9) {
        // One row each for red, green and blue. Columns 0 to 17 raise the row's own channel from
        // dark to nearly full; from column 18 it stays full while the other two rise and pale the
        // colour.
        for (int k = 0; k < 3; ++k)
            v[k] = c < 18 ? (k == r - 7 ? (c + 1) * 0xE38 : 0) : (k == r - 7 ? 0xFFFF : (c - 17) * 0xD79);
    } else {
        // The last row holds three groups of twelve columns, each with two leading channels: green
        // and blue, then red and blue, then red and green. Six steps raise the pair, and six more
        // raise the remaining channel towards white.
        int group = c / 12, k = c % 12;
        for (int ch = 0; ch < 3; ++ch) {
            bool two = ch != group;
            v[ch] = k < 6 ? (two ? (k + 1) * 0x2AAA : 0) : (two ? 0xFFFF : (k - 5) * 0x2492);
        }
    }
    // Dividing by 257 takes 16-bit channels to 8 bits, as 0xFFFF / 257 = 255.
    for (int k = 0; k < 3; ++k) out[k] = v[k] / 257.0;
}

TEST_F(ProgramResources, PreparedChartsShowTheChartColours) {
    DWORD size = 0;
    const uint8_t* chart = ResourceBytes(8132, "BITMAP", &size);
    double worst = 0;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 36; ++c) {
            // A 4-bit picture has at most sixteen colours, so a cell is judged by the mean of its
            // 7 x 7 inner pixels. Cells are 8 pixels apart, and the eighth column and row are left
            // out of the mean.
            double sum[3] = {0, 0, 0}, want[3];
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x) {
                    uint32_t p = DibPixel(chart, c * 8 + x, r * 8 + y);
                    sum[0] += p >> 16, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
                }
            ChartColour(c, r, want);
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(sum[k] / 49 - want[k]));
            EXPECT_EQ(DibPixel(chart, c * 8 + 7, r * 8 + 3), 0u);  // the grid line
        }
    // The inside of a cell averages to its colour.
    EXPECT_LT(worst, 32.0);

    const uint8_t* greys = ResourceBytes(8131, "BITMAP", &size);
    for (int c = 0; c < 16; ++c) {
        int white = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) white += DibPixel(greys, c * 18 + x, y) == 0xFFFFFF;
        // Grey is made here from the share of white pixels in a 16 x 16 square, rising by 1/15 per
        // cell from none to all. The tolerance is just over one such step.
        EXPECT_NEAR(white / 256.0, c / 15.0, 0.07) << c;
        EXPECT_EQ(DibPixel(greys, c * 18 + 17, 10), 0u);
    }
}

TEST_F(ProgramResources, SoundsAreWavesThatPlay) {
    for (int id : {128, 129}) {
        SCOPED_TRACE(id);
        DWORD size = 0;
        const uint8_t* p = ResourceBytes(id, "snd", &size);
        ASSERT_NE(p, nullptr);
        ASSERT_GT(size, 44u);
        EXPECT_EQ(std::memcmp(p, "RIFF", 4), 0);
        EXPECT_EQ(std::memcmp(p + 8, "WAVEfmt ", 8), 0);
        uint32_t riff = p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24;
        // The RIFF length leaves out its own 8-byte chunk header, so a cut or padded resource
        // shows up here.
        EXPECT_EQ(riff + 8, size);
        // Clearing first makes the count of one below belong to this sound alone.
        Headless()->ClearSounds();
        // With SND_MEMORY the pointer is taken as the wave's bytes, not as a file name.
        EXPECT_TRUE(sndPlaySound(reinterpret_cast<LPCSTR>(p), SND_ASYNC | SND_MEMORY));
        ASSERT_EQ(Headless()->PlayedSounds().size(), 1u);
        EXPECT_EQ(Headless()->PlayedSounds()[0].size(), size);
    }
    // The bump is the longer, lower sound.
    DWORD click = 0, bump = 0;
    ResourceBytes(128, "snd", &click);
    ResourceBytes(129, "snd", &bump);
    EXPECT_GT(bump, click * 4);
}

// ---- The button glyphs -------------------------------------------------------

std::string SourceRoot() { return std::string(ZS_FIXTURES) + "/../.."; }

// Every code of the glyph table with its note.
std::map<int, std::string> GlyphTable() {
    std::ifstream in(SourceRoot() + "/resources/fonts/button_glyphs.txt");
    std::map<int, std::string> codes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int code = 0;
        std::string how;
        // A line counts only when it starts with a number followed by a word; others, such as
        // blank lines, are passed over.
        if (!(words >> code >> how)) continue;
        // After "like" comes one more word, which is dropped as well so that the note starts
        // behind it. "12 like 11 pressed" gives code 12 the note " pressed", its leading space
        // kept.
        if (how == "like") words >> how;
        std::string note;
        std::getline(words, note);
        // If a code is listed twice, the later note replaces the earlier one.
        codes[code] = note;
    }
    return codes;
}

// The result points into the caller's vector, which must outlive it and stay unchanged meanwhile.
// Null means either that the file could not be read as a font or that it has no face of this name.
const BitmapFont* ButtonFace(std::vector<BitmapFont>* fonts) {
    // The fonts are built beside the test programs.
    std::string dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    std::ifstream in(dir + "/ZSARNTH3.FON", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    if (ReadFontFile(bytes.data(), bytes.size(), *fonts) != FONTFILE_OK) return nullptr;
    for (const BitmapFont& f : *fonts)
        if (f.face == "ZabeSNBtnFnt") return &f;
    return nullptr;
}

int Ink(const BitmapFont& face, int code) {
    const BitmapGlyph& g = face.Glyph(uint8_t(code));
    int ink = 0;
    // Counts the set bits of the glyph's whole row bytes over the full height of the face.
    for (int y = 0; y < face.pixHeight; ++y)
        for (int b = 0; b < BitmapFont::RowBytes(g); ++b) ink += __builtin_popcount(face.Row(g, y)[b]);
    return ink;
}

TEST(ButtonGlyphs, EveryCodeOfTheTableHasAPicture) {
    std::map<int, std::string> table = GlyphTable();
    // The codes the tool strips, palettes and marks use.
    const int used[] = {10,  11,  35,  36,  37,  38,  39,  50,  53,  56,  57,  58,  61,  63,  65,  67,  68,  69,
                        70,  73,  74,  75,  76,  77,  78,  85,  87,  91,  92,  93,  94,  95,  96,  97,  98,  99,
                        101, 102, 103, 104, 105, 106, 107, 110, 111, 121, 122, 123, 134, 135, 136, 138, 139, 140,
                        148, 150, 152, 154, 160, 162, 164, 166, 168, 170, 172, 174, 176, 178, 180, 182, 184, 186,
                        188, 190, 192, 194, 196, 198, 200, 202, 204, 206, 208, 212, 214, 216, 218, 220};
    for (int code : used) EXPECT_TRUE(table.count(code)) << "glyph " << code << " is not in the table";

    std::vector<BitmapFont> fonts;
    const BitmapFont* face = ButtonFace(&fonts);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->pixHeight, 16);
    // At least four pixels must be set, so a stray dot does not pass for a picture.
    for (const auto& [code, note] : table) EXPECT_GT(Ink(*face, code), 3) << code << note;
    // The layout marks and unlisted codes are blank.
    for (int code : {1, 2, 32, 255}) EXPECT_EQ(Ink(*face, code), 0) << code;
}

// The sheet: 16 x 16 cells of 20 pixels, code = row * 16 + column, each glyph
// black on white in a grey frame.
std::vector<uint8_t> GlyphSheet(const BitmapFont& face) {
    const int cell = 20, size = 16 * cell;
    BmpSpec spec;
    spec.width = size;
    spec.height = size;
    spec.bits = 8;
    spec.coloursUsed = 3;
    spec.palette = {0xFFFFFF, 0x000000, 0xC0C0C0};
    std::vector<uint8_t> pixels(size_t(size) * size, 0);
    for (int code = 0; code < 256; ++code) {
        int left = (code % 16) * cell, top = (code / 16) * cell;
        for (int i = 0; i < cell; ++i) {
            // Only the top and left edges are drawn; the neighbours below and to the right close
            // the frame. Code 35 is row 2, column 3, so its corner is at left 60, top 40.
            pixels[size_t(top) * size + left + i] = 2;
            pixels[size_t(top + i) * size + left] = 2;
        }
        if (code == 0) continue;
        const BitmapGlyph& g = face.Glyph(uint8_t(code));
        for (int y = 0; y < face.pixHeight; ++y)
            for (int x = 0; x < g.width; ++x)
                if (face.Row(g, y)[x / 8] & (0x80 >> (x % 8))) pixels[size_t(top + 2 + y) * size + left + 2 + x] = 1;
    }
    // BMP rows run from the bottom up. At 320 bytes a row is already a multiple of 4 and needs no
    // padding.
    for (int y = size - 1; y >= 0; --y) spec.bits_.insert(spec.bits_.end(), &pixels[size_t(y) * size], &pixels[size_t(y) * size] + size);
    return MakeBmp(spec);
}

TEST(ButtonGlyphs, SheetMatchesTheOneLookedAt) {
    std::vector<BitmapFont> fonts;
    const BitmapFont* face = ButtonFace(&fonts);
    ASSERT_NE(face, nullptr);
    std::vector<uint8_t> sheet = GlyphSheet(*face);
    const std::string kept = std::string(ZS_FIXTURES) + "/button_glyphs.bmp";
    // The stream is a temporary that closes at the end of this statement, so the read below
    // already sees the new file and the comparison holds in that run.
    if (std::getenv("ZS_WRITE_FIXTURES")) std::ofstream(kept, std::ios::binary).write(reinterpret_cast<const char*>(sheet.data()), sheet.size());
    std::ifstream in(kept, std::ios::binary);
    // A missing fixture reads as an empty vector and so fails as a difference.
    std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)), {});
    if (sheet != expected) {
        std::ofstream("button_glyphs_now.bmp", std::ios::binary).write(reinterpret_cast<const char*>(sheet.data()), sheet.size());
        FAIL() << "the glyphs changed: look at button_glyphs_now.bmp beside the test and, when it is right, run the "
                  "test with ZS_WRITE_FIXTURES=1 to keep it";
    }
}

}  // namespace
