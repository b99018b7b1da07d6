// Fixed-point multiply and divide, and mapping a large vertex list through a
// placement, each beside the same loop in plain double.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/fixed.h"
#include "core/placement.h"

namespace {

constexpr int kOperands = 4096;

// The same operands in both number forms: da[i] and db[i] are the double values of a[i] and b[i],
// so the fixed and double loops work on equal input.
struct Operands {
    std::vector<Fixed> a, b;
    std::vector<double> da, db;
    Operands() {
        // A constant seed gives the same operands in every run.
        std::mt19937 rng(9);
        // In 16.16 the bounds are -256 and 256.
        std::uniform_int_distribution<Fixed> value(-0x01000000, 0x01000000);
        for (int i = 0; i < kOperands; ++i) {
            // Setting the lowest bit keeps y from being zero, because BM_FixedDiv and BM_DoubleDiv
            // divide by it. It moves the value by at most 1/65536.
            Fixed x = value(rng), y = value(rng) | 1;
            a.push_back(x);
            b.push_back(y);
            da.push_back(FixedToDouble(x));
            db.push_back(FixedToDouble(y));
        }
    }
};

// Built on the first call and then shared. The benchmarks call it ahead of their timed loops, so
// generating the operands is not measured.
const Operands& Shared() {
    static Operands operands;
    return operands;
}

void BM_FixedMul(benchmark::State& state) {
    const Operands& o = Shared();
    for (auto _ : state) {
        Fixed sum = 0;
        for (int i = 0; i < kOperands; ++i) sum += FixedMul(o.a[i], o.b[i]);
        // The sum is handed to DoNotOptimize, as the compiler could otherwise drop the whole loop
        // as unused.
        benchmark::DoNotOptimize(sum);
    }
    // One item is one multiplication, so the reported rate can be compared directly with the
    // double loop.
    state.SetItemsProcessed(state.iterations() * kOperands);
}

void BM_DoubleMul(benchmark::State& state) {
    const Operands& o = Shared();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kOperands; ++i) sum += o.da[i] * o.db[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOperands);
}

void BM_FixedDiv(benchmark::State& state) {
    const Operands& o = Shared();
    for (auto _ : state) {
        Fixed sum = 0;
        for (int i = 0; i < kOperands; ++i) sum += FixedDiv(o.a[i], o.b[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOperands);
}

void BM_DoubleDiv(benchmark::State& state) {
    const Operands& o = Shared();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kOperands; ++i) sum += o.da[i] / o.db[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOperands);
}

constexpr int kVertices = 100000;

// The constant seed makes both transform benchmarks map the same points. The braces evaluate their
// calls from left to right, so x, y and z take successive numbers.
std::vector<Vec3> Vertices() {
    std::mt19937 rng(4);
    std::uniform_int_distribution<Fixed> coordinate(-0x00640000, 0x00640000);  // +-100 units
    std::vector<Vec3> v(kVertices);
    for (Vec3& p : v) p = {coordinate(rng), coordinate(rng), coordinate(rng)};
    return v;
}

void BM_PlacementTransformPoints(benchmark::State& state) {
    O_Placement placement;
    placement.Init();
    // These raw values must stay equal to the constants in BM_DoubleTransformPoints: 0x00050000 is
    // 5, and the scale 0x00018000 is 98304 / 65536 = 1.5.
    placement.SetPosition({0x00050000, -0x00030000, 0x00020000});
    placement.SetRotation({0x00004000, 0x00008000, 0x00010000});
    placement.SetShear({0x00001000, 0, 0x00002000});
    placement.SetScale({0x00018000, 0x00010000, 0x00020000});
    std::vector<Vec3> in = Vertices(), out(kVertices);
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) out[i] = placement.TransformPoint(in[i]);
        // Giving away the pointer and then clobbering memory forces the results to be stored on
        // each pass.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The same steps (scale, shear, three turns, translation) on doubles with
// precomputed sines and cosines.
void BM_DoubleTransformPoints(benchmark::State& state) {
    // The placement's position, scale and shear as doubles, for example 0x00001000 / 65536 =
    // 0.0625 for h0.
    const double px = 5, py = -3, pz = 2, sx = 1.5, sy = 1, sz = 2, h0 = 0.0625, h1 = 0, h2 = 0.125;
    const double s0 = std::sin(0.25), c0 = std::cos(0.25), s1 = std::sin(0.5), c1 = std::cos(0.5);
    const double s2 = std::sin(1.0), c2 = std::cos(1.0);
    // The points are converted before the loop, so only double arithmetic is timed.
    std::vector<Vec3> fixedIn = Vertices();
    std::vector<double> in(3 * kVertices), out(3 * kVertices);
    for (int i = 0; i < kVertices; ++i) {
        in[3 * i] = FixedToDouble(fixedIn[i].x);
        in[3 * i + 1] = FixedToDouble(fixedIn[i].y);
        in[3 * i + 2] = FixedToDouble(fixedIn[i].z);
    }
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            double x = in[3 * i] * sx, y = in[3 * i + 1] * sy, z = in[3 * i + 2] * sz;
            // The new x needs y as it was before its own shear, so it is worked out first.
            double nx = x + y * h0 + z * h1;
            y = y + z * h2;
            x = nx;
            // The first turn mixes x and y by the third angle, 1.0. The new x waits in nx because
            // the next line still needs the old one.
            nx = x * c2 - y * s2;
            y = x * s2 + y * c2;
            x = nx;
            // Next y and z turn by the second angle, 0.5, and then z and x by the first, 0.25.
            // Turns do not commute, so the order matters.
            double ny = y * c1 - z * s1;
            z = y * s1 + z * c1;
            y = ny;
            double nz = z * c0 - x * s0;
            x = z * s0 + x * c0;
            z = nz;
            // The translation comes last, so the position itself is neither scaled nor turned.
            out[3 * i] = x + px;
            out[3 * i + 1] = y + py;
            out[3 * i + 2] = z + pz;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

}  // namespace

BENCHMARK(BM_FixedMul);
BENCHMARK(BM_DoubleMul);
BENCHMARK(BM_FixedDiv);
BENCHMARK(BM_DoubleDiv);
BENCHMARK(BM_PlacementTransformPoints);
BENCHMARK(BM_DoubleTransformPoints);

BENCHMARK_MAIN();
