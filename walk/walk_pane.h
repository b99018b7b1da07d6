// O_WalkPane: the Walk View's 3-D view. It draws the world through the
// document's Observer into the shared off-screen target and copies it to the
// window, letterboxed to an aspect ratio when asked, with a cross hair and a
// velocity grid on top; and it walks the Observer by where the mouse is in a
// grid of cells around the centre, one step per mouse event or tracking
// tick, faster (doubling per cell) the farther out.
//
// The pane reaches its Walk View window through WalkPaneHooks: the window
// installs its walk mode, its notices and its layout of the pane.
#pragma once

#include <cstdint>

#include "app/pane.h"
#include "core/fixed.h"
#include "document/notices.h"
#include "walk/walk_layout.h"

class O_Commander;
class O_Document;
class O_FileStream;
class O_Object3D;
class O_Observer;
class O_Window;

// Option bits (from the navigation preferences).
constexpr uint16_t WALK_BUTTON_DOWN = 0x0001;
constexpr uint16_t WALK_CROSS_HAIR = 0x0002;
constexpr uint16_t WALK_VELOCITY_GRID = 0x0004;
constexpr uint16_t WALK_COLLISION = 0x0800;

// Walk modes of the window's tool strip.
constexpr int16_t WALK_MODE_WALK = 0;
constexpr int16_t WALK_MODE_SELECT_SURFACE = 1;
constexpr int16_t WALK_MODE_SELECT_OBJECT = 2;

// Notices the pane sends its window: (kind, reason).
constexpr int16_t NOTICE_MOVED_KIND = 5;
constexpr int16_t NOTICE_MOVED = 1015;          // (5, 1015): the Observer moved
constexpr int16_t NOTICE_VIEW_KIND = 7;
constexpr int16_t NOTICE_LEVELLED = 1015;       // (7, 1015): levelled
// (7, 1020) (NOTICE_ORIENTATION, document/notices.h): show the new angles
constexpr int16_t NOTICE_OPEN_LIGHTING_KIND = 6;
constexpr int16_t NOTICE_OPEN_LIGHTING = 1021;  // (6, 1021)

// The walking cursor.
constexpr int16_t CURSOR_WALK = 10000;

// Four-character command codes, first character in the high byte.
constexpr int32_t FourCharCode(const char (&s)[5]) {
    return int32_t(uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
                   uint32_t(uint8_t(s[3])));
}
constexpr int32_t COMMAND_LEVEL = FourCharCode("TILT");
constexpr int32_t COMMAND_GO_HOME = FourCharCode("CTRO");
constexpr int32_t COMMAND_SET_HOME = FourCharCode("CTRV");
constexpr int32_t COMMAND_LIGHTING = FourCharCode("ELIT");
constexpr int32_t COMMAND_PRINT = FourCharCode("PRNT");

// The Surface Editor's view codes for the two sides of a surface.
constexpr int16_t SURFACE_VIEW_INSIDE = 7;
constexpr int16_t SURFACE_VIEW_OUTSIDE = 8;

// What the pane asks of its window. Null entries take the defaults: walk
// mode 0, no notice, the layout rectangle left as it is, the home point
// (0, 0, 0) and nowhere to keep a new one, no document, and select clicks
// that open and select nothing.
struct WalkPaneServices {
    int16_t (*walkMode)(O_Commander* window);
    void (*notify)(O_Commander* window, int16_t kind, int16_t reason);
    void (*layoutPart)(O_Commander* window, int16_t part, Rect* rect, int16_t mode);
    void (*homePoint)(O_Commander* window, Vec3* out);
    void (*setHomePoint)(O_Commander* window, const Vec3& point);
    O_Document* (*document)(O_Commander* window);
    // A select-surface click hit a surface: back to walking, show the
    // Design View and open the Surface Editor on it with the view code.
    void (*editSurface)(O_Commander* window, O_Object3D* object, int16_t surfaceIndex, int16_t viewCode);
    // A select-object click hit an object: the notice (6, 1018) with it,
    // replacing the selection or adding to it, then back to walking.
    void (*selectObject)(O_Commander* window, O_Object3D* object, int16_t replace);
};
extern WalkPaneServices WalkPaneHooks;
WalkPaneServices InstallWalkPaneServices(const WalkPaneServices& services);

// The Surface Editor's view code for a picked side: the inside for side 0,
// the outside for any other (picks carry only 0 and 2).
int16_t SurfaceViewCode(int16_t side);

// Steps for a grid offset n (|n| taken as 6 at most): world units and 1/256
// turns, doubling per cell.
int16_t MoveStep(int16_t n);
int16_t TurnStep(int16_t n);
// The hint for a region (row code 10, 20, 30 plus column code 1, 2, 3) with
// the mouse flags' Ctrl and Shift; empty for an unknown region.
const char* WalkHint(int16_t region, int32_t flags);

class O_WalkPane : public O_Pane {
public:
    int16_t WantsTracking() override { return WantsRepeat(); }
    void Init(uint16_t flags) override;
    void Draw(int16_t type, int16_t h, int16_t v) override;
    void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) override;
    void LayoutDone() override { AfterLayout(); }
    void MouseDown(Point point, int32_t flags) override;
    void MouseUp(Point point, int32_t flags) override;
    int16_t KeyDown(uint16_t key, int32_t modifiers) override;
    int32_t HandleEvent(int32_t code, int32_t argument) override;
    void MouseMove(Point point, int32_t flags, int16_t inside) override { WalkStep(point, flags, inside); }
    void UpdateHint(Point point, int32_t flags) override;
    virtual void SetOwners(O_Commander* window, O_Observer* observer);

    int16_t WantsRepeat() const { return continuousWalk; }
    void SetOptionFlags(uint16_t bits) { optionFlags = bits; }
    uint16_t TestOptionFlags(uint16_t bits) const { return optionFlags & bits; }
    int16_t SetAspect(int16_t width, int16_t height);
    void SetFullScreenWindow(O_Window* w) { fullScreenWindow = w; }
    // Grid cells, letterbox and the render context's view size.
    void AfterLayout();
    void WalkStep(Point point, int32_t flags, int16_t inside);
    // The cross hair and the velocity grid, in the current drawing context.
    void DrawCrossHair() const;
    void DrawVelocityGrid() const;
    // Draws the pane into its window's printer port ("PRNT").
    void Print();
    // One picture of the view into the file (walk/walk_export.cpp); 0.
    int16_t ExportImage(O_FileStream* file, int16_t format);
    // The walk path filmed through the format's movie writer; its answer.
    int16_t ExportMovie(O_FileStream* file, int16_t format);

    // ---- fields, in the record's order
    O_Commander* window = nullptr;  // the Walk View window
    O_Observer* observer = nullptr;
    int16_t cellWidth = 1;
    int16_t cellHeight = -1;
    O_Window* fullScreenWindow = nullptr;
    int16_t aspect[2] = {0, 0};
    uint16_t optionFlags = 0;
    int16_t noInterrupt = 0;
    Rect viewRect = {0, 0, 0, 0};
    Rect barRects[2] = {};
    int16_t lastUpdateType = 0;
    // Set only by the Walk menu, which no window installs.
    int16_t continuousWalk = 0;

private:
    int16_t WalkMode() const;
    void Notify(int16_t kind, int16_t reason) const;
    void PaneSize(int16_t* width, int16_t* height) const;
};
