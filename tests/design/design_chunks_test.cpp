// The design document's chunks "CRED", "LAYR" and "TRAC": exact bytes, round
// trips, damaged chunks, cancel, and writes that fail part-way.
#include "design/design_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/service_fakes.h"
#include "core/stream.h"
#include "design/design_object.h"
#include "design/layer.h"
#include "design/trace_layer.h"
#include "platform/headless.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"
#include "tests/document/chunk_bytes.h"
#include "tests/world/design_fixture.h"

using design_fixture::AddBox;
using design_fixture::AddGroup;
using namespace chunk_bytes;

namespace {

// A layer body: the name (length byte, characters), the colour as
// 0x00RRGGBB (black), the file flag word.
Bytes LayerBody(const char* name, uint16_t fileFlags) {
    Bytes b = Bytes{uint8_t(std::strlen(name))} + Text(name);
    return b + U32(0) + U16(fileFlags);
}

// Fails only the n-th write (from 0), as a transient failure would; every
// other write goes through.
class OneFailureStream : public O_Stream {
public:
    int32_t failAt = -1;
    int32_t writes = 0;
    int16_t Transfer(void* bytes, int32_t count) override {
        if (GetMode() != STREAM_READ && writes++ == failAt) return STREAM_NO_MEMORY;
        return O_Stream::Transfer(bytes, count);
    }
};

// A writer fed to the part, failing once at every possible write in turn:
// each run must report a failure.
void ExpectEveryFailureReported(DesignDocumentParts* parts, int16_t (*writer)(DesignDocumentParts*, O_Stream*)) {
    OneFailureStream* counter = new OneFailureStream;
    counter->Init(STREAM_WRITE);
    ASSERT_EQ(writer(parts, counter), 0);
    const int32_t writes = counter->writes;
    counter->Destroy();
    for (int32_t n = 0; n < writes; ++n) {
        OneFailureStream* s = new OneFailureStream;
        s->Init(STREAM_WRITE);
        s->failAt = n;
        EXPECT_NE(writer(parts, s), 0) << "failing write " << n;
        s->Destroy();
    }
}

// A file object of the trace layers that always resolves: its reference is
// one word, and its type is BMP.
struct FakeFile : O_Object {};
O_Object* NewFakeFile() { return new FakeFile; }
void DestroyFakeFile(O_Object* f) { f->Destroy(); }
int16_t FakeReference(O_Object*, O_Stream* s) {
    uint16_t word = 0x4242;
    int16_t r = s->TransferValue(&word, VALUE_WORD);
    return r != 0 ? r : (word == 0x4242 ? 0 : -1);
}
uint32_t FakeType(O_Object*) { return TRACE_TYPE_BMP; }

class DesignChunksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HeadlessStart(64, 48, gdi::PixelFormat::Bgrx32));
        InstallRasterServices(DefaultRasterServices());
        CreateAppPalette();
        BuildDeviceList();
        world = new O_DesignWorld;
        ASSERT_EQ(world->Init(nullptr), 0);
        ASSERT_EQ(DesignPartsInit(&parts, nullptr), 0);
        parts.traceContainer = AddGroup(world->root);
        parts.traceContainer->MakePlaceholder();
        TraceFileServiceTable table{};
        table.newFile = NewFakeFile;
        table.destroyFile = DestroyFakeFile;
        table.transferReference = FakeReference;
        table.getTypeCode = FakeType;
        previousFiles = InstallTraceFileServices(table);
    }
    void TearDown() override {
        DesignPartsDestroy(&parts);
        world->Delete();
        InstallTraceFileServices(previousFiles);
        DestroyDeviceList();
        DeleteAppPalette();
    }
    O_Layer* AddLayer(const char* name, uint16_t flags = LAYER_NEW_FLAGS) {
        O_Layer* layer = new O_Layer;
        layer->Init(name);
        layer->SetFlag(0xFFFF, 0);
        layer->SetFlag(flags, 1);
        parts.layers->Append(&layer);
        return layer;
    }
    O_Layer* LayerAt(int32_t i) {
        O_Layer* l = nullptr;
        parts.layers->Get(i, &l);
        return l;
    }
    void SetText(const char* text) {
        O_Array* a = new O_Array;
        a->Init(0, 1, 16);
        for (const char* c = text; *c; ++c) a->Append(c);
        parts.creditsText = a;
    }
    std::string TextOf() const {
        const O_Array* a = parts.creditsText;
        return a ? std::string(static_cast<const char*>(a->Data()), size_t(a->Count())) : "<none>";
    }
    // A trace record whose group holds boxes in the order given, attached.
    TraceLayer* AddTrace(int boxes) {
        TraceLayer* record = NewTraceLayerRecord(&parts);
        record->SetFile(NewFakeFile());
        for (int i = 0; i < boxes; ++i) AddBox(record->GetGroup(), i * 2, 0, 0, i * 2 + 1, 1, 1);
        parts.traceLayers->Append(&record);
        TraceLayerObject(&parts, record);
        return record;
    }
    int16_t Write(int16_t (*writer)(DesignDocumentParts*, O_Stream*), Bytes* out) {
        O_Stream* s = Writer();
        int16_t r = writer(&parts, s);
        *out = Contents(s);
        s->Destroy();
        return r;
    }
    // Reads every chunk of the bytes through the document's dispatch.
    int16_t ReadAll(const Bytes& bytes) {
        O_Stream* s = Reader(bytes);
        int16_t result = 0;
        while (result == 0) {
            uint32_t tag = s->ReadChunkHeader();
            if (!tag) break;
            result = ReadDesignChunk(&parts, s, tag);
            s->EndChunk();
        }
        s->Destroy();
        return result;
    }

    O_DesignWorld* world = nullptr;
    DesignDocumentParts parts{};
    TraceFileServiceTable previousFiles{};
};

TEST_F(DesignChunksTest, NoCreditsWriteNothing) {
    Bytes out;
    EXPECT_EQ(Write(WriteCredits, &out), 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(DesignChunksTest, CreditsTextIsItsBytesWithoutLengthOrTerminator) {
    SetText("hello");
    Bytes out;
    ASSERT_EQ(Write(WriteCredits, &out), 0);
    EXPECT_EQ(out, Chunk("CRED", Chunk("TEXT", Text("hello"))));

    parts.creditsText->Destroy();
    parts.creditsText = nullptr;
    ScopedServiceFakes fakes;
    ASSERT_EQ(ReadAll(out), 0);
    EXPECT_EQ(TextOf(), "hello");
}

TEST_F(DesignChunksTest, CreditsPictureAndTextRoundTrip) {
    const Colour red{0xFFFF, 0, 0};
    parts.creditsPicture = new O_Offscreen;
    ASSERT_EQ(parts.creditsPicture->Init({0, 0, 6, 4}, -1, &red), 0);
    SetText("by us");
    Bytes out;
    ASSERT_EQ(Write(WriteCredits, &out), 0);
    ASSERT_GT(out.size(), 16u);
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 12), Text("BMAP"));

    DesignPartsDestroy(&parts);
    O_DesignObject* container = parts.traceContainer;
    ASSERT_EQ(DesignPartsInit(&parts, nullptr), 0);
    parts.traceContainer = container;
    ScopedServiceFakes fakes;
    ASSERT_EQ(ReadAll(out), 0);
    ASSERT_NE(parts.creditsPicture, nullptr);
    EXPECT_EQ(parts.creditsPicture->requested.right, 6);
    EXPECT_EQ(parts.creditsPicture->requested.bottom, 4);
    Colour c{};
    parts.creditsPicture->GetPixel(&c, 2, 2);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0);
    EXPECT_EQ(TextOf(), "by us");
}

TEST_F(DesignChunksTest, DamagedCreditsLeaveNoHalfPictureAndTextOnlyItsRealBytes) {
    ScopedServiceFakes fakes;
    // A picture block cut short is no picture, and does not stop the chunk.
    Bytes damaged = Chunk("CRED", Chunk("BMAP", U16(6) + U16(4)) + Chunk("TEXT", Text("ok")));
    EXPECT_EQ(ReadAll(damaged), 0);
    EXPECT_EQ(parts.creditsPicture, nullptr);
    EXPECT_EQ(TextOf(), "ok");

    // A text whose stored length claims far more than the file holds gets
    // only the bytes there are.
    Bytes huge = Text("CRED") + U32(0x7FFFFFF0) + Text("TEXT") + U32(0x7FFFFFE0) + Text("abc");
    EXPECT_EQ(ReadAll(huge), 0);
    EXPECT_EQ(TextOf(), "abc");
}

TEST_F(DesignChunksTest, CancelWhileReadingCreditsGivesMinusTwo) {
    ScopedServiceFakes fakes;
    fakes->cancelOnAdvance = 1;
    EXPECT_EQ(ReadAll(Chunk("CRED", Chunk("TEXT", Text("x")))), CREDITS_CANCELLED);
    EXPECT_EQ(TextOf(), "<none>");
}

TEST_F(DesignChunksTest, EveryFailedCreditsWriteIsReported) {
    const Colour red{0xFFFF, 0, 0};
    parts.creditsPicture = new O_Offscreen;
    ASSERT_EQ(parts.creditsPicture->Init({0, 0, 6, 4}, -1, &red), 0);
    SetText("tail");
    Bytes whole;
    ASSERT_EQ(Write(WriteCredits, &whole), 0);
    // A disk that fills at any byte, also inside the picture while the text
    // after it would still fit, gives a failure, never a good save.
    for (int32_t limit = 0; limit < int32_t(whole.size()); ++limit) {
        FullDiskStream* s = new FullDiskStream;
        s->Init(STREAM_WRITE);
        s->limit = limit;
        EXPECT_NE(WriteCredits(&parts, s), 0) << "limit " << limit;
        s->Destroy();
    }
    // A picture that fails while the text after it is written whole is still
    // a failed save.
    ExpectEveryFailureReported(&parts, WriteCredits);
}

TEST_F(DesignChunksTest, LayersWithoutTraceLayersAndTheirIndices) {
    O_Layer* a = AddLayer("A");
    AddLayer("T", LAYER_NEW_FLAGS | LAYER_TRACE);
    O_Layer* b = AddLayer("B", LAYER_LOCKED | LAYER_FEATURES);
    Bytes out;
    ASSERT_EQ(Write(WriteLayers, &out), 0);
    // Colours of the layer list: own colours off (0x01 clear), so each file
    // flag word says not locked 0x02, not hidden 0x04, features 0x08.
    EXPECT_EQ(out, Chunk("LAYR", U16(2) + LayerBody("A", 0x0E) + LayerBody("B", 0x1D)));
    EXPECT_EQ(a->GetIndex(), 0);
    EXPECT_EQ(b->GetIndex(), 1);

    EmptyLayerList(&parts);
    ASSERT_EQ(ReadAll(out), 0);
    ASSERT_EQ(parts.layers->Count(), 2);
    EXPECT_STREQ(LayerAt(0)->Name(), "A");
    EXPECT_EQ(LayerAt(0)->selected, 1);
    EXPECT_STREQ(LayerAt(1)->Name(), "B");
    EXPECT_EQ(LayerAt(1)->GetFlags(), LAYER_LOCKED | LAYER_FEATURES);
    EXPECT_EQ(LayerAt(1)->selected, 0);
}

TEST_F(DesignChunksTest, LayerReadsTable) {
    struct Case {
        const char* name;
        Bytes bytes;
        int16_t result;
        int32_t count;
    };
    const Case cases[] = {
        {"no layers", Chunk("LAYR", U16(0)), 0, 0},
        // A list that claims three layers but holds one keeps the one.
        {"short list", Chunk("LAYR", U16(3) + LayerBody("A", 0x0E)), STREAM_SHORT, 1},
        {"no count", Chunk("LAYR", {}), STREAM_SHORT, 1},
        // Only the first list of a file counts: the objects read so far
        // point at its layers.
        {"second list", Chunk("LAYR", U16(1) + LayerBody("A", 0x0E)) + Chunk("LAYR", U16(0)), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyLayerList(&parts);
        AddLayer("old");
        DesignChunksBeginRead(&parts);
        EXPECT_EQ(ReadAll(c.bytes), c.result);
        EXPECT_EQ(parts.layers->Count(), c.count);
    }
}

TEST_F(DesignChunksTest, LayerWritesStopAtTheFirstFailure) {
    AddLayer("A");
    AddLayer("B");
    AddTrace(1);
    Bytes whole;
    ASSERT_EQ(Write(WriteLayers, &whole), 0);
    for (int32_t limit = 0; limit < int32_t(whole.size()); ++limit) {
        FullDiskStream* s = new FullDiskStream;
        s->Init(STREAM_WRITE);
        s->limit = limit;
        EXPECT_NE(WriteLayers(&parts, s), 0) << "limit " << limit;
        s->Destroy();
    }
    ExpectEveryFailureReported(&parts, WriteLayers);
}

TEST_F(DesignChunksTest, DetachedTraceGroupsAreNotWritten) {
    TraceLayer* kept = AddTrace(1);
    TraceLayer* detached = AddTrace(1);
    O_Object3D::DetachChild(parts.traceContainer, detached->GetGroup());
    Bytes out;
    ASSERT_EQ(Write(WriteLayers, &out), 0);
    O_Stream* s = Reader(out);
    int traces = 0;
    while (uint32_t tag = s->ReadChunkHeader()) {
        if (tag == TAG_TRAC) ++traces;
        s->EndChunk();
    }
    s->Destroy();
    EXPECT_EQ(traces, 1);
    (void)kept;
    // The detached group is the record's again: freeing the record frees it.
    parts.traceLayers->Delete(1);
    FreeTraceLayerRecord(detached);
}

TEST_F(DesignChunksTest, TraceLayersReadBackAndBadOnesAreDropped) {
    AddTrace(0);
    Bytes out;
    ASSERT_EQ(Write(WriteLayers, &out), 0);
    const Bytes bad = Chunk("TRAC", U16(7));
    // Two good trace layers around a bad one: the bad one is dropped and the
    // reading goes on.
    Bytes file = out + bad + out;

    DesignPartsDestroy(&parts);
    O_DesignObject* container = parts.traceContainer;
    ASSERT_EQ(DesignPartsInit(&parts, nullptr), 0);
    parts.traceContainer = container;
    EXPECT_EQ(ReadAll(file), 0);
    EXPECT_EQ(parts.traceLayers->Count(), 2);
}

TEST_F(DesignChunksTest, TraceChildrenAreReversedAtReadAndAgainWhenShown) {
    TraceLayer* record = NewTraceLayerRecord(&parts);
    O_Object3D* group = record->GetGroup();
    O_Object3D* first = AddBox(group, 0, 0, 0, 1, 1, 1);
    O_Object3D* second = AddBox(group, 2, 0, 0, 3, 1, 1);
    ShowTraceLayer(&parts, record);
    EXPECT_EQ(group->Child(0), second);
    ShowTraceLayer(&parts, record);
    EXPECT_EQ(group->Child(0), first);
    ShowTraceLayer(&parts, nullptr);
    FreeTraceLayerRecord(record);
}

TEST_F(DesignChunksTest, NewTraceRecordEmptiesTheAddedObjects) {
    O_Object3D* some = world->root;
    parts.addedObjects->Append(&some);
    TraceLayer* record = NewTraceLayerRecord(&parts);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(parts.addedObjects->Count(), 0);
    EXPECT_TRUE(static_cast<O_DesignObject*>(record->GetGroup())->IsGroup());
    FreeTraceLayerRecord(record);
}

}  // namespace
