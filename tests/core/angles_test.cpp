/*
 * Checks integer trigonometry in degrees and the screen geometry that goes with it against values
 * worked out by hand. The sine table and the two angle conversions come first, then regular
 * polygons, rectangles made from corners, rotated boxes and colour brightness. In screen
 * coordinates y grows downward, so a quarter turn from 0 points to negative y. PolygonPoints
 * copies a returned list into a vector and destroys the list, and ExpectPoints compares two such
 * vectors. The drawing tests need a DrawingRecorder alive before the drawing call, then compare
 * the calls it collected.
 */
#include "core/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/array.h"
#include "core/drawing_seam.h"
#include "core/utilities.h"

namespace {

using Call = DrawingRecorder::Call;

TEST(DegreeTableTest, TruncatedSinesWithTwoHandSetEntries) {
    for (int i = 0; i <= 360; ++i) {
        // The cast truncates toward zero, so a product just under a whole number drops to the one
        // below: 30 degrees gives 63, not 64.
        int expected = int(128.0 * std::sin(i * 3.141592653589793 / 180.0));
        // The product reaches 128 at 90 degrees and -128 at 270, and the clamp brings these to 127
        // and -127.
        expected = std::max(-127, std::min(127, expected));
        if (i == 150) expected = 64;
        if (i == 210) expected = -63;
        EXPECT_EQ(DEGREE_SINES[i], expected) << i;
    }
    // The overrides break the symmetry with 30 and 330.
    EXPECT_EQ(DEGREE_SINES[30], 63);
    EXPECT_EQ(DEGREE_SINES[330], -64);
    EXPECT_EQ(DEGREE_SINES[90], 127);
    EXPECT_EQ(DEGREE_SINES[270], -127);
}

// DegreeSinCos returns the cosine and also writes it beside the sine, so each case checks the
// cosine twice. Angles outside one turn fold back: 450 - 360 is 90, with sine 127.
TEST(DegreeTableTest, DegreeSinCos) {
    struct Case {
        int32_t degrees;
        int16_t sine, cosine;
    } cases[] = {
        {0, 0, 127},   {90, 127, 0},  {180, 0, -127}, {270, -127, 0}, {360, 0, 127},
        {450, 127, 0}, {-90, -127, 0}, {720, 0, 127},  {-360, 0, 127}, {30, 63, 110},
    };
    for (const Case& c : cases) {
        // 99 is none of the expected values, so an output left unwritten fails the comparison.
        int16_t s = 99, co = 99;
        EXPECT_EQ(DegreeSinCos(c.degrees, &s, &co), c.cosine) << c.degrees;
        EXPECT_EQ(s, c.sine) << c.degrees;
        EXPECT_EQ(co, c.cosine) << c.degrees;
    }
}

// Angles outside -360..720 used to index past the table.
TEST(DegreeTableTest, AnyAngleFoldsLikeItsRemainder) {
    // The second angle is the first modulo 360, made non-negative. INT32_MIN leaves a remainder of
    // -128, and -128 + 360 is 232.
    struct Case {
        int32_t degrees, same;
    } cases[] = {{1000, 280}, {-1000, 80}, {1080, 0}, {-721, 359}, {INT32_MIN, 232}, {INT32_MAX, 127}};
    for (const Case& c : cases) {
        int16_t s1, c1, s2, c2;
        DegreeSinCos(c.degrees, &s1, &c1);
        DegreeSinCos(c.same, &s2, &c2);
        EXPECT_EQ(s1, s2) << c.degrees;
        EXPECT_EQ(c1, c2) << c.degrees;
    }
}

// The angle runs from the positive x axis toward negative y. The vector (1, 1) points down and
// right, which is -45 and folds to 315. The zero vector has no direction and gives 270, the same
// as straight down.
TEST(DegreeTableTest, DegreesFromVector) {
    struct Case {
        int32_t dx, dy;
        int16_t degrees;
    } cases[] = {
        {0, 0, 270},  {0, 5, 270},   {5, 0, 0},    {0, -5, 90},  {-5, 0, 180},
        {1, 1, 315},  {-1, 1, 225},  {1, -1, 45},
        {100, 102, 315},  // -45.57 truncates toward zero to -45 before the fold
    };
    for (const Case& c : cases) EXPECT_EQ(DegreesFromVector(c.dx, c.dy), c.degrees) << c.dx << "," << c.dy;
}

// The caller owns the list that RegularPolygonPoints returns, so the points are copied out before
// it is destroyed. An ASSERT cannot be used in a function that returns a value, hence EXPECT_NE
// followed by a separate null test.
std::vector<Point> PolygonPoints(int16_t n, int16_t cx, int16_t cy, int16_t radius, int32_t start) {
    O_Array* list = RegularPolygonPoints(n, cx, cy, radius, start);
    EXPECT_NE(list, nullptr);
    std::vector<Point> points;
    if (!list) return points;
    for (int32_t i = 0; i < list->Count(); ++i) points.push_back(*list->At<Point>(i));
    list->Destroy();
    return points;
}

void ExpectPoints(const std::vector<Point>& got, const std::vector<Point>& expected) {
    // The loop indexes expected by the size of got, so unequal sizes must stop here.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x) << "point " << i;
        EXPECT_EQ(got[i].y, expected[i].y) << "point " << i;
    }
}

TEST(RegularPolygonTest, SquareRoundsWithArithmeticShift) {
    ExpectPoints(PolygonPoints(4, 100, 100, 128, 0), {{227, 100}, {100, -27}, {-27, 100}, {100, 227}});
    // The helper hides the list, so its grow step and element size are checked on a second one.
    O_Array* list = RegularPolygonPoints(4, 0, 0, 10, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GrowStep(), 4);
    EXPECT_EQ(list->ElementSize(), int32_t(sizeof(Point)));
    list->Destroy();
}

TEST(RegularPolygonTest, AngleAccumulatesByAddition) {
    // 7 x (360 / 21) adds up to 119.99999999999999, which truncates to 119:
    // sine 111 and cosine -62 rather than 110 and -63 at 120.
    std::vector<Point> points = PolygonPoints(21, 0, 0, 100, 0);
    ASSERT_EQ(points.size(), 21u);
    // -62 x 100 / 128 is -48.4 and 111 x 100 / 128 is 86.7, giving (-48, -87). The values at 120
    // degrees would give (-49, -86) instead.
    EXPECT_EQ(points[7].x, -48);
    EXPECT_EQ(points[7].y, -87);
}

TEST(RegularPolygonTest, StartAnglesOfAnySize) {
    // A start of 700 used to reach 880 - 360 = 520 on the second point.
    ExpectPoints(PolygonPoints(2, 0, 0, 100, 700), PolygonPoints(2, 0, 0, 100, 340));
    ExpectPoints(PolygonPoints(3, 5, 5, 100, -20), PolygonPoints(3, 5, 5, 100, 340));
    ExpectPoints(PolygonPoints(3, 5, 5, 100, 360 * 5 + 10), PolygonPoints(3, 5, 5, 100, 10));
}

TEST(RegularPolygonTest, NoPointsGivesAnEmptyList) {
    // Zero and negative counts both give a real list that the caller must destroy, with a grow
    // step of 1 instead of n.
    for (int16_t n : {0, -3}) {
        O_Array* list = RegularPolygonPoints(n, 0, 0, 10, 0);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Count(), 0);
        EXPECT_EQ(list->GrowStep(), 1);
        list->Destroy();
    }
}

TEST(ScreenRectTest, CornersClipAndFrame) {
    Rect r;
    RectFromCorners(r, {30, 5}, {10, 20});
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);

    Rect hint = {0, 0, 100, 100};
    // The hint shrinks to 8 pixels on each side of the point, within its old bounds: 50 - 8 is 42,
    // while 5 - 8 is -3 and stays at 0.
    ClipRectAroundPoint(hint, {50, 5});
    EXPECT_EQ(hint.left, 42);
    EXPECT_EQ(hint.top, 0);
    EXPECT_EQ(hint.right, 58);
    EXPECT_EQ(hint.bottom, 13);

    DrawingRecorder recorder;
    FrameRectFromCorners({30, 5}, {10, 20});
    std::vector<Call> expected = {
        {false, 10, 5}, {true, 30, 5}, {true, 30, 20}, {true, 10, 20}, {true, 10, 5}};
    EXPECT_EQ(recorder.calls, expected);
}

// One call of RotatedBoxCorners with its expected result. The angle is in radians with 16 fraction
// bits, so 0x8000 is 0.5. The drag is delta, which modes 2 and 4 keep out of one side.
struct BoxCase {
    const char* what;
    Point corner, anchor, delta;
    Fixed angle;
    int16_t mode;
    Point corners[4];
};

// Corner 0 is the anchor and corner 2 lies opposite. In the plain turned case the offsets (18,
// -10) and (11, 20) are truncated before they are added, so corner 2 comes to (29, 10) although
// the pointer is at (30, 10). Mode 1 puts the pointer itself there.
TEST(RotatedBoxTest, Corners) {
    const BoxCase cases[] = {
        // Unturned: corners 1 and 3 are the other way round from the turned branch.
        {"t 0, corner", {50, 40}, {10, 10}, {5, 6}, 0, 1, {{10, 10}, {10, 46}, {55, 46}, {55, 10}}},
        {"t 0, side u", {50, 40}, {10, 10}, {5, 6}, 0, 2, {{10, 10}, {10, 46}, {50, 46}, {50, 10}}},
        {"t 0, side v", {50, 40}, {10, 10}, {5, 6}, 0, 4, {{10, 10}, {10, 40}, {55, 40}, {55, 10}}},
        // Angle 0.5 rad: s = 0.4794, c = 0.8776. U = 21.533, V = 23.159 without
        // the drag; Lx, Ly, Kx, Ky = -18.90, -10.32, -11.10, -20.32, truncated.
        {"turned", {30, 10}, {0, 0}, {0, 0}, 0x8000, 0, {{0, 0}, {18, -10}, {29, 10}, {11, 20}}},
        {"turned, corner is the pointer", {30, 10}, {0, 0}, {0, 0}, 0x8000, 1,
         {{0, 0}, {18, -10}, {30, 10}, {11, 20}}},
        // With the drag (4, -2): V = 23.321 (side u keeps the drag out of U),
        // U = 26.002 (side v keeps it out of V).
        {"turned, side u", {35, 17}, {5, 7}, {4, -2}, 0x8000, 2, {{5, 7}, {23, -3}, {34, 17}, {16, 27}}},
        {"turned, side v", {35, 17}, {5, 7}, {4, -2}, 0x8000, 4, {{5, 7}, {27, -5}, {38, 15}, {16, 27}}},
        // Unturned offsets: L = (U, 0), K = (0, V), U and V truncated.
        {"turned, unturned offsets", {30, 10}, {0, 0}, {0, 0}, 0x8000, 8,
         {{0, 0}, {-21, 0}, {-21, -23}, {0, -23}}},
    };
    for (const BoxCase& c : cases) {
        Point out[4];
        RotatedBoxCorners(out, c.corner, c.anchor, c.delta, c.angle, c.mode, 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(out[i].x, c.corners[i].x) << c.what << " corner " << i;
            EXPECT_EQ(out[i].y, c.corners[i].y) << c.what << " corner " << i;
        }
    }
}

TEST(RotatedBoxTest, DrawsTheClosedOutlineOnlyWhenAsked) {
    Point out[4];
    DrawingRecorder recorder;
    // The last argument asks for drawing. With 0 the corners are still computed, but the recorder
    // must stay empty.
    RotatedBoxCorners(out, {30, 10}, {0, 0}, {0, 0}, 0x8000, 0, 0);
    EXPECT_TRUE(recorder.calls.empty());
    RotatedBoxCorners(out, {30, 10}, {0, 0}, {0, 0}, 0x8000, 0, 1);
    std::vector<Call> expected = {
        {false, 0, 0}, {true, 18, -10}, {true, 29, 10}, {true, 11, 20}, {true, 0, 0}};
    EXPECT_EQ(recorder.calls, expected);
}

TEST(ColorBrightnessTest, SumPlusHalfOverFour) {
    // Three full components plus 0x8000 add up to 229373, more than 16 bits hold; a quarter of
    // that is 57343, or 0xDFFF. Black gives 0x8000 / 4, which is 0x2000 and not 0.
    EXPECT_EQ(ColorBrightness(0xFFFF, 0xFFFF, 0xFFFF), 0xDFFF);
    EXPECT_EQ(ColorBrightness(0x8000, 0x8000, 0x8000), 0x8000);
    EXPECT_EQ(ColorBrightness(0, 0, 0), 0x2000);
    EXPECT_EQ(ColorBrightness(Colour{0x4000, 0, 0}), 0x3000);
}

}  // namespace
