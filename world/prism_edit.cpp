// Edits of prisms that change how many surfaces they have: shape, level
// count, outline points and slices. Slots are inserted and removed where
// faces appear and vanish, so every surviving surface keeps its colours,
// textures, features and connections on the same part of the prism.
#include "world/prism_edit.h"

#include <initializer_list>

#include "core/array.h"
#include "world/object3d.h"
#include "world/plane.h"
#include "world/surface.h"

namespace {

bool TwoApexes(uint8_t shape) { return shape == SHAPE_DOUBLE_POINTED || shape == SHAPE_DOUBLE_ROUNDED; }

bool Rounded(uint8_t shape) { return shape == SHAPE_ROUNDED || shape == SHAPE_DOUBLE_ROUNDED; }

}  // namespace

int32_t MaxPrismLevels(uint8_t shape, int32_t outlineCount, int32_t slices) {
    if (!Rounded(shape)) return 1;
    if (outlineCount < 3) outlineCount = 3;
    // The rings must stay addressable by 16-bit vertex indices, and every
    // surface by a signed 16-bit index (faces, "SURF" and "CONN" use those).
    int32_t most = TwoApexes(shape) ? ((MAX_VERTEX_COUNT - 2) / outlineCount + 1) / 2
                                    : (MAX_VERTEX_COUNT - 1) / outlineCount;
    int32_t budget = INT16_MAX - (slices > 0 ? slices : 0);
    int32_t bySurfaces = TwoApexes(shape) ? budget / (2 * outlineCount) : (budget - 1) / outlineCount;
    if (bySurfaces < most) most = bySurfaces;
    return most < 1 ? 1 : most;
}

// ---------------------------------------------------------------- slots

void O_Object3D::InsertSurfaceSlots(int32_t at, int32_t count) {
    // Slots beyond the end of the array are empty already.
    if (!surfaces || at < 0 || at > surfaces->Count()) return;
    O_Surface* none = nullptr;
    for (int32_t i = 0; i < count; ++i) surfaces->Insert(at, &none);
}

void O_Object3D::RemoveSurfaceSlots(int32_t at, int32_t count) {
    if (!surfaces || at < 0) return;
    for (int32_t i = 0; i < count && at < surfaces->Count(); ++i) {
        O_Surface* s = *surfaces->At<O_Surface*>(at);
        if (s) {
            s->Disconnect(nullptr, nullptr, -1);
            s->Destroy();
        }
        surfaces->Delete(at);
    }
}

// ---------------------------------------------------------------- shape and levels

void O_Object3D::SetShape(uint8_t newShape, int32_t newLevels) {
    if (kind != KIND_PRISM || newShape < SHAPE_SLAB || newShape > SHAPE_DOUBLE_ROUNDED) return;
    if (!Rounded(newShape)) newLevels = 1;
    // Level 0 or a count beyond what 16-bit indices reach would leave a
    // prism that cannot be built.
    int32_t most = MaxPrismLevels(newShape, OutlineCount(), SliceCount());
    if (newLevels < 1) newLevels = 1;
    if (newLevels > most) newLevels = most;
    // Each step changes one thing; five steps reach any shape.
    for (int guard = 0; guard < 8; ++guard) {
        uint8_t c = shape;
        int32_t L = EffectiveLevels();
        bool slabMatches = (newShape == SHAPE_SLAB) == (c == SHAPE_SLAB);
        bool apexMatches = TwoApexes(newShape) == TwoApexes(c);
        if (slabMatches && apexMatches && newLevels == L) break;
        if (c == SHAPE_SLAB && newShape != SHAPE_SLAB)
            KeepCapsOnShape(false);
        else if (!TwoApexes(c) && TwoApexes(newShape))
            KeepApexOnShape(true);
        else if (newLevels != L)
            KeepRingsOnShape(newLevels);
        else if (TwoApexes(c) && !TwoApexes(newShape))
            KeepApexOnShape(false);
        else if (c != SHAPE_SLAB && newShape == SHAPE_SLAB)
            KeepCapsOnShape(true);
    }
    Rebuild();
}

void O_Object3D::KeepCapsOnShape(bool add) {
    int32_t S = SolidSurfaceCount();
    if (add) {
        // The new cap closes the z0 end, which has been the apex.
        InsertSurfaceSlots(z0 <= z1 ? S : 0, 1);
        shape = SHAPE_SLAB;
    } else {
        RemoveSurfaceSlots(z0 <= z1 ? S - 1 : 0, 1);
        shape = SHAPE_POINTED;
    }
}

void O_Object3D::KeepApexOnShape(bool add) {
    int32_t S = SolidSurfaceCount();
    if (add) {
        int32_t cap = z0 > z1 ? S - 1 : 0;
        RemoveSurfaceSlots(cap, 1);
        InsertSurfaceSlots(cap, S - 1);
        shape = shape == SHAPE_ROUNDED ? SHAPE_DOUBLE_ROUNDED : SHAPE_DOUBLE_POINTED;
    } else {
        int32_t at = z0 > z1 ? S / 2 : 0;
        RemoveSurfaceSlots(at, S / 2);
        InsertSurfaceSlots(at, 1);
        shape = shape == SHAPE_DOUBLE_ROUNDED ? SHAPE_ROUNDED : SHAPE_POINTED;
    }
}

void O_Object3D::KeepRingsOnShape(int32_t newLevels) {
    if (newLevels < 1) newLevels = 1;
    int32_t L = EffectiveLevels();
    int32_t N = OutlineCount();
    bool farFirst = z0 > z1 || TwoApexes(shape);
    int32_t at = farFirst ? L * N : 1;
    int32_t d = N * (newLevels - L);
    if (d < 0) {
        if (farFirst) at += d;
        d = -d;
    }
    if (TwoApexes(shape)) d *= 2;
    if (newLevels > L)
        InsertSurfaceSlots(at, d);
    else
        RemoveSurfaceSlots(at, d);
    levels = uint16_t(newLevels);
    if (newLevels == 1) {
        if (shape == SHAPE_ROUNDED) shape = SHAPE_POINTED;
        if (shape == SHAPE_DOUBLE_ROUNDED) shape = SHAPE_DOUBLE_POINTED;
    } else {
        if (shape == SHAPE_POINTED) shape = SHAPE_ROUNDED;
        if (shape == SHAPE_DOUBLE_POINTED) shape = SHAPE_DOUBLE_ROUNDED;
    }
}

void O_Object3D::SetLevels(int32_t newLevels) {
    if (kind == KIND_PRISM && Rounded(shape)) SetShape(shape, newLevels);
}

void O_Object3D::SetAxis(uint8_t newAxis) {
    axis = newAxis;
    Rebuild();
}

// ---------------------------------------------------------------- depths, offsets and outline

void O_Object3D::MoveRange(Fixed d0, Fixed d1) {
    if (kind != KIND_PRISM) return;
    z0 = FixedAdd(z0, d0);
    z1 = FixedAdd(z1, d1);
    Rebuild();
}

void O_Object3D::MoveApexes(Fixed ddx0, Fixed ddy0, Fixed ddx1, Fixed ddy1) {
    if (kind != KIND_PRISM) return;
    dx0 = FixedAdd(dx0, ddx0);
    dy0 = FixedAdd(dy0, ddy0);
    dx1 = FixedAdd(dx1, ddx1);
    dy1 = FixedAdd(dy1, ddy1);
    Rebuild();
}

void O_Object3D::FlipRange() {
    if (kind != KIND_PRISM) return;
    if ((shape == SHAPE_POINTED || shape == SHAPE_ROUNDED) && surfaces) {
        // A short array has empty slots past its end; the cap may move out of
        // or into one of them, and the sides must shift either way.
        ResizeSurfaces(SurfaceCount());
        int32_t S = SolidSurfaceCount();
        int32_t cap = z0 > z1 ? S - 1 : 0;
        int32_t to = S - 1 - cap;
        if (cap < surfaces->Count() && to < surfaces->Count()) {
            O_Surface* s = *surfaces->At<O_Surface*>(cap);
            surfaces->Delete(cap);
            surfaces->Insert(to, &s);
        }
        // The rings now run the other way from the apex: keep each ring's
        // surfaces on their ring.
        int32_t N = OutlineCount(), L = EffectiveLevels();
        int32_t first = cap == 0 ? 0 : 1;  // the side slots after the move
        for (int32_t k = 0; k < L - 1 - k; ++k)
            for (int32_t i = 0; i < N; ++i) {
                int32_t a = first + k * N + i, b = first + (L - 1 - k) * N + i;
                if (a < surfaces->Count() && b < surfaces->Count()) surfaces->Swap(a, b);
            }
    }
    Fixed t = z0;
    z0 = z1;
    z1 = t;
    t = dx0;
    dx0 = dx1;
    dx1 = t;
    t = dy0;
    dy0 = dy1;
    dy1 = t;
    Rebuild();
}

void O_Object3D::InsertOutlinePoint(int32_t a, const Vec2& point) {
    if (kind != KIND_PRISM || !outline) return;
    int32_t N = OutlineCount();
    if (a < 0 || a > N) return;
    int32_t b = a == N ? 0 : a;
    for (int32_t k = RingCount() - 1; k >= 0; --k) {
        // The side whose edge the new point splits.
        DisconnectSurfaces(SideSurfaceIndex(b, k), nullptr, -1, -1);
        InsertSurfaceSlots(SideSurfaceIndex(a, k), 1);
    }
    outline->Insert(a, &point);
    Rebuild();
}

void O_Object3D::DeleteOutlinePoint(int32_t a) {
    if (kind != KIND_PRISM) return;
    int32_t N = OutlineCount();
    if (a < 0 || a >= N || N <= 3) return;
    int32_t b = a + 1 == N ? 0 : a + 1;
    for (int32_t k = RingCount() - 1; k >= 0; --k) {
        DisconnectSurfaces(SideSurfaceIndex(a, k), nullptr, -1, -1);
        DisconnectSurfaces(SideSurfaceIndex(b, k), nullptr, -1, -1);
        RemoveSurfaceSlots(SideSurfaceIndex(a, k), 1);
    }
    outline->Delete(a);
    Rebuild();
}

void O_Object3D::AddOutlinePoints(int32_t n) {
    if (kind != KIND_PRISM || n < 0 || OutlineCount() == 0) return;
    int32_t N = OutlineCount();
    Vec2 q = *outline->At<Vec2>(N - 1);
    for (int32_t step = 0; step < n; ++step) {
        for (int32_t k = RingCount() - 1; k >= 0; --k) InsertSurfaceSlots(SideSurfaceIndex(N, k), 1);
        if (outline->Insert(N, &q) != 0) return;
    }
}

void O_Object3D::RemoveOutlinePoints(int32_t n) {
    if (kind != KIND_PRISM) return;
    int32_t N = OutlineCount();
    if (n < 0 || n > N - 3) return;
    for (int32_t step = 0; step < n; ++step) {
        for (int32_t k = RingCount() - 1; k >= 0; --k) RemoveSurfaceSlots(SideSurfaceIndex(N - n, k), 1);
        outline->Delete(N - n);
    }
}

void O_Object3D::MoveOutlinePoint(int32_t i, Fixed dx, Fixed dy) {
    if (kind != KIND_PRISM || i < 0 || i >= OutlineCount()) return;
    Vec2* p = outline->At<Vec2>(i);
    p->x = FixedAdd(p->x, dx);
    p->y = FixedAdd(p->y, dy);
    Rebuild();
}

void O_Object3D::MoveOutlineEdge(int32_t i, Fixed dx, Fixed dy) {
    int32_t N = OutlineCount();
    if (kind != KIND_PRISM || i < 0 || i >= N) return;
    for (int32_t j : {i, i + 1 == N ? 0 : i + 1}) {
        Vec2* p = outline->At<Vec2>(j);
        p->x = FixedAdd(p->x, dx);
        p->y = FixedAdd(p->y, dy);
    }
    Rebuild();
}

// ---------------------------------------------------------------- slices

void O_Object3D::EnsureSlices() {
    if (kind >= KIND_NO_GEOMETRY || slices) return;
    slices = new O_Array;
    if (slices && slices->Init(0, sizeof(O_Plane*), 4) != 0) {
        slices->Destroy();
        slices = nullptr;
    }
}

void O_Object3D::AddSlice(O_Plane* plane) {
    if (kind >= KIND_NO_GEOMETRY || !plane) return;
    EnsureSlices();
    if (!slices) return;
    InsertSurfaceSlots(SliceSurfaceIndex(SliceCount()), 1);
    slices->Append(&plane);
    Rebuild();
}

int16_t O_Object3D::RemoveSlice(O_Plane* plane) {
    if (kind >= KIND_NO_GEOMETRY || !slices) return ARRAY_NOT_FOUND;
    int32_t i = slices->Find(&plane);
    if (i < 0) return ARRAY_NOT_FOUND;
    RemoveSurfaceSlots(SliceSurfaceIndex(i), 1);
    slices->Delete(i);  // the plane stays the caller's, for undo
    Rebuild();
    return 0;
}
