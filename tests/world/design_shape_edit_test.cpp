/*
 * Checks the edits that reshape a design prism: dragging, adding and deleting outline points and
 * edges, moving the z range and the origin, the feedback drawn during a drag, and the export walk.
 * How an outline edit behaves depends on the outline mode, which is rectangle, regular or free.
 * Outline points are local Fixed coordinates, while worldBox holds whole world units. The feedback
 * tests need a record from EnsureAll, filled by FillItem and Project, before any line can be
 * drawn, and they catch the lines by installing RECORDING in place of the drawing table and
 * putting the previous table back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/placement.h"
#include "core/predicates.h"
#include "design_fixture.h"
#include "world/face.h"
#include "world/feature.h"
#include "world/surface.h"

using namespace design_fixture;

namespace {

using ShapeEdits = DesignTest;

// Returns the points by value, so a list taken before an edit can be compared with the outline
// after it.
std::vector<Vec2> OutlineOf(const O_DesignObject* o) {
    std::vector<Vec2> out;
    for (int32_t i = 0; i < o->OutlineCount(); ++i) out.push_back(*o->outline->At<Vec2>(i));
    return out;
}

// Builds the expected points from integers, which Fixed holds exactly, so whole-unit results can
// be compared with == and need no tolerance.
std::vector<Vec2> Whole(std::initializer_list<std::pair<int, int>> points) {
    std::vector<Vec2> out;
    for (auto [x, y] : points) out.push_back({x * FIXED_ONE, y * FIXED_ONE});
    return out;
}

// The points are (0, 0), (0, 10), (10, 10), (10, 0): clockwise with y up, the order for which
// PolygonOrientation answers 1. Edge i runs from point i to the next one.
O_DesignObject* Square(O_Object3D* root, uint16_t mode) {
    O_DesignObject* o = AddBox(root, 0, 0, 0, 10, 10, 4);
    o->SetOutlineMode(mode);
    return o;
}

// The corners lie 10 units from the centre (0, 0) and the edge midpoints 8.66 units. Since 8.66 is
// rounded, results are compared with a tolerance.
O_DesignObject* Hexagon(O_Object3D* root) {
    O_DesignObject* o = AddPrism(root, {{F(10), 0}, {F(5), F(-8.66)}, {F(-5), F(-8.66)}, {F(-10), 0},
                                        {F(-5), F(8.66)}, {F(5), F(8.66)}}, 0, 4);
    o->SetOutlineMode(OUTLINE_REGULAR);
    return o;
}

double Radius(const Vec2& p) { return std::hypot(FixedToDouble(p.x), FixedToDouble(p.y)); }

// The dragged corner takes the whole offset, and each neighbour follows in the one coordinate it
// shares with that corner. For corner 0 moved by (2, 3), point 1 takes x = 2 and point 3 takes y =
// 3, while the opposite corner stays.
TEST_F(ShapeEdits, RectangleCornersKeepTheRectangle) {
    struct Case { int16_t index; int dx, dy; std::vector<Vec2> expected; };
    const Case cases[] = {
        {0, 2, 3, Whole({{2, 3}, {2, 10}, {10, 10}, {10, 3}})},
        {1, 2, 3, Whole({{2, 0}, {2, 13}, {10, 13}, {10, 0}})},
        {2, -1, -1, Whole({{0, 0}, {0, 9}, {9, 9}, {9, 0}})},
    };
    for (const Case& c : cases) {
        // A new square for each case, because the edit changes the outline in place.
        O_DesignObject* o = Square(world->root, OUTLINE_RECTANGLE);
        EXPECT_EQ(o->EditPoint({c.dx * FIXED_ONE, c.dy * FIXED_ONE}, c.index), c.index);
        EXPECT_EQ(OutlineOf(o), c.expected) << c.index;
    }
}

TEST_F(ShapeEdits, ACornerDraggedAcrossReversesTheOrder) {
    O_DesignObject* o = Square(world->root, OUTLINE_RECTANGLE);
    // Corner 0 to (15, 0), beyond the opposite side: the winding flips.
    int16_t index = o->EditPoint({15 * FIXED_ONE, 0}, 0);
    // Moving corner 0 alone gives (15, 0), (15, 10), (10, 10), (10, 0), which runs the wrong way
    // round. The list is reversed to keep the winding, so the dragged corner is now number 3. A
    // caller has to go on with the returned index, not the one it passed in.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(OutlineOf(o), Whole({{10, 0}, {10, 10}, {15, 10}, {15, 0}}));
    EXPECT_EQ(PolygonOrientation(o->outline), 1);
}

// The dragged point sets a new radius and angle about the centre, and the other corners are placed
// from it. At (-10, 10) the radius is the root of 200, about 14.14.
TEST_F(ShapeEdits, RegularPolygonVertexDragKeepsItRegular) {
    O_DesignObject* o = Hexagon(world->root);
    int16_t index = o->DragMovePoint({0, F(10), 0}, 3);  // point 3 (-10, 0) to (-10, 10)
    std::vector<Vec2> p = OutlineOf(o);
    ASSERT_EQ(p.size(), 6u);
    const double r = std::sqrt(200.0);
    for (const Vec2& v : p) EXPECT_NEAR(Radius(v), r, 0.01);
    // The point is looked up by the returned index, since an edit may renumber the outline.
    EXPECT_NEAR(FixedToDouble(p[index].x), -10, 0.01);
    EXPECT_NEAR(FixedToDouble(p[index].y), 10, 0.01);
    EXPECT_EQ(PolygonOrientation(o->outline), 1);
}

TEST_F(ShapeEdits, RegularPolygonThroughTheCentreIsRefused) {
    O_DesignObject* o = Hexagon(world->root);
    const std::vector<Vec2> before = OutlineOf(o);
    // A radius of zero would collapse the polygon, so the outline is left alone. The return value
    // is still the index, 0, so it does not tell the caller that nothing happened.
    EXPECT_EQ(o->EditPoint({F(-10), 0}, 0), 0);  // point 0 (10, 0) onto the centre
    EXPECT_EQ(OutlineOf(o), before);
}

TEST_F(ShapeEdits, RegularPolygonEdgeDragTakesTheMidpointRadius) {
    O_DesignObject* o = Hexagon(world->root);
    // The midpoint of the dragged edge becomes the new distance of the corners. Edge 0 has its
    // midpoint at (7.5, -4.33), which is 8.66 from the centre, so even a drag of zero changes the
    // shape.
    EXPECT_EQ(o->DragEdge({0, 0, 0}, 0), 0);
    // A zero drag shrinks the circumradius to the former apothem.
    for (const Vec2& v : OutlineOf(o)) EXPECT_NEAR(Radius(v), 8.66, 0.02);
}

TEST_F(ShapeEdits, FreePolygonDrags) {
    O_DesignObject* o = Square(world->root, OUTLINE_FREE);
    EXPECT_EQ(o->DragMovePoint({F(1), F(2), 0}, 2), 2);
    EXPECT_EQ(OutlineOf(o), Whole({{0, 0}, {0, 10}, {11, 12}, {10, 0}}));
    // An edge drag moves both ends of the edge, here points 0 and 1.
    EXPECT_EQ(o->DragEdge({F(-1), 0, 0}, 0), 0);
    EXPECT_EQ(OutlineOf(o), Whole({{-1, 0}, {-1, 10}, {11, 12}, {10, 0}}));
    // The point goes in behind point 3, on the edge that closes the outline, and so becomes number
    // 4. The return value is the index passed in, not that of the new point.
    EXPECT_EQ(o->DragAddPoint({F(5), F(-2), 0}, 3), 3);
    EXPECT_EQ(OutlineOf(o), Whole({{-1, 0}, {-1, 10}, {11, 12}, {10, 0}, {5, -2}}));
    Vec3 deleted{};
    // The position of the deleted point comes back through the first argument.
    EXPECT_EQ(o->DragDeletePoint(&deleted, 4), 4);
    EXPECT_EQ(deleted, (Vec3{F(5), F(-2), 0}));
    // A depth in the drag moves the range instead.
    O_DesignObject* p = Square(world->root, OUTLINE_FREE);
    p->DragMovePoint({0, 0, F(3)}, 0);
    // The depth is subtracted from both ends: a drag of 3 turns the range 0 to 4 into -3 to 1, and
    // its length stays 4.
    EXPECT_EQ(p->z0, F(-3));
    EXPECT_EQ(p->z1, F(1));
}

TEST_F(ShapeEdits, RectangleEdgesMoveAcross) {
    O_DesignObject* o = Square(world->root, OUTLINE_RECTANGLE);
    // Edge 1 runs (0, 10) to (10, 10): only the v part moves it.
    EXPECT_EQ(o->DragEdge({F(4), F(2), 0}, 1), 1);
    EXPECT_EQ(OutlineOf(o), Whole({{0, 0}, {0, 12}, {10, 12}, {10, 0}}));
}

TEST_F(ShapeEdits, DeletingFromATriangleIsRefused) {
    O_DesignObject* t = AddPrism(world->root, {{0, 0}, {0, F(10)}, {F(10), 0}}, 0, 2);
    Vec3 out{};
    // An outline needs at least three points. This refusal does show in the result, as -1, and the
    // outline keeps its points.
    EXPECT_EQ(t->DragDeletePoint(&out, 0), -1);
    EXPECT_EQ(t->OutlineCount(), 3);
}

TEST_F(ShapeEdits, RangeEndsAndOrigin) {
    O_DesignObject* o = Square(world->root, OUTLINE_FREE);
    // The vectors serve as input and output. Their z values are the new ends themselves, not
    // offsets, and are exchanged for the old ones.
    Vec3 a{0, 0, F(-1)}, b{0, 0, F(6)};
    EXPECT_EQ(o->DragRangeEnd(&a, &b), 0);
    EXPECT_EQ(o->z0, F(-1));
    EXPECT_EQ(o->z1, F(6));
    EXPECT_EQ(a.z, 0);  // the previous ends come back
    EXPECT_EQ(b.z, F(4));

    O_DesignObject* m = Square(world->root, OUTLINE_FREE);
    m->DragMoveOrigin({F(5), F(5), F(1)});
    EXPECT_EQ(m->worldPlacement->GetPosition(), (Vec3{F(5), F(5), F(1)}));
    // The placement moves by (5, 5, 1), and the outline and range move back by the same amount:
    // point (0, 0) becomes (-5, -5) and z0 becomes -1.
    EXPECT_EQ(OutlineOf(m), Whole({{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}));
    EXPECT_EQ(m->z0, F(-1));
    // The shape stays where it was.
    EXPECT_EQ(m->worldBox[0], 0);
    EXPECT_EQ(m->worldBox[3], 10);
}

TEST_F(ShapeEdits, FaceProjectionAndNormals) {
    O_DesignObject* o = Square(world->root, OUTLINE_FREE);
    int32_t top = -1;
    // The top face is found by its normal, so the test does not depend on how the surfaces are
    // numbered. A normal of unit length is stored as 256, hence the limit of 200; a surface may
    // have no face record.
    for (int32_t s = 0; s < o->SurfaceCount(); ++s) {
        const O_Face* f = o->FindFaceRecord(s);
        if (f && f->worldNormal[2] > 200) top = s;
    }
    ASSERT_GE(top, 0);
    Vec3 n;
    o->FaceNormal(&n, top);
    EXPECT_EQ(n, (Vec3{0, 0, 256 * FIXED_ONE}));
    Vec3 out;
    o->ProjectOntoFace(&out, {F(3), F(3), F(7)}, top);
    // The point drops straight onto the plane of the top face, z = 4.
    EXPECT_EQ(out, (Vec3{F(3), F(3), F(4)}));
    // An unknown face number leaves the point as it was and gives a zero normal.
    o->ProjectOntoFace(&out, {F(3), F(3), F(7)}, 999);
    EXPECT_EQ(out, (Vec3{F(3), F(3), F(7)}));
    o->FaceNormal(&n, 999);
    EXPECT_EQ(n, (Vec3{0, 0, 0}));
    // No plane through collinear points: no offset rather than a wild one.
    O_DesignObject::PerpendicularOffset(&out, {F(1), F(2), F(3)}, 0, 0, 0, F(5));
    EXPECT_EQ(out, (Vec3{0, 0, 0}));
    // The point is at 30000 and the plane term adds another 30000, so the offset would be -60000.
    // That is outside the 16.16 range, and without the limit it would wrap round to a wrong value.
    O_DesignObject::PerpendicularOffset(&out, {0, 0, F(30000)}, 0, 0, FIXED_ONE, F(30000));
    EXPECT_EQ(out.z, F(-32768));  // held to the Fixed range
}

TEST_F(ShapeEdits, OrientationTests) {
    O_DesignObject* o = AddBox(world->root, 0, 0, 0, 10, 10, 10);
    EXPECT_EQ(o->TestOrientation(1), 1);
    EXPECT_EQ(o->TestOrientation(2), 0);
    // Writing the ends directly gives a range that runs downwards, which swaps the answers for 1
    // and 2.
    o->z0 = F(10), o->z1 = 0;
    EXPECT_EQ(o->TestOrientation(1), 0);
    EXPECT_EQ(o->TestOrientation(2), 1);
    EXPECT_EQ(o->TestOrientation(3), 1);
}

TEST_F(ShapeEdits, FittingWithoutFeaturesKeepsTheOutline) {
    O_DesignObject* o = Square(world->root, OUTLINE_FREE);
    const std::vector<Vec2> before = OutlineOf(o);
    EXPECT_EQ(o->FitOutlineToFeatures(), 0);
    EXPECT_EQ(OutlineOf(o), before);
    EXPECT_EQ(o->worldPlacement->GetPosition(), (Vec3{0, 0, 0}));
}

TEST_F(ShapeEdits, DragTranslateGoesThroughTheParent) {
    O_DesignObject* room = AddBox(world->root, 0, 0, 0, 20, 20, 10);
    O_DesignObject* box = AddBox(room, 2, 2, 0, 4, 4, 2);
    room->SetScale({2 * FIXED_ONE, 2 * FIXED_ONE, 2 * FIXED_ONE});
    const int16_t before = box->worldBox[0];
    // The offset is in world units. The room doubles its contents, so the box has to move by only
    // 2 in the room's own units; applying 4 there would shift the world box by 8.
    box->DragTranslate({F(4), 0, 0});
    EXPECT_EQ(box->worldBox[0], before + 4);
}

}  // namespace

#include "world/visit_order.h"

namespace {

// Records the drawing layer's lines.
std::vector<std::pair<int, int>> lines;
// The first function records a move as the marker (-1, -1) followed by the point, the second
// records a line as its end point alone. A closed outline of n points therefore gives n + 2
// entries.
const DesignDrawingTable RECORDING = {
    nullptr, nullptr, nullptr, nullptr, nullptr,
    [](int16_t x, int16_t y) { lines.push_back({-1, -1}), lines.push_back({x, y}); },
    [](int16_t x, int16_t y) { lines.push_back({x, y}); },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

TEST_F(ShapeEdits, MoveFeedbackDrawsTheOutlineMoved) {
    O_DesignObject* o = AddBox(world->root, 0, 0, 0, 4, 4, 2);
    EnsureAll();
    OrthoView& top = View(1);
    o->SetHitKind(HIT_BODY);
    ViewOutline* record = o->RecordFor(&top);
    OutlineItem item;
    o->FillItem(&item, &top);
    // The feedback draws from the record's pixel points, which Project works out from the item.
    record->Project(&item);
    DesignDrawingTable previous = InstallDesignDrawing(RECORDING);
    lines.clear();
    EXPECT_EQ(o->DragFeedback({13, 7}, {10, 10}, {0, 0}, 0, &top), 1);
    InstallDesignDrawing(previous);
    // Corners (0,0) (0,4) (4,4) (4,0) at pixels (32,24) (32,16) (40,16) (40,24), moved by (3, -3).
    const std::vector<std::pair<int, int>> expected = {{-1, -1}, {43, 21}, {35, 21}, {35, 13}, {43, 13}, {43, 21}};
    EXPECT_EQ(lines, expected);
}

TEST_F(ShapeEdits, ResizeFeedbackByRecordKind) {
    O_DesignObject* o = AddBox(world->root, 0, 0, 0, 4, 4, 2);
    O_DesignObject* child = AddBox(o, 1, 1, 2, 2, 2, 3);
    EnsureAll();
    auto project = [&](O_DesignObject* which, OrthoView& v) {
        OutlineItem item;
        which->FillItem(&item, &v);
        which->RecordFor(&v)->Project(&item);
    };
    OrthoView& top = View(1);
    project(o, top);
    project(child, top);
    o->SetHitKind(HIT_BODY);
    child->SetHitKind(HIT_BODY);
    DesignDrawingTable previous = InstallDesignDrawing(RECORDING);
    // A footprint moves by the offset, and its children with it unless Ctrl is held.
    lines.clear();
    EXPECT_EQ(o->ResizeFeedback({13, 7}, {10, 10}, {0, 0}, 0, &top), 1);
    const std::vector<std::pair<int, int>> moved = {{-1, -1}, {43, 21}, {35, 21}, {35, 13}, {43, 13}, {43, 21}};
    // Six entries for the box, which comes first, and six for its child.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ((std::vector<std::pair<int, int>>(lines.begin(), lines.begin() + 6)), moved);
    lines.clear();
    EXPECT_EQ(o->ResizeFeedback({13, 7}, {10, 10}, {0, 0}, DRAG_FLAG_CTRL, &top), 1);
    EXPECT_EQ(lines, moved);
    // A profile not hit on an edge shows itself unmoved.
    OrthoView& front = View(3);
    project(o, front);
    ViewOutline* profile = o->RecordFor(&front);
    ASSERT_EQ(profile->kind, OUTLINE_PROFILE);
    lines.clear();
    EXPECT_EQ(o->ResizeFeedback({13, 7}, {10, 10}, {0, 0}, 0, &front), 1);
    ASSERT_EQ(lines.size(), size_t(profile->OutlineCount() + 2));
    const Point first = profile->OutlinePoint(0);
    // Entry 0 is the marker and entry 1 the move to the last point, so the line to outline point 0
    // is entry 2.
    EXPECT_EQ(lines[2], (std::pair<int, int>{first.x, first.y}));
    InstallDesignDrawing(previous);
}

// Counts faces and notes the objects in the order the walk reaches them. Each feature is stored
// with the number of faces begun so far, which shows the face it was sent with.
struct CountingWriter : O_ExportWriter {
    int16_t SortsChildren() override { return 1; }
    // The arguments point to elements of a list of object pointers, hence the extra level in the
    // casts. A negative result puts a first.
    int16_t ComparesChildren(const void* a, const void* b) override {
        // Higher boxes first.
        const O_Object3D* x = *static_cast<O_Object3D* const*>(a);
        const O_Object3D* y = *static_cast<O_Object3D* const*>(b);
        return x->worldBox[2] > y->worldBox[2] ? -1 : (x->worldBox[2] < y->worldBox[2] ? 1 : 0);
    }
    void BeginObject(O_Object3D* o) override { order.push_back(o); }
    void BeginFace(O_Face*) override { ++faces; }
    void Feature(O_Array*, Colour, uint16_t, int16_t side, int16_t shared) override {
        features.push_back({faces, side});
    }
    std::vector<O_Object3D*> order;
    int faces = 0;
    std::vector<std::pair<int, int16_t>> features;  // (faces begun so far, side)
};

TEST_F(ShapeEdits, ExportWalkVisitsInTheWritersOrder) {
    O_DesignObject* low = AddBox(world->root, 0, 0, 0, 2, 2, 2);
    O_DesignObject* high = AddBox(world->root, 0, 0, 5, 2, 2, 7);
    AddGroup(world->root);
    // A feature on the outside of one of low's faces goes out with that face.
    const O_Face* face = low->FindFaceRecord(0);
    ASSERT_NE(face, nullptr);
    O_Surface* surface = low->GetSurface(0);
    O_Feature* feature = surface->NewFeature();
    feature->Init();
    O_Array* triangle = Outline({{0, 0}, {0, F(1)}, {F(1), 0}});
    feature->MakePolygon(triangle, 0, 0);
    triangle->Destroy();
    surface->AddFeature(feature, 2);
    CountingWriter* writer = new CountingWriter;
    Root(world)->ExportTo(writer);
    // The box with its bottom at 5 comes before the one at 0, although it was added second. The
    // empty group and the root do not appear.
    EXPECT_EQ(writer->order, (std::vector<O_Object3D*>{high, low}));
    EXPECT_EQ(writer->faces, 12);
    ASSERT_EQ(writer->features.size(), 1u);
    // The upper box accounts for faces 1 to 6, so a count above 6 means that the feature came
    // while the lower box was being written.
    EXPECT_GT(writer->features[0].first, 6);  // during one of low's faces
    EXPECT_EQ(writer->features[0].second, 2);
    writer->Destroy();
}

}  // namespace

namespace {

// Here the vectors are added to what is there, unlike in DragRangeEnd: z1 goes from 4 by 3 to 7.
// The x of the first vector lands in dx0 and the y of the second in dy1.
TEST_F(ShapeEdits, RangeAndApexFollowTheirVectors) {
    O_DesignObject* o = AddBox(world->root, 0, 0, 0, 10, 10, 4);
    EXPECT_EQ(o->DragRangeAndApex({F(1), 0, F(-1)}, {0, F(2), F(3)}), 0);
    EXPECT_EQ(o->z0, F(-1));
    EXPECT_EQ(o->z1, F(7));
    EXPECT_EQ(o->dx0, F(1));
    EXPECT_EQ(o->dy1, F(2));
}

TEST_F(ShapeEdits, ProfileEdgeFeedbackMovesOnlyAlongTheAxis) {
    O_DesignObject* o = AddBox(world->root, 0, 0, 0, 4, 4, 2);
    EnsureAll();
    OrthoView& front = View(3);
    ViewOutline* record = o->RecordFor(&front);
    ASSERT_EQ(record->kind, OUTLINE_PROFILE);
    OutlineItem item;
    o->FillItem(&item, &front);
    record->Project(&item);
    o->SetHitKind(HIT_EDGE);
    o->hitIndex = 1;  // the top edge, from B + ring to A + ring... any edge of the profile
    DesignDrawingTable previous = InstallDesignDrawing(RECORDING);
    lines.clear();
    o->DragFeedback({15, 2}, {10, 10}, {0, 0}, 0, &front);
    InstallDesignDrawing(previous);
    // Axis 3: only the vertical part of the drag remains.
    ASSERT_FALSE(lines.empty());
    const Point p1 = record->OutlinePoint(1), p2 = record->OutlinePoint(2);
    bool moved = false;
    // The drag is (5, -8). At least one end of edge 1 has to appear 8 pixels higher with its h
    // unchanged.
    for (auto [x, y] : lines) moved = moved || (x == p1.x && y == p1.y - 8) || (x == p2.x && y == p2.y - 8);
    EXPECT_TRUE(moved);
    // Had the sideways part been applied too, point 1 would have been drawn 5 pixels to the right.
    for (auto [x, y] : lines) EXPECT_NE(x, p1.x + 5);
}

}  // namespace
