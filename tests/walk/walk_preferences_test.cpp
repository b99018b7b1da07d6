// The Walk View's preferences as pane bits, aspect, lens and render options.
#include "walk/walk_preferences.h"

#include <gtest/gtest.h>

#include "document/preferences.h"
#include "render/render_context.h"
#include "tests/world/world_builder.h"
#include "walk/observer.h"
#include "walk/walk_pane.h"

namespace {

// The tests check how preference groups turn into Walk View settings. WalkPaneOptionBits and
// RenderOptionWord are tried on tables of inputs and expected words, while ApplyNavigationPrefs is
// run on a real Observer and pane, whose fields are then read. In the flag table the low three
// bits pass through and 8 moves to 0x800, so 0xF gives 0x807.
TEST(WalkPreferences, NavigationFlagsBecomePaneBits) {
    const int32_t cases[][2] = {
        {0, 0}, {1, 1}, {7, 7}, {8, 0x800}, {9, 0x801}, {0xF, 0x807},
        {0x10, 0}, {0x18, 0x800},  // flags 4 and up have no pane bit
    };
    for (auto& c : cases) EXPECT_EQ(WalkPaneOptionBits(c[0]), c[1]) << c[0];
}

TEST(WalkPreferences, TheRenderingGroupBecomesTheOptionWord) {
    struct Case {
        int32_t style, faceStyle, seeThrough;
        uint8_t outline, dither, tint;
        uint16_t word;
    };
    const Case cases[] = {
        {3, 4, 7, 0, 1, 0, DEFAULT_RENDER_OPTIONS},  // the default group
        {10, 0, 0, 0, 0, 0, 0x08},                   // wireframe: edges, no textures
        {1, 3, 2, 1, 0, 1, 0x1000 | 0x200 | 0x100 | 0x80 | 0x40 | 0x10 | 2},
    };
    for (const Case& c : cases) {
        O_RenderPrefs r;
        r.style = c.style;
        r.faceStyle = c.faceStyle;
        r.seeThrough = c.seeThrough;
        r.outline = c.outline;
        r.dither = c.dither;
        r.tint = c.tint;
        EXPECT_EQ(RenderOptionWord(r), c.word) << c.style << " " << c.faceStyle;
    }
}

TEST(WalkPreferences, NavigationSetsTheLensTheBitsAndTheAspect) {
    O_World* world = world_builder::NewWorld();
    O_Observer* observer = new O_Observer;
    observer->Init(world);
    O_WalkPane* pane = new O_WalkPane;  // never attached: its frame is empty
    O_NavigationPrefs n;
    n.flags = 9;
    n.lens = 50;
    n.filmWidth = 36;
    n.aspect[0] = 133;
    n.aspect[1] = 100;
    n.aspectSwitch = 0;
    // The result is a set of bits: 2 is added on the call that changes the pane's aspect. With the
    // switch off the aspect stays 0 and the result is 1; switching it on gives 3; the same
    // preferences again give 1.
    EXPECT_EQ(ApplyNavigationPrefs(n, observer, pane), 1);
    // Flags 9 is 8 + 1, which the first table maps to 0x801.
    EXPECT_EQ(pane->optionFlags, WALK_BUTTON_DOWN | WALK_COLLISION);
    EXPECT_EQ(pane->aspect[0], 0);  // the switch is off: no letterbox
    EXPECT_EQ(observer->zoomNumerator, 50);
    EXPECT_EQ(observer->zoomDenominator, 36);
    n.aspectSwitch = 1;
    EXPECT_EQ(ApplyNavigationPrefs(n, observer, pane), 3);
    EXPECT_EQ(pane->aspect[0], 133);
    EXPECT_EQ(ApplyNavigationPrefs(n, observer, pane), 1);
    // The qualified name calls O_Object's own Destroy directly, without virtual dispatch to an
    // override in a derived class.
    pane->O_Object::Destroy();
    observer->Destroy();
    world_builder::FreeWorld(world);
}

}  // namespace
