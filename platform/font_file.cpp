// Reading bitmap font files. Every read goes through Bytes, which refuses
// anything past the end of the data.
#include "platform/font_file.h"

#include <algorithm>
#include <set>

namespace {

// Header layout of a font resource (little-endian).
constexpr size_t HEADER_V2 = 118;
// Both header sizes also give the start of the character table, which follows the header directly:
// byte 118 in version 2, byte 148 in version 3.
constexpr size_t HEADER_V3 = 148;
// The fields are packed without alignment. The single bytes before OFF_WEIGHT put that word at odd
// byte 83, which is why values are assembled byte by byte and no struct is laid over the data.
constexpr size_t OFF_SIZE = 2, OFF_COPYRIGHT = 6, OFF_TYPE = 66, OFF_POINTS = 68,
                 OFF_VERTRES = 70, OFF_HORIZRES = 72, OFF_ASCENT = 74, OFF_INTLEADING = 76,
                 OFF_EXTLEADING = 78, OFF_ITALIC = 80, OFF_UNDERLINE = 81, OFF_STRIKEOUT = 82,
                 OFF_WEIGHT = 83, OFF_CHARSET = 85, OFF_PIXWIDTH = 86, OFF_PIXHEIGHT = 88,
                 OFF_PITCH = 90, OFF_AVGWIDTH = 91, OFF_MAXWIDTH = 93, OFF_FIRST = 95,
                 OFF_LAST = 96, OFF_DEFAULT = 97, OFF_BREAK = 98, OFF_DEVICE = 101,
                 OFF_FACE = 105;

// ReadFontFile steps over resource blocks of other types entry by entry.
constexpr uint16_t RES_TYPE_FONT = 0x8008;

// Bounds-checked little-endian reads; `ok` turns false on the first miss and
// every later read returns 0.
struct Bytes {
    // Borrowed from the caller, so the buffer must outlive the reader.
    const uint8_t* data;
    size_t size;
    bool ok = true;

    // Compares by subtraction because at + n could wrap around for a large offset. With size 10,
    // at 8 and n 3, it tests 3 > 2 and fails. The result is the sticky flag, so after one miss
    // even a range that fits is reported as missing.
    bool Has(size_t at, size_t n) {
        if (at > size || n > size - at) ok = false;
        return ok;
    }
    uint8_t U8(size_t at) { return Has(at, 1) ? data[at] : 0; }
    uint16_t U16(size_t at) {
        return Has(at, 2) ? static_cast<uint16_t>(data[at] | (data[at + 1] << 8)) : 0;
    }
    // All four bytes are checked before the halves are read, so a value cut by the end of the data
    // gives 0 and not just its low half.
    uint32_t U32(size_t at) {
        return Has(at, 4) ? static_cast<uint32_t>(U16(at) | (uint32_t(U16(at + 2)) << 16)) : 0;
    }
    // A NUL-terminated text that must end inside the data.
    bool CString(size_t at, size_t maxLength, std::string& out) {
        out.clear();
        if (!Has(at, 1)) return false;
        const uint8_t* end = std::find(data + at, data + size, 0);
        if (end == data + size) return ok = false;
        // A text longer than maxLength is cut, not refused; only a missing NUL is an error.
        size_t n = std::min(static_cast<size_t>(end - (data + at)), maxLength);
        out.assign(reinterpret_cast<const char*>(data + at), n);
        return true;
    }
};

// Does not look at b.ok itself. The caller must have checked that at least a version 2 header is
// present, which covers the last field read here, at byte 98.
void ReadHeader(Bytes& b, BitmapFont& f) {
    f.version = b.U16(0);
    // A full 60-byte field has no NUL, so the scan ends at whichever comes first.
    size_t n = 0;
    while (n < 60 && b.U8(OFF_COPYRIGHT + n) != 0) ++n;
    f.copyright.assign(reinterpret_cast<const char*>(b.data + OFF_COPYRIGHT), n);
    f.type = b.U16(OFF_TYPE);
    f.points = b.U16(OFF_POINTS);
    f.vertRes = b.U16(OFF_VERTRES);
    f.horizRes = b.U16(OFF_HORIZRES);
    f.ascent = b.U16(OFF_ASCENT);
    f.internalLeading = b.U16(OFF_INTLEADING);
    f.externalLeading = b.U16(OFF_EXTLEADING);
    f.italic = b.U8(OFF_ITALIC);
    f.underline = b.U8(OFF_UNDERLINE);
    f.strikeOut = b.U8(OFF_STRIKEOUT);
    f.weight = b.U16(OFF_WEIGHT);
    f.charSet = b.U8(OFF_CHARSET);
    f.pixWidth = b.U16(OFF_PIXWIDTH);
    f.pixHeight = b.U16(OFF_PIXHEIGHT);
    f.pitchAndFamily = b.U8(OFF_PITCH);
    f.avgWidth = b.U16(OFF_AVGWIDTH);
    f.maxWidth = b.U16(OFF_MAXWIDTH);
    f.firstChar = b.U8(OFF_FIRST);
    f.lastChar = b.U8(OFF_LAST);
    f.defaultChar = b.U8(OFF_DEFAULT);
    f.breakChar = b.U8(OFF_BREAK);
}

// The stored glyph is column-major: (width + 7) / 8 byte columns, each
// pixHeight bytes from top to bottom. Unpack it into top-down rows.
void UnpackGlyph(const uint8_t* src, int height, BitmapFont& f, const BitmapGlyph& g) {
    // f.bits must already have room for the glyph, and the source range must have been checked.
    // For a 10 x 16 glyph there are 2 columns, so source byte 16 (column 1, row 0) lands at g.bits
    // + 1.
    int columns = BitmapFont::RowBytes(g);
    for (int c = 0; c < columns; ++c)
        for (int y = 0; y < height; ++y)
            f.bits[g.bits + static_cast<size_t>(y) * columns + c] = src[static_cast<size_t>(c) * height + y];
}

}  // namespace

// defaultChar is relative, so 0x5F in a font starting at 0x20 selects code 0x7F, index 0x5F. The
// lookup has no bounds check: it relies on glyphs holding an entry for each code from firstChar to
// lastChar and on defaultChar staying within that range.
const BitmapGlyph& BitmapFont::Glyph(uint8_t code) const {
    if (code < firstChar || code > lastChar) code = static_cast<uint8_t>(firstChar + defaultChar);
    return glyphs[code - firstChar];
}

// Set pixHeight first, as it decides how many rows are reserved. The returned reference holds only
// until glyphs grows again. The glyph stores an index, not a pointer, so it survives reallocation
// of bits. firstChar and lastChar are left to the caller.
BitmapGlyph& BitmapFont::AddGlyph(uint16_t width) {
    BitmapGlyph g;
    g.width = width;
    g.bits = static_cast<uint32_t>(bits.size());
    bits.resize(bits.size() + static_cast<size_t>(RowBytes(g)) * pixHeight, 0);
    glyphs.push_back(g);
    return glyphs.back();
}

// Points outside the cell are ignored. Only the width and the index of the glyph are used, so a
// copy of it works too. For x = 10 the byte is 1 and the mask 0x80 >> 2 = 0x20.
void BitmapFont::SetInk(const BitmapGlyph& glyph, int x, int y) {
    if (x < 0 || y < 0 || x >= glyph.width || y >= pixHeight) return;
    bits[glyph.bits + static_cast<size_t>(y) * RowBytes(glyph) + (x >> 3)] |=
        static_cast<uint8_t>(0x80 >> (x & 7));
}

namespace {

// Reads one resource whose glyphs may unpack to at most `budget` bytes.
FontFileResult ReadResourceWithin(const uint8_t* data, size_t size, size_t budget, BitmapFont& font) {
    // Cleared first and filled only by the final move, so each failure return leaves the caller an
    // empty font.
    font = BitmapFont();
    Bytes b{data, size};
    if (size < 2) return FONTFILE_TOO_SHORT;
    uint16_t version = b.U16(0);
    if (version != 0x200 && version != 0x300) return FONTFILE_BAD_VERSION;
    size_t headerSize = version == 0x200 ? HEADER_V2 : HEADER_V3;
    if (size < headerSize) return FONTFILE_TOO_SHORT;

    BitmapFont f;
    ReadHeader(b, f);
    if (f.type & 1) return FONTFILE_VECTOR;
    // Only a declared size larger than the data is refused. A smaller one is normal, since a
    // container counts resource lengths in whole alignment units.
    if (b.U32(OFF_SIZE) > size) return FONTFILE_TOO_SHORT;
    // The default and break characters are relative, so they are held against lastChar -
    // firstChar: at most 223 for a font covering 0x20 to 0xFF. Glyph depends on this for its
    // index.
    if (f.pixHeight == 0 || f.pixHeight > FONTFILE_MAX_HEIGHT || f.ascent > f.pixHeight ||
        f.firstChar > f.lastChar || f.defaultChar > f.lastChar - f.firstChar ||
        f.breakChar > f.lastChar - f.firstChar)
        return FONTFILE_BAD_HEADER;
    if (!b.CString(b.U32(OFF_FACE), 31, f.face)) return FONTFILE_BAD_HEADER;
    uint32_t device = b.U32(OFF_DEVICE);
    if (device != 0 && !b.CString(device, 63, f.device)) return FONTFILE_BAD_HEADER;

    // The character table: one entry per character; the entry after the
    // last (the spare one the format allows for) is not needed.
    const size_t entrySize = version == 0x200 ? 4 : 6;
    // An int, because the range 0 to 255 gives 256 entries. It is at least 1, since firstChar <=
    // lastChar was checked above.
    const int count = f.lastChar - f.firstChar + 1;
    if (!b.Has(headerSize, entrySize * count)) return FONTFILE_BAD_TABLE;

    // The first pass only validates and adds up sizes, so no glyph memory is allocated until the
    // total is known to fit the budget.
    size_t totalBits = 0;
    std::vector<std::pair<uint16_t, uint32_t>> entries(count);
    for (int i = 0; i < count; ++i) {
        size_t at = headerSize + entrySize * i;
        uint16_t width = b.U16(at);
        uint32_t offset = version == 0x200 ? b.U16(at + 2) : b.U32(at + 2);
        if (width > FONTFILE_MAX_WIDTH) return FONTFILE_BAD_GLYPH;
        size_t glyphBytes = static_cast<size_t>((width + 7) / 8) * f.pixHeight;
        if (!b.Has(offset, glyphBytes)) return FONTFILE_BAD_GLYPH;
        entries[i] = {width, offset};
        totalBits += glyphBytes;
    }
    // One resource at the limits needs 256 glyphs of 64 x 512 bytes, or 8 MiB, so this stops files
    // whose earlier fonts have used up most of the budget.
    if (totalBits > budget) return FONTFILE_TOO_LARGE;

    f.bits.assign(totalBits, 0);
    f.glyphs.reserve(count);
    size_t next = 0;
    for (const auto& [width, offset] : entries) {
        BitmapGlyph g;
        g.width = width;
        // Glyphs are laid out back to back. Entries that share one stored bitmap each get their
        // own unpacked copy.
        g.bits = static_cast<uint32_t>(next);
        UnpackGlyph(data + offset, f.pixHeight, f, g);
        next += static_cast<size_t>(BitmapFont::RowBytes(g)) * f.pixHeight;
        f.glyphs.push_back(g);
    }
    font = std::move(f);
    return FONTFILE_OK;
}

}  // namespace

FontFileResult ReadFontResource(const uint8_t* data, size_t size, BitmapFont& font) {
    return ReadResourceWithin(data, size, FONTFILE_MAX_GLYPH_BYTES, font);
}

FontFileResult ReadFontFile(const uint8_t* data, size_t size, std::vector<BitmapFont>& fonts) {
    fonts.clear();
    Bytes b{data, size};
    if (size < 2) return FONTFILE_TOO_SHORT;
    uint16_t magic = b.U16(0);
    // A bare resource begins with its version word, which tells it apart from a container.
    if (magic == 0x200 || magic == 0x300) {
        BitmapFont f;
        FontFileResult r = ReadFontResource(data, size, f);
        if (r == FONTFILE_OK) fonts.push_back(std::move(f));
        return r;
    }
    if (magic != 0x5A4D) return FONTFILE_NOT_A_FONT;  // "MZ"
    uint32_t ne = b.U32(0x3C);
    if (!b.ok) return FONTFILE_TOO_SHORT;
    if (!b.Has(ne, 0x40) || b.U16(ne) != 0x454E) return FONTFILE_NOT_A_FONT;  // "NE"

    // The resource table: an alignment shift, then type blocks each followed
    // by its resource entries, ended by a zero type.
    size_t at = ne + b.U16(ne + 0x24);
    uint16_t shift = b.U16(at);
    // Offsets and lengths in the table count units of 1 << shift bytes: with a shift of 4, 0x20
    // means byte 512. The limit of 16 keeps the shifted 16-bit values well inside 64 bits.
    if (!b.ok || shift > 16) return FONTFILE_BAD_CONTAINER;
    at += 2;
    std::vector<BitmapFont> found;
    std::set<uint64_t> offsetsRead;
    size_t budget = FONTFILE_MAX_GLYPH_BYTES;
    for (;;) {
        uint16_t type = b.U16(at);
        if (!b.ok) return FONTFILE_BAD_CONTAINER;
        if (type == 0) break;
        uint16_t count = b.U16(at + 2);
        // Skips the block header of type, count and four more bytes; the 12-byte entries follow.
        at += 8;
        if (!b.Has(at, size_t(count) * 12)) return FONTFILE_BAD_CONTAINER;
        for (uint16_t i = 0; i < count; ++i, at += 12) {
            // The loop step still advances `at`, so after a skipped block it stands on the next
            // type.
            if (type != RES_TYPE_FONT) continue;
            uint64_t offset = uint64_t(b.U16(at)) << shift;
            uint64_t length = uint64_t(b.U16(at + 2)) << shift;
            if (offset >= size) return FONTFILE_BAD_CONTAINER;
            // The last resource may be padded past the end of the file.
            length = std::min<uint64_t>(length, size - offset);
            // Naming one resource again adds nothing but unpacking work.
            if (!offsetsRead.insert(offset).second) continue;
            BitmapFont f;
            FontFileResult r = ReadResourceWithin(data + offset, static_cast<size_t>(length), budget, f);
            // One bad resource fails the whole file. The fonts read so far are in `found`, so the
            // caller's list stays empty.
            if (r != FONTFILE_OK) return r;
            // Cannot wrap below zero: the read succeeded only because these bytes fitted the
            // budget.
            budget -= f.bits.size();
            found.push_back(std::move(f));
        }
    }
    if (found.empty()) return FONTFILE_NO_FONTS;
    fonts = std::move(found);
    return FONTFILE_OK;
}
