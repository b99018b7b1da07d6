#include "raster/poly_set.h"

#include "raster/drawable.h"
#include "raster/offscreen.h"
#include "render/gdi_backend.h"
#include "render/pick.h"
#include "render/point_conversions.h"

O_PolySet* RootPolySet = nullptr;

namespace {

// The raster format a new set takes: the render target's raster flag while
// the raster path may be used, else 0 (GDI mode).
int16_t ChosenRasterFormat() {
    if (!RenderTarget || !FlashDrawingEnabled() || RenderTarget->RasterFlag() == 0) return 0;
    if (DrawingRedirect() != 0 || PickMode) return 0;
    return RenderTarget->RasterFlag();
}

// A new set with Init done, bounded; null when memory ran out.
O_PolySet* NewBoundedSet() {
    O_PolySet* set = new O_PolySet;
    if (!set) return nullptr;
    if (!set->Init()) {
        set->Destroy();
        return nullptr;
    }
    set->bounded = 1;
    return set;
}

}  // namespace

O_PolySet* O_PolySet::Init() { return InitInMode(ChosenRasterFormat()); }

O_PolySet* O_PolySet::InitInMode(int16_t format) {
    rasterFormat = format;
    if (O_Array::Init(0, sizeof(PolyBand), rasterFormat ? POLYSET_RASTER_GROW_STEP : POLYSET_GDI_GROW_STEP) != 0)
        return nullptr;
    bounded = 0;
    empty = 0;
    bandLeftX = BAND_NONE_HIGH;
    bandStartY = BAND_NONE_HIGH;
    bandRightX = BAND_NONE_LOW;
    bandEndY = BAND_NONE_LOW;
    windowPoints.clear();
    windowEdges.clear();
    return this;
}

O_PolySet* O_PolySet::InitRect(const O_PolySet* parent, const Rect& rect) {
    Point corners[4];
    RectangleCorners(rect, corners);
    if (parent && parent->bounded) return nullptr;
    O_PolySet* set = NewBoundedSet();
    if (!set) return nullptr;
    if (!set->rasterFormat) return set->FromPolygon(corners, 4);
    if (parent && parent->rasterFormat && parent->empty) {
        Delete(set);
        return nullptr;
    }
    return O_PolySet::FinishRasterWindow(set, parent, corners, 4);
}

O_PolySet* O_PolySet::IntersectPolygon(O_PolySet* window, const O_Array* points) {
    if (!window || !points || points->Count() < 3) return nullptr;
    const Point* p = static_cast<const Point*>(points->Data());
    const int n = int(points->Count());
    if (!window->bounded) {
        O_PolySet* set = NewBoundedSet();
        if (!set) return nullptr;
        if (!set->rasterFormat) return set->FromPolygon(p, n);
        return O_PolySet::FinishRasterWindow(set, window, p, n);
    }
    if (!window->rasterFormat) {
        O_PolySet* set = NewBoundedSet();
        if (!set) return nullptr;
        return Intersect(window, set->FromPolygon(p, n));
    }
    // Raster sets hold no band records, so this one gets no element block.
    if (window->empty) return nullptr;
    O_PolySet* set = new O_PolySet;
    if (!set) return nullptr;
    set->bounded = 1;
    set->rasterFormat = window->rasterFormat;
    return O_PolySet::FinishRasterWindow(set, window, p, n);
}

int16_t PolyEngineStartup() {
    if (PointConversionStartup() != 0) return -4;
    if (!RootPolySet) {
        RootPolySet = new O_PolySet;
        if (!RootPolySet) return -4;
        // Made before any render target at graphics start-up: the 2-D views
        // always draw through GDI.
        if (!RootPolySet->InitInMode(0)) {
            RootPolySet->Destroy();
            RootPolySet = nullptr;
            return -4;
        }
    }
    return 0;
}

void PolyEngineShutdown() {
    O_PolySet::Delete(RootPolySet);
    RootPolySet = nullptr;
    FreePointConversionLists();
    FreeGdiBackendLists();
}
