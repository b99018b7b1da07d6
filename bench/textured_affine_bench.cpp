// The integer textured filler on a large quadrilateral per pixel format, in
// pixels per second, beside the bare spans of the same rows (textured spans).
#include <benchmark/benchmark.h>

#include "bench/texture_bench_fixture.h"

#include "core/array.h"
#include "core/fixed.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"
#include "render/textured_affine.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

void BM_TexturedAffine(benchmark::State& state) {
    auto f = PixelFormat(state.range(0));
    RasterTarget t(f, WIDTH, HEIGHT);
    O_Offscreen* port = BenchPort(t, f, WIDTH, HEIGHT);
    BenchTables tables;
    O_Pixmap* texture = BenchTexture();
    const Point p[4] = {{20, 30}, {610, 50}, {580, 450}, {40, 420}};
    const Vec2 c[4] = {{0, 0}, {64 * FIXED_ONE * 4, FIXED_ONE * 3}, {64 * FIXED_ONE * 4, 64 * FIXED_ONE * 3},
                       {FIXED_ONE * 2, 64 * FIXED_ONE * 3}};
    O_Array* points = BenchList(p, sizeof(Point), 4);
    O_Array* coords = BenchList(c, sizeof(Vec2), 4);
    TextureMapping m{};
    m.colourTable = &tables.level;
    m.texture = texture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawTexturedPolygonAffine(m, port, coords, points));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(560) * 390);  // about the quadrilateral's area
    points->Destroy();
    coords->Destroy();
    texture->Delete();
    port->Delete();
}

}  // namespace

BENCHMARK(BM_TexturedAffine)->DenseRange(0, 5);

BENCHMARK_MAIN();
