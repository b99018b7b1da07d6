/*
 * Turns mouse, key and command input in a 2D editing pane into drags, shapes, selections and
 * zooms, and paints the pane. Press, move and release constrain the point, store it in the slots
 * reached through Edit, and pass through DispatchStep to the handler for the current tool. The
 * phase field carries a drag from one call to the next, and ResetDrag(1) ends it. Feedback is
 * drawn by inverting pixels, so it is removed by drawing it again with the same tool, points and
 * flags; these must not change between the two drawings.
 */
#include "design/edit_pane.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/drawing.h"
#include "app/menus.h"
#include "app/queries.h"
#include "core/angles.h"
#include "core/array.h"
#include "core/services.h"
#include "core/stream.h"
#include "app/sounds.h"
#include "app/window.h"
#include "document/preferences.h"
#include "media/bmp_writer.h"
#include "platform/user.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/picture.h"
#include "world/object3d.h"

namespace {

// Set when the measure was cleared for a pointer outside every pane, so that
// it is cleared once rather than at every step.
int16_t MeasureCleared = 0;

// Whole degrees to 16.16 fixed point: 45 becomes 2949120.
int32_t Degrees(int32_t whole) { return whole << 16; }


}  // namespace

void O_EditPane::Init(uint16_t flags) {
    O_WorldView::Init(flags);
    dragItems = NewArray(0, sizeof(void*), 8);
    // TrackPoint fills pixelPoints and worldPoints together, one entry in each for a tracked
    // point, and the polygon code relies on their staying the same length between clicks.
    pixelPoints = NewArray(0, sizeof(PixelPair), 4);
    worldPoints = NewArray(0, sizeof(Vec2), 4);
    view = OrthoView::New();
    currentTool = TOOL_SELECT;
    phase = PHASE_IDLE;
    angle = previousAngle = thirdAngle = 0;
    factors = drawnFactors = {FIXED_ONE, FIXED_ONE};
    displayFlags = 1;
    gridColour = {0, 0, 0};
    SetHScrollUnit(15);
    SetVScrollUnit(15);
    // The display class is the drawing depth: above 2 is colour.
    UpdateDepth();
    displayClass = drawingDepth;
}

void O_EditPane::Destroy() {
    DestroyArray(dragItems);
    DestroyArray(pixelPoints);
    DestroyArray(worldPoints);
    if (view) view->Free();
    view = nullptr;
    O_Pane::Destroy();
}

void O_EditPane::SetZoom(double newZoom) {
    O_WorldView::SetZoom(newZoom);
    // The view holds its own copy of the scale, so it must be set again after the base call has
    // worked out the new one.
    if (view) view->scale = scale;
}

int16_t O_EditPane::HasSelection() const { return selection && selection->Count() > 0 ? 1 : 0; }

// Finds nothing here and only remembers the point. Callers read the answer: nonzero lets a release
// open the editor, and 128 keeps SelectDrag idle.
int16_t O_EditPane::PickAt(Point point, int32_t) {
    Edit(EP_PREVIOUS) = point;
    return 0;
}

// Answers a point and not a box: the world position of the pane's centre. TransformDrag takes it
// as the resize pivot when no pivot mark was placed.
Vec2 O_EditPane::ItemsBounds() { return PixelToWorld(centre.x, centre.y, 1); }

// The class depends on the step as well as the tool. A zoom tool, for example, gives TOOLS_NONE on
// press and move and TOOLS_ZOOM_CLICK on release, so one click zooms once.
int16_t O_EditPane::ToolClass(int16_t tool, int16_t step) {
    switch (tool) {
    case TOOL_ROTATE:
    case TOOL_RESIZE: return TOOLS_TRANSFORM;
    case TOOL_REGULAR_POLYGON:
    case TOOL_RECTANGLE:
    case TOOL_POLYGON:
    case TOOL_LINE:
    case TOOL_MEASURE:
    case TOOL_ZOOM_BOX: return TOOLS_SHAPE;
    case TOOL_SELECT:
    case TOOL_SELECT_ONLY: return TOOLS_SELECT;
    // The Observer tools pick during the press in their own pane.
    case TOOL_OBSERVER_MOVE:
    case TOOL_OBSERVER_TURN: return step == STEP_PRESS ? TOOLS_NONE : TOOLS_SELECT;
    case TOOL_EDIT_SURFACE: return step == STEP_RELEASE ? TOOLS_RELEASE_PICK : TOOLS_NONE;
    case TOOL_ZOOM_IN:
    case TOOL_ZOOM_OUT: return step == STEP_RELEASE ? TOOLS_ZOOM_CLICK : TOOLS_NONE;
    default: return TOOLS_NONE;
    }
}

void O_EditPane::DispatchStep(Point point, int32_t flags, int16_t step) {
    switch (ToolClass(currentTool, step)) {
    case TOOLS_TRANSFORM: TransformDrag(point, flags, step); break;
    case TOOLS_SHAPE: PolygonClick(point, flags, step); break;
    case TOOLS_SELECT: SelectDrag(point, flags, step); break;
    case TOOLS_RELEASE_PICK:
        // Picks with the raw pointer, because snapping may have moved the current point off the
        // thing that was clicked.
        if (PickAt(Edit(EP_RAW), flags)) OpenEditor();
        break;
    case TOOLS_ZOOM_CLICK: ZoomClick(flags); break;
    default: break;
    }
}

bool O_EditPane::InLiveArea(Point p) const {
    // Leaves out the scroll bar strips. The right and bottom limits are exclusive: with
    // visible.right 200 and a thumb size of 15, x 184 is inside and 185 is not.
    const int16_t thumb = ScrollThumbSize();
    return p.x >= visible.left && p.x < visible.right - thumb && p.y >= visible.top && p.y < visible.bottom - thumb;
}

// ---- Mouse

void O_EditPane::MouseDown(Point point, int32_t flags) {
    // EP_RAW keeps the pointer as it came in; EP_CURRENT is replaced below by the constrained
    // point.
    Edit(EP_RAW) = Edit(EP_CURRENT) = point;
    modifiers = flags;
    stateBits &= uint8_t(~STATE_MOVED);
    Vec2 world = ConstrainPoint(&point, flags);
    Edit(EP_CURRENT) = point;
    currentTool = controller ? controller->CurrentTool() : currentTool;
    // Between the clicks of a polygon the anchor is its last point, and the
    // rubber line from it is still on screen.
    if (!(currentTool == TOOL_POLYGON && phase == PHASE_ACTIVE)) Edit(EP_ANCHOR) = Edit(EP_PREVIOUS) = point;
    // Later code tests only the sign. A held move sets it to -1, which lets an armed drag begin
    // without the pointer having moved. The division keeps the tick count far below the sign bit.
    pressTime = int32_t(GetTickCount() / 16);
    // Tracked before the dispatch: the handlers expect the pressed point to be the last entry in
    // both lists.
    TrackPoint(world, point);
    DispatchStep(point, flags, STEP_PRESS);
}

void O_EditPane::MouseMove(Point point, int32_t flags, int16_t) {
    Edit(EP_RAW) = Edit(EP_CURRENT) = point;
    modifiers = flags;
    const bool inside = InLiveArea(point);
    const bool held = (flags & MOUSE_BUTTON) != 0;
    // Outside the live area a move counts only while a held button continues a drag; that case
    // goes on as STEP_OUTSIDE and scrolls.
    if (!inside && !(held && phase != PHASE_IDLE)) {
        if (!MeasureCleared && controller) controller->ClearMeasure();
        MeasureCleared = 1;
        return;
    }
    MeasureCleared = 0;
    if (controller) currentTool = controller->CurrentTool();
    if (held) pressTime = -1;
    Point constrained = point;
    ConstrainPoint(&constrained, flags);
    // Outside, the current point stays the raw pointer.
    if (inside) Edit(EP_CURRENT) = constrained;
    const Point previous = Edit(EP_PREVIOUS), current = Edit(EP_CURRENT);
    // Moved means different from EP_PREVIOUS, the point of the last drawn feedback. A still
    // pointer then leads to a redraw in place instead of an erase and a new drawing.
    SetMoved(previous.x != current.x || previous.y != current.y);
    const int16_t tool = currentTool;
    // Ctrl swaps the two zoom cursors, as ZoomClick swaps the direction.
    SetCursorShape(tool == TOOL_ROTATE || tool == TOOL_RESIZE || tool == TOOL_EDIT_SURFACE ? 10014
                   : tool == TOOL_ZOOM_IN  ? ((flags & MOUSE_CTRL) ? 10012 : 10013)
                   : tool == TOOL_ZOOM_OUT ? ((flags & MOUSE_CTRL) ? 10013 : 10012)
                                           : CURSOR_ARROW);
    DispatchStep(current, flags, inside ? STEP_MOVE : STEP_OUTSIDE);
}

void O_EditPane::MouseUp(Point point, int32_t flags) {
    const Rect& v = visible;
    const int16_t inside = point.x >= v.left && point.x < v.right && point.y >= v.top && point.y < v.bottom;
    // One last move with the button bit forced on brings the feedback to the release point before
    // the release is handled.
    MouseMove(point, flags | MOUSE_BUTTON, inside);
    Edit(EP_RAW) = Edit(EP_CURRENT) = point;
    modifiers = flags;
    Vec2 world = ConstrainPoint(&point, flags);
    Edit(EP_CURRENT) = point;
    // A polygon gets its corners on the press; tracking the release too would store each click
    // twice.
    if (currentTool != TOOL_POLYGON) TrackPoint(world, point);
    const Point anchor = Edit(EP_ANCHOR);
    // Compared with the anchor here, not with the last drawn point as in MouseMove, so at release
    // the bit tells whether the whole drag went anywhere.
    SetMoved(anchor.x != point.x || anchor.y != point.y);
    zoomCentre = world;
    editPoints[EDIT_POINT_ZOOM_CENTRE] = WorldToPixel(world.x, world.y, 1);
    DispatchStep(point, flags, STEP_RELEASE);
    // No tool leaves a drag armed past its release but the polygon, whose
    // points are clicks.
    if (phase != PHASE_IDLE && currentTool != TOOL_POLYGON) ResetDrag(1);
}

// ---- Constraint

Vec2 O_EditPane::ConstrainPoint(Point* p, int32_t flags) {
    // With Shift in an armed or active drag, holds the point to an axis or a diagonal through the
    // anchor, or for the rotate tool holds the angle to steps of 15 degrees. The result is then
    // snapped by the controller. Both *p and the returned world point are results, and a drawing
    // scope has been begun on return.
    const Point anchor = Edit(EP_ANCHOR);
    if ((flags & MOUSE_SHIFT) && (phase == PHASE_ARMED || phase == PHASE_ACTIVE)) {
        if (currentTool == TOOL_ROTATE) {
            const int32_t d = DegreesFromVector(p->x - anchor.x, p->y - anchor.y);
            // Rounds to the nearest multiple of 15: 52 degrees gives 45 and 53 gives 60.
            angle = Degrees(((d + 7) / 15) * 15);
        } else if (currentTool != TOOL_RESIZE) {
            const int32_t dx = p->x - anchor.x, dy = p->y - anchor.y;
            const int32_t a = std::abs(dx), b = std::abs(dy);
            // The lock is chosen once and then kept while Shift is held, so the line doesn't jump
            // between directions. Offsets 30 and 12 lock the diagonal, since half the difference,
            // 9, is below 12; 40 and 10 lock the horizontal, since 15 is not below 10. At the
            // anchor itself nothing is locked yet.
            if (axisLock == LOCK_NONE) {
                if ((std::abs(a - b) >> 1) < std::min(a, b))
                    axisLock = LOCK_DIAGONAL;
                else if (a == b)
                    axisLock = LOCK_NONE;
                else
                    axisLock = b < a ? LOCK_HORIZONTAL : LOCK_VERTICAL;
            }
            // The diagonal uses the shorter offset on both axes with their own signs: an offset of
            // (30, -12) becomes (12, -12).
            const int32_t m = std::min(a, b);
            if (axisLock == LOCK_HORIZONTAL) p->y = anchor.y;
            if (axisLock == LOCK_VERTICAL) p->x = anchor.x;
            if (axisLock == LOCK_DIAGONAL) {
                p->x = int16_t(anchor.x + (dx < 0 ? -m : m));
                p->y = int16_t(anchor.y + (dy < 0 ? -m : m));
            }
            angle = Degrees(DegreesFromVector(p->x - anchor.x, p->y - anchor.y));
        }
    } else {
        // Without Shift, or in another phase, the lock is forgotten and the next use of Shift
        // chooses afresh.
        axisLock = LOCK_NONE;
        angle = phase != PHASE_IDLE ? Degrees(DegreesFromVector(p->x - anchor.x, p->y - anchor.y)) : 0;
    }
    Vec2 world = controller ? controller->SnapPoint(p, controller->Measure()) : PixelToWorld(p->x, p->y, 1);
    BeginDraw();
    return world;
}

void O_EditPane::TrackPoint(Vec2 world, Point pixel) {
    // The scroll origin is added so that stored points survive scrolling; drawing subtracts the
    // origin of that moment. Pixel 20 at origin 300 is kept as 320, and after a scroll to 350 it
    // is drawn at -30.
    const PixelPair absolute{pixel.x + pixelOriginH, pixel.y + pixelOriginV};
    pixelPoints->Append(&absolute);
    worldPoints->Append(&world);
}

// ---- Drag state

void O_EditPane::ResetDrag(int16_t kind) {
    // Kind 1 ends a drag and empties the three lists, so whatever still needs the points must run
    // before it. Kind 2 sets the starting values for a drag and leaves the phase to the caller.
    // The information fields are chosen again for either.
    if (kind == 1) {
        pixelPoints->SetCount(0);
        worldPoints->SetCount(0);
        dragItems->SetCount(0);
        phase = PHASE_IDLE;
        previousAngle = 0;
        feedbackFlags = 0;
    } else if (kind == 2) {
        if (controller && worldPoints->Count() > 0) {
            const Vec2 first = *worldPoints->At<Vec2>(0);
            controller->Measure()->start = view->PlaneToWorld(1, first.x, first.y);
        }
        // For a resize, TransformDrag has put the pivot in front of the pressed point, so index 1
        // is the point pressed.
        if (currentTool == TOOL_RESIZE && worldPoints->Count() > 1) {
            const Vec2 second = *worldPoints->At<Vec2>(1);
            pivotTriple = view->PlaneToWorld(1, second.x, second.y);
        }
        // The polygon tool is left out because PolygonClick sets EP_PREVIOUS for it.
        if (currentTool != TOOL_POLYGON) Edit(EP_PREVIOUS) = Edit(EP_ANCHOR);
        if (currentTool == TOOL_ROTATE) angle = 0;
        // Starting values equal to the current angle, so the first move is not taken for a turn.
        // TransformDrag goes back to thirdAngle while a rotation is still below its threshold.
        previousAngle = thirdAngle = angle;
    }
    ChooseInfoFields(kind);
}

void O_EditPane::ChooseInfoFields(int16_t kind) {
    if (!controller) return;
    const int16_t axis = view->DepthAxis();
    const bool world = coordinateMode == 1;
    // The view plane's two coordinates and extents, by depth axis.
    const int16_t c0 = world ? (axis == 1 ? 5 : 4) : 0, c1 = world ? (axis == 3 ? 5 : 6) : 1;
    // In world mode the fields of the depth axis are left out. Axis 1 gives coordinates 5, 6 and
    // extents 8, 9; axis 2 gives 4, 6 and 7, 9; axis 3 gives 4, 5 and 7, 8.
    const int16_t e0 = world ? (axis == 1 ? 8 : 7) : 2, e1 = world ? (axis == 3 ? 8 : 9) : 3;
    // A call adds a single list of at most six fields. A list longer than eight needs a larger
    // array, as add does not check.
    int16_t f[8];
    int16_t n = 0;
    auto add = [&](std::initializer_list<int16_t> values) {
        for (int16_t v : values) f[n++] = v;
    };
    if (kind == 1) {
        windowKind = controller->WindowKind();
        if (windowKind == 64)
            add({c0, c1, 18, 19});
        else if (world)
            add({4, 5});
        else
            add({0, 1});
    } else {
        switch (currentTool) {
        case 35: case 50: case 53: case 56: case 63: case 85: case 91: case 139: add({c0, c1, e0, e1, 10, 11}); break;
        case 65:
            if (world)
                add({4, 5, 6, 7, 8, 9});
            else
                add({0, 1, 2, 3});
            break;
        case TOOL_ROTATE: add({c0, c1, 11}); break;
        case TOOL_LINE: add({c0, c1, e0, e1, 11}); break;
        case TOOL_RESIZE:
            if (world)
                add({c0, c1, e0, e1, int16_t(axis == 1 ? 16 : 15), int16_t(axis == 3 ? 16 : 17)});
            else
                add({c0, c1, e0, e1, 13, 14});
            break;
        default: add({0, 1}); break;
        }
    }
    controller->SetInfoFields(n, f);
}

void O_EditPane::CancelDrawing() {
    if (phase == PHASE_IDLE) return;
    BeginDraw();
    DrawPolyline();  // erases the pending polyline
    const int32_t n = pixelPoints->Count();
    Point last = Edit(EP_PREVIOUS);
    // The points may go only now, since DrawPolyline above needs them to erase the edges.
    pixelPoints->SetCount(0);
    worldPoints->SetCount(0);
    // This also forgets a placed pivot mark, so the next resize starts from the default pivot.
    stateBits = 0;
    // The rubber line runs from the anchor to the last drawn point, and drawing it again removes
    // it.
    SelectAntsPen(1);
    MoveTo(Edit(EP_ANCHOR).x, Edit(EP_ANCHOR).y);
    LineTo(last.x, last.y);
    (void)n;
    ResetDrag(1);
}

// ---- Feedback

void O_EditPane::DrawPivotMark() {
    // SRCINVERT makes this a toggle: a second call at the same place erases the mark. The place is
    // the anchor for a rotation, EP_PIVOT for a resize and EP_PREVIOUS otherwise, so neither the
    // tool nor that point may change between the two calls.
    HBITMAP strip = controller ? controller->GlyphStrip() : HBITMAP(0);
    HDC target = GetDrawDC();
    if (!strip || !target) return;
    int16_t glyph = 2, dx = 5, dy = 11;
    Point at = Edit(EP_PREVIOUS);
    if (currentTool == TOOL_ROTATE || currentTool == TOOL_RESIZE) {
        glyph = 3, dx = 7, dy = 8;
        at = Edit(currentTool == TOOL_ROTATE ? EP_ANCHOR : EP_PIVOT);
    }
    HDC cell = CreateCompatibleDC(target);
    if (!cell) return;
    HGDIOBJ before = SelectObject(cell, strip);
    // The strip is a row of cells 16 pixels wide: glyph 3 is copied from x 48, with its corner 7
    // pixels left of the point and 8 above it.
    BitBlt(target, at.x - dx, at.y + dy - 16, 16, 16, cell, glyph * 16, 0, SRCINVERT);
    // The strip belongs to the controller, and a bitmap can be selected into only one device
    // context at a time, so it is taken out before the temporary one goes.
    SelectObject(cell, before);
    DeleteDC(cell);
}

int16_t O_EditPane::ToggleMarkAndFeedback(int32_t flags) {
    if (currentTool == TOOL_ROTATE || currentTool == TOOL_RESIZE || (stateBits & STATE_MARK_PLACED)) DrawPivotMark();
    SelectAntsPen(1);
    // The answer is passed on: at the end of a drag DriveDrag commits only when it is 1.
    return DragFeedback(flags);
}

// Mode 2 shows the first feedback, 0 moves it to a new point, 1 redraws it in place, 3 toggles it
// once and is used before and after a scroll, and 4 removes it and commits the drag.
void O_EditPane::DriveDrag(Point point, int32_t flags, int16_t mode) {
    BeginDraw();
    const int32_t keys = MOUSE_SHIFT | MOUSE_CTRL;
    // A change of Shift or Ctrl can alter the feedback even when the pointer is still, so it is
    // then erased and drawn anew.
    if (mode == 1 && (flags & keys) != (feedbackFlags & keys)) mode = 0;
    switch (mode) {
    case 1:
        SelectAntsPen(0);
        DragFeedback(feedbackFlags);
        feedbackFlags = flags;
        drawnFactors = factors;
        break;
    case 0:
        TrackSelection(point, flags, mode);
        // The old feedback is toggled off with the flags it was drawn with, before previousAngle,
        // drawnFactors and EP_PREVIOUS take their new values. Updating them earlier would leave
        // the old drawing on the screen.
        ToggleMarkAndFeedback(feedbackFlags);
        previousAngle = angle;
        drawnFactors = factors;
        feedbackFlags = flags;
        Edit(EP_PREVIOUS) = point;
        ToggleMarkAndFeedback(flags);
        break;
    case 2:
        TrackSelection(Edit(EP_CURRENT), flags, mode);
        ToggleMarkAndFeedback(flags);
        feedbackFlags = flags;
        break;
    case 3:
        ToggleMarkAndFeedback(feedbackFlags);
        feedbackFlags = flags;
        previousAngle = angle;
        Edit(EP_PREVIOUS) = point;
        break;
    case 4: {
        TrackSelection(point, flags, mode);
        const bool transform = currentTool == TOOL_ROTATE || currentTool == TOOL_RESIZE;
        // Rotate and resize show feedback from the armed phase on, other tools only later, so this
        // decides whether there is anything to erase. An armed drag that never got under way is
        // erased but not committed.
        if (phase >= (transform ? PHASE_ARMED : PHASE_BAND)) {
            if (ToggleMarkAndFeedback(feedbackFlags) == 1 && phase > PHASE_ARMED) CommitDrag(flags);
        }
        // Comes after the commit, because it empties the list of dragged items.
        ResetDrag(1);
        break;
    }
    default: break;
    }
    EndDraw();
}

O_Array* O_EditPane::PolygonAtAnchor() const {
    // The anchor is the centre, and the distance to EP_PREVIOUS is the radius: from (100, 100) to
    // (103, 104) it is 5. Using the last drawn point makes a repeated call give the same outline,
    // which erasing needs. The caller destroys the returned array, and null must be expected.
    const Point a = editPoints[EP_ANCHOR], b = editPoints[EP_PREVIOUS];
    // The squared distance in 64 bits: pane pixels reach +-16383.
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const uint32_t squared = uint32_t(std::min<int64_t>(dx * dx + dy * dy, UINT32_MAX));
    const int16_t radius = int16_t(std::min<int32_t>(IntSqrt(squared), 32767));
    // Without a controller the polygon is a triangle.
    const int16_t sides = controller ? ClampSidesOrLevels(controller->PolygonSides(), 1) : 3;
    return RegularPolygonPoints(sides, a.x, a.y, radius, AngleDegrees());
}

void O_EditPane::DrawShapeOutline() {
    // Depends only on the tool, the anchor and EP_PREVIOUS, so a second call covers the first
    // exactly.
    const Point a = Edit(EP_ANCHOR), b = Edit(EP_PREVIOUS);
    switch (currentTool) {
    case TOOL_REGULAR_POLYGON: {
        O_Array* points = PolygonAtAnchor();
        if (!points) return;
        if (points->Count() > 0) {
            // Starting from the last corner closes the outline in one pass.
            const Point last = *points->At<Point>(points->Count() - 1);
            MoveTo(last.x, last.y);
            for (int32_t i = 0; i < points->Count(); ++i) LineTo(points->At<Point>(i)->x, points->At<Point>(i)->y);
        }
        points->Destroy();
        break;
    }
    case TOOL_POLYGON:
    case TOOL_LINE:
    case TOOL_MEASURE:
        MoveTo(a.x, a.y);
        LineTo(b.x, b.y);
        break;
    default: {
        // Corners are sorted so that a drag may go in any direction. The added 1 keeps the frame
        // at least one pixel wide and high: a drag from x 10 to 20 gives 10 to 21.
        const Rect r{std::min(a.x, b.x), std::min(a.y, b.y), int16_t(std::max(a.x, b.x) + 1), int16_t(std::max(a.y, b.y) + 1)};
        FrameRect(r);
        break;
    }
    }
}

void O_EditPane::DrawShapeFeedback(int16_t mode) {
    BeginDraw();
    // Mode 0 erases at the old EP_PREVIOUS, moves it to the current point and draws there. Mode 1
    // redraws in place with the other pen setting. The rest toggle the outline once, which shows
    // it or removes it depending on what is there.
    if (mode == 0) {
        SelectAntsPen(1);
        DrawShapeOutline();
        Edit(EP_PREVIOUS) = Edit(EP_CURRENT);
        DrawShapeOutline();
    } else {
        SelectAntsPen(mode == 1 ? 0 : 1);
        DrawShapeOutline();
    }
}

void O_EditPane::DrawPolyline() {
    const int32_t n = pixelPoints->Count();
    if (n < 2) return;
    // This pen mode inverts, so a second call erases the edges. The chain is left open: no edge is
    // drawn back to the first point.
    SetPenMode(PEN_MODE_NOT_XOR);
    const PixelPair first = *pixelPoints->At<PixelPair>(0);
    MoveTo(int16_t(first.h - pixelOriginH), int16_t(first.v - pixelOriginV));
    for (int32_t i = 1; i < n; ++i) {
        const PixelPair p = *pixelPoints->At<PixelPair>(i);
        LineTo(int16_t(p.h - pixelOriginH), int16_t(p.v - pixelOriginV));
    }
}

// ---- Drags

void O_EditPane::ScaleFactors(int32_t flags) {
    const Point pivot = Edit(EP_PIVOT), from = Edit(EP_ANCHOR), to = Edit(EP_CURRENT);
    auto ratio = [](int32_t now, int32_t was) {
        // A zero distance from the pivot on either side gives factor 1.0, which avoids a division
        // by zero and keeps the object from collapsing. With the pivot at 100 and the press at
        // 150, a pointer at 200 gives 2.0 and one at 50 gives -1.0.
        if (now == 0 || was == 0) return FIXED_ONE;
        return FixedDiv(now * FIXED_ONE, was * FIXED_ONE);
    };
    factors = {ratio(to.x - pivot.x, from.x - pivot.x), ratio(to.y - pivot.y, from.y - pivot.y)};
    // Shift keeps the proportions by using the larger factor for both axes.
    if (flags & MOUSE_SHIFT) factors.x = factors.y = std::max(factors.x, factors.y);
}

void O_EditPane::TransformDrag(Point point, int32_t flags, int16_t step) {
    const bool resize = currentTool == TOOL_RESIZE;
    switch (step) {
    case STEP_PRESS: {
        if (!HasSelection()) return;
        selection->CopyTo(dragItems);
        if (resize) {
            // A pivot placed earlier with Ctrl is kept; otherwise the pivot comes from
            // ItemsBounds.
            if (!(stateBits & STATE_MARK_PLACED)) {
                pivot = ItemsBounds();
                Edit(EP_PIVOT) = WorldToPixel(pivot.x, pivot.y, 1);
            }
            // Must come before ResetDrag(2), which reads the pivot at index 0 and the pressed
            // point at index 1.
            worldPoints->Insert(0, &pivot);
            ScaleFactors(flags);
            drawnFactors = factors;
        }
        ResetDrag(2);
        phase = PHASE_ARMED;
        DriveDrag(point, flags, 2);
        break;
    }
    case STEP_MOVE: {
        if (phase == PHASE_IDLE) return;
        const Point c = Edit(EP_CURRENT), a = Edit(EP_ANCHOR);
        const bool moved = (stateBits & STATE_MOVED) != 0;
        if (phase == PHASE_ARMED) {
            if (!resize) {
                // A rotation starts only past 20 pixels on one axis, 121 but not 120 for an anchor
                // at 100, because close to the anchor one pixel swings the angle widely. Until
                // then the angle is held at its starting value.
                if (std::abs(c.x - a.x) > 20 || std::abs(c.y - a.y) > 20)
                    phase = PHASE_ACTIVE;
                else
                    angle = thirdAngle;
            } else if (moved) {
                phase = PHASE_ACTIVE;
            } else if (pressTime > 0) {
                return;
            }
        }
        thirdAngle = 0;
        // The angle is compared too, since pressing Shift can change it while the pointer stays
        // still.
        const bool changed = moved || angle != previousAngle;
        if (changed && resize) ScaleFactors(flags);
        DriveDrag(c, flags, changed ? 0 : 1);
        break;
    }
    case STEP_RELEASE:
        // Ctrl released before the resize got under way moves the pivot to the pressed point. The
        // mark is toggled at its old place before EP_PIVOT changes and at the new place after it.
        if (phase == PHASE_ARMED && (flags & MOUSE_CTRL) && resize) {
            DrawPivotMark();
            stateBits |= STATE_MARK_PLACED;
            if (worldPoints->Count() > 1) pivot = *worldPoints->At<Vec2>(1);
            Edit(EP_PIVOT) = point;
            DrawPivotMark();
        }
        DriveDrag(point, flags, 4);
        ResetDrag(1);
        break;
    case STEP_OUTSIDE:
        if (phase == PHASE_IDLE) return;
        // The feedback is toggled off before the scroll and on after it; otherwise the scroll
        // would carry inverted pixels along and the next erase would miss them.
        DriveDrag(Edit(EP_CURRENT), flags, 3);
        ScrollBy(point.x, point.y);
        DriveDrag(Edit(EP_CURRENT), flags, 3);
        break;
    default: break;
    }
}

void O_EditPane::SelectDrag(Point point, int32_t flags, int16_t step) {
    switch (step) {
    case STEP_PRESS: {
        const int16_t r = PickAt(Edit(EP_RAW), flags);
        // An answer of 128 keeps the pane idle, so neither a band nor an object drag can follow
        // from this press.
        phase = r == 128 ? PHASE_IDLE : PHASE_ARMED;
        Edit(EP_PREVIOUS) = Edit(EP_CURRENT);
        break;
    }
    case STEP_MOVE: {
        const bool moved = (stateBits & STATE_MOVED) != 0;
        if (phase == PHASE_ARMED) {
            // A held move starts the drag even without a change of position, because MouseMove has
            // then set pressTime to -1.
            if (moved || pressTime <= 0) {
                pressTime = -1;
                ResetDrag(2);
                // A selection band starts only when there is nothing to drag and noBand is 0;
                // otherwise the press becomes a drag of the items.
                if (noBand == 0 && dragItems->Count() == 0) {
                    phase = PHASE_BAND;
                    DrawShapeFeedback(2);
                } else {
                    phase = PHASE_ACTIVE;
                    DriveDrag(Edit(EP_CURRENT), flags, 2);
                }
            }
        } else if (phase == PHASE_BAND) {
            DrawShapeFeedback(moved ? 0 : 1);
        } else if (phase == PHASE_ACTIVE) {
            DriveDrag(Edit(EP_CURRENT), flags, moved ? 0 : 1);
        }
        break;
    }
    case STEP_RELEASE:
        if (phase == PHASE_ARMED) {
            phase = PHASE_IDLE;
            // A plain click ends here, as the pick was made on the press. With Ctrl it goes on to
            // place the pivot mark.
            if (!(flags & MOUSE_CTRL)) return;
            BeginDraw();
            if (stateBits & STATE_MARK_PLACED) DrawPivotMark();
            stateBits |= STATE_MARK_PLACED;
            // DrawPivotMark reads EP_PREVIOUS for the select tools and a later resize reads
            // EP_PIVOT, so both are set to the click.
            Edit(EP_PIVOT) = Edit(EP_CURRENT) = Edit(EP_PREVIOUS) = Edit(EP_RAW);
            DrawPivotMark();
        } else if (phase == PHASE_BAND) {
            DrawShapeFeedback(4);
            const bool moved = (stateBits & STATE_MOVED) != 0;
            ResetDrag(1);
            if ((currentTool == TOOL_SELECT || currentTool == 57 || currentTool == 138) && moved) {
                // The corners are sorted, so a band pulled from (50, 60) to (20, 30) selects in
                // the same rectangle as one pulled the other way.
                const Point a = Edit(EP_ANCHOR), c = Edit(EP_CURRENT);
                SelectInRect({std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)}, flags);
            }
        } else if (phase == PHASE_ACTIVE) {
            DriveDrag(point, flags, 4);
        }
        break;
    case STEP_OUTSIDE:
        if (phase == PHASE_BAND) {
            DrawShapeFeedback(3);
            ScrollBy(point.x, point.y);
            // The second toggle needs a drawing scope, so one is begun again after the scroll.
            BeginDraw();
            DrawShapeFeedback(3);
        } else if (phase == PHASE_ACTIVE) {
            DriveDrag(Edit(EP_CURRENT), flags, 3);
            ScrollBy(point.x, point.y);
            DriveDrag(Edit(EP_CURRENT), flags, 3);
        }
        break;
    default: break;
    }
}

void O_EditPane::ZoomClick(int32_t flags) {
    if (!controller) return;
    // Ctrl reverses the tool: zoom in with Ctrl halves the zoom, so 1.5 becomes 0.75 instead of
    // 3.0.
    const bool in = (currentTool == TOOL_ZOOM_IN) != ((flags & MOUSE_CTRL) != 0);
    const double z = controller->Zoom();
    controller->SetZoom(in ? z * 2.0 : z / 2.0, 1);
    controller->Broadcast(5, 1011);
    ResetDrag(1);
}

// ---- The shape drag

void O_EditPane::RectangleFromDrag() {
    // Takes the first and last tracked points as opposite corners and replaces the list by all
    // four in order round the rectangle. From (0, 0) and (4, 3) come (0, 0), (4, 0), (4, 3) and
    // (0, 3).
    if (worldPoints->Count() < 2) return;
    const Vec2 a = *worldPoints->At<Vec2>(0), b = *worldPoints->At<Vec2>(worldPoints->Count() - 1);
    const Vec2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    worldPoints->SetCount(0);
    for (const Vec2& c : corners) worldPoints->Append(&c);
}

// Draws nothing on the screen: it replaces worldPoints by the centre followed by the corners,
// ready for CreateFromShape. The corners come from the same pixel outline that the feedback
// showed.
void O_EditPane::DrawRegularPolygon() {
    const Point a = Edit(EP_ANCHOR);
    O_Array* points = PolygonAtAnchor();
    if (!points) return;
    // The anchor's world point stays first: it is the polygon's centre.
    const Vec2 centreWorld = worldPoints->Count() > 0 ? *worldPoints->At<Vec2>(0) : PixelToWorld(a.x, a.y, 1);
    worldPoints->SetCount(0);
    worldPoints->Append(&centreWorld);
    for (int32_t i = 0; i < points->Count(); ++i) {
        const Point p = *points->At<Point>(i);
        const Vec2 w = PixelToWorld(p.x, p.y, 1);
        worldPoints->Append(&w);
    }
    points->Destroy();
}

int16_t O_EditPane::PolygonPointOk(Point p) const {
    const int32_t n = pixelPoints->Count();
    if (n == 0) return 1;
    const PixelPair last = *pixelPoints->At<PixelPair>(n - 1);
    // Compared in absolute pixels, so a scroll between two clicks makes no difference.
    const PixelPair at{p.x + pixelOriginH, p.y + pixelOriginV};
    if (at.h == last.h && at.v == last.v) return 0;
    if (n >= 2) {
        // Folding straight back over the previous edge.
        const PixelPair before = *pixelPoints->At<PixelPair>(n - 2);
        const int64_t ux = last.h - before.h, uy = last.v - before.v, vx = at.h - last.h, vy = at.v - last.v;
        // A zero cross product means the edges are parallel, a negative dot product that they
        // point opposite ways. After an edge from (0, 0) to (10, 0), the point (4, 0) gives 0 and
        // -60 and is refused, while (15, 0) gives 0 and 50 and is accepted.
        if (ux * vy - uy * vx == 0 && ux * vx + uy * vy < 0) return 0;
    }
    return 1;
}

int16_t O_EditPane::ClosesPolygon(Point* p, int32_t flags) {
    // Counts the corners placed before this click, so the caller removes the click's own pixel
    // point first. Closing takes at least three corners.
    const int32_t n = pixelPoints->Count();
    if (flags & MOUSE_DOUBLE) {
        if (n > 2) return 1;
        MessageBeep(0);
        return 0;
    }
    if (n > 2) {
        const PixelPair first = *pixelPoints->At<PixelPair>(0);
        const int32_t fx = first.h - pixelOriginH, fy = first.v - pixelOriginV;
        // A click within 5 pixels of the first corner on both axes closes the polygon, and the
        // point is moved exactly onto that corner.
        if (std::abs(p->x - fx) <= 5 && std::abs(p->y - fy) <= 5) {
            *p = {int16_t(fx), int16_t(fy)};
            return 1;
        }
    }
    return 0;
}

void O_EditPane::PolygonClick(Point point, int32_t flags, int16_t step) {
    const int16_t tool = currentTool;
    switch (step) {
    case STEP_PRESS: {
        if (tool != TOOL_POLYGON || phase != PHASE_ACTIVE) {
            // ResetDrag(2) doesn't set EP_PREVIOUS for a polygon, so a line from an old point
            // would be drawn without this.
            if (tool == TOOL_POLYGON) Edit(EP_PREVIOUS) = Edit(EP_CURRENT);
            ResetDrag(2);
            DrawShapeFeedback(2);
            phase = PHASE_ACTIVE;
            return;
        }
        // A further click of the polygon: MouseDown tracked it already.
        pixelPoints->Delete(pixelPoints->Count() - 1);
        Point at = point;
        if (ClosesPolygon(&at, flags)) {
            // The closing click adds no corner, so its world point goes as its pixel point did.
            worldPoints->Delete(worldPoints->Count() - 1);
            BeginDraw();
            DrawShapeFeedback(4);
            DrawPolyline();  // the pending edges go before the shape is made
            CreateFromShape(at, flags);
            ResetDrag(1);
            return;
        }
        if (!PolygonPointOk(at)) {
            // A refused click is taken out of the second list too, which keeps the two lists equal
            // in length. The polygon stays open and its rubber line remains.
            worldPoints->Delete(worldPoints->Count() - 1);
            return;
        }
        // The rubber line is erased while the anchor is still the last corner. Then the fixed edge
        // is drawn, the anchor moves to the new corner, and a new rubber line starts there with no
        // length.
        DrawShapeFeedback(4);
        const PixelPair absolute{at.x + pixelOriginH, at.y + pixelOriginV};
        const PixelPair last = *pixelPoints->At<PixelPair>(pixelPoints->Count() - 1);
        BeginDraw();
        SetPenMode(PEN_MODE_NOT_XOR);
        MoveTo(int16_t(last.h - pixelOriginH), int16_t(last.v - pixelOriginV));
        LineTo(at.x, at.y);
        EndDraw();
        pixelPoints->Append(&absolute);
        Edit(EP_ANCHOR) = Edit(EP_PREVIOUS) = Edit(EP_CURRENT) = at;
        DrawShapeFeedback(2);
        return;
    }
    case STEP_MOVE:
        if (phase != PHASE_ACTIVE) return;
        // Over a point that would be refused the rubber line stays where it was.
        if ((stateBits & STATE_MOVED) && tool == TOOL_POLYGON && !PolygonPointOk(Edit(EP_CURRENT))) return;
        DrawShapeFeedback((stateBits & STATE_MOVED) ? 0 : 1);
        return;
    case STEP_RELEASE: {
        if (tool == TOOL_POLYGON) return;
        const Point a = Edit(EP_ANCHOR), b = Edit(EP_PREVIOUS);
        // A box without width or height, or a polygon or line of length 0,
        // counts as not moved.
        const bool boxed = tool == TOOL_RECTANGLE || tool == TOOL_ZOOM_BOX;
        // A drag from (10, 10) to (40, 10) is dropped as a rectangle for want of height but kept
        // as a line.
        const bool degenerate = boxed ? (a.x == b.x || a.y == b.y) : (a.x == b.x && a.y == b.y);
        if (phase == PHASE_IDLE) return;
        if (!(stateBits & STATE_MOVED) || degenerate) {
            DrawShapeFeedback(4);
            ResetDrag(1);
            return;
        }
        if (tool == TOOL_MEASURE) {
            // Measuring creates no shape: the outline is toggled off and the drag ends.
            DrawShapeFeedback(2);
            phase = PHASE_IDLE;
        } else if (tool == TOOL_ZOOM_BOX) {
            DrawShapeFeedback(4);
            const double z = ZoomToRect({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
            if (controller) {
                controller->SetZoom(z, 1);
                controller->Broadcast(5, 1011);
            }
        } else {
            DrawShapeFeedback(4);
            // These two tools rebuild worldPoints from the drag before the shape is made; a line
            // uses the tracked points as they are.
            if (tool == TOOL_REGULAR_POLYGON) DrawRegularPolygon();
            if (tool == TOOL_RECTANGLE) RectangleFromDrag();
            CreateFromShape(point, flags);
        }
        ResetDrag(1);
        return;
    }
    case STEP_OUTSIDE:
        DrawShapeFeedback(3);
        DragScroll(point);
        // DragScroll ends the drawing scope: the second toggle needs it back.
        BeginDraw();
        DrawShapeFeedback(3);
        return;
    default: return;
    }
}

// ---- Drawing

Rect O_EditPane::PixelRectToWorld(int32_t right, int32_t bottom) const {
    const Vec2 a = PixelToWorld(0, 0, 1), b = PixelToWorld(right, bottom, 1);
    // v up: the top holds the larger v.
    return {int16_t(RoundFixed(a.x)), int16_t(RoundFixed(a.y)), int16_t(RoundFixed(b.x)), int16_t(RoundFixed(b.y))};
}

// The base class draws first, then the view is set up from the pane's origin and scale, and the
// content comes last. Kinds 10 and 11 draw no grid and leave the rulers alone; the other kinds
// return with a drawing scope begun.
void O_EditPane::Draw(int16_t kind, int16_t scrollH, int16_t scrollV) {
    BeginDraw();
    const int32_t w = visible.right - visible.left, h = visible.bottom - visible.top;
    if (kind == 11) {
        O_WorldView::Draw(11, scrollH, scrollV);
        view->SetPenScale(1, 1);
        view->Setup(visible, PixelRectToWorld(std::min<int32_t>(extent.right, w), std::min<int32_t>(extent.bottom, h)),
                    pixelOriginH, pixelOriginV, scale, displayClass);
    } else if (kind == 10) {
        // Saved before the base call, which changes the scale for this kind.
        const Fixed keptScale = scale, keptInverse = inverseScale;
        const int16_t keptShift = zoomShift;
        O_WorldView::Draw(10, scrollH, scrollV);
        view->SetPenScale(3, 3);
        view->Setup(visible,
                    PixelRectToWorld(std::min<int32_t>(extent.right, frame.right), std::min<int32_t>(extent.bottom, frame.bottom)),
                    pixelOriginH, pixelOriginV, scale, displayClass);
        // The pane keeps its screen scale; the view draws at the page's.
        scale = keptScale, inverseScale = keptInverse, zoomShift = keptShift;
        ComputePixelExtents();
    } else {
        if (controller) controller->SnapOrigin(&origin);
        O_WorldView::Draw(kind, scrollH, scrollV);
        view->SetPenScale(1, 1);
        view->Setup(visible, PixelRectToWorld(std::min<int32_t>(extent.right, w), std::min<int32_t>(extent.bottom, h)),
                    pixelOriginH, pixelOriginV, scale, displayClass);
        if (displayFlags && ticksH && ticksV) DrawGrid();
    }
    DrawContent(kind);
    FlushOffscreen(visible);
    EndDraw();
    if (kind != 10 && kind != 11) {
        if (controller) controller->RedrawRulers();
        BeginDraw();
    }
}

namespace {

void LinesAcross(const O_Array* ticks, bool vertical, int16_t length, bool majorOnly) {
    if (!ticks) return;
    for (int32_t i = 0; i < ticks->Count(); ++i) {
        const RulerTick* t = ticks->At<RulerTick>(i);
        // Kind 0 marks the major ticks, which are the ones the grid uses.
        if (majorOnly && t->kind != 0) continue;
        if (vertical) {
            MoveTo(t->pixel, 0);
            LineTo(t->pixel, length);
        } else {
            MoveTo(0, t->pixel);
            LineTo(length, t->pixel);
        }
    }
}

void MarkLines(const O_Array* marks, bool vertical, int16_t length) {
    if (!marks) return;
    for (int32_t i = 0; i < marks->Count(); ++i) {
        const int16_t at = marks->At<RulerMark>(i)->pixel;
        if (vertical) {
            MoveTo(at, 0);
            LineTo(at, length);
        } else {
            MoveTo(0, at);
            LineTo(length, at);
        }
    }
}

}  // namespace

void O_EditPane::DrawGrid() {
    // Lines end at the drawing's extent or the visible edge, whichever comes first.
    const int16_t down = int16_t(std::min<int32_t>(extent.bottom, visible.bottom - visible.top));
    const int16_t across = int16_t(std::min<int32_t>(extent.right, visible.right - visible.left));
    const bool colour = displayClass > 2;
    SetPenMode(PEN_MODE_COPY);
    if (displayFlags & DISPLAY_GRID) {
        if (colour)
            SetForeColor(gridColour);
        else
            SetFillPattern(FILL_CHECKER);
        LinesAcross(ticksH, true, down, true);
        LinesAcross(ticksV, false, across, true);
        // Set back so that the checker pattern used without colour doesn't reach later drawing.
        SetFillPattern(FILL_SOLID);
    }
    if (displayFlags & DISPLAY_REFERENCE) {
        for (int i = 0; i < 2; ++i) {
            const RulerMark* mark = i == 0 ? referenceH : referenceV;
            if (!mark) continue;
            if (colour)
                SetForeColor(mark->colour);
            else
                SetFillPattern(FILL_SOLID);
            if (i == 0) {
                MoveTo(mark->pixel, 0);
                LineTo(mark->pixel, down);
            } else {
                MoveTo(0, mark->pixel);
                LineTo(across, mark->pixel);
            }
        }
    }
    SetForeColor(Colour{0, 0, 0});
}

void O_EditPane::DrawContent(int16_t kind) {
    // A repaint wipes the pending edges, so they are drawn again; otherwise the next erasing pass
    // would draw them instead of removing them.
    if (currentTool == TOOL_POLYGON && kind != 10 && phase != PHASE_IDLE) DrawPolyline();
    if (displayFlags & DISPLAY_GUIDES) {
        SetPenMode(PEN_MODE_COPY);
        SetForeColor(Colour{0, 0, 0});
        MarkLines(guidesH, true, int16_t(std::min<int32_t>(extent.bottom, visible.bottom - visible.top)));
        MarkLines(guidesV, false, int16_t(std::min<int32_t>(extent.right, visible.right - visible.left)));
    }
}

void O_EditPane::DrawGuideLine(int16_t position, int16_t orientation, int16_t mode) {
    if (mode < 0 || mode > 4) return;
    BeginDraw();
    if (displayClass <= 2) SetFillPattern(FILL_SOLID);
    // Uses the same pen choice as DrawShapeFeedback: mode 1 redraws in place and the other modes
    // toggle.
    SelectAntsPen(mode == 1 ? 0 : 1);
    if (orientation == 1) {
        MoveTo(position, visible.top);
        LineTo(position, visible.bottom);
    } else {
        MoveTo(visible.left, position);
        LineTo(visible.right, position);
    }
}

// ---- Commands and keys

int16_t ClampSidesOrLevels(int32_t count, int16_t which) {
    // Sides are held to 3 to 32, levels to 1 to 16: a count of 100 gives 32 or 16, and 2 sides
    // become 3.
    return which == 1 ? int16_t(std::clamp<int32_t>(count, 3, 32)) : int16_t(std::clamp<int32_t>(count, 1, 16));
}

namespace {

struct PaneCommand {
    uint32_t code;
    int16_t (*run)(O_EditPane* pane, uint32_t code, int32_t flags);
};

int16_t Edit(O_EditPane* pane, uint32_t code, int32_t flags) {
    // A negative answer means the command failed; it is then reported by a sound and as not
    // handled.
    if (pane->EditCommand(code, flags) >= 0) return 1;
    PlaySoundKind(1);
    return 0;
}

int16_t Notice(O_EditPane* pane, int32_t a, int32_t b) {
    if (pane->controller) pane->controller->Broadcast(a, b);
    return 1;
}

int16_t AskSides(O_EditPane* pane, int32_t flags) {
    EditPaneController* c = pane->controller;
    if (!c) return 1;
    int32_t n = c->StoredSides();
    // Ctrl skips the question and applies the stored count. A cancelled question changes nothing
    // but still counts as handled.
    if (!(flags & MOUSE_CTRL)) {
        char text[32];
        std::snprintf(text, sizeof text, "%i", int(n));
        if (!c->AskText("Set Number of Sides", "Sides", text, sizeof text)) return 1;
        int typed = 0;
        // Text that is not a number keeps the stored count. The %i format also reads hexadecimal
        // and octal, so "0x10" gives 16 and "010" gives 8.
        if (std::sscanf(text, "%i", &typed) == 1) n = typed;
    }
    // The stored count comes from a document: held to the range too.
    pane->SetSidesOrLevels(ClampSidesOrLevels(n, 1), 1);
    return 1;
}

int16_t PickObjectColour(O_EditPane* pane) {
    EditPaneController* c = pane->controller;
    if (!c) return 1;
    Colour colour = c->CurrentColor();
    char title[64];
    std::snprintf(title, sizeof title, "%s %s", "Select", "Object Color");
    c->PickColour(title, &colour);  // a cancelled dialog leaves the colour
    pane->SetColor(colour);
    return 1;
}

// HandleEvent takes the first entry whose tag matches. The comma in many of the entries drops the
// result of the call and answers 1, for handled.
const PaneCommand COMMANDS[] = {
    {MakeTag("CLER"), Edit},
    {MakeTag("COPY"), Edit},
    {MakeTag("CUTT"), Edit},
    {MakeTag("DUPL"), Edit},
    {MakeTag("PAST"), Edit},
    {MakeTag("UNDO"), Edit},
    {MakeTag("DEAL"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->SelectAll(0), 1; }},
    {MakeTag("SEAL"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->SelectAll(1), 1; }},
    {MakeTag("GRUP"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->Group(1), 1; }},
    {MakeTag("UGRP"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->Group(0), 1; }},
    {MakeTag("MAGN"), [](O_EditPane* p, uint32_t, int32_t) { return Notice(p, 1011, ']'); }},
    {MakeTag("MINI"), [](O_EditPane* p, uint32_t, int32_t) { return Notice(p, 1011, '\\'); }},
    {MakeTag("CTRW"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->ScrollTo(0, 0, 2), 1; }},
    {MakeTag("NLAY"), [](O_EditPane* p, uint32_t, int32_t) { return Notice(p, 3, 1003); }},
    {MakeTag("DLAY"), [](O_EditPane* p, uint32_t, int32_t) { return Notice(p, 4, 1003); }},
    {MakeTag("DEFL"),
     [](O_EditPane* p, uint32_t, int32_t) -> int16_t {
         if (p->controller) p->controller->OpenPreferences(4);
         return 1;
     }},
    {MakeTag("TPAR"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->SetMaterial(0), 1; }},
    {MakeTag("TLUC"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->SetMaterial(0x8000), 1; }},
    {MakeTag("OPAK"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->SetMaterial(0xFFFF), 1; }},
    {MakeTag("PRNT"),
     [](O_EditPane* p, uint32_t, int32_t) -> int16_t {
         if (p->controller) p->controller->PrintPane(p);
         return 1;
     }},
    {MakeTag("UROT"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->ResetTransform(TOOL_ROTATE), 1; }},
    {MakeTag("USCL"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->ResetTransform(TOOL_RESIZE), 1; }},
    {MakeTag("SKEW"), [](O_EditPane* p, uint32_t, int32_t) -> int16_t { return p->ResetTransform(139), 1; }},
    {MakeTag("COLR"),
     [](O_EditPane* p, uint32_t, int32_t) -> int16_t {
         if (p->controller) p->SetColor(p->controller->CurrentColor());
         return 1;
     }},
    {MakeTag("CLRP"), [](O_EditPane* p, uint32_t, int32_t) { return PickObjectColour(p); }},
    {MakeTag("SIDS"), [](O_EditPane* p, uint32_t, int32_t f) { return AskSides(p, f); }},
    {MakeTag("HIAL"), [](O_EditPane* p, uint32_t, int32_t f) -> int16_t { return p->SetHideLock(2, f, 1), 1; }},
    {MakeTag("SHAL"), [](O_EditPane* p, uint32_t, int32_t f) -> int16_t { return p->SetHideLock(2, f, 0), 1; }},
    {MakeTag("LOCK"), [](O_EditPane* p, uint32_t, int32_t f) -> int16_t { return p->SetHideLock(1, f, 1), 1; }},
    {MakeTag("UNLK"), [](O_EditPane* p, uint32_t, int32_t f) -> int16_t { return p->SetHideLock(1, f, 0), 1; }},
    {MakeTag("ELIT"),
     [](O_EditPane* p, uint32_t, int32_t) -> int16_t {
         if (p->controller) p->controller->OpenEditorFor(68, nullptr, Vec3{0, 0, 0});
         return 1;
     }},
};

}  // namespace

int32_t O_EditPane::HandleEvent(int32_t code, int32_t flags) {
    // Commands are refused during a drag, since they could change the selection it is working on.
    if (phase != PHASE_IDLE) return 0;
    for (const PaneCommand& c : COMMANDS)
        if (c.code == uint32_t(code)) return c.run(this, uint32_t(code), flags);
    return 0;
}

// Answers 1 when the key was taken and 0 when it should go elsewhere.
int16_t O_EditPane::KeyDown(uint16_t key, int32_t flags) {
    if (flags & 1) return 0;
    switch (key) {
    case 32:
    case 202:
        if (controller) controller->PaletteButton((flags & MOUSE_CTRL) ? 3 : 2);
        return 1;
    case 37: case 38: case 39: case 40: return 1;  // the arrows are taken and do nothing
    // The Delete key runs the same command as the CLER entry, but without the sound on failure.
    case 46: return EditCommand(MakeTag("CLER"), flags) >= 0 ? 1 : 0;
    default: return 0;
    }
}

int32_t O_EditPane::SelectionFlags() const {
    if (!HasSelection()) return 0;
    // The bits of all selected objects are joined, so a bit means that at least one object has the
    // property, not that each does.
    int32_t bits = selection->Count() > 1 ? SELECTED_SEVERAL : 0;
    for (int32_t i = 0; i < selection->Count(); ++i) {
        const O_Object3D* o = *selection->At<O_Object3D*>(i);
        if (!o) continue;
        if (o->IsSlab()) bits |= SELECTED_SLAB;
        if (o->IsPointed()) bits |= SELECTED_POINTED;
        if (o->IsRounded()) bits |= SELECTED_ROUNDED;
        // One of three classes by material value: 0xF000 and up is opaque, 0x1000 to 0xEFFF
        // tinted, and anything lower an opening. The 0x8000 set by the TLUC command is therefore
        // tinted.
        bits |= o->material >= 0xF000 ? SELECTED_OPAQUE : o->material >= 0x1000 ? SELECTED_TINTED : SELECTED_OPENING;
        if (o->IsRotated()) bits |= SELECTED_ROTATED;
        if (o->IsScaled()) bits |= SELECTED_SCALED;
        if (o->HasApexOffset()) bits |= SELECTED_APEX_OFFSET;
        const int16_t apexes = o->ApexCount();
        if (apexes == 1) bits |= SELECTED_ONE_APEX;
        if (apexes == 2) bits |= SELECTED_TWO_APEXES;
        if (o->IsRoundedAlias()) bits |= SELECTED_ROUNDED_AGAIN;
        if (o->IsRegularPolygon()) bits |= SELECTED_REGULAR;
        if (o->IsGroup()) bits |= SELECTED_GROUP;
    }
    return bits;
}

int16_t O_EditPane::Serialize(O_Stream* stream) {
    if (!stream) return -1;
    if (int16_t r = stream->TransferValue(&displayFlags, VALUE_BYTE)) return r;
    uint8_t bytes[6];
    // One path serves reading and writing: the bytes are filled from the colour, and reading then
    // overwrites them. The low byte comes first, so 0x1234 is stored as 34 12 whatever the
    // machine's byte order.
    const uint16_t channels[3] = {gridColour.red, gridColour.green, gridColour.blue};
    for (int i = 0; i < 3; ++i) {
        bytes[2 * i] = uint8_t(channels[i] & 0xFF);
        bytes[2 * i + 1] = uint8_t(channels[i] >> 8);
    }
    if (int16_t r = stream->Transfer(bytes, 6)) return r;
    // Reached only after a complete transfer, so a failed read leaves the grid colour as it was.
    if (stream->GetMode() == STREAM_READ) {
        gridColour.red = uint16_t(bytes[0] | bytes[1] << 8);
        gridColour.green = uint16_t(bytes[2] | bytes[3] << 8);
        gridColour.blue = uint16_t(bytes[4] | bytes[5] << 8);
    }
    return O_Object::WriteTo(stream);
}

// ---- View menu items

void O_EditPane::FillViewMenu(O_Menu* menu) {
    if (!menu) return;
    // The order matters: UpdateViewMenu and ViewMenuCommand refer to these items by position, 1 to
    // 3.
    menu->AppendItem("Snap to Grid");
    menu->AppendItem("Zoom In");
    menu->AppendItem("Zoom Out");
    menu->SetSortKey(3);
    menu->SetShortcut(2, '=');
    menu->SetShortcut(3, '-');
    menu->SetMnemonic(2, 5);
    menu->SetMnemonic(3, 5);
}

void O_EditPane::UpdateViewMenu(O_Menu* menu, EditPaneController* owner) {
    if (!menu || !owner) return;
    const uint16_t* flags = owner->EditingFlags();
    menu->CheckItem(1, flags && (*flags & EDITING_SNAP_TO_GRID) ? 1 : 0);
}

void O_EditPane::ViewMenuCommand(EditPaneController* owner, int16_t item, int32_t flags) {
    if (!owner) return;
    switch (item) {
    case 1:
        if (uint16_t* word = owner->EditingFlags()) {
            *word = uint16_t(*word ^ EDITING_SNAP_TO_GRID);
            // The change mark is set just for the length of the broadcast, so receivers can see it
            // while they respond.
            owner->MarkEditingChanged(1);
            owner->Broadcast(6, 1032);
            owner->MarkEditingChanged(0);
        }
        break;
    // Zoom In with Shift zooms out.
    case 2: owner->Broadcast(1011, (flags & MOUSE_SHIFT) ? '\\' : ']'); break;
    case 3: owner->Broadcast(1011, '\\'); break;
    default: break;
    }
}

// ---- Layout, hints, nudges

void O_EditPane::Layout(Rect* rect, ScrollPair*, int16_t, int16_t) {
    if (controller && rect) controller->LayoutRect(4, rect);
}

void O_EditPane::UpdateHint(Point point, int32_t) { ShowHint(point, visible, ""); }

void O_EditPane::NudgeSelection(uint16_t key) {
    if (!HasSelection() || key < 37 || key > 40) return;
    // Keys 37 to 40 are left, up, right and down, and y grows downwards, so up gives -1.
    const int16_t dx = key == 37 ? -1 : key == 39 ? 1 : 0, dy = key == 38 ? -1 : key == 40 ? 1 : 0;
    const int16_t kept = currentTool;
    // The nudge is played as a drag of one pixel from the pane's centre: at (200, 150) the right
    // arrow drags to (201, 150). The tool is changed for that time so that tracking and committing
    // see a nudge, and is put back after the drag has been reset.
    currentTool = TOOL_NUDGE;
    selection->CopyTo(dragItems);
    Edit(EP_ANCHOR) = centre;
    Edit(EP_CURRENT) = Edit(EP_PREVIOUS) = {int16_t(centre.x + dx), int16_t(centre.y + dy)};
    phase = PHASE_ACTIVE;
    TrackSelection(Edit(EP_CURRENT), 0, 0);
    CommitDrag(0);
    ResetDrag(1);
    currentTool = kept;
}

void O_EditPane::ResumeDrawing() {
    BeginDraw();
    const Point at = Edit(EP_CURRENT);
    // A rectangle with a tracked point is finished as by a release; without one it is begun as by
    // a press. The modifiers are those of the last mouse event.
    if (currentTool == TOOL_RECTANGLE) PolygonClick(at, modifiers, pixelPoints->Count() > 0 ? STEP_RELEASE : STEP_PRESS);
    if (currentTool == TOOL_POLYGON) PolygonClick(at, modifiers, STEP_PRESS);
    EndDraw();
}

// ---- Export

int16_t O_EditPane::ExportRect(const O_ExportPrefs* prefs, Rect* out) {
    if (!prefs || !out) return -1;
    Rect r = prefs->customRect;
    // Size code 0 keeps the custom rectangle; other codes give one that starts at (0, 0).
    if (prefs->sizeCode != 0) {
        // Code 4 measures the screen that shows the pane, code 5 the pane's window.
        Rect measured = visible;
        if (prefs->sizeCode == 4) {
            if (O_Offscreen* screen = MainDevice()) screen->GetBounds(&measured);
        } else if (owner) {
            owner->GetBounds(&measured);
        }
        int16_t w = 0, h = 0;
        ImageSizeForCode(int16_t(prefs->sizeCode), &w, &h, &measured);
        r = {0, 0, w, h};
    }
    // The rectangle may come from a document: nothing for an empty or
    // inverted one, and no bitmap larger than the export limit.
    if (r.right <= r.left || r.bottom <= r.top) return -1;
    // The sum is made in 32 bits, so a large left edge can't wrap round, and the smaller value
    // always fits back into 16.
    r.right = int16_t(std::min<int32_t>(r.right, int32_t(r.left) + EXPORT_MAX_SIDE));
    r.bottom = int16_t(std::min<int32_t>(r.bottom, int32_t(r.top) + EXPORT_MAX_SIDE));
    *out = r;
    return 0;
}

namespace {

// The pane recorded through a picture, which is then handed to the stream.
int16_t RenderToPicture(O_EditPane* pane, O_Stream* stream, const Rect& r, int16_t depth) {
    O_Picture* picture = new O_Picture;
    if (!picture) return -108;
    picture->Init(PICTURE_OWN_TARGET);
    picture->SetDepthIfBlitCapable(depth);
    picture->SetBounds(r);
    int16_t result = pane->DrawToPort(picture);
    // The stream is touched only when the drawing succeeded; the picture is deleted either way.
    if (result == 0) result = picture->ReadFile(stream);
    picture->Delete();
    return result;
}

// The pane drawn into an 8-bit port, written as a BMP file.
int16_t RenderToBmp(O_EditPane* pane, O_Stream* stream, const Rect& r) {
    O_Offscreen* port = new O_Offscreen;
    if (!port) return -108;
    int16_t result = port->Init(r, 8, nullptr);
    if (result != 0) {
        port->Delete();
        return result;
    }
    port->SetKind(KIND_PICTURE);
    O_BmpWriter* writer = new O_BmpWriter;
    if (!writer) {
        port->Delete();
        return -108;
    }
    writer->Init(stream, port);
    result = writer->RenderView(pane);
    if (result == 0) result = writer->Write();
    // The writer was given the port, so it goes first.
    writer->Delete();
    port->Delete();
    return result;
}

}  // namespace

int16_t O_EditPane::RenderTo(O_Stream* stream, int16_t kind) {
    // Only pictures and BMP files export a view; the other image formats do not.
    if (!stream || (kind != 3 && kind != 10)) return -1;
    O_ExportPrefs* prefs = controller ? controller->ExportPrefs() : nullptr;
    Rect r;
    // Fails for null preferences, so prefs can be read below without another test.
    if (ExportRect(prefs, &r) != 0) return -1;
    return kind == 3 ? RenderToPicture(this, stream, r, prefs->colourDepth) : RenderToBmp(this, stream, r);
}

void O_RulerCorner::Draw(int16_t, int16_t, int16_t) { EraseRect(visible); }

void O_RulerCorner::Layout(Rect* rect, ScrollPair*, int16_t, int16_t) {
    // The owner decides the size of the corner; without one the rectangle stays as it was passed
    // in.
    if (owner && rect) owner->LayoutRect(59, rect);
}
