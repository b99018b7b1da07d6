/*
 * Builds the "Walk" menu from a table and works its items on the window's preference groups, path
 * mode and full-screen state. Command looks the chosen position up in three small tables and
 * applies the change through the window; Enable goes through the same tables to set the check
 * marks, so the two agree. Both do nothing until Build has stored the window.
 */
#include "walk/walk_view_menu.h"

#include "document/preferences.h"
#include "walk/walk_pane.h"
#include "walk/walk_path_buttons.h"
#include "walk/walk_window.h"

namespace {

// Positions count from 1 and the null separators count too: three items and a separator put Normal
// at 5. Inserting a row shifts the VIEW_MENU_ constants after it.
const MenuEntryRow ViewEntries[] = {
    {"Button Down", 0, 0, 'B'}, {"Cross Hair", 0, 0, 'C'}, {"Velocity Grid", 0, 0, 'V'}, {nullptr, 0, 0, 0},
    {"Normal", 0, 0, 'N'},      {"Faster", 0, 0, 'F'},     {"Fastest", 0, 0, 'A'},       {nullptr, 0, 0, 0},
    {"Record", 0, 0, 'R'},      {"Play", 0, 0, 'P'},       {"Stop", 0, 0, 'S'},          {nullptr, 0, 0, 0},
    {"Aspect Ratio", 0, 0, 'R'}, {"Full Screen", 0, 0, 'U'},
};

// The navigation flag of each toggle.
struct FlagEntry {
    int16_t position;
    int32_t flag;
};
constexpr FlagEntry FLAGS[] = {
    {VIEW_MENU_BUTTON_DOWN, WALK_BUTTON_DOWN}, {VIEW_MENU_CROSS_HAIR, WALK_CROSS_HAIR},
    {VIEW_MENU_VELOCITY_GRID, WALK_VELOCITY_GRID}};

// Rendering style and see-through depth of the three speeds.
struct SpeedEntry {
    int16_t position;
    int32_t style, seeThrough;
};
// Normal and Faster share style 3 and differ only in depth, so Enable has to compare both values.
// Any other combination leaves all three unchecked.
constexpr SpeedEntry SPEEDS[] = {{VIEW_MENU_NORMAL, 3, 7}, {VIEW_MENU_FASTER, 3, 4}, {VIEW_MENU_FASTEST, 2, 0}};

struct PathEntry {
    int16_t position, mode;
};
constexpr PathEntry PATHS[] = {
    {VIEW_MENU_RECORD, PATH_RECORDING}, {VIEW_MENU_PLAY, PATH_PLAYING}, {VIEW_MENU_STOP, PATH_STOPPED}};

}  // namespace

int16_t O_WalkViewMenu::Build(O_Object* menuOwner, O_WalkWindow* walk) {
    int16_t result = Init("Walk", menuOwner);
    if (result != 0) return result;
    // Stored only once Init has succeeded; after a failure the menu stays inert.
    window = walk;
    return AppendMenuEntries(this, ViewEntries, int(sizeof ViewEntries / sizeof ViewEntries[0]));
}

void O_WalkViewMenu::Command(int16_t position, int16_t) {
    if (!window) return;
    O_Preferences* set = window->GetPreferences();
    auto* navigation = GetPrefGroupAs<O_NavigationPrefs>(set, PREF_NAVIGATION);
    auto* rendering = GetPrefGroupAs<O_RenderPrefs>(set, PREF_RENDER);
    O_WalkPane* pane = window->WalkPane();
    for (const FlagEntry& e : FLAGS) {
        if (e.position != position || !navigation) continue;
        // Flipping the bit makes the same item switch on and off: flags 5 with flag 4 become 1,
        // and 5 again the next time.
        navigation->flags ^= e.flag;
        // Without Button Down the pane walks with no button held, so its
        // steps must repeat by themselves.
        if (e.flag == WALK_BUTTON_DOWN && pane) pane->continuousWalk = (navigation->flags & e.flag) ? 0 : 1;
        window->ApplyRenderFlags();
    }
    for (const SpeedEntry& e : SPEEDS) {
        if (e.position != position || !rendering) continue;
        // The speed is written straight into the rendering group, which ApplyRenderFlags then
        // reads back and hands on without asking whether the group is marked as changed.
        rendering->style = e.style;
        rendering->seeThrough = e.seeThrough;
        window->ApplyRenderFlags();
    }
    for (const PathEntry& e : PATHS)
        if (e.position == position) window->SetPathMode(e.mode);
    if (position == VIEW_MENU_ASPECT && navigation) {
        navigation->aspectSwitch = navigation->aspectSwitch ? 0 : 1;
        // The group is edited in place without being marked as changed, so the force argument 1 is
        // needed for the new aspect to be applied.
        window->ApplyPreferences(set, 1);
    }
    // The pane's present state decides the direction, so the item works as a toggle.
    if (position == VIEW_MENU_FULL_SCREEN && pane) window->SetFullScreen(pane->fullScreenWindow ? 0 : 1);
}

void O_WalkViewMenu::Enable() {
    if (!window) return;
    O_Preferences* set = window->GetPreferences();
    auto* navigation = GetPrefGroupAs<O_NavigationPrefs>(set, PREF_NAVIGATION);
    auto* rendering = GetPrefGroupAs<O_RenderPrefs>(set, PREF_RENDER);
    for (const FlagEntry& e : FLAGS) CheckItem(e.position, navigation && (navigation->flags & e.flag));
    for (const SpeedEntry& e : SPEEDS)
        CheckItem(e.position, rendering && rendering->style == e.style && rendering->seeThrough == e.seeThrough);
    // In the gallery the path items are disabled, but their check marks still follow the path
    // mode.
    bool gallery = window->GetKind() == COMMANDER_KIND_GALLERY;
    for (const PathEntry& e : PATHS) {
        EnableItem(e.position, !gallery);
        CheckItem(e.position, window->PathMode() == e.mode);
    }
    CheckItem(VIEW_MENU_ASPECT, navigation && navigation->aspectSwitch);
    O_WalkPane* pane = window->WalkPane();
    CheckItem(VIEW_MENU_FULL_SCREEN, pane && pane->fullScreenWindow);
}
