// O_WalkMenu: the design document's Walk menu, in the menu bar whichever of
// the document's windows is active. It levels the Observer, sets the lens and
// one of the two rendering presets, works the Walk View's Record, Stop and
// Play strip buttons and sets the sky colour. Its refresh enables the
// entries that suit the active window.
#pragma once

#include <cstdint>

#include "app/menus.h"

class O_Document;
class O_WalkToolStrip;

// Entry positions (separators count).
constexpr int16_t WALK_MENU_LEVEL = 1;
constexpr int16_t WALK_MENU_WIDE_ANGLE = 3;
constexpr int16_t WALK_MENU_STANDARD = 4;
constexpr int16_t WALK_MENU_TELEPHOTO = 5;
constexpr int16_t WALK_MENU_NORMAL = 7;
constexpr int16_t WALK_MENU_WIREFRAME = 8;
constexpr int16_t WALK_MENU_STOP = 10;
constexpr int16_t WALK_MENU_PLAY = 11;
constexpr int16_t WALK_MENU_RECORD = 12;
constexpr int16_t WALK_MENU_SKY = 14;
// The lenses of the three lens entries, focal lengths in millimetres.
constexpr int16_t LENS_WIDE_ANGLE = 15;
constexpr int16_t LENS_STANDARD = 35;
constexpr int16_t LENS_TELEPHOTO = 135;
// The see-through depths of the two presets.
constexpr int32_t SEE_THROUGH_NORMAL = 7;
constexpr int32_t SEE_THROUGH_WIREFRAME = 0;

class O_WalkMenu : public O_Menu {
public:
    // The title "Walk" (mnemonic 'k'), letter 'K', place 3, and the entries.
    int16_t Build(O_Object* owner);
    void SetDocument(O_Document* model) { document = model; }
    virtual void Command(int16_t position, int16_t flags);
    virtual void Enable();
    void DoCommand(int16_t position, int16_t flags) override { Command(position, flags); }
    void RefreshItems() override { Enable(); }

    O_Document* document = nullptr;

private:
    void ChooseLens(int16_t position);
    void ChoosePreset(int16_t position);
    void PressPathButton(int16_t button);
    void PickSkyColour();
    // Record, Play and Stop checked by the strip's buttons, or Stop alone
    // when there is no strip on a window.
    void CheckPathEntries();
    O_WalkToolStrip* AttachedStrip() const;
};

// A new Walk menu built for the owner window and bound to the document; null
// when memory ran out.
O_Menu* NewWalkMenu(O_Object* ownerWindow, O_Document* document);
