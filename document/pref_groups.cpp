// The chunk bodies, defaults and normalisations of the preference groups.
#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/length_units.h"
#include "core/stream.h"
#include "document/preferences.h"
#include "document/recent_colors.h"
#include "document/ruler_mark.h"
#include "document/undo.h"
#include "platform/user.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "world/light.h"

namespace {

bool Reading(O_Stream* stream) { return stream->GetMode() == STREAM_READ; }

constexpr Colour WHITE = {0xFFFF, 0xFFFF, 0xFFFF};

// Scales each component by FIXED_ONE, so 66.0 is stored as 66 * FIXED_ONE.
Vec3 FixedVec(double x, double y, double z) {
    return Vec3{Fixed(x * FIXED_ONE), Fixed(y * FIXED_ONE), Fixed(z * FIXED_ONE)};
}

// Runs the transfers in order and stops at the first failure.
class Transfers {
public:
    explicit Transfers(O_Stream* s) : stream(s) {}
    // For composite kinds that TransferField lays out, such as colours and positions; Value below
    // hands single numbers straight to the stream.
    Transfers& Field(void* field, int16_t kind) {
        if (result == 0) result = TransferField(stream, field, kind);
        return *this;
    }
    Transfers& Value(void* value, int16_t kind) {
        if (result == 0) result = stream->TransferValue(value, kind);
        return *this;
    }
    O_Stream* stream;
    // The first non-zero code sticks: later calls in a chain still run, but they transfer nothing.
    int16_t result = 0;
};

}  // namespace

// ---- Group 1 -----------------------------------------------------------------

void O_EditPrefs::ResetColoursAndMode() {
    colour1 = WHITE;
    colour2 = Colour{0x544F, 0xC69C, 0xFFFF};
    colour3 = Colour{0, 0, 0};
    colour5 = Colour{0x6E14, 0x5484, 0xFFFF};
    colour6 = Colour{0xB5C3, 0x0000, 0xFFFF};
    colour4 = Colour{0xC000, 0xC000, 0xC000};
    mode = 2;
}

void O_EditPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    ResetColoursAndMode();
    flags = EDIT_DEFAULT_FLAGS;
}

int16_t O_EditPrefs::Serialize(O_Stream* stream) {
    Transfers t(stream);
    // After a read, stored flags of 0x00 become 0x03 and 0x24 becomes 0x23, because
    // EDIT_DEFAULT_FLAGS without the snap bit is 0x03.
    t.Value(&flags, VALUE_LONG);
    // Only the snap bit survives a transfer; the chunk still carries every
    // field as it stood before.
    flags = (flags & EDIT_SNAP_TO_GRID) | (EDIT_DEFAULT_FLAGS & ~EDIT_SNAP_TO_GRID);
    t.Value(&mode, VALUE_LONG)
        .Field(&colour1, FIELD_COLOR)
        .Field(&colour2, FIELD_COLOR)
        .Field(&colour3, FIELD_COLOR)
        .Field(&colour4, FIELD_COLOR)
        .Field(&colour5, FIELD_COLOR)
        .Field(&colour6, FIELD_COLOR);
    // The colours and the mode pass through the stream only to keep their places in the chunk.
    // What was read is dropped here, and a write puts the defaults back in memory as well, even
    // when a transfer failed.
    ResetColoursAndMode();
    return t.result;
}

// ---- Group 2 -----------------------------------------------------------------

void O_NavigationPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    flags = 3;
    aspect[0] = 133;
    aspect[1] = 100;
    aspectSwitch = 0;
    aspectCode = 6;
    lens = 35;
    filmWidth = 36;
}

int16_t O_NavigationPrefs::Serialize(O_Stream* stream) {
    if (Reading(stream)) {
        lens = 35;  // an older, shorter chunk leaves the lens pair alone
        filmWidth = 36;
    }
    Transfers t(stream);
    t.Value(&flags, VALUE_LONG);
    // Cleared after the transfer, so a write still stores the bit as it stood while memory loses
    // it in both directions.
    flags &= ~NAV_VELOCITY_GRID;
    t.Value(&aspectSwitch, VALUE_WORD).Value(&aspectCode, VALUE_WORD).Field(aspect, FIELD_LONG_LOW_FIRST);
    // The code is unsigned, so a stored 0xFFFF is 65535 rather than -1 and also ends up as 0.
    if (aspectCode >= 11) aspectCode = 0;
    t.Value(&lens, VALUE_WORD).Value(&filmWidth, VALUE_WORD);
    // The render context divides by both.
    if (lens <= 0) lens = 35;
    // Both fields are signed: a stored 0xFFFF reads as -1 and is replaced like a zero.
    if (filmWidth <= 0) filmWidth = 36;
    return t.result;
}

// ---- Group 3 -----------------------------------------------------------------

void O_RenderPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    style = RENDER_STYLE_NORMAL;
    faceStyle = 4;
    seeThrough = 7;
    outline = 0;
    walkPaneByte = 0;
    dither = 1;
    tint = 0;
}

int16_t O_RenderPrefs::Serialize(O_Stream* stream) {
    Transfers t(stream);
    t.Value(&style, VALUE_LONG)
        .Value(&faceStyle, VALUE_LONG)
        .Value(&seeThrough, VALUE_LONG)
        .Value(&outline, VALUE_BYTE)
        .Value(&walkPaneByte, VALUE_BYTE);
    // Dither and tint go whatever happened before them.
    stream->TransferValue(&dither, VALUE_BYTE);
    // These two calls bypass the chain and their codes are dropped, so the returned result covers
    // only the five transfers before them.
    stream->TransferValue(&tint, VALUE_BYTE);
    // The byte keeps its place in the chunk, but its value does not outlive a transfer.
    tint = 0;
    // seeThrough alone decides the style, and the transferred style is overwritten. For example,
    // style 10 with seeThrough 1 becomes style 3 with seeThrough 7, while style 3 with seeThrough
    // 0 becomes style 10.
    if (seeThrough != 0) {
        style = RENDER_STYLE_NORMAL;
        seeThrough = 7;
    } else {
        style = RENDER_STYLE_WIREFRAME;
        seeThrough = 0;
    }
    return t.result;
}

// ---- Group 4 -----------------------------------------------------------------

void O_DesignPrefs::SetUnitDefaults(int16_t unitCode) {
    // Unit codes other than 1, 5 and 6 keep these first values. Code 1, which SetDefaults passes,
    // puts the eye at (0, 0, 66) and the far corner of the depth box at (96, 96, 96).
    double h = 5.0, a = 10.0;
    if (unitCode == 1) h = 66.0, a = 96.0;
    else if (unitCode == 5) h = 1000.0, a = 250.0;
    else if (unitCode == 6) h = 100.0, a = 250.0;
    eye = FixedVec(0, 0, h);
    depthNear = Vec3{0, 0, 0};
    depthFar = FixedVec(a, a, a);
}

// Expects a newly made group whose owned pointers are still null, because the names, the recent
// colours and the mark list are assigned without freeing what was there. A name that could not be
// allocated stays null, which SerializeString accepts.
void O_DesignPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    defaultColour = WHITE;
    SetUnitDefaults(1);
    number1 = 16;
    number2 = 5;
    ReplaceString(&name1, "Unnamed");
    ReplaceString(&name2, "");
    ReplaceString(&layerName, "Unnamed");
    recent = NewRecentColors();
    if (recent) recent->AddRecent(WHITE);
    home = Vec3{0, 0, 0};
    marks = NewArray(0, sizeof(O_RulerMark*), 4);
}

O_RulerMark* O_DesignPrefs::MarkAt(int32_t i) const {
    // At gives the address of the array slot, so the mark is one dereference further. The list
    // itself can be null when its allocation failed.
    O_RulerMark** m = marks ? marks->At<O_RulerMark*>(i) : nullptr;
    return m ? *m : nullptr;
}

namespace {
void FreeMarkList(O_Array*& list) {
    if (!list) return;
    // The marks go before the array, which holds only pointers to them: destroying it first would
    // lose them.
    for (int32_t i = 0; i < list->Count(); ++i) (*list->At<O_RulerMark*>(i))->Free();
    DestroyArray(list);
}
}  // namespace

void O_DesignPrefs::FreeRetiredMarks() { FreeMarkList(retired); }

void O_DesignPrefs::Delete() {
    FreeString(&name1);
    FreeString(&name2);
    FreeString(&layerName);
    if (recent) recent->Destroy();
    recent = nullptr;
    FreeMarkList(marks);
    FreeMarkList(retired);
    // Must come last, because the base destroys this object and its members are gone afterwards.
    O_PrefGroup::Delete();
}

// The Design View's rulers and a kept ruler-mark undo group hold this list's
// marks, so a read reuses the mark objects in place; marks beyond the new
// count wait in the retired list until the rulers have rebuilt theirs.
int16_t O_DesignPrefs::SerializeMarks(O_Stream* stream) {
    if (!marks) return -4;
    // The count travels as one unsigned word, so a write covers at most 65535 marks. On a read the
    // transfer below replaces n with the stored count.
    uint16_t n = uint16_t(std::min<int32_t>(marks->Count(), 0xFFFF));
    if (int16_t r = stream->TransferValue(&n, VALUE_WORD)) return r;
    if (!Reading(stream)) {
        for (int32_t i = 0; i < n; ++i)
            if (int16_t r = MarkAt(i)->Serialize(stream)) return r;
        return 0;
    }
    // A kept ruler-mark undo group would redo edits of marks the file has
    // just replaced.
    O_UndoGroup* undo = CurrentUndoGroup();
    if (marks->Count() > 0 && undo && undo->GetMode() == UNDO_MODE_RULER_MARKS) BeginUndoGroup(UNDO_MODE_NONE);
    int32_t kept = 0;
    int16_t result = 0;
    for (; kept < n; ++kept) {
        // Positions already listed are refilled in place and only those beyond the list get a new
        // mark. With 3 marks listed and a stored count of 5, marks 0 to 2 are reused, and 3 and 4
        // are made and appended.
        O_RulerMark* mark = kept < marks->Count() ? MarkAt(kept) : O_RulerMark::New();
        if (!mark) {
            result = -4;
            break;
        }
        // Taken before Append raises the count. It tells who owns the mark on a failure: a fresh
        // one is still this loop's to free, a reused one belongs to the list.
        bool fresh = kept >= marks->Count();
        mark->Init();
        result = mark->Serialize(stream);
        if (result != 0) {
            if (fresh) mark->Free();  // a mark that failed is not listed
            break;
        }
        if (fresh && marks->Append(&mark) < 0) {
            mark->Free();
            result = -4;
            break;
        }
    }
    // What the file did not fill is no longer listed.
    while (marks->Count() > kept) {
        // Taken from the end, so that lowering the count by one drops exactly this mark.
        O_RulerMark* surplus = MarkAt(marks->Count() - 1);
        if (!retired) retired = NewArray(0, sizeof(O_RulerMark*), 4);
        // Without room in the retired list the mark is freed at once.
        if (!retired || retired->Append(&surplus) < 0) surplus->Free();
        marks->SetCount(marks->Count() - 1);
    }
    return result;
}

int16_t O_DesignPrefs::Serialize(O_Stream* stream) {
    Transfers t(stream);
    t.Value(&number1, VALUE_WORD)
        .Value(&number2, VALUE_WORD)
        .Field(&eye, FIELD_POSITION)
        .Field(&home, FIELD_POSITION)
        .Field(&depthNear, FIELD_POSITION)
        .Field(&depthFar, FIELD_POSITION)
        .Field(&defaultColour, FIELD_COLOR);
    // The string and mark steps below do not look at t, so a failure has to leave here.
    if (t.result) return t.result;
    for (char** name : {&name1, &name2, &layerName})
        if (int16_t r = SerializeString(stream, name)) return r;
    if (int16_t r = SerializeMarks(stream)) return r;
    // The recent colours are the last part of the chunk; when their object could not be made, the
    // result is -4 although everything before them has been transferred.
    return recent ? recent->SerializeRecent(stream) : -4;
}

// ---- Group 5 -----------------------------------------------------------------

void O_UnitPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    unitCode = 1;
    metresPerUnit = UnitToMetres(1);
    rulerScale = 1.0;
    rulerScale65536 = 65536.0;
    spareScale = 1.0;
    ReplaceString(&customName, "Custom Name");
    ReplaceString(&customAbbreviation, "cu");
    customFlag = 1;
}

void O_UnitPrefs::Delete() {
    FreeString(&customName);
    FreeString(&customAbbreviation);
    O_PrefGroup::Delete();
}

namespace {
// The finite test stops infinity, which would pass the comparison with zero.
bool Usable(double v) { return std::isfinite(v) && v > 0; }
}  // namespace

int16_t O_UnitPrefs::Serialize(O_Stream* stream) {
    Transfers t(stream);
    t.Value(&unitCode, VALUE_WORD).Value(&customFlag, VALUE_WORD);
    // The doubles pass through local copies, so a failed read leaves the group's scales as they
    // were. On a write the copies simply carry the current values out.
    double values[3] = {metresPerUnit, rulerScale, spareScale};
    for (double& v : values) t.Value(&v, VALUE_DOUBLE);
    // Limited before the scales are taken, because the fallback for metresPerUnit is looked up by
    // this code.
    if (unitCode >= 13) unitCode = 0;
    if (Reading(stream) && t.result == 0) {
        // The unit's size divides the geometry when it changes, and the
        // rulers divide by their scale: only sound values are taken.
        metresPerUnit = Usable(values[0]) ? values[0] : UnitToMetres(int16_t(unitCode));
        rulerScale = Usable(values[1]) ? values[1] : 1.0;
        spareScale = values[2];
        // Derived again rather than stored in the chunk: a ruler scale of 0.5 gives 32768.
        rulerScale65536 = rulerScale * 65536.0;
    }
    if (t.result) return t.result;
    if (int16_t r = SerializeString(stream, &customName)) return r;
    return SerializeString(stream, &customAbbreviation);
}

// ---- Group 7 -----------------------------------------------------------------

namespace {
// One row of the default light table. An ambient row ignores its direction numbers, and grey goes
// to SetGray.
struct DefaultLight {
    bool ambient;
    int16_t dx, dy, dz;
    uint16_t grey;
};
// One ambient light and three directed ones. The directions have lengths close to 256: for (-34,
// -57, 247) the squares add up to 65414, whose root is about 255.8. Keep to that scale when
// changing a row.
constexpr DefaultLight DEFAULT_LIGHTS[4] = {
    {true, 0, 0, 0, 0x6000},
    {false, -34, -57, 247, 0x8000},
    {false, 209, 105, 104, 0x7000},
    {false, -5, -226, -119, 0x8000},
};

O_LightList* NewLightList() {
    O_LightList* list = new O_LightList;
    // A list whose Init fails is destroyed here, so callers get either an initialised list or
    // null.
    if (list && list->Init() != 0) {
        list->Destroy();
        return nullptr;
    }
    return list;
}
}  // namespace

void O_ModelPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    spare1 = Vec3{0, 0, 0};
    spare2 = Vec3{0, 0, 0};
    sky = Colour{0x4D5F, 0xD83B, 0xFFF6};
    // Unlike the design group, this one releases its earlier list, so the defaults can be set
    // again on a group in use.
    if (lights) lights->Delete();
    lights = NewLightList();
    // Defaults report no error: when memory runs out the group stays without a list, or with the
    // lights added so far.
    if (!lights) return;
    for (const DefaultLight& d : DEFAULT_LIGHTS) {
        O_Light* light = new O_Light;
        if (!light) return;
        light->Init();
        if (d.ambient) light->ClearDirection();
        else light->SetDirection(d.dx, d.dy, d.dz);
        light->SetGray(d.grey);
        // The list takes over a light only when Append succeeds; until then it has to be deleted
        // here.
        if (lights->Append(light) < 0) {
            light->Delete();
            return;
        }
    }
}

void O_ModelPrefs::Delete() {
    if (lights) lights->Delete();
    lights = nullptr;
    O_PrefGroup::Delete();
}

int16_t O_ModelPrefs::Serialize(O_Stream* stream) {
    if (Reading(stream)) {
        // A read fills a newly made list. The default lights, or those of an earlier read, are
        // therefore gone even if a later transfer fails.
        if (lights) lights->Delete();
        lights = NewLightList();
    }
    // Covers both a list that could not be made for this read and one that was missing before a
    // write.
    if (!lights) return -4;
    Transfers t(stream);
    t.Field(&spare1, FIELD_POSITION).Field(&spare2, FIELD_ROTATION).Field(&sky, FIELD_COLOR);
    if (t.result) return t.result;
    return lights->Serialize(stream);
}

// ---- Group 8 -----------------------------------------------------------------

Rect O_ExportPrefs::DefaultCustomRect() {
    Rect screen = {0, 0, int16_t(GetSystemMetrics(SM_CXSCREEN)), int16_t(GetSystemMetrics(SM_CYSCREEN))};
    // When there is a main device, its bounds replace the system's screen size.
    if (O_Offscreen* main = MainDevice()) main->GetBounds(&screen);
    // Added in 32 bits, so that a large left edge cannot overflow 16 bits. A 1024 x 768 screen at
    // the origin gives 640 x 480, while a screen only 320 wide stays 320 wide.
    screen.right = int16_t(std::min<int32_t>(screen.right, int32_t(screen.left) + 640));
    screen.bottom = int16_t(std::min<int32_t>(screen.bottom, int32_t(screen.top) + 480));
    return screen;
}

void O_ExportPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    option1 = 1, option2 = 1, option3 = 2;
    vector = Vec3{0, 0, FIXED_ONE};
    option4 = 1, option5 = 2;
    customRect = DefaultCustomRect();
    colourDepth = QueryBlitDepth();
    value1 = 0, value2 = 0;
    flag1 = 1;
    option6 = 0, option7 = 1, option8 = 15;
    sizeCode = 5;
    exportFormat = 10;
    option9 = 2;
    flag2 = 1;
    option10 = 1, option11 = 2, option12 = 0, option13 = 10;
    longValue = 0;
    value3 = 10000;
}

int16_t O_ExportPrefs::Serialize(O_Stream* stream) {
    Transfers t(stream);
    // The chunk order is the order of these calls, not that of the members, and must not change if
    // stored files are to stay readable. option4, value1, value2, longValue and value3 are not
    // transferred and keep their values.
    t.Value(&option8, VALUE_WORD).Field(&vector, FIELD_POSITION);
    // The casts let signed and unsigned members share one loop, so only 16-bit members may be
    // listed: the stream sees nothing but an address and VALUE_WORD.
    for (void* v : {(void*)&option1, (void*)&option2, (void*)&option3, (void*)&option5, (void*)&option9,
                    (void*)&option7, (void*)&exportFormat, (void*)&sizeCode})
        t.Value(v, VALUE_WORD);
    t.Field(&customRect, FIELD_RECT)
        .Value(&colourDepth, VALUE_WORD)
        .Value(&flag1, VALUE_BYTE)
        .Value(&flag2, VALUE_BYTE)
        .Value(&option6, VALUE_WORD);
    // The last four go whatever happened before them.
    for (void* v : {(void*)&option10, (void*)&option11, (void*)&option12, (void*)&option13})
        stream->TransferValue(v, VALUE_WORD);
    // These four are unsigned, so stored negative words fail the tests too. The limits also run
    // after a write, when the old values have already gone out.
    if (exportFormat >= 15) exportFormat = 10;
    if (sizeCode >= 10) sizeCode = 0;
    if (option11 >= 3) option11 = 2;
    if (option12 >= 3) option12 = 1;
    // Exports size their bitmaps from this rectangle.
    const Rect& r = customRect;
    // The sides are compared in 32 bits: from -30000 to 30000 is 60000, which would not fit 16
    // bits. A side of exactly 4096 is accepted; an empty or inverted rectangle is replaced whole,
    // and a write leaves the rectangle alone.
    if (Reading(stream) && (r.right <= r.left || r.bottom <= r.top ||
                            int32_t(r.right) - r.left > EXPORT_MAX_SIDE ||
                            int32_t(r.bottom) - r.top > EXPORT_MAX_SIDE))
        customRect = DefaultCustomRect();
    return t.result;
}

// ---- Groups 9 and 10 ---------------------------------------------------------

void O_SparePrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    value = 6;
    flag = 0;
}

int16_t O_SparePrefs::Serialize(O_Stream* stream) {
    // The temporary lives until the end of the full expression, so its result is copied out before
    // it goes.
    return Transfers(stream).Value(&value, VALUE_LONG).Value(&flag, VALUE_BYTE).result;
}

void O_ConfigPrefs::SetDefaults() {
    O_PrefGroup::SetDefaults();
    flash = 1;
}

int16_t O_ConfigPrefs::Serialize(O_Stream* stream) { return stream->TransferValue(&flash, VALUE_BYTE); }
