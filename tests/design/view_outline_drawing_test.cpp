// Outlines drawn on pixels through both drawing layers: a face larger than
// the view is cut to the view's pixel rectangle by the renderer's clip and
// filled and framed there.
#include "design/design_drawing.h"
#include "tests/app/drawing_fixture.h"
#include "tests/world/design_fixture.h"

namespace {

class OutlineDrawing : public DrawingTest {
protected:
    void SetUp() override {
        Start(gdi::PixelFormat::Bgrx32);
        previous = DesignDrawing;
        world = new O_DesignWorld;
        ASSERT_EQ(world->Init(nullptr), 0);
        view.Init();
        view.SetViewCode(VIEW_TOP);
        view.SetIndex(0);
        // World (0, 0) at pixel (12, 8); the pixel rectangle (the pane's
        // plus 5 on every side) runs from (1, 0) to (23, 16).
        view.Setup({6, 5, 18, 11}, {-100, 100, 100, -100}, -12, -8, FIXED_ONE, 4);
    }
    void TearDown() override {
        world->Delete();
        DesignDrawing = previous;
        Stop();
    }
    O_DesignWorld* world = nullptr;
    OrthoView view{};
    DesignDrawingTable previous{};
};

TEST_F(OutlineDrawing, AFaceLargerThanTheViewIsCutToItsPixels) {
    design_fixture::AddBox(world->root, -100, -100, 0, 100, 100, 4, COLOUR_BLACK);
    std::string expected = std::string(W, '.') + "\n";
    for (int y = 1; y < H; ++y) expected += ".." + std::string(21, 'x') + ".\n";
    // The stand-in layer and the framework's, which hands the clip to the
    // renderer's GDI path.
    for (bool framework : {false, true}) {
        if (framework) InstallDesignDrawingLayer();
        Clear();
        design_fixture::Root(world)->EnsureOutlines(&view);
        design_fixture::Root(world)->DrawInView(&view);
        // Filled inside, framed in white on the rectangle's edges.
        EXPECT_EQ(Picture(W, H), expected) << (framework ? "framework layer" : "stand-in layer");
    }
}

}  // namespace
