// The Walk View window's part rectangles.
#include "walk/walk_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int16_t> R(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(WalkLayout, PartsArePlacedInTheFreeAreaAndAgainstEachOther) {
    // The expected values come from these edges: the orientation part ends at 300, where the first
    // rectangle begins, and the lens fills 15 to 217, from the bottom of the second to the top of
    // the third.
    const WalkPartRects parts = {{0, 300, 100, 340}, {0, 0, 100, 15}, {0, 217, 100, 300}};
    struct Case {
        int16_t kind;
        Rect in;
        std::vector<int16_t> out;
    };
    const Case cases[] = {
        {PART_COLOR_BAR, {0, 0, 100, 400}, {0, 0, 100, 15}},
        {PART_ORIENTATION, {5, 5, 90, 400}, {0, 217, 100, 300}},
        {PART_LENS, {5, 5, 90, 400}, {0, 15, 100, 217}},
        {PART_WALK_PANE, {0, 0, 640, 480}, {0, 23, 640, 480}},
        {PART_TOOL_HOLDER, {0, 0, 640, 480}, {0, 0, 640, 23}},
        {PART_PATH_BUTTONS, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Works on a copy because the call overwrites its rectangle; the path buttons must come
        // back unchanged.
        Rect r = c.in;
        WalkLayoutPart(c.kind, &r, parts);
        EXPECT_EQ(R(r), c.out) << c.kind;
    }
}

}  // namespace
