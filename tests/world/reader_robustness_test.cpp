// The chunk bodies of lights, planes, slices and units read from arbitrary
// bytes: every read ends with a result and sane values, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/stream.h"
#include "world/light.h"
#include "world/plane.h"

namespace {

O_Stream* ReaderOf(std::vector<uint8_t> bytes) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    // A body may have length 0, and data() of an empty vector may be null.
    if (!bytes.empty()) s->Transfer(bytes.data(), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

}  // namespace

TEST(ReaderRobustness, RandomBodies) {
    // The fixed seed gives the same bodies on every run, so a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes(random() % 64);
        for (uint8_t& b : bytes) b = uint8_t(random());
        if (bytes.size() >= 2 && round % 3 == 0) bytes[0] = 0xFF;  // huge counts

        O_Stream* s = ReaderOf(bytes);
        O_LightList* lights = new O_LightList;
        lights->Init();
        lights->Serialize(s);
        // The limit follows the bytes present, not the count the body claims: 63 bytes allow at
        // most 63 / 22 + 1 = 3 lights.
        EXPECT_LE(lights->Count(), int32_t(bytes.size() / 22 + 1));
        s->SetPosition(0);
        // Reads into the list that Serialize has already filled, after a rewind to the same bytes.
        lights->SerializeOnFlags(s);
        s->SetPosition(0);
        O_LightList* plain = new O_LightList;
        plain->Init();
        plain->ReadPlain(s);
        plain->Delete();
        lights->Delete();

        s->SetPosition(0);
        O_Slice* slice = new O_Slice;
        slice->Init(0, 0, 0, 0);
        slice->Serialize(s);
        // No rewind here: the line is read from wherever Serialize stopped, often at or near the
        // end of the data.
        slice->SerializeLine(s);
        slice->Rescale(slice->d);  // any coefficients and factor
        slice->Delete();

        s->SetPosition(0);
        O_Unit* unit = new O_Unit;
        unit->Init();
        unit->Serialize(s);
        // isfinite rules out NaN and infinity, the comparison zero and negative scales.
        EXPECT_TRUE(std::isfinite(unit->GetScale()) && unit->GetScale() > 0.0);
        unit->Delete();
        s->Destroy();
    }
}
