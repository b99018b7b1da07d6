// The integer textured filler on a large quadrilateral per pixel format, in
// pixels per second, beside the bare spans of the same rows (textured spans).
#include <benchmark/benchmark.h>

#include "bench/raster_target.h"

#include "core/array.h"
#include "core/fixed.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"
#include "render/textured_affine.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

struct Tables {
    uint8_t byte[256];
    uint16_t word[256];
    uint32_t wide[256];
    ShadeLevel level{};
    Tables() {
        for (int i = 0; i < 256; ++i) {
            byte[i] = uint8_t(i * 0x11);
            word[i] = uint16_t(i * 0x0101);
            wide[i] = uint32_t(i) * 0x01010101u;
        }
        for (auto& slot : level.cell)
            for (uint8_t*& c : slot) c = byte;
        level.planarA = level.planarB = level.value32 = level.value24 = wide;
        level.value16 = word;
    }
};

O_Array* ListOf(const void* items, int32_t size, int n) {
    O_Array* a = new O_Array;
    a->Init(0, size, 4);
    for (int i = 0; i < n; ++i) a->Append(static_cast<const uint8_t*>(items) + i * size);
    return a;
}

void BM_TexturedAffine(benchmark::State& state) {
    auto f = PixelFormat(state.range(0));
    RasterTarget t(f, WIDTH, HEIGHT);
    O_Offscreen* port = new O_Offscreen;
    PixelFormatBlock& b = port->format;
    b.rowArray = t.rows.data();
    b.width = WIDTH;
    b.height = HEIGHT;
    b.widthBytes = int16_t(t.widthBytes);
    b.planes = int16_t(f == PixelFormat::Planar4 ? 4 : 1);
    b.bitsPerPixel = int16_t(f == PixelFormat::Packed4 ? 4 : f == PixelFormat::Planar4 ? 1
                             : f == PixelFormat::Bits8 ? 8 : f == PixelFormat::Bits16 ? 16
                             : f == PixelFormat::Bits24 ? 24 : 32);
    b.directAccess = 1;
    port->SetClipRect({0, 0, WIDTH, HEIGHT});
    Tables tables;
    O_Pixmap* texture = new O_Pixmap;
    texture->Init({0, 0, 64, 64}, 8);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) texture->RowTable()[y][x] = uint8_t((x * 7 + y * 13) % 216);
    const Point p[4] = {{20, 30}, {610, 50}, {580, 450}, {40, 420}};
    const Vec2 c[4] = {{0, 0}, {64 * FIXED_ONE * 4, FIXED_ONE * 3}, {64 * FIXED_ONE * 4, 64 * FIXED_ONE * 3},
                       {FIXED_ONE * 2, 64 * FIXED_ONE * 3}};
    O_Array* points = ListOf(p, sizeof(Point), 4);
    O_Array* coords = ListOf(c, sizeof(Vec2), 4);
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
