// O_DesignFrame: the controller of a Design View window (window kind 64),
// one of the six orthographic views of the document's world. On top of the
// editor frame it keeps the design, shape and transform tool sets, the depth
// ruler with a cached copy of the document's depth range (design defaults),
// the view titles, the switch between view codes that keeps the selection in
// view, the Observer and shape-button keys, and the routing of notices
// between its panes (MenuCommand), its document and the other windows
// (Notify).
//
// Its pane is a Design View pane, which asks its frame through
// DesignPaneController.
// The point-mark list is the design defaults' own: the frame adopts it and
// never frees it.
#pragma once

#include <cstdint>

#include "design/editor_frame.h"

class O_DesignDocument;

// Part kinds of the Design View's own parts.
constexpr int16_t PART_DESIGN_TOOL_SET = 13;
constexpr int16_t PART_SHAPE_TOOL_SET = 14;
constexpr int16_t PART_DEPTH_RULER = 29;
constexpr int16_t PART_VIEW_BUTTON = 30;
constexpr int16_t PART_TRANSFORM_TOOL_SET = 55;

// SyncRulers flags.
constexpr int16_t SYNC_PLANE_RULERS = 1;
constexpr int16_t SYNC_DEPTH_RULER = 2;
constexpr int16_t SYNC_DEPTH_RANGE = 4;
constexpr int16_t SYNC_ORIGIN = 8;
constexpr int16_t SYNC_SIZE_MARKS = 16;

// Shape buttons of the shape tool set and their shapes.
constexpr int16_t SHAPE_BUTTON_FIRST = 102;
constexpr int16_t SHAPE_BUTTON_STRAIGHT = 110;

// Reason 1013: a new object to draw in every Design View.
constexpr int16_t NOTICE_NEW_OBJECT = 1013;
// Reason 1019: the sender names a surface whose editor is to open.
constexpr int16_t NOTICE_OPEN_SURFACE = 1019;
// The sender record of (6, 1019).
struct SurfaceNotice {
    void* object;
    int16_t surface;
};

class O_DesignFrame : public O_EditorFrame {
public:
    using O_EditorFrame::Broadcast;
    using O_EditorFrame::PaletteButton;

    void Init(O_Object* owner) override;
    // The picker, then the commander base; the marks are the preferences'.
    void Destroy() override;
    void SetActiveKind(int16_t state) override;
    O_Object* MakePart(O_Commander* requester, int16_t kind) override;
    void Layout(int16_t id, Rect* rect, int16_t mode = 0) override;
    int16_t IsEditing(void*) override { return 1; }
    void KeyCommand(int16_t glyph, int32_t flags, int16_t kind) override;
    int16_t MenuCommand(uintptr_t sender, int16_t type, int16_t reason, int16_t data) override;
    void Notify(uintptr_t sender, int16_t type, int16_t reason, int16_t data) override;
    void ApplyPreferences(O_Preferences* prefs, int16_t force) override;
    // "Top View" and the others; a code outside 1..6 sets no title.
    void SetTitle(const char* text) override;
    // Keeps the selection (or the pane centre) where the zoom centre was.
    void SetViewCode(int16_t code) override;
    void AxisChanged() override;
    void SetZoom(double zoom, int16_t keepCentre) override;
    O_EditPane* CreatePane() override;

    // ---- depth range (the design defaults' corners, cached)
    // Copies the two corners, each axis ordered minimum first.
    void LoadDepthRange(int16_t flag);
    void MarkDepthRangeStale() { depthLoaded = 0; }
    // World axis 1..3: that axis's maximum and minimum; any other axis leaves
    // the outputs as they were.
    void DepthRange(Fixed* maximum, Fixed* minimum, int16_t axis) override;
    // View coordinate 1 (h), 2 (v) or 3 (depth) of the range set to a and b.
    void SetDepthRange(Fixed a, Fixed b, int16_t coordinate);
    // Top the larger and bottom the smaller depth of the range in the view,
    // rounded halves up; left and right 0.
    void DepthRangePixels(Rect* out);

    // The shape kind and end mode of new prisms from the shape buttons; the
    // glyph less 102.
    int16_t ShapeChoice(int16_t* kind, int16_t* ends) override;
    // 1010 tells every Design View about the object; 1013 draws it here.
    void ObjectNotice(int16_t type, int16_t reason, O_DesignObject* object) override;
    // The same for the document, which holds its objects as world objects.
    void ObjectNotice(int16_t type, int16_t reason, O_Object3D* object);
    void SyncRulers(int16_t flags);
    void RefreshDepthRuler();

    // ---- forwarders to the pane and the document
    void RedrawFeatures(O_Array* list);
    int16_t PaneDepthAxis();
    void RedrawSelection(O_DesignObject* object, O_Array* list);
    void RedrawSelection(O_Object3D* object, O_Array* list);
    void SelectionChanged(O_DesignObject* object, O_Array* list) override;
    void SetDocumentFlag(O_DesignObject* value) override;
    O_DesignObject* DocumentFlag() override;
    void WorldBounds(Vec3* minimum, Vec3* maximum) override;
    Vec2 PixelToWorld(Point point);
    O_DesignDocument* Document() const;
    O_DesignPane* DesignPane() const { return dynamic_cast<O_DesignPane*>(pane); }

    // ---- the rest of what the Design View pane asks
    ViewBinding* ViewRecord() override { return Binding(); }
    void NotifyObject(O_DesignObject* object, int16_t reason) override;
    int16_t ViewCode() override { return view ? view->ViewCode() : 0; }
    Vec3 HomePoint() override;
    void SetHomePoint(const Vec3& point) override;
    int32_t StoredLevels() override;
    const void* UndoOwner() override { return Document(); }
    void OpenEditorOn(int16_t windowKind, O_DesignObject* object, int32_t surface, Fixed zoom) override;

    // The view's index among the document's Design Views (titles, placements,
    // per-view outline records); -1 before one is taken.
    int16_t ViewIndex() const { return viewIndex; }
    void SetViewIndex(int16_t index);

    FrameRuler* depthRuler = nullptr;
    Vec3 depthMinimum = {0, 0, 0};
    Vec3 depthMaximum = {0, 0, 0};
    uint8_t depthLoaded = 0;
    int16_t viewIndex = -1;

protected:
    void StorePart(int16_t kind, O_Object* part) override;

private:
    void FillViewRecord();
    void NotifyContent(uintptr_t sender, int16_t reason, int16_t data);
    void PressedObject(uintptr_t sender, int16_t clear);
    void TellDesignViews(int16_t type, O_DesignObject* object);
    // The selection's centre in world order (the pane's reference point).
    Vec3 ReferencePoint();
    void PaneColour();
    void PaneTexture();
    void Forward(uintptr_t sender, int16_t type, int16_t reason, int16_t data);
    void AdoptMarkList();
    void RedrawPane(int16_t type);
    void RelayPane();
    void RedrawObserver();
};

// Registers the Design View frame as the maker of window kind 64, with the
// disposal of the parts its frames give the document.
void InstallDesignFrameMaker();
