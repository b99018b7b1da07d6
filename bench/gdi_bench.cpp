// BitBlt and PatBlt in every screen format against memcpy and memset of the
// same bytes in the same run.
#include "platform/gdi_internal.h"
#include "platform/headless.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using gdi::PixelFormat;

constexpr int SIZE = 512;

// Two memory DCs with a bitmap each: a is the source and b the destination. oa and ob keep the
// bitmaps the DCs were created with, which FreePair puts back.
struct Pair {
    HDC a, b;
    HBITMAP ba, bb;
    HGDIOBJ oa, ob;
    size_t bytes;
};

Pair MakePair(PixelFormat f) {
    // The screen format has to be set before GetDC, because the bitmaps take their format from the
    // screen.
    HeadlessStart(1024, 768, f);
    HDC screen = GetDC(0);
    Pair p{};
    p.a = CreateCompatibleDC(screen);
    p.b = CreateCompatibleDC(screen);
    // Made from the screen DC and not from p.a: a new memory DC holds a monochrome bitmap, and a
    // bitmap compatible with it would be monochrome too.
    p.ba = CreateCompatibleBitmap(screen, SIZE, SIZE);
    p.bb = CreateCompatibleBitmap(screen, SIZE, SIZE);
    p.oa = SelectObject(p.a, p.ba);
    p.ob = SelectObject(p.b, p.bb);
    // The byte count comes from the bitmap itself, so blits and memory calls report their rates
    // over the same amount.
    p.bytes = gdi::Get<gdi::BitmapObj>(p.ba)->bytes;
    PatBlt(p.a, 0, 0, SIZE, SIZE, WHITENESS);
    ReleaseDC(0, screen);
    return p;
}

void FreePair(Pair& p) {
    // Each bitmap is deselected before it is deleted, since GDI does not delete a bitmap that is
    // still selected into a DC.
    SelectObject(p.a, p.oa);
    SelectObject(p.b, p.ob);
    DeleteObject(p.ba);
    DeleteObject(p.bb);
    DeleteDC(p.a);
    DeleteDC(p.b);
}

void BM_BitBltCopy(benchmark::State& state) {
    Pair p = MakePair(PixelFormat(state.range(0)));
    for (auto _ : state) BitBlt(p.b, 0, 0, SIZE, SIZE, p.a, 0, 0, SRCCOPY);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
    state.SetLabel(gdi::FormatInfo(PixelFormat(state.range(0))).name);
    FreePair(p);
}

void BM_BitBltInvert(benchmark::State& state) {
    Pair p = MakePair(PixelFormat(state.range(0)));
    // SRCINVERT XORs the source into the destination, so each pass has to read the destination as
    // well, unlike a plain copy.
    for (auto _ : state) BitBlt(p.b, 0, 0, SIZE, SIZE, p.a, 0, 0, SRCINVERT);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
    state.SetLabel(gdi::FormatInfo(PixelFormat(state.range(0))).name);
    FreePair(p);
}

void BM_PatBltFill(benchmark::State& state) {
    Pair p = MakePair(PixelFormat(state.range(0)));
    SelectObject(p.b, GetStockObject(GRAY_BRUSH));
    for (auto _ : state) PatBlt(p.b, 0, 0, SIZE, SIZE, PATCOPY);
    // The gray brush is a stock object, so it is swapped out but not deleted.
    SelectObject(p.b, GetStockObject(WHITE_BRUSH));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
    state.SetLabel(gdi::FormatInfo(PixelFormat(state.range(0))).name);
    FreePair(p);
}

void BM_Memcpy(benchmark::State& state) {
    Pair p = MakePair(PixelFormat(state.range(0)));
    uint8_t* from = gdi::Get<gdi::BitmapObj>(p.ba)->bits;
    uint8_t* to = gdi::Get<gdi::BitmapObj>(p.bb)->bits;
    for (auto _ : state) {
        std::memcpy(to, from, p.bytes);
        // Without the clobber the compiler could drop copies whose result is not read.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
    state.SetLabel(gdi::FormatInfo(PixelFormat(state.range(0))).name);
    FreePair(p);
}

void BM_Memset(benchmark::State& state) {
    Pair p = MakePair(PixelFormat(state.range(0)));
    uint8_t* to = gdi::Get<gdi::BitmapObj>(p.bb)->bits;
    for (auto _ : state) {
        std::memset(to, 0x80, p.bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.bytes));
    state.SetLabel(gdi::FormatInfo(PixelFormat(state.range(0))).name);
    FreePair(p);
}

// The format travels as an int argument, and each benchmark casts it back from state.range(0).
void Formats(benchmark::internal::Benchmark* b) {
    for (PixelFormat f : {PixelFormat::Planar4, PixelFormat::Packed4, PixelFormat::Indexed8, PixelFormat::Rgb565,
                          PixelFormat::Bgr24, PixelFormat::Bgrx32})
        b->Arg(int(f));
}

// Registered so that the copy is followed by memcpy, and the fill by memset, in the output.
BENCHMARK(BM_BitBltCopy)->Apply(Formats);
BENCHMARK(BM_Memcpy)->Apply(Formats);
BENCHMARK(BM_BitBltInvert)->Apply(Formats);
BENCHMARK(BM_PatBltFill)->Apply(Formats);
BENCHMARK(BM_Memset)->Apply(Formats);

}  // namespace

BENCHMARK_MAIN();
