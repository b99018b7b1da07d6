/*
 * Keeps lists of small glyph buttons, lays them out, draws them and follows the mouse over them.
 * LayoutButtons gives the items their cells, which drawing and hit testing then rely on, so it has
 * to run after items are added. Changes to an item's looks set its dirty flag, and
 * DrawDirtyButtons repaints just those items and clears the flag. While a button is held,
 * TrackButtons times the hold and opens the item's flyout, a second list shown in a pop-up pane,
 * whose chosen entry then lends the item its glyph and value.
 */
#include "app/button_list.h"

#include "app/application.h"
#include "app/button_pane.h"
#include "app/drawing.h"
#include "app/pane.h"
#include "platform/pool.h"
#include "platform/user.h"

const BevelColours RaisedBevel = {
    {0xC000, 0xC000, 0xC000}, {0xFF00, 0xFF00, 0xFF00}, {0x8000, 0x8000, 0x8000},
    {0x8000, 0x8000, 0x8000}, {0xFF00, 0xFF00, 0xFF00}};
const BevelColours PressedBevel = {
    {0xB000, 0xB000, 0xB000}, {0x8000, 0x8000, 0x8000}, {0xB000, 0xB000, 0xB000},
    {0xB000, 0xB000, 0xB000}, {0x8000, 0x8000, 0x8000}};

// Start of the current hold in units of 16 milliseconds, or -1 while none is timed. The lists
// share this one timer.
int32_t FlyoutTimer = -1;

namespace {

constexpr Colour BLACK = {0, 0, 0};
constexpr Colour WHITE = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr Colour SELECTED_GLYPH = {0xFFFF, 0xFFFF, 0x4000};
constexpr Colour MARKED_GLYPH = {0xFFFF, 0x4000, 0x4000};

// Never null, since SetFlyoutOpener puts OpenFlyout in place of a null, so TrackButtons calls it
// unchecked.
FlyoutOpener Opener = OpenFlyout;

void Line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    MoveTo(x0, y0);
    LineTo(x1, y1);
}

// The flyout's selected entry: the last one not up, else the first.
int32_t SelectedEntry(O_ButtonList* flyout) {
    int32_t found = 0;
    for (int32_t i = 0; i < flyout->Count(); ++i)
        if (flyout->ItemAt(i)->state != 0) found = i;
    return found;
}

void DrawGlyph(const ButtonItem* item, int16_t isTall) {
    if (item->glyph == GLYPH_BLANK) return;
    const Rect& c = item->cell;
    int16_t x = int16_t((c.right - 1 - c.left - 16) >> 1);  // floor: narrow row cells go negative
    x = int16_t(c.left + x);
    int16_t y = int16_t((c.top + c.bottom - (isTall ? 11 : 8)) >> 1);
    // States 1 and 2 have their own colours and, in a tall cell, move the glyph one pixel down and
    // right as if pushed in. Another state keeps the black glyph in its resting place.
    if (item->state == 1 || item->state == 2) {
        SetForeColor(item->state == 1 ? SELECTED_GLYPH : MARKED_GLYPH);
        if (isTall) ++x, ++y;
    } else {
        SetForeColor(BLACK);
    }
    SetBackMode(BackModeTransparent);
    char text[2] = {char(item->glyph), 0};
    DrawTextAt(text, 0, 1, Point{x, y});
}

// Three vertical strokes pointing right in the cell's lower right corner.
// Each runs up to but not including its end, so the first paints nothing.
void DrawFlyoutMark(const ButtonItem* item, int16_t isTall) {
    int16_t t = isTall ? 1 : 0;
    SetForeColor(BLACK);
    for (int16_t k = 0; k < 3; ++k) {
        // In a tall cell with right 25 and bottom 23, y is 18: the stroke at x = 21 covers 17 and
        // 18, and the one at x = 20 covers 16 to 19, which makes the tip point right.
        int16_t x = int16_t(item->cell.right - (k + 4 - t));
        int16_t y = int16_t(item->cell.bottom + t - 6);
        Line(x, int16_t(y - k), x, int16_t(y + k));
    }
}

void DrawBevelled(ButtonItem* item) {
    const Rect& c = item->cell;
    // Judged from the cell itself and not from the list's tall flag: cells 23 and 18 high both
    // count as tall here, a separator row of 4 does not.
    int16_t isTall = (c.bottom - c.top) > 10;
    if (item->glyph <= GLYPH_SEPARATOR) {
        DrawFlatCell(c, PressedBevel);
    } else {
        const BevelColours& colours = item->state == 0 ? RaisedBevel : PressedBevel;
        if (isTall) DrawBevel(c, colours);
        else DrawFlatCell(c, colours);
        DrawGlyph(item, isTall);
        if (item->flyout) DrawFlyoutMark(item, isTall);
    }
    item->dirty = 0;
}

void DrawFlat(ButtonItem* item) {
    const Rect& c = item->cell;
    int16_t isTall = (c.bottom - c.top) > 10;
    SetForeColor(BLACK);
    if (item->glyph > GLYPH_SEPARATOR) {
        DrawFramedCell(c, item->state != 0);
        DrawGlyph(item, isTall);
        if (item->flyout) {
            // The mark is drawn in black and would vanish on the filled cell, so it goes through
            // the background pattern. The solid pattern must be restored for the cells that
            // follow.
            if (item->state != 0) SetFillPattern(FILL_BACK);
            DrawFlyoutMark(item, isTall);
            SetFillPattern(FILL_SOLID);
        }
    } else {
        DrawFramedCell(c, 0);
    }
    item->dirty = 0;
}

void DrawList(O_ButtonList* list, int16_t depth, bool dirtyOnly) {
    if (!list) return;
    SetTextFont(BUTTON_FONT, BUTTON_FONT_SIZE, 0);
    // Depths up to 2 get the plain black-and-white look. Both looks clear the dirty flag, so a
    // full draw also settles pending changes.
    bool bevelled = depth > 2;
    for (int32_t i = 0; i < list->Count(); ++i) {
        ButtonItem* item = list->ItemAt(i);
        if (dirtyOnly && !item->dirty) continue;
        if (bevelled) DrawBevelled(item);
        else DrawFlat(item);
    }
    SetBackMode(4);  // opaque
    SetForeColor(BLACK);
}

void FreeItem(ButtonItem* item) { PoolFree(item); }

}  // namespace

ButtonItem* O_ButtonList::ItemAt(int32_t index) const {
    // The array holds pointers, so the slot has to be read once more to reach the item. Items are
    // allocated one by one and do not move when the array grows.
    void* slot = ElementAt(index);
    return slot ? *static_cast<ButtonItem**>(slot) : nullptr;
}

int16_t O_ButtonList::Delete(int32_t index) {
    ButtonItem* item = ItemAt(index);
    if (!item) return ARRAY_BAD_INDEX;
    FreeItem(item);
    return O_Array::Delete(index);
}

void O_ButtonList::SetCellSize(int16_t isTall) {
    // The test of cellWidth matters for a new list: its tall flag may already equal the wanted
    // value while the cell size is still 0.
    if (isTall == tall && cellWidth) return;
    tall = isTall;
    cellWidth = 25;
    cellHeight = isTall ? 23 : 18;
}

// These three do nothing here. ClickButton and ReleaseButton call theirs before repainting, so
// button changes made in Chosen or Release show at once.
void O_ButtonList::Chosen(int16_t, int32_t) {}
void O_ButtonList::Release(int16_t, int16_t, int32_t) {}
void O_ButtonList::Repeat(int16_t, int32_t) {}

int32_t AddButton(O_ButtonList* list, uint8_t glyph) {
    auto* item = static_cast<ButtonItem*>(PoolAllocate(sizeof(ButtonItem), true));
    if (!item) return -1;
    item->glyph = glyph;
    int32_t index = list->Append(&item);
    if (index < 0) FreeItem(item);
    return index < 0 ? -1 : index;
}

void ResetButtonList(O_ButtonList* list, int16_t columns) {
    // The items of the old contents go with them.
    for (int32_t i = 0; i < list->Count(); ++i) FreeItem(list->ItemAt(i));
    list->SetCount(0);
    list->columns = columns;
    list->Init(0, int32_t(sizeof(ButtonItem*)), 16);
    list->SetCellSize(1);
}

void DeleteButtonList(O_ButtonList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->Count(); ++i) FreeItem(list->ItemAt(i));
    list->SetCount(0);
    list->Destroy();
}

// A positive columns value gives a grid of fixed cells, a negative one gives rows of up to that
// many buttons stretched to the width of r. On return r holds the list's bounds. Offset moves only
// the cells of the grid, not the bounds.
void LayoutButtons(O_ButtonList* list, Rect* r, const Point* offset) {
    if (!list->ownerPane && list->columns <= 0) return;
    int32_t n = list->Count();
    if (list->columns > 0) {
        int16_t c = list->columns;
        list->rows = int16_t(n / c + (n % c ? 1 : 0));
        list->bounds = Rect{0, 0, 0, 0};
        int16_t half = 0;
        for (int32_t i = 0; i < n; ++i) {
            ButtonItem* item = list->ItemAt(i);
            int16_t column = int16_t(i % c), row = int16_t(i / c);
            if (column == 0) half = 0;
            Rect cell;
            // Each spacer earlier in the row takes half a cell. With cells 25 wide, a button, a
            // spacer and a button start at 0, 25 and 1 * 25 + 1 * 12 = 37.
            cell.left = int16_t((column - half) * list->cellWidth + half * (list->cellWidth / 2));
            cell.top = int16_t(row * list->cellHeight);
            if (item->glyph == GLYPH_SPACER) {
                cell.right = int16_t(cell.left + list->cellWidth / 2);
                ++half;
            } else if (item->glyph == GLYPH_SEPARATOR && i == n - 1) {
                cell.right = int16_t(r->right + 2);
            } else {
                cell.right = int16_t(cell.left + list->cellWidth);
            }
            cell.bottom = int16_t(cell.top + list->cellHeight);
            list->bounds.right = std::max(list->bounds.right, cell.right);
            list->bounds.bottom = std::max(list->bounds.bottom, cell.bottom);
            if (offset) {
                cell.left = int16_t(cell.left + offset->x);
                cell.right = int16_t(cell.right + offset->x);
                cell.top = int16_t(cell.top + offset->y);
                cell.bottom = int16_t(cell.bottom + offset->y);
            }
            SetButtonRect(item, cell);
        }
    } else {
        int16_t perRow = int16_t(-list->columns);
        int16_t w = int16_t(r->right - r->left);
        int16_t y = 0;
        list->bounds = *r;
        list->bounds.bottom = r->top;
        int32_t i = 0;
        while (i < n) {
            int32_t k = 0;
            while (k < perRow && i + k < n && list->ItemAt(i + k)->glyph != GLYPH_SEPARATOR) ++k;
            // A separator ends the row before it and then gets a row of its own, 4 pixels high.
            // Past this branch k is at least 1, so the division below cannot be by zero.
            if (k == 0) {
                SetButtonRect(list->ItemAt(i), Rect{0, y, w, int16_t(y + 4)});
                y = int16_t(y + 4);
                list->bounds.bottom = std::max(list->bounds.bottom, y);
                ++i;
                continue;
            }
            int16_t each = int16_t(w / k), spare = int16_t(w - k * each);
            // The pixels left over by the division go to the row's first spacer, or to its last
            // button if it has none. Three buttons in 100 pixels become 33, 33 and 34 wide.
            int32_t taker = i + k - 1;
            for (int32_t j = i; j < i + k; ++j)
                if (list->ItemAt(j)->glyph == GLYPH_SPACER) {
                    taker = j;
                    break;
                }
            int16_t x = 0;
            for (int32_t j = i; j < i + k; ++j) {
                int16_t width = int16_t(each + (j == taker ? spare : 0));
                SetButtonRect(list->ItemAt(j), Rect{x, y, int16_t(x + width), int16_t(y + list->cellHeight)});
                x = int16_t(x + width);
            }
            y = int16_t(y + list->cellHeight);
            list->bounds.bottom = std::max(list->bounds.bottom, y);
            i += k;
        }
    }
    *r = list->bounds;
}

void GetButtonListBounds(O_ButtonList* list, Rect* out) { *out = list->bounds; }

// All four edges count as inside, so neighbours share a border and the lower index wins: with
// cells 0 to 25 and 25 to 50, x = 25 hits the first. A separator under the point ends the search
// with -1.
int16_t HitTestButtons(O_ButtonList* list, Point p) {
    if (p.x < 0 || p.y < 0) return -1;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const ButtonItem* item = list->ItemAt(i);
        const Rect& c = item->cell;
        if (p.x >= c.left && p.x <= c.right && p.y >= c.top && p.y <= c.bottom)
            return item->glyph > GLYPH_SEPARATOR ? int16_t(i) : int16_t(-1);
    }
    return -1;
}

void DrawButtons(O_ButtonList* list, int16_t depth) { DrawList(list, depth, false); }
void DrawDirtyButtons(O_ButtonList* list, int16_t depth) { DrawList(list, depth, true); }

// Raises the first button in state 1 and leaves buttons in state 2 alone. A negative index selects
// nothing new. Without an owner pane the changes wait as dirty flags for the next draw.
void SelectButtonExclusive(O_ButtonList* list, int16_t index) {
    for (int32_t i = 0; i < list->Count(); ++i)
        if (list->ItemAt(i)->state == 1) {
            SetButtonState(list->ItemAt(i), 0);
            break;
        }
    if (index >= 0) SetButtonStateAt(list, index, 1);
    PlaySoundKind(0);
    if (list->ownerPane) list->ownerPane->Update(UPDATE_DIRTY_BUTTONS);
}

void SetButtonState(ButtonItem* item, int16_t state) {
    if (item->state == state) return;
    item->state = state;
    item->dirty = 1;
}

void SetButtonGlyph(ButtonItem* item, uint8_t glyph) {
    item->glyph = glyph;
    item->dirty = 1;
}

void SetButtonRect(ButtonItem* item, const Rect& cell) {
    item->cell = cell;
    item->dirty = 1;
}

// The value is not drawn, so the item does not become dirty.
void SetButtonValue(ButtonItem* item, uintptr_t value) { item->value = value; }

void SetButtonFlyout(ButtonItem* item, O_ButtonList* flyout) {
    // An empty flyout is refused and the item keeps what it had. A null one detaches the flyout
    // but leaves the glyph and value last taken from it.
    if (flyout && flyout->Count() == 0) return;
    item->flyout = flyout;
    item->dirty = 1;
    if (!flyout) return;
    const ButtonItem* entry = flyout->ItemAt(SelectedEntry(flyout));
    item->glyph = entry->glyph;
    item->value = entry->value;
}

void CycleFlyoutChoice(ButtonItem* item) {
    O_ButtonList* flyout = item->flyout;
    if (!flyout || flyout->Count() == 0) return;
    // A choice left beyond a list that shrank counts as the first entry.
    int32_t choice = item->flyoutChoice < flyout->Count() && item->flyoutChoice >= 0 ? item->flyoutChoice : 0;
    SetButtonState(flyout->ItemAt(choice), 0);
    // Wraps round at the end: with three entries, choice 2 is followed by 0.
    choice = (choice + 1) % flyout->Count();
    item->flyoutChoice = int16_t(choice);
    SetButtonState(flyout->ItemAt(choice), 1);
    SetButtonGlyph(item, flyout->ItemAt(choice)->glyph);
}

// Declares item and leaves the function when the index has none, so setters ignore a bad index and
// getters answer the fallback. It expands to two statements and must stand at the start of a
// function body.
#define AT(list, index, fallback) \
    ButtonItem* item = list->ItemAt(index); \
    if (!item) return fallback

void SetButtonStateAt(O_ButtonList* list, int32_t index, int16_t state) {
    AT(list, index, );
    SetButtonState(item, state);
}
int16_t GetButtonStateAt(O_ButtonList* list, int32_t index) {
    AT(list, index, 0);
    return item->state;
}
void SetButtonGlyphAt(O_ButtonList* list, int32_t index, uint8_t glyph) {
    AT(list, index, );
    SetButtonGlyph(item, glyph);
}
uint8_t GetButtonGlyphAt(O_ButtonList* list, int32_t index) {
    AT(list, index, 0);
    return item->glyph;
}
void SetButtonValueAt(O_ButtonList* list, int32_t index, uintptr_t value) {
    AT(list, index, );
    SetButtonValue(item, value);
}
uintptr_t GetButtonValueAt(O_ButtonList* list, int32_t index) {
    AT(list, index, 0);
    return item->value;
}
// The rectangle is emptied first, so a bad index yields zeros and not the caller's old contents.
void GetButtonRectAt(O_ButtonList* list, int32_t index, Rect* out) {
    *out = Rect{0, 0, 0, 0};
    AT(list, index, );
    *out = item->cell;
}
void SetButtonFlyoutAt(O_ButtonList* list, int32_t index, O_ButtonList* flyout) {
    AT(list, index, );
    SetButtonFlyout(item, flyout);
}
#undef AT

void ClickButton(O_ButtonList* list, int16_t index, int16_t, int32_t flags, int16_t depth) {
    FlyoutTimer = -1;
    ButtonItem* item = list->ItemAt(index);
    if (!item) return;
    PlaySoundKind(0);
    SetButtonState(item, item->state == 0 ? 1 : 0);
    list->Chosen(index, flags);
    DrawDirtyButtons(list, depth);
}

void TrackButtons(O_ButtonList* list, int16_t index, int16_t old, int16_t pressed, int32_t flags,
                  int16_t depth) {
    // Runs only when the mouse has moved to another button or off the list, where index is -1.
    // Landing on a button raises the others, so one stays down, and the hold is timed afresh.
    if (index != old) {
        PlaySoundKind(0);
        if (pressed && old != -1) SetButtonStateAt(list, old, 0);
        if (index != -1) {
            for (int32_t i = 0; i < list->Count(); ++i) SetButtonState(list->ItemAt(i), 0);
            SetButtonStateAt(list, index, 1);
        }
        DrawDirtyButtons(list, depth);
        FlyoutTimer = -1;
    }
    ButtonItem* item = list->ItemAt(index);
    if (item && item->flyout) {
        // The shift leaves 28 bits, so the time is never negative and cannot be mistaken for the
        // -1 of a stopped timer.
        uint32_t now = GetTickCount() >> 4;
        if (FlyoutTimer == -1) FlyoutTimer = int32_t(now);
        if (int32_t(now - uint32_t(FlyoutTimer)) > FLYOUT_DELAY_TICKS) {
            // Stopped before the opener runs, so a button still held afterwards has to wait the
            // full delay again. Chosen is called only if the opener reports a new choice.
            FlyoutTimer = -1;
            if (Opener(item, list->tall, index)) {
                DrawDirtyButtons(list, depth);
                list->Chosen(index, flags);
            }
            return;
        }
    }
    list->Repeat(old, flags);
}

void ReleaseButton(O_ButtonList* list, int16_t under, int16_t pressed, int32_t flags, int16_t depth) {
    list->Release(under, pressed, flags);
    DrawDirtyButtons(list, depth);
}

FlyoutOpener SetFlyoutOpener(FlyoutOpener opener) {
    FlyoutOpener previous = Opener;
    Opener = opener ? opener : OpenFlyout;
    return previous;
}

int16_t OpenFlyout(ButtonItem* item, int16_t isTall, int16_t) {
    O_ButtonList* flyout = item->flyout;
    if (!flyout || flyout->Count() == 0) return 0;
    // Taken before the pop-up can change any state. With nothing selected it is 0, the same entry
    // that is pressed below, so closing the flyout untouched counts as no change.
    int32_t before = SelectedEntry(flyout);
    flyout->SetCellSize(isTall);
    Rect r = {0, 0, 0, 0};
    LayoutButtons(flyout, &r, nullptr);
    Rect cellBounds;
    GetButtonListBounds(flyout, &cellBounds);

    O_ButtonPane* pane = new O_ButtonPane;
    if (!pane) return 0;
    pane->Init(0);
    pane->SetButtons(flyout);
    pane->SetAnchor(nullptr, 9);
    bool anySelected = false;
    for (int32_t i = 0; i < flyout->Count(); ++i) anySelected |= flyout->ItemAt(i)->state != 0;
    if (!anySelected) SetButtonState(flyout->ItemAt(0), 1);

    // The anchor: one flyout cell over the item, in screen coordinates.
    O_Pane* from = DrawingPane;
    POINT corner{item->cell.left, item->cell.top};
    if (from && from->handle) ClientToScreen(from->handle, &corner);
    Rect anchor = {int16_t(corner.x), int16_t(corner.y), int16_t(corner.x + flyout->cellWidth),
                   int16_t(corner.y + flyout->cellHeight)};
    pane->PopUp(Point{item->cell.left, int16_t(item->cell.top + 1)}, 3, &anchor);

    // The pane only borrowed the list, which belongs to the item and is needed again. It is
    // detached before Destroy, and ownerPane is cleared so that SelectButtonExclusive cannot call
    // a pane that is gone.
    pane->SetButtons(nullptr);
    flyout->ownerPane = nullptr;
    pane->Destroy();

    int32_t after = -1;
    for (int32_t i = 0; i < flyout->Count(); ++i)
        if (flyout->ItemAt(i)->state == 1) after = i;
    if (after < 0) return 0;
    const ButtonItem* entry = flyout->ItemAt(after);
    SetButtonGlyph(item, entry->glyph);
    item->value = entry->value;
    item->flyoutChoice = int16_t(after);
    return after != before;
}

// ---- Cell looks ------------------------------------------------------------------------------

namespace {

void EdgeLine(const Colour& colour, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    SetForeColor(colour);
    Line(x0, y0, x1, y1);
}

// The black frame round (l - 1, t - 1, r, b) every look has.
void CellFrame(const Rect& c) {
    SetForeColor(BLACK);
    FrameRect(Rect{int16_t(c.left - 1), int16_t(c.top - 1), c.right, c.bottom});
}

void Fill(const Colour& colour, const Rect& r) {
    SetFillPattern(FILL_SOLID);
    SetForeColor(colour);
    PaintRectCopy(r);
}

}  // namespace

// The edge lines leave out their end points and so meet without overlapping. For a cell 0, 0, 25,
// 23 the top line covers x 0 to 23, the right one y 1 to 20, the bottom one x 23 back to 0 and the
// left one y 20 up to 1. The face fills what lies inside, and the frame takes column 24 and row
// 22.
void DrawBevel(const Rect& c, const BevelColours& colours) {
    int16_t l = c.left, t = c.top, r = c.right, b = c.bottom;
    CellFrame(c);
    Fill(colours.face, Rect{int16_t(l + 1), int16_t(t + 1), int16_t(r - 2), int16_t(b - 2)});
    EdgeLine(colours.top, l, t, int16_t(r - 1), t);
    EdgeLine(colours.right, int16_t(r - 2), int16_t(t + 1), int16_t(r - 2), int16_t(b - 2));
    EdgeLine(colours.bottom, int16_t(r - 2), int16_t(b - 2), int16_t(l - 1), int16_t(b - 2));
    EdgeLine(colours.left, l, int16_t(b - 3), l, t);
    SetForeColor(BLACK);
}

void DrawFlatCell(const Rect& c, const BevelColours& colours) {
    CellFrame(c);
    Fill(colours.face, Rect{c.left, c.top, int16_t(c.right - 1), int16_t(c.bottom - 1)});
    SetForeColor(BLACK);
}

void DrawFramedCell(const Rect& c, int16_t filled) {
    Rect outer = {int16_t(c.left - 1), int16_t(c.top - 1), c.right, c.bottom};
    SetFillPattern(FILL_SOLID);
    if (filled) PaintRect(outer);
    else EraseRect(outer);
    // Drawn last because EraseRect clears the border as well. The colour is the caller's: DrawFlat
    // sets black beforehand.
    FrameRect(outer);
}
