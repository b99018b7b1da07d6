/*
 * Routes the Design menu to static functions of the pane, so that the order of the entries and
 * their meaning stay side by side. The menu has a pane only once Init has succeeded. Each refresh
 * then reads the pane's selection flags, and a chosen entry goes to the pane, to its controller as
 * a broadcast, or to the shared view commands.
 */
#include "design/design_menu.h"

#include "design/design_pane.h"

int16_t O_DesignMenu::Init(O_DesignPane* forPane, O_Object* menuOwner) {
    const int16_t result = O_Menu::Init("Design", menuOwner);
    if (result != 0) return result;
    pane = forPane;
    O_DesignPane::FillDesignMenu(this);
    return 0;
}

void O_DesignMenu::DoCommand(int16_t position, int16_t flags) { O_DesignPane::DesignMenuCommand(pane, position, flags); }

void O_DesignMenu::RefreshItems() { O_DesignPane::UpdateDesignMenu(this, pane); }

void O_DesignPane::FillDesignMenu(O_Menu* menu) {
    if (!menu) return;
    FillViewMenu(menu);
    // The separator takes position 4, which puts New Layer at 5 and Ungroup at 8. The order of
    // appending matters because the DESIGN_ constants are these positions.
    menu->AppendSeparator();
    for (const char* text : {"New Layer", "Delete Layer", "Group", "Ungroup"}) menu->AppendItem(text);
    menu->SetShortcut(DESIGN_GROUP, DESIGN_GROUP_SHORTCUT);
    menu->SetShortcut(DESIGN_UNGROUP, DESIGN_UNGROUP_SHORTCUT);
}

void O_DesignPane::UpdateDesignMenu(O_Menu* menu, O_DesignPane* pane) {
    if (!menu) return;
    // The frame's selection flags are its pane's.
    const int32_t flags = pane ? pane->SelectionFlags() : 0;
    // With no pane the flags are 0, so both entries are disabled.
    menu->EnableItem(DESIGN_GROUP, (flags & SELECTED_SEVERAL) ? 1 : 0);
    menu->EnableItem(DESIGN_UNGROUP, (flags & SELECTED_GROUP) ? 1 : 0);
    UpdateViewMenu(menu, pane ? pane->controller : nullptr);
}

void O_DesignPane::DesignMenuCommand(O_DesignPane* pane, int16_t item, int32_t flags) {
    if (!pane) return;
    EditPaneController* owner = pane->controller;
    switch (item) {
    case DESIGN_NEW_LAYER:
        if (owner) owner->Broadcast(3, 1003);
        break;
    case DESIGN_DELETE_LAYER:
        if (owner) owner->Broadcast(4, 1003);
        break;
    // With Shift, Group ungroups.
    case DESIGN_GROUP: pane->Group((flags & MOUSE_SHIFT) ? 0 : 1); break;
    case DESIGN_UNGROUP: pane->Group(0); break;
    case DESIGN_SNAP_TO_GRID:
    case DESIGN_ZOOM_IN:
    case DESIGN_ZOOM_OUT: ViewMenuCommand(owner, item, flags); break;
    default: break;
    }
}
