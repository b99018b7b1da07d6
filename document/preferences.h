// O_Preferences: the document's ten groups of settings (editing, walking,
// rendering, design defaults, units, window placements, light model and sky,
// export, a spare group and the machine configuration). A set is built with
// the built-in defaults and then overwritten from the defaults file and the
// document's own file; consumers reach the groups only through GetPrefGroup.
//
// Several bodies normalise their values after every transfer, writing
// included, so saving a set also resets those settings in memory: the edit
// group keeps only its snap bit, rendering collapses to "Normal" or
// "Wireframe", the velocity grid is switched off.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/fixed.h"
#include "core/object.h"
#include "core/types.h"
#include "document/pref_group.h"
#include "document/window_prefs.h"

class O_LightList;
class O_RecentColors;
class O_RulerMark;
class O_Stream;

// Group numbers.
constexpr int16_t PREF_EDIT = 1;
constexpr int16_t PREF_NAVIGATION = 2;
constexpr int16_t PREF_RENDER = 3;
constexpr int16_t PREF_DESIGN = 4;
constexpr int16_t PREF_UNITS = 5;
constexpr int16_t PREF_WINDOWS = 6;
constexpr int16_t PREF_MODEL = 7;
constexpr int16_t PREF_EXPORT = 8;
constexpr int16_t PREF_SPARE = 9;
constexpr int16_t PREF_CONFIG = 10;

// Group 1 (PEDT): the 2-D editors. Colours in memory order 1, 2, 3, 5, 6, 4.
class O_EditPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;
    void ResetColoursAndMode();

    Colour colour1 = {}, colour2 = {}, colour3 = {}, colour5 = {}, colour6 = {}, colour4 = {};
    int32_t flags = 0;  // 0x20 "Snap to Grid"; 0x01..0x10 display options
    int32_t mode = 0;   // coordinate display: 1, or any other value for 2
};
constexpr int32_t EDIT_SNAP_TO_GRID = 0x20;
constexpr int32_t EDIT_DEFAULT_FLAGS = 0x23;

// Group 2 (PNAV): the Walk View.
class O_NavigationPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;

    int32_t flags = 0;          // 1 walk while down, 2 cross hair, 4 velocity grid, 8 collisions
    int16_t aspect[2] = {};     // width, height
    int16_t aspectSwitch = 0;
    uint16_t aspectCode = 0;    // 6 means 133:100; 11 and more read as 0
    int16_t lens = 0;           // focal length, millimetres
    int16_t filmWidth = 0;
};
constexpr int32_t NAV_VELOCITY_GRID = 0x04;

// Group 3 (PRND): rendering options of the Walk View.
class O_RenderPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;

    int32_t style = 0;        // 3 "Normal", 10 "Wireframe"
    int32_t faceStyle = 0;
    int32_t seeThrough = 0;
    uint8_t outline = 0;
    uint8_t walkPaneByte = 0;
    uint8_t dither = 0;
    uint8_t tint = 0;
};
constexpr int32_t RENDER_STYLE_NORMAL = 3;
constexpr int32_t RENDER_STYLE_WIREFRAME = 10;

// Group 4 (PDEF): design defaults, the user's ruler marks and the recent
// colours.
class O_DesignPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;
    void Delete() override;

    // Eye point (0, 0, h), depth box (0, 0, 0) to (a, a, a) by unit code.
    void SetUnitDefaults(int16_t unitCode);
    int32_t MarkCount() const { return marks ? marks->Count() : 0; }
    O_RulerMark* MarkAt(int32_t i) const;
    // Marks a re-read left over, kept alive until the rulers that may still
    // point at them have rebuilt their lists; then freed here.
    void FreeRetiredMarks();

    O_Array* marks = nullptr;  // of O_RulerMark*, owned
    O_Array* retired = nullptr;
    Vec3 home = {};
    Vec3 eye = {};
    Vec3 depthNear = {};
    Vec3 depthFar = {};
    Colour defaultColour = {};
    O_RecentColors* recent = nullptr;
    char* name1 = nullptr;
    char* name2 = nullptr;
    char* layerName = nullptr;
    int16_t number1 = 0;
    int16_t number2 = 0;

private:
    int16_t SerializeMarks(O_Stream* stream);
};

// Group 5 (PUNT): units.
class O_UnitPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;
    void Delete() override;

    uint16_t unitCode = 0;       // 0-12; 13 and more read as 0
    double metresPerUnit = 0;    // always finite and above 0
    double rulerScale = 0;
    double rulerScale65536 = 0;  // recomputed from the ruler scale
    double spareScale = 0;
    char* customName = nullptr;
    char* customAbbreviation = nullptr;
    int16_t customFlag = 0;
};

// Group 7 (PMOD): the light model and the sky.
class O_ModelPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;
    void Delete() override;

    O_LightList* lights = nullptr;
    Vec3 spare1 = {};
    Vec3 spare2 = {};
    Colour sky = {};
};

// Group 8 (TRNS): snapshot and movie export.
class O_ExportPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;
    // The screen, limited to 640 x 480.
    static Rect DefaultCustomRect();

    int16_t option1 = 0, option2 = 0, option3 = 0;
    Vec3 vector = {};
    int16_t option4 = 0, option5 = 0;
    Rect customRect = {};
    int16_t colourDepth = 0;
    int16_t value1 = 0, value2 = 0;  // first and last frame of a movie
    uint8_t flag1 = 0;
    int16_t option6 = 0, option7 = 0, option8 = 0;
    uint16_t sizeCode = 0;      // 0 custom rectangle, 1-9 ImageSizeForCode
    uint16_t exportFormat = 0;  // 10 BMP
    int16_t option9 = 0;
    uint8_t flag2 = 0;
    int16_t option10 = 0;
    uint16_t option11 = 0, option12 = 0;
    int16_t option13 = 0;
    int32_t longValue = 0;
    int16_t value3 = 0;
};
// A custom rectangle read from a file is taken only up to this size.
constexpr int16_t EXPORT_MAX_SIDE = 4096;

// Group 9: nothing reads or stores it.
class O_SparePrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;

    int32_t value = 0;
    uint8_t flag = 0;
};

// Group 10 (CNFG): the machine's Flash Graphics switch.
class O_ConfigPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    void SetDefaults() override;

    uint8_t flash = 0;
};

class O_Preferences : public O_Object {
public:
    // The set as a FORM "TPRF" (see preferences_file.h).
    virtual int16_t Serialize(O_Stream* stream);
    int16_t ReadWriteBody(O_Stream* stream);
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }

    O_EditPrefs* edit = nullptr;
    O_NavigationPrefs* navigation = nullptr;
    O_RenderPrefs* render = nullptr;
    O_DesignPrefs* design = nullptr;
    O_UnitPrefs* units = nullptr;
    O_WindowPrefs* windows = nullptr;
    O_ModelPrefs* model = nullptr;
    O_SparePrefs* spare = nullptr;
    O_ExportPrefs* exportGroup = nullptr;
    O_ConfigPrefs* config = nullptr;
    int16_t built = 0;
};

// Makes the groups in the order 2, 3, 6, 9, 4, 1, 5, 8, 7, 10, each with its
// defaults; 0, or -4 when memory ran out (the groups made so far stay).
int16_t BuildPreferences(O_Preferences* set);
// A new zero-filled set with its groups built, or null.
O_Preferences* NewPreferences();
// Deletes the groups (same order) and the set.
void DeletePreferences(O_Preferences* set);
// Group n for 1 <= n <= 10, else null.
O_PrefGroup* GetPrefGroup(const O_Preferences* set, int16_t n);
// Typed access for the callers that know the number's class.
template <class T>
T* GetPrefGroupAs(const O_Preferences* set, int16_t n) {
    return static_cast<T*>(GetPrefGroup(set, n));
}

// Pixel sizes of the export size codes. 4: the window's client rectangle
// (nothing when no window), 5: the given rectangle (nothing when none);
// other codes outside 1..9 leave the outputs alone.
void ImageSizeForCode(int16_t code, int16_t* width, int16_t* height, const Rect* windowOrObject);
