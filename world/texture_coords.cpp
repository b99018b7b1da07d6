/*
 * Turns the points of an outline into texture coordinates, scaling each axis on its own. The
 * outline is copied into the output array first; the bounding box is taken from that copy and the
 * points are then replaced in place, so the box must be complete before the first point is
 * written. Intermediate values run in 64 bits or double and return to 16.16 Fixed at the end.
 */
#include "world/texture_coords.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "core/fixed.h"
#include "core/length_units.h"
#include "world/texture_refs.h"

namespace {

// The range tests come before the conversion so that an oversized value is pinned: 40000.0 has the
// raw value 2621440000 and yields INT32_MAX. NaN would fail both comparisons, hence its own test.
Fixed ClampToFixed(double value) {
    if (std::isnan(value)) return 0;
    double raw = value * 65536.0;
    if (raw >= 2147483647.0) return INT32_MAX;
    if (raw <= -2147483648.0) return INT32_MIN;
    return DoubleToFixed(value);
}

// The scale of one axis: `range` is the outline's extent on it, `extent` the
// texture rectangle's.
Fixed AxisScale(const TextureAxes& axes, int axis, int64_t range, int32_t extent, double factor) {
    if (!axes.realSize[axis]) return axes.scale[axis];
    double numerator = double(range) / 65536.0 * factor;
    double size = axes.size[axis];
    // A size of 0 (or one no arithmetic can use) counts as a zero divisor.
    double divisor = size != 0.0 && std::isfinite(size) ? (double(extent) / size) * UnitToMetres(axes.unit[axis]) : 0.0;
    if (divisor == 0.0 || !std::isfinite(divisor)) return ClampToFixed(numerator);
    // A range of 131072 (2.0) with factor 1, extent 64, size 4 and one metre per unit gives 2.0 /
    // 16 = 0.125.
    return ClampToFixed(numerator / divisor);
}

}  // namespace

void ComputeTextureCoords(const O_Array* outline, O_Array** holder, const Rect& reference, const Rect& texture,
                          const TextureAxes& axes, double factor) {
    if (!outline || !holder) return;
    if (!*holder) {
        O_Array* list = new O_Array;
        if (!list) return;
        if (list->Init(0, sizeof(Vec2), 4) != 0) {
            list->Destroy();
            return;
        }
        *holder = list;
    }
    O_Array* coords = *holder;
    if (outline->CopyTo(coords) != 0) return;
    int32_t n = coords->Count();
    if (n == 0) return;
    Fixed minU = INT32_MAX, maxU = INT32_MIN, minV = INT32_MAX, maxV = INT32_MIN;
    for (int32_t i = 0; i < n; ++i) {
        const Vec2* p = coords->At<Vec2>(i);
        if (p->x < minU) minU = p->x;
        if (p->x > maxU) maxU = p->x;
        if (p->y < minV) minV = p->y;
        if (p->y > maxV) maxV = p->y;
    }
    // Ranges in 64 bits: points far apart span more than a Fixed holds, and
    // then offsets and range are halved alike so that their ratio survives.
    int64_t rangeU = std::max<int64_t>(int64_t(maxU) - minU, 1), rangeV = std::max<int64_t>(int64_t(maxV) - minV, 1);
    // A flat axis has a range of 1, not 0, so its points divide as 0 / 1 and land on the left or
    // top edge.
    int shiftU = rangeU > INT32_MAX ? 1 : 0, shiftV = rangeV > INT32_MAX ? 1 : 0;
    int32_t w = int32_t(reference.right) - reference.left - 1;
    int32_t h = int32_t(reference.bottom) - reference.top - 1;
    Fixed su = AxisScale(axes, 0, rangeU, int32_t(texture.right) - texture.left, factor);
    Fixed sv = AxisScale(axes, 1, rangeV, int32_t(texture.bottom) - texture.top, factor);
    for (int32_t i = 0; i < n; ++i) {
        Vec2* p = coords->At<Vec2>(i);
        Fixed du = Fixed((int64_t(p->x) - minU) >> shiftU), dv = Fixed((int64_t(p->y) - minV) >> shiftV);
        // The quotient runs from 0 to 65536: a point halfway, with w 63 and left 0, gives 32768 x
        // 63 = 2064384, which is 31.5.
        int64_t u = int64_t(FixedDiv(du, Fixed(rangeU >> shiftU))) * w + (int64_t(reference.left) << 16);
        int64_t v = int64_t(FixedDiv(dv, Fixed(rangeV >> shiftV))) * h + (int64_t(reference.top) << 16);
        p->x = FixedMul(Fixed(uint32_t(uint64_t(u))), su);
        p->y = FixedMul(Fixed(uint32_t(uint64_t(v))), sv);
    }
}

void ComputeTextureCoordsForMapping(const O_Array* outline, O_Array* out, const OutlineTextureMapping& m) {
    if (!out || !m.reference || !m.texture) return;
    TextureAxes axes{};
    for (int k = 0; k < 2; ++k) {
        axes.realSize[k] = m.enable[k] ? 1 : 0;
        axes.unit[k] = m.units[k];
        axes.size[k] = FixedToDouble(m.sizes[k]);
        axes.scale[k] = m.scales[k];
    }
    // `out` is not null here, so no array is made and the caller's own is filled.
    ComputeTextureCoords(outline, &out, *m.reference, *m.texture, axes, m.factor);
}
