// Where the Walk View window puts its parts. The rect comes in as the
// window's free area; some parts are placed against others already laid
// out (the path-button pane, the colour bar, the orientation pane), so the
// window lays out 7 and 4 before 20, and 20 before 21.
#pragma once

#include <cstdint>

#include "core/types.h"

// Part kinds of the Walk View window.
constexpr int16_t PART_PATH_BUTTON_PANE = 4;
constexpr int16_t PART_COLOR_BAR = 7;
constexpr int16_t PART_ORIENTATION = 20;
constexpr int16_t PART_LENS = 21;
constexpr int16_t PART_PATH_BUTTONS = 22;
constexpr int16_t PART_WALK_PANE = 31;
constexpr int16_t PART_TOOL_HOLDER = 32;

constexpr int16_t COLOR_BAR_HEIGHT = 15;
constexpr int16_t ORIENTATION_HEIGHT = 83;
constexpr int16_t TOOL_HOLDER_HEIGHT = 23;

// The rectangles of the parts others are placed against.
struct WalkPartRects {
    Rect pathButtonPane;
    Rect colorBar;
    Rect orientation;
};

// The part's rectangle from the free area; other kinds keep it.
void WalkLayoutPart(int16_t kind, Rect* rect, const WalkPartRects& parts);
