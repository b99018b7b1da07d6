// The object tree as "ROOT", "PGRP" and "PRSM" chunks: exact bytes of a small
// tree, round trips of helper worlds, damaged and hostile trees, progress,
// cancel, memory shortage and write failures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/placement.h"
#include "core/service_fakes.h"
#include "core/stream.h"
#include "world/light.h"
#include "world/object3d.h"
#include "world/object_tree_chunks.h"
#include "world/plane.h"
#include "world/render_node.h"
#include "world/surface.h"
#include "world/world.h"
#include "world_builder.h"

using namespace world_builder;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes U16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes U32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes Fx(int32_t whole) { return U32(uint32_t(whole) << 16); }
Bytes Zeros(size_t n) { return Bytes(n, 0); }
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes Chunk(const char (&tag)[5], const Bytes& body) {
    Bytes out = Text(tag) + U32(uint32_t(body.size())) + body;
    if (body.size() & 1) out.push_back(0);
    return out;
}

// "POLY" of a slab along z between depths 0 and z1 over whole-unit points.
Bytes Poly(const std::vector<std::pair<int, int>>& points, int z1, uint16_t levels = 1, uint8_t shape = 1) {
    Bytes b = U16(1) + Bytes{3, shape} + U16(levels) + Fx(0) + Fx(z1) + Zeros(16) + U16(uint16_t(points.size()));
    for (auto [x, y] : points) b = b + Fx(x) + Fx(y);
    return Chunk("POLY", b);
}

const std::vector<std::pair<int, int>> SQUARE = {{0, 0}, {0, 3}, {2, 3}, {2, 0}};

Bytes IdentityPosn() { return Chunk("POSN", Zeros(36) + Fx(1) + Fx(1) + Fx(1)); }

// A valid solid: square slab with its placement.
Bytes Solid(const Bytes& extra = {}) { return Chunk("PRSM", Poly(SQUARE, 1) + extra + IdentityPosn()); }

Bytes Conn(const std::vector<std::array<int16_t, 4>>& records) {
    Bytes b = U16(uint16_t(records.size()));
    for (const auto& r : records)
        for (int16_t v : r) b = b + U16(uint16_t(v));
    return Chunk("CONN", b);
}

O_Stream* Reader(const Bytes& bytes) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

Bytes Contents(O_Stream* s) {
    int32_t n = 0;
    s->GetLength(&n);
    const uint8_t* p = s->Buffer() ? static_cast<const uint8_t*>(s->Buffer()->Data()) : nullptr;
    return p ? Bytes(p, p + n) : Bytes{};
}

// The body of "ROOT" for the world's root, or the failure.
int16_t WriteRoot(O_World* world, Bytes* out) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    int16_t r = world->root->SerializeRoot(s);
    *out = Contents(s);
    s->Destroy();
    return r;
}

// Reads a root body into a fresh world.
int16_t ReadRoot(const Bytes& body, O_World** world) {
    *world = NewWorld();
    O_Stream* s = Reader(body);
    int16_t r = (*world)->root->SerializeRoot(s);
    s->Destroy();
    return r;
}

// A stream whose writes fail once `limit` bytes have been written (a full disk).
class FullDiskStream : public O_Stream {
public:
    int32_t limit = 0;
    int16_t Transfer(void* bytes, int32_t count) override {
        if (GetMode() != STREAM_READ && GetPosition() + count > limit) return STREAM_NO_MEMORY;
        return O_Stream::Transfer(bytes, count);
    }
};

std::string NameOf(const O_Object3D* o) {
    return o->name ? std::string(static_cast<const char*>(o->name->Data()), size_t(o->name->Count())) : "";
}

}  // namespace

TEST(ObjectTreeChunks, SmallTreeBytesAndReadBack) {
    O_World* world = NewWorld();
    O_Object3D* box = AddBox(world->root, 0, 0, 0, 2, 3, 1);
    box->SetName(reinterpret_cast<const uint8_t*>("ab"), 2);
    ScopedServiceFakes fakes;

    Bytes written;
    ASSERT_EQ(WriteRoot(world, &written), 0);
    const Bytes posn = Chunk("POSN", Zeros(36) + Fx(1) + Fx(1) + Fx(1));
    const Bytes expected =
        Chunk("COLR", Zeros(8)) +  // the root: black, material 0
        Chunk("PRSM", Chunk("NAME", Text("ab")) + Chunk("COLR", Zeros(4) + Bytes{0xFF, 0, 0, 0}) +
                          Chunk("POLY", U16(1) + Bytes{3, 1} + U16(1) + Fx(0) + Fx(1) + Zeros(16) + U16(4) +
                                            Fx(0) + Fx(0) + Fx(0) + Fx(3) + Fx(2) + Fx(3) + Fx(2) + Fx(0)) +
                          posn);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(written.size(), 16u + 8u + 154u);
    EXPECT_EQ(fakes->advanceCalls, 2);  // once per object written

    O_World* copy = nullptr;
    ASSERT_EQ(ReadRoot(written, &copy), 0);
    ASSERT_EQ(copy->root->ChildCount(), 1);
    O_Object3D* read = copy->root->Child(0);
    EXPECT_EQ(read->kind, KIND_PRISM);
    EXPECT_EQ(NameOf(read), "ab");
    EXPECT_EQ(read->material, 0xFF00);  // only the high byte travels
    EXPECT_EQ(std::vector<int16_t>(read->worldBox, read->worldBox + 6), (std::vector<int16_t>{0, 0, 0, 2, 3, 1}));
    EXPECT_EQ(read->localVertices->Count(), 8);
    FreeWorld(copy);
    FreeWorld(world);
}

TEST(ObjectTreeChunks, HelperWorldsRoundTripToTheSameBytes) {
    GroupInRoom w = MakeGroupInRoom();
    O_Object3D* other = AddBox(w.room, 12, 2, 0, 14, 4, 2);
    O_Object3D* inner = AddBox(other, 12, 2, 0, 13, 3, 1);
    w.room->SetData(reinterpret_cast<const uint8_t*>("odd"), 3);
    O_Plane* plane = w.room->NewPlane();
    plane->Init(0, 0, FIXED_ONE, -(5 << 16));
    w.room->EnsureSlices();
    w.room->AddSlice(plane);
    other->EnsureSlices();  // an empty slice list is still written
    O_LightList* none = new O_LightList;
    none->Init();
    other->SetLights(none);  // so is an empty light list
    w.a->GetSurface(1)->SetColor(Colour{0x1200, 0x3400, 0x5600}, 0xF0FF, SIDE_INSIDE);
    w.a->GetSurface(2)->SetColor(Colour{0xAB00, 0, 0}, 0x2000, SIDE_BOTH);
    // A child with its parent, at two levels.
    ASSERT_GT(w.room->ConnectSurfaces(3, other, 1), 0);
    ASSERT_GT(other->ConnectSurfaces(2, inner, 4), 0);

    Bytes first;
    ASSERT_EQ(WriteRoot(w.world, &first), 0);
    O_World* copy = nullptr;
    ASSERT_EQ(ReadRoot(first, &copy), 0);
    Bytes second;
    ASSERT_EQ(WriteRoot(copy, &second), 0);
    EXPECT_EQ(first, second);

    O_Object3D* room = copy->root->Child(0);
    ASSERT_EQ(room->ChildCount(), 2);
    O_Object3D* group = room->Child(0);
    O_Object3D* other2 = room->Child(1);
    EXPECT_EQ(group->kind, KIND_GROUP);
    EXPECT_EQ(group->ChildCount(), 2);
    EXPECT_EQ(room->SliceCount(), 1);
    EXPECT_EQ(other2->SliceCount(), 0);
    ASSERT_NE(other2->lights, nullptr);
    EXPECT_EQ(other2->lights->Count(), 0);
    O_Surface* s1 = group->Child(0)->SurfaceAt(1);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->flags & SURFACE_OWN_COLOUR_MASK, SURFACE_OWN_INSIDE_COLOUR);
    EXPECT_EQ(s1->colour[0], (Colour{0x1200, 0x3400, 0x5600}));
    EXPECT_EQ(s1->material, 0xF000);
    EXPECT_EQ(group->Child(0)->SurfaceAt(2)->flags & SURFACE_OWN_COLOUR_MASK, 0x0005);
    EXPECT_EQ(group->Child(0)->SurfaceAt(0), nullptr);  // never asked for: not written
    EXPECT_EQ(room->HasConnections(other2, 2), 1);
    EXPECT_EQ(other2->HasConnections(other2->Child(0), 2), 1);
    FreeWorld(copy);
    FreeWorld(w.world);
}

TEST(ObjectTreeChunks, ConnectionsAreWrittenOnceAndCountedExactly) {
    BoxInRoom w = MakeBoxInRoom();
    O_Object3D* b = AddBox(w.room, 7, 5, 0, 9, 7, 2);
    O_Object3D* c = AddBox(w.room, 9, 5, 0, 11, 7, 2);
    ASSERT_GT(w.box->ConnectSurfaces(3, b, 1), 0);  // siblings 0 and 1
    ASSERT_GT(b->ConnectSurfaces(3, c, 1), 0);      // siblings 1 and 2
    ASSERT_GT(c->ConnectSurfaces(0, w.room, 5), 0); // child 2 with the room

    Bytes body;
    ASSERT_EQ(WriteRoot(w.world, &body), 0);
    // The room's "CONN" is the last chunk inside its "PRSM".
    Bytes expected = Conn({{0, 3, 1, 1}, {1, 3, 2, 1}, {-1, 5, 2, 0}});
    ASSERT_GE(body.size(), expected.size());
    // The root's own "CONN" does not exist (the room has no connections with its parent).
    Bytes tail(body.end() - int(expected.size()), body.end());
    EXPECT_EQ(tail, expected);
    FreeWorld(w.world);
}

TEST(ObjectTreeChunks, InvalidChildrenAreDroppedAndConnectionsRenumbered) {
    // Children: 0 valid, 1 without geometry (dropped), 2 valid, 3 a "PGRP"
    // (valid), 4 a mesh whose index names no vertex (dropped), 5 valid.
    Bytes badMesh = Chunk("PRSM", Chunk("MESH", U16(3) + Zeros(36) + U16(1) + U16(3) + U16(0) + U16(1) + U16(3)));
    Bytes body = Chunk("PRSM", Poly({{0, 0}, {0, 20}, {20, 20}, {20, 0}}, 10) + IdentityPosn() + Solid() +
                                   Chunk("PRSM", IdentityPosn()) + Solid() + Chunk("PGRP", IdentityPosn()) +
                                   badMesh + Solid() +
                                   Conn({{1, 1, 2, 1},     // names the dropped 1: ignored
                                         {2, 3, 5, 1},     // becomes (1, 3, 3, 1)
                                         {-1, 2, 5, 0},    // the room with child 5, now 3
                                         {0, 2, 0, 1},     // a child with itself: skipped
                                         {0, 1, 9, 1},     // no such child
                                         {7, 1, 0, 1}}));  // no such child
    O_World* world = nullptr;
    ASSERT_EQ(ReadRoot(body, &world), 0);
    ASSERT_EQ(world->root->ChildCount(), 1);
    O_Object3D* room = world->root->Child(0);
    ASSERT_EQ(room->ChildCount(), 4);
    EXPECT_EQ(room->Child(2)->kind, KIND_GROUP);
    O_Object3D* c0 = room->Child(0);
    O_Object3D* c1 = room->Child(1);
    O_Object3D* c3 = room->Child(3);
    EXPECT_EQ(c0->HasConnections(nullptr, -1), 0);
    // The record of a child with itself is skipped before any surface is made.
    EXPECT_EQ(c0->SurfaceAt(2), nullptr);
    ASSERT_NE(c1->SurfaceAt(3), nullptr);
    EXPECT_EQ(c1->SurfaceAt(3)->IsConnected(c3, c3->SurfaceAt(1), 0), 1);
    EXPECT_EQ(room->SurfaceAt(2)->IsConnected(c3, c3->SurfaceAt(0), 2), 1);
    FreeWorld(world);
}

TEST(ObjectTreeChunks, OrderRulesTable) {
    struct Case {
        const char* what;
        Bytes body;  // of one "PRSM" under the root
        int children;
        std::string name;
        uint16_t kind;
    };
    const Bytes poly = Poly(SQUARE, 1);
    const Bytes mesh = Chunk("MESH", U16(3) + Fx(0) + Fx(0) + Fx(0) + Fx(1) + Fx(0) + Fx(0) + Fx(0) + Fx(1) +
                                         Fx(0) + U16(1) + U16(3) + U16(0) + U16(1) + U16(2));
    const Case cases[] = {
        {"second NAME refused", Chunk("NAME", Text("one")) + Chunk("NAME", Text("two")) + poly, 0, "one", KIND_PRISM},
        {"POLY then MESH keeps POLY", poly + mesh, 0, "", KIND_PRISM},
        {"MESH then POLY keeps MESH", mesh + poly, 0, "", KIND_MESH},
        {"NAME after a child refused", poly + Solid() + Chunk("NAME", Text("late")), 1, "", KIND_PRISM},
        {"child before POLY refused", Solid() + poly, 0, "", KIND_PRISM},
        // Tags 0 and 1 mark the start and end of a read, never a chunk.
        {"a tag of 1 ends nothing", Bytes{0, 0, 0, 1} + U32(0) + poly + Solid(), 1, "", KIND_PRISM},
        {"unknown chunk skipped", Chunk("ZZZZ", Text("x")) + poly + Chunk("NAME", Text("n")), 0, "n", KIND_PRISM},
        {"no geometry: dropped", Chunk("NAME", Text("n")), 0, "", 0},
        {"outline count beyond the body", Chunk("POLY", U16(1) + Bytes{3, 1} + U16(1) + Zeros(24) + U16(0xFFFF) +
                                                            Fx(0) + Fx(0)), 0, "", 0},
        {"two points", Poly({{0, 0}, {1, 1}}, 1), 0, "", 0},
        {"rounded with no levels", Poly(SQUARE, 1, 0, 4), 0, "", 0},
        {"more surfaces than signed 16-bit indices name", Poly(SQUARE, 1, 9000, 4), 0, "", 0},
        {"mesh face count beyond the body", Chunk("MESH", U16(0) + U16(0xFFFF)), 0, "", 0},
        {"mesh face of two indices", Chunk("MESH", U16(2) + Zeros(24) + U16(1) + U16(2) + U16(0) + U16(1)), 0, "", 0},
        {"mesh vertex count beyond the body", Chunk("MESH", U16(0xFFFF) + Zeros(12)), 0, "", 0},
        // Six solid surfaces and the slices: signed 16-bit indices name 32767.
        {"slices up to the surface limit", poly + Chunk("SLIC", U16(32761) + Zeros(16 * 32761)), 0, "", KIND_PRISM},
        {"slices past the surface limit", poly + Chunk("SLIC", U16(32762) + Zeros(16 * 32762)), 0, "", 0},
    };
    for (const Case& c : cases) {
        O_World* world = nullptr;
        ASSERT_EQ(ReadRoot(Chunk("PRSM", c.body), &world), 0) << c.what;
        ASSERT_EQ(world->root->ChildCount(), c.kind ? 1 : 0) << c.what;
        if (c.kind) {
            O_Object3D* o = world->root->Child(0);
            EXPECT_EQ(o->kind, c.kind) << c.what;
            EXPECT_EQ(o->ChildCount(), c.children) << c.what;
            EXPECT_EQ(NameOf(o), c.name) << c.what;
        }
        FreeWorld(world);
    }
}

TEST(ObjectTreeChunks, SurfaceChunksOutOfRangeFilledOrLate) {
    const Bytes colr = Chunk("COLR", U16(1) + Bytes{0, 0x11, 0x22, 0x33});
    const Bytes opaque = Chunk("COLR", Zeros(4) + Bytes{0xFF, 0, 0, 0});
    Bytes body = Chunk("PRSM", Poly(SQUARE, 1) + opaque + Chunk("SURF", U16(2) + colr) +
                                   Chunk("SURF", U16(2) + Chunk("COLR", U16(3) + Bytes{0, 0x44, 0, 0})) +
                                   Chunk("SURF", U16(6) + colr) + Chunk("SURF", U16(0xFFFF) + colr) + Solid() +
                                   Chunk("SURF", U16(3) + colr));
    O_World* world = nullptr;
    ASSERT_EQ(ReadRoot(body, &world), 0);
    O_Object3D* o = world->root->Child(0);
    ASSERT_NE(o->SurfaceAt(2), nullptr);
    EXPECT_EQ(o->SurfaceAt(2)->colour[0], (Colour{0x1100, 0x2200, 0x3300}));  // the first one stays
    EXPECT_EQ(o->SurfaceAt(2)->flags, SURFACE_OWN_INSIDE_COLOUR);
    EXPECT_EQ(o->SurfaceAt(3), nullptr);  // after the child: refused
    EXPECT_EQ(o->ChildCount(), 1);
    // The surface was read before the geometry existed and is bound to its face.
    EXPECT_NE(o->SurfaceAt(2)->FirstFaceRecord(), nullptr);
    FreeWorld(world);
}

TEST(ObjectTreeChunks, TruncatedAndRandomStreamsNeverCrash) {
    GroupInRoom w = MakeGroupInRoom();
    w.a->GetSurface(1)->SetColor(Colour{0x1200, 0, 0}, 0xFFFF, SIDE_OUTSIDE);
    ASSERT_GT(w.a->ConnectSurfaces(3, w.b, 1), 0);
    Bytes body;
    ASSERT_EQ(WriteRoot(w.world, &body), 0);
    for (size_t n = 0; n <= body.size(); ++n) {
        O_World* world = nullptr;
        ReadRoot(Bytes(body.begin(), body.begin() + long(n)), &world);
        EXPECT_LE(world->root->CountObjects(true), w.world->root->CountObjects(true)) << n;
        FreeWorld(world);
    }
    // Flipped bytes anywhere give some tree and a result, never a crash.
    for (size_t i = 0; i < body.size(); ++i) {
        Bytes damaged = body;
        damaged[i] ^= 0xA5;
        O_World* world = nullptr;
        ReadRoot(damaged, &world);
        FreeWorld(world);
    }
    FreeWorld(w.world);
}

TEST(ObjectTreeChunks, CancelKeepsTheChildrenReadBefore) {
    Bytes body = Solid() + Solid() + Solid() + Solid() + Solid();
    ScopedServiceFakes fakes;
    // Advances: the root before (1), child 1 before and after (2, 3), child 2
    // (4, 5); child 3's first one (6) cancels.
    fakes->cancelOnAdvance = 6;
    O_World* world = nullptr;
    EXPECT_EQ(ReadRoot(body, &world), TREE_CANCELLED);
    EXPECT_EQ(world->root->ChildCount(), 2);
    EXPECT_EQ(world->root->RenderNodeCount(), 1);  // the root's geometry was still built
    FreeWorld(world);

    // A cancel inside a grandchild drops the child that holds it.
    fakes->cancelled = false;
    fakes->advanceCalls = 0;
    fakes->cancelOnAdvance = 5;  // root (1), room (2), its first child (3, 4), second child (5)
    ASSERT_EQ(ReadRoot(Chunk("PRSM", Poly(SQUARE, 1) + Solid() + Solid()) + Solid(), &world), TREE_CANCELLED);
    EXPECT_EQ(world->root->ChildCount(), 0);
    FreeWorld(world);
}

TEST(ObjectTreeChunks, ProgressShortageAndIconBuilding) {
    Bytes body = Solid() + Solid();
    {
        ScopedServiceFakes fakes;
        O_World* world = nullptr;
        EXPECT_EQ(ReadRoot(body, &world), 0);
        EXPECT_EQ(fakes->advanceCalls, 6);  // before and after each of three objects
        FreeWorld(world);
    }
    {
        ScopedServiceFakes fakes;
        IconBuildingFlag = 1;
        O_World* world = nullptr;
        EXPECT_EQ(ReadRoot(body, &world), 0);
        IconBuildingFlag = 0;
        EXPECT_EQ(fakes->advanceCalls, 0);
        EXPECT_EQ(world->root->ChildCount(), 2);
        FreeWorld(world);
    }
    {
        ScopedServiceFakes fakes;
        fakes.SetMemoryShortage(true);
        O_World* world = nullptr;
        EXPECT_EQ(ReadRoot(body, &world), TREE_MEMORY_SHORTAGE);
        EXPECT_EQ(world->root->ChildCount(), 0);
        FreeWorld(world);
    }
    {
        ScopedServiceFakes fakes;
        fakes->cancelOnAdvance = 1;  // the writer's first object
        O_World* world = nullptr;
        ASSERT_EQ(ReadRoot(body, &world), TREE_CANCELLED);
        fakes->cancelled = false;
        fakes->cancelOnAdvance = 1;
        fakes->advanceCalls = 0;
        Bytes out;
        EXPECT_EQ(WriteRoot(world, &out), TREE_CANCELLED);
        FreeWorld(world);
    }
}

TEST(ObjectTreeChunks, EveryFailedWriteIsReported) {
    GroupInRoom w = MakeGroupInRoom();
    w.a->GetSurface(1)->SetColor(Colour{0x1200, 0, 0}, 0xFFFF, SIDE_INSIDE);
    ASSERT_GT(w.a->ConnectSurfaces(3, w.b, 1), 0);
    // Without connections nothing follows the box's own chunks: a disk that
    // fills up inside them is noticed there or nowhere.
    BoxInRoom last = MakeBoxInRoom();
    for (O_World* world : {w.world, last.world}) {
        Bytes full;
        ASSERT_EQ(WriteRoot(world, &full), 0);
        for (int32_t limit = 0; limit < int32_t(full.size()); ++limit) {
            FullDiskStream* s = new FullDiskStream;
            s->Init(STREAM_WRITE);
            s->limit = limit;
            EXPECT_NE(world->root->SerializeRoot(s), 0) << limit;
            s->Destroy();
        }
    }
    FreeWorld(last.world);
    FreeWorld(w.world);
}

TEST(ObjectTreeChunks, RereadingIntoAnObjectReplacesItsOwnLists) {
    // Reading into a root that already has texts, a unit and lights frees the
    // old ones (the leak checker sees the difference).
    O_World* world = NewWorld();
    world->root->SetName(reinterpret_cast<const uint8_t*>("old"), 3);
    world->root->SetData(reinterpret_cast<const uint8_t*>("old"), 3);
    O_Unit* unit = new O_Unit;
    unit->Init();
    world->root->SetUnit(unit);
    unit->Delete();
    world->root->EnsureLights();
    Bytes body = Chunk("NAME", Text("new")) + Chunk("DATA", Text("x")) + Chunk("UNIT", Zeros(8)) +
                 Chunk("LGHT", U16(0));
    O_Stream* s = Reader(body);
    EXPECT_EQ(world->root->SerializeRoot(s), 0);
    s->Destroy();
    EXPECT_EQ(NameOf(world->root), "new");
    EXPECT_EQ(world->root->data->Count(), 1);
    FreeWorld(world);
}

TEST(ObjectTreeChunks, APlaceholderChildIsWrittenAsASolidAndDroppedOnRead) {
    BoxInRoom w = MakeBoxInRoom();
    O_Object3D* odd = w.world->CreateObject();
    odd->Init(w.world);
    odd->MakePlaceholder();
    O_Object3D::AttachChild(w.room, odd);
    ASSERT_EQ(w.room->ChildCount(), 2);
    Bytes body;
    ASSERT_EQ(WriteRoot(w.world, &body), 0);
    // The last child chunk of the room: "COLR" and "POSN" only.
    const Bytes tail = Chunk("PRSM", Chunk("COLR", Zeros(8)) + IdentityPosn());
    ASSERT_GE(body.size(), tail.size());
    EXPECT_EQ(Bytes(body.end() - long(tail.size()), body.end()), tail);
    O_World* copy = nullptr;
    ASSERT_EQ(ReadRoot(body, &copy), 0);
    EXPECT_EQ(copy->root->Child(0)->ChildCount(), 1);
    FreeWorld(copy);
    FreeWorld(w.world);
}

namespace {

// The tags of the chunks at the top level of a body, in order.
std::vector<std::string> TagsOf(const Bytes& body) {
    std::vector<std::string> tags;
    for (size_t at = 0; at + 8 <= body.size();) {
        tags.emplace_back(body.begin() + long(at), body.begin() + long(at) + 4);
        uint32_t n = uint32_t(body[at + 4]) << 24 | uint32_t(body[at + 5]) << 16 | uint32_t(body[at + 6]) << 8 |
                     body[at + 7];
        at += 8 + n + (n & 1);
    }
    return tags;
}

// The body of the first chunk of a body.
Bytes FirstBody(const Bytes& body) {
    uint32_t n = uint32_t(body[4]) << 24 | uint32_t(body[5]) << 16 | uint32_t(body[6]) << 8 | body[7];
    return Bytes(body.begin() + 8, body.begin() + 8 + long(n));
}

}  // namespace

TEST(ObjectTreeChunks, EveryOptionalChunkInGrammarOrder) {
    BoxInRoom w = MakeBoxInRoom();
    O_Object3D* room = w.room;
    room->SetName(reinterpret_cast<const uint8_t*>("r"), 1);
    room->SetData(reinterpret_cast<const uint8_t*>(""), 0);  // an empty data text is still written
    O_Unit* unit = new O_Unit;
    unit->Init();
    room->SetUnit(unit);
    unit->Delete();
    room->EnsureLights();
    O_Plane* plane = room->NewPlane();
    plane->Init(0, 0, FIXED_ONE, -(5 << 16));
    room->AddSlice(plane);
    room->GetSurface(4)->SetColor(Colour{0x1000, 0, 0}, 0xFFFF, SIDE_INSIDE);
    room->GetSurface(1)->SetColor(Colour{0x2000, 0, 0}, 0xFFFF, SIDE_OUTSIDE);
    room->GetSurface(2);  // made but holding nothing of its own: not written
    O_Object3D* group = NewGroup(w.world);
    ASSERT_NE(group, nullptr);
    O_Object3D::AttachChild(room, group);
    ASSERT_GT(w.box->ConnectSurfaces(0, room, 5), 0);

    Bytes body;
    ASSERT_EQ(WriteRoot(w.world, &body), 0);
    EXPECT_EQ(TagsOf(body), (std::vector<std::string>{"COLR", "PRSM"}));
    const Bytes roomBody = FirstBody(Bytes(body.begin() + 16, body.end()));
    EXPECT_EQ(TagsOf(roomBody), (std::vector<std::string>{"NAME", "DATA", "UNIT", "LGHT", "COLR", "POLY", "SLIC",
                                                          "SURF", "SURF", "POSN", "PRSM", "PGRP", "CONN"}));
    // The surfaces go in slot order, each with its index first.
    std::vector<uint16_t> indices;
    for (size_t at = 0; at + 8 <= roomBody.size();) {
        uint32_t n = uint32_t(roomBody[at + 4]) << 24 | uint32_t(roomBody[at + 5]) << 16 |
                     uint32_t(roomBody[at + 6]) << 8 | roomBody[at + 7];
        if (std::string(roomBody.begin() + long(at), roomBody.begin() + long(at) + 4) == "SURF")
            indices.push_back(uint16_t(roomBody[at + 8] << 8 | roomBody[at + 9]));
        at += 8 + n + (n & 1);
    }
    EXPECT_EQ(indices, (std::vector<uint16_t>{1, 4}));
    FreeWorld(w.world);
}

TEST(ObjectTreeChunks, ReadersSkipChunksTheirKindHasNoUseFor) {
    // A group takes "COLR", "LGHT", "POLY" and "SURF" past the order check but
    // has nothing to read them into; the root likewise skips "POLY" and "POSN".
    const Bytes junk = Chunk("LGHT", U16(0)) + Chunk("COLR", Bytes{0, 0x12, 0x34, 0x56, 0x80, 0x11, 0x22, 0x33}) +
                       Poly(SQUARE, 1) + Chunk("SURF", U16(0) + Chunk("COLR", U16(1) + Zeros(4)));
    Bytes body = Chunk("NAME", Text("top")) + Poly(SQUARE, 1) + Chunk("POSN", Zeros(48)) +
                 Chunk("PGRP", Chunk("NAME", Text("g")) + junk + IdentityPosn() + Solid());
    O_World* world = nullptr;
    ASSERT_EQ(ReadRoot(body, &world), 0);
    EXPECT_EQ(NameOf(world->root), "top");
    EXPECT_EQ(world->root->kind, KIND_PLACEHOLDER);
    EXPECT_EQ(world->root->OutlineCount(), 0);
    ASSERT_EQ(world->root->ChildCount(), 1);
    O_Object3D* group = world->root->Child(0);
    EXPECT_EQ(group->kind, KIND_GROUP);
    EXPECT_EQ(NameOf(group), "g");
    EXPECT_EQ(group->lights, nullptr);
    EXPECT_EQ(group->colour0, (Colour{0, 0, 0}));
    EXPECT_EQ(group->surfaces, nullptr);
    EXPECT_EQ(group->ChildCount(), 1);
    FreeWorld(world);
}

TEST(ObjectTreeChunks, ColoursReadAsHighBytesAndSlicesAsFarAsTheChunkHolds) {
    // "COLR" byte 0 is ignored; every other byte becomes its value times 256.
    // "SLIC" claims 0xFFFF planes but holds one.
    Bytes body = Chunk("PRSM", Chunk("COLR", Bytes{0xAB, 0x12, 0x34, 0x56, 0x80, 0x11, 0x22, 0x33}) +
                                   Poly(SQUARE, 1) + Chunk("SLIC", U16(0xFFFF) + Fx(0) + Fx(0) + Fx(1) + Fx(-1)) +
                                   IdentityPosn());
    O_World* world = nullptr;
    ASSERT_EQ(ReadRoot(body, &world), 0);
    ASSERT_EQ(world->root->ChildCount(), 1);
    O_Object3D* o = world->root->Child(0);
    EXPECT_EQ(o->colour0, (Colour{0x1200, 0x3400, 0x5600}));
    EXPECT_EQ(o->colour2, (Colour{0x1100, 0x2200, 0x3300}));
    EXPECT_EQ(o->material, 0x8000);
    ASSERT_EQ(o->SliceCount(), 1);
    EXPECT_EQ((*o->slices->At<O_Plane*>(0))->d, -FIXED_ONE);
    FreeWorld(world);
}

TEST(ObjectTreeChunks, SurfaceSlotsOfAPrismThatCannotBeBuiltAreNeverMade) {
    // 2000 points and 65535 levels name 131 million surfaces: the prism is
    // invalid, and its "SURF" and "SLIC" chunks must not size a slot list by it.
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < 2000; ++i) points.emplace_back(i % 2, i / 2);
    const Bytes colr = Chunk("COLR", U16(1) + Bytes{0, 0x11, 0x22, 0x33});
    Bytes body = Chunk("PRSM", Poly(points, 1, 0xFFFF, 4) + Chunk("SURF", U16(0) + colr) +
                                   Chunk("SLIC", U16(1) + Zeros(16)) + Chunk("SURF", U16(1) + colr));
    O_World* world = nullptr;
    ASSERT_EQ(ReadRoot(body, &world), 0);
    EXPECT_EQ(world->root->ChildCount(), 0);
    FreeWorld(world);
}

namespace {

// `levels` chunks of `tag`, each holding `prefix` and then the next one; the
// innermost holds `prefix` only. Built outside in, so deep trees cost little.
Bytes Nested(const char (&tag)[5], const Bytes& prefix, int32_t levels) {
    Bytes out;
    out.reserve(size_t(levels) * (8 + prefix.size()));
    for (int32_t i = 0; i < levels; ++i) {
        uint32_t body = uint32_t(levels - i) * uint32_t(8 + prefix.size()) - 8;
        Bytes head = Text(tag) + U32(body) + prefix;
        out.insert(out.end(), head.begin(), head.end());
    }
    return out;
}

}  // namespace

TEST(ObjectTreeChunks, NestingDeeperThanTheLimitEndsTheReadWithAFailure) {
    const Bytes solidHead = Poly(SQUARE, 1) + IdentityPosn();
    struct Case {
        const char* what;
        Bytes chain;
        int16_t result;
    };
    const Case cases[] = {
        {"groups at the limit", Nested("PGRP", {}, TREE_NESTING_LIMIT), 0},
        {"solids at the limit", Nested("PRSM", solidHead, TREE_NESTING_LIMIT), 0},
        {"groups one past the limit", Nested("PGRP", {}, TREE_NESTING_LIMIT + 1), TREE_TOO_DEEP},
        {"solids one past the limit", Nested("PRSM", solidHead, TREE_NESTING_LIMIT + 1), TREE_TOO_DEEP},
        // Deep enough to overflow the stack of a reader without a limit.
        {"20,000 groups", Nested("PGRP", {}, 20000), TREE_TOO_DEEP},
    };
    for (const Case& c : cases) {
        O_World* world = nullptr;
        // A solid read before the chain is kept whatever happens to the chain.
        EXPECT_EQ(ReadRoot(Solid() + c.chain + Solid(), &world), c.result) << c.what;
        O_Object3D* root = world->root;
        EXPECT_EQ(root->RenderNodeCount(), 1) << c.what;  // the root's geometry was built
        if (c.result == 0) {
            EXPECT_EQ(root->ChildCount(), 3) << c.what;
            EXPECT_EQ(root->CountObjects(true), 3 + TREE_NESTING_LIMIT) << c.what;
        } else {
            // As with a shortage: the chain is dropped and nothing after it is read.
            EXPECT_EQ(root->ChildCount(), 1) << c.what;
        }
        FreeWorld(world);
    }
    // A single object read as the clipboard and the galleries read it.
    O_World* world = NewWorld();
    O_Object3D* group = world->CreateObject();
    group->Init(world);
    O_Stream* s = Reader(Nested("PGRP", {}, 20000));
    s->ReadChunkHeader();
    EXPECT_EQ(group->SerializeGroup(s), TREE_TOO_DEEP);
    s->Destroy();
    group->Destroy();
    FreeWorld(world);
}

namespace {

// Every object of the tree, depth first, the root first.
void Flatten(O_Object3D* object, std::vector<O_Object3D*>* out) {
    out->push_back(object);
    for (int32_t i = 0; i < object->ChildCount(); ++i) Flatten(object->Child(i), out);
}

// Each object's contact records in list order: the other object's place in
// the flattened tree, the point and the normal.
std::vector<std::vector<int32_t>> ContactsOf(O_World* world) {
    std::vector<O_Object3D*> objects;
    Flatten(world->root, &objects);
    auto placeOf = [&](const RenderNode* node) {
        for (size_t i = 0; i < objects.size(); ++i)
            for (int32_t j = 0; j < objects[i]->RenderNodeCount(); ++j)
                if (objects[i]->RenderNodeAt(j) == node) return int32_t(i);
        return int32_t(-1);
    };
    std::vector<std::vector<int32_t>> out;
    for (O_Object3D* object : objects) {
        std::vector<int32_t> row;
        for (int32_t j = 0; j < object->RenderNodeCount(); ++j) {
            const O_Array* list = object->RenderNodeAt(j)->contactList;
            for (int32_t k = 0; list && k < list->Count(); ++k) {
                const ContactRecord* c = list->At<ContactRecord>(k);
                row.push_back(placeOf(c->node));
                row.insert(row.end(), c->point, c->point + 3);
                row.insert(row.end(), c->normal, c->normal + 3);
            }
        }
        out.push_back(row);
    }
    return out;
}

}  // namespace

TEST(ObjectTreeChunks, ReadTreeHasTheContactsOfAttachingOneByOne) {
    // Touching, overlapping and apart boxes in a room, a group among them,
    // boxes standing in a box, and more boxes straight under the root.
    GroupInRoom w = MakeGroupInRoom();
    for (int i = 0; i < 6; ++i) AddBox(w.room, 2 + 2 * i, 14, 0, 4 + 2 * i, 16, 2 + (i & 1));
    AddBox(w.room, 3, 3, 1, 9, 9, 4);
    O_Object3D* outer = AddBox(w.room, 15, 2, 0, 19, 8, 6);
    AddBox(outer, 15, 2, 0, 17, 4, 2);
    AddBox(outer, 17, 2, 0, 19, 4, 2);
    AddBox(outer, 30, 30, 0, 31, 31, 1);
    for (int i = 0; i < 4; ++i) AddBox(w.world->root, 40 + 3 * i, 0, 0, 43 + 3 * i, 3, 3);
    std::vector<std::vector<int32_t>> attached = ContactsOf(w.world);
    size_t linked = 0;
    for (const auto& row : attached) linked += row.size();
    ASSERT_GT(linked, 0u);

    Bytes body;
    ASSERT_EQ(WriteRoot(w.world, &body), 0);
    O_World* copy = nullptr;
    ASSERT_EQ(ReadRoot(body, &copy), 0);
    EXPECT_EQ(ContactsOf(copy), attached);
    FreeWorld(copy);
    FreeWorld(w.world);
}

TEST(ObjectTreeChunks, ReadCrowdHasTheContactsOfAttachingOneByOne) {
    // Boxes of many sizes, scattered so that they touch, overlap, nest and
    // stand apart, some in groups (one inside another) and one large enough
    // to reach most of them, on both sides of the axes: the reader's search
    // for neighbours must find every pair that attaching one by one links,
    // in the same order.
    O_World* world = NewWorld();
    O_Object3D* room = AddRoom(world);
    uint32_t seed = 12345;
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 16) % uint32_t(n));
    };
    auto scatter = [&](O_Object3D* parent, int count) {
        for (int i = 0; i < count; ++i) {
            int32_t x = next(36) - 12, y = next(36) - 6, z = next(4);
            AddBox(parent, x, y, z, x + 1 + next(5), y + 1 + next(5), z + 1 + next(3));
        }
    };
    scatter(room, 120);
    // Each group is filled before it is attached, as the reader attaches it.
    O_Object3D* group = NewGroup(world);
    scatter(group, 15);
    O_Object3D* inner = NewGroup(world);
    scatter(inner, 10);
    O_Object3D::AttachChild(group, inner);
    O_Object3D::AttachChild(room, group);
    AddBox(room, 4, 4, 0, 30, 30, 2);
    scatter(room, 40);
    O_Object3D* host = AddBox(room, 10, 10, 0, 20, 20, 5);
    scatter(host, 20);
    scatter(world->root, 20);
    std::vector<std::vector<int32_t>> attached = ContactsOf(world);
    size_t linked = 0;
    for (const auto& row : attached) linked += row.size();
    ASSERT_GT(linked, 1000u);

    Bytes body;
    ASSERT_EQ(WriteRoot(world, &body), 0);
    O_World* copy = nullptr;
    ASSERT_EQ(ReadRoot(body, &copy), 0);
    EXPECT_EQ(ContactsOf(copy), attached);
    FreeWorld(copy);
    FreeWorld(world);
}
