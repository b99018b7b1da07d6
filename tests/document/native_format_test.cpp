// The native document FORM "TMDL": exact bytes of the envelope and chunk
// order, round trips of a world, the version rule, the preference chunks'
// order rule, the notices around a read, damaged files and failed writes.
#include "document/native_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/service_fakes.h"
#include "core/stream.h"
#include "document/preferences.h"
#include "tests/document/chunk_bytes.h"
#include "world/object3d.h"
#include "world/world.h"

namespace {

using namespace chunk_bytes;

Bytes Form(const Bytes& body) { return Chunk("FORM", Text("TMDL") + body); }
Bytes Vers(uint32_t v) { return Chunk("VERS", U32(v)); }

// A document whose hooks write one small chunk body each and record, in
// order, what the format asked of them.
struct FakeDocument {
    std::string calls;
    O_World* world = nullptr;
    int16_t prefResult = 0;      // what reading "PREF" answers
    int16_t headResult = 0;      // what writing the head chunks answers
    std::string compactFrom;     // which chunk the compact options came from
    std::vector<uint32_t> extraTags;

    static FakeDocument* Of(void* d) { return static_cast<FakeDocument*>(d); }

    static int16_t Marked(O_Stream* s, char mark) {
        if (s->GetMode() == STREAM_WRITE) return s->Transfer(&mark, 1);
        char got = 0;
        return s->Transfer(&got, 1);
    }
    DocumentFormat Format() {
        DocumentFormat f{};
        f.document = this;
        f.root = world ? world->root : nullptr;
        f.writeHeadChunks = [](void* d, O_Stream* s) -> int16_t {
            Of(d)->calls += "H";
            if (Of(d)->headResult) return Of(d)->headResult;
            int16_t r = s->BeginChunk(MakeTag("HEAD"));
            return r ? r : s->EndChunk();
        };
        f.writeTailChunks = [](void* d, O_Stream* s) -> int16_t {
            Of(d)->calls += "T";
            int16_t r = s->BeginChunk(MakeTag("TAIL"));
            return r ? r : s->EndChunk();
        };
        f.readExtraChunk = [](void* d, O_Stream*, uint32_t tag) -> int16_t {
            Of(d)->extraTags.push_back(tag);
            return 0;
        };
        f.storeWindowPlacement = [](void* d) { Of(d)->calls += "W"; };
        f.transferPreferences = [](void* d, O_Stream* s) -> int16_t {
            Of(d)->calls += "P";
            if (s->GetMode() == STREAM_READ) {
                Of(d)->compactFrom = "PREF";
                if (Of(d)->prefResult) return Of(d)->prefResult;
            }
            return Marked(s, 'p');
        };
        f.transferCompactPrefs = [](void* d, O_Stream* s) -> int16_t {
            Of(d)->calls += "C";
            if (s->GetMode() == STREAM_READ) Of(d)->compactFrom = "CPRF";
            return Marked(s, 'c');
        };
        f.transferObserver = [](void* d, O_Stream* s) -> int16_t {
            Of(d)->calls += "O";
            return Marked(s, 'o');
        };
        f.relocateObserver = [](void* d) { Of(d)->calls += "R"; };
        f.broadcast = [](void* d, int16_t type, int16_t reason) {
            Of(d)->calls += "(" + std::to_string(type) + "," + std::to_string(reason) + ")";
        };
        return f;
    }
    int16_t Write(Bytes* out) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        int16_t r = SerializeDocument(Format(), s);
        *out = Contents(s);
        s->Destroy();
        return r;
    }
    int16_t Read(const Bytes& bytes) {
        O_Stream* s = Reader(bytes);
        int16_t r = SerializeDocument(Format(), s);
        s->Destroy();
        return r;
    }
};

// A slab box under the parent, between whole-unit corners.
O_Object3D* AddBox(O_Object3D* parent, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z1) {
    O_World* world = parent->world;
    O_Object3D* box = world->CreateObject();
    box->Init(world);
    O_Array* outline = new O_Array;
    outline->Init(0, sizeof(Vec2), 4);
    const Vec2 corners[4] = {{x0 << 16, y0 << 16}, {x0 << 16, y1 << 16}, {x1 << 16, y1 << 16}, {x1 << 16, y0 << 16}};
    for (const Vec2& c : corners) outline->Append(&c);
    box->MakePrism(3, SHAPE_SLAB, outline, 0, z1 << 16);
    outline->Destroy();
    O_Object3D::AttachChild(parent, box);
    return box;
}

O_World* NewWorld() {
    O_World* world = new O_World;
    world->Init(nullptr);
    return world;
}

TEST(NativeFormat, WrittenLayoutIsExact) {
    FakeDocument doc;
    Bytes out;
    ASSERT_EQ(doc.Write(&out), 0);
    const Bytes expected = Form(Vers(0x01000000) + Chunk("HEAD", {}) + Chunk("PREF", Text("p")) +
                                Chunk("CPRF", Text("c")) + Chunk("TPRF", Text("o")) + Chunk("TAIL", {}) +
                                Chunk("ROOT", {}) + Chunk("TXTB", {}));
    EXPECT_EQ(out, expected);
    // The opener recognises a document by its third long.
    ASSERT_GE(out.size(), 24u);
    EXPECT_EQ(Bytes(out.begin() + 8, out.begin() + 12), Text("TMDL"));
    EXPECT_EQ(Bytes(out.begin() + 12, out.begin() + 24), Text("VERS") + U32(4) + U32(0x01000000));
    // The window placements go into the set before it is written.
    EXPECT_EQ(doc.calls, "HWPCOT");
}

TEST(NativeFormat, WorldRoundTripGivesTheSameBytes) {
    ScopedServiceFakes fakes;
    FakeDocument first;
    first.world = NewWorld();
    AddBox(first.world->root, 0, 0, 2, 3, 1);
    AddBox(first.world->root, 5, 5, 7, 9, 4);
    Bytes written;
    ASSERT_EQ(first.Write(&written), 0);

    FakeDocument second;
    second.world = NewWorld();
    ASSERT_EQ(second.Read(written), 0);
    EXPECT_EQ(second.world->root->ChildCount(), 2);
    EXPECT_EQ(second.calls, "(4,1027)PO(1,1027)");
    Bytes again;
    ASSERT_EQ(second.Write(&again), 0);
    EXPECT_EQ(again, written);
    first.world->Delete();
    second.world->Delete();
}

TEST(NativeFormat, PreferencesSetRoundTrip) {
    // The set's own chunks: what one document wrote, another reads and
    // writes again byte for byte.
    O_Preferences* written = NewPreferences();
    O_Preferences* read = NewPreferences();
    ASSERT_NE(written, nullptr);
    ASSERT_NE(read, nullptr);
    written->design->depthFar = {7 << 16, 8 << 16, 9 << 16};
    written->design->defaultColour = {0x1200, 0x3400, 0x5600};
    DocumentFormat f{};
    f.preferences = written;
    O_Stream* out = new O_Stream;
    out->Init(STREAM_WRITE);
    ASSERT_EQ(SerializeDocument(f, out), 0);
    Bytes first = Contents(out);
    out->Destroy();

    f.preferences = read;
    O_Stream* in = Reader(first);
    ASSERT_EQ(SerializeDocument(f, in), 0);
    in->Destroy();
    EXPECT_EQ(read->design->depthFar.y, 8 << 16);
    EXPECT_EQ(read->design->defaultColour.green, 0x3400);
    out = new O_Stream;
    out->Init(STREAM_WRITE);
    ASSERT_EQ(SerializeDocument(f, out), 0);
    EXPECT_EQ(Contents(out), first);
    out->Destroy();
    // The full set sits in "PREF" as a FORM "TPRF".
    ASSERT_GE(first.size(), 44u);
    EXPECT_EQ(Bytes(first.begin() + 24, first.begin() + 28), Text("PREF"));
    EXPECT_EQ(Bytes(first.begin() + 32, first.begin() + 36), Text("FORM"));
    EXPECT_EQ(Bytes(first.begin() + 40, first.begin() + 44), Text("TPRF"));
    DeletePreferences(written);
    DeletePreferences(read);
}

TEST(NativeFormat, VersionRule) {
    struct Case {
        const char* name;
        Bytes body;
        int16_t result;
    };
    const Case cases[] = {
        {"first major 1", Vers(0x01000000), 0},
        {"last minor", Vers(0x01FFFFFF), 0},
        {"major 2", Vers(0x02000000), FORMAT_BAD_VERSION},
        {"major 0", Vers(0x00FFFFFF), FORMAT_BAD_VERSION},
        {"no version", Chunk("TPRF", Text("o")), 0},
        {"version cut short", Chunk("VERS", {1, 0}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument doc;
        EXPECT_EQ(doc.Read(Form(c.body)), c.result);
    }
    // A rejected version stops the reading: the chunks after it are not read.
    FakeDocument doc;
    EXPECT_EQ(doc.Read(Form(Vers(0x02000000) + Chunk("TPRF", Text("o")))), FORMAT_BAD_VERSION);
    EXPECT_EQ(doc.calls, "(4,1027)R(1,1028)");
}

TEST(NativeFormat, CompactPreferencesOnlyWithoutTheFullSetBeforeThem) {
    struct Case {
        const char* name;
        Bytes body;
        const char* from;
        const char* calls;
    };
    const Case cases[] = {
        {"compact alone", Chunk("CPRF", Text("c")), "CPRF", "C"},
        {"full set first", Chunk("PREF", Text("p")) + Chunk("CPRF", Text("c")), "PREF", "P"},
        {"compact first", Chunk("CPRF", Text("c")) + Chunk("PREF", Text("p")), "PREF", "CP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument doc;
        EXPECT_EQ(doc.Read(Form(c.body)), 0);
        EXPECT_EQ(doc.compactFrom, c.from);
        EXPECT_EQ(doc.calls, std::string("(4,1027)") + c.calls + "(1,1027)");
    }
}

TEST(NativeFormat, UnknownChunksGoToTheDocumentAndOtherFormsReadNothing) {
    FakeDocument doc;
    EXPECT_EQ(doc.Read(Form(Chunk("ABCD", Text("xyz")) + Chunk("TPRF", Text("o")))), 0);
    ASSERT_EQ(doc.extraTags.size(), 1u);
    EXPECT_EQ(doc.extraTags[0], MakeTag("ABCD"));
    EXPECT_EQ(doc.calls, "(4,1027)O(1,1027)");

    // Another kind of FORM: nothing read, a success, both notices.
    FakeDocument other;
    EXPECT_EQ(other.Read(Chunk("FORM", Text("ILBM") + Chunk("TPRF", Text("o")))), 0);
    EXPECT_EQ(other.calls, "(4,1027)(1,1027)");

    // Not a FORM at all: -1 and no notice.
    FakeDocument none;
    EXPECT_EQ(none.Read(Chunk("LIST", Text("TMDL"))), FORMAT_NOT_A_FORM);
    EXPECT_EQ(none.Read({}), FORMAT_NOT_A_FORM);
    EXPECT_EQ(none.calls, "");
}

TEST(NativeFormat, OptionalChunksToleratedButCancelAndShortageStop) {
    struct Case {
        int16_t prefResult;
        int16_t result;
    };
    const Case cases[] = {{1, 0}, {-1, 0}, {-2, -2}, {-3, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefResult);
        FakeDocument doc;
        doc.prefResult = c.prefResult;
        EXPECT_EQ(doc.Read(Form(Chunk("PREF", Text("p")) + Chunk("TPRF", Text("o")))), c.result);
        EXPECT_EQ(doc.calls.find('O') != std::string::npos, c.result == 0);
    }
}

TEST(NativeFormat, EveryFailedWriteIsReported) {
    ScopedServiceFakes fakes;
    FakeDocument doc;
    doc.world = NewWorld();
    AddBox(doc.world->root, 0, 0, 2, 3, 1);
    Bytes whole;
    ASSERT_EQ(doc.Write(&whole), 0);
    // The disk fills at any byte: never a good save, the length patches and
    // pad bytes included.
    for (int32_t limit = 0; limit < int32_t(whole.size()); ++limit) {
        FullDiskStream* s = new FullDiskStream;
        s->Init(STREAM_WRITE);
        s->limit = limit;
        EXPECT_NE(SerializeDocument(doc.Format(), s), 0) << "limit " << limit;
        s->Destroy();
    }
    // A failing head chunk writer stops the save with its result.
    doc.headResult = -3;
    Bytes out;
    EXPECT_EQ(doc.Write(&out), -3);
    doc.world->Delete();
}

TEST(NativeFormat, EveryCutOfAFileEndsWithAResult) {
    ScopedServiceFakes fakes;
    FakeDocument doc;
    doc.world = NewWorld();
    AddBox(doc.world->root, 0, 0, 2, 3, 1);
    Bytes whole;
    ASSERT_EQ(doc.Write(&whole), 0);
    for (size_t n = 0; n < whole.size(); ++n) {
        FakeDocument reader;
        reader.world = NewWorld();
        Bytes cut(whole.begin(), whole.begin() + long(n));
        int16_t r = reader.Read(cut);
        // Whatever was read, the load notices end the read.
        if (r != FORMAT_NOT_A_FORM) EXPECT_NE(reader.calls.find("(1,10"), std::string::npos) << n;
        reader.world->Delete();
    }
    doc.world->Delete();
}

}  // namespace

namespace {

// A file cut anywhere inside its FORM is damaged, even where the cut falls
// between two chunks or two objects and what is left reads cleanly.
TEST(NativeFormat, AFileCutShortIsNeverReadAsWhole) {
    ScopedServiceFakes fakes;
    FakeDocument doc;
    doc.world = NewWorld();
    AddBox(doc.world->root, 0, 0, 2, 3, 1);
    AddBox(doc.world->root, 5, 5, 7, 9, 4);
    AddBox(doc.world->root, -4, -4, -1, -2, 2);
    Bytes whole;
    ASSERT_EQ(doc.Write(&whole), 0);
    for (size_t n = 0; n < whole.size(); ++n) {
        FakeDocument reader;
        reader.world = NewWorld();
        EXPECT_NE(reader.Read(Bytes(whole.begin(), whole.begin() + long(n))), 0) << "cut at " << n;
        reader.world->Delete();
    }
    // Bytes after the FORM are not part of it.
    FakeDocument reader;
    reader.world = NewWorld();
    Bytes longer = whole;
    longer.push_back(0);
    EXPECT_EQ(reader.Read(longer), 0);
    EXPECT_EQ(reader.world->root->ChildCount(), 3);
    reader.world->Delete();
    doc.world->Delete();
}

}  // namespace
