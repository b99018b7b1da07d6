// O_ButtonPane: the pane that shows one button list, lays itself out next to
// an anchor pane, and drives the list's mouse steps (click, radio tracking,
// flyouts, release). The tool strips, holders and mode strips are button
// panes with lists of their own.
#pragma once

#include <cstdint>

#include "app/pane.h"

class O_ButtonList;

// Alignment modes of SetAnchor.
constexpr int16_t ALIGN_OFFSET = 0;        // the list's bounds moved by the offset
constexpr int16_t ALIGN_RIGHT_OF = 1;      // beside the anchor, top-aligned
constexpr int16_t ALIGN_BELOW = 2;
constexpr int16_t ALIGN_ABOVE = 4;
constexpr int16_t ALIGN_BOUNDS = 5;
constexpr int16_t ALIGN_BOTTOM_LEFT = 6;
constexpr int16_t ALIGN_BOTTOM_RIGHT = 7;
constexpr int16_t ALIGN_TOP_RIGHT = 8;
constexpr int16_t ALIGN_FLYOUT = 9;

class O_ButtonPane : public O_Pane {
public:
    void Init(uint16_t flags) override;
    void Destroy() override;  // the list goes with the pane
    void Draw(int16_t type, int16_t h, int16_t v) override;
    void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) override;
    void MouseDown(Point point, int32_t flags) override;
    void MouseUp(Point point, int32_t flags) override;
    void MouseMove(Point point, int32_t flags, int16_t inside) override;
    void UpdateHint(Point point, int32_t flags) override { HelpText(point, flags); }
    // Over a button, its value is the hint text; elsewhere an empty one.
    void HelpText(Point point, int32_t flags);

    void SetButtons(O_ButtonList* list);
    void SetAnchor(O_Drawable* anchorPane, int16_t mode);
    O_ButtonList* Buttons() const { return buttons; }

    O_ButtonList* buttons = nullptr;
    Point offset = {0, 0};
    O_Drawable* anchor = nullptr;
    int16_t alignment = 0;
    int16_t bottomMargin = 0;
    int16_t pressedIndex = -1;
    int16_t hoverIndex = -1;
    int16_t pressedFlag = 0;

private:
    bool ShownAsPopUp() const { return popUpFlags & (0x10 | PANE_POPUP_CLOSE_OUTSIDE); }
};
