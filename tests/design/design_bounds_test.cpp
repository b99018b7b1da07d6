// The design document's world bounds and the rescale check.
#include "design/design_bounds.h"

#include <gtest/gtest.h>

#include "design/design_object.h"
#include "tests/world/design_fixture.h"

using design_fixture::AddBox;
using design_fixture::AddGroup;
using design_fixture::Root;

namespace {

// Whole units go in the upper 16 bits, so W(300) is 300 * 65536. The cast to uint32_t comes first
// so that a negative v is not shifted as a signed number.
Fixed W(int32_t v) { return Fixed(uint32_t(v) << 16); }
Vec3 V(int32_t x, int32_t y, int32_t z) { return {W(x), W(y), W(z)}; }

class DesignBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = new O_DesignWorld;
        ASSERT_EQ(world->Init(nullptr), 0);
        trace = AddGroup(world->root);
        // Off the root, the trace group reaches GrowWorldBounds only as its own argument, and
        // TearDown has to destroy it separately from the world.
        O_Object3D::DetachChild(world->root, trace);
        trace->MakePlaceholder();
        ResetWorldBounds(&bounds);
    }
    void TearDown() override {
        trace->Destroy();
        world->Delete();
    }
    int16_t Grow(const DepthBox& depth = {}) { return GrowWorldBounds(&bounds, Root(world), trace, depth, world->root); }
    O_DesignWorld* world = nullptr;
    O_DesignObject* trace = nullptr;
    WorldBounds bounds{};
};

TEST_F(DesignBoundsTest, EmptyWorldTakesAtLeastThreeHundredUnits) {
    // A reset turns the bounds inside out, minimum high and maximum low, so that the first values
    // compared replace both.
    EXPECT_EQ(bounds.minimum.x, W(32767));
    EXPECT_EQ(bounds.maximum.z, W(-32767));
    EXPECT_EQ(Grow(), 1);
    EXPECT_EQ(bounds.minimum.x, W(-300));
    EXPECT_EQ(bounds.minimum.z, W(-300));
    EXPECT_EQ(bounds.maximum.y, W(300));
    // Nothing new: no change.
    EXPECT_EQ(Grow(), 0);
}

TEST_F(DesignBoundsTest, DepthBoxObjectsAndTracesWidenTheBounds) {
    EXPECT_EQ(Grow({V(0, 0, 0), V(400, 400, 400)}), 1);
    EXPECT_EQ(bounds.maximum.x, W(400));
    EXPECT_EQ(bounds.maximum.z, W(400));
    EXPECT_EQ(bounds.minimum.y, W(-300));

    // The box passes the old minimum of -300 in x, and the trace box passes the old maximum of 400
    // in y.
    AddBox(world->root, -500, 0, 0, 1, 1, 1);
    AddBox(trace, 0, 0, 0, 1, 700, 1);
    EXPECT_EQ(Grow(), 1);
    EXPECT_EQ(bounds.minimum.x, W(-500));
    EXPECT_EQ(bounds.maximum.y, W(700));
    // The bounds never shrink back.
    EXPECT_EQ(bounds.maximum.x, W(400));

    // A change deeper in the tree does not count.
    O_DesignObject* group = AddGroup(world->root);
    O_DesignObject* deep = AddBox(group, 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(GrowWorldBounds(&bounds, Root(world), trace, {}, deep), 0);
}

TEST_F(DesignBoundsTest, RescalesThatLeaveTheRangeOrShrinkToNothingAreRefused) {
    AddBox(world->root, 0, 0, 0, 20, 20, 20);
    EXPECT_EQ(ScaleRefused(1000.0, Root(world), {}), 1);
    EXPECT_EQ(ScaleRefused(2.0, Root(world), {}), 0);
    // At 0.001 the depth box shrinks from 1000 units wide to 1 and the object from 20 to 0.02,
    // which is refused; at 0.01 they keep 10 and 0.2.
    EXPECT_EQ(ScaleRefused(0.001, Root(world), {V(-500, -500, -500), V(500, 500, 500)}), 1);
    EXPECT_EQ(ScaleRefused(0.01, Root(world), {V(-500, -500, -500), V(500, 500, 500)}), 0);

    DepthBox box{V(0, 0, 0), V(10, 20, -4)};
    // Each coordinate is multiplied with its sign kept, so -4 * 2.5 gives -10.
    ScaleDepthBox(&box, 2.5);
    EXPECT_EQ(box.far.x, W(25));
    EXPECT_EQ(box.far.y, W(50));
    EXPECT_EQ(box.far.z, W(-10));
}

}  // namespace
