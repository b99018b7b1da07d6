#include "media/bmp_writer.h"

#include <algorithm>

#include "app/pane.h"
#include "core/array.h"
#include "core/stream.h"
#include "media/bmp_reader.h"
#include "media/media_files.h"
#include "platform/gdi.h"
#include "platform/pool.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"

const char* const BMP_MSG_WRITE_DEPTH =
    "Cannot write in this color depth (bits per pixel).  Cannot write bitmap %s";
const char* const BMP_MSG_WRITE_DRIVER =
    "Cannot interrogate the driver for bitmap data.  Cannot write bitmap %s";
const char* const BMP_MSG_WRITE_FAILED = "An error occurred while writing the file.  Cannot write bitmap %s";

namespace {

constexpr uint16_t TYPE_BM = 0x4D42;
constexpr uint32_t FILE_HEADER_BYTES = 14;
constexpr uint32_t INFO_HEADER_BYTES = 40;

// Little-endian fields, keeping the first failure so that a sequence of
// them is checked once.
struct FieldWriter {
    O_Stream* stream;
    int16_t result = 0;
    void Word(uint16_t v) {
        if (result == 0) result = stream->TransferValue(&v, VALUE_WORD_LE);
    }
    void Long(uint32_t v) {
        if (result == 0) result = stream->TransferValue(&v, VALUE_LONG_LE);
    }
};

// Palette entries for a depth: 2, 16 or 256 up to 8 bits, none for 16, 24
// and 32; -1 for a depth the format has no room for.
int32_t PaletteEntries(int32_t bits) {
    switch (bits) {
        case 1: case 4: case 8: return int32_t(1) << bits;
        case 16: case 24: case 32: return 0;
        default: return -1;
    }
}

// A row of `bits` per pixel padded to four bytes.
int32_t PaddedRowBytes(int32_t bits, int32_t pixels) {
    return int32_t(((int64_t(bits) * pixels + 7) / 8 + 3) & ~int64_t(3));
}

BITMAPINFOHEADER* InfoOf(O_Array* header) { return static_cast<BITMAPINFOHEADER*>(header->Data()); }

// The file header and every field of the info header but the last four,
// which keep what the first pass wrote.
void WriteHeaders(FieldWriter& out, const BITMAPINFOHEADER& h, uint32_t fileSize, uint32_t bitsOffset) {
    out.Word(TYPE_BM);
    out.Long(fileSize);
    out.Word(0);
    out.Word(0);
    out.Long(bitsOffset);
    out.Long(h.biSize);
    out.Long(uint32_t(h.biWidth));
    out.Long(uint32_t(h.biHeight));
    out.Word(h.biPlanes);
    out.Word(h.biBitCount);
    out.Long(h.biCompression);
    out.Long(h.biSizeImage);
}

// The row transfer's context with the port's bitmap taken out of it, as
// the transfer wants, and put back when done.
class BitmapOut {
public:
    explicit BitmapOut(O_Offscreen* p) : port(p) {
        Rect r;
        dc = port->GetDC(&r);
        port->BeginDrawing();
        if (dc) taken = SelectObject(dc, port->savedBitmap);
    }
    ~BitmapOut() {
        if (dc) {
            SelectObject(dc, taken ? taken : port->bitmap);
            port->EndDrawing();
            port->ReleaseDC(dc);
        } else {
            port->EndDrawing();
        }
    }
    bool ok() const { return dc && taken == port->bitmap; }
    HDC Context() const { return dc; }

private:
    O_Offscreen* port;
    HDC dc = 0;
    HGDIOBJ taken = 0;
};

}  // namespace

int16_t O_ImageWriter::Write() { return 0; }

int16_t O_ImageWriter::RenderView(O_Pane* pane) { return pane->DrawToPort(port); }

int16_t O_BmpWriter::Init(O_Stream* target, O_Offscreen* source) {
    stream = target;
    port = source;
    reserved = 0;
    horizontalResolution = verticalResolution = 72;
    horizontalUnit = verticalUnit = 1;
    return 0;
}

void O_BmpWriter::Delete() {
    stream = nullptr;
    port = nullptr;
    Destroy();
}

void O_BmpWriter::Alert(const char* format) { ShowStreamAlert(stream, format); }

// The info header and a cleared palette for the writer's depth, sized from
// the port's bounds (kept in the writer); null after an alert.
static O_Array* BuildHeader(O_BmpWriter* w) {
    const int32_t entries = PaletteEntries(w->depth);
    if (entries < 0) {
        w->Alert(BMP_MSG_WRITE_DEPTH);
        return nullptr;
    }
    const int32_t bytes = int32_t(INFO_HEADER_BYTES) + 4 * entries;
    auto* header = new O_Array;
    if (!header || header->Init(bytes, 1, bytes) != 0 || header->SetCount(bytes) != 0) {
        if (header) header->Destroy();
        ShowAlert(BMP_MSG_MEMORY);
        return nullptr;
    }
    std::fill_n(static_cast<uint8_t*>(header->Data()), bytes, uint8_t(0));
    Rect bounds;
    w->port->GetBounds(&bounds);
    w->width = bounds.right - bounds.left;
    w->height = bounds.bottom - bounds.top;
    BITMAPINFOHEADER* h = InfoOf(header);
    h->biSize = INFO_HEADER_BYTES;
    h->biWidth = w->width;
    h->biHeight = w->height;
    h->biPlanes = 1;
    h->biBitCount = uint16_t(w->depth);
    h->biCompression = uint32_t(w->compression);
    return header;
}

int16_t O_BmpWriter::Write() {
    const int32_t start = stream->GetPosition();
    depth = 24;
    greyPalette = 0;
    compression = 0;

    O_Array* fileHeader = BuildHeader(this);
    O_Array* transferHeader = fileHeader ? BuildHeader(this) : nullptr;
    if (!transferHeader) {
        if (fileHeader) fileHeader->Destroy();
        return -1;
    }
    BITMAPINFOHEADER& a = *InfoOf(fileHeader);
    BITMAPINFOHEADER& b = *InfoOf(transferHeader);
    // The rows come in the bitmap's own size, which need not be the bounds'.
    BITMAP own{};
    GetObject(port->bitmap, sizeof own, &own);
    b.biWidth = own.bmWidth;
    b.biHeight = own.bmHeight;
    b.biBitCount = uint16_t(depth);
    b.biCompression = 0;

    int16_t result = 0;
    FieldWriter out{stream};
    // Sizes are unknown until the rows are out; they are filled in at the end.
    stream->SetPosition(start);
    WriteHeaders(out, a, 0, 0);
    out.Long(uint32_t(a.biXPelsPerMeter));
    out.Long(uint32_t(a.biYPelsPerMeter));
    out.Long(a.biClrUsed);
    out.Long(a.biClrImportant);
    // The palette (none at this writer's depth) follows the header.
    const int32_t paletteBytes = fileHeader->Count() - int32_t(INFO_HEADER_BYTES);
    if (out.result == 0 && paletteBytes > 0)
        out.result = stream->Transfer(static_cast<uint8_t*>(fileHeader->Data()) + INFO_HEADER_BYTES, paletteBytes);
    if (out.result != 0) {
        Alert(BMP_MSG_WRITE_FAILED);
        result = -1;
    }

    if (result == 0) result = WriteRows(reinterpret_cast<BITMAPINFO*>(transferHeader->Data()));

    if (result == 0) {
        const int32_t end = stream->GetPosition();
        const int32_t entries = a.biClrUsed != 0 ? int32_t(a.biClrUsed) : PaletteEntries(a.biBitCount);
        const uint32_t bitsOffset =
            FILE_HEADER_BYTES + INFO_HEADER_BYTES + (a.biBitCount < 16 ? 4 * uint32_t(entries) : 0);
        const uint32_t fileSize = uint32_t(end - start);
        // The image size counts the rows alone, wherever in the stream the
        // file starts.
        a.biSizeImage = fileSize - bitsOffset;
        stream->SetPosition(start);
        WriteHeaders(out, a, fileSize, bitsOffset);
        stream->SetPosition(end);
        if (out.result != 0) {
            Alert(BMP_MSG_WRITE_FAILED);
            result = -1;
        }
    }
    fileHeader->Destroy();
    transferHeader->Destroy();
    return result;
}

int16_t O_BmpWriter::WriteRows(BITMAPINFO* transfer) {
    // Each fetched row is of the bitmap's width; the file's rows are of the
    // bounds' width, so the buffer holds the wider of the two and the file
    // takes its own row size from it.
    const int32_t fileRow = PaddedRowBytes(depth, width);
    const int32_t fetchedRow = PaddedRowBytes(depth, transfer->bmiHeader.biWidth);
    const int32_t filePixels = int32_t((int64_t(depth) * width + 7) / 8);
    auto* row = static_cast<uint8_t*>(PoolAllocate(size_t(std::max(fileRow, fetchedRow)), true));
    if (!row) {
        ShowAlert(BMP_MSG_MEMORY);
        return -1;
    }
    int16_t result = 0;
    {
        BitmapOut context(port);
        for (int32_t n = 0; n < height && result == 0; ++n) {
            if (!context.ok() ||
                GetDIBits(context.Context(), port->bitmap, UINT(n), 1, row, transfer, DIB_RGB_COLORS) < 1) {
                Alert(BMP_MSG_WRITE_DRIVER);
                result = -1;
                break;
            }
            // Pixels past the bounds are not the file's: its pad is zeros.
            if (fetchedRow > fileRow) std::fill(row + filePixels, row + fileRow, uint8_t(0));
            if (stream->Transfer(row, fileRow) != 0) {
                Alert(BMP_MSG_WRITE_FAILED);
                result = -1;
            }
        }
    }
    PoolFree(row);
    return result;
}
