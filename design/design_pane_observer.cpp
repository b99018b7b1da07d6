/*
 * Keeps the table of calls through which the pane reaches the Observer, filled at first with
 * defaults. The position, move and turn defaults work on the render context itself, while the hit
 * test, drawing and recording ones do nothing. Installing a table replaces the entries one by one,
 * so none is ever null and callers need no test. The table handed back is complete, and installing
 * it again restores the earlier state.
 */
#include "design/design_pane_observer.h"

#include "render/render_context.h"

namespace {

int16_t NoHit(O_RenderContext*, const OrthoView*, Point*) { return 0; }
void NoGlyph(O_RenderContext*, const OrthoView*) {}
void NoFeedback(O_RenderContext*, const OrthoView*, Point, int16_t) {}

Vec3 WholePosition(O_RenderContext* o) {
    if (!o) return {0, 0, 0};
    return {Fixed(o->position[0]) * FIXED_ONE, Fixed(o->position[1]) * FIXED_ONE, Fixed(o->position[2]) * FIXED_ONE};
}

void MoveWhole(O_RenderContext* o, const Vec3& offset) {
    if (!o) return;
    const Vec3 p = WholePosition(o);
    o->SetPositionFixed(FixedAdd(p.x, offset.x), FixedAdd(p.y, offset.y), FixedAdd(p.z, offset.z));
}

// 256 / 2 pi in 16.16: radians to the context's byte angles.
constexpr Fixed BYTE_TURNS_PER_RADIAN = 2670177;

// A quarter turn, about 1.5708 radians, gives 64. The mask wraps negative angles, so minus a
// quarter turn gives 192.
int16_t ByteAngle(Fixed radians) { return int16_t(RoundFixed(FixedMul(radians, BYTE_TURNS_PER_RADIAN)) & 255); }

void TurnWhole(O_RenderContext* o, const Vec3& r) {
    if (o) o->SetAngles(ByteAngle(r.x), ByteAngle(r.y), ByteAngle(r.z));
}

int16_t NoRecording(O_RenderContext*, int16_t) { return 0; }

constexpr DesignObserverCalls DEFAULT_CALLS = {NoHit, NoGlyph, NoGlyph, NoFeedback, MoveWhole, TurnWhole, WholePosition,
                                               NoRecording};

template <class T>
void Take(T& slot, T given, T fallback) { slot = given ? given : fallback; }

}  // namespace

DesignObserverCalls DesignObserver = DEFAULT_CALLS;

DesignObserverCalls InstallDesignObserverCalls(const DesignObserverCalls& c) {
    // Copied before the entries below are overwritten.
    const DesignObserverCalls previous = DesignObserver;
    const DesignObserverCalls& d = DEFAULT_CALLS;
    Take(DesignObserver.hitTest, c.hitTest, d.hitTest);
    Take(DesignObserver.draw, c.draw, d.draw);
    Take(DesignObserver.drawMoved, c.drawMoved, d.drawMoved);
    Take(DesignObserver.drawFeedback, c.drawFeedback, d.drawFeedback);
    Take(DesignObserver.moveInView, c.moveInView, d.moveInView);
    Take(DesignObserver.turnToRadians, c.turnToRadians, d.turnToRadians);
    Take(DesignObserver.position, c.position, d.position);
    Take(DesignObserver.setRecording, c.setRecording, d.setRecording);
    return previous;
}
