// O_Pixmap: an 8-bit image in plain memory, one application palette index per
// pixel, with the slots of an off-screen port so that copies, image blocks and
// the span routines treat both alike. Textures are pixmaps.
#pragma once

#include <cstdint>

#include "raster/offscreen.h"

class O_Pixmap : public O_Offscreen {
public:
    // O_Offscreen's slots, in its order.
    int16_t DeviceDepth() override;
    int16_t Reserved4() override;
    void GetBounds(Rect* out) override;
    HDC GetDC(Rect* out) override;
    void ReleaseDC(HDC dc) override;
    int16_t BeginDrawing() override;
    void EndDrawing() override;
    int32_t RowBytes() override;
    Colour* GetPixel(Colour* out, int16_t x, int16_t y) override;
    void SetPixel(int16_t x, int16_t y, const Colour& colour) override;
    uint8_t** RowTable() override;
    void UnlockRows() override;
    uint8_t* PixelBase() override;
    int16_t TransferColourTable(O_Stream* stream, O_Array* colours, int16_t depth) override;
    // InitDepth8 in this slot.
    int16_t InitWithDepth(const Rect& rect, int16_t depth, O_Array* colours) override;
    int16_t TransferBits(O_Stream* stream, O_Array* colours, uint8_t* image, int32_t rowBytes,
                         int16_t firstRow, int16_t rowCount, int16_t value, int16_t depth) override;
    int16_t Lock() override;
    void Unlock() override;

    // 0, or -1 when the pixel block cannot be allocated.
    int16_t Init(const Rect& rect, int16_t depth);
    int16_t InitDepth8(const Rect& rect, int16_t depth, O_Array* colours);
    int16_t InitFromPort(O_Offscreen* source);
    void Delete();

    // The pixel block and the colour list live in the port's two spare words.
    uint8_t* PixelBlock() const { return reinterpret_cast<uint8_t*>(spare1); }
    O_Array* ColourList() const { return reinterpret_cast<O_Array*>(spare2); }
    void SetColourList(O_Array* list) { spare2 = reinterpret_cast<intptr_t>(list); }
    // The pixel's byte, or null outside the bounds.
    uint8_t* PixelAt(int32_t x, int32_t y) const;
    int32_t Width() const { return bounds.right; }
    int32_t Height() const { return bounds.bottom; }
};

// Where row `row` of a pixmap with `rowBytes` per row starts in its block:
// rows never cross a 64 KB boundary measured from the block's start.
int32_t PixmapRowOffset(int32_t rowBytes, int32_t row);
// Bytes of the block of a pixmap of that row width and height.
int64_t PixmapBlockSize(int32_t rowBytes, int32_t height);
