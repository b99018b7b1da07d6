/*
 * Checks how lights shade a face, how that shading picks a row of a table with a given number of
 * levels, and how a light list travels through a stream. Shading tests fill a list and compare the
 * summed, clamped colour and the row, where 0 is the brightest. Stream tests compare exact bytes
 * or feed handmade ones to a list, because Serialize and SerializeOnFlags write or read according
 * to the stream's mode. Directions and brightness are held in 1/256 units, so 256 stands for 1.0,
 * while the file uses 1/65536 units.
 */
#include "world/light.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/stream.h"

namespace {

// Ties a list's lifetime to a scope. Tests don't delete lights that are still in the list; one
// taken out with Remove is theirs to delete.
struct Lights {
    O_LightList* list = new O_LightList;
    Lights() { list->Init(); }
    ~Lights() { list->Delete(); }
    // The returned pointer is for adjusting or finding the light, which by then is already in the
    // list. Full white is the default here, not the 0x8000 that Init gives.
    O_Light* Add(int16_t x, int16_t y, int16_t z, uint16_t grey = 0xFFFF) {
        O_Light* l = new O_Light;
        l->Init();
        l->SetDirection(x, y, z);
        l->SetGray(grey);
        list->Append(l);
        return l;
    }
};

std::vector<uint8_t> Bytes(O_Stream* s) {
    int32_t n = 0;
    s->GetLength(&n);
    const uint8_t* p = static_cast<const uint8_t*>(s->Buffer()->Data());
    return std::vector<uint8_t>(p, p + n);
}

O_Stream* ReaderOf(const std::vector<uint8_t>& bytes) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    // Transfer takes a non-const pointer because it also reads, so it gets a copy of the const
    // input.
    std::vector<uint8_t> copy = bytes;
    s->Transfer(copy.data(), int32_t(copy.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

}  // namespace

TEST(Light, DefaultsAndClone) {
    O_Light* l = new O_Light;
    l->Init();
    EXPECT_EQ(l->dz, 256);
    EXPECT_EQ(l->red, 0x8000);
    EXPECT_EQ(l->brightness, 256);
    EXPECT_EQ(l->on, 1);
    EXPECT_FALSE(l->IsAmbient());
    l->ClearDirection();
    EXPECT_TRUE(l->IsAmbient());
    l->SetOn(0);
    // The clone is taken after the changes, so it must carry the off state and the cleared
    // direction rather than the defaults. It is a separate object with its own Delete.
    O_Light* c = l->Clone();
    EXPECT_EQ(c->on, 0);
    EXPECT_TRUE(c->IsAmbient());
    c->Delete();
    l->Delete();
}

TEST(ShadeFace, NoLightOnGivesBlackAndLastRow) {
    Lights lights;
    // The light points straight along the normal, so only its off state keeps the face black. A
    // null list gives the same last row, levels - 1 = 31.
    lights.Add(0, 0, 256)->SetOn(0);
    Colour lit = ShadeFace(lights.list, Colour{0xFFFF, 0xFFFF, 0xFFFF}, 0, 0, 256);
    EXPECT_EQ(lit, (Colour{0, 0, 0}));
    EXPECT_EQ(ShadeIndex(lights.list, 32, 0, 0, 256), 31);
    EXPECT_EQ(ShadeIndex(nullptr, 32, 0, 0, 256), 31);
}

TEST(ShadeFace, AmbientIgnoresNormal) {
    Lights lights;
    lights.Add(0, 0, 0);
    for (int16_t nz : {256, -256, 0}) {
        Colour lit = ShadeFace(lights.list, Colour{0x8000, 0xFFFF, 0}, 0, 0, nz);
        // Each channel is (surface * light) >> 16: 0x8000 * 0xFFFF gives 0x7FFF, and 0xFFFF *
        // 0xFFFF gives 0xFFFE. Even a zero normal receives the full amount.
        EXPECT_EQ(lit, (Colour{0x7FFF, 0xFFFE, 0}));
    }
}

TEST(ShadeFace, BehindContributesNothingAndBrightnessIsIgnored) {
    Lights lights;
    // Opposite to the normal, so the dot product is negative and must add nothing rather than
    // subtract.
    lights.Add(0, 0, -256);
    EXPECT_EQ(ShadeFace(lights.list, Colour{0xFFFF, 0xFFFF, 0xFFFF}, 0, 0, 256), (Colour{0, 0, 0}));

    Lights dim, full;
    // 181 squared twice is 65522, close to 256 squared, so this is a unit direction at 45 degrees
    // to the normal.
    dim.Add(0, 181, 181)->SetBrightness(0);
    full.Add(0, 181, 181);
    Colour c{0x9000, 0x4000, 0xFFFF};
    EXPECT_EQ(ShadeFace(dim.list, c, 0, 0, 256), ShadeFace(full.list, c, 0, 0, 256));
}

TEST(ShadeIndex, OneWhiteLightIsRowOneTwoSaturateToRowZero) {
    Lights one;
    one.Add(0, 0, 256);
    EXPECT_EQ(ShadeFace(one.list, Colour{0xFFFF, 0xFFFF, 0xFFFF}, 0, 0, 256),
              (Colour{0xFFFE, 0xFFFE, 0xFFFE}));
    // One light leaves 0xFFFE, just short of full: 65534 * 31 / 65535 has the whole part 30, and
    // 31 - 30 is row 1. Row 0 needs full luminance, which the second light below reaches by
    // clamping.
    EXPECT_EQ(ShadeIndex(one.list, 32, 0, 0, 256), 1);

    Lights two;
    two.Add(0, 0, 256);
    two.Add(0, 0, 256);
    EXPECT_EQ(ShadeFace(two.list, Colour{0xFFFF, 0xFFFF, 0xFFFF}, 0, 0, 256),
              (Colour{0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(ShadeIndex(two.list, 32, 0, 0, 256), 0);
}

// Rows come from the luminance exactly, on every target: a lit colour whose
// luminance times (n - 1) is a whole multiple of 65535 lies on a row's edge
// and must not fall into the darker row through rounding.
TEST(ShadeIndex, RowEdgesAreExact) {
    struct Case {
        uint16_t red, green, blue;  // the lit colour an ambient white surface gets
        int16_t levels, row;
    };
    // The expected row is levels - 1 minus the whole part of Y * (levels - 1) / 65535. At 16
    // levels, 4369 gives 15 - 1 = 14 and 4368 gives 15 - 0 = 15. Y weighs the channels by 0.299,
    // 0.587 and 0.114: for the fifth case 0.299 + 32626.047 + 12.654 = 32639.
    const Case cases[] = {
        {0xFFFF, 0xFFFF, 0xFFFF, 32, 0},    // every channel saturated
        {0xFFFE, 0xFFFE, 0xFFFE, 32, 1},    // one white light
        {0xFFFF, 0xFFFF, 0xFFFE, 32, 1},    // one channel short of saturation
        {0, 0, 0, 32, 31},
        {1, 55581, 111, 256, 128},          // Y = 32639 = 127 * 65535 / 255
        {4, 54902, 1345, 256, 129},         // Y = 32382 = 126 * 65535 / 255
        {4369, 4369, 4369, 16, 14},         // grey on the edge of row 14
        {4368, 4368, 4368, 16, 15},
    };
    for (const Case& c : cases) {
        Lights lights;
        // An ambient light of colour c + 1 lights a white surface to exactly c
        // ((0xFFFF * (c + 1)) >> 16); a saturated channel needs two of them.
        auto up = [](uint16_t v) { return uint16_t(v == 0xFFFF ? 0xFFFF : v + 1); };
        lights.Add(0, 0, 0)->SetColor(up(c.red), up(c.green), up(c.blue));
        // This light is zero in the unsaturated channels, so it lifts only the others from 0xFFFE
        // to the clamp at 0xFFFF.
        if (c.red == 0xFFFF || c.green == 0xFFFF || c.blue == 0xFFFF)
            lights.Add(0, 0, 0)->SetColor(c.red == 0xFFFF ? 0xFFFF : 0, c.green == 0xFFFF ? 0xFFFF : 0,
                                          c.blue == 0xFFFF ? 0xFFFF : 0);
        // Confirms the lit colour first; a row checked against some other colour would say nothing
        // about the edge.
        ASSERT_EQ(ShadeFace(lights.list, Colour{0xFFFF, 0xFFFF, 0xFFFF}, 0, 0, 256),
                  (Colour{c.red, c.green, c.blue}));
        EXPECT_EQ(ShadeIndex(lights.list, c.levels, 0, 0, 256), c.row)
            << c.red << " " << c.green << " " << c.blue << " of " << c.levels;
    }
}

TEST(ShadeFace, LargeFileDirectionsSaturateInsteadOfWrapping) {
    // Directions from a file need not have length 256: 32767 squared three
    // times overflows a 32-bit dot product and its product with the colour.
    Lights lights;
    lights.Add(32767, 32767, 32767);
    Colour lit = ShadeFace(lights.list, Colour{0xFFFF, 0x0100, 0}, 32767, 32767, 32767);
    // The dot product is 3221028867, about 49149 times that of two unit vectors, so even a green
    // of 0x0100 clamps to full. A zero channel stays zero however strong the light is.
    EXPECT_EQ(lit, (Colour{0xFFFF, 0xFFFF, 0}));
    // The index takes no surface colour and shades white, so the missing blue above does not
    // darken the row.
    EXPECT_EQ(ShadeIndex(lights.list, 32, 32767, 32767, 32767), 0);
}

TEST(LightList, WritesLghtBody) {
    Lights lights;
    O_Light* l = lights.Add(0, 0, 256);
    l->SetColor(0x12FF, 0x8000, 0x00FF);
    l->SetBrightness(-256);
    lights.Add(0, 0, 0, 0x8000);
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    EXPECT_EQ(lights.list->Serialize(s), 0);
    // After the count each light takes 22 bytes: a kind word, three 4-byte direction parts, a
    // 4-byte colour and a 4-byte brightness. A stored 256 becomes 0x00010000, that is, times 256.
    std::vector<uint8_t> expected = {
        0x00, 0x02,                                      // count
        0x00, 0x02,                                      // directional
        0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00,  // (0, 0, 1.0)
        0x00, 0x12, 0x80, 0x00,                          // colour high bytes
        0xFF, 0xFF, 0x00, 0x00,                          // brightness -1.0
        0x00, 0x01,                                      // ambient
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,              //
        0x00, 0x80, 0x80, 0x80,                          //
        0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(Bytes(s), expected);
    s->Destroy();
}

TEST(LightList, ReadRoundsToEightEightAndSaturates) {
    std::vector<uint8_t> body = {
        0x00, 0x02,                                      // two lights
        0x00, 0x07,                                      // kind word, ignored
        0x00, 0x00, 0x00, 0x80,                          // x: 0x80/65536 = exactly half of 1/256: up
        0xFF, 0xFF, 0xFF, 0x7F,                          // y: -0x81 -> -1/256 rounded
        0x7F, 0xFF, 0xFF, 0xFF,                          // z: near INT32_MAX saturates
        0x00, 0x80, 0x80, 0xFF,                          // colour
        0x00, 0x00, 0x80, 0x00};                         // brightness 0.5; no second light
    O_Stream* s = ReaderOf(body);
    Lights lights;
    int16_t result = lights.list->Serialize(s);
    EXPECT_EQ(lights.list->Count(), 1);
    // A short read reports failure yet leaves the list partly filled, so a failing result does not
    // mean an empty list.
    EXPECT_EQ(result, STREAM_SHORT);  // the missing light ends the read; the first stays
    O_Light* l = lights.list->Get(0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->dx, 1);
    // -129 / 256 is about -0.504, and the nearest whole step is -1.
    EXPECT_EQ(l->dy, -1);
    EXPECT_EQ(l->dz, INT16_MAX);
    EXPECT_EQ(l->red, 0x8000);
    EXPECT_EQ(l->green, 0x8000);
    EXPECT_EQ(l->blue, 0xFF00);
    EXPECT_EQ(l->brightness, 128);
    EXPECT_EQ(l->on, 1);
    s->Destroy();
}

TEST(LightList, ReadStopsAtTheChunkEndForAHugeCount) {
    // The count promises 65535 lights but no byte follows it, so the loop has to end with the
    // data, not with the count.
    std::vector<uint8_t> body = {0xFF, 0xFF};
    O_Stream* s = ReaderOf(body);
    Lights lights;
    EXPECT_NE(lights.list->Serialize(s), 0);
    EXPECT_EQ(lights.list->Count(), 0);
    s->Destroy();
}

TEST(LightList, RoundTripKeepsLightsAndTurnsThemOn) {
    Lights lights;
    // The off state is not part of this body, so the light comes back on. The colour's low byte is
    // lost too, while the direction survives exactly.
    lights.Add(0, 181, -181, 0x80FF)->SetOn(0);
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    lights.list->Serialize(s);
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    Lights back;
    EXPECT_EQ(back.list->Serialize(s), 0);
    ASSERT_EQ(back.list->Count(), 1);
    O_Light* l = back.list->Get(0);
    EXPECT_EQ(l->dy, 181);
    EXPECT_EQ(l->dz, -181);
    EXPECT_EQ(l->red, 0x8000);
    EXPECT_EQ(l->on, 1);
    s->Destroy();
}

TEST(LightList, OnFlagsReadOnlyForExistingLights) {
    Lights lights;
    lights.Add(0, 0, 256);
    lights.Add(0, 0, 256)->SetOn(0);
    O_Stream* w = new O_Stream;
    w->Init(STREAM_WRITE);
    EXPECT_EQ(lights.list->SerializeOnFlags(w), 0);
    // A count word, then one word per light in list order.
    EXPECT_EQ(Bytes(w), (std::vector<uint8_t>{0, 2, 0, 1, 0, 0}));
    w->Destroy();

    // Three words for two lights: the third is not read; bit 0 decides.
    O_Stream* r = ReaderOf({0, 3, 0, 2, 0, 3, 0, 1});
    EXPECT_EQ(lights.list->SerializeOnFlags(r), 0);
    // Both lights change state, which proves the words were applied: 2 has bit 0 clear and turns
    // the first off, 3 has it set and turns the second on.
    EXPECT_EQ(lights.list->Get(0)->on, 0);
    EXPECT_EQ(lights.list->Get(1)->on, 1);
    // The count and two flag words make 2 + 2 * 2 = 6 bytes.
    EXPECT_EQ(r->GetPosition(), 6);
    r->Destroy();
}

TEST(LightList, CopyRemoveGet) {
    Lights a, b;
    O_Light* first = a.Add(0, 0, 256);
    a.Add(256, 0, 0);
    a.list->CopyTo(b.list);
    ASSERT_EQ(b.list->Count(), 2);
    // Copying makes new lights, so each list can delete its own.
    EXPECT_NE(b.list->Get(0), first);
    EXPECT_EQ(b.list->Get(1)->dx, 256);
    EXPECT_EQ(b.list->Get(2), nullptr);
    EXPECT_EQ(a.list->Remove(first), 0);
    EXPECT_EQ(a.list->Count(), 1);
    EXPECT_EQ(a.list->Remove(first), ARRAY_NOT_FOUND);
    // Remove only unlinks the light. It is deleted here, after the second Remove has used its
    // pointer.
    first->Delete();
}
