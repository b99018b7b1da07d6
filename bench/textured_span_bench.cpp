// Textured span throughput per pixel format and addressing mode, in texels per
// second, beside the flat pattern fill of the same spans in the same run.
#include <benchmark/benchmark.h>

#include "bench/raster_target.h"

#include <string>
#include <vector>

#include "raster/fill_spans.h"
#include "raster/pixmap.h"
#include "raster/textured_spans.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

// Indexed by the integer value of PixelFormat, so the order must follow that enumeration.
const char* const FORMAT_NAMES[] = {"Packed4", "Planar4", "8", "16", "24", "32"};

struct Tables {
    uint8_t byte[256];
    uint16_t word[256];
    uint32_t wide[256];
    Tables() {
        for (int i = 0; i < 256; ++i) {
            byte[i] = uint8_t(i * 0x11);
            word[i] = uint16_t(i * 0x0101);
            wide[i] = uint32_t(i) * 0x01010101u;
        }
    }
};

// The spans of a trapezoid: rows 40 to 439, inset a little more on each row.
template <class Fn>
void EachSpan(Fn&& fn) {
    // The inset grows by one every 8 rows, from 20 to 69, so spans shrink from 600 to 502 pixels
    // and their start moves through different alignments within a byte. The 400 rows total 220400
    // pixels.
    for (int y = 40; y < 440; ++y) {
        int inset = 20 + (y - 40) / 8;
        fn(y, inset, WIDTH - 2 * inset);
    }
}

// Runs the same generator as the benchmarks, so the reported count follows any change to the
// trapezoid.
int64_t SpanPixels() {
    int64_t n = 0;
    EachSpan([&](int, int, int count) { n += count; });
    return n;
}

void BM_TexturedSpans(benchmark::State& state) {
    auto f = PixelFormat(state.range(0));
    int mode = int(state.range(1));
    // Masking with side - 1 wraps a coordinate correctly only for a power of two: 63 has its six
    // low bits set, while 59 has a gap. The other modes get 60, a size that is not a power of two.
    int side = (mode & SPAN_POW2) ? 64 : 60;
    RasterTarget t(f, WIDTH, HEIGHT);
    Tables tables;
    O_Pixmap* texture = new O_Pixmap;
    texture->Init({0, 0, int16_t(side), int16_t(side)}, 8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) texture->RowTable()[y][x] = uint8_t((x * 7 + y * 13) % 216);
    // The filler is looked up once, by mode and format column, so the timed loop makes just an
    // indirect call per span.
    TextureSpanFn span = TextureSpanTable[mode][SpanColumn(f)];
    // The row table alone (0) or the rows' pitch too (1).
    const int32_t pitch = state.range(2) ? EvenRowPitch(texture->RowTable(), side) : 0;
    // The entry width follows the format: bytes for Packed4 and 8 bits, words for 16, and 32-bit
    // entries for Planar4, 24 and 32.
    const void* table = f == PixelFormat::Packed4 || f == PixelFormat::Bits8 ? static_cast<const void*>(tables.byte)
                        : f == PixelFormat::Bits16 ? static_cast<const void*>(tables.word)
                                                   : static_cast<const void*>(tables.wide);
    for (auto _ : state) {
        EachSpan([&](int y, int x, int count) {
            TextureSpanRecord r{};
            r.count = int16_t(count);
            r.u = Fixed(y * 3000);
            r.du = 0x5A00;
            r.v = Fixed(x * 5000);
            r.dv = 0x1300;
            r.tableA = r.tableB = table;
            r.width = r.height = uint16_t(side);
            r.uMask = r.vMask = uint16_t(side - 1);
            r.textureRows = texture->RowTable();
            r.rowPitch = pitch;
            // RasterTarget stores a row's planes one after another, so the next plane's bytes lie
            // widthBytes further on.
            r.planeStep = t.widthBytes;
            uint8_t* row = t.rows[y];
            switch (f) {
            // With two pixels to a byte, x / 2 finds the byte and x & 1 the pixel in it: x = 21
            // gives byte 10, pixel 1. SpanFirstPixel lives outside the record, so it must be set
            // before span(&r) runs.
            case PixelFormat::Packed4: r.destination = row + x / 2; SpanFirstPixel = int16_t(x & 1); break;
            // Eight pixels share a byte of each plane: x = 21 gives byte 2, pixel 5. This format
            // uses planarDestination instead of destination.
            case PixelFormat::Planar4: r.planarDestination = row + x / 8; SpanFirstPixel = int16_t(x & 7); break;
            case PixelFormat::Bits8: r.destination = row + x; break;
            case PixelFormat::Bits16: r.destination = row + 2 * x; break;
            case PixelFormat::Bits24: r.destination = row + 3 * x; break;
            case PixelFormat::Bits32: r.destination = row + 4 * x; break;
            }
            span(&r);
        });
        benchmark::ClobberMemory();
    }
    texture->Delete();
    state.SetItemsProcessed(state.iterations() * SpanPixels());
    state.SetLabel(std::string(FORMAT_NAMES[int(f)]) + " texels");
}

void BM_FlatSpans(benchmark::State& state) {
    auto f = PixelFormat(state.range(0));
    RasterTarget t(f, WIDTH, HEIGHT);
    // Built once per run, so the cost of preparing the pattern stays out of the timing.
    FillRowPatterns patterns = MakeFillRowPatterns(f, 0x5A5A5A5Au);
    for (auto _ : state) {
        // The format is resolved once per frame, outside the span loop, and k() then selects the
        // FillSpan instantiation at compile time.
        WithFormat(f, [&](auto k) {
            EachSpan([&](int y, int x, int count) {
                FillSpan<k(), false>(MakeFillSpanRecord<k()>(t.surface, x, y), int16_t(y & 1), int16_t(count),
                                     patterns);
            });
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SpanPixels());
    state.SetLabel(std::string(FORMAT_NAMES[int(f)]) + " flat pixels");
}

void Formats(benchmark::internal::Benchmark* b) {
    for (int f = 0; f < 6; ++f) b->Args({f});
    b->ArgNames({"format"});
}

// Pitch 1 is registered just for modes with SPAN_POW2 set; the others run with the row table
// alone.
void FormatsAndModes(benchmark::internal::Benchmark* b) {
    // Repeat, mirrored, transparent, and their power-of-two forms.
    for (int f = 0; f < 6; ++f)
        for (int mode : {0, 3, 4, 8, 11, 12})
            for (int pitch : {0, 1})
                if (pitch == 0 || (mode & SPAN_POW2)) b->Args({f, mode, pitch});
    b->ArgNames({"format", "mode", "pitch"});
}

}  // namespace

BENCHMARK(BM_FlatSpans)->Apply(Formats);
BENCHMARK(BM_TexturedSpans)->Apply(FormatsAndModes);

BENCHMARK_MAIN();
