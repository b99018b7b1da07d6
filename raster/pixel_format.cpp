/*
 * Finds out whether a port's GDI bitmap can be written through plain pointers, and publishes what
 * the raster writers then need. CreateBitmap makes and selects the bitmap, MapDeviceBitmapBits
 * records its layout and tests every row pointer, and SelectFillers takes the main device's colour
 * tables and picks the fillers. SetupPixelAccess publishes the port through globals that all ports
 * share, so the last port set up wins; ReleasePixelAccess must follow to unlock the channel
 * tables.
 */
#include "raster/pixel_format.h"

#include "core/array.h"
#include "platform/gdi.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/polygon_fillers.h"

// A copy of the layout, so a port whose format changes later must publish again.
PixelFormatBlock CurrentPixelFormat;
O_Offscreen* CurrentPixelFormatPort = nullptr;
const uint32_t* SharedRedTable = nullptr;
const uint32_t* SharedGreenTable = nullptr;
const uint32_t* SharedBlueTable = nullptr;

// Writes pixel (x, y) through GDI, first black, then white, and watches the n bytes at address: 1
// as soon as one changes, 0 when none does. Two colours are needed because an already black pixel
// shows no change on the first write. The pixel's old colour is not restored.
int16_t VerifyDirectRow(HDC dc, int16_t x, int16_t y, int16_t n, uint8_t* address) {
    for (int16_t i = 0; i < n; ++i) {
        uint8_t before = address[i];
        ::SetPixel(dc, x, y, RGB(0, 0, 0));
        if (address[i] != before) return 1;
        ::SetPixel(dc, x, y, 0x00FFFFFF);
        if (address[i] != before) return 1;
    }
    return 0;
}

int16_t MapDeviceBitmapBits(O_Offscreen* port, HDC dc, HBITMAP bitmap) {
    PixelFormatBlock& f = port->format;
    // Stays 0 on every early return and becomes 1 only after the last row has passed its test.
    f.directAccess = 0;
    BITMAP bm{};
    if (GetObject(bitmap, sizeof bm, &bm)) {
        f.width = bm.bmWidth;
        f.height = bm.bmHeight;
        f.widthBytes = bm.bmWidthBytes;
        f.planes = bm.bmPlanes;
        f.bitsPerPixel = bm.bmBitsPixel;
    } else {
        f.width = port->bounds.right;
        f.height = port->bounds.bottom;
        f.widthBytes = int16_t(f.width / 8);
        f.planes = 1;
        f.bitsPerPixel = 1;
    }
    // One platform accessor stands for the driver's bitmap header.
    DEVICEBITMAP header{};
    if (!GetDeviceBitmap(bitmap, &header) || header.bmType != 0 || !header.bmBits) return 0;
    f.width = header.bmWidth;
    f.height = header.bmHeight;
    f.widthBytes = header.bmWidthBytes;
    f.planes = header.bmPlanes;
    f.bitsPerPixel = header.bmBitsPixel;
    f.bits = header.bmBits;
    f.segmentStep = 0;
    f.scansPerSegment = 0;
    f.fillBytes = 0;
    if (f.height <= 0 || f.widthBytes <= 0) return 0;

    if (!port->rowTable) {
        O_Array* table = new O_Array;
        if (!table || table->Init(0, sizeof(uint8_t*), 1) != 0) {
            if (table) table->Destroy();
            return 0;
        }
        port->rowTable = table;
    }
    // A table that cannot take every row must not be filled past its end.
    if (port->rowTable->SetCount(f.height) != 0) {
        f.rowArray = nullptr;
        return 0;
    }
    f.rowArray = static_cast<uint8_t**>(port->rowTable->Data());
    // Bits round up to whole bytes: 1 or 4 bits give 1, 24 give 3. The planes of a row lie one
    // after another, so four planes of 80 bytes put rows 320 bytes apart.
    int16_t pixelBytes = int16_t((f.bitsPerPixel + 7) / 8);
    int32_t span = int32_t(f.widthBytes) * f.planes;
    uint8_t* row = f.bits;
    for (int16_t y = 0; y < f.height; ++y, row += span) {
        // The one flat segment: each row follows the previous one.
        if (!VerifyDirectRow(dc, 0, y, pixelBytes, row)) return 0;
        f.rowArray[y] = row;
    }
    f.directAccess = 1;
    return 1;
}

int16_t O_Offscreen::CreateBitmap(const Rect& rect) {
    int32_t height = rect.bottom - rect.top, width = rect.right - rect.left;
    if (height < 1) height = 1;
    if (width < 1) width = 1;
    // A multiple of 32 with at least 8 pixels to spare: width 88 gives 96, width 89 gives 128.
    int32_t bitmapWidth = (width + 39) & ~31;
    HBITMAP created = CreateCompatibleBitmap(dc, int(bitmapWidth), int(height));
    if (!created) return -1;
    HGDIOBJ previous = SelectObject(dc, created);
    // GDI can't delete a selected bitmap, so the old one goes only after the new one has replaced
    // it; savedBitmap is spared.
    if (previous && previous != savedBitmap) DeleteObject(previous);
    bitmap = created;
    rasterFlag = 0;
    MapDeviceBitmapBits(this, dc, created);
    if (format.directAccess) {
        if (SelectFillers() == 1) rasterFlag = 1;
        UnlockChannelTables();
    }
    if (rasterFlag) NoteDirectDrawingWorked();
    // This pair overwrites the shared globals and then clears the table pointers, so a render
    // target that is still locked has to be set up again afterwards.
    SetupPixelAccess();
    ReleasePixelAccess();
    RepublishRenderTarget(this);
    return 0;
}

void RepublishRenderTarget(const O_Offscreen* other) {
    if (RenderTarget && RenderTarget != other && RenderTarget->nesting > 0) RenderTarget->SetupPixelAccess();
}

int16_t O_Offscreen::SetupPixelAccess() {
    RasterPort = this;
    originX = 0;
    originY = 0;
    rowBytes = int16_t(RowBytes());
    pixelBase = PixelBase();
    PublishPixelFormat();
    return SelectFillers();
}

void O_Offscreen::ReleasePixelAccess() { UnlockChannelTables(); }

bool O_Offscreen::HasPixelFormat(PixelFormat f) const {
    PixelFormat own;
    return format.directAccess && format.rowArray &&
           FormatFromLayout(format.planes, format.bitsPerPixel, &own) && own == f;
}

void O_Offscreen::PublishPixelFormat() {
    CurrentPixelFormat = format;
    CurrentPixelFormatPort = this;
}

namespace {

void ShareChannelTables(O_Offscreen* p) {
    if (!p->redTable || !p->greenTable || !p->blueTable) return;
    // Inside a bracket the set-up may run again: the tables are locked once.
    if (!p->tablesLocked) {
        p->redTable->Lock();
        p->greenTable->Lock();
        p->blueTable->Lock();
        p->tablesLocked = 1;
    }
    SharedRedTable = static_cast<const uint32_t*>(p->redTable->Data());
    SharedGreenTable = static_cast<const uint32_t*>(p->greenTable->Data());
    SharedBlueTable = static_cast<const uint32_t*>(p->blueTable->Data());
}

}  // namespace

// Returns 1 only when fillers for the port's format were selected. A device port shares its own
// tables and answers 0.
int16_t O_Offscreen::SelectFillers() {
    if (devicePort) {
        ShareChannelTables(this);
        return 0;
    }
    // The locks are given back before the pointers are cleared below; afterwards these tables
    // could not be reached to unlock them.
    if (tablesLocked) {
        redTable->Unlock();
        greenTable->Unlock();
        blueTable->Unlock();
        tablesLocked = 0;
    }
    colourCache = deviceColours = redTable = greenTable = blueTable = nullptr;
    // A port without fillers of its own must not keep another format's.
    ClearCurrentFillers();
    if (!format.directAccess) return 0;
    O_Offscreen* main = MainDevice(requested);
    if (!main || !main->format.directAccess) return 0;
    colourCache = main->colourCache;
    deviceColours = main->deviceColours;
    redTable = main->redTable;
    greenTable = main->greenTable;
    blueTable = main->blueTable;
    ShareChannelTables(this);
    PixelFormat f;
    if (!FormatFromLayout(format.planes, format.bitsPerPixel, &f)) return 0;
    SelectCurrentFillers(f);
    return 1;
}

// The shared pointers become null even when this port held no lock.
void O_Offscreen::UnlockChannelTables() {
    if (tablesLocked && redTable && greenTable && blueTable) {
        redTable->Unlock();
        greenTable->Unlock();
        blueTable->Unlock();
    }
    tablesLocked = 0;
    SharedRedTable = SharedGreenTable = SharedBlueTable = nullptr;
}
