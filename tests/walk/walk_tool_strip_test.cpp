// The Walk View's tool strip: its buttons, the walk modes, the held step
// buttons, and Record, Stop and Play on the Observer.
#include "walk/walk_tool_strip.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/observer_motion.h"
#include "tests/world/world_builder.h"
#include "walk/observer.h"
#include "walk/walk_pane.h"

using namespace world_builder;

namespace {

// The tests press, repeat and release buttons on a strip built around a real Observer, then read
// the button states, the Observer and the calls recorded in the globals below.
// InstallWalkStripServices routes the strip's notices, commands, toggles and collision question to
// the Test functions, and SetUp clears what they record. The holder builds the strip and keeps the
// walk mode that the strip sets. F makes 16.16 fixed point: F(20) is 20 * 65536 = 1310720.
Fixed F(double v) { return Fixed(int32_t(v * 65536)); }

std::vector<std::pair<int16_t, int16_t>> notices;
std::vector<int32_t> commands;
int toggles = 0;
int stripBeeps = 0;
int16_t collisionOn = 0;
void TestNotice(O_Commander*, int16_t kind, int16_t reason) { notices.push_back({kind, reason}); }
void TestCommand(O_Commander*, int32_t code) { commands.push_back(code); }
void TestToggle(O_Commander*) { ++toggles; }
int16_t TestCollision(O_Commander*) { return collisionOn; }
// Other sounds are ignored, so a bump against a wall does not count as a beep.
void CountBeep(int16_t kind) {
    if (kind == SOUND_BEEP) ++stripBeeps;
}
int playQuestions = 0;
// A nonzero answer stops the playback: the first question gets 0, the second 1.
uint32_t StopAfterTwo() { return ++playQuestions >= 2 ? 1 : 0; }

class WalkToolStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = InstallWalkStripServices({TestNotice, TestCommand, TestToggle, TestCollision});
        previousSound = WalkSoundPlayer;
        WalkSoundPlayer = CountBeep;
        notices.clear();
        commands.clear();
        toggles = stripBeeps = 0;
        collisionOn = 0;
        // The Observer needs its world before the strip is built on it.
        observer->Init(world);
        holder.BuildStrip(nullptr, observer);
        strip = holder.Strip();
    }
    void TearDown() override {
        InstallWalkStripServices(previous);
        WalkSoundPlayer = previousSound;
        // Teardown runs against the order of building: the strip goes before the Observer it acts
        // on, and the Observer before its world.
        DeleteButtonList(strip);
        observer->Destroy();
        FreeWorld(world);
    }
    // Both ends are included, so States(2, 4) gives the three mode buttons.
    std::vector<int16_t> States(int16_t first, int16_t last) const {
        std::vector<int16_t> out;
        for (int16_t i = first; i <= last; ++i) out.push_back(GetButtonStateAt(strip, i));
        return out;
    }

    WalkStripServices previous{};
    SoundPlayer previousSound = nullptr;
    O_World* world = NewWorld();
    O_Observer* observer = new O_Observer;
    O_WalkToolHolder holder;
    O_WalkToolStrip* strip = nullptr;
};

TEST_F(WalkToolStripTest, TheStripHasTwentyButtonsWithWalkAndStopDown) {
    ASSERT_EQ(strip->Count(), STRIP_BUTTON_COUNT);
    EXPECT_EQ(strip->columns, STRIP_BUTTON_COUNT);
    const uint8_t glyphs[] = {214, 1, 150, 154, 152, 1, 162, 196, 160, 164, 166, 168, 1, 170, 216, 1, 218, 208, 206, 2};
    for (int16_t i = 0; i < STRIP_BUTTON_COUNT; ++i) EXPECT_EQ(GetButtonGlyphAt(strip, i), glyphs[i]) << i;
    EXPECT_STREQ(reinterpret_cast<const char*>(GetButtonValueAt(strip, 17)), "Press this button to Stop the walk path.");
    EXPECT_EQ(States(2, 4), (std::vector<int16_t>{1, 0, 0}));
    EXPECT_EQ(States(16, 18), (std::vector<int16_t>{0, 1, 0}));
    EXPECT_EQ(holder.walkMode, HOLDER_MODE_WALK);
}

TEST_F(WalkToolStripTest, ModeButtonsAreARadioGroupThatSetsTheWalkMode) {
    // One button is pressed without a release and the next released without a press, so either
    // event alone must set the mode. For these two the mode equals the button's index.
    strip->Press(STRIP_SELECT_OBJECT);
    EXPECT_EQ(States(2, 4), (std::vector<int16_t>{0, 0, 1}));
    EXPECT_EQ(holder.walkMode, 4);
    strip->ReleaseButton(STRIP_SELECT_SURFACE);
    EXPECT_EQ(holder.walkMode, 3);
    EXPECT_EQ(States(2, 4), (std::vector<int16_t>{0, 1, 0}));
}

TEST_F(WalkToolStripTest, StepButtonsStepWhileHeldAndReleaseReturnsToWalking) {
    struct Case {
        int16_t button;
        std::vector<int16_t> after;  // y, z, heading after two steps
    };
    // Press makes the first step and Repeat the second, so each value is two steps: 20 units along
    // y, 10 in height or 4 of heading. The heading wraps at 256, so two turns the other way give
    // 256 - 8 = 248.
    for (const Case& c : {Case{6, {40, 0, 0}}, Case{7, {-40, 0, 0}}, Case{8, {0, 0, 8}}, Case{9, {0, 0, 248}},
                          Case{10, {0, 20, 0}}, Case{11, {0, -20, 0}}}) {
        observer->SetPlacement({}, {});
        // Another mode is chosen first, or the return to walking on release would not show.
        strip->Press(STRIP_SELECT_OBJECT);
        notices.clear();
        strip->Press(c.button);
        EXPECT_EQ(GetButtonStateAt(strip, c.button), 1);
        strip->Repeat(c.button, 0);
        // The base class's position is an array of whole units; the Observer's own position, in
        // fixed point, hides it, so the base reference is needed.
        const O_RenderContext& rc = *observer;
        EXPECT_EQ((std::vector<int16_t>{rc.position[1], rc.position[2], int16_t(rc.heading)}), c.after) << c.button;
        strip->ReleaseButton(c.button);
        EXPECT_EQ(GetButtonStateAt(strip, c.button), 0);
        EXPECT_EQ(holder.walkMode, HOLDER_MODE_WALK);
        EXPECT_EQ(States(2, 4), (std::vector<int16_t>{1, 0, 0}));
        // Two equal notices match the two steps, and the last one follows the release.
        EXPECT_EQ(notices, (std::vector<std::pair<int16_t, int16_t>>{{5, 1015}, {5, 1015}, {7, 1020}}));
    }
}

TEST_F(WalkToolStripTest, StepsStopAtWallsWithCollisionOn) {
    AddRoom(world);
    // A free step of 20 would take y from 15 to 35. With collision on it must end short of 20;
    // with it off, the same button passes that line.
    observer->SetPlacement({F(10), F(15), F(5)}, {});
    collisionOn = 1;
    strip->Press(STRIP_FORWARD);
    EXPECT_LT(observer->position.y, F(20));
    collisionOn = 0;
    strip->Press(STRIP_FORWARD);
    EXPECT_GT(observer->position.y, F(20));
}

TEST_F(WalkToolStripTest, HomeLevelAndToggleGoToTheWindow) {
    strip->Press(STRIP_HOME);
    strip->Press(STRIP_LEVEL);
    strip->Press(STRIP_TOGGLE_WINDOW);
    EXPECT_EQ(commands, (std::vector<int32_t>{COMMAND_GO_HOME, COMMAND_LEVEL}));
    EXPECT_EQ(toggles, 1);
}

TEST_F(WalkToolStripTest, RecordStopAndPlayActOnReleaseOnly) {
    // One point is recorded by hand, so that the emptying done by Record can be seen.
    observer->SetRecording(1, 1);
    observer->AppendPathPoint();
    observer->SetRecording(0, 0);
    strip->Press(STRIP_RECORD);
    EXPECT_EQ(observer->PathCount(), 1);  // nothing yet
    strip->ReleaseButton(STRIP_RECORD);
    EXPECT_EQ(observer->recording, 1);
    EXPECT_EQ(observer->PathCount(), 0);  // emptied
    EXPECT_EQ(States(16, 18), (std::vector<int16_t>{1, 0, 0}));
    // While recording, each Move adds a point, which makes the two points that Stop must keep.
    observer->Move(1, 0, 0, 0, 0, 0);
    observer->Move(1, 0, 0, 0, 0, 0);
    strip->ReleaseButton(STRIP_STOP);
    EXPECT_EQ(observer->recording, 0);
    EXPECT_EQ(observer->PathCount(), 2);  // kept
    EXPECT_EQ(States(16, 18), (std::vector<int16_t>{0, 1, 0}));

    ObserverHostServices previousObserver = InstallObserverHostServices({nullptr, StopAfterTwo});
    playQuestions = 0;
    // The playback runs inside this call and asks after each point whether to stop. The second
    // question ends it on the second point, index 1, and Stop is down again when the call returns.
    strip->ReleaseButton(STRIP_PLAY);
    EXPECT_EQ(playQuestions, 2);
    EXPECT_EQ(observer->PathIndex(), 1);
    EXPECT_EQ(States(16, 18), (std::vector<int16_t>{0, 1, 0}));
    InstallObserverHostServices(previousObserver);
}

TEST_F(WalkToolStripTest, PlayingAnEmptyPathBeepsAndLeavesStopDown) {
    // The Observer from SetUp has no path points, so there is nothing to play.
    strip->ReleaseButton(STRIP_PLAY);
    EXPECT_EQ(stripBeeps, 1);
    EXPECT_EQ(States(16, 18), (std::vector<int16_t>{0, 1, 0}));
}

}  // namespace
