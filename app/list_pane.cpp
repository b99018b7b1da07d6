/*
 * Implements scrolling lists in which scroll positions, firstRow, lastRow and selectedIndex count
 * rows, not pixels. Draw hands the first row to LayoutItems, which gives the visible rows their
 * pixel positions and draws them; mouse code turns a y back into a row by way of firstRow.
 * IndexFromY changes only the index, and RedrawSelection then brings row flags and screen into
 * line, so callers save the old index first. The drag variant tracks an outline and moves the row
 * on release. The name list adds a timed press and can show a list it does not own.
 */
#include "app/list_pane.h"

#include <algorithm>
#include <cstring>

#include "app/commander.h"
#include "app/drawing.h"
#include "platform/user.h"

namespace {

constexpr uint16_t KEY_UP = 0x26;
constexpr uint16_t KEY_DOWN = 0x28;
constexpr int16_t NAME_LIST_PAGE_STEP = 5;
constexpr int16_t NAME_LIST_SCROLL_STEP = 8;
constexpr uint32_t LONG_PRESS_TICKS = 15;  // more than this
constexpr Colour NAME_LIST_GREY = {0xBAE1, 0xBAE1, 0xBAE1};

// One unit is 16 ms, so the limit of 15 is passed at 16 units, about a quarter of a second.
uint32_t Ticks() { return GetTickCount() >> 4; }

}  // namespace

// ---- Rows --------------------------------------------------------------------------------------

void O_ListItem::RowRect(Rect* r) {
    // With position 26 and height 13 the row covers 13 to 26.
    r->top = int16_t(position - Height());
    r->bottom = position;
}

void O_ListItem::SetSelected(int16_t flag) {
    // The flag is stored before Draw, so a row's own drawing can read it. The plain row is painted
    // first and inverted afterwards; inverting what was already on the screen could turn a
    // selected row back to normal.
    selected = flag;
    Rect r = {0, 0, LIST_ROW_WIDTH, 0};
    RowRect(&r);
    EraseRect(r);
    Draw();
    if (!selected) return;
    // Not-xor on the brush inverts only with a black, solid brush, whatever
    // the row left set.
    SetForeColor(Colour{0, 0, 0});
    SetFillPattern(FILL_SOLID);
    SetPenMode(PEN_MODE_NOT_XOR);
    PaintRect(r);
    SetPenMode(PEN_MODE_COPY);
}

void O_NamedListItem::SetName(const char* text) {
    std::strncpy(name, text ? text : "", sizeof name - 1);
    // strncpy writes no terminator when the text fills its limit, hence the explicit zero.
    name[sizeof name - 1] = 0;
}

// ---- List pane ---------------------------------------------------------------------------------

void O_ListPane::Init(uint16_t) {
    // The elements are pointers to rows, which is why ItemAt goes through a slot and AddItem
    // passes the address of its pointer.
    items = NewArray(0, int32_t(sizeof(O_ListItem*)), 16);
    selectedIndex = firstRow = lastRow = 0;
    O_Pane::Init(PANE_VSCROLL);
    SetVPageStep(5);
    SetVLineStep(1);
}

// Deletes the row objects but leaves their pointers in the array, so the array must be destroyed
// right after, as Destroy and AttachList do.
void O_ListPane::DeleteItems() {
    for (int32_t i = 0; i < ItemCount(); ++i) ItemAt(i)->Delete();
}

void O_ListPane::Destroy() {
    if (items && !keepsItems) {
        DeleteItems();
        DestroyArray(items);
    }
    // With items null, ItemCount gives 0 and ItemAt gives null, so a late call finds an empty
    // list.
    items = nullptr;
    O_Pane::Destroy();
}

O_ListItem* O_ListPane::ItemAt(int32_t index) const {
    void* slot = items ? items->ElementAt(index) : nullptr;
    return slot ? *static_cast<O_ListItem**>(slot) : nullptr;
}

int16_t O_ListPane::ItemCount() { return items ? int16_t(items->Count()) : int16_t(0); }

int32_t O_ListPane::AddItem(O_ListItem* item) {
    if (!items || !item) return -1;
    item->SetOwner(this);
    return items->Append(&item);
}

// Changes the index and the two flags but draws nothing; Key follows it with a repaint. An index
// past the end is cut to the last row: 9 in a list of 4 gives 3. An empty list keeps its index.
int16_t O_ListPane::Select(int16_t index) {
    int16_t n = ItemCount();
    if (n == 0) return selectedIndex;
    if (O_ListItem* old = SelectedItem()) old->SetSelectedFlag(0);
    selectedIndex = std::min<int16_t>(index, int16_t(n - 1));
    if (O_ListItem* now = SelectedItem()) now->SetSelectedFlag(1);
    return selectedIndex;
}

int16_t O_ListPane::SelectAndRedraw(int16_t index) {
    int16_t n = ItemCount();
    if (n == 0) return selectedIndex;
    int16_t old = selectedIndex;
    // The row flags are still the old ones here; RedrawSelection changes them together with the
    // picture through SetSelected.
    selectedIndex = std::min<int16_t>(index, int16_t(n - 1));
    // A caller drawing in this pane keeps its scope open.
    bool opened = DrawingPane != this;
    BeginDraw();
    RedrawSelection(old);
    if (opened) EndDraw();
    return selectedIndex;
}

O_ListItem* O_ListPane::SelectedItem() const { return ItemAt(selectedIndex); }

int16_t O_ListPane::DeleteSelected() {
    O_ListItem* item = SelectedItem();
    if (!item) return 0;
    // The slot goes first, so the array holds no pointer to a deleted row. The row above then
    // takes the selection, by flag only.
    items->Delete(selectedIndex);
    item->Delete();
    --selectedIndex;
    if (O_ListItem* now = SelectedItem()) now->SetSelectedFlag(1);
    return 1;
}

// The target index applies to the list after the row has been taken out, so it is the row's final
// place. In A B C D, moving 0 to 2 leaves B C D and then gives B C A D.
void O_ListPane::MoveItem(int16_t from, int16_t to) {
    O_ListItem* item = ItemAt(from);
    if (!item) return;
    items->Delete(from);
    items->Insert(std::clamp<int32_t>(to, 0, items->Count()), &item);
}

// With firstRow 4 and 13-pixel rows, y 30 gives 4 + 2 = row 6. A y outside the rows is clamped to
// the first or last one, and an empty list gives 0. Flags and screen are left to the caller.
void O_ListPane::IndexFromY(Point p) {
    int16_t n = ItemCount();
    int32_t index = firstRow + p.y / RowHeight();
    selectedIndex = int16_t(std::clamp<int32_t>(index, 0, std::max<int32_t>(0, n - 1)));
}

// The height is in rows, and an empty list still counts as one row high.
void O_ListPane::GetContentBounds(Rect* out) { *out = Rect{0, 0, 0, std::max<int16_t>(ItemCount(), 1)}; }

void O_ListPane::ComputeScrollRange() {
    O_Pane::ComputeScrollRange();
    // Runs after the base to replace its vertical range. With room for 10 rows and 25 items the
    // largest first row is 15; a list that fits gives 0 and cannot scroll.
    int32_t rows = (visible.bottom - visible.top) / RowHeight();
    vMinimum = 0;
    vMaximum = int16_t(std::max<int32_t>(0, ItemCount() - rows));
}

void O_ListPane::LayoutItems(int16_t f, int16_t type) {
    int16_t n = ItemCount();
    if (n == 0) return;
    int16_t rh = RowHeight();
    int32_t h = visible.bottom - visible.top;
    int32_t first, last;
    if (type == UPDATE_SCROLL) {
        first = std::max<int32_t>(f, 0);
        // Adding 0.5 and truncating rounds to the nearest row: 100 pixels of 13-pixel rows from f
        // = 4 give 12.19, so rows 4 to 12 are laid out, enough to cover the height.
        last = std::min<int32_t>(int32_t(h / double(rh) + f + 0.5), n - 1);
        // The rows that left the view.
        if (f > firstRow)
            for (int32_t i = 0; i < first && i < n; ++i) ItemAt(i)->position = ROW_HIDDEN;
        else
            for (int32_t i = last + 1; i < n; ++i) ItemAt(i)->position = ROW_HIDDEN;
    } else {
        first = f;
        last = first + h / rh;
        if (last >= n) {
            // Too few rows remain below first, so the view moves back to fill up. With 20 rows, h
            // / rh = 7 and first = 15, last is 22 and the excess 2, so rows 13 to 19 are shown.
            int32_t excess = last - n;
            first = std::max<int32_t>(0, first - excess);
            last -= excess;
        }
        last = std::min<int32_t>(last, n - 1);
    }
    // Kept for IndexFromY, for the scroll distance in Draw and for the edge tests while dragging.
    firstRow = int16_t(first);
    lastRow = int16_t(last);
    O_ListItem* selectedRow = nullptr;
    for (int32_t i = first, k = 1; i <= last; ++i, ++k) {
        O_ListItem* item = ItemAt(i);
        // Positions count from the top of the pane, not of the list: with 13-pixel rows the first
        // visible row ends at 13, the next at 26.
        item->position = int16_t(k * rh);
        item->Draw();
        if (item->IsSelected()) selectedRow = item;
    }
    // Comes after the plain pass, because SetSelected erases and draws the row again before
    // inverting it.
    if (selectedRow) selectedRow->SetSelected(1);
    // The gap under the last row, which Draw keeps out of the scrolled area. With visible.bottom
    // 100, seven 13-pixel rows leave 99 - 91 = 8; eight rows run past the bottom and give -5.
    if (type != UPDATE_SCROLL && last >= first)
        blankHeight = int16_t((visible.bottom - 1) - ItemAt(last)->position);
}

void O_ListPane::Draw(int16_t type, int16_t, int16_t v) {
    SetPenMode(PEN_MODE_COPY);
    SetFillPattern(FILL_SOLID);
    // Once v is past lastRow, no row on the screen stays in view, so everything is painted afresh
    // instead of moved.
    if (type == UPDATE_SCROLL && v > lastRow) type = UPDATE_PAINT;
    if (type == UPDATE_SCROLL) {
        Rect area = visible;
        area.bottom = int16_t(area.bottom - blankHeight);
        // Worked out before LayoutItems overwrites firstRow. Going from row 4 to row 5 gives 13 *
        // (4 - 5) = -13, which shifts the picture up by one row.
        int32_t amount = int32_t(RowHeight()) * (firstRow - v);
        if (handle && amount) {
            RECT r{area.left, area.top, area.right, area.bottom};
            ScrollWindow(handle, 0, int(amount), &r, &r);
        }
        // The uncovered strip, never beyond the area (a jump larger than it).
        Rect strip = area;
        // Content moving down uncovers the top of the area, content moving up its bottom: with -13
        // and an area ending at 92, the strip is 79 to 92.
        if (amount > 0) strip.bottom = int16_t(std::min<int32_t>(area.bottom, area.top + amount));
        else strip.top = int16_t(std::max<int32_t>(area.top, area.bottom + amount));
        if (amount) EraseRect(strip);
        LayoutItems(v, type);
        return;
    }
    if (type == UPDATE_PAINT || (type >= UPDATE_RANGE && type <= UPDATE_EXPOSE_DISABLED)) {
        EraseRect(visible);
        LayoutItems(v, type);
    }
}

void O_ListPane::RedrawSelection(int16_t old) {
    if (O_ListItem* before = ItemAt(old); before && old != selectedIndex) before->SetSelected(0);
    if (O_ListItem* now = SelectedItem()) now->SetSelected(1);
}

// The right and bottom edges count as outside, so a y equal to visible.bottom already scrolls in
// TrackDrag.
bool O_ListPane::InsideVisible(Point p) const {
    return p.x >= visible.left && p.x < visible.right && p.y >= visible.top && p.y < visible.bottom;
}

void O_ListPane::MouseDown(Point p, int32_t flags) {
    if (ItemCount() == 0) return;
    int16_t old = selectedIndex;
    IndexFromY(p);
    if (old != selectedIndex) RedrawSelection(old);
    if ((flags & MOUSE_DOUBLE) && SelectedItem()) SelectedItem()->Click(p, flags);
}

void O_ListPane::MouseMove(Point p, int32_t flags, int16_t) {
    // TrackDrag is virtual: here the selection follows the mouse, in the drag variant the row's
    // outline does.
    if (flags & MOUSE_BUTTON) TrackDrag(p, flags);
    SetCursorShape(CURSOR_ARROW);
}

void O_ListPane::TrackDrag(Point p, int32_t) {
    int16_t n = ItemCount();
    if (n == 0) return;
    int16_t old = selectedIndex;
    if (InsideVisible(p)) {
        IndexFromY(p);
    } else if (p.y >= visible.bottom) {
        if (selectedIndex < n - 1 && lastRow < n - 1) {
            ScrollBy(0, -1);
            BeginDraw();
            // Read after ScrollBy, since laying out the scrolled rows rewrites lastRow; the row
            // now at the edge becomes the selected one.
            selectedIndex = lastRow;
        }
    } else if (p.y < visible.top) {
        if (firstRow != 0) {
            ScrollBy(0, 1);
            BeginDraw();
            selectedIndex = firstRow;
        }
    }
    if (old != selectedIndex) RedrawSelection(old);
}

int16_t O_ListPane::Key(uint16_t key, int32_t modifiers) {
    // A key without Ctrl, or one that cannot move the selection further, gives 0 and so counts as
    // not taken.
    if (!(modifiers & MOUSE_CTRL)) return 0;
    int16_t n = ItemCount();
    bool toEnd = modifiers & MOUSE_SHIFT;
    if (key == KEY_UP && selectedIndex > 0) Select(toEnd ? int16_t(0) : int16_t(selectedIndex - 1));
    else if (key == KEY_DOWN && selectedIndex < n - 1) Select(toEnd ? int16_t(n - 1) : int16_t(selectedIndex + 1));
    else return 0;
    // Select only sets flags, so the pane is painted before the row gets its Click, here with a
    // dummy point.
    Update(UPDATE_PAINT);
    if (O_ListItem* item = SelectedItem()) item->Click(Point{0, 0}, modifiers);
    return 1;
}

// ---- Drag list ---------------------------------------------------------------------------------

void O_DragListPane::DrawOutline() {
    SelectAntsPen(1);
    FrameRect(dragFrame);
}

void O_DragListPane::HideOutline() {
    if (!OutlineShown()) return;
    DrawOutline();
    // Swapped edges mark the outline as hidden yet keep its place: 26 to 39 becomes 39 to 26, and
    // swapping again restores it.
    std::swap(dragFrame.top, dragFrame.bottom);
}

void O_DragListPane::MouseDown(Point p, int32_t flags) {
    if (ItemCount() == 0) return;
    grabPoint = p;
    int16_t old = selectedIndex;
    IndexFromY(p);
    if (old != selectedIndex) RedrawSelection(old);
    O_ListItem* item = SelectedItem();
    if (!item) return;
    if (flags & MOUSE_DOUBLE) {
        item->Click(p, flags);
        return;
    }
    dragFrame = visible;
    item->RowRect(&dragFrame);
    // Where in the row the mouse took hold: y 30 in a row starting at 26 gives 4. TrackDrag
    // subtracts it, so the outline does not jump to the mouse.
    grabOffset = int16_t(p.y - dragFrame.top);
    dragging = 0;
}

void O_DragListPane::TrackDrag(Point p, int32_t) {
    int16_t n = ItemCount();
    if (n == 0) return;
    if (!dragging) {
        // One pixel of movement is enough to start a drag, provided dragEnabled is set. The first
        // outline lies on the row itself.
        bool left = p.x != grabPoint.x || p.y != grabPoint.y || p.y < dragFrame.top || p.y >= dragFrame.bottom;
        if (dragEnabled && left) {
            DrawOutline();
            dragging = 1;
        }
    } else if (InsideVisible(p)) {
        if (!OutlineShown()) {
            std::swap(dragFrame.top, dragFrame.bottom);
            DrawOutline();
        }
        int16_t top = int16_t(p.y - grabOffset);
        if (top != dragFrame.top) {
            // Erases the frame at its old place, which must happen before the edges change.
            DrawOutline();
            dragFrame.top = top;
            dragFrame.bottom = int16_t(top + RowHeight());
            DrawOutline();
        }
    } else {
        // The outline has to go before ScrollBy, or its pixels would move with the rows and a
        // second draw could no longer remove them.
        HideOutline();
        if (p.y >= visible.bottom && lastRow < n - 1) {
            ScrollBy(0, -1);
            BeginDraw();
        } else if (p.y < visible.top && firstRow != 0) {
            ScrollBy(0, 1);
            BeginDraw();
        }
    }
    SetPenMode(PEN_MODE_COPY);
    SetFillPattern(FILL_SOLID);
}

void O_DragListPane::MouseUp(Point p, int32_t flags) {
    if (ItemCount() == 0) return;
    if (dragging) HideOutline();
    if (O_ListItem* item = SelectedItem()) item->Click(p, flags);
    if (dragging) {
        int16_t dragged = selectedIndex;
        // IndexFromY serves as a hit test here, so the dragged row's index is put back afterwards.
        IndexFromY(p);
        int16_t target = selectedIndex;
        selectedIndex = dragged;
        if (target != dragged) {
            // MoveItem takes the final index, so target is also the new selectedIndex; the
            // selected flag travels with the row object.
            MoveItem(dragged, target);
            selectedIndex = target;
            Update(UPDATE_PAINT);
        }
    }
    dragging = 0;
}

// ---- Name list ---------------------------------------------------------------------------------

int16_t O_NameListPane::Configure() {
    SetVPageStep(NAME_LIST_PAGE_STEP);
    SetVLineStep(1);
    // The call names the base class on purpose: VScrollChanged of this class calls Configure, so a
    // virtual call would recurse without end.
    return O_Pane::VScrollChanged();
}

void O_NameListPane::Init(uint16_t flags) {
    // Init clears the owner, so SetOwner has to come after it.
    owner = nullptr;
    O_ListPane::Init(flags);
    Configure();
    SetScrollStep(NAME_LIST_SCROLL_STEP);
    SetDragEnabled(1);
}

void O_NameListPane::Layout(Rect* rect, ScrollPair*, int16_t, int16_t) {
    // Without an owner the pane keeps the rectangle it was given.
    if (owner) owner->Layout(9, rect);
}

void O_NameListPane::Draw(int16_t type, int16_t h, int16_t v) {
    if (type == UPDATE_SCROLL) {
        O_ListPane::Draw(type, h, v);
        return;
    }
    SetPenMode(PEN_MODE_COPY);
    SetFillPattern(FILL_SOLID);
    if (drawingDepth < 4) {
        EraseRect(visible);
    } else {
        SetForeColor(NAME_LIST_GREY);
        PaintRect(visible);
    }
    LayoutItems(v, type);
    // Rows may leave another colour or pen mode behind, so they are set again before the frame is
    // drawn.
    SetForeColor(Colour{0, 0, 0});
    SetPenMode(PEN_MODE_COPY);
    SetFillPattern(FILL_SOLID);
    const Rect& r = visible;
    FrameRect(Rect{int16_t(r.left - 1), int16_t(r.top - 1), int16_t(r.right + 8), r.bottom});
    MoveTo(r.left, r.bottom);
    LineTo(int16_t(r.right + 9), r.bottom);
    MoveTo(int16_t(r.right + 8), r.bottom);
    LineTo(int16_t(r.right + 8), r.top);
}

void O_NameListPane::MouseDown(Point p, int32_t flags) {
    pressTime = Ticks();
    pressed = 1;
    O_DragListPane::MouseDown(p, flags);
}

void O_NameListPane::MouseMove(Point p, int32_t flags, int16_t inside) {
    SetCursorShape(CURSOR_ARROW);
    // The time is checked only when a mouse move arrives. A drag already under way rules the long
    // press out, and clearing pressed lets it happen once per press.
    if ((flags & MOUSE_BUTTON) && !dragging && pressed && Ticks() - pressTime > LONG_PRESS_TICKS) {
        Rename(Point{int16_t(p.x + 5), p.y}, flags);
        pressed = 0;
        return;
    }
    O_ListPane::MouseMove(p, flags, inside);
}

void O_NameListPane::MouseUp(Point p, int32_t flags) {
    pressed = 0;
    O_DragListPane::MouseUp(p, flags);
}

int32_t O_NameListPane::HandleEvent(int32_t code, int32_t) {
    if (!owner) return 0;
    if (code == LIST_COMMAND_NEW) owner->Broadcast(0, 3, 1003, 0);
    else if (code == LIST_COMMAND_DELETE) owner->Broadcast(0, 4, 1003, 0);
    else return 0;
    return 1;
}

int16_t O_NameListPane::DeleteSelected() {
    if (ItemCount() == 0) return 0;
    O_ListItem* item = SelectedItem();
    if (!item) return 0;
    items->Delete(selectedIndex);
    item->Delete();
    --selectedIndex;
    // Deleting row 0 takes the index to -1; if rows remain, the new first row is selected instead.
    if (selectedIndex < 0 && ItemCount() > 0) selectedIndex = 0;
    if (O_ListItem* now = SelectedItem()) now->SetSelectedFlag(1);
    OwnerResized();
    return 1;
}

void O_NameListPane::AttachList(O_Array* list) {
    if (!list) return;
    // A list this pane owned is freed with its rows, unless it is the very list being attached.
    // keepsItems must be tested here before it is set to 1 below.
    if (items && items != list && !keepsItems) {
        DeleteItems();
        DestroyArray(items);
    }
    items = list;
    keepsItems = 1;
    for (int32_t i = 0; i < ItemCount(); ++i) ItemAt(i)->SetOwner(this);
    if (ItemCount() > 0) Select(0);
}
