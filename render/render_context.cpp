// The render context: camera state, options, the lens tables and the frame
// driver. The per-object steps (sphere test, transform, projection) are in
// render/render_node_draw.cpp.
#include "render/render_context.h"

#include <algorithm>
#include <cmath>

#include "app/drawing.h"
#include "app/queries.h"
#include "core/fixed.h"
#include "core/services.h"
#include "platform/gdi_draw.h"
#include "platform/pool.h"
#include "platform/user.h"
#include "raster/offscreen.h"
#include "raster/port_services.h"
#include "world/object3d.h"
#include "world/render_node.h"
#include "world/world.h"

namespace {

// Every how many visits the frame polls, and after how many ticks of 16 ms
// it shows the busy cursor.
constexpr uint16_t POLL_EVERY = 25;
constexpr uint32_t BUSY_AFTER_TICKS = 30;

// Linked through nextLive: Init pushes a context and Destroy unlinks it. Init must run once per
// context, as linking the head again would make it its own successor and the walk in
// RenderContextsForgetNode would not end.
O_RenderContext* liveContexts = nullptr;

void DefaultTargetRect(Rect* out) {
    *out = Rect{0, 0, 0, 0};
    if (RenderTarget) {
        RenderTarget->GetBounds(out);
        return;
    }
    RECT box{};
    if (HDC dc = CurrentDrawDC(); dc && GetClipBox(dc, &box) != 0)
        *out = Rect{int16_t(box.left), int16_t(box.top), int16_t(box.right), int16_t(box.bottom)};
}

constexpr RenderFrameServices DEFAULT_FRAME_SERVICES = {DefaultTargetRect, EraseRect, UserAbortRequested};


// Whole unit of a 16.16 value: rounded down, plus one from a half up.
int16_t WholeUnit(Fixed v) {
    // -1.5 goes down to -2 and its fraction 0x8000 brings it back to -1; 32767.5 becomes 32768 and
    // is held at 32767.
    int64_t whole = int64_t(v) >> 16;
    if ((v & 0xFFFF) >= 0x8000) whole += 1;
    return SaturateToInt16(whole);
}

// The casts to 16 bits stop a negative x from spreading its sign into y: (-1, 2) packs to
// 0x0002FFFF.
uint32_t PackPoint(int32_t x, int32_t y) { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }

// ceil(sqrt(4^a + 4^b)) for shifts up to 30 without loss.
int32_t PlaneNorm(int16_t a, int16_t b) {
    long double sum = std::ldexp(1.0L, 2 * a) + std::ldexp(1.0L, 2 * b);
    return int32_t(std::ceil(std::sqrt(sum)));
}

RenderNode* RootNode(const O_World* world) {
    O_Object3D* root = world ? world->root : nullptr;
    return root && root->RenderNodeCount() > 0 ? root->RenderNodeAt(0) : nullptr;
}

}  // namespace

RenderFrameServices RenderFrameHooks = DEFAULT_FRAME_SERVICES;

RenderFrameServices InstallRenderFrameServices(const RenderFrameServices& s) {
    RenderFrameServices previous = RenderFrameHooks;
    // Null entries are replaced one by one, so the hooks can be called without a null test.
    // Installing the returned table again restores the earlier hooks.
    RenderFrameHooks.targetRect = s.targetRect ? s.targetRect : DEFAULT_FRAME_SERVICES.targetRect;
    RenderFrameHooks.eraseRect = s.eraseRect ? s.eraseRect : DEFAULT_FRAME_SERVICES.eraseRect;
    RenderFrameHooks.userAbortRequested =
        s.userAbortRequested ? s.userAbortRequested : DEFAULT_FRAME_SERVICES.userAbortRequested;
    return previous;
}

// ---------------------------------------------------------------- lifecycle

void O_RenderContext::Init(O_World* w) {
    world = w;
    SetOptions(0);
    position[0] = position[1] = position[2] = 0;
    roll = pitch = heading = 0;
    RefreshTrig();
    boundaryList = NewArray(0, sizeof(RenderNode*), 4);
    nextLive = liveContexts;
    liveContexts = this;
    RenderNodeFreedHook = RenderContextsForgetNode;
    static bool featuresInstalled = false;
    if (!featuresInstalled) {
        InstallRendererFeatureServices();
        featuresInstalled = true;
    }
    // Needs the zeroed position and the boundary list from above, as it locates the Observer at
    // once.
    RelocateFromRoot();
    zoomNumerator = zoomDenominator = 0;
    // Zero differs from every scale BuildReciprocalTables can produce (1 to 8191), so the first
    // complete lens and size get past its test for an unchanged scale.
    focalScale = 0;
    halfWidth = halfHeight = 0;
    AllocReciprocalTables();
    viewPolygon = NewArray(4, sizeof(uint32_t), 4);
    indexScratch = NewArray(0, sizeof(uint16_t), 8);
    vertexScratch = NewArray(0, sizeof(CameraVertex), 8);
    std::fill(std::begin(sideShifts), std::end(sideShifts), int16_t(0));
    sideNorms[0] = sideNorms[1] = 0;
    clampX = clampY = 0;
    overflowShifts[0] = overflowShifts[1] = 0;
    overflowNorm = 0;
    frameStartTick = 0;
    visitCounter = interruptible = interrupted = 0;
    std::fill(std::begin(extents), std::end(extents), int16_t(0));
}

void O_RenderContext::Destroy() {
    // p points at the link itself, so the head and a middle entry are unlinked alike.
    for (O_RenderContext** p = &liveContexts; *p; p = &(*p)->nextLive) {
        if (*p == this) {
            *p = nextLive;
            break;
        }
    }
    DestroyArray(boundaryList);
    FreeReciprocalTables();
    DestroyArray(viewPolygon);
    DestroyArray(indexScratch);
    DestroyArray(vertexScratch);
    O_Object::Destroy();
}

void RenderContextsForgetNode(const RenderNode* node) {
    for (O_RenderContext* c = liveContexts; c; c = c->nextLive) {
        bool held = c->enclosingNode == node;
        for (int32_t i = 0; !held && c->boundaryList && i < c->boundaryList->Count(); ++i)
            held = *c->boundaryList->At<RenderNode*>(i) == node;
        if (!held) continue;
        // Back to the root: the next frame draws from there rather than
        // through freed memory, until the Observer is located again.
        c->enclosingNode = nullptr;
        // The whole list goes, not just one entry: it belongs to the place that was let go, and
        // LocateObserver fills it afresh.
        if (c->boundaryList) c->boundaryList->SetCount(0);
    }
}

RenderNode* O_RenderContext::EnclosingNode() {
    // Tried again on each call while null, so a root that gets its render node after Init is
    // picked up. Callers must still expect null.
    if (!enclosingNode) enclosingNode = RootNode(world);
    return enclosingNode;
}

// ---------------------------------------------------------------- options

void O_RenderContext::SetOptions(uint16_t word) {
    // Bits from 13 up are dropped. The filler flags are derived here, so a flag written straight
    // into optionFlags would not reach them. The default word 0x143F has fill, edges and dither
    // set and gives 0x08 + 0x04 + 0x10 = 0x1C.
    for (int16_t n = 0; n < OPTION_COUNT; ++n) optionFlags[n] = uint8_t((word >> n) & 1);
    fillerFlags = 0;
    if (Option(RO_FILL)) fillerFlags |= FILLER_FILL;
    if (Option(RO_EDGES)) fillerFlags |= FILLER_OUTLINE;
    if (Option(RO_DITHER)) fillerFlags |= FILLER_DITHER;
    if (Option(RO_COLLECT_EXTENTS)) fillerFlags |= FILLER_COLLECT;
}

uint16_t O_RenderContext::GetOptions(uint16_t mask) const {
    uint16_t word = 0;
    for (int16_t n = 0; n < OPTION_COUNT; ++n)
        if (optionFlags[n]) word |= uint16_t(1u << n);
    return word & mask;
}

// ---------------------------------------------------------------- place and angles

void O_RenderContext::SetPosition(int16_t x, int16_t y, int16_t z) {
    if (x == position[0] && y == position[1] && z == position[2]) return;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    LocateObserver();
    if (world) world->Touch();
}

void O_RenderContext::SetPositionFixed(Fixed x, Fixed y, Fixed z) {
    SetPosition(WholeUnit(x), WholeUnit(y), WholeUnit(z));
}

void O_RenderContext::SetAngles(int16_t r, int16_t p, int16_t h) {
    uint16_t nr = uint16_t(r & 255), np = uint16_t(p & 255), nh = uint16_t(h & 255);
    if (nr == roll && np == pitch && nh == heading) return;
    roll = nr;
    pitch = np;
    heading = nh;
    RefreshTrig();
    if (world) world->Touch();
}

void O_RenderContext::Level() {
    if (pitch == 0 && roll == 0) return;
    pitch = roll = 0;
    // Reads the heading from the table too, so a heading set by SetAnglesExact falls back to its
    // whole byte angle.
    RefreshTrig();
    if (world) world->Touch();
}

void O_RenderContext::RefreshTrig() {
    const uint16_t angles[3] = {roll, pitch, heading};
    for (int k = 0; k < 3; ++k) {
        // k relies on the order of TrigIndex. The mask wraps negative indices: angle 64, a quarter
        // turn, reads its minus sine at 192 and its cosine at 0.
        trig[TRIG_MSIN_ROLL + k] = SineTableQ15[(-angles[k]) & 255];
        trig[TRIG_COS_ROLL + k] = SineTableQ15[(64 - angles[k]) & 255];
    }
}

void O_RenderContext::SetAnglesExact(Fixed r, Fixed p, Fixed h) {
    const Fixed given[3] = {r, p, h};
    uint16_t* bytes[3] = {&roll, &pitch, &heading};
    for (int k = 0; k < 3; ++k) {
        Fixed a = given[k];
        int32_t whole = a >> 16;
        // The bytes hold the rounded angle, the trig the exact one: 64.5 stores 65 but takes its
        // sine at 64.5.
        if ((a & 0xFFFF) >= 0x8000) whole += 1;
        *bytes[k] = uint16_t(whole & 255);
        // t = -angle in radians; sin t is the stored minus sine.
        double t = -(FixedToDouble(a) / 128.0 * M_PI);
        // A sine of 1 would scale to 32768, past int16_t, so the top is capped; -1 gives -32768
        // and fits.
        auto q15 = [](double v) { return int16_t(std::min(32767.0, std::floor(v * 32768.0 + 0.5))); };
        trig[TRIG_MSIN_ROLL + k] = q15(std::sin(t));
        trig[TRIG_COS_ROLL + k] = q15(std::cos(t));
    }
    if (world) world->Touch();
}

// ---------------------------------------------------------------- locating

void O_RenderContext::RelocateFromRoot() {
    enclosingNode = RootNode(world);
    LocateObserver();
    if (world) world->Touch();
}

// The search starts from the node held last, climbs until an object holds the point or it can
// climb no further, then descends to the innermost holder that is rendered. RelocateFromRoot
// starts it from the root instead.
void O_RenderContext::LocateObserver() {
    RenderNode* node = EnclosingNode();
    if (!node || !node->object) return;
    const int16_t x = position[0], y = position[1], z = position[2];
    // Up: leave every object that does not hold the point, never past the root.
    while (node->object->parent &&
           (RenderNodeContainsPoint(node, x, y, z) != 1 || node->object->GetNoRender())) {
        O_Object3D* up = node->object->FirstSolidAncestor();
        RenderNode* upNode = up && up->RenderNodeCount() > 0 ? up->RenderNodeAt(0) : nullptr;
        // Without a render node the ancestor cannot be tested, so the climb ends and the descent
        // starts from the current node.
        if (!upNode) break;
        node = upNode;
    }
    // Down: into the child that holds it, collecting the boundary zones met.
    for (;;) {
        // Emptied at each level, so the list ends up with only what the last search, the one from
        // the node finally kept, put there.
        if (boundaryList) boundaryList->SetCount(0);
        RenderNode* inner = node->object->FindContaining(x, y, z, boundaryList);
        if (!inner || !inner->object || inner->object->GetNoRender()) break;
        node = inner;
    }
    enclosingNode = node;
    // Backwards, so that a deletion does not shift entries still to be looked at.
    for (int32_t i = boundaryList ? boundaryList->Count() - 1 : -1; i >= 0; --i) {
        RenderNode* n = *boundaryList->At<RenderNode*>(i);
        if (!n || !n->object || n->object->GetNoRender()) boundaryList->Delete(i);
    }
}

// ---------------------------------------------------------------- view and lens

void O_RenderContext::SetViewSize(int16_t w, int16_t h) {
    bool changed = w != halfWidth || h != halfHeight;
    halfWidth = w;
    halfHeight = h;
    if (viewPolygon && viewPolygon->SetCount(4) == ARRAY_OK) {
        const uint32_t corners[4] = {PackPoint(-w, -h), PackPoint(w, -h), PackPoint(w, h), PackPoint(-w, h)};
        for (int32_t i = 0; i < 4; ++i) viewPolygon->Set(i, &corners[i]);
    }
    // Tables first: the shifts are worked out from the focal scale set there.
    BuildReciprocalTables();
    BuildProjectionShifts();
    if (changed && world) world->Touch();
}

void O_RenderContext::SetZoom(int16_t numerator, int16_t denominator) {
    bool changed = numerator != zoomNumerator || denominator != zoomDenominator;
    zoomNumerator = numerator;
    zoomDenominator = denominator;
    BuildReciprocalTables();
    BuildProjectionShifts();
    if (changed && world) world->Touch();
}

void O_RenderContext::AllocReciprocalTables() {
    // Zero-filled, so that a pane drawn before its lens and size are known
    // projects everything to the centre instead of through stale memory.
    reciprocal0 = static_cast<uint32_t*>(PoolAllocate(RECIPROCAL_TABLE_SIZES[0] * sizeof(uint32_t), true));
    reciprocal1 = static_cast<uint16_t*>(PoolAllocate(RECIPROCAL_TABLE_SIZES[1] * sizeof(uint16_t), true));
    reciprocal2 = static_cast<uint16_t*>(PoolAllocate(RECIPROCAL_TABLE_SIZES[2] * sizeof(uint16_t), true));
    reciprocal3 = static_cast<uint16_t*>(PoolAllocate(RECIPROCAL_TABLE_SIZES[3] * sizeof(uint16_t), true));
}

void O_RenderContext::FreeReciprocalTables() {
    for (void* block : {static_cast<void*>(reciprocal0), static_cast<void*>(reciprocal1),
                        static_cast<void*>(reciprocal2), static_cast<void*>(reciprocal3)})
        if (block) PoolFree(block);
    reciprocal0 = nullptr;
    reciprocal1 = reciprocal2 = reciprocal3 = nullptr;
}

void O_RenderContext::BuildReciprocalTables() {
    // A zero film width (the document can hand one over) means no lens yet.
    if (zoomNumerator == 0 || zoomDenominator == 0 || halfWidth == 0 || halfHeight == 0) return;
    // 2W is a 16-bit value and the division unsigned, as the lens always was.
    int16_t width = int16_t(uint16_t(halfWidth) * 2u);
    uint32_t product = uint32_t(int32_t(zoomNumerator) * int32_t(width));
    // Numerator 1, denominator 2 and half width 256 give f = 512 / 2 = 256, a view reaching 45
    // degrees to each side.
    uint32_t f = product / uint32_t(uint16_t(zoomDenominator));
    // At least 1: a focal scale of 0 would equal the cleared one and leave
    // the shifts to divide by it.
    f = std::clamp<uint32_t>(f, 1, FOCAL_SCALE_MAX);
    // The table entries depend on f alone, so a new size or zoom that yields the same f skips more
    // than 11,000 divisions.
    if (int16_t(f) == focalScale) return;
    focalScale = int16_t(f);
    if (!reciprocal0 || !reciprocal1 || !reciprocal2 || !reciprocal3) return;
    const uint32_t F = f << 16;
    reciprocal0[0] = F;
    for (uint32_t d = 1; d < 8192; ++d) reciprocal0[d] = F / d;
    // An entry serves 4 depths here, then 16 and 256 in the coarser tables. FOCAL_SCALE_MAX keeps
    // the entries within 16 bits: 8191 << 16 divided by 8192 is 65528, while a scale of 8192 would
    // give 65536 and wrap to 0.
    for (uint32_t i = 0; i < 2048; ++i) reciprocal1[i] = uint16_t(F / (8192 + 4 * i));
    for (uint32_t i = 0; i < 1024; ++i) reciprocal2[i] = uint16_t(F / (16384 + 16 * i));
    for (uint32_t i = 0; i < 128; ++i) reciprocal3[i] = uint16_t(F / (32768 + 256 * i));
}

void O_RenderContext::BuildProjectionShifts() {
    if (zoomNumerator == 0 || zoomDenominator == 0 || halfWidth == 0 || halfHeight == 0 || focalScale <= 0)
        return;
    const int32_t f = focalScale;
    auto side = [f](int32_t half, int16_t* depthShift, int16_t* lateralShift) {
        // Picks a power-of-two slope at least as wide as the lens, so the frustum tests need only
        // shifts. Half size 600 with f 256 needs 2.34 and gets shifts 10 and 8, slope 4; half size
        // 100 needs 0.39 and gets 8 and 9, slope 1/2.
        if (half >= f) {
            *depthShift = int16_t(SignificantBits(uint32_t((half + f - 1) / f - 1)) + 8);
            *lateralShift = 8;
        } else {
            *depthShift = 8;
            *lateralShift = int16_t(SignificantBits(uint32_t(f / half)) - 1 + 8);
        }
    };
    side(halfWidth, &sideShifts[0], &sideShifts[1]);
    side(halfHeight, &sideShifts[2], &sideShifts[3]);
    sideNorms[0] = PlaneNorm(sideShifts[0], sideShifts[1]);
    sideNorms[1] = PlaneNorm(sideShifts[2], sideShifts[3]);
    // The overflow planes: the steepest power-of-two slope whose projections,
    // with the view centre added, stay within 32000.
    int32_t room = (32000 - std::max<int32_t>(halfWidth, halfHeight)) / f;
    // f 2000 with half size 256 leaves room 15, hence 3 slope bits and depth shift 11: a slope of
    // 8 projects to 16000. Without room the slope is 1.
    int16_t slopeBits = room >= 1 ? int16_t(SignificantBits(uint32_t(room)) - 1) : 0;
    overflowShifts[0] = int16_t(std::min(8 + slopeBits, 14));
    overflowShifts[1] = 8;
    overflowNorm = PlaneNorm(overflowShifts[0], overflowShifts[1]);
    // Where the side planes land on the screen, f times their slope: 1024 for f 256 with shifts 10
    // and 8. ProjectVertices puts vertices flagged as lying on those planes there.
    clampX = SaturateToInt16((int64_t(f) << sideShifts[0]) / (int64_t(1) << sideShifts[1]));
    clampY = SaturateToInt16((int64_t(f) << sideShifts[2]) / (int64_t(1) << sideShifts[3]));
}

uint32_t O_RenderContext::Reciprocal(int32_t d) const {
    // d must not be negative. Depth 10000 reads entry (10000 - 8192) >> 2 = 452, built for exactly
    // 10000; depths between two entries take that of the smaller depth.
    if (d < 0x2000) return reciprocal0[d];
    if (d < 0x4000) return reciprocal1[(d - 0x2000) >> 2];
    if (d < 0x8000) return reciprocal2[(d - 0x4000) >> 4];
    // Whole-unit depths of 65,536 and more land past the last entry.
    return reciprocal3[std::min((d - 0x8000) >> 8, 127)];
}

// ---------------------------------------------------------------- frame

uint16_t O_RenderContext::CountVisit() {
    if (++visitCounter >= POLL_EVERY) {
        visitCounter = 0;
        // Once set, the flag stays set for the visits that follow; nothing here clears it.
        if (interruptible && RenderFrameHooks.userAbortRequested()) interrupted = 1;
        if ((GetTickCount() >> 4) - frameStartTick >= BUSY_AFTER_TICKS) SetCursorShape(CURSOR_BUSY);
    }
    return interrupted;
}

void O_RenderContext::FitExtents(int16_t width, int16_t height) {
    int32_t centre[3], size[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = (int32_t(extents[k]) + extents[k + 3]) >> 1;
        size[k] = int32_t(extents[k + 3]) - extents[k];
    }
    // The lens's half angle plus 15 degrees, which brings the Observer closer. Numerator 1 and
    // denominator 2 give 45 + 15 = 60 degrees, so a box 200 wide in a square view gets the
    // distance trunc(200 / 1.732) = 115.
    double half = std::atan(double(zoomDenominator >> 1) / double(zoomNumerator)) + M_PI / 12.0;
    double angle = half;
    // A view wider than it is high narrows the angle in proportion and so moves the Observer back;
    // the test keeps width 0 out of the division.
    if (width > 0) angle = std::min(half, half * height / width);
    double distance = std::trunc(std::max(size[0], size[2]) / std::tan(angle));
    // Stands off from the near side of the box along y, the depth axis at heading 0; the angles
    // are left as they are.
    int64_t y = int64_t(centre[1]) - int64_t(distance) - (size[1] >> 1);
    SetPosition(SaturateToInt16(centre[0]), SaturateToInt16(y), SaturateToInt16(centre[2]));
}
