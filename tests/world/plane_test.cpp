/*
 * Checks the arithmetic and the big-endian byte layout of O_Plane, O_Slice and O_Unit, on
 * fixed-point values where 1.0 is 0x00010000. The stream's mode decides whether a serialize call
 * writes or reads, so a round trip runs from an object through Written into a byte vector, then
 * through ReaderOf into an object again. Layouts are compared with literal bytes, so a writer and
 * reader that changed together would still fail. Streams end with Destroy, the other objects with
 * Delete.
 */
#include "world/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/stream.h"

namespace {

// The callback is a plain function pointer, so the lambdas passed in must capture nothing; they
// cast the object to its concrete type themselves.
std::vector<uint8_t> Written(O_Object* object, int16_t (*write)(O_Object*, O_Stream*)) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    write(object, s);
    int32_t n = 0;
    s->GetLength(&n);
    const uint8_t* p = static_cast<const uint8_t*>(s->Buffer()->Data());
    // Copied before Destroy, because p points into the stream's own buffer.
    std::vector<uint8_t> bytes(p, p + n);
    s->Destroy();
    return bytes;
}

O_Stream* ReaderOf(std::vector<uint8_t> bytes) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    s->Transfer(bytes.data(), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    // Filling the stream leaves the position at the end, so a read must start with a rewind.
    s->SetPosition(0);
    return s;
}

O_Slice* NewSlice(Fixed a, Fixed b, Fixed c, Fixed d) {
    O_Slice* s = new O_Slice;
    s->Init(a, b, c, d);
    return s;
}

}  // namespace

// A large d is halved together with the normal until |d| < 2^30, which keeps the plane where it
// is: 2^30 needs one halving, 2^31 needs two and ends at 2^29. The factor then applies to d alone,
// so 3.0 times 2.0 gives 6.0 while a stays 1.0.
TEST(Plane, RescaleTable) {
    struct Case {
        Fixed d, factor, expectA, expectD;
    } cases[] = {
        {0, 5 * FIXED_ONE, FIXED_ONE, 0},                            // d = 0: unchanged
        {3 * FIXED_ONE, 2 * FIXED_ONE, FIXED_ONE, 6 * FIXED_ONE},    // plain product
        {0x3FFFFFFF, FIXED_ONE, FIXED_ONE, 0x3FFFFFFF},              // |d| < 2^30: exact at 1.0
        {0x40000000, FIXED_ONE, FIXED_ONE >> 1, 0x20000000},         // pre-shifted even at 1.0
        {INT32_MIN, FIXED_ONE, FIXED_ONE >> 2, INT32_MIN >> 2},      // |d| = 2^31 taken in 64 bits
    };
    for (const Case& c : cases) {
        O_Plane* p = new O_Plane;
        p->Init(FIXED_ONE, 0, 0, c.d);
        p->Rescale(c.factor);
        EXPECT_EQ(p->a, c.expectA) << c.d;
        EXPECT_EQ(p->d, c.expectD) << c.d;
        p->Delete();
    }
}

TEST(Plane, SerializeAndOpposite) {
    O_Plane* p = new O_Plane;
    p->Init(FIXED_ONE, -FIXED_ONE, 0x12345678, -2);
    auto bytes = Written(p, [](O_Object* o, O_Stream* s) { return static_cast<O_Plane*>(o)->Serialize(s); });
    // Four big-endian words in the order a, b, c, d; -2 becomes FF FF FF FE.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0x12, 0x34, 0x56, 0x78, 0xFF,
                                           0xFF, 0xFF, 0xFE}));
    Vec3 n = p->Opposite();
    EXPECT_EQ(n, (Vec3{-FIXED_ONE, FIXED_ONE, -0x12345678}));
    O_Stream* r = ReaderOf(bytes);
    O_Plane* q = new O_Plane;
    EXPECT_EQ(q->Serialize(r), 0);
    EXPECT_EQ(q->c, 0x12345678);
    EXPECT_EQ(q->d, -2);
    r->Destroy();
    q->Delete();
    p->Delete();
}

TEST(Slice, ReverseTwiceRestoresAndRescaleScalesLine) {
    O_Slice* s = NewSlice(FIXED_ONE, 2 * FIXED_ONE, 0, -3 * FIXED_ONE);
    s->SetLine(Vec2{FIXED_ONE, 0}, Vec2{0, 4 * FIXED_ONE});
    s->SetViewAngles(Vec3{1, 2, 3});
    // Reversing negates the coefficients and also swaps the ends of the line, so lineStart now
    // holds the former lineEnd.
    s->Reverse();
    EXPECT_EQ(s->a, -FIXED_ONE);
    EXPECT_EQ(s->d, 3 * FIXED_ONE);
    EXPECT_EQ(s->lineStart, (Vec2{0, 4 * FIXED_ONE}));
    s->Reverse();
    EXPECT_EQ(s->b, 2 * FIXED_ONE);
    EXPECT_EQ(s->lineStart, (Vec2{FIXED_ONE, 0}));

    // Only lengths scale: d goes from -3.0 to -1.5 and the line end from 4.0 to 2.0, while the
    // angles stay as set. Point() yields the same three values as ViewAngles().
    s->Rescale(FIXED_ONE / 2);
    EXPECT_EQ(s->lineEnd, (Vec2{0, 2 * FIXED_ONE}));
    EXPECT_EQ(s->d, -3 * FIXED_ONE / 2);
    EXPECT_EQ(s->ViewAngles(), (Vec3{1, 2, 3}));
    EXPECT_EQ(s->Point(), (Vec3{1, 2, 3}));
    s->Delete();
}

TEST(Slice, LineElementBytesAndReadIgnoresFirstField) {
    O_Slice* s = NewSlice(0, 0, FIXED_ONE, 0);
    s->SetViewAngles(Vec3{0, 0x00018000, 0});
    s->SetLine(Vec2{FIXED_ONE, -FIXED_ONE}, Vec2{0, 2 * FIXED_ONE});
    auto bytes = Written(s, [](O_Object* o, O_Stream* st) { return static_cast<O_Slice*>(o)->SerializeLine(st); });
    // 40 bytes: 12 of zeros, 12 of angles (0x00018000 is 1.5), then 16 for the start and end of
    // the line.
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                  // zeros
                                     0, 0, 0, 0, 0, 1, 0x80, 0, 0, 0, 0, 0,               // angles
                                     0, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0};  // line
    EXPECT_EQ(bytes, expected);
    bytes[0] = 0x7F;  // ignored on read
    O_Slice* back = NewSlice(0, 0, FIXED_ONE, 0);
    // Starts from zero angles, so the values checked after the read must come from the stream.
    EXPECT_EQ(back->ViewAngles(), (Vec3{0, 0, 0}));
    O_Stream* r = ReaderOf(bytes);
    EXPECT_EQ(back->SerializeLine(r), 0);
    EXPECT_EQ(back->ViewAngles(), (Vec3{0, 0x00018000, 0}));
    EXPECT_EQ(back->lineEnd, (Vec2{0, 2 * FIXED_ONE}));
    r->Destroy();
    back->Delete();
    s->Delete();
}

TEST(Unit, BytesRatiosAndBadScalesFromFiles) {
    O_Unit* u = new O_Unit;
    u->Init();
    EXPECT_EQ(u->GetScale(), 1.0);
    u->SetScale(2.0);
    auto bytes = Written(u, [](O_Object* o, O_Stream* s) { return static_cast<O_Unit*>(o)->Serialize(s); });
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x40, 0, 0, 0, 0, 0, 0, 0}));

    O_Unit* half = new O_Unit;
    half->Init();
    half->SetScale(0.5);
    // 2.0 / 0.5 = 4.0, and the inverse is 0.25.
    EXPECT_EQ(O_Unit::Ratio(u, half), 4.0);
    EXPECT_EQ(O_Unit::InverseRatio(u, half), 0.25);

    // 0.5 reads back; 0, negative, NaN and infinity read as 1.0.
    std::vector<std::vector<uint8_t>> bodies = {
        {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},       {0xBF, 0xF0, 0, 0, 0, 0, 0, 0},
        {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, {0x7F, 0xF0, 0, 0, 0, 0, 0, 0}, {0x3F}};
    // The sixth body breaks off after one of its eight bytes; that also gives 1.0, and Serialize
    // still returns 0.
    double expected[] = {0.5, 1.0, 1.0, 1.0, 1.0, 1.0};
    for (size_t i = 0; i < bodies.size(); ++i) {
        O_Stream* r = ReaderOf(bodies[i]);
        O_Unit::CopyFrom(half, u);
        EXPECT_EQ(u->Serialize(r), 0);
        EXPECT_EQ(u->GetScale(), expected[i]) << i;
        r->Destroy();
    }
    half->Delete();
    u->Delete();
}
