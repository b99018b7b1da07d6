// O_WorldView: a pane that shows a flat, zoomable and scrollable window onto
// a 2-D world of Fixed world units with v pointing up. It owns the transform
// between world units and pane pixels (v down), drives the pane's scroll bars
// in its own scroll units, scrolls by itself while a drag leaves the pane,
// zooms about a kept point and fits a rectangle to the pane. The editing
// pane derives from it; it is never made on its own.
#pragma once

#include <cstdint>

#include "app/pane.h"
#include "core/fixed.h"
#include "core/types.h"

constexpr int16_t WORLD_EDIT_POINTS = 8;
constexpr int16_t EDIT_POINT_ZOOM_CENTRE = 6;  // the zoom centre's pane pixel
constexpr int16_t WORLD_PIXEL_LIMIT = 16383;
constexpr Fixed WORLD_LIMIT = 32767 * FIXED_ONE;

class O_WorldView : public O_Pane {
public:
    void Init(uint16_t flags) override;
    int16_t ScrollBy(int16_t x, int16_t y) override;
    void OwnerResized() override;
    void ComputeScrollRange() override;
    void Draw(int16_t kind, int16_t scrollH, int16_t scrollV) override;
    void GetContentBounds(Rect* rect) override;
    int16_t VScrollChanged() override;
    int16_t HScrollChanged() override;
    int16_t AcceptsDrop(O_Pane* source) override;
    void Drop(Point point, O_Pane* source) override;
    // Refuses a zoom that is not finite and positive.
    virtual void SetZoom(double zoom);
    virtual void ViewChanged();

    // Mode 1 pane pixels (clamped to +-16383), any other mode absolute ones.
    Point WorldToPixel(Fixed h, Fixed v, int16_t mode) const;
    // Mode 1 adds the origin; mode 2 (and 0) give a size.
    Vec2 PixelToWorld(int32_t h, int32_t v, int16_t mode) const;
    void SetOrigin(Fixed h, Fixed v) { origin = {h, v}; }
    // The world point `from` is shown where `to` was.
    void PanBy(Vec2 from, Vec2 to);
    // Each coordinate less its remainder by the step (toward zero); a zero
    // step leaves that coordinate.
    static Vec2 SnapToGrid(Vec2 point, Fixed stepH, Fixed stepV);
    Vec2 ClampToVisible(Vec2 point, int16_t recentre) const;
    double Zoom() const { return zoom; }
    void SetScaleParts(Fixed newScale, int16_t verticalShift, Fixed newInverse, int16_t newZoomShift);
    // The zoom at which the pixel rectangle would fill the pane (the current
    // zoom when the rectangle or the pane has no size); records its centre
    // as the zoom centre.
    double ZoomToRect(const Rect& rect);
    void SetBackColor(const Colour& colour) { background = colour; }

    void ComputePixelExtents();
    // Scroll positions of a world point and back.
    ScrollPair WorldToScroll(Vec2 point) const;
    Vec2 ScrollToWorld(int32_t h, int32_t v) const;
    // The live area's width and height, limited to the world extent.
    int32_t LiveWidth() const;
    int32_t LiveHeight() const;

    Colour background = {0xFFFF, 0xFFFF, 0xFFFF};
    double zoom = 1.0;
    Vec2 origin = {0, 0};
    Vec2 zoomCentre = {0, 0};
    Vec2 pivot = {0, 0};
    int32_t pixelOriginH = 0;
    int32_t pixelOriginV = 0;
    Point editPoints[WORLD_EDIT_POINTS] = {};
    Rect extent = {0, 0, 0, 0};  // pane pixels of the world limits
    Fixed scale = FIXED_ONE;
    Fixed inverseScale = FIXED_ONE;
    int16_t verticalPixelShift = 0;
    int16_t zoomShift = 0;
    Fixed scrollUnitH = FIXED_ONE, scrollUnitV = FIXED_ONE;
    Fixed scrollFactorH = FIXED_ONE, scrollFactorV = FIXED_ONE;
    int16_t scrollShiftH = 0, scrollShiftV = 0;
    int16_t preShiftH = 0, preShiftV = 0;
    int16_t lineStepH = 0, lineStepV = 0;

protected:
    void ApplyZoom();
    void PaintBackground();
    // Scale and inverse scale for a zoom, the inverse carrying the power of
    // two that keeps it at 512.0 or more (shift at most 10).
    void ScalePartsFor(double newZoom);
};
