// The stored forms of a preferences set: the FORM "TPRF" in memory and in
// files, the compact chunk, the defaults file under the Windows directory and
// the Flash entry of WIN.INI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/file_stream.h"
#include "core/stream.h"
#include "document/preferences.h"
#include "document/preferences_file.h"
#include "document/recent_colors.h"
#include "platform/kernel.h"
#include "pref_test_util.h"
#include "raster/drawable.h"

using namespace preftest;
namespace fs = std::filesystem;

namespace {

// Checks that a preferences set survives each of its stored forms, and that damaged or foreign
// input leaves usable values. The fixture points the Windows directory at a temporary folder,
// gives the placement code one fixed 1024 by 768 screen and builds a fresh default set for each
// test. Tests change fields, send the set through a memory stream, a file or the compact chunk,
// then read it into a set or compare hex text and chunk tags. The overrides outlive the fixture
// object, so TearDown has to reset them.
int16_t OneScreen(Rect* out, int16_t) {
    out[0] = Rect{0, 0, 1024, 768};
    return 1;
}

class PrefFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/zs_prefs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetWindowsDirectoryOverride((dir + "/win").c_str());
        SetPlacementScreenSource(OneScreen);
        set = NewPreferences();
        ASSERT_NE(set, nullptr);
    }
    void TearDown() override {
        DeletePreferences(set);
        SetPlacementScreenSource(nullptr);
        SetWindowsDirectoryOverride(nullptr);
        fs::remove_all(dir);
    }
    std::string Win() {
        char buf[1024];
        GetWindowsDirectory(buf, sizeof buf);  // creates the folder
        return dir + "/win";
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir;
    O_Preferences* set = nullptr;
};

// Tags of the chunks directly inside the FORM.
std::string ChunkTags(O_Stream* stream) {
    // Rewinding here lets callers pass a stream they have just finished writing.
    stream->SetMode(STREAM_READ);
    stream->SetPosition(0);
    std::string tags;
    if (stream->ReadChunkHeader() == 0) return tags;
    uint32_t type = 0;
    // The form type sits between the FORM header and the first inner chunk. It has to be consumed
    // here, or the loop would take it for a chunk tag.
    stream->TransferValue(&type, VALUE_LONG);
    while (uint32_t tag = stream->ReadChunkHeader()) {
        // Takes the tag from its top byte down, so 0x56455253 becomes "VERS".
        for (int s = 24; s >= 0; s -= 8) tags += char(tag >> s);
        tags += ' ';
        // The body is left unread; ending the chunk moves on to where the next header starts.
        stream->EndChunk();
    }
    return tags;
}

TEST_F(PrefFileTest, MemoryCopiesCarryTheFlashByteAndEveryStoredGroup) {
    O_Stream stream;
    stream.Init(STREAM_WRITE);
    ASSERT_EQ(set->Serialize(&stream), 0);
    EXPECT_EQ(ChunkTags(&stream), "VERS PRND PNAV PDEF PEDT PUNT TRNS PMOD PWIN CNFG ");

    // Each of these values differs from its default (1, 35, 1 and 6), so a match in the copy can
    // only have come through CopyPreferences, and a default there shows that the value was left
    // out.
    set->config->flash = 0;
    set->navigation->lens = 135;
    set->units->unitCode = 5;
    set->spare->value = 99;
    set->render->SetChanged(1);
    O_Preferences* copy = NewPreferences();
    ASSERT_EQ(CopyPreferences(set, copy), 0);
    EXPECT_EQ(copy->config->flash, 0);
    EXPECT_EQ(copy->navigation->lens, 135);
    EXPECT_EQ(copy->units->unitCode, 5);
    EXPECT_EQ(copy->spare->value, 6);  // group 9 is not copied
    EXPECT_EQ(copy->render->GetChanged(), PREF_UNCHANGED);  // nor are change marks
    DeletePreferences(copy);
}

TEST_F(PrefFileTest, FilesNeverCarryTheFlashByte) {
    O_FileStream* file = new O_FileStream;
    file->Init(DEFAULTS_WRITE, 0, 0, "", "");
    file->SetPathParts((Win() + "/").c_str(), "T", "PRF");
    ASSERT_EQ(file->Open(), 0);
    ASSERT_EQ(set->Serialize(file), 0);
    // The file is closed before it is read back by path, so the check sees the finished bytes.
    file->Close();
    file->Destroy();
    O_Stream stream;
    std::string bytes = ReadAll(Win() + "/T.PRF");
    // The file's bytes go into a memory stream in write mode; ChunkTags then rewinds it. The tag
    // list is the one of the memory form without its last entry, CNFG.
    stream.Init(STREAM_WRITE);
    stream.Transfer(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(ChunkTags(&stream), "VERS PRND PNAV PDEF PEDT PUNT TRNS PMOD PWIN ");
}

TEST_F(PrefFileTest, AFormWithOnlyRenderingChangesOnlyGroupThree) {
    // FORM, TPRF, VERS 0x01000000, PRND with see-through 0 (wireframe), an
    // unknown chunk that is skipped.
    O_Stream stream;
    FillFromHex(&stream,
                "464F524D 0000002E 54505246 56455253 00000004 01000000 "
                "50524E44 00000010 00000003 00000002 00000000 01 00 00 00 "
                "5858585 8 00000002 ABCD");
    // 50 is neither the default 35 nor a value in the stream, so it also catches a read that
    // resets the groups it finds no chunk for.
    set->navigation->lens = 50;
    ASSERT_EQ(set->Serialize(&stream), 0);
    // The chunk stores style 3, but its see-through value of 0 decides, and the style ends as
    // wireframe.
    EXPECT_EQ(set->render->style, RENDER_STYLE_WIREFRAME);
    EXPECT_EQ(set->render->faceStyle, 2);
    EXPECT_EQ(set->render->outline, 1);
    EXPECT_EQ(set->navigation->lens, 50);
    EXPECT_EQ(set->edit->flags, EDIT_DEFAULT_FLAGS);
}

// A FORM of another type, or a chunk that is no FORM at all, counts as nothing to read and returns
// 0. Only a wrong version inside a fitting FORM returns 1.
TEST_F(PrefFileTest, OtherFormsAndVersionsAreRefused) {
    O_Stream other;
    FillFromHex(&other, "464F524D 00000004 544D444C");  // FORM of another type
    EXPECT_EQ(set->Serialize(&other), 0);
    O_Stream notForm;
    FillFromHex(&notForm, "50524546 00000000");
    EXPECT_EQ(set->Serialize(&notForm), 0);

    // The render chunk before the bad version keeps its values; the one
    // after it is not read.
    O_Stream bad;
    FillFromHex(&bad,
                "464F524D 00000040 54505246 "
                "50524E44 00000010 00000003 00000004 00000000 00 00 01 00 "
                "56455253 00000004 02000000 "
                "434E4647 00000001 00 00");
    EXPECT_EQ(set->Serialize(&bad), 1);
    EXPECT_EQ(set->render->style, RENDER_STYLE_WIREFRAME);
    // The chunk after the bad version holds 00, so a flash value still at its default of 1 proves
    // that reading stopped there.
    EXPECT_EQ(set->config->flash, 1);
}

// A file cut anywhere, or with bytes changed, reads without harm; what it
// could not deliver keeps its defaults.
TEST_F(PrefFileTest, DamagedFormsFallBackToWhatWasThere) {
    O_Stream good;
    good.Init(STREAM_WRITE);
    set->navigation->lens = 135;
    set->units->unitCode = 5;
    ASSERT_EQ(set->Serialize(&good), 0);
    std::string hex = Hex(good);
    // 14 digits are 7 bytes, so the cuts drift through headers and values instead of always
    // meeting the edge of a four-byte field. The first cut, at 0, gives an empty stream.
    for (size_t cut = 0; cut < hex.size(); cut += 14) {
        O_Preferences* fresh = NewPreferences();
        O_Stream damaged;
        FillFromHex(&damaged, hex.substr(0, cut));
        fresh->Serialize(&damaged);
        // Either value is right, depending on whether the cut falls before or after the field.
        // Anything else would be a half-read number.
        EXPECT_TRUE(fresh->navigation->lens == 35 || fresh->navigation->lens == 135) << cut;
        EXPECT_TRUE(fresh->units->unitCode == 1 || fresh->units->unitCode == 5) << cut;
        EXPECT_GT(fresh->units->metresPerUnit, 0) << cut;
        DeletePreferences(fresh);
    }
    // Digit 24 is byte 12, just past the FORM tag, its length and its type, so the stream is still
    // recognised as a preferences form. Each round bends one digit and starts again from the good
    // text.
    for (size_t at = 24; at < hex.size(); at += 6) {
        std::string bent = hex;
        // An F becomes 0 and any other digit becomes F, so the text differs from the good one in
        // every round.
        bent[at] = bent[at] == 'F' ? '0' : 'F';
        O_Preferences* fresh = NewPreferences();
        O_Stream damaged;
        FillFromHex(&damaged, bent);
        fresh->Serialize(&damaged);
        // The bent digit may lie in the lens itself and give another valid number, so the test
        // asks only for a value above zero, not for 35 or 135.
        EXPECT_GT(fresh->navigation->lens, 0) << at;
        EXPECT_GT(fresh->navigation->filmWidth, 0) << at;
        EXPECT_GT(fresh->units->metresPerUnit, 0) << at;
        DeletePreferences(fresh);
    }
}

TEST_F(PrefFileTest, CompactChunkSwapsTheCornersAndKnowsItsVersions) {
    set->design->depthNear = Vec3{1, 2, 3};
    set->design->depthFar = Vec3{4, 5, 6};
    set->edit->colour2 = Colour{0x1100, 0x2200, 0x3300};
    set->edit->mode = 1;
    set->edit->flags = 0x21;
    set->exportGroup->option1 = 0;
    O_Stream stream;
    stream.Init(STREAM_WRITE);
    ASSERT_EQ(SerializeCompactPrefs(set, &stream), 0);
    std::string hex = Hex(stream);
    EXPECT_EQ(hex.substr(0, 4), "0002");
    // The first corner stored is depthNear, as three longs. The reader below puts the same corner
    // into depthFar, which is the swap the test is about.
    EXPECT_EQ(hex.substr(4, 24), "000000010000000200000003");
    // Digit 84 follows the version word (4 digits), two corners (48), three colours (24) and two
    // words (8): 4 + 48 + 24 + 8 = 84.
    EXPECT_EQ(hex.substr(84, 8), "00250002");  // option bits A (snap, bit 0x01, mode 1) and B

    O_Preferences* other = NewPreferences();
    stream.SetMode(STREAM_READ);
    stream.SetPosition(0);
    ASSERT_EQ(SerializeCompactPrefs(other, &stream), 0);
    EXPECT_EQ(other->design->depthFar, (Vec3{1, 2, 3}));
    EXPECT_EQ(other->design->depthNear, (Vec3{4, 5, 6}));
    EXPECT_EQ(other->edit->colour2, (Colour{0x1100, 0x2200, 0x3300}));
    EXPECT_EQ(other->edit->mode, 1);
    // The writing set held 0x21, but the reader ends with the default flags, so the exact flags
    // value does not travel in this form.
    EXPECT_EQ(other->edit->flags, EDIT_DEFAULT_FLAGS);
    EXPECT_EQ(other->exportGroup->option1, 0);
    EXPECT_EQ(other->exportGroup->option2, 1);
    DeletePreferences(other);

    // Version 3: only the recent colours, right after the version word.
    O_Preferences* third = NewPreferences();
    O_Stream v3;
    // After the version come a count of 1 and one colour. Each colour byte becomes the high byte
    // of its channel, so AA reads as 0xAA00.
    FillFromHex(&v3, "0003 0001 00AABBCC");
    ASSERT_EQ(SerializeCompactPrefs(third, &v3), 0);
    EXPECT_EQ(third->design->recent->FirstRecent(), (Colour{0xAA00, 0xBB00, 0xCC00}));
    // The corners and edit colours keep the defaults of a fresh set, since version 3 holds
    // neither.
    EXPECT_EQ(third->design->depthFar, (Vec3{96 << 16, 96 << 16, 96 << 16}));
    EXPECT_EQ(third->edit->colour1, (Colour{0xFFFF, 0xFFFF, 0xFFFF}));

    // Version 1 has no option bits B and leaves the export options alone.
    third->exportGroup->option1 = 7;
    O_Stream v1;
    // The 48 zeros are the two corners, 24 bytes. Three colours, two words and option bits A
    // follow.
    FillFromHex(&v1, "0001" + std::string(48, '0') + "00FFFFFF 00000000 00FFFFFF 0010 0005 0000 0000");
    ASSERT_EQ(SerializeCompactPrefs(third, &v1), 0);
    EXPECT_EQ(third->exportGroup->option1, 7);
    EXPECT_EQ(third->edit->mode, 2);
    DeletePreferences(third);
}

TEST_F(PrefFileTest, FlashFollowsWinIni) {
    struct Case {
        const char* entry;  // null: no entry
        uint8_t before, after;
    };
    // Where an entry exists, the starting value is the opposite of the expected one, so a read
    // that does nothing fails. "7" shows that any number but 0 means on in these cases; without an
    // entry both starting values stay.
    const Case cases[] = {{"0", 1, 0}, {"7", 0, 1}, {nullptr, 0, 0}, {nullptr, 1, 1}};
    Win();
    for (const Case& c : cases) {
        // A null value deletes the entry, which clears what the case before wrote.
        WriteProfileString("Zabe Sarnoth", "Flash", c.entry);
        set->config->flash = c.before;
        ReadFlashSetting(set);
        EXPECT_EQ(set->config->flash, c.after) << (c.entry ? c.entry : "none");
        EXPECT_EQ(FlashDrawingEnabled(), c.after);
    }
    set->config->flash = 0;
    WriteFlashSetting(set);
    EXPECT_EQ(GetProfileInt("Zabe Sarnoth", "Flash", -1), 0u);
    // The drawing switch is not part of the set, so it is put back on for the tests that follow.
    SetFlashDrawing(1);
}

TEST_F(PrefFileTest, DefaultsFileRoundTripsUnderTheWindowsDirectory) {
    // No folder: the defaults stay and the Flash byte still comes from WIN.INI.
    Win();
    WriteProfileString("Zabe Sarnoth", "Flash", "0");
    EXPECT_EQ(DefaultsFile(set, DEFAULTS_READ), DEFAULTS_NO_FOLDER);
    EXPECT_EQ(set->config->flash, 0);
    EXPECT_EQ(set->navigation->lens, 35);

    set->navigation->lens = 135;
    set->config->flash = 1;
    ASSERT_EQ(DefaultsFile(set, DEFAULTS_WRITE), 0);
    EXPECT_TRUE(fs::exists(Win() + "/Zabe/ZabeSr3D.INI"));
    EXPECT_FALSE(fs::exists(Win() + "/Zabe/ZabeSr3D.TMP"));
    EXPECT_EQ(GetProfileInt("Zabe Sarnoth", "Flash", -1), 1u);
    // The Flash value went to WIN.INI, checked just above, so the file itself must hold no CNFG
    // chunk.
    EXPECT_EQ(ReadAll(Win() + "/Zabe/ZabeSr3D.INI").find("CNFG"), std::string::npos);

    // Found whatever the case of the names on disk.
    fs::rename(Win() + "/Zabe", Win() + "/ZABE");
    fs::rename(Win() + "/ZABE/ZabeSr3D.INI", Win() + "/ZABE/zabesr3d.ini");
    // A second set is needed because the first already holds 135; here that value can only come
    // from the file.
    O_Preferences* read = NewPreferences();
    EXPECT_EQ(DefaultsFile(read, DEFAULTS_READ), 0);
    EXPECT_EQ(read->navigation->lens, 135);
    DeletePreferences(read);
}

TEST_F(PrefFileTest, DamagedDefaultsFileLeavesTheDefaults) {
    fs::create_directories(Win() + "/Zabe");
    // A FORM longer than the file, holding a navigation chunk cut short.
    const char bytes[] = "FORM\x7f\xff\xff\xffTPRFPNAV\0\0\0\x10\0\0\0\x07\0";
    // The size comes from the array, since the zero bytes inside would stop strlen; the 1 taken
    // off is the literal's closing zero. The temporary stream closes at the end of this statement,
    // so the bytes are on disk before the read.
    std::ofstream(Win() + "/Zabe/ZabeSr3D.INI", std::ios::binary).write(bytes, sizeof bytes - 1);
    EXPECT_NE(DefaultsFile(set, DEFAULTS_READ), 0);
    EXPECT_EQ(set->navigation->lens, 35);
    // Only 5 of the 16 body bytes are there: a flags value of 7 and one byte more. Clearing the
    // velocity grid bit 4 from 7 gives 3, which is also the default.
    EXPECT_EQ(set->navigation->flags, 3);
}

// A save that fails partway must not cost the user the defaults saved before.
TEST_F(PrefFileTest, AFailedSaveKeepsThePreviousDefaultsFile) {
    set->navigation->lens = 135;
    ASSERT_EQ(DefaultsFile(set, DEFAULTS_WRITE), 0);
    const std::string before = ReadAll(Win() + "/Zabe/ZabeSr3D.INI");

    // A design group without its recent-colour list fails in the middle.
    O_RecentColors* recent = set->design->recent;
    set->design->recent = nullptr;
    // Changing the lens as well makes the new content differ from the old, so a file that was
    // overwritten would not compare equal to the earlier bytes.
    set->navigation->lens = 15;
    EXPECT_NE(DefaultsFile(set, DEFAULTS_WRITE), 0);
    // The list goes back at once, so the set is whole again before TearDown deletes it.
    set->design->recent = recent;
    EXPECT_EQ(ReadAll(Win() + "/Zabe/ZabeSr3D.INI"), before);
    EXPECT_FALSE(fs::exists(Win() + "/Zabe/ZabeSr3D.TMP"));

    // A folder that cannot be made writes nothing.
    fs::remove_all(Win() + "/Zabe");
    // A plain file under the folder's name makes it impossible to create the folder.
    std::ofstream(Win() + "/Zabe") << "a file in the way";
    EXPECT_EQ(DefaultsFile(set, DEFAULTS_WRITE), DEFAULTS_NO_FOLDER);
}

}  // namespace
