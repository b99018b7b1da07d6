// Surface connections: both directions, the shared lists with their split,
// the object and space seen through a surface, coverage, side-use counters
// and the "CONN" records.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/stream.h"
#include "world/world.h"
#include "feature_fixture.h"

using namespace world_builder;
using namespace feature_fixture;

namespace {

std::vector<std::pair<O_Object3D*, O_Surface*>> Links(const O_Array* list) {
    std::vector<std::pair<O_Object3D*, O_Surface*>> out;
    for (int32_t i = 0; list && i < list->Count(); ++i) {
        const SurfaceLink* l = list->At<SurfaceLink>(i);
        out.push_back({l->object, l->surface});
    }
    return out;
}

// Everything a surface derives from its connections.
struct Derived {
    std::vector<std::pair<O_Object3D*, O_Surface*>> shared0, shared1;
    int16_t split;
    O_Object3D* nextObject;
    O_Object3D* nextSpace;
    std::array<int16_t, 6> sideUse;
    bool operator==(const Derived&) const = default;
};

Derived DerivedOf(const O_Surface* s) {
    Derived d{Links(s->shared[0]), Links(s->shared[1]), s->sharedSplit, s->nextObject, s->nextSpace, {}};
    for (int side = 0; side < 3; ++side)
        for (int a = 0; a < 2; ++a) d.sideUse[size_t(side * 2 + a)] = s->sideUse[side][a];
    return d;
}

// Two sibling walls side by side in a room: a's +y face lies against b's
// -y face, both 4 x 4.
struct Walls {
    BoxInRoom w = MakeBoxInRoom();
    O_Object3D* a = AddBox(w.room, 2, 2, 0, 6, 3, 4);
    O_Object3D* b = AddBox(w.room, 2, 3, 0, 6, 4, 4);
    O_Surface* sa = BoundSurface(a, 1, 1);
    O_Surface* sb = BoundSurface(b, 1, -1);
    ~Walls() { FreeWorld(w.world); }
};

// The surfaces of one world that the order and counter tests connect: a
// room's floor P; C and B in the room; D inside C on C's floor; E inside B.
struct Tree {
    BoxInRoom w = MakeBoxInRoom();  // the box is C: 5..7 x 5..7 x 0..2
    O_Object3D* c = w.box;
    O_Object3D* b = AddBox(w.room, 7, 5, 0, 9, 7, 2);
    O_Object3D* d = AddBox(c, 5, 5, 0, 6, 6, 1);
    O_Object3D* e = AddBox(b, 7, 5, 0, 8, 6, 1);
    O_Surface* sp = BoundSurface(w.room, 2, -1);
    O_Surface* sc = BoundSurface(c, 2, -1);
    O_Surface* sb = BoundSurface(b, 0, -1);
    O_Surface* sd = BoundSurface(d, 2, -1);
    O_Surface* se = BoundSurface(e, 2, -1);
    std::vector<O_Surface*> All() const { return {sp, sc, sb, sd, se}; }
    ~Tree() { FreeWorld(w.world); }
};

void DisconnectAll(const std::vector<O_Surface*>& surfaces) {
    for (O_Surface* s : surfaces) s->Disconnect(nullptr, nullptr, -1);
}

std::vector<Derived> Snapshot(const std::vector<O_Surface*>& surfaces) {
    std::vector<Derived> out;
    for (O_Surface* s : surfaces) out.push_back(DerivedOf(s));
    return out;
}

// The counters kept up step by step must be what connecting afresh gives:
// disconnecting everything brings every counter back to 0, and connecting
// the same pairs again (in the same order) gives the counters back.
using Pair = std::pair<O_Surface*, O_Surface*>;
void ExpectCountersFromScratch(const std::vector<O_Surface*>& surfaces, const std::vector<Pair>& pairs,
                               const char* step) {
    std::vector<Derived> kept = Snapshot(surfaces);
    DisconnectAll(surfaces);
    for (O_Surface* s : surfaces) {
        for (int side = 0; side < 3; ++side)
            for (int a = 0; a < 2; ++a) EXPECT_EQ(s->sideUse[side][a], 0) << step;
        EXPECT_EQ(s->shared[0], nullptr) << step;
        EXPECT_EQ(s->shared[1], nullptr) << step;
    }
    for (const Pair& p : pairs) p.first->Connect(p.second->owner, p.second);
    std::vector<Derived> fresh = Snapshot(surfaces);
    for (size_t i = 0; i < surfaces.size(); ++i) EXPECT_EQ(kept[i].sideUse, fresh[i].sideUse) << step << " " << i;
}

}  // namespace

TEST(SurfaceConnection, SiblingsShareTheirFaces) {
    Walls t;
    ASSERT_EQ(t.sa->Connect(t.b, t.sb), 1);
    EXPECT_EQ(Links(t.sa->connections[0]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{{t.b, t.sb}}));
    EXPECT_EQ(Links(t.sb->connections[0]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{{t.a, t.sa}}));
    EXPECT_EQ(t.sa->connections[1], nullptr);
    EXPECT_EQ(Links(t.sa->shared[0]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{{t.b, t.sb}}));
    EXPECT_EQ(t.sa->sharedSplit, 1);
    EXPECT_EQ(t.sa->nextObject, t.a);
    EXPECT_EQ(t.sa->nextSpace, t.w.room);
    // The two faces are the same rectangle: each hides the other.
    EXPECT_EQ(t.sa->uncovered[0], 0);
    EXPECT_EQ(t.sb->uncovered[0], 0);
    EXPECT_EQ(t.sa->uncovered[1], 1);

    // A connected sibling's inner list comes along ahead of its record.
    O_Object3D* inner = AddBox(t.b, 3, 3, 0, 4, 4, 1);
    O_Surface* si = BoundSurface(inner, 1, -1);
    ASSERT_EQ(si->Connect(t.b, t.sb), 1);
    EXPECT_EQ(Links(t.sb->shared[1]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{{inner, si}}));
    EXPECT_EQ(Links(t.sa->shared[0]),
              (std::vector<std::pair<O_Object3D*, O_Surface*>>{{inner, si}, {t.b, t.sb}}));
    EXPECT_EQ(t.sa->sharedSplit, 2);

    // Either side disconnects both directions and everything that came with it.
    t.sb->Disconnect(t.a, nullptr, -1);
    EXPECT_EQ(t.sa->connections[0], nullptr);
    EXPECT_EQ(t.sb->connections[0], nullptr);
    EXPECT_EQ(t.sa->shared[0], nullptr);
    EXPECT_EQ(t.sa->sharedSplit, 0);
    EXPECT_EQ(t.sa->uncovered[0], 1);
    EXPECT_EQ(Links(t.sb->shared[1]).size(), 1u);
}

TEST(SurfaceConnection, ChildAndParent) {
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* sc = BoundSurface(w.box, 2, -1);
    O_Surface* sp = BoundSurface(w.room, 2, -1);
    ASSERT_EQ(sc->Connect(w.room, sp), 1);
    EXPECT_EQ(Links(sc->connections[1]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{{w.room, sp}}));
    EXPECT_EQ(Links(sp->connections[2]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{{w.box, sc}}));
    EXPECT_EQ(Links(sc->shared[0]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{{w.room, sp}}));
    EXPECT_EQ(Links(sp->shared[1]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{{w.box, sc}}));
    // Through the box's floor lies the room's floor: the room, seen from the
    // space around the room.
    EXPECT_EQ(sc->sharedSplit, 0);
    EXPECT_EQ(sc->nextObject, w.room);
    EXPECT_EQ(sc->nextSpace, w.world->root);
    // The box covers a small part of the room's floor.
    EXPECT_EQ(sp->uncovered[1], 1);
    EXPECT_EQ(sc->uncovered[0], 1);

    sp->Disconnect(nullptr, sc, -1);
    for (O_Surface* s : {sc, sp}) {
        for (O_Array* list : s->connections) EXPECT_EQ(list, nullptr);
        EXPECT_EQ(s->shared[0], nullptr);
        EXPECT_EQ(s->shared[1], nullptr);
    }
    EXPECT_EQ(sc->nextObject, w.box);
    FreeWorld(w.world);
}

TEST(SurfaceConnection, OnlyDistinctRelatedObjectsConnect) {
    Walls t;
    EXPECT_EQ(t.sa->OwnerRelation(t.a), -1);
    EXPECT_EQ(t.sa->Connect(t.a, t.sa), -1);
    O_Object3D* x = NewBox(t.w.world, 0, 0, 0, 1, 1, 1);
    O_Object3D* y = NewBox(t.w.world, 1, 0, 0, 2, 1, 1);
    O_Surface* sx = BoundSurface(x, 0, 1);
    O_Surface* sy = BoundSurface(y, 0, -1);
    EXPECT_EQ(sx->OwnerRelation(y), -1);
    EXPECT_EQ(sx->Connect(y, sy), -1);
    EXPECT_EQ(t.sa->OwnerRelation(x), -1);
    for (O_Surface* s : {t.sa, sx, sy}) {
        for (O_Array* list : s->connections) EXPECT_EQ(list, nullptr);
        EXPECT_EQ(s->shared[0], nullptr);
    }
    EXPECT_EQ(t.sa->OwnerRelation(t.b), 0);
    EXPECT_EQ(t.sa->OwnerRelation(t.w.room), 1);
    EXPECT_EQ(t.w.room->GetSurface(0)->OwnerRelation(t.a), 2);
    x->Destroy();
    y->Destroy();
}

TEST(SurfaceConnection, CoverageNeedsASeeThroughSurfaceAndAWholeCover) {
    {
        Walls t;
        O_Object3D* small = AddBox(t.w.room, 3, 3, 0, 5, 4, 2);
        O_Surface* ss = BoundSurface(small, 1, -1);
        t.sa->Connect(small, ss);
        EXPECT_EQ(t.sa->uncovered[0], 1);  // 2 x 2 of 4 x 4
        t.sa->Connect(t.b, t.sb);
        EXPECT_EQ(t.sa->uncovered[0], 0);
    }
    {
        Walls t;
        t.sa->SetColor(Colour{0, 0, 0}, MATERIAL_DEFAULT, SIDE_INSIDE);
        t.sa->Connect(t.b, t.sb);
        EXPECT_EQ(t.sa->uncovered[0], 1);  // an own opaque colour
        EXPECT_EQ(t.sb->uncovered[0], 0);
    }
    {
        // A surface without a face covers nothing and is never covered.
        Walls t;
        DropFaces(t.sa);
        t.sb->Connect(t.a, t.sa);
        EXPECT_EQ(t.sa->uncovered[0], 1);
        EXPECT_EQ(t.sb->uncovered[0], 1);
    }
}

TEST(SurfaceConnection, ListsDoNotDependOnTheOrderOfConnecting) {
    Tree t;
    ASSERT_EQ(t.sd->Connect(t.c, t.sc), 1);
    ASSERT_EQ(t.se->Connect(t.b, t.sb), 1);
    // Child C with its parent's floor first, then with sibling B ...
    ASSERT_EQ(t.sc->Connect(t.w.room, t.sp), 1);
    ASSERT_EQ(t.sc->Connect(t.b, t.sb), 1);
    std::vector<Derived> parentFirst = Snapshot(t.All());
    EXPECT_EQ(t.sc->sharedSplit, 2);  // E's and B's entries lie against C
    EXPECT_EQ(t.sc->nextObject, t.w.room);
    DisconnectAll(t.All());
    // ... and the other way round.
    ASSERT_EQ(t.sd->Connect(t.c, t.sc), 1);
    ASSERT_EQ(t.se->Connect(t.b, t.sb), 1);
    ASSERT_EQ(t.sc->Connect(t.b, t.sb), 1);
    ASSERT_EQ(t.sc->Connect(t.w.room, t.sp), 1);
    std::vector<Derived> siblingFirst = Snapshot(t.All());
    for (size_t i = 0; i < parentFirst.size(); ++i) EXPECT_EQ(parentFirst[i], siblingFirst[i]) << i;
    // C's child D sees the same through its floor too.
    EXPECT_EQ(Links(t.sd->shared[0]), (std::vector<std::pair<O_Object3D*, O_Surface*>>{
                                          {t.e, t.se}, {t.b, t.sb}, {t.w.room, t.sp}, {t.c, t.sc}}));

    // A child connected last (as drawn) gives what reading the world back
    // gives, where the inner objects' connections come first.
    DisconnectAll(t.All());
    ASSERT_EQ(t.se->Connect(t.b, t.sb), 1);
    ASSERT_EQ(t.sc->Connect(t.w.room, t.sp), 1);
    ASSERT_EQ(t.sc->Connect(t.b, t.sb), 1);
    ASSERT_EQ(t.sd->Connect(t.c, t.sc), 1);
    std::vector<Derived> childLast = Snapshot(t.All());
    for (size_t i = 0; i < parentFirst.size(); ++i) EXPECT_EQ(parentFirst[i], childLast[i]) << i;
    EXPECT_EQ(Links(t.sb->shared[0]),
              (std::vector<std::pair<O_Object3D*, O_Surface*>>{{t.d, t.sd}, {t.c, t.sc}}));
}

TEST(SurfaceConnection, CountersFollowEveryChangeOfContent) {
    Tree t;
    std::vector<Pair> pairs = {{t.sd, t.sc}, {t.se, t.sb}, {t.sc, t.sp}, {t.sc, t.sb}};
    for (const Pair& p : pairs) p.first->Connect(p.second->owner, p.second);
    ExpectCountersFromScratch(t.All(), pairs, "connected");

    t.b->SetColor(Colour{0x8000, 0, 0}, 0x0800, SIDE_BOTH);  // the object turns see-through
    ExpectCountersFromScratch(t.All(), pairs, "object material");
    t.sb->SetColor(Colour{0, 0, 0}, MATERIAL_DEFAULT, SIDE_INSIDE);
    ExpectCountersFromScratch(t.All(), pairs, "own colour inside");
    t.sb->ResetColor(SIDE_BOTH);
    ExpectCountersFromScratch(t.All(), pairs, "colour reset");
    t.sc->SetColor(Colour{0, 0, 0}, 0x2000, SIDE_OUTSIDE);
    ExpectCountersFromScratch(t.All(), pairs, "own see-through colour");

    O_Feature* f = NewRectFeature(0, 0, 1, 1);
    t.sc->AddFeature(f, 0);
    ExpectCountersFromScratch(t.All(), pairs, "feature added");
    t.sc->RemoveFeature(f, 0);
    ExpectCountersFromScratch(t.All(), pairs, "feature removed");
    f->Destroy();

    t.sd->Disconnect(nullptr, t.sc, -1);
    pairs.erase(pairs.begin());
    ExpectCountersFromScratch(t.All(), pairs, "disconnected");
}

TEST(SurfaceConnection, ContentOfASideIsCountedMirroredByASibling) {
    Walls t;
    t.sa->Connect(t.b, t.sb);
    int16_t before = t.sb->sideUse[2][0];
    O_Feature* f = NewRectFeature(0, 0, 1, 1);
    t.sa->AddFeature(f, 0);
    EXPECT_EQ(t.sb->sideUse[2][0], before + 1);
    EXPECT_EQ(t.sb->sideUse[0][0], 0);
    t.sa->RemoveFeature(f, 0);
    EXPECT_EQ(t.sb->sideUse[2][0], before);
    f->Destroy();
}

TEST(SurfaceConnection, ConnectionRecordsAreWrittenOnce) {
    Tree t;
    // The room's children, in order: C (0), B (1).
    t.sc->Connect(t.w.room, t.sp);
    t.sc->Connect(t.b, t.sb);
    const int16_t jc = int16_t(t.sc->IndexInOwner()), jb = int16_t(t.sb->IndexInOwner()),
                  jp = int16_t(t.sp->IndexInOwner());
    O_Stream s;
    s.Init(STREAM_WRITE);
    int16_t count = 99;
    EXPECT_EQ(t.sc->WriteConnections(&s, 0, jc, t.w.room->children, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(t.sb->WriteConnections(&s, 1, jb, t.w.room->children, &count), 0);
    EXPECT_EQ(count, 0);  // the pair went with C, the lower index
    int32_t n = 0;
    s.GetLength(&n);
    ASSERT_EQ(n, 16);
    const uint8_t* p = static_cast<const uint8_t*>(s.Buffer()->Data());
    const uint8_t expected[16] = {0xFF, 0xFF, 0, uint8_t(jp), 0, 0, 0, uint8_t(jc),
                                  0,    0,    0, uint8_t(jc), 0, 1, 0, uint8_t(jb)};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], expected[i]) << i;
}

// Two siblings taken out together keep the connection between them; every
// way of removing it afterwards takes both directions, so destroying the
// partner later reads nothing of the one removed first.
TEST(SurfaceConnection, ObjectsTakenOutTogetherDisconnectBothWays) {
    struct Removal {
        const char* name;
        void (*remove)(O_Object3D* a, O_Surface* sa);
    };
    const Removal removals[] = {
        {"DisconnectSurfaces", [](O_Object3D* a, O_Surface*) { a->DisconnectSurfaces(-1, nullptr, -1, -1); }},
        {"Disconnect", [](O_Object3D*, O_Surface* sa) { sa->Disconnect(nullptr, nullptr, -1); }},
        {"DisconnectObject", [](O_Object3D*, O_Surface* sa) { sa->DisconnectObject(nullptr, -1); }},
        {"Destroy", [](O_Object3D* a, O_Surface*) { a->Destroy(); }},
    };
    for (const Removal& r : removals) {
        Walls t;
        ASSERT_EQ(t.sa->Connect(t.b, t.sb), 1);
        O_Array* list = NewArray(0, sizeof(O_Object3D*), 2);
        list->Append(&t.a);
        list->Append(&t.b);
        O_Object3D::DetachChildren(t.w.room, list);
        list->Destroy();
        ASSERT_EQ(t.a->parent, nullptr) << r.name;
        ASSERT_TRUE(t.sb->HoldsLink(t.a, t.sa)) << r.name;
        ASSERT_TRUE(t.sa->HoldsLink(t.b, t.sb)) << r.name;

        r.remove(t.a, t.sa);
        for (O_Array* l : t.sb->connections) EXPECT_EQ(l, nullptr) << r.name;
        EXPECT_EQ(t.sb->shared[0], nullptr) << r.name;
        EXPECT_EQ(t.sb->sharedSplit, 0) << r.name;
        t.b->Destroy();  // clean under the sanitizers: nothing names a any more
        if (std::string(r.name) != "Destroy") t.a->Destroy();
    }
}
