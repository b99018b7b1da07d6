/*
 * Keeps an 8-bit image in one pool block and answers the off-screen port's calls from it without
 * GDI. Init lays out the rows, allocates the block and fills the row table; GetPixel and SetPixel
 * then reach bytes through PixelAt and convert between colours and application palette indices.
 * The block is held in spare1, and format.bits, pixelBase and the row pointers point into it, so
 * they must change together.
 */
#include "raster/pixmap.h"

#include <algorithm>

#include "core/array.h"
#include "core/services.h"
#include "platform/pool.h"
#include "raster/app_palette.h"
#include "raster/port_services.h"

namespace {

constexpr int32_t SEGMENT = 65536;

// Whole rows that fit in 64 KB: 640 bytes give 102. rowBytes must be 1 to 65536, since callers
// divide by the result.
int32_t ScansPerSegment(int32_t rowBytes) { return SEGMENT / rowBytes; }

// Clearing spare1 keeps the next Init or Delete from freeing the same block again.
void FreeBlock(O_Pixmap* p) {
    PoolFree(reinterpret_cast<void*>(p->spare1));
    p->spare1 = 0;
}

}  // namespace

// With 640 bytes per row, row 101 starts at 64640 and row 102 at 65536, skipping the 256 bytes
// left in the first segment.
int32_t PixmapRowOffset(int32_t rowBytes, int32_t row) {
    int32_t scans = ScansPerSegment(rowBytes);
    return (row / scans) * SEGMENT + (row % scans) * rowBytes;
}

// Allows one row more than the height, plus the unused tail of each segment that a later row
// follows: 640 bytes by 103 rows need 640 * 104 + 256 = 66816.
int64_t PixmapBlockSize(int32_t rowBytes, int32_t height) {
    int32_t h = std::max<int32_t>(height, 1);
    int32_t scans = ScansPerSegment(rowBytes);
    int32_t fill = (SEGMENT - scans * rowBytes) % SEGMENT;
    return int64_t(rowBytes) * (h + 1) + int64_t(fill) * ((h - 1) / scans);
}

int16_t O_Pixmap::Init(const Rect& rect, int16_t d) {
    dc = 0;
    bitmap = 0;
    rasterFlag = 0;
    horizontalResolution = verticalResolution = 72;
    nesting = 0;
    hasBitmap = 0;
    userData = 0;
    devicePort = 0;
    kind = KIND_PORT;
    depth = d;
    colourCache = deviceColours = redTable = greenTable = blueTable = nullptr;
    requested = clip = rect;
    int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    bounds = {0, 0, int16_t(width), int16_t(height)};

    int32_t w = std::max<int32_t>(width, 1);
    int32_t rows = std::max<int32_t>(height, 0);
    // Rows are padded to 4 bytes, so width 101 is stored as 104; bounds keeps the real width.
    int32_t rb = (w + 3) & ~3;
    int32_t scans = ScansPerSegment(rb);
    format = PixelFormatBlock{};
    format.width = int16_t(rb);
    format.height = int16_t(rows);
    format.widthBytes = int16_t(rb);
    format.planes = 1;
    format.bitsPerPixel = d;
    format.segmentStep = 1;
    format.scansPerSegment = int16_t(scans);
    format.fillBytes = int16_t((SEGMENT - scans * rb) % SEGMENT);
    rowBytes = int16_t(rb);

    // The old image is freed before the new block is requested, so it is lost even when Init
    // fails.
    FreeBlock(this);
    pixelBase = nullptr;
    format.bits = nullptr;
    if (!rowTable) {
        O_Array* table = new O_Array;
        if (table && table->Init(0, sizeof(uint8_t*), 1) != 0) {
            table->Destroy();
            table = nullptr;
        }
        rowTable = table;
    }
    int64_t size = PixmapBlockSize(rb, height);
    SetMemoryCheckFlag(0);
    void* block = PoolAllocate(size_t(size), true);  // spare row bytes reach files
    SetMemoryCheckFlag(1);
    // Without a block no row pointer may survive: they would point into the old one.
    if (!block || !rowTable || rowTable->SetCount(rows) != 0) {
        PoolFree(block);
        if (rowTable) rowTable->SetCount(0);
        format.rowArray = nullptr;
        format.height = 0;
        return -1;
    }
    spare1 = reinterpret_cast<intptr_t>(block);
    pixelBase = format.bits = static_cast<uint8_t*>(block);
    format.rowArray = static_cast<uint8_t**>(rowTable->Data());
    for (int32_t i = 0; i < rows; ++i) format.rowArray[i] = format.bits + PixmapRowOffset(rb, i);
    format.directAccess = 1;
    return 0;
}

int16_t O_Pixmap::InitDepth8(const Rect& rect, int16_t, O_Array*) { return Init(rect, 8); }
int16_t O_Pixmap::InitWithDepth(const Rect& rect, int16_t d, O_Array* colours) {
    return InitDepth8(rect, d, colours);
}

// Each pixel becomes the nearest palette index, so colours missing from the application palette
// change.
int16_t O_Pixmap::InitFromPort(O_Offscreen* source) {
    Rect r;
    source->GetBounds(&r);
    int16_t result = Init(r, 8);
    if (result != 0) return result;
    Lock();
    source->Lock();
    for (int16_t y = 0; y < bounds.bottom; ++y)
        for (int16_t x = 0; x < bounds.right; ++x) {
            Colour c;
            source->GetPixel(&c, x, y);
            SetPixel(x, y, c);
        }
    source->Unlock();
    Unlock();
    return 0;
}

void O_Pixmap::Delete() {
    // Cleared first, so that these globals don't keep pointing at a deleted port.
    if (RenderTarget == this) RenderTarget = nullptr;
    if (RasterPort == this) RasterPort = nullptr;
    PortDeleted(this);
    FreeBlock(this);
    if (O_Array* list = ColourList()) list->Destroy();
    spare2 = 0;
    if (rowTable) rowTable->Destroy();
    rowTable = nullptr;
    Destroy();
}

int16_t O_Pixmap::DeviceDepth() { return depth; }
int16_t O_Pixmap::Reserved4() { return 0; }
void O_Pixmap::GetBounds(Rect* out) { *out = bounds; }

HDC O_Pixmap::GetDC(Rect* out) {
    if (out) GetBounds(out);
    return 0;
}

void O_Pixmap::ReleaseDC(HDC) {}
int16_t O_Pixmap::BeginDrawing() { return Lock(); }
void O_Pixmap::EndDrawing() { Unlock(); }
int32_t O_Pixmap::RowBytes() { return rowBytes; }

// x is tested against the real width, which keeps the padding out of reach; y against
// format.height, which a failed Init sets to 0, so every lookup then gives null.
uint8_t* O_Pixmap::PixelAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= bounds.right || y >= format.height || !format.rowArray) return nullptr;
    return format.rowArray[y] + x;
}

Colour* O_Pixmap::GetPixel(Colour* out, int16_t x, int16_t y) {
    const uint8_t* p = PixelAt(x, y);
    if (p) AppPaletteColour(out, *p);
    else *out = Colour{0, 0, 0};
    return out;
}

void O_Pixmap::SetPixel(int16_t x, int16_t y, const Colour& colour) {
    if (uint8_t* p = PixelAt(x, y)) *p = uint8_t(NearestAppPaletteIndex(colour));
}

uint8_t** O_Pixmap::RowTable() { return format.rowArray; }
void O_Pixmap::UnlockRows() {}
uint8_t* O_Pixmap::PixelBase() { return PixelBlock(); }

// Calls nest, and only the outermost pair touches the rows. An Unlock without a Lock is ignored,
// which keeps nesting from going negative.
int16_t O_Pixmap::Lock() {
    if (++nesting == 1) RowTable();
    return 0;
}

void O_Pixmap::Unlock() {
    if (nesting <= 0) return;
    if (--nesting == 0) UnlockRows();
}
