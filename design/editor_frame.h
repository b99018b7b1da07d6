// O_EditorFrame: the controller of every 2-D editing window (the Design View,
// the Surface Editor, the Vuvazu Zarivi derive theirs from it). It owns the
// editing pane of its window and the panes around it (two rulers, the corner
// between them, the tool holders, the colour and texture bars, the picker)
// and the ruler-mark list it makes; it asks its document for the parts the
// document shares between its windows (button holders, tool groups, colour
// bar, info strip, layer list, zoom strip). It places every pane by layout
// id, turns tool buttons and keys into the current tool and zoom changes,
// keeps the rulers in step with the view code and the zoom, applies
// preference changes and forwards notices.
//
// A part that could not be made (or whose class this program does not have
// yet) stays null and every use checks it: without rulers the pane applies
// its own zoom and SnapPoint converts through the pane without snapping.
//
// Results: MenuCommand answers 1 for a notice it handled, 0 otherwise;
// LayerListEvent answers the question's answer (1 OK); Export answers the
// pane's result or -1; ScaleBy (the Validate slot) answers 0.
#pragma once

#include <cstdint>

#include "app/commander.h"
#include "core/ruler_units.h"
#include "design/design_pane.h"
#include "document/window_entry.h"

class O_Array;
class O_ButtonPane;
class O_FileStream;
class O_Layer;
class O_Object3D;
class O_Preferences;
class O_RulerMark;
class O_Stream;
class O_ToolGroup;
class O_EditorFrame;

// A world point's coordinate along a ruler axis (1 x, 2 y, 3 z), and its
// setter; other axes read z and set nothing.
inline Fixed AxisComponent(const Vec3& v, int16_t axis) { return axis == 1 ? v.x : axis == 2 ? v.y : v.z; }
inline void SetAxisComponent(Vec3* v, int16_t axis, Fixed value) {
    if (axis == 1) v->x = value;
    else if (axis == 2) v->y = value;
    else if (axis == 3) v->z = value;
}

// Layout ids the frame answers.
constexpr int16_t LAYOUT_EDIT_PANE = 4;
constexpr int16_t LAYOUT_COLOR_BAR = 7;
constexpr int16_t LAYOUT_INFO_STRIP = 8;
constexpr int16_t LAYOUT_LAYER_LIST = 9;
constexpr int16_t LAYOUT_DESIGN_COLOR_BAR = 35;
constexpr int16_t LAYOUT_TEXTURE_NAME_BAR = 36;
constexpr int16_t LAYOUT_TEXTURE_LIST = 47;
constexpr int16_t LAYOUT_BESIDE_TEXTURE_TOOL = 49;
constexpr int16_t LAYOUT_RULER_CORNER = 59;
constexpr int16_t LAYOUT_VIEW_BUTTON_WINDOW = 1024;
constexpr int16_t LAYOUT_HORIZONTAL_RULER = 1034;
constexpr int16_t LAYOUT_VERTICAL_RULER = 1035;
// The rulers stand right of the gallery strip, whatever the strip shows.
constexpr int16_t GALLERY_STRIP_WIDTH = 204;

// Window ids answered by the supervisor.
constexpr int16_t WINDOW_PALETTES = 1011;

// Part kinds of the shared parts the frames ask their document for.
constexpr int16_t PART_PALETTE_WINDOW = 1;
constexpr int16_t PART_TOOL_STRIP_HOLDER = 2;
constexpr int16_t PART_SHAPE_STRIP_HOLDER = 3;
constexpr int16_t PART_ZOOM_STRIP_HOLDER = 4;
constexpr int16_t PART_COLOR_BAR = 7;
constexpr int16_t PART_INFO_STRIP = 8;
constexpr int16_t PART_LAYER_PANE = 9;
constexpr int16_t PART_POLYGON_GROUP = 10;
constexpr int16_t PART_ZOOM_STRIP = 11;
constexpr int16_t PART_TEXTURE_LIST = 47;
constexpr int16_t PART_TOOL_PAIR = 57;
constexpr int16_t PART_MODE_PAIR = 58;

// Window states given to SetActiveKind besides commander.h's 1, 3 and 7.
constexpr int16_t ACTIVE_END_DRAWING = 2;
constexpr int16_t ACTIVE_NO_REBIND = 12;

// Buttons of the frame's key table (the tools are the panes').
constexpr int16_t BUTTON_ZOOM_DOWN = 92;  // '\'
constexpr int16_t BUTTON_ZOOM_UP = 93;    // ']'
constexpr int16_t BUTTON_COLOUR_PALETTE = 212;
constexpr int16_t BUTTON_TEXTURE_PICKER = 220;
constexpr double ZOOM_STEP = 2.0;

// Ruler orientation flags and mark kinds of the size-mark handles.
constexpr int16_t RULER_NORMAL = 4;
constexpr int16_t RULER_INVERTED = 8;
constexpr int16_t RULER_VERTICAL = 2;
constexpr int16_t MARK_HANDLE_NORMAL = 4;
constexpr int16_t MARK_HANDLE_INVERTED = 8;

// A ruler's mark colours: the mark colour, the second mark colour, and the
// colour of marks on each world axis (1 to 3).
constexpr int16_t RULER_COLOUR_MARK = 0;
constexpr int16_t RULER_COLOUR_AXIS1 = 1;
constexpr int16_t RULER_COLOUR_AXIS2 = 2;
constexpr int16_t RULER_COLOUR_AXIS3 = 3;
constexpr int16_t RULER_COLOUR_SECOND = 4;

// The scale a ruler computes for a zoom and hands to its neighbours and to
// the pane (O_WorldView::SetScaleParts).
struct RulerScaleParts {
    Fixed scale;
    int16_t verticalShift;
    Fixed inverse;
    int16_t zoomShift;
};

// ---- What the frame asks of the panes built elsewhere. A frame holds them
// through these bases; the rulers, the info strip, the layer list, the
// colour bar and the texture name bar derive from them.

class FrameRuler : public O_Pane {
public:
    virtual void SetOwner(O_EditorFrame* frame) = 0;
    virtual void BindView(OrthoView* view) = 0;
    // The zoom as the ruler holds it (it clamps what it is given).
    virtual double Zoom() = 0;
    virtual void ComputeTicks(double zoom) = 0;
    virtual RulerScaleParts ScaleParts() = 0;
    virtual void SetScaleParts(const RulerScaleParts& parts) = 0;
    virtual int16_t UnitAxis() = 0;  // world axis 1 to 3
    virtual void SetUnitAxis(int16_t axis) = 0;
    virtual int16_t Orientation() = 0;
    virtual void SetOrientation(int16_t flags) = 0;
    // The world value the ruler shows (its origin mark), and its pointer's.
    virtual void ShowPosition(Fixed value) = 0;
    virtual Fixed Position() = 0;
    // The pixel (pane coordinates along the ruler) as a world value, snapped
    // when the ruler snaps; the pointer moves there.
    virtual Fixed TrackPointer(int16_t pixel) = 0;
    virtual void SetPointer(int16_t pixel) = 0;
    virtual int16_t Snap() = 0;
    virtual void SetSnap(int16_t on) = 0;
    virtual Fixed SnapToMajor(Fixed value) = 0;
    virtual void DropMarkHandles() = 0;
    virtual void AddMarkHandle(O_RulerMark* mark, int16_t kind) = 0;
    virtual void CreateSizeMarks() = 0;
    virtual void SetSizeMark(Fixed minimum, Fixed maximum) = 0;
    virtual void ScrollToWorld(Fixed value) = 0;
    virtual Colour MarkColour(int16_t which) = 0;  // RULER_COLOUR_...
    virtual void SetMarkColour(int16_t which, const Colour& colour) = 0;
    virtual uint16_t DisplayFlags() = 0;
    virtual void SetDisplayFlags(uint16_t flags) = 0;
    virtual const RulerUnit& Unit() = 0;
    virtual void SetUnit(const RulerUnit& unit) = 0;
};

// The info strip's measure: the drag's start and current points (world), the
// rotation angle in degrees and the reference point.
struct InfoMeasure {
    Vec3 start;
    Vec3 current;
    int32_t angle;
    Vec3 reference;
    int16_t redrawAll;
};

class FrameInfoStrip : public O_Pane {
public:
    virtual void SetOwner(O_EditorFrame* frame, OrthoView* view) = 0;
    virtual void ShowMeasure(const InfoMeasure& measure) = 0;
    virtual void SetOffsets(Fixed h, Fixed v) = 0;
    virtual void ChooseFields(int16_t count, const int16_t* fields) = 0;
    virtual const RulerUnit& Unit() = 0;
    virtual void SetUnit(const RulerUnit& unit) = 0;
};

class FrameLayerList : public O_Pane {
public:
    virtual O_Layer* SelectedLayer() = 0;
    // 1 when objects may go into the selected layer (trace layers are
    // refused, locked or hidden ones asked about).
    virtual int16_t CheckCreate() = 0;
    virtual void SetDocument(O_EditorFrame* frame) = 0;
    // 1 when a new layer was made, 0 when the prompt was cancelled.
    virtual int16_t NewLayer() = 0;
    virtual void EnsureLayer() = 0;
};

class FrameColorBar : public O_Pane {
public:
    virtual void Attach(O_EditorFrame* frame) = 0;
    virtual Colour GetColor() = 0;
    virtual void SetColor(const Colour& colour) = 0;  // no redraw
    virtual void AddRecent(const Colour& colour) = 0;
};

class FrameTextureBar : public O_Pane {
public:
    virtual Texture* GetTexture() = 0;
    virtual void SetTexture(Texture* texture) = 0;
    virtual void PopUpPicker() = 0;
};

class FrameColorTool : public O_Pane {
public:
    virtual void OpenPalette() = 0;  // beside its button
};

// The frame answers what the Design View pane asks too; an editor whose
// pane asks less keeps the defaults.
class O_EditorFrame : public O_Commander, public DesignPaneController {
public:
    // ---- command-handler slots
    void Init(O_Object* owner) override;
    // Frees the marks and the list when the frame owns them, the picker,
    // then the commander base.
    void Destroy() override;
    void SetActiveKind(int16_t state) override;
    O_Object* MakePart(O_Commander* requester, int16_t kind) override;
    void Layout(int16_t id, Rect* rect, int16_t mode = 0) override;
    O_Window* WindowFor(int16_t id) override;
    uintptr_t Prepare() override { return reinterpret_cast<uintptr_t>(TextureState()); }
    void KeyCommand(int16_t glyph, int32_t flags, int16_t kind) override;
    // The notice intake: MenuCommand.
    void Broadcast(uintptr_t sender, int16_t type, int16_t reason, int16_t data) override {
        MenuCommand(sender, type, reason, data);
    }
    // ScaleBy: the zoom centre times the factor, the zoom over it; 0.
    int16_t Validate(double factor) override { return ScaleBy(factor); }
    void ApplyPreferences(O_Preferences* prefs, int16_t force) override;
    int16_t Export(O_FileStream* target, int16_t kind) override;
    int16_t HasSelection() override { return pane ? pane->HasSelection() : 0; }
    int16_t CanPaste(O_Stream* clipboard) override;
    uint32_t SelectionFlags() override { return pane ? uint32_t(pane->SelectionFlags()) : 0; }

    // ---- the frame's own slots
    // Type 1011 only (zoom keys): 1 when handled.
    virtual int16_t MenuCommand(uintptr_t sender, int16_t type, int16_t reason, int16_t data);
    virtual void SetViewCode(int16_t code);
    virtual void AxisChanged();
    void SetZoom(double zoom, int16_t keepCentre) override;
    // A new pane of the frame's class, not yet initialised; null when memory
    // ran out.
    virtual O_EditPane* CreatePane();
    virtual void Attach();
    virtual void TextureCommand(Texture* texture);
    // The questions the frame asks (AskQuestion; tests answer them).
    virtual int16_t Ask(const char* text, const char* rightTitle, const char* leftTitle, int16_t flags);
    virtual void Alert(const char* text);
    // A command posted to the current frame (PostFrameEvent).
    virtual void Post(int32_t code);

    // ---- what the editing pane asks of its frame
    int16_t CurrentTool() override;
    double Zoom() override;
    Vec2 SnapPoint(Point* point, MeasureRecord* measure) override;
    void ClearMeasure() override;
    MeasureRecord* Measure() override { return &measure; }
    int16_t PolygonSides() override;
    int16_t WindowKind() override { return GetKind(); }
    void SetInfoFields(int16_t count, const int16_t* fields) override { ChooseInfoFields(count, fields); }
    // A notice from the pane, as (type, reason) from the pane.
    void Broadcast(int32_t type, int32_t reason) override;
    HBITMAP GlyphStrip() override { return 0; }
    void PaletteButton(int16_t kind) override { PaletteButton(0, kind); }
    Colour CurrentColor() override;
    int32_t StoredSides() override;
    uint16_t* EditingFlags() override;
    O_ExportPrefs* ExportPrefs() override;
    void OpenPreferences(int16_t page) override;
    int16_t AskText(const char* title, const char* prompt, char* text, int32_t capacity) override;
    int16_t PickColour(const char* title, Colour* colour) override;
    // The pane drawn into the printer port of the window that shows it.
    void PrintPane(O_Pane* pane) override;
    void OpenEditorFor(int16_t windowKind, void* object, const Vec3& position) override;
    O_Layer* CurrentLayer() override;
    int16_t CanCreateObjects() override;
    Texture* TextureState() override;
    void SetColorAndTexture(const Colour& c, Texture* texture) override { SetColor(c, texture); }
    uint16_t MaterialChoice() override;
    void MarkEditingChanged(int16_t changed) override;
    void LayoutRect(int16_t id, Rect* rect) override { Layout(id, rect, LAYOUT_QUERY); }
    void SnapOrigin(Vec2* origin) override;
    void RedrawRulers() override;

    // ---- operations
    void SetWorld(O_Object3D* root) { worldRoot = root; }
    O_Object3D* World() const { return worldRoot; }
    void SetZoomBoxMode(int16_t on);
    void ChooseInfoFields(int16_t count, const int16_t* fields);
    void ShowMeasure(InfoMeasure* record);
    // The record's points from view to world order, then shown.
    void ShowMeasureView(InfoMeasure* record);
    void ShowRulerPoint();
    Vec2 RulerPoint();
    void RedrawInfoBar();
    void ScrollPane(int16_t h, int16_t v);
    void DrawGuideLine(int16_t position, int16_t orientation, int16_t mode);
    void PaneSetting() {}
    void PaneCommand(uint16_t value);
    void SetColorTool(const Colour& colour);
    void SetColor(const Colour& colour, Texture* texture);
    // The editor of the object through the document, at the pane's zoom.
    void OpenEditorFor(void* object, int16_t surface, const Vec3& origin, int16_t kind);
    int16_t ScaleBy(double factor);
    void SyncSizeMarks();
    // change 1 a point mark, 2 an origin mark moved, 3 a size mark.
    void CopyMarkChange(int16_t change, O_RulerMark* mark);
    int16_t LayerListEvent(O_Layer* layer, int16_t type, int16_t reason);
    void PaletteButton(int32_t flags, int16_t kind);
    // Replaces the mark list; an adopted list is never freed by the frame.
    void SetMarkList(O_Array* list, int16_t owned);
    O_Array* MarkList() const { return markList; }
    int16_t OwnsMarkList() const { return ownsMarkList; }
    O_EditPane* Pane() const { return pane; }
    OrthoView* View() const { return view; }
    O_Preferences* Prefs() { return GetPreferences(); }

    // ---- fields, in the design's order
    O_Object3D* worldRoot = nullptr;
    O_ButtonPane* zoomStripHolder = nullptr;
    O_ButtonPane* shapeStripHolder = nullptr;
    O_ButtonPane* toolStripHolder = nullptr;
    int32_t reserved = 0;
    FrameInfoStrip* infoStrip = nullptr;
    FrameLayerList* layerList = nullptr;
    O_ToolGroup* zoomStrip = nullptr;
    FrameColorBar* colorBar = nullptr;
    O_ToolGroup* modePair = nullptr;
    O_ToolGroup* toolPair = nullptr;
    O_ToolGroup* polygonGroup = nullptr;
    O_ToolGroup* shapeToolSet = nullptr;
    O_ToolGroup* subclassTools = nullptr;
    OrthoView* view = nullptr;
    O_EditPane* pane = nullptr;
    O_RulerCorner* rulerCorner = nullptr;
    FrameColorTool* colorTool = nullptr;
    O_Pane* textureTool = nullptr;
    O_Pane* designToolHolder = nullptr;
    O_Pane* designColorBar = nullptr;
    O_Pane* texturePicker = nullptr;
    FrameTextureBar* textureNameBar = nullptr;
    O_Pane* textureList = nullptr;
    FrameRuler* horizontalRuler = nullptr;
    FrameRuler* verticalRuler = nullptr;
    O_ToolGroup* mainToolSet = nullptr;
    O_Array* markList = nullptr;  // O_RulerMark*
    int16_t ownsMarkList = 0;
    int16_t zoomBoxMode = 0;
    int16_t currentTool = 0;
    int16_t paletteButtonIndex = 2;
    int16_t polygonSides = 3;
    int16_t prismLevels = 1;
    // The colour of new objects while there is no colour bar.
    Colour colour = {0, 0, 0};
    MeasureRecord measure = {};
    // The low word of the editing preferences' flags, as the pane's view
    // menu toggles it.
    uint16_t editingWord = 0;

protected:
    // The document's part of each kind (this frame makes those it has none
    // of), each kept in its field.
    void AskForParts(const int16_t* kinds, int32_t count);
    virtual void StorePart(int16_t kind, O_Object* part);
    // The panes of state 3, in the order their window takes commands.
    void AddPanesToWindow();
    void RebindSharedParts();
    void ZoomKey(int16_t key);
    void ApplyEditing(O_Preferences* prefs, int16_t force, int16_t* change);
    void ApplyDesignDefaults(O_Preferences* prefs, int16_t force);
    void ApplyUnits(O_Preferences* prefs, int16_t force, int16_t* change);
    void FreeMarkList();
};

// How the document disposes of the parts the editor frames give it: a
// button holder lets go of the list it shows (the list has its own entry),
// a button list frees its buttons. Returns the services it replaced.
WindowEntryServices InstallFramePartServices();

// The ruler unit of a units group's code (0 to 12), precision and scale;
// a scale that is not finite and above 0 gives 1.0.
RulerUnit UnitForCode(uint16_t unitCode, int16_t precision, double scale, const char* customName);
