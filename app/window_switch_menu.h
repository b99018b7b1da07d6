// The Window menu of a 3-D design document: its design and walk windows
// share one place in the frame and one of them shows at a time; the menu
// switches between them, with the gallery strip following the design window.
// It acts on the front document window, not on the model it is bound to.
#pragma once

#include <cstdint>

#include "app/menus.h"

class O_Commander;
class O_DocFrame;

// The design window shown and the walk window hidden; a hidden active
// gallery comes back with its strip.
void ShowDesignWindows(O_DocFrame* front);

constexpr int16_t WINDOW_MENU_DESIGN = 1;
constexpr int16_t WINDOW_MENU_WALK = 2;
constexpr int16_t WINDOW_MENU_TOGGLE = 3;

class O_WindowSwitchMenu : public O_Menu {
public:
    // "Window", letter 'W', sort key 5: "Design", "Walk", "Toggle Windows".
    int16_t Build(O_Object* owner);
    void SetDocument(O_Commander* model) { document = model; }
    O_Commander* Document() const { return document; }
    void DoCommand(int16_t position, int16_t flags) override { Command(position, flags); }
    void RefreshItems() override { Enable(); }
    // Checks the entries of the visible windows; nothing is disabled.
    void Enable();
    void Command(int16_t position, int16_t flags);

    O_Commander* document = nullptr;
};
