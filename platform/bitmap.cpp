// Device-dependent bitmaps: creation in every format, their bits in the
// platform's word-aligned layout, and direct access to their memory.
#include "platform/gdi_object.h"
#include "platform/pixel_format.h"

#include "platform/kernel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace gdi {

namespace {

// Larger bitmaps are refused rather than risk exhausting memory.
constexpr size_t MAX_BITMAP_BYTES = size_t(256) << 20;

// Rows of Get/SetBitmapBits and CreateBitmap's bits: word-aligned per plane.
int WordWidthBytes(const BitmapObj& bm) { return ((bm.width * bm.bitsPixel + 15) / 16) * 2; }

// With a null out it reports the size a caller must provide. Otherwise it copies at most size
// bytes, so a short buffer gets only the leading fields. The row width given is the word-aligned
// one, not the stride of the memory: 3 pixels of 24 bits are 72 bits, rounded up to 5 words, so 10
// bytes.
int GetBitmapInfo(const void* data, int size, void* out) {
    const BitmapObj* bm = static_cast<const BitmapObj*>(data);
    if (!out) return int(sizeof(BITMAP));
    BITMAP b = {0, bm->width, bm->height, int16_t(WordWidthBytes(*bm)), bm->planes, bm->bitsPixel, nullptr};
    int n = std::min(size, int(sizeof(BITMAP)));
    std::memcpy(out, &b, size_t(n));
    return n;
}

// Where bitmap memory lies, for the pointer checks.
std::map<uintptr_t, size_t>& Blocks() {
    // Allocated once and never deleted, so the map still exists when bitmaps are destroyed during
    // static destruction.
    static std::map<uintptr_t, size_t>* blocks = new std::map<uintptr_t, size_t>;
    return *blocks;
}

// The entry must leave the map along with the memory, or BadRange would judge later pointers by a
// block that is gone.
void DestroyBitmap(void* data) {
    BitmapObj* bm = static_cast<BitmapObj*>(data);
    Blocks().erase(reinterpret_cast<uintptr_t>(bm->bits));
    std::free(bm->bits);
    delete bm;
}

const GdiObjectOps BITMAP_OPS = {DestroyBitmap, GetBitmapInfo};

}  // namespace

// Returns null for a size outside 1..32767, a row or total that is too large, or failed
// allocation. The caller owns the result until NewBitmapHandle takes it or DeleteBitmapObj frees
// it.
BitmapObj* NewBitmap(PixelFormat format, int width, int height) {
    if (width < 1 || width > 32767 || height < 1 || height > 32767) return nullptr;
    const PixelFormatInfo& info = FormatInfo(format);
    int wb = WidthBytesFor(format, width);
    size_t bytes = size_t(wb) * info.planes * size_t(height);
    // widthBytes is stored in 16 signed bits, so a row may not exceed 32767 bytes: 10000 pixels of
    // 32 bits need 40000 and are refused.
    if (wb > 32767 || bytes > MAX_BITMAP_BYTES) return nullptr;
    // Zeroed memory makes every pixel of a new bitmap start with value 0.
    uint8_t* bits = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!bits) return nullptr;
    BitmapObj* bm = new BitmapObj{};
    bm->format = format;
    bm->width = int16_t(width);
    bm->height = int16_t(height);
    bm->widthBytes = int16_t(wb);
    bm->planes = info.planes;
    bm->bitsPixel = info.bitsPixel;
    bm->bits = bits;
    bm->bytes = bytes;
    Blocks()[reinterpret_cast<uintptr_t>(bits)] = bytes;
    return bm;
}

// Takes ownership even when it fails: without a handle the bitmap is destroyed, so the caller must
// not use bm afterwards. Null passes through, which lets calls to NewBitmap be nested directly.
HBITMAP NewBitmapHandle(BitmapObj* bm) {
    if (!bm) return 0;
    HBITMAP h = NewObject(OBJ_BITMAP, bm, &BITMAP_OPS);
    if (!h) DestroyBitmap(bm);
    return h;
}

void DeleteBitmapObj(BitmapObj* bm) { DestroyBitmap(bm); }

namespace {

// Only a range that starts inside a known bitmap and runs past its end is bad, besides null;
// addresses elsewhere pass. For a block of 100 bytes at 1000, 10 bytes from 1090 are fine and 11
// are not.
bool BadRange(const void* p, UINT count) {
    if (!p) return true;
    if (count == 0) return false;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    // upper_bound finds the first block after the address, so the one before it is the only block
    // that can contain it.
    auto it = Blocks().upper_bound(a);
    if (it == Blocks().begin()) return false;
    --it;
    uintptr_t end = it->first + it->second;
    // The second comparison catches a sum that wraps round the address space.
    return a < end && (a + count > end || a + count < a);
}

}  // namespace

}  // namespace gdi

BOOL IsBadReadPtr(const void* p, UINT count) { return gdi::BadRange(p, count); }
BOOL IsBadWritePtr(void* p, UINT count) { return gdi::BadRange(p, count); }

using namespace gdi;

// Packed source rows and bitmap rows may differ in stride, so each plane of each row is copied by
// itself. With 4-byte rows and a count of 10 it copies 4, 4 and 2 bytes and returns 10.
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
    BitmapObj* bm = Get<BitmapObj>(bitmap);
    if (!bm || !bits) return 0;
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    int wwb = WordWidthBytes(*bm);
    size_t done = 0;
    for (int y = 0; y < bm->height; ++y) {
        for (int p = 0; p < bm->planes; ++p) {
            size_t n = std::min<size_t>(size_t(wwb), count - done);
            if (n == 0) return LONG(done);
            std::memcpy(bm->Row(y) + p * bm->widthBytes, src + done, n);
            done += n;
        }
    }
    return LONG(done);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits) {
    BitmapObj* bm = Get<BitmapObj>(bitmap);
    // A negative count would become a huge size_t below.
    if (!bm || !bits || count < 0) return 0;
    uint8_t* dst = static_cast<uint8_t*>(bits);
    int wwb = WordWidthBytes(*bm);
    size_t done = 0;
    for (int y = 0; y < bm->height; ++y) {
        for (int p = 0; p < bm->planes; ++p) {
            size_t n = std::min<size_t>(size_t(wwb), size_t(count) - done);
            if (n == 0) return LONG(done);
            std::memcpy(dst + done, bm->Row(y) + p * bm->widthBytes, n);
            done += n;
        }
    }
    return LONG(done);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
    EnsureStarted();
    PixelFormat format;
    if (planes > 255 || bitsPixel > 255 || !FormatFromPlanesBits(int(planes), int(bitsPixel), &format)) return 0;
    HBITMAP h = NewBitmapHandle(NewBitmap(format, width, height));
    // The largest count makes the bitmap's own size the limit, so bits must hold all its rows,
    // word-aligned.
    if (h && bits) SetBitmapBits(h, 0xFFFFFFFFu, bits);
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
    if (!bm) return 0;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    DcObj* d = GetDcObj(dc);
    if (!d || width < 0 || height < 0) return 0;
    // An empty size gives the smallest bitmap there is.
    if (width == 0 || height == 0) return NewBitmapHandle(NewBitmap(PixelFormat::Mono1, 1, 1));
    return NewBitmapHandle(NewBitmap(d->Format(), width, height));
}

// Hands out the bitmap's own memory, not a copy: the pointer is good only while the bitmap exists.
BOOL GetDeviceBitmap(HBITMAP bitmap, DEVICEBITMAP* out) {
    BitmapObj* bm = Get<BitmapObj>(bitmap);
    if (!bm || !out) return FALSE;
    *out = DEVICEBITMAP{0, bm->width, bm->height, bm->widthBytes, bm->planes, bm->bitsPixel,
                        bm->bits, 0, bm->height, 0};
    return TRUE;
}
