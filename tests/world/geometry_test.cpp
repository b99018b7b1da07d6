/*
 * Builds prisms, meshes and sliced solids in a throwaway world and compares the derived geometry
 * with hand-computed values: vertex order, face indices, surface numbering, normals, boxes, render
 * nodes and texture lists. Most tests get an object that is already built, change fields such as
 * the levels, the end offsets or the outline, and call Rebuild before reading results back through
 * small helpers. Coordinates are fixed-point integers with 65536 for 1.0, so they are compared
 * exactly, while boxes hold whole units. Surface numbers are the thread through it all: caps,
 * sides and slices each have a computed slot, and that slot ties a face to its surface object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/array.h"
#include "core/predicates.h"
#include "world/face.h"
#include "world/render_node.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/surface.h"
#include "world/world.h"
#include "feature_fixture.h"
#include "world_builder.h"

namespace {

// Scales by 65536 and drops what is left of the fraction, so F(0.5) is 32768 and F(-0.5) is
// -32768. Binary fractions such as 1.25 come out exact, which lets the tests compare with
// equality.
constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

// The caller owns the returned array and has to Destroy it. The address handed to Append is that
// of a loop local, so the list depends on the array taking the element's bytes rather than keeping
// the pointer.
O_Array* Points(std::initializer_list<std::pair<double, double>> list) {
    O_Array* points = new O_Array;
    points->Init(0, sizeof(Vec2), 4);
    for (auto [x, y] : list) {
        Vec2 p{F(x), F(y)};
        points->Append(&p);
    }
    return points;
}

// A result of 1 is the winding in which prisms store their outline. Tests assert it first when
// their expected indices depend on the points not being reversed.
int16_t OrientationOf(std::initializer_list<std::pair<double, double>> list) {
    O_Array* points = Points(list);
    int16_t result = PolygonOrientation(points);
    points->Destroy();
    return result;
}

// googletest constructs a new fixture for each test, so no world or object carries over. The
// destructor destroys the objects first, while the world they were initialised with still exists.
// An object made without Prism has to be pushed to the list by hand, and only once.
struct Fixture : ::testing::Test {
    O_World* world = world_builder::NewWorld();
    std::vector<O_Object3D*> objects;
    ~Fixture() override {
        for (O_Object3D* o : objects) o->Destroy();
        world_builder::FreeWorld(world);
    }
    // Returns an object whose geometry can be read at once. The outline array is destroyed right
    // after MakePrism, so the object must not depend on it afterwards. The depths may come in
    // either order; levels and offsets are not parameters, so a test that needs them sets the
    // fields and calls Rebuild.
    O_Object3D* Prism(uint8_t axis, uint8_t shape, std::initializer_list<std::pair<double, double>> outline,
                      double z0, double z1) {
        O_Object3D* o = world->CreateObject();
        o->Init(world);
        O_Array* points = Points(outline);
        o->MakePrism(axis, shape, points, F(z0), F(z1));
        points->Destroy();
        objects.push_back(o);
        return o;
    }
};

Vec3 Vertex(const O_Object3D* o, int32_t i) { return *o->localVertices->At<Vec3>(i); }

// A surface without a face gives an empty list, so a missing face shows up as a failed comparison
// instead of a null dereference.
std::vector<uint16_t> FaceIndices(const O_Object3D* o, int32_t surface) {
    std::vector<uint16_t> out;
    O_Face* f = o->FindFaceRecord(surface);
    if (!f) return out;
    for (int32_t i = 0; i < f->VertexCount(); ++i) out.push_back(f->VertexIndex(i));
    return out;
}

// The order is minimum x, y, z and then maximum x, y, z, in whole units.
std::vector<int16_t> Box(const int16_t box[6]) { return std::vector<int16_t>(box, box + 6); }

// The square of the slab example, in the direction prisms keep.
const std::initializer_list<std::pair<double, double>> kSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

}  // namespace

// The four points at the greater depth take indices 0 to 3 and the same points at the other depth
// follow at 4 to 7. Slot 0 is the cap facing up the axis, slots 1 to 4 are the sides and slot 5 is
// the other cap.
TEST_F(Fixture, SlabVerticesFacesAndSurfaceOrder) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, kSquare, 0, 2);
    ASSERT_EQ(o->localVertices->Count(), 8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Vertex(o, i).z, F(2)) << i;  // the greater depth first
    // Index 5 is 4 + 1: outline point 1, which is (0, 1), in the second ring.
    EXPECT_EQ(Vertex(o, 5), (Vec3{0, F(1), 0}));
    EXPECT_EQ(o->SurfaceCount(), 6);
    EXPECT_EQ(o->CapSurfaceIndex(1), 0);
    EXPECT_EQ(o->CapSurfaceIndex(-1), 5);
    EXPECT_EQ(o->SideSurfaceIndex(0, 0), 1);
    EXPECT_EQ(FaceIndices(o, 0), (std::vector<uint16_t>{0, 1, 2, 3}));
    // Side j lies between outline points j - 1 and j, so side 0 wraps round to the last point. The
    // face takes points 0 and 3 of the first ring, then the same two in the second ring, 3 + 4 = 7
    // and 0 + 4 = 4.
    EXPECT_EQ(FaceIndices(o, 1), (std::vector<uint16_t>{0, 3, 7, 4}));  // between points 3 and 0
    EXPECT_EQ(FaceIndices(o, 2), (std::vector<uint16_t>{1, 0, 4, 5}));  // between points 0 and 1
    // The lower cap runs through its ring backwards, so that its winding faces down the axis.
    EXPECT_EQ(FaceIndices(o, 5), (std::vector<uint16_t>{7, 6, 5, 4}));
    EXPECT_EQ(Box(o->localBox), (std::vector<int16_t>{0, 0, 0, 1, 1, 2}));

    // Outward unit normals: caps from the axis, sides from the outline.
    const int16_t expected[6][3] = {{0, 0, 256}, {0, -256, 0}, {-256, 0, 0},
                                    {0, 256, 0}, {256, 0, 0},  {0, 0, -256}};
    // Face normals use 256 for 1.0. Slot 1 lies on the edge from (1, 0) to (0, 0), along y = 0
    // with the square above it, so its outward normal is -256 in y.
    for (int s = 0; s < 6; ++s) {
        O_Face* f = o->FindFaceRecord(s);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::vector<int16_t>(f->objectNormal, f->objectNormal + 3),
                  std::vector<int16_t>(expected[s], expected[s] + 3))
            << s;
    }
    // Not normalised: the edge vector itself.
    EXPECT_EQ(o->SurfaceNormal(1), (Vec3{0, -F(1), 0}));
}

// Here z0 is 2 and z1 is 0. Vertex order and cap slots follow the depth values, not which end a
// depth was given for.
TEST_F(Fixture, SlabWithDepthsSwappedStillPutsGreaterDepthFirst) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, kSquare, 2, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Vertex(o, i).z, F(2)) << i;
    EXPECT_EQ(o->CapSurfaceIndex(1), 0);
    EXPECT_EQ(o->CapSurfaceIndex(-1), 5);
}

TEST_F(Fixture, SideNormalIsZeroWhenDepthsRoundAlikeOrOffsetsExist) {
    // Both depths round to 0 whole units, so SurfaceNormal sees no height between the ends and
    // yields zero, although the fixed-point depths differ.
    O_Object3D* thin = Prism(3, SHAPE_SLAB, kSquare, 0.2, 0.4);
    EXPECT_EQ(thin->SurfaceNormal(1), (Vec3{0, 0, 0}));
    O_Object3D* skew = Prism(3, SHAPE_SLAB, kSquare, 0, 2);
    // The depths are 0 and 2 here, so the offset on one end is the only thing that makes the
    // normal zero.
    skew->dx1 = F(0.5);
    skew->Rebuild();
    EXPECT_EQ(skew->SurfaceNormal(1), (Vec3{0, 0, 0}));
    // The face still gets a normal, from its polygon.
    O_Face* f = skew->FindFaceRecord(1);
    ASSERT_NE(f, nullptr);
    // The offset runs along x, and so does the edge under side 0. The skewed face therefore stays
    // in the plane y = 0, and its polygon still gives a normal of straight -y.
    EXPECT_EQ(std::vector<int16_t>(f->objectNormal, f->objectNormal + 3), (std::vector<int16_t>{0, -256, 0}));
}

TEST_F(Fixture, AxisMapsAndBoxesOfEachAxis) {
    // Fractional outline coordinates: minima floor, maxima ceiling.
    struct Case {
        // With an outline point (u, v) and a depth d, axis 1 stores (d, u, v), axis 2 stores (v,
        // d, u) and axis 3 stores (u, v, d). For axis 2 the point (-0.5, 0) at depth 3 becomes (0,
        // 3, -0.5).
        uint8_t axis;
        std::vector<int16_t> box;
        Vec3 firstVertex;  // outline point (-0.5, 0) at the greater depth 3
    } cases[] = {
        {1, {0, -1, 0, 3, 2, 1}, {F(3), F(-0.5), 0}},
        {2, {0, 0, -1, 1, 3, 2}, {0, F(3), F(-0.5)}},
        {3, {-1, 0, 0, 2, 1, 3}, {F(-0.5), 0, F(3)}},
    };
    for (const Case& c : cases) {
        O_Object3D* o = Prism(c.axis, SHAPE_SLAB, {{-0.5, 0}, {-0.5, 1}, {1.25, 1}, {1.25, 0}}, 0, 3);
        EXPECT_EQ(Box(o->localBox), c.box) << int(c.axis);
        EXPECT_EQ(Vertex(o, 0), c.firstVertex) << int(c.axis);
        // AxisToView undoes the axis map and drops the depth, so each axis gives back the same
        // outline point.
        EXPECT_EQ(o->AxisToView(Vertex(o, 0)), (Vec2{F(-0.5), 0})) << int(c.axis);
        // The top cap faces along the axis.
        Vec3 up = o->SurfaceNormal(0);
        EXPECT_EQ(up, o->AxisToWorld(0, 0, FIXED_ONE));
    }
}

// Truncation would turn -2.25 into -2 and -0.5 into 0, leaving part of the solid outside its box;
// the floor gives -3 and -1. Exact whole values such as -1 stay as they are.
TEST_F(Fixture, NegativeBoxMinimumIsTheFloor) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, {{-2.25, -1}, {-2.25, 0}, {-1, 0}, {-1, -1}}, -0.5, 0);
    EXPECT_EQ(Box(o->localBox), (std::vector<int16_t>{-3, -1, -1, -1, 0, 0}));
}

TEST_F(Fixture, PointedPrismApexFirstOrLast) {
    const std::initializer_list<std::pair<double, double>> tri = {{0, 0}, {0, 2}, {2, 0}};
    // Were this the other winding, the outline would be stored reversed and the face indices
    // expected below would name other points.
    ASSERT_EQ(OrientationOf(tri), 1);
    // The apex sits at the z0 end. With z0 = 5 as the greater depth it becomes vertex 0 and the
    // ring takes 1 to 3; dx0 and dy0 then move the apex alone.
    O_Object3D* far = Prism(3, SHAPE_POINTED, tri, 5, 0);
    far->dx0 = F(1);
    far->dy0 = F(0.5);
    far->Rebuild();
    ASSERT_EQ(far->localVertices->Count(), 4);
    EXPECT_EQ(Vertex(far, 0), (Vec3{F(1), F(0.5), F(5)}));
    EXPECT_EQ(Vertex(far, 1), (Vec3{0, 0, 0}));
    EXPECT_EQ(far->SurfaceCount(), 4);
    // Side 0 again wraps: the apex, then the last ring point at 3 and the first at 1.
    EXPECT_EQ(FaceIndices(far, 0), (std::vector<uint16_t>{0, 3, 1}));
    EXPECT_EQ(FaceIndices(far, 1), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(FaceIndices(far, 3), (std::vector<uint16_t>{3, 2, 1}));
    EXPECT_EQ(far->CapSurfaceIndex(-1), 3);
    // The apex end has no cap, and -1 says so. Without a leading cap the sides start at slot 0 and
    // the one cap comes last, in slot 3.
    EXPECT_EQ(far->CapSurfaceIndex(1), -1);
    EXPECT_EQ(Box(far->localBox), (std::vector<int16_t>{0, 0, 0, 2, 2, 5}));

    // With the apex at the lesser depth the order turns round: ring 0 to 2, apex 3, cap in slot 0
    // and sides from slot 1.
    O_Object3D* near = Prism(3, SHAPE_POINTED, tri, 0, 5);
    ASSERT_EQ(near->localVertices->Count(), 4);
    EXPECT_EQ(Vertex(near, 0), (Vec3{0, 0, F(5)}));
    EXPECT_EQ(Vertex(near, 3), (Vec3{0, 0, 0}));  // the apex after the ring
    EXPECT_EQ(FaceIndices(near, 0), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(FaceIndices(near, 1), (std::vector<uint16_t>{0, 2, 3}));
    EXPECT_EQ(near->CapSurfaceIndex(1), 0);
    EXPECT_EQ(near->SideSurfaceIndex(0, 0), 1);
}

TEST_F(Fixture, DoublePointedHalvesByFixedDivision) {
    // (z0 + z1) / 2 and the offsets truncate toward zero, unlike a shift.
    O_Object3D* o = Prism(3, SHAPE_DOUBLE_POINTED, {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, -1.0, 0);
    o->z1 = -3;  // -3/65536: halved gives -1/65536 truncated toward zero... of the sum
    // An offset of one fixed-point unit is the smallest odd negative value, where division and an
    // arithmetic shift give different answers.
    o->dx0 = -1;
    o->Rebuild();
    ASSERT_EQ(o->localVertices->Count(), 4 + 2);
    // Base ring at (z0 + z1) / 2 = (-65539) / 2 truncated = -32769.
    EXPECT_EQ(Vertex(o, 1).z, -32769);
    // Base offset x = (-1 + 0) / 2 truncated = 0, not -1.
    EXPECT_EQ(Vertex(o, 1).x, 0);
    // Two apexes: the far one (z1 here, the greater) first, the near one last.
    EXPECT_EQ(Vertex(o, 0), (Vec3{0, 0, -3}));
    EXPECT_EQ(Vertex(o, 5), (Vec3{-1, 0, F(-1)}));
    EXPECT_EQ(o->SurfaceCount(), 8);
    // The first four slots run from the leading apex to the base ring, the next four from the ring
    // to the last apex. Slot 7 is side 3 of the second half, between outline points 2 and 3, which
    // are vertices 3 and 4.
    EXPECT_EQ(FaceIndices(o, 7), (std::vector<uint16_t>{4, 3, 5}));
}

TEST_F(Fixture, RoundedRingsLieOnACircleProfile) {
    std::initializer_list<std::pair<double, double>> hexagon = {{8, 0}, {4, -7}, {-4, -7},
                                                               {-8, 0}, {-4, 7}, {4, 7}};
    ASSERT_EQ(OrientationOf(hexagon), 1);
    O_Object3D* o = Prism(3, SHAPE_ROUNDED, hexagon, 0, 4);
    o->levels = 4;
    o->Rebuild();
    // Four levels give the base ring and three smaller ones, 4 * 6 = 24 vertices, plus the apex.
    ASSERT_EQ(o->localVertices->Count(), 25);
    EXPECT_EQ(Vertex(o, 0), (Vec3{F(8), 0, F(4)}));  // the base ring at z1, scale 1.0
    const double fractions[3] = {1.0 / 4, 2.0 / 4, 3.0 / 4};
    for (int k = 1; k <= 3; ++k) {
        // Ring k sits k / 4 of the way to the apex and is scaled by sqrt(1 - (k / 4)^2). For k = 2
        // that is about 0.866, so the point at x = 8 moves in to about 6.93. The scale is turned
        // into fixed point before multiplying, because the comparison is exact to the last unit.
        Fixed s = DoubleToFixed(std::sqrt(1.0 - fractions[k - 1] * fractions[k - 1]));
        Vec3 v = Vertex(o, 6 * k);
        EXPECT_EQ(v.z, F(4 - k)) << k;
        EXPECT_EQ(v.x, FixedMul(F(8), s)) << k;
        EXPECT_EQ(Vertex(o, 6 * k + 1).y, FixedMul(F(-7), s)) << k;
    }
    EXPECT_EQ(Vertex(o, 24), (Vec3{0, 0, 0}));
    EXPECT_EQ(o->RingCount(), 4);
    EXPECT_EQ(o->SurfaceCount(), 1 + 24);
    // The smallest ring has vertices 18 to 23. Its last side uses points 5 and 4, that is 23 and
    // 22, and closes in a triangle at apex 24.
    EXPECT_EQ(FaceIndices(o, 24), (std::vector<uint16_t>{23, 22, 24}));
}

TEST_F(Fixture, DoubleRoundedCounts) {
    O_Object3D* o = Prism(2, SHAPE_DOUBLE_ROUNDED, {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 0, 6);
    o->levels = 3;
    o->Rebuild();
    // Both halves share the base ring, so three levels make 2 * 3 - 1 = 5 rings of 4 points, and
    // two apexes bring 20 to 22. The sides are not shared: 2 * 3 * 4 = 24.
    EXPECT_EQ(o->localVertices->Count(), 22);
    EXPECT_EQ(o->SideCount(), 24);
    EXPECT_EQ(o->SurfaceCount(), 24);
    EXPECT_EQ(o->CapCount(), 0);
    // Apexes at both ends along y; the base ring halfway.
    EXPECT_EQ(Vertex(o, 0).y, F(6));
    EXPECT_EQ(Vertex(o, 21).y, 0);
    // Apex 0 and two rings of four come before the base ring, so that ring starts at 9.
    EXPECT_EQ(Vertex(o, 9).y, F(3));
    EXPECT_EQ(Box(o->localBox), (std::vector<int16_t>{0, 0, 0, 2, 6, 2}));
}

TEST_F(Fixture, OutlineInTheOtherDirectionIsStoredReversed) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 1);
    EXPECT_EQ(PolygonOrientation(o->outline), 1);
    // Reversal starts from the given list's last point, so (0, 1) comes first.
    EXPECT_EQ(*o->outline->At<Vec2>(0), (Vec2{0, F(1)}));
}

TEST_F(Fixture, ReversedOutlineKeepsSurfacesOnTheirSides) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, kSquare, 0, 2);
    O_Surface* sides[4];
    Vec3 normals[4];
    // Surfaces are recognised by pointer after the rebuild, and the old normals are kept to show
    // which side each one belonged to.
    for (int j = 0; j < 4; ++j) {
        sides[j] = o->GetSurface(o->SideSurfaceIndex(j, 0));
        normals[j] = o->SurfaceNormal(o->SideSurfaceIndex(j, 0));
    }
    O_Surface* top = o->GetSurface(0);
    // An edit that flips the winding (here: mirroring x), keeping the point
    // order the slots are counted in; the next rebuild reverses the outline.
    for (int i = 0; i < 4; ++i) o->outline->At<Vec2>(i)->x = -o->outline->At<Vec2>(i)->x;
    o->Rebuild();
    EXPECT_EQ(PolygonOrientation(o->outline), 1);
    EXPECT_EQ(o->SurfaceAt(0), top);
    // Reversing four points sends side j to (4 - j) % 4: sides 0 and 2 keep their slots while 1
    // and 3 trade places. A surface left in its old slot would end up on the opposite side of the
    // solid, so its normal must be the mirrored one.
    for (int j = 0; j < 4; ++j) {
        int32_t now = o->SideSurfaceIndex(j, 0);
        O_Surface* s = o->SurfaceAt(now);
        int found = -1;
        for (int k = 0; k < 4; ++k)
            if (sides[k] == s) found = k;
        // Stops the test before -1 could be used as an index into the saved normals.
        ASSERT_GE(found, 0);
        Vec3 mirrored{-normals[found].x, normals[found].y, normals[found].z};
        EXPECT_EQ(o->SurfaceNormal(now), mirrored) << j;
        EXPECT_EQ(o->FindFaceRecord(now)->surface, s);
    }
}

TEST_F(Fixture, ReversedOutlineMovesASurfacePastTheEndOfAShortArray) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, kSquare, 0, 2);
    O_Surface* side1 = o->GetSurface(o->SideSurfaceIndex(1, 0));  // slot 2
    // Only slots 0 to 2 remain, so the rebuild has to extend the array before it can move the
    // surface to slot 1 + 3 = 4.
    o->surfaces->SetCount(3);  // as a file with three surface records leaves it
    for (int i = 0; i < 4; ++i) o->outline->At<Vec2>(i)->x = -o->outline->At<Vec2>(i)->x;
    o->Rebuild();
    // Side 1 becomes side 3 (slot 4), which lay past the array's end.
    EXPECT_EQ(o->SurfaceAt(2), nullptr);
    EXPECT_EQ(o->SurfaceAt(4), side1);
    EXPECT_EQ(o->FindFaceRecord(4)->surface, side1);
}

// An object holds a single node directly and switches to an array only when a second one is added;
// the two fields are not in use together. A rebuild returns it to the single form.
TEST_F(Fixture, BuildingTwiceKeepsOneNodeAndTheSecondNodeMakesAnArray) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, kSquare, 0, 1);
    o->Rebuild();
    EXPECT_EQ(o->RenderNodeCount(), 1);
    EXPECT_NE(o->renderNode, nullptr);
    RenderNode* extra = RenderNodeNew();
    RenderNodeInit(extra, o);
    // Has to be read before AddRenderNode, which clears this field when it moves the node into the
    // array.
    RenderNode* first = o->renderNode;
    o->AddRenderNode(extra);
    EXPECT_EQ(o->renderNode, nullptr);
    ASSERT_NE(o->renderNodes, nullptr);
    EXPECT_EQ(o->RenderNodeAt(0), first);
    EXPECT_EQ(o->RenderNodeAt(1), extra);
    o->Rebuild();
    EXPECT_EQ(o->RenderNodeCount(), 1);
    EXPECT_EQ(o->renderNodes, nullptr);
}

// Each row breaks one rule. The size rows matter because faces store 16-bit vertex indices: 2000
// levels of 40 points need 80001 vertices, and a slab of 32768 points needs 65536.
TEST_F(Fixture, InvalidPrismsTable) {
    struct Case {
        const char* what;
        uint8_t axis, shape;
        uint16_t levels;
        int points;
    } cases[] = {
        {"axis 0", 0, 1, 1, 4},
        {"axis 4", 4, 1, 1, 4},
        {"shape 6", 3, 6, 1, 4},
        {"two points", 3, 1, 1, 2},
        {"rounded without levels", 3, 4, 0, 4},
        {"double-rounded without levels", 3, 5, 0, 4},
        {"levels beyond 16-bit indices", 3, 5, 32768, 4},
        {"vertices beyond 16-bit indices", 3, 4, 2000, 40},
        {"slab beyond 16-bit indices", 3, 1, 1, 32768},
    };
    for (const Case& c : cases) {
        O_Object3D* o = world->CreateObject();
        o->Init(world);
        objects.push_back(o);
        O_Array* points = new O_Array;
        points->Init(0, sizeof(Vec2), 4);
        for (int i = 0; i < c.points; ++i) {
            // The negative angle walks the circle in the direction prisms keep, so the winding is
            // not what makes a row invalid.
            double a = -6.283185307179586 * i / c.points;
            Vec2 p{DoubleToFixed(100 * std::cos(a)), DoubleToFixed(100 * std::sin(a))};
            points->Append(&p);
        }
        // The fields are filled in directly, without MakePrism, so validity is first checked on
        // raw values, as a loader could leave them.
        o->kind = KIND_PRISM;
        o->axis = c.axis;
        o->shape = c.shape;
        o->levels = c.levels;
        points->CopyTo(o->outline);
        points->Destroy();
        EXPECT_EQ(o->IsValid(), 0) << c.what;
        o->Rebuild();  // must not crash or allocate without bound
        EXPECT_EQ(o->localVertices->Count(), 0) << c.what;
    }
}

TEST_F(Fixture, PointedShapesIgnoreExtraLevels) {
    O_Object3D* o = Prism(3, SHAPE_DOUBLE_POINTED, kSquare, 0, 2);
    o->levels = 7;  // possible from a file
    o->Rebuild();
    EXPECT_EQ(o->IsValid(), 1);
    // Were the 7 levels honoured, there would be 13 rings of 4 and two apexes, 54 vertices in all.
    EXPECT_EQ(o->localVertices->Count(), 4 + 2);
    // Every face's surface index has a slot.
    RenderNode* node = o->renderNode;
    // A surface index at or past the count would belong to no slot, and a lookup of the face's
    // surface would go astray.
    for (int32_t i = 0; i < node->faceList->Count(); ++i)
        EXPECT_LT((*node->faceList->At<O_Face*>(i))->surfaceIndex, o->SurfaceCount());
}

TEST_F(Fixture, MeshFacesNormalsAndBox) {
    O_Array* vertices = new O_Array;
    vertices->Init(0, sizeof(Vec3), 4);
    const Vec3 v[4] = {{0, 0, 0}, {F(2), 0, 0}, {0, F(2), 0}, {0, 0, F(2)}};
    for (const Vec3& p : v) vertices->Append(&p);
    O_Array* faces = new O_Array;
    faces->Init(0, sizeof(O_Array*), 4);
    const std::vector<std::vector<uint16_t>> polys = {{0, 1, 2}, {0, 3, 1}, {0, 3, 2}, {1, 2, 3}, {0, 1}};
    for (const auto& poly : polys) {
        O_Array* f = new O_Array;
        f->Init(0, sizeof(uint16_t), 4);
        for (uint16_t i : poly) f->Append(&i);
        faces->Append(&f);
    }
    O_Object3D* o = world->CreateObject();
    o->Init(world);
    objects.push_back(o);
    // Unlike the outline given to a prism, these arrays are not destroyed here. The object goes on
    // using them, which is why the later edit through faces changes what IsValid returns.
    o->MakeMesh(vertices, faces);
    EXPECT_EQ(o->IsValid(), 1);
    // The count covers each polygon in the list, the unusable one included. Slots therefore keep
    // matching positions in the list even when a polygon yields no face.
    EXPECT_EQ(o->SolidSurfaceCount(), 5);
    // The two-index face has no normal and is dropped.
    EXPECT_EQ(o->renderNode->faceList->Count(), 4);
    EXPECT_EQ(o->FindFaceRecord(4), nullptr);
    // Points 0, 1 and 2 run anticlockwise seen from above, yet the normal points down: a face's
    // outside is the side from which its points run clockwise.
    O_Face* bottom = o->FindFaceRecord(0);
    EXPECT_EQ(std::vector<int16_t>(bottom->objectNormal, bottom->objectNormal + 3),
              (std::vector<int16_t>{0, 0, -256}));
    EXPECT_EQ(Box(o->localBox), (std::vector<int16_t>{0, 0, 0, 2, 2, 2}));

    // An index beyond the vertices makes the mesh invalid: nothing is built.
    uint16_t bad = 9;
    (*faces->At<O_Array*>(0))->Set(0, &bad);
    EXPECT_EQ(o->IsValid(), 0);
    o->Rebuild();
    // Failing validation also removes the node built earlier, so no outdated faces remain to be
    // drawn.
    EXPECT_EQ(o->RenderNodeCount(), 0);
}

TEST_F(Fixture, SliceSurfacesCountAndFaceTheOtherWay) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, kSquare, 0, 2);
    O_Array* slices = new O_Array;
    slices->Init(0, sizeof(O_Plane*), 4);
    O_Plane* p = o->NewPlane();
    // A plane keeps the points where a*x + b*y + c*z + d is not negative. Here that is -z + 1 >=
    // 0, so z = 0 stays and z = 2 goes.
    p->Init(0, 0, -FIXED_ONE, FIXED_ONE);  // keeps z <= 1
    slices->Append(&p);
    // No rebuild follows: the counts and normals below come straight from the slice list. Slice
    // slots follow the 6 solid ones, and the surface normal is the plane's negated, since the
    // plane points into the kept part.
    o->slices = slices;
    EXPECT_EQ(o->SliceCount(), 1);
    EXPECT_EQ(o->SurfaceCount(), 7);
    EXPECT_EQ(o->SliceSurfaceIndex(0), 6);
    EXPECT_EQ(o->SurfaceNormal(6), (Vec3{0, 0, FIXED_ONE}));
}

// Runs without the fixture and so does its own cleanup, object before world. A blank object
// answers -1, meaning that the question does not apply, while the root really has 0 surfaces and a
// node with an empty face list.
TEST(GeometryCounts, KindsWithoutPrismData) {
    O_World* world = world_builder::NewWorld();
    O_Object3D* blank = world->CreateObject();
    blank->Init(world);
    EXPECT_EQ(blank->SurfaceCount(), -1);
    EXPECT_EQ(blank->SolidSurfaceCount(), -1);
    EXPECT_EQ(blank->SliceCount(), -1);
    EXPECT_EQ(blank->CapCount(), -1);
    EXPECT_EQ(blank->SliceSurfaceIndex(0), -1);
    EXPECT_EQ(blank->IsValid(), 0);
    EXPECT_EQ(world->root->SurfaceCount(), 0);
    EXPECT_EQ(world->root->RenderNodeCount(), 1);
    EXPECT_EQ(world->root->renderNode->faceList->Count(), 0);
    EXPECT_EQ(world->root->IsValid(), 1);
    blank->Destroy();
    world_builder::FreeWorld(world);
}

namespace {

// Appends one plane, creating the list on first use, and rebuilds so that the cut is in the faces
// on return. Tests look up nodes and faces after this call, because the rebuild changes them.
O_Plane* AddSlice(O_Object3D* o, Fixed a, Fixed b, Fixed c, Fixed d) {
    if (!o->slices) {
        o->slices = new O_Array;
        o->slices->Init(0, sizeof(O_Plane*), 4);
    }
    O_Plane* p = o->NewPlane();
    p->Init(a, b, c, d);
    o->slices->Append(&p);
    o->Rebuild();
    return p;
}

}  // namespace

TEST_F(Fixture, SliceCutsFacesAndAddsItsOwnFace) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 0, 2);
    AddSlice(o, 0, 0, -FIXED_ONE, FIXED_ONE);  // keeps z <= 1
    RenderNode* node = o->renderNode;
    EXPECT_EQ(o->FindFaceRecord(0), nullptr);  // the top cap is cut away
    // Four shortened sides, the bottom cap and the new cut face.
    EXPECT_EQ(node->faceList->Count(), 4 + 1 + 1);
    // The cut vertices are appended and the old ones stay, even the four that no kept face uses.
    // Neighbouring sides share the crossing on their common edge, so there are 4 new points and
    // not 8.
    EXPECT_EQ(o->localVertices->Count(), 8 + 4);  // one crossing point per vertical edge
    O_Face* cut = o->FindFaceRecord(6);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->VertexCount(), 4);
    for (int32_t i = 0; i < cut->VertexCount(); ++i)
        EXPECT_EQ(o->localVertices->At<Vec3>(cut->VertexIndex(i))->z, F(1));
    EXPECT_EQ(std::vector<int16_t>(cut->objectNormal, cut->objectNormal + 3), (std::vector<int16_t>{0, 0, 256}));
    O_Face* side = o->FindFaceRecord(1);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->VertexCount(), 4);
    // The local box is the one of the solid before the cut; the world box is
    // taken from the cut faces.
    EXPECT_EQ(Box(o->localBox), (std::vector<int16_t>{0, 0, 0, 2, 2, 2}));
    EXPECT_EQ(Box(o->worldBox), (std::vector<int16_t>{0, 0, 0, 2, 2, 1}));
}

TEST_F(Fixture, SlicesThroughVerticesOrMissingKeepFacesWhole) {
    struct Case {
        const char* what;
        // For the first row the top vertices give -2 + 2 = 0, and zero counts as kept, so nothing
        // is split. In the second row the smallest value is -2 + 5 = 3. The last gives -1
        // everywhere, so it has to be skipped as a plane without direction.
        Fixed c, d;
    } cases[] = {
        {"through the top vertices", -FIXED_ONE, 2 * FIXED_ONE},
        {"missing the prism", -FIXED_ONE, 5 * FIXED_ONE},
        {"without a normal", 0, -FIXED_ONE},  // would cut everything away
    };
    for (const Case& c : cases) {
        O_Object3D* o = Prism(3, SHAPE_SLAB, {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 0, 2);
        AddSlice(o, 0, 0, c.c, c.d);
        EXPECT_EQ(o->localVertices->Count(), 8) << c.what;
        EXPECT_EQ(o->renderNode->faceList->Count(), 6) << c.what;
        EXPECT_EQ(FaceIndices(o, 0), (std::vector<uint16_t>{0, 1, 2, 3})) << c.what;
        // Slot 6 still belongs to the slice, but a plane that cuts nothing produces no face for
        // it.
        EXPECT_EQ(o->FindFaceRecord(6), nullptr) << c.what;
    }
}

TEST_F(Fixture, SliceOfAnOpenSheetEndsTheCapWhereNoEdgeContinuesIt) {
    // A lone triangle is no closed solid: its one cut edge leads nowhere, and
    // the cap's chain must stop there instead of looking for its start.
    O_Array* vertices = new O_Array;
    vertices->Init(0, sizeof(Vec3), 4);
    for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{F(2), 0, 0}, Vec3{0, 0, F(2)}}) vertices->Append(&p);
    O_Array* faces = new O_Array;
    faces->Init(0, sizeof(O_Array*), 4);
    O_Array* triangle = new O_Array;
    triangle->Init(0, sizeof(uint16_t), 4);
    for (uint16_t i : {0, 1, 2}) triangle->Append(&i);
    faces->Append(&triangle);
    O_Object3D* o = world->CreateObject();
    o->Init(world);
    objects.push_back(o);
    o->MakeMesh(vertices, faces);
    AddSlice(o, 0, 0, -FIXED_ONE, FIXED_ONE);  // keeps z <= 1
    // Edge 1-2 crosses the plane at (1, 0, 1), added as vertex 3, and edge 2-0 at (0, 0, 1), added
    // as vertex 4. They replace the removed corner 2 in the outline.
    EXPECT_EQ(FaceIndices(o, 0), (std::vector<uint16_t>{0, 1, 3, 4}));
    // The chain holds only the entering end of the one segment: a cap of
    // fewer than three corners is no face at all.
    EXPECT_EQ(o->FindFaceRecord(o->SliceSurfaceIndex(0)), nullptr);
}

TEST_F(Fixture, SliceKeepingNothingLeavesNoFaces) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 0, 2);
    AddSlice(o, 0, 0, FIXED_ONE, -5 * FIXED_ONE);  // keeps z >= 5
    // A solid cut away entirely is still valid: it keeps its node, with an empty list, zero radius
    // and zeroed world box. An invalid object has no node at all.
    EXPECT_EQ(o->renderNode->faceList->Count(), 0);
    EXPECT_EQ(o->renderNode->radius, 0);
    EXPECT_EQ(Box(o->worldBox), (std::vector<int16_t>{0, 0, 0, 0, 0, 0}));
}

TEST_F(Fixture, EveryShapeAlongEveryAxis) {
    // The square 0..2 from depth 0 to 4, levels 2, the z0 end offset by
    // (-1, 3): the apex at z0, or the whole z0 outline of a slab. Boxes in
    // outline terms (u, v, depth), hand-computed from the ring profile.
    struct Shape {
        uint8_t shape;
        // The apex index is the last vertex, since z0 = 0 is the lesser depth, and -1 marks the
        // slab, which has no apex.
        int32_t vertices, surfaces, apexAtZ0;
        // For the double-pointed shape the base ring takes half the offset, (-0.5, 1.5), and spans
        // u -0.5 to 1.5 and v 1.5 to 3.5. The apexes at (-1, 3) and (0, 0) widen that to u -1 to
        // 1.5 and v 0 to 3.5, which rounds outward to -1..2 and 0..4.
        int16_t min[3], max[3];
    } shapes[] = {
        {SHAPE_SLAB, 8, 6, -1, {-1, 0, 0}, {2, 5, 4}},
        {SHAPE_POINTED, 5, 5, 4, {-1, 0, 0}, {2, 3, 4}},
        {SHAPE_DOUBLE_POINTED, 6, 8, 5, {-1, 0, 0}, {2, 4, 4}},
        {SHAPE_ROUNDED, 9, 9, 8, {-1, 0, 0}, {2, 4, 4}},
        {SHAPE_DOUBLE_ROUNDED, 14, 16, 13, {-1, 0, 0}, {2, 4, 4}},
    };
    for (uint8_t axis = 1; axis <= 3; ++axis) {
        for (const Shape& c : shapes) {
            O_Object3D* o = Prism(axis, c.shape, {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 0, 4);
            o->levels = 2;
            o->dx0 = F(-1);
            o->dy0 = F(3);
            o->Rebuild();
            SCOPED_TRACE(testing::Message() << "axis " << int(axis) << " shape " << int(c.shape));
            EXPECT_EQ(o->localVertices->Count(), c.vertices);
            EXPECT_EQ(o->SurfaceCount(), c.surfaces);
            EXPECT_EQ(o->renderNode->faceList->Count(), c.surfaces);
            if (c.apexAtZ0 >= 0) {
                EXPECT_EQ(Vertex(o, c.apexAtZ0), o->AxisToWorld(F(-1), F(3), 0));
            }
            // AxisToWorld only reorders its three values, so it serves for whole-unit box corners
            // as well as for fixed-point positions.
            Vec3 lo = o->AxisToWorld(c.min[0], c.min[1], c.min[2]);
            Vec3 hi = o->AxisToWorld(c.max[0], c.max[1], c.max[2]);
            EXPECT_EQ(Box(o->localBox), (std::vector<int16_t>{int16_t(lo.x), int16_t(lo.y), int16_t(lo.z),
                                                              int16_t(hi.x), int16_t(hi.y), int16_t(hi.z)}));
        }
    }
}

TEST_F(Fixture, EqualDepthsCountTheSecondEndAsTheGreater) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, kSquare, 1, 1);
    // With equal depths the two rings differ only by this offset, which shows which of them was
    // stored first.
    o->dx0 = F(5);
    o->Rebuild();
    EXPECT_EQ(Vertex(o, 0).x, 0);     // the z1 ring (no offset) first
    EXPECT_EQ(Vertex(o, 4).x, F(5));  // then the z0 ring
}

TEST_F(Fixture, FaceTextureListsLiveWithTheirOwner) {
    O_Object3D* o = Prism(3, SHAPE_SLAB, kSquare, 0, 2);
    O_Face* plain = o->FindFaceRecord(1);
    ASSERT_NE(plain, nullptr);
    // The list is created on first request and the same one is returned after that, even though
    // the face has no texture. Sides are numbered 0 and 2 and map to entries 0 and 1 of
    // textureCoords; 1 names no side and gives null.
    O_Array* inside = plain->TextureVertices(0);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->ElementSize(), 8);
    EXPECT_EQ(plain->TextureVertices(0), inside);
    EXPECT_EQ(plain->textureCoords[0], inside);
    EXPECT_EQ(plain->TextureVertices(1), nullptr);
    EXPECT_NE(plain->TextureCoords(2), nullptr);
    EXPECT_EQ(plain->Texture(0), nullptr);

    // A surface with its own outside texture keeps that side's list itself.
    O_Surface* s = o->GetSurface(2);
    // Set before the list is requested, because the flag decides whether the surface or the face
    // stores it.
    s->flags |= SURFACE_OWN_OUTSIDE_TEXTURE;
    O_Face* owned = o->FindFaceRecord(2);
    ASSERT_EQ(owned->surface, s);
    O_Array* outside = owned->TextureVertices(2);
    EXPECT_EQ(s->textureCoords[1], outside);
    EXPECT_EQ(owned->textureCoords[1], nullptr);

    // A face without a surface object borrows one for its outline and leaves
    // the slot empty again.
    O_Face* bare = o->FindFaceRecord(3);
    ASSERT_EQ(bare->surface, nullptr);
    EXPECT_NE(bare->Outline(), nullptr);
    EXPECT_EQ(o->SurfaceAt(3), nullptr);
    EXPECT_EQ(bare->surface, nullptr);

    // A surface in the slot that the face does not point at (read from a
    // file, say) lends its outline and stays.
    O_Face* unbound = o->FindFaceRecord(4);
    ASSERT_EQ(unbound->surface, nullptr);
    O_Surface* kept = o->NewSurface();
    kept->Init(o);
    // Writing the slot directly fills it without linking the face, whereas GetSurface(2) above
    // also set the face's surface pointer.
    o->surfaces->Set(4, &kept);
    EXPECT_NE(unbound->Outline(), nullptr);
    EXPECT_EQ(o->SurfaceAt(4), kept);
}

TEST(GeometryBoxes, FeaturesReachingPastTheirFaceWidenTheBoxes) {
    using namespace feature_fixture;
    world_builder::BoxInRoom w = world_builder::MakeBoxInRoom();  // box 5..7 x 5..7 x 0..2
    EXPECT_EQ(Box(w.box->localBox), (std::vector<int16_t>{5, 5, 0, 7, 7, 2}));
    O_Surface* top = BoundSurface(w.box, 2, 1);
    ASSERT_NE(top, nullptr);
    // A feature far wider than the 2 x 2 top face, lying in its plane, whose
    // origin is the face's corner (5, 5).
    top->AddFeature(NewRectFeature(-10, -10, 10, 10), 2);
    // Measured from the origin at (5, 5), the feature's -10..10 covers -5..15 in x and y. It lies
    // flat in the face's plane, so z keeps 0..2. Both boxes are already wider when AddFeature
    // returns, with no rebuild called here.
    EXPECT_EQ(Box(w.box->localBox), (std::vector<int16_t>{-5, -5, 0, 15, 15, 2}));
    EXPECT_EQ(Box(w.box->worldBox), (std::vector<int16_t>{-5, -5, 0, 15, 15, 2}));
    world_builder::FreeWorld(w.world);
}
