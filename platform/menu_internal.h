// Inside of the menus: the records shared by the menu data and the menu loop.
#pragma once

#include "platform/window_internal.h"

#include <string>
#include <vector>

namespace user {

struct MenuItem {
    UINT flags;  // MF_ state and kind bits
    UINT id;     // command, or the pop-up's handle
    std::string text;
};

struct Menu {
    bool popup;
    std::vector<MenuItem> items;
    int hilite = -1;  // the menu bar's highlighted item
};

Menu* FindMenu(HMENU h);
// The menu bar's items laid out along the bar, in window coordinates of w
// (dc: one to measure with, or null).
std::vector<RECT> BarLayout(Wnd* w, HDC dc);
// The system and restore boxes a maximised MDI child puts in the frame's
// bar, window coordinates; false when there is none.
bool MaximisedChildBoxes(Wnd* w, RECT* sys, RECT* restore);

}  // namespace user
