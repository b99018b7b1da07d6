// Writing bitmap font files, for the build-time font tool and the tests.
#include "platform/font_file.h"

#include <algorithm>

namespace {

struct Out {
    std::vector<uint8_t> bytes;

    size_t Size() const { return bytes.size(); }
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v) { U8(v); U8(v >> 8); }
    void U32(uint32_t v) { U16(v); U16(v >> 16); }
    void Text(const std::string& s, size_t field) {  // zero-padded fixed field
        for (size_t i = 0; i < field; ++i) U8(i < s.size() ? uint8_t(s[i]) : 0);
    }
    void CString(const std::string& s) { Text(s, s.size() + 1); }
    void Pascal(const std::string& s) {
        size_t n = std::min<size_t>(s.size(), 255);
        U8(static_cast<uint32_t>(n));
        Text(s, n);
    }
    void PutU16(size_t at, uint32_t v) {
        bytes[at] = uint8_t(v);
        bytes[at + 1] = uint8_t(v >> 8);
    }
    void PutU32(size_t at, uint32_t v) {
        PutU16(at, v & 0xFFFF);
        PutU16(at + 2, v >> 16);
    }
    void Align(unsigned shift) {
        while (bytes.size() % (size_t(1) << shift)) U8(0);
    }
};

}  // namespace

std::vector<uint8_t> WriteFontResource(const BitmapFont& f) {
    const bool v2 = f.version == 0x200;
    const size_t headerSize = v2 ? 118 : 148;
    const size_t count = f.glyphs.size();
    const size_t tableSize = (count + 1) * (v2 ? 4 : 6);
    const size_t bitsOffset = headerSize + tableSize;

    int widthBytes = 0;
    for (const BitmapGlyph& g : f.glyphs) widthBytes += BitmapFont::RowBytes(g);
    widthBytes = (widthBytes + 1) & ~1;

    Out o;
    o.U16(f.version);
    o.U32(0);  // size, patched below
    o.Text(f.copyright, 60);
    o.U16(f.type);
    o.U16(f.points);
    o.U16(f.vertRes);
    o.U16(f.horizRes);
    o.U16(f.ascent);
    o.U16(f.internalLeading);
    o.U16(f.externalLeading);
    o.U8(f.italic);
    o.U8(f.underline);
    o.U8(f.strikeOut);
    o.U16(f.weight);
    o.U8(f.charSet);
    o.U16(f.pixWidth);
    o.U16(f.pixHeight);
    o.U8(f.pitchAndFamily);
    o.U16(f.avgWidth);
    o.U16(f.maxWidth);
    o.U8(f.firstChar);
    o.U8(f.lastChar);
    o.U8(f.defaultChar);
    o.U8(f.breakChar);
    o.U16(static_cast<uint32_t>(widthBytes));
    o.U32(0);  // device name: none
    o.U32(0);  // face name offset, patched below
    o.U32(0);  // bits pointer (filled in by a loader, 0 in files)
    o.U32(static_cast<uint32_t>(bitsOffset));
    o.U8(0);
    if (!v2) {
        o.U32(f.pixWidth ? 1 : 2);  // fixed or proportional
        o.U16(0);
        o.U16(0);
        o.U16(0);
        o.U32(0);
        o.Text("", 16);
    }
    // Character table, then the spare entry the format allows for.
    size_t offset = bitsOffset;
    for (const BitmapGlyph& g : f.glyphs) {
        o.U16(g.width);
        v2 ? o.U16(static_cast<uint32_t>(offset)) : o.U32(static_cast<uint32_t>(offset));
        offset += static_cast<size_t>(BitmapFont::RowBytes(g)) * f.pixHeight;
    }
    o.U16(0);
    v2 ? o.U16(static_cast<uint32_t>(offset)) : o.U32(static_cast<uint32_t>(offset));
    if (v2 && offset > 0xFFFF) return {};  // version 2 offsets are 16 bits

    // Glyph bitmaps, column-major.
    for (const BitmapGlyph& g : f.glyphs) {
        int columns = BitmapFont::RowBytes(g);
        for (int c = 0; c < columns; ++c)
            for (int y = 0; y < f.pixHeight; ++y) o.U8(f.Row(g, y)[c]);
    }
    o.PutU32(105, static_cast<uint32_t>(o.Size()));
    o.CString(f.face.substr(0, 31));
    o.PutU32(2, static_cast<uint32_t>(o.Size()));
    return o.bytes;
}

std::vector<uint8_t> WriteFontFile(const std::vector<BitmapFont>& fonts, const std::string& module,
                                   const std::string& description) {
    constexpr unsigned SHIFT = 4;
    constexpr size_t NE = 0x40;
    std::vector<std::vector<uint8_t>> resources;
    for (const BitmapFont& f : fonts) resources.push_back(WriteFontResource(f));

    // The font directory: count, then per font its ordinal, the first 113
    // header bytes, the device name and the face name.
    Out dir;
    dir.U16(static_cast<uint32_t>(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        dir.U16(static_cast<uint32_t>(i + 1));
        const std::vector<uint8_t>& r = resources[i];
        dir.bytes.insert(dir.bytes.end(), r.begin(), r.begin() + std::min<size_t>(113, r.size()));
        dir.CString("");
        dir.CString(fonts[i].face.substr(0, 31));
    }

    Out o;
    // Old-style executable header: only the magic and the new header's offset.
    o.U16(0x5A4D);
    o.Text("", 0x3A);
    o.U32(static_cast<uint32_t>(NE));

    // New-style header; table offsets are patched once the tables are placed.
    o.U16(0x454E);
    o.U8(5);
    o.U8(10);
    o.Text("", 0x40 - 4);
    o.PutU16(NE + 0x0C, 0x8000);  // library module
    o.PutU16(NE + 0x32, SHIFT);
    o.bytes[NE + 0x36] = 2;       // target system
    o.PutU16(NE + 0x3E, 0x030A);  // expected system version

    // Resource table.
    const size_t resTable = o.Size();
    o.PutU16(NE + 0x22, static_cast<uint32_t>(resTable - NE));  // empty segment table
    o.PutU16(NE + 0x24, static_cast<uint32_t>(resTable - NE));
    o.U16(SHIFT);
    std::vector<size_t> slots;  // where each resource's offset and length go
    o.U16(0x8007);
    o.U16(1);
    o.U32(0);
    slots.push_back(o.Size());
    o.Text("", 4);
    o.U16(0x0C50);
    const size_t dirNameSlot = o.Size();
    o.U16(0);
    o.U32(0);
    o.U16(0x8008);
    o.U16(static_cast<uint32_t>(fonts.size()));
    o.U32(0);
    for (size_t i = 0; i < fonts.size(); ++i) {
        slots.push_back(o.Size());
        o.Text("", 4);
        o.U16(0x1C30);
        o.U16(static_cast<uint32_t>(0x8000 | (i + 1)));
        o.U32(0);
    }
    o.U16(0);
    o.PutU16(dirNameSlot, static_cast<uint32_t>(o.Size() - resTable));
    o.Pascal("FONTDIR");
    o.U8(0);

    // Resident names (the module name), module references and imported
    // names (none), entry table (empty), non-resident names (description).
    o.PutU16(NE + 0x26, static_cast<uint32_t>(o.Size() - NE));
    o.Pascal(module);
    o.U16(0);
    o.U8(0);
    o.PutU16(NE + 0x28, static_cast<uint32_t>(o.Size() - NE));
    o.PutU16(NE + 0x2A, static_cast<uint32_t>(o.Size() - NE));
    o.U8(0);
    o.PutU16(NE + 0x04, static_cast<uint32_t>(o.Size() - NE));
    o.PutU16(NE + 0x06, 2);
    o.U16(0);
    const size_t nonResident = o.Size();
    o.PutU32(NE + 0x2C, static_cast<uint32_t>(nonResident));
    o.Pascal(description);
    o.U16(0);
    o.U8(0);
    o.PutU16(NE + 0x20, static_cast<uint32_t>(o.Size() - nonResident));

    // The resources, each aligned and padded to whole units.
    auto place = [&](size_t slot, const std::vector<uint8_t>& data) {
        o.Align(SHIFT);
        o.PutU16(slot, static_cast<uint32_t>(o.Size() >> SHIFT));
        o.bytes.insert(o.bytes.end(), data.begin(), data.end());
        o.Align(SHIFT);
        o.PutU16(slot + 2, static_cast<uint32_t>((data.size() + (1u << SHIFT) - 1) >> SHIFT));
    };
    place(slots[0], dir.bytes);
    for (size_t i = 0; i < resources.size(); ++i) place(slots[i + 1], resources[i]);
    o.PutU16(NE + 0x34, static_cast<uint32_t>(resources.size() + 1));
    return o.bytes;
}
