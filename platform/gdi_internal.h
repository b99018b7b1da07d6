// Inside of the layer's GDI, shared by the object, bitmap, DC, palette and
// blit code and by the region, drawing and text code: the handle table, the
// object records, the pixel formats and the span writer every shape and
// glyph is painted through.
//
// Coordinates: the public calls take logical coordinates. A DC maps them to
// device coordinates (window origin, viewport origin) and then to surface
// coordinates, the pixel position in the bitmap the DC draws on, by adding
// the DC origin (a window's client origin on the screen). Everything below
// works in surface coordinates unless it says otherwise.
#pragma once

#include "platform/gdi.h"
#include "platform/region.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

// ---- Pixel formats -----------------------------------------------------------
// Every format of the screen and of device-dependent bitmaps. A pixel value
// is the index for the indexed formats (1, 4 and 8 bits), the 5-6-5 word for
// 16 bits and 0x00RRGGBB for 24 and 32 bits.
enum class PixelFormat : uint8_t {
    Mono1,    // 1 plane, 1 bit: 0 black, 1 white
    Planar4,  // 4 planes of 1 bit; plane p holds bit p of the colour index
    Packed4,  // 1 plane, 4 bits, left pixel in the high nibble
    Indexed8, // system palette indices
    Rgb565,
    Bgr24,    // bytes B, G, R
    Bgrx32,   // bytes B, G, R, unused
};
constexpr int PIXEL_FORMAT_COUNT = 7;

struct PixelFormatInfo {
    const char* name;
    uint8_t planes;
    uint8_t bitsPixel;  // per plane
    uint8_t depth;      // planes x bitsPixel
    bool indexed;       // values are colour indices
    uint32_t valueMask; // all bits of one pixel value
};

const PixelFormatInfo& FormatInfo(PixelFormat format);
// The format of planes x bits per pixel; false when there is none.
bool FormatFromPlanesBits(int planes, int bitsPixel, PixelFormat* out);
// Bytes of one row of one plane, 8-byte aligned.
int WidthBytesFor(PixelFormat format, int width);

// ---- Handle table ------------------------------------------------------------
enum ObjType : uint8_t {
    OBJ_NONE = 0,
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_PAL = 5,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
};

// How the table ends and describes an object; each kind supplies one.
struct GdiObjectOps {
    void (*destroy)(void* data);
    // Copies the public description into out (at most size bytes); returns
    // the bytes copied, 0 when there is nothing to say. May be null.
    int (*getObject)(const void* data, int size, void* out);
};

constexpr uint8_t OBJF_STOCK = 0x01;           // never deleted
constexpr uint8_t OBJF_DELETE_PENDING = 0x02;  // freed when the last DC lets go

struct GdiObject {
    uint8_t type;
    uint8_t flags;
    uint32_t selected;  // how many DCs and saved DC states hold it
    void* data;
    const GdiObjectOps* ops;
};

// Enters an object into the table; 0 when the table is full (the caller then
// still owns data).
HGDIOBJ NewObject(uint8_t type, void* data, const GdiObjectOps* ops);
// The live entry of a handle, or null.
GdiObject* LookupObject(HGDIOBJ handle);
// The data of a live object of that type, or null. An object deleted while
// selected still answers, so that the DCs holding it keep drawing with it;
// it can no longer be selected.
void* ObjectData(HGDIOBJ handle, uint8_t type);
template <class T>
T* Get(HGDIOBJ handle) {
    return static_cast<T*>(ObjectData(handle, T::TYPE));
}
uint8_t ObjectType(HGDIOBJ handle);
// Selection counting: an object deleted while selected is freed when the
// last DC releases it.
void RetainObject(HGDIOBJ handle);
void ReleaseObject(HGDIOBJ handle);
// Frees an object now, whatever holds it (used by DeleteObject and shutdown).
void FreeObject(HGDIOBJ handle);
void MarkStock(HGDIOBJ handle);

// Stock fonts come from the text code when it is linked in.
HFONT MakeStockFont(int index) __attribute__((weak));

// ---- Object records ------------------------------------------------------------
struct PenObj {
    static constexpr uint8_t TYPE = OBJ_PEN;
    LOGPEN pen;
};

struct BrushObj {
    static constexpr uint8_t TYPE = OBJ_BRUSH;
    LOGBRUSH brush;
    // Pattern and hatch brushes: 8 x 8 cell. monoPattern: row r, bit 7 is
    // column 0; 0 bits paint the text colour, 1 bits the back colour (hatch
    // brushes: 0 bits the hatch colour). Otherwise cell holds the pixel
    // values of a colour bitmap of cellFormat, row by row.
    bool monoPattern;
    uint8_t mono[8];
    PixelFormat cellFormat;
    uint32_t cell[64];
};

struct BitmapObj {
    static constexpr uint8_t TYPE = OBJ_BITMAP;
    PixelFormat format;
    int16_t width;
    int16_t height;
    int16_t widthBytes;  // one row of one plane, 8-byte aligned
    uint8_t planes;
    uint8_t bitsPixel;   // per plane
    uint8_t* bits;       // top-down; a row's planes follow each other
    size_t bytes;
    HDC selectedIn;      // the memory DC holding it, 0 none

    int RowBytes() const { return widthBytes * planes; }
    uint8_t* Row(int y) const { return bits + size_t(y) * size_t(RowBytes()); }
};

// A new bitmap of the format, zero-filled; null when the size is out of range
// (1..32767 each way) or memory is short.
BitmapObj* NewBitmap(PixelFormat format, int width, int height);
HBITMAP NewBitmapHandle(BitmapObj* bitmap);  // frees the bitmap when the table is full

struct PaletteObj {
    static constexpr uint8_t TYPE = OBJ_PAL;
    std::vector<PALETTEENTRY> entries;
    // System palette index of each entry on 8-bit screens, as the last
    // realisation (or nearest matching before one) placed it.
    std::vector<uint8_t> map;
    bool mapped;
};

// ---- Device contexts -------------------------------------------------------------
enum class DcKind : uint8_t { Memory, Display, Window, Printer };

// What SaveDC keeps.
struct DcState {
    HBITMAP bitmap;
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HPALETTE palette;
    COLORREF textColor;
    COLORREF bkColor;
    int16_t bkMode;
    int16_t rop2;
    int16_t stretchMode;
    int16_t polyFillMode;
    uint16_t textAlign;
    int16_t textCharExtra;
    POINT viewportOrg;
    POINT windowOrg;
    POINT brushOrg;  // device coordinates
    POINT pos;       // current position, logical
    HRGN clipRgn;    // application clip in device coordinates; each saved state owns its own copy; 0 none
};

struct DcObj : DcState {
    static constexpr uint8_t TYPE = OBJ_DC;
    DcKind kind;
    bool paletteBackground;  // SelectPalette's force-background flag
    BitmapObj* surface;      // the bitmap drawn on: the screen for display and window DCs
    POINT dcOrg;             // device (0, 0) in surface coordinates
    HWND window;             // window DCs
    HRGN visRgn;             // visible region, surface coordinates, owned by the window layer; 0 whole
    RECT visRect;            // bound of the visible area, surface coordinates
    RECT clipBox;            // bound of all clipping, surface coordinates; empty clips everything
    Region* clip;            // all clipping as a region when more than clipBox clips, else null; owned
    std::vector<DcState> saved;
    void* user;              // printer and picture data
    // Answers GetDeviceCaps for DCs of other devices (printers); null: the screen's.
    int (*deviceCaps)(const DcObj* dc, int index);

    int SurfaceX(int x) const { return x - windowOrg.x + viewportOrg.x + dcOrg.x; }
    int SurfaceY(int y) const { return y - windowOrg.y + viewportOrg.y + dcOrg.y; }
    PixelFormat Format() const { return surface->format; }
};

DcObj* GetDcObj(HDC dc);
// A new DC drawing on a surface, with the default objects selected.
HDC NewDc(DcKind kind, BitmapObj* surface);
// Recomputes clipBox and clip from the surface, visRect, visRgn and clipRgn;
// call after changing any of them.
void UpdateClipBox(DcObj* dc);

// The window layer makes window DCs (GetDC of a window) and takes them back
// (ReleaseDC returns its answer); the printing layer makes the DCs of
// CreateDC for devices other than "DISPLAY". Without them those calls fail.
struct DcProviders {
    HDC (*getWindowDc)(HWND window);
    int (*releaseWindowDc)(HWND window, HDC dc);
    HDC (*createDeviceDc)(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
};
// The printing layer is told before DeleteDC frees a printer DC, so that its
// job and page go too.
void SetPrinterDcDeleteHook(void (*hook)(DcObj* dc));
void SetDcProviders(const DcProviders& providers);
// The providers in place, so that one layer can add its own and keep the others'.
DcProviders CurrentDcProviders();

// Drawing calls take 16-bit coordinates: larger values are clamped, not wrapped.
constexpr int Coord16(int v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// ---- Screen ----------------------------------------------------------------------
// Lets a test stand in other capabilities of the screen: the hook sees every
// GetDeviceCaps answer for the screen and the DCs compatible with it and
// returns the value to give; null (the default) leaves them as they are.
using ScreenCapsHook = int (*)(int index, int value);
void SetScreenCapsHook(ScreenCapsHook hook);
// Starts the layer with the default screen (or ZS_SCREEN) on first use.
void EnsureStarted();
BitmapObj* ScreenBitmap();
PixelFormat ScreenFormat();

// ---- Colours and pixels ----------------------------------------------------------
// The pixel value a DC draws for a colour in any of its three forms.
uint32_t ColorToPixel(const DcObj* dc, COLORREF colour);
// The pixel value nearest a plain RGB colour in a format (8 bits: the static
// colours of the system palette).
uint32_t RgbToPixel(PixelFormat format, COLORREF rgb);
// The RGB colour of a pixel value; 5-6-5 widens by replicating high bits.
COLORREF PixelToRgb(PixelFormat format, uint32_t value);

uint32_t ReadPixel(const BitmapObj& bitmap, int x, int y);
void WritePixel(BitmapObj& bitmap, int x, int y, uint32_t value);

// Binary raster operation on pixel values; the result is masked to mask.
constexpr uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst, uint32_t mask) {
    uint32_t f = uint32_t(rop2 - 1) & 15;
    uint32_t r = 0;
    if (f & 8) r |= pen & dst;
    if (f & 4) r |= pen & ~dst;
    if (f & 2) r |= ~pen & dst;
    if (f & 1) r |= ~pen & ~dst;
    return r & mask;
}

// ---- Span writer -------------------------------------------------------------------
// What a span is painted with: one pixel value, or an 8 x 8 cell aligned so
// that cell (0, 0) falls on surface (orgX, orgY) and repeats from there.
struct SpanPaint {
    enum Kind : uint8_t { Solid, MonoPattern, ColourPattern } kind;
    uint32_t solid;
    uint32_t fore;        // MonoPattern: 0 bits
    uint32_t back;        // MonoPattern: 1 bits
    uint8_t mono[8];      // row r, bit 7 is column 0
    uint32_t colour[64];  // ColourPattern: pixel values row by row
    int orgX;
    int orgY;
    bool clearGaps;       // MonoPattern: the 1 bits leave the pixels alone
};

SpanPaint SolidPaint(uint32_t value);
// The paint of a brush in a DC (text and back colours for monochrome cells,
// the DC's brush origin); false for a null brush or a bad handle.
bool BrushPaint(const DcObj* dc, HBRUSH brush, SpanPaint* out);

// Calls f(x0, x1) for each part of [x0, x1) on surface row y that the DC's
// clip lets through, left to right.
template <class F>
void ForEachClipSpan(const DcObj* dc, int y, int x0, int x1, F&& f) {
    const RECT& c = dc->clipBox;
    if (y < c.top || y >= c.bottom) return;
    if (x0 < c.left) x0 = c.left;
    if (x1 > c.right) x1 = c.right;
    if (x0 >= x1) return;
    if (!dc->clip) {
        f(x0, x1);
        return;
    }
    const RgnBand* band = dc->clip->BandAt(y);
    if (!band) return;
    const RgnSpan* s = dc->clip->SpansOf(*band);
    for (uint32_t i = 0; i < band->count && s[i].x0 < x1; ++i) {
        int a = s[i].x0 > x0 ? int(s[i].x0) : x0;
        int b = s[i].x1 < x1 ? int(s[i].x1) : x1;
        if (a < b) f(a, b);
    }
}

// Paints [x0, x1) on surface row y through the DC's clip, combining the paint
// with the destination by rop2.
void FillSpan(DcObj* dc, int y, int x0, int x1, const SpanPaint& paint, int rop2);
// The same without clipping: the caller keeps x0, x1, y inside the bitmap.
void FillSpanRaw(BitmapObj& bitmap, int y, int x0, int x1, const SpanPaint& paint, int rop2);

// Paints a monochrome mask with its top-left at surface (x, y) through the
// DC's clip: set bits take ink, clear bits paper when opaque, else stay.
// bits: rows of stride bytes, bit 7 of byte 0 is column 0.
void DrawMonoMask(DcObj* dc, int x, int y, const uint8_t* bits, int stride, int width, int height,
                  uint32_t ink, uint32_t paper, bool opaque);

// ---- Palettes ----------------------------------------------------------------------
// The system palette of 8-bit screens: 20 static colours at 0-9 and 246-255.
const PALETTEENTRY* SystemPalette();
// Nearest system palette entry in use (static ones only when staticOnly).
uint8_t NearestSystemIndex(COLORREF rgb, bool staticOnly);
// The window layer is told when a realisation changes the system palette;
// source is the window of the DC that realised (0 for other DCs).
using PaletteChangeHook = void (*)(HWND source);
void SetPaletteChangeHook(PaletteChangeHook hook);
// Whether a window's DC realises its palette in the foreground (the window
// layer answers for the active window); without a hook every window does.
using ForegroundHook = bool (*)(HWND window);
void SetForegroundHook(ForegroundHook hook);

}  // namespace gdi
