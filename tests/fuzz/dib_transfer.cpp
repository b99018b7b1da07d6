// Device-independent bitmap transfers with arbitrary headers, colour tables
// and pixels, into and out of bitmaps of every screen format, and packed
// DIBs read with their length.
#include "platform/gdi_internal.h"
#include "platform/headless.h"

#include <cstring>
#include <vector>

namespace {

constexpr gdi::PixelFormat FORMATS[] = {gdi::PixelFormat::Planar4, gdi::PixelFormat::Packed4,
                                        gdi::PixelFormat::Indexed8, gdi::PixelFormat::Rgb565,
                                        gdi::PixelFormat::Bgr24, gdi::PixelFormat::Bgrx32};

// The bytes of pixels a header asks for, when it is small enough to try.
size_t ImageBytes(const BITMAPINFOHEADER& h) {
    int64_t w = h.biWidth, ht = h.biHeight, bits = h.biBitCount;
    if (h.biSize == 12) {
        const BITMAPCOREHEADER& c = reinterpret_cast<const BITMAPCOREHEADER&>(h);
        w = c.bcWidth;
        ht = c.bcHeight;
        bits = c.bcBitCount;
    }
    if (w < 1 || ht < 1 || w * ht > 65536 || bits < 1 || bits > 32) return 0;
    return size_t(((w * bits + 31) / 32) * 4 * ht);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static int current = -1;
    int format = data[0] % 6;
    if (format != current) {
        HeadlessStart(32, 32, FORMATS[format]);
        current = format;
    }
    UINT usage = data[1] & 1;
    data += 2;
    size -= 2;
    HDC screen = GetDC(0);
    // A packed DIB is read with its length, so it gets the bytes exactly.
    std::vector<uint8_t> packed(data, data + size);
    DeleteObject(CreateBitmapFromPackedDib(screen, packed.data(), packed.size()));
    // Header and the largest colour table, padded with zeros.
    std::vector<uint8_t> info(1024 + 1024 + 12, 0);
    size_t head = size < info.size() ? size : info.size();
    std::memcpy(info.data(), data, head);
    const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
    // The transfers trust the caller for the size of the pixels, so only
    // headers whose pixels the harness can provide are tried.
    size_t need = ImageBytes(bi->bmiHeader);
    if (need == 0) {
        ReleaseDC(0, screen);
        return 0;
    }
    std::vector<uint8_t> bits(need, 0);
    if (size > head) std::memcpy(bits.data(), data + head, std::min(need, size - head));

    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, 24, 20);
    HGDIOBJ old = SelectObject(dc, bm);
    SetDIBits(dc, bm, 0, 64, bits.data(), bi, usage);
    SetDIBitsToDevice(dc, 1, 2, 30, 30, 0, 0, 0, 64, bits.data(), bi, usage);
    StretchDIBits(dc, 0, 0, 17, 9, 0, 0, 5, 3, bits.data(), bi, usage, SRCCOPY);
    HBITMAP made = CreateDIBitmap(screen, &bi->bmiHeader, CBM_INIT, bits.data(), bi, usage);
    DeleteObject(made);
    std::vector<uint8_t> out(need, 0);
    GetDIBits(dc, bm, 0, 64, out.data(), reinterpret_cast<BITMAPINFO*>(info.data()), usage);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    return 0;
}
