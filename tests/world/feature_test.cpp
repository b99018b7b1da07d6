// Features: their state, shape edits, lit colours and FEAT bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/placement.h"
#include "core/service_fakes.h"
#include "core/stream.h"
#include "platform/pool.h"
#include "texture_fixture.h"
#include "world/texture.h"
#include "world/texture_library.h"
#include "world/light.h"
#include "world/world.h"
#include "feature_fixture.h"

using namespace world_builder;
using namespace feature_fixture;

namespace {

std::vector<uint8_t> BytesOf(O_Stream& s) {
    int32_t n = 0;
    s.GetLength(&n);
    const uint8_t* p = n > 0 ? static_cast<const uint8_t*>(s.Buffer()->Data()) : nullptr;
    return std::vector<uint8_t>(p, p + n);
}

std::vector<uint8_t> Written(O_Feature* f) {
    O_Stream s;
    s.Init(STREAM_WRITE);
    EXPECT_EQ(f->Serialize(&s), 0);
    return BytesOf(s);
}

// Reads a FEAT body (without header and side) into a new feature.
O_Feature* ReadBody(const std::vector<uint8_t>& bytes, int16_t* result = nullptr) {
    // The bytes are put in through write mode, then the stream is turned to reading and rewound:
    // after writing, its position is at the end, where there is nothing to read.
    O_Stream s;
    s.Init(STREAM_WRITE);
    if (!bytes.empty()) s.Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s.SetMode(STREAM_READ);
    s.SetPosition(0);
    O_Feature* f = new O_Feature;
    f->Init();
    int16_t r = f->Serialize(&s);
    // The feature is returned whatever the result, so a caller that expects a failure still has to
    // destroy it.
    if (result) *result = r;
    return f;
}

void Append(std::vector<uint8_t>& v, std::initializer_list<uint8_t> bytes) { v.insert(v.end(), bytes); }

// A chunk is a four-letter tag, a big-endian length, the body, and a zero byte if the body is odd.
// The length leaves that byte out: a body of 3 is written as length 3 and takes 12 bytes in all.
void AppendChunk(std::vector<uint8_t>& v, const char* tag, const std::vector<uint8_t>& body) {
    v.insert(v.end(), tag, tag + 4);
    uint32_t n = uint32_t(body.size());
    Append(v, {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    v.insert(v.end(), body.begin(), body.end());
    if (n & 1) v.push_back(0);
}

// The feature every body test uses: a 2 x 1 rectangle at (3, 4).
O_Feature* Sample() { return NewRectFeature(0, 0, 2, 1, 3, 4); }

}  // namespace

TEST(Feature, NewAndMadeFeatures) {
    O_Feature* f = new O_Feature;
    f->Init();
    EXPECT_EQ(f->GetKind(), FEATURE_BLANK);
    EXPECT_EQ(f->GetMode(), 0);
    EXPECT_EQ(f->GetColor(), (Colour{0, 0, 0}));
    EXPECT_EQ(f->GetMaterial(), 0);
    EXPECT_FALSE(f->IsPolygon());
    EXPECT_EQ(f->owner, nullptr);

    // Two points make a polygon kind that is still no polygon.
    O_Array* two = new O_Array;
    two->Init(0, sizeof(Vec2), 4);
    Vec2 a{0, 0}, b{F(1), F(1)};
    two->Append(&a);
    two->Append(&b);
    f->MakePolygon(two, F(1), F(2));
    two->Destroy();
    EXPECT_EQ(f->GetKind(), FEATURE_POLYGON);
    EXPECT_EQ(f->GetMode(), FEATURE_MODE_POLYGON);
    EXPECT_EQ(f->GetMaterial(), MATERIAL_DEFAULT);
    EXPECT_FALSE(f->IsPolygon());
    EXPECT_EQ(f->placement->GetPosition2D(), (Vec2{F(1), F(2)}));
    f->Destroy();

    f = Sample();
    EXPECT_TRUE(f->IsPolygon());
    EXPECT_FALSE(f->IsScaled());
    EXPECT_FALSE(f->IsRotated());
    f->SetScale(F(2), F(1));
    f->SetAngle(F(1));
    EXPECT_TRUE(f->IsScaled());
    EXPECT_TRUE(f->IsRotated());
    f->SetMode(FEATURE_MODE_REGULAR);
    EXPECT_TRUE(f->IsRegularPolygon());
    f->Destroy();
}

TEST(Feature, ShapeEditsKeepAtLeastThreePoints) {
    O_Feature* f = Sample();  // (0,0) (0,1) (2,1) (2,0)
    f->DeletePoint(4);        // out of range
    f->InsertPoint(5, Vec2{0, 0});
    EXPECT_EQ(f->outline->Count(), 4);
    // Leaves (0,0) (2,1) (2,0), the fewest points a polygon can have, so the next two removals
    // change nothing.
    f->DeletePoint(1);
    EXPECT_EQ(f->outline->Count(), 3);
    f->DeletePoint(0);  // three points stay
    EXPECT_EQ(f->outline->Count(), 3);
    f->RemovePoints(1);
    EXPECT_EQ(f->outline->Count(), 3);
    f->AddPoints(2);
    EXPECT_EQ(f->outline->Count(), 5);
    EXPECT_EQ(Point2(f->outline, 4), Point2(f->outline, 2));
    f->RemovePoints(2);
    EXPECT_EQ(f->outline->Count(), 3);
    f->Destroy();

    // The edge after the last point runs to point 0.
    f = Sample();
    // Edge 3 runs from (2,0) to (0,0). Both ends move by (1,-1), to (3,-1) and (1,-1), while point
    // 1 stays.
    f->MoveEdge(3, F(1), F(-1));
    EXPECT_EQ(Point2(f->outline, 3), (Vec2{F(3), F(-1)}));
    EXPECT_EQ(Point2(f->outline, 0), (Vec2{F(1), F(-1)}));
    EXPECT_EQ(Point2(f->outline, 1), (Vec2{0, F(1)}));
    f->MovePoint(1, F(1), 0);
    EXPECT_EQ(Point2(f->outline, 1), (Vec2{F(1), F(1)}));

    // Scales the position along with the outline: the point (1,1) goes to (2,2) and the placement
    // (3,4) to (6,8).
    f->Rescale(F(2));
    EXPECT_EQ(Point2(f->outline, 1), (Vec2{F(2), F(2)}));
    EXPECT_EQ(f->placement->GetPosition2D(), (Vec2{F(6), F(8)}));
    f->Destroy();
}

TEST(Feature, Texts) {
    O_Feature* f = Sample();
    uint8_t buffer[8] = {};
    EXPECT_EQ(f->CopyName(buffer, 8), -1);  // no name yet
    f->SetName(reinterpret_cast<const uint8_t*>("Door"), 4);
    f->SetData(reinterpret_cast<const uint8_t*>("x"), 1);
    // Three bytes cannot hold the four letters, so the copy is refused as a whole and not even the
    // first byte is written. Four are enough, since no room for a terminator is asked for.
    EXPECT_EQ(f->CopyName(buffer, 3), -1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(f->CopyName(buffer, 4), 4);
    EXPECT_EQ(std::memcmp(buffer, "Door", 4), 0);
    EXPECT_EQ(f->CopyData(buffer, 8), 1);
    f->SetName(reinterpret_cast<const uint8_t*>("Hatch"), 5);
    EXPECT_EQ(f->GetName()->Count(), 5);
    f->Destroy();
}

TEST(Feature, ShadeWithoutLightsIsBlackOnTheDarkestRow) {
    static uint8_t table[SHADE_LEVELS * SHADE_ROW_BYTES];
    const uint8_t* saved = ShadeTableBase;
    ShadeTableBase = table;
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = BoundSurface(w.box, 2, 1);
    O_Feature* f = Sample();
    // Filled with a colour that is not black, so the black found below must have been written by
    // shading.
    f->shadedColour[0] = f->shadedColour[1] = Colour{1, 1, 1};
    s->AddFeature(f, 0);
    // No Shade call is needed here: adding the feature and setting its colour are expected to
    // bring the shading up to date.
    f->SetColor(Colour{0x8000, 0x8000, 0x8000}, MATERIAL_DEFAULT);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(f->shadedColour[side], (Colour{0, 0, 0}));
        EXPECT_EQ(f->shadeRow[side], table + 31 * SHADE_ROW_BYTES);
    }

    // The box inherits the room's light: its top face's outside is lit along
    // the normal, its inside along the negated normal.
    AddWhiteLight(w.room, 0, 0, 256);
    f->Shade();
    const O_LightList* lights = w.room->GetLights();
    // Side 1 faces along the normal and side 0 against it, hence 256 and -256 on z, where 256 is a
    // normal of length 1.
    EXPECT_EQ(f->shadedColour[1], ShadeFace(lights, f->GetColor(), 0, 0, 256));
    EXPECT_EQ(f->shadedColour[0], ShadeFace(lights, f->GetColor(), 0, 0, -256));
    EXPECT_EQ(f->shadeRow[1], table + ShadeIndex(lights, SHADE_LEVELS, 0, 0, 256) * SHADE_ROW_BYTES);
    EXPECT_NE(f->shadedColour[1], f->shadedColour[0]);
    FreeWorld(w.world);
    ShadeTableBase = saved;
}

// The sample has no name, data or texture, and a feature without them writes no chunk for them.
// Each fixed-point number is stored as four bytes, highest first, so 3 is 0, 3, 0, 0.
TEST(FeatureBody, WritesColourOutlineAndPlacementInOrder) {
    O_Feature* f = Sample();
    std::vector<uint8_t> expected;
    AppendChunk(expected, "COLR", {0xFF, 0x00, 0x00, 0x00});
    AppendChunk(expected, "POLY", {0, 1, 0, 4,                    // mode 1, four points
                                   0, 0, 0, 0, 0, 0, 0, 0,        // (0, 0)
                                   0, 0, 0, 0, 0, 1, 0, 0,        // (0, 1)
                                   0, 2, 0, 0, 0, 1, 0, 0,        // (2, 1)
                                   0, 2, 0, 0, 0, 0, 0, 0});      // (2, 0)
    AppendChunk(expected, "POSN", {0, 3, 0, 0, 0, 4, 0, 0,        // position
                                   0, 0, 0, 0, 0, 0, 0, 0,        // angle, shear
                                   0, 1, 0, 0, 0, 1, 0, 0});      // scale
    EXPECT_EQ(Written(f), expected);
    f->Destroy();
}

class FeatureTextureBody : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        InstallFeatureClassOps();
        // The library is bound to this stream so that textures have file ids to write and look up.
        // The stream must exist until the library is cleared of it.
        binding = new O_Stream;
        binding->Init(STREAM_WRITE);
        library->Bind(binding, list);
    }
    void TearDown() override {
        library->Clear(binding);
        binding->Destroy();
        TextureTest::TearDown();
        InstallFeatureClassOps();
    }
    O_Stream* binding = nullptr;
};

TEST_F(FeatureTextureBody, RoundTripsEverything) {
    LibraryTextures services;
    // A second texture, made first, so that an id resolved to the wrong texture shows up in the
    // checks on used and in the user counts.
    Texture* other = NewTexture("brick");
    Texture* used = NewTexture("oak");
    O_Feature* f = Sample();
    f->SetName(reinterpret_cast<const uint8_t*>("Door"), 4);
    f->SetData(reinterpret_cast<const uint8_t*>("abc"), 3);
    f->SetColor(Colour{0x1200, 0x3400, 0x5600}, 0x0800);
    f->ChangeTexture(used);
    f->SetScale(F(2), F(-1));
    f->SetAngle(0x8000);
    std::vector<uint8_t> bytes = Written(f);

    O_Feature* g = ReadBody(bytes);
    EXPECT_TRUE(g->IsPolygon());
    EXPECT_EQ(g->GetMode(), f->GetMode());
    EXPECT_EQ(g->GetName()->Count(), 4);
    EXPECT_EQ(std::memcmp(g->GetName()->Data(), "Door", 4), 0);
    EXPECT_EQ(g->GetData()->Count(), 3);
    EXPECT_EQ(g->GetColor(), f->GetColor());
    EXPECT_EQ(g->GetMaterial(), 0x0800);
    EXPECT_EQ(g->GetTexture(), used);
    ASSERT_EQ(g->outline->Count(), f->outline->Count());
    for (int32_t i = 0; i < f->outline->Count(); ++i) EXPECT_EQ(Point2(g->outline, i), Point2(f->outline, i));
    EXPECT_EQ(g->placement->GetScale2D(), (Vec2{F(2), F(-1)}));
    EXPECT_EQ(g->placement->GetAngle2D(), 0x8000);
    // Comparing the bytes also covers what has no check of its own above, such as the position and
    // the shear.
    EXPECT_EQ(Written(g), bytes);
    // Each feature is a user of its texture once, and gives it back.
    EXPECT_EQ(used->featureUsers->Count(), 2);
    EXPECT_EQ(other->featureUsers->Count(), 0);
    f->Destroy();
    g->Destroy();
    EXPECT_EQ(used->featureUsers->Count(), 0);
}

TEST(FeatureBody, UnknownChunksAreSkipped) {
    O_Feature* f = Sample();
    f->SetColor(Colour{0xFF00, 0, 0}, 0xF000);
    std::vector<uint8_t> plain = Written(f);
    // "COLR" is the first chunk: 8 + 4 bytes.
    std::vector<uint8_t> extra(plain.begin(), plain.begin() + 12);
    // An odd body on purpose: its 3 bytes are followed by one of padding. A reader that skipped
    // only 3 would look for the next tag one byte early and miss the outline.
    AppendChunk(extra, "ZZZZ", {1, 2, 3});
    extra.insert(extra.end(), plain.begin() + 12, plain.end());
    O_Feature* g = ReadBody(extra);
    // The unknown chunk is dropped, not carried along: writing again gives the bytes without it.
    EXPECT_EQ(Written(g), plain);
    f->Destroy();
    g->Destroy();
}

TEST(FeatureBody, ShortOutlineKeepsOnlyThePointsRead) {
    struct Case {
        uint16_t count;
        int bodyPoints;      // whole points present in the chunk
        int extraBytes;      // a broken point's bytes
        int32_t expectCount;
    };
    // The count in the chunk is an upper bound, and the bytes present decide. In the second case 4
    // points are declared, but 3 whole ones and 4 bytes of a fourth are there, so 3 are kept. A
    // declared 65535 with one point gives 1, and the outline is then no polygon.
    const Case cases[] = {{5, 2, 0, 2}, {4, 3, 4, 3}, {3, 3, 0, 3}, {65535, 1, 0, 1}};
    for (const Case& c : cases) {
        std::vector<uint8_t> poly = {0, 1, uint8_t(c.count >> 8), uint8_t(c.count)};
        // Point i is (i + 1, 0.5), so a kept point can be told from its neighbours and from the
        // 0x77 filler.
        for (int i = 0; i < c.bodyPoints; ++i) Append(poly, {0, uint8_t(i + 1), 0, 0, 0, 0, 0x80, 0});
        for (int i = 0; i < c.extraBytes; ++i) poly.push_back(0x77);
        std::vector<uint8_t> body;
        AppendChunk(body, "POLY", poly);
        O_Feature* g = ReadBody(body);
        ASSERT_EQ(g->outline->Count(), c.expectCount) << c.count;
        EXPECT_EQ(g->IsPolygon(), c.expectCount >= 3);
        for (int32_t i = 0; i < c.expectCount; ++i) {
            Vec2 p = Point2(g->outline, i);
            EXPECT_EQ(p.y, 0x8000);
            EXPECT_EQ(p.x >> 16, i + 1);
        }
        g->Destroy();
    }
}

TEST(FeatureBody, RepeatedTextsReplaceWithoutLeaking) {
    std::vector<uint8_t> body;
    AppendChunk(body, "NAME", {'a', 'b'});
    AppendChunk(body, "DATA", {'1'});
    AppendChunk(body, "NAME", {'c'});
    AppendChunk(body, "DATA", {'2', '3'});
    // Warm the stream's own allocations up before counting blocks.
    ReadBody(body)->Destroy();
    // Taken between the two reads, so the difference comes from the second one. The texts replaced
    // by later chunks, ab and 1, have to be back in the pool for the counts to match.
    uint64_t before = PoolUsedBlocks();
    O_Feature* g = ReadBody(body);
    EXPECT_EQ(g->GetName()->Count(), 1);
    EXPECT_EQ(*static_cast<uint8_t*>(g->GetName()->Data()), 'c');
    EXPECT_EQ(g->GetData()->Count(), 2);
    g->Destroy();
    EXPECT_EQ(PoolUsedBlocks(), before);
}

TEST(FeatureBody, ProgressCancelAndMemoryShortage) {
    O_Feature* f = Sample();
    std::vector<uint8_t> bytes = Written(f);
    f->Destroy();
    {
        ScopedServiceFakes fakes;
        int16_t result = 0;
        ReadBody(bytes, &result)->Destroy();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(fakes->advanceCalls, 1);
        EXPECT_EQ(fakes->progressCount, int32_t(bytes.size()));

        // advanceCalls is at 1 by now, so the next read makes the second call and is cancelled
        // there. Cancelling gives -2, memory shortage -3.
        fakes->cancelOnAdvance = 2;
        ReadBody(bytes, &result)->Destroy();
        EXPECT_EQ(result, -2);

        // While the gallery builds icons nothing is reported (or cancelled).
        IconBuildingFlag = 1;
        // Would cancel the next report. As none is made, the read succeeds and advanceCalls stays
        // at 2.
        fakes->cancelOnAdvance = 3;
        ReadBody(bytes, &result)->Destroy();
        // A global, so it is cleared before the checks; left set, it would silence the progress
        // reports of later reads.
        IconBuildingFlag = 0;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(fakes->advanceCalls, 2);

        fakes.SetMemoryShortage(true);
        ReadBody(bytes, &result)->Destroy();
        EXPECT_EQ(result, -3);
    }
}

TEST(FeatureBody, SurfaceKeepsOnlyPolygons) {
    // A surface reads each "FEAT" body through the feature classes and keeps
    // what is a polygon of three or more points.
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = BoundSurface(w.box, 2, 1);
    O_Feature* f = Sample();
    s->AddFeature(f, 2);
    O_Feature* blank = new O_Feature;
    blank->Init();
    // The surface does not take the blank feature, so the test still owns it and destroys it
    // itself.
    s->AddFeature(blank, 0);  // blank features never enter a list
    EXPECT_EQ(s->features[0], nullptr);
    blank->Destroy();

    O_Stream out;
    out.Init(STREAM_WRITE);
    ASSERT_EQ(s->Serialize(&out), 0);
    std::vector<uint8_t> bytes = BytesOf(out);
    // Read into a surface of another object, so that what is found there can only have come from
    // the bytes.
    O_Surface* t = w.room->GetSurface(0);
    O_Stream in;
    in.Init(STREAM_WRITE);
    in.Transfer(bytes.data(), int32_t(bytes.size()));
    in.SetMode(STREAM_READ);
    in.SetPosition(0);
    ASSERT_EQ(t->Serialize(&in), 0);
    ASSERT_NE(t->features[2], nullptr);
    O_Feature* g = *t->features[2]->At<O_Feature*>(0);
    EXPECT_EQ(g->owner, t);
    EXPECT_EQ(Written(g), Written(f));
    FreeWorld(w.world);
}
