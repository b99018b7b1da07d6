/*
 * Runs strips of buttons in which a click picks a tool and the button's glyph is reported to an
 * owner commander. Filling a group clears its owner, resets the list and adds the buttons, so the
 * owner has to be set after Fill. A click reaches Choose, which in the plain and split groups
 * tells the owner first and then settles the selection, while the flag group packs its button
 * states into a word and broadcasts. HandleToolGroupCommand works on the same buttons by command
 * and uses previousChoice to go back to the button used before.
 */
#include "app/tool_group.h"

#include "app/button_pane.h"
#include "app/commander.h"

namespace {

// -1 means that no button from `first` on is in state 1; SelectedToolGlyph turns it into glyph 0.
int16_t FirstSelected(O_ButtonList* list, int32_t first) {
    for (int32_t i = first; i < list->Count(); ++i)
        if (list->ItemAt(i)->state == 1) return int16_t(i);
    return -1;
}

void Tell(O_ToolGroup* group, uint8_t glyph) {
    if (group->owner) group->owner->KeyCommand(glyph, 0, TOOL_CLICK);
}

// The flag buttons' glyphs and their bits, in button order.
constexpr uint8_t FLAG_GLYPHS[] = {70, 68, 69};
constexpr int16_t CHOOSE_BITS[] = {4, 2, 1};

}  // namespace

void O_ToolGroup::TellOwner(int16_t index, int32_t mouseFlags) {
    if (owner)
        owner->KeyCommand(GetButtonGlyphAt(this, index), mouseFlags,
                          (mouseFlags & 0x10000) ? TOOL_DOUBLE_CLICK : TOOL_CLICK);
    if (ownerPane) ownerPane->BeginDraw();
}

void O_ToolGroup::SelectOnly(int16_t index, int32_t first, int32_t last) {
    // Stops at the end of the list, so `last` may lie past it. An index outside the range just
    // clears the range.
    for (int32_t i = first; i <= last && i < Count(); ++i) SetButtonState(ItemAt(i), i == index ? 1 : 0);
}

void O_ToolGroup::Choose(int16_t index, int32_t mouseFlags) {
    previousChoice = previousSource;
    TellOwner(index, mouseFlags);
    SelectOnly(index, 0, Count() - 1);
}

void O_ToolGroup::Fill() {
    owner = nullptr;
    previousChoice = 0;
    previousSource = 0;
}

void O_ToolGroup::FillWith(int16_t columns, const uint8_t* glyphs, int32_t count) {
    // The qualified call matters: a virtual one would run the derived Fill, which calls FillWith
    // again, without end.
    O_ToolGroup::Fill();
    ResetButtonList(this, columns);
    for (int32_t i = 0; i < count; ++i) AddButton(this, glyphs[i]);
}

void SetToolGroupOwnerDeep(O_ToolGroup* group, O_Commander* commander) {
    if (!group) return;
    group->SetOwner(commander);
    // The cast gives null for a button without a flyout or with one that is no tool group, and the
    // null test above ends the recursion there.
    for (int32_t i = 0; i < group->Count(); ++i)
        SetToolGroupOwnerDeep(dynamic_cast<O_ToolGroup*>(group->ItemAt(i)->flyout), commander);
}

uint8_t SelectedToolGlyph(O_ToolGroup* group, int16_t first) {
    int16_t i = FirstSelected(group, first < 0 ? 0 : first);
    return i < 0 ? 0 : GetButtonGlyphAt(group, i);
}

uint8_t SelectedToolGlyphSplit(O_ToolGroup* group, int16_t first) { return SelectedToolGlyph(group, first); }

void HandleToolGroupCommand(O_ToolGroup* group, int16_t index, int16_t command) {
    int16_t selected = FirstSelected(group, 0);
    switch (command) {
    case TOOL_COMMAND_SELECT:
        Tell(group, GetButtonGlyphAt(group, index));
        group->previousChoice = selected;
        group->SelectOnly(index, 0, group->Count() - 1);
        break;
    case TOOL_COMMAND_CYCLE:
        // A selected button without a flyout has nothing to cycle, so the command falls through
        // and acts as a swap.
        if (ButtonItem* item = group->ItemAt(selected); item && item->flyout) {
            CycleFlyoutChoice(item);
            if (group->ownerPane) group->ownerPane->Update(UPDATE_PAINT);
            Tell(group, item->glyph);
            break;
        }
        [[fallthrough]];
    case TOOL_COMMAND_SWAP:
        // With button 3 selected and previousChoice 1, button 1 is selected and reported and
        // previousChoice becomes 3, so the next swap returns to 3.
        SelectButtonExclusive(group, group->previousChoice);
        Tell(group, GetButtonGlyphAt(group, group->previousChoice));
        group->previousChoice = selected;
        break;
    default:
        break;
    }
}

void O_DrawToolGroup::Fill() {
    static const uint8_t glyphs[] = {39, 38, 37, 36, 35};
    FillWith(5, glyphs, 5);
    SetButtonStateAt(this, 0, 1);
}

void O_ToolPairGroup::Fill() {
    static const uint8_t glyphs[] = {138, 57};
    FillWith(2, glyphs, 2);
    SetButtonStateAt(this, 0, 1);
}

void O_ModePairGroup::Fill() {
    static const uint8_t glyphs[] = {101, 85};
    FillWith(2, glyphs, 2);
    SetButtonStateAt(this, 0, 1);
}

void O_SplitToolGroup::Fill() {
    static const uint8_t glyphs[] = {96, 95, 94};
    FillWith(3, glyphs, 3);
}

void O_SplitToolGroup::Choose(int16_t index, int32_t mouseFlags) {
    TellOwner(index, mouseFlags);
    // Index 4 clears the others from 3 on and leaves 0 to 2 as they are; index 1 touches only 0 to
    // 2.
    if (index > 2) SelectOnly(index, 3, Count() - 1);
    else SelectOnly(index, 0, 2);
}

void O_FlagToolGroup::Fill() {
    FillWith(3, FLAG_GLYPHS, 3);
    flags = 7;
    // The first is always on; the others follow the word's 2 and 4.
    SetButtonStateAt(this, 0, 1);
    SetButtonStateAt(this, 1, (flags & 2) ? 1 : 0);
    SetButtonStateAt(this, 2, (flags & 4) ? 1 : 0);
}

void O_FlagToolGroup::Choose(int16_t index, int32_t) {
    uint8_t glyph = GetButtonGlyphAt(this, index);
    if (glyph != 68 && glyph != 69 && glyph != 70) return;
    auto rebuild = [this] {
        flags = 0;
        for (int32_t i = 0; i < 3; ++i)
            if (GetButtonStateAt(this, i) != 0) flags = int16_t(flags | CHOOSE_BITS[i]);
    };
    rebuild();
    // With every button off, the clicked one is turned on and the word computed again: index 1
    // ends with flags 2.
    if (flags == 0) {
        SetButtonStateAt(this, index, 1);
        rebuild();
    }
    if (owner) owner->Broadcast(uintptr_t(this), 6, 1036, 0);
}
