/*
 * Builds, finds and deletes the ten groups of a preferences set by number. Slot turns a number
 * into the set's typed pointer and NewGroup turns it into a new object, so the two switches must
 * agree on every number. Building and deleting walk one order table through them, and a build that
 * fails midway is cleaned up by the same deletion. The image size lookup at the end works apart
 * from the sets.
 */
#include "document/preferences.h"

namespace {

// The order groups are made and deleted in: 2, 3, 6, 9, 4, 1, 5, 8, 7, 10.
constexpr int16_t BUILD_ORDER[10] = {2, 3, 6, 9, 4, 1, 5, 8, 7, 10};

// Views a typed member as a base pointer, so one loop can fill or clear every slot. This needs
// each group object to start at its O_PrefGroup part; a group class with another base placed first
// would break it.
O_PrefGroup** Slot(O_Preferences* set, int16_t n) {
    switch (n) {
        case PREF_EDIT: return reinterpret_cast<O_PrefGroup**>(&set->edit);
        case PREF_NAVIGATION: return reinterpret_cast<O_PrefGroup**>(&set->navigation);
        case PREF_RENDER: return reinterpret_cast<O_PrefGroup**>(&set->render);
        case PREF_DESIGN: return reinterpret_cast<O_PrefGroup**>(&set->design);
        case PREF_UNITS: return reinterpret_cast<O_PrefGroup**>(&set->units);
        case PREF_WINDOWS: return reinterpret_cast<O_PrefGroup**>(&set->windows);
        case PREF_MODEL: return reinterpret_cast<O_PrefGroup**>(&set->model);
        case PREF_EXPORT: return reinterpret_cast<O_PrefGroup**>(&set->exportGroup);
        case PREF_SPARE: return reinterpret_cast<O_PrefGroup**>(&set->spare);
        case PREF_CONFIG: return reinterpret_cast<O_PrefGroup**>(&set->config);
        default: return nullptr;
    }
}

O_PrefGroup* NewGroup(int16_t n) {
    switch (n) {
        case PREF_EDIT: return new O_EditPrefs;
        case PREF_NAVIGATION: return new O_NavigationPrefs;
        case PREF_RENDER: return new O_RenderPrefs;
        case PREF_DESIGN: return new O_DesignPrefs;
        case PREF_UNITS: return new O_UnitPrefs;
        case PREF_WINDOWS: return new O_WindowPrefs;
        case PREF_MODEL: return new O_ModelPrefs;
        case PREF_EXPORT: return new O_ExportPrefs;
        case PREF_SPARE: return new O_SparePrefs;
        case PREF_CONFIG: return new O_ConfigPrefs;
        default: return nullptr;
    }
}

}  // namespace

int16_t BuildPreferences(O_Preferences* set) {
    for (int16_t n : BUILD_ORDER) {
        O_PrefGroup* group = NewGroup(n);
        if (!group) return -4;
        *Slot(set, n) = group;
        // Runs with the group already in its slot, so a later failure still finds it there for
        // deletion.
        group->SetDefaults();
    }
    set->built = 1;
    return 0;
}

O_Preferences* NewPreferences() {
    O_Preferences* set = new O_Preferences;
    if (set && BuildPreferences(set) != 0) {
        DeletePreferences(set);
        return nullptr;
    }
    return set;
}

void DeletePreferences(O_Preferences* set) {
    if (!set) return;
    for (int16_t n : BUILD_ORDER) {
        O_PrefGroup** slot = Slot(set, n);
        // After a build that stopped early, the remaining slots are still null.
        if (*slot) (*slot)->Delete();
        *slot = nullptr;
    }
    set->Destroy();
}

O_PrefGroup* GetPrefGroup(const O_Preferences* set, int16_t n) {
    if (!set) return nullptr;
    O_PrefGroup** slot = Slot(const_cast<O_Preferences*>(set), n);
    return slot ? *slot : nullptr;
}

void ImageSizeForCode(int16_t code, int16_t* width, int16_t* height, const Rect* windowOrObject) {
    // Rows 0, 4 and 5 only keep the index aligned: code 0 is refused below, and 4 and 5 take their
    // size from the rectangle. Code 8, for instance, gives 800 x 600.
    static constexpr int16_t SIZES[10][2] = {{0, 0},     {512, 342}, {512, 384}, {640, 480}, {0, 0},
                                             {0, 0},     {320, 200}, {640, 480}, {800, 600}, {1024, 768}};
    if (code == 4 || code == 5) {
        if (!windowOrObject) return;
        *width = int16_t(windowOrObject->right - windowOrObject->left);
        *height = int16_t(windowOrObject->bottom - windowOrObject->top);
        return;
    }
    if (code < 1 || code > 9) return;
    *width = SIZES[code][0];
    *height = SIZES[code][1];
}
