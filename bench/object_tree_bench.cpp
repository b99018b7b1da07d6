// The object tree of 10,000 prisms (100 rooms of 99 boxes each under the
// root, so that each box has neighbours to be linked with): writing it to a
// memory stream, reading it back into a fresh world, and bringing the world
// up to date after one box moved.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/stream.h"
#include "world/object3d.h"
#include "world/world.h"

namespace {

constexpr int32_t ROOMS = 100;
constexpr int32_t BOXES_PER_ROOM = 99;

O_Array* Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    O_Array* points = new O_Array;
    points->Init(0, sizeof(Vec2), 4);
    const Vec2 corners[4] = {{x0 << 16, y0 << 16}, {x0 << 16, y1 << 16}, {x1 << 16, y1 << 16}, {x1 << 16, y0 << 16}};
    for (const Vec2& c : corners) points->Append(&c);
    return points;
}

O_Object3D* AddBox(O_Object3D* parent, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t height) {
    O_Object3D* box = parent->world->CreateObject();
    box->Init(parent->world);
    O_Array* outline = Rectangle(x0, y0, x1, y1);
    box->MakePrism(3, SHAPE_SLAB, outline, 0, height << 16);
    outline->Destroy();
    O_Object3D::AttachChild(parent, box);
    return box;
}

// Rooms of 40 x 40 in a 10 x 10 grid; boxes of 3 x 3 in a 10 x 10 grid in
// each, touching their neighbours.
O_World* BuildWorld() {
    O_World* world = new O_World;
    world->Init(nullptr);
    for (int32_t r = 0; r < ROOMS; ++r) {
        int32_t rx = (r % 10) * 40, ry = (r / 10) * 40;
        O_Object3D* room = AddBox(world->root, rx, ry, rx + 40, ry + 40, 10);
        for (int32_t b = 0; b < BOXES_PER_ROOM; ++b) {
            int32_t bx = rx + 2 + (b % 10) * 3, by = ry + 2 + (b / 10) * 3;
            AddBox(room, bx, by, bx + 3, by + 3, 2);
        }
    }
    return world;
}

O_Stream* WriteWorld(O_World* world) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    world->root->SerializeRoot(s);
    return s;
}

void BM_WriteTree(benchmark::State& state) {
    O_World* world = BuildWorld();
    int32_t bytes = 0;
    for (auto _ : state) {
        O_Stream* s = WriteWorld(world);
        s->GetLength(&bytes);
        s->Destroy();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    world->Delete();
}
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);

void BM_ReadTree(benchmark::State& state) {
    O_World* world = BuildWorld();
    O_Stream* s = WriteWorld(world);
    world->Delete();
    int32_t bytes = 0;
    s->GetLength(&bytes);
    s->SetMode(STREAM_READ);
    for (auto _ : state) {
        O_World* copy = new O_World;
        copy->Init(nullptr);
        s->SetPosition(0);
        copy->root->SerializeRoot(s);
        state.PauseTiming();
        copy->Delete();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    s->Destroy();
}
BENCHMARK(BM_ReadTree)->Unit(benchmark::kMillisecond);

// A move recomputes the box's world data and relinks its contacts with the
// boxes of its room; nothing else is rebuilt.
void BM_MoveOneObject(benchmark::State& state) {
    O_World* world = BuildWorld();
    O_Object3D* room = world->root->Child(ROOMS / 2);
    O_Object3D* box = room->Child(BOXES_PER_ROOM / 2);
    Fixed step = FIXED_ONE / 4;
    for (auto _ : state) {
        box->Translate(Vec3{step, 0, 0});
        step = -step;
    }
    world->Delete();
}
BENCHMARK(BM_MoveOneObject)->Unit(benchmark::kMicrosecond);

// Moving a whole room moves its 99 boxes with it.
void BM_MoveOneRoom(benchmark::State& state) {
    O_World* world = BuildWorld();
    O_Object3D* room = world->root->Child(ROOMS / 2);
    Fixed step = FIXED_ONE / 4;
    for (auto _ : state) {
        room->Translate(Vec3{step, 0, 0});
        step = -step;
    }
    world->Delete();
}
BENCHMARK(BM_MoveOneRoom)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
