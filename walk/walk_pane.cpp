/*
 * Turns the mouse position into steps of the Observer and draws what the Observer sees, with
 * letterbox bars and marks around and over it. AfterLayout has to run first: from the pane's
 * centre and size it derives the grid cells that WalkStep, UpdateHint and DrawVelocityGrid share,
 * and the view rectangle that Draw copies. A step doesn't redraw the pane here; WalkStep sends a
 * notice through WalkPaneHooks instead. The same hooks supply the walk mode, which decides whether
 * a click belongs to walking or picks a surface or an object.
 */
#include "walk/walk_pane.h"

#include <algorithm>
#include <cstdlib>

#include "app/application.h"
#include "app/drawing.h"
#include "core/services.h"
#include "render/pick.h"
#include "world/object3d.h"
#include "render/point_conversions.h"
#include "walk/observer.h"
#include "walk/walk_print.h"
#include "app/printer_port.h"
#include "world/texture_library.h"
#include "app/window.h"

namespace {

int16_t DefaultWalkMode(O_Commander*) { return WALK_MODE_WALK; }
void NoNotice(O_Commander*, int16_t, int16_t) {}
void KeepLayout(O_Commander*, int16_t, Rect*, int16_t) {}
void OriginHome(O_Commander*, Vec3* out) { *out = {}; }
void NoHomeKept(O_Commander*, const Vec3&) {}
O_Document* NoDocument(O_Commander*) { return nullptr; }
void NoSurfaceEdit(O_Commander*, O_Object3D*, int16_t, int16_t) {}
void NoSelection(O_Commander*, O_Object3D*, int16_t) {}

constexpr WalkPaneServices DEFAULT_WALK_PANE_SERVICES = {DefaultWalkMode, NoNotice,    KeepLayout,
                                                         OriginHome,      NoHomeKept,  NoDocument,
                                                         NoSurfaceEdit,   NoSelection};

constexpr Colour BLACK_COLOUR = {0, 0, 0};
constexpr Colour WHITE_COLOUR = {0xFFFF, 0xFFFF, 0xFFFF};

// The pane a frame is being drawn for: the renderer takes its centre.
const O_WalkPane* drawingWalkPane = nullptr;
// A view centre source takes no arguments, so the pane reaches it through drawingWalkPane, which
// Draw sets for the length of a frame. Outside a frame the answer is (0, 0).
Point DrawingPaneCentre() { return drawingWalkPane ? drawingWalkPane->centre : Point{0, 0}; }

int16_t Sign(int16_t n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }
// The cap of 6 limits a step to 128 for a move and 32 for a turn, however far out the mouse is.
int16_t Magnitude(int16_t n) { return int16_t(std::min(std::abs(int32_t(n)), 6)); }

void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    MoveTo(int16_t(x0), int16_t(y0));
    LineTo(int16_t(x1), int16_t(y1));
}

// Runs row by row from the upper left cell to the lower right, so entry 4 is the centre cell.
// WalkHint depends on this order when it indexes with row * 3 + column.
const char* const HINTS[9][3] = {
    // Ctrl, Shift, neither
    {"Press the mouse button to slide up and to the left.", "Press the mouse button to roll to the left and look up.",
     "Press the mouse button to move forward and turn to the left."},
    {"Press the mouse button to move up.", "Press the mouse button to look up.",
     "Press the mouse button to move forward."},
    {"Press the mouse button to slide up and to the right.",
     "Press the mouse button to roll to the right and look up.",
     "Press the mouse button to move forward and turn to the right."},
    {"Press the mouse button to slide to the left.", "Press the mouse button to roll to the left.",
     "Press the mouse button to turn to the left."},
    {"The Cross Hair is used as a reference point for navigation.",
     "The Cross Hair is used as a reference point for navigation.",
     "The Cross Hair is used as a reference point for navigation."},
    {"Press the mouse button to slide to the right.", "Press the mouse button to roll to the right.",
     "Press the mouse button to turn to the right."},
    {"Press the mouse button to slide down and to the left.",
     "Press the mouse button to roll to the left and look down.",
     "Press the mouse button to move backward and turn to the left."},
    {"Press the mouse button to move down.", "Press the mouse button to look down.",
     "Press the mouse button to move backward."},
    {"Press the mouse button to slide down and to the right.",
     "Press the mouse button to roll to the right and look down.",
     "Press the mouse button to move backward and turn to the right."},
};

}  // namespace

// Called without null checks throughout the pane, so every entry must point to a function.
// InstallWalkPaneServices keeps that true by filling gaps from the defaults.
WalkPaneServices WalkPaneHooks = DEFAULT_WALK_PANE_SERVICES;

WalkPaneServices InstallWalkPaneServices(const WalkPaneServices& s) {
    WalkPaneServices previous = WalkPaneHooks;
    const WalkPaneServices& d = DEFAULT_WALK_PANE_SERVICES;
    // Each null entry is replaced on its own, so a caller can supply just some of the services.
    // The entries not given go back to the defaults, not to what was installed before; the
    // returned set lets the caller restore that.
    WalkPaneHooks = {s.walkMode ? s.walkMode : d.walkMode,
                     s.notify ? s.notify : d.notify,
                     s.layoutPart ? s.layoutPart : d.layoutPart,
                     s.homePoint ? s.homePoint : d.homePoint,
                     s.setHomePoint ? s.setHomePoint : d.setHomePoint,
                     s.document ? s.document : d.document,
                     s.editSurface ? s.editSurface : d.editSurface,
                     s.selectObject ? s.selectObject : d.selectObject};
    return previous;
}

int16_t SurfaceViewCode(int16_t side) { return side == 0 ? SURFACE_VIEW_INSIDE : SURFACE_VIEW_OUTSIDE; }

// One cell out gives 1 << 2 = 4, three cells 16, and six or more 128; the sign of n carries over,
// so -2 gives -8.
int16_t MoveStep(int16_t n) { return n == 0 ? 0 : int16_t(Sign(n) << (Magnitude(n) + 1)); }
// One cell out gives 1 and six or more give 32. Zero has to be answered separately, because it
// would otherwise shift by -1.
int16_t TurnStep(int16_t n) { return n == 0 ? 0 : int16_t(Sign(n) << (Magnitude(n) - 1)); }

// Region 23 becomes row 1, column 2, and so entry 5, the middle right cell. Ctrl is tested before
// Shift, as in WalkStep, so that the hint matches the movement when both are down.
const char* WalkHint(int16_t region, int32_t flags) {
    int16_t row = int16_t(region / 10 - 1), column = int16_t(region % 10 - 1);
    if (row < 0 || row > 2 || column < 0 || column > 2) return "";
    int16_t which = (flags & MOUSE_CTRL) ? 0 : ((flags & MOUSE_SHIFT) ? 1 : 2);
    return HINTS[row * 3 + column][which];
}

// ---- O_WalkPane

void O_WalkPane::Init(uint16_t flags) {
    O_Pane::Init(flags);
    window = nullptr;
    observer = nullptr;
    // Both cell sizes are divisors in WalkStep and UpdateHint, so they must be nonzero even before
    // the first layout. The height is negative from the start, as AfterLayout keeps it.
    cellWidth = 1;
    cellHeight = -1;
    fullScreenWindow = nullptr;
    aspect[0] = aspect[1] = 0;
    optionFlags = 0;
    noInterrupt = 0;
    lastUpdateType = 0;
    continuousWalk = 0;
}

void O_WalkPane::SetOwners(O_Commander* w, O_Observer* o) {
    window = w;
    observer = o;
}

int16_t O_WalkPane::WalkMode() const { return WalkPaneHooks.walkMode(window); }
void O_WalkPane::Notify(int16_t kind, int16_t reason) const { WalkPaneHooks.notify(window, kind, reason); }

void O_WalkPane::Layout(Rect* rect, ScrollPair*, int16_t mode, int16_t) {
    WalkPaneHooks.layoutPart(window, PART_WALK_PANE, rect, mode);
}

// A zero in either number turns the letterbox off. Returns 1 when the ratio changed and the layout
// was worked out again, 0 when it was already set.
int16_t O_WalkPane::SetAspect(int16_t width, int16_t height) {
    if (width == aspect[0] && height == aspect[1]) return 0;
    aspect[0] = width;
    aspect[1] = height;
    AfterLayout();
    return 1;
}

// The visible rectangle: the pane on the screen, the page while printing.
void O_WalkPane::PaneSize(int16_t* width, int16_t* height) const {
    *width = int16_t(visible.right - visible.left);
    *height = int16_t(visible.bottom - visible.top);
}

void O_WalkPane::AfterLayout() {
    int16_t cx = centre.x, cy = centre.y, w, h;
    PaneSize(&w, &h);
    // The sixth column boundary falls at the pane's edge, while dividing by 7 leaves the sixth row
    // boundary inside it. The height is negated so that rows count upwards although y grows
    // downwards. A tiny pane would give 0, which the two checks replace to keep the divisions
    // valid.
    cellWidth = int16_t(cx / 6);
    if (cellWidth == 0) cellWidth = 1;
    cellHeight = int16_t(-cy / 7);
    if (cellHeight == 0) cellHeight = -1;

    viewRect = {0, 0, w, h};
    barRects[0] = barRects[1] = Rect{0, 0, 0, 0};
    // Held in 32 bits because the products of a ratio and a pane size can exceed 16 bits.
    int32_t a = aspect[0], b = aspect[1];
    if (a != 0 && b != 0) {
        // Cross-multiplying compares the two ratios without fractions. For 4:3 in a pane of 400 by
        // 240 centred on (200, 120), 960 < 1200, so f = (960 + 1) / 3 = 320, left = 40, and the
        // bars cover 0 to 40 and 360 to 400. Adding half the divisor rounds to the nearest pixel.
        // Equal ratios take the other branch.
        if (a * h < b * w) {  // too wide: bars left and right
            int32_t f = (a * h + (b >> 1)) / b;
            int16_t left = int16_t(cx - (f >> 1));
            viewRect = {left, 0, int16_t(left + f), h};
            barRects[0] = {0, 0, left, h};
            barRects[1] = {viewRect.right, 0, w, h};
        } else {  // too tall: bars above and below
            int32_t f = (b * w + (a >> 1)) / a;
            int16_t top = int16_t(cy - (f >> 1));
            viewRect = {0, top, w, int16_t(top + f)};
            barRects[0] = {0, 0, w, top};
            barRects[1] = {0, viewRect.bottom, w, h};
        }
    }
    // The Observer gets the distances from the centre to the right and bottom edges, not the full
    // size: 160 and 120 in the example above.
    if (observer) observer->SetViewSize(int16_t(viewRect.right - cx), int16_t(viewRect.bottom - cy));
}

void O_WalkPane::WalkStep(Point point, int32_t flags, int16_t inside) {
    if (WalkMode() != WALK_MODE_WALK) {
        SetCursorShape(CURSOR_ARROW);
        return;
    }
    if (!inside || !observer) return;
    SetCursorShape(CURSOR_WALK);
    bool held = (flags & MOUSE_BUTTON) != 0;
    // With WALK_BUTTON_DOWN set, the Observer walks while the button is held; without it, the
    // Observer follows the mouse and holding the button pauses the walk.
    if (TestOptionFlags(WALK_BUTTON_DOWN) ? !held : held) return;

    // Division truncates towards zero, so the centre cell reaches to both sides and gives no step.
    // With the centre at (200, 120) and cells of 33 by -17, the point (270, 60) gives column 2 and
    // row 3: 16 forward and a heading change of -2.
    int16_t col = int16_t((point.x - centre.x) / cellWidth);
    int16_t row = int16_t((point.y - centre.y) / cellHeight);
    int16_t forward = 0, sideways = 0, up = 0, heading = 0, pitch = 0, roll = 0;
    if (flags & MOUSE_CTRL) {
        sideways = MoveStep(col);
        up = MoveStep(row);
    } else if (flags & MOUSE_SHIFT) {
        roll = TurnStep(col);
        pitch = TurnStep(row);
    } else {
        forward = MoveStep(row);
        heading = int16_t(-TurnStep(col));
    }
    if (TestOptionFlags(WALK_COLLISION))
        observer->MoveWithCollision(forward, sideways, up, heading, pitch, roll);
    else
        observer->Move(forward, sideways, up, heading, pitch, roll);
    Notify(NOTICE_MOVED_KIND, NOTICE_MOVED);
}

void O_WalkPane::UpdateHint(Point point, int32_t flags) {
    const char* text = "";
    switch (WalkMode()) {
    case WALK_MODE_SELECT_SURFACE: text = "Click on an object's surface to edit it."; break;
    case WALK_MODE_SELECT_OBJECT: text = "Click on an object to edit it."; break;
    default: {
        int16_t col = int16_t((point.x - centre.x) / cellWidth);
        // The subtraction is the reverse of WalkStep's, so with the negative cell height a point
        // above the centre gives r < 0 and region row 10, the first rows of HINTS.
        int16_t r = int16_t((centre.y - point.y) / cellHeight);
        int16_t column = col < 0 ? 1 : (col == 0 ? 2 : 3);
        int16_t row = r < 0 ? 10 : (r == 0 ? 20 : 30);
        text = WalkHint(int16_t(row + column), flags);
    }
    }
    Rect around = {int16_t(point.x - 1), int16_t(point.y - 1), int16_t(point.x + 1), int16_t(point.y + 1)};
    ShowHint(point, around, text);
}

void O_WalkPane::MouseDown(Point point, int32_t flags) {
    int16_t mode = WalkMode();
    if (mode == WALK_MODE_WALK) {
        // The angles are sent out when walking stops: on the press when the button pauses the
        // walk, and in MouseUp when the button drives it.
        if (!TestOptionFlags(WALK_BUTTON_DOWN)) Notify(NOTICE_VIEW_KIND, NOTICE_ORIENTATION);
        return;
    }
    PickRecord hit = ClearedPickRecord();
    // Packs x into the low half and y into the high half. Going through uint16_t keeps a negative
    // x from spreading its sign bits over y.
    PickAtPoint(WalkPaneHooks.document(window), uint32_t(uint16_t(point.x)) | uint32_t(uint16_t(point.y)) << 16,
                &hit);
    if (!hit.object) return;
    if (mode == WALK_MODE_SELECT_SURFACE) {
        if (hit.surfaceIndex < 0) return;
        WalkPaneHooks.editSurface(window, hit.object, hit.surfaceIndex, SurfaceViewCode(hit.side));
    } else if (mode == WALK_MODE_SELECT_OBJECT) {
        // Shift passes 0, which adds to the selection; a plain click passes 1 and replaces it.
        // What gets selected is the result of TopGroup, not the object that was hit.
        WalkPaneHooks.selectObject(window, hit.object->TopGroup(), int16_t((flags & MOUSE_SHIFT) ? 0 : 1));
    }
}

void O_WalkPane::MouseUp(Point, int32_t) {
    if (WalkMode() == WALK_MODE_WALK && TestOptionFlags(WALK_BUTTON_DOWN))
        Notify(NOTICE_VIEW_KIND, NOTICE_ORIENTATION);
}

int16_t O_WalkPane::KeyDown(uint16_t key, int32_t modifiers) {
    if (fullScreenWindow) {
        if (key == ' ') {
            Update(UPDATE_PAINT);
            return 1;
        }
        // Escape counts as handled here, so O_Pane::KeyDown doesn't see it while a full screen
        // window is set.
        if (key == VK_ESCAPE) return 1;
    }
    return O_Pane::KeyDown(key, modifiers);
}

int32_t O_WalkPane::HandleEvent(int32_t code, int32_t argument) {
    // Without an Observer even the lighting and print commands go to the base class.
    if (!observer) return O_Pane::HandleEvent(code, argument);
    if (code == COMMAND_LEVEL) {
        observer->Level();
        Notify(NOTICE_VIEW_KIND, NOTICE_LEVELLED);
        return 1;
    }
    if (code == COMMAND_GO_HOME) {
        Vec3 home;
        WalkPaneHooks.homePoint(window, &home);
        // Going home also sets all the angles to zero, since COMMAND_SET_HOME stores just the
        // position.
        observer->SetPlacement(home, Vec3{0, 0, 0});
        Notify(NOTICE_MOVED_KIND, NOTICE_MOVED);
        return 1;
    }
    if (code == COMMAND_SET_HOME) {
        WalkPaneHooks.setHomePoint(window, observer->position);
        return 1;
    }
    if (code == COMMAND_LIGHTING) {
        Notify(NOTICE_OPEN_LIGHTING_KIND, NOTICE_OPEN_LIGHTING);
        return 1;
    }
    if (code == COMMAND_PRINT) {
        Print();
        return 1;
    }
    return O_Pane::HandleEvent(code, argument);
}

// ---- drawing

void O_WalkPane::DrawCrossHair() const {
    int32_t cx = centre.x, cy = centre.y;
    SetForeColor(BLACK_COLOUR);
    Line(cx - 10, cy, cx + 10, cy);
    Line(cx, cy - 10, cx, cy + 10);
    // White ends beyond the black arms, so the mark shows on any picture.
    SetForeColor(WHITE_COLOUR);
    Line(cx - 10, cy, cx - 13, cy);
    Line(cx + 10, cy, cx + 13, cy);
    Line(cx, cy - 10, cx, cy - 13);
    Line(cx, cy + 10, cx, cy + 13);
}

// The ticks sit on the cell boundaries at which WalkStep moves on to the next, faster step. The
// height needs its absolute value because it is stored negative.
void O_WalkPane::DrawVelocityGrid() const {
    int32_t cx = centre.x, cy = centre.y, cw = cellWidth, ch = std::abs(int32_t(cellHeight));
    // White ticks, then shorter black ones over them.
    auto ticks = [&](int32_t k, int32_t from, int32_t to, bool vertical) {
        for (int32_t sign : {1, -1}) Line(cx + from, cy + sign * k * ch, cx + to, cy + sign * k * ch);
        if (!vertical) return;
        for (int32_t sign : {-1, 1}) Line(cx + sign * k * cw, cy + from, cx + sign * k * cw, cy + to);
    };
    for (int32_t k = 1; k <= 6; ++k) {
        bool vertical = k <= 5;  // the sixth row only has horizontal ticks
        SetForeColor(WHITE_COLOUR);
        ticks(k, -5, 6, vertical);
        SetForeColor(BLACK_COLOUR);
        ticks(k, -3, 4, vertical);
    }
}

void O_WalkPane::Print() {
    O_Window* shown = OwnerWindow();
    O_PrintPort* printer = shown ? shown->PrinterPort() : nullptr;
    // Without a window or a printer port nothing is drawn and ownPages stays untouched.
    if (!printer) return;
    // The pane starts and ends its pages itself while it prints.
    int16_t kept = ownPages;
    ownPages = 1;
    DrawToPort(printer);
    ownPages = kept;
}

namespace {
// The texture images stay in memory for the whole frame.
class TextureMediaLock {
public:
    TextureMediaLock() {
        if (TheTextureLibrary) TheTextureLibrary->LockMedia();
    }
    ~TextureMediaLock() {
        if (TheTextureLibrary) TheTextureLibrary->UnlockMedia();
    }
    // A copy would unlock the media a second time, so copying is ruled out.
    TextureMediaLock(const TextureMediaLock&) = delete;
    TextureMediaLock& operator=(const TextureMediaLock&) = delete;
};
}  // namespace

void O_WalkPane::Draw(int16_t type, int16_t, int16_t) {
    if (!observer) return;
    TextureMediaLock media;
    BeginDrawing();
    // The previous pane and centre source are kept and put back at the end, so a Draw that runs
    // inside another leaves the outer one with its own centre.
    const O_WalkPane* previousPane = drawingWalkPane;
    drawingWalkPane = this;
    ViewCentreSource previousCentre = InstallViewCentreSource(DrawingPaneCentre);
    if (type == UPDATE_FRAME_WRITER) {
        observer->RenderFrame(0);
    } else if (type == UPDATE_PRINT) {
        PrintWalkFrame(this);
    } else {
        observer->RenderFrame(int16_t(noInterrupt == 0 && AppStarted() ? 1 : 0));
        Rect copy = viewRect;
        // Two paints in a row without the velocity grid copy just the view rectangle, as the bars
        // are already on the window. The grid can reach into the bars: in the 400 by 240 example
        // its fifth column lies at 200 + 165 = 365, beyond 360. The bars are then painted again
        // and the whole pane is copied.
        if (!(type == UPDATE_PAINT && lastUpdateType == UPDATE_PAINT && !TestOptionFlags(WALK_VELOCITY_GRID))) {
            SetForeColor(BLACK_COLOUR);
            PaintRect(barRects[0]);
            PaintRect(barRects[1]);
            int16_t w, h;
            PaneSize(&w, &h);
            copy = {0, 0, w, h};
        }
        // The marks go on after the frame and the bars, which would otherwise cover them, and
        // before the copy to the window.
        if (TestOptionFlags(WALK_CROSS_HAIR)) DrawCrossHair();
        if (TestOptionFlags(WALK_VELOCITY_GRID)) DrawVelocityGrid();
        if (!PickMode) FlushOffscreen(copy);
    }
    InstallViewCentreSource(previousCentre);
    drawingWalkPane = previousPane;
    EndDrawing();
    // Recorded for printing and frame writing too, so the first paint after either copies the
    // whole pane.
    lastUpdateType = type;
}
