// The preferences set and its groups: lookup, the default chunk bodies byte
// for byte, the normalisations every transfer runs, and the read guards on
// values that later code divides by or sizes bitmaps from.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/length_units.h"
#include "document/preferences.h"
#include "document/recent_colors.h"
#include "document/ruler_mark.h"
#include "document/undo.h"
#include "pref_test_util.h"
#include "world/light.h"

using namespace preftest;

namespace {

// Pins down the default bodies of the preference groups and what each group does to values as they
// pass through Serialize. The fixture installs a fixed screen and a fixed window layout before it
// builds the set, because some defaults are computed from them. Most tests fetch one group by
// number, feed it hex bodies through ReadBody or print it through BodyHex, and then look at its
// fields. Serialize can change the group in memory even when it writes, so the order of calls
// within a test matters. The last test exercises the recent-colour list without a set.
int16_t OneScreen(Rect* out, int16_t) {
    out[0] = Rect{0, 0, 1024, 768};
    return 1;
}

void FixedFrame(Rect* client, int16_t* info) {
    *client = Rect{0, 40, 800, 600};
    *info = 20;
}

class PreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        SetPlacementScreenSource(OneScreen);
        // Both sources are set before NewPreferences. The windows group's default body below holds
        // this frame's numbers: 0x0028, 0x0320 and 0x0258 are 40, 800 and 600.
        SetDefaultLayoutSource(FixedFrame);
        set = NewPreferences();
        ASSERT_NE(set, nullptr);
    }
    void TearDown() override {
        DeletePreferences(set);
        SetPlacementScreenSource(nullptr);
        SetDefaultLayoutSource(nullptr);
    }
    // The caller has to pair the type with the matching group number, as in
    // Group<O_EditPrefs>(PREF_EDIT).
    template <class T>
    T* Group(int16_t n) {
        return GetPrefGroupAs<T>(set, n);
    }
    O_Preferences* set = nullptr;
};

TEST_F(PreferencesTest, GroupsAreFoundByNumberOnlyFromOneToTen) {
    EXPECT_EQ(GetPrefGroup(set, 0), nullptr);
    EXPECT_EQ(GetPrefGroup(set, 11), nullptr);
    EXPECT_EQ(GetPrefGroup(set, -1), nullptr);
    EXPECT_EQ(GetPrefGroup(nullptr, 1), nullptr);
    EXPECT_EQ(set->built, 1);
    for (int16_t n = 1; n <= 10; ++n) {
        ASSERT_NE(GetPrefGroup(set, n), nullptr) << n;
        // A new set starts with no change marks, so a mark found later comes from something done
        // to the group after it was built.
        EXPECT_EQ(GetPrefGroup(set, n)->GetChanged(), PREF_UNCHANGED) << n;
    }
    EXPECT_EQ(GetPrefGroup(set, PREF_EDIT), set->edit);
    EXPECT_EQ(GetPrefGroup(set, PREF_EXPORT), set->exportGroup);
    EXPECT_EQ(GetPrefGroup(set, PREF_CONFIG), set->config);
}

// The default body of every stored group, byte for byte (the export group's
// screen-dependent rectangle and depth are compared through their fields).
TEST_F(PreferencesTest, DefaultBodiesAreByteExact) {
    struct Case {
        int16_t group;
        const char* hex;
    };
    // Colours go out as a zero byte and the high bytes of red, green and blue. Strings are a
    // length byte and their characters, with a zero added where the total would be odd: 02 63 75
    // takes a fourth byte, 00, while 07 and its seven characters need none.
    const Case cases[] = {
        {PREF_EDIT, "00000023 00000002 00FFFFFF 0054C6FF 00000000 00C0C0C0 006E54FF 00B500FF"},
        {PREF_NAVIGATION, "00000003 0000 0006 0085 0064 0023 0024"},
        {PREF_RENDER, "00000003 00000004 00000007 00 00 01 00"},
        {PREF_DESIGN,
         "0010 0005 000000000000000000420000 000000000000000000000000 000000000000000000000000 "
         "006000000060000000600000 00FFFFFF 07556E6E616D6564 0000 07556E6E616D6564 0000 "
         "0001 00FFFFFF"},
        {PREF_UNITS,
         "0001 0001 3F9A027525460AA6 3FF0000000000000 3FF0000000000000 0B437573746F6D204E616D65 "
         "02637500"},
        {PREF_WINDOWS,
         "0003 0000002803200258 00000000 00010000 000C 0000002803200244 00000000 00008000 0001 "
         "0000024403200244 00000000 00010000 0007 0001 0000000004000300"},
        {PREF_CONFIG, "01"},
        {PREF_SPARE, "00000006 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BodyHex(GetPrefGroup(set, c.group)), Spaceless(c.hex)) << "group " << c.group;

    auto* exp = Group<O_ExportPrefs>(PREF_EXPORT);
    // The rectangle depends on the screen, so the expected text is built from the same function
    // the group uses. Only its bounds, 640 by 480, are fixed here.
    Rect r = O_ExportPrefs::DefaultCustomRect();
    EXPECT_LE(r.right - r.left, 640);
    EXPECT_LE(r.bottom - r.top, 480);
    char rect[64];
    // The casts keep each number at four digits. Without them a negative coordinate would print as
    // eight, because %X takes the whole int.
    std::snprintf(rect, sizeof rect, "%04X%04X%04X%04X%04X", uint16_t(r.left), uint16_t(r.top),
                  uint16_t(r.right), uint16_t(r.bottom), uint16_t(exp->colourDepth));
    EXPECT_EQ(BodyHex(exp), Spaceless("000F 00000000 00000000 00010000 0001 0001 0002 0002 0002 0001 000A 0005 ") +
                                rect + Spaceless("01 01 0000 0001 0002 0000 000A"));

    // The light model: four lights, the first ambient, then the sky.
    auto* model = Group<O_ModelPrefs>(PREF_MODEL);
    // The count is asserted first, as the lines below index all four lights.
    ASSERT_EQ(model->lights->Count(), 4);
    EXPECT_TRUE(model->lights->Get(0)->IsAmbient());
    EXPECT_EQ(model->lights->Get(0)->red, 0x6000);
    EXPECT_EQ(model->lights->Get(1)->dx, -34);
    EXPECT_EQ(model->lights->Get(2)->green, 0x7000);
    EXPECT_EQ(model->lights->Get(3)->dz, -119);
    // 56 digits are 28 bytes: two points of 12 bytes and a colour of 4. The rest of the body is
    // not compared here.
    EXPECT_EQ(BodyHex(model).substr(0, 56), Spaceless("000000000000000000000000 000000000000000000000000 004DD8FF"));
}

TEST_F(PreferencesTest, EditGroupKeepsOnlyTheSnapBitAndItsDefaultColours) {
    auto* edit = Group<O_EditPrefs>(PREF_EDIT);
    edit->flags = 0xFF;
    edit->mode = 1;
    edit->colour3 = Colour{0x1200, 0x3400, 0x5600};
    // This write is also what changes the group: the stream receives the values as set above, and
    // the fields are normalised after that. The checks on the text and on the fields therefore
    // expect different numbers.
    std::string body = BodyHex(edit);
    EXPECT_EQ(body.substr(0, 16), "000000FF00000001");  // the chunk holds what was there
    // Digit 32 follows two longs (16 digits) and two colours (16), so this is colour3.
    EXPECT_EQ(body.substr(32, 8), "00123456");
    EXPECT_EQ(edit->flags, 0x23);  // ...and memory is normalised
    EXPECT_EQ(edit->mode, 2);
    EXPECT_EQ(edit->colour3, (Colour{0, 0, 0}));

    const std::string rest = "00000001 00FFFFFF 0054C6FF 00000000 00C0C0C0 006E54FF 00B500FF";
    ASSERT_EQ(ReadBody(edit, "000000FF " + rest), 0);
    // 0xFF ends as 0x23, which is the snap bit 0x20 with 0x03. The second body has no 0x20 and
    // stays 0x03, so a snap setting that was switched off survives the read.
    EXPECT_EQ(edit->flags, 0x23);
    ASSERT_EQ(ReadBody(edit, "00000003 " + rest), 0);
    EXPECT_EQ(edit->flags, 0x03);
}

TEST_F(PreferencesTest, RenderGroupCollapsesToNormalOrWireframe) {
    auto* render = Group<O_RenderPrefs>(PREF_RENDER);
    struct Case {
        const char* body;
        int32_t style, seeThrough;
    };
    // See-through alone decides the outcome. With 0 the style becomes 10, even if 3 was stored;
    // with any other value here the style becomes 3 and see-through 7, even if 10 and 5 were
    // stored.
    const Case cases[] = {
        {"00000003 00000004 00000000 00 00 01 01", 10, 0},
        {"0000000A 00000004 00000005 00 00 01 01", 3, 7},
        {"00000003 00000004 00000007 01 02", 3, 7},  // short: dither and tint missing
    };
    for (const Case& c : cases) {
        // Starting from 1 shows that the tint is cleared even when the body ends before its byte.
        render->tint = 1;
        // The result is not checked, because the last body is short on purpose and the fields are
        // what counts.
        ReadBody(render, c.body);
        EXPECT_EQ(render->style, c.style) << c.body;
        EXPECT_EQ(render->seeThrough, c.seeThrough) << c.body;
        EXPECT_EQ(render->tint, 0) << c.body;
    }
    // These two come from the last body, which ends with 01 02: bytes that did arrive are kept
    // although the chunk is short.
    EXPECT_EQ(render->outline, 1);
    EXPECT_EQ(render->walkPaneByte, 2);
}

TEST_F(PreferencesTest, NavigationGroupClearsVelocityGridAndGuardsTheLensPair) {
    auto* nav = Group<O_NavigationPrefs>(PREF_NAVIGATION);
    struct Case {
        const char* body;
        int32_t flags;
        uint16_t aspectCode;
        int16_t lens, film;
    };
    // The velocity grid is bit 4, so flags 7 become 3 and 15 become 11. Aspect code 3 is kept
    // while 11 falls back to 0. The lens pair 0x87 and 0x18 reads as 135 and 24.
    const Case cases[] = {
        {"00000007 0001 0003 0010 0009 0087 0018", 3, 3, 135, 24},
        {"0000000F 0001 000B 0010 0009", 11, 0, 35, 36},  // ends after the aspect pair
        {"00000001 0000 0006 0085 0064 0000 FFFF", 1, 6, 35, 36},  // zero and negative lens pair
    };
    for (const Case& c : cases) {
        // 50 is neither a default nor a stored value, so 35 and 36 afterwards show that a missing
        // or unusable pair is replaced by the defaults instead of being left alone.
        nav->lens = 50, nav->filmWidth = 50;
        ReadBody(nav, c.body);
        EXPECT_EQ(nav->flags, c.flags) << c.body;
        EXPECT_EQ(nav->aspectCode, c.aspectCode) << c.body;
        EXPECT_EQ(nav->lens, c.lens) << c.body;
        EXPECT_EQ(nav->filmWidth, c.film) << c.body;
    }
    ReadBody(nav, "00000003 0001 0003 0010 0009 0023 0024");
    EXPECT_EQ(nav->aspect[0], 16);  // width word first
    EXPECT_EQ(nav->aspect[1], 9);
}

TEST_F(PreferencesTest, UnitGroupMapsCodesAndTakesOnlySoundSizes) {
    auto* units = Group<O_UnitPrefs>(PREF_UNITS);
    const std::string half = "3FE0000000000000", two = "4000000000000000", zero = "0000000000000000";
    const std::string names = "0161 0162";  // odd lengths: no pad byte
    struct Case {
        std::string metres;
        uint16_t code;
        double expected;
    };
    const Case cases[] = {
        {half, 13, 0.5},              // code 13 reads as 0, the size still from the chunk
        {zero, 5, UnitToMetres(5)},   // a size of 0 would divide by zero
        {"BFF0000000000000", 2, UnitToMetres(2)},  // negative
        {"7FF8000000000000", 6, UnitToMetres(6)},  // NaN
        {"7FF0000000000000", 14, UnitToMetres(0)},  // infinity, and code 14 reads as 0
    };
    // The cases run on one group in turn, so each starts from what the one before left. The last
    // leaves unit code 0 and that unit's own size, which the check on the short body relies on.
    for (const Case& c : cases) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X", c.code);
        ASSERT_EQ(ReadBody(units, std::string(code) + " 0000 " + c.metres + two + half + names), 0);
        EXPECT_EQ(units->unitCode, c.code >= 13 ? 0 : c.code);
        EXPECT_DOUBLE_EQ(units->metresPerUnit, c.expected) << c.metres;
        EXPECT_DOUBLE_EQ(units->rulerScale, 2.0);
        // This field follows the scale that was read: 2.0 * 65536 = 131072.
        EXPECT_DOUBLE_EQ(units->rulerScale65536, 131072.0);
        EXPECT_DOUBLE_EQ(units->spareScale, 0.5);
        EXPECT_STREQ(units->customName, "a");
        EXPECT_STREQ(units->customAbbreviation, "b");
    }
    // The doubles are taken only when all three came.
    ASSERT_NE(ReadBody(units, "0001 0000 " + half + two), 0);
    // The body offered 0.5 but ended before the third double, so the size left by the last case is
    // still in place.
    EXPECT_DOUBLE_EQ(units->metresPerUnit, UnitToMetres(0));
    EXPECT_STREQ(units->customName, "a");
}

TEST_F(PreferencesTest, ExportGroupBoundsCodesAndRejectsUnusableRectangles) {
    auto* exp = Group<O_ExportPrefs>(PREF_EXPORT);
    const Rect def = O_ExportPrefs::DefaultCustomRect();
    // Puts a whole export body together around the parts that vary: the format and size codes, the
    // custom rectangle and, after the depth 0008 and a few fixed fields, the tail. The second and
    // third words of the tail are option11 and option12.
    auto body = [](const char* codes, const char* rect, const char* tail) {
        return std::string("000F 00000000 00000000 00010000 0001 0001 0002 0002 0002 0001 ") + codes + rect +
               "0008 01 01 0000" + tail;
    };
    struct Case {
        const char* codes;
        const char* rect;
        const char* tail;
        uint16_t format, size, option11, option12;
        Rect expected;
    };
    // Format 14 and size 9 are the highest codes kept here; 15 falls back to 10 and size 10 to 0.
    // An option11 of 3 gives 2 and an option12 of 3 gives 1. In the last case the sides are -32768
    // and 32767, so the width is 65535, which does not fit 16 bits and would wrap to -1.
    const Case cases[] = {
        {"000E 0009", "0000 0000 0100 00C0", "0001 0002 0002 000A", 14, 9, 2, 2, Rect{0, 0, 256, 192}},
        {"000F 000A", "0000 0000 0100 00C0", "0001 0003 0003 000A", 10, 0, 2, 1, Rect{0, 0, 256, 192}},
        {"000A 0000", "0100 0000 0000 00C0", "0001 0002 0000 000A", 10, 0, 2, 0, def},  // inverted
        {"000A 0000", "0000 0000 0000 0000", "0001 0002 0000 000A", 10, 0, 2, 0, def},  // empty
        {"000A 0000", "0000 0000 2000 0100", "0001 0002 0000 000A", 10, 0, 2, 0, def},  // over the bound
        {"000A 0000", "8000 8000 7FFF 7FFF", "0001 0002 0000 000A", 10, 0, 2, 0, def},  // vast
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ReadBody(exp, body(c.codes, c.rect, c.tail)), 0) << c.rect;
        EXPECT_EQ(exp->exportFormat, c.format) << c.codes;
        EXPECT_EQ(exp->sizeCode, c.size) << c.codes;
        EXPECT_EQ(exp->option11, c.option11) << c.tail;
        EXPECT_EQ(exp->option12, c.option12) << c.tail;
        EXPECT_EQ(exp->customRect.left, c.expected.left) << c.rect;
        EXPECT_EQ(exp->customRect.right, c.expected.right) << c.rect;
        EXPECT_EQ(exp->customRect.bottom, c.expected.bottom) << c.rect;
    }
    EXPECT_EQ(exp->colourDepth, 8);
}

TEST(PrefImageSize, CodesGiveTheirSizes) {
    struct Case {
        int16_t code, width, height;
    };
    // Codes 0 and 10 have no size, and the outputs then keep the -1 they were given. Callers can
    // therefore set a fallback before the call.
    const Case cases[] = {{1, 512, 342}, {2, 512, 384}, {3, 640, 480}, {6, 320, 200},
                          {7, 640, 480}, {8, 800, 600}, {9, 1024, 768}, {0, -1, -1}, {10, -1, -1}};
    for (const Case& c : cases) {
        int16_t w = -1, h = -1;
        ImageSizeForCode(c.code, &w, &h, nullptr);
        EXPECT_EQ(w, c.width) << c.code;
        EXPECT_EQ(h, c.height) << c.code;
    }
    int16_t w = -1, h = -1;
    ImageSizeForCode(4, &w, &h, nullptr);
    EXPECT_EQ(w, -1);
    // Code 5 takes its size from the rectangle passed in: 110 - 10 = 100 wide and 70 - 20 = 50
    // high.
    Rect r = {10, 20, 110, 70};
    ImageSizeForCode(5, &w, &h, &r);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
}

TEST_F(PreferencesTest, DesignGroupRoundTripsMarksNamesAndRecentColours) {
    auto* design = Group<O_DesignPrefs>(PREF_DESIGN);
    for (int i = 0; i < 3; ++i) {
        O_RulerMark* m = O_RulerMark::New();
        m->SetPosition(Fixed((i + 1) * FIXED_ONE));
        m->SetUnitType(uint16_t(i + 1));
        design->marks->Append(&m);
    }
    design->recent->AddRecent(Colour{0x1200, 0x3400, 0x5600});
    O_PrefGroup::FreeString(&design->name2);
    // The length of a stored name is a single byte, so 300 characters cannot be written whole.
    O_PrefGroup::ReplaceString(&design->name2, std::string(300, 'x').c_str());
    O_Stream stream;
    stream.Init(STREAM_WRITE);
    ASSERT_EQ(design->Serialize(&stream), 0);

    O_Preferences* other = NewPreferences();
    auto* copy = GetPrefGroupAs<O_DesignPrefs>(other, PREF_DESIGN);
    stream.SetMode(STREAM_READ);
    stream.SetPosition(0);
    ASSERT_EQ(copy->Serialize(&stream), 0);
    ASSERT_EQ(copy->MarkCount(), 3);
    EXPECT_EQ(copy->MarkAt(2)->Position(), 3 * FIXED_ONE);
    EXPECT_EQ(copy->MarkAt(1)->UnitType(), 2);
    EXPECT_EQ(std::string(copy->name2), std::string(255, 'x'));  // written from a copy cut to 255
    // A new design group already lists one colour, white, and the colour added above makes two.
    EXPECT_EQ(copy->recent->UsedCount(), 2);
    EXPECT_EQ(copy->recent->FirstRecent(), (Colour{0x1200, 0x3400, 0x5600}));
    DeletePreferences(other);
}

// The rulers and a kept ruler-mark undo group hold the listed marks, so a
// re-read must not free them under their feet: the objects are reused and
// the surplus waits until the rulers have rebuilt.
TEST_F(PreferencesTest, RereadingMarksReusesTheLiveMarkObjects) {
    auto* design = Group<O_DesignPrefs>(PREF_DESIGN);
    O_RulerMark* held[3];
    for (O_RulerMark*& m : held) {
        m = O_RulerMark::New();
        design->marks->Append(&m);
    }
    // The prefix is 8 digits for two words, 4 * 24 for four points of 12 bytes, and 8 for a
    // colour, 112 in all. It is taken from a real body so that only the part with the marks is
    // written by hand.
    const std::string head = BodyHex(design).substr(0, 8 + 4 * 24 + 8);  // numbers, points, colour
    const std::string names = "07556E6E616D6564 0000 07556E6E616D6564";
    // One mark: the position 0x00050000, which is 5.0 in 16.16 fixed point, unit type 2 and four
    // more bytes. The last word is the count of recent colours, 0.
    const std::string oneMark = "0001 00050000 0002 00FF0000 0000";
    ASSERT_EQ(StartUndo(), 0);
    // The open group refers to the design group's marks, so the read below has to drop it before
    // it changes them.
    BeginUndoGroup(UNDO_MODE_RULER_MARKS, nullptr, design);
    ASSERT_EQ(ReadBody(design, head + names + oneMark), 0);
    ASSERT_NE(CurrentUndoGroup(), nullptr);
    EXPECT_EQ(CurrentUndoGroup()->GetMode(), UNDO_MODE_NONE);  // the kept mark edit is gone
    StopUndo();
    ASSERT_EQ(design->MarkCount(), 1);
    // The same pointer as before the read: the first stored mark was read into the first live
    // object.
    EXPECT_EQ(design->MarkAt(0), held[0]);
    EXPECT_EQ(held[0]->Position(), 5 * FIXED_ONE);
    // The two left over are still alive (ASan would see a use after free).
    EXPECT_EQ(held[1]->Kind(), MARK_POINT);
    EXPECT_EQ(held[2]->Kind(), MARK_POINT);
    ASSERT_NE(design->retired, nullptr);
    EXPECT_EQ(design->retired->Count(), 2);
    // From here on held[1] and held[2] must not be touched, as their objects are gone.
    design->FreeRetiredMarks();
    EXPECT_EQ(design->retired, nullptr);

    // A mark whose read fails is not left in the list.
    ASSERT_NE(ReadBody(design, head + names + "0002 00050000 0002 00FF0000 0006"), 0);
    EXPECT_EQ(design->MarkCount(), 1);
}

TEST(RecentColors, NewestFirstEachOnceThirtyAtMost) {
    O_RecentColors* list = NewRecentColors();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->UsedCount(), 0);
    EXPECT_EQ(list->FirstRecent(), (Colour{0, 0, 0}));
    // 31 different colours go into 30 places, so the first one added drops out and the entry at 29
    // is the second.
    for (uint16_t i = 1; i <= 31; ++i) list->AddRecent(Colour{uint16_t(i << 8), 0, 0});
    EXPECT_EQ(list->Count(), 30);
    EXPECT_EQ(list->FirstRecent().red, 31 << 8);
    EXPECT_EQ(list->EntryAt(29).red, 2 << 8);
    list->AddRecent(Colour{uint16_t(10 << 8), 0, 0});
    EXPECT_EQ(list->FirstRecent().red, 10 << 8);
    EXPECT_EQ(list->EntryAt(29).red, 2 << 8);  // moved to the front, nothing dropped
    int copies = 0;
    // Adding a listed colour moves it, so exactly one entry may hold it afterwards.
    for (int i = 0; i < 30; ++i) copies += list->EntryAt(i).red == (10 << 8);
    EXPECT_EQ(copies, 1);

    // A count above 30 is read through and the extra colours dropped.
    O_Stream stream;
    // 0x20 is 32, two more than the list can hold.
    std::string hex = "0020";
    for (int i = 0; i < 32; ++i) hex += "00AABBCC";
    // A marker behind the last colour. Reading it back below proves that all 32 were consumed, so
    // whatever follows the list in a stream is still found in its place.
    hex += "5A";
    FillFromHex(&stream, hex);
    ASSERT_EQ(list->SerializeRecent(&stream), 0);
    EXPECT_EQ(list->FirstRecent(), (Colour{0xAA00, 0xBB00, 0xCC00}));
    uint8_t next = 0;
    stream.TransferValue(&next, VALUE_BYTE);
    EXPECT_EQ(next, 0x5A);
    list->Destroy();
}

}  // namespace
