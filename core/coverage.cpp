#include "core/coverage.h"

#include <utility>

#include "core/array.h"
#include "core/fixed.h"
#include "platform/gdi.h"
#include "platform/pool.h"

int16_t RoundToPixel(Fixed v) {
    // 64 bits: raw + 0x8000 overflows 32, and 32767.5 rounds to 32768.
    int64_t whole = (int64_t(v) + 0x8000) >> 16;
    return int16_t(whole > 32767 ? 32767 : whole < -32768 ? -32768 : whole);
}

namespace {

HRGN EmptyRegion() { return CreateRectRgn(0, 0, 0, 0); }

// The outline's polygon region. Outlines too small to be polygons give an
// empty region rather than a failed one, so that the combines answer
// NULLREGION and nothing goes on with a null handle.
HRGN OutlineRegion(const O_Array* outline) {
    int32_t n = outline ? outline->Count() : 0;
    if (n < 3 || outline->ElementSize() != int32_t(sizeof(Vec2))) return EmptyRegion();
    O_Array points;
    if (points.Init(0, sizeof(POINT), 4) != ARRAY_OK) return EmptyRegion();
    for (int32_t i = 0; i < n; ++i) {
        const Vec2* v = outline->At<Vec2>(i);
        POINT p = {RoundToPixel(v->x), RoundToPixel(v->y)};
        if (points.Append(&p) < 0) return EmptyRegion();
    }
    HRGN region = CreatePolygonRgn(static_cast<const POINT*>(points.Data()), n, WINDING);
    return region ? region : EmptyRegion();
}

void Delete(HRGN& region) {
    if (region) DeleteObject(region);
    region = 0;
}

}  // namespace

void CoverageRegion::Init(const O_Array* outline) {
    whole = OutlineRegion(outline);
    uncovered = EmptyRegion();
    if (whole && uncovered) CombineRgn(uncovered, whole, 0, RGN_COPY);
}

int16_t CoverageRegion::Cover(const O_Array* other) {
    if (!whole || !uncovered) return 0;
    HRGN region = OutlineRegion(other);
    HRGN common = EmptyRegion();
    HRGN left = EmptyRegion();
    int16_t result = 0;
    if (region && common && left) {
        int kind = CombineRgn(common, region, whole, RGN_AND);
        if (kind != NULLREGION && kind != ERROR &&
            CombineRgn(left, uncovered, common, RGN_DIFF) != ERROR) {
            result = EqualRgn(left, uncovered) ? 0 : 1;
            std::swap(left, uncovered);  // the new region replaces the old either way
        }
    }
    Delete(region);
    Delete(common);
    Delete(left);
    return result;
}

int16_t CoverageRegion::AnyUncovered() const {
    if (!uncovered) return 0;
    HRGN scratch = EmptyRegion();
    if (!scratch) return 0;
    int kind = CombineRgn(scratch, uncovered, 0, RGN_COPY);
    DeleteObject(scratch);
    return kind == SIMPLEREGION || kind == COMPLEXREGION ? 1 : 0;
}

void CoverageRegion::DeleteRegions() {
    Delete(whole);
    Delete(uncovered);
}

void CoverageRegion::Free() {
    DeleteRegions();
    PoolFree(this);
}
