// Faces drawn in frames, in every screen format: walls seen from inside,
// openings onto what lies behind them, a contained object's inside seen
// through its opening, see-through faces as a half-tone screen or as a tint,
// and lit colours by the side a light falls on.
#include "render/face_draw.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/service_fakes.h"
#include "raster/app_palette.h"
#include "raster/drawable.h"
#include "raster/offscreen.h"
#include "raster/shade_tables.h"
#include "raster/port_services.h"
#include "render/face_shade.h"
#include "render/render_context.h"
#include "render/scratch_pools.h"
#include "tests/render/image_texture.h"
#include "tests/render/render_fixture.h"
#include "tests/world/feature_fixture.h"
#include "world/face.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/surface.h"
#include "world/texture.h"
#include "world/world.h"

namespace {

using namespace world_builder;
using namespace feature_fixture;

constexpr Colour RED{0xFFFF, 0, 0};
constexpr Colour GREEN{0, 0xFFFF, 0};
constexpr Colour BLUE{0, 0, 0xFFFF};
constexpr Colour YELLOW{0xFFFF, 0xFFFF, 0};

// Forward runs along (-sin h, cos h): heading 192 looks along +x.
constexpr int16_t EAST = 192;

// A room 0..20 x 0..20 x 0..10, red inside, under a blue sky; the eye in
// its middle looks at the east wall (x = 20), which fills the view.
class FaceFrames : public ::testing::TestWithParam<FrameFormat> {
protected:
    O_World* world = NewWorld();
    O_Object3D* room = AddBox(world->root, 0, 0, 0, 20, 20, 10);

    void SetUp() override {
        world->root->colour0 = BLUE;
        room->SetColor(RED, MATERIAL_DEFAULT, SIDE_BOTH);
    }
    void TearDown() override { FreeWorld(world); }

    FrameSetup Looking(uint16_t options, int16_t x = 10) const {
        FrameSetup s;
        s.screen = GetParam().screen;
        s.eye[0] = x;
        s.eye[1] = 10;
        s.eye[2] = 5;
        s.heading = EAST;
        s.options = options;
        return s;
    }
    O_Surface* EastWall() { return BoundSurface(room, 0, 1); }

    // How the port shows a colour: painted by itself after the frame.
    static Colour Shown(FrameRenderer& r, Colour c) {
        r.port->BeginDrawing();
        SetForeColor(c);
        PaintRect(Rect{0, 0, 1, 1});
        r.port->EndDrawing();
        Colour out;
        r.port->GetPixel(&out, 0, 0);
        return out;
    }
    // The frame as a picture file to look at (PPM; convert it to PNG).
    static void SavePpm(const FramePixels& f, const char* path) {
        FILE* out = std::fopen(path, "wb");
        if (!out) return;
        std::fprintf(out, "P6 %d %d 255\n", f.width, f.height);
        for (const Colour& c : f.pixels) {
            const uint8_t rgb[3] = {uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8)};
            std::fwrite(rgb, 1, 3, out);
        }
        std::fclose(out);
    }
    static int Count(const FramePixels& f, Colour c) {
        int n = 0;
        for (const Colour& p : f.pixels) n += p == c;
        return n;
    }
};

std::string FormatName(const ::testing::TestParamInfo<FrameFormat>& info) { return info.param.name; }

}  // namespace

TEST_P(FaceFrames, AnOpaqueWallSeenFromInsideFillsTheView) {
    FrameRenderer r(world, Looking(OPTION_FILL));
    const FramePixels f = r.Render();
    EXPECT_EQ(Count(f, Shown(r, RED)), f.width * f.height);
}

TEST_P(FaceFrames, AnOpeningShowsWhatLiesOutside) {
    // A green box beyond the opening, 20 units from the eye: its near face
    // x = 30 spans y 8..12 and z 3..7, +-6.2 pixels about the centre with a
    // focal scale of 35 x 64 / 36 = 62.
    O_Object3D* box = AddBox(world->root, 30, 8, 3, 32, 12, 7);
    box->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_BOTH);
    EastWall()->SetColor(RED, 0x0800, SIDE_BOTH);
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_SEE_OUT));
    const FramePixels f = r.Render();
    const Colour blue = Shown(r, BLUE), green = Shown(r, GREEN);
    EXPECT_EQ(f.At(32, 24), green);
    EXPECT_EQ(f.At(32 - 9, 24), blue);
    EXPECT_EQ(f.At(32, 24 + 9), blue);
    EXPECT_EQ(f.At(0, 0), blue);
    const int boxPixels = Count(f, green);
    EXPECT_GE(boxPixels, 11 * 11);
    EXPECT_LE(boxPixels, 14 * 14);
    EXPECT_EQ(boxPixels + Count(f, blue), f.width * f.height);
    SavePpm(f, "/tmp/face_opening.ppm");

    // Without the see-out option nothing lies behind: the opening is
    // filled in its own colour.
    r.context->SetOptions(OPTION_FILL);
    const FramePixels closed = r.Render();
    EXPECT_EQ(Count(closed, Shown(r, RED)), f.width * f.height);
}

TEST_P(FaceFrames, AContainedObjectShowsItsInsideThroughItsOpening) {
    // A yellow-inside, green-outside box straight ahead whose west face is
    // an opening: with see-into its far wall's inside shows, without it
    // the face is drawn opaque in its own colour.
    O_Object3D* box = AddBox(room, 14, 7, 2, 18, 13, 8);
    box->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_OUTSIDE);
    box->SetColor(YELLOW, MATERIAL_DEFAULT, SIDE_INSIDE);
    O_Surface* door = BoundSurface(box, 0, -1);
    door->SetColor(GREEN, 0x0800, SIDE_BOTH);
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_SEE_INTO, 6));
    const FramePixels f = r.Render();
    EXPECT_EQ(f.At(32, 24), Shown(r, YELLOW));
    EXPECT_EQ(f.At(0, 0), Shown(r, RED));
    SavePpm(f, "/tmp/face_see_into.ppm");

    r.context->SetOptions(OPTION_FILL);
    const FramePixels shut = r.Render();
    EXPECT_EQ(shut.At(32, 24), Shown(r, GREEN));
    EXPECT_EQ(Count(shut, Shown(r, YELLOW)), 0);
}

TEST_P(FaceFrames, ASeeThroughWallIsAHalfToneScreenOverWhatLiesBehind) {
    EastWall()->SetColor(RED, 0x8000, SIDE_BOTH);
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_SEE_OUT));
    const FramePixels f = r.Render();
    const Colour red = Shown(r, RED), blue = Shown(r, BLUE);
    // Every other pixel, alternating by row.
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x + 1 < f.width; ++x) {
            ASSERT_TRUE(f.At(x, y) == red || f.At(x, y) == blue) << x << "," << y;
            ASSERT_NE(f.At(x, y), f.At(x + 1, y)) << x << "," << y;
        }
        if (y > 0) ASSERT_NE(f.At(0, y), f.At(0, y - 1)) << y;
    }
    EXPECT_EQ(Count(f, red), f.width * f.height / 2);
    SavePpm(f, "/tmp/face_halftone.ppm");
}

TEST_P(FaceFrames, ATintedWindowTintsTheSkyBehindIt) {
    // With the tint option the glass draws no fill: the sky behind it takes
    // T + (k c + 0x7FFF) >> 16 with the tint (0x8000, (p x 0x8000 + 0x7FFF)
    // >> 16) of the red glass, k = 0x7FFF.
    EastWall()->SetColor(RED, 0x8000, SIDE_BOTH);
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_SEE_OUT | OPTION_TINT));
    const FramePixels f = r.Render();
    const uint16_t t = uint16_t((0xFFFFu * 0x8000u + 0x7FFF) >> 16);
    const uint16_t seen = uint16_t((0x7FFFu * 0xFFFFu + 0x7FFF) >> 16);
    const Colour tinted{t, 0, seen};
    EXPECT_EQ(Count(f, Shown(r, tinted)), f.width * f.height);
    SavePpm(f, "/tmp/face_tint.ppm");
}

TEST_P(FaceFrames, ShadingTakesTheLitColourOfTheSideSeen) {
    // A light along +x lights the east and west walls differently; the
    // frame shows each wall's lit colour, not its plain red.
    AddWhiteLight(room, 256, 0, 0);
    const O_Face* east = room->FindFaceRecord(FaceIndex(room, 0, 1));
    const O_Face* west = room->FindFaceRecord(FaceIndex(room, 0, -1));
    ASSERT_FALSE(east->litColourSide0 == west->litColourSide0);
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_SHADING));
    FramePixels f = r.Render();
    EXPECT_EQ(Count(f, Shown(r, east->litColourSide0)), f.width * f.height);

    r.context->SetAngles(0, 0, 64);  // looking west
    f = r.Render();
    EXPECT_EQ(Count(f, Shown(r, west->litColourSide0)), f.width * f.height);
}

TEST_P(FaceFrames, ThroughGdiOpeningsMatchAndTheHalfToneIsSolid) {
    O_Object3D* box = AddBox(world->root, 30, 8, 3, 32, 12, 7);
    box->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_BOTH);
    EastWall()->SetColor(RED, 0x0800, SIDE_BOTH);
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_SEE_OUT));
    const FramePixels raster = r.Render();
    SetFlashDrawing(0);
    const FramePixels gdi = r.Render();
    EXPECT_EQ(gdi.pixels, raster.pixels);

    // Fill pattern 1 is solid in GDI: glass comes out opaque.
    EastWall()->SetColor(RED, 0x8000, SIDE_BOTH);
    const FramePixels glass = r.Render();
    EXPECT_EQ(Count(glass, Shown(r, RED)), glass.width * glass.height);
}

TEST_P(FaceFrames, ATexturedWallShowsItsTexelsAndGdiFallsBackToItsColour) {
    // A 2 x 2 texture, green in column 0 and red in column 1, laid on the
    // east wall with u = y / 10 + 1/2 and v = z / 5. Texel centres lie on
    // whole coordinates, so u from 0.5 to 1.5 shows column 1 and from 1.5 to
    // 2.5 column 0 again: the left half of the view (y above 10, as the eye
    // looks along +x) is green, the right half red.
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_TEXTURES));
    BuildShadeTables(nullptr, nullptr);
    ASSERT_EQ(CreateTextureScratch(), 0);
    const uint8_t green = uint8_t(NearestAppPaletteIndex(GREEN)), red = uint8_t(NearestAppPaletteIndex(RED));
    Texture* texture = image_texture::NewImageTexture(2, 2, [&](int x, int) { return x == 0 ? green : red; });
    texture->settings.shaded = 0;  // full brightness
    room->texture0 = texture;
    O_Face* east = room->FindFaceRecord(FaceIndex(room, 0, 1));
    O_Array* uv = east->TextureVertices(0);
    for (int32_t i = 0; i < east->VertexCount(); ++i) {
        const Vec3* v = room->worldVertices->At<Vec3>(east->VertexIndex(i));
        const Vec2 p{Fixed(int64_t(v->y) / 10 + FIXED_ONE / 2), Fixed(int64_t(v->z) / 5)};
        uv->Append(&p);
    }
    room->SetColor(BLUE, MATERIAL_DEFAULT, SIDE_BOTH);
    const FramePixels f = r.Render();
    SavePpm(f, "/tmp/face_texture.ppm");
    const Colour shownRed = Shown(r, RED), shownGreen = Shown(r, GREEN);
    EXPECT_EQ(f.At(8, 24), shownGreen);
    EXPECT_EQ(f.At(28, 10), shownGreen);
    EXPECT_EQ(f.At(36, 40), shownRed);
    EXPECT_EQ(f.At(56, 24), shownRed);
    EXPECT_EQ(Count(f, shownRed) + Count(f, shownGreen), f.width * f.height);

    // In GDI mode the face is filled in its colour instead.
    SetFlashDrawing(0);
    const FramePixels gdi = r.Render();
    EXPECT_EQ(Count(gdi, Shown(r, BLUE)), gdi.width * gdi.height);
    room->texture0 = nullptr;
    image_texture::FreeImageTexture(texture);
    FreeTextureScratch();
    FreeShadeTables(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, FaceFrames, ::testing::ValuesIn(FRAME_FORMATS), FormatName);
