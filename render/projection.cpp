// The per-object camera steps of the render context: the bounding sphere
// against the view, world vertices into camera space, camera vertices onto
// the screen. All integer: the trig is Q15 (Q9 for vertices, as the sums of
// two products must stay within reach of the old 32-bit registers; the
// products are formed in 64 bits here so that far vertices do not overflow),
// and the perspective division is a look-up in the reciprocal tables.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/fixed.h"
#include "render/render_context.h"

namespace {

// Rounded Q15 sum of two products.
int64_t Q15(int64_t a, int64_t b, int64_t c, int64_t d) { return (a * b + c * d + 0x4000) >> 15; }

// The bounds start outside anything a projection can produce.
constexpr int32_t BOUNDS_START_MIN = 2097088;
constexpr int32_t BOUNDS_START_MAX = -2097152;

}  // namespace

// The centre is turned by heading, then pitch, then roll, in whole units. The plane normals are
// not unit length, so each plane value is the true distance times a norm, and the radius is
// multiplied by that norm instead of dividing the distance. BuildProjectionShifts must have run
// first.
int16_t O_RenderContext::ClassifySphere(const int16_t centre[3], int32_t radius, int16_t* centreDepth) const {
    const int64_t dx = int64_t(centre[0]) - position[0];
    const int64_t dy = int64_t(centre[1]) - position[1];
    const int64_t dz = int64_t(centre[2]) - position[2];
    const int64_t sh = trig[TRIG_MSIN_HEADING], ch = trig[TRIG_COS_HEADING];
    int64_t lateral = Q15(ch, dx, -sh, dy);
    int64_t depth = Q15(sh, dx, ch, dy);
    int64_t x = lateral, z = dz;
    if (pitch != 0 || roll != 0) {
        const int64_t sp = trig[TRIG_MSIN_PITCH], cp = trig[TRIG_COS_PITCH];
        const int64_t sr = trig[TRIG_MSIN_ROLL], cr = trig[TRIG_COS_ROLL];
        int64_t vertical = Q15(sp, depth, cp, dz);
        // Replaces the heading-only depth, so vertical has to be taken from it beforehand.
        depth = Q15(cp, depth, -sp, dz);
        z = Q15(cr, vertical, -sr, lateral);
        x = Q15(sr, vertical, cr, lateral);
    }
    const int64_t r = radius;
    if (-r >= depth) return -1;
    // Written before the side tests: a sphere culled by those still reports its depth, while one
    // wholly behind the camera leaves the caller's value alone.
    if (centreDepth) *centreDepth = SaturateToInt16(depth);
    const int64_t ax = std::llabs(x), az = std::llabs(z);
    // Taking |x| folds the left and right planes into one test.
    if (-(r * sideNorms[0]) >= (depth << sideShifts[0]) - (ax << sideShifts[1])) return -1;
    if (-(r * sideNorms[1]) >= (depth << sideShifts[2]) - (az << sideShifts[3])) return -1;
    const int64_t R = r * overflowNorm;
    const int64_t D = depth << overflowShifts[0];
    int16_t outcode = 0;
    // With depth shift 8 the norm is 363: depth 100, x 60 and radius 30 give 25600 - 15360 =
    // 10240, below 10890, so the right bit is set; 25600 + 15360 is not below it, so the left bit
    // stays clear.
    if (D - (ax << 8) < R) {
        outcode |= x > 0 ? 1 : 4;
        if (D + (ax << 8) < R) outcode |= x > 0 ? 4 : 1;
    }
    if (D - (az << 8) < R) {
        outcode |= z > 0 ? 2 : 8;
        if (D + (az << 8) < R) outcode |= z > 0 ? 8 : 2;
    }
    return outcode;
}

void O_RenderContext::TransformVertices(const O_Array* worldVertices, O_Array* cameraVertices) const {
    if (!worldVertices || !cameraVertices) return;
    const int32_t n = worldVertices->Count();
    if (cameraVertices->SetCount(n) != ARRAY_OK) return;
    const Vec3* in = static_cast<const Vec3*>(worldVertices->Data());
    CameraVertex* out = static_cast<CameraVertex*>(cameraVertices->Data());
    const int64_t sh = trig[TRIG_MSIN_HEADING] >> 6, ch = trig[TRIG_COS_HEADING] >> 6;
    const int64_t sp = trig[TRIG_MSIN_PITCH] >> 6, cp = trig[TRIG_COS_PITCH] >> 6;
    const int64_t sr = trig[TRIG_MSIN_ROLL] >> 6, cr = trig[TRIG_COS_ROLL] >> 6;
    const bool tilted = pitch != 0 || roll != 0;
    const int32_t px = 64 * position[0], py = 64 * position[1], pz = 64 * position[2];
    for (int32_t i = 0; i < n; ++i) {
        // 16.16 shifted by 10 leaves 1/64 units, the scale of px, py and pz: 1.5 units is 0x18000
        // and becomes 96.
        const int64_t X = (in[i].x >> 10) - px, Y = (in[i].y >> 10) - py, Z = (in[i].z >> 10) - pz;
        const int64_t lateral = (ch * X - sh * Y) >> 9;
        const int64_t depth = (sh * X + ch * Y) >> 9;
        CameraVertex& v = out[i];
        if (tilted) {
            const int64_t vertical = (sp * depth + cp * Z) >> 9;
            v.depth = int32_t((cp * depth - sp * Z) >> 9);
            v.z = int32_t((cr * vertical - sr * lateral) >> 9);
            v.x = int32_t((sr * vertical + cr * lateral) >> 9);
        } else {
            v.x = int32_t(lateral);
            v.depth = int32_t(depth);
            v.z = int32_t(Z);
        }
        // Reused storage may hold old flags: a negative value would make ProjectVertices skip the
        // vertex, and bits 1 to 8 would pin it to a clip plane.
        v.flags = 0;
    }
}

// The points are packed over the front of the camera records, so the first quarter of those is
// gone afterwards and the array cannot be projected again without a new transform. A skipped
// vertex keeps its slot number but gets no point, no record and no share in the bounds.
void O_RenderContext::ProjectVertices(O_Array* cameraVertices, O_Array* projected, int32_t* min,
                                      int32_t* max) const {
    if (!cameraVertices) return;
    const int32_t n = cameraVertices->Count();
    if (projected && projected->SetCount(n) != ARRAY_OK) projected = nullptr;
    if (min && max) {
        for (int k = 0; k < 3; ++k) {
            min[k] = BOUNDS_START_MIN;
            max[k] = BOUNDS_START_MAX;
        }
    }
    auto* bytes = static_cast<uint8_t*>(cameraVertices->Data());
    auto* records = projected ? static_cast<ProjectedVertex*>(projected->Data()) : nullptr;
    for (int32_t i = 0; i < n; ++i) {
        // Read the whole record first: packed point i overwrites bytes 4i..4i+3,
        // which for i = 0 are this record's own.
        CameraVertex v;
        std::memcpy(&v, bytes + 16 * size_t(i), sizeof v);
        if (v.flags < 0 || v.depth < 0) continue;
        int32_t d = v.depth, x = v.x, z = v.z;
        const bool near = d < 0x10000;
        // Below 1024 units the depth fits the tables in 1/64 units and keeps its precision. Beyond
        // that all three values drop to whole units together, which keeps their ratios apart from
        // rounding.
        if (!near) {
            d >>= 6;
            x >>= 6;
            z >>= 6;
        }
        uint32_t r = Reciprocal(d);
        int16_t s = 0;
        uint32_t reduced = r;
        // r is F / d with F = f << 16, so x * r >> 16 is f * x / d: f 256, depth 640 and x 320
        // give r 26214 and sx 128. Larger reciprocals are cut to 15 bits and the final shift is
        // shortened by the same s.
        if (r >= 0x8000) {
            s = int16_t(SignificantBits(r) - 15);
            reduced = r >> s;
        }
        const int64_t half = int64_t(1) << (15 - s);
        int16_t sx = SaturateToInt16((int64_t(x) * reduced + half) >> (16 - s));
        int16_t sy = SaturateToInt16((int64_t(z) * reduced + half) >> (16 - s));
        if (v.flags & 1)
            sx = clampX;
        else if (v.flags & 4)
            sx = int16_t(-clampX - 1);
        // Window y runs downwards, so the extra one at the top matches the extra one at the left.
        if (v.flags & 2)
            sy = int16_t(clampY + 1);
        else if (v.flags & 8)
            sy = int16_t(-clampY);
        int64_t wholeReciprocal = r;
        int32_t wholeDepth = d;
        if (near) {
            // Near depths were looked up in 1/64 units.
            wholeReciprocal = int64_t(r) * 64;
            wholeDepth = d >> 6;
            x >>= 6;
            z >>= 6;
        }
        if (records) {
            ProjectedVertex& p = records[i];
            p.sx = sx;
            p.sy = sy;
            p.depth = SaturateToInt16(wholeDepth);
            p.reciprocal = SaturateToInt32(wholeReciprocal);
            p.x = SaturateToInt16(x);
            p.z = SaturateToInt16(z);
        }
        const uint32_t packed = uint32_t(uint16_t(sx)) | (uint32_t(uint16_t(sy)) << 16);
        std::memcpy(bytes + 4 * size_t(i), &packed, sizeof packed);
        if (min && max) {
            min[0] = std::min<int32_t>(min[0], sx);
            max[0] = std::max<int32_t>(max[0], sx);
            // Uses v.depth, not d, which may already be in whole units.
            min[1] = std::min<int32_t>(min[1], v.depth);
            max[1] = std::max<int32_t>(max[1], v.depth);
            min[2] = std::min<int32_t>(min[2], sy);
            max[2] = std::max<int32_t>(max[2], sy);
        }
    }
}
