// Tool groups: button lists that tell an owner commander which tool was
// chosen, by handing it the button's glyph through KeyCommand. Each group's
// Fill gives it its buttons; derived strips of the views override Fill and
// Chosen further.
#pragma once

#include <cstdint>

#include "app/button_list.h"

class O_Commander;

// KeyCommand kinds: a click, a double click.
constexpr int16_t TOOL_CLICK = 1;
constexpr int16_t TOOL_DOUBLE_CLICK = 2;

// HandleToolGroupCommand commands.
constexpr int16_t TOOL_COMMAND_SELECT = 1;
constexpr int16_t TOOL_COMMAND_SWAP = 2;
constexpr int16_t TOOL_COMMAND_CYCLE = 3;

class O_ToolGroup : public O_ButtonList {
public:
    void Chosen(int16_t index, int32_t flags) override { Choose(index, flags); }
    virtual void Choose(int16_t index, int32_t flags);
    // The base clears the owner and the previous choice; groups then reset
    // the list and add their buttons.
    virtual void Fill();

    void SetOwner(O_Commander* commander) { owner = commander; }
    O_Commander* Owner() const { return owner; }

    O_Commander* owner = nullptr;
    int16_t previousChoice = 0;
    int16_t previousSource = 0;
    int16_t flags = 0;  // O_FlagToolGroup's word

    // Helpers of the groups and of HandleToolGroupCommand.
    // Tells the owner about the button and makes the owner pane the one
    // drawing again.
    void TellOwner(int16_t index, int32_t mouseFlags);
    // Selects `index` and sets up every other button of first .. last.
    void SelectOnly(int16_t index, int32_t first, int32_t last);
    // Fill's common part: the list reset with its columns and the glyphs added.
    void FillWith(int16_t columns, const uint8_t* glyphs, int32_t count);
};

// The owner of the group and of every flyout list of its buttons, deeply.
void SetToolGroupOwnerDeep(O_ToolGroup* group, O_Commander* commander);
// The glyph of the first selected button at or after `first`, 0 for none.
uint8_t SelectedToolGlyph(O_ToolGroup* group, int16_t first);
uint8_t SelectedToolGlyphSplit(O_ToolGroup* group, int16_t first);
void HandleToolGroupCommand(O_ToolGroup* group, int16_t index, int16_t command);

class O_DrawToolGroup : public O_ToolGroup {
public:
    void Fill() override;
};

class O_ToolPairGroup : public O_ToolGroup {
public:
    void Fill() override;
};

class O_ModePairGroup : public O_ToolGroup {
public:
    void Fill() override;
};

// Two selections: one among the first three buttons, one among the rest.
class O_SplitToolGroup : public O_ToolGroup {
public:
    void Fill() override;  // selects nothing
    void Choose(int16_t index, int32_t flags) override;
};

// Three on/off buttons behind a flags word; at least one stays on.
class O_FlagToolGroup : public O_ToolGroup {
public:
    void Fill() override;
    void Choose(int16_t index, int32_t flags) override;
    int16_t GetFlags() const { return flags; }
};
