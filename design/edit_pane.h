// O_EditPane: the base of every 2-D editing view. It owns the view's
// OrthoView, inherits the zoom and scroll transform of O_WorldView, and turns
// presses, moves and releases into drags by the current tool: selecting
// (click, rubber band, moving the selection), rotating and resizing the
// selection, zooming by clicks and by a zoom box, drawing shapes, placing a
// reference mark or a resize pivot with Ctrl. It constrains the pointer with
// Shift, snaps it through its controller and scrolls by itself while a drag
// leaves the pane. What a drag does to the design is left to the virtual
// hooks the subclasses supply.
#pragma once

#include <cstdint>

#include "design/ortho_view.h"
#include "design/world_view.h"

class O_Array;
class O_Stream;
class O_Menu;
class O_ExportPrefs;
class Texture;

// The editing preferences' snap-to-grid bit.
constexpr uint16_t EDITING_SNAP_TO_GRID = 0x20;

// Tools the base pane knows (the numbers are the tool glyphs' characters).
constexpr int16_t TOOL_OBSERVER_MOVE = 10;
constexpr int16_t TOOL_OBSERVER_TURN = 11;
constexpr int16_t TOOL_REGULAR_POLYGON = 35;
constexpr int16_t TOOL_RECTANGLE = 50;
constexpr int16_t TOOL_POLYGON = 53;
constexpr int16_t TOOL_SELECT = 56;
constexpr int16_t TOOL_EDIT_SURFACE = 61;
constexpr int16_t TOOL_ROTATE = 73;
constexpr int16_t TOOL_LINE = 75;
constexpr int16_t TOOL_MEASURE = 85;
constexpr int16_t TOOL_ZOOM_BOX = 91;
constexpr int16_t TOOL_RESIZE = 140;
constexpr int16_t TOOL_ZOOM_OUT = 178;
constexpr int16_t TOOL_ZOOM_IN = 180;
constexpr int16_t TOOL_SELECT_ONLY = 186;
constexpr int16_t TOOL_NUDGE = 188;

// How a tool's presses, moves and releases are handled (ToolClass).
constexpr int16_t TOOLS_NONE = 0;
constexpr int16_t TOOLS_TRANSFORM = 1;
constexpr int16_t TOOLS_SHAPE = 2;
constexpr int16_t TOOLS_SELECT = 3;
constexpr int16_t TOOLS_RELEASE_PICK = 4;
constexpr int16_t TOOLS_ZOOM_CLICK = 5;

// Drag steps.
constexpr int16_t STEP_PRESS = 1;
constexpr int16_t STEP_MOVE = 2;
constexpr int16_t STEP_RELEASE = 3;
constexpr int16_t STEP_OUTSIDE = 4;

// Drag phases.
constexpr int16_t PHASE_IDLE = 0;
constexpr int16_t PHASE_ARMED = 1;
constexpr int16_t PHASE_BAND = 2;
constexpr int16_t PHASE_ACTIVE = 3;

// Edit points (O_WorldView::editPoints) as the drags use them.
constexpr int16_t EP_ANCHOR = 0;
constexpr int16_t EP_CURRENT = 1;
constexpr int16_t EP_PREVIOUS = 2;
constexpr int16_t EP_PIVOT = 3;
constexpr int16_t EP_RAW = 5;

// Axis locks of the Shift constraint.
constexpr int8_t LOCK_NONE = 0;
constexpr int8_t LOCK_HORIZONTAL = 1;
constexpr int8_t LOCK_VERTICAL = 2;
constexpr int8_t LOCK_DIAGONAL = 7;

// State bits.
constexpr uint8_t STATE_MARK_PLACED = 1;
constexpr uint8_t STATE_MOVED = 2;

// A ruler tick (the rulers fill the lists): kind 0 for a major tick.
struct RulerTick {
    int16_t kind;
    int16_t pixel;
    int32_t markIndex;
};
static_assert(sizeof(RulerTick) == 8);

// A ruler's guide or reference mark as the pane draws its line.
struct RulerMark {
    int16_t pixel;
    Colour colour;
};

// Display flags.
constexpr uint8_t DISPLAY_GRID = 1;
constexpr uint8_t DISPLAY_GUIDES = 2;
constexpr uint8_t DISPLAY_REFERENCE = 4;

// Sides of a regular polygon (which 1) are 3 to 32, levels 1 to 16.
int16_t ClampSidesOrLevels(int32_t count, int16_t which);

// Selection flags.
constexpr int32_t SELECTED_SLAB = 0x1;
constexpr int32_t SELECTED_POINTED = 0x2;
constexpr int32_t SELECTED_ROUNDED = 0x4;
constexpr int32_t SELECTED_OPAQUE = 0x10;
constexpr int32_t SELECTED_TINTED = 0x20;
constexpr int32_t SELECTED_OPENING = 0x40;
constexpr int32_t SELECTED_ROTATED = 0x100;
constexpr int32_t SELECTED_SCALED = 0x200;
constexpr int32_t SELECTED_APEX_OFFSET = 0x400;
constexpr int32_t SELECTED_ONE_APEX = 0x1000;
constexpr int32_t SELECTED_TWO_APEXES = 0x2000;
constexpr int32_t SELECTED_ROUNDED_AGAIN = 0x4000;
constexpr int32_t SELECTED_REGULAR = 0x8000;
constexpr int32_t SELECTED_GROUP = 0x10000;
constexpr int32_t SELECTED_SEVERAL = 0x20000;

// The controller's measure record, as the info strip shows it.
struct MeasureRecord {
    Vec3 start;
    Vec3 current;
};

// What the pane asks of the editor frame that holds it.
class EditPaneController {
public:
    virtual ~EditPaneController() = default;
    virtual int16_t CurrentTool() = 0;
    virtual double Zoom() = 0;
    virtual void SetZoom(double zoom, int16_t keepCentre) = 0;
    // The pixel point in world units through the rulers (snapping when the
    // preference says so); updates the info strip.
    virtual Vec2 SnapPoint(Point* point, MeasureRecord* measure) = 0;
    virtual void ClearMeasure() = 0;
    virtual MeasureRecord* Measure() = 0;
    virtual int16_t PolygonSides() = 0;
    virtual int16_t WindowKind() = 0;
    virtual void SetInfoFields(int16_t count, const int16_t* fields) = 0;
    // A notice to the frame (its Broadcast slot).
    virtual void Broadcast(int32_t code, int32_t argument) = 0;
    // The strip of 16 x 16 mark glyphs; 0 without one.
    virtual HBITMAP GlyphStrip() = 0;
    // Re-selects the tool group's previously chosen tool (kind 2) or cycles
    // the selected button's flyout (kind 3).
    virtual void PaletteButton(int16_t kind) {}
    virtual Colour CurrentColor() { return Colour{0, 0, 0}; }
    // The preferences dialog on the frame's document at a page.
    virtual void OpenPreferences(int16_t page) {}
    virtual void OpenEditorFor(int16_t windowKind, void* object, const Vec3& position) {}
    // The polygon side count of the design defaults, as stored.
    virtual int32_t StoredSides() { return 3; }
    // A one-line input dialog: 1 with the text typed (OK), 0 when cancelled.
    virtual int16_t AskText(const char* title, const char* prompt, char* text, int32_t capacity) { return 0; }
    virtual int16_t PickColour(const char* title, Colour* colour) { return 0; }
    virtual void PrintPane(O_Pane* pane) {}
    // The flag word of the editing preferences (group 1) of the frame's
    // document, null without one; marking the group changed or not.
    virtual uint16_t* EditingFlags() { return nullptr; }
    virtual void MarkEditingChanged(int16_t changed) {}
    // The rectangle the frame gives a pane by layout id.
    virtual void LayoutRect(int16_t id, Rect* rect) {}
    // Rounds the origin to the rulers' major steps before a redraw.
    virtual void SnapOrigin(Vec2* origin) {}
    virtual void RedrawRulers() {}
    // The export preferences (group 8) of the frame's document; null without one.
    virtual O_ExportPrefs* ExportPrefs() { return nullptr; }
};

class O_EditPane : public O_WorldView {
public:
    void Init(uint16_t flags) override;
    void Destroy() override;
    void MouseDown(Point point, int32_t flags) override;
    void MouseUp(Point point, int32_t flags) override;
    void MouseMove(Point point, int32_t flags, int16_t inside) override;
    void SetZoom(double zoom) override;
    // The four-character commands; every one is refused during a drag.
    int32_t HandleEvent(int32_t code, int32_t flags) override;
    void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) override;
    void UpdateHint(Point point, int32_t flags) override;
    int16_t KeyDown(uint16_t key, int32_t flags) override;
    // The display flags, the grid colour (three little-endian 16-bit values)
    // and the base object; the first nonzero result.
    int16_t WriteTo(O_Stream* stream) override { return Serialize(stream); }
    int16_t Serialize(O_Stream* stream);
    // The OR of the selected objects' property bits (SELECTED_...).
    int32_t SelectionFlags() const;

    // The first three items of every editor menu: "Snap to Grid", "Zoom In"
    // and "Zoom Out".
    static void FillViewMenu(O_Menu* menu);
    static void UpdateViewMenu(O_Menu* menu, EditPaneController* owner);
    static void ViewMenuCommand(EditPaneController* owner, int16_t item, int32_t flags);
    void Draw(int16_t kind, int16_t scrollH, int16_t scrollV) override;

    // The hooks the subclasses supply (base behaviour here), in slot order.
    virtual void AttachFrame(EditPaneController* frame) { controller = frame; }
    // The pending polygon (not when printing), then the guide lines.
    virtual void DrawContent(int16_t kind);
    virtual Vec2 ConstrainPoint(Point* point, int32_t flags);
    virtual void TrackSelection(Point point, int32_t flags, int16_t mode) {}
    // Kept free for a pane that needs one more hook; no pane uses it.
    virtual void SpareHook() {}
    // The frame's current texture onto the selection.
    virtual void ApplyTexture(Texture* texture) {}
    virtual int16_t PickAt(Point point, int32_t flags);
    virtual int16_t DragFeedback(int32_t flags) { return 1; }
    virtual void CommitDrag(int32_t flags) {}
    virtual int16_t EditCommand(uint32_t code, int32_t flags) { return 0; }
    virtual int16_t ToggleSelect() { return 0; }
    virtual void CreateFromShape(Point point, int32_t flags) {}
    virtual void Group(int16_t on) {}
    virtual void SelectAll(int16_t on) {}
    virtual void SelectInRect(const Rect& rect, int32_t flags) {}
    virtual void SetColor(const Colour& colour) {}
    virtual void SetMaterial(uint16_t value) {}
    virtual void SetSidesOrLevels(int16_t count, int16_t which) {}
    virtual void DragScroll(Point point) { O_Pane::DragScroll(point); }
    virtual void OpenEditor() { ResetDrag(1); }
    // The pane's items written to or read from the clipboard stream, after
    // the item kind; the base pane has none and answers 0.
    virtual int16_t ClipboardIO(O_Stream* stream) { return 0; }
    virtual void ResetTransform(int16_t tool) {}
    virtual void SetHideLock(int16_t which, int32_t flags, int16_t on) {}
    virtual void ObjectChanged() {}
    virtual Vec2 ItemsBounds();
    // Which drag a tool runs at a step (TOOLS_...); TOOLS_NONE when the step
    // does nothing for it. Subclasses add their tools here.
    virtual int16_t ToolClass(int16_t tool, int16_t step);

    // The pane drawn for export at the size of the document's export
    // preferences: kind 3 into a picture handed to the stream, kind 10 into
    // an 8-bit bitmap written as a BMP file. 0, the drawing's or the
    // writer's error, or -1 for another kind, no preferences or an empty size.
    int16_t RenderTo(O_Stream* stream, int16_t kind);
    // The export size: the custom rectangle for size code 0, else (0, 0,
    // w, h) of the code; each side at most EXPORT_MAX_SIDE. 0, or -1 when
    // the size is empty or inverted.
    int16_t ExportRect(const O_ExportPrefs* prefs, Rect* out);

    int16_t HasSelection() const;
    void CancelDrawing();
    void ResetDrag(int16_t kind);
    void ChooseInfoFields(int16_t kind);
    void TrackPoint(Vec2 world, Point pixel);
    void DriveDrag(Point point, int32_t flags, int16_t mode);
    void DrawShapeFeedback(int16_t mode);
    void DrawPivotMark();
    void TransformDrag(Point point, int32_t flags, int16_t step);
    void SelectDrag(Point point, int32_t flags, int16_t step);
    void PolygonClick(Point point, int32_t flags, int16_t step);
    void ZoomClick(int32_t flags);
    // Per axis (new - pivot) / (old - pivot) of the pixel positions.
    void ScaleFactors(int32_t flags);
    // The shape the drag drew, in world units, into the world list.
    void RectangleFromDrag();
    void DrawRegularPolygon();
    int16_t PolygonPointOk(Point point) const;
    // 1 when the click closes the polygon (the point may snap to the first).
    int16_t ClosesPolygon(Point* point, int32_t flags);
    void DrawPolyline();
    // Moves the selection one pixel by an arrow key (37 to 40) through the
    // temporary tool 188.
    void NudgeSelection(uint16_t key);
    // Takes up the shape drag again at the kept point.
    void ResumeDrawing();
    void CentreAnchor() { editPoints[EP_PREVIOUS] = centre; }
    void DrawGrid();
    // A ruler mark's line while it is dragged: vertical through h =
    // position (orientation 1) or horizontal; mode 1 marches the ants.
    void DrawGuideLine(int16_t position, int16_t orientation, int16_t mode);
    // The world rectangle (whole units, v up) of a pane pixel rectangle.
    Rect PixelRectToWorld(int32_t right, int32_t bottom) const;
    void SetTickLists(O_Array* h, O_Array* v) { ticksH = h, ticksV = v; }
    void SetGuideLists(O_Array* h, O_Array* v, RulerMark* referenceH, RulerMark* referenceV) {
        guidesH = h, guidesV = v, this->referenceH = referenceH, this->referenceV = referenceV;
    }
    void SetDisplayFlags(uint8_t flags) { displayFlags = flags; }
    void SetMode(uint8_t mode) { coordinateMode = mode; }
    void SetSettingA(const Colour& colour) { gridColour = colour; }
    // A second preference colour, kept for the frame; nothing draws with it.
    void SetSettingB(const Colour& colour) { settingB = colour; }
    // The frame's pane setting: nothing to apply in the editing pane.
    void ApplySetting() {}
    int16_t AngleDegrees() const { return int16_t(angle >> 16); }

    OrthoView* view = nullptr;
    O_Array* selection = nullptr;      // the subclass's
    O_Array* dragItems = nullptr;      // void*
    O_Array* pixelPoints = nullptr;    // PixelPair, absolute
    O_Array* worldPoints = nullptr;    // Vec2
    EditPaneController* controller = nullptr;
    O_Array* ticksH = nullptr;  // RulerTick, the rulers'
    O_Array* ticksV = nullptr;
    O_Array* guidesH = nullptr;  // RulerMark
    O_Array* guidesV = nullptr;
    RulerMark* referenceH = nullptr;
    RulerMark* referenceV = nullptr;
    Vec3 pivotTriple = {0, 0, 0};
    Vec2 drawnFactors = {FIXED_ONE, FIXED_ONE};
    Vec2 factors = {FIXED_ONE, FIXED_ONE};
    int32_t angle = 0;  // whole degrees in the high half
    int32_t previousAngle = 0;
    int32_t thirdAngle = 0;
    int16_t currentTool = TOOL_SELECT;
    int16_t hitKind = 0;
    int16_t phase = PHASE_IDLE;
    int16_t noBand = 0;
    int32_t modifiers = 0;
    int32_t feedbackFlags = 0;
    int32_t pressTime = 0;
    int8_t axisLock = LOCK_NONE;
    Colour gridColour = {0, 0, 0};
    Colour settingB = {0, 0, 0};
    uint8_t displayFlags = 1;
    uint8_t stateBits = 0;
    uint8_t coordinateMode = 1;
    int16_t windowKind = 0;

protected:
    void DispatchStep(Point point, int32_t flags, int16_t step);
    bool InLiveArea(Point point) const;
    Point& Edit(int16_t index) { return editPoints[index]; }
    // The mark and the drag feedback drawn or erased; DragFeedback's answer.
    int16_t ToggleMarkAndFeedback(int32_t flags);
    void SetMoved(bool moved) { stateBits = moved ? uint8_t(stateBits | STATE_MOVED) : uint8_t(stateBits & ~STATE_MOVED); }
    // The regular polygon about the anchor through the previous point (the
    // caller destroys it); null when memory ran out.
    O_Array* PolygonAtAnchor() const;
    // The band, shape line or polygon outline from the anchor to the previous point.
    void DrawShapeOutline();
};

// The small pane where the two rulers meet: white.
class O_RulerCorner : public O_Pane {
public:
    void SetOwner(EditPaneController* frame) { owner = frame; }
    void Draw(int16_t kind, int16_t scrollH, int16_t scrollV) override;
    void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) override;

    EditPaneController* owner = nullptr;
};
