/*
 * Turns a choice in the menu into a posted view code and keeps the check mark on the view that the
 * pane's frame reports. One table supplies both the item texts and the codes, in the same order,
 * so a menu position, which counts from 1, leads to the entry one place before it.
 */
#include "design/change_view_menu.h"

#include "app/application.h"
#include "core/types.h"
#include "design/design_pane.h"

namespace {

struct ChangeViewEntry {
    const char* text;
    uint32_t code;
};

constexpr ChangeViewEntry ENTRIES[] = {
    {"Top", MakeTag("VTOP")},   {"Bottom", MakeTag("VBOT")}, {"Front", MakeTag("VFRN")},
    {"Back", MakeTag("VBAK")},  {"Right", MakeTag("VRIT")},  {"Left", MakeTag("VLFT")},
    {"Opposite", MakeTag("VOPP")},
};
constexpr int16_t ENTRY_COUNT = int16_t(sizeof ENTRIES / sizeof ENTRIES[0]);

// After the Design menu, before the Window menu.
constexpr int16_t CHANGE_VIEW_SORT_KEY = 4;

}  // namespace

uint32_t ChangeViewCode(int16_t position) {
    // Position 1 reads ENTRIES[0] and 7 reads ENTRIES[6]; 0 and 8 give 0, which DoCommand takes as
    // nothing to post.
    return position >= 1 && position <= ENTRY_COUNT ? ENTRIES[position - 1].code : 0;
}

int16_t O_ChangeViewMenu::Init(O_DesignPane* forPane, O_Object* menuOwner) {
    const int16_t result = O_Menu::Init("Change View", menuOwner);
    if (result != 0) return result;
    pane = forPane;
    SetSortKey(CHANGE_VIEW_SORT_KEY);
    for (const ChangeViewEntry& e : ENTRIES)
        if (AppendItem(e.text) < 0) return -4;
    return 0;
}

void O_ChangeViewMenu::DoCommand(int16_t position, int16_t) {
    if (const uint32_t code = ChangeViewCode(position)) PostFrameEvent(int32_t(code));
}

void O_ChangeViewMenu::RefreshItems() {
    DesignPaneController* frame = pane ? pane->Frame() : nullptr;
    const int16_t shown = frame ? frame->ViewCode() : 0;
    // The loop ends at Left, so Opposite gets no check here. Without a frame shown is 0, which
    // matches no position, and all six views are passed 0.
    for (int16_t view = CHANGE_VIEW_TOP; view <= CHANGE_VIEW_LEFT; ++view) CheckItem(view, view == shown ? 1 : 0);
}
