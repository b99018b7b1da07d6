// Surfaces: own colours, materials and textures with the fall-back to the
// owner, features on the three sides, bound face records, the "SURF" body.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/array.h"
#include "core/stream.h"
#include "world/face.h"
#include "world/object3d.h"
#include "world/surface.h"
#include "world/world.h"
#include "world_builder.h"

using namespace world_builder;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Contents(O_Stream* s) {
    int32_t n = 0;
    s->GetLength(&n);
    const uint8_t* p = s->Buffer() ? static_cast<const uint8_t*>(s->Buffer()->Data()) : nullptr;
    return p ? Bytes(p, p + n) : Bytes{};
}

O_Stream* Writer() {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    return s;
}

// Fills a stream in write mode, then turns it to reading. Without the step back to position 0,
// reading would begin behind the last byte.
O_Stream* Reader(const Bytes& bytes) {
    O_Stream* s = Writer();
    if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

// Features for the list tests: a kind, an owner and a point count, with the
// surface's feature operations counting what they are asked.
struct FakeFeature {
    uint16_t kind = 6;
    O_Surface* owner = nullptr;
    int points = 3;
    int rebuilds = 0, shades = 0;
};

struct FeatureLog {
    int destroyed = 0;
    int made = 0;
    std::vector<FakeFeature*> live;
} featureLog;

// Only the pointer is converted; FakeFeature isn't an O_Feature. The cast works as long as the
// surface reaches features through featureOps alone.
FakeFeature* Fake(O_Feature* f) { return reinterpret_cast<FakeFeature*>(f); }
O_Feature* AsFeature(FakeFeature* f) { return reinterpret_cast<O_Feature*>(f); }

// Swaps in operations that treat features as FakeFeature and clears the log; the destructor
// restores the former ones even when an ASSERT leaves the test early.
class FeatureOpsScope {
public:
    FeatureOpsScope() {
        featureLog = FeatureLog{};
        previous_ = O_Surface::featureOps;
        // The entries are matched by position, so they must stay in the field order of
        // SurfaceFeatureOps, the two null slots included.
        O_Surface::featureOps = SurfaceFeatureOps{
            [](const O_Feature* f) { return reinterpret_cast<const FakeFeature*>(f)->kind; },
            [](O_Feature* f, O_Surface* s) { Fake(f)->owner = s; },
            [](O_Feature* f) { Fake(f)->rebuilds++; },
            [](O_Feature* f) { Fake(f)->shades++; },
            nullptr,
            nullptr,
            // The body of a read feature: one byte of points.
            [](O_Feature* f, O_Stream* s) {
                // One function serves both directions: writing sends the count, reading overwrites
                // n, which is then stored back. The stream's result is passed on so that errors
                // reach the surface.
                uint8_t n = uint8_t(Fake(f)->points);
                int16_t r = s->TransferValue(&n, VALUE_BYTE);
                Fake(f)->points = n;
                return r;
            },
            [](const O_Feature* f) { return int16_t(reinterpret_cast<const FakeFeature*>(f)->points >= 3); },
            [](O_Feature* f) {
                // Deletes the feature, so only ones made with new, as by the operation below, may
                // get here. Fakes on a test's stack have to be removed from the surface first.
                featureLog.destroyed++;
                delete Fake(f);
            },
            []() {
                featureLog.made++;
                return AsFeature(new FakeFeature);
            },
        };
    }
    ~FeatureOpsScope() { O_Surface::featureOps = previous_; }

private:
    SurfaceFeatureOps previous_;
};

}  // namespace

TEST(Surface, FallsBackToTheOwner) {
    BoxInRoom w = MakeBoxInRoom();
    w.box->SetColor(Colour{0x1000, 0x2000, 0x3000}, 0xFFFF, SIDE_INSIDE);
    w.box->SetColor(Colour{0x4000, 0x5000, 0x6000}, 0xFFFF, SIDE_OUTSIDE);
    Texture* inside = reinterpret_cast<Texture*>(0x1000);  // never dereferenced
    w.box->texture0 = inside;
    O_Surface* s = w.box->GetSurface(2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetColor(0), (Colour{0x1000, 0x2000, 0x3000}));
    EXPECT_EQ(s->GetColor(1), (Colour{0x4000, 0x5000, 0x6000}));  // side 1 reads as the outside
    EXPECT_EQ(s->GetColor(2), (Colour{0x4000, 0x5000, 0x6000}));
    EXPECT_EQ(s->GetMaterial(), 0xFFFF);
    EXPECT_EQ(s->GetTexture(0), inside);
    EXPECT_EQ(s->GetTexture(2), nullptr);

    // An own empty slot hides the object's texture.
    s->StoreTexture(nullptr, 0);
    // The object has an inside texture here, so storing null has to be remembered as a choice; the
    // flag tells it from a slot that falls back.
    EXPECT_EQ(s->flags & SURFACE_OWN_TEXTURE_MASK, SURFACE_OWN_INSIDE_TEXTURE);
    EXPECT_EQ(s->GetTexture(0), nullptr);
    // Without an object texture the empty slot is no own texture.
    s->StoreTexture(nullptr, 2);
    EXPECT_EQ(s->flags & SURFACE_OWN_OUTSIDE_TEXTURE, 0);
    // Taken out again before the world is destroyed, since the address belongs to no real texture.
    w.box->texture0 = nullptr;
    FreeWorld(w.world);
}

TEST(Surface, SetColorSidesMaterialsAndMirror) {
    struct Case {
        uint16_t objectMaterial;
        uint16_t material;
        int16_t side;
        uint16_t flags;
        Colour outside;  // what side 2 answers afterwards
    };
    const Colour red{0xFF00, 0, 0}, objectColour{0, 0, 0x7700};
    const Case cases[] = {
        {0xFFFF, 0xFFFF, SIDE_INSIDE, 0x0001, objectColour},
        {0xFFFF, 0xFFFF, SIDE_OUTSIDE, 0x0004, red},
        {0xFFFF, 0xFFFF, SIDE_BOTH, 0x0005, red},
        {0xFFFF, 0x2000, SIDE_INSIDE, 0x0005, red},  // a see-through material sets both
        {0x2000, 0xF000, SIDE_INSIDE, 0x0005, red},  // a see-through object mirrors
        {0xFFFF, 0xFFFF, 7, 0x0000, objectColour},   // no such side: no colour
    };
    for (const Case& c : cases) {
        BoxInRoom w = MakeBoxInRoom();
        // The object's material has to be set first, because the surface's SetColor depends on it
        // when it decides whether to colour both sides.
        w.box->SetColor(objectColour, c.objectMaterial, SIDE_BOTH);
        O_Surface* s = w.box->GetSurface(1);
        s->SetColor(red, c.material, c.side);
        EXPECT_EQ(s->flags & SURFACE_OWN_COLOUR_MASK, c.flags) << c.side << " " << c.material;
        EXPECT_EQ(s->GetColor(2), c.outside) << c.side << " " << c.material;
        EXPECT_EQ(s->material, c.material);
        // The renderer's face follows at once.
        EXPECT_EQ(w.box->FindFaceRecord(1)->colourSide2, c.outside);
        FreeWorld(w.world);
    }
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = w.box->GetSurface(1);
    s->SetColor(red, 0xFFFF, SIDE_INSIDE);
    s->ResetColor(SIDE_INSIDE);
    EXPECT_EQ(s->flags & SURFACE_OWN_COLOUR_MASK, 0);
    EXPECT_EQ(s->material, 0);
    EXPECT_EQ(s->GetColor(0), (Colour{0, 0, 0}));
    FreeWorld(w.world);
}

TEST(Surface, OwnColoursReportEverySideThatChangesToPartners) {
    BoxInRoom w = MakeBoxInRoom();
    // Touches the first box along x = 7: one spans 5 to 7, the other 7 to 9.
    O_Object3D* other = AddBox(w.room, 7, 5, 0, 9, 7, 2);
    w.box->SetColor(Colour{0, 0, 0}, 0x1000, SIDE_BOTH);  // see-through object: every side shows content
    O_Surface* s = w.box->GetSurface(1);
    O_Surface* t = other->GetSurface(3);
    s->shared[0] = new O_Array;
    s->shared[0]->Init(0, sizeof(SurfaceLink), 4);
    SurfaceLink entry{other, t};
    s->shared[0]->Append(&entry);

    // An own opaque colour hides sides 0, 1 and 2 alike.
    s->SetColor(Colour{0, 0, 0}, 0xFFFF, SIDE_INSIDE);
    // -1 marks a hidden side and 0 a visible one. They are read from t although only s was
    // coloured, so the values show what reached the partner.
    for (int side = 0; side < 3; ++side) EXPECT_EQ(t->sideUse[side][1], -1) << side;
    // An own see-through colour shows side 1 only.
    s->SetColor(Colour{0, 0, 0}, 0x2000, SIDE_BOTH);
    EXPECT_EQ(t->sideUse[1][1], 0);
    EXPECT_EQ(t->sideUse[0][1], -1);
    EXPECT_EQ(t->sideUse[2][1], -1);
    FreeWorld(w.world);
}

TEST(Surface, TextureUsersAreCountedAndReleased) {
    // Static because the callbacks capture nothing; cleared because it keeps its entries when the
    // test is repeated in one process.
    static std::vector<std::pair<Texture*, int>> log;
    log.clear();
    SurfaceTextureOps previous = O_Surface::textureOps;
    O_Surface::textureOps.addSurfaceUser = [](Texture* t, O_Surface*) { log.push_back({t, +1}); };
    O_Surface::textureOps.removeSurfaceUser = [](Texture* t, O_Surface*) { log.push_back({t, -1}); };
    Texture* a = reinterpret_cast<Texture*>(0x1000);
    Texture* b = reinterpret_cast<Texture*>(0x2000);
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = w.box->GetSurface(0);
    s->SetTexture(a, SIDE_BOTH);
    EXPECT_EQ(s->GetTexture(0), a);
    EXPECT_EQ(s->GetTexture(1), a);
    EXPECT_EQ(s->flags & SURFACE_OWN_TEXTURE_MASK, 0x0A00);
    s->SetTexture(b, SIDE_OUTSIDE);
    s->SetTexture(b, SIDE_OUTSIDE);  // no change: nothing told
    FreeWorld(w.world);              // destroying the surface releases both
    // SIDE_BOTH counts a twice, once per side. Changing the outside releases a before b is added,
    // and the repeated call adds no entry. Destruction then releases the inside a and the outside
    // b, so each texture's entries add up to 0.
    const std::vector<std::pair<Texture*, int>> expected = {{a, 1}, {a, 1}, {a, -1}, {b, 1}, {a, -1}, {b, -1}};
    EXPECT_EQ(log, expected);
    O_Surface::textureOps = previous;
}

TEST(Surface, FeatureListsPerSide) {
    FeatureOpsScope scope;
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = w.box->GetSurface(1);
    FakeFeature blank;
    blank.kind = FEATURE_KIND_BLANK;
    s->AddFeature(AsFeature(&blank), 0);
    EXPECT_EQ(s->features[0], nullptr);
    EXPECT_EQ(s->flags, 0);

    FakeFeature f[3];
    for (FakeFeature& x : f) s->AddFeature(AsFeature(&x), 2);
    EXPECT_EQ(s->flags, SURFACE_FEATURES_SIDE0 << 2);
    EXPECT_EQ(s->FeatureCount(), 3);
    EXPECT_EQ(f[0].owner, s);
    EXPECT_EQ(f[0].rebuilds, 1);
    EXPECT_EQ(f[0].shades, 1);
    // Inserting a feature that is already listed moves it, and the index is held within the list:
    // 5 puts f[0] last, at 2, and -5 puts it first, at 0. A second copy would leave f[2] at index
    // 2.
    s->InsertFeature(AsFeature(&f[0]), 5, 2);
    EXPECT_EQ(*s->features[2]->At<O_Feature*>(2), AsFeature(&f[0]));
    s->InsertFeature(AsFeature(&f[0]), -5, 2);
    EXPECT_EQ(*s->features[2]->At<O_Feature*>(0), AsFeature(&f[0]));
    s->RebuildFeatures();
    EXPECT_EQ(f[1].shades, 2);
    // The fakes are on the stack and must be off the surface before FreeWorld. Removing the last
    // one also takes away the list and the side's flag.
    for (FakeFeature& x : f) s->RemoveFeature(AsFeature(&x), 2);
    EXPECT_EQ(s->features[2], nullptr);
    EXPECT_EQ(s->flags, 0);
    EXPECT_EQ(f[1].owner, nullptr);
    FreeWorld(w.world);
}

TEST(Surface, SurfBodyBytesAndReadBack) {
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = w.box->GetSurface(1);
    s->SetColor(Colour{0x1200, 0x3400, 0x5600}, 0xFFFF, SIDE_INSIDE);
    s->SetColor(Colour{0xAB00, 0xCD00, 0xEF00}, 0xFFFF, SIDE_OUTSIDE);
    s->StoreTexture(nullptr, SIDE_BOTH);
    s->flags |= SURFACE_OWN_INSIDE_TEXTURE;  // an own empty slot, as an object texture would give
    O_Stream* out = Writer();
    ASSERT_EQ(s->Serialize(out), 0);
    // Each chunk is a four-letter tag, a big-endian 32-bit length and the body. COLR has 2 bytes
    // of selector and two fields of 4, so 10. SUTX holds TXID with 8 + 4 bytes and the empty TATR
    // with 8, so 20. Colours keep only their high bytes: 0x1200 is written as 0x12.
    const Bytes expected = {
        'C', 'O', 'L', 'R', 0, 0, 0, 10, 0, 2, 0x00, 0x12, 0x34, 0x56, 0xFF, 0xAB, 0xCD, 0xEF,
        // Only the side with its own texture state: an own empty slot is -2.
        'S', 'U', 'T', 'X', 0, 0, 0, 20,
        'T', 'X', 'I', 'D', 0, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFE,
        'T', 'A', 'T', 'R', 0, 0, 0, 0,
    };
    EXPECT_EQ(Contents(out), expected);
    out->Destroy();

    O_Surface* copy = w.box->NewSurface();
    copy->Init(w.box);
    O_Stream* in = Reader(expected);
    EXPECT_EQ(copy->Serialize(in), 0);
    in->Destroy();
    EXPECT_EQ(copy->flags & SURFACE_OWN_COLOUR_MASK, 0x0005);
    EXPECT_EQ(copy->material, 0xFF00);
    EXPECT_EQ(copy->colour[1], (Colour{0xAB00, 0xCD00, 0xEF00}));
    copy->Destroy();

    // Selectors 1 and 3 carry one field; an unknown one sets nothing.
    struct Case {
        Bytes body;
        uint16_t flags;
    };
    // Selector 1 sets the inside flag and 3 the outside one. The last body is too short to hold a
    // selector, yet reading it still succeeds without setting anything.
    const Case cases[] = {
        {{0, 1, 0x00, 0x11, 0x22, 0x33}, 0x0001},
        {{0, 3, 0xF0, 0x11, 0x22, 0x33}, 0x0004},
        {{0, 4, 0xF0, 0x11, 0x22, 0x33}, 0x0000},
        {{0}, 0x0000},
    };
    for (const Case& c : cases) {
        Bytes chunk = {'C', 'O', 'L', 'R', 0, 0, 0, uint8_t(c.body.size())};
        chunk.insert(chunk.end(), c.body.begin(), c.body.end());
        // Odd bodies are padded to an even size, but the length leaves the pad out: the one-byte
        // body has length 1 and takes up 2 bytes.
        if (c.body.size() & 1) chunk.push_back(0);
        O_Surface* t = w.box->NewSurface();
        t->Init(w.box);
        O_Stream* r = Reader(chunk);
        EXPECT_EQ(t->Serialize(r), 0);
        r->Destroy();
        EXPECT_EQ(t->flags, c.flags);
        t->Destroy();
    }
    FreeWorld(w.world);
}

TEST(Surface, FeatChunksReadOnValidSidesOnly) {
    FeatureOpsScope scope;
    BoxInRoom w = MakeBoxInRoom();
    // The body is 3 bytes, with the side in the second and the points in the third; the last 0 is
    // padding and not counted.
    auto feat = [](uint8_t side, uint8_t points) {
        return Bytes{'F', 'E', 'A', 'T', 0, 0, 0, 3, 0, side, points, 0};
    };
    Bytes body;
    for (const Bytes& b : {feat(0, 4), feat(2, 2), feat(3, 5), feat(1, 3), feat(0xFF, 3)})
        body.insert(body.end(), b.begin(), b.end());
    O_Surface* s = w.box->NewSurface();
    s->Init(w.box);
    O_Stream* in = Reader(body);
    EXPECT_EQ(s->Serialize(in), 0);
    in->Destroy();
    // Each chunk makes a feature before its side and points are judged, so the rejected ones have
    // to be destroyed again.
    EXPECT_EQ(featureLog.made, 5);
    EXPECT_EQ(featureLog.destroyed, 3);  // too few points, and the two unknown sides
    EXPECT_EQ(s->FeatureCount(), 2);
    EXPECT_EQ(s->flags, (SURFACE_FEATURES_SIDE0 << 0) | (SURFACE_FEATURES_SIDE0 << 1));

    O_Stream* out = Writer();
    EXPECT_EQ(s->Serialize(out), 0);
    // The two survivors are written in side order, 0 then 1, with the same bytes they were read
    // from, padding included.
    EXPECT_EQ(Contents(out), feat(0, 4) + feat(1, 3));
    out->Destroy();
    s->Destroy();
    EXPECT_EQ(featureLog.destroyed, 5);
    FreeWorld(w.world);
}

TEST(Surface, FailedWritesAreReported) {
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = w.box->GetSurface(1);
    s->SetColor(Colour{0x1200, 0, 0}, 0xFFFF, SIDE_INSIDE);
    s->StoreTexture(nullptr, SIDE_INSIDE);
    s->flags |= SURFACE_OWN_INSIDE_TEXTURE;
    // A stream that runs full after limit bytes. A write that would cross the limit is refused
    // whole, with nothing stored.
    struct Full : O_Stream {
        int32_t limit = 0;
        int16_t Transfer(void* bytes, int32_t count) override {
            if (GetPosition() + count > limit) return STREAM_NO_MEMORY;
            return O_Stream::Transfer(bytes, count);
        }
    };
    O_Stream* probe = Writer();
    ASSERT_EQ(s->Serialize(probe), 0);
    int32_t length = 0;
    probe->GetLength(&length);
    probe->Destroy();
    // The probe gives the full length. Every shorter limit is tried, so a failure is provoked at
    // each byte of the body; limit == length is left out because everything would fit.
    for (int32_t limit = 0; limit < length; ++limit) {
        Full* f = new Full;
        f->Init(STREAM_WRITE);
        f->limit = limit;
        EXPECT_NE(s->Serialize(f), 0) << limit;
        f->Destroy();
    }
    FreeWorld(w.world);
}

TEST(Surface, FaceRecordsOfOneSurface) {
    BoxInRoom w = MakeBoxInRoom();
    O_Surface* s = w.box->GetSurface(1);
    O_Face* first = w.box->FindFaceRecord(1);
    EXPECT_EQ(s->faceRecord, first);
    EXPECT_EQ(first->surface, s);

    // A second record moves both into the list; users fall back to its first entry.
    O_Surface* t = w.box->NewSurface();
    t->Init(w.box);
    O_Face* second = w.box->FindFaceRecord(2);
    // first stays bound to s while t lists it: adding a record doesn't change the record's own
    // surface pointer, as the last check shows.
    t->AddFaceRecord(first);
    t->AddFaceRecord(second);
    // The single pointer is null once the list is in use, so callers have to go through
    // FirstFaceRecord.
    EXPECT_EQ(t->faceRecord, nullptr);
    EXPECT_EQ(t->FirstFaceRecord(), first);
    EXPECT_EQ(t->FaceRecordCount(), 2);
    t->RemoveFaceRecord(first);
    EXPECT_EQ(t->FirstFaceRecord(), second);
    t->DropFaceRecords();
    EXPECT_EQ(t->FirstFaceRecord(), nullptr);
    t->Destroy();
    EXPECT_EQ(first->surface, s);  // records of other surfaces stay bound
    FreeWorld(w.world);
}
