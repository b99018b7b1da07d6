// Naming of file streams: names from outside are kept whole, the extension is
// what follows the last dot, oversize parts are refused, never cut; names the
// program builds keep the 8-character rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/file_stream.h"
#include "core/types.h"

namespace {

// Owns one stream for the length of a scope and gives it back through Destroy. It must not be
// copied, since both copies would destroy the same stream.
struct Stream {
    O_FileStream* s = new O_FileStream;
    explicit Stream(int16_t mode = 10, uint32_t type = 0, const char* filter = "") {
        s->Init(mode, type, 0, filter, "Title");
    }
    ~Stream() { s->Destroy(); }
    std::string Name() const {
        char out[80];
        s->GetName(out, sizeof out);
        return out;
    }
    // 80 bytes hold the longest case: 63 characters of name, a dot, 3 of extension and the
    // terminator.
    std::string FileName() const {
        char out[80];
        s->GetFileName(out, sizeof out);
        return out;
    }
    std::string Path() const {
        char out[300];
        return s->GetPath(out, sizeof out) == 0 ? std::string(out) : std::string("<none>");
    }
};

// One character more than the name field can hold beside its terminator.
const std::string LONG64(64, 'n');

TEST(FileStreamNaming, TypeCodeGivesTheExtensionAndUnnamedStreamsAnswerEmpty) {
    // The type code holds the extension's characters from the high byte down: 0x42, 0x4D and 0x50
    // are B, M and P, and the low byte is 0.
    Stream bmp(2, 0x424D5000, "Bitmap (*.BMP)|*.BMP|");
    EXPECT_STREQ(bmp.s->extension, "BMP");
    EXPECT_STREQ(bmp.s->defaultExtension, "BMP");
    EXPECT_EQ(bmp.s->GetMode(), STREAM_WRITE);
    EXPECT_EQ(bmp.Name(), "");
    EXPECT_EQ(bmp.FileName(), "");
    EXPECT_EQ(bmp.s->Exists(), -1);
    // GetPath puts "Untitled" in place of a missing name, while GetName and GetFileName answer
    // with an empty string.
    EXPECT_EQ(bmp.Path(), "Untitled.BMP");
    EXPECT_EQ(bmp.s->firstFilterLength, int16_t(std::strlen("Bitmap (*.BMP)|*.BMP|")));

    Stream bare(0x14, 0, nullptr);  // no type, offer New, a null filter
    EXPECT_EQ(bare.s->GetMode(), STREAM_READ);
    EXPECT_NE(bare.s->GetOfferNew(), 0);
    bare.s->SetName("HOUSE");
    // Without an extension no dot is added.
    EXPECT_EQ(bare.FileName(), "HOUSE");
    EXPECT_EQ(bare.Path(), "HOUSE");
}

TEST(FileStreamNaming, SetNameKeepsTheWholeNameBeforeTheLastDot) {
    struct Case {
        const char* text;
        const char* name;
        int16_t result;
    } cases[] = {
        {"LONGFILENAME.TXT", "LONGFILENAME", 0},
        {"my.house.tlv", "my.house", 0},
        {"Plain", "Plain", 0},
        {".X", "", 0},
        {"with blank.tlv", "with blank", 0},
    };
    for (const Case& c : cases) {
        Stream st;
        EXPECT_EQ(st.s->SetName(c.text), c.result) << c.text;
        EXPECT_EQ(st.Name(), c.name) << c.text;
        EXPECT_EQ(st.s->nameConfirmed, 1);
    }
    // ".X" is accepted and sets an empty name, which is not the same as having none: a stream that
    // was never named would answer with an "Untitled" path.
    Stream empty;
    empty.s->SetName(".X");
    EXPECT_EQ(empty.Path(), "<none>");  // an empty name has no path

    // 64 characters do not fit the field: refused, the old name stays.
    Stream st;
    st.s->SetName("KEEP");
    EXPECT_EQ(st.s->SetName((LONG64 + ".tlv").c_str()), -1);
    EXPECT_EQ(st.Name(), "KEEP");
}

TEST(FileStreamNaming, AppendToNameBuildsEightCharacterNames) {
    // The name gives way to the suffix within 8 characters: "BIGHOUSE" + "12" keeps 6 and becomes
    // "BIGHOU12", "MyHouseProject" + "1" keeps 7. "ABCDEF" + "12" just fits. The seven-character
    // suffix is not applied at all and leaves "ABC".
    struct Case {
        const char* name;
        const char* suffix;
        const char* result;
    } cases[] = {
        {"HOUSE", "1", "HOUSE1"},          {"BIGHOUSE", "12", "BIGHOU12"}, {"ABCDEFGH", "9", "ABCDEFG9"},
        {"MyHouseProject", "1", "MyHouse1"}, {"ABC", "1234567", "ABC"},  {"ABC", "", "ABC"},
        {"ABCDEF", "12", "ABCDEF12"},
    };
    for (const Case& c : cases) {
        Stream st;
        st.s->SetName(c.name);
        st.s->AppendToName(c.suffix);
        EXPECT_EQ(st.Name(), c.result) << c.name << " + " << c.suffix;
    }
    // A stream without a name becomes "Untitled", and the suffix is not added.
    Stream unnamed;
    unnamed.s->AppendToName("1");
    EXPECT_STREQ(unnamed.s->name, "Untitled");
}

TEST(FileStreamNaming, InitFromPathSplitsAtTheLastSeparatorAndTheLastDot) {
    // A dot in a folder name does not start an extension, as "C:\A.B\FILE" shows. The type code
    // keeps the case of the letters, so "tlv" and "TLV" differ, and a single letter fills the high
    // byte: "C" gives 0x43000000.
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
        uint32_t type;
    } cases[] = {
        {"HOUSE.TLV", "", "HOUSE", "TLV", 0x544C5600},
        {"C:\\A.B\\FILE", "C:\\A.B\\", "FILE", "", 0},
        {"C:\\PLANS\\HOUSE.TLV", "C:\\PLANS\\", "HOUSE", "TLV", 0x544C5600},
        {"C:\\PLANS\\LongFileName.tlv", "C:\\PLANS\\", "LongFileName", "tlv", 0x746C7600},
        {"C:\\PLANS\\A.B.C", "C:\\PLANS\\", "A.B", "C", 0x43000000},
        {"C:\\PLANS\\BRICK.", "C:\\PLANS\\", "BRICK", "", 0},
        {"/home/u/my.house.tlv", "/home/u/", "my.house", "tlv", 0x746C7600},
    };
    for (const Case& c : cases) {
        O_FileStream* s = new O_FileStream;
        // InitFromPath takes the place of Init here and is called on a fresh object.
        ASSERT_EQ(s->InitFromPath(c.path), 0) << c.path;
        EXPECT_STREQ(s->directory, c.dir) << c.path;
        EXPECT_STREQ(s->name, c.name) << c.path;
        EXPECT_STREQ(s->extension, c.ext) << c.path;
        // The lowest flag bit is set exactly when the path has an extension.
        EXPECT_EQ((s->flags & 1) != 0, c.ext[0] != 0) << c.path;
        EXPECT_EQ(s->GetTypeCode(), c.type) << c.path;
        EXPECT_EQ(s->creatorCode, OWN_CREATOR_CODE);
        EXPECT_EQ(s->dialogMode, FILE_MODE_NO_DIALOG);
        EXPECT_EQ(s->nameConfirmed, 1);
        s->Destroy();
    }
    // Parts that do not fit are refused, never cut to another file's name.
    for (std::string path : {"C:\\" + LONG64 + ".tlv", std::string("C:\\x.long"), "C:\\" + std::string(260, 'd') + "\\x"}) {
        O_FileStream* s = new O_FileStream;
        // Each path breaks one limit: a name of 64 characters, an extension of 4, a folder of 264.
        // The object must still be destroyed after the refusal.
        EXPECT_EQ(s->InitFromPath(path.c_str()), -1) << path;
        EXPECT_EQ(s->flags & 2, 0);
        s->Destroy();
    }
}

TEST(FileStreamNaming, SetPathPartsStoresThePartsAsGivenOrRefusesThem) {
    Stream st;
    // The missing backslash after the folder is supplied by the call.
    EXPECT_EQ(st.s->SetPathParts("C:\\PLANS", "my.house", "tlv"), 0);
    EXPECT_EQ(st.Path(), "C:\\PLANS\\my.house.tlv");
    EXPECT_STREQ(st.s->titleBuffer, "my.house");
    EXPECT_EQ(st.s->SetPathParts("C:\\", "B", ""), 0);
    EXPECT_EQ(st.Path(), "C:\\B.tlv");  // an empty extension leaves the old one

    // Each refusal leaves all three parts as they were, which the path check after them confirms.
    // In the third, the folder already has 255 characters.
    EXPECT_EQ(st.s->SetPathParts("C:\\", LONG64.c_str(), "tlv"), -1);
    EXPECT_EQ(st.s->SetPathParts("C:\\", "A", "TIFF"), -1);
    EXPECT_EQ(st.s->SetPathParts(("C:\\" + std::string(252, 'd')).c_str(), "A", ""), -1);  // no room for "\"
    EXPECT_EQ(st.Path(), "C:\\B.tlv");
    // A path over 255 characters is not composed.
    EXPECT_EQ(st.s->SetPathParts(("C:\\" + std::string(240, 'd') + "\\").c_str(), std::string(20, 'n').c_str(), "tlv"), 0);
    // Each part fits its own field, but together they make 244 + 20 + 1 + 3 = 268 characters, so
    // it is GetPath that refuses.
    EXPECT_EQ(st.Path(), "<none>");
}

TEST(FileStreamNaming, AddTypeAppendsFiltersUnderOneTerminator) {
    Stream st(5, 0x544C5600, "Tolvane (*.TLV)|*.TLV|");
    st.s->AddType(0x414D4C00, "Ambleon (*.AML)|*.AML|");
    ASSERT_NE(st.s->filterList, nullptr);
    std::string all = "Tolvane (*.TLV)|*.TLV|Ambleon (*.AML)|*.AML|";
    // The second filter must overwrite the first one's terminating zero. A zero left between them
    // would end the string early, and the count would be one too high.
    ASSERT_EQ(st.s->filterList->Count(), int32_t(all.size() + 1));
    EXPECT_EQ(std::string(static_cast<const char*>(st.s->filterList->Data())), all);
    EXPECT_EQ(st.s->GetTypeCode(), 0x544C5600u);  // the stream had an extension
    EXPECT_EQ(st.s->firstFilterLength, int16_t(std::strlen("Tolvane (*.TLV)|*.TLV|")));

    Stream none(5, 0, "");
    // On a stream without a type, the first type added becomes its own and brings the extension
    // and the first filter's length with it.
    none.s->AddType(0x424D5000, "Bitmap (*.BMP)|*.BMP|");
    EXPECT_EQ(none.s->GetTypeCode(), 0x424D5000u);
    EXPECT_STREQ(none.s->extension, "BMP");
    EXPECT_EQ(none.s->firstFilterLength, int16_t(std::strlen("Bitmap (*.BMP)|*.BMP|")));
}

TEST(FileStreamNaming, FileSpecsCarryTheThreePartsByValue) {
    Stream st;
    st.s->SetPathParts("C:\\TEX\\", "BRICK", "BMP");
    FileSpec spec;
    st.s->GetFileSpec(&spec);
    EXPECT_STREQ(spec.directory, "C:\\TEX\\");
    EXPECT_STREQ(spec.name, "BRICK");
    EXPECT_STREQ(spec.extension, "BMP");
    EXPECT_EQ(st.s->IsSameFile(spec), 1);
    // Changes the caller's copy only, so the stream still holds "BRICK" and the two no longer
    // match.
    std::strcpy(spec.name, "brick");
    EXPECT_EQ(st.s->IsSameFile(spec), 0);  // exact comparison: host names keep case

    uint32_t code = 7;
    FileSpecTypeCode(spec, &code);
    EXPECT_EQ(code, 0x424D5000u);
    char joined[80];
    // An extension that brings its own dot must not get a second one when joined.
    std::strcpy(spec.extension, ".BM");
    FileSpecJoinName(spec, joined, sizeof joined);
    EXPECT_STREQ(joined, "brick.BM");

    FileSpecClear(&spec);
    EXPECT_STREQ(spec.extension, ".");
    // 7 is a marker: an empty extension leaves the caller's value untouched, so the caller must
    // set it beforehand.
    code = 7;
    std::strcpy(spec.extension, "");
    FileSpecTypeCode(spec, &code);
    EXPECT_EQ(code, 7u);

    Stream other;
    st.s->GetFileSpec(&spec);
    EXPECT_EQ(other.s->SetFromSpec(spec), 0);
    EXPECT_EQ(other.Path(), "C:\\TEX\\BRICK.BMP");
    // SplitFileSpec is given no sizes, so the buffers must be able to hold the longest folder,
    // name and extension with their terminators.
    char d[256], n[64], e[4];
    SplitFileSpec(other.s, d, n, e);
    EXPECT_STREQ(n, "BRICK");
    Stream unnamed;
    unnamed.s->GetFileSpec(&spec);
    EXPECT_STREQ(spec.name, "Untitled");
    int16_t volume = 5;
    int32_t folder = 5;
    // The ids passed in are not kept: both come back as 0. Starting the outputs at 5 proves that
    // they are written.
    unnamed.s->SetFolderId(3, 4);
    unnamed.s->GetFolderId(&volume, &folder);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(folder, 0);
    EXPECT_EQ(FileAccessAllowed(unnamed.s, 1), 1);
    EXPECT_EQ(FileTypeAllowed(unnamed.s), 1);
}

}  // namespace
