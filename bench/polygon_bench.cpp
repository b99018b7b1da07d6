// Polygon fill through GDI in each screen format, against memset of the same
// number of bytes in the same run: solid copies, an inverting pen mode (list
// rows, drag feedback) and a monochrome pattern brush.
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/headless.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using gdi::PixelFormat;

// Benchmarks receive an index into this table, not the enum value itself.
const PixelFormat kFormats[] = {PixelFormat::Planar4, PixelFormat::Packed4, PixelFormat::Indexed8,
                                PixelFormat::Rgb565,  PixelFormat::Bgr24,   PixelFormat::Bgrx32};

constexpr int W = 640, H = 480;

struct Shape {
    const char* name;
    std::vector<POINT> points;
    int fillMode;
};

// The star's five edges cross one another. WINDING fills its middle, which ALTERNATE would leave
// empty. The pen mode and pattern benchmarks take the star as kShapes[1], so its place in the
// table matters.
const Shape kShapes[] = {
    {"quad", {{20, 10}, {600, 40}, {620, 470}, {10, 440}}, ALTERNATE},
    {"star", {{320, 0}, {508, 479}, {16, 180}, {624, 180}, {132, 479}}, WINDING},
};

// A memory DC in the screen format with a black brush and no pen.
struct Target {
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    explicit Target(PixelFormat f) {
        HeadlessStart(1024, 768, f);
        HDC screen = GetDC(0);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, W, H);
        ReleaseDC(0, screen);
        old = SelectObject(dc, bitmap);
        // Without a pen no outline is drawn, so the time is that of the fill alone.
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
    }
    ~Target() {
        // The first bitmap goes back into the DC so that ours can be deleted. The pen and brush
        // set by the constructor are stock objects and need no release.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// Bytes of the pixels a shape covers in a format.
int64_t ShapeBytes(const Shape& s, PixelFormat f) {
    // The region uses the shape's own fill mode, so it covers the star's middle as the drawn
    // polygon does. Testing all 640 * 480 = 307,200 pixels is slow, so callers do it ahead of
    // their timed loops.
    HRGN r = CreatePolygonRgn(s.points.data(), int(s.points.size()), s.fillMode);
    int64_t pixels = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels += PtInRegion(r, x, y) ? 1 : 0;
    DeleteObject(r);
    // Multiplying before dividing matters below 8 bits a pixel: 1000 pixels at depth 4 give 4000 /
    // 8 = 500 bytes, while 4 / 8 alone would be 0.
    return pixels * gdi::FormatInfo(f).depth / 8;
}

void PolygonFill(benchmark::State& state) {
    PixelFormat f = kFormats[state.range(0)];
    const Shape& shape = kShapes[state.range(1)];
    Target t(f);
    // The DC must use the same fill mode as ShapeBytes, or the reported rate would rest on the
    // wrong area.
    SetPolyFillMode(t.dc, shape.fillMode);
    int64_t bytes = ShapeBytes(shape, f);
    for (auto _ : state) {
        Polygon(t.dc, shape.points.data(), int(shape.points.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(std::string(gdi::FormatInfo(f).name) + " " + shape.name);
}

// The same star through R2_NOTXORPEN with a black brush, as list rows invert.
void PolygonFillNotXor(benchmark::State& state) {
    PixelFormat f = kFormats[state.range(0)];
    const Shape& shape = kShapes[1];
    Target t(f);
    SetPolyFillMode(t.dc, shape.fillMode);
    // The mode yields NOT (pen XOR destination). With black as zero bits that inverts the
    // destination, so each pass reads the pixels as well as writing them.
    SetROP2(t.dc, R2_NOTXORPEN);
    int64_t bytes = ShapeBytes(shape, f);
    for (auto _ : state) {
        Polygon(t.dc, shape.points.data(), int(shape.points.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(std::string(gdi::FormatInfo(f).name) + " star notxor");
}

// The star with an 8 x 8 monochrome pattern brush, copied.
void PolygonFillPattern(benchmark::State& state) {
    PixelFormat f = kFormats[state.range(0)];
    const Shape& shape = kShapes[1];
    Target t(f);
    // One 16-bit word per row, as CreateBitmap expects rows padded to a word. Only 8 bits of each
    // word are pixels.
    const uint16_t cells[8] = {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0x0F, 0xCC, 0x33};
    HBITMAP cell = CreateBitmap(8, 8, 1, 1, cells);
    HBRUSH brush = CreatePatternBrush(cell);
    HGDIOBJ oldBrush = SelectObject(t.dc, brush);
    SetPolyFillMode(t.dc, shape.fillMode);
    int64_t bytes = ShapeBytes(shape, f);
    for (auto _ : state) {
        Polygon(t.dc, shape.points.data(), int(shape.points.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(std::string(gdi::FormatInfo(f).name) + " star pattern");
    // The brush must leave the DC before it is deleted, and Target's destructor puts back only the
    // bitmap.
    SelectObject(t.dc, oldBrush);
    DeleteObject(brush);
    DeleteObject(cell);
}

void MemsetSameBytes(benchmark::State& state) {
    PixelFormat f = kFormats[state.range(0)];
    const Shape& shape = kShapes[state.range(1)];
    int64_t bytes;
    {
        Target t(f);
        bytes = ShapeBytes(shape, f);
    }
    // The extra byte keeps the buffer from being empty, so data() can be passed to memset even for
    // a count of zero.
    std::vector<unsigned char> buffer(size_t(bytes) + 1);
    for (auto _ : state) {
        std::memset(buffer.data(), 0x5A, size_t(bytes));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(std::string(gdi::FormatInfo(f).name) + " " + shape.name);
}

// Pairs each format with each shape, 6 * 2 = 12 runs, as indices in the order range(0), range(1).
void Args(benchmark::internal::Benchmark* b) {
    for (int f = 0; f < int(std::size(kFormats)); ++f)
        for (int s = 0; s < int(std::size(kShapes)); ++s) b->Args({f, s});
}

BENCHMARK(PolygonFill)->Apply(Args);
// DenseRange includes its upper end, so the last index is the table size less one: 0 to 5.
BENCHMARK(PolygonFillNotXor)->DenseRange(0, int(std::size(kFormats)) - 1);
BENCHMARK(PolygonFillPattern)->DenseRange(0, int(std::size(kFormats)) - 1);
BENCHMARK(MemsetSameBytes)->Apply(Args);

}  // namespace

BENCHMARK_MAIN();
