// The Observer: placement mirrors and rounding, recording, going to and
// playing path points, range copies, and the "TPRF" body.
#include "walk/observer.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/array.h"
#include "core/stream.h"
#include "render/observer_motion.h"
#include "tests/world/world_builder.h"
#include "world/world.h"

using namespace world_builder;

namespace {

// The cast cuts toward zero, but halves such as 10.5 are exact in 16.16, so the rounding tests get
// the values they name.
Fixed F(double v) { return Fixed(int32_t(v * 65536)); }
Vec3 V(double x, double y, double z) { return {F(x), F(y), F(z)}; }

int beeps = 0;
// Other sound kinds are let through uncounted, so beeps holds just the warnings.
void CountBeep(int16_t kind) {
    if (kind == SOUND_BEEP) ++beeps;
}

// An Observer on a world, with beeps counted.
struct ObserverFixture : ::testing::Test {
    O_World* world = NewWorld();
    O_Observer* observer = new O_Observer;
    SoundPlayer previous = WalkSoundPlayer;

    // The counter is cleared and the player replaced after Init, so a test counts from zero.
    void SetUp() override {
        observer->Init(world);
        beeps = 0;
        WalkSoundPlayer = CountBeep;
    }
    // The sound player is a global and goes back first; the Observer is destroyed before the world
    // it was set up on.
    void TearDown() override {
        WalkSoundPlayer = previous;
        observer->Destroy();
        FreeWorld(world);
    }
    // A path of n points at x = 10 k, heading k.
    void MakePath(int n) {
        // SetRecording(1, 1) starts from an empty path, and each SetPlacement then appends one
        // point. Switching off with (0, 0) keeps them. Afterwards the Observer stands on the last
        // point: after MakePath(3) that is x = 20.
        observer->SetRecording(1, 1);
        for (int k = 0; k < n; ++k) observer->SetPlacement(V(10 * k, 0, 0), V(0, 0, k));
        observer->SetRecording(0, 0);
    }
    std::vector<int16_t> Whole() const {
        // The Observer has its own Fixed position that hides the render context's whole-unit one.
        // Reading through the base type gives the latter.
        const O_RenderContext& c = *observer;
        return {c.position[0], c.position[1], c.position[2], int16_t(c.roll), int16_t(c.pitch),
                int16_t(c.heading)};
    }
};

using Observer = ObserverFixture;

TEST_F(Observer, PlacementRoundsHalvesUpAndKeepsThePreviousValues) {
    observer->SetPlacement(V(1, 2, 3), V(0, 0, 8));
    observer->SetPlacement(V(10.6, -1.5, 0), V(256, -1, 12.5));
    // 10.6 rounds to 11 and -1.5 up to -1. The angles end as bytes: 256 wraps to 0, -1 becomes
    // 255, and 12.5 rounds to 13.
    EXPECT_EQ(Whole(), (std::vector<int16_t>{11, -1, 0, 0, 255, 13}));
    EXPECT_EQ(observer->position, V(11, -1, 0));
    // The mirror keeps the values as given; the render context keeps bytes.
    EXPECT_EQ(observer->angles, V(256, -1, 13));
    EXPECT_EQ(observer->previousPosition, V(1, 2, 3));
    EXPECT_EQ(observer->previousAngles, V(0, 0, 8));

    Vec3 p, radians;
    observer->SetOrientation(0, 0, 64);
    observer->GetPlacement(&p, &radians);
    EXPECT_EQ(p, V(11, -1, 0));
    // 64 steps times 1609 is 102976 in 16.16, about 1.5713 radians.
    EXPECT_EQ(radians.z, FixedMul(64 << 16, 1609));
    EXPECT_EQ(radians.x, 0);
}

TEST_F(Observer, LevelAndMoveCopyTheRenderContextBack) {
    observer->SetOrientation(10, 20, 30);
    observer->Level();
    // Level clears roll and pitch but keeps the heading, and the angles it replaces become the
    // previous ones.
    EXPECT_EQ(observer->angles, V(0, 0, 30));
    EXPECT_EQ(observer->previousAngles, V(10, 20, 30));
    // The fourth argument is added to the heading: 30 + 3 = 33. Position and angles are both
    // copied to their previous values, although the position had not changed since the start.
    observer->Move(0, 0, 5, 3, 0, 0);
    EXPECT_EQ(observer->position, V(0, 0, 5));
    EXPECT_EQ(observer->angles, V(0, 0, 33));
    EXPECT_EQ(observer->previousAngles, V(0, 0, 30));
    EXPECT_EQ(observer->previousPosition, V(0, 0, 0));
}

TEST_F(Observer, RecordingAppendsForEveryChangeOfPlacementButNotForLevelOrTheSlots) {
    AddRoom(world);
    observer->SetPlacement(V(10, 10, 5), V(0, 0, 0));
    observer->SetRecording(1, 1);
    observer->Move(0, 0, 0, 0, 0, 0);                // changed nothing: still a point
    observer->MoveWithCollision(100, 0, 0, 0, 0, 0);  // into the wall
    observer->SetPlacement(V(5, 5, 5), V(0, 0, 0));
    // One point each for the move by nothing, the move into the wall and the placement.
    EXPECT_EQ(observer->PathCount(), 3);
    observer->Level();
    observer->SetPosition(1, 1, 1);
    observer->SetOrientation(1, 1, 1);
    EXPECT_EQ(observer->PathCount(), 3);
    EXPECT_EQ(observer->PathPoint(2)->position, V(5, 5, 5));
    observer->SetRecording(0, 0);
    observer->Move(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(observer->PathCount(), 3);
    // The second argument of 1 empties the path; switching recording on with 0 there leaves it as
    // it is.
    observer->SetRecording(1, 1);
    EXPECT_EQ(observer->PathCount(), 0);
}

TEST_F(Observer, RecordingStopsAtTheLargestCountTheChunkCanHold) {
    observer->SetRecording(1, 0);
    // ASSERT ends the test at the first refused point instead of reporting a failure for each one
    // after it.
    for (int32_t k = 0; k < PATH_POINT_LIMIT; ++k) ASSERT_EQ(observer->AppendPathPoint(), 0);
    EXPECT_EQ(observer->AppendPathPoint(), -1);
    // Recording is still on, so this move would normally add a point; at the limit it adds none.
    observer->Move(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(observer->PathCount(), PATH_POINT_LIMIT);

    O_Stream stream;
    stream.Init(STREAM_WRITE);
    observer->Serialize(&stream);
    int32_t length = 0;
    stream.GetLength(&length);
    // The body is exactly the header and the points, with no padding, even with the path full.
    EXPECT_EQ(length, OBSERVER_BODY_HEADER + PATH_POINT_BYTES * PATH_POINT_LIMIT);
}

TEST_F(Observer, GoingToAPointClampsAndBeeps) {
    struct Case {
        int32_t index;
        int16_t answer, shownIndex, beeps;
    };
    MakePath(3);
    // The path has indexes 0 to 2. Index 5 is brought back to 2 and -1 up to 0; both answer 1 and
    // beep once, and the Observer still goes to the point shown.
    for (Case c : {Case{1, 0, 1, 0}, Case{5, 1, 2, 1}, Case{-1, 1, 0, 1}}) {
        beeps = 0;
        EXPECT_EQ(observer->GoToPathPoint(c.index), c.answer) << c.index;
        EXPECT_EQ(observer->PathIndex(), c.shownIndex);
        EXPECT_EQ(observer->position, V(10 * c.shownIndex, 0, 0));
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(Observer, GoingToAPointOnAnEmptyPathBeepsAndStays) {
    observer->SetPlacement(V(7, 8, 9), V(0, 0, 4));
    // With no point to go to, the answer is 1 as for a clamped index, but the placement stays.
    EXPECT_EQ(observer->GoToPathPoint(0), 1);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Whole(), (std::vector<int16_t>{7, 8, 9, 0, 0, 4}));
}

TEST_F(Observer, GoingToASmoothedPointDrawsWithItsFractionalAngles) {
    O_PathPoint* point = NewPathPoint(V(0, 0, 0), V(0, 0, 12.5));
    // The array's elements are pointers, so Append takes the address of the pointer and not the
    // point itself.
    observer->pathPoints->Append(&point);
    observer->GoToPathPoint(0);
    // 12.5 rounds up to 13 both here and in the Fixed mirror, so the fraction can be seen only in
    // the sines.
    EXPECT_EQ(observer->heading, 13);
    EXPECT_EQ(observer->angles.z, F(13));
    // The table's sine of 13 is not what the picture uses.
    EXPECT_NE(observer->trig[TRIG_MSIN_HEADING], SineTableQ15[(256 - 13) & 255]);
}

// Playback: the queue check answers input after a number of questions.
int questionsLeft = 0;
int notices = 0;
std::vector<int16_t> shown;
O_Observer* playing = nullptr;
// The count goes down before the test: starting from 5, four questions answer 0 and the fifth
// answers 4. It must be set before each playback that is meant to run on.
uint32_t InputAfterQuestions() { return --questionsLeft <= 0 ? 4 : 0; }
// The path index is noted for any notice, but the count rises only for a move. Equal numbers of
// both show that no other kind was sent. playing must be set first.
void Notice(O_Document*, int16_t kind, int16_t reason) {
    if (kind == OBSERVER_NOTICE_KIND && reason == OBSERVER_NOTICE_MOVED) ++notices;
    shown.push_back(playing->PathIndex());
}

TEST_F(Observer, PlayingLoopsUntilInputArrivesAndStopsAtThePointShown) {
    ObserverHostServices previousServices = InstallObserverHostServices({Notice, InputAfterQuestions});
    playing = observer;
    // questionsLeft is still 0 here, so the first question would already answer with input; the
    // empty path ends playback without a notice.
    observer->PlayPath();  // empty: at once
    EXPECT_EQ(notices, 0);

    MakePath(3);
    observer->pathIndex = 7;  // beyond the end: from the first point
    questionsLeft = 5;
    shown.clear();
    observer->PlayPath();
    // Five questions let five points through. After index 2 the path starts again at 0, and input
    // stops it at index 1.
    EXPECT_EQ(shown, (std::vector<int16_t>{0, 1, 2, 0, 1}));
    EXPECT_EQ(notices, 5);
    EXPECT_EQ(observer->PathIndex(), 1);
    EXPECT_EQ(observer->position, V(10, 0, 0));
    // Stopping on input has to give back the lock on the array as well.
    EXPECT_EQ(observer->pathPoints->LockCount(), 0);

    // From the point shown last.
    questionsLeft = 2;
    shown.clear();
    observer->PlayPath();
    // Playback begins with the point shown last, index 1, and not with the one after it.
    EXPECT_EQ(shown, (std::vector<int16_t>{1, 2}));
    InstallObserverHostServices(previousServices);
}

TEST_F(Observer, CopyingARangeClampsAndRunsEitherWay) {
    struct Case {
        int32_t first, last;
        std::vector<int> xs;
    };
    MakePath(6);
    // 4 to 1 runs backward, 99 is brought back to index 5, and -3 and -1 both become 0, which
    // gives a single point.
    for (const Case& c : {Case{4, 1, {40, 30, 20, 10}}, Case{0, 99, {0, 10, 20, 30, 40, 50}},
                          Case{-3, -1, {0}}, Case{2, 2, {20}}}) {
        O_Array* target = NewArray(0, sizeof(O_PathPoint*), 4);
        observer->CopyPathRange(target, c.first, c.last);
        std::vector<int> xs;
        for (int32_t k = 0; k < target->Count(); ++k) {
            O_PathPoint* copy = *target->At<O_PathPoint*>(k);
            // x is 10 times the index, so dividing by 10 finds the original, and the copy must be
            // a different object.
            EXPECT_NE(copy, observer->PathPoint((copy->position.x >> 16) / 10));
            xs.push_back(copy->position.x >> 16);
        }
        EXPECT_EQ(xs, c.xs) << c.first << ".." << c.last;
        // This frees the copied points together with the list.
        DestroyPathList(target);
    }
    O_Observer* empty = new O_Observer;
    empty->Init(world);
    // The target starts with two elements, so the count of 0 below shows that copying from an
    // empty path clears what was there. It holds no points by then, and DestroyArray is enough.
    O_Array* target = NewArray(2, sizeof(O_PathPoint*), 4);
    empty->CopyPathRange(target, 0, 5);
    EXPECT_EQ(target->Count(), 0);
    DestroyArray(target);
    empty->Destroy();
}

// ---- the chunk body

std::vector<uint8_t> Bytes(O_Stream& stream) {
    int32_t length = 0;
    stream.GetLength(&length);
    // A stream may have no buffer at all; that counts as an empty body.
    const uint8_t* data = stream.Buffer() ? static_cast<const uint8_t*>(stream.Buffer()->Data()) : nullptr;
    return data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>{};
}

std::vector<uint8_t> Write(O_Observer* observer) {
    O_Stream stream;
    stream.Init(STREAM_WRITE);
    EXPECT_EQ(observer->Serialize(&stream), 0);
    return Bytes(stream);
}

// The body is first written into the stream, which then turns to reading. Without the step back to
// 0 the read would start at the end. Serialize is expected to answer 0 for damaged bodies as well,
// so the tests must look at the Observer itself.
void Read(O_Observer* observer, const std::vector<uint8_t>& body) {
    O_Stream stream;
    stream.Init(STREAM_WRITE);
    if (!body.empty()) stream.Transfer(const_cast<uint8_t*>(body.data()), int32_t(body.size()));
    stream.SetMode(STREAM_READ);
    stream.SetPosition(0);
    EXPECT_EQ(observer->Serialize(&stream), 0);
}

TEST_F(Observer, TheBodyIsWrittenByteForByte) {
    observer->SetZoom(35, 36);
    observer->SetPlacement(V(1, -2, 3), V(0, 0, 64));
    observer->SetRecording(1, 0);
    observer->AppendPathPoint();
    // Numbers are stored high byte first. -2 in 16.16 is FF FE 00 00, and heading 64 is written as
    // radians: 0x0001921F is 102943, or 1.5708. The point repeats the Observer's position and
    // radians, because it was appended from that placement.
    const std::vector<uint8_t> expected = {
        0x00, 0x01,                                                  // version
        0x00, 0x01, 0x00, 0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,  // position
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x92, 0x1F,  // radians
        0x00, 0x23, 0x00, 0x24,                                      // lens
        0x00, 0x01,                                                  // one point
        0x00, 0x01, 0x00, 0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x92, 0x1F,
    };
    EXPECT_EQ(Write(observer), expected);
}

TEST_F(Observer, ARoundTripKeepsThePlacementTheLensAndThePointFractions) {
    observer->SetZoom(50, 36);
    observer->SetPlacement(V(4, 5, 6), V(3, 250, 64));
    observer->SetRecording(1, 0);
    observer->AppendPathPoint();
    // The fraction is set on the point directly, because SetPlacement would round 12.5 to 13.
    observer->PathPoint(0)->angles = V(0, 0, 12.5);
    std::vector<uint8_t> body = Write(observer);

    O_Observer* copy = new O_Observer;
    copy->Init(world);
    Read(copy, body);
    EXPECT_EQ(copy->position, V(4, 5, 6));
    EXPECT_EQ(copy->angles, V(3, 250, 64));
    EXPECT_EQ(copy->zoomNumerator, 50);
    EXPECT_EQ(copy->zoomDenominator, 36);
    ASSERT_EQ(copy->PathCount(), 1);
    Fixed heading = copy->PathPoint(0)->angles.z;
    EXPECT_NE(heading & 0xFFFF, 0);
    // One step of a 16.16 radian is about 0.0006 of an angle unit, so the value comes back close
    // but not necessarily equal.
    EXPECT_NEAR(heading / 65536.0, 12.5, 0.001);
    // The Observer's own angles are whole again: its header reads back as written.
    std::vector<uint8_t> again = Write(copy);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + OBSERVER_BODY_HEADER),
              std::vector<uint8_t>(body.begin(), body.begin() + OBSERVER_BODY_HEADER));
    copy->Destroy();
}

// A body: version, position (whole units), the lens and a count, then points.
std::vector<uint8_t> Body(int16_t version, int16_t x, int16_t numerator, int16_t denominator, int16_t n,
                          int points) {
    // The high byte goes first, as in the written body.
    auto word = [](std::vector<uint8_t>& b, int16_t v) {
        b.push_back(uint8_t(uint16_t(v) >> 8));
        b.push_back(uint8_t(v));
    };
    std::vector<uint8_t> b;
    word(b, version);
    word(b, x);
    // The zeros fill the fraction of x, then y, z and the three angles: 2 + 12 + 12 = 26 bytes,
    // and the lens follows.
    b.resize(26, 0);
    word(b, numerator);
    word(b, denominator);
    // The count is given apart from the number of points that follow, so a body can claim more or
    // fewer than it holds.
    word(b, n);
    for (int k = 0; k < points; ++k) {
        word(b, int16_t(k + 1));  // x = k + 1
        // A point has 24 bytes: the whole part of x and 22 zeros.
        b.resize(b.size() + 22, 0);
    }
    return b;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> body, size_t length) {
    body.resize(length);
    return body;
}

TEST_F(Observer, BadBodiesGiveSoundResults) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        int16_t x;  // -1: unchanged
        int16_t numerator, denominator;
        int32_t points;
    };
    // The first three are refused before anything changes, so the three old points and the lens of
    // 0 / 0 stay. Later damage keeps what was read: 32 + 2 * 24 + 19 bytes end inside the third
    // point and leave two. A zero or negative lens part gives 35 / 36.
    const Case cases[] = {
        {"empty", {}, -1, 0, 0, 3},
        {"version 2", Body(2, 9, 35, 36, 1, 1), -1, 0, 0, 3},
        {"cut header", Cut(Body(1, 9, 35, 36, 0, 0), 20), -1, 0, 0, 3},
        {"no count", Cut(Body(1, 9, 40, 36, 0, 0), 30), 9, 40, 36, 0},
        {"negative count", Body(1, 9, 35, 36, -5, 2), 9, 35, 36, 0},
        {"huge count", Body(1, 9, 35, 36, 30000, 2), 9, 35, 36, 2},
        {"cut point", Cut(Body(1, 9, 35, 36, 3, 3), 32 + 2 * 24 + 19), 9, 35, 36, 2},
        {"zero lens", Body(1, 9, 0, 36, 0, 0), 9, 35, 36, 0},
        {"negative lens", Body(1, 9, 35, -2, 0, 0), 9, 35, 36, 0},
    };
    for (const Case& c : cases) {
        O_Observer* o = new O_Observer;
        o->Init(world);
        o->SetPosition(-1, 0, 0);
        o->SetRecording(1, 0);
        for (int k = 0; k < 3; ++k) o->AppendPathPoint();  // replaced (and freed) by a read
        o->SetRecording(0, 0);
        Read(o, c.body);
        EXPECT_EQ(o->position.x, F(c.x)) << c.what;
        EXPECT_EQ(o->zoomNumerator, c.numerator) << c.what;
        EXPECT_EQ(o->zoomDenominator, c.denominator) << c.what;
        ASSERT_EQ(o->PathCount(), c.points) << c.what;
        // The check is skipped for an unchanged Observer, whose three old points lie at x = -1 and
        // not at k + 1.
        for (int32_t k = 0; c.x != -1 && k < o->PathCount(); ++k)
            EXPECT_EQ(o->PathPoint(k)->position.x, F(k + 1)) << c.what;
        o->Destroy();
    }
}

}  // namespace
