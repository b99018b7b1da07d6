// The polygon engine per polygon: raster windows clipping a polygon (against
// a rectangle and against general edges), a window narrowed by an opening, and
// the band sets of GDI mode made and intersected.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/array.h"
#include "raster/poly_set.h"

namespace {

const std::vector<Point> HEXAGON = {{200, 40}, {520, 90}, {660, 300}, {500, 560}, {180, 520}, {60, 260}};
const std::vector<Point> DIAMOND = {{400, 20}, {780, 300}, {400, 580}, {20, 300}};

O_Array* List(const std::vector<Point>& points) {
    O_Array* a = NewArray(0, sizeof(Point), 8);
    for (const Point& p : points) a->Append(&p);
    return a;
}

O_PolySet* BandSet(const std::vector<Point>& points) {
    O_PolySet* s = new O_PolySet;
    s->Init(0, sizeof(PolyBand), 8);
    return s->FromPolygon(points.data(), int(points.size()));
}

// Clip of a polygon against a raster window: the pane (horizontal and
// vertical edges) or a diamond narrowed from it (general edges).
void BM_ClipPolygon(benchmark::State& state) {
    O_PolySet* pane = O_PolySet::InitRect({0, 0, 640, 480});
    O_Array* diamond = List(DIAMOND);
    O_PolySet* window = state.range(0) ? O_PolySet::IntersectPolygon(pane, diamond) : pane;
    for (auto _ : state) {
        const FixedPoint* out;
        int n;
        benchmark::DoNotOptimize(window->ClipPolygon(HEXAGON.data(), int(HEXAGON.size()), &out, &n, 0));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    if (window != pane) O_PolySet::Delete(window);
    O_PolySet::Delete(pane);
    diamond->Destroy();
}

// A window narrowed by an opening's polygon, built and deleted.
void BM_IntersectRasterWindow(benchmark::State& state) {
    O_PolySet* pane = O_PolySet::InitRect({0, 0, 640, 480});
    O_Array* hexagon = List(HEXAGON);
    for (auto _ : state) {
        O_PolySet* w = O_PolySet::IntersectPolygon(pane, hexagon);
        benchmark::DoNotOptimize(w);
        O_PolySet::Delete(w);
    }
    state.SetItemsProcessed(state.iterations());
    hexagon->Destroy();
    O_PolySet::Delete(pane);
}

// GDI mode: the polygon's band set made, intersected with a window and freed.
void BM_IntersectBandSets(benchmark::State& state) {
    O_PolySet* pane = BandSet({{0, 0}, {640, 0}, {640, 480}, {0, 480}});
    O_PolySet* window = O_PolySet::Intersect(pane, BandSet(DIAMOND));
    for (auto _ : state) {
        O_PolySet* r = O_PolySet::Intersect(window, BandSet(HEXAGON));
        benchmark::DoNotOptimize(r);
        O_PolySet::Delete(r);
    }
    state.SetItemsProcessed(state.iterations());
    O_PolySet::Delete(window);
    O_PolySet::Delete(pane);
}

}  // namespace

BENCHMARK(BM_ClipPolygon)->Arg(0)->Arg(1);
BENCHMARK(BM_IntersectRasterWindow);
BENCHMARK(BM_IntersectBandSets);
BENCHMARK_MAIN();
