#include "core/predicates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr Fixed F(double v) { return Fixed(v * 65536.0); }

TEST(PointSide, TableOfCases) {
    struct Case {
        Point p, a, b;
        int16_t side, loose;
    } cases[] = {
        {{0, 5}, {0, 0}, {10, 0}, 0, 0},     // cross > 0
        {{0, -5}, {0, 0}, {10, 0}, 1, 1},    // cross < 0
        {{0, 0}, {0, 0}, {10, 0}, 3, 3},     // p = a
        {{10, 0}, {0, 0}, {10, 0}, 2, 3},    // p = b is only collinear (loosely ahead)
        {{4, 4}, {3, 3}, {3, 3}, 3, 3},      // a = b
        {{3, 3}, {3, 3}, {3, 3}, 3, 3},
        {{-5, 0}, {0, 0}, {10, 0}, 2, 2},    // collinear behind a
        {{25, 0}, {0, 0}, {10, 0}, 2, 3},    // collinear ahead, beyond b
        {{0, 7}, {0, 0}, {0, 3}, 2, 3},      // ahead on a vertical segment
        {{0, -7}, {0, 0}, {0, 3}, 2, 2},
        // Spans whose cross product does not fit 32 bits.
        {{-32000, 32000}, {-32000, -32000}, {32000, 32000}, 0, 0},
        {{32000, -32000}, {-32000, -32000}, {32000, 32000}, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointSide(c.p, c.a, c.b), c.side) << c.p.x << "," << c.p.y;
        EXPECT_EQ(PointSideLoose(c.p, c.a, c.b), c.loose) << c.p.x << "," << c.p.y;
    }
}

TEST(FixedTurn, TableOfCases) {
    struct Case {
        double x0, y0, x1, y1, x2, y2;
        int16_t turn;
    } cases[] = {
        {1, 0, 0, 0, 0, 1, 1},
        {0, 1, 0, 0, 1, 0, 0},
        {2, 2, 0, 0, 1, 1, 2},        // collinear
        {0, 0, 0, 0, 1, 1, 3},        // first point repeats the middle one
        {1, 1, 0, 0, 0, 0, 3},        // last point repeats it
        {0.5, 0.25, 0.125, 0.125, 0.75, 0.5, 1},
        // Both products share the negative high part -2, one a whole number:
        // -2.0 > -2.5.
        {2, -1, 0, 0, 2.5, -1, 1},
        {2.5, -1, 0, 0, 2, -1, 0},
        // One product through the 1.0 shortcut: 5 x 1 > 2 x 2.
        {5, 2, 0, 0, 2, 1, 1},
        // Whole-number triangle far from the origin.
        {1000, 1000, 1001, 1000, 1001, 1001, 0},
        {1001, 1001, 1001, 1000, 1000, 1000, 1},
        // Products beyond the 16.16 range still compare exactly.
        {-30000, 0, 0, 0, 0, 30000, 0},
        {30000, 0, 0, 0, 0, 30000, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedTurn(F(c.x0), F(c.y0), F(c.x1), F(c.y1), F(c.x2), F(c.y2)), c.turn)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

int16_t Orientation(std::vector<Vec2> pts) { return PolygonOrientation(pts.data(), int32_t(pts.size())); }

std::vector<Vec2> Points(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<Vec2> v;
    for (auto [x, y] : xy) v.push_back({F(x), F(y)});
    return v;
}

TEST(PolygonOrientation, DirectionsAndDegenerateLists) {
    auto square = Points({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_EQ(Orientation(square), 1);
    EXPECT_EQ(FixedTurn(F(1), 0, 0, 0, 0, F(1)), 1);  // the same direction
    std::reverse(square.begin(), square.end());
    EXPECT_EQ(Orientation(square), 0);

    auto hexagon = Points({{2, 0}, {4, 1}, {4, 3}, {2, 4}, {0, 3}, {0, 1}});
    EXPECT_EQ(Orientation(hexagon), 0);
    std::rotate(hexagon.begin(), hexagon.begin() + 2, hexagon.end());
    EXPECT_EQ(Orientation(hexagon), 0);  // any starting vertex
    std::reverse(hexagon.begin(), hexagon.end());
    EXPECT_EQ(Orientation(hexagon), 1);

    EXPECT_EQ(Orientation(Points({{0, 0}, {1, 1}})), -1);
    EXPECT_EQ(Orientation({}), -1);
    EXPECT_EQ(Orientation(Points({{0, 0}, {1, 0}, {0, 1}})), FixedTurn(0, 0, F(1), 0, 0, F(1)));
}

// Lowest also leftmost and highest also rightmost: vertices are dropped until
// the extremes separate, here down to a triangle.
TEST(PolygonOrientation, CoincidingExtremesDropVertices) {
    auto quad = Points({{0, 0}, {5, 1}, {10, 10}, {4, 9}});
    EXPECT_EQ(Orientation(quad), FixedTurn(F(5), F(1), F(10), F(10), F(4), F(9)));
    EXPECT_EQ(Orientation(quad), 0);
    std::reverse(quad.begin(), quad.end());
    EXPECT_EQ(Orientation(quad), 1);
}

// Points on one vertical or horizontal line have fewer than three distinct
// extremes: no direction, and nothing read beyond the extreme list.
TEST(PolygonOrientation, PointsOnOneAxisLineGiveCollinear) {
    EXPECT_EQ(Orientation(Points({{0, 0}, {0, 1}, {0, 2}, {0, 3}})), 2);
    EXPECT_EQ(Orientation(Points({{0, 1}, {0, 0}, {0, 3}, {0, 2}})), 2);
    EXPECT_EQ(Orientation(Points({{1, 0}, {0, 0}, {2, 0}, {3, 0}})), 2);
    EXPECT_EQ(Orientation(Points({{5, 5}, {5, 5}, {5, 5}, {5, 5}})), 2);
}

TEST(PointNearSegment, BoxThenOneAxisDistance) {
    struct Case {
        int16_t px, py, x1, y1, x2, y2;
        int16_t near;
    } cases[] = {
        {5, 3, 0, 0, 10, 0, 1},
        {5, 6, 0, 0, 10, 0, 0},      // outside the 3-pixel box
        {12, 0, 0, 0, 10, 0, 0},     // on a horizontal segment's extension: rejected
        {14, 0, 0, 0, 10, 0, 0},     // 4 beyond the end: the box rejects it
        {2, 12, 0, 0, 0, 10, 1},     // beside a vertical segment's end
        {0, 14, 0, 0, 0, 10, 0},
        {5, 9, 0, 0, 10, 10, 1},     // vertical offset 4 from a diagonal
        {5, 11, 0, 0, 10, 10, 0},
        {-2, 1, 0, 0, 10, 10, 1},    // left of the x range: horizontal offset
        {0, 3, -32000, -32000, 32000, 32000, 1},  // products beyond 32 bits
        {0, 9, -32000, -32000, 32000, 32000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointNearSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.near)
            << c.px << "," << c.py << " to " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

TEST(Perpendiculars, FootAndVector) {
    auto foot = [](int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
        Point p = FootOfPerpendicular(px, py, x1, y1, x2, y2);
        return std::pair<int, int>(p.x, p.y);
    };
    EXPECT_EQ(foot(7, 9, 3, 0, 3, 20), std::make_pair(3, 9));   // vertical line first
    EXPECT_EQ(foot(7, 9, 3, 3, 3, 3), std::make_pair(3, 9));    // x1 = x2 wins over y1 = y2
    EXPECT_EQ(foot(7, 9, 0, 2, 20, 2), std::make_pair(7, 2));
    EXPECT_EQ(foot(0, 10, 0, 0, 10, 10), std::make_pair(5, 5));
    EXPECT_EQ(foot(0, 9, 0, 0, 10, 10), std::make_pair(4, 4));      // 4.5 truncated
    EXPECT_EQ(foot(0, -9, 0, 0, -10, -10), std::make_pair(-4, -4)); // toward zero
    EXPECT_EQ(foot(10, 0, 0, 0, 4, 2), std::make_pair(8, 4));

    Vec2 v;
    PerpendicularToLine(&v, F(1), F(7), F(3), F(0), F(3), F(20));
    EXPECT_EQ(v, (Vec2{F(2), 0}));
    PerpendicularToLine(&v, F(1), F(7), F(0), F(2), F(20), F(2));
    EXPECT_EQ(v, (Vec2{0, F(-5)}));
    PerpendicularToLine(&v, 0, F(1), 0, 0, F(1), F(1));
    EXPECT_EQ(v, (Vec2{F(0.5), F(-0.5)}));
    PerpendicularToLine(&v, F(10), 0, 0, 0, F(4), F(2));
    EXPECT_EQ(v, (Vec2{F(-2), F(4)}));
}

TEST(InsertionKeepsTurn, ChainTurns) {
    const Point a{0, 0}, b{10, 0}, c{10, 10}, d{0, 10};
    EXPECT_EQ(InsertionKeepsTurn(a, b, d, c, {12, 5}), 1);  // bulges outward
    EXPECT_EQ(InsertionKeepsTurn(a, b, d, c, {5, 5}), 0);   // folds inward
    EXPECT_EQ(InsertionKeepsTurn(a, b, d, c, {10, 5}), 1);  // on the edge: collinear
    // The mirrored chain turns the other way; the outward point keeps it.
    const Point ma{0, 0}, mb{-10, 0}, mc{-10, 10}, md{0, 10};
    EXPECT_EQ(InsertionKeepsTurn(ma, mb, md, mc, {-12, 5}), 1);
    EXPECT_EQ(InsertionKeepsTurn(ma, mb, md, mc, {-5, 5}), 0);
    // b = c: only the first test counts.
    EXPECT_EQ(InsertionKeepsTurn(a, b, d, b, {3, 7}), 1);
    EXPECT_EQ(InsertionKeepsTurn(a, b, d, b, a), 0);
    EXPECT_EQ(PointInTriangle(a, b, d, c, {5, 5}), InsertionKeepsTurn(a, b, d, c, {5, 5}));
}

TEST(SameSideTest, GroupsMustAgree) {
    const Point p1{20, 15}, p2{10, 5}, p3{15, 20}, p4{10, 20}, p5{0, 10}, p6{0, 5};
    EXPECT_EQ(SameSideTest(p1, p2, p3, p4, p5, p6), 1);
    EXPECT_EQ(SameSideTest(p1, p2, {5, 20}, p4, p5, p6), 0);  // the third group flips
    EXPECT_EQ(SameSideTest(p1, p2, p3, p2, p5, p6), 0);       // a 3 fails its group
}

}  // namespace

#include "core/array.h"
#include "world/face.h"

namespace {

O_Array* NewArray(int32_t elementSize, int32_t step = 4) {
    O_Array* a = new O_Array;
    EXPECT_EQ(a->Init(0, elementSize, step), 0);
    return a;
}

TEST(PolygonOrientation, ArrayIsLeftAsItWas) {
    O_Array* list = NewArray(sizeof(Vec2));
    for (auto p : Points({{0, 0}, {5, 1}, {10, 10}, {4, 9}})) list->Append(&p);
    EXPECT_EQ(PolygonOrientation(list), 0);
    EXPECT_EQ(list->Count(), 4);  // the scratch copy lost a vertex, not the list
    EXPECT_EQ(list->LockCount(), 0);
    EXPECT_EQ(list->At<Vec2>(0)->x, 0);
    list->Destroy();
}

// A face of four vertices of an object; the world vertices are a fake list.
class ProjectFace : public ::testing::Test {
protected:
    void SetUp() override {
        face = new O_Face;
        face->vertexIndices = NewArray(sizeof(uint16_t));
        for (uint16_t i : {2, 0, 1}) face->vertexIndices->Append(&i);
        vertices = NewArray(sizeof(Vec3));
        for (Vec3 v : {Vec3{F(1), F(2), F(3)}, Vec3{F(4), F(5), F(6)}, Vec3{F(7), F(8), F(9)}})
            vertices->Append(&v);
        target = NewArray(sizeof(Vec2));
    }
    void TearDown() override {
        face->vertexIndices->Destroy();
        face->Destroy();
        vertices->Destroy();
        target->Destroy();
    }
    void SetNormal(int16_t x, int16_t y, int16_t z) {
        face->worldNormal[0] = x;
        face->worldNormal[1] = y;
        face->worldNormal[2] = z;
    }
    O_Face* face = nullptr;
    O_Array* vertices = nullptr;
    O_Array* target = nullptr;
};

TEST_F(ProjectFace, AxisFromTheNormalTiesGoToXThenY) {
    struct Case {
        int16_t nx, ny, nz, axis;
    } cases[] = {{5, 5, 5, 1}, {-3, 2, 1, 1}, {0, -9, 9, 2}, {1, -2, 2, 2}, {1, 2, -3, 3}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        SetNormal(c.nx, c.ny, c.nz);
        int16_t axis = PROJECT_CHOOSE;
        EXPECT_EQ(ProjectFaceToPlane({face, vertices}, target, &axis), 0);
        EXPECT_EQ(axis, c.axis) << c.nx << " " << c.ny << " " << c.nz;
    }
}

TEST_F(ProjectFace, KeepsTheTwoOtherAxesInFaceOrder) {
    SetNormal(0, 0, 100);
    int16_t axis = PROJECT_DROP_Y;  // a code chosen earlier is reused, whatever the normal
    ASSERT_EQ(ProjectFaceToPlane({face, vertices}, target, &axis), 0);
    EXPECT_EQ(axis, PROJECT_DROP_Y);
    ASSERT_EQ(target->Count(), 3);
    EXPECT_EQ(*target->At<Vec2>(0), (Vec2{F(9), F(7)}));  // (z, x) of vertex 2
    EXPECT_EQ(*target->At<Vec2>(1), (Vec2{F(3), F(1)}));
    EXPECT_EQ(*target->At<Vec2>(2), (Vec2{F(6), F(4)}));
    axis = PROJECT_DROP_X;
    ProjectFaceToPlane({face, vertices}, target, &axis);
    EXPECT_EQ(*target->At<Vec2>(3), (Vec2{F(8), F(9)}));  // appended after
    axis = PROJECT_DROP_Z;
    ProjectFaceToPlane({face, vertices}, target, &axis);
    EXPECT_EQ(*target->At<Vec2>(6), (Vec2{F(7), F(8)}));
    EXPECT_EQ(face->vertexIndices->LockCount(), 0);
    EXPECT_EQ(vertices->LockCount(), 0);
}

TEST_F(ProjectFace, RefusalsAreReported) {
    int16_t axis = PROJECT_DROP_Z;
    Vec2 filler{};
    while (target->Count() < target->Capacity()) target->Append(&filler);
    target->Lock();  // a locked, full target cannot grow
    EXPECT_EQ(ProjectFaceToPlane({face, vertices}, target, &axis), ARRAY_LOCKED);
    target->Unlock();
    uint16_t beyond = 3;
    face->vertexIndices->Append(&beyond);
    EXPECT_EQ(ProjectFaceToPlane({face, vertices}, target, &axis), ARRAY_BAD_INDEX);
    EXPECT_EQ(vertices->LockCount(), 0);
}

}  // namespace
