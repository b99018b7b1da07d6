// Saving and opening a 3-D document of 10,000 box objects through the native
// format to a disk file and back, beside memcpy of the file's bytes in the
// same run. The target for the open is well under 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "core/array.h"
#include "core/stream.h"
#include "document/native_format.h"
#include "world/object3d.h"
#include "world/world.h"

namespace {

constexpr int32_t OBJECTS = 10000;

// Lays the boxes out in 100 columns and 100 rows. Each is 2 units wide on a pitch of 3, so a gap
// of 1 unit keeps neighbours apart. The caller ends the world with Delete.
O_World* NewWorldOfBoxes() {
    O_World* world = new O_World;
    world->Init(nullptr);
    for (int32_t i = 0; i < OBJECTS; ++i) {
        O_Object3D* box = world->CreateObject();
        box->Init(world);
        O_Array* outline = new O_Array;
        outline->Init(0, sizeof(Vec2), 4);
        // Box 257 is in column 57 of row 2, so x = 171 and y = 6, and its outline runs from (171,
        // 6) to (173, 8).
        const int32_t x = (i % 100) * 3, y = (i / 100) * 3;
        // The shift by 16 turns whole units into 16.16 fixed point. The largest coordinate is 99 *
        // 3 + 2 = 299, well inside the range.
        const Vec2 corners[4] = {
            {x << 16, y << 16}, {x << 16, (y + 2) << 16}, {(x + 2) << 16, (y + 2) << 16}, {(x + 2) << 16, y << 16}};
        for (const Vec2& c : corners) outline->Append(&c);
        box->MakePrism(3, SHAPE_SLAB, outline, 0, 2 << 16);
        // The outline is a scratch list for one box and is released before the next one is made.
        outline->Destroy();
        O_Object3D::AttachChild(world->root, box);
    }
    return world;
}

DocumentFormat FormatOf(O_World* world) {
    DocumentFormat f{};
    f.root = world->root;
    return f;
}

// The stream comes back set up but not open. The caller opens, closes and destroys it.
O_FileStream* FileStream(const std::string& dir, int16_t mode) {
    auto* file = new O_FileStream;
    file->Init(FILE_MODE_NO_DIALOG, 0, 0, "", "");
    file->SetPathParts(dir.c_str(), "BENCH", "TLV");
    file->SetMode(mode);
    return file;
}

std::string BenchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // The slash is needed because the memcpy baseline joins the folder and the file name directly.
    return std::string(tmp ? tmp : "/tmp") + "/";
}

int16_t Save(O_World* world, const std::string& dir) {
    O_FileStream* file = FileStream(dir, STREAM_WRITE);
    int16_t r = file->Open();
    if (r == 0) r = SerializeDocument(FormatOf(world), file);
    // Close runs whatever happened before, and its result counts only if opening and writing
    // succeeded, so the first error is the one returned.
    int16_t closed = file->Close();
    file->Destroy();
    return r != 0 ? r : closed;
}

void BM_SaveDocument(benchmark::State& state) {
    O_World* world = NewWorldOfBoxes();
    const std::string dir = BenchFolder();
    for (auto _ : state) benchmark::DoNotOptimize(Save(world, dir));
    world->Delete();
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
    O_World* source = NewWorldOfBoxes();
    const std::string dir = BenchFolder();
    // After SkipWithError the timed loop does not run its body, so a missing file is not measured.
    if (Save(source, dir) != 0) state.SkipWithError("the document could not be saved");
    source->Delete();
    for (auto _ : state) {
        // Making the empty world and deleting the filled one are kept off the clock. What is timed
        // is creating the stream, opening, reading, closing and destroying it.
        state.PauseTiming();
        O_World* world = new O_World;
        world->Init(nullptr);
        state.ResumeTiming();
        O_FileStream* file = FileStream(dir, STREAM_READ);
        if (file->Open() == 0) benchmark::DoNotOptimize(SerializeDocument(FormatOf(world), file));
        file->Close();
        file->Destroy();
        state.PauseTiming();
        world->Delete();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

// The baseline: the saved file's bytes copied once in memory.
void BM_MemcpyDocumentBytes(benchmark::State& state) {
    O_World* source = NewWorldOfBoxes();
    const std::string dir = BenchFolder();
    // The file is written here again, so this baseline can be run alone through a benchmark
    // filter.
    Save(source, dir);
    source->Delete();
    std::FILE* f = std::fopen((dir + "BENCH.TLV").c_str(), "rb");
    std::vector<char> bytes;
    if (f) {
        char block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
        std::fclose(f);
    }
    // Sized before the loop, so that no allocation is timed.
    std::vector<char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyDocumentBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
