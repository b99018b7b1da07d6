/*
 * Implements bitmap ports: creating and destroying their GDI objects, bracketing drawing, and
 * turning colours into pixel values. Init or InitDevice makes the memory context, and Resize gives
 * an ordinary port its bitmap. Drawing goes between BeginDrawing and EndDrawing, which share the
 * nesting count; the outermost pair sets up and releases pixel access, and a non-zero count stops
 * Resize. Colours are matched either by combining three channel tables or through a cache in front
 * of a device colour list. ProbeDirectColour decides which, by painting test pixels and reading
 * the bitmap back.
 */
#include "raster/offscreen.h"

#include <cassert>
#include <cstring>
#include <vector>

#include "core/array.h"
#include "platform/gdi.h"
#include "raster/app_palette.h"
#include "raster/copy_bits.h"
#include "raster/device_ports.h"
#include "raster/polygon_fillers.h"
#include "raster/port_services.h"

// Neither global owns its port. Delete clears whichever of them names the port being deleted.
O_Offscreen* RenderTarget = nullptr;
O_Offscreen* RasterPort = nullptr;
void (*RefreshShadeTablesHook)(O_Offscreen*) = nullptr;

namespace {

constexpr Colour BLACK{0, 0, 0};
constexpr Colour WHITE{0xFFFF, 0xFFFF, 0xFFFF};

// Overwrites handles and pointers without freeing them, so the port must hold nothing when Init or
// InitDevice is called.
void ResetPortFields(O_Offscreen* p) {
    p->horizontalResolution = 72;
    p->verticalResolution = 72;
    p->nesting = 0;
    p->hasBitmap = 0;
    p->userData = 0;
    p->devicePort = 0;
    p->rasterFlag = 0;
    p->bitmap = 0;
    p->spare1 = p->spare2 = 0;
    p->kind = KIND_PORT;
    p->colourCache = p->deviceColours = nullptr;
    p->redTable = p->greenTable = p->blueTable = nullptr;
    p->savedBrush = p->savedPen = p->savedFont = p->savedBitmap = p->savedPalette = 0;
    p->previousDC = 0;
}

// Moves the rectangle to the origin: left 10, top 20, right 110, bottom 70 becomes 0, 0, 100, 50.
// Spans above 32767 do not fit the result.
Rect BoundsOf(const Rect& r) { return {0, 0, int16_t(r.right - r.left), int16_t(r.bottom - r.top)}; }

// Row tables may still be locked by an open bracket.
void UnlockAndDestroy(O_Array*& a) {
    if (a) {
        while (a->LockCount() > 0) a->Unlock();
        a->Destroy();
    }
    // The reference clears the caller's own pointer, so a second call does nothing.
    a = nullptr;
}

}  // namespace

// Returns -1 without a context, otherwise the result of Resize. A depth of -1 asks for the
// device's depth.
int16_t O_Offscreen::Init(const Rect& rect, int16_t d, const Colour* fill) {
    ResetPortFields(this);
    depth = d;
    requested = clip = rect;
    bounds = BoundsOf(rect);
    HDC screen = GetDrawingDC(0);
    dc = CreateDrawingDC(screen);
    // Made from the screen because a new memory context holds a monochrome bitmap, and a bitmap
    // compatible with that would be monochrome too.
    HBITMAP placeholder = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDrawingDC(0, screen);
    if (!dc) {
        if (placeholder) DeleteObject(placeholder);
        return -1;
    }
    if (placeholder) {
        // The context's original bitmap is kept so that Delete can select it back.
        savedBitmap = SelectObject(dc, placeholder);
        bitmap = placeholder;
    }
    // Resize stores its argument in requested, so requested becomes zero-based here. It needs a
    // nesting count of 0, which ResetPortFields has set.
    int16_t result = Resize(bounds, 0);
    if (result == 0 && fill) {
        BeginDrawing();
        SetFillPattern(1);
        SetForeColor(*fill);
        PaintRect(bounds);
        SetForeColor(BLACK);
        EndDrawing();
    }
    // Resolved last, so the bitmap is created while depth still holds -1.
    if (result == 0 && depth == -1) depth = DeviceDepth();
    return result;
}

int16_t O_Offscreen::InitWithDepth(const Rect& rect, int16_t d, O_Array*) { return Init(rect, d, nullptr); }

int16_t O_Offscreen::InitFromPort(O_Drawable* other) {
    Rect r;
    other->GetBounds(&r);
    int16_t result = Init(r, -1, nullptr);
    if (result != 0) return result;
    BeginDrawing();
    other->BeginDrawing();
    if (other->hasBitmap) {
        // Init was given no fill colour, so the bitmap is whitened first; pixels the copy does not
        // reach stay white.
        PatBlt(dc, 0, 0, bounds.right, bounds.bottom, WHITENESS);
        CopyBits(other, this, r, bounds);
    }
    other->EndDrawing();
    EndDrawing();
    return 0;
}

// Returns 0 when the context or the bitmap cannot be made, otherwise what MapDeviceBitmapBits
// reports. Unlike with Init, 0 is therefore no sign of success.
int16_t O_Offscreen::InitDevice(HDC screen) {
    ResetPortFields(this);
    dc = CreateDrawingDC(screen);
    if (!dc) return 0;
    HBITMAP placeholder = CreateCompatibleBitmap(screen ? screen : dc, 32, 32);
    if (placeholder) {
        savedBitmap = SelectObject(dc, placeholder);
        bitmap = placeholder;
    }
    bounds = {0, 0, int16_t(GetDeviceCaps(dc, HORZRES)), int16_t(GetDeviceCaps(dc, VERTRES))};
    requested = clip = bounds;
    hasBitmap = 1;
    // Counts bits over all planes: four planes of 1 bit give 4, one plane of 8 bits gives 8.
    depth = int16_t(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
    int16_t result = bitmap ? MapDeviceBitmapBits(this, dc, bitmap) : 0;
    // From here on Resize refuses the port and Delete frees its colour tables.
    devicePort = 1;
    return result;
}

int16_t O_Offscreen::Resize(const Rect& rect, int16_t) {
    // Holders of the nesting count may keep row pointers into the bitmap:
    // re-creating it under them would leave those pointing at freed memory.
    if (nesting != 0) {
        ShowAlert("O_Offscreen is locked in Resize().");
        return -1;
    }
    if (devicePort) return -1;
    // These fields change before the bitmap is made, so after a failure they already describe the
    // new size.
    hasBitmap = 1;
    requested = rect;
    bounds = BoundsOf(rect);
    return CreateBitmap(rect);
}

void O_Offscreen::Delete() {
    assert(nesting == 0 && "a port is deleted while drawing");
    while (nesting > 0) EndDrawing();
    // Cleared before RepublishRenderTarget runs, so that it cannot publish the port being deleted.
    if (RenderTarget == this) RenderTarget = nullptr;
    if (RasterPort == this) RasterPort = nullptr;
    if (CurrentPixelFormatPort == this) {
        CurrentPixelFormat = PixelFormatBlock{};
        CurrentPixelFormatPort = nullptr;
        ClearCurrentFillers();
    }
    PortDeleted(this);
    RepublishRenderTarget(this);
    if (dc) {
        // GDI does not delete a bitmap that is selected into a context. Selecting the original
        // back releases the port's bitmap and returns its handle for deletion.
        if (savedBitmap) {
            HGDIOBJ selected = SelectObject(dc, savedBitmap);
            if (selected && selected != savedBitmap) DeleteObject(selected);
        } else if (bitmap) {
            DeleteObject(bitmap);
        }
        DeleteDC(dc);
    } else if (bitmap) {
        DeleteObject(bitmap);
    }
    UnlockAndDestroy(rowTable);
    // An ordinary port's table pointers belong to the device port, so they are left alone here.
    if (devicePort) {
        UnlockAndDestroy(colourCache);
        UnlockAndDestroy(deviceColours);
        UnlockAndDestroy(redTable);
        UnlockAndDestroy(greenTable);
        UnlockAndDestroy(blueTable);
    }
    Destroy();
}

int16_t O_Offscreen::Activate() {
    RenderTarget = this;
    BeginDrawing();
    return 0;
}

// Sets the target to null rather than to the one before Activate, so nested activations do not
// restore each other.
int16_t O_Offscreen::Deactivate() {
    RenderTarget = nullptr;
    EndDrawing();
    return 0;
}

// An ordinary port answers with the screen's depth, not with its own depth field.
int16_t O_Offscreen::DeviceDepth() {
    if (devicePort) return QueryBlitDepth(bounds);
    return ScreenDepth();
}

int16_t O_Offscreen::Reserved4() { return 0; }
void O_Offscreen::GetBounds(Rect* out) { *out = bounds; }

HDC O_Offscreen::GetDC(Rect* out) {
    if (out) GetBounds(out);
    return dc;
}

// GetDC hands out the port's own context, which lives until Delete, so there is nothing to
// release.
void O_Offscreen::ReleaseDC(HDC) {}

int16_t O_Offscreen::BeginDrawing() {
    if (++nesting == 1) {
        SelectDefaultObjects(this);
        SetDrawDC(dc);
        SetupPixelAccess();
    }
    // Runs at every level: a nested BeginDrawing also resets the colours of the bracket around it.
    SetForeColor(BLACK);
    SetBackColor(WHITE);
    return 0;
}

void O_Offscreen::EndDrawing() {
    // Closing a bracket that was never opened would leave the count below 0.
    assert(nesting > 0 && "EndDrawing without BeginDrawing");
    // Without asserts, this test keeps the count from going below 0.
    if (nesting <= 0) return;
    if (--nesting == 0) {
        RestoreDefaultObjects(this);
        ReleasePixelAccess();
    }
}

// Raises the count that makes Resize refuse, without setting up pixel access. Pair it with Unlock,
// since EndDrawing would run the release steps at 0.
int16_t O_Offscreen::Lock() {
    ++nesting;
    return 0;
}

void O_Offscreen::Unlock() {
    assert(nesting > 0 && "Unlock without Lock");
    if (nesting > 0) --nesting;
}

// widthBytes covers one plane: 80 bytes in four planes make 320.
int32_t O_Offscreen::RowBytes() { return int32_t(format.widthBytes) * format.planes; }

Colour* O_Offscreen::GetPixel(Colour* out, int16_t x, int16_t y) {
    // Multiplying by 257 repeats the byte, so 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF. Outside
    // the bitmap GDI returns CLR_INVALID, which comes out as white.
    COLORREF c = ::GetPixel(dc, x, y);
    *out = Colour{uint16_t(GetRValue(c) * 257), uint16_t(GetGValue(c) * 257),
                  uint16_t(GetBValue(c) * 257)};
    return out;
}

void O_Offscreen::SetPixel(int16_t x, int16_t y, const Colour& c) {
    ::SetPixel(dc, x, y, PALETTERGB(c.red >> 8, c.green >> 8, c.blue >> 8));
}

uint8_t** O_Offscreen::RowTable() { return format.rowArray; }
void O_Offscreen::UnlockRows() {}
uint8_t* O_Offscreen::PixelBase() { return format.bits; }

RasterSurface O_Offscreen::Surface() const {
    RasterSurface s = SurfaceOf(format);
    s.originX = originX;
    s.originY = originY;
    return s;
}

// ---- Colour matching ---------------------------------------------------------

uint32_t O_Offscreen::MatchColour(const Colour& c) {
    // A null cache selects the direct path. If red 0xFF is stored as 0x00FF0000 and green 0x80 as
    // 0x00008000, OR gives 0x00FF8000.
    if (!colourCache) {
        // Direct colour answers only inside the port's bracket, through the
        // tables it holds locked there (the shared pointers on every ordinary
        // path; another port's set-up may clear those under a drawing target).
        if (!tablesLocked || !redTable || !greenTable || !blueTable) return 0;
        const auto* r = static_cast<const uint32_t*>(redTable->Data());
        const auto* g = static_cast<const uint32_t*>(greenTable->Data());
        const auto* b = static_cast<const uint32_t*>(blueTable->Data());
        return r[c.red >> 8] | g[c.green >> 8] | b[c.blue >> 8];
    }
    // A cell keeps the answer but not the colour, so colours that share a cell get the answer of
    // the first one matched.
    int32_t cell = ColourCacheCell(c);
    uint32_t result = COLOUR_CACHE_EMPTY;
    colourCache->Get(cell, &result);
    if (result != COLOUR_CACHE_EMPTY) return result;
    // Without a device list the answer is 0, and that is cached as well.
    result = deviceColours ? MatchInDeviceList(static_cast<const DeviceColour*>(deviceColours->Data()),
                                               deviceColours->Count(), c)
                           : 0;
    colourCache->Set(cell, &result);
    return result;
}

namespace {

int PatternDepth(O_Offscreen* p) {
    return p->format.directAccess ? p->format.planes * p->format.bitsPerPixel : p->depth;
}

}  // namespace

uint32_t O_Offscreen::DitherPattern(const Colour& c) {
    uint32_t m = MatchColour(c);
    // A direct value already fills the word as a pattern; a cached one is a pixel value that still
    // has to be spread at the port's depth.
    return colourCache ? DitherPatternOf(m, PatternDepth(this)) : m;
}

uint32_t O_Offscreen::SolidPattern(const Colour& c) {
    uint32_t m = MatchColour(c);
    return colourCache ? SolidPatternOf(m, PatternDepth(this)) : m;
}

// ---- Device colour tables ------------------------------------------------------

int16_t O_Offscreen::BuildColourTables() {
    // Drops the pointers without freeing the arrays, so use this on a port that has no tables yet.
    colourCache = deviceColours = redTable = greenTable = blueTable = nullptr;
    return BuildDeviceColourList();
}

namespace {

// The colour GetNearestColor gives for a palette index, and the first byte of
// the bitmap after four pixels were set to that index.
DeviceColour ProbeIndex(O_Offscreen* p, int i) {
    COLORREF shown = GetNearestColor(p->dc, PALETTEINDEX(WORD(i)));
    // GDI translates the index when it writes, so the byte read back is the value the bitmap
    // really stores. This overwrites the first four pixels of the top row.
    for (int x = 0; x < 4; ++x) ::SetPixel(p->dc, x, 0, PALETTEINDEX(WORD(i)));
    return {GetRValue(shown), GetGValue(shown), GetBValue(shown), p->format.bits[0]};
}

}  // namespace

// Returns 1 for direct colour and 0 otherwise, even when a list was built.
int16_t O_Offscreen::BuildDeviceColourList() {
    int16_t d = DeviceDepth();
    if (ProbeDirectColour()) return 1;
    if (d > 8) return 0;
    // Depth 4 gives 16 entries and depth 8 gives 256; a negative depth gives 1.
    int32_t count = int32_t(1) << (d < 0 ? 0 : d);
    if (!colourCache) colourCache = NewArray(COLOUR_CACHE_CELLS, 4, 32);
    if (!deviceColours) deviceColours = NewArray(256, sizeof(DeviceColour), 16);
    if (!colourCache || !deviceColours) return 0;
    // Opens all 256 slots for writing through the raw pointer; the count is cut to the entries
    // made further down.
    deviceColours->SetCount(256);
    BeginDrawing();

    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
    auto* identity = reinterpret_cast<LOGPALETTE*>(block.data());
    identity->palVersion = 0x300;
    identity->palNumEntries = WORD(count);
    // PC_EXPLICIT makes an entry's low word a hardware palette index: entry 5 is the bytes 5, 0.
    for (int32_t i = 0; i < count; ++i)
        identity->palPalEntry[i] = {BYTE(i & 0xFF), BYTE(i >> 8), 0, PC_EXPLICIT};
    HPALETTE identityPalette = CreatePalette(identity);

    int32_t made = 0;
    HDC screen = GetDrawingDC(0);
    int numColours = GetDeviceCaps(screen, NUMCOLORS);
    bool direct8 = format.directAccess && format.bitsPerPixel == 8 && RowBytes() > 4;
    DeviceColour* list = static_cast<DeviceColour*>(deviceColours->Data());
    // Probing reads the first byte back, so it needs direct 8-bit access and room for four pixels.
    // Otherwise the screen is asked and the index itself becomes the pixel value.
    if (direct8 && numColours != 16) {
        colourListPath = 'a';
        for (int i = 0; i < APP_PALETTE_SIZE; ++i) list[made++] = ProbeIndex(this, i);
    } else if (direct8) {
        colourListPath = 'b';
        HPALETTE previous = SelectPalette(dc, identityPalette, 1);
        RealizePalette(dc);
        for (int i = 0; i < 16; ++i) list[made++] = ProbeIndex(this, i);
        SelectPalette(dc, previous, 1);
    } else {
        colourListPath = 'c';
        HPALETTE previous = SelectPalette(screen, identityPalette, 1);
        RealizePalette(screen);
        for (int32_t i = 0; i < count && i < 256; ++i) {
            COLORREF shown = GetNearestColor(screen, PALETTEINDEX(WORD(i)));
            list[made++] = {GetRValue(shown), GetGValue(shown), GetBValue(shown), uint16_t(i)};
        }
        SelectPalette(screen, previous, 1);
    }
    ReleaseDrawingDC(0, screen);
    if (identityPalette) DeleteObject(identityPalette);
    deviceColours->SetCount(made);
    uint32_t empty = COLOUR_CACHE_EMPTY;
    // Cached answers refer to the previous list and must go once it has been rebuilt.
    for (int32_t i = 0; i < COLOUR_CACHE_CELLS; ++i) colourCache->Set(i, &empty);
    EndDrawing();
    return 0;
}

// Paints all 256 levels of each channel and stores the resulting words. They serve as tables only
// if the channels can be combined with OR.
int16_t O_Offscreen::ProbeDirectColour() {
    auto fail = [this]() -> int16_t {
        UnlockAndDestroy(redTable);
        UnlockAndDestroy(greenTable);
        UnlockAndDestroy(blueTable);
        return 0;
    };
    int bpp = format.bitsPerPixel;
    // The number of pixels that fill one 32-bit word: 8 at 4 bits, 4 at 8 bits, 2 at 16 bits. At
    // 24 and 32 bits one pixel is enough.
    int n = bpp == 4 ? 8 : bpp == 8 ? 4 : bpp == 16 ? 2 : 1;
    if (format.planes != 1 || !format.directAccess || !format.bits ||
        !(bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) ||
        format.widthBytes * 8 < bpp * n || format.widthBytes < 8)
        return fail();
    // Bytes 0 to 3 receive the test pixels; bytes 4 to 7 must still be 0 afterwards, or the pixels
    // are wider than assumed.
    std::memset(format.bits, 0, 8);
    O_Array** tables[3] = {&redTable, &greenTable, &blueTable};
    for (O_Array** t : tables) {
        if (!*t) *t = NewArray(256, 4, 32);
        if (!*t) return fail();
    }
    uint32_t* entries[3];
    for (int k = 0; k < 3; ++k) entries[k] = static_cast<uint32_t*>((*tables[k])->Lock());
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v) {
            COLORREF c = RGB(k == 0 ? v : 0, k == 1 ? v : 0, k == 2 ? v : 0);
            for (int x = 0; x < n; ++x) ::SetPixel(dc, x, 0, c);
            entries[k][v] = LoadWord(format.bits);
        }
    bool ok = LoadWord(format.bits + 4) == 0;
    uint32_t ands[3], ors[3];
    for (int k = 0; k < 3; ++k) {
        ands[k] = 0xFFFFFFFFu;
        ors[k] = 0;
        for (int v = 0; v < 256; ++v) {
            ands[k] &= entries[k][v];
            ors[k] |= entries[k][v];
        }
    }
    // Bits set at every level must be the same for all channels, and the remaining bits must not
    // overlap. Channels using 0x00FF0000, 0x0000FF00 and 0x000000FF pass, as each pair ANDs to 0.
    uint32_t m = ~ands[0];
    ok = ok && ands[0] == ands[1] && ands[1] == ands[2] && (m & ors[0] & ors[1]) == 0 &&
         (m & ors[0] & ors[2]) == 0 && (m & ors[1] & ors[2]) == 0;
    // One 24-bit pixel covers three bytes, so the fourth must stay 0.
    if (bpp == 24 && ((ors[0] | ors[1] | ors[2]) & 0xFF000000u)) ok = false;
    for (O_Array** t : tables) (*t)->Unlock();
    return ok ? 1 : fail();
}

int16_t O_Offscreen::RefreshColourTables() {
    // Direct tables do not depend on the palette, so a port without a cache has nothing to
    // refresh.
    if (!colourCache) return 0;
    HDC screen = GetDrawingDC(0);
    bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) &&
                   GetDeviceCaps(screen, SIZEPALETTE) > 235;
    ReleaseDrawingDC(0, screen);
    if (!palette) return 0;
    BuildDeviceColourList();
    // Runs after the rebuild because the shade tables are mapped to the new list.
    if (RefreshShadeTablesHook) RefreshShadeTablesHook(this);
    return 0;
}
