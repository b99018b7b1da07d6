// Bitmap font files: the font resource format (versions 2 and 3) and the
// executable container that carries a font directory and font resources.
//
// The reader checks every offset and size against the bytes it is given: a
// file that is short, inconsistent or not a raster font is refused, never
// read past its end. Glyphs are kept unpacked, one top-down bitmap per
// character (rows of (width + 7) / 8 bytes, most significant bit leftmost,
// 1 = ink), which is what text output wants.
//
// The writer exists for the build-time font tool and for tests; it emits
// the same layouts the reader accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Result of reading a font file; 0 is success.
enum FontFileResult : int {
    FONTFILE_OK = 0,
    FONTFILE_TOO_SHORT,      // fewer bytes than the structure needs
    FONTFILE_NOT_A_FONT,     // neither a font resource nor a font container
    FONTFILE_BAD_VERSION,    // font resource version other than 2 or 3
    FONTFILE_VECTOR,         // vector fonts are not supported
    FONTFILE_BAD_HEADER,     // inconsistent header values
    FONTFILE_BAD_TABLE,      // character table outside the file
    FONTFILE_BAD_GLYPH,      // glyph bitmap outside the file or too large
    FONTFILE_BAD_CONTAINER,  // container tables outside the file
    FONTFILE_NO_FONTS,       // a container without font resources
    FONTFILE_TOO_LARGE,      // the glyphs would unpack to more than the cap
};

// Limits that keep a hostile file from asking for huge allocations; real
// bitmap fonts are far smaller.
constexpr int FONTFILE_MAX_HEIGHT = 512;
constexpr int FONTFILE_MAX_WIDTH = 512;
// Unpacked glyph bytes of one file, all its fonts together. Glyphs may share
// a bitmap, so a small file can ask for far more than its size.
constexpr size_t FONTFILE_MAX_GLYPH_BYTES = size_t(16) << 20;

struct BitmapGlyph {
    uint16_t width = 0;    // advance and bitmap width in pixels
    uint32_t bits = 0;     // index of the first row in BitmapFont::bits
};

// One raster font as read from a font resource.
struct BitmapFont {
    uint16_t version = 0x300;  // 0x200 or 0x300
    std::string copyright;     // at most 60 characters
    uint16_t type = 0;
    uint16_t points = 0;
    uint16_t vertRes = 96;
    uint16_t horizRes = 96;
    uint16_t ascent = 0;
    uint16_t internalLeading = 0;
    uint16_t externalLeading = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint16_t weight = 400;
    uint8_t charSet = 0;
    uint16_t pixWidth = 0;     // 0 for variable pitch
    uint16_t pixHeight = 0;    // cell height of every glyph
    uint8_t pitchAndFamily = 0;
    uint16_t avgWidth = 0;
    uint16_t maxWidth = 0;
    uint8_t firstChar = 0;
    uint8_t lastChar = 0;
    uint8_t defaultChar = 0;   // relative to firstChar, as stored
    uint8_t breakChar = 0;     // relative to firstChar, as stored
    std::string device;
    std::string face;          // at most 31 characters
    std::vector<BitmapGlyph> glyphs;  // firstChar .. lastChar
    std::vector<uint8_t> bits;        // unpacked glyph rows

    // The glyph shown for an 8-bit character code: codes outside the font's
    // range show the default character.
    const BitmapGlyph& Glyph(uint8_t code) const;
    // Row y of a glyph: (width + 7) / 8 bytes.
    const uint8_t* Row(const BitmapGlyph& glyph, int y) const {
        return bits.data() + glyph.bits + static_cast<size_t>(y) * RowBytes(glyph);
    }
    static int RowBytes(const BitmapGlyph& glyph) { return (glyph.width + 7) / 8; }
    bool Ink(const BitmapGlyph& glyph, int x, int y) const {
        return (Row(glyph, y)[x >> 3] >> (7 - (x & 7))) & 1;
    }
    // Appends a glyph of the given width with blank rows; returns it.
    BitmapGlyph& AddGlyph(uint16_t width);
    void SetInk(const BitmapGlyph& glyph, int x, int y);
};

// Reads one font resource (versions 2 and 3).
FontFileResult ReadFontResource(const uint8_t* data, size_t size, BitmapFont& font);

// Reads a font file: the executable container with its font resources, or a
// bare font resource. A resource that several entries name is read once. On
// failure `fonts` is left empty.
FontFileResult ReadFontFile(const uint8_t* data, size_t size, std::vector<BitmapFont>& fonts);

// Writes one font resource in the font's version (0x200 or 0x300).
std::vector<uint8_t> WriteFontResource(const BitmapFont& font);

// Writes a font container with a font directory and one font resource per
// font; `module` names the module, `description` is the descriptive text.
std::vector<uint8_t> WriteFontFile(const std::vector<BitmapFont>& fonts, const std::string& module,
                                   const std::string& description);
