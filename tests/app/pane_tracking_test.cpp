// Pane mouse tracking driven headless: the tracking message while a button
// or modifier is held, the flags of presses, leave notices between panes,
// drags between panes and pop-up panes with their modal loop.
#include "app/pane.h"

#include "tests/app/framework_fixture.h"

namespace {

class TrackingTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        frame = NewFrame();
        window = NewWindow(frame, Rect{100, 100, 500, 400}, WF_PALETTE | WF_CAPTION);
        left = NewPane();
        left->place = Rect{0, 0, 200, 300};
        right = NewPane();
        right->place = Rect{200, 0, 400, 300};
        window->AddPane(left);
        window->AddPane(right);
        window->Show();
        driver::RunUntilIdle();
        window->GetScreenClientRect(&client);
    }
    // Screen points of the panes.
    int LeftX(int x) const { return client.left + x; }
    int RightX(int x) const { return client.left + 200 + x; }
    int Y(int y) const { return client.top + y; }

    TestFrame* frame = nullptr;
    O_Window* window = nullptr;
    TestPane* left = nullptr;
    TestPane* right = nullptr;
    Rect client = {};
};

TEST_F(TrackingTest, AHeldButtonKeepsTheMovesComingUntilItIsReleased) {
    driver::MouseMove(LeftX(10), Y(10));
    driver::MouseDown(LeftX(10), Y(10));
    // The chain does not end by itself while the button is held.
    EXPECT_EQ(driver::RunUntilIdle(60), 60);
    ASSERT_EQ(left->Count("down"), 1);
    int held = 0;
    for (const PaneCall& c : left->calls)
        if (c.what == "move" && (c.flags & MOUSE_BUTTON)) ++held;
    EXPECT_GT(held, 40);
    EXPECT_EQ(GetCapture(), left->Handle());

    driver::MouseUp(LeftX(10), Y(10));
    EXPECT_LT(driver::RunUntilIdle(1000), 1000);
    EXPECT_EQ(left->Count("up"), 1);
    EXPECT_EQ(MouseCaptured, 0);
    EXPECT_EQ(GetCapture(), 0);
    // After the release: the release's own tracking call and the last posted one.
    size_t up = 0;
    while (left->calls[up].what != "up") ++up;
    ASSERT_EQ(left->calls.size(), up + 2);
    EXPECT_EQ(left->calls[up + 1].what, "move");
    EXPECT_EQ(left->calls[up + 1].flags & MOUSE_BUTTON, 0);
}

TEST_F(TrackingTest, ShiftKeepsTrackingAliveUntilItsKeyUpIsSeen) {
    driver::KeyDown(VK_SHIFT);
    driver::MouseMove(LeftX(20), Y(20));
    EXPECT_EQ(driver::RunUntilIdle(40), 40);
    EXPECT_GT(left->Count("move"), 20);
    driver::KeyUp(VK_SHIFT);
    EXPECT_LT(driver::RunUntilIdle(1000), 1000);
    EXPECT_EQ(left->calls.back().flags & MOUSE_SHIFT, 0);
    // A pane that asks for tracking keeps it without any key or button.
    right->wantsTracking = 1;
    driver::MouseMove(RightX(20), Y(20));
    EXPECT_EQ(driver::RunUntilIdle(40), 40);
    right->wantsTracking = 0;
    EXPECT_LT(driver::RunUntilIdle(1000), 1000);
}

TEST_F(TrackingTest, PressesCarryTheirButtonFlags) {
    struct Case {
        int button;
        bool twice;
        int32_t expected;
    } cases[] = {
        {1, false, MK_LBUTTON},
        {2, false, int32_t(MK_RBUTTON) | MOUSE_CTRL},
        {3, false, int32_t(MK_MBUTTON) | MOUSE_SHIFT},
        {1, true, int32_t(MK_LBUTTON) | MOUSE_DOUBLE},
        // Double clicks add neither modifier.
        {2, true, int32_t(MK_RBUTTON) | MOUSE_DOUBLE},
    };
    for (const Case& c : cases) {
        left->calls.clear();
        driver::StepClock(2000);
        driver::Click(LeftX(30), Y(30), c.button);
        if (c.twice) driver::Click(LeftX(30), Y(30), c.button);
        driver::RunUntilIdle();
        std::vector<int32_t> downs;
        for (const PaneCall& p : left->calls)
            if (p.what == "down") downs.push_back(p.flags);
        ASSERT_FALSE(downs.empty());
        EXPECT_EQ(downs.back(), c.expected) << "button " << c.button << (c.twice ? " double" : "");
    }
}

TEST_F(TrackingTest, APaneIsToldTheMouseLeftBeforeTheNextGetsItsMove) {
    driver::MouseMove(LeftX(50), Y(50));
    driver::RunUntilIdle();
    left->calls.clear();
    driver::MouseMove(RightX(50), Y(50));
    driver::RunUntilIdle();
    ASSERT_FALSE(left->calls.empty());
    EXPECT_EQ(left->calls[0].what, "moveout");
    EXPECT_EQ(left->calls[0].point.x, MOUSE_GONE);
    EXPECT_EQ(left->calls[0].point.y, MOUSE_GONE);
    EXPECT_EQ(HoverPane, right);
    EXPECT_GE(right->Count("move"), 1);
}

TEST_F(TrackingTest, ALateTrackingMessageOfAnotherPaneDoesNotSeeTheButton) {
    // The right pane holds the capture; a tracking message for the left one
    // that comes late must not see the button as held.
    driver::MouseDown(RightX(10), Y(10));
    driver::RunUntilIdle(5);
    ASSERT_EQ(GetCapture(), right->Handle());
    left->calls.clear();
    SendMessage(left->Handle(), WM_PANE_TRACK, 0, MAKELPARAM(5, 5));
    ASSERT_FALSE(left->calls.empty());
    EXPECT_EQ(left->calls.back().flags & MOUSE_BUTTON, 0);
    driver::MouseUp(RightX(10), Y(10));
    driver::RunUntilIdle();
}

// ---- Drag and drop -------------------------------------------------------------------------

TEST_F(TrackingTest, ADragDropsOnAnAcceptingPaneAtItsClientPoint) {
    right->acceptsDrops = 1;
    int targetX = RightX(40), targetY = Y(60);
    left->onMouseDown = [&](TestPane* p, Point, int32_t) {
        driver::MouseMove(targetX, targetY);
        p->DragToPane();
    };
    left->onFeedback = [&](TestPane* p) {
        if (p->feedback.size() == 3) driver::MouseUp(targetX, targetY);
    };
    driver::MouseMove(LeftX(10), Y(10));
    driver::MouseDown(LeftX(10), Y(10));
    driver::RunUntilIdle();
    ASSERT_EQ(right->Count("drop"), 1);
    const PaneCall& drop = right->calls[right->calls.size() - 1];
    EXPECT_EQ(drop.point.x, 40);
    EXPECT_EQ(drop.point.y, 60);
    EXPECT_EQ(right->droppedFrom, left);
    // The feedback started where the mouse was pressed, not at the corner.
    ASSERT_FALSE(left->feedback.empty());
    EXPECT_EQ(left->feedback[0].x, LeftX(10));
    EXPECT_EQ(left->feedback[0].y, Y(10));
    // The release stayed for the dragging pane.
    EXPECT_EQ(left->Count("up"), 1);
    EXPECT_EQ(MouseCaptured, 0);
}

TEST_F(TrackingTest, DraggingOntoItselfOrNothingDropsNothing) {
    struct Case {
        int x, y;
        bool arrow;
    } cases[] = {{LeftX(100), Y(100), true}, {5, 5, false}};
    for (const Case& c : cases) {
        left->feedback.clear();
        left->cursors.clear();
        left->onMouseDown = [&](TestPane* p, Point, int32_t) {
            driver::MouseMove(c.x, c.y);
            p->DragToPane();
        };
        left->onFeedback = [&](TestPane* p) {
            if (p->feedback.size() == 3) driver::MouseUp(c.x, c.y);
        };
        driver::MouseMove(LeftX(10), Y(10));
        driver::MouseDown(LeftX(10), Y(10));
        driver::RunUntilIdle();
        EXPECT_EQ(left->Count("drop") + right->Count("drop"), 0);
        ASSERT_GE(left->cursors.size(), 2u);
        HCURSOR arrow = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
        EXPECT_EQ(left->cursors[1] == arrow, c.arrow) << c.x << "," << c.y;
    }
}

TEST_F(TrackingTest, ADragWhoseCaptureIsLostEndsWithoutADrop) {
    right->acceptsDrops = 1;
    left->onMouseDown = [&](TestPane* p, Point, int32_t) {
        driver::MouseMove(RightX(40), Y(40));
        p->DragToPane();
    };
    left->onFeedback = [&](TestPane* p) {
        // Another task took the mouse, and with it the release.
        if (p->feedback.size() == 3) ReleaseCapture();
        // Without an end on the lost capture the drag would wait for ever.
        if (p->feedback.size() == 500) driver::MouseUp(RightX(40), Y(40));
    };
    driver::MouseMove(LeftX(10), Y(10));
    driver::MouseDown(LeftX(10), Y(10));
    driver::RunUntilIdle();
    EXPECT_EQ(right->Count("drop"), 0);
    EXPECT_LT(left->feedback.size(), 500u);
}

// ---- Pop-up panes ------------------------------------------------------------------------------

class PopUpTest : public TrackingTest {
protected:
    void SetUp() override {
        TrackingTest::SetUp();
        popUp = NewPane();
        left->onMouseDown = [this](TestPane*, Point p, int32_t) {
            popUp->PopUp(p, 0, nullptr);
            poppedUp = true;
        };
    }
    void TearDown() override {
        driver::SetScript(nullptr);
        popUp->Destroy();
        TrackingTest::TearDown();
    }
    // Runs the pop-up from a press at (10, 10) of the left pane; the steps
    // are input given one at a time while its loop waits.
    void Run(std::vector<std::function<void()>> steps) {
        size_t next = 0;
        driver::SetScript([&, steps]() mutable {
            if (next >= steps.size()) return false;
            steps[next++]();
            return true;
        });
        driver::MouseMove(LeftX(10), Y(10));
        driver::MouseDown(LeftX(10), Y(10));
        driver::RunUntilIdle();
        stepsTaken = next;
    }
    // The pop-up is 40 x 30 at the press point.
    int PopX(int x) const { return LeftX(10) + x; }
    int PopY(int y) const { return Y(10) + y; }

    TestPane* popUp = nullptr;
    bool poppedUp = false;
    size_t stepsTaken = 0;
};

TEST_F(PopUpTest, APressOutsideEndsItAtOnce) {
    Run({[&] { driver::MouseDown(PopX(100), PopY(100)); }, [&] { driver::MouseUp(PopX(100), PopY(100)); }});
    EXPECT_TRUE(poppedUp);
    EXPECT_EQ(stepsTaken, 1u);
    EXPECT_EQ(popUp->Count("down"), 0);
    // It ended through the frame's end of the modal loop.
    EXPECT_NE(std::find(frame->events.begin(), frame->events.end(), CMD_END_MODAL), frame->events.end());
    EXPECT_EQ(PopUpTracking, 0);
    EXPECT_EQ(popUp->popUpFlags, 0);
    EXPECT_EQ(popUp->Handle(), 0);
    // The left pane's own tracking was ended by the pop-up.
    EXPECT_EQ(left->Count("up"), 1);
    // The main loop was not ended.
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(PopUpTest, APressAndReleaseInsideEndItAfterTheRelease) {
    // While the button is held the pane keeps tracking, so the release is
    // given from the press.
    popUp->onMouseDown = [&](TestPane*, Point, int32_t) { driver::MouseUp(PopX(6), PopY(6)); };
    Run({[&] { driver::MouseDown(PopX(5), PopY(5)); }, [&] { driver::MouseDown(PopX(100), PopY(100)); }});
    EXPECT_EQ(stepsTaken, 1u);
    EXPECT_EQ(popUp->Count("down"), 1);
    ASSERT_EQ(popUp->Count("up"), 1);
    EXPECT_EQ(popUp->calls.back().what, "up");
    EXPECT_EQ(popUp->draws.front(), UPDATE_PAINT);
}

TEST_F(PopUpTest, AReleaseOutsideKeepsItOpen) {
    popUp->onMouseDown = [&](TestPane*, Point, int32_t) { driver::MouseUp(PopX(100), PopY(100)); };
    Run({[&] { driver::MouseDown(PopX(5), PopY(5)); }, [&] { driver::MouseDown(PopX(100), PopY(100)); },
         [&] { driver::MouseUp(PopX(100), PopY(100)); }});
    EXPECT_EQ(stepsTaken, 2u);
    EXPECT_EQ(popUp->Count("up"), 1);
}

TEST_F(PopUpTest, WithoutABufferItBeepsAndShowsNothing) {
    // No buffer can be made while the pool is empty.
    left->onMouseDown = [this](TestPane*, Point p, int32_t) {
        if (SharedOffscreen) SharedOffscreen->Delete();
        SharedOffscreen = nullptr;
        PoolSetBudget(0);
        popUp->PopUp(p, 0, nullptr);
        PoolSetBudget(-1);
        poppedUp = true;
    };
    Run({});
    EXPECT_TRUE(poppedUp);
    EXPECT_TRUE(popUp->draws.empty());
    EXPECT_EQ(popUp->popUpFlags, 0);
}

TEST_F(PopUpTest, ABorderGrowsThePopUpAndAnAnchorPlacesItBeside) {
    RECT placed{};
    Rect anchor{int16_t(LeftX(0)), int16_t(Y(0)), int16_t(LeftX(60)), int16_t(Y(20))};
    left->onMouseDown = [&](TestPane*, Point p, int32_t) {
        popUp->PopUp(p, 2, &anchor);
        poppedUp = true;
    };
    Rect before = popUp->visible;
    Run({[&] {
        GetWindowRect(GetParent(popUp->Handle()), &placed);
        driver::MouseDown(5, 5);
    }});
    ASSERT_TRUE(poppedUp);
    // 40 x 30, grown by 2 at the left and top and 3 at the right and bottom.
    EXPECT_EQ(placed.right - placed.left, 45);
    EXPECT_EQ(placed.bottom - placed.top, 35);
    // To the right of the anchor, where it fits, one pixel clear of it.
    EXPECT_EQ(placed.left, anchor.right + 1);
    // The pane's own geometry is back as it was.
    EXPECT_EQ(popUp->visible.right, before.right);
    EXPECT_EQ(popUp->visible.bottom, before.bottom);
}

}  // namespace
