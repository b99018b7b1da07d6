// O_DesignPane: the editing pane of a Design View window. On top of the
// editing pane's tool state machine it shows the document's two object
// trees (the world root and the trace root), the shared selection and the
// Observer; it picks objects, handles and the Observer under a press, keeps
// the selection (one room at a time), draws each tool's drag feedback and
// commits each drag as one undo group of mode 1 (design_pane_commit.cpp).
// It also turns a drawn shape into a new prism (create_from_shape.cpp),
// answers the view and Observer command codes (design_pane_commands.cpp)
// and owns the "Design" menu (design_menu.cpp).
//
// The pane asks its frame for everything outside the pane through
// DesignPaneController; the Design View frame implements it. The defaults
// answer as a frame without a document would: no layer, nothing to tell.
//
// The Observer belongs to the walk layer, above this one: the pane holds it
// as the render context the document gives every view and reaches its
// Design View operations through DesignObserverCalls
// (design/design_pane_observer.h).
#pragma once

#include <cstdint>

#include "app/commander.h"
#include "core/fixed.h"
#include "core/types.h"
#include "design/edit_pane.h"

class O_Array;
class O_DesignMenu;
class O_DesignObject;
class O_Layer;
class O_Menu;
class O_RenderContext;
class Texture;

// The Design View's window record (ViewBinding): the design document's own
// entries beside the world root (slot 0) and the Observer (slot 3).
constexpr int32_t VIEW_BINDING_TRACE_ROOT = 1;
constexpr int32_t VIEW_BINDING_SELECTION = 2;  // O_Array of O_DesignObject*
constexpr int32_t VIEW_BINDING_LAYERS = 4;

// The Design View's own tools (the others are the editing pane's).
constexpr int16_t TOOL_HIDE_BAND = 57;
constexpr int16_t TOOL_OUTLINE_POINTS = 63;
constexpr int16_t TOOL_CONNECT = 67;
constexpr int16_t TOOL_LIGHTING = 74;
constexpr int16_t TOOL_PICK_UP = 101;
constexpr int16_t TOOL_VUVAZU = 106;
constexpr int16_t TOOL_LOCK_BAND = 138;
constexpr int16_t TOOL_SKEW = 139;

// Hit kinds the pane adds to the design object's: the extrusion range.
constexpr uint16_t HIT_RANGE = 32;

// PickAt's answer for a press that was refused.
constexpr int16_t PICK_REFUSED = 128;

// The pixel distance within which a press takes the Observer.
constexpr int16_t OBSERVER_HIT_PIXELS = 8;

// The hint over the Observer and the refusal of a second room.
extern const char* const OBSERVER_HINT;
extern const char* const SEPARATE_ROOMS_ALERT;

// What the Design View pane asks of its frame, beyond the editing pane's.
class DesignPaneController : public EditPaneController {
public:
    // The Design View's window record; null without a document.
    virtual ViewBinding* ViewRecord() { return nullptr; }
    // A tool key as the frame's KeyCommand takes it (kind 1 single click,
    // 2 double click).
    virtual void KeyCommand(int16_t glyph, int32_t flags, int16_t kind) {}
    // Every Design View of the document redraws the selection highlight of
    // the object (or of every listed object when it is null).
    virtual void SelectionChanged(O_DesignObject* object, O_Array* list) {}
    // The depth range's maximum and minimum along a world axis (1 to 3); the
    // outputs stay as they are for any other axis.
    virtual void DepthRange(Fixed* maximum, Fixed* minimum, int16_t axis) {}
    // The shape tool set's choice: shape kind and end mode; answers the
    // chosen glyph less 102.
    virtual int16_t ShapeChoice(int16_t* kind, int16_t* ends) {
        *kind = 1;
        *ends = 3;
        return -102;
    }
    // The material buttons' choice: 0, 0x8000 or 0xFFFF.
    virtual uint16_t MaterialChoice() { return 0xFFFF; }
    virtual O_Layer* CurrentLayer() { return nullptr; }
    // 1 when objects may be made in the current layer (the frame alerts or
    // asks when not).
    virtual int16_t CanCreateObjects() { return 1; }
    virtual Texture* TextureState() { return nullptr; }
    // The pick-up tool's result: the current colour and texture.
    virtual void SetColorAndTexture(const Colour& colour, Texture* texture) {}
    // (3, 1010): every Design View draws the new object.
    virtual void ObjectNotice(int16_t type, int16_t reason, O_DesignObject* object) {}
    // The document's per-object notice (NotifyWindows).
    virtual void NotifyObject(O_DesignObject* object, int16_t reason) {}
    virtual void WorldBounds(Vec3* minimum, Vec3* maximum) {
        *minimum = {0, 0, 0};
        *maximum = {0, 0, 0};
    }
    virtual int16_t ViewCode() { return 0; }
    virtual void SetViewCode(int16_t code) {}
    // The home point of the design defaults, and its replacement.
    virtual Vec3 HomePoint() { return {0, 0, 0}; }
    virtual void SetHomePoint(const Vec3& point) {}
    // The design defaults' prism levels, as stored (callers clamp them).
    virtual int32_t StoredLevels() { return 5; }
    // The document's remembered last duplicate.
    virtual O_DesignObject* DocumentFlag() { return nullptr; }
    virtual void SetDocumentFlag(O_DesignObject* object) {}
    // The owner the undo groups name (the document).
    virtual const void* UndoOwner() { return nullptr; }
    // Opens (or finds) the editor of a window kind for the object's surface,
    // at the view's scale.
    virtual void OpenEditorOn(int16_t windowKind, O_DesignObject* object, int32_t surface, Fixed zoom) {}
};

class O_DesignPane : public O_EditPane {
public:
    // ---- the editing pane's operations the Design View replaces
    void Init(uint16_t flags) override;
    void Destroy() override;
    void Layout(Rect* rect, ScrollPair* positions, int16_t mode, int16_t shrunk) override;
    void MouseDown(Point point, int32_t flags) override;
    // A press on the Observer that did not drag gives the tool back.
    void MouseUp(Point point, int32_t flags) override;
    // The view, Observer and prism codes; others go to the editing pane.
    int32_t HandleEvent(int32_t code, int32_t flags) override;
    void GetContentBounds(Rect* rect) override;
    void UpdateHint(Point point, int32_t flags) override;
    void ViewChanged() override;
    void AttachFrame(EditPaneController* frame) override;
    void DrawContent(int16_t kind) override;
    void TrackSelection(Point point, int32_t flags, int16_t phase) override;
    int16_t PickAt(Point point, int32_t flags) override;
    int16_t DragFeedback(int32_t flags) override;
    void CommitDrag(int32_t flags) override;
    void CreateFromShape(Point point, int32_t flags) override;
    void SelectAll(int16_t on) override;
    // rect: pane pixels of the rubber band.
    void SelectInRect(const Rect& rect, int32_t flags) override;
    void OpenEditor() override;
    // The centre of the working list's boxes in the view plane, or the world
    // point at the pane centre when the list is empty.
    Vec2 ItemsBounds() override;
    int16_t ToolClass(int16_t tool, int16_t step) override;

    // ---- the Design View's own operations
    // The same centre with its depth (0 for an empty working list).
    void ItemsBounds(Vec2* point, Fixed* depth);
    // Adds the object to the selection or takes it out; with clear the
    // selection is emptied first. 1 when the room rule refused it.
    int16_t ToggleSelect(O_DesignObject* object, int16_t clear);
    int16_t DepthAxis() const;
    O_DesignObject* FirstSelected() const;
    void ScrollToObject(O_DesignObject* object);
    void DrawNewObject(O_DesignObject* object);
    void RedrawFeatures(O_Array* list);
    void DrawSelection(O_DesignObject* object);
    void DrawObserver();
    // A band of pane pixels in whole view units, v up (the outlines' boxes).
    Rect BandToView(const Rect& band) const;
    // "LEVL": the level count for the selected rounded prisms, asked for
    // unless Ctrl is held, held to 1..16.
    int16_t AskLevels(int32_t flags);

    // ---- the "Design" menu (design/design_menu.cpp)
    static void FillDesignMenu(O_Menu* menu);
    static void UpdateDesignMenu(O_Menu* menu, O_DesignPane* pane);
    static void DesignMenuCommand(O_DesignPane* pane, int16_t item, int32_t flags);

    DesignPaneController* Frame() const { return frame; }
    O_Array* Selection() const { return selection; }

    // ---- fields, in the record's order
    O_RenderContext* observer = nullptr;
    O_DesignObject* worldRoot = nullptr;
    O_DesignObject* traceRoot = nullptr;
    O_DesignObject* editGroup = nullptr;  // the Connect tool's target while it runs
    // The pressed object's room and its children, remembered by the pick.
    O_DesignObject* room = nullptr;
    O_Array* roomList = nullptr;
    // The tool before a press on the Observer chose an Observer tool.
    int16_t toolBeforeObserver = 0;
    int16_t observerDrag = 0;  // a press took the Observer
    int16_t laidOut = 0;       // the first layout centred the home point
    O_DesignMenu* designMenu = nullptr;  // in the pane's menu list

protected:
    // The Observer under the press takes it (1) with the tool 10 or 11.
    int16_t PickObserver(Point point, int32_t flags);
    // The pick's hit kind as the current tool takes it; whole: the drag takes
    // the whole selection.
    int16_t ResultForTool(int16_t result, O_DesignObject* pressed, bool fromSelection, bool* whole);
    // The container under the pointer while objects are dragged, and the
    // Connect tool's target surface.
    void TrackEditGroup(O_DesignObject* first, Point point, int16_t trackPhase);
    void TrackConnectTarget(O_DesignObject* first, Point point);
    // The pane's half of the commit: one undo group for the working list.
    void CommitObserverDrag(const Vec2& start, const Vec2& end);
    void CommitObjectDrag(int32_t flags, const Vec2& start, const Vec2& end);
    // The refusal of a press: every selected object loses its hit kind and
    // the views are told.
    void EmptySelection();
    // The working list's first object, or null.
    O_DesignObject* FirstDragged() const;
    // The Observer's position, and the view-plane point it shows at.
    Vec3 ObserverPosition() const;
    // Moves the Observer within the view plane to over a world point,
    // keeping its depth, and sends (6, 1015), on which every Design View
    // redraws it.
    void MoveObserverTo(const Vec3& target);
    // The world point (view plane) under the pane's centre pixel.
    Vec2 CentrePoint() const;

    DesignPaneController* frame = nullptr;
    // The first drag point, in the view plane.
    Vec2 firstDragPoint = {0, 0};
    // The Connect tool's dragged surface and the target found by tracking.
    O_DesignObject* connectTarget = nullptr;
    int16_t connectSurface = -1;
};
