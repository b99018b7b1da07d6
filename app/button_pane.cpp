/*
 * Shows one button list inside a pane and turns mouse steps into calls on that list. Layout sizes
 * the cells, lets the list arrange itself, then places the pane from the resulting bounds, against
 * an anchor or by an alignment mode. A press records the button hit, moves compare the button
 * under the mouse with the last one, and a release hands both ends to the list. Most steps do
 * nothing until SetButtons has supplied a list.
 */
#include "app/button_pane.h"

#include "app/button_list.h"
#include "app/drawing.h"

void O_ButtonPane::Init(uint16_t flags) {
    O_Pane::Init(flags);
    bottomMargin = 0;
    anchor = nullptr;
    alignment = ALIGN_OFFSET;
    pressedIndex = hoverIndex = -1;
}

void O_ButtonPane::Destroy() {
    // The pointer is cleared before the base teardown, so nothing run from there can reach the
    // deleted list through it.
    DeleteButtonList(buttons);
    buttons = nullptr;
    O_Pane::Destroy();
}

// The list gets a pointer back to the pane. A list held earlier is not deleted here, so a caller
// that replaces one must deal with the old one.
void O_ButtonPane::SetButtons(O_ButtonList* list) {
    buttons = list;
    if (list) list->ownerPane = this;
}

void O_ButtonPane::SetAnchor(O_Drawable* anchorPane, int16_t mode) {
    anchor = anchorPane;
    alignment = mode;
}

void O_ButtonPane::Draw(int16_t type, int16_t, int16_t) {
    SetPenMode(PEN_MODE_COPY);
    if (!buttons) {
        SetFillPattern(FILL_CHECKER);
        PaintRect(visible);
        // Back to solid, so the checker pattern does not carry over into later fills.
        SetFillPattern(FILL_SOLID);
        MoveTo(int16_t(visible.right - 1), visible.top);
        LineTo(int16_t(visible.right - 1), visible.bottom);
        return;
    }
    if (ShownAsPopUp()) DrawBevel(visible, RaisedBevel);
    if (type == UPDATE_DIRTY_BUTTONS) DrawDirtyButtons(buttons, drawingDepth);
    else DrawButtons(buttons, drawingDepth);
}

void O_ButtonPane::Layout(Rect* rect, ScrollPair*, int16_t mode, int16_t) {
    if (!buttons) return;
    int16_t inset = ShownAsPopUp() ? 3 : 0;
    buttons->SetCellSize(1);
    // A negative column count starts the layout from the pane's visible area; other lists start
    // from an empty rectangle. The bounds are read only after LayoutButtons has placed the cells.
    Rect r = buttons->columns < 0 ? visible : Rect{0, 0, 0, 0};
    Point shift{inset, inset};
    LayoutButtons(buttons, &r, &shift);
    Rect b;
    GetButtonListBounds(buttons, &b);

    if (anchor) {
        Rect a;
        anchor->GetBounds(&a);
        switch (alignment) {
        case ALIGN_RIGHT_OF:
            *rect = Rect{int16_t(b.left + a.right), int16_t(b.top + a.top), int16_t(b.right + a.right),
                         int16_t(b.bottom + a.top)};
            break;
        case ALIGN_BELOW:
            *rect = Rect{int16_t(b.left + a.left), int16_t(b.top + a.bottom), int16_t(b.right + a.left),
                         int16_t(b.bottom + a.bottom)};
            break;
        case ALIGN_ABOVE:
            // The bottom edge sits on the anchor's top and the height is measured upward: an
            // anchor top of 100 and a list 46 high give a top of 54.
            rect->bottom = a.top;
            rect->top = int16_t(rect->bottom - (b.bottom - b.top));
            rect->left = int16_t(b.left + a.left);
            rect->right = int16_t(b.right + a.left);
            break;
        default:
            break;
        }
        rect->bottom = int16_t(rect->bottom + bottomMargin);
        return;
    }
    switch (alignment) {
    case ALIGN_OFFSET:
        *rect = Rect{int16_t(b.left + offset.x), int16_t(b.top + offset.y), int16_t(b.right + offset.x),
                     int16_t(b.bottom + offset.y + bottomMargin)};
        break;
    case ALIGN_BOUNDS:
        *rect = b;
        rect->bottom = int16_t(rect->bottom + bottomMargin);
        break;
    case ALIGN_BOTTOM_LEFT:
        rect->right = b.right;
        // The incoming bottom edge stays fixed and b.bottom serves as the height: a bottom of 400
        // and b.bottom of 46 give a top of 354.
        rect->top = int16_t(rect->bottom - b.bottom);
        break;
    case ALIGN_BOTTOM_RIGHT:
        rect->top = int16_t(rect->bottom - b.bottom);
        rect->left = int16_t(rect->right - b.right);
        break;
    case ALIGN_TOP_RIGHT:
        rect->left = int16_t(rect->right - b.right);
        rect->bottom = int16_t(b.bottom + bottomMargin);
        break;
    default:  // 1 to 4 and 9: only as a pop-up
        if (mode == LAYOUT_POPUP) {
            *rect = b;
            // Right and bottom lose 3, the same amount as the pop-up inset: bounds ending at 78 on
            // the right give 75.
            rect->bottom = int16_t(rect->bottom + bottomMargin - 3);
            rect->right = int16_t(rect->right - 3);
        }
        break;
    }
}

void O_ButtonPane::MouseDown(Point point, int32_t flags) {
    if (!buttons) return;
    pressedIndex = hoverIndex = HitTestButtons(buttons, point);
    ClickButton(buttons, pressedIndex, pressedIndex, flags, drawingDepth);
    pressedFlag = 0;
}

void O_ButtonPane::MouseMove(Point point, int32_t flags, int16_t) {
    if (!buttons || !(flags & MOUSE_BUTTON)) return;
    SetCursorShape(CURSOR_ARROW);
    int16_t index = HitTestButtons(buttons, point);
    // The list must see the previous button and the flag as they stood before this move, so both
    // are updated afterwards. Press on 2 and slide to 3: this call passes 3, 2 and 0, and the next
    // one over 3 passes 3, 3 and 1.
    TrackButtons(buttons, index, hoverIndex, pressedFlag, flags, drawingDepth);
    if (index != -1 && index != hoverIndex) pressedFlag = 1;
    hoverIndex = index;
}

void O_ButtonPane::MouseUp(Point point, int32_t flags) {
    if (!buttons) return;
    hoverIndex = HitTestButtons(buttons, point);
    ReleaseButton(buttons, hoverIndex, pressedIndex, flags, drawingDepth);
    pressedFlag = 0;
}

void O_ButtonPane::HelpText(Point point, int32_t) {
    int16_t index = buttons ? HitTestButtons(buttons, point) : int16_t(-1);
    // The stored value is read as a pointer to text, so each non-zero value in a list shown here
    // must point to a terminated string that is still alive.
    const char* text = index >= 0 ? reinterpret_cast<const char*>(GetButtonValueAt(buttons, index)) : nullptr;
    ShowHint(text ? text : "");
}
