/*
 * Checks the exact chunk bytes by which objects, surfaces and features name their textures, and
 * what the same serialize calls make of those bytes when they read. Every test starts with the
 * library bound to a writing stream, so textures can be written as small ids. Tests that read bind
 * it again and then either leave ids unknown, which gives placeholders, or set fileId by hand so
 * that an id finds a known texture. The last tests turn to texture coordinates, which need a unit,
 * and to extents.
 */
#include "world/texture_refs.h"

#include <gtest/gtest.h>

#include "world/face.h"
#include "world/render_node.h"
#include "texture_fixture.h"
#include "world/plane.h"
#include "world/feature.h"
#include "world/object_tree_chunks.h"
#include "world/surface.h"

namespace {

class TextureRefsTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        stream = new O_Stream;
        stream->Init(STREAM_WRITE);
        library->Bind(stream, list);
    }
    void TearDown() override {
        // Clear is handed the bound stream, so it has to run before that stream is destroyed.
        library->Clear(stream);
        stream->Destroy();
        TextureTest::TearDown();
    }
    // Runs a body on a writing stream of its own, not on the bound member, and copies the bytes
    // out before the stream goes.
    template <class Body>
    std::vector<uint8_t> Write(Body body) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        EXPECT_EQ(body(s), 0);
        std::vector<uint8_t> bytes = StreamBytes(s);
        s->Destroy();
        return bytes;
    }
    // Reads a body given as its sub-chunks inside a chunk, as the tree does.
    template <class Body>
    void Read(const std::vector<uint8_t>& subChunks, Body body) {
        // The outer "BODY" chunk gives the body an end to stop at. Its header must be read first,
        // and EndChunk leaves it again whatever the body skipped.
        O_Stream* s = ReadStream(Bytes().Chunk("BODY", Bytes().Raw(subChunks)).b);
        s->ReadChunkHeader();
        EXPECT_EQ(body(s), 0);
        s->EndChunk();
        s->Destroy();
    }
    // A negative id goes through the unsigned cast as its two's complement: -2 is stored as
    // 0xFFFFFFFE.
    static Bytes Id(const char* tag, int32_t id) { return Bytes().Chunk(tag, Bytes().Long(uint32_t(id))); }
    O_Stream* stream = nullptr;
};

TEST_F(TextureRefsTest, ObjectBodiesNameEachSideThatHasATexture) {
    Texture* t = NewTexture("t");
    Texture* u = NewTexture("u");
    O_Object3D* both = Box();
    both->SetTexture(t, SIDE_BOTH);
    O_Object3D* outside = Box();
    outside->SetTexture(u, SIDE_OUTSIDE);
    // The inside goes out as "TXID" and the outside as "TXOD". The same texture has the same id in
    // both, and an empty "TATR" follows.
    EXPECT_EQ(Write([&](O_Stream* s) { return SerializeObjectTextures(both, s); }),
              Bytes().Raw(Id("TXID", 1).b).Raw(Id("TXOD", 1).b).Chunk("TATR", Bytes()).b);
    // A side without a texture writes no id chunk at all, so "TXID" is missing here.
    EXPECT_EQ(Write([&](O_Stream* s) { return SerializeObjectTextures(outside, s); }),
              Bytes().Raw(Id("TXOD", 2).b).Chunk("TATR", Bytes()).b);

    // Reading: ids the table has not supplied yet give placeholders that
    // list the users; unknown chunks and short ids are skipped.
    library->Bind(stream, list);
    O_Object3D* a = Box();
    Read(Bytes().Chunk("XTRA", Bytes().Long(7)).Raw(Id("TXID", 4).b).Raw(Id("TXOD", 4).b).Chunk("TATR", Bytes()).b,
         [&](O_Stream* s) { return SerializeObjectTextures(a, s); });
    ASSERT_NE(a->texture0, nullptr);
    EXPECT_EQ(a->texture0, a->texture2);
    // One object counts as two users, since each side adds its own entry to the list. Both chunks
    // carry id 4 and so share a single placeholder.
    EXPECT_EQ(a->texture0->objectUsers->Count(), 2);
    EXPECT_EQ(a->texture0->fileId, 4);
    O_Object3D* b = Box();
    // The "TXID" body has two bytes where an id takes four, and -2 names no texture, so neither
    // side may end up with a placeholder.
    Read(Bytes().Chunk("TXID", Bytes().Word(1)).Raw(Id("TXOD", -2).b).b,
         [&](O_Stream* s) { return SerializeObjectTextures(b, s); });
    EXPECT_EQ(b->texture0, nullptr);
    EXPECT_EQ(b->texture2, nullptr);
}

TEST_F(TextureRefsTest, ObjectTextureOperations) {
    Texture* t = NewTexture("t");
    O_Object3D* box = Box();
    box->SetTexture(t, SIDE_BOTH);
    EXPECT_EQ(box->GetTexture(0), t);
    EXPECT_EQ(box->GetTexture(1), t);
    box->SetTexture(nullptr, SIDE_BOTH);
    EXPECT_EQ(box->texture0, nullptr);
    EXPECT_EQ(box->texture2, nullptr);
    EXPECT_EQ(t->objectUsers->Count(), 0);
    box->SetTexture(t, 3);  // no such side
    EXPECT_EQ(t->objectUsers->Count(), 0);
    // Blank objects hold nothing; the placeholder root answers none.
    O_Object3D* blank = Box();
    blank->kind = KIND_BLANK;
    blank->SetTextureAndMap(t, SIDE_BOTH);
    blank->SetTexture(t, SIDE_INSIDE);
    EXPECT_EQ(blank->texture0, nullptr);
    EXPECT_EQ(t->objectUsers->Count(), 0);
    // Setting the field directly puts a texture where GetTexture must refuse to look. It is
    // cleared again because no user list knows of it.
    world->root->texture0 = t;
    EXPECT_EQ(world->root->GetTexture(0), nullptr);
    world->root->texture0 = nullptr;
}

TEST_F(TextureRefsTest, SurfaceBodiesKeepWhichSidesAreOwn) {
    Texture* inside = NewTexture("inside");
    Texture* outside = NewTexture("outside");
    O_Object3D* box = Box();
    box->SetTexture(outside, SIDE_OUTSIDE);
    O_Surface* surface = box->GetSurface(0);
    ASSERT_NE(surface, nullptr);
    surface->SetTexture(inside, SIDE_INSIDE);
    // The surface has no outside texture of its own here, so this answer comes from the object.
    // The byte check below relies on that.
    ASSERT_EQ(surface->GetTexture(SIDE_OUTSIDE), outside);
    std::vector<uint8_t> bytes = Write([&](O_Stream* s) { return SerializeSurfaceTextures(surface, s); });
    // Only the own side is written: the outside keeps showing the object's.
    EXPECT_EQ(bytes, Bytes().Raw(Id("TXID", 1).b).Chunk("TATR", Bytes()).b);

    library->Bind(stream, list);
    // Ids are looked up by fileId, so giving this texture 1 makes the "TXID" 1 in the bytes
    // resolve to it instead of to a placeholder.
    inside->fileId = 1;
    O_Surface* again = box->GetSurface(1);
    ASSERT_NE(again, nullptr);
    Read(bytes, [&](O_Stream* s) { return SerializeSurfaceTextures(again, s); });
    EXPECT_EQ(again->GetTexture(SIDE_INSIDE), inside);
    EXPECT_EQ(again->GetTexture(SIDE_OUTSIDE), outside);

    // An own empty slot is written as -2 and stays an own empty slot.
    O_Surface* hiding = box->GetSurface(2);
    // Storing null makes the side the surface's own but empty, which differs from a side that was
    // never set: that one would show the object's outside texture.
    hiding->StoreTexture(nullptr, SIDE_OUTSIDE);
    ASSERT_EQ(hiding->GetTexture(SIDE_OUTSIDE), nullptr);
    std::vector<uint8_t> hidden = Write([&](O_Stream* s) { return SerializeSurfaceTextures(hiding, s); });
    EXPECT_EQ(hidden, Bytes().Raw(Id("TXOD", -2).b).Chunk("TATR", Bytes()).b);
    O_Surface* read = box->GetSurface(3);
    Read(hidden, [&](O_Stream* s) { return SerializeSurfaceTextures(read, s); });
    // Had the -2 been skipped on reading, the object's outside texture would show through here.
    EXPECT_EQ(read->GetTexture(SIDE_OUTSIDE), nullptr);
}

TEST_F(TextureRefsTest, FeaturesNameTheirTexturesThroughTheLibrary) {
    Texture* t = NewTexture("t");
    auto* feature = new O_Feature;
    feature->Init();
    feature->SetTexture(t);
    EXPECT_EQ(t->featureUsers->Count(), 1);
    EXPECT_EQ(Write([&](O_Stream* s) { return feature->SerializeTexture(s); }),
              Bytes().Raw(Id("TXID", 1).b).Chunk("TATR", Bytes()).b);
    auto* bare = new O_Feature;
    bare->Init();
    // Unlike an object, a feature without a texture still writes its "TXID", with -2.
    EXPECT_EQ(Write([&](O_Stream* s) { return bare->SerializeTexture(s); }),
              Bytes().Raw(Id("TXID", -2).b).Chunk("TATR", Bytes()).b);
    library->Bind(stream, list);
    t->fileId = 1;
    // No "TATR" follows this time, and the id is still taken when the body ends right after it.
    Read(Bytes().Raw(Id("TXID", 1).b).b, [&](O_Stream* s) { return bare->SerializeTexture(s); });
    EXPECT_EQ(bare->GetTexture(), t);
    EXPECT_EQ(t->featureUsers->Count(), 2);
    bare->Destroy();
    feature->Destroy();
    // Destroying a feature takes it off its texture's list, so the count goes from 2 to 0.
    EXPECT_EQ(t->featureUsers->Count(), 0);
}

// A memory stream whose writes all fail.
class FullStream : public O_Stream {
public:
    // The mode is looked at on each call, so in any other mode the stream acts like its base
    // class.
    int16_t Transfer(void* bytes, int32_t count) override {
        return mode == STREAM_WRITE ? STREAM_NO_MEMORY : O_Stream::Transfer(bytes, count);
    }
};

TEST_F(TextureRefsTest, WriteFailuresAreReported) {
    Texture* t = NewTexture("t");
    O_Object3D* box = Box();
    box->SetTexture(t, SIDE_INSIDE);
    O_Surface* surface = box->GetSurface(0);
    surface->SetTexture(t, SIDE_INSIDE);
    auto* s = new FullStream;
    s->Init(STREAM_WRITE);
    EXPECT_NE(SerializeObjectTextures(box, s), 0);
    EXPECT_NE(SerializeSurfaceTextures(surface, s), 0);
    auto* feature = new O_Feature;
    feature->Init();
    feature->SetTexture(t);
    EXPECT_NE(feature->SerializeTexture(s), 0);
    feature->Destroy();
    s->Destroy();
}

// The number of (u, v) entries of each face's side-0 texture vertices.
std::vector<int32_t> InsideCoordCounts(O_Object3D* object) {
    // An empty result means there were no faces to look at, -1 marks a face without a coordinate
    // array, and 0 an array that is empty.
    std::vector<int32_t> counts;
    RenderNode* node = object->renderNode;
    for (int32_t i = 0; node && node->faceList && i < node->faceList->Count(); ++i) {
        O_Array* uv = (*node->faceList->At<O_Face*>(i))->TextureVertices(SIDE_INSIDE);
        counts.push_back(uv ? uv->Count() : -1);
    }
    return counts;
}

TEST_F(TextureRefsTest, RemappingNeedsAUnitUpTheChain) {
    Texture* t = BmpTexture("mapped");
    ASSERT_EQ(t->Hold(), 0);
    // No unit anywhere: the coordinates stay as they were (none).
    O_Object3D* box = Box();
    box->SetTextureAndMap(t, SIDE_INSIDE);
    std::vector<int32_t> before = InsideCoordCounts(box);
    // Without this check the loop below would pass on a box that has no faces.
    ASSERT_FALSE(before.empty());
    for (int32_t n : before) EXPECT_EQ(n, 0);
    // With a unit on the root every face gets one (u, v) per outline point.
    O_Unit unit;
    unit.Init();
    world->root->SetUnit(&unit);
    // Setting the unit does not map what is already textured; the coordinates are made by this
    // call.
    box->RemapTextures();
    RenderNode* node = box->renderNode;
    for (int32_t i = 0; i < node->faceList->Count(); ++i) {
        O_Face* face = *node->faceList->At<O_Face*>(i);
        EXPECT_EQ(face->TextureVertices(SIDE_INSIDE)->Count(), face->Outline()->Count()) << i;
        // Rules out a match of 0 with 0 in the line above.
        EXPECT_GT(face->Outline()->Count(), 0) << i;
    }
    box->SetTexture(nullptr, SIDE_INSIDE);
    t->Release();
}

TEST_F(TextureRefsTest, ExtentsWithoutCachesAreTheExtremes) {
    O_Object3D* group = world_builder::NewGroup(world);
    // With nothing to measure, the lows (entries 0 to 2) stay at the largest 16-bit value and the
    // highs (3 to 5) at the smallest.
    group->TextureExtents();
    EXPECT_EQ(group->localBox[0], 32767);
    EXPECT_EQ(group->localBox[3], -32768);
    EXPECT_EQ(group->worldBox[2], 32767);
    group->Destroy();
    // A built box gets its own box back.
    O_Object3D* box = world_builder::AddBox(world->root, 1, 2, 3, 4, 5, 6);
    box->TextureExtents();
    EXPECT_EQ(box->localBox[0], 1);
    EXPECT_EQ(box->localBox[5], 6);
    EXPECT_EQ(box->worldBox[1], 2);
    EXPECT_EQ(box->worldBox[4], 5);
}

}  // namespace
