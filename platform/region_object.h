// Region objects in the GDI object table, and the clip of a DC as a region.
#pragma once

#include "platform/gdi_internal.h"
#include "platform/region.h"

namespace gdi {

struct RegionObj {
    static constexpr uint8_t TYPE = OBJ_REGION;
    Region region;
};

// A new region object holding a copy of the region (empty when null); 0 when
// the table is full.
HRGN NewRegionHandle(const Region* region = nullptr);
// The region of a live region handle, or null.
inline Region* GetRegion(HRGN handle) {
    RegionObj* obj = Get<RegionObj>(handle);
    return obj ? &obj->region : nullptr;
}

// dc->clipRgn belongs to the DC state that holds it: a saved state keeps its
// own copy, and replacing the clip frees the old region object.

// Everything the DC may draw on, in surface coordinates: the surface, the
// visible rectangle and region, and the application clip region.
void DcClipRegion(const DcObj* dc, Region* out);

// Calls f(x0, x1) for each part of [x0, x1) on row y that lies in the region.
template <class F>
void ForEachRegionSpan(const Region& region, int y, int x0, int x1, F&& f) {
    const RgnBand* band = region.BandAt(y);
    if (!band) return;
    const RgnSpan* s = region.SpansOf(*band);
    const RgnSpan* end = s + band->count;
    // the first span that ends right of x0
    uint32_t lo = 0, hi = band->count;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (s[mid].x1 <= x0) lo = mid + 1;
        else hi = mid;
    }
    for (s += lo; s != end && s->x0 < x1; ++s) {
        int a = s->x0 > x0 ? s->x0 : x0;
        int b = s->x1 < x1 ? s->x1 : x1;
        if (a < b) f(a, b);
    }
}

}  // namespace gdi
