// O_DesignMenu: the Design View's "Design" menu: the editing pane's view
// items ("Snap to Grid", "Zoom In", "Zoom Out"), a separator, then "New
// Layer", "Delete Layer", "Group" (G) and "Ungroup" (Shift G). Its entries
// are built, enabled and obeyed by O_DesignPane's FillDesignMenu,
// UpdateDesignMenu and DesignMenuCommand (design_menu.cpp).
#pragma once

#include <cstdint>

#include "app/menus.h"

class O_DesignPane;

// Entry positions.
constexpr int16_t DESIGN_SNAP_TO_GRID = 1;
constexpr int16_t DESIGN_ZOOM_IN = 2;
constexpr int16_t DESIGN_ZOOM_OUT = 3;
constexpr int16_t DESIGN_NEW_LAYER = 5;
constexpr int16_t DESIGN_DELETE_LAYER = 6;
constexpr int16_t DESIGN_GROUP = 7;
constexpr int16_t DESIGN_UNGROUP = 8;

// The shortcut words of Group and Ungroup (G, and G with the Shift bit).
constexpr uint32_t DESIGN_GROUP_SHORTCUT = 71;
constexpr uint32_t DESIGN_UNGROUP_SHORTCUT = 8263;

class O_DesignMenu : public O_Menu {
public:
    // "Design" with its entries, for the pane; 0, or the menu's failure.
    int16_t Init(O_DesignPane* pane, O_Object* owner);
    void DoCommand(int16_t position, int16_t flags) override;
    void RefreshItems() override;

    O_DesignPane* pane = nullptr;
};
