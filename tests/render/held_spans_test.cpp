// Held textured spans: frames drawn with the spans held to the frame's end
// (each pixel textured once, nearest first) are the frames drawn in the
// painter's order, pixel for pixel, in every screen format: overlapping
// textured boxes of power-of-two and other sizes, mirrored and flipped,
// among flat and see-through textured boxes, with edges on and off.
#include "render/held_spans.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/shade_tables.h"
#include "render/render_context.h"
#include "render/scratch_pools.h"
#include "tests/render/image_texture.h"
#include "tests/render/render_fixture.h"
#include "tests/world/world_builder.h"
#include "world/object3d.h"
#include "world/world.h"

namespace {

Colour Rgb(int r, int g, int b) { return Colour{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)}; }

struct Scene {
    O_World* world = world_builder::NewWorld();
    std::vector<O_Object3D*> boxes;
    // Boxes standing close together on a floor, in front of the eye at (0, -400, 60).
    Scene() {
        world_builder::AddWhiteLight(world->root, 100, -150, 200);
        O_Object3D* floor = world_builder::AddBox(world->root, -600, -600, -1, 600, 600, 0);
        floor->SetColor(Rgb(120, 120, 120), MATERIAL_DEFAULT, SIDE_BOTH);
        std::mt19937 random(7);
        for (int i = 0; i < 14; ++i) {
            const int x = int(random() % 500) - 250, y = int(random() % 400) - 250;
            const int w = 20 + int(random() % 60), d = 20 + int(random() % 60), h = 20 + int(random() % 90);
            O_Object3D* box = world_builder::AddBox(world->root, x, y, 0, x + w, y + d, h);
            box->SetColor(Rgb(int(random() % 256), int(random() % 256), int(random() % 256)), MATERIAL_DEFAULT,
                          SIDE_BOTH);
            boxes.push_back(box);
        }
    }
    ~Scene() { world_builder::FreeWorld(world); }
};

struct Look {
    int16_t heading;
    int16_t eye[3];
};
constexpr Look LOOKS[] = {{0, {0, -400, 60}}, {20, {-100, -350, 40}}, {240, {150, -300, 120}}, {128, {0, 300, 30}}};

// The frame from each look with spans held and without.
void ExpectHeldFramesMatch(O_World* world, gdi::PixelFormat format, uint16_t options, const char* what) {
    for (const Look& look : LOOKS) {
        FrameSetup setup;
        setup.screen = format;
        setup.width = 160;
        setup.height = 100;
        setup.options = options;
        setup.heading = look.heading;
        for (int k = 0; k < 3; ++k) setup.eye[k] = look.eye[k];
        FrameRenderer renderer(world, setup);
        BuildShadeTables(nullptr, nullptr);
        SetSpanHolding(false);
        world->Touch();
        const FramePixels painted = renderer.Render();
        SetSpanHolding(true);
        world->Touch();
        const FramePixels held = renderer.Render();
        FreeShadeTables(nullptr);
        ASSERT_EQ(held.pixels.size(), painted.pixels.size());
        int differing = 0;
        for (size_t i = 0; i < held.pixels.size(); ++i) differing += !(held.pixels[i] == painted.pixels[i]);
        EXPECT_EQ(differing, 0) << what << " heading " << look.heading;
    }
}

class HeldSpans : public ::testing::TestWithParam<FrameFormat> {
protected:
    void SetUp() override { ASSERT_EQ(CreateTextureScratch(), 0); }
    void TearDown() override {
        SetSpanHolding(true);
        FreeTextureScratch();
    }
};

std::string FormatName(const ::testing::TestParamInfo<FrameFormat>& info) { return info.param.name; }

TEST_P(HeldSpans, FramesMatchThePaintersOrder) {
    struct Case {
        int16_t w, h;
        bool mirror, flip;
        const char* what;
    } cases[] = {
        {64, 64, false, false, "64 x 64"},
        {16, 8, true, false, "16 x 8 mirrored"},
        {5, 3, false, true, "5 x 3 flipped"},
        {7, 6, true, false, "7 x 6 mirrored"},
    };
    for (const Case& c : cases) {
        Texture* texture = image_texture::NewImageTexture(c.w, c.h, [](int x, int y) { return uint8_t(1 + (x * 3 + y * 5) % 200); });
        texture->settings.mirrorU = texture->settings.mirrorV = int16_t(c.mirror);
        texture->settings.flipU = int16_t(c.flip);
        {
            // The world goes before the texture its objects use.
            Scene scene;
            image_texture::TextureEveryFace(scene.world, texture);
            ExpectHeldFramesMatch(scene.world, GetParam().screen, DEFAULT_RENDER_OPTIONS, c.what);
            ExpectHeldFramesMatch(scene.world, GetParam().screen, uint16_t(DEFAULT_RENDER_OPTIONS & ~OPTION_EDGES),
                                  c.what);
        }
        image_texture::FreeImageTexture(texture);
    }
}

// Flat boxes, see-through boxes (a half-tone screen) and see-through
// textures drawn between held spans: the flat fills are held too, the others
// draw what was held first, so each lies over what came before it.
TEST_P(HeldSpans, FlatAndSeeThroughBoxesAmongTexturedOnesMatchThePaintersOrder) {
    Texture* texture = image_texture::NewImageTexture(32, 32, [](int x, int y) { return uint8_t(1 + (x ^ y) % 150); });
    Texture* clear = image_texture::NewImageTexture(8, 8, [](int x, int y) { return uint8_t((x + y) % 3 ? 0 : 90); });
    clear->settings.transparent = 1;
    auto* scene = new Scene;
    image_texture::TextureEveryFace(scene->world, texture);
    for (size_t i = 0; i < scene->boxes.size(); ++i) {
        O_Object3D* box = scene->boxes[i];
        if (i % 3 == 1) box->texture0 = box->texture2 = nullptr;
        if (i % 3 == 2) box->texture0 = box->texture2 = clear;
        if (i % 4 == 3) {
            box->texture0 = box->texture2 = nullptr;
            box->SetColor(Rgb(200, 40, 40), 0x8000, SIDE_BOTH);
        }
    }
    scene->world->Touch();
    ExpectHeldFramesMatch(scene->world, GetParam().screen, DEFAULT_RENDER_OPTIONS, "mixed");
    ExpectHeldFramesMatch(scene->world, GetParam().screen, uint16_t(DEFAULT_RENDER_OPTIONS & ~OPTION_EDGES), "mixed");
    delete scene;  // the world goes before the textures its objects use
    image_texture::FreeImageTexture(clear);
    image_texture::FreeImageTexture(texture);
}

INSTANTIATE_TEST_SUITE_P(Formats, HeldSpans, ::testing::ValuesIn(FRAME_FORMATS), FormatName);

}  // namespace
