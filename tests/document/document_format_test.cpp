// A document model saved and read through its Serialize: the same bytes
// again after a round trip, the subclass's own chunks in their places, and
// the load notices reaching the document.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/service_fakes.h"
#include "core/stream.h"
#include "document/document.h"
#include "document/native_format.h"
#include "document/preferences.h"
#include "platform/kernel.h"
#include "tests/document/chunk_bytes.h"
#include "world/object3d.h"
#include "world/world.h"

namespace {

using namespace chunk_bytes;

// A document with a head chunk of its own and a reader that keeps the tags
// it was handed.
class ChunkDocument : public O_Document {
public:
    // Writes a chunk with an empty body. Any result other than 0 is an error passed back to the
    // saver, and the chunk is then not ended.
    int16_t WriteHeadChunks(O_Stream* s) override {
        int16_t r = s->BeginChunk(MakeTag("MINE"));
        return r ? r : s->EndChunk();
    }
    int16_t ReadExtraChunk(O_Stream*, uint32_t tag) override {
        extra.push_back(tag);
        return 0;
    }
    // Notes the notice as "type,reason" and still passes it on, so the document behaves as it
    // would without the recording.
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t x) override {
        notices.push_back(std::to_string(type) + "," + std::to_string(reason));
        O_Document::Broadcast(sender, type, reason, x);
    }
    std::vector<uint32_t> extra;
    std::vector<std::string> notices;
};

// Takes corners in whole units and shifts them to 16.16 fixed point, so 2 becomes 0x20000. The
// slab is one unit thick.
void AddBox(O_Object3D* parent, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    O_World* world = parent->world;
    O_Object3D* box = world->CreateObject();
    box->Init(world);
    O_Array* outline = new O_Array;
    outline->Init(0, sizeof(Vec2), 4);
    const Vec2 corners[4] = {{x0 << 16, y0 << 16}, {x0 << 16, y1 << 16}, {x1 << 16, y1 << 16}, {x1 << 16, y0 << 16}};
    for (const Vec2& c : corners) outline->Append(&c);
    box->MakePrism(3, SHAPE_SLAB, outline, 0, 1 << 16);
    // The outline still belongs to this function after MakePrism and is destroyed here.
    outline->Destroy();
    O_Object3D::AttachChild(parent, box);
}

class DocumentFormatTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zs_docfmt_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Documents made by the tests see the scratch folder as the Windows directory. TearDown
        // lifts the override before it deletes the folder.
        SetWindowsDirectoryOverride(dir.c_str());
    }
    void TearDown() override {
        SetWindowsDirectoryOverride(nullptr);
        std::filesystem::remove_all(dir);
    }
    Bytes Write(O_Document* d) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        EXPECT_EQ(d->Serialize(s), 0);
        // Contents copies the bytes out, so they outlive the stream destroyed next.
        Bytes out = Contents(s);
        s->Destroy();
        return out;
    }
    std::string dir;
    ScopedServiceFakes fakes;
};

TEST_F(DocumentFormatTest, SavedReadAndSavedAgainGivesTheSameBytes) {
    ChunkDocument* first = new ChunkDocument;
    first->Init(nullptr);
    AddBox(first->Root(), 0, 0, 2, 3);
    AddBox(first->Root(), 4, 4, 6, 9);
    const Bytes written = Write(first);
    // Stops the test before the checks below build iterators up to byte 28 of too short a file.
    ASSERT_GE(written.size(), 32u);
    // The outer tag and size take bytes 0 to 7, so the form type starts at 8. "VERS" follows at 12
    // with its tag, size and four-byte body, which puts the next chunk at 24.
    EXPECT_EQ(std::string(written.begin() + 8, written.begin() + 12), "TMDL");
    // The document's head chunk follows "VERS".
    EXPECT_EQ(std::string(written.begin() + 24, written.begin() + 28), "MINE");

    ChunkDocument* second = new ChunkDocument;
    second->Init(nullptr);
    // Drops whatever Init sent, so the list below holds the notices of the load alone.
    second->notices.clear();
    O_Stream* in = new O_Stream;
    in->Init(STREAM_WRITE);
    in->Transfer(const_cast<uint8_t*>(written.data()), int32_t(written.size()));
    in->SetMode(STREAM_READ);
    // Filling the stream left its position at the end. Without the rewind the reader would find
    // nothing.
    in->SetPosition(0);
    ASSERT_EQ(second->Serialize(in), 0);
    in->Destroy();
    EXPECT_EQ(second->Root()->ChildCount(), 2);
    // Only the subclass's own tag is handed on; the standard chunks are taken by the reader
    // itself.
    ASSERT_EQ(second->extra.size(), 1u);
    EXPECT_EQ(second->extra[0], MakeTag("MINE"));
    EXPECT_EQ(second->notices, (std::vector<std::string>{"4,1027", "1,1027"}));
    // Equal bytes cover more than the child count: the shapes, their order and the subclass's
    // chunk must all have survived the load.
    EXPECT_EQ(Write(second), written);
    first->Destroy();
    second->Destroy();
}

TEST_F(DocumentFormatTest, AFailedReadGetsTheNewDocumentNotice) {
    ChunkDocument* d = new ChunkDocument;
    d->Init(nullptr);
    d->notices.clear();
    // A version the reader does not take.
    const uint8_t bytes[] = {'F', 'O', 'R', 'M', 0, 0, 0, 16, 'T', 'M', 'D', 'L',
                             'V', 'E', 'R', 'S', 0, 0, 0, 4,  2,   0,   0,   0};
    O_Stream* in = new O_Stream;
    in->Init(STREAM_WRITE);
    // The form's size of 16 matches its contents: four bytes of type, then "VERS" with eight bytes
    // of header and four of body. The version is thus the one thing for the reader to refuse.
    in->Transfer(const_cast<uint8_t*>(bytes), int32_t(sizeof bytes));
    in->SetMode(STREAM_READ);
    in->SetPosition(0);
    EXPECT_EQ(d->Serialize(in), FORMAT_BAD_VERSION);
    in->Destroy();
    // The first notice is the same as after a good load. Only the reason in the second differs,
    // 1028 in place of 1027.
    EXPECT_EQ(d->notices, (std::vector<std::string>{"4,1027", "1,1028"}));
    d->Destroy();
}

}  // namespace
