// Textured boxes cover the pixels their plain fills cover: a near box in
// front of a wider one farther away, both on a floor and under one light,
// drawn once in plain colours and once with a checker of its own on every
// box. Each face of the plain frame must be textured in the other frame
// with its own box's checker and nothing else, so the near box's edge over
// the far one stays one straight column in every row (the checkers of the
// two boxes meet there out of step, which is what the eye takes for steps).
// A face turned away from the only light is black in both frames and still
// hides what lies behind it.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "raster/shade_tables.h"
#include "render/render_context.h"
#include "render/scratch_pools.h"
#include "tests/render/image_texture.h"
#include "tests/render/render_fixture.h"
#include "tests/world/world_builder.h"
#include "world/object3d.h"
#include "world/world.h"

namespace {

using namespace world_builder;

constexpr Colour BLUE{0, 0, 0xFFFF};
constexpr Colour BLACK{0, 0, 0};

Colour Rgb(int r, int g, int b) { return Colour{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)}; }

struct ColourOrder {
    bool operator()(const Colour& a, const Colour& b) const {
        if (a.red != b.red) return a.red < b.red;
        if (a.green != b.green) return a.green < b.green;
        return a.blue < b.blue;
    }
};

struct TwoBoxes {
    O_World* world = NewWorld();
    O_Object3D* floor;
    O_Object3D* nearBox;
    O_Object3D* farBox;
    O_Object3D* sideBox;
    TwoBoxes() {
        world->root->colour0 = BLUE;
        // From the right, in front and above: faces turned to -x get no light.
        AddWhiteLight(world->root, 100, -150, 200);
        floor = AddBox(world->root, -300, -300, -1, 300, 300, 0);
        floor->SetColor(Rgb(120, 120, 120), MATERIAL_DEFAULT, SIDE_BOTH);
        // The near box stands across the eye's line: only its front is seen,
        // its left edge over the far box's front.
        nearBox = AddBox(world->root, -20, -60, 0, 40, -20, 50);
        nearBox->SetColor(Rgb(200, 40, 40), MATERIAL_DEFAULT, SIDE_BOTH);
        farBox = AddBox(world->root, -60, 40, 0, 120, 80, 80);
        farBox->SetColor(Rgb(40, 40, 200), MATERIAL_DEFAULT, SIDE_BOTH);
        // Right of the eye's line: its unlit left face lies over the far box.
        sideBox = AddBox(world->root, 50, -100, 0, 70, -80, 40);
        sideBox->SetColor(Rgb(40, 200, 40), MATERIAL_DEFAULT, SIDE_BOTH);
    }
    ~TwoBoxes() { FreeWorld(world); }
};

FrameSetup Look(uint16_t options) {
    FrameSetup s;
    s.width = 160;
    s.height = 100;
    s.eye[0] = 0;
    s.eye[1] = -200;
    s.eye[2] = 30;
    s.options = options;
    return s;
}

// A checker of 8-unit squares in two palette entries of the box's own.
Texture* Checker(uint8_t a, uint8_t b) {
    return image_texture::NewImageTexture(64, 64, [a, b](int x, int y) { return uint8_t((x / 8 + y / 8) % 2 ? a : b); });
}

TEST(TexturedCover, EveryTexturedFaceCoversThePixelsOfItsPlainFill) {
    ASSERT_EQ(CreateTextureScratch(), 0);
    Texture* textures[4] = {Checker(40, 180), Checker(70, 210), Checker(100, 150), Checker(130, 20)};
    {
        TwoBoxes scene;
        const FramePixels plain = RenderWorld(scene.world, Look(OPTION_FILL | OPTION_SHADING));

        image_texture::TextureEveryFace(scene.world, textures[0]);
        scene.nearBox->texture0 = scene.nearBox->texture2 = textures[1];
        scene.farBox->texture0 = scene.farBox->texture2 = textures[2];
        scene.sideBox->texture0 = scene.sideBox->texture2 = textures[3];
        FrameRenderer r(scene.world, Look(OPTION_FILL | OPTION_SHADING | OPTION_TEXTURES));
        BuildShadeTables(nullptr, nullptr);
        const FramePixels textured = r.Render();
        FreeShadeTables(nullptr);

        // The plain frame has a colour per face; each textured colour must
        // come from one plain colour only, and the sky stays the sky.
        std::map<Colour, Colour, ColourOrder> plainOf;
        std::map<Colour, std::set<Colour, ColourOrder>, ColourOrder> texturedOf;
        for (size_t i = 0; i < plain.pixels.size(); ++i) {
            const Colour p = plain.pixels[i], t = textured.pixels[i];
            if (p == BLUE) {
                ASSERT_EQ(t, BLUE) << "pixel " << i % 160 << "," << i / 160;
                continue;
            }
            if (p == BLACK) {
                // The unlit face: black in both, its checker at the darkest row.
                ASSERT_EQ(t, BLACK) << "pixel " << i % 160 << "," << i / 160;
                continue;
            }
            auto found = plainOf.find(t);
            if (found == plainOf.end()) plainOf[t] = p;
            else
                ASSERT_EQ(found->second, p) << "pixel " << i % 160 << "," << i / 160;
            texturedOf[p].insert(t);
        }
        // Faces in light show both squares of their checker.
        for (const auto& [p, ts] : texturedOf)
            if (!(p == BLACK)) EXPECT_EQ(ts.size(), 2u);

        // The near box's front face begins at one column in every row it
        // covers, with the far box's front face just left of it.
        const Colour nearFront = plain.At(100, 60);
        const Colour farFront = plain.At(48, 40);
        ASSERT_FALSE(nearFront == farFront);
        int edge = -1, rows = 0;
        for (int y = 0; y < 100; ++y) {
            int x = 0;
            while (x < 160 && !(plain.At(x, y) == nearFront)) ++x;
            if (x == 160 || !(plain.At(x - 1, y) == farFront)) continue;
            if (edge < 0) edge = x;
            EXPECT_EQ(x, edge) << "row " << y;
            EXPECT_EQ(plainOf[textured.At(x, y)], nearFront) << "row " << y;
            EXPECT_EQ(plainOf[textured.At(x - 1, y)], farFront) << "row " << y;
            ++rows;
        }
        EXPECT_GT(rows, 30);

        // The side box's left face hides the far box's front behind it.
        EXPECT_EQ(plain.At(150, 55), BLACK);
        EXPECT_EQ(textured.At(150, 55), BLACK);
        EXPECT_EQ(plain.At(140, 55), farFront);
    }
    for (Texture* t : textures) image_texture::FreeImageTexture(t);
    FreeTextureScratch();
}

}  // namespace
