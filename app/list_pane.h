// List panes: a vertical list of row objects with one selected row drawn
// inverted, selection by mouse and by Ctrl+arrows, scrolling while the mouse
// is dragged above or below the list, and in the drag variant reordering by
// dragging a row. The name-list variant adds a framed look, an owner
// commander that gets the list's commands, and a long-press action. The layer,
// light, slice and gallery lists derive from these classes.
//
// Rows are O_ListItem objects that draw themselves into the row rectangle
// (0, position - height, 500, position), whatever the pane's width.
#pragma once

#include <cstdint>

#include "app/menus.h"
#include "app/pane.h"
#include "core/array.h"

class O_Commander;
class O_ListPane;

// The position of a row outside the laid-out range.
constexpr int16_t ROW_HIDDEN = -32000;
constexpr int16_t LIST_ROW_HEIGHT = 13;
constexpr int16_t LIST_ROW_WIDTH = 500;

// Name-list commands (HandleEvent codes).
constexpr int32_t LIST_COMMAND_NEW = int32_t(MakeTag("NLAY"));
constexpr int32_t LIST_COMMAND_DELETE = int32_t(MakeTag("DLAY"));

class O_ListItem : public O_Object {
public:
    virtual void Delete() { Destroy(); }
    // Stores the flag and redraws the row (inverted when selected).
    virtual void SetSelected(int16_t flag);
    virtual void Draw() {}
    virtual void Click(Point point, int32_t flags) {}
    virtual int16_t Height() { return LIST_ROW_HEIGHT; }
    // The row's top and bottom into the rectangle (left and right kept).
    virtual void RowRect(Rect* rect);

    void SetSelectedFlag(int16_t flag) { selected = flag; }
    int16_t IsSelected() const { return selected; }
    void SetOwner(O_ListPane* pane) { owner = pane; }
    O_ListPane* Owner() const { return owner; }

    int16_t position = 0;  // y of the row's bottom edge
    int16_t selected = 0;
    O_ListPane* owner = nullptr;
};

// A row with a name of up to 255 characters.
class O_NamedListItem : public O_ListItem {
public:
    // Copies at most 255 characters.
    void SetName(const char* text);
    const char* Name() const { return name; }

    char name[256] = {};
};

class O_ListPane : public O_Pane {
public:
    void Init(uint16_t flags) override;  // always a vertical scroll bar
    void Destroy() override;             // the items and their list too
    void ComputeScrollRange() override;
    void Draw(int16_t type, int16_t h, int16_t v) override;
    void MouseDown(Point point, int32_t flags) override;
    void MouseUp(Point point, int32_t flags) override {}
    int16_t KeyDown(uint16_t key, int32_t modifiers) override { return Key(key, modifiers); }
    void MouseMove(Point point, int32_t flags, int16_t inside) override;
    void GetContentBounds(Rect* out) override;
    // Its own slots.
    virtual void LayoutItems(int16_t first, int16_t type);
    virtual void TrackDrag(Point point, int32_t flags);
    virtual void IndexFromY(Point point);
    virtual int16_t ItemCount();
    virtual int16_t RowHeight() { return LIST_ROW_HEIGHT; }

    // Ctrl+Up and Ctrl+Down (Shift: to the ends); 1 when taken.
    int16_t Key(uint16_t key, int32_t modifiers);
    // Appends the item and makes this pane its owner; its index or -1.
    int32_t AddItem(O_ListItem* item);
    O_ListItem* ItemAt(int32_t index) const;
    int16_t Select(int16_t index);
    int16_t SelectAndRedraw(int16_t index);
    O_ListItem* SelectedItem() const;
    int16_t DeleteSelected();
    void DeleteItems();
    void MoveItem(int16_t from, int16_t to);
    void SetDragEnabled(int16_t flag) { dragEnabled = flag; }
    void SetScrollMode(int16_t mode) { scrollMode = mode; }
    O_Array* Items() const { return items; }

    O_Array* items = nullptr;
    int16_t selectedIndex = 0;
    int16_t firstRow = 0;
    int16_t lastRow = 0;
    int16_t blankHeight = 0;
    int16_t dragEnabled = 0;
    int16_t scrollMode = 0;
    int16_t keepsItems = 0;  // 1: the list is its user's (AttachList)

protected:
    // Redraws the old row unselected (when it is a row) and the new one selected.
    void RedrawSelection(int16_t old);
    bool InsideVisible(Point p) const;
};

class O_DragListPane : public O_ListPane {
public:
    void MouseDown(Point point, int32_t flags) override;
    void MouseUp(Point point, int32_t flags) override;
    void TrackDrag(Point point, int32_t flags) override;

    Rect dragFrame = {0, 0, 0, 0};  // top and bottom swapped while off the screen
    Point grabPoint = {0, 0};
    int16_t grabOffset = 0;
    int16_t dragging = 0;

private:
    void DrawOutline();
    bool OutlineShown() const { return dragFrame.top <= dragFrame.bottom; }
    void HideOutline();
};

class O_NameListPane : public O_DragListPane {
public:
    void Init(uint16_t flags) override;
    void Draw(int16_t type, int16_t h, int16_t v) override;
    void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) override;
    void MouseDown(Point point, int32_t flags) override;
    void MouseUp(Point point, int32_t flags) override;
    int32_t HandleEvent(int32_t code, int32_t argument) override;
    void MouseMove(Point point, int32_t flags, int16_t inside) override;
    int16_t VScrollChanged() override { return Configure(); }
    int16_t RowHeight() override { return LIST_ROW_HEIGHT; }
    virtual void SetOwner(O_Commander* commander) { owner = commander; }
    virtual int16_t NewItem() { return 0; }
    virtual int16_t DeleteSelected();
    // The long-press action; the base does nothing.
    virtual void Rename(Point point, int32_t flags) {}

    // Page step 5, line step 1.
    int16_t Configure();
    // Shows a list the caller keeps; selects its first item (flag only).
    void AttachList(O_Array* list);
    O_Commander* Owner() const { return owner; }

    O_Commander* owner = nullptr;
    uint32_t pressTime = 0;
    int16_t pressed = 0;
};

// The long-press menu of the layer list: its target is not kept.
class O_LayerPopupMenu : public O_Menu {
public:
    void SetTarget(void*) {}
};
