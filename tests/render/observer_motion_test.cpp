// Walking the Observer: the step arithmetic, Move, and MoveWithCollision in
// small worlds (into a wall, along it, through openings and doors).
#include "render/observer_motion.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/render_context.h"
#include "tests/world/feature_fixture.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/surface.h"
#include "world/world.h"

using namespace world_builder;
using namespace feature_fixture;

namespace {

int bumps = 0;
void CountBump(int16_t kind) {
    if (kind == SOUND_BUMP) ++bumps;
}

// A camera on a world, placed and turned, that counts bump sounds.
struct Walker {
    O_World* world;
    O_RenderContext* context = new O_RenderContext;
    SoundPlayer previous = WalkSoundPlayer;

    explicit Walker(O_World* w, int16_t x, int16_t y, int16_t z, int16_t heading = 0) : world(w) {
        context->Init(world);
        context->SetPosition(x, y, z);
        context->SetAngles(0, 0, heading);
        bumps = 0;
        WalkSoundPlayer = CountBump;
    }
    ~Walker() {
        WalkSoundPlayer = previous;
        context->Destroy();
        FreeWorld(world);
    }
    std::vector<int16_t> At() const { return {context->position[0], context->position[1], context->position[2]}; }
    O_Object3D* Holder() const { return context->enclosingNode ? context->enclosingNode->object : nullptr; }
};

// Headings: forward runs along (-sin h, cos h).
constexpr int16_t NORTH = 0;   // +y
constexpr int16_t EAST = 192;  // +x

}  // namespace

TEST(ObserverMotion, StepVectorsFromTheByteSineTable) {
    struct Case {
        int16_t forward, sideways, up;
        uint16_t heading;
        bool narrow;
        int32_t dx, dy, dz;
    } cases[] = {
        {10, 0, 0, 0, true, 0, 10, 0},       // (10 x 127 + 64) >> 7
        {10, 0, 0, 64, true, -10, 0, 0},     // (10 x -128 + 64) >> 7 = -1216 >> 7
        {0, 10, 3, 0, true, 10, 0, 3},       // sideways along (cos h, sin h)
        {100, 0, 0, 32, false, -71, 71, 0},  // q(160) = -91, q(96) = 91
        {0, -10, 0, 64, false, 0, -10, 0},
        // Move keeps its products to 16 bits: 300 x 127 = 38100 wraps to
        // -27436, giving -214; the collision form gives 298.
        {300, 0, 0, 0, true, 0, -214, 0},
        {300, 0, 0, 0, false, 0, 298, 0},
    };
    for (const Case& c : cases) {
        int32_t d[3];
        StepVector(c.forward, c.sideways, c.up, c.heading, c.narrow, d);
        EXPECT_EQ(std::vector<int32_t>(d, d + 3), (std::vector<int32_t>{c.dx, c.dy, c.dz}))
            << c.forward << " " << c.sideways << " at " << c.heading << (c.narrow ? " narrow" : "");
    }
}

TEST(ObserverMotion, MoveStepsTurnsSaturatesAndDoesNothingForNothing) {
    Walker w(NewWorld(), 10, 10, 5, 64);
    const uint16_t stamp = w.world->stamp;
    w.context->Move(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(w.world->stamp, stamp);

    w.context->Move(10, 0, 0, 0, 0, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{0, 10, 5}));
    EXPECT_NE(w.world->stamp, stamp);

    // A turn alone turns, wrapping the bytes, and refreshes the trig.
    w.context->Move(0, 0, 0, 200, -1, 3);
    EXPECT_EQ(w.context->heading, 8);
    EXPECT_EQ(w.context->pitch, 255);
    EXPECT_EQ(w.context->roll, 3);
    EXPECT_EQ(w.context->trig[TRIG_COS_HEADING], SineTableQ15[56]);

    w.context->SetPosition(32760, -32760, 0);
    w.context->SetAngles(0, 0, 0);
    w.context->Move(0, 20, -20, 0, 0, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{32767, -32760, -20}));
}

TEST(ObserverMotion, WalkingIntoAWallStopsInsideTheRoom) {
    BoxInRoom scene = MakeBoxInRoom();
    Walker w(scene.world, 10, 14, 5, NORTH);
    ASSERT_EQ(w.Holder(), scene.room);
    // Two steps along the wall's length, then one through the wall at y = 20.
    w.context->MoveWithCollision(0, 4, 0, 0, 0, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{14, 14, 5}));
    EXPECT_EQ(bumps, 0);
    w.context->MoveWithCollision(10, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(w.Holder(), scene.room);
    // Halved from (14, 24, 5) towards (14, 14, 5): (14, 19, 5) is clear.
    EXPECT_EQ(w.At(), (std::vector<int16_t>{14, 19, 5}));
    // Along the wall the walk goes on.
    w.context->MoveWithCollision(0, -6, 0, 0, 0, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{8, 19, 5}));
    EXPECT_EQ(bumps, 1);
}

TEST(ObserverMotion, ATurnNeverBumpsEvenWithinABoundaryZone) {
    BoxInRoom scene = MakeBoxInRoom();
    // On the box's top face: inside the room, within the box's boundary zone.
    Walker w(scene.world, 6, 6, 2, NORTH);
    ASSERT_GT(w.context->boundaryList->Count(), 0);
    w.context->MoveWithCollision(0, 0, 0, 16, 0, 0);
    EXPECT_EQ(bumps, 0);
    EXPECT_EQ(w.context->heading, 16);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{6, 6, 2}));
}

TEST(ObserverMotion, ABlockedStepThatCannotBeHalvedReturnsToWhereItStarted) {
    BoxInRoom scene = MakeBoxInRoom();
    // Standing on the box, stepping down into it: every halfway point is
    // still in the box's boundary zone or inside it.
    Walker w(scene.world, 6, 6, 2, NORTH);
    w.context->MoveWithCollision(0, 0, -1, 0, 0, 0);
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{6, 6, 2}));
}

TEST(ObserverMotion, OpeningFacesOnBothSidesLetTheObserverIntoTheNextRoom) {
    O_World* world = NewWorld();
    O_Object3D* west = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_Object3D* east = AddBox(world->root, 20, 0, 0, 40, 20, 10);
    Walker w(world, 15, 10, 5, EAST);
    ASSERT_EQ(w.Holder(), west);

    // Closed walls: the step is pulled back.
    w.context->MoveWithCollision(10, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(w.Holder(), west);
    w.context->SetPosition(15, 10, 5);

    // An opening in the west room only: the east room's own wall still stops it.
    BoundSurface(west, 0, 1)->SetColor(Colour{0, 0, 0}, 0x0800, SIDE_BOTH);
    w.context->MoveWithCollision(10, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 2);
    EXPECT_EQ(w.Holder(), west);
    w.context->SetPosition(15, 10, 5);

    BoundSurface(east, 0, -1)->SetColor(Colour{0, 0, 0}, 0x0800, SIDE_BOTH);
    w.context->MoveWithCollision(10, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 2);
    EXPECT_EQ(w.Holder(), east);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{25, 10, 5}));
}

TEST(ObserverMotion, ADoorFeatureLetsTheObserverOutAndTheWallBesideItDoesNot) {
    O_World* world = NewWorld();
    O_Object3D* room = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_Surface* wall = BoundSurface(room, 0, 1);
    O_Feature* door = NewRectFeature(0, 0, 4, 6, 4, 0);
    door->SetColor(Colour{0, 0, 0}, 0x0800);
    wall->AddFeature(door, SIDE_BOTH);
    int16_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
    for (int32_t i = 0; i < door->worldVertices->Count(); ++i) {
        const Vec3* v = door->worldVertices->At<Vec3>(i);
        const int16_t c[3] = {int16_t(v->x >> 16), int16_t(v->y >> 16), int16_t(v->z >> 16)};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    ASSERT_EQ(lo[0], 20);
    const int16_t y = int16_t((lo[1] + hi[1]) / 2), z = int16_t((lo[2] + hi[2]) / 2);

    Walker w(world, 15, y, z, EAST);
    w.context->MoveWithCollision(10, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 0);
    EXPECT_EQ(w.Holder(), world->root);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{25, y, z}));

    // Beside the door the wall stops the step within the room.
    const int16_t beside = int16_t(hi[1] + 3 < 20 ? hi[1] + 3 : lo[1] - 3);
    w.context->SetPosition(15, beside, z);
    w.context->MoveWithCollision(10, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(w.Holder(), room);
    EXPECT_LT(w.At()[0], 20);
}

TEST(ObserverMotion, PullingBackFarFromTheOriginStaysInTheRoom) {
    // Positions past 16383: the halfway point must not wrap in 16 bits.
    O_World* world = NewWorld();
    O_Object3D* room = AddBox(world->root, 20000, 0, 0, 20020, 20, 10);
    Walker w(world, 20010, 10, 5, EAST);
    ASSERT_EQ(w.Holder(), room);
    w.context->MoveWithCollision(15, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(w.Holder(), room);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{20017, 10, 5}));
}

namespace {

constexpr int16_t SOUTH = 128;  // -y
constexpr int16_t WEST = 64;    // -x

// A walk in equal steps that brings the Observer exactly onto one plane of a
// box on some step: `axis` and `plane` name the plane, `side` says where the
// Observer must stay (+1 above it, -1 below it); `inside` whether it walks in
// the box or outside it towards its outer wall.
struct PlaneWalk {
    const char* name;
    int32_t box[6];
    int16_t start[3];
    int16_t heading, forward, sideways, up;
    int axis;
    int16_t plane;
    int side;
    bool inside;
};

}  // namespace

TEST(ObserverMotion, AStepEndingExactlyOnAWallIsStoppedAndTheNextDoesNotPassIt) {
    const PlaneWalk walks[] = {
        {"north, 8 at a time from 40", {0, 0, 0, 400, 400, 100}, {200, 40, 50}, NORTH, 8, 0, 0, 1, 400, -1, true},
        {"east", {0, 0, 0, 400, 400, 100}, {40, 200, 50}, EAST, 8, 0, 0, 0, 400, -1, true},
        {"south", {0, 0, 0, 400, 400, 100}, {200, 360, 50}, SOUTH, 8, 0, 0, 1, 0, 1, true},
        {"west", {0, 0, 0, 400, 400, 100}, {360, 200, 50}, WEST, 8, 0, 0, 0, 0, 1, true},
        {"sideways to the east", {0, 0, 0, 400, 400, 100}, {40, 200, 50}, NORTH, 0, 8, 0, 0, 400, -1, true},
        {"diagonally, (-7, 7) a step", {0, 0, 0, 400, 400, 100}, {380, 120, 50}, 32, 10, 0, 0, 1, 400, -1, true},
        {"up to the ceiling", {0, 0, 0, 400, 400, 100}, {200, 200, 4}, NORTH, 0, 0, 8, 2, 100, -1, true},
        {"away from the origin", {-1000, -600, 0, -600, -200, 100}, {-800, -560, 50}, NORTH, 8, 0, 0, 1, -200, -1,
         true},
        {"far out", {30000, 30000, 0, 32000, 30400, 100}, {31000, 30040, 50}, NORTH, 8, 0, 0, 1, 30400, -1, true},
        {"from outside onto the outer wall", {0, 0, 0, 400, 400, 100}, {200, 440, 50}, SOUTH, 8, 0, 0, 1, 400, 1,
         false},
    };
    for (const PlaneWalk& c : walks) {
        O_World* world = NewWorld();
        O_Object3D* box = AddBox(world->root, c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5]);
        Walker w(world, c.start[0], c.start[1], c.start[2], c.heading);
        O_Object3D* holder = c.inside ? box : world->root;
        ASSERT_EQ(w.Holder(), holder) << c.name;
        for (int step = 0; step < 60; ++step) {
            w.context->MoveWithCollision(c.forward, c.sideways, c.up, 0, 0, 0);
            const int32_t beyond = (int32_t(w.At()[c.axis]) - c.plane) * c.side;
            if (beyond <= 0 || w.Holder() != holder) {
                ADD_FAILURE() << c.name << ": step " << step << " ends at " << w.At()[c.axis];
                break;
            }
        }
        EXPECT_GT(bumps, 0) << c.name;
    }
}

TEST(ObserverMotion, StoppedAtAWallTheObserverBumpsOncePerStepAndSlidesAlongIt) {
    O_World* world = NewWorld();
    O_Object3D* room = AddBox(world->root, 0, 0, 0, 400, 400, 100);
    Walker w(world, 200, 392, 50, NORTH);
    // Each blocked step plays the bump once and halves back towards where it
    // started until clear of the wall: 400 is on it, 396 clear; then 404,
    // 400, 398; then 406, 402, 400, 399; then nothing nearer is left.
    const int16_t stops[] = {396, 398, 399, 399};
    for (int i = 0; i < 4; ++i) {
        w.context->MoveWithCollision(8, 0, 0, 0, 0, 0);
        EXPECT_EQ(bumps, i + 1);
        EXPECT_EQ(w.At(), (std::vector<int16_t>{200, stops[i], 50})) << "step " << i;
        EXPECT_EQ(w.Holder(), room);
    }
    // Along the wall, a unit from it, both ways, and back from it: no bump.
    w.context->MoveWithCollision(0, 8, 0, 0, 0, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{208, 399, 50}));
    w.context->MoveWithCollision(0, -16, 0, 0, 0, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{192, 399, 50}));
    w.context->MoveWithCollision(-8, 0, 0, 0, 0, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{192, 391, 50}));
    EXPECT_EQ(bumps, 4);
    EXPECT_EQ(w.Holder(), room);

    // Put on the wall itself, a step off it either way goes through it and
    // is refused; along it the walk goes on.
    w.context->SetPosition(200, 400, 50);
    for (int16_t forward : {-8, 8, 32}) {
        w.context->MoveWithCollision(forward, 0, 0, 0, 0, 0);
        EXPECT_EQ(w.At(), (std::vector<int16_t>{200, 400, 50})) << forward;
    }
    EXPECT_EQ(bumps, 7);
    w.context->MoveWithCollision(0, 8, 0, 0, 0, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{208, 400, 50}));
    EXPECT_EQ(bumps, 7);
}

TEST(ObserverMotion, FromWithinAWallsBoundaryZoneAStepThroughTheWallIsRefused) {
    // A long wall is near a point for a few units either side of its plane:
    // a step from within the room may end there, enclosed by neither.
    struct Case {
        const char* name;
        int16_t y, forward;
    } cases[] = {
        {"two short, 8 on", 30398, 8},
        {"a unit short, 32 on", 30399, 32},
        {"two short, 64 on", 30398, 64},
        {"two short, onto the plane", 30398, 2},
    };
    for (const Case& c : cases) {
        O_World* world = NewWorld();
        O_Object3D* room = AddBox(world->root, 30000, 30000, 0, 32000, 30400, 100);
        Walker w(world, 31000, 30390, 50, NORTH);
        w.context->MoveWithCollision(int16_t(c.y - 30390), 0, 0, 0, 0, 0);
        ASSERT_EQ(w.At()[1], c.y) << c.name;
        ASSERT_NE(w.Holder(), room) << c.name << ": not in the boundary zone";
        w.context->MoveWithCollision(c.forward, 0, 0, 0, 0, 0);
        EXPECT_EQ(bumps, 1) << c.name;
        EXPECT_EQ(w.At()[1], c.y) << c.name;
        // Back into the room and along the wall the walk goes on.
        w.context->MoveWithCollision(0, 8, 0, 0, 0, 0);
        EXPECT_EQ(w.At(), (std::vector<int16_t>{31008, c.y, 50})) << c.name;
        w.context->MoveWithCollision(-8, 0, 0, 0, 0, 0);
        EXPECT_EQ(w.At()[1], c.y - 8) << c.name;
        EXPECT_EQ(w.Holder(), room) << c.name;
        EXPECT_EQ(bumps, 1) << c.name;
    }
}

TEST(ObserverMotion, FromWithinAWallsBoundaryZoneADoorInItStillLetsTheObserverOut) {
    O_World* world = NewWorld();
    O_Object3D* room = AddBox(world->root, 30000, 30000, 0, 32000, 30400, 100);
    O_Feature* door = NewRectFeature(0, 0, 40, 80, 1400, 0);
    door->SetColor(Colour{0, 0, 0}, 0x0800);
    BoundSurface(room, 1, 1)->AddFeature(door, SIDE_BOTH);
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (int32_t i = 0; i < door->worldVertices->Count(); ++i) {
        const Vec3* v = door->worldVertices->At<Vec3>(i);
        const int32_t c[3] = {v->x >> 16, v->y >> 16, v->z >> 16};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    ASSERT_EQ(lo[1], 30400);
    const int16_t x = int16_t((lo[0] + hi[0]) / 2), z = int16_t((lo[2] + hi[2]) / 2);
    Walker w(world, x, 30390, z, NORTH);
    w.context->MoveWithCollision(8, 0, 0, 0, 0, 0);
    ASSERT_NE(w.Holder(), room);
    w.context->MoveWithCollision(16, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 0);
    EXPECT_EQ(w.At(), (std::vector<int16_t>{x, 30414, z}));
    EXPECT_EQ(w.Holder(), world->root);
}
