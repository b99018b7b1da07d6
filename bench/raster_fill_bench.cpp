// Fill rate of the polygon fillers per pixel format, large and small polygons,
// in pixels per second, beside memset of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include "bench/raster_target.h"

#include <cstring>
#include <vector>

#include "raster/polygon_fillers.h"

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;

// A convex octagon of the given radius around the bitmap's centre, clockwise.
std::vector<Point> Octagon(int r) {
    // 41/100 approximates tan(22.5°), so s is half a side of a nearly regular octagon: r = 300
    // gives s = 123, r = 8 gives 328 / 100 = 3. The largest radius used, 300, keeps y within 84 to
    // 684, inside the bitmap.
    int cx = WIDTH / 2, cy = HEIGHT / 2, s = r * 41 / 100;
    return {{int16_t(cx - s), int16_t(cy - r)}, {int16_t(cx + s), int16_t(cy - r)},
            {int16_t(cx + r), int16_t(cy - s)}, {int16_t(cx + r), int16_t(cy + s)},
            {int16_t(cx + s), int16_t(cy + r)}, {int16_t(cx - s), int16_t(cy + r)},
            {int16_t(cx - r), int16_t(cy + s)}, {int16_t(cx - r), int16_t(cy - s)}};
}

int64_t Area(const std::vector<Point>& p) {
    int64_t a = 0;
    // Shoelace sum over the edges, the last one closing back to p[0]. It yields twice the signed
    // area, so the return drops the sign and halves it. Radius 8 gives 206, radius 300 gives
    // 297342.
    for (size_t i = 0; i < p.size(); ++i) {
        const Point &u = p[i], &v = p[(i + 1) % p.size()];
        a += int64_t(u.x) * v.y - int64_t(v.x) * u.y;
    }
    return a < 0 ? -a / 2 : a / 2;
}

void BM_FillPolygon(benchmark::State& state) {
    auto f = PixelFormat(state.range(0));
    int radius = int(state.range(1));
    bool door = state.range(2) != 0;
    RasterTarget t(f, WIDTH, HEIGHT);
    std::vector<Point> poly = Octagon(radius);
    Rect clip{0, 0, WIDTH, HEIGHT};
    uint32_t pattern = 0x12345678;
    for (auto _ : state) {
        // fmt() is usable as a template argument, so each format runs its own instantiation of the
        // filler; WithFormat turns the runtime f into that constant.
        WithFormat(f, [&](auto fmt) {
            return FillPolygonOn<fmt()>(t.surface, clip, poly.data(), int(poly.size()), &pattern,
                                        nullptr, FILL_POLYGON | FILL_DITHERED, door ? 1 : 0);
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Area(poly));
    state.counters["pixels/s"] =
        benchmark::Counter(double(state.iterations() * Area(poly)), benchmark::Counter::kIsRate);
}

// memset of the bytes a polygon of the same area covers in that format.
void BM_MemsetSameBytes(benchmark::State& state) {
    auto f = PixelFormat(state.range(0));
    int radius = int(state.range(1));
    RasterTarget t(f, WIDTH, HEIGHT);
    int64_t pixels = Area(Octagon(radius));
    int64_t rowsCovered = 2 * radius;
    // The average row width in pixels is scaled to bytes across all planes. Multiplying before
    // dividing by WIDTH keeps sub-byte formats exact: radius 300 gives 297342 / 600 = 495 pixels,
    // hence 1980 bytes at 32 bits and 247 at 4.
    int64_t bytesPerRow = (pixels / rowsCovered) * t.rowBytes / WIDTH;
    for (auto _ : state) {
        for (int64_t y = 0; y < rowsCovered; ++y)
            std::memset(t.rows[HEIGHT / 2 - radius + y], 0x5A, size_t(bytesPerRow));
        benchmark::ClobberMemory();
    }
    // Counts the octagon's pixels, as BM_FillPolygon does, so the two rates compare directly.
    state.counters["pixels/s"] =
        benchmark::Counter(double(state.iterations() * pixels), benchmark::Counter::kIsRate);
}

void Formats(benchmark::internal::Benchmark* b, bool withDoor) {
    for (int f = 0; f < 6; ++f)
        for (int radius : {8, 300})
            for (int door : {0, 1}) {
                // BM_MemsetSameBytes reads two arguments, so the door variants would merely repeat
                // its runs.
                if (door && !withDoor) continue;
                if (withDoor) b->Args({f, radius, door});
                else b->Args({f, radius});
            }
}

}  // namespace

BENCHMARK(BM_FillPolygon)->Apply([](benchmark::internal::Benchmark* b) { Formats(b, true); })
    ->ArgNames({"format", "radius", "door"});
BENCHMARK(BM_MemsetSameBytes)->Apply([](benchmark::internal::Benchmark* b) { Formats(b, false); })
    ->ArgNames({"format", "radius"});

BENCHMARK_MAIN();
