// Device-independent bitmaps: reading headers safely, and converting bottom-up
// DIB rows of 1, 4, 8, 16, 24 and 32 bits to and from every bitmap format.
#include "platform/blit.h"
#include "platform/gdi_object.h"
#include "platform/pixel_format.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gdi {

namespace {

// A checked DIB header.
struct DibFormat {
    int width;
    int height;
    int bits;
    // Rows are padded to a multiple of four bytes.
    int rowBytes;
    int colours;           // entries of the colour table (bits <= 8)
    bool core;             // 12-byte header with 3-byte colours
    bool green6;           // 16 bits: 5-6-5 masks instead of 5-5-5
    // Points into the caller's BITMAPINFO, so a DibFormat must not outlive that block.
    const uint8_t* table;  // the colour table (RGBQUAD, RGBTRIPLE or WORD entries)
    // Writable although ParseDib takes a const block, because GetDIBits reports sizes back through
    // it.
    BITMAPINFOHEADER* header;  // null for core headers
};

// Assembles the little-endian value byte by byte, so p may have any alignment.
uint32_t Read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Fills out only on success; on false the caller's DibFormat is untouched. Accepts uncompressed
// images and the bit-field layouts tested below, with one plane and sides of 1 to 32767.
bool ParseDib(const BITMAPINFO* info, UINT usage, DibFormat* out) {
    if (!info || usage > DIB_PAL_COLORS) return false;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(info);
    DibFormat f{};
    // Both header kinds begin with their size, so this field can be read before the kind is known.
    uint32_t size = info->bmiHeader.biSize;
    uint32_t compression = BI_RGB, used = 0;
    int planes;
    if (size == sizeof(BITMAPCOREHEADER)) {
        const BITMAPCOREHEADER* c = reinterpret_cast<const BITMAPCOREHEADER*>(info);
        f.width = c->bcWidth;
        f.height = c->bcHeight;
        f.bits = c->bcBitCount;
        planes = c->bcPlanes;
        f.core = true;
    } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 1024) {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        // Tested while the values are still 32 bits wide. Negative heights, which mark top-down
        // images, are refused here, so the rest of the code can assume bottom-up rows.
        if (h.biWidth < 1 || h.biWidth > 32767 || h.biHeight < 1 || h.biHeight > 32767) return false;
        f.width = h.biWidth;
        f.height = h.biHeight;
        f.bits = h.biBitCount;
        planes = h.biPlanes;
        compression = h.biCompression;
        used = h.biClrUsed;
        f.header = const_cast<BITMAPINFOHEADER*>(&info->bmiHeader);
    } else {
        return false;
    }
    if (planes != 1 || f.width < 1 || f.width > 32767 || f.height < 1 || f.height > 32767) return false;
    if (f.bits != 1 && f.bits != 4 && f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) return false;
    const uint8_t* after = base + size;
    if (compression == BI_BITFIELDS) {
        // The three masks follow a 40-byte header, or lie inside a longer one.
        const uint8_t* m = size == sizeof(BITMAPINFOHEADER) ? after : base + 40;
        // With a 40-byte header the three masks take 12 bytes, and the colour table or pixels
        // start after them.
        if (size == sizeof(BITMAPINFOHEADER)) after += 12;
        uint32_t r = Read32(m), g = Read32(m + 4), b = Read32(m + 8);
        if (f.bits == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F) f.green6 = true;
        else if (f.bits == 16 && r == 0x7C00 && g == 0x03E0 && b == 0x001F) f.green6 = false;
        else if (!(f.bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF)) return false;
    } else if (compression != BI_RGB) {
        return false;
    }
    if (f.bits <= 8) {
        int full = 1 << f.bits;
        // A count of 0 means the full table. For 4 bits that is 16 entries; a count of 10 is kept
        // as 10, and 17 is refused.
        if (used > uint32_t(full)) return false;
        f.colours = (used && !f.core) ? int(used) : full;
    }
    f.table = after;
    // Rounds the bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 units, so 16 bytes. The limit on the width keeps the product within int.
    f.rowBytes = ((f.width * f.bits + 31) / 32) * 4;
    *out = f;
    return true;
}

// The leftmost pixel sits in the highest bits of a byte. At 1 bit, x = 10 reads byte 1 shifted
// right by 5; at 4 bits an even x is the high half.
uint32_t DibIndex(const uint8_t* row, int x, int bits) {
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 15u) : (row[x >> 1] >> 4);
    default: return row[x];
    }
}

// For the depths without a colour table. The bytes of 24 and 32-bit pixels are stored blue first,
// and the fourth byte of a 32-bit pixel is ignored.
COLORREF DibRgb(const DibFormat& f, const uint8_t* row, int x) {
    switch (f.bits) {
    case 16: {
        uint32_t v = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
        uint32_t r5, g, b5 = v & 31, r, gg;
        if (f.green6) {
            r5 = (v >> 11) & 31;
            g = (v >> 5) & 63;
            // The top bits are repeated at the bottom so that the full range is reached: 63
            // becomes 252 | 3 = 255 and 0 stays 0. The 5-bit channels do the same, 31 giving 248 |
            // 7 = 255.
            gg = (g << 2) | (g >> 4);
        } else {
            r5 = (v >> 10) & 31;
            g = (v >> 5) & 31;
            gg = (g << 3) | (g >> 2);
        }
        r = (r5 << 3) | (r5 >> 2);
        return RGB(BYTE(r), BYTE(gg), BYTE((b5 << 3) | (b5 >> 2)));
    }
    case 24: return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

COLORREF TableRgb(const DibFormat& f, int i) {
    // Entries are 3 bytes after a core header and 4 otherwise, in both cases blue, green, red.
    // Valid only for tables that hold colours, not palette indexes.
    const uint8_t* e = f.table + i * (f.core ? 3 : 4);
    return RGB(e[2], e[1], e[0]);
}

// A DC seen as drawing on another bitmap: the colour forms resolve against
// the DC's palette for that bitmap's format.
DcObj ViewFor(HDC hdc, BitmapObj* target) {
    // A plain value without a handle. The palette is borrowed from the DC and not retained, so the
    // view is meant for the length of one call.
    DcObj v{};
    const DcObj* dc = GetDcObj(hdc);
    v.surface = target;
    v.palette = dc ? dc->palette : StockObject(DEFAULT_PALETTE);
    v.textColor = dc ? dc->textColor : RGB(0, 0, 0);
    v.bkColor = dc ? dc->bkColor : RGB(255, 255, 255);
    return v;
}

// Nearest-match results are remembered per colour: images repeat colours.
class ColourCache {
public:
    template <class Fn>
    uint32_t Lookup(COLORREF rgb, Fn&& compute) {
        // The product wraps at 32 bits and its top 12 bits choose one of the 4096 slots. Colours
        // that share a slot overwrite each other, which costs a new computation but does not
        // change the result.
        Slot& s = slots_[(rgb * 2654435761u) >> 20];
        // The full flag is needed because an unused slot holds colour 0 and would otherwise pass
        // for black. Only the colour is the key, so one cache must serve one compute function.
        if (s.full && s.rgb == rgb) return s.value;
        s = Slot{rgb, compute(rgb), true};
        return s.value;
    }

private:
    struct Slot {
        COLORREF rgb;
        uint32_t value;
        bool full;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(4096);
};

// DIB rows to pixel values of a target format.
class DibReader {
public:
    // Converts the colour table once, so that Row needs just a lookup for each indexed pixel. The
    // view is kept by pointer and must outlive the reader.
    DibReader(const DibFormat& f, UINT usage, const DcObj* view) : f_(f), view_(view) {
        if (f.bits > 8) return;
        // All 256 entries are filled because an 8-bit pixel can hold an index the table lacks:
        // with 100 colours, index 200 finds black.
        lut_.assign(256, RgbToPixel(view->Format(), RGB(0, 0, 0)));  // indices past the table: black
        for (int i = 0; i < f.colours; ++i) {
            if (usage == DIB_PAL_COLORS) {
                WORD w;
                // Copied with memcpy since the table may lie at an odd address. Each entry is an
                // index into the DC's logical palette, not a colour.
                std::memcpy(&w, f.table + 2 * i, 2);
                lut_[size_t(i)] = ColorToPixel(view, PALETTEINDEX(w));
            } else {
                lut_[size_t(i)] = Match(TableRgb(f, i));
            }
        }
    }

    // Converts n pixels starting at column c0. The caller keeps c0 + n within the image width, as
    // no bounds are checked here.
    void Row(const uint8_t* row, int c0, int n, uint32_t* out) {
        for (int i = 0; i < n; ++i) {
            int x = c0 + i;
            out[i] = f_.bits <= 8 ? lut_[DibIndex(row, x, f_.bits)]
                                  : cache_.Lookup(DibRgb(f_, row, x), [&](COLORREF c) { return Match(c); });
        }
    }

private:
    // 8-bit targets take the nearest colour of the DC's palette.
    uint32_t Match(COLORREF rgb) const {
        // The high byte 2 marks a PALETTERGB colour, which asks for the nearest palette entry.
        if (view_->Format() == PixelFormat::Indexed8) return ColorToPixel(view_, 0x02000000u | rgb);
        return RgbToPixel(view_->Format(), rgb);
    }

    DibFormat f_;
    const DcObj* view_;
    std::vector<uint32_t> lut_;
    ColourCache cache_;
};

// Pixel values of a bitmap to DIB rows, with the colour table they need.
class DibWriter {
public:
    // Chooses how pixel values become table indexes and builds the matching table. DIB_PAL_COLORS
    // uses the logical palette at each indexed depth.
    DibWriter(const DibFormat& f, UINT usage, const DcObj* view, PixelFormat from) : f_(f), from_(from) {
        // Direct-colour DIBs have no table; Row converts their pixels without using kind_.
        if (f.bits > 8) return;
        const int full = 1 << f.bits;
        table_.assign(size_t(full), RGBQUAD{0, 0, 0, 0});
        const PixelFormatInfo& info = FormatInfo(from);
        // A 16-colour bitmap fits an 8-bit DIB, 16 <= 256, but a 256-colour one does not fit 4
        // bits and goes on to the cases below.
        if (usage == DIB_RGB_COLORS && info.indexed && (1 << info.depth) <= full) {
            // The bitmap's own colours fit: copy them and keep the values.
            kind_ = Own;
            for (uint32_t v = 0; v <= info.valueMask; ++v) table_[v] = Quad(PixelToRgb(from, v));
        } else if (usage == DIB_RGB_COLORS && f.bits == 1) {
            kind_ = Mono;
            // Entry 0 stays black from the assign above, matching the 0 and 1 that Index produces
            // for this kind.
            table_[1] = RGBQUAD{255, 255, 255, 0};
        } else {
            // The DC's logical palette, padded with zeros; each pixel its nearest entry.
            kind_ = Logical;
            PaletteObj* p = DcPalette(view);
            // Cutting the copy to the table size keeps the nearest index within the DIB's depth.
            // For 4 bits only the first 16 palette entries take part.
            int n = std::min(full, int(p->entries.size()));
            palette_.entries.assign(p->entries.begin(), p->entries.begin() + n);
            for (int i = 0; i < n; ++i) {
                const PALETTEENTRY& e = palette_.entries[size_t(i)];
                table_[size_t(i)] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
            }
        }
        usage_ = usage;
    }

    // Writes through the caller's BITMAPINFO, and always the full table of 2 to the power of bits
    // entries. An 8-bit DIB therefore needs room for 1024 bytes of RGBQUAD, 768 after a core
    // header, or 512 as palette indexes.
    void WriteTable(const DibFormat& f) const {
        if (f.bits > 8) return;
        uint8_t* t = const_cast<uint8_t*>(f.table);
        for (size_t i = 0; i < table_.size(); ++i) {
            if (usage_ == DIB_PAL_COLORS) {
                // The table is the identity 0, 1, 2 and so on, since the pixels already are
                // logical palette indexes.
                WORD w = WORD(i);
                std::memcpy(t + 2 * i, &w, 2);
            } else if (f.core) {
                RGBTRIPLE c = {table_[i].rgbBlue, table_[i].rgbGreen, table_[i].rgbRed};
                std::memcpy(t + 3 * i, &c, 3);
            } else {
                std::memcpy(t + 4 * i, &table_[i], 4);
            }
        }
    }

    // Pixels of 1 and 4 bits are merged in with OR, so the row must be zeroed beforehand. Two
    // 4-bit pixels 3 and 10 make the byte 0x3A.
    void Row(const uint32_t* values, int n, uint8_t* row) {
        for (int x = 0; x < n; ++x) {
            uint32_t v = values[x];
            if (f_.bits <= 8) {
                uint32_t i = Index(v);
                if (f_.bits == 8) row[x] = uint8_t(i);
                else if (f_.bits == 4) row[x >> 1] |= uint8_t((x & 1) ? i : i << 4);
                else row[x >> 3] |= uint8_t(i << (7 - (x & 7)));
                continue;
            }
            COLORREF c = PixelToRgb(from_, v);
            if (f_.bits == 16) {
                // Drops the low bits of each channel: white becomes 0xFFFF in 5-6-5 and 0x7FFF in
                // 5-5-5.
                uint32_t w = f_.green6 ? ((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3)
                                       : ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3);
                row[2 * x] = uint8_t(w);
                row[2 * x + 1] = uint8_t(w >> 8);
            } else {
                int bpp = f_.bits / 8;
                row[bpp * x] = GetBValue(c);
                row[bpp * x + 1] = GetGValue(c);
                row[bpp * x + 2] = GetRValue(c);
                if (bpp == 4) row[4 * x + 3] = 0;
            }
        }
    }

private:
    static RGBQUAD Quad(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

    // Own values pass unchanged because the table was copied in the same order. The other kinds go
    // through the colour, and the palette search is cached.
    uint32_t Index(uint32_t v) {
        switch (kind_) {
        case Own: return v;
        case Mono: return RgbToPixel(PixelFormat::Mono1, PixelToRgb(from_, v));
        case Logical: break;
        }
        return cache_.Lookup(PixelToRgb(from_, v), [&](COLORREF c) { return uint32_t(NearestEntry(&palette_, c)); });
    }

    enum Kind : uint8_t { Own, Mono, Logical };
    DibFormat f_;
    PixelFormat from_;
    Kind kind_ = Own;
    UINT usage_ = DIB_RGB_COLORS;
    std::vector<RGBQUAD> table_;
    PaletteObj palette_{};
    ColourCache cache_;
};

// The rows [first, first + count) of a DIB counted from the bottom that
// exist: those of [start, start + lines) inside the image.
int AvailableLines(const DibFormat& f, UINT start, UINT lines) {
    // Tested first because the unsigned subtraction below would wrap. For height 100 and start 90,
    // a request for 20 lines gives 10.
    if (start >= UINT(f.height)) return 0;
    return int(std::min<UINT>(lines, UINT(f.height) - start));
}

}  // namespace

}  // namespace gdi

using namespace gdi;

// Returns the number of DIB lines covered, or 0 when the bitmap or header is refused. With null
// bits it still fills in the colour table and header, so a caller can learn the sizes first.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    BitmapObj* bm = Get<BitmapObj>(bitmap);
    DibFormat f;
    if (!bm || !ParseDib(info, usage, &f)) return 0;
    DcObj view = ViewFor(hdc, bm);
    DibWriter writer(f, usage, &view, bm->format);
    writer.WriteTable(f);
    if (f.header) {
        // Covers the whole image, not just the requested lines. The colour count is reset to 0
        // because WriteTable wrote a full table.
        f.header->biSizeImage = uint32_t(f.rowBytes) * uint32_t(f.height);
        f.header->biClrUsed = 0;
        f.header->biClrImportant = 0;
    }
    int n = AvailableLines(f, start, lines);
    if (!bits) return n;
    uint8_t* out = static_cast<uint8_t*>(bits);
    std::vector<uint32_t> values(size_t(f.width), 0);
    int cols = std::min(f.width, int(bm->width));
    for (int i = 0; i < n; ++i) {
        uint8_t* row = out + size_t(i) * size_t(f.rowBytes);
        // Clears the padding and the pixels beyond the bitmap's width, and gives writer.Row the
        // zeroed bytes it merges into.
        std::memset(row, 0, size_t(f.rowBytes));
        int y = f.height - 1 - int(start) - i;  // bitmap row of DIB line start + i
        // A DIB taller than the bitmap is aligned at the top. For heights 100 and 80, the first 20
        // lines from the bottom have no bitmap row and stay zero.
        if (y < 0 || y >= bm->height) continue;
        ReadRow(*bm, y, 0, cols, values.data());
        writer.Row(values.data(), cols, row);
    }
    return n;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
    BitmapObj* bm = Get<BitmapObj>(bitmap);
    DibFormat f;
    if (!bm || !bits || !ParseDib(info, usage, &f)) return 0;
    DcObj view = ViewFor(hdc, bm);
    DibReader reader(f, usage, &view);
    int n = AvailableLines(f, start, lines);
    int cols = std::min(f.width, int(bm->width));
    std::vector<uint32_t> values(static_cast<size_t>(cols));
    const uint8_t* in = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < n; ++i) {
        int y = f.height - 1 - int(start) - i;
        if (y < 0 || y >= bm->height) continue;
        reader.Row(in + size_t(i) * size_t(f.rowBytes), 0, cols, values.data());
        // 0xCC is the operation code of SRCCOPY, so the pixels replace what was there.
        WriteRow(*bm, y, 0, cols, values.data(), 0xCC, nullptr);
    }
    return n;
}

// The pixels are copied without scaling. bits holds only the lines from start on, so an image can
// be drawn in bands by repeating the call with the same rectangle and a new start.
int SetDIBitsToDevice(HDC hdc, int x, int y, int w, int h, int sx, int sy, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    DcObj* dc = GetDcObj(hdc);
    DibFormat f;
    if (!dc || !bits || !ParseDib(info, usage, &f)) return 0;
    int n = AvailableLines(f, start, lines);
    w = Coord16(w);
    h = Coord16(h);
    // Negative sizes do not mirror here, they draw nothing. The line count is still returned, as
    // it is when the clip hides the image.
    if (w <= 0 || h <= 0 || n == 0) return n;
    DibReader reader(f, usage, dc);
    // Destination row i shows DIB line sy + h - 1 - i (lines count from the bottom).
    int c0 = std::max(Coord16(sx), 0), c1 = std::min(Coord16(sx) + w, f.width);
    if (c0 >= c1) return n;
    // Columns cut off at the left move the destination by the same amount: sx = -5 and w = 20 read
    // columns 0 to 14 and draw from x + 5.
    int dx0 = dc->SurfaceX(Coord16(x)) + (c0 - Coord16(sx)), dy0 = dc->SurfaceY(Coord16(y));
    std::vector<uint32_t> values(size_t(c1 - c0));
    const uint8_t* in = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < h; ++i) {
        int line = Coord16(sy) + h - 1 - i;
        // Lines outside this band are skipped and their destination rows left alone, for another
        // call to fill.
        if (line < int(start) || line >= int(start) + n) continue;
        int dy = dy0 + i;
        if (dy < dc->clipBox.top || dy >= dc->clipBox.bottom) continue;
        reader.Row(in + size_t(line - int(start)) * size_t(f.rowBytes), c0, c1 - c0, values.data());
        // Spans come in surface coordinates, so a - dx0 finds the first visible pixel in values.
        ForEachClipSpan(dc, dy, dx0, dx0 + (c1 - c0), [&](int a, int b) {
            WriteRow(*dc->surface, dy, a, b, values.data() + (a - dx0), 0xCC, nullptr);
        });
    }
    return n;
}

// Works in two steps: the source part is converted into a temporary bitmap, which StretchBitmap
// then scales. bits must hold the whole image, as there is no start line. Returns the source lines
// used, or 0 on failure.
int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    DcObj* dc = GetDcObj(hdc);
    DibFormat f;
    if (!dc || !bits || !ParseDib(info, usage, &f)) return 0;
    sx = Coord16(sx);
    sy = Coord16(sy);
    sw = Coord16(sw);
    sh = Coord16(sh);
    // The source rectangle in order, within the image.
    int left = sw < 0 ? sx + sw : sx, bottom = sh < 0 ? sy + sh : sy;
    int aw = sw < 0 ? -sw : sw, ah = sh < 0 ? -sh : sh;
    // A source rectangle reaching outside the image is refused, not trimmed, so the loop reads
    // only rows and columns that exist.
    if (aw == 0 || ah == 0 || left < 0 || bottom < 0 || left + aw > f.width || bottom + ah > f.height) return 0;
    // The source part as a bitmap of the destination's format, top row first.
    BitmapObj* tmp = NewBitmap(dc->Format(), aw, ah);
    if (!tmp) return 0;
    DibReader reader(f, usage, dc);
    std::vector<uint32_t> values(static_cast<size_t>(aw));
    const uint8_t* in = static_cast<const uint8_t*>(bits);
    for (int r = 0; r < ah; ++r) {
        int line = bottom + ah - 1 - r;
        reader.Row(in + size_t(line) * size_t(f.rowBytes), left, aw, values.data());
        WriteRow(*tmp, r, 0, aw, values.data(), 0xCC, nullptr);
    }
    // The temporary bitmap starts at the source rectangle's corner, so its offsets are 0. A
    // mirrored axis starts at the far edge and runs back: sw = -10 begins at 10.
    StretchBitmap(dc, dc->SurfaceX(Coord16(x)), dc->SurfaceY(Coord16(y)), Coord16(w), Coord16(h), *tmp, nullptr,
                  sw < 0 ? aw : 0, sh < 0 ? ah : 0, sw, sh, RopCode(rop));
    DeleteBitmapObj(tmp);
    return ah;
}

// The header gives only the size; the pixel layout comes from info, and the format follows hdc.
// The result of SetDIBits is not checked, so a bitmap is returned even when no pixels could be
// converted.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    DibFormat f;
    if (!header || !ParseDib(reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, &f)) return 0;
    HBITMAP h = CreateCompatibleBitmap(hdc, f.width, f.height);
    if (h && (init & CBM_INIT) && bits && info) SetDIBits(hdc, h, 0, UINT(f.height), bits, info, usage);
    return h;
}

// Takes one block with header, masks, colour table and pixels back to back. Returns 0 when the
// block is too short for what its header announces.
HBITMAP CreateBitmapFromPackedDib(HDC hdc, const void* packed, size_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(packed);
    if (!p || bytes < sizeof(BITMAPCOREHEADER)) return 0;
    uint32_t size = Read32(p);
    bool info = size >= sizeof(BITMAPINFOHEADER);
    // The header and its masks must lie inside the block before they are read.
    if (size != sizeof(BITMAPCOREHEADER) && !info) return 0;
    if (size > bytes) return 0;
    // Bit-field masks lie after a 40-byte header, or in bytes 40 to 51 of a longer one.
    if (info && Read32(p + 16) == BI_BITFIELDS && bytes < sizeof(BITMAPINFOHEADER) + 12) return 0;
    // Resource bytes need not be aligned for the header's fields.
    std::vector<uint32_t> aligned((bytes + 3) / 4);
    // The vector is rounded up to whole words: 41 bytes take 11 words.
    std::memcpy(aligned.data(), p, bytes);
    const uint8_t* copy = reinterpret_cast<const uint8_t*>(aligned.data());
    const BITMAPINFO* dib = reinterpret_cast<const BITMAPINFO*>(copy);
    DibFormat f;
    if (!ParseDib(dib, DIB_RGB_COLORS, &f)) return 0;
    // The pixels follow the table directly. An 8-bit image with a 40-byte header and full table
    // has them at 40 + 256 * 4 = 1064; a 4-bit core one at 12 + 16 * 3 = 60.
    size_t offset = size_t(f.table - copy) + size_t(f.colours) * (f.core ? 3 : 4);
    // offset is compared first so that bytes - offset cannot wrap below zero.
    if (offset > bytes || size_t(f.rowBytes) * size_t(f.height) > bytes - offset) return 0;
    // The pixels are converted during this call, so the aligned copy may go away on return.
    return CreateDIBitmap(hdc, &dib->bmiHeader, CBM_INIT, copy + offset, dib, DIB_RGB_COLORS);
}
