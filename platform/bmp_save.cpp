/*
 * Turns a bitmap of any format into an uncompressed 24-bit BMP image in memory and writes that to
 * disk in one go. Both save functions encode first and then write, so the file is opened only once
 * the image is complete. Pixels pass through RGB one at a time, which keeps the encoder
 * independent of the source's layout.
 */
#include "platform/bmp_save.h"

#include <cstdio>

namespace gdi {

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// Low half first, giving little-endian order.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

bool WriteFile(const std::vector<uint8_t>& bytes, const char* path) {
    if (!path) return false;
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write;
    // its own failure counts too.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const BitmapObj& bm) {
    // Rows are padded to 4 bytes: 5 pixels take 15 bytes, rounded up to 16.
    const uint32_t rowBytes = (uint32_t(bm.width) * 3 + 3) & ~3u;
    const uint32_t image = rowBytes * uint32_t(bm.height);
    std::vector<uint8_t> b;
    b.reserve(54 + image);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + image);  // file size
    Put32(b, 0);           // reserved
    Put32(b, 54);          // offset of the bits
    Put32(b, 40);
    Put32(b, uint32_t(bm.width));
    Put32(b, uint32_t(bm.height));
    Put16(b, 1);   // planes
    Put16(b, 24);  // bits per pixel
    Put32(b, 0);   // BI_RGB
    Put32(b, image);
    Put32(b, 3780);  // 96 pixels per inch
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = bm.height - 1; y >= 0; --y) {
        for (int x = 0; x < bm.width; ++x) {
            COLORREF c = PixelToRgb(bm.format, ReadPixel(bm, x, y));
            b.push_back(GetBValue(c));
            b.push_back(GetGValue(c));
            b.push_back(GetRValue(c));
        }
        for (uint32_t i = uint32_t(bm.width) * 3; i < rowBytes; ++i) b.push_back(0);
    }
    return b;
}

}  // namespace gdi

bool SaveBitmapBmp(HBITMAP bitmap, const char* path) {
    const gdi::BitmapObj* bm = gdi::Get<gdi::BitmapObj>(bitmap);
    return bm && gdi::WriteFile(gdi::EncodeBmp(*bm), path);
}

bool SaveScreenBmp(const char* path) { return gdi::WriteFile(gdi::EncodeBmp(*gdi::ScreenBitmap()), path); }
