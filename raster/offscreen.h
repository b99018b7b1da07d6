// Off-screen bitmap ports: a memory context with a screen-format bitmap that
// GDI draws into and the raster back end writes directly. The same class is
// the screen device port, which owns the colour tables.
#pragma once

#include <cstdint>

#include "raster/drawable.h"
#include "raster/pixel_format.h"

class O_Array;
class O_Stream;

class O_Offscreen : public O_Drawable {
public:
    // O_Drawable's slots, overridden.
    int16_t Activate() override;
    int16_t Deactivate() override;
    int16_t DeviceDepth() override;
    int16_t Reserved4() override;
    void GetBounds(Rect* out) override;
    HDC GetDC(Rect* out) override;
    void ReleaseDC(HDC dc) override;
    int16_t BeginDrawing() override;
    void EndDrawing() override;
    // Added after EndDrawing, in slot order.
    virtual int32_t RowBytes();
    virtual Colour* GetPixel(Colour* out, int16_t x, int16_t y);
    virtual void SetPixel(int16_t x, int16_t y, const Colour& colour);
    virtual uint8_t** RowTable();
    virtual void UnlockRows();
    virtual uint8_t* PixelBase();
    // Port image blocks (raster/image_block.cpp).
    virtual int16_t TransferColourTable(O_Stream* stream, O_Array* colours, int16_t depth);
    virtual int16_t InitWithDepth(const Rect& rect, int16_t depth, O_Array* colours);
    virtual int16_t TransferBits(O_Stream* stream, O_Array* colours, uint8_t* image,
                                 int32_t rowBytes, int16_t firstRow, int16_t rowCount,
                                 int16_t value, int16_t depth);
    virtual int16_t Lock();
    virtual void Unlock();

    // Construction and destruction.
    int16_t Init(const Rect& rect, int16_t depth, const Colour* fill);
    int16_t InitDevice(HDC screen);
    int16_t Resize(const Rect& rect, int16_t flag);
    void Delete();
    // A port of the other drawable's size; when the other has a bitmap, the
    // port is erased and the other's pixels copied in. 0, or -1 when the port
    // cannot be made.
    int16_t InitFromPort(O_Drawable* other);

    // Port image blocks (raster/image_block.cpp).
    int16_t StreamImage(O_Stream* stream, O_Array* colours, int16_t value);
    int16_t TransferImage(O_Stream* stream, O_Array* colours, int16_t firstRow, int16_t rowCount,
                          int16_t reinitialise, int16_t value);
    // Masked copy of three drawables' contexts (raster/copy_bits.cpp).
    static void CopyWithMask(O_Drawable* source, O_Drawable* destination, O_Drawable* mask,
                             const Rect& sourceRect, const Rect& maskRect, const Rect& destinationRect);

    void SetClipRect(const Rect& r) { clip = r; }
    void GetClipRect(Rect* out) const { *out = clip; }
    void SetUserData(intptr_t v) { userData = v; }
    intptr_t GetUserData() const { return userData; }
    int16_t RasterFlag() const { return rasterFlag; }
    int16_t OriginX() const { return originX; }
    int16_t OriginY() const { return originY; }
    int16_t NestingCount() const { return nesting; }

    // Colour tables and matching.
    int16_t BuildColourTables();
    int16_t BuildDeviceColourList();
    int16_t ProbeDirectColour();
    int16_t RefreshColourTables();
    uint32_t MatchColour(const Colour& colour);
    uint32_t DitherPattern(const Colour& colour);
    uint32_t SolidPattern(const Colour& colour);

    // Pixel access.
    int16_t SetupPixelAccess();
    void ReleasePixelAccess();
    void PublishPixelFormat();
    int16_t SelectFillers();
    void UnlockChannelTables();
    int16_t CreateBitmap(const Rect& rect);
    // The view the fillers write through: this port's own rows.
    RasterSurface Surface() const;
    // True when the port's rows are mapped in format f, so that the writers of
    // that format may use them (the current fillers may be another port's).
    bool HasPixelFormat(PixelFormat f) const;

    int16_t nesting = 0;
    HBITMAP bitmap = 0;
    intptr_t spare1 = 0;
    intptr_t spare2 = 0;
    O_Array* colourCache = nullptr;
    O_Array* deviceColours = nullptr;
    O_Array* redTable = nullptr;
    O_Array* greenTable = nullptr;
    O_Array* blueTable = nullptr;
    Rect requested = {0, 0, 0, 0};
    Rect clip = {0, 0, 0, 0};
    intptr_t userData = 0;
    int16_t devicePort = 0;
    int16_t originX = 0;
    int16_t originY = 0;
    int16_t rowBytes = 0;
    uint8_t* pixelBase = nullptr;
    int16_t rasterFlag = 0;
    PixelFormatBlock format;
    O_Array* rowTable = nullptr;
    // Which way the device colour list was built: 'a' 216 colours in palette
    // order, 'b' 16 and 'c' hardware order; 0 when there is none.
    char colourListPath = 0;
    int16_t tablesLocked = 0;  // channel tables locked once per bracket
};

// The port drawing goes to, and the port whose pixel access was set up last.
extern O_Offscreen* RenderTarget;
extern O_Offscreen* RasterPort;

// After another port's bitmap was made or the port was deleted: when the
// render target is drawing, its format, fillers and tables are published again,
// so the rest of its frame still draws.
void RepublishRenderTarget(const O_Offscreen* other);

// The published pixel format and the port it came from.
extern PixelFormatBlock CurrentPixelFormat;
extern O_Offscreen* CurrentPixelFormatPort;

// Shared channel-table pointers of the port set up last; null outside brackets.
extern const uint32_t* SharedRedTable;
extern const uint32_t* SharedGreenTable;
extern const uint32_t* SharedBlueTable;

// Re-maps the shade tables after a device's colour list was rebuilt; installed
// by the shade-table code, null until then.
extern void (*RefreshShadeTablesHook)(O_Offscreen* device);

// Finds the port's bitmap memory and verifies one pointer per row.
int16_t MapDeviceBitmapBits(O_Offscreen* port, HDC dc, HBITMAP bitmap);
// Non-zero when writing pixel (x, y) with SetPixel changes one of the n bytes at address.
int16_t VerifyDirectRow(HDC dc, int16_t x, int16_t y, int16_t n, uint8_t* address);
