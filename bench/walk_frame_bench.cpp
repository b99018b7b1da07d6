// One Walk View frame of the reference scene (50 boxes on a floor, from a
// fixed eye, the default rendering options) at 1280 x 720 in 32 bits and at
// 320 x 200 in 8 bits. Beside the frames per second each run measures one
// memset of the same frame's pixel memory and reports frame time / memset
// time (ratio). The textured variants lay one 64 x 64 texture made here on
// every box face and the floor. With ZS_WALK_FRAME_BMP set, each frame
// benchmark saves its last frame there as a BMP, for looking at it.
//
// The scene is ../shared/bench/walk-scene.txt from the source tree (or the
// file named by ZS_WALK_SCENE); without it the benchmarks skip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "raster/copy_bits.h"
#include "raster/offscreen.h"
#include "raster/shade_tables.h"
#include "render/scratch_pools.h"
#include "tests/render/image_texture.h"
#include "tests/render/render_fixture.cpp"
#include "tests/world/world_builder.cpp"
#include "world/face.h"
#include "world/render_node.h"
#include "world/object3d.h"
#include "walk/observer.h"
#include "world/world.h"

namespace {

struct Scene {
    int16_t width = 0, height = 0;
    int16_t eye[3] = {};
    O_World* world = nullptr;
};

std::string ScenePath() {
    if (const char* given = std::getenv("ZS_WALK_SCENE")) return given;
    std::string here = __FILE__;
    std::string root = here.substr(0, here.rfind("/bench/"));
    return root + "/../shared/bench/walk-scene.txt";
}

Colour Rgb(int r, int g, int b) { return Colour{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)}; }

// Reads the scene: 'size W H', 'eye X Y Z', 'floor X Y W D R G B' (a slab of
// height 1 under z = 0), 'box X Y W D H R G B'; '#' starts a comment.
bool LoadScene(Scene* scene) {
    std::ifstream in(ScenePath());
    if (!in) return false;
    scene->world = world_builder::NewWorld();
    // One white light, so that the shaded faces show.
    world_builder::AddWhiteLight(scene->world->root, 100, -150, 200);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        int x, y, w, d, h, r, g, b;
        if (kind == "size") {
            words >> w >> h;
            scene->width = int16_t(w);
            scene->height = int16_t(h);
        } else if (kind == "eye") {
            words >> x >> y >> h;
            scene->eye[0] = int16_t(x);
            scene->eye[1] = int16_t(y);
            scene->eye[2] = int16_t(h);
        } else if (kind == "floor" && (words >> x >> y >> w >> d >> r >> g >> b)) {
            O_Object3D* floor = world_builder::AddBox(scene->world->root, x, y, -1, x + w, y + d, 0);
            floor->SetColor(Rgb(r, g, b), MATERIAL_DEFAULT, SIDE_BOTH);
        } else if (kind == "box" && (words >> x >> y >> w >> d >> h >> r >> g >> b)) {
            O_Object3D* box = world_builder::AddBox(scene->world->root, x, y, 0, x + w, y + d, h);
            box->SetColor(Rgb(r, g, b), MATERIAL_DEFAULT, SIDE_BOTH);
        }
    }
    return scene->width > 0 && scene->height > 0;
}

// One memset of a frame's pixel memory, timed over enough repetitions.
double MemsetSeconds(O_Offscreen* port, int16_t height) {
    uint8_t* pixels = port->PixelBase();
    const size_t bytes = size_t(port->RowBytes()) * height;
    const int repeats = 200;
    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        std::memset(pixels, i & 0xFF, bytes);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / repeats;
}

// The reference scene, with a checker texture on every face for the
// textured runs; the benchmark is skipped when the scene file is missing.
struct BenchScene {
    Scene scene;
    Texture* texture = nullptr;
    bool textured = false;
    bool loaded = false;

    BenchScene(benchmark::State& state, bool withTexture) : textured(withTexture) {
        loaded = LoadScene(&scene);
        if (!loaded) {
            state.SkipWithError(("no scene at " + ScenePath()).c_str());
            for (auto _ : state) {
            }
            return;
        }
        if (textured) {
            CreateTextureScratch();
            texture = image_texture::NewImageTexture(
                64, 64, [](int x, int y) { return uint8_t((x / 8 + y / 8) % 2 ? 40 : 180); });
            image_texture::TextureEveryFace(scene.world, texture);
        }
    }
    ~BenchScene() {
        if (!loaded) return;
        world_builder::FreeWorld(scene.world);
        if (texture) image_texture::FreeImageTexture(texture);
        if (textured) FreeShadeTables(nullptr);
        FreeTextureScratch();
    }
};

void WalkFrame(benchmark::State& state, gdi::PixelFormat format, int16_t width, int16_t height, bool textured) {
    BenchScene bench(state, textured);
    if (!bench.loaded) return;
    Scene& scene = bench.scene;
    FrameSetup setup;
    setup.screen = format;
    setup.width = width;
    setup.height = height;
    for (int k = 0; k < 3; ++k) setup.eye[k] = scene.eye[k];
    setup.options = DEFAULT_RENDER_OPTIONS;
    {
        FrameRenderer renderer(scene.world, setup);
        // The texels' colour tables, built for the frame's screen.
        if (textured) BuildShadeTables(nullptr, nullptr);
        const double memsetSeconds = MemsetSeconds(renderer.port, height);

        double frameSeconds = 0;
        for (auto _ : state) {
            // Every frame starts from fresh caches, as one step of walking does.
            scene.world->Touch();
            auto start = std::chrono::steady_clock::now();
            renderer.DrawOnly();
            benchmark::ClobberMemory();
            frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        frameSeconds /= double(std::max<int64_t>(1, state.iterations()));
        if (const char* bmp = std::getenv("ZS_WALK_FRAME_BMP")) renderer.SaveBmp(bmp);
        state.counters["fps"] = 1.0 / frameSeconds;
        state.counters["memset_us"] = memsetSeconds * 1e6;
        state.counters["ratio"] = frameSeconds / memsetSeconds;
    }
}

// Walking: each frame is one step of the Observer along a fixed loop (a
// step forward and a turn, stopped by walls), the relocation it causes, the
// frame into the off-screen target and its copy to a second port of the
// screen's size, standing in for the window. The textured walk lays the
// same texture as the textured frame on every face.
void WalkSteps(benchmark::State& state, gdi::PixelFormat format, int16_t width, int16_t height, bool textured) {
    BenchScene bench(state, textured);
    if (!bench.loaded) return;
    Scene& scene = bench.scene;
    FrameSetup setup;
    setup.screen = format;
    setup.width = width;
    setup.height = height;
    {
        FrameRenderer renderer(scene.world, setup);
        if (textured) BuildShadeTables(nullptr, nullptr);
        O_Observer* observer = new O_Observer;
        observer->Init(scene.world);
        observer->SetOptions(DEFAULT_RENDER_OPTIONS);
        observer->SetZoom(setup.zoomNumerator, setup.zoomDenominator);
        observer->SetViewSize(int16_t(width / 2), int16_t(height / 2));
        observer->SetPosition(scene.eye[0], scene.eye[1], scene.eye[2]);
        O_Offscreen* screen = new O_Offscreen;
        const Rect whole{0, 0, width, height};
        screen->Init(whole, -1, nullptr);

        const double memsetSeconds = MemsetSeconds(renderer.port, height);

        int64_t step = 0;
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // 64 steps of 8 units and 4/256 turns make one circle.
            observer->MoveWithCollision(8, 0, 0, 4, 0, 0);
            if (++step % 64 == 0) observer->SetPosition(scene.eye[0], scene.eye[1], scene.eye[2]);
            renderer.port->Activate();
            observer->RenderFrame(0);
            renderer.port->Deactivate();
            CopyBits(renderer.port, screen, whole, whole);
            benchmark::ClobberMemory();
        }
        const double frameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                    double(std::max<int64_t>(1, state.iterations()));
        state.counters["fps"] = 1.0 / frameSeconds;
        state.counters["memset_us"] = memsetSeconds * 1e6;
        state.counters["ratio"] = frameSeconds / memsetSeconds;
        screen->Delete();
        observer->Destroy();
    }
}

}  // namespace

BENCHMARK_CAPTURE(WalkSteps, 1280x720x32, gdi::PixelFormat::Bgrx32, 1280, 720, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkSteps, 320x200x8, gdi::PixelFormat::Indexed8, 320, 200, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkSteps, textured_1280x720x32, gdi::PixelFormat::Bgrx32, 1280, 720, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkSteps, textured_320x200x8, gdi::PixelFormat::Indexed8, 320, 200, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkFrame, 1280x720x32, gdi::PixelFormat::Bgrx32, 1280, 720, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkFrame, 320x200x8, gdi::PixelFormat::Indexed8, 320, 200, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkFrame, textured_1280x720x32, gdi::PixelFormat::Bgrx32, 1280, 720, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkFrame, textured_320x200x8, gdi::PixelFormat::Indexed8, 320, 200, true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
