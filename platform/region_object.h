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

}  // namespace gdi
