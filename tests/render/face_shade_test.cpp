// Face colours: the tint rule, outline colours, and the colours and tints of
// plain and see-through faces under the render options.
#include "render/face_shade.h"

#include <gtest/gtest.h>

#include "render/render_context.h"
#include "tests/world/world_builder.h"
#include "world/face.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/world.h"

using namespace world_builder;

namespace {

uint16_t Weak(uint32_t k, uint32_t c) { return uint16_t((k * c + 0x7FFF) >> 16); }

struct Scene {
    BoxInRoom w = MakeBoxInRoom();
    O_RenderContext* context = new O_RenderContext;
    O_Face* face;
    Scene() {
        context->Init(w.world);
        face = *w.box->renderNode->faceList->At<O_Face*>(0);
        face->colourSide0 = Colour{0x1000, 0x2000, 0x3000};
        face->colourSide2 = Colour{0xF000, 0x8000, 0x0100};
        face->litColourSide0 = Colour{0x0800, 0x1000, 0x1800};
        face->litColourSide2 = Colour{0x7800, 0x4000, 0x0080};
    }
    ~Scene() {
        context->Destroy();
        FreeWorld(w.world);
    }
};

}  // namespace

TEST(FaceShade, TheTintRuleByTintMaterial) {
    const Colour c{0x4000, 0xFFFF, 0};
    struct Case {
        uint16_t strength;
        Colour expected;
    } cases[] = {
        {0x0000, c},
        {0x0FFF, c},
        // k = ((0xFFFF - 0x8000) x 0xFFFF + 0x7FFF) >> 16 = 0x7FFF.
        {0x8000, {uint16_t(0x1000 + Weak(0x7FFF, 0x4000)), uint16_t(0x2000 + Weak(0x7FFF, 0xFFFF)), 0x3000}},
        // k = 0xEFFE: nearly the whole colour, capped at white.
        {0x1000, {uint16_t(0x1000 + Weak(0xEFFE, 0x4000)), 0xFFFF, 0x3000}},
        {0xF000, {0x1000, 0x2000, 0x3000}},
        {0xFFFF, {0x1000, 0x2000, 0x3000}},
    };
    for (const Case& k : cases) {
        const Colour got = TintColour(c, Tint{0x1000, 0x2000, 0x3000, k.strength});
        EXPECT_EQ(got, k.expected) << std::hex << k.strength << ": " << got.red << " " << got.green << " " << got.blue;
    }
}

TEST(FaceShade, OutlinesAreThreeQuartersOfTheFillOrBlack) {
    EXPECT_EQ(OutlineColour(Colour{0xFFFF, 0x8000, 3}, false), (Colour{0xBFFE, 0x6000, 1}));
    EXPECT_EQ(OutlineColour(Colour{0xFFFF, 0x8000, 3}, true), COLOUR_BLACK);
}

TEST(FaceShade, PlainFacesByOption) {
    Scene s;
    const Tint glass{0x1000, 0x1000, 0x1000, 0x8000};
    struct Case {
        uint16_t options;
        int16_t inner;
        Colour fill, outline;
    } cases[] = {
        {OPTION_FILL, 1, {0x1000, 0x2000, 0x3000}, {0x0C00, 0x1800, 0x2400}},
        {OPTION_FILL, 0, {0xF000, 0x8000, 0x0100}, {0xB400, 0x6000, 0x00C0}},
        {OPTION_FILL | OPTION_SHADING, 1, {0x0800, 0x1000, 0x1800}, {0x0600, 0x0C00, 0x1200}},
        {OPTION_FILL | OPTION_SHADING | OPTION_BLACK_OUTLINES, 0, {0x7800, 0x4000, 0x0080}, COLOUR_BLACK},
        {OPTION_FILL | OPTION_WHITE_FACES | OPTION_TINT, 1, COLOUR_WHITE, COLOUR_BLACK},
        // Seen through half-strength glass: T + (0x7FFF c + 0x7FFF) >> 16.
        {OPTION_FILL | OPTION_TINT | OPTION_BLACK_OUTLINES, 1,
         {uint16_t(0x1000 + Weak(0x7FFF, 0x1000)), uint16_t(0x1000 + Weak(0x7FFF, 0x2000)),
          uint16_t(0x1000 + Weak(0x7FFF, 0x3000))},
         COLOUR_BLACK},
    };
    for (const Case& c : cases) {
        s.context->SetOptions(c.options);
        const FaceColours got = PlainFaceColours(s.face, c.inner, s.context, glass);
        EXPECT_EQ(got.fill, c.fill) << std::hex << c.options << " " << c.inner;
        EXPECT_EQ(got.outline, c.outline) << std::hex << c.options << " " << c.inner;
    }
}

TEST(FaceShade, SeeThroughFacesHandOnTheirTintAndTwoInARowAddUp) {
    Scene s;
    s.face->material = 0x8000;
    Tint handed{};
    uint16_t m = 0;

    // Without the tint option nothing is handed on.
    s.context->SetOptions(OPTION_FILL);
    FaceColours c = SeeThroughFaceColours(s.face, 1, s.context, Tint{}, &handed, &m);
    EXPECT_EQ(handed.strength, 0);
    EXPECT_EQ(m, 0x8000);
    EXPECT_EQ(c.fill, (Colour{0x1000, 0x2000, 0x3000}));

    // The first glass hands on (m, p m): p is the plain colour even when
    // shading lights the fill.
    s.context->SetOptions(OPTION_FILL | OPTION_TINT | OPTION_SHADING);
    c = SeeThroughFaceColours(s.face, 1, s.context, Tint{}, &handed, &m);
    EXPECT_EQ(handed.strength, 0x8000);
    EXPECT_EQ(handed.red, Weak(0x8000, 0x1000));
    EXPECT_EQ(handed.blue, Weak(0x8000, 0x3000));
    EXPECT_EQ(c.fill, (Colour{0x0800, 0x1000, 0x1800}));

    // A second glass behind it sees k + m with k = (m (0xFFFF - 0x8000)
    // + 0x7FFF) >> 16, and its fill is weakened by k with the tint added.
    const Tint first = handed;
    Tint second{};
    c = SeeThroughFaceColours(s.face, 1, s.context, first, &second, &m);
    const uint32_t k = (0x8000u * (0xFFFFu - 0x8000u) + 0x7FFF) >> 16;
    EXPECT_EQ(second.strength, k + 0x8000);
    EXPECT_EQ(second.green, first.green + Weak(k, 0x2000));
    EXPECT_EQ(c.fill.red, first.red + Weak(k, 0x0800));

    // Behind an opaque tint a face takes the tint colour and turns opaque.
    c = SeeThroughFaceColours(s.face, 0, s.context, Tint{7, 8, 9, 0xF000}, &second, &m);
    EXPECT_EQ(c.fill, (Colour{7, 8, 9}));
    EXPECT_EQ(m, 0xFFFF);
}
