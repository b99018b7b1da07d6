/*
 * Builds and keeps, for each shade level, tables that turn a palette index into pixel values of
 * the device. BuildShadeTables darkens the palette colours level by level and writes the results
 * to two sets, render and source. RefreshShadeTablesFromDevice later derives the 8-bit render
 * tables again from the source ones when the device's colours change. ShadeTablesFor picks the
 * tables for a format and row. The public pointers are null whenever no complete set exists, and
 * the refresh and the lookup by level test for that.
 */
#include "raster/shade_tables.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/array.h"
#include "core/services.h"
#include "platform/gdi.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/drawable.h"
#include "raster/offscreen.h"

// Points into the block of renderLevels, which owns the memory; it is set after the tables are
// filled and cleared before they are freed.
ShadeLevel* RenderShadeTables = nullptr;
ShadeLevel* SourceShadeTables = nullptr;

namespace {

O_Array* renderLevels = nullptr;
O_Array* sourceLevels = nullptr;

// Owners 0 to 15 are the byte tables, stored as 4 * slot + cell; these are the places of the wider
// ones.
constexpr int OWNER_PLANAR_A = 16, OWNER_PLANAR_B = 17, OWNER_32 = 18, OWNER_16 = 19, OWNER_24 = 20;

int32_t ElementSizeOf(int owner) {
    if (owner < 16) return 1;
    return owner == OWNER_16 ? 2 : 4;
}

// The 21 zeroed, locked tables of one level.
void MakeLevel(ShadeLevel* level) {
    // Clears the pointers first. A table that cannot be made leaves its owner and its pointer
    // null, and the code that fills the tables tests for that.
    std::memset(level, 0, sizeof *level);
    for (int k = 0; k < 21; ++k) {
        O_Array* a = new O_Array;
        if (!a) continue;
        if (a->Init(SHADE_TABLE_SIZE, ElementSizeOf(k), 8) != 0) {
            a->Destroy();
            continue;
        }
        // The lock stays until FreeLevel, since the level keeps raw pointers into the block.
        void* block = a->Lock();
        std::memset(block, 0, size_t(SHADE_TABLE_SIZE) * ElementSizeOf(k));
        level->owners[k] = a;
    }
    for (int s = 0; s < 4; ++s)
        for (int c = 0; c < 4; ++c)
            if (O_Array* a = level->owners[4 * s + c]) level->cell[s][c] = static_cast<uint8_t*>(a->Data());
    auto data = [&](int k) { return level->owners[k] ? level->owners[k]->Data() : nullptr; };
    level->planarA = static_cast<uint32_t*>(data(OWNER_PLANAR_A));
    level->planarB = static_cast<uint32_t*>(data(OWNER_PLANAR_B));
    level->value32 = static_cast<uint32_t*>(data(OWNER_32));
    level->value16 = static_cast<uint16_t*>(data(OWNER_16));
    level->value24 = static_cast<uint32_t*>(data(OWNER_24));
}

void FreeLevel(ShadeLevel* level) {
    for (O_Array*& a : level->owners) {
        if (!a) continue;
        while (a->LockCount() > 0) a->Unlock();
        a->Destroy();
        a = nullptr;
    }
}

O_Array* MakeLevelArray() {
    O_Array* a = new O_Array;
    if (!a) return nullptr;
    if (a->Init(SHADE_LEVELS, sizeof(ShadeLevel), 8) != 0) {
        a->Destroy();
        return nullptr;
    }
    auto* levels = static_cast<ShadeLevel*>(a->Lock());
    // The array's block holds raw memory until MakeLevel has cleared it, so all levels must be
    // made before FreeLevelArray may walk them.
    for (int L = 0; L < SHADE_LEVELS; ++L) MakeLevel(&levels[L]);
    return a;
}

void FreeLevelArray(O_Array*& a) {
    if (!a) return;
    // The levels lie in this array's own block, so their tables are freed before the block goes.
    auto* levels = static_cast<ShadeLevel*>(a->Data());
    for (int L = 0; L < SHADE_LEVELS; ++L) FreeLevel(&levels[L]);
    while (a->LockCount() > 0) a->Unlock();
    a->Destroy();
    a = nullptr;
}

// The condition under which 8-bit tables hold application palette indices.
bool PaletteScreen() {
    HDC screen = GetDrawingDC(0);
    bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) &&
                   GetDeviceCaps(screen, SIZEPALETTE) > 235;
    ReleaseDrawingDC(0, screen);
    return palette;
}

// Level 0 leaves the colour as it is and level 31 gives black. Fractions are cut off: 65535 at
// level 15 is 65535 * 16 / 31, which becomes 33824.
Colour Scaled(const Colour& c, int level) {
    double f = double(31 - level) / 31.0;
    return {uint16_t(c.red * f), uint16_t(c.green * f), uint16_t(c.blue * f)};
}

// Repeats a pixel value across the byte, so that it can be read at any pixel position: the 2-bit
// value 2 gives 0xAA, the 4-bit value 0xB gives 0xBB.
uint8_t Widen(uint8_t v, int bits) {
    switch (bits) {
    case 1: return (v & 1) ? 0xFF : 0;
    case 2: return uint8_t((v & 3) * 0x55);
    case 4: return uint8_t((v & 0xF) * 0x11);
    default: return v;
    }
}

// Entry i of every table of the device's format at one level, in both arrays.
void FillEntry(O_Offscreen* device, int depth, bool palette, ShadeLevel* render,
               ShadeLevel* source, int i, const Colour& c) {
    static constexpr int SLOT_BITS[4] = {1, 2, 4, 8};
    for (int s = 0; s < 4; ++s) {
        if (SLOT_BITS[s] != depth) continue;
        uint8_t v[4];
        // On a palette screen the cells hold application palette indices, which the refresh turns
        // into device values. Otherwise they hold device values at once, and the refresh leaves
        // them alone.
        if (depth == 8 && palette) {
            DitherToAppPalette(c, &v[0], &v[1], &v[2], &v[3]);
        } else {
            uint32_t m = device->MatchColour(c);
            for (int k = 0; k < 4; ++k) v[k] = uint8_t(m >> (8 * k));  // D, C, B, A
        }
        BreakShadeStripes(v);
        for (int k = 0; k < 4; ++k) {
            uint8_t b = Widen(v[k], depth);
            if (render->cell[s][k]) render->cell[s][k][i] = b;
            if (source->cell[s][k]) source->cell[s][k][i] = b;
        }
        // The planar words are made from the values before widening, and for the render set alone.
        if (depth == 4 && render->planarA && render->planarB) {
            render->planarA[i] = PlanarShadeValue(v[CELL_A_FIRST], v[CELL_A_SECOND]);
            render->planarB[i] = PlanarShadeValue(v[CELL_B_FIRST], v[CELL_B_SECOND]);
        }
    }
    if (depth == 16 || depth == 24 || depth == 32) {
        // These depths need no cell: one value serves all pixels, and both sets get the same.
        uint32_t p = device->SolidPattern(c);
        for (ShadeLevel* lv : {render, source}) {
            if (depth == 32 && lv->value32) lv->value32[i] = p;
            if (depth == 24 && lv->value24) lv->value24[i] = p;
            if (depth == 16 && lv->value16) lv->value16[i] = uint16_t(p);
        }
    }
}

// Entries past the palette repeat black, so that a stray texel reads black.
void PadLevel(ShadeLevel* lv) {
    for (int i = SHADE_ENTRIES; i < SHADE_TABLE_SIZE; ++i) {
        for (auto& slot : lv->cell)
            for (uint8_t* t : slot)
                if (t) t[i] = t[APP_PALETTE_BLACK];
        for (uint32_t* t : {lv->planarA, lv->planarB, lv->value32, lv->value24})
            if (t) t[i] = t[APP_PALETTE_BLACK];
        if (lv->value16) lv->value16[i] = lv->value16[APP_PALETTE_BLACK];
    }
}

// Fits the refresh to the hook's signature. FreeShadeTables compares against this function to know
// whether the hook is its own.
void RefreshHook(O_Offscreen*) { RefreshShadeTablesFromDevice(); }

}  // namespace

// Exchanges cell values so that no cell shows as a vertical or horizontal stripe.
void BreakShadeStripes(uint8_t v[4]) {
    // Equal values one above the other are parted by swapping row A: rows 1 2 and 1 2 become 2 1
    // and 1 2. Equal values side by side are parted by swapping the first column: rows 1 1 and 2 2
    // become 2 1 and 1 2. A cell of one value stays as it is.
    if (v[CELL_A_FIRST] == v[CELL_B_FIRST] || v[CELL_A_SECOND] == v[CELL_B_SECOND])
        std::swap(v[CELL_A_FIRST], v[CELL_A_SECOND]);
    else if (v[CELL_A_FIRST] == v[CELL_A_SECOND] || v[CELL_B_FIRST] == v[CELL_B_SECOND])
        std::swap(v[CELL_A_FIRST], v[CELL_B_FIRST]);
}

// Packs eight pixels that alternate between first and second into four plane bytes, plane 0 in the
// highest. For first 5 and second 3 the planes are 0xFF, 0x55, 0xAA and 0, so the result is
// 0xFF55AA00.
uint32_t PlanarShadeValue(uint8_t first, uint8_t second) {
    uint32_t v = 0;
    for (int p = 0; p < 4; ++p) {
        uint32_t byte = ((first >> p) & 1 ? 0xAA : 0) | ((second >> p) & 1 ? 0x55 : 0);
        v |= byte << (24 - 8 * p);
    }
    return v;
}

void BuildShadeTables(void*, O_Offscreen*) {
    // Drops the old set before anything can fail, so an early return leaves null pointers and not
    // stale tables.
    FreeShadeTables(nullptr);
    O_Array* colours = AppColourList();
    O_Offscreen* device = FirstDevice();
    if (!colours || !device) return;
    int32_t n = colours->Count();
    if (n > SHADE_ENTRIES) n = SHADE_ENTRIES;
    // Paired with EndDrawing on both ways out below.
    device->BeginDrawing();
    int depth = device->depth;
    bool palette = PaletteScreen();
    renderLevels = MakeLevelArray();
    sourceLevels = MakeLevelArray();
    if (!renderLevels || !sourceLevels) {
        FreeLevelArray(renderLevels);
        FreeLevelArray(sourceLevels);
        device->EndDrawing();
        return;
    }
    auto* render = static_cast<ShadeLevel*>(renderLevels->Data());
    auto* source = static_cast<ShadeLevel*>(sourceLevels->Data());
    for (int L = 0; L < SHADE_LEVELS; ++L) {
        SetCursorShape(128);
        for (int32_t i = 0; i < n; ++i) {
            Colour c;
            AppPaletteColour(&c, i);
            FillEntry(device, depth, palette, &render[L], &source[L], int(i), Scaled(c, L));
        }
        // Padding copies the black entry, so it has to follow the loop that fills the entries.
        PadLevel(&render[L]);
        PadLevel(&source[L]);
    }
    device->EndDrawing();
    // Published once all levels are complete; a refresh that comes earlier finds null and returns.
    // The refresh at the end needs both pointers set.
    RenderShadeTables = render;
    SourceShadeTables = source;
    RefreshShadeTablesHook = RefreshHook;
    RefreshShadeTablesFromDevice();
}

void RefreshShadeTablesFromDevice() {
    // Palette messages may come before the tables are built or after they are freed.
    if (!RenderShadeTables || !SourceShadeTables) return;
    O_Offscreen* device = FirstDevice();
    if (!device || device->depth != 8 || !device->deviceColours || !PaletteScreen()) return;
    const auto* list = static_cast<const DeviceColour*>(device->deviceColours->Data());
    int32_t count = device->deviceColours->Count();
    if (count <= 0) return;
    // The device value of each source value. Only a list of the 216 palette
    // colours in palette order can be indexed by palette index; any other list
    // is searched for the entry nearest to the palette colour.
    uint8_t value[SHADE_TABLE_SIZE];
    bool paletteOrder = device->colourListPath == 'a' && count == APP_PALETTE_SIZE;
    for (int j = 0; j < SHADE_TABLE_SIZE; ++j) {
        // Indices past the palette take the value of black.
        int index = j < APP_PALETTE_SIZE ? j : APP_PALETTE_BLACK;
        if (paletteOrder) {
            value[j] = uint8_t(list[index].value);
            continue;
        }
        Colour c;
        AppPaletteColour(&c, index);
        int best = 0, bestDistance = 1 << 30;
        // Takes the entry with the smallest sum of differences in red, green and blue, compared by
        // the high byte of the palette colour. On a tie the first entry stays.
        for (int32_t e = 0; e < count; ++e) {
            int d = std::abs(list[e].red - (c.red >> 8)) + std::abs(list[e].green - (c.green >> 8)) +
                    std::abs(list[e].blue - (c.blue >> 8));
            if (d < bestDistance) {
                bestDistance = d;
                best = int(e);
            }
        }
        value[j] = uint8_t(list[best].value);
    }
    for (int L = 0; L < SHADE_LEVELS; ++L)
        for (int k = 0; k < 4; ++k) {
            uint8_t* out = RenderShadeTables[L].cell[SLOT_8][k];
            const uint8_t* in = SourceShadeTables[L].cell[SLOT_8][k];
            if (!out || !in) continue;
            // Reads the source tables, which still hold palette indices, so repeated refreshes do
            // not translate a value twice.
            for (int j = 0; j < SHADE_TABLE_SIZE; ++j) out[j] = value[in[j]];
        }
}

void FreeShadeTables(void*) {
    // The pointers and the hook go first, so that nothing can reach the tables while they are
    // being freed.
    RenderShadeTables = nullptr;
    SourceShadeTables = nullptr;
    if (RefreshShadeTablesHook == RefreshHook) RefreshShadeTablesHook = nullptr;
    FreeLevelArray(renderLevels);
    FreeLevelArray(sourceLevels);
}

// Levels outside the range are moved to the nearest end, and without tables both pointers come
// back null.
ShadeSpanTables ShadeTablesFor(PixelFormat format, int level, int rowParity) {
    if (!RenderShadeTables) return {nullptr, nullptr};
    if (level < 0) level = 0;
    if (level >= SHADE_LEVELS) level = SHADE_LEVELS - 1;
    return ShadeTablesFor(format, RenderShadeTables[level], rowParity);
}

ShadeSpanTables ShadeTablesFor(PixelFormat format, const ShadeLevel& lv, int rowParity) {
    // Even rows use row A of the cell and odd rows row B. Packed4 and Bits8 return two tables, for
    // the first and second pixel, and rely on the second cell standing right after the first. The
    // other formats return one table and a null.
    int first = rowParity & 1 ? CELL_B_FIRST : CELL_A_FIRST;
    switch (format) {
    case PixelFormat::Packed4: return {lv.cell[SLOT_4][first], lv.cell[SLOT_4][first + 1]};
    case PixelFormat::Bits8: return {lv.cell[SLOT_8][first], lv.cell[SLOT_8][first + 1]};
    case PixelFormat::Planar4: return {rowParity & 1 ? lv.planarB : lv.planarA, nullptr};
    case PixelFormat::Bits16: return {lv.value16, nullptr};
    case PixelFormat::Bits24: return {lv.value24, nullptr};
    case PixelFormat::Bits32: return {lv.value32, nullptr};
    }
    return {nullptr, nullptr};
}
