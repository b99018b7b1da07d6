// The Observer in the Design View: hit square, glyph and direction line, drag
// feedback, moves and turns, and the inverting redraw after a move.
#include "walk/design_observer.h"

#include <gtest/gtest.h>

#include <vector>

#include "design/ortho_view.h"
#include "tests/world/world_builder.h"

using namespace world_builder;

namespace {

// The cast to int32_t cuts toward zero, so F(1.5708) is 102943, the fraction of 102943.9 being
// dropped.
Fixed F(double v) { return Fixed(int32_t(v * 65536)); }

// What the drawing layer and the glyph hook were asked to do.
struct Call {
    char what;  // 'm' move, 'l' line, 'g' glyph blit, 'p' pen mode
    int16_t a, b, c, d;
    // The equality takes in all five fields, so the recorders fill the ones they don't use with 0
    // and whole lists can be compared.
    bool operator==(const Call&) const = default;
};
// The drawing table's recorders and the glyph hook append to this one list, so it also shows the
// order in which lines, blits and pen changes follow one another.
std::vector<Call> calls;
std::vector<uint8_t> glyphs;

void RecordMove(int16_t x, int16_t y) { calls.push_back({'m', x, y, 0, 0}); }
void RecordLine(int16_t x, int16_t y) { calls.push_back({'l', x, y, 0, 0}); }
// The answer is PEN_COPY whatever mode is set, which is also the mode the blit test expects in the
// last call of a Draw.
int16_t RecordPen(int16_t mode) {
    calls.push_back({'p', mode, 0, 0, 0});
    return PEN_COPY;
}
// Call has room for the four edges but not for the glyph number, which goes to its own list.
void RecordGlyph(uint8_t glyph, const Rect& r) { calls.push_back({'g', r.left, r.top, r.right, r.bottom}); glyphs.push_back(glyph); }

struct DesignObserverTest : ::testing::Test {
    O_World* world = NewWorld();
    O_DesignObserver* observer = new O_DesignObserver;
    OrthoView view{};
    DesignDrawingTable previous{};
    ObserverGlyphBlit previousBlit = BlitObserverGlyph;

    // The new table starts as a copy of the current one, so entries other than the three recorders
    // keep their functions. The table it replaces is kept for TearDown, and the lists are emptied
    // last, so a test starts with no calls from the set-up.
    void SetUp() override {
        observer->Init(world);
        DesignDrawingTable table = DesignDrawing;
        table.moveTo = RecordMove;
        table.lineTo = RecordLine;
        table.setPenMode = RecordPen;
        previous = InstallDesignDrawing(table);
        BlitObserverGlyph = RecordGlyph;
        UseView(VIEW_TOP);
        calls.clear();
        glyphs.clear();
    }
    // The drawing table and the glyph hook are globals that outlive the fixture, so they must go
    // back or later tests would still record here.
    void TearDown() override {
        InstallDesignDrawing(previous);
        BlitObserverGlyph = previousBlit;
        observer->Destroy();
        FreeWorld(world);
    }
    // 1 pixel per unit, world (0, 0) at pixel (50, 50).
    void UseView(int16_t code) {
        // The world's top edge is +50, so y runs up in the world and down on the screen: world
        // (10, 5) lands on pixel (60, 45).
        view.Init();
        view.SetViewCode(code);
        view.Setup({0, 0, 100, 100}, {-50, 50, 50, -50}, -50, -50, FIXED_ONE, 4);
    }
    // This reads the position at the time of the call; a centre taken before a move has to be kept
    // by the test.
    Point Centre() { return observer->PixelPosition(&view, observer->position); }
    // The direction line of the glyph drawn last: its end relative to its start.
    std::pair<int, int> LastLine() const {
        // The search runs backward for a line that directly follows a move. i is at least 1 in the
        // body, so calls[i - 1] exists, and an empty list skips the loop.
        for (size_t i = calls.size(); i-- > 1;)
            if (calls[i].what == 'l' && calls[i - 1].what == 'm')
                return {calls[i].a - calls[i - 1].a, calls[i].b - calls[i - 1].b};
        // No line was found. The expected lines are 11 pixels long, so this pair matches none of
        // them and the comparison fails.
        return {99, 99};
    }
};

TEST_F(DesignObserverTest, InitSetsTheGlyphs) {
    EXPECT_EQ(observer->topGlyph, 134);
    EXPECT_EQ(observer->sideGlyph, 135);
}

TEST_F(DesignObserverTest, TheHitSquareIsSeventeenPixelsAcross) {
    observer->SetPosition(10, 5, 0);
    Point c = Centre();
    struct Case {
        int dx, dy;
        int16_t hit;
    };
    // 8 pixels either side and the centre itself make 17; an offset of 9 along one axis is already
    // a miss.
    for (Case k : {Case{8, 8, 1}, Case{-8, -8, 1}, Case{9, 0, 0}, Case{0, 9, 0}, Case{-9, 0, 0}, Case{0, 0, 1}}) {
        Point p = {int16_t(c.x + k.dx), int16_t(c.y + k.dy)};
        EXPECT_EQ(observer->HitTest(&view, &p), k.hit) << k.dx << "," << k.dy;
        // A hit also moves the caller's point to the exact centre, while a miss leaves it as it
        // was.
        if (k.hit) EXPECT_EQ(p.x, c.x);
        if (k.hit) EXPECT_EQ(p.y, c.y);
        if (!k.hit) EXPECT_EQ(p.x, c.x + k.dx);
    }
}

TEST_F(DesignObserverTest, TheDirectionLineFollowsTheViewAndTheAngle) {
    struct Case {
        int16_t view, roll, pitch, heading;
        int dx, dy;  // screen pixels, y down
        uint8_t glyph;
    };
    // Angles count 256 to a turn. In the side views h = 32 points up and h = -32 points right:
    // pitch 64 gives 64 - 32 = 32, and roll 64 gives 32 - 64 = -32, the same line as the right
    // view at pitch 0.
    const Case cases[] = {
        {VIEW_TOP, 0, 0, 0, 0, -11, 134},    // straight up the screen
        {VIEW_TOP, 0, 0, 64, -11, 0, 134},   // a quarter turn: left
        {VIEW_TOP, 0, 0, 192, 11, 0, 134},
        {VIEW_RIGHT, 0, 64, 0, 0, -11, 135},  // h = pitch - 32
        {VIEW_RIGHT, 0, 0, 0, 11, 0, 135},    // -32 taken through the table
        {VIEW_FRONT, 0, 0, 0, 0, -11, 135},   // h = 32 - roll
        {VIEW_FRONT, 64, 0, 0, 11, 0, 135},
    };
    for (const Case& c : cases) {
        UseView(c.view);
        observer->SetOrientation(c.roll, c.pitch, c.heading);
        calls.clear();
        glyphs.clear();
        observer->Draw(&view);
        EXPECT_EQ(LastLine(), (std::pair<int, int>{c.dx, c.dy})) << c.view << " " << c.heading;
        // This has to be an ASSERT, because glyphs[0] on an empty list would be undefined.
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0], c.glyph);
    }
}

TEST_F(DesignObserverTest, TheGlyphIsBlittedAPixelOffCentreBetweenInvertingPenModes) {
    observer->SetPosition(3, 4, 0);
    Point c = Centre();
    observer->Draw(&view);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), (Call{'p', PEN_NOT_XOR, 0, 0, 0}));
    EXPECT_EQ(calls.back(), (Call{'p', PEN_COPY, 0, 0, 0}));
    // The glyph is the last thing drawn before the pen mode goes back. Its square is 16 pixels
    // wide: with the centre at (53, 46) it runs from (46, 39) to (62, 55), so its middle is one
    // pixel right of and below the centre.
    EXPECT_EQ(calls[calls.size() - 2], (Call{'g', int16_t(c.x - 7), int16_t(c.y - 7), int16_t(c.x + 9), int16_t(c.y + 9)}));
}

TEST_F(DesignObserverTest, DrawMovedErasesThePreviousPlacementAndDrawsTheNewOne) {
    observer->SetPlacement({F(1), F(2), 0}, {0, 0, F(64)});
    Point before = Centre();
    observer->MoveInView({F(10), F(-3), 0});
    Point after = Centre();
    EXPECT_EQ(observer->angles, (Vec3{0, 0, F(64)}));
    // A plain move must bring the previous angles up to date as well. Otherwise the erasing pass
    // would draw its line at the angle from before SetPlacement and miss the one on the screen.
    EXPECT_EQ(observer->previousAngles, observer->angles);
    observer->DrawMoved(&view);
    std::vector<Call> blits;
    for (const Call& c : calls)
        if (c.what == 'g') blits.push_back(c);
    ASSERT_EQ(blits.size(), 2u);
    // The old placement is blitted first and the new one second; x goes from 1 to 11, which is 10
    // pixels at this scale.
    EXPECT_EQ(blits[0].a, before.x - 7);
    EXPECT_EQ(blits[1].a, after.x - 7);
    EXPECT_EQ(after.x - before.x, 10);

    // Nothing changed: the same glyph twice, which inverts back to the screen.
    observer->MoveInView({0, 0, 0});
    calls.clear();
    observer->DrawMoved(&view);
    // The first and last calls set the pen mode. What lies between splits into two halves, one for
    // each drawing, and under the inverting pen equal halves cancel out.
    std::vector<Call> first(calls.begin() + 1, calls.begin() + 1 + (calls.size() - 2) / 2);
    std::vector<Call> second(calls.begin() + 1 + (calls.size() - 2) / 2, calls.end() - 1);
    EXPECT_EQ(first, second);
}

TEST_F(DesignObserverTest, MovesAndTurnsFromADrag) {
    // 1.5708 radians is a quarter turn, or 64 of 256 steps, and both the Fixed mirror and the
    // whole heading must show it.
    observer->TurnToRadians({0, 0, F(1.5708)});
    EXPECT_EQ(observer->angles, (Vec3{0, 0, F(64)}));
    EXPECT_EQ(observer->heading, 64);
    Vec3 radians;
    observer->GetOrientationRadians(&radians);
    EXPECT_NEAR(radians.z / 65536.0, 1.5708, 0.001);

    observer->SetRecording(1, 1);
    observer->TurnToRadians({0, 0, 0});  // no point
    observer->MoveInView({F(2.5), 0, F(-0.5)});
    ASSERT_EQ(observer->PathCount(), 1);
    // Starting from 0, a move of 2.5 rounds up to 3 and one of -0.5 rounds up to 0. The turn
    // before it added no point, so the count of 1 comes from the move.
    EXPECT_EQ(observer->position, (Vec3{F(3), 0, 0}));
    observer->SetRecording(0, 0);
}

TEST_F(DesignObserverTest, FeedbackIsAnOctagonForMovingAndALineForTurning) {
    observer->DrawFeedback(&view, {20, 30}, TOOL_MOVE_OBSERVER);
    // Around (20, 30) the corners reach 7 pixels left and up but 8 right and down. The last line
    // returns to the start to close the shape, and there is no 'p' entry, so the feedback leaves
    // the pen mode alone.
    const std::vector<Call> octagon = {
        {'m', 18, 23, 0, 0}, {'l', 23, 23, 0, 0}, {'l', 28, 28, 0, 0}, {'l', 28, 33, 0, 0}, {'l', 23, 38, 0, 0},
        {'l', 18, 38, 0, 0}, {'l', 13, 33, 0, 0}, {'l', 13, 28, 0, 0}, {'l', 18, 23, 0, 0},
    };
    EXPECT_EQ(calls, octagon);
    calls.clear();
    observer->DrawFeedback(&view, {20, 30}, TOOL_TURN_OBSERVER);
    Point c = Centre();
    // The line runs from the Observer's centre to the dragged point.
    EXPECT_EQ(calls, (std::vector<Call>{{'m', c.x, c.y, 0, 0}, {'l', 20, 30, 0, 0}}));
    calls.clear();
    // A tool code that is neither of the two draws nothing.
    observer->DrawFeedback(&view, {20, 30}, 3);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
