/*
 * Draws a small textured polygon feature through its editor outline into an offscreen port and
 * reads the raw pixels back to tell texels from a flat fill. Set-up builds the raster globals, the
 * target, a box with a view of one surface, and a checker pixmap that a replaced texture service
 * hands out. A test then adds the square, which also opens the editor, calls Draw on the editor
 * state and compares the set of distinct pixel values inside the outline. The render target,
 * drawing context, texture services and raster-path hook are globals, so tear-down puts them back
 * for the next test.
 */
#include "design/feature_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/gdi.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/port_services.h"
#include "raster/shade_tables.h"
#include "tests/world/design_fixture.h"
#include "design/design_feature.h"
#include "design/design_surface.h"
#include "world/feature_texture.h"

using namespace design_fixture;

namespace {

// A textured feature on the top of a box, seen from outside, drawn into a
// 32-bit render target that is also the drawing layer's context.
class TexturedOutline : public DesignTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(64, 48, gdi::PixelFormat::Bgrx32));
        InstallRasterServices(DefaultRasterServices());
        CreateAppPalette();
        BuildDeviceList();
        // Texel() takes its expected values from these tables, so they must be built before a test
        // compares pixels.
        BuildShadeTables(nullptr, nullptr);
        target = new O_Offscreen;
        ASSERT_EQ(target->Init({0, 0, 64, 48}, -1, nullptr), 0);
        target->SetupPixelAccess();
        RenderTarget = target;
        SetDrawDC(target->dc);
        DesignTest::SetUp();
        O_DesignFeature::InstallHooks();
        box = AddBox(world->root, -10, -8, 0, 10, 8, 4);
        top = static_cast<O_DesignSurface*>(box->GetSurface(0));
        ASSERT_NE(top, nullptr);
        view = OrthoView{};
        view.Init();
        view.SetViewCode(VIEW_SURFACE_OUTSIDE);
        view.SetIndex(7);
        // The view shows 32 x 24 units on 64 x 48 pixels, 2 pixels a unit, so a 4-unit side comes
        // out 8 pixels long.
        view.Setup({0, 0, 64, 48}, {-16, 12, 16, -12}, -32, -24, 2 * FIXED_ONE, 4);
        // A 4 x 4 checker of two palette indices.
        texels = new O_Pixmap;
        ASSERT_EQ(texels->Init({0, 0, 4, 4}, 8), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) texels->RowTable()[y][x] = uint8_t((x + y) & 1 ? LIGHT : DARK);
        services = FeatureTextures;
        // Works on a copy so that only the bitmap service changes; the untouched table stays in
        // services for tear-down.
        FeatureTextureServices t = FeatureTextures;
        // The texture argument is ignored, which is what lets a pixmap stand behind a Texture
        // pointer. Levels other than 0 get no image.
        t.bitmap = [](Texture*, int16_t level) -> const void* { return level == 0 ? current : nullptr; };
        InstallFeatureTextures(t);
        current = texels;
    }
    void TearDown() override {
        // The pointer is really a pixmap, so it is taken off the feature before the world and its
        // features are torn down.
        if (feature) feature->texture = nullptr;
        top->CloseEditor();
        DesignTest::TearDown();
        InstallFeatureTextures(services);
        texels->Delete();
        SetDrawDC(0);
        RenderTarget = nullptr;
        target->Delete();
        FreeShadeTables(nullptr);
        DestroyDeviceList();
        DeleteAppPalette();
        DesignRasterPathUsable = DefaultDesignRasterPathUsable;
    }
    // A 4 x 4 unit square feature (8 x 8 pixels) with texture coordinates
    // equal to its outline: a texel a unit.
    void AddTexturedSquare(uint16_t material, int16_t side = 2) {
        feature = static_cast<O_DesignFeature*>(top->NewFeature());
        feature->Init();
        O_Array* outline = Outline({{0, 0}, {0, F(4)}, {F(4), F(4)}, {F(4), 0}});
        feature->MakePolygon(outline, 0, 0);
        outline->Destroy();
        feature->SetColor({0, 0, 0xFFFF}, material);
        top->AddFeature(feature, side);
        feature->texCoords->SetCount(0);
        for (int32_t i = 0; i < feature->outline->Count(); ++i) feature->texCoords->Append(feature->outline->At<Vec2>(i));
        feature->texture = reinterpret_cast<Texture*>(texels);  // only ever handed to the services
        // The view code has to be switched before the editor is opened with this view.
        if (side == 0) view.SetViewCode(VIEW_SURFACE_INSIDE);
        top->OpenEditor(&view);
    }
    // The pixel values strictly inside the feature's outline.
    std::set<uint32_t> Inside() {
        FeatureOutline* s = feature->editorState;
        int16_t x0 = 32767, y0 = 32767, x1 = -32767, y1 = -32767;
        for (int32_t i = 0; i < s->PointCount(); ++i) {
            Point v = s->Vertex(i);
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        // 4 units at 2 pixels each; a wrong view scale would make the sampled area meaningless.
        EXPECT_EQ(x1 - x0, 8);
        std::set<uint32_t> values;
        // Leaves out the border pixels on all four sides. With x0 = 10 and x1 = 18 the columns
        // read are 11 to 16.
        for (int y = y0 + 1; y < y1 - 1; ++y)
            for (int x = x0 + 1; x < x1 - 1; ++x) {
                uint32_t v;
                std::memcpy(&v, target->format.rowArray[y] + 4 * x, 4);
                // The fourth byte of a pixel carries no colour in this format, so it is masked off
                // here and in Texel().
                values.insert(v & 0xFFFFFF);
            }
        return values;
    }
    uint32_t Texel(uint8_t index) const { return RenderShadeTables[0].value32[index] & 0xFFFFFF; }

    static constexpr uint8_t DARK = 5, LIGHT = 200;
    // Static because the service lambda captures nothing and can reach only static data.
    static inline const void* current = nullptr;
    O_Offscreen* target = nullptr;
    O_Pixmap* texels = nullptr;
    O_DesignObject* box = nullptr;
    O_DesignSurface* top = nullptr;
    O_DesignFeature* feature = nullptr;
    OrthoView view{};
    FeatureTextureServices services{};
};

TEST_F(TexturedOutline, TexturedFeatureShowsItsTexels) {
    AddTexturedSquare(0xFFFF);
    feature->editorState->Draw(0);
    // Set equality asks for both texel colours and also rules out a third value, such as the
    // feature's own blue.
    EXPECT_EQ(Inside(), (std::set<uint32_t>{Texel(DARK), Texel(LIGHT)}));
}

// Seen from inside the view is mirrored and the lists go over reversed.
TEST_F(TexturedOutline, InsideViewShowsTheTexelsToo) {
    AddTexturedSquare(0xFFFF, 0);
    feature->editorState->Draw(0);
    EXPECT_EQ(Inside(), (std::set<uint32_t>{Texel(DARK), Texel(LIGHT)}));
}

TEST_F(TexturedOutline, WithoutTheRasterPathOrAnImageTheFeatureIsFlat) {
    AddTexturedSquare(0xFFFF);
    const uint32_t blue = 0x0000FF;  // the 32-bit screen's pixel of the feature's colour
    DesignRasterPathUsable = [] { return false; };
    feature->editorState->Draw(0);
    EXPECT_EQ(Inside(), (std::set<uint32_t>{blue}));
    // The raster path is put back first, so that the missing image alone can make the second
    // drawing flat.
    DesignRasterPathUsable = DefaultDesignRasterPathUsable;
    current = nullptr;  // no level-0 bitmap: the texture is dropped
    feature->editorState->Draw(0);
    EXPECT_EQ(Inside(), (std::set<uint32_t>{blue}));
    current = texels;
}

}  // namespace
