/*
 * Turns the window's free area into the rectangle of one part, anchoring some parts to neighbours
 * that must already be placed.
 */
#include "walk/walk_layout.h"

void WalkLayoutPart(int16_t kind, Rect* r, const WalkPartRects& parts) {
    switch (kind) {
    case PART_COLOR_BAR: r->bottom = int16_t(r->top + COLOR_BAR_HEIGHT); break;
    case PART_ORIENTATION:
        r->left = parts.pathButtonPane.left;
        r->right = parts.pathButtonPane.right;
        r->bottom = parts.pathButtonPane.top;
        // Measured up from the path buttons: with their top at 300, the part spans 217 to 300.
        r->top = int16_t(r->bottom - ORIENTATION_HEIGHT);
        break;
    case PART_LENS:
        r->top = parts.colorBar.bottom;
        r->left = parts.orientation.left;
        r->right = parts.orientation.right;
        r->bottom = parts.orientation.top;
        break;
    case PART_WALK_PANE: r->top = int16_t(r->top + TOOL_HOLDER_HEIGHT); break;
    case PART_TOOL_HOLDER: r->bottom = int16_t(r->top + TOOL_HOLDER_HEIGHT); break;
    default: break;
    }
}
