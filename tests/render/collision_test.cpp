// Ray casting for walking with collision: plane crossings, blocking faces,
// openings by material, opening features and connected openings.
#include "render/collision.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "core/array.h"
#include "world/face.h"
#include "world/render_node.h"
#include "tests/world/feature_fixture.h"
#include "world/feature.h"
#include "world/object3d.h"
#include "world/surface.h"
#include "world/world.h"

using namespace world_builder;
using namespace feature_fixture;

namespace {

// The direction has length 1, or is all zero when start and end coincide; length is the distance
// between the two ends in whole units.
struct Ray {
    double origin[3], direction[3], length;
};

Ray RayFrom(int16_t x0, int16_t y0, int16_t z0, int16_t x1, int16_t y1, int16_t z1) {
    Ray r{};
    MakeRay(x0, y0, z0, x1, y1, z1, r.origin, r.direction, &r.length);
    return r;
}

// Finds the face of an object that looks along one axis (0 to 2 for x, y, z) in the direction of
// sign. The result is null when there is none, so tests assert it before relying on it.
O_Face* FaceAlong(const O_Object3D* object, int axis, int sign) {
    int32_t i = FaceIndex(object, axis, sign);
    return i >= 0 ? object->FindFaceRecord(i) : nullptr;
}

// The middle of a feature's world outline, in whole units.
void FeatureCentre(const O_Feature* f, int16_t out[3]) {
    int64_t sum[3] = {};
    // The outline must exist and hold at least one vertex, because the count is the divisor below.
    const int32_t n = f->worldVertices->Count();
    for (int32_t i = 0; i < n; ++i) {
        const Vec3* v = f->worldVertices->At<Vec3>(i);
        // Vertices are 16.16 fixed point; the shift takes the floor, so the centre is exact to
        // about a unit.
        sum[0] += v->x >> 16;
        sum[1] += v->y >> 16;
        sum[2] += v->z >> 16;
    }
    for (int k = 0; k < 3; ++k) out[k] = int16_t(sum[k] / n);
}

}  // namespace

TEST(Collision, MakeRayGivesAUnitDirectionAndAZeroRayForATurn) {
    Ray r = RayFrom(1, 2, 3, 4, 6, 3);
    EXPECT_DOUBLE_EQ(r.length, 5.0);
    EXPECT_DOUBLE_EQ(r.direction[0], 0.6);
    EXPECT_DOUBLE_EQ(r.direction[1], 0.8);
    EXPECT_DOUBLE_EQ(r.direction[2], 0.0);
    EXPECT_DOUBLE_EQ(r.origin[2], 3.0);

    // With no distance to divide by, the direction has to come out as zeros rather than NaN.
    Ray still = RayFrom(7, 7, 7, 7, 7, 7);
    EXPECT_EQ(still.length, 0.0);
    for (double d : still.direction) EXPECT_EQ(d, 0.0);

    BoxInRoom w = MakeBoxInRoom();
    double distance = 0;
    // Turning on the spot therefore never counts as a collision, even inside a closed room.
    EXPECT_EQ(RayHitsObject(w.room->renderNode, still.origin, still.direction, still.length, &distance), 0);
    FreeWorld(w.world);
}

TEST(Collision, RayHitsFaceTestsThePlaneBetweenZeroAndTheLength) {
    BoxInRoom w = MakeBoxInRoom();
    const O_Face* east = FaceAlong(w.room, 0, 1);  // the plane x = 20
    ASSERT_NE(east, nullptr);
    // The distance is measured from the origin of the ray and is compared only when a hit is
    // expected.
    struct Case {
        const char* name;
        int16_t from[3], to[3];
        int16_t hits;
        double distance;
    } cases[] = {
        {"short of the wall", {10, 10, 5}, {15, 10, 5}, 0, 0},
        {"through the wall", {10, 10, 5}, {25, 10, 5}, 1, 10},
        {"from beyond", {30, 10, 5}, {10, 10, 5}, 1, 10},
        {"away from it", {10, 10, 5}, {0, 10, 5}, 0, 0},
        {"beside the polygon: the plane alone counts", {10, 40, 5}, {25, 40, 5}, 1, 10},
        {"along the plane", {20, 0, 5}, {20, 10, 5}, 0, 0},
        {"starting on it", {20, 10, 5}, {25, 10, 5}, 1, 0},
        {"starting on it, going in", {20, 10, 5}, {15, 10, 5}, 1, 0},
        // Ending exactly on the plane reaches it from either side, also
        // slanting, where the unit direction is rounded.
        {"ending on it", {10, 10, 5}, {20, 10, 5}, 1, 10},
        {"ending on it from beyond", {30, 10, 5}, {20, 10, 5}, 1, 10},
        {"ending on it slanting", {14, 2, 5}, {20, 10, 5}, 1, 10},
        {"ending on it slanting from beyond", {27, 3, 2}, {20, 9, 4}, 1, std::sqrt(49.0 + 36.0 + 4.0)},
        {"ending a unit short", {10, 10, 5}, {19, 10, 5}, 0, 0},
    };
    for (const Case& c : cases) {
        Ray r = RayFrom(c.from[0], c.from[1], c.from[2], c.to[0], c.to[1], c.to[2]);
        // No hit can have a negative distance, so a hit that fails to report one is noticed.
        double distance = -1;
        EXPECT_EQ(RayHitsFace(east, r.origin, r.direction, r.length, &distance), c.hits) << c.name;
        if (c.hits) {
            EXPECT_NEAR(distance, c.distance, 1e-9) << c.name;
        }
    }
    FreeWorld(w.world);
}

TEST(Collision, AFaceOfFewerThanThreeDistinctVerticesIsNoPlane) {
    BoxInRoom w = MakeBoxInRoom();
    O_Face* east = FaceAlong(w.room, 0, 1);
    ASSERT_NE(east, nullptr);
    const uint16_t first = east->VertexIndex(0), second = east->VertexIndex(1);
    O_Array* saved = east->vertexIndices;
    O_Array repeated;
    repeated.Init(0, sizeof(uint16_t), 4);
    // Five entries but two distinct vertices: the count alone looks like a polygon, yet no plane
    // can be laid through two points.
    for (uint16_t i : {first, first, second, second, first}) repeated.Append(&i);
    east->vertexIndices = &repeated;
    Ray r = RayFrom(10, 10, 5, 25, 10, 5);
    double distance = 0;
    EXPECT_EQ(RayHitsFace(east, r.origin, r.direction, r.length, &distance), 0);
    repeated.SetCount(0);
    EXPECT_EQ(RayHitsFace(east, r.origin, r.direction, r.length, &distance), 0);
    // The face needs its own array back before the world is freed, since the replacement lives on
    // the stack.
    east->vertexIndices = saved;
    FreeWorld(w.world);
}

TEST(Collision, WallsBlockAndOpeningsByMaterialDoNot) {
    BoxInRoom w = MakeBoxInRoom();
    // Runs from x = 10 to 25, so the wall at x = 20 is met after 10 of its 15 units.
    Ray r = RayFrom(10, 10, 5, 25, 10, 5);
    double distance = 0;
    EXPECT_EQ(RayHitsObject(w.room->renderNode, r.origin, r.direction, r.length, &distance), 1);
    EXPECT_NEAR(distance, 10.0, 1e-9);
    // A walk inside the room crosses no face.
    Ray inside = RayFrom(10, 10, 5, 12, 14, 6);
    EXPECT_EQ(RayHitsObject(w.room->renderNode, inside.origin, inside.direction, inside.length, &distance), 0);

    // The east wall made an opening lets the ray out; the face without a
    // surface of its own still blocks in its object's material.
    O_Surface* s = BoundSurface(w.room, 0, 1);
    s->SetColor(Colour{0, 0, 0}, 0x0800, SIDE_BOTH);
    O_Face* east = FaceAlong(w.room, 0, 1);
    // The colour was set on the surface; this makes sure the material reached the face, which the
    // ray test below depends on.
    ASSERT_EQ(east->material, 0x0800);
    EXPECT_EQ(RayBlockedByFace(east, r.origin, r.direction, r.length, &distance), 0);
    // The whole room lets the ray out as well, so no other face is hit on the way.
    EXPECT_EQ(RayHitsObject(w.room->renderNode, r.origin, r.direction, r.length, &distance), 0);
    O_Face* west = FaceAlong(w.room, 0, -1);
    ASSERT_EQ(west->surface, nullptr);
    Ray back = RayFrom(10, 10, 5, -5, 10, 5);
    EXPECT_EQ(RayBlockedByFace(west, back.origin, back.direction, back.length, &distance), 1);
    FreeWorld(w.world);
}

TEST(Collision, AnOpeningFeatureShownOnBothSidesLetsTheRayThrough) {
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = BoundSurface(w.room, 0, 1);
    O_Feature* door = NewRectFeature(0, 0, 4, 4, 2, 2);
    door->SetColor(Colour{0, 0, 0}, 0x0800);
    s->AddFeature(door, SIDE_BOTH);
    // FeatureCentre reads the world outline, so the feature must have one before the centre is
    // taken.
    ASSERT_NE(door->worldVertices, nullptr);
    int16_t centre[3];
    FeatureCentre(door, centre);
    ASSERT_EQ(centre[0], 20);
    O_Face* east = FaceAlong(w.room, 0, 1);

    int16_t answer = 0;
    PointInFaceOpening(east, centre, &answer);
    EXPECT_EQ(answer, IN_OPENING);
    // Six units along y stays on the plane of the wall but leaves the outline of the door.
    int16_t beside[3] = {20, int16_t(centre[1] + 6), centre[2]};
    PointInFaceOpening(east, beside, &answer);
    EXPECT_EQ(answer, NOT_IN_OPENING);

    double distance = 0;
    Ray through = RayFrom(10, centre[1], centre[2], 25, centre[1], centre[2]);
    // The ray does cross the plane of the wall; the opening at the crossing point is what turns
    // the answer to 0.
    EXPECT_EQ(RayBlockedByFace(east, through.origin, through.direction, through.length, &distance), 0);
    Ray wall = RayFrom(10, beside[1], beside[2], 25, beside[1], beside[2]);
    EXPECT_EQ(RayBlockedByFace(east, wall.origin, wall.direction, wall.length, &distance), 1);

    // A door painted on one side, or a see-through window, stops the walk.
    door->SetColor(Colour{0, 0, 0}, 0x2000);
    // The same ray is stopped after nothing but a change of material, so the answer follows the
    // feature's current state.
    EXPECT_EQ(RayBlockedByFace(east, through.origin, through.direction, through.length, &distance), 1);
    FreeWorld(w.world);
}

TEST(Collision, AConnectedOpeningFaceLetsTheRayThroughAndAPieceWithoutAFaceIsSkipped) {
    BoxInRoom w = MakeBoxInRoom();
    // Two boxes side by side, touching at y = 3.
    O_Object3D* a = AddBox(w.room, 2, 2, 0, 6, 3, 4);
    O_Object3D* b = AddBox(w.room, 2, 3, 0, 6, 4, 4);
    O_Surface* sa = BoundSurface(a, 1, 1);
    O_Surface* sb = BoundSurface(b, 1, -1);
    sa->Connect(b, sb);
    ASSERT_NE(sa->shared[0], nullptr);
    O_Face* face = FaceAlong(a, 1, 1);
    // Crosses the shared plane y = 3 one unit after its start and ends inside the second box.
    Ray r = RayFrom(4, 2, 2, 4, 5, 2);
    double distance = 0;
    // Being connected is not enough: while neither surface is an opening, the face still blocks.
    EXPECT_EQ(RayBlockedByFace(face, r.origin, r.direction, r.length, &distance), 1);

    // A surface that lost its face record, ahead of the opening in the list.
    O_Surface* loose = b->GetSurface(FaceIndex(b, 0, 1));
    DropFaces(loose);
    SurfaceLink link{b, loose};
    // Put at the front so that the search meets the entry without a face before it reaches the
    // link to sb.
    sa->shared[0]->Insert(0, &link);
    EXPECT_EQ(RayBlockedByFace(face, r.origin, r.direction, r.length, &distance), 1);

    sb->SetColor(Colour{0, 0, 0}, 0x0800, SIDE_BOTH);
    // The search has to pass over the first entry and go on to sb; giving up there would leave the
    // ray blocked.
    EXPECT_EQ(RayBlockedByFace(face, r.origin, r.direction, r.length, &distance), 0);
    // Takes the hand-made link out again, leaving the list as Connect built it before the world is
    // freed.
    sa->shared[0]->Delete(0);
    FreeWorld(w.world);
}
