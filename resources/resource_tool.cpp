// Build-time tool: makes the program's resources from the sources in
// resources/ and writes them as one C++ file that registers them with the
// platform's resource table (RegisterProgramResources, app/program_resources.h).
//
//   resource_tool CURSORS SHADING OUT.cpp
//
// What it makes, in the platform's formats:
// - "CURSOR" 10000-10015 (hot spot, AND and XOR masks) and "ICON" 1 and 4,
//   from the pictures of the cursor source;
// - "CURSOR" 128-139, the twelve frames of the busy cursor: a watch whose
//   hand turns a twelfth of a turn a frame;
// - "BITMAP" 128, 129 and 130 (packed DIBs): the colour palette's shading
//   picture in 16 colours, its one-bit form and its mask, from the shading
//   source; 8131 and 8132, the colour charts prepared for screens of one bit
//   and of two to four bits, computed from the palette's chart colours;
// - "snd" 128 (a short click) and 129 (the bump of the Observer against a
//   wall): WAV files synthesised here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "resource_tool: %s\n", why.c_str());
    std::exit(1);
}

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

struct Resource {
    std::string type;
    int id;
    std::string note;
    Bytes data;
};

// ---- Cursors and icons -------------------------------------------------------

// A 32 x 32 two-mask picture: screen = (screen AND and) XOR xor.
struct Masks {
    uint8_t andMask[128];
    uint8_t xorMask[128];
    Masks() {
        std::fill(std::begin(andMask), std::end(andMask), 0xFF);
        std::fill(std::begin(xorMask), std::end(xorMask), 0x00);
    }
    // '.' leaves the screen, '#' black, 'o' white, '~' inverts.
    void Set(int x, int y, char c) {
        if (x < 0 || y < 0 || x >= 32 || y >= 32) return;
        uint8_t bit = uint8_t(0x80 >> (x % 8));
        int i = y * 4 + x / 8;
        bool a = c == '.' || c == '~', xr = c == 'o' || c == '~';
        andMask[i] = a ? andMask[i] | bit : andMask[i] & ~bit;
        xorMask[i] = xr ? xorMask[i] | bit : xorMask[i] & ~bit;
    }
};

Bytes CursorBytes(const Masks& m, int hotX, int hotY) {
    Bytes b;
    Put16(b, uint16_t(hotX));
    Put16(b, uint16_t(hotY));
    b.insert(b.end(), std::begin(m.andMask), std::end(m.andMask));
    b.insert(b.end(), std::begin(m.xorMask), std::end(m.xorMask));
    return b;
}

Bytes IconBytes(const Masks& m) {
    Bytes b(std::begin(m.andMask), std::end(m.andMask));
    b.insert(b.end(), std::begin(m.xorMask), std::end(m.xorMask));
    return b;
}

bool IsPictureRow(const std::string& line) {
    return !line.empty() && line.find_first_not_of(".#o~") == std::string::npos;
}

void ReadCursorSource(const std::string& path, std::vector<Resource>* out) {
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path);
    std::string line;
    int lineNo = 0;
    auto bad = [&](const std::string& why) { Fail(path + ":" + std::to_string(lineNo) + ": " + why); };
    Resource* open = nullptr;
    Masks masks;
    int rows = 0, hotX = 0, hotY = 0;
    auto finish = [&] {
        if (!open) return;
        if (rows == 0) bad("a picture without rows");
        open->data = open->type == "CURSOR" ? CursorBytes(masks, hotX, hotY) : IconBytes(masks);
        open = nullptr;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A row of picture characters is a picture row even when it starts
        // with '#'; other lines starting with '#' are comments.
        if (!IsPictureRow(line) && (line.empty() || line[0] == '#')) continue;
        if (IsPictureRow(line)) {
            if (!open) bad("a picture row outside a picture");
            if (line.size() > 32 || rows >= 32) bad("a picture larger than 32 x 32");
            for (size_t x = 0; x < line.size(); ++x) masks.Set(int(x), rows, line[x]);
            ++rows;
            continue;
        }
        finish();
        std::istringstream words(line);
        std::string kind, word;
        int id = 0;
        words >> kind >> id;
        Resource r;
        r.id = id;
        if (kind == "cursor") {
            words >> word >> hotX >> hotY;
            if (word != "hot" || hotX < 0 || hotY < 0 || hotX > 31 || hotY > 31) bad("expected hot X Y");
            r.type = "CURSOR";
        } else if (kind == "icon") {
            r.type = "ICON";
        } else {
            bad("expected cursor or icon");
        }
        std::getline(words, r.note);
        for (const Resource& o : *out)
            if (o.type == r.type && o.id == r.id) bad("listed twice");
        out->push_back(r);
        open = &out->back();
        masks = Masks();
        rows = 0;
    }
    finish();
}

// The busy cursor: a white watch face ringed in black with marks at the
// quarters and one hand, turned a twelfth of a turn clockwise each frame.
Masks BusyFrame(int frame) {
    Masks m;
    const double cx = 7.5, cy = 7.5;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double d = std::hypot(x - cx, y - cy);
            if (d <= 7.6) m.Set(x, y, d >= 6.4 ? '#' : 'o');
        }
    const int marks[4][2] = {{7, 2}, {13, 7}, {7, 13}, {2, 7}};
    for (const auto& p : marks) m.Set(p[0], p[1], '#');
    double a = frame * (2 * M_PI / 12);
    for (double t = 0; t <= 5.0; t += 0.25)
        m.Set(int(std::lround(cx + t * std::sin(a) - 0.5 + 0.5)), int(std::lround(cy - t * std::cos(a))), '#');
    m.Set(7, 7, '#');
    m.Set(8, 8, '#');
    return m;
}

// ---- Bitmaps ---------------------------------------------------------------

struct Rgb {
    uint8_t r, g, b;
};

// The sixteen colours of the four-bit bitmaps, in the usual order.
const Rgb kSixteen[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                          {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                          {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                          {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// A packed DIB: BITMAPINFOHEADER, colour table, rows bottom-up padded to
// four bytes. pixel(x, y) gives the colour index of a top-down point.
template <typename Pixel>
Bytes PackedDib(int width, int height, int bits, const std::vector<Rgb>& table, Pixel pixel) {
    Bytes b;
    uint32_t rowBytes = (uint32_t(width) * bits + 31) / 32 * 4;
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, uint16_t(bits));
    Put32(b, 0);  // BI_RGB
    Put32(b, rowBytes * height);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, uint32_t(table.size()));
    Put32(b, 0);
    for (const Rgb& c : table) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            unsigned v = pixel(x, y);
            int bit = x * bits;
            row[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

const std::vector<Rgb> kMonoTable = {{0, 0, 0}, {255, 255, 255}};

std::vector<std::string> ReadShadingSource(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path);
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.size() != 32 || line.find_first_not_of(".kwlgbyrGBcm") != std::string::npos)
            Fail(path + ": rows are 32 of . k w l g b y r G B c m");
        rows.push_back(line);
    }
    if (rows.size() != 32) Fail(path + ": the picture is 32 rows");
    return rows;
}

int SixteenIndex(char c) {
    switch (c) {
        case 'k': return 0;
        case 'b': return 3;
        case 'l': return 7;
        case 'g': return 8;
        case 'r': return 9;
        case 'G': return 10;
        case 'y': return 11;
        case 'B': return 12;
        case 'm': return 13;
        case 'c': return 14;
        case 'w': return 15;
        default: return 0;  // outside: black, so that an OR leaves the sample
    }
}

// The one-bit form: the wood white, the outline and the paint black.
int MonoIndex(char c) { return c == 'b' ? 1 : 0; }

// The ordered 4 x 4 dither thresholds, 0..15.
int Bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return m[y & 3][x & 3];
}

// The palette's chart colour of mode 3 at a column and row, 16-bit channels.
void ChartColour(int c, int r, uint32_t out[3]) {
    static const uint32_t L[6] = {0x0000, 0x4000, 0x8000, 0xC000, 0xE000, 0xFFFF};
    out[0] = out[1] = out[2] = 0;
    if (r < 6) {
        out[0] = L[c % 6];
        out[1] = L[c / 6];
        out[2] = L[r];
    } else if (r == 6) {
        out[0] = out[1] = out[2] = uint32_t(c) * 0x750;
    } else if (r <= 9) {
        int main = r - 7;
        for (int k = 0; k < 3; ++k)
            out[k] = c < 18 ? (k == main ? uint32_t(c + 1) * 0xE38 : 0) : (k == main ? 0xFFFF : uint32_t(c - 17) * 0xD79);
    } else {
        int group = c / 12, k = c % 12;
        int third = group == 0 ? 0 : group == 1 ? 1 : 2;  // cyan lacks red, magenta green, yellow blue
        for (int ch = 0; ch < 3; ++ch) {
            bool two = ch != third;
            out[ch] = k < 6 ? (two ? uint32_t(k + 1) * 0x2AAA : 0) : (two ? 0xFFFF : uint32_t(k - 5) * 0x2492);
        }
    }
}

int NearestOfSixteen(const double want[3]) {
    int best = 0;
    double bestDistance = 1e18;
    for (int i = 0; i < 16; ++i) {
        double dr = want[0] - kSixteen[i].r, dg = want[1] - kSixteen[i].g, db = want[2] - kSixteen[i].b;
        double d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// 8132: the 36 x 11 chart of 8 x 8 cells in sixteen colours, each cell's
// last pixel column and row black, as the palette draws its own chart. The
// 7 x 7 inside of a cell is its colour spread over the sixteen by error
// diffusion, so that the cell's average is the colour.
Bytes SixteenColourChart() {
    std::vector<uint8_t> index(288 * 88, 0);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 36; ++c) {
            uint32_t colour[3];
            ChartColour(c, r, colour);
            double error[8][9][3] = {};
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x) {
                    double want[3];
                    for (int k = 0; k < 3; ++k) want[k] = colour[k] / 257.0 + error[y][x + 1][k];
                    int i = NearestOfSixteen(want);
                    index[size_t(r * 8 + y) * 288 + c * 8 + x] = uint8_t(i);
                    const uint8_t got[3] = {kSixteen[i].r, kSixteen[i].g, kSixteen[i].b};
                    for (int k = 0; k < 3; ++k) {
                        double e = want[k] - got[k];
                        error[y][x + 2][k] += e * 7 / 16;
                        error[y + 1][x][k] += e * 3 / 16;
                        error[y + 1][x + 1][k] += e * 5 / 16;
                        error[y + 1][x + 2][k] += e * 1 / 16;
                    }
                }
        }
    std::vector<Rgb> table(std::begin(kSixteen), std::end(kSixteen));
    return PackedDib(288, 88, 4, table, [&](int x, int y) -> unsigned { return index[size_t(y) * 288 + x]; });
}

// 8131: the 16 greys c * 0x1111 in cells of 18 x 49 as one-bit dither
// patterns, each cell's last pixel column and the last row black.
Bytes OneBitChart() {
    return PackedDib(288, 49, 1, kMonoTable, [](int x, int y) -> unsigned {
        if (x % 18 == 17 || y == 48) return 0;
        int level = x / 18;  // 0..15 of 15
        return level * 16 > Bayer(x, y) * 15 ? 1u : 0u;
    });
}

// ---- Sounds ----------------------------------------------------------------

constexpr int kRate = 11025;

// An 8-bit mono WAV file of samples in -1..1.
Bytes Wave(const std::vector<double>& samples) {
    Bytes b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, uint32_t(36 + samples.size() + samples.size() % 2));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, kRate);
    Put32(b, kRate);
    Put16(b, 1);
    Put16(b, 8);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, uint32_t(samples.size()));
    for (double s : samples) b.push_back(uint8_t(std::lround(128 + 127 * std::clamp(s, -1.0, 1.0))));
    if (samples.size() % 2) b.push_back(128);
    return b;
}

// A click: 15 ms of a 2.2 kHz tone dying away fast.
Bytes ClickSound() {
    std::vector<double> s(kRate * 15 / 1000);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        s[i] = 0.8 * std::exp(-t * 400) * (std::sin(2 * M_PI * 2200 * t) > 0 ? 1 : -1);
    }
    return Wave(s);
}

// A bump: 160 ms of a low thud (a falling 90 Hz tone with a little noise).
Bytes BumpSound() {
    std::vector<double> s(kRate * 160 / 1000);
    uint32_t noise = 12345;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / kRate;
        phase += 2 * M_PI * (90 - 40 * t / 0.16) / kRate;
        noise = noise * 1103515245u + 12345u;
        double n = ((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
        s[i] = std::exp(-t * 22) * (0.85 * std::sin(phase) + 0.15 * n * std::exp(-t * 120));
    }
    return Wave(s);
}

// ---- Output ----------------------------------------------------------------

void WriteSource(const std::string& path, const std::vector<Resource>& all) {
    std::ofstream out(path);
    if (!out) Fail("cannot write " + path);
    out << "// Made by resources/resource_tool.cpp from the sources in resources/: do not edit.\n"
           "#include \"app/program_resources.h\"\n\n#include \"platform/kernel.h\"\n#include \"platform/user.h\"\n\n"
           "namespace {\n";
    for (const Resource& r : all) {
        out << "// " << r.type << " " << r.id << (r.note.empty() ? "" : ":") << r.note << "\n";
        out << "const unsigned char kRes_" << r.type << "_" << r.id << "[" << r.data.size() << "] = {";
        for (size_t i = 0; i < r.data.size(); ++i) {
            if (i % 16 == 0) out << "\n   ";
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02X,", r.data[i]);
            out << hex;
        }
        out << "\n};\n";
    }
    out << "}  // namespace\n\nbool RegisterProgramResources() {\n    static bool done = false;\n"
           "    if (done) return true;\n    bool ok = true;\n";
    for (const Resource& r : all)
        out << "    ok &= RegisterResource(\"" << r.type << "\", MAKEINTRESOURCE(" << r.id << "), kRes_" << r.type
            << "_" << r.id << ", sizeof kRes_" << r.type << "_" << r.id << ");\n";
    out << "    done = true;\n    return ok;\n}\n";
    if (!out) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) Fail("usage: resource_tool CURSORS SHADING OUT.cpp");
    std::vector<Resource> all;
    ReadCursorSource(argv[1], &all);
    for (int id = 10000; id <= 10015; ++id)
        if (std::none_of(all.begin(), all.end(), [&](const Resource& r) { return r.type == "CURSOR" && r.id == id; }))
            Fail("cursor " + std::to_string(id) + " has no picture");
    for (int frame = 0; frame < 12; ++frame)
        all.push_back({"CURSOR", 128 + frame, " busy frame " + std::to_string(frame), CursorBytes(BusyFrame(frame), 7, 7)});

    std::vector<std::string> shading = ReadShadingSource(argv[2]);
    std::vector<Rgb> sixteen(std::begin(kSixteen), std::end(kSixteen));
    all.push_back({"BITMAP", 128, " the shading picture", PackedDib(32, 32, 4, sixteen, [&](int x, int y) {
                       return unsigned(SixteenIndex(shading[y][x]));
                   })});
    all.push_back({"BITMAP", 129, " the shading picture in one bit", PackedDib(32, 32, 1, kMonoTable, [&](int x, int y) {
                       return unsigned(MonoIndex(shading[y][x]));
                   })});
    all.push_back({"BITMAP", 130, " the shading mask", PackedDib(32, 32, 1, kMonoTable, [&](int x, int y) {
                       return shading[y][x] == '.' ? 1u : 0u;
                   })});
    all.push_back({"BITMAP", 8131, " the one-bit grey chart", OneBitChart()});
    all.push_back({"BITMAP", 8132, " the sixteen-colour chart", SixteenColourChart()});

    all.push_back({"snd", 128, " click", ClickSound()});
    all.push_back({"snd", 129, " bump", BumpSound()});
    WriteSource(argv[3], all);
    return 0;
}
