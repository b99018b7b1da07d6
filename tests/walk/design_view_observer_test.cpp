// The Design View pane's Observer calls answered by the design Observer, and
// by the plain defaults for a render context that is none.
#include "walk/design_view_observer.h"

#include <gtest/gtest.h>

#include "design/design_pane_observer.h"
#include "design/ortho_view.h"
#include "tests/world/world_builder.h"
#include "walk/design_observer.h"

using namespace world_builder;

namespace {

struct DesignViewObserverTest : ::testing::Test {
    O_World* world = NewWorld();
    O_DesignObserver* observer = new O_DesignObserver;
    OrthoView view{};
    // This copy is made when the fixture is built, before SetUp installs the Observer's calls, so
    // TearDown can put the earlier ones back.
    DesignObserverCalls previous = DesignObserver;

    void SetUp() override {
        observer->Init(world);
        view.Init();
        view.SetViewCode(VIEW_TOP);
        view.Setup({0, 0, 100, 100}, {-50, 50, 50, -50}, -50, -50, FIXED_ONE, 4);
        InstallDesignViewObserver();
    }
    void TearDown() override {
        InstallDesignObserverCalls(previous);
        observer->Destroy();
        FreeWorld(world);
    }
};

TEST_F(DesignViewObserverTest, TheCallsReachTheDesignObserver) {
    observer->SetPosition(10, 5, 3);
    // The centre is at pixel (60, 45), so this point is 2 pixels off on both axes: inside the hit
    // square, and moved onto the centre.
    Point p{58, 47};
    EXPECT_EQ(DesignObserver.hitTest(observer, &view, &p), 1);
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 45);
    const Vec3 at = DesignObserver.position(observer);
    EXPECT_EQ(at.x, 10 * FIXED_ONE);
    EXPECT_EQ(at.z, 3 * FIXED_ONE);
    // The amounts are added to the position, and z keeps its 3 because its amount is 0.
    DesignObserver.moveInView(observer, {2 * FIXED_ONE, -FIXED_ONE, 0});
    EXPECT_EQ(observer->position.x, 12 * FIXED_ONE);
    EXPECT_EQ(observer->position.y, 4 * FIXED_ONE);
    EXPECT_EQ(observer->position.z, 3 * FIXED_ONE);
}

TEST_F(DesignViewObserverTest, RecordingIsHeldOffWithoutTouchingThePath) {
    observer->SetRecording(1, 1);
    observer->AppendPathPoint();
    const int32_t points = observer->PathCount();
    // The call answers the state it replaces, so a caller can hold recording off and put it back
    // later. Unlike SetRecording(1, 1) it leaves the recorded points alone, and the move below
    // would add one if recording were still on.
    EXPECT_EQ(DesignObserver.setRecording(observer, 0), 1);
    DesignObserver.moveInView(observer, {FIXED_ONE, 0, 0});
    EXPECT_EQ(observer->PathCount(), points);
    EXPECT_EQ(DesignObserver.setRecording(observer, 1), 0);
    EXPECT_EQ(observer->recording, 1);
}

TEST_F(DesignViewObserverTest, APlainRenderContextKeepsThePlainCalls) {
    O_RenderContext* plain = new O_RenderContext;
    plain->Init(world);
    plain->SetPosition(4, 5, 6);
    // This pixel is exactly the context's centre, yet the plain hit test answers 0.
    Point p{54, 45};
    EXPECT_EQ(DesignObserver.hitTest(plain, &view, &p), 0);
    DesignObserver.moveInView(plain, {FIXED_ONE, 0, 0});
    EXPECT_EQ(DesignObserver.position(plain).x, 5 * FIXED_ONE);
    // Installing twice changes nothing.
    InstallDesignViewObserver();
    // A second install that took the first one's functions as the plain calls would fall back on
    // itself; the right answer here shows that it doesn't.
    EXPECT_EQ(DesignObserver.position(plain).y, 5 * FIXED_ONE);
    plain->Destroy();
}

}  // namespace
