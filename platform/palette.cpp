// Logical palettes, the system palette of 8-bit screens, realisation, and
// the colour forms (RGB, PALETTERGB, PALETTEINDEX) a DC resolves to pixels.
#include "platform/gdi_object.h"
#include "platform/pixel_format.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {

// The 20 static colours: the first ten at 0-9, the last ten at 246-255.
const PALETTEENTRY STATIC_COLOURS[20] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// Slots 10 to 245 are shared out among palettes; those on either side hold the static colours and
// are never handed out by PlaceEntry.
constexpr int FIRST_FREE = 10;
constexpr int LAST_FREE = 245;

// A slot counts for matching only while its used flag is set. Its colour may stay behind after the
// flag is cleared, so both arrays must be read together.
struct SystemPaletteState {
    PALETTEENTRY entries[256];
    bool used[256];
};
SystemPaletteState g_system;
PaletteChangeHook g_changeHook = nullptr;
ForegroundHook g_foregroundHook = nullptr;

bool IsStatic(int i) { return i < FIRST_FREE || i > LAST_FREE; }

COLORREF EntryRgb(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// A null buffer asks for the size needed. Otherwise the result is the number of entries as one
// WORD, not the entries themselves, and a buffer too small for it gives 0.
int GetPaletteInfo(const void* data, int size, void* out) {
    if (!out) return int(sizeof(WORD));
    if (size < int(sizeof(WORD))) return 0;
    WORD n = WORD(static_cast<const PaletteObj*>(data)->entries.size());
    std::memcpy(out, &n, sizeof n);
    return int(sizeof n);
}

const GdiObjectOps PALETTE_OPS = {[](void* d) { delete static_cast<PaletteObj*>(d); }, GetPaletteInfo};

// The handle owns the new object and PALETTE_OPS deletes it; if no handle can be had, it is
// deleted here. The map gets one slot per entry from the start.
HPALETTE NewPalette(const PALETTEENTRY* entries, int count) {
    PaletteObj* p = new PaletteObj{};
    p->entries.assign(entries, entries + count);
    p->map.assign(size_t(count), 0);
    HPALETTE h = NewObject(OBJ_PAL, p, &PALETTE_OPS);
    if (!h) delete p;
    return h;
}

// Places a palette entry in the system palette: an exact colour already
// there is shared unless the entry asks for a slot of its own; otherwise the
// first free slot takes it; when none is left, the nearest colour in use.
uint8_t PlaceEntry(const PALETTEENTRY& e) {
    // An explicit entry carries a system index in its red byte, not a colour, so nothing is
    // placed.
    if (e.peFlags & PC_EXPLICIT) return uint8_t(e.peRed);
    COLORREF rgb = EntryRgb(e);
    // A reserved pure red takes a free slot even though slot 249 already holds that colour;
    // without the flags it would share 249.
    if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
        for (int i = 0; i < 256; ++i)
            if (g_system.used[i] && EntryRgb(g_system.entries[i]) == rgb) return uint8_t(i);
    }
    for (int i = FIRST_FREE; i <= LAST_FREE; ++i) {
        if (!g_system.used[i]) {
            g_system.used[i] = true;
            // The flags are stored as 0, so the byte comparison in RealizePalette sees changes of
            // colour only.
            g_system.entries[i] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
            return uint8_t(i);
        }
    }
    return NearestSystemIndex(rgb, false);
}

}  // namespace

void ResetSystemPalette() {
    // Clearing everything also frees the slots given to palettes. Maps already built from them are
    // not touched here.
    std::memset(&g_system, 0, sizeof g_system);
    for (int i = 0; i < 10; ++i) {
        g_system.entries[i] = STATIC_COLOURS[i];
        g_system.entries[246 + i] = STATIC_COLOURS[10 + i];
        g_system.used[i] = g_system.used[246 + i] = true;
    }
}

HPALETTE CreateDefaultPalette() { return NewPalette(STATIC_COLOURS, 20); }

const PALETTEENTRY* SystemPalette() { return g_system.entries; }

// On equal distance the lowest index wins, and with no slot in use the answer is 0. With
// staticOnly, only slots 0 to 9 and 246 to 255 compete.
uint8_t NearestSystemIndex(COLORREF rgb, bool staticOnly) {
    int best = 0;
    uint32_t bestDist = UINT32_MAX;
    for (int i = 0; i < 256; ++i) {
        if (!g_system.used[i] || (staticOnly && !IsStatic(i))) continue;
        uint32_t d = ColourDistance(rgb, EntryRgb(g_system.entries[i]));
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return uint8_t(best);
}

void SetPaletteChangeHook(PaletteChangeHook hook) { g_changeHook = hook; }
void SetForegroundHook(ForegroundHook hook) { g_foregroundHook = hook; }

// A DC whose palette handle no longer names a palette falls back to the stock one.
PaletteObj* DcPalette(const DcObj* dc) {
    PaletteObj* p = Get<PaletteObj>(dc->palette);
    return p ? p : Get<PaletteObj>(StockObject(DEFAULT_PALETTE));
}

// Gives an index into the logical palette, not the system palette; the first of several equally
// near entries wins.
int NearestEntry(const PaletteObj* p, COLORREF rgb) {
    int best = 0;
    uint32_t bestDist = UINT32_MAX;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        uint32_t d = ColourDistance(rgb, EntryRgb(p->entries[i]));
        if (d < bestDist) {
            bestDist = d;
            best = int(i);
        }
    }
    return best;
}

// After realisation the stored map answers, so an entry reaches the slot it was given. Before that
// the nearest system colour is searched on each call. The index must lie within the palette, which
// ColorToPixel makes sure of.
uint8_t MapPaletteEntry(PaletteObj* p, int index) {
    if (p->mapped) return p->map[size_t(index)];
    const PALETTEENTRY& e = p->entries[size_t(index)];
    if (e.peFlags & PC_EXPLICIT) return uint8_t(e.peRed);
    return NearestSystemIndex(EntryRgb(e), false);
}

// The top byte picks the form: 0x01000005 means palette entry 5, 0x020000FF means the palette's
// nearest entry to pure red, and any other tag is plain RGB.
uint32_t ColorToPixel(const DcObj* dc, COLORREF colour) {
    PixelFormat f = dc->Format();
    uint32_t tag = colour >> 24;
    COLORREF rgb = colour & 0xFFFFFF;
    if (tag == 1 || tag == 2) {
        PaletteObj* p = DcPalette(dc);
        int index;
        if (tag == 1) {
            index = int(colour & 0xFFFF);
            // An index past the end of the palette means its first entry.
            if (index >= int(p->entries.size())) index = 0;
        } else {
            index = NearestEntry(p, rgb);
        }
        if (f == PixelFormat::Indexed8) return MapPaletteEntry(p, index);
        // An explicit entry names a hardware index on any indexed format.
        if (tag == 1 && FormatInfo(f).indexed && (p->entries[size_t(index)].peFlags & PC_EXPLICIT))
            return p->entries[size_t(index)].peRed & FormatInfo(f).valueMask;
        // Only an index needs its colour looked up. A PALETTERGB colour goes on unchanged on
        // formats other than 8-bit, where no palette match is needed.
        if (tag == 1) rgb = EntryRgb(p->entries[size_t(index)]);
    }
    return RgbToPixel(f, rgb);
}

}  // namespace gdi

using namespace gdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    EnsureStarted();
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
        palette->palNumEntries > 1024)
        return 0;
    return NewPalette(palette->palPalEntry, palette->palNumEntries);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc || !Get<PaletteObj>(palette) || !IsSelectable(palette)) return 0;
    HPALETTE old = dc->palette;
    // Set even when the same palette is selected again, so that such a call can change how the
    // next RealizePalette ranks this DC.
    dc->paletteBackground = forceBackground != FALSE;
    if (old != palette) {
        // The new palette is retained before the old one is let go, so the DC holds a counted
        // reference throughout.
        RetainObject(palette);
        dc->palette = palette;
        ReleaseObject(old);
    }
    return old;
}

// Returns how many system slots changed colour, not how many entries were mapped. A palette that
// finds all its colours in place gives 0.
UINT RealizePalette(HDC hdc) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0;
    PaletteObj* p = DcPalette(dc);
    if (ScreenFormat() != PixelFormat::Indexed8 || dc->palette == StockObject(DEFAULT_PALETTE)) {
        // Nothing to place: every colour maps to the nearest one there is.
        p->mapped = false;
        return 0;
    }
    // A memory DC never counts as foreground. A DC without a window does, and so does any window
    // while no hook is set, unless the palette was selected as background.
    bool foreground = !dc->paletteBackground && dc->kind != DcKind::Memory &&
                      (dc->window == 0 || !g_foregroundHook || g_foregroundHook(dc->window));
    PALETTEENTRY before[256];
    std::memcpy(before, g_system.entries, sizeof before);
    if (foreground) {
        // The foreground palette takes over every free slot.
        for (int i = FIRST_FREE; i <= LAST_FREE; ++i) g_system.used[i] = false;
    }
    // Entries are placed in order, so early ones have first claim on the slots. With all 236 free,
    // 256 different new colours fill them with the first 236, and the last 20 settle for the
    // nearest colour.
    for (size_t i = 0; i < p->entries.size(); ++i) p->map[i] = PlaceEntry(p->entries[i]);
    p->mapped = true;
    UINT changed = 0;
    for (int i = 0; i < 256; ++i)
        if (std::memcmp(&before[i], &g_system.entries[i], sizeof(PALETTEENTRY)) != 0) ++changed;
    // The hook runs last, so that drawing done from it finds the finished map.
    if (changed && g_changeHook) g_changeHook(dc->window);
    return changed;
}

// The colour is turned into a pixel and back, which shows what the DC's format and palette would
// really display.
COLORREF GetNearestColor(HDC hdc, COLORREF colour) {
    DcObj* dc = GetDcObj(hdc);
    if (!dc) return 0xFFFFFFFFu;
    return PixelToRgb(dc->Format(), ColorToPixel(dc, colour));
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    PaletteObj* p = Get<PaletteObj>(palette);
    if (!p) return 0xFFFFFFFFu;
    return UINT(NearestEntry(p, colour & 0xFFFFFF));
}

// Without a buffer the result is the size of the whole palette, whatever start and count say.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    PaletteObj* p = Get<PaletteObj>(palette);
    if (!p) return 0;
    UINT size = UINT(p->entries.size());
    if (!entries) return size;
    if (start >= size) return 0;
    // Since start is below size, the subtraction cannot wrap. Asking for 20 entries from 250 of
    // 256 copies 6.
    UINT n = std::min(count, size - start);
    std::memcpy(entries, &p->entries[start], n * sizeof(PALETTEENTRY));
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    PaletteObj* p = Get<PaletteObj>(palette);
    // The stock palette is refused because every DC without a palette of its own falls back to it.
    if (!p || !entries || palette == StockObject(DEFAULT_PALETTE)) return 0;
    UINT size = UINT(p->entries.size());
    if (start >= size) return 0;
    UINT n = std::min(count, size - start);
    std::memcpy(&p->entries[start], entries, n * sizeof(PALETTEENTRY));
    // The new colours are placed at the next realisation.
    p->mapped = false;
    return n;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
    PaletteObj* p = Get<PaletteObj>(palette);
    if (!p || count == 0 || count > 1024 || palette == StockObject(DEFAULT_PALETTE)) return FALSE;
    // Growing adds black entries and shrinking drops the last ones. The map must keep the same
    // length, as RealizePalette writes one map slot per entry.
    p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    p->map.resize(count, 0);
    p->mapped = false;
    return TRUE;
}

// Only an 8-bit screen has a system palette to read. The copy includes slots not in use.
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries) {
    if (!GetDcObj(hdc) || ScreenFormat() != PixelFormat::Indexed8) return 0;
    if (!entries) return 256;
    if (start >= 256) return 0;
    UINT n = std::min(count, 256 - start);
    std::memcpy(entries, &g_system.entries[start], n * sizeof(PALETTEENTRY));
    return n;
}
