/*
 * Turns a BMP stream into a new off-screen port of the file's own depth. Read takes the file
 * header, ReadHeader fills a block with the info header and palette, and tests on depth,
 * compression, size and available data must pass before MakeBitmap creates the port. ReadRows then
 * copies or decodes rows in bands, and SetBits transfers them, described by that same block.
 * SelectBitmap and ReleaseBitmap bracket the transfers and share selectedDC. A failure after the
 * port is made frees it, so bitmap is null when Read answers -1.
 */
#include "media/bmp_reader.h"

#include <cstring>

#include "core/services.h"
#include "core/stream.h"
#include "media/media_files.h"
#include "platform/gdi.h"
#include "platform/pool.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"

const char* const BMP_MSG_TYPE = "This is not a BMP type we recognize.  Cannot load bitmap %s";
const char* const BMP_MSG_FORMAT = "Unrecognized BMP format.  Cannot load bitmap %s";
const char* const BMP_MSG_COLOUR_MAP = "This bitmap has an invalid color map.  Cannot load bitmap %s";
const char* const BMP_MSG_DEPTH =
    "This bitmap is a color depth (bits per pixel) that we do not support.  Cannot load bitmap %s";
const char* const BMP_MSG_COMPRESSION = "This compression mode is not supported.  Cannot load bitmap %s";
const char* const BMP_MSG_DRIVER =
    "An error occurred while getting the bitmap.  You may need to restart Windows, or perhaps use a "
    "different video driver.  Cannot load bitmap %s";
const char* const BMP_MSG_MEMORY = "There is not enough memory allocated to complete this operation.";

namespace {

// The two letters are read as one little-endian word, so they appear swapped: 'B' (0x42) followed
// by 'M' (0x4D) gives 0x4D42.
constexpr uint16_t TYPE_BM = 0x4D42;
constexpr uint16_t TYPE_IC = 0x4349;
constexpr uint16_t TYPE_PT = 0x5450;
// In bytes of packed rows: ReadRows halves a band of several rows until it is below this.
constexpr int32_t BAND_LIMIT = 65000;

int16_t ReadWord(O_Stream* s, uint16_t* v) { return s->TransferValue(v, VALUE_WORD_LE); }
int16_t ReadLong(O_Stream* s, uint32_t* v) { return s->TransferValue(v, VALUE_LONG_LE); }

// Bytes left between the position and the end of the stream.
int64_t BytesLeft(O_Stream* s) {
    // Starting at 0 means that a GetLength which leaves it untouched gives zero or less, which
    // ReadSome takes as the end of the data.
    int32_t length = 0;
    s->GetLength(&length);
    return int64_t(length) - s->GetPosition();
}

// Reads up to count bytes; the number read (0 at the end). Both stream kinds
// report short reads differently, so the count is clipped first.
int32_t ReadSome(O_Stream* s, uint8_t* into, int32_t count) {
    int64_t left = BytesLeft(s);
    if (left <= 0 || count <= 0) return 0;
    int32_t n = left < count ? int32_t(left) : count;
    // A failed transfer counts as 0 bytes, so callers handle it like the end of the data.
    return s->Transfer(into, n) == 0 ? n : 0;
}

// The compressed input, consumed in pieces of one packed row but decoded as
// one continuous sequence.
struct PieceSource {
    O_Stream* stream;
    uint8_t* piece;
    int32_t pieceSize;
    // Bytes valid in piece; next indexes the first one not yet handed out, and the two being equal
    // means that a refill is due.
    int32_t filled = 0;
    int32_t next = 0;
    bool ended = false;

    void Refill() {
        filled = ReadSome(stream, piece, pieceSize);
        next = 0;
        // Set by a refill that brings nothing, not by handing out the last byte, so the end shows
        // one call later.
        if (filled == 0) ended = true;
    }
    // Answers false at the end of the data and leaves *b as it was.
    bool Next(uint8_t* b) {
        if (next >= filled) {
            if (ended) return false;
            Refill();
            if (ended) return false;
        }
        *b = piece[next++];
        return true;
    }
};

// Results of decoding one row besides -1, a run past the row.
constexpr int16_t ROW_DONE = 0;        // ended by (0, 0), a delta or the data running out
constexpr int16_t ROW_LAST = 1;        // ended by the end-of-bitmap marker (0, 1)
constexpr int16_t ROW_NO_DATA = 2;     // the data had ended before the row began

// One row of RLE8 or RLE4 into `row` (stride bytes).
int16_t DecodeRow(PieceSource& in, uint8_t* row, int32_t stride, bool rle4) {
    // The bound is the padded row, not the image width. A 4-bit image 5 pixels wide has a stride
    // of 4, so the limit is 8 nibbles and a run of 6 is still accepted.
    const int64_t limit = rle4 ? int64_t(stride) * 2 : stride;  // nibbles or bytes
    int64_t at = 0;
    auto put = [&](uint8_t value) {
        if (!rle4) {
            row[at++] = value;
        } else if ((at & 1) == 0) {
            // The first pixel of a pair overwrites the byte and clears its low half, and the
            // second is merged in: 0xA then 0xB gives 0xA0, then 0xAB.
            row[at++ >> 1] = uint8_t(value << 4);
        } else {
            row[at++ >> 1] |= uint8_t(value & 0x0F);
        }
    };
    for (bool first = true;; first = false) {
        uint8_t count, value;
        // Running out before the first pair means there is no row at all; running out later ends a
        // row that has begun.
        if (!in.Next(&count)) return first ? ROW_NO_DATA : ROW_DONE;
        if (!in.Next(&value)) return ROW_DONE;
        if (count > 0) {
            // Tested before anything is written, so a run that is too long leaves the memory past
            // the row alone.
            if (at + count > limit) return -1;
            // An RLE4 run alternates the two halves of its value: count 5 with value 0x12 gives 1,
            // 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(rle4 ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) return ROW_DONE;
        if (value == 1) return ROW_LAST;
        if (value == 2) {                        // delta: not applied
            uint8_t skip;
            // Both offset bytes are consumed so that the next row starts on a fresh pair.
            in.Next(&skip);
            in.Next(&skip);
            return ROW_DONE;
        }
        const int n = value;
        if (at + n > limit) return -1;
        // A literal run. Five RLE4 pixels take 3 bytes, and the low half of the third is dropped
        // by the pixel test below.
        const int bytes = rle4 ? (n + 1) / 2 : n;
        for (int i = 0, pixel = 0; i < bytes; ++i) {
            uint8_t b;
            if (!in.Next(&b)) return ROW_DONE;
            if (!rle4) {
                put(b);
            } else {
                put(b >> 4);
                if (++pixel < n) put(b & 0x0F);
                ++pixel;
            }
        }
        // Literal data is padded to an even number of bytes: 3 bytes are followed by one pad byte,
        // 2 by none.
        if (bytes & 1) {
            uint8_t pad;
            in.Next(&pad);
        }
    }
}

// Whether the file holds the pixels its header promises: the data starts
// inside the file and, uncompressed, every row but a short last one is there.
// Compressed data may end early (the rows after it are index 0).
bool PixelsPresent(O_Stream* s, const BITMAPINFOHEADER& h, uint32_t bitsOffset, bool compressed) {
    int32_t length = 0;
    s->GetLength(&length);
    if (int64_t(bitsOffset) >= length) return false;
    if (compressed) return true;
    // Rows are padded to 32 bits. At 24 bits, a width of 3 is 72 bits, rounded up to 96, or 12
    // bytes; two such rows need at least 12 + 1 = 13 bytes in the file.
    const int64_t stride = ((int64_t(h.biBitCount) * h.biWidth + 31) & ~int64_t(31)) / 8;
    return length - int64_t(bitsOffset) >= (int64_t(h.biHeight) - 1) * stride + 1;
}

// Whether a port row of the screen's format holds the width: the platform
// caps a bitmap's row, so how wide an image may be depends on the screen.
bool ScreenHoldsWidth(int32_t width) {
    HDC screen = GetDrawingDC(0);
    // One row is enough for the test, as the width alone is in question. The probe is deleted at
    // once and just its existence is answered.
    HBITMAP probe = screen ? CreateCompatibleBitmap(screen, width, 1) : 0;
    ReleaseDrawingDC(0, screen);
    if (probe) DeleteObject(probe);
    return probe != 0;
}

bool DepthAccepted(uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool CompressionAccepted(uint16_t bits, uint32_t compression) {
    if (compression == BI_RGB) return true;
    // Each run-length mode goes with one depth, so RLE8 data at 4 bits is refused, and 16, 24 and
    // 32 bits pass as BI_RGB alone.
    return (bits == 8 && compression == BI_RLE8) || (bits == 4 && compression == BI_RLE4);
}

}  // namespace

int16_t O_ImageReader::Read(int16_t) { return 0; }

int16_t O_BmpReader::Init(O_Stream* source) {
    stream = source;
    bitmap = nullptr;
    // Fixed defaults; the file's own resolution fields stay in the header block and are not copied
    // here.
    horizontalResolution = verticalResolution = 72;
    horizontalUnit = verticalUnit = 1;
    pending = pendingCount = stateCode = padPending = 0;
    compression = inputNibbles = outputNibbles = unused = 0;
    return 0;
}

void O_BmpReader::Delete() {
    // The port is not deleted here, so Bitmap must be called before this.
    stream = nullptr;
    bitmap = nullptr;
    Destroy();
}

void O_BmpReader::Alert(const char* format) { ShowStreamAlert(stream, format); }

int16_t O_BmpReader::MakeBitmap(const Rect& rect, int16_t d) {
    auto* port = new O_Offscreen;
    if (!port) return -1;
    if (port->Init(rect, d, nullptr) != 0) {
        port->Delete();
        return -1;
    }
    // Stored after Init succeeds, so the member does not point at a half-built port.
    bitmap = port;
    return 0;
}

void O_BmpReader::FreeBitmap() {
    if (bitmap) bitmap->Delete();
    // Cleared so that a second call does nothing; Read calls this even when MakeBitmap failed.
    bitmap = nullptr;
}

int16_t O_BmpReader::SelectBitmap() {
    if (!bitmap) return -1;
    Rect r;
    selectedDC = bitmap->GetDC(&r);
    // Drawing begins even when there is no context, so ReleaseBitmap must follow a failed call as
    // well as a successful one.
    bitmap->BeginDrawing();
    if (!selectedDC) return -1;
    // The row transfer wants the bitmap out of any context.
    HGDIOBJ taken = SelectObject(selectedDC, bitmap->savedBitmap);
    // SelectObject answers what was selected before. If that is not the port's own bitmap it is
    // put back and the call fails.
    if (taken != bitmap->bitmap) {
        if (taken) SelectObject(selectedDC, taken);
        return -1;
    }
    return 0;
}

void O_BmpReader::ReleaseBitmap() {
    if (!bitmap) return;
    if (selectedDC) {
        // Undoes SelectBitmap: the port's bitmap returns to the context before drawing ends and
        // the context is released.
        SelectObject(selectedDC, bitmap->bitmap);
        bitmap->EndDrawing();
        bitmap->ReleaseDC(selectedDC);
    } else {
        bitmap->EndDrawing();
    }
    selectedDC = 0;
}

int16_t O_BmpReader::SetBits(int16_t firstRow, int16_t rowCount, const uint8_t* rows,
                             const BmpHeaderBlock* block) {
    // The cast works because the palette directly follows the header in the block. With a positive
    // height, row 0 is the bottom row, which matches the order of rows in the file.
    return int16_t(SetDIBits(selectedDC, bitmap->bitmap, UINT(firstRow), UINT(rowCount), rows,
                             reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS));
}

int16_t O_BmpReader::Width() {
    Rect r = {0, 0, 0, 0};
    if (bitmap) bitmap->GetBounds(&r);
    return int16_t(r.right - r.left);
}

int16_t O_BmpReader::Height() {
    Rect r = {0, 0, 0, 0};
    if (bitmap) bitmap->GetBounds(&r);
    return int16_t(r.bottom - r.top);
}

// The info header (a core header converted) and the palette: 0, or the
// message to show.
int16_t O_BmpReader::ReadHeader(BmpHeaderBlock* block, uint32_t* bitsOffset) {
    BITMAPINFOHEADER& h = block->header;
    uint32_t size;
    // The leading size field chooses the layout, 12 for the core header and 40 for the info
    // header. An answer of 1 is a format problem, 3 a palette problem.
    if (ReadLong(stream, &size) != 0 || (size != 12 && size != 40)) return 1;
    int64_t paletteStart, entryBytes;
    if (size == 40) {
        uint32_t width, height, compressionField, image, xppm, yppm, used, important;
        uint16_t planes, bits;
        if (ReadLong(stream, &width) || ReadLong(stream, &height) || ReadWord(stream, &planes) ||
            ReadWord(stream, &bits) || ReadLong(stream, &compressionField) || ReadLong(stream, &image) ||
            ReadLong(stream, &xppm) || ReadLong(stream, &yppm) || ReadLong(stream, &used) ||
            ReadLong(stream, &important))
            return 1;
        h = BITMAPINFOHEADER{40, int32_t(width), int32_t(height), planes, bits, compressionField, image,
                             int32_t(xppm), int32_t(yppm), used, important};
        // Counted from the start of the file: 14 bytes of file header plus 40 here, or 14 + 12 =
        // 26 for the core header.
        paletteStart = 54;
        entryBytes = 4;
    } else {
        uint16_t width, height, planes, bits;
        if (ReadWord(stream, &width) || ReadWord(stream, &height) || ReadWord(stream, &planes) ||
            ReadWord(stream, &bits))
            return 1;
        // Core sizes are taken as signed, so 40000 becomes -25536 and is refused by Read's size
        // test.
        h = BITMAPINFOHEADER{40, int16_t(width), int16_t(height), planes, bits, BI_RGB, 0, 0, 0, 0, 0};
        paletteStart = 26;
        entryBytes = 3;
    }
    if (h.biBitCount <= 8) {
        // The depth is not checked until later, but 8 bits or fewer give at most 256 entries, so
        // even a depth of 3 (8 entries) fits the block.
        const int64_t entries = int64_t(1) << h.biBitCount;
        const int64_t listed = (size == 40 && h.biClrUsed != 0) ? int64_t(h.biClrUsed) : entries;
        // The palette must end before the pixels begin: a full 8-bit one needs 54 + 4 * 256 = 1078
        // bytes.
        if (paletteStart + entryBytes * listed > int64_t(*bitsOffset)) return 3;
        // A short palette is all the file holds (the pixels follow it); the
        // entries it leaves out stay black. The block holds no more than
        // 2^bits entries, so a larger count is cut to that.
        const int64_t stored = listed < entries ? listed : entries;
        // The transfer gets this block too, so its count must agree with the entries stored.
        if (size == 40 && h.biClrUsed != 0) h.biClrUsed = uint32_t(stored);
        for (int64_t i = 0; i < stored; ++i) {
            uint8_t bgr[4] = {0, 0, 0, 0};
            if (stream->Transfer(bgr, int32_t(entryBytes)) != 0) return 3;
            block->colours[i] = RGBQUAD{bgr[0], bgr[1], bgr[2], 0};
        }
    }
    return 0;
}

int16_t O_BmpReader::Read(int16_t) {
    // Cleared first, so an early refusal leaves no port from a previous read.
    bitmap = nullptr;
    uint16_t type = 0, reserved1, reserved2;
    uint32_t fileSize, bitsOffset;
    if (ReadWord(stream, &type) != 0 || (type != TYPE_BM && type != TYPE_IC && type != TYPE_PT)) {
        Alert(BMP_MSG_TYPE);
        return -1;
    }
    // The fields are read in file order to advance the stream; of these, bitsOffset is the one
    // used later.
    if (ReadLong(stream, &fileSize) || ReadWord(stream, &reserved1) || ReadWord(stream, &reserved2) ||
        ReadLong(stream, &bitsOffset)) {
        Alert(BMP_MSG_FORMAT);
        return -1;
    }
    auto* block = static_cast<BmpHeaderBlock*>(PoolAllocate(sizeof(BmpHeaderBlock), true));
    if (!block) {
        ShowAlert(BMP_MSG_MEMORY);
        return -1;
    }
    int16_t result = -1;
    // The tests below depend on their order: the header fields are used once ReadHeader has
    // succeeded, and the data check comes after the sides are known to be in range.
    const int16_t headerProblem = ReadHeader(block, &bitsOffset);
    BITMAPINFOHEADER& h = block->header;
    if (headerProblem == 1) {
        Alert(BMP_MSG_FORMAT);
    } else if (headerProblem == 3) {
        Alert(BMP_MSG_COLOUR_MAP);
    } else if (!DepthAccepted(h.biBitCount)) {
        Alert(BMP_MSG_DEPTH);
    } else if (!CompressionAccepted(h.biBitCount, h.biCompression)) {
        Alert(BMP_MSG_COMPRESSION);
    } else if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > BMP_MAX_SIDE || h.biHeight > BMP_MAX_SIDE ||
               int64_t(h.biWidth) * h.biHeight > BMP_MAX_PIXELS) {
        // Top-down and empty images, and sides the ports can't hold.
        Alert(BMP_MSG_FORMAT);
    } else if (!ScreenHoldsWidth(h.biWidth) || !PixelsPresent(stream, h, bitsOffset, h.biCompression != BI_RGB)) {
        Alert(BMP_MSG_FORMAT);
    } else {
        compression = int16_t(h.biCompression & 0xFFFF);
        // ReadRows unpacks the data before the transfer, so the block must describe plain rows;
        // the mode is kept in the member for choosing the decoder.
        h.biCompression = BI_RGB;
        h.biPlanes = 1;
        if (MakeBitmap(Rect{0, 0, int16_t(h.biWidth), int16_t(h.biHeight)}, int16_t(h.biBitCount)) != 0) {
            ShowAlert(BMP_MSG_MEMORY);
            FreeBitmap();
        } else {
            // Skips whatever lies between the palette and the pixels.
            stream->SetPosition(int32_t(bitsOffset));
            result = ReadRows(block, bitsOffset);
            if (result != 0) FreeBitmap();
        }
    }
    PoolFree(block);
    return result;
}

int16_t O_BmpReader::ReadRows(BmpHeaderBlock* block, uint32_t) {
    const BITMAPINFOHEADER& h = block->header;
    const int64_t bitsWide = int64_t(h.biBitCount) * h.biWidth;
    // Stride includes the padding and packed does not: 5 pixels at 24 bits are 15 bytes packed and
    // 16 with padding.
    const int32_t stride = int32_t(((bitsWide + 31) & ~int64_t(31)) / 8);
    const int32_t packed = int32_t((bitsWide + 7) / 8);
    const bool compressed = compression != 0;
    const int32_t height = h.biHeight;

    // Compressed rows go one at a time. Otherwise the band is halved to fit the limit: 1000 rows
    // of 3000 bytes come down to 15 rows, 45,000 bytes.
    int32_t band = compressed ? 1 : height;
    // A row wider than the limit still goes on its own.
    while (band > 1 && int64_t(band) * packed >= BAND_LIMIT) band /= 2;
    uint8_t* rows = nullptr;
    while (band > 0 && !(rows = static_cast<uint8_t*>(PoolAllocate(size_t(band) * stride, true)))) band /= 2;
    if (!rows) return -1;
    uint8_t* piece = nullptr;
    if (compressed && !(piece = static_cast<uint8_t*>(PoolAllocate(size_t(packed), false)))) {
        PoolFree(rows);
        ShowAlert(BMP_MSG_MEMORY);
        return -1;
    }
    PieceSource source{stream, piece, packed};
    // Filled before the first row so that an empty input is already marked as ended when the loop
    // tests it.
    if (compressed) source.Refill();

    int16_t result = 0;
    if (SelectBitmap() != 0) {
        Alert(BMP_MSG_DRIVER);
        result = -1;
    }
    bool dataEnded = false;
    for (int32_t done = 0; result == 0 && done < height;) {
        // The last band may be shorter: 1000 rows in bands of 15 leave 10.
        const int32_t count = band < height - done ? band : height - done;
        for (int32_t i = 0; i < count && result == 0; ++i) {
            uint8_t* row = rows + size_t(i) * stride;
            if (i % 16 == 0) SetCursorShape(CURSOR_BUSY);
            if (compressed) {
                // Rows after the end of the data, or after the end-of-bitmap
                // marker (padding after it is not data), are index 0.
                if (source.ended) dataEnded = true;
                const int16_t decoded =
                    dataEnded ? ROW_NO_DATA : DecodeRow(source, row, stride, compression == BI_RLE4);
                if (decoded < 0) {
                    Alert(BMP_MSG_FORMAT);
                    result = -1;
                } else if (decoded == ROW_NO_DATA) {
                    // The buffer is reused from row to row, so the previous pixels must be
                    // cleared.
                    std::memset(row, 0, size_t(stride));
                    dataEnded = true;
                } else if (decoded == ROW_LAST) {
                    dataEnded = true;
                }
            } else {
                const int32_t got = ReadSome(stream, row, stride);
                // A short last row is completed with zeros.
                if (got < stride) std::memset(row + got, 0, size_t(stride - got));
            }
        }
        if (result != 0) break;
        if (SetBits(int16_t(done), int16_t(count), rows, block) != count) {
            Alert(BMP_MSG_DRIVER);
            result = -1;
        }
        done += count;
    }
    // Reached after a failed SelectBitmap too, which needs it to end the drawing.
    ReleaseBitmap();
    PoolFree(piece);
    PoolFree(rows);
    return result;
}
