// The render context: options, angles and trig, positions, the lens tables
// and plane shifts, the sphere test, the transform into camera space, the
// projection, locating the Observer and fitting the view to the extents.
#include "render/render_context.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/array.h"
#include "core/fixed.h"
#include "tests/world/world_builder.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/world.h"

namespace {

using namespace world_builder;

// A context on a fresh world, destroyed with it.
struct Camera {
    O_World* world = NewWorld();
    O_RenderContext* context = new O_RenderContext;
    Camera() { context->Init(world); }
    ~Camera() {
        context->Destroy();
        FreeWorld(world);
    }
    uint16_t Stamp() const { return world->stamp; }
};

O_Array* CameraList(std::initializer_list<CameraVertex> vertices) {
    O_Array* list = NewArray(0, sizeof(CameraVertex), 8);
    for (const CameraVertex& v : vertices) list->Append(&v);
    return list;
}

// Record fields are read by value: the 14-byte records leave the reciprocal
// on a 2-byte boundary.
uint32_t PackedAt(const O_Array* camera, int32_t i) { return PackedPoints(camera)[i]; }
int16_t PackedX(uint32_t p) { return int16_t(p & 0xFFFF); }
int16_t PackedY(uint32_t p) { return int16_t(p >> 16); }

}  // namespace

TEST(RenderContextOptions, FlagsAndFillerFlagsFollowTheWord) {
    Camera c;
    c.context->SetOptions(DEFAULT_RENDER_OPTIONS | OPTION_KEPT | OPTION_COLLECT_EXTENTS);
    EXPECT_EQ(c.context->GetOptions(0xFFFF), DEFAULT_RENDER_OPTIONS | OPTION_KEPT | OPTION_COLLECT_EXTENTS);
    EXPECT_EQ(c.context->GetOptions(OPTION_KEPT), OPTION_KEPT);
    EXPECT_EQ(c.context->fillerFlags, FILLER_FILL | FILLER_OUTLINE | FILLER_DITHER | FILLER_COLLECT);
    // Bits above 12 are not kept.
    c.context->SetOptions(0xE000 | OPTION_EDGES);
    EXPECT_EQ(c.context->GetOptions(0xFFFF), OPTION_EDGES);
    EXPECT_EQ(c.context->fillerFlags, FILLER_OUTLINE);
}

TEST(RenderContextTrig, TableSinesAndCosinesOfTheByteAngles) {
    EXPECT_EQ(SineTableQ15[0], 0);
    EXPECT_EQ(SineTableQ15[64], 32767);
    EXPECT_EQ(SineTableQ15[192], -32768);
    EXPECT_EQ(SineTableQ15[32], 23170);
    EXPECT_EQ(SineTableQ7[64], 127);
    EXPECT_EQ(SineTableQ7[192], -128);
    EXPECT_EQ(SineTableQ7[32], 91);

    Camera c;
    EXPECT_EQ(c.context->trig[TRIG_COS_HEADING], 32767);
    EXPECT_EQ(c.context->trig[TRIG_MSIN_HEADING], 0);
    uint16_t before = c.Stamp();
    c.context->SetAngles(0, 0, 256);  // the low byte is 0: unchanged
    EXPECT_EQ(c.Stamp(), before);
    c.context->SetAngles(3, 250, 64);
    EXPECT_NE(c.Stamp(), before);
    EXPECT_EQ(c.context->roll, 3);
    EXPECT_EQ(c.context->pitch, 250);
    EXPECT_EQ(c.context->heading, 64);
    // Minus the sine of 64 is the sine of 192; its cosine is the sine of 0.
    EXPECT_EQ(c.context->trig[TRIG_MSIN_HEADING], -32768);
    EXPECT_EQ(c.context->trig[TRIG_COS_HEADING], 0);
    EXPECT_EQ(c.context->trig[TRIG_MSIN_PITCH], SineTableQ15[6]);
    EXPECT_EQ(c.context->trig[TRIG_COS_PITCH], SineTableQ15[70]);
    EXPECT_EQ(c.context->trig[TRIG_MSIN_ROLL], SineTableQ15[253]);

    before = c.Stamp();
    c.context->Level();
    EXPECT_EQ(c.context->pitch, 0);
    EXPECT_EQ(c.context->roll, 0);
    EXPECT_EQ(c.context->heading, 64);
    EXPECT_EQ(c.context->trig[TRIG_COS_PITCH], 32767);
    EXPECT_NE(c.Stamp(), before);
    before = c.Stamp();
    c.context->Level();
    EXPECT_EQ(c.Stamp(), before);
}

TEST(RenderContextTrig, ExactAnglesComputeTheirOwnTrigAndClampAtOne) {
    Camera c;
    // A quarter turn back (heading 192): minus its sine is +1, stored as 32767.
    c.context->SetAnglesExact(0, 0x00008000, 192 << 16);
    EXPECT_EQ(c.context->heading, 192);
    EXPECT_EQ(c.context->pitch, 1);  // 0.5 rounds up
    EXPECT_EQ(c.context->trig[TRIG_MSIN_HEADING], 32767);
    EXPECT_EQ(c.context->trig[TRIG_COS_HEADING], 0);
    EXPECT_EQ(c.context->trig[TRIG_COS_ROLL], 32767);
    // Half a step of pitch: sin(-pi/256) = -0.012272
    EXPECT_EQ(c.context->trig[TRIG_MSIN_PITCH], int16_t(std::floor(std::sin(-M_PI / 256) * 32768 + 0.5)));
    // Unchanged angle bytes keep the exact trig (the table holds -804).
    c.context->SetAngles(0, 1, 192);
    EXPECT_EQ(c.context->trig[TRIG_MSIN_PITCH], -402);
}

TEST(RenderContextPosition, FixedPositionsRoundHalvesUpAndSaturate) {
    struct Case {
        Fixed value;
        int16_t whole;
    } cases[] = {
        {0x00018000, 2},  {0x00017FFF, 1}, {-0x00008000, 0}, {-0x00008001, -1},
        {int32_t(0x80000000), -32768},
        // 32767.5 and above would round to 32768 and wrap to the world's far side.
        {0x7FFF8000, 32767}, {0x7FFFFFFF, 32767},
    };
    for (const Case& k : cases) {
        Camera c;
        c.context->SetPositionFixed(k.value, 0, 0);
        EXPECT_EQ(c.context->position[0], k.whole) << std::hex << k.value;
    }
}

TEST(RenderContextPosition, UnchangedPositionsDoNotTouchTheWorld) {
    Camera c;
    uint16_t before = c.Stamp();
    c.context->SetPosition(0, 0, 0);
    EXPECT_EQ(c.Stamp(), before);
    c.context->SetPosition(4, 5, 6);
    EXPECT_NE(c.Stamp(), before);
}

TEST(RenderContextLens, FocalScalesOfTheLenses) {
    struct Case {
        int16_t numerator, denominator, halfWidth, focal;
    } cases[] = {
        {35, 36, 160, 311},
        {135, 36, 1200, 8191},  // 9000 clamped
        {15, 36, 320, 266},
        // 30 / 36 truncates to 0: a focal scale of at least 1 keeps the
        // shifts from dividing by it.
        {15, 36, 1, 1},
    };
    for (const Case& k : cases) {
        Camera c;
        c.context->SetZoom(k.numerator, k.denominator);
        c.context->SetViewSize(k.halfWidth, 100);
        EXPECT_EQ(c.context->focalScale, k.focal) << k.numerator << "/" << k.denominator << " at " << k.halfWidth;
        EXPECT_EQ(c.context->Reciprocal(0), uint32_t(k.focal) << 16);
    }
}

TEST(RenderContextLens, NothingIsBuiltWithoutALensAndTablesStartZero) {
    Camera c;
    for (int32_t d = 0; d < RECIPROCAL_TABLE_SIZES[0]; d += 97) ASSERT_EQ(c.context->reciprocal0[d], 0u);
    for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(c.context->reciprocal3[i], 0u);
    // A film width of 0 straight from a document builds nothing.
    c.context->SetZoom(35, 0);
    c.context->SetViewSize(160, 100);
    EXPECT_EQ(c.context->focalScale, 0);
    EXPECT_EQ(c.context->Reciprocal(100), 0u);
    EXPECT_EQ(c.context->sideShifts[0], 0);
    c.context->SetZoom(0, 36);
    EXPECT_EQ(c.context->focalScale, 0);
}

TEST(RenderContextLens, ReciprocalTablesOverTheirRanges) {
    Camera c;
    c.context->SetZoom(35, 36);
    c.context->SetViewSize(160, 100);
    const uint32_t F = 311u << 16;
    struct Case {
        int32_t d;
        uint32_t expected;
    } cases[] = {
        {0, F}, {1, F}, {1024, F / 1024}, {8191, F / 8191}, {8192, F / 8192}, {8195, F / 8192},
        {8196, F / 8196}, {16383, F / 16380}, {16384, F / 16384}, {32767, F / 32752},
        {32768, F / 32768}, {0xFFFF, F / 65280},
        // Past the last entry: whole-unit depths of 65536 and more.
        {0x10000, F / 65280}, {0x7FFFFF, F / 65280},
    };
    for (const Case& k : cases) EXPECT_EQ(c.context->Reciprocal(k.d), k.expected) << k.d;
    // An unchanged focal scale rebuilds nothing, a changed one every table.
    c.context->SetViewSize(160, 50);
    EXPECT_EQ(c.context->Reciprocal(8192), F / 8192);
    c.context->SetZoom(15, 36);
    EXPECT_EQ(c.context->focalScale, 133);
    EXPECT_EQ(c.context->Reciprocal(32768), (133u << 16) / 32768);
}

TEST(RenderContextLens, SidePlaneShiftsNormsAndClamps) {
    struct Case {
        int16_t numerator, denominator, halfWidth, halfHeight;
        int16_t lrDepth, lrLateral, tbDepth, tbLateral;
        int32_t lrNorm, tbNorm;
        int16_t clampX, clampY;
    } cases[] = {
        // f = 311: slope 1 at the sides (W / f = 0.51), 1/2 at top and bottom.
        {35, 36, 160, 100, 8, 8, 8, 9, 363, 573, 311, 155},
        // f = 160 = W: slope 1, clamp x = f.
        {18, 36, 160, 100, 8, 8, 8, 8, 363, 363, 160, 160},
        // f = 133 < W: the side planes open to slope 2.
        {15, 36, 160, 100, 9, 8, 8, 8, 573, 363, 266, 133},
    };
    for (const Case& k : cases) {
        Camera c;
        c.context->SetZoom(k.numerator, k.denominator);
        c.context->SetViewSize(k.halfWidth, k.halfHeight);
        const O_RenderContext& r = *c.context;
        EXPECT_EQ(r.sideShifts[0], k.lrDepth) << k.numerator;
        EXPECT_EQ(r.sideShifts[1], k.lrLateral) << k.numerator;
        EXPECT_EQ(r.sideShifts[2], k.tbDepth) << k.numerator;
        EXPECT_EQ(r.sideShifts[3], k.tbLateral) << k.numerator;
        EXPECT_EQ(r.sideNorms[0], k.lrNorm) << k.numerator;
        EXPECT_EQ(r.sideNorms[1], k.tbNorm) << k.numerator;
        EXPECT_EQ(r.clampX, k.clampX) << k.numerator;
        EXPECT_EQ(r.clampY, k.clampY) << k.numerator;
    }
}

TEST(RenderContextLens, OverflowPlanesKeepProjectionsWithinReach) {
    struct Case {
        int16_t numerator, halfWidth, depthShift;
    } cases[] = {
        {35, 160, 14},   // f = 311: slope 64 (capped)
        {135, 160, 12},  // f = 1200: slope 16, so |sx| + W stays below 32000
        {135, 1200, 9},  // f = 8191: slope 2
    };
    for (const Case& k : cases) {
        Camera c;
        c.context->SetZoom(k.numerator, 36);
        c.context->SetViewSize(k.halfWidth, 100);
        EXPECT_EQ(c.context->overflowShifts[0], k.depthShift) << k.numerator << " at " << k.halfWidth;
        EXPECT_EQ(c.context->overflowShifts[1], 8);
        int32_t slope = 1 << (k.depthShift - 8);
        EXPECT_LE(int64_t(slope) * c.context->focalScale + k.halfWidth, 32000);
        EXPECT_EQ(c.context->overflowNorm,
                  int32_t(std::ceil(std::sqrt(std::ldexp(1.0, 2 * k.depthShift) + 65536.0))));
    }
}

TEST(RenderContextLens, ViewSizeAndZoomTouchOnlyWhenChanged) {
    Camera c;
    c.context->SetZoom(35, 36);
    uint16_t before = c.Stamp();
    c.context->SetZoom(35, 36);
    EXPECT_EQ(c.Stamp(), before);
    c.context->SetViewSize(160, 100);
    EXPECT_NE(c.Stamp(), before);
    before = c.Stamp();
    c.context->SetViewSize(160, 100);
    EXPECT_EQ(c.Stamp(), before);
    const Point* corners = static_cast<const Point*>(c.context->viewPolygon->Data());
    ASSERT_EQ(c.context->viewPolygon->Count(), 4);
    EXPECT_EQ(corners[0].x, -160);
    EXPECT_EQ(corners[0].y, -100);
    EXPECT_EQ(corners[1].x, 160);
    EXPECT_EQ(corners[2].y, 100);
    EXPECT_EQ(corners[3].x, -160);
}

// ---------------------------------------------------------------- sphere test

class SphereTest : public ::testing::Test {
protected:
    Camera c;
    void SetUp() override {
        c.context->SetZoom(36, 36);  // f = 320 = W: side slopes 1 and 1/2
        c.context->SetViewSize(160, 100);
    }
    int16_t Classify(int16_t x, int16_t y, int16_t z, int32_t radius, int16_t* depth = nullptr) {
        const int16_t centre[3] = {x, y, z};
        int16_t ignored = 0;
        return c.context->ClassifySphere(centre, radius, depth ? depth : &ignored);
    }
};

TEST_F(SphereTest, BehindTheEyeAndOutsideTheSidesAreCulled) {
    // f = 320, W = 160, H = 100: every side plane has slope 1/2.
    int16_t depth = 0;
    EXPECT_EQ(Classify(0, 100, 0, 10, &depth), 0);
    EXPECT_EQ(depth, 100);
    EXPECT_EQ(Classify(0, -10, 0, 10), -1);  // just behind: -radius >= depth
    EXPECT_NE(Classify(0, -9, 0, 10), -1);   // reaching in front of the eye
    EXPECT_EQ(Classify(60, 100, 0, 10), 0);  // overlapping the right plane
    EXPECT_EQ(Classify(70, 100, 0, 10), -1); // wholly beyond it
    EXPECT_EQ(Classify(-60, 100, 0, 10), 0);
    EXPECT_EQ(Classify(-70, 100, 0, 10), -1);
    EXPECT_EQ(Classify(0, 100, 70, 10), -1);
    EXPECT_EQ(Classify(0, 100, -55, 10), 0);
}

TEST_F(SphereTest, OutcodesNameTheOverflowPlanesCrossed) {
    // Overflow depth shift 14 at f = 320: the planes |x| = 64 depth.
    EXPECT_EQ(c.context->overflowShifts[0], 14);
    EXPECT_EQ(Classify(0, 1000, 0, 10), 0);
    EXPECT_EQ(Classify(0, 0, 0, 10), 15);  // around the eye: all four
    // Off to one side, the plane on the far side stays uncrossed.
    EXPECT_EQ(Classify(1, 1, 0, 1), 1 | 2 | 8);
    EXPECT_EQ(Classify(-1, 1, 0, 1), 4 | 2 | 8);
    EXPECT_EQ(Classify(0, 1, 1, 1), 2 | 1 | 4);
    EXPECT_EQ(Classify(0, 1, -1, 1), 8 | 1 | 4);
}

TEST_F(SphereTest, FarSpheresNeedNoMoreThan64Bits) {
    // 65,535 units apart with a large radius: the sums run past 32 bits.
    c.context->SetPosition(-32768, -32768, 0);
    EXPECT_EQ(Classify(-32768, 32767, 0, 30000), 0);
    int16_t depth = 0;
    EXPECT_EQ(Classify(-32768, 32767, 0, 2000000000, &depth), 15);
    EXPECT_EQ(depth, 32767);  // saturated
}

// ---------------------------------------------------------------- transform and projection

TEST(RenderContextTransform, HeadingZeroShrinksByCosineAndLeavesZ) {
    Camera c;
    O_Array* world = NewArray(0, sizeof(Vec3), 4);
    const Vec3 v{10 * FIXED_ONE, 20 * FIXED_ONE, 5 * FIXED_ONE};
    world->Append(&v);
    O_Array* camera = NewArray(0, sizeof(CameraVertex), 4);
    c.context->TransformVertices(world, camera);
    ASSERT_EQ(camera->Count(), 1);
    const CameraVertex* out = camera->At<CameraVertex>(0);
    // Q9 cosine 511: 640 x 511 >> 9 and 1280 x 511 >> 9; z untouched.
    EXPECT_EQ(out->x, 638);
    EXPECT_EQ(out->depth, 1277);
    EXPECT_EQ(out->z, 320);
    EXPECT_EQ(out->flags, 0);

    // Heading 64 looks along -x: the vertex at x = -10 lies ahead.
    c.context->SetAngles(0, 0, 64);
    c.context->SetPosition(0, 0, 1);
    const Vec3 ahead{-10 * FIXED_ONE, 0, FIXED_ONE};
    world->Set(0, &ahead);
    c.context->TransformVertices(world, camera);
    EXPECT_EQ(out->x, 0);
    EXPECT_EQ(out->depth, 640);
    EXPECT_EQ(out->z, 0);

    // Pitch and roll: a quarter roll turns z into x.
    c.context->SetAngles(64, 0, 0);
    c.context->SetPosition(0, 0, 0);
    const Vec3 up{0, 0, 10 * FIXED_ONE};
    world->Set(0, &up);
    c.context->TransformVertices(world, camera);
    EXPECT_EQ(out->x, (-512 * ((511 * 640) >> 9)) >> 9);
    EXPECT_EQ(out->z, 0);
    world->Destroy();
    camera->Destroy();
}

TEST(RenderContextTransform, FarVerticesDoNotOverflow) {
    Camera c;
    c.context->SetAngles(0, 0, 32);
    c.context->SetPosition(-32768, -32768, -32768);
    O_Array* world = NewArray(0, sizeof(Vec3), 4);
    const Vec3 v{32767 * FIXED_ONE, 32767 * FIXED_ONE, 32767 * FIXED_ONE};
    world->Append(&v);
    O_Array* camera = NewArray(0, sizeof(CameraVertex), 4);
    c.context->TransformVertices(world, camera);
    const CameraVertex* out = camera->At<CameraVertex>(0);
    const int64_t X = 65535 * 64, s = SineTableQ15[224] >> 6, k = SineTableQ15[32] >> 6;
    EXPECT_EQ(out->x, int32_t((k * X - s * X) >> 9));
    EXPECT_EQ(out->depth, int32_t((s * X + k * X) >> 9));
    world->Destroy();
    camera->Destroy();
}

class ProjectionTest : public ::testing::Test {
protected:
    Camera c;
    void SetUp() override {
        c.context->SetZoom(35, 36);  // f = 311
        c.context->SetViewSize(160, 100);
    }
};

TEST_F(ProjectionTest, PointsRecordsAndBounds) {
    const uint32_t F = 311u << 16;
    O_Array* camera = CameraList({
        {640, 6400, -320, 0},       // near: 1/64 depths through table 0
        {0, 0x10000, 64 * 5, 0},    // exactly 0x10000: whole units, table 0 at 1024
        {100, 0xFFFF, 0, 0},        // table 3 at 127
        {50, -1, 0, 0},             // behind the eye: skipped
        {5000, 6400, 0, -256},      // outside a plane: skipped
        {9999, 6400, 9999, 1 | 2},  // on the right and top planes: clamped
        {-9999, 6400, -9999, 4 | 8},
    });
    O_Array* records = NewArray(0, sizeof(ProjectedVertex), 8);
    int32_t min[3], max[3];
    c.context->ProjectVertices(camera, records, min, max);
    ASSERT_EQ(records->Count(), 7);
    // Vertex 0: r = F / 6400 = 3184 (< 0x8000), sx = (640 r + 2^15) >> 16.
    const uint32_t r0 = F / 6400;
    EXPECT_EQ(PackedX(PackedAt(camera, 0)), int16_t((640 * int64_t(r0) + 32768) >> 16));
    EXPECT_EQ(PackedY(PackedAt(camera, 0)), int16_t((-320 * int64_t(r0) + 32768) >> 16));
    const ProjectedVertex p0 = *records->At<ProjectedVertex>(0);
    EXPECT_EQ(p0.depth, 100);
    EXPECT_EQ(int32_t(p0.reciprocal), int32_t(r0 * 64));
    EXPECT_EQ(p0.x, 10);
    EXPECT_EQ(p0.z, -5);
    // Vertex 1: d = 1024 whole units; r = F / 1024 = 19904.
    const ProjectedVertex p1 = *records->At<ProjectedVertex>(1);
    EXPECT_EQ(p1.depth, 1024);
    EXPECT_EQ(int32_t(p1.reciprocal), int32_t(F / 1024));
    EXPECT_EQ(PackedX(PackedAt(camera, 1)), 0);
    EXPECT_EQ(PackedY(PackedAt(camera, 1)), int16_t((5 * int64_t(F / 1024) + 32768) >> 16));
    const ProjectedVertex p2 = *records->At<ProjectedVertex>(2);
    EXPECT_EQ(int32_t(p2.reciprocal), int32_t(F / 65280 * 64));
    // Clamped vertices.
    EXPECT_EQ(PackedX(PackedAt(camera, 5)), c.context->clampX);
    EXPECT_EQ(PackedY(PackedAt(camera, 5)), c.context->clampY + 1);
    EXPECT_EQ(PackedX(PackedAt(camera, 6)), -c.context->clampX - 1);
    EXPECT_EQ(PackedY(PackedAt(camera, 6)), -c.context->clampY);
    // The bounds leave the skipped vertices out.
    EXPECT_EQ(min[0], -c.context->clampX - 1);
    EXPECT_EQ(max[0], c.context->clampX);
    EXPECT_EQ(min[1], 6400);
    EXPECT_EQ(max[1], 0x10000);
    EXPECT_EQ(min[2], -c.context->clampY);
    EXPECT_EQ(max[2], c.context->clampY + 1);
    camera->Destroy();
    records->Destroy();
}

TEST_F(ProjectionTest, LargeReciprocalsKeepFifteenBits) {
    // Depth 1 (1/64 unit): r = F = 311 << 16, 25 significant bits, s = 10.
    O_Array* camera = CameraList({{0, 1, 0, 0}, {3, 1, -2, 0}});
    O_Array* records = NewArray(0, sizeof(ProjectedVertex), 8);
    c.context->ProjectVertices(camera, records, nullptr, nullptr);
    const uint32_t r = 311u << 16, reduced = r >> 10;
    EXPECT_EQ(PackedAt(camera, 0), 0u);  // x = 0 gives 0 whatever the scale
    EXPECT_EQ(PackedX(PackedAt(camera, 1)), int16_t((3 * int64_t(reduced) + (1 << 5)) >> 6));
    EXPECT_EQ(PackedY(PackedAt(camera, 1)), int16_t((-2 * int64_t(reduced) + (1 << 5)) >> 6));
    EXPECT_EQ(int32_t(records->At<ProjectedVertex>(0)->reciprocal), int32_t(r * 64));
    camera->Destroy();
    records->Destroy();
}

TEST(RenderContextProjection, ReciprocalsOfNearDepthsSaturate) {
    Camera c;
    c.context->SetZoom(135, 36);
    c.context->SetViewSize(1200, 600);  // f = 8191
    O_Array* camera = CameraList({{0, 0, 0, 0}, {0, 64, 0, 0}, {0, 0x7FFFFFFF, 0, 0}});
    O_Array* records = NewArray(0, sizeof(ProjectedVertex), 8);
    c.context->ProjectVertices(camera, records, nullptr, nullptr);
    // F x 64 does not fit in 32 bits; a wrapped value would be negative.
    EXPECT_EQ(int32_t(records->At<ProjectedVertex>(0)->reciprocal), 0x7FFFFFFF);
    EXPECT_EQ(int32_t(records->At<ProjectedVertex>(1)->reciprocal), int32_t((8191u << 16) / 64 * 64));
    // The farthest depth reads the last entry of table 3 and saturates its depth.
    EXPECT_EQ(int32_t(records->At<ProjectedVertex>(2)->reciprocal), int32_t((8191u << 16) / 65280));
    EXPECT_EQ(records->At<ProjectedVertex>(2)->depth, 32767);
    camera->Destroy();
    records->Destroy();
}

TEST(RenderContextProjection, WithoutALensEverythingLandsOnTheCentre) {
    Camera c;
    O_Array* camera = CameraList({{640, 6400, -320, 0}, {-9000, 100, 777, 0}});
    c.context->ProjectVertices(camera, nullptr, nullptr, nullptr);
    EXPECT_EQ(PackedAt(camera, 0), 0u);
    EXPECT_EQ(PackedAt(camera, 1), 0u);
    camera->Destroy();
}

// ---------------------------------------------------------------- locating the Observer

TEST(RenderContextLocate, DescendsIntoTheObjectThatHoldsThePoint) {
    BoxInRoom scene = MakeBoxInRoom();
    O_RenderContext* context = new O_RenderContext;
    context->Init(scene.world);
    RenderNode* rootNode = scene.world->root->RenderNodeAt(0);
    EXPECT_EQ(context->enclosingNode, rootNode);

    context->SetPosition(15, 15, 5);
    EXPECT_EQ(context->enclosingNode, scene.room->RenderNodeAt(0));
    EXPECT_EQ(context->boundaryList->Count(), 0);
    context->SetPosition(6, 6, 1);
    EXPECT_EQ(context->enclosingNode, scene.box->RenderNodeAt(0));
    // Up and out again, through the room to the root.
    context->SetPosition(100, 100, 100);
    EXPECT_EQ(context->enclosingNode, rootNode);

    // Standing on the box's face plane (x = 5): the box is in the boundary
    // list, the room holds the Observer.
    context->SetPosition(5, 6, 1);
    EXPECT_EQ(context->enclosingNode, scene.room->RenderNodeAt(0));
    ASSERT_EQ(context->boundaryList->Count(), 1);
    EXPECT_EQ(*context->boundaryList->At<RenderNode*>(0), scene.box->RenderNodeAt(0));

    // A no-render box is neither entered nor in the boundary list.
    scene.box->SetNoRender(1);
    context->SetPosition(6, 6, 1);
    EXPECT_EQ(context->enclosingNode, scene.room->RenderNodeAt(0));
    context->SetPosition(5, 6, 1);
    EXPECT_EQ(context->boundaryList->Count(), 0);
    // Inside a no-render box the locator leaves it.
    scene.box->SetNoRender(0);
    context->SetPosition(6, 6, 1);
    EXPECT_EQ(context->enclosingNode, scene.box->RenderNodeAt(0));
    scene.box->SetNoRender(1);
    context->LocateObserver();
    EXPECT_EQ(context->enclosingNode, scene.room->RenderNodeAt(0));
    // A no-render root is still the top.
    scene.world->root->SetNoRender(1);
    context->SetPosition(100, 100, 100);
    EXPECT_EQ(context->enclosingNode, rootNode);
    context->Destroy();
    FreeWorld(scene.world);
}

TEST(RenderContextLocate, FreedNodesAreLetGo) {
    BoxInRoom scene = MakeBoxInRoom();
    O_RenderContext* context = new O_RenderContext;
    context->Init(scene.world);
    context->SetPosition(6, 6, 1);
    ASSERT_EQ(context->enclosingNode, scene.box->RenderNodeAt(0));
    // A rebuild frees the box's node; the camera must not keep it.
    scene.box->Rebuild();
    EXPECT_EQ(context->EnclosingNode(), scene.world->root->RenderNodeAt(0));
    context->SetPosition(5, 6, 1);
    context->SetPosition(5, 7, 1);
    ASSERT_EQ(context->boundaryList->Count(), 1);
    scene.box->Rebuild();
    EXPECT_EQ(context->boundaryList->Count(), 0);
    context->LocateObserver();
    EXPECT_EQ(context->boundaryList->Count(), 1);
    EXPECT_EQ(*context->boundaryList->At<RenderNode*>(0), scene.box->RenderNodeAt(0));
    context->Destroy();
    FreeWorld(scene.world);
}

// ---------------------------------------------------------------- fitting

TEST(RenderContextFit, MovesBackUntilTheBoxFillsTheView) {
    Camera c;
    c.context->SetZoom(35, 36);
    const int16_t box[6] = {-10, 20, -4, 30, 60, 16};
    for (int k = 0; k < 6; ++k) c.context->extents[k] = box[k];
    c.context->FitExtents(50, 50);
    const double half = std::atan(18.0 / 35.0) + M_PI / 12.0;
    const int32_t distance = int32_t(40 / std::tan(half));
    EXPECT_EQ(c.context->position[0], 10);
    EXPECT_EQ(c.context->position[1], 40 - distance - 20);
    EXPECT_EQ(c.context->position[2], 6);
    // A wide view of a low aspect uses the smaller angle.
    c.context->FitExtents(204, 155);
    const int32_t wide = int32_t(40 / std::tan(half * 155 / 204));
    EXPECT_EQ(c.context->position[1], 40 - wide - 20);
}

TEST(RenderContextFit, FarPositionsSaturate) {
    Camera c;
    c.context->SetZoom(15, 36);
    const int16_t box[6] = {-16383, -30000, -16383, 16383, -20000, 16383};
    for (int k = 0; k < 6; ++k) c.context->extents[k] = box[k];
    c.context->FitExtents(50, 50);
    EXPECT_EQ(c.context->position[1], -32768);
}
