// Feature drawing against a recording renderer: per-frame preparation,
// material classes, tints, drawing through pieces and textures; and one
// feature filled into pixels by the real polygon filler.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/polygon_fillers.h"
#include "world/face.h"
#include "tests/raster/memory_bitmap.h"
#include "texture_fixture.h"
#include "world/feature_drawing.h"
#include "world/world.h"
#include "feature_fixture.h"

using namespace world_builder;
using namespace feature_fixture;

namespace {

// One fillPoints call as it arrived. picked tells whether a pick was passed at all, and pick is a
// copy, so a test can read both after Draw has returned.
struct FillCall {
    uint16_t flags;
    int16_t door;
    Colour fill, edge;
    int16_t reverse;
    bool picked;
    FeaturePick pick;
};

struct NodeCall {
    RenderNode* node;
    O_Face* face;
    Tint tint;
};

// What the fake renderer was asked to do.
struct Record {
    FeatureRenderOptions options{};
    int transforms = 0, prepares = 0, projections = 0, windows = 0, deletes = 0, faces = 0, textured = 0;
    // Answers of prepareFeatureFaces, isRasterWindow and renderTargetExists. They start at 1, so a
    // test has to switch one off to reach the path that refuses.
    int16_t visible = 1, raster = 1, target = 1;
    std::vector<FillCall> fills;
    std::vector<NodeCall> nodes;
    std::vector<Tint> faceTints;
    FeatureTextureDraw texture{};
    int depth = 0, deepest = 0;
    // Runs inside drawRenderNode while depth is still raised, which lets a test draw again from
    // within a draw. When null, a node is just recorded.
    void (*onNode)() = nullptr;
};
// The service lambdas capture nothing, so what they record has to sit where they can name it. One
// record is shared by all fakes, so two of them must not be in use at once.
Record rec;
O_PolySet* const kWindow = reinterpret_cast<O_PolySet*>(0x1000);
O_PolySet* const kThrough = reinterpret_cast<O_PolySet*>(0x2000);

class FakeRenderer {
public:
    // Clears the record, so options and answers must be set after the fake is made. The services
    // found installed are kept for the destructor to put back.
    FakeRenderer() {
        rec = Record{};
        FeatureRendererServices r{};
        r.options = [](O_RenderContext*, FeatureRenderOptions* out) { *out = rec.options; };
        r.transformVertices = [](O_RenderContext*, const O_Array*, O_Array*) { ++rec.transforms; };
        r.prepareFeatureFaces = [](O_RenderContext*, O_Feature*, int16_t) -> int16_t {
            ++rec.prepares;
            return rec.visible;
        };
        r.projectVertices = [](O_RenderContext*, O_Array*, O_Array*) { ++rec.projections; };
        r.pointsToScreen = [](const O_Array* points, int16_t) { return points; };
        // A narrowed window comes back as the same address whatever the points are. windows and
        // deletes together show whether Draw releases as many sets as it obtains.
        r.intersectPolygon = [](O_PolySet*, const O_Array*) {
            ++rec.windows;
            return kThrough;
        };
        r.deleteSet = [](O_PolySet*) { ++rec.deletes; };
        r.isRasterWindow = [](const O_PolySet*) { return rec.raster; };
        // The call is recorded before onNode runs, so an outer node precedes the nested ones in
        // nodes. depth is raised first too, so the outermost draw counts as 1.
        r.drawRenderNode = [](RenderNode* node, O_RenderContext*, O_PolySet*, RenderNode*, O_Face* face,
                              const Tint& tint) {
            rec.nodes.push_back({node, face, tint});
            ++rec.depth;
            rec.deepest = std::max(rec.deepest, rec.depth);
            if (rec.onNode) rec.onNode();
            --rec.depth;
        };
        r.drawFace = [](O_Face*, O_RenderContext*, O_PolySet*, int16_t, int16_t, const Tint& tint) -> int16_t {
            ++rec.faces;
            rec.faceTints.push_back(tint);
            return 1;
        };
        r.fillPoints = [](O_PolySet*, O_Array*, uint16_t flags, int16_t door, int16_t, Colour fill, Colour edge,
                          int16_t reverse, const FeaturePick* pick) -> int16_t {
            rec.fills.push_back({flags, door, fill, edge, reverse, pick != nullptr, pick ? *pick : FeaturePick{}});
            return 1;
        };
        r.renderTargetExists = []() { return rec.target; };
        r.drawTextured = [](O_RenderContext*, O_Array*, O_Array*, O_Array*, int16_t, O_PolySet*,
                            const FeatureTextureDraw& d) {
            ++rec.textured;
            rec.texture = d;
        };
        previous_ = InstallFeatureRenderer(r);
    }
    ~FakeRenderer() { InstallFeatureRenderer(previous_); }

private:
    FeatureRendererServices previous_;
};

// fillFlags has to agree with the two switches: 0x08 for the interior and 0x04 for the outline, so
// both give 0x0C and neither gives 0. Shading, textures and pick mode stay off until a test sets
// them.
FeatureRenderOptions Options(bool edges, bool fill, bool tint = false, bool white = false) {
    FeatureRenderOptions o{};
    o.edges = edges;
    o.fill = fill;
    o.tint = tint;
    o.whiteFaces = white;
    o.fillFlags = uint16_t((fill ? 0x08 : 0) | (edges ? 0x04 : 0));
    return o;
}

O_Feature* Coloured(uint16_t material, Colour c = Colour{0x8000, 0x4000, 0x2000}) {
    O_Feature* f = NewRectFeature(0, 0, 2, 1);
    f->SetColor(c, material);
    return f;
}

// A feature drawn seen from outside with nothing behind it.
void DrawAlone(O_Feature* f, int16_t side, const Tint& tint = Tint{}) {
    f->Draw(nullptr, kWindow, 0, side, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, tint);
}

}  // namespace

TEST(FeatureDrawing, PreparedOncePerFrame) {
    FakeRenderer fake;
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = BoundSurface(w.box, 2, 1);
    O_Feature* f = Coloured(0xFFFF);
    s->AddFeature(f, 2);
    // Touch begins a new frame: the preparation kept from before no longer counts, and the next
    // PrepareDraw does the work again.
    w.world->Touch();
    EXPECT_EQ(f->PrepareDraw(nullptr, 0), 1);
    EXPECT_EQ(f->PrepareDraw(nullptr, 0), 1);
    EXPECT_EQ(rec.transforms, 1);
    EXPECT_EQ(rec.projections, 1);
    w.world->Touch();
    EXPECT_EQ(f->PrepareDraw(nullptr, 0), 1);
    EXPECT_EQ(rec.projections, 2);

    // Facing away: not visible for the rest of the frame.
    rec.visible = 0;
    w.world->Touch();
    EXPECT_EQ(f->PrepareDraw(nullptr, 0), 0);
    EXPECT_EQ(f->PrepareDraw(nullptr, 0), 0);
    // One call in each of the three frames so far. The refusal is remembered like a success, so
    // the second PrepareDraw of this frame does not ask again.
    EXPECT_EQ(rec.prepares, 3);
    EXPECT_EQ(rec.projections, 2);

    // Hidden: never reaches the renderer.
    rec.visible = 1;
    f->SetTag(1);
    w.world->Touch();
    int before = rec.transforms;
    EXPECT_EQ(f->PrepareDraw(nullptr, 0), 0);
    EXPECT_EQ(f->PrepareDraw(nullptr, 0), 0);
    EXPECT_EQ(rec.transforms, before);
    FreeWorld(w.world);
}

TEST(FeatureDrawing, MaterialClasses) {
    FakeRenderer fake;
    struct Case {
        const char* what;
        uint16_t material;
        int16_t side;
        FeatureRenderOptions options;
        std::vector<std::pair<uint16_t, int16_t>> fills;  // (flags, door)
    };
    // The material picks the class: 0x0800 is an opening, 0x2000 is glass, and 0xF000 and 0xFFFF
    // are opaque. The flags follow from it: glass is filled with door 1, but once the tint option
    // is on just its outline is left, 0x0C less 0x08 giving 0x04. Where the outline is off as
    // well, no call is expected at all, rather than one with flags 0.
    const Case cases[] = {
        {"opening on side 0, edges", 0x0800, 0, Options(true, true), {{0x04, 0}}},
        {"opening on side 0, no edges", 0x0800, 0, Options(false, true), {}},
        {"opening through, nothing behind", 0x0800, 1, Options(true, true), {{0x0C, 0}}},
        {"tinted glass", 0x2000, 0, Options(true, true), {{0x0C, 1}}},
        {"tinted glass, tint on", 0x2000, 0, Options(true, true, true), {{0x04, 0}}},
        {"tinted glass, white faces, no edges", 0x2000, 2, Options(false, true, false, true), {}},
        {"tinted glass, fill off", 0x2000, 0, Options(true, false), {{0x04, 0}}},
        {"opaque", 0xFFFF, 0, Options(true, true), {{0x0C, 0}}},
        {"opaque, fill off", 0xF000, 2, Options(true, false), {{0x04, 0}}},
    };
    for (const Case& c : cases) {
        // The fills are cleared for each case but windows keeps counting, so the check on it below
        // covers the earlier cases as well.
        rec.fills.clear();
        rec.options = c.options;
        O_Feature* f = Coloured(c.material);
        DrawAlone(f, c.side);
        std::vector<std::pair<uint16_t, int16_t>> got;
        for (const FillCall& call : rec.fills) got.push_back({call.flags, call.door});
        EXPECT_EQ(got, c.fills) << c.what;
        EXPECT_EQ(rec.windows, 0) << c.what;  // nothing behind: nothing drawn through
        f->Destroy();
    }
}

TEST(FeatureDrawing, ColoursAndTints) {
    FakeRenderer fake;
    // Edges are three quarters of the fill: 0xFFFF gives 0xBFFE.
    rec.options = Options(true, true);
    O_Feature* f = Coloured(0xFFFF, Colour{0xFFFF, 0x8000, 0});
    DrawAlone(f, 0);
    ASSERT_EQ(rec.fills.size(), 1u);
    EXPECT_EQ(rec.fills[0].fill, (Colour{0xFFFF, 0x8000, 0}));
    // A half and a quarter, each cut off before they are added, give this value: 0x7FFF + 0x3FFF =
    // 0xBFFE. Likewise 0x4000 + 0x2000 = 0x6000.
    EXPECT_EQ(rec.fills[0].edge, (Colour{0xBFFE, 0x6000, 0}));
    EXPECT_EQ(rec.fills[0].reverse, 1);  // seen from outside
    rec.options.blackEdges = 1;
    rec.options.shading = 1;
    // Set by hand, since the feature lies on no surface whose lights could shade it. Entry 0 is
    // the one used because side 0 is drawn.
    f->shadedColour[0] = Colour{1, 2, 3};
    f->Draw(nullptr, kWindow, 1, 0, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, Tint{});
    EXPECT_EQ(rec.fills[1].fill, (Colour{1, 2, 3}));
    EXPECT_EQ(rec.fills[1].edge, (Colour{0, 0, 0}));
    EXPECT_EQ(rec.fills[1].reverse, 0);
    f->Destroy();

    // An opaque incoming tint: the glass is filled in the tint, opaquely, and
    // nothing is drawn through it.
    rec = Record{};
    rec.options = Options(true, true, true);
    O_Feature* glass = Coloured(0x2000);
    RenderNode* behind = reinterpret_cast<RenderNode*>(0x3000);
    // The node behind is passed as uncovered, so without the tint it would be drawn. The tint's
    // strength of 0xF000 makes the glass act as an opaque feature: flags 0x0C, and door 0 instead
    // of 1.
    glass->Draw(nullptr, kWindow, 0, 0, behind, 1, nullptr, nullptr, nullptr, 0, nullptr, 0,
                Tint{0x1000, 0x2000, 0x3000, 0xF000});
    ASSERT_EQ(rec.fills.size(), 1u);
    EXPECT_EQ(rec.fills[0].flags, 0x0C);
    EXPECT_EQ(rec.fills[0].door, 0);
    EXPECT_EQ(rec.fills[0].fill, (Colour{0x1000, 0x2000, 0x3000}));
    EXPECT_TRUE(rec.nodes.empty());
    glass->Destroy();

    // A see-through tint: k = (0x4000 x 0x7FFF + 0x7FFF) >> 16 = 0x2000.
    rec = Record{};
    rec.options = Options(true, true, true);
    glass = Coloured(0x4000, Colour{0x8000, 0x8000, 0xFFFF});
    glass->Draw(nullptr, kWindow, 0, 0, behind, 1, nullptr, nullptr, nullptr, 0, nullptr, 0,
                Tint{0x1000, 0x1000, 0xF800, 0x8000});
    ASSERT_EQ(rec.nodes.size(), 1u);
    const Tint out = rec.nodes[0].tint;
    // The glass adds its share to what is already there: 0x8000 + 0x2000. Its share k is taken
    // from the 0x7FFF that the incoming strength leaves below 0xFFFF.
    EXPECT_EQ(out.strength, 0xA000);
    // The glass's red weighted by k, plus the incoming red: (0x8000 x 0x2000 >> 16) + 0x1000 =
    // 0x2000.
    EXPECT_EQ(out.red, 0x2000);
    EXPECT_EQ(out.blue, 0xFFFF);  // 0x2000 + 0xF800 capped
    ASSERT_EQ(rec.fills.size(), 1u);
    EXPECT_EQ(rec.fills[0].fill, (Colour{0x2000, 0x2000, 0xFFFF}));
    // No incoming tint: the glass's colour scaled by its material.
    rec.nodes.clear();
    glass->Draw(nullptr, kWindow, 0, 0, behind, 1, nullptr, nullptr, nullptr, 0, nullptr, 0, Tint{});
    EXPECT_EQ(rec.nodes[0].tint.strength, 0x4000);
    EXPECT_EQ(rec.nodes[0].tint.red, 0x2000);

    // Without the tint option, and with white faces, nothing is tinted.
    for (bool white : {false, true}) {
        rec.nodes.clear();
        rec.options = Options(true, true, false, white);
        glass->Draw(nullptr, kWindow, 0, 0, behind, 1, nullptr, nullptr, nullptr, 0, nullptr, 0,
                    Tint{0x1000, 0x1000, 0x1000, 0x8000});
        ASSERT_EQ(rec.nodes.size(), 1u);
        EXPECT_EQ(rec.nodes[0].tint.strength, 0) << white;
    }
    glass->Destroy();
}

TEST(FeatureDrawing, ADoorDrawsWhatLiesBehindThroughItsPieces) {
    FakeRenderer fake;
    rec.options = Options(true, true);
    // A wall a with a door through it; behind lie b's and c's faces.
    BoxInRoom w = MakeBoxInRoom();
    O_Object3D* a = AddBox(w.room, 2, 2, 0, 6, 3, 4);
    // b starts at y = 3, where a ends, so a's +y face and b's -y face lie in one plane and can be
    // connected.
    O_Object3D* b = AddBox(w.room, 2, 3, 0, 6, 4, 4);
    O_Surface* sa = BoundSurface(a, 1, 1);
    O_Surface* sb = BoundSurface(b, 1, -1);
    sa->Connect(b, sb);
    O_Feature* door = Coloured(0x0800);
    sa->AddFeature(door, 1);
    ASSERT_NE(door->pieces[0], nullptr);
    // A stale index beyond the list is passed over.
    int32_t stale = 7;
    door->pieces[0]->Append(&stale);
    RenderNode* space = w.room->RenderNodeAt(0);
    O_Face* face = SurfaceFaceRecord(sa);
    // uncovered[0] goes in as the door computed it. It is 0 here because b covers the opening, and
    // that keeps the space node from being drawn.
    door->Draw(nullptr, kWindow, 1, 1, space, door->uncovered[0], sa->shared[0], door->pieces[0], nullptr,
               sa->shared[0]->Count(), face, 0, Tint{});
    EXPECT_EQ(rec.windows, 1);
    EXPECT_EQ(rec.deletes, 1);
    // b's face closes the door completely: the space behind is not drawn,
    // b is, through its face.
    ASSERT_EQ(rec.nodes.size(), 1u);
    EXPECT_EQ(rec.nodes[0].node, b->RenderNodeAt(0));
    EXPECT_EQ(rec.nodes[0].face, SurfaceFaceRecord(sb));
    // The wall's own inside shows nothing: no feature or content on it.
    EXPECT_EQ(rec.faces, 0);
    // Only the outline of an opening.
    ASSERT_EQ(rec.fills.size(), 1u);
    EXPECT_EQ(rec.fills[0].flags, 0x04);

    // With something on the far side of the face it is drawn too.
    O_Feature* poster = Coloured(0xFFFF);
    sa->AddFeature(poster, 2);
    rec.nodes.clear();
    door->Draw(nullptr, kWindow, 1, 1, space, 1, sa->shared[0], door->pieces[0], nullptr, 1, face, 1, Tint{});
    EXPECT_EQ(rec.nodes.size(), 2u);  // the space (uncovered given) and b
    EXPECT_EQ(rec.faces, 1);
    FreeWorld(w.world);
}

TEST(FeatureDrawing, DrawingThroughStopsAtTheDepthLimit) {
    FakeRenderer fake;
    rec.options = Options(false, true);
    // Static so that the lambda below, which must convert to a plain function pointer and so
    // cannot capture, can still reach it.
    static O_Feature* glass;
    glass = Coloured(0x0800);
    // Each node drawn draws the glass again with a node behind it, so the nesting has no end of
    // its own and stops only at the limit.
    rec.onNode = [] {
        glass->Draw(nullptr, kWindow, 1, 0, reinterpret_cast<RenderNode*>(0x3000), 1, nullptr, nullptr, nullptr, 0,
                    nullptr, 0, Tint{});
    };
    glass->Draw(nullptr, kWindow, 1, 0, reinterpret_cast<RenderNode*>(0x3000), 1, nullptr, nullptr, nullptr, 0,
                nullptr, 0, Tint{});
    EXPECT_EQ(rec.deepest, RENDER_DEPTH_LIMIT);
    // The counter is global, so each way out has to lower it again, the refused draw included. A
    // remainder here would stop later draws too early.
    EXPECT_EQ(RenderDepth, 0);
    glass->Destroy();
}

TEST(FeatureDrawing, PickModeNamesTheFeature) {
    FakeRenderer fake;
    rec.options = Options(true, true);
    rec.options.pickMode = 1;
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = BoundSurface(w.box, 2, 1);
    O_Feature* f = Coloured(0xFFFF);
    s->AddFeature(f, 2);
    O_Face* face = SurfaceFaceRecord(s);
    f->Draw(nullptr, kWindow, 0, 2, nullptr, 0, nullptr, nullptr, nullptr, 0, face, 1, Tint{});
    ASSERT_EQ(rec.fills.size(), 1u);
    ASSERT_TRUE(rec.fills[0].picked);
    EXPECT_EQ(rec.fills[0].pick.feature, f);
    EXPECT_EQ(rec.fills[0].pick.object, w.box);
    EXPECT_EQ(rec.fills[0].pick.surfaceIndex, face->surfaceIndex);
    EXPECT_EQ(rec.fills[0].pick.side, 2);
    FreeWorld(w.world);
}

class TexturedFeature : public TextureTest {
protected:
    // The feature classes are installed after the base setup, and again after the base teardown,
    // so tests that follow in the same run find them in place.
    void SetUp() override {
        TextureTest::SetUp();
        InstallFeatureClassOps();
    }
    void TearDown() override {
        TextureTest::TearDown();
        InstallFeatureClassOps();
    }
};

TEST_F(TexturedFeature, TexturedFeaturesUseTheTexturedFiller) {
    // Has to be alive as long as the textured feature: taking a texture and giving it back at
    // Destroy both go through these services.
    LibraryTextures services;
    FakeRenderer fake;
    static uint8_t table[SHADE_LEVELS * SHADE_ROW_BYTES];
    const uint8_t* saved = ShadeTableBase;
    ShadeTableBase = table;
    rec.options = Options(true, true);
    rec.options.textures = 1;
    Texture* t = BmpTexture("wood");
    t->settings.scaleV = 0x18000;  // 1.5 times the 4 rows
    O_Feature* f = Coloured(0xFFFF);
    f->ChangeTexture(t);

    // Opaque: the textured filler alone, through the full-brightness row
    // when the feature was never shaded.
    DrawAlone(f, 0);
    EXPECT_TRUE(rec.fills.empty());
    ASSERT_EQ(rec.textured, 1);
    EXPECT_EQ(rec.texture.rows, 6);
    EXPECT_EQ(rec.texture.shadeRow, table);
    EXPECT_NE(rec.texture.bitmap, nullptr);

    // Transparent glass: flat-filled first, then textured.
    t->settings.transparent = 1;
    f->SetColor(Colour{0, 0, 0}, 0x2000);
    DrawAlone(f, 0);
    EXPECT_EQ(rec.fills.size(), 1u);
    EXPECT_EQ(rec.textured, 2);
    EXPECT_EQ(rec.texture.transparent, 1);

    // A GDI window, or pick mode: the flat colour only.
    f->SetColor(Colour{0, 0, 0}, 0xFFFF);
    rec.raster = 0;
    DrawAlone(f, 0);
    rec.raster = 1;
    rec.options.pickMode = 1;
    DrawAlone(f, 0);
    EXPECT_EQ(rec.textured, 2);
    // One from the transparent glass and one from each of the two flat draws, while textured stays
    // at 2.
    EXPECT_EQ(rec.fills.size(), 3u);
    f->Destroy();
    ShadeTableBase = saved;
}

TEST(FeatureDrawing, AFeatureFilledIntoPixels) {
    // The fake projection puts the feature's outline on the screen as whole
    // pixels; the fill goes through the real 32-bit flat filler.
    static MemoryBitmap* bitmap;
    MemoryBitmap target(PixelFormat::Bits32, 8, 6);
    bitmap = &target;
    FakeRenderer fake;
    // A copy of the fake with one service replaced. The fake's destructor restores the services
    // from before it, so this one needs no undoing.
    FeatureRendererServices r = FeatureRenderer;
    // Projected, the camera records hold packed 16-bit screen points.
    r.fillPoints = [](O_PolySet*, O_Array* vertices, uint16_t flags, int16_t door, int16_t, Colour fill, Colour,
                      int16_t, const FeaturePick*) -> int16_t {
        // The points lie packed at the front of the buffer, whatever the element size of the list
        // is, so they are read through the raw data and not with At.
        const Point* packed = static_cast<const Point*>(vertices->Data());
        std::vector<Point> points(packed, packed + vertices->Count());
        // The upper byte of each 16-bit channel goes into one word, red highest: 0xFF00, 0x8000
        // and 0x1000 give 0xFF8010.
        uint32_t pattern = (uint32_t(fill.red >> 8) << 16) | (uint32_t(fill.green >> 8) << 8) | (fill.blue >> 8);
        return FillPolygonOn<PixelFormat::Bits32>(bitmap->Surface(), Rect{0, 0, 8, 6}, points.data(),
                                                  int(points.size()), &pattern, nullptr, flags, door);
    };
    InstallFeatureRenderer(r);
    rec.options = Options(false, true);
    O_Feature* f = Coloured(0xFFFF, Colour{0xFF00, 0x8000, 0x1000});
    // The projected outline: a 4 x 2 rectangle at (2, 2).
    ASSERT_EQ(f->viewVertices->SetCount(4), 0);
    const Point screen[4] = {{2, 2}, {6, 2}, {6, 4}, {2, 4}};
    // The fake's transform and projection write nothing, so these points are still there when the
    // fill reads them.
    std::memcpy(f->viewVertices->Data(), screen, sizeof screen);
    DrawAlone(f, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // The right and bottom edges are left out: x runs from 2 to 5 and y from 2 to 3, so 8
            // pixels are painted.
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 4;
            EXPECT_EQ(target.Get(x, y), inside ? 0xFF8010u : 0u) << x << "," << y;
        }
    EXPECT_TRUE(target.GuardIntact());
    f->Destroy();
}
