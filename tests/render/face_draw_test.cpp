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
#include "render/pick.h"
#include "render/render_context.h"
#include "render/scratch_pools.h"
#include "tests/render/frame_picture.h"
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

using namespace frame_picture;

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
        s.heading = HEADING_EAST;
        s.options = options;
        return s;
    }
    O_Surface* EastWall() { return BoundSurface(room, 0, 1); }
    // A green box outside, beyond the east wall, which is made an opening.
    void BoxBeyondAnOpening() {
        AddBox(world->root, 30, 8, 3, 32, 12, 7)->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_BOTH);
        EastWall()->SetColor(RED, 0x0800, SIDE_BOTH);
    }
    // The east wall's texture coordinates, from its world corners.
    O_Face* TextureEastWall(Texture* texture, Vec2 (*at)(const Vec3& corner)) {
        room->texture0 = texture;
        O_Face* east = room->FindFaceRecord(FaceIndex(room, 0, 1));
        for (int32_t i = 0; i < east->VertexCount(); ++i) {
            const Vec2 p = at(*room->worldVertices->At<Vec3>(east->VertexIndex(i)));
            east->TextureVertices(0)->Append(&p);
        }
        world->Touch();
        return east;
    }
    static Vec2 Origin(const Vec3&) { return Vec2{0, 0}; }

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
    static int32_t CountOf(const O_Array* list) { return list ? list->Count() : 0; }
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
    BoxBeyondAnOpening();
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
    BoxBeyondAnOpening();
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
    TextureEastWall(texture, [](const Vec3& v) {
        return Vec2{Fixed(int64_t(v.y) / 10 + FIXED_ONE / 2), Fixed(int64_t(v.z) / 5)};
    });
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

TEST_P(FaceFrames, FeaturesOfTheSideSeenAreDrawnOverPlainAndTexturedWalls) {
    // A yellow poster on the inside of the east wall. Where it lands is read
    // from its world outline: 10 units away a unit is 6.2 pixels.
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_TEXTURES));
    O_Feature* poster = NewRectFeature(0, 0, 4, 4, 8, 3);
    poster->SetColor(YELLOW, MATERIAL_DEFAULT);
    EastWall()->AddFeature(poster, SIDE_INSIDE);
    double y = 0, z = 0;
    const int32_t n = poster->worldVertices->Count();
    for (int32_t i = 0; i < n; ++i) {
        y += FixedToDouble(poster->worldVertices->At<Vec3>(i)->y) / n;
        z += FixedToDouble(poster->worldVertices->At<Vec3>(i)->z) / n;
    }
    const int px = int(32 - (y - 10) * 6.2), py = int(24 - (z - 5) * 6.2);
    ASSERT_TRUE(px > 4 && px < 60 && py > 4 && py < 44) << px << "," << py;
    FramePixels f = r.Render();
    EXPECT_EQ(f.At(px, py), Shown(r, YELLOW));
    EXPECT_EQ(f.At(0, 0), Shown(r, RED));

    // The same wall textured: its fill gives way to the texture, and the
    // poster still goes over it.
    BuildShadeTables(nullptr, nullptr);
    ASSERT_EQ(CreateTextureScratch(), 0);
    const uint8_t green = uint8_t(NearestAppPaletteIndex(GREEN));
    Texture* texture = image_texture::NewImageTexture(2, 2, [&](int, int) { return green; });
    texture->settings.shaded = 0;
    TextureEastWall(texture, Origin);
    f = r.Render();
    SavePpm(f, "/tmp/face_poster.ppm");
    EXPECT_EQ(f.At(px, py), Shown(r, YELLOW));
    EXPECT_EQ(f.At(0, 0), Shown(r, GREEN));
    room->texture0 = nullptr;
    image_texture::FreeImageTexture(texture);
    FreeTextureScratch();
    FreeShadeTables(nullptr);
}

TEST_P(FaceFrames, AConnectedOpeningShowsTheRoomBehindItThroughItsFace) {
    // A second room east of the first, yellow inside and green outside,
    // connected wall to wall at x = 20; both walls are openings.
    O_Object3D* next = AddBox(world->root, 20, 0, 0, 40, 20, 10);
    next->SetColor(GREEN, MATERIAL_DEFAULT, SIDE_OUTSIDE);
    next->SetColor(YELLOW, MATERIAL_DEFAULT, SIDE_INSIDE);
    O_Surface* wall = EastWall();
    O_Surface* other = BoundSurface(next, 0, -1);
    wall->Connect(next, other);
    ASSERT_GT(CountOf(wall->shared[0]), 0);
    wall->SetColor(RED, 0x0800, SIDE_BOTH);
    other->SetColor(GREEN, 0x0800, SIDE_BOTH);
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_SEE_OUT | OPTION_CONNECTIONS));
    FramePixels f = r.Render();
    SavePpm(f, "/tmp/face_connected.ppm");
    EXPECT_EQ(Count(f, Shown(r, YELLOW)), f.width * f.height);

    // A piece whose surface lost its face record has no face to be seen
    // through and is passed over (drawn without one, the blue box far
    // beyond would show over the yellow wall), as are pieces a stale split
    // count names beyond the list.
    O_Object3D* stray = AddBox(world->root, 45, 9, 4, 47, 11, 6);
    stray->SetColor(BLUE, MATERIAL_DEFAULT, SIDE_BOTH);
    O_Surface* loose = stray->GetSurface(FaceIndex(stray, 0, -1));
    DropFaces(loose);
    SurfaceLink link{stray, loose};
    wall->shared[0]->Insert(0, &link);
    const int16_t split = wall->sharedSplit;
    wall->sharedSplit = int16_t(CountOf(wall->shared[0]) + 3);
    world->Touch();
    f = r.Render();
    EXPECT_EQ(Count(f, Shown(r, YELLOW)), f.width * f.height);
    wall->shared[0]->Delete(0);
    wall->sharedSplit = split;
}

TEST_P(FaceFrames, AnOpeningWithEdgesOnDrawsOnlyItsOutline) {
    // The box's opening from the see-into scene, its face spanning x about
    // 9 to 55 on the middle row: outlined in three quarters of its green,
    // with the yellow inside within.
    O_Object3D* box = AddBox(room, 14, 7, 2, 18, 13, 8);
    box->SetColor(YELLOW, MATERIAL_DEFAULT, SIDE_INSIDE);
    BoundSurface(box, 0, -1)->SetColor(GREEN, 0x0800, SIDE_BOTH);
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_SEE_INTO | OPTION_EDGES, 6));
    const FramePixels f = r.Render();
    SavePpm(f, "/tmp/face_outline.ppm");
    const Colour edge = Shown(r, OutlineColour(GREEN, false));
    int outlined = 0;
    for (int x = 5; x < 14; ++x) outlined += f.At(x, 24) == edge;
    EXPECT_GE(outlined, 1);
    EXPECT_EQ(f.At(32, 24), Shown(r, YELLOW));
}

TEST_P(FaceFrames, InPickModeFillsNameTheirFaceAndTexturesAreLeftOut) {
    // The east wall textured: in pick mode its fill is tested instead of its
    // texture, and the hit names the room, the wall's surface and side 0.
    FrameRenderer r(world, Looking(OPTION_FILL | OPTION_TEXTURES));
    BuildShadeTables(nullptr, nullptr);
    Texture* texture = image_texture::NewImageTexture(2, 2, [](int, int) { return uint8_t(5); });
    const int32_t index = FaceIndex(room, 0, 1);
    TextureEastWall(texture, Origin);
    PickMode = 1;
    PickPoint = Point{32, 24};
    PickResult = ClearedPickRecord();
    r.Render();
    PickMode = 0;
    EXPECT_EQ(PickResult.object, room);
    EXPECT_EQ(PickResult.node, room->renderNode);
    EXPECT_EQ(PickResult.feature, nullptr);
    EXPECT_EQ(PickResult.surfaceIndex, index);
    EXPECT_EQ(PickResult.side, 0);
    room->texture0 = nullptr;
    image_texture::FreeImageTexture(texture);
    FreeShadeTables(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, FaceFrames, ::testing::ValuesIn(FRAME_FORMATS), FormatName);
