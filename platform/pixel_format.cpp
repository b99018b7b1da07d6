// Pixel format facts and the conversions between colours and pixel values.
#include "platform/pixel_format.h"

namespace gdi {

// Converts colours to the pixel values of each format and back, and reads or writes single pixels
// of a bitmap. The 4-bit formats match against this table, 8-bit pixels go through the system
// palette, and the deeper formats pack their channels directly. ReadPixel and WritePixel pick the
// format's Pixels template on each call and move raw values, so callers convert colours
// separately.
const COLORREF VGA_COLOURS[16] = {
    RGB(0, 0, 0),       RGB(0x80, 0, 0),    RGB(0, 0x80, 0),    RGB(0x80, 0x80, 0),
    RGB(0, 0, 0x80),    RGB(0x80, 0, 0x80), RGB(0, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0),
    RGB(0x80, 0x80, 0x80), RGB(0xFF, 0, 0), RGB(0, 0xFF, 0),    RGB(0xFF, 0xFF, 0),
    RGB(0, 0, 0xFF),    RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF),
};

namespace {

// Rows are found by the numeric value of PixelFormat, so their order must follow the enumeration.
const PixelFormatInfo FORMATS[PIXEL_FORMAT_COUNT] = {
    {"1", 1, 1, 1, true, 0x1},
    {"4p", 4, 1, 4, true, 0xF},
    {"4", 1, 4, 4, true, 0xF},
    {"8", 1, 8, 8, true, 0xFF},
    {"16", 1, 16, 16, false, 0xFFFF},
    {"24", 1, 24, 24, false, 0xFFFFFF},
    {"32", 1, 32, 32, false, 0xFFFFFF},
};

uint32_t NearestVga(COLORREF rgb) {
    uint32_t best = 0, bestDist = UINT32_MAX;
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t d = ColourDistance(rgb, VGA_COLOURS[i]);
        // The strict comparison gives ties to the lower index: RGB(64, 0, 0) is 4096 away from
        // both black and dark red, and becomes black.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

const PixelFormatInfo& FormatInfo(PixelFormat format) { return FORMATS[int(format)]; }

// Planes and bits must both match, as 4 planes of 1 bit and 1 plane of 4 bits are different
// layouts. Without a match, out is left unwritten.
bool FormatFromPlanesBits(int planes, int bitsPixel, PixelFormat* out) {
    for (int i = 0; i < PIXEL_FORMAT_COUNT; ++i) {
        if (FORMATS[i].planes == planes && FORMATS[i].bitsPixel == bitsPixel) {
            *out = PixelFormat(i);
            return true;
        }
    }
    return false;
}

int WidthBytesFor(PixelFormat format, int width) {
    int bits = width * FORMATS[int(format)].bitsPixel;
    // Rows are padded to whole 8-byte units: 10 pixels of 24 bits are 240 bits, or 30 bytes, and
    // take 32. For the planar format this is the width of one plane.
    return ((bits + 63) / 64) * 8;
}

uint32_t RgbToPixel(PixelFormat format, COLORREF rgb) {
    uint32_t r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    switch (format) {
    case PixelFormat::Mono1:
        // Light colours become white: the midpoint grey 0x80 counts as light.
        return (r + g + b) >= 3 * 0x80 ? 1u : 0u;
    case PixelFormat::Planar4:
    case PixelFormat::Packed4: return NearestVga(rgb);
    case PixelFormat::Indexed8: return NearestSystemIndex(rgb, true);
    // The low bits of each channel are dropped: RGB(255, 128, 0) gives 31, 32 and 0, packed as
    // 0xFC00.
    case PixelFormat::Rgb565: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case PixelFormat::Bgr24:
    case PixelFormat::Bgrx32: return (r << 16) | (g << 8) | b;
    }
    return 0;
}

COLORREF PixelToRgb(PixelFormat format, uint32_t v) {
    switch (format) {
    case PixelFormat::Mono1: return (v & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case PixelFormat::Planar4:
    case PixelFormat::Packed4: return VGA_COLOURS[v & 15];
    case PixelFormat::Indexed8: {
        // The palette is read at the time of the call, so the same pixel value can give another
        // colour after a palette change.
        const PALETTEENTRY& e = SystemPalette()[v & 0xFF];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    case PixelFormat::Rgb565: {
        // Widening repeats the high bits in the low ones, so full intensity stays 0xFF.
        uint32_t r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
        return RGB(BYTE((r5 << 3) | (r5 >> 2)), BYTE((g6 << 2) | (g6 >> 4)), BYTE((b5 << 3) | (b5 >> 2)));
    }
    case PixelFormat::Bgr24:
    case PixelFormat::Bgrx32: return RGB(BYTE(v >> 16), BYTE(v >> 8), BYTE(v));
    }
    return 0;
}

// Coordinates are not checked here and must lie inside the bitmap. The row width is passed on
// because planar pixels need it to step from plane to plane.
uint32_t ReadPixel(const BitmapObj& bm, int x, int y) {
    return WithFormat(bm.format, [&](auto tag) {
        return Pixels<decltype(tag)::value>::Get(bm.Row(y), x, bm.widthBytes);
    });
}

void WritePixel(BitmapObj& bm, int x, int y, uint32_t value) {
    WithFormat(bm.format, [&](auto tag) {
        Pixels<decltype(tag)::value>::Put(bm.Row(y), x, bm.widthBytes, value);
    });
}

}  // namespace gdi
