// Message sequences of windows: painting under a parent, activation and
// focus on hide and destroy, modal loops, mouse input and geometry, each
// compared message by message with the platform's order.
#include "sequence_fixture.h"

using namespace sequence;

namespace {

class WindowSequence : public SequenceTest {};

// A parent that does not clip its children paints over them, so they must
// repaint after it; one that clips them leaves them alone.
TEST_F(WindowSequence, ChildrenRepaintUnderAParentThatDoesNotClipThem) {
    struct Case {
        DWORD parentStyle;
        bool childRepaints;
    };
    const Case cases[] = {{0, true}, {WS_CLIPCHILDREN, false}};
    for (const Case& c : cases) {
        SetUp();
        HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE | c.parentStyle, 0, 0, 300, 200);
        HWND child = Make("child", WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, top, 0, 0, "SeqDark");
        Settle();
        InvalidateRect(top, nullptr, TRUE);
        driver::RunUntilIdle();
        EXPECT_EQ(Count("top", WM_PAINT), 1u);
        EXPECT_EQ(Count("child", WM_PAINT), c.childRepaints ? 1u : 0u) << c.parentStyle;
        // Either way the child shows its own colour, not the parent's erase.
        POINT p{30, 20};
        ClientToScreen(child, &p);
        EXPECT_EQ(driver::Pixel(p.x, p.y), GetSysColor(COLOR_WINDOWTEXT)) << c.parentStyle;
        TearDown();
    }
}

}  // namespace
