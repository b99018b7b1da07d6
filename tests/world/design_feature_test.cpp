/*
 * Exercises the features lying on a design surface: filing them by side, editing their outlines,
 * hit testing, drawing, fitting and export. The fixture gives each test a red box, its upward
 * surface and two views of that surface, one from outside and one from inside. Most tests add
 * polygons in surface coordinates, open the surface's editor, which gives the features their
 * editor states, and then work in pixels through those states. The editor has to be open before a
 * state is used, and the states are gone once it closes. The feedback tests replace the drawing
 * table with one that logs points, and put the previous table back at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/placement.h"
#include "design/feature_outline.h"
#include "design_fixture.h"
#include "platform/pool.h"
#include "world/face.h"
#include "design/design_feature.h"
#include "design/design_surface.h"
#include "world/visit_order.h"

using namespace design_fixture;

namespace {

class DesignFeatures : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        // The hooks go in before the first box is built, so that its surfaces and features are
        // created with them in place; the casts below are unchecked.
        O_DesignFeature::InstallHooks();
        box = AddBox(world->root, -10, -8, 0, 10, 8, 4, {0xFFFF, 0, 0});
        // The top is found by its normal, not by a fixed index, so the tests do not depend on the
        // order in which a box numbers its surfaces.
        for (int32_t s = 0; s < box->SurfaceCount(); ++s) {
            const O_Face* f = box->FindFaceRecord(s);
            if (f && f->worldNormal[2] > 200) topIndex = s;
        }
        ASSERT_GE(topIndex, 0);
        top = static_cast<O_DesignSurface*>(box->GetSurface(topIndex));
        ASSERT_NE(top, nullptr);
        inside = OrthoView{};
        inside.Init();
        inside.SetViewCode(VIEW_SURFACE_INSIDE);
        inside.SetIndex(7);
        // The numbers belong together: 32 by 24 units at 2 pixels a unit fill the 64 by 48
        // rectangle. With the origin at (-32, -24), the unit point (0, 0) falls on pixel (32, 24),
        // and y grows upward in units but downward in pixels.
        inside.Setup({0, 0, 64, 48}, {-16, 12, 16, -12}, -32, -24, 2 * FIXED_ONE, 4);
        // Copied after Setup, so both views share one pixel grid and differ in the view code
        // alone.
        outside = inside;
        outside.SetViewCode(VIEW_SURFACE_OUTSIDE);
    }
    // A feature of the outline on the side of the top surface.
    O_DesignFeature* Add(std::initializer_list<Vec2> points, int16_t side, Colour c = {0, 0, 0xFFFF}) {
        O_DesignFeature* f = static_cast<O_DesignFeature*>(top->NewFeature());
        f->Init();
        O_Array* list = new O_Array;
        list->Init(0, sizeof(Vec2), 4);
        for (const Vec2& p : points) list->Append(&p);
        f->MakePolygon(list, 0, 0);
        // The list is mere input and goes away here, while the feature's outline is still read
        // later.
        list->Destroy();
        f->SetColor(c, 0xFFFF);
        // Side 2 is hit from outside and side 1 from both views. Adding comes last, so that with
        // an open editor the feature enters it with its outline and colour already set.
        top->AddFeature(f, side);
        return f;
    }
    O_DesignFeature* Square(double x0, double y0, double x1, double y1, int16_t side) {
        // The corner order matters to tests that use indices: vertex 0 is (x0, y0), vertex 2 the
        // opposite corner, and edge i starts at vertex i.
        return Add({{F(x0), F(y0)}, {F(x0), F(y1)}, {F(x1), F(y1)}, {F(x1), F(y0)}}, side);
    }
    std::vector<Vec2> OutlineOf(const O_Feature* f) {
        std::vector<Vec2> out;
        // A feature without an outline gives an empty vector. The points are copied, so a result
        // taken before an edit can be compared with one taken after it.
        for (int32_t i = 0; f->outline && i < f->outline->Count(); ++i) out.push_back(*f->outline->At<Vec2>(i));
        return out;
    }
    O_DesignObject* box = nullptr;
    O_DesignSurface* top = nullptr;
    int32_t topIndex = -1;
    // Editor states keep pointers to these views, so the views must outlive an open editor.
    OrthoView inside{}, outside{};
};

std::vector<Vec2> Whole(std::initializer_list<std::pair<int, int>> points) {
    std::vector<Vec2> out;
    // Scaling whole numbers by FIXED_ONE leaves no rounding, so outlines can be compared for
    // equality.
    for (auto [x, y] : points) out.push_back({x * FIXED_ONE, y * FIXED_ONE});
    return out;
}

// An initialised triangle feature of the surface, in none of its lists.
O_DesignFeature* LooseTriangle(O_Surface* surface) {
    O_DesignFeature* f = static_cast<O_DesignFeature*>(surface->NewFeature());
    f->Init();
    O_Array* triangle = new O_Array;
    triangle->Init(0, sizeof(Vec2), 4);
    for (Vec2 p : Whole({{0, 0}, {0, 1}, {1, 0}})) triangle->Append(&p);
    f->MakePolygon(triangle, 0, 0);
    triangle->Destroy();
    return f;
}

TEST_F(DesignFeatures, EditorStatesFollowTheEditor) {
    O_DesignFeature* before = Square(0, 0, 2, 2, 2);
    EXPECT_EQ(before->editorState, nullptr);
    top->OpenEditor(&outside);
    ASSERT_NE(before->editorState, nullptr);
    EXPECT_EQ(before->editorState->view, &outside);
    O_DesignFeature* during = Square(3, 3, 5, 5, 0);
    // No second OpenEditor is needed: adding a feature to a surface whose editor is open gives it
    // a state with the same view.
    ASSERT_NE(during->editorState, nullptr);
    EXPECT_EQ(during->ShapeSide(), 0);
    EXPECT_EQ(during->editorState->surface, top);
    during->MakeShape(&inside);  // a second call keeps the first state
    EXPECT_EQ(during->editorState->view, &outside);
    top->CloseEditor();
    EXPECT_EQ(before->editorState, nullptr);
    EXPECT_EQ(during->editorPoints, nullptr);
    EXPECT_EQ(top->editorPoints, nullptr);
}

TEST_F(DesignFeatures, DestroyingWhileTheEditorIsOpenFreesTheStates) {
    Square(0, 0, 2, 2, 2);
    top->OpenEditor(&outside);
    // The world goes with its surfaces and features; nothing may be left linked.
    world->Delete();
    // The fixture needs a valid world again. Both box and top pointed into the deleted one and
    // must not be used from here on.
    world = new O_DesignWorld;
    world->Init(nullptr);
}

TEST_F(DesignFeatures, DestroyingWhileTheEditorIsOpenLeavesNothingBehind) {
    top->OpenEditor(&outside);
    // A feature destroyed while the editor shows it takes its state along.
    const uint64_t before = PoolUsedBlocks();
    O_DesignFeature* f = Square(0, 0, 2, 2, 2);
    ASSERT_NE(f->editorState, nullptr);
    // Removal takes the feature off its side and Destroy releases it. The block count must fall
    // back to the value from before the feature existed, its editor state included.
    top->RemoveFeature(f, 2);
    f->Destroy();
    EXPECT_EQ(PoolUsedBlocks(), before);
    top->CloseEditor();
    // So does an object whose surface's editor is open, with the surface's own.
    const uint64_t empty = PoolUsedBlocks();
    O_DesignObject* other = AddBox(world->root, 20, 20, 0, 30, 30, 4);
    O_DesignSurface* cap = static_cast<O_DesignSurface*>(other->GetSurface(0));
    // Add and Square work on the top surface, so a feature for another surface is made loose and
    // added by hand.
    O_DesignFeature* g = LooseTriangle(cap);
    cap->AddFeature(g, 1);
    cap->OpenEditor(&outside);
    ASSERT_NE(g->editorState, nullptr);
    // The cap's editor is deliberately left open: deleting the object has to release the states of
    // the surface and its feature by itself.
    other->Delete();
    EXPECT_EQ(PoolUsedBlocks(), empty);
}

TEST_F(DesignFeatures, SidesAndOrder) {
    O_DesignFeature* loose = LooseTriangle(top);
    // FindFeature returns the side that holds the feature, or -1 when no list does.
    EXPECT_EQ(FindFeature(top, loose), -1);
    top->InsertFeatureAt(loose, 1);  // in no list: nothing happens
    O_DesignFeature* a = Square(0, 0, 1, 1, 0);
    O_DesignFeature* b = Square(1, 1, 2, 2, 0);
    top->MoveFeatureToSide(a, 2);
    EXPECT_EQ(FindFeature(top, a), 2);
    EXPECT_EQ(top->features[0]->Count(), 1);
    // With a gone from side 0, b slides from index 1 to 0.
    EXPECT_EQ(top->FeatureIndex(b), 0);
    top->MoveFeatureToSide(loose, 1);  // in no list: only added
    EXPECT_EQ(FindFeature(top, loose), 1);
    O_DesignFeature* c = Square(2, 2, 3, 3, 2);
    // A negative index is clamped to the front: c was added behind a on side 2 and ends up at 0.
    top->InsertFeatureAt(c, -5);
    EXPECT_EQ(top->FeatureIndex(c), 0);
}

TEST_F(DesignFeatures, EditorCoordinatesTakeScaleNotTurn) {
    auto setOutline = [&] {
        // The surface owns its outline, so the old one is destroyed before the pointer is
        // replaced.
        if (top->outline) top->outline->Destroy();
        top->outline = new O_Array;
        top->outline->Init(0, sizeof(Vec2), 4);
        for (Vec2 p : Whole({{0, 0}, {0, 5}, {10, 5}, {10, 0}})) top->outline->Append(&p);
    };
    setOutline();
    top->OpenEditor(&outside);
    Rect bounds;
    top->EditorBounds(&bounds);
    EXPECT_EQ(bounds.left, 0);
    // As y grows upward in surface coordinates, top holds the larger value; swapping top and
    // bottom would break the rectangle tests.
    EXPECT_EQ(bounds.top, 5);
    EXPECT_EQ(bounds.right, 10);
    EXPECT_EQ(bounds.bottom, 0);
    top->CloseEditor();
    box->SetScale({2 * FIXED_ONE, FIXED_ONE, FIXED_ONE});
    box->SetRotation({0, 0, F(0.5)});
    // A plane that is not turned: its axes are the object's x and y.
    setOutline();
    top->texturePlacement->SetDefaults();
    top->OpenEditor(&outside);
    // Point 2 is (10, 5). The x scale of 2 makes it (20, 5), and the rotation set above leaves no
    // trace.
    EXPECT_EQ(*top->editorPoints->At<Vec2>(2), (Vec2{F(20), F(5)}));
    top->CloseEditor();
}

TEST_F(DesignFeatures, FeatureOutlineHitsAndClamps) {
    O_DesignFeature* f = Square(0, 0, 4, 4, 2);
    top->OpenEditor(&outside);
    FeatureOutline* s = f->editorState;
    ASSERT_NE(s, nullptr);
    // Two pixels a unit; (4, 4) is at pixel (40, 16) relative to the origin.
    struct Case { int dx, dy; int16_t kind; };
    for (Case c : {Case{3, 3, 1}, Case{-3, -3, 1}, Case{-4, -3, 2}, Case{5, 5, 0}}) {
        // Up to 3 pixels off in both directions still hits the vertex, kind 1. At (-4, -3) the
        // vertex is out of reach, but the top edge is 3 pixels away and gives kind 2. At (5, 5)
        // the right edge is 5 pixels away, so nothing is hit.
        Point p{int16_t(40 + c.dx), int16_t(16 + c.dy)};
        EXPECT_EQ(s->HitTest(&p, 0, 1), c.kind) << c.dx << "," << c.dy;
    }
    // Pixel (36, 20) is the unit point (2, 2), the middle of the square; a hit on the inside gives
    // kind 8.
    Point middle{36, 20};
    EXPECT_EQ(s->HitTest(&middle, 0, 0), 8);
    O_Array* far = new O_Array;
    far->Init(0, sizeof(PixelPair), 4);
    // Neither value fits in 16 signed bits. Cut off instead of clamped, 40000 would turn into
    // -25536 and land on the opposite side.
    const PixelPair big{40000, -40000};
    far->Append(&big);
    O_Array* shorts = FeatureOutline::ToShortOffsets(far, 0, 0);
    EXPECT_EQ(shorts->At<Point>(0)->x, 32767);
    EXPECT_EQ(shorts->At<Point>(0)->y, -32767);
    far->Destroy();
    // The narrow rectangle misses the strip from x = 0 to 1 and gives 0 although it covers the
    // rest of the square: the shape must lie wholly within the rectangle.
    Rect wide{-1, 5, 5, -1}, narrow{1, 5, 5, -1};
    EXPECT_EQ(s->RectOverlaps(wide), 1);
    EXPECT_EQ(s->RectOverlaps(narrow), 0);
    top->CloseEditor();
}

TEST_F(DesignFeatures, HitsBySideAndFilter) {
    O_DesignFeature* low = Square(0, 0, 4, 4, 2);
    O_DesignFeature* high = Square(2, 2, 6, 6, 2);
    O_DesignFeature* through = Square(-6, -6, -2, -2, 1);
    top->OpenEditor(&outside);
    auto hit = [&](OrthoView& v, double x, double y, int16_t filter) {
        for (O_DesignFeature* f : {low, high, through}) {
            f->editorState->SetView(&v);
            // Pixel positions depend on the view, so a state whose view changes is marked dirty
            // before the next hit test.
            f->editorState->SetDirty(1);
        }
        top->editorState->SetView(&v);
        // From inside, the surface appears mirrored left to right, so x is negated before scaling
        // to find the pixel that shows the same spot.
        PixelPair p = v.ScaleToPixel2(F(v.ViewCode() == 7 ? -x : x), F(y));
        Point q{int16_t(p.h - v.originH), int16_t(p.v - v.originV)};
        Vec2 handle{F(x), F(y)};
        return top->HitFeatures(&q, &handle, 0, 0, filter);
    };
    // The point (3, 3) lies in both squares; the one added later is in front and wins.
    EXPECT_EQ(hit(outside, 3, 3, PICK_ALL), high);
    EXPECT_EQ(hit(outside, 1, 1, PICK_ALL), low);
    EXPECT_EQ(hit(outside, -4, -4, PICK_ALL), through);
    EXPECT_EQ(hit(inside, -4, -4, PICK_ALL), through);
    // A feature on side 2 cannot be hit from inside, unlike the one on side 1.
    EXPECT_EQ(hit(inside, 1, 1, PICK_ALL), nullptr);
    high->SetEditorFlags(FEATURE_LOCKED);
    // The filter skips the locked square in front and lets the hit fall through to the one behind
    // it.
    EXPECT_EQ(hit(outside, 3, 3, PICK_PLAIN), low);
    EXPECT_EQ(hit(outside, 1, 1, PICK_LOCKED), nullptr);
    EXPECT_EQ(hit(outside, 3, 3, PICK_LOCKED), high);
    for (O_DesignFeature* f : {low, high, through}) f->editorState->SetView(&outside);
    top->editorState->SetView(&outside);

    O_Array* result = new O_Array;
    result->Init(0, sizeof(O_DesignFeature*), 4);
    through->SetEditorFlags(FEATURE_HIDDEN);
    top->SelectAllFeatures(result);
    // Locked and hidden features are left out, so low alone remains. The rectangle selection
    // below, with PICK_ALL, takes all three.
    ASSERT_EQ(result->Count(), 1);
    EXPECT_EQ(*result->At<O_DesignFeature*>(0), low);
    result->SetCount(0);
    top->SelectFeaturesInRect(result, {-20, 20, 20, -20}, PICK_ALL);
    EXPECT_EQ(result->Count(), 3);
    // The same code HitTest reports for a hit on the inside.
    EXPECT_EQ(high->HitState(), 8);
    result->Destroy();
    top->CloseEditor();
}

TEST_F(DesignFeatures, RectangleAndPolygonEdits) {
    O_DesignFeature* r = Add({{0, 0}, {0, F(10)}, {F(10), F(10)}, {F(10), 0}}, 2);
    r->SetMode(2);
    EXPECT_EQ(r->DragMovePoint({F(2), F(3)}, 1), 1);
    // Vertex 1 goes from (0, 10) to (2, 13). In mode 2 the neighbours follow, vertex 0 in x and
    // vertex 2 in y, so the shape stays a rectangle.
    EXPECT_EQ(OutlineOf(r), Whole({{2, 0}, {2, 13}, {10, 13}, {10, 0}}));
    O_DesignFeature* p = Add({{0, 0}, {0, F(10)}, {F(10), F(10)}, {F(10), 0}}, 2);
    Vec2 out{};
    EXPECT_EQ(p->DragDeletePoint(&out, 1), 1);
    EXPECT_EQ(out, (Vec2{0, F(10)}));
    EXPECT_EQ(p->PointCount(), 3);
    // A triangle is the smallest polygon, so deleting another vertex is refused with -1.
    EXPECT_EQ(p->DragDeletePoint(&out, 0), -1);
    O_DesignFeature* g = Add({{F(4), 0}, {0, F(-4)}, {F(-4), 0}, {0, F(4)}}, 2);
    g->SetMode(3);
    const std::vector<Vec2> before = OutlineOf(g);
    // Vertex 0 sits at (4, 0), so this offset would shrink the radius to zero. The refusal must
    // leave the outline untouched, which the comparison with the saved copy checks.
    EXPECT_EQ(g->EditPoint({F(-4), 0}, 0), 0);  // onto the centre: refused
    EXPECT_EQ(OutlineOf(g), before);
    EXPECT_EQ(g->DragMove({F(1), F(2)}), 0);
    EXPECT_EQ(g->placement->GetPosition2D(), (Vec2{F(1), F(2)}));
}

// The middle of a feature's outline in world coordinates.
Vec3 CentreOf(const O_Feature* f) {
    // The sums are 64 bits wide because several fixed-point coordinates added up may not fit the
    // coordinate type. The outline must have at least one vertex, or the division fails.
    int64_t x = 0, y = 0, z = 0;
    const int32_t n = f->worldVertices->Count();
    for (int32_t i = 0; i < n; ++i) {
        const Vec3* v = f->worldVertices->At<Vec3>(i);
        x += v->x, y += v->y, z += v->z;
    }
    return {Fixed(x / n), Fixed(y / n), Fixed(z / n)};
}

TEST_F(DesignFeatures, DrawnOnTheFacesOfTheObject) {
    O_DesignFeature* f = Square(4, 4, 8, 8, 2);
    EnsureAll();
    Canvas canvas;
    OrthoView& topView = View(1);
    Root(world)->DrawInView(&topView);
    const Vec3 centre = CentreOf(f);
    EXPECT_EQ(centre.z, F(4));  // on the top face
    EXPECT_EQ(canvas.At(PixelOf(topView, centre)), RGB(0, 0, 255));
    // Hidden in the editor: not drawn in the design views either.
    f->SetEditorFlags(FEATURE_HIDDEN);
    // Without clearing, the blue pixel of the previous drawing could remain and hide a failure.
    canvas.Clear();
    Root(world)->DrawInView(&topView);
    EXPECT_EQ(canvas.At(PixelOf(topView, centre)), RGB(255, 0, 0));
    f->SetEditorFlags(0);
    // A layer that colours its objects colours their features too.
    O_Layer* layer = new O_Layer;
    layer->Init("green");
    layer->SetColor({0, 0xFFFF, 0});
    box->SetLayer(layer, 0);
    canvas.Clear();
    Root(world)->DrawInView(&topView);
    EXPECT_EQ(canvas.At(PixelOf(topView, centre)), RGB(0, 255, 0));
    // The box lets go of the layer before the layer is destroyed, so it keeps no pointer to a dead
    // one.
    box->SetLayer(nullptr, 0);
    layer->Destroy();
    // A feature added after the records were made still shows.
    O_DesignFeature* late = Square(10, 10, 12, 12, 2);
    canvas.Clear();
    Root(world)->DrawInView(&topView);
    EXPECT_EQ(canvas.At(PixelOf(topView, CentreOf(late))), RGB(0, 0, 255));
}

TEST_F(DesignFeatures, SurfaceEditorDrawing) {
    O_DesignFeature* onShown = Square(0, 0, 4, 4, 2);
    O_DesignFeature* onOther = Square(-6, -6, -2, -2, 0);
    top->OpenEditor(&outside);
    Canvas canvas;
    top->DrawInEditor();
    auto pixel = [&](double x, double y) {
        PixelPair p = outside.ScaleToPixel2(F(x), F(y));
        return Point{int16_t(p.h - outside.originH), int16_t(p.v - outside.originV)};
    };
    EXPECT_EQ(canvas.At(pixel(2, 2)), RGB(0, 0, 255));
    // The other side's feature is only framed: its edge in its colour, its
    // inside left as the surface shows it.
    const COLORREF around = canvas.At(pixel(-8, -8));
    // The sample at (-8, -8) lies outside both features and shows the bare surface, the reference
    // for the unfilled inside.
    EXPECT_NE(around, RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(pixel(-4, -4)), around);
    EXPECT_EQ(canvas.At(pixel(-4, -3)), around);
    int framed = 0;
    // Three neighbouring pixels on the left edge are sampled and one match is enough, so a frame
    // with gaps passes too.
    for (int dy = -1; dy <= 1; ++dy) {
        const Point edge = pixel(-6, -4);
        framed += canvas.At({edge.x, int16_t(edge.y + dy)}) == RGB(0, 0, 255);
    }
    EXPECT_GE(framed, 1);
    onShown->SetEditorFlags(FEATURE_HIDDEN);
    canvas.Clear();
    top->DrawInEditor();
    EXPECT_NE(canvas.At(pixel(2, 2)), RGB(0, 0, 255));
    (void)onOther;
    top->CloseEditor();
}

}  // namespace

namespace {

TEST_F(DesignFeatures, HandlesInvertAndDrawingThemAgainRestores) {
    O_DesignFeature* f = Square(0, 0, 4, 4, 2);
    top->OpenEditor(&outside);
    Canvas canvas;
    top->DrawInEditor();
    FeatureOutline* s = f->editorState;
    const Point v = s->Vertex(0);
    const Point corner{int16_t(v.x + 2), int16_t(v.y + 2)};
    // The colours are taken before the handles are drawn, since the expected values are computed
    // from them.
    const COLORREF before = canvas.At(v), atCorner = canvas.At(corner), beside = canvas.At({int16_t(v.x + 3), v.y});
    s->DrawHandles();
    // Inverting by exclusive or undoes itself: 0x0000FF becomes 0xFFFF00 and then 0x0000FF again.
    // Handles can thus be removed without redrawing the surface.
    EXPECT_EQ(canvas.At(v), before ^ 0xFFFFFF);
    EXPECT_EQ(canvas.At(corner), atCorner ^ 0xFFFFFF);
    EXPECT_EQ(canvas.At({int16_t(v.x + 3), v.y}), beside);  // 5 pixels wide: x - 2 .. x + 2
    s->DrawHandles();
    EXPECT_EQ(canvas.At(v), before);
    top->CloseEditor();
}

TEST_F(DesignFeatures, TraceContentsAndFitting) {
    O_DesignObject* trace = AddBox(world->root, 0, 0, -1, 1, 1, 0);
    O_Array* line = new O_Array;
    line->Init(0, sizeof(Vec2), 4);
    for (Vec2 p : Whole({{2, 3}, {8, 3}, {8, 7}})) line->Append(&p);
    O_Feature* f = trace->AddPolygonFeature(line, {0, 0, F(-5)}, {0, 0, 0xFFFF}, 12);
    line->Destroy();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetMode(), 12);
    EXPECT_EQ(FindFeature(trace->SurfaceAt(5), f), 1);
    EXPECT_EQ(trace->SurfaceAt(5)->GetColor(2), (Colour{0xFFFF, 0xFFFF, 0xFFFF}));
    // The outline takes the features' box, the features move to its corner
    // (a cap plane that is not turned, for whole numbers).
    trace->SurfaceAt(5)->texturePlacement->SetDefaults();
    // The feature spans x 2 to 8 and y 3 to 7, so the new outline measures 6 by 4. The object
    // moves by (2, 3) and the feature by (-2, -3), and the two shifts cancel, so the drawing stays
    // where it was.
    trace->FitOutlineToFeatures();
    EXPECT_EQ(f->placement->GetPosition2D(), (Vec2{F(-2), F(-3)}));
    std::vector<Vec2> outline;
    for (int32_t i = 0; i < trace->OutlineCount(); ++i) outline.push_back(*trace->outline->At<Vec2>(i));
    EXPECT_EQ(outline, Whole({{0, 0}, {0, 4}, {6, 4}, {6, 0}}));
    EXPECT_EQ(trace->worldPlacement->GetPosition(), (Vec3{F(2), F(3), 0}));
}

// Logs the calls the surface makes during export. Blue serves as the feature's mark, as the three
// features of the test differ in it.
struct FeatureWriter : O_ExportWriter {
    void Feature(O_Array*, Colour c, uint16_t, int16_t side, int16_t shared) override {
        got.push_back({c.blue, side, shared});
    }
    std::vector<std::vector<int>> got;  // (blue, side, shared)
};

TEST_F(DesignFeatures, ExportHandsOnOwnAndSharedFeatures) {
    Square(0, 0, 1, 1, 0);
    Add({{0, 0}, {0, F(1)}, {F(1), 0}}, 2, {0, 0, 0x2000});
    // A neighbour's surface that shares pieces with the top.
    O_DesignObject* other = AddBox(world->root, 20, 20, 0, 30, 30, 4);
    O_DesignSurface* far = static_cast<O_DesignSurface*>(other->GetSurface(0));
    O_DesignFeature* theirs = LooseTriangle(far);
    theirs->SetColor({0, 0, 0x3000}, 0xFFFF);
    far->AddFeature(theirs, 1);
    const SurfaceLink link{other, far};
    top->EnsureShared(0)->Append(&link);
    FeatureWriter* writer = new FeatureWriter;
    top->ExportFeatures(writer);
    // The surface's own features come first, by side and with shared 0, then those reached through
    // the link, with shared 1 and the side they have on their own surface.
    EXPECT_EQ(writer->got, (std::vector<std::vector<int>>{{0xFFFF, 0, 0}, {0x2000, 2, 0}, {0x3000, 1, 1}}));
    writer->Destroy();
    // The link was entered by hand, so it is taken out by hand before the objects go.
    top->shared[0]->SetCount(0);
}

TEST_F(DesignFeatures, FittingLeavesMeshesAlone) {
    // A tetrahedron with one corner at the origin and the others 8 units out along the axes; the
    // faces below are lists of indices into these vertices.
    O_Array* vertices = new O_Array;
    vertices->Init(0, sizeof(Vec3), 4);
    for (Vec3 v : {Vec3{0, 0, 0}, Vec3{F(8), 0, 0}, Vec3{0, F(8), 0}, Vec3{0, 0, F(8)}}) vertices->Append(&v);
    O_Array* faces = new O_Array;
    faces->Init(0, sizeof(O_Array*), 4);
    for (std::vector<uint16_t> poly : {std::vector<uint16_t>{0, 1, 2}, {0, 3, 1}, {0, 3, 2}, {1, 2, 3}}) {
        O_Array* face = new O_Array;
        face->Init(0, sizeof(uint16_t), 4);
        for (uint16_t i : poly) face->Append(&i);
        faces->Append(&face);
    }
    O_DesignObject* mesh = O_DesignObject::New();
    mesh->Init(world);
    mesh->MakeMesh(vertices, faces);
    O_Object3D::AttachChild(world->root, mesh);
    O_Surface* s = mesh->GetSurface(0);
    ASSERT_NE(s, nullptr);
    O_Feature* f = s->NewFeature();
    f->Init();
    O_Array* square = new O_Array;
    square->Init(0, sizeof(Vec2), 4);
    for (Vec2 p : Whole({{2, 2}, {2, 4}, {4, 4}, {4, 2}})) square->Append(&p);
    f->MakePolygon(square, 0, 0);
    square->Destroy();
    s->AddFeature(f, 1);
    // A mesh has no outline to fit: neither it nor its features move.
    mesh->FitOutlineToFeatures();
    EXPECT_EQ(mesh->worldPlacement->GetPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(f->placement->GetPosition2D(), (Vec2{0, 0}));
    EXPECT_EQ(mesh->OutlineCount(), 0);
}

}  // namespace

namespace {

// A global, because the drawing table holds plain functions that cannot capture anything. Clear it
// before each call under test, or the points of the previous one are still in it.
std::vector<std::pair<int, int>> drawn;
// A move logs the marker (-1, -1) and then its point, a line just its end point, so a path of n
// points gives n + 1 entries. The other entries are null: feedback under this table has to get by
// with moves and lines.
const DesignDrawingTable RECORD_LINES = {
    nullptr, nullptr, nullptr, nullptr, nullptr,
    [](int16_t x, int16_t y) { drawn.push_back({-1, -1}), drawn.push_back({x, y}); },
    [](int16_t x, int16_t y) { drawn.push_back({x, y}); },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

TEST_F(DesignFeatures, VertexDragFeedbackKeepsTheOutlineConvex) {
    // A pentagon; vertex 2 (4, 6) dragged inward past the chord of its neighbours.
    O_DesignFeature* f = Add({{0, 0}, {0, F(4)}, {F(4), F(6)}, {F(8), F(4)}, {F(8), 0}}, 2);
    top->OpenEditor(&outside);
    FeatureOutline* s = f->editorState;
    s->UpdateBox();
    // The kind and the vertex are set by hand, standing for a mouse press that hit vertex 2.
    s->SetHitKind(1);
    s->currentVertex = 2;
    auto pixel = [&](double x, double y) {
        PixelPair p = outside.ScaleToPixel2(F(x), F(y));
        return Point{int16_t(p.h - outside.originH), int16_t(p.v - outside.originV)};
    };
    DesignDrawingTable previous = InstallDesignDrawing(RECORD_LINES);
    drawn.clear();
    // The neighbours are at (0, 4) and (8, 4), so the pointer at (4, 2) falls below their chord
    // and would dent the outline.
    EXPECT_EQ(s->DrawMoveFeedback(pixel(4, 6), pixel(4, 2), 0), 0);
    // Refused: only the chord from vertex 1 to vertex 3.
    const Point v1 = pixel(0, 4), v3 = pixel(8, 4);
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{{-1, -1}, {v1.x, v1.y}, {v3.x, v3.y}}));
    drawn.clear();
    EXPECT_EQ(s->DrawMoveFeedback(pixel(4, 6), pixel(4, 2), 8), 1);  // Ctrl allows it
    // The marker plus three points: the dragged vertex between its two neighbours.
    EXPECT_EQ(drawn.size(), 4u);
    drawn.clear();
    EXPECT_EQ(s->DrawMoveFeedback(pixel(4, 6), pixel(4, 7), 0), 1);
    // A scale of 0 counts as 1: the outline as it is.
    drawn.clear();
    EXPECT_EQ(s->DrawScaleFeedback(pixel(0, 0), 0, 0), 1);
    const Point last = pixel(8, 0);
    // The closed outline starts at the last vertex, so entry 1 is vertex 3 or 4, whichever ends
    // the shape, and entry 2 is vertex 0.
    EXPECT_EQ(drawn[1], (std::pair<int, int>{last.x, last.y}));
    InstallDesignDrawing(previous);
    top->CloseEditor();
}

TEST_F(DesignFeatures, ShapeFeedbackByMode) {
    // An unturned 4 x 4 square: as a rectangle, as a regular polygon and for
    // inserting a vertex.
    O_DesignFeature* f = Add({{0, 0}, {0, F(4)}, {F(4), F(4)}, {F(4), 0}}, 2);
    top->OpenEditor(&outside);
    FeatureOutline* s = f->editorState;
    s->UpdateBox();
    auto pixel = [&](double x, double y) {
        PixelPair p = outside.ScaleToPixel2(F(x), F(y));
        return Point{int16_t(p.h - outside.originH), int16_t(p.v - outside.originV)};
    };
    auto at = [](Point p) { return std::pair<int, int>{p.x, p.y}; };
    const std::pair<int, int> move{-1, -1};
    DesignDrawingTable previous = InstallDesignDrawing(RECORD_LINES);

    // Rectangle, corner 2 (4, 4) dragged to (6, 5): the box from the opposite
    // corner (0, 0) to the pointer, drawn closed.
    f->SetMode(2);
    s->SetHitKind(1);
    s->currentVertex = 2;
    drawn.clear();
    EXPECT_EQ(s->DrawMoveFeedback(pixel(4, 4), pixel(6, 5), 0), 1);
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{move, at(pixel(6, 0)), at(pixel(0, 0)), at(pixel(0, 5)),
                                                        at(pixel(6, 5)), at(pixel(6, 0))}));
    // Edge 1 (from (0, 4) to (4, 4)) moves only across: the other axis stays.
    s->SetHitKind(2);
    s->currentVertex = 1;
    drawn.clear();
    EXPECT_EQ(s->DrawMoveFeedback(pixel(2, 4), pixel(3, 6), 0), 1);
    ASSERT_EQ(drawn.size(), 6u);
    // The pointer moves 1 right and 2 up, but x stays at 4; had the sideways part counted, this
    // corner would be at 5.
    EXPECT_EQ(drawn[2], at(pixel(4, 0)));  // the fixed corner

    // Regular polygon, vertex hit: a square of the pointer's distance from the
    // centre, its first vertex at the pointer.
    f->SetMode(3);
    s->SetHitKind(1);
    s->currentVertex = 0;
    drawn.clear();
    EXPECT_EQ(s->DrawMoveFeedback(pixel(0, 0), pixel(2, 6), 0), 1);
    ASSERT_EQ(drawn.size(), 6u);
    // The centre is (2, 2), so the pointer at (2, 6) sets a radius of 4. Vertex 0 is entry 2,
    // after the marker and the last vertex.
    EXPECT_EQ(drawn[2], at(pixel(2, 6)));

    // Vertex insertion on edge 1: through the pointer when it keeps the
    // outline convex, nothing when it would not.
    f->SetMode(1);
    s->SetHitKind(2);
    s->currentVertex = 1;
    drawn.clear();
    EXPECT_EQ(s->DrawVertexFeedback(pixel(2, 5)), 1);
    // The point (2, 5) lies beyond the edge at y = 4 and keeps the outline convex; (2, 2) below
    // lies inside the square and is refused.
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{move, at(pixel(0, 4)), at(pixel(2, 5)), at(pixel(4, 4))}));
    drawn.clear();
    EXPECT_EQ(s->DrawVertexFeedback(pixel(2, 2)), 0);
    EXPECT_TRUE(drawn.empty());

    // A half turn about the centre maps the square onto itself, shifted by one.
    drawn.clear();
    EXPECT_EQ(s->DrawRotateFeedback(pixel(2, 2), 180), 1);
    // The path starts with the image of vertex 3: (4, 0) turned about (2, 2) lands on (0, 4),
    // where vertex 1 was.
    EXPECT_EQ(drawn, (std::vector<std::pair<int, int>>{move, at(pixel(0, 4)), at(pixel(4, 4)), at(pixel(4, 0)),
                                                        at(pixel(0, 0)), at(pixel(0, 4))}));
    InstallDesignDrawing(previous);
    top->CloseEditor();
}

}  // namespace
