// Build-time tool: makes the bitmap font files the program and the platform
// layer load, from a recipe of faces and sizes. Text faces are rendered from
// TrueType faces through FreeType in monochrome; symbol faces come from a
// glyph source (code points rendered from a TrueType face, or hand-drawn
// bitmaps).
//
//   font_tool <recipe> <glyph source folder> <TrueType folder> <output folder>
//
// Recipe lines (`#` starts a comment), fields separated by `|`:
//   file | face | source | sizes | weights | charset | family | options
// `sizes` are character heights in pixels (the em size); `source` is a
// TrueType file or a glyph source (`.txt`); `family` is swiss, roman,
// modern or decorative; options: `map=XX:UUUU` draws 8-bit code XX as
// code point UUUU; `rotate=E` renders each character at em size E turned a
// quarter turn anticlockwise, `size` rows tall (text that reads upwards).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/font_file.h"

namespace {

// Code points of the 8-bit character set for 0x80..0x9F; 0 where undefined.
const uint16_t CP1252_HIGH[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

uint32_t CodePoint(int code) {
    if (code >= 0x80 && code < 0xA0) return CP1252_HIGH[code - 0x80];
    if (code == 0x7F) return 0;  // shown as the missing-glyph box
    return static_cast<uint32_t>(code);
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "font_tool: %s\n", what.c_str());
    std::exit(1);
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) out.push_back(Trim(part));
    return out;
}

std::vector<int> Numbers(const std::string& s) {
    std::vector<int> out;
    std::stringstream in(s);
    int n;
    while (in >> n) out.push_back(n);
    return out;
}

struct Face {
    std::string face, source;
    std::vector<int> sizes, weights;
    int charSet = 0;
    int family = 0;
    std::map<int, uint32_t> remap;
    int rotateEm = 0;
};

// A monochrome picture of one character: ink rows and its advance.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;  // width * height, 1 = ink
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && ink[y * width + x]; }
};

class TrueType {
public:
    TrueType(FT_Library lib, const std::string& path, int em) {
        if (FT_New_Face(lib, path.c_str(), 0, &face_)) Fail("cannot open " + path);
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em))) Fail("cannot size " + path);
        ascent = static_cast<int>((face_->size->metrics.ascender + 63) >> 6);
        descent = static_cast<int>((-face_->size->metrics.descender + 63) >> 6);
    }
    ~TrueType() { FT_Done_Face(face_); }
    bool Has(uint32_t codePoint) const { return FT_Get_Char_Index(face_, codePoint) != 0; }
    TrueType(const TrueType&) = delete;
    TrueType& operator=(const TrueType&) = delete;

    // Renders a code point (0: the missing-glyph box) on a cell of the
    // face's ascent + descent rows; `cellWidth` > 0 centres it in that width.
    Picture Render(uint32_t codePoint, int cellWidth = 0) {
        FT_UInt index = codePoint ? FT_Get_Char_Index(face_, codePoint) : 0;
        if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) ||
            FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO))
            Fail("cannot render a glyph");
        FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        int left = std::max(0, slot->bitmap_left);
        Picture p;
        p.height = ascent + descent;
        p.width = cellWidth > 0 ? cellWidth : std::max(advance, left + static_cast<int>(bm.width));
        if (cellWidth > 0) left = (cellWidth - static_cast<int>(bm.width)) / 2;
        p.ink.assign(static_cast<size_t>(p.width) * p.height, 0);
        for (int y = 0; y < static_cast<int>(bm.rows); ++y) {
            int ty = ascent - slot->bitmap_top + y;
            for (int x = 0; x < static_cast<int>(bm.width); ++x) {
                int tx = left + x;
                bool on = (bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
                if (on && tx >= 0 && tx < p.width && ty >= 0 && ty < p.height)
                    p.ink[static_cast<size_t>(ty) * p.width + tx] = 1;
            }
        }
        return p;
    }

    int ascent = 0, descent = 0;

private:
    FT_Face face_ = nullptr;
};

// A quarter turn anticlockwise into `rows` rows: the character's left edge
// ends at the bottom, its top at the left.
Picture RotateUp(const Picture& p, int rows) {
    Picture r;
    r.width = p.height;
    r.height = rows;
    r.ink.assign(static_cast<size_t>(r.width) * r.height, 0);
    int shift = (rows - p.width) / 2;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int ry = rows - 1 - (x + shift);
            if (p.At(x, y) && ry >= 0 && ry < rows) r.ink[static_cast<size_t>(ry) * r.width + y] = 1;
        }
    return r;
}

void AddPicture(BitmapFont& f, const Picture& p) {
    BitmapGlyph g = f.AddGlyph(static_cast<uint16_t>(p.width));
    for (int y = 0; y < std::min<int>(p.height, f.pixHeight); ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y)) f.SetInk(g, x, y);
}

void Finish(BitmapFont& f, const Face& face, int size, int weight, bool fixed) {
    f.face = face.face;
    f.copyright = "Rendered at build time from DejaVu faces";
    f.points = static_cast<uint16_t>((size * 72 + 48) / 96);
    f.weight = static_cast<uint16_t>(weight);
    f.charSet = static_cast<uint8_t>(face.charSet);
    int maxWidth = 0;
    for (const BitmapGlyph& g : f.glyphs) maxWidth = std::max<int>(maxWidth, g.width);
    f.maxWidth = static_cast<uint16_t>(maxWidth);
    f.avgWidth = f.Glyph('x').width;
    f.pixWidth = fixed ? static_cast<uint16_t>(maxWidth) : 0;
    f.pitchAndFamily = static_cast<uint8_t>(face.family | (fixed ? 0 : 1));
}

// A text face at one size and weight: characters 0x20..0xFF, 0x7F (and
// every code the face lacks) showing the missing-glyph box.
BitmapFont RenderText(FT_Library lib, const std::string& ttfDir, const Face& face, int size, int weight) {
    std::string path = ttfDir + "/" + face.source;
    if (weight >= 600) {
        size_t dot = path.rfind(".ttf");
        path = path.substr(0, dot) + "-Bold.ttf";
    }
    BitmapFont f;
    f.firstChar = 0x20;
    f.lastChar = 0xFF;
    f.defaultChar = 0x7F - 0x20;
    f.breakChar = 0;
    const bool rotate = face.rotateEm > 0;
    TrueType tt(lib, path, rotate ? face.rotateEm : size);
    bool fixed = false;
    int cellWidth = 0;
    if (!rotate && face.family == 0x30) {  // modern: every character as wide as "M"
        fixed = true;
        cellWidth = tt.Render('M').width;
    }
    if (rotate) {
        f.pixHeight = static_cast<uint16_t>(size);
        f.ascent = static_cast<uint16_t>(size);
    } else {
        f.pixHeight = static_cast<uint16_t>(tt.ascent + tt.descent);
        f.ascent = static_cast<uint16_t>(tt.ascent);
        f.internalLeading = static_cast<uint16_t>(std::max(0, f.pixHeight - size));
    }
    for (int code = f.firstChar; code <= f.lastChar; ++code) {
        auto mapped = face.remap.find(code);
        uint32_t cp = mapped != face.remap.end() ? mapped->second : CodePoint(code);
        Picture p = tt.Render(cp, cellWidth);
        AddPicture(f, rotate ? RotateUp(p, size) : p);
    }
    Finish(f, face, size, weight, fixed);
    return f;
}

// A symbol face from a glyph source:
//   height H / ascent A / width W / font F.ttf / em E   (settings)
//   CODE U+XXXX [note]                                  (rendered from F)
//   CODE bitmap [note] followed by H rows of W '.'/'#'  (hand-drawn)
//   CODE like OTHER [note]                              (OTHER's picture)
// Codes 1..255, each listed once; codes not listed are blank.
BitmapFont ReadGlyphSource(FT_Library lib, const std::string& dir, const std::string& ttfDir,
                           const Face& face) {
    std::ifstream in(dir + "/" + face.source);
    if (!in) Fail("cannot read " + face.source);
    int height = 16, ascent = 13, width = 16, em = 14;
    std::string ttf = "DejaVuSans.ttf";
    std::map<int, Picture> pictures;
    std::map<int, int> likes;  // code -> the code whose picture it shares
    std::string line;
    int lineNo = 0;
    auto bad = [&](const std::string& why) { Fail(face.source + ":" + std::to_string(lineNo) + ": " + why); };
    while (std::getline(in, line)) {
        ++lineNo;
        line = Trim(line.substr(0, line.find('#') == 0 ? 0 : line.size()));
        if (line.empty()) continue;
        std::stringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "height") height = std::stoi(second);
        else if (first == "ascent") ascent = std::stoi(second);
        else if (first == "width") width = std::stoi(second);
        else if (first == "em") em = std::stoi(second);
        else if (first == "font") ttf = second;
        else {
            int code = std::stoi(first);
            if (code < 1 || code > 255) bad("code outside 1..255");
            if (pictures.count(code) || likes.count(code)) bad("code listed twice");
            if (second == "like") {
                int other = 0;
                words >> other;
                if (other < 1 || other > 255) bad("like names no code");
                likes[code] = other;
            } else if (second.rfind("U+", 0) == 0) {
                TrueType tt(lib, ttfDir + "/" + ttf, em);
                uint32_t cp = static_cast<uint32_t>(std::stoul(second.substr(2), nullptr, 16));
                if (!tt.Has(cp)) bad(ttf + " has no " + second);
                Picture p = tt.Render(cp, width);
                // Centre the rendered rows in the cell height.
                Picture cell;
                cell.width = width;
                cell.height = height;
                cell.ink.assign(static_cast<size_t>(width) * height, 0);
                int dy = (height - p.height) / 2;
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < width; ++x)
                        if (p.At(x, y) && y + dy >= 0 && y + dy < height) cell.ink[(y + dy) * width + x] = 1;
                pictures[code] = cell;
            } else if (second == "bitmap") {
                Picture p;
                p.width = width;
                p.height = height;
                p.ink.assign(static_cast<size_t>(width) * height, 0);
                for (int y = 0; y < height; ++y) {
                    if (!std::getline(in, line)) bad("bitmap ends early");
                    ++lineNo;
                    line = Trim(line);
                    if (static_cast<int>(line.size()) != width) bad("bitmap row of the wrong width");
                    for (int x = 0; x < width; ++x) p.ink[y * width + x] = line[x] == '#';
                }
                pictures[code] = p;
            } else {
                bad("expected U+XXXX or bitmap");
            }
        }
    }
    for (const auto& [code, other] : likes) {
        auto it = pictures.find(other);
        if (it == pictures.end()) Fail(face.source + ": code " + std::to_string(code) + " is like " +
                                       std::to_string(other) + ", which has no picture");
        pictures[code] = it->second;
    }
    BitmapFont f;
    f.firstChar = 1;
    f.lastChar = 255;
    f.defaultChar = 32 - 1;
    f.breakChar = 32 - 1;
    f.pixHeight = static_cast<uint16_t>(height);
    f.ascent = static_cast<uint16_t>(ascent);
    Picture blank;
    blank.width = width;
    blank.height = height;
    blank.ink.assign(static_cast<size_t>(width) * height, 0);
    for (int code = 1; code <= 255; ++code) {
        auto it = pictures.find(code);
        AddPicture(f, it != pictures.end() ? it->second : blank);
    }
    Finish(f, face, height, 400, true);
    f.avgWidth = static_cast<uint16_t>(width);
    return f;
}

int Family(const std::string& name) {
    if (name == "roman") return 0x10;
    if (name == "swiss") return 0x20;
    if (name == "modern") return 0x30;
    if (name == "decorative") return 0x50;
    Fail("unknown family " + name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) Fail("usage: font_tool <recipe> <glyph source folder> <TrueType folder> <output folder>");
    const std::string recipe = argv[1], sourceDir = argv[2], ttfDir = argv[3], outDir = argv[4];
    std::ifstream in(recipe);
    if (!in) Fail("cannot read " + recipe);

    std::vector<std::string> order;
    std::map<std::string, std::vector<Face>> files;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = Split(line, '|');
        if (f.size() < 7) Fail("recipe line with too few fields: " + line);
        Face face;
        face.face = f[1];
        face.source = f[2];
        face.sizes = Numbers(f[3]);
        face.weights = Numbers(f[4]);
        face.charSet = std::stoi(f[5]);
        face.family = Family(f[6]);
        if (f.size() > 7)
            for (const std::string& opt : Split(f[7], ' ')) {
                if (opt.rfind("map=", 0) == 0) {
                    size_t colon = opt.find(':');
                    face.remap[std::stoi(opt.substr(4, colon - 4), nullptr, 16)] =
                        static_cast<uint32_t>(std::stoul(opt.substr(colon + 1), nullptr, 16));
                } else if (opt.rfind("rotate=", 0) == 0) {
                    face.rotateEm = std::stoi(opt.substr(7));
                } else if (!opt.empty()) {
                    Fail("unknown option " + opt);
                }
            }
        if (!files.count(f[0])) order.push_back(f[0]);
        files[f[0]].push_back(face);
    }

    FT_Library lib;
    if (FT_Init_FreeType(&lib)) Fail("cannot start FreeType");
    for (const std::string& name : order) {
        std::vector<BitmapFont> fonts;
        for (const Face& face : files[name]) {
            if (face.source.size() > 4 && face.source.substr(face.source.size() - 4) == ".txt") {
                fonts.push_back(ReadGlyphSource(lib, sourceDir, ttfDir, face));
                continue;
            }
            for (int size : face.sizes)
                for (int weight : face.weights) fonts.push_back(RenderText(lib, ttfDir, face, size, weight));
        }
        std::string module = name.substr(0, name.find('.'));
        std::vector<uint8_t> bytes = WriteFontFile(fonts, module, "Bitmap fonts: " + module);
        // Check the result with the reader the layer uses.
        std::vector<BitmapFont> check;
        if (ReadFontFile(bytes.data(), bytes.size(), check) != FONTFILE_OK || check.size() != fonts.size())
            Fail("written file does not read back: " + name);
        std::ofstream out(outDir + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) Fail("cannot write " + name);
    }
    FT_Done_FreeType(lib);
    return 0;
}
