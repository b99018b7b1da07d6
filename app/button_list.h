// Button lists: the tool palettes, strips and small button bars that the
// program draws itself. A list holds button items, each showing one glyph of
// the private button font (font 125); it lays them out in a grid or in rows,
// draws them bevelled (colour screens) or flat (monochrome and printing), and
// turns presses into clicks, radio tracking and flyouts. A flyout is a second
// list attached to a button: holding the mouse on the button for about half a
// second pops it up in a temporary button pane to pick an alternative.
//
//     O_ButtonList* list = new O_ButtonList;
//     ResetButtonList(list, 5);             // a grid of five columns
//     AddButton(list, 39);
//     pane->SetButtons(list);               // the pane owns and lays it out
//
// Glyph codes 1 and 2 are layout marks (a half-width spacer; a separator or a
// cell stretched to the row's end), drawn as empty cells; 32 is a button
// without a picture.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/types.h"

class O_ButtonList;
class O_ButtonPane;

constexpr uint8_t GLYPH_SPACER = 1;
constexpr uint8_t GLYPH_SEPARATOR = 2;
constexpr uint8_t GLYPH_BLANK = 32;

// The private update type of a button pane: draw the dirty buttons only.
constexpr int16_t UPDATE_DIRTY_BUTTONS = -1000;

// The button font: number and size.
constexpr int16_t BUTTON_FONT = 125;
constexpr int16_t BUTTON_FONT_SIZE = 16;

// Ticks (16 ms) the mouse must rest on a flyout button before it opens: more
// than this many.
constexpr int32_t FLYOUT_DELAY_TICKS = 30;

// One button, zero-filled from the pool, owned by its list.
struct ButtonItem {
    int16_t dirty;          // set by every change, cleared when drawn
    int16_t state;          // 0 up, 1 selected, 2 marked; negative: disabled
    Rect cell;              // pane coordinates, set by the layout
    O_ButtonList* flyout;   // the alternatives, owned by whoever attached them
    int16_t flyoutChoice;   // index of the alternative shown
    uint8_t glyph;
    uintptr_t value;        // by convention the button's help text
};

// Five colours: face, top, right, bottom and left edges.
struct BevelColours {
    Colour face, top, right, bottom, left;
};
extern const BevelColours RaisedBevel;
extern const BevelColours PressedBevel;

class O_ButtonList : public O_Array {
public:
    // Frees the item (its flyout is its attacher's), then deletes the pointer.
    int16_t Delete(int32_t index) override;
    int16_t Remove(int32_t index) { return Delete(index); }
    // Nothing when the flag is unchanged; else 25 x 23 (tall) or 25 x 18.
    virtual void SetCellSize(int16_t tall);
    // A button was clicked or a flyout choice made.
    virtual void Chosen(int16_t index, int32_t flags);
    // The mouse was released over `under`; `pressed` is where it went down.
    virtual void Release(int16_t under, int16_t pressed, int32_t flags);
    // Each tracking step while the button is held and no flyout opened.
    virtual void Repeat(int16_t previous, int32_t flags);

    ButtonItem* ItemAt(int32_t index) const;

    int16_t tall = 0;
    int16_t columns = 0;
    int16_t rows = 0;
    int16_t cellWidth = 0;
    int16_t cellHeight = 0;
    Rect bounds = {0, 0, 0, 0};
    O_ButtonPane* ownerPane = nullptr;
};

// Lists.
int32_t AddButton(O_ButtonList* list, uint8_t glyph);  // index, or -1
void ResetButtonList(O_ButtonList* list, int16_t columns);
void DeleteButtonList(O_ButtonList* list);
void LayoutButtons(O_ButtonList* list, Rect* rect, const Point* offset);
void GetButtonListBounds(O_ButtonList* list, Rect* out);
int16_t HitTestButtons(O_ButtonList* list, Point point);
void DrawButtons(O_ButtonList* list, int16_t depth);
void DrawDirtyButtons(O_ButtonList* list, int16_t depth);
void SelectButtonExclusive(O_ButtonList* list, int16_t index);

// Items.
void SetButtonState(ButtonItem* item, int16_t state);
void SetButtonGlyph(ButtonItem* item, uint8_t glyph);
void SetButtonRect(ButtonItem* item, const Rect& cell);
void SetButtonValue(ButtonItem* item, uintptr_t value);
// Attaches the flyout; the item shows its selected entry (the last entry not
// up, or the first). An empty flyout changes nothing.
void SetButtonFlyout(ButtonItem* item, O_ButtonList* flyout);
// The next alternative (wrapping); nothing for an empty flyout.
void CycleFlyoutChoice(ButtonItem* item);

// The same at an index; nothing (or 0, an empty rectangle) outside the list.
void SetButtonStateAt(O_ButtonList* list, int32_t index, int16_t state);
int16_t GetButtonStateAt(O_ButtonList* list, int32_t index);
void SetButtonGlyphAt(O_ButtonList* list, int32_t index, uint8_t glyph);
uint8_t GetButtonGlyphAt(O_ButtonList* list, int32_t index);
void SetButtonValueAt(O_ButtonList* list, int32_t index, uintptr_t value);
uintptr_t GetButtonValueAt(O_ButtonList* list, int32_t index);
void GetButtonRectAt(O_ButtonList* list, int32_t index, Rect* out);
void SetButtonFlyoutAt(O_ButtonList* list, int32_t index, O_ButtonList* flyout);

// Mouse steps, driven by the button pane.
void ClickButton(O_ButtonList* list, int16_t index, int16_t previous, int32_t flags, int16_t depth);
void TrackButtons(O_ButtonList* list, int16_t index, int16_t old, int16_t pressed, int32_t flags,
                  int16_t depth);
void ReleaseButton(O_ButtonList* list, int16_t under, int16_t pressed, int32_t flags, int16_t depth);
// Pops the item's flyout up at its cell; 1 when the choice changed.
int16_t OpenFlyout(ButtonItem* item, int16_t tall, int16_t index);
// What TrackButtons calls to open a flyout (OpenFlyout unless replaced).
using FlyoutOpener = int16_t (*)(ButtonItem* item, int16_t tall, int16_t index);
FlyoutOpener SetFlyoutOpener(FlyoutOpener opener);
// The program-wide flyout timer (ticks), -1 while unset.
extern int32_t FlyoutTimer;

// Cell looks, also used by the info line and palettes.
void DrawBevel(const Rect& rect, const BevelColours& colours);
void DrawFlatCell(const Rect& rect, const BevelColours& colours);
void DrawFramedCell(const Rect& rect, int16_t filled);
