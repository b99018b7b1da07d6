// Frames of small worlds in every screen format: the sky, the erase, the
// frames that draw nothing (no lens, a pane too small for a window), boxes
// seen from outside and a room from inside in the painter's order, the
// boundary zone, interrupted frames, the busy cursor, the depth guard, a
// surface feature and the collected extents.
#include <gtest/gtest.h>

#include "core/service_fakes.h"
#include "platform/headless.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "raster/port_services.h"
#include "render/render_context.h"
#include "render/render_node_draw.h"
#include "tests/render/render_fixture.h"
#include "tests/world/feature_fixture.h"
#include "tests/world/world_builder.h"
#include "world/face.h"
#include "world/feature_drawing.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/world.h"

namespace {

using namespace world_builder;

constexpr Colour WHITE{0xFFFF, 0xFFFF, 0xFFFF};
constexpr Colour BLACK{0, 0, 0};
constexpr Colour RED{0xFFFF, 0, 0};
constexpr Colour BLUE{0, 0, 0xFFFF};
constexpr Colour GREEN{0, 0xFFFF, 0};

// The default setup (32 bits) with the eye at (x, y, z).
FrameSetup EyeAt(int16_t x, int16_t y, int16_t z) {
    FrameSetup s;
    s.eye[0] = x;
    s.eye[1] = y;
    s.eye[2] = z;
    return s;
}

// A world under a blue sky.
O_World* SkyWorld() {
    O_World* world = NewWorld();
    world->root->colour0 = BLUE;
    return world;
}

class FrameTest : public ::testing::TestWithParam<FrameFormat> {
protected:
    O_World* world = NewWorld();
    void TearDown() override { FreeWorld(world); }
    FrameSetup Setup() const {
        FrameSetup s;
        s.screen = GetParam().screen;
        return s;
    }
    // The setup with the eye at (x, y, z).
    FrameSetup SetupAt(int16_t x, int16_t y, int16_t z) const {
        FrameSetup s = EyeAt(x, y, z);
        s.screen = GetParam().screen;
        return s;
    }
    void SetSky(Colour c) { world->root->colour0 = c; }
    static int Count(const FramePixels& frame, Colour c) {
        int n = 0;
        for (const Colour& p : frame.pixels) n += p == c;
        return n;
    }
    // Paints the whole port before a frame, to see what the frame leaves.
    static void Prefill(FrameRenderer& r, Colour c) {
        r.port->BeginDrawing();
        SetForeColor(c);
        PaintRect(Rect{0, 0, r.setup.width, r.setup.height});
        r.port->EndDrawing();
    }
};

std::string FormatName(const ::testing::TestParamInfo<FrameFormat>& info) { return info.param.name; }

}  // namespace

TEST_P(FrameTest, TheSkyFillsTheViewWithFillOn) {
    SetSky(BLUE);
    FramePixels frame = RenderWorld(world, Setup());
    EXPECT_EQ(Count(frame, BLUE), frame.width * frame.height);
}

TEST_P(FrameTest, WhiteFacesMakeTheSkyWhite) {
    SetSky(BLUE);
    FrameSetup s = Setup();
    s.options = OPTION_FILL | OPTION_WHITE_FACES;
    FramePixels frame = RenderWorld(world, s);
    EXPECT_EQ(Count(frame, WHITE), frame.width * frame.height);
}

TEST_P(FrameTest, FillOffErasesToWhiteAndDrawsNoSky) {
    SetSky(BLUE);
    FrameSetup s = Setup();
    s.options = OPTION_EDGES;
    FrameRenderer r(world, s);
    Prefill(r, RED);
    FramePixels frame = r.Render();
    EXPECT_EQ(Count(frame, WHITE), frame.width * frame.height);
}

TEST_P(FrameTest, WithoutALensOnlyTheEraseHappens) {
    SetSky(BLUE);
    FrameSetup s = Setup();
    s.zoomDenominator = 0;  // as a document may hand it over
    FrameRenderer r(world, s);
    Prefill(r, RED);
    EXPECT_EQ(Count(r.Render(), RED), s.width * s.height);
    r.context->SetOptions(OPTION_EDGES);
    EXPECT_EQ(Count(r.Render(), WHITE), s.width * s.height);
}

TEST_P(FrameTest, APaneTooSmallForAWindowIsOnlyErased) {
    // 4 x 4 pixels leave no raster window: nothing is drawn after the erase.
    SetSky(BLUE);
    FrameSetup s = Setup();
    s.width = s.height = 4;
    FrameRenderer r(world, s);
    Prefill(r, RED);
    EXPECT_EQ(Count(r.Render(), RED), 16);
    r.context->SetOptions(OPTION_EDGES);
    EXPECT_EQ(Count(r.Render(), WHITE), 16);
}

TEST_P(FrameTest, NothingIsDrawnBelowTheDepthLimit) {
    SetSky(BLUE);
    FrameRenderer r(world, Setup());
    Prefill(r, RED);
    r.port->Activate();
    O_PolySet* whole = (new O_PolySet)->Init();
    O_PolySet* window = O_PolySet::InitRect(whole, Rect{0, 0, r.setup.width, r.setup.height});
    ASSERT_NE(window, nullptr);
    const int16_t saved = RenderDepth;
    RenderDepth = RENDER_DEPTH_LIMIT;
    DrawRenderNode(world->root->RenderNodeAt(0), r.context, window, nullptr, nullptr, Tint{0, 0, 0, 0});
    RenderDepth = saved;
    O_PolySet::Delete(window);
    O_PolySet::Delete(whole);
    r.port->Deactivate();
    EXPECT_EQ(Count(r.Read(), RED), r.setup.width * r.setup.height);
}

TEST_P(FrameTest, ABoxAheadIsDrawnOverTheSky) {
    SetSky(BLUE);
    O_Object3D* box = AddBox(world->root, -10, 0, 0, 10, 20, 20);
    box->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    FrameSetup s = SetupAt(0, -100, 10);
    FramePixels frame = RenderWorld(world, s);
    // f = 35 x 64 / 36 = 62: the near face, 100 units away, spans about
    // 12.4 pixels around the centre (32, 24).
    for (int y = 19; y <= 29; ++y)
        for (int x = 27; x <= 37; ++x) ASSERT_EQ(frame.At(x, y), RED) << x << "," << y;
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(frame.At(x, 10), BLUE) << x;
        EXPECT_EQ(frame.At(x, 38), BLUE) << x;
    }
    for (int y = 0; y < 48; ++y) {
        EXPECT_EQ(frame.At(20, y), BLUE) << y;
        EXPECT_EQ(frame.At(44, y), BLUE) << y;
    }
}

TEST_P(FrameTest, TheNearerOfTwoBoxesIsDrawnLast) {
    SetSky(BLUE);
    // The far box is wider; the near one covers the middle of it.
    AddBox(world->root, -30, 100, 0, 30, 120, 20)->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_BOTH);
    AddBox(world->root, -5, 0, 5, 5, 10, 15)->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    FrameSetup s = SetupAt(0, -100, 10);
    FramePixels frame = RenderWorld(world, s);
    EXPECT_EQ(frame.At(32, 24), RED);
    EXPECT_EQ(frame.At(32 - 7, 24), GREEN);
    EXPECT_EQ(frame.At(32 + 7, 24), GREEN);
    EXPECT_EQ(frame.At(2, 24), BLUE);
}

TEST_P(FrameTest, InsideARoomItsWallsAreSeenFromInside) {
    SetSky(BLUE);
    O_Object3D* room = AddRoom(world);  // 0..20 x 0..20 x 0..10
    room->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    O_Object3D* box = AddBox(room, 8, 15, 3, 12, 17, 7);
    box->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_BOTH);
    FrameSetup s = SetupAt(10, 2, 5);
    FrameRenderer r(world, s);
    EXPECT_EQ(r.context->enclosingNode, room->RenderNodeAt(0));
    FramePixels frame = r.Render();
    // No sky anywhere: the room's walls, floor and ceiling surround the eye,
    // and the box stands in front of the far wall.
    EXPECT_EQ(Count(frame, BLUE), 0);
    EXPECT_EQ(frame.At(32, 24), GREEN);
    EXPECT_EQ(frame.At(2, 2), RED);
    EXPECT_EQ(frame.At(61, 45), RED);
}

TEST_P(FrameTest, AnObjectInTheBoundaryZoneIsDrawnAfterTheEnclosingOne) {
    SetSky(BLUE);
    O_Object3D* room = AddRoom(world);
    room->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    // The eye stands on the plane x = 5 of a box's face, looking along +y
    // past the box's side: the room holds the eye, the box is in the zone.
    O_Object3D* box = AddBox(room, 5, 1, 0, 7, 19, 10);
    box->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_BOTH);
    FrameSetup s = SetupAt(5, 3, 5);
    FrameRenderer r(world, s);
    ASSERT_EQ(r.context->enclosingNode, room->RenderNodeAt(0));
    ASSERT_EQ(r.context->boundaryList->Count(), 1);
    FramePixels frame = r.Render();
    EXPECT_EQ(Count(frame, BLUE), 0);
    // The box's end face at y = 19 is ahead and to the right of the eye.
    EXPECT_EQ(frame.At(40, 24), GREEN);
    EXPECT_EQ(frame.At(5, 24), RED);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameTest, ::testing::ValuesIn(FRAME_FORMATS), FormatName);

// ---------------------------------------------------------------- interruption

namespace {

int16_t abortAnswer = 0;
int16_t AbortAnswer() { return abortAnswer; }

}  // namespace

TEST(FrameInterruption, AStopLeavesOnlyTheEnclosingObjectAndTouchesTheWorld) {
    O_World* world = SkyWorld();
    // A row of boxes ahead: more visits than one poll period.
    for (int i = 0; i < 40; ++i)
        AddBox(world->root, -60 + 3 * i, 50, 0, -59 + 3 * i, 51, 20)->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    FrameSetup s = EyeAt(0, -100, 10);
    FrameRenderer r(world, s);
    const int full = [&] {
        FramePixels f = r.Render(1);
        int n = 0;
        for (const Colour& p : f.pixels) n += p == RED;
        return n;
    }();
    EXPECT_GT(full, 0);
    EXPECT_EQ(r.context->interrupted, 0);

    RenderFrameServices previous = InstallRenderFrameServices(RenderFrameServices{nullptr, nullptr, AbortAnswer});
    abortAnswer = 1;
    world->Touch();
    uint16_t before = world->stamp;
    FramePixels cut = r.Render(1);
    EXPECT_EQ(r.context->interrupted, 1);
    EXPECT_NE(world->stamp, before);  // nothing cached by the cut frame survives
    int red = 0, sky = 0;
    for (const Colour& p : cut.pixels) {
        red += p == RED;
        sky += p == BLUE;
    }
    EXPECT_LT(red, full);
    EXPECT_GT(sky, 0);  // the enclosing object (the root, with its sky) is still drawn
    // Frames that may not be interrupted do not ask.
    world->Touch();
    r.Render(0);
    EXPECT_EQ(r.context->interrupted, 0);
    abortAnswer = 0;
    InstallRenderFrameServices(previous);
    FreeWorld(world);
}

TEST(FrameInterruption, EveryTwentyFifthVisitShowsTheBusyCursorAfterThirtyTicks) {
    ASSERT_TRUE(HeadlessStart(320, 200, gdi::PixelFormat::Bgrx32));
    O_World* world = NewWorld();
    O_RenderContext* context = new O_RenderContext;
    context->Init(world);
    ScopedServiceFakes fakes;
    Headless()->SetClock(16 * 1000);
    context->frameStartTick = 1000 - 29;
    for (int i = 0; i < 25; ++i) context->CountVisit();
    EXPECT_EQ(fakes->cursorCalls, 0);  // 29 ticks: not yet
    context->frameStartTick = 1000 - 30;
    for (int i = 0; i < 24; ++i) context->CountVisit();
    EXPECT_EQ(fakes->cursorCalls, 0);
    context->CountVisit();
    EXPECT_EQ(fakes->cursorCalls, 1);
    EXPECT_EQ(fakes->cursor.currentId, CURSOR_BUSY);
    Headless()->UseRealClock();
    context->Destroy();
    FreeWorld(world);
}

// ---------------------------------------------------------------- features and extents


TEST(FrameFeatures, AFeatureOnTheSideSeenIsDrawnOverItsFace) {
    O_World* world = SkyWorld();
    O_Object3D* box = AddBox(world->root, -10, 0, 0, 10, 20, 20);
    box->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    O_Surface* near = feature_fixture::BoundSurface(box, 1, -1);
    ASSERT_NE(near, nullptr);
    O_Feature* feature = feature_fixture::NewRectFeature(2, 2, 18, 18);
    feature->SetColor(GREEN, MATERIAL_DEFAULT);
    near->AddFeature(feature, SIDE_OUTSIDE);
    FrameSetup s = EyeAt(0, -100, 10);
    {
        FrameRenderer r(world, s);
        FramePixels frame = r.Render();
        EXPECT_EQ(frame.At(32, 24), GREEN);
        EXPECT_EQ(frame.At(2, 2), BLUE);
    }
    FreeWorld(world);
}

TEST(FrameExtents, CollectedExtentsTakeEveryChildAndFitTheView) {
    // The box lies behind the eye: not visible, yet its box is collected,
    // and fitting the view to the extents brings it into the middle.
    O_World* world = SkyWorld();
    AddBox(world->root, -10, -300, 0, 10, -280, 20)->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    FrameSetup s;
    s.options = OPTION_FILL | OPTION_COLLECT_EXTENTS;
    FrameRenderer r(world, s);
    r.Render();
    const int16_t expected[6] = {-10, -300, 0, 10, -280, 20};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(r.context->extents[k], expected[k]) << k;
    r.context->SetOptions(OPTION_FILL);
    r.context->FitExtents(50, 50);
    EXPECT_EQ(r.context->position[0], 0);
    EXPECT_EQ(r.context->position[2], 10);
    EXPECT_LT(r.context->position[1], -300);
    FramePixels frame = r.Render();
    EXPECT_EQ(frame.At(32, 24), RED);
    EXPECT_EQ(frame.At(1, 1), BLUE);
    FreeWorld(world);
}

TEST(FrameEdits, ChildrenAddedOrRemovedWithinOneStampAreOrderedAfresh) {
    // Edits need not touch the world: the next frame of the same stamp must
    // neither draw a removed child through a stale depth list nor miss a new one.
    O_World* world = SkyWorld();
    O_Object3D* box = AddBox(world->root, -10, 0, 0, 10, 20, 20);
    box->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    FrameSetup s = EyeAt(0, -100, 10);
    FrameRenderer r(world, s);
    EXPECT_EQ(r.Render().At(32, 24), RED);
    O_Object3D::DetachChild(world->root, box);
    box->Destroy();
    EXPECT_EQ(r.Render().At(32, 24), BLUE);
    AddBox(world->root, -10, 0, 0, 10, 20, 20)->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_BOTH);
    EXPECT_EQ(r.Render().At(32, 24), GREEN);
    FreeWorld(world);
}

TEST(FrameDepthList, LaterPassesOfOneStampDrawWhatTheFirstDrew) {
    // The first pass through the root stops before the near box; a second
    // pass in the same stamp draws only as many children as the first did.
    O_World* world = SkyWorld();
    AddBox(world->root, -30, 100, 0, 30, 120, 20)->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_BOTH);
    O_Object3D* near = AddBox(world->root, -5, 0, 5, 5, 10, 15);
    near->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    FrameSetup s = EyeAt(0, -100, 10);
    FrameRenderer r(world, s);
    RenderNode* root = world->root->RenderNodeAt(0);
    r.port->Activate();
    O_PolySet* whole = (new O_PolySet)->Init();
    O_PolySet* window = O_PolySet::InitRect(whole, Rect{0, 0, s.width, s.height});
    DrawRenderNode(root, r.context, window, near->RenderNodeAt(0), nullptr, Tint{0, 0, 0, 0});
    EXPECT_EQ(root->drawnCount, 1);
    DrawRenderNode(root, r.context, window, nullptr, nullptr, Tint{0, 0, 0, 0});
    O_PolySet::Delete(window);
    O_PolySet::Delete(whole);
    r.port->Deactivate();
    FramePixels frame = r.Read();
    EXPECT_EQ(frame.At(32, 24), GREEN);
    // A new stamp orders and draws them all again.
    world->Touch();
    EXPECT_EQ(r.Render().At(32, 24), RED);
    EXPECT_EQ(root->drawnCount, 2);
    FreeWorld(world);
}
