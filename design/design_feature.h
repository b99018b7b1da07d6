// O_DesignFeature: the surface feature of a design object. It adds one
// outline record per orthographic design view, through which it is drawn on
// the faces of its object, and an editor outline state with its outline in
// editor coordinates for the Surface Editor; the lock and hide flags the
// Surface Editor gives features; and, for trace-layer pictures, a display
// bitmap.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "design/view_outline.h"
#include "world/feature.h"

struct FeatureOutline;
struct OrthoView;
class O_Offscreen;
class O_ExportWriter;

// Editor flags.
constexpr uint8_t FEATURE_LOCKED = 0x01;
constexpr uint8_t FEATURE_HIDDEN = 0x02;

// Outline modes as the design views draw them.
constexpr uint16_t FEATURE_OPEN_LINE = 10;
constexpr uint16_t FEATURE_OPEN_LINE_B = 11;
constexpr uint16_t FEATURE_CLOSED_LINE = 12;
constexpr uint16_t FEATURE_PICTURE = 15;

// What DrawOutline draws.
struct FeatureDrawRecord {
    O_Array* worldVertices;
    O_Offscreen* bitmap;
    Colour colour;
    uint16_t mode;
    int16_t edgeOn;
};

class O_DesignFeature : public O_Feature {
public:
    // ---- virtual operations, in the design's order (after Serialize)
    void Init() override;
    void Destroy() override;
    uint16_t SetMode(uint16_t newMode) override;
    void Rebuild() override;

    // Installs the design objects' and the surfaces' hooks for design features.
    static void InstallHooks();

    O_Offscreen* SetBitmap(O_Offscreen* b) { return bitmap = b; }
    int32_t PointCount() const { return outline ? outline->Count() : 0; }
    void SetProjected(void* link) { editorLink = link; }
    void SetEditorFlags(uint8_t flags) { editorFlags = flags; }
    uint8_t GetEditorFlags() const { return editorFlags; }

    // ---- design views
    void EnsureOutline(OrthoView* view);
    void DropOutline(OrthoView* view);
    void RefreshOutlines(int16_t mode);
    void DrawInView(OutlineItem* item);
    void DrawOutline(ViewOutline* record, const FeatureDrawRecord* draw);
    ViewOutline* RecordFor(const OrthoView* view) const;

    // ---- Surface Editor state
    void MakeShape(OrthoView* view);
    void FreeShape();
    void DrawShape();
    void DrawShapeHandles();
    void SetHitState(int16_t kind);
    int16_t HitState() const;
    void SetShapeSide(int16_t side);
    int16_t ShapeSide() const;
    int16_t ShapeVertex() const;
    PixelPair ShapeDragOffset(int16_t kind) const;
    int16_t MoveFeedback(Point start, Point pointer, int16_t flags);
    int16_t ScaleFeedback(Point anchor, Fixed sx, Fixed sy);
    int16_t RotateFeedback(Point anchor, int16_t degrees);
    int16_t VertexFeedback(Point pointer);
    // Recomputes the editor points from the outline (the feature's placement,
    // then the object's world scale and shear in the surface's plane).
    void ProjectToEditor();

    // ---- bounds and export
    void SurfaceBounds(Vec2* min, Vec2* max) const;
    void EditorBounds(Vec2* min, Vec2* max) const;
    void Export(O_ExportWriter* writer, int16_t side, int16_t shared);

    // ---- selection and edits in the Surface Editor
    int16_t ShapeInRect(const Rect& rect, int16_t filter) const;
    O_DesignFeature* HitShape(Point* point, Vec2* handle, int16_t flags, int16_t handles, int16_t filter);
    int16_t DragMove(Vec2 offset);
    int16_t DragMovePoint(Vec2 offset, int16_t index);
    int16_t DragEdge(Vec2 offset, int16_t index);
    int16_t DragAddPoint(Vec2 point, int16_t index);
    int16_t DragDeletePoint(Vec2* point, int16_t index);
    int16_t EditPoint(Vec2 offset, int16_t index);
    int16_t FilterAccepts(int16_t filter) const;

    O_Array* outlines = nullptr;      // ViewOutline*, by view index
    O_Array* editorPoints = nullptr;  // Vec2, null while no editor state
    void* editorLink = nullptr;
    FeatureOutline* editorState = nullptr;
    O_Offscreen* bitmap = nullptr;
    uint8_t editorFlags = 0;

private:
    Vec2 LocalOffset(Vec2 offset) const;
};
