// O_Pane: layout against the window, scroll ranges and scrolling, drawing
// scopes, redraws by update type with the grey overlay, the shared
// off-screen buffer, drawing into other ports, and paint messages.
#include "app/pane.h"

#include "tests/app/framework_fixture.h"

namespace {

// Drives real panes through window messages and direct calls, and checks them by what they record.
// SetUp shows an empty palette, and Attached adds a pane to it and empties its draw log, so what a
// test finds there came from its own steps. TestPane keeps the update type of its draws in draws,
// which the tests compare along with scroll positions and screen pixels. The panes share
// DrawingPane, SharedOffscreen and RenderTarget, so several tests open a scope on one pane and
// look at what that does to another. RecordingPort stands in for a printer or picture.
class PaneTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        frame = NewFrame();
        // A floating palette: a top-level window at a known screen place.
        window = NewWindow(frame, Rect{100, 100, 500, 400}, WF_PALETTE | WF_CAPTION);
        window->Show();
        // The messages that showing the window leaves behind are used up here, so that they do not
        // run in the middle of a test.
        driver::RunUntilIdle();
    }
    // Adds a new pane to the shown window. Content and place are set before AddPane, because the
    // scroll ranges are ready as soon as this returns. With the default place the pane is 400 x
    // 300.
    TestPane* Attached(uint16_t flags, Rect content, Rect place = {0, 0, 400, 300}) {
        TestPane* p = NewPane(flags);
        p->content = content;
        p->place = place;
        window->AddPane(p);
        // Drops whatever attaching to a shown window may have drawn.
        p->draws.clear();
        return p;
    }
    TestFrame* frame = nullptr;
    O_Window* window = nullptr;
};

TEST_F(PaneTest, ScrollRangesRunFromTheContentToItsFarEdgeLessThePane) {
    TestPane* p = Attached(PANE_VSCROLL | PANE_HSCROLL, Rect{0, 0, 1000, 800});
    int16_t lo, hi;
    p->GetHScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    // 1000 wide less the pane's 400 gives 600; below, 800 high less 300 gives 500.
    EXPECT_EQ(hi, 600);
    p->GetVScrollRange(&lo, &hi);
    EXPECT_EQ(hi, 500);

    // Content smaller than the pane: a range of no length at its left and top.
    p->content = Rect{-20, 30, 100, 90};
    // The range is worked out again here after the change of content. The right edge 100 less 400
    // would be -300, left of the content's start, so the end stays at -20. Vertically 90 less 300
    // is -210, and the end stays at 30.
    p->OwnerResized();
    p->GetHScrollRange(&lo, &hi);
    EXPECT_EQ(lo, -20);
    EXPECT_EQ(hi, -20);
    p->GetVScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 30);
    EXPECT_EQ(hi, 30);
}

// The deltas move the content, not the position: the new position is the old one less the delta,
// so 50 with a delta of 10 becomes 40. If either axis is stopped, both stay where they were and
// nothing is drawn.
TEST_F(PaneTest, ScrollByMovesNeitherAxisAtAnyLimit) {
    struct Case {
        int16_t startH, startV, dx, dy;
        // The result has 1 for the vertical limit and 2 for the horizontal one. A delta of 0 does
        // not count as a limit: the second row has dx 0 at position 0 and returns 0. In the third
        // row vertical 20 could have gone to 15, but stays.
        int16_t limits, endH, endV;
        bool redrawn;
    } cases[] = {
        {0, 0, 0, 10, 1, 0, 0, false},    // already at the top
        {0, 0, 0, -10, 0, 0, 10, true},   // moves down 10
        {0, 20, 5, 5, 2, 0, 20, false},   // horizontal at its limit: nothing moves
        {50, 50, 10, 10, 0, 40, 40, true},
        {600, 0, -10, 0, 2, 600, 0, false},  // at the right end
    };
    for (const Case& c : cases) {
        TestPane* p = Attached(PANE_VSCROLL | PANE_HSCROLL, Rect{0, 0, 1000, 800});
        p->SetHScrollPos(c.startH);
        p->SetVScrollPos(c.startV);
        // Setting the start positions may draw too; only the draws of ScrollBy are to be counted.
        p->draws.clear();
        EXPECT_EQ(p->ScrollBy(c.dx, c.dy), c.limits) << c.dx << "," << c.dy;
        EXPECT_EQ(p->HScrollPos(), c.endH);
        EXPECT_EQ(p->VScrollPos(), c.endV);
        EXPECT_EQ(!p->draws.empty(), c.redrawn);
        if (c.redrawn) {
            EXPECT_EQ(p->draws.back(), UPDATE_SCROLL);
        }
        // Each row gets a new pane, so the old one is taken out of the window before it is
        // destroyed.
        window->RemovePane(p);
        p->Destroy();
    }
}

TEST_F(PaneTest, ScrollMessagesMoveByStepsAndOnlyTheThumbTrackDoesNotRedraw) {
    // The range is 1300 less 300, so the lowest position is 1000.
    TestPane* p = Attached(PANE_VSCROLL, Rect{0, 0, 400, 1300});
    p->SetVLineStep(7);
    p->SetVPageStep(100);
    // The steps build on each other: 0 and a line of 7 give 7, and a page of 100 gives 107. A page
    // down at 1000 and a line up at 0 stay in place but still redraw, while SB_ENDSCROLL neither
    // moves nor draws.
    struct Step {
        WPARAM code;
        int16_t position;
        int16_t expected;
        bool redrawn;
    } steps[] = {
        {SB_LINEDOWN, 0, 7, true},  {SB_PAGEDOWN, 0, 107, true},    {SB_THUMBTRACK, 500, 500, false},
        {SB_THUMBPOSITION, 400, 400, true}, {SB_BOTTOM, 0, 1000, true}, {SB_PAGEDOWN, 0, 1000, true},
        {SB_TOP, 0, 0, true},       {SB_LINEUP, 0, 0, true},        {SB_ENDSCROLL, 0, 0, false},
    };
    for (const Step& s : steps) {
        p->draws.clear();
        // The scroll code travels in wParam and the thumb position in the low word of lParam,
        // which matters only for the two thumb codes.
        SendMessage(p->Handle(), WM_VSCROLL, s.code, MAKELPARAM(WORD(s.position), 0));
        EXPECT_EQ(p->VScrollPos(), s.expected) << "code " << s.code;
        EXPECT_EQ(!p->draws.empty(), s.redrawn) << "code " << s.code;
    }
}

TEST_F(PaneTest, ScrollAccessorsOfAMissingBarDoNothing) {
    TestPane* p = Attached(0, Rect{0, 0, 1000, 800});
    p->SetVScrollPos(30);
    EXPECT_EQ(p->VScrollPos(), 0);
    // Starting from 5 shows that the call writes zeros for a missing bar instead of leaving the
    // variables alone.
    int16_t lo = 5, hi = 5;
    p->GetHScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    // This pane asks for a bar but has no window yet, so the position set on it is dropped, not
    // kept for later.
    TestPane* detached = NewPane(PANE_VSCROLL);
    detached->SetVScrollPos(30);
    EXPECT_EQ(detached->VScrollPos(), 0);
    detached->Destroy();
}

// The colour of a pixel of the pane on the screen: 'x' black, '.' white.
char PaneAt(O_Window* w, O_Pane* p, int x, int y) {
    Rect client;
    w->GetScreenClientRect(&client);
    // Window client origin, pane place and pixel offset add up to a screen point. The mask leaves
    // the three colour bytes, so that black and white compare exactly.
    COLORREF c = driver::Pixel(client.left + p->frame.left + x, client.top + p->frame.top + y) & 0xFFFFFF;
    return c == 0 ? 'x' : c == 0xFFFFFF ? '.' : '?';
}

TEST_F(PaneTest, ADisabledGreyPaneIsCoveredWithTheCheckerAfterARangeReset) {
    TestPane* p = Attached(PANE_GREY_DISABLED, Rect{0, 0, 100, 100}, Rect{10, 10, 110, 60});
    p->DeactivatePane();
    p->ResetScrollRange(1);
    ASSERT_EQ(p->draws.back(), UPDATE_RANGE_DISABLED);
    // In a checker each pixel differs from its right neighbour and equals the one diagonally
    // below. Testing both rules out plain stripes and a solid fill, whichever colour comes first.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_NE(PaneAt(window, p, x, y), PaneAt(window, p, x + 1, y)) << x << "," << y;
            EXPECT_EQ(PaneAt(window, p, x, y), PaneAt(window, p, x + 1, y + 1)) << x << "," << y;
        }
    // Enabled, the same reset draws type 3 and no overlay.
    p->ActivatePane();
    p->ResetScrollRange(1);
    EXPECT_EQ(p->draws.back(), UPDATE_RANGE);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(PaneAt(window, p, x, 2), '.') << x;
}

TEST_F(PaneTest, OpeningAScopeClosesThePreviousPanes) {
    TestPane* a = Attached(0, Rect{}, Rect{0, 0, 200, 300});
    TestPane* b = Attached(0, Rect{}, Rect{200, 0, 400, 300});
    a->BeginDraw();
    EXPECT_EQ(DrawingPane, a);
    HDC first = CurrentDrawDC();
    EXPECT_NE(first, 0);
    b->BeginDraw();
    EXPECT_EQ(DrawingPane, b);
    // Opening b's scope has already taken a's DC away, though a never called EndDraw.
    EXPECT_EQ(a->dc, 0);
    b->EndDraw();
    EXPECT_EQ(DrawingPane, nullptr);
    EXPECT_EQ(CurrentDrawDC(), 0);
    a->EndDraw();  // not drawing: nothing
    EXPECT_EQ(CurrentDrawDC(), 0);
}

TEST_F(PaneTest, TheSharedBufferIsResizedOnlyForAPaneOfAnotherSize) {
    TestPane* a = Attached(0, Rect{}, Rect{0, 0, 200, 100});
    TestPane* b = Attached(0, Rect{}, Rect{0, 100, 200, 200});
    TestPane* c = Attached(0, Rect{}, Rect{0, 200, 120, 260});
    // Reads the global at each call, so it gives the size of whatever buffer is current then.
    auto size = [] {
        Rect r;
        SharedOffscreen->GetBounds(&r);
        return std::pair<int, int>(r.right - r.left, r.bottom - r.top);
    };
    a->BeginDrawing();
    ASSERT_NE(SharedOffscreen, nullptr);
    O_Offscreen* buffer = SharedOffscreen;
    EXPECT_EQ(size(), std::make_pair(200, 100));
    EXPECT_EQ(RenderTarget, SharedOffscreen);
    // The buffer's user data names the pane it is being used for.
    EXPECT_EQ(SharedOffscreen->GetUserData(), intptr_t(a));
    a->EndDrawing();
    EXPECT_EQ(RenderTarget, nullptr);
    b->BeginDrawing();
    b->EndDrawing();
    // a and b are both 200 x 100, so b gets the same object, unresized. Only c, at 120 x 60,
    // changes the size.
    EXPECT_EQ(SharedOffscreen, buffer);
    EXPECT_EQ(size(), std::make_pair(200, 100));
    c->BeginDrawing();
    EXPECT_EQ(size(), std::make_pair(120, 60));
    c->EndDrawing();
}

// A port that records what it was asked and can refuse activation.
class RecordingPort : public O_Drawable {
public:
    // Counts the call even when it refuses; a refuse of 0 accepts.
    int16_t Activate() override {
        activations++;
        return refuse;
    }
    int16_t Deactivate() override { return deactivateResult; }
    int16_t DeviceDepth() override { return 1; }
    // Until the first activation the page is 1 x 1, so code that reads the bounds too early gets a
    // size the test can tell from 850 x 1100.
    void GetBounds(Rect* out) override { *out = activations ? Rect{0, 0, 850, 1100} : Rect{0, 0, 1, 1}; }
    int16_t refuse = 0;
    int16_t deactivateResult = 0;
    int activations = 0;
};

TEST_F(PaneTest, DrawingIntoAPortPassesItsKindAndRestoresThePane) {
    TestPane* p = Attached(PANE_VSCROLL, Rect{0, 0, 400, 900});
    p->SetVScrollPos(120);
    Rect frameBefore = p->frame, visibleBefore = p->visible;
    // Another pane is drawing: its scope is given back first.
    TestPane* other = Attached(0, Rect{}, Rect{0, 0, 50, 50});
    other->BeginDraw();

    RecordingPort* printer = new RecordingPort;
    printer->SetKind(KIND_PRINTER);
    p->draws.clear();
    EXPECT_EQ(p->DrawToPort(printer), 0);
    // The port's kind chooses the update type: a printer gives UPDATE_PRINT, a picture
    // UPDATE_FRAME_WRITER, and each port causes a single draw.
    EXPECT_EQ(p->draws, std::vector<int16_t>{UPDATE_PRINT});
    // The port's page, known only once it is activated, is the pane's meanwhile.
    EXPECT_EQ(p->drawnIn.back().right, 850);
    EXPECT_EQ(p->drawnIn.back().bottom, 1100);
    EXPECT_EQ(p->drawnAt.back().v, 120);
    EXPECT_EQ(p->frame.right, frameBefore.right);
    EXPECT_EQ(p->visible.bottom, visibleBefore.bottom);
    EXPECT_EQ(p->VScrollPos(), 120);
    // The other pane's scope was closed for good; it is not opened again after the port is done.
    EXPECT_EQ(DrawingPane, nullptr);
    EXPECT_EQ(other->dc, 0);

    RecordingPort* movie = new RecordingPort;
    movie->SetKind(KIND_PICTURE);
    p->draws.clear();
    p->DrawToPort(movie);
    EXPECT_EQ(p->draws, std::vector<int16_t>{UPDATE_FRAME_WRITER});
    // DrawToPort leaves the ports to their caller, so the test destroys them.
    printer->Destroy();
    movie->Destroy();
}

TEST_F(PaneTest, ARefusedPortLeavesNoPaneDrawing) {
    TestPane* p = Attached(0, Rect{});
    TestPane* other = Attached(0, Rect{}, Rect{0, 0, 50, 50});
    other->BeginDraw();
    RecordingPort* port = new RecordingPort;
    port->refuse = -5;
    // The port's own error comes back unchanged and the pane is not asked to draw, yet the scope
    // of the other pane has still been closed.
    EXPECT_EQ(p->DrawToPort(port), -5);
    EXPECT_EQ(DrawingPane, nullptr);
    EXPECT_EQ(other->dc, 0);
    EXPECT_TRUE(p->draws.empty());
    // Both panes draw again afterwards.
    p->BeginDraw();
    EXPECT_EQ(DrawingPane, p);
    EXPECT_NE(p->dc, 0);
    p->EndDraw();
    port->Destroy();
}

TEST_F(PaneTest, DetachingAndAttachingKeepsTheScrollPositions) {
    TestPane* p = Attached(PANE_VSCROLL | PANE_HSCROLL, Rect{0, 0, 1000, 800});
    p->SetHScrollPos(70);
    p->SetVScrollPos(90);
    ASSERT_EQ(window->RemovePane(p), 0);
    // Without a window handle the positions have to be kept by the pane itself until it is
    // attached again.
    EXPECT_EQ(p->Handle(), 0);
    EXPECT_EQ(p->IsAttached(), 0);
    window->AddPane(p);
    EXPECT_EQ(p->HScrollPos(), 70);
    EXPECT_EQ(p->VScrollPos(), 90);
    EXPECT_EQ(p->IsAttached(), 1);
}

TEST_F(PaneTest, TheViewCentreIsHalfTheVisibleRectangle) {
    TestPane* p = Attached(0, Rect{}, Rect{10, 20, 111, 81});
    // The place runs from 10 to 111 and from 20 to 81, so the pane is 101 x 61. Halves round down:
    // 50 and 30.
    EXPECT_EQ(p->visible.right, 101);
    EXPECT_EQ(p->visible.bottom, 61);
    EXPECT_EQ(p->centre.x, 50);
    EXPECT_EQ(p->centre.y, 30);
}

TEST_F(PaneTest, PaintMessagesAlwaysValidateThePane) {
    TestPane* p = Attached(0, Rect{});
    driver::RunUntilIdle();
    // Drawn through the paint message with an exposed rectangle.
    p->draws.clear();
    InvalidateRect(p->Handle(), nullptr, FALSE);
    driver::RunUntilIdle();
    EXPECT_EQ(p->draws, std::vector<int16_t>{UPDATE_EXPOSE});

    // Skipped draws: the pane is already drawing, or its window is hidden.
    p->BeginDraw();
    InvalidateRect(p->Handle(), nullptr, FALSE);
    // Windows keeps producing WM_PAINT while an update region is left. A run that stops short of
    // its 1000 steps therefore shows that the region was validated, although nothing was drawn.
    EXPECT_LT(driver::RunUntilIdle(1000), 1000);
    RECT left;
    EXPECT_FALSE(GetUpdateRect(p->Handle(), &left, FALSE));
    p->EndDraw();
    // Messages pumped while the pane prints (the progress window's pump):
    // the paint draws nothing on the screen and still goes away.
    int pumped = 0;
    p->onDraw = [&](TestPane* self, int16_t type) {
        // Only the print draw invalidates and pumps; other draws pass straight through.
        if (type != UPDATE_PRINT) return;
        InvalidateRect(self->Handle(), nullptr, FALSE);
        pumped = driver::RunUntilIdle(1000);
    };
    RecordingPort* printer = new RecordingPort;
    printer->SetKind(KIND_PRINTER);
    p->draws.clear();
    p->DrawToPort(printer);
    EXPECT_LT(pumped, 1000);
    EXPECT_EQ(p->draws, std::vector<int16_t>{UPDATE_PRINT});
    printer->Destroy();
}

TEST_F(PaneTest, ADeletedBufferIsForgottenByThePanesAndThePopUp) {
    RasterServiceTable saved = RasterServices;
    InstallPaneBufferServices();
    TestPane* p = Attached(0, Rect{});
    p->BeginDrawing();
    p->EndDrawing();
    ASSERT_NE(SharedOffscreen, nullptr);
    // Both globals now name one buffer, so a single Delete has to clear both, or one would be left
    // pointing at a deleted object.
    PopUpOffscreen = SharedOffscreen;
    SharedOffscreen->Delete();
    EXPECT_EQ(SharedOffscreen, nullptr);
    EXPECT_EQ(PopUpOffscreen, nullptr);
    // The service table is global and has to be put back for the tests that follow.
    InstallRasterServices(saved);
}

}  // namespace
