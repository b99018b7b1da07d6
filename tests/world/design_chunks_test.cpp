// The design extras of the object-tree chunks: "LOCK" and "LNUM" before an
// object's chunks, "ELGT" and "ESLC" after them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/stream.h"
#include "design_fixture.h"
#include "world/light.h"
#include "world/plane.h"

using namespace design_fixture;

namespace {

// Checks the extra chunks of design objects byte by byte in memory streams. Writing tests let an
// object fill a stream and compare it with bytes built by Chunk; reading tests send such bytes
// through ReadOne and look at the object afterwards. Layers are stored as numbers, so the fixture
// installs a small fake document that turns a number back into a layer, and only for a world owned
// by documentOwner. The last tests send a whole tree through a stream and feed in random bodies.
O_Stream* Writer() {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    return s;
}

// Copies the content, so the result stays valid after the stream is destroyed. An empty stream
// returns early, before its buffer is touched.
std::vector<uint8_t> Bytes(O_Stream* s) {
    int32_t n = 0;
    s->GetLength(&n);
    if (!n) return {};
    const uint8_t* p = static_cast<const uint8_t*>(s->Buffer()->Data());
    return std::vector<uint8_t>(p, p + n);
}

// Fills a stream in write mode, then switches it to reading and rewinds it; without the rewind
// reading would start behind the last byte.
O_Stream* Reader(const std::vector<uint8_t>& bytes) {
    O_Stream* s = Writer();
    if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    return s;
}

// Builds a chunk as tag, length with the high byte first, body, and a zero byte after an odd body.
// The padding is not counted: a body of one byte gives length 1 but ten bytes in all. The
// parameter type admits only tags of four characters.
std::vector<uint8_t> Chunk(const char (&tag)[5], std::vector<uint8_t> body) {
    std::vector<uint8_t> out(tag, tag + 4);
    uint32_t n = uint32_t(body.size());
    for (int k = 3; k >= 0; --k) out.push_back(uint8_t(n >> (8 * k)));
    out.insert(out.end(), body.begin(), body.end());
    if (n & 1) out.push_back(0);
    return out;
}

// Reads one chunk of the stream into the object's extras; the result.
int16_t ReadOne(O_DesignObject* object, const std::vector<uint8_t>& bytes) {
    O_Stream* s = Reader(bytes);
    // Stays -99 when no chunk header can be read, which keeps that case apart from a result of 0.
    int16_t result = -99;
    if (uint32_t tag = s->ReadChunkHeader()) {
        result = object->ReadExtraChunk(s, tag);
        s->EndChunk();
    }
    s->Destroy();
    return result;
}

// The layers of one fake document; any other owner is no design document.
O_Object* documentOwner = nullptr;
// The position in the array is the layer's number in the file.
O_Layer* documentLayers[4] = {};
const DesignDocumentTable FAKE_DOCUMENT = {
    [](O_Object* owner, int32_t index) -> O_Layer* {
        // A foreign owner or a number outside 0 to 3 yields no layer, and the reading tests rely
        // on both.
        if (owner != documentOwner || index < 0 || index >= 4) return nullptr;
        return documentLayers[index];
    },
    nullptr,
};

// Gives the world an owner with four layers and replaces the document table for the duration of a
// test.
class DesignChunks : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        previous = InstallDesignDocument(FAKE_DOCUMENT);
        owner = new O_Object;
        documentOwner = owner;
        world->owner = owner;
        for (int i = 0; i < 4; ++i) {
            documentLayers[i] = new O_Layer;
            documentLayers[i]->Init("layer");
            documentLayers[i]->SetIndex(int16_t(i));
        }
        // Layer 2 is the one that is not rendered, so an object put on it must report GetNoRender
        // as 1.
        documentLayers[2]->SetFlag(LAYER_RENDERED, 0);
    }
    void TearDown() override {
        for (O_Layer*& l : documentLayers) l->Destroy(), l = nullptr;
        InstallDesignDocument(previous);
        // The owner is detached before it is destroyed, because the base fixture still has the
        // world to take down.
        world->owner = nullptr;
        owner->Destroy();
        DesignTest::TearDown();
    }
    // Gives the object a new array of n slices. The object must not have one yet, since the field
    // is simply overwritten.
    void AddSlices(O_DesignObject* object, int n) {
        object->slices = new O_Array;
        object->slices->Init(0, sizeof(O_Plane*), 4);
        for (int i = 0; i < n; ++i) {
            O_Slice* slice = static_cast<O_Slice*>(object->NewPlane());
            slice->Init(0, 0, FIXED_ONE, 0);
            // The array stores O_Plane pointers and Append takes the address of one, so the slice
            // is first put into a variable of exactly that type.
            O_Plane* plane = slice;
            object->slices->Append(&plane);
        }
    }
    // At returns the address of the stored pointer, hence the extra dereference. The index must
    // lie within the slices added before.
    O_Slice* SliceOf(O_DesignObject* object, int i) {
        return static_cast<O_Slice*>(*object->slices->At<O_Plane*>(i));
    }
    DesignDocumentTable previous{};
    O_Object* owner = nullptr;
};

// Compares the chunks written before an object for three cases: locked with a layer, hidden
// without a layer, and the root.
TEST_F(DesignChunks, HeadBytes) {
    O_DesignObject* box = AddBox(world->root, 0, 0, 0, 2, 2, 2);
    box->SetLayer(documentLayers[3], 0);
    box->SetLockHide(DESIGN_LOCKED | DESIGN_HIDDEN);
    O_Stream* s = Writer();
    EXPECT_EQ(box->WriteExtraHead(s), 0);
    // Both lock and hide are set, yet the body is 1: the hidden state does not enter the chunk.
    std::vector<uint8_t> expected = Chunk("LOCK", {0, 1});
    std::vector<uint8_t> lnum = Chunk("LNUM", {0, 3});
    expected.insert(expected.end(), lnum.begin(), lnum.end());
    EXPECT_EQ(Bytes(s), expected);
    s->Destroy();

    // Hidden but unlocked writes 0; no layer writes the index that means none.
    box->SetLockHide(DESIGN_HIDDEN);
    box->SetLayer(nullptr, 0);
    s = Writer();
    EXPECT_EQ(box->WriteExtraHead(s), 0);
    expected = Chunk("LOCK", {0, 0});
    lnum = Chunk("LNUM", {0xFF, 0xFF});
    expected.insert(expected.end(), lnum.begin(), lnum.end());
    EXPECT_EQ(Bytes(s), expected);
    s->Destroy();

    // The root writes neither.
    s = Writer();
    EXPECT_EQ(Root(world)->WriteExtraHead(s), 0);
    EXPECT_TRUE(Bytes(s).empty());
    s->Destroy();
}

// Which chunk follows an object depends on what it is: the root writes its lights, the box its
// slices, and the group nothing even with a slice.
TEST_F(DesignChunks, TailByKind) {
    O_DesignObject* box = AddBox(world->root, 0, 0, 0, 2, 2, 2);
    O_DesignObject* group = AddGroup(world->root);
    O_Light* light = new O_Light;
    light->Init();
    light->SetOn(1);
    Root(world)->EnsureLights()->Append(light);
    O_Stream* s = Writer();
    EXPECT_EQ(Root(world)->WriteExtraTail(s), 0);
    // One light that is switched on gives two words of 1, high byte first.
    EXPECT_EQ(Bytes(s), Chunk("ELGT", {0, 1, 0, 1}));
    s->Destroy();

    AddSlices(group, 1);
    s = Writer();
    EXPECT_EQ(group->WriteExtraTail(s), 0);
    EXPECT_TRUE(Bytes(s).empty());
    EXPECT_EQ(group->WriteExtraHead(s), 0);
    // Two chunks of 4 tag bytes, 4 length bytes and 2 body bytes each make 20.
    EXPECT_EQ(Bytes(s).size(), 20u);  // a group writes "LOCK" and "LNUM"
    s->Destroy();

    AddSlices(box, 2);
    SliceOf(box, 1)->SetViewAngles({1, 2, 3});
    SliceOf(box, 1)->SetLine({4, 5}, {6, 7});
    s = Writer();
    EXPECT_EQ(box->WriteExtraTail(s), 0);
    std::vector<uint8_t> b = Bytes(s);
    // Eight bytes of header, two of count and two records of 40 bytes. The length field holds 82,
    // the count and the records without the header.
    ASSERT_EQ(b.size(), 8u + 2u + 80u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 10),
              (std::vector<uint8_t>{'E', 'S', 'L', 'C', 0, 0, 0, 82, 0, 2}));
    // Slice 1's record: zero triple, angles, two points.
    std::vector<uint8_t> second(b.begin() + 50, b.end());
    // Twelve zero bytes and seven numbers of four bytes make the 40 bytes of a record; the second
    // one starts at 10 + 40 = 50.
    std::vector<uint8_t> want(12, 0);
    for (int32_t v : {1, 2, 3, 4, 5, 6, 7})
        for (int k = 3; k >= 0; --k) want.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    EXPECT_EQ(second, want);
    s->Destroy();
}

TEST_F(DesignChunks, ReadsApplyLockAndLayer) {
    O_DesignObject* box = AddBox(world->root, 0, 0, 0, 2, 2, 2);
    EXPECT_EQ(ReadOne(box, Chunk("LOCK", {0, 1})), 0);
    EXPECT_EQ(box->OwnLockHide(), DESIGN_LOCKED);
    EXPECT_EQ(ReadOne(box, Chunk("LOCK", {0, 0})), 0);
    EXPECT_EQ(box->OwnLockHide(), 0);

    EXPECT_EQ(ReadOne(box, Chunk("LNUM", {0, 1})), 0);
    EXPECT_EQ(box->GetLayer(), documentLayers[1]);
    EXPECT_EQ(box->GetNoRender(), 0);
    EXPECT_EQ(ReadOne(box, Chunk("LNUM", {0, 2})), 0);
    EXPECT_EQ(box->GetLayer(), documentLayers[2]);
    EXPECT_EQ(box->GetNoRender(), 1);
    // Number 9 has no layer in the fake document: the chunk is still accepted, and the object ends
    // up without a layer.
    EXPECT_EQ(ReadOne(box, Chunk("LNUM", {0, 9})), 0);
    EXPECT_EQ(box->GetLayer(), nullptr);
    // A layer is set again first, so that its removal by the next chunk can be seen.
    box->SetLayer(documentLayers[1], 0);
    EXPECT_EQ(ReadOne(box, Chunk("LNUM", {0xFF, 0xFF})), 0);
    EXPECT_EQ(box->GetLayer(), nullptr);
    // A world owned by anything but the design document has no layers.
    world->owner = nullptr;
    EXPECT_EQ(ReadOne(box, Chunk("LNUM", {0, 1})), 0);
    EXPECT_EQ(box->GetLayer(), nullptr);
    // A short body changes nothing.
    world->owner = owner;
    box->SetLayer(documentLayers[3], 0);
    EXPECT_NE(ReadOne(box, Chunk("LNUM", {0})), 0);
    EXPECT_EQ(box->GetLayer(), documentLayers[3]);
}

// The count in the chunk and the number of slices on the box need not agree: surplus records are
// dropped, and slices without a record keep their values.
TEST_F(DesignChunks, SliceLinesFillWhatExists) {
    O_DesignObject* box = AddBox(world->root, 0, 0, 0, 2, 2, 2);
    AddSlices(box, 2);
    auto record = [](int32_t a) {
        std::vector<uint8_t> r(12, 0xEE);  // the first triple is read and dropped
        // Seven equal numbers, three for the angles and four for the two points, so one value
        // identifies the record.
        for (int32_t v : {a, a, a, a, a, a, a})
            for (int k = 3; k >= 0; --k) r.push_back(uint8_t(uint32_t(v) >> (8 * k)));
        return r;
    };
    // Announces three records while the box has two slices, so the one with 30 has nowhere to go.
    std::vector<uint8_t> body{0, 3};
    for (int32_t a : {10, 20, 30}) {
        std::vector<uint8_t> r = record(a);
        body.insert(body.end(), r.begin(), r.end());
    }
    EXPECT_EQ(ReadOne(box, Chunk("ESLC", body)), 0);
    EXPECT_EQ(SliceOf(box, 0)->ViewAngles(), (Vec3{10, 10, 10}));
    EXPECT_EQ(SliceOf(box, 1)->ViewAngles(), (Vec3{20, 20, 20}));
    // A single record changes slice 0 to 40 and leaves slice 1 at the 20 from before.
    std::vector<uint8_t> one{0, 1};
    std::vector<uint8_t> r = record(40);
    one.insert(one.end(), r.begin(), r.end());
    EXPECT_EQ(ReadOne(box, Chunk("ESLC", one)), 0);
    EXPECT_EQ(SliceOf(box, 0)->ViewAngles(), (Vec3{40, 40, 40}));
    EXPECT_EQ(SliceOf(box, 1)->ViewAngles(), (Vec3{20, 20, 20}));
}

// Writes a tree with layers and a lock, reads it into a second world and compares the objects
// there.
TEST_F(DesignChunks, TreeRoundTrip) {
    O_DesignObject* room = AddBox(world->root, -10, -10, -5, 10, 10, 5);
    O_DesignObject* box = AddBox(room, 2, 2, -5, 6, 6, 0);
    O_DesignObject* group = AddGroup(room);
    AddBox(group, -8, -8, -5, -6, -6, 0);
    room->SetLayer(documentLayers[1], 0);
    box->SetLayer(documentLayers[2], 0);
    box->SetLockHide(DESIGN_LOCKED);
    group->SetLayer(documentLayers[3], 0);
    O_Stream* s = Writer();
    // SerializeRoot works in both directions, and the stream's mode decides whether it writes or
    // reads.
    ASSERT_EQ(world->root->SerializeRoot(s), 0);
    s->SetMode(STREAM_READ);
    s->SetPosition(0);

    O_DesignWorld* other = new O_DesignWorld;
    // The second world gets the same owner, without which its layer numbers would find no layers.
    ASSERT_EQ(other->Init(owner), 0);
    ASSERT_EQ(other->root->SerializeRoot(s), 0);
    ASSERT_EQ(other->root->ChildCount(), 1);
    O_DesignObject* room2 = static_cast<O_DesignObject*>(other->root->Child(0));
    ASSERT_EQ(room2->ChildCount(), 2);
    O_DesignObject* box2 = static_cast<O_DesignObject*>(room2->Child(0));
    O_DesignObject* group2 = static_cast<O_DesignObject*>(room2->Child(1));
    EXPECT_EQ(room2->GetLayer(), documentLayers[1]);
    EXPECT_EQ(box2->GetLayer(), documentLayers[2]);
    EXPECT_EQ(box2->GetNoRender(), 1);
    EXPECT_EQ(box2->OwnLockHide(), DESIGN_LOCKED);
    EXPECT_EQ(group2->GetLayer(), documentLayers[3]);
    // The box inside the group was given no layer of its own before writing, but after reading it
    // reports the group's layer.
    EXPECT_EQ(static_cast<O_DesignObject*>(group2->Child(0))->GetLayer(), documentLayers[3]);
    other->Delete();
    s->Destroy();
}

// Feeds random bodies under each of the four tags and checks that the object stays in a valid
// state, whatever result the reading gives.
TEST_F(DesignChunks, AnyBytesGiveAResult) {
    O_DesignObject* box = AddBox(world->root, 0, 0, 0, 2, 2, 2);
    AddSlices(box, 3);
    O_Light* light = new O_Light;
    light->Init();
    box->EnsureLights()->Append(light);
    // The fixed seed produces the same bytes in each run, so a failing round can be repeated.
    std::mt19937 random(99);
    const char* tags[] = {"LOCK", "LNUM", "ELGT", "ESLC"};
    for (int round = 0; round < 800; ++round) {
        std::vector<uint8_t> body(random() % 140);
        for (uint8_t& b : body) b = uint8_t(random());
        std::vector<uint8_t> bytes(tags[round % 4], tags[round % 4] + 4);
        // Every seventh round claims a length far beyond the bytes that follow. As the tags change
        // in steps of four, each tag meets this case once in 28 rounds.
        uint32_t n = (round % 7 == 0) ? 0xFFFFFFF0u : uint32_t(body.size());
        for (int k = 3; k >= 0; --k) bytes.push_back(uint8_t(n >> (8 * k)));
        bytes.insert(bytes.end(), body.begin(), body.end());
        O_Stream* s = Reader(bytes);
        if (uint32_t tag = s->ReadChunkHeader()) {
            box->ReadExtraChunk(s, tag);
            s->EndChunk();
        }
        s->Destroy();
        EXPECT_TRUE(box->GetLayer() == nullptr || box->GetLayer() == documentLayers[0] ||
                    box->GetLayer() == documentLayers[1] || box->GetLayer() == documentLayers[2] ||
                    box->GetLayer() == documentLayers[3]);
        // Random lock words may set the locked bit but no other.
        EXPECT_EQ(box->OwnLockHide() & ~DESIGN_LOCKED, 0);
    }
}

}  // namespace
