// O_WalkViewMenu: the Walk View's own "Walk" menu, which no window installs.
// It toggles the walk pane's Button Down, Cross Hair and Velocity Grid
// (navigation flags 1, 2 and 4), picks one of three rendering speeds, sets
// the path mode, toggles the letterbox and full-screen walking. Turning
// Button Down off makes the pane walk continuously, with no button held.
#pragma once

#include <cstdint>

#include "app/menus.h"

class O_WalkWindow;

constexpr int16_t VIEW_MENU_BUTTON_DOWN = 1;
constexpr int16_t VIEW_MENU_CROSS_HAIR = 2;
constexpr int16_t VIEW_MENU_VELOCITY_GRID = 3;
constexpr int16_t VIEW_MENU_NORMAL = 5;
constexpr int16_t VIEW_MENU_FASTER = 6;
constexpr int16_t VIEW_MENU_FASTEST = 7;
constexpr int16_t VIEW_MENU_RECORD = 9;
constexpr int16_t VIEW_MENU_PLAY = 10;
constexpr int16_t VIEW_MENU_STOP = 11;
constexpr int16_t VIEW_MENU_ASPECT = 13;
constexpr int16_t VIEW_MENU_FULL_SCREEN = 14;

class O_WalkViewMenu : public O_Menu {
public:
    int16_t Build(O_Object* owner, O_WalkWindow* window);
    virtual void Command(int16_t position, int16_t flags);
    virtual void Enable();
    void DoCommand(int16_t position, int16_t flags) override { Command(position, flags); }
    void RefreshItems() override { Enable(); }

    O_WalkWindow* window = nullptr;
};
