// The perspective texture filler per pixel format at 1280 x 720: a wall
// receding from the left edge to the right (cut into pieces along lines of
// constant depth) and a wall seen straight on (one affine pass), in pixels per
// second, beside a memset of the same frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/texture_bench_fixture.h"
#include "raster/poly_set.h"
#include "render/render_context.h"
#include "render/scratch_pools.h"
#include "render/textured_polygons.h"

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;

// The wall's corners and depth values: 700 rows high on the left, 300 on the
// right, the depth value following the height; 16 repeats of the texture
// across, 4 down.
const Point WALL[4] = {{10, 10}, {1270, 210}, {1270, 510}, {10, 710}};
const Fixed RECEDING[4] = {7 * FIXED_ONE, 3 * FIXED_ONE, 3 * FIXED_ONE, 7 * FIXED_ONE};
const Fixed FLAT[4] = {5 * FIXED_ONE, 5 * FIXED_ONE, 5 * FIXED_ONE, 5 * FIXED_ONE};
const Vec2 COORDS[4] = {{0, 0}, {64 * 16 * FIXED_ONE, 0}, {64 * 16 * FIXED_ONE, 64 * 4 * FIXED_ONE}, {0, 64 * 4 * FIXED_ONE}};
constexpr int64_t WALL_PIXELS = int64_t(1260) * 500;

void DrawWall(benchmark::State& state, const Fixed* depth) {
    auto f = PixelFormat(state.range(0));
    CreateTextureScratch();
    RasterTarget t(f, WIDTH, HEIGHT);
    O_Offscreen* port = BenchPort(t, f, WIDTH, HEIGHT);
    BenchTables tables;
    O_Pixmap* texture = BenchTexture();
    O_PolySet* window = O_PolySet::InitRect({0, 0, WIDTH, HEIGHT});
    O_Array* points = BenchList(WALL, sizeof(Point), 4);
    O_Array* coords = BenchList(COORDS, sizeof(Vec2), 4);
    ProjectedVertex records[4] = {};
    for (int i = 0; i < 4; ++i) records[i].reciprocal = depth[i];
    O_Array* depths = BenchList(records, sizeof(ProjectedVertex), 4);
    TextureMapping m{};
    m.colourTable = &tables.level;
    m.texture = texture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawTexturedPolygon(port, coords, points, depths, window, m));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WALL_PIXELS);
    points->Destroy();
    coords->Destroy();
    depths->Destroy();
    O_PolySet::Delete(window);
    texture->Delete();
    port->Delete();
    FreeTextureScratch();
}

void BM_PerspectiveWallReceding(benchmark::State& state) { DrawWall(state, RECEDING); }
void BM_PerspectiveWallStraightOn(benchmark::State& state) { DrawWall(state, FLAT); }

// The baseline: one memset of the frame in that format.
void BM_MemsetFrame(benchmark::State& state) {
    RasterTarget t(PixelFormat(state.range(0)), WIDTH, HEIGHT);
    const size_t bytes = size_t(t.rowBytes) * HEIGHT;
    for (auto _ : state) {
        std::memset(t.rows[0], int(state.iterations() & 0xFF), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(WIDTH) * HEIGHT);
}

}  // namespace

BENCHMARK(BM_PerspectiveWallReceding)->DenseRange(0, 5);
BENCHMARK(BM_PerspectiveWallStraightOn)->DenseRange(0, 5);
BENCHMARK(BM_MemsetFrame)->DenseRange(0, 5);

BENCHMARK_MAIN();
