/*
 * Writes a port or pixmap into a stream as an image block and reads one back, the stream's mode
 * picking the direction. StreamImage hands the whole height to TransferImage, which handles the
 * header and calls TransferColourTable and TransferBits inside the CMAP and DATA chunks. For a
 * port these go through GDI, the rows in bands; a pixmap's versions work on its row memory and
 * turn stored colours into palette indexes on reading. When a block is read, CMAP has to come
 * before DATA for its colours to be used. Zero means success throughout.
 */
#include "raster/image_block.h"

#include <algorithm>
#include <cstring>

#include "core/array.h"
#include "core/services.h"
#include "core/stream.h"
#include "platform/gdi.h"
#include "platform/pool.h"
#include "raster/app_palette.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"

// Set by TransferImage as soon as a header passes its checks, so it changes even when the chunks
// after it fail.
int16_t LastImageBlockValue = 0;

namespace {

// 40 bytes of BITMAPINFOHEADER plus 256 RGBQUADs of 4 bytes: 40 + 1024 = 1064.
constexpr int32_t INFO_BLOCK_BYTES = 1064;  // header and 256 colours
constexpr int32_t BAND_LIMIT = 65000;

// Has to stay zero. WriteZeros is called on writing paths only, because a Transfer in read mode
// would store into this buffer.
uint8_t ZEROS[256] = {};

// Pads in pieces of at most 256 bytes: a count of 600 goes out as 256, 256 and 88. A count of zero
// or less writes nothing and succeeds.
int16_t WriteZeros(O_Stream* s, int32_t count) {
    while (count > 0) {
        int32_t n = std::min<int32_t>(count, sizeof ZEROS);
        if (int16_t r = s->Transfer(ZEROS, n)) return r;
        count -= n;
    }
    return 0;
}

// Moves the position without reading. The sum is taken in 64 bits so that a target past INT32_MAX
// is refused instead of wrapping negative.
int16_t SkipBytes(O_Stream* s, int32_t count) {
    if (count <= 0) return 0;
    int64_t to = int64_t(s->GetPosition()) + count;
    if (to > INT32_MAX) return -1;
    return s->SetPosition(int32_t(to));
}

// Red 0x12, green 0x34 and blue 0x56 are packed as 0x00123456, the layout ReadColourTable takes
// apart.
int16_t WriteColour(O_Stream* s, uint8_t red, uint8_t green, uint8_t blue) {
    uint32_t v = (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
    return s->TransferValue(&v, VALUE_LONG);
}

// (bytes left) / 4 entries, at most 256, each channel its byte x 256.
int16_t ReadColourTable(O_Stream* s, O_Array* colours) {
    if (!colours) return -1;
    // One to three odd bytes at the end are ignored. Entries are appended, so the list has to
    // start empty for entry i to be colour i.
    int32_t n = std::min<int32_t>(s->ChunkBytesLeft() / 4, 256);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v = 0;
        if (int16_t r = s->TransferValue(&v, VALUE_LONG)) return r;
        // 0x00804020 becomes red 0x8000, green 0x4000, blue 0x2000; the writers shift right by 8
        // to get the bytes back.
        Colour c{uint16_t(((v >> 16) & 0xFF) << 8), uint16_t(((v >> 8) & 0xFF) << 8), uint16_t((v & 0xFF) << 8)};
        if (colours->Append(&c) < 0) return -1;
    }
    return 0;
}

// A zero-filled header and colour block for a whole bitmap.
BITMAPINFO* NewInfoBlock(int32_t width, int32_t height, int16_t depth) {
    // The caller owns the block and returns it with PoolFree. It always has room for 256 colours,
    // whatever the depth.
    auto* info = static_cast<BITMAPINFO*>(PoolAllocate(INFO_BLOCK_BYTES, true));
    if (!info) return nullptr;
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, which the scan numbers and the reversed row loop
    // in TransferBits depend on.
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = uint16_t(depth);
    info->bmiHeader.biCompression = BI_RGB;
    return info;
}

RGBQUAD* ColoursOf(BITMAPINFO* info) {
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(info) + sizeof(BITMAPINFOHEADER));
}

// The band of rows per DIB transfer: under 64 KB and as much as memory gives.
struct Band {
    int32_t rows = 0;
    uint8_t* buffer = nullptr;
    Band(int32_t dibRowBytes, int32_t rowCount) {
        if (dibRowBytes <= 0) return;
        // 100 rows of 1000 bytes are 100000, over the limit, so the band is halved to 50 rows. A
        // single row of 65000 bytes or more ends at zero rows, and ok() is then false.
        rows = rowCount;
        while (rows > 0 && int64_t(dibRowBytes) * rows >= BAND_LIMIT) rows /= 2;
        // Each failed allocation halves the band again, so scarce memory costs more passes, not
        // the transfer, until not even one row fits.
        while (rows > 0 && !(buffer = static_cast<uint8_t*>(PoolAllocate(size_t(dibRowBytes) * rows, true))))
            rows /= 2;
    }
    ~Band() { PoolFree(buffer); }
    bool ok() const { return rows > 0 && buffer; }
};

// Takes the port's bitmap out of its context for the DIB transfers and puts it
// back on every way out, ending the drawing bracket it opened.
struct BitmapOut {
    O_Offscreen* port;
    explicit BitmapOut(O_Offscreen* p) : port(p) {
        port->BeginDrawing();
        // GetDIBits and SetDIBits require a bitmap that is not selected into a device context, so
        // the saved one takes its place meanwhile.
        if (port->savedBitmap) SelectObject(port->dc, port->savedBitmap);
    }
    ~BitmapOut() {
        // The bitmap goes back before EndDrawing, while the bracket opened by the constructor
        // still holds.
        if (port->savedBitmap) SelectObject(port->dc, port->bitmap);
        port->EndDrawing();
    }
};

}  // namespace

// ---- The block ---------------------------------------------------------------

int16_t O_Offscreen::StreamImage(O_Stream* stream, O_Array* colours, int16_t value) {
    // The row count matters for writing only. On reading, the reinitialise argument of 1 makes the
    // port take its size from the stored header.
    int16_t rows = int16_t(requested.bottom - requested.top);
    return TransferImage(stream, colours, 0, rows, 1, value);
}

int16_t O_Offscreen::TransferImage(O_Stream* stream, O_Array* colours, int16_t firstRow,
                                   int16_t rowCount, int16_t reinitialise, int16_t value) {
    int16_t r;
    if (stream->GetMode() == STREAM_WRITE) {
        SetCursorShape(128);
        // The stored height is the number of rows asked for, not the port's height, so a part of a
        // port makes a complete block of its own.
        int16_t width = int16_t(requested.right - requested.left), height = rowCount, d = depth;
        // Based on format.width, as the row size in TransferBits is; that method refuses to write
        // rows stored shorter than its own.
        int32_t rowBytesOut = ImageRowBytes(format.width, d);
        int32_t imageBytes = int32_t(int64_t(rowBytesOut) * height);
        if ((r = stream->TransferValue(&width, VALUE_WORD)) || (r = stream->TransferValue(&height, VALUE_WORD)) ||
            (r = stream->TransferValue(&d, VALUE_WORD)) || (r = stream->TransferValue(&value, VALUE_WORD)) ||
            (r = stream->TransferValue(&rowBytesOut, VALUE_LONG)) ||
            (r = stream->TransferValue(&imageBytes, VALUE_LONG)))
            return r;
        // With a caller's list no CMAP is written, and whoever reads the block has to pass the
        // colours in.
        if (!colours) {
            if ((r = stream->BeginChunk(TAG_CMAP))) return r;
            if ((r = TransferColourTable(stream, nullptr, d))) return r;
            if ((r = stream->EndChunk())) return r;
            SetCursorShape(128);
        }
        if ((r = stream->BeginChunk(TAG_DATA))) return r;
        if ((r = TransferBits(stream, nullptr, nullptr, rowBytesOut, firstRow, rowCount, value, d))) return r;
        return stream->EndChunk();
    }

    int16_t width = 0, height = 0, d = 0, stored = 0;
    int32_t rowBytesIn = 0, imageBytes = 0;
    if ((r = stream->TransferValue(&width, VALUE_WORD)) || (r = stream->TransferValue(&height, VALUE_WORD)) ||
        (r = stream->TransferValue(&d, VALUE_WORD)) || (r = stream->TransferValue(&stored, VALUE_WORD)) ||
        (r = stream->TransferValue(&rowBytesIn, VALUE_LONG)) ||
        (r = stream->TransferValue(&imageBytes, VALUE_LONG)))
        return r;
    // Everything in a stored block is outside input.
    if (!ValidImageDepth(d) || width <= 0 || height <= 0 || rowBytesIn <= 0 ||
        int64_t(imageBytes) != int64_t(rowBytesIn) * height || rowBytesIn < ImageRowBytes(width, d))
        return -1;
    LastImageBlockValue = stored;
    depth = d;
    O_Array* cmap = nullptr;
    r = 0;
    bool rowsRead = false;
    // Chunks with other tags are ended unread, and the loop runs until no header is left or a step
    // fails.
    while (uint32_t tag = stream->ReadChunkHeader()) {
        if (tag == TAG_CMAP) {
            if (!cmap) {
                cmap = new O_Array;
                if (cmap && cmap->Init(0, sizeof(Colour), 16) != 0) {
                    cmap->Destroy();
                    cmap = nullptr;
                }
            } else {
                // A second CMAP replaces the first. Without the reset its entries would be
                // appended behind the old ones.
                cmap->SetCount(0);
            }
            r = cmap ? TransferColourTable(stream, cmap, d) : -1;
        } else if (tag == TAG_DATA) {
            rowsRead = true;
            // The block's own table wins over the caller's list.
            O_Array* list = cmap ? cmap : colours;
            // A reinitialised port takes the stored height, otherwise the caller's count decides.
            // Ten rows of 40 bytes need 400 bytes left in the chunk; a negative count needs none,
            // and TransferBits then does nothing.
            int32_t rows = reinitialise ? height : rowCount;
            // A block whose rows are not all there is refused before anything is made.
            if (!list || int64_t(rowBytesIn) * std::max<int32_t>(rows, 0) > stream->ChunkBytesLeft()) {
                r = -1;
            } else {
                if (reinitialise) {
                    // The port has to exist at the stored size and depth before TransferBits can
                    // put rows into it.
                    r = InitWithDepth(Rect{0, 0, width, height}, d, list);
                    rowCount = height;
                }
                if (r == 0) r = TransferBits(stream, list, nullptr, rowBytesIn, firstRow, rowCount, stored, d);
            }
        }
        stream->EndChunk();
        if (r != 0) break;
    }
    // Only the list made here is destroyed; the one passed in stays the caller's.
    if (cmap) cmap->Destroy();
    // A block without rows reads nothing: not a success.
    return r == 0 && !rowsRead ? -1 : r;
}

// ---- Off-screen ports --------------------------------------------------------

int16_t O_Offscreen::TransferColourTable(O_Stream* stream, O_Array* colours, int16_t d) {
    // Direct-colour depths have no table, so their CMAP chunk stays empty and this still counts as
    // success.
    if (d > 8) return 0;
    if (stream->GetMode() != STREAM_WRITE) return ReadColourTable(stream, colours);
    BITMAPINFO* info = NewInfoBlock(requested.right - requested.left, requested.bottom - requested.top, d);
    if (!info) return -1;
    BeginDrawing();
    // No pixel buffer is passed: the call is made for the colour table it leaves in info, which
    // the loop below writes out.
    GetDIBits(dc, bitmap, 0, UINT(std::max<int>(requested.bottom - requested.top, 0)), nullptr, info,
              DIB_RGB_COLORS);
    EndDrawing();
    const RGBQUAD* table = ColoursOf(info);
    int16_t r = 0;
    int32_t n = d >= 1 ? int32_t(1) << d : 0;
    for (int32_t i = 0; i < n && r == 0; ++i) {
        if (i % 16 == 0) SetCursorShape(128);
        r = WriteColour(stream, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    }
    PoolFree(info);
    return r;
}

int16_t O_Offscreen::TransferBits(O_Stream* stream, O_Array* colours, uint8_t*, int32_t storedRowBytes,
                                  int16_t firstRow, int16_t rowCount, int16_t, int16_t d) {
    if (!dc || !bitmap || !ValidImageDepth(d)) return -1;
    if (rowCount <= 0) return 0;
    bool writing = stream->GetMode() == STREAM_WRITE;
    if (!writing && !colours) return -1;
    int32_t dibRowBytes = ImageRowBytes(format.width, d);
    // Stored rows may be longer than the port's and are then padded with zeros, but a row is never
    // cut short on writing.
    if (writing && storedRowBytes < dibRowBytes) return -1;
    BITMAPINFO* info = NewInfoBlock(format.width, format.height, d);
    if (!info) return -1;
    if (!writing && d <= 8) {
        // At most the entries the block holds, the depth indexes and the list has.
        int32_t n = std::min<int32_t>({colours->Count(), 256, int32_t(1) << d});
        RGBQUAD* table = ColoursOf(info);
        for (int32_t i = 0; i < n; ++i) {
            const Colour* c = colours->At<Colour>(i);
            // RGBQUAD holds blue first, and only the high byte of each 16-bit channel is kept.
            table[i] = RGBQUAD{uint8_t(c->blue >> 8), uint8_t(c->green >> 8), uint8_t(c->red >> 8), 0};
        }
    }
    int16_t r = 0;
    {
        Band band(dibRowBytes, rowCount);
        if (!band.ok()) {
            PoolFree(info);
            return -1;
        }
        // Made after the band check, so a failed allocation returns before the bitmap is taken
        // out. From here on, leaving the block puts it back.
        BitmapOut out(this);
        // A longer stored row has its excess skipped; a shorter one leaves the rest of the DIB row
        // at the zeros set below.
        int32_t take = std::min(dibRowBytes, storedRowBytes);
        int32_t done = 0, sinceCursor = 0;
        while (r == 0 && done < rowCount) {
            int32_t rows = std::min(band.rows, rowCount - done);
            // Scans count from the bottom while the stream runs from the top, so the highest scans
            // go first. With 100 rows, bands of 40 and firstRow 0, the bands start at scans 60, 20
            // and 0.
            UINT firstScan = UINT(rowCount - done - rows + firstRow);
            if (writing) {
                if (GetDIBits(dc, bitmap, firstScan, UINT(rows), band.buffer, info, DIB_RGB_COLORS) <= 0) {
                    r = -1;
                    break;
                }
            } else {
                // Clears what the previous band left, which would otherwise show through wherever
                // stored rows are short.
                std::memset(band.buffer, 0, size_t(dibRowBytes) * rows);
            }
            // DIB rows are bottom-up: the band's top row is the buffer's last.
            for (int32_t j = rows - 1; j >= 0 && r == 0; --j) {
                uint8_t* row = band.buffer + size_t(j) * dibRowBytes;
                if (writing) {
                    r = stream->Transfer(row, dibRowBytes);
                    if (r == 0) r = WriteZeros(stream, storedRowBytes - dibRowBytes);
                } else {
                    r = stream->Transfer(row, take);
                    if (r == 0) r = SkipBytes(stream, storedRowBytes - take);
                }
                if (++sinceCursor == 16) {
                    sinceCursor = 0;
                    SetCursorShape(128);
                }
            }
            // A band reaches the bitmap only when all its rows were read; after a failure the
            // earlier bands stay drawn.
            if (r == 0 && !writing &&
                SetDIBits(dc, bitmap, firstScan, UINT(rows), band.buffer, info, DIB_RGB_COLORS) <= 0)
                r = -1;
            done += rows;
        }
    }
    PoolFree(info);
    return r;
}

// ---- Pixmaps -----------------------------------------------------------------

int16_t O_Pixmap::TransferColourTable(O_Stream* stream, O_Array* colours, int16_t d) {
    if (d > 8) return 0;
    if (stream->GetMode() != STREAM_WRITE) return ReadColourTable(stream, colours);
    Lock();
    int16_t r = 0;
    // Two to the power of d entries, 16 at 4 bits and 256 at 8, so the table's length follows from
    // the depth and not from the palette's size.
    int32_t n = d >= 1 ? int32_t(1) << d : 0;
    for (int32_t i = 0; i < n && r == 0; ++i) {
        if (i % 16 == 0) SetCursorShape(128);
        // Entries past the palette have no colour: no pixel refers to them.
        Colour c{0, 0, 0};
        if (i < APP_PALETTE_SIZE) AppPaletteColour(&c, i);
        r = WriteColour(stream, uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8));
    }
    Unlock();
    return r;
}

namespace {

// Pixel x of a stored row: high-order bits first at 1 and 4 bits.
uint32_t StoredPixel(const uint8_t* line, int32_t x, int16_t d) {
    switch (d) {
    // Pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
    case 1: return (line[x >> 3] >> (7 - (x & 7))) & 1;
    // Byte 0xA5 holds 0xA for the even pixel and 5 for the odd one.
    case 4: return (x & 1) ? line[x >> 1] & 0xF : line[x >> 1] >> 4;
    case 8: return line[x];
    case 16: return uint32_t(line[2 * x]) | uint32_t(line[2 * x + 1]) << 8;
    case 24: return uint32_t(line[3 * x]) | uint32_t(line[3 * x + 1]) << 8 | uint32_t(line[3 * x + 2]) << 16;
    // The fourth byte is dropped, so 24 and 32 bits both give 0x00RRGGBB.
    default: return uint32_t(line[4 * x]) | uint32_t(line[4 * x + 1]) << 8 | uint32_t(line[4 * x + 2]) << 16;
    }
}

// The palette index of a direct-colour DIB pixel (16 bits are 5-5-5).
uint8_t DirectPixelIndex(uint32_t p, int16_t d) {
    uint32_t red, green, blue;
    if (d == 16) {
        // Repeats the top bits at the bottom so that the range is filled: 0x1F becomes 0xFF and
        // 0x10 becomes 0x84, where a plain shift would stop at 0xF8.
        auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
        red = widen((p >> 10) & 0x1F);
        green = widen((p >> 5) & 0x1F);
        blue = widen(p & 0x1F);
    } else {
        red = (p >> 16) & 0xFF;
        green = (p >> 8) & 0xFF;
        blue = p & 0xFF;
    }
    return uint8_t(NearestAppPaletteIndex(Colour{uint16_t(red << 8), uint16_t(green << 8), uint16_t(blue << 8)}));
}

}  // namespace

int16_t O_Pixmap::TransferBits(O_Stream* stream, O_Array* colours, uint8_t*, int32_t storedRowBytes,
                               int16_t, int16_t rowCount, int16_t, int16_t d) {
    if (rowCount <= 0) return 0;
    int16_t r = 0;
    if (stream->GetMode() == STREAM_WRITE) {
        Lock();
        int32_t own = std::min<int32_t>(storedRowBytes, rowBytes);
        for (int32_t row = 0; row < rowCount && r == 0; ++row) {
            if (row % 16 == 0) SetCursorShape(128);
            // Rows the pixmap lacks are written as zeros, so the chunk still holds rowCount full
            // rows as the header promised.
            if (row < format.height && format.rowArray) {
                r = stream->Transfer(format.rowArray[row], own);
                if (r == 0) r = WriteZeros(stream, storedRowBytes - own);
            } else {
                r = WriteZeros(stream, storedRowBytes);
            }
        }
        Unlock();
        return r;
    }

    bool indexed = d == 1 || d == 4 || d == 8;
    // A list goes with 1, 4 and 8 bits, no list with 16, 24 and 32. Other pairs are refused, which
    // also keeps zero out of the division by d below.
    if (colours ? !indexed : (d <= 8 || !ValidImageDepth(d))) return -1;
    if (storedRowBytes <= 0 || storedRowBytes >= 65536) return -1;
    // Colours the list lacks read as black, never as an undefined entry.
    uint8_t translation[256];
    std::memset(translation, APP_PALETTE_BLACK, sizeof translation);
    if (colours) {
        int32_t n = std::min<int32_t>({colours->Count(), 256, int32_t(1) << d});
        // Each list entry is matched once here, so indexed pixels cost one lookup each.
        for (int32_t i = 0; i < n; ++i) translation[i] = uint8_t(NearestAppPaletteIndex(*colours->At<Colour>(i)));
    }
    auto* line = static_cast<uint8_t*>(PoolAllocate(size_t(storedRowBytes), true));
    if (!line) return -1;
    // Keeps StoredPixel inside the line: 10 bytes hold 20 pixels at 4 bits but only 3 at 24.
    // Columns beyond that keep their old contents.
    int32_t pixelsInLine = int32_t(int64_t(storedRowBytes) * 8 / d);
    int32_t columns = std::min<int32_t>(Width(), pixelsInLine);
    int32_t rows = std::min<int32_t>(rowCount, format.height);
    Lock();
    for (int32_t row = 0; row < rows && r == 0; ++row) {
        if (row % 16 == 0) SetCursorShape(128);
        if ((r = stream->Transfer(line, storedRowBytes))) break;
        uint8_t* out = format.rowArray[row];
        for (int32_t x = 0; x < columns; ++x) {
            uint32_t p = StoredPixel(line, x, d);
            // An indexed pixel is below 2^d, at most 255, so it stays inside translation even when
            // the list is shorter.
            out[x] = indexed ? translation[p] : DirectPixelIndex(p, d);
        }
    }
    Unlock();
    PoolFree(line);
    return r;
}
