// O_ChangeViewMenu: the Design View's "Change View" menu. Its entries post
// the view codes the Design View pane answers ("VTOP" ... "VLFT", "VOPP")
// through PostFrameEvent; the view shown is checked. The pane lists it
// beside its Design menu, so it is in the bar while a Design View is active.
#pragma once

#include <cstdint>

#include "app/menus.h"

class O_DesignPane;

// Entry positions: the six views in view-code order, then Opposite.
constexpr int16_t CHANGE_VIEW_TOP = 1;
constexpr int16_t CHANGE_VIEW_LEFT = 6;
constexpr int16_t CHANGE_VIEW_OPPOSITE = 7;

// The code an entry posts; 0 outside the menu.
uint32_t ChangeViewCode(int16_t position);

class O_ChangeViewMenu : public O_Menu {
public:
    // "Change View" with its seven entries; 0, or the menu's failure.
    int16_t Init(O_DesignPane* pane, O_Object* owner);
    void DoCommand(int16_t position, int16_t flags) override;
    // Checks the entry of the pane's view.
    void RefreshItems() override;

    O_DesignPane* pane = nullptr;
};
