// O_DesignSurface: the surface of a design object. It adds what the Surface
// Editor needs while it edits one surface: an outline state for the surface
// in the editor's view and the surface outline in editor coordinates; and
// the hit tests and selections over the surface's features.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/types.h"
#include "world/surface.h"

struct FeatureOutline;
struct OrthoView;
class O_DesignFeature;
class O_ExportWriter;

class O_DesignSurface : public O_Surface {
public:
    // ---- virtual operations, in the design's order (after Serialize)
    void AddFeature(O_Feature* feature, int16_t side) override;
    O_Feature* NewFeature() override;
    // Closes the editor first: the outline states must not outlive the surface.
    void Destroy() override;

    void OpenEditor(OrthoView* view);
    void CloseEditor();
    int16_t EditorOpen() const { return editorState != nullptr; }
    void ProjectToEditor(int16_t mode);
    void DrawInEditor();
    void DrawEditorHandles();
    void ClearFeatureFlags(uint8_t bits, int16_t mode);
    void MoveFeatureToSide(O_Feature* feature, int16_t side);
    void InsertFeatureAt(O_Feature* feature, int16_t offset);
    int32_t FeatureIndex(O_Feature* feature) const;
    void OutlineBounds(Vec2* min, Vec2* max) const;
    void EditorBounds(Rect* out) const;
    void ExportFeatures(O_ExportWriter* writer);
    // The editor mapping: S^-1 (W (S (p))), S this surface's plane placement
    // without its position, W the owner's world scale and shear.
    Vec2 ToEditor(Vec2 p) const;

    // ---- selection in the Surface Editor
    O_DesignSurface* HitOutline(Point* point, int16_t flags, int16_t handles);
    O_DesignFeature* HitFeatures(Point* point, Vec2* handle, int16_t flags, int16_t handles, int16_t filter);
    void SelectAllFeatures(O_Array* result);
    int16_t SelectFeaturesInRect(O_Array* result, const Rect& rect, int16_t filter);
    int16_t ViewedSide() const;

    FeatureOutline* editorState = nullptr;
    O_Array* editorPoints = nullptr;  // Vec2, editor coordinates
};

// The side 0..2 of the first list (in side order) that holds the feature, or -1.
int16_t FindFeature(const O_Surface* surface, const O_Feature* feature);
