/*
 * Fills a three-entry menu and carries out its choices on the front document. Build has to run
 * first, since Command goes by the item positions it sets up. Enable and Command each ask for the
 * front document afresh, so no window pointer is kept between calls. A choice ends in
 * ShowDesignWindows or ShowWalk, which both pass over a missing window, and then in FrameMoved.
 */
#include "app/window_switch_menu.h"

#include "app/frame.h"
#include "app/window.h"

namespace {

constexpr uint32_t SHORTCUT_CTRL_T = 'T';

bool Shown(O_Window* window) { return window && window->IsVisible(); }

}  // namespace

void ShowDesignWindows(O_DocFrame* front) {
    if (O_Window* design = front->GetDesignWindow()) design->Show();
    if (O_Window* walk = front->GetWalkWindow()) walk->Hide();
    O_Window* gallery = front->ActiveGallery();
    if (gallery && !gallery->IsVisible()) {
        front->Relayout(1);  // the gallery strip on
        gallery->Show();
    }
}

namespace {

void ShowWalk(O_DocFrame* front) {
    if (O_Window* design = front->GetDesignWindow()) design->Hide();
    if (O_Window* walk = front->GetWalkWindow()) walk->Show();
    O_Window* gallery = front->ActiveGallery();
    if (gallery && gallery->IsVisible()) {
        front->Relayout(1);  // the gallery strip off
        gallery->Hide();
    }
}

}  // namespace

int16_t O_WindowSwitchMenu::Build(O_Object* menuOwner) {
    int16_t result = Init("Window", menuOwner);
    if (result != 0) return result;
    SetMenuId('W');
    SetSortKey(5);
    static const struct {
        const char* text;
        uint16_t letter;
        uint32_t shortcut;
    } entries[] = {{"Design", 'D', 0}, {"Walk", 'W', 0}, {"Toggle Windows", 'T', SHORTCUT_CTRL_T}};
    for (const auto& e : entries) {
        if (AppendItem(e.text) < 0) return -4;
        // The count after the append is the new item's position, counted from 1: Design gets 1,
        // which is WINDOW_MENU_DESIGN. The table must therefore keep the order of those constants.
        int16_t position = ItemCount();
        SetItemData(position, e.letter);
        if (e.shortcut) SetShortcut(position, e.shortcut);
    }
    return 0;
}

void O_WindowSwitchMenu::Enable() {
    O_DocFrame* front = FrontDocument();
    CheckItem(WINDOW_MENU_DESIGN, front && Shown(front->GetDesignWindow()));
    CheckItem(WINDOW_MENU_WALK, front && Shown(front->GetWalkWindow()));
}

void O_WindowSwitchMenu::Command(int16_t position, int16_t) {
    O_DocFrame* front = FrontDocument();
    if (!front) return;
    switch (position) {
    case WINDOW_MENU_DESIGN:
        ShowDesignWindows(front);
        break;
    case WINDOW_MENU_WALK:
        ShowWalk(front);
        break;
    case WINDOW_MENU_TOGGLE:
        // With neither the gallery nor the design window visible the toggle goes to design, even
        // if the walk window is hidden too.
        if (Shown(front->ActiveGallery()) || Shown(front->GetDesignWindow())) ShowWalk(front);
        else ShowDesignWindows(front);
        break;
    default:
        // An unknown position changes no window, so FrameMoved is skipped.
        return;
    }
    front->FrameMoved();
}
