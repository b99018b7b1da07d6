/*
 * Builds the Walk menu and turns its entries into preference changes, a posted command or presses
 * of path buttons. Lens, preset and sky choices are stored in a preference group and then
 * broadcast through the document, while the path entries act through the tool strip of the Walk
 * View window. Enable works out which entries are available and checked from the active window,
 * the preferences and the strip. The document has to be set before these choices have anything to
 * act on.
 */
#include "walk/walk_menu.h"

#include "app/drawing.h"
#include "document/document.h"
#include "document/document_menus.h"
#include "document/notices.h"
#include "document/preferences.h"
#include "walk/walk_pane.h"
#include "walk/walk_tool_strip.h"
#include "walk/walk_window.h"
#include "world/object3d.h"

namespace {

// Rows carry no position of their own, while Command and CheckItem work by position, so the order
// here has to agree with the WALK_MENU constants.
const MenuEntryRow WalkEntries[] = {
    {"Level Observer", 'L', 0, 'L'},
    {nullptr, 0, 0, 0},
    {"Wide Angle", 0, 0, 'W'},
    {"Standard", 0, 0, 'S'},
    {"Telephoto", 0, 0, 'T'},
    {nullptr, 0, 0, 0},
    {"Normal", 0, 0, 'N'},
    {"Wireframe", 0, 4, 'F'},
    {nullptr, 0, 0, 0},
    {"Stop", 0, 2, 'O'},
    {"Play", 0, 0, 'P'},
    {"Record", 0, 0, 'R'},
    {nullptr, 0, 0, 0},
    {"Sky Color...", 0, 1, 'K'},
};

constexpr int16_t WALK_MENU_TITLE_MNEMONIC = 3;
constexpr int16_t WALK_MENU_PLACE = 3;

struct LensEntry {
    int16_t position, lens;
};
constexpr LensEntry LENSES[] = {
    {WALK_MENU_WIDE_ANGLE, LENS_WIDE_ANGLE}, {WALK_MENU_STANDARD, LENS_STANDARD}, {WALK_MENU_TELEPHOTO, LENS_TELEPHOTO}};

// The strip buttons behind the three path entries.
struct PathEntry {
    int16_t position, button;
};
constexpr PathEntry PATH_ENTRIES[] = {
    {WALK_MENU_STOP, STRIP_STOP}, {WALK_MENU_PLAY, STRIP_PLAY}, {WALK_MENU_RECORD, STRIP_RECORD}};

}  // namespace

int16_t O_WalkMenu::Build(O_Object* menuOwner) {
    int16_t result = Init("Walk", menuOwner);
    if (result != 0) return result;
    SetTitleMnemonic(WALK_MENU_TITLE_MNEMONIC);
    SetMenuId('K');
    SetSortKey(WALK_MENU_PLACE);
    return AppendMenuEntries(this, WalkEntries, int(sizeof WalkEntries / sizeof WalkEntries[0]));
}

// Null stands for a missing document, Walk View window or tool holder, and for a holder that is
// not in a window; callers have to handle it.
O_WalkToolStrip* O_WalkMenu::AttachedStrip() const {
    auto* walk = document ? dynamic_cast<O_WalkWindow*>(document->FindWindowOfKind(COMMANDER_KIND_WALK_VIEW)) : nullptr;
    O_WalkToolHolder* holder = walk ? walk->ToolHolder() : nullptr;
    if (!holder || !holder->OwnerWindow()) return nullptr;
    return holder->Strip();
}

void O_WalkMenu::CheckPathEntries() {
    O_WalkToolStrip* strip = AttachedStrip();
    for (const PathEntry& e : PATH_ENTRIES) {
        // Without a strip there is no button state to read, so Stop is checked and the other two
        // are not.
        int16_t down = strip ? int16_t(GetButtonStateAt(strip, e.button) == 1) : int16_t(e.button == STRIP_STOP);
        CheckItem(e.position, down);
    }
}

void O_WalkMenu::ChooseLens(int16_t position) {
    auto* navigation = GetPrefGroupAs<O_NavigationPrefs>(document ? document->GetPreferences() : nullptr,
                                                         PREF_NAVIGATION);
    // The check marks move even when there is no navigation group to store the lens in.
    for (const LensEntry& e : LENSES) CheckItem(e.position, e.position == position);
    if (!navigation) return;
    for (const LensEntry& e : LENSES)
        if (e.position == position) navigation->lens = e.lens;
    // The changed mark is up only during the broadcast, so whatever the notice reaches can see it;
    // ChoosePreset leaves its own mark up.
    navigation->SetChanged(1);
    document->Broadcast(0, NOTICE_TYPE_ACTIVATION, NOTICE_CREATED, 0);
    navigation->SetChanged(0);
}

void O_WalkMenu::ChoosePreset(int16_t position) {
    // Any position other than Normal counts as wireframe; Command passes just these two.
    bool normal = position == WALK_MENU_NORMAL;
    CheckItem(WALK_MENU_NORMAL, normal);
    CheckItem(WALK_MENU_WIREFRAME, !normal);
    auto* rendering = GetPrefGroupAs<O_RenderPrefs>(document ? document->GetPreferences() : nullptr, PREF_RENDER);
    if (!rendering) return;
    rendering->style = normal ? RENDER_STYLE_NORMAL : RENDER_STYLE_WIREFRAME;
    rendering->seeThrough = normal ? SEE_THROUGH_NORMAL : SEE_THROUGH_WIREFRAME;
    // The mark stays set: the next preferences pass applies it again.
    rendering->SetChanged(1);
    document->Broadcast(0, NOTICE_TYPE_ACTIVATION, NOTICE_NEW_DOCUMENT, 0);
}

void O_WalkMenu::PressPathButton(int16_t button) {
    if (O_WalkToolStrip* strip = AttachedStrip()) {
        // As a click would: pressed, then released.
        strip->Press(button);
        strip->ReleaseButton(button);
        if (strip->ownerPane) strip->ownerPane->Update(UPDATE_PAINT);
    }
    // The marks are read back from the strip and not set from the button, so they show what the
    // press led to; without a strip they fall back to Stop.
    CheckPathEntries();
}

void O_WalkMenu::PickSkyColour() {
    O_Preferences* set = document ? document->GetPreferences() : nullptr;
    auto* model = GetPrefGroupAs<O_ModelPrefs>(set, PREF_MODEL);
    if (!model) return;
    // The picker works on a copy, so a cancelled choice leaves the stored colour untouched.
    Colour sky = model->sky;
    if (!PickColor("Sky Color", &sky)) return;
    model->sky = sky;
    // The colour is kept both in the preferences and on the root object, so the two are changed
    // together before the notice goes out.
    if (O_Object3D* root = document->Root()) root->SetColor(sky, 0xFFFF, SIDE_BOTH);
    model->SetChanged(1);
    document->Broadcast(0, NOTICE_TYPE_VIEW, NOTICE_PATH_POINT, 0);
}

void O_WalkMenu::Command(int16_t position, int16_t) {
    switch (position) {
    case WALK_MENU_LEVEL: DocumentMenus.postCommand(COMMAND_LEVEL); break;
    case WALK_MENU_WIDE_ANGLE:
    case WALK_MENU_STANDARD:
    case WALK_MENU_TELEPHOTO: ChooseLens(position); break;
    case WALK_MENU_NORMAL:
    case WALK_MENU_WIREFRAME: ChoosePreset(position); break;
    case WALK_MENU_STOP: PressPathButton(STRIP_STOP); break;
    case WALK_MENU_PLAY: PressPathButton(STRIP_PLAY); break;
    case WALK_MENU_RECORD: PressPathButton(STRIP_RECORD); break;
    case WALK_MENU_SKY: PickSkyColour(); break;
    default: break;
    }
}

void O_WalkMenu::Enable() {
    int16_t kind = ActiveWindowKind(document);
    context = kind;
    bool walk = kind == COMMANDER_KIND_WALK_VIEW;
    // Levelling is also offered from the document and design windows, while the path entries need
    // the Walk View active.
    bool level = walk || kind == COMMANDER_KIND_DOCUMENT || kind == COMMANDER_KIND_DESIGN_VIEW;
    EnableItem(WALK_MENU_LEVEL, level);
    for (const PathEntry& e : PATH_ENTRIES) EnableItem(e.position, walk);

    O_Preferences* set = document ? document->GetPreferences() : nullptr;
    auto* navigation = GetPrefGroupAs<O_NavigationPrefs>(set, PREF_NAVIGATION);
    // A lens that matches no entry, or a missing group, leaves all three unchecked.
    for (const LensEntry& e : LENSES) CheckItem(e.position, navigation && navigation->lens == e.lens);
    auto* rendering = GetPrefGroupAs<O_RenderPrefs>(set, PREF_RENDER);
    CheckItem(WALK_MENU_NORMAL, rendering && rendering->style == RENDER_STYLE_NORMAL);
    CheckItem(WALK_MENU_WIREFRAME, rendering && rendering->style == RENDER_STYLE_WIREFRAME);
    // The path marks are the strip's only while the Walk View is active;
    // otherwise they are left as they were.
    if (walk) CheckPathEntries();
}

O_Menu* NewWalkMenu(O_Object* ownerWindow, O_Document* model) {
    O_WalkMenu* menu = new O_WalkMenu;
    if (!menu) return nullptr;
    if (menu->Build(ownerWindow) != 0) {
        menu->Destroy();
        return nullptr;
    }
    // Set only after Build has succeeded, so Build cannot rely on the document.
    menu->SetDocument(model);
    return menu;
}
