// Walking through a world by calls alone, with frames before and after: a
// door in a wall between two connected rooms shows the room beyond, lets the
// Observer through, and the wall beside it stops the walk.
#include <gtest/gtest.h>

#include "render/observer_motion.h"
#include "render/render_context.h"
#include "tests/render/frame_picture.h"
#include "tests/render/render_fixture.h"
#include "tests/world/feature_fixture.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/surface.h"
#include "world/world.h"

namespace {

using namespace world_builder;
using namespace feature_fixture;

using namespace frame_picture;

int bumps = 0;
void CountBump(int16_t) { ++bumps; }

}  // namespace

TEST(WalkThrough, ADoorBetweenConnectedRoomsIsSeenThroughAndWalkedThrough) {
    O_World* world = NewWorld();
    world->root->colour0 = BLUE;
    O_Object3D* west = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_Object3D* east = AddBox(world->root, 20, 0, 0, 40, 20, 10);
    west->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    east->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_OUTSIDE);
    east->SetColor(YELLOW, MATERIAL_DEFAULT, SIDE_INSIDE);
    O_Surface* wall = BoundSurface(west, 0, 1);
    O_Surface* other = BoundSurface(east, 0, -1);
    wall->Connect(east, other);
    // A door 4 wide and 8 high in the middle of the wall, through it.
    O_Feature* door = NewRectFeature(0, 0, 4, 8, 8, 0);
    door->SetColor(GREEN, 0x0800);
    wall->AddFeature(door, SIDE_BOTH);

    FrameSetup s;
    s.eye[0] = 10;
    s.eye[1] = 10;
    s.eye[2] = 5;
    s.heading = HEADING_EAST;
    s.options = OPTION_FILL | OPTION_SEE_OUT | OPTION_CONNECTIONS;
    FrameRenderer r(world, s);
    const SoundPlayer player = WalkSoundPlayer;
    WalkSoundPlayer = CountBump;
    bumps = 0;

    // Before: the red wall, and the yellow room beyond through the door
    // (y 8..12 and z 0..8, 10 units away: 6.2 pixels a unit).
    FramePixels before = r.Render();
    SavePpm(before, "/tmp/walk_before.ppm");
    EXPECT_EQ(before.At(32, 24), YELLOW);
    EXPECT_EQ(before.At(32, 40), YELLOW);
    EXPECT_EQ(before.At(4, 24), RED);
    EXPECT_EQ(before.At(60, 24), RED);
    EXPECT_EQ(before.At(32, 2), RED);

    // Beside the door the wall stops the walk within the room.
    r.context->SetPosition(10, 16, 5);
    r.context->MoveWithCollision(15, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(r.context->enclosingNode->object, west);
    EXPECT_LT(r.context->position[0], 20);

    // Sliding along the wall back to the door, then through it.
    r.context->SetPosition(15, 16, 5);
    r.context->MoveWithCollision(0, 6, 0, 0, 0, 0);  // sideways: along -y, looking east
    EXPECT_EQ(r.context->position[1], 10);
    EXPECT_EQ(bumps, 1);
    r.context->MoveWithCollision(10, 0, 0, 0, 0, 0);
    EXPECT_EQ(bumps, 1);
    EXPECT_EQ(r.context->enclosingNode->object, east);
    EXPECT_EQ(r.context->position[0], 25);

    // After: inside the east room its far wall fills the view.
    FramePixels after = r.Render();
    SavePpm(after, "/tmp/walk_after.ppm");
    int yellow = 0;
    for (const Colour& c : after.pixels) yellow += c == YELLOW;
    EXPECT_EQ(yellow, after.width * after.height);

    WalkSoundPlayer = player;
    FreeWorld(world);
}
