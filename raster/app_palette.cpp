/*
 * Reduces colours to a 6 x 6 x 6 cube or to a display's own pixel values. The cube and its
 * per-channel lookup tables are built together on first use, and quantising, dithering and the GDI
 * palette all draw on them. Matching against a device list keeps no state: it packs four pixel
 * values into one word, which the pattern functions spread into 32-bit fills. RealizeAppPalette
 * does nothing until CreateAppPalette has made a handle.
 */
#include "raster/app_palette.h"

#include <algorithm>
#include <cstdlib>

#include "core/array.h"

namespace {

// Brightest first, so index 0 is white and index 215, with each channel at level 5, is black.
constexpr uint16_t LEVELS[6] = {0xFFFF, 0xE000, 0xC000, 0x8000, 0x4000, 0x0000};

O_Array* appColours = nullptr;
// Entries already carry their channel's weight of 36, 6 or 1, so an index is the sum of three
// lookups.
uint32_t redLevel[256], greenLevel[256], blueLevel[256];

}  // namespace

void BuildAppPalette() {
    if (appColours) return;
    O_Array* list = new O_Array;
    if (!list) return;
    if (list->Init(APP_PALETTE_SIZE, sizeof(Colour), 1) != 0) {
        list->Destroy();
        return;
    }
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                Colour c{LEVELS[r], LEVELS[g], LEVELS[b]};
                list->Set(36 * r + 6 * g + b, &c);
            }
    // Each 8-bit value goes to the nearer level by high byte, halfway to the darker.
    for (int k = 0; k < 5; ++k) {
        int hi = LEVELS[k] >> 8, lo = LEVELS[k + 1] >> 8, mid = (hi + lo) / 2;
        for (int v = hi; v >= lo; --v) {
            // Between 0xFF and 0xE0 mid is 239, so 240 gets level 0 and 239 gets level 1. A value
            // shared by two spans is written twice with the same level.
            uint32_t level = v > mid ? k : k + 1;
            redLevel[v] = level * 36;
            greenLevel[v] = level * 6;
            blueLevel[v] = level;
        }
    }
    // Set last, because a non-null list tells later calls that the tables are filled; after a
    // failed Init the next call tries again.
    appColours = list;
}

O_Array* AppColourList() {
    BuildAppPalette();
    return appColours;
}

uint16_t NearestAppPaletteIndex(const Colour& c) {
    BuildAppPalette();
    return uint16_t(redLevel[c.red >> 8] + greenLevel[c.green >> 8] + blueLevel[c.blue >> 8]);
}

void AppPaletteColour(Colour* out, int32_t index) {
    O_Array* list = AppColourList();
    // Pixmap pixels and texels can hold any byte: outside the palette is black.
    if (index < 0 || index >= APP_PALETTE_SIZE) index = APP_PALETTE_BLACK;
    if (!list || list->Get(index, out) != 0) *out = Colour{0, 0, 0};
}

void DitherToAppPalette(const Colour& colour, uint8_t* out0, uint8_t* out1, uint8_t* out2,
                        uint8_t* out3) {
    uint8_t* out[4] = {out0, out1, out2, out3};
    const int32_t t[3] = {colour.red, colour.green, colour.blue};
    int32_t e[3] = {0, 0, 0};
    Colour w = colour;
    for (int i = 0; i < 4; ++i) {
        uint16_t index = NearestAppPaletteIndex(w);
        Colour p;
        AppPaletteColour(&p, index);
        const int32_t pc[3] = {p.red, p.green, p.blue};
        uint16_t* wc[3] = {&w.red, &w.green, &w.blue};
        for (int k = 0; k < 3; ++k) {
            // The error adds up unclamped over the four picks. A grey of 0xD000 first picks
            // 0xC000, leaving 0x1000, then 0xE000, which cancels it, so the indices are 86, 43,
            // 86, 43.
            e[k] += t[k] - pc[k];
            *wc[k] = uint16_t(std::clamp(t[k] + e[k], 0, 0xFFFF));
        }
        *out[i] = uint8_t(index);
    }
}

int32_t ColourCacheCell(const Colour& c) {
    // Rounding lets a channel reach 16, as (255 + 8) >> 4 does, hence 17 steps per channel and a
    // highest cell of 4912.
    return (((c.red >> 8) + 8) >> 4) * 289 + (((c.green >> 8) + 8) >> 4) * 17 +
           (((c.blue >> 8) + 8) >> 4);
}

uint32_t MatchInDeviceList(const DeviceColour* list, int32_t count, const Colour& c) {
    if (count <= 0) return 0;
    // The target is the centre of the colour's cache cell, so a whole cell
    // shares one answer.
    const int16_t t[3] = {int16_t(((c.red >> 8) + 8) & 0xFFF0), int16_t(((c.green >> 8) + 8) & 0xFFF0),
                          int16_t(((c.blue >> 8) + 8) & 0xFFF0)};
    int16_t w[3] = {t[0], t[1], t[2]};
    uint32_t result = 0;
    for (int pass = 0; pass < 4; ++pass) {
        int best = 0, bestDistance = 198000;
        for (int32_t i = 0; i < count; ++i) {
            int d = std::abs(list[i].red - w[0]) + std::abs(list[i].green - w[1]) +
                    std::abs(list[i].blue - w[2]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        const DeviceColour& e = list[best];
        w[0] = int16_t(w[0] + t[0] - e.red);
        w[1] = int16_t(w[1] + t[1] - e.green);
        w[2] = int16_t(w[2] + t[2] - e.blue);
        // The first pass ends up in the top byte and the fourth in the lowest.
        result = (result << 8) | (e.value & 0xFF);
    }
    return result;
}

namespace {

struct Cell {
    uint32_t a, b, c, d;
};

Cell CellOf(uint32_t match) {
    return {match >> 24, (match >> 16) & 0xFF, (match >> 8) & 0xFF, match & 0xFF};
}

}  // namespace

// Values b and a alternate in the upper 16 bits, c and d in the lower, each cut to s bits. At s =
// 1, match 0x01000100 gives 0x5555AAAA, a checkerboard; at s = 8, 0x11223344 becomes 0x22113344.
uint32_t DitherPatternOf(uint32_t match, int s) {
    Cell m = CellOf(match);
    switch (s) {
    case 1: {
        uint32_t hi = ((m.b & 1) << 1 | (m.a & 1)) * 0x5555u;
        uint32_t lo = ((m.c & 1) << 1 | (m.d & 1)) * 0x5555u;
        return hi << 16 | lo;
    }
    case 2: {
        uint32_t hi = ((m.b & 3) << 2 | (m.a & 3)) * 0x1111u;
        uint32_t lo = ((m.c & 3) << 2 | (m.d & 3)) * 0x1111u;
        return hi << 16 | lo;
    }
    case 4: {
        uint32_t hi = ((m.b & 0xF) << 4 | (m.a & 0xF)) * 0x0101u;
        uint32_t lo = ((m.c & 0xF) << 4 | (m.d & 0xF)) * 0x0101u;
        return hi << 16 | lo;
    }
    case 8:
        return (m.b << 8 | m.a) << 16 | (m.c << 8 | m.d);
    default:
        return match;
    }
}

uint32_t SolidPatternOf(uint32_t match, int s) {
    Cell m = CellOf(match);
    switch (s) {
    case 1: return (m.b & 1) ? 0xFFFFFFFFu : 0;  // the second value, as the display code always did
    // The multiplier repeats the first pass's low bits in each pixel: 2 becomes 0xAAAAAAAA.
    case 2: return (m.a & 3) * 0x55555555u;
    case 4: return (m.a & 0xF) * 0x11111111u;
    case 8: return m.a * 0x01010101u;
    default: return match;
    }
}

// ---- The palette on the platform ------------------------------------------------

#include <vector>

#include "platform/gdi.h"
#include "raster/drawable.h"

namespace {
HPALETTE appPalette = 0;
}

HPALETTE AppPaletteHandle() { return appPalette; }

uint16_t CreateAppPalette() {
    O_Array* list = AppColourList();
    if (!list) return 0;
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * APP_PALETTE_SIZE);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = APP_PALETTE_SIZE;
    for (int i = 0; i < APP_PALETTE_SIZE; ++i) {
        Colour c;
        list->Get(i, &c);
        lp->palPalEntry[i] = {BYTE(c.red >> 8), BYTE(c.green >> 8), BYTE(c.blue >> 8), 0};
    }
    appPalette = CreatePalette(lp);
    if (!appPalette) return 0;
    HDC screen = GetDrawingDC(0);
    HPALETTE previous = SelectPalette(screen, appPalette, 0);
    uint16_t changed = uint16_t(RealizePalette(screen));
    // The previous palette goes back before the release, so the DC does not keep the application
    // palette selected.
    SelectPalette(screen, previous, 1);
    ReleaseDrawingDC(0, screen);
    return changed;
}

uint16_t RealizeAppPalette(HWND window) {
    if (!appPalette) return 0;
    HDC dc = GetDrawingDC(window);
    HPALETTE previous = SelectPalette(dc, appPalette, 0);
    uint16_t changed = uint16_t(RealizePalette(dc));
    SelectPalette(dc, previous, 1);
    ReleaseDrawingDC(window, dc);
    return changed;
}

// Clearing both pointers lets the colour list be rebuilt on next use and makes RealizeAppPalette
// return 0 until a palette is created again.
void DeleteAppPalette() {
    if (appPalette) DeleteObject(appPalette);
    appPalette = 0;
    if (appColours) appColours->Destroy();
    appColours = nullptr;
}
