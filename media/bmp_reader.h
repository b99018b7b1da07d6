// Device-independent bitmap files ("BM", "IC", "PT"; 12- or 40-byte headers;
// 1, 4, 8, 16, 24 or 32 bits; RLE8 and RLE4) read into a new off-screen port
// of the file's own depth.
//
//     O_BmpReader* reader = new O_BmpReader;
//     reader->Init(stream);               // open, positioned at the file's start
//     if (reader->Read(8) == 0) port = reader->Bitmap();   // the caller owns it
//     reader->Delete();
//
// Every refusal shows one alert naming the file, then answers -1; the stream
// stays open for the caller.
#pragma once

#include <cstdint>

#include "core/object.h"
#include "core/types.h"
#include "platform/types.h"

class O_Stream;
class O_Offscreen;

class O_ImageReader : public O_Object {
public:
    virtual int16_t Read(int16_t depth);

    // The bitmap made by the last successful read.
    O_Offscreen* Bitmap() const { return bitmap; }

    O_Stream* stream = nullptr;       // not owned
    O_Offscreen* bitmap = nullptr;    // handed over to the caller
    int16_t reserved = 0;
    int32_t horizontalResolution = 0;
    int32_t verticalResolution = 0;
    int32_t horizontalUnit = 0;
    int32_t verticalUnit = 0;
};

// The 40-byte info header and a full 256-entry palette, as handed to the row
// transfer.
struct BmpHeaderBlock {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};
static_assert(sizeof(BmpHeaderBlock) == 1064);

// Largest image the reader makes a port for: sides fit the 16-bit rectangles,
// and the pixel count bounds the memory a header alone can ask for.
constexpr int32_t BMP_MAX_SIDE = 32767;
constexpr int64_t BMP_MAX_PIXELS = int64_t(1) << 24;

class O_BmpReader : public O_ImageReader {
public:
    // Slots in order.
    int16_t Read(int16_t depth) override;  // the depth is not used
    virtual int16_t MakeBitmap(const Rect& rect, int16_t depth);
    virtual void FreeBitmap();
    virtual int16_t SelectBitmap();
    virtual void ReleaseBitmap();
    // Band of rows into the bitmap: the number of rows the transfer took.
    virtual int16_t SetBits(int16_t firstRow, int16_t rowCount, const uint8_t* rows,
                            const BmpHeaderBlock* header);
    virtual int16_t Width();
    virtual int16_t Height();

    int16_t Init(O_Stream* source);
    // Forgets stream and bitmap (the bitmap is the caller's now) and frees the reader.
    void Delete();

    // Formats the message with the file's name and shows it.
    void Alert(const char* format);

    // Run-length decoder state kept across pieces of compressed input.
    uint8_t pending = 0;
    uint8_t pendingCount = 0;
    uint8_t stateCode = 0;
    uint8_t padPending = 0;
    int16_t compression = 0;
    int16_t inputNibbles = 0;
    int16_t outputNibbles = 0;
    int16_t unused = 0;

private:
    int16_t ReadHeader(BmpHeaderBlock* block, uint32_t* bitsOffset);
    int16_t ReadRows(BmpHeaderBlock* block, uint32_t bitsOffset);
    HDC selectedDC = 0;
};

// The messages, with %s for the file name.
extern const char* const BMP_MSG_TYPE;
extern const char* const BMP_MSG_FORMAT;
extern const char* const BMP_MSG_COLOUR_MAP;
extern const char* const BMP_MSG_DEPTH;
extern const char* const BMP_MSG_COMPRESSION;
extern const char* const BMP_MSG_DRIVER;
extern const char* const BMP_MSG_MEMORY;
