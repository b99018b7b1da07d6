/*
 * Writes trace layers to memory streams and reads them back, with attention to what happens when
 * the source file is missing or has the wrong type. File access, questions and alerts go through a
 * service table, replaced here by fakes that act on one global record, so no disk or dialog is
 * needed. A test sets the answers in that record, runs Serialize and then checks the result
 * together with the recorded calls. The stream holds 12 bytes of view direction followed by "POSN"
 * and "FILE" chunks.
 */
#include "design/trace_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/placement.h"
#include "core/stream.h"
#include "world/object3d.h"
#include "world/world.h"

namespace {

// Fixed has 16 fraction bits, so F(2.5) is 163840 and F(-1) has the bits 0xFFFF0000.
constexpr Fixed F(double v) { return Fixed(v * 65536.0); }
constexpr uint32_t FPTH = 0x46505448;

// A file object that is only a name; "FPTH" holds the name's bytes.
struct FakeFile : O_Object {
    std::string name;
};

// The first three fields are answers set by a test: the names that exist, the reply to the
// question (0 forgets, 1 locates) and the file then picked, empty for a cancel. The others record
// what the services were asked to do.
struct Fakes {
    std::set<std::string> existing;
    int16_t locate = 0;
    std::string located;
    int made = 0, destroyed = 0, questions = 0, alerts = 0;
    std::string lastMessage;
} fakes;

std::string Extension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// The entries are matched to the table's fields by position, so their order must follow its
// declaration.
const TraceFileServiceTable FAKE_TABLE = {
    [] () -> O_Object* { ++fakes.made; return new FakeFile; },
    [](O_Object* f) { ++fakes.destroyed; f->Destroy(); },
    [](O_Object*, O_Stream*) {},
    [](O_Object* f, O_Stream* s) -> int16_t {
        FakeFile* file = static_cast<FakeFile*>(f);
        // One function serves both directions, and the stream's mode decides which.
        if (s->GetMode() != STREAM_READ) {
            s->BeginChunk(FPTH);
            s->Transfer(file->name.data(), int32_t(file->name.size()));
            return s->EndChunk();
        }
        if (s->ReadChunkHeader() != FPTH) return -1;
        char buffer[300] = {};
        int32_t n = s->ChunkBytesLeft();
        // The buffer is zeroed and one byte longer than the most that is read, so the name always
        // ends in a zero. EndChunk passes over the rest.
        if (n > 299) n = 299;
        s->Transfer(buffer, n);
        s->EndChunk();
        // The name is kept even when the file does not exist, so that the question can still
        // mention it.
        file->name = buffer;
        return fakes.existing.count(file->name) ? 0 : -1;
    },
    [](O_Object* f, char* out, int32_t capacity) {
        snprintf(out, size_t(capacity), "%s", static_cast<FakeFile*>(f)->name.c_str());
    },
    [](O_Object* f) -> uint32_t {
        std::string e = Extension(static_cast<FakeFile*>(f)->name);
        uint32_t code = 0;
        // Packs the first three letters of the extension from the top byte down and leaves the
        // lowest byte zero: "BMP" gives 0x424D5000. Shorter extensions are filled up with zeros.
        for (size_t i = 0; i < 3; ++i) code |= uint32_t(i < e.size() ? uint8_t(e[i]) : 0) << (24 - 8 * i);
        return code;
    },
    [](const char* message) -> int16_t {
        ++fakes.questions;
        fakes.lastMessage = message;
        return fakes.locate;
    },
    [](O_Object* f, const char* title) -> int16_t {
        fakes.lastMessage = title;
        // A cancel returns 1 and leaves the stored name alone.
        if (fakes.located.empty()) return 1;
        static_cast<FakeFile*>(f)->name = fakes.located;
        return 0;
    },
    [](const char* text) { ++fakes.alerts, fakes.lastMessage = text; },
};

class TraceTest : public testing::Test {
protected:
    void SetUp() override {
        fakes = Fakes{};
        // Installing hands back the table that was in place, and TearDown restores it so that the
        // fakes do not outlive the test.
        previous = InstallTraceFileServices(FAKE_TABLE);
        world = new O_World;
        world->Init(nullptr);
    }
    void TearDown() override {
        InstallTraceFileServices(previous);
        world->Delete();
    }
    O_Object3D* NewGroup() {
        O_Object3D* g = world->CreateObject();
        g->Init(world);
        g->MakeGroup();
        O_Object3D::AttachChild(world->root, g);
        return g;
    }
    // Builds a layer whose values differ from the defaults, so that reading them back proves
    // something. The file is made here and not by the service, so it does not add to the made
    // count, but the layer owns it and its destruction is counted. A null name gives a layer
    // without a source.
    TraceLayer* Saved(const char* name) {
        TraceLayer* t = TraceLayer::New();
        t->SetGroup(NewGroup());
        t->group->localPlacement->SetPosition({F(3), F(4), F(5)});
        t->SetViewDirection({0, F(-1), 0});
        t->SetScale(F(2.5));
        if (name) {
            FakeFile* f = new FakeFile;
            f->name = name;
            t->SetFile(f);
        }
        return t;
    }
    // Returns the stream already rewound for reading; the caller destroys it.
    O_Stream* Write(TraceLayer* t) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        EXPECT_EQ(t->Serialize(s), 0);
        s->SetMode(STREAM_READ);
        s->SetPosition(0);
        return s;
    }
    std::vector<uint8_t> Bytes(O_Stream* s) {
        int32_t n = 0;
        s->GetLength(&n);
        const uint8_t* p = static_cast<const uint8_t*>(s->Buffer()->Data());
        return std::vector<uint8_t>(p, p + n);
    }
    O_Stream* Reader(const std::vector<uint8_t>& bytes) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        // An empty vector may have no data pointer, so the transfer is left out; the first round
        // of the damage test comes through here with no bytes.
        if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        s->SetMode(STREAM_READ);
        s->SetPosition(0);
        return s;
    }
    TraceFileServiceTable previous{};
    O_World* world = nullptr;
};

TEST_F(TraceTest, RoundTripWithoutAQuestion) {
    TraceLayer* saved = Saved("PLAN.BMP");
    fakes.existing.insert("PLAN.BMP");
    O_Stream* s = Write(saved);
    std::vector<uint8_t> b = Bytes(s);
    // View direction, then "POSN" with its 48-byte body, then "FILE".
    ASSERT_GE(b.size(), 12u + 56u + 8u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 12),
              (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "POSN");
    EXPECT_EQ(std::string(b.begin() + 68, b.begin() + 72), "FILE");

    TraceLayer* read = TraceLayer::New();
    read->SetGroup(NewGroup());
    EXPECT_EQ(read->Serialize(s), 0);
    Vec3 d;
    read->GetViewDirection(&d);
    EXPECT_EQ(d, (Vec3{0, F(-1), 0}));
    EXPECT_EQ(read->GetScale(), FIXED_ONE);  // the import scale is not saved
    EXPECT_EQ(read->group->localPlacement->GetPosition(), (Vec3{F(3), F(4), F(5)}));
    ASSERT_NE(read->GetFile(), nullptr);
    EXPECT_EQ(static_cast<FakeFile*>(read->GetFile())->name, "PLAN.BMP");
    EXPECT_EQ(fakes.questions, 0);
    s->Destroy();
    read->Destroy();
    saved->Destroy();
    EXPECT_EQ(fakes.destroyed, 2);  // each record destroys its own file
}

TEST_F(TraceTest, FileBeforePositionReadsTheSame) {
    TraceLayer* saved = Saved("A.DXF");
    fakes.existing.insert("A.DXF");
    O_Stream* s = Write(saved);
    std::vector<uint8_t> b = Bytes(s);
    // Move the "POSN" chunk (bytes 12..68) after the "FILE" chunk.
    std::vector<uint8_t> swapped(b.begin(), b.begin() + 12);
    // The view direction has no header to be recognised by, so it must stay in front; the two
    // chunks are found by their tags.
    swapped.insert(swapped.end(), b.begin() + 68, b.end());
    swapped.insert(swapped.end(), b.begin() + 12, b.begin() + 68);
    O_Stream* r = Reader(swapped);
    TraceLayer* read = TraceLayer::New();
    read->SetGroup(NewGroup());
    EXPECT_EQ(read->Serialize(r), 0);
    EXPECT_EQ(read->group->localPlacement->GetPosition(), (Vec3{F(3), F(4), F(5)}));
    EXPECT_EQ(static_cast<FakeFile*>(read->GetFile())->name, "A.DXF");
    r->Destroy();
    s->Destroy();
    read->Destroy();
    saved->Destroy();
}

TEST_F(TraceTest, NoSourceIsNeitherWrittenNorKept) {
    TraceLayer* saved = Saved(nullptr);
    O_Stream* s = Write(saved);
    EXPECT_EQ(Bytes(s).size(), 12u + 56u);  // no "FILE" chunk
    TraceLayer* read = TraceLayer::New();
    read->SetGroup(NewGroup());
    // A stream without a reference counts as a failure, though everything in front of it can be
    // read.
    EXPECT_EQ(read->Serialize(s), -1);
    EXPECT_EQ(read->GetFile(), nullptr);
    s->Destroy();
    read->Destroy();
    saved->Destroy();
}

TEST_F(TraceTest, SecondReferenceReplacesTheFirst) {
    TraceLayer* saved = Saved("ONE.BMP");
    fakes.existing = {"ONE.BMP", "TWO.TIF"};
    O_Stream* s = Write(saved);
    std::vector<uint8_t> b = Bytes(s);
    // Writing the same layer again under another name and adding its bytes from 68 on gives a
    // stream with two "FILE" chunks.
    static_cast<FakeFile*>(saved->file)->name = "TWO.TIF";
    O_Stream* s2 = Write(saved);
    std::vector<uint8_t> b2 = Bytes(s2);
    b.insert(b.end(), b2.begin() + 68, b2.end());
    O_Stream* r = Reader(b);
    TraceLayer* read = TraceLayer::New();
    EXPECT_EQ(read->Serialize(r), 0);  // no group: the placement is read and dropped
    EXPECT_EQ(static_cast<FakeFile*>(read->GetFile())->name, "TWO.TIF");
    // Reading makes one file object for each "FILE" chunk. The first is destroyed when the second
    // takes its place, and the second goes with the layer.
    EXPECT_EQ(fakes.made, 2);
    EXPECT_EQ(fakes.destroyed, 1);
    read->Destroy();
    EXPECT_EQ(fakes.destroyed, 2);
    r->Destroy();
    s->Destroy();
    s2->Destroy();
    saved->Destroy();
}

TEST_F(TraceTest, MissingSourcesAndTypes) {
    struct Case {
        const char* stored;
        int16_t locate;
        const char* located;
        int16_t result;
        int questions, alerts;
    };
    // "HERE.TIF" is not among the existing names and still succeeds: a file that was picked is not
    // looked up again, but its type is checked, as the last case shows with one question and then
    // one alert.
    const Case cases[] = {
        {"GONE.BMP", 0, "", -1, 1, 0},         // Forget
        {"GONE.BMP", 1, "", -1, 1, 0},         // Locate, then cancel
        {"GONE.BMP", 1, "HERE.TIF", 0, 1, 0},  // Locate a file
        {"HERE.PCX", 0, "", -1, 0, 1},         // found, but no trace type
        {"GONE.BMP", 1, "HERE.GIF", -1, 1, 1},
    };
    for (const Case& c : cases) {
        // The counts belong to a single case, so the whole record starts afresh.
        fakes = Fakes{};
        fakes.existing = {"HERE.PCX"};
        fakes.locate = c.locate;
        fakes.located = c.located;
        TraceLayer* saved = Saved(c.stored);
        O_Stream* s = Write(saved);
        TraceLayer* read = TraceLayer::New();
        EXPECT_EQ(read->Serialize(s), c.result) << c.stored << c.located;
        EXPECT_EQ(fakes.questions, c.questions) << c.stored << c.located;
        EXPECT_EQ(fakes.alerts, c.alerts) << c.stored << c.located;
        s->Destroy();
        read->Destroy();
        saved->Destroy();
    }
    // Left over from the last case, where the alert came after the title of the file dialog and
    // replaced it.
    EXPECT_EQ(fakes.lastMessage, "\"HERE.GIF\" does not have a valid filetype and cannot be loaded.");
}

TEST_F(TraceTest, LongNamesAreCutInMessages) {
    // 250 characters still fit the fake's buffer, so the name is read whole and any cut happens
    // where the message is built. With no file picked, the read ends as a cancel and the last
    // message is the dialog's title.
    TraceLayer* saved = Saved(std::string(250, 'x').c_str());
    fakes.locate = 1;
    O_Stream* s = Write(saved);
    TraceLayer* read = TraceLayer::New();
    EXPECT_EQ(read->Serialize(s), -1);
    EXPECT_LT(fakes.lastMessage.size(), 200u);
    EXPECT_EQ(fakes.lastMessage.rfind("Locate ", 0), 0u);
    s->Destroy();
    read->Destroy();
    saved->Destroy();
}

TEST_F(TraceTest, AnyBytesGiveAResult) {
    fakes.existing = {"A.BMP"};
    TraceLayer* saved = Saved("A.BMP");
    O_Stream* s = Write(saved);
    const std::vector<uint8_t> good = Bytes(s);
    s->Destroy();
    saved->Destroy();
    // The fixed seed damages the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> b = good;
        // The first rounds cut the stream to 0, 1, 2 and more bytes until each shorter length has
        // been tried; the later ones keep the length and overwrite up to four bytes.
        if (round < int(good.size())) {
            b.resize(size_t(round));
        } else {
            for (int k = 0; k < 4; ++k) b[random() % b.size()] = uint8_t(random());
        }
        O_Stream* r = Reader(b);
        TraceLayer* read = TraceLayer::New();
        read->SetGroup(NewGroup());
        int16_t result = read->Serialize(r);
        // 12 bytes of direction and 56 of "POSN" make 68, so a shorter stream has no reference and
        // must fail. Later rounds may give any result, as long as the call returns.
        if (round < 68) EXPECT_NE(result, 0) << round;  // cut before the reference
        read->Destroy();
        r->Destroy();
    }
}

}  // namespace
