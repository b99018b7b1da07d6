// "FPTH" references in the program's path form: components deepest first
// with the drive last, long folder names written whole, and readers that
// answer "not found" for any body that runs past its chunk or would step out
// of its folders.
#include "app/file_reference.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "platform/kernel.h"
#include "tests/app/scratch_folder.h"

namespace {

std::vector<std::string> Components(const char* dir) {
    O_Array* list = SplitPathComponents(dir);
    std::vector<std::string> out;
    for (int32_t i = 0; i < list->Count(); ++i) {
        auto* c = static_cast<const uint8_t*>(list->ElementAt(i));
        out.emplace_back(reinterpret_cast<const char*>(c + 1), c[0]);
    }
    list->Destroy();
    return out;
}

TEST(SplitPathComponents, DeepestFolderFirstAndTheDriveLast) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Components("C:\\PLANS\\HOUSE\\"), (V{"HOUSE", "PLANS", "C"}));
    EXPECT_EQ(Components("C:\\"), (V{"C"}));
    EXPECT_EQ(Components(""), V{});
    EXPECT_EQ(Components("sub\\deeper\\"), (V{"deeper", "sub"}));  // relative: no drive
    EXPECT_EQ(Components("/tmp/x/"), (V{"x", "tmp", "C"}));        // rooted: drive C
    std::string longName(200, 'L');
    EXPECT_EQ(Components(("C:\\" + longName + "\\").c_str()), (V{longName, "C"}));
}

// A scratch tree in the program's path form, with the body of a reference
// assembled by hand for the hostile cases.
class FileReference : public ::testing::Test {
protected:
    void SetUp() override {
        ScratchFolder folder("zs_fpth2");
        host = folder.host;
        dir = folder.dir;
    }
    void TearDown() override { std::system(("rm -rf " + host).c_str()); }
    void Touch(const std::string& rel) {
        std::string path = host + rel;
        for (size_t i = host.size(); i < path.size(); ++i)
            if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
        if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
    }
    O_FileStream* Named(const std::string& d, const char* name, const char* ext) {
        auto* f = new O_FileStream;
        f->Init(10, 0, 0, "", "");
        f->SetPathParts(d.c_str(), name, ext);
        return f;
    }
    static std::vector<uint8_t> Bytes(O_Stream* s) {
        int32_t n = 0;
        s->GetLength(&n);
        std::vector<uint8_t> out(static_cast<size_t>(n));
        s->SetMode(STREAM_READ);
        s->SetPosition(0);
        if (n) s->Transfer(out.data(), n);
        return out;
    }
    std::vector<uint8_t> Written(O_FileStream* f) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        EXPECT_EQ(f->WriteReference(s), 0);
        std::vector<uint8_t> out = Bytes(s);
        s->Destroy();
        return out;
    }
    // Reads the bytes as a reference into a fresh stream: its path, or "" when
    // not found.
    std::string Read(const std::vector<uint8_t>& bytes, O_FileStream* base = nullptr) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        if (!bytes.empty()) s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        s->SetMode(STREAM_READ);
        s->SetPosition(0);
        O_FileStream* f = Named("", "before", "");
        f->SetBaseFile(base);
        char path[300] = "";
        std::string out = f->WriteReference(s) == 0 && f->GetPath(path, sizeof path) == 0 ? path : "";
        if (out.empty()) {
            EXPECT_STREQ(f->name, "before");  // unchanged when not found
        }
        EXPECT_EQ(f->dialogMode, FILE_MODE_REFERENCE);
        f->Destroy();
        s->Destroy();
        return out;
    }
    // An "FPTH" chunk around a hand-made body.
    static std::vector<uint8_t> Chunk(const std::vector<uint8_t>& body) {
        std::vector<uint8_t> out = {'F', 'P', 'T', 'H', 0, 0, uint8_t(body.size() >> 8), uint8_t(body.size())};
        for (uint8_t b : body) out.push_back(b);
        if (body.size() & 1) out.push_back(0);
        return out;
    }
    static void Counted(std::vector<uint8_t>& out, const std::string& text) {
        out.push_back(uint8_t(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    static void Word(std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    // The components of the scratch folder, deepest first, drive last.
    std::vector<std::string> Scratch() { return Components(dir.c_str()); }
    std::string host, dir;
};

TEST_F(FileReference, ReferencesAreWrittenInTheProgramsFormAndFoundAgain) {
    Touch("PLANS/TEX/BRICK.BMP");
    Touch("PLANS/HOUSE/HOUSE.TLV");
    O_FileStream* house = Named(dir + "PLANS\\HOUSE\\", "HOUSE", "TLV");
    O_FileStream* brick = Named(dir + "PLANS\\TEX\\", "BRICK", "BMP");
    brick->SetBaseFile(house);
    std::vector<uint8_t> bytes = Written(brick);
    // name, count, TEX, PLANS, the scratch folders, C; then up 1, down 1, TEX.
    std::vector<uint8_t> body;
    Counted(body, "BRICK.BMP");
    std::vector<std::string> parts = {"TEX", "PLANS"};
    for (const std::string& s : Scratch()) parts.push_back(s);
    Word(body, uint16_t(parts.size()));
    for (const std::string& p : parts) Counted(body, p);
    Word(body, 1);
    Word(body, 1);
    Counted(body, "TEX");
    EXPECT_EQ(bytes, Chunk(body));
    EXPECT_EQ(Read(bytes), dir + "PLANS\\TEX\\BRICK.BMP");
    brick->Destroy();
    house->Destroy();
}

TEST_F(FileReference, LongFolderNamesAreWrittenWholeAndFound) {
    std::string folder(200, 'f');
    Touch(folder + "/pic.bmp");
    O_FileStream* pic = Named(dir + folder + "\\", "pic", "bmp");
    std::vector<uint8_t> bytes = Written(pic);
    EXPECT_EQ(Read(bytes), dir + folder + "\\pic.bmp");
    pic->Destroy();
}

TEST_F(FileReference, FoldersThatDifferInTheirLastCharacterAreDifferent) {
    Touch("PLANS/HOUSE/HOUSE.TLV");
    Touch("PLANT/TEX/BRICK.BMP");
    O_FileStream* house = Named(dir + "PLANS\\HOUSE\\", "HOUSE", "TLV");
    O_FileStream* brick = Named(dir + "PLANT\\TEX\\", "BRICK", "BMP");
    brick->SetBaseFile(house);
    std::vector<uint8_t> bytes = Written(brick);
    // up 2 (HOUSE, PLANS), down 2 (TEX, PLANT).
    std::vector<uint8_t> tail;
    Word(tail, 2);
    Word(tail, 2);
    Counted(tail, "TEX");
    Counted(tail, "PLANT");
    size_t body = size_t(bytes[6]) << 8 | bytes[7];
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8 + long(body - tail.size()), bytes.begin() + 8 + long(body)), tail);
    brick->Destroy();
    house->Destroy();
}

TEST_F(FileReference, ANameWithATrailingDotFindsTheBareName) {
    Touch("BRICK");
    std::vector<uint8_t> body;
    Counted(body, "BRICK.");
    std::vector<std::string> parts = Scratch();
    Word(body, uint16_t(parts.size()));
    for (const std::string& p : parts) Counted(body, p);
    Word(body, 0);
    EXPECT_NE(Read(Chunk(body)), "");
}

TEST_F(FileReference, HostileBodiesAreNotFoundAndLeaveTheStreamAsItWas) {
    Touch("sub/x.bmp");
    Touch("base/doc.tlv");
    O_FileStream* base = Named(dir + "base\\", "doc", "tlv");
    std::vector<std::string> parts = Scratch();
    auto absolute = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<uint8_t> b;
        Counted(b, name);
        for (const std::string& p : parts) extra.push_back(p);
        Word(b, uint16_t(extra.size()));
        for (const std::string& p : extra) Counted(b, p);
        return b;
    };
    // Sound first: found absolutely, and relatively with the file moved away.
    std::vector<uint8_t> good = absolute("x.bmp", {"sub"});
    Word(good, 0);
    ASSERT_NE(Read(Chunk(good)), "");

    struct Case {
        const char* what;
        std::vector<uint8_t> body;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> b = absolute("x.bmp", {"sub"});
    b.resize(b.size() - 2);  // the last component runs past the chunk
    cases.push_back({"cut component", b});
    b.clear();
    Counted(b, "x.bmp");
    Word(b, 65535);  // a count no body holds
    Counted(b, "sub");
    cases.push_back({"huge count", b});
    cases.push_back({"dot-dot", absolute("x.bmp", {"sub", "..", "sub"})});
    cases.push_back({"separator in component", absolute("x.bmp", {"sub\\..\\sub"})});
    cases.push_back({"separator in name", absolute("..\\sub\\x.bmp", {"sub"})});
    cases.push_back({"long extension", absolute("x.bmpx", {"sub"})});
    cases.push_back({"name too long", absolute(std::string(70, 'n') + ".bmp", {"sub"})});
    b.clear();
    b.push_back(200);  // a name longer than the body
    b.push_back('x');
    cases.push_back({"cut name", b});
    cases.push_back({"empty body", {}});
    // Relative parts: levels up above the base depth, a path too long.
    b = absolute("x.bmp", {"gone"});
    Word(b, 60000);
    Word(b, 1);
    Counted(b, "sub");
    cases.push_back({"levels up above the depth", b});
    b = absolute("x.bmp", {"gone"});
    Word(b, 1);
    Word(b, 3);
    for (int i = 0; i < 3; ++i) Counted(b, std::string(100, 'd'));
    cases.push_back({"path too long", b});
    for (const Case& c : cases) EXPECT_EQ(Read(Chunk(c.body), base), "") << c.what;

    // Not "FPTH": skipped; none in the chunk: not found.
    std::vector<uint8_t> other = {'J', 'U', 'N', 'K', 0, 0, 0, 1, 7, 0};
    std::vector<uint8_t> both = other;
    std::vector<uint8_t> fpth = Chunk(good);
    both.insert(both.end(), fpth.begin(), fpth.end());
    EXPECT_NE(Read(both), "");
    EXPECT_EQ(Read(other), "");
    base->Destroy();
}

}  // namespace
