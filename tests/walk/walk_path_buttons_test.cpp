// The path buttons: their glyphs, the path mode they show and set.
#include "walk/walk_path_buttons.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The test drives one filled button list through its glyphs, its states for each path mode and its
// choices, which RecordMode collects here while it is installed as SetWindowPathMode.
std::vector<int16_t> modes;
void RecordMode(O_Commander*, int16_t mode) { modes.push_back(mode); }

std::vector<int16_t> States(O_ButtonList* list) {
    return {GetButtonStateAt(list, 0), GetButtonStateAt(list, 1), GetButtonStateAt(list, 2)};
}

TEST(WalkPathButtons, FillShowAndChoose) {
    O_WalkPathButtons* buttons = new O_WalkPathButtons;
    buttons->Fill();
    ASSERT_EQ(buttons->Count(), 3);
    EXPECT_EQ(buttons->columns, 3);
    EXPECT_EQ(GetButtonGlyphAt(buttons, 0), GLYPH_PATH_RECORD);
    EXPECT_EQ(GetButtonGlyphAt(buttons, 1), GLYPH_PATH_STOP);
    EXPECT_EQ(GetButtonGlyphAt(buttons, 2), GLYPH_PATH_PLAY);

    struct Case {
        int16_t mode;
        std::vector<int16_t> states;
    };
    // Mode 3 is none of the three path modes, so every button must come up, including the Stop
    // button left down by the case before.
    for (const Case& c : {Case{PATH_RECORDING, {1, 0, 0}}, Case{PATH_PLAYING, {0, 0, 1}},
                          Case{PATH_STOPPED, {0, 1, 0}}, Case{3, {0, 0, 0}}}) {
        buttons->ShowMode(c.mode);
        EXPECT_EQ(States(buttons), c.states) << c.mode;
    }

    PathModeSetter previous = SetWindowPathMode;
    SetWindowPathMode = RecordMode;
    modes.clear();
    // Index 5 lies past the three buttons and must set no mode: four choices leave three entries.
    for (int16_t i : {0, 1, 2, 5}) buttons->Choose(i, 0);
    EXPECT_EQ(modes, (std::vector<int16_t>{PATH_RECORDING, PATH_STOPPED, PATH_PLAYING}));
    SetWindowPathMode = previous;
    DeleteButtonList(buttons);
}

}  // namespace
